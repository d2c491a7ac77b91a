#pragma once

#include "Problem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace wdx {

class Database;

// The movement a document line records; it decides which places the line moves stock in.
enum class Movement { Purchase, PurchaseReturn, Issue, IssueReturn, Sale, SaleReturn, Consumption };

// One saved line of a stock document as the stock model sees it.
struct StockLine {
    Movement movement = Movement::Sale;
    int line = 0; // the line's number on the document, for messages
    QString code;
    QString batch;
    int point = 0; // issue point of issues, issue returns and consumption; sales are at point 1
};

// A line that leaves a place below zero, with what the place would hold.
struct Shortage {
    enum class Place { StoreBatch, PointItem, PointBatch };
    int line = 0;
    QString code;
    QString batch;
    int point = 0;
    Place place = Place::StoreBatch;
    qint64 packs = 0; // store: paid + bonus packs; point: whole packs
    qint64 units = 0; // point: loose units
};

// Progress of a long refresh: steps done of total.
using StockProgress = std::function<void(int done, int total)>;

// The stock model every pharmacy document goes through. Quantity rows are created when absent
// under their unique keys (two workstations creating the same row both succeed), and the
// document's save calls settle() inside its own transaction after writing its lines.
class StockModel {
public:
    explicit StockModel(Database& db) : m_db(db) {}

    // A store batch of an item; its serial is the next within the item. Null prices are the
    // item's own.
    void ensureBatch(const QString& code, const QString& batch, const QString& expDate = {},
                     const QVariant& retail = {}, const QVariant& tp = {});
    // The item's row at a point, with the item's name, packing and prices, one unit to a pack.
    void ensurePointItem(const QString& code, int point);
    // A batch of the item at a point; its serial is the next within the item and point.
    void ensurePointBatch(const QString& code, const QString& batch, int point);

    // Locks the quantity rows the lines touch (always in the same order, so two documents
    // never wait on each other), recomputes them from the movements and returns every line
    // that leaves a store batch, a point item or a point batch below zero. The caller rolls
    // back when the list is not empty.
    QList<Shortage> settle(const QList<StockLine>& lines);
    // Locks the items' store rows in code order (PostgreSQL). Every stock document takes these
    // locks first, before it writes a line or creates a quantity row: every other row it locks
    // or creates is keyed by one of these items, so two documents naming the same items queue
    // on the first of them instead of deadlocking further on.
    void lockItems(const QStringList& codes);
    // The message for a refused document, naming each short line.
    static Problem shortageProblem(const QList<Shortage>& shortages);

    // Every stored quantity of the main store (items, then batches), set-based, in one
    // transaction.
    void refreshStore(const StockProgress& progress = {});
    // Every stored quantity at one point (items, then batches); point 0 refreshes all points.
    void refreshPoint(int point, const StockProgress& progress = {});

private:
    Database& m_db;
};

// lockItems over the codes of a document's lines.
template <class Lines> void lockItemsOf(Database& db, const Lines& lines)
{
    QStringList codes;
    for (const auto& l : lines)
        codes.append(l.code.trimmed());
    StockModel(db).lockItems(codes);
}

} // namespace wdx
