// The whole program against the simulator: log in through the login dialog, see the
// values, change Current and leave the field, open Help and About, log out, and exit
// with Yes, all as a user would.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <QElapsedTimer>
#include <QPointer>

#include <csignal>
#include <filesystem>
#include <unistd.h>

#include "qt/Application.h"
#include "serial/SerialReadln.h"
#include "sim/SimulatedController.h"
#include "state/ControlBlock.h"
#include "support/RecordingSink.h"
#include "qt/MainDialog.h"
#include "qt/SmallDialogs.h"
#include "UiSupport.h"

namespace {
// A simulated controller linked as COM1 in a private folder named by ZL_CONFIG_PORTS.
struct LinkedSimulator {
    explicit LinkedSimulator(const char* name)
        : dir((std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()))).string()) {
        std::filesystem::create_directories(dir);
        linked = sim.LinkAs(dir, 1);
        setenv("ZL_CONFIG_PORTS", dir.c_str(), 1);
    }
    ~LinkedSimulator() { std::filesystem::remove_all(dir); }
    std::string dir;
    SimulatedController sim;
    bool linked = false;
};

// Closes the splash and logs in through the login dialog with the presets and COM1;
// the main dialog once its values are shown, else null.
MainDialog* LogInAsUser() {
    ControlBlock.aboutClosed = true;
    LoginDialog* login = nullptr;
    if (!Step(QTest::qWaitFor([&] { return (login = VisibleDialog<LoginDialog>(DialogLogin)) != nullptr; }, 20000), "login dialog")) return nullptr;
    FindControl<QComboBox>(login, IdComPort)->setEditText("COM1");
    FindControl<QPushButton>(login, kIdOk)->click();
    MainDialog* main = VisibleDialog<MainDialog>(DialogMain);
    if (!Step(main && QTest::qWaitFor([&] { return main->ControlsEnabled() && !IsBusy(); }, 30000), "logged in")) return nullptr;
    main->activateWindow();
    if (!Step(QTest::qWaitForWindowActive(main, 20000), "main dialog active")) return nullptr;
    return main;
}
}  // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseFreshSettings(); }
    void init() { ResetSharedState(); }

    void log_in_change_a_value_browse_log_out_and_exit() {
        LinkedSimulator linked("zl-e2e");
        QVERIFY(linked.linked);
        SimulatedController& sim = linked.sim;
        BoxAnswerer answerer(QMessageBox::Yes);
        bool scriptDone = false;
        QTimer::singleShot(0, [&] {
            // The splash, closed by the user.
            AboutDialog* splash = nullptr;
            if (!Step(QTest::qWaitFor([&] { return (splash = VisibleDialog<AboutDialog>(DialogAbout)) != nullptr; }, 20000), "splash")) return;
            FindControl<QPushButton>(splash, kIdOk)->click();

            LoginDialog* login = nullptr;
            if (!Step(QTest::qWaitFor([&] { return (login = VisibleDialog<LoginDialog>(DialogLogin)) != nullptr; }, 20000), "login dialog")) return;
            auto* ports = FindControl<QComboBox>(login, IdComPort);
            if (!Step(ports->findText("COM1") >= 0, "COM1 offered")) return;
            ports->setEditText("COM1");
            FindControl<QPushButton>(login, kIdOk)->click();

            MainDialog* main = VisibleDialog<MainDialog>(DialogMain);
            if (!Step(main != nullptr, "main dialog")) return;
            // A file-size limit must fail a save, not kill the program.
            struct sigaction xfsz {};
            sigaction(SIGXFSZ, nullptr, &xfsz);
            Step(xfsz.sa_handler == SIG_IGN, "file-size signal ignored");
            auto* current = FindControl<QLineEdit>(main, IdCurrent);
            if (!Step(QTest::qWaitFor([&] { return main->ControlsEnabled() && current->text() == "1000"; }, 30000), "values shown")) return;
            Step(FindControl<QLineEdit>(main, IdInfo)->text() == "Firmware-Version ZL-500-40K 1.10", "info line");
            Step(FindControl<QLineEdit>(main, IdSupplyVoltage)->text() == "24.0", "supply voltage");

            // Change Current and leave the field.
            main->activateWindow();
            if (!Step(QTest::qWaitForWindowActive(main, 20000), "main dialog active")) return;
            current->setFocus();
            current->setText("5000");
            FindControl<QLineEdit>(main, IdDelay)->setFocus();
            if (!Step(QTest::qWaitFor([&] { return sim.Received().find("/Config/Current 5000\n") != std::string::npos; }, 30000), "write sent")) return;
            Step(QTest::qWaitFor([&] { return current->text() == "5000" && !IsBusy(); }, 30000), "write shown");

            FindControl<QAction>(main, MenuHelp)->trigger();
            HelpDialog* help = nullptr;
            if (!Step(QTest::qWaitFor([&] { return (help = VisibleDialog<HelpDialog>(DialogHelp)) != nullptr; }, 20000), "help")) return;
            help->close();
            Step(QTest::qWaitFor([&] { return VisibleDialog<HelpDialog>(DialogHelp) == nullptr; }, 20000), "help closed");
            FindControl<QAction>(main, MenuAbout)->trigger();
            AboutDialog* about = nullptr;
            if (!Step(QTest::qWaitFor([&] { return (about = VisibleDialog<AboutDialog>(DialogAbout)) != nullptr; }, 20000), "about")) return;
            FindControl<QPushButton>(about, kIdOk)->click();
            Step(QTest::qWaitFor([&] { return VisibleDialog<AboutDialog>(DialogAbout) == nullptr; }, 20000), "about closed");

            FindControl<QPushButton>(main, IdLogout)->click();
            if (!Step(QTest::qWaitFor([&] { return VisibleDialog<LoginDialog>(DialogLogin) != nullptr && !main->ControlsEnabled(); }, 30000), "logged out")) return;
            Step(current->text() == "0", "values reset");
            scriptDone = true;
            main->close();  // answered Yes
        });
        int code = RunApplication();
        QCOMPARE(code, 0);
        QVERIFY(scriptDone);
        QVERIFY(!answerer.Seen().isEmpty());
        QCOMPARE(answerer.Seen().last().text, QStringLiteral("Close ZL-Config?"));
    }

    void a_refused_value_and_a_lost_connection_reach_the_user_as_notices() {
        LinkedSimulator linked("zl-e2e-lost");
        QVERIFY(linked.linked);
        BoxAnswerer answerer(QMessageBox::Yes);  // notices have only OK, which is taken
        bool scriptDone = false;
        QTimer::singleShot(0, [&] {
            auto sawNotice = [&](const QString& text) {
                for (const SeenBox& box : answerer.Seen()) {
                    if (box.icon == QMessageBox::Warning && box.text == text) return true;
                }
                return false;
            };
            MainDialog* main = LogInAsUser();
            if (!main) return;

            // A delay below the controller's limit: its lines in one box, the field back.
            auto* delay = FindControl<QLineEdit>(main, IdDelay);
            delay->setFocus();
            delay->setText("2");
            FindControl<QLineEdit>(main, IdCurrent)->setFocus();
            if (!Step(QTest::qWaitFor([&] {
                    return sawNotice("Value not accepted!\nLimits: [5...1000000]\n"
                                     "Take notice of further parameter-depended limits");
                }, 15000), "refusal shown")) return;
            Step(QTest::qWaitFor([&] { return delay->text() == "5"; }, 20000), "stored delay shown again");

            // The controller goes away: one box, then the login dialog and zeros.
            linked.sim.HangUpNow();
            if (!Step(QTest::qWaitFor([&] { return sawNotice("Connection Lost!"); }, 20000), "connection lost shown")) return;
            LoginDialog* login = nullptr;
            if (!Step(QTest::qWaitFor([&] { return (login = VisibleDialog<LoginDialog>(DialogLogin)) != nullptr; }, 20000), "login dialog again")) return;
            Step(!main->ControlsEnabled() && FindControl<QLineEdit>(main, IdCurrent)->text() == "0", "values reset");
            scriptDone = true;
            login->close();  // answered Yes
        });
        QCOMPARE(RunApplication(), 0);
        QVERIFY(scriptDone);
    }

    // A value typed and not yet left goes to the controller before any command that
    // acts on the session: the file saved holds it, a load follows it, questions and
    // dialogs come after it. A refused one stops the command.
    void a_typed_value_is_committed_before_every_command() {
        LinkedSimulator linked("zl-e2e-typed");
        QVERIFY(linked.linked);
        SimulatedController& sim = linked.sim;
        BoxAnswerer answerer(QMessageBox::Ok);
        const QString dir = QString::fromStdString(linked.dir);
        const QString file = dir + QStringLiteral("/typed.xml");
        // What the controller had received when a chooser, a box or a dialog showed.
        QString heardAtBox;
        answerer.OnEachBox([&](const QString&) { heardAtBox = QString::fromStdString(sim.Received()); });
        bool scriptDone = false;
        QTimer::singleShot(0, [&] {
            MainDialog* main = LogInAsUser();
            if (!main) return;
            auto* current = FindControl<QLineEdit>(main, IdCurrent);
            auto type = [&](QLineEdit* edit, const char* value) {
                main->activateWindow();  // a chooser or a box had the keyboard
                if (!Step(QTest::qWaitForWindowActive(main, 20000), "main dialog active")) return false;
                edit->setFocus();
                edit->setText(QString::fromLatin1(value));
                return Step(QTest::qWaitFor([&] { return edit->hasFocus(); }, 20000), value);
            };
            auto heard = [&](const char* line) { return sim.Received().find(line) != std::string::npos; };
            auto idle = [&] { return QTest::qWaitFor([&] { return !IsBusy(); }, 30000); };
            auto saved = [&](const char* value) {
                QFile f(file);
                return f.open(QIODevice::ReadOnly) &&
                       f.readAll().contains(QByteArray("<Current>") + value + "</Current>");
            };
            auto menu = [&](int id) { FindControl<QAction>(main, id)->trigger(); };

            // Save as: the chooser shows once the value is in; the file holds it.
            bool heardAtChooser = false;
            OnNextFileChooser([&](QWidget* w) {
                heardAtChooser = heard("/Config/Current 6000\n");
                auto* chooser = static_cast<QFileDialog*>(w);
                chooser->setDirectory(dir);
                chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("typed.xml"));
                QMetaObject::invokeMethod(chooser, "accept");
            });
            if (!type(current, "6000")) return;
            menu(MenuSaveAs);
            if (!Step(idle() && QTest::qWaitFor([&] { return saved("6000"); }, 30000), "save as holds the typed value")) return;
            Step(heardAtChooser, "written before the chooser");

            // Save under the same name, and the controller's own Save button.
            if (!type(current, "6100")) return;
            menu(MenuSave);
            if (!Step(idle() && QTest::qWaitFor([&] { return saved("6100"); }, 30000), "save holds the typed value")) return;
            if (!type(current, "6150")) return;
            FindControl<QPushButton>(main, IdSave)->click();
            if (!Step(QTest::qWaitFor([&] { return heard("/Config/Current 6150\nSave\n") || heard("/Config/Current 6150\n\nSave\n"); }, 30000), "value before the unit's Save")) return;
            const std::string beforeSave = sim.Received();
            Step(beforeSave.find("Save\n", beforeSave.find("/Config/Current 6150\n")) != std::string::npos,
                 "the unit's Save after the value");
            if (!Step(idle(), "save button served")) return;

            // Open: the typed value goes out first, then the file's whole load.
            OnNextFileChooser([&](QWidget* w) {
                heardAtChooser = heard("/Config/Current 6200\n");
                auto* chooser = static_cast<QFileDialog*>(w);
                chooser->selectFile(file);
                QMetaObject::invokeMethod(chooser, "accept");
            });
            if (!type(current, "6200")) return;
            menu(MenuOpen);
            if (!Step(QTest::qWaitFor([&] { return main->ControlsEnabled() && !IsBusy() && current->text() == "6100"; }, 60000), "file loaded")) return;
            {
                const std::string received = sim.Received();
                const std::size_t typed = received.find("/Config/Current 6200\n");
                Step(heardAtChooser && typed != std::string::npos &&
                         received.find("/Config/Current 6100\n", typed) != std::string::npos,
                     "typed value, then the file's");
            }

            // Compare: the controller's side shows the typed value.
            OnNextFileChooser([&](QWidget* w) {
                heardAtChooser = heard("/Config/Current 6300\n");
                QMetaObject::invokeMethod(w, "reject");
            });
            if (!type(current, "6300")) return;
            menu(MenuCompare);
            Step(heardAtChooser, "written before the compare chooser");

            // Change password: its dialog opens after the value is in.
            if (!type(current, "6400")) return;
            menu(MenuChangePassword);
            PasswordDialog* password = nullptr;
            if (!Step(QTest::qWaitFor([&] { return (password = VisibleDialog<PasswordDialog>(DialogPassword)) != nullptr; }, 20000), "password dialog")) return;
            Step(heard("/Config/Current 6400\n"), "written before the password dialog");
            password->close();
            if (!Step(QTest::qWaitFor([&] { return VisibleDialog<PasswordDialog>(DialogPassword) == nullptr; }, 20000), "password dialog closed")) return;

            // Restore factory settings, answered No: asked after the value is in.
            answerer.SetAnswer(QMessageBox::No);
            if (!type(current, "6500")) return;
            menu(MenuFactorySettings);
            Step(heardAtBox.contains(QStringLiteral("/Config/Current 6500\n")), "written before the reset question");
            answerer.SetAnswer(QMessageBox::Ok);

            // A refused value stops the command: its notice, and no chooser.
            int choosers = 0;
            std::unique_ptr<QTimer> counting(OnEachFileChooser([&](QWidget* w) {
                ++choosers;
                QMetaObject::invokeMethod(w, "reject");
            }));
            answerer.Clear();
            if (!type(FindControl<QLineEdit>(main, IdDelay), "2")) return;
            menu(MenuSaveAs);
            Step(QTest::qWaitFor([&] {
                     return !answerer.Seen().isEmpty() && answerer.Seen()[0].text.startsWith(QStringLiteral("Value not accepted!"));
                 }, 20000), "the refusal shown");
            if (!Step(idle(), "refusal served")) return;
            Step(choosers == 0 && !ControlBlock.saveFileRequest && saved("6100"), "nothing saved");
            counting.reset();

            // Logout: the value goes out before the session ends.
            if (!type(current, "6600")) return;
            menu(MenuLogout);
            LoginDialog* login = nullptr;
            if (!Step(QTest::qWaitFor([&] { return (login = VisibleDialog<LoginDialog>(DialogLogin)) != nullptr && !main->ControlsEnabled(); }, 30000), "logged out")) return;
            Step(heard("/Config/Current 6600\n"), "written before the logout");

            // Exit, answered Yes: asked after the value is in.
            FindControl<QComboBox>(login, IdComPort)->setEditText("COM1");
            FindControl<QPushButton>(login, kIdOk)->click();
            if (!Step(QTest::qWaitFor([&] { return main->ControlsEnabled() && !IsBusy(); }, 30000), "logged in again")) return;
            main->activateWindow();
            if (!Step(QTest::qWaitForWindowActive(main, 20000), "main dialog active again")) return;
            if (!type(current, "6700")) return;
            answerer.SetAnswer(QMessageBox::Yes);
            scriptDone = true;
            main->close();
        });
        QCOMPARE(RunApplication(), 0);
        QVERIFY(scriptDone);
        QCOMPARE(answerer.Seen().last().text, QStringLiteral("Close ZL-Config?"));
        QVERIFY(heardAtBox.contains(QStringLiteral("/Config/Current 6700\n")));
    }

    // Five fields changed within a second, as anyone tabs through a form, while each
    // write holds the worker for a while: five writes in the order left, and every field
    // then shows the controller's value. The same right after a login, while the worker
    // still runs its own Save.
    void values_left_in_a_row_are_written_in_the_order_left() {
        LinkedSimulator linked("zl-e2e-row");
        QVERIFY(linked.linked);
        SimulatedController& sim = linked.sim;
        BoxAnswerer answerer(QMessageBox::Yes);
        bool scriptDone = false;
        QTimer::singleShot(0, [&] {
            MainDialog* main = LogInAsUser();
            if (!main) return;
            auto* current = FindControl<QLineEdit>(main, IdCurrent);
            auto* delay = FindControl<QLineEdit>(main, IdDelay);
            auto* cycle = FindControl<QLineEdit>(main, IdCycleTime);
            auto* source = FindControl<QComboBox>(main, IdTriggerSource);
            auto* autoStart = FindControl<QCheckBox>(main, IdAutoStart);
            // Types into each edit and moves on by the keyboard's focus change, picks a
            // list entry and ticks Auto start, with no pause for the worker.
            auto fillInARow = [&](const char* currentValue, const char* delayValue, const char* cycleValue,
                                  int sourceIndex) {
                current->setFocus();
                current->setText(QString::fromLatin1(currentValue));
                delay->setFocus();
                delay->setText(QString::fromLatin1(delayValue));
                cycle->setFocus();
                cycle->setText(QString::fromLatin1(cycleValue));
                source->setFocus();
                source->setCurrentIndex(sourceIndex);
                emit source->activated(sourceIndex);
                autoStart->click();
            };
            auto inOrder = [&](const std::vector<std::string>& lines) {
                const std::string received = sim.Received();
                std::size_t at = 0;
                for (const std::string& line : lines) {
                    at = received.find(line, at);
                    if (at == std::string::npos) return false;
                }
                return true;
            };
            auto shown = [&](const char* c, const char* d, const char* t, int s, bool a) {
                return current->text() == c && delay->text() == d && cycle->text() == t &&
                       source->currentIndex() == s && autoStart->isChecked() == a;
            };
            main->activateWindow();
            if (!Step(QTest::qWaitForWindowActive(main, 20000), "main dialog active")) return;
            fillInARow("5600", "25", "2000", 1);
            const std::vector<std::string> first = {"/Config/Current 5600\n", "/Config/Delay 25\n",
                                                    "/Config/CycleTime 2000\n", "/Config/TriggerSource 1\n",
                                                    "/Config/AutoStart 1\n"};
            if (!Step(QTest::qWaitFor([&] { return inOrder(first) && !IsBusy() && !ControlBlock.writeRequest; }, 60000),
                      "five writes in the order left")) return;
            if (!Step(QTest::qWaitFor([&] { return shown("5600", "25", "2000", 1, true); }, 20000), "the controller's values shown")) return;

            // Log out and in again; the same the moment the values show.
            FindControl<QAction>(main, MenuLogout)->trigger();
            LoginDialog* login = nullptr;
            if (!Step(QTest::qWaitFor([&] { return (login = VisibleDialog<LoginDialog>(DialogLogin)) != nullptr && !main->ControlsEnabled(); }, 30000), "logged out")) return;
            FindControl<QComboBox>(login, IdComPort)->setEditText("COM1");
            FindControl<QPushButton>(login, kIdOk)->click();
            if (!Step(QTest::qWaitFor([&] { return main->ControlsEnabled(); }, 30000), "logged in again")) return;
            main->activateWindow();  // the user's click into it
            if (!Step(QTest::qWaitForWindowActive(main, 20000), "main dialog active again")) return;
            const std::size_t before = sim.Received().size();
            fillInARow("5700", "30", "2500", 0);
            autoStart->click();  // and back off: the newest value counts
            const std::vector<std::string> second = {"/Config/Current 5700\n", "/Config/Delay 30\n",
                                                     "/Config/CycleTime 2500\n", "/Config/TriggerSource 0\n"};
            if (!Step(QTest::qWaitFor([&] { return inOrder(second) && !IsBusy() && !ControlBlock.writeRequest; }, 60000),
                      "after a login: the writes in the order left")) return;
            Step(sim.Received().find("/Config/AutoStart", before) == std::string::npos, "Auto start put back: not sent");
            Step(QTest::qWaitFor([&] { return shown("5700", "30", "2500", 0, true); }, 20000), "the controller's values shown again");
            scriptDone = true;
            main->close();
        });
        QCOMPARE(RunApplication(), 0);
        QVERIFY(scriptDone);
    }

    // Enter pressed again and again for a login (the first starts it) never answers the
    // main dialog's Exit; a refused login gives the keyboard to the field at fault.
    void enter_during_a_login_does_nothing_and_a_refused_login_points_at_the_field() {
        LinkedSimulator linked("zl-e2e-enter");
        QVERIFY(linked.linked);
        BoxAnswerer answerer(QMessageBox::Yes);
        bool scriptDone = false;
        QTimer::singleShot(0, [&] {
            ControlBlock.aboutClosed = true;
            auto loginDialog = [&] {
                LoginDialog* login = nullptr;
                Step(QTest::qWaitFor([&] { return (login = VisibleDialog<LoginDialog>(DialogLogin)) != nullptr; }, 30000), "login dialog");
                if (login) {
                    login->activateWindow();
                    Step(QTest::qWaitForWindowActive(login, 20000), "login dialog active");
                }
                return login;
            };
            // What has the keyboard in the main dialog, else the dialog itself.
            auto pressEnter = [](QWidget* dialog) {
                QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
            };
            auto hasKeyboard = [](QWidget* control) {
                QWidget* focus = QApplication::focusWidget();
                return focus && (focus == control || focus->parentWidget() == control);
            };
            // No port chosen: the port list has the keyboard afterwards.
            LoginDialog* login = loginDialog();
            if (!login) return;
            FindControl<QComboBox>(login, IdComPort)->setEditText("");
            QTest::keyClick(FindControl<QLineEdit>(login, IdUserName), Qt::Key_Return);
            if (!Step(QTest::qWaitFor([&] { return !answerer.Seen().isEmpty(); }, 30000), "the port refused")) return;
            if (!(login = loginDialog())) return;
            if (!Step(QTest::qWaitFor([&] { return hasKeyboard(FindControl<QComboBox>(login, IdComPort)); }, 20000),
                      "the port list has the keyboard")) return;

            // A wrong password: the password has it.
            answerer.Clear();
            FindControl<QComboBox>(login, IdComPort)->setEditText("COM1");
            FindControl<QLineEdit>(login, IdPassword)->setText("wrong");
            QTest::keyClick(FindControl<QLineEdit>(login, IdUserName), Qt::Key_Return);
            if (!Step(QTest::qWaitFor([&] { return !answerer.Seen().isEmpty(); }, 120000), "the login refused")) return;
            if (!(login = loginDialog())) return;
            if (!Step(QTest::qWaitFor([&] { return hasKeyboard(FindControl<QLineEdit>(login, IdPassword)); }, 20000),
                      "the password has the keyboard")) return;

            // The right one, and Enter three times while it runs.
            answerer.Clear();
            FindControl<QLineEdit>(login, IdPassword)->setText("ta-vimek");
            QTest::keyClick(FindControl<QLineEdit>(login, IdUserName), Qt::Key_Return);
            MainDialog* main = VisibleDialog<MainDialog>(DialogMain);
            if (!Step(main != nullptr, "main dialog")) return;
            for (int n = 0; n < 3; ++n) {
                QTest::qWait(200);
                pressEnter(main);
            }
            if (!Step(QTest::qWaitFor([&] { return main->ControlsEnabled() && !IsBusy(); }, 60000), "logged in")) return;
            Step(answerer.Seen().isEmpty(), "no question asked");
            scriptDone = true;
            main->close();
        });
        QCOMPARE(RunApplication(), 0);
        QVERIFY(scriptDone);
        QCOMPARE(answerer.Seen().last().text, QStringLiteral("Close ZL-Config?"));
    }

    // Controller > Fast dialogue: ticked during a session it changes nothing until the
    // next login, then the port section says "(fast)"; the choice is remembered.
    void the_fast_dialogue_chosen_in_the_menu_paces_the_next_login() {
        LinkedSimulator linked("zl-e2e-fast");
        QVERIFY(linked.linked);
        BoxAnswerer answerer(QMessageBox::Yes);
        bool scriptDone = false;
        QTimer::singleShot(0, [&] {
            MainDialog* main = LogInAsUser();
            if (!main) return;
            auto* port = main->findChild<QLabel*>(QStringLiteral("port"));
            auto* item = FindControl<QAction>(main, MenuFastDialogue);
            if (!Step(port && port->text().startsWith("COM1") && !port->text().contains("(fast)"), "port without fast")) return;
            if (!Step(item->isCheckable() && item->isEnabled() && !item->isChecked(), "item unticked")) return;
            item->trigger();
            Step(item->isChecked(), "item ticked");
            Step(main->findChild<QStatusBar*>()->currentMessage() == "Fast dialogue from the next login", "status says when");
            Step(!port->text().contains("(fast)"), "this session as it was");
            Step(QSettings(QStringLiteral("ZL-Config"), QStringLiteral("zl-config")).value("console/fast").toString() == "1",
                 "remembered");

            FindControl<QAction>(main, MenuLogout)->trigger();
            LoginDialog* login = nullptr;
            if (!Step(QTest::qWaitFor([&] { return (login = VisibleDialog<LoginDialog>(DialogLogin)) != nullptr && !main->ControlsEnabled(); }, 30000), "logged out")) return;
            if (!Step(QTest::qWaitFor([&] { return !IsBusy(); }, 20000), "busy free after logout")) return;
            FindControl<QComboBox>(login, IdComPort)->setEditText("COM1");
            FindControl<QPushButton>(login, kIdOk)->click();
            if (!Step(QTest::qWaitFor([&] { return main->ControlsEnabled() && !IsBusy(); }, 30000), "logged in again")) return;
            // A run the loaded machine's clock turned back to the pauses says so instead.
            Step(port->text().endsWith(" (fast)") || main->findChild<QStatusBar*>()->currentMessage().contains("fast dialogue off"),
                 "port says fast");
            item->trigger();  // the pauses again, for the tests after this one
            Step(!item->isChecked() && main->findChild<QStatusBar*>()->currentMessage() == "Fixed pauses from the next login",
                 "item unticked again");
            scriptDone = true;
            main->close();  // answered Yes
        });
        QCOMPARE(RunApplication(), 0);
        QVERIFY(scriptDone);
    }

    // Disabling the dialog moves the focus off the value field being edited; that must
    // not hand over a write that no logged-out state serves, or the next login waits
    // for busy for ever.
    void logging_out_or_losing_the_line_with_the_caret_in_a_field_leaves_the_next_login_free() {
        LinkedSimulator linked("zl-e2e-caret");
        QVERIFY(linked.linked);
        BoxAnswerer answerer(QMessageBox::Yes);
        bool scriptDone = false;
        QTimer::singleShot(0, [&] {
            MainDialog* main = LogInAsUser();
            if (!main) return;
            auto* current = FindControl<QLineEdit>(main, IdCurrent);
            current->setFocus();
            if (!Step(QTest::qWaitFor([&] { return current->hasFocus(); }, 20000), "caret in Current")) return;
            FindControl<QAction>(main, MenuLogout)->trigger();  // a menu takes no focus
            LoginDialog* login = nullptr;
            if (!Step(QTest::qWaitFor([&] { return (login = VisibleDialog<LoginDialog>(DialogLogin)) != nullptr && !main->ControlsEnabled(); }, 30000), "logged out")) return;
            if (!Step(QTest::qWaitFor([&] { return !IsBusy() && !ControlBlock.writeRequest; }, 20000), "busy free after logout")) return;

            FindControl<QComboBox>(login, IdComPort)->setEditText("COM1");
            FindControl<QPushButton>(login, kIdOk)->click();
            if (!Step(QTest::qWaitFor([&] { return main->ControlsEnabled() && !IsBusy(); }, 30000), "logged in again")) return;
            main->activateWindow();
            if (!Step(QTest::qWaitForWindowActive(main, 20000), "main dialog active again")) return;
            current->setFocus();
            if (!Step(QTest::qWaitFor([&] { return current->hasFocus(); }, 20000), "caret in Current again")) return;
            linked.sim.HangUpNow();
            if (!Step(QTest::qWaitFor([&] { return (login = VisibleDialog<LoginDialog>(DialogLogin)) != nullptr && !main->ControlsEnabled(); }, 20000), "connection lost")) return;
            if (!Step(QTest::qWaitFor([&] { return !IsBusy() && !ControlBlock.writeRequest; }, 20000), "busy free after the lost line")) return;
            Step(linked.sim.Received().find("/Config/Current 0") == std::string::npos, "no write sent");
            scriptDone = true;
            login->close();  // answered Yes
        });
        QCOMPARE(RunApplication(), 0);
        QVERIFY(scriptDone);
    }

    // A logout or shutdown (SIGTERM) ends the program as a confirmed exit does: the
    // worker closes the port, a line going out finished first, and the exit code is 0.
    void a_termination_signal_ends_the_program_as_exit_does() {
        LinkedSimulator linked("zl-e2e-term");
        QVERIFY(linked.linked);
        BoxAnswerer answerer(QMessageBox::Ok);
        bool signalled = false;
        QTimer::singleShot(0, [&] {
            if (!LogInAsUser()) return;
            signalled = true;
            kill(getpid(), SIGTERM);
        });
        QCOMPARE(RunApplication(), 0);
        QVERIFY(signalled);
        QVERIFY(!SerialPort.IsOpen());
        QVERIFY(answerer.Seen().isEmpty());  // no question: the desktop is going away
        const std::string received = linked.sim.Received();
        QVERIFY(received.empty() || received.back() == '\n');
    }

    // "Yes" ends the program even while the interface waits for busy that nobody gives
    // back (here the test holds it, as a worker stuck in a request would).
    void yes_to_close_ends_the_program_while_a_hand_over_waits_for_busy() {
        LinkedSimulator linked("zl-e2e-yes");
        QVERIFY(linked.linked);
        BoxAnswerer answerer(QMessageBox::Yes);
        bool waited = false;
        bool timedOut = false;
        // Would the wait never end, give busy back and fail instead of hanging.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            timedOut = true;
            ReleaseBusy();
            QCoreApplication::exit(1);
        });
        QTimer::singleShot(0, [&] {
            ControlBlock.aboutClosed = true;
            LoginDialog* login = nullptr;
            if (!Step(QTest::qWaitFor([&] { return (login = VisibleDialog<LoginDialog>(DialogLogin)) != nullptr; }, 20000), "login dialog")) return;
            if (!Step(TryAcquireBusy(), "busy taken by the test")) return;
            QPointer<LoginDialog> asking = login;
            QTimer::singleShot(200, [asking] {
                if (asking) asking->close();  // "Close ZL-Config?" answered Yes
            });
            watchdog.start(15000);
            FindControl<QPushButton>(login, kIdOk)->click();  // waits for busy
            waited = true;
        });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(RunApplication(), 0);
        QVERIFY(waited);
        QVERIFY(!timedOut);
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(answerer.Seen().last().text, QStringLiteral("Close ZL-Config?"));
    }
};

QTEST_MAIN(EndToEndTest)
#include "EndToEndTest.moc"
