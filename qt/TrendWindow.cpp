#include "qt/TrendWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "frontend/FileLocations.h"
#include "qt/DialogBuilder.h"
#include "qt/MessageBoxes.h"
#include "qt/Remembered.h"
#include "state/ReadingFormat.h"

namespace {
constexpr int kRefreshMs = 1000;

QColor ColorOf(const TrendColor& c) { return QColor(c.red, c.green, c.blue, c.alpha); }
TrendColor FromQColor(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()), static_cast<std::uint8_t>(c.blue()),
            static_cast<std::uint8_t>(c.alpha())};
}
QPointF At(const TrendPoint& point) { return QPointF(point.x, point.y); }

TrendFont FontOf(const QFont& font) {
    const QFontMetrics metrics(font);
    return {metrics.height(), [metrics](const std::string& text) {
                return metrics.horizontalAdvance(QString::fromStdString(text));
            }};
}

void PaintPolyline(QPainter& p, const TrendItem& item, const QColor& color, double plotWidth) {
    p.setPen(QPen(color, item.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (item.points.size() == 1) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(color);
        p.drawEllipse(At(item.points.front()), item.width, item.width);
        p.setBrush(Qt::NoBrush);
        return;
    }
    // Smoothing a line denser than the pixels shows nothing and costs most.
    p.setRenderHint(QPainter::Antialiasing, static_cast<double>(item.points.size()) < plotWidth);
    // As separate segments: Qt strokes a long polyline as one outline, which takes
    // seconds for a day of readings.
    QVector<QLineF> segments;
    segments.reserve(static_cast<int>(item.points.size()));
    for (std::size_t i = 1; i < item.points.size(); ++i) segments.append(QLineF(At(item.points[i - 1]), At(item.points[i])));
    p.drawLines(segments);
}

void PaintText(QPainter& p, const TrendItem& item, const QColor& color) {
    const QFontMetrics metrics(p.font());
    const QString text = QString::fromStdString(item.text);
    double x = item.points.front().x;
    if (item.align != TrendAlign::Left) x -= metrics.horizontalAdvance(text) / (item.align == TrendAlign::Center ? 2.0 : 1.0);
    // The line's middle at the item's y.
    const double baseline = item.points.front().y + (metrics.ascent() - metrics.descent()) / 2.0;
    p.setPen(color);
    p.drawText(QPointF(x, baseline), text);
}

// The scene as QPainter draws it, item by item in its order.
void PaintScene(QPainter& p, const TrendScene& scene) {
    const QRectF area(scene.area.left, scene.area.top, scene.area.width, scene.area.height);
    for (const TrendItem& item : scene.items) {
        const QColor color = ColorOf(scene.Color(item.role));
        p.setClipRect(area);
        p.setClipping(item.clipped);
        p.setRenderHint(QPainter::Antialiasing, false);
        const QRectF rect(item.rect.left, item.rect.top, item.rect.width, item.rect.height);
        switch (item.kind) {
            case TrendItem::Kind::Fill: p.fillRect(rect, color); break;
            case TrendItem::Kind::Outline:
                p.setPen(color);
                p.setBrush(Qt::NoBrush);
                p.drawRect(rect.toRect().adjusted(0, 0, -1, -1));
                break;
            case TrendItem::Kind::Line: {
                const Qt::PenStyle style = item.stroke == TrendStroke::Dashed  ? Qt::DashLine
                                           : item.stroke == TrendStroke::Dotted ? Qt::DotLine
                                                                                : Qt::SolidLine;
                p.setPen(QPen(color, item.width, style));
                p.drawLine(At(item.points[0]), At(item.points[1]));
                break;
            }
            case TrendItem::Kind::Polyline: PaintPolyline(p, item, color, scene.area.width); break;
            case TrendItem::Kind::Shape: {
                QPolygonF shape;
                for (const TrendPoint& point : item.points) shape << At(point);
                p.setPen(Qt::NoPen);
                p.setBrush(color);
                p.drawPolygon(shape);
                p.setBrush(Qt::NoBrush);
                break;
            }
            case TrendItem::Kind::Text: PaintText(p, item, color); break;
        }
    }
    p.setClipping(false);
}

// The plot as assistive technology reads it: a chart named by what it shows and
// described in words, asked afresh each time (no event for every sample).
class TrendPlotAccessible : public QAccessibleWidget {
public:
    explicit TrendPlotAccessible(TrendPlot* plot) : QAccessibleWidget(plot, QAccessible::Chart) {}
    QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Name) return QString::fromUtf8(kTrendPlotName);
        if (which == QAccessible::Description) return static_cast<const TrendPlot*>(widget())->AccessibleDescription();
        return QAccessibleWidget::text(which);
    }
};

