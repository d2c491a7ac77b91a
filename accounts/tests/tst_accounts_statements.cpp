/*
 * Qt Test cases that post a small ledger through Ledger and check what AccountStatements derives
 * from it: cash balances and rows, the trial balance, the transaction list, the income statement,
 * the balance sheet, the management lists, the printouts and the screens built on them. The
 * TestDatabase is a member made in init and dropped in cleanup, so each test starts from its own
 * database while the helpers post and fiveHeads reach it through db() and session(). Amounts are
 * compared in whole cents or as formatted captions, so the tests check rounding as well as totals.
 * One test opens two extra connections from the same spec and prints statements on both threads at
 * once.
 */
#include "AccountStatements.h"
#include "AccountsReportScreens.h"
#include "AccountsScreens.h"
#include "Format.h"
#include "Ledger.h"
#include "ManagementViewScreen.h"
#include "Prompt.h"
#include "ReportFixture.h"
#include "ReportOutput.h"
#include "ScreenRegistry.h"
#include "Statements.h"
#include "TestDatabase.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <atomic>
#include <latch>
#include <thread>

using namespace wdx;
using namespace wdx::test;

// The cash book, the trial balance, the income statement and the balance sheet over a small
// ledger, the management view's lists, and two workstations printing statements at once.
class TestAccountsStatements : public QObject {
    Q_OBJECT
private slots:
    // Creates the database before every test, because the member helpers use it and cleanup
    // destroys it.
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_prompt = ScriptedPrompt();
        Prompt::install(&m_prompt);
    }
    void cleanup()
    {
        Prompt::install(nullptr);
        m_tdb.reset();
    }

    void cashBookBalances_data();
    void cashBookBalances();
    void rangeChecks_data();
    void rangeChecks();
    void trialBalance_data();
    void trialBalance();
    void transactionListKeepsEveryRow();
    void incomeStatement_data();
    void incomeStatement();
    void balanceSheetBalances_data();
    void balanceSheetBalances();
    void largeAmountsKeepTheirCents();
    void twoWorkstationsPrintAtOnce();
    void managementLists_data();
    void managementLists();
    void printoutsAsPdf();
    void screensRegistered();
    void balanceSheetOpensAtTheTopOfItsFirstPage();
    void cashTransactionsScreen();
    void managementViewScreen();

private:
    Database& db() { return m_tdb->db(); }
    Session& session() { return m_tdb->session(); }
    // Posts one balanced pair: debit and credit accounts for the amount on the day, under the
    // given location. The key K1, K2, … comes from m_key, which init does not reset, so keys keep
    // rising across tests.
    void post(const QDate& day, int debit, int credit, double amount, int loc = Loc::Voucher)
    {
        LedgerEntry e;
        e.RNDT = QStringLiteral("K%1").arg(++m_key);
        e.LOC = loc;
        e.TrDate = day;
        e.addPair(debit, credit, amount, QStringLiteral("Dr %1").arg(credit),
                  QStringLiteral("Cr %1").arg(debit));
        Ledger(db(), session()).post(e);
    }
    // A year over all five heads: capital paid in, purchases on credit, sales, fees, salaries,
    // a supplier paid and money banked.
    void fiveHeads(double sales, double salaries)
    {
        // Worked figures for sales 9000 and salaries 3000: revenue 9000 + 350.35 minus expenses
        // 2500 + 3000 gives 3850.35. Assets are cash 16350.20, bank 2000.10 and the five-cent
        // advance, 18350.35 in all. That equals liabilities 1500 + 3000 plus capital 10000 +
        // 3850.35. The 0.05 row is dated 5 Mar.
        const QDate d(2026, 3, 1);
        post(d, 107, 101, 10000);             // capital paid in
        post(d, 136, 104, 2500);              // purchases on credit
        post(d.addDays(1), 107, 108, sales);  // sales
        post(d.addDays(1), 107, 113, 350.35); // fees
        post(d.addDays(2), 138, 137, salaries);
        post(d.addDays(3), 104, 107, 1000);   // supplier paid
        post(d.addDays(3), 130, 107, 2000.1); // banked
        post(d.addDays(4), 140, 107, 0.05);   // a staff advance of five cents
    }
    void consultantsAndVisits();
    std::unique_ptr<TestDatabase> m_tdb;
    ScriptedPrompt m_prompt;
    // Counter for post's RNDT keys; it only grows.
    int m_key = 0;
};

