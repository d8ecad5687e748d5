#pragma once
// View > Trend: the session's temperature and supply voltage over time, on two axes
// with their units, the error state as a band, starts, stops and parameter changes as
// marks, and the values under the mouse. What it shows is the shared TrendModel's;
// this only paints its scene. Taken from the status store, which the worker fills; it
// shows what the last session recorded while logged out. Saves as CSV (the store's
// readings) and as PNG (the drawing), each through the safe replace. User interface
// thread only.
#include <cstdint>
#include <string>
#include <vector>

#include <QWidget>

#include "frontend/trend/TrendModel.h"
#include "state/Readings.h"

class QComboBox;
class QImage;
class QLabel;
class QTimer;

// Paints the shared trend model's scene with QPainter and hands it the mouse.
class TrendPlot : public QWidget {
    Q_OBJECT

public:
    using Span = TrendSpan;

    explicit TrendPlot(QWidget* parent = nullptr);

    // The readings to draw, oldest first.
    void SetReadings(std::vector<Reading> readings);
    void SetSpan(Span span);
    const std::vector<Reading>& Readings() const { return model.Readings(); }

    // Where things land in the drawing, for pointing into it.
    QRect PlotArea() const;
    double XOf(std::int64_t timeMs) const { return Model().XOf(timeMs); }
    double TemperatureY(double celsius) const { return Model().TemperatureY(celsius); }
    double VoltageY(double volts) const { return Model().VoltageY(volts); }
    // The values at the moment under (x, y): time, temperature, supply voltage, error
    // and any mark there; empty outside the plot.
    QString DescribeAt(int x, int y) const;
    // What assistive technology reads as the plot's description: the read-out at the
    // keyboard's cursor while there is one, else the visible span in words.
    QString AccessibleDescription() const;
    // The drawing as a saved picture shows it: without the pointer, under a title row
    // naming `unit`, the span and the days.
    QImage Picture(const std::string& unit) const;

signals:
    void Hovered(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The cursor's read-out to the row below and to assistive technology.
    void TellCursor();
    // The model at the widget's present size and font.
    const TrendModel& Model() const;

    mutable TrendModel model;
    mutable QSize modelSize;
    QWidget* readOut = nullptr;  // the cursor's read-out as assistive technology hears it
};

class TrendWindow : public QWidget {
    Q_OBJECT

public:
    explicit TrendWindow(QWidget* owner = nullptr);

    // Takes what the store holds now, if anything was added (the timer does this too).
    void Refresh();
    TrendPlot* Plot() const { return plot; }
    // The store's readings as CSV / the drawing as PNG; false when not written, and
    // `notice` then says so and where the contents were kept.
    bool SaveCsv(const QString& path, std::u16string* notice = nullptr) const;
    bool SavePng(const QString& path, std::u16string* notice = nullptr) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void AskAndSave(bool csv);

    TrendPlot* plot = nullptr;
    QComboBox* spanChoice = nullptr;
    QLabel* under = nullptr;
    QTimer* timer = nullptr;
    std::uint64_t seen = ~std::uint64_t{0};
};
