/*
 * Tests the counter's sales and sale returns through SaleDesk, each test on a fresh TestDatabase
 * with the fixture's items, store and point stock. init stocks point 1, and the helpers line, bill
 * and sell build a SaleLine, number the lines of a SaleBill and save it through a new Sale desk.
 * The tests check what SaleDesk hands back (a Problem, a SaleResult or restored lines) against the
 * Invoice, InvM, InvR and AccTransactions rows. They also check the point stock, which the fixture
 * reports as "packs/units". The concurrency tests give each counter its own connection and
 * Session, and a thread too in one of them.
 */
#include "PharmacyFixture.h"
#include "SaleDesk.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTest>
#include <latch>
#include <thread>

using namespace wdx;
using namespace wdx::test;

// Sales and sale returns at the counter: line arithmetic on real packs, the checks of a line,
// the discount, one transaction per save with the stock checked again inside it, the ledger
// pair in the session open at posting, and returns capped by what their invoice sold.
class TestSales : public QObject {
    Q_OBJECT
private slots:
    // Every test starts from a fresh database. All three items are bought into the store, 50 packs
    // each, but only AMX and PCM are issued to point 1, 5 packs each, so ORS is in the catalogue
    // yet unknown at the point. AMX's pack at point 1 is set to 10 so its lines can carry loose
    // units.
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<PharmacyFixture>(db());
        m_fx->item("AMX", "Amoxil");
        m_fx->item("PCM", "Panadol");
        m_fx->item("ORS", "Oral Salts");
        // The fixture's purchase and issue return an empty string when they succeed, which is what
        // these checks rely on.
        QVERIFY(m_fx->purchase("AMX", "A1", 50).isEmpty());
        QVERIFY(m_fx->purchase("PCM", "P1", 50).isEmpty());
        QVERIFY(m_fx->purchase("ORS", "O1", 50).isEmpty());
        QVERIFY(m_fx->issue("AMX", "A1", 1, 5).isEmpty());
        QVERIFY(m_fx->issue("PCM", "P1", 1, 5).isEmpty());
        m_fx->setPack("AMX", 1, 10);
        m_patient = db().insertReturning(
            "insert into Patients (PName, Address) values ('Sana Ali', 'Mall Road') returning PID");
    }
    void cleanup()
    {
        // The fixture is released before the TestDatabase whose db() it was built on.
        m_fx.reset();
        m_tdb.reset();
    }
    void netAndProfitOnRealPacks();
    void lineChecks_data();
    void lineChecks();
    void lossQuestion();
    void expiredBatchAsksAndBatchesComeEarliestFirst();
    void totalsAndDiscount_data();
    void totalsAndDiscount();
    void discountAboveTheTotalRefused();
    void noPatientNoSave();
    void ledgerPairsOfSaleAndReturn();
    void twoConnectionsSellTheLastPack();
    void twoCountersAtTheSameMoment();
    void failingLineRollsBackAll();
    void saleLandsInTheSessionOpenAtPosting();
    void restoreUnsavedLines();
    void loadedReturnTrimmedToOneLine();
    void secondReturnCappedByTheFirst();
    void typedReturnCappedAtWhatWasSold();
    void loadingKeepsTheSavedInvoice();

private:
    Database& db() { return m_tdb->db(); }
    Session& session() { return m_tdb->session(); }
    // Name is set equal to code and tp equal to cost. Pack defaults to 10 for AMX, matching
    // setPack in init, and to 1 for anything else, so with the defaults 50 is the price of one
    // pack and 40 its cost.
    SaleLine line(const QString& code, const QString& batch, int qty, int units = 0,
                  double stp = 50, double disc = 0, double stax = 0, double cost = 40, int pack = 0)
    {
        SaleLine l;
        l.code = code;
        l.name = code;
        l.batch = batch;
        l.qty = qty;
        l.units = units;
        l.stp = stp;
        l.disc = disc;
        l.stax = stax;
        l.cost = cost;
        l.tp = cost;
        l.pack = pack > 0 ? pack : (code == "AMX" ? 10 : 1);
        return l;
    }
    // The lines come in by value and are numbered 1, 2, … in list order, so the caller's copies
    // keep their own sno. The patient is the one inserted in init.
    SaleBill bill(QList<SaleLine> lines)
    {
        SaleBill b;
        b.patient = m_patient;
        int sno = 0;
        for (SaleLine& l : lines)
            l.sno = ++sno;
        b.lines = lines;
        return b;
    }
    // A new Sale desk for each call, so nothing held by an earlier desk reaches the save.
    SaleResult sell(QList<SaleLine> lines)
    {
        return SaleDesk(db(), session(), SaleKind::Sale).save(bill(lines));
    }
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params);
    }

    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<PharmacyFixture> m_fx;
    // PID returned by the insert in init; the bills built by bill() carry it.
    qint64 m_patient = 0;
};

