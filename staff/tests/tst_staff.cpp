/*
 * Tests StaffService against a database: saving and reloading employees, refusals, consultant
 * fees, department links, guarded deletion, activation, stored pictures and their export,
 * file-name cleaning, picture fitting, search SQL, doctor particulars, master-list checks and the
 * employee information printout. Most tests build their own TestDatabase, seed it with
 * addStaffMasters and construct StaffService on its db and session, so no state carries from one
 * test to the next. Data-driven tests pair a _data slot that declares columns and rows with a slot
 * that QFETCHes them. Results are checked both through the service's own reads and by querying
 * tables and views directly with CountRecords and scalar.
 */
#include "Routines.h"
#include "StaffFixture.h"
#include "StaffReports.h"
#include "StaffService.h"
#include "TestDatabase.h"

#include "ReportOutput.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace wdx;
using namespace wdx::test;

// Employees: registration, departments, pictures, activation, search, doctors' particulars and
// the employee record printout.
class TestStaff : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs each private slot as a test; a slot whose name ends in _data supplies rows to
    // the slot of the same name without that ending, which then runs once per row.
    void newEmployeeTakesTheNumberTheDatabaseAssigns();
    void saveAppliesDefaultsAndReloads();
    void saveChecks_data();
    void saveChecks();
    void feeIsKeptOnlyForConsultants_data();
    void feeIsKeptOnlyForConsultants();
    void onlyTheLoadedEmployeeIsUpdated();
    void newEmployeeExtrasGoInWithTheAssignedNumber();
    void consultantsAsReceptionListsThem();
    void departmentsAttachOnceAndDetach();
    void deleteRefusedWhileReferenced_data();
    void deleteRefusedWhileReferenced();
    void deleteTakesPicturesAndDepartmentsAlong();
    void activationAndDeparture();
    void pictureRoundTripsByteForByte_data();
    void pictureRoundTripsByteForByte();
    void nonPictureAndEmptyFilesStoreNothing();
    void pictureRowGoesWithItsLastPicture();
    void savedToFolderUnderASafeName();
    void safeFileName_data();
    void safeFileName();
    void fittedPictureSize_data();
    void fittedPictureSize();
    void searchByEachFilter_data();
    void searchByEachFilter();
    void employeesWithoutClassificationStayListed();
    void doctorParticulars();
    void missingMastersInOrder();
    void employeeInformationReport();
};

namespace {

// Saves r as a new employee with optional extras and returns the number save wrote into r.eid. On
// a refusal it logs the problem text and returns 0, so a later lookup by that number finds nothing
// and the test fails at a comparison rather than here. r is taken by value, so the caller's record
// keeps its old eid.
qint64 saveNew(StaffService& s, StaffRecord r, const NewEmployeeExtras& extras = {})
{
    // The true flag marks an insert; the returned problem tests false when the save went through.
    const auto problem = s.save(r, true, extras);
    if (problem)
        qWarning() << problem->text;
    return problem ? 0 : r.eid;
}

} // namespace

// proposedId behaves as the highest existing number plus one: 1 on an empty table and 2 after rows
// 1 and 2 exist and 2 is removed. The real number comes from the database, which does not reuse 2
// and hands out 3 instead.
void TestStaff::newEmployeeTakesTheNumberTheDatabaseAssigns()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    QCOMPARE(s.proposedId(), 1);
    const qint64 first = saveNew(s, doctorRecord());
    const qint64 second = saveNew(s, doctorRecord(QStringLiteral("Bilal Khan")));
    QCOMPARE(first, 1);
    QCOMPARE(second, 2);
    // The last number removed is not handed out again: the proposal was only a proposal.
    QVERIFY(!s.remove(second));
    QCOMPARE(s.proposedId(), 2);
    const qint64 third = saveNew(s, doctorRecord(QStringLiteral("Hina Raza")));
    QCOMPARE(third, 3);
    QCOMPARE(s.highestId(), 3);
    QCOMPARE(s.load(third)->empName, QStringLiteral("Hina Raza"));
    // An empty condition makes CountRecords count the whole table; rows 1 and 3 remain.
    QCOMPARE(CountRecords(t.db(), "Staff", {}), 2);
}

