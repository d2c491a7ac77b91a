/*
 * Exercises the payroll code, most tests on a TestDatabase of their own. It covers month texts,
 * pay for a number of days, the generation of a month's salary rows with their ledger pairs and
 * advance recoveries, adjustments and payments of the open month, advance payments, lookups within
 * a month, printouts and the ledger's batch posting. Tests add employees with addEmployee and
 * generate months in order through runMonth, because only one month may be open and none may come
 * before the last. Ledger checks read AccTransactions by LOC: 13 after generation, 14 after
 * adjustments, 15 after advance payments and 16 for recoveries. verifyBalanced expects debits and
 * credits to cancel.
 */
#include "Ledger.h"
#include "Payroll.h"
#include "PayrollFixture.h"
#include "PayrollReports.h"
#include "ReportFixture.h"
#include "ReportOutput.h"
#include "StaffService.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QSqlQuery>
#include <atomic>

using namespace wdx;
using namespace wdx::test;

// The salary run: months generated once and in order, advances recovered no further than owed,
// balances carried; adjustments and payments of the open month; advances paid.
class TestPayroll : public QObject {
    Q_OBJECT
private slots:
    void monthTexts_data();
    void monthTexts();
    void payForDays_data();
    void payForDays();
    void generationWritesRowsAndSalaryPairs();
    void advanceRecoveryIsCapped_data();
    void advanceRecoveryIsCapped();
    void unpaidBalanceIsCarried();
    void monthsFollowEachOther();
    void generationRefusals_data();
    void generationRefusals();
    void twoWorkstationsGenerateOnce();
    void failureHalfWayLeavesNothing();
    void adjustmentPostings_data();
    void adjustmentPostings();
    void saveRestatesOnlyThatEmployeesSalaryPair();
    void twoWorkstationsPayingKeepBoth();
    void closedMonthRefusesPayment();
    void chequeNeedsABank();
    void advancePayments();
    void findingInTheMonth();
    void printouts();
    void batchPostingWritesRowsAsGiven();
};

namespace {

// First column as a double; the sum queries wrap it in COALESCE, so an empty set gives 0 instead
// of null.
double value(Database& db, const QString& sql, const QVariantList& params = {})
{
    return db.scalar(sql, params).toDouble();
}

// First column as a whole number; besides counts it also reads plain values, such as the SNO
// checks in monthsFollowEachOther.
qint64 count(Database& db, const QString& sql, const QVariantList& params = {})
{
    return db.scalar(sql, params).toLongLong();
}

// Generates and closes a month; fails the test on a refusal.
void runMonth(Payroll& p, Database& db, const QString& month, bool close = true)
{
    const auto problem = p.generate(month);
    // The refusal text is logged before the check, so a failed run shows why.
    if (problem)
        qWarning() << problem->text;
    QVERIFY(!problem);
    // With close false the month stays open for adjustments, and the next month is refused until
    // it is closed.
    if (close)
        p.closeMonth(month);
    Q_UNUSED(db);
}

// The ledger balances, row by row and in total.
void verifyBalanced(Database& db)
{
    // Over all LOCs the debits minus the credits must come to exactly 0.
    QCOMPARE(value(db, "select COALESCE(SUM(DR), 0) - COALESCE(SUM(CR), 0) from AccTransactions"),
             0.0);
}

} // namespace

void TestPayroll::monthTexts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("normalised");
    // Case and surrounding blanks are forgiven, as the next rows show.
    QTest::newRow("as written") << "Oct-2015"
                                << "Oct-2015";
    QTest::newRow("lower case") << "oct-2015"
                                << "Oct-2015";
    QTest::newRow("upper case, blanks") << " DEC-2016 "
                                        << "Dec-2016";
    // Only a three-letter English month, a dash and a four-digit year are accepted; anything else
    // normalises to an empty text.
    QTest::newRow("no dash") << "Oct 2015"
                             << "";
    QTest::newRow("numbers") << "10-2015"
                             << "";
    QTest::newRow("other language") << "Okt-2015"
                                    << "";
    QTest::newRow("two-digit year") << "Oct-15"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPayroll::monthTexts()
{
    QFETCH(QString, typed);
    QFETCH(QString, normalised);
    // The default locale is saved and restored, so German does not leak into later tests.
    const QLocale saved;
    // Under a German default locale the month texts are still read and written with English
    // abbreviations.
    QLocale::setDefault(QLocale(QLocale::German));
    QCOMPARE(Payroll::normaliseMonth(typed), normalised);
    QCOMPARE(Payroll::monthText(QDate(2015, 10, 20)), QStringLiteral("Oct-2015"));
    QLocale::setDefault(saved);
}

void TestPayroll::payForDays_data()
{
    QTest::addColumn<double>("gpay");
    QTest::addColumn<int>("days");
    QTest::addColumn<double>("generated");
    QTest::addColumn<double>("adjusted");
    // The data fits gpay × days / 30 rounded to a whole number: 700 for 31 days is 723.33, giving
    // 723; 10000 for 7 days is 2333.33, giving 2333.
    QTest::newRow("700, 30 days") << 700.0 << 30 << 700.0 << 700.0;
    QTest::newRow("700, 15 days") << 700.0 << 15 << 350.0 << 350.0;
    QTest::newRow("700, 31 days") << 700.0 << 31 << 723.0 << 723.0;
    QTest::newRow("10000, 15 days") << 10000.0 << 15 << 5000.0 << 5000.0;
    QTest::newRow("10000, 7 days") << 10000.0 << 7 << 2333.0 << 2333.0;
    // 75 for one day is exactly 2.5: generation gives 3, the adjustment gives 2. 45 for one day,
    // 1.5, gives 2 in both. This fits generation rounding halves away from zero and the adjustment
    // rounding them to the even neighbour.
    QTest::newRow("half, odd below") << 75.0 << 1 << 3.0 << 2.0;
    QTest::newRow("half, even below") << 45.0 << 1 << 2.0 << 2.0;
}

void TestPayroll::payForDays()
{
    QFETCH(double, gpay);
    QFETCH(int, days);
    QFETCH(double, generated);
    QFETCH(double, adjusted);
    QCOMPARE(Payroll::generatedPay(gpay, days), generated);
    QCOMPARE(Payroll::adjustedPay(gpay, days), adjusted);
}

