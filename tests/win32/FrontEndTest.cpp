// The Windows program's front end, its real windows on a display, against the
// simulator: logging in, a change, a file saved and loaded back, logging out with the
// exact traffic; and the rules a user relies on: a field commits only when left, the
// wheel over a list that has no focus changes nothing, Enter presses the focused
// button, a notice shows above the top-most dialog and gives the keyboard back, and
// every wait ends when the program does.
#include <gtest/gtest.h>

#include <windows.h>
#include <commdlg.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Threading.h"
#include "platform/UserFolders.h"
#include "resources/DialogTemplates.h"
#include "serial/SerialReadln.h"
#include "session/SessionController.h"
#include "state/ControlBlock.h"
#include "support/SharedState.h"
#include "support/Simulator.h"
#include "win32/CommonControls.h"
#include "win32/HiddenWindow.h"

namespace {
constexpr int kBound = 30000;  // ms: generous, CI shares two cores

// A message box or a file chooser as the watcher saw it.
struct SeenWindow {
    std::wstring caption;
    std::wstring text;
    HWND owner = nullptr;
    bool topMost = false;
    bool yesNo = false;
    std::string heard;  // what the controller had received when it showed
};

std::wstring TextOf(HWND window) {
    wchar_t text[2048] = {};
    GetWindowTextW(window, text, 2048);
    return text;
}

// The same without a message to the window's thread, which may be waiting for us.
std::wstring TextOfOthers(HWND window) {
    wchar_t text[2048] = {};
    InternalGetWindowText(window, text, 2048);
    return text;
}

// Answers the program's message boxes (Yes where there is one, else OK) and its file
// choosers (the queued path, else Cancel) from a thread of its own, as a user would
// while the program's thread sits in the box's own loop.
class Watcher {
public:
    explicit Watcher(DWORD uiThread) : uiThread(uiThread), thread([this] { Run(); }) {}
    ~Watcher() {
        stop = true;
        thread.join();
    }
    void ChooseNext(const std::wstring& path) {
        std::lock_guard<std::mutex> lock(mutex);
        chosen = path;
    }
    // What the controller has received, kept with each box and chooser as it shows.
    void Listen(std::function<std::string()> received) {
        std::lock_guard<std::mutex> lock(mutex);
        heard = std::move(received);
    }
    // No instead of Yes to the next questions.
    void AnswerNo(bool no) { answerNo = no; }
    std::vector<std::string> ChoosersHeard() {
        std::lock_guard<std::mutex> lock(mutex);
        return choosersHeard;
    }
    // Each chooser's folder and the name in its name box, as it opened.
    std::vector<std::pair<std::wstring, std::wstring>> ChoosersSeen() {
        std::lock_guard<std::mutex> lock(mutex);
        return choosersSeen;
    }
    std::vector<SeenWindow> Boxes() {
        std::lock_guard<std::mutex> lock(mutex);
        return boxes;
    }
    bool SawBox(const std::wstring& text) {
        for (const SeenWindow& box : Boxes()) {
            if (box.text == text) return true;
        }
        return false;
    }

private:
    void Run() {
        while (!stop) {
            EnumThreadWindows(uiThread, [](HWND w, LPARAM self) { reinterpret_cast<Watcher*>(self)->Look(w); return TRUE; },
                              reinterpret_cast<LPARAM>(this));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void Look(HWND window) {
        wchar_t name[32] = {};
        GetClassNameW(window, name, 32);
        if (std::wstring(name) != L"#32770" || !IsWindowVisible(window) || answered.count(window)) return;
        HWND fileName = GetDlgItem(window, 1148);  // the chooser's file name box
        if (!fileName) fileName = GetDlgItem(window, 1152);
        if (fileName) {
            answered.insert(window);
            wchar_t folder[MAX_PATH] = {};
            SendMessageW(window, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
            const std::wstring name = TextOfOthers(fileName).empty() ? TextOf(fileName) : TextOfOthers(fileName);
            std::lock_guard<std::mutex> lock(mutex);
            choosersSeen.emplace_back(folder, name);
            choosersHeard.push_back(heard ? heard() : std::string());
            if (chosen.empty()) {
                PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            } else {
                SetWindowTextW(fileName, chosen.c_str());
                SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
                chosen.clear();
            }
            return;
        }
        // A message box: the program's caption and no menu (the main dialog has one).
        if (TextOfOthers(window) != L"ZL-Config" || GetMenu(window)) return;
        HWND text = GetDlgItem(window, 0xFFFF);
        if (!text) return;
        answered.insert(window);
        SeenWindow box{TextOfOthers(window), TextOfOthers(text), GetWindow(window, GW_OWNER),
                       (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, GetDlgItem(window, IDYES) != nullptr, {}};
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (heard) box.heard = heard();
            boxes.push_back(box);
        }
        const int answer = box.yesNo ? (answerNo ? IDNO : IDYES) : IDOK;
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, answer)));
    }

