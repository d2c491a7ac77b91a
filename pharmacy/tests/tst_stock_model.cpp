#include "PharmacyFixture.h"
#include "SaleDesk.h"
#include "Session.h"
#include "StatementCount.h"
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
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<PharmacyFixture>(m_tdb->db());
    }
    void cleanup()
    {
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
    void statementsDoNotGrowWithLines_data();
    void statementsDoNotGrowWithLines();
    void newBatchesOfOneDocumentGetConsecutiveSerials();
    void twoCountersRaceForTheLastPack();
    void documentsNamingItemsInOppositeOrdersBothSave();
    void totalsFollowEditedAndDeletedLines();

private:
    Database& db() { return m_tdb->db(); }
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<PharmacyFixture> m_fx;
};

void TestStockModel::storeByItemAndBatch()
{
    m_fx->item("AMX");
    QVERIFY(m_fx->purchase("AMX", "A", 10, 2).isEmpty());
    QVERIFY(m_fx->purchase("amx", "B", 5).isEmpty());
    QCOMPARE(m_fx->store("AMX"), QString("15/2"));
    QCOMPARE(m_fx->storeBatch("AMX", "A"), QString("10/2"));
    QCOMPARE(m_fx->storeBatch("AMX", "B"), QString("5/0"));
    // The batch got the expiry of its purchase and the next serial within the item.
    QCOMPARE(db().scalar("select ExpDate from BatchExpiry where Batch = 'A'").toString(),
             QString("Dec-2028"));
    QCOMPARE(db().scalar("select SNO from BatchExpiry where Batch = 'B'").toInt(), 2);
    // A purchase return and an issue leave the store; a returned issue comes back.
    QVERIFY(m_fx->purchaseReturn("AMX", "B", 1).isEmpty());
    QVERIFY(m_fx->issue("AMX", "A", 2, 4).isEmpty());
    QVERIFY(m_fx->issueReturn("AMX", "A", 2, 1).isEmpty());
    QCOMPARE(m_fx->store("AMX"), QString("11/2"));
    QCOMPARE(m_fx->storeBatch("AMX", "A"), QString("7/2"));
    QCOMPARE(m_fx->point("AMX", 2), QString("3/0"));
    QCOMPARE(
        db().scalar("select NetQty || '/' || NetBon from QryNetQty where code = 'AMX'").toString(),
        QString("11/2"));
}

void TestStockModel::bonusCoversPaidShortfall_data()
{
    QTest::addColumn<int>("issued");
    QTest::addColumn<int>("returned");
    QTest::addColumn<QString>("store");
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
    QTest::newRow("three units sold") << 10 << 3 << 0 << 3 << 0 << 0 << "2/7";
    QTest::newRow("returned units stay loose") << 10 << 3 << 0 << 0 << 12 << 0 << "3/12";
    QTest::newRow("a pack and more in units") << 10 << 3 << 1 << 11 << 0 << 0 << "0/9";
    QTest::newRow("consumed") << 6 << 2 << 0 << 0 << 0 << 4 << "1/2";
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
    m_fx->setPack("SYR", 1, pack);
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
    QVERIFY(m_fx->purchase("INJ", "B1", 7, 1).isEmpty());
    QVERIFY(m_fx->purchase("INJ", "B2", 1).isEmpty());
    QVERIFY(m_fx->purchaseReturn("INJ", "B2", 1).isEmpty());
    QVERIFY(m_fx->issue("INJ", "B1", 1, 2).isEmpty());
    QVERIFY(m_fx->issue("INJ", "B2", 1, 0).isEmpty());
    m_fx->setPack("INJ", 1, 10);
    const qint64 before = db().scalar("select count(*) from " + table).toLongLong();

    QList<Shortage> s;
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
    QVERIFY(StockModel::shortageProblem(s).text.contains("Line 1: INJ"));
    // Rolled back: no line, and every stored figure as before.
    QCOMPARE(db().scalar("select count(*) from " + table).toLongLong(), before);
    QCOMPARE(m_fx->store("INJ"), QString("5/1"));
    QCOMPARE(m_fx->storeBatch("INJ", "B1"), QString("5/1"));
    QCOMPARE(m_fx->point("INJ", 1), QString("2/0"));
    QCOMPARE(m_fx->pointBatch("INJ", "B1", 1), QString("2/0"));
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
    QVERIFY(m_fx->saleReturn("ORS", "B1", 0, 12).isEmpty());
    QVERIFY(m_fx->sale("ORS", "B1", 2, 0).isEmpty());
    // The returned units stand in for the pack sold beyond the one issued: no figure is below
    // zero, as the database check requires of a place that holds something.
    QCOMPARE(m_fx->point("ORS", 1), QString("0/2"));
    QCOMPARE(m_fx->pointBatch("ORS", "B1", 1), QString("0/2"));
    QCOMPARE(m_fx->sale("ORS", "B1", 0, 3).size(), 2);
    // An item never issued to the pharmacy cannot be sold there; its row is not left behind.
    m_fx->item("NEW");
    QCOMPARE(m_fx->sale("NEW", "X", 0, 1).size(), 2);
    QCOMPARE(m_fx->point("NEW", 1), QString("none"));
}

