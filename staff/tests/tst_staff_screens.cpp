/*
 * Drives the Employee Registration, Employee Search and Staff Basics screens the way a user would.
 * Each test builds a screen on a fresh TestDatabase, finds child widgets by object name, sets
 * their text or clicks them, and then checks both the widgets and the stored rows. Message boxes
 * and questions go through Prompt. init installs a fresh ScriptedPrompt before every test, and
 * cleanup uninstalls it. The prompt records shown messages in shown and questions in asked, and
 * answers questions from answers. That list must be filled before the click that asks, or the
 * question gets no scripted reply.
 */
#include "EmployeeRegistrationScreen.h"
#include "EmployeeSearchScreen.h"
#include "Prompt.h"
#include "Routines.h"
#include "StaffBasicsScreen.h"
#include "StaffFixture.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

using namespace wdx;
using namespace wdx::test;

// What a person sees on "Employee Registration", "Employee Search" and "Staff Basics".
class TestStaffScreens : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so shown, asked and answers start empty every time.
    void init()
    {
        m_prompt = ScriptedPrompt();
        Prompt::install(&m_prompt);
    }
    // Uninstalls after each test so nothing outside the test keeps using the scripted prompt.
    void cleanup() { Prompt::install(nullptr); }
    void savedEmployeeShowsTheAssignedNumber();
    void checksFocusTheirField();
    void departedEmployeeIsReadOnlyUntilReactivated();
    void consultantShowsFeeAndDetails();
    void commandsFollowRights();
    void missingDepartmentsCloseTheScreen();
    void nextAndPrevStayInRange();
    void departmentsAttachFromTheGrids();
    void searchFiltersAndInserts();
    void designationWithoutCategoryGoesToCategories();
    void registrationWithPhotograph();

private:
    // Looks a widget up by object name. A missing name stops the whole run with qFatal instead of
    // dereferencing null later.
    template <typename T> static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(QLatin1String(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }
    ScriptedPrompt m_prompt;
};

namespace {
// Fills only the employee name and father name, the two text fields these tests need before Save
// succeeds with the other defaults. checksFocusTheirField shows the father name is required.
void fillMinimum(EmployeeRegistrationScreen& s, const QString& name)
{
    s.findChild<QLineEdit*>("EmpName")->setText(name);
    s.findChild<QLineEdit*>("Fname")->setText("Rashid Ahmed");
}
} // namespace

void TestStaffScreens::savedEmployeeShowsTheAssignedNumber()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService service(t.db(), t.session());
    StaffRecord used = doctorRecord();
    // Saving and then removing an employee uses up number 1. The screen still proposes 1, but the
    // save must assign 2.
    QVERIFY(!service.save(used, true));
    QVERIFY(!service.remove(used.eid));

    EmployeeRegistrationScreen s(t.db(), t.session());
    QCOMPARE(child<QLineEdit>(&s, "EmployeeID")->text(), QStringLiteral("1"));
    QCOMPARE(child<QComboBox>(&s, "Gender")->currentText(), QStringLiteral("Male"));
    QCOMPARE(child<QComboBox>(&s, "BPS")->currentText(), QStringLiteral("10"));
    QCOMPARE(child<QComboBox>(&s, "Category")->count(), 2);
    // ListEntryText builds the combo text from an id and a name, here entry 1 "Medical".
    QCOMPARE(child<QComboBox>(&s, "Category")->currentText(), ListEntryText(1, "Medical"));
    QCOMPARE(child<QComboBox>(&s, "StaffType")->currentText(), ListEntryText(1, "Doctors"));
    QCOMPARE(child<QComboBox>(&s, "Designation")->count(), 2);
    fillMinimum(s, "Kamran O'Connor");
    child<QPushButton>(&s, "Save")->click();
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown[0].text, QStringLiteral("Record Saved."));
    QCOMPARE(m_prompt.shown[0].title, QStringLiteral("Save"));
    // After a save, the EmployeeID field shows the number actually assigned, not the one proposed.
    QCOMPARE(child<QLineEdit>(&s, "EmployeeID")->text(), QStringLiteral("2"));
    QCOMPARE(child<QLineEdit>(&s, "CNIC")->text(), QStringLiteral("00000-0000000-0"));
    QCOMPARE(s.loadedId(), 2);

    // Saving again updates the same employee.
    child<QLineEdit>(&s, "Address")->setText("House 9, Street 4");
    child<QPushButton>(&s, "Save")->click();
    // The second save updated the loaded employee: still one Staff row, with the new address.
    QCOMPARE(CountRecords(t.db(), "Staff", {}), 1);
    QCOMPARE(service.load(2)->address, QStringLiteral("House 9, Street 4"));

    // Loading by number with Enter.
    child<QPushButton>(&s, "Clear")->click();
    // Clear proposes 3, the number after the saved employee 2.
    QCOMPARE(child<QLineEdit>(&s, "EmployeeID")->text(), QStringLiteral("3"));
    child<QLineEdit>(&s, "EmployeeID")->setText("2");
    emit child<QLineEdit>(&s, "EmployeeID")->returnPressed();
    QCOMPARE(child<QLineEdit>(&s, "EmpName")->text(), QStringLiteral("Kamran O'Connor"));
    // A number nobody has clears the screen and keeps the number typed.
    child<QLineEdit>(&s, "EmployeeID")->setText("77");
    emit child<QLineEdit>(&s, "EmployeeID")->returnPressed();
    QCOMPARE(child<QLineEdit>(&s, "EmpName")->text(), QString());
    QCOMPARE(child<QLineEdit>(&s, "EmployeeID")->text(), QStringLiteral("77"));
}

