/*
 * Keeps an item's settings at one issue point, stored as the StockIssued row keyed by Code and
 * ISSID, and produces that point's lists and printouts. Which points a user may choose depends on
 * session rights. save, editCell, setMinimum, refreshQuantity and reportRefusal each check a stock
 * right and mayUse before doing anything. load reads one row and remembers its code, point and
 * pack. save normalises the fields through CHK, refuses a pack change once loose units are
 * recorded, and re-runs the point's quantity checks when the pack changes, all in one transaction.
 * The list and report methods return SQL with bound parameters instead of running it.
 */
#include "PointStockCard.h"

#include "Database.h"
#include "Format.h"
#include "ItemCatalogue.h"
#include "Routines.h"
#include "Session.h"
#include "StockQuantities.h"

#include <QSqlQuery>

namespace wdx {

namespace {

// Text that does not parse as a number becomes 0 before formatting; " 12.5 " is trimmed and
// formatted as 12.5 with two decimals.
QString money2(const QString& text)
{
    return formatAmount(text.trimmed().toDouble(), 2);
}

} // namespace

// Keeps references only, so the database and session must outlive the card.
PointStockCard::PointStockCard(Database& db, Session& session) : m_db(db), m_session(session) {}

void PointStockCard::open()
{
    // Touches every point, not one. Without it, a null minimum makes "Qty <= MinQty" unknown, so
    // that row drops out of the minimum and order reports.
    m_db.exec(QStringLiteral("UPDATE StockIssued SET MinQty = 0 WHERE MinQty IS NULL"));
}

// Each point needs both rights of its pair: point 1 needs RE and RF on StockRights, point 2 needs
// REDT and Rdlt on entry 5, and point 3 needs RSav and REDT on entry 6. The list can be empty.
QList<PointChoice> PointStockCard::points() const
{
    QList<PointChoice> all;
    const RightsTable& r = m_session.Rights;
    if (r.has(StockRights, Flag::RE) && r.has(StockRights, Flag::RF))
        all.append({1, QStringLiteral("1     Pharmacy")});
    if (r.has(5, Flag::REDT) && r.has(5, Flag::Rdlt))
        all.append({2, QStringLiteral("2     Laboratory")});
    if (r.has(6, Flag::RSav) && r.has(6, Flag::REDT))
        all.append({3, QStringLiteral("3     Lab Collection")});
    return all;
}

bool PointStockCard::mayUse(int point) const
{
    // Rebuilds the point list from the current rights on every call.
    for (const PointChoice& c : points())
        if (c.id == point)
            return true;
    return false;
}

std::optional<PointItemFields> PointStockCard::load(int point, const QString& code)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT Code, Name, Packing, Retail, MinQty, Cost,"
                                           " Stax, Qty, Pack, Location FROM StockIssued"
                                           " WHERE Code = ? AND ISSID = ?"),
                            {code.trimmed(), point});
    // The loaded code is cleared before the lookup, so a missing row leaves no item loaded;
    // m_loadedPoint and m_loadedPack keep their earlier values.
    m_loaded.clear();
    if (!q.next())
        return std::nullopt;
    PointItemFields f;
    f.code = q.value(0).toString();
    f.name = q.value(1).toString();
    // A null packing shows as a single space and a null location as "..". The money fields are
    // formatted to two decimals, while the minimum, quantity and pack are taken as stored.
    f.packing = q.value(2).isNull() ? QStringLiteral(" ") : q.value(2).toString();
    f.retail = formatAmount(q.value(3).toDouble(), 2);
    f.minQty = q.value(4).toString();
    f.cost = formatAmount(q.value(5).toDouble(), 2);
    f.stax = formatAmount(q.value(6).toDouble(), 2);
    f.presentQty = q.value(7).toString();
    f.pack = q.value(8).toString();
    f.location = q.value(9).isNull() ? QStringLiteral("..") : q.value(9).toString();
    m_loaded = f.code;
    m_loadedPoint = point;
    m_loadedPack = f.pack;
    return f;
}

bool PointStockCard::packLocked(int point, const QString& code) const
{
    const QString c = code.trimmed();
    // True when loose units are on record. Sale and sale-return units are summed without a point
    // filter, so they lock the item at every point. Consumption, point-row and batch-row units
    // count only at this point. The eight bound values follow the placeholders in order.
    return QueryHasRows(
        m_db,
        QStringLiteral("SELECT 1 WHERE"
                       " COALESCE((SELECT SUM(Units) FROM Invoice WHERE Code = ?), 0) > 0"
                       " OR COALESCE((SELECT SUM(Units) FROM InvoiceR WHERE Code = ?), 0) > 0"
                       " OR EXISTS (SELECT 1 FROM ConsumeDet d JOIN ConsM h ON h.CSNo = d.CSNo"
                       " WHERE d.Code = ? AND h.IssID = ? AND d.Units <> 0)"
                       " OR EXISTS (SELECT 1 FROM StockIssued WHERE Code = ? AND ISSID = ?"
                       " AND (Units <> 0 OR OpUnit <> 0))"
                       " OR EXISTS (SELECT 1 FROM BatchExpIssued WHERE Code = ? AND IssID = ?"
                       " AND (Units <> 0 OR OpUnit <> 0))"),
        {c, c, c, point, c, point, c, point});
}

