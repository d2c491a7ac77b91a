/*
 * Checks the dashboard against one scripted hospital morning: the figures Dashboard::refresh
 * computes, the tiles that rights hide, the DashboardPanel inside the main window, and the reading
 * of expiry texts into days. Each test function builds a fresh TestDatabase and a DashboardDay,
 * which seeds it mostly through the real services and holds the clock at kToday 09:30 until it is
 * destroyed. Figures are compared both with the numbers the seeded day was built to give and with
 * what each tile's own screen service computes. Frame wraps MainWindow with registered screens so
 * logins, clicks and log-offs can be observed. init installs a ScriptedPrompt so messages are
 * recorded, not shown.
 */
#include "AccountSessions.h"
#include "AdmissionDesk.h"
#include "BatchExpiryDay.h"
#include "Dashboard.h"
#include "DashboardPanel.h"
#include "ItemCatalogue.h"
#include "Ledger.h"
#include "LedgerFixture.h"
#include "MainScreen.h"
#include "MainWindow.h"
#include "Payroll.h"
#include "PointStockCard.h"
#include "Prompt.h"
#include "ReportServices.h"
#include "ReportsFixture.h"
#include "ResultBench.h"
#include "RightsService.h"
#include "Schema.h"
#include "ScreenRegistry.h"
#include "SettingsFiles.h"
#include "StockDocuments.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

using namespace wdx;
using namespace wdx::test;

namespace {

// Every figure below is measured from this day; DashboardDay puts the clock on it at 09:30, the
// time the stale note in failedRefreshKeepsTheFiguresGreyed quotes.
const QDate kToday(2026, 3, 12);

// One morning of a small hospital, written through the services where they exist: two
// departments' registrations, an admission, a closed and an open cash session, a lab invoice
// with one result missing, an item below its minimum at a point, batches of every kind of
// expiry, and a salary month half paid.
struct DashboardDay {
    // db and session are borrowed from the TestDatabase, which must outlive the day; fx writes
    // patients, registrations and lab orders into the same database.
    Database& db;
    Session& session;
    ReportsFixture fx;

