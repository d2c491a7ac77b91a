/*
 * Tests the pharmacy's read-only stock and trade reports against a fresh test database: present
 * stock, movement lists, store and point quantity positions, purchase and sale lists with their
 * totals, their printouts, spreadsheet export, and the report screens with their searches and
 * rights. init builds one shared set of makers, items, a supplier and AMX movements before, within
 * and after a one-month period, and each test reads it or adds sales and consumption through the
 * fixture. The rows helpers read a whole list at once, and that result is the reference for paged
 * reading and export. Screen tests swap in a test prompt and export hooks and must undo both
 * before they return.
 */
#include "PagedGridModel.h"
#include "PharmacyFixture.h"
#include "Prompt.h"
#include "ReportData.h"
#include "ReportOutput.h"
#include "SavedDocumentScreen.h"
#include "SearchPanel.h"
#include "SpreadsheetExport.h"
#include "StockReportScreen.h"
#include "StockReports.h"
#include "TestDatabase.h"
#include "TradeReportScreen.h"
#include "TradeReports.h"
#include "WorkbookReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace wdx;
using namespace wdx::test;

// The stock reports only read: present stock, the movement lists of a period, the quantity
// positions with their running balance, and the purchase and sale lists with their totals.
class TestStockReports : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before each test function, so every test starts from the same freshly built
    // database and movements.
    void init();
    void cleanup()
    {
        // The fixture was built over the test database, so it is released first; the database is
        // then dropped so no test sees another's rows.
        m_fx.reset();
        m_tdb.reset();
    }
    void presentStock_data();
    void presentStock();
    void movementLists_data();
    void movementLists();
    void storePosition();
    void pointPosition_data();
    void pointPosition();
    void positionsOfUnknownItems();
    void saleListNetsReturns_data();
    void saleListNetsReturns();
    void afterTime_data();
    void afterTime();
    void purchaseList_data();
    void purchaseList();
    void pagedListReadsEveryRowOnce_data();
    void pagedListReadsEveryRowOnce();
    void exportWritesRowsNotYetFetched();
    void sectionMakersNameFirst();
    void makerAndSupplierSearch();
    void consumedViewWithoutNotes();
    void printouts();
    void exportWritesCellsFromTheModel();
    void saleReportScreen();
    void stockReportRights_data();
    void stockReportRights();

private:
    Database& db() { return m_tdb->db(); }
    Session& session() { return m_tdb->session(); }
    // Runs the query's SQL with its bound parameters and returns every row at once, with no
    // paging; the tests use this as the reference result.
    QList<QVariantList> rows(const ListQuery& q)
    {
        return ReportData::fromSql(db(), q.sql, q.params).rows;
    }
    // The whole list in its order, read at once (the key columns come last).
    QList<QVariantList> rows(const KeysetList& k) { return rows(keysetOrdered(k)); }
    // A sale (or return) of the item on `day` at `time` with its amounts.
    void sell(const QDate& day, const QString& time, const QString& code, int qty, int units,
              double net, double profit, bool isReturn = false)
    {
        // The posting helpers date their documents by the fixture's current day, so the day is set
        // before each sale.
        m_fx->setDay(day);
        // An empty result from the fixture means the sale or return was posted; any message fails
        // the test here.
        QVERIFY(isReturn ? m_fx->saleReturn(code, "B1", qty, units).isEmpty()
                         : m_fx->sale(code, "B1", qty, units).isEmpty());
        // Sales and sale returns have separate header and line tables, each numbered on its own,
        // which is why a return's number can equal a sale's.
        const QString header = isReturn ? "InvR" : "InvM";
        const QString lines = isReturn ? "InvoiceR" : "Invoice";
        // The document just posted is taken to be the one with the highest number in its header
        // table. Its time and the Net and Profit of all its lines are then overwritten, so each
        // test fixes the amounts it checks. For example, a call with net 120 and profit 12 leaves
        // one invoice whose lines carry Net 120 and Profit 12.
        const qint64 no = db().scalar("select max(InvNo) from " + header).toLongLong();
        db().exec("update " + header + " set InvTime = ? where InvNo = ?", {time, no});
        db().exec("update " + lines + " set Net = ?, Profit = ? where InvNo = ?",
                  {net, profit, no});
    }

    // Ties on every ordering key but the last: on one day at one time three sales and two
    // returns (a return's number may equal a sale's), each with three lines.
    void tiedSales()
    {
        // Ten packs go to point 1 first, so the five one-pack sales below have stock to draw from.
        QVERIFY(m_fx->issue("AMX", "B1", 1, 10).isEmpty());
        // i runs from 0 to 4, giving nets 10 to 14; i = 3 and 4 are returns, so three sales and
        // two returns share one day and one time.
        for (int i = 0; i < 5; ++i)
            sell({2026, 3, 10}, "09:00:00", "AMX", 1, 0, 10 + i, 1, i >= 3);
        for (const char* lines : {"Invoice", "InvoiceR"})
            for (int copy = 1; copy <= 2; ++copy)
                db().exec(QString("insert into %1 (InvNo, sno, RNDT, Code, name, Batch, Qty,"
                                  " Units, Net, Profit) select InvNo, sno + %2, RNDT, Code, name,"
                                  " Batch, Qty + %2, Units, Net + %2 * 100, Profit + %2 from %1"
                                  " where sno = 1")
                              .arg(lines)
                              .arg(copy));
    }

    // Owns the per-test database and session; created in init, dropped in cleanup.
    std::unique_ptr<TestDatabase> m_tdb;
    // Posts documents into m_tdb's database and reads back stored quantities; it is reset before
    // m_tdb.
    std::unique_ptr<PharmacyFixture> m_fx;
};

