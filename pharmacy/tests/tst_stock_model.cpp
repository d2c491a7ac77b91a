/*
 * Tests for the stock model, run through a fixture that posts purchases, returns, issues to
 * points, sales and consumption on a fresh test database for each test. Fixture calls return a
 * list of shortages, which is empty when the document was saved. Figures are read back as
 * "paid/bonus" in the store and "packs/units" at a point, then compared with traced values. The
 * helpers snapshot, spoil and refreshAll corrupt every stored quantity, rebuild the quantities
 * with the model's refreshes, and check that the rebuilt figures match those kept while documents
 * were saved.
 */
#include "PharmacyFixture.h"
#include "StockModel.h"
#include "StockQuantities.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// The stock model: stored quantities in the store, by batch and at the points follow the
// movements; documents that would take what is not there are named and written nowhere;
// quantity rows are created once; the refreshes repair any stored figure.
class TestStockModel : public QObject {
    Q_OBJECT
private slots:
    // Each test starts on an empty database; the fixture is built on that database, so it must be
    // created second.
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<PharmacyFixture>(m_tdb->db());
    }
    void cleanup()
    {
        // Teardown runs in reverse: the fixture goes before the database it was built on.
        m_fx.reset();
        m_tdb.reset();
    }
    void storeByItemAndBatch();
    void bonusCoversPaidShortfall_data();
    void bonusCoversPaidShortfall();
    void pointPacksAndUnits_data();
    void pointPacksAndUnits();
    void shortLinesAreNamedAndNothingIsWritten_data();
    void shortLinesAreNamedAndNothingIsWritten();
    void returnedUnitsMakeUpForPacks();
    void quantityRowsAreCreatedOnce();
    void refreshRepairsStaleQuantities();
    void randomDocumentsMatchTheRefresh();
    void totalsFollowEditedAndDeletedLines();

private:
    // Valid only between init and cleanup, while m_tdb is set.
    Database& db() { return m_tdb->db(); }
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<PharmacyFixture> m_fx;
};

void TestStockModel::storeByItemAndBatch()
{
    m_fx->item("AMX");
    // Arguments are code, batch, paid packs and bonus packs; batch B below gives no bonus, so it
    // reads "5/0".
    QVERIFY(m_fx->purchase("AMX", "A", 10, 2).isEmpty());
    // The lower-case code still adds to AMX, as the store total of 15/2 (10 + 5 paid, 2 bonus)
    // shows.
    QVERIFY(m_fx->purchase("amx", "B", 5).isEmpty());
    QCOMPARE(m_fx->store("AMX"), QString("15/2"));
    QCOMPARE(m_fx->storeBatch("AMX", "A"), QString("10/2"));
    QCOMPARE(m_fx->storeBatch("AMX", "B"), QString("5/0"));
    // The batch got the expiry of its purchase and the next serial within the item.
    QCOMPARE(db().scalar("select ExpDate from BatchExpiry where Batch = 'A'").toString(),
             QString("Dec-2028"));
    // B is the item's second batch, so its serial is 2.
    QCOMPARE(db().scalar("select SNO from BatchExpiry where Batch = 'B'").toInt(), 2);
    // A purchase return and an issue leave the store; a returned issue comes back.
    QVERIFY(m_fx->purchaseReturn("AMX", "B", 1).isEmpty());
    QVERIFY(m_fx->issue("AMX", "A", 2, 4).isEmpty());
    QVERIFY(m_fx->issueReturn("AMX", "A", 2, 1).isEmpty());
    // Trace: 15/2, less 1 paid returned from B gives 14/2; issuing 4 from A gives 10/2; 1 issued
    // back gives 11/2. Batch A: 10/2 − 4 + 1 = 7/2. Point 2 holds 4 − 1 = 3 packs.
    QCOMPARE(m_fx->store("AMX"), QString("11/2"));
    QCOMPARE(m_fx->storeBatch("AMX", "A"), QString("7/2"));
    QCOMPARE(m_fx->point("AMX", 2), QString("3/0"));
    // The QryNetQty view, computed from the movements, must agree with the stored figure.
    QCOMPARE(
        db().scalar("select NetQty || '/' || NetBon from QryNetQty where code = 'AMX'").toString(),
        QString("11/2"));
}

