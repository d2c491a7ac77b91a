/*
 * Tests the main window frame: menus and the toolbar enabled by user rights and by which screens
 * are registered, commands checking the right again when run, timer posting that runs only on the
 * server, daily maintenance messages on the status bar, and the per-user printer queue. Printers
 * and PrinterScreen run against FakePrinters instead of the system's printers. Frame builds a
 * MainWindow with its settings files and a second connection that starts empty, and the tests that
 * need it open it.
 */
#include "Commands.h"
#include "Config.h"
#include "DailyMaintenance.h"
#include "MainScreen.h"
#include "MainWindow.h"
#include "PrinterScreen.h"
#include "Printers.h"
#include "Prompt.h"
#include "Report.h"
#include "ReportOutput.h"
#include "ReportPages.h"
#include "RightsService.h"
#include "Routines.h"
#include "ScreenRegistry.h"
#include "SettingsFiles.h"
#include "TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>

using namespace wdx;
using namespace wdx::test;

// The frame: menus, toolbar, main screen and the printer queue.
class TestShell : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Prompt::install(&m_prompt);
        m_prompt = ScriptedPrompt();
    }
    void cleanup() { Prompt::install(nullptr); }
    void userWithoutViewFlags();
    void toolbarReportsFollowsSection9Or2_data();
    void toolbarReportsFollowsSection9Or2();
    void commandsCheckTheirRightWhenRun_data();
    void commandsCheckTheirRightWhenRun();
    void screensNotBuiltYetAreDisabled();
    void availabilityFollowsRegistryAndUser();
    void clientTimerDoesNothing();
    void serverTimerPostsEveryTwelfthTick();
    void maintenanceShowsOnTheStatusBar_data();
    void maintenanceShowsOnTheStatusBar();
    void f6CyclesToTheFirstPrinter();
    void addingAPrinterTwiceIsRefused();
    void removingTheOnlyDefaultMarksTheFirst();
    void printerScreenAddsAndSetsDefault();
    void printerQueueReport();

private:
    ScriptedPrompt m_prompt;
};

namespace {

// Reports three fixed printer names. setSystemDefault records the chosen name and returns no
// error.
class FakePrinters : public PrinterPlatform {
public:
    QStringList installedPrinters() const override
    {
        return {"Front Desk", "Lab Laser", "Pharmacy Roll"};
    }
    std::optional<QString> setSystemDefault(const QString& name) override
    {
        systemDefault = name;
        return std::nullopt;
    }
    QString systemDefault;
};

// Members are built in declaration order, so files and connection exist before window receives
// them. The window is also destroyed first. A unique_ptr passed without std::move can only be
// taken by reference, so a connection assigned to f.connection later is the one the window sees.
struct Frame {
    explicit Frame(TestDatabase& t, const ScreenRegistry& screens)
        : files(t.settingsPath()), window(t.session(), files, connection, screens)
    {}
    SettingsFiles files;
    std::unique_ptr<Database> connection;
    MainWindow window;
};

} // namespace

void TestShell::userWithoutViewFlags()
{
    TestDatabase t;
    ScreenRegistry screens;
    // Clearing the rights leaves only the top menus "Mian" (as spelled in the table), "Database"
    // and "Help" enabled.
    t.session().Rights.clear();
    Frame f(t, screens);
    f.window.applyMenuState(ApplyMenuRights(t.session().Rights));
    for (const QString& menu : topMenus()) {
        const bool expected = menu == "Mian" || menu == "Database" || menu == "Help";
        QCOMPARE(f.window.menuAction(menu)->isEnabled(), expected);
    }
    // The second connection is opened before the main screen is shown.
    f.connection = t.openAnother();
    f.window.showMainScreen();
    // Only "Main", the separator after it and "Close" are on the toolbar.
    QStringList visible;
    for (QAction* a : f.window.toolbarActions())
        if (a->isVisible())
            visible << (a->isSeparator() ? "|" : a->objectName());
    // Only "Main" (M1), its separator and "Close" (M19) stay visible.
    QCOMPARE(visible, (QStringList{"M1", "|", "M19"}));
    for (const Command& c : mainScreenButtons())
        QCOMPARE(f.window.mainScreen()->button(c.caption)->isEnabled(), c.caption == "Close");
    const QString out = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!out.isEmpty()) {
        f.window.resize(1100, 700);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.window.grab().save(out + "/main-window-no-rights.png");
    }
}

