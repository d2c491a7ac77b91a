/*
 * Exercises the security layer against a fresh TestDatabase in each test. It covers password
 * hashing, CheckUser, the LoginService with its daily maintenance and posting hooks, the first-run
 * set-up, per-section rights and menu state, the Users tab, and the administrator password. The
 * Workstation helper bundles a SettingsFiles folder, a Session and a LoginService, and swaps the
 * login's hooks for counters, so a test can see which side effects a login caused and in what
 * order. The fixture helpers write users with hashed passwords and twelve rights rows straight
 * into the tables, plus history rows that block deletion. No state carries between slots, and each
 * _data slot feeds rows to the slot of the same name without the suffix.
 */
#include "Config.h"
#include "DailyMaintenance.h"
#include "Database.h"
#include "FirstRun.h"
#include "LoginService.h"
#include "PasswordHash.h"
#include "Report.h"
#include "ReportOutput.h"
#include "ReportPages.h"
#include "RightsLayout.h"
#include "RightsService.h"
#include "Routines.h"
#include "SecurityFixture.h"
#include "Session.h"
#include "SettingsFiles.h"
#include "TestDatabase.h"
#include "UserService.h"

#include <QApplication>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <atomic>

using namespace wdx;
using namespace wdx::test;

// Users, passwords, rights and the Login command on the engine of this pass.
class TestSecurity : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs these private slots in declaration order; the opening group covers storage of
    // the default administrator, hashing and the CheckUser match.
    void newDatabaseHasAdministratorWithoutPassword();
    void passwordHashesVerifyOnlyTheirPassword();
    void checkUserMatchesNumberNameAndPasswordTogether_data();
    void checkUserMatchesNumberNameAndPasswordTogether();

    // Login behaviour through Workstation: who starts the maintenance and posting, the once-a-day
    // rule, failures, and what the settings files remember.
    void loginRunsMaintenanceAndPostingOnlyOnServer_data();
    void loginRunsMaintenanceAndPostingOnlyOnServer();
    void maintenanceRunsOncePerDay();
    void loginDoesNotWaitForTheMaintenance();
    void failedMaintenanceIsReportedAndTriedAgain_data();
    void failedMaintenanceIsReportedAndTriedAgain();
    void enginesOwnMaintenanceRunsBesideTheLogin();
    void failedLoginStillRemembersTheServerOnly();
    void loginRemembersTheUserAndReportsRememberName_data();
    void loginRemembersTheUserAndReportsRememberName();
    void unreachableServerIsALoginError();
    void retryDelayGrowsButStaysShort();

    // The first-run set-up that gives user 0 and the administrator their first password.
    void firstRunSetsOneHashForUserAndAdministrator();
    void firstRunRefusesWeakAnswers_data();
    void firstRunRefusesWeakAnswers();

    // Rights rows, the rights form's save rules, the tab layout and the menus that follow the
    // rights.
    void rightsLoadBySectionAndMissingRowsGiveNoRight();
    void uncheckedViewClearsDetailedFlagsOnSave();
    void consultationSaveWritesSeePat();
    void layoutMapsBoxesToFlags_data();
    void layoutMapsBoxesToFlags();
    void menusFollowRights();

    // The Users tab: save, password keeping, the grid and report filters, and deletion.
    void saveUserChecksAndDefaults();
    void savedUserKeepsPasswordWhenBoxLeftEmpty();
    void showAllListsInactiveAndFilterIsRemembered();
    void userListReportFollowsTheFilter();
    void deleteRefusedWhileUserHasHistory_data();
    void deleteRefusedWhileUserHasHistory();
    void deleteRemovesUserAndRights();

    // Administrator password trimming, changing and default, the logged-in user's password change,
    // and that only hashes reach the tables.
    void administratorPasswordTrimsUserPasswordDoesNot();
    void administratorPasswordChange();
    void administratorDefaultComesFromSettingsFile();
    void changePasswordChecksTheStoredHash();
    void onlyHashesAreStored();
};

namespace {

// A workstation logging in to the test database.
struct Workstation {
    // Members initialise in declaration order: t, files, session, connection, then service. So
    // service is handed session, files and connection after all three exist. maintenance is
    // declared last, so it is built after everything its work lambda touches.
    explicit Workstation(TestDatabase& t)
        : t(t), files(t.settingsPath()), service(session, files, connection)
    {
        // The path and computer name are set before createDefaults, so the default files for this
        // workstation name land in this test database's settings folder.
        session.SettingsPath = t.settingsPath();
        session.ComputerName = QStringLiteral("WS-TEST");
        files.createDefaults(session.ComputerName);
        // Swaps the maintenance's real work for a probe. Each run counts in shrinks, which is
        // atomic because a run can still be going while the test reads it. A set hold blocks the
        // run so a test can observe a run in progress. failing runs a statement on a missing table
        // so the run reports an error.
        maintenance.setWork([this](Database& db) {
            ++shrinks;
            if (hold)
                hold->acquire();
            if (failing)
                db.exec("select Valu from NoSuchTable");
        });
    }

    // The hooks the service calls during a login. open ignores the server name and returns a fresh
    // connection to the same test database. startMaintenance forwards to the real
    // DailyMaintenance, and the other hooks only count. Tests that need different behaviour copy
    // this set and replace one hook.
    LoginHooks hooks()
    {
        LoginHooks h;
        h.open = [this](const QString&, bool) { return t.openAnother(); };
        // starts counts requests, not runs. In loginDoesNotWaitForTheMaintenance, starts reaches 2
        // while shrinks stays 1, which shows that DailyMaintenance::start does not begin a second
        // run while one is active. The run gets the login connection's spec, so it opens its own
        // connection.
        h.startMaintenance = [this](Database& db, const QDate& today) {
            ++starts;
            maintenance.start(db.spec(), today);
        };
        h.postingRun = [this](Database&) { ++postings; };
        h.showMainScreen = [this] { ++mainScreens; };
        return h;
    }

    // The defaults describe a Server logging in on 13 December 2026. today is passed through to
    // the service, so tests control the day instead of the clock.
    LoginResult login(const QString& number, const QString& name, const QString& password,
                      bool isServer = true, const QDate& today = QDate(2026, 12, 13))
    {
        LoginForm f;
        f.serverName = QStringLiteral("WS-TEST");
        f.userNumber = number;
        f.userName = name;
        f.password = password;
        f.isServer = isServer;
        f.firstHospitalLabel = QStringLiteral("WARDEX");
        return service.login(f, hooks(), today);
    }