// save trims the name, fills blank text fields with fixed defaults, marks the employee active and
// stores the fee to two decimals; load then joins the master tables to return their names.
void TestStaff::saveAppliesDefaultsAndReloads()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    StaffRecord r;
    r.empName = QStringLiteral("  Mary O'Neil  ");
    r.fname = QStringLiteral("Pat O'Neil");
    r.gender = QStringLiteral("Female");
    r.dob = QDate(1990, 1, 31);
    // The leap day checks that an unusual date survives the write and the read unchanged.
    r.doh = QDate(2020, 2, 29);
    r.cid = 2;
    r.typId = 2;
    r.dgId = 3;
    r.dtyId = 2;
    r.depId = 3;
    r.bps = 11;
    r.isConsultant = true;
    r.cFee = 1250.456;
    // On success save fills r.eid with the assigned number, which the load below relies on.
    QVERIFY(!s.save(r, true));

    const auto back = s.load(r.eid);
    QVERIFY(back);
    QCOMPARE(back->empName, QStringLiteral("Mary O'Neil"));
    QCOMPARE(back->fname, QStringLiteral("Pat O'Neil"));
    // Blank identity and contact fields come back as the fixed placeholders shown, and the
    // free-text fields as a single dot.
    QCOMPARE(back->cnic, QStringLiteral("00000-0000000-0"));
    QCOMPARE(back->contactNo1, QStringLiteral("00000"));
    QCOMPARE(back->contactNo2, QStringLiteral("00000"));
    for (const QString& v :
         {back->academic, back->prof, back->specs, back->address, back->remarks, back->dutyRemarks})
        QCOMPARE(v, QStringLiteral("."));
    QCOMPARE(back->dob, QDate(1990, 1, 31));
    QCOMPARE(back->doh, QDate(2020, 2, 29));
    QCOMPARE(back->bps, 11);
    QVERIFY(back->active);
    QVERIFY(back->isConsultant);
    QCOMPARE(back->cFee, 1250.46);
    // These names come from the rows addStaffMasters seeds for the ids set above: designation 3,
    // department 3, category 2, type 2 and duty 2.
    QCOMPARE(back->designation, QStringLiteral("Accountant"));
    QCOMPARE(back->depName, QStringLiteral("Children"));
    QCOMPARE(back->categName, QStringLiteral("Office"));
    QCOMPARE(back->typeName, QStringLiteral("Clerical"));
    QCOMPARE(back->dutyName, QStringLiteral("Evening"));
    // A new employee has no departure date until deactivate sets one.
    QVERIFY(!back->doDep.isValid());
    // AccTID and PMDC are read straight from the table because save fills them itself; the record
    // never set them.
    QCOMPARE(t.db().scalar("select AccTID from Staff where EID = ?", {r.eid}).toInt(), 137);
    QCOMPARE(t.db().scalar("select PMDC from Staff where EID = ?", {r.eid}).toString(),
             QStringLiteral("."));
}

// Each row names the required field to blank and the exact problem text, title and field the
// service must report. Texts are compared verbatim, so any change to the service's wording must be
// mirrored here.
void TestStaff::saveChecks_data()
{
    QTest::addColumn<QString>("blank");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("field");
    QTest::newRow("name") << "name"
                          << "Enter Employee Name Please."
                          << "Name"
                          << "EmpName";
    QTest::newRow("father") << "father"
                            << "Enter Employee Father Name Please."
                            << "Father Name"
                            << "Fname";
    QTest::newRow("category") << "category"
                              << "Add Catgory please."
                              << "Category"
                              << "Category";
    QTest::newRow("type") << "type"
                          << "Add Staff Type please."
                          << "Staff Type"
                          << "StaffType";
    QTest::newRow("designation") << "designation"
                                 << "Add Staff Designation please."
                                 << "Designation"
                                 << "Designation";
    QTest::newRow("duty") << "duty"
                          << "Add Duty Type please."
                          << "Duty Type"
                          << "DutyType";
}

// A record is refused with a warning when any one required field is blank, and nothing is written.
void TestStaff::saveChecks()
{
    QFETCH(QString, blank);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, field);
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    StaffRecord r = doctorRecord();
    // A name of spaces only counts as blank, so the name is trimmed before it is checked; for the
    // master ids 0 means none was chosen.
    if (blank == "name")
        r.empName = QStringLiteral("   ");
    else if (blank == "father")
        r.fname.clear();
    else if (blank == "category")
        r.cid = 0;
    else if (blank == "type")
        r.typId = 0;
    else if (blank == "designation")
        r.dgId = 0;
    else
        r.dtyId = 0;
    const auto problem = s.save(r, true);
    QVERIFY(problem);
    QCOMPARE(problem->text, text);
    QCOMPARE(problem->title, title);
    QCOMPARE(problem->field, field);
    QCOMPARE(problem->icon, Problem::Icon::Warning);
    // The refusal happens before any insert, so the table stays empty.
    QCOMPARE(CountRecords(t.db(), "Staff", {}), 0);
}

// The fee is stored only while the flag is set: a non-consultant's 750.5 goes in as 0, and a
// consultant without a fee keeps 0.
void TestStaff::feeIsKeptOnlyForConsultants_data()
{
    QTest::addColumn<bool>("consultant");
    QTest::addColumn<double>("fee");
    QTest::addColumn<double>("stored");
    QTest::newRow("consultant") << true << 750.5 << 750.5;
    QTest::newRow("not a consultant") << false << 750.5 << 0.0;
    QTest::newRow("consultant without fee") << true << 0.0 << 0.0;
}

void TestStaff::feeIsKeptOnlyForConsultants()
{
    QFETCH(bool, consultant);
    QFETCH(double, fee);
    QFETCH(double, stored);
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    StaffRecord r = doctorRecord();
    r.isConsultant = consultant;
    r.cFee = fee;
    const qint64 eid = saveNew(s, r);
    // The stored column is read directly, so this checks what reaches the table, not what load
    // reports.
    QCOMPARE(t.db().scalar("select CFee from Staff where EID = ?", {eid}).toDouble(), stored);
    // The flag is stored as the integer 1 or 0.
    QCOMPARE(t.db().scalar("select isConsultant from Staff where EID = ?", {eid}).toInt(),
             consultant ? 1 : 0);
}

