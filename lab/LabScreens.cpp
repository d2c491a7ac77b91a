#include "LabScreens.h"

#include "LabTestForm.h"
#include "ResultEntryScreen.h"
#include "ScreenRegistry.h"
#include "TestEntryScreen.h"
#include "TestReportScreen.h"

namespace wdx {

void registerLabScreens(ScreenRegistry& registry)
{
    registry.add(ScreenId::TestEntry,
                 [](Database& db, Session& s) -> QWidget* { return new TestEntryScreen(db, s); });
    registry.add(ScreenId::LabReception,
                 [](Database& db, Session& s) -> QWidget* { return new LabTestForm(db, s); });
    registry.add(ScreenId::TestResults,
                 [](Database& db, Session& s) -> QWidget* { return new ResultEntryScreen(db, s); });
    registry.add(ScreenId::TestReporting,
                 [](Database& db, Session& s) -> QWidget* { return new TestReportScreen(db, s); });
}

} // namespace wdx
