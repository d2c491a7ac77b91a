/*
 * Turns the free text stored for lab results, reference ranges, units and visit times into the
 * typed values that FHIR resources carry. Each function is stateless apart from a static regular
 * expression or unit table built on first use. Each falls back to an empty or false result for
 * text it does not recognise, so a caller can export that text as printed.
 */
#include "FhirExport.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QTime>

namespace wdx::fhir {

Quantity parseQuantity(const QString& text)
{
    // Accepts an optional comparator and then one number, with spaces allowed around either:
    // "<0.5" gives comparator "<" and 0.5, and "13.5" gives no comparator and 13.5, while
    // "Negative" or "12 - 16" leaves isNumber false.
    static const QRegularExpression number(
        QStringLiteral("^\\s*(<=|>=|<|>)?\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+))\\s*$"));
    Quantity q;
    const auto m = number.match(text);
    if (!m.hasMatch())
        return q;
    bool ok = false;
    const double v = m.captured(2).toDouble(&ok);
    // Digits that overflow to infinity are rejected, so a quantity is only marked numeric when it
    // holds a finite value.
    if (!ok || !std::isfinite(v))
        return q;
    q.isNumber = true;
    q.comparator = m.captured(1);
    q.value = v;
    return q;
}

bool parseRange(const QString& text, double& low, double& high)
{
    // Two numbers separated by a hyphen, an en dash or "to": "12 - 16" gives 12 and 16, and "0-5"
    // gives 0 and 5.
    static const QRegularExpression range(QStringLiteral(
        "^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+))\\s*(?:-|–|to)\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+))\\s*$"));
    const auto m = range.match(text);
    if (!m.hasMatch())
        return false;
    bool okLow = false;
    bool okHigh = false;
    low = m.captured(1).toDouble(&okLow);
    high = m.captured(2).toDouble(&okHigh);
    // A reversed pair such as "16 - 12" is refused rather than swapped.
    return okLow && okHigh && low <= high;
}

QString ucumCode(const QString& printedUnit)
{
    // Only units whose UCUM form is certain; any other unit is exported as printed, without a
    // code, rather than with a guessed one.
    static const QHash<QString, QString> known = {
        {QStringLiteral("g/dL"), QStringLiteral("g/dL")},
        {QStringLiteral("g/dl"), QStringLiteral("g/dL")},
        {QStringLiteral("g/L"), QStringLiteral("g/L")},
        {QStringLiteral("mg/dL"), QStringLiteral("mg/dL")},
        {QStringLiteral("mg/dl"), QStringLiteral("mg/dL")},
        {QStringLiteral("mg/L"), QStringLiteral("mg/L")},
        {QStringLiteral("mmol/L"), QStringLiteral("mmol/L")},
        {QStringLiteral("mmol/l"), QStringLiteral("mmol/L")},
        {QStringLiteral("umol/L"), QStringLiteral("umol/L")},
        {QStringLiteral("µmol/L"), QStringLiteral("umol/L")},
        {QStringLiteral("mEq/L"), QStringLiteral("meq/L")},
        {QStringLiteral("%"), QStringLiteral("%")},
        {QStringLiteral("10*9/L"), QStringLiteral("10*9/L")},
        {QStringLiteral("10^9/L"), QStringLiteral("10*9/L")},
        {QStringLiteral("x10^9/L"), QStringLiteral("10*9/L")},
        {QStringLiteral("10*12/L"), QStringLiteral("10*12/L")},
        {QStringLiteral("10^12/L"), QStringLiteral("10*12/L")},
        {QStringLiteral("x10^12/L"), QStringLiteral("10*12/L")},
        {QStringLiteral("U/L"), QStringLiteral("U/L")},
        {QStringLiteral("IU/L"), QStringLiteral("[IU]/L")},
        {QStringLiteral("mIU/L"), QStringLiteral("m[IU]/L")},
        {QStringLiteral("uIU/mL"), QStringLiteral("u[IU]/mL")},
        {QStringLiteral("ng/mL"), QStringLiteral("ng/mL")},
        {QStringLiteral("ng/dL"), QStringLiteral("ng/dL")},
        {QStringLiteral("pg/mL"), QStringLiteral("pg/mL")},
        {QStringLiteral("pg"), QStringLiteral("pg")},
        {QStringLiteral("fL"), QStringLiteral("fL")},
        {QStringLiteral("fl"), QStringLiteral("fL")},
        {QStringLiteral("mm/h"), QStringLiteral("mm/h")},
        {QStringLiteral("mm/hr"), QStringLiteral("mm/h")},
        {QStringLiteral("s"), QStringLiteral("s")},
        {QStringLiteral("sec"), QStringLiteral("s")},
        {QStringLiteral("min"), QStringLiteral("min")},
        {QStringLiteral("mL/min"), QStringLiteral("mL/min")},
    };
    // The lookup is case-sensitive after trimming, so a spelling absent from the table, such as
    // "cells/hpf", gives an empty code.
    return known.value(printedUnit.trimmed());
}

QString dateTime(const QDate& date, const QString& time)
{
    if (!date.isValid())
        return {};
    // An empty or malformed time turns the value into a plain date, e.g. "2026-03-16".
    const QTime t = QTime::fromString(time.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        return date.toString(Qt::ISODate);
    // FHIR wants the offset with a time of day: the workstation's, as it was on that day.
    const QDateTime local(date, t, Qt::LocalTime);
    // Uses the offset in force at that local date and time, so moments on either side of a
    // daylight-saving change can carry different offsets.
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    // The offset is split into the hours and minutes of its absolute value: +18000 seconds gives
    // 300 minutes and "+05:00", and -12600 gives 210 minutes and "-03:30".
    return QStringLiteral("%1T%2%3%4:%5")
        .arg(date.toString(Qt::ISODate), t.toString(QStringLiteral("HH:mm:ss")),
             offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace wdx::fhir
