/*
 * Tests drive the payroll screens the way a user would, finding child widgets by object name,
 * typing into fields, pressing buttons, then checking widget text, enabled states, the messages
 * and questions the screen raised, and the rows it wrote. Each test builds its own TestDatabase,
 * seeds staff through addStaff, and sometimes prepares months through Payroll before opening the
 * screen. Questions are answered from the ScriptedPrompt installed around every test; with no
 * answer queued, the tests expect a question to read as No.
 */
#include "PayrollFixture.h"
#include "PayrollScreens.h"
#include "Prompt.h"
#include "StaffService.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// The payroll screens as a person uses them: what they show, which commands are open, what a
// command writes.
class TestPayrollScreens : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before every test slot, so each test starts with an empty prompt script.
    void init();
    // Runs after every test slot, even a failed one, removing the scripted prompt.
    void cleanup();
    void salaryGenerations();
    void salaryAdjustment();
    void adjustmentNeedsALoadedMonthRow();
    void advancePaymentsAskFirst();
    void employeeSalaryAdjustment();
    void salaryReportingHeading();

private:
    // Records each message the screens show (text and title) and each question they ask, and
    // answers questions from its queued answers list.
    ScriptedPrompt m_prompt;
};

namespace {

// Logs the missing name before returning null, so a renamed widget shows up by name in the test
// output.
template <typename T> T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        qWarning() << "no child" << name;
    return c;
}

QString text(QWidget* w, const QString& name)
{
    return child<QLineEdit>(w, name)->text();
}

// setText alone does not emit editingFinished, so screens that recalculate on that signal need the
// explicit emit.
void type(QWidget* w, const QString& name, const QString& value)
{
    QLineEdit* e = child<QLineEdit>(w, name);
    e->setText(value);
    emit e->editingFinished();
}

void press(QWidget* w, const QString& name)
{
    child<QPushButton>(w, name)->click();
}

// Like type, but emits returnPressed, which is what the search fields act on.
void enter(QWidget* w, const QString& name, const QString& value)
{
    QLineEdit* e = child<QLineEdit>(w, name);
    e->setText(value);
    emit e->returnPressed();
}

void addStaff(Database& db)
{
    addStaffMasters(db);
    addBanks(db);
    // Sara is the only employee seeded with the two extra amounts; the adjustment and advance
    // tests expect a 1000 deduction and a 4000 advance for her.
    addEmployee(db, 1, "Sara Malik", 10000, 1000, 4000);
    addEmployee(db, 2, "Bilal Khan", 8000);
    addEmployee(db, 3, "Saima Khan", 9000);
}

} // namespace

void TestPayrollScreens::init()
{
    // Replacing the whole object clears answers, shown and asked left over from the previous test.
    m_prompt = ScriptedPrompt();
    Prompt::install(&m_prompt);
}

void TestPayrollScreens::cleanup()
{
    Prompt::install(nullptr);
}

void TestPayrollScreens::salaryGenerations()
{
    TestDatabase t;
    addStaff(t.db());
    SalaryGenerationsScreen s(t.db(), t.session());
    // A fresh screen proposes the current month, in Payroll's month text format.
    QCOMPARE(text(&s, "Month"), Payroll::monthText(QDate::currentDate()));
    QVERIFY(child<QPushButton>(&s, "Generate")->isEnabled());
    type(&s, "Month", "oct-2015");
    press(&s, "Generate");
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown[0].text, QStringLiteral("Salary Update Completed"));
    QCOMPARE(m_prompt.shown[0].title, QStringLiteral("Salary"));
    // The month typed in lower case comes back as "Oct-2015" once generated.
    QCOMPARE(text(&s, "Month"), QStringLiteral("Oct-2015"));
    // A generated month cannot be generated again, so Generate stays disabled until the month is
    // closed.
    QVERIFY(!child<QPushButton>(&s, "Generate")->isEnabled());
    QCOMPARE(child<QTableView>(&s, "CreatedMonths")->model()->rowCount(), 1);

    // Closing asks first; No keeps the month open.
    press(&s, "CloseMonth");
    // No answer is queued, so the question is declined and the month text stays unchanged.
    QCOMPARE(m_prompt.asked.last(), QStringLiteral("Are you sure to close thismonth?"));
    QCOMPARE(text(&s, "Month"), QStringLiteral("Oct-2015"));
    m_prompt.answers = {true};
    press(&s, "CloseMonth");
    // Closing with Yes moves the screen on to the following month and reopens Generate.
    QCOMPARE(text(&s, "Month"), QStringLiteral("Nov-2015"));
    QVERIFY(child<QPushButton>(&s, "Generate")->isEnabled());

    // A month before the last is refused with nothing written.
    type(&s, "Month", "Sep-2015");
    press(&s, "Generate");
    QCOMPARE(m_prompt.shown.last().text,
             QStringLiteral("Salary can not be generated for Sep-2015, a month before Oct-2015."));
    // Only the Oct-2015 row exists in MonthCrt, so the refused Sep-2015 request wrote no row.
    QCOMPARE(t.db().scalar("select count(*) from MonthCrt").toInt(), 1);
}

