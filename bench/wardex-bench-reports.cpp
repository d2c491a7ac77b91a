// wardex-bench-reports [sqlite|postgresql://...] [small] [large] [runs]
// Builds a database of `small` and one of `large` patients (10,000 and 1,000,000 unless told;
// lab invoices and special diagnostics included) on the engine given and times, at both sizes,
// what the two report screens run: each workload is its query plus the printout's pages, the
// chart's data or the grid's first page. Prints one line per workload: the median of `runs`
// (5) after a warm-up, small and large, and the ratio large / small. WARDEX_BENCH_REUSE=1
// measures the databases an earlier run left (brought up to date first). Not a test: nothing
// is asserted.
#include "BenchSupport.h"
#include "ConnectionChoice.h"
#include "DataGenerator.h"
#include "Database.h"
#include "PatientsTarget.h"
#include "ReportPrint.h"
#include "ReportServices.h"
#include "Schema.h"

#include <QApplication>
#include <QImage>
#include <QSqlQuery>
#include <cstdio>
#include <functional>
#include <map>

using namespace wdx;
using namespace wdx::reports;

namespace {

struct Workload {
    const char* name;
    std::function<void()> run;
};

// Every row of a query, as a grid that shows them all reads them.
void readAll(Database& db, const ListQuery& q)
{
    QSqlQuery r = db.exec(q.sql, q.params);
    while (r.next()) {
    }
}

void pages(const Printout& p)
{
    p.report.render(p.data);
}

std::vector<Workload> workloads(Database& db)
{
    const QDate today = QDate::currentDate();
    // The last whole month and the last whole year: the generator's data run up to today.
    const QDate monthStart = QDate(today.year(), today.month(), 1).addMonths(-1);
    const Period month{monthStart, monthStart.addMonths(1).addDays(-1)};
    const QString monthText = monthStart.toString(QStringLiteral("yyyy-MM"));
    const int year = today.year() - 1;
    const Period wholeYear{QDate(year, 1, 1), QDate(year, 12, 31)};

    PatientCriteria grid;
    grid.from = today.addDays(-60);
    grid.to = today;
    PatientCriteria named = grid;
    named.name = QStringLiteral("kha");
    PatientCriteria report;
    report.consultant = QStringLiteral("1");
    report.from = month.from;
    report.to = month.to;

    SummaryCriteria allTime;
    SummaryCriteria oneYear;
    oneYear.period = wholeYear;
    LabCriteria lab;
    lab.period = month;

    return {
        {"employees_all",
         [&db] {
             StaffCriteria c;
             c.status = StaffStatus::All;
             readAll(db, staffGrid(c));
         }},
        {"patients_grid_60_days",
         [&db, grid] {
             readAll(db, patientGrid(db, grid));
             patientCount(db, grid);
         }},
        {"patients_grid_name_piece",
         [&db, named] {
             readAll(db, patientGrid(db, named));
             patientCount(db, named);
         }},
        {"patients_report_consultant_month",
         [&db, report] { pages(patientsPrintout(db, report)); }},
        {"consultant_summary_all_time",
         [&db, allTime] { pages(consultantSummaryPrintout(db, allTime)); }},
        {"consultant_summary_one_year",
         [&db, oneYear] { pages(consultantSummaryPrintout(db, oneYear)); }},
        {"lab_chart_month", [&db, lab] { labChart(db, lab); }},
        {"lab_summary_month",
         [&db, lab] {
             pages(testSummaryPrintout(db, lab, QImage(600, 300, QImage::Format_RGB32)));
         }},
        {"lab_detailed_report_month", [&db, lab] { pages(testDetailsPrintout(db, lab)); }},
        {"lab_patient_test_month", [&db, lab] { pages(patientTestsPrintout(db, lab)); }},
        // The two long printouts without their pages: what the preview waits for before it
        // lays out the first page.
        {"lab_detailed_report_month_rows", [&db, lab] { readAll(db, testDetails(db, lab)); }},
        {"lab_patient_test_month_rows", [&db, lab] { patientTests(db, lab); }},
        {"chart_test_month", [&db, monthText] { testChart(db, monthText); }},
        {"chart_special_month", [&db, monthText] { specialChart(db, monthText); }},
        {"chart_revenue_month", [&db, monthText] { revenueChart(db, monthText); }},
        {"chart_patient_year", [&db, year] { patientChart(db, year); }},
        {"chart_screen_load",
         [&db] {
             testChartMonths(db);
             specialChartMonths(db);
             revenueChartMonths(db);
             patientChartYears(db);
             readAll(db, testsList());
         }},
    };
}

std::map<std::string, double> measure(Database& db, int runs, std::vector<std::string>* order)
{
    std::map<std::string, double> result;
    for (const Workload& w : workloads(db)) {
        w.run(); // warm-up
        std::vector<double> t;
        for (int r = 0; r < runs; ++r)
            t.push_back(timed(w.run));
        result[w.name] = median(t);
        if (order->size() < result.size())
            order->push_back(w.name);
        if (qEnvironmentVariableIntValue("WARDEX_BENCH_VERBOSE") == 1)
            std::printf("  %s %.1f ms\n", w.name, median(t));
        std::fflush(stdout);
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchArgs args = benchArgs(app.arguments(), 10000, 1000000, 5);
    const QString engine = args.engine;
    const qint64 small = args.small, large = args.large;
    const int runs = args.runs;
    std::map<qint64, std::map<std::string, double>> results;
    std::vector<std::string> order;
    QString label;
    try {
        for (qint64 n : {small, large}) {
            Target t = open(engine, n, QStringLiteral("reports"));
            label = t.label;
            preparePatients(t, n);
            results[n] = measure(*t.db, runs, &order);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.text()), qPrintable(e.sql()));
        return 1;
    }
    std::printf("\n%s, median of %d runs after a warm-up (ms)\n%-34s %10lld %10lld %8s\n",
                qPrintable(label), runs, "workload", small, large, "ratio");
    for (const std::string& w : order) {
        const double s = results[small][w];
        const double l = results[large][w];
        std::printf("%-34s %10.1f %10.1f %8.2f\n", w.c_str(), s, l, s > 0 ? l / s : 0.0);
    }
    return 0;
}
