/*
 * Builds report pages from live SQL on the test database and checks what lands on them.
 * makeCharges creates and fills a charges table, then each test loads a stored report layout and
 * runs PrepareReport with a query and its bound values. The checks cover group headings, date and
 * money text, a NULL column, the footer total, an empty result that still lays out a page, a
 * column count too small for the layout, and a database error that reaches the caller unchanged.
 */
#include "Dialect.h"
#include "ReportFixtures.h"
#include "ReportOutput.h"
#include "TestDatabase.h"

#include <QApplication>

using namespace wdx;
using namespace wdx::test;

// Reports filled from SQL on the engine of this pass: column order and names, dates, money,
// NULLs, and bound values.
class TestReportQuery : public QObject {
    Q_OBJECT
private slots:
    void groupedReportFromQuery();
    void emptyResultStillPrintsHeadings();
    void queryErrorReachesCaller();
};

// Creates RptCharge and fills it twice over: first the fixture rows from chargesData, then one
// extra row that mixes a NULL name, an apostrophe in the text and a three-decimal amount. Every
// value goes in through bound parameters, so the apostrophe needs no quoting.
static void makeCharges(Database& db)
{
    // expandDdl replaces the {ID}, {TEXT} and {MONEY} placeholders with the column types of the
    // current engine, so the same statement runs on each engine.
    db.exec(db.dialect().expandDdl(QStringLiteral(
        "CREATE TABLE RptCharge (ID {ID}, PRNO {TEXT}, PName {TEXT}, Dat DATE, Details {TEXT}, "
        "Qty INTEGER, Amount {MONEY}, DepName {TEXT}, Consultant {TEXT})")));
    const ReportData d = chargesData(2, 2, 3);
    for (const QVariantList& r : d.rows)
        db.exec("insert into RptCharge (PRNO, PName, Dat, Details, Qty, Amount, DepName, "
                "Consultant) values (?, ?, ?, ?, ?, ?, ?, ?)",
                r);
    // Inserted after the fixture rows, this row gets the highest ID. With the ordering by DepName,
    // Consultant, ID, the checks below expect it as the last detail line.
    db.exec("insert into RptCharge (PRNO, PName, Dat, Details, Qty, Amount, DepName, Consultant) "
            "values (?, ?, ?, ?, ?, ?, ?, ?)",
            {"202502-00001", QVariant(), QDate(2025, 2, 1), "O'Brien's dressing", 1, 99.995,
             "Surgery", "Dr. Usman Tariq"});
}

void TestReportQuery::groupedReportFromQuery()
{
    TestDatabase t(false);
    makeCharges(t.db());
    Session& s = t.session();
    fillHospital(s);
    Report r = Report::load(QStringLiteral("rptSampleGrouped"));
    // Ordering by DepName first puts the group headings in alphabetical order, which is the order
    // the Text7 check expects.
    const ReportPages pages = PrepareReport(
        r,
        "select PRNO, PName, Dat, Details, Qty, Amount, DepName, Consultant from RptCharge "
        "where Amount > ? order by DepName, Consultant, ID",
        {0}, true, false, s);
    QCOMPARE(pages.count(), 1);
    const ReportPage& p = pages.pages.first();
    // 13 detail lines against 12 PName texts below: the NULL-name row produces a line but no PName
    // text.
    QCOMPARE(p.detailRows(), 13);
    QCOMPARE(p.texts(BandKind::GroupHeading, "Text7"),
             (QStringList{"Cardiology", "General Medicine", "Surgery"}));
    QCOMPARE(p.texts(BandKind::Detail, "Dat").first(), QStringLiteral("01-Jan-2025"));
    QCOMPARE(p.texts(BandKind::Detail, "Dat").last(), QStringLiteral("01-Feb-2025"));
    QCOMPARE(p.texts(BandKind::Detail, "Details").last(), QStringLiteral("O'Brien's dressing"));
    // The stored 99.995 must come out rounded to two places as "100.00".
    QCOMPARE(p.texts(BandKind::Detail, "Amount").last(), QStringLiteral("100.00"));
    // The row with no patient name prints nothing in that column, and the rest of its line.
    QCOMPARE(p.texts(BandKind::Detail, "PName").size(), 12);
    // The expected total comes from the database's own sum, so this check does not depend on the
    // fixture amounts. It is formatted with the same "#,##0.00" pattern the footer field uses.
    const double expected = t.db().scalar("select sum(Amount) from RptCharge").toDouble();
    QCOMPARE(p.texts(BandKind::ReportFooter, "Function7"),
             QStringList{formatNumber(expected, "#,##0.00")});
}

void TestReportQuery::emptyResultStillPrintsHeadings()
{
    TestDatabase t(false);
    makeCharges(t.db());
    Session& s = t.session();
    fillHospital(s);
    Report r = Report::load(QStringLiteral("rptSampleGrouped"));
    // No row has DepName "Nowhere", so the query returns no rows.
    const ReportPages pages = PrepareReport(
        r,
        "select PRNO, PName, Dat, Details, Qty, Amount, DepName, Consultant from RptCharge "
        "where DepName = ?",
        {"Nowhere"}, true, false, s);
    QCOMPARE(pages.count(), 1);
    const ReportPage& p = pages.pages.first();
    // Even with zero rows, one page is still built with the report heading, a "0.00" total and
    // "Page 1 / 1" numbering.
    QCOMPARE(p.detailRows(), 0);
    QCOMPARE(p.texts(BandKind::ReportHeading, "Lbsc"), QStringList{s.HospitalName});
    QCOMPARE(p.texts(BandKind::ReportFooter, "Function7"), QStringList{"0.00"});
    QCOMPARE(p.texts(BandKind::PageFooter, "PageNo"), QStringList{"Page 1 / 1"});

    // Too few columns for the detail fields is refused even when there are no rows.
    Report r2 = Report::load(QStringLiteral("rptSampleGrouped"));
    // Only four columns are selected. PrepareReport checks them against the layout's detail fields
    // and throws ReportError before it reads any row.
    QVERIFY_THROWS_EXCEPTION(
        ReportError, PrepareReport(r2, "select PRNO, PName, DepName, Consultant from RptCharge", {},
                                   true, false, s));
}

void TestReportQuery::queryErrorReachesCaller()
{
    TestDatabase t(false);
    Report r = Report::load(QStringLiteral("rptSampleReceipt"));
    // No table is created here. The failing query surfaces from PrepareReport as DbError and is
    // not wrapped as ReportError.
    QVERIFY_THROWS_EXCEPTION(
        DbError, PrepareReport(r, "select Name from NoSuchTable", {}, true, false, t.session()));
}

WARDEX_TEST_MAIN(TestReportQuery)
#include "tst_report_query.moc"
