// The demonstration hospital: one demonstration per engine at a fixed seed and date, checked
// as a whole (the consistency check, every module's tables filled), made again to the same
// rows, and a service's refusal stopping it with the stage that met it.
#include "Checker.h"
#include "Clock.h"
#include "Database.h"
#include "DemoHospital.h"
#include "AccountStatements.h"
#include "PartyLedger.h"
#include "Payroll.h"
#include "ReportServices.h"
#include "TradeReports.h"
#include "TransportDesk.h"
#include "Schema.h"
#include "TestDatabase.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace wdx;
using namespace wdx::test;

namespace {

const QDate Until(2026, 3, 12);
constexpr quint64 Seed = 4711;

// A fresh database with the demonstration in it, its schema stamped at the demonstration's
// first morning so that two of them can be compared row for row.
std::unique_ptr<TestDatabase> demoDatabase(DemoHospital demo = {})
{
    // The caller's until and seed are always overwritten, so two demos can differ only in the
    // other fields, such as days or beforeStage.
    demo.until = Until;
    demo.seed = Seed;
    // The clock is set to 07:30 on the demonstration's first day, Until + 1 − days; with days = 2,
    // as refusalNamesItsStage uses, that is 11 March 2026. It stays set after this returns, and
    // after a throw from run, so every caller calls Clock::follow() once the demo is built or has
    // failed.
    Clock::set(Until.addDays(1 - demo.days), QTime(7, 30));
    auto tdb = std::make_unique<TestDatabase>();
    demo.run(tdb->db());
    return tdb;
}

QStringList tableNames(Database& db)
{
    // SQLite lists its tables in sqlite_master, and the other engines in information_schema.
    // Internal sqlite_ tables are left out, and both queries sort by name, so the lists of two
    // databases compare with QCOMPARE.
    QSqlQuery q = db.exec(
        db.engine() == Engine::SQLite
            ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"
                             " AND name NOT LIKE 'sqlite_%' ORDER BY name")
            : QStringLiteral("SELECT table_name FROM information_schema.tables WHERE"
                             " table_schema = current_schema() AND table_type = 'BASE TABLE'"
                             " ORDER BY table_name"));
    QStringList names;
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

// Every row of the table as text, sorted, so that the comparison needs no key.
QStringList rowsOf(Database& db, const QString& table)
{
    // SELECT * has no ORDER BY, so the rows are sorted below instead.
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM ") + table);
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int c = 0; c < q.record().count(); ++c) {
            const QVariant v = q.value(c);
            // Byte arrays are written as hex, so binary columns such as images join into the row
            // text like any other value.
            values.append(v.typeId() == QMetaType::QByteArray
                              ? QString::fromLatin1(v.toByteArray().toHex())
                              : v.toString());
        }
        rows.append(values.join(QLatin1Char('|')));
    }
    // Sorting makes the comparison independent of the order the engine returns rows in.
    rows.sort();
    return rows;
}

// Rows are counted by stepping through the screen's own query with its parameters, rather than by
// COUNT(*). An empty result gives 0.
qint64 rowCount(Database& db, const ListQuery& q)
{
    qint64 n = 0;
    QSqlQuery rows = db.exec(q.sql, q.params);
    while (rows.next())
        ++n;
    return n;
}

// A report, statement or chart as its screen opens it for a period: the rows or bars it shows.
using Shown = std::function<qint64(Database&, Session&, const QDate& from, const QDate& to)>;

// The screen name labels the data row and is the failure message; period only labels the row.
// Every case is called with the same from and to, and each lambda takes from them what its screen
// uses.
struct ReportCase {
    const char* screen;
    const char* period; // "two weeks", "month", "year"
    Shown shown;
};

