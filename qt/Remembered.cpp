/*
 * Reads and writes the remembered login port, user name, folder, main window position and
 * fast-dialogue choice in one QSettings store named by organisation and application. Each accessor
 * opens its own QSettings object. SettingsMemory maps the shared logic's RememberedItem values
 * onto the same keys, copying text out through a caller's char16_t buffer.
 */
#include "qt/Remembered.h"

#include <QSettings>

#include "state/TextOps.h"

namespace {
// Returned by value, so each accessor builds a fresh object; QSettings writes its changes when
// such an object is destroyed.
QSettings Settings() { return QSettings(QStringLiteral("ZL-Config"), QStringLiteral("zl-config")); }
}  // namespace

namespace Remembered {
QString Port() { return Settings().value(QStringLiteral("login/port")).toString(); }

QString UserName() { return Settings().value(QStringLiteral("login/user")).toString(); }

void SetUserName(const QString& userName) { Settings().setValue(QStringLiteral("login/user"), userName); }

void SetPort(const QString& port) { Settings().setValue(QStringLiteral("login/port"), port); }

QString Folder() { return Settings().value(QStringLiteral("files/folder")).toString(); }

void SetFolder(const QString& folder) { Settings().setValue(QStringLiteral("files/folder"), folder); }

std::optional<QPoint> MainPosition() {
    QVariant position = Settings().value(QStringLiteral("window/position"));
    // A key never written gives an invalid QVariant, so a first start yields no position rather
    // than (0, 0).
    if (!position.isValid()) return std::nullopt;
    return position.toPoint();
}

void SetMainPosition(const QPoint& position) { Settings().setValue(QStringLiteral("window/position"), position); }
}  // namespace Remembered

void SettingsMemory::Recall(RememberedItem item, char16_t* text, std::size_t capacity) {
    QString value;
    switch (item) {
        case RememberedItem::Port: value = Remembered::Port(); break;
        case RememberedItem::UserName: value = Remembered::UserName(); break;
        case RememberedItem::Folder: value = Remembered::Folder(); break;
        // The fast-dialogue choice has no Remembered accessor; its console/fast key is shared with
        // Remember below and with Startup's --fast, which stores "1".
        case RememberedItem::FastDialogue: value = Settings().value(QStringLiteral("console/fast")).toString(); break;
    }
    // value.size() counts UTF-16 units, matching the char16_t data handed over; an unset key gives
    // an empty QString, so zero units are passed.
    CopyText(text, capacity, reinterpret_cast<const char16_t*>(value.utf16()), static_cast<std::size_t>(value.size()));
}

void SettingsMemory::Remember(RememberedItem item, const char16_t* text) {
    const QString value = QString::fromUtf16(text);
    switch (item) {
        case RememberedItem::Port: Remembered::SetPort(value); break;
        case RememberedItem::UserName: Remembered::SetUserName(value); break;
        case RememberedItem::Folder: Remembered::SetFolder(value); break;
        case RememberedItem::FastDialogue: Settings().setValue(QStringLiteral("console/fast"), value); break;
    }
}