void TestAccountsStatements::cashBookBalances_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<double>("opening");
    QTest::addColumn<double>("closing");
    QTest::addColumn<int>("rows");
    // Cash rows: 100 on 15-Sep, 30.10 on 30-Sep, -20.05 on 01-Oct, 7.77 on 31-Oct, 1000 on
    // 01-Nov; a bank row on 10-Oct never counts.
    QTest::newRow("October") << QDate(2026, 10, 1) << QDate(2026, 10, 31) << 130.10 << 117.82 << 2;
    // The cash rows run 100, 30.10, −20.05, 7.77. Opening before 31 Oct is 100 + 30.10 − 20.05 =
    // 110.05. The single row that day, 7.77, closes at 117.82.
    QTest::newRow("one day") << QDate(2026, 10, 31) << QDate(2026, 10, 31) << 110.05 << 117.82 << 1;
    QTest::newRow("before any row") << QDate(2026, 1, 1) << QDate(2026, 1, 31) << 0.0 << 0.0 << 0;
    QTest::newRow("everything") << QDate(2026, 1, 1) << QDate(2026, 12, 31) << 0.0 << 1117.82 << 5;
}

void TestAccountsStatements::cashBookBalances()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(double, opening);
    QFETCH(double, closing);
    QFETCH(int, rows);
    post(QDate(2026, 9, 15), 107, 113, 100, Loc::Reception);
    post(QDate(2026, 9, 30), 107, 120, 30.10, Loc::LabTests);
    post(QDate(2026, 10, 1), 139, 107, 20.05, Loc::Expenses);
    post(QDate(2026, 10, 10), 130, 101, 500);
    post(QDate(2026, 10, 31), 107, 108, 7.77, Loc::Sale);
    post(QDate(2026, 11, 1), 107, 101, 1000);

    AccountStatements s(db(), session());
    const CashBalances b = s.cashBalances(from, to);
    QCOMPARE(b.opening, opening);
    QCOMPARE(b.closing, closing);
    // Opening plus the listed rows is the closing, to the cent.
    const ListQuery list = AccountStatements::cashRows(from, to);
    QSqlQuery q = db().exec(list.sql, list.params);
    // Summing in whole cents keeps the check exact: opening 130.10 becomes 13010, and adding −2005
    // and +777 gives 11782, the closing 117.82.
    qint64 cents = qRound64(b.opening * 100);
    int n = 0;
    while (q.next()) {
        cents += qRound64(q.value(QStringLiteral("DR")).toDouble() * 100) -
                 qRound64(q.value(QStringLiteral("CR")).toDouble() * 100);
        ++n;
    }
    QCOMPARE(n, rows);
    QCOMPARE(cents, qRound64(b.closing * 100));

    const AccountsPrintout p = s.cashBook(from, to);
    QCOMPARE(p.data.rows.size(), rows);
    // The cash book captions show both balances with no decimals, through formatAmount(x, 0).
    QCOMPARE(p.report.caption(QStringLiteral("LbOpening")),
             QStringLiteral("Opening Balance : ") + formatAmount(opening, 0));
    QCOMPARE(p.report.caption(QStringLiteral("LbClosing")),
             QStringLiteral("Closing Balance : ") + formatAmount(closing, 0));
    QCOMPARE(p.report.caption(QStringLiteral("LbDate")),
             QStringLiteral("From : ") + formatDate(from) + QStringLiteral("  To:") +
                 formatDate(to));
}

void TestAccountsStatements::rangeChecks_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("refused");
    // Only a to date before the from date is refused. Equal dates count as a range of one day.
    QTest::newRow("to a day before from") << QDate(2026, 10, 2) << QDate(2026, 10, 1) << true;
    QTest::newRow("equal dates") << QDate(2026, 10, 2) << QDate(2026, 10, 2) << false;
    QTest::newRow("a month") << QDate(2026, 10, 1) << QDate(2026, 10, 31) << false;
}

void TestAccountsStatements::rangeChecks()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, refused);
    const auto p = AccountStatements::checkRange(from, to);
    QCOMPARE(bool(p), refused);
    if (p) {
        QCOMPARE(p->text, QStringLiteral("Second date must not be less than first date."));
        QCOMPARE(p->title, QStringLiteral("Date"));
        QCOMPARE(p->field, QStringLiteral("to"));
        QCOMPARE(int(p->icon), int(Problem::Icon::Critical));
    }
}

