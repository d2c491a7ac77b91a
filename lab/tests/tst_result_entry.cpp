/*
 * Qt Test cases drive ResultBench, the model behind result entry, and ResultEntryScreen, its
 * widget, against a fresh TestDatabase seeded through LabResultsFixture. Each case builds invoices
 * with the fixture and opens a bench or screen on the same session. It then saves, navigates or
 * searches, and checks both the in-memory lines and the LabTest and Lab rows read back with SQL.
 * The bench's write and move calls return an optional prompt that is empty on success, so
 * QVERIFY(!call) asserts that no message was raised. init and cleanup bracket every case, so no
 * database, fixture or installed prompt carries over.
 */
#include "LabResultsFixture.h"
#include "Prompt.h"
#include "ResultBench.h"
#include "ResultEntryScreen.h"
#include "TestCatalogue.h"
#include "TestDatabase.h"
#include "TestReportScreen.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace wdx;
using namespace wdx::test;

// Result entry: results and remarks on the lines of an invoice, shared lines of a test ordered
// twice, the new-test alerts, moving between invoices, the search and the specimen pop-up.
class TestResultEntry : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The database comes first because the fixture is built on a reference to it; m_prompt is
        // reset and installed globally so the screen test can check later that nothing was shown.
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<LabResultsFixture>(m_tdb->db());
        m_prompt = ScriptedPrompt();
        Prompt::install(&m_prompt);
    }
    void cleanup()
    {
        // Teardown runs in reverse of init: the global prompt is removed before anything else, and
        // the fixture goes before the database it refers to.
        Prompt::install(nullptr);
        m_fx.reset();
        m_tdb.reset();
    }
    void withoutInvoicesTheBenchOpensOnNothing();
    void resultsAreStoredAsTypedAndTheLastLineStays();
    void aTestOrderedTwiceGetsItsResultOnBoth();
    void remarks_data();
    void remarks();
    void theAlertGoesWithTheFirstResult();
    void withoutTheRightNothingIsWritten();
    void nextStopsAtTheInvoiceOfOpening();
    void specimensOfTheRegistration();
    void searchByTheStartOfTheName_data();
    void searchByTheStartOfTheName();
    void theScreenBlinksSavesAndOpensTheReport();

private:
    Database& db() { return m_tdb->db(); }
    QStringList stored(qint64 invoice, const QString& column)
    {
        QStringList out;
        // The column name is spliced into the SQL text with arg, while the invoice is a bound
        // parameter; rows come in line, heading, detail order, which is the order the tests list
        // their expectations in.
        QSqlQuery q = db().exec(QStringLiteral("select %1 from LabTest where InvNo = ? "
                                               "order by SNO, HSNO, DSNO")
                                    .arg(column),
                                {invoice});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<LabResultsFixture> m_fx;
    ScriptedPrompt m_prompt;
};

void TestResultEntry::withoutInvoicesTheBenchOpensOnNothing()
{
    ResultBench bench(db(), m_tdb->session());
    // With no invoice in the database, open returns 0 and leaves an empty header and no current
    // line (-1).
    QCOMPARE(bench.open(), qint64(0));
    QCOMPARE(bench.invoice(), qint64(0));
    QVERIFY(bench.lines().isEmpty());
    QVERIFY(bench.header().PRNO.isEmpty());
    QVERIFY(bench.header().testsRequired.isEmpty());
    QCOMPARE(bench.current(), -1);
    // Saving with no line current writes nothing and does not fail.
    QVERIFY(!bench.saveResult(QStringLiteral("12")));
    // next on an empty bench is not an error and stays on invoice 0.
    QVERIFY(!bench.next());
    QCOMPARE(bench.invoice(), qint64(0));
}

