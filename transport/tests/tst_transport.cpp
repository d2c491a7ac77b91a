/*
 * Qt tests of TransportDesk and TransportScreen, each run on a fresh TestDatabase. init seeds one
 * staff category, driver and guard types, three staff, one vehicle type and one vehicle. The tests
 * cover the driver category read from DefOptions, the exact refusal messages of every save, id
 * allocation for new rows, the order deletions must follow while rows are in use, the three
 * reports, and the screen's handling of an older emergency. The last test checks that picture
 * buttons still draw with no icon theme at all.
 */
#include "ReportOutput.h"
#include "TestDatabase.h"
#include "TransportDesk.h"
#include "TransportScreen.h"

#include "Prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// Vehicle types, vehicles and drivers, the day's routes and the emergencies on them.
class TestTransport : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // A new database for each test, so every test starts from exactly the rows below and the
        // ids they give.
        m_tdb = std::make_unique<TestDatabase>();
        db().exec("insert into StaffCateg (CID, CategName) values (1, 'Support')");
        // Type 3 has two staff (EIDs 1 and 2) and type 5 has one (EID 3); driverCategory_data's
        // expected counts rest on this.
        db().exec("insert into StaffType (TypID, CID, TypeName) values (3, 1, 'Drivers'),"
                  " (5, 1, 'Guards')");
        // The doubled quote is SQL escaping, so the stored name is Akram O'Shea, which is what the
        // vehicles report must print.
        db().exec("insert into Staff (EID, EmpName, TypID, CID, act, ContactNo1) values"
                  " (1, 'Akram O''Shea', 3, 1, 1, '0300-1'), (2, 'Bashir', 3, 1, 1, '0300-2'),"
                  " (3, 'Gul', 5, 1, 1, '0300-3')");
        TransportDesk t(db());
        qint64 type = 0;
        // An empty result means the save succeeded, and the new id is written back into type (0
        // becomes 1).
        QVERIFY(!t.saveType(type, "Ambulance", false));
        QCOMPARE(type, 1);
        TransportDesk::Vehicle v{0, type, " LEA-123 ", "Ambulance 1", 1};
        QVERIFY(!t.saveVehicle(v, false));
        QCOMPARE(v.id, 1);
    }
    void cleanup() { m_tdb.reset(); }

    void driverCategory_data();
    void driverCategory();
    void savesRefuseWhatIsMissing();
    void newRowsNeverOverwriteAnother();
    void inUseRefusals();
    void routesOfTheDayAndReports();
    void screenKeepsAnOlderEmergencysRoute();
    void pictureButtonsShowWithoutAnIconTheme();

private:
    Database& db() { return m_tdb->db(); }
    Session& session() { return m_tdb->session(); }
    std::unique_ptr<TestDatabase> m_tdb;
};

void TestTransport::driverCategory_data()
{
    // stored is the DefOptions Valu2 text, category the type the desk should pick, and drivers how
    // many staff it then lists.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<qint64>("category");
    QTest::addColumn<int>("drivers");
    // With nothing stored, "0", or an id with no type row (9), the desk falls back to type 3; "5
    // Guards" yields 5 and its one staff member.
    QTest::newRow("none stored: the first type") << QVariant() << qint64(3) << 2;
    QTest::newRow("a new database's 0") << QVariant("0") << qint64(3) << 2;
    QTest::newRow("a deleted type") << QVariant("9      Cooks") << qint64(3) << 2;
    QTest::newRow("guards") << QVariant("5      Guards") << qint64(5) << 1;
}

void TestTransport::driverCategory()
{
    QFETCH(QVariant, stored);
    // Written before the desk is built, so the desk sees it from the start.
    db().exec("update DefOptions set Valu2 = ? where SNO = 1", {stored});
    TransportDesk t(db());
    QTEST(t.driverCategory(), "category");
    QFETCH(int, drivers);
    QCOMPARE(int(t.drivers().size()), drivers);
    // Takes the same "id, spaces, name" text as the stored option and keeps its leading number.
    t.setDriverCategory("5      Guards");
    QCOMPARE(t.driverCategory(), 5);
}