// An update with the false flag writes only the row whose number is in r.eid and keeps that
// number.
void TestStaff::onlyTheLoadedEmployeeIsUpdated()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    const qint64 a = saveNew(s, doctorRecord(QStringLiteral("First")));
    const qint64 b = saveNew(s, doctorRecord(QStringLiteral("Second")));
    StaffRecord r = *s.load(a);
    r.empName = QStringLiteral("First Renamed");
    r.isConsultant = true;
    r.cFee = 900;
    QVERIFY(!s.save(r, false));
    QCOMPARE(r.eid, a);
    QCOMPARE(s.load(a)->empName, QStringLiteral("First Renamed"));
    QCOMPARE(s.load(b)->empName, QStringLiteral("Second"));
    QCOMPARE(CountRecords(t.db(), "Staff", {}), 2);

    // An employee removed meanwhile on another workstation is not written back as a new row.
    QVERIFY(!s.remove(b));
    // A record carrying a number that no longer exists must be refused on update rather than
    // inserted again as a new row.
    StaffRecord gone = doctorRecord(QStringLiteral("Ghost"));
    gone.eid = b;
    const auto problem = s.save(gone, false);
    QVERIFY(problem);
    QCOMPARE(problem->text, QStringLiteral("Employee does not exist."));
    // Only employee a remains; the refused update added nothing.
    QCOMPARE(CountRecords(t.db(), "Staff", {}), 1);
}

// A photo and department ids passed with a new save must land under the number the database
// assigns, not the proposed one.
void TestStaff::newEmployeeExtrasGoInWithTheAssignedNumber()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    // Number 1 is used and removed, so the proposal (1) and the real number (2) differ.
    QVERIFY(!s.remove(saveNew(s, doctorRecord())));
    QCOMPARE(s.proposedId(), 1);
    NewEmployeeExtras extras;
    extras.photo = picturePng();
    extras.departments = {1, 3};
    const qint64 eid = saveNew(s, doctorRecord(), extras);
    QCOMPARE(eid, 2);
    QCOMPARE(s.picture(eid, PictureKind::Photo), extras.photo);
    // Both departments, 1 and 3, are linked to employee 2 and to no other number.
    QCOMPARE(CountRecords(t.db(), "DepReg", "EID = ?", {eid}), 2);
    QCOMPARE(CountRecords(t.db(), "DepReg", "EID <> ?", {eid}), 0);

    // A refused picture stops the whole save.
    NewEmployeeExtras bad;
    // Bytes that are not an image make the whole save fail, so neither the employee row nor its
    // department link for 2 is written.
    bad.idCard = QByteArray("not a picture at all");
    bad.departments = {2};
    StaffRecord r = doctorRecord(QStringLiteral("Refused"));
    const auto problem = s.save(r, true, bad);
    QVERIFY(problem);
    QCOMPARE(CountRecords(t.db(), "Staff", {}), 1);
    QCOMPARE(CountRecords(t.db(), "DepReg", "DepID = 2"), 0);
}

// ConsultantsOfDepartment lists only flagged consultants linked to a department, ordered by
// employee number with name and fee.
void TestStaff::consultantsAsReceptionListsThem()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    StaffRecord c1 = doctorRecord(QStringLiteral("Dr. Zafar"));
    c1.isConsultant = true;
    c1.cFee = 1500;
    StaffRecord officer = doctorRecord(QStringLiteral("Dr. Officer"));
    officer.isConsultant = false;
    // The officer is linked to department 1 too, so leaving it out of the list shows the flag is
    // what excludes it.
    officer.cFee = 800; // not a consultant: stored as 0 and never listed
    StaffRecord c2 = doctorRecord(QStringLiteral("Dr. D'Souza"));
    c2.isConsultant = true;
    c2.cFee = 999.99;
    const qint64 e1 = saveNew(s, c1);
    const qint64 e2 = saveNew(s, officer);
    const qint64 e3 = saveNew(s, c2);
    // e3 is linked before e1, yet the list below starts with e1, so the order comes from the
    // number, not the order of linking.
    s.attach(e3, {1, 2});
    s.attach(e1, {1});
    s.attach(e2, {1});

    const QList<Consultant> medicine = ConsultantsOfDepartment(t.db(), 1);
    QCOMPARE(medicine.size(), 2);
    QCOMPARE(medicine[0].eid, e1);
    QCOMPARE(medicine[0].empName, QStringLiteral("Dr. Zafar"));
    QCOMPARE(medicine[0].cFee, 1500.0);
    QCOMPARE(medicine[1].eid, e3);
    QCOMPARE(medicine[1].empName, QStringLiteral("Dr. D'Souza"));
    QCOMPARE(medicine[1].cFee, 999.99);
    // Only e3 is linked to department 2, and no one to department 3.
    QCOMPARE(ConsultantsOfDepartment(t.db(), 2).size(), 1);
    QVERIFY(ConsultantsOfDepartment(t.db(), 3).isEmpty());

    // The same rows through reception's own join.
    QSqlQuery q = t.db().exec("SELECT DepReg.EID, Staff.EmpName, CFee FROM DepReg INNER JOIN Staff"
                              " ON DepReg.EID = Staff.EID where Staff.isconsultant = 1 and"
                              " DepReg.DepID = ? order by Staff.EID",
                              {1});
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toDouble(), 1500.0);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), e3);
    QVERIFY(!q.next());

    // Ending consultancy takes the doctor off reception's list and zeroes the fee.
    StaffRecord r = *s.load(e1);
    r.isConsultant = false;
    QVERIFY(!s.save(r, false));
    QCOMPARE(ConsultantsOfDepartment(t.db(), 1).size(), 1);
    QCOMPARE(t.db().scalar("select CFee from Staff where EID = ?", {e1}).toDouble(), 0.0);
}