void TestPayroll::generationWritesRowsAndSalaryPairs()
{
    TestDatabase t;
    Database& db = t.db();
    addStaffMasters(db);
    // Of these four only employees 1 and 4 are active with a pay record, so generation writes two
    // rows; a pay of 0 still counts.
    addEmployee(db, 1, "Sara Malik", 10000.5);
    addEmployee(db, 2, "Bilal Khan", -1);               // no pay record
    addEmployee(db, 3, "Hina Raza", 5000, 0, 0, false); // not active
    addEmployee(db, 4, "Omar Ali", 0);                  // a salary of 0
    // Sara's extra credits and deductions enter her Total: 10001 + 300 + 200 − 100 − 50 = 10351.
    db.exec("update PayRoll set PrevC = 300, Pother = 200, DOP = 100, Dother = 50 where EID = 1");
    Payroll p(db, t.session());
    int rows = 0;
    // The optional second argument receives how many salary rows were written.
    QVERIFY(!p.generate("Oct-2015", &rows));
    QCOMPARE(rows, 2);

    const auto sara = p.monthRow(1, "Oct-2015");
    QVERIFY(sara);
    // A generated month counts 30 days whatever the calendar month.
    QCOMPARE(sara->Dys, 30);
    QCOMPARE(sara->GPay, 10000.5);
    QCOMPARE(sara->Pay, 10001.0); // halves away from zero
    QCOMPARE(sara->Total, 10001.0 + 300 + 200 - 100 - 50);
    QCOMPARE(sara->PrevT, 0.0);
    QCOMPARE(sara->Paid, 0.0);
    QCOMPARE(sara->Bal, sara->Total);
    QVERIFY(!p.monthRow(2, "Oct-2015"));
    QVERIFY(!p.monthRow(3, "Oct-2015"));
    // Each row carries the month's MCNo 1, the year as SchSession, the month number and a date.
    QCOMPARE(count(db, "select count(*) from MonthSalary where Mont = 'Oct-2015' and MCNo = 1 "
                       "and SchSession = 2015 and MonthNo = 10 and Dat is not null"),
             2);

    // MonthCrt now lists one month, still open.
    const auto months = p.months();
    QCOMPARE(months.size(), 1);
    QCOMPARE(months[0].Mont, QStringLiteral("Oct-2015"));
    QCOMPARE(months[0].Yr, 2015);
    QCOMPARE(months[0].MonthNo, 10);
    QVERIFY(!months[0].closed);

    // One LOC 13 pair per generated row, a Total of 0 included.
    QSqlQuery q = db.exec("select AccTID, RefID, PerID, RSNO, DR, CR, PRNo, RNDT, Description "
                          "from AccTransactions where LOC = 13 order by PerID, TrID");
    QList<QVariantList> got;
    while (q.next())
        got.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toLongLong(),
                    q.value(3).toLongLong(), q.value(4).toDouble(), q.value(5).toDouble(),
                    q.value(6).toString(), q.value(7).toString(), q.value(8).toString()});
    // Each pair debits 138 and credits 137 for the row's Total, with PerID and RSNO both the EID,
    // PRNo the month and RNDT "0"; the trailing blanks belong to the stored descriptions.
    const QList<QVariantList> want{
        {138, 137, 1LL, 1LL, sara->Total, 0.0, "Oct-2015", "0", "Salary Debited as Liability "},
        {137, 138, 1LL, 1LL, 0.0, sara->Total, "Oct-2015", "0",
         "Salary to be paid Credited as Liability "},
        {138, 137, 4LL, 4LL, 0.0, 0.0, "Oct-2015", "0", "Salary Debited as Liability "},
        {137, 138, 4LL, 4LL, 0.0, 0.0, "Oct-2015", "0", "Salary to be paid Credited as Liability "},
    };
    QCOMPARE(got, want);
    // Nothing was owed, so there are no LOC 16 recovery rows and no Advance rows.
    QCOMPARE(count(db, "select count(*) from AccTransactions where LOC = 16"), 0);
    QCOMPARE(count(db, "select count(*) from Advance"), 0);
    verifyBalanced(db);
}

void TestPayroll::advanceRecoveryIsCapped_data()
{
    QTest::addColumn<double>("dadv");
    QTest::addColumn<double>("balance");
    QTest::addColumn<QList<double>>("recovered"); // month by month
    QTest::addColumn<double>("deductionAfter");
    // 2000 a month against 5000 recovers 2000, 2000 and the remaining 1000, then nothing.
    QTest::newRow("2000 against 5000")
        << 2000.0 << 5000.0 << QList<double>{2000, 2000, 1000, 0, 0} << 0.0;
    // A deduction above the balance takes only the balance.
    QTest::newRow("6000 against 5000") << 6000.0 << 5000.0 << QList<double>{5000, 0} << 0.0;
    // The deduction set on the pay record finds no balance, so nothing is recovered.
    QTest::newRow("nothing owed") << 2000.0 << 0.0 << QList<double>{0, 0} << 0.0;
    QTest::newRow("no deduction") << 0.0 << 3000.0 << QList<double>{0, 0} << 0.0;
    QTest::newRow("deduction equal to balance")
        << 3000.0 << 3000.0 << QList<double>{3000, 0} << 0.0;
    // Never more than the month's pay: the rest stays owed and is recovered later.
    QTest::newRow("deduction above the pay")
        << 15000.0 << 20000.0 << QList<double>{10000, 10000, 0} << 0.0;
}

