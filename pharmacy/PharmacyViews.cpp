/*
 * Builds the SQL text of the pharmacy's server views as CREATE VIEW statements and returns them as
 * one list. The main-store net views take their select from stocksql::storeNet. Each
 * point-movement view projects one source table onto the same column names for code, point, batch,
 * packs and units. The invoice logs join invoice headers with patients and users. The sale and
 * purchase list views add the return lines to the normal lines with UNION ALL and negate the
 * returns' quantities and amounts.
 */
#include "PharmacySchema.h"
#include "StockSql.h"

namespace wdx {

namespace {

// Movements at issue points as packs and units: (code, point, batch, packs, units).
QString pointMovement(const QString& name, const QString& select)
{
    // The two-argument arg fills %1 and %2 in a single pass, so a '%' inside the select text is
    // not taken for a placeholder.
    return QStringLiteral("CREATE VIEW %1 AS %2").arg(name, select);
}

// Sale headers add the Total, Rec, Returned and FreeID columns before Net. For returns, %3 becomes
// empty, so the list goes straight from DiscAmount to Net. The LEFT JOINs keep invoices that have
// no matching patient or user; PName, Address and UserName are then null.
QString invoiceLog(const QString& name, const QString& headerTable, bool sale)
{
    return QStringLiteral("CREATE VIEW %1 AS"
                          " SELECT i.InvNo, i.RNDT, i.PID, p.PName, p.Address, i.Dat, i.InvTime,"
                          " i.PRNO, i.RefNO, i.DiscType, i.Disc, i.DiscAmount, %3 i.Net, i.CompN,"
                          " i.UID, u.Name AS UserName"
                          " FROM %2 i"
                          " LEFT JOIN Patients p ON p.PID = i.PID"
                          " LEFT JOIN Users u ON u.UID = i.UID")
        .arg(name, headerTable,
             sale ? QStringLiteral("i.Total, i.Rec, i.Returned, i.FreeID,") : QString());
}

} // namespace

// The movement views share the column names code, IssID, Qty and Unit. Q33OP has no Batch column.
// Issues and issue returns always report 0 loose units, while sales, sale returns and consumption
// read their Units column. QBatchIssPack turns each point batch into total units as Qty * Pack +
// Units, using a pack of 1 when the point has no StockIssued row for the item: 3 packs of 10 plus
// 4 units gives 34.
QStringList pharmacyViews()
{
    // SaleAndReturn and StockSale mark sale lines Typ 1 and return lines Typ 2, and negate the
    // returns' quantity, units, net and profit, so a plain SUM gives the net sale. In StockSale,
    // TM joins the date and the time as text; a missing time leaves the date followed by a space.
    // Lines whose code has no Stock row keep a null cmp. InvLogR and InvRlog are built the same
    // way from InvR.
    return {
        // Main store per item and per batch: opening stock, purchases less returns, less what
        // went to the points and plus what came back; paid packs taken beyond what remains
        // come out of the bonus packs.
        QStringLiteral("CREATE VIEW QryNetQty AS ") + stocksql::storeNet(false, false),
        QStringLiteral("CREATE VIEW QB1NetQty AS ") + stocksql::storeNet(true, false),
        pointMovement(QStringLiteral("Q33OP"),
                      QStringLiteral("SELECT Code AS code, ISSID AS IssID, OpQty AS Qty,"
                                     " OpUnit AS Unit FROM StockIssued")),
        pointMovement(QStringLiteral("Q33OPBatch"),
                      QStringLiteral("SELECT Code AS code, IssID, Batch, OpQty AS Qty,"
                                     " OpUnit AS Unit FROM BatchExpIssued")),
        pointMovement(QStringLiteral("Q33Issue"),
                      QStringLiteral("SELECT d.Code AS code, h.IssID, d.Batch, d.Qty, 0 AS Unit"
                                     " FROM IssueDet d JOIN IssueM h ON h.IssNo = d.IssNo")),
        pointMovement(QStringLiteral("Q33IssueRet"),
                      QStringLiteral("SELECT d.Code AS code, h.IssID, d.Batch, d.Qty, 0 AS Unit"
                                     " FROM IssRetDet d JOIN IssRm h ON h.IRNo = d.IRNo")),
        // Sales and sale returns always happen at point 1.
        pointMovement(QStringLiteral("Q33Sale"),
                      QStringLiteral("SELECT Code AS code, 1 AS IssID, Batch, Qty, Units AS Unit"
                                     " FROM Invoice")),
        pointMovement(QStringLiteral("Q33SaleRet"),
                      QStringLiteral("SELECT Code AS code, 1 AS IssID, Batch, Qty, Units AS Unit"
                                     " FROM InvoiceR")),
        pointMovement(QStringLiteral("Q33Consumed"),
                      QStringLiteral("SELECT d.Code AS code, h.IssID, d.Batch, d.Qty,"
                                     " d.Units AS Unit"
                                     " FROM ConsumeDet d JOIN ConsM h ON h.CSNo = d.CSNo")),
        QStringLiteral("CREATE VIEW QBatchIssPack AS"
                       " SELECT b.Code, b.Batch, b.IssID AS Issid, b.Qty, b.Units,"
                       " COALESCE(s.Pack, 1) AS Pack,"
                       " b.Qty * COALESCE(s.Pack, 1) + b.Units AS TUnits, e.ExpDate"
                       " FROM BatchExpIssued b"
                       " LEFT JOIN StockIssued s ON s.Code = b.Code AND s.ISSID = b.IssID"
                       " LEFT JOIN BatchExpiry e ON e.Code = b.Code AND e.Batch = b.Batch"),
        invoiceLog(QStringLiteral("InvLog"), QStringLiteral("InvM"), true),
        invoiceLog(QStringLiteral("InvLogR"), QStringLiteral("InvR"), false),
        invoiceLog(QStringLiteral("InvRlog"), QStringLiteral("InvR"), false),
        // Sale lines and sale-return lines, returns counted against the sales.
        QStringLiteral("CREATE VIEW SaleAndReturn AS"
                       " SELECT i.InvNo, i.sno, i.Code, i.Batch, m.Dat AS dat, i.Qty, i.Units,"
                       " i.Net, i.Profit, 1 AS Typ"
                       " FROM Invoice i JOIN InvM m ON m.InvNo = i.InvNo"
                       " UNION ALL"
                       " SELECT r.InvNo, r.sno, r.Code, r.Batch, m.Dat, -r.Qty, -r.Units,"
                       " -r.Net, -r.Profit, 2"
                       " FROM InvoiceR r JOIN InvR m ON m.InvNo = r.InvNo"),
        QStringLiteral("CREATE VIEW StockSale AS"
                       " SELECT m.InvNo, m.Dat, m.InvTime,"
                       " CAST(m.Dat AS TEXT) || ' ' || COALESCE(CAST(m.InvTime AS TEXT), '') AS TM,"
                       " i.Code, i.name AS Name, i.STP, i.Qty AS Qty1, i.Units AS UNT1, i.Disc,"
                       " i.Stax, i.Net AS Net1, i.Profit AS Prof1, i.sno AS SNO, m.PID, p.PName,"
                       " s.cmp, 1 AS Typ, 'S' AS SType"
                       " FROM Invoice i JOIN InvM m ON m.InvNo = i.InvNo"
                       " LEFT JOIN Patients p ON p.PID = m.PID"
                       " LEFT JOIN Stock s ON s.Code = i.Code"
                       " UNION ALL"
                       " SELECT m.InvNo, m.Dat, m.InvTime,"
                       " CAST(m.Dat AS TEXT) || ' ' || COALESCE(CAST(m.InvTime AS TEXT), ''),"
                       " r.Code, r.name, r.STP, -r.Qty, -r.Units, r.Disc, r.Stax, -r.Net,"
                       " -r.Profit, r.sno, m.PID, p.PName, s.cmp, 2, 'R'"
                       " FROM InvoiceR r JOIN InvR m ON m.InvNo = r.InvNo"
                       " LEFT JOIN Patients p ON p.PID = m.PID"
                       " LEFT JOIN Stock s ON s.Code = r.Code"),
        // Purchase lines (categ 1) and purchase-return lines (categ 2, quantities and amounts
        // negated so that sums give the net purchase).
        QStringLiteral("CREATE VIEW StockPurchase AS"
                       " SELECT h.Dat, l.Crd, l.Code, l.name AS Name, l.Batch, l.Qty, l.Bon,"
                       " l.Disc, l.Net, s.cmp, h.SID AS sID, 1 AS categ, l.sno"
                       " FROM Purchase l JOIN PurchM h ON h.Crd = l.Crd"
                       " LEFT JOIN Stock s ON s.Code = l.Code"
                       " UNION ALL"
                       " SELECT h.Dat, l.Crd, l.Code, l.name, l.Batch, -l.Qty, -l.Bon, l.Disc,"
                       " -l.Net, s.cmp, h.SID, 2, l.sno"
                       " FROM PReturn l JOIN PRetM h ON h.Crd = l.Crd"
                       " LEFT JOIN Stock s ON s.Code = l.Code"),
    };
}

} // namespace wdx
