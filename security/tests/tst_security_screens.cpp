/*
 * Drives the login, change-password and Administrator screens through their named child widgets
 * with synthetic mouse and focus events, then checks widget state, the settings files and database
 * rows. Each test builds a fresh TestDatabase, and the login tests wrap it in a Desk whose hooks
 * open a second connection to that same database. init installs a ScriptedPrompt before every test
 * and cleanup removes it, so tests read each message from shown and asked and queue replies in
 * answers. Pictures are written only when the WARDEX_SCREENSHOTS environment variable names a
 * folder.
 */
#include "AdministratorScreen.h"
#include "ChangePasswordScreen.h"
#include "Config.h"
#include "Database.h"
#include "FirstRun.h"
#include "GridModel.h"
#include "LoginScreen.h"
#include "Prompt.h"
#include "RightsLayout.h"
#include "Routines.h"
#include "SecurityFixture.h"
#include "Session.h"
#include "ConnectionChoice.h"
#include "SettingsFiles.h"
#include "TestDatabase.h"
#include "UserService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>

using namespace wdx;
using namespace wdx::test;

// The login, change-password and Administrator screens as a person uses them, offscreen.
class TestSecurityScreens : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loginScreenFirstStart();
    void roleLabelAndServerBox();
    void hospitalNameShownWhole_data();
    void hospitalNameShownWhole();
    void givenDatabaseShownReadOnly();
    void loginWithoutRememberNameEmptiesTheNameBox();
    void failedLoginsShowTheMessageAndSlowDown();
    void changePasswordScreen();
    void startUpOnNewDatabaseRunsTheSetUp();

    void administratorOpensOnlyWithItsPassword();
    void usersFilterShowsInactiveAndIsRemembered();
    void usersTabSavesAndRefusesDeletion();
    void rightsPageUncheckClearsAndSaves();
    void seePatientListsConsultants();

private:
    // Created in init and installed as the global prompt; cleanup uninstalls it before deleting
    // it, so the prompt never points at a freed object between tests.
    ScriptedPrompt* m_prompt = nullptr;
};

namespace {

// A workstation whose connection is another connection to the test database.
struct Desk {
    // Points both the SettingsFiles and the Session at the test database's settings folder, so
    // whatever a screen writes lands where the test reads it back.
    explicit Desk(TestDatabase& t) : t(t), files(t.settingsPath())
    {
        session.SettingsPath = t.settingsPath();
        // Past the first start: the administrator has a password.
        FirstRun::setAdministratorPasswords(t.db(), QStringLiteral("Adm-1"));
    }
    // Builds fresh hooks on each call with only open set, so every other hook keeps its default.
    LoginHooks hooks()
    {
        LoginHooks h;
        // Ignores the server text and flag passed in and returns a new connection to the test
        // database; capturing this means the Desk must outlive every screen built from these
        // hooks.
        h.open = [this](const QString&, bool) { return t.openAnother(); };
        return h;
    }
    TestDatabase& t;
    SettingsFiles files;
    Session session;
    // Starts empty and is handed by reference to each LoginScreen built on this Desk.
    std::unique_ptr<Database> connection;
};

// Finds a descendant by object name and type; a renamed or retyped widget stops the run through
// qFatal instead of failing later on a null pointer.
template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

// Sends a press at (3, 3) with no release; the role label tests show that the press alone is
// enough to toggle it.
void click(QWidget* w)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers synchronously, so the widget's new state can be checked on the very next
    // line without processing events.
    QCoreApplication::sendEvent(w, &press);
}

// Sends the double-click event by itself, without the presses and releases a real mouse would send
// before it.
void doubleClick(QWidget* w)
{
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &dbl);
}

