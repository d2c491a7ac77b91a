#pragma once

#include "ListQuery.h"
#include "PharmacyPrint.h"

#include <QDate>
#include <QString>
#include <optional>

namespace wdx {

class Database;
class RightsTable;

// The "STOCK REPORTING" screen without widgets: present stock, the movement lists of a period
// and the quantity positions of one item. Everything here only reads; stored quantities are
// kept right by every save, in its own transaction.
namespace stockreport {

// The pharmacy's rights section.
inline constexpr int kStockSection = 7;

// Main store (point 0) or an issue point, and a maker (-1: every maker).
struct StockFilter {
    int point = 0;
    QString pointName;
    int maker = -1;
    QString makerName; // as the drop-down shows it
};

// "Present Report": the rows of the main store (rptStock) or of a point (rptStockIssued).
ListQuery presentStock(const StockFilter& filter);
PharmacyPrintout presentStockPrintout(const StockFilter& filter);
// Who may see the present stock and the issue lists of a section: the main store and the
// purchases follow the stock section's RRPt, point 1 its RK, point 2 the laboratory's RRPt,
// point 3 the collection point's RRPt; no other point.
bool maySeeSection(const RightsTable& rights, int point);

// The six movement lists of a period.
enum class MovementList { Issue, IssueReturn, Purchase, PurchaseReturn, Sale, SaleReturn };
struct MovementFilter {
    StockFilter stock; // point: issues and issue returns only
    QDate from, to;
    QString code; // empty: every item
};
ListQuery movementList(MovementList list, const MovementFilter& filter);
PharmacyPrintout movementPrintout(MovementList list, const MovementFilter& filter);

// The quantity position of one item in the main store from `from` to `to`: the opening row
// (dated `from`), then every purchase, issue, issue return and purchase return of the period
// by date and document number, with a running balance. Columns id, Dat, A1 (type), NBR,
// Details, A2 (in), B2 (out), C2 (balance). None for an unknown item.
std::optional<ListQuery> storePosition(Database& db, const QString& code, const QDate& from,
                                       const QDate& to);
std::optional<PharmacyPrintout> storePositionPrintout(Database& db, const QString& code,
                                                      const QDate& from, const QDate& to);

// The quantity position of one item at a point over all dates: the opening row, issues to the
// point, issue returns from it and consumption there; at point 1 also sales and sale returns.
// Columns id, Dat, A1, NBR, Details, A2/B2 (packs/units in), C2/D2 (packs/units out). None
// when the point does not keep the item.
std::optional<ListQuery> pointPosition(Database& db, const QString& code, int point);
struct PointClosing {
    qint64 packs = 0, units = 0;
};
// What the point holds of the item as stored (the position's closing line).
PointClosing pointClosing(Database& db, const QString& code, int point);
std::optional<PharmacyPrintout> pointPositionPrintout(Database& db, const QString& code, int point);

// The item's name, empty when unknown.
QString itemName(Database& db, const QString& code);

} // namespace stockreport
} // namespace wdx
