/*
 * Checks PostRecords, a repair pass that brings back into step the rows a half-finished save left
 * behind: point and store batches, purchase and issue lines restored from their temporary copies,
 * and the two sides of sale ledger entries. Each test builds its damage with direct SQL on top of
 * init's state, then checks the counts in the returned PostingReport and the rows that result.
 * dump snapshots every table the run writes, so a second run, or a failed one, can be compared row
 * for row with the state before it.
 */
#include "PharmacyFixture.h"
#include "PostingRun.h"
#include "SaleDesk.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// The posting run: each step puts back what a half-finished save left behind and leaves alone
// what is whole or not its business; one transaction; a second run finds nothing.
class TestPostingRun : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<PharmacyFixture>(db());
        m_fx->item("AMX", "Amoxil");
        m_fx->item("PCM", "Panadol");
        QVERIFY(m_fx->purchase("AMX", "A1", 20).isEmpty());
        QVERIFY(m_fx->purchase("PCM", "P1", 20).isEmpty());
        // Both items end init at 10 in their store batch and 10 at point 1.
        QVERIFY(m_fx->issue("AMX", "A1", 1, 10).isEmpty());
        QVERIFY(m_fx->issue("PCM", "P1", 1, 10).isEmpty());
        // The patient every sale made by the sale helper is billed to.
        m_patient = db().insertReturning(
            "insert into Patients (PName, Address) values ('Sana Ali', 'Mall Road') returning PID");
    }
    void cleanup()
    {
        m_fx.reset();
        // The fixture is released before the database it was built on.
        m_tdb.reset();
    }
    void orphanPointBatches();
    void purchaseLinesFromTheirCopy();
    void issueLinesFromTheirCopy();
    void storeAndPointBatchesMade();
    void issuedBatchWithoutPurchaseIsStable();
    void saleLedgerPairsRebuilt();
    void oneSidedLedgerRowsCompleted();
    void secondRunChangesNothing();
    void failedRunLeavesEverything();

private:
    Database& db() { return m_tdb->db(); }
    Session& session() { return m_tdb->session(); }
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params);
    }
    // Saves a one-line sale for the test patient through SaleDesk at a cost of 40 and a default
    // price of 50, and returns the invoice number; quantity 1 therefore gives a 50 ledger pair,
    // quantity 2 a 100 one.
    qint64 sale(const QString& code, const QString& batch, int qty, double stp = 50)
    {
        SaleLine l;
        l.sno = 1;
        l.code = code;
        l.name = code;
        l.batch = batch;
        l.qty = qty;
        l.stp = stp;
        l.cost = 40;
        SaleBill b;
        b.patient = m_patient;
        b.lines = {l};
        const SaleResult r = SaleDesk(db(), session(), SaleKind::Sale).save(b);
        return r.number;
    }
    // Every row of the tables the run writes, in a fixed order, as text.
    QStringList dump()
    {
        QStringList out;
        // Each query orders by its key columns so two dumps of the same data list rows
        // identically.
        for (const char* sql :
             {"select * from BatchExpIssued order by Code, Batch, IssID",
              "select * from BatchExpiry order by Code, Batch",
              "select * from Purchase order by Crd, sno",
              "select * from IssueDet order by IssNo, sno", "select * from Stock order by Code",
              "select * from StockIssued order by Code, ISSID",
              "select * from AccTransactions order by TrID"}) {
            QSqlQuery q = db().exec(QString::fromLatin1(sql));
            while (q.next()) {
                QStringList row;
                // Each row becomes its column values as text joined by |, so two dumps compare as
                // plain string lists.
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i).toString();
                out << row.join('|');
            }
        }
        return out;
    }

    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<PharmacyFixture> m_fx;
    qint64 m_patient = 0;
};