    // Waits for the maintenance the last login started, if any; its outcome.
    std::optional<std::pair<bool, QString>> maintenanceOutcome()
    {
        // Checked first so that a login which started nothing returns nullopt at once instead of
        // waiting out the timeout.
        if (!maintenance.isRunning())
            return std::nullopt;
        // The spy must exist before waiting. finished carries the success flag and a message, read
        // from the first emission. A run still going after 30 s is reported as a failure with
        // "still running", so a hung run fails the test instead of blocking it.
        QSignalSpy done(&maintenance, &DailyMaintenance::finished);
        if (!done.wait(30000))
            return std::pair<bool, QString>(false, "still running");
        return std::pair<bool, QString>(done[0][0].toBool(), done[0][1].toString());
    }

    TestDatabase& t;
    SettingsFiles files;
    Session session;
    std::unique_ptr<Database> connection;
    LoginService service;
    // Incremented inside the work, once per run that actually executed.
    std::atomic<int> shrinks = 0;
    // Incremented by the startMaintenance hook for every request, run or not.
    int starts = 0;
    QSemaphore* hold = nullptr; // the maintenance waits for it when set
    bool failing = false;       // the maintenance's statement fails
    int postings = 0;
    int mainScreens = 0;
    DailyMaintenance maintenance; // last: its destructor waits for the run using the above
};

// Reads one flag of one user's section straight from UsrRight. The column name comes from
// RightsTable::flagName and is spliced into the SQL, while uid and sect are bound. A missing row
// gives a null value, which toInt turns into 0.
int flagOf(Database& db, int uid, int sect, Flag flag)
{
    return db
        .scalar(QStringLiteral("select ") + RightsTable::flagName(flag) +
                    QStringLiteral(" from UsrRight where UID = ? and Sect = ?"),
                {uid, sect})
        .toInt();
}

} // namespace

// A new database holds exactly one user, number 0 "admin", active, with a null PW and twelve
// rights rows that have view, save and new all set. The set-up is still due.
void TestSecurity::newDatabaseHasAdministratorWithoutPassword()
{
    TestDatabase t;
    Database& db = t.db();
    QSqlQuery q = db.exec("select UID, Name, act, PW from Users");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QCOMPARE(q.value(1).toString(), QString("admin"));
    QCOMPARE(q.value(2).toInt(), 1);
    QVERIFY(q.value(3).isNull());
    QVERIFY(!q.next());
    QCOMPARE(CountRecords(db, "UsrRight", "UID = 0"), 12);
    // All twelve rows carry the three flags, so the administrator can reach every section once the
    // set-up has given it a password.
    QCOMPARE(CountRecords(db, "UsrRight", "UID = 0 and Rvw = 1 and RSav = 1 and RN = 1"), 12);
    QVERIFY(FirstRun::needed(db));
    // Nobody can log in before the set-up, whatever is typed.
    Session s;
    QVERIFY(!UserService::CheckUser(db, s, "0", "admin", ""));
    QVERIFY(!UserService::CheckUser(db, s, "0", "admin", "Kelpo"));
}

// Stored passwords are Argon2id encoded strings. Two hashes of one password differ because of the
// salt, so stored values can never be compared with each other; only verify decides.
void TestSecurity::passwordHashesVerifyOnlyTheirPassword()
{
    const QString h = PasswordHash::hash("s3cret 'x'");
    QVERIFY(h.startsWith("$argon2id$"));
    QVERIFY(h != PasswordHash::hash("s3cret 'x'")); // salted
    QVERIFY(PasswordHash::verify(h, "s3cret 'x'"));
    // A trailing space or a changed letter case both fail: verify works on the exact text, with no
    // trimming.
    QVERIFY(!PasswordHash::verify(h, "s3cret 'x' "));
    QVERIFY(!PasswordHash::verify(h, "S3cret 'x'"));
    // A clear text left in the column never matches itself.
    QVERIFY(!PasswordHash::verify("plain", "plain"));
    // Two null strings fail too, so a missing hash never matches an empty password.
    QVERIFY(!PasswordHash::verify(QString(), QString()));
}

// All rows share the users built in the test: 7 alice/pw-a and 8 bob/pw-b, both active, and 9
// carol/pw-c, inactive.
void TestSecurity::checkUserMatchesNumberNameAndPasswordTogether_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("all match") << "7"
                               << "alice"
                               << "pw-a" << true;
    // Only the name is trimmed; the number and password are used as typed.
    QTest::newRow("name trimmed") << "7"
                                  << "  alice  "
                                  << "pw-a" << true;
    QTest::newRow("password not trimmed") << "7"
                                          << "alice"
                                          << "pw-a " << false;
    QTest::newRow("wrong password") << "7"
                                    << "alice"
                                    << "pw-b" << false;
    // Number and name must belong to the same row. alice's right password with number 8 fails
    // because row 8 is bob.
    QTest::newRow("name of another number") << "8"
                                            << "alice"
                                            << "pw-a" << false;
    QTest::newRow("other user's password") << "7"
                                           << "alice"
                                           << "pw-b" << false;
    QTest::newRow("unknown number") << "99"
                                    << "alice"
                                    << "pw-a" << false;
    // The right password does not help an inactive user.
    QTest::newRow("inactive with its password") << "9"
                                                << "carol"
                                                << "pw-c" << false;
    // The quote is matched as part of a literal name, so the added text makes it an unknown name
    // instead of widening the match.
    QTest::newRow("quote in name") << "7"
                                   << "alice' or '1'='1"
                                   << "pw-a" << false;
    // An empty number is read as user 0, which is admin, not bob. admin still has a null PW here,
    // so the check fails whatever password is typed.
    QTest::newRow("empty number is user 0") << ""
                                            << "bob"
                                            << "pw-b" << false;
}

// Before the check the session carries a stale name. A refused check must clear it; an accepted
// one replaces it with the user's id, name and rights.
void TestSecurity::checkUserMatchesNumberNameAndPasswordTogether()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    TestDatabase t;
    addUser(t.db(), 7, "alice", "pw-a");
    addUser(t.db(), 8, "bob", "pw-b");
    addUser(t.db(), 9, "carol", "pw-c", false);
    // Only view on section 3 is granted to alice, so the rights load can be told apart per
    // section.
    t.db().exec("update UsrRight set Rvw = 1 where UID = 7 and Sect = 3");
    Session s;
    s.CurrentUserName = "previous";
    QCOMPARE(UserService::CheckUser(t.db(), s, number, name, password), accepted);
    if (accepted) {
        QCOMPARE(s.CurrentUserId, 7);
        QCOMPARE(s.CurrentUserName, QString("alice"));
        QVERIFY(s.Rights.has(3, Flag::Rvw));
        QVERIFY(!s.Rights.has(2, Flag::Rvw));
    } else {
        QVERIFY(s.CurrentUserName.isEmpty());
    }
}

