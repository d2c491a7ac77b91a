// wardex-bench-accounts <sqlite-file | postgresql://...> [rows=10000000]
// Fills a ledger of `rows` rows over five years (balanced pairs on accounts of all five heads,
// every origin code; the counters' sessions close daily, except the pharmacy's last one, open
// for 30 days) and times, as medians of warm runs, each statement against the bare
//   SELECT AccTID, SUM(DR), SUM(CR) FROM AccTransactions [WHERE TrDate BETWEEN ? AND ?]
//   GROUP BY AccTID
// of the same rows in the same run: the trial balance (whole ledger and one month), the income
// statement and the balance sheet (BalSheet with the rows and totals each reads); then each
// counter's open session cash, the cash book balances and the management summary.
// WARDEX_BENCH_REUSE=1 measures a ledger an earlier run left; WARDEX_BENCH_RUNS sets the runs.
// Not a test: nothing is asserted.
#include "AccountSessions.h"
#include "AccountStatements.h"
#include "BenchSupport.h"
#include "ConnectionChoice.h"
#include "Dialect.h"
#include "Ledger.h"
#include "Schema.h"
#include "Session.h"

#include <QApplication>
#include <QDate>
#include <QSqlQuery>
#include <cstdio>

using namespace wdx;

namespace {

// Day 0 of the generated ledger; the timed queries run from here to the last generated day.
const QDate kStart(2021, 1, 1);
// Pair dates spread over these days as day = k * kDays / pairs, so with 5,000,000 pairs, pair
// 2,500,000 falls on day 913 and the last pair on day 1825.
constexpr int kDays = 1826; // five years
// From day kDays - kOpenDays (1796) on, counter 4's rows all carry session 1797, one session left
// open for 30 days; any other counter row's session is its day plus one.
constexpr int kOpenDays = 30;

// Unless reusing, drops and recreates the benchaccounts schema on PostgreSQL, or deletes the
// SQLite file and its -wal and -shm companions; label receives the engine name for the output.
std::unique_ptr<Database> openTarget(const QString& target, QString* label)
{
    ConnectionSpec spec;
    if (target.startsWith(QLatin1String("postgres"))) {
        spec = connectionFromText(target);
        if (!reuse()) {
            auto admin = Database::open(spec);
            admin->exec(QStringLiteral("DROP SCHEMA IF EXISTS benchaccounts CASCADE"));
            admin->exec(QStringLiteral("CREATE SCHEMA benchaccounts"));
        }
        spec.schema = QStringLiteral("benchaccounts");
        *label = QStringLiteral("PostgreSQL");
    } else {
        spec.engine = Engine::SQLite;
        spec.sqliteFile = target;
        if (!reuse())
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(target + QLatin1String(suffix));
        *label = QStringLiteral("SQLite");
    }
    return Database::open(spec);
}

// One INSERT ... SELECT per million pairs: pair k is dated k * kDays / pairs days after the
// start; counter origins debit cash and credit a revenue account under the day's session,
// the others move money among assets, expenses, capital, liabilities and revenue.
void fill(Database& db, qint64 rows)
{
    // Each pair writes two rows, so an odd row count loses one: rows = 7 gives 3 pairs and 6 rows.
    const qint64 pairs = rows / 2;
    const Dialect& d = db.dialect();
    // The origin loc is k % 17; locs 4, 5-6, 3/7 and 11-12 map to counters 1 to 4, and all others
    // map to 0, a non-counter origin with session 0.
    const QString counter =
        QStringLiteral("CASE WHEN loc = 4 THEN 1 WHEN loc IN (5, 6) THEN 2 WHEN loc IN (3, 7) "
                       "THEN 3 WHEN loc IN (11, 12) THEN 4 ELSE 0 END");
    // A recursive series yields k from the chunk's start up to its bound. The cross join with
    // sides 0 and 1 turns each k into a debit row on dr and a credit row on cr, each naming the
    // other account as RefID. The amount is (1 + k * 7919 % 100000) / 100, between 0.01 and
    // 1000.00; k = 1 gives 79.20.
    const QString sql =
        QStringLiteral(
            "INSERT INTO AccTransactions (Acc_pID, AccTID, RefID, PerID, RNDT, LOC, TrDate, "
            "TrTime, Description, DR, CR, RSNO, UID, SnID) "
            "SELECT 1, CASE WHEN s.side = 0 THEN g.dr ELSE g.cr END, CASE WHEN s.side = 0 THEN "
            "g.cr ELSE g.dr END, 0, 'B' || CAST(g.k AS VARCHAR(20)), g.loc, %1, '10:00:00', "
            "'bench', CASE WHEN s.side = 0 THEN g.amount ELSE 0 END, CASE WHEN s.side = 0 THEN 0 "
            "ELSE g.amount END, 0, 0, CASE WHEN g.counter = 0 THEN 0 WHEN g.counter = 4 AND g.day "
            ">= %2 THEN %2 + 1 ELSE g.day + 1 END "
            "FROM (SELECT k, loc, day, amount, counter, "
            "CASE WHEN counter > 0 THEN 107 ELSE CASE k % 6 WHEN 0 THEN 107 WHEN 1 THEN 130 WHEN 2 "
            "THEN 136 WHEN 3 THEN 138 WHEN 4 THEN 139 ELSE 140 END END AS dr, "
            "CASE WHEN counter > 0 THEN CASE k % 4 WHEN 0 THEN 113 WHEN 1 THEN 120 WHEN 2 THEN "
            "108 ELSE 134 END ELSE CASE (k / 6) % 5 WHEN 0 THEN 101 WHEN 1 THEN 104 WHEN 2 THEN "
            "137 WHEN 3 THEN 135 ELSE 108 END END AS cr "
            "FROM (SELECT k, loc, day, amount, %3 AS counter FROM (SELECT k, k % 17 AS loc, "
            "(k * %4) / ? AS day, CAST(1 + (k * 7919) % 100000 AS DOUBLE PRECISION) / 100 AS "
            "amount FROM (WITH RECURSIVE n(k) AS (SELECT CAST(? AS BIGINT) UNION ALL SELECT k + "
            "1 FROM n WHERE k + 1 < ?) SELECT k FROM n) r) g) g) g "
            "CROSS JOIN (SELECT 0 AS side UNION ALL SELECT 1) s")
            .arg(d.addDays(QStringLiteral("?"), QStringLiteral("g.day")))
            .arg(kDays - kOpenDays)
            .arg(counter)
            .arg(kDays);
    // One million pairs per committed transaction, so the default 10,000,000 rows make five
    // chunks, each reported as it finishes.
    constexpr qint64 chunk = 1000000;
    for (qint64 from = 0; from < pairs; from += chunk) {
        Transaction tx(db);
        // Parameters follow the order of the placeholders in the text: the start date in the day
        // arithmetic, the divisor pairs, then the chunk's first k and its exclusive bound.
        db.exec(sql, {kStart, pairs, from, std::min(pairs, from + chunk)});
        tx.commit();
        std::printf("  %lld of %lld rows\n", std::min(pairs, from + chunk) * 2, pairs * 2);
        std::fflush(stdout);
    }
    // Gathers planner statistics after the bulk load, so the timed queries are planned against the
    // filled table.
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("VACUUM ANALYZE AccTransactions"));
    else
        db.exec(QStringLiteral("ANALYZE"));
}

