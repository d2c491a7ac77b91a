/*
 * Builds the payroll printouts from database rows. Each function runs its main query through
 * Database and returns empty ReportPages when that query has no rows. Otherwise it loads a named
 * report layout, fills its captions (a heading, employee details, or totals from extra queries)
 * and passes the report, the rows and the session to PrepareReport. The salary sheet and the
 * filtered salary report share salarySheet and differ only in the SQL, parameters and heading they
 * get from Payroll.
 */
#include "PayrollReports.h"

#include "Database.h"
#include "Format.h"
#include "Report.h"
#include "ReportData.h"
#include "ReportOutput.h"
#include "Session.h"
#include "StaffReports.h"

#include <QImage>
#include <QSqlQuery>

namespace wdx {

namespace {

// Used by both sheet variants. The rows are fetched before the layout is loaded, so an empty
// result costs no layout load and yields pages with a count of 0.
ReportPages salarySheet(Database& db, const Session& session, const QString& sql,
                        const QVariantList& params, const QString& heading)
{
    const ReportData data = ReportData::fromSql(db, sql, params);
    if (data.rows.isEmpty())
        return {};
    Report report = Report::load(QStringLiteral("rptSalarySheet"));
    report.setCaption(QStringLiteral("LbHeading"), heading);
    return PrepareReport(report, data, true, true, session);
}

} // namespace

ReportPages PrepareSalarySheet(Database& db, const Session& session, const QString& month)
{
    // The month is the only bound parameter of the sheet SQL, and the same text is appended to the
    // heading.
    return salarySheet(db, session, Payroll::salarySheetSql(), {month},
                       QStringLiteral("Salary Details for the Month of : ") + month);
}

ReportPages PrepareSalaryReport(Database& db, const Session& session,
                                const SalaryReportFilter& filter)
{
    // salaryReportSql fills params through the pointer while it builds the SQL, so the
    // placeholders and their values come from the same filter and stay in step.
    QVariantList params;
    const QString sql = Payroll::salaryReportSql(filter, &params);
    return salarySheet(db, session, sql, params, Payroll::salaryReportHeading(filter));
}

ReportPages PreparePaySlip(Database& db, const Session& session, qint64 eid)
{
    // The Staff row is read first, so an unknown employee returns empty pages before PayRoll is
    // queried.
    QSqlQuery who = db.exec(QStringLiteral("select EmpName, Fname, DOH, Address from Staff"
                                           " where EID = ?"),
                            {eid});
    if (!who.next())
        return {};
    // The AS aliases give the report exactly these column names.
    const ReportData data = ReportData::fromSql(
        db,
        QStringLiteral("select Pay, PrevC, Pother AS POther, Dadv AS DAdv, DOP, Dother"
                       " from PayRoll where EID = ?"),
        {eid});
    if (data.rows.isEmpty())
        return {};
    Report report = Report::load(QStringLiteral("rptPaySlip"));
    report.setCaption(QStringLiteral("LbName"), who.value(0).toString());
    report.setCaption(QStringLiteral("LbFName"), who.value(1).toString());
    // DOH is converted by dateTimeOf and printed as day/month/year.
    report.setCaption(QStringLiteral("LbDOA"),
                      formatDate(dateTimeOf(who.value(2)).date(), QStringLiteral("dd/MM/yyyy")));
    report.setCaption(QStringLiteral("LbAddress"), who.value(3).toString());
    const double net = db.scalar(QStringLiteral("select Pay + PrevC + Pother - Dadv - DOP - Dother"
                                                " from PayRoll where EID = ?"),
                                 {eid})
                           .toDouble();
    report.setCaption(QStringLiteral("LbNet"), formatAmount(net, 2, true));
    return PrepareReport(report, data, true, true, session);
}

ReportPages PrepareSalarySlip(Database& db, const Session& session, qint64 eid,
                              const QString& month)
{
    const ReportData data = ReportData::fromSql(
        db,
        QStringLiteral("select EID, EmpName, FName, Gender, CNIC, Address, DOB, DOH, BPS,"
                       " CategName, Designation, ContactNo1, SchSession, GPay, Mont, Dys, Pay,"
                       " PrevC, PrevT, Pother, DAdv, DOP, Dother, DSec, Total, Paid, Bal"
                       " from QStaff where EID = ? and Mont = ?"),
        {eid, month});
    if (data.rows.isEmpty())
        return {};
    Report report = Report::load(QStringLiteral("rptSalarySlip"));
    // The sums over every month of the employee.
    QSqlQuery sums = db.exec(QStringLiteral("select SUM(PrevC), SUM(Pother), SUM(DAdv), SUM(DOP),"
                                            " SUM(Dother), SUM(DSec) from QStaff where EID = ?"),
                             {eid});
    sums.next();
    // The labels follow the order of the SUM columns, since value(i) fills labels[i]. Reordering
    // one list without the other puts totals under the wrong captions.
    const QStringList labels{"LbTPrevC", "LbTPother", "LbTDAdv", "LbTDOP", "LbTDother", "LbTDSec"};
    for (int i = 0; i < labels.size(); ++i)
        report.setCaption(labels[i], formatAmount(sums.value(i).toDouble(), 0, true));
    const double advance =
        db.scalar(QStringLiteral("select COALESCE(SUM(Credit - Debit), 0) from Advance"
                                 " where EID = ?"),
                  {eid})
            .toDouble();
    report.setCaption(QStringLiteral("LbTAdvance"), formatAmount(advance, 0, true));
    // The photograph goes to the report straight from the database, no file in between.
    const QImage photo = StaffPhotograph(db, eid);
    // With no photograph the Photo element is left unset.
    if (!photo.isNull())
        report.setImage(QStringLiteral("Photo"), photo);
    return PrepareReport(report, data, true, true, session);
}

ReportPages PrepareAdvancePayments(Database& db, const Session& session, qint64 eid,
                                   const QString& name)
{
    const ReportData data = ReportData::fromSql(db, Payroll::advancePaymentsSql(), {eid});
    if (data.rows.isEmpty())
        return {};
    Report report = Report::load(QStringLiteral("rptAdvancePayments"));
    report.setCaption(QStringLiteral("LbHeading"),
                      QStringLiteral("Employee : %1 / %2").arg(eid).arg(name));
    return PrepareReport(report, data, true, true, session);
}

} // namespace wdx
