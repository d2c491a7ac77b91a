/*
 * Tests barcode items of the report engine end to end. Layouts are built from JSON text by
 * oneBarcode, rendered by render against a one-column ReportData from dataOf, and the resulting
 * page elements are checked directly or written to PDF and read back by decodePdfPage. Other cases
 * cover symbols that must be refused with a ReportError naming the item and the value, layout
 * parse errors, a label-sized page, and the GTIN check-digit helper.
 */
#include "Barcode.h"
#include "BarcodeReader.h"
#include "Report.h"
#include "ReportOutput.h"

#include <QTemporaryDir>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// Barcodes in the report engine, read back by an outside decoder from the PDF the program
// writes: what a scanner at the counter would read.
class TestBarcode : public QObject {
    Q_OBJECT
private slots:
    void decodesFromPdf_data();
    void decodesFromPdf();
    void barsAtModuleWidth();
    void refusedSymbols_data();
    void refusedSymbols();
    void emptyValuePrintsNothing();
    void layoutErrors_data();
    void layoutErrors();
    void labelPaperSize();
    void checkDigits_data();
    void checkDigits();
    void sampleLayout();
};

// Builds a layout with one barcode item "Code" bound to column "Data". The detail band is as tall
// as the box. The defaults are a 0.25 mm module and an A4 page with 10 mm margins.
static QByteArray oneBarcode(const QString& symbology, double w, double h, double module = 0.25,
                             const QString& page = QStringLiteral(R"("size": "A4")"))
{
    return QStringLiteral(R"({"name": "rptBar", "page": {%1, "margins": 10},
        "bands": {"detail": {"height": %3, "items": [
          {"type": "barcode", "name": "Code", "column": "Data", "symbology": "%2",
           "module": %5, "x": 5, "y": 2, "w": %4, "h": %3, "hrt": true}]}}})")
        .arg(page, symbology)
        .arg(h)
        .arg(w)
        .arg(module)
        .toUtf8();
}

// One single-cell row per value, all in column "Data".
static ReportData dataOf(const QStringList& values)
{
    ReportData d;
    d.columns << QStringLiteral("Data");
    for (const QString& v : values)
        d.addRow({v});
    return d;
}

// Both parsing and rendering may throw ReportError, and the refusal and error tests rely on it
// propagating out of here unchanged.
static ReportPages render(const QByteArray& layout, const QStringList& values)
{
    return Report(ReportLayout::fromJson(layout)).render(dataOf(values));
}

void TestBarcode::decodesFromPdf_data()
{
    QTest::addColumn<QString>("symbology");
    QTest::addColumn<QString>("data");
    QTest::addColumn<double>("module");
    QTest::newRow("code128 PR number") << "code128"
                                       << "202612-00042" << 0.25;
    QTest::newRow("code128 sample") << "code128"
                                    << "S1234" << 0.25;
    QTest::newRow("ean13") << "ean13"
                           << "4006381333931" << 0.33;
    QTest::newRow("qr long text")
        << "qr"
        << QStringLiteral("Wardex sample 1234 / PR 202612-00042 / Complete blood count, Liver "
                          "function tests, Renal function tests, Lipid profile, HbA1c, "
                          "Thyroid profile, Urine routine examination, Serum electrolytes")
        << 0.4;
}

