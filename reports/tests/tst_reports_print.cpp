// The six printouts of the report screens and the chart PDFs. With WARDEX_PDF_DIR set they are
// written there to look at.

#include "BarChart.h"
#include "ReportOutput.h"
#include "ReportPrint.h"
#include "ReportsFixture.h"
#include "Routines.h"
#include "TestDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace wdx;
using namespace wdx::reports;
using namespace wdx::test;

namespace {

// Writes the pages as a PDF only when WARDEX_PDF_DIR is set, otherwise does nothing. The file name
// is the report name, a dash and the current engine's name, so runs on different engines leave
// separate files side by side.
void keep(const ReportPages& pages, const QString& name)
{
    const QString dir = qEnvironmentVariable("WARDEX_PDF_DIR");
    if (dir.isEmpty())
        return;
    // mkpath also creates any missing parent folders, so the variable may name a directory that
    // does not exist yet.
    QDir().mkpath(dir);
    SaveReportPdf(pages, dir + QLatin1Char('/') + name + QLatin1Char('-') +
                             engineName(currentEngine()) + QStringLiteral(".pdf"));
}

} // namespace

// The database and its data are built once in initTestCase and shared by all three test slots.
class TestReportsPrint : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<ReportsFixture> m_f;
    // Lab criteria covering November 2026, set at the end of initTestCase and read by the lab
    // printouts and by the lab chart in both chart tests.
    LabCriteria m_lab;

