/*
 * Builds the SQL and the printouts behind the stock reports. Each list function returns a
 * ListQuery whose positional params follow its placeholders in order. Each printout function wraps
 * such a query with a report layout and caption texts. The position functions first check that the
 * item exists, and itemName and pointClosing read the database at once. movementList draws all six
 * movement lists from one template whose tables and columns come from shapeOf, and maySeeSection
 * maps a point number to the right that may view it.
 */
#include "StockReports.h"

#include "Database.h"
#include "Rights.h"

#include <QSqlQuery>

namespace wdx::stockreport {

namespace {

QString day(const QDate& d)
{
    return d.toString(QStringLiteral("dd-MMM-yyyy"));
}

QString makerText(const StockFilter& f)
{
    // A negative maker is the drop-downs' all entry, -1; its stored name is ignored.
    return f.maker < 0 ? QStringLiteral("All") : f.makerName;
}

// A bound date where nothing else gives the value its type (the first row of a UNION).
QString dateParam(Database& db)
{
    // On PostgreSQL an untyped parameter standing alone in a UNION's first row gets no type, so it
    // is cast there; other engines take a plain ?.
    return db.engine() == Engine::PostgreSQL ? QStringLiteral("CAST(? AS DATE)")
                                             : QStringLiteral("?");
}

// header and lines name the document and line tables, and number and date name the header's
// columns, number also joining the two. point adds the IssID filter; units and net add those line
// columns.
struct ListShape {
    QString header, lines, number, date, title, layout;
    bool point = false, units = false, net = false;
};

ListShape shapeOf(MovementList list)
{
    switch (list) {
    case MovementList::Issue:
        // Members follow the struct's order, so any omitted flag stays false: the issue lists
        // filter by point but show neither units nor net.
        return {"IssueM", "IssueDet", "IssNo", "IssDate", "STOCK ISSUED", "rptStockIssue", true};
    case MovementList::IssueReturn:
        return {"IssRm",         "IssRetDet", "IRNo", "IRDate", "STOCK RETURNED TO STORE",
                "rptStockIssue", true};
    case MovementList::Purchase:
        return {"PurchM",        "Purchase", "Crd", "Dat", "STOCK PURCHASE",
                "rptStockPurch", false,      false, true};
    case MovementList::PurchaseReturn:
        return {"PRetM",         "PReturn", "Crd", "Dat", "PURCHASE RETURN",
                "rptStockPurch", false,     false, true};
    case MovementList::Sale:
        return {"InvM", "Invoice", "InvNo", "Dat", "STOCK SALE", "rptStockSale", false, true, true};
    case MovementList::SaleReturn:
        return {"InvR",         "InvoiceR", "InvNo", "Dat", "SALE RETURN",
                "rptStockSale", false,      true,    true};
    }
    // A value outside the enum yields an empty shape.
    return {};
}

} // namespace

ListQuery presentStock(const StockFilter& f)
{
    ListQuery q;
    // Point 0 is the main store, whose stock is held in Stock as paid and bonus packs; TQty adds
    // the two.
    if (f.point == 0) {
        q.sql = QStringLiteral("SELECT Code, Name, Retail, TP, Disc, Cost, Qty, Cost * Qty AS Net,"
                               " Bonus, Qty + Bonus AS TQty FROM Stock");
        // A maker of -1 (all) adds neither a clause nor a parameter.
        if (f.maker >= 0) {
            q.sql += QStringLiteral(" WHERE cmp = ?");
            q.params << f.maker;
        }
        q.sql += QStringLiteral(" ORDER BY Name, Code");
        return q;
    }
    // A point's value counts its loose units as parts of a pack, never truncated.
    q.sql = QStringLiteral(
        "SELECT si.Code, si.Name, si.Retail, si.TP, si.Cost, si.Pack, si.Qty, si.Units,"
        " si.Cost * (si.Qty + CASE WHEN si.Pack > 0"
        " THEN CAST(si.Units AS DOUBLE PRECISION) / si.Pack ELSE 0 END) AS Net"
        " FROM StockIssued si JOIN Stock s ON s.Code = si.Code WHERE si.ISSID = ?");
    // Example of Net: a cost of 40 with 3 packs and 5 units, 10 to a pack, gives 40 * (3 + 0.5) =
    // 140. A pack size of 0 counts the units as nothing. Stock is joined only for its maker
    // column.
    q.params << f.point;
    if (f.maker >= 0) {
        q.sql += QStringLiteral(" AND s.cmp = ?");
        q.params << f.maker;
    }
    q.sql += QStringLiteral(" ORDER BY si.Name, si.Code");
    return q;
}

PharmacyPrintout presentStockPrintout(const StockFilter& f)
{
    PharmacyPrintout p;
    p.query = presentStock(f);
    if (f.point == 0) {
        p.layout = QStringLiteral("rptStock");
        p.captions.insert(QStringLiteral("LabelFilter"),
                          QStringLiteral("Main Store,     Company : ") + makerText(f));
    } else {
        p.layout = QStringLiteral("rptStockIssued");
        // The caption names the point by its name, or by its number when the drop-down text gave
        // no name.
        p.captions.insert(
            QStringLiteral("LabelFilter"),
            QStringLiteral("Section : %1,     Company : %2")
                .arg(f.pointName.isEmpty() ? QString::number(f.point) : f.pointName, makerText(f)));
    }
    return p;
}

bool maySeeSection(const RightsTable& rights, int point)
{
    // Points 0 and 1 need the stock section's RRPt and RK, the rights refreshRights gives the
    // purchase and sale buttons. Points 2 and 3 need RRPt of their own section rows. Any other
    // point, negatives included, is refused.
    switch (point) {
    case 0:
        return rights.has(kStockSection, Flag::RRPt);
    case 1:
        return rights.has(kStockSection, Flag::RK);
    case 2:
        return rights.has(5, Flag::RRPt);
    case 3:
        return rights.has(6, Flag::RRPt);
    default:
        return false;
    }
}

ListQuery movementList(MovementList list, const MovementFilter& f)
{
    const ListShape s = shapeOf(list);
    ListQuery q;
    // Every list aliases its own date and number columns to Dat and DocNo, so the layouts read
    // them alike.
    q.sql = QStringLiteral("SELECT h.%1 AS Dat, h.%2 AS DocNo, l.Code, l.name AS Name, l.Batch,"
                           " l.Qty")
                .arg(s.date, s.number);
    if (s.units)
        q.sql += QStringLiteral(", l.Units");
    if (s.net)
        q.sql += QStringLiteral(", l.Net");
    // The LEFT JOIN keeps lines of items absent from Stock unless a maker is chosen; then s.cmp =
    // ? drops them. Both ends of the period are inclusive.
    q.sql +=
        QStringLiteral(" FROM %1 l JOIN %2 h ON h.%3 = l.%3 LEFT JOIN Stock s ON s.Code = l.Code"
                       " WHERE h.%4 >= ? AND h.%4 <= ?")
            .arg(s.lines, s.header, s.number, s.date);
    // Parameters go in placeholder order: from and to, then the point, maker and code, each only
    // when its clause was added.
    q.params << f.from << f.to;
    if (s.point) {
        q.sql += QStringLiteral(" AND h.IssID = ?");
        q.params << f.stock.point;
    }
    if (f.stock.maker >= 0) {
        q.sql += QStringLiteral(" AND s.cmp = ?");
        q.params << f.stock.maker;
    }
    if (!f.code.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" AND l.Code = ?");
        q.params << f.code.trimmed();
    }
    // Within a document, lines come in their serial order.
    q.sql += QStringLiteral(" ORDER BY h.%1, h.%2, l.sno").arg(s.date, s.number);
    return q;
}