// Two makers, three items; March movements of AMX around a February opening.
void TestStockReports::init()
{
    m_tdb = std::make_unique<TestDatabase>();
    m_fx = std::make_unique<PharmacyFixture>(db());
    m_fx->maker(1, "Abbott");
    m_fx->maker(2, "Bayer");
    m_fx->item("AMX", "Amoxil", 0, 1);
    m_fx->item("PCM", "Panadol", 0, 2);
    m_fx->item("ZNC", "Zinc", 0, 2);
    // AMX opens with 5 paid packs and 1 bonus pack, 6 in all.
    db().exec("update Stock set OpQty = 5, OpBonus = 1 where Code = 'AMX'");
    db().exec("insert into Supplier (SID, Name, Address) values (7, 'Medi Traders', 'Mall')");
    m_fx->setSupplier(7);
    m_fx->setDay({2026, 2, 10});
    QVERIFY(m_fx->purchase("AMX", "B1", 20, 2).isEmpty()); // before March: opening 6 + 22
    QVERIFY(m_fx->issue("AMX", "B1", 1, 4).isEmpty());     // opening 28 - 4 = 24
    m_fx->setDay({2026, 3, 1});
    // Bought on the first day of the period, so a list starting that day must include it.
    QVERIFY(m_fx->purchase("AMX", "B1", 10).isEmpty());
    QVERIFY(m_fx->purchase("PCM", "B1", 8).isEmpty());
    m_fx->setDay({2026, 3, 5});
    // Six packs go to point 2 during the period.
    QVERIFY(m_fx->issue("AMX", "B1", 2, 6).isEmpty());
    m_fx->setDay({2026, 3, 9});
    QVERIFY(m_fx->issueReturn("AMX", "B1", 2, 1).isEmpty());
    m_fx->setDay({2026, 3, 31});
    // Returned on the last day of the period, so a list ending that day must include it.
    QVERIFY(m_fx->purchaseReturn("AMX", "B1", 3).isEmpty());
    m_fx->setDay({2026, 4, 2});
    QVERIFY(m_fx->purchase("AMX", "B1", 50).isEmpty()); // after the period
}

void TestStockReports::presentStock_data()
{
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("maker");
    QTest::addColumn<QStringList>("codes");
    // A maker of -1 stands for all makers, and the main store (point 0) holds all three items.
    QTest::newRow("main store, All -1") << 0 << -1 << QStringList{"AMX", "PCM", "ZNC"};
    QTest::newRow("main store, one maker") << 0 << 2 << QStringList{"PCM", "ZNC"};
    // Point 1 holds only AMX, from the issue made before the period.
    QTest::newRow("point 1, All -1") << 1 << -1 << QStringList{"AMX"};
    // Point 2 holds only AMX, which is maker 1's, so asking for maker 2 there gives an empty list.
    QTest::newRow("point 2, other maker") << 2 << 2 << QStringList{};
}

void TestStockReports::presentStock()
{
    QFETCH(int, point);
    QFETCH(int, maker);
    QFETCH(QStringList, codes);
    // The braces hold point, point name, maker and a fourth field left empty; column 0 of each row
    // is the item code.
    const auto list = rows(stockreport::presentStock({point, {}, maker, {}}));
    QStringList got;
    for (const QVariantList& r : list)
        got << r.at(0).toString();
    QCOMPARE(got, codes);
    if (point == 0 && maker < 0) {
        // Stored quantities, paid packs 5 + 20 + 10 + 50 - 4 - 6 + 1 - 3 and bonus 1 + 2,
        // valued at cost.
        QCOMPARE(m_fx->store("AMX"), QString("73/3"));
        // Column 6 holds paid packs, column 7 their value at 95 a pack (73 × 95), and column 9
        // paid plus bonus packs, 73 + 3 = 76.
        QCOMPARE(list.first().at(6).toInt(), 73);
        QCOMPARE(list.first().at(7).toDouble(), 95.0 * 73);
        QCOMPARE(list.first().at(9).toInt(), 76);
    }
}

void TestStockReports::movementLists_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("point");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<int>>("quantities");
    using L = stockreport::MovementList;
    // The first-day purchases of AMX (10) and PCM (8) are listed; purchases dated before or after
    // the period are not.
    QTest::newRow("purchases of March, both ends")
        << int(L::Purchase) << 0 << "" << QList<int>{10, 8};
    QTest::newRow("purchases of one item") << int(L::Purchase) << 0 << "PCM" << QList<int>{8};
    QTest::newRow("issues to point 2") << int(L::Issue) << 2 << "" << QList<int>{6};
    // Point 1's only issue came before the period, so the list is empty.
    QTest::newRow("issues to point 1 in March") << int(L::Issue) << 1 << "" << QList<int>{};
    QTest::newRow("issue returns") << int(L::IssueReturn) << 2 << "" << QList<int>{1};
    // Dated the last day of the period, so the To date is inclusive.
    QTest::newRow("purchase return on the last day")
        << int(L::PurchaseReturn) << 0 << "" << QList<int>{3};
}

void TestStockReports::movementLists()
{
    QFETCH(int, list);
    QFETCH(int, point);
    QFETCH(QString, code);
    QFETCH(QList<int>, quantities);
    // Column 5 of each listed row is the moved quantity.
    stockreport::MovementFilter f;
    f.stock.point = point;
    f.from = {2026, 3, 1};
    f.to = {2026, 3, 31};
    f.code = code;
    QList<int> got;
    for (const QVariantList& r :
         rows(stockreport::movementList(stockreport::MovementList(list), f)))
        got << r.at(5).toInt();
    QCOMPARE(got, quantities);
}

// The main store's position from the first of the month: the opening row on the "From:" day,
// then the month's movements by date, the last balance the opening plus ins less outs.
void TestStockReports::storePosition()
{
    // An unknown item gives no query at all (see positionsOfUnknownItems), so the result is
    // checked before it is read.
    const auto q = stockreport::storePosition(db(), "AMX", {2026, 3, 1}, {2026, 3, 31});
    QVERIFY(q);
    const auto list = rows(*q);
    QCOMPARE(list.size(), 5);
    QStringList types;
    for (const QVariantList& r : list)
        types << r.at(2).toString();
    QCOMPARE(types,
             QStringList({"Opening", "Purchse", "Stock Issue", "Issue Return", "Purch Return"}));
    QCOMPARE(list.first().at(1).toDate(), QDate(2026, 3, 1));
    // The opening is the stock at the start of the period: 6 opening packs plus 20 + 2 bought
    // before, less 4 issued, gives 24.
    QCOMPARE(list.first().at(5).toInt(), 24);
    // Column 4 names the other party: the supplier for a purchase, the receiving point's name for
    // an issue.
    QCOMPARE(list.at(1).at(4).toString(), QString("Medi Traders"));
    QCOMPARE(list.at(2).at(4).toString(), QString("Laboratory"));
    QList<int> balances;
    for (const QVariantList& r : list)
        balances << r.at(7).toInt();
    // Column 7 runs the balance row by row: 24, then +10 bought = 34, −6 issued = 28, +1 returned
    // = 29, and −3 returned to the supplier = 26.
    QCOMPARE(balances, QList<int>({24, 34, 28, 29, 26}));
    // Column 0 numbers the rows from 1.
    for (int i = 0; i < list.size(); ++i)
        QCOMPARE(list.at(i).at(0).toInt(), i + 1);
}

