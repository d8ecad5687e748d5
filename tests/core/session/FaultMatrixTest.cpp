// Faults of the line against the whole worker: a hang-up after every protocol step of
// login, read-out, a write, a file load, a password change and a factory reset, and a
// controller that is silent, garbles its echo, adds noise, floods lines or never ends
// one. After each the worker is where it belongs with exactly the specified notices,
// nothing holds busy, the port is closed when the session ended, and quitting is
// prompt (no thread hangs). Every case runs with the fixed pauses and with the fast
// dialogue, with the same outcome.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <cstdio>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "console/Pacing.h"
#include "serial/SerialReadln.h"
#include "core/session/SessionFixture.h"
#include "state/ControlBlock.h"
#include "state/ParameterTable.h"
#include "support/SlowUart.h"

namespace {
enum class Action { LogIn, Idle, Write, LoadFile, ChangePassword, FactoryReset };
enum class Fault { HangUpAfterBytes, Silence, Garble, Noise, Chatter, ChatterWithoutLineEnds };

struct MatrixCase {
    const char* name;
    Action action;
    Fault fault;
    long amount;  // bytes before the hang-up, or lines garbled
    bool sessionEnds;
    std::vector<std::string> notices;  // every notice shown from the action on
};

void PrintTo(const MatrixCase& c, std::ostream* out) { *out << c.name; }

// Bytes the program sends for a login: two empty lines, user name, password, one more.
constexpr long kLoginBytes = 2 + 5 + 9 + 1;

// Bytes of the read-out after a login: an empty line and the command line for each.
long ReadOutBytes() {
    return std::accumulate(kReadOut.begin(), kReadOut.end(), 0L,
                           [](long sum, const std::string& line) { return sum + 1 + long(line.size()) + 1; });
}

const char* const kLoadedFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZL-Config><Program><Version>1.0</Version></Program>"
    "<Controller><Version>Firmware-Version ZL-500-40K 1.10</Version>"
    "<System><Baud>19200</Baud><Echo>0</Echo></System>"
    "<Config><Mode>0</Mode><TriggerSource>1</TriggerSource><Edge>1</Edge><Current>5000</Current>"
    "<Delay>100</Delay><TimeOn>1000</TimeOn><CycleTime>20000</CycleTime><TriggerOut>0</TriggerOut>"
    "<ReadyOut>2</ReadyOut><AutoStart>1</AutoStart></Config></Controller></ZL-Config>\n";

// A case's name, and "_fast" with the fast dialogue.
template <typename Case>
std::string PacedName(const ::testing::TestParamInfo<std::tuple<Case, bool>>& info) {
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_fast" : "");
}

class FaultMatrix : public SessionTest, public ::testing::WithParamInterface<std::tuple<MatrixCase, bool>> {
protected:
    void Arm(const MatrixCase& c) {
        switch (c.fault) {
            case Fault::HangUpAfterBytes: sim.HangUpAfterBytes(c.amount); break;
            case Fault::Silence: sim.SetSilent(true); break;
            case Fault::Garble: sim.GarbleNextCommands(int(c.amount)); break;
            case Fault::Noise: sim.InjectNoise(); break;
            case Fault::Chatter: sim.Chatter(50); break;
            case Fault::ChatterWithoutLineEnds: sim.Chatter(5, false); break;
        }
    }

    // Logs in and waits until the first status poll is over: the next one is about two
    // seconds away, so the action's bytes are the next the controller receives.
    void LogInQuietly() {
        LogIn();
        ASSERT_TRUE(WaitUntil([&] { return CountCommand("/Status/Temperature ") >= 2; }, 10000));
        ASSERT_TRUE(WaitIdle());
    }

    void Act(Action action) {
        switch (action) {
            case Action::LogIn: SubmitLogin(u"user", u"ta-vimek", sim.PortName().c_str(), 19200); break;
            case Action::Idle: break;
            case Action::Write: ASSERT_TRUE(SubmitParameterWrite(ParamCurrent, "5000")); break;
            case Action::LoadFile: {
                std::string path = dir + "/loaded.xml";
                std::ofstream(path) << kLoadedFile;
                ASSERT_TRUE(AcquireBusyForSession());
                std::snprintf(fileChooser.path, kFilePathSize, "%s", path.c_str());
                ControlBlock.openFileRequest = true;
                break;
            }
            case Action::ChangePassword:
                SubmitPasswordChange(u"ta-vimek", u"Secret1", u"Secret1");
                ASSERT_TRUE(ControlBlock.passwordChangeRequest);
                break;
            case Action::FactoryReset: ControlBlock.factoryResetRequest = true; break;
        }
    }
};
}  // namespace