private slots:
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        // Set on the session before any printout is made, since every PrepareReport call below
        // receives this session.
        m_tdb->session().HospitalName = QStringLiteral("City Care Hospital");
        m_tdb->session().HospitalAddress = QStringLiteral("12 Jail Road, Lahore");
        m_f = std::make_unique<ReportsFixture>(m_tdb->db());
        const QStringList people = {"Ayesha Khan",  "Omar Farooq", "Zara Malik",   "Hamid Butt",
                                    "Sana Qureshi", "Bilal Awan",  "Nimra Sheikh", "Usman Rana"};
        const QStringList codes = {"CBC", "LFT", "HBA1C"};
        // Builds 24 days from 1 Nov 2026. Every day has a registration, a Doctor Fee of 500, an
        // OPD charge of 100 and a lab order. An ultrasound is added when i % 5 == 0 (i = 0, 5, 10,
        // 15, 20, five times) and an X-ray when i % 4 == 0 (six times). Patients cycle through the
        // eight names, and the gender alternates with i.
        for (int i = 0; i < 24; ++i) {
            const QDate day = QDate(2026, 11, 1).addDays(i);
            // i % 3 is zero on i = 0, 3, …, 21, so drBilal gets 8 days and drAmna the other 16.
            const qint64 eid = i % 3 ? m_f->drAmna : m_f->drBilal;
            const QString pr = m_f->registration(
                m_f->patient(people[i % people.size()], i % 2 ? "Male" : "Female"), day, eid);
            m_f->account(pr, day, 4, 113, "Doctor Fee", 500, eid);
            m_f->account(pr, day, 1, 119, "OPD", 100, eid);
            if (i % 5 == 0)
                m_f->account(pr, day, 7, 124, "Ultrasound Abdomen", 1500, eid);
            if (i % 4 == 0)
                m_f->account(pr, day, 7, 123, "Chest X-Ray", 800, eid);
            // mid(0, i % 3 + 1) takes the first one to three codes: day 0 orders CBC, day 1 CBC
            // and LFT, day 2 all three, then the pattern repeats, so CBC is ordered every day.
            m_f->labOrder(pr, day, eid, codes.mid(0, i % 3 + 1));
        }
        // Covers 1 to 30 November, which takes in all 24 seeded days (1 to 24 November).
        m_lab.period = Period{QDate(2026, 11, 1), QDate(2026, 11, 30)};
    }
    void cleanupTestCase()
    {
        // The fixture, built on this database, is released before the database itself.
        m_f.reset();
        m_tdb.reset();
    }

    void listsAndSummary()
    {
        Session& s = m_tdb->session();
        Database& db = m_tdb->db();
        Printout staff = employeesPrintout(db, {{}, {}, {}, StaffStatus::OnJob});
        ReportPages pages = PrepareReport(staff.report, staff.data, true, true, s);
        QVERIFY(pages.pages.first().texts().contains(QStringLiteral("Dr. Amna")));
        keep(pages, QStringLiteral("rptEmployees"));

        // Expects 24 rows, one for each registration made in initTestCase within this date range.
        Printout patients = patientsPrintout(db, {{}, QDate(2026, 11, 1), QDate(2026, 11, 30), {}});
        pages = PrepareReport(patients.report, patients.data, true, true, s);
        QCOMPARE(patients.data.rows.size(), 24);
        keep(pages, QStringLiteral("rptPatients"));

        Printout summary = consultantSummaryPrintout(db, {});
        pages = PrepareReport(summary.report, summary.data, true, true, s);
        const QStringList texts = pages.pages.first().texts();
        // An empty consultant filter is printed as "All".
        QVERIFY(texts.contains(QStringLiteral("Consultant : All")));
        QVERIFY(texts.contains(QStringLiteral("Fee")));
        QVERIFY(texts.contains(QStringLiteral("12,000.00"))); // 24 fees of 500
        keep(pages, QStringLiteral("rptConsulAcc"));
    }

    // The summary's chart is drawn in memory and lands in "Image2" of the page model.
    void labReportsWithTheChart()
    {
        Session& s = m_tdb->session();
        Database& db = m_tdb->db();
        const ChartContent chart{
            QStringLiteral("Lab Tests"),
            {{QStringLiteral("Male"), Qt::black}, {QStringLiteral("Female"), QColor(255, 0, 0)}},
            labChart(db, m_lab)};
        // The rendered image is kept so its size can be compared with the picture the report
        // places in Image2.
        const QImage image = renderChart(chart);
        QCOMPARE(image.size(), QSize(1600, 840));
        Printout summary = testSummaryPrintout(db, m_lab, image);
        ReportPages pages = PrepareReport(summary.report, summary.data, true, true, s);
        const PageElement* picture = nullptr;
        // Takes the Image2 element from the last page that has one; the test only needs the
        // element to be present.
        for (const ReportPage& page : pages.pages)
            if (const PageElement* e = page.find(QStringLiteral("Image2")))
                picture = e;
        QVERIFY(picture);
        QCOMPARE(picture->image.size(), image.size());
        QVERIFY(pages.pages.first().texts().contains(QStringLiteral("Blood Count")));
        keep(pages, QStringLiteral("rptTestSummary"));

        Printout details = testDetailsPrintout(db, m_lab);
        keep(PrepareReport(details.report, details.data, true, true, s),
             QStringLiteral("rptTestDetails"));
        Printout both = patientTestsPrintout(db, m_lab);
        // Column 3 of the first row holds the test's name rather than its code.
        QCOMPARE(both.data.rows.first().at(3).toString(), QStringLiteral("Blood Count"));
        keep(PrepareReport(both.report, both.data, true, true, s),
             QStringLiteral("rptTestDetails2"));
    }

    void chartPdfs()
    {
        Database& db = m_tdb->db();
        // When WARDEX_PDF_DIR is unset, the PDFs still get written, but into this directory, which
        // is removed when the test ends, so the size check still runs.
        QTemporaryDir tmp;
        const QString dir = qEnvironmentVariable("WARDEX_PDF_DIR").isEmpty()
                                ? tmp.path()
                                : qEnvironmentVariable("WARDEX_PDF_DIR");
        QDir().mkpath(dir);
        // The test, special and revenue charts are built for this month; the patient chart is
        // built for the year 2026.
        const QString month = QStringLiteral("2026-11");
        const QList<std::pair<QString, ChartContent>> charts = {
            {"chart-lab",
             {"Lab Tests",
              {{"Male", Qt::black}, {"Female", QColor(255, 0, 0)}},
              labChart(db, m_lab)}},
            {"chart-tests", {"Test Chart", {{"Tests", QColor(0, 0, 255)}}, testChart(db, month)}},
            {"chart-special",
             {"Special Diagnostics", {{"Number", QColor(205, 145, 251)}}, specialChart(db, month)}},
            {"chart-patients",
             {"Patient Chart", {{"Patients", QColor(153, 31, 121)}}, patientChart(db, 2026)}},
            {"chart-revenue",
             {"Consultant Revenue", {{"Amount", QColor(132, 195, 28)}}, revenueChart(db, month)}},
        };
        for (const auto& [name, content] : charts) {
            const QString path = dir + QLatin1Char('/') + name + QLatin1Char('-') +
                                 engineName(currentEngine()) + QStringLiteral(".pdf");
            // The range line is fixed text and is not taken from m_lab.
            saveChartPdf(path, content, {QStringLiteral(" From: 01-Nov-2026  To: 30-Nov-2026")},
                         m_tdb->session());
            // A size over 1000 bytes shows that a PDF with content was written, not just an empty
            // file.
            QVERIFY(QFileInfo(path).size() > 1000);
        }
    }
};

WARDEX_TEST_MAIN(TestReportsPrint)
#include "tst_reports_print.moc"
