/*
 * Turns the report filters into SQL over two views: StockPurchase read directly, and StockSale
 * built in place as a derived table from the union of sale and return lines, with the return lines
 * negated. purchaseWhere and saleWhere append one " AND " condition per active filter to "WHERE 1
 * = 1" and collect the bound values in the same order as the placeholders. The same condition then
 * feeds the paged list (a KeysetList of columns, FROM text, grouping, ordering keys and
 * parameters), the aggregate totals and the printout query. Because they share it, all three
 * always cover the same rows.
 */
#include "TradeReports.h"

#include "Clock.h"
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
    // SQLite's strftime has no two-digit year (older versions answer null): cut it from %Y.
    return db.engine() == Engine::SQLite
               ? QStringLiteral("strftime('%d-%m-', Dat) || substr(strftime('%Y', Dat), 3)")
               : QStringLiteral("to_char(Dat, 'DD-MM-YY')");
}

// The long date form used in the printout headings.
QString day(const QDate& d)
{
    return d.toString(QStringLiteral("dd-MMM-yyyy"));
}

// Uses the C locale, so the month name is in English whatever the system locale is.
QString reportDate()
{
    return QLocale::c().toString(Clock::today(), QStringLiteral("MMMM dd, yyyy"));
}

// The conditions both views share, appended to "WHERE 1 = 1".
struct Where {
    QString sql;
    QVariantList params;
    // Conditions and values are appended together, so the values stay in the order of their
    // placeholders. Adding a condition out of step with its values would bind the wrong
    // parameters.
    void add(const QString& condition, const QVariantList& values)
    {
        sql += QStringLiteral(" AND ") + condition;
        params += values;
    }
};

// Each range is inclusive at both ends. A maker or supplier of -1 and a blank code add nothing.
// Forward asks for categ 1 and Return for categ 2.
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
    // Trimmed on both the test and the value, so a code of only spaces means every item.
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
        // The parentheses keep the OR inside this condition, so the later AND conditions still
        // apply to both branches.
        if (f.afterTime) {
            // From that time of the first day to the end of the last day.
            const QString t = f.afterTime->toString(QStringLiteral("HH:mm:ss"));
            // The time is bound as "HH:mm:ss" text and compared with InvTime on the first day
            // only. With 10:00:00 from the first to the third day, this keeps the first day's
            // lines from 10:00:00 on and every line of the second and third days.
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

// Detailed lists one row per line. Summarized groups by code and name, ordered by name (a null
// name counts as empty) and then code. In both, Purch is packs plus bonus.
KeysetList purchaseListing(Database& db, const PurchaseFilter& f)
{
    const Where w = purchaseWhere(f);
    const Dialect& d = db.dialect();
    if (f.summarized)
        return {QStringLiteral("Code, Name, SUM(Qty + Bon) AS Purch, %1 AS NetAmt")
                    .arg(d.round(QStringLiteral("SUM(Net)"), 2)),
                QStringLiteral(" FROM StockPurchase WHERE 1 = 1") + w.sql,
                QStringLiteral(" GROUP BY Code, Name"),
                {QStringLiteral("COALESCE(Name, '')"), QStringLiteral("Code")},
                w.params};
    // A card's lines and a return's lines never share a key: categ tells the two apart.
    return {QStringLiteral("%1 AS Dated, Crd, Code, Name, Qty + Bon AS Purch, Disc, %2 AS NetAmt")
                .arg(listDate(db), d.round(QStringLiteral("Net"), 2)),
            QStringLiteral(" FROM StockPurchase WHERE 1 = 1") + w.sql,
            {},
            {QStringLiteral("Dat"), QStringLiteral("Crd"), QStringLiteral("categ"),
             QStringLiteral("sno")},
            w.params};
}

// The lines the StockSale view lists, sales (Typ 1) and returns (Typ 2, negated), without
// the patient's name and, unless a maker is chosen, without the item's maker: a month of lines
// joins no more than the list reads.
QString saleLines(bool withMaker)
{
    // A template for one arm of the union. %1 is a minus sign or nothing, for negating the
    // amounts; %2 and %3 are the Typ and SType literals; %4 and %7 add the maker column and its
    // join; %5 and %6 name the line and header tables.
    const QString arm = QStringLiteral(
        " SELECT m.InvNo, m.Dat, m.InvTime, l.Code, l.name AS Name, %1l.Qty AS Qty1,"
        " %1l.Units AS UNT1, %1l.Net AS Net1, %1l.Profit AS Prof1, l.sno AS SNO, m.PID,"
        " %2 AS Typ, '%3' AS SType%4 FROM %5 l JOIN %6 m ON m.InvNo = l.InvNo%7");
    // The Stock join is made only when a maker filter needs cmp. It is a LEFT JOIN, so lines whose
    // code has no Stock row remain, and the cmp = ? condition then drops them.
    const QString maker = withMaker ? QStringLiteral(", s.cmp") : QString();
    const QString join =
        withMaker ? QStringLiteral(" LEFT JOIN Stock s ON s.Code = l.Code") : QString();
    // The multi-argument arg fills all seven placeholders in one pass. The return arm gets "-", so
    // for example a returned line of 3 packs appears with Qty1 -3.
    return QStringLiteral(" FROM (") +
           arm.arg(QString(), QStringLiteral("1"), QStringLiteral("S"), maker,
                   QStringLiteral("Invoice"), QStringLiteral("InvM"), join) +
           QStringLiteral(" UNION ALL") +
           arm.arg(QStringLiteral("-"), QStringLiteral("2"), QStringLiteral("R"), maker,
                   QStringLiteral("InvoiceR"), QStringLiteral("InvR"), join) +
           QStringLiteral(") StockSale");
}

// Sale lines by date, time, invoice and line; a return's lines follow the sale of the same
// number (Typ 2 after 1).
KeysetList saleListing(const SaleFilter& f, const QString& columns)
{
    // The time key is wrapped in COALESCE so that a line without a time still sorts as an empty
    // text.
    const Where w = saleWhere(f);
    return {columns,
            saleLines(f.maker >= 0) + QStringLiteral(" WHERE 1 = 1") + w.sql,
            {},
            {QStringLiteral("Dat"), QStringLiteral("COALESCE(CAST(InvTime AS TEXT), '')"),
             QStringLiteral("InvNo"), QStringLiteral("Typ"), QStringLiteral("SNO")},
            w.params};
}

// A blank code prints "Name : All"; otherwise the heading shows the trimmed code and the name
// given.
QString itemText(const QString& code, const QString& name)
{
    return code.trimmed().isEmpty()
               ? QStringLiteral("Name : All")
               : QStringLiteral("Item Name : %1: %2").arg(code.trimmed(), name);
}

} // namespace