void TestAccountsStatements::trialBalance_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("dateLine");
    QTest::addColumn<QList<int>>("accounts");
    QTest::addColumn<QString>("totalDr");
    QTest::addColumn<QString>("totalCr");
    // On 1 Mar only capital 10000 and purchases 2500 are posted, so both totals are 12,500.00 over
    // accounts 101, 104, 107 and 136.
    QTest::newRow("one day") << QDate(2026, 3, 1) << QDate(2026, 3, 1) << "As of 01-Mar-2026"
                             << QList<int>{101, 104, 107, 136} << "12,500.00"
                             << "12,500.00";
    // 2 to 4 Mar includes both end days: 4000 + 350.35 + 3000 + 1000 + 2000.10 = 10,350.45. The
    // five-cent row of 5 Mar falls outside, so 140 is absent.
    QTest::newRow("both ends count")
        << QDate(2026, 3, 2) << QDate(2026, 3, 4) << "From: 02-Mar-2026 To: 04-Mar-2026"
        << QList<int>{104, 107, 108, 113, 130, 137, 138} << "10,350.45"
        << "10,350.45";
    QTest::newRow("nothing") << QDate(2025, 3, 1) << QDate(2025, 3, 31)
                             << "From: 01-Mar-2025 To: 31-Mar-2025" << QList<int>{} << "0.00"
                             << "0.00";
}

void TestAccountsStatements::trialBalance()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, dateLine);
    QFETCH(QList<int>, accounts);
    QFETCH(QString, totalDr);
    QFETCH(QString, totalCr);
    fiveHeads(4000, 3000);
    const AccountsPrintout p = AccountStatements(db(), session()).trialBalance(from, to);
    QCOMPARE(p.report.caption(QStringLiteral("LbDate")), dateLine);
    QList<int> got;
    for (const QVariantList& r : p.data.rows)
        got << r.at(0).toInt();
    QCOMPARE(got, accounts); // ordered by account number
    QCOMPARE(p.report.caption(QStringLiteral("LbTotDr")), totalDr);
    QCOMPARE(p.report.caption(QStringLiteral("LbTotCr")), totalCr);
    // Column 1 of the first row must be the stored title of that account.
    if (!accounts.isEmpty())
        QCOMPARE(p.data.rows.first().at(1).toString(),
                 db().scalar(QStringLiteral("select account_title from AccTitles where AccTID = ?"),
                             {accounts.first()})
                     .toString());
}

void TestAccountsStatements::transactionListKeepsEveryRow()
{
    const QDate d(2026, 5, 5);
    // Adds one posted pair of 300, two raw rows of 5 under an unknown user id, and an expense pair
    // of 40 that is neutralised afterwards: six rows in all.
    post(d, 107, 101, 300);
    // A row written by a user who no longer exists, and a pair neutralised later.
    db().exec(
        QStringLiteral("insert into AccTransactions (AccTID, LOC, TrDate, DR, CR, UID) values "
                       "(107, 0, ?, 5, 0, 987)"),
        {d});
    db().exec(
        QStringLiteral("insert into AccTransactions (AccTID, LOC, TrDate, DR, CR, UID) values "
                       "(101, 0, ?, 0, 5, 987)"),
        {d});
    post(d, 139, 107, 40, Loc::Expenses);
    Ledger(db(), session())
        .neutralise(QStringLiteral("Cancelled"), QStringLiteral("LOC = ?"), {Loc::Expenses});
    const ListQuery list = AccountStatements::transactionList(d, d);
    QSqlQuery q = db().exec(list.sql, list.params);
    int n = 0;
    qint64 previous = std::numeric_limits<qint64>::max();
    while (q.next()) {
        // Each TrID must be below the previous one, so the list is newest first and no two rows
        // share an id.
        QVERIFY(q.value(QStringLiteral("TrID")).toLongLong() < previous); // newest first
        previous = q.value(QStringLiteral("TrID")).toLongLong();
        ++n;
    }
    QCOMPARE(n, 6);
    AccountStatements s(db(), session());
    const AccountsPrintout details = s.transactionDetails(d, d);
    QCOMPARE(details.data.rows.size(), 6);
    QCOMPARE(details.report.caption(QStringLiteral("LbDate")),
             QStringLiteral("From : 05-May-2026    To : 05-May-2026"));
    // Neutralised rows count 0 in the trial balance; the unknown user's rows count.
    const AccountsPrintout tb = s.trialBalance(d, d);
    // Debits are 300 + 5 = 305. The neutralised 40 adds nothing, and the accounts touched are 101,
    // 107 and 139, hence three rows.
    QCOMPARE(tb.report.caption(QStringLiteral("LbTotDr")), QStringLiteral("305.00"));
    QCOMPARE(tb.data.rows.size(), 3);
}