PharmacyPrintout movementPrintout(MovementList list, const MovementFilter& f)
{
    const ListShape s = shapeOf(list);
    PharmacyPrintout p;
    p.layout = s.layout;
    p.title = s.title;
    p.query = movementList(list, f);
    QString filter;
    const QString point =
        f.stock.pointName.isEmpty() ? QString::number(f.stock.point) : f.stock.pointName;
    // Issue lists name the section the stock went to or came from; trade lists name only the
    // maker.
    if (list == MovementList::Issue)
        filter = QStringLiteral("To section : %1,    Company : %2").arg(point, makerText(f.stock));
    else if (list == MovementList::IssueReturn)
        filter =
            QStringLiteral("From Section : %1,    Company : %2").arg(point, makerText(f.stock));
    else
        filter = QStringLiteral("Company : ") + makerText(f.stock);
    p.captions.insert(QStringLiteral("LabelFilter"), filter);
    QString period = QStringLiteral("From : %1  To : %2").arg(day(f.from), day(f.to));
    if (!f.code.trimmed().isEmpty())
        period += QStringLiteral(",    Item Code : ") + f.code.trimmed();
    p.captions.insert(QStringLiteral("LabelPeriod"), period);
    return p;
}

QString itemName(Database& db, const QString& code)
{
    return db.scalar(QStringLiteral("SELECT Name FROM Stock WHERE Code = ?"), {code.trimmed()})
        .toString();
}

