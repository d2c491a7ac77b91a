/*
 * Exercises the lab test entry screen, the Lab Test Form and the two reception slips, the way a
 * person uses them, against a fresh database for each test. init also installs a member
 * ScriptedPrompt, which answers questions from a queue and records both questions and messages.
 * cleanup uninstalls it before releasing the fixture and then the database. Tests fill fields,
 * call slots or click buttons, then look up widgets by object name and query the database.
 * Screenshots and PDFs are written only when their environment variables are set, and their names
 * include the database engine so runs on different engines keep separate files.
 */
#include "LabFixture.h"
#include "LabPrint.h"
#include "LabTestForm.h"
#include "Prompt.h"
#include "ReportFixture.h"
#include "ReportOutput.h"
#include "TestDatabase.h"
#include "TestEntryScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// The test entry screen and the "Lab Test Form" as a person uses them, and the two slips.
// With WARDEX_SCREENSHOTS / WARDEX_PDF_DIR set, pictures and PDFs are written there to look at.
class TestLabScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<LabFixture>(m_tdb->db());
        // Resetting the prompt clears the answers, questions and messages left by the previous
        // test. The installed pointer stays valid because the member itself lives on.
        m_prompt = ScriptedPrompt();
        Prompt::install(&m_prompt);
    }
    void cleanup()
    {
        Prompt::install(nullptr);
        m_fx.reset();
        m_tdb.reset();
    }
    void testEntryShowsAPageTest();
    void testEntryRights_data();
    void testEntryRights();
    void oneLineSaveOnAPageTestAsks();
    void formTakesAnOrder();
    void formWithoutRegistrationOrOldOne();
    void slips();

private:
    // Finds a child widget by object name and returns null if none has that name.
    template <typename T> T* field(QWidget& w, const char* name)
    {
        return w.findChild<T*>(QLatin1String(name));
    }
    // Without WARDEX_SCREENSHOTS nothing is shown or saved. Otherwise the widget is sized to a
    // fixed 1280x860, shown, and grabbed once its window is exposed.
    void shoot(QWidget& w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        w.resize(1280, 860);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.grab().save(dir + QLatin1Char('/') + name + QLatin1Char('-') +
                      engineName(m_tdb->engine()) + QStringLiteral(".png"));
    }
    Database& db() { return m_tdb->db(); }

    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<LabFixture> m_fx;
    ScriptedPrompt m_prompt;
};

void TestLabScreens::testEntryShowsAPageTest()
{
    TestEntryScreen s(db(), m_tdb->session());
    // Tab 1 is the single-line test tab; the sno box already holds a serial number when the screen
    // opens.
    QCOMPARE(s.tabs()->tabText(1), QStringLiteral(" Snigle Line Test"));
    QCOMPARE(field<QLineEdit>(s, "sno")->text(), QStringLiteral("5"));
    // Loading a page test switches to tab 0 and fills the name, heading, kind and both grids.
    s.loadTest(QStringLiteral("CBC"));
    QCOMPARE(s.tabs()->currentIndex(), 0);
    QCOMPARE(field<QLineEdit>(s, "name")->text(), QStringLiteral("Complete Blood Count"));
    QCOMPARE(field<QComboBox>(s, "heading")->currentData().toInt(), 1);
    QCOMPARE(field<QComboBox>(s, "kind")->currentText(),
             QStringLiteral("A     One Test on one page"));
    auto* headings = field<QTableWidget>(s, "headings");
    auto* lines = field<QTableWidget>(s, "lines");
    QCOMPARE(headings->rowCount(), 3); // two headings and a new one
    QCOMPARE(lines->rowCount(), 3);
    QCOMPARE(lines->item(0, 3)->text(), QStringLiteral("Haemoglobin"));
    QVERIFY(lines->isEnabled());
    // Re-saving the loaded test asks, and keeps its heading.
    m_prompt.answers = {true};
    field<QPushButton>(s, "saveTest")->click();
    QCOMPARE(m_prompt.asked.value(0),
             QStringLiteral("A test with this code is already exist. Do you want to change?"));
    // Re-saving keeps the test's HID of 1.
    QCOMPARE(db().scalar(QStringLiteral("select HID from TMain where Code = 'CBC'")).toInt(), 1);
    // Loading a single-line test switches to tab 1 and fills its result field.
    s.loadTest(QStringLiteral("HB"));
    QCOMPARE(s.tabs()->currentIndex(), 1);
    QCOMPARE(field<QLineEdit>(s, "result1")->text(), QStringLiteral("Normal"));
    s.loadTest(QStringLiteral("CBC"));
    shoot(s, QStringLiteral("test-entry"));
}

void TestLabScreens::testEntryRights_data()
{
    // Each row clears one right and names the widgets that must then be disabled.
    QTest::addColumn<int>("flag");
    QTest::addColumn<QStringList>("disabled");
    QTest::newRow("no RB") << int(Flag::RB) << QStringList{"saveTest", "saveTest1", "saveHeading"};
    QTest::newRow("no RC") << int(Flag::RC)
                           << QStringList{"code", "code1", "testUp", "testDown", "headingUp"};
    QTest::newRow("no RD") << int(Flag::RD) << QStringList{"deleteTest", "deleteHeading"};
}

