#pragma once

#include "Database.h"

#include <QString>
#include <QVariant>

#include <compare>

namespace wdx {

// An amount that cannot be money: not a number, infinite, text that is no number, or beyond
// the largest amount the books hold. Thrown before anything is written.
class MoneyError : public DbError {
public:
    using DbError::DbError;
};

// An amount of money in whole cents (64 bits). It is rounded once, half away from zero, where
// it comes in (a database value, a typed field, a rate times a quantity); from there on sums,
// differences and comparisons are exact. Columns keep their DOUBLE PRECISION type: toDb() is
// the double nearest the cents, which both engines store and hand back unchanged.
class Money {
public:
    // The largest amount, in whole units, that is accepted anywhere (10^13).
    static constexpr qint64 LimitUnits = 10'000'000'000'000LL;
    static constexpr qint64 LimitCents = LimitUnits * 100;

    constexpr Money() = default;

    // Exact cents; refused beyond the limit.
    static Money fromCents(qint64 cents);
    // A double rounded to cents: the decimal the double was written as (its shortest exact
    // form, so 2.675 is 2.675 and not 2.67499...) is rounded half away from zero.
    static Money fromDouble(double value);
    // As fromDouble, without throwing: false for a value that is no amount.
    static bool tryFromDouble(double value, Money* out);
    // A value read from either engine: NULL is 0; a double, an integer or numeric text.
    static Money fromDb(const QVariant& value);
    // Text typed by a person: optional sign, digits, an optional point and digits (an
    // exponent is accepted too); surrounding blanks are ignored and blank text is 0. Every
    // digit counts exactly; the cents are rounded half away from zero.
    static Money parse(const QString& text);
    // As parse, without throwing: false and the reason when the text is no amount.
    static bool tryParse(const QString& text, Money* out, QString* error = nullptr);

    constexpr qint64 cents() const { return m_cents; }
    // The value written to a money column or bound to a query.
    double toDb() const { return double(m_cents) / 100.0; }
    // "-12.30" (decimals 2) or "-12" (decimals 0, halves away from zero).
    QString text(int decimals = 2) const;

    constexpr bool isZero() const { return m_cents == 0; }
    constexpr bool isNegative() const { return m_cents < 0; }

    // Rounded to whole units, halves away from zero (2.50 -> 3, -2.50 -> -3).
    Money whole() const;
    // Rounded to whole units, halves to the even unit (2.50 -> 2, 3.50 -> 4).
    Money wholeHalfEven() const;

    // Times a whole quantity; exact.
    Money times(qint64 quantity) const;
    // Times a quantity that may have a fraction (up to thousandths), rounded once to cents.
    Money timesQuantity(double quantity) const;
    // A rate per pack times `packs` packs plus `units` loose units of a pack of `pack` units:
    // rate x (packs x pack + units) / pack, rounded once to cents. A pack of 0 counts as 1.
    Money timesPacks(qint64 packs, qint64 units, qint64 pack) const;
    // The given hundredths of a percent of the amount (1000 = 10 %), rounded once to cents.
    Money percent(qint64 hundredths) const;
    // The amount less the given hundredths of a percent, rounded once to cents: the net is
    // what is rounded, so 10.10 less 5 % is 9.60 (not 10.10 - 0.51).
    Money lessPercent(qint64 hundredths) const;
    // The share part / whole of the amount, rounded once to cents (0 when whole is 0).
    Money proRata(qint64 part, qint64 whole) const;
    Money proRata(Money part, Money whole) const { return proRata(part.cents(), whole.cents()); }

    // A percentage as typed or stored (10, 12.5) in hundredths of a percent, rounded half away.
    static qint64 percentHundredths(double percent);

    Money operator-() const { return fromCents(-m_cents); }
    Money operator+(Money o) const { return fromCents(m_cents + o.m_cents); }
    Money operator-(Money o) const { return fromCents(m_cents - o.m_cents); }
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 cents) : m_cents(cents) {}
    qint64 m_cents = 0;
};

// SUM(plus - minus) over the rows of `from` ("from T where ..." with '?' placeholders), added
// in whole cents by the database: a NULL counts as 0. minus may be empty.
Money sumCents(Database& db, const QString& plus, const QString& minus, const QString& from,
               const QVariantList& params = {});

inline Money min(Money a, Money b) { return a < b ? a : b; }
inline Money max(Money a, Money b) { return a < b ? b : a; }

} // namespace wdx

Q_DECLARE_METATYPE(wdx::Money)