std::optional<ListQuery> storePosition(Database& db, const QString& code, const QDate& from,
                                       const QDate& to)
{
    const QString c = code.trimmed();
    // An unknown or blank code gives no query, and the screen then shows nothing.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE Code = ?"), {c}).toInt() == 0)
        return std::nullopt;
    // One statement: the rows and their running balance are never kept between runs, so two
    // runs of one user on two workstations cannot mix.
    ListQuery q;
    // Kinds: 0 is the opening row, A purchases and D purchase returns (with supplier names), B
    // issues and C issue returns (with point names). A2 counts packs in and B2 packs out, both
    // paid plus bonus where the line has a bonus.
    q.sql = QStringLiteral(
                "WITH mv (Dat, Details, NBR, Kind, A2, B2, Ln) AS ("
                " SELECT %1, CAST('Opening Stock' AS TEXT), 0, CAST('0' AS TEXT),"
                " (SELECT OpQty + OpBonus FROM Stock WHERE Code = ?)"
                " + COALESCE((SELECT SUM(l.Qty + l.Bon) FROM Purchase l JOIN PurchM h"
                " ON h.Crd = l.Crd WHERE l.Code = ? AND h.Dat < ?), 0)"
                " - COALESCE((SELECT SUM(l.Qty) FROM IssueDet l JOIN IssueM h"
                " ON h.IssNo = l.IssNo WHERE l.Code = ? AND h.IssDate < ?), 0)"
                " + COALESCE((SELECT SUM(l.Qty) FROM IssRetDet l JOIN IssRm h"
                " ON h.IRNo = l.IRNo WHERE l.Code = ? AND h.IRDate < ?), 0)"
                " - COALESCE((SELECT SUM(l.Qty + l.Bon) FROM PReturn l JOIN PRetM h"
                " ON h.Crd = l.Crd WHERE l.Code = ? AND h.Dat < ?), 0), 0, 0"
                " UNION ALL SELECT h.Dat, CAST(COALESCE(s.Name, '') AS TEXT), h.Crd, 'A',"
                " l.Qty + l.Bon, 0, l.sno FROM Purchase l JOIN PurchM h ON h.Crd = l.Crd"
                " LEFT JOIN Supplier s ON s.SID = h.SID"
                " WHERE l.Code = ? AND h.Dat >= ? AND h.Dat <= ?"
                " UNION ALL SELECT h.IssDate, CAST(COALESCE(p.IssName, '') AS TEXT), h.IssNo, 'B',"
                " 0, l.Qty, l.sno FROM IssueDet l JOIN IssueM h ON h.IssNo = l.IssNo"
                " LEFT JOIN IssuePoints p ON p.IssID = h.IssID"
                " WHERE l.Code = ? AND h.IssDate >= ? AND h.IssDate <= ?"
                " UNION ALL SELECT h.IRDate, CAST(COALESCE(p.IssName, '') AS TEXT), h.IRNo, 'C',"
                " l.Qty, 0, l.sno FROM IssRetDet l JOIN IssRm h ON h.IRNo = l.IRNo"
                " LEFT JOIN IssuePoints p ON p.IssID = h.IssID"
                " WHERE l.Code = ? AND h.IRDate >= ? AND h.IRDate <= ?"
                " UNION ALL SELECT h.Dat, CAST(COALESCE(s.Name, '') AS TEXT), h.Crd, 'D',"
                " 0, l.Qty + l.Bon, l.sno FROM PReturn l JOIN PRetM h ON h.Crd = l.Crd"
                " LEFT JOIN Supplier s ON s.SID = h.SID"
                " WHERE l.Code = ? AND h.Dat >= ? AND h.Dat <= ?)"
                " SELECT ROW_NUMBER() OVER (ORDER BY Dat, NBR, Kind, Ln) AS id, Dat,"
                " CASE Kind WHEN '0' THEN 'Opening' WHEN 'A' THEN 'Purchse'"
                " WHEN 'B' THEN 'Stock Issue' WHEN 'C' THEN 'Issue Return'"
                " ELSE 'Purch Return' END AS A1, NBR, Details, A2, B2,"
                " SUM(A2 - B2) OVER (ORDER BY Dat, NBR, Kind, Ln"
                " ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS C2"
                " FROM mv ORDER BY Dat, NBR, Kind, Ln")
                .arg(dateParam(db));
    // There are ten parameters for the opening row. They are its date, the code for the opening
    // packs, then code and from for each of purchases, issues, issue returns and purchase returns
    // dated before the period. Each of the four movement branches then takes code, from and to.
    q.params = {from, c, c, from, c, from, c, from, c, from};
    // C2 is the running sum of A2 - B2 in the listed order: an opening of 100, a purchase of 20
    // and an issue of 30 read 100, 120, 90. The opening row is dated from, with number 0 and kind
    // 0, so it sorts ahead of that day's documents with higher numbers.
    for (int i = 0; i < 4; ++i)
        q.params << c << from << to;
    return q;
}