void TestPayroll::advanceRecoveryIsCapped()
{
    QFETCH(double, dadv);
    QFETCH(double, balance);
    QFETCH(QList<double>, recovered);
    QFETCH(double, deductionAfter);
    TestDatabase t;
    Database& db = t.db();
    addStaffMasters(db);
    // Employee 1 earns 10000 a month, with monthly deduction dadv against an advance balance paid
    // in January 2015.
    addEmployee(db, 1, "Sara Malik", 10000, dadv, balance);
    addEmployee(db, 2, "Bilal Khan", 8000); // beside, never recovering anything
    Payroll p(db, t.session());
    QDate month(2015, 10, 1);
    double total = 0;
    // Each listed recovery is one month from October 2015 on, generated and closed in order.
    for (double r : recovered) {
        const QString m = Payroll::monthText(month);
        runMonth(p, db, m);
        const auto row = p.monthRow(1, m);
        QVERIFY(row);
        QCOMPARE(row->Dadv, r);
        // The recovery comes off the month's Total: 10000 − r.
        QCOMPARE(row->Total, 10000 - r);
        // The recovery is kept back from the salary: salaries are debited with it (so 138 holds
        // the gross pay) and the advance is credited; no cash moves.
        QCOMPARE(value(db, "select COALESCE(SUM(DR), 0) from AccTransactions where LOC = 16 and "
                           "AccTID = 138 and PerID = 1 and RefID = 140"),
                 total + r);
        QCOMPARE(value(db, "select COALESCE(SUM(CR), 0) from AccTransactions where LOC = 16 and "
                           "AccTID = 140 and PerID = 1 and RefID = 138"),
                 total + r);
        // Generation and recovery debits on 138 together give 10000 for each month so far; the
        // month number becomes a count from October: 10 → 1, 11 → 2, 12 → 3, 1 → 4, 2 → 5.
        QCOMPARE(value(db, "select COALESCE(SUM(DR), 0) from AccTransactions where AccTID = 138"
                           " and PerID = 1 and LOC in (13, 16)"),
                 10000.0 * (month.month() >= 10 ? month.month() - 9 : month.month() + 3));
        // Account 107, which the cash postings in adjustmentPostings use, gets no rows.
        QCOMPARE(count(db, "select count(*) from AccTransactions where AccTID = 107"), 0);
        // Each month with a recovery adds exactly one Advance row debiting r; a month recovering 0
        // adds none.
        QCOMPARE(count(db,
                       "select count(*) from Advance where EID = 1 and Mont = ? and "
                       "Debit = ?",
                       {m, r}),
                 r > 0 ? 1 : 0);
        total += r;
        month = month.addMonths(1);
    }
    // advanceRecovered sums the recoveries; advanceBalance is what remains of the opening balance.
    QCOMPARE(p.advanceRecovered(1), total);
    QCOMPARE(p.advanceBalance(1), balance - total);
    // The stored running balance of the last row agrees with the sum of the rows.
    QCOMPARE(value(db, "select COALESCE((select Bal from Advance where EID = 1 order by SNO desc "
                       "LIMIT 1), 0)"),
             balance - total);
    // In every case listed, the pay record's monthly deduction is cleared to 0 once nothing more
    // is owed.
    QCOMPARE(p.payRecord(1).Dadv, deductionAfter);
    // Employee 2 owes nothing and so has no LOC 16 rows; no recovery pair is ever written with
    // zero amounts.
    QCOMPARE(count(db, "select count(*) from AccTransactions where LOC = 16 and PerID = 2"), 0);
    QCOMPARE(count(db, "select count(*) from AccTransactions where LOC = 16 and DR = 0 and CR = 0"),
             0);
    verifyBalanced(db);
}

void TestPayroll::unpaidBalanceIsCarried()
{
    TestDatabase t;
    Database& db = t.db();
    addStaffMasters(db);
    addEmployee(db, 1, "Sara Malik", 10000);
    addEmployee(db, 2, "Bilal Khan", 6000);
    Payroll p(db, t.session());
    // October stays open so the payment below can be saved; adjustments of a closed month are
    // refused.
    runMonth(p, db, "Oct-2015", false);
    SalaryAdjustment a;
    a.EID = 1;
    a.Mont = "Oct-2015";
    // With transaction and mode left at their defaults the 3000 is a payment that raises Paid.
    a.amount = 3000;
    QVERIFY(!p.saveAdjustment(a));
    p.closeMonth("Oct-2015");
    runMonth(p, db, "Nov-2015", false);
    auto sara = p.monthRow(1, "Nov-2015");
    // October's 10000 less the 3000 paid is carried: PrevT 7000, and Bal is November's 10000 plus
    // 7000.
    QCOMPARE(sara->PrevT, 7000.0);
    QCOMPARE(sara->Bal, 17000.0);
    const auto bilal = p.monthRow(2, "Nov-2015");
    // Bilal was paid nothing, so all of his 6000 is carried.
    QCOMPARE(bilal->PrevT, 6000.0);
    QCOMPARE(bilal->Bal, 12000.0);

    // The carry is what the full recomputation gives.
    QSqlQuery before = db.exec("select EID, SNO, PrevT, Bal from MonthSalary order by EID, SNO");
    QList<QVariantList> stored;
    while (before.next())
        stored.append({before.value(0), before.value(1), before.value(2).toDouble(),
                       before.value(3).toDouble()});
    // Every stored carry is spoiled to 99. monthSalaryTotals must rebuild PrevT and Bal row by row
    // from the rows themselves, getting back exactly what generation stored.
    db.exec("update MonthSalary set PrevT = 99, Bal = 99");
    p.monthSalaryTotals(1);
    p.monthSalaryTotals(2);
    QSqlQuery after = db.exec("select EID, SNO, PrevT, Bal from MonthSalary order by EID, SNO");
    QList<QVariantList> recomputed;
    while (after.next())
        recomputed.append(
            {after.value(0), after.value(1), after.value(2).toDouble(), after.value(3).toDouble()});
    QCOMPARE(recomputed, stored);
}

void TestPayroll::monthsFollowEachOther()
{
    TestDatabase t;
    Database& db = t.db();
    addStaffMasters(db);
    addEmployee(db, 1, "Sara Malik", 700);
    Payroll p(db, t.session());
    // With no month generated yet, the proposal is the month of the given date.
    QCOMPARE(p.proposedMonth(QDate(2015, 12, 9)), QStringLiteral("Dec-2015"));
    QVERIFY(p.generationEnabled("Dec-2015"));
    // Lower-case input is normalised; the month is stored as Dec-2015.
    runMonth(p, db, "dec-2015", false);
    // While December is open it stays the proposal whatever the date, and generating it again is
    // disabled.
    QCOMPARE(p.proposedMonth(QDate(2016, 5, 1)), QStringLiteral("Dec-2015"));
    QVERIFY(!p.generationEnabled("Dec-2015"));
    p.closeMonth("Dec-2015");
    // After closing, the proposal is the month after the last one, not the month of the date.
    QCOMPARE(p.proposedMonth(QDate(2016, 5, 1)), QStringLiteral("Jan-2016"));
    QVERIFY(p.generationEnabled("Jan-2016"));
    runMonth(p, db, "Jan-2016", false);
    const auto jan = p.monthRow(1, "Jan-2016");
    QVERIFY(jan);
    // December's 700 was never paid, so January starts with PrevT 700.
    QCOMPARE(jan->PrevT, 700.0);
    // count reads the SNO itself here: January is the second numbered row for the employee and the
    // second month in MonthCrt.
    QCOMPARE(count(db, "select SNO from MonthSalary where EID = 1 and Mont = 'Jan-2016'"), 2);
    QCOMPARE(count(db, "select SNO from MonthCrt where Mont = 'Jan-2016' and Yr = 2016 and "
                       "MonthNo = 1"),
             2);
}

