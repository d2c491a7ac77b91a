/*
 * Qt Test suite that drives the item catalogue card, the stock masters pages (makers, suppliers,
 * issue points, units), generics and the per-point stock card against a test database. Before each
 * test function, init builds a new TestDatabase and a PharmacyFixture on it and seeds maker 1.
 * cleanup tears both down, so every test starts from that same state. Tests call the classes'
 * public methods, then read tables such as Stock, StockIssued and Supplier with SQL to check what
 * was written. A falsy result from save, remove and similar calls means success, and a returned
 * problem carries the text and title shown to the user.
 */
#include "Generics.h"
#include "ItemCatalogue.h"
#include "PharmacyFixture.h"
#include "PointStockCard.h"
#include "Routines.h"
#include "SettingsFiles.h"
#include "StockMasters.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// The item card, the masters of "Additin Section", generics and the issue-point card.
class TestItems : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function. The fixture is built on the database of the
    // TestDatabase just created, so the two lines must stay in this order.
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<PharmacyFixture>(m_tdb->db());
        m_fx->maker(1, "Acme Pharma");
    }
    void cleanup()
    {
        // The fixture is released before the database it was built on, the reverse of the order in
        // init.
        m_fx.reset();
        m_tdb.reset();
    }
    void newCatalogueProposals();
    void checksInOrder_data();
    void checksInOrder();
    void savedItemGetsDefaultsAndQuantities();
    void newItemNeverOverwritesAnother();
    void savingRenamesTheItemAtEveryPoint();
    void priceKeys_data();
    void priceKeys();
    void deletingRenumbers();
    void itemNamedByAnyLineIsKept_data();
    void itemNamedByAnyLineIsKept();
    void listEditingAndReports();

    void masterSaveAndReplace_data();
    void masterSaveAndReplace();
    void masterDeleteRefusals_data();
    void masterDeleteRefusals();
    void makersCopiedToSuppliers();

    void generics();

    void pointsFollowRights();
    void packLock_data();
    void packLock();
    void pointValuesKeepLooseUnits();

private:
    Database& db() { return m_tdb->db(); }
    Session& session() { return m_tdb->session(); }
    // Returns a complete, valid set of card inputs. The company entry starts with code 1, the
    // maker that init seeds, so a save with these fields passes every check in checksInOrder.
    ItemFields fields(const QString& code, const QString& name)
    {
        ItemFields f;
        f.code = code;
        f.name = name;
        f.tp = "80";
        f.cost = "76";
        f.company = "1      Acme Pharma";
        return f;
    }
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<PharmacyFixture> m_fx;
};

// On an empty Stock table, ClearAll proposes serial 1, no last code and code "1". After one save
// it proposes serial 2 with last code "1" and code "2". Once codes are typed, no code is proposed.
void TestItems::newCatalogueProposals()
{
    ItemCatalogue card(db(), session());
    ItemProposal p = card.ClearAll();
    QCOMPARE(p.sno, 1);
    QCOMPARE(p.lastCode, QString());
    QCOMPARE(p.code, QString("1"));
    ItemFields f = fields(p.code, "Amoxil 250");
    QVERIFY(!card.save(f));
    p = card.ClearAll();
    QCOMPARE(p.sno, 2);
    QCOMPARE(p.lastCode, QString("1"));
    QCOMPARE(p.code, QString("2"));
    // Ticked: codes are typed.
    QVERIFY(!card.setNumericSerial(true));
    QCOMPARE(card.ClearAll().code, QString());
    QVERIFY(card.numericSerial());
}

// Each row names the field left empty, the message expected and the title expected, listed in the
// order in which save checks the fields.
void TestItems::checksInOrder_data()
{
    QTest::addColumn<QString>("empty");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("company") << "company"
                             << "Enter company please"
                             << "Company";
    QTest::newRow("code") << "code"
                          << "Enter Item Code please"
                          << "Code";
    QTest::newRow("name") << "name"
                          << "Enter Item Name please"
                          << "Name";
    QTest::newRow("trade price") << "tp"
                                 << "Enter Trade Price please"
                                 << "TP";
    QTest::newRow("cost") << "cost"
                          << "Enter Cost Price please"
                          << "Cost";
}

