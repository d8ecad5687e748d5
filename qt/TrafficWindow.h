#pragma once
// View > Console traffic: every line the program sends to and receives from the
// controller, live, with the time and the direction, passwords masked. A list view over
// the shared traffic history (frontend/TrafficHistory): uniform rows, only those shown
// are formatted, so that a day of traffic costs the history's one block and no more.
// It takes the lines from the console's log every 100 ms while shown and every 2 s
// while hidden (the log holds far more than a line can bring in that time, and an idle
// program should not wake ten times a second for a view nobody sees). The newest line
// stays in sight while the view is at its end; a reader who scrolled up keeps his place.
// Rows can be selected and copied (Ctrl+C); the whole can be cleared and saved as a
// text file. User interface thread only.
#include <QAbstractListModel>
#include <QWidget>

#include "frontend/TrafficHistory.h"

class QLabel;
class QListView;
class QTimer;


// The history as rows of a list, told of every change before it is made.
class TrafficModel : public QAbstractListModel, public TrafficHistory::Observer {
public:
    explicit TrafficModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    TrafficHistory::Change TakeFromLog() { return history.TakeFromLog(this); }
    TrafficHistory::Change Append(const TrafficLine* lines, int n) { return history.Append(lines, n, this); }
    void Clear();
    const TrafficHistory& History() const { return history; }

    void Dropping(int rows) override;
    void Dropped() override;
    void Appending(int rows) override;
    void Appended() override;

private:
    TrafficHistory history;
};

class TrafficWindow : public QWidget {
    Q_OBJECT

public:
    explicit TrafficWindow(QWidget* owner = nullptr);

    // Takes what the log holds now (the timer does this too).
    void TakeLines();
    // Lines from elsewhere, as TakeLines adds them (benchmarks).
    void AddLines(const TrafficLine* lines, int n);
    void Clear();
    // The lines kept, as a text file; false when it could not be written.
    bool SaveTo(const QString& path) const;
    // The selected rows as text, as Ctrl+C puts them on the clipboard.
    QString SelectedText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void AskAndSave();
    template <typename Take>
    void Follow(Take take);

    TrafficModel* model = nullptr;
    QListView* lines = nullptr;
    QLabel* dropped = nullptr;
    QTimer* timer = nullptr;
};
