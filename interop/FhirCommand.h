#pragma once

#include <QString>

namespace wdx {

class Database;

namespace fhir {

// What `wardex-admin export-fhir` was given.
struct CommandInput {
    QString patient; // --patient PRNO
    QString from;    // --from YYYY-MM-DD
    QString to;      // --to YYYY-MM-DD
    QString out;     // --out FILE | DIR
};

// Checks the arguments that need no database; an empty text when they are fine, else the one
// line to print (the caller exits with status 2).
QString checkArguments(const CommandInput& in);

// Runs the export and prints the count of each resource type. Bad input (an unknown PR
// number) prints one line on standard error and gives 2, with nothing written; a database
// error is thrown to the caller.
int exportCommand(Database& db, const CommandInput& in);

} // namespace fhir
} // namespace wdx
