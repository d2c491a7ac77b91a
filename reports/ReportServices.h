#pragma once

#include "ListQuery.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace wdx {
class Database;
}

// The read-only services behind the two "Reports" screens: criteria in, bound queries or rows
// out. Dates are bound as dates and date ranges include both ends.
namespace wdx::reports {

// A closed range of days; none means "all time".
struct Period {
    QDate from, to;
};

// Entries of the drop-down lists: "number      name".
ListQuery categoriesList();
ListQuery typesList(qint64 category);
ListQuery designationsList(qint64 type);
ListQuery consultantsList();

// "Employees" -------------------------------------------------------------------------------

enum class StaffStatus { OnJob, Left, All };

struct StaffCriteria {
    QString category, type, designation; // the chosen entries, empty when blank
    StaffStatus status = StaffStatus::OnJob;
};

ListQuery staffGrid(const StaffCriteria& c);
ListQuery staffReport(const StaffCriteria& c);
// "Label9" and "Label10" of the report's heading.
QStringList staffCriteriaLines(const StaffCriteria& c);

// "Patients" --------------------------------------------------------------------------------

struct PatientCriteria {
    QString consultant; // the chosen entry, empty when blank
    QDate from, to;
    QString name; // a piece of the patient's name
};

// The grid a page at a time, in registration order: `limit` rows after the registration
// serial `after` (0 from the start); the serial is the query's last column.
ListQuery patientGrid(Database& db, const PatientCriteria& c, int limit = 200, qint64 after = 0);
qint64 patientCount(Database& db, const PatientCriteria& c);
ListQuery patientReport(Database& db, const PatientCriteria& c);
QStringList patientCriteriaLines(const PatientCriteria& c);

// "Consultant Summary" ----------------------------------------------------------------------

enum class SummaryKind { All, LabTests, SpecialDiagnostics };

struct SummaryCriteria {
    SummaryKind kind = SummaryKind::All;
    QString consultant;           // entry when "Consultant" is ticked, else empty
    std::optional<Period> period; // when "Use Date" is ticked
};

struct SummaryRow {
    QString heading; // 'Fee', 'OPD', 'Lab Tests', 'X-Ray', 'Special Diagnostics'
    QString details;
    qint64 count = 0;
    double amount = 0;
};

// The summary's rows, grouped under their headings in heading order, each group's rows in the
// order they were counted; rows of amount 0 are dropped.
QList<SummaryRow> consultantSummary(Database& db, const SummaryCriteria& c);

struct SummaryHeading {
    QString registrations; // "Label11"
    QString consultant;    // "Label1"
    QString period;        // "Label2"
};
SummaryHeading summaryHeading(Database& db, const SummaryCriteria& c);

// " Lab Test Reports" -----------------------------------------------------------------------

// The code of a test-list entry "CODE   (Name)".
QString testCode(const QString& entry);
QString testEntry(const QString& code, const QString& name);
ListQuery testsList();

struct LabCriteria {
    QString consultant; // entry when "Consultant" is ticked
    std::optional<Period> period;
    QStringList tests; // entries chosen while "Select Tests" is ticked
};

// One category of a bar chart and its values (one per series).
struct ChartBar {
    QString category;
    QList<double> values;
};

// Male and female counts per test, after the dummy first category 'A'.
QList<ChartBar> labChart(Database& db, const LabCriteria& c);

struct TestSummaryRow {
    QString code, name;
    qint64 male = 0, female = 0;
    QString malePercent, femalePercent; // "60%"; empty when nobody was counted
    qint64 serial = 0;
};
QList<TestSummaryRow> testSummary(Database& db, const LabCriteria& c);

// "Detailed Report" (the test choice does not apply).
ListQuery testDetails(Database& db, const LabCriteria& c);

struct PatientTests {
    QString prno;
    qint64 pid = 0;
    QString name;
    QString tests; // names in date order, separated by commas, at most 1000 characters
};
QList<PatientTests> patientTests(Database& db, const LabCriteria& c);

// "Label6" and "Label15" of the lab reports; the summary's second line mentions the choice.
QString labDoctorLine(const LabCriteria& c);
QString labPeriodLine(const LabCriteria& c, bool summary = false);

// Chart tabs --------------------------------------------------------------------------------

// Months with rows, "yyyy-MM" in time order.
QStringList testChartMonths(Database& db);
QStringList specialChartMonths(Database& db);
QStringList revenueChartMonths(Database& db);
QList<int> patientChartYears(Database& db);

// A month as the range of its days.
Period monthPeriod(const QString& month);

QList<ChartBar> testChart(Database& db, const QString& month);
QList<ChartBar> specialChart(Database& db, const QString& month);
QList<ChartBar> patientChart(Database& db, int year);
// Revenue per consultant for the month, or all months when `month` is empty.
QList<ChartBar> revenueChart(Database& db, const QString& month);

} // namespace wdx::reports
