/*
 * Tests the report engine from JSON layouts down to finished pages: parse errors, binding fields
 * to columns by position or by name, value formatting, captions and visibility, two-level groups
 * with totals, pagination with repeated headings, eliding and wrapping of text, roll paper sizing,
 * heading and logo filling, and output through the PDF, printer and preview paths. Most cases load
 * a sample layout, render fixture data through render (with a fixed print time) or PrepareReport,
 * and inspect the PageElements of the ReportPages by band and by name. Binding is checked at
 * render time, so binding errors are tested by catching ReportError around rendering.
 */
#include "ReportFixtures.h"
#include "ReportOutput.h"
#include "ReportPainter.h"
#include "ReportText.h"
#include "SettingsFiles.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace wdx;
using namespace wdx::test;

// The report engine on its page model: layouts, binding, grouping, totals, pagination, rolls,
// and the PDF / printer painters.
class TestReport : public QObject {
    Q_OBJECT
private slots:
    void layoutErrors_data();
    void layoutErrors();
    void binding_data();
    void binding();
    void namedColumnMissing();
    void formats_data();
    void formats();
    void captionsAndVisibility();
    void twoLevelGroups();
    void groupOnNewPage();
    void paginationRepeatsHeadings();
    void pagesMadeWhenRead();
    void elidingAsTheTextEngine_data();
    void elidingAsTheTextEngine();
    void thermalRollFollowsContent();
    void wrappedTextPushesItemsDown();
    void headingAndLogo();
    void headingNeverLosesText_data();
    void headingNeverLosesText();
    void pdfAndCopies();
    void previewOffersPdf();
    void selectPrinterUnknownName();
    void samplePdfs();
};

// %1 takes the detail items. %2 is text placed before "bands" that must carry its own trailing
// comma, as the "bad page" row shows. The detail band is 5 mm tall.
static QByteArray minimal(const QString& detailItems, const QString& extra = {})
{
    return QStringLiteral(
               R"({"name": "rptT", %2 "bands": {"detail": {"height": 5, "items": [%1]}}})")
        .arg(detailItems, extra)
        .toUtf8();
}

// n fields named Text1 to Textn, each 20 mm wide and 22 mm apart (x = 0, 22, 44, …). None names a
// column, so each binds by its position.
static QString fieldItems(int n)
{
    QStringList items;
    for (int i = 0; i < n; ++i)
        items << QStringLiteral(R"({"type": "field", "name": "Text%1", "x": %2, "w": 20})")
                     .arg(i + 1)
                     .arg(i * 22);
    return items.join(',');
}

// Columns C1..Cn with cells "r<row>c<column>", both numbered from 1, so each printed text tells
// which cell it came from; the binding test parses the number after 'c'.
static ReportData table(int columns, int rows)
{
    ReportData d;
    for (int c = 0; c < columns; ++c)
        d.columns << QStringLiteral("C%1").arg(c + 1);
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        for (int c = 0; c < columns; ++c)
            row << QStringLiteral("r%1c%2").arg(r + 1).arg(c + 1);
        d.addRow(row);
    }
    return d;
}

// A fixed print time makes the "Printed:" footer text predictable for the tests that compare it.
static const QDateTime PrintedAt(QDate(2025, 2, 3), QTime(9, 5));

static ReportPages render(const Report& r, const ReportData& d)
{
    // Only this helper passes the print time; tests that call PrepareReport without Options do not
    // compare printed-time text.
    return r.render(d, Report::Options{PrintedAt});
}

void TestReport::layoutErrors_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("not json") << QByteArray("{name: ") << "not a JSON object";
    QTest::newRow("no name") << QByteArray(R"({"bands": {"detail": {}}})") << "has no name";
    QTest::newRow("no detail") << QByteArray(R"({"name": "rptT", "bands": {}})")
                               << "has no detail band";
    QTest::newRow("unknown type") << minimal(R"({"type": "chart"})") << "unknown item type";
    QTest::newRow("misspelt key") << minimal(R"({"type": "field", "colum": "A"})")
                                  << "unknown key \"colum\"";
    QTest::newRow("unknown band") << QByteArray(R"({"name": "r", "bands": {"detial": {}}})")
                                  << "unknown key \"detial\"";
    QTest::newRow("bad page") << minimal("", R"("page": {"size": "Letter"},)")
                              << "unknown page size";
    // Three group levels are one more than the two the parser allows.
    QTest::newRow("three groups")
        << QByteArray(R"({"name": "r", "bands": {"groups": [{"column": "A"}, {"column": "B"},
                         {"column": "C"}], "detail": {}}})")
        << "at most two group levels";
    QTest::newRow("group without column")
        << QByteArray(R"({"name": "r", "bands": {"groups": [{"heading": {}}], "detail": {}}})")
        << "group 1 has no column";
    QTest::newRow("sum without column") << minimal(R"({"type": "sum"})") << "a sum without";
    // The report footer's sum names a field "Nope" that no detail item has.
    QTest::newRow("total of unknown field") << QByteArray(R"({"name": "r", "bands": {"detail": {},
                         "reportFooter": {"items": [{"type": "sum", "field": "Nope"}]}}})")
                                            << "names no detail field";
    QTest::newRow("total in detail")
        << minimal(R"({"type": "sum", "column": "A"})") << "totals belong in headings";
    QTest::newRow("bad colour") << minimal(R"({"type": "box", "fill": "nocolour"})")
                                << "bad colour";
}

