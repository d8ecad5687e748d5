#include "frontend/MainDialogLogic.h"

#include <cstring>
#include <initializer_list>

#include "console/Pacing.h"
#include "frontend/FileLocations.h"
#include "frontend/UserRequests.h"
#include "platform/DeviceNames.h"
#include "platform/MessageSink.h"
#include "platform/SerialPorts.h"
#include "resources/DialogTemplates.h"
#include "state/ParameterDisplay.h"
#include "resources/StringTable.h"
#include "state/ControlBlock.h"
#include "state/ParameterTable.h"
#include "state/SessionTexts.h"
#include "state/StatusLine.h"
#include "state/TextOps.h"

namespace {
struct ValueEdit {
    int control;
    int parameter;
};
constexpr ValueEdit kValueEdits[] = {
    {IdCurrent, ParamCurrent}, {IdDelay, ParamDelay}, {IdTimeOn, ParamTimeOn}, {IdCycleTime, ParamCycleTime}};

// Which control shows each parameter, for focusing it.
struct ParameterControl {
    int parameter;
    int control;
};
constexpr ParameterControl kParameterControls[] = {
    {ParamMode, IdMode},           {ParamTriggerSource, IdTriggerSource}, {ParamEdge, IdEdge},
    {ParamAutoStart, IdAutoStart}, {ParamCurrent, IdCurrent},             {ParamDelay, IdDelay},
    {ParamTimeOn, IdTimeOn},       {ParamCycleTime, IdCycleTime},         {ParamDutyCycle, IdDutyCycle},
    {ParamReadyOut, IdReadyOut},   {ParamTriggerOut, IdTriggerOut},       {ParamTemperature, IdTemperature},
    {ParamSupplyVoltage, IdSupplyVoltage}, {ParamError, IdError},
};

int ParameterInteger(int index) {
    char text[kValueSize];
    return GetParameterText(index, text) ? TextToInteger(text) : 0;
}

const ParameterList* ListOf(int control) {
    for (const ParameterList& list : kParameterLists) {
        if (list.control == control) return &list;
    }
    return nullptr;
}

// Disabling the edit being typed in moves the focus on: that is no commit.
class Quiet {
public:
    explicit Quiet(bool& flag) : flag(flag), was(flag) { flag = true; }
    ~Quiet() { flag = was; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    bool& flag;
    bool was;
};
}  // namespace

MainDialogLogic::MainDialogLogic(DialogView& view, MainWindowView& window, Prompts& prompts, Memory& memory)
    : view(view), window(window), prompts(prompts), memory(memory) {}

std::u16string MainDialogLogic::ControlTip(int control) {
    // The controller's Save is not File > Save: say what each button does to the unit.
    switch (control) {
        case IdStart: return u"Check the settings, store them in the unit and start the LED driver";
        case IdStop: return u"Stop the LED driver";
        case IdSave: return u"Check the settings and store them in the unit (File > Save writes a file)";
        default: break;
    }
    for (const ParameterControl& pc : kParameterControls) {
        if (pc.control != control) continue;
        // The help text names each entry on a line of its own, its description on the next.
        char16_t entry[kValueSize];
        WidenText(entry, kValueSize, kParameterNames[pc.parameter]);
        const std::u16string help = StringText(116);
        const std::u16string line = u"\r\n" + std::u16string(entry) + u"\r\n";
        std::size_t at = help.find(line);
        if (at == std::u16string::npos) return {};
        at += line.size();
        return help.substr(at, help.find(u"\r\n", at) - at);
    }
    return {};
}

bool MainDialogLogic::IsValueEdit(int control) {
    for (const ValueEdit& edit : kValueEdits) {
        if (edit.control == control) return true;
    }
    return false;
}

void MainDialogLogic::RecallFastDialogue() {
    char16_t remembered[8];
    memory.Recall(RememberedItem::FastDialogue, remembered, 8);
    const bool on = remembered[0] == u'1' && remembered[1] == 0;
    ChooseFastDialogue(on);
    window.CheckMenuItem(MenuFastDialogue, on);
}

void MainDialogLogic::FillChoiceLists() {
    for (const ParameterList& list : kParameterLists) {
        for (int i = 0; i < list.items; ++i) {
            char16_t text[100];
            LoadString(list.firstString + i, text, 100);
            view.AddListEntry(list.control, text, u"");
        }
        view.SetChoice(list.control, -1);
    }
}

void MainDialogLogic::Enable(bool enable, std::initializer_list<int> ids) {
    Quiet quiet(enabling);
    // A disabled control passes the focus on to the next, which may be the next to go:
    // it lands once, on a control that stays enabled.
    for (int id : ids) {
        if (enable || !view.HasFocus(id)) continue;
        view.FocusControl(controlsEnabled ? int{IdMode} : kIdCancel);
        break;
    }
    for (int id : ids) view.EnableControl(id, enable);
}

void MainDialogLogic::ShowParameterText(int index, int control) {
    if (Waiting(index)) return;  // the user's value stays until it is written
    char text[kValueSize];
    GetParameterText(index, text);  // empty when it fails
    char16_t wide[kValueSize];
    WidenText(wide, kValueSize, text);
    view.SetControlText(control, wide);
}

void MainDialogLogic::ShowParameterChoice(int index, int control) {
    if (Waiting(index)) return;
    const ParameterList* list = ListOf(control);
    int position = ParameterInteger(index);
    view.SetChoice(control, list && position >= 0 && position < list->items ? position : -1);
}

void MainDialogLogic::ShowAutoStart() {
    if (Waiting(ParamAutoStart)) return;
    view.SetChecked(IdAutoStart, ParameterInteger(ParamAutoStart) != 0);
}

void MainDialogLogic::RefreshMainDialog(bool enable) {
    controlsEnabled = enable;
    Enable(enable, {IdStart, IdStop, IdSave, IdLogout, IdInfo, IdInfoLabel});
    char16_t info[kSessionTextSize];
    GetSessionText(SlotInfoLine, info);
    view.SetControlText(IdInfo, info);
    Enable(enable, {IdTemperature, IdTemperatureLabel});
    ShowParameterText(ParamTemperature, IdTemperature);
    Enable(enable, {IdSupplyVoltage, IdSupplyVoltageLabel});
    ShowParameterText(ParamSupplyVoltage, IdSupplyVoltage);
    Enable(enable, {IdError, IdErrorLabel});
    ShowParameterText(ParamError, IdError);
    shownError = ParameterInteger(ParamError);
    Enable(enable, {IdFlashGroup, IdMode, IdModeLabel});
    RefreshModeGroup();
    Enable(enable, {IdCurrent, IdCurrentLabel});
    ShowParameterText(ParamCurrent, IdCurrent);
    Enable(enable, {IdDutyCycle, IdDutyCycleLabel});
    ShowParameterText(ParamDutyCycle, IdDutyCycle);
    Enable(enable, {IdControllerGroup, IdAutoStart});
    ShowAutoStart();
    for (int id : {MenuOpen, MenuSave, MenuSaveAs, MenuCompare, MenuChangePassword, MenuFactorySettings, MenuLogout}) {
        window.EnableMenuItem(id, enable);
    }
}

void MainDialogLogic::RefreshModeGroup() {
    ShowParameterChoice(ParamMode, IdMode);
    RefreshFlashGroup(controlsEnabled && ParameterInteger(ParamMode) == 0);
}

void MainDialogLogic::RefreshFlashGroup(bool enable) {
    Enable(enable, {IdDelay, IdDelayLabel});
    ShowParameterText(ParamDelay, IdDelay);
    Enable(enable, {IdTimeOn, IdTimeOnLabel});
    ShowParameterText(ParamTimeOn, IdTimeOn);
    Enable(enable, {IdCycleTime, IdCycleTimeLabel});
    ShowParameterText(ParamCycleTime, IdCycleTime);
    Enable(enable, {IdTriggerSource, IdTriggerSourceLabel});
    ShowParameterChoice(ParamTriggerSource, IdTriggerSource);
    Enable(enable, {IdEdge, IdEdgeLabel});
    ShowParameterChoice(ParamEdge, IdEdge);
    Enable(enable, {IdTriggerOut, IdTriggerOutLabel});
    ShowParameterChoice(ParamTriggerOut, IdTriggerOut);
    Enable(enable, {IdReadyOut, IdReadyOutLabel});
    ShowParameterChoice(ParamReadyOut, IdReadyOut);
}

void MainDialogLogic::RefreshParameter(int index) {
    switch (index) {
        case ParamMode:
            RefreshModeGroup();
            ShowParameterText(ParamDutyCycle, IdDutyCycle);
            break;
        case ParamTriggerSource: ShowParameterChoice(index, IdTriggerSource); break;
        case ParamEdge: ShowParameterChoice(index, IdEdge); break;
        case ParamAutoStart: ShowAutoStart(); break;
        case ParamCurrent: ShowParameterText(index, IdCurrent); break;
        case ParamDelay: ShowParameterText(index, IdDelay); break;
        case ParamTimeOn:
        case ParamCycleTime:
            ShowParameterText(index, index == ParamTimeOn ? IdTimeOn : IdCycleTime);
            ShowParameterText(ParamDutyCycle, IdDutyCycle);
            break;
        case ParamDutyCycle: ShowParameterText(index, IdDutyCycle); break;
        case ParamReadyOut: ShowParameterChoice(index, IdReadyOut); break;
        case ParamTriggerOut: ShowParameterChoice(index, IdTriggerOut); break;
        case ParamTemperature: ShowParameterText(index, IdTemperature); break;
        case ParamSupplyVoltage: ShowParameterText(index, IdSupplyVoltage); break;
        case ParamError:
            ShowParameterText(index, IdError);
            NoteError();
            break;
        default: break;
    }
}

// The field shows the number; the unit going into error is also said in the status
// bar, where a screen reader announces it.
void MainDialogLogic::NoteError() {
    const int error = ParameterInteger(ParamError);
    if (error != 0 && shownError == 0 && controlsEnabled) {
        char text[64];
        FormatText(text, sizeof text, "The controller reports Error %d", error);
        char16_t wide[64];
        WidenText(wide, 64, text);
        ShowStatus(wide);
    }
    shownError = error;
}

void MainDialogLogic::FocusParameter(int index) {
    for (const ParameterControl& pc : kParameterControls) {
        if (pc.parameter == index) view.FocusControl(pc.control);
    }
}

void MainDialogLogic::ShowStatus() {
    char16_t status[kStatusTextSize];
    GetStatusText(status);
    ShowStatus(status);
}

void MainDialogLogic::ShowStatus(const char16_t* status) {
    char16_t file[kStatusTextSize];
    GetCurrentFile(file);
    const char16_t* name = FindDialogTemplate(DialogMain)->title;
    char16_t title[kStatusTextSize + 16];
    CopyText(title, sizeof title / sizeof title[0], file, kStatusTextSize);
    if (file[0]) {
        std::size_t length = WideLength(title);
        CopyText(title + length, sizeof title / sizeof title[0] - length, u" - ", 3);
        length = WideLength(title);
        CopyText(title + length, sizeof title / sizeof title[0] - length, name, 15);
    } else {
        CopyText(title, sizeof title / sizeof title[0], name, 15);
    }
    window.ShowStatus(status, title);
}

void MainDialogLogic::ShowPortInUse(bool open) {
    char16_t text[kSessionTextSize + 200] = {};
    if (open) {
        char16_t port[kSessionTextSize];
        GetSessionText(SlotPortName, port);
        const unsigned number = ComNumber(port);
        const std::string device = number ? DescribeComPort(number) : std::string();
        // "COM33: /dev/ttyUSB0 - FTDI ..." for a COM name, the path itself for a path.
        CopyText(text, sizeof text / sizeof text[0], port, kSessionTextSize);
        if (number) {
            std::size_t length = WideLength(text);
            CopyText(text + length, sizeof text / sizeof text[0] - length, u": ", 2);
            length = WideLength(text);
            WidenUtf8(text + length, sizeof text / sizeof text[0] - length, device.c_str());
        }
        if (FastDialogue()) {
            const std::size_t length = WideLength(text);
            CopyText(text + length, sizeof text / sizeof text[0] - length, u" (fast)", 7);
        }
    }
    portShowsFast = open && FastDialogue();
    window.ShowPortInUse(text);
}

void MainDialogLogic::HandleMessage(unsigned message, std::uintptr_t wParam) {
    const int index = static_cast<int>(wParam);
    switch (message) {
        case MsgSessionOpen: {
            writeInFlight = -1;  // a write the last session did not serve is gone with it
            RefreshMainDialog(true);
            ShowPortInUse(true);
            char16_t port[kSessionTextSize];
            GetSessionText(SlotPortName, port);
            memory.Remember(RememberedItem::Port, port);
            // After a login or a load the keyboard starts at the first setting: left on
            // a button, Enter would press it (Exit asks to close the program).
            view.FocusControl(IdMode);
            break;
        }
        case MsgSessionClosed:
            if (!ControlBlock.loggedIn) {
                writeInFlight = -1;
                DiscardWaiting();
            }
            RefreshMainDialog(false);
            ShowPortInUse(ControlBlock.loggedIn);  // a file being loaded keeps the port
            break;
        case MsgShowStatus:
            ShowStatus();
            // The fast dialogue turned off says so in the status: the port no longer does.
            if (portShowsFast && !FastDialogue()) ShowPortInUse(true);
            break;
        case MsgShowInfoLine: {
            char16_t info[kSessionTextSize];
            GetSessionText(SlotInfoLine, info);
            view.SetControlText(IdInfo, info);
            window.Announce(info);
            break;
        }
        case MsgRefreshParameter: RefreshParameter(index); break;
        case MsgShowNotice: ShowPendingNotice(prompts); break;
        case MsgFocusParameter: FocusParameter(index); break;
        default: break;
    }
}

// A value edit whose text is not the stored value: typed and not yet committed (or
// handed over and not yet read back). -1 for none.
int MainDialogLogic::TypedValueEdit() {
    if (!controlsEnabled) return -1;
    for (int n = 0; n < static_cast<int>(sizeof kValueEdits / sizeof kValueEdits[0]); ++n) {
        if (Waiting(kValueEdits[n].parameter)) continue;  // handed over in its turn
        char16_t wide[kValueSize];
        view.GetControlText(kValueEdits[n].control, wide, kValueSize);
        char typed[kValueSize];
        NarrowText(typed, sizeof typed, wide);
        char stored[kValueSize];
        GetParameterText(kValueEdits[n].parameter, stored);
        if (std::strcmp(typed, stored) != 0) return n;
    }
    return -1;
}

// Hands over the values waiting, commits what was typed and waits for every write
// this dialog handed over, with events flowing (the refresh and a refusal's notice
// show meanwhile). True when each was taken; false when one was refused or the
// session or the program ended.
bool MainDialogLogic::SettleTypedValue() {
    Quiet waitingForWrites(settling);
    bool refused = false;
    for (;;) {
        if (writeInFlight >= 0) {
            const int parameter = writeInFlight;
            if (!AcquireBusy()) return false;  // the program is ending
            ReleaseBusy();
            writeInFlight = -1;
            // Shown now: its refresh may still be on its way, and the field must not
            // look typed in once more.
            RefreshParameter(parameter);
            if (ControlBlock.writeOutcome != WriteOutcome::Taken) refused = true;
        }
        if (waitingCount > 0) {
            // A refusal stops the command, never the values the user left after it.
            if (!AcquireBusyForSession()) {
                DiscardWaiting();
                return false;
            }
            HandOverFirstWaiting();
            continue;
        }
        if (refused) return false;
        const int typed = TypedValueEdit();
        if (typed < 0) return true;
        const ValueEdit& edit = kValueEdits[typed];
        if (!AcquireBusyForSession()) return false;
        char16_t wide[kValueSize];
        view.GetControlText(edit.control, wide, kValueSize);
        char text[kValueSize];
        NarrowText(text, sizeof text, wide);
        if (!HandOverParameterWrite(edit.parameter, text)) {
            ShowParameterText(edit.parameter, edit.control);
            continue;
        }
        writeInFlight = edit.parameter;
    }
}

bool MainDialogLogic::Waiting(int parameter) const {
    for (int n = 0; n < waitingCount; ++n) {
        if (waiting[n].parameter == parameter) return true;
    }
    return false;
}

void MainDialogLogic::RemoveWaiting(int parameter) {
    for (int n = 0; n < waitingCount; ++n) {
        if (waiting[n].parameter != parameter) continue;
        for (int m = n + 1; m < waitingCount; ++m) waiting[m - 1] = waiting[m];
        --waitingCount;
        return;
    }
}

// A value the user left: handed over at once when the worker is free and nothing
// waits before it, else put in the line.
void MainDialogLogic::LeaveValue(int parameter, const char* text) {
    // Left again: the newer value takes the place of the older, at the end of the line.
    RemoveWaiting(parameter);
    char stored[kValueSize];
    GetParameterText(parameter, stored);
    if (std::strcmp(stored, text) == 0) return;
    if (waitingCount == 0) {
        if (SubmitParameterWrite(parameter, text)) {
            writeInFlight = parameter;
            return;
        }
        if (!ControlBlock.loggedIn) {
            RefreshParameter(parameter);  // no session takes it
            return;
        }
    }
    if (waitingCount >= kParameterCount) return;  // one per parameter: never reached
    WaitingValue& value = waiting[waitingCount++];
    value.parameter = parameter;
    CopyText(value.text, sizeof value.text, text, sizeof value.text - 1);
    window.ServeWaitingSoon();
}

void MainDialogLogic::ServeWaiting() {
    if (serving || settling) return;
    Quiet handingOver(serving);
    while (waitingCount > 0) {
        if (!AcquireBusyForSession()) {
            DiscardWaiting();
            return;
        }
        HandOverFirstWaiting();
    }
}

// With `busy` held for the session: the oldest value waiting goes to the worker (or
// `busy` goes back when there is none left or it equals the controller's already).
void MainDialogLogic::HandOverFirstWaiting() {
    if (waitingCount == 0) {
        ReleaseBusy();  // served meanwhile, by a command that waited for them
        return;
    }
    const WaitingValue value = waiting[0];
    RemoveWaiting(value.parameter);
    if (HandOverParameterWrite(value.parameter, value.text)) {
        writeInFlight = value.parameter;
    } else {
        RefreshParameter(value.parameter);
    }
}

// The session ended (or the program) with values still waiting: they show the
// controller's values again, and the status says how many were not written.
void MainDialogLogic::DiscardWaiting() {
    const int discarded = waitingCount;
    if (discarded == 0) return;
    int parameters[kParameterCount];
    for (int n = 0; n < discarded; ++n) parameters[n] = waiting[n].parameter;
    waitingCount = 0;
    for (int n = 0; n < discarded; ++n) RefreshParameter(parameters[n]);
    if (ControlBlock.quit) return;
    char16_t status[kStatusTextSize];
    GetStatusText(status);
    if (status[0]) {
        SetStatusText(230, Utf8Of(status).c_str(), discarded);
    } else {
        SetStatusText(231, discarded);
    }
    ShowStatus();
}

void MainDialogLogic::Command(int id) {
    ControlBlockStore& cb = ControlBlock;
    const bool exit = id == kIdCancel || id == MenuExit;
    switch (id) {
        case MenuTraffic:
        case MenuTrend:
        case MenuUserGuide:
        case MenuHelp:
        case MenuAbout:
        case MenuFastDialogue:  // changes nothing before the next login
        // The unit's off switch is never held back by a value it may refuse.
        case IdStop: break;
        default:
            // While one command waits, only the exit question is asked: it ends the wait.
            if (settling && !exit) return;
            if (!settling && !SettleTypedValue()) return;
            // The session may have ended meanwhile; a flag raised now would act on the next.
            if (!exit && !ControlBlock.loggedIn) return;
            break;
    }
    switch (id) {
        case kIdCancel:
        case MenuExit:
            if (ConfirmExit(prompts)) window.EndProgram();
            break;
        case IdStart: cb.startRequest = true; break;
        case IdStop: cb.stopRequest = true; break;
        case IdSave: cb.saveRequest = true; break;
        case IdLogout:
        case MenuLogout: cb.logoutRequest = true; break;
        case MenuOpen: RequestFileCommand(prompts, false, false); break;
        case MenuSave: RequestFileCommand(prompts, true, true); break;
        case MenuSaveAs: RequestFileCommand(prompts, true, false); break;
        case MenuChangePassword: cb.passwordDialogRequest = true; break;
        case MenuFactorySettings: ConfirmFactoryReset(prompts); break;
        case MenuCompare: {
            // It opens nothing: its chooser says what it is for, and proposes the file
            // last opened, saved or compared.
            std::string path = LastParameterFile();
            if (prompts.ChooseFile(false, u"Compare with file", &path)) {
                RememberParameterFile(path);
                window.ShowComparison(path);
            }
            break;
        }
        case MenuTraffic:
        case MenuTrend:
        case MenuUserGuide: window.ShowWindow(id); break;
        case MenuHelp: cb.helpRequest = true; break;
        case MenuAbout: cb.aboutRequest = true; break;
        case MenuFastDialogue: {
            const bool on = !FastDialogueChosen();
            ChooseFastDialogue(on);
            memory.Remember(RememberedItem::FastDialogue, on ? u"1" : u"0");
            window.CheckMenuItem(MenuFastDialogue, on);
            SetStatusText(on ? 225 : 226);
            ShowStatus();
            break;
        }
        default: break;
    }
}

void MainDialogLogic::EditLeft(int control, bool movedOn) {
    if (enabling || !movedOn) return;
    for (const ValueEdit& edit : kValueEdits) {
        if (edit.control != control) continue;
        char16_t wide[kValueSize];
        view.GetControlText(control, wide, kValueSize);
        char text[kValueSize];
        NarrowText(text, sizeof text, wide);
        LeaveValue(edit.parameter, text);
    }
}

void MainDialogLogic::ChoiceMade(int control) {
    const ParameterList* list = ListOf(control);
    if (!list) return;
    char text[kValueSize];
    FormatText(text, sizeof text, "%d", view.GetChoice(control));
    LeaveValue(list->parameter, text);
}

void MainDialogLogic::AutoStartClicked() { LeaveValue(ParamAutoStart, view.GetChecked(IdAutoStart) ? "1" : "0"); }
