#pragma once

#include "SchemaPart.h"

#include <QList>
#include <QStringList>

namespace wdx {
class Database;
}

namespace wdx::schema {

// The schema version a new database is created at.
int latestVersion();

// Every module's part, in module order.
QList<SchemaPart> allParts();

// Creates the whole schema and its seed rows in one transaction (on an empty database).
void create(Database& db);

// 0 for an empty database.
int version(Database& db);

// Creates an empty database, or brings an older one forward; each step in its own transaction,
// a failing step throws DbError and leaves the database at the last good version.
void ensureCurrent(Database& db);

// CREATE TABLE statements ordered so that every table comes after the tables it references.
QStringList orderByReferences(const QStringList& tables);

// Every module's CREATE VIEW, each after the views it reads.
QStringList viewsInOrder();

// Drops and creates every view from this version's definitions, in one transaction.
void recreateViews(Database& db);

} // namespace wdx::schema
