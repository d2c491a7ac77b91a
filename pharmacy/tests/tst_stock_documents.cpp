/*
 * Tests the store documents: purchases and purchase returns through PurchaseDesk, issues and issue
 * returns through IssueDesk. It also covers their printouts, the read-only saved views and the Qt
 * screens that drive the desks. Each test builds a fresh TestDatabase with two catalogue items and
 * supplier 7. The helpers line, buy and issue build documents and save them through a new desk.
 * The screen tests install a ScriptedPrompt, which answers questions from its answers list and
 * records every message in shown, and uninstall it at the end. Store stock reads as "paid/bonus"
 * packs, point stock as "packs/units".
 */
#include "IssueScreen.h"
#include "LinesGrid.h"
#include "PharmacyFixture.h"
#include "Prompt.h"
#include "PurchaseScreen.h"
#include "ReportOutput.h"
#include "SavedDocumentScreen.h"
#include "SearchPanel.h"
#include "StockDocumentPrint.h"
#include "StockDocumentViews.h"
#include "StockDocuments.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// Purchases, purchase returns, issues to the points and issue returns: each save is whole or
// nothing, the store never goes below zero, the ledger and the supplier's balance follow.
class TestStockDocuments : public QObject {
    Q_OBJECT
private slots:
    // Only the catalogue and the supplier exist here; each test buys its own stock.
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<PharmacyFixture>(db());
        m_fx->item("AMX", "Amoxil");
        m_fx->item("PCM", "Panadol");
        db().exec("insert into Supplier (SID, Name, Address) values (7, 'Medi Traders', 'Mall')");
    }
    void cleanup()
    {
        m_fx.reset();
        m_tdb.reset();
    }
    void lineArithmeticAndItemCost();
    void ledgerAndSupplierBalance_data();
    void ledgerAndSupplierBalance();
    void batchesCreatedOrRepriced();
    void returnLimitsCountBonus_data();
    void returnLimitsCountBonus();
    void returnOnDebitLowersBalance();
    void issueLimitAndPointRows();
    void issueReturnOnlyWhatThePointHolds();
    void purchaseCardLoadedForIssue();
    void failingLineRollsBackTheWholeSave();
    void twoWorkstationsIssueTheLastPacks();
    void issuesAtTheSameMoment();
    void viewingKeepsTheUnsavedCard();
    void workingLinesRestoreAndRenumber();
    void printouts();
    void purchaseScreenEntersAndSaves();
    void returnScreenProposesTheBatchAndLimits();
    void purchaseCardIssuedFromItsScreen();
    void issueReturnScreenOnlyWhatThePointHolds();
    void viewScreensStepThroughSavedDocuments();

private:
    Database& db() { return m_tdb->db(); }
    // With WARDEX_SCREENSHOTS set, a picture of the screen is written there.
    void snap(QWidget& screen, const QString& name)
    {
        const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        screen.resize(1200, 700);
        screen.grab().save(dir + "/" + name + "-" + engineName(m_tdb->engine()) + ".png");
    }
    Session& session() { return m_tdb->session(); }
    // Every line gets the same expiry and a retail price of 1.2 × tp.
    PurchaseLine line(const QString& code, const QString& batch, double tp, int qty, int bon = 0,
                      double disc = 0, double stax = 0)
    {
        PurchaseLine l;
        l.code = code;
        l.name = code;
        l.batch = batch;
        l.expiry = "Dec-2029";
        l.retail = tp * 1.2;
        l.tp = tp;
        l.qty = qty;
        l.bon = bon;
        l.disc = disc;
        l.stax = stax;
        return l;
    }
    // Always supplier 7; credit decides whether the card goes on account or is paid in cash.
    SaveResult buy(QList<PurchaseLine> lines, bool credit = true)
    {
        PurchaseCard card;
        card.supplier = 7;
        card.onAccount = credit;
        card.lines = lines;
        return PurchaseDesk(db(), session(), PurchaseKind::Purchase).save(card);
    }
    // Each IssueLine is written as {sno, code, name, batch, qty}.
    SaveResult issue(int point, QList<IssueLine> lines, IssueKind kind = IssueKind::Issue)
    {
        IssueNote note;
        note.point = point;
        note.lines = lines;
        return IssueDesk(db(), session(), kind).save(note);
    }
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<PharmacyFixture> m_fx;
};

