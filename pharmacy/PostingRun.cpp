/*
 * Repairs stock and ledger records inside one transaction and reports what it changed. PostRecords
 * runs seven steps in a fixed order: it drops point batch rows that nothing names, restores
 * purchase and issue lines from their copy tables, makes missing store and point batch rows, and
 * then gives sale invoices their missing ledger rows. Lines are restored before batches are made,
 * so restored purchases and issues can be found by the batch steps. Each step reads its candidate
 * rows whole through rows() and then writes one row at a time, adding its count to a PostingReport
 * whose summary prints every count and the issue lines held back.
 */
#include "PostingRun.h"

#include "Database.h"
#include "Ledger.h"
#include "Session.h"
#include "StockModel.h"
#include "StockQuantities.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <tuple>

namespace wdx {

namespace {

// Every row of a query, read whole before anything is written (one statement at a time).
QList<QVariantList> rows(Database& db, const QString& sql, const QVariantList& params = {})
{
    QSqlQuery q = db.exec(sql, params);
    QList<QVariantList> out;
    // The column count is taken once from the record; an empty result gives an empty list.
    const int n = q.record().count();
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < n; ++i)
            r.append(q.value(i));
        out.append(r);
    }
    return out;
}

// 1. Batch rows at a point that no purchase, no purchase copy, no store batch and no issue to
// that point names. A row with opening stock of its own is kept: it is stock, not debris.
int removeOrphanBatches(Database& db)
{
    int removed = 0;
    const auto orphans =
        rows(db, QStringLiteral(
                     "SELECT b.Code, b.Batch, b.IssID FROM BatchExpIssued b"
                     " WHERE NOT EXISTS (SELECT 1 FROM BatchExpiry e"
                     "   WHERE e.Code = b.Code AND e.Batch = b.Batch)"
                     " AND NOT EXISTS (SELECT 1 FROM Purchase p"
                     "   WHERE p.Code = b.Code AND p.Batch = b.Batch)"
                     " AND NOT EXISTS (SELECT 1 FROM PurchaseTemp t"
                     "   WHERE t.Code = b.Code AND t.Batch = b.Batch)"
                     " AND NOT EXISTS (SELECT 1 FROM IssueDet d JOIN IssueM m ON m.IssNo = d.IssNo"
                     "   WHERE d.Code = b.Code AND d.Batch = b.Batch AND m.IssID = b.IssID)"
                     " AND b.OpQty = 0 AND b.OpUnit = 0"));
    // Each row holds Code, Batch and IssID in the order of the DELETE's placeholders, so it is
    // passed unchanged as the parameters; the count is of rows actually deleted.
    for (const QVariantList& o : orphans)
        removed += db.exec(QStringLiteral("DELETE FROM BatchExpIssued"
                                          " WHERE Code = ? AND Batch = ? AND IssID = ?"),
                           o)
                       .numRowsAffected();
    return removed;
}

