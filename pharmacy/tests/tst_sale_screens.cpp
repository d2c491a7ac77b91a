/*
 * Drives the sale entry screen, the sale view and the thermal invoice printouts against a fresh
 * database per test: two items in batches A1 and P1, each purchased 50 and issued 5 to point 1,
 * AMX given a pack of 10 at point 1, a retail of 50, a cost of 40, a trade price of 42, and a
 * patient. The scripted prompt is a plain member installed in init and emptied in cleanup by
 * assigning a new one, so recorded messages and queued answers don't carry into the next test. The
 * type helper fills the entry row in the order the screen needs, and addLine and save then act on
 * what was typed.
 */
#include "LinesGrid.h"
#include "PharmacyFixture.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "SalePrint.h"
#include "SaleScreen.h"
#include "SaleViewScreen.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// The counter's screens as a person uses them: a patient, lines typed into the entry row, the
// totals, the save; the views and the thermal printouts, which only read.
class TestSaleScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<PharmacyFixture>(db());
        m_fx->item("AMX", "Amoxil 500mg Capsules");
        m_fx->item("PCM", "Panadol Tablets");
        QVERIFY(m_fx->purchase("AMX", "A1", 50).isEmpty());
        QVERIFY(m_fx->purchase("PCM", "P1", 50).isEmpty());
        QVERIFY(m_fx->issue("AMX", "A1", 1, 5).isEmpty());
        QVERIFY(m_fx->issue("PCM", "P1", 1, 5).isEmpty());
        m_fx->setPack("AMX", 1, 10);
        // Every batch sells at 50, so line prices below are in steps of 50.
        db().exec("update BatchExpiry set Retail = 50");
        db().exec("update StockIssued set Cost = 40, TP = 42");
        m_patient = db().insertReturning("insert into Patients (PName, Address) values"
                                         " ('Sana Ali', 'Mall Road, Lahore') returning PID");
        Prompt::install(&m_prompt);
    }
    void cleanup()
    {
        Prompt::install(nullptr);
        m_prompt = ScriptedPrompt();
        m_fx.reset();
        m_tdb.reset();
    }
    void invoiceEnteredAndSaved();
    void returnLoadedFromTheView();
    void thermalPrintouts();

private:
    Database& db() { return m_tdb->db(); }
    Session& session() { return m_tdb->session(); }
    void type(SaleScreen& s, const QString& code, const QString& qty, const QString& units,
              const QString& disc)
    {
        auto field = [&](const char* n) { return s.findChild<QLineEdit*>(n); };
        field("txtCode")->setText(code);
        // Emitting returnPressed on the code field loads the item, which fills batch and price and
        // makes units read-only for an item packed by one, so the units field is written only
        // after this.
        emit field("txtCode")->returnPressed();
        field("txtQty")->setText(qty);
        if (!field("txtUnits")->isReadOnly())
            field("txtUnits")->setText(units);
        field("txtDisc")->setText(disc);
    }

    ScriptedPrompt m_prompt;
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<PharmacyFixture> m_fx;
    qint64 m_patient = 0;
};

