// wardex-bench-fhir [sqlite|postgresql://...] [small=10000] [large=1000000] [runs=3] [patients=10000]
//
// The FHIR export of the registrations of a range of days holding `patients` patients, with their
// lab results, from a database of `small` and of `large` generated patients. Each export runs in
// a process of its own, so that its peak memory (getrusage) is its own. One line per size:
//   export-fhir <db patients> <patients> <resources> <s> <MB> <ratio to reading the same rows bare>
// Nothing is validated here (the validator takes about a millisecond and a half a resource).
// WARDEX_BENCH_REUSE=1 measures the databases a previous run left behind.

#include "FhirExport.h"
#include "FhirFiles.h"
#include "PatientsTarget.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace wdx;

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// The child: one export (or the bare read) of the range; prints "<resources|rows> <s> <MB>".
int child(const QStringList& a)
{
    // a: --child export|bare <connection> <from> <to> <out>
    const auto db = Database::open(connectionFromText(a[3]));
    const auto range = fhir::Selection::range(QDate::fromString(a[4], Qt::ISODate),
                                              QDate::fromString(a[5], Qt::ISODate));
    fhir::Exporter exporter(*db);
    qint64 n = 0;
    const double ms = timed([&] {
        if (a[2] == QLatin1String("bare")) {
            n = exporter.readBare(range);
        } else {
            fhir::FileSink sink(a[6], false);
            exporter.run(range, sink, false);
            for (const qint64 c : exporter.counts())
                n += c;
        }
    });
    std::printf("%lld %.3f %.1f\n", n, ms / 1000, peakMegabytes());
    return 0;
}

struct Measured {
    qint64 count = 0;
    double seconds = 0;
    double megabytes = 0;
};

Measured runChild(const QString& kind, const QString& connection, const QDate& from,
                  const QDate& to, const QString& out)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), kind, connection, from.toString(Qt::ISODate),
             to.toString(Qt::ISODate), out});
    p.waitForFinished(-1);
    const QStringList f = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '));
    if (p.exitCode() != 0 || f.size() != 3) {
        std::fprintf(stderr, "%s", p.readAllStandardError().constData());
        std::exit(1);
    }
    return {f[0].toLongLong(), f[1].toDouble(), f[2].trimmed().toDouble()};
}

// The latest days whose registrations hold at least `patients` patients.
QPair<QDate, QDate> rangeHolding(Database& db, qint64 patients, qint64* found)
{
    const QDate last = db.scalar(QStringLiteral("select max(RgDate) from PHistory")).toDate();
    QDate from = last;
    for (int step = 1;; step *= 2) {
        from = last.addDays(-step);
        const qint64 n = db.scalar(QStringLiteral("select count(distinct PID) from PHistory "
                                                  "where RgDate between ? and ?"),
                                   {from, last})
                             .toLongLong();
        if (n >= patients || step > 40000) {
            // Narrow down day by day from the last doubling.
            QDate lo = last.addDays(-step / 2);
            while (lo > from) {
                const qint64 m = db.scalar(QStringLiteral("select count(distinct PID) from "
                                                          "PHistory where RgDate between ? and ?"),
                                           {lo, last})
                                     .toLongLong();
                if (m >= patients) {
                    from = lo;
                    break;
                }
                lo = lo.addDays(-std::max(1, step / 16));
            }
            *found = db.scalar(QStringLiteral("select count(distinct PID) from PHistory where "
                                              "RgDate between ? and ?"),
                               {from, last})
                         .toLongLong();
            return {from, last};
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() > 1 && a[1] == QLatin1String("--child"))
        return child(a);
    const BenchArgs args = benchArgs(a, 10000, 1000000, 3);
    const qint64 wanted = a.size() > 5 ? a[5].toLongLong() : 10000;
    QTemporaryDir dir;
    QStringList lines;
    for (const qint64 size : {args.small, args.large}) {
        Target t = open(args.engine, size, QStringLiteral("fhir"));
        preparePatients(t, size);
        schema::ensureCurrent(*t.db);
        qint64 patients = 0;
        const auto [from, to] = rangeHolding(*t.db, std::min(wanted, size), &patients);
        const ConnectionSpec spec = t.db->spec();
        QString connection = spec.engine == Engine::SQLite
                                 ? spec.sqliteFile
                                 : args.engine + (args.engine.contains(QLatin1Char('?'))
                                                      ? QStringLiteral("&")
                                                      : QStringLiteral("?")) +
                                       QStringLiteral("schema=") + spec.schema;
        t.db.reset();
        std::vector<double> exportSeconds, bareSeconds, megabytes;
        Measured last;
        for (int r = 0; r < args.runs; ++r) {
            last = runChild(QStringLiteral("export"), connection, from, to,
                            dir.filePath(QStringLiteral("bundle.json")));
            exportSeconds.push_back(last.seconds);
            megabytes.push_back(last.megabytes);
            bareSeconds.push_back(
                runChild(QStringLiteral("bare"), connection, from, to, QString()).seconds);
        }
        const double s = median(exportSeconds);
        const QString line =
            QStringLiteral("export-fhir %1 %2 %3 %4 %5 %6 (%7 to %8)")
                .arg(size)
                .arg(patients)
                .arg(last.count)
                .arg(s, 0, 'f', 2)
                .arg(*std::max_element(megabytes.begin(), megabytes.end()), 0, 'f', 1)
                .arg(s / std::max(median(bareSeconds), 1e-6), 0, 'f', 2)
                .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        lines.append(line);
    }
    std::printf("\n%s (%s)\n", qPrintable(lines.join(QLatin1Char('\n'))), qPrintable(args.engine));
    return 0;
}
