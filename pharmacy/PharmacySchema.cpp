/*
 * Builds the pharmacy module's schema: makers, suppliers and issue points, the Stock catalogue
 * with its quantity rows at the store and at the points, and for each stock document a header
 * table, its saved lines and a scratch table of working lines. The statements use placeholders
 * such as {TEXT}, {MONEY} and {ID}, which addItemBarcode runs through the dialect's expandDdl.
 * Small helpers build the document tables, so a document and its return share one column layout.
 * pharmacySchema only assembles statements and hooks; the free functions alter an existing
 * database, and the first three check for the column or index before acting.
 */
#include "PharmacySchema.h"

#include "Database.h"
#include "Dialect.h"
#include "StockTotals.h"

namespace wdx {

namespace {

// Header of a stock document: the number is the database's identity.
QString header(const QString& name, const QString& number, const QString& columns)
{
    // The number column is the header's key with the {ID} type, and the caller's columns follow
    // it; header("IssueM", "IssNo", ...) gives "CREATE TABLE IssueM (IssNo {ID}, IssDate ...)".
    // The multi-argument arg fills %1 to %3 in one pass, so a % inside the column text is not
    // replaced again.
    return QStringLiteral("CREATE TABLE %1 (%2 {ID},%3)").arg(name, number, columns);
}

// Purchase and purchase-return lines; they go with their card, and an item bought cannot be
// deleted.
QString purchaseLines(const QString& name, const QString& headerTable)
{
    // Each line hangs under its header by Crd and is numbered by sno within it; deleting a card
    // removes its lines through the cascade, while Code refers to Stock with no ON DELETE action.
    // Batch is required because quantities are kept per item and batch. Purchase uses this layout
    // under PurchM and PReturn under PRetM.
    return QStringLiteral("CREATE TABLE %1 ("
                          " Crd INTEGER NOT NULL REFERENCES %2(Crd) ON DELETE CASCADE,"
                          " sno INTEGER NOT NULL,"
                          " RNDT {TEXT},"
                          " Code {TEXT} NOT NULL REFERENCES Stock(Code),"
                          " name {TEXT},"
                          " Batch {TEXT} NOT NULL,"
                          " Expiry {TEXT},"
                          " Retail {MONEY} NOT NULL DEFAULT 0,"
                          " CDisc DOUBLE PRECISION NOT NULL DEFAULT 0,"
                          " TP {MONEY} NOT NULL DEFAULT 0,"
                          " Disc DOUBLE PRECISION NOT NULL DEFAULT 0,"
                          " Stax {MONEY} NOT NULL DEFAULT 0,"
                          " Cost {MONEY} NOT NULL DEFAULT 0,"
                          " Qty INTEGER NOT NULL DEFAULT 0,"
                          " Bon INTEGER NOT NULL DEFAULT 0,"
                          " Net {MONEY} NOT NULL DEFAULT 0,"
                          " PRIMARY KEY (Crd, sno))")
        .arg(name, headerTable);
}

// Working lines of a purchase or purchase return, per workstation and user.
QString purchaseScratch(const QString& name)
{
    // Scratch rows are keyed by workstation name (compN), user (UID) and line number, so two users
    // or two machines entering lines at the same time keep separate sets. Apart from the key no
    // column is required and none refers to another table, so a half-typed line is accepted as it
    // stands. TempPurch and TempPR share this layout.
    return QStringLiteral("CREATE TABLE %1 ("
                          " compN {TEXT} NOT NULL,"
                          " UID INTEGER NOT NULL,"
                          " sno INTEGER NOT NULL,"
                          " code {TEXT},"
                          " Name {TEXT},"
                          " Batch {TEXT},"
                          " ExpDate {TEXT},"
                          " Retail {MONEY} DEFAULT 0,"
                          " Cdisc DOUBLE PRECISION DEFAULT 0,"
                          " Qty INTEGER DEFAULT 0,"
                          " Bon INTEGER DEFAULT 0,"
                          " TP {MONEY} DEFAULT 0,"
                          " Disc DOUBLE PRECISION DEFAULT 0,"
                          " Stax {MONEY} DEFAULT 0,"
                          " Net {MONEY} DEFAULT 0,"
                          " Cost {MONEY} DEFAULT 0,"
                          " PCost {MONEY} DEFAULT 0,"
                          " Pqty INTEGER DEFAULT 0,"
                          " SID INTEGER,"
                          " CRD INTEGER,"
                          " BLT INTEGER DEFAULT 0,"
                          " PRCH {TEXT},"
                          " TRP {TEXT} DEFAULT '0',"
                          " dat DATE,"
                          " PRIMARY KEY (compN, UID, sno))")
        .arg(name);
}

// Issue and issue-return lines (packs only).
QString issueLines(const QString& name, const QString& number, const QString& headerTable)
{
    // Issue lines hold packs only, with a Qty and no Units. The number column is passed in, so
    // IssueDet keys on IssNo and IssRetDet on IRNo; %2 appears twice and both get the same name,
    // the line's column and the header column it cascades from.
    return QStringLiteral("CREATE TABLE %1 ("
                          " sno INTEGER NOT NULL,"
                          " %2 INTEGER NOT NULL REFERENCES %3(%2) ON DELETE CASCADE,"
                          " Code {TEXT} NOT NULL REFERENCES Stock(Code),"
                          " name {TEXT},"
                          " Batch {TEXT} NOT NULL,"
                          " Qty INTEGER NOT NULL DEFAULT 0,"
                          " PRIMARY KEY (%2, sno))")
        .arg(name, number, headerTable);
}

QString issueScratch(const QString& name, const QString& number)
{
    // The scratch form of issueLines, keyed like the other scratch tables by workstation, user and
    // line; IssID and the document number are plain integers with no references.
    return QStringLiteral("CREATE TABLE %1 ("
                          " compN {TEXT} NOT NULL,"
                          " UID INTEGER NOT NULL,"
                          " sno INTEGER NOT NULL,"
                          " code {TEXT},"
                          " Name {TEXT},"
                          " Batch {TEXT},"
                          " Qty INTEGER DEFAULT 0,"
                          " IssID INTEGER,"
                          " %2 INTEGER,"
                          " PRIMARY KEY (compN, UID, sno))")
        .arg(name, number);
}

// Sale and sale-return lines: packs and loose units of a batch at point 1.
QString saleLines(const QString& name, const QString& headerTable)
{
    // Sale lines record Qty and Units side by side, with Pack beside them, and store Cost, TP and
    // Profit per line. Pack may be null here, while the scratch form defaults it to 1. Invoice
    // lines hang under InvM and InvoiceR lines under InvR, both keyed by InvNo and cascading from
    // it.
    return QStringLiteral("CREATE TABLE %1 ("
                          " InvNo INTEGER NOT NULL REFERENCES %2(InvNo) ON DELETE CASCADE,"
                          " sno INTEGER NOT NULL,"
                          " RNDT {TEXT},"
                          " Code {TEXT} NOT NULL REFERENCES Stock(Code),"
                          " name {TEXT},"
                          " Batch {TEXT} NOT NULL,"
                          " STP {MONEY} NOT NULL DEFAULT 0,"
                          " Qty INTEGER NOT NULL DEFAULT 0,"
                          " Units INTEGER NOT NULL DEFAULT 0,"
                          " Pack INTEGER,"
                          " Stax {MONEY} NOT NULL DEFAULT 0,"
                          " Disc DOUBLE PRECISION NOT NULL DEFAULT 0,"
                          " Net {MONEY} NOT NULL DEFAULT 0,"
                          " Cost {MONEY} NOT NULL DEFAULT 0,"
                          " TP {MONEY} NOT NULL DEFAULT 0,"
                          " Profit {MONEY} NOT NULL DEFAULT 0,"
                          " PRIMARY KEY (InvNo, sno))")
        .arg(name, headerTable);
}

QString saleScratch(const QString& name)
{
    // Unlike the saved sale lines, the scratch line carries PID, and Pack starts at 1 instead of
    // null.
    return QStringLiteral("CREATE TABLE %1 ("
                          " compN {TEXT} NOT NULL,"
                          " UID INTEGER NOT NULL,"
                          " sno INTEGER NOT NULL,"
                          " code {TEXT},"
                          " Name {TEXT},"
                          " Batch {TEXT},"
                          " STP {MONEY} DEFAULT 0,"
                          " TP {MONEY} DEFAULT 0,"
                          " Qty INTEGER DEFAULT 0,"
                          " Units INTEGER DEFAULT 0,"
                          " Pack INTEGER DEFAULT 1,"
                          " Disc DOUBLE PRECISION DEFAULT 0,"
                          " Stax {MONEY} DEFAULT 0,"
                          " Net {MONEY} DEFAULT 0,"
                          " Cost {MONEY} DEFAULT 0,"
                          " Profit {MONEY} DEFAULT 0,"
                          " PID INTEGER,"
                          " PRIMARY KEY (compN, UID, sno))")
        .arg(name);
}

void seed(Database& db)
{
    // Seeds the supplier with SID 0 named General; its ACCTID 104 is the column default, and the
    // reference to AccTitles needs that account row to exist for the insert to pass where
    // references are enforced.
    db.exec(QStringLiteral("insert into Supplier (SID, Name, Address, Contact, Balance, ACCTID)"
                           " values (0, 'General', 'Local', '000', 0, 104)"));
    // Points are numbered from 1 in list order: Pharmacy gets IssID 1, Laboratory 2 and Lab
    // Collection 3. Sale lines are described as stock at point 1, so Pharmacy must stay first.
    const QStringList points = {QStringLiteral("Pharmacy"), QStringLiteral("Laboratory"),
                                QStringLiteral("Lab Collection")};
    // Values bind as parameters in order, i + 1 then the point's name.
    for (int i = 0; i < points.size(); ++i)
        db.exec(QStringLiteral("insert into IssuePoints (IssID, IssName, Remarks)"
                               " values (?, ?, '...')"),
                {i + 1, points.at(i)});
}

} // namespace

void coverStockLineIndexes(Database& db)
{
    // Drops these indexes where present; IF EXISTS lets a rerun, or a database that never had one,
    // pass. The _ItemQty indexes in pharmacySchema cover the same lines by item and batch with the
    // quantity columns added.
    for (const char* name : {"Purchase_Item", "PReturn_Item", "IssueDet_Item", "IssRetDet_Item",
                             "Invoice_Item", "InvoiceR_Item", "ConsumeDet_Item"})
        db.exec(QStringLiteral("DROP INDEX IF EXISTS ") + QString::fromLatin1(name));
}

void addSaleReturnInvoice(Database& db)
{
    // The column check comes first because ADD COLUMN carries no existence guard here; the new
    // column allows null, so returns already stored keep SaleInvNo empty.
    if (!db.columnExists(QStringLiteral("InvR"), QStringLiteral("SaleInvNo")))
        db.exec(QStringLiteral("ALTER TABLE InvR ADD COLUMN SaleInvNo INTEGER"));
    // This runs every time; IF NOT EXISTS keeps it from failing where the schema's own
    // InvR_SaleInvoice index already exists.
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS InvR_SaleInvoice ON InvR (SaleInvNo)"));
}

void addItemBarcode(Database& db)
{
    // The {TEXT} placeholder is expanded through the database's dialect before the ALTER runs; the
    // INTEGER column of addSaleReturnInvoice needs no expansion.
    if (!db.columnExists(QStringLiteral("Stock"), QStringLiteral("Barcode")))
        db.exec(
            db.dialect().expandDdl(QStringLiteral("ALTER TABLE Stock ADD COLUMN Barcode {TEXT}")));
    // A partial unique index: rows with an empty barcode fail the WHERE test and stay outside it,
    // so any number of items may have none, while two items with the same non-empty barcode are
    // refused. A null Barcode also fails the test, so every row that has just been given the new
    // column is left out.
    db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS Stock_Barcode ON Stock (Barcode) "
                           "WHERE Barcode <> ''"));
}

