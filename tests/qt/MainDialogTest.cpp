/*
 * Qt Test suite that drives MainDialog as the background worker would and checks what a user sees
 * and what gets handed back. Each test starts from cleared shared state and a new, exposed dialog.
 * It puts values in the parameter table, sets ControlBlock.loggedIn, and posts AppMessageEvent
 * messages straight to the dialog. It then checks the widgets, the status bar and the accessible
 * tree. Edits, choices, buttons and menu items are checked through the request flags and the
 * pending-write index and text in ControlBlock. The traffic window tests feed lines through the
 * console log or straight into the window, and check display, copying, saving and the history cap.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QClipboard>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QStyleOptionGroupBox>
#include <QtTest>
#include <QAccessible>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

#include "console/TrafficLog.h"
#include "platform/SafeFile.h"
#include "platform/MessageSink.h"
#include "state/ControlBlock.h"
#include "state/ParameterTable.h"
#include "state/PendingNotice.h"
#include "state/SessionTexts.h"
#include "state/StatusLine.h"
#include "support/RecordingSink.h"
#include "qt/AppMessage.h"
#include "qt/MainDialog.h"
#include "qt/TrafficWindow.h"
#include "UiSupport.h"

namespace {
// Every template control id; after login or logout the tests walk this whole set to check each
// control's enabled state.
const int kAllControls[] = {
    IdInfoLabel, IdInfo, IdTemperatureLabel, IdTemperature, IdSupplyVoltageLabel, IdSupplyVoltage,
    IdErrorLabel, IdError, IdFlashGroup, IdModeLabel, IdMode, IdCurrentLabel, IdCurrent, IdDelayLabel,
    IdDelay, IdTimeOnLabel, IdTimeOn, IdCycleTimeLabel, IdCycleTime, IdDutyCycleLabel, IdDutyCycle,
    IdStart, IdStop, IdSave, IdControllerGroup, IdTriggerSourceLabel, IdTriggerSource, IdEdgeLabel,
    IdEdge, IdTriggerOutLabel, IdTriggerOut, IdReadyOutLabel, IdReadyOut, IdAutoStart, IdLogout,
};
// Controls that only apply in flash mode, with their labels; continuous mode (mode "1") is
// expected to disable all of them.
const int kFlashOnly[] = {IdDelay, IdDelayLabel, IdTimeOn, IdTimeOnLabel, IdCycleTime, IdCycleTimeLabel,
                          IdTriggerSource, IdTriggerSourceLabel, IdEdge, IdEdgeLabel, IdTriggerOut,
                          IdTriggerOutLabel, IdReadyOut, IdReadyOutLabel};

// Writes several parameter texts into the shared table at once; the dialog only shows them after a
// session or refresh message.
void Store(std::initializer_list<std::pair<int, const char*>> values) {
    for (const auto& [index, text] : values) SetParameterText(index, text);
}
}  // namespace

// A single dialog pointer is rebuilt for every test by init and freed by cleanup, so no widget
// state carries over between tests.
class MainDialogTest : public QObject {
    Q_OBJECT

    MainDialog* dialog = nullptr;

    // The four lookups find a template control by id and cast it to the widget or action type the
    // test needs; a wrong type or id gives null.
    QLineEdit* Edit(int id) { return FindControl<QLineEdit>(dialog, id); }
    QComboBox* List(int id) { return FindControl<QComboBox>(dialog, id); }
    QWidget* Control(int id) { return FindControl<QWidget>(dialog, id); }
    QAction* Menu(int id) { return FindControl<QAction>(dialog, id); }
    // As the worker does: the session flag first, then the message.
    void SendSession(bool open) {
        // The flag is written before the event is sent because sendEvent runs the dialog's handler
        // synchronously, and that handler reads the flag to decide whether to enable the controls.
        ControlBlock.loggedIn = open;
        AppMessageEvent event(open ? MsgSessionOpen : MsgSessionClosed, 0, 0);
        QCoreApplication::sendEvent(dialog, &event);
    }
    void SendParameter(unsigned message, int index) {
        // The parameter index travels in the event's first argument, widened to uintptr_t; the
        // second argument is unused here.
        AppMessageEvent event(message, static_cast<std::uintptr_t>(index), 0);
        QCoreApplication::sendEvent(dialog, &event);
    }
    // Every parameter is set to "0" and the Info slot is filled from a numbered string, giving the
    // state a logged-out worker leaves behind.
    void LoggedOutValues() {
        for (int i = 0; i < kParameterCount; ++i) SetParameterText(i, "0");
        // The Info slot takes its text from a string number rather than literal text.
        SetSessionTextFromString(SlotInfoLine, 139);
    }

private slots:
    // Runs once, so settings saved by one test run cannot affect window placement or choices in
    // this one.
    void initTestCase() { UseFreshSettings(); }
    void init() {
        // Clears ControlBlock flags, busy state and tables before the dialog is built, so its
        // constructor reads a neutral state.
        ResetSharedState();
        dialog = new MainDialog;
        dialog->show();
        // Waiting for exposure makes sure geometry and focus checks below run against a real
        // mapped window.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }
    void cleanup() {
        delete dialog;
        dialog = nullptr;
    }

    void template_controls_start_disabled_and_empty() {
        for (int id : kAllControls) {
            // The id goes into the failure message, so a missing or enabled control can be named
            // from the log.
            QVERIFY2(Control(id), qPrintable(QString::number(id)));
            QVERIFY2(!Control(id)->isEnabled(), qPrintable(QString::number(id)));
        }
        QVERIFY(FindControl<QPushButton>(dialog, kIdCancel)->isEnabled());
        QCOMPARE(FindControl<QPushButton>(dialog, kIdCancel)->text(), QStringLiteral("Exit"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("ZL-Config"));
        // The trigger-out list has six entries, so a stored value of 7 has no item to select.
        QCOMPARE(List(IdTriggerOut)->count(), 6);
        QCOMPARE(List(IdReadyOut)->itemText(5), QStringLiteral("pnp inverted"));
        QCOMPARE(List(IdMode)->itemText(1), QStringLiteral("Continuous"));
        // No mode is selected until a session or logged-out state fills it, so the index is -1
        // rather than 0.
        QCOMPARE(List(IdMode)->currentIndex(), -1);
        QCOMPARE(Edit(IdCurrent)->text(), QString());
        for (int id : {MenuOpen, MenuSave, MenuSaveAs, MenuCompare, MenuChangePassword, MenuFactorySettings, MenuLogout}) {
            QVERIFY(!Menu(id)->isEnabled());
        }
        for (int id : {MenuExit, MenuHelp, MenuAbout}) QVERIFY(Menu(id)->isEnabled());
        // Template positions in dialog units keep their proportions on screen.
        QWidget* info = Control(IdInfo);
        QWidget* error = Control(IdError);
        // The Info field must be between three and four times as wide as the Error field, which
        // checks the dialog-unit scaling keeps the template ratio.
        QVERIFY(info->width() > 3 * error->width() && info->width() < 4 * error->width());
        QCOMPARE(Control(IdCurrent)->x(), Control(IdDelay)->x());
        QVERIFY(Control(IdDelay)->y() > Control(IdCurrent)->y());
    }

    void logged_out_shows_zeros_and_not_connected_while_disabled() {
        LoggedOutValues();
        // A closed session with all-zero values still formats them: temperature as an integer,
        // voltage with one decimal and duty cycle with two.
        SendSession(false);
        QCOMPARE(Edit(IdInfo)->text(), QStringLiteral("Not connected!"));
        QCOMPARE(Edit(IdTemperature)->text(), QStringLiteral("0"));
        QCOMPARE(Edit(IdSupplyVoltage)->text(), QStringLiteral("0.0"));
        QCOMPARE(Edit(IdDutyCycle)->text(), QStringLiteral("0.00"));
        // A stored "0" selects the first entry of each list; for ready-out that entry is
        // "push-pull".
        for (int id : {IdMode, IdTriggerSource, IdEdge, IdTriggerOut, IdReadyOut}) QCOMPARE(List(id)->currentIndex(), 0);
        QCOMPARE(List(IdReadyOut)->currentText(), QStringLiteral("push-pull"));
        QVERIFY(!FindControl<QCheckBox>(dialog, IdAutoStart)->isChecked());
        for (int id : kAllControls) QVERIFY(!Control(id)->isEnabled());
        QVERIFY(Menu(MenuAbout)->isEnabled());
    }

    void display_forms_and_choices() {
        struct Case {
            const char* mode;
            const char* timeOn;
            const char* cycle;
            const char* volts;
            const char* triggerOut;
            const char* autoStart;
            // The duty and supply fields are QString so QCOMPARE compares them directly with the
            // edit text.
            QString duty;
            QString supply;
            int triggerIndex;
            bool ticked;
        };
        // Case one is continuous mode, where duty shows 100.00 whatever the times. Case two is
        // flash mode: 100 / 1000 gives 10.00, 1500 shows as 1.5, and trigger-out 7 is out of
        // range, so the index is -1. Case three has a zero cycle time, so duty is 0.00 and not a
        // division by zero; the empty voltage shows 0.0 and the empty auto-start leaves the box
        // unticked.
        const Case cases[] = {
            {"1", "100", "1000", "20000", "5", "1", "100.00", "20.0", 5, true},
            {"0", "100", "1000", "1500", "7", "0", "10.00", "1.5", -1, false},
            {"0", "100", "0", "", "0", "", "0.00", "0.0", 0, false},
        };
        for (const Case& c : cases) {
            Store({{ParamMode, c.mode}, {ParamTimeOn, c.timeOn}, {ParamCycleTime, c.cycle},
                   {ParamSupplyVoltage, c.volts}, {ParamTriggerOut, c.triggerOut}, {ParamAutoStart, c.autoStart}});
            // Each pass opens the session again, which redraws every field from the table without
            // a teardown in between.
            SendSession(true);
            QCOMPARE(Edit(IdDutyCycle)->text(), c.duty);
            QCOMPARE(Edit(IdSupplyVoltage)->text(), c.supply);
            QCOMPARE(List(IdTriggerOut)->currentIndex(), c.triggerIndex);
            QCOMPARE(FindControl<QCheckBox>(dialog, IdAutoStart)->isChecked(), c.ticked);
        }
    }

    void continuous_mode_disables_the_flash_only_controls() {
        // Only the mode is stored; all other parameters keep their reset values.
        Store({{ParamMode, "1"}});
        SendSession(true);
        QCOMPARE(List(IdMode)->currentText(), QStringLiteral("Continuous"));
        for (int id : kFlashOnly) QVERIFY2(!Control(id)->isEnabled(), qPrintable(QString::number(id)));
        for (int id : {IdMode, IdCurrent, IdDutyCycle, IdAutoStart, IdStart, IdTemperature, IdLogout}) {
            QVERIFY(Control(id)->isEnabled());
        }
        // Save as is available once logged in, since it writes the shown values to a file.
        QVERIFY(Menu(MenuSaveAs)->isEnabled());
        Store({{ParamMode, "0"}});
        // A single refresh of the mode parameter must re-enable the flash-only controls without a
        // new session message.
        SendParameter(MsgRefreshParameter, ParamMode);
        for (int id : kFlashOnly) QVERIFY(Control(id)->isEnabled());
        SendSession(false);
        // Closing the session disables every control, including the ones the mode change had just
        // enabled.
        for (int id : kAllControls) QVERIFY(!Control(id)->isEnabled());
        QCOMPARE(Edit(IdCurrent)->text(), QString());  // still the stored (empty) text
    }

    void refresh_parameter_updates_only_its_fields() {
        // The session shows On-time 100, Cycle 1000 and Current 5000. The table then changes, but
        // the fields must only follow a refresh for their own parameter.
        Store({{ParamTimeOn, "100"}, {ParamCycleTime, "1000"}, {ParamCurrent, "5000"}});
        SendSession(true);
        Store({{ParamTimeOn, "200"}, {ParamCurrent, "6000"}, {ParamStatusCurrent, "77"}, {ParamEcho, "1"}});
        // Refreshes for these indices must leave the Current and On-time fields alone, even though
        // both stored values changed.
        for (int index : {11, 14, 15, 16, 18, 41}) SendParameter(MsgRefreshParameter, index);
        QCOMPARE(Edit(IdCurrent)->text(), QStringLiteral("5000"));
        QCOMPARE(Edit(IdTimeOn)->text(), QStringLiteral("100"));
        SendParameter(MsgRefreshParameter, ParamTimeOn);
        // Refreshing On-time shows 200 and also redoes the duty cycle: 200 / 1000 is 20.00
        // percent. Current stays 5000 because it was never refreshed.
        QCOMPARE(Edit(IdTimeOn)->text(), QStringLiteral("200"));
        QCOMPARE(Edit(IdDutyCycle)->text(), QStringLiteral("20.00"));
        QCOMPARE(Edit(IdCurrent)->text(), QStringLiteral("5000"));
    }

    // Left on a button, Enter would press it: after a login or a load the keyboard is
    // at the first setting.
    void a_session_opens_with_the_keyboard_at_the_first_setting() {
        dialog->activateWindow();
        // Focus checks need the window to be active; the long timeout allows for slow window
        // managers.
        QVERIFY(QTest::qWaitForWindowActive(dialog, 20000));
        Control(kIdCancel)->setFocus();  // the Exit button
        SendSession(true);
        // QTRY_ polls because the focus can move in a later event-loop pass than the session
        // message.
        QTRY_VERIFY(List(IdMode)->hasFocus());
    }

    void focus_parameter_moves_the_focus_and_commits_the_edit_left() {
        Store({{ParamDelay, "100"}, {ParamTemperature, "35"}});
        SendSession(true);
        dialog->activateWindow();
        Edit(IdDelay)->setFocus();
        // setText changes the text without leaving the edit, so the value is only committed once
        // the focus leaves.
        Edit(IdDelay)->setText("250");
        // The focus message targets the temperature field. Leaving Delay on the way commits "250"
        // into the pending-write slot of ControlBlock.
        SendParameter(MsgFocusParameter, ParamTemperature);
        QTRY_VERIFY(Edit(IdTemperature)->hasFocus());
        QVERIFY(ControlBlock.writeRequest);
        QCOMPARE(ControlBlock.pendingWriteIndex, static_cast<std::int32_t>(ParamDelay));
        QCOMPARE(QByteArray(ControlBlock.pendingWriteText), QByteArray("250"));
    }

    void commits_hand_over_changes_and_revert_refused_ones() {
        Store({{ParamCurrent, "5000"}, {ParamAutoStart, "0"}, {ParamEdge, "0"}});
        SendSession(true);
        dialog->activateWindow();
        // Unchanged: nothing is sent.
        Edit(IdCurrent)->setFocus();
        // Return on an edit whose text matches the stored value raises no write request.
        QTest::keyClick(dialog, Qt::Key_Return);
        QVERIFY(!ControlBlock.writeRequest);
        // Changed while another request holds busy: the value stays as left and waits;
        // a session that ends first discards it and says so.
        QVERIFY(TryAcquireBusy());
        Edit(IdCurrent)->setFocus();
        Edit(IdCurrent)->setText("6000");
        QTest::keyClick(dialog, Qt::Key_Return);
        // The edit keeps the new text while it waits, and is not reset to the stored value.
        QCOMPARE(Edit(IdCurrent)->text(), QStringLiteral("6000"));
        FindControl<QCheckBox>(dialog, IdAutoStart)->click();
        QVERIFY(FindControl<QCheckBox>(dialog, IdAutoStart)->isChecked());
        QVERIFY(!ControlBlock.writeRequest);
        // The session ends before busy is released, so the waiting values cannot be handed over.
        ControlBlock.loggedIn = false;
        ReleaseBusy();
        SendSession(false);
        // Closing the session reverts both waiting values to the table (Current back to 5000,
        // auto-start unticked). The status bar counts the two discarded values.
        QCOMPARE(Edit(IdCurrent)->text(), QStringLiteral("5000"));
        QVERIFY(!FindControl<QCheckBox>(dialog, IdAutoStart)->isChecked());
        QCOMPARE(dialog->findChild<QStatusBar*>()->currentMessage(), QStringLiteral("Values not written: 2"));
        QTest::qWait(50);  // the hand-over that was due finds nothing waiting
        // Neither a write request nor a held busy lock may be left over from the discarded values.
        QVERIFY(!ControlBlock.writeRequest && !IsBusy());
        SendSession(true);
        // A choice is handed over as its position.
        List(IdEdge)->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand as a
        // user choice would. The choice is sent as its index text, "1".
        emit List(IdEdge)->activated(1);
        QVERIFY(ControlBlock.writeRequest);
        QCOMPARE(ControlBlock.pendingWriteIndex, static_cast<std::int32_t>(ParamEdge));
        QCOMPARE(QByteArray(ControlBlock.pendingWriteText), QByteArray("1"));
    }

    void enter_moves_to_the_next_control_and_commits() {
        Store({{ParamDelay, "100"}, {ParamTimeOn, "50"}});
        SendSession(true);
        dialog->activateWindow();
        Edit(IdDelay)->setFocus();
        QTRY_VERIFY(Edit(IdDelay)->hasFocus());
        // The typed digit lands after the existing "100", so the committed text is "1007".
        QTest::keyClicks(Edit(IdDelay), "7");
        QTest::keyClick(Edit(IdDelay), Qt::Key_Return);
        // Return acts like Tab: it commits the Delay edit and moves the focus to On-time.
        QTRY_VERIFY(Edit(IdTimeOn)->hasFocus());
        QCOMPARE(QByteArray(ControlBlock.pendingWriteText), QByteArray("1007"));
        QCOMPARE(ControlBlock.pendingWriteIndex, static_cast<std::int32_t>(ParamDelay));
        // Entering On-time selected its "50", so the rejected "x" changes nothing and "9" replaces
        // the selection.
        QTest::keyClicks(Edit(IdTimeOn), "x9");  // entering selected the text; digits only
        QCOMPARE(Edit(IdTimeOn)->text(), QStringLiteral("9"));
    }

    // Scrolling over the window must never change a value: only a focused list takes
    // the wheel (and then sends its new value, as any selection does).
    void the_wheel_changes_a_list_only_while_it_has_the_focus() {
        Store({{ParamEdge, "0"}});
        SendSession(true);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog, 20000));
        // Sends one notch downward (angle delta -120) to the centre of the target, straight to the
        // widget, without moving the mouse.
        auto wheel = [](QWidget* target) {
            QPointF at(target->width() / 2.0, target->height() / 2.0);
            QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &event);
        };
        Edit(IdCurrent)->setFocus();
        QTRY_VERIFY(Edit(IdCurrent)->hasFocus());
        // The list is not focused here, so the wheel must not change it or send anything.
        wheel(List(IdEdge));
        QCOMPARE(List(IdEdge)->currentIndex(), 0);
        QVERIFY(!ControlBlock.writeRequest);

        List(IdEdge)->setFocus();
        QTRY_VERIFY(List(IdEdge)->hasFocus());
        // Once focused, the same notch moves from entry 0 to entry 1 and sends "1" like any other
        // selection.
        wheel(List(IdEdge));
        QCOMPARE(List(IdEdge)->currentIndex(), 1);
        QVERIFY(ControlBlock.writeRequest);
        QCOMPARE(QByteArray(ControlBlock.pendingWriteText), QByteArray("1"));
    }

    // A menu takes the keyboard only for a moment: the edit still being typed in
    // commits when the focus really moves on, not when the menu opens.
    void opening_a_menu_does_not_commit_the_edit_being_typed_in() {
        Store({{ParamCurrent, "5000"}});
        SendSession(true);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog, 20000));
        Edit(IdCurrent)->setFocus();
        QTRY_VERIFY(Edit(IdCurrent)->hasFocus());
        Edit(IdCurrent)->setText("6000");
        auto* bar = FindControl<QMenuBar>(dialog, kMenuId);
        QAction* file = bar->actions().first();
        // Clicking the first menu bar title opens the File menu, which takes the keyboard focus
        // from the edit for a while.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(file).center());
        QTRY_VERIFY(file->menu()->isVisible());
        QVERIFY(!ControlBlock.writeRequest);
        // The first Escape closes the menu and the second leaves the menu bar, which gives the
        // focus back to the edit.
        QTest::keyClick(file->menu(), Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
        QTRY_VERIFY(!file->menu()->isVisible());
        QVERIFY(!ControlBlock.writeRequest);
        QCOMPARE(Edit(IdCurrent)->text(), QStringLiteral("6000"));

        // Moving the focus to another field is what commits the "6000" typed before the menu
        // opened.
        Edit(IdDelay)->setFocus();  // a real change of focus
        QVERIFY(ControlBlock.writeRequest);
        QCOMPARE(QByteArray(ControlBlock.pendingWriteText), QByteArray("6000"));
    }

    // What the program says back reaches a screen reader: the status bar holds a
    // notification that shows with each status and Info text (Orca speaks one as it
    // shows; the Orca trial on Xvfb hears it), and the unit going into error is said
    // there too, while its field keeps the number.
    void status_info_and_a_new_error_are_announced_in_the_status_bar() {
        auto* bar = dialog->findChild<QStatusBar*>();
        // Looks through the status bar's accessible children for the first one with the
        // Notification role and returns its name; the placeholder text makes a missing node show
        // in the failure.
        auto notice = [bar]() -> QString {
            QAccessibleInterface* barNode = QAccessible::queryAccessibleInterface(bar);
            for (int i = 0; i < barNode->childCount(); ++i) {
                QAccessibleInterface* child = barNode->child(i);
                if (child->role() == QAccessible::Notification) return child->text(QAccessible::Name);
            }
            return QStringLiteral("(no notification)");
        };
        LoggedOutValues();
        SendSession(true);
        // The numbered status message is formatted with the file name, giving "set.xml not saved".
        SetStatusText(180, "set.xml");
        SendParameter(MsgShowStatus, 0);
        QCOMPARE(notice(), QStringLiteral("set.xml not saved"));
        SetSessionText(SlotInfoLine, u"Firmware-Version ZL-500-40K 1.10");
        // An Info line is announced through the notification but does not replace the status bar
        // message.
        SendParameter(MsgShowInfoLine, 0);
        QCOMPARE(notice(), QStringLiteral("Firmware-Version ZL-500-40K 1.10"));
        QCOMPARE(bar->currentMessage(), QStringLiteral("set.xml not saved"));
        SetParameterText(ParamError, "1");
        // A change to a nonzero error both replaces the status message and is announced, while the
        // Error field itself keeps the plain number.
        SendParameter(MsgRefreshParameter, ParamError);
        QCOMPARE(bar->currentMessage(), QStringLiteral("The controller reports Error 1"));
        QCOMPARE(notice(), QStringLiteral("The controller reports Error 1"));
        QCOMPARE(Edit(IdError)->text(), QStringLiteral("1"));
        SendParameter(MsgShowStatus, 0);
        // The error is still 1, so this refresh must not announce it again over the status shown
        // just before.
        SendParameter(MsgRefreshParameter, ParamError);  // still 1: said once
        QCOMPARE(bar->currentMessage(), QStringLiteral("set.xml not saved"));
    }

    // Logging out disables the controls one by one: the focus moves once, not from
    // each to the next about to go.
    void disabling_the_controls_moves_the_focus_once() {
        LoggedOutValues();
        SendSession(true);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        Control(IdMode)->setFocus();
        QTRY_VERIFY(Control(IdMode)->hasFocus());
        int moves = 0;
        // Counts every focus change in the application while the session closes; the connection is
        // removed right after so later tests are not counted.
        auto counter = connect(qApp, &QApplication::focusChanged, [&moves] { ++moves; });
        SendSession(false);
        disconnect(counter);
        // Exactly one move is expected, and it lands on the Exit button, which stays enabled.
        QCOMPARE(moves, 1);
        QVERIFY(FindControl<QPushButton>(dialog, kIdCancel)->hasFocus());
    }

    // Under the template's controls, which keep their places: the window grows by the
    // bar, which shows the last action's outcome and the port in use; the title names
    // the file saved or loaded last.
    void the_status_bar_and_title_show_the_last_action_the_port_and_the_file() {
        QWidget* client = Control(IdInfo)->parentWidget();
        auto* bar = dialog->findChild<QStatusBar*>();
        QVERIFY(bar);
        // The window height must be the sum of menu bar, template client area and status bar, so
        // the bar adds space and does not cover the template.
        QCOMPARE(dialog->height(), FindControl<QMenuBar>(dialog, kMenuId)->height() + client->height() + bar->height());
        QVERIFY(bar->geometry().top() >= client->geometry().bottom());

        // This status takes the file name and two counts, giving "Loaded set.xml: 12 values sent,
        // 1 refused".
        SetStatusText(181, "set.xml", 12, 1);
        SetCurrentFile("/home/lab/set.xml");
        SendParameter(MsgShowStatus, 0);
        QCOMPARE(bar->currentMessage(), QStringLiteral("Loaded set.xml: 12 values sent, 1 refused"));
        // Only the file name of the current path goes in the title, in front of the program name.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("set.xml - ZL-Config"));
        // An empty current file brings the title back to the plain program name on the next status
        // message.
        SetCurrentFile("");
        SendParameter(MsgShowStatus, 0);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("ZL-Config"));

        SetSessionText(SlotPortName, u"COM34");
        SendSession(true);
        auto labels = bar->findChildren<QLabel*>();
        // The port label lives in the status bar; the test only requires that one of its labels
        // shows the name with its device and description.
        bool shown = std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
            return l->text() == QStringLiteral("COM34: /dev/ttyUSB1 - USB serial");
        });
        QVERIFY(shown);
    }

    // Alt and a letter opens a menu; the usual keys run Open, Save, Save as, Exit and
    // help; each value field says its unit and range, from the help text.
    void menus_have_mnemonics_and_shortcuts_and_fields_say_their_range() {
        auto* bar = FindControl<QMenuBar>(dialog, kMenuId);
        QStringList titles;
        for (QAction* menu : bar->actions()) titles << menu->text();
        QCOMPARE(titles, QStringList({"&File", "&Controller", "&View", "&Help"}));
        const std::pair<int, const char*> keys[] = {{MenuOpen, "Ctrl+O"}, {MenuSave, "Ctrl+S"},
                                                    {MenuSaveAs, "Ctrl+Shift+S"}, {MenuExit, "Ctrl+Q"},
                                                    {MenuHelp, "F1"}};
        for (const auto& [id, sequence] : keys) QCOMPARE(Menu(id)->shortcut(), QKeySequence(QString::fromLatin1(sequence)));
        // Each item has one letter of its own in its menu; the texts stay as they are.
        for (QAction* menu : bar->actions()) {
            QSet<QChar> letters;
            for (QAction* item : menu->menu()->actions()) {
                if (item->isSeparator()) continue;
                const QString text = item->text();
                const auto at = text.indexOf(QLatin1Char('&'));
                // Each item text needs exactly one '&' with a character after it, so every item
                // has a mnemonic.
                QVERIFY2(at >= 0 && text.count(QLatin1Char('&')) == 1 && at + 1 < text.size(), qPrintable(text));
                // Mnemonic letters are compared in lower case, since Alt+A and Alt+a are the same
                // key.
                QVERIFY2(!letters.contains(text[at + 1].toLower()), qPrintable(text));
                letters.insert(text[at + 1].toLower());
                QString shown = text;
                shown.remove(at, 1);
                // Each action carries its template id as a property, which is used to find the
                // template entry and compare its text with the '&' removed.
                const int id = item->property("controlId").toInt();
                const auto* entry = std::find_if(kMainMenu, kMainMenu + kMainMenuCount,
                                                 [id](const MenuItemTemplate& t) { return t.id == id; });
                QVERIFY(entry != kMainMenu + kMainMenuCount);
                QCOMPARE(shown, QString::fromUtf16(entry->text));
            }
        }
        QCOMPARE(Menu(MenuSaveAs)->text(), QStringLiteral("Save &as..."));

        // View > Trend opens while logged out, on what the last session recorded.
        Menu(MenuTrend)->trigger();
        // The trend window is looked up by object name and must open even though no session is
        // active.
        auto* trend = dialog->findChild<QWidget*>(QStringLiteral("trend"));
        QVERIFY(trend && trend->isVisible());
        trend->hide();

        // Help > User guide: the guide shipped with the program, in a window of its own.
        Menu(MenuUserGuide)->trigger();
        auto* guide = dialog->findChild<QTextBrowser*>(QStringLiteral("userGuide"));
        QVERIFY(guide && guide->isVisible());
        // Each topic title is checked in the guide's plain text, so the right document was loaded.
        for (const char* topic : {"Connecting", "Ports", "Editing values", "Files", "Console traffic", "The command line"}) {
            QVERIFY2(guide->toPlainText().contains(QString::fromLatin1(topic)), topic);
        }

        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog, 20000));
        QTest::keyClick(dialog, Qt::Key_F1);
        QVERIFY(ControlBlock.helpRequest);
        // The answerer says No to any message box, so the Ctrl+Q close question is recorded while
        // the dialog stays open.
        BoxAnswerer answerer(QMessageBox::No);
        QTest::keyClick(dialog, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(answerer.Seen().size(), 1);
        QCOMPARE(answerer.Seen()[0].text, QStringLiteral("Close ZL-Config?"));

        // The tooltips give the unit and allowed range in brackets.
        QCOMPARE(Edit(IdCurrent)->toolTip(), QStringLiteral("Set LED current in mA [100...20000]"));
        QCOMPARE(Edit(IdCycleTime)->toolTip(), QStringLiteral("Set repetition rate (cycle time) in us [100...60000000]"));
        QCOMPARE(List(IdMode)->toolTip(), QStringLiteral("Select flash-mode [0] or continuous-mode [1]"));
        QCOMPARE(Control(IdSave)->toolTip(),
                 QStringLiteral("Check the settings and store them in the unit (File > Save writes a file)"));
        for (int id : {IdDelay, IdTimeOn, IdTriggerSource, IdEdge, IdTriggerOut, IdReadyOut, IdAutoStart, IdDutyCycle,
                       IdStart, IdStop}) {
            QVERIFY2(!Control(id)->toolTip().isEmpty(), qPrintable(QString::number(id)));
        }
    }

    // The frame's top line runs through a group box's title, as the templates draw it.
    void group_box_titles_sit_on_the_frame_line() {
        auto* group = FindControl<QGroupBox>(dialog, IdFlashGroup);
        // Builds the same style option the group box paints with, so the style reports the frame
        // and title rectangles it really uses.
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        QRect frame = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, group);
        QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        // The frame top must fall strictly inside the title's height, so the line runs through the
        // text.
        QVERIFY2(frame.top() > label.top() && frame.top() < label.bottom(),
                 qPrintable(QStringLiteral("frame top %1, title %2..%3").arg(frame.top()).arg(label.top()).arg(label.bottom())));
    }

    // View > Console traffic: the lines sent and received, with time and direction,
    // collected from the start; it can be cleared and saved.
    // The traffic window goes where the shared placement puts it (its own table has the
    // cases): on the offscreen screen, with room neither beside nor below the main
    // dialog, cascaded a step down and right of it, whole on the screen.
    void the_traffic_window_is_placed_beside_the_main_dialog() {
        auto* traffic = dialog->findChild<TrafficWindow*>();
        QVERIFY(traffic && !traffic->isVisible());
        const QRect screen = dialog->screen()->availableGeometry();
        // Moving the dialog near the top-left corner leaves no room beside it, which the next
        // check confirms against the traffic window's minimum width plus a margin.
        dialog->move(screen.left() + 40, screen.top() + 30);
        const QRect main = dialog->frameGeometry();
        QVERIFY2(screen.right() - main.right() < traffic->minimumSizeHint().width() + 8 &&
                     main.left() - screen.left() < traffic->minimumSizeHint().width() + 8,
                 qPrintable(QStringLiteral("a screen %1 wide has room beside %2").arg(screen.width()).arg(main.width())));
        Menu(MenuTraffic)->trigger();
        QVERIFY(traffic->isVisible());
        // With no room beside or below, the window cascades 32 pixels right and down from the
        // dialog's frame corner and must still fit on the screen.
        QCOMPARE(traffic->frameGeometry().topLeft(), main.topLeft() + QPoint(32, 32));
        QVERIFY(screen.contains(traffic->frameGeometry()));
        traffic->hide();
    }

    void the_traffic_window_shows_the_console_lines_live() {
        // Draining the shared traffic buffer first means only the two lines logged below reach the
        // window.
        TrafficLine stale[kTrafficCapacity];
        TakeTraffic(stale, kTrafficCapacity);
        auto* traffic = dialog->findChild<TrafficWindow*>();
        QVERIFY(traffic && !traffic->isVisible());
        LogSent("/Config/Current 5000\n", false);
        LogReceived("<VAL> Current 5000");
        auto* list = traffic->findChild<QListView*>(QStringLiteral("lines"));
        QVERIFY(list);
        auto rows = [list] {
            QStringList texts;
            for (int row = 0; row < list->model()->rowCount(); ++row) texts << list->model()->index(row, 0).data().toString();
            return texts;
        };
        // Lines are collected while the window is hidden; a received line shows as "<" and its
        // text.
        QTRY_VERIFY_WITH_TIMEOUT(rows().join('\n').contains(QStringLiteral("< <VAL> Current 5000")), 20000);  // while hidden too
        // A sent line shows as time to the millisecond, ">" and the text, with the trailing
        // newline removed.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d > /Config/Current 5000$")).match(rows()[0]).hasMatch());
        Menu(MenuTraffic)->trigger();
        QVERIFY(traffic->isVisible());
        LogReceived("<VAL> Delay 7");
        QTRY_VERIFY_WITH_TIMEOUT(rows().join('\n').contains(QStringLiteral("< <VAL> Delay 7")), 20000);

        // The process id in the name keeps concurrent runs from using the same temporary file.
        QString path = QDir::tempPath() + QStringLiteral("/zl-traffic-%1.txt").arg(QCoreApplication::applicationPid());
        QVERIFY(traffic->SaveTo(path));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved file ends each line with CR LF.
        QVERIFY(saved.readAll().contains("> /Config/Current 5000\r\n"));
        saved.remove();

        // Rows are selected and copied as text.
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
        list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
        list->setFocus();
        QTest::keySequence(list, QKeySequence::Copy);
        // Copying the selection puts each selected row on the clipboard followed by a newline,
        // including the last row.
        QCOMPARE(QApplication::clipboard()->text(), rows()[0] + '\n' + rows()[1] + '\n');
        traffic->Clear();
        QCOMPARE(list->model()->rowCount(), 0);
    }

    // At the end the view follows the newest line; scrolled up, the reader keeps the
    // rows he reads, also once the history is full and the oldest make way.
    void the_traffic_view_follows_the_newest_line_only_while_at_its_end() {
        auto* traffic = dialog->findChild<TrafficWindow*>();
        auto* list = traffic->findChild<QListView*>(QStringLiteral("lines"));
        traffic->show();
        QVERIFY(QTest::qWaitForWindowExposed(traffic));
        auto line = [](int n) {
            TrafficLine l{};
            // Each line gets its own increasing time and the text "line n", so rows can be matched
            // by number.
            l.timeMs = 1767225600000LL + n;
            l.direction = TrafficDirection::Received;
            std::snprintf(l.text, sizeof l.text, "line %d", n);
            return l;
        };
        auto add = [&](int from, int count) {
            std::vector<TrafficLine> lines;
            for (int n = from; n < from + count; ++n) lines.push_back(line(n));
            // Lines go straight into the window, not through the console buffer; processEvents
            // lets the view lay out and scroll before the checks.
            traffic->AddLines(lines.data(), count);
            QCoreApplication::processEvents();
        };
        // The row under the viewport's top-left pixel gives the first visible line.
        auto top = [list] { return list->indexAt(QPoint(1, 1)).data().toString(); };
        auto inSight = [list](int row) {
            return list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0)).center());
        };
        add(0, 500);
        QTRY_VERIFY(inSight(499));
        add(500, 10);
        QTRY_VERIFY(inSight(509));
        // Following the end scrolls the view, so an early row such as 400 is out of sight.
        QVERIFY(!inSight(400));

        list->scrollTo(list->model()->index(100, 0), QAbstractItemView::PositionAtTop);
        QTRY_VERIFY(top().endsWith(QStringLiteral("< line 100")));
        add(510, 10);
        QVERIFY(top().endsWith(QStringLiteral("< line 100")));
        // Full: the reader at line 1100 keeps it in sight while the oldest 1000 make way.
        add(520, TrafficHistory::kCapacity - 520);
        list->scrollTo(list->model()->index(1100, 0), QAbstractItemView::PositionAtTop);
        QTRY_VERIFY(top().endsWith(QStringLiteral("< line 1100")));
        add(TrafficHistory::kCapacity, 1000);
        QCOMPARE(list->model()->rowCount(), TrafficHistory::kCapacity);
        QTRY_VERIFY(top().endsWith(QStringLiteral("< line 1100")));

        // Rows selected at the end stay in place while lines come and the oldest make
        // way.
        list->scrollToBottom();
        QTRY_VERIFY(inSight(TrafficHistory::kCapacity - 1));
        const QString last = list->model()->index(TrafficHistory::kCapacity - 1, 0).data().toString();
        list->selectionModel()->select(list->model()->index(TrafficHistory::kCapacity - 1, 0),
                                       QItemSelectionModel::ClearAndSelect);
        const QString before = top();
        // Fifty new lines push the selected last row up 50 places to kCapacity - 51. The view must
        // not follow the end while a row is selected.
        add(TrafficHistory::kCapacity + 1000, 50);
        QCoreApplication::processEvents();
        QVERIFY(inSight(TrafficHistory::kCapacity - 51));
        QCOMPARE(list->model()->index(TrafficHistory::kCapacity - 51, 0).data().toString(), last);
        QCOMPARE(top(), before);
        // Unselected and back at the end, it follows again.
        list->selectionModel()->clearSelection();
        list->scrollToBottom();
        // With nothing selected and the view at the end, it must follow the newest line again.
        add(TrafficHistory::kCapacity + 1050, 10);
        QTRY_VERIFY(inSight(TrafficHistory::kCapacity - 1));
        traffic->Clear();
        traffic->hide();
    }

    // A save cut short (here by a file-size limit, as on a full disk) leaves the file
    // that was there as it was.
    void a_traffic_save_that_fails_keeps_the_old_file() {
        auto* traffic = dialog->findChild<TrafficWindow*>();
        // Two hundred lines come to several thousand bytes when saved, well above the 1000-byte
        // limit set below.
        for (int i = 0; i < 200; ++i) LogSent("/Config/Current 5000\n", false);
        // Moves the logged lines from the console buffer into the window so the save has them to
        // write.
        traffic->TakeLines();
        const QString path = QDir::tempPath() + QStringLiteral("/zl-traffic-kept-%1.txt").arg(QCoreApplication::applicationPid());
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old traffic\n");
        }
        // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process, so that
        // signal is handled before the limit is lowered.
        IgnoreFileSizeSignal();
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        rlimit tiny = limit;
        tiny.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &tiny);
        const bool saved = traffic->SaveTo(path);
        // The original limit is restored at once, so only this save runs under the small cap.
        setrlimit(RLIMIT_FSIZE, &limit);
        QVERIFY(!saved);
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the old traffic\n"));
        // Hidden files are included, so a leftover temporary file from the failed save would make
        // the count go above one.
        QCOMPARE(QDir(QDir::tempPath()).entryList({QStringLiteral("*zl-traffic-kept*")}, QDir::Files | QDir::Hidden).size(), 1);
        kept.remove();
        traffic->Clear();
    }

    void buttons_and_menu_raise_their_requests() {
        SendSession(true);
        // Each button is paired with the ControlBlock flag its click must raise; the flags are
        // read with load().
        const std::pair<int, RequestFlag*> buttons[] = {
            {IdStart, &ControlBlock.startRequest}, {IdStop, &ControlBlock.stopRequest},
            {IdSave, &ControlBlock.saveRequest}, {IdLogout, &ControlBlock.logoutRequest}};
        for (const auto& [id, flag] : buttons) {
            FindControl<QPushButton>(dialog, id)->click();
            QVERIFY(flag->load());
        }
        // Clears the flags the buttons raised, so each menu item must raise its own.
        ResetSharedState();
        ControlBlock.loggedIn = true;  // still in the session: only the flags are cleared
        const std::pair<int, RequestFlag*> items[] = {
            {MenuChangePassword, &ControlBlock.passwordDialogRequest}, {MenuLogout, &ControlBlock.logoutRequest},
            {MenuHelp, &ControlBlock.helpRequest}, {MenuAbout, &ControlBlock.aboutRequest}};
        for (const auto& [id, flag] : items) {
            Menu(id)->trigger();
            QVERIFY(flag->load());
        }
    }

    void factory_reset_and_exit_ask_first() {
        SendSession(true);
        BoxAnswerer answerer(QMessageBox::No);
        // With No as the answer, the factory reset request must not be raised.
        Menu(MenuFactorySettings)->trigger();
        QVERIFY(!ControlBlock.factoryResetRequest);
        answerer.SetAnswer(QMessageBox::Yes);
        Menu(MenuFactorySettings)->trigger();
        QVERIFY(ControlBlock.factoryResetRequest);
        QCOMPARE(answerer.Seen().size(), 2);
        QCOMPARE(answerer.Seen()[0].text, QStringLiteral("Reset all Parameters to Factory Settings?"));
        QCOMPARE(answerer.Seen()[0].icon, QMessageBox::Question);
        QCOMPARE(answerer.Seen()[0].defaultButton, QMessageBox::No);  // an Enter by habit wipes nothing

        // Escape, the Exit button, the close box and File > Exit all ask; No keeps all.
        answerer.SetAnswer(QMessageBox::No);
        answerer.Clear();
        // Escape, the Exit button, the window close and File > Exit each show the same close
        // question; with No the dialog stays visible after all four.
        QTest::keyClick(dialog, Qt::Key_Escape);
        FindControl<QPushButton>(dialog, kIdCancel)->click();
        dialog->close();
        Menu(MenuExit)->trigger();
        QCOMPARE(answerer.Seen().size(), 4);
        for (const SeenBox& box : answerer.Seen()) {
            QCOMPARE(box.caption, QStringLiteral("ZL-Config"));
            QCOMPARE(box.text, QStringLiteral("Close ZL-Config?"));
            QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        }
        QVERIFY(dialog->isVisible());
    }

    void a_pending_notice_shows_in_one_warning_box_on_top() {
        BoxAnswerer answerer(QMessageBox::Ok);
        // The notice message with nothing queued must show no box.
        SendParameter(MsgShowNotice, 0);  // nothing pending: no box
        QCOMPARE(answerer.Seen().size(), 0);
        AppendNotice(148);
        // Two notices queued before one message appear in a single warning box, joined by a
        // newline, and the queue is empty afterwards.
        AppendNotice(149);
        SendParameter(MsgShowNotice, 0);
        QCOMPARE(answerer.Seen().size(), 1);
        QCOMPARE(answerer.Seen()[0].text, QStringLiteral("Unable to open COM-port\nUnable to set COM-port setting"));
        QCOMPARE(answerer.Seen()[0].icon, QMessageBox::Warning);
        QCOMPARE(answerer.Seen()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(answerer.Seen()[0].onTop);
        QVERIFY(!NoticePending());
    }
};

// Creates the application object and runs the private slots in order, with init and cleanup around
// each test.
QTEST_MAIN(MainDialogTest)
#include "MainDialogTest.moc"
