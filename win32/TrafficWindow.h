#pragma once
// View > Console traffic on Windows: what went to the controller and came back, as the
// console's log has it (passwords masked there). A virtual list (owner data) over the
// shared traffic history (frontend/TrafficHistory): the list keeps no text, it asks for
// the rows it draws, so a day of traffic costs the history's one block and no more. It
// collects from the start, shown or not, follows the newest line while at its end,
// keeps a reader's place while he has scrolled up or selected rows, copies the
// selected rows with Ctrl+C, opens with its newest row focused, and closing (Escape
// too) only hides it. Sizes and fonts follow the window's DPI. User interface thread
// only.
#include <windows.h>

#include <string>

#include "frontend/TrafficHistory.h"

class TrafficWindow {
public:
    explicit TrafficWindow(HWND owner);
    ~TrafficWindow();
    TrafficWindow(const TrafficWindow&) = delete;
    TrafficWindow& operator=(const TrafficWindow&) = delete;
    void Show();

    // For tests and benchmarks: the window, its list, lines from elsewhere, the
    // selected rows as Ctrl+C copies them.
    HWND Handle() const { return window; }
    HWND List() const { return list; }
    const TrafficHistory& History() const { return history; }
    void TakeLines();
    void AddLines(const TrafficLine* lines, int n);
    std::wstring SelectedText() const;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Shown(const TrafficHistory::Change& change, bool follow, int top);
    bool Follows() const;
    void LayOut();
    void MakeFonts();
    void AskAndSave();
    void Copy() const;
    int Scale(int pixelsAt96) const;

    HWND owner;
    HWND window = nullptr;
    HWND list = nullptr;
    HWND legend = nullptr;
    HWND dropped = nullptr;
    HWND clear = nullptr;
    HWND save = nullptr;
    HWND focused = nullptr;  // the child that had the focus when the window was left
    HFONT fixed = nullptr;
    HFONT text = nullptr;
    UINT dpi = 96;
    TrafficHistory history;
};
