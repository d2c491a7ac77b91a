#pragma once

#include "ReportPages.h"
#include "StaffBasicsService.h"

#include <QImage>

namespace wdx {

class Database;
struct Session;

// The employee record ("Employee Information", with the photograph, hospital heading and logo
// on); throws ReportError or DbError. Empty pages when the employee is not in QStaffMain.
ReportPages PrepareEmployeeInformation(Database& db, const Session& session, qint64 eid);
// The sql the employee record prints from (one parameter: EID).
QString employeeInformationSql();

// The employee's photograph as stored; null when there is none.
QImage StaffPhotograph(Database& db, qint64 eid);

// The list of one "Staff Basics" page, heading and logo as the session's report setting says.
ReportPages PrepareStaffBasicsList(Database& db, const Session& session,
                                   StaffBasicsService::Page page);
QString staffBasicsLayout(StaffBasicsService::Page page);

} // namespace wdx