void TestResultEntry::resultsAreStoredAsTypedAndTheLastLineStays()
{
    const qint64 inv = m_fx->invoice(db(), QStringLiteral("Fatima Noor"),
                                     {QStringLiteral("CBC"), QStringLiteral("HB")});
    ResultBench bench(db(), m_tdb->session());
    QCOMPARE(bench.open(), inv);
    QCOMPARE(bench.header().PName, QStringLiteral("Fatima Noor"));
    QCOMPARE(bench.header().EmpName, QStringLiteral("Dr. Amina Qureshi"));
    // testsRequired holds the full names of the ordered tests, joined exactly as shown.
    QCOMPARE(bench.header().testsRequired, QStringLiteral("Complete Blood Count,   Haemoglobin"));
    QCOMPARE(bench.lines().size(), 4);
    QCOMPARE(bench.lines().at(0).Des, QStringLiteral("Haemoglobin"));
    QCOMPARE(bench.lines().at(2).Heading, QStringLiteral("White Cells"));
    QCOMPARE(bench.current(), 0);

    // The third value carries an apostrophe, double quotes and a newline, so it checks that typed
    // text is stored as given and not mangled by the SQL.
    const QStringList typed = {QStringLiteral("  13.5 "), QStringLiteral("4.9"),
                               QStringLiteral("O'Brien's \"clumped\"\nrepeat advised"),
                               QStringLiteral("11.2")};
    // Each save moves to the next line, but on the last of four lines current stays at 3, hence 1,
    // 2, 3, 3.
    const QList<int> after = {1, 2, 3, 3};
    for (int i = 0; i < typed.size(); ++i) {
        QVERIFY(!bench.saveResult(typed.at(i)));
        QCOMPARE(bench.current(), after.at(i));
        // The bench keeps the trimmed text, e.g. "  13.5 " becomes "13.5", and the database holds
        // the same.
        QCOMPARE(bench.lines().at(i).Result, typed.at(i).trimmed());
    }
    QCOMPARE(stored(inv, QStringLiteral("Result")),
             QStringList({QStringLiteral("13.5"), QStringLiteral("4.9"), typed.at(2),
                          QStringLiteral("11.2")}));
    // The last line stays current: saving again overwrites it.
    QVERIFY(!bench.saveResult(QStringLiteral("11.4")));
    QCOMPARE(bench.current(), 3);
    QCOMPARE(stored(inv, QStringLiteral("Result")).last(), QStringLiteral("11.4"));

    // markEntered flags the invoice as entered by setting Lab.EDT to 1.
    QVERIFY(!bench.markEntered());
    QCOMPARE(db().scalar(QStringLiteral("select EDT from Lab where InvNo = ?"), {inv}).toInt(), 1);
}

void TestResultEntry::aTestOrderedTwiceGetsItsResultOnBoth()
{
    const qint64 inv =
        m_fx->invoice(db(), QStringLiteral("Sara Khan"),
                      {QStringLiteral("HB"), QStringLiteral("ESR"), QStringLiteral("HB")});
    ResultBench bench(db(), m_tdb->session());
    bench.open();
    QCOMPARE(bench.lines().size(), 3);
    QVERIFY(!bench.saveResult(QStringLiteral("12.8")));
    QCOMPARE(stored(inv, QStringLiteral("Result")),
             QStringList({QStringLiteral("12.8"), QString(), QStringLiteral("12.8")}));
    QCOMPARE(bench.lines().at(2).Result, QStringLiteral("12.8"));
    QCOMPARE(bench.lines().at(1).Result, QString());
}

void TestResultEntry::remarks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // An empty remark is stored as "..."; text with an apostrophe and a line break is stored
    // verbatim.
    QTest::newRow("empty") << QString() << QStringLiteral("...");
    QTest::newRow("apostrophe and lines")
        << QStringLiteral("Patient's sample\nslightly haemolysed")
        << QStringLiteral("Patient's sample\nslightly haemolysed");
}