    DWORD uiThread;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::wstring chosen;
    std::function<std::string()> heard;
    std::atomic<bool> answerNo{false};
    std::vector<std::string> choosersHeard;
    std::vector<std::pair<std::wstring, std::wstring>> choosersSeen;
    std::vector<SeenWindow> boxes;
    std::set<HWND> answered;  // watcher thread only
    std::thread thread;
};

class FrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\ZL-Config");  // a first start
        ASSERT_TRUE(window.Create());
        SetEventPump(PumpMessages);
        ASSERT_TRUE(worker.Start(&window));
    }
    void TearDown() override {
        ControlBlock.quit = true;
            worker.Join();
            SetEventPump(nullptr);
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    // Keeps the windows answering until `done`, or false after `ms`.
    bool PumpUntil(const std::function<bool()>& done, int ms = kBound) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            PumpMessages();
            if (done()) return true;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return false;
    }
    HWND Shown(DialogSlot slot) {
        HWND dialog = window.Dialog(slot);
        return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
    }
    HWND Item(DialogSlot slot, int id) { return GetDlgItem(window.Dialog(slot), id); }
    std::wstring Text(DialogSlot slot, int id) { return TextOf(Item(slot, id)); }
    void Click(DialogSlot slot, int id) { SendMessageW(Item(slot, id), BM_CLICK, 0, 0); }
    // A menu item, as the menu sends it.
    void Menu(int id) { SendMessageW(window.Dialog(DialogSlot::Main), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    bool LoggedIn() {
        HWND main = window.Dialog(DialogSlot::Main);
        return main && IsWindowEnabled(GetDlgItem(main, IdStart)) && !IsBusy() && !Shown(DialogSlot::Login);
    }
    // Types into an edit and moves on to `next`, as a user's click there would.
    void TypeAndLeave(int id, const wchar_t* text, int next) {
        HWND edit = Item(DialogSlot::Main, id);
        SetFocus(edit);
        SetWindowTextW(edit, text);
        SetFocus(Item(DialogSlot::Main, next));
    }

    // Closes the splash and logs in to `sim` with the presets.
    void LogIn(Simulator& sim) {
        ASSERT_TRUE(PumpUntil([&] { return Shown(DialogSlot::About) != nullptr; })) << "the splash";
        Click(DialogSlot::About, IDOK);
        ASSERT_TRUE(PumpUntil([&] { return Shown(DialogSlot::Login) != nullptr; })) << "the login dialog";
        SetWindowTextW(Item(DialogSlot::Login, IdComPort), reinterpret_cast<const wchar_t*>(sim.PortName().c_str()));
        Click(DialogSlot::Login, IDOK);
        const bool loggedIn = PumpUntil([&] { return LoggedIn() && Status() == L"Logged in"; });
        const std::wstring status = Status();
        ASSERT_TRUE(loggedIn) << "logged in: " << LoggedIn() << ", busy " << IsBusy() << ", login dialog "
                              << (Shown(DialogSlot::Login) != nullptr) << ", status "
                              << std::string(status.begin(), status.end()) << "\n" << sim.Received();
        // The read-out ends with the controller's Save.
        ASSERT_TRUE(PumpUntil([&] { return sim.Received().find("Save\n") != std::string::npos && !IsBusy(); }));
    }
    // The status bar's message, or (part 1) the port in use.
    std::wstring Status(WPARAM part = 0) {
        HWND bar = FindWindowExW(window.Dialog(DialogSlot::Main), nullptr, L"msctls_statusbar32", nullptr);
        wchar_t text[400] = {};
        if (bar && LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, part, 0)) < 400) SendMessageW(bar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text));
        return text;
    }

    // The status bar and the boxes shown, for a failure's message.
    std::string Seen(Watcher& watcher) {
        std::wstring seen = L"status: " + Status() + L"\n";
        for (const SeenWindow& box : watcher.Boxes()) seen += L"box: " + box.text + L"\n";
        for (const auto& chooser : watcher.ChoosersSeen()) seen += L"chooser: " + chooser.first + L" | " + chooser.second + L"\n";
        return std::string(seen.begin(), seen.end());  // the texts are ASCII
    }

    // What the controller received, without the status polls that come every 2 s.
    static std::vector<std::string> Commands(const Simulator& sim) {
        std::vector<std::string> commands;
        for (const std::string& line : sim.ReceivedLines()) {
            if (line.empty() || line.rfind("/Status/", 0) == 0) continue;
            commands.push_back(line);
        }
        return commands;
    }

    // Right after a status poll: the worker is idle for the next 2 s, so a change the
    // user makes now finds it free (one made during a poll is refused, the field reset).
    bool AfterAPoll(const Simulator& sim) {
        auto polls = [&] {
            int n = 0;
            for (const std::string& line : sim.ReceivedLines()) n += line.rfind("/Status/", 0) == 0;
            return n;
        };
        const int before = polls();
        return PumpUntil([&] { return polls() > before && !IsBusy(); });
    }

    static std::string TempPath(const char* name) {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        return std::string(folder) + name + std::to_string(GetCurrentProcessId()) + ".xml";
    }

    HiddenWindow window;
    SessionController worker;
};

