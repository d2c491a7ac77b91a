#include "LabScreens.h"

#include "LabTestForm.h"
#include "ScreenRegistry.h"
#include "TestEntryScreen.h"

namespace wdx {

void registerLabScreens(ScreenRegistry& registry)
{
    registry.add(ScreenId::TestEntry,
                 [](Database& db, Session& s) -> QWidget* { return new TestEntryScreen(db, s); });
    registry.add(ScreenId::LabReception,
                 [](Database& db, Session& s) -> QWidget* { return new LabTestForm(db, s); });
}

} // namespace wdx
