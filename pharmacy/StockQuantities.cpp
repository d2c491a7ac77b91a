#include "StockQuantities.h"

#include "Database.h"

namespace wdx {

namespace {

// Sum of a column of the rows of a movement table for the row being updated (alias T).
QString sumOf(const QString& expr, const QString& from, const QString& where)
{
    return QStringLiteral("COALESCE((SELECT SUM(%1) FROM %2 WHERE %3), 0)").arg(expr, from, where);
}

// Packs or units at a point for the updated row T (a StockIssued or BatchExpIssued row);
// batchCondition restricts the movement lines d to T's batch.
QString pointTotal(const QString& column, const QString& opening, const QString& pointColumn,
                   const QString& batchCondition)
{
    const QString item = QStringLiteral("d.Code = T.Code") + batchCondition;
    const QString atPoint = item + QStringLiteral(" AND h.IssID = T.") + pointColumn;
    const bool units = column == QLatin1String("Units");
    QString sql = QStringLiteral("(T.%1").arg(opening);
    if (!units) {
        sql += QStringLiteral(" + ") +
               sumOf(QStringLiteral("d.Qty"),
                     QStringLiteral("IssueDet d JOIN IssueM h ON h.IssNo = d.IssNo"), atPoint);
        sql += QStringLiteral(" - ") +
               sumOf(QStringLiteral("d.Qty"),
                     QStringLiteral("IssRetDet d JOIN IssRm h ON h.IRNo = d.IRNo"), atPoint);
    }
    sql += QStringLiteral(" - CASE WHEN T.%1 = 1 THEN ").arg(pointColumn) +
           sumOf(QStringLiteral("d.") + column, QStringLiteral("Invoice d"), item) +
           QStringLiteral(" - ") +
           sumOf(QStringLiteral("d.") + column, QStringLiteral("InvoiceR d"), item) +
           QStringLiteral(" ELSE 0 END");
    sql += QStringLiteral(" - ") +
           sumOf(QStringLiteral("d.") + column,
                 QStringLiteral("ConsumeDet d JOIN ConsM h ON h.CSNo = d.CSNo"), atPoint);
    return sql + QStringLiteral(")");
}

// UPDATE of one point row: packs and units, with negative units borrowed from packs.
QString pointUpdate(const QString& table, const QString& pointColumn, const QString& pack,
                    const QString& batchCondition, const QString& where)
{
    const QString packs =
        pointTotal(QStringLiteral("Qty"), QStringLiteral("OpQty"), pointColumn, batchCondition);
    const QString units =
        pointTotal(QStringLiteral("Units"), QStringLiteral("OpUnit"), pointColumn, batchCondition);
    // Floor of units / pack for negative units, in whole-number arithmetic on both engines.
    const QString borrow =
        QStringLiteral("(CASE WHEN %1 < 0 THEN -((%2 - 1 - %1) / %2) ELSE 0 END)").arg(units, pack);
    QString sql = QStringLiteral("UPDATE %1 SET Qty = %2 + %3, Units = %4 - %5 * %3 WHERE %6")
                      .arg(table, packs, borrow, units, pack, where);
    // Qt binds positionally; the alias T stands for the updated table itself.
    sql.replace(QLatin1String("T."), table + QLatin1Char('.'));
    return sql;
}

} // namespace

void UpdateQty(Database& db, const QString& code)
{
    const QString item = QStringLiteral("d.Code = Stock.Code");
    db.exec(QStringLiteral("UPDATE Stock SET Qty = OpQty + %1 - %2 - %3 + %4,"
                           " Bonus = OpBonus + %5 - %6 WHERE Code = ?")
                .arg(sumOf(QStringLiteral("d.Qty"), QStringLiteral("Purchase d"), item),
                     sumOf(QStringLiteral("d.Qty"), QStringLiteral("PReturn d"), item),
                     sumOf(QStringLiteral("d.Qty"), QStringLiteral("IssueDet d"), item),
                     sumOf(QStringLiteral("d.Qty"), QStringLiteral("IssRetDet d"), item),
                     sumOf(QStringLiteral("d.Bon"), QStringLiteral("Purchase d"), item),
                     sumOf(QStringLiteral("d.Bon"), QStringLiteral("PReturn d"), item)),
            {code});
}

void UpdateBatchQtyM(Database& db, const QString& code, const QString& batch)
{
    const QString item =
        QStringLiteral("d.Code = BatchExpiry.Code AND d.Batch = BatchExpiry.Batch");
    db.exec(QStringLiteral("UPDATE BatchExpiry SET Qty = OpQty + %1 - %2 - %3 + %4,"
                           " Bon = OpBon + %5 - %6 WHERE Code = ? AND Batch = ?")
                .arg(sumOf(QStringLiteral("d.Qty"), QStringLiteral("Purchase d"), item),
                     sumOf(QStringLiteral("d.Qty"), QStringLiteral("PReturn d"), item),
                     sumOf(QStringLiteral("d.Qty"), QStringLiteral("IssueDet d"), item),
                     sumOf(QStringLiteral("d.Qty"), QStringLiteral("IssRetDet d"), item),
                     sumOf(QStringLiteral("d.Bon"), QStringLiteral("Purchase d"), item),
                     sumOf(QStringLiteral("d.Bon"), QStringLiteral("PReturn d"), item)),
            {code, batch});
}

void ChkQtyIssue(Database& db, const QString& code, int issueId)
{
    db.exec(pointUpdate(QStringLiteral("StockIssued"), QStringLiteral("ISSID"),
                        QStringLiteral("StockIssued.Pack"), QString(),
                        QStringLiteral("Code = ? AND ISSID = ?")),
            {code, issueId});
}

void ChkQtyIssueBatch(Database& db, const QString& code, int issueId, const QString& batch)
{
    // The pack size is the item's at the point; 1 when the point has no item row (yet).
    const QString pack = QStringLiteral(
        "COALESCE((SELECT s.Pack FROM StockIssued s WHERE s.Code = BatchExpIssued.Code"
        " AND s.ISSID = BatchExpIssued.IssID), 1)");
    db.exec(pointUpdate(QStringLiteral("BatchExpIssued"), QStringLiteral("IssID"), pack,
                        QStringLiteral(" AND d.Batch = T.Batch"),
                        QStringLiteral("Code = ? AND Batch = ? AND IssID = ?")),
            {code, batch, issueId});
}

} // namespace wdx