void TestPostingRun::orphanPointBatches()
{
    // Three point batches whose store batch is gone: one named by nothing, one by a purchase
    // line's copy, one by a headed issue to its point.
    for (const char* b : {"X1", "X2"})
        db().exec("insert into BatchExpIssued (SNO, IssID, Code, Batch) values (9, 1, 'AMX', ?)",
                  {QString::fromLatin1(b)});
    db().exec(
        "insert into PurchaseTemp (SNO, Crd, Code, Batch, Qty) values (1, 999, 'AMX', 'X2', 1)");
    db().exec("delete from BatchExpiry where Code = 'PCM' and Batch = 'P1'");
    db().exec("delete from Purchase where Code = 'PCM'");
    const PostingReport r = PostRecords(db(), session());
    // Only X1 goes: X2 is named by the purchase copy and P1 by the issue to point 1, even though
    // P1's store batch and purchase were deleted.
    QCOMPARE(r.orphanBatches, 1);
    QCOMPARE(m_fx->pointBatch("AMX", "X1", 1), QString("none"));
    QCOMPARE(m_fx->pointBatch("AMX", "X2", 1), QString("0/0"));
    QCOMPARE(m_fx->pointBatch("PCM", "P1", 1), QString("10/0"));
    // A whole batch is never touched.
    QCOMPARE(m_fx->pointBatch("AMX", "A1", 1), QString("10/0"));
}

void TestPostingRun::purchaseLinesFromTheirCopy()
{
    // A real PurchM header, so the copy under it counts as a line to restore.
    const qint64 headed = db().insertReturning(
        "insert into PurchM (RNDT, Dat, SID) values ('PRNDT1', '2026-03-14', 0) returning Crd");
    db().exec("insert into PurchaseTemp (SNO, Crd, RNDT, Code, Name, Batch, TP, Qty, Bon, Net,"
              " Expiry, Retail) values (1, ?, 'PRNDT1', 'AMX', 'Amoxil', 'A1', 10, 5, 1, 50,"
              " 'Dec-2029', 12)",
              {headed});
    // A copy of a card whose header is gone, and one of an item no longer kept.
    db().exec(
        "insert into PurchaseTemp (SNO, Crd, Code, Batch, Qty) values (1, 777, 'AMX', 'A1', 3)");
    const qint64 other = db().insertReturning(
        "insert into PurchM (RNDT, Dat, SID) values ('PRNDT2', '2026-03-14', 0) returning Crd");
    db().exec("insert into PurchaseTemp (SNO, Crd, Code, Batch, Qty) values (1, ?, 'GONE', 'G', 3)",
              {other});
    // Only the copy with a header and a kept item is restored, so the count is 1 and neither Crd
    // 777 nor the copy for GONE produces a Purchase line.
    const PostingReport r = PostRecords(db(), session());
    QCOMPARE(r.purchaseLines, 1);
    QCOMPARE(value("select count(*) from Purchase where Crd = ?", {headed}).toInt(), 1);
    QCOMPARE(value("select count(*) from Purchase where Crd in (777, ?)", {other}).toInt(), 0);
    // The restored line moves the store: 20 - 10 issued + 5 paid, 1 bonus.
    QCOMPARE(m_fx->store("AMX"), QString("15/1"));
    QCOMPARE(m_fx->storeBatch("AMX", "A1"), QString("15/1"));
}

void TestPostingRun::issueLinesFromTheirCopy()
{
    const qint64 headed = db().insertReturning(
        "insert into IssueM (IssDate, IssID) values ('2026-03-14', 2) returning IssNo");
    db().exec("insert into IssueDetTemp (SNO, IssNo, Code, Name, Batch, Qty)"
              " values (1, ?, 'AMX', 'Amoxil', 'A1', 4)",
              {headed});
    db().exec(
        "insert into IssueDetTemp (SNO, IssNo, Code, Batch, Qty) values (1, 888, 'AMX', 'A1', 4)");
    // The copy under IssNo 888 has no IssueM header, so only the headed line is restored.
    const PostingReport r = PostRecords(db(), session());
    QCOMPARE(r.issueLines, 1);
    QCOMPARE(value("select count(*) from IssueDet where IssNo = 888").toInt(), 0);
    // Store batch A1 drops from 10 to 6 and point 2, which had nothing before, gets the 4.
    QCOMPARE(m_fx->storeBatch("AMX", "A1"), QString("6/0"));
    QCOMPARE(m_fx->point("AMX", 2), QString("4/0"));
    QCOMPARE(m_fx->pointBatch("AMX", "A1", 2), QString("4/0"));
}

