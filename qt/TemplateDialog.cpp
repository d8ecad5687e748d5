/*
 * Turns Return and Enter into a click of the focused push button, or else the dialog's Ok, unless
 * the dialog ignores Enter; every other key goes to QDialog.
 */
#include "qt/TemplateDialog.h"

#include <QKeyEvent>
#include <QPushButton>

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (EnterIgnored()) return;
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        } else {
            Ok();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}
