// The main dialog's logic against a worker that is busy when the user moves on: every
// value left, chosen or ticked meanwhile stays as the user left it and is handed over
// in the order left once the worker is free; a command waits for them; a session that
// ends first discards them and says how many. The worker is played by the event pump
// that the logic runs while it waits, as the real worker's messages arrive there.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/Pacing.h"
#include "frontend/MainDialogLogic.h"
#include "platform/MessageSink.h"
#include "platform/Threading.h"
#include "resources/DialogTemplates.h"
#include "state/ControlBlock.h"
#include "state/ParameterTable.h"
#include "state/SessionTexts.h"
#include "state/StatusLine.h"
#include "state/TextOps.h"
#include "support/SharedState.h"

namespace {
class FormView : public DialogView {
public:
    void EnableControl(int, bool) override {}
    void SetControlText(int id, const char16_t* text) override { texts[id] = text; }
    void GetControlText(int id, char16_t* text, std::size_t capacity) override {
        const std::u16string& shown = texts[id];
        const std::size_t n = std::min(shown.size(), capacity - 1);
        shown.copy(text, n);
        text[n] = 0;
    }
    void SetChoice(int id, int index) override { choices[id] = index; }
    int GetChoice(int id) override { return choices[id]; }
    void SetChecked(int id, bool checked) override { ticks[id] = checked; }
    bool GetChecked(int id) override { return ticks[id]; }
    void FocusControl(int) override {}
    void AddListEntry(int, const char16_t*, const char16_t*) override {}

    std::string Text(int id) { return Utf8Of(texts[id].c_str()); }
    std::map<int, std::u16string> texts;
    std::map<int, int> choices;
    std::map<int, bool> ticks;
};

class Window : public MainWindowView {
public:
    void EnableMenuItem(int, bool) override {}
    void CheckMenuItem(int id, bool on) override { ticked[id] = on; }
    void ShowStatus(const char16_t* text, const char16_t*) override { status = Utf8Of(text); }
    void Announce(const char16_t*) override {}
    void ShowPortInUse(const char16_t* text) override { port = Utf8Of(text); }
    void ShowWindow(int) override {}
    void ShowComparison(const std::string&) override {}
    void EndProgram() override {}
    // At once: the test plays the later events inside the wait that follows.
    void ServeWaitingSoon() override { logic->ServeWaiting(); }
    std::string status;
    std::string port;
    std::map<int, bool> ticked;
    MainDialogLogic* logic = nullptr;
};

class NoPrompts : public Prompts {
public:
    void ShowWarning(const char16_t*) override {}
    bool AskYesNo(unsigned, bool) override { return false; }
    bool ChooseFile(bool, const char16_t*, std::string*) override { return false; }
};

class KeptMemory : public Memory {
public:
    void Recall(RememberedItem item, char16_t* text, std::size_t capacity) override {
        CopyText(text, capacity, items[item].c_str(), items[item].size());
    }
    void Remember(RememberedItem item, const char16_t* text) override { items[item] = text; }
    std::map<RememberedItem, std::u16string> items;
};

// The worker and the user as the waiting logic meets them in its event pump: first
// what the user does meanwhile, then the worker ends the action that held `busy`,
// then it serves each write handed over (refusing the values in `refused`) and the
// refresh arrives as its message would.
struct Scene {
    std::vector<std::function<void()>> userMeanwhile;
    int pumpsUntilFree = 3;
    bool workerHolds = false;
    std::function<void()> workerEnds;  // instead of a plain release: the session ends
    std::vector<std::string> refused;
    std::vector<std::pair<int, std::string>> written;
    MainDialogLogic* logic = nullptr;
};
Scene* scene = nullptr;

void ServeWrite() {
    ControlBlockStore& cb = ControlBlock;
    if (!cb.writeRequest) return;
    const int index = cb.pendingWriteIndex;
    const std::string text = cb.pendingWriteText;
    bool taken = true;
    for (const std::string& no : scene->refused) taken = taken && no != text;
    if (taken) SetParameterText(index, text.c_str());
    scene->written.emplace_back(index, text);
    cb.writeOutcome = taken ? WriteOutcome::Taken : WriteOutcome::NotTaken;
    cb.writeRequest = false;
    ReleaseBusy();
    scene->logic->HandleMessage(MsgRefreshParameter, static_cast<std::uintptr_t>(index));
}

void Pump() {
    if (!scene->userMeanwhile.empty()) {
        std::vector<std::function<void()>> steps;
        steps.swap(scene->userMeanwhile);
        for (auto& step : steps) step();
        return;
    }
    if (scene->workerHolds && --scene->pumpsUntilFree <= 0) {
        scene->workerHolds = false;
        if (scene->workerEnds) {
            scene->workerEnds();
        } else {
            ReleaseBusy();
        }
        return;
    }
    ServeWrite();
}

class MainDialogLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        scene = &play;
        play.logic = &logic;
        window.logic = &logic;
        for (const auto& [index, text] : std::vector<std::pair<int, const char*>>{
                 {ParamMode, "0"}, {ParamCurrent, "1000"}, {ParamDelay, "10"}, {ParamTimeOn, "100"},
                 {ParamCycleTime, "1000"}, {ParamTriggerSource, "0"}, {ParamAutoStart, "0"}}) {
            SetParameterText(index, text);
        }
        ControlBlock.loggedIn = true;
        logic.RefreshMainDialog(true);
        SetEventPump(Pump);
    }
    void TearDown() override {
        SetEventPump(nullptr);
        scene = nullptr;
    }
    // The worker is in the middle of something (a poll, a write, its own Save).
    void WorkerBusy() {
        ASSERT_TRUE(AcquireBusy());
        play.workerHolds = true;
        play.pumpsUntilFree = 3;
    }
    void Type(int control, const char16_t* text) { view.texts[control] = text; }
    // Serves what was handed over last, as the worker goes on after the user's call.
    void WorkerFinishes() {
        for (int n = 0; n < 10 && (ControlBlock.writeRequest || play.workerHolds); ++n) Pump();
    }

    FormView view;
    Window window;
    NoPrompts prompts;
    KeptMemory memory;
    MainDialogLogic logic{view, window, prompts, memory};
    Scene play;
};