// 2. Purchase lines kept only in their copy, for cards whose header exists.
int restorePurchaseLines(Database& db)
{
    // Only cards with no purchase line at all are candidates, and only the lowest LineID of each
    // (Crd, SNO) is taken, so a line copied twice is restored once. Lines of an item with no Stock
    // row, or with no SNO or batch, stay in the copy.
    const auto lost =
        rows(db, QStringLiteral("SELECT t.LineID, t.Code, t.Batch FROM PurchaseTemp t"
                                " WHERE NOT EXISTS (SELECT 1 FROM Purchase p WHERE p.Crd = t.Crd)"
                                " AND EXISTS (SELECT 1 FROM PurchM h WHERE h.Crd = t.Crd)"
                                " AND EXISTS (SELECT 1 FROM Stock s WHERE s.Code = t.Code)"
                                " AND t.SNO IS NOT NULL AND t.Batch IS NOT NULL"
                                " AND t.LineID = (SELECT MIN(t2.LineID) FROM PurchaseTemp t2"
                                "   WHERE t2.Crd = t.Crd AND t2.SNO = t.SNO)"
                                " ORDER BY t.Crd, t.SNO"));
    int restored = 0;
    for (const QVariantList& l : lost) {
        // The NOT EXISTS guard makes a line that is already present add 0; null amounts become 0,
        // while Name, RNDT and Expiry are copied as they are.
        restored +=
            db.exec(QStringLiteral(
                        "INSERT INTO Purchase (sno, Crd, RNDT, Code, name, Batch, TP, Disc, Stax,"
                        " Cost, Qty, Bon, Net, Expiry, CDisc, Retail)"
                        " SELECT t.SNO, t.Crd, t.RNDT, t.Code, t.Name, t.Batch,"
                        " COALESCE(t.TP, 0), COALESCE(t.Disc, 0), COALESCE(t.Stax, 0),"
                        " COALESCE(t.Cost, 0), COALESCE(t.Qty, 0), COALESCE(t.Bon, 0),"
                        " COALESCE(t.Net, 0), t.Expiry, COALESCE(t.CDisc, 0),"
                        " COALESCE(t.Retail, 0) FROM PurchaseTemp t WHERE t.LineID = ?"
                        " AND NOT EXISTS (SELECT 1 FROM Purchase p"
                        "   WHERE p.Crd = t.Crd AND p.sno = t.SNO)"),
                    {l.at(0)})
                .numRowsAffected();
        const QString code = l.at(1).toString();
        // Store and batch quantities are recomputed for each line taken, even one that added no
        // row.
        UpdateQty(db, code);
        UpdateBatchQtyM(db, code, l.at(2).toString());
    }
    return restored;
}

// 3. Issue lines kept only in their copy, for notes whose header exists; the point's rows
// are made when missing and recomputed with the store's.
int restoreIssueLines(Database& db, QStringList* held)
{
    // The join with the note header gives each line its IssID, the point it was issued to; the
    // same lowest-LineID rule as for purchases applies per (IssNo, SNO).
    const auto lost = rows(
        db, QStringLiteral("SELECT t.LineID, t.Code, t.Batch, h.IssID, t.IssNo, t.SNO"
                           " FROM IssueDetTemp t"
                           " JOIN IssueM h ON h.IssNo = t.IssNo"
                           " WHERE NOT EXISTS (SELECT 1 FROM IssueDet d WHERE d.IssNo = t.IssNo)"
                           " AND EXISTS (SELECT 1 FROM Stock s WHERE s.Code = t.Code)"
                           " AND t.SNO IS NOT NULL AND t.Batch IS NOT NULL"
                           " AND t.LineID = (SELECT MIN(t2.LineID) FROM IssueDetTemp t2"
                           "   WHERE t2.IssNo = t.IssNo AND t2.SNO = t.SNO)"
                           " ORDER BY t.IssNo, t.SNO"));
    StockModel stock(db);
    int restored = 0;
    for (const QVariantList& l : lost) {
        // Each line in its own savepoint: one that would take more than the store holds stays
        // out, as its save would have refused it.
        Transaction line(db);
        const int added =
            db.exec(QStringLiteral("INSERT INTO IssueDet (sno, IssNo, Code, name, Batch, Qty)"
                                   " SELECT t.SNO, t.IssNo, t.Code, t.Name, t.Batch,"
                                   " COALESCE(t.Qty, 0) FROM IssueDetTemp t"
                                   " WHERE t.LineID = ? AND NOT EXISTS (SELECT 1"
                                   "   FROM IssueDet d WHERE d.IssNo = t.IssNo"
                                   "   AND d.sno = t.SNO)"),
                    {l.at(0)})
                .numRowsAffected();
        const QString code = l.at(1).toString();
        const QString batch = l.at(2).toString();
        const int point = l.at(3).toInt();
        // The item is locked and its point item and batch rows are made first, so those rows exist
        // when settle runs.
        stock.lockItems({code});
        stock.ensurePointItem(code, point);
        stock.ensurePointBatch(code, batch, point);
        if (!stock.settle({{Movement::Issue, l.at(5).toInt(), code, batch, point}}).isEmpty()) {
            if (held)
                held->append(QStringLiteral("note %1 line %2 (%3, batch %4)")
                                 .arg(l.at(4).toLongLong())
                                 .arg(l.at(5).toInt())
                                 .arg(code, batch));
            continue; // rolled back with its savepoint
        }
        // Store, batch, point and point-batch quantities are recomputed before the commit, so they
        // are kept or dropped together with the line.
        UpdateQty(db, code);
        UpdateBatchQtyM(db, code, batch);
        ChkQtyIssue(db, code, point);
        ChkQtyIssueBatch(db, code, point, batch);
        line.commit();
        // Only committed lines count towards the restored total.
        restored += added;
    }
    return restored;
}

