/*
 * Runs the equipment store's voucher desks, masters, entry screen and reports against a new
 * TestDatabase for every test function. init builds a fixed starting stock: sections 1 and 123,
 * equipment 1 and 2, a purchase of 5 pumps and 2 monitors, and an issue of 3 pumps to section 123.
 * Every test therefore starts with 2 pumps and 2 monitors in the store and 3 pumps in section 123.
 * The tests check quantity limits and line checks, two concurrent saves through runTogether with
 * separate Database connections, how masters get their numbers and when they may be deleted, the
 * screen's states and lines, and the texts of the printed reports.
 */
#include "EquipmentScreens.h"
#include "EquipmentStore.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// Registers EqVoucher with Qt's meta-type system so that QTest::addColumn<EqVoucher> and QFETCH
// can carry it in presentQuantityIsTheLimit's data table.
Q_DECLARE_METATYPE(wdx::EqVoucher)

// The equipment store: sections and equipment, vouchers of four kinds whose quantities are
// computed from the vouchers, and the store's reports.
class TestEquipment : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so every test sees the same stock. The name of section 123
    // holds an apostrophe, and the reports test matches it word for word in the headings.
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        EquipmentMasters m(db());
        // Each id is passed as a proposal with loaded false, so the save may give it another free
        // number; only the absence of a Problem is checked here.
        for (const auto& [id, name] : {std::pair{1, "Ward A"}, std::pair{123, "O'Neil ICU"}}) {
            qint64 n = id;
            QVERIFY(!m.saveSection(n, name, false));
        }
        for (const auto& [id, name] : {std::pair{1, "Infusion Pump"}, std::pair{2, "Monitor"}}) {
            qint64 n = id;
            QVERIFY(!m.saveEquipment(n, name, "", false));
        }
        // Lines are {sno, fid, name, qty}: 5 pumps (fid 1) and 2 monitors (fid 2) come in; 3 pumps
        // then go to section 123, which leaves 2 in the store.
        QVERIFY(save(EqVoucher::Purchase, {{1, 1, "Infusion Pump", 5}, {2, 2, "Monitor", 2}}));
        QVERIFY(save(EqVoucher::Issue, {{1, 1, "Infusion Pump", 3}}, 123));
    }
    // Dropping the TestDatabase after each test means the next init starts from an empty database.
    void cleanup() { m_tdb.reset(); }

    void presentQuantityIsTheLimit_data();
    void presentQuantityIsTheLimit();
    void savedVouchersCountAtOnce();
    void twoWorkstationsTakeTheLastUnits();
    void twoWorkstationsFromOneProposedNumber();
    void sectionOnlyHoldsWhatItReceived();
    void mastersNumbersAndDeletes();
    void voucherScreenLinesAndStates();
    void reports();

private:
    Database& db() { return m_tdb->db(); }
    Session& session() { return m_tdb->session(); }
    // Saves under a fixed date of 5 Mar 2016, which the reports test's date filter relies on.
    // Section 0 is the default and is used by purchases, which have no section. A refusal is
    // printed as a warning, and callers treat a returned number of 0 as failure.
    qint64 save(EqVoucher kind, const QList<EquipmentLine>& lines, qint64 section = 0)
    {
        const auto r = EquipmentVoucherDesk(db(), kind).save(lines, section, QDate(2016, 3, 5));
        if (r.problem)
            qWarning() << r.problem->text;
        return r.number;
    }
    std::unique_ptr<TestDatabase> m_tdb;
};

// The store holds 2 pumps (5 bought, 3 issued to section 123); the section holds 3.
void TestEquipment::presentQuantityIsTheLimit_data()
{
    // The columns are the voucher kind, the present quantity that should be the limit, and the
    // message expected when the limit is passed.
    QTest::addColumn<EqVoucher>("kind");
    QTest::addColumn<int>("present");
    QTest::addColumn<QString>("message");
    // The issue limit is the store's 2; withdrawals and returns are limited by the 3 that section
    // 123 holds.
    QTest::newRow("issue") << EqVoucher::Issue << 2
                           << "Issued Qty exceeded the present Qty. Present Qty is : 2";
    QTest::newRow("withdrawal") << EqVoucher::Withdrawal << 3
                                << "Issued Qty exceeded the present Qty. Present Qty is : 3";
    QTest::newRow("return") << EqVoucher::Return << 3
                            << "Return Qty exceeded the present Qty. Present Qty is : 3";
}

