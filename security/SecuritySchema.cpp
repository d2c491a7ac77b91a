#include "SecuritySchema.h"

#include "Database.h"
#include "Rights.h"
#include "RightsService.h"

namespace wdx {

namespace {

// A new database has one user, number 0 "admin", with every right. Its password is left empty
// on purpose: the first start (or wardex-admin init) asks for it, so no installation ever runs
// with a password that ships with the program.
void seedUsers(Database& db)
{
    db.exec(QStringLiteral("insert into Users (UID, Name, Address, CONTACT, PW, act, SeePat) "
                           "values (0, 'admin', 'ABC', '00', NULL, 1, ?)"),
            {QStringLiteral("0      All")});
    RightsTable all;
    all.grantAll();
    RightsService::ADDRights(db, 0);
    RightsService::writeFlags(db, 0, all);
}

} // namespace

SchemaPart securitySchema()
{
    QString flags;
    for (int f = 0; f < FlagCount; ++f)
        flags += QStringLiteral(", ") + RightsTable::flagName(static_cast<Flag>(f)) +
                 QStringLiteral(" SMALLINT NOT NULL DEFAULT 0");

    SchemaPart p;
    p.module = QStringLiteral("security");
    p.tables = {
        // PW holds an Argon2id hash (never the password); NULL until a password is set.
        QStringLiteral("CREATE TABLE Users ("
                       " UID INTEGER NOT NULL PRIMARY KEY,"
                       " Name {TEXT} NOT NULL,"
                       " Address {TEXT},"
                       " CONTACT {TEXT},"
                       " PW TEXT,"
                       " act SMALLINT NOT NULL DEFAULT 1,"
                       " SeePat {TEXT})"),
        // The column order is part of the format: UID, Sect, then the nineteen flags.
        QStringLiteral("CREATE TABLE UsrRight ("
                       " UID INTEGER NOT NULL REFERENCES Users(UID) ON DELETE CASCADE,"
                       " Sect INTEGER NOT NULL") +
            flags + QStringLiteral(", PRIMARY KEY (UID, Sect))"),
    };
    p.seed = seedUsers;
    return p;
}

} // namespace wdx
