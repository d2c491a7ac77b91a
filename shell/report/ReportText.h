#pragma once

#include "ReportLayout.h"

#include <QFont>
#include <QVariant>

namespace wdx::reporttext {

// The QFont of a resolved report font; hinting off so measured and painted widths agree at
// every resolution.
QFont qfont(const ReportFont& f);

// A value as a report field shows it: number patterns ("0", "0.00", "#,##0.00") through the
// shared rounding, date patterns with English month names; anything else as text.
QString formatValue(const QVariant& value, const QString& format);

// Millimetre measurements of text in a font.
double textWidth(const ReportFont& f, const QString& text);
double wrappedHeight(const ReportFont& f, const QString& text, double width);
double lineHeight(const ReportFont& f);
QString elided(const ReportFont& f, const QString& text, double width);

} // namespace wdx::reporttext