void TestEquipment::presentQuantityIsTheLimit()
{
    QFETCH(EqVoucher, kind);
    QFETCH(int, present);
    EquipmentVoucherDesk desk(db(), kind);
    // Asks for one unit more than is present, for example 3 pumps on an issue against a store of
    // 2.
    EquipmentLine line{1, 1, "Infusion Pump", present + 1};
    const auto refused = desk.checkLine(line, {}, 123, false);
    QVERIFY(refused);
    QTEST(refused->text, "message");
    // save checks every line again and refuses with the same text, so the refused line is never
    // written.
    QCOMPARE(desk.save({line}, 123, QDate(2016, 3, 6)).problem->text, refused->text);
    // Exactly the present quantity is accepted. Once it is saved, a single further unit is
    // refused, because present falls to 0 (2 - 2 in the store, or 3 - 3 in the section).
    line.qty = present;
    QVERIFY(!desk.checkLine(line, {}, 123, false));
    QVERIFY(save(kind, {line}, 123) > 0);
    QVERIFY(desk.checkLine({1, 1, "Infusion Pump", 1}, {}, 123, false));
}

// An issue is checked against the vouchers, not a stored quantity refreshed now and then: a
// second issue right after the first sees what is left.
void TestEquipment::savedVouchersCountAtOnce()
{
    EquipmentVoucherDesk issue(db(), EqVoucher::Issue);
    // The stored Qty is set far too high; present must ignore it and compute from the vouchers.
    db().exec("update EQAssets set Qty = 100"); // a stale stored figure changes nothing
    // Issuing the store's last 2 pumps to section 1 leaves 5 - 3 - 2 = 0, even though the stored
    // figure still says 100.
    QVERIFY(save(EqVoucher::Issue, {{1, 1, "Infusion Pump", 2}}, 1));
    QCOMPARE(issue.present(1, 1), 0);
    QVERIFY(issue.checkLine({1, 1, "Infusion Pump", 1}, {}, 1, false));
    // The save brought the stored quantity up to date too.
    QCOMPARE(db().scalar("select Qty from EQAssets where FID = 1").toInt(), 0);
    // The same equipment twice on one voucher is refused, except the line being edited.
    const QList<EquipmentLine> lines{{1, 2, "Monitor", 1}};
    // The entry line has fid 2 and the list already holds fid 2, so the line is refused as a
    // duplicate.
    QCOMPARE(issue.checkLine({2, 2, "Monitor", 1}, lines, 1, false)->text,
             QString("This item is already enteered."));
    // With editing true, the same line passes, because the duplicate check of the line being
    // edited is skipped.
    QVERIFY(!issue.checkLine({1, 2, "Monitor", 1}, lines, 1, true));
    // A quantity of 0 is refused before any quantity limit is checked.
    QCOMPARE(issue.checkLine({1, 2, "Monitor", 0}, {}, 1, false)->text,
             QString("Enter quantity please."));
}

void TestEquipment::twoWorkstationsTakeTheLastUnits()
{
    EquipmentVoucherDesk::Saved results[2];
    // Both workers issue 2 pumps, the store's whole stock, through their own connections, one to
    // section 1 and the other to section 123.
    const QStringList errors = m_tdb->runTogether(2, [&](int i, Database& other) {
        results[i] = EquipmentVoucherDesk(other, EqVoucher::Issue)
                         .save({{1, 1, "Infusion Pump", 2}}, i == 0 ? 1 : 123, QDate(2016, 3, 7));
    });
    // QStringList(2) is two empty texts, so neither worker may report an error.
    QCOMPARE(errors, QStringList(2));
    // Exactly one save may succeed; the other must come back with number 0.
    QCOMPARE(int(results[0].number > 0) + int(results[1].number > 0), 1);
    // The refused save's message must report the 0 pumps left after the winning save.
    const auto& refused = results[0].number ? results[1] : results[0];
    QCOMPARE(refused.problem->text,
             QString("Issued Qty exceeded the present Qty. Present Qty is : 0"));
    QCOMPARE(EquipmentVoucherDesk(db(), EqVoucher::Issue).present(1, 0), 0);
}