// Only a Server login runs the maintenance and the posting; each side effect counts 1 for a Server
// and 0 for a Client.
void TestSecurity::loginRunsMaintenanceAndPostingOnlyOnServer_data()
{
    QTest::addColumn<bool>("isServer");
    QTest::addColumn<int>("expected");
    QTest::newRow("Server") << true << 1;
    QTest::newRow("Client") << false << 0;
}

void TestSecurity::loginRunsMaintenanceAndPostingOnlyOnServer()
{
    QFETCH(bool, isServer);
    QFETCH(int, expected);
    TestDatabase t;
    addUser(t.db(), 3, "nurse", "pw");
    // Info row 5 holds the day of the last maintenance; an old day makes a run due for a Server.
    Config::setInfo(t.db(), 5, Config::InfoColumn::Valu, "01-01-2020");
    Workstation w(t);
    const LoginResult r = w.login("3", "nurse", "pw", isServer);
    // QVERIFY2 prints the login's problem text when the login is refused.
    QVERIFY2(r.loggedIn, qPrintable(r.problem ? r.problem->text : QString()));
    // The wait makes sure shrinks and the date are read only after the run has ended.
    const auto outcome = w.maintenanceOutcome();
    QCOMPARE(outcome.has_value(), isServer);
    if (outcome)
        QVERIFY2(outcome->first, qPrintable(outcome->second));
    QVERIFY(w.session.LoggedIn);
    QCOMPARE(w.session.IsServer, isServer);
    QCOMPARE(w.shrinks.load(), expected);
    QCOMPARE(w.postings, expected);
    QCOMPARE(w.mainScreens, 1);
    // A Client neither runs the maintenance nor touches its date.
    QCOMPARE(Config::info(t.db(), 5, Config::InfoColumn::Valu).toString(),
             isServer ? QString("13-12-2026") : QString("01-01-2020"));
    // The Role file records which role the workstation last logged in as.
    QCOMPARE(w.files.readLine(SettingsFile::Role),
             isServer ? QString("Server") : QString("Client"));
    QCOMPARE(w.session.MedicineSource, 2);
}

// Traces the date rule. The first Server login on the 13th runs and records 13-12-2026. A second
// login the same day finds that date and starts nothing. A Client on the 14th never calls
// startMaintenance, so starts stays 1. The Server login on the 14th then runs, and shrinks becomes
// 2.
void TestSecurity::maintenanceRunsOncePerDay()
{
    TestDatabase t;
    addUser(t.db(), 3, "nurse", "pw");
    Workstation w(t);
    QVERIFY(w.login("3", "nurse", "pw", true, QDate(2026, 12, 13)).loggedIn);
    QVERIFY(w.maintenanceOutcome());
    QCOMPARE(Config::info(t.db(), 5, Config::InfoColumn::Valu).toString(), QString("13-12-2026"));
    QVERIFY(w.login("3", "nurse", "pw", true, QDate(2026, 12, 13)).loggedIn);
    // nullopt means no run was left running by this login, since the day was already recorded.
    QVERIFY(!w.maintenanceOutcome());
    QCOMPARE(w.shrinks.load(), 1);
    // A Client logging in first the next morning leaves the day's run to the Server.
    QVERIFY(w.login("3", "nurse", "pw", false, QDate(2026, 12, 14)).loggedIn);
    QCOMPARE(w.starts, 1);
    QVERIFY(w.login("3", "nurse", "pw", true, QDate(2026, 12, 14)).loggedIn);
    QVERIFY(w.maintenanceOutcome());
    QCOMPARE(w.shrinks.load(), 2);
    QCOMPARE(Config::info(t.db(), 5, Config::InfoColumn::Valu).toString(), QString("14-12-2026"));
}

// hold blocks the work inside its run, so the test can check what the login finished before the
// maintenance ends.
void TestSecurity::loginDoesNotWaitForTheMaintenance()
{
    TestDatabase t;
    addUser(t.db(), 3, "nurse", "pw");
    Workstation w(t);
    QSemaphore hold;
    w.hold = &hold;
    // Releases two permits when the test leaves by any path, including a failed check. That is
    // enough for the blocked run and one more, so DailyMaintenance's destructor, which waits for
    // its run, can return.
    const QSemaphoreReleaser releaseOnFailure(hold, 2); // a failed check must not hang the run
    const LoginResult r = w.login("3", "nurse", "pw", true, QDate(2026, 12, 13));
    QVERIFY(r.loggedIn);
    // The main screen is up and the posting run done while the maintenance still runs.
    QCOMPARE(w.mainScreens, 1);
    QCOMPARE(w.postings, 1);
    QVERIFY(w.maintenance.isRunning());
    // The date is written only after the work returns, so while it is blocked the old value stays.
    QVERIFY(Config::info(t.db(), 5, Config::InfoColumn::Valu).toString() != "13-12-2026");
    // Logging in again meanwhile does not start a second run beside it.
    QVERIFY(w.login("3", "nurse", "pw", true, QDate(2026, 12, 13)).loggedIn);
    // The second request reached the hook, but shrinks ends at 1 below, so no second run started
    // beside the blocked one.
    QCOMPARE(w.starts, 2);
    // One permit lets the single blocked run finish.
    hold.release(1);
    const auto outcome = w.maintenanceOutcome();
    QVERIFY(outcome && outcome->first);
    QCOMPARE(w.shrinks.load(), 1);
    QCOMPARE(Config::info(t.db(), 5, Config::InfoColumn::Valu).toString(), QString("13-12-2026"));
}

void TestSecurity::failedMaintenanceIsReportedAndTriedAgain_data()
{
    // Two ways to fail: the work's own statement fails, or the connection cannot be opened at all.
    QTest::addColumn<bool>("unreachable");
    QTest::newRow("a statement fails") << false;
    QTest::newRow("no connection") << true;
}

