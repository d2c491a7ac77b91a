#include "TradeReports.h"

#include "Database.h"
#include "Dialect.h"
#include "Format.h"
#include "Routines.h"

#include <QLocale>

namespace wdx::tradereport {

namespace {

// The lists show the day as dd-mm-yy, as the hospital's printed lists always have.
QString listDate(Database& db)
{
    return db.engine() == Engine::SQLite ? QStringLiteral("strftime('%d-%m-%y', Dat)")
                                         : QStringLiteral("to_char(Dat, 'DD-MM-YY')");
}


QString day(const QDate& d)
{
    return d.toString(QStringLiteral("dd-MMM-yyyy"));
}

QString reportDate()
{
    return QLocale::c().toString(QDate::currentDate(), QStringLiteral("MMMM dd, yyyy"));
}

// The conditions both views share, appended to "WHERE 1 = 1".
struct Where {
    QString sql;
    QVariantList params;
    void add(const QString& condition, const QVariantList& values)
    {
        sql += QStringLiteral(" AND ") + condition;
        params += values;
    }
};

Where purchaseWhere(const PurchaseFilter& f)
{
    Where w;
    if (f.dates.on)
        w.add(QStringLiteral("Dat >= ? AND Dat <= ?"), {f.dates.from, f.dates.to});
    if (f.cards.on)
        w.add(QStringLiteral("Crd >= ? AND Crd <= ?"), {f.cards.from, f.cards.to});
    if (f.maker >= 0)
        w.add(QStringLiteral("cmp = ?"), {f.maker});
    if (f.supplier >= 0)
        w.add(QStringLiteral("sID = ?"), {f.supplier});
    if (!f.code.trimmed().isEmpty())
        w.add(QStringLiteral("Code = ?"), {f.code.trimmed()});
    if (f.kind != Kind::All)
        w.add(QStringLiteral("categ = ?"), {f.kind == Kind::Forward ? 1 : 2});
    return w;
}

Where saleWhere(const SaleFilter& f)
{
    Where w;
    if (f.dates.on) {
        if (f.afterTime) {
            // From that time of the first day to the end of the last day.
            const QString t = f.afterTime->toString(QStringLiteral("HH:mm:ss"));
            w.add(QStringLiteral("(Dat > ? OR (Dat = ? AND InvTime >= ?)) AND Dat <= ?"),
                  {f.dates.from, f.dates.from, t, f.dates.to});
        } else {
            w.add(QStringLiteral("Dat >= ? AND Dat <= ?"), {f.dates.from, f.dates.to});
        }
    }
    if (f.invoices.on)
        w.add(QStringLiteral("InvNo >= ? AND InvNo <= ?"), {f.invoices.from, f.invoices.to});
    if (f.maker >= 0)
        w.add(QStringLiteral("cmp = ?"), {f.maker});
    if (f.customer >= 0)
        w.add(QStringLiteral("PID = ?"), {f.customer});
    if (!f.code.trimmed().isEmpty())
        w.add(QStringLiteral("Code = ?"), {f.code.trimmed()});
    if (f.kind != Kind::All)
        w.add(QStringLiteral("Typ = ?"), {f.kind == Kind::Forward ? 1 : 2});
    return w;
}

QString itemText(const QString& code, const QString& name)
{
    return code.trimmed().isEmpty()
               ? QStringLiteral("Name : All")
               : QStringLiteral("Item Name : %1: %2").arg(code.trimmed(), name);
}

} // namespace

ListQuery purchaseList(Database& db, const PurchaseFilter& f)
{
    const Where w = purchaseWhere(f);
    const Dialect& d = db.dialect();
    if (f.summarized)
        return {QStringLiteral("SELECT Code, Name, SUM(Qty + Bon) AS Purch, %1 AS NetAmt"
                               " FROM StockPurchase WHERE 1 = 1%2 GROUP BY Code, Name"
                               " ORDER BY Name, Code")
                    .arg(d.round(QStringLiteral("SUM(Net)"), 2), w.sql),
                w.params};
    return {QStringLiteral("SELECT %1 AS Dated, Crd, Code, Name, Qty + Bon AS Purch, Disc,"
                           " %2 AS NetAmt FROM StockPurchase WHERE 1 = 1%3"
                           " ORDER BY Dat, Crd, categ, Code")
                .arg(listDate(db), d.round(QStringLiteral("Net"), 2), w.sql),
            w.params};
}

Totals purchaseTotals(Database& db, const PurchaseFilter& f)
{
    const Where w = purchaseWhere(f);
    Totals t;
    t.net = SumValue(db, QStringLiteral("SELECT SUM(Net) FROM StockPurchase WHERE 1 = 1") + w.sql,
                     w.params);
    t.units =
        SumValue(db, QStringLiteral("SELECT SUM(Qty + Bon) FROM StockPurchase WHERE 1 = 1") + w.sql,
                 w.params);
    return t;
}

PharmacyPrintout purchasePrintout(Database& db, const PurchaseFilter& f)
{
    PharmacyPrintout p;
    p.layout = f.summarized ? QStringLiteral("rptPurchRep2") : QStringLiteral("rptPurchRep");
    p.query = purchaseList(db, f);
    const Totals t = purchaseTotals(db, f);
    p.captions = {
        {QStringLiteral("LabelDates"), f.dates.on ? QStringLiteral("From Date : %1   To Date : %2")
                                                        .arg(day(f.dates.from), day(f.dates.to))
                                                  : QStringLiteral("Date:  All")},
        {QStringLiteral("LabelNumbers"), f.cards.on
                                             ? QStringLiteral("From Card No # %1  To Card No # %2")
                                                   .arg(f.cards.from)
                                                   .arg(f.cards.to)
                                             : QStringLiteral("Card No #   All ")},
        {QStringLiteral("LabelMaker"), f.maker >= 0 ? QStringLiteral("Company : ") + f.makerName
                                                    : QStringLiteral("Company : All")},
        {QStringLiteral("LabelParty"), f.supplier >= 0
                                           ? QStringLiteral("Supplier : ") + f.supplierName
                                           : QStringLiteral("Supplier : All")},
        {QStringLiteral("LabelItem"), itemText(f.code, f.itemName)},
        {QStringLiteral("LabelKind"), f.kind == Kind::Forward ? QStringLiteral("Purchase Only")
                                      : f.kind == Kind::Return
                                          ? QStringLiteral("P.Return Only")
                                          : QStringLiteral("Purchase + P.Return")},
        {QStringLiteral("LabelReportDate"), reportDate()},
        {QStringLiteral("LabelNetTotal"), formatAmount(t.net, 2)}};
    return p;
}

ListQuery saleList(Database& db, const SaleFilter& f)
{
    const Where w = saleWhere(f);
    const Dialect& d = db.dialect();
    return {
        QStringLiteral("SELECT %1 AS Dated, InvNo, SType, Code, Name, InvTime, Qty1 AS Sale,"
                       " UNT1 AS Unt1, %2 AS profit, %3 AS NetAmt FROM StockSale"
                       " WHERE 1 = 1%4 ORDER BY Dat, InvTime, InvNo, Typ, SNO")
            .arg(listDate(db), d.round(QStringLiteral("Prof1"), 2),
                 d.round(QStringLiteral("Net1"), 2), w.sql),
        w.params};
}

Totals saleTotals(Database& db, const SaleFilter& f)
{
    const Where w = saleWhere(f);
    Totals t;
    t.net = SumValue(db, QStringLiteral("SELECT SUM(Net1) FROM StockSale WHERE 1 = 1") + w.sql,
                     w.params);
    t.profit = SumValue(db, QStringLiteral("SELECT SUM(Prof1) FROM StockSale WHERE 1 = 1") + w.sql,
                        w.params);
    t.units = SumValue(db, QStringLiteral("SELECT SUM(Qty1) FROM StockSale WHERE 1 = 1") + w.sql,
                       w.params);
    return t;
}

PharmacyPrintout salePrintout(Database& db, const SaleFilter& f)
{
    const Where w = saleWhere(f);
    const Dialect& d = db.dialect();
    PharmacyPrintout p;
    p.layout = QStringLiteral("rptSale");
    p.query = {
        QStringLiteral("SELECT Dat, InvNo, SType, Code, Name, Qty1 AS Sale, UNT1 AS Unt1,"
                       " %1 AS profit, %2 AS NetAmt, Net1 - Prof1 AS Net2, InvTime"
                       " FROM StockSale WHERE 1 = 1%3 ORDER BY Dat, InvTime, InvNo, Typ, SNO")
            .arg(d.round(QStringLiteral("Prof1"), 2), d.round(QStringLiteral("Net1"), 2), w.sql),
        w.params};
    const Totals t = saleTotals(db, f);
    QString dates = QStringLiteral("Date:  All");
    if (f.dates.on) {
        dates =
            QStringLiteral("From Date : %1   To Date : %2").arg(day(f.dates.from), day(f.dates.to));
        if (f.afterTime)
            dates += QStringLiteral(" (From : %1)")
                         .arg(f.afterTime->toString(QStringLiteral("HH:mm:ss")));
    }
    p.captions = {
        {QStringLiteral("LabelDates"), dates},
        {QStringLiteral("LabelNumbers"), f.invoices.on
                                             ? QStringLiteral("From Inv No # %1  To Inv No # %2")
                                                   .arg(f.invoices.from)
                                                   .arg(f.invoices.to)
                                             : QStringLiteral("Inv No #   All ")},
        {QStringLiteral("LabelMaker"), f.maker >= 0
                                           ? QStringLiteral("Company : ") + f.makerName.toUpper()
                                           : QStringLiteral("Company : All")},
        {QStringLiteral("LabelParty"),
         f.customer >= 0 ? QStringLiteral("Customer : ") + f.customerName.toUpper()
                         : QStringLiteral("Customer : All")},
        {QStringLiteral("LabelItem"), itemText(f.code, f.itemName)},
        {QStringLiteral("LabelKind"), f.kind == Kind::Forward  ? QStringLiteral("Sale Only")
                                      : f.kind == Kind::Return ? QStringLiteral("Return Only")
                                                               : QStringLiteral("Sale and Return")},
        {QStringLiteral("LabelReportDate"), QStringLiteral("Reporting Date : ") + reportDate()},
        {QStringLiteral("LabelNetTotal"), formatAmount(t.net, 2)},
        {QStringLiteral("LabelProfitTotal"), formatAmount(t.profit, 2)},
        {QStringLiteral("LabelUnitsTotal"), formatAmount(t.units, 0)}};
    return p;
}

qint64 lastCard(Database& db)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(MAX(Crd), 0) FROM PurchM")).toLongLong();
}

qint64 lastInvoice(Database& db)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(MAX(InvNo), 0) FROM InvM")).toLongLong();
}

} // namespace wdx::tradereport
