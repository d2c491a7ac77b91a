/*
 * Keeps amounts as whole cents in a 64-bit integer and does each conversion and product exactly. A
 * double is first turned into its shortest decimal text, which decimalValue parses digit by digit
 * into a 128-bit integer. Products and shares are formed in that wide type and rounded once by
 * divideHalfAway, and checked refuses anything past Money::LimitCents. Failures throw MoneyError,
 * which tryFromDouble and tryParse turn into a false return.
 */
#include "Money.h"

#include "Dialect.h"

#include <QLocale>

#include <cmath>

namespace wdx {

namespace {

using Wide = __int128;

[[noreturn]] void refuse(const QString& text)
{
    throw MoneyError(text);
}

qint64 checked(Wide cents)
{
    if (cents > Money::LimitCents || cents < -Money::LimitCents)
        refuse(QStringLiteral("The amount is beyond the largest amount the books hold (%1).")
                   .arg(Money::LimitUnits));
    return qint64(cents);
}

// n / d rounded half away from zero; the one rounding of every product and share.
Wide divideHalfAway(Wide n, Wide d)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Wide q = n / d;
    const Wide r = n % d;
    // Example: -250 / 100 gives q -2 and r -50; twice the remainder is 100, which is not below d,
    // so q moves away from zero to -3 (and 250 / 100 gives 3).
    const Wide twice = (r < 0 ? -r : r) * 2;
    if (twice >= d)
        q += n < 0 ? -1 : 1;
    return q;
}

// Exact decimal text (sign, digits, point, digits, exponent) in units of 10^-decimals,
// rounded half away from zero at that place. False when the text is no number or too large.
bool decimalValue(QStringView text, int decimals, Wide* out, QString* error)
{
    // Blank text yields 0 and succeeds. Only ASCII digits count, so digits of other scripts end
    // the number and it is refused.
    const QStringView s = text.trimmed();
    if (s.isEmpty()) {
        *out = 0;
        return true;
    }
    qsizetype i = 0;
    bool negative = false;
    if (s[i] == u'+' || s[i] == u'-') {
        negative = s[i] == u'-';
        ++i;
    }
    QString digits;
    qsizetype point = -1;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
        else if (c == u'.' && point < 0)
            point = digits.size();
        else
            break;
    }
    if (digits.isEmpty()) {
        if (error)
            *error = QStringLiteral("\"%1\" is not an amount.").arg(s);
        return false;
    }
    qint64 exponent = 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        bool ok = false;
        exponent = s.mid(i + 1).toLongLong(&ok);
        if (!ok || exponent > 400 || exponent < -400) {
            if (error)
                *error = QStringLiteral("\"%1\" is not an amount.").arg(s);
            return false;
        }
        i = s.size();
    }
    if (i != s.size()) {
        if (error)
            *error = QStringLiteral("\"%1\" is not an amount.").arg(s);
        return false;
    }
    // For "12.345" at 2 decimals: digits 12345, point 2, cut 4, kept 1234, and the next digit, 5,
    // rounds it to 1235. For "1e3", cut is 6 and the missing digits count as 0, giving 100000.
    const qint64 intDigits = (point < 0 ? digits.size() : point) + exponent;
    const qint64 cut = intDigits + decimals; // digits kept before the rounding place
    Wide kept = 0;
    int significant = 0;
    // More than 20 significant digits before the rounding place are refused, which keeps kept well
    // inside 128 bits.
    for (qint64 k = 0; k < cut; ++k) {
        const int d = k < digits.size() ? digits[k].digitValue() : 0;
        if (significant > 0 || d != 0)
            ++significant;
        if (significant > 20) {
            if (error)
                *error = QStringLiteral("The amount %1 is beyond the largest amount the books "
                                        "hold (%2).")
                             .arg(s)
                             .arg(Money::LimitUnits);
            return false;
        }
        kept = kept * 10 + d;
    }
    // A negative cut puts every digit past the rounding digit, so the result is 0. With a cut of
    // 0, as for 9e-3, the first digit alone decides, giving 1 cent.
    if (cut >= 0 && cut < digits.size() && digits[cut].digitValue() >= 5)
        ++kept;
    *out = negative ? -kept : kept;
    return true;
}

Wide decimalOrThrow(const QString& text, int decimals)
{
    Wide v = 0;
    QString error;
    if (!decimalValue(text, decimals, &v, &error))
        refuse(error);
    return v;
}

