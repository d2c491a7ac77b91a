/*
 * Qt Test cases drive TestReportDesk against a fresh TestDatabase seeded through
 * LabResultsFixture. The desk lists the tests of an invoice that have results and prints them as
 * one of four report kinds, A to D. report(row, out) returns an empty optional prompt on success
 * and fills out with the printout's kind, SQL, parameters and layout; it also raises the Prints
 * counters of the lines it covers. The cases run that SQL themselves and pass the printout to
 * PrepareReport to check the page texts, and the printed helper reads the counters back.
 * setNewOnly hides tests whose lines have all been printed.
 */
#include "LabResultsFixture.h"
#include "Options.h"
#include "ReportOutput.h"
#include "TestCatalogue.h"
#include "TestDatabase.h"
#include "TestReports.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// Test reports: the tests of an invoice with results, the four kinds of report with their
// groups and lines, the print counters and "Show New Only".
class TestTestReports : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // A new database and fixture for each case, so print counters and catalogue order changed
        // by one case do not leak into the next.
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<LabResultsFixture>(m_tdb->db());
    }
    void cleanup()
    {
        // The fixture is dropped before the database it was built on.
        m_fx.reset();
        m_tdb.reset();
    }
    void theListHoldsTestsWithResults();
    void reportKinds_data();
    void reportKinds();
    void aTestWithoutResultsStaysNew();
    void everyTestPrintedLeavesNothingNew();
    void testUpAndDownSwapThePrintOrder();
    void movingAndFinding();
    void rightsAreChecked();
    void realisticReports();

private:
    Database& db() { return m_tdb->db(); }
    // Every test of the fixture's invoice on lines 1..9; blank, spaces-only and missing results
    // where the cases need them.
    qint64 fullInvoice()
    {
        const qint64 inv =
            m_fx->invoice(db(), QStringLiteral("Fatima Noor"),
                          {QStringLiteral("CBC"), QStringLiteral("UR"), QStringLiteral("LFT"),
                           QStringLiteral("RFT"), QStringLiteral("HB"), QStringLiteral("UREA"),
                           QStringLiteral("SUGAR"), QStringLiteral("ESR"), QStringLiteral("LFT")});
        LabResultsFixture::result(db(), inv, 1, 1, 1, QStringLiteral("13.5"));
        LabResultsFixture::result(db(), inv, 1, 1, 2, QStringLiteral("   "));
        LabResultsFixture::result(db(), inv, 1, 2, 1, QStringLiteral("7800"));
        LabResultsFixture::result(db(), inv, 2, 1, 1, QStringLiteral("Pale yellow"));
        LabResultsFixture::result(db(), inv, 3, 1, 1, QStringLiteral("0.8"));
        LabResultsFixture::result(db(), inv, 9, 1, 1, QStringLiteral("1.1"));
        LabResultsFixture::result(db(), inv, 5, 1, 1, QStringLiteral("12.1"));
        LabResultsFixture::result(db(), inv, 6, 1, 1, QStringLiteral("28"));
        LabResultsFixture::result(db(), inv, 8, 1, 1, QStringLiteral("10 mm/hr"));
        return inv;
    }
    QStringList codes(const TestReportDesk& desk)
    {
        QStringList out;
        // Each listed test as "line:code", in the desk's order.
        for (const DoneTest& t : desk.tests())
            out << QStringLiteral("%1:%2").arg(t.SNO).arg(t.Code);
        return out;
    }
    int rowOf(const TestReportDesk& desk, int line)
    {
        // Returns the desk row of the test on that invoice line, or -1 when it is not listed, for
        // instance after new-only hides it.
        for (int i = 0; i < desk.tests().size(); ++i) {
            if (desk.tests().at(i).SNO == line)
                return i;
        }
        return -1;
    }
    // Lines whose counters are above zero, as "line:code".
    QStringList printed(qint64 invoice)
    {
        QStringList out;
        // MIN(Prints) > 0 per line and code means a line counts only when every one of its rows
        // was printed.
        QSqlQuery q = db().exec(QStringLiteral("select SNO, Code from LabTest where InvNo = ? "
                                               "group by SNO, Code having MIN(Prints) > 0 "
                                               "order by SNO"),
                                {invoice});
        while (q.next())
            out << QStringLiteral("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toString());
        return out;
    }

    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<LabResultsFixture> m_fx;
};

