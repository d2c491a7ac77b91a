/*
 * Registers one factory per pharmacy screen id, and each factory builds a new widget on the
 * database and session the registry passes in. Paired screens share a class and are told apart by
 * a kind argument: purchase and return, issue and return, sale and return, and the five
 * saved-document kinds. Purchase screens are the only ones wired to another screen: they get an
 * accounts opener, but only if the supplier ledger id is registered when the purchase screen is
 * built.
 */
#include "PharmacyScreens.h"

#include "AdditinSectionScreen.h"
#include "ConsumptionScreen.h"
#include "GenericsScreen.h"
#include "IssueScreen.h"
#include "PointStockCardScreen.h"
#include "PurchaseScreen.h"
#include "SaleScreen.h"
#include "SaleViewScreen.h"
#include "SavedDocumentScreen.h"
#include "ScreenRegistry.h"
#include "StockCardScreen.h"
#include "StockReportScreen.h"
#include "TradeReportScreen.h"

namespace wdx {

void registerPharmacyScreens(ScreenRegistry& registry)
{
    registry.add(ScreenId::Items, [](Database& db, Session& s) -> QWidget* {
        return new AdditinSectionScreen(db, s);
    });
    registry.add(ScreenId::Generics,
                 [](Database& db, Session& s) -> QWidget* { return new GenericsScreen(db, s); });
    registry.add(ScreenId::StockCard,
                 [](Database& db, Session& s) -> QWidget* { return new StockCardScreen(db, s); });
    registry.add(ScreenId::IssuedStockCard, [](Database& db, Session& s) -> QWidget* {
        return new PointStockCardScreen(db, s);
    });
    // "A" opens the supplier accounts screen once one is registered.
    const auto purchaseScreen = [&registry](PurchaseKind kind) {
        // The returned factory copies kind but holds the registry by reference, so the registry
        // must outlive every factory made here.
        return [&registry, kind](Database& db, Session& s) -> QWidget* {
            auto* screen = new PurchaseScreen(db, s, kind);
            // This is checked each time a purchase screen is built, not once at registration, so a
            // ledger registered later reaches screens created after it.
            if (registry.has(ScreenId::SupplierLedger))
                screen->setAccountsOpener([&registry, &db, &s](QWidget* from) {
                    // openBeside is given a test that recognises a widget by the object name
                    // "SupplierLedger" and a callback that asks the registry to create that
                    // screen.
                    openBeside(
                        from,
                        [](QWidget* w) {
                            return w && w->objectName() == QStringLiteral("SupplierLedger");
                        },
                        [&] { return registry.create(ScreenId::SupplierLedger, db, s); });
                });
            return screen;
        };
    };
    registry.add(ScreenId::PurchaseInvoice, purchaseScreen(PurchaseKind::Purchase));
    registry.add(ScreenId::PurchaseReturn, purchaseScreen(PurchaseKind::Return));
    registry.add(ScreenId::StockIssue, [](Database& db, Session& s) -> QWidget* {
        return new IssueScreen(db, s, IssueKind::Issue);
    });
    registry.add(ScreenId::IssueReturn, [](Database& db, Session& s) -> QWidget* {
        return new IssueScreen(db, s, IssueKind::Return);
    });
    // These five ids all open SavedDocumentScreen, and only the SavedKind passed to it differs.
    const QList<QPair<QString, SavedKind>> views{
        {ScreenId::PurchaseView, SavedKind::Purchase},
        {ScreenId::PurchaseReturnView, SavedKind::PurchaseReturn},
        {ScreenId::StockIssueView, SavedKind::Issue},
        {ScreenId::IssueReturnView, SavedKind::IssueReturn},
        {ScreenId::StockConsumptionView, SavedKind::Consumption}};
    // Each factory copies its own kind; capturing the loop's binding by reference would leave it
    // dangling once the loop ends.
    for (const auto& [id, kind] : views)
        registry.add(id, [kind](Database& db, Session& s) -> QWidget* {
            return new SavedDocumentScreen(db, s, kind);
        });
    registry.add(ScreenId::StockConsumption,
                 [](Database& db, Session& s) -> QWidget* { return new ConsumptionScreen(db, s); });
    registry.add(ScreenId::StockPositions,
                 [](Database& db, Session& s) -> QWidget* { return new StockReportScreen(db, s); });
    registry.add(ScreenId::PurchaseReports, [](Database& db, Session& s) -> QWidget* {
        return new TradeReportScreen(db, s, TradeReportScreen::Kind::Purchases);
    });
    registry.add(ScreenId::SaleReports, [](Database& db, Session& s) -> QWidget* {
        return new TradeReportScreen(db, s, TradeReportScreen::Kind::Sales);
    });
    registry.add(ScreenId::SaleInvoice, [](Database& db, Session& s) -> QWidget* {
        return new SaleScreen(db, s, SaleKind::Sale);
    });
    registry.add(ScreenId::SaleReturn, [](Database& db, Session& s) -> QWidget* {
        return new SaleScreen(db, s, SaleKind::Return);
    });
    registry.add(ScreenId::InvoiceView, [](Database& db, Session& s) -> QWidget* {
        return new SaleViewScreen(db, s, SaleKind::Sale);
    });
    registry.add(ScreenId::SaleReturnView, [](Database& db, Session& s) -> QWidget* {
        return new SaleViewScreen(db, s, SaleKind::Return);
    });
}

} // namespace wdx
