#pragma once

#include "AccountStatements.h"
#include "ListQuery.h"
#include "PartyLedger.h"
#include "Problem.h"

#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// An expense head or a bank as its page shows it. number 0: the next free one.
struct PartyCard {
    qint64 number = 0; // EHD or BSNO
    QString name;
    // Banks only.
    QString accountNo;
    QString byName;
    QString contact;
};

// The expense heads and the banks: the parties of the expenses and bank ledgers, each kept
// under the entry account of its ledger.
class PartyMasters {
public:
    // kind is PartyKind::Expense or PartyKind::Bank.
    PartyMasters(Database& db, const Session& session, PartyKind kind);

    ListQuery listQuery() const;
    // The list of the voucher pages: "<number>      <name>" by name (banks) or number (heads).
    QString choiceSql() const;
    qint64 proposedNumber() const;
    // The account every head or bank is kept under; 0 when the chart has none.
    int entryAccount() const;

    // A card loaded by double-click (loaded > 0) is changed under its own number; any other
    // card is added, under its number when that is free, else under the next free one. The
    // number stored comes back in card.number.
    std::optional<Problem> save(PartyCard& card, qint64 loaded);
    // The checks before the delete question; remove() makes them again in its transaction.
    std::optional<Problem> checkRemove(qint64 number) const;
    std::optional<Problem> remove(qint64 number);
    // Loading a bank for a change needs the edit right.
    std::optional<Problem> editRight() const;

    AccountsPrintout report() const;

private:
    std::optional<Problem> check(const PartyCard& card, qint64 loaded) const;
    QString table() const;
    QString key() const;

    Database& m_db;
    const Session& m_session;
    PartyKind m_kind;
};

} // namespace wdx