void TestTestReports::theListHoldsTestsWithResults()
{
    const qint64 inv = fullInvoice();
    TestReportDesk desk(db(), m_tdb->session());
    QCOMPARE(desk.open(), inv);
    // RFT and SUGAR have no results; the print order of the catalogue decides.
    QCOMPARE(codes(desk),
             QStringList({QStringLiteral("1:CBC"), QStringLiteral("5:HB"), QStringLiteral("3:LFT"),
                          QStringLiteral("9:LFT"), QStringLiteral("8:ESR"), QStringLiteral("2:UR"),
                          QStringLiteral("6:UREA")}));
    QCOMPARE(desk.PName(), QStringLiteral("Fatima Noor"));
    QCOMPARE(desk.EmpName(), QStringLiteral("Dr. Amina Qureshi"));
    QCOMPARE(desk.reportsText(),
             QStringLiteral("1--One Test on one page,  2--Multi Tests on one page,  "
                            "3--Mixed Short Reults,  4--Mixed Long Results"));
    // testsRequired names every ordered test, including RFT, which has no result.
    QVERIFY(desk.testsRequired().startsWith(
        QStringLiteral("Complete Blood Count,  Urine Routine,  Liver Function Tests,  "
                       "Renal Function Tests")));
}

void TestTestReports::reportKinds_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("raised");
    QTest::addColumn<QString>("tests");
    // Rows as group / group / line = result; a blank or spaces-only result never prints.
    QTest::newRow("A: the chosen test only")
        << 1
        << QStringList{QStringLiteral("Red Cells|Haemoglobin=13.5"),
                       QStringLiteral("White Cells|WBC Count=7800")}
        << QStringList{QStringLiteral("1:CBC")} << QStringLiteral("COMPLETE BLOOD COUNT");
    QTest::newRow("A: the other A test")
        << 2 << QStringList{QStringLiteral("Physical|Colour=Pale yellow")}
        << QStringList{QStringLiteral("2:UR")} << QStringLiteral("URINE ROUTINE");
    // Kind B printed both LFT lines, each grouped under the test name and then the heading.
    QTest::newRow("B: tests with results, each under its name")
        << 3
        << QStringList{QStringLiteral("Liver Function Tests|Liver|Bilirubin=0.8"),
                       QStringLiteral("Liver Function Tests|Liver|Bilirubin=1.1")}
        << QStringList{QStringLiteral("3:LFT"), QStringLiteral("9:LFT")}
        << QStringLiteral("LIVER FUNCTION TESTS");
    // Kind C grouped HB and UREA by section and left out SUGAR, which has no result.
    QTest::newRow("C: by section") << 5
                                   << QStringList{QStringLiteral("Haematology|Haemoglobin=12.1"),
                                                  QStringLiteral("Biochemistry|Blood Urea=28")}
                                   << QStringList{QStringLiteral("5:HB"), QStringLiteral("6:UREA")}
                                   << QStringLiteral("HAEMOGLOBIN, BLOOD UREA");
    QTest::newRow("D: long results")
        << 8 << QStringList{QStringLiteral("Haematology|Sedimentation Rate=10 mm/hr")}
        << QStringList{QStringLiteral("8:ESR")} << QStringLiteral("SEDIMENTATION RATE");
}

