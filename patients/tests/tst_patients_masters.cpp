/*
 * Checks the departments, room types, rooms, beds and history-code masters through their services
 * on each database engine, then the list reports and the Rooms Basics screen. Every test opens its
 * own TestDatabase, most filled by buildHospital, so no test sees another's rows. init installs a
 * freshly reset ScriptedPrompt and cleanup removes it. Messages the code shows land in shown,
 * questions land in asked, and answers come from answers. Service saves and removes return
 * std::optional<Problem>: an empty value means done, and a set one carries the message text,
 * title, icon and the field it points at.
 */
#include "DepartmentsScreen.h"
#include "GridModel.h"
#include "HistoryCodingScreen.h"
#include "HospitalMasters.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "RoomsBasicsScreen.h"
#include "ScreenRegistry.h"
#include "PatientsScreens.h"
#include "ReportFixture.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

using namespace wdx;
using namespace wdx::test;

// Departments, wards with rooms and beds, and history codes: their services on both engines,
// the list reports, and "Rooms Basics" driven as a person would.
class TestPatientsMasters : public QObject {
    Q_OBJECT
private slots:
    // Resetting before installing clears the answers and records left by the previous test.
    void init()
    {
        m_prompt = ScriptedPrompt();
        Prompt::install(&m_prompt);
    }
    // Removing the prompt means nothing after the test reaches m_prompt.
    void cleanup() { Prompt::install(nullptr); }

    void registrationCoversTheThreeScreens();
    void departmentsAddRenameAndNeverOverwrite();
    void twoWorkstationsAddingGetTwoRows();
    void saveChecks_data();
    void saveChecks();
    void roomNumbersPerTypeBedsOverall();
    void deleteRefusesRowsInUse_data();
    void deleteRefusesRowsInUse();
    void commandsNeedTheirRights();
    void historyCodesSearchAndReplace();
    void listReports_data();
    void listReports();
    void roomsBasicsScreen();
    void roomsBasicsScreenShot();

private:
    ScriptedPrompt m_prompt;
};

namespace {

// A small hospital: two wards with rooms and beds, two departments, a registered patient.
struct Hospital {
    qint64 general = 0, icu = 0;  // room types
    qint64 generalBed1 = 0;       // bed of General room 1
    qint64 icuBed = 0;            // bed of ICU room 1
};

// saveType with id 0 fills in the new type's id, which is read back below. Rooms are numbered per
// type: Room A is 1 and Room B is 2 in General Ward, and ICU Bay is 1 in I.C.U. Each saved room
// gets a first bed named after it, and beds are numbered over the whole hospital: Room A bed 1,
// Room B bed 2, ICU Bay bed 3, and the extra window bed 4. With departments 1 to 4, that makes 2
// types, 3 rooms, 4 beds and 4 departments.
Hospital buildHospital(TestDatabase& t)
{
    RoomsService rooms(t.db(), t.session());
    Hospital h;
    RoomType general{0, QStringLiteral("General Ward")}, icu{0, QStringLiteral("I.C.U")};
    rooms.saveType(general, 0);
    rooms.saveType(icu, 0);
    h.general = general.id;
    h.icu = icu.id;
    Room r1{h.general, 0, QStringLiteral("Room A"), QStringLiteral("1500")};
    Room r2{h.general, 0, QStringLiteral("Room B"), QStringLiteral("1200")};
    Room r3{h.icu, 0, QStringLiteral("ICU Bay"), QStringLiteral("6000")};
    rooms.saveRoom(r1, {}, &h.generalBed1);
    rooms.saveRoom(r2, {});
    rooms.saveRoom(r3, {}, &h.icuBed);
    Bed extra{h.general, r1.id, 0, QStringLiteral("Room A - window")};
    rooms.saveBed(extra, 0);
    DepartmentsService deps(t.db(), t.session());
    for (const char* name : {"Medicine", "Surgery", "Gynae & Obs", "Children's OPD"}) {
        Department d{0, QString::fromUtf8(name)};
        deps.save(d, 0);
    }
    return h;
}

// A registration of department depId, with a finished stay on the bed when bedId is given.
void registerVisit(Database& db, qint64 depId, const QString& prno, const Hospital* h = nullptr,
                   qint64 bedId = 0)
{
    const qint64 pid = db.insertReturning(
        QStringLiteral("insert into Patients (RDate, PName) values (?, ?) returning PID"),
        {QDate(2025, 3, 1), QStringLiteral("Test Patient")});
    db.exec(QStringLiteral("insert into PHistory (Mont, MSNO, PRNO, RgDate, PID, DepID) values "
                           "('202503', ?, ?, ?, ?, ?)"),
            {prno.right(5).toInt(), prno, QDate(2025, 3, 1), pid, depId});
    if (h && bedId > 0)
        db.exec(QStringLiteral("insert into Admissions (PRNO, RTID, RoomID, BedID, FDate, TDate) "
                               "values (?, ?, 1, ?, ?, ?)"),
                {prno, h->general, bedId, QDate(2025, 3, 1), QDate(2025, 3, 4)});
}

// key is placed before " = ?" as it stands, so it can carry extra conditions, as in "RoomID = 1
// and RTID".
QString nameOf(Database& db, const QString& table, const QString& field, const QString& key,
               qint64 id)
{
    return LookupValue(db, table, field, key + QStringLiteral(" = ?"), {id}).toString();
}


} // namespace