// attach skips departments already linked, detach removes one link and detachAll removes them all;
// the two SQL texts list the departments an employee lacks and has.
void TestStaff::departmentsAttachOnceAndDetach()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    const qint64 eid = saveNew(s, doctorRecord());
    // Runs one of the service's SQL texts with the employee number as its only bound value and
    // collects the given column. unattachedSql yields the department id in column 0, attachedSql
    // in column 1.
    auto ids = [&](const QString& sql, int column) {
        QList<qint64> out;
        QSqlQuery q = t.db().exec(sql, {eid});
        while (q.next())
            out << q.value(column).toLongLong();
        return out;
    };
    // addStaffMasters seeds departments 1, 2 and 3, all unlinked at first.
    QCOMPARE(ids(StaffService::unattachedSql(), 0), (QList<qint64>{1, 2, 3}));
    QVERIFY(ids(StaffService::attachedSql(), 1).isEmpty());
    s.attach(eid, {2});
    // Department 2 is already linked, so only 3 is added and the count stays at 2.
    s.attach(eid, {2, 3});
    QCOMPARE(CountRecords(t.db(), "DepReg", "EID = ?", {eid}), 2);
    QCOMPARE(ids(StaffService::unattachedSql(), 0), (QList<qint64>{1}));
    QCOMPARE(ids(StaffService::attachedSql(), 1), (QList<qint64>{2, 3}));
    s.detach(eid, 2);
    QCOMPARE(ids(StaffService::attachedSql(), 1), (QList<qint64>{3}));
    s.detachAll(eid);
    // This is the only employee, so zero links in the whole table proves detachAll cleared all of
    // them.
    QCOMPARE(CountRecords(t.db(), "DepReg", {}), 0);
    QCOMPARE(ids(StaffService::unattachedSql(), 0), (QList<qint64>{1, 2, 3}));
}

// Each row inserts one record in another table that points at the employee; :e is replaced
// textually by its number, and what is a word the refusal text must contain.
void TestStaff::deleteRefusedWhileReferenced_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("what");
    QTest::newRow("payroll") << "insert into PayRoll (EID, Pay) values (:e, 30000)"
                             << "payroll";
    QTest::newRow("advance") << "insert into Advance (SNO, EID, Credit) values (1, :e, 5000)"
                             << "advances";
    QTest::newRow("ledger") << "insert into AccTransactions (AccTID, RefID, PerID, LOC, TrDate, DR)"
                               " values (140, 107, :e, 15, '2024-01-05', 5000)"
                            << "ledger";
    // The registration row takes the highest patient number, so the test inserts a patient before
    // running it.
    QTest::newRow("registration")
        << "insert into PHistory (Mont, MSNO, PRNO, RgDate, PID, EID) values"
           " ('Jan-2024', 1, '202401-00001', '2024-01-05', (select max(PID) from Patients), :e)"
        << "registration";
}

// Removing an employee that other records point at must be refused with a Delete problem naming
// the reference and offering De-activate. The employee, its picture row and its department link
// all survive, so the checks run before anything is deleted.
void TestStaff::deleteRefusedWhileReferenced()
{
    QFETCH(QString, sql);
    QFETCH(QString, what);
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    const qint64 eid = saveNew(s, doctorRecord());
    QVERIFY(!s.storePicture(eid, PictureKind::Photo, picturePng()));
    s.attach(eid, {1});
    t.db().exec("insert into Patients (PName) values ('A patient')");
    // replace works in place, so the copy leaves the fetched text as it was.
    t.db().exec(QString(sql).replace(":e", QString::number(eid)));

    const auto problem = s.remove(eid);
    QVERIFY(problem);
    QCOMPARE(problem->title, QStringLiteral("Delete"));
    // QVERIFY2 prints the actual text when the word is missing.
    QVERIFY2(problem->text.contains(what), qPrintable(problem->text));
    QVERIFY(problem->text.contains("De-activate"));
    QVERIFY(s.exists(eid));
    QCOMPARE(CountRecords(t.db(), "StaffPic", {}), 1);
    QCOMPARE(CountRecords(t.db(), "DepReg", {}), 1);
}

// Removal deletes the employee's picture row and department links but leaves another employee with
// the same setup untouched.
void TestStaff::deleteTakesPicturesAndDepartmentsAlong()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    const qint64 keep = saveNew(s, doctorRecord(QStringLiteral("Stays")));
    const qint64 eid = saveNew(s, doctorRecord());
    for (qint64 e : {keep, eid}) {
        QVERIFY(!s.storePicture(e, PictureKind::Photo, picturePng()));
        QVERIFY(!s.storePicture(e, PictureKind::IdCard, picturePng(120, 70)));
        s.attach(e, {1, 2});
    }
    QVERIFY(!s.remove(eid));
    QVERIFY(!s.exists(eid));
    QCOMPARE(CountRecords(t.db(), "StaffPic", "EID = ?", {eid}), 0);
    QCOMPARE(CountRecords(t.db(), "DepReg", "EID = ?", {eid}), 0);
    // A photo and an ID card for one employee share a single picture row, hence 1 rather than 2.
    QCOMPARE(CountRecords(t.db(), "StaffPic", "EID = ?", {keep}), 1);
    QCOMPARE(CountRecords(t.db(), "DepReg", "EID = ?", {keep}), 2);
}

