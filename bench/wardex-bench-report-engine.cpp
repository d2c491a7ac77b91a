// wardex-bench-report-engine [rows] [runs]
// Lays out `rows` (40,000 unless told) synthetic lines through the report engine alone, no
// database, in two layouts: `list` (an A4 landscape list of seven columns with the hospital
// heading, running page heading, page footer with "{page} / {pages}" and a count, as the lab's
// detailed report) and `grouped` (the grouped example: two group levels with totals and
// repeated headings). For each it times, as the median of `runs` (5) after a warm-up:
//   layout     the page model: rows bound, pages broken, page count known;
//   elements   layout plus every element of every page made, as the printer and the PDF writer
//              go through them;
//   pdf        the whole PDF written (once);
//   baseline   every cell of the rows formatted as the fields show them, nothing laid out.
// Prints ms, the pages, ms per 1,000 pages and the ratio to the baseline of the same run.
// WARDEX_BENCH_DUMP=<dir> writes every element of both layouts to <dir>/<layout>.txt, to compare
// the engine's output before and after a change. Not a test: nothing is asserted.
#include "BenchSupport.h"
#include "Report.h"
#include "ReportOutput.h"
#include "ReportText.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <functional>

using namespace wdx;

namespace {

// The list layout as JSON, parsed by ReportLayout::fromJson in main. The "Lbsc", "Lbadr", "Lbph"
// and "image1" items carry no text or picture of their own; prepared fills them by those names.
// The page footer's "{pages}" means the page count must be known before any footer can be
// finished.
const char* kListLayout = R"json({
  "name": "rptEngineList", "title": "Detailed Report",
  "page": { "size": "A4", "orientation": "landscape", "margins": [12, 10, 12, 10] },
  "font": { "family": "Liberation Sans", "size": 8.5 },
  "columns": [
    { "name": "Dat", "heading": "Date", "width": 22, "format": "dd-MMM-yyyy" },
    { "name": "PRNo", "heading": "PR No", "width": 22 },
    { "name": "PID", "heading": "ID", "width": 14, "align": "right" },
    { "name": "PName", "heading": "Patient Name", "width": 42 },
    { "name": "EID", "heading": "Dr.", "width": 10, "align": "right" },
    { "name": "EmpName", "heading": "Consultant", "width": 36 },
    { "name": "Amount", "heading": "Amount", "width": 28, "align": "right", "format": "#,##0.00" },
    { "name": "NAME", "heading": "Test", "width": 40 }
  ],
  "bands": {
    "reportHeading": { "height": 37, "items": [
      { "type": "image", "name": "image1", "x": 0, "y": 0, "w": 24, "h": 22 },
      { "type": "label", "name": "Lbsc", "x": 28, "y": 1, "w": 245, "h": 8, "size": 16, "bold": true },
      { "type": "label", "name": "Lbadr", "x": 28, "y": 10, "w": 245, "h": 5, "wrap": true },
      { "type": "label", "name": "Lbph", "x": 28, "y": 15.5, "w": 245, "h": 5 },
      { "type": "line", "x": 0, "y": 24, "w": 273, "lineWidth": 0.7 },
      { "type": "label", "name": "LabelTitle", "text": "DETAILED REPORT", "x": 0, "y": 26.5, "w": 160, "h": 8, "size": 14, "bold": true },
      { "type": "printDate", "name": "LabelDate", "text": "Reporting Date : {date}", "format": "dd-MMM-yyyy", "x": 187, "y": 26.5, "w": 86, "h": 8, "align": "right" }
    ] },
    "pageHeading": { "height": 9, "onFirstPage": false, "items": [
      { "type": "label", "name": "Lbsc", "x": 0, "y": 0, "w": 100, "h": 6, "bold": true },
      { "type": "label", "name": "LabelCont", "text": "DETAILED REPORT (continued)", "x": 177, "y": 0, "w": 96, "h": 6, "align": "right" },
      { "type": "line", "x": 0, "y": 6.5, "w": 273, "lineWidth": 0.4 }
    ] },
    "columnHeadings": { "height": 7, "items": [
      { "type": "box", "x": 0, "y": 0, "w": 273, "h": 7, "fill": "#e3e9f0" },
      { "type": "line", "x": 0, "y": 7, "w": 273, "lineWidth": 0.35 }
    ] },
    "detail": { "height": 5, "alternateFill": "#f4f6f9" },
    "reportFooter": { "height": 10, "items": [
      { "type": "line", "x": 0, "y": 1, "w": 273, "lineWidth": 0.5 },
      { "type": "label", "name": "LabelCount", "text": "Total tests :", "x": 0, "y": 2, "w": 40, "h": 7, "bold": true },
      { "type": "count", "name": "Function1", "x": 40, "y": 2, "w": 30, "h": 7, "bold": true },
      { "type": "sum", "name": "Function2", "field": "Amount", "y": 2, "h": 7, "bold": true }
    ] },
    "pageFooter": { "height": 8, "items": [
      { "type": "line", "x": 0, "y": 1.5, "w": 273, "lineWidth": 0.2 },
      { "type": "printDate", "name": "LabelPrinted", "text": "Printed: {date}", "x": 0, "y": 2.5, "w": 80, "h": 5, "size": 7.5 },
      { "type": "sum", "name": "PageSum", "field": "Amount", "y": 2.5, "h": 5, "size": 7.5 },
      { "type": "pageNumber", "name": "PageNo", "text": "Page {page} / {pages}", "x": 223, "y": 2.5, "w": 50, "h": 5, "size": 7.5, "align": "right" }
    ] }
  }
})json";