std::optional<Problem> PointStockCard::CHK(PointItemFields& f) const
{
    // The checks run in order (code, then name, then a non-zero retail price), and the first
    // failure is returned with its field and control.
    if (f.code.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Item Code please"), QStringLiteral("Code"),
                                 QStringLiteral("txtCode"));
    if (f.name.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Item Name please"), QStringLiteral("Name"),
                                 QStringLiteral("txtName"));
    // Non-numeric retail text parses as 0 and is rejected here.
    if (f.retail.trimmed().toDouble() == 0)
        return Problem::critical(QStringLiteral("Enter Item Retail price please"),
                                 QStringLiteral("Retail"), QStringLiteral("txtRetail"));
    if (f.packing.trimmed().isEmpty())
        f.packing = QStringLiteral("1x1");
    if (f.location.trimmed().isEmpty())
        f.location = QStringLiteral("..");
    // A pack below 1 or not a number becomes 1.
    if (f.pack.trimmed().toLongLong() < 1)
        f.pack = QStringLiteral("1");
    // CHK changes f in place, so the caller sees the cleaned values. Even the minimum becomes a
    // two-decimal string: "7.6" turns into "7.60", which save later rounds to 8.
    for (QString* n : {&f.retail, &f.minQty, &f.cost, &f.stax})
        *n = money2(*n);
    return std::nullopt;
}

std::optional<Problem> PointStockCard::save(int point, PointItemFields& f)
{
    // Rights are checked before CHK, so a refused user's input is left unchanged.
    if (!m_session.Rights.has(StockRights, Flag::RE) || !mayUse(point))
        return Problem::permissionDenied();
    if (auto p = CHK(f))
        return p;
    const QString code = f.code.trimmed();
    const qint64 pack = f.pack.trimmed().toLongLong();
    try {
        Transaction tx(m_db);
        const QVariant stored =
            LookupValue(m_db, QStringLiteral("StockIssued"), QStringLiteral("Pack"),
                        QStringLiteral("Code = ? AND ISSID = ?"), {code, point});
        // A point receives an item's row from its first issue; nothing else creates it.
        if (stored.isNull())
            return Problem::information(
                QStringLiteral("This item has not been issued to this point."),
                QStringLiteral("Saved"), QStringLiteral("txtCode"));
        // The lock query runs only when the pack actually changes, so saving the same pack always
        // passes.
        if (stored.toLongLong() != pack && packLocked(point, code))
            return Problem::critical(QStringLiteral("Units in one Pack can not be changed. Loose "
                                                    "units of this item are recorded."),
                                     QStringLiteral("Pack"), QStringLiteral("txtPack"));
        // Only the pack, minimum and location are written; the price fields that CHK formats are
        // not stored by save.
        m_db.exec(QStringLiteral("UPDATE StockIssued SET Pack = ?, MinQty = ?, Location = ?"
                                 " WHERE Code = ? AND ISSID = ?"),
                  {pack, qRound64(f.minQty.toDouble()), f.location.trimmed(), code, point});
        if (stored.toLongLong() != pack) {
            // Loose units are counted against the pack size.
            ChkQtyIssue(m_db, code, point);
            // The batches are read into a list before any ChkQtyIssueBatch call, so the batch
            // query has finished before those calls use the database.
            QSqlQuery b = m_db.exec(QStringLiteral("SELECT Batch FROM BatchExpIssued"
                                                   " WHERE Code = ? AND IssID = ?"),
                                    {code, point});
            QStringList batches;
            while (b.next())
                batches.append(b.value(0).toString());
            for (const QString& batch : batches)
                ChkQtyIssueBatch(m_db, code, point, batch);
        }
        tx.commit();
    } catch (const DbError& e) {
        // Any DbError inside the transaction becomes a critical problem carrying the error's text.
        return Problem::critical(e.text(), QStringLiteral("Error"));
    }
    return std::nullopt;
}

ListQuery PointStockCard::list(int point, const QString& nameContains) const
{
    // TQty is the total in units, for example 2 packs of 10 plus 3 units gives 23. An empty filter
    // gives the pattern "%%", which matches every row with a non-null name; any % or _ the user
    // types still acts as a wildcard.
    return {QStringLiteral("SELECT SNO, Code, Name, Retail, Cost, CDisc, TP, Disc, Stax, OpQty,"
                           " Qty, Pack, Qty * Pack + Units AS TQty FROM StockIssued"
                           " WHERE ISSID = ? AND Name LIKE ? ORDER BY Name"),
            {point, QStringLiteral("%") + nameContains + QStringLiteral("%")}};
}