void TestPayroll::generationRefusals_data()
{
    QTest::addColumn<QString>("setup"); // months generated first; "+" marks one left open
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("message");
    QTest::newRow("open month again") << "Oct-2015+"
                                      << "Oct-2015"
                                      << "Salary of the month Oct-2015 is already generated.";
    // Case does not matter: OCT-2015 is the closed Oct-2015.
    QTest::newRow("closed month again") << "Oct-2015"
                                        << "OCT-2015"
                                        << "Salary of the month Oct-2015 is already generated.";
    QTest::newRow("another month open")
        << "Oct-2015+"
        << "Nov-2015"
        << "Salary of the month Oct-2015 is not closed yet. Close it before generating another "
           "month.";
    QTest::newRow("before the last") << "Oct-2015"
                                     << "Sep-2015"
                                     << "Salary can not be generated for Sep-2015, a month before "
                                        "Oct-2015.";
    QTest::newRow("not a month") << ""
                                 << "2015-10"
                                 << "Enter the month as Oct-2015, please.";
    QTest::newRow("no active staff") << "-"
                                     << "Oct-2015"
                                     << "Enter Staff please.";
}

void TestPayroll::generationRefusals()
{
    QFETCH(QString, setup);
    QFETCH(QString, month);
    QFETCH(QString, message);
    TestDatabase t;
    Database& db = t.db();
    addStaffMasters(db);
    addEmployee(db, 1, "Sara Malik", 10000, 1000, 4000);
    Payroll p(db, t.session());
    // Setup "-" deactivates every employee. Any other text generates that month first, closing it
    // unless the text ends in "+", which chopped removes.
    if (setup == "-")
        db.exec("update Staff set act = 0");
    else if (!setup.isEmpty())
        runMonth(p, db, setup.chopped(setup.endsWith('+') ? 1 : 0), !setup.endsWith('+'));
    // Row counts of every table generation writes, taken before the refused call.
    const QStringList tables{"MonthCrt", "MonthSalary", "Advance", "AccTransactions"};
    QList<qint64> before;
    for (const QString& table : tables)
        before << count(db, "select count(*) from " + table);
    const double deduction = p.payRecord(1).Dadv;
    // Every refusal is critical and writes nothing: the row counts and the pay record's deduction
    // stay as they were.
    const auto problem = p.generate(month);
    QVERIFY(problem);
    QCOMPARE(problem->text, message);
    QCOMPARE(problem->icon, Problem::Icon::Critical);
    for (int i = 0; i < tables.size(); ++i)
        QCOMPARE(count(db, "select count(*) from " + tables[i]), before[i]);
    QCOMPARE(p.payRecord(1).Dadv, deduction);
}

void TestPayroll::twoWorkstationsGenerateOnce()
{
    TestDatabase t;
    addStaffMasters(t.db());
    // Employee n earns 1000 × n and deducts 500 a month against 1500 owed.
    for (int eid = 1; eid <= 40; ++eid)
        addEmployee(t.db(), eid, QStringLiteral("Employee %1").arg(eid), 1000 * eid, 500, 1500);
    const Session base = t.session();
    // The same month on both, and then two different months on both: one run each time.
    for (const QStringList& months :
         {QStringList{"Oct-2015", "Oct-2015"}, QStringList{"Nov-2015", "Dec-2015"}}) {
        // The counters are atomic because both workers update them at once.
        std::atomic<int> generated{0}, refused{0}, other{0};
        const QStringList errors = t.runTogether(2, [&](int i, Database& conn) {
            Session s = base;
            // Each worker copies the session and points its main connection at the worker's own
            // connection.
            s.MainConnection = &conn;
            const auto problem = Payroll(conn, s).generate(months[i]);
            if (!problem)
                ++generated;
            else if (problem->title == QStringLiteral("Salary"))
                ++refused;
            else
                ++other;
        });
        QCOMPARE(errors, QStringList(2));
        QCOMPARE(other.load(), 0);
        QCOMPARE(generated.load(), 1);
        QCOMPARE(refused.load(), 1);
        // The one open month is closed before the next round, since a new month is refused while
        // another is open.
        Payroll(t.db(), t.session())
            .closeMonth(t.db().scalar("select Mont from MonthCrt where Clos = 0").toString());
    }
    Database& db = t.db();
    // Two months of 40 rows each, with two ledger rows per salary row.
    QCOMPARE(count(db, "select count(*) from MonthCrt"), 2);
    QCOMPARE(count(db, "select count(*) from MonthSalary"), 80);
    QCOMPARE(count(db, "select count(*) from AccTransactions where LOC = 13"), 160);
    // 1500 owed at 500 a month: two recoveries each, never more.
    QCOMPARE(count(db, "select count(*) from Advance where Debit > 0"), 80);
    // 40 employees × 2 recoveries × 500 = 40000.
    QCOMPARE(value(db, "select SUM(Debit) from Advance"), 40 * 1000.0);
    verifyBalanced(db);
}

void TestPayroll::failureHalfWayLeavesNothing()
{
    TestDatabase t;
    Database& db = t.db();
    addStaffMasters(db);
    addEmployee(db, 1, "Sara Malik", 10000, 2000, 5000);
    addEmployee(db, 2, "Bilal Khan", 6000);
    Payroll p(db, t.session());
    // The ledger refuses the rows after the month's rows and recoveries were written.
    db.exec("update AccPeriod set Stat = 0");
    // generate throws; the checks below show the whole month was undone.
    QVERIFY_THROWS_EXCEPTION(DbError, p.generate("Oct-2015"));
    for (const char* table : {"MonthCrt", "MonthSalary", "AccTransactions"})
        QCOMPARE(count(db, QStringLiteral("select count(*) from ") + table), 0);
    // The only Advance row left is the 5000 from addEmployee, so the recovery written before the
    // failure is gone too.
    QCOMPARE(count(db, "select count(*) from Advance"), 1);
    // The monthly deduction is unchanged.
    QCOMPARE(p.payRecord(1).Dadv, 2000.0);
    // Once the period is open again the month is generated whole.
    db.exec("update AccPeriod set Stat = 1 where ACC_PID = 1");
    QVERIFY(!p.generate("Oct-2015"));
    QCOMPARE(count(db, "select count(*) from MonthSalary"), 2);
}