void TestShell::toolbarReportsFollowsSection9Or2_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("section 9 report") << 9 << true;
    QTest::newRow("section 2 report") << 2 << true;
    // The reports toolbar item (M17) is allowed by the RRPt flag on section 9 or section 2, but
    // not on section 5.
    QTest::newRow("section 5 report") << 5 << false;
}

void TestShell::toolbarReportsFollowsSection9Or2()
{
    QFETCH(int, section);
    QFETCH(bool, allowed);
    RightsTable r;
    r.set(section, Flag::RRPt, true);
    Command reports;
    // If no entry has key M17, reports stays a default Command.
    for (const ToolEntry& t : toolbarTable())
        if (t.key == "M17")
            reports = t.command;
    QCOMPARE(reports.right.allows(r), allowed);
}

void TestShell::commandsCheckTheirRightWhenRun_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("menu item") << "Options"
                               << "Permission not granted."
                               << "User Rights";
    QTest::newRow("bank accounts") << "Bank Accounts"
                                   << "User rights restriction."
                                   << "Rights";
}

// With no rights, running the command directly shows exactly one message, with the row's text and
// title, and opens no sub-window. The two rows show that each command has its own message and
// title.
void TestShell::commandsCheckTheirRightWhenRun()
{
    QFETCH(QString, caption);
    QFETCH(QString, message);
    QFETCH(QString, title);
    TestDatabase t;
    ScreenRegistry screens;
    t.session().Rights.clear();
    Frame f(t, screens);
    // Even when the item is reached while enabled, running it checks the right again.
    for (const MenuEntry& e : menuTable())
        if (e.command.caption == caption)
            f.window.run(e.command);
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown[0].text, message);
    QCOMPARE(m_prompt.shown[0].title, title);
    QCOMPARE(f.window.area()->subWindowList().size(), 0);
}

void TestShell::screensNotBuiltYetAreDisabled()
{
    TestDatabase t;
    ScreenRegistry screens;
    screens.add(ScreenId::Options, [](Database&, Session&) { return new QWidget; });
    Frame f(t, screens);
    // Only Options is registered, so it is enabled. Admission has no screen and is disabled, with
    // a tooltip explaining why.
    f.window.applyMenuState(ApplyMenuRights(t.session().Rights));
    QVERIFY(f.window.itemAction("Options")->isEnabled());
    QAction* admission = f.window.itemAction("Admission");
    QVERIFY(!admission->isEnabled());
    QVERIFY(!admission->toolTip().isEmpty());
}

// A screen registered after the frame was built, and a change of user, both reach the menus.
void TestShell::availabilityFollowsRegistryAndUser()
{
    TestDatabase t;
    ScreenRegistry screens;
    Frame f(t, screens);
    f.window.applyMenuState(ApplyMenuRights(t.session().Rights));
    QAction* backup = f.window.itemAction("Data Backup");
    QAction* options = f.window.itemAction("Options");
    QVERIFY(!backup->isEnabled());
    QVERIFY(!options->isEnabled());
    // The screens are registered after applyMenuState and it is not called again, yet the actions
    // become enabled. The window follows registry changes by itself.
    screens.add(ScreenId::DataBackup, [](Database&, Session&) { return new QWidget; });
    screens.add(ScreenId::Options, [](Database&, Session&) { return new QWidget; });
    QVERIFY(backup->isEnabled());
    QVERIFY(backup->toolTip() != "This screen is not available yet.");
    QVERIFY(options->isEnabled());
    // Another user without the right: the item goes grey, and comes back for the next one.
    RightsTable none;
    // An empty rights table disables Options, and applying the session's rights again restores it.
    f.window.applyMenuState(ApplyMenuRights(none));
    QVERIFY(!options->isEnabled());
    f.window.applyMenuState(ApplyMenuRights(t.session().Rights));
    QVERIFY(options->isEnabled());
}