    DashboardDay(Database& d, Session& s) : db(d), session(s), fx(d)
    {
        // Set before any row is written, so everything below sees kToday at 09:30 as now; the
        // destructor calls Clock::follow to release it.
        Clock::set(kToday, QTime(9, 30));
        db.exec("INSERT INTO Departments (DepID, DepName) VALUES (1, 'Medicine'), (2, 'Surgery')");
        const qint64 ali = fx.patient("Ali", "Male");
        const qint64 sana = fx.patient("Sana", "Female");
        const qint64 umar = fx.patient("Umar", "Male");
        // Three registrations fall on kToday, two in department 1 and one in department 2, giving
        // the tile's total of 3 and its 2/1 split; the one three days back lands on chart index 10
        // of 0..13, and the one twenty days back is before the chart's first day.
        registration(ali, kToday, 1);
        registration(sana, kToday, 1);
        const QString umarPr = registration(umar, kToday, 2);
        registration(ali, kToday.addDays(-3), 2);
        registration(sana, kToday.addDays(-20), 1); // before the chart

        // Two wards; Umar lies in a bed of the general ward.
        db.exec("INSERT INTO RoomTypes (RTID, RoomType) VALUES (1, 'General'), (2, 'Private')");
        // Rooms are keyed by RTID and RoomID together, so both wards can use RoomID 1.
        db.exec("INSERT INTO Rooms (RTID, RoomID, RoomName, Charges) VALUES (1, 1, 'G1', 500),"
                " (2, 1, 'P1', 2000)");
        // Only bed 1 carries a patient; PID 0 leaves the others free, which gives the general ward
        // 1 in and 2 free and the private ward 1 free.
        db.exec("INSERT INTO Beds (BedID, RTID, RoomID, BedRefName, PID) VALUES"
                " (1, 1, 1, 'G1-A', ?), (2, 1, 1, 'G1-B', 0), (3, 1, 1, 'G1-C', 0),"
                " (4, 2, 1, 'P1-A', 0)",
                {umar});

        // Reception's first session is counted and closed; the second one is open.
        AccountSessions sessions(db, session);
        // Opens the first session of each counter before anything is posted, so the 300 below
        // belongs to reception's session 1.
        sessions.ensureFirstSessions();
        Ledger(db, session).post(cashPair(Loc::Reception, 300.0, "FEE1"));
        // The cash handed over at closing is the session's own figure, so the count matches what
        // session 1 holds.
        const double first = sessions.sessionCash(Counter::Reception, 1);
        const auto closed = sessions.closeAndStartNew(
            {Counter::Reception, 1, first, QString::number(first), "Nadia", "Kashif"});
        // closeAndStartNew gives back nothing on success; the assert stops a debug build if the
        // close did not go through.
        Q_ASSERT(!closed);
        // Both posted after the close, so they belong to session 2: 450 today and 125 back-dated
        // three days. That makes the open session's 575, while the chart shows 750 on kToday (300
        // + 450) and 125 three days back.
        Ledger(db, session).post(cashPair(Loc::Reception, 450.0, "FEE2"));
        LedgerEntry older = cashPair(Loc::Reception, 125.0, "FEE0");
        older.TrDate = kToday.addDays(-3);
        Ledger(db, session).post(older);

        // Two tests ordered today, one result entered.
        fx.labOrder(umarPr, kToday.addDays(-2), fx.drAmna, {"CBC", "LFT"});
        db.exec("UPDATE LabTest SET Result = '12.5' WHERE Code = 'CBC'");

        // Items: one under its minimum at the pharmacy counter, one in the store, one without a
        // minimum at all.
        for (const char* code : {"AMX", "PCM", "ORS"})
            db.exec("INSERT INTO Stock (Code, SNO, Name, Retail, TP, Cost, MinQty) VALUES (?, ?,"
                    " ?, 120, 100, 95, ?)",
                    {code, db.scalar("SELECT COUNT(*) + 1 FROM Stock").toInt(), code,
                     QString(code) == "AMX"   ? 200
                     : QString(code) == "PCM" ? 50
                                              : 0});
        // The stock rows written just above take SNO from the row count plus one, so the items get
        // 1, 2 and 3, with ORS at MinQty 0. At point 1, AMX holds 3 against a minimum of 10 and is
        // the only item below it; PCM holds 40 against 10.
        db.exec("INSERT INTO StockIssued (ISSID, Code, Name, Qty, MinQty) VALUES (1, 'AMX',"
                " 'AMX', 3, 10), (1, 'PCM', 'PCM', 40, 10)");
        // purchase() books every card against supplier 7.
        db.exec("INSERT INTO Supplier (SID, Name, Address) VALUES (7, 'Medi Traders', 'Mall')");
        // Every batch is 60 packs: AMX gets two (120 against its minimum of 200, so the store
        // lists it), PCM four (240 against 50). Relative to kToday, IN10 ends in 10 days, IN60 in
        // 60, IN200 in 200, GONE in a month already past, SLASH in a month-number form ending 80
        // days on, and ODD cannot be read.
        purchase({{"AMX", "IN10", "22-Mar-2026"},
                  {"AMX", "IN60", "11-May-2026"},
                  {"PCM", "IN200", "28-Sep-2026"},
                  {"PCM", "GONE", "Jan-2026"},
                  {"PCM", "SLASH", "05/2026"},
                  {"PCM", "ODD", "soon"}},
                 60);

        // March generated for two employees, one of them paid in full.
        db.exec("INSERT INTO MonthCrt (SNO, Mont, Yr, MonthNo, Clos) VALUES (1, 'Mar-2026', 2026,"
                " 3, 0)");
        // Two rows of month card 1: the first paid its full 30000 and the second nothing, so the
        // salary tile shows 1 of 2 paid.
        db.exec("INSERT INTO MonthSalary (SNO, EID, Mont, MCNo, Total, Paid) VALUES"
                " (1, ?, 'Mar-2026', 1, 30000, 30000), (2, ?, 'Mar-2026', 1, 25000, 0)",
                {fx.drAmna, fx.drBilal});
    }
    // Releases the clock fixed in the constructor, also when a test function returns early on a
    // failed check.
    ~DashboardDay() { Clock::follow(); }

    // Registers through the fixture with consultant 0, then sets PHistory.DepID directly; that
    // column is what the registrations tile splits by.
    QString registration(qint64 pid, const QDate& day, int department)
    {
        const QString pr = fx.registration(pid, day, 0);
        db.exec("UPDATE PHistory SET DepID = ? WHERE PRNO = ?", {department, pr});
        return pr;
    }