TEST_P(FaultMatrix, ends_where_it_belongs_with_the_specified_notices) {
    const MatrixCase& c = std::get<0>(GetParam());
    ChooseFastDialogue(std::get<1>(GetParam()));
    StartWorker();
    int loginDialogs = sink.Count(MsgCreateLogin);
    if (c.action != Action::LogIn) {
        LogInQuietly();
        if (c.action == Action::ChangePassword) {
            ControlBlock.passwordDialogRequest = true;
            ASSERT_TRUE(sink.WaitFor(MsgCreatePassword));
            ASSERT_TRUE(WaitIdle());
        }
    }
    std::size_t noticesBefore = Notices().size();
    Arm(c);
    Act(c.action);

    if (c.sessionEnds) {
        EXPECT_TRUE(EndsAtLoginDialog(loginDialogs + 1));
    } else {
        ASSERT_TRUE(WaitUntil([] { return !ControlBlock.writeRequest.load(); }));
        EXPECT_TRUE(WaitIdle());
        EXPECT_TRUE(ControlBlock.loggedIn);
    }
    std::vector<std::string> shown = Notices();
    shown.erase(shown.begin(), shown.begin() + static_cast<long>(noticesBefore));
    std::vector<std::string> notices = c.notices;
    for (std::string& notice : notices) {
        if (notice.find("%s") != std::string::npos) {
            notice.replace(notice.find("%s"), 2, sim.Port());
        }
    }
    EXPECT_EQ(shown, notices) << "the controller received:\n" << sim.Received();
    EXPECT_FALSE(IsBusy());

    auto start = std::chrono::steady_clock::now();
    Quit();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(SerialPort.IsOpen());
    EXPECT_FALSE(SerialPort.ListenerRunning());
}

const std::string kNotConnected = "Not connected!";
const std::string kSilent = "Not connected!\n%s: no answer from the controller";  // %s: the port
const std::string kLost = "Connection Lost!";
const std::string kMayUseNewPassword =
    "Password change not confirmed - the controller may already use the new password";

