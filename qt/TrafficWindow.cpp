#include "qt/TrafficWindow.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "frontend/FileLocations.h"
#include "qt/DialogBuilder.h"
#include "qt/MessageBoxes.h"
#include "qt/Remembered.h"

namespace {
// The worker logs at most a line per 10 ms look: 2 s bring 200 lines, the log holds 2048.
constexpr int kShownIntervalMs = 100;
constexpr int kHiddenIntervalMs = 2000;
}  // namespace

int TrafficModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : history.Count(); }

QVariant TrafficModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= history.Count()) return {};
    char text[kTrafficTextSize];
    history.Format(index.row(), text);
    return QString::fromLatin1(text);  // the controller's bytes, one character each
}

void TrafficModel::Clear() {
    beginResetModel();
    history.Clear();
    endResetModel();
}

void TrafficModel::Dropping(int rows) { beginRemoveRows(QModelIndex(), 0, rows - 1); }
void TrafficModel::Dropped() { endRemoveRows(); }
void TrafficModel::Appending(int rows) { beginInsertRows(QModelIndex(), history.Count(), history.Count() + rows - 1); }
void TrafficModel::Appended() { endInsertRows(); }

TrafficWindow::TrafficWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("traffic"));
    setWindowTitle(QStringLiteral("Console traffic - ") + LoadQString(135));
    model = new TrafficModel(this);
    lines = new QListView(this);
    lines->setObjectName(QStringLiteral("lines"));
    lines->setModel(model);
    lines->setUniformItemSizes(true);
    lines->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lines->setAccessibleName(QString::fromUtf8(kTrafficListName));
    auto* copy = new QAction(lines);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] { QApplication::clipboard()->setText(SelectedText()); });
    lines->addAction(copy);
    dropped = new QLabel(this);
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    auto* save = new QPushButton(QStringLiteral("Save..."), this);
    connect(clear, &QPushButton::clicked, this, [this] { Clear(); });
    connect(save, &QPushButton::clicked, this, [this] { AskAndSave(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("> sent    < received"), this));
    buttons->addWidget(dropped, 1);
    buttons->addWidget(clear);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lines);
    layout->addLayout(buttons);
    resize(560, 420);
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { TakeLines(); });
    timer->start(kHiddenIntervalMs);
    // As the dialogs close with it; it keeps collecting at the hidden pace.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void TrafficWindow::showEvent(QShowEvent* event) {
    TakeLines();
    // The row a reader lands on is the newest, which the view shows, not the oldest
    // far above it; made current, not selected, so that the view goes on following.
    if (const int count = model->rowCount()) {
        lines->selectionModel()->setCurrentIndex(model->index(count - 1), QItemSelectionModel::NoUpdate);
    }
    timer->start(kShownIntervalMs);
    QWidget::showEvent(event);
}

void TrafficWindow::hideEvent(QHideEvent* event) {
    timer->start(kHiddenIntervalMs);
    QWidget::hideEvent(event);
}

template <typename Take>
void TrafficWindow::Follow(Take take) {
    // At the end, the view follows the newest line; scrolled up or with rows selected,
    // it keeps the rows the reader looks at, also when the oldest make way.
    const QScrollBar* bar = lines->verticalScrollBar();
    const bool follow = FollowsNewest(bar->value() == bar->maximum(), lines->selectionModel()->hasSelection());
    const int top = lines->indexAt(QPoint(0, 0)).row();
    const TrafficHistory::Change change = take();
    if (change.added == 0) return;
    if (follow) {
        lines->scrollToBottom();
    } else if (change.dropped > 0 && top >= 0) {
        lines->scrollTo(model->index(std::max(0, top - change.dropped)), QAbstractItemView::PositionAtTop);
    }
}

void TrafficWindow::TakeLines() {
    Follow([this] { return model->TakeFromLog(); });
    // The worker never waits for this view: what it could not keep is counted.
    if (std::uint64_t lost = TrafficHistory::LostLines()) {
        dropped->setText(QStringLiteral("%1 lines lost while the view was behind").arg(lost));
    }
}

void TrafficWindow::AddLines(const TrafficLine* added, int n) {
    Follow([&] { return model->Append(added, n); });
}

void TrafficWindow::Clear() { model->Clear(); }

bool TrafficWindow::SaveTo(const QString& path) const {
    return model->History().SaveTo(QFile::encodeName(path).constData()) == kErrorSuccess;
}

QString TrafficWindow::SelectedText() const {
    QModelIndexList selected = lines->selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QString text;
    for (const QModelIndex& index : selected) text += QString::fromStdString(model->History().RowText(index.row())) + '\n';
    return text;
}

void TrafficWindow::AskAndSave() {
    QFileDialog chooser(this);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setNameFilters({QStringLiteral("Text (*.txt)"), QStringLiteral("All (*)")});
    chooser.setDefaultSuffix(QStringLiteral("txt"));
    // Where the parameter files go, never the working folder, with a name of its own.
    chooser.setDirectory(QString::fromStdU16String(ChooserFolder(Remembered::Folder().toStdU16String())));
    chooser.selectFile(QString::fromStdU16String(SuggestedFileName(SavedFile::Traffic)));
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    KeptContents kept;
    if (model->History().SaveTo(QFile::encodeName(chooser.selectedFiles().first()).constData(), &kept) != kErrorSuccess) {
        ShowWarning(this, QString::fromStdU16String(SaveFailedNotice(kept)));
    }
}

void TrafficWindow::closeEvent(QCloseEvent* event) {
    event->ignore();  // it keeps collecting; the menu shows it again
    hide();
}