void TestResultEntry::remarks()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    const qint64 inv = m_fx->invoice(db(), QStringLiteral("Sara Khan"),
                                     {QStringLiteral("CBC"), QStringLiteral("HB")});
    // Every line starts as 'old' so the rows the save did not touch can be told apart.
    db().exec(QStringLiteral("update LabTest set Remarks = 'old'"));
    ResultBench bench(db(), m_tdb->session());
    bench.open();
    bench.setCurrent(1);
    QVERIFY(!bench.saveRemarks(typed));
    // Every line of that test, and only of that test.
    QCOMPARE(stored(inv, QStringLiteral("Remarks")),
             QStringList({expected, expected, expected, QStringLiteral("old")}));
    // Unlike saveResult, saving remarks leaves the current line where it was.
    QCOMPARE(bench.current(), 1);
    QCOMPARE(bench.currentRemarks(), expected);
}

void TestResultEntry::theAlertGoesWithTheFirstResult()
{
    // The last argument true creates the invoice with new-test alerts: one for Sara Khan's HB and
    // two for Fatima Noor's CBC and HB, three in all.
    const qint64 first =
        m_fx->invoice(db(), QStringLiteral("Sara Khan"), {QStringLiteral("HB")}, true);
    const qint64 inv = m_fx->invoice(db(), QStringLiteral("Fatima Noor"),
                                     {QStringLiteral("CBC"), QStringLiteral("HB")}, true);
    ResultBench bench(db(), m_tdb->session());
    bench.open();
    QCOMPARE(bench.alertCount(), 3);
    // The bench opens on the newest invoice, and the first result on its CBC line clears the CBC
    // alert, leaving the HB alerts of both invoices in invoice order.
    QVERIFY(!bench.saveResult(QStringLiteral("13.5")));
    QCOMPARE(bench.alertCount(), 2);
    const QList<TestAlertRow> left = bench.alerts();
    QCOMPARE(left.size(), 2);
    QCOMPARE(left.at(0).InvNo, first);
    QCOMPARE(left.at(1).InvNo, inv);
    QCOMPARE(left.at(1).Code, QStringLiteral("HB"));
    // Further results of the same test change nothing more.
    QVERIFY(!bench.saveResult(QStringLiteral("4.9")));
    QCOMPARE(bench.alertCount(), 2);
}

void TestResultEntry::withoutTheRightNothingIsWritten()
{
    const qint64 inv =
        m_fx->invoice(db(), QStringLiteral("Sara Khan"), {QStringLiteral("HB")}, true);
    // Clearing the RG lab right removes result entry but keeps reporting.
    m_tdb->session().Rights.set(LabRights, Flag::RG, false);
    ResultBench bench(db(), m_tdb->session());
    bench.open();
    QVERIFY(!bench.canEnter());
    QVERIFY(bench.canReport());
    // The initializer list calls all three methods before the loop checks any prompt, so each must
    // refuse on its own.
    for (const auto& p : {bench.saveResult(QStringLiteral("12")),
                          bench.saveRemarks(QStringLiteral("x")), bench.markEntered()}) {
        QVERIFY(p);
        QCOMPARE(p->text, QStringLiteral("Permission not granted."));
    }
    // The refusal leaves the empty result, the default "..." remark and the single alert in place.
    QCOMPARE(stored(inv, QStringLiteral("Result")), QStringList({QString()}));
    QCOMPARE(stored(inv, QStringLiteral("Remarks")), QStringList({QStringLiteral("...")}));
    QCOMPARE(bench.alertCount(), 1);
}