using Writes = std::vector<std::pair<int, std::string>>;
}  // namespace

// Three edits, a list and Auto start within a second while the worker is busy: five
// writes in the order left, and meanwhile each control keeps what the user left there
// whatever the dialog redraws.
TEST_F(MainDialogLogicTest, values_left_while_the_worker_is_busy_wait_and_go_out_in_the_order_left) {
    WorkerBusy();
    std::string delayWhileWaiting;
    int sourceWhileWaiting = -1;
    bool tickWhileWaiting = false;
    play.userMeanwhile = {
        [&] { Type(IdDelay, u"25"), logic.EditLeft(IdDelay, true); },
        [&] { Type(IdCycleTime, u"2000"), logic.EditLeft(IdCycleTime, true); },
        [&] { view.choices[IdTriggerSource] = 1, logic.ChoiceMade(IdTriggerSource); },
        [&] { view.ticks[IdAutoStart] = true, logic.AutoStartClicked(); },
        [&] {
            // A refresh of the whole group, as a change of Mode brings.
            logic.RefreshParameter(ParamMode);
            delayWhileWaiting = view.Text(IdDelay);
            sourceWhileWaiting = view.choices[IdTriggerSource];
            tickWhileWaiting = view.ticks[IdAutoStart];
        },
    };
    Type(IdCurrent, u"5600");
    logic.EditLeft(IdCurrent, true);
    WorkerFinishes();

    EXPECT_EQ(play.written, (Writes{{ParamCurrent, "5600"}, {ParamDelay, "25"}, {ParamCycleTime, "2000"},
                                    {ParamTriggerSource, "1"}, {ParamAutoStart, "1"}}));
    EXPECT_EQ(delayWhileWaiting, "25");
    EXPECT_EQ(sourceWhileWaiting, 1);
    EXPECT_TRUE(tickWhileWaiting);
    EXPECT_EQ(view.Text(IdCurrent), "5600");
    EXPECT_EQ(view.Text(IdDelay), "25");
    EXPECT_EQ(view.Text(IdCycleTime), "2000");
    EXPECT_EQ(view.choices[IdTriggerSource], 1);
    EXPECT_TRUE(view.ticks[IdAutoStart]);
    EXPECT_FALSE(IsBusy());
}

// A field left twice before its turn goes out once, with the newer value, in its new
// place; one put back to the controller's value goes out not at all.
TEST_F(MainDialogLogicTest, a_field_left_again_while_waiting_sends_only_its_newest_value) {
    WorkerBusy();
    play.userMeanwhile = {
        [&] { Type(IdDelay, u"25"), logic.EditLeft(IdDelay, true); },
        [&] { Type(IdCurrent, u"5700"), logic.EditLeft(IdCurrent, true); },
        [&] { Type(IdTimeOn, u"200"), logic.EditLeft(IdTimeOn, true); },
        [&] { Type(IdTimeOn, u"100"), logic.EditLeft(IdTimeOn, true); },
    };
    Type(IdCurrent, u"5600");
    logic.EditLeft(IdCurrent, true);
    WorkerFinishes();
    EXPECT_EQ(play.written, (Writes{{ParamDelay, "25"}, {ParamCurrent, "5700"}}));
    EXPECT_EQ(view.Text(IdTimeOn), "100");
}

