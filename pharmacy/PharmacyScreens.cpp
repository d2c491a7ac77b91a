#include "PharmacyScreens.h"

#include "AdditinSectionScreen.h"
#include "GenericsScreen.h"
#include "PointStockCardScreen.h"
#include "PurchaseScreen.h"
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
}

} // namespace wdx