QString shortest(double value)
{
    if (!std::isfinite(value))
        refuse(QStringLiteral("An amount must be a finite number."));
    // Shortest round-trip text makes 2.675 read as 2.675 and round to 2.68, not to the 2.67 its
    // binary value lies nearer.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

Money Money::fromCents(qint64 cents)
{
    return Money(checked(cents));
}

Money Money::fromDouble(double value)
{
    return Money(checked(decimalOrThrow(shortest(value), 2)));
}

bool Money::tryFromDouble(double value, Money* out)
{
    try {
        *out = fromDouble(value);
        return true;
    } catch (const MoneyError&) {
        return false;
    }
}

Money Money::parse(const QString& text)
{
    return Money(checked(decimalOrThrow(text, 2)));
}

bool Money::tryParse(const QString& text, Money* out, QString* error)
{
    try {
        *out = parse(text);
        return true;
    } catch (const MoneyError& e) {
        if (error)
            *error = e.text();
        return false;
    }
}

Money Money::fromDb(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        // Integer types are whole units, so 5 becomes 500 cents; booleans are refused, and other
        // types that convert to text are parsed.
        return Money(checked(Wide(value.toLongLong()) * 100));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return Money(checked(Wide(value.toULongLong()) * 100));
    case QMetaType::Bool:
        break;
    default:
        if (value.canConvert<QString>())
            return parse(value.toString());
        break;
    }
    refuse(QStringLiteral("A stored amount is not a number."));
}

QString Money::text(int decimals) const
{
    if (decimals <= 0) {
        // With no decimals the amount is first rounded half away to whole units, so 250 cents
        // prints 3.
        const qint64 units = whole().cents() / 100;
        return QString::number(units);
    }
    const qint64 a = m_cents < 0 ? -m_cents : m_cents;
    // Digits are built from the absolute value and the sign is added last, so -5 cents prints
    // -0.05.
    QString out = QString::number(a / 100) + QLatin1Char('.') +
                  QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    for (int d = 2; d < decimals; ++d)
        out += QLatin1Char('0');
    return m_cents < 0 ? QLatin1Char('-') + out : out;
}

Money Money::whole() const
{
    return Money(checked(divideHalfAway(m_cents, 100) * 100));
}

Money Money::wholeHalfEven() const
{
    qint64 q = m_cents / 100;
    const qint64 r = m_cents % 100;
    const qint64 ar = r < 0 ? -r : r;
    // Only an exact half looks at the parity of q: 250 cents gives 200, and 350 gives 400.
    if (ar > 50 || (ar == 50 && q % 2 != 0))
        q += m_cents < 0 ? -1 : 1;
    return Money(checked(Wide(q) * 100));
}

Money Money::times(qint64 quantity) const
{
    return Money(checked(Wide(m_cents) * quantity));
}

Money Money::timesQuantity(double quantity) const
{
    // Quantities count to thousandths: 1.5 of 199 cents is 199 × 1500 / 1000 = 298.5, rounded to
    // 299.
    const Wide thousandths = decimalOrThrow(shortest(quantity), 3);
    return Money(checked(divideHalfAway(Wide(m_cents) * thousandths, 1000)));
}

Money Money::timesPacks(qint64 packs, qint64 units, qint64 pack) const
{
    if (pack <= 0)
        pack = 1;
    // Example: 2 packs and 3 units of a 10-unit pack at 500 cents a pack give 500 × 23 / 10 = 1150
    // cents.
    const Wide count = Wide(packs) * pack + units;
    return Money(checked(divideHalfAway(Wide(m_cents) * count, pack)));
}

Money Money::percent(qint64 hundredths) const
{
    // hundredths is the rate times 100: 1250 (12.5%) of 1000 cents is 125, and lessPercent with
    // the same rate gives 875.
    return Money(checked(divideHalfAway(Wide(m_cents) * hundredths, 10000)));
}

Money Money::lessPercent(qint64 hundredths) const
{
    return Money(checked(divideHalfAway(Wide(m_cents) * (10000 - Wide(hundredths)), 10000)));
}

Money Money::proRata(qint64 part, qint64 whole) const
{
    // A zero whole yields the default Money instead of dividing by zero.
    if (whole == 0)
        return {};
    return Money(checked(divideHalfAway(Wide(m_cents) * part, whole)));
}

Money sumCents(Database& db, const QString& plus, const QString& minus, const QString& from,
               const QVariantList& params)
{
    const Dialect& d = db.dialect();
    const auto cents = [&](const QString& column) {
        // A NULL column counts as 0 and goes through the dialect's cents expression before
        // summing; the total still passes fromCents' range check.
        return d.cents(QStringLiteral("COALESCE(%1, 0)").arg(column));
    };
    const QString expr =
        minus.isEmpty() ? cents(plus) : cents(plus) + QStringLiteral(" - ") + cents(minus);
    return Money::fromCents(
        db.scalar(QStringLiteral("select COALESCE(SUM(%1), 0) ").arg(expr) + from, params)
            .toLongLong());
}

qint64 Money::percentHundredths(double percent)
{
    // More than two decimals are rounded half away, so 12.345 becomes 1235.
    const Wide h = decimalOrThrow(shortest(percent), 2);
    if (h > 100'000'000 || h < -100'000'000)
        refuse(QStringLiteral("A percentage of %1 is not a rate.").arg(percent));
    return qint64(h);
}

} // namespace wdx