// The cursor's read-out as a notification: a screen reader speaks one as it shows,
// where a changed description of the focus reaches Orca 43 from Qt 6.4 as an object,
// not a text, and is dropped.
QAccessibleInterface* MakeTrendPlotAccessible(const QString& key, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (key == QLatin1String("TrendPlot")) return new TrendPlotAccessible(static_cast<TrendPlot*>(object));
    if (object->objectName() == QLatin1String("trendReadOut")) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    }
    return nullptr;
}
}  // namespace

TrendPlot::TrendPlot(QWidget* parent) : QWidget(parent), model(FontOf(font())) {
    setObjectName(QStringLiteral("trendPlot"));
    static const bool accessible = (QAccessible::installFactory(MakeTrendPlotAccessible), true);
    (void)accessible;
    // Reached by Tab; the arrow keys step through the readings.
    setFocusPolicy(Qt::StrongFocus);
    readOut = new QWidget(this);  // drawn by nobody: the row below shows the text
    readOut->setObjectName(QStringLiteral("trendReadOut"));
    readOut->setGeometry(0, 0, 0, 0);
    readOut->hide();  // shown with the first read-out, so that it never says nothing
    setMouseTracking(true);
    setMinimumSize(360, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrendPlot::SetReadings(std::vector<Reading> taken) {
    model.SetReadings(std::move(taken), NowMs());
    update();
    // The description is asked for afresh: a sample every two seconds spoken over a
    // reader would be noise.
    if (model.HasCursor()) emit Hovered(QString::fromStdString(Model().DescribeCursor()));
}

void TrendPlot::SetSpan(Span chosen) {
    model.SetSpan(chosen);
    update();
    if (model.HasCursor()) emit Hovered(QString::fromStdString(Model().DescribeCursor()));
}

QString TrendPlot::AccessibleDescription() const {
    const TrendModel& m = Model();
    QString said = QString::fromStdString(m.HasCursor() ? m.DescribeCursor() : m.DescribeSpan());
    return said.replace(QLatin1Char('\n'), QStringLiteral(", "));
}

void TrendPlot::TellCursor() {
    update();
    const QString said = QString::fromStdString(Model().DescribeCursor());
    emit Hovered(said);
    readOut->setAccessibleName(QString(said).replace(QLatin1Char('\n'), QStringLiteral(", ")));
    if (readOut->isHidden()) {
        readOut->show();  // which tells it
        return;
    }
    QAccessibleEvent shown(readOut, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void TrendPlot::keyPressEvent(QKeyEvent* event) {
    TrendStep step;
    switch (event->key()) {
        case Qt::Key_Left: step = TrendStep::Previous; break;
        case Qt::Key_Right: step = TrendStep::Next; break;
        case Qt::Key_Home: step = TrendStep::First; break;
        case Qt::Key_End: step = TrendStep::Last; break;
        default: QWidget::keyPressEvent(event); return;
    }
    Model();  // at the present size
    if (model.Step(step)) TellCursor();
    event->accept();
}

// The keyboard's line belongs to the focus, as the mouse's to the pointer.
void TrendPlot::focusOutEvent(QFocusEvent* event) {
    if (model.HasCursor() && event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        model.SetPointer(-1);
        update();
        emit Hovered(QString());
        readOut->hide();
    }
    QWidget::focusOutEvent(event);
}

// Sized when asked: a widget that was never shown gets no resize event.
const TrendModel& TrendPlot::Model() const {
    if (modelSize != size()) {
        model.SetSize(width(), height());
        modelSize = size();
    }
    return model;
}

QRect TrendPlot::PlotArea() const {
    const TrendRect area = Model().Area();
    return QRect(static_cast<int>(area.left), static_cast<int>(area.top), static_cast<int>(area.width),
                 static_cast<int>(area.height));
}

void TrendPlot::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) model.SetFont(FontOf(font()));
    QWidget::changeEvent(event);
}

void TrendPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    model.SetColors(FromQColor(palette().base().color()), FromQColor(palette().text().color()));
    PaintScene(p, Model().Scene());
}

QImage TrendPlot::Picture(const std::string& unit) const {
    TrendModel shown = Model();
    shown.SetPointer(-1);
    shown.SetColors(FromQColor(palette().base().color()), FromQColor(palette().text().color()));
    shown.SetTitle(unit);
    const qreal ratio = devicePixelRatioF();
    QImage picture(size() * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    QPainter p(&picture);
    p.setFont(font());
    PaintScene(p, shown.Scene());
    return picture;
}

QString TrendPlot::DescribeAt(int x, int y) const {
    const TrendModel& m = Model();
    return QString::fromStdString(m.Describe(m.At(x, y)));
}

void TrendPlot::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    model.SetPointer(at.x());
    update();
    emit Hovered(DescribeAt(at.x(), at.y()));
}

void TrendPlot::leaveEvent(QEvent*) {
    model.SetPointer(-1);
    update();
    emit Hovered(QString());
}

TrendWindow::TrendWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("trend"));
    setWindowTitle(QStringLiteral("Trend - ") + LoadQString(135));
    plot = new TrendPlot(this);
    spanChoice = new QComboBox(this);
    spanChoice->setObjectName(QStringLiteral("trendSpan"));
    for (const char* name : kTrendSpanNames) spanChoice->addItem(QString::fromUtf8(name));
    connect(spanChoice, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { plot->SetSpan(static_cast<TrendSpan>(index)); });
    under = new QLabel(this);
    under->setObjectName(QStringLiteral("trendUnder"));
    under->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Two lines (the values, the marks there) across the window: all of it shows.
    under->setMinimumHeight(2 * under->fontMetrics().lineSpacing());
    under->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(plot, &TrendPlot::Hovered, under, &QLabel::setText);
    auto* csv = new QPushButton(QStringLiteral("Save CSV..."), this);
    auto* png = new QPushButton(QStringLiteral("Save PNG..."), this);
    connect(csv, &QPushButton::clicked, this, [this] { AskAndSave(true); });
    connect(png, &QPushButton::clicked, this, [this] { AskAndSave(false); });
    // Named by its label, as the dialogs' lists are (on Linux a list's own name is its
    // value).
    auto* spanLabel = new QLabel(QString::fromUtf8(kTrendSpanLabel), this);
    spanLabel->setBuddy(spanChoice);
    auto* row = new QHBoxLayout;
    row->addWidget(spanLabel);
    row->addWidget(spanChoice);
    row->addStretch(1);
    row->addWidget(csv);
    row->addWidget(png);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plot, 1);
    layout->addWidget(under);
    layout->addLayout(row);
    resize(720, 420);
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { Refresh(); });
    // As the dialogs close with it; hidden, the timer stops.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void TrendWindow::Refresh() {
    const std::uint64_t added = StatusReadings.Added();
    if (added == seen) return;
    seen = added;
    plot->SetReadings(StatusReadings.Snapshot());
}