// Two workstations cleared together and were shown the same number: each voucher is saved
// whole under a number of its own.
void TestEquipment::twoWorkstationsFromOneProposedNumber()
{
    // Both workstations would have been shown this proposal, since it is read before either save.
    const qint64 proposed = EquipmentVoucherDesk(db(), EqVoucher::Purchase).proposedNumber();
    qint64 numbers[2] = {0, 0};
    const QStringList errors = m_tdb->runTogether(2, [&](int i, Database& other) {
        // The first voucher has two lines and the second has one line of 4 monitors, so a mix-up
        // of lines would show in the counts below.
        const QList<EquipmentLine> lines =
            i == 0 ? QList<EquipmentLine>{{1, 1, "Infusion Pump", 1}, {2, 2, "Monitor", 1}}
                   : QList<EquipmentLine>{{1, 2, "Monitor", 4}};
        numbers[i] = EquipmentVoucherDesk(other, EqVoucher::Purchase)
                         .save(lines, 0, QDate(2016, 3, 7))
                         .number;
    });
    QCOMPARE(errors, QStringList(2));
    QVERIFY(numbers[0] != numbers[1]);
    // One voucher keeps the proposed number and the other moves to a later one.
    QCOMPARE(qMin(numbers[0], numbers[1]), proposed);
    EquipmentVoucherDesk desk(db(), EqVoucher::Purchase);
    // Each voucher is read back whole, with only its own lines.
    QCOMPARE(desk.view(numbers[0])->lines.size(), 2);
    QCOMPARE(desk.view(numbers[1])->lines.size(), 1);
    QCOMPARE(desk.view(numbers[1])->lines.first().qty, 4);
}

void TestEquipment::sectionOnlyHoldsWhatItReceived()
{
    EquipmentVoucherDesk out(db(), EqVoucher::Withdrawal);
    // No monitors were ever issued to section 123, so a withdrawal of even 1 is refused against 0.
    QCOMPARE(out.checkLine({1, 2, "Monitor", 1}, {}, 123, false)->text,
             QString("Issued Qty exceeded the present Qty. Present Qty is : 0"));
    // On a withdrawal, search shows only what the section holds: "mon" finds nothing there, "inf"
    // finds the pump, and code "1" reports the section's 3, not the store's figure.
    QCOMPARE(out.search("mon", 123).size(), 0);
    QCOMPARE(out.search("inf", 123).size(), 1);
    QCOMPARE(out.search("1", 123).first().value("Qty").toInt(), 3);
    // Section 1 received nothing in this test's stock, so the search finds nothing there.
    QCOMPARE(out.search("inf", 1).size(), 0);
    // The store side finds every equipment by code or the start of its name, any case.
    EquipmentVoucherDesk issue(db(), EqVoucher::Issue);
    QCOMPARE(issue.search("2", 0).first().value("FAName").toString(), QString("Monitor"));
    // An empty text is the start of every name, so both equipment come back.
    QCOMPARE(issue.search("", 0).size(), 2);
}

