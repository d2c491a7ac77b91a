#pragma once

#include "Clock.h"
#include "Money.h"
#include "Problem.h"
#include "StockModel.h"
#include "SupplierBalance.h"
#include "WorkingLines.h"

#include <QDate>
#include <optional>

namespace wdx {

class Database;
struct Session;

// Purchase cards and purchase-return cards: the same lines, one direction each.
enum class PurchaseKind { Purchase, Return };

// One line of a purchase or return card.
struct PurchaseLine {
    int sno = 0;
    QString code;
    QString name;
    QString batch;
    QString expiry; // "MMM-yyyy"
    double retail = 0, cdisc = 0, tp = 0, disc = 0, stax = 0;
    int qty = 0, bon = 0;

    // (TP less Disc % + S.Tax) x Qty: the pack price less its discount to the cent, then times
    // the packs; bonus packs add nothing.
    Money netAmount() const;
    double net() const { return netAmount().toDb(); }
    // What one pack cost, bonus packs included.
    double effectiveCost() const;
    QVariantMap toWorking() const;
    static PurchaseLine fromWorking(const QVariantMap& row);
};

struct PurchaseCard {
    int supplier = 0;
    QDate date = Clock::today();
    QString refNo;
    bool onAccount = false; // "On Credit" on a purchase, "On Debit" on a return
    QList<PurchaseLine> lines;
};

// The outcome of a save: the number the database gave, or why nothing was written.
struct SaveResult {
    qint64 number = 0;
    qint64 total = 0;   // purchases: whole-number total posted
    qint64 balance = 0; // purchases: the supplier's balance after the save
    std::optional<Problem> problem;
    bool ok() const { return !problem && number > 0; }
};

// Why a purchase or return line cannot be taken: a discount outside 0-100 %, a quantity of
// 0 or less, negative bonus packs, prices or tax. Nothing when the line is sound.
std::optional<Problem> purchaseLineRefusal(const PurchaseLine& line);

// The "Less Qty" message for a line that asks for more than its place holds.
Problem lessQtyProblem(qint64 available);

// Purchase and purchase-return cards without widgets: working lines, checks and the save.
class PurchaseDesk {
public:
    PurchaseDesk(Database& db, const Session& session, PurchaseKind kind);

    WorkingLines& working() { return m_working; }
    // Header values copied onto every working line after each line.
    void writeHeader(const PurchaseCard& card, qint64 proposedNumber);
    // Adds or replaces a line of the card being entered (checks of the line entry).
    std::optional<Problem> putLine(const PurchaseLine& line, const QList<PurchaseLine>& others);
    // The card being entered on this workstation, restored from its working lines.
    PurchaseCard restore() const;

    // Saves the card whole in one transaction, or nothing.
    SaveResult save(const PurchaseCard& card);

private:
    Database& m_db;
    const Session& m_session;
    PurchaseKind m_kind;
    WorkingLines m_working;
};

// Issue notes (store to a point) and issue-return notes (point to store).
enum class IssueKind { Issue, Return };

struct IssueLine {
    int sno = 0;
    QString code;
    QString name;
    QString batch;
    int qty = 0;
};

struct IssueNote {
    int point = 0;
    QDate date = Clock::today();
    QList<IssueLine> lines;
};

class IssueDesk {
public:
    IssueDesk(Database& db, const Session& session, IssueKind kind);

    WorkingLines& working() { return m_working; }
    std::optional<Problem> putLine(const IssueLine& line, const QList<IssueLine>& others,
                                   int point);
    IssueNote restore() const;
    // A saved purchase card's lines (paid + bonus packs) on a new issue note for point 1.
    std::optional<Problem> loadPurchaseCard(qint64 card, qint64 proposedNumber);

    SaveResult save(const IssueNote& note);

private:
    Database& m_db;
    const Session& m_session;
    IssueKind m_kind;
    WorkingLines m_working;
};

} // namespace wdx