void TestStockModel::bonusCoversPaidShortfall_data()
{
    QTest::addColumn<int>("issued");
    QTest::addColumn<int>("returned");
    QTest::addColumn<QString>("store");
    // With 10/2 in stock, 11 issued leaves 0/1. Returns refill the bonus first: 3 back after 12
    // issued gives 0/2 and then 1/2.
    QTest::newRow("paid packs only") << 10 << 0 << "0/2";
    QTest::newRow("one bonus pack") << 11 << 0 << "0/1";
    QTest::newRow("every pack") << 12 << 0 << "0/0";
    QTest::newRow("one back from the point") << 12 << 1 << "0/1";
    QTest::newRow("three back") << 12 << 3 << "1/2";
}

// 10 paid and 2 bonus packs: issues beyond the paid packs take bonus packs, never a negative
// figure, in the item and in the batch alike.
void TestStockModel::bonusCoversPaidShortfall()
{
    QFETCH(int, issued);
    QFETCH(int, returned);
    QFETCH(QString, store);
    m_fx->item("PCM");
    QVERIFY(m_fx->purchase("PCM", "A", 10, 2).isEmpty());
    QVERIFY(m_fx->issue("PCM", "A", 1, issued).isEmpty());
    if (returned > 0)
        QVERIFY(m_fx->issueReturn("PCM", "A", 1, returned).isEmpty());
    QCOMPARE(m_fx->store("PCM"), store);
    QCOMPARE(m_fx->storeBatch("PCM", "A"), store);
    // The QB1NetQty view must give the same figure as the stored item and batch rows.
    QCOMPARE(
        db().scalar("select NetQty || '/' || NetBon from QB1NetQty where code = 'PCM'").toString(),
        store);
}

void TestStockModel::pointPacksAndUnits_data()
{
    QTest::addColumn<int>("pack");
    QTest::addColumn<int>("issued");
    QTest::addColumn<int>("soldPacks");
    QTest::addColumn<int>("soldUnits");
    QTest::addColumn<int>("returnedUnits");
    QTest::addColumn<int>("consumedUnits");
    QTest::addColumn<QString>("held");
    // Traces with a pack of 10: 3 packs less 3 units opens one pack, giving 2/7. 12 returned units
    // stay loose as 3/12 and are not folded into a pack. 1 pack and 11 units opens two packs: 20 −
    // 11 = 9, giving 0/9.
    QTest::newRow("three units sold") << 10 << 3 << 0 << 3 << 0 << 0 << "2/7";
    QTest::newRow("returned units stay loose") << 10 << 3 << 0 << 0 << 12 << 0 << "3/12";
    QTest::newRow("a pack and more in units") << 10 << 3 << 1 << 11 << 0 << 0 << "0/9";
    QTest::newRow("consumed") << 6 << 2 << 0 << 0 << 0 << 4 << "1/2";
    // 5 packs less 2 packs and 5 units gives 2/5, plus 5 returned units gives 2/10. Consuming 3
    // units takes them from the loose units, giving 2/7.
    QTest::newRow("sold, returned, consumed") << 10 << 5 << 2 << 5 << 5 << 3 << "2/7";
    QTest::newRow("everything sold") << 1 << 4 << 4 << 0 << 0 << 0 << "0/0";
}

void TestStockModel::pointPacksAndUnits()
{
    QFETCH(int, pack);
    QFETCH(int, issued);
    QFETCH(int, soldPacks);
    QFETCH(int, soldUnits);
    QFETCH(int, returnedUnits);
    QFETCH(int, consumedUnits);
    QFETCH(QString, held);
    m_fx->item("SYR");
    QVERIFY(m_fx->purchase("SYR", "B1", 20).isEmpty());
    QVERIFY(m_fx->issue("SYR", "B1", 1, issued).isEmpty());
    // The pack size is set after the issue because issue counts whole packs and only the later
    // unit movements use it.
    m_fx->setPack("SYR", 1, pack);
    // sale and saleReturn take no point; their effect is read at point 1.
    if (soldPacks + soldUnits > 0)
        QVERIFY(m_fx->sale("SYR", "B1", soldPacks, soldUnits).isEmpty());
    if (returnedUnits > 0)
        QVERIFY(m_fx->saleReturn("SYR", "B1", 0, returnedUnits).isEmpty());
    if (consumedUnits > 0)
        QVERIFY(m_fx->consume("SYR", "B1", 1, 0, consumedUnits).isEmpty());
    QCOMPARE(m_fx->point("SYR", 1), held);
    QCOMPARE(m_fx->pointBatch("SYR", "B1", 1), held);
}