// With a pack of 10, 2 packs 3 units is 2.3 packs. The expected figures work out as 2.3 × 50 =
// 115, less 10% = 103.50, plus 2.3 of sales tax = 105.80. Profit is 2.3 × (45 − 40) = 11.50.
void TestSales::netAndProfitOnRealPacks()
{
    const SaleLine l = line("AMX", "A1", 2, 3, 50, 10, 1, 40);
    QCOMPARE(l.net(), 105.80);
    QCOMPARE(l.profit(), 11.50);
    const SaleResult r = sell({l});
    QVERIFY2(r.ok(), r.problem ? qPrintable(r.problem->text) : "");
    // Saved as entered: no later recomputation turns 2 packs 3 units into 2 packs.
    QSqlQuery q =
        db().exec("select Net, Profit, Pack, Units from Invoice where InvNo = ?", {r.number});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 105.80);
    QCOMPARE(q.value(1).toDouble(), 11.50);
    QCOMPARE(q.value(2).toInt(), 10);
    QCOMPARE(q.value(3).toInt(), 3);
    // The header total is kept as a whole number: the line's 105.80 becomes 106 on InvM while
    // Invoice keeps 105.80.
    QCOMPARE(value("select Total from InvM where InvNo = ?", {r.number}).toDouble(), 106.0);
    // 5 packs less 2 packs 3 units leaves 2 packs 7 units.
    QCOMPARE(m_fx->pointBatch("AMX", "A1", 1), QString("2/7"));
}

// Each row is a line that putLine must refuse, with the exact text and title the counter is shown.
void TestSales::lineChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("batch");
    QTest::addColumn<int>("qty");
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // PCM has a pack of 1, so any loose unit is already a whole pack.
    QTest::newRow("pack 1 locks units")
        << "PCM"
        << "P1" << 1 << 1 << "Loose units should be less than packing of 1"
        << "Units??";
    QTest::newRow("units equal to the pack")
        << "AMX"
        << "A1" << 1 << 10 << "Loose units should be less than packing of 10"
        << "Units??";
    QTest::newRow("nothing asked") << "AMX"
                                   << "A1" << 0 << 0 << "Enter Quantity please."
                                   << "Quantity";
    // Point 1 holds 5 AMX packs; 5 packs and 1 unit is one unit more than that.
    QTest::newRow("over the batch")
        << "AMX"
        << "A1" << 5 << 1
        << "The given Batch of item has Qty : 5 and Units : 0. Please re-verify and try again."
        << "Less Qty";
    // ORS was bought but never issued, so the point has no such item.
    QTest::newRow("not at the point") << "ORS"
                                      << "O1" << 1 << 0 << "Item with code : ORS does not exist"
                                      << "No Item found";
    QTest::newRow("no batch") << "AMX"
                              << "" << 1 << 0 << "Enter Item Batch Please."
                              << "Batch";
    // The line already entered is PCM batch PX, so lower-case px must clash with it. Batches are
    // compared without regard to case.
    QTest::newRow("same batch twice")
        << "PCM"
        << "px" << 1 << 0 << "This Item with this batch is already entered."
        << "Double";
}

void TestSales::lineChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, batch);
    QFETCH(int, qty);
    QFETCH(int, units);
    QFETCH(QString, message);
    QFETCH(QString, title);
    SaleDesk desk(db(), session(), SaleKind::Sale);
    SaleLine first = line("PCM", "PX", 1);
    first.sno = 1;
    SaleLine l = line(code, batch, qty, units);
    l.sno = 2;
    const auto p = desk.putLine(l, {first}, m_patient, [](const Problem&) { return true; });
    QVERIFY(p);
    QCOMPARE(p->text, message);
    QCOMPARE(p->title, title);
    QCOMPARE(desk.working().count(), 0);
}