// Pictures of the forms for a person to look at, when a folder is given.
void saveShot(QWidget* w, const QString& name)
{
    // With the variable unset or empty the function returns at once, so ordinary runs write no
    // files.
    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // mkpath creates any missing folders; the file is named after the given name plus .png, so a
    // repeated name overwrites the earlier picture.
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

void TestSecurityScreens::init()
{
    m_prompt = new ScriptedPrompt;
    // Installed before each test function so every screen built in that test reports its messages
    // to this prompt.
    Prompt::install(m_prompt);
}

void TestSecurityScreens::cleanup()
{
    // Uninstalled before the delete so no screen can reach the freed prompt.
    Prompt::install(nullptr);
    delete m_prompt;
    m_prompt = nullptr;
}

// With empty settings the screen fills in defaults: this computer's name as server, user 0 named
// admin, the Server role, and the two default hospital lines, which it also writes to the settings
// file.
void TestSecurityScreens::loginScreenFirstStart()
{
    TestDatabase t;
    Desk d(t);
    LoginScreen screen(d.session, d.files, d.connection, d.hooks());
    const QString computer = SettingsFiles::computerName();
    QCOMPARE(child<QLineEdit>(&screen, "txtServer")->text(), computer);
    QCOMPARE(child<QLineEdit>(&screen, "txtUserNo")->text(), QString("0"));
    QCOMPARE(child<QLineEdit>(&screen, "txtUserName")->text(), QString("admin"));
    QCOMPARE(child<QLabel>(&screen, "lblRole")->text(), QString("Server"));
    QCOMPARE(child<QLabel>(&screen, "lblVersion")->text(), QString("Version : 1.0"));
    QCOMPARE(child<QLabel>(&screen, "lblHospital1")->text(), QString("WARDEX"));
    // The title keeps a space before the closing parenthesis; on a computer named WS1 it reads
    // "Login (WS1 )".
    QCOMPARE(screen.windowTitle(), "Login (" + computer + " )");
    // The clock text must be exactly two digits, a colon, two digits, a colon and two digits, such
    // as "09:05:30".
    QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$")
                .match(child<QLabel>(&screen, "lblClock")->text())
                .hasMatch());
    QCOMPARE(d.files.readLines(SettingsFile::HospitalLines), QStringList({"WARDEX", "(..)"}));
    QCOMPARE(child<QLineEdit>(&screen, "txtPassword")->echoMode(), QLineEdit::Password);

    screen.resize(820, 560);
    // The hospital lines are read when a screen is constructed, so a second screen is built to
    // show the new name; the first is not checked again.
    d.files.writeLines(SettingsFile::HospitalLines, {"City Hospital", "12 Main Road, Springfield"});
    LoginScreen named(d.session, d.files, d.connection, d.hooks());
    named.resize(820, 560);
    named.show();
    named.activateWindow();
    // Activation and focus are set by hand so the saved picture shows the password box holding
    // focus.
    QApplication::setActiveWindow(&named);
    child<QLineEdit>(&named, "txtPassword")->setFocus();
    QApplication::processEvents();
    saveShot(&named, "login-screen");
}

// A Role file holding PP shows as Client; each press on the role label flips the role, rewrites
// the Role file and updates session.IsServer.
void TestSecurityScreens::roleLabelAndServerBox()
{
    TestDatabase t;
    Desk d(t);
    d.files.writeLines(SettingsFile::Role, {"PP"});
    LoginScreen screen(d.session, d.files, d.connection, d.hooks());
    auto* role = child<QLabel>(&screen, "lblRole");
    QCOMPARE(role->text(), QString("Client"));
    QVERIFY(!d.session.IsServer);
    click(role);
    QCOMPARE(role->text(), QString("Server"));
    QCOMPARE(d.files.readLine(SettingsFile::Role), QString("Server"));
    QVERIFY(d.session.IsServer);
    click(role);
    QCOMPARE(d.files.readLine(SettingsFile::Role), QString("Client"));

    auto* image = child<QLabel>(&screen, "imgRole");
    // The screen is shown first because a child of a hidden window never reports isVisible; one
    // double-click on the picture hides the role label and a second shows it again.
    screen.show();
    doubleClick(image);
    QVERIFY(!role->isVisible());
    doubleClick(image);
    QVERIFY(role->isVisible());

    auto* server = child<QLineEdit>(&screen, "txtServer");
    QVERIFY(server->isReadOnly());
    // A double-click makes the server box editable on a pale yellow background; a focus-out event
    // alone returns it to read-only on white.
    doubleClick(server);
    QVERIFY(!server->isReadOnly());
    QCOMPARE(server->palette().color(QPalette::Base), QColor(255, 255, 192));
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(server, &out);
    QVERIFY(server->isReadOnly());
    QCOMPARE(server->palette().color(QPalette::Base), QColor(Qt::white));
}