// 5 packs at 100 less 10% is 450, and 5 × 2 of sales tax brings the net to 460. The item's cost is
// 450 spread over the 6 packs received with the bonus: 75. The store batch shows 5 paid and 1
// bonus.
void TestStockDocuments::lineArithmeticAndItemCost()
{
    const PurchaseLine l = line("AMX", "B1", 100, 5, 1, 10, 2);
    QCOMPARE(l.net(), 460.00);
    QCOMPARE(l.effectiveCost(), 75.00);
    const SaveResult r = buy({l});
    QVERIFY2(r.ok(), qPrintable(r.problem ? r.problem->text : QString()));
    QCOMPARE(db().scalar("select Cost from Stock where Code = 'AMX'").toDouble(), 75.0);
    QCOMPARE(db().scalar("select Net from Purchase where Crd = ?", {r.number}).toDouble(), 460.0);
    QCOMPARE(m_fx->storeBatch("AMX", "B1"), QString("5/1"));
    // The second copy holds this card's lines.
    QCOMPARE(db().scalar("select count(*) from PurchaseTemp where Crd = ?", {r.number}).toInt(), 1);
}

// On credit, account 104 is credited and the supplier owes 46. In cash, 107 is credited and the
// balance stays 0.
void TestStockDocuments::ledgerAndSupplierBalance_data()
{
    QTest::addColumn<bool>("credit");
    QTest::addColumn<int>("cashOrPayable");
    QTest::addColumn<qint64>("balance");
    QTest::newRow("on credit") << true << 104 << qint64(46);
    QTest::newRow("on cash") << false << 107 << qint64(0);
}

void TestStockDocuments::ledgerAndSupplierBalance()
{
    QFETCH(bool, credit);
    QFETCH(int, cashOrPayable);
    QFETCH(qint64, balance);
    // 45.67 in all: posted as 46 on both rows.
    const SaveResult r = buy({line("AMX", "B1", 40.00, 1), line("PCM", "P1", 5.67, 1)}, credit);
    QVERIFY(r.ok());
    QCOMPARE(r.total, qint64(46));
    QSqlQuery q = db().exec("select AccTID, DR, CR, RSNO, LOC from AccTransactions"
                            " where RNDT = (select RNDT from PurchM where Crd = ?) order by AccTID",
                            {r.number});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), cashOrPayable);
    QCOMPARE(q.value(2).toDouble(), 46.0);
    QCOMPARE(q.value(3).toInt(), 7);
    QCOMPARE(q.value(4).toInt(), 8);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 136);
    QCOMPARE(q.value(1).toDouble(), 46.0);
    QCOMPARE(q.value(3).toInt(), 0);
    QVERIFY(!q.next());
    QCOMPARE(r.balance, balance);
    QCOMPARE(db().scalar("select Balance from Supplier where SID = 7").toLongLong(), balance);
}

// A second purchase of B1 at 110 reprices the existing batch row, keeping its SNO, instead of
// adding a third. Its packs add up to 5 + 2 = 7.
void TestStockDocuments::batchesCreatedOrRepriced()
{
    QVERIFY(buy({line("AMX", "B1", 100, 5), line("AMX", "B2", 100, 3)}).ok());
    QCOMPARE(db().scalar("select count(*) from BatchExpiry where Code = 'AMX'").toInt(), 2);
    QVERIFY(buy({line("AMX", "B1", 110, 2)}).ok());
    QCOMPARE(db().scalar("select count(*) from BatchExpiry where Code = 'AMX'").toInt(), 2);
    QCOMPARE(db().scalar("select TP from BatchExpiry where Batch = 'B1'").toDouble(), 110.0);
    QCOMPARE(db().scalar("select SNO from BatchExpiry where Batch = 'B1'").toInt(), 1);
    QCOMPARE(m_fx->storeBatch("AMX", "B1"), QString("7/0"));
    // The same item and batch twice on one card is refused at entry.
    PurchaseDesk desk(db(), session(), PurchaseKind::Purchase);
    PurchaseLine first = line("AMX", "B1", 1, 1);
    first.sno = 1;
    PurchaseLine again = first;
    again.sno = 2;
    QVERIFY(!desk.putLine(first, {}));
    const auto p = desk.putLine(again, {first});
    QVERIFY(p);
    QCOMPARE(p->text, QString("This Item is already entered."));
}

// The batch is bought as 10 paid plus 2 bonus, 12 packs in all, and every return is checked
// against those 12.
void TestStockDocuments::returnLimitsCountBonus_data()
{
    QTest::addColumn<int>("qty");
    QTest::addColumn<int>("bon");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("left"); // paid/bonus packs of the batch after a saved return
    QTest::addColumn<QString>("title"); // of the refusal
    QTest::newRow("12 paid of 10 + 2") << 12 << 0 << true << "0/0" << "";
    QTest::newRow("12 paid + 1 bonus") << 12 << 1 << false << "" << "Less Qty";
    QTest::newRow("13 paid") << 13 << 0 << false << "" << "Less Qty";
    // More bonus packs than are left come out of the paid ones: never a negative bonus.
    QTest::newRow("1 paid + 4 bonus") << 1 << 4 << true << "7/0" << "";
    // A return of bonus packs alone has no quantity: refused like any line of 0 packs.
    QTest::newRow("0 paid + 3 bonus") << 0 << 3 << false << "" << "Quantity";
}