// 2 packs sold at 40 against a cost of 45 is 2 × (40 − 45) = −10.00, the figure asked about.
// Answering No makes putLine return a Problem with empty text and write nothing. The same line
// answered Yes returns no Problem and is written as one working line.
void TestSales::lossQuestion()
{
    SaleDesk desk(db(), session(), SaleKind::Sale);
    SaleLine l = line("PCM", "P1", 2, 0, 40, 0, 0, 45); // 10 a pack below cost
    l.sno = 1;
    QString asked;
    auto no = [&](const Problem& q) {
        asked = q.text;
        return false;
    };
    const auto p = desk.putLine(l, {}, m_patient, no);
    QVERIFY(p);
    QVERIFY(p->text.isEmpty()); // nothing more to say: the counter answered No
    QCOMPARE(asked, QString("There is loss of Rs: -10.00. Do you want to continue?"));
    QCOMPARE(desk.working().count(), 0);
    QVERIFY(!desk.putLine(l, {}, m_patient, [](const Problem&) { return true; }));
    QCOMPARE(desk.working().count(), 1);
}

// P0 gets 2 packs at the point and an expiry already past, P2 gets 9 packs and a later one. The
// point then holds three PCM batches, with P0 listed first and flagged expired, and P2 second.
void TestSales::expiredBatchAsksAndBatchesComeEarliestFirst()
{
    QVERIFY(m_fx->purchase("PCM", "P0", 10).isEmpty());
    QVERIFY(m_fx->issue("PCM", "P0", 1, 2).isEmpty());
    QVERIFY(m_fx->purchase("PCM", "P2", 10).isEmpty());
    QVERIFY(m_fx->issue("PCM", "P2", 1, 9).isEmpty());
    db().exec("update BatchExpiry set ExpDate = 'Jan-2020' where Batch = 'P0'");
    db().exec("update BatchExpiry set ExpDate = 'Mar-2027' where Batch = 'P2'");
    SaleDesk desk(db(), session(), SaleKind::Sale);
    const QList<PointBatch> batches = desk.pointBatches("PCM");
    QCOMPARE(batches.size(), 3);
    QCOMPARE(batches.at(0).batch, QString("P0"));
    QVERIFY(batches.at(0).expired);
    QCOMPARE(batches.at(1).batch, QString("P2"));
    QVERIFY(!batches.at(1).expired);
    // The proposal skips the expired batch and takes the earliest one still good.
    QCOMPARE(desk.proposedBatch("PCM"), QString("P2"));

    // Entering the expired batch anyway asks a question. Answering No still returns a Problem and
    // writes no working line.
    SaleLine l = line("PCM", "P0", 1);
    l.sno = 1;
    QString asked;
    QVERIFY(desk.putLine(l, {}, m_patient, [&](const Problem& q) {
        asked = q.text;
        return false;
    }));
    QCOMPARE(asked, QString("This batch has expired on Jan-2020. Do you want to continue?"));
    QCOMPARE(desk.working().count(), 0);
}

// By the expected figures, discType 2 is a percentage and 1 an amount. The lines come to 345.67,
// which totals as 346. For 10%, 34.6 off leaves 311.4, kept as 311, and 400 received gives 89
// back. An amount of 6 leaves 340, and nothing received gives 0 back rather than a negative.
void TestSales::totalsAndDiscount_data()
{
    QTest::addColumn<int>("discType");
    QTest::addColumn<double>("disc");
    QTest::addColumn<double>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<double>("discAmount");
    QTest::addColumn<double>("net");
    QTest::addColumn<qint64>("returned");
    QTest::newRow("10 percent") << 2 << 10.0 << 400.0 << qint64(346) << 34.6 << 311.0 << qint64(89);
    QTest::newRow("amount") << 1 << 6.0 << 0.0 << qint64(346) << 6.0 << 340.0 << qint64(0);
    QTest::newRow("none") << 1 << 0.0 << 346.0 << qint64(346) << 0.0 << 346.0 << qint64(0);
}

