#include "LoginService.h"

#include "Config.h"
#include "ConnectionChoice.h"
#include "Database.h"
#include "Routines.h"
#include "Session.h"
#include "SettingsFiles.h"
#include "UserService.h"

#include <QSqlQuery>

namespace wdx {

namespace {

Problem loginError(const QString& text)
{
    return Problem::critical(text, QStringLiteral("Login Error"));
}

} // namespace

int loginRetryDelayMs(int failuresInARow)
{
    if (failuresInARow <= 1)
        return 0;
    const int shift = qMin(failuresInARow - 2, 3);
    return 1000 << shift; // 1, 2, 4, then 8 seconds
}

LoginResult LoginService::login(const LoginForm& form, const LoginHooks& hooks, const QDate& today)
{
    LoginResult result;
    LoginForm f = form;
    try {
        // 1. A new connection for this role and server.
        m_session.IsServer = f.isServer;
        m_session.MainConnection = nullptr;
        m_connection.reset();
        m_connection =
            hooks.open ? hooks.open(f.serverName, f.isServer)
                       : OpenDatabase(f.serverName, m_session.ComputerName, f.isServer, m_files);
        Database& db = *m_connection;
        m_session.MainConnection = &db;
        if (hooks.prepare)
            hooks.prepare(db);

        // 3. The server name is remembered even when the user check then fails; a database
        // given for this run only is not the workstation's server.
        if (hooks.databaseInUse.isEmpty())
            m_files.writeLines(SettingsFile::ServerName, {f.serverName});

        // A new database: the administrator chooses the password, then logs in with it.
        if (FirstRun::needed(db) && hooks.firstRun) {
            const std::optional<QString> password = hooks.firstRun(db);
            if (!password) {
                result.cancelled = true;
                return result;
            }
            f.userNumber = QStringLiteral("0");
            f.userName = LookupValue(db, QStringLiteral("Users"), QStringLiteral("Name"),
                                     QStringLiteral("UID = 0"))
                             .toString();
            f.password = *password;
        }

        // 4. The user check.
        if (!UserService::CheckUser(db, m_session, f.userNumber, f.userName, f.password)) {
            result.problem = Problem::critical(
                QStringLiteral("User Name or Password is incorrect. can not login."),
                QStringLiteral("Login"), QStringLiteral("txtPassword"));
            return result;
        }
        // 5. Menus.
        if (hooks.applyMenus)
            hooks.applyMenus(ApplyMenuRights(m_session.Rights));
        // 6. The last user, as typed.
        m_files.writeLines(SettingsFile::LastUser, {f.userNumber, f.userName});
        // 7.
        m_session.LoggedIn = true;
        // 8.
        m_files.writeRole(f.isServer);
        // 9. Hospital lines still at their defaults: take them from the database.
        const QString name = Config::info(db, 1, Config::InfoColumn::Valu).toString();
        const QString address = Config::info(db, 2, Config::InfoColumn::Valu).toString();
        if (f.firstHospitalLabel == QLatin1String("WARDEX"))
            m_files.writeLines(SettingsFile::HospitalLines, {name, address});
        // 10. Once a day the Server machine's maintenance starts; the login goes on at once.
        if (hooks.startMaintenance && DailyMaintenance::due(db, f.isServer, today))
            hooks.startMaintenance(db, today);
        // 11.
        result.rememberName =
            Config::info(db, Config::InfoRow::RememberName, Config::InfoColumn::Valu)
                .toString()
                .trimmed() == QLatin1String("1");
        // 12. The logo; a failure here never stops the login.
        try {
            result.logo =
                Config::info(db, Config::InfoRow::HospitalName, Config::InfoColumn::Picture)
                    .toByteArray();
        } catch (const DbError&) {
        }
        // 13.
        if (hooks.showMainScreen)
            hooks.showMainScreen();
        // 14.
        db.exec(QStringLiteral("update Info set Valu = '2' where SNO = 24 and Valu is null"));
        // 15.
        if (f.isServer && hooks.postingRun)
            hooks.postingRun(db);
        // 16.
        m_session.MedicineSource =
            Config::info(db, Config::InfoRow::MedicineSource, Config::InfoColumn::Valu).toInt();
        // 17.
        if (!f.isServer)
            m_files.writeLines(SettingsFile::HospitalLines,
                               {Config::info(db, 1, Config::InfoColumn::Valu).toString(),
                                Config::info(db, 2, Config::InfoColumn::Valu).toString()});
        result.loggedIn = true;
        result.userNumber = f.userNumber;
        result.userName = f.userName;
    } catch (const DbError& e) {
        result.problem = loginError(e.text());
    } catch (const std::exception& e) {
        result.problem = loginError(QString::fromLocal8Bit(e.what()));
    }
    return result;
}

} // namespace wdx
