#pragma once

#include "Clock.h"
#include "DailyMaintenance.h"
#include "FirstRun.h"
#include "Problem.h"
#include "RightsService.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace wdx {

class Database;
class SettingsFiles;
struct Session;

// What the login screen hands to the Login command.
struct LoginForm {
    QString serverName; // "Data Server:"
    QString userNumber;
    QString userName;
    QString password;
    bool isServer = true;       // the role label reads "Server"
    QString firstHospitalLabel; // "WARDEX" while the hospital lines are the defaults
};

// The parts of the Login command that belong to other modules or to the platform.
struct LoginHooks {
    // The database this run was started on (--database), as "Data Server:" shows it read-only;
    // empty when the box chooses. The saved server is then left as it is.
    QString databaseInUse;
    // Opens the connection for the server name and role (default: OpenDatabase).
    std::function<std::unique_ptr<Database>(const QString& serverName, bool isServer)> open;
    // Runs right after the connection opened: bring the database to the current schema.
    std::function<void(Database&)> prepare;
    // Runs the set-up when user 0 has no password yet (FirstRun::complete inside); gives the
    // password chosen, or none when the set-up was closed, which cancels the login.
    std::function<std::optional<QString>(Database&)> firstRun;
    // Enables the menus from the rights (the main window).
    std::function<void(const MenuState&)> applyMenus;
    // Starts the daily maintenance, which the login does not wait for (the frame runs it on a
    // connection of its own, see DailyMaintenance). Called on the Server machine only, and only
    // while the run of the day is still to do.
    std::function<void(Database&, const QDate& today)> startMaintenance;
    // Shows the main screen and brings it to the front.
    std::function<void()> showMainScreen;
    // The posting run. Server role only, after the main screen is shown.
    std::function<void(Database&)> postingRun;
};

struct LoginResult {
    bool loggedIn = false;
    bool cancelled = false;         // the first-run set-up was closed
    std::optional<Problem> problem; // what to show when not logged in
    bool rememberName = false;      // Info row 21
    QByteArray logo;                // Info row 1 Picture, empty when none
    QString userNumber, userName;   // as logged in (the set-up logs in as 0 "admin")
};

// The Login command, in the order of its steps. Owns nothing: the connection it opens is put
// into `connection` and the session points at it.
class LoginService {
public:
    LoginService(Session& session, const SettingsFiles& files,
                 std::unique_ptr<Database>& connection)
        : m_session(session), m_files(files), m_connection(connection)
    {}

    LoginResult login(const LoginForm& form, const LoginHooks& hooks,
                      const QDate& today = Clock::today());

private:
    Session& m_session;
    const SettingsFiles& m_files;
    std::unique_ptr<Database>& m_connection;
};

// Repeated wrong logins wait a little longer each time before the next try; nobody is locked
// out. Milliseconds to wait after the given number of failures in a row.
int loginRetryDelayMs(int failuresInARow);

} // namespace wdx
