/*
 * Exercises StaffSecurityDesk and its screen on a fresh database for every test function. init
 * saves four staff, deactivates the fourth, and inserts a deposit of 5000 for employee 1 with 1000
 * already paid back, so employee 1 starts with a balance of 4000 and the others have no rows.
 * cleanup drops the database. The data-driven tests cover search by ID or name within present,
 * left or all staff, and payments checked against that balance. The others cover the month a
 * payment is filed under, two connections paying at once, and the screen from search through save
 * to the printed statement.
 */
#include "Prompt.h"
#include "ReportOutput.h"
#include "StaffFixture.h"
#include "StaffSecurity.h"
#include "StaffSecurityScreen.h"
#include "StaffService.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// Security deposits held for staff and paid back in instalments.
class TestStaffSecurity : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        addStaffMasters(db());
        StaffService staff(db(), session());
        for (const char* name : {"Sara Malik", "Bilal O'Brien", "Sara Khan", "Saad Ali"}) {
            StaffRecord r = doctorRecord(QString::fromLatin1(name));
            // save returns something that tests false on success. The four are saved in this
            // order, and the expected IDs below (Sara Malik 1, Bilal O'Brien 2, Sara Khan 3, Saad
            // Ali 4) follow from it.
            QVERIFY(!staff.save(r, true));
        }
        // Saad Ali becomes the only staff member who has left, which is what the left-staff search
        // expects.
        staff.deactivate(4, QDate(2016, 1, 1), {});
        // Amounts held come from outside these screens.
        db().exec(
            "insert into StaffSecurity (EID, Mont, Dat, Security, Paid) values"
            " (1, 'Sep-2015', '2015-09-01', 5000, 0), (1, 'Oct-2015', '2015-10-05', 0, 1000)");
    }
    // Destroying the TestDatabase removes the SQLite file's folder or the PostgreSQL schema, so no
    // test sees another's rows.
    void cleanup() { m_tdb.reset(); }

    void searchByIdAndName_data();
    void searchByIdAndName();
    void paymentUpToTheBalance_data();
    void paymentUpToTheBalance();
    void openMonthOrZero();
    void twoWorkstationsPayTheLastOfIt();
    void screenLoadsPaysAndPrints();

private:
    Database& db() { return m_tdb->db(); }
    Session& session() { return m_tdb->session(); }
    std::unique_ptr<TestDatabase> m_tdb;
};

void TestStaffSecurity::searchByIdAndName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QList<int>>("found");
    QTest::newRow("id") << "2" << int(StaffSecurityDesk::PresentStaff) << QList<int>{2};
    // Matching ignores case, and Saad Ali does not contain sara, so only the two Saras are found.
    QTest::newRow("name part, any case") << "SARA" << int(StaffSecurityDesk::PresentStaff)
                                         << QList<int>{3, 1}; // by name: Khan, Malik
    // The apostrophe in the searched text is matched as part of the name.
    QTest::newRow("quote") << "o'brien" << int(StaffSecurityDesk::PresentStaff) << QList<int>{2};
    // Sa matches Saad Ali and both Saras, but only Saad Ali has left.
    QTest::newRow("left staff only") << "Sa" << int(StaffSecurityDesk::LeftStaff) << QList<int>{4};
    // Ordered by name: Saad Ali, Sara Khan, Sara Malik.
    QTest::newRow("all staff") << "Sa" << int(StaffSecurityDesk::AllStaff) << QList<int>{4, 3, 1};
    QTest::newRow("nobody") << "Zed" << int(StaffSecurityDesk::AllStaff) << QList<int>{};
}

void TestStaffSecurity::searchByIdAndName()
{
    QFETCH(QString, text);
    QFETCH(int, scope);
    StaffSecurityDesk desk(db(), session());
    QList<int> ids;
    for (const auto& e : desk.search(text, StaffSecurityDesk::Scope(scope)))
        ids << e.eid;
    QTEST(ids, "found");
}

void TestStaffSecurity::paymentUpToTheBalance_data()
{
    QTest::addColumn<int>("eid");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("refusal");
    // Employee 1's balance is 5000 held minus 1000 paid, so 4000 is the most that can be paid now.
    QTest::newRow("the whole balance") << 1 << 4000.0 << QString();
    QTest::newRow("one unit less") << 1 << 3999.0 << QString();
    QTest::newRow("one unit more") << 1 << 4001.0 << "Correct the amount please.";
    // A zero amount is refused with a message of its own.
    QTest::newRow("nothing") << 1 << 0.0 << "Enter amount please.";
    // Employee 2 exists but has no deposit rows, so the balance is 0 and even 1 is too much.
    QTest::newRow("no rows at all") << 2 << 1.0 << "Correct the amount please.";
    QTest::newRow("no such employee") << 99 << 1.0 << "Employee with this ID does not exist.";
}

void TestStaffSecurity::paymentUpToTheBalance()
{
    QFETCH(int, eid);
    QFETCH(double, amount);
    QFETCH(QString, refusal);
    StaffSecurityDesk desk(db(), session());
    const int before = db().scalar("select count(*) from StaffSecurity").toInt();
    const auto problem = desk.pay(eid, amount, QDate(2015, 11, 2));
    QCOMPARE(problem ? problem->text : QString(), refusal);
    // A payment adds exactly one row; a refusal adds none.
    QCOMPARE(db().scalar("select count(*) from StaffSecurity").toInt(),
             before + (refusal.isEmpty() ? 1 : 0));
    if (refusal.isEmpty()) {
        // The new row is the last entry because 2 Nov 2015 is later than both seeded dates; it
        // holds the payment in Paid and nothing in Security.
        const auto account = desk.load(eid);
        QCOMPARE(account->balance(), 4000.0 - amount);
        QCOMPARE(account->entries.last().paid, amount);
        QCOMPARE(account->entries.last().security, 0.0);
        QCOMPARE(account->entries.last().date, QDate(2015, 11, 2)); // date order
    }
}

