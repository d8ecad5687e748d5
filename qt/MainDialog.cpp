/*
 * Builds the main dialog: a menu bar above the template's controls and a status bar below them,
 * plus the traffic and trend windows it owns. Button clicks, list choices, menu actions and
 * leaving a value edit all go to the MainDialogLogic member logic. Worker messages forwarded by
 * the hidden window arrive as AppMessageEvents and also go to logic. Logic answers through the
 * display methods here, and status text is also announced to screen readers through an invisible
 * notice widget.
 */
#include "qt/MainDialog.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/DeviceNames.h"
#include "platform/MessageSink.h"
#include "platform/SerialPorts.h"
#include "state/ControlBlock.h"
#include "state/ParameterTable.h"
#include "state/SessionTexts.h"
#include "state/StatusLine.h"
#include "state/TextOps.h"
#include "qt/AppMessage.h"
#include "qt/CompareDialog.h"
#include "state/ParameterDisplay.h"
#include "qt/DialogBuilder.h"
#include "qt/FileChoosers.h"
#include "qt/MessageBoxes.h"
#include "qt/Placement.h"
#include "qt/Remembered.h"
#include "qt/TrafficWindow.h"
#include "qt/TrendWindow.h"
#include "qt/UserGuide.h"

namespace {
bool IsPassingFocus(Qt::FocusReason reason) {
    return reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
}

// A screen reader speaks a notification as it shows (one in a status bar as that
// bar's news); a changed name of anything but the focus it keeps to itself.
QAccessibleInterface* NoticeAccessible(const QString&, QObject* object) {
    // Null for anything else lets Qt try its other accessibility factories.
    if (!object || !object->isWidgetType() || object->objectName() != QLatin1String("notice")) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
}
}  // namespace

MainDialog::MainDialog(QWidget* owner) : TemplateDialog(owner) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar = BuildMainMenu(this);
    layout->setMenuBar(menuBar);
    auto* client = new QWidget(this);
    layout->addWidget(client);
    BuildDialog(*FindDialogTemplate(DialogMain), this, client);
    // Below the template's controls, which keep their places: the window grows by it.
    statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    portLabel = new QLabel(statusBar);
    portLabel->setObjectName(QStringLiteral("port"));
    portLabel->setContentsMargins(0, 0, 6, 0);
    statusBar->addPermanentWidget(portLabel);
    // The static makes the factory install only once per process, however many main dialogs are
    // built.
    static const bool noticeKnown = (QAccessible::installFactory(NoticeAccessible), true);
    (void)noticeKnown;
    // The notice widget has zero size and is never seen; only its accessible name carries the
    // text.
    notice = new QWidget(statusBar);  // drawn by nobody: the bar shows the text
    notice->setObjectName(QStringLiteral("notice"));
    notice->setGeometry(0, 0, 0, 0);
    layout->addWidget(statusBar);
    // SetFixedSize makes the window follow its layout, so it fits the menu, the fixed client and
    // the status bar exactly.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    traffic = new TrafficWindow(this);
    trend = new TrendWindow(this);
    // The lists are filled before Connect, and activated signals come only from user choices
    // anyway.
    logic.FillChoiceLists();
    logic.RecallFastDialogue();
    Connect();
    for (QWidget* control : client->findChildren<QWidget*>()) {
        // Controls without a controlId read as id 0.
        const std::u16string tip = MainDialogLogic::ControlTip(control->property("controlId").toInt());
        if (!tip.empty()) control->setToolTip(QString::fromStdU16String(tip));
    }
}

MainDialog::~MainDialog() { Remembered::SetMainPosition(pos()); }

void MainDialog::ShowStatus(const char16_t* status, const char16_t* title) {
    statusBar->showMessage(QString::fromUtf16(status));
    setWindowTitle(QString::fromUtf16(title));
    Announce(status);
}

void MainDialog::Announce(const char16_t* text) {
    const QString said = QString::fromUtf16(text);
    // Empty status text is shown but not announced.
    if (said.isEmpty()) return;
    notice->setAccessibleName(said);
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent announcement(statusBar, said);
    QAccessible::updateAccessibility(&announcement);
#endif
}