void TestStockReports::pointPosition_data()
{
    QTest::addColumn<int>("point");
    QTest::addColumn<QStringList>("types");
    QTest::newRow("point 1: sales and returns")
        << 1 << QStringList{"Opening", "Issued", "Sale ", "Sale Return", "Consumed"};
    QTest::newRow("point 2: consumption, no sales")
        << 2 << QStringList{"Opening", "Issued", "Issue Return", "Consumed"};
}

// A point's position lists its own movements; its closing line is what the point holds, and
// that equals the opening plus ins less outs.
void TestStockReports::pointPosition()
{
    QFETCH(int, point);
    QFETCH(QStringList, types);
    // With 10 units a pack at both points, p packs and u units count as p × 10 + u units below.
    m_fx->setPack("AMX", 1, 10);
    m_fx->setPack("AMX", 2, 10);
    // The opening at each point becomes 1 pack and 2 units, that is 12 units.
    db().exec("update StockIssued set OpQty = 1, OpUnit = 2 where Code = 'AMX'");
    m_fx->setDay({2026, 3, 20});
    // Only point 1's position lists sales. This sells 1 pack and 3 units, and the next day takes
    // back 4 units.
    sell({2026, 3, 20}, "10:00:00", "AMX", 1, 3, 100, 10);
    sell({2026, 3, 21}, "10:00:00", "AMX", 0, 4, 40, 4, true);
    m_fx->setDay({2026, 3, 22});
    // Consumes 6 units at the point under test.
    QVERIFY(m_fx->consume("AMX", "B1", point, 0, 6).isEmpty());
    const auto q = stockreport::pointPosition(db(), "AMX", point);
    QVERIFY(q);
    const auto list = rows(*q);
    QStringList got;
    qint64 in = 0, out = 0;
    // Columns 5 and 6 hold packs and units in, columns 7 and 8 packs and units out; both sides are
    // summed in units.
    for (const QVariantList& r : list) {
        got << r.at(2).toString();
        in += r.at(5).toLongLong() * 10 + r.at(6).toLongLong();
        out += r.at(7).toLongLong() * 10 + r.at(8).toLongLong();
    }
    QCOMPARE(got, types);
    // The opening row carries no date.
    QVERIFY(list.first().at(1).isNull() || !list.first().at(1).toDate().isValid());
    const stockreport::PointClosing closing = stockreport::pointClosing(db(), "AMX", point);
    // With the data set here, point 2 comes to opening 12 + issued 60 − returned 10 − consumed 6 =
    // 56 units, that is 5 packs and 6 units.
    QCOMPARE(closing.packs * 10 + closing.units, in - out);
    // The same closing, written as packs/units, must match what the fixture reads as the point's
    // holding.
    QCOMPARE(QString("%1/%2").arg(closing.packs).arg(closing.units), m_fx->point("AMX", point));
}

void TestStockReports::positionsOfUnknownItems()
{
    // An unknown code yields no position and no printout, rather than an empty one.
    QVERIFY(!stockreport::storePosition(db(), "NOPE", {2026, 3, 1}, {2026, 3, 31}));
    QVERIFY(!stockreport::pointPosition(db(), "PCM", 2)); // the point never had it
    QVERIFY(!stockreport::storePositionPrintout(db(), "NOPE", {2026, 3, 1}, {2026, 3, 31}));
}

void TestStockReports::saleListNetsReturns_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("profit");
    QTest::addColumn<double>("units");
    using K = tradereport::Kind;
    // Two sales (net 120 and 80) and one return (net 50) give 120 + 80 − 50 = 150 net, 12 + 8 − 5
    // = 15 profit and 2 + 1 − 1 = 2 packs.
    QTest::newRow("All") << int(K::All) << 3 << 150.0 << 15.0 << 2.0;
    QTest::newRow("Sale") << int(K::Forward) << 2 << 200.0 << 20.0 << 3.0;
    // Listed alone, the return's sums come out negative.
    QTest::newRow("Return") << int(K::Return) << 1 << -50.0 << -5.0 << -1.0;
}

// A sale return is listed with negative quantity, amount and profit, so "All" nets it.
void TestStockReports::saleListNetsReturns()
{
    QFETCH(int, kind);
    QFETCH(int, rows);
    QFETCH(double, net);
    QFETCH(double, profit);
    QFETCH(double, units);
    sell({2026, 3, 10}, "09:00:00", "AMX", 2, 0, 120, 12);
    sell({2026, 3, 11}, "09:00:00", "AMX", 1, 0, 80, 8);
    sell({2026, 3, 12}, "09:00:00", "AMX", 1, 0, 50, 5, true);
    tradereport::SaleFilter f;
    f.dates = {true, {2026, 3, 10}, {2026, 3, 12}};
    f.kind = tradereport::Kind(kind);
    const QList<QVariantList> list = this->rows(tradereport::saleList(db(), f));
    QCOMPARE(list.size(), rows);
    const tradereport::Totals t = tradereport::saleTotals(db(), f);
    QCOMPARE(t.net, net);
    QCOMPARE(t.profit, profit);
    QCOMPARE(t.units, units);
    // The return falls on the last day and is listed last. Column 2 marks it R, and columns 6, 8
    // and 9 carry its negated quantity, profit and net.
    if (kind == int(tradereport::Kind::All)) {
        const QVariantList last = list.last();
        QCOMPARE(last.at(2).toString(), QString("R"));
        QCOMPARE(last.at(6).toInt(), -1);
        QCOMPARE(last.at(8).toDouble(), -5.0);
        QCOMPARE(last.at(9).toDouble(), -50.0);
    }
}