void TestSecurity::failedMaintenanceIsReportedAndTriedAgain()
{
    QFETCH(bool, unreachable);
    TestDatabase t;
    addUser(t.db(), 3, "nurse", "pw");
    Config::setInfo(t.db(), 5, Config::InfoColumn::Valu, "12-12-2026");
    Workstation w(t);
    w.failing = !unreachable;
    ConnectionSpec spec = t.spec();
    // The spec's file is moved into a folder that does not exist and its port changed, so opening
    // the run's connection fails before any work.
    if (unreachable) {
        spec.sqliteFile = t.settingsPath() + "no-such-folder/Wardbase.db";
        spec.port = 1;
    }
    QSignalSpy done(&w.maintenance, &DailyMaintenance::finished);
    // start is called directly with the chosen spec instead of through a login, so the failing
    // spec reaches the run.
    QVERIFY(w.maintenance.start(spec, QDate(2026, 12, 13)));
    QVERIFY(done.wait(30000));
    QCOMPARE(done[0][0].toBool(), false);
    const QString error = done[0][1].toString();
    // The message says which step failed: the open or the statement on the missing table.
    QVERIFY(unreachable ? error.startsWith("Cannot open the database")
                        : error.contains("NoSuchTable", Qt::CaseInsensitive));
    QCOMPARE(Config::info(t.db(), 5, Config::InfoColumn::Valu).toString(), QString("12-12-2026"));

    // The date was not recorded, so the next login of the day tries again.
    w.failing = false;
    // The login's own hook uses the working connection's spec, so this run succeeds and records
    // the 13th.
    QVERIFY(w.login("3", "nurse", "pw", true, QDate(2026, 12, 13)).loggedIn);
    const auto outcome = w.maintenanceOutcome();
    QVERIFY(outcome && outcome->first);
    QCOMPARE(Config::info(t.db(), 5, Config::InfoColumn::Valu).toString(), QString("13-12-2026"));
}

void TestSecurity::enginesOwnMaintenanceRunsBesideTheLogin()
{
    // The real work of this engine, on its own connection while the login's stays open.
    TestDatabase t;
    addUser(t.db(), 3, "nurse", "pw");
    Workstation w(t);
    // An empty work function leaves DailyMaintenance with the engine's own work instead of the
    // probe.
    w.maintenance.setWork({});
    QSignalSpy done(&w.maintenance, &DailyMaintenance::finished);
    QVERIFY(w.maintenance.start(t.spec(), QDate(2026, 12, 15)));
    QVERIFY(done.wait(30000));
    QVERIFY2(done[0][0].toBool(), qPrintable(done[0][1].toString()));
    // A successful real run records the day it was started for.
    QCOMPARE(Config::info(t.db(), 5, Config::InfoColumn::Valu).toString(), QString("15-12-2026"));
}

// A refused password still writes the server name typed into its settings file. LastUser keeps its
// previous contents, the session stays logged out, and none of the maintenance, posting or
// main-screen hooks run.
void TestSecurity::failedLoginStillRemembersTheServerOnly()
{
    TestDatabase t;
    addUser(t.db(), 3, "nurse", "pw");
    Workstation w(t);
    w.files.writeLines(SettingsFile::LastUser, {"0", "admin"});
    LoginForm f;
    f.serverName = "WS-TEST";
    f.userNumber = "3";
    f.userName = "nurse";
    f.password = "wrong";
    const LoginResult r = w.service.login(f, w.hooks());
    QVERIFY(!r.loggedIn);
    QVERIFY(r.problem);
    QCOMPARE(r.problem->text, QString("User Name or Password is incorrect. can not login."));
    QCOMPARE(r.problem->title, QString("Login"));
    QCOMPARE(r.problem->icon, Problem::Icon::Critical);
    QCOMPARE(w.files.readLine(SettingsFile::ServerName), QString("WS-TEST"));
    QCOMPARE(w.files.readLines(SettingsFile::LastUser), QStringList({"0", "admin"}));
    QVERIFY(!w.session.LoggedIn);
    // shrinks is atomic; its implicit load takes part in the sum.
    QCOMPARE(w.shrinks + w.postings + w.mainScreens, 0);
}

void TestSecurity::loginRemembersTheUserAndReportsRememberName_data()
{
    QTest::addColumn<QString>("row21");
    QTest::addColumn<bool>("remember");
    QTest::newRow("unchecked") << "0" << false;
    QTest::newRow("checked") << "1" << true;
}

// Info row 21 holds the remember box as "0" or "1". Rows 1 and 2 hold the hospital lines the login
// copies into the settings file.
void TestSecurity::loginRemembersTheUserAndReportsRememberName()
{
    QFETCH(QString, row21);
    QFETCH(bool, remember);
    TestDatabase t;
    addUser(t.db(), 3, "nurse", "pw");
    Config::setInfo(t.db(), 21, Config::InfoColumn::Valu, row21);
    Config::setInfo(t.db(), 1, Config::InfoColumn::Valu, "City Hospital");
    Config::setInfo(t.db(), 2, Config::InfoColumn::Valu, "Main Road");
    Workstation w(t);
    // The spaced name is accepted because CheckUser trims the name.
    const LoginResult r = w.login("3", " nurse ", "pw");
    QVERIFY(r.loggedIn);
    // rememberName only tells the screen what to show; it does not decide what the file stores.
    QCOMPARE(r.rememberName, remember);
    // The file gets the name as typed whatever the check box says.
    QCOMPARE(w.files.readLines(SettingsFile::LastUser), QStringList({"3", " nurse "}));
    // The default hospital lines were replaced by the database's.
    QCOMPARE(w.files.readLines(SettingsFile::HospitalLines),
             QStringList({"City Hospital", "Main Road"}));
}

// An exception thrown by the open hook becomes a "Login Error" problem carrying the exception's
// message. The server name is not written, and the session gets no main connection.
void TestSecurity::unreachableServerIsALoginError()
{
    TestDatabase t;
    Workstation w(t);
    LoginHooks h = w.hooks();
    // The return type is spelled out because the body only throws, so nothing else gives the
    // lambda a type.
    h.open = [](const QString&, bool) -> std::unique_ptr<Database> {
        throw DbError("could not connect to server");
    };
    LoginForm f;
    f.serverName = "db-host";
    const LoginResult r = w.service.login(f, h);
    QVERIFY(!r.loggedIn);
    QVERIFY(r.problem);
    QCOMPARE(r.problem->title, QString("Login Error"));
    QCOMPARE(r.problem->text, QString("could not connect to server"));
    QVERIFY(w.files.readLine(SettingsFile::ServerName) != "db-host");
    QVERIFY(!w.session.MainConnection);
}

// The delay before the n-th login attempt is 0 ms for the first. Across attempts 2 to 30 it never
// shrinks and never passes 8000 ms, and the third is strictly longer than the second.
void TestSecurity::retryDelayGrowsButStaysShort()
{
    QCOMPARE(loginRetryDelayMs(1), 0);
    int last = 0;
    for (int n = 2; n <= 30; ++n) {
        const int d = loginRetryDelayMs(n);
        QVERIFY(d >= last);
        QVERIFY(d <= 8000);
        last = d;
    }
    QVERIFY(loginRetryDelayMs(3) > loginRetryDelayMs(2));
}