// The list is built once on first use. The _data function and the test both index into it, so
// entries must keep their order between the two calls.
const QList<ReportCase>& reportCases()
{
    using namespace reports;
    static const QList<ReportCase> cases = {
        {"Reports: Employees", "all time",
         [](Database& db, Session&, const QDate&, const QDate&) {
             return rowCount(db, staffGrid({}));
         }},
        {"Reports: Patients", "two weeks",
         [](Database& db, Session&, const QDate& from, const QDate& to) {
             return patientCount(db, {{}, from, to, {}});
         }},
        {"Reports: Consultant Summary", "two weeks",
         [](Database& db, Session&, const QDate& from, const QDate& to) {
             return qint64(consultantSummary(db, {SummaryKind::All, {}, Period{from, to}}).size());
         }},
        {"Lab Test Reports: summary", "two weeks",
         [](Database& db, Session&, const QDate& from, const QDate& to) {
             return qint64(testSummary(db, {{}, Period{from, to}, {}}).size());
         }},
        {"Lab Test Reports: detailed", "two weeks",
         [](Database& db, Session&, const QDate& from, const QDate& to) {
             return rowCount(db, testDetails(db, {{}, Period{from, to}, {}}));
         }},
        {"Lab Test Reports: patient + test", "two weeks",
         [](Database& db, Session&, const QDate& from, const QDate& to) {
             return qint64(patientTests(db, {{}, Period{from, to}, {}}).size());
         }},
        {"Lab Test Reports: chart", "two weeks",
         [](Database& db, Session&, const QDate& from, const QDate& to) {
             // One is taken from the chart's size, so a chart of a single entry counts as showing
             // nothing and fails.
             return qint64(labChart(db, {{}, Period{from, to}, {}}).size()) - 1;
         }},
        {"Chart Based Reports: tests", "month",
         [](Database& db, Session&, const QDate&, const QDate& to) {
             // The month is the period's end as "yyyy-MM", 2026-03 for Until.
             return qint64(testChart(db, to.toString(QStringLiteral("yyyy-MM"))).size());
         }},
        {"Chart Based Reports: special diagnostics", "month",
         [](Database& db, Session&, const QDate&, const QDate& to) {
             return qint64(specialChart(db, to.toString(QStringLiteral("yyyy-MM"))).size());
         }},
        {"Chart Based Reports: patients", "year",
         [](Database& db, Session&, const QDate&, const QDate& to) {
             return qint64(patientChart(db, to.year()).size());
         }},
        {"Chart Based Reports: revenue", "month",
         [](Database& db, Session&, const QDate&, const QDate& to) {
             return qint64(revenueChart(db, to.toString(QStringLiteral("yyyy-MM"))).size());
         }},
        {"Cash Transactions", "two weeks",
         [](Database& db, Session&, const QDate& from, const QDate& to) {
             return rowCount(db, AccountStatements::cashRows(from, to));
         }},
        {"Management View: transactions", "two weeks",
         [](Database& db, Session&, const QDate& from, const QDate& to) {
             return rowCount(db, AccountStatements::managementTransactions(from, to));
         }},
        {"Trial Balance", "two weeks",
         [](Database& db, Session& s, const QDate& from, const QDate& to) {
             return qint64(AccountStatements(db, s).trialBalance(from, to).data.rows.size());
         }},
        {"Income Statement", "open period",
         [](Database& db, Session& s, const QDate&, const QDate&) {
             // The income statement and balance sheet take no dates; from and to are ignored.
             return qint64(AccountStatements(db, s).incomeStatement().data.rows.size());
         }},
        {"Balance Sheet", "open period",
         [](Database& db, Session& s, const QDate&, const QDate&) {
             return qint64(AccountStatements(db, s).balanceSheet().data.rows.size());
         }},
        {"Expenses: transactions", "two weeks",
         [](Database& db, Session& s, const QDate& from, const QDate& to) {
             return rowCount(db, PartyLedger(db, s, PartyKind::Expense).transactions(from, to, 0));
         }},
        {"Bank Accounts: transactions", "two weeks",
         [](Database& db, Session& s, const QDate& from, const QDate& to) {
             return rowCount(db, PartyLedger(db, s, PartyKind::Bank).transactions(from, to, 0));
         }},
        {"Supplier Ledger: transactions", "two weeks",
         [](Database& db, Session& s, const QDate& from, const QDate& to) {
             return rowCount(db, PartyLedger(db, s, PartyKind::Supplier).transactions(from, to, 0));
         }},
        {"Supplier Balances", "all time",
         [](Database& db, Session&, const QDate&, const QDate&) {
             return qint64(PartyLedger::supplierBalances(db).data.rows.size());
         }},
        {"Salary Reports: salary sheet", "last month",
         [](Database& db, Session&, const QDate&, const QDate& to) {
             // The salary sheet is run for the month before Until's, February 2026.
             return rowCount(db, {Payroll::salarySheetSql(),
                                  {Payroll::monthText(to.addMonths(-1))}});
         }},
        {"Purchase Reports", "two weeks",
         [](Database& db, Session&, const QDate& from, const QDate& to) {
             tradereport::PurchaseFilter f;
             f.dates = {true, from, to};
             // The purchase and sale reports count units, not rows.
             return qint64(tradereport::purchaseTotals(db, f).units);
         }},
        {"Sale Reports", "two weeks",
         [](Database& db, Session&, const QDate& from, const QDate& to) {
             tradereport::SaleFilter f;
             f.dates = {true, from, to};
             return qint64(tradereport::saleTotals(db, f).units);
         }},
        {"Transport: routes", "last day",
         [](Database& db, Session&, const QDate&, const QDate& to) {
             // Only routes on Until itself are counted.
             return qint64(TransportDesk(db).routesOf(to).size());
         }},
    };
    return cases;
}

} // namespace