void TestStockModel::shortLinesAreNamedAndNothingIsWritten_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QList<int>>("places");
    // Places are compared as ints, in the order the shortages are returned.
    const int storeBatch = int(Shortage::Place::StoreBatch);
    const int pointItem = int(Shortage::Place::PointItem);
    const int pointBatch = int(Shortage::Place::PointBatch);
    QTest::newRow("purchase return") << "purchase return"
                                     << "PReturn" << QList<int>{storeBatch};
    QTest::newRow("issue") << "issue"
                           << "IssueDet" << QList<int>{storeBatch};
    QTest::newRow("issue return") << "issue return"
                                  << "IssRetDet" << QList<int>{pointItem, pointBatch};
    QTest::newRow("sale") << "sale"
                          << "Invoice" << QList<int>{pointItem, pointBatch};
    QTest::newRow("consumption") << "consumption"
                                 << "ConsumeDet" << QList<int>{pointItem, pointBatch};
    QTest::newRow("sale of another batch") << "sale B2"
                                           << "Invoice" << QList<int>{pointBatch};
}

// The store has 5 + 1 packs of batch B1 and 0 of B2; point 1 holds 2 packs of 10 units of B1.
void TestStockModel::shortLinesAreNamedAndNothingIsWritten()
{
    QFETCH(QString, document);
    QFETCH(QString, table);
    QFETCH(QList<int>, places);
    m_fx->item("INJ");
    // Setup trace: B1 takes 7/1 and then issues 2 packs to point 1, leaving 5/1 in the store. B2
    // is bought and returned, so it stands at 0.
    QVERIFY(m_fx->purchase("INJ", "B1", 7, 1).isEmpty());
    QVERIFY(m_fx->purchase("INJ", "B2", 1).isEmpty());
    QVERIFY(m_fx->purchaseReturn("INJ", "B2", 1).isEmpty());
    QVERIFY(m_fx->issue("INJ", "B1", 1, 2).isEmpty());
    // A zero-pack issue of B2 to point 1 is accepted.
    QVERIFY(m_fx->issue("INJ", "B2", 1, 0).isEmpty());
    m_fx->setPack("INJ", 1, 10);
    const qint64 before = db().scalar("select count(*) from " + table).toLongLong();

    QList<Shortage> s;
    // Each document asks for more than is held. The purchase return wants 6/1 against 5/1, and the
    // issue wants 7 packs against 6. The issue return wants 3 packs against 2. The sale wants 2
    // packs and 1 unit against 2 packs. The consumption wants 21 units against 20, and the sale of
    // B2 wants 1 unit from a batch holding none.
    if (document == "purchase return")
        s = m_fx->purchaseReturn("INJ", "B1", 6, 1);
    else if (document == "issue")
        s = m_fx->issue("INJ", "B1", 2, 7);
    else if (document == "issue return")
        s = m_fx->issueReturn("INJ", "B1", 1, 3);
    else if (document == "sale")
        s = m_fx->sale("INJ", "B1", 2, 1);
    else if (document == "sale B2")
        s = m_fx->sale("INJ", "B2", 0, 1);
    else
        s = m_fx->consume("INJ", "B1", 1, 1, 11);

    QList<int> named;
    for (const Shortage& x : s) {
        QCOMPARE(x.line, 1);
        QCOMPARE(x.code, QString("INJ"));
        named.append(int(x.place));
    }
    QCOMPARE(named, places);
    // The message built from the shortages names the line number and the code.
    QVERIFY(StockModel::shortageProblem(s).text.contains("Line 1: INJ"));
    // Rolled back: no line, and every stored figure as before.
    QCOMPARE(db().scalar("select count(*) from " + table).toLongLong(), before);
    QCOMPARE(m_fx->store("INJ"), QString("5/1"));
    QCOMPARE(m_fx->storeBatch("INJ", "B1"), QString("5/1"));
    QCOMPARE(m_fx->point("INJ", 1), QString("2/0"));
    QCOMPARE(m_fx->pointBatch("INJ", "B1", 1), QString("2/0"));
    // The refused issue to point 2 leaves no quantity row there.
    QCOMPARE(m_fx->point("INJ", 2), QString("none"));
}

