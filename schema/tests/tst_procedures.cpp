/*
 * Tests the stock, equipment and statement procedures by writing the fewest rows they read, then
 * checking the quantities they store. The anonymous-namespace helpers insert an item, a purchase
 * with its batch row, an issue to a point with that point's item and batch rows, and a sale or
 * return under a new patient. atPoint reads back a point's packs and loose units. Each test builds
 * its own TestDatabase and calls the procedures, sometimes twice. It then compares the stored
 * values with hand-worked figures and with the views that read the same movements.
 */
#include "Database.h"
#include "EquipmentQuantities.h"
#include "SchemaFixture.h"
#include "Statements.h"
#include "StockQuantities.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QDate>
#include <QSqlQuery>

using namespace wdx;
using namespace wdx::test;

// The server procedures: stock recomputation in the store, by batch and at issue points,
// equipment store quantity, and the statements' work tables.
class TestProcedures : public QObject {
    Q_OBJECT
private slots:
    void storeQuantitiesFollowPurchasesAndIssues();
    // QtTest runs the next slot once for each row added here.
    void pointQuantityBorrowsUnitsFromPacks_data();
    void pointQuantityBorrowsUnitsFromPacks();
    void batchAtPointUsesPointPackSize();
    void recomputationWithoutMovementsIsZero();
    void unknownItemChangesNothing();
    void runsInsideCallersTransaction();
    void equipmentStoreQuantity();
    void balanceSheetAddsUp();
};

namespace {

// A single date shared by every row these tests insert.
const QDate kDay(2026, 3, 14);

// The item gets SNO 1 and a name equal to its code; every other Stock column keeps its default.
void item(Database& db, const QString& code)
{
    db.exec("insert into Stock (Code, SNO, Name) values (?, 1, ?)", {code, code});
}

void purchase(Database& db, const QString& code, const QString& batch, int qty, int bon)
{
    // The counter is static, so each purchase header gets its own RNDT (P1, P2, …) across all
    // tests in the run.
    static int key = 0;
    const qint64 crd =
        db.insertReturning("insert into PurchM (RNDT, Dat, SID) values (?, ?, 0) returning Crd",
                           {QStringLiteral("P%1").arg(++key), kDay});
    db.exec("insert into Purchase (Crd, sno, Code, Batch, Qty, Bon) values (?, 1, ?, ?, ?, ?)",
            {crd, code, batch, qty, bon});
    // A batch row is added only the first time a code and batch are bought, so buying the same
    // batch twice reuses it.
    db.exec("insert into BatchExpiry (Code, Batch) select ?, ? where not exists"
            " (select 1 from BatchExpiry where Code = ? and Batch = ?)",
            {code, batch, code, batch});
}

void issue(Database& db, const QString& code, const QString& batch, int point, int qty, int pack)
{
    const qint64 no = db.insertReturning(
        "insert into IssueM (IssDate, IssID) values (?, ?) returning IssNo", {kDay, point});
    db.exec("insert into IssueDet (sno, IssNo, Code, Batch, Qty) values (1, ?, ?, ?, ?)",
            {no, code, batch, qty});
    // The first issue of a code to a point fixes that point's pack size; later issues leave the
    // stored pack unchanged.
    db.exec("insert into StockIssued (ISSID, Code, Pack) select ?, ?, ? where not exists"
            " (select 1 from StockIssued where Code = ? and ISSID = ?)",
            {point, code, pack, code, point});
    db.exec("insert into BatchExpIssued (IssID, Code, Batch) select ?, ?, ? where not exists"
            " (select 1 from BatchExpIssued where Code = ? and Batch = ? and IssID = ?)",
            {point, code, batch, code, batch, point});
}

qint64 patient(Database& db)
{
    return db.insertReturning("insert into Patients (PName) values ('Sana') returning PID");
}

// Any table name other than "Invoice" is written under an InvR header, as a return. Each call adds
// a fresh patient and a new RNDT (S1, S2, …).
void sale(Database& db, const QString& table, const QString& code, const QString& batch, int qty,
          int units, int pack)
{
    static int key = 0;
    const QString header = table == "Invoice" ? "InvM" : "InvR";
    const qint64 no = db.insertReturning("insert into " + header +
                                             " (RNDT, Dat, PID) values (?, ?, ?) returning InvNo",
                                         {QStringLiteral("S%1").arg(++key), kDay, patient(db)});
    db.exec("insert into " + table +
                " (InvNo, sno, Code, Batch, Qty, Units, Pack) values (?, 1, ?, ?, ?, ?, ?)",
            {no, code, batch, qty, units, pack});
}

QPair<int, int> atPoint(Database& db, const QString& code, int point)
{
    // Qty is read as the point's whole packs and Units as its loose units.
    QSqlQuery q =
        db.exec("select Qty, Units from StockIssued where Code = ? and ISSID = ?", {code, point});
    q.next();
    return {q.value(0).toInt(), q.value(1).toInt()};
}

} // namespace

