/*
 * Implements TestReportDesk, which loads one invoice's done tests, patient heading and report
 * summaries from the QLabtestDone, QLabMain and QTestInvGroup views, and builds printouts from
 * QLabTest rows. Every change, whether reordering, switching to new-only or printing, ends by
 * calling LoadData233 again so the cached lists follow the database. previous() and next() step by
 * one only within 1 and m_upper, which refreshUpperBound reads from Lab. Session rights gate
 * stepping between invoices, reordering and printing.
 */
#include "TestReports.h"

#include "Clock.h"
#include "Database.h"
#include "Format.h"
#include "LabPrint.h"
#include "Options.h"
#include "Session.h"
#include "TestCatalogue.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>
#include <QVariant>

namespace wdx {

namespace {

// A line prints only when its result holds more than blanks.
const char* kHasResult = "TRIM(COALESCE(Result, '')) <> ''";

// Any kind other than A, B or C, including an empty one, falls back to rptTestMLR. report() passes
// the POP value trimmed and upper-cased.
QString layoutOf(const QString& kind)
{
    if (kind == QLatin1String("A"))
        return QStringLiteral("rptSingle");
    if (kind == QLatin1String("B"))
        return QStringLiteral("rptMulti");
    if (kind == QLatin1String("C"))
        return QStringLiteral("rptTestM");
    return QStringLiteral("rptTestMLR");
}

} // namespace

bool TestReportDesk::canReport() const
{
    // Rights are read from the session's LabRights set on each call, not cached in the desk.
    return m_session.Rights.has(LabRights, Flag::RH);
}

bool TestReportDesk::canReorder() const
{
    return m_session.Rights.has(LabRights, Flag::RC);
}

qint64 TestReportDesk::open()
{
    // The bound is refreshed before loading, so the invoice loaded and the value returned are the
    // same number.
    refreshUpperBound();
    LoadData233(m_upper);
    return m_upper;
}

qint64 TestReportDesk::refreshUpperBound()
{
    // COALESCE makes an empty Lab table give 0. next() then never moves, because 0 < 0 is false.
    m_upper = m_db.scalar(QStringLiteral("select COALESCE(max(InvNo), 0) from Lab")).toLongLong();
    return m_upper;
}

void TestReportDesk::setNewOnly(bool newOnly)
{
    // The current invoice is reloaded at once, so the tests and both summaries follow the new
    // setting.
    m_newOnly = newOnly;
    LoadData233(m_invoice);
}

void TestReportDesk::LoadData233(qint64 invoice)
{
    // The invoice is stored before any query runs. An unknown number therefore becomes current and
    // shows an empty list and blank heading fields.
    m_invoice = invoice;
    m_tests.clear();
    // Only this fixed fragment, chosen by the flag, is spliced into the SQL. The invoice is always
    // bound as a parameter.
    const QString newOnly = m_newOnly ? QStringLiteral(" and PRNTS = 0") : QString();
    QSqlQuery t = m_db.exec(QStringLiteral("select SNO, LabNo, Code, Name, RTYpe, HID, HeadName,"
                                           " POP, OrdSNO, PRNTS from QLabtestDone where LabNo = ?"
                                           "%1 order by OrdSNO, HID, Code, SNO")
                                .arg(newOnly),
                            {invoice});
    while (t.next()) {
        DoneTest d;
        d.SNO = t.value(0).toInt();
        d.LabNo = t.value(1).toLongLong();
        d.Code = t.value(2).toString();
        d.Name = t.value(3).toString();
        d.RTYpe = t.value(4).toString();
        d.HID = t.value(5).toInt();
        d.HeadName = t.value(6).toString();
        d.POP = t.value(7).toString();
        d.OrdSNO = t.value(8).toInt();
        d.PRNTS = t.value(9).toInt();
        m_tests.append(d);
    }

    // The heading fields are cleared first, so a missing QLabMain row leaves them blank instead of
    // keeping the previous invoice's values.
    m_pid = 0;
    m_prNo.clear();
    m_pName.clear();
    m_empName.clear();
    m_specimen.clear();
    m_dat = {};
    m_delDat = {};
    QSqlQuery h = m_db.exec(QStringLiteral("select PID, PRNO, PName, EmpName, Dat, DelDat, Specimen"
                                           " from QLabMain where InvNo = ?"),
                            {invoice});
    if (h.next()) {
        m_pid = h.value(0).toLongLong();
        m_prNo = h.value(1).toString();
        m_pName = h.value(2).toString();
        m_empName = h.value(3).toString();
        m_dat = h.value(4).toDate();
        m_delDat = h.value(5).toDate();
        m_specimen = h.value(6).toString();
    }

    // The summaries follow the same new-only switch, through the Prints column of QTestInvGroup.
    const QString unprinted = m_newOnly ? QStringLiteral(" and Prints = 0") : QString();
    QStringList types;
    QSqlQuery r = m_db.exec(QStringLiteral("select RType from QTestInvGroup where InvNo = ?%1"
                                           " group by RType order by MIN(POP)")
                                .arg(unprinted),
                            {invoice});
    while (r.next())
        types << QStringLiteral("%1--%2").arg(types.size() + 1).arg(r.value(0).toString());
    m_reports = types.join(QStringLiteral(",  "));

    QStringList names;
    // Grouping by name lists a test ordered twice only once, placed by its first line number.
    QSqlQuery n = m_db.exec(QStringLiteral("select Name from QTestInvGroup where InvNo = ?%1"
                                           " group by Name order by MIN(SNO)")
                                .arg(unprinted),
                            {invoice});
    while (n.next())
        names << n.value(0).toString();
    m_required = names.join(QStringLiteral(",  "));
}

bool TestReportDesk::loadByPrNo(const QString& prNo)
{
    const QVariant invoice =
        m_db.scalar(QStringLiteral("select InvNo from QLabMain where PRNO = ?"), {prNo.trimmed()});
    // No row (an invalid variant) and a NULL InvNo both mean no invoice, and the invoice already
    // loaded stays.
    if (!invoice.isValid() || invoice.isNull())
        return false;
    LoadData233(invoice.toLongLong());
    return true;
}

std::optional<Problem> TestReportDesk::previous()
{
    if (!canReport())
        return Problem::permissionDenied();
    // At invoice 1, or below it, nothing is loaded and no problem is returned. next() behaves the
    // same way at m_upper.
    if (m_invoice > 1)
        LoadData233(m_invoice - 1);
    return std::nullopt;
}

std::optional<Problem> TestReportDesk::next()
{
    if (!canReport())
        return Problem::permissionDenied();
    // m_upper is only as fresh as the last refreshUpperBound() call.
    if (m_invoice < m_upper)
        LoadData233(m_invoice + 1);
    return std::nullopt;
}

std::optional<Problem> TestReportDesk::moveTest(int row, int step)
{
    if (!canReorder())
        return Problem::permissionDenied();
    // For example, row 2 with step -1 pairs it with row 1. Moving the top row up or the last row
    // down is ignored quietly.
    const int other = row + step;
    if (row < 0 || row >= m_tests.size() || other < 0 || other >= m_tests.size())
        return std::nullopt;
    const DoneTest& a = m_tests.at(row);
    const DoneTest& b = m_tests.at(other);
    {
        // Both rows change together, or a failure would leave two tests on one place.
        Transaction tx(m_db);
        // Each code receives the other's OrdSNO. For example, if a has 3 and b has 2, a gets 2 and
        // b gets 3. Because the update goes by code in TMain, the new order applies to every
        // invoice that lists these tests.
        m_db.exec(QStringLiteral("update TMain set SNO = ? where Code = ?"), {b.OrdSNO, a.Code});
        m_db.exec(QStringLiteral("update TMain set SNO = ? where Code = ?"), {a.OrdSNO, b.Code});
        tx.commit();
    }
    // The invoice is reloaded so the list is re-sorted by the new OrdSNO values.
    LoadData233(m_invoice);
    return std::nullopt;
}

// The parameters follow the order of the placeholders. Kind A narrows to one test and its line
// (NSNO). Kind B takes every POP 'B' line of the invoice. Any other kind binds itself as POP and
// ignores code and line.
std::pair<QString, QVariantList> TestReportDesk::reportRows(const QString& kind, qint64 invoice,
                                                            const QString& code, int line)
{
    const QString has = QLatin1String(kHasResult);
    if (kind == QLatin1String("A"))
        return {QStringLiteral("select HSNO, Heading, Des, Result, Unit, Range from QLabTest"
                               " where InvNo = ? and Code = ? and NSNO = ? and %1"
                               " order by HPNO, HSNO, DPNO, DSNO")
                    .arg(has),
                {invoice, code, line}};
    if (kind == QLatin1String("B"))
        return {QStringLiteral("select SNO, TName, HSNO, Heading, Des, Result, Unit, Range"
                               " from QLabTest where InvNo = ? and POP = 'B' and %1"
                               " order by TSNO, SNO, HPNO, HSNO, DPNO, DSNO")
                    .arg(has),
                {invoice}};
    return {QStringLiteral("select HID, HeadName, Des, Result, Unit, Range, SNO from QLabTest"
                           " where InvNo = ? and POP = ? and %1"
                           " order by HID, SNO, DPNO, HSNO, DSNO")
                .arg(has),
            {invoice, kind}};
}

std::optional<Problem> TestReportDesk::report(int row, std::optional<TestReportPrintout>& out)
{
    // out is emptied first, so every early return leaves no printout behind.
    out.reset();
    if (!canReport())
        return Problem::permissionDenied();
    if (row < 0 || row >= m_tests.size())
        return std::nullopt;
    const DoneTest test = m_tests.at(row);
    // Trimming and upper-casing make a stored " a" count as kind A.
    const QString kind = test.POP.trimmed().toUpper();

    QSqlQuery h = m_db.exec(QStringLiteral("select PName, EmpName, Age, Gender, Specimen"
                                           " from QLabMain where InvNo = ?"),
                            {m_invoice});
    // When the invoice has no QLabMain row, nothing is built and no counter is raised.
    if (!h.next())
        return std::nullopt;

    // The tests this report really prints: the chosen one for kind A, else every test of the
    // kind with at least one result.
    QVariantList lines;
    QStringList names;
    if (kind == QLatin1String("A")) {
        lines << test.SNO;
        names << test.Name;
    } else {
        // Tests of other kinds are collected without the new-only filter, so tests printed earlier
        // are counted again as well.
        QSqlQuery q = m_db.exec(QStringLiteral("select SNO, Name from QLabtestDone where LabNo = ?"
                                               " and POP = ? order by OrdSNO, HID, Code, SNO"),
                                {m_invoice, kind});
        while (q.next()) {
            lines << q.value(0);
            names << q.value(1).toString();
        }
    }
    names.removeDuplicates(); // a test ordered twice is named once
    // The remark comes from the chosen test's first line by HSNO and DSNO, even when a B or C
    // report prints several tests.
    const QString remarks =
        m_db.scalar(QStringLiteral("select Remarks from QLabTest where InvNo = ? and NSNO = ?"
                                   " order by HSNO, DSNO limit 1"),
                    {m_invoice, test.SNO})
            .toString()
            .trimmed();
    // The placeholder of a remark never typed stays off the patient's copy.
    const QString printedRemarks =
        remarks == QLatin1String("...") || remarks == QLatin1String("..") ? QString() : remarks;

    // The report is loaded with empty SQL and parameters and withHeading false, which are filled
    // below. The printout also carries the kind and an empty list of printed lines.
    TestReportPrintout p{{Report::load(layoutOf(kind)), {}, {}, false}, kind, {}};
    Report& r = p.printout.report;
    // The print time is written as a dd-MMM-yyyy date, three spaces, then a 12-hour time. The time
    // uses the C locale, so the AM/PM marker is not translated.
    const QDateTime now = Clock::current();
    r.setCaption(QStringLiteral("Label11"), h.value(0).toString());
    r.setCaption(QStringLiteral("Label10"), QString::number(m_invoice));
    r.setCaption(QStringLiteral("Label12"), h.value(1).toString());
    r.setCaption(QStringLiteral("Label24"), names.join(QStringLiteral(", ")).toUpper());
    r.setCaption(QStringLiteral("Label14"),
                 formatDate(now.date(), QStringLiteral("dd-MMM-yyyy")) + QStringLiteral("   ") +
                     QLocale::c().toString(now.time(), QStringLiteral("hh:mm:ss AP")));
    r.setCaption(QStringLiteral("Label15"), h.value(2).toString());
    r.setCaption(QStringLiteral("Label16"), h.value(3).toString());
    r.setCaption(QStringLiteral("Label17"), h.value(4).toString());
    // Kind A puts the remark on Label21 and the head name on Label18. B and C use Label26, and D
    // prints no remark.
    if (kind == QLatin1String("A")) {
        r.setCaption(QStringLiteral("Label21"), printedRemarks);
        r.setCaption(QStringLiteral("Label18"), test.HeadName);
    } else if (kind != QLatin1String("D")) {
        r.setCaption(QStringLiteral("Label26"), printedRemarks);
    }
    // The heading option is read from the options each time a report is built, and the same value
    // drives both the caption and withHeading.
    const bool heading = OptionsService(m_db, m_session).load().labReportHeading;
    r.setVisible(QStringLiteral("LabCaption"), heading);
    p.printout.withHeading = heading;
    const auto rows = reportRows(kind, m_invoice, test.Code, test.SNO);
    p.printout.sql = rows.first;
    p.printout.params = rows.second;

    // The counters rise before the preview opens, for the tests the report holds.
    if (!lines.isEmpty()) {
        // params starts with the invoice for the first placeholder. chosenLines then adds the SNO
        // condition for the collected lines.
        QVariantList params{m_invoice};
        const QString in = chosenLines(QStringLiteral("SNO"), lines, params);
        m_db.exec(QStringLiteral("update LabTest set Prints = Prints + 1 where InvNo = ?") + in,
                  params);
        // The lines whose counters were raised are handed back to the caller in printedLines.
        for (const QVariant& v : lines)
            p.printedLines << v.toInt();
    }
    out = std::move(p);
    // The reload makes the cached list and summaries follow the raised counters.
    LoadData233(m_invoice);
    return std::nullopt;
}

} // namespace wdx