void TestReport::layoutErrors()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    try {
        // Only parsing runs here; nothing is rendered, so every message comes from the layout
        // alone.
        ReportLayout::fromJson(json, QStringLiteral("test"));
        QFAIL("the layout was accepted");
    } catch (const ReportError& e) {
        QVERIFY2(e.text().contains(message), qPrintable(e.text()));
    }
}

void TestReport::binding_data()
{
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("fails");
    QTest::newRow("more fields than columns") << 4 << 3 << true;
    QTest::newRow("fields but no columns") << 1 << 0 << true;
    QTest::newRow("as many as columns") << 3 << 3 << false;
    QTest::newRow("fewer fields") << 2 << 5 << false;
}

void TestReport::binding()
{
    QFETCH(int, fields);
    QFETCH(int, columns);
    QFETCH(bool, fails);
    // Rules and boxes in the detail band are not fields and do not count.
    const QString items = fieldItems(fields) + QStringLiteral(R"(, {"type": "line", "y": 5})");
    const Report report(ReportLayout::fromJson(minimal(items)));
    const ReportData data = table(columns, 3);
    // Binding errors appear only at render time, and the message must state both counts, for
    // example "4 fields" and "3 columns".
    if (fails) {
        try {
            render(report, data);
            QFAIL("binding succeeded");
        } catch (const ReportError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("%1 fields").arg(fields)),
                     qPrintable(e.text()));
            QVERIFY2(e.text().contains(QStringLiteral("%1 columns").arg(columns)),
                     qPrintable(e.text()));
        }
        return;
    }
    const ReportPages pages = render(report, data);
    QCOMPARE(pages.count(), 1);
    const ReportPage& p = pages.pages.first();
    // Each field shows the column of its position; the columns beyond the fields are not shown.
    for (int f = 0; f < fields; ++f) {
        QCOMPARE(
            p.texts(BandKind::Detail, QStringLiteral("Text%1").arg(f + 1)),
            (QStringList{QStringLiteral("r1c%1").arg(f + 1), QStringLiteral("r2c%1").arg(f + 1),
                         QStringLiteral("r3c%1").arg(f + 1)}));
    }
    // Every detail text's column number, the part after 'c', must not exceed the field count; with
    // 2 fields over 5 columns only c1 and c2 ever print.
    for (const QString& t : p.texts(BandKind::Detail))
        QVERIFY2(t.mid(t.indexOf('c') + 1).toInt() <= fields, qPrintable(t));
    QCOMPARE(p.detailRows(), 3);
}

void TestReport::namedColumnMissing()
{
    const Report report(
        ReportLayout::fromJson(minimal(R"({"type": "field", "name": "T", "column": "Amount"})")));
    // table(2, 1) has columns C1 and C2 but no "Amount", so binding the named field throws.
    QVERIFY_THROWS_EXCEPTION(ReportError, render(report, table(2, 1)));
    ReportData d = table(1, 1);
    d.columns[0] = QStringLiteral("AMOUNT"); // column names compare case-insensitively
    QCOMPARE(render(report, d).pages.first().texts(BandKind::Detail), QStringList{"r1c1"});
}

void TestReport::formats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    // Halves round away from zero, 2.5 to 3 and -2.5 to -3. 2.675 has no exact double and is
    // stored just below it, yet it is expected to show 2.68.
    QTest::newRow("whole, half away") << QVariant(2.5) << "0"
                                      << "3";
    QTest::newRow("negative half") << QVariant(-2.5) << "0"
                                   << "-3";
    QTest::newRow("two decimals") << QVariant(2.675) << "0.00"
                                  << "2.68";
    QTest::newRow("thousands") << QVariant(1234567.891) << "#,##0.00"
                               << "1,234,567.89";
    // Text that reads as a number is formatted as one; text that does not, such as "n/a" or "12a",
    // is shown as it is.
    QTest::newRow("number as text") << QVariant("1500") << "#,##0.00"
                                    << "1,500.00";
    QTest::newRow("not a number") << QVariant("n/a") << "0.00"
                                  << "n/a";
    QTest::newRow("date") << QVariant(QDate(2025, 3, 7)) << "dd-MMM-yyyy"
                          << "07-Mar-2025";
    QTest::newRow("ISO text date") << QVariant("2025-12-01") << "dd-MMM-yyyy"
                                   << "01-Dec-2025";
    QTest::newRow("timestamp text") << QVariant("2025-12-01T08:30:00") << "dd-MMM-yyyy hh:mm"
                                    << "01-Dec-2025 08:30";
    // A null value shows as empty whatever the format.
    QTest::newRow("null") << QVariant() << "0.00"
                          << "";
    // With no format, a date still shows in the dd-MMM-yyyy pattern, while plain text is
    // unchanged.
    QTest::newRow("plain date") << QVariant(QDate(2025, 5, 9)) << ""
                                << "09-May-2025";
    QTest::newRow("plain text") << QVariant("abc") << ""
                                << "abc";
    // A date-time under a date pattern loses its time; a plain date under a time pattern shows
    // midnight.
    QTest::newRow("date-time, date pattern")
        << QVariant(QDateTime(QDate(2025, 3, 7), QTime(23, 30))) << "dd-MMM-yyyy"
        << "07-Mar-2025";
    QTest::newRow("date, time pattern") << QVariant(QDate(2025, 3, 7)) << "dd-MMM-yyyy hh:mm"
                                        << "07-Mar-2025 00:00";
    QTest::newRow("timestamp text, date pattern")
        << QVariant("2025-12-01 08:30:00") << "dd-MMM-yyyy"
        << "01-Dec-2025";
    // Text that looks like a date but is no valid date is shown unchanged.
    QTest::newRow("not a date") << QVariant("2025-13-45") << "dd-MMM-yyyy"
                                << "2025-13-45";
    QTest::newRow("text not a number") << QVariant("12a") << "#,##0"
                                       << "12a";
}

