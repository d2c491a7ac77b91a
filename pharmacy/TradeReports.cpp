#include "TradeReports.h"

#include "Database.h"
#include "Dialect.h"
#include "Format.h"
#include "Routines.h"

#include <QLocale>
#include <QSqlQuery>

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

// A list's statement in parts: the shown columns, the rest (FROM, WHERE, GROUP BY) and the
// expressions that order its rows and together tell them apart.
struct Listing {
    QString shown;
    QString rest;
    QStringList keys;
    QVariantList params;
};

// The list read a page at a time: the keys follow the shown columns as k0, k1, ...
KeysetList keyset(const Listing& l)
{
    KeysetList k;
    k.list.sql = QStringLiteral("SELECT ") + l.shown;
    for (int i = 0; i < l.keys.size(); ++i) {
        const QString alias = QStringLiteral("k%1").arg(i);
        k.list.sql += QStringLiteral(", %1 AS %2").arg(l.keys.at(i), alias);
        k.keys.append(alias);
    }
    k.list.sql += l.rest;
    k.list.params = l.params;
    return k;
}

// The whole list at once, in the same order, for a printout.
ListQuery ordered(const Listing& l)
{
    return {QStringLiteral("SELECT ") + l.shown + l.rest + QStringLiteral(" ORDER BY ") +
                l.keys.join(QStringLiteral(", ")),
            l.params};
}

Listing purchaseListing(Database& db, const PurchaseFilter& f)
{
    const Where w = purchaseWhere(f);
    const Dialect& d = db.dialect();
    if (f.summarized)
        return {QStringLiteral("Code, Name, SUM(Qty + Bon) AS Purch, %1 AS NetAmt")
                    .arg(d.round(QStringLiteral("SUM(Net)"), 2)),
                QStringLiteral(" FROM StockPurchase WHERE 1 = 1%1 GROUP BY Code, Name").arg(w.sql),
                {QStringLiteral("COALESCE(Name, '')"), QStringLiteral("Code")},
                w.params};
    // A card's lines and a return's lines never share a key: categ tells the two apart.
    return {QStringLiteral("%1 AS Dated, Crd, Code, Name, Qty + Bon AS Purch, Disc, %2 AS NetAmt")
                .arg(listDate(db), d.round(QStringLiteral("Net"), 2)),
            QStringLiteral(" FROM StockPurchase WHERE 1 = 1") + w.sql,
            {QStringLiteral("Dat"), QStringLiteral("Crd"), QStringLiteral("categ"),
             QStringLiteral("sno")},
            w.params};
}

// Sale lines by date, time, invoice and line; a return's lines follow the sale of the same
// number (Typ 2 after 1).
Listing saleListing(const Where& w, const QString& shown)
{
    return {shown,
            QStringLiteral(" FROM StockSale WHERE 1 = 1") + w.sql,
            {QStringLiteral("Dat"), QStringLiteral("COALESCE(InvTime, '')"),
             QStringLiteral("InvNo"), QStringLiteral("Typ"), QStringLiteral("SNO")},
            w.params};
}

QString itemText(const QString& code, const QString& name)
{
    return code.trimmed().isEmpty()
               ? QStringLiteral("Name : All")
               : QStringLiteral("Item Name : %1: %2").arg(code.trimmed(), name);
}

} // namespace

KeysetList purchaseList(Database& db, const PurchaseFilter& f)
{
    return keyset(purchaseListing(db, f));
}

Totals purchaseTotals(Database& db, const PurchaseFilter& f)
{
    const Where w = purchaseWhere(f);
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT SUM(Net), SUM(Qty + Bon) FROM StockPurchase WHERE 1 = 1") + w.sql,
        w.params);
    Totals t;
    if (q.next()) {
        t.net = q.value(0).toDouble();
        t.units = q.value(1).toDouble();
    }
    return t;
}

PharmacyPrintout purchasePrintout(Database& db, const PurchaseFilter& f)
{
    PharmacyPrintout p;
    p.layout = f.summarized ? QStringLiteral("rptPurchRep2") : QStringLiteral("rptPurchRep");
    p.query = ordered(purchaseListing(db, f));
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

KeysetList saleList(Database& db, const SaleFilter& f)
{
    const Dialect& d = db.dialect();
    return keyset(saleListing(
        saleWhere(f), QStringLiteral("%1 AS Dated, InvNo, SType, Code, Name, InvTime, Qty1 AS Sale,"
                                     " UNT1 AS Unt1, %2 AS profit, %3 AS NetAmt")
                          .arg(listDate(db), d.round(QStringLiteral("Prof1"), 2),
                               d.round(QStringLiteral("Net1"), 2))));
}

Totals saleTotals(Database& db, const SaleFilter& f)
{
    const Where w = saleWhere(f);
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT SUM(Net1), SUM(Prof1), SUM(Qty1) FROM StockSale WHERE 1 = 1") +
            w.sql,
        w.params);
    Totals t;
    if (q.next()) {
        t.net = q.value(0).toDouble();
        t.profit = q.value(1).toDouble();
        t.units = q.value(2).toDouble();
    }
    return t;
}

PharmacyPrintout salePrintout(Database& db, const SaleFilter& f)
{
    const Dialect& d = db.dialect();
    PharmacyPrintout p;
    p.layout = QStringLiteral("rptSale");
    p.query = ordered(saleListing(
        saleWhere(f),
        QStringLiteral("Dat, InvNo, SType, Code, Name, Qty1 AS Sale, UNT1 AS Unt1,"
                       " %1 AS profit, %2 AS NetAmt, Net1 - Prof1 AS Net2, InvTime")
            .arg(d.round(QStringLiteral("Prof1"), 2), d.round(QStringLiteral("Net1"), 2))));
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

QList<QPair<qint64, QString>> parties(Database& db, bool customers)
{
    QSqlQuery q =
        db.exec(customers ? QStringLiteral("SELECT PID, PName FROM Patients ORDER BY PName")
                          : QStringLiteral("SELECT SID, Name FROM Supplier ORDER BY Name"));
    QList<QPair<qint64, QString>> all;
    while (q.next())
        all.append({q.value(0).toLongLong(), q.value(1).toString()});
    return all;
}

} // namespace wdx::tradereport