void TestTestReports::reportKinds()
{
    QFETCH(int, line);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, raised);
    QFETCH(QString, tests);
    const qint64 inv = fullInvoice();
    TestReportDesk desk(db(), m_tdb->session());
    desk.open();
    std::optional<TestReportPrintout> out;
    // Choosing the test by its line number keeps the case independent of the catalogue order.
    QVERIFY(!desk.report(rowOf(desk, line), out));
    QVERIFY(out);
    // Only the lines listed in raised have had their counters raised.
    QCOMPARE(printed(inv), raised);

    QSqlQuery q = db().exec(out->printout.sql, out->printout.params);
    const QSqlRecord rec = q.record();
    // The columns that group the rows differ by kind: Heading for A, TName then Heading for B,
    // HeadName for C and D.
    const QStringList groups = out->kind == QLatin1String("A")
                                   ? QStringList{QStringLiteral("Heading")}
                               : out->kind == QLatin1String("B")
                                   ? QStringList{QStringLiteral("TName"), QStringLiteral("Heading")}
                                   : QStringList{QStringLiteral("HeadName")};
    QStringList got;
    while (q.next()) {
        QStringList parts;
        for (const QString& g : groups)
            parts << q.value(rec.indexOf(g)).toString();
        parts << q.value(rec.indexOf(QStringLiteral("Des"))).toString() + QLatin1Char('=') +
                     q.value(rec.indexOf(QStringLiteral("Result"))).toString();
        got << parts.join(QLatin1Char('|'));
    }
    QCOMPARE(got, rows);

    // The layout binds to those rows; the page shows the labels and every line.
    TestReportPrintout p = *out;
    const ReportPages pages = PrepareReport(p.printout.report, p.printout.sql, p.printout.params,
                                            true, false, m_tdb->session());
    // The page must show the test caption, the patient, the title, the signature line and the
    // remarks label, and one detail row per SQL row.
    const QStringList texts = pages.pages.first().texts();
    for (const QString& t :
         {tests, QStringLiteral("Fatima Noor"), QStringLiteral("T  E  S  T     R  E  S  U  L  T"),
          QStringLiteral("Signature of Lab Assistant"), QStringLiteral("REMARKS:")})
        QVERIFY2(texts.contains(t), qPrintable(t));
    QCOMPARE(pages.pages.first().detailRows(), int(rows.size()));
    // Without the heading option the section caption stays off the page.
    QVERIFY(!texts.contains(QStringLiteral("CLINICAL LAB")));
    // "CLINICAL ALB" is the caption the B layout carries when the heading is on, as
    // realisticReports expects.
    QVERIFY(!texts.contains(QStringLiteral("CLINICAL ALB")));
}

void TestTestReports::aTestWithoutResultsStaysNew()
{
    const qint64 inv = fullInvoice();
    TestReportDesk desk(db(), m_tdb->session());
    desk.open();
    std::optional<TestReportPrintout> out;
    // A C report on HB prints the C lines that have results, HB and UREA.
    QVERIFY(!desk.report(rowOf(desk, 5), out));
    desk.setNewOnly(true);
    // Under new-only the printed HB and UREA are hidden, and testsRequired keeps Blood Sugar
    // Random but drops Blood Urea.
    QVERIFY(!codes(desk).contains(QStringLiteral("5:HB")));
    QVERIFY(!codes(desk).contains(QStringLiteral("6:UREA")));
    QVERIFY(desk.testsRequired().contains(QStringLiteral("Blood Sugar Random")));
    QVERIFY(!desk.testsRequired().contains(QStringLiteral("Blood Urea")));
    // Its result comes later: it is listed as new, and a second C report prints it.
    LabResultsFixture::result(db(), inv, 7, 1, 1, QStringLiteral("112"));
    // LoadData233 reloads the invoice, so the result added above appears as a new test.
    desk.LoadData233(inv);
    QVERIFY(codes(desk).contains(QStringLiteral("7:SUGAR")));
    QVERIFY(!desk.report(rowOf(desk, 7), out));
    // The second C report prints every C line with a result again (5, 6 and 7), not only the new
    // one, and SUGAR then leaves the new-only list.
    QCOMPARE(out->printedLines, QList<int>({5, 6, 7}));
    QVERIFY(!codes(desk).contains(QStringLiteral("7:SUGAR")));
}