void TestPostingRun::storeAndPointBatchesMade()
{
    db().exec("delete from BatchExpiry where Code = 'AMX' and Batch = 'A1'");
    db().exec("delete from BatchExpIssued where Code = 'PCM' and Batch = 'P1'");
    // One store batch and one point batch were deleted; each is made again with the quantity left
    // after init's purchase and issue, 10.
    const PostingReport r = PostRecords(db(), session());
    QCOMPARE(r.storeBatches, 1);
    QCOMPARE(r.pointBatches, 1);
    QCOMPARE(m_fx->storeBatch("AMX", "A1"), QString("10/0"));
    QCOMPARE(m_fx->pointBatch("PCM", "P1", 1), QString("10/0"));
    // A rebuilt store batch has no expiry date to copy, so ExpDate comes back empty.
    QCOMPARE(
        value("select ExpDate from BatchExpiry where Code = 'AMX' and Batch = 'A1'").toString(),
        QString());
}

void TestPostingRun::issuedBatchWithoutPurchaseIsStable()
{
    // The purchase and the store batch are gone, the issue to point 1 stays: the point batch
    // is kept by step 1, so step 5 has nothing to make, run after run.
    db().exec("delete from Purchase where Code = 'AMX'");
    db().exec("delete from BatchExpiry where Code = 'AMX'");
    PostingReport r = PostRecords(db(), session());
    QCOMPARE(r.orphanBatches, 0);
    QCOMPARE(r.pointBatches, 0);
    const QStringList before = dump();
    r = PostRecords(db(), session());
    // The second run reports no work and leaves every written table identical.
    QCOMPARE(r.total(), 0);
    QCOMPARE(dump(), before);
    QCOMPARE(m_fx->pointBatch("AMX", "A1", 1), QString("10/0"));
}