// deactivate clears the active flag and stores the date and remark, using De-Activated for a blank
// remark; calling it again overwrites both, and reactivate clears them.
void TestStaff::activationAndDeparture()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    const qint64 eid = saveNew(s, doctorRecord());
    s.deactivate(eid, QDate(2024, 3, 15), QStringLiteral("  "));
    auto r = s.load(eid);
    QVERIFY(!r->active);
    QCOMPARE(r->doDep, QDate(2024, 3, 15));
    QCOMPARE(r->departureRem, QStringLiteral("De-Activated"));
    QVariantList params;
    // The only employee is inactive, so the view holds no row with act = 1.
    QCOMPARE(CountRecords(t.db(), "QStaffMain", "act = 1"), 0);

    s.deactivate(eid, QDate(2024, 3, 16), QStringLiteral("Left for abroad; won't return"));
    QCOMPARE(s.load(eid)->departureRem, QStringLiteral("Left for abroad; won't return"));

    s.reactivate(eid);
    r = s.load(eid);
    QVERIFY(r->active);
    QVERIFY(!r->doDep.isValid());
    QCOMPARE(r->departureRem, QString());
}

// Rows vary the picture kind and the size passed to picturePng, so the byte length falls on and
// just past the block boundaries named in each row, plus one large card.
void TestStaff::pictureRoundTripsByteForByte_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    QTest::newRow("photo, small") << int(PictureKind::Photo) << 0;
    QTest::newRow("photo, whole blocks") << int(PictureKind::Photo) << 20000;
    QTest::newRow("photo, blocks and a remainder") << int(PictureKind::Photo) << 20001;
    QTest::newRow("card, whole blocks") << int(PictureKind::IdCard) << 30000;
    QTest::newRow("card, large") << int(PictureKind::IdCard) << 1234567;
}

// The image is written to a temporary file, stored from that file and read back; the bytes must
// match exactly and the kind's length column must hold the byte count.
void TestStaff::pictureRoundTripsByteForByte()
{
    QFETCH(int, kind);
    QFETCH(int, size);
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    const qint64 eid = saveNew(s, doctorRecord());
    const QByteArray bytes = picturePng(60, 80, size);
    QTemporaryDir dir;
    const QString file = dir.filePath("photo.png");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    QVERIFY(!s.storePictureFile(eid, PictureKind(kind), file));
    QCOMPARE(s.picture(eid, PictureKind(kind)), bytes);
    // Each kind has its own length column in the shared picture row.
    const char* lengthColumn = kind == int(PictureKind::Photo) ? "FileLength" : "CNICFileLength";
    QCOMPARE(t.db()
                 .scalar(QString("select %1 from StaffPic where EID = ?").arg(lengthColumn), {eid})
                 .toLongLong(),
             qint64(bytes.size()));
    // Replacing keeps one row and the new bytes.
    const QByteArray other = picturePng(90, 40);
    // Storing again replaces the bytes in the same row instead of adding one.
    QVERIFY(!s.storePicture(eid, PictureKind(kind), other));
    QCOMPARE(s.picture(eid, PictureKind(kind)), other);
    QCOMPARE(CountRecords(t.db(), "StaffPic", {}), 1);
}

