#pragma once

#include "UiHelpers.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QTabWidget;
class QTableView;

namespace wdx {

// "Management View": the accounts summary, the statements, the ledger's transactions and the
// patients and revenue of a range, on four pages.
class ManagementViewScreen : public Screen {
    Q_OBJECT
public:
    ManagementViewScreen(Database& db, Session& session, QWidget* parent = nullptr);

public slots:
    void trialBalance();
    void profitAndLoss();
    void balanceSheet();
    void showTransactions();
    void transactionsReport();
    void showPatients();

private:
    QWidget* summaryPage();
    QWidget* statementsPage();
    QWidget* transactionsPage();
    QWidget* patientsPage();

    QTabWidget* m_tabs;
    QTableView* m_summary;
    QDateEdit* m_trFrom;
    QDateEdit* m_trTo;
    QTableView* m_transactions;
    QDateEdit* m_ptFrom;
    QDateEdit* m_ptTo;
    QComboBox* m_consultant;
    QTableView* m_patients;
    QLabel* m_patientCount;
    QTableView* m_revenue;
};

} // namespace wdx
