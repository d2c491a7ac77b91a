#pragma once

#include "SchemaPart.h"

namespace wdx {
// Configuration rows, ledger, accounting periods and cash sessions.
SchemaPart commonSchema();
// Level 10: the ledger's date and account indexes give way to ones that carry the amounts (the
// new ones are created with the other missing indexes).
void coverLedgerIndexes(Database& db);

} // namespace wdx