// The test checks each name's length against its row first, so an edited name cannot quietly leave
// its size class; the 40-character row has no space to wrap at.
void TestSecurityScreens::hospitalNameShownWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("length");
    QTest::newRow("20 characters") << QStringLiteral("Al-Shifa Eye Clinic.") << 20;
    QTest::newRow("60 characters")
        << QStringLiteral("City Care Hospital & Research Centre, Model Town Lahore (Pvt") << 60;
    QTest::newRow("120 characters")
        << QStringLiteral("Sheikh Zayed Memorial Teaching Hospital and Postgraduate Medical "
                          "Institute of Surgery, Medicine & Allied Sciences Lahore")
        << 120;
    QTest::newRow("one word of 40") << QStringLiteral("Pneumonoultramicroscopicsilicovolcanocon") << 40;
}

// At 1024 x 768 the whole name is on the screen: each line fits the label's width, all its
// lines fit its height, and the label lies inside the window.
void TestSecurityScreens::hospitalNameShownWhole()
{
    QFETCH(QString, name);
    QFETCH(int, length);
    QCOMPARE(name.size(), length);
    TestDatabase t;
    Desk d(t);
    d.files.writeLines(SettingsFile::HospitalLines, {name, "12 Main Road"});
    LoginScreen screen(d.session, d.files, d.connection, d.hooks());
    screen.resize(1024, 768);
    screen.show();
    QApplication::processEvents();
    auto* label = child<QLabel>(&screen, "lblHospital1");
    QCOMPARE(label->text(), name);
    const QFontMetrics metrics(label->font());
    // With word wrap a line can only break at spaces, so each word must fit the width on its own
    // and the wrapped height must fit the label; without wrap the whole name must fit on one line.
    // The 40-character row is one word, so it must fit whole either way.
    if (label->wordWrap()) {
        for (const QString& word : name.split(' ', Qt::SkipEmptyParts))
            QVERIFY2(metrics.horizontalAdvance(word) <= label->width(), qPrintable(word));
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
    } else {
        QVERIFY(metrics.horizontalAdvance(name) <= label->width());
    }
    // pointSize returns -1 when a font's size is set in pixels, so this also requires a point size
    // of at least 1.
    QVERIFY(label->font().pointSize() >= 1);
    // The label's rectangle in window coordinates must lie inside the window, so no part of the
    // name is cut off at the window's edge.
    const QRect shown(label->mapTo(&screen, QPoint(0, 0)), label->size());
    QVERIFY(screen.rect().contains(shown));
    saveShot(&screen, QStringLiteral("login-name-%1").arg(name.size()));
}

// Started with --database: "Data Server:" shows that database and cannot be changed; the
// saved server is left as it was, also after a login.
void TestSecurityScreens::givenDatabaseShownReadOnly()
{
    TestDatabase t;
    Desk d(t);
    d.files.writeLines(SettingsFile::ServerName, {"SAVED-SERVER"});
    const QString before = d.files.readLine(SettingsFile::ServerName);
    LoginHooks hooks = d.hooks();
    // databaseInUse carries the connection text of the given database, which the screen shows in
    // place of the saved server.
    hooks.databaseInUse = connectionText(t.spec());
    LoginScreen screen(d.session, d.files, d.connection, hooks);
    auto* server = child<QLineEdit>(&screen, "txtServer");
    QCOMPARE(server->text(), connectionText(t.spec()));
    // Checked only when the spec has a password; with password s3 the box must not contain ":s3@".
    if (!t.spec().password.isEmpty())
        QVERIFY(!server->text().contains(QLatin1Char(':') + t.spec().password + QLatin1Char('@')));
    QVERIFY(server->isReadOnly());
    doubleClick(server);
    QVERIFY(server->isReadOnly());

    child<QLineEdit>(&screen, "txtPassword")->setText("Adm-1");
    child<QPushButton>(&screen, "cmdLogin")->click();
    QVERIFY(d.session.LoggedIn);
    // The saved line, SAVED-SERVER, must be unchanged after a successful login, so logging in
    // through a given database does not overwrite it.
    QCOMPARE(d.files.readLine(SettingsFile::ServerName), before);
}

