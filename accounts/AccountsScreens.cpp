#include "AccountsScreens.h"

#include "AccountHeadsScreen.h"
#include "AccountsReportScreens.h"
#include "ChargesScreens.h"
#include "GeneralVoucherScreen.h"
#include "ManagementViewScreen.h"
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
    registry.add(ScreenId::GeneralVoucher, [](Database& db, Session& s) -> QWidget* {
        return new GeneralVoucherScreen(db, s);
    });
    registry.add(ScreenId::CashTransactions, [](Database& db, Session& s) -> QWidget* {
        return new CashTransactionsScreen(db, s);
    });
    registry.add(ScreenId::TrialBalance, [](Database& db, Session& s) -> QWidget* {
        return new TrialBalanceScreen(db, s);
    });
    registry.add(ScreenId::IncomeStatement, [](Database& db, Session& s) -> QWidget* {
        return new StatementScreen(db, s, StatementScreen::Kind::IncomeStatement);
    });
    registry.add(ScreenId::BalanceSheet, [](Database& db, Session& s) -> QWidget* {
        return new StatementScreen(db, s, StatementScreen::Kind::BalanceSheet);
    });
    registry.add(ScreenId::ManagementSection, [](Database& db, Session& s) -> QWidget* {
        return new ManagementViewScreen(db, s);
    });
}

} // namespace wdx
