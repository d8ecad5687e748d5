/*
 * Buffers the port's incoming bytes for reading a line at a time. On the listener thread,
 * HandlePortEvent pulls bytes one by one into Receive, which stores them in a ring guarded by
 * bufferMutex, counts characters and line ends (a '\n' or a NUL), and wakes any caller in
 * WaitForInput. The worker takes lines from readIndex through TakeLine, DropLine, ReadLine and
 * DiscardInput, or copies them without taking them through the Peek calls. Indices and counts are
 * reset only in Close, after the listener has stopped.
 */
#include "serial/SerialReadln.h"

#include <chrono>

#include "platform/Threading.h"
#include "state/ControlBlock.h"

CSerialReadln SerialPort;

CSerialReadln::~CSerialReadln() { ShutDown(); }

ErrorCode CSerialReadln::Close() {
    // Stop the listener first so no byte received before the close lands in the ring
    // after it was emptied.
    StopListener(kInfinite);
    {
        std::lock_guard<std::mutex> lock(bufferMutex);
        writeIndex = 0;
        readIndex = 0;
        pendingLines = 0;
        pendingChars = 0;
    }
    // The arrival count restarts with each open, so a waiter still holding an earlier, higher
    // count sees it differ at once.
    bytesReceived = 0;
    return CSerialEx::Close();
}

bool CSerialReadln::Ending() const { return ControlBlock.quit.load(); }

void CSerialReadln::HandlePortEvent(std::uint32_t, std::uint32_t) {
    for (;;) {
        unsigned char byte = 0;
        std::uint32_t got = 0;
        // Reads one byte per call with no completion record; the loop ends on the first read that
        // brings no byte.
        Read(&byte, 1, &got, nullptr, kInfinite);
        if (got == 0) return;
        Receive(byte);
    }
}

void CSerialReadln::Receive(unsigned char byte) {
    bool stored = false;
    {
        std::lock_guard<std::mutex> lock(bufferMutex);
        stored = pendingChars != kRingSize;  // full: the byte is dropped
    }
    if (stored) {
        // Only the listener moves writeIndex, so the byte is stored outside the lock; pendingChars
        // grows only after the byte is in place, so a reader holding the lock never counts a byte
        // not yet written.
        receiveRing[writeIndex] = byte;
        writeIndex = (writeIndex + 1) % kRingSize;
        std::lock_guard<std::mutex> lock(bufferMutex);
        ++pendingChars;
        if (byte == 0 || byte == '\n') ++pendingLines;
    }
    {
        // Counted under the waiters' mutex, so that a waiter cannot miss it.
        std::lock_guard<std::mutex> lock(arrivalMutex);
        ++bytesReceived;
    }
    arrived.notify_all();
}

bool CSerialReadln::WaitForInput(std::uint64_t seen, unsigned timeoutMs) {
    std::unique_lock<std::mutex> lock(arrivalMutex);
    // The predicate also covers bytes that arrived before this lock was taken, and spurious
    // wakeups; false means the time ran out with the count still at seen.
    return arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return bytesReceived.load() != seen; });
}

bool CSerialReadln::LineComplete() {
    std::lock_guard<std::mutex> lock(bufferMutex);
    return pendingChars != 0 && pendingLines != 0;
}

// Consumes bytes up to and including the first line end. For pending "ok\r\n" it skips '\r', turns
// '\n' into the terminator and returns 3 with "ok" stored.
int CSerialReadln::TakeLineInto(char* buffer) {
    int count = 0;
    for (;;) {
        unsigned char byte = receiveRing[readIndex];
        readIndex = (readIndex + 1) % kRingSize;
        bool more;
        {
            std::lock_guard<std::mutex> lock(bufferMutex);
            --pendingChars;
            more = pendingChars != 0;
            if (byte == '\r') {
                if (!more) break;
                continue;
            }
            if (byte == '\n' || byte == 0) {
                --pendingLines;
                byte = 0;
            }
        }
        if (buffer && count < kLineBufferSize) buffer[count++] = static_cast<char>(byte);
        if (!more || byte == 0) break;
    }
    // A line longer than the buffer still has all its bytes taken from the ring, but this
    // terminator overwrites the last one stored: with 120 characters, 99 are kept.
    if (buffer) buffer[kLineBufferSize - 1] = 0;
    return count;
}

int CSerialReadln::TakeLine(char* buffer) {
    if (!LineComplete()) return 0;
    return TakeLineInto(buffer);
}

bool CSerialReadln::DropLine() {
    if (!LineComplete()) return false;
    TakeLineInto(nullptr);
    return true;
}

bool CSerialReadln::PeekUnfinishedLine(char* buffer) {
    buffer[0] = 0;
    std::lock_guard<std::mutex> lock(bufferMutex);
    if (pendingLines != 0) return false;
    // The listener writes a byte before counting it: all counted bytes are there.
    int count = 0;
    for (std::uint32_t i = 0; i < pendingChars && count < kLineBufferSize - 1; ++i) {
        unsigned char byte = receiveRing[(readIndex + i) % kRingSize];
        if (byte != '\r') buffer[count++] = static_cast<char>(byte);
    }
    buffer[count] = 0;
    return true;
}

void CSerialReadln::PeekTail(char* buffer) {
    std::lock_guard<std::mutex> lock(bufferMutex);
    // Back from the newest byte to the last line end.
    std::uint32_t start = pendingChars;
    while (start > 0) {
        unsigned char byte = receiveRing[(readIndex + start - 1) % kRingSize];
        if (byte == '\n' || byte == 0) break;
        --start;
    }
    int count = 0;
    for (std::uint32_t i = start; i < pendingChars && count < kLineBufferSize - 1; ++i) {
        unsigned char byte = receiveRing[(readIndex + i) % kRingSize];
        if (byte != '\r') buffer[count++] = static_cast<char>(byte);
    }
    buffer[count] = 0;
}

std::uint32_t CSerialReadln::PendingChars() {
    std::lock_guard<std::mutex> lock(bufferMutex);
    return pendingChars;
}

std::uint32_t CSerialReadln::PendingLines() {
    std::lock_guard<std::mutex> lock(bufferMutex);
    return pendingLines;
}

int ReadLine(char* buffer) { return SerialPort.TakeLine(buffer); }

bool DiscardInput(void (*dropped)(const char* line)) {
    int quiet = 0;
    // Each round waits 10 ms, so the drain ends after about 100 ms without a complete line, and
    // 200 rounds bound it at about 2 s.
    for (int round = 0; quiet < kQuietRounds; ++round) {
        // A console that never falls quiet (a babbling unit, a wrong device) must not
        // hold the worker, nor may the drain outlast the program.
        if (round == kMaxDiscardRounds || ControlBlock.quit.load()) return false;
        char line[kLineBufferSize];
        bool took = dropped ? SerialPort.TakeLine(line) != 0 : SerialPort.DropLine();
        if (took) {
            if (dropped) dropped(line);
            quiet = 0;
        } else {
            ++quiet;
        }
        SleepMs(10);
    }
    return true;
}