void TestPayroll::adjustmentPostings_data()
{
    QTest::addColumn<int>("transaction");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("bal");
    // AccTID, RefID, PerID, DR, CR, Description in posting order.
    QTest::addColumn<QList<QVariantList>>("rows");
    // The enum values pass through the data table as ints and are cast back in the test.
    const int pay = int(SalaryTransaction::Payment), ded = int(SalaryTransaction::Deduction);
    const int cash = int(PaymentMode::Cash), second = int(PaymentMode::Second);
    // A cash payment of 3000 leaves 7000 to pay.
    QTest::newRow("payment, cash")
        << pay << cash << 3000.0 << 7000.0
        << QList<QVariantList>{{137, 107, 1, 3000.0, 0.0, "Salary due debited for Cash "},
                               {107, 137, 1, 0.0, 3000.0, "Cash Credited for Salary due"}};
    // By cheque the bank row is posted first and carries the bank's number 2 as PerID; the salary
    // row carries the EID.
    QTest::newRow("payment, cheque")
        << pay << second << 3000.0 << 7000.0
        << QList<QVariantList>{{130, 137, 2, 0.0, 3000.0, "Bank Credited for Salary due "},
                               {137, 130, 1, 3000.0, 0.0, "Salary due Debited for Bank"}};
    // A deduction counts as a negative payment: Paid −3000 and Bal 10000 + 3000 = 13000.
    QTest::newRow("deduction, cash")
        << ded << cash << -3000.0 << 13000.0
        << QList<QVariantList>{{107, 137, 1, 3000.0, 0.0, "cash debited for Salary to pay "},
                               {137, 107, 1, 0.0, 3000.0, "Salary due Credited for Cash "}};
    // A deduction in the second mode stays between accounts 138 and 137; no bank is involved.
    QTest::newRow("deduction, credit")
        << ded << second << -3000.0 << 13000.0
        << QList<QVariantList>{{138, 137, 1, 3000.0, 0.0, "Salary debited for Salary to pay "},
                               {137, 138, 1, 0.0, 3000.0, "Salary due Credited for Salary "}};
}

void TestPayroll::adjustmentPostings()
{
    QFETCH(int, transaction);
    QFETCH(int, mode);
    QFETCH(double, paid);
    QFETCH(double, bal);
    QFETCH(QList<QVariantList>, rows);
    TestDatabase t;
    Database& db = t.db();
    addStaffMasters(db);
    addBanks(db);
    addEmployee(db, 1, "Sara Malik", 10000);
    Payroll p(db, t.session());
    runMonth(p, db, "Oct-2015", false);
    SalaryAdjustment a;
    a.EID = 1;
    a.Mont = "Oct-2015";
    a.transaction = SalaryTransaction(transaction);
    a.mode = PaymentMode(mode);
    // Every row sets a bank and bank text. Only the cheque payment uses the bank as PerID, but
    // every row stores the text as PRNo.
    a.bankId = 2;
    a.bankText = "2      Union Bank";
    a.amount = 3000;
    MonthSalaryRow saved;
    QVERIFY(!p.saveAdjustment(a, &saved));
    QCOMPARE(saved.Paid, paid);
    QCOMPARE(saved.Bal, bal);
    // An adjustment carrying only an amount leaves Total alone.
    QCOMPARE(saved.Total, 10000.0);

    QSqlQuery q = db.exec("select AccTID, RefID, PerID, DR, CR, Description, RSNO, PRNo, RNDT "
                          "from AccTransactions where LOC = 14 order by TrID");
    QList<QVariantList> got;
    while (q.next()) {
        got.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                    q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toString()});
        // Every LOC 14 row has RSNO 1, the bank text as PRNo and RNDT "0".
        QCOMPARE(q.value(6).toInt(), 1);
        QCOMPARE(q.value(7).toString(), a.bankText);
        QCOMPARE(q.value(8).toString(), QStringLiteral("0"));
    }
    QCOMPARE(got, rows);
    verifyBalanced(db);
    // A cheque payment credits the bank, so its balance falls to −3000.
    if (a.mode == PaymentMode::Second && a.transaction == SalaryTransaction::Payment)
        QCOMPARE(p.bankBalance(2), -3000.0);
}

void TestPayroll::saveRestatesOnlyThatEmployeesSalaryPair()
{
    TestDatabase t;
    Database& db = t.db();
    addStaffMasters(db);
    addEmployee(db, 1, "Sara Malik", 10000, 1000, 4000);
    addEmployee(db, 2, "Bilal Khan", 8000);
    Payroll p(db, t.session());
    // October stays open with Sara's 1000 recovery already booked.
    runMonth(p, db, "Oct-2015", false);
    // A credit deduction of employee 2 posts 138/137 under LOC 14 with the month's text.
    SalaryAdjustment other;
    other.EID = 2;
    other.Mont = "Oct-2015";
    other.transaction = SalaryTransaction::Deduction;
    other.mode = PaymentMode::Second;
    // This bank text equals the month, so these LOC 14 rows share PRNo with the generation rows;
    // restating Sara's pair must still leave them alone.
    other.bankText = "Oct-2015";
    other.amount = 500;
    QVERIFY(!p.saveAdjustment(other));

    SalaryAdjustment a;
    a.EID = 1;
    a.Mont = "Oct-2015";
    // 15 of 30 days of 10000 make a Pay of 5000.
    a.Dys = 15;
    a.PrevC = 400;
    a.Pother = 100;
    a.DOP = 200;
    a.Dother = 50;
    MonthSalaryRow saved;
    QVERIFY(!p.saveAdjustment(a, &saved));
    // 5000 + 400 + 100 - 1000 (booked at generation) - 200 - 50.
    QCOMPARE(saved.Pay, 5000.0);
    // Dadv stays at the 1000 recovered at generation.
    QCOMPARE(saved.Dadv, 1000.0);
    QCOMPARE(saved.Total, 4250.0);
    // Nothing has been paid, so the balance is the new Total.
    QCOMPARE(saved.Bal, 4250.0);
    // The four extras net to 400 + 100 − 200 − 50 = 250.
    QCOMPARE(saved.PrevC + saved.Pother - saved.DOP - saved.Dother, 250.0);
    // Sara's generation pair is restated to 4250 instead of new rows being added.
    QCOMPARE(count(db, "select count(*) from AccTransactions where LOC = 13 and PerID = 1 and "
                       "((AccTID = 138 and DR = 4250 and CR = 0) or (AccTID = 137 and CR = 4250 "
                       "and DR = 0))"),
             2);
    // Bilal's pair keeps its 8000.
    QCOMPARE(count(db, "select count(*) from AccTransactions where LOC = 13 and PerID = 2 and "
                       "(DR = 8000 or CR = 8000)"),
             2);
    QCOMPARE(count(db, "select count(*) from AccTransactions where LOC = 14 and (DR = 500 or "
                       "CR = 500)"),
             2);
    // Sara's save carried no amount and posted nothing under LOC 14; the two rows there are
    // Bilal's deduction.
    QCOMPARE(count(db, "select count(*) from AccTransactions where LOC = 14"), 2);
    verifyBalanced(db);
}