    struct Batch {
        QString code, batch, expiry;
    };
    // Books every batch as a line of one on-account purchase card from supplier 7, all with the
    // same qty, and saves it through PurchaseDesk so the batches reach BatchExpiry; the assert
    // stops a debug build if the save fails.
    void purchase(const QList<Batch>& batches, int qty)
    {
        PurchaseCard card;
        card.supplier = 7;
        card.onAccount = true;
        for (const Batch& b : batches) {
            PurchaseLine l;
            l.code = l.name = b.code;
            l.batch = b.batch;
            l.expiry = b.expiry;
            l.retail = 12;
            l.tp = 10;
            l.qty = qty;
            card.lines.append(l);
        }
        const SaveResult r = PurchaseDesk(db, session, PurchaseKind::Purchase).save(card);
        Q_ASSERT(r.ok());
    }
};

// Grants only the listed (section, flag) pairs; everything else in the table stays unset.
RightsTable rightsOf(const QList<QPair<int, Flag>>& flags)
{
    RightsTable r;
    for (const auto& [section, flag] : flags)
        r.set(section, flag, true);
    return r;
}

// What breaks each tile's reading when it is gone.
QString breakerOf(Tile t)
{
    // Each statement removes only the table or view that tile is expected to read, so a refresh
    // that still reads it throws DbError. The Beds case drops a view, which
    // failedRefreshKeepsTheFiguresGreyed brings back with schema::recreateViews.
    switch (t) {
    case Tile::Registrations:
        return "ALTER TABLE PHistory RENAME TO PHistoryGone";
    case Tile::Beds:
        return "DROP VIEW QBeds";
    case Tile::Sessions:
        return "ALTER TABLE AccSessions RENAME TO AccSessionsGone";
    case Tile::Lab:
        return "ALTER TABLE LabTest RENAME TO LabTestGone";
    case Tile::Pharmacy:
        return "ALTER TABLE StockIssued RENAME TO StockIssuedGone";
    case Tile::Salary:
        return "ALTER TABLE MonthCrt RENAME TO MonthCrtGone";
    }
    return {};
}

// The frame with the dashboard on its main screen; the screens the tiles open are stand-ins
// titled with their screen's id.
struct Frame {
    // The dashboard is registered first, then one screen per tile command, each a bare widget
    // titled with its id, so activeTitle tells which command ran. The window is shown at a fixed
    // size before anyone logs in.
    explicit Frame(TestDatabase& t) : session(t.session()), files(t.settingsPath())
    {
        registerDashboard(screens);
        for (const QString& id :
             {ScreenId::Reception, ScreenId::Admission, ScreenId::Sessions, ScreenId::TestResults,
              ScreenId::StockPositions, ScreenId::GenerateSalary, ScreenId::SalaryPayments})
            screens.add(id, [id](Database&, Session&) -> QWidget* {
                auto* w = new QWidget;
                w->setWindowTitle(id);
                return w;
            });
        window = std::make_unique<MainWindow>(session, files, connection, screens);
        connection = t.openAnother();
        window->resize(1024, 768);
        window->show();
    }
    // What the login does for the frame: rights, menus, the main screen.
    void login(const RightsTable& rights)
    {
        // Rights and the logged-in state go into the session before the menus are applied and the
        // main screen is shown.
        session.Rights = rights;
        session.LoggedIn = true;
        window->applyMenuState(ApplyMenuRights(rights));
        window->showMainScreen();
    }
    // qobject_cast gives null when the main panel is not a DashboardPanel, which the panel test
    // checks.
    DashboardPanel* panel() const { return qobject_cast<DashboardPanel*>(window->mainPanel()); }
    QString activeTitle() const
    {
        // Empty when no subwindow is active.
        QMdiSubWindow* w = window->area()->activeSubWindow();
        return w ? w->windowTitle() : QString();
    }

    // Members are destroyed in reverse order, so window goes first, before the connection,
    // registry and settings files it was built with.
    Session& session;
    SettingsFiles files;
    ScreenRegistry screens;
    std::unique_ptr<Database> connection;
    std::unique_ptr<MainWindow> window;
};

} // namespace

class TestDashboard : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Installed for each test function and then reset to a fresh object, so shown only holds
        // the current test's prompts.
        Prompt::install(&m_prompt);
        m_prompt = ScriptedPrompt();
    }
    void cleanup()
    {
        // Uninstalls the prompt and releases the clock, so no later test inherits either.
        Prompt::install(nullptr);
        Clock::follow();
    }
    void tilesAgreeWithTheirScreens();
    void chartEndsTodayWithEmptyDaysAtZero();
    void rightsHideTilesAndTheirQueries_data();
    void rightsHideTilesAndTheirQueries();
    void panelShowsFiguresAndClicksRunTheMenuCommand();
    void failedRefreshKeepsTheFiguresGreyed();
    void logOffStopsRefreshes();
    void expiryDayFollowsTheText_data();
    void expiryDayFollowsTheText();