void TestPatientsMasters::registrationCoversTheThreeScreens()
{
    ScreenRegistry registry;
    registerPatientsScreens(registry);
    TestDatabase t;
    // Each of the three screen ids must yield a widget from the registry.
    for (const QString& id : {ScreenId::Departments, ScreenId::Rooms, ScreenId::HistoryCoding}) {
        std::unique_ptr<QWidget> w(registry.create(id, t.db(), t.session()));
        QVERIFY2(w, qPrintable(id));
    }
    // The rooms screen is titled "Rooms Basics" and does not ask to open maximised.
    std::unique_ptr<QWidget> rooms(registry.create(ScreenId::Rooms, t.db(), t.session()));
    QCOMPARE(rooms->windowTitle(), QStringLiteral("Rooms Basics"));
    QCOMPARE(rooms->property("opensMaximised").toBool(), false);
}

void TestPatientsMasters::departmentsAddRenameAndNeverOverwrite()
{
    TestDatabase t;
    DepartmentsService s(t.db(), t.session());
    // An empty Departments table proposes number 1.
    QCOMPARE(s.proposedNumber(), 1);

    // A name with a quote is stored as typed (trimmed) and found again by it.
    Department d{1, QStringLiteral("  Children's O'Neil Wing  ")};
    // The second argument is the id of the loaded row, 0 for a new one. A save that returns
    // nothing succeeded, and here it kept id 1. The stored name has its outer blanks removed and
    // is found again by an exact lookup that binds the quote as text.
    QVERIFY(!s.save(d, 0));
    QCOMPARE(d.id, 1);
    QCOMPARE(LookupValue(t.db(), "Departments", "DepID", "DepName = ?",
                         {QStringLiteral("Children's O'Neil Wing")})
                 .toInt(),
             1);

    // Saving the loaded row again renames it and adds nothing.
    d.name = QStringLiteral("Paediatrics");
    // Saving with loaded id 1 updates that row, so there is still one department, now named
    // Paediatrics.
    QVERIFY(!s.save(d, 1));
    QCOMPARE(CountRecords(t.db(), "Departments", {}), 1);
    QCOMPARE(nameOf(t.db(), "Departments", "DepName", "DepID", 1), QStringLiteral("Paediatrics"));

    // A new department typed under a taken number gets the next one; the old row stays.
    Department clash{1, QStringLiteral("Surgery")};
    // Number 1 is taken and nothing is loaded, so the new row is numbered 2, and that id is
    // written back into clash.
    QVERIFY(!s.save(clash, 0));
    QCOMPARE(clash.id, 2);
    QCOMPARE(nameOf(t.db(), "Departments", "DepName", "DepID", 1), QStringLiteral("Paediatrics"));

    // A free number typed by hand is kept.
    Department chosen{10, QStringLiteral("Radiology")};
    // Number 10 is free, so it is kept; the next proposal is one above the highest, 11.
    QVERIFY(!s.save(chosen, 0));
    QCOMPARE(chosen.id, 10);
    QCOMPARE(s.proposedNumber(), 11);
}

