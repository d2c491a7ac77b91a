#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace wdx {
class Database;
}

namespace wdx::test {

// A small hospital on a fresh database: one department, consultant, patient with a visit and
// its fee line and ledger pair, a lab test ordered with results, an item bought, issued to the
// pharmacy and sold, a salary month, an equipment voucher and a vehicle route. Every view has
// rows to read.
void populate(Database& db);

// Table and view names with their column names (lower case), and the database's version.
struct SchemaShape {
    QMap<QString, QStringList> tables;
    QMap<QString, QStringList> views;
    int version = 0;
    bool operator==(const SchemaShape&) const = default;
};
SchemaShape shapeOf(Database& db);

} // namespace wdx::test
