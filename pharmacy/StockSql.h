#pragma once

#include <QString>

namespace wdx::stocksql {

// The movement totals behind every stored quantity, written once for the views, the
// recomputation of one key and the refresh of a whole table. `filter` is a condition on the
// key columns (Code, Batch, point) of each branch: empty for every key, or one with '?'
// placeholders whose values the caller binds once per branch (see branchCount()).

// Main store: one row per item (code, NetQty, NetBon), or per item and batch (code, batch,
// NetQty, NetBon). Paid packs taken beyond what remains come out of the bonus packs and bonus
// packs beyond what remains out of the paid ones, so NetQty is never negative; NetBon is
// negative only when more left the store than it ever had.
// fromTotals reads the per-key totals of StockTotals instead of the lines (same figures).
QString storeNet(bool perBatch, bool filtered, bool fromTotals = false);
int storeBranches(bool fromTotals = false);

// Issue point: one row per item and point (code, IssID, Qty, Unit), or per item, batch and
// point (code, IssID, batch, Qty, Unit): opening + issued - returned to the store - sold +
// returned by customers - consumed, in packs and in loose units, before any borrowing.
QString pointNet(bool perBatch, bool filtered, bool fromTotals = false);
int pointBranches(bool fromTotals = false);

// UPDATE statements that set the stored quantities from those totals: Stock or BatchExpiry,
// StockIssued or BatchExpIssued. Unfiltered they refresh every row of the table in one
// statement; a row without movements gets its opening quantities.
QString updateStore(bool perBatch, bool filtered, bool fromTotals = false);
QString updatePoint(bool perBatch, bool filtered, bool fromTotals = false);

} // namespace wdx::stocksql