// A refused return leaves the batch at 10/2 and writes no PRetM header. The Less Qty text shows
// the 12 packs that could have gone back.
void TestStockDocuments::returnLimitsCountBonus()
{
    QFETCH(int, qty);
    QFETCH(int, bon);
    QFETCH(bool, saved);
    QFETCH(QString, left);
    QFETCH(QString, title);
    QVERIFY(buy({line("AMX", "B1", 100, 10, 2)}).ok());
    PurchaseCard card;
    card.supplier = 7;
    card.lines = {line("AMX", "B1", 100, qty, bon)};
    const SaveResult r = PurchaseDesk(db(), session(), PurchaseKind::Return).save(card);
    QCOMPARE(r.ok(), saved);
    if (saved) {
        QCOMPARE(m_fx->storeBatch("AMX", "B1"), left);
        QCOMPARE(m_fx->store("AMX"), left);
    } else {
        QVERIFY(r.problem);
        QCOMPARE(r.problem->title, title);
        if (title == "Less Qty")
            QCOMPARE(r.problem->text, QString("The given Batch of item has Qty : 12. Please "
                                              "re-verify and try again."));
        QCOMPARE(m_fx->storeBatch("AMX", "B1"), QString("10/2"));
        QCOMPARE(db().scalar("select count(*) from PRetM").toInt(), 0);
    }
}

// 3 packs at 1000 on credit make the balance 3000. The return is valued at its own tp, 1500, which
// is debited to 104 under LOC 10 and lowers the balance to 1500.
void TestStockDocuments::returnOnDebitLowersBalance()
{
    QVERIFY(buy({line("AMX", "B1", 1000, 3)}).ok());
    const qint64 before = db().scalar("select Balance from Supplier where SID = 7").toLongLong();
    QCOMPARE(before, qint64(3000));
    PurchaseCard card;
    card.supplier = 7;
    card.onAccount = true;
    card.lines = {line("AMX", "B1", 1500, 1)};
    const SaveResult r = PurchaseDesk(db(), session(), PurchaseKind::Return).save(card);
    QVERIFY(r.ok());
    QCOMPARE(r.balance, qint64(1500));
    QSqlQuery q = db().exec("select AccTID, DR, CR, LOC from AccTransactions"
                            " where RNDT = (select RNDT from PRetM where Crd = ?) order by AccTID",
                            {r.number});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 104);
    QCOMPARE(q.value(1).toDouble(), 1500.0);
    QCOMPARE(q.value(3).toInt(), 10);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 136);
    QCOMPARE(q.value(2).toDouble(), 1500.0);
    // Prices and cost of the catalogue and the batch stay as the purchase left them.
    QCOMPARE(db().scalar("select TP from BatchExpiry where Batch = 'B1'").toDouble(), 1000.0);
    QCOMPARE(db().scalar("select TP from Stock where Code = 'AMX'").toDouble(), 1000.0);
}

// 3 paid plus 1 bonus gives 4 packs to issue, so 5 is refused and leaves no StockIssued or IssueM
// row. An issue of 2 creates the point's StockIssued row with pack 1 and the batch's tp 100.
void TestStockDocuments::issueLimitAndPointRows()
{
    QVERIFY(buy({line("AMX", "B1", 100, 3, 1)}).ok());
    SaveResult r = issue(2, {{1, "AMX", "Amoxil", "B1", 5}});
    QVERIFY(r.problem);
    QCOMPARE(r.problem->text,
             QString("The given Batch of item has Qty : 4. Please re-verify and try again."));
    QCOMPARE(db().scalar("select count(*) from StockIssued").toInt(), 0);
    QCOMPARE(db().scalar("select count(*) from IssueM").toInt(), 0);

    r = issue(2, {{1, "AMX", "Amoxil", "B1", 2}});
    QVERIFY(r.ok());
    QSqlQuery q = db().exec("select Pack, Location, TP, Retail from StockIssued"
                            " where Code = 'AMX' and ISSID = 2");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toString(), QString("ABC"));
    QCOMPARE(q.value(2).toDouble(), 100.0);
    QCOMPARE(m_fx->pointBatch("AMX", "B1", 2), QString("2/0"));
    QCOMPARE(db().scalar("select count(*) from IssueDetTemp where IssNo = ?", {r.number}).toInt(),
             1);
    // A later issue keeps the point's prices.
    QVERIFY(buy({line("AMX", "B1", 150, 1)}).ok());
    QVERIFY(issue(2, {{1, "AMX", "Amoxil", "B1", 1}}).ok());
    QCOMPARE(db().scalar("select TP from StockIssued where Code = 'AMX' and ISSID = 2").toDouble(),
             100.0);
    QCOMPARE(m_fx->pointBatch("AMX", "B1", 2), QString("3/0"));
}