void TestStaffSecurity::openMonthOrZero()
{
    StaffSecurityDesk desk(db(), session());
    // With no MonthCrt rows the desk reports "0", and the payment below is filed under that same
    // value.
    QCOMPARE(desk.openMonth(), QString("0"));
    QVERIFY(!desk.pay(1, 100, QDate(2015, 11, 2)));
    QCOMPARE(db().scalar("select Mont from StaffSecurity where Paid = 100").toString(),
             QString("0"));
    // October is closed (Clos 1) and November is open (Clos 0), so November is picked.
    db().exec("insert into MonthCrt (SNO, Mont, Yr, MonthNo, Clos) values"
              " (1, 'Oct-2015', 2015, 10, 1), (2, 'Nov-2015', 2015, 11, 0)");
    QCOMPARE(desk.openMonth(), QString("Nov-2015"));
}

// Two workstations paying back the last of the balance at once: one payment, one refusal.
void TestStaffSecurity::twoWorkstationsPayTheLastOfIt()
{
    std::optional<Problem> results[2];
    const QStringList errors = m_tdb->runTogether(2, [&](int i, Database& other) {
        Session s = session();
        // The session's main connection is pointed at this thread's own connection, so the desk's
        // work goes through it.
        s.MainConnection = &other;
        results[i] = StaffSecurityDesk(other, s).pay(1, 3000, QDate(2015, 11, 2));
    });
    // Two empty strings mean neither connection met a database error, so the losing payment came
    // back as a refusal rather than an exception.
    QCOMPARE(errors, QStringList(2));
    // 3000 + 3000 exceeds the 4000 balance, so exactly one of the two payments may succeed.
    QCOMPARE(int(!results[0]) + int(!results[1]), 1);
    // 1000 seeded plus the one 3000 payment that went through.
    QCOMPARE(db().scalar("select sum(Paid) from StaffSecurity").toDouble(), 4000.0);
}

void TestStaffSecurity::screenLoadsPaysAndPrints()
{
    ScriptedPrompt prompt;
    // The scripted prompt records every message shown and gives the queued answers; it is removed
    // again at the end.
    Prompt::install(&prompt);
    StaffSecurityScreen screen(db(), session());
    auto field = [&](const char* name) { return screen.findChild<QLineEdit*>(name); };
    // "sara" matches two present staff, so the search grid opens instead of one employee being
    // loaded.
    field("txtEmpID")->setText("sara");
    emit field("txtEmpID")->returnPressed();
    QVERIFY(screen.searchGrid()->isVisibleTo(&screen));
    QCOMPARE(screen.searchGrid()->rowCount(), 2);
    // Row 1 is Sara Malik, since results come by name: Khan, then Malik.
    screen.searchGrid()->setCurrentCell(1, 0);
    QTest::keyClick(screen.searchGrid(), Qt::Key_Return);
    QCOMPARE(field("txtName")->text(), QString("Sara Malik"));
    // The balance is 5000 - 1000, and the grid shows the two seeded rows.
    QCOMPARE(field("txtBalance")->text(), QString("4000"));
    QCOMPARE(screen.grid()->rowCount(), 2);
    field("txtPayment")->setText("4500");
    // Net is the balance less the payment typed: 4000 - 4500.
    QCOMPARE(field("txtNet")->text(), QString("-500"));
    QVERIFY(!screen.save());
    // 4500 exceeds the balance, so save is refused with the desk's message.
    QCOMPARE(prompt.shown.last().text, QString("Correct the amount please."));
    field("txtPayment")->setText("1500");
    // The true answer confirms the save question.
    prompt.answers = {true};
    QVERIFY(screen.save());
    // There is now a third row; total paid is 1000 + 1500 = 2500, and net is 4000 - 1500 = 2500.
    QCOMPARE(screen.grid()->rowCount(), 3);
    QCOMPARE(screen.findChild<QLabel*>("lblTotalPaid")->text(), QString("2500"));
    QCOMPARE(field("txtNet")->text(), QString("2500")); // kept until loaded again
    const auto account = StaffSecurityDesk(db(), session()).load(1);
    const ReportPages pages = StaffSecurityDesk(db(), session()).statement(*account);
    const QStringList texts = pages.pages.first().texts();
    // The statement shows totals with thousands separators and the balance without them.
    for (const char* t : {"Staff Securitu Deposite Details", "1/ Sara Malik (Consultant)",
                          "TOTALS:", "5,000", "2,500", "Balance:", "2500"})
        QVERIFY2(texts.contains(t), t);
    // The PDF is written only when WARDEX_PDF_DIR is set, one file per engine, so the two passes
    // do not overwrite each other.
    const QString dir = qEnvironmentVariable("WARDEX_PDF_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        SaveReportPdf(pages, dir + "/staff-security-" + engineName(m_tdb->engine()) + ".pdf");
    }
    Prompt::install(nullptr);
}

WARDEX_TEST_MAIN(TestStaffSecurity)
#include "tst_staff_security.moc"
