/*
 * Tests Money, which holds an amount as whole cents. The tests cover how database values and typed
 * text become cents, how they round to cents and to whole units, and the arithmetic used for bills
 * and stock. They also cover which inputs MoneyError refuses. rounding checks that writing an
 * amount with toDb and reading it back with fromDouble keeps the same cents. arithmetic works out
 * every result in its data function, so its body only compares two integers.
 */
#include "Money.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace wdx;

// Amounts in whole cents: where they come in, how they round, what is refused.
class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void rounding_data();
    void rounding();
    void arithmetic_data();
    void arithmetic();
    void refused_data();
    void refused();
    void databaseValues();
};

void TestMoney::rounding_data()
{
    QTest::addColumn<QVariant>("in");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<qint64>("wholeCents");
    // As a double, 2.675 is stored slightly below itself, yet it reads as 268 cents just like the
    // text form; -2.675 mirrors it at -268.
    QTest::newRow("2.675 double") << QVariant(2.675) << 268LL << 300LL;
    QTest::newRow("-2.675 double") << QVariant(-2.675) << -268LL << -300LL;
    QTest::newRow("2.675 text") << QVariant(QStringLiteral("2.675")) << 268LL << 300LL;
    QTest::newRow("-2.675 text") << QVariant(QStringLiteral(" -2.675 ")) << -268LL << -300LL;
    // 1.005 also reads up to 101 cents, but whole rounds 1.01 down to 100 because it is below one
    // and a half.
    QTest::newRow("1.005 double") << QVariant(1.005) << 101LL << 100LL;
    // 0.30000000000000004 reads as 30 cents, and its whole is 0.
    QTest::newRow("0.1 + 0.2") << QVariant(0.1 + 0.2) << 30LL << 0LL;
    // A total above 25 million keeps both of its cent digits.
    QTest::newRow("25,499,322.28 kept") << QVariant(25499322.28) << 2549932228LL << 2549932200LL;
    QTest::newRow("45.67 whole 46") << QVariant(45.67) << 4567LL << 4600LL;
    // whole rounds halves away from zero: 0.5 to 1 and -0.5 to -1.
    QTest::newRow("0.5 whole 1") << QVariant(0.5) << 50LL << 100LL;
    QTest::newRow("-0.5 whole -1") << QVariant(-0.5) << -50LL << -100LL;
    // Text with a third decimal rounds at it, so 0.125 becomes 13 cents.
    QTest::newRow("text 0.125") << QVariant(QStringLiteral("0.125")) << 13LL << 0LL;
    // Long text is rounded as written: the 4 in the third decimal takes 1.2349… down to 123.
    QTest::newRow("text many digits") << QVariant(QStringLiteral("1.23499999999999999999"))
                                      << 123LL << 100LL;
    // Exponents are accepted, so 1.5e3 is 1500.00.
    QTest::newRow("exponent") << QVariant(QStringLiteral("1.5e3")) << 150000LL << 150000LL;
    // An integer is whole units, so 700 is 70000 cents.
    QTest::newRow("integer") << QVariant(qint64(700)) << 70000LL << 70000LL;
    // Blank text and a null both read as zero, not as an error.
    QTest::newRow("blank text") << QVariant(QStringLiteral("  ")) << 0LL << 0LL;
    QTest::newRow("null") << QVariant() << 0LL << 0LL;
    // 10^13 units is exactly LimitCents, the largest amount accepted; one cent more is refused
    // below.
    QTest::newRow("limit") << QVariant(QStringLiteral("10000000000000")) << Money::LimitCents
                           << Money::LimitCents;
}

void TestMoney::rounding()
{
    QFETCH(QVariant, in);
    QFETCH(qint64, cents);
    QFETCH(qint64, wholeCents);
    const Money m = Money::fromDb(in);
    QCOMPARE(m.cents(), cents);
    QCOMPARE(m.whole().cents(), wholeCents);
    // What is written back is read back as the same cents.
    QCOMPARE(Money::fromDouble(m.toDb()).cents(), cents);
}

