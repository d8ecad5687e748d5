/*
 * Turns dialog templates and the main menu table into Qt widgets and adds small text helpers.
 * BuildDialog sets the font and window flags, then has MakeControl create each control in template
 * order; it places, names and focuses each one from the template. TagWithId gives dialogs,
 * controls and menu actions the "id<n>" name that FindControl looks up. Password fields once
 * install an accessibility update handler that drops their text events and passes all others on.
 * Combo boxes get a wheel filter so that an unfocused list keeps its value.
 */
#include "qt/DialogBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QKeySequence>
#include <QAccessible>
#include <QRegularExpressionValidator>

#include <vector>

#include "resources/StringTable.h"
#include "state/SessionTexts.h"

// Templates may leave text null; that becomes an empty QString rather than a read through a null
// pointer.
QString FromUtf16(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

// GetSessionText fills the fixed buffer, and fromUtf16 without a size reads up to the first zero
// character.
QString SessionText(int slot) {
    char16_t text[kSessionTextSize];
    GetSessionText(slot, text);
    return QString::fromUtf16(text);
}

// A line edit is tried first, then a combo box; a control of neither type is left unchanged.
void ShowSessionText(int slot, QWidget* dialog, int control) {
    QString text = SessionText(slot);
    if (auto* edit = FindControl<QLineEdit>(dialog, control)) {
        edit->setText(text);
    } else if (auto* combo = FindControl<QComboBox>(dialog, control)) {
        combo->setEditText(text);
    }
}

// LoadString is given the buffer's size of 2000 characters; the text ends at its first zero
// character.
QString LoadQString(unsigned id) {
    char16_t buffer[2000];
    LoadString(id, buffer, 2000);
    return QString::fromUtf16(buffer);
}

namespace {
// Pixels per dialog unit, horizontally and vertically; X and Y round to the nearest pixel.
struct DialogUnits {
    double x;
    double y;
    int X(int units) const { return qRound(units * x); }
    int Y(int units) const { return qRound(units * y); }
};

// Example: if the 52 letters advance 364 px, the average is 7 px and one x unit is 1.75 px, so 100
// units become 175 px; a 16 px line height gives 2 px per y unit, so 12 units become 24 px.
DialogUnits UnitsFor(const QFont& font) {
    QFontMetricsF metrics(font);
    double average =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    return {average / 4.0, metrics.height() / 8.0};
}

// A list reacts to the wheel only while it has the focus: scrolling over a window must
// never change a value (and so send it to the controller).
class WheelOnlyWhenFocused : public QObject {
public:
    using QObject::QObject;
    // Returning true keeps the wheel from the unfocused combo box; the event is also marked as not
    // accepted.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus()) {
            event->ignore();
            return true;
        }
        return false;
    }
};

// Controls with kNoId get no name, so FindControl can never find them. The "id%1" format must
// match the one in FindControl.
void TagWithId(QObject* object, int id) {
    if (id == kNoId) return;
    object->setObjectName(QStringLiteral("id%1").arg(id));
    object->setProperty("controlId", id);
}

// A password field's text events would carry the typed characters to every client
// on the accessibility bus (its own text reads as masked): they are dropped here.
QAccessible::UpdateHandler passedOn = nullptr;

// Any echo mode other than Normal counts as masked, so NoEcho and PasswordEchoOnEdit fields are
// guarded too.
bool IsMasked(QObject* object) {
    auto* edit = qobject_cast<QLineEdit*>(object);
    return edit && edit->echoMode() != QLineEdit::Normal;
}

void KeepPasswordsOffTheBus(QAccessibleEvent* event) {
    switch (event->type()) {
        case QAccessible::TextInserted:
        case QAccessible::TextRemoved:
        case QAccessible::TextUpdated:
        case QAccessible::ValueChanged:
            // Returning here drops the event for every listener.
            if (IsMasked(event->object())) return;
            break;
        // Qt has applied it to its table cache before calling a handler; sent on a
        // second time it would be applied twice. The bridge learns of rows otherwise.
        case QAccessible::TableModelChanged:
            // With an earlier handler installed, the event is still passed on to it.
            if (!passedOn) return;
            break;
        default: break;
    }
    if (passedOn) {
        passedOn(event);
        return;
    }
    // Without a handler Qt hands the event to the platform's bridge.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(KeepPasswordsOffTheBus);
}