void TestPayrollScreens::salaryAdjustment()
{
    TestDatabase t;
    addStaff(t.db());
    StaffService(t.db(), t.session()).storePicture(1, PictureKind::Photo, picturePng(300, 400));
    Payroll(t.db(), t.session()).generate("Oct-2015");
    SalaryAdjustmentScreen s(t.db(), t.session());
    s.resize(1100, 720);
    // The screen must be shown, because isVisible on the Found list is false while its parent
    // window is hidden.
    s.show();
    QCOMPARE(text(&s, "Month"), QStringLiteral("Oct-2015"));

    // Two employees of the month answer "khan": the list opens.
    enter(&s, "EmployeeID", "khan");
    QVERIFY(child<QTableView>(&s, "Found")->isVisible());
    QCOMPARE(child<QTableView>(&s, "Found")->model()->rowCount(), 2);

    // "sara" matches one employee, so the record loads straight away and the field is replaced by
    // her ID.
    enter(&s, "EmployeeID", "sara");
    QCOMPARE(text(&s, "EmployeeID"), QStringLiteral("1"));
    QCOMPARE(text(&s, "Name"), QStringLiteral("Sara Malik"));
    QCOMPARE(text(&s, "GPay"), QStringLiteral("10000"));
    QCOMPARE(text(&s, "Dadv"), QStringLiteral("1000"));
    // Total is gross pay less the deduction: 10000 - 1000 = 9000.
    QCOMPARE(text(&s, "Total"), QStringLiteral("9000"));
    // The 4000 advance less this month's 1000 deduction leaves 3000.
    QCOMPARE(text(&s, "AdvanceBalance"), QStringLiteral("3000"));
    QVERIFY(child<QLineEdit>(&s, "Dadv")->isReadOnly());
    QVERIFY(child<QPushButton>(&s, "Save")->isEnabled());

    type(&s, "Dys", "15");
    // Fifteen days give half the gross: 10000 × 15 / 30 = 5000; Total becomes 5000 - 1000 = 4000.
    QCOMPARE(text(&s, "Pay"), QStringLiteral("5000"));
    QCOMPARE(text(&s, "Total"), QStringLiteral("4000"));
    child<QLineEdit>(&s, "Amount")->setText("3000");
    // Balance is Total less the amount: 4000 - 3000 = 1000.
    QCOMPARE(text(&s, "Bal"), QStringLiteral("1000"));
    child<QRadioButton>(&s, "Deduction")->setChecked(true);
    // In Deduction mode the cheque option reads "Credit" and the bank list is hidden.
    QCOMPARE(child<QRadioButton>(&s, "BankCheque")->text(), QStringLiteral("Credit"));
    QVERIFY(child<QComboBox>(&s, "Bank")->isHidden());
    child<QRadioButton>(&s, "Payments")->setChecked(true);
    QVERIFY(!child<QComboBox>(&s, "Bank")->isEnabled());

    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    // Screenshots are taken only when the variable names a folder and the run uses SQLite.
    if (!dir.isEmpty() && currentEngine() == Engine::SQLite) {
        QDir().mkpath(dir);
        s.grab().save(dir + "/salary-adjustment.png");
    }

    press(&s, "Save");
    QCOMPARE(m_prompt.shown.last().text, QStringLiteral("Salary Editting Saved"));
    QCOMPARE(text(&s, "Paid"), QStringLiteral("3000"));
    QCOMPARE(text(&s, "Bal"), QStringLiteral("1000"));
    // After a save, Save stays disabled until another employee is loaded.
    QVERIFY(!child<QPushButton>(&s, "Save")->isEnabled());
    QCOMPARE(t.db().scalar("select Paid from MonthSalary where EID = 1").toDouble(), 3000.0);
    // The saved payment leaves two AccTransactions rows under LOC 14.
    QCOMPARE(t.db().scalar("select count(*) from AccTransactions where LOC = 14").toInt(), 2);

    // Next and previous walk the month's active employees.
    press(&s, "Next");
    // Moving to another employee enables Save again.
    QCOMPARE(text(&s, "EmployeeID"), QStringLiteral("2"));
    QVERIFY(child<QPushButton>(&s, "Save")->isEnabled());
    press(&s, "Previous");
    QCOMPARE(text(&s, "EmployeeID"), QStringLiteral("1"));

    // A cheque without a bank writes nothing.
    child<QRadioButton>(&s, "BankCheque")->setChecked(true);
    // Index -1 clears the bank choice, so the cheque has no bank.
    child<QComboBox>(&s, "Bank")->setCurrentIndex(-1);
    child<QLineEdit>(&s, "Amount")->setText("500");
    press(&s, "Save");
    // Save is refused with a message titled "Bank", and the earlier 3000 stays the paid amount.
    QCOMPARE(m_prompt.shown.last().title, QStringLiteral("Bank"));
    QCOMPARE(t.db().scalar("select Paid from MonthSalary where EID = 1").toDouble(), 3000.0);
}