void TestAccountsStatements::incomeStatement_data()
{
    QTest::addColumn<double>("revenue");
    QTest::addColumn<double>("expense");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("net");
    QTest::newRow("profit") << 900.0 << 600.0 << "Net Profit"
                            << "300.00";
    QTest::newRow("loss") << 600.0 << 900.0 << "Net Loss"
                          << "300.00";
    // A tie is captioned Net Loss with 0.00, so only a net above zero reads Net Profit. The net is
    // always printed without a sign.
    QTest::newRow("tie") << 600.0 << 600.0 << "Net Loss"
                         << "0.00";
    QTest::newRow("no expense") << 0.3 << 0.0 << "Net Profit"
                                << "0.30";
}

void TestAccountsStatements::incomeStatement()
{
    QFETCH(double, revenue);
    QFETCH(double, expense);
    QFETCH(QString, caption);
    QFETCH(QString, net);
    const QDate d(2026, 4, 1);
    // Revenue in two accounts, one of them with a refund; the expense in one.
    post(d, 107, 108, revenue + 50);
    post(d, 108, 107, 50);
    if (expense > 0)
        post(d, 139, 107, expense);
    IncomeFigures f;
    const AccountsPrintout p = AccountStatements(db(), session()).incomeStatement(&f);
    QCOMPARE(f.netCaption, caption);
    QCOMPARE(p.report.caption(QStringLiteral("LbNetCaption")), caption);
    QCOMPARE(p.report.caption(QStringLiteral("LbNet")), net);
    // Both totals use formatAmount with two decimals and the grouping flag.
    QCOMPARE(p.report.caption(QStringLiteral("LbRevenue")), formatAmount(revenue, 2, true));
    QCOMPARE(p.report.caption(QStringLiteral("LbExpense")), formatAmount(expense, 2, true));
    // Revenue rows come before expense rows.
    QCOMPARE(p.data.rows.first().at(0).toString(), QStringLiteral("Sales"));
    QCOMPARE(p.data.rows.size(), expense > 0 ? 2 : 1);
}

void TestAccountsStatements::balanceSheetBalances_data()
{
    QTest::addColumn<bool>("withLedger");
    QTest::addColumn<double>("sales");
    QTest::addColumn<double>("salaries");
    QTest::addColumn<QString>("result");
    // With fiveHeads, profit is 9000 + 350.35 − 2500 − 3000 = 3,850.35, and loss is 1000.20 +
    // 350.35 − 2500 − 7000 = −8,149.45.
    QTest::newRow("profit") << true << 9000.0 << 3000.0 << "3,850.35";
    QTest::newRow("loss") << true << 1000.2 << 7000.0 << "-8,149.45";
    QTest::newRow("no capital rows") << false << 0.0 << 0.0 << "0.00";
}

void TestAccountsStatements::balanceSheetBalances()
{
    QFETCH(bool, withLedger);
    QFETCH(double, sales);
    QFETCH(double, salaries);
    QFETCH(QString, result);
    if (withLedger) {
        fiveHeads(sales, salaries);
    } else {
        // Cash borrowed from a supplier: no capital account, no result.
        post(QDate(2026, 2, 2), 107, 104, 750.25);
    }
    BalanceFigures f;
    const AccountsPrintout p = AccountStatements(db(), session()).balanceSheet(&f);
    // The two sides are compared in whole cents, which must match for every row of data.
    QCOMPARE(qRound64(f.assets * 100), qRound64(f.liabilitiesAndCapital() * 100));
    QCOMPARE(p.report.caption(QStringLiteral("LbAssets")),
             p.report.caption(QStringLiteral("LbLiabCap")));
    if (!withLedger) {
        QCOMPARE(f.capital, 0.0);
        QCOMPARE(f.liabilities, 750.25);
        QCOMPARE(p.report.caption(QStringLiteral("LbCapital")), QStringLiteral("0.00"));
    }
    // The result is carried into capital as the last capital line.
    const QVariantList last = p.data.rows.last();
    QCOMPARE(last.at(0).toString(), QStringLiteral("Net Profit / (Loss)"));
    QCOMPARE(formatAmount(last.at(2).toDouble(), 2, true), result);
    // Assets first, then liabilities, then capital.
    QCOMPARE(p.data.rows.first().at(0).toString(), QStringLiteral("Cash"));
}