void TestResultEntry::nextStopsAtTheInvoiceOfOpening()
{
    m_fx->invoice(db(), QStringLiteral("A One"), {QStringLiteral("HB")});
    const qint64 second = m_fx->invoice(db(), QStringLiteral("B Two"), {QStringLiteral("HB")});
    ResultBench bench(db(), m_tdb->session());
    // open lands on the newest invoice at that moment, here the second.
    QCOMPARE(bench.open(), second);
    m_fx->invoice(db(), QStringLiteral("C Three"), {QStringLiteral("HB")});
    // Invoice C is created after opening, so next does not reach it and stays on the second.
    QVERIFY(!bench.next());
    QCOMPARE(bench.invoice(), second);
    QVERIFY(!bench.previous());
    QCOMPARE(bench.invoice(), second - 1);
    QCOMPARE(bench.header().PName, QStringLiteral("A One"));
    // previous at the first invoice does not fail and stays on invoice 1.
    QVERIFY(!bench.previous());
    QCOMPARE(bench.invoice(), qint64(1));
}

void TestResultEntry::specimensOfTheRegistration()
{
    m_fx->invoice(db(), QStringLiteral("A One"), {QStringLiteral("HB")});
    m_fx->invoice(db(), QStringLiteral("B Two"), {QStringLiteral("HB")});
    // Each invoice has its own registration number, read back so specimens can be tied to one or
    // the other.
    const QString pr1 =
        db().scalar(QStringLiteral("select PRNO from Lab where InvNo = 1")).toString();
    const QString pr2 =
        db().scalar(QStringLiteral("select PRNO from Lab where InvNo = 2")).toString();
    db().exec(QStringLiteral("insert into LabSample (PRNO, SDate, STime, Sample, Remarks) values "
                             "(?, ?, '09:10:00', 'Blood (EDTA)', 'Fasting'),"
                             "(?, ?, '09:12:00', 'Urine', '..'),"
                             "(?, ?, '10:00:00', 'Sputum', '..')"),
              {pr2, QDate::currentDate(), pr2, QDate::currentDate(), pr1, QDate::currentDate()});
    ResultBench bench(db(), m_tdb->session());
    bench.open();
    const QList<SpecimenRow> rows = bench.specimens();
    // Only the two specimens of the opened invoice's registration (pr2) are listed; the sputum row
    // of pr1 is left out.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).Sample, QStringLiteral("Blood (EDTA)"));
    QCOMPARE(rows.at(0).Remarks, QStringLiteral("Fasting"));
    QCOMPARE(rows.at(1).Sample, QStringLiteral("Urine"));
    // Loading an invoice that does not exist empties the specimen list.
    bench.load(99);
    QVERIFY(bench.specimens().isEmpty());
}

void TestResultEntry::searchByTheStartOfTheName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("names");
    // Empty text lists every registration that has a lab invoice, newest first, which reverses the
    // creation order below.
    QTest::newRow("nothing typed: newest first")
        << QString()
        << QStringList{QStringLiteral("D'Souza Maria"), QStringLiteral("Bilal Ahmed"),
                       QStringLiteral("fahad Ali"), QStringLiteral("Fatima Noor")};
    // Matching ignores case and works only at the start of the name: "noor" finds nothing, an
    // apostrophe is matched literally, and "%" is not a wildcard.
    QTest::newRow("any case") << QStringLiteral("FA")
                              << QStringList{QStringLiteral("fahad Ali"),
                                             QStringLiteral("Fatima Noor")};
    QTest::newRow("start only") << QStringLiteral("noor") << QStringList{};
    QTest::newRow("apostrophe") << QStringLiteral("d'so")
                                << QStringList{QStringLiteral("D'Souza Maria")};
    QTest::newRow("wildcards are plain") << QStringLiteral("%a") << QStringList{};
}

void TestResultEntry::searchByTheStartOfTheName()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, names);
    for (const char* n : {"Fatima Noor", "fahad Ali", "Bilal Ahmed", "D'Souza Maria"})
        m_fx->invoice(db(), QString::fromLatin1(n), {QStringLiteral("HB")});
    // A registration without a lab invoice is not offered.
    m_fx->registration(db(), QStringLiteral("Farah Without Tests"));
    QStringList found;
    for (const BenchSearchRow& r : searchLabRegistrations(db(), typed)) {
        found << r.PName;
        // Every row offered carries the lab invoice it belongs to.
        QVERIFY(r.InvNo > 0);
    }
    QCOMPARE(found, names);
}

