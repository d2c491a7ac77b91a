#include "StockModel.h"

#include "BatchExpiryDay.h"
#include "Database.h"
#include "KeyRows.h"
#include "StockQuantities.h"
#include "StockSql.h"
#include "StockTotals.h"

#include <QHash>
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

bool movesPoint(Movement m)
{
    return m != Movement::Purchase && m != Movement::PurchaseReturn;
}

int pointOf(const StockLine& l)
{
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

using Col = KeyRows::Column;
const Col CodeCol{QStringLiteral("code")};
const Col BatchCol{QStringLiteral("batch")};
const Col PointCol{QStringLiteral("point"), KeyRows::Type::Integer};

// Locks the rows of `table` whose key columns match one of the keys (the key table's columns
// in the same order), in key order, so that every document takes its locks in the same order.
// The lock is FOR NO KEY UPDATE: the rows' keys never change, and a stronger lock would also
// wait on the key-share locks another document's lines take on the item as they are inserted
// (a deadlock when two documents name the same items). SQLite needs none: a writing
// transaction there already excludes every other writer.
void lockRows(Database& db, const QString& table, const QStringList& columns, const KeyRows& keys)
{
    if (db.engine() != Engine::PostgreSQL || keys.isEmpty())
        return;
    QStringList match, order;
    for (const QString& c : columns) {
        const QString k = c.compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral("code")
                          : c.compare(QLatin1String("Batch"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral("batch")
                              : QStringLiteral("point");
        match.append(QStringLiteral("t.%1 = k.%2").arg(c, k));
        order.append(QStringLiteral("t.") + c);
    }
    db.exec(keys.with() + QStringLiteral("SELECT 1 FROM k JOIN %1 t ON %2 ORDER BY %3"
                                         " FOR NO KEY UPDATE OF t")
                              .arg(table, match.join(QStringLiteral(" AND ")),
                                   order.join(QStringLiteral(", "))),
            keys.params);
}

// The store batches of the keys (code, batch) that have none yet, each with the next serial
// within its item (in key order when one document brings several), the expiry given and the
// prices given or else the item's.
void createBatches(Database& db, const KeyRows& keys, const QVariant& expDate = {},
                   const QVariant& retail = {}, const QVariant& tp = {})
{
    if (keys.isEmpty())
        return;
    db.exec(keys.with() +
                QStringLiteral(
                    "INSERT INTO BatchExpiry (SNO, Code, Batch, ExpDate, ExpiryDay, Retail, TP)"
                    " SELECT COALESCE((SELECT MAX(b.SNO) FROM BatchExpiry b WHERE b.Code = k.code),"
                    " 0) + ROW_NUMBER() OVER (PARTITION BY k.code ORDER BY k.n), k.code, k.batch,"
                    " ?, ?, COALESCE(?, s.Retail, 0), COALESCE(?, s.TP, 0)"
                    " FROM k LEFT JOIN Stock s ON s.Code = k.code"
                    " WHERE NOT EXISTS (SELECT 1 FROM BatchExpiry e"
                    " WHERE e.Code = k.code AND e.Batch = k.batch)"
                    " ON CONFLICT (Code, Batch) DO NOTHING"),
            keys.params + QVariantList{expDate, expiryDay(expDate.toString()), retail, tp});
}

// The rows of the keys (code, point) at their points, with the item's name, packing and prices,
// one unit to a pack.
void createPointItems(Database& db, const KeyRows& keys)
{
    if (keys.isEmpty())
        return;
    db.exec(keys.with() +
                QStringLiteral(
                    "INSERT INTO StockIssued (ISSID, Code, Name, Packing, Retail, CDisc, TP, Disc,"
                    " Cost, Stax, Pack, Location)"
                    " SELECT k.point, s.Code, s.Name, s.Packing, s.Retail, s.CDisc, s.TP, s.Disc,"
                    " s.Cost, s.Stax, 1, 'ABC' FROM k JOIN Stock s ON s.Code = k.code"
                    " WHERE NOT EXISTS (SELECT 1 FROM StockIssued t"
                    " WHERE t.Code = k.code AND t.ISSID = k.point)"
                    " ON CONFLICT (Code, ISSID) DO NOTHING"),
            keys.params);
}

// The point batches of the keys (code, batch, point), each with the next serial within its
// item and point.
void createPointBatches(Database& db, const KeyRows& keys)
{
    if (keys.isEmpty())
        return;
    db.exec(keys.with() +
                QStringLiteral(
                    "INSERT INTO BatchExpIssued (SNO, IssID, Code, Batch)"
                    " SELECT COALESCE((SELECT MAX(b.SNO) FROM BatchExpIssued b"
                    " WHERE b.Code = k.code AND b.IssID = k.point), 0)"
                    " + ROW_NUMBER() OVER (PARTITION BY k.code, k.point ORDER BY k.n),"
                    " k.point, k.code, k.batch FROM k"
                    " WHERE NOT EXISTS (SELECT 1 FROM BatchExpIssued t"
                    " WHERE t.Code = k.code AND t.Batch = k.batch AND t.IssID = k.point)"
                    " ON CONFLICT (Code, Batch, IssID) DO NOTHING"),
            keys.params);
}

// What a point row holds: packs, loose units and the total in units.
struct Held {
    qint64 packs = 0;
    qint64 units = 0;
    qint64 total = 0;
};

void step(const StockProgress& progress, int done, int total)
{
    if (progress)
        progress(done, total);
}

} // namespace

void StockModel::ensureBatch(const QString& code, const QString& batch, const QString& expDate,
                             const QVariant& retail, const QVariant& tp)
{
    createBatches(m_db, KeyRows(m_db.engine(), {CodeCol, BatchCol}, {{code, batch}}),
                  expDate.isNull() ? QVariant() : QVariant(expDate), retail, tp);
}

void StockModel::ensurePointItem(const QString& code, int point)
{
    createPointItems(m_db, KeyRows(m_db.engine(), {CodeCol, PointCol}, {{code, point}}));
}

void StockModel::ensurePointBatch(const QString& code, const QString& batch, int point)
{
    createPointBatches(m_db,
                       KeyRows(m_db.engine(), {CodeCol, BatchCol, PointCol}, {{code, batch, point}}));
}

void StockModel::lockItems(const QStringList& codes)
{
    QMap<QString, QString> sorted;
    for (const QString& c : codes)
        if (!sorted.contains(fold(c)))
            sorted.insert(fold(c), c.trimmed());
    QList<QVariantList> keys;
    for (const QString& c : sorted)
        keys.append({c});
    lockRows(m_db, QStringLiteral("Stock"), {QStringLiteral("Code")},
             KeyRows(m_db.engine(), {CodeCol}, keys));
}

void StockModel::recountPoint(const QString& code, int point)
{
    QList<QVariantList> batches;
    QSqlQuery b = m_db.exec(
        QStringLiteral("SELECT Batch FROM BatchExpIssued WHERE Code = ? AND IssID = ? ORDER BY Batch"),
        {code, point});
    while (b.next())
        batches.append({code, b.value(0).toString(), point});
    const KeyRows item(m_db.engine(), {CodeCol, PointCol}, {{code, point}});
    m_db.exec(item.with() + stocksql::updatePoint(false, stocksql::Filter::Keys, true), item.params);
    if (batches.isEmpty())
        return;
    const KeyRows rows(m_db.engine(), {CodeCol, BatchCol, PointCol}, batches);
    m_db.exec(rows.with() + stocksql::updatePoint(true, stocksql::Filter::Keys, true), rows.params);
}

QList<Shortage> StockModel::settle(const QList<StockLine>& lines)
{
    // Distinct keys in a fixed order (QMap sorts them), each code spelt as its first line spells
    // it, so that the keys of one item always name it alike.
    QHash<QString, QString> spelling;
    for (const StockLine& l : lines)
        if (!spelling.contains(fold(l.code)))
            spelling.insert(fold(l.code), l.code.trimmed());
    QMap<QString, QVariantList> storeItems;
    QMap<BatchKey, QVariantList> storeBatches;
    QMap<PointKey, QVariantList> pointItems;
    QMap<PointBatchKey, QVariantList> pointBatches;
    for (const StockLine& l : lines) {
        const QString code = spelling.value(fold(l.code));
        const QString batch = l.batch.trimmed();
        if (movesStore(l.movement)) {
            storeItems.insert(fold(code), {code});
            storeBatches.insert({fold(code), fold(batch)}, {code, batch});
        }
        if (movesPoint(l.movement)) {
            const int p = pointOf(l);
            pointItems.insert({fold(code), p}, {code, p});
            pointBatches.insert({fold(code), fold(batch), p}, {code, batch, p});
        }
    }
    const Engine e = m_db.engine();
    const KeyRows storeItemKeys(e, {CodeCol}, storeItems.values());
    const KeyRows storeBatchKeys(e, {CodeCol, BatchCol}, storeBatches.values());
    const KeyRows pointItemKeys(e, {CodeCol, PointCol}, pointItems.values());
    const KeyRows pointBatchKeys(e, {CodeCol, BatchCol, PointCol}, pointBatches.values());

    // One statement per table and step, whatever the number of lines: create the missing rows,
    // lock every row in key order, recompute them and read back what each now holds.
    createBatches(m_db, storeBatchKeys);
    createPointItems(m_db, pointItemKeys);
    createPointBatches(m_db, pointBatchKeys);

    lockRows(m_db, QStringLiteral("Stock"), {QStringLiteral("Code")}, storeItemKeys);
    lockRows(m_db, QStringLiteral("BatchExpiry"), {QStringLiteral("Code"), QStringLiteral("Batch")},
             storeBatchKeys);
    lockRows(m_db, QStringLiteral("StockIssued"), {QStringLiteral("Code"), QStringLiteral("ISSID")},
             pointItemKeys);
    lockRows(m_db, QStringLiteral("BatchExpIssued"),
             {QStringLiteral("Code"), QStringLiteral("Batch"), QStringLiteral("IssID")},
             pointBatchKeys);

    if (!storeItemKeys.isEmpty())
        m_db.exec(storeItemKeys.with() + stocksql::updateStore(false, stocksql::Filter::Keys, true),
                  storeItemKeys.params);
    QMap<BatchKey, qint64> storeLeft;
    if (!storeBatchKeys.isEmpty()) {
        QSqlQuery q = m_db.exec(storeBatchKeys.with() +
                                    stocksql::updateStore(true, stocksql::Filter::Keys),
                                storeBatchKeys.params);
        while (q.next())
            storeLeft.insert({fold(q.value(0).toString()), fold(q.value(1).toString())},
                             q.value(2).toLongLong() + q.value(3).toLongLong());
    }
    QMap<PointKey, Held> pointLeft;
    QMap<PointKey, qint64> packOf;
    if (!pointItemKeys.isEmpty()) {
        QSqlQuery q = m_db.exec(pointItemKeys.with() +
                                    stocksql::updatePoint(false, stocksql::Filter::Keys, true),
                                pointItemKeys.params);
        while (q.next()) {
            const PointKey k{fold(q.value(0).toString()), q.value(1).toInt()};
            const qint64 packs = q.value(2).toLongLong();
            const qint64 units = q.value(3).toLongLong();
            const qint64 pack = q.value(4).toLongLong();
            pointLeft.insert(k, {packs, units, packs * pack + units});
            packOf.insert(k, pack);
        }
    }
    QMap<PointBatchKey, Held> pointBatchLeft;
    if (!pointBatchKeys.isEmpty()) {
        QSqlQuery q = m_db.exec(pointBatchKeys.with() +
                                    stocksql::updatePoint(true, stocksql::Filter::Keys, true),
                                pointBatchKeys.params);
        while (q.next()) {
            const QString code = fold(q.value(0).toString());
            const int point = q.value(2).toInt();
            const qint64 packs = q.value(3).toLongLong();
            const qint64 units = q.value(4).toLongLong();
            pointBatchLeft.insert({code, fold(q.value(1).toString()), point},
                                  {packs, units, packs * packOf.value({code, point}, 1) + units});
        }
    }

    // Loose units returned by customers may make up for packs: a point is short only when its
    // total in units is below zero.
    QList<Shortage> shortages;
    for (const StockLine& l : lines) {
        const QString code = fold(l.code);
        const QString batch = fold(l.batch);
        const int p = pointOf(l);
        auto add = [&](Shortage::Place place, qint64 packs, qint64 units) {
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
    Transaction tx(m_db);
    step(progress, 0, 2);
    // The kept totals are made again from the lines too, so every later recomputation of one
    // item starts from figures the lines prove.
    rebuildStockTotals(m_db);
    m_db.exec(stocksql::updateStore(false, stocksql::Filter::All));
    step(progress, 1, 2);
    m_db.exec(stocksql::updateStore(true, stocksql::Filter::All));
    tx.commit();
    step(progress, 2, 2);
}

void StockModel::refreshPoint(int point, const StockProgress& progress)
{
    Transaction tx(m_db);
    step(progress, 0, 2);
    rebuildStockTotals(m_db);
    if (point > 0) {
        m_db.exec(stocksql::updatePoint(false, stocksql::Filter::All) +
                      QStringLiteral(" AND StockIssued.ISSID = ?"),
                  {point});
        step(progress, 1, 2);
        m_db.exec(stocksql::updatePoint(true, stocksql::Filter::All) +
                      QStringLiteral(" AND BatchExpIssued.IssID = ?"),
                  {point});
    } else {
        m_db.exec(stocksql::updatePoint(false, stocksql::Filter::All));
        step(progress, 1, 2);
        m_db.exec(stocksql::updatePoint(true, stocksql::Filter::All));
    }
    tx.commit();
    step(progress, 2, 2);
}

} // namespace wdx
