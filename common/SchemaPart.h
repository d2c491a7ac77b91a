#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace wdx {

class Database;

// What one module contributes to the database: its tables, indexes, views and seed rows.
// DDL uses the dialect tokens {ID}, {TEXT}, {BLOB}, {MONEY} (see Dialect). The schema library
// gathers every module's part and creates tables in the order their REFERENCES need.
struct SchemaPart {
    QString module;
    QStringList tables;  // CREATE TABLE statements
    QStringList indexes; // CREATE [UNIQUE] INDEX statements
    QStringList views;   // CREATE VIEW statements
    std::function<void(Database&)> seed; // rows of a new database, inside its transaction
    // Objects only one engine has (text-search indexes, triggers), created after the indexes;
    // must be idempotent, as older databases get them when they are brought forward.
    std::function<void(Database&)> engineObjects;
};

} // namespace wdx