void TestItems::checksInOrder()
{
    QFETCH(QString, empty);
    QFETCH(QString, message);
    QFETCH(QString, title);
    ItemCatalogue card(db(), session());
    ItemFields f = fields("7", "Brufen");
    // order and inputs are parallel, so inputs[i] is the field named by order[i].
    const QStringList order = {"company", "code", "name", "tp", "cost"};
    QString* inputs[] = {&f.company, &f.code, &f.name, &f.tp, &f.cost};
    // Everything after the empty field is empty too: the first check wins.
    for (int i = int(order.indexOf(empty)); i < order.size(); ++i)
        inputs[i]->clear();
    const auto p = card.save(f);
    QVERIFY(p);
    QCOMPARE(p->text, message);
    QCOMPARE(p->title, title);
    // A refused save writes no Stock row.
    QCOMPARE(db().scalar("select count(*) from Stock").toInt(), 0);
}

// A first save trims the name, formats the trade price to three decimals ("80" becomes "80.000")
// and writes the result back into f. It stores the defaults checked below and takes cmp from the
// company entry "1 ...".
void TestItems::savedItemGetsDefaultsAndQuantities()
{
    ItemCatalogue card(db(), session());
    card.ClearAll();
    ItemFields f = fields("1", "  Panadol  ");
    QVERIFY(!card.save(f));
    QCOMPARE(f.tp, QString("80.000"));
    QSqlQuery q = db().exec("select Packing, Retail, CDisc, Disc, Stax, Name, SNO, cmp, Qty,"
                            " Bonus, MinQty, OpQty from Stock where Code = '1'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("1x1"));
    // Columns 1 to 4 are Retail, CDisc, Disc and Stax, which all default to zero.
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(q.value(i).toDouble(), 0.0);
    QCOMPARE(q.value(5).toString(), QString("Panadol"));
    QCOMPARE(q.value(6).toInt(), 1);
    QCOMPARE(q.value(7).toInt(), 1);
    // Stale stored quantities are recomputed by the next save of the card.
    QVERIFY(m_fx->purchase("1", "A", 10, 2).isEmpty());
    // Qty and Bonus are overwritten with 50 and 9. The "10/2" expected after the save is the
    // purchase of 10 with 2 bonus, not the overwritten values.
    db().exec("update Stock set Qty = 50, Bonus = 9");
    QVERIFY(card.LoadRecord("1"));
    QVERIFY(!card.save(f));
    QCOMPARE(m_fx->store("1"), QString("10/2"));
}

// Two cards opened before either one saves both propose code "1". This test checks that the later
// save does not replace the earlier item.
void TestItems::newItemNeverOverwritesAnother()
{
    ItemCatalogue mine(db(), session());
    ItemCatalogue theirs(db(), session());
    QCOMPARE(mine.ClearAll().code, QString("1"));
    QCOMPARE(theirs.ClearAll().code, QString("1"));
    ItemFields a = fields("1", "Their item");
    QVERIFY(!theirs.save(a));
    // The proposal was taken meanwhile: the new item moves to the next number.
    ItemFields b = fields("1", "My item");
    // save writes the moved code back into b, so b.code reads "2" afterwards, and the new row gets
    // serial 2.
    QVERIFY(!mine.save(b));
    QCOMPARE(b.code, QString("2"));
    QCOMPARE(LookupValue(db(), "Stock", "Name", "Code = '1'").toString(), QString("Their item"));
    QCOMPARE(LookupValue(db(), "Stock", "SNO", "Code = '2'").toInt(), 2);
    // A typed code of another item, not loaded on the card, is refused.
    QVERIFY(!mine.setNumericSerial(true));
    mine.ClearAll();
    ItemFields c = fields("1", "Overwrite?");
    // In typed-code mode, code "1" belongs to an item this card has not loaded, so save refuses it
    // with the title "Code" and the stored name is unchanged.
    const auto p = mine.save(c);
    QVERIFY(p);
    QCOMPARE(p->title, QString("Code"));
    QCOMPARE(LookupValue(db(), "Stock", "Name", "Code = '1'").toString(), QString("Their item"));
    // Loaded, it is changed.
    QVERIFY(mine.LoadRecord("1"));
    QVERIFY(!mine.save(c));
    QCOMPARE(LookupValue(db(), "Stock", "Name", "Code = '1'").toString(), QString("Overwrite?"));
    // The overwrite changed an existing row, so there are still two items.
    QCOMPARE(db().scalar("select count(*) from Stock").toInt(), 2);
    // Without the Save right nothing is written.
    session().Rights.set(StockRights, Flag::RSav, false);
    ItemFields d = fields("9", "No right");
    // With the Save right cleared, save returns the same text as Problem::permissionDenied.
    QCOMPARE(mine.save(d)->text, Problem::permissionDenied().text);
}

// Paracetamol is bought and one unit goes to each of points 1 to 3, which gives three StockIssued
// rows whose copied name and sales tax the card must update.
void TestItems::savingRenamesTheItemAtEveryPoint()
{
    m_fx->item("PCM", "Paracetamol");
    QVERIFY(m_fx->purchase("PCM", "A", 10).isEmpty());
    for (int point = 1; point <= 3; ++point)
        QVERIFY(m_fx->issue("PCM", "A", point, 1).isEmpty());
    ItemCatalogue card(db(), session());
    // The lookup finds "PCM" from "pcm", so a code is matched regardless of case.
    auto f = card.LoadRecord("pcm");
    QVERIFY(f);
    QCOMPARE(f->company, QString("0    General Items"));
    f->name = "Paracetamol 500";
    f->stax = "1.5";
    // companyEntry builds the padded entry text for maker 1, which moves the item from the
    // fixture's default company 0 to maker 1.
    f->company = card.companyEntry(1);
    QCOMPARE(f->company, QString("1    Acme Pharma"));
    QVERIFY(!card.save(*f));
    // All three point rows carry the new name and the new sales tax after one save of the card.
    QCOMPARE(db().scalar("select count(*) from StockIssued where Name = 'Paracetamol 500'"
                         " and Stax = 1.5")
                 .toInt(),
             3);
    // The test expects nextCompanySerial for maker 1 to be 1 after the move.
    QCOMPARE(card.nextCompanySerial(1), 1);
}

// The expected values fit a less b percent for the trade and cost prices: 100 less 15% is 85.000,
// and 85 less 10% is 76.500. Retail divides by the remainder: 85 / (1 - 15/100) = 100.000. At a
// margin of 100 or more the divisor would be zero or negative, and the result falls back to the
// third argument, "120.000".
void TestItems::priceKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("result");
    QTest::newRow("trade price") << "trade"
                                 << "100"
                                 << "15"
                                 << "85.000";
    QTest::newRow("cost price") << "cost"
                                << "85"
                                << "10"
                                << "76.500";
    QTest::newRow("retail from trade price") << "retail"
                                             << "85"
                                             << "15"
                                             << "100.000";
    QTest::newRow("retail at 100 percent") << "retail"
                                           << "85"
                                           << "100"
                                           << "120.000";
    QTest::newRow("retail above 100 percent") << "retail"
                                              << "85"
                                              << "150"
                                              << "120.000";
}

