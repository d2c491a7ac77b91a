/*
 * Registers the staff module's screens with the ScreenRegistry as factories that take a Database
 * and a Session and return a new widget. The registration screen also gets a callback that opens
 * another registered screen next to it. That callback finds the enclosing MDI area and adds the
 * screen as a sub-window, or shows it as a separate window when there is no such area.
 */
#include "StaffScreens.h"

#include "AttendanceScreens.h"
#include "EmployeeRegistrationScreen.h"
#include "PayrollScreens.h"
#include "ScreenRegistry.h"
#include "StaffBasicsScreen.h"
#include "StaffSecurityScreen.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace wdx {

namespace {

// Opens a registered screen in the same frame as the screen asking for it.
void openBeside(const ScreenRegistry& registry, Database& db, Session& session, QWidget* from,
                const QString& id, int page)
{
    // An id the registry cannot create returns null, and then nothing opens.
    QWidget* screen = registry.create(id, db, session);
    if (!screen)
        return;
    // The page reaches the new screen only as the dynamic "page" property.
    screen->setProperty("page", page);
    QMdiArea* area = nullptr;
    // The loop walks up the parents of the asking widget until it reaches the first QMdiArea.
    for (QWidget* w = from; w && !area; w = w->parentWidget())
        area = qobject_cast<QMdiArea*>(w);
    // With no MDI area above it, the screen becomes a free window that deletes itself when closed.
    if (!area) {
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->show();
        return;
    }
    QMdiSubWindow* sub = area->addSubWindow(screen);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(screen->windowTitle());
    const QVariant maximised = screen->property("opensMaximised");
    // The screen opens maximised unless it sets opensMaximised to false explicitly, so an absent
    // property means maximised.
    if (!maximised.isValid() || maximised.toBool())
        sub->showMaximized();
    else
        sub->show();
    area->setActiveSubWindow(sub);
}

} // namespace

void registerStaffScreens(ScreenRegistry& registry)
{
    // The opener lambda holds db and session by reference, along with this registry pointer, so
    // all three must outlive any registration screen it creates.
    const ScreenRegistry* reg = &registry;
    registry.add(ScreenId::StaffRegistration, [reg](Database& db, Session& session) -> QWidget* {
        return new EmployeeRegistrationScreen(
            db, session, [reg, &db, &session](QWidget* from, const QString& id, int page) {
                openBeside(*reg, db, session, from, id, page);
            });
    });
    registry.add(ScreenId::StaffBasics, [](Database& db, Session& session) -> QWidget* {
        return new StaffBasicsScreen(db, session);
    });
    // The payroll screens are registered through their own function, between the basics and
    // holiday screens.
    registerPayrollScreens(registry);
    registry.add(ScreenId::Holidays, [](Database& db, Session& session) -> QWidget* {
        return new HolidaysScreen(db, session);
    });
    registry.add(ScreenId::Attendance, [](Database& db, Session& session) -> QWidget* {
        return new AttendanceScreen(db, session);
    });
    registry.add(ScreenId::StaffSecurity, [](Database& db, Session& session) -> QWidget* {
        return new StaffSecurityScreen(db, session);
    });
}

} // namespace wdx