// The flag makes the handler install only once. A second install would return this same function
// as passedOn, and it would then call itself forever.
void GuardPasswords() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // installUpdateHandler returns the handler that was there before, which may be null.
    passedOn = QAccessible::installUpdateHandler(KeepPasswordsOffTheBus);
}

// Creates one widget for each template control. A kind not listed falls through to a plain
// QWidget, so building goes on.
QWidget* MakeControl(const ControlTemplate& c, QWidget* parent) {
    const QString text = FromUtf16(c.text);
    switch (c.kind) {
        case KindLabel: {
            auto* label = new QLabel(text, parent);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // static text starts at its top
            return label;
        }
        case KindCenteredText: {
            auto* label = new QLabel(text, parent);
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            return label;
        }
        case KindEdit: {
            auto* edit = new QLineEdit(text, parent);
            edit->setReadOnly(c.style & StyleReadOnly);
            edit->setFrame(c.style & StyleBorder);
            if (c.style & StylePassword) {
                GuardPasswords();
                edit->setEchoMode(QLineEdit::Password);
            }
            // The validator accepts ASCII digits only, with no sign and no length limit; empty
            // text is also accepted.
            if (c.style & StyleNumber) {
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
            }
            return edit;
        }
        case KindMultiLineEdit: {
            auto* edit = new QPlainTextEdit(text, parent);
            edit->setReadOnly(c.style & StyleReadOnly);
            edit->setLineWrapMode(QPlainTextEdit::NoWrap);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            return edit;
        }
        case KindPushButton:
        case KindDefaultPushButton: {
            auto* button = new QPushButton(text, parent);
            // With autoDefault off, Enter triggers only the button the template marks as default,
            // never merely the focused one.
            button->setAutoDefault(false);
            button->setDefault(c.kind == KindDefaultPushButton);
            return button;
        }
        case KindGroupBox: {
            auto* group = new QGroupBox(text, parent);
            // The title sits on the frame's top line, as the templates draw it.
            group->setStyleSheet(QStringLiteral(
                "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.6em; }"
                "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 7px; padding: 0 2px; }"));
            return group;
        }
        case KindDropDownList:
        case KindDropDownCombo: {
            auto* combo = new QComboBox(parent);
            // The filter is parented to the combo box and is deleted with it.
            combo->installEventFilter(new WheelOnlyWhenFocused(combo));
            combo->setEditable(c.kind == KindDropDownCombo);
            // NoInsert keeps text typed into an editable combo from being added to its list as a
            // new item.
            if (combo->isEditable()) combo->setInsertPolicy(QComboBox::NoInsert);
            return combo;
        }
        case KindCheckBox:
            return new QCheckBox(text, parent);
        case KindPicture: {
            auto* picture = new QLabel(parent);
            // TagWithId in BuildDialog replaces this name unless the control's id is kNoId.
            picture->setObjectName(QStringLiteral("picture"));
            picture->setAlignment(Qt::AlignCenter);
            return picture;
        }
    }
    return new QWidget(parent);
}
}  // namespace