void TestTestReports::everyTestPrintedLeavesNothingNew()
{
    const qint64 inv =
        m_fx->invoice(db(), QStringLiteral("Sara Khan"),
                      {QStringLiteral("CBC"), QStringLiteral("LFT"), QStringLiteral("HB")});
    LabResultsFixture::result(db(), inv, 1, 1, 1, QStringLiteral("13.5"));
    LabResultsFixture::result(db(), inv, 2, 1, 1, QStringLiteral("0.8"));
    LabResultsFixture::result(db(), inv, 3, 1, 1, QStringLiteral("12.0"));
    TestReportDesk desk(db(), m_tdb->session());
    desk.open();
    desk.setNewOnly(true);
    QCOMPARE(desk.tests().size(), 3);
    std::optional<TestReportPrintout> out;
    // Under new-only each report of row 0 removes what it printed from the list; the emptiness
    // check stops the loop if one report covers more than one test.
    for (int i = 0; i < 3 && !desk.tests().isEmpty(); ++i)
        QVERIFY(!desk.report(0, out));
    QVERIFY(desk.tests().isEmpty());
    // Once everything is printed, the required tests and report kinds texts are empty too; turning
    // new-only off brings all three tests back.
    QCOMPARE(desk.testsRequired(), QString());
    QCOMPARE(desk.reportsText(), QString());
    desk.setNewOnly(false);
    QCOMPARE(desk.tests().size(), 3);
    QVERIFY(!desk.testsRequired().isEmpty());
}

void TestTestReports::testUpAndDownSwapThePrintOrder()
{
    fullInvoice();
    TestReportDesk desk(db(), m_tdb->session());
    desk.open();
    // Moving the first test up is accepted and changes nothing.
    QVERIFY(!desk.moveTest(0, -1));
    QCOMPARE(codes(desk).first(), QStringLiteral("1:CBC"));
    QVERIFY(!desk.moveTest(0, 1)); // CBC below HB
    QCOMPARE(codes(desk).mid(0, 2), QStringList({QStringLiteral("5:HB"), QStringLiteral("1:CBC")}));
    // Moving a test swaps the print order in the catalogue itself: TMain.SNO becomes 1 for HB and
    // 2 for CBC.
    QCOMPARE(db().scalar(QStringLiteral("select SNO from TMain where Code = 'HB'")).toInt(), 1);
    QCOMPARE(db().scalar(QStringLiteral("select SNO from TMain where Code = 'CBC'")).toInt(), 2);
    // Moving the last test down is accepted and leaves UREA last.
    QVERIFY(!desk.moveTest(int(desk.tests().size()) - 1, 1));
    QCOMPARE(codes(desk).last(), QStringLiteral("6:UREA"));
}

void TestTestReports::movingAndFinding()
{
    m_fx->invoice(db(), QStringLiteral("A One"), {QStringLiteral("HB")});
    const qint64 second = m_fx->invoice(db(), QStringLiteral("B Two"), {QStringLiteral("HB")});
    TestReportDesk desk(db(), m_tdb->session());
    QCOMPARE(desk.open(), second);
    const qint64 third = m_fx->invoice(db(), QStringLiteral("C Three"), {QStringLiteral("HB")});
    // The upper bound was fixed at opening, so the third invoice is out of reach until
    // refreshUpperBound picks it up.
    QVERIFY(!desk.next());
    QCOMPARE(desk.invoice(), second);
    // The bound follows new invoices.
    QCOMPARE(desk.refreshUpperBound(), third);
    QVERIFY(!desk.next());
    QCOMPARE(desk.PName(), QStringLiteral("C Three"));
    const QString pr =
        db().scalar(QStringLiteral("select PRNO from Lab where InvNo = 1")).toString();
    // loadByPrNo finds the invoice by its registration number and returns true on success.
    QVERIFY(desk.loadByPrNo(pr));
    QCOMPARE(desk.invoice(), qint64(1));
    // A string with quotes and an always-true condition finds nothing and leaves the current
    // invoice loaded.
    QVERIFY(!desk.loadByPrNo(QStringLiteral("1' or '1'='1")));
    QCOMPARE(desk.invoice(), qint64(1));
    // previous at invoice 1 is accepted and stays there.
    QVERIFY(!desk.previous());
    QCOMPARE(desk.invoice(), qint64(1));
    // An unknown invoice prints nothing and raises nothing.
    desk.LoadData233(42);
    QVERIFY(desk.tests().isEmpty());
    QVERIFY(desk.PName().isEmpty());
}