void TestStockModel::quantityRowsAreCreatedOnce()
{
    m_fx->item("TAB");
    auto other = m_tdb->openAnother();
    StockModel mine(db());
    StockModel theirs(*other);
    mine.ensureBatch("TAB", "L1", "Jan-2029", 150.0, 110.0);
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
    QCOMPARE(db().scalar("select count(*) from StockIssued").toInt(), 1);
    QCOMPARE(
        db().scalar("select Name || ' ' || Pack || ' ' || Location from StockIssued").toString(),
        QString("TAB 1 ABC"));
    QCOMPARE(db().scalar("select count(*) from BatchExpIssued").toInt(), 2);
    QCOMPARE(db().scalar("select SNO from BatchExpIssued where Batch = 'L2'").toInt(), 2);
}

namespace {

// Every stored quantity, in key order.
QStringList snapshot(Database& db)
{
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
    db.exec("update Stock set Qty = 99, Bonus = -4");
    db.exec("update BatchExpiry set Qty = -1, Bon = 50");
    db.exec("update StockIssued set Qty = 7, Units = 300");
    db.exec("update BatchExpIssued set Qty = -8, Units = 3");
}

void refreshAll(Database& db, QList<int>* steps = nullptr)
{
    StockModel m(db);
    auto progress = [steps](int done, int total) {
        if (steps)
            steps->append(done * 10 + total);
    };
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
    QVERIFY(m_fx->sale("AMX", "A", 1, 3).isEmpty());
    QVERIFY(m_fx->consume("AMX", "A", 2, 1, 0).isEmpty());
    const QStringList good = snapshot(db());
    spoil(db());
    QList<int> steps;
    refreshAll(db(), &steps);
    QCOMPARE(snapshot(db()), good);
    QCOMPARE(m_fx->store("IDLE"), QString("0/0"));
    QCOMPARE(m_fx->point("AMX", 1), QString("2/7"));
    QCOMPARE(m_fx->pointBatch("AMX", "A", 2), QString("2/0"));
    QCOMPARE(steps.first(), 2);
    QCOMPARE(steps.last(), 22);
    // Refreshing one point leaves the others as they are.
    spoil(db());
    StockModel(db()).refreshPoint(2);
    QCOMPARE(m_fx->point("AMX", 2), QString("2/0"));
    QCOMPARE(m_fx->point("AMX", 1), QString("7/300"));
}

// A seeded random mix of every document, each settled as it is saved: the figures kept after
// each line are those a full refresh computes from all the movements.
void TestStockModel::randomDocumentsMatchTheRefresh()
{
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
    QVERIFY(refused > 0);
    const QStringList kept = snapshot(db());
    QVERIFY(kept.size() > 20);
    spoil(db());
    refreshAll(db());
    QCOMPARE(snapshot(db()), kept);
}

namespace {

// `items` items of three batches each, 100 packs of every batch in the store and 10 at each of
// the points 1 to 3, written as plain rows and refreshed.
void stockedItems(Database& db, PharmacyFixture& fx, int items)
{
    const qint64 crd = db.insertReturning(
        "insert into PurchM (RNDT, Dat, SID) values ('P0000000000000000001', '2026-03-01', 0)"
        " returning Crd");
    QList<qint64> notes; // one issue note to each point
    for (int p = 1; p <= 3; ++p)
        notes.append(db.insertReturning(
            "insert into IssueM (IssDate, IssID) values ('2026-03-01', ?) returning IssNo", {p}));
    int sno = 0;
    for (int i = 0; i < items; ++i) {
        const QString code = QStringLiteral("I%1").arg(i, 3, 10, QLatin1Char('0'));
        fx.item(code);
        db.exec("insert into StockIssued (ISSID, Code, Name, Pack) select p.n, ?, ?, 1 from"
                " (select 1 as n union all select 2 union all select 3) p",
                {code, code});
        for (const char* batch : {"A", "B", "C"}) {
            ++sno;
            db.exec("insert into Purchase (Crd, sno, Code, Batch, Qty, Bon) values (?, ?, ?, ?,"
                    " 100, 0)",
                    {crd, sno, code, batch});
            db.exec("insert into BatchExpiry (SNO, Code, Batch) values (?, ?, ?)",
                    {sno, code, batch});
            for (int p = 1; p <= 3; ++p) {
                db.exec("insert into IssueDet (sno, IssNo, Code, Batch, Qty) values (?, ?, ?, ?,"
                        " 10)",
                        {sno, notes[p - 1], code, batch});
                db.exec("insert into BatchExpIssued (SNO, IssID, Code, Batch) values (?, ?, ?, ?)",
                        {sno, p, code, batch});
            }
        }
    }
    refreshAll(db);
}

} // namespace

void TestStockModel::statementsDoNotGrowWithLines_data()
{
    QTest::addColumn<int>("movement");
    QTest::newRow("issue") << int(Movement::Issue);
    QTest::newRow("issue return") << int(Movement::IssueReturn);
    QTest::newRow("purchase") << int(Movement::Purchase);
    QTest::newRow("sale") << int(Movement::Sale);
    QTest::newRow("consumption") << int(Movement::Consumption);
}

// A document of 200 lines over three points sends as many statements to settle as one of two
// lines, and what it leaves is what a full refresh computes.
void TestStockModel::statementsDoNotGrowWithLines()
{
    QFETCH(int, movement);
    stockedItems(db(), *m_fx, 67);
    auto settled = [&](int lines, qint64* statements) {
        QList<StockLine> moved;
        for (int i = 0; i < lines; ++i) {
            const QString code = QStringLiteral("I%1").arg(i / 3, 3, 10, QLatin1Char('0'));
            // Mixed spellings of one item and batch name the same rows.
            moved.append({Movement(movement), i + 1, i % 2 ? code.toLower() : code,
                          QString(QChar('A' + i % 3)), 1 + i % 3});
        }
        const qint64 before = statementCount(db());
        const QList<Shortage> s = StockModel(db()).settle(moved);
        *statements = statementCount(db()) - before;
        return s;
    };
    qint64 two = 0, many = 0;
    {
        Transaction tx(db());
        QVERIFY(settled(2, &two).isEmpty());
    }
    {
        Transaction tx(db());
        QVERIFY(settled(200, &many).isEmpty());
        const QStringList kept = snapshot(db());
        spoil(db());
        refreshAll(db());
        QCOMPARE(snapshot(db()), kept);
    }
    QVERIFY(two > 0);
    QCOMPARE(many, two);
}

// Three batches new to the store and to the point, brought by one document, follow the item's
// last serial one after the other in both places.
void TestStockModel::newBatchesOfOneDocumentGetConsecutiveSerials()
{
    m_fx->item("AMX");
    m_fx->item("ZIN");
    QVERIFY(m_fx->purchase("AMX", "OLD", 10).isEmpty());
    QVERIFY(m_fx->issue("AMX", "OLD", 2, 1).isEmpty());
    QVERIFY(m_fx->purchase("ZIN", "Z", 10).isEmpty());
    {
        Transaction tx(db());
        QList<StockLine> moved;
        int line = 0;
        for (const char* b : {"N3", "N1", "N2"})
            moved.append({Movement::Purchase, ++line, "amx", b, 0});
        moved.append({Movement::Purchase, ++line, "ZIN", "Z2", 0});
        QVERIFY(StockModel(db()).settle(moved).isEmpty());
        moved.clear();
        for (const char* b : {"N2", "N1", "N3"})
            moved.append({Movement::SaleReturn, ++line, "AMX", b, 1});
        moved.append({Movement::Consumption, ++line, "Amx", "N1", 2});
        QVERIFY(StockModel(db()).settle(moved).isEmpty());
        tx.commit();
    }
    auto serials = [&](const QString& sql) {
        QStringList all;
        QSqlQuery q = db().exec(sql);
        while (q.next())
            all.append(q.value(0).toString() + '=' + q.value(1).toString());
        return all.join(' ');
    };
    QCOMPARE(serials("select Batch, SNO from BatchExpiry where Code = 'AMX' order by SNO"),
             QString("OLD=1 N1=2 N2=3 N3=4"));
    QCOMPARE(serials("select Batch, SNO from BatchExpiry where Code = 'ZIN' order by SNO"),
             QString("Z=1 Z2=2"));
    QCOMPARE(serials("select Batch, SNO from BatchExpIssued where IssID = 1 order by SNO"),
             QString("N1=1 N2=2 N3=3"));
    QCOMPARE(serials("select Batch, SNO from BatchExpIssued where IssID = 2 order by SNO"),
             QString("OLD=1 N1=2"));
}

// Two counters sell the point's last pack at once: one sale is saved, the other is refused and
// leaves nothing.
void TestStockModel::twoCountersRaceForTheLastPack()
{
    m_fx->item("INS");
    QVERIFY(m_fx->purchase("INS", "B1", 5).isEmpty());
    QVERIFY(m_fx->issue("INS", "B1", 1, 1).isEmpty());
    const qint64 patient =
        db().insertReturning("insert into Patients (PName) values ('Sana') returning PID");
    QList<int> saved(2, -1);
    const QStringList errors = m_tdb->runTogether(2, [&](int i, Database& conn) {
        const Session counter = Session::administrator(QStringLiteral("COUNTER%1").arg(i), &conn);
        SaleLine l;
        l.sno = 1;
        l.code = "INS";
        l.name = "INS";
        l.batch = "B1";
        l.qty = 1;
        l.pack = 1;
        l.stp = 100;
        SaleBill bill;
        bill.patient = patient;
        bill.lines = {l};
        saved[i] = SaleDesk(conn, counter, SaleKind::Sale).save(bill).ok() ? 1 : 0;
    });
    QCOMPARE(errors, QStringList({QString(), QString()}));
    QCOMPARE(saved[0] + saved[1], 1);
    QCOMPARE(db().scalar("select count(*) from InvM").toInt(), 1);
    QCOMPARE(db().scalar("select count(*) from Invoice").toInt(), 1);
    QCOMPARE(db().scalar("select count(*) from AccTransactions where LOC = 11").toInt(), 2);
    QCOMPARE(m_fx->point("INS", 1), QString("0/0"));
    QCOMPARE(m_fx->pointBatch("INS", "B1", 1), QString("0/0"));
}

// Two issue notes name the same items, one in the other's reverse order: both save, the one
// waiting on the other at most (a deadlock would show as an error).
void TestStockModel::documentsNamingItemsInOppositeOrdersBothSave()
{
    const QStringList codes = {"A1", "B2", "C3", "D4", "E5"};
    for (const QString& c : codes) {
        m_fx->item(c);
        QVERIFY(m_fx->purchase(c, "L", 100).isEmpty());
    }
    for (int round = 0; round < 5; ++round) {
        const QStringList errors = m_tdb->runTogether(2, [&](int i, Database& conn) {
            QStringList order = codes;
            if (i == 1)
                std::reverse(order.begin(), order.end());
            Transaction tx(conn);
            // As every document: the items' store rows first, in code order.
            StockModel(conn).lockItems(order);
            const qint64 no = conn.insertReturning(
                "insert into IssueM (IssDate, IssID) values ('2026-03-14', ?) returning IssNo",
                {1 + round % 2});
            QList<StockLine> moved;
            int sno = 0;
            for (const QString& c : order) {
                conn.exec("insert into IssueDet (sno, IssNo, Code, Batch, Qty) values"
                          " (?, ?, ?, 'L', 1)",
                          {++sno, no, c});
                moved.append({Movement::Issue, sno, c, "L", 1 + round % 2});
            }
            if (StockModel(conn).settle(moved).isEmpty())
                tx.commit();
        });
        QCOMPARE(errors, QStringList({QString(), QString()}));
    }
    QCOMPARE(db().scalar("select count(*) from IssueM").toInt(), 10);
    for (const QString& c : codes) {
        QCOMPARE(m_fx->store(c), QString("90/0"));
        QCOMPARE(m_fx->point(c, 1), QString("6/0"));
        QCOMPARE(m_fx->point(c, 2), QString("4/0"));
    }
}

namespace {

QStringList totals(Database& db)
{
    QStringList all;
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
    QVERIFY(m_fx->issue("amx", "a", 1, 5).isEmpty());
    QVERIFY(m_fx->consume("AMX", "A", 2, 1, 0).isEmpty());
    QVERIFY(m_fx->sale("AMX", "A", 1, 0).isEmpty());
    db().exec("update Purchase set Qty = 25");
    db().exec("update IssueDet set Qty = 4 where IssNo = (select min(IssNo) from IssueM)");
    db().exec("delete from ConsM");
    db().exec("delete from InvM");
    db().exec("delete from IssueM where IssID = 1");
    const QStringList kept = totals(db());
    QCOMPARE(kept, QStringList({"AMX A 0 1 25 2", "AMX A 2 3 4 0"}));
    StockModel(db()).refreshStore();
    QCOMPARE(totals(db()), kept);
    UpdateQty(db(), "AMX");
    QCOMPARE(m_fx->store("AMX"), QString("21/2"));
}

WARDEX_TEST_MAIN(TestStockModel)
#include "tst_stock_model.moc"
