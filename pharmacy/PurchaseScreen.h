#pragma once

#include "StockDocuments.h"
#include "UiHelpers.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace wdx {

class LinesGrid;

class SearchPanel;

// "Purchase Section" and "Purchase Return": reads the card's fields, hands them to PurchaseDesk
// and shows its Problems. Lines are kept per user and workstation after every line, so an
// interrupted card can be restored.
class PurchaseScreen : public Screen {
    Q_OBJECT
public:
    PurchaseScreen(Database& db, Session& session, PurchaseKind kind = PurchaseKind::Purchase,
                   QWidget* parent = nullptr);

    // Opens the supplier accounts screen; without one the "A" button stays disabled.
    void setAccountsOpener(std::function<void(QWidget* from)> open);
    // Looks up the supplier typed in "Supplier:" (one found: chosen; several: the search list).
    void chooseSupplier();
    // Looks up the item typed in "Code" (one found: the line is filled; several: the search).
    void lookUpItem();
    // A scanned barcode: its item fills the line entry and the batch is next.
    void scanned(const QString& barcode);
    SearchPanel* itemSearch() const { return m_items; }
    SearchPanel* supplierSearch() const { return m_suppliers; }
    qint64 savedCard() const { return m_saved; }

    // Reads the line entry row and adds (or writes back) the line; false when refused.
    bool addLine();
    bool save();
    void ClearAll();
    void restoreUnsaved();
    LinesGrid* grid() const { return m_grid; }

private:
    PurchaseCard card() const;
    void takeSupplier(const QVariantMap& row);
    void takeItem(const QVariantMap& row);
    void batchChanged();
    void issueCard();
    void editLine(int sno);
    // Asks `question`, then removes line `sno` and renumbers the rest.
    void deleteLine(int sno, const QString& question);
    void showLines();
    void print();
    void printLedger();
    bool can(int flag) const;

    PurchaseKind m_kind;
    PurchaseDesk m_desk;
    std::function<void(QWidget*)> m_openAccounts;
    int m_editing = 0;
    qint64 m_saved = 0;
    QLineEdit *m_supplier, *m_supplierName, *m_address, *m_balance, *m_card, *m_date, *m_ref;
    QLineEdit *m_sno, *m_code, *m_name, *m_batch, *m_expiry, *m_retail, *m_cdisc, *m_tp, *m_qty,
        *m_bonus, *m_stax, *m_disc, *m_net;
    QRadioButton *m_cash, *m_credit;
    QLabel *m_status, *m_total, *m_balanceLabel, *m_retailInfo, *m_qtyInfo, *m_clock;
    QPushButton *m_save, *m_print, *m_issue, *m_ledger, *m_accounts;
    LinesGrid* m_grid;
    SearchPanel *m_items, *m_suppliers;
};

} // namespace wdx
