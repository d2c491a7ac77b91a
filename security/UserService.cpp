/*
 * Manages user accounts and the administrator password. UserService saves, deletes and lists rows
 * of Users, checks a login against the stored Argon2id hash and loads that user's rights into the
 * Session. AdminPassword keeps a separate hash in a Config Info value and checks typed passwords
 * against it. Passwords go through PasswordHash before they are stored. Saving a user also creates
 * its UsrRight rows, in the same transaction as the Users row.
 */
#include "UserService.h"

#include "Config.h"
#include "Database.h"
#include "PasswordHash.h"
#include "RightsService.h"
#include "Routines.h"
#include "Session.h"
#include "SettingsFiles.h"

#include <QSqlQuery>

namespace wdx {

namespace UserService {

qint64 proposedNumber(Database& db)
{
    // Only a proposal for the "SNO:" box; saveUser takes a fresh number at insert time.
    return NextNumber(db, QStringLiteral("Users"), QStringLiteral("UID"));
}

std::optional<Problem> saveUser(Database& db, UserForm& form, int* savedUid)
{
    // The trimmed values are stored and then written back into the form.
    const QString name = form.name.trimmed();
    if (name.isEmpty())
        return Problem::critical(QStringLiteral("Enter User Name please."), QStringLiteral("Name"),
                                 QStringLiteral("txtName"));
    // An empty address or contact is stored as "ABC" or "00", the same placeholders the seeded
    // admin row uses.
    const QString address =
        form.address.trimmed().isEmpty() ? QStringLiteral("ABC") : form.address.trimmed();
    const QString contact =
        form.contact.trimmed().isEmpty() ? QStringLiteral("00") : form.contact.trimmed();
    const int act = form.active ? 1 : 0;

    // Hash outside the transaction: it takes a noticeable moment.
    const bool keepPassword = form.loadedUid && form.password.isEmpty();
    // An edit with an empty password box keeps the stored hash. In every other case the box's text
    // is hashed, even when it is empty.
    const QString hash = keepPassword ? QString() : PasswordHash::hash(form.password);

    // Attempts run from 0 to 5, so a new user is tried at most six times before the database error
    // is passed on. Edits are never retried.
    for (int attempt = 0;; ++attempt) {
        try {
            Transaction tx(db);
            int uid = 0;
            if (form.loadedUid) {
                uid = *form.loadedUid;
                if (keepPassword)
                    db.exec(QStringLiteral("update Users set Name = ?, Address = ?, CONTACT = ?, "
                                           "act = ? where UID = ?"),
                            {name, address, contact, act, uid});
                else
                    db.exec(QStringLiteral("update Users set Name = ?, Address = ?, CONTACT = ?, "
                                           "PW = ?, act = ? where UID = ?"),
                            {name, address, contact, hash, act, uid});
            } else {
                // "SNO:" only proposed the number; the one stored is taken here.
                uid = int(proposedNumber(db));
                // The number and the insert share one transaction. If another workstation stored
                // the same UID first, the unique violation reaches the catch below and the loop
                // takes the next number.
                db.exec(QStringLiteral("insert into Users (UID, Name, Address, CONTACT, PW, act, "
                                       "SeePat) values (?, ?, ?, ?, ?, ?, ?)"),
                        {uid, name, address, contact, hash, act, NewUserSeePat});
            }
            // Adds the all-zero rights rows, so a new user starts with no rights.
            RightsService::ADDRights(db, uid);
            tx.commit();
            // The form now describes the saved record. Saving again edits this uid instead of
            // inserting, and the cleared password box keeps the hash.
            form.loadedUid = uid;
            form.name = name;
            form.address = address;
            form.contact = contact;
            form.password.clear();
            if (savedUid)
                *savedUid = uid;
            return std::nullopt;
        } catch (const DbError& e) {
            // Another workstation took the same number a moment ago: take the next one.
            if (!e.isUniqueViolation() || form.loadedUid || attempt >= 5)
                throw;
        }
    }
}

std::optional<Problem> deleteRefusal(Database& db, int uid)
{
    // Account transactions are checked first because they have their own message; the other tables
    // share one message.
    if (CountRecords(db, QStringLiteral("AccTransactions"), QStringLiteral("UID = ?"), {uid}) > 0)
        return Problem::critical(
            QStringLiteral("The User has some records in Account Transactions. Cannot delete it."),
            QStringLiteral("Delete"));
    static const char* const others[] = {"Advance", "Payroll",  "InvM",        "InvR",   "IssRM",
                                         "IssueM",  "PAccount", "AccSessions", "PurchM", "PRetM"};
    // Stops at the first table that still refers to the user, so a refusal costs at most eleven
    // counts.
    for (const char* table : others)
        if (CountRecords(db, QString::fromLatin1(table), QStringLiteral("UID = ?"), {uid}) > 0)
            return Problem::critical(
                QStringLiteral("The User has some records attached. Cannot delete it."),
                QStringLiteral("Delete"));
    return std::nullopt;
}

void deleteUser(Database& db, int uid)
{
    Transaction tx(db);
    // The rights rows are deleted first, then the user, in one transaction.
    db.exec(QStringLiteral("delete from UsrRight where UID = ?"), {uid});
    db.exec(QStringLiteral("delete from Users where UID = ?"), {uid});
    tx.commit();
}

int userFilter(Database& db)
{
    // Sets the filter to 1 only where option 4's row exists and Valu1 is null, so a stored choice
    // is never overwritten.
    db.exec(QStringLiteral("update DefOptions set Valu1 = 1 where SNO = 4 and Valu1 is null"));
    const int f = Config::option(db, 4, Config::OptionColumn::Valu1).toInt();
    // Anything outside 1 to 3 reads as 1. For example, 0 or 7 gives the list of active users.
    return f >= 1 && f <= 3 ? f : 1;
}

void setUserFilter(Database& db, int filter)
{
    Config::setOption(db, 4, Config::OptionColumn::Valu1, filter);
}

namespace {
QString filterCondition(int filter)
{
    // 1 lists active users and 2 lists inactive users. 3, or any other value, adds no condition,
    // so every user is listed.
    if (filter == 1)
        return QStringLiteral(" where act = 1");
    if (filter == 2)
        return QStringLiteral(" where act = 0");
    return {};
}
} // namespace

QString usersReportSql(int filter)
{
    return QStringLiteral("select UID, Name, Address, CONTACT as Contact, CASE WHEN act = 1 THEN "
                          "'Active' ELSE 'Inactive' END as Status from Users") +
           filterCondition(filter) + QStringLiteral(" order by UID");
}

QString usersGridSql(int filter)
{
    const QString where = filterCondition(filter);
    // The password column stays in the grid's layout but never carries the stored hash.
    return QStringLiteral("select UID, Name, Address, CONTACT as Contact, '' as PW, act as Act "
                          "from Users") +
           where + QStringLiteral(" order by UID");
}

std::optional<Problem> changePassword(Database& db, const Session& session, const QString& previous,
                                      const QString& newPassword, const QString& confirm)
{
    // The stored hash of the logged-in user. verify fails on an empty or non-hash value, so a user
    // with no password set cannot change it here.
    const QString stored = LookupValue(db, QStringLiteral("Users"), QStringLiteral("PW"),
                                       QStringLiteral("UID = ?"), {session.CurrentUserId})
                               .toString();
    if (!PasswordHash::verify(stored, previous))
        return Problem::critical(
            QStringLiteral("Previous Password Invalid. Retype it again please."),
            QStringLiteral("Password"), QStringLiteral("txtPrevious"));
    if (confirm != newPassword)
        return Problem::critical(
            QStringLiteral("New password did not confirme. Correct it please."),
            QStringLiteral("Password"), QStringLiteral("txtConfirm"));
    // At this point confirm equals newPassword; its hash replaces the stored one.
    setUserPassword(db, session.CurrentUserId, confirm);
    return std::nullopt;
}

bool setUserPassword(Database& db, int uid, const QString& password)
{
    const QString hash = PasswordHash::hash(password);
    // False when no row has this uid.
    return db.exec(QStringLiteral("update Users set PW = ? where UID = ?"), {hash, uid})
               .numRowsAffected() > 0;
}

bool CheckUser(Database& db, Session& session, const QString& number, const QString& name,
               const QString& password)
{
    // An empty number box means user 0, as it always did.
    bool numeric = true;
    // A number that is not an integer sets numeric to false. The query is then skipped, but the
    // check below still costs the same time.
    const qint64 uid = number.trimmed().isEmpty() ? 0 : number.trimmed().toLongLong(&numeric);
    QString storedHash;
    QString storedName;
    bool found = false;
    if (numeric) {
        // The number and the trimmed name must both match, and the account must be active. The
        // password is used untrimmed.
        QSqlQuery q = db.exec(QStringLiteral("select UID, Name, PW from Users "
                                             "where UID = ? and Name = ? and act = 1"),
                              {uid, name.trimmed()});
        if (q.next()) {
            found = true;
            storedName = q.value(1).toString();
            storedHash = q.value(2).toString();
        }
    }
    bool ok = false;
    // Both paths run one Argon2id check, so a wrong name takes as long as a wrong password.
    if (found)
        ok = PasswordHash::verify(storedHash, password);
    else
        PasswordHash::verifyNothing(password);
    if (!ok) {
        // Only the name is cleared on failure; CurrentUserId and Rights keep whatever values they
        // had.
        session.CurrentUserName.clear();
        return false;
    }
    // The name is kept as stored, not as typed.
    session.CurrentUserName = storedName;
    // Sections with no UsrRight row give no rights.
    RightsService::UserRights(db, session, int(uid));
    session.CurrentUserId = int(uid);
    return true;
}

} // namespace UserService

namespace AdminPassword {

static QString storedHash(Database& db)
{
    // The administrator hash is kept in the Valu1 column of the Info row HospitalName, not in
    // Users.
    return Config::info(db, Config::InfoRow::HospitalName, Config::InfoColumn::Valu1).toString();
}

void set(Database& db, const QString& password)
{
    Config::setInfo(db, Config::InfoRow::HospitalName, Config::InfoColumn::Valu1,
                    PasswordHash::hash(password.trimmed()));
}

void ensureSet(Database& db, const SettingsFiles& files)
{
    // Runs only while no hash is stored, so an existing hash is never replaced from the defaults
    // file.
    if (!storedHash(db).isEmpty())
        return;
    files.ensureFromDefaults(DefaultFile);
    // Only the first line of the file is used, and it is trimmed before hashing.
    const QString initial = files.readLine(DefaultFile);
    if (initial.trimmed().isEmpty())
        return; // no default installed: the screen cannot be opened until one is set
    const QString hash = PasswordHash::hash(initial.trimmed());
    // The where clause writes only while Valu1 is still null or empty, so a password set in the
    // meantime is kept.
    db.exec(QStringLiteral("update Info set Valu1 = ? where SNO = 1 and (Valu1 is null or "
                           "Valu1 = '')"),
            {hash});
}

bool check(Database& db, const QString& typed)
{
    // The typed text is trimmed, just as set() trims before hashing, so " secret " and "secret"
    // check alike.
    return PasswordHash::verify(storedHash(db), typed.trimmed());
}

std::optional<Problem> login(Database& db, Session& session, const QString& typed)
{
    if (!check(db, typed))
        return Problem::critical(QStringLiteral("Password Invalid. Can not login"),
                                 QStringLiteral("Login"), QStringLiteral("txtAdminPassword"));
    // Only the name is set; the user id and rights in the session are left as they were.
    session.CurrentUserName = QStringLiteral("Administrator");
    return std::nullopt;
}

std::optional<Problem> change(Database& db, const QString& oldPassword, const QString& newPassword,
                              const QString& confirm)
{
    // The old password is checked first and then the confirmation; set() trims the new password
    // before hashing it.
    if (!check(db, oldPassword))
        return Problem::critical(
            QStringLiteral("Administrator Password in incorrect. Re-try please."),
            QStringLiteral("Password"), QStringLiteral("txtOldPassword"));
    if (confirm != newPassword)
        return Problem::critical(QStringLiteral("Confirm password does not match. Retry it please"),
                                 QStringLiteral("Password"), QStringLiteral("txtNewPassword"));
    set(db, newPassword);
    return std::nullopt;
}

} // namespace AdminPassword

} // namespace wdx
