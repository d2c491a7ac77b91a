#pragma once

#include "AccountStatements.h"
#include "UiHelpers.h"

#include <memory>

class QDateEdit;
class QLabel;
class QTableView;

namespace wdx {

// "Cash Transactions": the cash book of a date range with its opening and closing balances.
class CashTransactionsScreen : public Screen {
    Q_OBJECT
public:
    CashTransactionsScreen(Database& db, Session& session, QWidget* parent = nullptr);
    bool opensMaximised() const override { return false; }

public slots:
    void showList();
    void print();

private:
    bool rangeAllowed();

    QDateEdit* m_from;
    QDateEdit* m_to;
    QTableView* m_grid;
    QLabel* m_opening;
    QLabel* m_closing;
};

// "Trial Balance": the range of the trial balance report, a modal dialog over the frame; its
// preview opens over it.
class TrialBalanceScreen : public Screen {
    Q_OBJECT
public:
    TrialBalanceScreen(Database& db, Session& session, QWidget* parent = nullptr);
    bool opensMaximised() const override { return false; }
    // Opens the dialog over `frame`, modal, without waiting for it to close.
    static TrialBalanceScreen* openModal(Database& db, Session& session, QWidget* frame);

public slots:
    void report();

private:
    QDateEdit* m_from;
    QDateEdit* m_to;
};

// The income statement or the balance sheet, worked out on opening and shown as its pages.
class StatementScreen : public Screen {
    Q_OBJECT
public:
    enum class Kind { IncomeStatement, BalanceSheet };
    StatementScreen(Database& db, Session& session, Kind kind, QWidget* parent = nullptr);
    // The statement's own printout (for another view of the same figures).
    static AccountsPrintout build(Database& db, const Session& session, Kind kind);

public slots:
    void print();

private:
    std::shared_ptr<const ReportPages> m_pages;
};

} // namespace wdx
