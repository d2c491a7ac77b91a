#pragma once

#include <QtGlobal>

namespace wdx {

class Database;

// The supplier's running balance: credits less debits of the supplier's payable rows (104),
// whole, written back into Supplier.Balance. The purchase desk and the supplier ledger both
// read it this way, so the stored balance never drifts from the ledger.
qint64 refreshSupplierBalance(Database& db, int supplier);

} // namespace wdx