// Each symbology, painted as vector bars into a PDF, rasterised at 300 dpi and decoded by zbar,
// gives back its data; the page holds no raster image at all.
void TestBarcode::decodesFromPdf()
{
    QFETCH(QString, symbology);
    QFETCH(QString, data);
    QFETCH(double, module);
    QTemporaryDir tmp;
    // A 150 x 60 mm box is large enough for every row, so only the encoding and decoding are under
    // test.
    const ReportPages pages = render(oneBarcode(symbology, 150, 60, module), {data});
    const PageElement* bars = pages.pages.first().find(QStringLiteral("Code"));
    QVERIFY(bars);
    QCOMPARE(bars->kind, PageElement::Kind::Bars);
    QCOMPARE(bars->text, data);
    // The file is named from the data tag with spaces made dashes, for example
    // "barcode-qr-long-text".
    const QString pdf = writeLookablePdf(pages, tmp.path(),
                                         QStringLiteral("barcode-") +
                                             QString(QTest::currentDataTag()).replace(' ', '-'));
    const Decoded d = decodePdfPage(pdf);
    QVERIFY2(d.ok, qPrintable(d.error));
    QCOMPARE(d.symbols, QStringList{data});
    QString error;
    // A count of zero images shows that the bars reached the PDF as vector shapes, not as a pasted
    // picture.
    QCOMPARE(pdfImageCount(pdf, &error), 0);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Bars are whole multiples of the layout's module width, left of the box's quiet zone, and the
// human-readable text sits under them; a wider box never widens the bars.
void TestBarcode::barsAtModuleWidth()
{
    // The same data and module in boxes 60 and 150 mm wide; equal bar counts and widths show that
    // the box width never scales the symbol.
    const ReportPages narrow = render(oneBarcode("code128", 60, 15, 0.3), {"S77"});
    const ReportPages wide = render(oneBarcode("code128", 150, 15, 0.3), {"S77"});
    const PageElement* a = narrow.pages.first().find("Code");
    const PageElement* b = wide.pages.first().find("Code");
    QVERIFY(a && b);
    QCOMPARE(a->bars.size(), b->bars.size());
    // The 10 mm page margin plus x = 5 gives 15 mm, then ten quiet modules of 0.3 mm add 3 mm, so
    // the first bar starts at 18 mm.
    QCOMPARE(a->bars.first().left(), 15 + 10 * 0.3); // margin, x, then ten quiet modules
    for (qsizetype i = 0; i < a->bars.size(); ++i) {
        QCOMPARE(a->bars.at(i).width(), b->bars.at(i).width());
        // A width divided by the module must come within 1e-6 of a whole number of modules.
        const double modules = a->bars.at(i).width() / 0.3;
        QVERIFY2(qAbs(modules - qRound(modules)) < 1e-6, qPrintable(QString::number(modules)));
    }
    // The only text named "Code" on the page is the human-readable line under the bars.
    const QStringList texts = narrow.pages.first().texts({}, "Code");
    QCOMPARE(texts, QStringList{"S77"});
}

void TestBarcode::refusedSymbols_data()
{
    QTest::addColumn<QString>("symbology");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("reason");
    // 11 characters of Code 128 are well over 100 modules: 25 mm at 0.25 mm cannot hold them.
    QTest::newRow("box too narrow") << "code128" << 25.0 << 12.0 << "202612-00042"
                                    << "wide";
    QTest::newRow("ean letters") << "ean13" << 60.0 << 20.0 << "40063813339AB"
                                 << "13 digits";
    QTest::newRow("ean check digit") << "ean13" << 60.0 << 20.0 << "4006381333932"
                                     << "check";
    QTest::newRow("ean twelve digits") << "ean13" << 60.0 << 20.0 << "400638133393"
                                       << "13";
    QTest::newRow("qr too tall") << "qr" << 100.0 << 8.0 << "S1234"
                                 << "high";
    // An empty reason is contained in any text, so this row checks only that the message names the
    // item and the value.
    QTest::newRow("code128 beyond Latin-1") << "code128" << 100.0 << 12.0 << "S12€"
                                            << "";
}

// A symbol that does not fit its box, or data its symbology cannot carry, fails the whole
// printout before anything is shown, naming the item and the value.
void TestBarcode::refusedSymbols()
{
    QFETCH(QString, symbology);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QString, data);
    QFETCH(QString, reason);
    try {
        // Every refusal row uses the default 0.25 mm module; only the box size and the data vary.
        render(oneBarcode(symbology, width, height), {data});
        QFAIL("the printout was not refused");
    } catch (const ReportError& e) {
        QVERIFY2(e.text().contains(QStringLiteral("barcode \"Code\"")), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QLatin1Char('"') + data + QLatin1Char('"')),
                 qPrintable(e.text()));
        QVERIFY2(e.text().contains(reason), qPrintable(e.text()));
    }
}

void TestBarcode::emptyValuePrintsNothing()
{
    // An empty value draws no symbol and raises no 13-digit error, yet the page is still produced.
    const ReportPages pages = render(oneBarcode("ean13", 60, 20), {""});
    QCOMPARE(pages.count(), 1);
    QVERIFY(!pages.pages.first().find("Code"));
}