// With no password stored, the login calls the firstRun hook exactly once. After the set-up
// completes, the login goes on as user 0 "admin", whatever number and name were typed. LastUser
// shows this: it holds 0 and admin, not 5 and someone.
void TestSecurity::firstRunSetsOneHashForUserAndAdministrator()
{
    TestDatabase t;
    Workstation w(t);
    int asked = 0;
    LoginHooks h = w.hooks();
    // The hook returns nullopt once FirstRun::complete reports no problem.
    h.firstRun = [&](Database& db) -> std::optional<QString> {
        ++asked;
        // The hospital name is stored trimmed, as "City Hospital" in Info row 1 Valu.
        if (FirstRun::complete(db, {"Start-2026", "Start-2026", "  City Hospital "}))
            return std::nullopt;
        return QString("Start-2026");
    };
    LoginForm f;
    f.serverName = "WS-TEST";
    f.userNumber = "5";
    f.userName = "someone";
    const LoginResult r = w.service.login(f, h);
    QVERIFY2(r.loggedIn, qPrintable(r.problem ? r.problem->text : QString()));
    QCOMPARE(asked, 1);
    QCOMPARE(w.session.CurrentUserId, 0);
    QVERIFY(w.session.Rights.has(12, Flag::RI));
    QCOMPARE(w.files.readLines(SettingsFile::LastUser), QStringList({"0", "admin"}));

    Database& db = t.db();
    const QString userHash = LookupValue(db, "Users", "PW", "UID = 0").toString();
    QVERIFY(userHash.startsWith("$argon2id$"));
    // The same hash is stored for user 0 and, in Info row 1 Valu1, for the administrator, so one
    // set-up password opens both.
    QCOMPARE(Config::info(db, 1, Config::InfoColumn::Valu1).toString(), userHash);
    QCOMPARE(Config::info(db, 1, Config::InfoColumn::Valu).toString(), QString("City Hospital"));
    QVERIFY(AdminPassword::check(db, "Start-2026"));
    QVERIFY(!FirstRun::needed(db));

    // Done once: a second workstation is not asked again and cannot redo it.
    QVERIFY(w.service.login(f, h).problem);
    QCOMPARE(asked, 1);
    // complete returns a problem once the set-up is done, and user 0's hash is left unchanged.
    QVERIFY(FirstRun::complete(db, {"Other-1", "Other-1", "X"}));
    QCOMPARE(LookupValue(db, "Users", "PW", "UID = 0").toString(), userHash);
}

// The answers are checked in this order: empty, a space at either end, confirmation, then hospital
// name. The set-up password is not trimmed, unlike the administrator check.
void TestSecurity::firstRunRefusesWeakAnswers_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("hospital");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << ""
                           << "H"
                           << "Enter a password please.";
    QTest::newRow("blank at end") << "pw "
                                  << "pw "
                                  << "H"
                                  << "The password may not begin or end with a space.";
    QTest::newRow("not confirmed") << "pw1"
                                   << "pw2"
                                   << "H"
                                   << "New password did not confirme. Correct it please.";
    QTest::newRow("no hospital") << "pw1"
                                 << "pw1"
                                 << "  "
                                 << "Enter the name of the hospital please.";
}

// Each refused answer leaves the set-up still needed and Info row 1 Valu1 null.
void TestSecurity::firstRunRefusesWeakAnswers()
{
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, hospital);
    QFETCH(QString, message);
    TestDatabase t;
    const auto p = FirstRun::complete(t.db(), {password, confirm, hospital});
    QVERIFY(p);
    QCOMPARE(p->text, message);
    QVERIFY(FirstRun::needed(t.db()));
    QVERIFY(Config::info(t.db(), 1, Config::InfoColumn::Valu1).isNull());
}

// UserRights replaces every right in the session, so rights granted earlier vanish.
void TestSecurity::rightsLoadBySectionAndMissingRowsGiveNoRight()
{
    TestDatabase t;
    addUser(t.db(), 4, "clerk", "pw");
    // -1 must count as set, as 1 does.
    t.db().exec("update UsrRight set Rvw = -1, RB = 1 where UID = 4 and Sect = 7");
    // Sections 1 to 4 lose their rows. Loading must then give no rights for them instead of
    // failing.
    t.db().exec("delete from UsrRight where UID = 4 and Sect < 5");
    Session s;
    s.Rights.grantAll(); // the rights of someone who logged in before
    RightsService::UserRights(t.db(), s, 4);
    QVERIFY(s.Rights.has(7, Flag::Rvw)); // -1 reads as set
    QVERIFY(s.Rights.has(7, Flag::RB));
    QVERIFY(!s.Rights.has(7, Flag::RA));
    QVERIFY(!s.Rights.has(1, Flag::Rvw));
    QVERIFY(!s.Rights.has(4, Flag::RSav));
    // USRLoad puts the missing rows back.
    RightsService::USRLoad(t.db(), 4);
    QCOMPARE(CountRecords(t.db(), "UsrRight", "UID = 4"), 12);
    // ADDRights on a user who already has all twelve rows adds none.
    RightsService::ADDRights(t.db(), 4);
    QCOMPARE(CountRecords(t.db(), "UsrRight", "UID = 4"), 12);
}

// Unchecking a section's view box clears every detailed flag of that section on save. saveRights
// returns a problem only on refusal, so nullopt means saved.
void TestSecurity::uncheckedViewClearsDetailedFlagsOnSave()
{
    TestDatabase t;
    Database& db = t.db();
    addUser(db, 4, "clerk", "pw");
    RightsTable all;
    all.grantAll();
    // Every flag in every section starts set, so any 0 read back was written by the save.
    RightsService::writeFlags(db, 4, all);

    UserRightsForm form = RightsService::USRLoad(db, 4);
    form.rights.set(5, Flag::Rvw, false); // the view box of "5-Laboratory" unchecked
    QVERIFY(!RightsService::saveRights(db, 4, form));
    QCOMPARE(flagOf(db, 4, 5, Flag::Rvw), 0);
    for (const RightsBox& b : rightsSection(5).boxes)
        QCOMPARE(flagOf(db, 4, 5, b.flag), 0);
    // Other sections keep theirs.
    QCOMPARE(flagOf(db, 4, 7, Flag::RL), 1);
    QCOMPARE(flagOf(db, 4, 12, Flag::RI), 1);
}