// SaleTotals::of gives the figures before any save, and the saved header must hold the same. Total
// and returned are compared as whole numbers.
void TestSales::totalsAndDiscount()
{
    QFETCH(int, discType);
    QFETCH(double, disc);
    QFETCH(double, received);
    // 345.67 in two lines.
    SaleBill b = bill({line("PCM", "P1", 3, 0, 100), line("AMX", "A1", 1, 0, 45.67)});
    QCOMPARE(b.lines.at(0).net() + b.lines.at(1).net(), 345.67);
    b.discType = discType;
    b.disc = disc;
    b.received = received;
    const SaleTotals t = SaleTotals::of(b);
    QTEST(t.total, "total");
    QTEST(t.discAmount, "discAmount");
    QTEST(t.net, "net");
    QTEST(t.returned, "returned");
    const SaleResult r = SaleDesk(db(), session(), SaleKind::Sale).save(b);
    QVERIFY(r.ok());
    QSqlQuery q =
        db().exec("select Total, DiscAmount, Net, Returned from InvM where InvNo = ?", {r.number});
    QVERIFY(q.next());
    QTEST(qint64(q.value(0).toDouble()), "total");
    QTEST(q.value(1).toDouble(), "discAmount");
    QTEST(q.value(2).toDouble(), "net");
    QTEST(qint64(q.value(3).toDouble()), "returned");
}

// One PCM pack totals 50. An amount of 51 and 100.5% are both over it, and each is refused with
// the title Discount, for a sale and for a return alike. Nothing reaches InvM, InvR or the ledger
// rows of LOC 11 and 12.
void TestSales::discountAboveTheTotalRefused()
{
    for (const auto& [type, disc] : QList<std::pair<int, double>>{{1, 51}, {2, 100.5}}) {
        SaleBill b = bill({line("PCM", "P1", 1)});
        b.discType = type;
        b.disc = disc;
        const SaleResult r = SaleDesk(db(), session(), SaleKind::Sale).save(b);
        QVERIFY(r.problem);
        QCOMPARE(r.problem->title, QString("Discount"));
        SaleBill ret = b;
        QVERIFY(SaleDesk(db(), session(), SaleKind::Return).save(ret).problem);
        QCOMPARE(SaleDesk::checkDiscount(b)->text,
                 QString("Discount can not be more than the Total. Please correct Discount."));
    }
    QCOMPARE(value("select count(*) from InvM").toInt(), 0);
    QCOMPARE(value("select count(*) from InvR").toInt(), 0);
    QCOMPARE(value("select count(*) from AccTransactions where LOC in (11, 12)").toInt(), 0);
    // The whole total as discount is a free sale, not a negative one.
    SaleBill b = bill({line("PCM", "P1", 1)});
    // With discType left at its default, 50 off a total of 50 is accepted and nets exactly 0.
    b.disc = 50;
    const SaleResult r = SaleDesk(db(), session(), SaleKind::Sale).save(b);
    QVERIFY(r.ok());
    QCOMPARE(r.totals.net, 0.0);
}

// Patient 0 and an unknown patient are refused with different texts, the second starting with a
// space as it is shown. Neither save writes a header.
void TestSales::noPatientNoSave()
{
    SaleBill b = bill({line("PCM", "P1", 1)});
    b.patient = 0;
    SaleResult r = SaleDesk(db(), session(), SaleKind::Sale).save(b);
    QVERIFY(r.problem);
    QCOMPARE(r.problem->text, QString("Enter Patients Code Please"));
    b.patient = 999;
    r = SaleDesk(db(), session(), SaleKind::Sale).save(b);
    QCOMPARE(r.problem->text, QString(" Patients with code 999 does not exist."));
    QCOMPARE(value("select count(*) from InvM").toInt(), 0);
}

