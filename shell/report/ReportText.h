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

// The family a layout's font prints in: the family itself when installed, otherwise the first
// installed family of the same metrics (Liberation Sans -> Arimo, Arial, Helvetica, ...), so a
// line breaks where the layout expects. The substitution is reported once per family.
QString installedFamily(const QString& family);

// How a heading fits its box: the font as given when the text fits; otherwise a smaller size,
// never below the floor (three quarters of the size, at least 6 points); and when even the
// floor is too wide, the floor size on more lines (`wrap` set). The text is never cut.
struct Fit {
    ReportFont font;
    bool wrap = false;
};
Fit fitted(const ReportFont& f, const QString& text, double width);

} // namespace wdx::reporttext