void TestAccountsStatements::largeAmountsKeepTheirCents()
{
    // 25,499,322.28 + 3,000,000.03 = 28,499,322.31 on both sides. The trial balance of 5 Jan holds
    // only the first posting.
    post(QDate(2026, 1, 5), 107, 101, 25499322.28);
    post(QDate(2026, 1, 6), 107, 108, 3000000.03);
    BalanceFigures f;
    const AccountsPrintout p = AccountStatements(db(), session()).balanceSheet(&f);
    QCOMPARE(p.report.caption(QStringLiteral("LbAssets")), QStringLiteral("28,499,322.31"));
    QCOMPARE(p.report.caption(QStringLiteral("LbLiabCap")), QStringLiteral("28,499,322.31"));
    const AccountsPrintout tb =
        AccountStatements(db(), session()).trialBalance(QDate(2026, 1, 5), QDate(2026, 1, 5));
    QCOMPARE(tb.report.caption(QStringLiteral("LbTotDr")), QStringLiteral("25,499,322.28"));
}

void TestAccountsStatements::twoWorkstationsPrintAtOnce()
{
    fiveHeads(9000, 3000);
    // Both threads open their own connection from this spec; they never use the test's own
    // connection.
    const ConnectionSpec spec = m_tdb->spec();
    std::atomic<int> wrong{0}, failures{0};
    // The latch holds both threads until each has its connection and service, so the printing
    // overlaps.
    std::latch start(2);
    auto station = [&](const QString& name) {
        try {
            auto conn = Database::open(spec);
            // Each thread copies the session and sets its own computer name and connection.
            Session s = session();
            s.ComputerName = name;
            s.MainConnection = conn.get();
            AccountStatements st(*conn, s);
            start.arrive_and_wait();
            for (int i = 0; i < 8; ++i) {
                IncomeFigures inc;
                BalanceFigures bal;
                const AccountsPrintout a = st.incomeStatement(&inc);
                const AccountsPrintout b = st.balanceSheet(&bal);
                // Expected for fiveHeads(9000, 3000): four income rows (108, 113, 136, 138) with
                // net 3850.35, and seven balance sheet rows. Assets must be 18350.35 and equal
                // liabilities and capital.
                if (a.data.rows.size() != 4 || inc.netCaption != QStringLiteral("Net Profit") ||
                    qRound64(inc.net * 100) != 385035 || b.data.rows.size() != 7 ||
                    qRound64(bal.assets * 100) != qRound64(bal.liabilitiesAndCapital() * 100) ||
                    qRound64(bal.assets * 100) != 1835035)
                    ++wrong;
            }
        } catch (const std::exception& e) {
            // An exception in either thread is counted instead of escaping the thread, and the
            // test then fails on the count.
            qWarning("%s", e.what());
            ++failures;
        }
    };
    std::thread t1(station, QStringLiteral("WS-A"));
    std::thread t2(station, QStringLiteral("WS-B"));
    t1.join();
    t2.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(wrong.load(), 0);
}

