/*
 * Decides which dashboard tiles a user's rights allow and reads their figures. Each tile maps to a
 * screen target, its rights are checked through the menu table as the menu checks them, and the
 * command it opens is that menu entry's command. refresh sets the shown flags first, then reads
 * only the shown tiles inside one read transaction, and builds the chart's day-by-day lists.
 */
#include "Dashboard.h"

#include "AccountSessions.h"
#include "Database.h"
#include "ItemCatalogue.h"
#include "Ledger.h"
#include "PointStockCard.h"
#include "RightsService.h"
#include "ScreenRegistry.h"
#include "Session.h"

namespace wdx {

namespace {

// The menu item that opens a screen, and the menu it sits in.
const MenuEntry* menuEntryFor(const QString& target)
{
    // The menu table is built once on first use; the pointers returned point into this static
    // list. With duplicate targets the first entry wins.
    static const QList<MenuEntry> table = menuTable();
    for (const MenuEntry& e : table)
        if (e.command.target == target)
            return &e;
    return nullptr;
}

// No menu entry for the target, including an empty target, means not allowed. A menu missing from
// the enabled map counts as enabled.
bool menuAllows(const QString& target, const RightsTable& rights)
{
    const MenuEntry* e = menuEntryFor(target);
    if (!e || !e->command.right.allows(rights))
        return false;
    // A menu the rights leave disabled refuses its items too.
    return ApplyMenuRights(rights).enabled.value(e->menu, true);
}

// Only the salary tile depends on the figures; with default figures it opens GenerateSalary, which
// is why tileAllowed checks both salary commands itself.
QString tileTarget(Tile tile, const DashboardFigures& f)
{
    switch (tile) {
    case Tile::Registrations:
        return ScreenId::Reception;
    case Tile::Beds:
        return ScreenId::Admission;
    case Tile::Sessions:
        return ScreenId::Sessions;
    case Tile::Lab:
        return ScreenId::TestResults;
    case Tile::Pharmacy:
        return ScreenId::StockPositions;
    case Tile::Salary:
        // A month not generated yet is generated; a generated one is paid.
        return f.salary.generated ? ScreenId::SalaryPayments : ScreenId::GenerateSalary;
    }
    return {};
}

} // namespace

// A tile whose target has no menu entry gets a default Command.
Command Dashboard::command(Tile tile, const DashboardFigures& figures)
{
    const MenuEntry* e = menuEntryFor(tileTarget(tile, figures));
    return e ? e->command : Command{};
}

bool Dashboard::tileAllowed(Tile tile, const RightsTable& rights)
{
    if (tile == Tile::Salary)
        return menuAllows(ScreenId::GenerateSalary, rights) ||
               menuAllows(ScreenId::SalaryPayments, rights);
    return menuAllows(tileTarget(tile, {}), rights);
}

bool Dashboard::registrationsLineAllowed(const RightsTable& rights)
{
    return rights.has(2, Flag::Rvw);
}

bool Dashboard::cashLineAllowed(const RightsTable& rights)
{
    return rights.has(1, Flag::Rvw);
}

// True if any tile or either chart line is allowed.
bool Dashboard::anythingAllowed(const RightsTable& rights)
{
    for (int t = 0; t < TileCount; ++t)
        if (tileAllowed(Tile(t), rights))
            return true;
    return registrationsLineAllowed(rights) || cashLineAllowed(rights);
}

DashboardFigures Dashboard::refresh(Database& db, const QDate& today, const RightsTable& rights)
{
    DashboardFigures f;
    f.today = today;
    for (int t = 0; t < TileCount; ++t)
        f.shown[t] = tileAllowed(Tile(t), rights);
    f.chartRegistrations = registrationsLineAllowed(rights);
    f.chartCash = cashLineAllowed(rights);

    // The services that need a session read nothing from it but the connection.
    Session session;
    session.MainConnection = &db;
    // Every figure from one snapshot; the snapshot ends with this function.
    ReadTransaction read(db);

    if (f.isShown(Tile::Registrations)) {
        f.registrations = registrationsByDepartment(db, today);
        for (const DepartmentCount& d : std::as_const(f.registrations))
            f.registrationsTotal += d.count;
    }
    if (f.isShown(Tile::Beds))
        f.beds = bedsByRoomType(db);
    if (f.isShown(Tile::Sessions)) {
        AccountSessions sessions(db, session);
        // Sections from Reception through Pharmacy are tried in turn; a counter with no open
        // session is left out.
        for (int section = Counter::Reception; section <= Counter::Pharmacy; ++section)
            if (const auto open = sessions.openSession(section))
                f.sessions.append({section, open->SecName.trimmed(), open->SNID,
                                   Money::fromDouble(sessions.sessionCash(section, open->SNID))});
    }
    if (f.isShown(Tile::Lab)) {
        // addDays(1 - LabDays) starts the window six days back, so seven days including today
        // count. Without an oldest invoice the age is 0.
        f.lab = awaitingResults(db, today.addDays(1 - LabDays), today);
        f.labOldestDays = f.lab.oldest.isValid() ? int(f.lab.oldest.daysTo(today)) : 0;
    }
    if (f.isShown(Tile::Pharmacy)) {
        f.storeAtMinimum = ItemCatalogue::itemsAtMinimum(db);
        f.pointsAtMinimum = PointStockCard::itemsAtMinimum(db);
        f.expiry = batchesByExpiry(db, today);
    }
    // The salary tile is read when shown; its month's state also decides what it opens.
    f.salaryMonth = Payroll::monthText(today);
    if (f.isShown(Tile::Salary))
        f.salary = Payroll(db, session).monthState(f.salaryMonth);

    if (f.chartRegistrations || f.chartCash) {
        // addDays(1 - ChartDays) starts thirteen days back, giving fourteen days including today.
        const QDate from = today.addDays(1 - ChartDays);
        const QHash<QDate, qint64> registered =
            f.chartRegistrations ? registrationsPerDay(db, from, today) : QHash<QDate, qint64>();
        const QHash<QDate, Money> cash =
            f.chartCash ? AccountSessions::cashPerDay(db, from, today) : QHash<QDate, Money>();
        // The three lists stay index-aligned: a day without rows, or a line the rights hide, gets
        // 0 or a default Money.
        for (QDate d = from; d <= today; d = d.addDays(1)) {
            f.days.append(d);
            f.registrationsPerDay.append(registered.value(d, 0));
            f.cashPerDay.append(cash.value(d));
        }
    }
    return f;
}

} // namespace wdx