private:
    // Records every prompt shown while installed; the panel tests read its shown list.
    ScriptedPrompt m_prompt;
};

// Each tile is checked twice: against the numbers DashboardDay was built to give, and against the
// service its screen uses, so a change on either side shows up here.
void TestDashboard::tilesAgreeWithTheirScreens()
{
    TestDatabase t;
    Database& db = t.db();
    DashboardDay day(db, t.session());
    RightsTable all;
    all.grantAll();
    // With every right granted, all TileCount tiles must be shown.
    const DashboardFigures f = Dashboard::refresh(db, kToday, all);
    for (int i = 0; i < TileCount; ++i)
        QVERIFY(f.shown[i]);

    // Registrations: the patients report's count of the day, split by department.
    QCOMPARE(f.registrationsTotal, qint64(3));
    // Criteria with no consultant, kToday to kToday, and no name piece.
    QCOMPARE(f.registrationsTotal, reports::patientCount(db, {{}, kToday, kToday, {}}));
    QCOMPARE(f.registrations.size(), 2);
    QCOMPARE(f.registrations[0].department, QString("Medicine"));
    QCOMPARE(f.registrations[0].count, qint64(2));
    QCOMPARE(f.registrations[1].department, QString("Surgery"));
    QCOMPARE(f.registrations[1].count, qint64(1));

    // Beds: the free ones are those the admission screen offers, ward by ward.
    QCOMPARE(f.beds.size(), 2);
    // Ward rows come in RTID order, 1 then 2; the loop below relies on this through rtid - 1.
    QCOMPARE(f.beds[0].roomType, QString("General"));
    QCOMPARE(f.beds[0].occupied, qint64(1));
    QCOMPARE(f.beds[0].free, qint64(2));
    QCOMPARE(f.beds[1].occupied, qint64(0));
    QCOMPARE(f.beds[1].free, qint64(1));
    AdmissionDesk desk(db, t.session());
    // For each room type, the beds the admission desk offers, summed over its rooms, must equal
    // the tile's free count: 2 for the general ward, 1 for the private one.
    for (int rtid = 1; rtid <= 2; ++rtid) {
        qint64 offered = 0;
        for (const BedListEntry& room : desk.rooms(rtid))
            offered += desk.beds(rtid, room.id).size();
        QCOMPARE(f.beds[rtid - 1].free, offered);
    }

    // Counter sessions: the open ones, with the cash the sessions screen counts.
    QCOMPARE(f.sessions.size(), 4);
    AccountSessions sessions(db, t.session());
    for (const CounterCash& c : f.sessions) {
        QCOMPARE(c.snid, sessions.ActiveSessionId(c.section));
        QCOMPARE(c.cash.toDb(), sessions.sessionCash(c.section, c.snid));
    }
    // Reception comes first; its session 2 is the one the close opened.
    QCOMPARE(f.sessions[0].snid, 2);
    QCOMPARE(f.sessions[0].cash.toDb(), 575.0); // today's 450 and the back-dated 125

    // Lab: the test whose line has no result on the bench, two days old.
    QCOMPARE(f.lab.tests, qint64(1));
    // The order was dated two days before kToday.
    QCOMPARE(f.labOldestDays, 2);
    ResultBench bench(db, t.session());
    // Loads the newest invoice, the only one DashboardDay makes, and collects the distinct codes
    // whose result is blank.
    bench.load(db.scalar("SELECT MAX(InvNo) FROM Lab").toLongLong());
    QSet<QString> owing;
    for (const ResultLine& l : bench.lines())
        if (l.Result.trimmed().isEmpty())
            owing.insert(l.Code);
    QCOMPARE(qint64(owing.size()), f.lab.tests);

    // Pharmacy: the minimum-quantity lists of the store and of the counter (every item in them
    // has a minimum set, but ORS, which has none).
    auto rows = [&db](const ListQuery& q, const QString& except) {
        QSqlQuery r = db.exec(q.sql, q.params);
        qint64 n = 0;
        while (r.next())
            n += r.value(0).toString() != except;
        return n;
    };
    Session& s = t.session();
    QCOMPARE(f.storeAtMinimum, qint64(1)); // AMX: 120 packs against 200
    QCOMPARE(f.storeAtMinimum, rows(ItemCatalogue(db, s).minimumReport().query, "ORS"));
    QCOMPARE(f.pointsAtMinimum, qint64(1));
    // Point 1: AMX's 3 against its minimum of 10.
    QCOMPARE(f.pointsAtMinimum, rows(PointStockCard(db, s).minimumReport(1).query, {}));
    // Expiry: as the sale desk reads each batch's text.
    ExpiryCounts expected;
    // Recomputes the buckets from the batch texts with expiryDate as of kToday: unreadable,
    // expired before kToday, and the cumulative within-30 and within-90 counts, so a batch 10 days
    // out counts in both.
    QSqlQuery b = db.exec("SELECT ExpDate FROM BatchExpiry WHERE Qty + Bon > 0");
    while (b.next()) {
        const QDate last = expiryDate(b.value(0).toString());
        if (!last.isValid())
            ++expected.unreadable;
        else if (last < kToday)
            ++expected.expired;
        else {
            expected.within30 += last <= kToday.addDays(30);
            expected.within90 += last <= kToday.addDays(90);
        }
    }
    // GONE is expired, IN10 is within 30 days and ODD is unreadable; IN200 falls in no bucket.
    QCOMPARE(f.expiry.expired, qint64(1));
    QCOMPARE(f.expiry.within30, qint64(1));
    QCOMPARE(f.expiry.within90, qint64(3)); // 10 and 60 days, and "05/2026"
    QCOMPARE(f.expiry.unreadable, qint64(1));
    QCOMPARE(f.expiry.expired, expected.expired);
    QCOMPARE(f.expiry.within30, expected.within30);
    QCOMPARE(f.expiry.within90, expected.within90);
    QCOMPARE(f.expiry.unreadable, expected.unreadable);

    // Salary: this month generated, one of its two rows paid.
    QCOMPARE(f.salaryMonth, QString("Mar-2026"));
    QVERIFY(f.salary.generated);
    QVERIFY(!f.salary.closed);
    // Two MonthSalary rows for Mar-2026.
    QCOMPARE(f.salary.rows, Payroll(db, s).monthRowCount("Mar-2026"));
    QCOMPARE(f.salary.paid, qint64(1));
    // While the month is generated, the salary tile's command opens payments.
    QCOMPARE(Dashboard::command(Tile::Salary, f).caption, QString("Salary Payments/Adjustments"));
    // After closeMonth, the same refresh reports the month closed; a month later there is no
    // MonthCrt row, so the tile falls back to generating.
    Payroll(db, s).closeMonth("Mar-2026");
    QVERIFY(Dashboard::refresh(db, kToday, all).salary.closed);
    const DashboardFigures april = Dashboard::refresh(db, kToday.addMonths(1), all);
    QVERIFY(!april.salary.generated);
    QCOMPARE(Dashboard::command(Tile::Salary, april).caption, QString("Generate Salary"));
}