void TestPatientsMasters::twoWorkstationsAddingGetTwoRows()
{
    TestDatabase t;
    // A second connection to the same database stands for another workstation; both services share
    // one session.
    auto other = t.openAnother();
    DepartmentsService here(t.db(), t.session());
    DepartmentsService there(*other, t.session());
    RoomsService roomsHere(t.db(), t.session()), roomsThere(*other, t.session());
    // Both screens show the same proposals before either saves.
    const qint64 proposed = here.proposedNumber();
    QCOMPARE(there.proposedNumber(), proposed);
    Department a{proposed, QStringLiteral("Cardiology")}, b{proposed, QStringLiteral("ENT")};
    QVERIFY(!here.save(a, 0));
    QVERIFY(!there.save(b, 0));
    QCOMPARE(CountRecords(t.db(), "Departments", {}), 2);
    QVERIFY(a.id != b.id);
    QCOMPARE(nameOf(t.db(), "Departments", "DepName", "DepID", a.id), QStringLiteral("Cardiology"));

    RoomType ward{0, QStringLiteral("Private")};
    QVERIFY(!roomsHere.saveType(ward, 0));
    // Both rooms are saved under the same proposed number from two connections; the result is two
    // rooms and, with their first beds, two beds.
    const qint64 room = roomsHere.nextRoomNumber(ward.id);
    Room r1{ward.id, room, QStringLiteral("P-1"), {}}, r2{ward.id, room, QStringLiteral("P-2"), {}};
    QVERIFY(!roomsHere.saveRoom(r1, {}));
    QVERIFY(!roomsThere.saveRoom(r2, {}));
    QCOMPARE(CountRecords(t.db(), "Rooms", "RTID = ?", {ward.id}), 2);
    QCOMPARE(CountRecords(t.db(), "Beds", {}), 2);
}

void TestPatientsMasters::saveChecks_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("field");
    // warn and error are the icon values a row expects. field names the input the problem points
    // at, such as bedName, which roomsBasicsScreen sees take focus.
    const int warn = int(Problem::Icon::Warning), error = int(Problem::Icon::Critical);
    QTest::newRow("department without name")
        << "department" << "Enter Departments Name Please." << "Department" << warn << "depName";
    QTest::newRow("room type without name")
        << "type" << "Enter Room Type Please." << "Room Type" << warn << "typeName";
    QTest::newRow("room without type")
        << "roomNoType" << "Please select a valid Room type." << "Room Type" << error << "roomType";
    QTest::newRow("room without name")
        << "roomNoName" << "Enter Room Name Name Please." << "Room" << warn << "roomName";
    QTest::newRow("bed without type") << "bedNoType" << "Please select a valid Room type."
                                      << "Room Type" << error << "bedRoomType";
    QTest::newRow("bed without room") << "bedNoRoom" << "Please select a valid Room Name."
                                      << "Room Name" << error << "bedRoom";
    QTest::newRow("bed without name")
        << "bedNoName" << "Enter Bed Refenece Name Please." << "Bed" << warn << "bedName";
    QTest::newRow("history code without code")
        << "codeNoCode" << "Enter code please" << "Code" << error << "code";
    QTest::newRow("history code without description")
        << "codeNoText" << "Enter Description please" << "Description" << error << "description";
}

void TestPatientsMasters::saveChecks()
{
    QFETCH(QString, what);
    TestDatabase t;
    const Hospital h = buildHospital(t);
    RoomsService rooms(t.db(), t.session());
    // Rows across the four master tables are counted before the save, so the check after it shows
    // that a refused save writes nothing.
    const qint64 before = CountRecords(t.db(), "Departments", {}) + CountRecords(t.db(), "Rooms", {}) +
                          CountRecords(t.db(), "Beds", {}) + CountRecords(t.db(), "RoomTypes", {});
    std::optional<Problem> p;
    if (what == "department") {
        // A name made only of blanks counts as empty.
        Department d{0, QStringLiteral("   ")};
        p = DepartmentsService(t.db(), t.session()).save(d, 0);
    } else if (what == "type") {
        RoomType rt{0, {}};
        p = rooms.saveType(rt, 0);
    } else if (what == "roomNoType") {
        // A room under type 0 is refused as having no valid room type.
        Room r{0, 0, QStringLiteral("X"), {}};
        p = rooms.saveRoom(r, {});
    } else if (what == "roomNoName") {
        Room r{h.general, 0, QStringLiteral(" "), {}};
        p = rooms.saveRoom(r, {});
    } else if (what == "bedNoType") {
        Bed b{0, 1, 0, QStringLiteral("B")};
        p = rooms.saveBed(b, 0);
    } else if (what == "bedNoRoom") {
        // Room 99 does not exist in General Ward, so the bed has no valid room.
        Bed b{h.general, 99, 0, QStringLiteral("B")};
        p = rooms.saveBed(b, 0);
    } else if (what == "bedNoName") {
        Bed b{h.general, 1, 0, {}};
        p = rooms.saveBed(b, 0);
    } else {
        // One field per case is left empty or blank, and the other holds a usable value.
        HistoryCodeEntry e{0, what == "codeNoCode" ? QString() : QStringLiteral("HTN"),
                           what == "codeNoText" ? QStringLiteral(" ") : QStringLiteral("x")};
        p = HistoryCodingService(t.db(), t.session()).save(e, 0);
    }
    QVERIFY(p);
    QTEST(p->text, "text");
    QTEST(p->title, "title");
    QTEST(int(p->icon), "icon");
    QTEST(p->field, "field");
    QCOMPARE(CountRecords(t.db(), "Departments", {}) + CountRecords(t.db(), "Rooms", {}) +
                 CountRecords(t.db(), "Beds", {}) + CountRecords(t.db(), "RoomTypes", {}),
             before);
    // buildHospital adds no history codes, so the table must still be empty.
    QCOMPARE(CountRecords(t.db(), "HistoryCode", {}), 0);
}