const MatrixCase kMatrixCases[] = {
        // Login: every step up to the last empty line, then the read-out and its Save.
        MatrixCase{"login_hang_up_at_the_first_byte", Action::LogIn, Fault::HangUpAfterBytes, 0, true, {kSilent}},
        MatrixCase{"login_hang_up_after_the_first_empty_line", Action::LogIn, Fault::HangUpAfterBytes, 1, true, {kNotConnected}},
        MatrixCase{"login_hang_up_inside_the_user_name", Action::LogIn, Fault::HangUpAfterBytes, 5, true, {kNotConnected}},
        MatrixCase{"login_hang_up_between_user_name_and_password", Action::LogIn, Fault::HangUpAfterBytes, 7, true, {kNotConnected}},
        MatrixCase{"login_hang_up_inside_the_password", Action::LogIn, Fault::HangUpAfterBytes, 12, true, {kNotConnected}},
        MatrixCase{"login_hang_up_before_the_last_empty_line", Action::LogIn, Fault::HangUpAfterBytes, 16, true, {kNotConnected}},
        MatrixCase{"login_hang_up_before_ver", Action::LogIn, Fault::HangUpAfterBytes, kLoginBytes, true, {kLost}},
        MatrixCase{"login_hang_up_inside_ver", Action::LogIn, Fault::HangUpAfterBytes, kLoginBytes + 3, true, {kLost}},
        MatrixCase{"login_hang_up_inside_the_read_out", Action::LogIn, Fault::HangUpAfterBytes, 120, true, {kLost}},
        MatrixCase{"login_hang_up_before_the_save_after_the_read_out", Action::LogIn, Fault::HangUpAfterBytes,
                   kLoginBytes + ReadOutBytes() + 1, true, {kLost}},
        MatrixCase{"login_silent_controller", Action::LogIn, Fault::Silence, 0, true, {kSilent}},
        MatrixCase{"login_garbled_echo", Action::LogIn, Fault::Garble, 100, true, {kNotConnected}},
        MatrixCase{"login_flood_of_lines", Action::LogIn, Fault::Chatter, 0, true, {kNotConnected}},
        MatrixCase{"login_line_without_end", Action::LogIn, Fault::ChatterWithoutLineEnds, 0, true, {kNotConnected}},
        // Logged in and idle: the next status poll finds out.
        MatrixCase{"idle_hang_up", Action::Idle, Fault::HangUpAfterBytes, 0, true, {kLost}},
        MatrixCase{"idle_flood_of_lines", Action::Idle, Fault::Chatter, 0, true, {kLost}},
        MatrixCase{"idle_line_without_end", Action::Idle, Fault::ChatterWithoutLineEnds, 0, true, {kLost}},
        // A write: before, inside and after its command line; garbled and noisy answers.
        MatrixCase{"write_hang_up_after_the_empty_line", Action::Write, Fault::HangUpAfterBytes, 1, true, {kLost}},
        MatrixCase{"write_hang_up_inside_the_command", Action::Write, Fault::HangUpAfterBytes, 10, true, {kLost}},
        MatrixCase{"write_hang_up_after_the_command", Action::Write, Fault::HangUpAfterBytes, 22, true, {kLost}},
        MatrixCase{"write_garbled_echo", Action::Write, Fault::Garble, 4, false, {}},
        MatrixCase{"write_noise", Action::Write, Fault::Noise, 0, false, {}},
        // A file load: one box names the value that got no answer; none goes out after it.
        MatrixCase{"load_hang_up_after_stop", Action::LoadFile, Fault::HangUpAfterBytes, 6, true,
                   {kLost + "\nEcho: no answer"}},
        MatrixCase{"load_hang_up_after_the_first_value", Action::LoadFile, Fault::HangUpAfterBytes, 6 + 16, true,
                   {kLost + "\nBaud: no answer"}},
        // The password dialogue: between every two of its answers. One box, and once the
        // repeated new password went out, that the unit may use it.
        MatrixCase{"password_hang_up_after_the_first_empty_line", Action::ChangePassword, Fault::HangUpAfterBytes, 1,
                   true, {kLost}},
        MatrixCase{"password_hang_up_after_passwd", Action::ChangePassword, Fault::HangUpAfterBytes, 9, true, {kLost}},
        MatrixCase{"password_hang_up_after_the_current_password", Action::ChangePassword, Fault::HangUpAfterBytes, 18,
                   true, {kLost}},
        MatrixCase{"password_hang_up_inside_the_new_password", Action::ChangePassword, Fault::HangUpAfterBytes, 25,
                   true, {kLost}},
        MatrixCase{"password_hang_up_before_the_last_empty_line", Action::ChangePassword, Fault::HangUpAfterBytes, 34,
                   true, {kLost + "\n" + kMayUseNewPassword}},
        // A factory reset: before, inside and after its command.
        MatrixCase{"reset_hang_up_after_the_empty_line", Action::FactoryReset, Fault::HangUpAfterBytes, 1, true, {kLost}},
        MatrixCase{"reset_hang_up_inside_the_command", Action::FactoryReset, Fault::HangUpAfterBytes, 8, true, {kLost}},
        MatrixCase{"reset_hang_up_after_the_command", Action::FactoryReset, Fault::HangUpAfterBytes, 17, true,
                   {"Controller rebooting...\nConnection Lost!"}}};

INSTANTIATE_TEST_SUITE_P(Session, FaultMatrix,
                         ::testing::Combine(::testing::ValuesIn(kMatrixCases), ::testing::Bool()),
                         PacedName<MatrixCase>);

namespace {
// The lines a load of kLoadedFile sends, in order, each after an empty line.
const std::vector<std::string> kLoadLines = {
    "Stop", "/System/Echo 0", "/System/Baud 19200", "/Config/Mode 0", "/Config/Current 5000",
    "/Config/Delay 100", "/Config/TimeOn 1000", "/Config/CycleTime 20000", "/Config/TriggerSource 1",
    "/Config/Edge 1", "/Config/TriggerOut 0", "/Config/ReadyOut 2", "/Config/AutoStart 1", "Ver", "Save"};

// Bytes up to and including the first `lines` of them.
long LoadBytes(std::size_t lines) {
    return std::accumulate(kLoadLines.begin(), kLoadLines.begin() + long(lines), 0L,
                           [](long sum, const std::string& line) { return sum + 1 + long(line.size()) + 1; });
}

struct CutLoadCase {
    const char* name;
    long bytes;  // what arrives before the line is cut
    const char* status;
    const char* notice;
};
void PrintTo(const CutLoadCase& c, std::ostream* out) { *out << c.name; }

class CutLoad : public SessionTest, public ::testing::WithParamInterface<std::tuple<CutLoadCase, bool>> {};
}  // namespace