void TestPostingRun::saleLedgerPairsRebuilt()
{
    // Session 1 is closed, running from 08:00 on the 1st to 12:00 on the 14th, and session 2 opens
    // at 12:00, so sales stamped 10:00 and 13:00 fall one in each.
    db().exec("update AccSessions set StDate = '2026-03-01', StTime = '08:00:00', Act = 0,"
              " ClDate = '2026-03-14', ClTime = '12:00:00' where SecID = 4 and SNID = 1");
    db().exec("insert into AccSessions (SNID, SecID, SecName, StDate, StTime, Act)"
              " values (2, 4, 'Pharmacy', '2026-03-14', '12:00:00', 1)");
    const qint64 morning = sale("AMX", "A1", 1);
    const qint64 afternoon = sale("PCM", "P1", 2);
    const qint64 old = sale("PCM", "P1", 1);
    const qint64 whole = sale("AMX", "A1", 1);
    db().exec("update InvM set Dat = '2026-03-14', InvTime = '10:00:00', UID = 7 where InvNo = ?",
              {morning});
    db().exec("update InvM set Dat = '2026-03-14', InvTime = '13:00:00', UID = 8 where InvNo = ?",
              {afternoon});
    // Dated before session 1 starts.
    db().exec("update InvM set Dat = '2025-01-01', InvTime = '09:00:00' where InvNo = ?", {old});
    // Strips the ledger rows from every invoice except whole, leaving three invoices to pair up.
    db().exec("delete from AccTransactions where RNDT in (select RNDT from InvM where InvNo <> ?)",
              {whole});
    const PostingReport r = PostRecords(db(), session());
    // Three pairs are rebuilt; no half-pairs existed, since each invoice lost both rows.
    QCOMPARE(r.ledgerPairs, 3);
    QCOMPARE(r.ledgerHalves, 0);
    QSqlQuery q = db().exec("select m.InvNo, a.AccTID, a.DR, a.CR, a.UID, a.SnID, a.TrDate,"
                            " a.TrTime, a.LOC, a.Description, a.PerID from AccTransactions a"
                            " join InvM m on m.RNDT = a.RNDT where m.InvNo = ? order by a.TrID",
                            {morning});
    QVERIFY(q.next());
    // The first rebuilt row is AccTID 107 with the 50 debit, the user and time stamped on the
    // invoice, session 1 because 10:00 lies inside it, LOC 11 and the patient as PerID.
    QCOMPARE(q.value(1).toInt(), 107);
    QCOMPARE(q.value(2).toDouble(), 50.0);
    QCOMPARE(q.value(4).toInt(), 7);
    QCOMPARE(q.value(5).toInt(), 1);
    QCOMPARE(q.value(6).toDate(), QDate(2026, 3, 14));
    QCOMPARE(q.value(7).toString(), QString("10:00:00"));
    QCOMPARE(q.value(8).toInt(), 11);
    QCOMPARE(q.value(9).toString(),
             QString("Cash Debited for Sale of medicine Inv # %1").arg(morning));
    QCOMPARE(q.value(10).toLongLong(), m_patient);
    QVERIFY(q.next());
    // The second row is AccTID 108 crediting the same 50.
    QCOMPARE(q.value(1).toInt(), 108);
    QCOMPARE(q.value(3).toDouble(), 50.0);
    QCOMPARE(q.value(9).toString(),
             QString("Sale of medicine Credited for Cash  Inv # %1").arg(morning));
    auto sessionOf = [&](qint64 inv) {
        return value("select max(a.SnID) from AccTransactions a join InvM m on m.RNDT = a.RNDT"
                     " where m.InvNo = ?",
                     {inv})
            .toInt();
    };
    // 13:00 falls after session 1 closes and inside session 2.
    QCOMPARE(sessionOf(afternoon), 2);
    QCOMPARE(sessionOf(old), 2); // before any session: the open one
    QCOMPARE(value("select max(a.UID) from AccTransactions a join InvM m on m.RNDT = a.RNDT"
                   " where m.InvNo = ?",
                   {afternoon})
                 .toInt(),
             8);
    // The whole invoice kept its own two rows.
    QCOMPARE(value("select count(*) from AccTransactions a join InvM m on m.RNDT = a.RNDT"
                   " where m.InvNo = ?",
                   {whole})
                 .toInt(),
             2);
}

void TestPostingRun::oneSidedLedgerRowsCompleted()
{
    const qint64 cashOnly = sale("AMX", "A1", 1);
    const qint64 salesOnly = sale("PCM", "P1", 2);
    const qint64 neutral = sale("PCM", "P1", 1);
    auto rndt = [&](qint64 inv) {
        return value("select RNDT from InvM where InvNo = ?", {inv}).toString();
    };
    // cashOnly keeps only its 107 row and salesOnly only its 108 row; neutral keeps its 107 row
    // with both amounts zeroed next.
    db().exec("delete from AccTransactions where RNDT = ? and AccTID = 108", {rndt(cashOnly)});
    db().exec("delete from AccTransactions where RNDT = ? and AccTID = 107", {rndt(salesOnly)});
    db().exec("delete from AccTransactions where RNDT = ? and AccTID = 108", {rndt(neutral)});
    db().exec("update AccTransactions set DR = 0, CR = 0 where RNDT = ?", {rndt(neutral)});
    // Marks the surviving cashOnly row with session 5 and user 9 so the checks below can see that
    // the new half copies them from its partner.
    db().exec("update AccTransactions set SnID = 5, UID = 9 where RNDT = ?", {rndt(cashOnly)});
    const PostingReport r = PostRecords(db(), session());
    // Two halves are added; neutral's zeroed row is left alone, still one row.
    QCOMPARE(r.ledgerHalves, 2);
    QCOMPARE(r.ledgerPairs, 0);
    QSqlQuery q = db().exec("select AccTID, RefID, DR, CR, Description, SnID, UID, LOC"
                            " from AccTransactions where RNDT = ? order by TrID",
                            {rndt(cashOnly)});
    QVERIFY(q.next());
    // The second row by TrID is the new 108 half: it points to 107 through RefID, credits 50 and
    // carries SnID 5, UID 9 and LOC 11 from its partner.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 108);
    QCOMPARE(q.value(1).toInt(), 107);
    QCOMPARE(q.value(3).toDouble(), 50.0);
    QCOMPARE(q.value(4).toString(),
             QString("Sale of medicine Credited for Cash  Inv # %1").arg(cashOnly));
    QCOMPARE(q.value(5).toInt(), 5);
    QCOMPARE(q.value(6).toInt(), 9);
    QCOMPARE(q.value(7).toInt(), 11);
    q = db().exec("select AccTID, DR, Description from AccTransactions where RNDT = ?"
                  " and AccTID = 107",
                  {rndt(salesOnly)});
    QVERIFY(q.next());
    // salesOnly sold 2 at 50, so its rebuilt debit is 100.
    QCOMPARE(q.value(1).toDouble(), 100.0);
    QCOMPARE(q.value(2).toString(),
             QString("Cash debited against Sale of medicine Inv # %1").arg(salesOnly));
    QCOMPARE(value("select count(*) from AccTransactions where RNDT = ?", {rndt(neutral)}).toInt(),
             1);
}