void TestStockReports::afterTime_data()
{
    QTest::addColumn<QString>("after"); // empty: no time
    QTest::addColumn<QList<int>>("nets");
    // Nets 1 and 2 fall on the first day, 3 on the second, and 4 one second before the end of the
    // last day. Net 5 falls one second into the next day and is never listed.
    QTest::newRow("no time: both whole days") << "" << QList<int>{1, 2, 3, 4};
    // The sale at exactly 10:00:00 is kept, so the time bound is inclusive; the 08:59:59 sale
    // drops out.
    QTest::newRow("from 10:00 of the first day") << "10:00:00" << QList<int>{2, 3, 4};
    // The time cuts only the first day: the 10:00:00 sale (net 2) drops out, yet the second day's
    // 07:00 sale (net 3) is kept.
    QTest::newRow("from 18:30 of the first day") << "18:30:00" << QList<int>{3, 4};
}

// "After Time:" keeps the rows from that time of the "From:" day to the end of the "To:" day.
void TestStockReports::afterTime()
{
    QFETCH(QString, after);
    QFETCH(QList<int>, nets);
    // Stocks point 1 so the five sales below can be posted.
    QVERIFY(m_fx->issue("AMX", "B1", 1, 5).isEmpty());
    sell({2026, 3, 10}, "08:59:59", "AMX", 1, 0, 1, 0);
    sell({2026, 3, 10}, "10:00:00", "AMX", 1, 0, 2, 0);
    sell({2026, 3, 11}, "07:00:00", "AMX", 1, 0, 3, 0);
    sell({2026, 3, 12}, "23:59:59", "AMX", 1, 0, 4, 0);
    sell({2026, 3, 13}, "00:00:01", "AMX", 1, 0, 5, 0);
    tradereport::SaleFilter f;
    f.dates = {true, {2026, 3, 10}, {2026, 3, 12}};
    // An empty string leaves afterTime unset, so whole days are listed.
    if (!after.isEmpty())
        f.afterTime = QTime::fromString(after, "HH:mm:ss");
    QList<int> got;
    for (const QVariantList& r : rows(tradereport::saleList(db(), f)))
        got << r.at(9).toInt();
    QCOMPARE(got, nets);
}

void TestStockReports::purchaseList_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("summarized");
    QTest::addColumn<int>("maker");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("units");
    using K = tradereport::Kind;
    // The first-day purchases of AMX (10) and PCM (8), less the last-day return of 3 AMX, give 10
    // + 8 − 3 = 15.
    QTest::newRow("all, detailed") << int(K::All) << false << -1 << 3 << 15.0;
    // Summarized folds the three lines into two rows without changing the total.
    QTest::newRow("all, summarized") << int(K::All) << true << -1 << 2 << 15.0;
    // Only PCM is Bayer's, so there is one row of 8.
    QTest::newRow("purchases of Bayer") << int(K::Forward) << false << 2 << 1 << 8.0;
    // The return counts as negative.
    QTest::newRow("returns") << int(K::Return) << false << -1 << 1 << -3.0;
}

void TestStockReports::purchaseList()
{
    QFETCH(int, kind);
    QFETCH(bool, summarized);
    QFETCH(int, maker);
    QFETCH(int, rows);
    QFETCH(double, units);
    tradereport::PurchaseFilter f;
    f.dates = {true, {2026, 3, 1}, {2026, 3, 31}};
    f.kind = tradereport::Kind(kind);
    f.summarized = summarized;
    f.maker = maker;
    QCOMPARE(this->rows(tradereport::purchaseList(db(), f)).size(), rows);
    QCOMPARE(tradereport::purchaseTotals(db(), f).units, units);
}

void TestStockReports::pagedListReadsEveryRowOnce_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("page");
    // Page sizes of 1, 2 and 4 put page boundaries between rows tied on the leading keys; 300
    // reads everything in one page.
    for (const char* list : {"sale", "purchase", "purchase summarized"})
        for (int page : {1, 2, 4, 300})
            QTest::addRow("%s, %d a page", list, page) << QString(list) << page;
}

// Scrolled to its end, the list read a page at a time holds every row exactly once, in the
// order of the whole list, though rows tie on all ordering keys but the last; its totals are
// the sums of all of its rows.
void TestStockReports::pagedListReadsEveryRowOnce()
{
    QFETCH(QString, list);
    QFETCH(int, page);
    tiedSales();
    // Every card and return card on one day, each line copied under a new line number.
    db().exec("update PurchM set Dat = '2026-03-01'");
    db().exec("update PRetM set Dat = '2026-03-01'");
    // Copies every purchase and return line under the next line number, with quantity + 1 and net
    // + 7, so copies differ from their originals.
    for (const char* lines : {"Purchase", "PReturn"})
        db().exec(QString("insert into %1 (Crd, sno, RNDT, Code, name, Batch, Qty, Bon, Net)"
                          " select Crd, sno + 1, RNDT, Code, name, Batch, Qty + 1, Bon, Net + 7"
                          " from %1")
                      .arg(lines));
    KeysetList keyset;
    tradereport::Totals totals;
    int netColumn = 0, unitsColumn = 0;
    if (list == "sale") {
        tradereport::SaleFilter f;
        keyset = tradereport::saleList(db(), f);
        totals = tradereport::saleTotals(db(), f);
        netColumn = 9;
        unitsColumn = 6;
    } else {
        tradereport::PurchaseFilter f;
        f.summarized = list.endsWith("summarized");
        keyset = tradereport::purchaseList(db(), f);
        totals = tradereport::purchaseTotals(db(), f);
        netColumn = f.summarized ? 3 : 6;
        unitsColumn = f.summarized ? 2 : 4;
    }
    const QList<QVariantList> whole = rows(keyset);
    // Lower bounds: the fifteen lines made by tiedSales, the doubled purchase lines, and at least
    // two summarized rows.
    QVERIFY(whole.size() >= (list == "sale" ? 15 : list == "purchase" ? 10 : 2));
    PagedGridModel model(db());
    // The model starts on the keyset list with the given page size and reads further pages only on
    // fetchMore.
    model.start(keyset, page);
    int fetches = 0;
    while (model.canFetchMore({})) {
        model.fetchMore({});
        // Caps the loop at one fetch per row plus one, so a model that never reports its end fails
        // instead of looping forever.
        QVERIFY(++fetches <= whole.size() + 1);
    }
    QCOMPARE(model.rowCount(), int(whole.size()));
    QCOMPARE(keysetCount(db(), keyset), qint64(whole.size()));
    double net = 0, units = 0;
    // The model's last column is left out; all the others must match the reference rows cell by
    // cell.
    const int shown = model.columnCount() - 1;
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < shown; ++c) {
            // The grid shows a null as 0.
            const QVariant& v = whole.at(r).at(c);
            QCOMPARE(model.value(r, c).toString(), v.toString().isEmpty() ? "0" : v.toString());
        }
        net += model.value(r, netColumn).toDouble();
        units += model.value(r, unitsColumn).toDouble();
    }
    // Compared in whole cents, because summing amounts row by row in floating point can differ
    // from the database total in the last bits.
    QCOMPARE(qRound(net * 100), qRound(totals.net * 100));
    QCOMPARE(units, totals.units);
    // No two rows alike: each line differs from its copies in quantity or amount.
    QSet<QString> seen;
    for (const QVariantList& r : whole)
        seen.insert(QVariant(r.mid(0, shown)).toStringList().join('|'));
    QCOMPARE(seen.size(), whole.size());
}