void fillStockTotals(Database& db)
{
    // The same createStockTotalsTriggers is pharmacySchema's engine-object hook, so a database
    // built from the schema and one brought up to date here get the same triggers.
    createStockTotalsTriggers(db);
    rebuildStockTotals(db);
}

SchemaPart pharmacySchema()
{
    // Each header's column text ends with a comma, and this text opens with a blank after it:
    // "RefNO {TEXT} DEFAULT '0'," + " CompN {TEXT}, UID INTEGER". InvR appends ", SaleInvNo
    // INTEGER" after it, so a database built from this list already has the column that
    // addSaleReturnInvoice adds.
    const QString headerCommon = QStringLiteral(" CompN {TEXT}, UID INTEGER");
    // The index list also holds Stock_Barcode and InvR_SaleInvoice, which addItemBarcode and
    // addSaleReturnInvoice create with IF NOT EXISTS, so a database built here and then put
    // through those steps ends with one of each.
    SchemaPart p;
    p.module = QStringLiteral("pharmacy");
    // Each table comes after the tables of this list it references: Company, Supplier,
    // IssuePoints, StockUnits and GenericNames before Stock, Stock before its quantity rows, each
    // header before its lines. Supplier refers to AccTitles and the sale headers to Patients, so
    // those tables must exist before this list runs. BatchExpiry, StockIssued and BatchExpIssued
    // cascade from Stock, while document lines refer to it with no ON DELETE action. StockIssued
    // holds one row per item and point (UNIQUE Code, ISSID); BatchExpIssued holds one per item,
    // batch and point.
    p.tables = {
        QStringLiteral("CREATE TABLE Company ("
                       " ID INTEGER NOT NULL PRIMARY KEY,"
                       " Name {TEXT} NOT NULL,"
                       " Address {TEXT} DEFAULT ' ',"
                       " Contact {TEXT} DEFAULT '00',"
                       " SHTName {TEXT})"),
        QStringLiteral("CREATE TABLE Supplier ("
                       " SID INTEGER NOT NULL PRIMARY KEY,"
                       " Name {TEXT} NOT NULL,"
                       " Address {TEXT},"
                       " Contact {TEXT} DEFAULT ' ',"
                       " Balance {MONEY} NOT NULL DEFAULT 0,"
                       " ACCTID INTEGER NOT NULL DEFAULT 104 REFERENCES AccTitles(AccTID))"),
        QStringLiteral("CREATE TABLE IssuePoints ("
                       " IssID INTEGER NOT NULL PRIMARY KEY,"
                       " IssName {TEXT} NOT NULL,"
                       " Remarks {TEXT} DEFAULT '...')"),
        QStringLiteral("CREATE TABLE StockUnits ("
                       " UnID INTEGER NOT NULL PRIMARY KEY,"
                       " UnitName {TEXT} NOT NULL)"),
        QStringLiteral("CREATE TABLE GenericNames ("
                       " GID INTEGER NOT NULL PRIMARY KEY,"
                       " GName {TEXT} NOT NULL)"),
        // The item code is the key; SNO is renumbered after deletions, so it is not unique.
        QStringLiteral("CREATE TABLE Stock ("
                       " Code {TEXT} NOT NULL PRIMARY KEY,"
                       " SNO INTEGER NOT NULL,"
                       " Name {TEXT} NOT NULL,"
                       " Packing {TEXT} DEFAULT '1x1',"
                       " Retail {MONEY} NOT NULL DEFAULT 0,"
                       " CDisc DOUBLE PRECISION NOT NULL DEFAULT 0,"
                       " TP {MONEY} NOT NULL DEFAULT 0,"
                       " Disc DOUBLE PRECISION NOT NULL DEFAULT 0,"
                       " Cost {MONEY} NOT NULL DEFAULT 0,"
                       " Stax {MONEY} NOT NULL DEFAULT 0,"
                       " CmpSNO INTEGER,"
                       " cmp INTEGER,"
                       " GID INTEGER,"
                       " UnID INTEGER,"
                       " OpQty INTEGER NOT NULL DEFAULT 0,"
                       " OpBonus INTEGER NOT NULL DEFAULT 0,"
                       " Qty INTEGER NOT NULL DEFAULT 0,"
                       " Bonus INTEGER DEFAULT 0,"
                       " MinQty INTEGER DEFAULT 0,"
                       " Barcode {TEXT})"),
        // Quantity rows of an item (store batches, points, batches at points) are derived
        // state of the item and go with it.
        QStringLiteral("CREATE TABLE BatchExpiry ("
                       " SNO INTEGER NOT NULL DEFAULT 1,"
                       " Code {TEXT} NOT NULL REFERENCES Stock(Code) ON DELETE CASCADE,"
                       " Batch {TEXT} NOT NULL,"
                       " Qty INTEGER NOT NULL DEFAULT 0,"
                       " Bon INTEGER NOT NULL DEFAULT 0,"
                       " Retail {MONEY} NOT NULL DEFAULT 0,"
                       " TP {MONEY} NOT NULL DEFAULT 0,"
                       " ExpDate {TEXT},"
                       " OpQty INTEGER NOT NULL DEFAULT 0,"
                       " OpBon INTEGER NOT NULL DEFAULT 0,"
                       " ExpiryDay DATE,"
                       " PRIMARY KEY (Code, Batch))"),
        QStringLiteral("CREATE TABLE StockIssued ("
                       " SNO {ID},"
                       " ISSID INTEGER NOT NULL REFERENCES IssuePoints(IssID),"
                       " Code {TEXT} NOT NULL REFERENCES Stock(Code) ON DELETE CASCADE,"
                       " Name {TEXT},"
                       " Packing {TEXT},"
                       " Retail {MONEY} NOT NULL DEFAULT 0,"
                       " CDisc DOUBLE PRECISION NOT NULL DEFAULT 0,"
                       " TP {MONEY} NOT NULL DEFAULT 0,"
                       " Disc DOUBLE PRECISION NOT NULL DEFAULT 0,"
                       " Cost {MONEY} NOT NULL DEFAULT 0,"
                       " Stax {MONEY} NOT NULL DEFAULT 0,"
                       " OpQty INTEGER NOT NULL DEFAULT 0,"
                       " OpUnit INTEGER NOT NULL DEFAULT 0,"
                       " Qty INTEGER NOT NULL DEFAULT 0,"
                       " Units INTEGER NOT NULL DEFAULT 0,"
                       " Pack INTEGER NOT NULL DEFAULT 1 CHECK (Pack >= 1),"
                       " MinQty INTEGER DEFAULT 0,"
                       " Location {TEXT} DEFAULT 'ABC',"
                       " UnID INTEGER,"
                       " UNIQUE (Code, ISSID))"),
        QStringLiteral("CREATE TABLE BatchExpIssued ("
                       " SNO INTEGER NOT NULL DEFAULT 1,"
                       " IssID INTEGER NOT NULL REFERENCES IssuePoints(IssID),"
                       " Code {TEXT} NOT NULL REFERENCES Stock(Code) ON DELETE CASCADE,"
                       " Batch {TEXT} NOT NULL,"
                       " Qty INTEGER NOT NULL DEFAULT 0,"
                       " Units INTEGER NOT NULL DEFAULT 0,"
                       " OpQty INTEGER NOT NULL DEFAULT 0,"
                       " OpUnit INTEGER NOT NULL DEFAULT 0,"
                       " PRIMARY KEY (Code, Batch, IssID))"),

        header(QStringLiteral("PurchM"), QStringLiteral("Crd"),
               QStringLiteral(" RNDT {TEXT} NOT NULL UNIQUE, Dat DATE NOT NULL,"
                              " SID INTEGER NOT NULL REFERENCES Supplier(SID),"
                              " RefNO {TEXT} DEFAULT '0',") +
                   headerCommon),
        purchaseLines(QStringLiteral("Purchase"), QStringLiteral("PurchM")),
        // A second copy of saved purchase lines for the posting run; kept apart from the card
        // on purpose (no reference), since it exists to restore what the card lost.
        QStringLiteral("CREATE TABLE PurchaseTemp ("
                       " LineID {ID},"
                       " SNO INTEGER,"
                       " Crd INTEGER,"
                       " RNDT {TEXT},"
                       " Code {TEXT},"
                       " Name {TEXT},"
                       " Batch {TEXT},"
                       " TP {MONEY} DEFAULT 0,"
                       " Disc DOUBLE PRECISION DEFAULT 0,"
                       " Stax {MONEY} DEFAULT 0,"
                       " Cost {MONEY} DEFAULT 0,"
                       " STP {MONEY},"
                       " Qty INTEGER DEFAULT 0,"
                       " Bon INTEGER DEFAULT 0,"
                       " Net {MONEY} DEFAULT 0,"
                       " Expiry {TEXT},"
                       " CDisc DOUBLE PRECISION DEFAULT 0,"
                       " Retail {MONEY} DEFAULT 0)"),
        purchaseScratch(QStringLiteral("TempPurch")),
        header(QStringLiteral("PRetM"), QStringLiteral("Crd"),
               QStringLiteral(" RNDT {TEXT} NOT NULL UNIQUE, Dat DATE NOT NULL,"
                              " SID INTEGER NOT NULL REFERENCES Supplier(SID),"
                              " RefNO {TEXT} DEFAULT '0',") +
                   headerCommon),
        purchaseLines(QStringLiteral("PReturn"), QStringLiteral("PRetM")),
        purchaseScratch(QStringLiteral("TempPR")),

        header(QStringLiteral("IssueM"), QStringLiteral("IssNo"),
               QStringLiteral(" IssDate DATE NOT NULL,"
                              " IssID INTEGER NOT NULL REFERENCES IssuePoints(IssID),") +
                   headerCommon),
        issueLines(QStringLiteral("IssueDet"), QStringLiteral("IssNo"), QStringLiteral("IssueM")),
        QStringLiteral("CREATE TABLE IssueDetTemp ("
                       " LineID {ID},"
                       " SNO INTEGER,"
                       " IssNo INTEGER,"
                       " Code {TEXT},"
                       " Name {TEXT},"
                       " Batch {TEXT},"
                       " Qty INTEGER DEFAULT 0)"),
        issueScratch(QStringLiteral("TempIssue"), QStringLiteral("IssNo")),
        header(QStringLiteral("IssRm"), QStringLiteral("IRNo"),
               QStringLiteral(" IRDate DATE NOT NULL,"
                              " IssID INTEGER NOT NULL REFERENCES IssuePoints(IssID),") +
                   headerCommon),
        issueLines(QStringLiteral("IssRetDet"), QStringLiteral("IRNo"), QStringLiteral("IssRm")),
        issueScratch(QStringLiteral("TempIssRet"), QStringLiteral("IRNo")),

        header(QStringLiteral("InvM"), QStringLiteral("InvNo"),
               QStringLiteral(" RNDT {TEXT} NOT NULL UNIQUE, Dat DATE NOT NULL, InvTime {TEXT},"
                              " PID INTEGER NOT NULL REFERENCES Patients(PID), PRNO {TEXT},"
                              " RefNO {TEXT} DEFAULT '...', DiscType SMALLINT NOT NULL DEFAULT 1,"
                              " Disc DOUBLE PRECISION NOT NULL DEFAULT 0,"
                              " DiscAmount {MONEY} NOT NULL DEFAULT 0,"
                              " Total {MONEY} NOT NULL DEFAULT 0, Net {MONEY} NOT NULL DEFAULT 0,"
                              " Rec {MONEY} NOT NULL DEFAULT 0,"
                              " Returned {MONEY} NOT NULL DEFAULT 0,"
                              " FreeID INTEGER NOT NULL DEFAULT -1,") +
                   headerCommon),
        saleLines(QStringLiteral("Invoice"), QStringLiteral("InvM")),
        saleScratch(QStringLiteral("TempInv")),
        header(QStringLiteral("InvR"), QStringLiteral("InvNo"),
               QStringLiteral(" RNDT {TEXT} NOT NULL UNIQUE, Dat DATE NOT NULL, InvTime {TEXT},"
                              " PID INTEGER NOT NULL REFERENCES Patients(PID), PRNO {TEXT},"
                              " RefNO {TEXT} DEFAULT '...', DiscType SMALLINT NOT NULL DEFAULT 1,"
                              " Disc DOUBLE PRECISION NOT NULL DEFAULT 0,"
                              " DiscAmount {MONEY} NOT NULL DEFAULT 0,"
                              " Net {MONEY} NOT NULL DEFAULT 0,") +
                   headerCommon + QStringLiteral(", SaleInvNo INTEGER")),
        saleLines(QStringLiteral("InvoiceR"), QStringLiteral("InvR")),
        saleScratch(QStringLiteral("TempInvR")),

        header(QStringLiteral("ConsM"), QStringLiteral("CSNo"),
               QStringLiteral(" CSDate DATE NOT NULL,"
                              " IssID INTEGER NOT NULL REFERENCES IssuePoints(IssID),") +
                   headerCommon),
        QStringLiteral("CREATE TABLE ConsumeDet ("
                       " CSNo INTEGER NOT NULL REFERENCES ConsM(CSNo) ON DELETE CASCADE,"
                       " sno INTEGER NOT NULL,"
                       " Code {TEXT} NOT NULL REFERENCES Stock(Code),"
                       " name {TEXT},"
                       " Batch {TEXT} NOT NULL,"
                       " Qty INTEGER NOT NULL DEFAULT 0,"
                       " Units INTEGER NOT NULL DEFAULT 0,"
                       " PRIMARY KEY (CSNo, sno))"),
        QStringLiteral("CREATE TABLE TempCons ("
                       " compN {TEXT} NOT NULL,"
                       " UID INTEGER NOT NULL,"
                       " sno INTEGER NOT NULL,"
                       " code {TEXT},"
                       " Name {TEXT},"
                       " Batch {TEXT},"
                       " Qty INTEGER DEFAULT 0,"
                       " Units INTEGER DEFAULT 0,"
                       " IssID INTEGER,"
                       " CSNo INTEGER,"
                       " PRIMARY KEY (compN, UID, sno))"),
        stockTotalsTable(),
        // Working lines of a supplier payment being entered.
        QStringLiteral("CREATE TABLE TempSupp ("
                       " LineID {ID},"
                       " compN {TEXT} NOT NULL,"
                       " UID INTEGER,"
                       " SID INTEGER,"
                       " Dat DATE,"
                       " Details {TEXT},"
                       " DR {MONEY} DEFAULT 0,"
                       " CR {MONEY} DEFAULT 0,"
                       " Bal {MONEY} DEFAULT 0)"),
    };
    // Movement lines by item and batch carry the quantities, so that recomputing one item reads
    // the index alone.
    p.indexes = {
        QStringLiteral("CREATE INDEX Stock_Order ON Stock (SNO)"),
        QStringLiteral("CREATE INDEX BatchExpiry_ExpiryDay ON BatchExpiry (ExpiryDay)"),
        QStringLiteral("CREATE INDEX Stock_Name ON Stock (Name)"),
        QStringLiteral("CREATE INDEX Stock_Company ON Stock (cmp)"),
        QStringLiteral("CREATE INDEX Stock_Generic ON Stock (GID)"),
        QStringLiteral("CREATE INDEX Stock_Unit ON Stock (UnID)"),
        // A scanned barcode names one item; items without one are many.
        QStringLiteral("CREATE UNIQUE INDEX Stock_Barcode ON Stock (Barcode) WHERE Barcode <> ''"),
        QStringLiteral("CREATE INDEX StockIssued_Point ON StockIssued (ISSID, Name)"),
        QStringLiteral("CREATE INDEX BatchExpIssued_Point ON BatchExpIssued (IssID)"),
        QStringLiteral("CREATE INDEX PurchM_Supplier ON PurchM (SID, Dat)"),
        QStringLiteral("CREATE INDEX PurchM_Date ON PurchM (Dat)"),
        QStringLiteral("CREATE INDEX Purchase_ItemQty ON Purchase (Code, Batch, Qty, Bon)"),
        QStringLiteral("CREATE INDEX Purchase_RNDT ON Purchase (RNDT)"),
        QStringLiteral("CREATE INDEX PurchaseTemp_Card ON PurchaseTemp (Crd)"),
        QStringLiteral("CREATE INDEX PurchaseTemp_Item ON PurchaseTemp (Code, Batch)"),
        QStringLiteral("CREATE INDEX PRetM_Supplier ON PRetM (SID, Dat)"),
        QStringLiteral("CREATE INDEX PReturn_ItemQty ON PReturn (Code, Batch, Qty, Bon)"),
        QStringLiteral("CREATE INDEX IssueM_Point ON IssueM (IssID, IssDate)"),
        QStringLiteral("CREATE INDEX IssueDet_ItemQty ON IssueDet (Code, Batch, IssNo, Qty)"),
        QStringLiteral("CREATE INDEX IssueDetTemp_Note ON IssueDetTemp (IssNo)"),
        QStringLiteral("CREATE INDEX IssRm_Point ON IssRm (IssID, IRDate)"),
        QStringLiteral("CREATE INDEX IssRetDet_ItemQty ON IssRetDet (Code, Batch, IRNo, Qty)"),
        QStringLiteral("CREATE INDEX InvM_Date ON InvM (Dat)"),
        QStringLiteral("CREATE INDEX InvM_Patient ON InvM (PID)"),
        QStringLiteral("CREATE INDEX Invoice_ItemQty ON Invoice (Code, Batch, Qty, Units)"),
        QStringLiteral("CREATE INDEX InvR_Date ON InvR (Dat)"),
        QStringLiteral("CREATE INDEX InvR_Patient ON InvR (PID)"),
        QStringLiteral("CREATE INDEX InvoiceR_ItemQty ON InvoiceR (Code, Batch, Qty, Units)"),
        QStringLiteral("CREATE INDEX InvR_SaleInvoice ON InvR (SaleInvNo)"),
        QStringLiteral("CREATE INDEX ConsM_Point ON ConsM (IssID, CSDate)"),
        QStringLiteral(
            "CREATE INDEX ConsumeDet_ItemQty ON ConsumeDet (Code, Batch, CSNo, Qty, Units)"),
        QStringLiteral("CREATE INDEX TempSupp_CompN ON TempSupp (compN, UID)"),
    };
    // Views come from pharmacyViews and travel in the same part as the tables they read.
    p.views = pharmacyViews();
    // The hook is a function, not a statement list, so the trigger builder gets the database and
    // can use its dialect; fillStockTotals calls the same function on existing databases.
    p.engineObjects = createStockTotalsTriggers;
    // seed inserts fixed keys (SID 0, IssID 1 to 3), so running it a second time on the same
    // tables would break their primary keys.
    p.seed = seed;
    // Building the part runs nothing against a database; the seed and the trigger hook run only
    // when the caller invokes them.
    return p;
}

} // namespace wdx