// SeePat starts at the none pattern and is saved as the form's text, quote included. It reloads
// unchanged along with the section 4 flags.
void TestSecurity::consultationSaveWritesSeePat()
{
    TestDatabase t;
    Database& db = t.db();
    addUser(db, 4, "doctor", "pw");
    UserRightsForm form = RightsService::USRLoad(db, 4);
    QCOMPARE(form.seePat, QString("-1     None"));
    form.rights.set(4, Flag::Rvw, true);
    form.rights.set(4, Flag::RD, true);
    // The quote in the name must survive the save and reload unchanged.
    form.seePat = "12      Dr. O'Neil";
    QVERIFY(!RightsService::saveRights(db, 4, form));
    QCOMPARE(LookupValue(db, "Users", "SeePat", "UID = 4").toString(),
             QString("12      Dr. O'Neil"));
    QCOMPARE(flagOf(db, 4, 4, Flag::RD), 1);
    const UserRightsForm again = RightsService::USRLoad(db, 4);
    QCOMPARE(again.seePat, form.seePat);
    QVERIFY(again.rights.has(4, Flag::RD));
    // A user that does not exist is not given rights rows.
    QVERIFY(RightsService::saveRights(db, 77, form));
    QCOMPARE(CountRecords(db, "UsrRight", "UID = 77"), 0);
}

// For each section: its tab caption, its box count, and the last box's caption and flag.
void TestSecurity::layoutMapsBoxesToFlags_data()
{
    QTest::addColumn<int>("sect");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("lastCaption");
    QTest::addColumn<int>("lastFlag");
    QTest::newRow("1") << 1 << "1-Accounts" << 6 << "Account Period Closing" << int(Flag::RB);
    QTest::newRow("2") << 2 << "2-Receiption" << 7 << "Patient Master Records and Consultation "
                       << int(Flag::RC);
    QTest::newRow("4") << 4 << "4-Consultation" << 6 << "Manage Lab Prescription" << int(Flag::RD);
    QTest::newRow("5") << 5 << "5-Laboratory" << 17 << "ECG" << int(Flag::RM);
    QTest::newRow("7") << 7 << "7-Medicine" << 16 << "Manage Supplier Accounts" << int(Flag::RL);
    QTest::newRow("8") << 8 << "8-IT Section" << 3 << "Print Receipt of Session" << int(Flag::RA);
    QTest::newRow("9") << 9 << "9-Employee" << 12 << "Salary Account Reports" << int(Flag::RH);
    QTest::newRow("12") << 12 << "12-Other" << 9 << "Equipment Section" << int(Flag::RI);
}

void TestSecurity::layoutMapsBoxesToFlags()
{
    QFETCH(int, sect);
    QFETCH(QString, tab);
    QFETCH(int, boxes);
    QFETCH(QString, lastCaption);
    QFETCH(int, lastFlag);
    // Twelve sections, matching the twelve rights rows each user has.
    QCOMPARE(rightsSections().size(), 12);
    const RightsSection& s = rightsSection(sect);
    QCOMPARE(s.sect, sect);
    QCOMPARE(s.tab, tab);
    QCOMPARE(s.boxes.size(), boxes);
    QCOMPARE(s.boxes.last().caption, lastCaption);
    QCOMPARE(int(s.boxes.last().flag), lastFlag);
    QSet<int> flags;
    for (const RightsBox& b : s.boxes) {
        // No box uses Rvw, which is the section's own view box, and the set size shows no two
        // boxes share a flag.
        QVERIFY(b.flag != Flag::Rvw);
        flags.insert(int(b.flag));
    }
    QCOMPARE(flags.size(), boxes); // no flag set by two boxes
}

void TestSecurity::menusFollowRights()
{
    // LockMenus disables all eight menus and the toolbar, as before a login.
    const MenuState locked = LockMenus();
    QCOMPARE(locked.enabled.size(), 8);
    for (bool on : locked.enabled)
        QVERIFY(!on);
    QVERIFY(!locked.toolbar);

    // With no rights at all the toolbar is on, and only "Mian" and "Database" are enabled.
    RightsTable none;
    MenuState m = ApplyMenuRights(none);
    QVERIFY(m.toolbar);
    for (auto it = m.enabled.cbegin(); it != m.enabled.cend(); ++it)
        QCOMPARE(it.value(), it.key() == "Mian" || it.key() == "Database");

    // View on sections 4 and 6 and RH on section 12 are enough for the four menus checked true,
    // and leave Reports, Pharmacy and Options off.
    RightsTable r;
    r.set(4, Flag::Rvw, true);
    r.set(6, Flag::Rvw, true);
    r.set(12, Flag::RH, true);
    m = ApplyMenuRights(r);
    QVERIFY(m.enabled.value("Patient"));
    QVERIFY(m.enabled.value("Consultant/Treatment"));
    QVERIFY(m.enabled.value("Laboratory"));
    QVERIFY(m.enabled.value("Management Section"));
    QVERIFY(!m.enabled.value("Reports"));
    QVERIFY(!m.enabled.value("Pharmacy"));
    QVERIFY(!m.enabled.value("Options"));
}

// A blank name is refused before anything is written. The problem names the title and the field
// txtName, and Users still holds only admin.
void TestSecurity::saveUserChecksAndDefaults()
{
    TestDatabase t;
    Database& db = t.db();
    UserForm f;
    f.name = "   ";
    auto p = UserService::saveUser(db, f);
    QVERIFY(p);
    QCOMPARE(p->text, QString("Enter User Name please."));
    QCOMPARE(p->title, QString("Name"));
    QCOMPARE(p->field, QString("txtName"));
    QCOMPARE(CountRecords(db, "Users", "1 = 1"), 1);

    // With only user 0 present, "SNO:" proposes 1.
    QCOMPARE(UserService::proposedNumber(db), 1);
    // The name is stored trimmed. The empty address and contact become "ABC" and "00", and SeePat
    // becomes the none pattern. Twelve rights rows with view cleared are added, and active false
    // stores 0.
    f.name = "  Dr. O'Hara ";
    f.password = "pw";
    f.active = false;
    int uid = -1;
    QVERIFY(!UserService::saveUser(db, f, &uid));
    QCOMPARE(uid, 1);
    QSqlQuery q = db.exec("select Name, Address, CONTACT, act, SeePat from Users where UID = 1");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("Dr. O'Hara"));
    QCOMPARE(q.value(1).toString(), QString("ABC"));
    QCOMPARE(q.value(2).toString(), QString("00"));
    QCOMPARE(q.value(3).toInt(), 0);
    QCOMPARE(q.value(4).toString(), QString("-1     None"));
    QCOMPARE(CountRecords(db, "UsrRight", "UID = 1"), 12);
    QCOMPARE(CountRecords(db, "UsrRight", "UID = 1 and Rvw = 0"), 12);

    // A second new user never overwrites the first, whatever "SNO:" proposed.
    UserForm g;
    g.name = "second";
    // The second user's number is chosen inside the save, so it gets 2 instead of reusing 1.
    QVERIFY(!UserService::saveUser(db, g, &uid));
    QCOMPARE(uid, 2);
    QCOMPARE(LookupValue(db, "Users", "Name", "UID = 1").toString(), QString("Dr. O'Hara"));
}