void TestStaffScreens::checksFocusTheirField()
{
    TestDatabase t;
    addStaffMasters(t.db());
    EmployeeRegistrationScreen s(t.db(), t.session());
    s.show();
    // The window must be exposed, or focusWidget cannot report which field received focus.
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    child<QLineEdit>(&s, "EmpName")->setText("Someone");
    child<QPushButton>(&s, "Save")->click();
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown[0].text, QStringLiteral("Enter Employee Father Name Please."));
    QCOMPARE(m_prompt.shown[0].title, QStringLiteral("Father Name"));
    // A failed check moves focus to the field it complained about, and nothing is written.
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&s, "Fname"));
    QCOMPARE(CountRecords(t.db(), "Staff", {}), 0);
}

void TestStaffScreens::departedEmployeeIsReadOnlyUntilReactivated()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService service(t.db(), t.session());
    StaffRecord r = doctorRecord();
    QVERIFY(!service.save(r, true));
    EmployeeRegistrationScreen s(t.db(), t.session());
    s.loadEmployee(r.eid);
    auto* status = child<QCheckBox>(&s, "Status");
    QCOMPARE(status->text(), QStringLiteral("Employee is Active"));
    // The departure date can only be edited once the employee is switched off.
    QVERIFY(!child<QWidget>(&s, "DepartureDate")->isEnabled());

    // Unticking only changes the label; nothing is stored until ChangeStatus is clicked and the
    // question is answered yes. With empty remarks, the stored remark becomes "De-Activated".
    status->setChecked(false);
    QCOMPARE(status->text(), QStringLiteral("Employee is OFF"));
    child<QLineEdit>(&s, "DepartureRemarks")->clear();
    m_prompt.answers = {true};
    child<QPushButton>(&s, "ChangeStatus")->click();
    QCOMPARE(m_prompt.asked, QStringList{"Do you want to de-activate this employee?"});
    QVERIFY(!service.load(r.eid)->active);
    QCOMPARE(service.load(r.eid)->departureRem, QStringLiteral("De-Activated"));

    // Reloading shows the inactive state: every editing command is disabled, and only ChangeStatus
    // stays usable.
    s.loadEmployee(r.eid);
    for (const char* name : {"Save", "Print", "PhotoLoad", "PhotoSave", "PhotoDelete", "CardLoad",
                             "Attach", "AttachAll", "Detach", "DetachAll"})
        QVERIFY2(!child<QPushButton>(&s, name)->isEnabled(), name);
    QVERIFY(child<QPushButton>(&s, "ChangeStatus")->isEnabled());

    status->setChecked(true);
    m_prompt.answers = {true};
    child<QPushButton>(&s, "ChangeStatus")->click();
    QCOMPARE(m_prompt.asked.last(), QStringLiteral("Do you want to re-activate this employee?"));
    const auto back = service.load(r.eid);
    QVERIFY(back->active);
    // Re-activation clears the departure date and enables the editing commands again.
    QVERIFY(!back->doDep.isValid());
    QVERIFY(child<QPushButton>(&s, "Save")->isEnabled());
    QVERIFY(child<QPushButton>(&s, "PhotoLoad")->isEnabled());
}

