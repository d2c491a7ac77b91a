#pragma once

#include "Report.h"
#include "ReportData.h"
#include "ReportServices.h"

#include <QImage>

namespace wdx::reports {

// A printout of the report screens, ready for ShowReport or PrepareReport: the layout with its
// criteria captions set and its rows (hospital heading and logo always on).
struct Printout {
    Report report;
    ReportData data;
};

Printout employeesPrintout(Database& db, const StaffCriteria& c);
Printout patientsPrintout(Database& db, const PatientCriteria& c);
// rptConsulAcc: the summary's rows under their headings, each group totalled.
Printout consultantSummaryPrintout(Database& db, const SummaryCriteria& c);
Printout testDetailsPrintout(Database& db, const LabCriteria& c);
// rptTestSummary with `chart` (the lab chart, rendered in memory) in "Image2".
Printout testSummaryPrintout(Database& db, const LabCriteria& c, const QImage& chart);
Printout patientTestsPrintout(Database& db, const LabCriteria& c);

} // namespace wdx::reports
