/*
 * Builds the Printout for each report button. Each one loads the named layout, fills its rows
 * either straight from a ListQuery's SQL or row by row from a service's results, then sets the
 * layout's criteria captions. Callers pass the result to PrepareReport inside PreviewReport.
 */
#include "ReportPrint.h"

#include "Database.h"

namespace wdx::reports {

namespace {

// Layout plus rows for the reports whose rows come straight from a single query and its
// parameters.
Printout fromQuery(Database& db, const QString& layout, const ListQuery& q)
{
    return {Report::load(layout), ReportData::fromSql(db, q.sql, q.params)};
}

// Puts the first two criteria lines into two captions. QStringList::value gives an empty string
// for a missing index, so fewer than two lines leave a caption blank.
void setLines(Report& r, const QString& first, const QString& second, const QStringList& lines)
{
    r.setCaption(first, lines.value(0));
    r.setCaption(second, lines.value(1));
}

} // namespace

Printout employeesPrintout(Database& db, const StaffCriteria& c)
{
    Printout p = fromQuery(db, QStringLiteral("rptEmployees"), staffReport(c));
    setLines(p.report, QStringLiteral("Label9"), QStringLiteral("Label10"), staffCriteriaLines(c));
    return p;
}

Printout patientsPrintout(Database& db, const PatientCriteria& c)
{
    Printout p = fromQuery(db, QStringLiteral("rptPatients"), patientReport(db, c));
    setLines(p.report, QStringLiteral("Label9"), QStringLiteral("Label10"),
             patientCriteriaLines(c));
    return p;
}

Printout consultantSummaryPrintout(Database& db, const SummaryCriteria& c)
{
    // The rows are added one at a time, so the four values in each addRow must follow the column
    // order set just below.
    Printout p{Report::load(QStringLiteral("rptConsulAcc")), {}};
    p.data.columns = {QStringLiteral("A1"), QStringLiteral("Details"), QStringLiteral("Nbr"),
                      QStringLiteral("Amount")};
    for (const SummaryRow& r : consultantSummary(db, c))
        p.data.addRow({r.heading, r.details, r.count, r.amount});
    // The captions come from a separate heading query, not from the rows.
    const SummaryHeading h = summaryHeading(db, c);
    p.report.setCaption(QStringLiteral("Label11"),
                        QStringLiteral("Registrations : ") + h.registrations);
    p.report.setCaption(QStringLiteral("Label1"), h.consultant);
    p.report.setCaption(QStringLiteral("Label2"), h.period);
    return p;
}

Printout testDetailsPrintout(Database& db, const LabCriteria& c)
{
    Printout p = fromQuery(db, QStringLiteral("rptTestDetails"), testDetails(db, c));
    p.report.setCaption(QStringLiteral("Label6"), labDoctorLine(c));
    p.report.setCaption(QStringLiteral("Label15"), labPeriodLine(c));
    return p;
}

Printout testSummaryPrintout(Database& db, const LabCriteria& c, const QImage& chart)
{
    Printout p{Report::load(QStringLiteral("rptTestSummary")), {}};
    // Each addRow below gives eight values in this column order.
    p.data.columns = {QStringLiteral("SrNo"), QStringLiteral("Code"),   QStringLiteral("NAME"),
                      QStringLiteral("Male"), QStringLiteral("Female"), QStringLiteral("STTL"),
                      QStringLiteral("MPer"), QStringLiteral("FPer")};
    for (const TestSummaryRow& r : testSummary(db, c))
        p.data.addRow({r.serial, r.code, r.name, r.male, r.female, r.male + r.female, r.malePercent,
                       r.femalePercent});
    p.report.setCaption(QStringLiteral("Label6"), labDoctorLine(c));
    p.report.setCaption(QStringLiteral("Label15"), labPeriodLine(c, true));
    // The chart image goes into the layout's Image2 picture.
    p.report.setImage(QStringLiteral("Image2"), chart);
    return p;
}

Printout patientTestsPrintout(Database& db, const LabCriteria& c)
{
    // One row per patient, each pairing the patient with the text of their tests.
    Printout p{Report::load(QStringLiteral("rptTestDetails2")), {}};
    p.data.columns = {QStringLiteral("PRNo"), QStringLiteral("PID"), QStringLiteral("PName"),
                      QStringLiteral("TestConducted")};
    for (const PatientTests& r : patientTests(db, c))
        p.data.addRow({r.prno, r.pid, r.name, r.tests});
    p.report.setCaption(QStringLiteral("Label6"), labDoctorLine(c));
    p.report.setCaption(QStringLiteral("Label15"), labPeriodLine(c));
    return p;
}

} // namespace wdx::reports
