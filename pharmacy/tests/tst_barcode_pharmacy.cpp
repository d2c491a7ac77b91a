#include "IssueScreen.h"
#include "ItemCatalogue.h"
#include "LinesGrid.h"
#include "PharmacyFixture.h"
#include "Prompt.h"
#include "PurchaseScreen.h"
#include "SaleScreen.h"
#include "StockLookups.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// Barcodes of items: kept on the item card, and scanned at the sale, purchase and issue line
// entries. Scans are timed key events into the boxes, as a scanner sends them.
class TestBarcodePharmacy : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<PharmacyFixture>(db());
        m_fx->maker(1, "Acme Pharma");
        m_fx->item("AMX", "Amoxil 500mg Capsules");
        m_fx->item("PCM", "Panadol Tablets");
        // Three batches of AMX at the counter: expired, expiring soon, expiring later.
        for (const char* batch : {"A0", "A1", "A2"}) {
            QVERIFY(m_fx->purchase("AMX", batch, 50).isEmpty());
            QVERIFY(m_fx->issue("AMX", batch, 1, 5).isEmpty());
        }
        const QDate today = QDate::currentDate();
        auto expiry = [&](const char* batch, const QDate& d) {
            db().exec(
                "update BatchExpiry set ExpDate = ? where Code = 'AMX' and Batch = ?",
                {QLocale::c().toString(d, QStringLiteral("MMM-yyyy")), QString::fromLatin1(batch)});
        };
        expiry("A0", today.addMonths(-3));
        expiry("A1", today.addMonths(5));
        expiry("A2", today.addMonths(20));
        QVERIFY(m_fx->purchase("PCM", "P1", 50).isEmpty());
        m_fx->setPack("AMX", 1, 10);
        db().exec("update BatchExpiry set Retail = 50");
        db().exec("update StockIssued set Cost = 40, TP = 42");
        db().exec("update Stock set Barcode = '4006381333931' where Code = 'AMX'");
        db().exec("update Stock set Barcode = 'PCM-500' where Code = 'PCM'");
        Prompt::install(&m_prompt);
    }
    void cleanup()
    {
        Prompt::install(nullptr);
        m_prompt = ScriptedPrompt();
        m_fx.reset();
        m_tdb.reset();
    }
    void itemCardBarcodes_data();
    void itemCardBarcodes();
    void twoConnectionsSameBarcode();
    void saleScans();
    void saleScanWithoutStock();
    void purchaseAndIssueScans();

private:
    Database& db() { return m_tdb->db(); }
    Session& session() { return m_tdb->session(); }
    ItemFields fields(const QString& code, const QString& name, const QString& barcode)
    {
        ItemFields f;
        f.code = code;
        f.name = name;
        f.tp = "80";
        f.cost = "76";
        f.company = "1      Acme Pharma";
        f.barcode = barcode;
        return f;
    }
    // A scanner: the characters 5 ms apart, then Enter, well apart from the last scan.
    void scan(QWidget* box, const QString& text)
    {
        m_ms += 1000;
        for (const QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            key.setTimestamp(ulong(m_ms += 5));
            QApplication::sendEvent(box, &key);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        enter.setTimestamp(ulong(m_ms += 5));
        QApplication::sendEvent(box, &enter);
    }

    ScriptedPrompt m_prompt;
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<PharmacyFixture> m_fx;
    qint64 m_ms = 1000000;
};

void TestBarcodePharmacy::itemCardBarcodes_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<bool>("editRight");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::newRow("EAN-13") << "5012345678900" << true << "";
    QTest::newRow("UPC-A") << "036000291452" << true << "";
    QTest::newRow("EAN-8") << "96385074" << true << "";
    QTest::newRow("text") << "ZX-77/B" << true << "";
    QTest::newRow("none") << "" << true << "";
    QTest::newRow("EAN-13 wrong check digit")
        << "5012345678901" << true << "The barcode 5012345678901 has a wrong check digit.";
    QTest::newRow("EAN-8 wrong check digit")
        << "96385075" << true << "The barcode 96385075 has a wrong check digit.";
    QTest::newRow("another item's")
        << "4006381333931" << true
        << "The barcode 4006381333931 is already given to Amoxil 500mg Capsules (AMX).";
    QTest::newRow("no edit right") << "5012345678900" << false << Problem::permissionDenied().text;
    QTest::newRow("none without edit right") << "" << false << "";
}

