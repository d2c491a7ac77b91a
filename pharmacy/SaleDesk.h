#pragma once

#include "BatchExpiryDay.h"
#include "Clock.h"
#include "Money.h"
#include "Problem.h"
#include "WorkingLines.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace wdx {

class Database;
struct Session;

// Sale invoices and sale returns at the pharmacy counter (always issue point 1).
enum class SaleKind { Sale, Return };

// One line of an invoice or a return: whole packs and loose units of one batch.
struct SaleLine {
    int sno = 0;
    QString code;
    QString name;
    QString batch;
    double stp = 0;  // sale price of one pack
    double tp = 0;   // trade price of one pack at point 1
    double cost = 0; // cost of one pack at point 1
    double stax = 0; // sales tax per pack
    double disc = 0; // discount percent on the sale price
    int qty = 0;     // whole packs
    int units = 0;   // loose units
    int pack = 1;    // units in one pack

    // Packs as a real number: 2 packs and 3 units of 10 are 2.3 (never truncated).
    double packs() const;
    qint64 totalUnits() const { return qint64(qty) * pack + units; }
    // (price less Disc % + S.Tax) x packs: the pack price to the cent, then times the packs
    // and units, rounded once to the cent.
    Money netAmount() const;
    double net() const { return netAmount().toDb(); }
    // (price less Disc % - cost) x packs, likewise.
    Money profitAmount() const;
    double profit() const { return profitAmount().toDb(); }

    QVariantMap toWorking() const;
    static SaleLine fromWorking(const QVariantMap& row);
};

// The document being entered: patient, discount, money and lines (entry order, sno 1 first).
struct SaleBill {
    qint64 patient = 0;
    QDate date = Clock::today();
    QString time; // "hh:mm:ss AP" as the screen's clock shows it; now when empty
    QString remarks;
    int discType = 1; // 1 amount, 2 percent
    double disc = 0;
    double received = 0;    // sales only
    int freeId = -1;        // sales only: the consultant the bill is free from
    qint64 fromInvoice = 0; // returns only: the invoice loaded for return, 0 when typed
    QList<SaleLine> lines;
};

// Totals of a bill as the screen shows them and the save stores them.
struct SaleTotals {
    qint64 total = 0;      // sum of the lines' Net, whole
    double discAmount = 0; // the discount in money
    double net = 0;        // "Net Amount"
    double profit = 0;     // the lines' profit
    qint64 returned = 0;   // change: received - net, whole, when both are above 0
    static SaleTotals of(const SaleBill& bill);
};

// What a save gives back: the number the database gave, or why nothing was written.
struct SaleResult {
    qint64 number = 0;
    SaleTotals totals;
    std::optional<Problem> problem;
    bool ok() const { return !problem && number > 0; }
};

// A batch of an item at point 1 with what it holds and when it expires.
struct PointBatch {
    QString batch;
    qint64 qty = 0, units = 0, totalUnits = 0;
    QString expiryText; // as kept on the batch ("MMM-yyyy")
    QDate expiry;       // the last day of the expiry month; null when unknown
    bool expired = false;
    int sno = 0;
};

// The patient's latest registration number, trimmed; empty when never registered.
QString lastRegistration(Database& db, qint64 patient);

// A Yes/No question the desk asks through the screen; true for Yes.
using SaleQuestion = std::function<bool(const Problem& question)>;

// The invoice and return screens without widgets: line checks, working lines, loading an
// invoice for return, and the save. Every check that matters is made again inside the save.
class SaleDesk {
public:
    SaleDesk(Database& db, const Session& session, SaleKind kind);

    SaleKind kind() const { return m_kind; }
    WorkingLines& working() { return m_working; }

    // The item's row at point 1 (pack, prices, stock) filled into a fresh line; none when the
    // point does not keep the item.
    std::optional<SaleLine> pointItem(const QString& code);
    // The batch proposed for an item: a sale takes the batch holding most units, a return the
    // first batch with stock; earliest expiry first among equals.
    QString proposedBatch(const QString& code);
    // The item's batches at point 1, earliest expiry first (unknown expiry last, then by serial).
    QList<PointBatch> pointBatches(const QString& code);
    // The batch's sale price, 0 when unknown.
    double batchRetail(const QString& code, const QString& batch);

    // Checks a line as Enter in Disc does and, when accepted, writes it to the working lines
    // (line `sno`; the first line of a document clears what a former one left). `ask` answers
    // the loss and expiry questions. `fromInvoice` caps a loaded return's lines.
    std::optional<Problem> putLine(const SaleLine& line, const QList<SaleLine>& others,
                                   qint64 patient, const SaleQuestion& ask, qint64 fromInvoice = 0);
    // A scanned barcode at the sale counter: the item at point 1, its earliest-expiring batch
    // that holds stock and has not expired, one pack. A line of the same item and batch among
    // `lines` gains a pack instead. Checked and written as putLine does; an unknown barcode or
    // an item without stock at the point adds nothing. `sno` gets the line's number.
    std::optional<Problem> scanLine(const QString& barcode, const QList<SaleLine>& lines,
                                    qint64 patient, const SaleQuestion& ask, int* sno = nullptr);
    // The line's checks alone (no questions, nothing written).
    std::optional<Problem> checkLine(const SaleLine& line, const QList<SaleLine>& others,
                                     qint64 fromInvoice = 0);
    // The document left unsaved on this workstation by this user.
    SaleBill restore() const;

    // Returns only: a saved invoice copied into the working lines for trimming. The saved
    // invoice is left as it is; the lines take the point's present pack, else the sale's.
    std::optional<Problem> loadInvoiceForReturn(qint64 invoice, SaleBill& bill);

    // A registered patient is needed before a save.
    std::optional<Problem> checkPatient(qint64 patient);
    // The discount's own check: never above the total, never above 100 percent.
    static std::optional<Problem> checkDiscount(const SaleBill& bill);
    // A typed return (no invoice loaded) of the line's batch: never more than all ever sold
    // less all returned; "Less Qty" says what may still come back.
    std::optional<Problem> checkTypedReturnCap(const SaleLine& line);
    // The discount of a return loaded from an invoice: the invoice's discount times the
    // return's total over the invoice's total; the return completing the invoice takes the
    // rest, so the returns together give back exactly what was paid.
    Money returnDiscount(const SaleBill& bill);

    // Saves the bill whole in one transaction, or nothing.
    SaleResult save(const SaleBill& bill);

    // Today's profit of sales less returns (the status bar after a save).
    double dayProfit(const QDate& day);

private:
    std::optional<Problem> checkStock(const SaleLine& line, qint64 fromInvoice);
    std::optional<Problem> checkReturnCap(const SaleLine& line, qint64 invoice,
                                          qint64 returnNumber);

    Database& m_db;
    const Session& m_session;
    SaleKind m_kind;
    WorkingLines m_working;
};

// "The given Batch of item has Qty : b and Units : u. ..." for what a place holds (in units).
Problem saleLessQty(qint64 units, int pack);

} // namespace wdx