void TestMoney::arithmetic_data()
{
    QTest::addColumn<qint64>("got");
    QTest::addColumn<qint64>("want");
    const Money fifty = Money::parse(QStringLiteral("50"));
    // 50 less 10 % is 45, plus 1 of tax gives 46 a pack. 2 packs and 3 units of a 10-unit pack are
    // 2.3 packs, and 46 × 2.3 = 105.80, which is 10580 cents.
    const Money tax = Money::parse(QStringLiteral("1"));
    // 2 packs and 3 units (pack of 10) at 50 less 10 % plus 1 tax a pack.
    QTest::newRow("packs and units")
        << (fifty.lessPercent(Money::percentHundredths(10)) + tax).timesPacks(2, 3, 10).cents()
        << 10580LL;
    const Money bill = Money::parse(QStringLiteral("346"));
    // In lessPercent and percent, 1000 is 10 %: 346 less 34.60 is 311.40, which is 311 whole.
    QTest::newRow("346 less 10 % net") << bill.lessPercent(1000).whole().cents() << 31100LL;
    QTest::newRow("346 less 10 % discount") << bill.percent(1000).cents() << 3460LL;
    // 10.10 less 5 % is 9.595, rounded to 960 cents.
    QTest::newRow("10.10 less 5 %")
        << Money::parse(QStringLiteral("10.10")).lessPercent(Money::percentHundredths(5)).cents()
        << 960LL;
    // wholeHalfEven sends exact halves to the even unit: 2.5 to 2, 3.5 to 4, -2.5 to -2. 2.51 is
    // past the half and goes to 3.
    QTest::newRow("half even 2.5") << Money::parse(QStringLiteral("2.5")).wholeHalfEven().cents()
                                   << 200LL;
    QTest::newRow("half even 3.5") << Money::parse(QStringLiteral("3.5")).wholeHalfEven().cents()
                                   << 400LL;
    QTest::newRow("half even -2.5")
        << Money::parse(QStringLiteral("-2.5")).wholeHalfEven().cents() << -200LL;
    QTest::newRow("half even 2.51")
        << Money::parse(QStringLiteral("2.51")).wholeHalfEven().cents() << 300LL;
    // proRata(part, total) scales by part over total: 100 × 50000 / 100000 is 50.00.
    QTest::newRow("pro rata 100 x 500/1000")
        << Money::parse(QStringLiteral("100")).proRata(50000, 100000).cents() << 5000LL;
    // A third of 1.00 is 33.33… cents and rounds to 33; two thirds of -1.00 is -66.67 cents and
    // rounds to -67.
    QTest::newRow("pro rata 1/3 of 1.00")
        << Money::parse(QStringLiteral("1")).proRata(1, 3).cents() << 33LL;
    QTest::newRow("pro rata 2/3 of -1.00")
        << Money::parse(QStringLiteral("-1")).proRata(2, 3).cents() << -67LL;
    // A zero total gives zero rather than a division error.
    QTest::newRow("pro rata of nothing") << Money::parse(QStringLiteral("5")).proRata(1, 0).cents()
                                         << 0LL;
    // 0.33 × 2.5 is 0.825, rounded to 83 cents.
    QTest::newRow("times quantity 2.5")
        << Money::parse(QStringLiteral("0.33")).timesQuantity(2.5).cents() << 83LL;
    // Ten additions of 0.1 give exactly 100 cents, because each 0.1 is turned into whole cents
    // first.
    QTest::newRow("sum of tenths") << [] {
        Money s;
        for (int i = 0; i < 10; ++i)
            s += Money::fromDouble(0.1);
        return s.cents();
    }() << 100LL;
    // Text checks are carried as 1 for true so they fit the qint64 columns.
    QTest::newRow("text 2 decimals") << qint64(Money::fromCents(-1205).text() == "-12.05")
                                     << 1LL;
    // text(0) rounds -12.50 away from zero, to -13.
    QTest::newRow("text 0 decimals") << qint64(Money::fromCents(-1250).text(0) == "-13") << 1LL;
}

void TestMoney::arithmetic()
{
    QFETCH(qint64, got);
    QFETCH(qint64, want);
    QCOMPARE(got, want);
}

void TestMoney::refused_data()
{
    QTest::addColumn<QVariant>("in");
    QTest::newRow("abc") << QVariant(QStringLiteral("abc"));
    // Trailing letters refuse the whole text instead of reading the leading digits.
    QTest::newRow("12abc") << QVariant(QStringLiteral("12abc"));
    QTest::newRow("two points") << QVariant(QStringLiteral("1.2.3"));
    QTest::newRow("sign only") << QVariant(QStringLiteral("-"));
    QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity());
    // One cent over the limit is refused.
    QTest::newRow("beyond 10^13") << QVariant(QStringLiteral("10000000000000.01"));
    QTest::newRow("beyond 10^13 double") << QVariant(1e14);
    QTest::newRow("huge text") << QVariant(QStringLiteral("99999999999999999999999999"));
    // 1e300 is a valid number, but it lies far beyond the limit.
    QTest::newRow("huge exponent") << QVariant(QStringLiteral("1e300"));
}

void TestMoney::refused()
{
    QFETCH(QVariant, in);
    QVERIFY_THROWS_EXCEPTION(MoneyError, Money::fromDb(in));
    Money m;
    QString error;
    // tryParse takes a string, so it is checked only for text rows; a refusal must also fill in an
    // error message.
    if (in.metaType().id() == QMetaType::QString) {
        QVERIFY(!Money::tryParse(in.toString(), &m, &error));
        QVERIFY(!error.isEmpty());
    }
}

void TestMoney::databaseValues()
{
    // Sums and products that would leave the range are refused, not wrapped.
    const Money top = Money::fromCents(Money::LimitCents);
    QVERIFY_THROWS_EXCEPTION(MoneyError, top + Money::fromCents(1));
    // Doubling the top amount is refused too.
    QVERIFY_THROWS_EXCEPTION(MoneyError, top.times(2));
    // fromCents checks the range as well, so the largest qint64 is refused.
    QVERIFY_THROWS_EXCEPTION(MoneyError, Money::fromCents(std::numeric_limits<qint64>::max()));
    QCOMPARE((top - top).cents(), 0LL);
    // A negative zero is still zero.
    QCOMPARE(Money::fromDouble(-0.001).cents(), 0LL);
    // -0.001 rounds to zero cents and is shown without a minus sign.
    QCOMPARE(Money::fromDouble(-0.001).text(), QStringLiteral("0.00"));
}

// No application object is created here; these tests use no widgets.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
