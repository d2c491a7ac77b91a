/*
 * Exercises the numbered configuration rows in Info and DefOptions through Config, and the
 * hospital-information and options screens that read and write them. init installs a
 * ScriptedPrompt before every test and cleanup removes it, so message boxes are recorded in
 * m_prompt.shown instead of waiting for a user. The hospital tests go through HospitalInfoService
 * or its screen and check the database, the session and the settings files. The options tests need
 * issue points, which ensureIssuePoints provides. One test writes a screenshot only when
 * WARDEX_SCREENSHOTS names a folder.
 */
#include "Config.h"
#include "HospitalInfo.h"
#include "HospitalInformationScreen.h"
#include "Options.h"
#include "OptionsScreen.h"
#include "Prompt.h"
#include "Routines.h"
#include "SettingsFiles.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace wdx;
using namespace wdx::test;

// Configuration rows and their two screens.
class TestConfig : public QObject {
    Q_OBJECT
private slots:
    // Installs the prompt first, then resets it. The installed pointer still refers to the same
    // member, so the reset clears anything recorded by the previous test.
    void init() { Prompt::install(&m_prompt); m_prompt = ScriptedPrompt(); }
    // Uninstalled after each test, so nothing outside the test keeps writing into this object's
    // prompt.
    void cleanup() { Prompt::install(nullptr); }
    void rowsReadAndWriteByNumber();
    void missingRowsAreNotCreated();
    void hospitalInformationChecks_data();
    void hospitalInformationChecks();
    void hospitalInformationSavesAndReloads();
    void headingSwitchesAreWrittenAtOnce();
    void logoRoundTripsByteForByte_data();
    void logoRoundTripsByteForByte();
    void logoThatIsNotAPictureIsRefused();
    void optionsSaveAndReload();
    void optionsScreenAlwaysOpensOnGeneralPrescription();
    void copiesBoxFollowsItsDirectPrintBox();
    void hospitalInformationScreenShot();

private:
    // Holds the messages shown (text and title), the questions asked and the scripted answers.
    ScriptedPrompt m_prompt;
};

namespace {
// Issue points are the pharmacy's; a minimal table stands in when the schema has none yet.
void ensureIssuePoints(Database& db)
{
    // The table is created only if absent, and the three points are seeded only when it is empty.
    // The options tests rely on ids 1–3 carrying these names, e.g. the combo text "1
    // Pharmacy".
    if (!db.tableExists("IssuePoints"))
        db.exec("CREATE TABLE IssuePoints (IssID INTEGER PRIMARY KEY, IssName VARCHAR(50))");
    if (CountRecords(db, "IssuePoints", "") == 0) {
        db.exec("insert into IssuePoints (IssID, IssName) values (1, 'Pharmacy')");
        db.exec("insert into IssuePoints (IssID, IssName) values (2, 'Laboratory')");
        db.exec("insert into IssuePoints (IssID, IssName) values (3, 'Lab Collection')");
    }
}

// Produces a real 40×30 PNG, then pads it with filler bytes up to size. If the encoded PNG is
// already larger than size, it is returned as is, and the size check in the logo test would fail.
QByteArray pictureOfSize(int size)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(20, 90, 160));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    // Bytes after the end of a PNG are ignored by readers: pad to the size wanted.
    if (bytes.size() < size)
        bytes.append(QByteArray(size - bytes.size(), '\x5a'));
    return bytes;
}
} // namespace

void TestConfig::rowsReadAndWriteByNumber()
{
    TestDatabase t;
    // The apostrophe in the value shows that the row update quotes text correctly.
    Config::setInfo(t.db(), 20, Config::InfoColumn::Valu, "/backups/it's here");
    QCOMPARE(Config::info(t.db(), 20, Config::InfoColumn::Valu).toString(), QString("/backups/it's here"));
    Config::setOption(t.db(), 4, Config::OptionColumn::Valu1, 3);
    QCOMPARE(Config::option(t.db(), 4, Config::OptionColumn::Valu1).toInt(), 3);
    // Seeded defaults every reader relies on.
    QCOMPARE(Config::info(t.db(), 24, Config::InfoColumn::Valu).toString(), QString("2"));
    QCOMPARE(CountRecords(t.db(), "Info", "SNO between 1 and 26"), qint64(26));
    QCOMPARE(CountRecords(t.db(), "DefOptions", "SNO between 1 and 9"), qint64(9));
}