void TestAccountsStatements::consultantsAndVisits()
{
    // Three consultants, one of them inactive, and a staff member who is no consultant; two
    // consultants are active.
    db().exec(
        QStringLiteral("insert into Staff (EID, EmpName, isConsultant, act) values (1, 'Dr A', "
                       "1, 1), (2, 'Dr B', 1, 1), (3, 'Dr C', 1, 0), (4, 'Nurse', 0, 1)"));
    db().exec(QStringLiteral("insert into Patients (PID, PName) values (1, 'P One')"));
    const QDate d(2026, 6, 10);
    const struct {
        const char* pr;
        int eid;
        QDate day;
        int account;
        double amount;
    } visits[] = {{"PR-1", 1, d, 113, 500},
                  {"PR-2", 1, d.addDays(2), 120, 800},
                  {"PR-3", 2, d.addDays(2), 113, 500},
                  {"PR-4", 1, d.addDays(3), 113, 500},  // after the range
                  {"PR-5", 1, d.addDays(1), 107, 999}}; // not a revenue account
    int sno = 0;
    for (const auto& v : visits) {
        db().exec(QStringLiteral("insert into PHistory (Mont, MSNO, PRNO, RgDate, PID, EID) values "
                                 "('2606', ?, ?, ?, 1, ?)"),
                  {++sno, QString::fromLatin1(v.pr), v.day, v.eid});
        db().exec(
            QStringLiteral("insert into PAccount (LOC, PRNO, Dat, ACTNo, Details, EID, Amount, "
                           "Disc, AmountIn) values (4, ?, ?, ?, ?, ?, ?, 0, ?)"),
            {QString::fromLatin1(v.pr), v.day, v.account, QStringLiteral("Acc %1").arg(v.account),
             v.eid, v.amount, v.amount});
    }
}

void TestAccountsStatements::managementLists_data()
{
    QTest::addColumn<qint64>("eid");
    QTest::addColumn<int>("patients");
    QTest::addColumn<QList<double>>("totals"); // revenue rows' Total, in account order
    // The row name matches the consultant combo's first entry. Consultant 1 has PR-1, PR-2 and
    // PR-5, hence three patients but revenue of 500 and 800 only.
    QTest::newRow("-1      All") << qint64(-1) << 4 << QList<double>{1000, 800};
    QTest::newRow("first consultant") << qint64(1) << 3 << QList<double>{500, 800};
    QTest::newRow("second consultant") << qint64(2) << 1 << QList<double>{500};
}

void TestAccountsStatements::managementLists()
{
    QFETCH(qint64, eid);
    QFETCH(int, patients);
    QFETCH(QList<double>, totals);
    consultantsAndVisits();
    const QDate d(2026, 6, 10);
    const ListQuery consultants{AccountStatements::consultantsSql(), {}};
    QSqlQuery c = db().exec(consultants.sql);
    int active = 0;
    while (c.next())
        ++active;
    QCOMPARE(active, 2);

    // The patient list counts every visit in range, PR-5 included, though its account is not
    // revenue.
    const ListQuery pl = AccountStatements::patients(d, d.addDays(2), eid);
    QSqlQuery p = db().exec(pl.sql, pl.params);
    int n = 0;
    while (p.next())
        ++n;
    QCOMPARE(n, patients);
    const ListQuery rl = AccountStatements::revenue(d, d.addDays(2), eid);
    QSqlQuery r = db().exec(rl.sql, rl.params);
    QList<double> got;
    while (r.next()) {
        got << r.value(QStringLiteral("Total")).toDouble();
        QVERIFY(r.value(QStringLiteral("Count")).toInt() >= 1);
    }
    QCOMPARE(got, totals);
}

void TestAccountsStatements::printoutsAsPdf()
{
    placeLogo(session());
    session().HospitalName = QStringLiteral("Wardex General Hospital");
    session().HospitalAddress = QStringLiteral("12 Canal Road, Riverside");
    session().HospitalPhone = QStringLiteral("Ph: 0300-0000000");
    session().PrintReportHeading = true;
    fiveHeads(9000, 3000);
    // Forty more receipts of 100 to 148.75, on 5 to 24 Mar and alternating between 113 and 120,
    // give the lists enough rows to check the page numbering.
    for (int i = 0; i < 40; ++i)
        post(QDate(2026, 3, 5).addDays(i % 20), 107, i % 2 ? 113 : 120, 100 + i * 1.25,
             Loc::Reception);
    AccountStatements s(db(), session());
    const QDate from(2026, 3, 1), to(2026, 3, 31);
    const QList<AccountsPrintout> printouts{s.transactionDetails(from, to), s.cashBook(from, to),
                                            s.trialBalance(from, to), s.incomeStatement(),
                                            s.balanceSheet()};
    const QString dir = qEnvironmentVariable("WARDEX_ACCOUNTS_PDF_DIR");
    for (AccountsPrintout p : printouts) {
        const ReportPages pages =
            PrepareReport(p.report, p.data, p.withHeading, p.withLogo, session());
        QVERIFY(!pages.pages.isEmpty());
        // Every page is numbered "n / N".
        const QString last = QStringLiteral("%1 / %1").arg(pages.pages.size());
        bool numbered = false;
        for (const PageElement& e : pages.pages.last().elements)
            numbered = numbered || e.text == last;
        QVERIFY2(numbered, qPrintable(p.report.name()));
        // The hospital name must fit entirely in the Lbsc box on the first page.
        verifyWholeInBox(pages.pages.first(), QStringLiteral("Lbsc"), session().HospitalName);
        if (!dir.isEmpty() && currentEngine() == Engine::SQLite) {
            QDir().mkpath(dir);
            SaveReportPdf(pages, dir + QLatin1Char('/') + p.report.name() + QStringLiteral(".pdf"));
        }
    }
}

