// The native dialogs as Narrator and NVDA meet them through oleacc: each control's
// role and name (edits and lists named by the label before them, which the builder
// keeps in template order), and the events that announce the status bar's and the
// Info line's changes.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageSink.h"
#include "resources/DialogTemplates.h"
#include "state/SessionTexts.h"
#include "state/StatusLine.h"
#include "support/SharedState.h"
#include "win32/MainWindow.h"
#include "win32/SmallDialogs.h"

namespace {
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// "role name" of a window's client object, as a screen reader reads it.
std::wstring RoleAndName(HWND control) {
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&object)))) {
        return L"(none)";
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role;
    VariantInit(&role);
    object->get_accRole(self, &role);
    BSTR name = nullptr;
    object->get_accName(self, &name);
    std::wstring said;
    switch (role.vt == VT_I4 ? role.lVal : 0) {
        case ROLE_SYSTEM_TEXT: said = L"text "; break;
        case ROLE_SYSTEM_COMBOBOX: said = L"combo "; break;
        case ROLE_SYSTEM_PUSHBUTTON: said = L"button "; break;
        case ROLE_SYSTEM_CHECKBUTTON: said = L"check "; break;
        case ROLE_SYSTEM_GROUPING: said = L"group "; break;
        case ROLE_SYSTEM_STATICTEXT: said = L"label "; break;
        case ROLE_SYSTEM_STATUSBAR: said = L"status "; break;
        default: said = L"role" + std::to_wstring(role.vt == VT_I4 ? role.lVal : -1) + L" "; break;
    }
    if (name) said += name;
    SysFreeString(name);
    object->Release();
    return said;
}

// Wine's proxy answers the client role for buttons, lists, groups and the status bar,
// where Windows' own answers each control's role: either is taken, the name must match.
std::vector<std::wstring> AsSeenUnderWine(const std::vector<std::wstring>& seen, const std::vector<std::wstring>& expected) {
    std::vector<std::wstring> taken = seen;
    for (std::size_t i = 0; i < taken.size() && i < expected.size(); ++i) {
        const std::size_t space = expected[i].find(L' ');
        if (taken[i] == L"role10" + expected[i].substr(space)) taken[i] = expected[i];
    }
    return taken;
}

std::wstring Join(const std::vector<std::wstring>& parts) {
    std::wstring joined;
    for (const std::wstring& part : parts) joined += (joined.empty() ? L"" : L" | ") + part;
    return joined;
}

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (wchar_t c : text) narrow += c < 128 ? static_cast<char>(c) : '?';
    return narrow;
}

std::vector<std::pair<DWORD, HWND>> events;
void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (object == OBJID_CLIENT && child == CHILDID_SELF) events.emplace_back(event, window);
}

class Accessibility : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
    void TearDown() override { CoUninitialize(); }
};
}  // namespace

TEST_F(Accessibility, every_dialogs_controls_have_their_role_and_name_in_template_order) {
    struct Case {
        int templateId;
        std::function<std::unique_ptr<DialogWindow>()> make;
        std::vector<std::wstring> expected;  // the controls other than labels, in template order
    };
    const Case cases[] = {
        {DialogLogin, [] { return std::make_unique<LoginWindow>(); },
         {L"text User name:", L"text Password:", L"combo Com port:", L"combo Baud:", L"button OK", L"button Cancel"}},
        {DialogPassword, [] { return std::make_unique<PasswordWindow>(); },
         {L"text Password:", L"text New Password:", L"text Re-enter new Password:", L"button OK", L"button Cancel"}},
        {DialogMain, [] { return std::make_unique<MainWindow>(); },
         {L"text Info:", L"text Temperature [\u00b0C]:", L"text Supply voltage [V]:", L"text Error:", L"group Flash",
          L"combo Mode:", L"text Current [mA]:", L"text Delay [\u00b5s]:", L"text Time on [\u00b5s]:",
          L"text Cycle time [\u00b5s]:", L"text Duty cycle [%]:", L"button Start", L"button Stop", L"button Save",
          L"group Controller", L"combo Trigger source:", L"combo Trigger edge:", L"combo Trigger out:",
          L"combo Ready out:", L"check Auto start", L"button Logout", L"button Exit"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DialogWindow> dialog = c.make();
        ASSERT_NE(dialog->Handle(), nullptr);
        Pump();
        const DialogTemplate& tmpl = *FindDialogTemplate(c.templateId);
        std::vector<std::wstring> seen;
        std::size_t index = 0;
        for (HWND control = GetWindow(dialog->Handle(), GW_CHILD); control && index < tmpl.controlCount;
             control = GetWindow(control, GW_HWNDNEXT), ++index) {
            const ControlTemplate& t = tmpl.controls[index];
            // The system's proxy pairs a label with the control after it in this order.
            EXPECT_EQ(static_cast<WORD>(GetDlgCtrlID(control)), static_cast<WORD>(t.id)) << c.templateId << " #" << index;
            if (t.kind != KindLabel) seen.push_back(RoleAndName(control));
        }
        EXPECT_EQ(Narrow(Join(AsSeenUnderWine(seen, c.expected))), Narrow(Join(c.expected))) << c.templateId;
    }
}

TEST_F(Accessibility, status_and_info_changes_are_raised_for_screen_readers) {
    MainWindow main;
    HWND info = GetDlgItem(main.Handle(), IdInfo);
    HWND bar = FindWindowExW(main.Handle(), nullptr, L"msctls_statusbar32", nullptr);
    ASSERT_NE(bar, nullptr);
    Pump();
    HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_NAMECHANGE, 0x8019, nullptr, Heard, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    events.clear();
    SetStatusText(180, "set.xml");
    main.HandleMessage(MsgShowStatus, 0);
    SetSessionText(SlotInfoLine, u"connecting...");
    main.HandleMessage(MsgShowInfoLine, 0);
    for (int i = 0; i < 50; ++i) {
        Pump();
        Sleep(10);
    }
    UnhookWinEvent(hook);
    EXPECT_EQ(AsSeenUnderWine({RoleAndName(bar)}, {L"status set.xml not saved"}).front(), L"status set.xml not saved");
    auto saw = [](DWORD event, HWND window) {
        for (const auto& e : events) {
            if (e.first == event && e.second == window) return true;
        }
        return false;
    };
    EXPECT_TRUE(saw(EVENT_OBJECT_NAMECHANGE, bar));
    EXPECT_TRUE(saw(0x8019, bar));  // EVENT_OBJECT_LIVEREGIONCHANGED
    EXPECT_TRUE(saw(0x8019, info));
}
