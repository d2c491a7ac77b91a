#pragma once

#include <QUuid>

namespace wdx {

class Database;

// A random id drawn once per database, when it is created or brought forward, and never
// changed: what tells this hospital's database apart from every other one (the namespace of
// exported record ids; a copy of the database, such as a standby, carries the same id).
QUuid databaseIdentity(Database& db);

// Draws and stores the id when the database has none yet; inside the caller's transaction.
void ensureDatabaseIdentity(Database& db);

} // namespace wdx