// ChartDays days end on kToday, so index 13 is kToday and index 10 is three days back; the
// expected list below only fits a 14-day chart.
void TestDashboard::chartEndsTodayWithEmptyDaysAtZero()
{
    TestDatabase t;
    DashboardDay day(t.db(), t.session());
    RightsTable all;
    all.grantAll();
    const DashboardFigures f = Dashboard::refresh(t.db(), kToday, all);
    QCOMPARE(f.days.size(), Dashboard::ChartDays);
    QCOMPARE(f.days.last(), kToday);
    QCOMPARE(f.days.first(), kToday.addDays(1 - Dashboard::ChartDays));
    QList<qint64> registered(Dashboard::ChartDays, 0);
    // Three registrations on kToday and one three days back; the one twenty days back is outside.
    registered[13] = 3;
    registered[10] = 1;
    QCOMPARE(f.registrationsPerDay, registered);
    // Cash received: the cash account's net that day, all counters together.
    QCOMPARE(f.cashPerDay[13].toDb(), 750.0);
    QCOMPARE(f.cashPerDay[10].toDb(), 125.0);
    QCOMPARE(f.cashPerDay[0].toDb(), 0.0);
    // The chart's figure for kToday must equal the service's own daily cash over a one-day range.
    const auto cash = AccountSessions::cashPerDay(t.db(), kToday, kToday);
    QCOMPARE(cash.value(kToday), f.cashPerDay[13]);
}

