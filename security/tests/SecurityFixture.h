#pragma once

#include "Database.h"
#include "PasswordHash.h"
#include "RightsService.h"

#include <QDate>
#include <QSqlQuery>
#include <QTest>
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

// A row that ties the user to one of the tables the deletion check reads.
inline void addHistory(Database& db, const QString& table, int uid)
{
    if (table == QLatin1String("AccTransactions")) {
        db.exec(QStringLiteral("insert into AccTransactions (AccTID, LOC, TrDate, DR, UID) "
                               "values (107, 0, ?, 10, ?)"),
                {QDate(2026, 12, 13), uid});
    } else if (table == QLatin1String("AccSessions")) {
        db.exec(QStringLiteral("insert into AccSessions (SNID, SecID, SecName, Act, UID) "
                               "values (90, 1, 'Receiption', 0, ?)"),
                {uid});
    } else if (table == QLatin1String("Advance")) {
        const qint64 eid = db.insertReturning(
            QStringLiteral("insert into Staff (EmpName) values ('Advance Holder') returning EID"));
        db.exec(QStringLiteral("insert into Advance (SNO, EID, Credit, UID) values (1, ?, 500, ?)"),
                {eid, uid});
    } else if (table == QLatin1String("PRetM")) {
        db.exec(QStringLiteral("insert into PRetM (RNDT, Dat, SID, UID) values ('RETKEY', ?, 0, ?)"),
                {QDate(2026, 12, 13), uid});
    } else {
        QFAIL(qPrintable(QStringLiteral("no history fixture for ") + table));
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