// With loadedUid set, the save updates that row. An empty password box keeps the old hash, and a
// filled box replaces it.
void TestSecurity::savedUserKeepsPasswordWhenBoxLeftEmpty()
{
    TestDatabase t;
    Database& db = t.db();
    addUser(db, 4, "clerk", "old-pw");
    Session s;
    UserForm f;
    f.loadedUid = 4;
    f.name = "clerk";
    f.address = "Ward 2";
    QVERIFY(!UserService::saveUser(db, f));
    QCOMPARE(LookupValue(db, "Users", "Address", "UID = 4").toString(), QString("Ward 2"));
    QVERIFY(UserService::CheckUser(db, s, "4", "clerk", "old-pw"));
    f.password = "new-pw";
    QVERIFY(!UserService::saveUser(db, f));
    QVERIFY(!UserService::CheckUser(db, s, "4", "clerk", "old-pw"));
    QVERIFY(UserService::CheckUser(db, s, "4", "clerk", "new-pw"));
    // Deactivating shuts the user out.
    f.active = false;
    // With active cleared, CheckUser refuses even the current password.
    QVERIFY(!UserService::saveUser(db, f));
    QVERIFY(!UserService::CheckUser(db, s, "4", "clerk", "new-pw"));
}

// The user list report runs usersReportSql through PrepareReport. Filter 3 gives three detail
// rows: admin, Nadia, and the inactive user shown as "Inactive". Filter 2 gives only the inactive
// one.
void TestSecurity::userListReportFollowsTheFilter()
{
    TestDatabase t;
    addUser(t.db(), 1, "Nadia O'Brien", "pw");
    addUser(t.db(), 2, "gone", "pw", false);
    t.session().HospitalName = "City General Hospital";
    auto rows = [&](int filter) {
        Report report = Report::load("rptUsers");
        const ReportPages pages =
            PrepareReport(report, UserService::usersReportSql(filter), {}, true, true, t.session());
        return pages.pages.first();
    };
    const ReportPage all = rows(3);
    QCOMPARE(all.detailRows(), 3);
    QVERIFY(all.texts(BandKind::Detail).contains("Nadia O'Brien"));
    QVERIFY(all.texts(BandKind::Detail).contains("Inactive"));
    // The Lbsc label carries the session's hospital name.
    QCOMPARE(all.texts(std::nullopt, "Lbsc").first(), QString("City General Hospital"));
    // No password, not even its hash, reaches the printout.
    for (const QString& text : all.texts())
        QVERIFY(!text.startsWith("$argon2id$"));
    QCOMPARE(rows(2).detailRows(), 1);
    // When WARDEX_SCREENSHOTS names a folder, a PDF of the full list is written there for viewing;
    // nothing is asserted about it.
    const QString out = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!out.isEmpty()) {
        Report report = Report::load("rptUsers");
        SaveReportPdf(
            PrepareReport(report, UserService::usersReportSql(3), {}, true, true, t.session()),
            out + "/user-list.pdf");
    }
}

void TestSecurity::showAllListsInactiveAndFilterIsRemembered()
{
    TestDatabase t;
    Database& db = t.db();
    addUser(db, 1, "active", "pw");
    addUser(db, 2, "gone", "pw", false);
    // The grid puts the name in column 1 and the password in column 4. Any non-empty password cell
    // adds a marker that makes the comparisons fail.
    auto names = [&](int filter) {
        QStringList n;
        QSqlQuery q = db.exec(UserService::usersGridSql(filter));
        while (q.next()) {
            n.append(q.value(1).toString());
            if (!q.value(4).toString().isEmpty())
                n.append("PASSWORD SHOWN");
        }
        return n;
    };
    // A new database starts at "Active Only". admin counts as active, and inactive users appear
    // only under 2 and 3.
    QCOMPARE(UserService::userFilter(db), 1);
    QCOMPARE(names(1), QStringList({"admin", "active"}));
    QCOMPARE(names(2), QStringList({"gone"}));
    QCOMPARE(names(3), QStringList({"admin", "active", "gone"}));

    UserService::setUserFilter(db, 3);
    // The filter is kept in DefOptions row 4, so another connection reads the value set here.
    auto other = t.openAnother();
    QCOMPARE(UserService::userFilter(*other), 3);
    // A row never given a value starts at "Active Only".
    db.exec("update DefOptions set Valu1 = null where SNO = 4");
    QCOMPARE(UserService::userFilter(db), 1);
    // Reading a null row also writes 1 back into DefOptions.
    QCOMPARE(Config::option(db, 4, Config::OptionColumn::Valu1).toInt(), 1);
}

// Account Transactions has its own message and is checked before the others, so a user with both
// purchase-return and ledger rows gets the ledger message.
void TestSecurity::deleteRefusedWhileUserHasHistory_data()
{
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("message");
    const QString ledger = "The User has some records in Account Transactions. Cannot delete it.";
    const QString attached = "The User has some records attached. Cannot delete it.";
    QTest::newRow("ledger") << QStringList{"AccTransactions"} << ledger;
    QTest::newRow("ledger comes first") << QStringList{"PRetM", "AccTransactions"} << ledger;
    QTest::newRow("advance") << QStringList{"Advance"} << attached;
    QTest::newRow("sessions") << QStringList{"AccSessions"} << attached;
    QTest::newRow("purchase return") << QStringList{"PRetM"} << attached;
}

void TestSecurity::deleteRefusedWhileUserHasHistory()
{
    QFETCH(QStringList, tables);
    QFETCH(QString, message);
    TestDatabase t;
    Database& db = t.db();
    addUser(db, 4, "clerk", "pw");
    addUser(db, 5, "other", "pw");
    for (const QString& table : tables)
        addHistory(db, table, 4);
    const auto p = UserService::deleteRefusal(db, 4);
    QVERIFY(p);
    QCOMPARE(p->text, message);
    QCOMPARE(p->title, QString("Delete"));
    QCOMPARE(p->icon, Problem::Icon::Critical);
    // User 5 has no history rows, so the check looks only at rows of the user asked about.
    QVERIFY(!UserService::deleteRefusal(db, 5));
}