void TestPatientsMasters::roomNumbersPerTypeBedsOverall()
{
    TestDatabase t;
    const Hospital h = buildHospital(t);
    RoomsService s(t.db(), t.session());
    // Room numbers restart in every ward; bed numbers run over the hospital.
    QCOMPARE(nameOf(t.db(), "Rooms", "RoomName", "RoomID = 1 and RTID", h.general), QStringLiteral("Room A"));
    QCOMPARE(nameOf(t.db(), "Rooms", "RoomName", "RoomID = 1 and RTID", h.icu), QStringLiteral("ICU Bay"));
    QCOMPARE(s.nextRoomNumber(h.general), 3);
    QCOMPARE(s.nextRoomNumber(h.icu), 2);
    QCOMPARE(s.nextBedNumber(), 5);
    QCOMPARE(h.generalBed1, 1);
    QCOMPARE(h.icuBed, 3);
    // The room's first bed bears its name and is free.
    QCOMPARE(nameOf(t.db(), "Beds", "BedRefName", "BedID", h.icuBed), QStringLiteral("ICU Bay"));
    // PID 0 on the bed means nobody is in it.
    QCOMPARE(LookupValue(t.db(), "Beds", "PID", "BedID = ?", {h.icuBed}).toInt(), 0);

    // Saving the loaded room with new charges changes it and adds no bed.
    Room again{h.icu, 1, QStringLiteral("ICU Bay"), QStringLiteral("7500")};
    qint64 added = -1;
    // Passing the loaded key {h.icu, 1} makes this an update: the new-bed output is set to 0, the
    // room keeps its one bed, and its charges become 7500.
    QVERIFY(!s.saveRoom(again, {h.icu, 1}, &added));
    QCOMPARE(added, 0);
    QCOMPARE(CountRecords(t.db(), "Beds", "RTID = ? and RoomID = 1", {h.icu}), 1);
    QCOMPARE(LookupValue(t.db(), "Rooms", "Charges", "RTID = ? and RoomID = 1", {h.icu}).toDouble(),
             7500.0);
    // Empty charges are 0.
    Room cheap{h.icu, 0, QStringLiteral("Step-down"), QString()};
    // Step-down is a new I.C.U room, and its empty charges text is stored as 0.
    QVERIFY(!s.saveRoom(cheap, {}));
    QCOMPARE(LookupValue(t.db(), "Rooms", "Charges", "RTID = ? and RoomID = ?", {h.icu, cheap.id}).toDouble(),
             0.0);

    // A loaded bed keeps its number when renamed.
    Bed bed{h.general, 1, h.generalBed1, QStringLiteral("A-1 (door)")};
    // The loaded bed id is passed, so the rename keeps bed 1.
    QVERIFY(!s.saveBed(bed, h.generalBed1));
    QCOMPARE(bed.id, h.generalBed1);
    QCOMPARE(nameOf(t.db(), "Beds", "BedRefName", "BedID", h.generalBed1), QStringLiteral("A-1 (door)"));
}

void TestPatientsMasters::deleteRefusesRowsInUse_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("room type with rooms")
        << "type" << "The selected room Type is in use. Cannot delete it.";
    QTest::newRow("room with beds") << "room" << "The selected room is in use. Cannot delete it.";
    QTest::newRow("bed of a finished stay") << "bed" << "The selected Bed is in use. Cannot delete it.";
    QTest::newRow("occupied bed") << "occupied" << "The selected Bed is in use. Cannot delete it.";
    QTest::newRow("department of a registration")
        << "department" << "The selected department is in use. Cannot delete it.";
    QTest::newRow("department of a staff member")
        << "staffDepartment" << "The selected department is in use. Cannot delete it.";
}

