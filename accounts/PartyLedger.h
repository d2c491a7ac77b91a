#pragma once

#include "AccountStatements.h"
#include "ListQuery.h"
#include "Problem.h"
#include "Voucher.h"

#include <QDate>
#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// The ledgers of one kind of party: expense heads, suppliers and banks. Their vouchers have an
// "entry" side (the party's own account, tagged with the party) and an "against" side (any
// account); they differ only in origin code, the references each line carries and their texts.
enum class PartyKind { Expense, Supplier, Bank };

// "Transaction Type:" of a criteria page: every row, debits only or credits only.
enum class EntryType { All, Debited, Credited };

// Debit and credit totals of a list, summed by the database.
struct PageTotals {
    double debit = 0.0;
    double credit = 0.0;
};

// One row of a statement with its running balance as printed: the whole-number balance, in
// brackets when it is zero or below.
QString runningBalanceText(double balance);

class PartyLedger {
public:
    PartyLedger(Database& db, const Session& session, PartyKind kind);

    PartyKind kind() const { return m_kind; }
    int loc() const;
    // The rights section of the screen: 1 for expenses and banks, 7 for suppliers.
    int rightsSection() const;
    std::optional<Problem> saveRight() const;
    std::optional<Problem> reportRight() const;

    // The account of the entry side: the first account of section 6 (expenses) or 5 (banks) in
    // AccTID order, 104 for suppliers; 0 when there is none.
    int entryAccount() const;
    QString accountTitle(int account) const;

    Voucher& voucher() { return m_voucher; }
    const Voucher& voucher() const { return m_voucher; }

    // An "Expense Entry", "Supplier Entry" or "Bank Entry" line for the party chosen from its
    // list (party 0: none chosen; partyText is the list's entry as shown).
    std::optional<Problem> addEntryLine(qint64 party, const QString& partyText,
                                        const QString& details, double dr, double cr);
    // An "Against Entry" line on the sub account chosen from its list (account 0: none chosen;
    // listEmpty when the list has no entries at all). Supplier lines carry the supplier too.
    std::optional<Problem> addAgainstLine(bool listEmpty, int account, const QString& title,
                                          qint64 party, const QString& partyText,
                                          const QString& details, double dr, double cr);
    // Writes the voucher in one transaction (the voucher service's checks and messages).
    std::optional<Problem> save();

    // The supplier's balance from the ledger, written back into Supplier.Balance.
    qint64 supplierBalance(qint64 supplier);
    // A bank's balance: debits less credits of its rows on the bank account.
    double bankBalance(qint64 bank);

    // Transactions page: party 0 lists every party.
    ListQuery transactions(const QDate& from, const QDate& to, qint64 party) const;
    PageTotals transactionTotals(const QDate& from, const QDate& to, qint64 party) const;
    AccountsPrintout transactionsReport(const QDate& from, const QDate& to, qint64 party) const;

    // Criteria page.
    ListQuery criteria(const QDate& from, const QDate& to, qint64 party, EntryType type) const;
    PageTotals criteriaTotals(const QDate& from, const QDate& to, qint64 party,
                              EntryType type) const;
    // The expense or bank statement with its running balance, built in the workstation's own
    // General rows and read back inside the same transaction.
    AccountsPrintout statement(const QDate& from, const QDate& to, qint64 party,
                               const QString& partyText, EntryType type) const;
    // The supplier's account with its final balance.
    AccountsPrintout supplierAccount(qint64 supplier, const QString& supplierText);

    // "Search Supp:": suppliers whose name starts with the text, in any case.
    static ListQuery supplierSearch(const QString& text);
    // Every supplier that has rows on its own account, with its debits, credits and balance.
    static AccountsPrintout supplierBalances(Database& db);
    static QString typeText(PartyKind kind, EntryType type);

private:
    struct Filter {
        QString sql;
        QVariantList params;
    };
    Filter listFilter(const QDate& from, const QDate& to, qint64 party) const;
    Filter criteriaFilter(const QDate& from, const QDate& to, qint64 party, EntryType type) const;
    PageTotals totals(const Filter& f) const;
    QString standardDetails(bool entrySide, bool debit) const;
    void setSupplierSums(Database& db, LedgerEntry& entry);

    Database& m_db;
    const Session& m_session;
    PartyKind m_kind;
    Voucher m_voucher;
};

} // namespace wdx
