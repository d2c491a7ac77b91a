/*
 * Drives the item stock card, the issue-point stock card and the company and generics masters
 * screens through their named child widgets, and builds three reports, checking what each shows
 * and writes. Each test gets a fresh database from init: two makers, five items coded 1 to 5 each
 * purchased in its own batch and issued to point 1, one sale of item 1, and minimum levels and a
 * shelf set by direct updates. A scripted prompt is installed for the length of each test, so
 * messages and questions are recorded and answered without a dialog. Screenshots and PDFs are
 * written only when WARDEX_SCREENSHOTS names a folder.
 */
#include "AdditinSectionScreen.h"
#include "GenericsScreen.h"
#include "ItemCatalogue.h"
#include "PharmacyFixture.h"
#include "PharmacyPrint.h"
#include "PointStockCard.h"
#include "PointStockCardScreen.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "StockCardScreen.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// The item card, the issue-point card and the masters' screen as a person uses them, and the
// printouts they produce.
class TestPharmacyScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<PharmacyFixture>(m_tdb->db());
        m_prompt = std::make_unique<ScriptedPrompt>();
        // Installed before any screen is built, so every message and question the screens raise
        // goes to the script; cleanup uninstalls it before the objects are released.
        Prompt::install(m_prompt.get());
        m_fx->maker(1, "Acme Pharma");
        m_fx->maker(2, "Zed Labs");
        const QStringList names = {"Amoxil 250 Capsules", "Brufen 400 Tablets",
                                   "Calpol Syrup 120ml", "Disprin 300 Tablets",
                                   "Entamizole Suspension"};
        for (int i = 0; i < names.size(); ++i) {
            const QString code = QString::number(i + 1);
            // The last item argument alternates 1, 2, 1, 2, 1, and the purchase and issue
            // arguments step up from 20 and 4, so item 5 gets 40 and 8; an empty string back from
            // each fixture call counts as success.
            m_fx->item(code, names.at(i), i + 1, 1 + i % 2);
            QVERIFY(m_fx->purchase(code, "B" + code, 20 + 5 * i, i).isEmpty());
            QVERIFY(m_fx->issue(code, "B" + code, 1, 4 + i).isEmpty());
            m_fx->setPack(code, 1, 10);
        }
        QVERIFY(m_fx->sale("1", "B1", 1, 3).isEmpty());
        // Plain updates rather than fixture calls, so they reach every row the loop created.
        m_tdb->db().exec("update Stock set MinQty = 30");
        m_tdb->db().exec("update StockIssued set MinQty = 6, Location = 'Shelf A'");
    }
    void cleanup()
    {
        Prompt::install(nullptr);
        // The fixture is released before the database it was built on.
        m_fx.reset();
        m_tdb.reset();
    }
    void stockCardSavesAndShowsTheList();
    void pointCardLocksThePackSize();
    void mastersScreenRefusesAndSaves();
    void printouts();

private:
    // Looks a child widget up by object name and stops the whole run with qFatal when it is
    // missing, so a renamed field fails loudly instead of crashing on a null pointer.
    template <typename T> T* field(QWidget& s, const char* name)
    {
        T* w = s.findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no field %s", name);
        return w;
    }
    void shoot(QWidget& s, const QString& name)
    {
        // Without this variable nothing is shown or saved, so ordinary runs never open a window.
        const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        // A fixed size and a shown, exposed window give the grab real pixels; the file name
        // carries the engine so runs against different databases don't overwrite each other.
        s.resize(1280, 760);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        s.grab().save(dir + "/" + name + "-" + engineName(m_tdb->engine()) + ".png");
    }
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<PharmacyFixture> m_fx;
    std::unique_ptr<ScriptedPrompt> m_prompt;
};

void TestPharmacyScreens::stockCardSavesAndShowsTheList()
{
    StockCardScreen s(m_tdb->db(), m_tdb->session());
    // Five items exist, so the card opens on the next number, 6, with 5 as the last code used.
    QCOMPARE(field<QLabel>(s, "lblSNo")->text(), QString("6"));
    QCOMPARE(field<QLabel>(s, "lblLastCode")->text(), QString("5"));
    QCOMPARE(field<QLineEdit>(s, "txtCode")->text(), QString("6"));
    QCOMPARE(field<QLabel>(s, "lblCount")->text(), QString("Filtered Items : 5"));
    field<QLineEdit>(s, "txtName")->setText("Flagyl 400 Tablets");
    field<QLineEdit>(s, "txtRetail")->setText("120");
    auto* cdisc = field<QLineEdit>(s, "txtCDisc");
    cdisc->setText("15");
    // Return on the customer-discount field recalculates the trade price: 120 less 15% is 102.000.
    QTest::keyClick(cdisc, Qt::Key_Return);
    QCOMPARE(field<QLineEdit>(s, "txtTP")->text(), QString("102.000"));
    // A 100% customer discount followed by Home must leave the retail price as typed, 120.
    cdisc->setText("100");
    QTest::keyClick(cdisc, Qt::Key_Home);
    QCOMPARE(field<QLineEdit>(s, "txtRetail")->text(), QString("120"));
    cdisc->setText("15");
    auto* disc = field<QLineEdit>(s, "txtDisc");
    disc->setText("10");
    // With the customer discount back at 15, Return on the discount field applies it to the trade
    // price: 102 less 10% is 91.800.
    QTest::keyClick(disc, Qt::Key_Return);
    QCOMPARE(field<QLineEdit>(s, "txtCost")->text(), QString("91.800"));
    // Saving raises the list count from 5 to 6 and fills the packing field with 1x1 for an item
    // given no pack.
    field<QPushButton>(s, "save")->click();
    QCOMPARE(m_prompt->shown.last().text, QString("Record Saved"));
    QCOMPARE(field<QLabel>(s, "lblCount")->text(), QString("Filtered Items : 6"));
    QCOMPARE(field<QLineEdit>(s, "txtPacking")->text(), QString("1x1"));
    // Loading an item by code fills the card.
    field<QPushButton>(s, "clear")->click();
    auto* code = field<QLineEdit>(s, "txtCode");
    code->setText("3");
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(field<QLineEdit>(s, "txtName")->text(), QString("Calpol Syrup 120ml"));
    QCOMPARE(field<QLabel>(s, "lblSNo")->text(), QString("3"));
    // Without the Delete right the command is off.
    m_tdb->session().Rights.set(StockRights, Flag::Rdlt, false);
    field<QPushButton>(s, "clear")->click();
    QVERIFY(!field<QPushButton>(s, "delete")->isEnabled());
    shoot(s, "stock-card-entry");
    // The second tab holds the item list.
    s.findChild<QTabWidget*>()->setCurrentIndex(1);
    shoot(s, "stock-card-list");
}