void TestReport::formats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    // The current default locale is kept so it can be restored after the German locale is tried.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German)); // month names stay English whatever the locale
    QCOMPARE(reporttext::formatValue(value, format), shown);
    QLocale::setDefault(old);
}

void TestReport::captionsAndVisibility()
{
    Report r = Report::load(QStringLiteral("rptSampleReceipt"));
    // setCaption returns whether it found a label of that name; unknown names and fields both give
    // false.
    QVERIFY(r.setCaption("LbName", "Ali"));
    QVERIFY(!r.setCaption("NoSuchLabel", "x"));
    QVERIFY(!r.setCaption("Text1", "x")); // a field shows data, not a caption
    // The hidden label leaves no element on the page at all.
    QVERIFY(r.setVisible("Label13", false));
    const ReportPages pages = render(r, receiptData(1));
    const ReportPage& p = pages.pages.first();
    QCOMPARE(p.texts(BandKind::ReportHeading, "LbName"), QStringList{"Ali"});
    QVERIFY(!p.find("Label13"));
    // A fresh load does not carry the captions of the previous printout.
    QCOMPARE(Report::load(QStringLiteral("rptSampleReceipt")).caption("LbName"), QString());
}

// Two departments x two consultants x three lines: headings, lines and totals per group.
void TestReport::twoLevelGroups()
{
    // chargesData(2, 2, 3) gives 12 lines. Department 0 takes consultants 0 and 1 and department 1
    // takes consultants 1 and 2, which is why the second department's first consultant repeats the
    // first department's last.
    Report r = Report::load(QStringLiteral("rptSampleGrouped"));
    const ReportData data = chargesData(2, 2, 3);
    const ReportPages pages = render(r, data);
    QCOMPARE(pages.count(), 1);
    const ReportPage& p = pages.pages.first();

    // The printed sequence of group headings, footers and detail lines.
    QStringList seq;
    // Builds a trace of the printed order: "H<level>:text" for the department (Text7) and
    // consultant (Text10) headings, "D" for each detail line (its PRNO), and "F<level>:total" for
    // the amount totals in the footers (Function2 and Function4).
    for (const PageElement& e : p.elements) {
        if (e.kind != PageElement::Kind::Text)
            continue;
        if (e.band == BandKind::GroupHeading && (e.name == "Text7" || e.name == "Text10"))
            seq << QStringLiteral("H%1:%2").arg(e.level).arg(e.text);
        else if (e.band == BandKind::Detail && e.name == "PRNO")
            seq << QStringLiteral("D");
        else if (e.band == BandKind::GroupFooter &&
                 (e.name == "Function2" || e.name == "Function4"))
            seq << QStringLiteral("F%1:%2").arg(e.level).arg(e.text);
    }
    // Sums column 5, the amount, over rows [from, to) and formats it with "#,##0.00" as the
    // footers do.
    auto amount = [&](int from, int to) {
        double s = 0;
        for (int i = from; i < to; ++i)
            s += data.rows.at(i).at(5).toDouble();
        return formatNumber(s, "#,##0.00");
    };
    const QStringList expected = {"H1:Cardiology",
                                  "H2:Dr. Ayesha Rahman",
                                  "D",
                                  "D",
                                  "D",
                                  "F2:" + amount(0, 3),
                                  "H2:Dr. Imran Qureshi",
                                  "D",
                                  "D",
                                  "D",
                                  "F2:" + amount(3, 6),
                                  "F1:" + amount(0, 6),
                                  "H1:General Medicine",
                                  "H2:Dr. Imran Qureshi",
                                  "D",
                                  "D",
                                  "D",
                                  "F2:" + amount(6, 9),
                                  "H2:Dr. Sara Malik",
                                  "D",
                                  "D",
                                  "D",
                                  "F2:" + amount(9, 12),
                                  "F1:" + amount(6, 12)};
    QCOMPARE(seq, expected);

    // Quantities per group, the grand total and the line count.
    auto qty = [&](int from, int to) {
        int s = 0;
        for (int i = from; i < to; ++i)
            s += data.rows.at(i).at(4).toInt();
        return QString::number(s);
    };
    // Consultant quantities cover each three-line run and department quantities each six-line run.
    QCOMPARE(p.texts(BandKind::GroupFooter, "Function3"),
             (QStringList{qty(0, 3), qty(3, 6), qty(6, 9), qty(9, 12)}));
    QCOMPARE(p.texts(BandKind::GroupFooter, "Function1"), (QStringList{qty(0, 6), qty(6, 12)}));
    QCOMPARE(p.texts(BandKind::ReportFooter, "Function7"), QStringList{amount(0, 12)});
    // Function5 counts the detail lines: 12.
    QCOMPARE(p.texts(BandKind::ReportFooter, "Function5"), QStringList{"12"});
    // The department footer names its department (the group's value at its last line).
    QCOMPARE(p.texts(BandKind::GroupFooter, "Text9"),
             (QStringList{"Cardiology", "General Medicine"}));
    // Shading restarts with each group: the second line of every consultant is shaded.
    int shaded = 0;
    for (const PageElement& e : p.elements)
        shaded += e.band == BandKind::Shading ? 1 : 0;
    // Four consultant groups of three lines, each with its second line shaded, give 4 shading
    // elements.
    QCOMPARE(shaded, 4);
}