// 4. One store batch per purchased (Code, Batch) that has none, priced as its latest purchase.
// The movement totals name every purchased key, so the search reads keys, not lines.
int makeStoreBatches(Database& db)
{
    // Only keys that some Purchase line still carries are taken, so the latest-purchase query
    // below finds a row for each of them.
    const auto missing =
        rows(db, QStringLiteral("SELECT t.Code, t.Batch FROM StockTotals t WHERE t.Kind = 1"
                                " AND NOT EXISTS (SELECT 1 FROM BatchExpiry e"
                                "   WHERE e.Code = t.Code AND e.Batch = t.Batch)"
                                " AND EXISTS (SELECT 1 FROM Purchase p"
                                "   WHERE p.Code = t.Code AND p.Batch = t.Batch)"
                                " ORDER BY t.Code, t.Batch"));
    StockModel stock(db);
    int made = 0;
    for (const QVariantList& k : missing) {
        // The latest purchase is the one with the highest Crd, then the highest sno; its expiry,
        // retail and TP price the new batch.
        QSqlQuery last = db.exec(QStringLiteral("SELECT Expiry, Retail, TP FROM Purchase"
                                                " WHERE Code = ? AND Batch = ?"
                                                " ORDER BY Crd DESC, sno DESC LIMIT 1"),
                                 k);
        last.next();
        const QString code = k.at(0).toString();
        const QString batch = k.at(1).toString();
        stock.ensureBatch(code, batch, last.value(0).toString(), last.value(1), last.value(2));
        UpdateBatchQtyM(db, code, batch);
        // The count is per key, whatever ensureBatch did with it.
        ++made;
    }
    return made;
}

// 5. A batch row at the issue's own point for every issued batch that has none there.
int makePointBatches(Database& db)
{
    // A key is taken only while an issue line to that same point still names it, so rows removed
    // in step 1, which no issue to their point names, are not made again here.
    const auto missing = rows(
        db, QStringLiteral("SELECT t.Code, t.Batch, t.IssID FROM StockTotals t WHERE t.Kind = 3"
                           " AND NOT EXISTS (SELECT 1 FROM BatchExpIssued b"
                           "   WHERE b.Code = t.Code AND b.Batch = t.Batch AND b.IssID = t.IssID)"
                           " AND EXISTS (SELECT 1 FROM IssueDet d JOIN IssueM m"
                           "   ON m.IssNo = d.IssNo WHERE d.Code = t.Code AND d.Batch = t.Batch"
                           "   AND m.IssID = t.IssID)"
                           " ORDER BY t.Code, t.Batch, t.IssID"));
    StockModel stock(db);
    for (const QVariantList& k : missing) {
        const QString code = k.at(0).toString();
        const QString batch = k.at(1).toString();
        const int point = k.at(2).toInt();
        // The point's item row is made before its batch row; then the store and point quantities
        // are recomputed, for the item and for the batch.
        stock.ensurePointItem(code, point);
        stock.ensurePointBatch(code, batch, point);
        UpdateQty(db, code);
        ChkQtyIssue(db, code, point);
        UpdateBatchQtyM(db, code, batch);
        ChkQtyIssueBatch(db, code, point, batch);
    }
    // The count is of keys found, not of rows that ensurePointBatch inserted.
    return int(missing.size());
}