// "To &Excell" writes every row of the list shown, not only the page the grid has read.
void TestStockReports::exportWritesRowsNotYetFetched()
{
    // The written workbook is read back with the unzip tool; without that tool the test is
    // skipped.
    if (QStandardPaths::findExecutable("unzip").isEmpty())
        QSKIP("unzip is needed to read the workbook back");
    tiedSales();
    // Each pass appends a copy of every line, numbered after the current highest, which doubles
    // the count: 15 × 2^6 = 960 lines.
    for (int i = 0; i < 6; ++i) // 15 lines doubled six times: 960 lines
        for (const char* lines : {"Invoice", "InvoiceR"})
            db().exec(QString("insert into %1 (InvNo, sno, RNDT, Code, name, Batch, Qty, Units,"
                              " Net, Profit) select InvNo, sno + (select max(sno) from %1),"
                              " RNDT, Code, name, Batch, Qty, Units, Net, Profit from %1")
                          .arg(lines));
    // Counted through StockSale, which must see the lines of both tables to reach 960.
    const int all = db().scalar("select count(*) from StockSale").toInt();
    QCOMPARE(all, 960);
    TradeReportScreen screen(db(), session(), TradeReportScreen::Kind::Sales);
    for (QRadioButton* r : screen.findChildren<QRadioButton*>())
        if (r->text() == "All")
            r->setChecked(true);
    // showList reads only the first page, which must hold fewer than all the rows.
    QVERIFY(screen.showList());
    const int first = screen.grid()->model()->rowCount();
    QVERIFY(first < all);
    // Scrolling to the end of the list reads the next page.
    screen.resize(1000, 600);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.grid()->scrollToBottom();
    // The grid asks for more rows as it is scrolled, and that happens through the event loop, so
    // the count is polled.
    QTRY_VERIFY(screen.grid()->model()->rowCount() > first);
    // It is still short of all rows, so the export below cannot simply be copying what the grid
    // has already read.
    QVERIFY(screen.grid()->model()->rowCount() < all);
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/all.xlsx";
    QString written;
    // The first hook answers the save dialog with a fixed path; the second records the path of the
    // file written.
    SetExportHooks([&](QWidget*, const QString&) { return path; },
                   [&](const QString& p) { written = p; });
    screen.exportList();
    SetExportHooks({}, {});
    QCOMPARE(written, path);
    QProcess unzip;
    unzip.start("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
    unzip.waitForFinished();
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // Row 1 holds the headings, so the 960 data rows end at row 961 and there is no row 962.
    QVERIFY(sheet.contains(QString("<row r=\"%1\"").arg(all + 1)));
    QVERIFY(!sheet.contains(QString("<row r=\"%1\"").arg(all + 2)));
}

// The section tab lists each maker as its name and then its number; the purchase tab the
// number first. Either way the report reads the maker's number and names it.
void TestStockReports::sectionMakersNameFirst()
{
    StockReportScreen screen(db(), session());
    auto* tabs = screen.findChild<QTabWidget*>();
    // On the section tab, the first combo box is the point list and the second is the maker list.
    const auto section = tabs->widget(0)->findChildren<QComboBox*>();
    QComboBox* maker = section.at(1);
    // Name first, then spaces, then the number; "All" carries -1.
    QCOMPARE(maker->itemText(0), QString("All      -1"));
    QCOMPARE(maker->itemText(1), QString("Abbott      1"));
    QCOMPARE(maker->itemText(2), QString("Bayer      2"));
    QComboBox* purchaseMaker = tabs->widget(1)->findChild<QComboBox*>();
    // The purchase tab puts the number first.
    QCOMPARE(purchaseMaker->itemText(0), QString("-1      All Companies"));
    QCOMPARE(purchaseMaker->itemText(2), QString("2      Bayer"));
    // Index 2 is Bayer; index 0 of the point list is the main store.
    maker->setCurrentIndex(2);
    section.at(0)->setCurrentIndex(0); // the main store
    const auto printout = screen.presentReport();
    QVERIFY(printout);
    // On failure the captions are printed, joined by |.
    QVERIFY2(printout->captions.values().contains("Main Store,     Company : Bayer"),
             qPrintable(QStringList(printout->captions.values()).join('|')));
    QStringList codes;
    for (const QVariantList& r : rows(printout->query))
        codes << r.at(0).toString();
    // Only Bayer's items are listed.
    QCOMPARE(codes, (QStringList{"PCM", "ZNC"}));
}

// The search lists of makers and suppliers find them by the start of the name; Enter on one
// chooses it in its drop-down and ticks its box, and the filter reads its number.
void TestStockReports::makerAndSupplierSearch()
{
    db().exec("insert into Supplier (SID, Name, Address) values (8, 'Ali Pharma', 'Road')");
    TradeReportScreen screen(db(), session(), TradeReportScreen::Kind::Purchases);
    screen.show();
    // The search panel stays hidden until its find button is pressed.
    QVERIFY(!screen.supplierSearch()->isVisible());
    screen.findChild<QToolButton*>("cmdFindSupplier")->click();
    QVERIFY(screen.supplierSearch()->isVisible());
    // Typing the start of a name narrows the list: "med" matches Medi Traders but not Ali Pharma.
    QTest::keyClicks(screen.supplierSearch()->nameField(), "med");
    QCOMPARE(screen.supplierSearch()->rows().size(), 1);
    // Picking the first row chooses that supplier in cmbParty and hides the panel.
    screen.supplierSearch()->pick(0);
    QVERIFY(!screen.supplierSearch()->isVisible());
    auto* party = screen.findChild<QComboBox*>("cmbParty");
    QCOMPARE(party->currentText(), QString("7      Medi Traders"));
    screen.findChild<QToolButton*>("cmdFindCompany")->click();
    QVERIFY(screen.makerSearch()->isVisible());
    // Upper-case "BAY" finds Bayer, so the match ignores case.
    QTest::keyClicks(screen.makerSearch()->nameField(), "BAY");
    QCOMPARE(screen.makerSearch()->rows().size(), 1);
    screen.makerSearch()->pick(0);
    QCOMPARE(screen.findChild<QComboBox*>("cmbCompany")->currentText(), QString("2      Bayer"));
    // The filter carries each chosen party's number and its bare name.
    const tradereport::PurchaseFilter f = screen.purchaseFilter();
    QCOMPARE(f.supplier, 7);
    QCOMPARE(f.supplierName, QString("Medi Traders"));
    QCOMPARE(f.maker, 2);
    QCOMPARE(f.makerName, QString("Bayer"));
}

// Without any consumption note the view still names point 1 and shows note 0, empty.
void TestStockReports::consumedViewWithoutNotes()
{
    // No consumption note exists at the start.
    QCOMPARE(db().scalar("select count(*) from ConsM").toInt(), 0);
    const QString point1 =
        db().scalar("select IssName from IssuePoints where IssID = 1").toString();
    QVERIFY(!point1.isEmpty());
    SavedDocumentScreen screen(db(), session(), SavedKind::Consumption);
    QCOMPARE(screen.findChild<QLineEdit*>("txtPartyName")->text(), point1);
    QCOMPARE(screen.findChild<QLineEdit*>("txtNumber")->text(), QString("0"));
    QCOMPARE(screen.grid()->rowCount(), 0);
    QCOMPARE(screen.findChild<QLabel*>("lblCount")->text(), QString("0"));
    // A note saved later is shown with its lines.
    m_fx->setPack("AMX", 2, 10);
    m_fx->setDay({2026, 3, 22});
    // Consumes 1 pack and 6 units at point 2.
    QVERIFY(m_fx->consume("AMX", "B1", 2, 1, 6).isEmpty());
    db().exec("update ConsumeDet set name = 'Amoxil 250mg'");
    // The newest note is the one with the highest CSNo; showDocument must return true for it.
    QVERIFY(screen.showDocument(db().scalar("select max(CSNo) from ConsM").toLongLong()));
    QCOMPARE(screen.grid()->rowCount(), 1);
    // With WARDEX_SCREENSHOTS set, a picture of the screen is saved there, named by database
    // engine.
    if (const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        screen.resize(900, 500);
        screen.grab().save(dir + "/consumed-view-" + engineName(m_tdb->engine()) + ".png");
    }
}

// Every layout lays out with its rows; with WARDEX_PDF_DIR set the PDFs are written there.
void TestStockReports::printouts()
{
    m_fx->setPack("AMX", 2, 10);
    m_fx->setDay({2026, 3, 22});
    QVERIFY(m_fx->consume("AMX", "B1", 2, 0, 6).isEmpty());
    sell({2026, 3, 10}, "09:00:00", "AMX", 2, 0, 120, 12);
    sell({2026, 3, 12}, "09:00:00", "AMX", 1, 0, 50, 5, true);
    stockreport::MovementFilter mf;
    mf.stock.point = 2;
    mf.stock.pointName = "Laboratory";
    mf.from = {2026, 3, 1};
    mf.to = {2026, 3, 31};
    tradereport::PurchaseFilter pf;
    tradereport::PurchaseFilter ps;
    ps.summarized = true;
    tradereport::SaleFilter sf;
    sf.dates = {true, {2026, 3, 1}, {2026, 3, 31}};
    sf.afterTime = QTime(8, 0);
    using L = stockreport::MovementList;
    // Ten printouts, one of each report kind. The two position printouts come as optionals and are
    // dereferenced, since both positions exist for AMX.
    const QList<PharmacyPrintout> all{
        stockreport::presentStockPrintout({0, {}, -1, {}}),
        stockreport::presentStockPrintout({2, "Laboratory", -1, {}}),
        stockreport::movementPrintout(L::Issue, mf),
        stockreport::movementPrintout(L::Purchase, mf),
        stockreport::movementPrintout(L::Sale, mf),
        *stockreport::storePositionPrintout(db(), "AMX", {2026, 3, 1}, {2026, 3, 31}),
        *stockreport::pointPositionPrintout(db(), "AMX", 2),
        tradereport::purchasePrintout(db(), pf),
        tradereport::purchasePrintout(db(), ps),
        tradereport::salePrintout(db(), sf)};
    // PDFs are written only when this variable is set.
    const QString dir = qEnvironmentVariable("WARDEX_PDF_DIR");
    for (const PharmacyPrintout& p : all) {
        // prepare lays the printout out for the session; an empty page list fails with the
        // layout's name.
        const ReportPages pages = p.prepare(session());
        QVERIFY2(!pages.pages.isEmpty(), qPrintable(p.layout));
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            SaveReportPdf(pages, dir + "/" + p.layout + (p.title.isEmpty() ? "" : "-" + p.title) +
                                     "-" + engineName(m_tdb->engine()) + ".pdf");
        }
    }
    // The sale printout's date caption adds the after time in brackets behind the dates.
    QCOMPARE(all.last().captions.value("LabelDates"),
             QString("From Date : 01-Mar-2026   To Date : 31-Mar-2026 (From : 08:00:00)"));
    // all.at(6) is point 2's position printout, and its closing caption must agree with
    // pointClosing.
    QCOMPARE(all.at(6).captions.value("LabelClosing"),
             QString("Closing Stock :  Qty =%1,  Units =%2")
                 .arg(stockreport::pointClosing(db(), "AMX", 2).packs)
                 .arg(stockreport::pointClosing(db(), "AMX", 2).units));
}

