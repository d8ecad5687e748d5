/*
 * Checks how port names are brought to the system's spelling, both directly through
 * CanonicalPortName and through the login dialog's Fill and Submit. The dialog view keeps control
 * texts in a map, prompts always answer no and memory recalls only a port, so the test can set and
 * read what the dialog shows.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "frontend/SmallDialogsLogic.h"
#include "platform/DeviceNames.h"
#include "resources/DialogTemplates.h"
#include "state/ControlBlock.h"
#include "state/SessionTexts.h"
#include "support/SharedState.h"

namespace {
class TextView : public DialogView {
public:
    void EnableControl(int, bool) override {}
    void SetControlText(int id, const char16_t* text) override { texts[id] = text; }
    // Copies at most capacity - 1 characters and always terminates the output.
    void GetControlText(int id, char16_t* text, std::size_t capacity) override {
        const std::u16string& shown = texts[id];
        const std::size_t n = std::min(shown.size(), capacity - 1);
        shown.copy(text, n);
        text[n] = 0;
    }
    void SetChoice(int, int) override {}
    int GetChoice(int) override { return 1; }
    void SetChecked(int, bool) override {}
    bool GetChecked(int) override { return false; }
    void FocusControl(int) override {}
    void AddListEntry(int id, const char16_t* text, const char16_t*) override {
        // Only entries of the baud list are kept, each one replacing the last.
        if (id == IdBaud) texts[id] = text;
    }
    std::map<int, std::u16string> texts;
};

class NoPrompts : public Prompts {
public:
    void ShowWarning(const char16_t*) override {}
    bool AskYesNo(unsigned, bool) override { return false; }
    bool ChooseFile(bool, const char16_t*, std::string*) override { return false; }
};

class RememberedPort : public Memory {
public:
    // Recalls the port for the Port item and an empty text for any other item.
    void Recall(RememberedItem item, char16_t* text, std::size_t capacity) override {
        const std::u16string value = item == RememberedItem::Port ? port : u"";
        const std::size_t n = std::min(value.size(), capacity - 1);
        value.copy(text, n);
        text[n] = 0;
    }
    void Remember(RememberedItem, const char16_t*) override {}
    std::u16string port;
};

std::u16string SessionText(int slot) {
    char16_t text[kSessionTextSize];
    GetSessionText(slot, text);
    return text;
}
}  // namespace

// A port is named as Windows writes it: "com3", " Com3 " and the command prompt's
// "COM3:" are COM3; a path or another name stays as typed.
TEST(PortNames, com_names_in_the_systems_spelling) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"com3", u"COM3"},          {u"Com12:", u"COM12"},     {u" COM7 ", u"COM7"},
        {u"\\\\.\\com5", u"\\\\.\\COM5"}, {u"COM3", u"COM3"},       {u"com03", u"com03"},
        {u"/dev/ttyUSB0", u"/dev/ttyUSB0"}, {u"LPT1:", u"LPT1:"}, {u"", u""},
        {u"com3::", u"com3::"},
    };
    // Only com followed by digits without a leading zero is rewritten, with spaces trimmed and at
    // most one trailing colon dropped; com03, com3:: and LPT1: stay as typed.
    for (const auto& [typed, shown] : cases) EXPECT_EQ(CanonicalPortName(typed.c_str()), shown);
}

// The login dialog shows a remembered "com3" as COM3 and hands over, shows and
// stores a typed "com1:" as COM1.
TEST(PortNames, the_login_dialog_shows_and_hands_over_the_systems_spelling) {
    // Shared state is reset before and after the test, because Submit raises loginRequest and
    // stores session texts.
    ResetSharedState();
    TextView view;
    NoPrompts prompts;
    RememberedPort memory;
    memory.port = u"com3";
    LoginLogic first(view, prompts, memory);
    // Fill shows the remembered port in its canonical form.
    first.Fill();
    EXPECT_EQ(view.texts[IdComPort], u"COM3");

    view.texts[IdUserName] = u"user";
    view.texts[IdComPort] = u"com1:";
    LoginLogic login(view, prompts, memory);
    // Submit puts the typed port into canonical form, stores it in the session slot and writes it
    // back to the control.
    login.Submit();
    EXPECT_TRUE(ControlBlock.loginRequest.load());
    EXPECT_EQ(SessionText(SlotPortName), u"COM1");
    EXPECT_EQ(view.texts[IdComPort], u"COM1");
    ResetSharedState();
}