void TestPayroll::twoWorkstationsPayingKeepBoth()
{
    TestDatabase t;
    addStaffMasters(t.db());
    addEmployee(t.db(), 1, "Sara Malik", 10000);
    // Generated and left open for the payments below.
    Payroll(t.db(), t.session()).generate("Oct-2015");
    const Session base = t.session();
    std::atomic<int> refused{0};
    // Both workstations pay 1000 against the same row at once.
    const QStringList errors = t.runTogether(2, [&](int, Database& conn) {
        Session s = base;
        s.MainConnection = &conn;
        SalaryAdjustment a;
        a.EID = 1;
        a.Mont = "Oct-2015";
        a.amount = 1000;
        if (Payroll(conn, s).saveAdjustment(a))
            ++refused;
    });
    QCOMPARE(errors, QStringList(2));
    QCOMPARE(refused.load(), 0);
    const auto row = Payroll(t.db(), t.session()).monthRow(1, "Oct-2015");
    // Neither payment is lost: Paid 2000 and Bal 10000 − 2000, and each payment posted its own
    // pair.
    QCOMPARE(row->Paid, 2000.0);
    QCOMPARE(row->Bal, 8000.0);
    QCOMPARE(count(t.db(), "select count(*) from AccTransactions where LOC = 14"), 4);
}

void TestPayroll::closedMonthRefusesPayment()
{
    TestDatabase t;
    Database& db = t.db();
    addStaffMasters(db);
    addEmployee(db, 1, "Sara Malik", 10000);
    Payroll p(db, t.session());
    // Generated and closed.
    runMonth(p, db, "Oct-2015");
    SalaryAdjustment a;
    a.EID = 1;
    a.Mont = "Oct-2015";
    a.amount = 1000;
    const auto problem = p.saveAdjustment(a);
    QVERIFY(problem);
    QCOMPARE(problem->text, QStringLiteral("The month Oct-2015 is closed; its salaries can not "
                                           "be changed."));
    QCOMPARE(p.monthRow(1, "Oct-2015")->Paid, 0.0);
    QCOMPARE(count(db, "select count(*) from AccTransactions where LOC = 14"), 0);
    // This day-count message comes back although the month is closed, so days above 31 are checked
    // first.
    a.Dys = 32;
    QCOMPARE(p.saveAdjustment(a)->text,
             QStringLiteral("Days more than 31 can not be enter. Please adjust in Previous Credit "
                            "Section."));
}

void TestPayroll::chequeNeedsABank()
{
    TestDatabase t;
    Database& db = t.db();
    addStaffMasters(db);
    addEmployee(db, 1, "Sara Malik", 10000);
    Payroll p(db, t.session());
    runMonth(p, db, "Oct-2015", false);
    SalaryAdjustment a;
    a.EID = 1;
    a.Mont = "Oct-2015";
    // The second mode without a bankId is refused.
    a.mode = PaymentMode::Second;
    a.amount = 1000;
    QVERIFY(p.saveAdjustment(a));
    AdvancePayment adv;
    adv.EID = 1;
    adv.amount = 1000;
    // An advance by cheque without a bank is refused too.
    adv.byCheque = true;
    QVERIFY(p.payAdvance(adv));
    QCOMPARE(p.monthRow(1, "Oct-2015")->Paid, 0.0);
    QCOMPARE(count(db, "select count(*) from Advance"), 0);
    // Only generation's LOC 13 rows exist; neither refusal wrote anything.
    QCOMPARE(count(db, "select count(*) from AccTransactions where LOC <> 13"), 0);
}

void TestPayroll::advancePayments()
{
    TestDatabase t;
    Database& db = t.db();
    addStaffMasters(db);
    addBanks(db);
    addEmployee(db, 1, "Sara Malik", 10000);
    addEmployee(db, 2, "Bilal Khan", -1); // no pay record
    Payroll p(db, t.session());
    AdvancePayment adv;
    adv.EID = 1;
    adv.amount = 2000;
    adv.monthlyDeduction = 500;
    adv.date = QDate(2015, 10, 5);
    // A cash advance of 2000 on 5 October with 500 a month to deduct.
    QVERIFY(!p.payAdvance(adv));
    adv.amount = 3000;
    adv.monthlyDeduction = 1000;
    // A cheque advance of 3000 through bank 1, with a new monthly deduction of 1000.
    adv.byCheque = true;
    adv.bankId = 1;
    QVERIFY(!p.payAdvance(adv));
    // The second Advance row's running balance is 2000 + 3000, and its month follows the October
    // date.
    QCOMPARE(value(db, "select Bal from Advance where EID = 1 and SNO = 2"), 5000.0);
    QCOMPARE(value(db, "select Credit from Advance where EID = 1 and SNO = 2"), 3000.0);
    QCOMPARE(db.scalar("select Mont from Advance where EID = 1 and SNO = 2").toString(),
             QStringLiteral("Oct-2015"));
    QCOMPARE(p.advanceBalance(1), 5000.0);
    // The latest advance's monthly deduction replaces the earlier 500.
    QCOMPARE(p.payRecord(1).Dadv, 1000.0);

    QSqlQuery q = db.exec("select AccTID, RefID, PerID, DR, CR, Description from AccTransactions"
                          " where LOC = 15 order by TrID");
    QList<QVariantList> got;
    while (q.next())
        got.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                    q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toString()});
    // Each advance posts one debit and one credit under LOC 15: cash pairs 140 with 107, the
    // cheque 140 with 130.
    const QList<QVariantList> want{
        {140, 107, 1, 2000.0, 0.0, "Advance Debited againt Cash "},
        {107, 140, 1, 0.0, 2000.0, "Cash Credited against Advance "},
        {140, 130, 1, 3000.0, 0.0, "Advance Debited againt Bank "},
        {130, 140, 1, 0.0, 3000.0, "Bank Credited against Advance "},
    };
    QCOMPARE(got, want);
    // The cheque advance leaves bank 1 at −3000.
    QCOMPARE(p.bankBalance(1), -3000.0);

    // Refused amounts write nothing; an employee without a pay record gets none.
    adv.amount = 0;
    // An amount of 0 is refused with this message.
    QCOMPARE(p.payAdvance(adv)->text,
             QStringLiteral("Enter a valid amount as advance payment, please."));
    adv.EID = 2;
    adv.amount = 700;
    adv.byCheque = false;
    // Employee 2 has no pay record, yet the advance is accepted as the third Advance row; no pay
    // record is created for him.
    QVERIFY(!p.payAdvance(adv));
    QVERIFY(!p.hasPayRecord(2));
    QCOMPARE(count(db, "select count(*) from Advance"), 3);
    verifyBalanced(db);
}

