/*
 * Wires the patients module's screens into the frame and gives its master-list screens one shared
 * way to print. registerPatientsScreens hands the registry one factory per screen id, and each
 * factory builds its screen over the database and session it is handed. showMasterListReport
 * checks the report right, loads the layout and runs the list query into a preview. It closes the
 * calling screen only when nothing failed.
 */
#include "PatientsScreens.h"

#include "DepartmentsScreen.h"
#include "HistoryCodingScreen.h"
#include "PrescriptionSettingScreen.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "RoomsBasicsScreen.h"
#include "ScreenRegistry.h"
#include "Session.h"

namespace wdx {

void registerPatientsScreens(ScreenRegistry& registry)
{
    // Each lambda puts off building its screen until the registry calls it.
    registry.add(ScreenId::Departments,
                 [](Database& db, Session& s) -> QWidget* { return new DepartmentsScreen(db, s); });
    registry.add(ScreenId::Rooms,
                 [](Database& db, Session& s) -> QWidget* { return new RoomsBasicsScreen(db, s); });
    registry.add(ScreenId::HistoryCoding, [](Database& db, Session& s) -> QWidget* {
        return new HistoryCodingScreen(db, s);
    });
    registry.add(ScreenId::PrescriptionSetting, [](Database& db, Session& s) -> QWidget* {
        return new PrescriptionSettingScreen(db, s);
    });
}

void showMasterListReport(Screen* screen, const QString& layout, const ListQuery& query)
{
    // Without the report right, no layout is loaded and the screen stays open.
    if (!screen->session().Rights.has(MasterRights::Section, Flag::RRPt)) {
        showProblem(screen, Problem::permissionDenied());
        return;
    }
    try {
        Report report = Report::load(layout);
        const bool heading = screen->session().PrintReportHeading;
        // The same session flag is passed for both the heading and the logo, so they appear or go
        // away together.
        ShowReport(report, query.sql, query.params, heading, heading, screen->session(),
                   screen->window());
    } catch (const ReportError& e) {
        showProblem(screen, Problem::critical(e.text(), QStringLiteral("Report")));
        return;
    } catch (const DbError& e) {
        showProblem(screen, Problem::critical(e.text(), QStringLiteral("Database Error")));
        return;
    }
    // Reached only when neither catch fired. A ReportError or DbError returns early, so the user
    // can try again from the same screen.
    screen->closeScreen();
}

} // namespace wdx