void TestPatientsMasters::deleteRefusesRowsInUse()
{
    QFETCH(QString, what);
    QFETCH(QString, refusal);
    TestDatabase t;
    const Hospital h = buildHospital(t);
    RoomsService s(t.db(), t.session());
    DepartmentsService deps(t.db(), t.session());
    // A registration of department 1 with a finished stay on General bed 1 puts department 1,
    // General Ward, its room 1 and bed 1 in use.
    registerVisit(t.db(), 1, QStringLiteral("202503-00001"), &h, h.generalBed1);
    // Only the occupied case gives ICU bed 3 a patient, and only the staff case gives department 2
    // a staff member.
    if (what == "occupied")
        t.db().exec(QStringLiteral("update Beds set PID = 1 where BedID = ?"), {h.icuBed});
    if (what == "staffDepartment")
        t.db().exec(QStringLiteral("insert into Staff (EmpName, DepID) values ('Dr. Khan', 2)"));

    std::optional<Problem> check, removal;
    if (what == "type") {
        check = s.checkRemoveType(h.general);
        removal = s.removeType(h.general);
    } else if (what == "room") {
        check = s.checkRemoveRoom({h.general, 1});
        removal = s.removeRoom({h.general, 1});
    } else if (what == "bed") {
        check = s.checkRemoveBed(h.general, 1, h.generalBed1);
        removal = s.removeBed(h.general, 1, h.generalBed1);
    } else if (what == "occupied") {
        check = s.checkRemoveBed(h.icu, 1, h.icuBed);
        removal = s.removeBed(h.icu, 1, h.icuBed);
    } else {
        const qint64 dep = what == "department" ? 1 : 2;
        check = deps.checkRemove(dep);
        removal = deps.remove(dep);
    }
    // The check and the removal refuse with the same text, under the title Delete with a critical
    // icon, and every count still matches buildHospital.
    QVERIFY(check);
    QCOMPARE(check->text, refusal);
    QCOMPARE(check->title, QStringLiteral("Delete"));
    QCOMPARE(check->icon, Problem::Icon::Critical);
    QVERIFY(removal);
    QCOMPARE(removal->text, refusal);
    QCOMPARE(CountRecords(t.db(), "RoomTypes", {}), 2);
    QCOMPARE(CountRecords(t.db(), "Rooms", {}), 3);
    QCOMPARE(CountRecords(t.db(), "Beds", {}), 4);
    QCOMPARE(CountRecords(t.db(), "Departments", {}), 4);

    // What is no longer used goes: a room whose only bed was deleted, then its ward's last room,
    // then the ward; an unused department.
    QVERIFY(!s.removeBed(h.icu, 1, h.icuBed) || what == "occupied");
    if (what != "occupied") {
        QVERIFY(!s.removeRoom({h.icu, 1}));
        QVERIFY(!s.removeType(h.icu));
        QCOMPARE(CountRecords(t.db(), "RoomTypes", {}), 1);
    }
    QVERIFY(!deps.remove(3));
    QCOMPARE(CountRecords(t.db(), "Departments", "DepID = 3"), 0);
}

void TestPatientsMasters::commandsNeedTheirRights()
{
    TestDatabase t;
    const Hospital h = buildHospital(t);
    // With every right cleared, saving a department is refused with "Permission not granted.", and
    // removing a bed is refused under the title User Rights.
    t.session().Rights.clear();
    Department d{0, QStringLiteral("Dermatology")};
    QCOMPARE(DepartmentsService(t.db(), t.session()).save(d, 0)->text,
             QStringLiteral("Permission not granted."));
    QCOMPARE(RoomsService(t.db(), t.session()).removeBed(h.icu, 1, h.icuBed)->title,
             QStringLiteral("User Rights"));
    HistoryCodeEntry e{0, QStringLiteral("DM"), QStringLiteral("Diabetes")};
    // The history-code save returns a problem as well, and nothing is written to departments or
    // beds.
    QVERIFY(HistoryCodingService(t.db(), t.session()).save(e, 0));
    QCOMPARE(CountRecords(t.db(), "Departments", {}), 4);
    QCOMPARE(CountRecords(t.db(), "Beds", {}), 4);

    // The screen shows its commands disabled and refuses a double-click edit.
    t.session().Rights.set(MasterRights::Section, Flag::Rvw, true);
    t.session().Rights.set(MasterRights::Section, Flag::RSav, true);
    DepartmentsScreen screen(t.db(), t.session());
    QVERIFY(screen.findChild<QPushButton*>("save")->isEnabled());
    QVERIFY(!screen.findChild<QPushButton*>("delete")->isEnabled());
    QVERIFY(!screen.findChild<QPushButton*>("print")->isEnabled());
    QVERIFY(!screen.findChild<QPushButton*>("edit")->isEnabled());
    auto* grid = screen.findChild<QTableView*>("grid");
    grid->selectRow(0);
    // editSelected on the selected first row loads nothing, so loadedId stays 0.
    screen.editSelected();
    QCOMPARE(screen.loadedId(), 0);
}