void TestBarcode::layoutErrors_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown symbology")
        << QByteArray(R"({"name": "r", "bands": {"detail": {"items": [
              {"type": "barcode", "name": "B", "symbology": "pdf417"}]}}})")
        << "unknown symbology \"pdf417\"";
    QTest::newRow("module not positive")
        << QByteArray(R"({"name": "r", "bands": {"detail": {"items": [
              {"type": "barcode", "name": "B", "symbology": "qr", "module": 0}]}}})")
        << "module width must be positive";
    QTest::newRow("module on a label")
        << QByteArray(R"({"name": "r", "bands": {"detail": {"items": [
              {"type": "label", "name": "B", "module": 0.3}]}}})")
        << "belong to barcodes";
    // A size array with a single number is refused instead of being read as a square or a default.
    QTest::newRow("page size not two numbers")
        << QByteArray(R"({"name": "r", "page": {"size": [50]}, "bands": {"detail": {}}})")
        << "positive width and height";
}

void TestBarcode::layoutErrors()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    try {
        ReportLayout::fromJson(json);
        QFAIL("the layout was accepted");
    } catch (const ReportError& e) {
        QVERIFY2(e.text().contains(message), qPrintable(e.text()));
    }
}

// A label layout prints at its own size, one label a page, with nothing added around it.
void TestBarcode::labelPaperSize()
{
    QTemporaryDir tmp;
    // A 50 x 25 mm page whose detail band holds one centred barcode; two rows must give two pages,
    // one label each.
    const QByteArray json = QByteArrayLiteral(R"({"name": "rptLbl", "page": {"size": [50, 25],
        "margins": [2, 1.5, 2, 1.5]}, "bands": {"detail": {"height": 22, "items": [
          {"type": "barcode", "name": "Code", "column": "Data", "symbology": "code128",
           "x": 0, "y": 8, "w": 46, "h": 13, "hrt": true, "align": "center"}]}}})");
    const ReportPages pages = render(json, {"S1", "S2"});
    QCOMPARE(pages.count(), 2);
    QCOMPARE(pages.paperSize, QSizeF(50, 25));
    const QString pdf = writeLookablePdf(pages, tmp.path(), "barcode-label-size");
    QString error;
    const QSizeF size = pdfPageSizeMm(pdf, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A 0.2 mm tolerance allows for rounding when the size is stored in PDF units.
    QVERIFY2(qAbs(size.width() - 50) < 0.2 && qAbs(size.height() - 25) < 0.2,
             qPrintable(QStringLiteral("%1 x %2 mm").arg(size.width()).arg(size.height())));
    // Decodes the second page, which must hold the second row's symbol only.
    Decoded d = decodePdfPage(pdf, 2);
    QVERIFY2(d.ok, qPrintable(d.error));
    QCOMPARE(d.symbols, QStringList{"S2"});
}

void TestBarcode::checkDigits_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ean13") << "4006381333931" << true;
    QTest::newRow("ean13 wrong") << "4006381333932" << false;
    // The helper accepts 8-, 12- and 13-digit numbers when the last digit checks; an 11-digit
    // number and one with a letter are refused.
    QTest::newRow("upc12") << "036000291452" << true;
    QTest::newRow("upc12 wrong") << "036000291453" << false;
    QTest::newRow("ean8") << "96385074" << true;
    QTest::newRow("ean8 wrong") << "96385075" << false;
    QTest::newRow("eleven digits") << "03600029145" << false;
    QTest::newRow("letter") << "400638133393A" << false;
}

void TestBarcode::checkDigits()
{
    QFETCH(QString, number);
    QFETCH(bool, valid);
    QCOMPARE(gtinCheckDigitValid(number), valid);
}

// The engine's example with all three symbologies decodes to its rows.
void TestBarcode::sampleLayout()
{
    QTemporaryDir tmp;
    ReportData d;
    d.columns << "Code"
              << "Ean"
              << "Text";
    d.addRow({"202612-00042", "4006381333931", "https://example.org/wardex/S1234"});
    const ReportPages pages = Report::load("rptSampleBarcodes").render(d);
    const QString pdf = writeLookablePdf(pages, tmp.path(), "rptSampleBarcodes");
    const Decoded dec = decodePdfPage(pdf);
    QVERIFY2(dec.ok, qPrintable(dec.error));
    // The decoded list is compared against a sorted copy, so decodePdfPage is expected to give its
    // symbols in sorted order rather than in page order.
    QStringList want{"202612-00042", "4006381333931", "https://example.org/wardex/S1234"};
    want.sort();
    QCOMPARE(dec.symbols, want);
}

QTEST_MAIN(TestBarcode)
#include "tst_barcode.moc"
