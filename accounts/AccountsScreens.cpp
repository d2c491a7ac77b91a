/*
 * Connects each accounts ScreenId to a factory that receives the database and session and returns
 * the window the frame should show. Most factories construct a screen and return it.
 * PartyLedgerScreen and StatementScreen are each used for several menu entries, chosen by a kind
 * argument. Two factories return nullptr on purpose. The trial balance opens its own modal dialog.
 * The supplier balances factory returns its print preview, or nullptr after reporting a failure.
 */
#include "AccountsScreens.h"

#include "AccountHeadsScreen.h"
#include "AccountsReportScreens.h"
#include "ChargesScreens.h"
#include "GeneralVoucherScreen.h"
#include "ManagementViewScreen.h"
#include "PartyLedgerScreen.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "ScreenRegistry.h"
#include "Session.h"

#include <QApplication>
#include <QPrintPreviewDialog>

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
        // A modal dialog over the frame, not a child window: the command has done its work.
        TrialBalanceScreen::openModal(db, s, QApplication::activeWindow());
        return nullptr;
    });
    registry.add(ScreenId::IncomeStatement, [](Database& db, Session& s) -> QWidget* {
        return new StatementScreen(db, s, StatementScreen::Kind::IncomeStatement);
    });
    registry.add(ScreenId::BalanceSheet, [](Database& db, Session& s) -> QWidget* {
        return new StatementScreen(db, s, StatementScreen::Kind::BalanceSheet);
    });
    registry.add(ScreenId::Expenses, [](Database& db, Session& s) -> QWidget* {
        // Expenses, supplier and bank ledgers share one screen class; only PartyKind differs.
        return new PartyLedgerScreen(db, s, PartyKind::Expense);
    });
    registry.add(ScreenId::SupplierLedger, [](Database& db, Session& s) -> QWidget* {
        return new PartyLedgerScreen(db, s, PartyKind::Supplier);
    });
    registry.add(ScreenId::BankLedger, [](Database& db, Session& s) -> QWidget* {
        return new PartyLedgerScreen(db, s, PartyKind::Bank);
    });
    // "Supplier Balances" is a printout only: its preview is the window the menu opens.
    registry.add(ScreenId::SupplierBalances, [](Database& db, Session& s) -> QWidget* {
        try {
            // The printout is built from the database before any window exists, so a query failure
            // throws here and nothing opens.
            AccountsPrintout p = PartyLedger::supplierBalances(db);
            // The pages are held through a shared pointer to const, so the preview can keep them
            // alive after this lambda returns.
            auto pages = std::make_shared<const ReportPages>(
                PrepareReport(p.report, p.data, p.withHeading, p.withLogo, s));
            return PreviewReport(pages, s.DefaultPrinterName);
        } catch (const std::exception& e) {
            // The exception text becomes the message and "Supplier Balances" the title; returning
            // nullptr tells the frame there is no window to show.
            Prompt::current().show(Problem::critical(QString::fromUtf8(e.what()),
                                                     QStringLiteral("Supplier Balances")));
            return nullptr;
        }
    });
    registry.add(ScreenId::ManagementSection, [](Database& db, Session& s) -> QWidget* {
        return new ManagementViewScreen(db, s);
    });
}

} // namespace wdx