void TestTransport::savesRefuseWhatIsMissing()
{
    TransportDesk t(db());
    qint64 type = 0;
    // A name of only spaces counts as missing.
    QCOMPARE(t.saveType(type, "  ", false)->text, QString("Enter Type name please."));
    // Each vehicle lacks exactly one field: type 0, a blank registration number, an empty name,
    // driver 0. The messages are compared exactly as the desk words them.
    const QList<std::pair<TransportDesk::Vehicle, QString>> vehicles{
        {{0, 0, "R", "N", 1}, "Enter a valid Vehicle Type, Please."},
        {{0, 1, " ", "N", 1}, "Enter a valid Registration Number, Please."},
        {{0, 1, "R", "", 1}, "Enter vehicle Name, Please."},
        {{0, 1, "R", "N", 0}, "Select Driver name, Please."}};
    for (auto [v, message] : vehicles)
        QCOMPARE(t.saveVehicle(v, false)->text, message);
    // Vehicle 0 is refused first; once a vehicle is set, a blank name is refused next.
    TransportDesk::Route r{0, QDate(2016, 3, 5), 0, "City"};
    QCOMPARE(t.saveRoute(r, false)->text, QString("Enter a valid Vehicle  Please."));
    r.vehicle = 1;
    r.name = " ";
    QCOMPARE(t.saveRoute(r, false)->text, QString("Enter Active Rout Name, Please."));
    // Fields are id, date, vehicle, route, name and details; route 0 is refused before the details
    // are checked.
    TransportDesk::Emergency e{0, QDate(2016, 3, 5), 1, 0, "Fire", "x"};
    QCOMPARE(t.saveEmergency(e, false)->text, QString("Enter a valid Rout Name  Please."));
    e.route = 1;
    e.details = " ";
    QCOMPARE(t.saveEmergency(e, false)->text, QString("Enter Details, Please."));
    // Refused saves write no rows.
    QCOMPARE(db().scalar("select count(*) from ActRouts").toInt(), 0);
    QCOMPARE(db().scalar("select count(*) from Emergency").toInt(), 0);
}

// A vehicle saved from a number another workstation took a moment before gets the next one;
// only a loaded vehicle is updated. Names with quotes are stored as typed.
void TestTransport::newRowsNeverOverwriteAnother()
{
    TransportDesk t(db());
    // Carries id 1, already used, but the save is not an update, so the desk gives it the next id
    // (2) and vehicle 1 keeps its name and registration number.
    TransportDesk::Vehicle other{1, 1, "LEB-9", "O'Brien's van", 2};
    QVERIFY(!t.saveVehicle(other, false));
    QCOMPARE(other.id, 2);
    QCOMPARE(db().scalar("select VName from Vehicles where VID = 1").toString(),
             QString("Ambulance 1"));
    QCOMPARE(db().scalar("select RegNo from Vehicles where VID = 1").toString(),
             QString("LEA-123"));
    other.name = "Van 2";
    // As an update, row 2 is changed in place and no third row appears.
    QVERIFY(!t.saveVehicle(other, true));
    QCOMPARE(db().scalar("select VName from Vehicles where VID = 2").toString(), QString("Van 2"));
    QCOMPARE(db().scalar("select count(*) from Vehicles").toInt(), 2);
}

// Type, vehicle, route and emergency each depend on the one before, so each delete is refused
// until its dependents are gone, and removal must run from the emergency back to the type.
void TestTransport::inUseRefusals()
{
    TransportDesk t(db());
    QCOMPARE(t.deleteType(1)->text, QString("V. Type  is in use. Cannot delete it."));
    TransportDesk::Route r{0, QDate(2016, 3, 5), 1, "City"};
    // Fills r.id, which the emergency below refers to.
    QVERIFY(!t.saveRoute(r, false));
    QCOMPARE(t.canDeleteVehicle(1)->text, QString("Vehicle ID is in use. Cannot delete it."));
    TransportDesk::Emergency e{0, QDate(2016, 3, 5), 1, r.id, "Accident", "Ring road"};
    QVERIFY(!t.saveEmergency(e, false));
    QCOMPARE(t.canDeleteRoute(r.id)->text, QString("Rout is in use. Cannot delete it."));
    t.deleteEmergency(e.id);
    QVERIFY(!t.canDeleteRoute(r.id));
    t.deleteRoute(r.id);
    QVERIFY(!t.canDeleteVehicle(1));
    t.deleteVehicle(1);
    QVERIFY(!t.deleteType(1));
    QCOMPARE(db().scalar("select count(*) from VehType").toInt(), 0);
}