// The workbook holds one cell per grid cell: a text with a tab stays one cell, numbers stay
// numbers, hidden columns stay out.
void TestStockReports::exportWritesCellsFromTheModel()
{
    if (QStandardPaths::findExecutable("unzip").isEmpty())
        QSKIP("unzip is needed to read the workbook back");
    // Two rows and three columns; column 0 gets no items and is hidden below.
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({"S.NO", "Name", "NetAmt"});
    // The tab inside the text must stay within one cell.
    model.setItem(0, 1, new QStandardItem("Amoxil\t250 mg"));
    auto* number = new QStandardItem;
    // Numbers stored in EditRole must come out as numeric cell values.
    number->setData(1234.5, Qt::EditRole);
    model.setItem(0, 2, number);
    model.setItem(1, 1, new QStandardItem("Zinc"));
    model.setItem(1, 2, new QStandardItem);
    model.item(1, 2)->setData(-7, Qt::EditRole);
    QTableView view;
    view.setModel(&model);
    // With column 0 hidden, Name lands in column A and NetAmt in column B; the heading row is row
    // 1, so model row 0 becomes sheet row 2.
    view.setColumnHidden(0, true);
    QTemporaryDir tmp;
    const QString shots = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    const QString path =
        (shots.isEmpty() ? tmp.path() : shots) + "/export-" + engineName(m_tdb->engine()) + ".xlsx";
    QDir().mkpath(QFileInfo(path).path());
    QList<qint64> progress;
    // WriteSpreadsheet returns an empty optional on success and an error otherwise; the callback
    // collects each progress count.
    QVERIFY(!WriteSpreadsheet(view, path, [&](qint64 done, qint64) { progress << done; }));
    QCOMPARE(progress.last(), qint64(6));
    auto part = [&](const QString& name) {
        QProcess unzip;
        unzip.start("unzip", {"-p", path, name});
        unzip.waitForFinished();
        return QString::fromUtf8(unzip.readAllStandardOutput());
    };
    const QString sheet = part("xl/worksheets/sheet1.xml");
    const QString strings = part("xl/sharedStrings.xml");
    QVERIFY2(strings.contains("Amoxil\t250 mg"), qPrintable(strings));
    QVERIFY(!strings.contains("S.NO"));
    // Accepts any attributes on cell B2, as long as its value is 1234.5.
    QVERIFY2(sheet.contains("<c r=\"B2\" s=\"2\"><v>1234.5</v></c>") ||
                 sheet.contains("<c r=\"B2\" s=\"2\" t=\"n\"><v>1234.5</v></c>") ||
                 QRegularExpression("<c r=\"B2\"[^>]*><v>1234.5</v>").match(sheet).hasMatch(),
             qPrintable(sheet));
    QVERIFY(QRegularExpression("<c r=\"B3\"[^>]*><v>-7</v>").match(sheet).hasMatch());
    // The text cell is written as a shared string (t="s").
    QVERIFY(QRegularExpression("<c r=\"A2\"[^>]*t=\"s\"").match(sheet).hasMatch());
    // Only two columns are visible, so nothing is written in column C.
    QVERIFY(!sheet.contains("<c r=\"C1\""));
    // An unwritable place is reported, not passed over.
    QVERIFY(WriteSpreadsheet(view, "/nonexistent/dir/x.xlsx").has_value());
}

