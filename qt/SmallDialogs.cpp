/*
 * Builds the login, password, About and Help dialogs from their templates and wires their buttons
 * to the shared logic each dialog holds. Cancel and the window's own close both end in closeEvent,
 * which refuses the close and leaves to the logic or a close function whether the window goes
 * away. The login drop-down shows each port's device, kept in the tool-tip role, and its list is
 * widened so the longest entry fits.
 */
#include "qt/SmallDialogs.h"

#include <algorithm>
#include <functional>

#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "platform/SerialPorts.h"
#include "resources/StringTable.h"
#include "state/ControlBlock.h"
#include "state/SessionTexts.h"
#include "state/TextOps.h"
#include "qt/DialogBuilder.h"
#include "qt/MessageBoxes.h"
#include "qt/Remembered.h"

namespace {
// The drop-down names each port's device beside its COM name.
class PortEntryDelegate : public QStyledItemDelegate {
public:
    // Parented to the combo box, which deletes the delegate along with itself.
    explicit PortEntryDelegate(QComboBox* ports) : QStyledItemDelegate(ports), ports(ports) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only the painted text changes; the item's own text, which the closed field shows, stays
        // as stored.
        option->text = PortEntryText(ports, index.row());
    }

private:
    const QComboBox* ports;
};

void OnClick(QDialog* dialog, int id, const std::function<void()>& action) {
    QObject::connect(FindControl<QPushButton>(dialog, id), &QPushButton::clicked, dialog, action);
}
}  // namespace

QString PortEntryText(const QComboBox* ports, int row) {
    // With no device text the row shows just its item text; an item "A" with device "B" shows "A -
    // B".
    const QString device = ports->itemData(row, Qt::ToolTipRole).toString();
    return device.isEmpty() ? ports->itemText(row) : ports->itemText(row) + QStringLiteral(" - ") + device;
}

LoginDialog::LoginDialog(QWidget* owner) : TemplateDialog(owner) {
    BuildDialog(*FindDialogTemplate(DialogLogin), this, this);
    // The width loop below measures whatever rows the combo box holds after Fill.
    logic.Fill();
    auto* ports = FindControl<QComboBox>(this, IdComPort);
    ports->setItemDelegate(new PortEntryDelegate(ports));
    int widest = 0;
    for (int i = 0; i < ports->count(); ++i) {
        widest = std::max(widest, ports->fontMetrics().horizontalAdvance(PortEntryText(ports, i)));
    }
    // The open list may be wider than the field: the widest entry plus two average characters and
    // 8 pixels, e.g. 200 + 2 * 7 + 8 = 222.
    ports->view()->setMinimumWidth(widest + 2 * ports->fontMetrics().averageCharWidth() + 8);
    OnClick(this, kIdOk, [this] { logic.Submit(); });
    OnClick(this, kIdCancel, [this] { close(); });
}
void LoginDialog::closeEvent(QCloseEvent* event) {
    // The close is always refused; only when logic.Close() returns true does the event loop end,
    // with code 0, instead of the dialog hiding.
    event->ignore();
    if (logic.Close()) QCoreApplication::exit(0);
}

PasswordDialog::PasswordDialog(QWidget* owner) : TemplateDialog(owner) {
    BuildDialog(*FindDialogTemplate(DialogPassword), this, this);
    logic.Fill();
    // A longer password is not typed only to be cut without a word.
    for (int id : {IdCurrentPassword, IdNewPassword, IdNewPasswordAgain}) {
        // Each of the three edits stops taking characters at kPasswordLength.
        FindControl<QLineEdit>(this, id)->setMaxLength(kPasswordLength);
    }
    OnClick(this, kIdOk, [this] { logic.Submit(); });
    OnClick(this, kIdCancel, [this] { close(); });
}

void PasswordDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    logic.Close();
}

AboutDialog::AboutDialog(QWidget* owner) : TemplateDialog(owner) {
    const DialogTemplate& tmpl = *FindDialogTemplate(DialogAbout);
    BuildDialog(tmpl, this, this);
    // A temporary view over this dialog's widgets lets the shared FillAboutBox set their texts.
    WidgetView view(this);
    FillAboutBox(view);
    auto* picture = findChild<QLabel*>(QStringLiteral("picture"));
    QPixmap logo(QStringLiteral(":/images/logo.bmp"));
    // The logo is scaled to the label's size as the template made it, keeping its proportions.
    picture->setPixmap(logo.scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    OnClick(this, kIdOk, [this] { close(); });
}

void AboutDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    CloseAboutBox();
}

HelpDialog::HelpDialog(QWidget* owner) : TemplateDialog(owner) {
    BuildDialog(*FindDialogTemplate(DialogHelp), this, this);
    auto* text = FindControl<QPlainTextEdit>(this, IdHelpText);
    // The text's CR LF line ends would show as stray characters.
    text->setPlainText(LoadQString(116).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The text is long: the window may be made larger (or smaller), the text follows.
    margin = text->x();
    // Half the template's size is the smallest the window may get, e.g. 400x300 allows down to
    // 200x150.
    setMinimumSize(size() / 2);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
}

void HelpDialog::resizeEvent(QResizeEvent* event) {
    // The text keeps the template's margin on every side: a 600x400 window with margin 10 gives it
    // 580x380 at (10, 10).
    FindControl<QPlainTextEdit>(this, IdHelpText)->setGeometry(margin, margin, width() - 2 * margin, height() - 2 * margin);
    TemplateDialog::resizeEvent(event);
}

void HelpDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    CloseHelp();
}
