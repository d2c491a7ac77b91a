#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace wdx {

class Database;

// What the stock document screens look up while a card or note is entered. Searches match the
// code exactly or the start of the name in any case; every value is bound.
namespace stocklookup {

// Catalogue items: Code, Name, Retail, CDisc, Cost, TP, Stax, Disc, Qty (store packs), by name.
QList<QVariantMap> storeItems(Database& db, const QString& text);
// The item a scanned barcode names (the whole scanned text is the barcode); empty when none.
QString itemCodeByBarcode(Database& db, const QString& barcode);
// The catalogue item of a scanned barcode with storeItems' columns; none when no item has it.
std::optional<QVariantMap> scannedStoreItem(Database& db, const QString& barcode);
// The point's item of a scanned barcode with pointItems' columns; none when the point lacks it.
std::optional<QVariantMap> scannedPointItem(Database& db, const QString& barcode, int point);
// "No item has the barcode <x>." (title "Barcode").
QString unknownBarcodeText(const QString& barcode);

// Items a point holds: Code, Name, Retail, Qty (packs), Units, by name.
QList<QVariantMap> pointItems(Database& db, const QString& text, int point);
// Items a point holds with their stock in units: Code, Name, Retail, Cost, Stax, QtyUnits,
// Pack, Location, by name.
QList<QVariantMap> pointItemsInUnits(Database& db, const QString& text, int point);
// The point's items of the same generic name as `code`: Code, Name, Retail, Cost, Stax, Qty.
QList<QVariantMap> sameGenericAtPoint(Database& db, const QString& code, int point);
// Items of the same generic name as `code`: Code, Name, Retail, Cost, Stax, Qty, by name.
QList<QVariantMap> sameGeneric(Database& db, const QString& code);
// Suppliers by code or the start of the name: SID, Name, Address, Balance.
QList<QVariantMap> suppliers(Database& db, const QString& text);
// Makers by the start of the name: ID, Name, Address.
QList<QVariantMap> makers(Database& db, const QString& text);
// Every maker as the "Company" drop-downs list them: ID, Name, by name.
QList<QPair<int, QString>> makerEntries(Database& db);

struct BatchStock {
    QString batch;
    qint64 packs = 0;
    qint64 units = 0;
    QString expiry; // as stored, "MMM-yyyy"
};
// The item's batches with stock in the main store, in the order they arrived.
QList<BatchStock> storeBatches(Database& db, const QString& code);
// The item's batches with stock at a point, in the order they arrived there.
QList<BatchStock> pointBatches(Database& db, const QString& code, int point);
// A batch the store already knows: its expiry ("MMM-yyyy") and retail price.
struct KnownBatch {
    QString expiry;
    double retail = 0;
};
std::optional<KnownBatch> knownBatch(Database& db, const QString& code, const QString& batch);
// Status bar panels for the batches: batch : packs : expiry (with the loose units at a point).
QStringList batchPanels(const QList<BatchStock>& batches, bool withUnits, int max = 7);

// The issue points as the note's drop-down lists them: IssID, IssName.
QList<QPair<int, QString>> issuePoints(Database& db);

} // namespace stocklookup
} // namespace wdx
