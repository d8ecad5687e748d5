// The Windows program's windows as a user sees them at the display's DPI (run once at
// 96 and once at 144 dpi, each in a wine prefix of its own, tests/win32/at-dpi): fonts
// and sizes grown with the DPI, every text whole in its control, each dialog over the
// main dialog (never in the screen's corner), and the controls following a resize.
// Each window is also saved as a picture (NAME.bmp in the working folder, which CTest
// makes build/windows/screenshots/dpi-N) for a person to look at.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "configfile/ConfigFile.h"
#include "resources/DialogTemplates.h"
#include "state/ControlBlock.h"
#include "state/ParameterTable.h"
#include "state/Readings.h"
#include "support/SharedState.h"
#include "win32/CommonControls.h"
#include "win32/CompareWindow.h"
#include "win32/HiddenWindow.h"
#include "win32/Placement.h"
#include "win32/TrafficWindow.h"
#include "win32/TrendWindow.h"

namespace {
void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        PumpMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (std::chrono::steady_clock::now() < end);
}

std::wstring TextOf(HWND window) {
    wchar_t text[2048] = {};
    GetWindowTextW(window, text, 2048);
    return text;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// What the user sees of `window`, from the screen, as a 24-bit picture.
void SavePicture(HWND window, const std::string& name) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    Pump(150);
    RECT r;
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    const DWORD row = static_cast<DWORD>((w * 3 + 3) & ~3);
    std::vector<char> bits(row * static_cast<DWORD>(h));
    GetDIBits(memory, picture, 0, static_cast<UINT>(h), bits.data(), &info, DIB_RGB_COLORS);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(bits.size());
    if (std::FILE* out = std::fopen((name + ".bmp").c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
        std::fwrite(bits.data(), 1, bits.size(), out);
        std::fclose(out);
    }
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

LOGFONTW FontOf(HWND window) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

// The width `text` takes in `window`'s font, or in `font`.
int TextWidth(HWND window, std::wstring text, HFONT font = nullptr) {
    for (std::size_t at; (at = text.find(L'&')) != std::wstring::npos;) text.erase(at, 1);
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font ? font : reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

RECT ClientIn(HWND control, HWND parent) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Each label, button and check box of `dialog` shows its whole text on one line.
void ExpectTextsWhole(HWND dialog) {
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        wchar_t name[32] = {};
        GetClassNameW(control, name, 32);
        const std::wstring kind = name;
        const std::wstring text = TextOf(control);
        const LONG style = static_cast<LONG>(GetWindowLongPtrW(control, GWL_STYLE));
        if (text.empty() || !(style & WS_VISIBLE) || (kind != L"Static" && kind != L"Button")) continue;
        if (kind == L"Static" && (style & SS_TYPEMASK) == SS_BITMAP) continue;
        RECT inner;
        GetClientRect(control, &inner);
        int room = inner.right;
        const LONG type = style & BS_TYPEMASK;
        if (kind == L"Button" && type == BS_GROUPBOX) {
            room -= 2 * Scaled(control, 8);
        } else if (kind == L"Button" && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX)) {
            room -= GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE);
        } else if (kind == L"Button") {
            room -= 2 * GetSystemMetrics(SM_CXEDGE);
        }
        EXPECT_LE(TextWidth(control, text), room) << Narrow(text) << " in " << Narrow(TextOf(dialog));
    }
}

// The dialog font grows with the DPI: 8 points are 11 pixels at 96 dpi, 16 at 144.
void ExpectFontOfTheDpi(HWND window) {
    const int points = FontOf(window).lfHeight;
    EXPECT_NEAR(std::abs(points), MulDiv(8, static_cast<int>(WindowDpi(window)), 72), 1) << Narrow(TextOf(window));
}

// `shown` lies over `owner`: centred on it, unless that would leave the work area.
void ExpectOver(HWND shown, HWND owner) {
    RECT s, o;
    GetWindowRect(shown, &s);
    GetWindowRect(owner, &o);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    EXPECT_TRUE(s.left >= work.left && s.top >= work.top && s.right <= work.right && s.bottom <= work.bottom)
        << Narrow(TextOf(shown)) << " off the work area";
    const int dx = (s.left + s.right) / 2 - (o.left + o.right) / 2, dy = (s.top + s.bottom) / 2 - (o.top + o.bottom) / 2;
    const bool clamped = s.left == work.left || s.top == work.top || s.right == work.right || s.bottom == work.bottom;
    EXPECT_TRUE((std::abs(dx) <= 2 && std::abs(dy) <= 2) || clamped)
        << Narrow(TextOf(shown)) << " " << dx << ", " << dy << " from the owner's centre";
}

