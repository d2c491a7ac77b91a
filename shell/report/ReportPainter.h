#pragma once

#include "ReportPages.h"

class QPainter;
class QPrinter;
class QPagedPaintDevice;

namespace wdx {

// Paints one page of the page model. The painter's origin must be the paper's top-left corner
// and its unit the device pixel; dotsPerMm converts the model's millimetres.
void paintReportPage(QPainter& painter, const ReportPage& page, double dotsPerMm);

// Gives a printer or PDF writer the report's paper (A4 either way, or the roll at its length)
// with no margins of its own: the layout carries its margins.
void setReportPageLayout(QPagedPaintDevice& device, const ReportPages& pages);

// Paints every page on a device already set up (setReportPageLayout), `copies` times when the
// device cannot make copies itself. Throws ReportError when the device cannot be painted on.
void paintReport(QPagedPaintDevice& device, const ReportPages& pages, int copies = 1);

} // namespace wdx