// Point 2 received 4 packs. Point 3 has no StockIssued row at all, and point 2 may return at most
// 4. Returning 3 leaves 1 at the point and brings the store to 10 − 4 + 3 = 9.
void TestStockDocuments::issueReturnOnlyWhatThePointHolds()
{
    QVERIFY(buy({line("AMX", "B1", 100, 10)}).ok());
    QVERIFY(issue(2, {{1, "AMX", "Amoxil", "B1", 4}}).ok());
    // Never received at point 3.
    SaveResult r = issue(3, {{1, "AMX", "Amoxil", "B1", 1}}, IssueKind::Return);
    QVERIFY(r.problem);
    QCOMPARE(r.problem->text,
             QString("Item Not found. Please add the item in StockIssued card first."));
    // More than point 2 holds of the batch.
    r = issue(2, {{1, "AMX", "Amoxil", "B1", 5}}, IssueKind::Return);
    QVERIFY(r.problem);
    QCOMPARE(r.problem->title, QString("Less Qty"));
    QVERIFY(r.problem->text.contains(": 4."));
    r = issue(2, {{1, "AMX", "Amoxil", "B1", 3}}, IssueKind::Return);
    QVERIFY(r.ok());
    QCOMPARE(m_fx->pointBatch("AMX", "B1", 2), QString("1/0"));
    QCOMPARE(m_fx->storeBatch("AMX", "B1"), QString("9/0"));
}

// A number 100 past the card has no card and loadPurchaseCard returns a Problem. The real card
// becomes working lines for point 1 with paid and bonus added up: 5 + 1, 3 + 2, and 10.
void TestStockDocuments::purchaseCardLoadedForIssue()
{
    const SaveResult p = buy(
        {line("AMX", "B1", 100, 5, 1), line("AMX", "B2", 100, 3, 2), line("PCM", "P1", 10, 10, 0)});
    QVERIFY(p.ok());
    IssueDesk desk(db(), session(), IssueKind::Issue);
    QVERIFY(desk.loadPurchaseCard(p.number + 100, 1));
    QVERIFY(!desk.loadPurchaseCard(p.number, 1));
    const IssueNote note = desk.restore();
    QCOMPARE(note.point, 1);
    QCOMPARE(note.lines.size(), 3);
    QCOMPARE(note.lines.at(0).qty, 6);
    QCOMPARE(note.lines.at(1).qty, 5);
    QCOMPARE(note.lines.at(2).qty, 10);
    // The loaded lines go through the same stock check: after the store loses one pack the
    // note is refused.
    QVERIFY(m_fx->issue("AMX", "B1", 2, 1).isEmpty());
    QVERIFY(desk.save(note).problem);
    // A refused note keeps its working lines.
    QCOMPARE(desk.working().count(), 3);
}

// The first line is valid, yet nothing of the card remains, and the item's cost stays at the value
// it had before the card.
void TestStockDocuments::failingLineRollsBackTheWholeSave()
{
    // The second line names an item that is not in the catalogue.
    const SaveResult r = buy({line("AMX", "B1", 100, 5), line("NONE", "X", 1, 1)});
    QVERIFY(r.problem);
    QCOMPARE(r.problem->title, QString("No Item found"));
    for (const char* table :
         {"PurchM", "Purchase", "BatchExpiry", "PurchaseTemp", "AccTransactions"})
        QCOMPARE(db().scalar(QString("select count(*) from %1").arg(table)).toInt(), 0);
    QCOMPARE(m_fx->store("AMX"), QString("0/0"));
    QCOMPARE(db().scalar("select Cost from Stock where Code = 'AMX'").toDouble(), 95.0);
}

// The store holds 3 packs and both notes issue all 3, one after the other. The first takes them;
// the second is refused on reading 0 inside its own save.
void TestStockDocuments::twoWorkstationsIssueTheLastPacks()
{
    QVERIFY(buy({line("AMX", "B1", 100, 3)}).ok());
    std::unique_ptr<Database> other = m_tdb->openAnother();
    Session second = session();
    second.ComputerName = "WS2";
    second.MainConnection = other.get();
    IssueNote note;
    note.point = 2;
    note.lines = {{1, "AMX", "Amoxil", "B1", 3}};
    const SaveResult a = IssueDesk(db(), session(), IssueKind::Issue).save(note);
    note.point = 3;
    const SaveResult b = IssueDesk(*other, second, IssueKind::Issue).save(note);
    QVERIFY(a.ok());
    QVERIFY(b.problem);
    QCOMPARE(b.problem->text,
             QString("The given Batch of item has Qty : 0. Please re-verify and try again."));
    QCOMPARE(m_fx->storeBatch("AMX", "B1"), QString("0/0"));
}