class TestDemo : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs private slots in the order they are declared here, which sets the order the
    // comment below depends on.
    void initTestCase();
    void cleanupTestCase();
    void checkFindsNothingWrong();
    void everyModuleHasRows_data();
    void everyModuleHasRows();
    // Before the statements, which leave their figures in scratch tables.
    void sameSeedSameRows();
    void reportScreensShowRows_data();
    void reportScreensShowRows();
    // Builds its own short demonstration and leaves m_demo untouched.
    void refusalNamesItsStage();
    // Declared last, so every earlier slot has had its chance to leave something in the folder.
    void writesNothingOutsideTheDatabase();

private:
    // Built once in initTestCase and shared by every slot that reads the demonstration.
    std::unique_ptr<TestDatabase> m_demo;
    // The temporary folder is deleted with the test object; the run works inside it.
    QTemporaryDir m_folder;
    QString m_startedIn;
};

void TestDemo::initTestCase()
{
    // Started from an empty folder, to see that nothing is left in it.
    QVERIFY(m_folder.isValid());
    // The starting folder is kept so cleanupTestCase can return to it.
    m_startedIn = QDir::currentPath();
    QDir::setCurrent(m_folder.path());
    // The demo is built after moving into the empty folder, so any file it wrote would show up in
    // writesNothingOutsideTheDatabase. The clock is then released to real time.
    m_demo = demoDatabase();
    Clock::follow();
}

void TestDemo::cleanupTestCase()
{
    // The database is closed before leaving the folder, and the clock is released again in case a
    // slot left it set.
    m_demo.reset();
    Clock::follow();
    QDir::setCurrent(m_startedIn);
}

void TestDemo::checkFindsNothingWrong()
{
    // Any rule violation fails the test, with the checker's report as the message.
    const QList<CheckRule> rules = checkDatabase(m_demo->db());
    QVERIFY2(totalViolations(rules) == 0, qPrintable(checkReport(rules)));
    // A hospital that paid more cash than it ever held is not one to learn on: the cash in
    // hand stays above zero on every day of the demonstration.
    AccountStatements statements(m_demo->db(), m_demo->session());
    // Each day from Until − 13 to Until is its own one-day period, so the closing balance checked
    // is that day's cash in hand.
    for (QDate day = Until.addDays(-13); day <= Until; day = day.addDays(1))
        QVERIFY2(statements.cashBalances(day, day).closing >= 0, qPrintable(day.toString()));
}

void TestDemo::everyModuleHasRows_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("where");
    // An empty where means any row in the table will do. The same table appears twice with
    // different conditions, such as Admissions with and without TDate.
    const char* const rows[][2] = {
        // reception and admission
        {"PHistory", ""},
        {"PAccount", "LOC = 4"},
        {"Admissions", "TDate IS NOT NULL"},
        {"Admissions", "TDate IS NULL"},
        {"PAccount", "LOC = 5"},
        // laboratory
        {"TMain", ""},
        {"TDes", ""},
        {"Lab", ""},
        {"LabTest", "Result <> ''"},
        {"TestImages", ""},
        {"LabSample", ""},
        // pharmacy
        {"Company", ""},
        {"Supplier", ""},
        {"Stock", ""},
        {"Purchase", ""},
        {"PRetM", ""},
        {"IssueM", ""},
        {"IssRm", ""},
        {"InvM", ""},
        {"InvR", ""},
        {"ConsM", ""},
        // staff
        {"Staff", ""},
        {"StaffAttendance", ""},
        {"MonthCrt", "Clos = 1"},
        {"MonthSalary", "Paid > 0"},
        {"Advance", ""},
        // accounts
        {"AccTransactions", "LOC = 0"},
        {"AccTransactions", "LOC = 1"},
        {"AccTransactions", "LOC = 2"},
        {"AccTransactions", "LOC = 8"},
        {"AccSessions", "Act = 0"},
        // equipment and transport
        {"EQPurchase", ""},
        {"EQIssued", ""},
        {"Vehicles", ""},
        {"ActRouts", ""},
        {"Emergency", ""},
    };
    // The row name is the table and its condition, e.g. "PAccount LOC = 4". trimmed() drops the
    // trailing space when the condition is empty, giving "PHistory".
    for (const auto& [table, where] : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(table, where).trimmed()))
            << QString::fromLatin1(table) << QString::fromLatin1(where);
}