void TestPharmacyScreens::pointCardLocksThePackSize()
{
    PointStockCardScreen s(m_tdb->db(), m_tdb->session());
    QCOMPARE(field<QLabel>(s, "lblCount")->text(), QString("Filtered Items : 5"));
    auto* code = field<QLineEdit>(s, "txtCode");
    code->setText("1");
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(field<QLineEdit>(s, "txtPresent")->text(), QString("2"));
    // Item 1, the one sold in init, has its pack field disabled; item 2 has no sale, stays
    // editable, and its new pack of 12 reaches StockIssued.
    QVERIFY(!field<QLineEdit>(s, "txtPack")->isEnabled());
    code->setText("2");
    QTest::keyClick(code, Qt::Key_Return);
    QVERIFY(field<QLineEdit>(s, "txtPack")->isEnabled());
    field<QLineEdit>(s, "txtPack")->setText("12");
    field<QPushButton>(s, "save")->click();
    QCOMPARE(m_prompt->shown.last().text, QString("Record Saved"));
    QCOMPARE(m_tdb->db().scalar("select Pack from StockIssued where Code = '2'").toInt(), 12);
    shoot(s, "issue-point-stock-card");
}

void TestPharmacyScreens::mastersScreenRefusesAndSaves()
{
    AdditinSectionScreen s(m_tdb->db(), m_tdb->session());
    // Two makers exist, so the next company code offered is 3.
    QCOMPARE(field<QLineEdit>(s, "txtCmpCode")->text(), QString("3"));
    field<QLineEdit>(s, "txtCmpCode")->setText("1");
    // Company 1 has items attached, so delete is refused with a message.
    field<QPushButton>(s, "delete")->click();
    QCOMPARE(m_prompt->shown.last().text,
             QString("There are some records attached to the company. Can not delete"));
    field<QLineEdit>(s, "txtCmpName")->setText("Acme Pharmaceuticals");
    // The scripted yes answers the replace question that saving under an existing code asks; the
    // question quotes the stored name in upper case.
    m_prompt->answers = {true};
    field<QPushButton>(s, "save")->click();
    QCOMPARE(m_prompt->asked.last(),
             QString("Company exists with the name ACME PHARMA  . Do you want to replace?"));
    QCOMPARE(m_prompt->shown.last().text, QString("Record Saved "));
    QCOMPARE(m_tdb->db().scalar("select Name from Company where ID = 1").toString(),
             QString("Acme Pharmaceuticals"));
    // Print from the fourth tab is refused with a message.
    s.findChild<QTabWidget*>()->setCurrentIndex(3);
    field<QPushButton>(s, "print")->click();
    QCOMPARE(m_prompt->shown.last().text, QString("Sorry, Print is not available."));
    GenericsScreen g(m_tdb->db(), m_tdb->session());
    // No generics are made in init, so the generics screen offers 1.
    QCOMPARE(field<QLineEdit>(g, "txtGID")->text(), QString("1"));
}

void TestPharmacyScreens::printouts()
{
    Session& session = m_tdb->session();
    ItemCatalogue items(m_tdb->db(), session);
    PointStockCard point(m_tdb->db(), session);
    const auto itemList = items.itemReport();
    const auto order = items.orderReport("1      Acme Pharma");
    const auto pointReport = point.report(1, "Pharmacy");
    const QList<PharmacyPrintout> all = {
        {"rptItemList", itemList.title, itemList.query},
        {"rptOrderList", order.title, order.query},
        {"rptPointStock", pointReport.title, pointReport.query},
    };
    const QStringList names = {"item-list", "order-list", "issue-point-report"};
    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    for (int i = 0; i < all.size(); ++i) {
        // Each printout is laid out against the session; it must give at least one page, and its
        // title must appear among the element texts, which the failure message lists joined by |.
        const ReportPages pages = all.at(i).prepare(session);
        QVERIFY(!pages.pages.isEmpty());
        QStringList texts;
        for (const ReportPage& p : pages.pages)
            for (const PageElement& e : p.elements)
                texts.append(e.text);
        QVERIFY2(texts.contains(all.at(i).title), qPrintable(texts.join('|')));
        // PDFs only when the same screenshot folder is set.
        if (!dir.isEmpty())
            SaveReportPdf(pages,
                          dir + "/" + names.at(i) + "-" + engineName(m_tdb->engine()) + ".pdf");
    }
}

WARDEX_TEST_MAIN(TestPharmacyScreens)
#include "tst_pharmacy_screens.moc"
