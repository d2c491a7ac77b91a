#pragma once

#include "StockDocuments.h"
#include "UiHelpers.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace wdx {

class LinesGrid;

// "Purchase Section": reads the card's fields, hands them to PurchaseDesk and shows its
// Problems. Lines are kept per user and workstation after every line, so an interrupted card
// can be restored.
class PurchaseScreen : public Screen {
    Q_OBJECT
public:
    PurchaseScreen(Database& db, Session& session, QWidget* parent = nullptr);

    // Reads the line entry row and adds (or writes back) the line; false when refused.
    bool addLine();
    bool save();
    void ClearAll();
    void restoreUnsaved();
    LinesGrid* grid() const { return m_grid; }

private:
    PurchaseCard card() const;
    void chooseSupplier();
    void lookUpItem();
    void editLine(int sno);
    void deleteLine(int sno);
    void showLines();
    void print();
    void printLedger();
    bool can(int flag) const;

    PurchaseDesk m_desk;
    int m_editing = 0;
    qint64 m_saved = 0;
    QLineEdit *m_supplier, *m_supplierName, *m_address, *m_balance, *m_card, *m_date, *m_ref;
    QLineEdit *m_sno, *m_code, *m_name, *m_batch, *m_expiry, *m_retail, *m_cdisc, *m_tp, *m_qty,
        *m_bonus, *m_stax, *m_disc, *m_net;
    QRadioButton *m_cash, *m_credit;
    QLabel *m_status, *m_total, *m_balanceLabel;
    QPushButton *m_save, *m_print, *m_issue, *m_ledger, *m_accounts;
    LinesGrid* m_grid;
};

} // namespace wdx