void TestReport::groupOnNewPage()
{
    // One group on C1 that starts a new page. Its heading shows field G, bound by position to C1,
    // and HS, a sum of C2.
    const QByteArray json = R"({"name": "rptT", "bands": {
        "groups": [{"column": "C1", "newPage": true,
                    "heading": {"height": 6, "items": [{"type": "field", "name": "G"},
                                {"type": "sum", "name": "HS", "column": "C2", "x": 50}]}}],
        "detail": {"height": 5, "items": [{"type": "field", "name": "D", "column": "C2"}]}}})";
    const Report r(ReportLayout::fromJson(json));
    ReportData d;
    d.columns = QStringList{"C1", "C2"};
    d.rows = {{"A", 1}, {"A", 2}, {"B", 3}, {"C", 4}};
    const ReportPages pages = render(r, d);
    // Rows A, A, B, C form three groups, so there are three pages.
    QCOMPARE(pages.count(), 3);
    QCOMPARE(pages.pages[0].texts(BandKind::Detail), (QStringList{"1", "2"}));
    // The sum shows with two decimals, "3.00", although C2 holds whole numbers.
    QCOMPARE(pages.pages[1].texts(BandKind::GroupHeading), (QStringList{"B", "3.00"}));
    // A total in a group heading is the group's, known before its lines print.
    QCOMPARE(pages.pages[0].texts(BandKind::GroupHeading, "HS"), QStringList{"3.00"});
    QCOMPARE(pages.pages[2].texts(BandKind::GroupHeading, "HS"), QStringList{"4.00"});
    QCOMPARE(pages.pages[2].texts(BandKind::Detail), QStringList{"4"});
}

// 500 lines in groups: every page after the first repeats the running heading and the column
// headings, every line prints once in order inside the body, no group heading is left alone at
// the foot of a page, and the footer numbers the pages "n / N".
void TestReport::paginationRepeatsHeadings()
{
    Session s;
    fillHospital(s);
    Report r = Report::load(QStringLiteral("rptSampleGrouped"));
    // 5 departments x 4 consultants x 25 lines = 500 lines, numbered 100 to 599.
    const ReportData data = chargesData(5, 4, 25);
    const ReportPages pages = PrepareReport(r, data, true, false, s, Report::Options{PrintedAt});
    const int n = pages.count();
    QVERIFY2(n >= 10, qPrintable(QString::number(n)));
    // The A4 height of 297 mm less 10 and 8 mm gives 279 mm, the line nothing outside the page
    // footer may pass.
    const double footerTop = 297 - 10 - 8;
    QStringList seen;
    int continued = 0;
    for (int i = 0; i < n; ++i) {
        const ReportPage& p = pages.pages.at(i);
        QCOMPARE(p.texts(BandKind::PageFooter, "PageNo"),
                 QStringList{QStringLiteral("Page %1 / %2").arg(i + 1).arg(n)});
        QCOMPARE(p.texts(BandKind::PageFooter, "Label15"),
                 QStringList{"Printed: 03-Feb-2025  09:05"});
        // The report heading prints on page 1 only; the running page heading prints on every later
        // page only.
        QCOMPARE(p.texts(BandKind::ReportHeading).isEmpty(), i > 0);
        if (i > 0) {
            QCOMPARE(p.texts(BandKind::PageHeading),
                     (QStringList{s.HospitalName, "Patient Charges by Department (continued)"}));
        } else {
            QVERIFY(p.texts(BandKind::PageHeading).isEmpty());
        }
        if (p.detailRows() > 0)
            QCOMPARE(p.texts(BandKind::ColumnHeadings).first(), QStringLiteral("PR No."));
        const PageElement* lastBody = nullptr;
        const PageElement* firstLine = nullptr;
        const PageElement* firstDepartment = nullptr;
        for (const PageElement& e : p.elements) {
            if (e.band == BandKind::PageFooter)
                continue;
            // A 1e-6 tolerance allows for floating-point sums of band heights.
            QVERIFY2(e.rect.bottom() <= footerTop + 1e-6,
                     qPrintable(QStringLiteral("page %1: %2 at %3")
                                    .arg(i + 1)
                                    .arg(e.name)
                                    .arg(e.rect.bottom())));
            if (e.band == BandKind::Detail && e.name == "PRNO") {
                seen << e.text;
                if (!firstLine)
                    firstLine = &e;
            }
            if (e.band == BandKind::GroupHeading && e.name == "Text7" && !firstDepartment)
                firstDepartment = &e;
            lastBody = &e;
        }
        QVERIFY(lastBody);
        // The last element above the footer must not be a group heading, so no heading is left at
        // the foot of a page without its lines.
        QVERIFY2(lastBody->band != BandKind::GroupHeading, qPrintable(QString::number(i + 1)));
        // Every page except the last must hold at least 30 lines, so page breaks cannot come
        // early.
        if (i < n - 1)
            QVERIFY2(p.detailRows() >= 30, qPrintable(QString::number(p.detailRows())));
        // A continued page names the department its first line belongs to, above that line.
        if (firstLine) {
            QVERIFY(firstDepartment);
            QVERIFY(firstDepartment->rect.top() < firstLine->rect.top());
            // The element's row indexes the source data, and column 6 is the department name.
            QCOMPARE(firstDepartment->text, data.rows.at(firstLine->row).at(6).toString());
            if (firstDepartment->repeated) {
                QVERIFY(i > 0);
                ++continued;
            }
        }
    }
    QVERIFY(continued > 0);
    // The 500 zero-padded PR numbers must each appear once and in text order, which here is line
    // order.
    QCOMPARE(seen.size(), 500);
    QCOMPARE(seen.first(), QStringLiteral("202501-00100"));
    QCOMPARE(seen.last(), QStringLiteral("202501-00599"));
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QCOMPARE(pages.pages.last().texts(BandKind::ReportFooter, "Function5"), QStringList{"500"});
}

