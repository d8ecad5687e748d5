#pragma once
// What the main dialog's controls and the worker's display messages mean: which
// controls a session enables, what each parameter refresh shows, when an edit commits,
// which request a button or menu item raises. Each front end turns its widgets' events
// into these calls and implements the view. User interface thread only.
#include <cstdint>
#include <string>

#include "frontend/DialogView.h"
#include "state/ParameterTable.h"

// The main dialog beyond its controls: its menu, status bar, title and windows.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    virtual void EnableMenuItem(int id, bool enable) = 0;
    virtual void CheckMenuItem(int id, bool checked) = 0;
    // The status bar's text and the window title.
    virtual void ShowStatus(const char16_t* status, const char16_t* title) = 0;
    // Read out by assistive technology without taking the focus: a change the user
    // did not ask to look at (the Info line). ShowStatus announces its text itself.
    virtual void Announce(const char16_t* text) = 0;
    // The port and device in use, at the status bar's right; empty for none.
    virtual void ShowPortInUse(const char16_t* text) = 0;
    // A window of the View or Help menu (MenuTraffic, MenuTrend, MenuUserGuide),
    // beside the dialog where the screen has room.
    virtual void ShowWindow(int menuId) = 0;
    // The file's values beside the controller's.
    virtual void ShowComparison(const std::string& path) = 0;
    // The user said yes to the exit question: end the message loop.
    virtual void EndProgram() = 0;
    // Has MainDialogLogic::ServeWaiting called from the event loop soon, once the
    // handler of the event at hand (a change of focus, a click) has returned.
    virtual void ServeWaitingSoon() = 0;
};

class MainDialogLogic {
public:
    MainDialogLogic(DialogView& view, MainWindowView& window, Prompts& prompts, Memory& memory);

    // The lists' entries, from the string table. Once, when the dialog is made.
    void FillChoiceLists();
    // The fast dialogue as remembered (--fast remembers it too): in force from the
    // next login, its menu item ticked. Once, when the dialog and its menu are made.
    void RecallFastDialogue();

    void RefreshMainDialog(bool enable);
    void RefreshModeGroup();
    void RefreshFlashGroup(bool enable);
    void RefreshParameter(int index);
    void FocusParameter(int index);
    bool ControlsEnabled() const { return controlsEnabled; }

    // A message of the hidden main window meant for this dialog (MsgSessionOpen ...).
    void HandleMessage(unsigned message, std::uintptr_t wParam);

    // A button or a menu item (template ids). A command that acts on the session or
    // ends the program first commits a value typed and not yet committed, as leaving
    // its field would, and waits for the controller's answer; it runs only when the
    // value was taken (a refusal shows its notice and the command is dropped).
    void Command(int id);
    // The focus left a value edit. `movedOn`: the user went elsewhere, not a menu or a
    // popup taking the keyboard for a moment. Only then it commits.
    // A value left, chosen or ticked while the worker is busy is never reverted for
    // that: it stays in its control as the user left it and waits its turn, with
    // events flowing, and the values waiting are handed over in the order they were
    // left. A session that ends first discards them and the status says how many.
    void EditLeft(int control, bool movedOn);
    // The user chose an entry of a list.
    void ChoiceMade(int control);
    void AutoStartClicked();
    // Hands the values waiting over one by one as the worker becomes free, events
    // flowing; nothing when a command that waits for them, or an outer call, does it.
    void ServeWaiting();
    // Enter in the main dialog means nothing while it has no session (during a login
    // the only button left is Exit, and its question must not be answered by a key
    // pressed for the login).
    bool EnterIgnored() const { return !controlsEnabled; }

    // The value edits whose focus loss commits (Current, Delay, Time on, Cycle time).
    static bool IsValueEdit(int control);
    // A control's tool tip: what its value means, its unit and the range the
    // controller takes (from the help text), or what a button does to the unit. Empty
    // for a control without one.
    static std::u16string ControlTip(int control);

private:
    void Enable(bool enable, std::initializer_list<int> ids);
    void ShowParameterText(int index, int control);
    void ShowParameterChoice(int index, int control);
    void ShowAutoStart();
    void ShowStatus();
    void ShowStatus(const char16_t* status);
    void NoteError();
    void ShowPortInUse(bool open);
    bool SettleTypedValue();
    int TypedValueEdit();
    void LeaveValue(int parameter, const char* text);
    bool Waiting(int parameter) const;
    void RemoveWaiting(int parameter);
    void HandOverFirstWaiting();
    void DiscardWaiting();

    DialogView& view;
    MainWindowView& window;
    Prompts& prompts;
    Memory& memory;
    bool controlsEnabled = false;
    bool enabling = false;  // controls are being enabled or disabled
    bool settling = false;  // a command waits for a typed value's write
    int shownError = 0;  // the unit's Error as last shown, to notice it going non-zero
    bool portShowsFast = false;  // the port section says the fast dialogue is in force
    int writeInFlight = -1;  // the parameter of a write this dialog handed over, until seen done
    bool serving = false;    // values waiting are being handed over, events flowing

    // Values left while the worker was busy, oldest first; one per parameter at most.
    struct WaitingValue {
        int parameter;
        char text[kValueSize];
    };
    WaitingValue waiting[kParameterCount] = {};
    int waitingCount = 0;
};