void TestStaffScreens::consultantShowsFeeAndDetails()
{
    TestDatabase t;
    addStaffMasters(t.db());
    EmployeeRegistrationScreen s(t.db(), t.session());
    auto* box = child<QCheckBox>(&s, "IsConsultant");
    // The box reads "Yes" or "No", and the fee field and AddDetails are shown only while it is
    // ticked.
    QCOMPARE(box->text(), QStringLiteral("No"));
    QVERIFY(child<QLineEdit>(&s, "CFee")->isHidden());
    QVERIFY(child<QPushButton>(&s, "AddDetails")->isHidden());
    box->setChecked(true);
    QCOMPARE(box->text(), QStringLiteral("Yes"));
    QVERIFY(!child<QLineEdit>(&s, "CFee")->isHidden());
    QVERIFY(!child<QPushButton>(&s, "AddDetails")->isHidden());
    child<QLineEdit>(&s, "CFee")->setText("1200");
    fillMinimum(s, "Dr. Consultant");
    child<QPushButton>(&s, "Save")->click();
    // Saving a consultant does not attach departments. AttachAll then attaches them, and
    // department 2 lists the consultant with the 1200 fee.
    QCOMPARE(ConsultantsOfDepartment(t.db(), 1).size(), 0); // not attached yet
    QVERIFY(child<QPushButton>(&s, "AttachAll")->isEnabled());
    child<QPushButton>(&s, "AttachAll")->click();
    const auto list = ConsultantsOfDepartment(t.db(), 2);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].cFee, 1200.0);
    // Unticking makes the saved fee 0.
    box->setChecked(false);
    child<QPushButton>(&s, "Save")->click();
    QCOMPARE(t.db().scalar("select CFee from Staff").toDouble(), 0.0);
}

void TestStaffScreens::commandsFollowRights()
{
    TestDatabase t;
    addStaffMasters(t.db());
    // Only the Rvw flag of entry 9 is set, so Save, Print and Delete are disabled on registration.
    t.session().Rights.clear();
    t.session().Rights.set(9, Flag::Rvw, true);
    EmployeeRegistrationScreen s(t.db(), t.session());
    for (const char* name : {"Save", "Print", "Delete"})
        QVERIFY2(!child<QPushButton>(&s, name)->isEnabled(), name);
    fillMinimum(s, "No Rights");
    // The command checks the right again when it runs.
    QMetaObject::invokeMethod(&s, "save");
    QCOMPARE(CountRecords(t.db(), "Staff", {}), 0);
    QVERIFY(m_prompt.shown.isEmpty());

    // On Staff Basics the same rights leave Print enabled but Save disabled, and calling save()
    // directly stores nothing.
    StaffBasicsScreen basics(t.db(), t.session());
    QVERIFY(!child<QPushButton>(&basics, "Save")->isEnabled());
    QVERIFY(child<QPushButton>(&basics, "Print")->isEnabled());
    basics.findChild<QLineEdit*>("CategName")->setText("Sneaky");
    basics.save();
    QCOMPARE(CountRecords(t.db(), "StaffCateg", "CategName = 'Sneaky'"), 0);
}

void TestStaffScreens::missingDepartmentsCloseTheScreen()
{
    TestDatabase t;
    QStringList opened;
    // The callback records which screen and page checkMasters asks to open, as "id/page".
    EmployeeRegistrationScreen s(t.db(), t.session(), [&](QWidget*, const QString& id, int page) {
        opened << id + "/" + QString::number(page);
    });
    // With an empty database, departments are the first missing master, so Departments page 0 is
    // requested.
    QVERIFY(!s.checkMasters());
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown[0].text, QStringLiteral("Enter Departments please."));
    QCOMPARE(m_prompt.shown[0].title, QStringLiteral("Departments"));
    QCOMPARE(opened, QStringList{"Departments/0"});

    t.db().exec("insert into Departments (DepID, DepName) values (1, 'OPD')");
    t.db().exec("insert into StaffCateg (CID, CategName) values (1, 'Medical')");
    // Once a department and a category exist, duty types are next, so Staff Basics page 1 is
    // requested.
    QVERIFY(!s.checkMasters());
    QCOMPARE(m_prompt.shown.last().text, QStringLiteral("Enter DutyType please."));
    QCOMPARE(opened.last(), QStringLiteral("StaffBasics/1"));
}