// Two workstations save an issue of a batch's last packs at the same moment, each on its own
// connection and thread: one note is saved, the other refused, and the store never goes below
// zero.
void TestStockDocuments::issuesAtTheSameMoment()
{
    QVERIFY(buy({line("AMX", "B1", 100, 3)}).ok());
    SaveResult results[2];
    const QStringList errors = m_tdb->runTogether(2, [&](int i, Database& other) {
        Session s = session();
        s.ComputerName = QString("WS%1").arg(i + 1);
        s.MainConnection = &other;
        IssueNote note;
        note.point = 2 + i;
        note.lines = {{1, "AMX", "Amoxil", "B1", 3}};
        results[i] = IssueDesk(other, s, IssueKind::Issue).save(note);
    });
    QCOMPARE(errors, QStringList(2));
    QCOMPARE(int(results[0].ok()) + int(results[1].ok()), 1);
    const SaveResult& refused = results[0].ok() ? results[1] : results[0];
    QVERIFY(refused.problem);
    QCOMPARE(db().scalar("select count(*) from IssueM").toInt(), 1);
    QCOMPARE(db().scalar("select sum(Qty) from IssueDet").toInt(), 3);
    QCOMPARE(m_fx->storeBatch("AMX", "B1"), QString("0/0"));
}

// The view reads a saved card or note as it was saved and writes nothing: this workstation's
// unsaved lines and a card saved without a reference stay as they are.
void TestStockDocuments::viewingKeepsTheUnsavedCard()
{
    const SaveResult p = buy({line("AMX", "B1", 100, 5, 1), line("PCM", "P1", 10.4, 1)});
    QVERIFY(p.ok());
    PurchaseCard back;
    back.supplier = 7;
    back.lines = {line("AMX", "B1", 100, 1)};
    const SaveResult ret = PurchaseDesk(db(), session(), PurchaseKind::Return).save(back);
    QVERIFY(ret.ok());
    const SaveResult iss = issue(2, {{1, "AMX", "Amoxil", "B1", 2}});
    QVERIFY(iss.ok());
    db().exec("update PurchM set RefNO = null");
    PurchaseDesk purchases(db(), session(), PurchaseKind::Purchase);
    QVERIFY(!purchases.putLine(line("PCM", "P2", 1, 1), {}));
    IssueDesk issues(db(), session(), IssueKind::Issue);
    QVERIFY(!issues.putLine({1, "AMX", "Amoxil", "B1", 1}, {}, 2));

    const auto card = viewSaved(db(), SavedKind::Purchase, p.number);
    QVERIFY(card);
    QCOMPARE(card->refNo, QString("0"));
    QCOMPARE(card->partyName, QString("Medi Traders"));
    QCOMPARE(card->lines.size(), 2);
    QCOMPARE(card->lines.first().value("Net").toDouble(), 500.0);
    QCOMPARE(card->total, 510.0); // whole-number line amounts: 500 + 10
    const auto r = viewSaved(db(), SavedKind::PurchaseReturn, ret.number);
    QVERIFY(r);
    QCOMPARE(r->lines.size(), 1);
    // The return view has no Retail column.
    QVERIFY(!r->lines.first().contains("Retail"));
    const auto note = viewSaved(db(), SavedKind::Issue, iss.number);
    QVERIFY(note);
    QCOMPARE(note->partyName,
             db().scalar("select IssName from IssuePoints where IssID = 2").toString());
    QCOMPARE(note->lines.first().value("Qty").toInt(), 2);
    // No issue return was saved, so there is nothing to view and the last saved number is 0.
    QVERIFY(!viewSaved(db(), SavedKind::IssueReturn, 1));
    QCOMPARE(lastSaved(db(), SavedKind::IssueReturn), 0);
    QCOMPARE(purchases.working().count(), 1);
    QCOMPARE(issues.working().count(), 1);
    QVERIFY(db().scalar("select RefNO from PurchM").isNull());
}

