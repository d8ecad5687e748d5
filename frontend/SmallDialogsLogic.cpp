/*
 * Fills and submits the small dialogs through a DialogView: the login, the password change and the
 * about box. Fill copies session texts, the port list and remembered values into the controls.
 * Submit reads the controls back, hands them to the worker through SubmitLogin or
 * SubmitPasswordChange, and shows a refusal's string-table text as a warning. A flag on each logic
 * turns away a repeated Submit. The login's flag stays set after an accepted login, while the
 * password dialog's flag is set only during the hand-over. Closing the password, about and help
 * boxes sets flags in the shared ControlBlock, and closing the login asks ConfirmExit.
 */
#include "frontend/SmallDialogsLogic.h"

#include <string>

#include "frontend/UserRequests.h"
#include "platform/DeviceNames.h"
#include "platform/SerialPorts.h"
#include "resources/DialogTemplates.h"
#include "resources/StringTable.h"
#include "state/ControlBlock.h"
#include "state/SessionTexts.h"
#include "state/TextOps.h"

namespace {
// A control's text as a terminated wide text of at most 99 characters.
struct ControlText {
    ControlText(DialogView& view, int id) { view.GetControlText(id, buffer, 100); }
    char16_t buffer[100];
};

void ShowSessionText(DialogView& view, int slot, int control) {
    char16_t text[kSessionTextSize];
    GetSessionText(slot, text);
    view.SetControlText(control, text);
}

// Compares unit by unit and is true only when both texts end at the same place with no difference,
// so a prefix is never equal to the longer text.
bool Equal(const char16_t* a, const char16_t* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}
}  // namespace

LoginLogic::LoginLogic(DialogView& view, Prompts& prompts, Memory& memory)
    : view(view), prompts(prompts), memory(memory) {}

void LoginLogic::Fill() {
    ShowSessionText(view, SlotUserName, IdUserName);
    ShowSessionText(view, SlotPassword, IdPassword);
    // The port list ends at its first 0 or after 100 entries. portCount ends as the number listed,
    // and is left untouched when the list starts with 0.
    for (int i = 0; i < 100 && ControlBlock.portList[i] != 0; ++i) {
        ControlBlock.portCount = i + 1;
        const unsigned number = static_cast<unsigned>(ControlBlock.portList[i]);
        char16_t name[32];
        // Port number 3 becomes the entry's name "COM3".
        FormatText(name, 32, u"COM%u", number);
        // Which device the number is: the entry keeps the name the user types and stores.
        char16_t device[300];
        WidenUtf8(device, 300, DescribeComPort(number).c_str());
        view.AddListEntry(IdComPort, name, device);
    }
    ShowSessionText(view, SlotPortName, IdComPort);
    char16_t session[kSessionTextSize];
    char16_t remembered[kSessionTextSize];
    GetSessionText(SlotUserName, session);
    memory.Recall(RememberedItem::UserName, remembered, kSessionTextSize);
    // The remembered user name replaces the session's only when the session holds the default name
    // and a name was remembered.
    if (Equal(session, kDefaultUserName) && remembered[0]) view.SetControlText(IdUserName, remembered);
    GetSessionText(SlotPortName, session);
    memory.Recall(RememberedItem::Port, remembered, kSessionTextSize);
    // A port remembered as typed before ("com3") is shown as the system writes it.
    if (!session[0]) view.SetControlText(IdComPort, CanonicalPortName(remembered).c_str());
    view.AddListEntry(IdBaud, u"9600", u"");
    view.AddListEntry(IdBaud, u"19200", u"");
    // Choice 1 is the second entry, so 19200 is preselected.
    view.SetChoice(IdBaud, 1);
    // After a refused login the keyboard is at the field at fault.
    switch (ControlBlock.loginFault.load()) {
        case LoginFault::Port: view.FocusControl(IdComPort); break;
        case LoginFault::Password: view.FocusControl(IdPassword); break;
        case LoginFault::None: view.FocusControl(IdUserName); break;
    }
}

void LoginLogic::Submit() {
    // Only a refused login clears this flag again, so after an accepted one further presses hand
    // nothing over.
    if (submitted) return;
    submitted = true;
    ControlText user(view, IdUserName);
    ControlText password(view, IdPassword);
    ControlText typed(view, IdComPort);
    // "com3" or "COM3:" is COM3, and so shown and remembered.
    const std::u16string port = CanonicalPortName(typed.buffer);
    // The canonical form goes back into the field before the hand-over, so the field shows what is
    // sent.
    view.SetControlText(IdComPort, port.c_str());
    ControlText baudText(view, IdBaud);
    char narrow[100];
    NarrowText(narrow, sizeof narrow, baudText.buffer);
    // A rate that does not read as a number above 0 is handed over as 0.
    const int baud = TextToInteger(narrow);
    // The worker may close this dialog while the hand-over waits: only copies after it.
    if (unsigned refused = SubmitLogin(user.buffer, password.buffer, port.c_str(), baud > 0 ? baud : 0)) {
        // A refusal makes the button work again. Its number is a string-table id, and that id's
        // text is shown.
        submitted = false;
        char16_t text[1000];
        LoadString(refused, text, 1000);
        prompts.ShowWarning(text);
        view.FocusControl(IdUserName);
        return;
    }
    // Only the user name of an accepted login is remembered. The password is not passed to memory.
    memory.Remember(RememberedItem::UserName, user.buffer);
}

bool LoginLogic::Close() { return ConfirmExit(prompts); }

PasswordLogic::PasswordLogic(DialogView& view, Prompts& prompts) : view(view), prompts(prompts) {}

void PasswordLogic::Fill() {
    ShowSessionText(view, SlotCurrentPassword, IdCurrentPassword);
    ShowSessionText(view, SlotNewPassword, IdNewPassword);
    ShowSessionText(view, SlotNewPasswordAgain, IdNewPasswordAgain);
}

void PasswordLogic::Submit() {
    // Set only while SubmitPasswordChange runs, and cleared again whatever it returns.
    if (submitting) return;
    submitting = true;
    ControlText current(view, IdCurrentPassword);
    ControlText fresh(view, IdNewPassword);
    ControlText again(view, IdNewPasswordAgain);
    unsigned refused = SubmitPasswordChange(current.buffer, fresh.buffer, again.buffer);
    submitting = false;
    if (refused) {
        char16_t text[1000];
        LoadString(refused, text, 1000);
        prompts.ShowWarning(text);
        // After a refusal the keyboard goes to the new password, not the current one.
        view.FocusControl(IdNewPassword);
    }
}

void PasswordLogic::Close() { ControlBlock.passwordDialogClosed = true; }

void FillAboutBox(DialogView& view) {
    char16_t name[100];
    char16_t part[100];
    // The name is strings 110, 111 and 112 joined, each appended after what is already there
    // within the 100 units.
    LoadString(110, name, 100);
    for (unsigned id : {111u, 112u}) {
        LoadString(id, part, 100);
        std::size_t length = WideLength(name);
        CopyText(name + length, 100 - length, part, 100);
    }
    view.SetControlText(IdAboutName, name);
    // Each pair is a control and the string id shown in it.
    const std::pair<int, unsigned> lines[] = {{IdAboutBlank, 113}, {IdAboutProduct, 114}, {IdAboutMaker, 115}};
    for (const auto& [control, id] : lines) {
        LoadString(id, part, 100);
        view.SetControlText(control, part);
    }
}

void CloseAboutBox() { ControlBlock.aboutClosed = true; }

void CloseHelp() { ControlBlock.helpClosed = true; }