// The card keeps a barcode under the edit right; a check digit must be right and a barcode
// names one item only.
void TestBarcodePharmacy::itemCardBarcodes()
{
    QFETCH(QString, barcode);
    QFETCH(bool, editRight);
    QFETCH(QString, message);
    session().Rights.set(StockRights, Flag::REDT, editRight);
    ItemCatalogue card(db(), session());
    card.ClearAll();
    ItemFields f = fields("BRF", "Brufen 400", barcode);
    const auto p = card.save(f);
    QCOMPARE(p ? p->text : QString(), message);
    const QString stored =
        db().scalar("select COALESCE(Barcode, '') from Stock where Code = 'BRF'").toString();
    QCOMPARE(stored, message.isEmpty() ? barcode : QString());
    if (!message.isEmpty())
        return;
    // Loaded again, the card shows it; the scan finds the item by it.
    const auto loaded = card.LoadRecord("BRF");
    QVERIFY(loaded);
    QCOMPARE(loaded->barcode, barcode);
    if (!barcode.isEmpty())
        QCOMPARE(stocklookup::itemCodeByBarcode(db(), barcode), QStringLiteral("BRF"));
}

// Two workstations give the same barcode to two items at the same moment: one is refused,
// naming the item that has it.
void TestBarcodePharmacy::twoConnectionsSameBarcode()
{
    Session base = session();
    QStringList refused{QString(), QString()};
    const QStringList errors = m_tdb->runTogether(2, [&](int i, Database& conn) {
        Session s = base;
        s.MainConnection = &conn;
        ItemCatalogue card(conn, s);
        card.ClearAll();
        ItemFields f = fields(QStringLiteral("N%1").arg(i), QStringLiteral("New item %1").arg(i),
                              QStringLiteral("8901234567890"));
        if (const auto p = card.save(f))
            refused[i] = p->text;
    });
    QCOMPARE(errors, (QStringList{QString(), QString()}));
    QCOMPARE(db().scalar("select count(*) from Stock where Barcode = '8901234567890'").toInt(), 1);
    const QString holder =
        db().scalar("select Code from Stock where Barcode = '8901234567890'").toString();
    const int loser = holder == QLatin1String("N0") ? 1 : 0;
    QVERIFY(refused[1 - loser].isEmpty());
    QCOMPARE(refused[loser],
             QStringLiteral("The barcode 8901234567890 is already given to New item %1 (%2).")
                 .arg(1 - loser)
                 .arg(holder));
}

