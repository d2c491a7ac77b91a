#pragma once

#include "ListQuery.h"
#include "Problem.h"
#include "Report.h"

#include <QDate>
#include <optional>

namespace wdx {

class Database;
struct Session;

// A printout of the accounts ready for ShowReport: the layout with its captions set and the
// rows it prints, read already (the statements read their work tables inside the transaction
// that rebuilt them).
struct AccountsPrintout {
    Report report;
    ReportData data;
    bool withHeading = true;
    bool withLogo = true;
};

// The cash book's balances: exact sums of the cash account's rows, rounded to cents.
struct CashBalances {
    double opening = 0.0; // every cash row dated before the first day
    double closing = 0.0; // every cash row up to the last day
};

struct IncomeFigures {
    double revenue = 0.0;
    double expense = 0.0;
    double net = 0.0;
    QString netCaption; // "Net Profit" or "Net Loss"
};

struct BalanceFigures {
    double assets = 0.0;
    double liabilities = 0.0;
    double capital = 0.0;
    double liabilitiesAndCapital() const { return liabilities + capital; }
};

// The ledger's lists and statements: the transaction list, the cash book, the trial balance,
// the income statement, the balance sheet and the management view's lists. Dates are bound
// and both ends count. Nothing here writes the ledger; only BalSheet's work tables are
// rebuilt.
class AccountStatements {
public:
    AccountStatements(Database& db, const Session& session) : m_db(db), m_session(session) {}

    // Report commands of the accounts screens need the report right of section 1.
    static std::optional<Problem> reportRight(const Session& session);
    // "To:" earlier than "From:" is refused; equal dates are a one-day range.
    static std::optional<Problem> checkRange(const QDate& from, const QDate& to);

    // Ledger rows of the range, newest first: the general voucher's list and the management
    // view's.
    static ListQuery transactionList(const QDate& from, const QDate& to);
    static ListQuery managementTransactions(const QDate& from, const QDate& to);
    // rptTransactionDetails of the range.
    AccountsPrintout transactionDetails(const QDate& from, const QDate& to) const;

    // Cash book.
    static ListQuery cashRows(const QDate& from, const QDate& to);
    CashBalances cashBalances(const QDate& from, const QDate& to) const;
    static QString openingText(double opening);
    static QString closingText(double closing);
    AccountsPrintout cashBook(const QDate& from, const QDate& to) const;

    // Trial balance: one row per account of the range by AccTID, and the range's gross totals.
    static QString trialBalanceDateLine(const QDate& from, const QDate& to);
    AccountsPrintout trialBalance(const QDate& from, const QDate& to) const;

    // Income statement and balance sheet: BalSheet, then their rows and totals, in one
    // transaction that holds the work tables, so two workstations never mix their figures.
    AccountsPrintout incomeStatement(IncomeFigures* figures = nullptr) const;
    AccountsPrintout balanceSheet(BalanceFigures* figures = nullptr) const;
    static IncomeFigures incomeFigures(double revenue, double expense);

    // Management view.
    static ListQuery accountsSummary();
    static QString consultantsSql();
    // eid <= 0 ("-1      All"): every consultant.
    static ListQuery patients(const QDate& from, const QDate& to, qint64 eid);
    static ListQuery revenue(const QDate& from, const QDate& to, qint64 eid);

private:
    Database& m_db;
    const Session& m_session;
};

} // namespace wdx