// Each row gives the rights granted, the tiles that must show, and whether the chart's
// registrations and cash lines must show. Section 2 brings registrations, 3 beds, 8 sessions, 5
// lab, 7 pharmacy and 9 salary, while section 1 brings only the cash line.
void TestDashboard::rightsHideTilesAndTheirQueries_data()
{
    QTest::addColumn<RightsTable>("rights");
    QTest::addColumn<QList<int>>("tiles");
    QTest::addColumn<bool>("registrationsLine");
    QTest::addColumn<bool>("cashLine");
    QTest::newRow("reception") << rightsOf({{2, Flag::Rvw}}) << QList<int>{int(Tile::Registrations)}
                               << true << false;
    QTest::newRow("admission") << rightsOf({{3, Flag::Rvw}}) << QList<int>{int(Tile::Beds)} << false
                               << false;
    QTest::newRow("sessions") << rightsOf({{8, Flag::Rvw}}) << QList<int>{int(Tile::Sessions)}
                              << false << false;
    QTest::newRow("results") << rightsOf({{5, Flag::Rvw}, {5, Flag::RC}})
                             << QList<int>{int(Tile::Lab)} << false << false;
    // The results right alone: the laboratory menu stays shut, so does the tile.
    QTest::newRow("results without the menu")
        << rightsOf({{5, Flag::RC}}) << QList<int>{} << false << false;
    QTest::newRow("pharmacy") << rightsOf({{7, Flag::Rvw}}) << QList<int>{int(Tile::Pharmacy)}
                              << false << false;
    // Here the salary tile comes with both Rvw and RE on section 9.
    QTest::newRow("payments") << rightsOf({{9, Flag::Rvw}, {9, Flag::RE}})
                              << QList<int>{int(Tile::Salary)} << false << false;
    // Accounts alone shows no tile but turns on the cash line.
    QTest::newRow("accounts") << rightsOf({{1, Flag::Rvw}}) << QList<int>{} << false << true;
    QTest::newRow("none") << RightsTable{} << QList<int>{} << false << false;
}

// Proves hidden tiles are never read: the tables behind them are removed first, so any query for
// them would throw.
void TestDashboard::rightsHideTilesAndTheirQueries()
{
    QFETCH(RightsTable, rights);
    QFETCH(QList<int>, tiles);
    QFETCH(bool, registrationsLine);
    QFETCH(bool, cashLine);
    TestDatabase t;
    DashboardDay day(t.db(), t.session());
    // Whatever a hidden tile would read is gone: reading it would fail the refresh.
    for (int i = 0; i < TileCount; ++i)
        if (!tiles.contains(i) && !(i == int(Tile::Registrations) && registrationsLine))
            t.db().exec(breakerOf(Tile(i)));
    // A thrown DbError becomes a test failure that carries the error's text.
    DashboardFigures f;
    try {
        f = Dashboard::refresh(t.db(), kToday, rights);
    } catch (const DbError& e) {
        QFAIL(qPrintable(e.text()));
    }
    for (int i = 0; i < TileCount; ++i)
        QCOMPARE(f.shown[i], tiles.contains(i));
    QCOMPARE(f.chartRegistrations, registrationsLine);
    QCOMPARE(f.chartCash, cashLine);
    // anythingAllowed must agree with the figures: true exactly when some tile or chart line
    // shows.
    QCOMPARE(Dashboard::anythingAllowed(rights), !tiles.isEmpty() || registrationsLine || cashLine);
    // With nothing shown, every list stays empty and every count zero.
    if (tiles.isEmpty()) {
        QVERIFY(f.registrations.isEmpty() && f.beds.isEmpty() && f.sessions.isEmpty());
        QCOMPARE(f.lab.tests + f.storeAtMinimum + f.salary.rows, qint64(0));
    }
}

