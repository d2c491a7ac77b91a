#pragma once

#include "ChargeItems.h"
#include "UiHelpers.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace wdx {

// One account's priced items: the fields, the list and the commands. A page either belongs to
// one account (general charges) or lets the user choose among the list's accounts (sub
// accounts).
class ChargesPage : public Screen {
    Q_OBJECT
public:
    ChargesPage(Database& db, Session& session, ChargeList list, qint64 fixedAccount,
                QWidget* parent = nullptr);

    qint64 account() const;
    void chooseAccount(qint64 account);
    qint64 loadedSno() const { return m_loadedSno; }

public slots:
    void ClearAll();
    void save();
    void remove();
    void report();
    void editRow(const QModelIndex& index);

signals:
    void closeRequested();

private:
    void fillGrid();
    void applyRights();

    ChargeItemsService m_service;
    qint64 m_fixedAccount;
    qint64 m_loadedSno = 0;
    QLineEdit* m_accountText = nullptr;
    QComboBox* m_accountList = nullptr;
    QLineEdit* m_sno;
    QLineEdit* m_name;
    QLineEdit* m_charges;
    QCheckBox* m_editable = nullptr;
    QTableView* m_grid;
    QPushButton* m_save;
    QPushButton* m_clear;
    QPushButton* m_delete;
    QPushButton* m_report;
    QPushButton* m_close;
};

// The four general-charges pages (admission, surgery, gynaecology, OPD) as one tab box, for any
// screen that keeps them.
class GeneralChargesTabs : public QWidget {
    Q_OBJECT
public:
    GeneralChargesTabs(Database& db, Session& session, QWidget* parent = nullptr);
    QTabWidget* tabs() const { return m_tabs; }
    ChargesPage* page(int index) const;

signals:
    void closeRequested();

private:
    QTabWidget* m_tabs;
};

// "Manage Expenses": the general charges admission bills to patients.
class ManageExpensesScreen : public Screen {
    Q_OBJECT
public:
    ManageExpensesScreen(Database& db, Session& session, QWidget* parent = nullptr);
    bool opensMaximised() const override { return false; }
    GeneralChargesTabs* charges() const { return m_charges; }

private:
    GeneralChargesTabs* m_charges;
};

// "Manage Sub Accouts": the charge items of the revenue accounts with sub accounts.
class ManageSubAccoutsScreen : public Screen {
    Q_OBJECT
public:
    ManageSubAccoutsScreen(Database& db, Session& session, QWidget* parent = nullptr);
    bool opensMaximised() const override { return false; }
    ChargesPage* page() const { return m_page; }

private:
    ChargesPage* m_page;
};

} // namespace wdx