// Only a window someone looks at takes the store.
void TrendWindow::showEvent(QShowEvent* event) {
    Refresh();
    timer->start(kRefreshMs);
    QWidget::showEvent(event);
}

void TrendWindow::hideEvent(QHideEvent* event) {
    timer->stop();
    QWidget::hideEvent(event);
}

bool TrendWindow::SaveCsv(const QString& path, std::u16string* notice) const {
    return SaveFileContents(QFile::encodeName(path).constData(), TrendCsv(plot->Readings()), notice);
}

bool TrendWindow::SavePng(const QString& path, std::u16string* notice) const {
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !plot->Picture(ControllerModel()).save(&buffer, "PNG")) {
        if (notice) *notice = SaveFailedNotice(KeptContents{});
        return false;
    }
    return SaveFileContents(QFile::encodeName(path).constData(), png.toStdString(), notice);
}

void TrendWindow::AskAndSave(bool csv) {
    QFileDialog chooser(this);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setNameFilters({csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("PNG image (*.png)"),
                            QStringLiteral("All (*)")});
    chooser.setDefaultSuffix(csv ? QStringLiteral("csv") : QStringLiteral("png"));
    // Where the parameter files go, never the working folder, with a name of its own.
    chooser.setDirectory(QString::fromStdU16String(ChooserFolder(Remembered::Folder().toStdU16String())));
    chooser.selectFile(QString::fromStdU16String(SuggestedFileName(csv ? SavedFile::TrendCsv : SavedFile::TrendPng)));
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    const QString path = chooser.selectedFiles().first();
    std::u16string notice;
    if (!(csv ? SaveCsv(path, &notice) : SavePng(path, &notice))) ShowWarning(this, QString::fromStdU16String(notice));
}