void TestStaffScreens::nextAndPrevStayInRange()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService service(t.db(), t.session());
    for (const char* n : {"One", "Two", "Three"}) {
        StaffRecord r = doctorRecord(n);
        QVERIFY(!service.save(r, true));
    }
    EmployeeRegistrationScreen s(t.db(), t.session());
    s.loadEmployee(2);
    // Next from 2 reaches 3, and Next at the last employee stays on 3. Three Prev clicks from 3
    // stop at 1 instead of running past it.
    child<QPushButton>(&s, "Next")->click();
    QCOMPARE(child<QLineEdit>(&s, "EmpName")->text(), QStringLiteral("Three"));
    child<QPushButton>(&s, "Next")->click();
    QCOMPARE(child<QLineEdit>(&s, "EmployeeID")->text(), QStringLiteral("3"));
    child<QPushButton>(&s, "Prev")->click();
    child<QPushButton>(&s, "Prev")->click();
    child<QPushButton>(&s, "Prev")->click();
    QCOMPARE(child<QLineEdit>(&s, "EmployeeID")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>(&s, "EmpName")->text(), QStringLiteral("One"));
}

void TestStaffScreens::departmentsAttachFromTheGrids()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService service(t.db(), t.session());
    StaffRecord r = doctorRecord();
    r.isConsultant = true;
    QVERIFY(!service.save(r, true));
    EmployeeRegistrationScreen s(t.db(), t.session());
    s.loadEmployee(r.eid);
    auto* free = child<QTableView>(&s, "Departments");
    auto* attached = child<QTableView>(&s, "AttachedDepartments");
    // All three departments start free, and Detach is disabled while none is attached.
    QCOMPARE(free->model()->rowCount(), 3);
    QVERIFY(!child<QPushButton>(&s, "Detach")->isEnabled());
    free->setCurrentIndex(free->model()->index(1, 1));
    // Attaching moves the row across and writes it at once, so department 2 lists the consultant.
    child<QPushButton>(&s, "Attach")->click();
    QCOMPARE(free->model()->rowCount(), 2);
    QCOMPARE(attached->model()->rowCount(), 1);
    QCOMPARE(ConsultantsOfDepartment(t.db(), 2).size(), 1);
    child<QPushButton>(&s, "AttachAll")->click();
    QCOMPARE(attached->model()->rowCount(), 3);
    // AttachAll disables itself once no free department is left.
    QVERIFY(!child<QPushButton>(&s, "AttachAll")->isEnabled());
    attached->setCurrentIndex(attached->model()->index(0, 1));
    child<QPushButton>(&s, "Detach")->click();
    QCOMPARE(attached->model()->rowCount(), 2);
    child<QPushButton>(&s, "DetachAll")->click();
    // DetachAll removes every DepReg row and returns all three departments to the free grid.
    QCOMPARE(CountRecords(t.db(), "DepReg", {}), 0);
    QCOMPARE(free->model()->rowCount(), 3);
}

void TestStaffScreens::searchFiltersAndInserts()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService service(t.db(), t.session());
    for (const char* n : {"Sara Malik", "Umar O'Dell", "Zainab Ali"}) {
        StaffRecord r = doctorRecord(n);
        QVERIFY(!service.save(r, true));
    }
    EmployeeSearchScreen s(t.db(), t.session());
    QCOMPARE(s.resultCount(), 3);
    // "o'd" finds only "Umar O'Dell", so the name filter ignores case and accepts an apostrophe.
    child<QLineEdit>(&s, "Name")->setText("o'd");
    QCOMPARE(s.resultCount(), 1);
    child<QLineEdit>(&s, "Name")->clear();
    auto* category = child<QComboBox>(&s, "Category");
    category->setCurrentIndex(category->findData(2));
    // Choosing category 2 leaves no matches and refills the designation list with that category's
    // entries plus a blank.
    QCOMPARE(s.resultCount(), 0);
    QCOMPARE(child<QComboBox>(&s, "Designation")->count(), 2); // blank and "Accountant"
    category->setCurrentIndex(category->findData(1));
    QCOMPARE(s.resultCount(), 3);

    // Insert emits inserted with the employee number of the current row; row 1 holds employee 2.
    QSignalSpy spy(&s, &EmployeeSearchScreen::inserted);
    auto* grid = child<QTableView>(&s, "Results");
    grid->setCurrentIndex(grid->model()->index(1, 1));
    child<QPushButton>(&s, "Insert")->click();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toLongLong(), 2);
}