// Dispatches on key to one of the three static price helpers. Each result is a string with three
// decimals.
void TestItems::priceKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, result);
    // "120.000" passed to retailPrice is the value expected back for margins of 100 percent and
    // above.
    if (key == "trade")
        QCOMPARE(ItemCatalogue::tradePrice(a, b), result);
    else if (key == "cost")
        QCOMPARE(ItemCatalogue::costPrice(a, b), result);
    else
        QCOMPARE(ItemCatalogue::retailPrice(a, b, "120.000"), result);
}

// Ten items get serials 1 to 10. Deleting C5 must close the gap, so the rest keep their order with
// serials 1 to 9.
void TestItems::deletingRenumbers()
{
    for (int i = 1; i <= 10; ++i)
        m_fx->item(QStringLiteral("C%1").arg(i), QStringLiteral("Item %1").arg(i), i);
    ItemCatalogue card(db(), session());
    QVERIFY(!card.deleteItem("C5"));
    QSqlQuery q = db().exec("select Code, SNO from Stock order by SNO");
    QStringList order;
    int expected = 1;
    while (q.next()) {
        // Serials are read in SNO order and must run 1, 2, 3 with no gap.
        QCOMPARE(q.value(1).toInt(), expected++);
        order.append(q.value(0).toString());
    }
    QCOMPARE(order, QStringList({"C1", "C2", "C3", "C4", "C6", "C7", "C8", "C9", "C10"}));
    // Nine items remain, so the next proposed serial is 10.
    QCOMPARE(card.ClearAll().sno, 10);
}