KeysetList purchaseList(Database& db, const PurchaseFilter& f)
{
    return purchaseListing(db, f);
}

// Profit stays 0 for purchases. The units sum adds bonus packs to the packs.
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
    // The layout name follows the Detailed/Summarized choice, and the query is the same listing
    // the screen pages through.
    p.layout = f.summarized ? QStringLiteral("rptPurchRep2") : QStringLiteral("rptPurchRep");
    p.query = keysetOrdered(purchaseListing(db, f));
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

// Amounts are rounded to two places through the dialect, and the date is given in the list's short
// form.
KeysetList saleList(Database& db, const SaleFilter& f)
{
    const Dialect& d = db.dialect();
    return saleListing(
        f, QStringLiteral("%1 AS Dated, InvNo, SType, Code, Name, InvTime, Qty1 AS Sale,"
                          " UNT1 AS Unt1, %2 AS profit, %3 AS NetAmt")
               .arg(listDate(db), d.round(QStringLiteral("Prof1"), 2),
                    d.round(QStringLiteral("Net1"), 2)));
}

Totals saleTotals(Database& db, const SaleFilter& f)
{
    // Same FROM and WHERE as the list, but with sums as the columns and no ordering, so the totals
    // match the listed rows. Return lines are already negative, so with "All" they net against the
    // sales.
    const KeysetList lines = saleListing(f, QStringLiteral("SUM(Net1), SUM(Prof1), SUM(Qty1)"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT ") + lines.columns + lines.from, lines.params);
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
    // The printout query carries the raw date, and Net2, the net amount less the profit, in
    // addition to the list columns.
    p.query = keysetOrdered(saleListing(
        f, QStringLiteral("Dat, InvNo, SType, Code, Name, Qty1 AS Sale, UNT1 AS Unt1,"
                          " %1 AS profit, %2 AS NetAmt, Net1 - Prof1 AS Net2, InvTime")
               .arg(d.round(QStringLiteral("Prof1"), 2), d.round(QStringLiteral("Net1"), 2))));
    const Totals t = saleTotals(db, f);
    // With an after-time, the heading adds that time after the date range.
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

// COALESCE makes an empty table give 0 rather than null. lastInvoice below does the same.
qint64 lastCard(Database& db)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(MAX(Crd), 0) FROM PurchM")).toLongLong();
}

qint64 lastInvoice(Database& db)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(MAX(InvNo), 0) FROM InvM")).toLongLong();
}

// Reads every row, sorted by name, into memory. The screen calls this once, when the party box is
// first ticked.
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