void TestPostingRun::secondRunChangesNothing()
{
    // A bit of everything at once, then the run twice.
    sale("AMX", "A1", 1);
    const qint64 lost = sale("PCM", "P1", 1);
    db().exec("delete from AccTransactions where RNDT = (select RNDT from InvM where InvNo = ?)",
              {lost});
    db().exec("insert into BatchExpIssued (SNO, IssID, Code, Batch) values (9, 2, 'AMX', 'X1')");
    db().exec("delete from BatchExpiry where Code = 'PCM'");
    const qint64 headed = db().insertReturning(
        "insert into IssueM (IssDate, IssID) values ('2026-03-14', 3) returning IssNo");
    db().exec("insert into IssueDetTemp (SNO, IssNo, Code, Name, Batch, Qty)"
              " values (1, ?, 'AMX', 'Amoxil', 'A1', 2)",
              {headed});
    // At least four repairs: the lost ledger pair, X1 at point 2 which nothing names, the PCM
    // store batch, and the headed issue line.
    const PostingReport first = PostRecords(db(), session());
    QVERIFY(first.total() >= 4);
    const QStringList after = dump();
    const PostingReport second = PostRecords(db(), session());
    // The first run left nothing to repair, so the second reports zero and the dump matches.
    QCOMPARE(second.total(), 0);
    QCOMPARE(dump(), after);
}

void TestPostingRun::failedRunLeavesEverything()
{
    // Step 1 removes a batch, step 6 then fails (no open period): nothing stays done.
    db().exec("insert into BatchExpIssued (SNO, IssID, Code, Batch) values (9, 1, 'AMX', 'X1')");
    const qint64 lost = sale("PCM", "P1", 1);
    db().exec("delete from AccTransactions where RNDT = (select RNDT from InvM where InvNo = ?)",
              {lost});
    // With every period closed the run throws DbError, and the unchanged dump shows that the
    // orphan removal done before the throw was undone with the rest.
    db().exec("update AccPeriod set Stat = 0");
    const QStringList before = dump();
    QVERIFY_THROWS_EXCEPTION(DbError, PostRecords(db(), session()));
    QCOMPARE(dump(), before);
    db().exec("update AccPeriod set Stat = 1");
    // With a period open again the same two repairs go through, one orphan and one ledger pair.
    const PostingReport r = PostRecords(db(), session());
    QCOMPARE(r.orphanBatches, 1);
    QCOMPARE(r.ledgerPairs, 1);
}

WARDEX_TEST_MAIN(TestPostingRun)
#include "tst_posting_run.moc"