void TestLabScreens::testEntryRights()
{
    QFETCH(int, flag);
    QFETCH(QStringList, disabled);
    // The right is cleared before the screen is built, and each named widget is then checked. The
    // widget's name is printed if one is still enabled.
    m_tdb->session().Rights.set(LabRights, Flag(flag), false);
    TestEntryScreen s(db(), m_tdb->session());
    for (const QString& name : disabled)
        QVERIFY2(!s.findChild<QWidget*>(name)->isEnabled(), qPrintable(name));
}

void TestLabScreens::oneLineSaveOnAPageTestAsks()
{
    TestEntryScreen s(db(), m_tdb->session());
    s.tabs()->setCurrentIndex(1);
    field<QLineEdit>(s, "code1")->setText(QStringLiteral("LFT"));
    field<QLineEdit>(s, "name1")->setText(QStringLiteral("Bilirubin"));
    // Saving a single-line test under a page test's code asks a question. The "no" answer leaves
    // the LFT row's POP value as "B".
    m_prompt.answers = {false};
    s.saveOneLine();
    QCOMPARE(m_prompt.asked.size(), 1);
    QCOMPARE(db().scalar(QStringLiteral("select POP from TMain where Code = 'LFT'")).toString(),
             QStringLiteral("B"));
    // A one-line test saved again asks nothing and says so.
    field<QLineEdit>(s, "code1")->setText(QStringLiteral("ESR"));
    field<QLineEdit>(s, "name1")->setText(QStringLiteral("ESR Westergren"));
    // A new single-line code asks nothing: the question count stays at 1 and "Record Saved." is
    // shown.
    s.saveOneLine();
    QCOMPARE(m_prompt.asked.size(), 1);
    QCOMPARE(m_prompt.shown.last().text, QStringLiteral("Record Saved."));
}

void TestLabScreens::formTakesAnOrder()
{
    const qint64 serial = m_fx->registration(db(), QStringLiteral("Fatima Noor"));
    // The registration gets a history and ordered tests in PHistory before the form loads it.
    db().exec(QStringLiteral("update PHistory set History = 'Fever for three days', Tests = "
                             "'CBC, LFT' where SNO = ?"),
              {serial});
    LabTestForm s(db(), m_tdb->session());
    // Before a record is loaded, the form opens on tab 1 with tab 0 hidden and Save disabled.
    QCOMPARE(s.tabs()->currentIndex(), 1);
    QVERIFY(!s.tabs()->isTabVisible(0));
    QVERIFY(!field<QPushButton>(s, "save")->isEnabled());
    QVERIFY(s.LoadRecord(serial));
    QVERIFY(field<QPushButton>(s, "save")->isEnabled());
    QCOMPARE(field<QLineEdit>(s, "accountHead")->text(), QStringLiteral("120     Laboratory"));
    auto* code = field<QLineEdit>(s, "code");
    code->setText(QStringLiteral("CBC"));
    s.findTest();
    // findTest fills the test's price, which the user cannot edit.
    QCOMPARE(field<QLineEdit>(s, "price")->text(), QStringLiteral("451"));
    QVERIFY(field<QLineEdit>(s, "price")->isReadOnly());
    s.addTest();
    code->setText(QStringLiteral("Haem"));
    s.findTest();
    s.addTest();
    // Adding LIP makes the fragment "li" match two tests, so findTest opens the pick list instead
    // of choosing one.
    LabFixture::addTest(db(), 5, QStringLiteral("LIP"), QStringLiteral("Lipid Profile"), 900,
                        QStringLiteral("A"), 2);
    code->setText(QStringLiteral("li"));
    s.findTest();
    QVERIFY(!field<QListWidget>(s, "pickList")->isHidden());
    auto* pick = field<QListWidget>(s, "pickList");
    QCOMPARE(pick->count(), 2);
    pick->setCurrentRow(1);
    // Return on row 1 puts that test's code, LFT, into the code box and hides the list.
    QTest::keyClick(pick, Qt::Key_Return);
    QVERIFY(pick->isHidden());
    QCOMPARE(code->text(), QStringLiteral("LFT"));
    s.addTest();
    code->setText(QStringLiteral("HB"));
    s.findTest();
    m_prompt.answers = {false};
    // HB is already on the order, so addTest asks. The "no" answer leaves three lines, and the
    // total stays at 1451.
    s.addTest();
    QCOMPARE(m_prompt.asked.last(),
             QStringLiteral("This test is already entered. Do you want to add another test?"));
    auto* lines = field<QTableWidget>(s, "testLines");
    QCOMPARE(lines->rowCount(), 3);
    QCOMPARE(field<QLabel>(s, "total")->text(), QStringLiteral("1451"));
    s.saveTests();
    // A successful save shows no message; on failure the first message shown is printed.
    QVERIFY2(m_prompt.shown.isEmpty(), qPrintable(m_prompt.shown.value(0).text));
    // Each of the three test lines gets a PAccount row with LOC 3, and the form shows invoice 1.
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from PAccount where LOC = 3")).toInt(), 3);
    QCOMPARE(field<QLineEdit>(s, "invoice")->text(), QStringLiteral("1"));
    field<QTableWidget>(s, "processList")->setCurrentCell(0, 0);
    s.addProcess();
    shoot(s, QStringLiteral("lab-test-form"));
}