// A command given while values wait runs after them; a refused one among them stops
// the command (its notice is the worker's) but not the values left after it.
TEST_F(MainDialogLogicTest, a_command_waits_for_the_values_left_and_a_refusal_stops_only_the_command) {
    WorkerBusy();
    play.refused = {"99999"};
    play.userMeanwhile = {
        [&] { Type(IdDelay, u"99999"), logic.EditLeft(IdDelay, true); },
        [&] { Type(IdCycleTime, u"2000"), logic.EditLeft(IdCycleTime, true); },
        [&] { logic.Command(IdStart); },
    };
    Type(IdCurrent, u"5600");
    logic.EditLeft(IdCurrent, true);
    WorkerFinishes();
    EXPECT_EQ(play.written, (Writes{{ParamCurrent, "5600"}, {ParamDelay, "99999"}, {ParamCycleTime, "2000"}}));
    EXPECT_FALSE(ControlBlock.startRequest) << "Start after a refused value";
    EXPECT_EQ(view.Text(IdDelay), "10");
    EXPECT_EQ(view.Text(IdCycleTime), "2000");

    // Without a refusal the command runs once the values are in.
    WorkerBusy();
    play.refused.clear();
    play.userMeanwhile = {[&] { logic.Command(IdStart); }};
    Type(IdDelay, u"30");
    logic.EditLeft(IdDelay, true);
    WorkerFinishes();
    EXPECT_EQ(play.written.back(), (std::pair<int, std::string>{ParamDelay, "30"}));
    EXPECT_TRUE(ControlBlock.startRequest);
}

// The session ends (a logout, a lost line) before the worker is free: nothing is
// sent, the controls show the controller's values again and the status says how many
// values were not written.
TEST_F(MainDialogLogicTest, a_session_that_ends_first_discards_the_values_waiting_and_says_how_many) {
    WorkerBusy();
    SetStatusText(172);
    play.userMeanwhile = {
        [&] { Type(IdDelay, u"25"), logic.EditLeft(IdDelay, true); },
        [&] { view.ticks[IdAutoStart] = true, logic.AutoStartClicked(); },
    };
    play.workerEnds = [&] {
        ControlBlock.loggedIn = false;
        ReleaseBusy();
        logic.HandleMessage(MsgSessionClosed, 0);
    };
    Type(IdCurrent, u"5600");
    logic.EditLeft(IdCurrent, true);
    EXPECT_TRUE(play.written.empty());
    EXPECT_EQ(view.Text(IdCurrent), "1000");
    EXPECT_FALSE(view.ticks[IdAutoStart]);
    EXPECT_EQ(window.status, "Connection lost - values not written: 3");
    EXPECT_FALSE(IsBusy());
}

// Controller > Fast dialogue: remembered, ticked, in force from the next login; the
// port section says "(fast)" only while the fast dialogue is in force.
TEST_F(MainDialogLogicTest, the_fast_dialogue_item_is_remembered_and_counts_from_the_next_login) {
    memory.items[RememberedItem::FastDialogue] = u"1";
    logic.RecallFastDialogue();
    EXPECT_TRUE(FastDialogueChosen());
    EXPECT_TRUE(window.ticked[MenuFastDialogue]);
    EXPECT_FALSE(FastDialogue());  // this session was opened without it

    logic.Command(MenuFastDialogue);
    EXPECT_FALSE(FastDialogueChosen());
    EXPECT_FALSE(window.ticked[MenuFastDialogue]);
    EXPECT_EQ(memory.items[RememberedItem::FastDialogue], u"0");
    EXPECT_EQ(window.status, "Fixed pauses from the next login");
    logic.Command(MenuFastDialogue);
    EXPECT_TRUE(FastDialogueChosen());
    EXPECT_TRUE(window.ticked[MenuFastDialogue]);
    EXPECT_EQ(memory.items[RememberedItem::FastDialogue], u"1");
    EXPECT_EQ(window.status, "Fast dialogue from the next login");

    BeginDialogue();  // the next login
    SetSessionText(SlotPortName, u"/dev/ttyUSB0");
    logic.HandleMessage(MsgSessionOpen, 0);
    EXPECT_EQ(window.port, "/dev/ttyUSB0 (fast)");
    EndFastDialogue(221);  // the status that says so follows
    logic.HandleMessage(MsgShowStatus, 0);
    EXPECT_EQ(window.port, "/dev/ttyUSB0");
}