// Writing a serial number with no row is a silent no-op: no row 99 appears, and reading it gives
// an invalid QVariant, not an empty string.
void TestConfig::missingRowsAreNotCreated()
{
    TestDatabase t;
    Config::setInfo(t.db(), 99, Config::InfoColumn::Valu, "x");
    QVERIFY(!Config::info(t.db(), 99, Config::InfoColumn::Valu).isValid());
    QCOMPARE(CountRecords(t.db(), "Info", "SNO = ?", {99}), qint64(0));
}

// Each row leaves exactly one field blank. The "  " name and " " contact show that whitespace
// alone counts as missing. The field column names the offending input, matching the screen's
// object names.
void TestConfig::hospitalInformationChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::newRow("no name") << "  " << "Main Road" << "042" << "Enter Clinic Name Please" << "name";
    QTest::newRow("no address") << "City" << "" << "042" << "Enter Clinic Address Please" << "address";
    QTest::newRow("no contact") << "City" << "Main Road" << " " << "Enter Clinic Contacts Please" << "contact";
}

void TestConfig::hospitalInformationChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, contact);
    QFETCH(QString, message);
    QFETCH(QString, field);
    TestDatabase t;
    HospitalInfoService service(t.db(), t.session());
    // save reports a problem as an optional value, not an exception. When it reports one, nothing
    // is stored, so Info row 1 stays empty.
    const auto problem = service.save({name, address, contact});
    QVERIFY(problem.has_value());
    QCOMPARE(problem->text, message);
    QCOMPARE(problem->title, QString("Information"));
    QCOMPARE(problem->field, field);
    QVERIFY(Config::info(t.db(), 1, Config::InfoColumn::Valu).toString().isEmpty());
}

void TestConfig::hospitalInformationSavesAndReloads()
{
    TestDatabase t;
    HospitalInformationScreen screen(t.db(), t.session());
    // The screen shows "..." in the name box while no hospital name is stored.
    QCOMPARE(screen.findChild<QLineEdit*>("name")->text(), QString("...")); // nothing stored yet
    // The apostrophe and semicolon check that the database and the settings file keep the text
    // exactly.
    screen.findChild<QLineEdit*>("name")->setText("St. Mary's; General Hospital");
    screen.findChild<QPlainTextEdit*>("address")->setPlainText("12 Canal Road");
    screen.findChild<QLineEdit*>("contact")->setText("042-111");
    screen.findChild<QPushButton*>("save")->click();
    QCOMPARE(m_prompt.shown.size(), 1);
    // The screen's message text is compared exactly, including its spelling.
    QCOMPARE(m_prompt.shown[0].text, QString("Information Seved"));
    QCOMPARE(t.session().HospitalName, QString("St. Mary's; General Hospital"));

    // A second screen reloads from the database, so the saved values must come back from storage,
    // not from widgets still alive.
    HospitalInformationScreen again(t.db(), t.session());
    QCOMPARE(again.findChild<QLineEdit*>("name")->text(), QString("St. Mary's; General Hospital"));
    QCOMPARE(again.findChild<QPlainTextEdit*>("address")->toPlainText(), QString("12 Canal Road"));
    SettingsFiles files(t.session().SettingsPath);
    // The settings file holds the name, address and contact as three separate lines.
    QCOMPARE(files.readLines(SettingsFile::HospitalLines),
             (QStringList{"St. Mary's; General Hospital", "12 Canal Road", "042-111"}));
}

void TestConfig::headingSwitchesAreWrittenAtOnce()
{
    TestDatabase t;
    // Starting with the switch off means the click turns it on.
    t.session().PrintReportHeading = false;
    HospitalInformationScreen screen(t.db(), t.session());
    // Starts with the first checkbox found and replaces it with the one whose caption matches. If
    // none matches, the first checkbox gets clicked.
    auto* box = screen.findChild<QCheckBox*>(QString(), Qt::FindChildrenRecursively);
    for (auto* b : screen.findChildren<QCheckBox*>())
        if (b->text() == "Print Heading on all Other Reports")
            box = b;
    // Only the box is clicked and save is never pressed, yet row 2's CHK is already 1, the session
    // flag is set and no prompt appears.
    box->click();
    QCOMPARE(Config::info(t.db(), 2, Config::InfoColumn::CHK).toInt(), 1);
    QVERIFY(t.session().PrintReportHeading);
    QVERIFY(m_prompt.shown.isEmpty());
}

