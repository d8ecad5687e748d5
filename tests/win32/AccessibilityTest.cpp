// The native dialogs as Narrator and NVDA meet them through oleacc: each control's
// role and name (edits and lists named by the label before them, which the builder
// keeps in template order), the read-along windows' views named and described, the
// events that announce the status bar's and the Info line's changes, and the
// keyboard of the Traffic and Trend windows.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "configfile/ConfigFile.h"
#include "platform/MessageSink.h"
#include "resources/DialogTemplates.h"
#include "state/SessionTexts.h"
#include "state/StatusLine.h"
#include "state/ParameterTable.h"
#include "state/Readings.h"
#include "support/SharedState.h"
#include "support/TrendSeries.h"
#include "win32/CommonControls.h"
#include "win32/CompareWindow.h"
#include "win32/HiddenWindow.h"
#include "win32/MainWindow.h"
#include "win32/SmallDialogs.h"
#include "win32/TrafficWindow.h"
#include "win32/TrendWindow.h"

namespace {
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Keeps the windows answering through the program's message loop until `done`, or
// false after a generous bound.
bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        PumpMessages();
        if (done()) return true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return false;
}

std::wstring WideOfUtf8(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

std::wstring TextOf(HWND window) {
    wchar_t text[2048] = {};
    GetWindowTextW(window, text, 2048);
    return text;
}

IAccessible* ClientObject(HWND control) {
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&object)))) {
        return nullptr;
    }
    return object;
}

// A description through oleacc: of the control itself (child 0) or of its child n.
std::wstring DescriptionOf(HWND control, long child = CHILDID_SELF) {
    IAccessible* object = ClientObject(control);
    if (!object) return L"(none)";
    VARIANT which;
    VariantInit(&which);
    which.vt = VT_I4;
    which.lVal = child;
    BSTR said = nullptr;
    object->get_accDescription(which, &said);
    std::wstring text = said ? said : L"";
    SysFreeString(said);
    object->Release();
    return text;
}