// 2 packs sold at 50 post 100, and 1 pack returned posts 50. Each document writes a pair between
// accounts 107 and 108, each row naming the other as RefID. The sale goes under LOC 11 with 107
// debited; the return goes under LOC 12 with 107 credited. The double spaces in the descriptions
// are part of the saved text.
void TestSales::ledgerPairsOfSaleAndReturn()
{
    const SaleResult s = sell({line("PCM", "P1", 2)});
    QVERIFY(s.ok());
    const SaleResult r =
        SaleDesk(db(), session(), SaleKind::Return).save(bill({line("PCM", "P1", 1)}));
    QVERIFY(r.ok());
    QSqlQuery q = db().exec("select LOC, AccTID, RefID, DR, CR, Description, PerID, SnID"
                            " from AccTransactions where LOC in (11, 12) order by TrID");
    const QStringList expected = {
        QString("11 107 108 100 0 Cash Debited for Sale of goods Inv # %1").arg(s.number),
        QString("11 108 107 0 100 Sale of goods Credited for Cash  Inv # %1").arg(s.number),
        QString("12 107 108 0 50 Cash Credited for Sale  of goods Inv R # %1").arg(r.number),
        QString("12 108 107 50 0 Sale of goods Debited for Cash  Inv R # %1").arg(r.number)};
    QStringList got;
    while (q.next()) {
        got << QString("%1 %2 %3 %4 %5 %6")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toInt())
                   .arg(q.value(2).toInt())
                   .arg(q.value(3).toDouble())
                   .arg(q.value(4).toDouble())
                   .arg(q.value(5).toString());
        // Every ledger row carries the bill's patient and session 1.
        QCOMPARE(q.value(6).toLongLong(), m_patient);
        QCOMPARE(q.value(7).toInt(), 1);
    }
    QCOMPARE(got, expected);
    // 5 packs, less 2 sold, plus 1 returned, leaves 4.
    QCOMPARE(m_fx->pointBatch("PCM", "P1", 1), QString("4/0"));
}

// Selling 4 packs leaves one PCM pack at the point, so both desks pass checkLine. The saves then
// run one after the other. The second is refused because the stock is read again inside its own
// transaction, now 0. Two InvM rows (the sale of 4 and the first save) and two ledger pairs
// remain.
void TestSales::twoConnectionsSellTheLastPack()
{
    std::unique_ptr<Database> other = m_tdb->openAnother();
    Session second = session();
    second.ComputerName = "WS2";
    second.MainConnection = other.get();
    // Both counters see one pack left when they enter their line.
    QVERIFY(sell({line("PCM", "P1", 4)}).ok());
    SaleDesk a(db(), session(), SaleKind::Sale);
    SaleDesk b(*other, second, SaleKind::Sale);
    QVERIFY(!a.checkLine(line("PCM", "P1", 1), {}));
    QVERIFY(!b.checkLine(line("PCM", "P1", 1), {}));
    SaleBill one = bill({line("PCM", "P1", 1)});
    const SaleResult first = a.save(one);
    const SaleResult late = b.save(one);
    QVERIFY(first.ok());
    QVERIFY(late.problem);
    QCOMPARE(late.problem->text,
             QString("The given Batch of item has Qty : 0 and Units : 0. Please re-verify and "
                     "try again."));
    QCOMPARE(late.problem->title, QString("Less Qty"));
    QCOMPARE(m_fx->pointBatch("PCM", "P1", 1), QString("0/0"));
    QCOMPARE(m_fx->point("PCM", 1), QString("0/0"));
    QCOMPARE(value("select count(*) from InvM").toInt(), 2);
    QCOMPARE(value("select count(*) from AccTransactions where LOC = 11").toInt(), 4);
}

// Selling 3 leaves 2 PCM packs. Each thread opens its own Database from the spec, since a Qt SQL
// connection belongs to the thread that made it. Thread 1 swaps its lines, so the two transactions
// reach the PCM and AMX batches in opposite orders. The latch releases both saves together.
void TestSales::twoCountersAtTheSameMoment()
{
    // Two counters, each on its own connection and thread, save the last two packs of a batch
    // at once (plus a pack of another batch, in the other order): one wins, one is refused.
    QVERIFY(sell({line("PCM", "P1", 3)}).ok());
    const ConnectionSpec spec = m_tdb->spec();
    const qint64 patient = m_patient;
    std::latch start(2);
    SaleResult results[2];
    auto counter = [&](int i) {
        std::unique_ptr<Database> own = Database::open(spec);
        Session s = Session::administrator(QString("WS%1").arg(i), own.get());
        SaleBill b;
        b.patient = patient;
        QList<SaleLine> lines{line("PCM", "P1", 2), line("AMX", "A1", 1)};
        if (i == 1)
            std::swap(lines[0], lines[1]);
        for (int n = 0; n < lines.size(); ++n)
            lines[n].sno = n + 1;
        b.lines = lines;
        start.arrive_and_wait();
        // Each thread writes only its own slot, and the slots are read after both joins.
        results[i] = SaleDesk(*own, s, SaleKind::Sale).save(b);
    };
    std::thread a(counter, 0), b(counter, 1);
    a.join();
    b.join();
    QCOMPARE(int(results[0].ok()) + int(results[1].ok()), 1);
    const SaleResult& lost = results[0].ok() ? results[1] : results[0];
    QVERIFY(lost.problem);
    QCOMPARE(lost.problem->title, QString("Less Qty"));
    QCOMPARE(m_fx->pointBatch("PCM", "P1", 1), QString("0/0"));
    // AMX stays at 5 less the winner's pack, so the loser's AMX line was rolled back along with
    // its PCM line.
    QCOMPARE(m_fx->pointBatch("AMX", "A1", 1), QString("4/0"));
}