void TestConfig::logoRoundTripsByteForByte_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("exactly 10000 bytes") << 10000;
    QTest::newRow("25001 bytes") << 25001;
}

void TestConfig::logoRoundTripsByteForByte()
{
    QFETCH(int, size);
    TestDatabase t;
    QTemporaryDir dir;
    const QByteArray picture = pictureOfSize(size);
    QCOMPARE(picture.size(), size);
    // The content is PNG despite the .jpg name, and no prompt is expected, so the file's extension
    // does not decide whether it is accepted. The space in the name is handled too.
    const QString file = dir.filePath("clinic logo.jpg");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(picture);
    f.close();

    HospitalInformationScreen screen(t.db(), t.session());
    // One call stores the bytes, their length and the "Logo" description in Info row 1, and writes
    // a copy to the settings Logo path. It also makes a file under Mono/, whose existence is all
    // that is checked.
    screen.useLogoFile(file);
    QVERIFY(m_prompt.shown.isEmpty());
    QCOMPARE(Config::info(t.db(), 1, Config::InfoColumn::Picture).toByteArray(), picture);
    QCOMPARE(Config::info(t.db(), 1, Config::InfoColumn::FileLength).toInt(), size);
    QCOMPARE(Config::info(t.db(), 1, Config::InfoColumn::DES).toString(), QString("Logo"));
    QFile logo(SettingsFiles(t.session().SettingsPath).path(SettingsFile::Logo));
    QVERIFY(logo.open(QIODevice::ReadOnly));
    QCOMPARE(logo.readAll(), picture);
    QVERIFY(QFile::exists(t.session().SettingsPath + "Mono/WDXMono.jpg"));
}