void TestTestReports::rightsAreChecked()
{
    const qint64 inv = fullInvoice();
    // Both RH and RC lab rights are removed.
    m_tdb->session().Rights.set(LabRights, Flag::RH, false);
    m_tdb->session().Rights.set(LabRights, Flag::RC, false);
    TestReportDesk desk(db(), m_tdb->session());
    desk.open();
    std::optional<TestReportPrintout> out;
    // Without those rights, report, moveTest and next each return a prompt; out stays empty, no
    // counter is raised and CBC keeps print order 1.
    QVERIFY(desk.report(0, out));
    QVERIFY(!out);
    QVERIFY(desk.moveTest(1, -1));
    QVERIFY(desk.next());
    QVERIFY(printed(inv).isEmpty());
    QCOMPARE(db().scalar(QStringLiteral("select SNO from TMain where Code = 'CBC'")).toInt(), 1);
}

namespace {

// One detail line of a panel: description, unit, reference range and the default result, as UTF-8
// text.
struct PanelLine {
    const char* des;
    const char* unit;
    const char* range;
    const char* result;
};
// A heading and its detail lines, in print order.
struct PanelHeading {
    const char* heading;
    QList<PanelLine> lines;
};

// A catalogue test with its headings and lines; a line's default result is the one the invoice
// of the test below gets.
void addPanel(Database& db, int sno, const QString& code, const QString& name, const QString& pop,
              int hid, const QList<PanelHeading>& headings)
{
    // pop and hid go straight to LabFixture::addTest; the calls below pass the report letter and
    // the section id.
    LabFixture::addTest(db, sno, code, name, 500, pop, hid);
    for (int h = 0; h < headings.size(); ++h) {
        // Headings are numbered from 1 in list order, and the same number serves as their print
        // order (HPNO).
        db.exec(QStringLiteral("insert into THeading (Code, HSNO, Heading, HPNO) values "
                               "(?, ?, ?, ?)"),
                {code, h + 1, QString::fromUtf8(headings[h].heading), h + 1});
        for (int d = 0; d < headings[h].lines.size(); ++d) {
            const PanelLine& l = headings[h].lines[d];
            // Detail lines are numbered from 1 within their heading, with DPNO equal to DSNO, and
            // the default result stored in TDes.Result.
            db.exec(QStringLiteral("insert into TDes (Code, HSNO, DSNO, Des, UNIT, Result, Range, "
                                   "DPNO) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {code, h + 1, d + 1, QString::fromUtf8(l.des), QString::fromUtf8(l.unit),
                     QString::fromUtf8(l.result), QString::fromUtf8(l.range), d + 1});
        }
    }
}

} // namespace