void TestSaleScreens::invoiceEnteredAndSaved()
{
    SaleScreen screen(db(), session(), SaleKind::Sale);
    screen.resize(1280, 760);
    auto field = [&](const char* n) { return screen.findChild<QLineEdit*>(n); };
    field("txtPID")->setText(QString::number(m_patient));
    // Loading the patient by ID fills in the name.
    emit field("txtPID")->returnPressed();
    QCOMPARE(field("txtPName")->text(), QString("Sana Ali"));
    type(screen, "AMX", "2", "3", "10");
    QCOMPARE(field("txtBatch")->text(), QString("A1"));
    QCOMPARE(field("txtPrice")->text(), QString("50.00"));
    field("txtStax")->setText("1");
    QCOMPARE(field("txtNet")->text(), QString("105.80"));
    QCOMPARE(screen.findChild<QLabel*>("pnl4")->text(), QString("Disc : 0 (4.8)"));
    // pnl5 shows the pack of 10 set for AMX.
    QCOMPARE(screen.findChild<QLabel*>("pnl5")->text(), QString("Packing:    10"));
    // On failure the last prompt text is printed, giving the screen's reason for refusing the
    // line.
    QVERIFY2(screen.addLine(),
             qPrintable(m_prompt.shown.isEmpty() ? "" : m_prompt.shown.last().text));
    // PCM's trade price is set to 0 before its line is typed.
    db().exec("update StockIssued set TP = 0 where Code = 'PCM'");
    type(screen, "PCM", "3", "", "0");
    // A trade price of 0 shows no percentage.
    QCOMPARE(screen.findChild<QLabel*>("pnl4")->text(), QString("Disc : 0"));
    QVERIFY(field("txtUnits")->isReadOnly()); // packed by one
    QVERIFY(screen.addLine());
    QCOMPARE(screen.grid()->item(0, 1)->text(), QString("PCM")); // newest on top
    // 105.80 plus 3 of PCM at 50 is 255.80, shown rounded as 256.
    QCOMPARE(screen.findChild<QLabel*>("lblTotal")->text(), QString("256"));
    QCOMPARE(screen.findChild<QLabel*>("lblStatus")->text(), QString("Not Saved"));
    field("txtReceived")->setText("300");
    // 300 received less 256 leaves 44 to return.
    QCOMPARE(field("txtReturned")->text(), QString("44"));
    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        screen.grab().save(dir + "/sale-screen-" + engineName(m_tdb->engine()) + ".png");
    }
    // The yes answers the save confirmation.
    m_prompt.answers = {true};
    QVERIFY(screen.save());
    QCOMPARE(screen.findChild<QLabel*>("lblStatus")->text(), QString("Saved"));
    QCOMPARE(db().scalar("select Net from InvM").toDouble(), 256.0);
    // A successful save empties the working rows in TempInv.
    QCOMPARE(db().scalar("select count(*) from TempInv").toInt(), 0);
    // Saving again says so; the button is off until the screen is cleared.
    QVERIFY(!screen.save());
    QCOMPARE(m_prompt.shown.last().text, QString("Invoice is already saved."));
    QCOMPARE(db().scalar("select count(*) from InvM").toInt(), 1);
}

void TestSaleScreens::returnLoadedFromTheView()
{
    SaleLine a;
    a.sno = 1;
    a.code = "AMX";
    a.name = "Amoxil";
    a.batch = "A1";
    a.qty = 1;
    a.pack = 10;
    a.stp = 50;
    a.cost = 40;
    SaleLine b = a;
    b.sno = 2;
    b.code = "PCM";
    b.batch = "P1";
    b.pack = 1;
    SaleBill bill;
    bill.patient = m_patient;
    bill.lines = {a, b};
    const SaleResult s = SaleDesk(db(), session(), SaleKind::Sale).save(bill);
    QVERIFY(s.ok());
    SaleViewScreen view(db(), session(), SaleKind::Sale);
    // The view opens on the invoice just saved.
    QCOMPARE(view.shown(), s.number);
    // One AMX and one PCM at 50 each total 100.00.
    QCOMPARE(view.findChild<QLineEdit*>("txtTotal")->text(), QString("100.00"));
    // Opens a child SaleScreen holding both lines of the shown invoice, ready to be saved as a
    // return.
    view.returnInvoice();
    auto* ret = view.findChild<SaleScreen*>();
    QVERIFY(ret);
    QCOMPARE(ret->grid()->lines().size(), 2);
    // Trim to the Panadol line and save.
    m_prompt.answers = {true};
    // Deleting row 1 with the scripted yes leaves the Panadol line; the second yes confirms the
    // save.
    emit ret->grid()->deleteRequested(1, false);
    QCOMPARE(ret->grid()->lines().size(), 1);
    m_prompt.answers = {true};
    QVERIFY2(ret->save(), qPrintable(m_prompt.shown.isEmpty() ? "" : m_prompt.shown.last().text));
    // InvR links the return to the sale number; PCM at point 1 is back to 5 after 1 was sold and
    // returned, while AMX stays at 4.
    QCOMPARE(db().scalar("select SaleInvNo from InvR").toLongLong(), s.number);
    QCOMPARE(m_fx->pointBatch("PCM", "P1", 1), QString("5/0"));
    QCOMPARE(m_fx->pointBatch("AMX", "A1", 1), QString("4/0"));
}

