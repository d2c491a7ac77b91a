// wardex-bench [sqlite|postgresql://...] [small] [large] [runs]
// Builds a database of `small` and one of `large` patients (10,000 and 1,000,000 unless told)
// on the engine given and times, at both sizes, the three operations a reception desk repeats
// all day: saving a registration with three fee lines, searching by a three-letter piece of a
// name, and loading "Patient Accounts". Prints the median of the runs and the ratio
// large / small. Not a test: nothing is asserted.
#include "BenchSupport.h"
#include "ConnectionChoice.h"
#include "DataGenerator.h"
#include "Database.h"
#include "PatientRecordsScreens.h"
#include "PatientSearch.h"
#include "PatientsTarget.h"
#include "RegistrationDesk.h"
#include "Schema.h"
#include "Session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <map>

using namespace wdx;

namespace {

// Runs each of the three desk operations `runs` times against one database and returns the median
// milliseconds under the keys "save", "search" and "accounts", plus one quoted key per piece
// listed in WARDEX_BENCH_PIECES.
std::map<QString, double> measure(Database& db, int runs)
{
    // A session with user 1, period 1 and every right granted, so no rights check refuses a save
    // or a screen while it is being timed.
    Session s;
    s.ComputerName = QStringLiteral("WS-BENCH");
    s.CurrentUserId = 1;
    s.Rights.grantAll();
    s.CurrentPeriodId = 1;
    s.MainConnection = &db;
    RegistrationDesk desk(db, s);
    // Consultant 1, carrying the fee stored on Staff row EID 1, is chosen for every timed
    // registration.
    const Consultant c{
        1, QStringLiteral("Dr"),
        db.scalar(QStringLiteral("select CFee from Staff where EID = 1")).toDouble()};
    // The highest PID bounds the random picks below: bounded(patients) + 1 gives PIDs 1 to
    // patients.
    const qint64 patients = db.scalar(QStringLiteral("select max(PID) from Patients")).toLongLong();
    // A fixed seed makes every bench run pick the same sequence of patients and PR numbers on the
    // same data.
    QRandomGenerator rnd(42);
    std::vector<double> save, search, accounts;
    for (int r = 0; r < runs; ++r) {
        // The desk is cleared and reset to account 0 before each save, so every run saves a fresh
        // registration rather than an edit of the last one.
        RegistrationFields f = desk.ClearAll();
        desk.LoadAccount(0);
        desk.chooseConsultant(c);
        f.name = QStringLiteral("Bench Patient %1").arg(r);
        f.depId = 1;
        f.eid = c.eid;
        save.push_back(timed([&] {
            // A result that tests true from save means the desk refused; the DbError ends the
            // whole bench through main's catch.
            if (desk.save(f))
                throw DbError(QStringLiteral("save refused"));
        }));

        // Three letters out of a random patient's name: what a receptionist types.
        const QString name = db.scalar(QStringLiteral("select PName from Patients where PID = ?"),
                                       {qint64(rnd.bounded(patients)) + 1})
                                 .toString();
        // The start is chosen so that three letters remain: for a 10-letter name bounded(7) gives
        // 0 to 6. A name of three letters or fewer gives bound 1, so the piece is the whole name.
        const int at = int(rnd.bounded(std::max<qsizetype>(1, name.size() - 3)));
        const QString piece = name.mid(at, 3).toLower();
        // Every row is fetched and counted, so the timing covers reading the whole result and not
        // only running the query.
        int rows = 0;
        search.push_back(timed([&] {
            const BoundQuery q = PatientSearch::registrations(db, {piece, {}, {}});
            QSqlQuery res = db.exec(q.sql, q.params);
            while (res.next())
                ++rows;
        }));
        // With WARDEX_BENCH_VERBOSE=1 each search is printed with its piece, row count and time.
        if (qEnvironmentVariableIntValue("WARDEX_BENCH_VERBOSE") == 1)
            std::printf("  search \"%s\": %d rows in %.2f ms\n", qPrintable(piece), rows,
                        search.back());

        // The PR number to load is taken from a random PHistory row, using the patient count as
        // the range of SNO.
        const QString pr = db.scalar(QStringLiteral("select PRNO from PHistory where SNO = ?"),
                                     {qint64(rnd.bounded(patients)) + 1})
                               .toString();
        // The timing covers building the screen and loading one account into it.
        accounts.push_back(timed([&] {
            PatientAccountsScreen screen(db, s);
            screen.setPrNo(pr);
        }));
    }
    std::map<QString, double> result = {{QStringLiteral("save"), median(save)},
                                        {QStringLiteral("search"), median(search)},
                                        {QStringLiteral("accounts"), median(accounts)}};
    // WARDEX_BENCH_PIECES="s i,qzx,hussain" also times searches for the pieces given.
    for (const QString& piece :
         qEnvironmentVariable("WARDEX_BENCH_PIECES").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Each extra piece is searched `runs` times with the same query as the random pieces. Its
        // rows are fetched but not counted.
        std::vector<double> times;
        for (int r = 0; r < runs; ++r)
            times.push_back(timed([&] {
                const BoundQuery q = PatientSearch::registrations(db, {piece, {}, {}});
                QSqlQuery res = db.exec(q.sql, q.params);
                while (res.next()) {
                }
            }));
        // Quotes keep an extra piece apart from the three operation names, even a piece spelled
        // "save".
        result[QStringLiteral("\"%1\"").arg(piece)] = median(times);
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets QApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Defaults when not given: 10,000 and 1,000,000 patients and 9 runs.
    const BenchArgs args = benchArgs(app.arguments(), 10000, 1000000, 9);
    const QString engine = args.engine;
    const qint64 small = args.small, large = args.large;
    const int runs = args.runs;
    std::map<qint64, std::map<QString, double>> results;
    QString label;
    try {
        // Each size gets its own target and data. The label printed is the one from the last
        // target opened.
        for (qint64 n : {small, large}) {
            Target t = open(engine, n);
            label = t.label;
            preparePatients(t, n);
            // Three discarded runs fill the caches, so the medians that follow leave out
            // first-touch costs.
            measure(*t.db, 3); // warm the caches
            results[n] = measure(*t.db, runs);
        }
    } catch (const DbError& e) {
        // The failing statement's SQL is printed under the message, and the bench exits with
        // status 1.
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.text()), qPrintable(e.sql()));
        return 1;
    }
    std::printf("\n%s, median of %d runs (ms)\n%-10s %12lld %12lld %8s\n", qPrintable(label), runs,
                "operation", small, large, "ratio");
    // The three fixed operations come first. After them come any extra piece keys, in the map's
    // sorted order.
    QStringList ops = {QStringLiteral("save"), QStringLiteral("search"),
                       QStringLiteral("accounts")};
    for (const auto& [op, ms] : results[small])
        if (!ops.contains(op))
            ops << op;
    for (const QString& op : ops) {
        const double s = results[small][op];
        const double l = results[large][op];
        // The ratio is 0.0 when the small median is 0, which avoids a division by zero.
        std::printf("%-10s %12.2f %12.2f %8.2f\n", qPrintable(op), s, l, s > 0 ? l / s : 0.0);
    }
    return 0;
}
