/*
 * Tests lab sample labels and barcode scans. Each case starts with a fresh database, the results
 * fixture and one invoice with three tests, then saves samples through LabSampleDesk to get sample
 * IDs. Labels come from sampleLabels as report pages; they are written to a PDF and decoded back
 * to check the page size and the barcode content. The scan cases feed a PR number or
 * sampleBarcode(id) text to the sample screen and to the result bench, and check what each one
 * loads. Any message a screen shows goes to the ScriptedPrompt that init installs and cleanup
 * removes.
 */
#include "BarcodeReader.h"
#include "LabExtra.h"
#include "LabResultsFixture.h"
#include "LabSampleScreen.h"
#include "Prompt.h"
#include "ReportText.h"
#include "ResultEntryScreen.h"
#include "SampleLabels.h"
#include "TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// Sample labels read back by a barcode decoder, and scans of PR numbers and sample numbers at
// the sample point and the result bench.
class TestBarcodeLab : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before every test function and every data row, so each case starts with an
    // empty database and no saved samples.
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<LabResultsFixture>(db());
        m_invoice =
            m_fx->invoice(db(), QStringLiteral("Rukhsana Akhtar"),
                          {QStringLiteral("UR"), QStringLiteral("RFT"), QStringLiteral("UREA")});
        m_prNo = db().scalar(QStringLiteral("select PRNO from Lab where InvNo = ?"), {m_invoice})
                     .toString();
        // The prompt is replaced with a fresh one before it is installed, so messages recorded by
        // an earlier case are not counted again.
        m_prompt = ScriptedPrompt();
        Prompt::install(&m_prompt);
    }
    // The prompt is removed first, then the fixture and the database are dropped in reverse order
    // of creation.
    void cleanup()
    {
        Prompt::install(nullptr);
        m_fx.reset();
        m_tdb.reset();
    }
    void savedSampleLabel();
    void testsCutToTwoLines();
    void screenPrintsLabels();
    void labelSettingsKeptPerWorkstation();
    void samplePointScans_data();
    void samplePointScans();
    void resultBenchScans_data();
    void resultBenchScans();

private:
    Database& db() { return m_tdb->db(); }
    // Returns 0 when the registration does not load, or when save leaves the id unset. Callers
    // therefore check id > 0 before using it.
    qint64 saveSample(const QString& sample)
    {
        LabSampleDesk desk(db(), m_tdb->session());
        if (!desk.load(m_prNo))
            return 0;
        desk.ClearAll();
        qint64 id = 0;
        desk.save(sample, {}, &id);
        return id;
    }

    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<LabResultsFixture> m_fx;
    ScriptedPrompt m_prompt;
    qint64 m_invoice = 0;
    QString m_prNo;
};

