#pragma once

namespace wdx {
class Database;
struct Session;
} // namespace wdx

namespace wdx::maintenance {

// "Database Update": brings the schema to this version, then re-creates every view. Throws
// DbError: a half-applied update is reported, never shown as done.
void updateDatabase(Database& db);

// "SQL Views Update": re-creates the views, on the Server machine only (false elsewhere, nothing
// done). Throws DbError.
bool updateViews(Database& db, const Session& session);

// The patient-account row of a reception doctor fee (account 113) that has its ledger credit but
// no PAccount row, made again from the ledger row and its registration: one set-based insert in
// one transaction, so a second run adds nothing. Returns the rows added.
int repairReceptionFees(Database& db);

// "Temp Update": the posting run, then the fee repair. Returns the fee rows added.
int tempUpdate(Database& db, const Session& session);

} // namespace wdx::maintenance
