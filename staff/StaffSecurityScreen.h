#pragma once

#include "StaffSecurity.h"
#include "UiHelpers.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace wdx {

// "Staff Security Details": an employee's security ledger, a payment back against it, and the
// statement.
class StaffSecurityScreen : public Screen {
    Q_OBJECT
public:
    StaffSecurityScreen(Database& db, Session& session, QWidget* parent = nullptr);

    void clearAll();
    void search();
    void loadEmployee(int eid);
    bool save();
    void print();
    QTableWidget* grid() const { return m_grid; }
    QTableWidget* searchGrid() const { return m_search; }

    // The screen as a modal window, as the sale counters open it.
    static void openModal(Database& db, Session& session, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StaffSecurityDesk::Scope scope() const;
    void pickFromSearch();
    void showNet();

    StaffSecurityDesk m_desk;
    std::optional<StaffSecurityDesk::Account> m_account;
    QRadioButton *m_present, *m_left, *m_all;
    QLineEdit *m_eid, *m_name, *m_desig, *m_balance, *m_payment, *m_net;
    QLabel *m_month, *m_totalSecurity, *m_totalPaid;
    QTableWidget *m_grid, *m_search;
    QPushButton *m_save, *m_report;
};

} // namespace wdx
