/*
 * Rounds amounts and turns amounts and dates into text in the C locale, whatever the user's
 * locale. formatNumber reduces a display pattern to the two settings formatAmount takes, and
 * formatAmount rounds through roundHalfAway before formatting.
 */
#include "Format.h"

#include <QLocale>
#include <cmath>

namespace wdx {

double roundHalfAway(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // The nudge stays far below half a unit even for amounts in the billions: a ledger total
    // of 25,499,322.28 must not become .31.
    const double nudge = 1e-12 * std::max(1.0, std::fabs(scaled));
    // For example, 2.675 at two decimals scales to about 267.49999999999997. The nudge of about
    // 2.7e-10 lifts it past 267.5, so std::round gives 268 and the result is 2.68.
    const double r = std::round(scaled + (scaled >= 0 ? nudge : -nudge));
    const double out = r / scale;
    return out == 0.0 ? 0.0 : out; // no "-0"
}

QString formatAmount(double value, int decimals, bool thousands)
{
    const double r = roundHalfAway(value, decimals);
    QLocale c = QLocale::c();
    if (thousands) {
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        return c.toString(r, 'f', decimals);
    }
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    return c.toString(r, 'f', decimals);
}

QString formatNumber(double value, const QString& pattern)
{
    const bool thousands = pattern.contains(QLatin1Char(','));
    const int dot = pattern.indexOf(QLatin1Char('.'));
    // Every character after the first dot counts as a decimal. For "#,##0.00" the dot is at index
    // 5 of 8, so decimals = 8 - 5 - 1 = 2, and the comma turns thousands on.
    const int decimals = dot < 0 ? 0 : int(pattern.size() - dot - 1);
    return formatAmount(value, decimals, thousands);
}

QString formatDate(const QDate& date, const QString& pattern)
{
    return date.isValid() ? QLocale::c().toString(date, pattern) : QString();
}

QDateTime dateTimeOf(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        return value.toDateTime();
    default:
        break;
    }
    const QString s = value.toString().trimmed();
    const QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (dt.isValid())
        return dt;
    // If the text is not a full ISO date-time, its first ten characters are tried as an ISO date
    // at midnight. Anything else gives an invalid QDateTime.
    const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

} // namespace wdx