// A load the line cut short never says "Loaded": the status says how far it came, the
// value that got no answer is no refusal, and one box ends the session.
TEST_P(CutLoad, says_how_far_it_came_and_never_loaded) {
    const CutLoadCase& c = std::get<0>(GetParam());
    ChooseFastDialogue(std::get<1>(GetParam()));
    StartWorker();
    const int loginDialogs = sink.Count(MsgCreateLogin);
    LogIn();
    ASSERT_TRUE(WaitUntil([&] { return CountCommand("/Status/Temperature ") >= 2; }, 10000));
    ASSERT_TRUE(WaitIdle());
    const std::size_t noticesBefore = Notices().size();
    const std::string path = dir + "/loaded.xml";
    std::ofstream(path) << kLoadedFile;
    sim.HangUpAfterBytes(c.bytes);
    ASSERT_TRUE(AcquireBusyForSession());
    std::snprintf(fileChooser.path, kFilePathSize, "%s", path.c_str());
    ControlBlock.openFileRequest = true;

    std::vector<std::string> statuses;
    ASSERT_TRUE(WaitUntil([&] {
        if (statuses.empty() || statuses.back() != StatusText()) statuses.push_back(StatusText());
        return sink.Count(MsgCreateLogin) > loginDialogs;
    }));
    ASSERT_TRUE(EndsAtLoginDialog(loginDialogs + 1));
    for (const std::string& status : statuses) EXPECT_EQ(status.rfind("Loaded", 0), std::string::npos) << status;
    EXPECT_EQ(StatusText(), c.status);
    std::vector<std::string> shown = Notices();
    shown.erase(shown.begin(), shown.begin() + long(noticesBefore));
    EXPECT_EQ(shown, std::vector<std::string>{c.notice}) << "the controller received:\n" << sim.Received();
}

const CutLoadCase kCutLoadCases[] = {
        CutLoadCase{"after_stop", LoadBytes(1),
                    "loaded.xml: Connection Lost! - 0 of 12 values taken, not saved on the controller",
                    "Connection Lost!\nEcho: no answer"},
        CutLoadCase{"after_three_values", LoadBytes(4),
                    "loaded.xml: Connection Lost! - 3 of 12 values taken, not saved on the controller",
                    "Connection Lost!\nCurrent: no answer"},
        CutLoadCase{"the_final_save_unanswered", LoadBytes(15) - 1,
                    "loaded.xml: Connection Lost! - 12 of 12 values taken, not saved on the controller",
                    "Connection Lost!"}};

INSTANTIATE_TEST_SUITE_P(Session, CutLoad, ::testing::Combine(::testing::ValuesIn(kCutLoadCases), ::testing::Bool()),
                         PacedName<CutLoadCase>);

namespace {
class StoppedPort : public SessionTest, public ::testing::WithParamInterface<bool> {};
}  // namespace

// A port that takes a few bytes of a line and then nothing more (hardware flow control
// held for good, an adapter that stopped taking bytes) ends the session as a lost line,
// once the line's time limit ran out, and quitting afterwards is prompt.
TEST_P(StoppedPort, a_write_the_port_never_finishes_ends_the_session_as_a_lost_line) {
    SlowUart uart{64, 0};  // before the port opens: it serves the first port written to
    ChooseFastDialogue(GetParam());
    StartWorker();
    const int loginDialogs = sink.Count(MsgCreateLogin);
    LogIn();
    ASSERT_TRUE(WaitUntil([&] { return CountCommand("/Status/Temperature ") >= 2; }, 10000));
    ASSERT_TRUE(WaitIdle());
    const std::size_t noticesBefore = Notices().size();
    uart.HoldAfter(uart.Taken() + 3, kInfinite);
    ASSERT_TRUE(SubmitParameterWrite(ParamCurrent, "5000"));

    EXPECT_TRUE(EndsAtLoginDialog(loginDialogs + 1));
    std::vector<std::string> shown = Notices();
    shown.erase(shown.begin(), shown.begin() + static_cast<long>(noticesBefore));
    EXPECT_EQ(shown, std::vector<std::string>{kLost});
    auto start = std::chrono::steady_clock::now();
    Quit();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

INSTANTIATE_TEST_SUITE_P(Session, StoppedPort, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "fast" : "paced"; });