std::optional<PharmacyPrintout> storePositionPrintout(Database& db, const QString& code,
                                                      const QDate& from, const QDate& to)
{
    const auto q = storePosition(db, code, from, to);
    if (!q)
        return std::nullopt;
    PharmacyPrintout p;
    p.layout = QStringLiteral("rptStockPosition");
    p.query = *q;
    p.captions.insert(QStringLiteral("LabelItem"),
                      QStringLiteral("Item : %1 / %2").arg(code.trimmed(), itemName(db, code)));
    p.captions.insert(QStringLiteral("LabelPeriod"),
                      QStringLiteral("From : %1 To : %2")
                          .arg(from.toString(QStringLiteral("dd-MM-yyyy")),
                               to.toString(QStringLiteral("dd-MM-yyyy"))));
    return p;
}

std::optional<ListQuery> pointPosition(Database& db, const QString& code, int point)
{
    const QString c = code.trimmed();
    // The item needs a row at the point; without one there is no query.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM StockIssued WHERE Code = ? AND ISSID = ?"),
                  {c, point})
            .toInt() == 0)
        return std::nullopt;
    // Sales and sale returns are movements of the counter, point 1; consumption is listed at
    // every point. The opening row has no date and comes first.
    const QString sales =
        point == 1 ? QStringLiteral(" UNION ALL SELECT h.Dat, 1, 'Sale', h.InvNo, 'B', 0, 0,"
                                    " l.Qty, l.Units, l.sno FROM Invoice l JOIN InvM h"
                                    " ON h.InvNo = l.InvNo WHERE l.Code = ?"
                                    " UNION ALL SELECT h.Dat, 1, 'Sale Return', h.InvNo,"
                                    " 'C', l.Qty, l.Units, 0, 0, l.sno FROM InvoiceR l"
                                    " JOIN InvR h ON h.InvNo = l.InvNo WHERE l.Code = ?")
                   : QString();
    // A2 and B2 are packs and units in (opening, issues, sale returns); C2 and D2 are packs and
    // units out (sales, issue returns, consumption). Ord 0 keeps the undated opening row first,
    // wherever an engine sorts NULL.
    ListQuery q;
    q.sql = QStringLiteral(
                "WITH mv (Dat, Ord, Details, NBR, Kind, A2, B2, C2, D2, Ln) AS ("
                " SELECT %1, 0, CAST('Opening Stock' AS TEXT), 0, CAST('0' AS TEXT),"
                " OpQty, OpUnit, 0, 0, 0 FROM StockIssued WHERE Code = ? AND ISSID = ?"
                " UNION ALL SELECT h.IssDate, 1, 'Stock Issued', h.IssNo, 'A', l.Qty, 0, 0, 0,"
                " l.sno FROM IssueDet l JOIN IssueM h ON h.IssNo = l.IssNo"
                " WHERE l.Code = ? AND h.IssID = ?"
                "%2"
                " UNION ALL SELECT h.IRDate, 1, 'Issue Return', h.IRNo, 'D', 0, 0, l.Qty, 0, l.sno"
                " FROM IssRetDet l JOIN IssRm h ON h.IRNo = l.IRNo WHERE l.Code = ? AND h.IssID = ?"
                " UNION ALL SELECT h.CSDate, 1, 'Consumed', h.CSNo, 'E', 0, 0, l.Qty, l.Units,"
                " l.sno FROM ConsumeDet l JOIN ConsM h ON h.CSNo = l.CSNo"
                " WHERE l.Code = ? AND h.IssID = ?)"
                " SELECT ROW_NUMBER() OVER (ORDER BY Ord, Dat, NBR, Kind, Ln) AS id, Dat,"
                " CASE Kind WHEN '0' THEN 'Opening' WHEN 'A' THEN 'Issued' WHEN 'B' THEN 'Sale '"
                " WHEN 'C' THEN 'Sale Return' WHEN 'D' THEN 'Issue Return' ELSE 'Consumed' END"
                " AS A1, NBR, Details, A2, B2, C2, D2 FROM mv ORDER BY Ord, Dat, NBR, Kind, Ln")
                .arg(dateParam(db), sales);
    // The opening row's date is a null QDate, cast by dateParam on PostgreSQL. Code and point then
    // follow for the opening row and issues, the code twice for the point-1 sales, and code and
    // point for issue returns and consumption.
    q.params = {QVariant(QMetaType(QMetaType::QDate)), c, point, c, point};
    if (point == 1)
        q.params << c << c;
    q.params << c << point << c << point;
    return q;
}

