#include "core/session/SessionFixture.h"

#include <chrono>
#include <filesystem>
#include <iostream>

#include "console/TrafficLog.h"
#include "serial/SerialReadln.h"
#include "state/ControlBlock.h"
#include "state/PendingNotice.h"
#include "state/SessionTexts.h"
#include "support/System.h"

void SessionTest::SetUp() {
    ResetSharedState();
    dir = MakeTestFolder("zl-session");
    // The notice thread starts only after the shared state is reset, so it never picks up a notice
    // left from an earlier test.
    ui_ = std::thread([this] { ShowNotices(); });
}

void SessionTest::TearDown() {
    // The worker is joined before the notice thread stops, so notices raised while the worker ends
    // are still recorded.
    Quit();
    // A failed test shows the console traffic with its times: what came late, and when.
    if (HasFailure()) {
        TrafficLine lines[64];
        std::string traffic;
        // Traffic is drained in batches of 64 until TakeTraffic returns 0.
        for (int n; (n = TakeTraffic(lines, 64)) > 0;) {
            for (int i = 0; i < n; ++i) {
                char text[kTrafficTextSize];
                FormatTrafficLine(lines[i], text);
                traffic += std::string(text) + "\n";
            }
        }
        std::cerr << "console traffic:\n" << traffic;
    }
    uiStop_ = true;
    ui_.join();
    std::filesystem::remove_all(dir);
}

void SessionTest::Quit() {
    ControlBlock.quit = true;
    worker.Join();
}

void SessionTest::ShowNotices() {
    int handled = 0;
    while (!uiStop_) {
        // Comparing against the count of MsgShowNotice keeps one notice from being recorded twice:
        // with handled at 1, a notice still pending is taken only once a second MsgShowNotice has
        // arrived.
        if (NoticePending() && sink.Count(MsgShowNotice) > handled) {
            std::string text = PendingNoticeText();
            {
                std::lock_guard<std::mutex> lock(noticesMutex_);
                notices_.push_back(text);
            }
            ++handled;
            // Emptying the notice clears the pending state, so the next notice can be handed over.
            EmptyNotice();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::vector<std::string> SessionTest::Notices() {
    std::lock_guard<std::mutex> lock(noticesMutex_);
    return notices_;
}

void SessionTest::StartWorker(bool closeSplash) {
    ASSERT_TRUE(worker.Start(&sink));
    if (closeSplash) {
        ASSERT_TRUE(sink.WaitFor(MsgCreateAbout));
        ControlBlock.aboutClosed = true;
    }
    ASSERT_TRUE(sink.WaitFor(MsgCreateLogin));
    ASSERT_TRUE(WaitIdle());
}

bool SessionTest::WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last check after the deadline means a condition that turned true during the final sleep
    // still counts.
    return condition();
}

bool SessionTest::WaitIdle(int timeoutMs) {
    const ControlBlockStore& cb = ControlBlock;
    return WaitUntil(
        [&] {
            int s = worker.CurrentState();
            // Idle needs one of the states 5, 6 or 11, plus no request flag, pending notice or
            // busy hold. A flag the worker has not yet taken keeps the wait going.
            bool idleState = s == 5 || s == 6 || s == 11;
            bool requests = cb.loginRequest || cb.logoutRequest || cb.factoryResetRequest ||
                            cb.passwordChangeRequest || cb.saveFileRequest || cb.openFileRequest ||
                            cb.writeRequest || cb.stopRequest || cb.startRequest || cb.saveRequest ||
                            cb.helpRequest || cb.helpClosed || cb.aboutRequest || cb.aboutClosed ||
                            cb.passwordDialogRequest || cb.passwordDialogClosed;
            return idleState && !requests && !NoticePending() && !IsBusy();
        },
        timeoutMs);
}

void SessionTest::LogIn(const char16_t* password) {
    // The count is taken first so that a MsgSessionOpen from an earlier session cannot satisfy the
    // wait. The 30 s limit leaves room for the whole read-out.
    int opened = sink.Count(MsgSessionOpen);
    SubmitLogin(u"user", password, sim.PortName().c_str(), 19200);
    ASSERT_TRUE(sink.WaitFor(MsgSessionOpen, opened + 1, 30000));
    ASSERT_TRUE(WaitIdle());
}

std::vector<std::string> SessionTest::Commands() const {
    std::vector<std::string> commands;
    for (const std::string& line : sim.ReceivedLines()) {
        if (!line.empty()) commands.push_back(line);
    }
    return commands;
}

int SessionTest::CountCommand(const std::string& line) const {
    int n = 0;
    // The match is exact, so a trailing space such as the one in "/Status/Temperature " must be
    // included.
    for (const std::string& c : Commands()) n += c == line;
    return n;
}

bool SessionTest::Listed(unsigned number) const {
    // The list ends at its first zero entry or after 100 entries.
    for (int i = 0; i < 100 && ControlBlock.portList[i] != 0; ++i) {
        if (ControlBlock.portList[i] == static_cast<std::int32_t>(number)) return true;
    }
    return false;
}

bool SessionTest::EndsAtLoginDialog(int loginDialogs) {
    // A console that babbles is given up only after up to four attempts, each with a
    // drain of 200 rounds of 10 ms; on a loaded machine those rounds stretch.
    return sink.WaitFor(MsgCreateLogin, loginDialogs, 120000) && WaitIdle() &&
           SessionTextUtf8(SlotInfoLine) == "Not connected!" && !SerialPort.IsOpen() && !IsBusy() &&
           !ControlBlock.loggedIn;
}
