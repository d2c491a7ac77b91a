/*
 * Read-only lookups for the stock screens. Each function runs one parameterised query through the
 * Database and turns the rows into maps keyed by fixed names, number-and-name pairs, or BatchStock
 * records. Item and supplier searches match either an exact code or a case-insensitive name prefix
 * built by startOf. The barcode lookups first turn a barcode into an item code, then reuse the
 * item searches and keep only the row with that exact code. batchPanels turns batch lists into
 * display lines with shortened expiries.
 */
#include "StockLookups.h"

#include "Database.h"

#include <QDate>
#include <QSqlQuery>

namespace wdx::stocklookup {

namespace {

// Rows keyed by our own names: PostgreSQL hands column names back in lower case.
QList<QVariantMap> rows(QSqlQuery q, const QStringList& keys)
{
    // Keys are matched by position: the i-th key names the i-th selected column, so each key list
    // must follow its SELECT order.
    QList<QVariantMap> out;
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < keys.size(); ++i)
            row.insert(keys.at(i), q.value(i));
        out.append(row);
    }
    return out;
}

// Drop-down entries: a number and a name per row.
QList<QPair<int, QString>> idNames(QSqlQuery q)
{
    // Column 0 becomes the number and column 1 the name; a null or non-numeric number reads as 0
    // through toInt.
    QList<QPair<int, QString>> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

// Builds a prefix pattern for LIKE against LOWER(Name): "  Pan " becomes "pan%". Empty text gives
// "%", which matches every name.
QString startOf(const QString& text)
{
    return text.trimmed().toLower() + QLatin1Char('%');
}

// Stored expiries are "MMM-yyyy"; adding a day in front lets QDate parse them, and the result is
// re-written as "MMM-yy". Text that does not parse is shown as stored.
QString shortExpiry(const QString& stored)
{
    const QDate d =
        QDate::fromString(QStringLiteral("01-") + stored, QStringLiteral("dd-MMM-yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("MMM-yy")) : stored;
}

} // namespace

// The Qty column is paid plus bonus packs, each null counted as 0. Because the text is tried both
// as a code and as a name prefix, a code can also bring back items whose names start with it.
QList<QVariantMap> storeItems(Database& db, const QString& text)
{
    return rows(db.exec(QStringLiteral("SELECT Code, Name, Retail, CDisc, Cost, TP, Stax, Disc,"
                                       " COALESCE(Qty, 0) + COALESCE(Bonus, 0) FROM Stock"
                                       " WHERE Code = ? OR LOWER(Name) LIKE ? ORDER BY Name"),
                        {text.trimmed(), startOf(text)}),
                {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Retail"),
                 QStringLiteral("CDisc"), QStringLiteral("Cost"), QStringLiteral("TP"),
                 QStringLiteral("Stax"), QStringLiteral("Disc"), QStringLiteral("Qty")});
}

// An empty barcode returns an empty code without querying; callers treat an empty code as an
// unknown barcode.
QString itemCodeByBarcode(Database& db, const QString& barcode)
{
    if (barcode.isEmpty())
        return {};
    return db.scalar(QStringLiteral("SELECT Code FROM Stock WHERE Barcode = ?"), {barcode})
        .toString();
}

std::optional<QVariantMap> scannedStoreItem(Database& db, const QString& barcode)
{
    // The search by code can also return items whose names begin with that code, so only the row
    // whose Code equals it exactly is taken; if none does, nothing is returned.
    const QString code = itemCodeByBarcode(db, barcode);
    if (code.isEmpty())
        return std::nullopt;
    for (const QVariantMap& row : storeItems(db, code))
        if (row.value(QStringLiteral("Code")).toString() == code)
            return row;
    return std::nullopt;
}

// Same as scannedStoreItem but searched among one point's stock, so an item known by barcode but
// not held at that point gives nothing.
std::optional<QVariantMap> scannedPointItem(Database& db, const QString& barcode, int point)
{
    const QString code = itemCodeByBarcode(db, barcode);
    if (code.isEmpty())
        return std::nullopt;
    for (const QVariantMap& row : pointItems(db, code, point))
        if (row.value(QStringLiteral("Code")).toString() == code)
            return row;
    return std::nullopt;
}

QString unknownBarcodeText(const QString& barcode)
{
    return QStringLiteral("No item has the barcode %1.").arg(barcode);
}

QList<QVariantMap> pointItems(Database& db, const QString& text, int point)
{
    return rows(db.exec(QStringLiteral("SELECT Code, Name, Retail, COALESCE(Qty, 0),"
                                       " COALESCE(Units, 0) FROM StockIssued"
                                       " WHERE (Code = ? OR LOWER(Name) LIKE ?) AND ISSID = ?"
                                       " ORDER BY Name"),
                        {text.trimmed(), startOf(text), point}),
                {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Retail"),
                 QStringLiteral("Qty"), QStringLiteral("Units")});
}

// QtyUnits is the whole holding in loose units: packs times pack size plus loose units, a missing
// pack size counting as 1. For example, 3 packs of 10 plus 4 units gives 34.
QList<QVariantMap> pointItemsInUnits(Database& db, const QString& text, int point)
{
    return rows(db.exec(QStringLiteral("SELECT Code, Name, Retail, Cost, Stax,"
                                       " COALESCE(Qty, 0) * COALESCE(Pack, 1) + COALESCE(Units, 0),"
                                       " Pack, Location FROM StockIssued"
                                       " WHERE (Code = ? OR LOWER(Name) LIKE ?) AND ISSID = ?"
                                       " ORDER BY Name"),
                        {text.trimmed(), startOf(text), point}),
                {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Retail"),
                 QStringLiteral("Cost"), QStringLiteral("Stax"), QStringLiteral("QtyUnits"),
                 QStringLiteral("Pack"), QStringLiteral("Location")});
}

// Lists items held at the point that share the given item's GID, the item itself included. An
// unknown code makes the subquery null, so no rows match. Qty here counts packs only.
QList<QVariantMap> sameGenericAtPoint(Database& db, const QString& code, int point)
{
    return rows(db.exec(QStringLiteral("SELECT si.Code, si.Name, si.Retail, si.Cost, si.Stax,"
                                       " COALESCE(si.Qty, 0) FROM StockIssued si"
                                       " JOIN Stock s ON s.Code = si.Code"
                                       " WHERE s.GID = (SELECT g.GID FROM Stock g WHERE g.Code = ?)"
                                       " AND si.ISSID = ? ORDER BY si.Name"),
                        {code, point}),
                {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Retail"),
                 QStringLiteral("Cost"), QStringLiteral("Stax"), QStringLiteral("Qty")});
}

// Same generic match over the store's stock, with Qty as paid plus bonus packs.
QList<QVariantMap> sameGeneric(Database& db, const QString& code)
{
    return rows(db.exec(QStringLiteral("SELECT s.Code, s.Name, s.Retail, s.Cost, s.Stax,"
                                       " COALESCE(s.Qty, 0) + COALESCE(s.Bonus, 0) FROM Stock s"
                                       " WHERE s.GID = (SELECT g.GID FROM Stock g WHERE g.Code = ?)"
                                       " ORDER BY s.Name"),
                        {code}),
                {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Retail"),
                 QStringLiteral("Cost"), QStringLiteral("Stax"), QStringLiteral("Qty")});
}

// Text that is not a whole number binds -1 as the SID, so only the name prefix matches; numeric
// text matches that SID or names beginning with those digits.
QList<QVariantMap> suppliers(Database& db, const QString& text)
{
    bool numeric = false;
    const int sid = text.trimmed().toInt(&numeric);
    return rows(db.exec(QStringLiteral("SELECT SID, Name, Address, COALESCE(Balance, 0)"
                                       " FROM Supplier WHERE LOWER(Name) LIKE ? OR SID = ?"
                                       " ORDER BY Name"),
                        {startOf(text), numeric ? sid : -1}),
                {QStringLiteral("SID"), QStringLiteral("Name"), QStringLiteral("Address"),
                 QStringLiteral("Balance")});
}

QList<QVariantMap> makers(Database& db, const QString& text)
{
    return rows(db.exec(QStringLiteral("SELECT ID, Name, Address FROM Company"
                                       " WHERE LOWER(Name) LIKE ? ORDER BY Name"),
                        {startOf(text)}),
                {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Address")});
}

QList<QPair<int, QString>> makerEntries(Database& db)
{
    return idNames(db.exec(QStringLiteral("SELECT ID, Name FROM Company ORDER BY Name")));
}

// Only batches with paid Qty above 0 are listed, though the count shown adds bonus packs. Units is
// always 0 for the store, and rows keep their SNO order.
QList<BatchStock> storeBatches(Database& db, const QString& code)
{
    QList<BatchStock> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT Batch, COALESCE(Qty, 0) + COALESCE(Bon, 0),"
                                         " ExpDate FROM BatchExpiry"
                                         " WHERE Code = ? AND Qty > 0 ORDER BY SNO"),
                          {code});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toLongLong(), 0, q.value(2).toString()});
    return out;
}

