// View > Trend on Windows: a known session painted with GDI into a memory bitmap,
// checked where a line, a mark, the error band and a gap must show; its PNG read back
// by the imaging component; the window's span chooser, the values under the mouse and
// its saves.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/SafeFileSeam.h"
#include "state/ReadingFormat.h"
#include "support/TrendSeries.h"
#include "win32/TrendPainter.h"
#include "win32/TrendWindow.h"

namespace {
using trend_series::kStart;
using trend_series::Series;

struct Rgb {
    int red, green, blue;
};

bool Near(std::uint32_t pixel, Rgb color, int tolerance) {
    return std::abs(static_cast<int>(pixel >> 16 & 0xFF) - color.red) <= tolerance &&
           std::abs(static_cast<int>(pixel >> 8 & 0xFF) - color.green) <= tolerance &&
           std::abs(static_cast<int>(pixel & 0xFF) - color.blue) <= tolerance;
}

// Pixels of about `color` in the column at x between top and bottom.
int CountInColumn(const TrendPicture& picture, int x, int top, int bottom, Rgb color, int tolerance) {
    int count = 0;
    for (int y = top; y <= bottom; ++y) count += Near(picture.At(x, y), color, tolerance);
    return count;
}

// The most pixels of about `color` in a column next to x (a thin line falls on one).
int CountNearColumn(const TrendPicture& picture, double x, int top, int bottom, Rgb color) {
    int most = 0;
    for (int dx = -1; dx <= 1; ++dx) most = std::max(most, CountInColumn(picture, static_cast<int>(x) + dx, top, bottom, color, 30));
    return most;
}

bool NearPoint(const TrendPicture& picture, double x, double y, Rgb color) {
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            if (Near(picture.At(static_cast<int>(x) + dx, static_cast<int>(y) + dy), color, 60)) return true;
        }
    }
    return false;
}

std::string TempPath(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + std::to_string(GetCurrentProcessId()) + name;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A PNG file decoded by the imaging component into top-down pixels.
bool DecodePng(const std::string& path, TrendPicture* picture) {
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    const std::wstring wide(path.begin(), path.end());
    UINT width = 0, height = 0;
    bool done = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                           reinterpret_cast<void**>(&factory))) &&
                SUCCEEDED(factory->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                             &decoder)) &&
                SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&width, &height)) &&
                SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
                SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                                WICBitmapPaletteTypeCustom));
    if (done) {
        picture->width = static_cast<int>(width);
        picture->height = static_cast<int>(height);
        picture->pixels.assign(static_cast<std::size_t>(width) * height, 0);
        done = SUCCEEDED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                               reinterpret_cast<BYTE*>(picture->pixels.data())));
    }
    for (IUnknown* held : {static_cast<IUnknown*>(converter), static_cast<IUnknown*>(frame),
                           static_cast<IUnknown*>(decoder), static_cast<IUnknown*>(factory)}) {
        if (held) held->Release();
    }
    return done;
}

class TrendOnWindows : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Shell Dlg");
    }
    void TearDown() override {
        DeleteObject(font);
        CoUninitialize();
    }
    static void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    HFONT font = nullptr;
};
}  // namespace

TEST_F(TrendOnWindows, paints_lines_marks_the_error_band_and_gaps_where_they_belong) {
    TrendModel model(GdiTrendFont(font));
    model.SetSize(900, 400);
    model.SetSpan(TrendSpan::All);
    model.SetColors({255, 255, 255, 255}, {0, 0, 0, 255});
    model.SetReadings(Series(), kStart + 450000);
    TrendPicture picture;
    ASSERT_TRUE(RenderTrendScene(model.Scene(), font, &picture));
    ASSERT_EQ(picture.width, 900);
    const TrendRect area = model.Area();
    const int top = static_cast<int>(area.top), bottom = static_cast<int>(area.Bottom()) - 1;
    auto x = [&](int seconds) { return model.XOf(kStart + seconds * 1000LL); };

    // The temperature line passes through its readings, the voltage line along 24 V.
    const Rgb red{200, 40, 40}, blue{30, 90, 200};
    for (int s : {0, 90, 180, 300}) {
        EXPECT_TRUE(NearPoint(picture, x(s), model.TemperatureY(30 + s / 15.0), red)) << s;
    }
    EXPECT_TRUE(NearPoint(picture, x(100), model.VoltageY(24.0), blue));
    EXPECT_TRUE(NearPoint(picture, x(420), model.TemperatureY(50), red));

    // The error band covers 150 s to 210 s and nothing before it: its orange mixed
    // with the white ground, as GDI has no translucency.
    const Rgb band{255, 219, 175};
    EXPECT_GT(CountInColumn(picture, static_cast<int>(x(180)), top, bottom, band, 12), (bottom - top) / 2);
    EXPECT_EQ(CountInColumn(picture, static_cast<int>(x(120)), top, bottom, band, 12), 0);

    // Start and the change of Current are marks the height of the plot.
    const Rgb green{30, 140, 60}, purple{130, 60, 170};
    EXPECT_GT(CountNearColumn(picture, x(60), top, bottom, green), (bottom - top) / 4);
    EXPECT_GT(CountNearColumn(picture, x(240), top, bottom, purple), (bottom - top) / 4);

    // No line across the 100 s without polls.
    EXPECT_EQ(CountInColumn(picture, static_cast<int>(x(350)), top + 1, bottom - 1, red, 60), 0);
    EXPECT_EQ(CountInColumn(picture, static_cast<int>(x(350)), top + 1, bottom - 1, blue, 60), 0);

    // Its PNG, read back, is the same picture.
    std::string png;
    ASSERT_TRUE(EncodePng(picture, &png));
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    const std::string path = TempPath("-trend.png");
    std::ofstream(path, std::ios::binary) << png;
    TrendPicture decoded;
    ASSERT_TRUE(DecodePng(path, &decoded));
    std::remove(path.c_str());
    ASSERT_EQ(decoded.width, picture.width);
    ASSERT_EQ(decoded.height, picture.height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        ASSERT_EQ(decoded.pixels[i] & 0xFFFFFF, picture.pixels[i] & 0xFFFFFF) << "pixel " << i;
    }
}