void TestConfig::logoThatIsNotAPictureIsRefused()
{
    TestDatabase t;
    QTemporaryDir dir;
    QFile f(dir.filePath("notes.jpg"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("just some text");
    f.close();
    HospitalInfoService service(t.db(), t.session());
    // Text content is refused however the file is named: storeLogo returns a problem and Picture
    // stays empty.
    QVERIFY(service.storeLogo(f.fileName()).has_value());
    QVERIFY(Config::info(t.db(), 1, Config::InfoColumn::Picture).toByteArray().isEmpty());
}

void TestConfig::optionsSaveAndReload()
{
    TestDatabase t;
    ensureIssuePoints(t.db());
    OptionsService service(t.db(), t.session());
    OptionValues v;
    // Stock points are stored as the issue id, padded with spaces, then the name, in the same form
    // as the combo entries.
    v.labStockPoint = "2      Laboratory";
    v.pharmacyStockPoint = "1      Pharmacy";
    v.collectionStockPoint = "3      Lab Collection";
    v.saleInvoiceCopies = 2;
    v.returnInvoiceCopies = 3;
    v.labReceiptCopies = 4;
    v.diagnosticsCopies = 5;
    v.labReceiptDirect = true;
    v.diagnosticsReceiptDirect = false;
    v.labReportHeading = true;
    v.saleInvoiceDirect = false;
    v.returnInvoiceDirect = true;
    v.medicinesFromPharmacy = true;
    service.save(v);
    const OptionValues back = service.load();
    QCOMPARE(back.labStockPoint, v.labStockPoint);
    QCOMPARE(back.pharmacyStockPoint, v.pharmacyStockPoint);
    QCOMPARE(back.collectionStockPoint, v.collectionStockPoint);
    QCOMPARE(back.saleInvoiceCopies, 2);
    QCOMPARE(back.returnInvoiceCopies, 3);
    QCOMPARE(back.labReceiptCopies, 4);
    QCOMPARE(back.diagnosticsCopies, 5);
    QVERIFY(back.labReceiptDirect && !back.diagnosticsReceiptDirect && back.labReportHeading);
    QVERIFY(!back.saleInvoiceDirect && back.returnInvoiceDirect);
    // Option row 8 carries the caption "Print Invoice Directly" in Rem2.
    QCOMPARE(Config::option(t.db(), 8, Config::OptionColumn::Rem2).toString(), QString("Print Invoice Directly"));
    // Setting medicinesFromPharmacy saves Info row 24 as "1" and sets the session's MedicineSource
    // to 1. The seeded default is "2".
    QCOMPARE(Config::info(t.db(), 24, Config::InfoColumn::Valu).toString(), QString("1"));
    QCOMPARE(t.session().MedicineSource, 1);
}

void TestConfig::optionsScreenAlwaysOpensOnGeneralPrescription()
{
    TestDatabase t;
    ensureIssuePoints(t.db());
    // Row 24 is stored as "1", but saving the screen unchanged writes "2": the screen does not
    // load this choice and opens on the one that saves as "2".
    Config::setInfo(t.db(), 24, Config::InfoColumn::Valu, "1");
    OptionsScreen screen(t.db(), t.session());
    screen.findChild<QPushButton*>("save")->click();
    QCOMPARE(Config::info(t.db(), 24, Config::InfoColumn::Valu).toString(), QString("2"));
    // The combo lists the three seeded issue points and selects Pharmacy.
    QCOMPARE(screen.findChild<QComboBox*>("pharmacyStockPoint")->count(), 3);
    QCOMPARE(screen.findChild<QComboBox*>("pharmacyStockPoint")->currentText(), QString("1      Pharmacy"));
}

void TestConfig::copiesBoxFollowsItsDirectPrintBox()
{
    TestDatabase t;
    ensureIssuePoints(t.db());
    // Copies 3 go in option row 5. Option row 8's Valu2 "0" leaves direct printing of the sale
    // invoice off.
    Config::setOption(t.db(), 5, Config::OptionColumn::Valu1, 3);
    Config::setOption(t.db(), 8, Config::OptionColumn::Valu2, "0");
    OptionsScreen screen(t.db(), t.session());
    QCheckBox* direct = nullptr;
    for (auto* b : screen.findChildren<QCheckBox*>())
        if (b->text() == "Print Sale Invoice Directly ")
            direct = b;
    QVERIFY(direct && !direct->isChecked());
    QSpinBox* copies = nullptr;
    // The copies box is found by its value, 3, because it has no object name to look up.
    for (auto* s : screen.findChildren<QSpinBox*>())
        if (s->value() == 3)
            copies = s;
    QVERIFY(copies);
    // The copies box is disabled while direct printing is off and enabled while it is on.
    QVERIFY(!copies->isEnabled());
    direct->click();
    QVERIFY(copies->isEnabled());
    // The second click turns direct printing off again before saving, to show that saving with it
    // off keeps the copies.
    direct->click();
    screen.findChild<QPushButton*>("save")->click();
    // The copies are kept while direct printing is off.
    QCOMPARE(Config::option(t.db(), 5, Config::OptionColumn::Valu1).toInt(), 3);
}

void TestConfig::hospitalInformationScreenShot()
{
    const QString out = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    // Skips unless the variable names an output folder, so normal runs write no files.
    if (out.isEmpty())
        QSKIP("set WARDEX_SCREENSHOTS to a folder to write screenshots");
    TestDatabase t;
    HospitalInfoService(t.db(), t.session()).save({"City General Hospital", "12 Canal Road\nLahore", "042-111 222", true, true});
    QTemporaryDir dir;
    // A plain drawn image, saved as PNG, serves as the logo shown in the screenshot.
    QImage logo(160, 160, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setBrush(QColor(200, 30, 40));
    p.setPen(Qt::NoPen);
    p.drawRect(60, 20, 40, 120);
    p.drawRect(20, 60, 120, 40);
    p.end();
    logo.save(dir.filePath("logo.png"));
    HospitalInformationScreen screen(t.db(), t.session());
    screen.useLogoFile(dir.filePath("logo.png"));
    screen.resize(1000, 620);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.grab().save(out + "/hospital-information.png");
}

WARDEX_TEST_MAIN(TestConfig)
#include "tst_config.moc"