void TestTransport::routesOfTheDayAndReports()
{
    TransportDesk t(db());
    const QDate day(2016, 3, 5);
    // b is a day earlier, so routesOf(day) returns only a; each entry's second member is the route
    // name.
    TransportDesk::Route a{0, day, 1, "Ring Road"}, b{0, day.addDays(-1), 1, "Canal"};
    QVERIFY(!t.saveRoute(a, false));
    QVERIFY(!t.saveRoute(b, false));
    QCOMPARE(t.routesOf(day).size(), 1);
    QCOMPARE(t.routesOf(day).first().second, QString("Ring Road"));
    TransportDesk::Emergency e{0, day, 1, a.id, "Accident", "Two hurt, taken to casualty"};
    QVERIFY(!t.saveEmergency(e, false));
    // A vehicle without its driver row is left out of the lists.
    db().exec("insert into Vehicles (VID, VTID, RegNo, VName, DrID) values (7, 1, 'X', 'Spare',"
              " null)");
    // Vehicle 7 has no driver row, so each report has a single detail row.
    const ReportPages vehicles = t.vehiclesReport(session());
    const ReportPages routes = t.routesReport(session(), day);
    const ReportPages emergencies = t.emergenciesReport(session(), day);
    QCOMPARE(vehicles.pages.first().detailRows(), 1);
    QCOMPARE(routes.pages.first().detailRows(), 1);
    QCOMPARE(emergencies.pages.first().detailRows(), 1);
    const QStringList v = vehicles.pages.first().texts();
    // The driver's name and contact number come from the Staff row that DrID points to.
    for (const char* s : {"VEHICLES LIST", "Type ", "Reg. #", "LEA-123", "Akram O'Shea", "TOTAL:"})
        QVERIFY2(v.contains(s), s);
    const QStringList r = routes.pages.first().texts();
    for (const char* s : {"ACTIVE ROUTS", "Dated : 05 - Mar - 2016", "Ring Road", "0300-1"})
        QVERIFY2(r.contains(s), s);
    const QStringList em = emergencies.pages.first().texts();
    for (const char* s : {"EMERGENCY ENTERTAINED", "Accident", "Contact #"})
        QVERIFY2(em.contains(s), s);
    // PDFs are written only when WARDEX_PDF_DIR is set, one file per report and database engine.
    const QString dir = qEnvironmentVariable("WARDEX_PDF_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString engine = engineName(m_tdb->engine());
        SaveReportPdf(vehicles, dir + "/vehicles-" + engine + ".pdf");
        SaveReportPdf(routes, dir + "/active-routs-" + engine + ".pdf");
        SaveReportPdf(emergencies, dir + "/emergencies-" + engine + ".pdf");
    }
}