void TestPatientsMasters::historyCodesSearchAndReplace()
{
    TestDatabase t;
    HistoryCodingService s(t.db(), t.session());
    const QList<QPair<QString, QString>> codes = {
        {"HTN", "Known case of hypertension"},
        {"DM2", "Type 2 diabetes mellitus, on oral medicines"},
        {"ASTH", "Bronchial asthma since childhood"},
        {"PUD", "Peptic ulcer; patient's father had hypertension too"}};
    // The four codes get CHIDs 1 to 4 in this order, so the next proposal is 5.
    for (const auto& [code, text] : codes) {
        HistoryCodeEntry e{0, code, text};
        QVERIFY(!s.save(e, 0));
    }
    QCOMPARE(s.proposedNumber(), 5);
    // Collects column 0, the CHID, of each row a search lists.
    auto chids = [&](HistoryCodingService::SearchBy by, const QString& text) {
        const ListQuery q = HistoryCodingService::listQuery(by, text);
        QList<int> ids;
        QSqlQuery r = t.db().exec(q.sql, q.params);
        while (r.next())
            ids << r.value(0).toInt();
        return ids;
    };
    using By = HistoryCodingService::SearchBy;
    // Codes from their start (case as the database compares it), descriptions anywhere.
    QCOMPARE(chids(By::Code, "d"), QList<int>({2}));
    QCOMPARE(chids(By::Code, "TN"), QList<int>());
    // "hypertension" appears in codes 1 and 4. The quote in "patient's" is matched as text, and an
    // empty code search lists all four.
    QCOMPARE(chids(By::Description, "hypertension"), QList<int>({1, 4}));
    QCOMPARE(chids(By::Description, "patient's"), QList<int>({4}));
    QCOMPARE(chids(By::Code, {}).size(), 4);

    // A code already used elsewhere: after "Yes" the existing row gets the new text, no copy.
    QVERIFY(s.codeInUse(" HTN ", 0));
    QVERIFY(!s.codeInUse("HTN", 1));
    HistoryCodeEntry again{0, QStringLiteral("HTN"), QStringLiteral("Hypertension, on ACE inhibitor")};
    // Saving HTN as new (loaded 0) overwrites row 1's description; CHID 1 comes back and no second
    // HTN row appears.
    QVERIFY(!s.save(again, 0));
    QCOMPARE(again.chid, 1);
    QCOMPARE(CountRecords(t.db(), "HistoryCode", "Code = 'HTN'"), 1);
    QCOMPARE(nameOf(t.db(), "HistoryCode", "Description", "CHID", 1),
             QStringLiteral("Hypertension, on ACE inhibitor"));

    // A loaded row keeps its serial when edited.
    HistoryCodeEntry edited{3, QStringLiteral("BA"), QStringLiteral("Bronchial asthma")};
    // Loaded row 3 is saved with a new code and keeps CHID 3, and the count stays 4.
    QVERIFY(!s.save(edited, 3));
    QCOMPARE(edited.chid, 3);
    QCOMPARE(nameOf(t.db(), "HistoryCode", "Code", "CHID", 3), QStringLiteral("BA"));
    QCOMPARE(CountRecords(t.db(), "HistoryCode", {}), 4);

    // On the screen, "No" to the replace question writes nothing.
    HistoryCodingScreen screen(t.db(), t.session());
    screen.findChild<QLineEdit*>("code")->setText("DM2");
    screen.findChild<QPlainTextEdit*>("description")->setPlainText("changed");
    // The scripted "No" answers the question asked once on save, and DM2's description stays as
    // saved earlier.
    m_prompt.answers = {false};
    screen.save();
    QCOMPARE(m_prompt.asked, QStringList({"This code is already in use. Do you want to replcae?"}));
    QCOMPARE(nameOf(t.db(), "HistoryCode", "Description", "CHID", 2),
             QStringLiteral("Type 2 diabetes mellitus, on oral medicines"));
}