// Row 21's Valu is set to "0" before the screen is built; after the login the name box, remember
// box and password are expected empty, while the LastUser file still holds number and name.
void TestSecurityScreens::loginWithoutRememberNameEmptiesTheNameBox()
{
    TestDatabase t;
    addUser(t.db(), 3, "nurse", "pw 1");
    Config::setInfo(t.db(), 21, Config::InfoColumn::Valu, "0");
    Desk d(t);
    LoginScreen screen(d.session, d.files, d.connection, d.hooks());
    int loggedIn = 0;
    // Counts loggedIn emissions; one click with a correct password must emit it exactly once.
    connect(&screen, &LoginScreen::loggedIn, [&] { ++loggedIn; });
    child<QLineEdit>(&screen, "txtUserNo")->setText("3");
    child<QLineEdit>(&screen, "txtUserName")->setText("nurse");
    child<QLineEdit>(&screen, "txtPassword")->setText("pw 1");
    child<QPushButton>(&screen, "cmdLogin")->click();
    // Prints the first message text, if any, so an unexpected prompt explains the failure.
    QVERIFY2(m_prompt->shown.isEmpty(),
             qPrintable(m_prompt->shown.isEmpty() ? QString() : m_prompt->shown.first().text));
    QCOMPARE(loggedIn, 1);
    QVERIFY(d.session.LoggedIn);
    QCOMPARE(d.session.CurrentUserId, 3);
    QVERIFY(child<QLineEdit>(&screen, "txtUserName")->text().isEmpty());
    QVERIFY(!child<QCheckBox>(&screen, "chkRemember")->isChecked());
    QVERIFY(child<QLineEdit>(&screen, "txtPassword")->text().isEmpty());
    QCOMPARE(d.files.readLines(SettingsFile::LastUser), QStringList({"3", "nurse"}));

    // Log off empties the boxes for the next user.
    screen.prepareForChangeUser();
    QVERIFY(child<QLineEdit>(&screen, "txtUserNo")->text().isEmpty());
}

// The first wrong password shows the message and leaves the button enabled; the second also
// disables it, and the test expects it enabled again within 3000 ms with no action taken.
void TestSecurityScreens::failedLoginsShowTheMessageAndSlowDown()
{
    TestDatabase t;
    addUser(t.db(), 3, "nurse", "pw");
    Desk d(t);
    LoginScreen screen(d.session, d.files, d.connection, d.hooks());
    auto* login = child<QPushButton>(&screen, "cmdLogin");
    child<QLineEdit>(&screen, "txtUserNo")->setText("3");
    child<QLineEdit>(&screen, "txtUserName")->setText("nurse");
    child<QLineEdit>(&screen, "txtPassword")->setText("wrong");
    login->click();
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown.first().text,
             QString("User Name or Password is incorrect. can not login."));
    QCOMPARE(m_prompt->shown.first().title, QString("Login"));
    QVERIFY(login->isEnabled());
    child<QLineEdit>(&screen, "txtPassword")->setText("wrong again");
    login->click();
    QCOMPARE(m_prompt->shown.size(), 2);
    // Wait before the next try; the button comes back by itself.
    QVERIFY(!login->isEnabled());
    // QTRY keeps processing events while it polls, so timers inside the screen can fire; it fails
    // if the button is still disabled after 3000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(login->isEnabled(), 3000);
    QVERIFY(!d.session.LoggedIn);
}

// The session is logged in through CheckUser first, so the screen, built from the session alone,
// shows user 3.
void TestSecurityScreens::changePasswordScreen()
{
    TestDatabase t;
    addUser(t.db(), 3, "nurse", "old");
    Session& s = t.session();
    QVERIFY(UserService::CheckUser(t.db(), s, "3", "nurse", "old"));
    ChangePasswordScreen screen(s);
    QCOMPARE(screen.windowTitle(), QString("Change Password"));
    QCOMPARE(child<QLabel>(&screen, "lblUserId")->text(), QString("3"));
    child<QLineEdit>(&screen, "txtPrevious")->setText("old");
    child<QLineEdit>(&screen, "txtNew")->setText("new");
    child<QLineEdit>(&screen, "txtConfirm")->setText("new");
    child<QPushButton>(&screen, "cmdSave")->click();
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown.first().text, QString("Password changed successfully."));
    QCOMPARE(m_prompt->shown.first().icon, Problem::Icon::Information);
    // A successful CheckUser with the new password shows the change reached the database, not only
    // the message.
    QVERIFY(UserService::CheckUser(t.db(), s, "3", "nurse", "new"));
}

