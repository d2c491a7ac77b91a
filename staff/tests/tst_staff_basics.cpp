/*
 * Exercises the staff classification lists (categories, duty types, staff types and designations)
 * through StaffBasicsService, and their printed lists through PrepareStaffBasicsList. Each test
 * builds its own TestDatabase. Some seed it with addStaffMasters and a saved doctorRecord, then
 * check the stored rows directly with scalar queries and CountRecords. The save calls take the id
 * by reference: an id of 0 inserts a row and receives the new number, while a nonzero id updates
 * that row. A returned std::optional<Problem> is empty on success, which is why calls are wrapped
 * in QVERIFY(!...). Each _data function declares columns that the matching test reads back with
 * QFETCH, in the same order.
 */
#include "ReportOutput.h"
#include "Routines.h"
#include "StaffBasicsService.h"
#include "StaffFixture.h"
#include "StaffReports.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>

using namespace wdx;
using namespace wdx::test;

// The staff classification lists and their printed lists.
class TestStaffBasics : public QObject {
    Q_OBJECT
private slots:
    void newValuesTakeTheNextNumber();
    void emptyNamesAreRefused_data();
    void emptyNamesAreRefused();
    void editedDesignationMovesWithoutACopy();
    void valueInUseIsNotDeleted_data();
    void valueInUseIsNotDeleted();
    void unusedValuesAreDeleted();
    void listReports_data();
    void listReports();
};

void TestStaffBasics::newValuesTakeTheNextNumber()
{
    TestDatabase t;
    StaffBasicsService s(t.db(), t.session());
    // Before anything is saved, the proposed number for an empty table is 1.
    QCOMPARE(s.proposedId(StaffBasicsService::Categories), 1);
    qint64 cat = 0;
    // The name is padded with spaces; the query below shows it is stored trimmed as "Medical".
    QVERIFY(!s.saveCategory(cat, "  Medical  "));
    QCOMPARE(cat, 1);
    qint64 cat2 = 0;
    // A second insert receives 2, the number after the existing category 1.
    QVERIFY(!s.saveCategory(cat2, "Nursing"));
    QCOMPARE(cat2, 2);
    QCOMPARE(t.db().scalar("select CategName from StaffCateg where CID = 1").toString(),
             QStringLiteral("Medical"));
    // A loaded value is renamed in place.
    QVERIFY(!s.saveCategory(cat, "Medical Staff"));
    QCOMPARE(cat, 1);
    QCOMPARE(CountRecords(t.db(), "StaffCateg", {}), 2);

    qint64 duty = 0;
    // The apostrophe must survive storage unchanged; it is read back through a bound parameter.
    QVERIFY(!s.saveDutyType(duty, "Night's shift"));
    QCOMPARE(t.db().scalar("select DutyName from DutyType where DtyID = ?", {duty}).toString(),
             QStringLiteral("Night's shift"));
    qint64 type = 0;
    // The same type id is saved under category 2 and then category 1. The row moves between
    // categories without a second row being added, so the count stays 1.
    QVERIFY(!s.saveStaffType(type, 2, "Nurses"));
    QCOMPARE(t.db().scalar("select CID from StaffType where TypID = ?", {type}).toInt(), 2);
    QVERIFY(!s.saveStaffType(type, 1, "Nurses"));
    QCOMPARE(t.db().scalar("select CID from StaffType where TypID = ?", {type}).toInt(), 1);
    QCOMPARE(CountRecords(t.db(), "StaffType", {}), 1);

    // A value removed on another workstation meanwhile is added again, not lost.
    t.db().exec("delete from DutyType");
    // duty still holds the old id, but its row is gone. The save must insert a row instead of
    // updating nothing.
    QVERIFY(!s.saveDutyType(duty, "Morning"));
    QCOMPARE(CountRecords(t.db(), "DutyType", "DutyName = 'Morning'"), 1);
}