void TestShell::clientTimerDoesNothing()
{
    TestDatabase t;
    ScreenRegistry screens;
    Frame f(t, screens);
    f.connection = t.openAnother();
    int runs = 0;
    f.window.setPostingRun([&runs](Database&) { ++runs; });
    // With IsServer false, 30 ticks never start the posting run.
    t.session().IsServer = false;
    for (int i = 0; i < 30; ++i)
        f.window.timerTick();
    QCOMPARE(runs, 0);
}

void TestShell::maintenanceShowsOnTheStatusBar_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("shown");
    QTest::newRow("succeeds") << false << "Daily maintenance finished in";
    QTest::newRow("fails") << true << "Daily maintenance failed: database or disk is full";
}

void TestShell::maintenanceShowsOnTheStatusBar()
{
    QFETCH(bool, fails);
    QFETCH(QString, shown);
    TestDatabase t;
    ScreenRegistry screens;
    Frame f(t, screens);
    DailyMaintenance* m = f.window.maintenance();
    // The work is swapped for a lambda that throws DbError when the row says it should fail.
    m->setWork([fails](Database&) {
        if (fails)
            throw DbError("database or disk is full");
    });
    QSignalSpy done(m, &DailyMaintenance::finished);
    QVERIFY(m->start(t.spec(), QDate(2026, 12, 13)));
    QCOMPARE(f.window.statusBar()->currentMessage(), QString("Daily maintenance started."));
    // The wait spins the event loop for up to 30 s until finished is emitted.
    QVERIFY(done.wait(30000));
    QVERIFY(f.window.statusBar()->currentMessage().startsWith(shown));
    const QString out = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!out.isEmpty()) {
        f.window.resize(1100, 700);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.window.grab().save(out + "/maintenance-" + QTest::currentDataTag() + ".png");
    }
    // Info row 5 holds the run date "13-12-2026" only when the work succeeded. A failed run leaves
    // it unchanged.
    QCOMPARE(Config::info(t.db(), 5, Config::InfoColumn::Valu).toString() == "13-12-2026", !fails);
}

void TestShell::serverTimerPostsEveryTwelfthTick()
{
    TestDatabase t;
    ScreenRegistry screens;
    Frame f(t, screens);
    f.connection = t.openAnother();
    int runs = 0;
    f.window.setPostingRun([&runs](Database&) { ++runs; });
    t.session().IsServer = true;
    for (int i = 0; i < 25; ++i)
        f.window.timerTick();
    // On the server, posting runs every twelfth tick: ticks 12 and 24 out of 25 give 2 runs.
    QCOMPARE(runs, 2);
}

void TestShell::f6CyclesToTheFirstPrinter()
{
    TestDatabase t;
    FakePrinters platform;
    Printers p(t.db(), t.session(), platform);
    for (const QString& n : platform.installedPrinters())
        QVERIFY(!p.add(n).has_value());
    // Slot 3 is made the default so that the next call has to wrap round.
    QVERIFY(!p.setDefault(3).has_value());
    QCOMPARE(t.session().DefaultPrinterSlot, 3);
    // Moving on from slot 3 of three wraps to slot 1, "Front Desk". It updates the session, the
    // platform's default and this user's single Def = 1 row.
    QVERIFY(!p.nextDefault().has_value());
    QCOMPARE(t.session().DefaultPrinterSlot, 1);
    QCOMPARE(t.session().DefaultPrinterName, QString("Front Desk"));
    QCOMPARE(platform.systemDefault, QString("Front Desk"));
    QCOMPARE(
        CountRecords(t.db(), "DefaultPrinter", "UID = ? and Def = 1", {t.session().CurrentUserId}),
        qint64(1));
    QVERIFY(!p.nextDefault().has_value());
    QCOMPARE(t.session().DefaultPrinterName, QString("Lab Laser"));
}

