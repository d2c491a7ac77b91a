#pragma once

namespace wdx {

class Database;

// The one-time steps that bring a database made by an older version up to the columns this
// version reads. Each is idempotent and runs inside the caller's transaction; the schema
// library runs them as its migration steps.

// LabTest.Prints (number of report prints). Rows that existed before the column count as
// printed once, so old results do not show up as new.
void addLabTestPrints(Database& db);

// AccTransactions.CSum (running supplier balance of supplier ledger rows).
void addSupplierBalanceColumn(Database& db);

// Sale and sale-return lines without a pack size take that of the item's issued stock row
// (point 1 first). Skipped once Info row 26 records that the one-time update ran.
void backfillPackSizes(Database& db);

// Info row 26 Valu2 = 3: the one-time update has been applied.
void markUpdateDone(Database& db);

} // namespace wdx