// The firstRun hook counts its calls and completes the set-up with password Start-1 and a hospital
// name, returning nullopt when FirstRun::complete succeeds and the password text otherwise; the
// login then finishes by itself as user 0.
void TestSecurityScreens::startUpOnNewDatabaseRunsTheSetUp()
{
    TestDatabase t;
    SettingsFiles files(t.settingsPath());
    Session session;
    std::unique_ptr<Database> connection;
    LoginHooks hooks;
    hooks.open = [&t](const QString&, bool) { return t.openAnother(); };
    int asked = 0;
    hooks.firstRun = [&asked](Database& db) -> std::optional<QString> {
        ++asked;
        if (FirstRun::complete(db, {"Start-1", "Start-1", "City Hospital"}))
            return std::nullopt;
        return QString("Start-1");
    };
    std::unique_ptr<LoginScreen> screen(runLogin(session, files, connection, hooks));
    // QTRY_VERIFY processes events until LoggedIn turns true or its default timeout of five
    // seconds runs out.
    QTRY_VERIFY(session.LoggedIn);
    QCOMPARE(asked, 1);
    QCOMPARE(session.CurrentUserId, 0);
    QVERIFY(session.Rights.has(1, Flag::Rvw));
    QCOMPARE(Config::info(t.db(), 1, Config::InfoColumn::Valu).toString(),
             QString("City Hospital"));

    // The next start finds the password set and waits for a login.
    Session next;
    std::unique_ptr<Database> other;
    // A fresh Session and connection on the same settings must not call firstRun again; 50 ms of
    // events give any automatic login time to happen before LoggedIn is checked false.
    std::unique_ptr<LoginScreen> again(runLogin(next, files, other, hooks));
    QTest::qWait(50);
    QVERIFY(!next.LoggedIn);
    QCOMPARE(asked, 1);
}

// The tabs stay hidden until a login succeeds: a wrong password gives one message, while the
// default-file password, even with spaces around it, shows the tabs, names the session user
// Administrator and clears the box.
void TestSecurityScreens::administratorOpensOnlyWithItsPassword()
{
    TestDatabase t;
    SettingsFiles files(t.settingsPath());
    AdministratorScreen screen(t.session(), files);
    QCOMPARE(screen.windowTitle(), QString("Administrator"));
    auto* tabs = child<QTabWidget>(&screen, "tabsAdministrator");
    screen.show();
    QVERIFY(!tabs->isVisible());
    // The screen set the first administrator password from the default file.
    QVERIFY(Config::info(t.db(), 1, Config::InfoColumn::Valu1).toString().startsWith("$argon2id$"));
    auto* box = child<QLineEdit>(&screen, "txtAdminPassword");
    box->setText("guess");
    screen.login();
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown.first().text, QString("Password Invalid. Can not login"));
    QVERIFY(!tabs->isVisible());
    box->setText("  " + files.readLine(AdminPassword::DefaultFile) + " ");
    screen.login();
    // The count is still 1, so the correct password raised no new message.
    QCOMPARE(m_prompt->shown.size(), 1);
    QVERIFY(tabs->isVisible());
    QCOMPARE(t.session().CurrentUserName, QString("Administrator"));
    QVERIFY(box->text().isEmpty());
}