void TestPayroll::findingInTheMonth()
{
    TestDatabase t;
    Database& db = t.db();
    addStaffMasters(db);
    addEmployee(db, 1, "Sara Malik", 10000);
    addEmployee(db, 2, "Bilal Khan", -1); // not in the month
    addEmployee(db, 3, "Saima Khan", 9000);
    addEmployee(db, 4, "Omar Ali", 9000);
    Payroll p(db, t.session());
    runMonth(p, db, "Oct-2015", false);
    // A number finds that EID among the month's rows.
    QCOMPARE(p.findInMonth("4", "Oct-2015"), QList<qint64>{4});
    // Employee 2 exists but has no row in the month, because generation skipped him without a pay
    // record.
    QCOMPARE(p.findInMonth("2", "Oct-2015"), QList<qint64>{});
    // Names match regardless of case; Bilal Khan is not in the month, so only Saima Khan is found.
    QCOMPARE(p.findInMonth("KHAN", "Oct-2015"), QList<qint64>{3});
    // Both Sara Malik and Saima Khan match "sa", returned in EID order.
    QCOMPARE(p.findInMonth("sa", "Oct-2015"), (QList<qint64>{1, 3}));
    // Stepping forward from 1 skips employee 2, who is not in the month.
    QCOMPARE(p.stepInMonth(1, "Oct-2015", 1), 3);
    db.exec("update Staff set act = 0 where EID = 3");
    // Once employee 3 is deactivated it is skipped as well.
    QCOMPARE(p.stepInMonth(1, "Oct-2015", 1), 4);
    QCOMPARE(p.stepInMonth(4, "Oct-2015", -1), 1);
    // Stepping past the last row gives 0.
    QCOMPARE(p.stepInMonth(4, "Oct-2015", 1), 0);
}

namespace {

// True when any page has an element whose text equals the given one exactly.
bool hasText(const ReportPages& pages, const QString& text)
{
    for (const ReportPage& page : pages.pages)
        if (page.texts().contains(text))
            return true;
    return false;
}

} // namespace