TEST_F(TrendOnWindows, the_window_chooses_the_span_tells_the_values_under_the_mouse_and_saves) {
    for (const Reading& r : Series()) StatusReadings.Add(r);
    TrendWindow window(nullptr);
    ASSERT_NE(window.Handle(), nullptr);
    window.Show();  // takes the store
    Pump();
    EXPECT_TRUE(IsWindowVisible(window.Handle()));
    EXPECT_EQ(window.Model().Readings().size(), Series().size());
    EXPECT_EQ(window.Model().Span(), TrendSpan::TenMinutes);

    // All, chosen in the drop-down list.
    SendMessageW(window.SpanChoice(), CB_SETCURSEL, 2, 0);
    SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window.SpanChoice()), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(window.SpanChoice()));
    EXPECT_EQ(window.Model().Span(), TrendSpan::All);
    const TrendRect area = window.Model().Area();
    EXPECT_EQ(window.Model().XOf(kStart), area.left);

    // The mouse over the error: the values read there, in the label beside the buttons.
    const int x = static_cast<int>(window.Model().XOf(kStart + 181000));
    const int y = static_cast<int>(area.top + area.height / 2);
    SendMessageW(window.Plot(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    wchar_t under[300] = {};
    GetWindowTextW(window.Under(), under, 300);
    const std::wstring text = under;
    EXPECT_NE(text.find(L"Temperature [\u00b0C]: 42"), std::wstring::npos);
    EXPECT_NE(text.find(L"Supply voltage [V]: 24.0"), std::wstring::npos);
    EXPECT_NE(text.find(L"Error: 1"), std::wstring::npos);
    SendMessageW(window.Plot(), WM_MOUSELEAVE, 0, 0);
    GetWindowTextW(window.Under(), under, 300);
    EXPECT_STREQ(under, L"");

    // Saved as CSV (the store's readings) and as PNG (the plot as it shows).
    const std::string csv = TempPath("-trend.csv"), png = TempPath("-trend-window.png");
    ASSERT_TRUE(window.SaveCsv(csv));
    const std::string csvBytes = ReadAll(csv);
    EXPECT_EQ(csvBytes.rfind("\xEF\xBB\xBFtime,temperature_c,supply_voltage_v,error,event\r\n", 0), 0u) << csvBytes;
    EXPECT_EQ(csvBytes, TrendCsv(Series()));
    ASSERT_TRUE(window.SavePng(png));
    TrendPicture saved;
    ASSERT_TRUE(DecodePng(png, &saved));
    RECT plot;
    GetClientRect(window.Plot(), &plot);
    EXPECT_EQ(saved.width, plot.right);
    EXPECT_EQ(saved.height, plot.bottom);
    EXPECT_FALSE(window.SaveCsv(TempPath("-no-such-folder\\trend.csv")));
    std::remove(csv.c_str());
    std::remove(png.c_str());

    // Closing only hides it.
    SendMessageW(window.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(window.Handle()));
    EXPECT_TRUE(IsWindow(window.Handle()));
}

namespace {
// A ReplaceFileW that moved the old file aside and then found its name taken: the
// file holds neither, the contents stay in two others.
BOOL WINAPI ReplaceCutShort(LPCWSTR replaced, LPCWSTR, LPCWSTR backup, DWORD, LPVOID, LPVOID) {
    MoveFileW(replaced, backup);
    CreateDirectoryW(replaced, nullptr);
    SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    return FALSE;
}

void RemoveFolder(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string path = folder + "\\" + found.cFileName;
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA(path.c_str());
            else if (found.cFileName[0] != '.') RemoveDirectoryA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}
}  // namespace

// Both saves report as a parameter file's does: where the new and the earlier contents
// are when the file holds neither.
TEST_F(TrendOnWindows, a_save_cut_short_names_the_files_that_hold_the_contents) {
    TrendWindow window(nullptr);
    ASSERT_NE(window.Handle(), nullptr);
    const std::string folder = TempPath("-kept");
    for (bool csv : {true, false}) {
        SCOPED_TRACE(csv ? "CSV" : "PNG");
        RemoveFolder(folder);
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        const std::string path = folder + "\\trend";
        ASSERT_TRUE(window.SaveCsv(path));  // what was there
        SetReplaceFileCall(ReplaceCutShort);
        std::u16string notice;
        EXPECT_FALSE(csv ? window.SaveCsv(path, &notice) : window.SavePng(path, &notice));
        SetReplaceFileCall(nullptr);
        const std::string text(notice.begin(), notice.end());
        EXPECT_EQ(text.rfind("Unable to save File!\nThe new contents are kept in " + folder + "\\", 0), 0u) << text;
        EXPECT_NE(text.find("\nThe file's earlier contents are kept in " + folder + "\\"), std::string::npos) << text;
    }
    RemoveFolder(folder);
}