std::wstring WideOf(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Runs `steps` one every 150 ms from whichever message loop pumps then (the program's
// own waits pump too), as a user's input arrives while the program waits.
class UserAtPace {
public:
    explicit UserAtPace(std::vector<std::function<void()>> steps) {
        pending = std::move(steps);
        timer = SetTimer(nullptr, 0, 150, Tick);
    }
    ~UserAtPace() {
        KillTimer(nullptr, timer);
        pending.clear();
    }
    static bool Done() { return pending.empty() && running == 0; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (pending.empty()) return;
        std::function<void()> step = std::move(pending.front());
        pending.erase(pending.begin());
        ++running;
        step();  // may wait inside the program, pumping: later steps run meanwhile
        --running;
    }
    static std::vector<std::function<void()>> pending;
    static int running;
    UINT_PTR timer = 0;
};
std::vector<std::function<void()>> UserAtPace::pending;
int UserAtPace::running = 0;
}  // namespace

TEST_F(FrontEnd, log_in_change_save_load_back_and_log_out_with_the_exact_traffic) {
    Simulator sim(19200);
    Watcher watcher(GetCurrentThreadId());
    ASSERT_NO_FATAL_FAILURE(LogIn(sim));
    EXPECT_EQ(Text(DialogSlot::Main, IdInfo), L"Firmware-Version ZL-500-40K 1.10");
    EXPECT_EQ(Text(DialogSlot::Main, IdSupplyVoltage), L"24.0");
    EXPECT_EQ(TextOf(window.Dialog(DialogSlot::Main)), L"ZL-Config");
    sim.ClearTranscript();

    // Current, changed and left.
    ASSERT_TRUE(AfterAPoll(sim));
    TypeAndLeave(IdCurrent, L"2000", IdDelay);
    ASSERT_TRUE(PumpUntil([&] { return sim.Value("Config", "Current") == "2000" && !IsBusy(); }));

    // Saved as a file, the file's name in the title: a name in scripts the system's code
    // page may not hold (Greek, Chinese, an emoji) works as any other.
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring name = std::wstring(L"zl-\u03c1\u03c5\u03b8\u03bc\u03af\u03c3\u03b5\u03b9\u03c2-\u8bbe\u7f6e-") +
                              reinterpret_cast<const wchar_t*>(u"\U0001F4A1-") + std::to_wstring(GetCurrentProcessId()) +
                              L".xml";
    const std::wstring path = folder + name;
    DeleteFileW(path.c_str());
    watcher.ChooseNext(path);
    Menu(MenuSaveAs);
    ASSERT_TRUE(PumpUntil([&] { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES && !IsBusy(); }))
        << "saved\n" << Seen(watcher);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(window.Dialog(DialogSlot::Main)) == name + L" - ZL-Config"; }));
    // Nothing remembered: the chooser opened in Documents, never the working folder,
    // and proposed the model and the day.
    ASSERT_EQ(watcher.ChoosersSeen().size(), 1u);
    EXPECT_EQ(watcher.ChoosersSeen()[0].first, reinterpret_cast<const wchar_t*>(DocumentsFolder().c_str()));
    SYSTEMTIME today;
    GetLocalTime(&today);
    wchar_t proposed[64];
    swprintf(proposed, 64, L"ZL-500-40K %04u-%02u-%02u.xml", today.wYear, today.wMonth, today.wDay);
    EXPECT_EQ(watcher.ChoosersSeen()[0].second, proposed);

    // Another Current, then the file loaded back.
    ASSERT_TRUE(AfterAPoll(sim));
    TypeAndLeave(IdCurrent, L"3000", IdDelay);
    ASSERT_TRUE(PumpUntil([&] { return sim.Value("Config", "Current") == "3000" && !IsBusy(); }));
    watcher.ChooseNext(path);
    Menu(MenuOpen);
    ASSERT_TRUE(PumpUntil([&] { return sim.Value("Config", "Current") == "2000" && !IsBusy(); }))
        << "loaded\n" << Seen(watcher) << sim.Received();
    EXPECT_TRUE(PumpUntil([&] { return Text(DialogSlot::Main, IdCurrent) == L"2000"; }));

    Click(DialogSlot::Main, IdLogout);
    ASSERT_TRUE(PumpUntil([&] { return Shown(DialogSlot::Login) && !IsBusy(); })) << "logged out";
    EXPECT_FALSE(IsWindowEnabled(Item(DialogSlot::Main, IdStart)));
    EXPECT_EQ(Text(DialogSlot::Main, IdCurrent), L"0");

    const std::vector<std::string> expected = {
        "/Config/Current 2000",
        "/Config/Current 3000",
        "Stop",
        "/System/Echo 0",
        "/System/Baud 19200",
        "/Config/Mode 0",
        "/Config/Current 2000",
        "/Config/Delay 5",
        "/Config/TimeOn 100",
        "/Config/CycleTime 1000",
        "/Config/TriggerSource 0",
        "/Config/Edge 0",
        "/Config/TriggerOut 0",
        "/Config/ReadyOut 0",
        "/Config/AutoStart 0",
        "Ver",
        "Save",
    };
    EXPECT_EQ(Commands(sim), expected);
    EXPECT_TRUE(watcher.Boxes().empty()) << "no notice: " << (watcher.Boxes().empty() ? "" : std::string(
        watcher.Boxes()[0].text.begin(), watcher.Boxes()[0].text.end()));
    DeleteFileW(path.c_str());
}