// Pixels darker than the button face (the letters) in `control`'s inside, as its
// window holds them.
int DarkPixelsShown(HWND control) {
    RECT r;
    GetClientRect(control, &r);
    const int inset = Scaled(control, 3);
    HDC dc = GetDC(control);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP copy = CreateCompatibleBitmap(dc, r.right, r.bottom);
    HGDIOBJ old = SelectObject(memory, copy);
    BitBlt(memory, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
    int dark = 0;
    for (int y = inset; y < r.bottom - inset; ++y) {
        for (int x = inset; x < r.right - inset; ++x) {
            const COLORREF c = GetPixel(memory, x, y);
            dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100;
        }
    }
    SelectObject(memory, old);
    DeleteObject(copy);
    DeleteDC(memory);
    ReleaseDC(control, dc);
    return dark;
}

// `window` made larger by an edge: at once, before any further message, none of its
// children waits to be painted and each button shows its text.
void ExpectWholeAfterResize(HWND window, const std::string& name) {
    RECT before;
    GetWindowRect(window, &before);
    SetWindowPos(window, nullptr, 0, 0, before.right - before.left + Scaled(window, 120),
                 before.bottom - before.top + Scaled(window, 90), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE)) << name << ": \"" << Narrow(TextOf(child)) << "\" left blank";
    }
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t kind[32] = {};
        GetClassNameW(child, kind, 32);
        if (std::wstring(kind) != L"Button" || TextOf(child).empty()) continue;
        EXPECT_GT(DarkPixelsShown(child), 0) << name << ": \"" << Narrow(TextOf(child)) << "\" shows no text";
    }
    Pump(200);
    SavePicture(window, name + "-resized");
}

const std::string kFile = std::string(FIXTURES) + "/saved-example.xml";

class WindowLayout : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\ZL-Config");  // no remembered place
        ASSERT_TRUE(window.Create());
        window.Post(MsgCreateMain, 0, 0);
        Pump(300);
        main = window.Dialog(DialogSlot::Main);
        ASSERT_TRUE(main && IsWindowVisible(main));
        SetWindowPos(main, nullptr, Scaled(main, 40), Scaled(main, 30), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        Pump(100);
    }
    void TearDown() override { ControlBlock.quit = true; }

    HiddenWindow window;
    HWND main = nullptr;
};
}  // namespace

TEST_F(WindowLayout, the_dialogs_grow_with_the_dpi_and_show_their_texts_whole) {
    std::printf("display at %u dpi\n", WindowDpi(main));
    ExpectFontOfTheDpi(main);
    ExpectTextsWhole(main);
    SavePicture(main, "main");
    const struct {
        unsigned create;
        DialogSlot slot;
        const char* name;
    } dialogs[] = {
        {MsgCreateLogin, DialogSlot::Login, "login"},
        {MsgCreatePassword, DialogSlot::Password, "password"},
        {MsgCreateHelp, DialogSlot::Help, "help"},
        {MsgCreateAbout, DialogSlot::About, "about"},
    };
    for (const auto& d : dialogs) {
        window.Post(d.create, 0, 0);
        Pump(300);
        HWND shown = window.Dialog(d.slot);
        ASSERT_TRUE(shown && IsWindowVisible(shown)) << d.name;
        SCOPED_TRACE(d.name);
        if (d.slot != DialogSlot::About) ExpectFontOfTheDpi(shown);  // About's font is 10 points
        ExpectTextsWhole(shown);
        // Over the main dialog, never in the screen's corner.
        ExpectOver(shown, main);
        SavePicture(shown, d.name);
        window.Post(d.create + 5, 0, 0);  // its destroy message
        Pump(200);
    }
}

TEST_F(WindowLayout, the_help_text_follows_its_window) {
    window.Post(MsgCreateHelp, 0, 0);
    Pump(300);
    HWND help = window.Dialog(DialogSlot::Help);
    ASSERT_TRUE(help);
    RECT before;
    GetWindowRect(help, &before);
    SetWindowPos(help, nullptr, 0, 0, before.right - before.left + Scaled(help, 200),
                 before.bottom - before.top + Scaled(help, 150), SWP_NOMOVE | SWP_NOZORDER);
    Pump(200);
    RECT client, text, margin{7, 7, 0, 0};
    GetClientRect(help, &client);
    MapDialogRect(help, &margin);
    text = ClientIn(GetDlgItem(help, IdHelpText), help);
    EXPECT_EQ(text.left, margin.left);
    EXPECT_EQ(text.right, client.right - margin.left);
    EXPECT_EQ(text.bottom, client.bottom - margin.top);
    SavePicture(help, "help-larger");
}