// Patient names are picked by row index modulo 11; the last one is far longer than the rest, so
// some rows push more text into the Patient Name column.
const QStringList kNames = {"Ahmed Khan",
                            "Bilal Hussain",
                            "Fatima Noor",
                            "Hina Aslam",
                            "Kamran Ali",
                            "Maryam Javed",
                            "Nadia Shah",
                            "Omar Farooq",
                            "Rabia Iqbal",
                            "Zainab Akhtar",
                            "Muhammad Abdul Rehman Siddiqui Khan"};
const QStringList kDoctors = {"Dr. Ayesha Rahman", "Dr. Imran Qureshi", "Dr. Sara Malik",
                              "Dr. Usman Tariq"};
// Picked by (n * 7) % 6 in the list rows and (n * 3) % 6 in the grouped rows. The first test name
// is long too, so the Test column also gets an oversized cell every few rows.
const QStringList kTests = {"Complete Blood Count (CBC) with ESR and peripheral smear",
                            "Blood Sugar Random",
                            "Liver Function Tests",
                            "Urine Complete Examination",
                            "Lipid Profile",
                            "ECG"};
const QStringList kDeps = {"Cardiology",   "General Medicine", "Gynaecology",
                           "Orthopaedics", "Paediatrics",      "Radiology"};

// Builds rows in kListLayout's column order. The date spreads the rows over 31 days: with 40,000
// rows, row 20,000 gets 20000 * 31 / 40000 = 15 days after 1 Jan. PRNo is zero-padded to six
// digits, so row 42 gives "202501-000042".
ReportData listRows(int rows)
{
    ReportData d;
    d.columns = QStringList{"Dat", "PRNo", "PID", "PName", "EID", "EmpName", "Amount", "NAME"};
    for (int n = 0; n < rows; ++n) {
        d.addRow({QDate(2025, 1, 1).addDays(n * 31 / std::max(rows, 1)),
                  QStringLiteral("202501-%1").arg(n, 6, 10, QLatin1Char('0')), 100000 + n,
                  kNames.at(n % kNames.size()), 10 + n % 40, kDoctors.at(n % kDoctors.size()),
                  250.0 + 50 * (n % 17), kTests.at((n * 7) % kTests.size())});
    }
    return d;
}