void TestPatientsMasters::listReports_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("rows");
    // sample is a text expected among the detail cells; "6,000" is ICU Bay's charges shown with a
    // thousands separator. A sample starting with "first:" is compared with the first detail cell
    // instead.
    QTest::newRow("departments") << "rptDepartments" << "Departments"
                                 << QStringList{"ID", "Department Name"} << "Children's OPD" << 4;
    QTest::newRow("room types") << "rptRoomTypes" << "ROOM TYPES" << QStringList{"ID", "Room Type"}
                                << "I.C.U" << 2;
    QTest::newRow("rooms") << "rptRooms" << "ROOMS LIST"
                           << QStringList{"ID", "Room Name", "Room Type", "Charges"} << "6,000" << 3;
    QTest::newRow("beds") << "rptBeds" << "BEDS LIST"
                          << QStringList{"Room Name", "Room Type", "Bed ID", "Bed Reference Name"}
                          << "Room A - window" << 4;
    // Each column shows what its heading says, whatever the order of the query's columns.
    QTest::newRow("beds: room under its heading") << "rptBeds" << "BEDS LIST"
                          << QStringList{"Room Name", "Room Type", "Bed ID", "Bed Reference Name"}
                          << "first:Room A" << 4;
}

void TestPatientsMasters::listReports()
{
    QFETCH(QString, layout);
    TestDatabase t;
    buildHospital(t);
    // The hospital name, address, phone and logo fill the report header; the name is checked on
    // the Lbsc label and the logo on image1.
    t.session().HospitalName = QStringLiteral("Green Valley General Hospital");
    t.session().HospitalAddress = QStringLiteral("14 Canal Road, Model Town, Lahore");
    t.session().HospitalPhone = QStringLiteral("Phone: 042-35761234");
    placeLogo(t.session());
    // The layout name picks the service query that feeds the report.
    const ListQuery q = layout == "rptDepartments" ? DepartmentsService::listQuery()
                        : layout == "rptRoomTypes" ? RoomsService::typesQuery()
                        : layout == "rptRooms"     ? RoomsService::roomsReportQuery()
                                                   : RoomsService::bedsReportQuery();
    Report report = Report::load(layout);
    const ReportPages pages = PrepareReport(report, q.sql, q.params, true, true, t.session());
    // Each list fits on one page, numbered "Page 1 / 1".
    QCOMPARE(pages.count(), 1);
    const ReportPage& page = pages.pages.first();
    QTEST(page.find("Label3")->text, "title");
    QVERIFY(page.find("Label4")->text.startsWith("Reporting Date : "));
    QCOMPARE(page.find("Lbsc")->text, t.session().HospitalName);
    QVERIFY(!page.find("image1")->image.isNull());
    QTEST(page.texts(BandKind::ColumnHeadings), "headings");
    QTEST(page.detailRows(), "rows");
    QFETCH(QString, sample);
    const QStringList detail = page.texts(BandKind::Detail);
    // "first:" is six characters long, so mid(6) leaves the expected first cell, e.g. "Room A".
    if (sample.startsWith("first:"))
        QCOMPARE(detail.first(), sample.mid(6));
    else
        QVERIFY2(detail.contains(sample), qPrintable(detail.join('|')));
    QCOMPARE(page.find("PageNo")->text, QStringLiteral("Page 1 / 1"));

    // PDFs are written only when WARDEX_MASTERS_PDF names a folder and the engine is SQLite.
    const QString dir = qEnvironmentVariable("WARDEX_MASTERS_PDF");
    if (!dir.isEmpty() && currentEngine() == Engine::SQLite) {
        QDir().mkpath(dir);
        SaveReportPdf(pages, dir + "/" + layout + ".pdf");
    }
}