// Lines B1, B2 and B3 with 1, 2 and 3 packs are written as they are entered. writeHeader keeps the
// supplier and reference with them, so a new desk can restore the whole card.
void TestStockDocuments::workingLinesRestoreAndRenumber()
{
    PurchaseDesk desk(db(), session(), PurchaseKind::Purchase);
    QList<PurchaseLine> entered;
    for (int i = 1; i <= 3; ++i) {
        PurchaseLine l = line("AMX", QString("B%1").arg(i), 10, i);
        l.sno = i;
        QVERIFY(!desk.putLine(l, entered));
        entered << l;
    }
    PurchaseCard header;
    header.supplier = 7;
    header.refNo = "INV-9";
    desk.writeHeader(header, 1);
    // Another workstation of the same user keeps its own lines.
    Session ws2 = session();
    ws2.ComputerName = "WS2";
    PurchaseDesk desk2(db(), ws2, PurchaseKind::Purchase);
    QVERIFY(!desk2.putLine(line("PCM", "P", 1, 1), {}));

    // The interrupted card comes back whole on a new desk.
    PurchaseCard restored = PurchaseDesk(db(), session(), PurchaseKind::Purchase).restore();
    QCOMPARE(restored.supplier, 7);
    QCOMPARE(restored.refNo, QString("INV-9"));
    QCOMPARE(restored.lines.size(), 3);
    QCOMPARE(restored.lines.at(2).qty, 3);

    // Deleting the middle line renumbers the rest 1, 2.
    QCOMPARE(desk.working().remove(2), 1);
    restored = desk.restore();
    QCOMPARE(restored.lines.size(), 2);
    QCOMPARE(restored.lines.at(1).sno, 2);
    QCOMPARE(restored.lines.at(1).batch, QString("B3"));

    // Saving keeps only this card's lines in the second copy and clears this workstation only.
    restored.lines.removeLast();
    const SaveResult r = desk.save(restored);
    QVERIFY(r.ok());
    QCOMPARE(db().scalar("select count(*) from PurchaseTemp").toInt(), 1);
    QCOMPARE(desk.working().count(), 0);
    QCOMPARE(desk2.working().count(), 1);
}

// Each printout carries its heading values and lines; with WARDEX_PDF_DIR set the PDFs are
// written there to look at.
void TestStockDocuments::printouts()
{
    const SaveResult p = buy({line("AMX", "B1", 100, 5, 1, 10, 2), line("PCM", "P1", 12.5, 8)});
    QVERIFY(p.ok());
    PurchaseCard back;
    back.supplier = 7;
    back.onAccount = true;
    back.lines = {line("AMX", "B1", 100, 2)};
    const SaveResult ret = PurchaseDesk(db(), session(), PurchaseKind::Return).save(back);
    QVERIFY(ret.ok());
    const SaveResult iss =
        issue(2, {{1, "AMX", "Amoxil", "B1", 3}, {2, "PCM", "Panadol", "P1", 4}});
    QVERIFY(iss.ok());
    const SaveResult ir = issue(2, {{1, "PCM", "Panadol", "P1", 1}}, IssueKind::Return);
    QVERIFY(ir.ok());
    struct Case {
        QString file;
        std::optional<PharmacyPrintout> print;
        QStringList expected;
    };
    const QList<Case> cases{
        {"purchase-card",
         purchasePrintout(db(), PurchaseKind::Purchase, p.number),
         {"SUPPLIER: 7 / Medi Traders", "AMX", "460.00", "T O T A L :", "560.00"}},
        {"purchase-return-card",
         purchasePrintout(db(), PurchaseKind::Return, ret.number),
         {"PURCHASE RETURN REPORT", "T O T A L :", "200.00"}},
        {"issue-note",
         issuePrintout(db(), IssueKind::Issue, iss.number),
         {"STOCK ISSUE", "Panadol", "Total Items:"}},
        {"issue-return-note",
         issuePrintout(db(), IssueKind::Return, ir.number),
         {"ISSUE RETURN", "Panadol"}},
        {"supplier-ledger",
         supplierLedgerPrintout(db(), 7),
         {"Supplier : 7 / Medi Traders", "Final Balance Rs : 360.00",
          "Acc Payable Credited for purchase of goods Crd # 1"}},
    };
    QVERIFY(!purchasePrintout(db(), PurchaseKind::Purchase, 999));
    for (const Case& c : cases) {
        QVERIFY2(c.print, qPrintable(c.file));
        // Only the first page's texts are checked for the expected strings.
        const ReportPages pages = c.print->prepare(session());
        QVERIFY(pages.count() >= 1);
        const QStringList texts = pages.pages.first().texts();
        for (const QString& e : c.expected)
            QVERIFY2(texts.contains(e), qPrintable(c.file + ": " + e + " in " + texts.join('|')));
        const QString dir = qEnvironmentVariable("WARDEX_PDF_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            SaveReportPdf(pages, dir + '/' + c.file + '-' + engineName(m_tdb->engine()) + ".pdf");
        }
    }
}

