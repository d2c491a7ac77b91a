#pragma once

#include "Problem.h"

#include <QString>
#include <optional>

namespace wdx {

class Database;
class SettingsFiles;
struct Session;

// The fields of the "Users" tab.
struct UserForm {
    std::optional<int> loadedUid; // the user loaded from the grid; none for a new user
    QString name;
    QString address;
    QString contact;
    QString password; // as typed; empty keeps a loaded user's password
    bool active = true;
};

namespace UserService {

inline const QString NewUserSeePat = QStringLiteral("-1     None");

// The user number "SNO:" proposes for a new user.
qint64 proposedNumber(Database& db);

// "Save" of the users tab. On success gives the saved user number (a new user takes the next
// free number inside the save). One transaction with the user's rights rows.
std::optional<Problem> saveUser(Database& db, UserForm& form, int* savedUid = nullptr);

// The first reason a user may not be deleted, checked in the order of the tables that
// record who did what; none when the user can go.
std::optional<Problem> deleteRefusal(Database& db, int uid);
// Deletes the user and the rights rows (after deleteRefusal and the question).
void deleteUser(Database& db, int uid);

// The grid filter of DefOptions row 4: 1 "Active Only", 2 "Non Active Only", 3 "Show All".
int userFilter(Database& db);
void setUserFilter(Database& db, int filter);
// The grid's query for a filter. The password column is always empty.
QString usersGridSql(int filter);
// Rows of the user list report, with the same filter as the grid.
QString usersReportSql(int filter);

// "Change Password" of the logged-in user: the previous password is checked against the
// stored hash, never against a copy kept in memory.
std::optional<Problem> changePassword(Database& db, const Session& session, const QString& previous,
                                      const QString& newPassword, const QString& confirm);

// Stores a user's password as a hash (used by the set-up and the command-line tool).
bool setUserPassword(Database& db, int uid, const QString& password);

// CheckUser: number, trimmed name and password must belong to one active user. On success
// fills the session's user, name and rights.
bool CheckUser(Database& db, Session& session, const QString& number, const QString& name,
               const QString& password);

} // namespace UserService

namespace AdminPassword {

// The default administrator password lives in this settings file, copied from the
// installation's defaults; it is only used to set the first hash when none is stored.
inline const QString DefaultFile = QStringLiteral("WDX/AdminDefault.sys");

// Screen load of "Administrator": sets the first hash from the default file when Info row 1
// has no password yet.
void ensureSet(Database& db, const SettingsFiles& files);
// The trimmed text against the stored administrator password.
bool check(Database& db, const QString& typed);
// "Login" of the Administrator screen: sets the session's user name on success.
std::optional<Problem> login(Database& db, Session& session, const QString& typed);
// "Save" of the "Administrator Login" tab.
std::optional<Problem> change(Database& db, const QString& oldPassword, const QString& newPassword,
                              const QString& confirm);
// Stores the hash of the trimmed password in Info row 1.
void set(Database& db, const QString& password);

} // namespace AdminPassword

} // namespace wdx
