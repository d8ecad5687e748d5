#pragma once
// The simulator's server: a thread that serves the console model on the master of a
// pseudo-terminal, paces its output like a real line (10 bits a byte at the set baud
// rate, or unpaced), keeps a transcript of every byte received with its time, and
// can hang up. Safe to use from any thread.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/ControllerConsole.h"
#include "sim/Pty.h"

struct ReceivedByte {
    std::chrono::steady_clock::time_point time;
    unsigned char byte;
};

class SimulatedController {
public:
    // baud 0 turns pacing off.
    explicit SimulatedController(unsigned baud = 0, unsigned seed = 1);
    ~SimulatedController();

    const std::string& SlavePath() const { return pty_.SlavePath(); }
    // Makes the pty appear as COMn in `dir` (for ZL_CONFIG_PORTS).
    bool LinkAs(const std::string& dir, unsigned comNumber);

    // Runs `change` on the console model under the server's lock.
    void WithConsole(const std::function<void(ControllerConsole&)>& change);
    // Puts the console in an open session showing its prompt.
    void StartLoggedIn();
    // The unit talks unasked: a line every intervalMs, or with endLines false a stream
    // of bytes that never ends a line (a wrong device, a stuck unit). 0 stops it.
    void Chatter(int intervalMs, bool endLines = true);
    void HangUpNow();
    // Hangs up once `count` more bytes have arrived and the program has read their
    // answer; later bytes never arrive.
    void HangUpAfterBytes(long count);
    bool HungUp() const { return hungUp_.load(); }
    // A unit with a small receive buffer: of what is typed while it prints an answer
    // (paced output only), it keeps `bytes` and loses the rest, as a microcontroller
    // that serves its UART only between answers. 0 (the default) loses nothing.
    void LoseTypedWhilePrinting(std::size_t bytes);
    long BytesLost() const { return bytesLost_.load(); }
    void Stop();

    std::string Received() const;                   // every byte so far (lost ones too)
    std::vector<std::string> ReceivedLines() const;  // split at line feeds
    std::vector<ReceivedByte> Transcript() const;
    long BytesSent() const { return bytesSent_.load(); }
    void ClearTranscript();
    // Waits until `text` has been received; false after timeoutMs.
    bool WaitReceived(const std::string& text, int timeoutMs) const;
    // For each line received, how long after the end of the simulator's own output
    // before it the line's first byte came: the far end's turnaround, in ms.
    std::vector<double> TurnaroundsMs() const;

private:
    void Serve();
    // Feeds received bytes to the console and prints what it answers.
    void Answer(std::string input);
    void Send(const std::string& bytes);
    // Until `when`, keeping what arrives meanwhile when the unit loses typed bytes.
    void PaceUntil(std::chrono::steady_clock::time_point when);

    PtyPair pty_;
    unsigned baud_;
    ControllerConsole console_;
    mutable std::mutex mutex_;
    std::vector<ReceivedByte> transcript_;
    long received_ = 0;      // under mutex_
    long hangUpAtByte_ = -1;  // under mutex_; -1 for never
    std::atomic<int> chatterMs_{0};
    std::atomic<bool> chatterLines_{true};
    std::atomic<bool> stop_{false};
    std::atomic<bool> hungUp_{false};
    std::atomic<long> bytesSent_{0};
    std::atomic<long> bytesLost_{0};
    std::atomic<std::size_t> receiveBuffer_{0};  // 0: loses nothing
    bool printingAnswer_ = false;  // the server thread's own
    std::string typedWhilePrinting_;  // the server thread's own
    // When its last byte went out, as steady_clock ticks (Send may run under mutex_).
    std::atomic<std::chrono::steady_clock::rep> outputEnd_{0};
    bool lineStart_ = true;                              // under mutex_
    std::vector<double> turnaroundsMs_;                  // under mutex_
    std::chrono::steady_clock::time_point lineFree_{};  // when the line has sent all so far
    int wakeFd_ = -1;
    std::thread thread_;
};