// The screen writes each line as it is entered, shows the newest on top, renumbers after a
// delete and saves the card; with WARDEX_SCREENSHOTS set a picture is written there.
void TestStockDocuments::purchaseScreenEntersAndSaves()
{
    ScriptedPrompt prompt;
    Prompt::install(&prompt);
    PurchaseScreen screen(db(), session());
    screen.resize(1200, 700);
    auto field = [&](const char* name) { return screen.findChild<QLineEdit*>(name); };
    field("txtSupplier")->setText("7");
    emit field("txtSupplier")->returnPressed();
    QCOMPARE(field("txtSupplierName")->text(), QString("Medi Traders"));
    const QList<std::tuple<QString, QString, QString>> lines{
        {"AMX", "B1", "5"}, {"PCM", "P1", "8"}, {"AMX", "B2", "3"}};
    for (const auto& [code, batch, qty] : lines) {
        field("txtCode")->setText(code);
        emit field("txtCode")->returnPressed();
        field("txtBatch")->setText(batch);
        field("txtQty")->setText(qty);
        field("txtBonus")->setText("1");
        QVERIFY2(screen.addLine(),
                 qPrintable(prompt.shown.isEmpty() ? "" : prompt.shown.last().text));
    }
    LinesGrid* grid = screen.grid();
    QCOMPARE(grid->item(0, 3)->text(), QString("B2")); // newest on top
    QCOMPARE(grid->item(2, 0)->text(), QString("1"));
    snap(screen, "purchase-screen");
    // Deleting the middle line renumbers: B2 becomes line 2.
    prompt.answers = {true};
    grid->setCurrentCell(1, 0);
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(grid->lines().size(), 2);
    QCOMPARE(grid->item(0, 0)->text(), QString("2"));
    // Saving asks as well, so a Yes is queued again.
    prompt.answers = {true};
    QVERIFY(screen.save());
    QCOMPARE(db().scalar("select count(*) from Purchase").toInt(), 2);
    QCOMPARE(m_fx->storeBatch("AMX", "B2"), QString("3/1"));
    Prompt::install(nullptr);
}

// The return screen proposes the first batch the store holds and refuses a line beyond it.
void TestStockDocuments::returnScreenProposesTheBatchAndLimits()
{
    // 10 paid plus 2 bonus gives 12 packs to return, which the screen shows once the item is
    // looked up.
    QVERIFY(buy({line("AMX", "B1", 100, 10, 2)}).ok());
    ScriptedPrompt prompt;
    Prompt::install(&prompt);
    PurchaseScreen screen(db(), session(), PurchaseKind::Return);
    auto field = [&](const char* name) { return screen.findChild<QLineEdit*>(name); };
    field("txtSupplier")->setText("7");
    emit field("txtSupplier")->returnPressed();
    field("txtCode")->setText("AMX");
    emit field("txtCode")->returnPressed();
    QCOMPARE(field("txtBatch")->text(), QString("B1"));
    QCOMPARE(screen.findChild<QLabel*>("lblQty")->text(), QString("Qty : 12"));
    field("txtQty")->setText("13");
    QVERIFY(!screen.addLine());
    QCOMPARE(prompt.shown.last().text,
             QString("The given Batch of item has Qty : 12. Please re-verify and try again."));
    field("txtQty")->setText("12");
    QVERIFY(screen.addLine());
    prompt.answers = {true};
    QVERIFY(screen.save());
    QCOMPARE(m_fx->storeBatch("AMX", "B1"), QString("0/0"));
    Prompt::install(nullptr);
}

// "Issue This Card" puts the saved card's lines, paid and bonus packs, on an unsaved issue note
// for the first point; saving the note moves them there.
void TestStockDocuments::purchaseCardIssuedFromItsScreen()
{
    // The screen is created on the heap with frame as its parent, so frame deletes it. The note
    // screen opened from it is found as its child.
    ScriptedPrompt prompt;
    Prompt::install(&prompt);
    QWidget frame;
    auto* screen = new PurchaseScreen(db(), session(), PurchaseKind::Purchase, &frame);
    auto field = [&](const char* name) { return screen->findChild<QLineEdit*>(name); };
    // Typing part of the name finds the supplier and replaces the text with its code.
    field("txtSupplier")->setText("Medi");
    emit field("txtSupplier")->returnPressed();
    QCOMPARE(field("txtSupplier")->text(), QString("7"));
    for (const auto& [code, batch] : {std::pair{"AMX", "B1"}, std::pair{"PCM", "P1"}}) {
        field("txtCode")->setText(code);
        emit field("txtCode")->returnPressed();
        field("txtBatch")->setText(batch);
        field("txtQty")->setText("4");
        field("txtBonus")->setText("1");
        QVERIFY(screen->addLine());
    }
    prompt.answers = {true};
    QVERIFY(screen->save());
    QPushButton* issueButton = nullptr;
    for (QPushButton* b : screen->findChildren<QPushButton*>())
        if (b->text() == "Issue This Card")
            issueButton = b;
    // The button is found by its caption and must be enabled once the card is saved.
    QVERIFY(issueButton && issueButton->isEnabled());
    issueButton->click();
    auto* note = screen->findChild<IssueScreen*>();
    QVERIFY(note);
    QCOMPARE(note->point(), 1);
    QCOMPARE(note->grid()->lines().size(), 2);
    // 4 paid plus 1 bonus go on the note as 5 packs, and the note shows the status N.
    QCOMPARE(note->grid()->lines().first().value("Qty").toInt(), 5);
    QCOMPARE(note->findChild<QLabel*>("lblStatus")->text(), QString("N"));
    snap(*note, "issue-screen");
    prompt.answers = {true};
    QVERIFY(note->save());
    QCOMPARE(m_fx->pointBatch("AMX", "B1", 1), QString("5/0"));
    QCOMPARE(m_fx->storeBatch("PCM", "P1"), QString("0/0"));
    // A second click brings the same note screen forward.
    issueButton->click();
    QCOMPARE(screen->findChildren<IssueScreen*>().size(), 1);
    Prompt::install(nullptr);
}

