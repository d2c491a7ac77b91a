#include "Consumption.h"
#include "ConsumptionScreen.h"
#include "LinesGrid.h"
#include "PharmacyFixture.h"
#include "Prompt.h"
#include "SavedDocumentScreen.h"
#include "StockDocumentViews.h"
#include "TestDatabase.h"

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

// Consumption notes: the line checks count packs and loose units together against the batch at
// the chosen point, the save is whole or nothing and lowers that point only, and working lines
// belong to one user on one workstation.
class TestConsumption : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<PharmacyFixture>(db());
        m_fx->item("RGT", "Reagent");
        // Pack of 10 at point 2: the batch holds 2 packs and 3 loose units (23 units).
        QVERIFY(m_fx->purchase("RGT", "B1", 10).isEmpty());
        QVERIFY(m_fx->issue("RGT", "B1", 2, 3).isEmpty());
        QVERIFY(m_fx->issue("RGT", "B1", 1, 4).isEmpty());
        m_fx->setPack("RGT", 2, 10);
        m_fx->setPack("RGT", 1, 10);
        QVERIFY(m_fx->consume("RGT", "B1", 2, 0, 7).isEmpty());
        QCOMPARE(m_fx->pointBatch("RGT", "B1", 2), QString("2/3"));
    }
    void cleanup()
    {
        m_fx.reset();
        m_tdb.reset();
    }
    void lineChecks_data();
    void lineChecks();
    void saveAtPointTwoLowersPointTwoOnly();
    void saveChecksLooseUnitsAgain_data();
    void saveChecksLooseUnitsAgain();
    void twoWorkstationsConsumeTheLastUnits();
    void workingLinesPerUserAndWorkstation();
    void viewReadsSavedNotesOnly();
    void screenReadsTheChosenPoint();
    void viewScreenStepsThroughNotes();

private:
    Database& db() { return m_tdb->db(); }
    Session& session() { return m_tdb->session(); }
    ConsumptionNote note(int point, QList<ConsumptionLine> lines)
    {
        ConsumptionNote n;
        n.point = point;
        n.date = QDate(2026, 3, 20);
        n.lines = lines;
        return n;
    }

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

    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<PharmacyFixture> m_fx;
};

void TestConsumption::lineChecks_data()
{
    QTest::addColumn<QString>("batch");
    QTest::addColumn<int>("packs");
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("title"); // empty: accepted
    QTest::addColumn<QString>("text");
    const QString less("The given Batch of item has Qty : %1. Please re-verify and try again.");
    QTest::newRow("loose units only") << "B1" << 0 << 5 << "Quantity"
                                      << "Enter Quantity Please";
    QTest::newRow("one loose unit too many") << "B1" << 2 << 4 << "Less Qty" << less.arg(23);
    QTest::newRow("the whole batch") << "B1" << 2 << 3 << ""
                                     << "";
    QTest::newRow("packs beyond the batch") << "B1" << 3 << 0 << "Less Qty" << less.arg(23);
    QTest::newRow("no batch") << " " << 1 << 0 << "Batch"
                              << "Enter Item Batch Please.";
    QTest::newRow("batch not at the point") << "B9" << 1 << 0 << "Less Qty" << less.arg(0);
}

void TestConsumption::lineChecks()
{
    QFETCH(QString, batch);
    QFETCH(int, packs);
    QFETCH(int, units);
    QFETCH(QString, title);
    QFETCH(QString, text);
    ConsumptionDesk desk(db(), session());
    const auto p = desk.putLine({1, "RGT", "Reagent", batch, packs, units}, {}, 2, 5);
    if (title.isEmpty()) {
        QVERIFY(!p);
        QCOMPARE(desk.working().count(), 1);
        const auto back = desk.restore();
        QCOMPARE(back.point, 2);
        QCOMPARE(back.lines.first().units, units);
        QCOMPARE(db().scalar("select CSNo from TempCons").toInt(), 5);
        return;
    }
    QVERIFY(p);
    QCOMPARE(p->title, title);
    QCOMPARE(p->text, text);
    QCOMPARE(desk.working().count(), 0);
}

// A note at the laboratory lowers the laboratory's item and batch, leaves the counter and the
// store as they were, and writes no ledger row.
void TestConsumption::saveAtPointTwoLowersPointTwoOnly()
{
    const QString counter = m_fx->point("RGT", 1);
    const QString store = m_fx->store("RGT");
    const int ledger = db().scalar("select count(*) from AccTransactions").toInt();
    ConsumptionDesk desk(db(), session());
    QVERIFY(!desk.putLine({1, "RGT", "Reagent", "B1", 1, 5}, {}, 2, 2));
    const SaveResult r = desk.save(note(2, {{1, "RGT", "Reagent", "B1", 1, 5}}));
    QVERIFY2(r.ok(), r.problem ? qPrintable(r.problem->text) : "");
    QCOMPARE(r.number, db().scalar("select max(CSNo) from ConsM").toLongLong());
    QCOMPARE(m_fx->pointBatch("RGT", "B1", 2), QString("0/8"));
    QCOMPARE(m_fx->point("RGT", 2), QString("0/8"));
    QCOMPARE(m_fx->point("RGT", 1), counter);
    QCOMPARE(m_fx->store("RGT"), store);
    QCOMPARE(db().scalar("select count(*) from AccTransactions").toInt(), ledger);
    QCOMPARE(db().scalar("select IssID from ConsM where CSNo = ?", {r.number}).toInt(), 2);
    QCOMPARE(db().scalar("select Units from ConsumeDet where CSNo = ?", {r.number}).toInt(), 5);
    QCOMPARE(desk.working().count(), 0);
}

