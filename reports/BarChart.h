#pragma once

#include "ReportServices.h"

#include <QColor>
#include <QImage>
#include <QWidget>

class QChart;
class QChartView;

namespace wdx {
struct Session;
}

namespace wdx::reports {

struct ChartSeries {
    QString name;
    QColor color;
};

// What a bar chart shows: one bar set per series, one category per bar.
struct ChartContent {
    QString title;
    QList<ChartSeries> series;
    QList<ChartBar> bars; // the dummy first category included
};

// A bar chart of the report screens, drawn with Qt Charts; the same content renders on screen,
// into an image for a report and into a PDF.
class BarChartView : public QWidget {
    Q_OBJECT
public:
    explicit BarChartView(QWidget* parent = nullptr);
    void setContent(const ChartContent& content);
    const ChartContent& content() const { return m_content; }
    void clear() { setContent({}); }

private:
    ChartContent m_content;
    QChartView* m_view;
};

// The chart drawn in memory at a fixed size (no file).
QImage renderChart(const ChartContent& content, const QSize& size = QSize(1600, 840));

// An A4 landscape page: the hospital heading, the title, the criteria lines and the chart,
// drawn as vectors. Throws std::runtime_error when the file cannot be written.
void saveChartPdf(const QString& path, const ChartContent& content, const QStringList& criteria,
                  const Session& session);

} // namespace wdx::reports
