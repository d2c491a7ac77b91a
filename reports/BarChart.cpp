/*
 * Builds a Qt Charts bar chart from ChartContent and draws it in a widget, into an image, or onto
 * a PDF page under a hospital heading. makeChart is the single place a chart is built. The widget
 * swaps in a fresh chart on each setContent, while renderChart and saveChartPdf go through
 * paintChart, which lays the chart out at a logical size in a temporary scene and renders it
 * scaled into the target rectangle.
 */
#include "BarChart.h"

#include "ReportOutput.h"
#include "Session.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QVBoxLayout>
#include <QValueAxis>
#include <stdexcept>

namespace wdx::reports {

namespace {

// The caller owns the returned chart. With no series or no bars it stays a titled chart without
// axes.
QChart* makeChart(const ChartContent& c)
{
    auto* chart = new QChart;
    chart->setTitle(c.title);
    QFont titleFont = chart->titleFont();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setVisible(c.series.size() > 1);
    chart->legend()->setAlignment(Qt::AlignBottom);
    if (c.series.isEmpty() || c.bars.isEmpty())
        return chart;
    auto* series = new QBarSeries;
    QStringList categories;
    for (const ChartBar& b : c.bars)
        categories.append(b.category.isEmpty() ? QStringLiteral(" ") : b.category);
    double top = 0;
    for (int s = 0; s < c.series.size(); ++s) {
        auto* set = new QBarSet(c.series[s].name);
        set->setColor(c.series[s].color);
        set->setBorderColor(c.series[s].color.darker(120));
        for (const ChartBar& b : c.bars) {
            // QList::value gives 0 when a bar has fewer values than there are series.
            const double v = b.values.value(s);
            set->append(v);
            top = std::max(top, v);
        }
        series->append(set);
    }
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setLabelsAngle(categories.size() > 8 ? -45 : 0);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    // Adds 10% headroom over the tallest bar; when every value is 0 the range is 0 to 1 so the
    // axis keeps a height. A top of 40 gives 44 before the range is rounded to nice numbers.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->applyNiceNumbers();
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    return chart;
}

// Draws the chart into `target` of any painter: vectors on a PDF, pixels on an image.
void paintChart(QPainter& painter, const QRectF& target, const ChartContent& content,
                const QSizeF& logical)
{
    // The scene takes the chart and deletes it when the scene goes out of scope at the end of this
    // function.
    QGraphicsScene scene;
    QChart* chart = makeChart(content);
    scene.addItem(chart);
    // Layout, and so text and line sizes, follows the logical size; scene.render then scales the
    // result to fit the target.
    chart->setGeometry(QRectF(QPointF(0, 0), logical));
    scene.setSceneRect(chart->geometry());
    scene.render(&painter, target, scene.sceneRect());
}

} // namespace

BarChartView::BarChartView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QChartView(this);
    m_view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_view);
    setContent({});
}

// Once a new chart is set, the view no longer owns the old one, so it is deleted here after the
// swap.
void BarChartView::setContent(const ChartContent& content)
{
    m_content = content;
    QChart* old = m_view->chart();
    m_view->setChart(makeChart(content));
    delete old;
}

QImage renderChart(const ChartContent& content, const QSize& size)
{
    // The fill is needed because a new QImage's pixels are uninitialised.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Laying the chart out at half the pixel size doubles text and lines on the image; the default
    // 1600×840 lays out at 800×420.
    paintChart(painter, QRectF(QPointF(0, 0), QSizeF(size)), content, QSizeF(size) / 2.0);
    return image;
}

void saveChartPdf(const QString& path, const ChartContent& content, const QStringList& criteria,
                  const Session& session)
{
    QPdfWriter pdf(path);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                  QMarginsF(12, 10, 12, 10), QPageLayout::Millimeter));
    // At 600 dpi one millimetre is about 23.6 device units; `mm` converts the millimetre layout
    // below into those units.
    pdf.setResolution(600);
    pdf.setTitle(content.title);
    QPainter painter;
    if (!painter.begin(&pdf))
        throw std::runtime_error("The PDF file could not be written.");
    const QRectF page = pdf.pageLayout().paintRectPixels(pdf.resolution());
    const double mm = pdf.resolution() / 25.4;
    double y = 0;
    const QImage logo = LoadReportLogo(session);
    double textLeft = 0;
    // The text shifts right only when a logo loads; it fits a 24×22 mm box, with a 4 mm gap before
    // the text.
    if (!logo.isNull()) {
        const QRectF box(0, 0, 24 * mm, 22 * mm);
        const QSizeF fitted = QSizeF(logo.size()).scaled(box.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(box.topLeft(), fitted), logo);
        textLeft = 28 * mm;
    }
    // Draws one line from x to the page's right edge, vertically centred in a band `height` tall.
    auto text = [&](const QString& t, double x, double top, double height, int points, bool bold,
                    const QColor& colour) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSizeF(points);
        f.setBold(bold);
        painter.setFont(f);
        painter.setPen(colour);
        painter.drawText(QRectF(x, top, page.width() - x, height), Qt::AlignLeft | Qt::AlignVCenter,
                         t);
    };
    text(session.HospitalName, textLeft, 0, 9 * mm, 16, true, QColor(0x1f, 0x3a, 0x5f));
    text(session.HospitalAddress, textLeft, 9 * mm, 6 * mm, 9, false, QColor(0x33, 0x33, 0x33));
    text(session.HospitalPhone, textLeft, 15 * mm, 6 * mm, 9, false, QColor(0x33, 0x33, 0x33));
    y = 24 * mm;
    painter.setPen(QPen(QColor(0x1f, 0x3a, 0x5f), 0.7 * mm));
    painter.drawLine(QPointF(0, y), QPointF(page.width(), y));
    y += 2 * mm;
    text(content.title, 0, y, 8 * mm, 13, true, Qt::black);
    y += 8 * mm;
    // Blank criteria lines are skipped and take no space.
    for (const QString& line : criteria) {
        if (line.trimmed().isEmpty())
            continue;
        text(line.trimmed(), 0, y, 5.5 * mm, 9, false, QColor(0x33, 0x33, 0x33));
        y += 5.5 * mm;
    }
    y += 2 * mm;
    const QRectF target(0, y, page.width(), page.height() - y);
    // Laid out at the size it would have on screen, then scaled onto the page as vectors.
    const QSizeF logical(1000.0, 1000.0 * target.height() / target.width());
    // The logical width is fixed at 1000 with the target's proportions, so a 6000×3000 target lays
    // out at 1000×500.
    paintChart(painter, target, content, logical);
    painter.end();
}

} // namespace wdx::reports
