#pragma once

#include <QtGlobal>
#include <functional>

namespace wdx {

class Database;

// Fills a database (schema created; patients optional) with a pharmacy's worth of stock
// movements: makers, suppliers, `items` items with two batches each, purchases with bonus packs
// and purchase returns, issues to points 1 to 3 and issue returns, sales at point 1 in packs and
// loose units (packs of 10 for every third item) with a few sale returns, and consumption at
// point 2. About `lines` movement lines, most of them sales; half the sales fall on the first
// 1% of the items (the best-sellers). Issues cover the sales and purchases cover the issues, so
// nothing is taken that is not there; the stored quantities are set by the stock model's own
// refresh. Set-based, in one transaction.
struct PharmacyData {
    qint64 items = 10000;
    qint64 lines = 100000;
    std::function<void(const char*)> progress;
    void run(Database& db) const;
};

} // namespace wdx