void TestLabScreens::formWithoutRegistrationOrOldOne()
{
    // This registration is two days old.
    const qint64 old =
        m_fx->registration(db(), QStringLiteral("Old Patient"), QDate::currentDate().addDays(-2));
    LabTestForm s(db(), m_tdb->session());
    field<QLineEdit>(s, "code")->setText(QStringLiteral("HB"));
    s.findTest();
    s.addTest();
    // Adding a test before any record is loaded shows a message instead.
    QCOMPARE(m_prompt.shown.value(0).text, QStringLiteral("Search a patient record first please."));
    QVERIFY(s.LoadRecord(old));
    // Loading the old registration leaves every action button disabled.
    for (const char* name : {"save", "add", "delete", "printTests", "saveProcesses", "addProcess"})
        QVERIFY2(!field<QPushButton>(s, name)->isEnabled(), name);
}

void TestLabScreens::slips()
{
    Session& s = m_tdb->session();
    s.HospitalName = QStringLiteral("City Care Hospital & Research Centre");
    s.HospitalAddress = QStringLiteral("21-B Jail Road, Lahore");
    s.HospitalPhone = QStringLiteral("Ph: 042-35761234");
    s.PrintReportHeading = true;
    // The hospital fields, heading flag and logo are set first so the slips print a heading.
    placeLogo(s);
    LabOrderDesk desk(db(), s);
    desk.ClearAll();
    RegistrationFields f;
    // LoadRecord fills f, whose PRNO is used for the slips and their checks.
    QVERIFY(desk.LoadRecord(m_fx->registration(db(), QStringLiteral("Fatima Noor")), f));
    // Before any tests are saved, testSlip returns an empty optional.
    QVERIFY(!testSlip(db(), s, desk.invoice(), {}, desk.bedText()));
    for (const char* code : {"CBC", "HB", "LFT"})
        QVERIFY(!desk.addTest(QString::fromLatin1(code), 0, 0));
    QVERIFY(!desk.saveTests());
    // An empty filter lists the special processes; the first two are added.
    const QList<SpecialProcess> processes = desk.specialProcesses(QString());
    QVERIFY(!desk.addProcess(processes[0]));
    QVERIFY(!desk.addProcess(processes[1]));
    QVERIFY(!desk.saveProcesses());

    // Each case pairs a slip with the texts its first page must show and must not show, plus a
    // base name for its PDF.
    struct Case {
        QString file;
        std::optional<ReceptionPrintout> slip;
        QStringList present;
        QStringList absent;
    };
    // The second case passes {2}, which limits the slip to the haemoglobin line at 200.00 and
    // leaves the blood count off.
    const QList<Case> cases = {
        {QStringLiteral("rptRecTherm-all"),
         testSlip(db(), s, desk.invoice(), {}, desk.bedText()),
         {QStringLiteral("Complete Blood Count"), QStringLiteral("Liver Function Tests"),
          QStringLiteral("1,451.00"), f.PRNO, QStringLiteral("Fatima Noor")},
         {}},
        {QStringLiteral("rptRecTherm-selected"),
         testSlip(db(), s, desk.invoice(), {2}, desk.bedText()),
         {QStringLiteral("Haemoglobin"), QStringLiteral("200.00")},
         {QStringLiteral("Complete Blood Count")}},
        {QStringLiteral("rptSplDg-group"),
         specialSlip(db(), s, f.PRNO, {}, desk.bedText()),
         {QStringLiteral("Process Required"), QStringLiteral("Chest X-Ray PA"),
          QStringLiteral("Knee X-Ray"), QStringLiteral("1,300.00")},
         {}},
    };
    for (const Case& c : cases) {
        QVERIFY2(c.slip, qPrintable(c.file));
        ReceptionPrintout p = *c.slip;
        // The same withHeading flag is passed for both heading arguments.
        const ReportPages pages =
            PrepareReport(p.report, p.sql, p.params, p.withHeading, p.withHeading, s);
        // Only the first page's texts are checked.
        const QStringList texts = pages.pages.first().texts();
        for (const QString& t : c.present)
            QVERIFY2(texts.contains(t), qPrintable(c.file + QLatin1String(": ") + t));
        for (const QString& t : c.absent)
            QVERIFY2(!texts.contains(t), qPrintable(c.file + QLatin1String(": ") + t));
        // PDFs are written only when WARDEX_PDF_DIR is set, one per case and engine.
        const QString dir = qEnvironmentVariable("WARDEX_PDF_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            SaveReportPdf(pages, dir + QLatin1Char('/') + c.file + QLatin1Char('-') +
                                     engineName(m_tdb->engine()) + QStringLiteral(".pdf"));
        }
    }
}

// Builds the test executable's main for this class.
WARDEX_TEST_MAIN(TestLabScreens)
#include "tst_lab_screens.moc"