// Runs the dashboard inside the main window. The first refresh starts at login, the tiles render
// DashboardDay's figures, and clicks go through the menu command with its rights check.
void TestDashboard::panelShowsFiguresAndClicksRunTheMenuCommand()
{
    TestDatabase t;
    DashboardDay day(t.db(), t.session());
    Frame f(t);
    // Every right but "Generate Salary".
    RightsTable rights;
    rights.grantAll();
    rights.set(9, Flag::RD, false);
    // Logging in starts the first refresh, which is still running when the panel is fetched.
    f.login(rights);
    DashboardPanel* panel = f.panel();
    QVERIFY(panel);
    QVERIFY(panel->isVisible() || !panel->isHidden());
    QVERIFY(panel->isRefreshing());
    // A refresh still running is not started twice.
    QVERIFY(!panel->refresh());
    QCOMPARE(panel->refreshesStarted(), 1);
    // Once the first refresh is done, the timer runs at one minute (60000 ms).
    panel->waitForRefresh();
    QVERIFY(panel->timer()->isActive());
    QCOMPARE(panel->timer()->interval(), 60000);
    // Tile texts put bold markup around the key figure.
    QVERIFY(panel->tileText(Tile::Registrations).contains("<b>3</b> registered"));
    QVERIFY(panel->tileText(Tile::Registrations).contains("Medicine: 2"));
    QVERIFY(panel->tileText(Tile::Beds).contains("General: 1 in, <b>2 free</b>"));
    QVERIFY(panel->tileText(Tile::Lab).contains("<b>1</b> awaiting results"));
    QVERIFY(panel->tileText(Tile::Pharmacy).contains("expiry unreadable: 1"));
    QVERIFY(panel->tileText(Tile::Salary).contains("paid <b>1 of 2</b>"));
    QCOMPARE(panel->registrationsSeries()->count(), Dashboard::ChartDays);
    // Index 13 is kToday: 300 + 450.
    QCOMPARE(panel->cashSeries()->at(13).y(), 750.0);
    // Nothing so far has prompted.
    QVERIFY(m_prompt.shown.isEmpty());

    // A click runs the tile's menu command.
    panel->tile(Tile::Beds)->click();
    // Beds opens the admission screen; with the month generated, Salary opens payments.
    QCOMPARE(f.activeTitle(), ScreenId::Admission);
    panel->tile(Tile::Salary)->click();
    QCOMPARE(f.activeTitle(), ScreenId::SalaryPayments);
    // A month not generated opens the generation, which this user may not run: the menu's
    // refusal, word for word.
    t.db().exec("DELETE FROM MonthCrt");
    QVERIFY(panel->refresh());
    panel->waitForRefresh();
    QVERIFY(panel->tileText(Tile::Salary).contains("not generated"));
    // The number of subwindows must not change: the click shows the refusal and opens nothing.
    const int open = f.window->area()->subWindowList().size();
    panel->tile(Tile::Salary)->click();
    QCOMPARE(f.window->area()->subWindowList().size(), open);
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown[0].text, QString("Permission not granted."));
    QCOMPARE(m_prompt.shown[0].title, QString("User Rights"));

    // Only when WARDEX_SCREENSHOTS names a directory: every subwindow but the main screen is
    // closed and a grab of the window is saved for each database engine.
    const QString out = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!out.isEmpty()) {
        for (QMdiSubWindow* w : f.window->area()->subWindowList())
            if (w->widget() != f.window->mainScreen())
                w->close();
        f.window->resize(1024, 768);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->grab().save(out + "/dashboard-fixture-" + engineName(t.engine()) + ".png");
    }
}

// A failed refresh leaves the last figures in place, marked stale, with a note giving the last
// good time and no prompt; a later timer tick clears this once the view is back.
void TestDashboard::failedRefreshKeepsTheFiguresGreyed()
{
    TestDatabase t;
    DashboardDay day(t.db(), t.session());
    Frame f(t);
    RightsTable all;
    all.grantAll();
    f.login(all);
    DashboardPanel* panel = f.panel();
    panel->waitForRefresh();
    const QString beds = panel->tileText(Tile::Beds);
    QVERIFY(!panel->isStale());

    // Without QBeds, the next refresh fails.
    t.db().exec("DROP VIEW QBeds");
    QVERIFY(panel->refresh());
    panel->waitForRefresh();
    QVERIFY(panel->isStale());
    QCOMPARE(panel->tileText(Tile::Beds), beds);
    // 09:30 is the time DashboardDay put on the clock, so the note names the last successful
    // refresh.
    QVERIFY2(panel->note().startsWith("Not refreshed since 09:30: "), qPrintable(panel->note()));
    QVERIFY(m_prompt.shown.isEmpty());
    // The next tick tries again, and succeeds once the database is whole.
    schema::recreateViews(t.db());
    // A fifth, free private bed makes the recovered text differ from the old one: 2 free instead
    // of 1.
    t.db().exec("INSERT INTO Beds (BedID, RTID, RoomID, BedRefName, PID) VALUES (5, 2, 1, 'P1-B',"
                " 0)");
    const int started = panel->refreshesStarted();
    // An interval of 1 ms forces a tick now; QTRY_VERIFY waits until a new refresh has started,
    // and the timer is then stopped so no other refresh runs while the result is checked.
    panel->timer()->setInterval(1);
    QTRY_VERIFY(panel->refreshesStarted() > started);
    panel->timer()->stop();
    panel->waitForRefresh();
    QVERIFY(!panel->isStale());
    QVERIFY(panel->note().isEmpty());
    QVERIFY(panel->tileText(Tile::Beds).contains("Private: 0 in, <b>2 free</b>"));
}