// Content decides, not the name: text named .jpg is refused, an empty file is accepted but stores
// nothing, and a missing file returns a problem.
void TestStaff::nonPictureAndEmptyFilesStoreNothing()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    const qint64 eid = saveNew(s, doctorRecord());
    QTemporaryDir dir;
    QFile text(dir.filePath("notes.jpg"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("These are not picture bytes, whatever the name says.");
    text.close();
    QFile empty(dir.filePath("empty.jpg"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    const auto problem = s.storePictureFile(eid, PictureKind::Photo, text.fileName());
    QVERIFY(problem);
    QCOMPARE(problem->text, QStringLiteral("The file is not a picture."));
    // No problem for the empty file, yet the row count below shows nothing was stored.
    QVERIFY(!s.storePictureFile(eid, PictureKind::Photo, empty.fileName()));
    QVERIFY(s.storePictureFile(eid, PictureKind::Photo, dir.filePath("missing.jpg")));
    QCOMPARE(CountRecords(t.db(), "StaffPic", {}), 0);
}

// The shared picture row lasts while either picture is in it: removing the photo keeps the row for
// the card, and removing the card then deletes it.
void TestStaff::pictureRowGoesWithItsLastPicture()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    const qint64 eid = saveNew(s, doctorRecord());
    QVERIFY(!s.storePicture(eid, PictureKind::Photo, picturePng()));
    QVERIFY(!s.storePicture(eid, PictureKind::IdCard, picturePng(120, 70)));
    s.deletePicture(eid, PictureKind::Photo);
    QVERIFY(s.picture(eid, PictureKind::Photo).isEmpty());
    QVERIFY(!s.picture(eid, PictureKind::IdCard).isEmpty());
    QCOMPARE(CountRecords(t.db(), "StaffPic", "EID = ?", {eid}), 1);
    s.deletePicture(eid, PictureKind::IdCard);
    QCOMPARE(CountRecords(t.db(), "StaffPic", {}), 0);
}

// savePictureToFolder returns an empty path when no picture is stored. Otherwise it writes the
// photo under StaffImages and the card under StaffCNIC inside the chosen folder, named
// "(number-cleaned name).jpg" with the name cleaned as in safeFileName.
void TestStaff::savedToFolderUnderASafeName()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    // Traced through safeFileName: the climbing prefix is dropped, the slash and each run of
    // quotes become one space, and the apostrophe stays, giving "etc Ali Khan O'Brien".
    const qint64 eid = saveNew(s, doctorRecord(QStringLiteral("../../etc/Ali \"Khan\" O'Brien")));
    QTemporaryDir desk;
    QVERIFY(s.savePictureToFolder(eid, PictureKind::Photo, desk.path()).isEmpty());

    const QByteArray bytes = picturePng(60, 80, 20000);
    QVERIFY(!s.storePicture(eid, PictureKind::Photo, bytes));
    QVERIFY(!s.storePicture(eid, PictureKind::IdCard, picturePng(120, 70)));
    const QString path = s.savePictureToFolder(eid, PictureKind::Photo, desk.path());
    QVERIFY(!path.isEmpty());
    // Both sides are canonicalized so symbolic links in the temporary path do not break the prefix
    // check, which proves the file did not land outside the folder.
    const QString root = QDir(desk.path()).canonicalPath();
    QVERIFY2(QFileInfo(path).canonicalFilePath().startsWith(root + "/StaffImages/"),
             qPrintable(path));
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("(%1-etc Ali Khan O'Brien).jpg").arg(eid));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
    f.close();
    // Saving again overwrites.
    QCOMPARE(s.savePictureToFolder(eid, PictureKind::Photo, desk.path()), path);

    const QString card = s.savePictureToFolder(eid, PictureKind::IdCard, desk.path());
    QVERIFY(QFileInfo(card).canonicalFilePath().startsWith(root + "/StaffCNIC/"));
}

// Traced from the rows: leading climbing segments are dropped, separators, reserved and control
// characters become spaces with a run collapsing to one, a name of dots only becomes empty, and
// dots and apostrophes inside a name are kept.
void TestStaff::safeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "Sara Malik"
                           << "Sara Malik";
    QTest::newRow("quote kept") << "Ali O'Brien"
                                << "Ali O'Brien";
    QTest::newRow("climbing") << "../../x"
                              << "x";
    QTest::newRow("separators") << "a/b\\c:d"
                                << "a b c d";
    QTest::newRow("dots only") << "..."
                               << "";
    QTest::newRow("reserved and control") << "A*B?\"C\"<D>|E\tF"
                                          << "A B C D E F";
    QTest::newRow("inner dots") << "Dr. M.A. Khan"
                                << "Dr. M.A. Khan";
}

void TestStaff::safeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(StaffService::safeFileName(name), safe);
}

// Traced from the rows: a wider picture takes the box width (860×540 into width 301 gives
// 540×301/860 ≈ 189 high, above the box's 175), a taller one takes the box height (300×600 into
// 136 gives 68 wide), and a square one takes the shorter box side, enlarging 50×50 to 175×175.
void TestStaff::fittedPictureSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("landscape photo") << QSize(400, 200) << QSize(130, 136) << QSize(130, 65);
    QTest::newRow("portrait photo") << QSize(300, 600) << QSize(130, 136) << QSize(68, 136);
    QTest::newRow("square photo") << QSize(500, 500) << QSize(130, 136) << QSize(130, 130);
    QTest::newRow("landscape card") << QSize(860, 540) << QSize(301, 175) << QSize(301, 189);
    QTest::newRow("square card") << QSize(50, 50) << QSize(301, 175) << QSize(175, 175);
}

void TestStaff::fittedPictureSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QSize, fitted);
    QCOMPARE(wdx::fittedPictureSize(picture, box), fitted);
}

// Three active employees plus one departed are searched; expected names follow save order. Text
// filters are trimmed, case-blind and partial, and an id filter of 0 means any. The quote row
// passes because values are bound as parameters, and the combined row needs every filter to match.
void TestStaff::searchByEachFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("dep");
    QTest::addColumn<int>("cid");
    QTest::addColumn<int>("dg");
    QTest::addColumn<QStringList>("found");
    const QStringList active{"Sara Malik", "Imran O'Hara", "Nadia Butt"};
    QTest::newRow("no filter") << ""
                               << ""
                               << "" << 0 << 0 << 0 << active;
    QTest::newRow("name part, any case") << "  mALIK "
                                         << ""
                                         << "" << 0 << 0 << 0 << QStringList{"Sara Malik"};
    QTest::newRow("name with a quote") << "O'H"
                                       << ""
                                       << "" << 0 << 0 << 0 << QStringList{"Imran O'Hara"};
    QTest::newRow("contact") << ""
                             << "555"
                             << "" << 0 << 0 << 0 << QStringList{"Nadia Butt"};
    QTest::newRow("address") << ""
                             << ""
                             << "canal" << 0 << 0 << 0 << QStringList{"Sara Malik", "Imran O'Hara"};
    QTest::newRow("department") << ""
                                << ""
                                << "" << 2 << 0 << 0 << QStringList{"Imran O'Hara"};
    QTest::newRow("category") << ""
                              << ""
                              << "" << 0 << 2 << 0 << QStringList{"Nadia Butt"};
    QTest::newRow("designation") << ""
                                 << ""
                                 << "" << 0 << 0 << 2 << QStringList{"Imran O'Hara"};
    QTest::newRow("combined") << "a"
                              << ""
                              << "canal" << 1 << 1 << 1 << QStringList{"Sara Malik"};
    QTest::newRow("nothing matches") << "zzz"
                                     << ""
                                     << "" << 0 << 0 << 0 << QStringList{};
}

