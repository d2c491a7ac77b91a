// wardex-bench-lab [sqlite|postgresql://...] [small] [large] [runs]
// The lab collection point's look-up on a database of `small` and one of `large` patients
// (10,000 and 1,000,000 unless told): a PR number, and the start of a patient's name as the
// desk types it. Prints the median of the runs and the ratio large / small. Not a test.
#include "BenchSupport.h"
#include "DataGenerator.h"
#include "LabExtra.h"
#include "PatientsTarget.h"
#include "Schema.h"
#include "Session.h"

#include <QApplication>
#include <QRandomGenerator>
#include <cstdio>
#include <map>

using namespace wdx;

namespace {

std::map<QString, double> measure(Database& db, int runs)
{
    Session s = Session::administrator(QStringLiteral("WS-BENCH"), &db);
    LabSampleDesk desk(db, s);
    const qint64 registrations =
        db.scalar(QStringLiteral("select max(SNO) from PHistory")).toLongLong();
    QRandomGenerator rnd(7);
    std::vector<double> byPr, byName;
    for (int r = 0; r < runs; ++r) {
        const qint64 sno = qint64(rnd.bounded(registrations)) + 1;
        const QString pr =
            db.scalar(QStringLiteral("select PRNO from PHistory where SNO = ?"), {sno}).toString();
        byPr.push_back(timed([&] { desk.lookUp(pr); }));
        const QString name =
            db.scalar(QStringLiteral("select p.PName from PHistory h join "
                                     "Patients p on p.PID = h.PID where h.SNO = ?"),
                      {sno})
                .toString();
        int rows = 0;
        byName.push_back(timed([&] { rows = int(desk.lookUp(name.left(5)).size()); }));
        if (qEnvironmentVariableIntValue("WARDEX_BENCH_VERBOSE") == 1)
            std::printf("  \"%s\": %d rows in %.2f ms\n", qPrintable(name.left(5)), rows,
                        byName.back());
    }
    return {{QStringLiteral("PR number"), median(byPr)}, {QStringLiteral("name"), median(byName)}};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchArgs args = benchArgs(app.arguments(), 10000, 1000000, 9);
    const QString engine = args.engine;
    const qint64 small = args.small, large = args.large;
    const int runs = args.runs;
    std::map<qint64, std::map<QString, double>> results;
    QString label;
    try {
        for (qint64 n : {small, large}) {
            Target t = open(engine, n, QStringLiteral("benchlab"));
            label = t.label;
            preparePatients(t, n);
            measure(*t.db, 3); // warm the caches
            results[n] = measure(*t.db, runs);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.text()), qPrintable(e.sql()));
        return 1;
    }
    std::printf("\n%s, lab sample look-up, median of %d runs (ms)\n%-10s %12lld %12lld %8s\n",
                qPrintable(label), runs, "look-up", small, large, "ratio");
    for (const auto& [op, s] : results[small]) {
        const double l = results[large][op];
        std::printf("%-10s %12.2f %12.2f %8.2f\n", qPrintable(op), s, l, s > 0 ? l / s : 0.0);
    }
    return 0;
}