// Selling 4 AMX packs leaves 1. So 1 pack and 1 unit is short by one unit, and the message shows
// the 1 pack left.
void TestSales::failingLineRollsBackAll()
{
    // The second line is short when saved (another counter sold meanwhile), the third names
    // an item the point does not keep: each time nothing of the invoice stays.
    QVERIFY(sell({line("AMX", "A1", 4)}).ok());
    // Taken before the failing saves, which all start with a valid PCM line that must not stay.
    const QString before = m_fx->pointBatch("PCM", "P1", 1);
    const qint64 invoices = value("select count(*) from InvM").toLongLong();
    const SaleResult shortOne = sell({line("PCM", "P1", 1), line("AMX", "A1", 1, 1)});
    QVERIFY(shortOne.problem);
    QCOMPARE(shortOne.problem->text,
             QString("The given Batch of item has Qty : 1 and Units : 0. Please re-verify and "
                     "try again."));
    const SaleResult unknown = sell({line("PCM", "P1", 1), line("ORS", "O1", 1)});
    QVERIFY(unknown.problem);
    QCOMPARE(unknown.problem->text, QString("Item with code : ORS does not exist"));
    // A line with no batch, or a batch the point does not hold, is short of everything: the
    // counter hears the stock message, never the database's own words.
    for (const QString& batch : {QString(), QStringLiteral("NOSUCH")}) {
        const SaleResult noBatch = sell({line("PCM", "P1", 1), line("PCM", batch, 1)});
        QVERIFY(noBatch.problem);
        QCOMPARE(noBatch.problem->title, QString("Less Qty"));
        QCOMPARE(noBatch.problem->text,
                 QString("The given Batch of item has Qty : 0 and Units : 0. Please re-verify and "
                         "try again."));
    }
    // Every earlier sale has one line and one ledger pair, so rows in Invoice equal headers, and
    // LOC 11 rows are twice that.
    QCOMPARE(value("select count(*) from InvM").toLongLong(), invoices);
    QCOMPARE(value("select count(*) from Invoice").toLongLong(), invoices);
    QCOMPARE(value("select count(*) from AccTransactions where LOC = 11").toLongLong(),
             2 * invoices);
    QCOMPARE(m_fx->pointBatch("PCM", "P1", 1), before);
}

void TestSales::saleLandsInTheSessionOpenAtPosting()
{
    // The session holds 1 in its cached ActiveSessionId entry. Another connection then closes
    // session 1 of section 4 and opens session 2. The sale must post under 2, the session read
    // from AccSessions when it posts, not the cached one.
    session().ActiveSessionId[3] = 1; // what the main screen read when it loaded
    std::unique_ptr<Database> other = m_tdb->openAnother();
    other->exec("update AccSessions set Act = 0, ClDate = StDate, ClTime = '23:59:59'"
                " where SecID = 4 and SNID = 1");
    other->exec("insert into AccSessions (SNID, SecID, SecName, StDate, StTime, Act)"
                " values (2, 4, 'Pharmacy', ?, '00:00:00', 1)",
                {QDate::currentDate()});
    const SaleResult r = sell({line("PCM", "P1", 1)});
    QVERIFY(r.ok());
    QCOMPARE(value("select min(SnID) from AccTransactions where LOC = 11").toInt(), 2);
    QCOMPARE(value("select max(SnID) from AccTransactions where LOC = 11").toInt(), 2);
}