// The pages outlive the report and the rows they were made from; a page read twice, or read
// once through the list and once as the printer reads it, is the same page.
void TestReport::pagesMadeWhenRead()
{
    Session s;
    fillHospital(s);
    ReportPages pages;
    // Both copies of the rows are changed after rendering, one inside the block before it is
    // destroyed together with the report, so the pages must not depend on either.
    ReportData kept = chargesData(5, 4, 25);
    {
        Report r = Report::load(QStringLiteral("rptSampleGrouped"));
        ReportData data = kept;
        pages = PrepareReport(r, data, true, false, s, Report::Options{PrintedAt});
        data.rows.first()[0] = QStringLiteral("changed");
    }
    kept.rows.first()[0] = QStringLiteral("changed too");
    const ReportPages copy = pages;
    const int n = pages.count();
    QVERIFY(n >= 10);
    QCOMPARE(copy.count(), n);
    // The first line still shows its original PR number after both changes.
    QCOMPARE(pages.pages.first().texts(BandKind::Detail, "PRNO").first(),
             QStringLiteral("202501-00100"));
    int rows = 0;
    // Walks the pages backwards so that page(i) is asked for out of order; each fresh page must
    // match the listed one element by element.
    for (int i = n - 1; i >= 0; --i) {
        const ReportPage fresh = pages.page(i);
        const ReportPage& listed = copy.pages.at(i);
        QCOMPARE(&listed, &pages.pages.at(i)); // copies share the pages made
        QCOMPARE(fresh.elements.size(), listed.elements.size());
        for (qsizetype e = 0; e < fresh.elements.size(); ++e) {
            const PageElement& a = fresh.elements.at(e);
            const PageElement& b = listed.elements.at(e);
            QCOMPARE(a.text, b.text);
            QCOMPARE(a.rect, b.rect);
            QCOMPARE(a.band, b.band);
            QCOMPARE(a.row, b.row);
            QCOMPARE(a.font.size, b.font.size);
        }
        rows += fresh.detailRows();
    }
    QCOMPARE(rows, 500);
    int pagesSeen = 0;
    for (const ReportPage& p : pages.pages) {
        ++pagesSeen;
        QCOMPARE(p.texts(BandKind::PageFooter, "PageNo"),
                 QStringList{QStringLiteral("Page %1 / %2").arg(pagesSeen).arg(n)});
    }
    QCOMPARE(pagesSeen, n);
    // A default ReportPages has no pages.
    QVERIFY(ReportPages().pages.isEmpty());
}

// Cells that fit are kept whole without asking the text engine to elide them: the answer must
// be the engine's own, also for a width that is the text's width to the last unit.
void TestReport::elidingAsTheTextEngine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    for (const char* t : {"AVAWAY To", "Complete Blood Count (CBC) with ESR", "1,234,567.89",
                          "ffi fl Tj", "Muhammad Abdul Rehman", "W", "ab", "07-Mar-2025",
                          "Dr. Ayesha Rahman", "Zainab Akhtar s/o Ali"}) {
        QTest::newRow(t) << QString::fromLatin1(t) << false;
        QTest::newRow(qPrintable(QStringLiteral("bold ") + QLatin1String(t)))
            << QString::fromLatin1(t) << true;
    }
    QTest::newRow("accents") << QStringLiteral("Zoë Ångström Çelik") << false;
}