// The counts show a new database already holds one more active user row: Active Only lists it plus
// "active" (2), and Show All adds "gone" (3).
void TestSecurityScreens::usersFilterShowsInactiveAndIsRemembered()
{
    TestDatabase t;
    addUser(t.db(), 1, "active", "pw");
    addUser(t.db(), 2, "gone", "pw", false);
    SettingsFiles files(t.settingsPath());
    {
        // This screen is destroyed at the closing brace, so the second screen can only learn the
        // filter from the stored option.
        AdministratorScreen screen(t.session(), files);
        auto* grid = child<QTableView>(&screen, "gridUsers");
        QVERIFY(child<QRadioButton>(&screen, "optActiveOnly")->isChecked());
        QCOMPARE(grid->model()->rowCount(), 2);
        child<QRadioButton>(&screen, "optShowAll")->click();
        QCOMPARE(grid->model()->rowCount(), 3);
        // Choosing Show All is stored at once as option 4 Valu1 = 3, which the second screen reads
        // back.
        QCOMPARE(Config::option(t.db(), 4, Config::OptionColumn::Valu1).toInt(), 3);
        // The password column is hidden and empty.
        QVERIFY(grid->isColumnHidden(5));
        // Each cell of column 5 must be empty or "0", so no password text reaches the model even
        // though the column is hidden.
        for (int r = 0; r < 3; ++r)
            QVERIFY(grid->model()->index(r, 5).data().toString().isEmpty() ||
                    grid->model()->index(r, 5).data().toString() == "0");
    }
    AdministratorScreen again(t.session(), files);
    QVERIFY(child<QRadioButton>(&again, "optShowAll")->isChecked());
    QCOMPARE(child<QTableView>(&again, "gridUsers")->model()->rowCount(), 3);
}

// A new database proposes 1 as the next user number; saving that user writes 12 UsrRight rows for
// it.
void TestSecurityScreens::usersTabSavesAndRefusesDeletion()
{
    TestDatabase t;
    SettingsFiles files(t.settingsPath());
    AdministratorScreen screen(t.session(), files);
    QCOMPARE(child<QLineEdit>(&screen, "txtSNO")->text(), QString("1"));
    child<QLineEdit>(&screen, "txtName")->setText("Clerk");
    child<QLineEdit>(&screen, "txtUserPassword")->setText("pw");
    auto* active = child<QCheckBox>(&screen, "chkActive");
    // The caption follows the box: "(No)" while unchecked, "(Yes)" once checked.
    QCOMPARE(active->text(), QString("Is Active? (No)"));
    active->setChecked(true);
    QCOMPARE(active->text(), QString("Is Active? (Yes)"));
    child<QPushButton>(&screen, "cmdSaveUser")->click();
    QVERIFY(m_prompt->shown.isEmpty());
    QCOMPARE(LookupValue(t.db(), "Users", "Name", "UID = 1").toString(), QString("Clerk"));
    QCOMPARE(CountRecords(t.db(), "UsrRight", "UID = 1"), 12);

    addHistory(t.db(), "AccTransactions", 1);
    // The yes is queued before the first delete, but the refusal comes before any question, so
    // asked stays empty and the answer is still waiting for the second delete.
    m_prompt->answers = {true};
    child<QPushButton>(&screen, "cmdDeleteUser")->click();
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown.first().text,
             QString("The User has some records in Account Transactions. Cannot delete it."));
    QVERIFY(m_prompt->asked.isEmpty());
    QCOMPARE(CountRecords(t.db(), "Users", "UID = 1"), 1);

    // With the history row gone, the second delete asks once, takes the queued yes, and removes
    // the user and all of its UsrRight rows.
    t.db().exec("delete from AccTransactions");
    child<QPushButton>(&screen, "cmdDeleteUser")->click();
    QCOMPARE(m_prompt->asked, QStringList({"Are you sure to delete this user?"}));
    QCOMPARE(CountRecords(t.db(), "Users", "UID = 1"), 0);
    QCOMPARE(CountRecords(t.db(), "UsrRight", "UID = 1"), 0);
}

