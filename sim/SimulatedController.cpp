/*
 * Runs a ControllerConsole behind a pseudo-terminal on its own thread. Serve polls the pty master
 * and an eventfd, and Answer feeds the received bytes into the console under mutex_. The console's
 * output goes back paced at the configured baud. The eventfd wakes the poll so that flags set from
 * other threads (stop, hang-up, chatter) take effect at once. Answer also keeps a timestamped
 * transcript and per-line turnaround times, and can drop bytes typed while an answer prints.
 */
#include "sim/SimulatedController.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "sim/ControlProtocol.h"

SimulatedController::SimulatedController(unsigned baud, unsigned seed)
    : baud_(baud), console_(seed) {
    // The eventfd is nonblocking so draining it never stalls, and the thread starts only once the
    // descriptor exists.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { Serve(); });
}

// Joins the thread before closing the eventfd it polls.
SimulatedController::~SimulatedController() {
    Stop();
    close(wakeFd_);
}

// Removes any earlier link first, so a rerun can reuse the same COM name. Returns false when
// symlink fails.
bool SimulatedController::LinkAs(const std::string& dir, unsigned comNumber) {
    std::string link = dir + "/COM" + std::to_string(comNumber);
    unlink(link.c_str());
    return symlink(pty_.SlavePath().c_str(), link.c_str()) == 0;
}

void SimulatedController::WithConsole(const std::function<void(ControllerConsole&)>& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    change(console_);
}

void SimulatedController::StartLoggedIn() {
    std::lock_guard<std::mutex> lock(mutex_);
    console_.StartLoggedIn();
    // Sends the prompt directly, since the console's StartLoggedIn produces no output.
    Send("ZL-500-40K /> ");
}

void SimulatedController::Chatter(int intervalMs, bool endLines) {
    chatterLines_ = endLines;
    chatterMs_ = intervalMs;
    // Waking the poll makes a new interval take effect at once rather than after the running
    // timeout.
    std::uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
}

void SimulatedController::HangUpAfterBytes(long count) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts on from the bytes already received. Answer feeds nothing past that byte.
    hangUpAtByte_ = received_ + count;
}

void SimulatedController::HangUpNow() {
    hungUp_ = true;
    std::uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
}

void SimulatedController::Stop() {
    stop_ = true;
    // The wake makes poll return, so Serve sees stop_ and the join can finish.
    std::uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
}

void SimulatedController::Serve() {
    auto nextChatter = std::chrono::steady_clock::now();
    long chattered = 0;
    for (;;) {
        if (stop_ || hungUp_) break;
        int interval = chatterMs_;
        // Without chatter the poll waits indefinitely. With chatter it times out at the next
        // chatter moment, plus 1 ms because the cast truncates: 9.6 ms left gives a timeout of 10.
        int timeout = -1;
        if (interval > 0) {
            auto now = std::chrono::steady_clock::now();
            if (now >= nextChatter) {
                // Nobody may be listening: what does not fit is lost, as on a real line.
                pty_.TryWrite(chatterLines_ ? "Chatter " + std::to_string(++chattered) + "\r\n"
                                            : std::string(8, 'x'));
                nextChatter = now + std::chrono::milliseconds(interval);
            }
            timeout = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(nextChatter - now).count()) + 1;
        }
        pollfd p[2] = {{pty_.MasterFd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        int n = poll(p, 2, timeout);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) continue;
        // A wake takes priority; master input from the same round is read on the next pass.
        if (p[1].revents & POLLIN) {  // woken: look at the flags again
            std::uint64_t count;
            (void)!read(wakeFd_, &count, sizeof count);
            continue;
        }
        if (!(p[0].revents & POLLIN)) {
            // The master never hangs up while we keep the slave open; avoid spinning.
            if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) break;
            continue;
        }
        char buffer[256];
        ssize_t got = read(pty_.MasterFd(), buffer, sizeof buffer);
        // A failed or empty read just loops back to poll.
        if (got <= 0) continue;
        Answer(std::string(buffer, static_cast<std::size_t>(got)));
    }
    // The hang-up itself is performed only here, after the loop, on the serving thread.
    if (hungUp_) pty_.HangUp();
}

void SimulatedController::LoseTypedWhilePrinting(std::size_t bytes) { receiveBuffer_ = bytes; }

