#pragma once

#include "Database.h"

namespace wdx {

class SettingsFiles;

// Picks the database from the "Data Server:" text: this workstation's own name, empty, "." or
// "(local)" mean the embedded file; anything else is a PostgreSQL host ("host", "host:port" or
// a postgresql:// URI), database wardbase.
bool isEmbeddedServerName(const QString& serverName, const QString& computerName);

// The embedded database file in the program's data folder.
QString embeddedDatabaseFile();

// The Server role logs on as the operating-system account; a Client with the database login of
// its settings file.
ConnectionSpec connectionFor(const QString& serverName, const QString& computerName, bool isServer,
                             const SettingsFiles& files);

// "postgresql://user:pw@host:port/db", a plain host[:port], or a SQLite file name.
// Used by tools and tests; throws DbError on a text it cannot read.
ConnectionSpec connectionFromText(const QString& text);

// The database as it was named: the file, or the postgresql:// URI without its password.
QString connectionText(const ConnectionSpec& spec);

// OpenDatabase of the login: closes the current connection (if any) and opens a new one.
std::unique_ptr<Database> OpenDatabase(const QString& serverName, const QString& computerName,
                                       bool isServer, const SettingsFiles& files);

} // namespace wdx