// The pharmacy session open when the invoice was made; the open one when none was.
int sessionAt(Database& db, const QDate& day, const QString& time)
{
    // A session matches when it started before the day, or on the day at or before the time, and
    // is active, unclosed or closed after that moment; the highest SNID wins. Times compare as
    // text, and a missing start time counts as earliest. For an invoice at 10:30:00, a session
    // started that day at 09:00:00 and closed at 18:00:00 matches.
    const QVariant at =
        db.scalar(QStringLiteral("SELECT SNID FROM AccSessions WHERE SecID = 4"
                                 " AND (StDate < ? OR (StDate = ? AND COALESCE(StTime, '') <= ?))"
                                 " AND (Act = 1 OR ClDate IS NULL OR ClDate > ?"
                                 "   OR (ClDate = ? AND COALESCE(ClTime, '') >= ?))"
                                 " ORDER BY SNID DESC LIMIT 1"),
                  {day, day, time, day, day, time});
    if (at.isValid() && !at.isNull())
        return at.toInt();
    const QVariant open =
        db.scalar(QStringLiteral("SELECT SNID FROM AccSessions WHERE SecID = 4 AND Act = 1"));
    // Without a match the active session is used, and 1 when there is none.
    return open.isValid() && !open.isNull() ? open.toInt() : 1;
}

// 6. Sale invoices with no ledger row at all get both, as their user, in their session.
int postMissingPairs(Database& db, const Session& session)
{
    // Invoices are matched to the ledger by RNDT only, so an invoice with any ledger row at all is
    // left to step 7.
    const auto invoices = rows(
        db, QStringLiteral("SELECT m.InvNo, m.RNDT, m.Dat, m.InvTime, m.PID, m.PRNO, m.Net,"
                           " m.UID FROM InvM m WHERE NOT EXISTS (SELECT 1 FROM AccTransactions a"
                           "   WHERE a.RNDT = m.RNDT) ORDER BY m.InvNo"));
    Ledger ledger(db, session);
    for (const QVariantList& i : invoices) {
        const QString n = i.at(0).toString();
        const QDate day = i.at(2).toDate();
        const QString time = i.at(3).toString().trimmed();
        LedgerEntry entry;
        entry.RNDT = i.at(1).toString();
        entry.LOC = Loc::Sale;
        entry.TrDate = day;
        // The trimmed time must be in HH:mm:ss form, or the QTime is invalid; sessionAt still
        // compares the text as it is.
        entry.TrTime = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
        entry.PRNo = i.at(5).toString();
        entry.PID = i.at(4);
        // One cash debit and one pharmacy-sales credit of the invoice's Net, both carrying the
        // invoice's PID.
        entry.addPair(Account::Cash, Account::PharmacySales, i.at(6).toDouble(),
                      QStringLiteral("Cash Debited for Sale of medicine Inv # ") + n,
                      QStringLiteral("Sale of medicine Credited for Cash  Inv # ") + n, i.at(4),
                      i.at(4));
        // Posted as the invoice's own user (UID), not the running session's user, in the session
        // that was open at the invoice's time.
        ledger.postAs(entry, i.at(7).toInt(), sessionAt(db, day, time));
    }
    // Counts the invoices handled, not the ledger rows written.
    return int(invoices.size());
}

