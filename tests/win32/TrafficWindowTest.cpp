// The Windows traffic view: a virtual list over the shared history that follows the
// newest line while at its end, keeps a reader's place while he has scrolled up (also
// when the oldest lines make way), copies the selected rows, and keeps its buttons
// in sight at every size.
#include <gtest/gtest.h>

#include <windows.h>

#include "win32/CommonControls.h"

#include <cstdio>
#include <string>
#include <vector>

#include "win32/TrafficWindow.h"

namespace {
TrafficLine Line(int n) {
    TrafficLine line{};
    line.timeMs = 1767225600000LL + n;
    line.direction = TrafficDirection::Received;
    std::snprintf(line.text, sizeof line.text, "line %d", n);
    return line;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

class TrafficView : public ::testing::Test {
protected:
    void SetUp() override {
        owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 420, 360, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(owner, nullptr);
        traffic = new TrafficWindow(owner);
        ASSERT_NE(traffic->Handle(), nullptr);
        traffic->Show();
        Pump();
    }
    void TearDown() override {
        delete traffic;
        DestroyWindow(owner);
    }
    void Add(int from, int count) {
        std::vector<TrafficLine> lines;
        for (int n = from; n < from + count; ++n) lines.push_back(Line(n));
        traffic->AddLines(lines.data(), count);
        Pump();
    }
    // The row's text as the list shows it.
    std::wstring Shown(int row) {
        wchar_t text[200] = {};
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = 200;
        SendMessageW(traffic->List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return text;
    }
    int Top() { return ListView_GetTopIndex(traffic->List()); }
    bool EndInSight() {
        HWND list = traffic->List();
        return Top() + ListView_GetCountPerPage(list) >= ListView_GetItemCount(list);
    }

    HWND owner = nullptr;
    TrafficWindow* traffic = nullptr;
};

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

TEST_F(TrafficView, follows_the_newest_line_at_its_end_and_keeps_a_readers_place) {
    Add(0, 500);
    EXPECT_EQ(ListView_GetItemCount(traffic->List()), 500);
    EXPECT_TRUE(EndsWith(Shown(499), L" < line 499")) << std::string(Shown(499).begin(), Shown(499).end());
    EXPECT_TRUE(EndInSight());
    Add(500, 10);
    EXPECT_TRUE(EndInSight());

    // Scrolled up to read: new lines leave the place alone.
    ListView_EnsureVisible(traffic->List(), 0, FALSE);
    ASSERT_EQ(Top(), 0);
    Add(510, TrafficHistory::kCapacity - 510);
    EXPECT_EQ(Top(), 0);
    RECT row;
    ASSERT_TRUE(ListView_GetItemRect(traffic->List(), 0, &row, LVIR_BOUNDS));
    ListView_Scroll(traffic->List(), 0, 1100 * (row.bottom - row.top));
    ASSERT_EQ(Top(), 1100);
    const std::wstring reading = Shown(Top());
    EXPECT_TRUE(EndsWith(reading, L" < line 1100"));
    // Full: the oldest 1000 make way, the rows read stay in sight.
    Add(TrafficHistory::kCapacity, 1000);
    EXPECT_EQ(ListView_GetItemCount(traffic->List()), TrafficHistory::kCapacity);
    EXPECT_EQ(Top(), 100);
    EXPECT_EQ(Shown(Top()), reading);
}

// Rows selected at the end stay where they are while lines come, also when the oldest
// make way.
TEST_F(TrafficView, selected_rows_stay_in_place_while_lines_come) {
    Add(0, 500);
    ASSERT_TRUE(EndInSight());
    const int top = Top();
    ListView_SetItemState(traffic->List(), 495, LVIS_SELECTED, LVIS_SELECTED);
    const std::wstring selected = Shown(495);
    Add(500, 50);
    EXPECT_EQ(Top(), top);
    Add(550, TrafficHistory::kCapacity - 550 + 200);  // the oldest 200 make way
    EXPECT_EQ(Top(), top - 200);
    EXPECT_EQ(ListView_GetNextItem(traffic->List(), -1, LVNI_SELECTED), 295);
    EXPECT_EQ(Shown(295), selected);
    // Unselected and back at the end, it follows again.
    ListView_SetItemState(traffic->List(), -1, 0, LVIS_SELECTED);
    ListView_EnsureVisible(traffic->List(), TrafficHistory::kCapacity - 1, FALSE);
    Add(TrafficHistory::kCapacity + 200, 10);
    EXPECT_TRUE(EndInSight());
}

TEST_F(TrafficView, selected_rows_are_copied_as_text_and_clear_empties_the_view) {
    Add(0, 5);
    ListView_SetItemState(traffic->List(), 1, LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(traffic->List(), 3, LVIS_SELECTED, LVIS_SELECTED);
    const std::wstring copied = traffic->SelectedText();
    EXPECT_EQ(copied, Shown(1) + L"\r\n" + Shown(3) + L"\r\n");
    SendMessageW(traffic->Handle(), WM_COMMAND, MAKEWPARAM(101, BN_CLICKED), 0);  // Clear
    EXPECT_EQ(ListView_GetItemCount(traffic->List()), 0);
    EXPECT_EQ(traffic->History().Count(), 0);
}

TEST_F(TrafficView, made_larger_or_smaller_every_control_stays_in_sight) {
    for (SIZE size : {SIZE{900, 700}, SIZE{420, 200}, SIZE{560, 420}}) {
        SetWindowPos(traffic->Handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        Pump();
        RECT client;
        GetClientRect(traffic->Handle(), &client);
        MapWindowPoints(traffic->Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
        RECT list;
        GetWindowRect(traffic->List(), &list);
        int shown = 0;
        for (HWND child = GetWindow(traffic->Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (child == traffic->List() || !IsWindowVisible(child)) continue;
            RECT place;
            GetWindowRect(child, &place);
            if (place.right <= place.left) continue;  // the empty line of lost lines
            ++shown;
            EXPECT_GE(place.left, client.left) << size.cx;
            EXPECT_LE(place.right, client.right) << size.cx;
            EXPECT_LE(place.bottom, client.bottom) << size.cx;
            EXPECT_GE(place.top, list.bottom) << size.cx;  // below the list, never behind it
        }
        EXPECT_GE(shown, 3);  // the legend, Clear, Save
    }
}
