#pragma once

#include "Database.h"

namespace wdx {

// Runs one document save, `attempt`, whose body is one whole transaction. When the engine picks
// it as the victim of a deadlock or a serialization conflict with another workstation
// (PostgreSQL has then rolled everything back), it runs again, up to `tries` times in all; any
// other error, and the last conflict, reach the caller. Inside a caller's transaction there is
// nothing to run again on its own: the attempt runs once.
template <class Attempt>
auto withConflictRetry(Database& db, Attempt&& attempt, int tries = 5) -> decltype(attempt())
{
    if (db.transactionDepth() > 0)
        return attempt();
    for (int n = 1;; ++n) {
        try {
            return attempt();
        } catch (const DbError& e) {
            if (!e.isConflict() || n >= tries)
                throw;
        }
    }
}

} // namespace wdx
