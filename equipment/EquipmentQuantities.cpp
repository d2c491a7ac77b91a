/*
 * Rewrites one equipment's stored Qty from its voucher tables, using the same purchased minus
 * issued plus returned sum as the QEqSummary view.
 */
#include "EquipmentQuantities.h"

#include "Database.h"

namespace wdx {

void EquipmentQty(Database& db, int equipmentId)
{
    // COALESCE turns the NULL sum of a table with no lines for this item into 0; e.g. 10 bought, 4
    // issued and 1 returned stores 7.
    db.exec(QStringLiteral(
                "UPDATE EQAssets SET Qty ="
                " COALESCE((SELECT SUM(v.Qty) FROM EQPurchase v WHERE v.FID = EQAssets.FID), 0)"
                " - COALESCE((SELECT SUM(v.Qty) FROM EQIssued v WHERE v.FID = EQAssets.FID), 0)"
                " + COALESCE((SELECT SUM(v.Qty) FROM EQReturn v WHERE v.FID = EQAssets.FID), 0)"
                " WHERE FID = ?"),
            {equipmentId});
}

} // namespace wdx