void TestProcedures::storeQuantitiesFollowPurchasesAndIssues()
{
    TestDatabase t;
    Database& db = t.db();
    item(db, "AMX");
    purchase(db, "AMX", "A", 10, 2);
    purchase(db, "AMX", "B", 5, 0);
    UpdateQty(db, "AMX");
    // Lower-case code and batch still update the 'AMX'/'A' row, as the 10/2 check below shows, so
    // these procedures match without regard to case.
    UpdateBatchQtyM(db, "amx", "a");
    UpdateBatchQtyM(db, "AMX", "B");
    // 10 + 5 packs bought gives 15. The 2 bonus packs are kept separately in Bonus.
    QCOMPARE(db.scalar("select Qty from Stock").toInt(), 15);
    QCOMPARE(db.scalar("select Bonus from Stock").toInt(), 2);
    QCOMPARE(db.scalar("select Qty || '/' || Bon from BatchExpiry where Batch = 'A'").toString(),
             QString("10/2"));
    QCOMPARE(db.scalar("select Qty || '/' || Bon from BatchExpiry where Batch = 'B'").toString(),
             QString("5/0"));

    // Issued packs leave the store; the stored values always equal the views' figures.
    issue(db, "AMX", "A", 1, 4, 10);
    // Issuing 4 packs from batch A leaves 15 - 4 = 11 in the store and 10 - 4 = 6 in batch A.
    UpdateQty(db, "AMX");
    UpdateBatchQtyM(db, "AMX", "A");
    QCOMPARE(db.scalar("select Qty from Stock").toInt(), 11);
    QCOMPARE(db.scalar("select Qty from BatchExpiry where Batch = 'A'").toInt(), 6);
    // These views compute the same quantities straight from the movements.
    QCOMPARE(db.scalar("select NetQty from QryNetQty where code = 'AMX'").toInt(), 11);
    QCOMPARE(db.scalar("select NetQty from QB1NetQty where code = 'AMX' and batch = 'A'").toInt(),
             6);
}

void TestProcedures::pointQuantityBorrowsUnitsFromPacks_data()
{
    QTest::addColumn<int>("pack");
    QTest::addColumn<int>("issued");
    QTest::addColumn<int>("soldPacks");
    QTest::addColumn<int>("soldUnits");
    QTest::addColumn<int>("returnedUnits");
    QTest::addColumn<int>("consumedUnits");
    QTest::addColumn<int>("packs");
    QTest::addColumn<int>("units");
    // Each row gives the pack size, packs issued, packs and units sold, units returned and units
    // consumed, then the expected packs and units. Here 3 packs of 10 make 30 units; selling 3
    // leaves 27, that is 2 packs and 7 units.
    QTest::newRow("loose units sold") << 10 << 3 << 0 << 3 << 0 << 0 << 2 << 7;
    // 30 + 12 = 42 units is kept as 3 packs and 12 loose units, not 4 and 2, because returned
    // units are not packed back up.
    QTest::newRow("returned units stay loose") << 10 << 3 << 0 << 0 << 12 << 0 << 3 << 12;
    QTest::newRow("a whole pack of units") << 10 << 3 << 0 << 10 << 0 << 0 << 2 << 0;
    // One pack sold leaves 2 packs. The 11 units then use up both remaining packs, 20 - 11 = 9,
    // leaving 0 packs and 9 units.
    QTest::newRow("more than a pack") << 10 << 3 << 1 << 11 << 0 << 0 << 0 << 9;
    // 2 packs of 6 make 12 units; 4 consumed leaves 8, that is 1 pack and 2 units. The last row
    // works the same way: 5 packs less 2 packs less 5 units plus 5 units gives 3 packs and 0
    // units.
    QTest::newRow("consumed at the point") << 6 << 2 << 0 << 0 << 0 << 4 << 1 << 2;
    QTest::newRow("sold and returned") << 10 << 5 << 2 << 5 << 5 << 0 << 3 << 0;
}

