/*
 * Carries out the shared dialog logic's view calls on Qt widgets, each found by its template id
 * under root. A call whose control is missing, or of another kind, does nothing; the getters then
 * give -1, false or empty text.
 */
#include "qt/WidgetView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "state/TextOps.h"
#include "qt/DialogBuilder.h"

void WidgetView::EnableControl(int id, bool enable) {
    if (QWidget* w = FindControl<QWidget>(root, id)) w->setEnabled(enable);
}

void WidgetView::SetControlText(int id, const char16_t* text) {
    const QString value = QString::fromUtf16(text);
    // Tried as a line edit, then a combo box, then a label. A combo box takes the text into its
    // edit field. Labels accept text here but GetControlText reads none from them.
    if (auto* edit = FindControl<QLineEdit>(root, id)) {
        edit->setText(value);
    } else if (auto* combo = FindControl<QComboBox>(root, id)) {
        combo->setEditText(value);
    } else if (auto* label = FindControl<QLabel>(root, id)) {
        label->setText(value);
    }
}

void WidgetView::GetControlText(int id, char16_t* text, std::size_t capacity) {
    QString value;
    if (auto* edit = FindControl<QLineEdit>(root, id)) {
        value = edit->text();
    } else if (auto* combo = FindControl<QComboBox>(root, id)) {
        value = combo->currentText();
    }
    // CopyText bounds the copy by capacity; value.size() counts UTF-16 units, not characters.
    CopyText(text, capacity, reinterpret_cast<const char16_t*>(value.utf16()), static_cast<std::size_t>(value.size()));
}

void WidgetView::SetChoice(int id, int index) {
    // An index at or past the count, say 5 in a three-entry list, clears the choice to -1.
    if (auto* combo = FindControl<QComboBox>(root, id)) combo->setCurrentIndex(index < combo->count() ? index : -1);
}

int WidgetView::GetChoice(int id) {
    auto* combo = FindControl<QComboBox>(root, id);
    return combo ? combo->currentIndex() : -1;
}

void WidgetView::SetChecked(int id, bool checked) {
    if (auto* box = FindControl<QCheckBox>(root, id)) box->setChecked(checked);
}

bool WidgetView::GetChecked(int id) {
    auto* box = FindControl<QCheckBox>(root, id);
    // A partly checked box counts as checked.
    return box && box->checkState() != Qt::Unchecked;
}

void WidgetView::FocusControl(int id) {
    if (QWidget* w = FindControl<QWidget>(root, id)) w->setFocus(Qt::OtherFocusReason);
}

bool WidgetView::HasFocus(int id) {
    QWidget* w = FindControl<QWidget>(root, id);
    // Asked of the control's own window, so the answer holds even while that window is not the
    // active one.
    return w && w->window()->focusWidget() == w;
}

void WidgetView::AddListEntry(int id, const char16_t* text, const char16_t* tip) {
    auto* combo = FindControl<QComboBox>(root, id);
    if (!combo) return;
    combo->addItem(QString::fromUtf16(text));
    // An empty tip adds no tooltip. tip must not be null, as its first unit is always read.
    if (tip[0]) combo->setItemData(combo->count() - 1, QString::fromUtf16(tip), Qt::ToolTipRole);
}