// "role name" of a window's client object, as a screen reader reads it.
std::wstring RoleAndName(HWND control) {
    IAccessible* object = ClientObject(control);
    if (!object) return L"(none)";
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
        case ROLE_SYSTEM_LIST: said = L"list "; break;
        case ROLE_SYSTEM_CHART: said = L"chart "; break;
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

// The controls of a window of the program's own, other than its static texts.
std::vector<std::wstring> SeenIn(HWND window) {
    std::vector<std::wstring> seen;
    for (HWND control = GetWindow(window, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        wchar_t kind[32] = {};
        GetClassNameW(control, kind, 32);
        if (lstrcmpiW(kind, L"Static") != 0) seen.push_back(RoleAndName(control));
    }
    return seen;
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

// Console traffic, Trend and Compare: each view named by what it shows, the plot a
// chart described by its span in words, each differing row of the comparison saying
// so to a screen reader and in its own column.
TEST_F(Accessibility, the_read_along_windows_name_their_views_and_compare_says_which_rows_differ) {
    TrafficWindow traffic(nullptr);
    TrendWindow trend(nullptr);
    const struct {
        const char* name;
        HWND window;
        std::vector<std::wstring> expected;
    } windows[] = {
        {"traffic", traffic.Handle(), {L"list Console traffic, > sent, < received", L"button Clear", L"button Save..."}},
        {"trend", trend.Handle(),
         {L"chart Temperature and supply voltage over time", L"combo Span:", L"button Save CSV...", L"button Save PNG..."}},
    };
    for (const auto& w : windows) {
        const std::vector<std::wstring> seen = SeenIn(w.window);
        EXPECT_EQ(Narrow(Join(AsSeenUnderWine(seen, w.expected))), Narrow(Join(w.expected))) << w.name;
    }
    EXPECT_EQ(Narrow(DescriptionOf(trend.Plot())).substr(0, 17), "Last 10 minutes, ");

    // The file's values, the controller's the same but Current.
    class Controller : public FileValueTarget {
    public:
        CommandOutcome Take(int index, const char* value) override {
            SetParameterText(index, value);
            return CommandOutcome::Succeeded;
        }
    } controller;
    LoadMessages messages;
    const std::string file = std::string(FIXTURES) + "/saved-example.xml";
    ReadConfigPath(file.c_str(), controller, &messages);
    ASSERT_TRUE(messages.accepted);
    SetParameterText(ParamCurrent, "1234");
    static std::function<void(HWND)> check;  // run inside the view's own loop
    bool checked = false;
    check = [&](HWND compare) {
        checked = true;
        HWND list = FindWindowExW(compare, nullptr, WC_LISTVIEWW, nullptr);
        ASSERT_TRUE(list);
        EXPECT_EQ(Narrow(AsSeenUnderWine({RoleAndName(list)}, {L"list Values of the file and of the controller"}).front()),
                  "list Values of the file and of the controller");
        std::vector<std::string> said;
        for (int row = 0; row < ListView_GetItemCount(list); ++row) {
            auto cell = [&](int column) {
                wchar_t text[100] = {};
                LVITEMW item{};
                item.iSubItem = column;
                item.pszText = text;
                item.cchTextMax = 100;
                SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
                return Narrow(text);
            };
            said.push_back(cell(0) + ": " + Narrow(DescriptionOf(list, row + 1)) + "/" + cell(3));
        }
        std::vector<std::string> expected;
        for (const std::string& row : said) {
            const std::string caption = row.substr(0, row.find(':'));
            expected.push_back(caption + (caption == "Current [mA]" ? ": differs/differs" : ": /"));
        }
        ASSERT_EQ(said.size(), static_cast<std::size_t>(kFileValueCount));
        EXPECT_EQ(said, expected);
        PostMessageW(compare, WM_COMMAND, IDCANCEL, 0);
    };
    // Looked at from inside the view's own loop, as soon as it shows.
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) {
        HWND compare = FindWindowW(nullptr, L"saved-example.xml - Compare - ZL-Config");
        if (!check || !compare || !IsWindowVisible(compare)) return;
        KillTimer(nullptr, timer);
        check(compare);
    });
    ShowComparisonWindow(nullptr, file);
    EXPECT_TRUE(checked);
    check = nullptr;
}

// Without a mouse, through the program's message loop: Tab reaches the plot; End, Left,
// Home and Right move its line, the read-out below is the mouse's at the same place
// and both it and the plot tell assistive technology; Escape closes both windows, the
// traffic having opened on its newest row.
TEST_F(Accessibility, traffic_and_trend_are_driven_by_keyboard_and_close_with_escape) {
    HiddenWindow loop;  // its message loop's keys, without the dialogs
    for (const Reading& r : trend_series::Series()) StatusReadings.Add(r);
    TrendWindow trend(nullptr);
    trend.Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(trend.Handle()) && GetFocus() && IsChild(trend.Handle(), GetFocus()); }));
    HWND png = FindWindowExW(trend.Handle(), nullptr, L"Button", L"Save PNG...");
    SetFocus(png);
    PostMessageW(png, WM_KEYDOWN, VK_TAB, 0);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == trend.Plot(); }));

    HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_NAMECHANGE, 0x8019, nullptr, Heard, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    auto saw = [](DWORD event, HWND window) {
        for (const auto& e : events) {
            if (e.first == event && e.second == window) return true;
        }
        return false;
    };
    const TrendModel& model = trend.Model();
    const struct {
        WPARAM key;
        int seconds;  // the reading the line lands on
    } keys[] = {{VK_END, 450}, {VK_LEFT, 448}, {VK_HOME, 0}, {VK_RIGHT, 2}};
    for (const auto& k : keys) {
        events.clear();
        const std::wstring before = TextOf(trend.Under());
        PostMessageW(trend.Plot(), WM_KEYDOWN, k.key, 0);
        ASSERT_TRUE(PumpUntil([&] {
            return TextOf(trend.Under()) != before && saw(EVENT_OBJECT_NAMECHANGE, trend.Under()) &&
                   saw(EVENT_OBJECT_DESCRIPTIONCHANGE, trend.Plot());
        })) << k.seconds;
        const TrendRect area = model.Area();
        const double x = std::floor(model.XOf(trend_series::kStart + k.seconds * 1000LL));
        const std::string hovered = model.Describe(model.At(x, area.top + area.height / 2));
        const std::wstring shown = TextOf(trend.Under());
        // The same values (the pointer's pixel starts a moment before the reading).
        ASSERT_GT(shown.size(), 8u);
        ASSERT_GT(hovered.size(), 8u);
        EXPECT_EQ(Narrow(shown.substr(8)), Narrow(WideOfUtf8(hovered.substr(8)))) << k.seconds;
        EXPECT_EQ(Narrow(DescriptionOf(trend.Plot())).substr(0, 8), Narrow(shown.substr(0, 8)));
    }
    UnhookWinEvent(hook);
    PostMessageW(trend.Plot(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(trend.Handle()); }));

    TrafficWindow traffic(nullptr);
    std::vector<TrafficLine> lines(300);
    for (int n = 0; n < 300; ++n) {
        lines[n].timeMs = 1767225600000LL + n;
        lines[n].direction = TrafficDirection::Received;
        std::snprintf(lines[n].text, sizeof lines[n].text, "line %d", n);
    }
    traffic.AddLines(lines.data(), static_cast<int>(lines.size()));
    traffic.Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(traffic.Handle()) && GetFocus() == traffic.List(); }));
    EXPECT_EQ(ListView_GetNextItem(traffic.List(), -1, LVNI_FOCUSED), 299);
    EXPECT_EQ(ListView_GetSelectedCount(traffic.List()), 0u);
    PostMessageW(traffic.List(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(traffic.Handle()); }));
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
