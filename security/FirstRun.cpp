/*
 * Decides whether a database still awaits its first set-up, and carries that set-up out. needed
 * reads user 0's stored password. checkNewPassword validates the typed pair. complete runs that
 * check and requires a hospital name. Then, in one transaction, it writes one password hash to
 * user 0 and to the Valu1 column of the HospitalName Info row, and puts the trimmed name in that
 * row's Valu column. setAdministratorPasswords writes the same two places without any of these
 * checks.
 */
#include "FirstRun.h"

#include "Config.h"
#include "Database.h"
#include "PasswordHash.h"

#include <QSqlQuery>

namespace wdx::FirstRun {

// Returns false when there is no user 0 row, so such a database never starts the set-up. Returns
// true when that row's PW is null or an empty string.
bool needed(Database& db)
{
    QSqlQuery q = db.exec(QStringLiteral("select PW from Users where UID = 0"));
    if (!q.next())
        return false;
    return q.value(0).isNull() || q.value(0).toString().isEmpty();
}

std::optional<Problem> checkNewPassword(const QString& password, const QString& confirm)
{
    if (password.isEmpty())
        return Problem::critical(QStringLiteral("Enter a password please."),
                                 QStringLiteral("Password"), QStringLiteral("txtNewPassword"));
    // The Administrator screen compares trimmed text and the login does not: a password with
    // blanks at either end would work in one place and not in the other.
    if (password != password.trimmed())
        return Problem::critical(QStringLiteral("The password may not begin or end with a space."),
                                 QStringLiteral("Password"), QStringLiteral("txtNewPassword"));
    if (confirm != password)
        return Problem::critical(
            QStringLiteral("New password did not confirme. Correct it please."),
            QStringLiteral("Password"), QStringLiteral("txtConfirm"));
    return std::nullopt;
}

std::optional<Problem> complete(Database& db, const FirstRunAnswers& answers)
{
    if (auto p = checkNewPassword(answers.password, answers.confirm))
        return p;
    const QString hospital = answers.hospitalName.trimmed();
    if (hospital.isEmpty())
        return Problem::critical(QStringLiteral("Enter the name of the hospital please."),
                                 QStringLiteral("Hospital"), QStringLiteral("txtHospital"));
    const QString hash = PasswordHash::hash(answers.password);
    Transaction tx(db);
    // The condition on an empty PW lets the write succeed at most once. If another workstation
    // finished the set-up first, no row matches and set is 0. The set-up is then refused before
    // the Info row is touched, and the commit is never reached.
    const int set = db.exec(QStringLiteral("update Users set PW = ? where UID = 0 and "
                                           "(PW is null or PW = '')"),
                            {hash})
                        .numRowsAffected();
    if (set != 1)
        return Problem::critical(
            QStringLiteral("The administrator password has already been set. Log in with it."),
            QStringLiteral("Login"));
    Config::setInfo(db, Config::InfoRow::HospitalName, Config::InfoColumn::Valu1, hash);
    Config::setInfo(db, Config::InfoRow::HospitalName, Config::InfoColumn::Valu, hospital);
    tx.commit();
    return std::nullopt;
}

void setAdministratorPasswords(Database& db, const QString& password)
{
    const QString hash = PasswordHash::hash(password);
    Transaction tx(db);
    // Unlike complete, this overwrites any password user 0 already has.
    db.exec(QStringLiteral("update Users set PW = ? where UID = 0"), {hash});
    Config::setInfo(db, Config::InfoRow::HospitalName, Config::InfoColumn::Valu1, hash);
    tx.commit();
}

} // namespace wdx::FirstRun