void TestProcedures::pointQuantityBorrowsUnitsFromPacks()
{
    QFETCH(int, pack);
    QFETCH(int, issued);
    QFETCH(int, soldPacks);
    QFETCH(int, soldUnits);
    QFETCH(int, returnedUnits);
    QFETCH(int, consumedUnits);
    QFETCH(int, packs);
    QFETCH(int, units);
    TestDatabase t;
    Database& db = t.db();
    item(db, "SYR");
    purchase(db, "SYR", "S1", 20, 0);
    issue(db, "SYR", "S1", 1, issued, pack);
    // A sale is written only when something is sold, so no empty invoice reaches the procedure.
    if (soldPacks || soldUnits)
        sale(db, "Invoice", "SYR", "S1", soldPacks, soldUnits, pack);
    if (returnedUnits)
        sale(db, "InvoiceR", "SYR", "S1", 0, returnedUnits, pack);
    if (consumedUnits) {
        const qint64 no = db.insertReturning(
            "insert into ConsM (CSDate, IssID) values (?, 1) returning CSNo", {kDay});
        db.exec("insert into ConsumeDet (CSNo, sno, Code, Batch, Qty, Units)"
                " values (?, 1, 'SYR', 'S1', 0, ?)",
                {no, consumedUnits});
    }
    // Both the point's item row and its batch row are recomputed, and both must end with the same
    // pair.
    ChkQtyIssue(db, "SYR", 1);
    ChkQtyIssueBatch(db, "SYR", 1, "S1");
    QCOMPARE(atPoint(db, "SYR", 1), qMakePair(packs, units));
    QSqlQuery q = db.exec("select Qty, Units from BatchExpIssued where Code = 'SYR'");
    QVERIFY(q.next());
    QCOMPARE(qMakePair(q.value(0).toInt(), q.value(1).toInt()), qMakePair(packs, units));
    // The view that the sale screen reads agrees with the stored row.
    QCOMPARE(db.scalar("select TUnits from QBatchIssPack where Code = 'SYR'").toInt(),
             packs * pack + units);
}

void TestProcedures::batchAtPointUsesPointPackSize()
{
    // Two batches at a point, each recomputed on its own; sales at point 1 do not touch point 2.
    TestDatabase t;
    Database& db = t.db();
    item(db, "INS");
    purchase(db, "INS", "X", 10, 0);
    purchase(db, "INS", "Y", 10, 0);
    issue(db, "INS", "X", 1, 2, 5);
    issue(db, "INS", "Y", 1, 1, 5);
    issue(db, "INS", "Y", 2, 4, 5);
    // After this sale of 2 units of Y, the point-1 batch holds 1 pack of 5 less 2 units, that is 0
    // packs and 3 units. Point 2 keeps its 4 packs.
    sale(db, "Invoice", "INS", "Y", 0, 2, 5);
    for (const char* batch : {"X", "Y"})
        for (int point : {1, 2})
            ChkQtyIssueBatch(db, "INS", point, batch);
    ChkQtyIssue(db, "INS", 1);
    ChkQtyIssue(db, "INS", 2);
    const auto batchAt = [&](const char* batch, int point) {
        QSqlQuery q = db.exec("select Qty, Units from BatchExpIssued where Code = 'INS' and"
                              " Batch = ? and IssID = ?",
                              {QString(batch), point});
        q.next();
        return qMakePair(q.value(0).toInt(), q.value(1).toInt());
    };
    QCOMPARE(batchAt("X", 1), qMakePair(2, 0));
    QCOMPARE(batchAt("Y", 1), qMakePair(0, 3));
    QCOMPARE(batchAt("Y", 2), qMakePair(4, 0));
    // Point 1's total adds X's 2 packs to Y's 0 packs and 3 units.
    QCOMPARE(atPoint(db, "INS", 1), qMakePair(2, 3));
    QCOMPARE(atPoint(db, "INS", 2), qMakePair(4, 0));
}

void TestProcedures::recomputationWithoutMovementsIsZero()
{
    TestDatabase t;
    Database& db = t.db();
    item(db, "ZIN");
    // Stale non-zero figures with no movements behind them must be overwritten with zero, not
    // added to.
    db.exec("update Stock set Qty = 9, Bonus = 9");
    db.exec("insert into BatchExpiry (Code, Batch, Qty, Bon) values ('ZIN', 'Z', 4, 4)");
    db.exec("insert into StockIssued (ISSID, Code, Qty, Units, Pack) values (1, 'ZIN', 3, 3, 10)");
    db.exec(
        "insert into BatchExpIssued (IssID, Code, Batch, Qty, Units) values (1, 'ZIN', 'Z', 2, 2)");
    UpdateQty(db, "ZIN");
    UpdateBatchQtyM(db, "ZIN", "Z");
    ChkQtyIssue(db, "ZIN", 1);
    ChkQtyIssueBatch(db, "ZIN", 1, "Z");
    QCOMPARE(db.scalar("select Qty + Bonus from Stock").toInt(), 0);
    QCOMPARE(db.scalar("select Qty + Bon from BatchExpiry").toInt(), 0);
    QCOMPARE(atPoint(db, "ZIN", 1), qMakePair(0, 0));
    QCOMPARE(db.scalar("select Qty + Units from BatchExpIssued").toInt(), 0);
}