void TestShell::addingAPrinterTwiceIsRefused()
{
    TestDatabase t;
    FakePrinters platform;
    Printers p(t.db(), t.session(), platform);
    QVERIFY(!p.add("Front Desk").has_value());
    const auto problem = p.add("Front Desk");
    QVERIFY(problem.has_value());
    QCOMPARE(problem->text, QString("Selected printer already exist. Cannot add again"));
    QCOMPARE(problem->title, QString("Printer exist"));
    // The refused second add leaves one entry in the queue.
    QCOMPARE(p.queue().size(), 1);
}

void TestShell::removingTheOnlyDefaultMarksTheFirst()
{
    TestDatabase t;
    FakePrinters platform;
    Printers p(t.db(), t.session(), platform);
    for (const QString& n : platform.installedPrinters())
        p.add(n);
    p.setDefault(2);
    // Another user's default must not stop this user's list from getting one.
    t.db().exec(
        "insert into DefaultPrinter (SNO, PrinterName, Def, UID) values (1, 'Elsewhere', 1, 77)");
    // Removing the default slot 2 renumbers the remaining slots 1 and 2 and marks the first as
    // default, also in the session.
    p.remove(2);
    const QList<QueuedPrinter> q = p.queue();
    QCOMPARE(q.size(), 2);
    QCOMPARE(q[0].SNO, 1);
    QCOMPARE(q[1].SNO, 2); // renumbered
    QVERIFY(q[0].Def);
    QCOMPARE(t.session().DefaultPrinterName, QString("Front Desk"));
}

void TestShell::printerScreenAddsAndSetsDefault()
{
    TestDatabase t;
    FakePrinters platform;
    PrinterScreen screen(t.db(), t.session(), platform);
    // Row 1 of the installed list is "Lab Laser", which is the name expected as default below.
    screen.installed()->setCurrentRow(1);
    for (auto* b : screen.findChildren<QPushButton*>())
        if (b->text() == "Add >>")
            b->click();
    QCOMPARE(screen.queueGrid()->model()->rowCount(), 1);
    // The single queued row is selected before the default button is clicked.
    screen.queueGrid()->setCurrentIndex(screen.queueGrid()->model()->index(0, 1));
    for (auto* b : screen.findChildren<QPushButton*>())
        if (b->text() == "Set Selected as Default")
            b->click();
    QCOMPARE(t.session().DefaultPrinterName, QString("Lab Laser"));
    QVERIFY(m_prompt.shown.isEmpty());
}

void TestShell::printerQueueReport()
{
    TestDatabase t;
    FakePrinters platform;
    Printers p(t.db(), t.session(), platform);
    for (const QString& n : platform.installedPrinters())
        p.add(n);
    p.setDefault(2);
    Report report = Report::load("rptPrinterQueue");
    const ReportPages pages = PrepareReport(report, Printers::queueReportSql(),
                                            {t.session().CurrentUserId}, true, true, t.session());
    QCOMPARE(pages.count(), 1);
    const ReportPage& page = pages.pages.first();
    QCOMPARE(page.detailRows(), 3);
    const QStringList detail = page.texts(BandKind::Detail);
    // Only slot 2 shows "Default", so slot 1's entry ends right after its name.
    QCOMPARE(detail.mid(0, 5), (QStringList{"1", "Front Desk", "2", "Lab Laser", "Default"}));
    // Function1 counts the three queued printers.
    QCOMPARE(page.texts(std::nullopt, "Function1"), QStringList{"3"});
}

WARDEX_TEST_MAIN(TestShell)
#include "tst_shell.moc"
