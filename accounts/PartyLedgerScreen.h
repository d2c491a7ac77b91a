#pragma once

#include "PartyLedger.h"
#include "UiHelpers.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace wdx {

class PartyMastersPage;
class VoucherForm;

// "Expenses Ledger", "Supplier Accounts" and "Bank Ledger": the heads or banks (not for
// suppliers), a voucher of entry and against lines, the transaction list and the criteria page
// with its statement. The three differ only in their ledger (origin code, references, texts).
class PartyLedgerScreen : public Screen {
    Q_OBJECT
public:
    PartyLedgerScreen(Database& db, Session& session, PartyKind kind, QWidget* parent = nullptr);
    const PartyLedger& ledger() const { return m_ledger; }

public slots:
    void addLine();
    void removeLine();
    void clearFields();
    void save();
    void reset();
    void showList();
    void listReport();
    void criteriaList();
    void criteriaReport();

private:
    QWidget* voucherPage();
    QWidget* transactionsPage();
    QWidget* criteriaPage();
    void fillParties();
    void fillSubAccounts();
    void partyChosen();
    void sideChanged();
    void fillTransactions();
    void fillCriteria();
    bool entrySide() const;
    EntryType entryType() const;
    QString caption(const char* expense, const char* supplier, const char* bank) const;
    std::optional<Problem> reportRight() const { return m_ledger.reportRight(); }

    PartyKind m_kind;
    PartyLedger m_ledger;
    QTabWidget* m_tabs;
    PartyMastersPage* m_masters = nullptr;
    // Voucher page.
    QRadioButton* m_entry;
    QRadioButton* m_against;
    QLabel* m_number;
    QLineEdit* m_search = nullptr;
    QComboBox* m_party;
    QLabel* m_balance;
    VoucherForm* m_form;
    // Transactions page.
    QLineEdit* m_listSearch = nullptr;
    QComboBox* m_listParty;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QTableView* m_grid;
    QLabel* m_listDebit;
    QLabel* m_listCredit;
    // Criteria page.
    QComboBox* m_criteriaParty;
    QDateEdit* m_criteriaFrom;
    QDateEdit* m_criteriaTo;
    QButtonGroup* m_type;
    QTableView* m_criteriaGrid;
    QLabel* m_criteriaDebit;
    QLabel* m_criteriaCredit;
};

} // namespace wdx
