/*
 * Migration steps for older databases. The two column steps add a column only when columnExists
 * reports it absent. The pack-size backfill is guarded by Info row 26, which markUpdateDone
 * writes, so the backfill stops once the marker is set.
 */
#include "DatabaseUpdate.h"

#include "Database.h"

namespace wdx {

namespace {
bool updateAlreadyDone(Database& db)
{
    return db.scalar(QStringLiteral("select Valu2 from Info where SNO = 26")).toInt() == 3;
}
} // namespace

void addLabTestPrints(Database& db)
{
    if (!db.columnExists(QStringLiteral("LabTest"), QStringLiteral("Prints"))) {
        db.exec(QStringLiteral("ALTER TABLE LabTest ADD COLUMN Prints INTEGER NOT NULL DEFAULT 0"));
        // This runs only in the same step that adds the column, so rows printed later are never
        // reset to 1.
        db.exec(QStringLiteral("update LabTest set Prints = 1"));
    }
}

void addSupplierBalanceColumn(Database& db)
{
    if (!db.columnExists(QStringLiteral("AccTransactions"), QStringLiteral("CSum")))
        db.exec(QStringLiteral("ALTER TABLE AccTransactions ADD COLUMN CSum DOUBLE PRECISION"));
}

void backfillPackSizes(Database& db)
{
    if (updateAlreadyDone(db))
        return;
    // The CASE puts ISSID 1 first, then the lowest ISSID. A line whose item has no StockIssued row
    // keeps its null Pack.
    for (const char* table : {"Invoice", "InvoiceR"})
        db.exec(QStringLiteral("update %1 set Pack = (select s.Pack from StockIssued s"
                               " where s.Code = %1.Code order by CASE WHEN s.ISSID = 1 THEN 0"
                               " ELSE 1 END, s.ISSID LIMIT 1)"
                               " where Pack is null and exists (select 1 from StockIssued s"
                               " where s.Code = %1.Code)")
                    .arg(QLatin1String(table)));
}

void markUpdateDone(Database& db)
{
    db.exec(QStringLiteral("update Info set Valu2 = 3 where SNO = 26"));
}

} // namespace wdx