void TestStaffBasics::emptyNamesAreRefused_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<qint64>("cid");
    QTest::addColumn<qint64>("typId");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("icon");
    // Icons are carried as int because the test compares int(p->icon) against this column.
    const int warning = int(Problem::Icon::Warning);
    const int critical = int(Problem::Icon::Critical);
    // page selects the branch of the switch in the test: 0 category, 1 duty type, 2 staff type,
    // anything else designation. cid and typId feed only the staff type and designation saves.
    QTest::newRow("category") << 0 << qint64(0) << qint64(0) << "Enter Staff Category Name Please."
                              << "Staff Categ"
                              << "CategName" << warning;
    QTest::newRow("duty type") << 1 << qint64(0) << qint64(0)
                               << "Enter Staff Duty Type Name Please."
                               << "Staff Duty Type"
                               << "DutyName" << warning;
    QTest::newRow("staff type") << 2 << qint64(1) << qint64(0)
                                << "Enter Staff Staff Type Name Please."
                                << "Staff Type"
                                << "TypeName" << warning;
    // A missing category or type is refused with the critical icon before the name is looked at.
    // Only when both are set (the last row) is the blank name reported, with a warning.
    QTest::newRow("designation without category")
        << 3 << qint64(0) << qint64(1)
        << "Please enter staff category first to save any designation."
        << "Category?"
        << "DesigCategory" << critical;
    QTest::newRow("designation without type")
        << 3 << qint64(1) << qint64(0) << "Please enter staff type first to save any designation."
        << "CatStaff Type?"
        << "DesigType" << critical;
    QTest::newRow("designation without name")
        << 3 << qint64(1) << qint64(1) << "Enter Staff Designation Name Please."
        << "Staff Designation"
        << "Designation" << warning;
}

void TestStaffBasics::emptyNamesAreRefused()
{
    QFETCH(int, page);
    QFETCH(qint64, cid);
    QFETCH(qint64, typId);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, field);
    QFETCH(int, icon);
    TestDatabase t;
    StaffBasicsService s(t.db(), t.session());
    qint64 id = 0;
    std::optional<Problem> p;
    // Every branch passes an empty or whitespace-only name, so each row must produce a Problem.
    switch (page) {
    case 0:
        p = s.saveCategory(id, "  ");
        break;
    case 1:
        p = s.saveDutyType(id, "");
        break;
    case 2:
        p = s.saveStaffType(id, cid, " ");
        break;
    default:
        p = s.saveDesignation(id, cid, typId, "");
        break;
    }
    QVERIFY(p);
    QCOMPARE(p->text, text);
    QCOMPARE(p->title, title);
    QCOMPARE(p->field, field);
    QCOMPARE(int(p->icon), icon);
    // A refused save leaves the caller's id at 0, meaning no row was inserted.
    QCOMPARE(id, 0);
}

void TestStaffBasics::editedDesignationMovesWithoutACopy()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffBasicsService s(t.db(), t.session());
    // Starting from a loaded id makes the save an edit, so the row keeps DgID 2 and the table
    // keeps its three seeded designations.
    qint64 dg = 2; // "Medical Officer" of Medical / Doctors, loaded from the grid
    QVERIFY(!s.saveDesignation(dg, 2, 2, "Office Officer"));
    QCOMPARE(dg, 2);
    QCOMPARE(CountRecords(t.db(), "Designations", "DgID = 2"), 1);
    QCOMPARE(CountRecords(t.db(), "Designations", {}), 3);
    QSqlQuery q = t.db().exec("select CID, TypID, Designation from Designations where DgID = 2");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    QCOMPARE(q.value(1).toInt(), 2);
    QCOMPARE(q.value(2).toString(), QStringLiteral("Office Officer"));

    qint64 fresh = 0;
    QVERIFY(!s.saveDesignation(fresh, 1, 1, "Registrar"));
    // A new designation takes 4, the number after the three seeded ones.
    QCOMPARE(fresh, 4);
}

void TestStaffBasics::valueInUseIsNotDeleted_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<qint64>("id");
    QTest::newRow("category") << 1 - 1 << qint64(1);
    QTest::newRow("duty type") << 1 << qint64(1);
    QTest::newRow("staff type") << 2 << qint64(1);
    // Each page is asked to delete id 1, which the saved doctorRecord refers to.
    QTest::newRow("designation") << 3 << qint64(1);
}