// The grouped example's columns: six detail columns, then the department and the consultant.
ReportData groupedRows(int rows)
{
    // Department is n * 6 / rows, so the rows fall into six contiguous blocks in list order. With
    // 40,000 rows, rows 0 to 6,666 are the first department and row 6,667 starts the second. The
    // consultant index (n * 20 / rows) % 4 changes 20 times over the data, so each department
    // block holds a few consultant groups. Amount is qty times a price: row 4 has qty 2 and 2 *
    // (250 + 150 * 4) = 1700.
    ReportData d;
    d.columns =
        QStringList{"PRNO", "PName", "Dat", "Details", "Qty", "Amount", "DepName", "Consultant"};
    for (int n = 0; n < rows; ++n) {
        const int qty = 1 + (n % 3);
        d.addRow({QStringLiteral("202501-%1").arg(n, 6, 10, QLatin1Char('0')),
                  kNames.at(n % kNames.size()), QDate(2025, 1, 1).addDays(n % 28),
                  kTests.at((n * 3) % kTests.size()), qty, qty * (250.0 + 150.0 * (n % 9)),
                  kDeps.at(n * kDeps.size() / std::max(rows, 1)),
                  kDoctors.at((n * 20 / std::max(rows, 1)) % kDoctors.size())});
    }
    return d;
}

// Takes the report by value and returns the filled copy. It sets the captions the headings name
// ("Lbsc" appears in both the report heading and the page heading) and a solid 240 x 220 picture
// for "image1". That way the headings lay out text and an image as a real print would.
Report prepared(Report r)
{
    r.setCaption(QStringLiteral("Lbsc"), QStringLiteral("Green Valley General Hospital"));
    r.setCaption(QStringLiteral("Lbadr"), QStringLiteral("14 Canal Road, Model Town, Lahore"));
    r.setCaption(QStringLiteral("Lbph"), QStringLiteral("Phone: 042-35761234"));
    QImage logo(240, 220, QImage::Format_RGB32);
    logo.fill(QColor(0x1f, 0x5f, 0x9f));
    r.setImage(QStringLiteral("image1"), logo);
    return r;
}

// A fixed print time makes the printDate items read the same on every run, so dumps from two runs
// can be compared line by line.
const Report::Options kOptions{QDateTime(QDate(2025, 2, 1), QTime(10, 30))};

// Asks for every page in turn and adds up its element count. The total is printed later, so the
// work done to produce the elements stays in use.
void touchAll(const ReportPages& pages, int& elements)
{
    for (int p = 0; p < pages.count(); ++p)
        elements += int(pages.page(p).elements.size());
}

