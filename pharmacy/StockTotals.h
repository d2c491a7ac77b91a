#pragma once

#include <QString>

namespace wdx {

class Database;

// Per item, batch, point and kind of movement, the sums of the movement lines' packs and second
// quantity (bonus packs or loose units), kept by triggers in the transaction that writes the
// lines, so that recomputing a best-seller reads a handful of rows instead of its whole
// history. Kinds: 1 purchase, 2 purchase return (point 0), 3 issue, 4 issue return, 5 sale,
// 6 sale return (point 1), 7 consumption.
QString stockTotalsTable();
// The triggers on the seven line tables (and on the three headers whose lines name the point):
// made again each time, so a database brought forward gets their present form.
void createStockTotalsTriggers(Database& db);
// Drops those triggers: bulk loads write their lines without them and then rebuild the totals
// and create the triggers again.
void dropStockTotalsTriggers(Database& db);
// Sets every total from the movement lines (the refresh, and databases brought forward).
void rebuildStockTotals(Database& db);

} // namespace wdx