// An invalid from, such as a default QDate, means the whole ledger with no date filter.
double bare(Database& db, const QDate& from, const QDate& to)
{
    return timed([&] {
        QSqlQuery q = from.isValid()
                          ? db.exec(QStringLiteral("SELECT AccTID, SUM(DR), SUM(CR) FROM "
                                                   "AccTransactions WHERE TrDate BETWEEN ? AND ? "
                                                   "GROUP BY AccTID"),
                                    {from, to})
                          : db.exec(QStringLiteral("SELECT AccTID, SUM(DR), SUM(CR) FROM "
                                                   "AccTransactions GROUP BY AccTID"));
        // Drains every row, so fetching is timed along with executing.
        while (q.next()) {
        }
    });
}

struct Pair {
    double ms, bareMs;
};

// One untimed call of each warms the caches. The timed runs then alternate work and bare so both
// meet a similar cache state, and each median is taken separately; with runs = 0 both medians are
// 0.
template <typename F> Pair compare(int runs, F&& work, Database& db, QDate from, QDate to)
{
    std::vector<double> a, b;
    work();
    bare(db, from, to); // warm
    for (int r = 0; r < runs; ++r) {
        a.push_back(timed(work));
        b.push_back(bare(db, from, to));
    }
    return {median(a), median(b)};
}