// The issue-return screen looks items up at the chosen point only and lists its batches.
void TestStockDocuments::issueReturnScreenOnlyWhatThePointHolds()
{
    // Point 2 holds 4 packs, and point 3 none.
    QVERIFY(buy({line("AMX", "B1", 100, 6)}).ok());
    QVERIFY(issue(2, {{1, "AMX", "Amoxil", "B1", 4}}).ok());
    ScriptedPrompt prompt;
    Prompt::install(&prompt);
    IssueScreen screen(db(), session(), IssueKind::Return);
    auto field = [&](const char* name) { return screen.findChild<QLineEdit*>(name); };
    screen.setPoint(3);
    field("txtCode")->setText("AMX");
    emit field("txtCode")->returnPressed();
    QCOMPARE(prompt.shown.last().text,
             QString("Item Not found. Please add the item in StockIssued card first."));
    screen.setPoint(2);
    field("txtCode")->setText("AMX");
    emit field("txtCode")->returnPressed();
    QCOMPARE(field("txtBatch")->text(), QString("B1"));
    // The status bar lists the point's batches, one label each, starting with the batch and its
    // packs.
    QCOMPARE(screen.statusBar()->findChildren<QLabel*>().size(), 1);
    QVERIFY(screen.statusBar()->findChildren<QLabel*>().first()->text().startsWith("B1 : 4 (0)"));
    snap(screen, "issue-return-screen");
    field("txtQty")->setText("5");
    QVERIFY(!screen.addLine());
    // The save leaves 4 − 3 = 1 at the point and brings the store to 6 − 4 + 3 = 5.
    field("txtQty")->setText("3");
    QVERIFY(screen.addLine());
    prompt.answers = {true};
    QVERIFY(screen.save());
    QCOMPARE(m_fx->pointBatch("AMX", "B1", 2), QString("1/0"));
    QCOMPARE(m_fx->storeBatch("AMX", "B1"), QString("5/0"));
    Prompt::install(nullptr);
}

// A view opens on the last saved document; Up and Down step over the saved numbers.
void TestStockDocuments::viewScreensStepThroughSavedDocuments()
{
    // The view opens on the second card, whose lines cost 2 × 10 + 1 × 10 = 30.
    const SaveResult first = buy({line("AMX", "B1", 100, 5)});
    const SaveResult second = buy({line("PCM", "P1", 10, 2), line("AMX", "B2", 10, 1)});
    QVERIFY(first.ok() && second.ok());
    SavedDocumentScreen view(db(), session(), SavedKind::Purchase);
    QCOMPARE(view.shown(), second.number);
    QCOMPARE(view.grid()->rowCount(), 2);
    QCOMPARE(view.findChild<QLabel*>("lblCount")->text(), QString("2"));
    QCOMPARE(view.findChild<QLabel*>("lblTotal")->text(), QString("30.00"));
    snap(view, "purchase-view");
    auto* number = view.findChild<QLineEdit*>("txtNumber");
    // Down moves to the earlier card and stays there at the first. Up returns to the later one.
    QTest::keyClick(number, Qt::Key_Down);
    QCOMPARE(view.shown(), first.number);
    QTest::keyClick(number, Qt::Key_Down);
    QCOMPARE(view.shown(), first.number);
    QTest::keyClick(number, Qt::Key_Up);
    QCOMPARE(view.shown(), second.number);
    // An unknown number is refused and the document shown stays as it was.
    QVERIFY(!view.showDocument(second.number + 10));
    QCOMPARE(view.shown(), second.number);
    SavedDocumentScreen empty(db(), session(), SavedKind::IssueReturn);
    QCOMPARE(empty.shown(), 0);
}

WARDEX_TEST_MAIN(TestStockDocuments)
#include "tst_stock_documents.moc"