// The screen saves through the service, lists what it saved, and an emergency of an older day
// keeps its own route though "Rout :" lists only today's.
void TestTransport::screenKeepsAnOlderEmergencysRoute()
{
    TransportDesk t(db());
    // Three days back, so the route is not among today's and cmbRoute starts empty.
    const QDate old = QDate::currentDate().addDays(-3);
    TransportDesk::Route r{0, old, 1, "Old Road"};
    QVERIFY(!t.saveRoute(r, false));
    TransportDesk::Emergency e{0, old, 1, r.id, "Fall", "Carried home"};
    QVERIFY(!t.saveEmergency(e, false));
    // The screen's prompts go to the scripted object; removed again at the end so later tests are
    // unaffected.
    ScriptedPrompt prompt;
    Prompt::install(&prompt);
    TransportScreen screen(db(), session());
    auto field = [&](const char* name) { return screen.findChild<QLineEdit*>(name); };
    field("txtRegNo")->setText("LEC-77");
    field("txtVName")->setText("Ambulance 2");
    // Picking a driver lets the save pass the driver check; type and registration come from the
    // form.
    screen.findChild<QComboBox*>("cmbDriver")->setCurrentIndex(1);
    QVERIFY(screen.saveVehicle());
    // init's vehicle plus the one just saved.
    QCOMPARE(screen.vehiclesGrid()->rowCount(), 2);
    // Lists take no typing; Enter moves on.
    auto* type = screen.findChild<QComboBox*>("cmbType");
    QTest::keyClick(type, Qt::Key_Z);
    QCOMPARE(type->currentIndex(), 0);
    QCOMPARE(screen.findChild<QComboBox*>("cmbRoute")->count(), 0); // no route today
    auto* day = screen.findChild<QDateEdit*>("dtEmDay");
    // Setting the emergency day lists that day's emergencies in the grid.
    day->setDate(old);
    auto* grid = screen.findChild<QTableWidget*>("grdEmergencies");
    QCOMPARE(grid->rowCount(), 1);
    // Loading puts the emergency's own route into cmbRoute even though today's list is empty, so
    // saving keeps its RID and updates the one row instead of adding another.
    screen.loadEmergency(0);
    QCOMPARE(screen.findChild<QComboBox*>("cmbRoute")->currentData().toLongLong(), r.id);
    screen.findChild<QPlainTextEdit*>("txtDetails")->setPlainText("Carried home, then ward");
    QVERIFY(screen.saveEmergency());
    QCOMPARE(db().scalar("select count(*) from Emergency").toInt(), 1);
    QCOMPARE(db().scalar("select RID from Emergency").toLongLong(), r.id);
    // Screenshots are saved only when WARDEX_SCREENSHOTS is set, taken on the Vehicles tab.
    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!dir.isEmpty()) {
        screen.pages()->setCurrentIndex(1);
        screen.resize(1000, 640);
        screen.grab().save(dir + "/vehicles-" + engineName(m_tdb->engine()) + ".png");
    }
    Prompt::install(nullptr);
}

void TestTransport::pictureButtonsShowWithoutAnIconTheme()
{
    // A desktop with no icon theme at all, as a bare installation has.
    const QString theme = QIcon::themeName();
    const QStringList paths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(QString());
    TransportScreen screen(db(), session());
    screen.resize(1000, 640);
    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    int pictures = 0;
    for (int page = 0; page < screen.pages()->count(); ++page) {
        screen.pages()->setCurrentIndex(page);
        // A button without text is a picture button; each must give a non-null 16x16 pixmap with
        // at least one pixel that is not fully transparent, and a failure is reported by its
        // tooltip.
        for (QPushButton* b : screen.pages()->widget(page)->findChildren<QPushButton*>()) {
            if (!b->text().isEmpty())
                continue;
            ++pictures;
            const QImage shown = b->icon().pixmap(16, 16).toImage();
            QVERIFY2(!shown.isNull(), qPrintable(b->toolTip()));
            // Something is drawn: not every pixel is see-through.
            bool drawn = false;
            for (int y = 0; y < shown.height() && !drawn; ++y)
                for (int x = 0; x < shown.width() && !drawn; ++x)
                    drawn = qAlpha(shown.pixel(x, y)) > 0;
            QVERIFY2(drawn, qPrintable(b->toolTip()));
        }
        // Only one engine saves these screenshots, since they do not depend on the database.
        if (!dir.isEmpty() && m_tdb->engine() == Engine::SQLite)
            screen.grab().save(dir + "/transport-no-theme-" + QString::number(page) + ".png");
    }
    // The Basics tab's four and the load command of Vehicles, Active Routs and Emergency.
    QCOMPARE(pictures, 7);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);
}

WARDEX_TEST_MAIN(TestTransport)
#include "tst_transport.moc"