void TestSaleScreens::thermalPrintouts()
{
    session().HospitalName = "City Care Hospital";
    session().HospitalAddress = "12 Jail Road, Lahore";
    session().HospitalPhone = "Ph: 042-111-222-333";
    SaleLine a;
    a.sno = 1;
    a.code = "AMX";
    a.name = "Amoxil 500mg Capsules";
    a.batch = "A1";
    a.qty = 2;
    a.units = 3;
    a.pack = 10;
    a.stp = 50;
    a.disc = 10;
    a.stax = 1;
    a.cost = 40;
    SaleLine b = a;
    b.sno = 2;
    b.code = "PCM";
    b.name = "Panadol Tablets";
    b.batch = "P1";
    b.pack = 1;
    b.units = 0;
    b.qty = 3;
    b.disc = 0;
    b.stax = 0;
    SaleBill bill;
    bill.patient = m_patient;
    bill.discType = 2;
    bill.disc = 10;
    bill.lines = {a, b};
    const SaleResult s = SaleDesk(db(), session(), SaleKind::Sale).save(bill);
    QVERIFY(s.ok());
    // The return takes back 1 of PCM with no bill discount.
    SaleBill ret = bill;
    ret.lines = {b};
    ret.lines[0].qty = 1;
    ret.disc = 0;
    const SaleResult r = SaleDesk(db(), session(), SaleKind::Return).save(ret);
    QVERIFY(r.ok());
    // Read before printing so the last check can show that printing wrote nothing.
    const QString netBefore = db().scalar("select sum(Net) from Invoice").toString();
    struct Case {
        QString file;
        SaleKind kind;
        qint64 number;
        QStringList expected;
    };
    const QList<Case> cases{
        {"sale-invoice-thermal",
         SaleKind::Sale,
         s.number,
         {"City Care Hospital", "I N V O I C E",
          "Customer :", "Sana Ali--" + QString::number(m_patient), "105.80",
          "T O T A L :", "255.80", "25.60", "230.00", "Net Balance:"}},
        {"sale-return-thermal",
         SaleKind::Return,
         r.number,
         {"Sale Return", "Panadol Tablets", "50.00", "Net Balance:"}},
    };
    for (const Case& c : cases) {
        const auto p = saleInvoicePrintout(db(), session(), c.kind, c.number);
        QVERIFY(p);
        const ReportPages pages = p->prepare(session());
        QCOMPARE(pages.count(), 1);
        // The paper is an 80 mm roll, allowed half a millimetre either way.
        QVERIFY(std::abs(pages.paperSize.width() - 80.0) < 0.5);
        // Without a logo the roll starts at its first line, a few millimetres down.
        double top = 1e9;
        for (const PageElement& e : pages.pages.first().elements)
            top = std::min(top, e.rect.top());
        QVERIFY2(top <= 5.0, qPrintable(QString::number(top)));
        const QStringList texts = pages.pages.first().texts();
        for (const QString& e : c.expected)
            QVERIFY2(texts.contains(e), qPrintable(c.file + ": " + e + " in " + texts.join('|')));
        // PDFs are saved only when this variable names a folder, separate from the screenshot one.
        const QString dir = qEnvironmentVariable("WARDEX_PDF_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            SaveReportPdf(pages, dir + '/' + c.file + '-' + engineName(m_tdb->engine()) + ".pdf");
        }
    }
    // An invoice number with no invoice gives no printout.
    QVERIFY(!saleInvoicePrintout(db(), session(), SaleKind::Sale, 999));
    // Printing wrote nothing.
    QCOMPARE(db().scalar("select sum(Net) from Invoice").toString(), netBefore);
}

WARDEX_TEST_MAIN(TestSaleScreens)
#include "tst_sale_screens.moc"
