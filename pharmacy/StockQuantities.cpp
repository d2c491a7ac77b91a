/*
 * Builds the four recomputation UPDATE statements and runs them. updateStore and updatePoint wrap
 * a net subquery from storeNet or pointNet in an UPDATE ... FROM that matches quantity rows by
 * their key. The four public functions bind the keys once per branch of that subquery. Point
 * updates also turn negative loose units into borrowed packs.
 */
#include "StockQuantities.h"

#include "Database.h"
#include "StockSql.h"

namespace wdx {

namespace {

// Lays the keys end to end the given number of times: {code, batch} twice gives code, batch, code,
// batch. The positional parameters then fill each branch's placeholders in order. Zero gives an
// empty list.
QVariantList repeated(const QVariantList& keys, int times)
{
    QVariantList all;
    for (int i = 0; i < times; ++i)
        all += keys;
    return all;
}

// Negative loose units borrow whole packs: floor(units / pack) in whole-number arithmetic on
// both engines, for the net row n and the pack size expression.
QString borrow(const QString& pack)
{
    // Traced with a pack of 10: Unit -3 gives -((10 - 1 + 3) / 10) = -1, so Qty drops one and
    // Units becomes -3 + 10 = 7. Unit -10 gives -1 pack and 0 units; Unit -11 gives -2 packs and 9
    // units.
    return QStringLiteral("(CASE WHEN n.Unit < 0 THEN -((%1 - 1 - n.Unit) / %1) ELSE 0 END)")
        .arg(pack);
}

} // namespace

namespace stocksql {

QString updateStore(bool perBatch, bool filtered, bool fromTotals)
{
    if (perBatch)
        return QStringLiteral("UPDATE BatchExpiry SET Qty = n.NetQty, Bon = n.NetBon FROM (%1) n"
                              " WHERE n.code = BatchExpiry.Code AND n.batch = BatchExpiry.Batch")
            .arg(storeNet(true, filtered, fromTotals));
    return QStringLiteral("UPDATE Stock SET Qty = n.NetQty, Bonus = n.NetBon FROM (%1) n"
                          " WHERE n.code = Stock.Code")
        .arg(storeNet(false, filtered, fromTotals));
}

QString updatePoint(bool perBatch, bool filtered, bool fromTotals)
{
    // Batch rows take the pack size from the item's row at the same point; when that row is
    // missing, COALESCE makes the size 1.
    if (perBatch)
        return QStringLiteral(
                   "UPDATE BatchExpIssued SET Qty = n.Qty + %1, Units = n.Unit - n.Pk * %1"
                   " FROM (SELECT m.*, COALESCE(s.Pack, 1) AS Pk FROM (%2) m"
                   " LEFT JOIN StockIssued s ON s.Code = m.code AND s.ISSID = m.IssID) n"
                   " WHERE n.code = BatchExpIssued.Code AND n.batch = BatchExpIssued.Batch"
                   " AND n.IssID = BatchExpIssued.IssID")
            .arg(borrow(QStringLiteral("n.Pk")), pointNet(true, filtered, fromTotals));
    return QStringLiteral("UPDATE StockIssued SET Qty = n.Qty + %1,"
                          " Units = n.Unit - StockIssued.Pack * %1 FROM (%2) n"
                          " WHERE n.code = StockIssued.Code AND n.IssID = StockIssued.ISSID")
        .arg(borrow(QStringLiteral("StockIssued.Pack")), pointNet(false, filtered, fromTotals));
}

} // namespace stocksql

void UpdateQty(Database& db, const QString& code)
{
    db.exec(stocksql::updateStore(false, true, true),
            repeated({code}, stocksql::storeBranches(true)));
}

void UpdateBatchQtyM(Database& db, const QString& code, const QString& batch)
{
    db.exec(stocksql::updateStore(true, true), repeated({code, batch}, stocksql::storeBranches()));
}

void ChkQtyIssue(Database& db, const QString& code, int issueId)
{
    db.exec(stocksql::updatePoint(false, true, true),
            repeated({code, issueId}, stocksql::pointBranches(true)));
}

void ChkQtyIssueBatch(Database& db, const QString& code, int issueId, const QString& batch)
{
    db.exec(stocksql::updatePoint(true, true, true),
            repeated({code, batch, issueId}, stocksql::pointBranches(true)));
}

} // namespace wdx