// Each row names the kind of document whose line for item "ONE" must block deleting that item.
void TestItems::itemNamedByAnyLineIsKept_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("issue only") << "issue";
    QTest::newRow("issue return") << "issue return";
    QTest::newRow("consumption") << "consumption";
    QTest::newRow("sale") << "sale";
    QTest::newRow("purchase") << "purchase";
}

void TestItems::itemNamedByAnyLineIsKept()
{
    QFETCH(QString, document);
    m_fx->item("ONE");
    m_fx->item("TWO");
    // Lines are written as they would be, with opening stock to take from.
    db().exec("update Stock set OpQty = 5 where Code = 'ONE'");
    db().exec("insert into BatchExpiry (Code, Batch, OpQty) values ('ONE', 'A', 5)");
    db().exec("insert into StockIssued (ISSID, Code, OpQty) values (1, 'ONE', 5)");
    db().exec("insert into BatchExpIssued (IssID, Code, Batch, OpQty) values (1, 'ONE', 'A', 5)");
    QList<Shortage> s;
    // The shortage list returned by each fixture call must be empty, or the document line was not
    // written as intended.
    if (document == "issue")
        s = m_fx->issue("ONE", "A", 1, 1);
    else if (document == "issue return")
        s = m_fx->issueReturn("ONE", "A", 1, 1);
    else if (document == "consumption")
        s = m_fx->consume("ONE", "A", 1, 1, 0);
    else if (document == "sale")
        s = m_fx->sale("ONE", "A", 1, 0);
    else
        s = m_fx->purchase("ONE", "A", 1);
    QVERIFY(s.isEmpty());
    ItemCatalogue card(db(), session());
    // deleteItem refuses because a line names the code. Both items remain.
    const auto p = card.deleteItem("ONE");
    QVERIFY(p);
    QCOMPARE(p->text,
             QString("Unable to delete the Item. Some records are associated with the Code"));
    QCOMPARE(p->title, QString("Can not Delete"));
    QCOMPARE(db().scalar("select count(*) from Stock").toInt(), 2);
    // The other item goes, its quantity rows with it, and "ONE" becomes serial 1.
    db().exec("insert into StockIssued (ISSID, Code) values (2, 'TWO')");
    // "TWO" has a point row but no document line, so deleting it succeeds.
    QVERIFY(!card.deleteItem("TWO"));
    QCOMPARE(db().scalar("select count(*) from StockIssued where Code = 'TWO'").toInt(), 0);
    // Only "ONE" remains, so the single-value query reads its serial, renumbered from 1.
    QCOMPARE(db().scalar("select SNO from Stock").toInt(), 1);
}

// Two items get MinQty 5. The checks cover filtering, single-cell edits and report titles and
// queries.
void TestItems::listEditingAndReports()
{
    m_fx->item("AB1", "Alpha", 1, 1);
    m_fx->item("AB2", "Beta", 2, 0);
    db().exec("update Stock set MinQty = 5");
    ItemCatalogue card(db(), session());
    // Runs a ListQuery's SQL with its bound parameters and counts the rows that come back.
    auto count = [&](const ListQuery& q) {
        QSqlQuery r = db().exec(q.sql, q.params);
        int n = 0;
        while (r.next())
            ++n;
        return n;
    };
    QCOMPARE(count(card.list("", 0)), 2);
    // The filter "lph" matches inside "Alpha" only.
    QCOMPARE(count(card.list("lph", 0)), 1);
    QCOMPARE(count(card.list("", 1)), 1);
    QCOMPARE(count(card.minimumList(1, "")), 1);
    QVERIFY(!card.editCell("AB1", "Retail", "130"));
    QCOMPARE(LookupValue(db(), "Stock", "Retail", "Code = 'AB1'").toDouble(), 130.0);
    // Editing Retail is accepted, but editing Qty through the list returns a problem.
    QVERIFY(card.editCell("AB1", "Qty", "99"));
    QVERIFY(!card.setMinimum("AB1", "7"));
    QCOMPARE(LookupValue(db(), "Stock", "MinQty", "Code = 'AB1'").toInt(), 7);
    QCOMPARE(count(card.itemReport().query), 2);
    QCOMPARE(card.itemReport().title, QString("All Items"));
    QCOMPARE(count(card.minimumReport().query), 2);
    const auto order = card.orderReport("1      Acme Pharma");
    QCOMPARE(order.title, QString("Company: 1      Acme Pharma"));
    QCOMPARE(count(order.query), 1);
    const auto page =
        card.reportPage("1      Acme Pharma", true, true, ItemCatalogue::Comparison::Less, "3",
                        ItemCatalogue::Basis::Retail);
    // The title is built from the company entry, the quantity condition and the price basis.
    // Without a company, as below, it starts with " and".
    QCOMPARE(page.title, QString("Company : 1      Acme Pharma and Qty<3 Based on Retail Price"));
    QCOMPARE(count(page.query), 1);
    const auto minimum = card.reportPage({}, false, true, ItemCatalogue::Comparison::Minimum, {},
                                         ItemCatalogue::Basis::Cost);
    QCOMPARE(minimum.title, QString(" and Qty<=Minqty Based on Cost Price"));
    QCOMPARE(count(minimum.query), 2);
}