// The save counts again inside its transaction, whatever the lines went through: a note that
// takes more units than the batch or item holds is refused whole, with the units there were.
void TestConsumption::saveChecksLooseUnitsAgain_data()
{
    QTest::addColumn<QList<int>>("packsAndUnits"); // pairs, one per line of batch B1
    QTest::addColumn<QString>("refused");          // units named, empty: saved
    QTest::newRow("2 packs 4 units of 23") << QList<int>{2, 4} << "23";
    QTest::newRow("two lines over the batch") << QList<int>{1, 5, 1, 0} << "23";
    QTest::newRow("2 packs 3 units") << QList<int>{2, 3} << "";
}

void TestConsumption::saveChecksLooseUnitsAgain()
{
    QFETCH(QList<int>, packsAndUnits);
    QFETCH(QString, refused);
    QList<ConsumptionLine> lines;
    for (int i = 0; i + 1 < packsAndUnits.size(); i += 2)
        lines.append(
            {i / 2 + 1, "RGT", "Reagent", "B1", packsAndUnits.at(i), packsAndUnits.at(i + 1)});
    const int notes = db().scalar("select count(*) from ConsM").toInt();
    const SaveResult r = ConsumptionDesk(db(), session()).save(note(2, lines));
    if (refused.isEmpty()) {
        QVERIFY(r.ok());
        QCOMPARE(m_fx->point("RGT", 2), QString("0/0"));
        return;
    }
    QVERIFY(!r.ok());
    QCOMPARE(r.problem->title, QString("Less Qty"));
    QCOMPARE(r.problem->text,
             QString("The given Batch of item has Qty : %1. Please re-verify and try again.")
                 .arg(refused));
    QCOMPARE(db().scalar("select count(*) from ConsM").toInt(), notes);
    QCOMPARE(m_fx->pointBatch("RGT", "B1", 2), QString("2/3"));
}

// Two workstations take the batch's last units at the same moment on their own connections:
// one note is saved, the other refused, and the point never goes below zero.
void TestConsumption::twoWorkstationsConsumeTheLastUnits()
{
    SaveResult results[2];
    const QStringList errors = m_tdb->runTogether(2, [&](int i, Database& other) {
        Session s = session();
        s.ComputerName = QString("LAB%1").arg(i + 1);
        s.MainConnection = &other;
        results[i] = ConsumptionDesk(other, s).save(note(2, {{1, "RGT", "Reagent", "B1", 2, 1}}));
    });
    QCOMPARE(errors, QStringList(2));
    QCOMPARE(int(results[0].ok()) + int(results[1].ok()), 1);
    const SaveResult& refused = results[0].ok() ? results[1] : results[0];
    QVERIFY(refused.problem);
    QCOMPARE(refused.problem->text,
             QString("The given Batch of item has Qty : 2. Please re-verify and try again."));
    QCOMPARE(db().scalar("select count(*) from ConsumeDet").toInt(), 2); // the fixture's and one
    QCOMPARE(m_fx->pointBatch("RGT", "B1", 2), QString("0/2"));
    QCOMPARE(m_fx->point("RGT", 2), QString("0/2"));
}

// Lines kept by one user on one workstation are not another workstation's, and the header
// values follow every line.
void TestConsumption::workingLinesPerUserAndWorkstation()
{
    ConsumptionDesk here(db(), session());
    QVERIFY(!here.putLine({1, "RGT", "Reagent", "B1", 1, 0}, {}, 2, 9));
    Session there = session();
    there.ComputerName = "LAB2";
    ConsumptionDesk other(db(), there);
    QCOMPARE(other.restore().lines.size(), 0);
    // The other workstation's first line clears only its own lines.
    QVERIFY(!other.putLine({1, "RGT", "Reagent", "B1", 2, 0}, {}, 2, 9));
    const ConsumptionNote mine = here.restore();
    QCOMPARE(mine.lines.size(), 1);
    QCOMPARE(mine.lines.first().qty, 1);
    QCOMPARE(mine.point, 2);
    const auto twice = here.putLine({2, "RGT", "Reagent", "b1", 1, 0}, mine.lines, 2, 9);
    QVERIFY(twice);
    QCOMPARE(twice->title, QString("Double"));
    QCOMPARE(db().scalar("select count(*) from TempCons where CSNo = 9 and IssID = 2").toInt(), 2);
}

