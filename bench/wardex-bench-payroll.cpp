// wardex-bench-payroll <sqlite-file | postgresql://...> [staff=2000] [months=24]
// Builds a staff of `staff` employees with pay records (every 50th without one), a quarter of
// them with advances (every eighth deducting more a month than its balance), then generates
// and closes `months` salary months through the payroll service, one transaction each, with a
// few salary payments in every month. Prints each month's generation time and, last,
//   payroll first_ms=<x> last_ms=<y> ratio=<y/x>
// where x and y are the medians of the first and of the last three months (of the first and
// last month when fewer than six are run), so that one month disturbed by other work on the
// machine does not decide the ratio.
// The database is left behind. Not a test: nothing is asserted.
#include "ConnectionChoice.h"
#include "Database.h"
#include "Payroll.h"
#include "Schema.h"
#include "Session.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace wdx;

namespace {

std::unique_ptr<Database> openTarget(const QString& target)
{
    ConnectionSpec spec;
    if (target.startsWith(QLatin1String("postgres"))) {
        spec = connectionFromText(target);
        auto admin = Database::open(spec);
        admin->exec(QStringLiteral("DROP SCHEMA IF EXISTS bench_payroll CASCADE"));
        admin->exec(QStringLiteral("CREATE SCHEMA bench_payroll"));
        spec.schema = QStringLiteral("bench_payroll");
    } else {
        spec.engine = Engine::SQLite;
        spec.sqliteFile = target;
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(target + QLatin1String(suffix));
    }
    return Database::open(spec);
}

void buildStaff(Database& db, int staff)
{
    Transaction tx(db);
    db.exec(QStringLiteral("insert into StaffCateg (CID, CategName) values (1, 'Medical')"));
    db.exec(QStringLiteral("insert into StaffType (TypID, CID, TypeName) values (1, 1, 'Staff')"));
    db.exec(QStringLiteral("insert into Designations (DgID, CID, TypID, Designation) values"
                           " (1, 1, 1, 'Nurse')"));
    for (int eid = 1; eid <= staff; ++eid) {
        db.exec(QStringLiteral("insert into Staff (EID, EmpName, Fname, DgID, CID, TypID, BPS,"
                               " act) values (?, ?, 'Father', 1, 1, 1, 11, 1)"),
                {eid, QStringLiteral("Employee %1").arg(eid)});
        if (eid % 50 == 0)
            continue;
        const bool advance = eid % 4 == 0;
        const double dadv = !advance ? 0 : (eid % 8 == 0 ? 9000 : 1500);
        db.exec(QStringLiteral("insert into PayRoll (EID, Pay, PrevC, Pother, Dadv, DOP, Dother)"
                               " values (?, ?, 0, 250, ?, 0, 100)"),
                {eid, 20000 + (eid % 37) * 500, dadv});
        if (advance)
            db.exec(QStringLiteral("insert into Advance (SNO, EID, Mont, Dat, Credit, Debit, Bal,"
                                   " UID) values (1, ?, 'Dec-2014', ?, 30000, 0, 30000, 0)"),
                    {eid, QDate(2014, 12, 1)});
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: wardex-bench-payroll <sqlite-file | postgresql://...> "
                             "[staff=2000] [months=24]\n");
        return 2;
    }
    const int staff = args.size() > 2 ? args[2].toInt() : 2000;
    const int months = args.size() > 3 ? args[3].toInt() : 24;
    try {
        auto db = openTarget(args[1]);
        schema::create(*db);
        buildStaff(*db, staff);
        Session session = Session::administrator(QStringLiteral("BENCH"), db.get());
        Payroll payroll(*db, session);
        QDate month(2015, 1, 1);
        std::vector<double> times;
        for (int i = 0; i < months; ++i, month = month.addMonths(1)) {
            const QString text = Payroll::monthText(month);
            QElapsedTimer t;
            t.start();
            int rows = 0;
            if (const auto problem = payroll.generate(text, &rows)) {
                std::fprintf(stderr, "%s\n", qPrintable(problem->text));
                return 1;
            }
            const double ms = t.nsecsElapsed() / 1e6;
            times.push_back(ms);
            std::printf("%s rows=%d generate_ms=%.1f\n", qPrintable(text), rows, ms);
            std::fflush(stdout);
            // Some of the month is paid, so balances carry unevenly.
            for (int eid = 3; eid <= staff; eid += 97) {
                SalaryAdjustment a;
                a.EID = eid;
                a.Mont = text;
                a.amount = 5000;
                payroll.saveAdjustment(a);
            }
            payroll.closeMonth(text);
        }
        const int n = int(times.size()) >= 6 ? 3 : 1;
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v[v.size() / 2];
        };
        const double first =
            median({times.begin(), times.begin() + std::min<int>(n, int(times.size()))});
        const double last =
            median({times.end() - std::min<int>(n, int(times.size())), times.end()});
        std::printf("payroll first_ms=%.1f last_ms=%.1f ratio=%.2f\n", first, last,
                    first > 0 ? last / first : 0.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
