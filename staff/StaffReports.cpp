/*
 * Builds the printable staff reports: one employee's record with the stored photograph, and the
 * list behind each "Staff Basics" page. Each report reads its rows through ReportData::fromSql,
 * loads a named layout with Report::load, and hands both to PrepareReport with the heading and
 * logo flags and the session.
 */
#include "StaffReports.h"

#include "Database.h"
#include "Report.h"
#include "ReportData.h"
#include "ReportOutput.h"
#include "Session.h"

#include <QImage>

namespace wdx {

QString employeeInformationSql()
{
    // The CASE turns act into Yes or No for the Stat column, and EID is the only bound parameter.
    return QStringLiteral(
        "SELECT EID, EmpName, FName, Gender, CNIC, BPS, DOB, DOH, ContactNo1, ContactNo2,"
        " Designation, DepName, CategName, DutyName, Academic, Prof, Specs, DODep, Remarks,"
        " DepartureRem, CASE WHEN act = 0 THEN 'No' ELSE 'Yes' END AS Stat, Address"
        " FROM QStaffMain WHERE EID = ?");
}

ReportPages PrepareEmployeeInformation(Database& db, const Session& session, qint64 eid)
{
    const ReportData data = ReportData::fromSql(db, employeeInformationSql(), {eid});
    // No matching row returns empty pages before any layout or photograph is loaded.
    if (data.rows.isEmpty())
        return {};
    Report report = Report::load(QStringLiteral("rptEmployeeInformation"));
    const QImage photo = StaffPhotograph(db, eid);
    // The Photo image is set only when a picture decodes, so the layout keeps its own Photo
    // content otherwise.
    if (!photo.isNull())
        report.setImage(QStringLiteral("Photo"), photo);
    return PrepareReport(report, data, true, true, session);
}

QImage StaffPhotograph(Database& db, qint64 eid)
{
    const QVariant bytes =
        db.scalar(QStringLiteral("select Picture from StaffPic where EID = ?"), {eid});
    // A missing row or a NULL Picture gives a null QImage, and so do bytes QImage cannot decode.
    return bytes.isNull() ? QImage() : QImage::fromData(bytes.toByteArray());
}

QString staffBasicsLayout(StaffBasicsService::Page page)
{
    switch (page) {
    case StaffBasicsService::Categories:
        return QStringLiteral("rptStaffCategories");
    case StaffBasicsService::DutyTypes:
        return QStringLiteral("rptDutyTypes");
    case StaffBasicsService::StaffTypes:
        return QStringLiteral("rptStaffType");
    case StaffBasicsService::Designations:
        break;
    }
    // Designations, like any Page value outside the three cases above, falls through to this
    // layout.
    return QStringLiteral("rptDesignations");
}

ReportPages PrepareStaffBasicsList(Database& db, const Session& session,
                                   StaffBasicsService::Page page)
{
    const ReportData data = ReportData::fromSql(db, StaffBasicsService::printSql(page));
    Report report = Report::load(staffBasicsLayout(page));
    // The one PrintReportHeading setting switches both the heading and the logo.
    return PrepareReport(report, data, session.PrintReportHeading, session.PrintReportHeading,
                         session);
}

} // namespace wdx
