#include "StockQuantities.h"

#include "Database.h"
#include "StockSql.h"

namespace wdx {

namespace {

QVariantList repeated(const QVariantList& keys, int times)
{
    QVariantList all;
    for (int i = 0; i < times; ++i)
        all += keys;
    return all;
}

// How many whole packs the net row n (packs n.Qty, loose units n.Unit) moves between its loose
// units and its packs at the pack size given: negative units borrow as many packs as they need
// (floor(units / pack) in whole-number arithmetic on both engines); positive units make up
// for packs below zero as far as they reach. Packs = n.Qty + this, units = n.Unit - pack * this.
QString carry(const QString& pack)
{
    return QStringLiteral("(CASE WHEN n.Unit < 0 THEN -((%1 - 1 - n.Unit) / %1)"
                          " WHEN n.Qty < 0 AND n.Unit >= %1 THEN"
                          " (CASE WHEN n.Unit / %1 < -n.Qty THEN n.Unit / %1 ELSE -n.Qty END)"
                          " ELSE 0 END)")
        .arg(pack);
}

} // namespace

namespace stocksql {

QString updateStore(bool perBatch, Filter filter, bool fromTotals)
{
    const bool keyed = filter == Filter::Keys;
    if (perBatch)
        return QStringLiteral("UPDATE BatchExpiry SET Qty = n.NetQty, Bon = n.NetBon FROM (%1) n"
                              " WHERE n.code = BatchExpiry.Code AND n.batch = BatchExpiry.Batch%2")
            .arg(storeNet(true, filter, fromTotals),
                 keyed ? QStringLiteral(" RETURNING BatchExpiry.Code, BatchExpiry.Batch,"
                                        " BatchExpiry.Qty, BatchExpiry.Bon")
                       : QString());
    return QStringLiteral("UPDATE Stock SET Qty = n.NetQty, Bonus = n.NetBon FROM (%1) n"
                          " WHERE n.code = Stock.Code%2")
        .arg(storeNet(false, filter, fromTotals),
             keyed ? QStringLiteral(" RETURNING Stock.Code, Stock.Qty, Stock.Bonus") : QString());
}

QString updatePoint(bool perBatch, Filter filter, bool fromTotals)
{
    const bool keyed = filter == Filter::Keys;
    if (perBatch)
        return QStringLiteral(
                   "UPDATE BatchExpIssued SET Qty = n.Qty + %1, Units = n.Unit - n.Pk * %1"
                   " FROM (SELECT m.*, COALESCE(s.Pack, 1) AS Pk FROM (%2) m"
                   " LEFT JOIN StockIssued s ON s.Code = m.code AND s.ISSID = m.IssID) n"
                   " WHERE n.code = BatchExpIssued.Code AND n.batch = BatchExpIssued.Batch"
                   " AND n.IssID = BatchExpIssued.IssID%3")
            .arg(carry(QStringLiteral("n.Pk")), pointNet(true, filter, fromTotals),
                 keyed ? QStringLiteral(" RETURNING BatchExpIssued.Code, BatchExpIssued.Batch,"
                                        " BatchExpIssued.IssID, BatchExpIssued.Qty,"
                                        " BatchExpIssued.Units")
                       : QString());
    return QStringLiteral("UPDATE StockIssued SET Qty = n.Qty + %1,"
                          " Units = n.Unit - StockIssued.Pack * %1 FROM (%2) n"
                          " WHERE n.code = StockIssued.Code AND n.IssID = StockIssued.ISSID%3")
        .arg(carry(QStringLiteral("StockIssued.Pack")), pointNet(false, filter, fromTotals),
             keyed ? QStringLiteral(" RETURNING StockIssued.Code, StockIssued.ISSID,"
                                    " StockIssued.Qty, StockIssued.Units, StockIssued.Pack")
                   : QString());
}

} // namespace stocksql

void UpdateQty(Database& db, const QString& code)
{
    db.exec(stocksql::updateStore(false, stocksql::Filter::Bound, true),
            repeated({code}, stocksql::storeBranches(true)));
}

void UpdateBatchQtyM(Database& db, const QString& code, const QString& batch)
{
    db.exec(stocksql::updateStore(true, stocksql::Filter::Bound), repeated({code, batch}, stocksql::storeBranches()));
}

void ChkQtyIssue(Database& db, const QString& code, int issueId)
{
    db.exec(stocksql::updatePoint(false, stocksql::Filter::Bound, true),
            repeated({code, issueId}, stocksql::pointBranches(true)));
}

void ChkQtyIssueBatch(Database& db, const QString& code, int issueId, const QString& batch)
{
    db.exec(stocksql::updatePoint(true, stocksql::Filter::Bound, true),
            repeated({code, batch, issueId}, stocksql::pointBranches(true)));
}

} // namespace wdx