// The question repeats the name already stored under the code. The unit page expects no question,
// and its saved-message title is "Save" rather than "Saved".
void TestItems::masterSaveAndReplace_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("title");
    QTest::newRow("maker") << int(MasterPage::Company)
                           << "Company exists with the name ACME PHARMA  . Do you want to replace?"
                           << "Saved";
    QTest::newRow("supplier") << int(MasterPage::Supplier)
                              << "Supplier exists with the name GENERAL. Do you want to replace?"
                              << "Saved";
    QTest::newRow("issue point")
        << int(MasterPage::IssuePoint)
        << "Issue Point exists with the name PHARMACY .... Do you want to replace?"
        << "Save";
    QTest::newRow("unit") << int(MasterPage::StockUnit) << ""
                          << "Save";
}

// The first row of each page exists (maker 1, supplier 0 or 1, point 1); a new code taken by
// another workstation meanwhile moves on to the next free one.
void TestItems::masterSaveAndReplace()
{
    QFETCH(int, page);
    QFETCH(QString, question);
    QFETCH(QString, title);
    const auto pg = MasterPage(page);
    StockMasters masters(db(), session());
    MasterFields f;
    // Suppliers start at code 0. The other pages start at code 1.
    f.code = pg == MasterPage::Supplier ? "0" : "1";
    f.name = "  Renamed ";
    f.address = "Street 1";
    // replaceQuestion returns a prompt when the code is already in use. The unit page gets none,
    // so its row skips the replace step.
    const auto q = masters.replaceQuestion(pg, f);
    QCOMPARE(q ? q->text : QString(), question);
    if (q) {
        // Saving with the replace flag overwrites the existing row. The test then expects nextCode
        // to be 1 for suppliers, 4 for issue points and 2 otherwise.
        QVERIFY(!masters.save(pg, f, true));
        QCOMPARE(masters.nextCode(pg), pg == MasterPage::Supplier     ? 1
                                       : pg == MasterPage::IssuePoint ? 4
                                                                      : 2);
    }
    QCOMPARE(StockMasters::savedMessage(pg).title, title);
    const qint64 proposal = masters.nextCode(pg);
    MasterFields other = f;
    other.code = QString::number(proposal);
    other.name = "Theirs";
    // "Theirs" takes the proposed code first, as another workstation would.
    QVERIFY(!masters.save(pg, other, false));
    MasterFields mine = f;
    mine.code = QString::number(proposal);
    mine.name = "Mine";
    // Saving "Mine" without replace moves it to the next free code and writes that code back into
    // mine.
    QVERIFY(!masters.save(pg, mine, false));
    QCOMPARE(mine.code, QString::number(proposal + 1));
    // Column 1 of the page's list holds the name. The trimmed "Renamed" appears there only when a
    // replace took place.
    const ListQuery l = masters.list(pg);
    QSqlQuery r = db().exec(l.sql, l.params);
    QStringList names;
    while (r.next())
        names.append(r.value(1).toString());
    QVERIFY2(names.contains("Theirs") && names.contains("Mine"), qPrintable(names.join(',')));
    if (q)
        QVERIFY(names.contains("Renamed"));
}

