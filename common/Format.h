#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace wdx {

// Rounds halves away from zero, as amounts are shown ("0", "0.00"). A tiny nudge keeps values
// such as 2.675, stored as 2.67499999..., rounding the way a person expects.
double roundHalfAway(double value, int decimals);

// "0" -> no decimals, "0.00" -> two, "#,##0.00" -> thousands separators and two decimals.
QString formatAmount(double value, int decimals = 0, bool thousands = false);
QString formatNumber(double value, const QString& pattern);

// Dates as the system writes them: "dd-MMM-yyyy" with English month names whatever the locale.
QString formatDate(const QDate& date, const QString& pattern = QStringLiteral("dd-MMM-yyyy"));

// A date or date-time read from either engine: PostgreSQL hands back dates and timestamps,
// SQLite the ISO text they are stored as. Invalid for anything else.
QDateTime dateTimeOf(const QVariant& value);

} // namespace wdx
