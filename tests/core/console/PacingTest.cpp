// The fast dialogue against the simulator: the same lines as the fixed pauses, every
// answer read right, and on what it cannot judge the same outcome, with the pacing
// back to the pauses and said once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/Commands.h"
#include "console/Login.h"
#include "console/Pacing.h"
#include "console/TrafficLog.h"
#include "platform/Threading.h"
#include "serial/SerialReadln.h"
#include "session/Connection.h"
#include "state/ControlBlock.h"
#include "state/ParameterTable.h"
#include "state/SessionTexts.h"
#include "state/StatusLine.h"
#include "support/RecordingSink.h"
#include "support/SharedState.h"
#include "support/Simulator.h"

TEST(PromptComplete, is_the_prompt_with_its_closing_blank) {
    struct Case {
        const char* tail;
        bool complete;
    };
    const Case cases[] = {
        {"ZL-500-40K /> ", true},
        {"ZL-500-40K /Config> ", true},
        {"Login: ", true},
        {"Password: ", true},
        {"Enter old password: ", true},
        {"Re-enter new password: ", true},
        {"ZL-500-40K />", false},             // its blank still to come
        {"ZL-500-40K /", false},
        {"ZL-500-40K /> /Config/Mode ", false},  // an echo after it
        {"Login: user", false},
        {"Chatter 3 ", false},
        {"", false},
        {"Firmware-Version ZL-500-40K 1.10> ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PromptComplete(c.tail), c.complete) << c.tail;
}

namespace {
// The program's port on a simulator of its own, paced as a line of `baud`.
class Paced {
public:
    explicit Paced(unsigned baud) : sim(baud) {
        ResetSharedState();
        TrafficLine drop[256];
        while (TakeTraffic(drop, 256) > 0) {
        }
        SetSessionText(SlotUserName, u"user");
        SetSessionText(SlotPassword, u"ta-vimek");
        opened = SerialPort.OpenWithListener(sim.DeviceName().c_str(), 0, 0) == 0;
    }
    ~Paced() { SerialPort.Close(); }

    // Login and the read-out of everything, as zl-cli get and the desktop do.
    bool ReadOut(bool fast) {
        ChooseFastDialogue(fast);
        return Login() && ReadAllParameters(&sink);
    }
    // The notes the traffic log got (all of it, for a failure's message, in `traffic`).
    std::vector<std::string> Notes() {
        std::vector<std::string> notes;
        TrafficLine lines[256];
        for (int n; (n = TakeTraffic(lines, 256)) > 0;) {
            for (int i = 0; i < n; ++i) {
                if (lines[i].direction == TrafficDirection::Note) notes.push_back(lines[i].text);
                char text[kTrafficTextSize];
                FormatTrafficLine(lines[i], text);
                traffic += std::string(text) + "\n";
            }
        }
        return notes;
    }
    std::string StatusNote() {
        char note[kStatusTextSize];
        return TakeStatusNote(note) ? note : "";
    }
    std::vector<std::string> Values() {
        std::vector<std::string> values;
        for (int n = 0; n < kReadOutCount; ++n) values.push_back(ParameterValue(ReadOutIndex(n)));
        return values;
    }

    Simulator sim;
    RecordingSink sink;
    bool opened = false;
    std::string traffic;
};
}  // namespace

namespace {
// A machine too busy to look at the line within the time limits makes the fast
// dialogue give up by its clock, as the pauses would give up on it: such a run says
// nothing of the pacing, and a test makes it again (twice at most).
bool OnlyTheClock(const std::vector<std::string>& notes) {
    return notes.size() == 1 && (notes[0] == "fast dialogue off: no prompt in time" ||
                                 notes[0] == "fast dialogue off: no answer in time");
}
}  // namespace

TEST(FastDialogue, sends_the_lines_of_the_fixed_pauses_and_reads_the_same_values) {
    std::string fixedLines, fastLines;
    std::vector<std::string> fixedValues;
    {
        Paced line(19200);
        ASSERT_TRUE(line.opened);
        ASSERT_TRUE(line.ReadOut(false));
        fixedLines = line.sim.Received();
        fixedValues = line.Values();
    }
    for (int run = 1;; ++run) {
        Paced line(19200);
        ASSERT_TRUE(line.opened);
        ASSERT_TRUE(line.ReadOut(true));
        const std::vector<std::string> notes = line.Notes();
        if (OnlyTheClock(notes) && run < 3) continue;
        EXPECT_TRUE(FastDialogue());
        fastLines = line.sim.Received();
        EXPECT_EQ(fastLines, fixedLines);
        EXPECT_EQ(line.Values(), fixedValues);
        EXPECT_EQ(notes, std::vector<std::string>{});
        EXPECT_EQ(line.StatusNote(), "");
        break;
    }
}

TEST(FastDialogue, never_types_while_a_unit_with_a_small_buffer_prints) {
    // Typing too early shows as a lost byte or a wrong echo; a run the clock ended (the
    // pauses then lose characters on this unit) is made again.
    for (int run = 1;; ++run) {
        Paced line(19200);
        ASSERT_TRUE(line.opened);
        line.sim.LoseTypedWhilePrinting(2);
        line.sim.SetSlowPrompt(10);  // its prompt's blank comes late
        line.sim.SetValue("Config", "Current", 4321);
        const bool read = line.ReadOut(true);
        const std::vector<std::string> notes = line.Notes();
        if (OnlyTheClock(notes) && run < 3) continue;
        ASSERT_TRUE(read) << line.traffic;
        EXPECT_TRUE(FastDialogue());
        EXPECT_EQ(line.sim.BytesLost(), 0);
        EXPECT_EQ(ParameterValue(ParamCurrent), "4321");
        EXPECT_EQ(notes, std::vector<std::string>{}) << line.traffic;
        break;
    }
}

// Each line waits the guard gap after its prompt's last byte, also when that byte, the
// closing blank, comes long after the rest: the adapter turns the line around after it.
TEST(FastDialogue, keeps_the_guard_gap_after_a_prompt_whose_blank_comes_late) {
    for (int run = 1;; ++run) {
        Paced line(19200);
        ASSERT_TRUE(line.opened);
        line.sim.SetSlowPrompt(30);
        const bool read = line.ReadOut(true);
        const std::vector<std::string> notes = line.Notes();
        if (OnlyTheClock(notes) && run < 3) continue;
        ASSERT_TRUE(read) << line.traffic;
        EXPECT_EQ(notes, std::vector<std::string>{}) << line.traffic;
        const std::vector<double> turnarounds = line.sim.TurnaroundsMs();
        ASSERT_GT(turnarounds.size(), std::size_t{kReadOutCount});
        for (std::size_t i = 0; i < turnarounds.size(); ++i) {
            EXPECT_GE(turnarounds[i], kGuardGapMs) << "line " << i + 1 << " of " << turnarounds.size();
        }
        break;
    }
}

namespace {
struct FallbackCase {
    const char* name;
    std::function<void(Simulator&)> arm;  // after login and one read
    const char* note;
    bool answered;  // the read after it succeeds
};
void PrintTo(const FallbackCase& c, std::ostream* out) { *out << c.name; }

class Fallback : public ::testing::TestWithParam<FallbackCase> {};
}  // namespace

// Whatever the fast dialogue cannot judge, the read ends as it would with the pauses,
// the pauses pace the rest of the session, and the logs say so once.
TEST_P(Fallback, ends_as_the_fixed_pauses_and_says_so_once) {
    const FallbackCase& c = GetParam();
    Paced line(19200);
    ASSERT_TRUE(line.opened);
    line.sim.SetValue("Config", "Delay", 250);
    ChooseFastDialogue(true);
    ASSERT_TRUE(Login());
    ASSERT_TRUE(ExecuteCommand(CommandParameter, ParamMode, &line.sink, "", 100));
    ASSERT_TRUE(FastDialogue());
    c.arm(line.sim);
    EXPECT_EQ(ExecuteCommand(CommandParameter, ParamDelay, &line.sink, "", 100), c.answered);
    EXPECT_EQ(ControlBlock.connectionLost.load(), !c.answered);
    if (c.answered) {
        EXPECT_EQ(ParameterValue(ParamDelay), "250");
        // The rest of the session at the fixed pace, unremarked.
        EXPECT_TRUE(ExecuteCommand(CommandParameter, ParamCurrent, &line.sink, "", 100));
    }
    EXPECT_FALSE(FastDialogue());
    const std::string said = std::string("fast dialogue off: ") + c.note;
    EXPECT_EQ(line.Notes(), std::vector<std::string>{said});
    EXPECT_EQ(line.StatusNote(), said);
    // A new session is paced as chosen again.
    ControlBlock.connectionLost = false;
    line.sim.SetSilent(false);
    line.sim.Chatter(0);
    line.sim.SetSlowPrompt(0);
    ASSERT_TRUE(Login());
    EXPECT_TRUE(FastDialogue());
}

INSTANTIATE_TEST_SUITE_P(
    Console, Fallback,
    ::testing::Values(
        FallbackCase{"garbled_echo", [](Simulator& sim) { sim.GarbleNextCommands(1); },
                     "the echo was not the line sent", true},
        FallbackCase{"a_line_after_the_prompt",
                     [](Simulator& sim) {
                         sim.Chatter(60000);  // one line now, the next in a minute
                         SleepMs(100);
                     },
                     // The pauses' first empty line then ends no prompt (its echo ends
                     // the chatter's line): it is tried again.
                     "a line came that nobody asked for", true},
        FallbackCase{"a_prompt_slower_than_the_pauses", [](Simulator& sim) { sim.SetSlowPrompt(150); },
                     "no prompt in time", true},
        FallbackCase{"silence", [](Simulator& sim) { sim.SetSilent(true); }, "no answer in time", false},
        // Chatter that eats the prompt: named for what came, not for the prompt.
        FallbackCase{"chatter_in_the_prompt", [](Simulator& sim) { sim.ChatterInPrompts(1); },
                     "a line came that nobody asked for", false},
        // The unit is still busy when the pauses take over, and loses their first empty
        // line: it is tried again, as the pauses try a command again.
        FallbackCase{"a_unit_busy_past_the_fallback",
                     [](Simulator& sim) {
                         sim.SetSlowPrompt(150);
                         sim.LoseLinesAfter("", 1, 1);
                     },
                     "no prompt in time", true}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

// The password dialogue and the oldest firmware's "cd" around a bare name: the same
// lines at either pace.
TEST(FastDialogue, paces_the_password_dialogue_and_the_oldest_firmware_alike) {
    std::string lines[2];
    for (bool fast : {false, true}) {
        Paced line(19200);
        ASSERT_TRUE(line.opened);
        line.sim.SetFirmware("1.01");
        ChooseFastDialogue(fast);
        ASSERT_TRUE(Login());
        ASSERT_TRUE(CheckFirmware(&line.sink));
        ASSERT_EQ(ControlBlock.firmwareCode.load(), 1);
        ASSERT_TRUE(ExecuteCommand(CommandParameter, ParamTimeOn, &line.sink, "", 100));
        EXPECT_EQ(ParameterValue(ParamTimeOn), "100");
        SetSessionText(SlotCurrentPassword, u"ta-vimek");
        SetSessionText(SlotNewPassword, u"Secret1");
        SetSessionText(SlotNewPasswordAgain, u"Secret1");
        EXPECT_EQ(RunPasswordChange(), PasswordChange::Changed);
        EXPECT_EQ(line.sim.Password(), "Secret1");
        EXPECT_EQ(FastDialogue(), fast);
        EXPECT_EQ(line.Notes(), std::vector<std::string>{}) << line.traffic;
        lines[fast] = line.sim.Received();
    }
    EXPECT_EQ(lines[1], lines[0]);
}

// A console that masks the password's echo, or prints none of it, is judged as the
// pauses judge it: the login and the password dialogue stay fast.
TEST(FastDialogue, stays_fast_where_the_password_echo_is_masked_or_missing) {
    for (const char* echo : {"stars", "none"}) {
        for (int run = 1;; ++run) {
            Paced line(19200);
            ASSERT_TRUE(line.opened);
            line.sim.SetPasswordEcho(echo);
            const bool read = line.ReadOut(true);
            SetSessionText(SlotCurrentPassword, u"ta-vimek");
            SetSessionText(SlotNewPassword, u"Secret1");
            SetSessionText(SlotNewPasswordAgain, u"Secret1");
            const bool changed = read && RunPasswordChange() == PasswordChange::Changed;
            const std::vector<std::string> notes = line.Notes();
            if (OnlyTheClock(notes) && run < 3) continue;
            ASSERT_TRUE(read) << echo << "\n" << line.traffic;
            EXPECT_TRUE(changed) << echo;
            EXPECT_EQ(line.sim.Password(), "Secret1") << echo;
            EXPECT_TRUE(FastDialogue()) << echo;
            EXPECT_EQ(notes, std::vector<std::string>{}) << echo << "\n" << line.traffic;
            break;
        }
    }
}

// An answer the pauses take, however late within their wait, the fast dialogue takes
// too: a value written once either way. The pauses wait 100 ms after the line and then
// 101 looks 10 ms apart; this unit answers 1.06 s after the line.
TEST(FastDialogue, takes_a_late_answer_the_pauses_take) {
    for (bool fast : {false, true}) {
        Paced line(19200);
        ASSERT_TRUE(line.opened);
        ChooseFastDialogue(fast);
        ASSERT_TRUE(Login());
        line.sim.SetSlowAnswer(1060);
        EXPECT_TRUE(ExecuteCommand(CommandParameter, ParamCurrent, &line.sink, "6000", 4)) << line.traffic;
        EXPECT_EQ(ParameterValue(ParamCurrent), "6000");
        const std::vector<std::string> lines = line.sim.ReceivedLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "/Config/Current 6000"), 1) << (fast ? "fast" : "fixed");
        EXPECT_EQ(FastDialogue(), fast);
        EXPECT_EQ(line.Notes(), std::vector<std::string>{}) << line.traffic;
    }
}