QList<BatchStock> pointBatches(Database& db, const QString& code, int point)
{
    QList<BatchStock> out;
    // The LEFT JOINs keep batch rows that lack an expiry record or a stock row at the point; the
    // pack size then counts as 1. A batch is listed only while its holding in units is above 0.
    QSqlQuery q = db.exec(QStringLiteral("SELECT b.Batch, COALESCE(b.Qty, 0),"
                                         " COALESCE(b.Units, 0), e.ExpDate FROM BatchExpIssued b"
                                         " LEFT JOIN BatchExpiry e"
                                         " ON e.Code = b.Code AND e.Batch = b.Batch"
                                         " LEFT JOIN StockIssued s"
                                         " ON s.Code = b.Code AND s.ISSID = b.IssID"
                                         " WHERE b.Code = ? AND b.IssID = ?"
                                         " AND b.Qty * COALESCE(s.Pack, 1) + b.Units > 0"
                                         " ORDER BY b.SNO"),
                          {code, point});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                    q.value(3).toString()});
    return out;
}

std::optional<KnownBatch> knownBatch(Database& db, const QString& code, const QString& batch)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT ExpDate, Retail FROM BatchExpiry"
                                         " WHERE Code = ? AND Batch = ?"),
                          {code, batch});
    // Only the first matching row is used; no row means the code and batch pair is not known.
    if (!q.next())
        return std::nullopt;
    return KnownBatch{q.value(0).toString(), q.value(1).toDouble()};
}

// Stops once max lines are built, so a max of 0 gives an empty list. With units a line reads
// "batch : packs (units)   : expiry", otherwise "batch : packs : expiry".
QStringList batchPanels(const QList<BatchStock>& batches, bool withUnits, int max)
{
    QStringList out;
    for (const BatchStock& b : batches) {
        if (out.size() == max)
            break;
        out << (withUnits ? QStringLiteral("%1 : %2 (%3)   : %4")
                                .arg(b.batch)
                                .arg(b.packs)
                                .arg(b.units)
                                .arg(shortExpiry(b.expiry))
                          : QStringLiteral("%1 : %2 : %3")
                                .arg(b.batch)
                                .arg(b.packs)
                                .arg(shortExpiry(b.expiry)));
    }
    return out;
}

// Points come back in IssID order, as number and name pairs for drop-downs.
QList<QPair<int, QString>> issuePoints(Database& db)
{
    return idNames(
        db.exec(QStringLiteral("SELECT IssID, IssName FROM IssuePoints ORDER BY IssID")));
}

} // namespace wdx::stocklookup
