/*
 * Brings stock figures in line after document lines are written. settle gathers each line's store
 * item, store batch, point item and point batch by folded key. It creates missing batch and point
 * rows, locks all four tables in a fixed order, recomputes the figures through the StockQuantities
 * routines and reports the places that are below zero. The Movement decides the places: purchases
 * and purchase returns touch only the store; issues and issue returns touch the store and a point;
 * every other movement touches only a point, and sales and sale returns always point 1. settle
 * opens no transaction, so its locks last as long as the caller's. refreshStore and refreshPoint
 * rebuild every total in a transaction of their own and report progress in two steps.
 */
#include "StockModel.h"

#include "BatchExpiryDay.h"

#include "Database.h"
#include "StockQuantities.h"
#include "StockSql.h"
#include "StockTotals.h"

#include <QMap>
#include <QSqlQuery>
#include <QStringList>
#include <tuple>

namespace wdx {

namespace {

bool movesStore(Movement m)
{
    return m == Movement::Purchase || m == Movement::PurchaseReturn || m == Movement::Issue ||
           m == Movement::IssueReturn;
}

// Everything except purchases and purchase returns reaches a point, so issues and issue returns
// move both places.
bool movesPoint(Movement m)
{
    return m != Movement::Purchase && m != Movement::PurchaseReturn;
}

int pointOf(const StockLine& l)
{
    // Sales and sale returns always count against point 1, whatever l.point holds.
    return l.movement == Movement::Sale || l.movement == Movement::SaleReturn ? 1 : l.point;
}

// Keys compare as the database compares codes and batches: trimmed-insensitive of case.
QString fold(const QString& s)
{
    return s.trimmed().toUpper();
}

using BatchKey = std::pair<QString, QString>;
using PointKey = std::pair<QString, int>;
using PointBatchKey = std::tuple<QString, QString, int>;

// Locks the rows of `table` whose key columns match one of the keys, in key order, so that
// every document takes its locks in the same order. The lock is FOR NO KEY UPDATE: the rows'
// keys never change, and a stronger lock would also wait on the key-share locks another
// document's lines take on the item as they are inserted (a deadlock when two documents name
// the same items). SQLite needs none: a writing transaction there already excludes every other
// writer.
void lockRows(Database& db, const QString& table, const QStringList& columns,
              const QList<QVariantList>& keys)
{
    // With columns Code, Batch and two keys, the statement is "SELECT 1 FROM BatchExpiry WHERE
    // (Code = ? AND Batch = ?) OR (Code = ? AND Batch = ?) ORDER BY Code, Batch FOR NO KEY
    // UPDATE", with the keys' values flattened in order into the parameters.
    if (db.engine() != Engine::PostgreSQL || keys.isEmpty())
        return;
    QStringList one;
    for (const QString& c : columns)
        one.append(c + QStringLiteral(" = ?"));
    const QString match = QLatin1Char('(') + one.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    QStringList any;
    QVariantList params;
    for (const QVariantList& k : keys) {
        any.append(match);
        params += k;
    }
    db.exec(QStringLiteral("SELECT 1 FROM %1 WHERE %2 ORDER BY %3 FOR NO KEY UPDATE")
                .arg(table, any.join(QStringLiteral(" OR ")), columns.join(QStringLiteral(", "))),
            params);
}

// What a point row holds: packs, loose units and the total in units.
struct Held {
    qint64 packs = 0;
    qint64 units = 0;
    qint64 total = 0;
};

Held held(const QSqlQuery& q)
{
    // The three columns are read in the order settle selects them: Qty, Units, then the total in
    // units.
    return {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()};
}

void step(const StockProgress& progress, int done, int total)
{
    // The progress callback is optional; an empty one is skipped.
    if (progress)
        progress(done, total);
}

} // namespace

void StockModel::ensureBatch(const QString& code, const QString& batch, const QString& expDate,
                             const QVariant& retail, const QVariant& tp)
{
    // The batch's SNO is one past the item's highest; the aggregate yields a row even with no
    // batches, so an item's first batch gets 1. Retail and TP take the given value, else the
    // item's figure in Stock, else 0. An existing (Code, Batch) row is left unchanged, including
    // its expiry.
    m_db.exec(QStringLiteral("INSERT INTO BatchExpiry (SNO, Code, Batch, ExpDate, ExpiryDay,"
                             " Retail, TP)"
                             " SELECT COALESCE(MAX(b.SNO), 0) + 1, ?, ?, ?, ?,"
                             " COALESCE(?, (SELECT s.Retail FROM Stock s WHERE s.Code = ?), 0),"
                             " COALESCE(?, (SELECT s.TP FROM Stock s WHERE s.Code = ?), 0)"
                             " FROM BatchExpiry b WHERE b.Code = ?"
                             " ON CONFLICT (Code, Batch) DO NOTHING"),
              {code, batch, expDate.isNull() ? QVariant() : QVariant(expDate), expiryDay(expDate),
               retail, code, tp, code, code});
}

void StockModel::ensurePointItem(const QString& code, int point)
{
    // The point's row is copied from the catalogue row with Pack 1 and Location 'ABC'. If the item
    // is not in Stock, nothing is inserted. An existing point row is kept as it is.
    m_db.exec(QStringLiteral(
                  "INSERT INTO StockIssued (ISSID, Code, Name, Packing, Retail, CDisc, TP, Disc,"
                  " Cost, Stax, Pack, Location)"
                  " SELECT ?, Code, Name, Packing, Retail, CDisc, TP, Disc, Cost, Stax, 1, 'ABC'"
                  " FROM Stock WHERE Code = ?"
                  " ON CONFLICT (Code, ISSID) DO NOTHING"),
              {point, code});
}

void StockModel::ensurePointBatch(const QString& code, const QString& batch, int point)
{
    // SNO counts separately per item and point: the first batch of an item at a point gets 1.
    m_db.exec(QStringLiteral("INSERT INTO BatchExpIssued (SNO, IssID, Code, Batch)"
                             " SELECT COALESCE(MAX(b.SNO), 0) + 1, ?, ?, ?"
                             " FROM BatchExpIssued b WHERE b.Code = ? AND b.IssID = ?"
                             " ON CONFLICT (Code, Batch, IssID) DO NOTHING"),
              {point, code, batch, code, point});
}

void StockModel::lockItems(const QStringList& codes)
{
    // Codes are sorted case-insensitively so concurrent documents lock items in the same order.
    QStringList sorted = codes;
    sorted.sort(Qt::CaseInsensitive);
    sorted.removeDuplicates();
    QList<QVariantList> keys;
    for (const QString& c : sorted)
        keys.append({c});
    lockRows(m_db, QStringLiteral("Stock"), {QStringLiteral("Code")}, keys);
}

QList<Shortage> StockModel::settle(const QList<StockLine>& lines)
{
    // Distinct keys in a fixed order (QMap sorts them).
    QMap<QString, QString> storeItems;
    QMap<BatchKey, BatchKey> storeBatches;
    QMap<PointKey, PointKey> pointItems;
    QMap<PointBatchKey, PointBatchKey> pointBatches;
    for (const StockLine& l : lines) {
        const QString code = l.code.trimmed();
        const QString batch = l.batch.trimmed();
        if (movesStore(l.movement)) {
            storeItems.insert(fold(code), code);
            storeBatches.insert({fold(code), fold(batch)}, {code, batch});
        }
        if (movesPoint(l.movement)) {
            const int p = pointOf(l);
            pointItems.insert({fold(code), p}, {code, p});
            pointBatches.insert({fold(code), fold(batch), p}, {code, batch, p});
        }
    }

    // The rows are created before locking so that the locks find them. Store items are not
    // created: a store line needs its Stock row already.
    for (const BatchKey& k : storeBatches)
        ensureBatch(k.first, k.second);
    for (const PointKey& k : pointItems)
        ensurePointItem(k.first, k.second);
    for (const PointBatchKey& k : pointBatches)
        ensurePointBatch(std::get<0>(k), std::get<1>(k), std::get<2>(k));

    // The locks are taken table by table, Stock, BatchExpiry, StockIssued, BatchExpIssued, each in
    // QMap key order. Every document then waits in the same sequence.
    QList<QVariantList> keys;
    for (const QString& c : storeItems)
        keys.append({c});
    lockRows(m_db, QStringLiteral("Stock"), {QStringLiteral("Code")}, keys);
    keys.clear();
    for (const BatchKey& k : storeBatches)
        keys.append({k.first, k.second});
    lockRows(m_db, QStringLiteral("BatchExpiry"), {QStringLiteral("Code"), QStringLiteral("Batch")},
             keys);
    keys.clear();
    for (const PointKey& k : pointItems)
        keys.append({k.first, k.second});
    lockRows(m_db, QStringLiteral("StockIssued"), {QStringLiteral("Code"), QStringLiteral("ISSID")},
             keys);
    keys.clear();
    for (const PointBatchKey& k : pointBatches)
        keys.append({std::get<0>(k), std::get<1>(k), std::get<2>(k)});
    lockRows(m_db, QStringLiteral("BatchExpIssued"),
             {QStringLiteral("Code"), QStringLiteral("Batch"), QStringLiteral("IssID")}, keys);

    // Recompute, then read what each place now holds.
    for (const QString& c : storeItems)
        UpdateQty(m_db, c);
    QMap<BatchKey, qint64> storeLeft;
    for (auto it = storeBatches.cbegin(); it != storeBatches.cend(); ++it) {
        UpdateBatchQtyM(m_db, it->first, it->second);
        // Qty + Bon is what the store batch holds after its recomputation. It is kept by folded
        // key for the per-line check below.
        storeLeft.insert(it.key(), m_db.scalar(QStringLiteral("SELECT Qty + Bon FROM BatchExpiry"
                                                              " WHERE Code = ? AND Batch = ?"),
                                               {it->first, it->second})
                                       .toLongLong());
    }
    QMap<PointKey, Held> pointLeft;
    for (auto it = pointItems.cbegin(); it != pointItems.cend(); ++it) {
        ChkQtyIssue(m_db, it->first, it->second);
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT Qty, Units, Qty * Pack + Units"
                                               " FROM StockIssued WHERE Code = ? AND ISSID = ?"),
                                {it->first, it->second});
        // No point row (item missing from Stock) leaves no entry. The value() lookup below then
        // yields a zero Held, which is not short.
        if (q.next())
            pointLeft.insert(it.key(), held(q));
    }
    QMap<PointBatchKey, Held> pointBatchLeft;
    for (auto it = pointBatches.cbegin(); it != pointBatches.cend(); ++it) {
        const auto& [code, batch, point] = *it;
        ChkQtyIssueBatch(m_db, code, point, batch);
        QSqlQuery q =
            m_db.exec(QStringLiteral("SELECT b.Qty, b.Units, b.Qty * COALESCE(s.Pack, 1) + b.Units"
                                     " FROM BatchExpIssued b LEFT JOIN StockIssued s"
                                     " ON s.Code = b.Code AND s.ISSID = b.IssID"
                                     " WHERE b.Code = ? AND b.Batch = ? AND b.IssID = ?"),
                      {code, batch, point});
        if (q.next())
            pointBatchLeft.insert(it.key(), held(q));
    }

    // Loose units returned by customers may make up for packs: a point is short only when its
    // total in units is below zero.
    QList<Shortage> shortages;
    // One line can give up to three shortages: store batch, point item and point batch. A place
    // that several lines touch is reported for each of those lines. For example, Qty -1, Units 12
    // and Pack 10 total 2 units, so the place is not short.
    for (const StockLine& l : lines) {
        const QString code = fold(l.code);
        const QString batch = fold(l.batch);
        const int p = pointOf(l);
        auto add = [&](Shortage::Place place, qint64 packs, qint64 units) {
            // Store batch shortages carry point 0, and their `packs` holds the Qty + Bon figure
            // with 0 units.
            shortages.append({l.line, l.code.trimmed(), l.batch.trimmed(),
                              place == Shortage::Place::StoreBatch ? 0 : p, place, packs, units});
        };
        if (movesStore(l.movement)) {
            const qint64 left = storeLeft.value({code, batch});
            if (left < 0)
                add(Shortage::Place::StoreBatch, left, 0);
        }
        if (movesPoint(l.movement)) {
            const auto item = pointLeft.value({code, p});
            if (item.total < 0)
                add(Shortage::Place::PointItem, item.packs, item.units);
            const auto b = pointBatchLeft.value({code, batch, p});
            if (b.total < 0)
                add(Shortage::Place::PointBatch, b.packs, b.units);
        }
    }
    return shortages;
}

