/*
 * Fills the pharmacy tables with generated stock movements using set-based SQL in one transaction,
 * with no row-by-row loop. A helper table PdSeq of the numbers 1..N drives every bulk insert. Sale
 * lines are drawn first into PdSale. The issue needs in PdNeed are then summed from those sales,
 * and purchases are sized from the needs, so each document is covered by the one before it. The
 * per-line totals triggers are off while lines go in. Once the helper tables are dropped, the
 * triggers are recreated and the stock model's refresh rebuilds the stored quantities before the
 * commit.
 */
#include "PharmacyData.h"

#include "BatchExpiryDay.h"

#include "Database.h"
#include "StockModel.h"
#include "StockTotals.h"

#include <QDate>

namespace wdx {

void PharmacyData::run(Database& db) const
{
    auto say = [this](const char* what) {
        if (progress)
            progress(what);
    };
    const qint64 n = std::max<qint64>(items, 100);
    const qint64 sales = std::max<qint64>(lines * 7 / 10, 10);
    const qint64 best = std::max<qint64>(n / 100, 1);
    // Every document is dated on this one fixed day.
    const QDate day(2026, 3, 1);
    Transaction tx(db);
    // Lines go in without the per-line totals triggers; the refresh at the end makes the totals
    // from the lines and the triggers come back.
    dropStockTotalsTriggers(db);

    say("numbers");
    // PdSeq must reach both the item count and the sale-line count, because both are selected from
    // it with "n <= ?".
    const qint64 seqTop = std::max(n, sales);
    db.exec(QStringLiteral("CREATE TABLE PdSeq (n BIGINT PRIMARY KEY)"));
    db.exec(QStringLiteral("insert into PdSeq (n) WITH RECURSIVE s(n) AS (select 1 union all "
                           "select n + 1 from s where n < ?) select n from s"),
            {seqTop});

    say("makers, suppliers, items");
    db.exec(QStringLiteral("insert into Company (ID, Name, Address, Contact, SHTName)"
                           " select n, 'Maker ' || n, 'Industrial Area', '00', 'M' || n"
                           " from PdSeq where n <= 50"));
    db.exec(QStringLiteral("insert into Supplier (SID, Name, Address, Contact, Balance, ACCTID)"
                           " select n, 'Supplier ' || n, 'Market Road', ' ', 0, 104"
                           " from PdSeq where n <= 20"));
    // The item code is the number as text. Prices vary with n % 50 and n % 40, and cmp is 1 + n %
    // 50, which always names one of the 50 makers inserted just above.
    db.exec(QStringLiteral("insert into Stock (Code, SNO, Name, Packing, Retail, TP, Cost, cmp,"
                           " CmpSNO) select CAST(n AS TEXT), n, 'Item ' || n, '1x10',"
                           " 100 + n % 50, 80 + n % 40, 76 + n % 40, 1 + n % 50, n"
                           " from PdSeq where n <= ?"),
            {n});
    // Cross-joining with the two-row set {1, 2} gives every item exactly two batches, B1 and B2,
    // both expiring Dec-2028.
    db.exec(QStringLiteral("insert into BatchExpiry (SNO, Code, Batch, Retail, TP, ExpDate,"
                           " ExpiryDay) select b.k, s.Code, 'B' || b.k, s.Retail, s.TP, 'Dec-2028',"
                           " ? from Stock s, (select n as k from PdSeq where n <= 2) b"),
            {expiryDay(QStringLiteral("Dec-2028"))});
    // Patients are only invented when the table is empty. Invoices then take patient firstPatient
    // + n % patients, spreading them over the existing count.
    if (db.scalar(QStringLiteral("select count(*) from Patients")).toLongLong() == 0)
        db.exec(QStringLiteral("insert into Patients (PName) select 'Patient ' || n from PdSeq"
                               " where n <= 1000"));
    const qint64 firstPatient =
        db.scalar(QStringLiteral("select min(PID) from Patients")).toLongLong();
    const qint64 patients = db.scalar(QStringLiteral("select count(*) from Patients")).toLongLong();

    // Sale lines first (five to an invoice): they decide what must be issued and bought.
    say("sales");
    db.exec(QStringLiteral("CREATE TABLE PdSale (k BIGINT PRIMARY KEY, Code TEXT, Batch TEXT,"
                           " Qty INTEGER, Units INTEGER)"));
    // Even k draws its item from 1..best and odd k from 1..n, so half the lines fall on the
    // best-sellers. The batch alternates as 'B' || (1 + k % 2). When the item is a multiple of 3
    // and k is a multiple of 4, the line sells loose units instead of a pack. For example, k = 4
    // with item 3 gives Qty 0 and Units 1 + 4 % 7 = 5.
    db.exec(QStringLiteral("insert into PdSale (k, Code, Batch, Qty, Units)"
                           " select x.k, CAST(x.item AS TEXT), 'B' || (1 + x.k % 2),"
                           " CASE WHEN x.item % 3 = 0 AND x.k % 4 = 0 THEN 0 ELSE 1 END,"
                           " CASE WHEN x.item % 3 = 0 AND x.k % 4 = 0 THEN 1 + x.k % 7 ELSE 0 END"
                           " from (select n as k, CASE WHEN n % 2 = 0 THEN 1 + (n * 7919) % ?"
                           " ELSE 1 + (n * 104729) % ? END as item from PdSeq where n <= ?) x"),
            {best, n, sales});
    // There is one header per five lines, rounded up: 70000 lines need 14000 invoices, and 12
    // lines need (12 + 4) / 5 = 3.
    db.exec(QStringLiteral("insert into InvM (RNDT, Dat, InvTime, PID, Total, Net, Rec)"
                           " select 'S' || n, ?,"
                           " '10:00:00', ? + n % ?, 0, 0, 0 from PdSeq where n <= ?"),
            {day, firstPatient, patients, (sales + 4) / 5});
    const qint64 firstInv = db.scalar(QStringLiteral("select min(InvNo) from InvM")).toLongLong();
    db.exec(QStringLiteral("insert into Invoice (InvNo, sno, Code, name, Batch, STP, Qty, Units,"
                           " Pack, Net) select ? + (k - 1) / 5, 1 + (k - 1) % 5, Code, 'Item ' ||"
                           " Code, Batch, 100, Qty, Units, 10, 100 from PdSale"),
            {firstInv});
    // A sale return for one line in fifty.
    db.exec(QStringLiteral("insert into InvR (RNDT, Dat, InvTime, PID, Net)"
                           " select 'R' || n, ?,"
                           " '11:00:00', ? + n % ?, 0 from PdSeq where n <= ?"),
            {day, firstPatient, patients, std::max<qint64>(sales / 50, 1)});
    // Return line k (a multiple of 50) goes to header firstRet + k / 50 - 1: k = 50 goes to the
    // first return, and k = 100 to the second.
    const qint64 firstRet = db.scalar(QStringLiteral("select min(InvNo) from InvR")).toLongLong();
    db.exec(QStringLiteral("insert into InvoiceR (InvNo, sno, Code, name, Batch, STP, Qty, Units,"
                           " Pack, Net) select ? + k / 50 - 1, 1, Code, 'Item ' || Code, Batch,"
                           " 100, Qty, Units, 10, 100 from PdSale where k % 50 = 0"),
            {firstRet});

    // Issues to point 1 cover the sales of each batch with two packs to spare; points 2 and 3
    // get five packs of every tenth item, and point 2 returns one and consumes one.
    say("issues");
    db.exec(QStringLiteral("CREATE TABLE PdNeed (Code TEXT, Batch TEXT, IssID INTEGER,"
                           " Packs BIGINT)"));
    // Packs for point 1 are the packs sold, plus the loose units rounded up to packs of 10, plus 2
    // spare. For example, Qty 3 and Units 12 give 3 + 2 + 2 = 7.
    db.exec(QStringLiteral("insert into PdNeed select Code, Batch, 1,"
                           " SUM(Qty) + (SUM(Units) + 9) / 10 + 2 from PdSale"
                           " group by Code, Batch"));
    // The double CAST turns the text code back into a number so that every tenth item is chosen,
    // with both of its batches.
    db.exec(QStringLiteral(
        "insert into PdNeed select b.Code, b.Batch, p.n, 5 from BatchExpiry b,"
        " PdSeq p where p.n in (2, 3) and CAST(CAST(b.Code AS TEXT) AS INTEGER) % 10 = 0"));
    db.exec(QStringLiteral("insert into IssueM (IssDate, IssID) select ?, n from PdSeq"
                           " where n <= 3"),
            {day});
    // Detail rows reach their header through IssID, and ROW_NUMBER numbers the lines separately
    // within each point.
    db.exec(QStringLiteral("insert into IssueDet (sno, IssNo, Code, name, Batch, Qty)"
                           " select ROW_NUMBER() OVER (PARTITION BY d.IssID ORDER BY d.Code,"
                           " d.Batch), m.IssNo, d.Code, 'Item ' || d.Code, d.Batch, d.Packs"
                           " from PdNeed d JOIN IssueM m ON m.IssID = d.IssID"));
    // The return and the consumption at point 2 attach to the header just inserted, found through
    // max(IRNo) and max(CSNo). Each takes one pack from the five issued, which leaves three.
    db.exec(QStringLiteral("insert into IssRm (IRDate, IssID) values (?, 2)"), {day});
    db.exec(QStringLiteral("insert into IssRetDet (sno, IRNo, Code, name, Batch, Qty)"
                           " select ROW_NUMBER() OVER (ORDER BY d.Code, d.Batch),"
                           " (select max(IRNo) from IssRm), d.Code, 'Item ' || d.Code, d.Batch, 1"
                           " from PdNeed d where d.IssID = 2"));
    db.exec(QStringLiteral("insert into ConsM (CSDate, IssID) values (?, 2)"), {day});
    db.exec(QStringLiteral("insert into ConsumeDet (CSNo, sno, Code, name, Batch, Qty, Units)"
                           " select (select max(CSNo) from ConsM), ROW_NUMBER() OVER (ORDER BY"
                           " d.Code, d.Batch), d.Code, 'Item ' || d.Code, d.Batch, 1, 0"
                           " from PdNeed d where d.IssID = 2"));

    // Purchases cover the issues with ten packs to spare and a bonus pack in five; one card per
    // supplier. Every fiftieth batch goes back one pack.
    say("purchases");
    db.exec(QStringLiteral("insert into PurchM (RNDT, Dat, SID) select 'P' || n, ?, n from PdSeq"
                           " where n <= 20"),
            {day});
    // A batch's card is the lowest Crd plus code % 20, so each of the 20 supplier cards gets its
    // share. The quantity is the summed need plus 10. The LEFT JOIN with COALESCE gives batches
    // that nobody needs just the 10 spare packs. Items whose code is a multiple of 5 get one bonus
    // pack.
    db.exec(QStringLiteral(
        "insert into Purchase (Crd, sno, Code, name, Batch, Expiry, Retail, TP, Cost, Qty, Bon,"
        " Net) select (select min(Crd) from PurchM) + CAST(CAST(b.Code AS TEXT) AS INTEGER) % 20,"
        " ROW_NUMBER() OVER (PARTITION BY CAST(CAST(b.Code AS TEXT) AS INTEGER) % 20 ORDER BY "
        "b.Code, b.Batch),"
        " b.Code, 'Item ' || b.Code, b.Batch, 'Dec-2028', b.Retail, b.TP, b.TP,"
        " COALESCE(n.Packs, 0) + 10, CASE WHEN CAST(CAST(b.Code AS TEXT) AS INTEGER) % 5 = 0 THEN "
        "1 ELSE 0 "
        "END, 0"
        " from BatchExpiry b LEFT JOIN (select Code, Batch, SUM(Packs) as Packs from PdNeed"
        " group by Code, Batch) n ON n.Code = CAST(b.Code AS TEXT)"
        " AND n.Batch = CAST(b.Batch AS TEXT)"));
    db.exec(QStringLiteral("insert into PRetM (RNDT, Dat, SID) values ('PRETURN0000000000001',"
                           " ?, 1)"),
            {day});
    // Only items whose code is a multiple of 50 return one pack per batch, all on the single
    // return card for supplier 1.
    db.exec(QStringLiteral("insert into PReturn (Crd, sno, Code, name, Batch, Qty, Bon, Net)"
                           " select (select max(Crd) from PRetM), ROW_NUMBER() OVER (ORDER BY"
                           " Code, Batch), Code, 'Item ' || Code, Batch, 1, 0, 0 from BatchExpiry"
                           " where CAST(CAST(Code AS TEXT) AS INTEGER) % 50 = 0"));

    say("quantity rows");
    // There is one row per item at each point that receives it. Pack 10 at point 1 for codes
    // divisible by 3 matches the sale lines that sold loose units.
    db.exec(
        QStringLiteral("insert into StockIssued (ISSID, Code, Name, Packing, Retail, CDisc,"
                       " TP, Disc, Cost, Stax, Pack, Location)"
                       " select d.IssID, s.Code, s.Name, s.Packing, s.Retail, s.CDisc, s.TP,"
                       " s.Disc, s.Cost, s.Stax, CASE WHEN d.IssID = 1 AND"
                       " CAST(CAST(s.Code AS TEXT) AS INTEGER) % 3 = 0 THEN 10 ELSE 1 END, 'ABC'"
                       " from (select distinct Code, IssID from PdNeed) d"
                       " JOIN Stock s ON s.Code = d.Code"));
    db.exec(QStringLiteral("insert into BatchExpIssued (SNO, IssID, Code, Batch)"
                           " select ROW_NUMBER() OVER (PARTITION BY Code, IssID ORDER BY Batch),"
                           " IssID, Code, Batch from PdNeed"));
    // The helper tables are dropped inside the transaction, so they never survive a commit.
    for (const char* t : {"PdSale", "PdNeed", "PdSeq"})
        db.exec(QStringLiteral("DROP TABLE ") + QLatin1String(t));

    say("stored quantities");
    // The triggers must exist again before the refresh and the commit, so that later movements
    // keep the totals current.
    createStockTotalsTriggers(db);
    StockModel model(db);
    model.refreshStore();
    model.refreshPoint(0);
    tx.commit();
    // Fresh statistics for the planner; on PostgreSQL only the pharmacy's own tables (a plain
    // ANALYZE walks every schema of the cluster).
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("ANALYZE Stock, BatchExpiry, StockIssued, BatchExpIssued,"
                               " StockTotals, Purchase, PReturn, IssueDet, IssRetDet, Invoice,"
                               " InvoiceR, ConsumeDet, InvM, InvR, IssueM, IssRm, ConsM"));
    else
        db.exec(QStringLiteral("ANALYZE"));
}

} // namespace wdx
