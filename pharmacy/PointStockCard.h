#pragma once

#include "ListQuery.h"
#include "Problem.h"
#include "StockModel.h"

#include <QList>
#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// What the issue-point card holds.
struct PointItemFields {
    QString code;
    QString name;
    QString packing;
    QString retail;
    QString cost;
    QString stax;
    QString presentQty; // shown only
    QString minQty;
    QString location;
    QString pack; // "Units in one Pack:"
};

// An issue point the user may work with, as the drop-down lists it ("1     Pharmacy").
struct PointChoice {
    int id = 0;
    QString entry;
};

// The issue-point "Stock Card": per-point settings of an item (pack size, minimum quantity,
// location), the point's lists, its refresh and reports.
class PointStockCard {
public:
    PointStockCard(Database& db, Session& session);

    // Opening: null minimum quantities at the points become 0.
    void open();
    // Points by the user's rights: 1 with 7.RE and 7.RF, 2 with 5.REDT and 5.Rdlt, 3 with
    // 6.RSav and 6.REDT.
    QList<PointChoice> points() const;
    bool mayUse(int point) const;

    // Enter in "Item Code:" at a point; none when the point has no row of the item.
    std::optional<PointItemFields> load(int point, const QString& code);
    // "Units in one Pack:" is locked while loose units of the item are recorded: sold or
    // returned anywhere, consumed or opened at the point, or held there (item or batch rows).
    bool packLocked(int point, const QString& code) const;

    std::optional<Problem> CHK(PointItemFields& fields) const;
    // Saves pack size, minimum quantity and location of an existing row (a point receives an
    // item's row from its first issue); a changed pack size under a lock is refused.
    std::optional<Problem> save(int point, PointItemFields& fields);

    ListQuery list(int point, const QString& nameContains) const;
    ListQuery minimumList(int point, const QString& nameContains) const;
    static QStringList editableColumns();
    std::optional<Problem> editCell(int point, const QString& code, const QString& column,
                                    const QString& value);
    std::optional<Problem> setMinimum(int point, const QString& code, const QString& value);

    std::optional<Problem> refreshQuantity(int point, const StockProgress& progress = {});

    struct Printout {
        QString title;
        ListQuery query;
    };
    std::optional<Problem> reportRefusal(int point) const;
    Printout report(int point, const QString& pointName) const;
    Printout minimumReport(int point) const;
    // Items at or below their minimum at any issue point, among those with a minimum set.
    static qint64 itemsAtMinimum(Database& db);
    Printout orderReport(int point) const;

private:
    Database& m_db;
    Session& m_session;
    QString m_loaded;
    int m_loadedPoint = 0;
    QString m_loadedPack;
};

} // namespace wdx
