/*
 * Backs the consumption note. While a note is entered, each line is checked and kept through
 * m_working in the TempCons table. The save writes a ConsM header and ConsumeDet lines, then
 * settles the point's stock, all in one transaction that is retried on conflict. Stock is compared
 * in units: packs times the item's Pack at the point, plus loose units.
 */
#include "Consumption.h"

#include "ConflictRetry.h"
#include "Database.h"
#include "Session.h"
#include "StockModel.h"

#include <QSqlQuery>

namespace wdx {

namespace {

// Columns of the TempCons working lines. IssID and CSNo are the note's header values, written with
// setHeader rather than per line.
const QStringList kColumns{QStringLiteral("code"), QStringLiteral("Name"),  QStringLiteral("Batch"),
                           QStringLiteral("Qty"),  QStringLiteral("Units"), QStringLiteral("IssID"),
                           QStringLiteral("CSNo")};

// Codes and batches match with spaces trimmed and case ignored, so " ab1" equals "AB1".
bool sameKey(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// True when the item has a StockIssued card at this issue point.
bool atPoint(Database& db, const QString& code, int point)
{
    return db.scalar(
                 QStringLiteral("SELECT COUNT(*) FROM StockIssued WHERE Code = ? AND ISSID = ?"),
                 {code, point})
               .toInt() > 0;
}

// A Pack of zero, less or unread counts as 1, so packs then count as single units. With a pack of
// 10, 2 packs and 3 units make 23.
qint64 packOf(Database& db, const QString& code, int point)
{
    const qint64 pack = db.scalar(QStringLiteral("SELECT Pack FROM StockIssued"
                                                 " WHERE Code = ? AND ISSID = ?"),
                                  {code, point})
                            .toLongLong();
    return pack > 0 ? pack : 1;
}

} // namespace

ConsumptionDesk::ConsumptionDesk(Database& db, const Session& session)
    : m_db(db), m_session(session), m_working(db, session, QStringLiteral("TempCons"), kColumns)
{}

// Of the batches with stock at the point, the one with the lowest SNO.
QString ConsumptionDesk::proposedBatch(const QString& code, int point)
{
    return m_db
        .scalar(QStringLiteral("SELECT Batch FROM BatchExpIssued"
                               " WHERE Code = ? AND IssID = ? AND Qty > 0 ORDER BY SNO LIMIT 1"),
                {code, point})
        .toString();
}

qint64 ConsumptionDesk::batchUnits(const QString& code, const QString& batch, int point)
{
    return m_db
        .scalar(QStringLiteral("SELECT TUnits FROM QBatchIssPack"
                               " WHERE Code = ? AND Batch = ? AND Issid = ?"),
                {code, batch, point})
        .toLongLong();
}

std::optional<Problem> ConsumptionDesk::putLine(const ConsumptionLine& line,
                                                const QList<ConsumptionLine>& others, int point,
                                                qint64 proposedNumber)
{
    // Checks run in this order: batch given, no duplicate, enough stock, packs given, item at the
    // point. The first one that fails is the only problem reported.
    if (line.batch.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Item Batch Please."),
                                 QStringLiteral("Batch"), QStringLiteral("txtBatch"));
    // The line's own sno is skipped, so re-entering an edited line does not match itself.
    for (const ConsumptionLine& o : others)
        if (o.sno != line.sno && sameKey(o.code, line.code) && sameKey(o.batch, line.batch))
            return Problem::critical(QStringLiteral("This Item is already entered."),
                                     QStringLiteral("Double"), QStringLiteral("txtBatch"));
    // Packs and loose units together against what the batch holds at this point, in units.
    const qint64 available = batchUnits(line.code, line.batch, point);
    // Example: 3 packs of 10 plus 5 units is 35, so a batch holding 30 units is refused.
    if (qint64(line.qty) * packOf(m_db, line.code, point) + line.units > available)
        return lessQtyProblem(available);
    // A line with zero packs is refused here even when it has loose units.
    if (line.qty == 0)
        return Problem::critical(QStringLiteral("Enter Quantity Please"),
                                 QStringLiteral("Quantity"), QStringLiteral("txtQty"));
    if (!atPoint(m_db, line.code, point))
        return Problem::critical(
            QStringLiteral("Item with code : %1 does not exist").arg(line.code),
            QStringLiteral("No Item found"), QStringLiteral("txtCode"));
    // Clearing old lines, writing the line and writing the header commit together or not at all.
    Transaction tx(m_db);
    // Only the first line of a fresh note (no other lines and sno 1 or less) clears what an
    // unsaved note left behind.
    if (others.isEmpty() && line.sno <= 1)
        m_working.clear();
    m_working.put(line.sno, {{QStringLiteral("code"), line.code},
                             {QStringLiteral("Name"), line.name},
                             {QStringLiteral("Batch"), line.batch},
                             {QStringLiteral("Qty"), line.qty},
                             {QStringLiteral("Units"), line.units}});
    // The header is rewritten with every line, so the stored point and number follow the latest
    // entry.
    m_working.setHeader(
        {{QStringLiteral("IssID"), point}, {QStringLiteral("CSNo"), proposedNumber}});
    tx.commit();
    return std::nullopt;
}

ConsumptionNote ConsumptionDesk::restore() const
{
    ConsumptionNote note;
    // Every row carries IssID, so the point taken is the last row's.
    for (const QVariantMap& row : m_working.lines()) {
        note.point = row.value(QStringLiteral("IssID")).toInt();
        note.lines.append(
            {row.value(QStringLiteral("sno")).toInt(), row.value(QStringLiteral("code")).toString(),
             row.value(QStringLiteral("Name")).toString(),
             row.value(QStringLiteral("Batch")).toString(),
             row.value(QStringLiteral("Qty")).toInt(), row.value(QStringLiteral("Units")).toInt()});
    }
    return note;
}

SaveResult ConsumptionDesk::save(const ConsumptionNote& note)
{
    SaveResult r;
    // An empty note returns a result with neither a number nor a problem.
    if (note.lines.isEmpty())
        return r;
    if (note.point == 0) {
        r.problem = Problem::critical(QStringLiteral("Enter IssuePoints Code Please"),
                                      QStringLiteral("IssuePoints"), QStringLiteral("cmbPoint"));
        return r;
    }
    try {
        // The body may run more than once. r is reset at its start so a retry does not carry an
        // earlier attempt's problem, and an early return leaves the transaction uncommitted.
        r = withConflictRetry(m_db, [&]() -> SaveResult {
            r = SaveResult{};
            Transaction tx(m_db);
            lockItemsOf(m_db, note.lines);
            // The number comes from the insert, so it can differ from the number proposed on
            // screen.
            const qint64 no = m_db.insertReturning(
                QStringLiteral("INSERT INTO ConsM (CSDate, IssID, CompN, UID) VALUES (?, ?, ?, ?)"
                               " RETURNING CSNo"),
                {note.date, note.point, m_session.ComputerName, m_session.CurrentUserId});
            QList<StockLine> moved;
            int sno = 0;
            for (const ConsumptionLine& l : note.lines) {
                // Lines are renumbered 1, 2, … in note order, whatever sno they had while being
                // entered.
                ++sno;
                if (!atPoint(m_db, l.code, note.point)) {
                    r.problem = Problem::critical(
                        QStringLiteral(
                            "Item Not found. Please add the item in StockIssued card first."),
                        QStringLiteral("New Item"), QStringLiteral("txtCode"));
                    return r;
                }
                if (l.qty < 0 || l.units < 0) {
                    r.problem =
                        Problem::critical(QStringLiteral("Enter Quantity Please"),
                                          QStringLiteral("Quantity"), QStringLiteral("txtQty"));
                    return r;
                }
                m_db.exec(
                    QStringLiteral("INSERT INTO ConsumeDet (CSNo, sno, Code, name, Batch, Qty,"
                                   " Units) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {no, sno, l.code, l.name, l.batch, l.qty, l.units});
                // The written lines are collected so their stock can be settled together after
                // every line is in.
                moved.append({Movement::Consumption, sno, l.code, l.batch, note.point});
            }
            // Only the first shortage is reported.
            const QList<Shortage> shortages = StockModel(m_db).settle(moved);
            if (!shortages.isEmpty()) {
                // What the short place held before this note: what it holds now plus every unit
                // this note takes from it.
                const Shortage& s = shortages.first();
                qint64 taken = 0;
                const qint64 pack = packOf(m_db, s.code, note.point);
                for (const ConsumptionLine& l : note.lines)
                    if (sameKey(l.code, s.code) &&
                        (s.place != Shortage::Place::PointBatch || sameKey(l.batch, s.batch)))
                        taken += qint64(l.qty) * pack + l.units;
                r.problem = lessQtyProblem(std::max<qint64>(0, s.packs * pack + s.units + taken));
                return r;
            }
            // The working lines are cleared only on the path that commits, so a failed save keeps
            // them for restore.
            m_working.clear();
            tx.commit();
            r.number = no;
            return r;
        });
    } catch (const DbError& e) {
        // Any partial result from the failed attempts is dropped, so no number is returned with
        // the error.
        r = SaveResult{};
        r.problem = Problem::critical(e.text(), QStringLiteral("Error"));
    }
    return r;
}

} // namespace wdx
