#pragma once

#include "AdmissionDesk.h"
#include "BatchExpiryDay.h"
#include "Commands.h"
#include "Money.h"
#include "Payroll.h"
#include "Registrations.h"
#include "ResultBench.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace wdx {

class Database;

// The tiles of the morning dashboard, in the order they are shown.
enum class Tile { Registrations, Beds, Sessions, Lab, Pharmacy, Salary };
inline constexpr int TileCount = 6;

// One counter's open cash session.
struct CounterCash {
    int section = 0;
    QString name;
    int snid = 0;
    Money cash;
};

// Everything one refresh read. A tile the rights hide is not read and stays empty; `shown`
// says which were.
struct DashboardFigures {
    QDate today;
    bool shown[TileCount] = {};
    bool isShown(Tile t) const { return shown[int(t)]; }

    QList<DepartmentCount> registrations;
    qint64 registrationsTotal = 0;
    QList<WardBeds> beds;
    QList<CounterCash> sessions;
    AwaitingResults lab;        // invoices of the last 7 days
    int labOldestDays = 0;      // age of the oldest invoice still owing a result
    qint64 storeAtMinimum = 0;  // store items at or below their minimum
    qint64 pointsAtMinimum = 0; // issue-point items at or below their minimum
    ExpiryCounts expiry;
    QString salaryMonth; // this month, "Mar-2026"
    Payroll::MonthState salary;

    // The chart: 14 days ending today, days without rows at 0.
    bool chartRegistrations = false;
    bool chartCash = false;
    QList<QDate> days;
    QList<qint64> registrationsPerDay;
    QList<Money> cashPerDay;
};

// The morning dashboard's figures, each read through the definition its module keeps, in one
// read transaction. No widgets: the main screen's panel shows what this returns.
class Dashboard {
public:
    // Days of the chart, ending today.
    static constexpr int ChartDays = 14;
    // Lab invoices of this many days, today included, count towards the awaiting tests.
    static constexpr int LabDays = 7;

    // The command a tile opens for these figures (the salary tile follows its month's state).
    static Command command(Tile tile, const DashboardFigures& figures = {});
    // A tile shows when the user holds the right of the command it opens, as the menu checks it
    // (the item's right and its menu enabled); the salary tile when either of its commands is.
    static bool tileAllowed(Tile tile, const RightsTable& rights);
    // The chart's lines: registrations with section 2, cash received with section 1.
    static bool registrationsLineAllowed(const RightsTable& rights);
    static bool cashLineAllowed(const RightsTable& rights);
    // Whether anything at all is shown for these rights.
    static bool anythingAllowed(const RightsTable& rights);

    // Reads the figures of every tile the rights allow, and the chart's allowed lines.
    static DashboardFigures refresh(Database& db, const QDate& today, const RightsTable& rights);
};

} // namespace wdx
