/*
 * Keeps one random UUID in DatabaseIdentity: ensureDatabaseIdentity inserts it only when the table
 * is empty, and databaseIdentity reads it back, throwing when none is stored.
 */
#include "DatabaseIdentity.h"

#include "Database.h"

namespace wdx {

QUuid databaseIdentity(Database& db)
{
    const QUuid id(db.scalar(QStringLiteral("select ID from DatabaseIdentity")).toString());
    if (id.isNull())
        throw DbError(QStringLiteral("The database has no identity; bring it up to date first."));
    return id;
}

void ensureDatabaseIdentity(Database& db)
{
    if (db.scalar(QStringLiteral("select count(*) from DatabaseIdentity")).toInt() > 0)
        return;
    db.exec(QStringLiteral("insert into DatabaseIdentity (ID) values (?)"),
            {QUuid::createUuid().toString(QUuid::WithoutBraces)});
}

} // namespace wdx