// Loose units returned by customers count: a point with 1 pack of 10 and 12 returned units
// can sell 2 packs.
void TestStockModel::returnedUnitsMakeUpForPacks()
{
    m_fx->item("ORS");
    QVERIFY(m_fx->purchase("ORS", "B1", 5).isEmpty());
    QVERIFY(m_fx->issue("ORS", "B1", 1, 1).isEmpty());
    m_fx->setPack("ORS", 1, 10);
    // 1 pack of 10 plus 12 loose units gives 22 units.
    QVERIFY(m_fx->saleReturn("ORS", "B1", 0, 12).isEmpty());
    // 2 packs take 20 of the 22 units.
    QVERIFY(m_fx->sale("ORS", "B1", 2, 0).isEmpty());
    // Only 2 units are left, so 3 units are refused with two shortages, at the point item and at
    // the point batch.
    QCOMPARE(m_fx->sale("ORS", "B1", 0, 3).size(), 2);
    // An item never issued to the pharmacy cannot be sold there; its row is not left behind.
    m_fx->item("NEW");
    QCOMPARE(m_fx->sale("NEW", "X", 0, 1).size(), 2);
    QCOMPARE(m_fx->point("NEW", 1), QString("none"));
}

// Two connections to the same database ensure the same rows; only the first creation of each row
// counts.
void TestStockModel::quantityRowsAreCreatedOnce()
{
    m_fx->item("TAB");
    auto other = m_tdb->openAnother();
    StockModel mine(db());
    StockModel theirs(*other);
    mine.ensureBatch("TAB", "L1", "Jan-2029", 150.0, 110.0);
    // A lower-case code and a different expiry from the second connection neither add a row nor
    // replace the January expiry.
    theirs.ensureBatch("tab", "L1", "Feb-2030");
    mine.ensureBatch("TAB", "L2");
    for (StockModel* m : {&mine, &theirs}) {
        m->ensurePointItem("TAB", 3);
        m->ensurePointBatch("TAB", "L1", 3);
    }
    mine.ensurePointBatch("TAB", "L2", 3);
    QCOMPARE(db().scalar("select count(*) from BatchExpiry").toInt(), 2);
    QCOMPARE(db().scalar("select ExpDate from BatchExpiry where Batch = 'L1'").toString(),
             QString("Jan-2029"));
    QCOMPARE(db().scalar("select TP from BatchExpiry where Batch = 'L1'").toDouble(), 110.0);
    // Without prices of its own a batch takes the item's.
    QCOMPARE(db().scalar("select Retail from BatchExpiry where Batch = 'L2'").toDouble(), 120.0);
    QCOMPARE(db().scalar("select SNO from BatchExpiry where Batch = 'L2'").toInt(), 2);
    // Both models ensured TAB at point 3, yet only one row exists; its name, pack and location
    // come from the item.
    QCOMPARE(db().scalar("select count(*) from StockIssued").toInt(), 1);
    QCOMPARE(
        db().scalar("select Name || ' ' || Pack || ' ' || Location from StockIssued").toString(),
        QString("TAB 1 ABC"));
    // L1 and L2 each have one row at point 3, and L2 keeps its serial of 2.
    QCOMPARE(db().scalar("select count(*) from BatchExpIssued").toInt(), 2);
    QCOMPARE(db().scalar("select SNO from BatchExpIssued where Batch = 'L2'").toInt(), 2);
}