void TestPayrollScreens::adjustmentNeedsALoadedMonthRow()
{
    TestDatabase t;
    addStaff(t.db());
    Payroll(t.db(), t.session()).generate("Oct-2015");
    // Employee 9 is added after Oct-2015 was generated, so it has no salary row for that month.
    t.db().exec("insert into Staff (EID, EmpName, act, DgID, CID) values (9, 'Nadia Shah', 1, 1,"
                " 1)");
    SalaryAdjustmentScreen s(t.db(), t.session());
    QVERIFY(!child<QPushButton>(&s, "Save")->isEnabled());
    QVERIFY(!child<QPushButton>(&s, "SalarySlip")->isEnabled());
    // Not counted in the month: nothing is loaded.
    enter(&s, "EmployeeID", "9");
    QCOMPARE(text(&s, "Name"), QString());
    // Calling LoadEmp directly fills the staff details, but with no month row Total stays empty
    // and both commands stay disabled.
    s.LoadEmp(9);
    QCOMPARE(text(&s, "Name"), QStringLiteral("Nadia Shah"));
    QCOMPARE(text(&s, "Total"), QString());
    QVERIFY(!child<QPushButton>(&s, "Save")->isEnabled());
    QVERIFY(!child<QPushButton>(&s, "SalarySlip")->isEnabled());
}

void TestPayrollScreens::advancePaymentsAskFirst()
{
    TestDatabase t;
    addStaff(t.db());
    AdvancePaymentsScreen s(t.db(), t.session());
    enter(&s, "EmpID", "1");
    QCOMPARE(text(&s, "Name"), QStringLiteral("Sara Malik"));
    // The advance balance is the 4000 seeded for Sara, with her 1000 monthly deduction.
    QCOMPARE(text(&s, "AdvanceBalance"), QStringLiteral("4000"));
    QCOMPARE(text(&s, "MonthlyDeduction"), QStringLiteral("1000"));
    // The question comes before the amount is checked.
    press(&s, "Save");
    // No answer is queued, so the question is declined and the amount is never checked.
    QCOMPARE(m_prompt.asked, QStringList{"Do you want to save the record?"});
    QVERIFY(m_prompt.shown.isEmpty());
    m_prompt.answers = {true};
    press(&s, "Save");
    QCOMPARE(m_prompt.shown.last().text,
             QStringLiteral("Enter a valid amount as advance payment, please."));
    child<QLineEdit>(&s, "NewAdvance")->setText("3000");
    // New advance plus balance: 4000 + 3000 = 7000.
    QCOMPARE(text(&s, "TotalAdvance"), QStringLiteral("7000"));
    m_prompt.answers = {true};
    press(&s, "Save");
    // The save adds a second advance row for the employee, carrying the new 7000 balance.
    QCOMPARE(t.db().scalar("select Bal from Advance where EID = 1 and SNO = 2").toDouble(), 7000.0);
    QVERIFY(!child<QPushButton>(&s, "Save")->isEnabled());
    QCOMPARE(child<QTableView>(&s, "Advances")->model()->rowCount(), 2);

    // Several employees found: the search list opens.
    press(&s, "Clear");
    enter(&s, "EmpID", "s");
    // isHidden checks the widget's own flag, so it works even though this screen is never shown.
    QVERIFY(!child<QWidget>(&s, "Search")->isHidden());
}

