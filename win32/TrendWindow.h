#pragma once
// View > Trend on Windows: the shared TrendModel's scene painted with GDI, the span
// chosen below it, the values under the mouse beside, Save CSV... and Save PNG....
// It takes the status store once a second while shown (only when something was
// added), so it follows the newest reading and shows the last session while logged
// out. Sized and lettered by its window's DPI, also when it moves to another screen.
// Without a mouse: Tab reaches the plot, whose name and description (the span in
// words) assistive technology reads, and the arrow keys, Home and End step a cursor
// line through the readings, its values in the read-out below. Closing (Escape too)
// only hides it. User interface thread only.
#include <windows.h>

#include <string>

#include "frontend/trend/TrendModel.h"

class TrendWindow {
public:
    explicit TrendWindow(HWND owner);
    ~TrendWindow();
    TrendWindow(const TrendWindow&) = delete;
    TrendWindow& operator=(const TrendWindow&) = delete;
    void Show();

    // For the tests: the windows, the model, and saving as the buttons do without the
    // file dialog (false when not written, and `notice` then says so and where the
    // contents were kept).
    HWND Handle() const { return window; }
    HWND Plot() const { return plot; }
    HWND Under() const { return under; }
    HWND SpanChoice() const { return spanChoice; }
    const TrendModel& Model() const { return model; }
    bool SaveCsv(const std::string& path, std::u16string* notice = nullptr) const;
    bool SavePng(const std::string& path, std::u16string* notice = nullptr) const;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PlotProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT PlotMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Refresh();
    void UseDpi(UINT dpi);
    void LayOut();
    void PaintPlot();
    void ShowUnderPointer();
    void StepCursor(TrendStep step);
    void ForgetCursor();
    std::wstring PlotDescription() const;
    void AskAndSave(bool csv);

    HWND owner;
    HWND window = nullptr;
    HWND plot = nullptr;
    HWND spanLabel = nullptr;
    HWND spanChoice = nullptr;
    HWND under = nullptr;
    HWND focused = nullptr;  // the child that had the focus when the window was left
    HWND saveCsv = nullptr;
    HWND savePng = nullptr;
    HFONT font = nullptr;
    double scale = 1;
    TrendModel model;
    std::uint64_t seen = ~std::uint64_t{0};
    POINT pointer{-1, -1};  // in the plot, while the mouse is there
    bool tracking = false;
};
