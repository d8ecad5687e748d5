/*
 * Shows one guide window per owner, found again by its object name, so later calls reuse it. The
 * page comes from a built-in resource, and links are not followed. If the resource cannot be
 * opened, the window still shows, empty.
 */
#include "qt/UserGuide.h"

#include <QFile>
#include <QTextBrowser>

#include "qt/DialogBuilder.h"
#include "qt/Placement.h"

void ShowUserGuide(QWidget* owner) {
    // The object name is the only way the window is found again; if the name differs here and
    // below, each call builds a new window.
    auto* guide = owner->findChild<QTextBrowser*>(QStringLiteral("userGuide"));
    if (!guide) {
        guide = new QTextBrowser(owner);
        guide->setObjectName(QStringLiteral("userGuide"));
        guide->setWindowFlag(Qt::Window);
        guide->setWindowTitle(QStringLiteral("User guide - ") + LoadQString(135));
        guide->setOpenLinks(false);
        QFile text(QStringLiteral(":/user-guide-linux.html"));
        if (text.open(QIODevice::ReadOnly)) guide->setHtml(QString::fromUtf8(text.readAll()));
        guide->resize(560, 620);
    }
    // Beside the main dialog, read while it is used.
    if (!guide->isVisible()) MoveAlongside(guide, owner);
    guide->show();
    guide->raise();
    guide->activateWindow();
}