// searchSql builds the SQL from the filter and appends the values to bind to params; the query is
// then run with those values.
void TestStaff::searchByEachFilter()
{
    QFETCH(QString, name);
    QFETCH(QString, contact);
    QFETCH(QString, address);
    QFETCH(int, dep);
    QFETCH(int, cid);
    QFETCH(int, dg);
    QFETCH(QStringList, found);
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    saveNew(s, doctorRecord());
    StaffRecord b = doctorRecord(QStringLiteral("Imran O'Hara"));
    b.depId = 2;
    b.dgId = 2;
    b.address = QStringLiteral("4 Canal View");
    saveNew(s, b);
    StaffRecord c = doctorRecord(QStringLiteral("Nadia Butt"));
    c.cid = 2;
    c.typId = 2;
    c.dgId = 3;
    c.depId = 3;
    c.contactNo1 = QStringLiteral("042-5551234");
    c.address = QStringLiteral("Model Town");
    // The departed employee's name contains Malik, so the "mALIK" row, expecting only Sara Malik,
    // proves inactive rows are left out.
    saveNew(s, c);
    // A departed employee is never found.
    const qint64 gone = saveNew(s, doctorRecord(QStringLiteral("Departed Malik")));
    s.deactivate(gone, QDate(2024, 1, 1), {});

    // The aggregate fills name, contact, address, department, category and designation in that
    // order.
    StaffSearchFilter f{name, contact, address, dep, cid, dg};
    QVariantList params;
    QSqlQuery q = t.db().exec(StaffService::searchSql(f, &params), params);
    QStringList names;
    while (q.next())
        names << q.value(1).toString();
    QCOMPARE(names, found);
    // The result has eleven columns whatever the filter; column 1 holds the name read above.
    QCOMPARE(q.record().count(), 11);
}

// Rows with no department or duty type must still load, appear in search and stay in all three
// views, so those queries keep rows whose master link is empty instead of dropping them.
void TestStaff::employeesWithoutClassificationStayListed()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    const qint64 eid = saveNew(s, doctorRecord());
    // Rows written before the lists were complete, or by older versions, have gaps.
    t.db().exec("update Staff set DepID = null, DtyID = null where EID = ?", {eid});
    const auto r = s.load(eid);
    QVERIFY(r);
    QCOMPARE(r->depName, QString());
    QVariantList params;
    // An empty filter with one employee must return at least that row.
    QCOMPARE(t.db().exec(StaffService::searchSql({}, &params), params).next(), true);
    for (const char* view : {"QStaffMain", "QStaffGen", "QStaff2"})
        QCOMPARE(CountRecords(t.db(), view, "EID = ?", {eid}), 1);
}

// saveDoctor takes name, professional tag, degree, PMDC number and duty location in that order;
// the degree is trimmed and blank PMDC and location become a dot. An unknown employee is refused
// and no row is created.
void TestStaff::doctorParticulars()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService s(t.db(), t.session());
    const qint64 eid = saveNew(s, doctorRecord());
    // The first call passes an empty name, which must leave the stored name unchanged.
    QVERIFY(!s.saveDoctor(eid, {QString(), "Dr.", " MBBS, FRCS (Lond) ", "", ""}));
    auto d = s.doctor(eid);
    QCOMPARE(d->empName, QStringLiteral("Sara Malik")); // an empty name leaves the name alone
    QCOMPARE(d->profTag, QStringLiteral("Dr."));
    QCOMPARE(d->degree, QStringLiteral("MBBS, FRCS (Lond)"));
    QCOMPARE(d->pmdc, QStringLiteral("."));
    QCOMPARE(d->dLoc, QStringLiteral("."));
    QVERIFY(!s.saveDoctor(eid, {"Sara O'Malik", "Prof.", "FCPS", "12345-P", "Mon-Fri 5-8 pm"}));
    QCOMPARE(s.doctor(eid)->empName, QStringLiteral("Sara O'Malik"));
    QCOMPARE(s.doctor(eid)->pmdc, QStringLiteral("12345-P"));

    // A number 100 past the only employee cannot exist, so both saveDoctor and doctor find
    // nothing.
    const auto problem = s.saveDoctor(eid + 100, {"X", "Y", "Z", "W", "V"});
    QVERIFY(problem);
    QCOMPARE(problem->text, QStringLiteral("Employee does not exist."));
    QCOMPARE(problem->title, QStringLiteral("Employee"));
    QVERIFY(!s.doctor(eid + 100));
    QCOMPARE(CountRecords(t.db(), "Staff", {}), 1);
}