// A saved sample's label is a 50 x 25 mm page with the patient, the ordered tests and a Code 128
// of its S-number that zbar reads back from the PDF.
void TestBarcodeLab::savedSampleLabel()
{
    const qint64 id = saveSample(QStringLiteral("Blood"));
    QVERIFY(id > 0);
    // One saved sample id goes in and one label page is expected out.
    const ReportPages pages = sampleLabels(db(), {id});
    QCOMPARE(pages.count(), 1);
    QCOMPARE(pages.paperSize, QSizeF(50, 25));
    const ReportPage& page = pages.pages.first();
    const QStringList texts = page.texts();
    QVERIFY2(texts.contains(m_prNo), qPrintable(texts.join('|')));
    QVERIFY(texts.contains(QStringLiteral("Rukhsana Akhtar")));
    QVERIFY(texts.contains(QStringLiteral("34 / Female")));
    // The tests line names the specimen, then the invoice's tests in line order: UR, RFT, UREA as
    // ordered in init.
    QVERIFY2(
        texts.contains(QStringLiteral("Blood: Urine Routine, Renal Function Tests, Blood Urea")),
        qPrintable(texts.join('|')));
    const PageElement* bars = page.find(QStringLiteral("Barcode"));
    QVERIFY(bars && bars->kind == PageElement::Kind::Bars);
    // Everything stays on the label.
    for (const PageElement& e : page.elements)
        QVERIFY2(QRectF(0, 0, 50, 25).contains(e.rect), qPrintable(e.name));

    // The PDF is written into a temporary directory that is removed when the test ends. The engine
    // name in the file name tells apart runs on different database engines.
    QTemporaryDir tmp;
    const QString pdf = writeLookablePdf(
        pages, tmp.path(), QStringLiteral("rptLabLabel-") + engineName(m_tdb->engine()));
    QString error;
    const QSizeF size = pdfPageSizeMm(pdf, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Both sides of the PDF page must be within 0.2 mm of the 50 x 25 mm label.
    QVERIFY2(qAbs(size.width() - 50) < 0.2 && qAbs(size.height() - 25) < 0.2,
             qPrintable(QStringLiteral("%1 x %2 mm").arg(size.width()).arg(size.height())));
    const Decoded decoded = decodePdfPage(pdf);
    QVERIFY2(decoded.ok, qPrintable(decoded.error));
    // Exactly one symbol must be decoded, and its text must equal sampleBarcode(id).
    QCOMPARE(decoded.symbols, QStringList{sampleBarcode(id)});
}

// However many tests were ordered, the label's test line never takes more than two lines.
void TestBarcodeLab::testsCutToTwoLines()
{
    for (int i = 0; i < 14; ++i) {
        const QString code = QStringLiteral("T%1").arg(i);
        LabFixture::addOneLine(db(), 20 + i, code,
                               QStringLiteral("Extended Panel Number %1").arg(i), 100,
                               QStringLiteral("C"), QString());
        db().exec(QStringLiteral("insert into LabTest (SNO, InvNo, TSNO, Code, HSNO, DSNO, "
                                 "Result, Remarks) values (?, ?, ?, ?, 1, 1, '', '...')"),
                  {10 + i, m_invoice, 20 + i, code});
    }
    const qint64 id = saveSample(QStringLiteral("Serum"));
    const ReportPages pages = sampleLabels(db(), {id});
    QCOMPARE(pages.count(), 1);
    const PageElement* tests = pages.pages.first().find(QStringLiteral("Tests"));
    QVERIFY(tests);
    QVERIFY2(tests->text.endsWith(QStringLiteral("...")), qPrintable(tests->text));
    // The number of lines is the wrapped height divided by one line's height. A limit of 2.5
    // allows for rounding but rules out a third line.
    const double lines = reporttext::wrappedHeight(tests->font, tests->text, tests->rect.width()) /
                         reporttext::lineHeight(tests->font);
    QVERIFY2(lines < 2.5, qPrintable(QString::number(lines)));
    // The tests box must also end above the "Taken" element, with 0.01 mm of slack.
    QVERIFY(tests->rect.bottom() <=
            pages.pages.first().find(QStringLiteral("Taken"))->rect.top() + 0.01);
}

// "Print label" prints one label as a sample is saved; "Print Label" one for each selected
// sample. Without a label printer they go to the preview.
void TestBarcodeLab::screenPrintsLabels()
{
    LabSampleScreen screen(db(), m_tdb->session());
    QList<ReportPages> printed;
    QStringList printers;
    // Replaces real printing with a capture, so the test sees each ReportPages and the printer it
    // was sent to.
    screen.setLabelOutput([&](const ReportPages& pages, const QString& printer) {
        printed << pages;
        printers << printer;
    });
    screen.loadRegistration(m_prNo);
    auto* sample = screen.findChild<QLineEdit*>(QStringLiteral("Sample"));
    sample->setText(QStringLiteral("Blood"));
    screen.save(); // the box is off: no label
    QVERIFY(printed.isEmpty());
    screen.printLabelBox()->setChecked(true);
    sample->setText(QStringLiteral("Urine"));
    screen.save();
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printers, QStringList{QString()}); // no label printer chosen: the preview
    const qint64 urine =
        db().scalar(QStringLiteral("select ID from LabSample where Sample = 'Urine'")).toLongLong();
    QCOMPARE(printed.first().pages.first().find(QStringLiteral("Barcode"))->text,
             sampleBarcode(urine));

    // Both saved samples are selected: Blood, saved while the box was off, and Urine. The second
    // print job therefore holds two label pages.
    screen.samplesList()->selectAll();
    screen.printSelectedLabels();
    QCOMPARE(printed.size(), 2);
    QCOMPARE(printed.last().count(), 2);
}

void TestBarcodeLab::labelSettingsKeptPerWorkstation()
{
    LabelSettings s;
    s.printer = QStringLiteral("Zebra-GK420");
    s.printOnSave = true;
    QVERIFY(s.write(m_tdb->session()));
    const LabelSettings back = LabelSettings::read(m_tdb->session());
    QCOMPARE(back.printer, s.printer);
    QCOMPARE(back.printOnSave, true);
    // The screen keeps a printer it no longer sees, so the choice is not lost.
    LabSampleScreen screen(db(), m_tdb->session());
    QVERIFY(screen.printLabelBox()->isChecked());
    // The label printer's name is kept in the combo box's item data, not in its shown text.
    QCOMPARE(screen.labelPrinterBox()->currentData().toString(), s.printer);
}