// "&Show List" fills the list and its totals and enables the export; the export of an empty
// list says so; a double-click enlarges the list and another puts it back.
void TestStockReports::saleReportScreen()
{
    sell({2026, 3, 10}, "09:15:00", "AMX", 2, 0, 120, 12);
    sell({2026, 3, 11}, "16:40:00", "AMX", 1, 0, 80, 8);
    sell({2026, 3, 12}, "11:05:00", "AMX", 1, 0, 50, 5, true);
    db().exec("update Invoice set name = 'Amoxil 250mg'");
    db().exec("update InvoiceR set name = 'Amoxil 250mg'");
    // ScriptedPrompt records each message instead of showing a dialog. It lives on this stack
    // frame, so it is removed again at the end.
    ScriptedPrompt prompt;
    Prompt::install(&prompt);
    TradeReportScreen screen(db(), session(), TradeReportScreen::Kind::Sales);
    QString written;
    // These hooks accept the proposed file name and record what was written.
    SetExportHooks([](QWidget*, const QString& proposed) { return proposed; },
                   [&](const QString& path) { written = path; });
    // Enabled by hand so that exportList runs on the still empty list.
    screen.findChild<QPushButton*>("cmdExcel")->setEnabled(true);
    screen.exportList();
    // Exporting an empty list shows this message and writes no file.
    QCOMPARE(prompt.shown.last().text, QString("Zero records to export"));
    QVERIFY(written.isEmpty());
    screen.findChild<QCheckBox*>()->setChecked(true); // "Date and Time"
    screen.findChild<QDateEdit*>("dtFrom")->setDate({2026, 3, 1});
    screen.findChild<QDateEdit*>("dtTo")->setDate({2026, 3, 31});
    for (QRadioButton* r : screen.findChildren<QRadioButton*>())
        if (r->text() == "All")
            r->setChecked(true);
    QVERIFY(screen.showList());
    QCOMPARE(screen.grid()->model()->rowCount(), 3);
    const QAbstractItemModel* list = screen.grid()->model();
    // The grid shows the date as dd-mm-yy, and the return's row shows R in column 3.
    QCOMPARE(list->index(0, 1).data().toString(), QString("10-03-26")); // "Dated", dd-mm-yy
    QCOMPARE(list->index(2, 3).data().toString(), QString("R"));
    // The labels show the netted totals with two decimals: 120 + 80 − 50 = 150.00 and 12 + 8 − 5 =
    // 15.00; units are 2 + 1 − 1 = 2.
    QCOMPARE(screen.findChild<QLabel*>("lblNet")->text(), QString("150.00"));
    QCOMPARE(screen.findChild<QLabel*>("lblProfit")->text(), QString("15.00"));
    QCOMPARE(screen.findChild<QLabel*>("lblUnits")->text(), QString("2"));
    QVERIFY(screen.findChild<QPushButton*>("cmdExcel")->isEnabled());
    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        screen.resize(1200, 700);
        screen.grab().save(dir + "/sale-report-" + engineName(m_tdb->engine()) + ".png");
    }
    QTemporaryDir tmp;
    SetExportHooks(
        [&](QWidget*, const QString&) {
            return (dir.isEmpty() ? tmp.path() : dir) + "/sale-report-" +
                   engineName(m_tdb->engine()) + ".xlsx";
        },
        [&](const QString& path) { written = path; });
    screen.exportList();
    QVERIFY(!written.isEmpty());
    QVERIFY(QFileInfo(written).size() > 0);
    // Skipped when the outside reader is not installed.
    if (workbookReaderAvailable()) {
        // Read back by a reader that is not ours: what a spreadsheet user gets.
        QString error;
        const QJsonObject book = readWorkbook(written, &error);
        QVERIFY2(!book.isEmpty(), qPrintable(error));
        const QJsonArray rows = book.value("rows").toArray();
        // One heading row plus the three list rows.
        QCOMPARE(rows.size(), 4);
        QStringList headings, captions;
        for (const QJsonValue& cell : rows.at(0).toArray())
            headings << cell.toObject().value("value").toString();
        for (int c = 0; c < list->columnCount(); ++c)
            if (!screen.grid()->isColumnHidden(c))
                captions << list->headerData(c, Qt::Horizontal).toString();
        // The workbook's headings must be the grid's visible column headings, in order.
        QCOMPARE(headings, captions);
        QCOMPARE(headings, (QStringList{"Dated", "Ref No", "Type", "Code", "Item Name", "Time",
                                        "Qty", "Units", "Profit", "Net Amount"}));
        // Freezing at A2 keeps the heading row in view; the filter spans the ten columns A to J
        // and all four rows.
        QCOMPARE(book.value("freeze").toString(), QString("A2"));
        QCOMPARE(book.value("filter").toString(), QString("A1:J4"));
        auto cell = [&](int row, const QString& heading) {
            return rows.at(row).toArray().at(headings.indexOf(heading)).toObject();
        };
        // Cells keep their types: the date as datetime, the time as time, counts as int, and
        // amounts as numbers in a grouped two-decimal format, with the return's net still −50.
        QCOMPARE(cell(1, "Dated").value("type").toString(), QString("datetime"));
        QCOMPARE(cell(1, "Dated").value("value").toString(), QString("2026-03-10T00:00:00"));
        QCOMPARE(cell(1, "Time").value("type").toString(), QString("time"));
        QCOMPARE(cell(1, "Time").value("value").toString(), QString("09:15:00"));
        QCOMPARE(cell(1, "Net Amount").value("format").toString(), QString("#,##0.00"));
        QCOMPARE(cell(1, "Net Amount").value("value").toDouble(), 120.0);
        QCOMPARE(cell(3, "Net Amount").value("value").toDouble(), -50.0);
        QCOMPARE(cell(1, "Qty").value("type").toString(), QString("int"));
        QCOMPARE(cell(1, "Qty").value("value").toInt(), 2);
        QCOMPARE(cell(1, "Ref No").value("type").toString(), QString("int"));
        QCOMPARE(cell(1, "Item Name").value("value").toString(), QString("Amoxil 250mg"));
        QVERIFY(rows.at(0).toArray().at(0).toObject().value("bold").toBool());
    }
    // Enlarging switches the grid to a bold font, and a second toggle restores it.
    screen.toggleEnlarged();
    QVERIFY(screen.enlarged());
    QVERIFY(screen.grid()->font().bold());
    screen.toggleEnlarged();
    QVERIFY(!screen.enlarged());
    // Clears the export hooks and removes the prompt before it goes out of scope.
    SetExportHooks({}, {});
    Prompt::install(nullptr);
}