// Deleting removes the user and exactly that user's rights rows; admin's twelve stay.
void TestSecurity::deleteRemovesUserAndRights()
{
    TestDatabase t;
    Database& db = t.db();
    addUser(db, 4, "clerk", "pw");
    QVERIFY(!UserService::deleteRefusal(db, 4));
    UserService::deleteUser(db, 4);
    QCOMPARE(CountRecords(db, "Users", "UID = 4"), 0);
    QCOMPARE(CountRecords(db, "UsrRight", "UID = 4"), 0);
    QCOMPARE(CountRecords(db, "UsrRight", "UID = 0"), 12);
}

// The administrator password is trimmed both when set and when checked, so any padding around
// Adm1n matches, but case still counts. A user's password is compared as typed, so " Adm1n" fails
// for clerk.
void TestSecurity::administratorPasswordTrimsUserPasswordDoesNot()
{
    TestDatabase t;
    Database& db = t.db();
    AdminPassword::set(db, "  Adm1n ");
    QVERIFY(AdminPassword::check(db, "Adm1n"));
    QVERIFY(AdminPassword::check(db, "   Adm1n   "));
    QVERIFY(!AdminPassword::check(db, "adm1n"));
    Session s;
    auto p = AdminPassword::login(db, s, " nope ");
    QVERIFY(p);
    QCOMPARE(p->text, QString("Password Invalid. Can not login"));
    QCOMPARE(p->title, QString("Login"));
    QVERIFY(!AdminPassword::login(db, s, " Adm1n"));
    // A successful administrator login sets the session name to "Administrator".
    QCOMPARE(s.CurrentUserName, QString("Administrator"));

    addUser(db, 4, "clerk", "Adm1n");
    QVERIFY(!UserService::CheckUser(db, s, "4", "clerk", " Adm1n"));
    QVERIFY(UserService::CheckUser(db, s, "4", "clerk", "Adm1n"));
}

// The old password is checked first, trimmed like check, and its problem points at txtOldPassword.
// Then comes the confirmation, which points at txtNewPassword. A refused change keeps the old
// password.
void TestSecurity::administratorPasswordChange()
{
    TestDatabase t;
    Database& db = t.db();
    AdminPassword::set(db, "first");
    auto p = AdminPassword::change(db, "wrong", "next", "next");
    QVERIFY(p);
    QCOMPARE(p->text, QString("Administrator Password in incorrect. Re-try please."));
    QCOMPARE(p->field, QString("txtOldPassword"));
    p = AdminPassword::change(db, " first ", "next", "nxet");
    QVERIFY(p);
    QCOMPARE(p->text, QString("Confirm password does not match. Retry it please"));
    QCOMPARE(p->field, QString("txtNewPassword"));
    QVERIFY(AdminPassword::check(db, "first"));
    QVERIFY(!AdminPassword::change(db, " first ", "next", "next"));
    QVERIFY(AdminPassword::check(db, "next"));
    QVERIFY(!AdminPassword::check(db, "first"));
}

// After ensureSet the default file exists, and its first line, hashed, is the administrator
// password in Info row 1 Valu1.
void TestSecurity::administratorDefaultComesFromSettingsFile()
{
    TestDatabase t;
    Database& db = t.db();
    SettingsFiles files(t.settingsPath());
    AdminPassword::ensureSet(db, files);
    QVERIFY(files.exists(AdminPassword::DefaultFile));
    const QString h = Config::info(db, 1, Config::InfoColumn::Valu1).toString();
    QVERIFY(h.startsWith("$argon2id$"));
    QVERIFY(AdminPassword::check(db, files.readLine(AdminPassword::DefaultFile)));
    // Only an empty row takes the default.
    AdminPassword::set(db, "mine");
    AdminPassword::ensureSet(db, files);
    QVERIFY(AdminPassword::check(db, "mine"));
}

// The previous password is verified against the stored hash exactly as typed, so "old " fails.
// Confirmation comes next. Only a full success replaces the hash, after which the old password no
// longer logs in.
void TestSecurity::changePasswordChecksTheStoredHash()
{
    TestDatabase t;
    Database& db = t.db();
    addUser(db, 4, "clerk", "old");
    Session s;
    QVERIFY(UserService::CheckUser(db, s, "4", "clerk", "old"));
    auto p = UserService::changePassword(db, s, "old ", "new", "new");
    QVERIFY(p);
    QCOMPARE(p->text, QString("Previous Password Invalid. Retype it again please."));
    QCOMPARE(p->field, QString("txtPrevious"));
    p = UserService::changePassword(db, s, "old", "new", "wen");
    QVERIFY(p);
    QCOMPARE(p->text, QString("New password did not confirme. Correct it please."));
    QCOMPARE(p->field, QString("txtConfirm"));
    QVERIFY(!UserService::changePassword(db, s, "old", "new", "new"));
    QVERIFY(UserService::CheckUser(db, s, "4", "clerk", "new"));
    QVERIFY(!UserService::CheckUser(db, s, "4", "clerk", "old"));
}

// Runs every path that stores a password: the set-up, a new user, a password change, an
// administrator change, an edit with a new password, and a user saved with an empty password box.
// It then reads each non-null PW and Info Valu1. There are four values, each an Argon2id hash
// containing none of the typed texts. Even the user saved with an empty box has a hash stored.
void TestSecurity::onlyHashesAreStored()
{
    TestDatabase t;
    Database& db = t.db();
    const QStringList typed = {"Start-2026", "pw-user", "pw-changed", "adm-new", "pw-edit"};
    QVERIFY(!FirstRun::complete(db, {typed[0], typed[0], "H"}));
    UserForm f;
    f.name = "clerk";
    f.password = typed[1];
    int uid = 0;
    QVERIFY(!UserService::saveUser(db, f, &uid));
    Session s;
    QVERIFY(UserService::CheckUser(db, s, QString::number(uid), "clerk", typed[1]));
    QVERIFY(!UserService::changePassword(db, s, typed[1], typed[2], typed[2]));
    QVERIFY(!AdminPassword::change(db, typed[0], typed[3], typed[3]));
    f.password = typed[4];
    QVERIFY(!UserService::saveUser(db, f));
    UserForm empty;
    empty.name = "no password";
    QVERIFY(!UserService::saveUser(db, empty));

    const QStringList stored = storedSecrets(db);
    QCOMPARE(stored.size(), 4); // users 0, clerk, "no password", and the administrator
    for (const QString& v : stored) {
        QVERIFY2(v.startsWith("$argon2id$"), qPrintable(v));
        for (const QString& p : typed)
            QVERIFY(!v.contains(p));
    }
}

WARDEX_TEST_MAIN(TestSecurity)
#include "tst_security.moc"
