// wardex-bench-dashboard [sqlite|postgresql://...] [small] [large] [runs]
// Builds a database of `small` and one of `large` patients (10,000 and 1,000,000 unless told;
// their registrations, ledger pairs and lab invoices) with a pharmacy of 10,000 items and as
// many stock movement lines as patients, and times one refresh of the morning dashboard (every
// tile and the chart, as the administrator sees them) at both sizes: the median of `runs` (9)
// after a warm-up, and the ratio large / small. Then, on the large database, the panel as the
// main screen shows it, offscreen, refreshes 20 times in a row while a 5 ms timer ticks on the
// window thread: the largest gap between two ticks is how long the window was held up.
// WARDEX_BENCH_REUSE=1 measures the databases an earlier run left. Not a test: nothing is
// asserted.
#include "BenchSupport.h"
#include "Clock.h"
#include "Dashboard.h"
#include "DashboardPanel.h"
#include "PatientsTarget.h"
#include "PharmacyData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

using namespace wdx;

namespace {

void prepare(Target& t, qint64 patients)
{
    preparePatients(t, patients);
    if (reuse())
        return;
    PharmacyData pharmacy;
    pharmacy.items = 10000;
    pharmacy.lines = patients;
    const double ms = timed([&] { pharmacy.run(*t.db); });
    std::printf("%s: pharmacy of %lld items and %lld lines in %.1f s\n", qPrintable(t.label),
                pharmacy.items, pharmacy.lines, ms / 1000);
    std::fflush(stdout);
}

double refreshMedian(Database& db, int runs)
{
    RightsTable all;
    all.grantAll();
    const QDate today = Clock::today();
    Dashboard::refresh(db, today, all); // warm-up
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(timed([&] { Dashboard::refresh(db, today, all); }));
    return median(times);
}

// The largest gap between ticks of a 5 ms timer on the window thread while the panel refreshes
// `count` times, one after another.
double windowPause(const ConnectionSpec& spec, int count)
{
    DashboardPanel panel(spec);
    panel.resize(1000, 320);
    panel.show();
    RightsTable all;
    all.grantAll();
    QElapsedTimer clock;
    double largest = 0;
    qint64 last = -1;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            largest = std::max(largest, (now - last) / 1e6);
        last = now;
    });
    QEventLoop loop;
    int done = 0;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (panel.isRefreshing())
            return;
        if (++done >= count) {
            loop.quit();
            return;
        }
        panel.refresh();
    });
    clock.start();
    tick.start();
    panel.loggedIn(all); // the first refresh
    poll.start();
    loop.exec();
    panel.loggedOff();
    return largest;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchArgs a = benchArgs(app.arguments(), 10000, 1000000, 9);
    double ms[2] = {};
    ConnectionSpec largeSpec;
    const qint64 sizes[2] = {a.small, a.large};
    for (int i = 0; i < 2; ++i) {
        Target t = open(a.engine, sizes[i], QStringLiteral("dashboard"));
        prepare(t, sizes[i]);
        ms[i] = refreshMedian(*t.db, a.runs);
        std::printf("%s: %lld patients: refresh %.1f ms\n", qPrintable(t.label), sizes[i], ms[i]);
        std::fflush(stdout);
        largeSpec = t.db->spec();
    }
    std::printf("refresh %.1f %.1f %.2f\n", ms[0], ms[1], ms[0] > 0 ? ms[1] / ms[0] : 0.0);
    std::printf("window-pause %.1f\n", windowPause(largeSpec, 20));
    return 0;
}
