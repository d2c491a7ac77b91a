/*
 * Describes the equipment module's tables, indexes and views as SQL text collected in a
 * SchemaPart, and leaves running them to whoever receives it. Two master tables hold sections and
 * equipment. The four voucher tables share one layout built by a helper and differ only in their
 * names and in whether a section is required. The two views derive stock from the vouchers: store
 * stock per equipment, and stock held in each section. The {TEXT} markers are left in the SQL
 * unexpanded.
 */
#include "EquipmentSchema.h"

namespace wdx {

namespace {

// One voucher line; all lines of a voucher share its number and date. Equipment and sections
// in use cannot be deleted.
QString voucher(const QString& name, const QString& number, const QString& date,
                bool sectionRequired)
{
    // %1 names the table, %2 the voucher number column and %3 the date column, while %4 is NOT
    // NULL or empty; e.g. EQIssued gets IssID and IssDate with a required ScID. The key (number,
    // SNO) lets one voucher number appear once per line.
    return QStringLiteral("CREATE TABLE %1 ("
                          " %2 INTEGER NOT NULL,"
                          " SNO INTEGER NOT NULL,"
                          " FID INTEGER NOT NULL REFERENCES EQAssets(FID),"
                          " ScID INTEGER%4 REFERENCES EQSections(ScID),"
                          " Qty INTEGER NOT NULL DEFAULT 0,"
                          " %3 DATE NOT NULL,"
                          " PRIMARY KEY (%2, SNO))")
        .arg(name, number, date, sectionRequired ? QStringLiteral(" NOT NULL") : QString());
}

} // namespace

SchemaPart equipmentSchema()
{
    SchemaPart p;
    p.module = QStringLiteral("equipment");
    // The masters come first, so each REFERENCES in a voucher table names a table created earlier,
    // provided the statements run in list order.
    p.tables = {
        QStringLiteral("CREATE TABLE EQSections ("
                       " ScID INTEGER NOT NULL PRIMARY KEY,"
                       " SectionName {TEXT} NOT NULL)"),
        QStringLiteral("CREATE TABLE EQAssets ("
                       " FID INTEGER NOT NULL PRIMARY KEY,"
                       " FAName {TEXT} NOT NULL,"
                       " FDesc {TEXT} DEFAULT '..',"
                       " Qty INTEGER NOT NULL DEFAULT 0)"),
        // The purchase screen does not name a section.
        voucher(QStringLiteral("EQPurchase"), QStringLiteral("PurchID"), QStringLiteral("PDate"),
                false),
        voucher(QStringLiteral("EQIssued"), QStringLiteral("IssID"), QStringLiteral("IssDate"),
                true),
        voucher(QStringLiteral("EQOut"), QStringLiteral("OtID"), QStringLiteral("ODate"), true),
        voucher(QStringLiteral("EQReturn"), QStringLiteral("RID"), QStringLiteral("RDate"), true),
    };
    // The FID indexes serve the per-equipment sums in the views and in the quantity update; the
    // ScID indexes serve lookups by section.
    p.indexes = {
        QStringLiteral("CREATE INDEX EQAssets_Name ON EQAssets (FAName)"),
        QStringLiteral("CREATE INDEX EQPurchase_Item ON EQPurchase (FID)"),
        QStringLiteral("CREATE INDEX EQPurchase_Section ON EQPurchase (ScID)"),
        QStringLiteral("CREATE INDEX EQIssued_Item ON EQIssued (FID, ScID)"),
        QStringLiteral("CREATE INDEX EQIssued_Section ON EQIssued (ScID)"),
        QStringLiteral("CREATE INDEX EQOut_Item ON EQOut (FID, ScID)"),
        QStringLiteral("CREATE INDEX EQOut_Section ON EQOut (ScID)"),
        QStringLiteral("CREATE INDEX EQReturn_Item ON EQReturn (FID, ScID)"),
        QStringLiteral("CREATE INDEX EQReturn_Section ON EQReturn (ScID)"),
    };
    // In QEqSecSummary each voucher row lands in one of three columns, with zeros in the other
    // two, and GROUP BY adds them per equipment and section; e.g. 5 issued, 1 returned and 2
    // withdrawn give NQty 2. A section with no lines for an equipment gets no row, and the inner
    // join drops lines whose FID has no asset.
    p.views = {
        // Store quantity: purchased - issued to sections + returned from them.
        QStringLiteral("CREATE VIEW QEqSummary AS"
                       " SELECT a.FID, a.FAName, a.FDesc,"
                       " COALESCE((SELECT SUM(Qty) FROM EQPurchase v WHERE v.FID = a.FID), 0)"
                       " AS QPurch,"
                       " COALESCE((SELECT SUM(Qty) FROM EQIssued v WHERE v.FID = a.FID), 0)"
                       " AS QIssued,"
                       " COALESCE((SELECT SUM(Qty) FROM EQReturn v WHERE v.FID = a.FID), 0)"
                       " AS QRet,"
                       " COALESCE((SELECT SUM(Qty) FROM EQPurchase v WHERE v.FID = a.FID), 0)"
                       " - COALESCE((SELECT SUM(Qty) FROM EQIssued v WHERE v.FID = a.FID), 0)"
                       " + COALESCE((SELECT SUM(Qty) FROM EQReturn v WHERE v.FID = a.FID), 0)"
                       " AS Qty"
                       " FROM EQAssets a"),
        // Present in a section: issued to it - returned from it - withdrawn from it; one row
        // for every equipment a section ever received.
        QStringLiteral("CREATE VIEW QEqSecSummary AS"
                       " SELECT a.FID, a.FAName, a.FDesc, x.ScID, SUM(x.QIssue) AS QIssue,"
                       " SUM(x.QRet) AS QRet, SUM(x.Qot) AS Qot,"
                       " SUM(x.QIssue) - SUM(x.QRet) - SUM(x.Qot) AS NQty"
                       " FROM (SELECT FID, ScID, Qty AS QIssue, 0 AS QRet, 0 AS Qot FROM EQIssued"
                       " UNION ALL SELECT FID, ScID, 0, Qty, 0 FROM EQReturn"
                       " UNION ALL SELECT FID, ScID, 0, 0, Qty FROM EQOut) x"
                       " JOIN EQAssets a ON a.FID = x.FID"
                       " GROUP BY a.FID, a.FAName, a.FDesc, x.ScID"),
    };
    return p;
}

} // namespace wdx
