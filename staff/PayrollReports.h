#pragma once

#include "Payroll.h"
#include "ReportPages.h"

namespace wdx {

class Database;
struct Session;

// The payroll printouts, hospital heading and logo on. Each throws ReportError or DbError;
// empty pages when there is nothing to print.

// "S ALARY SHEET" of one month, headed "Salary Details for the Month of : " + month.
ReportPages PrepareSalarySheet(Database& db, const Session& session, const QString& month);
// The same sheet over "Salary Reporting"'s filters, headed by the filters.
ReportPages PrepareSalaryReport(Database& db, const Session& session,
                                const SalaryReportFilter& filter);
// The standing pay record of an employee.
ReportPages PreparePaySlip(Database& db, const Session& session, qint64 eid);
// One employee's month with the photograph and the sums over all of the employee's months.
ReportPages PrepareSalarySlip(Database& db, const Session& session, qint64 eid,
                              const QString& month);
// The advances and recoveries of an employee, headed "Employee : " + id + " / " + name.
ReportPages PrepareAdvancePayments(Database& db, const Session& session, qint64 eid,
                                   const QString& name);

} // namespace wdx