void TestReport::elidingAsTheTextEngine()
{
    QFETCH(QString, text);
    QFETCH(bool, bold);
    const ReportFont f{QStringLiteral("Liberation Sans"), 8.5, bold, false};
    QImage surface(1, 1, QImage::Format_RGB32);
    // 1200 dpi expressed in dots per metre, about 47244.
    const int dpm = qRound(1200 / 0.0254);
    surface.setDotsPerMeterX(dpm);
    surface.setDotsPerMeterY(dpm);
    const QFontMetricsF engine(reporttext::qfont(f), &surface);
    // One pixel at 1200 dpi is 25.4 / 1200, about 0.0212 mm.
    const double mmPerPx = 25.4 / 1200;
    const double advance = engine.horizontalAdvance(text);
    // Widths exactly at the text's advance, just under it by 1/64 px and by 1e-9, just over it,
    // and clearly narrower or wider, so the near-fit cases are compared with the engine's own
    // answer.
    for (const double px : {advance, advance - 1.0 / 64, advance - 1e-9, advance + 1e-9,
                            advance + 1.0 / 64, advance * 0.8, advance * 0.5, advance * 2}) {
        const double mm = px * mmPerPx;
        // The millimetres are turned back into pixels for the engine, so both sides are asked
        // about the same width.
        const QString expected = engine.elidedText(text, Qt::ElideRight, mm / mmPerPx);
        QCOMPARE(reporttext::elided(f, text, mm), expected);
        QCOMPARE(reporttext::elided(f, text, mm), expected); // measured before
    }
}

void TestReport::thermalRollFollowsContent()
{
    Report r = Report::load(QStringLiteral("rptSampleReceipt"));
    fillReceipt(r);
    // 2 and 40 lines; each must come out as a single roll page 80 mm wide.
    const ReportPages shortOne = render(r, receiptData(2));
    const ReportPages longOne = render(r, receiptData(40));
    for (const ReportPages* p : {&shortOne, &longOne}) {
        QCOMPARE(p->count(), 1);
        QVERIFY(p->roll);
        QCOMPARE(p->paperSize.width(), 80.0);
        // The paper ends a bottom margin below the last thing printed.
        double bottom = 0;
        for (const PageElement& e : p->pages.first().elements)
            bottom = std::max(bottom, e.rect.bottom());
        // The paper must end between 5.9 and 8 mm below the lowest element.
        QVERIFY2(p->paperSize.height() >= bottom + 5.9 && p->paperSize.height() <= bottom + 8,
                 qPrintable(QStringLiteral("%1 vs %2").arg(p->paperSize.height()).arg(bottom)));
    }
    QCOMPARE(longOne.pages.first().detailRows(), 40);
    // 38 more lines must add more than 38 * 4.5 mm of paper.
    QVERIFY(longOne.paperSize.height() > shortOne.paperSize.height() + 38 * 4.5);
    // The total follows the lines.
    QCOMPARE(shortOne.pages.first().texts(BandKind::ReportFooter, "Function1"),
             QStringList{"800.00"});
}

void TestReport::wrappedTextPushesItemsDown()
{
    Report r = Report::load(QStringLiteral("rptSampleReceipt"));
    fillReceipt(r);
    // The first of the two lines carries the long blood-count name, which must wrap.
    const ReportPage p = render(r, receiptData(2)).pages.first();
    // The long test name wraps onto several lines and its row grows; the next row starts below.
    QList<const PageElement*> names;
    for (const PageElement& e : p.elements) {
        if (e.band == BandKind::Detail && e.name == "Text1")
            names << &e;
    }
    QCOMPARE(names.size(), 2);
    QVERIFY(names[0]->wrap);
    QVERIFY2(names[0]->rect.height() > 7, qPrintable(QString::number(names[0]->rect.height())));
    QVERIFY(names[1]->rect.top() >= names[0]->rect.bottom() - 1e-6);
    // The full text is kept, not cut off.
    QCOMPARE(names[0]->text, receiptData(1).rows[0][0].toString());
}