// 7. Sale invoices left with one ledger row get the other half of the same amount. A row
// whose amounts were set to 0 still counts and is left alone.
int completeHalves(Database& db, const Session& session)
{
    // Invoices with exactly one ledger row of any kind; that row is then looked up with LOC 11,
    // and an invoice whose row has another LOC is skipped.
    const auto single = rows(
        db, QStringLiteral("SELECT m.InvNo, m.RNDT FROM InvM m"
                           " JOIN AccTransactions a ON a.RNDT = m.RNDT"
                           " GROUP BY m.InvNo, m.RNDT HAVING COUNT(a.TrID) = 1 ORDER BY m.InvNo"));
    Ledger ledger(db, session);
    int completed = 0;
    for (const QVariantList& s : single) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT TrID, DR, CR FROM AccTransactions"
                                             " WHERE LOC = 11 AND RNDT = ?"),
                              {s.at(1)});
        if (!q.next())
            continue;
        const qint64 trId = q.value(0).toLongLong();
        const double dr = q.value(1).toDouble();
        const double cr = q.value(2).toDouble();
        const QString n = s.at(0).toString();
        // A debit of 250 gets a 250 credit to pharmacy sales, and a credit of 250 gets a 250 cash
        // debit; each completePair is given the existing row's TrID.
        if (dr > 0)
            ledger.completePair(trId, Account::PharmacySales, Account::Cash, 0, dr,
                                QStringLiteral("Sale of medicine Credited for Cash  Inv # ") + n);
        else if (cr > 0)
            ledger.completePair(trId, Account::Cash, Account::PharmacySales, cr, 0,
                                QStringLiteral("Cash debited against Sale of medicine Inv # ") + n);
        else
            continue;
        ++completed;
    }
    return completed;
}

} // namespace

int PostingReport::total() const
{
    // Held issue lines are not part of the total.
    return orphanBatches + purchaseLines + issueLines + storeBatches + pointBatches + ledgerPairs +
           ledgerHalves;
}

QString PostingReport::summary() const
{
    // Held lines are counted on the last line and then listed one per line, each indented by two
    // spaces; with none held, nothing follows the count.
    return QStringLiteral("Point batches of no purchase removed: %1\n"
                          "Purchase lines restored: %2\n"
                          "Issue lines restored: %3\n"
                          "Store batches made: %4\n"
                          "Point batches made: %5\n"
                          "Sale invoices given both ledger rows: %6\n"
                          "Sale invoices given their missing ledger row: %7\n"
                          "Issue lines not restored (stock would go below zero): %8\n")
        .arg(orphanBatches)
        .arg(purchaseLines)
        .arg(issueLines)
        .arg(storeBatches)
        .arg(pointBatches)
        .arg(ledgerPairs)
        .arg(ledgerHalves)
        .arg(heldIssueLines.size()) +
           (heldIssueLines.isEmpty()
                ? QString()
                : QStringLiteral("  ") + heldIssueLines.join(QStringLiteral("\n  ")) +
                      QLatin1Char('\n'));
}

PostingReport PostRecords(Database& db, const Session& session)
{
    PostingReport r;
    // All seven steps share this transaction, so their changes are committed together; the
    // PostgreSQL advisory lock below is released only when the transaction ends, and other engines
    // take no lock here.
    Transaction tx(db);
    // Two runs at once (the Server's timer and someone's menu) would both find the same
    // missing ledger rows: the second waits for the first and then finds nothing.
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("SELECT 1 FROM (SELECT pg_advisory_xact_lock(2112)) l"));
    // Order matters: lines are restored before batches are made for them, and both ledger rows are
    // posted before halves are completed, so an invoice just given both rows is not seen as having
    // one.
    r.orphanBatches = removeOrphanBatches(db);
    r.purchaseLines = restorePurchaseLines(db);
    r.issueLines = restoreIssueLines(db, &r.heldIssueLines);
    r.storeBatches = makeStoreBatches(db);
    r.pointBatches = makePointBatches(db);
    r.ledgerPairs = postMissingPairs(db, session);
    r.ledgerHalves = completeHalves(db, session);
    tx.commit();
    return r;
}

} // namespace wdx