void TestAccountsStatements::screensRegistered()
{
    ScreenRegistry registry;
    registerAccountsScreens(registry);
    fiveHeads(900, 600);
    const QList<QPair<QString, QString>> screens = {
        {ScreenId::GeneralVoucher, "General Voucher"},
        {ScreenId::CashTransactions, "Cash Transactions"},
        {ScreenId::TrialBalance, "Trial Balance"},
        {ScreenId::IncomeStatement, "Income Statement"},
        {ScreenId::BalanceSheet, "Balance Sheet"},
        {ScreenId::ManagementSection, "Management View"}};
    for (const auto& [id, caption] : screens) {
        std::unique_ptr<QWidget> w(registry.create(id, db(), session()));
        // The trial balance screen opens as its own modal window and create returns null. The
        // unique_ptr then takes the active modal widget so it is deleted with the others.
        if (id == ScreenId::TrialBalance) {
            // A modal dialog of its own, not a child window for the frame.
            QVERIFY(!w);
            w.reset(QApplication::activeModalWidget());
            QVERIFY(w);
            QVERIFY(w->isWindow());
        }
        QVERIFY2(w, qPrintable(id));
        QCOMPARE(w->windowTitle(), caption);
    }
    // No message may be shown while any of these screens opens.
    QVERIFY(m_prompt.shown.isEmpty());
}

// The statement's preview starts where a reader starts, and can be zoomed.
void TestAccountsStatements::balanceSheetOpensAtTheTopOfItsFirstPage()
{
    fiveHeads(900, 600);
    StatementScreen screen(db(), session(), StatementScreen::Kind::BalanceSheet);
    screen.resize(1100, 700);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    auto* preview = screen.findChild<QPrintPreviewWidget*>(QStringLiteral("preview"));
    QVERIFY(preview);
    auto* view = preview->findChild<QAbstractScrollArea*>();
    QVERIFY(view);
    // Waits until the preview is laid out and can scroll. The short wait lets any late scroll land
    // before the position is checked.
    QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);
    QTest::qWait(50);
    QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->minimum());
    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!dir.isEmpty() && currentEngine() == Engine::SQLite) {
        QDir().mkpath(dir);
        screen.grab().save(dir + QStringLiteral("/balance-sheet-preview.png"));
    }
    const qreal fitted = preview->zoomFactor();
    // The zoom buttons are found by object name. One Zoom In must raise the factor above the
    // fitted one, and two Zoom Outs must bring it below.
    screen.findChild<QPushButton*>(QStringLiteral("Zoom In"))->click();
    QVERIFY(preview->zoomFactor() > fitted);
    screen.findChild<QPushButton*>(QStringLiteral("Zoom Out"))->click();
    screen.findChild<QPushButton*>(QStringLiteral("Zoom Out"))->click();
    QVERIFY(preview->zoomFactor() < fitted);
    screen.findChild<QPushButton*>(QStringLiteral("Whole Page"))->click();
    QCOMPARE(preview->zoomMode(), QPrintPreviewWidget::FitInView);
    screen.findChild<QPushButton*>(QStringLiteral("Fit Width"))->click();
    QCOMPARE(preview->zoomMode(), QPrintPreviewWidget::FitToWidth);
}