// Each row attaches one dependent record to code 9 and expects the matching refusal. The row "free
// unit" attaches nothing and expects the delete to go through.
void TestItems::masterDeleteRefusals_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("attach");
    QTest::addColumn<QString>("refusal");
    const QString point = "There are some records attached to the IssuePoint. Can not delete";
    QTest::newRow("maker with items, no movements")
        << int(MasterPage::Company)
        << "insert into Stock (Code, SNO, Name, cmp) values"
           " ('X', 1, 'X', 9)"
        << "There are some records attached to the company. Can not delete";
    QTest::newRow("supplier with ledger rows")
        << int(MasterPage::Supplier)
        << "insert into AccTransactions (AccTID, PerID, LOC, TrDate, DR, CR) values (104, 9, 1,"
           " '2026-03-01',"
           " 0, 10)"
        << "There are some account records attached to the Supplier. Can not delete";
    QTest::newRow("point with an issue return")
        << int(MasterPage::IssuePoint)
        << "insert into IssRm (IRDate, IssID) values ('2026-03-01', 9)" << point;
    QTest::newRow("point with a consumption note")
        << int(MasterPage::IssuePoint)
        << "insert into ConsM (CSDate, IssID) values ('2026-03-01', 9)" << point;
    QTest::newRow("point with a batch row")
        << int(MasterPage::IssuePoint)
        << "insert into BatchExpIssued (IssID, Code, Batch) values (9, 'X', 'A')" << point;
    QTest::newRow("unit of an item")
        << int(MasterPage::StockUnit) << "update Stock set UnID = 9"
        << "There are some records attached to the Stock Unit. Can not delete";
    QTest::newRow("free unit") << int(MasterPage::StockUnit) << ""
                               << "";
}

void TestItems::masterDeleteRefusals()
{
    QFETCH(int, page);
    QFETCH(QString, attach);
    QFETCH(QString, refusal);
    const auto pg = MasterPage(page);
    StockMasters masters(db(), session());
    MasterFields f;
    f.code = "9";
    f.name = "Nine";
    f.address = "Somewhere";
    // Creates the record with code 9 that each row then tries to delete.
    QVERIFY(!masters.save(pg, f, false));
    // A Stock row is needed so the unit row's update has something to point at UnID 9. The company
    // row's own insert makes its item.
    if (pg != MasterPage::Company)
        db().exec("insert into Stock (Code, SNO, Name) values ('X', 1, 'X')");
    if (!attach.isEmpty())
        db().exec(attach);
    const auto p = masters.remove(pg, "9");
    QCOMPARE(p ? p->text : QString(), refusal);
    // While record 9 stays, NextNumber gives 10. Once the free unit is gone it gives 1, so no
    // other unit row exists.
    QCOMPARE(NextNumber(db(),
                        pg == MasterPage::Company      ? "Company"
                        : pg == MasterPage::Supplier   ? "Supplier"
                        : pg == MasterPage::IssuePoint ? "IssuePoints"
                                                       : "StockUnits",
                        pg == MasterPage::Company      ? "ID"
                        : pg == MasterPage::Supplier   ? "SID"
                        : pg == MasterPage::IssuePoint ? "IssID"
                                                       : "UnID"),
             refusal.isEmpty() ? 1 : 10);
    // printRefusal returns a problem only for the unit page.
    QCOMPARE(bool(masters.printRefusal(pg)), pg == MasterPage::StockUnit);
}

// Maker 2 repeats maker 1's name with different case and a trailing space. The Supplier table is
// emptied so the copy starts from nothing.
void TestItems::makersCopiedToSuppliers()
{
    m_fx->maker(2, "ACME pharma ");
    m_fx->maker(3, "Zed Labs");
    db().exec("delete from Supplier");
    StockMasters masters(db(), session());
    // A wrong access code copies nothing.
    QVERIFY(!masters.copyMakersToSuppliers("000"));
    QCOMPARE(db().scalar("select count(*) from Supplier").toInt(), 0);
    QVERIFY(masters.copyMakersToSuppliers("586"));
    QSqlQuery q = db().exec("select SID, Name, ACCTID from Supplier order by SID");
    QStringList rows;
    while (q.next())
        rows.append(QStringLiteral("%1 %2 %3")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString()));
    // The copy adds "General" at SID 0 and keeps one "Acme Pharma" for the two makers whose names
    // differ only in case and spacing. Every supplier gets ACCTID 104.
    QCOMPARE(rows, QStringList({"0 General 104", "1 Acme Pharma 104", "2 Zed Labs 104"}));
    // A second copy adds no duplicates, so the count stays at 3.
    QVERIFY(masters.copyMakersToSuppliers("586"));
    QCOMPARE(db().scalar("select count(*) from Supplier").toInt(), 3);
    // The code lives in the workstation's settings file.
    SettingsFiles(session().SettingsPath).writeLines(StockMasters::accessCodeFile(), {"4711"});
    // Once the settings file holds a code, the code accepted before is refused and only the file's
    // code works.
    QVERIFY(!masters.copyMakersToSuppliers("586"));
    QVERIFY(masters.copyMakersToSuppliers("4711"));
}

