#pragma once

#include "DataGenerator.h"
#include "Database.h"
#include "PharmacyData.h"
#include "TestDatabase.h"

#include <QSqlQuery>

namespace wdx::test {

// A small hospital with rows in most tables: registrations with their fee accounts and ledger
// pairs, stock with every kind of movement and sales to patients, a lab order with a test, a
// vehicle driven by a staff member and something in the scratch tables.
inline void fillHospital(Database& db)
{
    DataGenerator reception;
    reception.patients = 40;
    reception.run(db);
    PharmacyData pharmacy;
    pharmacy.items = 12;
    pharmacy.lines = 300;
    pharmacy.run(db);
    // A lab order of its own, beside whatever the generator made.
    db.exec(QStringLiteral("INSERT INTO TMain (Code, SNO, Name, Price) VALUES ('MFIX', 999, "
                           "'Fixture test', 300)"));
    const QString prno =
        db.scalar(QStringLiteral("SELECT min(PRNO) FROM PHistory WHERE PRNO NOT IN (SELECT PRNO "
                                 "FROM Lab)"))
            .toString();
    db.exec(QStringLiteral("INSERT INTO Lab (InvNo, PRNO, Dat) SELECT COALESCE(MAX(InvNo), 0) + "
                           "1, ?, ? FROM Lab"),
            {prno, QDate(2026, 12, 1)});
    db.exec(QStringLiteral("INSERT INTO VehType (VTID, VTname) VALUES (1, 'Ambulance')"));
    const int driver = db.scalar(QStringLiteral("SELECT min(EID) FROM Staff")).toInt();
    db.exec(QStringLiteral("INSERT INTO Vehicles (VID, VTID, RegNo, VName, DrID) VALUES (1, 1, "
                           "'LHR-1', 'Van', ?)"),
            {driver});
    db.exec(QStringLiteral("INSERT INTO TestAlert (InvNo, PRNO, Code) VALUES (1, ?, 'MFIX')"),
            {prno});
}

inline qint64 rows(Database& db, const QString& table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
}

} // namespace wdx::test