// A blood count (A), liver and kidney panels (B), short chemistry under two sections (C) and a
// urine culture (D), with the hospital heading; WARDEX_PDF_DIR receives the PDFs.
void TestTestReports::realisticReports()
{
    // The culture tests below use section 3, so it is given the name Microbiology.
    db().exec(QStringLiteral("insert into TestRepHeading (HID, HeadName) values "
                             "(3, 'Microbiology')"));
    // Basophils has a spaces-only default result, so the A report must skip that line.
    addPanel(db(), 20, QStringLiteral("FBC"), QStringLiteral("Full Blood Count"),
             QStringLiteral("A"), 1,
             {{"Red Cells",
               {{"Haemoglobin", "g/dl", "13.0 - 17.0", "11.2"},
                {"RBC Count", "million/ul", "4.5 - 5.5", "4.1"},
                {"Haematocrit (PCV)", "%", "40 - 50", "35.8"},
                {"MCV", "fl", "83 - 101", "78"},
                {"MCH", "pg", "27 - 32", "26.1"},
                {"MCHC", "g/dl", "31.5 - 34.5", "32.4"}}},
              {"White Cells",
               {{"Total Leucocyte Count", "/ul", "4000 - 11000", "8400"},
                {"Neutrophils", "%", "40 - 75", "64"},
                {"Lymphocytes", "%", "20 - 45", "28"},
                {"Monocytes", "%", "2 - 10", "5"},
                {"Eosinophils", "%", "1 - 6", "3"},
                {"Basophils", "%", "0 - 1", " "}}},
              {"Platelets", {{"Platelet Count", "/ul", "150000 - 400000", "236000"}}}});
    addPanel(db(), 21, QStringLiteral("LFTS"), QStringLiteral("Liver Function Tests"),
             QStringLiteral("B"), 2,
             {{"Bilirubin",
               {{"Total Bilirubin", "mg/dl", "0.3 - 1.2", "0.9"},
                {"Direct Bilirubin", "mg/dl", "0.0 - 0.3", "0.2"}}},
              {"Enzymes",
               {{"ALT (SGPT)", "U/L", "up to 41", "38"},
                {"AST (SGOT)", "U/L", "up to 40", "31"},
                {"Alkaline Phosphatase", "U/L", "40 - 129", "96"}}},
              {"Proteins",
               {{"Total Protein", "g/dl", "6.4 - 8.3", "7.1"},
                {"Albumin", "g/dl", "3.5 - 5.2", "4.2"}}}});
    addPanel(db(), 22, QStringLiteral("RFTS"), QStringLiteral("Renal Function Tests"),
             QStringLiteral("B"), 2,
             {{"Kidney",
               {{"Blood Urea", "mg/dl", "15 - 45", "32"},
                {"Serum Creatinine", "mg/dl", "0.7 - 1.3", "1.0"},
                {"Uric Acid", "mg/dl", "3.5 - 7.2", "5.6"}}},
              {"Electrolytes",
               {{"Sodium", "mmol/L", "135 - 145", "139"},
                {"Potassium", "mmol/L", "3.5 - 5.1", "4.3"},
                {"Chloride", "mmol/L", "98 - 107", "101"}}}});
    const QList<std::tuple<const char*, const char*, int, const char*, const char*, const char*>>
        shortTests = {{"BT", "Bleeding Time", 1, "min", "2 - 7", "3.5"},
                      {"CT", "Clotting Time", 1, "min", "4 - 10", "6.5"},
                      {"FBS", "Fasting Blood Sugar", 2, "mg/dl", "70 - 110", "92"},
                      {"CHOL", "Serum Cholesterol", 2, "mg/dl", "below 200", "186"},
                      {"TG", "Serum Triglycerides", 2, "mg/dl", "below 150", "142"}};
    // Short tests take catalogue numbers 30 to 34 and the cultures 35 to 38, following on without
    // gaps.
    int sno = 30;
    for (const auto& [code, name, hid, unit, range, result] : shortTests) {
        // Each short test is its own panel: one heading and one line, both named after the test.
        addPanel(db(), sno++, QString::fromLatin1(code), QString::fromLatin1(name),
                 QStringLiteral("C"), hid, {{name, {{name, unit, range, result}}}});
    }
    const QList<std::tuple<const char*, const char*, const char*>> culture = {
        {"UCUL", "Urine Culture", "Escherichia coli isolated after 48 hours of aerobic incubation"},
        {"UCC", "Colony Count", "More than 100,000 CFU/ml (significant bacteriuria)"},
        {"USEN", "Sensitive to", "Nitrofurantoin, Fosfomycin, Ceftriaxone, Amikacin, Meropenem"},
        {"URES", "Resistant to", "Ampicillin, Ciprofloxacin, Co-trimoxazole"}};
    for (const auto& [code, name, result] : culture) {
        addPanel(db(), sno++, QString::fromLatin1(code), QString::fromLatin1(name),
                 QStringLiteral("D"), 3, {{name, {{name, "", "", result}}}});
    }

    // The invoice orders all twelve tests: the three panels, the five short tests, then the four
    // cultures.
    QStringList codes = {QStringLiteral("FBC"), QStringLiteral("LFTS"), QStringLiteral("RFTS")};
    for (const auto& t : shortTests)
        codes << QString::fromLatin1(std::get<0>(t));
    for (const auto& t : culture)
        codes << QString::fromLatin1(std::get<0>(t));
    const qint64 inv = m_fx->invoice(db(), QStringLiteral("Muhammad Usman Tariq"), codes);
    db().exec(QStringLiteral("update Lab set Specimen = 'Blood, Urine' where InvNo = ?"), {inv});
    db().exec(QStringLiteral("update PHistory set Age = '46' where PRNO = "
                             "(select PRNO from Lab where InvNo = ?)"),
              {inv});
    // Each invoice line takes the default result of its TDes row, matched on code, heading and
    // detail numbers.
    db().exec(QStringLiteral("update LabTest set Result = (select d.Result from TDes d where "
                             "d.Code = LabTest.Code and d.HSNO = LabTest.HSNO and d.DSNO = "
                             "LabTest.DSNO) where InvNo = ?"),
              {inv});
    db().exec(QStringLiteral("update LabTest set Remarks = ? where InvNo = ? and SNO = 1"),
              {QStringLiteral("Microcytic hypochromic picture; suggest serum ferritin."), inv});

    Session& s = m_tdb->session();
    s.HospitalName = QStringLiteral("City Care Hospital & Research Centre");
    s.HospitalAddress = QStringLiteral("12-B Canal Road, Faisalabad");
    s.HospitalPhone = QStringLiteral("Ph: 041-2233445");
    OptionsService options(db(), s);
    OptionValues o = options.load();
    // With the heading option on, the hospital name and section captions print, unlike in
    // reportKinds.
    o.labReportHeading = true;
    options.save(o);

    TestReportDesk desk(db(), s);
    QCOMPARE(desk.open(), inv);
    // One test of each kind, with the layout name used for the PDF and the caption its page must
    // show.
    for (const auto& [code, file, caption] : {std::tuple{"FBC", "rptSingle", "CLINICAL LAB"},
                                              std::tuple{"LFTS", "rptMulti", "CLINICAL ALB"},
                                              std::tuple{"BT", "rptTestM", "CLINICAL LAB"},
                                              std::tuple{"UCUL", "rptTestMLR", "CLINICAL LAB"}}) {
        int row = -1;
        // The row is found by code; if the code appeared twice the last row would win.
        for (int i = 0; i < desk.tests().size(); ++i) {
            if (desk.tests().at(i).Code == QLatin1String(code))
                row = i;
        }
        QVERIFY2(row >= 0, code);
        std::optional<TestReportPrintout> out;
        QVERIFY(!desk.report(row, out));
        // The saved heading option comes back as withHeading on the printout.
        QVERIFY(out && out->printout.withHeading);
        ReceptionPrintout& p = out->printout;
        // withHeading is passed to both layout flags, and each report must fit on one page.
        const ReportPages pages =
            PrepareReport(p.report, p.sql, p.params, p.withHeading, p.withHeading, s);
        QCOMPARE(pages.count(), 1);
        const QStringList texts = pages.pages.first().texts();
        QVERIFY2(texts.contains(QLatin1String(caption)), file);
        QVERIFY2(texts.contains(s.HospitalName), file);
        // The requested tests, however many lines they wrap to, stay inside the heading's box.
        if (const PageElement* requested = pages.pages.first().find(QStringLiteral("Label24"))) {
            bool framed = false;
            for (const PageElement& e : pages.pages.first().elements)
                if (e.kind == PageElement::Kind::Box && e.rect.top() < requested->rect.top())
                    framed = framed || e.rect.bottom() >= requested->rect.bottom() - 0.01;
            QVERIFY2(framed, file);
        }
        // PDFs are written only when WARDEX_PDF_DIR names a folder, one per layout and engine.
        const QString dir = qEnvironmentVariable("WARDEX_PDF_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            SaveReportPdf(pages, dir + QLatin1Char('/') + QLatin1String(file) + QLatin1Char('-') +
                                     engineName(m_tdb->engine()) + QStringLiteral(".pdf"));
        }
    }
}

WARDEX_TEST_MAIN(TestTestReports)
#include "tst_test_reports.moc"