void TestStaffBasics::valueInUseIsNotDeleted()
{
    QFETCH(int, page);
    QFETCH(qint64, id);
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService staff(t.db(), t.session());
    StaffRecord r = doctorRecord();
    QVERIFY(!staff.save(r, true));
    StaffBasicsService s(t.db(), t.session());
    const auto p = s.remove(StaffBasicsService::Page(page), id);
    QVERIFY(p);
    QCOMPARE(p->title, QStringLiteral("Delete"));
    QCOMPARE(p->text, QStringLiteral("This value is used by employees and can not be deleted."));
    // Every table keeps its seeded count, and the employee still shows the designation in
    // QStaffMain, so the refusal removed nothing.
    QCOMPARE(CountRecords(t.db(), "StaffCateg", {}), 2);
    QCOMPARE(CountRecords(t.db(), "StaffType", {}), 2);
    QCOMPARE(CountRecords(t.db(), "Designations", {}), 3);
    QCOMPARE(CountRecords(t.db(), "DutyType", {}), 2);
    QCOMPARE(CountRecords(t.db(), "QStaffMain", "Designation = 'Consultant'"), 1);
}

void TestStaffBasics::unusedValuesAreDeleted()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService staff(t.db(), t.session());
    StaffRecord r = doctorRecord(); // uses category 1, type 1, designation 1, duty 1
    QVERIFY(!staff.save(r, true));
    StaffBasicsService s(t.db(), t.session());
    // These removals target ids the employee does not use, so each returns no Problem.
    QVERIFY(!s.remove(StaffBasicsService::Designations, 2));
    QVERIFY(!s.remove(StaffBasicsService::DutyTypes, 2));
    // An unused category goes with its own types and designations.
    QVERIFY(!s.remove(StaffBasicsService::Categories, 2));
    QCOMPARE(CountRecords(t.db(), "StaffCateg", {}), 1);
    QCOMPARE(CountRecords(t.db(), "StaffType", {}), 1);
    QCOMPARE(CountRecords(t.db(), "Designations", {}), 1);
    // Each table ends with one row, the one the saved employee refers to.
    QCOMPARE(CountRecords(t.db(), "DutyType", {}), 1);
}

void TestStaffBasics::listReports_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("expected");
    // Each list names strings that must appear somewhere on the single page: the title, the column
    // headings and seeded names.
    QTest::newRow("categories") << 0
                                << QStringList{"Staff Categories", "ID", "Category Name", "Medical",
                                               "Office"};
    QTest::newRow("duty types") << 1
                                << QStringList{"Duty Types", "ID", "Duty Type Name", "Morning",
                                               "Evening"};
    QTest::newRow("staff types") << 2 << QStringList{"Staff Type",    "ID",      "Staff Type",
                                                     "Category Name", "Doctors", "Clerical",
                                                     "Office"};
    QTest::newRow("designations") << 3 << QStringList{"DESIGNATIONS",  "ID",
                                                      "Staff Type",    "Type Name",
                                                      "Category Name", "Medical Officer",
                                                      "Accountant",    "Clerical"};
}

void TestStaffBasics::listReports()
{
    QFETCH(int, page);
    QFETCH(QStringList, expected);
    TestDatabase t;
    addStaffMasters(t.db());
    t.session().HospitalName = QStringLiteral("City Care Hospital");
    // Pages 0 and 2 print the heading and pages 1 and 3 do not. The check below expects the
    // hospital name exactly when the setting is on.
    t.session().PrintReportHeading = page % 2 == 0;
    const ReportPages pages =
        PrepareStaffBasicsList(t.db(), t.session(), StaffBasicsService::Page(page));
    // The seeded lists are short enough to fit on one page.
    QCOMPARE(pages.count(), 1);
    const QStringList texts = pages.pages.first().texts();
    for (const QString& e : expected)
        QVERIFY2(texts.contains(e), qPrintable(e));
    QVERIFY(std::any_of(texts.begin(), texts.end(),
                        [](const QString& x) { return x.startsWith("Reporting Date : "); }));
    // The hospital heading only when the report setting asks for it.
    QCOMPARE(texts.contains("City Care Hospital"), t.session().PrintReportHeading);
    // The PDF is written only when WARDEX_SCREENSHOTS is set and the SQLite engine runs. The file
    // name comes from staffBasicsLayout.
    if (!qEnvironmentVariableIsEmpty("WARDEX_SCREENSHOTS") && currentEngine() == Engine::SQLite) {
        QDir().mkpath("/tmp/staff-pdf");
        SaveReportPdf(pages, "/tmp/staff-pdf/" + staffBasicsLayout(StaffBasicsService::Page(page)) +
                                 ".pdf");
    }
}

WARDEX_TEST_MAIN(TestStaffBasics)
#include "tst_staff_basics.moc"