void TestPayroll::printouts()
{
    TestDatabase t;
    Database& db = t.db();
    // Settings path, hospital name and address, and a logo are set, so the printout headings have
    // something to show.
    t.session().SettingsPath = t.settingsPath();
    t.session().HospitalName = "City Care Hospital";
    t.session().HospitalAddress = "14 Jail Road, Lahore";
    placeLogo(t.session());
    addStaffMasters(db);
    // Sara has extras, a 5000 monthly deduction against 12000 owed and an October security of 400;
    // her stored photo appears on the salary slip.
    addEmployee(db, 1, "Sara Malik", 45000, 5000, 12000);
    addEmployee(db, 2, "Bilal Khan", 32000);
    addEmployee(db, 3, "Hina Raza", 28500, 2000, 1500);
    db.exec("update PayRoll set PrevC = 1500, Pother = 800, DOP = 300, Dother = 250 where EID = 1");
    db.exec("insert into StaffSecurity (EID, Mont, Dat, Security, Paid) values (1, 'Oct-2015', ?,"
            " 400, 0)",
            {QDate(2015, 10, 30)});
    StaffService(db, t.session()).storePicture(1, PictureKind::Photo, picturePng(300, 400));
    Payroll p(db, t.session());
    // October is closed and November left open so it can be adjusted.
    runMonth(p, db, "Oct-2015");
    runMonth(p, db, "Nov-2015", false);
    SalaryAdjustment a;
    a.EID = 1;
    a.Mont = "Nov-2015";
    // November is cut to 28 days with a 20000 payment; the sheet footer below shows that 20000.
    a.Dys = 28;
    a.PrevC = 1500;
    a.Pother = 800;
    a.DOP = 300;
    a.Dother = 250;
    a.amount = 20000;
    QVERIFY(!p.saveAdjustment(a));

    // November's salary sheet fits on one page; its title is checked with the spacing it is
    // printed with.
    const ReportPages sheet = PrepareSalarySheet(db, t.session(), "Nov-2015");
    QCOMPARE(sheet.count(), 1);
    for (const char* text :
         {"S ALARY SHEET", "Salary Details for the Month of : Nov-2015", "EID", "P.Crd", "D.O.Pay",
          "Gr. Pay", "Previous", "Balance", "Sara Malik", "Total:"})
        QVERIFY2(hasText(sheet, text), text);
    // The footer sums the month: Paid is Sara's payment only.
    QVERIFY(hasText(sheet, "20000"));
    const QStringList sheetTexts = sheet.pages[0].texts();
    QVERIFY(std::any_of(sheetTexts.begin(), sheetTexts.end(),
                        [](const QString& x) { return x.startsWith("Reporting Date : "); }));
    // A month never generated gives no pages.
    QCOMPARE(PrepareSalarySheet(db, t.session(), "Dec-2015").count(), 0);

    SalaryReportFilter f;
    f.fromSno = 1;
    f.toSno = 2;
    f.fromMonth = "Oct-2015";
    f.toMonth = "Nov-2015";
    f.year = "2015";
    QVariantList params;
    // salaryReportSql fills params with the filter's values; column 0 of a row is the EID and
    // column 14 the month.
    QSqlQuery rows = db.exec(Payroll::salaryReportSql(f, &params), params);
    QList<QVariantList> order;
    while (rows.next())
        order.append({rows.value(0).toInt(), rows.value(14).toString()});
    // Rows come by employee and, within each employee, by month in calendar order.
    QCOMPARE(order, (QList<QVariantList>{{1, "Oct-2015"},
                                         {1, "Nov-2015"},
                                         {2, "Oct-2015"},
                                         {2, "Nov-2015"},
                                         {3, "Oct-2015"},
                                         {3, "Nov-2015"}}));
    QCOMPARE(Payroll::salaryReportHeading(f), "Schsession=2015, From :Oct-2015 To : Nov-2015");
    // Narrowing to category 1 and employee 3 adds both to the heading and leaves Sara out.
    f.cid = 1;
    f.categName = "Medical";
    f.eid = 3;
    f.empLabel = "Hina Raza  ( Consultant )";
    const ReportPages report = PrepareSalaryReport(db, t.session(), f);
    QVERIFY(hasText(report, "Schsession=2015, From :Oct-2015 To : Nov-2015, Categ : Medical, "
                            "Emp Name :Hina Raza  ( Consultant )"));
    QVERIFY(!hasText(report, "Sara Malik"));

    // Employee 1's pay slip shows her date of hire as 01/03/2014 and 44,750.00 as the net amount
    // payable.
    const ReportPages pay = PreparePaySlip(db, t.session(), 1);
    QCOMPARE(pay.count(), 1);
    for (const char* text : {"Employee Information", "Sara Malik", "01/03/2014", "Mall Road",
                             "Basic Pay", "Adj. Previous Credit", "Deductions:", "Over Payments",
                             "Net Amount Payable:", "44,750.00"})
        QVERIFY2(hasText(pay, text), text);

    const ReportPages slip = PrepareSalarySlip(db, t.session(), 1, "Nov-2015");
    QCOMPARE(slip.count(), 1);
    for (const char* text : {"Salary Slip ", "Basic Information", "Salary Information", "Totaling",
                             "Father Name:", "01-March-2014", "Working Days:",
                             "Balance in Advance:", "Security:", "Nov-2015", "3,000"})
        QVERIFY2(hasText(slip, text), text);
    // The photo element carries the stored 300 × 400 picture at its own size.
    const PageElement* photo = slip.pages[0].find("Photo");
    QVERIFY(photo);
    QCOMPARE(photo->image.size(), QSize(300, 400));

    AdvancePayment adv;
    adv.EID = 1;
    adv.amount = 3000;
    adv.monthlyDeduction = 2500;
    // A further 3000 advance: the report then shows 12000 + 3000 = 15000 received and the 5000
    // recoveries of October and November, 10000.
    QVERIFY(!p.payAdvance(adv));
    const ReportPages advances = PrepareAdvancePayments(db, t.session(), 1, "Sara Malik");
    for (const char* text : {"Advance Payments", "Employee : 1 / Sara Malik", "Received", "Balance",
                             "User", "Total:", "15000.00", "10000.00"})
        QVERIFY2(hasText(advances, text), text);

    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    // PDFs are written only with WARDEX_SCREENSHOTS set and on SQLite, so one set of files
    // results.
    if (!dir.isEmpty() && currentEngine() == Engine::SQLite) {
        QDir().mkpath(dir);
        SaveReportPdf(sheet, dir + "/rptSalarySheet.pdf");
        SaveReportPdf(pay, dir + "/rptPaySlip.pdf");
        SaveReportPdf(slip, dir + "/rptSalarySlip.pdf");
        SaveReportPdf(advances, dir + "/rptAdvancePayments.pdf");
    }
}

void TestPayroll::batchPostingWritesRowsAsGiven()
{
    TestDatabase t;
    Database& db = t.db();
    LedgerEntry e;
    // RNDT, LOC and PRNo set on the entry reach every line; below, each row must hold PRNo
    // Oct-2015 and LOC 13.
    e.RNDT = "0";
    e.LOC = Loc::SalaryGeneration;
    e.PRNo = "Oct-2015";
    // Quotes, backslashes, braces and commas, the word NULL, non-ASCII letters and an empty text
    // must all be stored unchanged.
    const QStringList texts{
        "plain ", "a \"quoted\" word", "back\\slash", "{braces}, comma", "NULL", "Ünïcode", ""};
    // Each addPair adds two lines, a debit and a credit; PerID 7000000000 + i goes past the 32-bit
    // range.
    for (int i = 0; i < texts.size(); ++i)
        e.addPair(Account::Salaries, Account::SalariesPayable, 1000.25 * (i + 1), texts[i],
                  texts[i] + "!", 7000000000LL + i, i);
    e.lines[3].CSum = 12.5;
    Ledger(db, t.session()).postBatch(e);
    QSqlQuery q = db.exec("select AccTID, RefID, PerID, RSNO, DR, CR, Description, CSum, TmpRNDT,"
                          " PRNo, LOC, Acc_pID from AccTransactions order by TrID");
    int i = 0;
    while (q.next()) {
        const LedgerLine& l = e.lines[i++];
        QCOMPARE(q.value(0).toInt(), l.AccTID);
        QCOMPARE(q.value(1).toInt(), l.RefID);
        QCOMPARE(q.value(2).toLongLong(), l.PerID.toLongLong());
        QCOMPARE(q.value(3).toLongLong(), l.RSNO.toLongLong());
        QCOMPARE(q.value(4).toDouble(), l.DR);
        QCOMPARE(q.value(5).toDouble(), l.CR);
        QCOMPARE(q.value(6).toString(), l.Description);
        QCOMPARE(q.value(7).isNull(), l.CSum.isNull());
        // TmpRNDT stays null on every row the batch writes.
        QVERIFY(q.value(8).isNull());
        QCOMPARE(q.value(9).toString(), QStringLiteral("Oct-2015"));
        QCOMPARE(q.value(10).toInt(), 13);
        // Every row has Acc_pID 1.
        QCOMPARE(q.value(11).toInt(), 1);
    }
    // As many rows as lines, no more.
    QCOMPARE(i, e.lines.size());
    QCOMPARE(value(db, "select CSum from AccTransactions where CSum is not null"), 12.5);
    // An entry that does not balance is refused whole.
    e.lines[0].DR += 1;
    QVERIFY_THROWS_EXCEPTION(LedgerError, Ledger(db, t.session()).postBatch(e));
    QCOMPARE(count(db, "select count(*) from AccTransactions"), qint64(texts.size() * 2));
}

WARDEX_TEST_MAIN(TestPayroll)
#include "tst_payroll.moc"