// Writes the report header, then one line per element with every property that affects output.
// Reals get 10 significant digits so small position shifts show up in a diff. If the file cannot
// be opened, nothing is written and no error is reported.
void dump(const ReportPages& pages, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&f);
    out << pages.name << '|' << pages.title << '|' << pages.paperSize.width() << 'x'
        << pages.paperSize.height() << '|' << pages.roll << '\n';
    for (int p = 0; p < pages.count(); ++p) {
        out << "page " << p + 1 << '\n';
        for (const PageElement& e : pages.page(p).elements) {
            out << int(e.kind) << ' ' << int(e.band) << ' ' << e.level << ' ' << e.row << ' '
                << e.repeated << ' ' << e.name << ' ' << qSetRealNumberPrecision(10) << e.rect.x()
                << ',' << e.rect.y() << ',' << e.rect.width() << ',' << e.rect.height() << " ["
                << e.text << "] " << e.font.family << ' ' << e.font.size << ' ' << e.font.bold
                << e.font.italic << ' ' << int(e.align) << ' ' << e.wrap << ' '
                << e.color.name(QColor::HexArgb) << ' '
                << (e.fill.isValid() ? e.fill.name(QColor::HexArgb) : QStringLiteral("-")) << ' '
                << e.lineWidth << ' ' << e.image.width() << 'x' << e.image.height() << '\n';
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Keeps a platform the caller already set and uses offscreen only when none is set.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    // Text is measured with fonts: a GUI application, without a display.
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments();
    // Rows are not clamped, so a non-numeric first argument gives zero rows. Runs are held to at
    // least one.
    const int rows = a.size() > 1 ? a[1].toInt() : 40000;
    const int runs = a.size() > 2 ? std::max(1, a[2].toInt()) : 5;
    const QString dumpDir = qEnvironmentVariable("WARDEX_BENCH_DUMP");

    // One layout to measure: its name for the output, the report with captions filled, and rows
    // matching that report's columns.
    struct Case {
        const char* name;
        Report report;
        ReportData data;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"list", prepared(Report(ReportLayout::fromJson(kListLayout))), listRows(rows)});
    // The grouped report is loaded by name rather than from inline JSON.
    cases.push_back(
        {"grouped", prepared(Report::load(QStringLiteral("rptSampleGrouped"))), groupedRows(rows)});

    std::printf("report engine, %d rows, median of %d runs\n", rows, runs);
    std::printf("%-8s %-9s %10s %7s %14s %9s\n", "layout", "workload", "ms", "pages",
                "ms/1000 pages", "x base");
    for (Case& c : cases) {
        int pages = 0;
        int elements = 0;
        // Calls f once untimed, then times it `runs` times and returns the median. The warm-up
        // keeps first-use costs out of the median.
        auto median5 = [&](const std::function<void()>& f) {
            f(); // warm-up: fonts, metrics, the heading's picture
            std::vector<double> t;
            for (int i = 0; i < runs; ++i)
                t.push_back(timed(f));
            return median(t);
        };
        // Formats every cell with an empty format and sums the text lengths. The test on n keeps
        // that sum in use, so the loop still does its work.
        const double baseline = median5([&] {
            int n = 0;
            for (const QVariantList& r : c.data.rows)
                for (const QVariant& v : r)
                    n += int(reporttext::formatValue(v, QString()).size());
            if (n < 0)
                std::puts("");
        });
        // Also records the page count that every printed line uses, including the baseline and pdf
        // lines.
        const double layout = median5([&] { pages = c.report.render(c.data, kOptions).count(); });
        const double made = median5([&] {
            elements = 0;
            touchAll(c.report.render(c.data, kOptions), elements);
        });
        // One more untimed render feeds the PDF and the dump. The PDF is timed once, not as a
        // median.
        const ReportPages all = c.report.render(c.data, kOptions);
        // One file per layout in the temporary directory, overwritten on each run.
        const QString pdf = QDir::temp().filePath(
            QStringLiteral("wardex-bench-engine-%1.pdf").arg(QLatin1String(c.name)));
        const double written = timed([&] { SaveReportPdf(all, pdf); });
        if (!dumpDir.isEmpty())
            dump(all, QDir(dumpDir).filePath(QLatin1String(c.name) + QStringLiteral(".txt")));
        // ms per 1,000 pages scales by the page count from the layout step: 250 ms over 500 pages
        // prints 500.0. The last column divides by this layout's own baseline.
        const auto line = [&](const char* what, double ms) {
            std::printf("%-8s %-9s %10.1f %7d %14.1f %9.2f\n", c.name, what, ms, pages,
                        pages > 0 ? ms * 1000.0 / pages : 0.0, baseline > 0 ? ms / baseline : 0.0);
        };
        line("baseline", baseline);
        line("layout", layout);
        line("elements", made);
        line("pdf", written);
        std::printf("%-8s %d elements\n", c.name, elements);
    }
    // The peak memory of the whole run: a page model held whole grows with the pages.
    QFile status(QStringLiteral("/proc/self/status"));
    // Reads the Linux VmHWM line, the process's peak resident size. mid(6) drops the "VmHWM:"
    // label. If the file cannot be opened, nothing is printed.
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& l : status.readAll().split('\n'))
            if (l.startsWith("VmHWM"))
                std::printf("peak memory: %s\n", l.mid(6).trimmed().constData());
    return 0;
}