// Each putLine writes its line to the working store of this session's workstation. WS2 restores
// nothing, while a new desk on the same session gets back the patient and both lines, units and
// pack included. Line b is 2 packs at 50 = 100. Saving through the desk empties the working lines.
void TestSales::restoreUnsavedLines()
{
    SaleDesk desk(db(), session(), SaleKind::Sale);
    SaleLine a = line("AMX", "A1", 1, 2);
    a.sno = 1;
    SaleLine b = line("PCM", "P1", 2);
    b.sno = 2;
    const auto yes = [](const Problem&) { return true; };
    QVERIFY(!desk.putLine(a, {}, m_patient, yes));
    QVERIFY(!desk.putLine(b, {a}, m_patient, yes));
    Session ws2 = session();
    ws2.ComputerName = "WS2";
    QCOMPARE(SaleDesk(db(), ws2, SaleKind::Sale).restore().lines.size(), 0);
    const SaleBill restored = SaleDesk(db(), session(), SaleKind::Sale).restore();
    QCOMPARE(restored.patient, m_patient);
    QCOMPARE(restored.lines.size(), 2);
    QCOMPARE(restored.lines.at(0).units, 2);
    QCOMPARE(restored.lines.at(0).pack, 10);
    QCOMPARE(restored.lines.at(1).net(), 100.0);
    // The save empties them.
    SaleBill toSave = restored;
    QVERIFY(desk.save(toSave).ok());
    QCOMPARE(desk.working().count(), 0);
}

// An unknown invoice gives "Record does not exist". Loading a real one fills the bill's lines,
// patient and fromInvoice and writes the lines as working lines. After the PCM line is dropped,
// only 1 pack 5 units of AMX comes back, bringing AMX to 5/0 while PCM stays at 5 − 2 = 3.
void TestSales::loadedReturnTrimmedToOneLine()
{
    const SaleResult s = sell({line("AMX", "A1", 1, 5), line("PCM", "P1", 2)});
    QVERIFY(s.ok());
    SaleDesk desk(db(), session(), SaleKind::Return);
    SaleBill ret;
    QCOMPARE(desk.loadInvoiceForReturn(9999, ret)->text, QString("Record does not exist"));
    QVERIFY(!desk.loadInvoiceForReturn(s.number, ret));
    QCOMPARE(ret.lines.size(), 2);
    QCOMPARE(desk.working().count(), 2);
    QCOMPARE(ret.patient, m_patient);
    QCOMPARE(ret.fromInvoice, s.number);
    ret.lines.removeAt(1);
    const SaleResult r = desk.save(ret);
    QVERIFY2(r.ok(), r.problem ? qPrintable(r.problem->text) : "");
    QCOMPARE(value("select SaleInvNo from InvR where InvNo = ?", {r.number}).toLongLong(),
             s.number);
    QCOMPARE(m_fx->pointBatch("AMX", "A1", 1), QString("5/0"));
    QCOMPARE(m_fx->pointBatch("PCM", "P1", 1), QString("3/0"));
    // A line the invoice never had is refused.
    QVERIFY(m_fx->purchase("PCM", "P9", 5).isEmpty());
    QVERIFY(m_fx->issue("PCM", "P9", 1, 5).isEmpty());
    // The copy keeps fromInvoice, so its P9 line is checked against that invoice and refused even
    // though the point holds P9.
    SaleBill other = ret;
    other.lines = {line("PCM", "P9", 1)};
    const SaleResult refused = desk.save(other);
    QVERIFY(refused.problem);
    QCOMPARE(refused.problem->text,
             QString("This Item with this batch is not on Invoice # %1.").arg(s.number));
}