void TestPatientsMasters::roomsBasicsScreen()
{
    TestDatabase t;
    RoomsBasicsScreen screen(t.db(), t.session());
    screen.show();
    auto* typeId = screen.findChild<QLineEdit*>("typeId");
    auto* save = screen.findChild<QPushButton*>("save");
    // The empty database proposes type number 1.
    QCOMPARE(typeId->text(), QStringLiteral("1"));

    // A ward typed on the first tab.
    QTest::keyClicks(screen.findChild<QLineEdit*>("typeName"), "Women's Ward");
    save->click();
    // No message was shown, so the save went through.
    QVERIFY(m_prompt.shown.isEmpty());
    QCOMPARE(nameOf(t.db(), "RoomTypes", "RoomType", "RTID", 1), QStringLiteral("Women's Ward"));

    // A room on the second tab: it gets a bed of its name.
    screen.tabs()->setCurrentIndex(RoomsBasicsScreen::RoomsTab);
    auto* roomType = screen.findChild<QComboBox*>("roomType");
    // The one ward typed above is the only type offered, and its first room is proposed as number
    // 1.
    QCOMPARE(roomType->count(), 1);
    QCOMPARE(screen.findChild<QLineEdit*>("roomId")->text(), QStringLiteral("1"));
    screen.findChild<QLineEdit*>("roomName")->setText("W-1");
    screen.findChild<QLineEdit*>("charges")->setText("900");
    // Saving the room also writes a bed named W-1.
    save->click();
    QVERIFY(m_prompt.shown.isEmpty());
    QCOMPARE(CountRecords(t.db(), "Beds", "BedRefName = 'W-1'"), 1);
    // Saving it again with new charges adds no second bed.
    screen.findChild<QLineEdit*>("charges")->setText("1100");
    // The second save updates the room rather than adding one: there is still one bed, and the
    // charges are now 1100.
    save->click();
    QCOMPARE(CountRecords(t.db(), "Beds", {}), 1);
    QCOMPARE(LookupValue(t.db(), "Rooms", "Charges", "RoomID = 1").toDouble(), 1100.0);

    // Double-click a room row: it is loaded for editing.
    screen.findChild<QPushButton*>("clear")->click();
    auto* roomsGrid = screen.findChild<QTableView*>("roomsGrid");
    QCOMPARE(roomsGrid->model()->rowCount(), 1);
    screen.editRow(roomsGrid->model()->index(0, 3));
    QCOMPARE(screen.loadedRoom().id, 1);
    QCOMPARE(screen.findChild<QLineEdit*>("roomName")->text(), QStringLiteral("W-1"));
    QCOMPARE(screen.findChild<QLineEdit*>("charges")->text(), QStringLiteral("1100"));

    // A bed without a name is refused with the field's message and focus.
    screen.tabs()->setCurrentIndex(RoomsBasicsScreen::BedsTab);
    QCOMPARE(screen.findChild<QComboBox*>("bedRoom")->count(), 1);
    // Bed 1 exists, so bed number 2 is proposed. Saving without a name shows one message and moves
    // focus to bedName.
    QCOMPARE(screen.findChild<QLineEdit*>("bedId")->text(), QStringLiteral("2"));
    save->click();
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown.first().text, QStringLiteral("Enter Bed Refenece Name Please."));
    QCOMPARE(screen.focusWidget(), screen.findChild<QLineEdit*>("bedName"));

    // Deleting the ward refuses while it has rooms; the question is never asked.
    screen.tabs()->setCurrentIndex(RoomsBasicsScreen::TypesTab);
    // The ward has room 1, so delete shows the refusal without asking the question.
    screen.findChild<QTableView*>("typesGrid")->selectRow(0);
    screen.findChild<QPushButton*>("delete")->click();
    QCOMPARE(m_prompt.shown.last().text, QStringLiteral("The selected room Type is in use. Cannot delete it."));
    QVERIFY(m_prompt.asked.isEmpty());

    // The bed can go after "Yes".
    screen.tabs()->setCurrentIndex(RoomsBasicsScreen::BedsTab);
    screen.findChild<QTableView*>("bedsGrid")->selectRow(0);
    // The one scripted answer is Yes: the question is asked once, and the only bed is deleted.
    m_prompt.answers = {true};
    screen.findChild<QPushButton*>("delete")->click();
    QCOMPARE(m_prompt.asked, QStringList({"Do you want to delete this record?"}));
    QCOMPARE(CountRecords(t.db(), "Beds", {}), 0);
}

void TestPatientsMasters::roomsBasicsScreenShot()
{
    // Screenshots are written only to the WARDEX_SCREENSHOTS folder on SQLite; otherwise the test
    // is skipped.
    const QString out = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (out.isEmpty() || currentEngine() != Engine::SQLite)
        QSKIP("set WARDEX_SCREENSHOTS to a folder to write screenshots");
    TestDatabase t;
    buildHospital(t);
    RoomsBasicsScreen screen(t.db(), t.session());
    screen.resize(1100, 560);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.tabs()->setCurrentIndex(RoomsBasicsScreen::RoomsTab);
    // The first room is loaded for editing, so the picture shows a filled form before the beds tab
    // is grabbed.
    screen.editRow(screen.findChild<QTableView*>("roomsGrid")->model()->index(0, 3));
    QDir().mkpath(out);
    screen.grab().save(out + "/rooms-basics.png");
    screen.tabs()->setCurrentIndex(RoomsBasicsScreen::BedsTab);
    screen.grab().save(out + "/rooms-basics-beds.png");
}

WARDEX_TEST_MAIN(TestPatientsMasters)
#include "tst_patients_masters.moc"
