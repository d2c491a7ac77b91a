#pragma once

#include "ListQuery.h"
#include "PagedGridModel.h"
#include "PharmacyPrint.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QTime>
#include <optional>

namespace wdx {

class Database;

// The "Purchase Report" and "Sale Report" screens without widgets: the filters become bound
// conditions on the StockPurchase and StockSale views; lists, totals and printouts read them.
namespace tradereport {

// "Purchase" / "Sale", "Purch.Return" / "Return", "All".
enum class Kind { Forward, Return, All };

// A range filter that is on only when its box is ticked.
template <typename T> struct Range {
    bool on = false;
    T from{}, to{};
};

struct PurchaseFilter {
    Range<QDate> dates;
    Range<qint64> cards;
    int maker = -1; // -1: every maker
    QString makerName;
    int supplier = -1;
    QString supplierName;
    QString code; // empty: every item
    QString itemName;
    Kind kind = Kind::All;
    bool summarized = false;
};

struct SaleFilter {
    Range<QDate> dates;
    std::optional<QTime> afterTime; // with the dates: from that time of the first day
    Range<qint64> invoices;
    int maker = -1;
    QString makerName;
    qint64 customer = -1;
    QString customerName;
    QString code;
    QString itemName;
    Kind kind = Kind::All;
};

// The sums under a list, read in one aggregate statement over every row the filter keeps.
struct Totals {
    double net = 0;
    double profit = 0;
    double units = 0; // packs listed (with bonus on purchases)
};

// "&Show List": Dated, Crd, Code, Name, Purch, Disc, NetAmt (detailed, by date, card and line)
// or Code, Name, Purch, NetAmt (summarized, by name), read a page at a time.
KeysetList purchaseList(Database& db, const PurchaseFilter& f);
Totals purchaseTotals(Database& db, const PurchaseFilter& f);
// "&Report": rptPurchRep (detailed) or rptPurchRep2 (summarized) with the filters in the heading.
PharmacyPrintout purchasePrintout(Database& db, const PurchaseFilter& f);

// "&Show List": Dated, InvNo, SType, Code, Name, InvTime, Sale, Unt1, profit, NetAmt by date,
// time, invoice and line; returns are negative, so "All" nets them against the sales.
KeysetList saleList(Database& db, const SaleFilter& f);
Totals saleTotals(Database& db, const SaleFilter& f);
PharmacyPrintout salePrintout(Database& db, const SaleFilter& f);

// The highest card and invoice numbers (the ranges' first upper bounds).
qint64 lastCard(Database& db);
qint64 lastInvoice(Database& db);

// The "Customer" drop-down (patients: PID, PName) or the "Supplier" one (SID, Name), by name.
QList<QPair<qint64, QString>> parties(Database& db, bool customers);

} // namespace tradereport
} // namespace wdx