// Two items are set up for a generic named Paracetamol, which is saved, allotted to P1, searched
// in several ways and then removed.
void TestItems::generics()
{
    m_fx->item("P1", "Panadol", 1, 1);
    m_fx->item("P2", "Calpol", 2, 1);
    Generics g(db(), session());
    QString gid = QString::number(g.nextGid());
    QCOMPARE(gid, QString("1"));
    // save trims the name. An empty code or a blank name is refused with the messages checked
    // below.
    QVERIFY(!g.save(gid, " Paracetamol "));
    // gid is set to "" inside the call, then put back to "1" for the name check.
    QCOMPARE(g.save(gid = "", "X")->text, QString("Enter Code Please"));
    gid = "1";
    QCOMPARE(g.save(gid, " ")->text, QString("Enter Name Please"));
    QVERIFY(!g.allot("P1", 1));
    // Returns -1 when no query was built (empty SQL), to tell that case apart from a query that
    // returns zero rows.
    auto rows = [&](const ListQuery& q) {
        if (q.sql.isEmpty())
            return -1;
        QSqlQuery r = db().exec(q.sql, q.params);
        int n = 0;
        while (r.next())
            ++n;
        return n;
    };
    QCOMPARE(rows(g.ListItemsShort(1)), 1);
    QCOMPARE(rows(g.ListItems(1, false, "pol")), 1);
    QCOMPARE(rows(g.ListItems(1, true, "P2")), 1);
    // An empty filter builds no query.
    QCOMPARE(rows(g.ListItems(1, false, "")), -1);
    // Names are searched from three characters on.
    QCOMPARE(rows(g.itemSearch(false, "Pa")), -1);
    QCOMPARE(rows(g.itemSearch(false, "Pan")), 1);
    QVERIFY(!g.ListGenName("Pa"));
    // "ace" matches inside "Paracetamol".
    QCOMPARE(rows(*g.ListGenName("ace")), 1);
    QCOMPARE(rows(g.formulaSearch("cetam")), 1);
    // Removal is refused while a Stock row's GID points at the generic. Clearing GID lets it go,
    // after which the grid lists none.
    QCOMPARE(g.remove(1)->text,
             QString("Some items are using this generic name. Can not delete this."));
    db().exec("update Stock set GID = null");
    QVERIFY(!g.remove(1));
    QCOMPARE(rows(g.LoadGridGn("")), 0);
}

void TestItems::pointsFollowRights()
{
    // With full rights the card offers the fixture's three points, the first shown as its code and
    // padded name.
    PointStockCard card(db(), session());
    QCOMPARE(card.points().size(), 3);
    QCOMPARE(card.points().at(0).entry, QString("1     Pharmacy"));
    session().Rights.set(5, Flag::Rdlt, false);
    session().Rights.set(StockRights, Flag::RE, false);
    // After both rights are cleared, only point 3 is offered.
    QCOMPARE(card.points().size(), 1);
    QCOMPARE(card.points().at(0).id, 3);
    // Refreshing point 1, which is no longer offered, returns a problem. Point 3 does not.
    QVERIFY(card.refreshQuantity(1));
    QVERIFY(!card.refreshQuantity(3));
}

// Point 1 is locked when loose units were sold, returned or consumed there, or opening or batch
// units are stored for it. Whole packs, and units consumed at point 2, leave it unlocked.
void TestItems::packLock_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("locked");
    QTest::newRow("whole packs only") << "packs" << false;
    QTest::newRow("loose units sold") << "sold units" << true;
    QTest::newRow("loose units returned") << "returned units" << true;
    QTest::newRow("loose units consumed") << "consumed units" << true;
    QTest::newRow("consumed at another point") << "consumed elsewhere" << false;
    QTest::newRow("opening units") << "opening units" << true;
    QTest::newRow("loose units at a batch") << "batch units" << true;
}