void MainDialog::ShowPortInUse(const char16_t* text) {
    portLabel->setText(QString::fromUtf16(text));
    // The status bar gives a permanent widget only the width it asked for when added.
    portLabel->setMinimumWidth(portLabel->sizeHint().width());
}

// The id must exist in the menu; FindControl returns null otherwise.
void MainDialog::EnableMenuItem(int id, bool enable) { FindControl<QAction>(menuBar, id)->setEnabled(enable); }

void MainDialog::CheckMenuItem(int id, bool checked) { FindControl<QAction>(menuBar, id)->setChecked(checked); }

void MainDialog::Connect() {
    // Each id is braced to int so that the list has one element type.
    for (int id : {int{IdStart}, int{IdStop}, int{IdSave}, int{IdLogout}, kIdCancel}) {
        connect(FindControl<QPushButton>(this, id), &QPushButton::clicked, this, [this, id] { logic.Command(id); });
    }
    for (const ParameterList& list : kParameterLists) {
        int control = list.control;
        // activated fires only on a user's choice, not when code sets the index.
        connect(FindControl<QComboBox>(this, control), QOverload<int>::of(&QComboBox::activated), this,
                [this, control](int) { logic.ChoiceMade(control); });
    }
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        // Only value edits get the focus filter that commits them.
        if (MainDialogLogic::IsValueEdit(edit->property("controlId").toInt())) edit->installEventFilter(this);
    }
    connect(FindControl<QCheckBox>(this, IdAutoStart), &QCheckBox::clicked, this, [this] { logic.AutoStartClicked(); });
    for (QAction* action : menuBar->findChildren<QAction*>()) {
        bool ok = false;
        int id = action->property("controlId").toInt(&ok);
        // Actions without a controlId, such as the menus' own title actions, give ok false and
        // stay unconnected.
        if (ok) connect(action, &QAction::triggered, this, [this, id] { logic.Command(id); });
    }
}

void MainDialog::ShowBeside(QWidget* window) {
    // A window that is already showing is not moved, so it stays where the user put it.
    if (!window->isVisible()) {
        // Beside the main dialog, never over it or another window read beside it where
        // the screen has room.
        MoveAlongside(window, this);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void MainDialog::ShowWindow(int menuId) {
    switch (menuId) {
        case MenuTraffic: ShowBeside(traffic); break;
        case MenuTrend: ShowBeside(trend); break;
        case MenuUserGuide: ShowUserGuide(this); break;
        default: break;
    }
}

void MainDialog::ShowComparison(const std::string& path) {
    CompareDialog dialog(QFile::decodeName(path.c_str()), this);
    dialog.exec();
}

// Ends the message loop; RunApplication then sets quit and joins the worker.
void MainDialog::EndProgram() { QCoreApplication::exit(0); }

void MainDialog::ServeWaitingSoon() {
    // The zero-delay timer runs ServeWaiting only after the current event's handling has finished.
    QTimer::singleShot(0, this, [this] { logic.ServeWaiting(); });
}

void MainDialog::customEvent(QEvent* event) {
    if (event->type() != AppMessageEvent::Type()) return;
    auto* message = static_cast<AppMessageEvent*>(event);
    // Only wParam reaches the logic; lParam is not passed on.
    logic.HandleMessage(message->message, message->wParam);
}

void MainDialog::closeEvent(QCloseEvent* event) {
    event->ignore();  // only the exit question ends the program
    logic.Command(kIdCancel);
}

bool MainDialog::eventFilter(QObject* watched, QEvent* event) {
    // A menu or a popup takes the keyboard only for a moment; the edit is still being
    // typed in and commits on a real change of focus.
    if (event->type() == QEvent::FocusOut) {
        // The second argument is true for a real change of focus and false when a menu or popup
        // only borrows the keyboard.
        logic.EditLeft(watched->property("controlId").toInt(),
                       !IsPassingFocus(static_cast<QFocusEvent*>(event)->reason()));
    }
    // The event is never consumed here, so the edit still gets its focus-out.
    return QDialog::eventFilter(watched, event);
}
