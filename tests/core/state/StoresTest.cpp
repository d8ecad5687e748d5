/*
 * Checks the shared stores: parameter texts and the display forms derived from them, session text
 * slots and their length limits, the control block's request flags, the busy lock that the
 * hand-over calls take, the worker bell, the file chooser's defaults and the current file name.
 * Every test starts from ResetSharedState, so flags, texts and a busy lock left by one test never
 * reach the next.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "platform/Threading.h"
#include "state/ControlBlock.h"
#include "state/ParameterTable.h"
#include "state/PendingNotice.h"
#include "state/SessionTexts.h"
#include "state/StatusLine.h"
#include "support/RecordingSink.h"

class Stores : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
};

// The duty cycle shown never comes from its stored text. With mode 1 it reads 100.00. Otherwise it
// is time on over cycle time as a percentage with two decimals, so 500/4000 = 0.125 gives 12.50,
// and a zero, negative or empty cycle gives 0.00.
TEST_F(Stores, display_forms_of_duty_cycle_and_supply_voltage) {
    struct Case {
        const char* mode;
        const char* timeOn;
        const char* cycle;
        const char* duty;
    };
    const Case dutyCases[] = {
        {"1", "500", "4000", "100.00"},
        {"1", "0", "0", "100.00"},
        {"0", "10", "0", "0.00"},
        {"0", "500", "4000", "12.50"},
        {"0", "100", "-5", "0.00"},
        {"", "", "", "0.00"},
    };
    for (const Case& c : dutyCases) {
        SetParameterText(ParamMode, c.mode);
        SetParameterText(ParamTimeOn, c.timeOn);
        SetParameterText(ParamCycleTime, c.cycle);
        SetParameterText(ParamDutyCycle, "999");  // never shown
        EXPECT_EQ(ParameterValue(ParamDutyCycle), c.duty) << c.mode << " " << c.timeOn << "/" << c.cycle;
    }
    // Supply voltage is shown as the stored integer divided by 1000 with one decimal, so 1500
    // gives 1.5 and 50000 gives 50.0; empty text reads as 0 and gives 0.0.
    const std::pair<const char*, const char*> voltageCases[] = {
        {"1500", "1.5"}, {"50000", "50.0"}, {"", "0.0"}, {"20000", "20.0"}};
    for (const auto& [stored, shown] : voltageCases) {
        SetParameterText(ParamSupplyVoltage, stored);
        EXPECT_EQ(ParameterValue(ParamSupplyVoltage), shown) << stored;
    }
}

TEST_F(Stores, parameter_indexes_and_cuts) {
    // The buffer starts as junk so the test can see that a refused read still leaves an empty
    // string.
    char out[kValueSize] = "junk";
    EXPECT_FALSE(GetParameterText(42, out));
    EXPECT_STREQ(out, "");
    // Index 41 is the last one accepted and 42 the first one refused, for both reading and
    // writing.
    EXPECT_FALSE(SetParameterText(42, "1"));
    EXPECT_TRUE(SetParameterText(41, "1"));
    EXPECT_EQ(ParameterValue(41), "1");

    std::string longText(120, 'a');
    // Text of 120 characters is cut to 99 when stored, not refused.
    SetParameterText(ParamCurrent, longText.c_str());
    EXPECT_EQ(ParameterValue(ParamCurrent), std::string(99, 'a'));
    EXPECT_STREQ(ParameterDirectoryName(ParamStatusCurrent), "Status");
    EXPECT_STREQ(ParameterDirectoryName(ParamBaud), "System");
    // Index 20 belongs to no directory and gets an empty name rather than a failure.
    EXPECT_STREQ(ParameterDirectoryName(20), "");
}

TEST_F(Stores, session_slots_keep_8_or_99_characters) {
    const std::u16string thirteen = u"abcdefghijklm";
    const std::u16string long120(120, u'p');
    for (int slot = 0; slot < kSessionTextCount; ++slot) {
        SetSessionText(slot, long120.c_str());
        // Slots 1, 2 and 4 upward keep 8 characters; slots 0 and 3 keep 99.
        bool shortSlot = slot == 1 || slot == 2 || slot >= 4;
        EXPECT_EQ(SessionTextUtf8(slot).size(), shortSlot ? 8u : 99u) << slot;
    }
    // The user name slot is one of the short slots, so 13 characters become abcdefgh.
    SetSessionText(SlotUserName, thirteen.c_str());
    EXPECT_EQ(SessionTextUtf8(SlotUserName), "abcdefgh");
    char16_t out[kSessionTextSize] = u"x";
    // Slot 7 lies past the table, so the read fails but still terminates the output.
    EXPECT_FALSE(GetSessionText(7, out));
    EXPECT_EQ(out[0], 0);
}

TEST_F(Stores, submit_parameter_write_refuses_unchanged_text_busy_and_bad_index) {
    ControlBlock.loggedIn = true;
    SetParameterText(ParamCurrent, "5000");
    // Text equal to the stored value counts as no write: it is refused and no request is raised.
    EXPECT_FALSE(SubmitParameterWrite(ParamCurrent, "5000"));
    EXPECT_FALSE(ControlBlock.writeRequest);
    EXPECT_FALSE(SubmitParameterWrite(42, "1"));

    // While another holder has busy, the submit refuses at once instead of waiting.
    ASSERT_TRUE(TryAcquireBusy());
    EXPECT_FALSE(SubmitParameterWrite(ParamCurrent, "6000"));
    ReleaseBusy();

    // A successful submit raises writeRequest with the index and text and leaves busy held; the
    // worker's serve later releases it.
    EXPECT_TRUE(SubmitParameterWrite(ParamCurrent, "6000"));
    EXPECT_TRUE(ControlBlock.writeRequest);
    EXPECT_EQ(ControlBlock.pendingWriteIndex, ParamCurrent);
    EXPECT_STREQ(ControlBlock.pendingWriteText, "6000");
    EXPECT_TRUE(IsBusy());
}

TEST_F(Stores, hand_overs_that_carry_data_are_refused_without_a_session) {
    // Without loggedIn every hand-over that carries data is refused: no flag is raised and busy
    // stays free.
    SetParameterText(ParamCurrent, "0");
    EXPECT_FALSE(SubmitParameterWrite(ParamCurrent, "1000"));
    SubmitPasswordChange(u"old", u"new", u"new");
    EXPECT_FALSE(AcquireBusyForSession());
    EXPECT_FALSE(TryAcquireBusyForSession());
    EXPECT_FALSE(ControlBlock.writeRequest);
    EXPECT_FALSE(ControlBlock.passwordChangeRequest);
    EXPECT_FALSE(IsBusy());

    // Once logged in the same calls go through, and a password change also leaves busy held.
    ControlBlock.loggedIn = true;
    EXPECT_TRUE(AcquireBusyForSession());
    ReleaseBusy();
    SubmitPasswordChange(u"old", u"new", u"new");
    EXPECT_TRUE(ControlBlock.passwordChangeRequest);
    EXPECT_TRUE(IsBusy());
}

TEST_F(Stores, a_second_login_while_one_is_pending_is_ignored) {
    SubmitLogin(u"operator12345", u"secret", u"COM3", 19200);
    // The user name is cut to the 8 characters of its slot.
    EXPECT_TRUE(ControlBlock.loginRequest);
    EXPECT_EQ(SessionTextUtf8(SlotUserName), "operator");
    EXPECT_EQ(SessionTextUtf8(SlotPortName), "COM3");
    EXPECT_EQ(ControlBlock.baud, 19200);
    SubmitLogin(u"other", u"x", u"COM9", 9600);  // would block on busy if not ignored
    EXPECT_EQ(SessionTextUtf8(SlotPortName), "COM3");
    EXPECT_EQ(ControlBlock.baud, 19200);
}

TEST_F(Stores, acquire_busy_gives_up_once_quit_is_set) {
    // With quit set both acquires fail at once; the blocking one does not wait.
    ControlBlock.quit = true;
    EXPECT_FALSE(AcquireBusy());
    EXPECT_FALSE(TryAcquireBusy());
    ControlBlock.quit = false;

    ASSERT_TRUE(AcquireBusy());
    std::atomic<bool> result{true};
    // The waiter blocks on the busy lock this thread holds, and setting quit must wake it with
    // false.
    std::thread waiter([&] { result = AcquireBusy(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ControlBlock.quit = true;
    waiter.join();
    EXPECT_FALSE(result);
}

// The idle worker sleeps on the bell: raising any flag must end its wait, even when
// raised before the wait began; lowering one must not; a wait silences the bell.
TEST_F(Stores, raising_a_flag_rings_the_worker_bell_until_the_next_wait) {
    // A zero wait empties any ring left over from setup.
    WaitForWorkerBell(0);
    // Lowering flags, whether by store or by exchange, must not ring.
    ControlBlock.stopRequest = false;
    ControlBlock.writeRequest.exchange(false);
    EXPECT_FALSE(WaitForWorkerBell(10));

    ControlBlock.stopRequest = true;
    EXPECT_TRUE(WaitForWorkerBell(60000));
    // The successful wait silenced the bell, so a second wait times out.
    EXPECT_FALSE(WaitForWorkerBell(10));

    ControlBlock.openFileRequest.exchange(true);
    EXPECT_TRUE(WaitForWorkerBell(60000));

    std::thread raiser([] { ControlBlock.quit = true; });
    EXPECT_TRUE(WaitForWorkerBell(60000));
    raiser.join();

    EmptyNotice();  // a notice box closed
    EXPECT_TRUE(WaitForWorkerBell(60000));
}

namespace {
std::atomic<int> pumpCalls{0};
// Counts how often a waiting AcquireBusy runs the event pump.
void CountingPump() { ++pumpCalls; }
}  // namespace

TEST_F(Stores, acquire_busy_pumps_events_while_it_waits) {
    SetEventPump(CountingPump);
    ASSERT_TRUE(AcquireBusy());
    std::thread releaser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        ReleaseBusy();
    });
    EXPECT_TRUE(AcquireBusy());
    releaser.join();
    SetEventPump(nullptr);
    // Over a wait of about 60 ms the pump ran at least twice, so it is called repeatedly, not just
    // once.
    EXPECT_GE(pumpCalls.load(), 2);
}

TEST_F(Stores, file_chooser_starts_empty_with_two_filters) {
    std::strcpy(fileChooser.path, "/tmp/x.xml");
    // Filling clears a path left from earlier, sets up the two filters and sets filterIndex to 1.
    FillFileChooser();
    EXPECT_STREQ(fileChooser.path, "");
    EXPECT_STREQ(fileChooser.filterNames[0], "ZL-Config XML");
    EXPECT_STREQ(fileChooser.filterPatterns[1], "*.*");
    EXPECT_EQ(fileChooser.filterIndex, 1);
}

TEST_F(Stores, the_current_file_is_named_by_the_last_part_of_its_path) {
    // On Windows both slash and backslash end a folder name; elsewhere only slash does.
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/set.xml", "set.xml"},
        {"set.xml", "set.xml"},
#ifdef _WIN32
        {"C:\\Users\\me\\set.xml", "set.xml"},
        {"C:\\Users/me\\set.xml", "set.xml"},
#else
        {"/tmp/a\\b.xml", "a\\b.xml"},  // a backslash is part of a Linux name
#endif
    };
    for (const auto& [path, name] : cases) {
        SetCurrentFile(path);
        EXPECT_EQ(CurrentFile(), name) << path;
    }
}