void TestEquipment::mastersNumbersAndDeletes()
{
    EquipmentMasters m(db());
    // A proposal another workstation took meanwhile moves to the next number.
    qint64 id = 2;
    QVERIFY(!m.saveEquipment(id, "  Ventilator ", "", false));
    QCOMPARE(id, 3);
    QCOMPARE(db().scalar("select FDesc from EQAssets where FID = 3").toString(), QString(".."));
    QCOMPARE(db().scalar("select Qty from EQAssets where FID = 3").toInt(), 0);
    // A name of blanks only is refused with this message.
    QCOMPARE(m.saveSection(id, " ", false)->text, QString("Enter Section Name Please."));
    // A loaded row is updated in place.
    id = 1;
    // loaded true makes this an update of row 1, not a new row.
    QVERIFY(!m.saveEquipment(id, "Pump", "Volumetric", true));
    QCOMPARE(db().scalar("select FAName from EQAssets where FID = 1").toString(), QString("Pump"));
    // In use: refused without a word; returns count too.
    qint64 ward = 0;
    // A proposal of 0 still gets a number from the save, returned in ward.
    QVERIFY(!m.saveSection(ward, "Ward B", false));
    // Section 123 and equipment 1 are both named on init's vouchers.
    QVERIFY(!m.canDeleteSection(123));
    QVERIFY(!m.canDeleteEquipment(1));
    // A return voucher alone is enough to make the new section count as in use.
    db().exec("insert into EQReturn (RID, SNO, FID, ScID, Qty, RDate) values"
              " (9, 1, 2, ?, 1, '2016-03-05')",
              {ward});
    QVERIFY(!m.canDeleteSection(ward));
    // An unknown section is refused too, without a message.
    QVERIFY(!m.canDeleteSection(999));
    // Nothing in this test names section 1, and equipment 3 is new and unused, so both may be
    // deleted.
    QVERIFY(m.canDeleteSection(1));
    QVERIFY(m.canDeleteEquipment(3));
}

void TestEquipment::voucherScreenLinesAndStates()
{
    // Adds 22 equipment, 101 to 122, named "Bed 1" to "Bed 22", each with ".." as its description
    // and 0 as its quantity.
    db().exec("insert into EQAssets (FID, FAName, FDesc, Qty)"
              " select 100 + n, 'Bed ' || n, '..', 0 from (select 1 as n union select 2 union"
              " select 3 union select 4 union select 5 union select 6 union select 7 union"
              " select 8 union select 9 union select 10 union select 11 union select 12 union"
              " select 13 union select 14 union select 15 union select 16 union select 17 union"
              " select 18 union select 19 union select 20 union select 21 union select 22) x");
    // The screen's prompts go through this scripted prompt: the test sets the answers and reads
    // back what was shown.
    ScriptedPrompt prompt;
    Prompt::install(&prompt);
    EquipmentVoucherScreen screen(db(), session(), EqVoucher::Purchase);
    auto field = [&](const char* name) { return screen.findChild<QLineEdit*>(name); };
    // Each code is entered and Enter is pressed, which must fill in the name before the line is
    // added.
    for (int n = 1; n <= 21; ++n) {
        field("txtCode")->setText(QString::number(100 + n));
        emit field("txtCode")->returnPressed();
        QCOMPARE(field("txtName")->text(), QString("Bed %1").arg(n));
        field("txtQty")->setText("1");
        QVERIFY(screen.addLine());
    }
    // 21 lines make the grid grow past the 20 rows it has when empty (see clearAll below).
    QCOMPARE(screen.grid()->rowCount(), 21);
    QCOMPARE(screen.lines().size(), 21);
    // A name part finding several opens the choice grid.
    field("txtCode")->setText("bed 1");
    emit field("txtCode")->returnPressed();
    QVERIFY(screen.choiceGrid()->isVisibleTo(&screen));
    // Escape closes the choice grid and leaves the unsaved voucher as it was.
    QTest::keyClick(screen.choiceGrid(), Qt::Key_Escape);
    QCOMPARE(screen.state(), EquipmentVoucherScreen::State::Unsaved);
    // The first answer confirms the save.
    prompt.answers = {true};
    QVERIFY(screen.save());
    QCOMPARE(prompt.shown.last().text, QString("Record Saved."));
    // A voucher that is already saved cannot be saved a second time.
    QVERIFY(!screen.save());
    field("txtCode")->setText("122");
    emit field("txtCode")->returnPressed();
    field("txtQty")->setText("1");
    QVERIFY(!screen.addLine()); // a saved voucher takes no more lines
    // The refused line for code 122 wrote nothing, so only the 21 beds are stored.
    QCOMPARE(db().scalar("select count(*) from EQPurchase where FID > 100").toInt(), 21);
    // clearAll starts a new voucher with an empty grid of 20 rows.
    screen.clearAll();
    QCOMPARE(screen.state(), EquipmentVoucherScreen::State::New);
    QCOMPARE(screen.grid()->rowCount(), 20);
    Prompt::install(nullptr);

    // 2 pumps to section 123 is exactly what the store holds, so the line is accepted.
    EquipmentVoucherScreen issue(db(), session(), EqVoucher::Issue);
    issue.setSection(123);
    auto ifield = [&](const char* name) { return issue.findChild<QLineEdit*>(name); };
    ifield("txtCode")->setText("1");
    emit ifield("txtCode")->returnPressed();
    ifield("txtQty")->setText("2");
    QVERIFY(issue.addLine());
    // A screenshot is written only when WARDEX_SCREENSHOTS names a folder.
    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!dir.isEmpty()) {
        issue.resize(1000, 640);
        issue.grab().save(dir + "/equipment-issue-" + engineName(m_tdb->engine()) + ".png");
    }
}