Problem StockModel::shortageProblem(const QList<Shortage>& shortages)
{
    QStringList lines;
    for (const Shortage& s : shortages) {
        QString where;
        switch (s.place) {
        case Shortage::Place::StoreBatch:
            where = QStringLiteral("batch %1 in the store").arg(s.batch);
            break;
        case Shortage::Place::PointItem:
            where = QStringLiteral("issue point %1").arg(s.point);
            break;
        case Shortage::Place::PointBatch:
            where = QStringLiteral("batch %1 at issue point %2").arg(s.batch).arg(s.point);
            break;
        }
        lines.append(QStringLiteral("Line %1: %2, %3").arg(s.line).arg(s.code, where));
    }
    lines.removeDuplicates();
    return Problem::critical(QStringLiteral("Stock is not enough for:\n") +
                                 lines.join(QLatin1Char('\n')),
                             QStringLiteral("Stock"));
}

void StockModel::refreshStore(const StockProgress& progress)
{
    // Both statements and the rebuild share one transaction. Progress goes 0/2, 1/2, then 2/2 only
    // after the commit.
    Transaction tx(m_db);
    step(progress, 0, 2);
    // The kept totals are made again from the lines too, so every later recomputation of one
    // item starts from figures the lines prove.
    rebuildStockTotals(m_db);
    m_db.exec(stocksql::updateStore(false, false));
    step(progress, 1, 2);
    m_db.exec(stocksql::updateStore(true, false));
    tx.commit();
    step(progress, 2, 2);
}

void StockModel::refreshPoint(int point, const StockProgress& progress)
{
    Transaction tx(m_db);
    step(progress, 0, 2);
    rebuildStockTotals(m_db);
    // A positive point appends its condition to the statement's own WHERE clause. Zero or a
    // negative point refreshes every point.
    if (point > 0) {
        m_db.exec(stocksql::updatePoint(false, false) +
                      QStringLiteral(" AND StockIssued.ISSID = ?"),
                  {point});
        step(progress, 1, 2);
        m_db.exec(stocksql::updatePoint(true, false) +
                      QStringLiteral(" AND BatchExpIssued.IssID = ?"),
                  {point});
    } else {
        m_db.exec(stocksql::updatePoint(false, false));
        step(progress, 1, 2);
        m_db.exec(stocksql::updatePoint(true, false));
    }
    tx.commit();
    step(progress, 2, 2);
}

} // namespace wdx