// File > Compare with file: over the main dialog, each value whole in its column (the
// differing rows are bold), the list and Close following the window as it grows.
TEST_F(WindowLayout, the_compare_view_shows_every_value_whole_and_follows_its_window) {
    // The controller holds the file's values but two.
    class Controller : public FileValueTarget {
    public:
        CommandOutcome Take(int index, const char* value) override {
            SetParameterText(index, value);
            return CommandOutcome::Succeeded;
        }
    } controller;
    LoadMessages messages;
    ReadConfigPath(kFile.c_str(), controller, &messages);
    ASSERT_TRUE(messages.accepted);
    SetParameterText(ParamCycleTime, "2500");
    SetParameterText(ParamTriggerOut, "1");
    static std::function<void(HWND)> check;  // run inside the view's own loop
    bool checked = false;
    check = [&](HWND compare) {
        checked = true;
        ExpectFontOfTheDpi(compare);
        ExpectOver(compare, main);
        HWND list = FindWindowExW(compare, nullptr, WC_LISTVIEWW, nullptr);
        ASSERT_TRUE(list);
        LOGFONTW boldFont = FontOf(list);
        boldFont.lfWeight = FW_BOLD;
        HFONT bold = CreateFontIndirectW(&boldFont);
        const int rows = ListView_GetItemCount(list);
        EXPECT_EQ(rows, kFileValueCount);
        int marked = 0;
        for (int row = 0; row < rows; ++row) {
            LVITEMW item{};
            item.mask = LVIF_PARAM;
            item.iItem = row;
            SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            marked += item.lParam != 0;
            for (int column = 0; column < 3; ++column) {
                wchar_t text[200] = {};
                LVITEMW cell{};
                cell.iSubItem = column;
                cell.pszText = text;
                cell.cchTextMax = 200;
                SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
                // The list's own padding: half an average character each side, at least.
                const int needed = TextWidth(list, text, item.lParam ? bold : nullptr) + Scaled(list, 6);
                EXPECT_LE(needed, ListView_GetColumnWidth(list, column)) << Narrow(text) << (item.lParam ? " (bold)" : "");
            }
        }
        EXPECT_EQ(marked, 2);
        DeleteObject(bold);
        SavePicture(compare, "compare");

        RECT before;
        GetWindowRect(compare, &before);
        SetWindowPos(compare, nullptr, 0, 0, before.right - before.left + Scaled(compare, 200),
                     before.bottom - before.top + Scaled(compare, 150), SWP_NOMOVE | SWP_NOZORDER);
        Pump(200);
        RECT client, margin{7, 7, 0, 0};
        GetClientRect(compare, &client);
        MapDialogRect(compare, &margin);
        const RECT close = ClientIn(GetDlgItem(compare, IDCANCEL), compare);
        const RECT values = ClientIn(list, compare);
        EXPECT_EQ(close.right, client.right - margin.left);
        EXPECT_EQ(close.bottom, client.bottom - margin.top);
        EXPECT_EQ(values.right, client.right - margin.left);
        EXPECT_EQ(values.bottom, close.top - margin.top);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(compare, IDCANCEL)));
        SavePicture(compare, "compare-larger");
        ExpectWholeAfterResize(compare, "compare");
        PostMessageW(compare, WM_COMMAND, IDCANCEL, 0);
    };
    SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        HWND compare = FindWindowW(nullptr, L"saved-example.xml - Compare - ZL-Config");
        if (check && compare) check(compare);
    });
    ShowComparisonWindow(main, kFile);
    EXPECT_TRUE(checked);
    check = nullptr;
}

// Console traffic and Trend, made larger: their bottom rows are painted with the resize.
TEST_F(WindowLayout, the_traffic_and_trend_windows_paint_their_bottom_rows_when_resized) {
    // Steady values, a change and a stop: both lines and a mark in the picture.
    const std::int64_t now = NowMs();
    for (int s = 120; s > 0; s -= 2) {
        Reading r;
        r.timeMs = now - s * 1000LL;
        r.kind = s % 6 == 0 ? ReadingKind::Temperature : s % 6 == 2 ? ReadingKind::SupplyVoltage : ReadingKind::Error;
        r.value = r.kind == ReadingKind::Temperature ? 31 : r.kind == ReadingKind::SupplyVoltage ? 24.0 : 0;
        if (s == 60) {
            r.kind = ReadingKind::Written;
            r.parameter = ParamCurrent;
            r.value = 6000;
        }
        StatusReadings.Add(r);
    }
    TrafficWindow traffic(main);
    TrendWindow trend(main);
    traffic.Show();
    trend.Show();
    Pump(300);
    // Each whole on the work area, the trend not over the traffic.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    RECT t, r;
    GetWindowRect(traffic.Handle(), &t);
    GetWindowRect(trend.Handle(), &r);
    for (const RECT& w : {t, r}) {
        EXPECT_TRUE(w.left >= work.left && w.top >= work.top && w.right <= work.right && w.bottom <= work.bottom)
            << w.left << "," << w.top << " " << w.right << "," << w.bottom;
    }
    EXPECT_FALSE(t.left == r.left && t.top == r.top) << "the trend hides the traffic";
    SavePicture(traffic.Handle(), "traffic");
    SavePicture(trend.Handle(), "trend");
    ExpectWholeAfterResize(traffic.Handle(), "traffic");
    ExpectWholeAfterResize(trend.Handle(), "trend");
}