void TestResultEntry::theScreenBlinksSavesAndOpensTheReport()
{
    {
        // With no invoices the screen opens empty, hides the alert label and polls every 10
        // seconds.
        ResultEntryScreen quiet(db(), m_tdb->session());
        QCOMPARE(quiet.bench().invoice(), qint64(0));
        QVERIFY(quiet.newTestLabel()->isHidden());
        QCOMPARE(quiet.alertClock()->interval(), 10000);
    }
    const qint64 inv = m_fx->invoice(db(), QStringLiteral("Fatima Noor"),
                                     {QStringLiteral("CBC"), QStringLiteral("HB")}, true);
    const QString pr =
        db().scalar(QStringLiteral("select PRNO from Lab where InvNo = ?"), {inv}).toString();
    db().exec(QStringLiteral("insert into LabSample (PRNO, SDate, STime, Sample) values "
                             "(?, ?, '09:10:00', 'Blood (EDTA)')"),
              {pr, QDate::currentDate()});
    ResultEntryScreen s(db(), m_tdb->session());
    // With two pending alerts the label shows their count and the clock speeds up to one second;
    // each alertTick changes the label's style so it blinks.
    QVERIFY(!s.newTestLabel()->isHidden());
    QCOMPARE(s.newTestLabel()->text(), QStringLiteral("New: 2"));
    QCOMPARE(s.alertClock()->interval(), 1000);
    const QString colour = s.newTestLabel()->styleSheet();
    s.alertTick();
    QVERIFY(s.newTestLabel()->styleSheet() != colour);
    // The table shows the four CBC and HB lines with the first one current.
    QCOMPARE(s.linesList()->rowCount(), 4);
    QCOMPARE(s.linesList()->currentRow(), 0);

    // The result editor is found by its object name "Result".
    auto* result = s.findChild<QPlainTextEdit*>(QStringLiteral("Result"));
    result->setPlainText(QStringLiteral("13.5"));
    // saveResult takes the editor text, shows it in column 9 of the saved line, moves down one row
    // and drops the count as the CBC alert clears.
    s.saveResult();
    QCOMPARE(s.linesList()->currentRow(), 1);
    QCOMPARE(s.linesList()->item(0, 9)->text(), QStringLiteral("13.5"));
    QCOMPARE(s.newTestLabel()->text(), QStringLiteral("New: 1"));

    s.showSpecimens();
    QVERIFY(!s.specimenList()->isHidden());
    // The pop-up lists the registration's specimen with the sample name in column 3.
    QCOMPARE(s.specimenList()->item(0, 3)->text(), QStringLiteral("Blood (EDTA)"));
    s.specimenList()->hide();

    // A screenshot is written only when WARDEX_SCREENSHOTS names a folder; the file name carries
    // the database engine.
    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        s.resize(1280, 760);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        s.grab().save(dir + QStringLiteral("/ResultEntry-") + engineName(m_tdb->engine()) +
                      QStringLiteral(".png"));
    }

    // The report screen opens on the same invoice and lists only CBC, the one test with a result
    // so far.
    TestReportScreen* report = s.openReport();
    QVERIFY(report);
    QCOMPARE(report->desk().invoice(), inv);
    QCOMPARE(report->testsList()->rowCount(), 1);
    QCOMPARE(report->testsList()->item(0, 2)->text(), QStringLiteral("CBC"));
    QCOMPARE(report->boundClock()->interval(), 4000);
    // A second call returns the already open report screen instead of a new one.
    QCOMPARE(s.openReport(), report);
    // The whole flow ran without a single prompt being shown.
    QVERIFY(m_prompt.shown.isEmpty());
}

WARDEX_TEST_MAIN(TestResultEntry)
#include "tst_result_entry.moc"