void TestAccountsStatements::cashTransactionsScreen()
{
    post(QDate(2026, 9, 30), 107, 101, 1000.4);
    post(QDate(2026, 10, 5), 139, 107, 250);
    CashTransactionsScreen s(db(), session());
    auto* from = s.findChild<QDateEdit*>(QStringLiteral("from"));
    auto* to = s.findChild<QDateEdit*>(QStringLiteral("to"));
    // The from date opens on the first of a month, and the opening label shows 0 before any list
    // is shown.
    QCOMPARE(from->date().day(), 1);
    QCOMPARE(s.findChild<QLabel*>(QStringLiteral("opening"))->text(),
             QStringLiteral("Opening Balance:  0"));
    from->setDate(QDate(2026, 10, 2));
    to->setDate(QDate(2026, 10, 1));
    s.findChild<QPushButton*>(QStringLiteral("showList"))->click();
    // The reversed range shows exactly one message, titled Date. The valid range that follows adds
    // none.
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown.last().title, QStringLiteral("Date"));
    from->setDate(QDate(2026, 10, 1));
    to->setDate(QDate(2026, 10, 31));
    s.findChild<QPushButton*>(QStringLiteral("showList"))->click();
    QCOMPARE(m_prompt.shown.size(), 1);
    // October holds only the 250 expense. Opening 1000.40 and closing 750.40 are shown without
    // decimals, as 1000 and 750.
    QCOMPARE(s.findChild<QTableView*>(QStringLiteral("cashRows"))->model()->rowCount(), 1);
    QCOMPARE(s.findChild<QLabel*>(QStringLiteral("opening"))->text(),
             QStringLiteral("Opening Balance : 1000"));
    QCOMPARE(s.findChild<QLabel*>(QStringLiteral("closing"))->text(),
             QStringLiteral("Closing Balance : 750"));
    // With every right cleared, print is refused with the permission message.
    session().Rights.clear();
    s.findChild<QPushButton*>(QStringLiteral("print"))->click();
    QCOMPARE(m_prompt.shown.last().text, QStringLiteral("Permission not granted."));
}

void TestAccountsStatements::managementViewScreen()
{
    consultantsAndVisits();
    fiveHeads(9000, 3000);
    ManagementViewScreen s(db(), session());
    s.resize(1200, 760);
    s.show();
    auto* consultant = s.findChild<QComboBox*>(QStringLiteral("consultant"));
    // All plus the two active consultants; the inactive one and the non-consultant are not
    // offered.
    QCOMPARE(consultant->count(), 3);
    QCOMPARE(consultant->itemText(0), QStringLiteral("-1      All"));
    QCOMPARE(s.findChild<QTableView*>(QStringLiteral("summary"))->model()->rowCount(), 10);
    s.findChild<QDateEdit*>(QStringLiteral("ptFrom"))->setDate(QDate(2026, 6, 10));
    s.findChild<QDateEdit*>(QStringLiteral("ptTo"))->setDate(QDate(2026, 6, 12));
    s.findChild<QPushButton*>(QStringLiteral("showPatients"))->click();
    QCOMPARE(s.findChild<QLabel*>(QStringLiteral("patientCount"))->text(),
             QStringLiteral("Patients: 4"));
    // Index 2 gives one patient and one revenue row, the figures of the consultant with a single
    // visit in range.
    consultant->setCurrentIndex(2);
    s.findChild<QPushButton*>(QStringLiteral("showPatients"))->click();
    QCOMPARE(s.findChild<QLabel*>(QStringLiteral("patientCount"))->text(),
             QStringLiteral("Patients: 1"));
    QCOMPARE(s.findChild<QTableView*>(QStringLiteral("revenue"))->model()->rowCount(), 1);
    QVERIFY(m_prompt.shown.isEmpty());
    const QString dir = qEnvironmentVariable("WARDEX_ACCOUNTS_PDF_DIR");
    // The pictures are saved only when the variable names a folder and the engine is SQLite.
    if (!dir.isEmpty() && currentEngine() == Engine::SQLite) {
        consultant->setCurrentIndex(0);
        s.findChild<QPushButton*>(QStringLiteral("showPatients"))->click();
        auto* tabs = s.findChild<QTabWidget*>(QStringLiteral("tabs"));
        tabs->setCurrentIndex(3);
        s.grab().save(dir + QStringLiteral("/management-view-patients.png"));
        tabs->setCurrentIndex(0);
        s.grab().save(dir + QStringLiteral("/management-view-summary.png"));
    }
}

WARDEX_TEST_MAIN(TestAccountsStatements)

#include "tst_accounts_statements.moc"
