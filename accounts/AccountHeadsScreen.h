/*
 * Declares the Account Heads screen, a Screen whose public slots are wired to its buttons, grids
 * and lists. It holds the chart-of-accounts service it calls and the id of the account currently
 * loaded into the form.
 */
#pragma once

#include "ChartOfAccounts.h"
#include "UiHelpers.h"

// Forward declarations are enough because the class holds only pointers to these widgets.
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace wdx {

// "Account Heads": the accounts of the chart under their main heads, and which accounts each
// section (counter) offers.
class AccountHeadsScreen : public Screen {
    Q_OBJECT
public:
    AccountHeadsScreen(Database& db, Session& session, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    qint64 loadedId() const { return m_loadedId; }

public slots:
    void ClearAll();
    void save();
    void remove();
    void editSelected();
    void showHead();
    void showSection();
    void attachSelected();
    void attachAll();
    void detachSelected();
    void detachAll();

private:
    void applyRights();
    void lockFixed(bool fixed);
    bool done(const std::optional<Problem>& problem);

    ChartOfAccountsService m_service;
    // Stays 0 while no stored account is loaded in the form.
    qint64 m_loadedId = 0;
    QTabWidget* m_tabs;
    QComboBox* m_mainHead;
    QLineEdit* m_titleId;
    QLineEdit* m_subHead;
    QLineEdit* m_accType;
    QLineEdit* m_defaultValue;
    QTableView* m_headsGrid;
    QComboBox* m_headChooser;
    QTableView* m_accountsGrid;
    QPushButton* m_save;
    QPushButton* m_delete;
    QPushButton* m_clear;
    QPushButton* m_close;
    QPushButton* m_edit;
    QComboBox* m_section;
    QLineEdit* m_search;
    QTableView* m_otherGrid;
    QTableView* m_sectionGrid;
    QPushButton* m_attach;
    QPushButton* m_attachAll;
    QPushButton* m_detach;
    QPushButton* m_detachAll;
};

} // namespace wdx