// Of the 23 units sold, 15 came back in the first return, so 8 may still come back. A reload
// offers the sold line again, and checkLine, given the invoice, shows that limit as 0 packs 8
// units.
void TestSales::secondReturnCappedByTheFirst()
{
    const SaleResult s = sell({line("AMX", "A1", 2, 3)}); // 23 units
    QVERIFY(s.ok());
    SaleDesk desk(db(), session(), SaleKind::Return);
    SaleBill ret;
    QVERIFY(!desk.loadInvoiceForReturn(s.number, ret));
    ret.lines[0].qty = 1;
    ret.lines[0].units = 5; // 15 back, 8 left
    QVERIFY(desk.save(ret).ok());
    SaleBill again;
    QVERIFY(!desk.loadInvoiceForReturn(s.number, again));
    // Checked when the line is entered...
    const auto p = desk.checkLine(again.lines.at(0), {}, s.number);
    QVERIFY(p);
    QCOMPARE(p->text, QString("The given Batch of item has Qty : 0 and Units : 8. Please "
                              "re-verify and try again."));
    // ...and again inside the save.
    const SaleResult over = desk.save(again);
    QVERIFY(over.problem);
    QCOMPARE(over.problem->text, p->text);
    again.lines[0].qty = 0;
    again.lines[0].units = 8;
    QVERIFY(desk.save(again).ok());
    // Loose units coming back stay loose: 4 packs and 10 units.
    QCOMPARE(m_fx->pointBatch("AMX", "A1", 1), QString("4/10"));
}

// With no invoice given, a return is capped by what the point sold of the batch in all. Sales of 1
// and 2 make 3. The store's 5 less 3 is 2/0 before any return.
void TestSales::typedReturnCappedAtWhatWasSold()
{
    QVERIFY(sell({line("PCM", "P1", 1)}).ok());
    QVERIFY(sell({line("PCM", "P1", 2)}).ok());
    SaleDesk desk(db(), session(), SaleKind::Return);
    // Three were sold in all: seven cannot come back, at entry or in the save.
    SaleLine l = line("PCM", "P1", 7);
    l.sno = 1;
    const auto entry = desk.putLine(l, {}, m_patient, [](const Problem&) { return true; });
    QVERIFY(entry);
    QCOMPARE(entry->title, QString("Less Qty"));
    QCOMPARE(entry->text, QString("The given Batch of item has Qty : 3 and Units : 0. Please "
                                  "re-verify and try again."));
    QVERIFY(desk.save(bill({l})).problem);
    QCOMPARE(m_fx->pointBatch("PCM", "P1", 1), QString("2/0"));
    // Two come back; then one is all that may still come back.
    l.qty = 2;
    QVERIFY(desk.save(bill({l})).ok());
    l.qty = 2;
    QCOMPARE(desk.checkLine(l, {})->text, QString("The given Batch of item has Qty : 1 and Units : "
                                                   "0. Please re-verify and try again."));
    l.qty = 1;
    QVERIFY(desk.save(bill({l})).ok());
    QCOMPARE(m_fx->pointBatch("PCM", "P1", 1), QString("5/0"));
    // A batch the point never had cannot come back.
    SaleLine none = line("PCM", "ZZ", 1);
    QCOMPARE(desk.checkLine(none, {})->text,
             QString("Item with given batch does not exit is record. Please correct Batch."));
}

// 1 pack 4 units of a 10 pack is 14 units, and its net 70 is 1.4 × 50. After the pack becomes 20,
// the loaded line takes the current pack while the saved Invoice keeps 10. So the loaded 1 pack
// means 20 units, more than the 14 sold, and 14 loose units is accepted.
void TestSales::loadingKeepsTheSavedInvoice()
{
    const SaleResult s = sell({line("AMX", "A1", 1, 4)});
    QVERIFY(s.ok());
    m_fx->setPack("AMX", 1, 20);
    SaleDesk desk(db(), session(), SaleKind::Return);
    SaleBill ret;
    QVERIFY(!desk.loadInvoiceForReturn(s.number, ret));
    QCOMPARE(ret.lines.at(0).pack, 20);
    QCOMPARE(value("select Pack from Invoice where InvNo = ?", {s.number}).toInt(), 10);
    QCOMPARE(value("select Net from Invoice where InvNo = ?", {s.number}).toDouble(), 70.0);
    // 14 units sold: the return of 1 pack of 20 is over what came.
    const SaleResult over = desk.save(ret);
    QVERIFY(over.problem);
    QCOMPARE(over.problem->title, QString("Less Qty"));
    ret.lines[0].qty = 0;
    ret.lines[0].units = 14;
    QVERIFY(desk.save(ret).ok());
}

WARDEX_TEST_MAIN(TestSales)
#include "tst_sales.moc"