// With empty master tables missingMasters reports the first missing list, with the screen and page
// to open, in a fixed order. Each step checks the report and then fills that table; a step with a
// null text only fills. Once all five are filled nothing is reported.
void TestStaff::missingMastersInOrder()
{
    TestDatabase t;
    StaffService s(t.db(), t.session());
    // fill is the SQL that supplies the list; text, title, screen and page are what missingMasters
    // must report before it runs.
    struct Step {
        const char* fill;
        const char* text;
        const char* title;
        QString screen;
        int page;
    };
    const Step steps[] = {
        {"insert into Departments (DepID, DepName) values (1, 'OPD')", "Enter Departments please.",
         "Departments", "Departments", 0},
        {"insert into StaffCateg (CID, CategName) values (1, 'Medical')",
         "Enter StaffCateg please.", "StaffCateg", "StaffBasics", 0},
        {"insert into DutyType (DtyID, DutyName) values (1, 'Morning')", "Enter DutyType please.",
         "Duty Type", "StaffBasics", 1},
        {"insert into StaffType (TypID, CID, TypeName) values (1, 1, 'Doctors')",
         nullptr,
         nullptr,
         {},
         0},
        {"insert into Designations (DgID, CID, TypID, Designation) values (1, 1, 1, 'MO')",
         "Enter Designations please.", "Designations", "StaffBasics", 3},
    };
    for (const Step& step : steps) {
        if (step.text) {
            const auto missing = s.missingMasters();
            QVERIFY(missing);
            QCOMPARE(missing->problem.text, QLatin1String(step.text));
            QCOMPARE(missing->problem.title, QLatin1String(step.title));
            QCOMPARE(missing->screen, step.screen);
            QCOMPARE(missing->page, step.page);
        }
        t.db().exec(step.fill);
    }
    QVERIFY(!s.missingMasters());
}

void TestStaff::employeeInformationReport()
{
    TestDatabase t;
    addStaffMasters(t.db());
    // The hospital name, address and phone are set on the session before the report is prepared,
    // so the header below can be checked against them.
    t.session().HospitalName = QStringLiteral("City Care Hospital");
    t.session().HospitalAddress = QStringLiteral("21 Jail Road, Lahore");
    t.session().HospitalPhone = QStringLiteral("Ph: 042-111-222-333");
    StaffService s(t.db(), t.session());
    StaffRecord r = doctorRecord(QStringLiteral("Sara O'Malik"));
    r.remarks = QStringLiteral("Head of the cardiology unit; supervises the coronary care ward "
                               "and the outpatient clinics on Mondays and Thursdays.");
    const qint64 eid = saveNew(s, r);
    s.deactivate(eid, QDate(2024, 5, 31), QStringLiteral("Moved abroad"));
    QVERIFY(!s.storePicture(eid, PictureKind::Photo, picturePng(300, 400)));

    // The employee is deactivated and given a photo first, so the departure date, remark, No for
    // on roll and the picture all appear on the single page.
    const ReportPages pages = PrepareEmployeeInformation(t.db(), t.session(), eid);
    QCOMPARE(pages.count(), 1);
    const ReportPage& page = pages.pages.first();
    const QStringList texts = page.texts();
    // Labels are matched as whole strings, including the doubled colon; dates print as day, full
    // month name and year.
    for (const char* expected : {"Employee Information",
                                 "Emp ID:",
                                 "Emp Name::",
                                 "Father Name:",
                                 "Gender:",
                                 "CNIC:",
                                 "BPS:",
                                 "D.O. Birth:",
                                 "D.O.Hiring:",
                                 "Contact #1",
                                 "Contact #2",
                                 "Designation:",
                                 "Department:",
                                 "Staff Category:",
                                 "Duty Type:",
                                 "Academic:",
                                 "Professional:",
                                 "Specialization:",
                                 "D.O.Departure:",
                                 "Remarks:",
                                 "Dep Remarks:",
                                 "Is on Roll:",
                                 "Address:",
                                 "Sara O'Malik",
                                 "12 April 1980",
                                 "1 July 2015",
                                 "31 May 2024",
                                 "No",
                                 "Moved abroad",
                                 "Consultant",
                                 "Medicine",
                                 "City Care Hospital"})
        QVERIFY2(texts.contains(QLatin1String(expected)), expected);
    // The reporting date changes with each run, so only its label prefix is checked.
    QVERIFY(std::any_of(texts.begin(), texts.end(),
                        [](const QString& x) { return x.startsWith("Reporting Date : "); }));
    // The photo element carries the stored image at its full 300×400 size.
    const PageElement* photo = page.find("Photo");
    QVERIFY(photo);
    QCOMPARE(photo->kind, PageElement::Kind::Image);
    QCOMPARE(photo->image.size(), QSize(300, 400));

    // No row: nothing to print.
    QCOMPARE(PrepareEmployeeInformation(t.db(), t.session(), eid + 1).count(), 0);

    // A PDF is written to a fixed folder only when the environment variable is set and the engine
    // is SQLite.
    if (!qEnvironmentVariableIsEmpty("WARDEX_SCREENSHOTS") && currentEngine() == Engine::SQLite) {
        QDir().mkpath("/tmp/staff-pdf");
        SaveReportPdf(pages, "/tmp/staff-pdf/EmployeeInformation.pdf");
    }
}

WARDEX_TEST_MAIN(TestStaff)
#include "tst_staff.moc"