namespace {

// Every stored quantity, in key order.
QStringList snapshot(Database& db)
{
    // Each row becomes "key qty/second". The ordering makes two snapshots comparable row by row.
    QStringList all;
    for (const QString& sql :
         {QStringLiteral("select Code, Qty, Bonus from Stock order by Code"),
          QStringLiteral("select Code || Batch, Qty, Bon from BatchExpiry order by Code, Batch"),
          QStringLiteral("select Code || ISSID, Qty, Units from StockIssued order by Code, ISSID"),
          QStringLiteral("select Code || Batch || IssID, Qty, Units from BatchExpIssued"
                         " order by Code, Batch, IssID")}) {
        QSqlQuery q = db.exec(sql);
        while (q.next())
            all.append(
                QStringLiteral("%1 %2/%3")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString()));
    }
    return all;
}

void spoil(Database& db)
{
    // Every row gets wrong values, some of them negative, so a refresh must recompute each figure
    // and not adjust the stored one.
    db.exec("update Stock set Qty = 99, Bonus = -4");
    db.exec("update BatchExpiry set Qty = -1, Bon = 50");
    db.exec("update StockIssued set Qty = 7, Units = 300");
    db.exec("update BatchExpIssued set Qty = -8, Units = 3");
}

void refreshAll(Database& db, QList<int>* steps = nullptr)
{
    StockModel m(db);
    // Progress is packed as done * 10 + total, so the test can read both numbers from one int.
    auto progress = [steps](int done, int total) {
        if (steps)
            steps->append(done * 10 + total);
    };
    // The store is refreshed first, then points 1 to 3 in turn.
    m.refreshStore(progress);
    for (int p = 1; p <= 3; ++p)
        m.refreshPoint(p, progress);
}

} // namespace

void TestStockModel::refreshRepairsStaleQuantities()
{
    m_fx->item("AMX");
    m_fx->item("IDLE");
    QVERIFY(m_fx->purchase("AMX", "A", 10, 2).isEmpty());
    QVERIFY(m_fx->issue("AMX", "A", 1, 4).isEmpty());
    QVERIFY(m_fx->issue("AMX", "A", 2, 3).isEmpty());
    m_fx->setPack("AMX", 1, 10);
    // Point 1 had 4 packs; selling 1 pack and 3 units opens a pack, giving 2/7.
    QVERIFY(m_fx->sale("AMX", "A", 1, 3).isEmpty());
    // Point 2 had 3 packs; consuming 1 pack leaves 2/0.
    QVERIFY(m_fx->consume("AMX", "A", 2, 1, 0).isEmpty());
    const QStringList good = snapshot(db());
    spoil(db());
    QList<int> steps;
    refreshAll(db(), &steps);
    QCOMPARE(snapshot(db()), good);
    // IDLE has no movements; spoil set it to 99/−4 and the refresh brings it back to 0/0.
    QCOMPARE(m_fx->store("IDLE"), QString("0/0"));
    QCOMPARE(m_fx->point("AMX", 1), QString("2/7"));
    QCOMPARE(m_fx->pointBatch("AMX", "A", 2), QString("2/0"));
    // The first report is 0 of 2 and the last is 2 of 2.
    QCOMPARE(steps.first(), 2);
    QCOMPARE(steps.last(), 22);
    // Refreshing one point leaves the others as they are.
    spoil(db());
    StockModel(db()).refreshPoint(2);
    QCOMPARE(m_fx->point("AMX", 2), QString("2/0"));
    // Point 1 still holds the 7/300 that spoil wrote.
    QCOMPARE(m_fx->point("AMX", 1), QString("7/300"));
}

