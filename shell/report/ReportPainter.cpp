/*
 * Paints the page model onto a Qt paged device such as a printer or a PDF writer.
 * setReportPageLayout picks the paper and orientation with zero margins in full-page mode, so the
 * painter's origin is the paper corner. paintReport then opens one painter, derives pixels per
 * millimetre from the device's logical DPI, and paints each page through pages.page(), which makes
 * the page and then lets it go.
 */
#include "ReportPainter.h"

#include "ReportText.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

namespace wdx {

void paintReportPage(QPainter& p, const ReportPage& page, double dpm)
{
    // Converts millimetres to device pixels; at 600 dpi a 10 mm width becomes about 236 pixels.
    auto px = [dpm](const QRectF& r) {
        return QRectF(r.x() * dpm, r.y() * dpm, r.width() * dpm, r.height() * dpm);
    };
    // The caller's painter state (render hints, pen, brush, font) comes back unchanged at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PageElement& e : page.elements) {
        switch (e.kind) {
        case PageElement::Kind::Box: {
            const QRectF r = px(e.rect);
            // An invalid fill draws no background, and a zero line width draws no outline; shading
            // boxes use that zero width.
            if (e.fill.isValid())
                p.fillRect(r, e.fill);
            if (e.lineWidth > 0) {
                p.setPen(QPen(e.color, e.lineWidth * dpm));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            break;
        }
        case PageElement::Kind::Line: {
            QPen pen(e.color, e.lineWidth * dpm);
            // Flat caps end the stroke exactly at its two points instead of extending it by half
            // the pen width.
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QPointF(e.rect.left() * dpm, e.rect.top() * dpm),
                       QPointF(e.rect.right() * dpm, e.rect.bottom() * dpm));
            break;
        }
        case PageElement::Kind::Image:
            p.drawImage(px(e.rect), e.image);
            break;
        case PageElement::Kind::Bars:
            // Filled rectangles stay vector in a PDF and on the printer; no smoothing blurs a
            // bar edge on a raster device.
            p.save();
            p.setRenderHint(QPainter::Antialiasing, false);
            for (const QRectF& bar : e.bars)
                p.fillRect(px(bar), e.color);
            p.restore();
            break;
        case PageElement::Kind::Text: {
            p.setFont(reporttext::qfont(e.font));
            p.setPen(e.color);
            int flags = int(e.align);
            if (e.wrap)
                flags |= Qt::TextWordWrap;
            p.drawText(px(e.rect), flags, e.text);
            break;
        }
        }
    }
    p.restore();
}

void setReportPageLayout(QPagedPaintDevice& device, const ReportPages& pages)
{
    const QSizeF s = pages.paperSize;
    QPageLayout layout;
    if (pages.roll) {
        // ExactMatch keeps the roll's content length from being snapped to a standard paper size.
        layout = QPageLayout(QPageSize(s, QPageSize::Millimeter, QStringLiteral("Roll 80 mm"),
                                       QPageSize::ExactMatch),
                             QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    } else if (pages.custom) {
        // A label: its own size exactly, wider than tall as a landscape page of the same paper.
        const bool wide = s.width() > s.height();
        // A 100 x 50 mm label is wide, so it becomes a 50 x 100 page printed landscape.
        const QSizeF portrait = wide ? s.transposed() : s;
        layout = QPageLayout(QPageSize(portrait, QPageSize::Millimeter,
                                       QStringLiteral("%1 x %2 mm").arg(s.width()).arg(s.height()),
                                       QPageSize::ExactMatch),
                             wide ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    } else {
        // Any other paper is A4, turned landscape when the laid-out width exceeds the height.
        layout =
            QPageLayout(QPageSize(QPageSize::A4),
                        s.width() > s.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }
    // With full-page mode, coordinates start at the paper edge rather than at the printable area.
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
    if (auto* printer = dynamic_cast<QPrinter*>(&device))
        printer->setFullPage(true);
}

void paintReport(QPagedPaintDevice& device, const ReportPages& pages, int copies)
{
    // Copies below 1 become 1. A printer that makes copies itself gets the count and a single
    // pass; otherwise, with 3 copies, every page is painted three times in sequence.
    copies = std::max(1, copies);
    auto* printer = dynamic_cast<QPrinter*>(&device);
    int passes = copies;
    if (printer && copies > 1 && printer->supportsMultipleCopies()) {
        printer->setCopyCount(copies);
        passes = 1;
    }
    QPainter p;
    if (!p.begin(&device))
        throw ReportError(QStringLiteral("Printer is not ready"));
    // The X resolution is used for both axes.
    const double dpm = device.logicalDpiX() / 25.4;
    bool first = true;
    for (int c = 0; c < passes; ++c) {
        // Page by page: a page's elements are made, painted and let go.
        for (int i = 0; i < pages.count(); ++i) {
            // Every page except the very first needs a new page. On failure the painter is ended
            // before the throw.
            if (!first && !device.newPage()) {
                p.end();
                throw ReportError(QStringLiteral("Printer is not ready"));
            }
            first = false;
            paintReportPage(p, pages.page(i), dpm);
        }
    }
    if (!p.end())
        throw ReportError(QStringLiteral("Printer is not ready"));
}

} // namespace wdx