void TestPayrollScreens::employeeSalaryAdjustment()
{
    TestDatabase t;
    addStaff(t.db());
    // Saima is made inactive, so the default active-only list holds two of the three employees.
    t.db().exec("update Staff set act = 0 where EID = 3");
    EmployeeSalaryAdjustmentScreen s(t.db(), t.session());
    QCOMPARE(child<QLabel>(&s, "Listed")->text(), QStringLiteral("Total Listed : 2"));
    child<QCheckBox>(&s, "ActiveOnly")->setChecked(false);
    QCOMPARE(child<QLabel>(&s, "Listed")->text(), QStringLiteral("Total Listed : 3"));
    child<QLineEdit>(&s, "Filter")->setText("BIL");
    QCOMPARE(child<QLabel>(&s, "Listed")->text(), QStringLiteral("Total Listed : 1"));
    QCOMPARE(text(&s, "Name"), QStringLiteral("Bilal Khan"));
    QCOMPARE(text(&s, "Active"), QStringLiteral("Yes"));
    child<QLineEdit>(&s, "PrevC")->setText("500");
    child<QLineEdit>(&s, "DOP")->setText("200");
    // Monthly total adds the previous-carry amount to Bilal's 8000 gross: 8000 + 500 = 8500; net
    // payable takes off the 200: 8300.
    QCOMPARE(child<QLabel>(&s, "MonthlyTotal")->text(), QStringLiteral("8500"));
    QCOMPARE(child<QLabel>(&s, "NetPayable")->text(), QStringLiteral("8300"));
    press(&s, "Save");
    QCOMPARE(m_prompt.shown.last().text, QStringLiteral("Salary Information Saved"));
    QCOMPARE(t.db().scalar("select PrevC from PayRoll where EID = 2").toDouble(), 500.0);

    child<QLineEdit>(&s, "Filter")->setText("saima");
    QCOMPARE(text(&s, "Active"), QStringLiteral("No"));
    // An inactive employee can be viewed but not saved.
    QVERIFY(!child<QPushButton>(&s, "Save")->isEnabled());
}

void TestPayrollScreens::salaryReportingHeading()
{
    TestDatabase t;
    addStaff(t.db());
    Payroll p(t.db(), t.session());
    p.generate("Oct-2015");
    p.closeMonth("Oct-2015");
    // After Oct-2015 is closed, Nov-2015 is the open month, and both month lists start on it.
    p.generate("Nov-2015");
    SalaryReportingScreen s(t.db(), t.session());
    // Both month lists show the open month.
    QCOMPARE(child<QComboBox>(&s, "FromMonth")->currentData().toInt(), 2);
    QCOMPARE(child<QComboBox>(&s, "ToMonth")->currentData().toInt(), 2);
    child<QComboBox>(&s, "FromMonth")->setCurrentIndex(1);
    // Changing the start month leaves the end month where it was.
    QCOMPARE(child<QComboBox>(&s, "ToMonth")->currentData().toInt(), 2);
    enter(&s, "EmployeeID", "1");
    // The label joins the name and designation with two spaces before the parenthesis, and the
    // report heading reuses this text.
    QCOMPARE(child<QLabel>(&s, "EmpLabel")->text(), QStringLiteral("Sara Malik  ( Consultant )"));
    QCOMPARE(Payroll::salaryReportHeading(s.filter()),
             QStringLiteral(" From :Oct-2015 To : Nov-2015, Emp Name :Sara Malik  ( Consultant )"));
}

// The moc include after this line supplies the meta-object code for the Q_OBJECT class declared in
// this .cpp file.
WARDEX_TEST_MAIN(TestPayrollScreens)
#include "tst_payroll_screens.moc"