PointClosing pointClosing(Database& db, const QString& code, int point)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT Qty, Units FROM StockIssued"
                                         " WHERE Code = ? AND ISSID = ?"),
                          {code.trimmed(), point});
    // With no row, the closing is a default-constructed PointClosing.
    if (!q.next())
        return {};
    // These are the stored quantities, not a sum of the rows the report lists.
    return {q.value(0).toLongLong(), q.value(1).toLongLong()};
}

std::optional<PharmacyPrintout> pointPositionPrintout(Database& db, const QString& code, int point)
{
    const auto q = pointPosition(db, code, point);
    if (!q)
        return std::nullopt;
    // The closing caption comes from that stored row, read when the printout is built.
    const PointClosing closing = pointClosing(db, code, point);
    PharmacyPrintout p;
    p.layout = QStringLiteral("rptStUnitPosition");
    p.query = *q;
    p.captions.insert(QStringLiteral("LabelItem"),
                      QStringLiteral("Item : %1 / %2").arg(code.trimmed(), itemName(db, code)));
    p.captions.insert(QStringLiteral("LabelClosing"),
                      QStringLiteral("Closing Stock :  Qty =%1,  Units =%2")
                          .arg(closing.packs)
                          .arg(closing.units));
    return p;
}

} // namespace wdx::stockreport