// Each printout carries its heading and rows; with WARDEX_PDF_DIR set they are written there.
void TestEquipment::reports()
{
    // Returning 1 pump leaves section 123 with 3 - 1 = 2, the "2" the section report must show.
    QVERIFY(save(EqVoucher::Return, {{1, 1, "Infusion Pump", 1}}, 123));
    EquipmentMasters m(db());
    const ReportPages all = m.equipmentsReport(session());
    const ReportPages section = m.sectionReport(session(), 123, "O'Neil ICU");
    EquipmentReportFilter f;
    f.useDate = true;
    f.from = QDate(2016, 3, 1);
    // A voucher dated 5 Mar 2016 falls on the last day of the range and must be included.
    f.to = QDate(2016, 3, 5); // both ends included
    const ReportPages purchases =
        EquipmentVoucherDesk(db(), EqVoucher::Purchase).report(session(), f);
    f.item = 1;
    f.itemName = "Infusion Pump";
    // The issue report is narrowed to the pump and section 123, where the 3 issued by init should
    // appear.
    f.section = 123;
    const ReportPages issues = EquipmentVoucherDesk(db(), EqVoucher::Issue).report(session(), f);
    const QStringList a = all.pages.first().texts();
    for (const char* t : {"Equipments", "Equipmwnt Name", "Net Qty", "Infusion Pump"})
        QVERIFY2(a.contains(t), t);
    const QStringList s = section.pages.first().texts();
    for (const char* t : {"Section : O'Neil ICU", "Out", "Infusion Pump", "2"})
        QVERIFY2(s.contains(t), t);
    // Only the pump was ever issued to section 123, so the section report has a single detail row.
    QCOMPARE(section.pages.first().detailRows(), 1);
    const QStringList p = purchases.pages.first().texts();
    // The purchase total is 5 pumps plus 2 monitors = 7.
    for (const char* t : {"Equipment Purchase", "TOTAL:", "7", "05 Mar 2016", "Infusion Pump"})
        QVERIFY2(p.contains(t), t);
    const QStringList i = issues.pages.first().texts();
    for (const char* t : {"Equipment Issued", "Section", "O'Neil ICU", "3"})
        QVERIFY2(i.contains(t), t);
    // The joined texts must hold the filter heading, with the dates written as dd-MMM-yyyy.
    QVERIFY(i.join(' ').contains(
        "From : 01-Mar-2016  To : 05-Mar-2016      Item Name : Infusion Pump"));
    const QString dir = qEnvironmentVariable("WARDEX_PDF_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString e = engineName(m_tdb->engine());
        SaveReportPdf(all, dir + "/equipments-" + e + ".pdf");
        SaveReportPdf(section, dir + "/section-equipments-" + e + ".pdf");
        SaveReportPdf(purchases, dir + "/equipment-purchase-" + e + ".pdf");
        SaveReportPdf(issues, dir + "/equipment-issued-" + e + ".pdf");
    }
}

WARDEX_TEST_MAIN(TestEquipment)
#include "tst_equipment.moc"