ListQuery PointStockCard::minimumList(int point, const QString& nameContains) const
{
    return {QStringLiteral("SELECT SNO, Code, Name, MinQty, Location FROM StockIssued"
                           " WHERE ISSID = ? AND Name LIKE ? ORDER BY Name"),
            {point, QStringLiteral("%") + nameContains + QStringLiteral("%")}};
}

QStringList PointStockCard::editableColumns()
{
    // Only names from this list are ever put into editCell's SQL text.
    return {QStringLiteral("Retail"), QStringLiteral("Cost"), QStringLiteral("CDisc"),
            QStringLiteral("TP"),     QStringLiteral("Disc"), QStringLiteral("Stax")};
}

std::optional<Problem> PointStockCard::editCell(int point, const QString& code,
                                                const QString& column, const QString& value)
{
    if (!m_session.Rights.has(StockRights, Flag::RF) || !mayUse(point))
        return Problem::permissionDenied();
    // The match is exact and case-sensitive, and the SQL uses the list's own entry, not the
    // caller's string.
    const int i = editableColumns().indexOf(column);
    if (i < 0)
        return Problem::critical(QStringLiteral("This column can not be changed."),
                                 QStringLiteral("Error"));
    try {
        // Value text that does not parse stores 0.
        m_db.exec(QStringLiteral("UPDATE StockIssued SET %1 = ? WHERE Code = ? AND ISSID = ?")
                      .arg(editableColumns().at(i)),
                  {value.trimmed().toDouble(), code.trimmed(), point});
    } catch (const DbError& e) {
        return Problem::critical(e.text(), QStringLiteral("Error"));
    }
    return std::nullopt;
}

std::optional<Problem> PointStockCard::setMinimum(int point, const QString& code,
                                                  const QString& value)
{
    if (!m_session.Rights.has(StockRights, Flag::RF) || !mayUse(point))
        return Problem::permissionDenied();
    try {
        // toLongLong does not accept decimals, so "7.5" is stored as 0, while save rounds the same
        // text to 8.
        m_db.exec(QStringLiteral("UPDATE StockIssued SET MinQty = ? WHERE Code = ? AND ISSID = ?"),
                  {value.trimmed().toLongLong(), code.trimmed(), point});
    } catch (const DbError& e) {
        return Problem::critical(e.text(), QStringLiteral("Error"));
    }
    return std::nullopt;
}

std::optional<Problem> PointStockCard::refreshQuantity(int point, const StockProgress& progress)
{
    if (!m_session.Rights.has(StockRights, Flag::RF) || !mayUse(point))
        return Problem::permissionDenied();
    try {
        // Stock recomputation for the point is left to StockModel::refreshPoint, and its database
        // errors are reported under "Stock Error".
        StockModel(m_db).refreshPoint(point, progress);
    } catch (const DbError& e) {
        return Problem::critical(e.text(), QStringLiteral("Stock Error"));
    }
    return std::nullopt;
}

std::optional<Problem> PointStockCard::reportRefusal(int point) const
{
    // An empty result means the report may be shown.
    if (!m_session.Rights.has(StockRights, Flag::RH) || !mayUse(point))
        return Problem::permissionDenied();
    return std::nullopt;
}

PointStockCard::Printout PointStockCard::report(int point, const QString& pointName) const
{
    // Loose units count as a fraction of a pack, not truncated to whole packs.
    return {QStringLiteral("Section : ") + pointName,
            {QStringLiteral("SELECT Code, Name, Retail, TP, Cost, Pack, Qty, Units,"
                            " Cost * (Qty + CAST(Units AS DOUBLE PRECISION) / Pack) AS Net"
                            " FROM StockIssued WHERE ISSID = ? ORDER BY Name"),
             {point}}};
}

// A point's whole packs against the item's minimum there.
const QString kPointAtMinimum = QStringLiteral("Qty <= MinQty");

PointStockCard::Printout PointStockCard::minimumReport(int point) const
{
    // The item list's columns, so the card's minimum-quantity printout shares its layout.
    return {QStringLiteral("All Items , Minimum Quantity List"),
            {QStringLiteral("SELECT Code, Name, Retail, TP, Disc, Cost, Qty, Cost * Qty AS Net,"
                            " 0 AS Bonus, Qty AS TQty FROM StockIssued"
                            " WHERE ") +
                 kPointAtMinimum + QStringLiteral(" AND ISSID = ? ORDER BY Name"),
             {point}}};
}

PointStockCard::Printout PointStockCard::orderReport(int point) const
{
    return {QStringLiteral("Order to Store"),
            {QStringLiteral("SELECT Code, Name, Packing, MinQty - Qty AS RQty FROM StockIssued"
                            " WHERE ") +
                 kPointAtMinimum + QStringLiteral(" AND ISSID = ? ORDER BY Name"),
             {point}}};
}

qint64 PointStockCard::itemsAtMinimum(Database& db)
{
    // Counts rows across all points, and unlike the reports it skips rows whose minimum is 0, so
    // an item with no minimum set is never counted.
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM StockIssued WHERE MinQty > 0 AND ") +
                kPointAtMinimum)
        .toLongLong();
}

} // namespace wdx
