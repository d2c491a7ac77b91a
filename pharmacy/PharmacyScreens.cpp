#include "PharmacyScreens.h"

#include "AdditinSectionScreen.h"
#include "GenericsScreen.h"
#include "PointStockCardScreen.h"
#include "PurchaseScreen.h"
#include "SaleScreen.h"
#include "SaleViewScreen.h"
#include "ScreenRegistry.h"
#include "StockCardScreen.h"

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
    registry.add(ScreenId::PurchaseInvoice,
                 [](Database& db, Session& s) -> QWidget* { return new PurchaseScreen(db, s); });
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