// Point 1 and point 2 each get 5 of the 20 bought and a pack size of 10. Each row then records one
// kind of movement before the pack size of point 1 is edited.
void TestItems::packLock()
{
    QFETCH(QString, record);
    QFETCH(bool, locked);
    m_fx->item("SYR", "Syrup");
    QVERIFY(m_fx->purchase("SYR", "A", 20).isEmpty());
    QVERIFY(m_fx->issue("SYR", "A", 1, 5).isEmpty());
    QVERIFY(m_fx->issue("SYR", "A", 2, 5).isEmpty());
    m_fx->setPack("SYR", 1, 10);
    m_fx->setPack("SYR", 2, 10);
    if (record == "packs")
        QVERIFY(m_fx->sale("SYR", "A", 2, 0).isEmpty());
    else if (record == "sold units")
        QVERIFY(m_fx->sale("SYR", "A", 0, 10).isEmpty());
    else if (record == "returned units")
        QVERIFY(m_fx->saleReturn("SYR", "A", 0, 10).isEmpty());
    else if (record == "consumed units")
        QVERIFY(m_fx->consume("SYR", "A", 1, 0, 10).isEmpty());
    else if (record == "consumed elsewhere")
        QVERIFY(m_fx->consume("SYR", "A", 2, 0, 10).isEmpty());
    else if (record == "opening units")
        db().exec("update StockIssued set OpUnit = 4 where ISSID = 1");
    else
        db().exec("update BatchExpIssued set Units = 3 where IssID = 1");
    PointStockCard card(db(), session());
    // load finds "SYR" from "syr". It returns the stored pack size of 10.
    QCOMPARE(card.packLocked(1, "SYR"), locked);
    auto f = card.load(1, "syr");
    QVERIFY(f);
    QCOMPARE(f->pack, QString("10"));
    f->pack = "12";
    f->minQty = "3";
    const auto p = card.save(1, *f);
    // Changing the pack size from 10 to 12 is refused exactly when the point is locked, and a
    // refused change leaves Pack at 10.
    QCOMPARE(bool(p), locked);
    QCOMPARE(LookupValue(db(), "StockIssued", "Pack", "ISSID = 1").toInt(), locked ? 10 : 12);
    // Minimum and location are saved under a lock as long as the pack size stays.
    f->pack = locked ? "10" : "12";
    f->location = "";
    QVERIFY(!card.save(1, *f));
    // The test expects an empty location to be stored as "..".
    QCOMPARE(LookupValue(db(), "StockIssued", "Location", "ISSID = 1").toString(), QString(".."));
    QCOMPARE(LookupValue(db(), "StockIssued", "MinQty", "ISSID = 1").toInt(), 3);
    // A point without the item's row stores nothing.
    f->code = "SYR";
    // Saving to point 3, which has no StockIssued row for the item, returns a problem and inserts
    // no row.
    QVERIFY(card.save(3, *f));
    QCOMPARE(db().scalar("select count(*) from StockIssued where ISSID = 3").toInt(), 0);
}

// Value of 1 pack and 5 of 10 units at 10 a pack: 15, not 10.
void TestItems::pointValuesKeepLooseUnits()
{
    m_fx->item("VAL", "Valued");
    // A point row with Cost 10, Qty 1 pack, Units 5 and Pack 10. Its value is 1 × 10 + 5 × 10 / 10
    // = 15.
    db().exec("insert into StockIssued (ISSID, Code, Name, Cost, Qty, Units, Pack, MinQty)"
              " values (1, 'VAL', 'Valued', 10, 1, 5, 10, 2)");
    PointStockCard card(db(), session());
    const auto r = card.report(1, "Pharmacy");
    QCOMPARE(r.title, QString("Section : Pharmacy"));
    QSqlQuery q = db().exec(r.query.sql, r.query.params);
    QVERIFY(q.next());
    // Column 8 of the point report holds the stock value.
    QCOMPARE(q.value(8).toDouble(), 15.0);
    // The minimum and order reports for point 1 each return at least this row.
    for (const auto& p : {card.minimumReport(1), card.orderReport(1)}) {
        QSqlQuery m = db().exec(p.query.sql, p.query.params);
        QVERIFY(m.next());
    }
}

WARDEX_TEST_MAIN(TestItems)
#include "tst_items.moc"