// A value typed and not yet left goes to the controller before any command that acts
// on the session: the file saved holds it, a load follows it, questions, choosers and
// dialogs come after it; a refused one stops the command.
TEST_F(FrontEnd, a_typed_value_is_committed_before_every_command) {
    Simulator sim(19200);
    Watcher watcher(GetCurrentThreadId());
    ASSERT_NO_FATAL_FAILURE(LogIn(sim));
    sim.ClearTranscript();
    watcher.Listen([&sim] { return sim.Received(); });
    const std::string path = TempPath("zl-typed-");
    std::remove(path.c_str());
    auto type = [&](int id, const wchar_t* text) {
        HWND edit = Item(DialogSlot::Main, id);
        SetFocus(edit);
        SetWindowTextW(edit, text);
    };
    auto saved = [&](const std::string& value) {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find("<Current>" + value + "</Current>") != std::string::npos;
    };
    auto heardBy = [](const std::string& received, const char* line) { return received.find(line) != std::string::npos; };

    watcher.ChooseNext(WideOf(path));
    type(IdCurrent, L"6000");
    Menu(MenuSaveAs);
    ASSERT_TRUE(PumpUntil([&] { return saved("6000") && !IsBusy(); })) << "save as holds the typed value";
    ASSERT_EQ(watcher.ChoosersHeard().size(), 1u);
    EXPECT_TRUE(heardBy(watcher.ChoosersHeard()[0], "/Config/Current 6000\n"));

    type(IdCurrent, L"6100");
    Menu(MenuSave);
    ASSERT_TRUE(PumpUntil([&] { return saved("6100") && !IsBusy(); })) << "save holds the typed value";

    // The unit's own Save button: the value first.
    type(IdCurrent, L"6150");
    Click(DialogSlot::Main, IdSave);
    ASSERT_TRUE(PumpUntil([&] { return !Commands(sim).empty() && Commands(sim).back() == "Save" && !IsBusy(); }));

    watcher.ChooseNext(WideOf(path));
    type(IdCurrent, L"6200");
    Menu(MenuOpen);
    ASSERT_TRUE(PumpUntil([&] { return sim.Value("Config", "Current") == "6100" && Text(DialogSlot::Main, IdCurrent) == L"6100" && !IsBusy(); })) << "loaded";

    watcher.ChooseNext(L"");
    type(IdCurrent, L"6300");
    Menu(MenuCompare);
    ASSERT_EQ(watcher.ChoosersHeard().size(), 3u) << Seen(watcher) << sim.Received();
    EXPECT_TRUE(heardBy(watcher.ChoosersHeard()[2], "/Config/Current 6300\n"));

    type(IdCurrent, L"6400");
    Menu(MenuChangePassword);
    ASSERT_TRUE(PumpUntil([&] { return Shown(DialogSlot::Password) != nullptr; })) << "password dialog";
    EXPECT_TRUE(heardBy(sim.Received(), "/Config/Current 6400\n"));
    SendMessageW(window.Dialog(DialogSlot::Password), WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return Shown(DialogSlot::Password) == nullptr; }));

    watcher.AnswerNo(true);
    type(IdCurrent, L"6500");
    Menu(MenuFactorySettings);
    watcher.AnswerNo(false);
    ASSERT_FALSE(watcher.Boxes().empty());
    EXPECT_EQ(watcher.Boxes().back().text, L"Reset all Parameters to Factory Settings?");
    EXPECT_TRUE(heardBy(watcher.Boxes().back().heard, "/Config/Current 6500\n"));

    // Refused: its notice, and no chooser.
    watcher.ChooseNext(L"");
    type(IdDelay, L"2");
    Menu(MenuSaveAs);
    ASSERT_TRUE(PumpUntil([&] { return watcher.Boxes().back().text.rfind(L"Value not accepted!", 0) == 0 && !IsBusy(); }));
    EXPECT_EQ(watcher.ChoosersHeard().size(), 3u);
    EXPECT_TRUE(saved("6100"));

    type(IdCurrent, L"6600");
    Menu(MenuLogout);
    ASSERT_TRUE(PumpUntil([&] { return Shown(DialogSlot::Login) && !IsBusy(); })) << "logged out";

    const std::vector<std::string> expected = {
        "/Config/Current 6000",
        "/Config/Current 6100",
        "/Config/Current 6150",
        "Save",
        "/Config/Current 6200",
        "Stop",
        "/System/Echo 0",
        "/System/Baud 19200",
        "/Config/Mode 0",
        "/Config/Current 6100",
        "/Config/Delay 5",
        "/Config/TimeOn 100",
        "/Config/CycleTime 1000",
        "/Config/TriggerSource 0",
        "/Config/Edge 0",
        "/Config/TriggerOut 0",
        "/Config/ReadyOut 0",
        "/Config/AutoStart 0",
        "Ver",
        "Save",
        "/Config/Current 6300",
        "/Config/Current 6400",
        "/Config/Current 6500",
        "/Config/Delay 2",
        "/Config/Current 6600",
    };
    EXPECT_EQ(Commands(sim), expected);

    // Exit, answered Yes: asked once the value is in.
    SetWindowTextW(Item(DialogSlot::Login, IdComPort), reinterpret_cast<const wchar_t*>(sim.PortName().c_str()));
    Click(DialogSlot::Login, IDOK);
    ASSERT_TRUE(PumpUntil([&] { return LoggedIn() && Status() == L"Logged in"; })) << "logged in again";
    type(IdCurrent, L"6700");
    SendMessageW(window.Dialog(DialogSlot::Main), WM_CLOSE, 0, 0);
    ASSERT_EQ(watcher.Boxes().back().text, L"Close ZL-Config?");
    EXPECT_TRUE(heardBy(watcher.Boxes().back().heard, "/Config/Current 6700\n"));
    std::remove(path.c_str());
}

