#pragma once

#include "UiHelpers.h"
#include "Voucher.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace wdx {

class VoucherForm;

// "General Voucher": a voucher page where the accountant writes balanced lines to any accounts
// and saves them as one entry, and a transactions page listing and printing the ledger's rows
// of a date range.
class GeneralVoucherScreen : public Screen {
    Q_OBJECT
public:
    GeneralVoucherScreen(Database& db, Session& session, QWidget* parent = nullptr);
    const Voucher& voucher() const { return m_voucher; }

public slots:
    void addLine();
    void removeLine();
    void clearFields();
    void save();
    void reset();
    void showList();
    void report();

private:
    void fillSubAccounts();
    void fillTransactions();
    void tick();

    Voucher m_voucher;
    QTabWidget* m_tabs;
    QDateEdit* m_date;
    QLabel* m_time;
    QLabel* m_number;
    QLabel* m_key;
    VoucherForm* m_form;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QTableView* m_grid;
    QTimer* m_clock;
};

} // namespace wdx