// Log-off must close the screen in front, keep the panel alive but inactive, and stop its timer;
// the next login decides whether the panel shows.
void TestDashboard::logOffStopsRefreshes()
{
    TestDatabase t;
    DashboardDay day(t.db(), t.session());
    Frame f(t);
    RightsTable all;
    all.grantAll();
    f.login(all);
    // QPointer turns null if the panel is deleted, which the check after logOff rules out.
    QPointer<DashboardPanel> panel = f.panel();
    panel->waitForRefresh();
    // Log off closes the screen in front, not the main screen behind it.
    panel->tile(Tile::Lab)->click();
    QCOMPARE(f.activeTitle(), ScreenId::TestResults);
    f.window->logOff();
    QVERIFY(panel);
    QVERIFY(!panel->isActive());
    QVERIFY(!panel->timer()->isActive());
    QVERIFY(!panel->refresh());
    // The 20 ms wait lets any stray tick or queued refresh run before refreshesStarted is read.
    QTest::qWait(20);
    QVERIFY(!panel->isRefreshing());
    QCOMPARE(panel->refreshesStarted(), 1);

    // The next user holds no right at all: the main screen is as it always was.
    f.login(RightsTable{});
    // For a user with no rights, the panel is hidden and the main screen's buttons keep a minimum
    // height of 64.
    QVERIFY(f.panel()->isHidden());
    QVERIFY(!panel->isRefreshing());
    QCOMPARE(f.window->mainScreen()->button("Reception")->minimumHeight(), 64);
    // And one with rights gets the panel back, refreshed at once.
    f.login(all);
    QVERIFY(!f.panel()->isHidden());
    QCOMPARE(panel->refreshesStarted(), 2);
    panel->waitForRefresh();
}

// Each text comes with the last day it should mean: a month without a day ends on that month's
// last day, and an unreadable or empty text gives an invalid QDate.
void TestDashboard::expiryDayFollowsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("lastDay");
    const QDate endOfMarch(2027, 3, 31);
    QTest::newRow("month name") << "Mar-2027" << endOfMarch;
    // A two-digit year is this century's, not 1927.
    QTest::newRow("short year") << "Mar-27" << endOfMarch;
    QTest::newRow("month number") << "03-2027" << endOfMarch;
    QTest::newRow("slash") << "03/2027" << endOfMarch;
    QTest::newRow("day") << "15-Apr-2027" << QDate(2027, 4, 15);
    QTest::newRow("iso") << "2027-05-02" << QDate(2027, 5, 2);
    QTest::newRow("unreadable") << "next year" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

// expiryDate is checked directly, then through a purchase that writes BatchExpiry.ExpiryDay, then
// through the schema upgrade that adds that column to an older database.
void TestDashboard::expiryDayFollowsTheText()
{
    QFETCH(QString, text);
    QFETCH(QDate, lastDay);
    QCOMPARE(expiryDate(text), lastDay);
    TestDatabase t;
    Database& db = t.db();
    DashboardDay day(db, t.session());
    // A seventh batch carrying the row's text; its ExpiryDay must be the parsed day, or NULL when
    // the text cannot be read.
    day.purchase({{"ORS", "NEW", text}}, 5);
    const QVariant bought = db.scalar("SELECT ExpiryDay FROM BatchExpiry WHERE Batch = 'NEW'");
    QCOMPARE(bought.toDate(), expiryDate(text));
    QCOMPARE(bought.isNull(), !expiryDate(text).isValid());

    // A database from before: the column is added and filled from the texts there are.
    db.exec("DROP INDEX BatchExpiry_ExpiryDay");
    db.exec("ALTER TABLE BatchExpiry DROP COLUMN ExpiryDay");
    db.exec("UPDATE SchemaVersion SET Version = 15");
    schema::ensureCurrent(db);
    QSqlQuery q = db.exec("SELECT ExpDate, ExpiryDay FROM BatchExpiry");
    int rows = 0;
    while (q.next()) {
        ++rows;
        QCOMPARE(q.value(1).toDate(), expiryDate(q.value(0).toString()));
    }
    // Six batches from DashboardDay plus the new one.
    QCOMPARE(rows, 7);
    // Two rows are expected only for "next year", which joins ODD's "soon" as a second non-empty
    // unreadable text; the empty text is not counted.
    QCOMPARE(fillExpiryDays(db), qint64(text == "next year" ? 2 : 1));
    // Every parsed day in the data rows is after kToday, so only GONE's month is on or before it.
    QVERIFY(db.scalar("SELECT COUNT(*) FROM BatchExpiry WHERE ExpiryDay <= ?", {kToday}).toInt() ==
            1);
}

WARDEX_TEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
