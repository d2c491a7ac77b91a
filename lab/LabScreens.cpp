#include "LabScreens.h"

#include "ConsultantScreen.h"
#include "LabExtraScreen.h"
#include "LabSampleScreen.h"
#include "LabTestForm.h"
#include "ResultEntryScreen.h"
#include "ScreenRegistry.h"
#include "TestEntryScreen.h"
#include "TestReportScreen.h"

namespace wdx {

namespace {

// The consultant's page opens the laboratory's records of its patient read-only: the test
// reports locked to the registration, and the special diagnostics modally.
LabRecordViewers labRecordViewers(Database& db, Session& s)
{
    LabRecordViewers v;
    v.labTests = [&db, &s](QWidget* from, const QString& prNo) {
        auto* screen = static_cast<TestReportScreen*>(openBeside(
            from, [](QWidget*) { return false; },
            [&]() -> QWidget* { return new TestReportScreen(db, s); }));
        screen->lockToRegistration(prNo);
    };
    v.diagnostics = [&db, &s](QWidget* from, const QString& prNo, int tab) {
        auto* screen = new LabExtraScreen(db, s);
        screen->setParent(from, Qt::Dialog);
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->setWindowModality(Qt::ApplicationModal);
        screen->openReadOnly(prNo, tab);
        screen->resize(900, 620);
        screen->show();
    };
    return v;
}

} // namespace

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
    registry.add(ScreenId::LabExtra,
                 [](Database& db, Session& s) -> QWidget* { return new LabExtraScreen(db, s); });
    registry.add(ScreenId::LabCollection,
                 [](Database& db, Session& s) -> QWidget* { return new LabSampleScreen(db, s); });
    // The consultant's page belongs to the patients module; it is registered here because it
    // opens the laboratory's screens.
    registry.add(ScreenId::Consultant, [](Database& db, Session& s) -> QWidget* {
        return new ConsultantScreen(db, s, labRecordViewers(db, s));
    });
}

} // namespace wdx
