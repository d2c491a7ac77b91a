#pragma once

#include "Database.h"
#include "PasswordHash.h"
#include "RightsService.h"

#include <QSqlQuery>
#include <QStringList>

namespace wdx::test {

// A user straight into the tables, with twelve all-zero rights rows.
inline void addUser(Database& db, int uid, const QString& name, const QString& password,
                    bool active = true)
{
    db.exec(QStringLiteral("insert into Users (UID, Name, Address, CONTACT, PW, act, SeePat) "
                           "values (?, ?, 'ABC', '00', ?, ?, '-1     None')"),
            {uid, name, PasswordHash::hash(password), active ? 1 : 0});
    RightsService::ADDRights(db, uid);
}

// The tables the deletion check reads, for as long as their modules have not created them.
inline void ensureHistoryTables(Database& db)
{
    for (const char* t : {"AccTransactions", "Advance", "Payroll", "InvM", "InvR", "IssRM",
                          "IssueM", "PAccount", "AccSessions", "PurchM", "PRetM"}) {
        const QString table = QString::fromLatin1(t);
        if (!db.tableExists(table))
            db.exec(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (UID INTEGER)"));
    }
}

// Every stored password: the PW of each user and the administrator password of Info row 1.
inline QStringList storedSecrets(Database& db)
{
    QStringList all;
    QSqlQuery q = db.exec(QStringLiteral("select PW from Users where PW is not null"));
    while (q.next())
        all.append(q.value(0).toString());
    q = db.exec(QStringLiteral("select Valu1 from Info where Valu1 is not null"));
    while (q.next())
        all.append(q.value(0).toString());
    return all;
}

} // namespace wdx::test