void TestReport::headingAndLogo()
{
    QTemporaryDir dir;
    Session s;
    fillHospital(s);
    // The trailing slash matters because settings files are named by appending to this path.
    s.SettingsPath = dir.path() + "/";

    // No logo file: the heading labels are filled, no picture.
    {
        Report r = Report::load(QStringLiteral("rptSampleGrouped"));
        const ReportPage p = PrepareReport(r, chargesData(1, 1, 1), true, true, s).pages.first();
        QCOMPARE(p.texts(BandKind::ReportHeading, "Lbsc"), QStringList{s.HospitalName});
        QCOMPARE(p.texts(BandKind::ReportHeading, "Lbadr"), QStringList{s.HospitalAddress});
        QCOMPARE(p.texts(BandKind::ReportHeading, "Lbph"), QStringList{s.HospitalPhone});
        QVERIFY(!p.find("image1"));
    }
    QVERIFY(SettingsFiles(s.SettingsPath).writeLines("Mono/placeholder", {}));
    // The logo file is named by SettingsFile::Logo inside the settings folder and holds the
    // fixture's JPEG.
    QFile logo(s.SettingsPath + SettingsFile::Logo);
    QVERIFY(logo.open(QIODevice::WriteOnly));
    logo.write(sampleLogoJpeg());
    logo.close();
    {
        // Without heading and logo (pre-printed paper): neither is printed.
        Report r = Report::load(QStringLiteral("rptSampleGrouped"));
        const ReportPage p = PrepareReport(r, chargesData(1, 1, 1), false, false, s).pages.first();
        QVERIFY(p.texts(BandKind::ReportHeading, "Lbsc").isEmpty());
        QVERIFY(!p.find("image1"));
    }
    {
        Report r = Report::load(QStringLiteral("rptSampleGrouped"));
        const ReportPage p = PrepareReport(r, chargesData(1, 1, 1), true, true, s).pages.first();
        const PageElement* img = p.find("image1");
        QVERIFY(img);
        // The element keeps the source image's own 240 x 220 pixels; only its frame on the page is
        // scaled.
        QCOMPARE(img->image.size(), QSize(240, 220));
        // Kept in proportion inside its 24 x 22 mm frame at the left margin.
        QCOMPARE(img->rect.left(), 12.0);
        QVERIFY(qAbs(img->rect.width() / img->rect.height() - 240.0 / 220.0) < 1e-6);
    }
    {
        // SetReportHeading: given bytes win over the file.
        Report r = Report::load(QStringLiteral("rptSampleReceipt"));
        QImage small(10, 30, QImage::Format_RGB32);
        small.fill(Qt::red);
        QByteArray png;
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        small.save(&b, "PNG");
        // The 10 x 30 PNG given here replaces the 240 x 220 logo on file, which the image size
        // proves.
        SetReportHeading(r, s, png);
        QCOMPARE(r.caption("Lbsc"), s.HospitalName);
        QCOMPARE(r.image("image1").size(), QSize(10, 30));
    }
}

void TestReport::headingNeverLosesText_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("name");
    const QString usual = QStringLiteral("Green Valley General Hospital");
    const QString longName = QStringLiteral("City Care Hospital & Research Centre for Women "
                                            "and Children, Model Town");
    // Three name lengths test each outcome: one that fits, one that needs a smaller size, and one
    // that may also need a second line.
    const QString veryLong = longName + QStringLiteral(" Extension, Canal Bank Road, Lahore");
    // The layout's own family, a wider family and one that no machine has.
    for (const char* family : {"Liberation Sans", "DejaVu Sans", "Wardex Missing Sans"}) {
        QTest::addRow("%s, usual", family) << family << usual;
        QTest::addRow("%s, long", family) << family << longName;
        QTest::addRow("%s, very long", family) << family << veryLong;
    }
}

// The hospital's name prints whole whatever fonts the machine has: smaller when it is too long
// for its box, on a second line when even the smallest size is too long, and what lies below
// it moves down instead of being overprinted.
void TestReport::headingNeverLosesText()
{
    QFETCH(QString, family);
    QFETCH(QString, name);
    // The layout is copied so its font family can be changed, and the box height of "Lbsc" is read
    // before rendering, so a wrapped heading's growth can be measured.
    ReportLayout layout = Report::load(QStringLiteral("rptSampleGrouped")).layout();
    layout.font.family = family;
    const double boxHeight = layout.findItem("Lbsc")->rect.height();
    Report r(layout);
    Session s;
    fillHospital(s);
    s.HospitalName = name;
    // Fills the heading from the session with no logo bytes.
    SetReportHeading(r, s, {});
    const ReportPage p = render(r, chargesData(1, 1, 1)).pages.first();
    const PageElement* e = p.find("Lbsc");
    QVERIFY(e);
    QCOMPARE(e->text, name);
    QVERIFY(e->font.size >= 12 - 1e-9); // three quarters of the layout's 16 points
    // A wrapped name must fit its grown box, and the address must start below it; a name on one
    // line must fit the width at its chosen size.
    if (e->wrap) {
        QVERIFY(reporttext::wrappedHeight(e->font, name, e->rect.width()) <=
                e->rect.height() + 1e-6);
        QVERIFY(e->rect.height() > boxHeight);
        const PageElement* address = p.find("Lbadr");
        QVERIFY(address);
        QVERIFY(address->rect.top() >= e->rect.bottom() - 1e-6);
    } else {
        QVERIFY2(reporttext::textWidth(e->font, name) <= e->rect.width() + 1e-6,
                 qPrintable(QString::number(reporttext::textWidth(e->font, name))));
    }
    if (name.size() < 32) // a name of usual length keeps the layout's size
        QCOMPARE(e->font.size, 16.0);
}

static int pdfPageCount(const QString& path)
{
    QFile f(path);
    // -1 for a file that cannot be opened never equals a real page count.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    // Counts "/Type /Page" not followed by 's', which leaves out the "/Type /Pages" tree node.
    // fromLatin1 maps each byte to one character, so binary streams cannot break the scan.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(pdf).count(page));
}