// Without receive-buffer loss, each chunk of input is fed whole. With it, input is fed one line at
// a time, and what follows is held against the buffer size.
void SimulatedController::Answer(std::string input) {
    while (!input.empty() && !stop_ && !hungUp_) {
        // A unit that loses typed bytes reads up to a line end, then prints its answer
        // before it looks at its receive buffer again.
        const std::size_t keep = receiveBuffer_.load();
        // With loss on, only text up to and including the first line feed is taken now: "a\nb\n"
        // feeds "a\n" first.
        const std::size_t end = keep > 0 ? input.find('\n') : std::string::npos;
        const std::string now = end == std::string::npos ? input : input.substr(0, end + 1);
        input.erase(0, now.size());
        std::vector<ConsoleOutput> out;
        bool cutAfterAnswer = false;
        bool hangUp = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto time = std::chrono::steady_clock::now();
            for (char c : now) {
                const unsigned char byte = static_cast<unsigned char>(c);
                // From the hang-up byte on, bytes are neither recorded nor fed to the console.
                if (hangUpAtByte_ >= 0 && received_ >= hangUpAtByte_) break;  // the line is dead
                transcript_.push_back({time, byte});
                // The first byte of each line records the time since the last byte sent.
                // outputEnd_ holds a raw steady_clock tick count, which is turned back into a time
                // point here.
                if (lineStart_) {
                    const std::chrono::steady_clock::time_point end{std::chrono::steady_clock::duration(outputEnd_.load())};
                    turnaroundsMs_.push_back(std::chrono::duration<double, std::milli>(time - end).count());
                }
                lineStart_ = byte == '\n';
                console_.Receive(byte, out);
                ++received_;
            }
            cutAfterAnswer = hangUpAtByte_ >= 0 && received_ >= hangUpAtByte_;
            // Both hang-up causes are decided under the lock but acted on only after the answer
            // has been sent.
            hangUp = console_.HangUpDue() || cutAfterAnswer;
        }
        // Typed bytes are gathered only while answering a complete line with loss switched on.
        const bool answering = keep > 0 && end != std::string::npos;
        printingAnswer_ = answering;
        for (const ConsoleOutput& chunk : out) {
            // Delays go through PaceUntil, so typed bytes are collected during them as well.
            if (chunk.delayMs > 0) PaceUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(chunk.delayMs));
            if (stop_) break;
            Send(chunk.bytes);
        }
        printingAnswer_ = false;
        // A hang-up drops what the far end has not read yet: let it take the answer first.
        if (cutAfterAnswer) pty_.WaitUntilRead(2000);
        if (hangUp) hungUp_ = true;
        if (answering) {
            // What came while it printed: the buffer's worth is kept, the rest is lost
            // (the program sent it all the same).
            std::string typed = input + typedWhilePrinting_;
            typedWhilePrinting_.clear();
            // With keep 16 and 40 bytes pending, the first 16 become the next input. The other 24
            // go to the transcript and bytesLost_ without reaching the console.
            input = typed.substr(0, std::min(keep, typed.size()));
            std::lock_guard<std::mutex> lock(mutex_);
            auto time = std::chrono::steady_clock::now();
            for (std::size_t i = input.size(); i < typed.size(); ++i) {
                transcript_.push_back({time, static_cast<unsigned char>(typed[i])});
                ++received_;
                ++bytesLost_;
            }
        }
    }
}

// Sleeps plainly except while an answer prints. Then it drains the master into
// typedWhilePrinting_, so those bytes can be measured against the receive buffer.
void SimulatedController::PaceUntil(std::chrono::steady_clock::time_point when) {
    if (!printingAnswer_) {
        std::this_thread::sleep_until(when);
        return;
    }
    for (;;) {
        auto now = std::chrono::steady_clock::now();
        if (now >= when) return;
        pollfd p{pty_.MasterFd(), POLLIN, 0};
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(when - now).count();
        // The wait is rounded up to whole milliseconds so poll does not return early and spin.
        if (poll(&p, 1, static_cast<int>((left + 999) / 1000)) > 0 && (p.revents & POLLIN)) {
            char buffer[256];
            ssize_t got = read(pty_.MasterFd(), buffer, sizeof buffer);
            if (got > 0) typedWhilePrinting_.append(buffer, static_cast<std::size_t>(got));
        }
    }
}

void SimulatedController::Send(const std::string& bytes) {
    // Paced like a real line: each byte is handed over when it would have crossed it
    // (10 bits a byte), back to back with what was sent before, so nothing arrives
    // earlier, or later, than on the wire.
    constexpr std::size_t kSlice = 1;
    for (std::size_t pos = 0; pos < bytes.size(); pos += kSlice) {
        std::string slice = bytes.substr(pos, kSlice);
        if (baud_ > 0) {
            auto now = std::chrono::steady_clock::now();
            if (lineFree_ < now) lineFree_ = now;
            // At 19200 baud one byte takes 10 * 1000000 / 19200 = 520 microseconds (integer
            // division). Because lineFree_ is first raised to now, an idle line does not let a
            // later burst arrive early.
            lineFree_ += std::chrono::microseconds(static_cast<long>(slice.size()) * 10L * 1000000L /
                                                   static_cast<long>(baud_));
            PaceUntil(lineFree_);
        }
        try {
            // A failed write abandons the rest of the send.
            pty_.Write(slice);
        } catch (const std::exception&) {
            return;
        }
        bytesSent_ += static_cast<long>(slice.size());
        // Stamped after every byte, so a turnaround counts from the very last byte written.
        outputEnd_ = std::chrono::steady_clock::now().time_since_epoch().count();
    }
}

// Rebuilt from the transcript, so bytes lost to the receive buffer appear as well.
std::string SimulatedController::Received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text;
    for (const ReceivedByte& b : transcript_) text += static_cast<char>(b.byte);
    return text;
}

std::vector<std::string> SimulatedController::ReceivedLines() const { return SplitAtLineFeeds(Received()); }

std::vector<double> SimulatedController::TurnaroundsMs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return turnaroundsMs_;
}

std::vector<ReceivedByte> SimulatedController::Transcript() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return transcript_;
}

void SimulatedController::ClearTranscript() {
    std::lock_guard<std::mutex> lock(mutex_);
    transcript_.clear();
    turnaroundsMs_.clear();
}

// Checks the whole text every 5 ms until it appears, and returns false once timeoutMs has passed.
bool SimulatedController::WaitReceived(const std::string& text, int timeoutMs) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (Received().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