void TestProcedures::unknownItemChangesNothing()
{
    TestDatabase t;
    Database& db = t.db();
    populate(db);
    const auto total = [&] {
        return db
            .scalar("select (select sum(Qty) from Stock) + (select sum(Qty) from BatchExpiry)"
                    " + (select sum(Qty) from StockIssued) + (select sum(Qty) from"
                    " BatchExpIssued)")
            .toInt();
    };
    const int before = total();
    // Code "NONE", batch "NOBATCH" and point 3 have no rows in the populated data, so none of
    // these calls may change any stored quantity.
    UpdateQty(db, "NONE");
    UpdateBatchQtyM(db, "PCM", "NOBATCH");
    ChkQtyIssue(db, "PCM", 3);
    ChkQtyIssueBatch(db, "NONE", 1, "B1");
    QCOMPARE(total(), before);
}

void TestProcedures::runsInsideCallersTransaction()
{
    TestDatabase t;
    Database& db = t.db();
    item(db, "TAB");
    {
        // The scope ends without a commit, and the check below shows that UpdateQty's write is
        // undone along with the purchase.
        Transaction tx(db);
        purchase(db, "TAB", "T", 7, 0);
        UpdateQty(db, "TAB");
        // rolled back with the purchase
    }
    QCOMPARE(db.scalar("select Qty from Stock").toInt(), 0);
    QCOMPARE(db.scalar("select count(*) from Purchase").toInt(), 0);
}

void TestProcedures::equipmentStoreQuantity()
{
    TestDatabase t;
    Database& db = t.db();
    populate(db); // 4 bought, 1 issued to section 1
    // The populated 4 bought and 1 issued are joined by 1 returned, 2 more issued and 1 taken out.
    // The store holds 4 - 3 + 1 = 2, because the item taken out is counted only against the
    // section.
    db.exec("insert into EQReturn (RID, SNO, FID, ScID, Qty, RDate) values (1, 1, 1, 1, 1, ?)",
            {kDay});
    db.exec("insert into EQIssued (IssID, SNO, FID, ScID, Qty, IssDate) values (2, 1, 1, 1, 2, ?)",
            {kDay});
    db.exec("insert into EQOut (OtID, SNO, FID, ScID, Qty, ODate) values (1, 1, 1, 1, 1, ?)",
            {kDay});
    EquipmentQty(db, 1);
    QCOMPARE(db.scalar("select Qty from EQAssets where FID = 1").toInt(), 2);
    QCOMPARE(db.scalar("select Qty from QEqSummary where FID = 1").toInt(), 2);
    // In the section: 3 issued, 1 returned, 1 withdrawn.
    QCOMPARE(db.scalar("select NQty from QEqSecSummary where FID = 1 and ScID = 1").toInt(), 1);
    // An asset id with no rows is called only to show that the procedure completes.
    EquipmentQty(db, 99);
}

void TestProcedures::balanceSheetAddsUp()
{
    TestDatabase t;
    Database& db = t.db();
    // Capital paid in, a purchase on credit, cash sales, salaries due: every pair balanced.
    const struct {
        int dr, cr;
        double amount;
    } pairs[] = {{107, 101, 10000}, {136, 104, 2500}, {107, 108, 4000}, {138, 137, 3000},
                 {104, 107, 1000},  {135, 107, 0},    {140, 107, 700}};
    // Each pair writes a debit row on the first account and a matching credit row on the second,
    // so total DR always equals total CR.
    for (const auto& p : pairs) {
        db.exec("insert into AccTransactions (AccTID, RefID, LOC, TrDate, DR, CR) values"
                " (?, ?, 0, ?, ?, 0)",
                {p.dr, p.cr, kDay, p.amount});
        db.exec("insert into AccTransactions (AccTID, RefID, LOC, TrDate, DR, CR) values"
                " (?, ?, 0, ?, 0, ?)",
                {p.cr, p.dr, kDay, p.amount});
    }
    BalSheet(db);
    // The figures below would be doubled if the second call added to the first.
    BalSheet(db); // rebuilt, not added to
    QCOMPARE(db.scalar("select drcr from incomestmt where AccTID = 108").toDouble(), 4000.0);
    QCOMPARE(db.scalar("select sum(drcr) from incomestmt where AccHID = 5").toDouble(), 5500.0);
    const double assets = db.scalar("select sum(dr) from BalanceSheet where AccHID = 1").toDouble();
    const double rest =
        db.scalar("select sum(cr) from BalanceSheet where AccHID in (2, 3)").toDouble();
    // Assets must come to 10000 + 4000 - 1000 = 13000, and the credit side must equal them.
    QCOMPARE(assets, 10000.0 + 4000.0 - 1000.0);
    QCOMPARE(rest, assets);
    QCOMPARE(db.scalar("select cr from BalanceSheet where AccTID = 0").toDouble(), -1500.0);
}

WARDEX_TEST_MAIN(TestProcedures)
#include "tst_procedures.moc"