// A seeded random mix of every document, each settled as it is saved: the figures kept after
// each line are those a full refresh computes from all the movements.
void TestStockModel::randomDocumentsMatchTheRefresh()
{
    // A fixed seed makes the 120 documents the same on every run.
    QRandomGenerator rng(19);
    const QStringList codes = {"A1", "B2", "C3", "D4"};
    const QStringList batches = {"X", "Y"};
    for (const QString& c : codes)
        m_fx->item(c);
    int refused = 0;
    for (int i = 0; i < 120; ++i) {
        const QString c = codes.at(rng.bounded(codes.size()));
        const QString b = batches.at(rng.bounded(batches.size()));
        const int point = 1 + rng.bounded(3);
        QList<Shortage> s;
        switch (rng.bounded(7)) {
        case 0:
            // bounded(1, 8) gives 1 to 7 paid packs; bounded(3) gives 0 to 2 bonus packs.
            s = m_fx->purchase(c, b, rng.bounded(1, 8), rng.bounded(3));
            break;
        case 1:
            s = m_fx->purchaseReturn(c, b, rng.bounded(3), rng.bounded(2));
            break;
        case 2:
            s = m_fx->issue(c, b, point, rng.bounded(1, 4));
            if (s.isEmpty())
                m_fx->setPack(c, point, 1 + (c.at(0).unicode() % 3) * 5);
            break;
        case 3:
            s = m_fx->issueReturn(c, b, point, rng.bounded(1, 3));
            break;
        case 4:
            s = m_fx->sale(c, b, rng.bounded(2), rng.bounded(8));
            break;
        case 5:
            s = m_fx->saleReturn(c, b, 0, rng.bounded(1, 4));
            break;
        default:
            s = m_fx->consume(c, b, point, 0, rng.bounded(1, 6));
            break;
        }
        refused += s.isEmpty() ? 0 : 1;
    }
    // At least one refused document proves that the shortage path ran, and that refused saves
    // leave figures the refresh agrees with.
    QVERIFY(refused > 0);
    const QStringList kept = snapshot(db());
    // More than 20 rows ensures the comparison covers many item, batch and point rows.
    QVERIFY(kept.size() > 20);
    spoil(db());
    refreshAll(db());
    QCOMPARE(snapshot(db()), kept);
}

namespace {

QStringList totals(Database& db)
{
    QStringList all;
    // Rows that net to zero are left out, so a deleted line does not show up as a zero total.
    QSqlQuery q = db.exec("select Code, Batch, IssID, Kind, Qty, Units from StockTotals"
                          " where Qty <> 0 or Units <> 0 order by Code, Batch, IssID, Kind");
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 6; ++i)
            row.append(q.value(i).toString());
        all.append(row.join(' '));
    }
    return all;
}

} // namespace

// The kept totals follow lines changed and deleted, and whole documents deleted with their
// lines (the header names the point of issue and consumption lines): they always equal totals
// made again from the lines.
void TestStockModel::totalsFollowEditedAndDeletedLines()
{
    m_fx->item("AMX");
    QVERIFY(m_fx->purchase("AMX", "A", 20, 2).isEmpty());
    QVERIFY(m_fx->issue("AMX", "A", 2, 6).isEmpty());
    // The lower-case code and batch post to AMX batch A; this issue, to point 1, is deleted below
    // with its header.
    QVERIFY(m_fx->issue("amx", "a", 1, 5).isEmpty());
    QVERIFY(m_fx->consume("AMX", "A", 2, 1, 0).isEmpty());
    QVERIFY(m_fx->sale("AMX", "A", 1, 0).isEmpty());
    db().exec("update Purchase set Qty = 25");
    // The first issue, to point 2, drops from 6 to 4.
    db().exec("update IssueDet set Qty = 4 where IssNo = (select min(IssNo) from IssueM)");
    // Consumption and sale lines go with their deleted headers.
    db().exec("delete from ConsM");
    db().exec("delete from InvM");
    db().exec("delete from IssueM where IssID = 1");
    const QStringList kept = totals(db());
    // Two totals remain: the purchase at 25/2, and the issue to point 2 at 4.
    QCOMPARE(kept, QStringList({"AMX A 0 1 25 2", "AMX A 2 3 4 0"}));
    StockModel(db()).refreshStore();
    // Totals rebuilt by a store refresh equal those kept as lines changed.
    QCOMPARE(totals(db()), kept);
    UpdateQty(db(), "AMX");
    // 25 paid purchased less 4 issued gives 21; the 2 bonus packs are untouched.
    QCOMPARE(m_fx->store("AMX"), QString("21/2"));
}

WARDEX_TEST_MAIN(TestStockModel)
#include "tst_stock_model.moc"
