#include "AccountsScreens.h"

#include "AccountHeadsScreen.h"
#include "ChargesScreens.h"
#include "ScreenRegistry.h"

namespace wdx {

void registerAccountsScreens(ScreenRegistry& registry)
{
    registry.add(ScreenId::ChartOfAccounts, [](Database& db, Session& s) -> QWidget* {
        return new AccountHeadsScreen(db, s);
    });
    registry.add(ScreenId::SubAccounts, [](Database& db, Session& s) -> QWidget* {
        return new ManageSubAccoutsScreen(db, s);
    });
    registry.add(ScreenId::GeneralCharges, [](Database& db, Session& s) -> QWidget* {
        return new ManageExpensesScreen(db, s);
    });
}

} // namespace wdx
