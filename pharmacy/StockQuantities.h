#pragma once

#include <QString>

namespace wdx {

class Database;

// The four stock recomputations. Each sets the stored quantities of one item (batch, point)
// from the movement tables in one UPDATE, inside the caller's transaction, so that concurrent
// saves cannot drift them apart. A code, batch or point without a quantity row changes nothing.

// Stock.Qty and Stock.Bonus: opening packs plus purchases, less purchase returns, less packs
// issued to points, plus packs returned from them (bonus: opening, purchased, returned). Paid
// packs taken beyond what remains come out of the bonus packs: Qty 0, Bonus = net bonus + net
// paid.
void UpdateQty(Database& db, const QString& code);

// BatchExpiry.Qty and Bon of one batch, by the same rule restricted to the batch.
void UpdateBatchQtyM(Database& db, const QString& code, const QString& batch);

// StockIssued.Qty and Units of the item at a point: opening + issued - returned to the store
// - sold + returned by customers - consumed, in packs and loose units. A negative units total
// borrows whole packs (units -3, 10 to a pack: one pack less and 7 units); a positive one is
// left as it is, even when it reaches a whole pack.
void ChkQtyIssue(Database& db, const QString& code, int issueId);

// BatchExpIssued.Qty and Units of one batch at a point, as ChkQtyIssue with the point's pack
// size of the item.
void ChkQtyIssueBatch(Database& db, const QString& code, int issueId, const QString& batch);

} // namespace wdx