void TestReport::pdfAndCopies()
{
    QTemporaryDir dir;
    Session s;
    fillHospital(s);
    Report r = Report::load(QStringLiteral("rptSampleGrouped"));
    // 2 x 2 x 20 = 80 lines, at least two pages.
    const ReportPages pages = PrepareReport(r, chargesData(2, 2, 20), true, false, s);
    QVERIFY(pages.count() >= 2);

    const QString pdf = dir.filePath("list.pdf");
    SaveReportPdf(pages, pdf);
    QCOMPARE(pdfPageCount(pdf), pages.count());

    // Printing directly N copies: a file-backed printer shows every copy's pages.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("copies.pdf"));
    setReportPageLayout(printer, pages);
    // Three copies; a printer that makes copies itself may write only one set to the file, which
    // the check below also accepts.
    paintReport(printer, pages, 3);
    const int printed = pdfPageCount(dir.filePath("copies.pdf"));
    QVERIFY2(printed == 3 * pages.count() ||
                 (printer.supportsMultipleCopies() && printed == pages.count()),
             qPrintable(QString::number(printed)));

    // The roll keeps its own paper: 80 mm wide and as long as the receipt.
    Report t = Report::load(QStringLiteral("rptSampleReceipt"));
    const ReportPages receipt = render(t, receiptData(3));
    QPdfWriter w(dir.filePath("roll.pdf"));
    setReportPageLayout(w, receipt);
    // The writer's full page rectangle in millimetres, so the roll's width and length can be
    // compared with the report's paper size.
    const QSizeF mm = w.pageLayout().fullRect(QPageLayout::Millimeter).size();
    QVERIFY(qAbs(mm.width() - 80) < 0.5);
    QVERIFY(qAbs(mm.height() - receipt.paperSize.height()) < 0.5);

    // A path in a folder that does not exist makes saving throw ReportError.
    QVERIFY_THROWS_EXCEPTION(ReportError, SaveReportPdf(pages, dir.filePath("no/such/dir/x.pdf")));
}

void TestReport::previewOffersPdf()
{
    Session s;
    fillHospital(s);
    Report r = Report::load(QStringLiteral("rptSampleReceipt"));
    // The dialog opens without blocking and offers an action named "savePdf"; the QPointer turns
    // null once the dialog is deleted.
    QPointer<QPrintPreviewDialog> dlg = ShowReport(r, receiptData(2), true, true, s);
    QVERIFY(dlg);
    QVERIFY(dlg->isVisible());
    QVERIFY(dlg->findChild<QAction*>("savePdf"));
    dlg->close();
    // QTRY_VERIFY runs the event loop until the dialog's deferred deletion has happened.
    QTRY_VERIFY(dlg.isNull()); // deletes itself, and its printer with it
    // A binding error reaches the caller before any window opens.
    Report bad = Report::load(QStringLiteral("rptSampleReceipt"));
    // Two columns do not bind to the receipt layout, so ShowReport throws before any dialog is
    // created.
    QVERIFY_THROWS_EXCEPTION(ReportError, ShowReport(bad, table(2, 1), true, true, s));
}

void TestReport::selectPrinterUnknownName()
{
    QPrinter printer;
    const QString before = printer.printerName();
    // An unknown or empty name returns false and leaves the printer's current name untouched.
    QVERIFY(!SelectPrinter(printer, QStringLiteral("No Such Printer 7f3a")));
    QVERIFY(!SelectPrinter(printer, QString()));
    QCOMPARE(printer.printerName(), before);
}

// Writes the example reports as PDFs for a person to look at: into WARDEX_REPORT_SAMPLE_DIR
// when it is set (e.g. WARDEX_REPORT_SAMPLE_DIR=/tmp/samples ctest -R tst_report), else to a
// temporary folder only to prove they can be written. With WARDEX_REPORT_SAMPLE_PRINTER set to
// an installed printer's name, the grouped report is also printed there without a preview.
void TestReport::samplePdfs()
{
    QTemporaryDir tmp;
    QString out = qEnvironmentVariable("WARDEX_REPORT_SAMPLE_DIR");
    // With no output folder given, the files go to a temporary folder that is removed when the
    // test ends.
    if (out.isEmpty())
        out = tmp.path();
    QVERIFY(QDir().mkpath(out));
    Session s;
    fillHospital(s);
    {
        Report r = Report::load(QStringLiteral("rptSampleGrouped"));
        // The logo is set on the report directly, so no logo file is needed.
        r.setImage("image1", sampleLogo());
        r.setCaption("Label4", "From 01-Jan-2025 to 31-Jan-2025");
        const ReportPages pages = PrepareReport(r, chargesData(3, 3, 7), true, false, s);
        SaveReportPdf(pages, QDir(out).filePath("rptSampleGrouped.pdf"));
        const QString printer = qEnvironmentVariable("WARDEX_REPORT_SAMPLE_PRINTER");
        // Printing happens only when a printer name is given, so unattended runs never print.
        if (!printer.isEmpty())
            PrintReport(pages, printer, 1);
    }
    {
        Report r = Report::load(QStringLiteral("rptSampleReceipt"));
        r.setImage("image1", sampleLogo());
        fillReceipt(r);
        const ReportPages pages = PrepareReport(r, receiptData(5), true, false, s);
        SaveReportPdf(pages, QDir(out).filePath("rptSampleReceipt.pdf"));
    }
    // Only the grouped PDF's size is checked; more than 1000 bytes shows that pages were written.
    QVERIFY(QFileInfo(QDir(out).filePath("rptSampleGrouped.pdf")).size() > 1000);
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