// Order matters: the font is set before UnitsFor measures it, and window flags are set before the
// controls are created.
void BuildDialog(const DialogTemplate& tmpl, QDialog* dialog, QWidget* client) {
    QFont font(QString::fromLatin1(tmpl.fontFamily), tmpl.pointSize);
    font.setStyleHint(QFont::SansSerif);
    dialog->setFont(font);
    client->setFont(font);
    TagWithId(dialog, tmpl.id);
    if (tmpl.title) dialog->setWindowTitle(FromUtf16(tmpl.title));

    Qt::WindowFlags flags = Qt::Dialog;
    // An application-window template becomes a top-level Qt::Window rather than a dialog.
    if (tmpl.style & DialogAppWindow) flags = Qt::Window;
    if (!tmpl.title) {
        // A template without a title gets no frame at all.
        flags |= Qt::FramelessWindowHint;
    } else {
        // CustomizeWindowHint turns off the default title buttons, so only the buttons added below
        // appear.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (tmpl.style & DialogSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (tmpl.style & DialogMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    }
    // Both top-most and system-modal templates map to stay-on-top; nothing here blocks other
    // windows.
    if (tmpl.style & (DialogTopMost | DialogSystemModal)) flags |= Qt::WindowStaysOnTopHint;
    dialog->setWindowFlags(flags);

    const DialogUnits units = UnitsFor(font);
    client->setFixedSize(units.X(tmpl.cx), units.Y(tmpl.cy));
    QWidget* previous = nullptr;
    std::vector<QWidget*> made;
    // Tab order follows template order among the controls with StyleTabStop, each one chained
    // after the previous tab stop.
    for (std::size_t i = 0; i < tmpl.controlCount; ++i) {
        const ControlTemplate& c = tmpl.controls[i];
        QWidget* widget = MakeControl(c, client);
        made.push_back(widget);
        // Named by its label, as a screen reader announces it; the tool tip stays its
        // description.
        const int label = LabelIndexOf(tmpl, i);
        // made holds controls 0 to i only, so a label must come before its control in the
        // template.
        if (label >= 0) {
            widget->setAccessibleName(FromUtf16(tmpl.controls[label].text));
            if (auto* buddy = qobject_cast<QLabel*>(made[static_cast<std::size_t>(label)])) buddy->setBuddy(widget);
        } else if (c.kind == KindMultiLineEdit && tmpl.title) {
            widget->setAccessibleName(FromUtf16(tmpl.title));
        }
        TagWithId(widget, c.id);
        int height = units.Y(c.cy);
        // A drop-down's rectangle includes its open list; the box itself is one line.
        if (c.kind == KindDropDownList || c.kind == KindDropDownCombo) {
            // The height is at least 12 dialog units and never less than the widget's own
            // preferred height.
            height = std::max(units.Y(12), widget->sizeHint().height());
        }
        widget->setGeometry(units.X(c.x), units.Y(c.y), units.X(c.cx), height);
        widget->setEnabled(!(c.style & StyleDisabled));
        widget->setVisible(!(c.style & StyleHidden));
        // Group boxes are lowered below their siblings so their frames do not cover the controls
        // drawn inside them.
        if (c.kind == KindGroupBox) widget->lower();
        if (c.style & StyleTabStop) {
            widget->setFocusPolicy(Qt::StrongFocus);
            if (previous) QWidget::setTabOrder(previous, widget);
            previous = widget;
        } else if (c.kind == KindEdit || c.kind == KindMultiLineEdit) {
            // Edits without a tab stop can still be clicked into; all other such controls never
            // take focus.
            widget->setFocusPolicy(Qt::ClickFocus);  // out of the tab order, still focusable
        } else {
            widget->setFocusPolicy(Qt::NoFocus);
        }
    }
    // Only a dialog that is its own client gets a fixed size here; otherwise the caller's layout
    // sizes the dialog.
    if (client == dialog) dialog->setFixedSize(client->size());
}

QMenuBar* BuildMainMenu(QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    TagWithId(bar, kMenuId);
    QMenu* current = nullptr;
    const char16_t* currentTitle = nullptr;
    for (std::size_t i = 0; i < kMainMenuCount; ++i) {
        const MenuItemTemplate& item = kMainMenu[i];
        // Menus are split by comparing item.menu pointers, not text, so a menu's items must be
        // consecutive and share one pointer.
        if (item.menu != currentTitle) {
            // Alt and the first letter opens it (File, Controller, Help).
            current = bar->addMenu(QLatin1Char('&') + FromUtf16(item.menu));
            currentTitle = item.menu;
        }
        // A null text marks a separator.
        if (!item.text) {
            current->addSeparator();
            continue;
        }
        QString text = FromUtf16(item.text);
        const int at = MenuMnemonicAt(item.id);
        // The mnemonic goes before the character at that index, so an index of 0 in "Open" gives
        // "&Open". An index equal to or beyond the text's length adds none.
        if (at >= 0 && at < text.size()) text.insert(at, QLatin1Char('&'));
        QAction* action = current->addAction(text);
        TagWithId(action, item.id);
        action->setEnabled(item.enabled);
        action->setCheckable(MenuItemIsCheck(item.id));
        // The key string is read as Qt's portable key-sequence text.
        if (const char* keys = MenuShortcutKeys(item.id)) action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
    }
    return bar;
}