void TestStockReports::stockReportRights_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QList<int>>("points"); // sections whose present stock is open
    QTest::newRow("stock RRPt: main store") << 7 << int(Flag::RRPt) << QList<int>{0};
    QTest::newRow("stock RK: the counter") << 7 << int(Flag::RK) << QList<int>{1};
    QTest::newRow("laboratory RRPt: point 2") << 5 << int(Flag::RRPt) << QList<int>{2};
    QTest::newRow("collection RRPt: point 3") << 6 << int(Flag::RRPt) << QList<int>{3};
}

// Each section of present stock follows its own right, checked again when the command runs.
void TestStockReports::stockReportRights()
{
    QFETCH(int, section);
    QFETCH(int, flag);
    QFETCH(QList<int>, points);
    ScriptedPrompt prompt;
    Prompt::install(&prompt);
    // Clears all rights, then grants just one flag on one section.
    session().Rights.clear();
    session().Rights.set(section, Flag(flag), true);
    StockReportScreen screen(db(), session());
    auto* point = screen.findChild<QTabWidget*>()->widget(0)->findChild<QComboBox*>();
    for (int p = 0; p <= 3; ++p) {
        // Points are chosen by the point number kept as item data, not by their position in the
        // list.
        point->setCurrentIndex(point->findData(p));
        const bool open = points.contains(p);
        // Both the button's state and presentReport itself must follow the right, so running the
        // command with the button bypassed still refuses it and shows the message.
        QCOMPARE(screen.findChild<QPushButton*>("cmdPresent")->isEnabled(), open);
        const auto printout = screen.presentReport();
        QCOMPARE(printout.has_value(), open);
        if (!open)
            QCOMPARE(prompt.shown.last().text, QString("Permission not granted."));
    }
    // The store and point quantity buttons open only with section 7's RRPt and RK, respectively.
    QCOMPARE(screen.findChild<QPushButton*>("cmdStoreQty")->isEnabled(),
             section == 7 && Flag(flag) == Flag::RRPt);
    QCOMPARE(screen.findChild<QPushButton*>("cmdPointQty")->isEnabled(),
             section == 7 && Flag(flag) == Flag::RK);
    // Restores all rights and removes the local prompt before it is destroyed.
    session().Rights.grantAll();
    Prompt::install(nullptr);
}

WARDEX_TEST_MAIN(TestStockReports)
#include "tst_stock_reports.moc"