void TestDemo::everyModuleHasRows()
{
    QFETCH(QString, table);
    QFETCH(QString, where);
    // The condition is pasted into the SQL as written, and the SQL is the failure message.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table +
                        (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    QVERIFY2(m_demo->db().scalar(sql).toLongLong() > 0, qPrintable(sql));
}

void TestDemo::reportScreensShowRows_data()
{
    QTest::addColumn<int>("which");
    // Rows are named like "Trial Balance (two weeks)", and only the index travels to the test.
    for (int i = 0; i < reportCases().size(); ++i)
        QTest::newRow(qPrintable(QStringLiteral("%1 (%2)").arg(
            QString::fromLatin1(reportCases().at(i).screen),
            QString::fromLatin1(reportCases().at(i).period))))
            << i;
}

void TestDemo::reportScreensShowRows()
{
    QFETCH(int, which);
    const ReportCase& c = reportCases().at(which);
    // from uses a default DemoHospital's days, matching the default days initTestCase built m_demo
    // with, so every report covers the demonstration's whole span.
    const QDate from = Until.addDays(1 - DemoHospital().days);
    // Each screen must show at least one row, bar or unit.
    QVERIFY2(c.shown(m_demo->db(), m_demo->session(), from, Until) > 0, c.screen);
}

void TestDemo::sameSeedSameRows()
{
    // A second demo at the same seed and date; demoDatabase set the clock again, so it is released
    // at once.
    auto again = demoDatabase();
    Clock::follow();
    const QStringList tables = tableNames(m_demo->db());
    // Both databases must hold the same tables before their rows are compared.
    QCOMPARE(tableNames(again->db()), tables);
    int compared = 0;
    for (const QString& table : tables) {
        // Each database draws its own id once (two hospitals never share one), so two demos
        // differ there by design.
        if (table.compare(QLatin1String("DatabaseIdentity"), Qt::CaseInsensitive) == 0)
            continue;
        const QStringList first = rowsOf(m_demo->db(), table);
        const QStringList second = rowsOf(again->db(), table);
        // On a mismatch, the first sorted row that differs is reported. If every shared row
        // agrees, only the counts are: 10 rows against 11 with the first 10 equal gives "X: 10
        // rows, then 11".
        if (first != second) {
            for (int i = 0; i < std::min(first.size(), second.size()); ++i)
                if (first.at(i) != second.at(i))
                    QFAIL(qPrintable(QStringLiteral("%1 differs:\n%2\n%3")
                                         .arg(table, first.at(i), second.at(i))));
            QFAIL(qPrintable(QStringLiteral("%1: %2 rows, then %3")
                                 .arg(table)
                                 .arg(first.size())
                                 .arg(second.size())));
        }
        // Only tables with rows are counted, so two empty databases cannot pass by agreeing.
        compared += first.isEmpty() ? 0 : 1;
    }
    QVERIFY(compared > 40);
}

// A salary month already generated past the demonstration's: the payroll refuses the earlier
// months, and the demonstration stops there, saying so.
void TestDemo::refusalNamesItsStage()
{
    DemoHospital demo;
    // Two days keep this demonstration short, since only its refusal matters.
    demo.days = 2;
    // The hook runs with each stage's name before that stage. It acts only before payroll,
    // generating the month after Until's, so the payroll refuses the earlier months the
    // demonstration reaches.
    demo.beforeStage = [](const QString& stage, Database& db) {
        if (stage != QLatin1String("payroll"))
            return;
        Session s = Session::administrator(QStringLiteral("TEST"), &db);
        Payroll(db, s).generate(Payroll::monthText(Until.addMonths(1)));
    };
    // A DemoRefusal must escape demoDatabase. The clock is released on both paths because
    // demoDatabase leaves it set when run throws.
    try {
        demoDatabase(demo);
        Clock::follow();
        QFAIL("the demonstration went on past a refusal");
    } catch (const DemoRefusal& r) {
        Clock::follow();
        QCOMPARE(r.stage, QStringLiteral("payroll"));
        QVERIFY(!r.message.isEmpty());
        // The exception's text must carry the service's own message.
        QVERIFY2(QString::fromLocal8Bit(r.what()).contains(r.message), r.what());
    }
    // After follow() no fixed time remains set for the slots that come later.
    QVERIFY(!Clock::isSet());
}

void TestDemo::writesNothingOutsideTheDatabase()
{
    // Lists files, folders and hidden entries alike; any entry means something was written outside
    // the database.
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

WARDEX_TEST_MAIN(TestDemo)

#include "tst_demo.moc"