void TestBarcodeLab::samplePointScans_data()
{
    QTest::addColumn<QString>("scan"); // "PR", "S" (the saved sample) or literal text
    QTest::addColumn<bool>("loads");
    QTest::newRow("PR number") << "PR" << true;
    QTest::newRow("sample number") << "S" << true;
    // A sample id that does not exist and a PR number in the right shape that was never registered
    // must both fail.
    QTest::newRow("unknown sample") << "S999999" << false;
    QTest::newRow("unknown PR number") << "209901-00077" << false;
}

// A PR number or "S" + sample ID loads the registration (and selects that sample), scanned or
// typed with Enter; anything unknown is named and nothing changes.
void TestBarcodeLab::samplePointScans()
{
    QFETCH(QString, scan);
    QFETCH(bool, loads);
    const qint64 first = saveSample(QStringLiteral("Blood"));
    const qint64 second = saveSample(QStringLiteral("Urine"));
    QVERIFY(first > 0 && second > first);
    // The row tag becomes the scanned text: "PR" is the invoice's PR number, "S" is the second
    // sample's barcode, and anything else is used as it is.
    const QString text = scan == QLatin1String("PR")  ? m_prNo
                         : scan == QLatin1String("S") ? sampleBarcode(second)
                                                      : scan;
    // Each row is tried twice with a fresh screen: once through the scanner entry, and once by
    // typing into the PR box and calling lookUp.
    for (const bool typed : {false, true}) {
        LabSampleScreen screen(db(), m_tdb->session());
        m_prompt.shown.clear();
        if (typed) {
            screen.prNoBox()->setText(text);
            screen.lookUp();
        } else {
            screen.scanned(text);
        }
        auto* name = screen.findChild<QLabel*>(QStringLiteral("PatientName"));
        if (!loads) {
            QCOMPARE(m_prompt.shown.size(), 1);
            QCOMPARE(m_prompt.shown.first().text,
                     QStringLiteral("No registration or sample %1.").arg(text));
            QCOMPARE(m_prompt.shown.first().title, QStringLiteral("Barcode"));
            QVERIFY(name->text().isEmpty());
            // A failed lookup has nothing more to check, so the loaded-registration checks are
            // skipped.
            continue;
        }
        QVERIFY(m_prompt.shown.isEmpty());
        QCOMPARE(screen.prNoBox()->text(), m_prNo);
        QCOMPARE(name->text(), QStringLiteral("Rukhsana Akhtar"));
        const QModelIndexList rows = screen.samplesList()->selectionModel()->selectedRows();
        // The second sample is scanned rather than the first, so selecting the first row by
        // default would not pass. Column 0 of the sample list holds the sample ID.
        if (scan == QLatin1String("S")) {
            QCOMPARE(rows.size(), 1);
            QCOMPARE(
                screen.samplesList()->model()->index(rows.first().row(), 0).data().toLongLong(),
                second);
        }
    }
}

void TestBarcodeLab::resultBenchScans_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<bool>("loads");
    QTest::newRow("PR number") << "PR" << true;
    QTest::newRow("sample number") << "S" << true;
    QTest::newRow("unknown sample") << "S999999" << false;
}

// The result bench opens the lab invoice of the scanned registration or sample.
void TestBarcodeLab::resultBenchScans()
{
    QFETCH(QString, scan);
    QFETCH(bool, loads);
    // A second invoice for another patient is loaded first, so a successful scan has to switch
    // away from it.
    const qint64 other = m_fx->invoice(db(), QStringLiteral("Imran Khan"), {QStringLiteral("UR")});
    const qint64 sample = saveSample(QStringLiteral("Blood"));
    const QString text = scan == QLatin1String("PR")  ? m_prNo
                         : scan == QLatin1String("S") ? sampleBarcode(sample)
                                                      : scan;
    ResultEntryScreen screen(db(), m_tdb->session());
    screen.loadInvoice(other);
    QCOMPARE(screen.bench().invoice(), other);
    screen.scanned(text);
    if (loads) {
        QVERIFY(m_prompt.shown.isEmpty());
        QCOMPARE(screen.bench().invoice(), m_invoice);
    } else {
        QCOMPARE(m_prompt.shown.size(), 1);
        QCOMPARE(m_prompt.shown.first().text,
                 QStringLiteral("No registration or sample %1.").arg(text));
        // After a failed scan the bench still shows the invoice it had before.
        QCOMPARE(screen.bench().invoice(), other);
    }
}

WARDEX_TEST_MAIN(TestBarcodeLab)
#include "tst_barcode_lab.moc"