// Gives user 4 every right, then unchecks the section 5 view box: its detail box ECG is cleared,
// saving stores all four flags of section 5 as 0, and section 7's RL stays 1.
void TestSecurityScreens::rightsPageUncheckClearsAndSaves()
{
    TestDatabase t;
    addUser(t.db(), 4, "Dr. Amina", "pw");
    RightsTable all;
    all.grantAll();
    RightsService::writeFlags(t.db(), 4, all);
    SettingsFiles files(t.settingsPath());
    AdministratorScreen screen(t.session(), files);
    auto* tabs = child<QTabWidget>(&screen, "tabsAdministrator");
    // Made visible by hand because the tabs otherwise appear only after the administrator login,
    // which this test skips.
    tabs->setVisible(true);
    tabs->setCurrentIndex(2);
    auto* user = child<QComboBox>(&screen, "cmbUser");
    const int index = user->findData(4);
    QVERIFY(index >= 0);
    user->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
    // is invoked directly to load the chosen user.
    QMetaObject::invokeMethod(user, "activated", Q_ARG(int, index));
    QCOMPARE(child<QLabel>(&screen, "lblUserId")->text(), QString("4"));

    auto* sections = child<QTabWidget>(&screen, "tabsSections");
    QCOMPARE(sections->count(), 12);
    QCOMPARE(sections->tabText(6), QString("7-Medicine"));
    auto* view5 = child<QCheckBox>(&screen, "chkView5");
    QCOMPARE(view5->text(), QString("Allow to Laboratory"));
    QVERIFY(view5->isChecked());
    auto* ecg = child<QCheckBox>(&screen, "chkRight5_16");
    QCOMPARE(ecg->text(), QString("ECG"));
    QVERIFY(ecg->isChecked());

    screen.resize(1440, 600);
    screen.show();
    sections->setCurrentIndex(4);
    QApplication::processEvents();
    saveShot(&screen, "rights-page");
    sections->setCurrentIndex(6);
    QApplication::processEvents();
    saveShot(&screen, "rights-page-medicine");

    // Unchecking by code is enough to clear ECG, as the next check requires; no click is needed.
    view5->setChecked(false);
    QVERIFY(!ecg->isChecked());
    QVERIFY(!child<QGroupBox>(&screen, "fraDetails5")->isVisible());
    child<QPushButton>(&screen, "cmdSaveRights")->click();
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown.first().text, QString("User Right saved."));
    QCOMPARE(m_prompt->shown.first().title, QString("Rights"));
    QCOMPARE(
        CountRecords(t.db(), "UsrRight", "UID = 4 and Sect = 5 and (Rvw + RSav + RB + RM) = 0"), 1);
    QCOMPARE(CountRecords(t.db(), "UsrRight", "UID = 4 and Sect = 7 and RL = 1"), 1);
}

// Items read as the id, six spaces, then the name, so an EID of 7 gives 7 followed by six spaces
// and the name; a user with no choice yet starts on None.
void TestSecurityScreens::seePatientListsConsultants()
{
    TestDatabase t;
    addUser(t.db(), 4, "Dr. Amina", "pw");
    // Active consultants follow None and All; other staff do not appear.
    const qint64 eid = t.db().insertReturning(
        "insert into Staff (EmpName, act, isConsultant) values ('Dr. Bilal', 1, 1) returning EID");
    t.db().exec("insert into Staff (EmpName, act, isConsultant) values ('Nurse Sana', 1, 0)");
    SettingsFiles files(t.settingsPath());
    AdministratorScreen screen(t.session(), files);
    auto* see = child<QComboBox>(&screen, "cmbSeePatient");
    QCOMPARE(see->count(), 3);
    QCOMPARE(see->itemText(0), QString("-1      None"));
    QCOMPARE(see->itemText(1), QString("0      All"));
    QCOMPARE(see->itemText(2), QString::number(eid) + "      Dr. Bilal");

    auto* user = child<QComboBox>(&screen, "cmbUser");
    const int index = user->findData(4);
    user->setCurrentIndex(index);
    QMetaObject::invokeMethod(user, "activated", Q_ARG(int, index));
    QCOMPARE(see->currentIndex(), 0); // "-1     None" of a new user
    // The section 4 view box is checked before saving; saveRights is called directly, and SeePat
    // then holds the whole item text, not just the number.
    child<QCheckBox>(&screen, "chkView4")->setChecked(true);
    see->setCurrentIndex(1);
    screen.saveRights();
    QCOMPARE(LookupValue(t.db(), "Users", "SeePat", "UID = 4").toString(), QString("0      All"));
}

WARDEX_TEST_MAIN(TestSecurityScreens)
#include "tst_security_screens.moc"
