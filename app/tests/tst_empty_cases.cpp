/*
 * Checks that a command with nothing to act on tells the user so through one prompt with an exact
 * text and title. The prompt is routed to a ScriptedPrompt installed in init, which records
 * prompts instead of showing them, and is removed in cleanup. The data-driven case picks a screen
 * by the row's key and builds it over a fresh test database that has no matching records. It then
 * runs the command and compares the one recorded prompt with the row. A second case checks the
 * status label of a new sale invoice.
 */
#include "LabTestForm.h"
#include "PayrollScreens.h"
#include "Prompt.h"
#include "SaleScreen.h"
#include "TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace wdx;
using namespace wdx::test;

// A command that finds nothing to do says so, on the screen where a person meets it.
class TestEmptyCases : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Prompt::install(&m_prompt);
        // Clears the prompts an earlier test recorded; the installed pointer still refers to this
        // member, so assigning a fresh value keeps it in place.
        m_prompt = ScriptedPrompt();
    }
    void cleanup() { Prompt::install(nullptr); }
    void saysWhatItFoundNothingFor_data();
    void saysWhatItFoundNothingFor();
    void newInvoiceReadsAsNew();

private:
    ScriptedPrompt m_prompt;
};

void TestEmptyCases::saysWhatItFoundNothingFor_data()
{
    // Each row names which command to run by its screen key, and gives the exact text and title
    // that the single prompt must carry.
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("salary of staff without pay records")
        << "generate"
        << "No active employee has a salary record. Enter the salaries in Staff Salary please."
        << "Salary";
    QTest::newRow("salary report before any month") << "print"
                                                    << "No salary record to print."
                                                    << "No Record";
    QTest::newRow("sale of an unknown code") << "sale"
                                             << "No item with code ZQX at the sale counter."
                                             << "New Item";
    QTest::newRow("saving an empty sale invoice") << "save"
                                                  << "Please enter some item to save."
                                                  << "No record";
    QTest::newRow("lab order of an unknown code") << "lab"
                                                  << "No test with code ZQX found."
                                                  << "Test";
}

void TestEmptyCases::saysWhatItFoundNothingFor()
{
    QFETCH(QString, screen);
    QFETCH(QString, message);
    QFETCH(QString, title);
    TestDatabase t;
    Database& db = t.db();
    // Declared after the test database, so the screen is destroyed first, before the database it
    // was built on.
    std::unique_ptr<QWidget> shown;
    if (screen == "generate" || screen == "print") {
        // An employee on the job, but nobody entered a salary for anyone.
        db.exec("insert into Staff (EID, EmpName, act) values (1, 'Sara Malik', 1)");
        auto* s = new SalaryGenerationsScreen(db, t.session());
        shown.reset(s);
        s->findChild<QLineEdit*>("Month")->setText("Oct-2015");
        s->findChild<QPushButton*>(screen == "generate" ? "Generate" : "Print")->click();
        // Both the Generate and the Print button must leave MonthCrt empty when no salary record
        // exists.
        QCOMPARE(db.scalar("select count(*) from MonthCrt").toInt(), 0);
    } else if (screen == "sale" || screen == "save") {
        auto* s = new SaleScreen(db, t.session(), SaleKind::Sale);
        shown.reset(s);
        if (screen == "sale") {
            auto* code = s->findChild<QLineEdit*>("txtCode");
            code->setText("ZQX");
            QTest::keyClick(code, Qt::Key_Return);
        } else {
            s->save();
        }
    } else {
        auto* s = new LabTestForm(db, t.session());
        shown.reset(s);
        s->findChild<QLineEdit*>("code")->setText("ZQX");
        s->findTest();
    }
    // Exactly one prompt is expected: saying nothing and showing a second message both fail.
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown.first().text, message);
    QCOMPARE(m_prompt.shown.first().title, title);
}

void TestEmptyCases::newInvoiceReadsAsNew()
{
    TestDatabase t;
    SaleScreen s(t.db(), t.session(), SaleKind::Sale);
    QCOMPARE(s.findChild<QLabel*>("lblStatus")->text(), QString("New"));
}

WARDEX_TEST_MAIN(TestEmptyCases)
#include "tst_empty_cases.moc"