// The view lists a saved note and writes nothing: this workstation's unsaved lines stay.
void TestConsumption::viewReadsSavedNotesOnly()
{
    ConsumptionDesk desk(db(), session());
    const SaveResult r = desk.save(note(2, {{1, "RGT", "Reagent", "B1", 1, 2}}));
    QVERIFY(r.ok());
    QVERIFY(!desk.putLine({1, "RGT", "Reagent", "B1", 1, 0}, {}, 2, 3));
    const auto v = viewSaved(db(), SavedKind::Consumption, r.number);
    QVERIFY(v);
    QCOMPARE(v->party, 2);
    QCOMPARE(v->partyName, QString("Laboratory"));
    QCOMPARE(v->date, QDate(2026, 3, 20));
    QCOMPARE(v->lines.size(), 1);
    QCOMPARE(v->lines.first().value("Units").toInt(), 2);
    QVERIFY(!viewSaved(db(), SavedKind::Consumption, r.number + 100));
    // A header without lines is not shown.
    const qint64 empty = db().insertReturning(
        "insert into ConsM (CSDate, IssID) values ('2026-03-21', 2) returning CSNo");
    QVERIFY(!viewSaved(db(), SavedKind::Consumption, empty));
    QCOMPARE(lastSaved(db(), SavedKind::Consumption, 2), empty);
    QCOMPARE(lastSaved(db(), SavedKind::Consumption, 1), 0);
    QCOMPARE(desk.working().count(), 1);
}

// The screen proposes the batch, lists the batches and checks the line at the point chosen in
// the header, not at the counter; a line of loose units only is refused; the save lowers that
// point.
void TestConsumption::screenReadsTheChosenPoint()
{
    ScriptedPrompt prompt;
    Prompt::install(&prompt);
    ConsumptionScreen screen(db(), session());
    auto field = [&](const char* name) { return screen.findChild<QLineEdit*>(name); };
    QCOMPARE(field("txtCSNo")->text(), QString("2"));
    screen.setPoint(2);
    field("txtCode")->setText("RGT");
    emit field("txtCode")->returnPressed();
    QCOMPARE(field("txtName")->text(), QString("Reagent"));
    QCOMPARE(field("txtBatch")->text(), QString("B1"));
    const auto panels = screen.statusBar()->findChildren<QLabel*>();
    QCOMPARE(panels.size(), 1);
    QVERIFY2(panels.first()->text().startsWith("B1 : 2 (3)"), qPrintable(panels.first()->text()));
    field("txtQty")->setText("0");
    field("txtUnits")->setText("5");
    emit field("txtUnits")->returnPressed();
    QCOMPARE(prompt.shown.last().text, QString("Enter Quantity Please"));
    QCOMPARE(screen.grid()->lines().size(), 0);
    field("txtQty")->setText("1");
    QVERIFY(screen.addLine());
    QCOMPARE(screen.grid()->lines().size(), 1);
    QCOMPARE(screen.findChild<QLabel*>("lblCount")->text(), QString("1"));
    snap(screen, "stock-consumption");
    prompt.answers = {true};
    QVERIFY(screen.save());
    QCOMPARE(m_fx->pointBatch("RGT", "B1", 2), QString("0/8"));
    QCOMPARE(screen.findChild<QLabel*>("lblStatus")->text(), QString("S"));
    QVERIFY(!screen.addLine());
    // Restoring finds nothing once saved.
    screen.restoreUnsaved();
    QCOMPARE(prompt.shown.last().text, QString("Record does not exist"));
    Prompt::install(nullptr);
}

// The consumed view opens on point 1's latest note and steps over the saved notes.
void TestConsumption::viewScreenStepsThroughNotes()
{
    ConsumptionDesk desk(db(), session());
    const SaveResult counter = desk.save(note(1, {{1, "RGT", "Reagent", "B1", 1, 0}}));
    const SaveResult lab = desk.save(note(2, {{1, "RGT", "Reagent", "B1", 0, 4}}));
    QVERIFY(counter.ok() && lab.ok());
    SavedDocumentScreen view(db(), session(), SavedKind::Consumption);
    QCOMPARE(view.windowTitle(), QString("Stock Consumed View"));
    QCOMPARE(view.shown(), counter.number);
    QVERIFY(view.showDocument(lab.number));
    QCOMPARE(view.grid()->rowCount(), 1);
    QCOMPARE(view.grid()->item(0, 5)->text(), QString("4"));
    QCOMPARE(view.findChild<QLineEdit*>("txtPartyName")->text(), QString("Laboratory"));
    QVERIFY(!view.findChild<QPushButton*>() ||
            view.findChildren<QPushButton*>().first()->isHidden());
    snap(view, "consumed-view");
}

WARDEX_TEST_MAIN(TestConsumption)
#include "tst_consumption.moc"