// A scan at the sale counter adds a pack of the earliest-expiring batch that is not expired; a
// second scan adds a pack to that line; a scan inside Qty leaves Qty as it was; an unknown
// barcode adds nothing and leaves the line entry alone.
void TestBarcodePharmacy::saleScans()
{
    SaleScreen screen(db(), session(), SaleKind::Sale);
    auto field = [&](const char* n) { return screen.findChild<QLineEdit*>(n); };
    scan(field("txtCode"), "4006381333931");
    QCOMPARE(screen.grid()->lines().size(), 1);
    QVariantMap line = screen.grid()->lines().first();
    QCOMPARE(line.value("code").toString(), QStringLiteral("AMX"));
    QCOMPARE(line.value("Batch").toString(), QStringLiteral("A1"));
    QCOMPARE(line.value("Qty").toInt(), 1);
    QCOMPARE(line.value("Units").toInt(), 0);
    QVERIFY(field("txtCode")->text().isEmpty()); // the scan did not stay in the box

    field("txtQty")->setText(QStringLiteral("3"));
    scan(field("txtQty"), "4006381333931");
    QCOMPARE(field("txtQty")->text(), QStringLiteral("3"));
    QCOMPARE(screen.grid()->lines().size(), 1);
    line = screen.grid()->lines().first();
    QCOMPARE(line.value("Batch").toString(), QStringLiteral("A1"));
    QCOMPARE(line.value("Qty").toInt(), 2);
    QVERIFY(m_prompt.shown.isEmpty());

    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        screen.resize(1280, 760);
        screen.grab().save(QDir(dir).filePath(
            QStringLiteral("sale-after-two-scans-%1.png").arg(engineName(m_tdb->engine()))));
    }

    field("txtCode")->setText(QStringLiteral("PC"));
    scan(field("txtCode"), "7777777");
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown.first().text, QStringLiteral("No item has the barcode 7777777."));
    QCOMPARE(m_prompt.shown.first().title, QStringLiteral("Barcode"));
    QCOMPARE(screen.grid()->lines().size(), 1);
    QCOMPARE(field("txtCode")->text(), QStringLiteral("PC"));
    QCOMPARE(field("txtQty")->text(), QStringLiteral("3"));
}

// An item the counter holds no stock of: the sale's own "Less Qty".
void TestBarcodePharmacy::saleScanWithoutStock()
{
    SaleScreen screen(db(), session(), SaleKind::Sale);
    screen.scanned(QStringLiteral("PCM-500")); // bought, never issued to the counter
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown.first().title, QStringLiteral("Less Qty"));
    QVERIFY(screen.grid()->lines().isEmpty());
    // Only the expired batch left: still nothing to sell.
    db().exec("update BatchExpIssued set Qty = 0, Units = 0 where Code = 'AMX' and Batch <> 'A0'");
    screen.scanned(QStringLiteral("4006381333931"));
    QCOMPARE(m_prompt.shown.size(), 2);
    QCOMPARE(m_prompt.shown.last().title, QStringLiteral("Less Qty"));
    QVERIFY(screen.grid()->lines().isEmpty());
}

// Purchase and issue: the scan fills the item; the batch is next at a purchase, the quantity
// at an issue.
void TestBarcodePharmacy::purchaseAndIssueScans()
{
    {
        PurchaseScreen screen(db(), session(), PurchaseKind::Purchase);
        auto field = [&](const char* n) { return screen.findChild<QLineEdit*>(n); };
        scan(field("txtQty"), "PCM-500");
        QCOMPARE(field("txtCode")->text(), QStringLiteral("PCM"));
        QCOMPARE(field("txtName")->text(), QStringLiteral("Panadol Tablets"));
        QVERIFY(field("txtQty")->text().isEmpty());
        QCOMPARE(screen.focusWidget(), field("txtBatch"));
        QVERIFY(m_prompt.shown.isEmpty());
        scan(field("txtCode"), "NOPE-1");
        QCOMPARE(m_prompt.shown.size(), 1);
        QCOMPARE(m_prompt.shown.first().text, QStringLiteral("No item has the barcode NOPE-1."));
        QCOMPARE(field("txtCode")->text(), QStringLiteral("PCM"));
    }
    {
        IssueScreen screen(db(), session(), IssueKind::Issue);
        auto field = [&](const char* n) { return screen.findChild<QLineEdit*>(n); };
        scan(field("txtCode"), "4006381333931");
        QCOMPARE(field("txtCode")->text(), QStringLiteral("AMX"));
        QCOMPARE(field("txtBatch")->text(), QStringLiteral("A0")); // the store's first batch
        QCOMPARE(screen.focusWidget(), field("txtQty"));
    }
}

WARDEX_TEST_MAIN(TestBarcodePharmacy)
#include "tst_barcode_pharmacy.moc"
