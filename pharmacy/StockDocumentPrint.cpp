/*
 * Builds the print descriptions for a saved purchase or return card, an issue or issue-return
 * note, and a supplier ledger. Each function reads the header row first and returns no printout
 * when there is none. Otherwise it fills a layout name, the label captions and a parameterised
 * line query with its bound number. The line query is stored, not run.
 */
#include "StockDocumentPrint.h"

#include "Database.h"

#include <QDate>
#include <QSqlQuery>

namespace wdx {

namespace {

// Formats the date as day, three-letter month and four-digit year joined by dashes. A value that
// does not convert to a valid date gives an empty string.
QString day(const QVariant& v)
{
    return v.toDate().toString(QStringLiteral("dd-MMM-yyyy"));
}

} // namespace

std::optional<PharmacyPrintout> purchasePrintout(Database& db, PurchaseKind kind, qint64 card)
{
    const bool purchase = kind == PurchaseKind::Purchase;
    // The inner join means a card whose supplier row is missing yields no row, so it gets no
    // printout.
    QSqlQuery q = db.exec(QStringLiteral("SELECT m.SID, s.Name, m.Dat, m.RefNO FROM %1 m"
                                         " JOIN Supplier s ON s.SID = m.SID WHERE m.Crd = ?")
                              .arg(purchase ? QStringLiteral("PurchM") : QStringLiteral("PRetM")),
                          {card});
    if (!q.next())
        return std::nullopt;
    PharmacyPrintout p;
    p.layout = purchase ? QStringLiteral("rptPurchase") : QStringLiteral("rptPurchRet");
    p.captions = {
        {QStringLiteral("LabelSupplier"),
         QStringLiteral("SUPPLIER: %1 / %2").arg(q.value(0).toString(), q.value(1).toString())},
        {QStringLiteral("LabelCard"), QStringLiteral("Card No: %1").arg(card)},
        {QStringLiteral("LabelDate"), QStringLiteral("Date: ") + day(q.value(2))},
        {QStringLiteral("LabelRef"), QStringLiteral("Ref #: ") + q.value(3).toString()}};
    // The aliases fix the column names the printout sees. ORDER BY sno keeps the lines in the
    // order they were saved.
    p.query = {QStringLiteral("SELECT sno AS SNO, Code, name AS Name, TP, Qty, Bon, Disc,"
                              " Stax AS STax, Net FROM %1 WHERE Crd = ? ORDER BY sno")
                   .arg(purchase ? QStringLiteral("Purchase") : QStringLiteral("PReturn")),
               {card}};
    return p;
}

std::optional<PharmacyPrintout> issuePrintout(Database& db, IssueKind kind, qint64 number)
{
    const bool issue = kind == IssueKind::Issue;
    // Returns read IssRm, with its own date column IRDate and number column IRNo, instead of
    // IssueM.
    QSqlQuery q =
        db.exec(issue ? QStringLiteral("SELECT m.IssID, p.IssName, m.IssDate FROM IssueM m"
                                       " JOIN IssuePoints p ON p.IssID = m.IssID WHERE m.IssNo = ?")
                      : QStringLiteral("SELECT m.IssID, p.IssName, m.IRDate FROM IssRm m"
                                       " JOIN IssuePoints p ON p.IssID = m.IssID WHERE m.IRNo = ?"),
                {number});
    if (!q.next())
        return std::nullopt;
    PharmacyPrintout p;
    p.layout = QStringLiteral("rptIssue");
    // Only returns set a title. An issue note keeps whatever default the printout has.
    if (!issue)
        p.title = QStringLiteral("ISSUE RETURN");
    p.captions = {
        {QStringLiteral("LabelPoint"),
         QStringLiteral("%1 %2      %3")
             .arg(issue ? QStringLiteral("Issued To:") : QStringLiteral("Returned From :"),
                  q.value(0).toString(), q.value(1).toString())},
        {QStringLiteral("LabelNo"), QStringLiteral("Issue # %1").arg(number)},
        {QStringLiteral("LabelDate"), QStringLiteral("Date: ") + day(q.value(2))}};
    p.query = {issue ? QStringLiteral("SELECT sno AS SNO, Code, name AS Name, Qty FROM IssueDet"
                                      " WHERE IssNo = ? ORDER BY sno")
                     : QStringLiteral("SELECT sno AS SNO, Code, name AS Name, Qty FROM IssRetDet"
                                      " WHERE IRNo = ? ORDER BY sno"),
               {number}};
    return p;
}

std::optional<PharmacyPrintout> supplierLedgerPrintout(Database& db, int supplier)
{
    const QVariant name =
        db.scalar(QStringLiteral("SELECT Name FROM Supplier WHERE SID = ?"), {supplier});
    // An invalid value covers a supplier with no row, and a null value covers a row whose Name is
    // NULL. Either gives no printout.
    if (!name.isValid() || name.isNull())
        return std::nullopt;
    // The balance is refreshed before the printout is built, so the caption shows the value just
    // computed.
    const qint64 balance = refreshSupplierBalance(db, supplier);
    PharmacyPrintout p;
    p.layout = QStringLiteral("rptPartyLedger");
    p.captions = {
        {QStringLiteral("LabelParty"),
         QStringLiteral("Supplier : %1 / %2").arg(supplier).arg(name.toString())},
        {QStringLiteral("LabelBalance"), QStringLiteral("Final Balance Rs : %1.00").arg(balance)}};
    // The ledger rows are filtered by this supplier as PerID and by the fixed AccTID, then ordered
    // by transaction id.
    p.query = {
        QStringLiteral("SELECT TrDate, TrID, Description, CR AS Cr, DR AS Dr"
                       " FROM AccTransactions WHERE AccTID = 104 AND PerID = ? ORDER BY TrID"),
        {supplier}};
    return p;
}

} // namespace wdx
