#pragma once

#include <QString>

namespace wdx::stocksql {

// The movement totals behind every stored quantity, written once for the views, the
// recomputation of one key, of a document's keys and the refresh of a whole table.

// Which keys (Code, Batch, point) each branch reads: every key; one key through '?'
// placeholders whose values the caller binds once per branch (see storeBranches()); or the
// keys of a table `k` (columns code, batch, point) the caller puts in front of the statement
// (KeyRows::with()).
enum class Filter { All, Bound, Keys };

// Main store: one row per item (code, NetQty, NetBon), or per item and batch (code, batch,
// NetQty, NetBon). Paid packs taken beyond what remains come out of the bonus packs and bonus
// packs beyond what remains out of the paid ones, so NetQty is never negative; NetBon is
// negative only when more left the store than it ever had.
// fromTotals reads the per-key totals of StockTotals instead of the lines (same figures).
QString storeNet(bool perBatch, Filter filter, bool fromTotals = false);
int storeBranches(bool fromTotals = false);

// Issue point: one row per item and point (code, IssID, Qty, Unit), or per item, batch and
// point (code, IssID, batch, Qty, Unit): opening + issued - returned to the store - sold +
// returned by customers - consumed, in packs and in loose units, before any borrowing.
QString pointNet(bool perBatch, Filter filter, bool fromTotals = false);
int pointBranches(bool fromTotals = false);

// UPDATE statements that set the stored quantities from those totals: Stock or BatchExpiry,
// StockIssued or BatchExpIssued. Unfiltered they refresh every row of the table in one
// statement; a row without movements gets its opening quantities. Filtered by Keys they return
// each row they set: the key columns, then the packs and the second quantity.
// A point's loose units are brought to whole packs one way only: negative units borrow whole
// packs, and positive units make up for packs below zero, so a place that holds something never
// shows a negative figure; other loose units stay loose even when they reach a pack.
QString updateStore(bool perBatch, Filter filter, bool fromTotals = false);
QString updatePoint(bool perBatch, Filter filter, bool fromTotals = false);

} // namespace wdx::stocksql