TEST_F(FrontEnd, a_field_commits_when_left_not_before_and_the_wheel_over_an_unfocused_list_changes_nothing) {
    Simulator sim(19200);
    Watcher watcher(GetCurrentThreadId());
    ASSERT_NO_FATAL_FAILURE(LogIn(sim));
    sim.ClearTranscript();
    auto polls = [&] {
        int n = 0;
        for (const std::string& line : sim.ReceivedLines()) n += line.rfind("/Status/Temperature", 0) == 0;
        return n;
    };

    // Typed in, not left; the wheel turned over the Mode list, which has no focus.
    HWND current = Item(DialogSlot::Main, IdCurrent);
    HWND mode = Item(DialogSlot::Main, IdMode);
    SetFocus(current);
    SetWindowTextW(current, L"2500");
    RECT place;
    GetWindowRect(mode, &place);
    SendMessageW(mode, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(place.left + 4, place.top + 4));
    // Two status polls later, with the worker idle all the while: nothing was written.
    ASSERT_TRUE(PumpUntil([&] { return polls() >= 2; }));
    EXPECT_TRUE(Commands(sim).empty());
    EXPECT_EQ(SendMessageW(mode, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(GetFocus(), current);

    // Left for another field: one write.
    ASSERT_TRUE(AfterAPoll(sim));
    SetFocus(Item(DialogSlot::Main, IdDelay));
    ASSERT_TRUE(PumpUntil([&] { return sim.Value("Config", "Current") == "2500" && !IsBusy(); }));

    // Enter in a field moves on, and so commits; Enter on a focused button presses it.
    ASSERT_TRUE(AfterAPoll(sim));
    SetFocus(current);
    SetWindowTextW(current, L"2600");
    PostMessageW(current, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(PumpUntil([&] { return sim.Value("Config", "Current") == "2600" && !IsBusy(); }));
    EXPECT_NE(GetFocus(), current);
    HWND stop = Item(DialogSlot::Main, IdStop);
    SetFocus(stop);
    PostMessageW(stop, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(PumpUntil([&] { return !Commands(sim).empty() && Commands(sim).back() == "Stop" && !IsBusy(); }));
    const std::vector<std::string> expected = {"/Config/Current 2500", "/Config/Current 2600", "Stop"};
    EXPECT_EQ(Commands(sim), expected);
    EXPECT_TRUE(watcher.Boxes().empty());
}

// Five fields changed within a second while each write holds the worker: five writes
// in the order left and every field showing the controller's value; the same right
// after a login, while the worker runs its own Save.
TEST_F(FrontEnd, values_left_in_a_row_are_written_in_the_order_left) {
    Simulator sim(19200);
    Watcher watcher(GetCurrentThreadId());
    ASSERT_NO_FATAL_FAILURE(LogIn(sim));
    HWND main = window.Dialog(DialogSlot::Main);
    auto type = [&](int id, const wchar_t* text, int next) {
        return [=] {
            SetFocus(Item(DialogSlot::Main, id));
            SetWindowTextW(Item(DialogSlot::Main, id), text);
            SetFocus(Item(DialogSlot::Main, next));
        };
    };
    auto choose = [&](int id, int index) {
        return [=] {
            HWND list = Item(DialogSlot::Main, id);
            SetFocus(list);
            SendMessageW(list, CB_SETCURSEL, index, 0);
            SendMessageW(main, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
        };
    };
    auto tick = [&] { return [=] { SendMessageW(Item(DialogSlot::Main, IdAutoStart), BM_CLICK, 0, 0); }; };
    auto inOrder = [&](const std::vector<std::string>& lines, std::size_t from) {
        const std::string received = sim.Received();
        std::size_t at = from;
        for (const std::string& line : lines) {
            at = received.find(line, at);
            if (at == std::string::npos) return false;
        }
        return true;
    };
    auto shown = [&](const wchar_t* current, const wchar_t* delay, const wchar_t* cycle, int source, bool autoStart) {
        return Text(DialogSlot::Main, IdCurrent) == current && Text(DialogSlot::Main, IdDelay) == delay &&
               Text(DialogSlot::Main, IdCycleTime) == cycle &&
               SendMessageW(Item(DialogSlot::Main, IdTriggerSource), CB_GETCURSEL, 0, 0) == source &&
               (SendMessageW(Item(DialogSlot::Main, IdAutoStart), BM_GETCHECK, 0, 0) == BST_CHECKED) == autoStart;
    };
    {
        UserAtPace user({type(IdCurrent, L"5600", IdDelay), type(IdDelay, L"25", IdCycleTime),
                         type(IdCycleTime, L"2000", IdTriggerSource), choose(IdTriggerSource, 1), tick()});
        const std::vector<std::string> lines = {"/Config/Current 5600\n", "/Config/Delay 25\n", "/Config/CycleTime 2000\n",
                                                "/Config/TriggerSource 1\n", "/Config/AutoStart 1\n"};
        ASSERT_TRUE(PumpUntil([&] { return UserAtPace::Done() && inOrder(lines, 0) && !IsBusy() && !ControlBlock.writeRequest; }, 60000))
            << Seen(watcher) << sim.Received();
        ASSERT_TRUE(PumpUntil([&] { return shown(L"5600", L"25", L"2000", 1, true); })) << Seen(watcher);
    }
    EXPECT_EQ(sim.Value("Config", "Delay"), "25");
    EXPECT_EQ(sim.Value("Config", "AutoStart"), "1");

    // Logged out and in again: the same the moment the values show.
    Menu(MenuLogout);
    ASSERT_TRUE(PumpUntil([&] { return Shown(DialogSlot::Login) != nullptr && !IsBusy(); }));
    SetWindowTextW(Item(DialogSlot::Login, IdComPort), reinterpret_cast<const wchar_t*>(sim.PortName().c_str()));
    Click(DialogSlot::Login, IDOK);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowEnabled(Item(DialogSlot::Main, IdStart)) != FALSE; }));
    const std::size_t before = sim.Received().size();
    {
        UserAtPace user({type(IdCurrent, L"5700", IdDelay), type(IdDelay, L"30", IdCycleTime),
                         type(IdCycleTime, L"2500", IdTriggerSource), choose(IdTriggerSource, 0)});
        const std::vector<std::string> lines = {"/Config/Current 5700\n", "/Config/Delay 30\n", "/Config/CycleTime 2500\n",
                                                "/Config/TriggerSource 0\n"};
        ASSERT_TRUE(PumpUntil([&] { return UserAtPace::Done() && inOrder(lines, before) && !IsBusy() && !ControlBlock.writeRequest; }, 60000))
            << Seen(watcher) << sim.Received();
        ASSERT_TRUE(PumpUntil([&] { return shown(L"5700", L"30", L"2500", 0, true); })) << Seen(watcher);
    }
    EXPECT_TRUE(watcher.Boxes().empty()) << Seen(watcher);
}

// Controller > Fast dialogue: ticked during a session it changes nothing until the next
// login, then the port section says "(fast)"; the choice is kept in the registry.
TEST_F(FrontEnd, the_fast_dialogue_chosen_in_the_menu_paces_the_next_login) {
    Simulator sim;
    ASSERT_NO_FATAL_FAILURE(LogIn(sim));
    const HMENU menu = GetMenu(window.Dialog(DialogSlot::Main));
    auto ticked = [&] { return (GetMenuState(menu, MenuFastDialogue, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    EXPECT_FALSE(ticked());
    EXPECT_EQ(Status(1).find(L"(fast)"), std::wstring::npos);
    Menu(MenuFastDialogue);
    EXPECT_TRUE(ticked());
    EXPECT_EQ(Status(), L"Fast dialogue from the next login");
    EXPECT_EQ(Status(1).find(L"(fast)"), std::wstring::npos);
    wchar_t kept[8] = {};
    DWORD size = sizeof kept;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\ZL-Config", L"FastDialogue", RRF_RT_REG_SZ, nullptr, kept, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(kept), L"1");

    Menu(MenuLogout);
    ASSERT_TRUE(PumpUntil([&] { return Shown(DialogSlot::Login) != nullptr && !IsBusy(); }));
    SetWindowTextW(Item(DialogSlot::Login, IdComPort), reinterpret_cast<const wchar_t*>(sim.PortName().c_str()));
    Click(DialogSlot::Login, IDOK);
    ASSERT_TRUE(PumpUntil([&] { return LoggedIn(); }));
    // A run the loaded machine's clock turned back to the pauses says so instead.
    const std::wstring port = Status(1);
    EXPECT_TRUE((port.size() > 7 && port.compare(port.size() - 7, 7, L" (fast)") == 0) ||
                Status().find(L"fast dialogue off") != std::wstring::npos)
        << std::string(port.begin(), port.end());
    Menu(MenuFastDialogue);
    EXPECT_FALSE(ticked());
    EXPECT_EQ(Status(), L"Fixed pauses from the next login");
}

// Enter pressed again and again for a login never answers the main dialog's Exit; a
// refused login gives the keyboard to the field at fault.
TEST_F(FrontEnd, enter_during_a_login_does_nothing_and_a_refused_login_points_at_the_field) {
    Simulator sim(19200);
    Watcher watcher(GetCurrentThreadId());
    ASSERT_TRUE(PumpUntil([&] { return Shown(DialogSlot::About) != nullptr; }));
    Click(DialogSlot::About, IDOK);
    ASSERT_TRUE(PumpUntil([&] { return Shown(DialogSlot::Login) != nullptr; }));
    auto enterInLogin = [&] { PostMessageW(Item(DialogSlot::Login, IdUserName), WM_KEYDOWN, VK_RETURN, 0); };
    auto focusIn = [&](int id) {
        HWND focus = GetFocus();
        HWND control = Item(DialogSlot::Login, id);
        return focus && (focus == control || GetParent(focus) == control);
    };

    // A port that is not there: the port list has the keyboard afterwards.
    SetWindowTextW(Item(DialogSlot::Login, IdComPort), L"COM98");
    enterInLogin();
    ASSERT_TRUE(PumpUntil([&] { return watcher.Boxes().size() == 1 && Shown(DialogSlot::Login) && !IsBusy(); }));
    ASSERT_TRUE(PumpUntil([&] { return focusIn(IdComPort); })) << "focus on the port list";

    // A wrong password: the password has it.
    SetWindowTextW(Item(DialogSlot::Login, IdComPort), reinterpret_cast<const wchar_t*>(sim.PortName().c_str()));
    SetWindowTextW(Item(DialogSlot::Login, IdPassword), L"wrong");
    enterInLogin();
    ASSERT_TRUE(PumpUntil([&] { return watcher.Boxes().size() == 2 && Shown(DialogSlot::Login) && !IsBusy(); }, 120000)) << Seen(watcher);
    ASSERT_TRUE(PumpUntil([&] { return focusIn(IdPassword); })) << "focus on the password";

    // The right one, and Enter three times while it runs, wherever the keyboard is.
    SetWindowTextW(Item(DialogSlot::Login, IdPassword), L"ta-vimek");
    enterInLogin();
    ASSERT_TRUE(PumpUntil([&] { return Shown(DialogSlot::Login) == nullptr; }));
    for (int n = 0; n < 3; ++n) {
        PumpUntil([] { return false; }, 200);
        HWND focus = GetFocus() ? GetFocus() : window.Dialog(DialogSlot::Main);
        PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0);
    }
    ASSERT_TRUE(PumpUntil([&] { return LoggedIn(); }, 60000)) << Seen(watcher);
    EXPECT_FALSE(watcher.SawBox(L"Close ZL-Config?")) << Seen(watcher);
}

TEST_F(FrontEnd, a_notice_shows_above_the_login_dialog_and_gives_it_the_keyboard_back) {
    Watcher watcher(GetCurrentThreadId());
    ASSERT_TRUE(PumpUntil([&] { return Shown(DialogSlot::About) != nullptr; }));
    Click(DialogSlot::About, IDOK);
    ASSERT_TRUE(PumpUntil([&] { return Shown(DialogSlot::Login) != nullptr; }));
    HWND login = window.Dialog(DialogSlot::Login);
    HWND user = Item(DialogSlot::Login, IdUserName);

    // Refused in the dialog itself: an empty user name.
    SetWindowTextW(user, L"");
    Click(DialogSlot::Login, IDOK);
    ASSERT_TRUE(PumpUntil([&] { return watcher.Boxes().size() == 1 && GetFocus() == user; }));
    EXPECT_EQ(watcher.Boxes()[0].owner, login);
    EXPECT_EQ(watcher.Boxes()[0].caption, L"ZL-Config");
    EXPECT_TRUE(watcher.Boxes()[0].topMost);

    // Refused by the worker: a port that is not there, and why, in the same place.
    SetWindowTextW(user, L"user");
    SetWindowTextW(Item(DialogSlot::Login, IdComPort), L"COM98");
    Click(DialogSlot::Login, IDOK);
    ASSERT_TRUE(PumpUntil([&] { return watcher.Boxes().size() == 2 && Shown(DialogSlot::Login) && !IsBusy(); }));
    const SeenWindow box = watcher.Boxes()[1];
    EXPECT_EQ(box.text.substr(0, box.text.find(L'\n')), L"Unable to open COM-port");
    EXPECT_NE(box.text.find(L"COM98"), std::wstring::npos);  // the line that says why
    EXPECT_EQ(box.owner, window.Dialog(DialogSlot::Login));
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == window.Dialog(DialogSlot::Login); }));
}

// A logoff or shutdown ends the program while its session is open: by the time
// WM_ENDSESSION returns (then Windows ends the process) the worker has closed the port.
TEST_F(FrontEnd, the_end_of_the_windows_session_closes_the_port_before_the_process_goes) {
    Simulator sim(19200);
    Watcher watcher(GetCurrentThreadId());
    ASSERT_NO_FATAL_FAILURE(LogIn(sim));
    bool ended = false;
    window.OnEndSession([&] {
        ControlBlock.quit = true;
        worker.Join();
        ended = true;
    });
    SendMessageW(window.Handle(), WM_ENDSESSION, TRUE, 0);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(SerialPort.IsOpen());
    const std::string received = sim.Received();
    EXPECT_TRUE(received.empty() || received.back() == '\n');
    EXPECT_TRUE(watcher.Boxes().empty());
}

TEST_F(FrontEnd, exit_ends_the_wait_for_a_controller_that_never_answers) {
    Simulator sim(19200);
    sim.SetSilent(true);
    Watcher watcher(GetCurrentThreadId());
    ASSERT_TRUE(PumpUntil([&] { return Shown(DialogSlot::About) != nullptr; }));
    Click(DialogSlot::About, IDOK);
    ASSERT_TRUE(PumpUntil([&] { return Shown(DialogSlot::Login) != nullptr; }));
    SetWindowTextW(Item(DialogSlot::Login, IdComPort), reinterpret_cast<const wchar_t*>(sim.PortName().c_str()));
    Click(DialogSlot::Login, IDOK);
    ASSERT_TRUE(PumpUntil([&] { return !sim.Received().empty(); }));

    // The exit question, answered Yes, while the worker waits for the controller.
    SendMessageW(window.Dialog(DialogSlot::Main), WM_CLOSE, 0, 0);
    ASSERT_TRUE(watcher.SawBox(L"Close ZL-Config?"));
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    const auto asked = std::chrono::steady_clock::now();
    worker.Join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
}