// The ratio is 0 when bare is 0, which avoids a division by zero; ms 30 against bare 12 prints
// 2.50.
void line(const char* name, const Pair& p)
{
    std::printf("%s ms=%.1f bare_ms=%.1f ratio=%.2f\n", name, p.ms, p.bareMs,
                p.bareMs > 0 ? p.ms / p.bareMs : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 2) {
        std::fprintf(stderr, "usage: wardex-bench-accounts <sqlite-file | postgresql://...> "
                             "[rows=10000000]\n");
        return 2;
    }
    const qint64 rows = a.size() > 2 ? a[2].toLongLong() : 10000000;
    const int runs = qEnvironmentVariableIsSet("WARDEX_BENCH_RUNS")
                         ? qEnvironmentVariableIntValue("WARDEX_BENCH_RUNS")
                         : 7;
    try {
        QString label;
        auto db = openTarget(a[1], &label);
        // A reused ledger is only brought to the current schema and never refilled, so its row
        // count may differ from rows.
        if (reuse()) {
            schema::ensureCurrent(*db);
        } else {
            schema::create(*db);
            const double ms = timed([&] { fill(*db, rows); });
            std::printf("%s: %lld ledger rows in %.1f s\n", qPrintable(label), rows, ms / 1000);
        }
        // Reports the rows actually in the table rather than the requested count.
        std::printf("%s, %lld rows, median of %d warm runs\n", qPrintable(label),
                    db->scalar(QStringLiteral("select count(*) from AccTransactions")).toLongLong(),
                    runs);
        Session session = Session::administrator(QStringLiteral("BENCH"), db.get());
        AccountStatements st(*db, session);
        // The last generated day (kStart + 1825) and the first of its month bound the one-month
        // trial balance and the cash book.
        const QDate last = kStart.addDays(kDays - 1);
        const QDate monthFrom(last.year(), last.month(), 1);

        line("trial_balance", compare(
                                  runs, [&] { st.trialBalance(kStart, last); }, *db, kStart, last));
        line("trial_balance_month",
             compare(
                 runs, [&] { st.trialBalance(monthFrom, last); }, *db, monthFrom, last));
        // These two take no range, so each is compared with the unfiltered bare query.
        line("income_statement", compare(runs, [&] { st.incomeStatement(); }, *db, {}, {}));
        line("balance_sheet", compare(runs, [&] { st.balanceSheet(); }, *db, {}, {}));

        AccountSessions sessions(*db, session);
        double worst = 0.0;
        // Counters 1 to 3 ask for session kDays, the session of day 1825; counter 4 asks for 1797,
        // the session spanning the last 30 days. One untimed call warms each counter.
        for (int counter = 1; counter <= 4; ++counter) {
            const int snid = kDays - (counter == 4 ? kOpenDays - 1 : 0);
            double cash = 0.0;
            std::vector<double> t;
            sessions.sessionCash(counter, snid);
            for (int r = 0; r < runs; ++r)
                t.push_back(timed([&] { cash = sessions.sessionCash(counter, snid); }));
            // The reported maximum is the slowest counter's median, not the slowest single run.
            worst = std::max(worst, median(t));
            std::printf("  counter %d session %d cash=%.2f ms=%.2f\n", counter, snid, cash,
                        median(t));
        }
        std::printf("session_cash max_ms=%.2f\n", worst);

        BalanceFigures f;
        // Filled after the timings; both sides are printed so a reader can see whether the
        // balanced pairs agree.
        st.balanceSheet(&f);
        std::printf("balance_check assets=%.2f liabilities_capital=%.2f\n", f.assets,
                    f.liabilitiesAndCapital());

        CashBalances b;
        std::vector<double> t;
        for (int r = 0; r < runs; ++r)
            t.push_back(timed([&] { b = st.cashBalances(monthFrom, last); }));
        std::printf("cash_book opening=%.2f closing=%.2f ms=%.1f\n", b.opening, b.closing,
                    median(t));
        t.clear();
        int n = 0;
        for (int r = 0; r < runs; ++r)
            t.push_back(timed([&] {
                // Runs the summary's query directly and counts its rows; n is reset each run, so
                // the printed count is the last run's.
                const ListQuery q = AccountStatements::accountsSummary();
                QSqlQuery s = db->exec(q.sql, q.params);
                n = 0;
                while (s.next())
                    ++n;
            }));
        std::printf("management_summary rows=%d ms=%.1f\n", n, median(t));
        t.clear();
        for (int r = 0; r < runs; ++r)
            t.push_back(timed([&] {
                // The management transactions of the single last day.
                const ListQuery q = AccountStatements::managementTransactions(last, last);
                QSqlQuery s = db->exec(q.sql, q.params);
                n = 0;
                while (s.next())
                    ++n;
            }));
        std::printf("management_transactions_day rows=%d ms=%.1f\n", n, median(t));
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.text()), qPrintable(e.sql()));
        return 1;
    }
    return 0;
}
