/*
 * Builds the transport module's share of the database schema: one table each for vehicle types,
 * vehicles, daily routes and emergencies, plus the indexes used by the screen's lookups. A vehicle
 * points to a type and to a Staff row as its driver. Routes and emergencies both require a vehicle
 * and are deleted with it; an emergency may also name a route and is deleted with that route. The
 * statements are returned with their {TEXT} markers exactly as written.
 */
#include "TransportSchema.h"

namespace wdx {

SchemaPart transportSchema()
{
    SchemaPart p;
    p.module = QStringLiteral("transport");
    p.tables = {
        QStringLiteral("CREATE TABLE VehType ("
                       " VTID INTEGER NOT NULL PRIMARY KEY,"
                       " VTname {TEXT} NOT NULL)"),
        QStringLiteral("CREATE TABLE Vehicles ("
                       " VID INTEGER NOT NULL PRIMARY KEY,"
                       " VTID INTEGER REFERENCES VehType(VTID),"
                       " RegNo {TEXT},"
                       " VName {TEXT},"
                       " DrID INTEGER REFERENCES Staff(EID))"),
        // Routes and emergencies are the record of a vehicle's work: they go with it.
        QStringLiteral("CREATE TABLE ActRouts ("
                       " RID INTEGER NOT NULL PRIMARY KEY,"
                       " Dat DATE NOT NULL,"
                       " VID INTEGER NOT NULL REFERENCES Vehicles(VID) ON DELETE CASCADE,"
                       " RName {TEXT})"),
        QStringLiteral("CREATE TABLE Emergency ("
                       " EmID INTEGER NOT NULL PRIMARY KEY,"
                       " Dat DATE NOT NULL,"
                       " VID INTEGER NOT NULL REFERENCES Vehicles(VID) ON DELETE CASCADE,"
                       " RID INTEGER REFERENCES ActRouts(RID) ON DELETE CASCADE,"
                       " EmName {TEXT},"
                       " Details {TEXT})"),
    };
    // Each index leads with the column the lookups join or filter on: vehicle-then-date pairs
    // serve lookups by vehicle that may be narrowed to a day, the date-only indexes serve the
    // per-day route and emergency lists, and Emergency_Route serves joins from an emergency to its
    // route.
    p.indexes = {
        QStringLiteral("CREATE INDEX Vehicles_Type ON Vehicles (VTID)"),
        QStringLiteral("CREATE INDEX Vehicles_Driver ON Vehicles (DrID)"),
        QStringLiteral("CREATE INDEX ActRouts_Vehicle ON ActRouts (VID, Dat)"),
        QStringLiteral("CREATE INDEX ActRouts_Date ON ActRouts (Dat)"),
        QStringLiteral("CREATE INDEX Emergency_Vehicle ON Emergency (VID, Dat)"),
        QStringLiteral("CREATE INDEX Emergency_Route ON Emergency (RID)"),
        QStringLiteral("CREATE INDEX Emergency_Date ON Emergency (Dat)"),
    };
    return p;
}

} // namespace wdx