void TestStaffScreens::designationWithoutCategoryGoesToCategories()
{
    TestDatabase t;
    StaffBasicsScreen s(t.db(), t.session());
    // On an empty database, saving a designation on page 3 reports the missing category and
    // switches to page 0.
    s.setPage(3);
    child<QLineEdit>(&s, "Designation")->setText("Registrar");
    child<QPushButton>(&s, "Save")->click();
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown[0].text,
             QStringLiteral("Please enter staff category first to save any designation."));
    QCOMPARE(m_prompt.shown[0].title, QStringLiteral("Category?"));
    QCOMPARE(s.page(), 0);

    child<QLineEdit>(&s, "CategName")->setText("Medical");
    child<QPushButton>(&s, "Save")->click();
    // Saving a category refreshes both its grid and the category combo on the designation page.
    QCOMPARE(s.grid(0)->model()->rowCount(), 1);
    QCOMPARE(child<QComboBox>(&s, "DesigCategory")->count(), 1);
    // Double-clicking a row loads it for editing; saving renames, no new row.
    s.loadRow(0);
    child<QLineEdit>(&s, "CategName")->setText("Medical Staff");
    child<QPushButton>(&s, "Save")->click();
    QCOMPARE(CountRecords(t.db(), "StaffCateg", {}), 1);
    QCOMPARE(t.db().scalar("select CategName from StaffCateg").toString(),
             QStringLiteral("Medical Staff"));
}

void TestStaffScreens::registrationWithPhotograph()
{
    TestDatabase t;
    addStaffMasters(t.db());
    StaffService service(t.db(), t.session());
    StaffRecord r = doctorRecord(QStringLiteral("Dr. Sara O'Malik"));
    r.isConsultant = true;
    r.cFee = 1500;
    r.remarks = QStringLiteral("Cardiology unit");
    QVERIFY(!service.save(r, true));
    service.attach(r.eid, {1, 3});
    QTemporaryDir dir;
    const QString photo = dir.filePath("sara.png");
    const QString card = dir.filePath("card.png");
    {
        QFile f(photo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(picturePng(300, 400));
        QFile c(card);
        QVERIFY(c.open(QIODevice::WriteOnly));
        c.write(picturePng(430, 270));
    }
    EmployeeRegistrationScreen s(t.db(), t.session());
    // A fixed window size fixes the picture boxes, which gives the label sizes checked below.
    s.resize(1280, 860);
    s.loadEmployee(r.eid);
    s.usePictureFile(PictureKind::Photo, photo);
    s.usePictureFile(PictureKind::IdCard, card);
    QVERIFY(m_prompt.shown.isEmpty());
    // Portrait photograph: the box's full height; landscape card: the box's full width.
    QCOMPARE(child<QLabel>(&s, "Photo")->size(), QSize(102, 136));
    QCOMPARE(child<QLabel>(&s, "CardPicture")->size(), QSize(301, 189));

    // A file that is not a picture is refused and the shown picture stays.
    const QString junk = dir.filePath("junk.jpg");
    {
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("plain text");
    }
    // The text file is refused with a message; the stored photograph is still the 300 by 400
    // picture.
    s.usePictureFile(PictureKind::Photo, junk);
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown[0].text, QStringLiteral("The file is not a picture."));
    QCOMPARE(service.picture(r.eid, PictureKind::Photo), picturePng(300, 400));

    // The screenshot is taken only when WARDEX_SCREENSHOTS is set and the SQLite engine runs.
    if (!qEnvironmentVariableIsEmpty("WARDEX_SCREENSHOTS") && currentEngine() == Engine::SQLite) {
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QDir().mkpath("/tmp/staff-shots");
        QVERIFY(s.grab().save("/tmp/staff-shots/EmployeeRegistration.png"));
    }

    // Deleting the photograph asks first, and clears the box.
    m_prompt.answers = {true};
    child<QPushButton>(&s, "PhotoDelete")->click();
    QCOMPARE(m_prompt.asked.last(), QStringLiteral("Are you sure to delete this picture?"));
    QVERIFY(service.picture(r.eid, PictureKind::Photo).isEmpty());
    QVERIFY(child<QLabel>(&s, "Photo")->pixmap().isNull());
}

WARDEX_TEST_MAIN(TestStaffScreens)
#include "tst_staff_screens.moc"
