#pragma once

#include "SaleDesk.h"
#include "UiHelpers.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace wdx {

// "Invoice View" and "Invoice Return View": a saved invoice or return, read only. Showing and
// printing never write (the lines are shown as saved).
class SaleViewScreen : public Screen {
    Q_OBJECT
public:
    SaleViewScreen(Database& db, Session& session, SaleKind kind, QWidget* parent = nullptr);

    // Shows document n; false when there is none.
    bool showDocument(qint64 number);
    qint64 shown() const { return m_number; }
    // "Return Inv": the shown invoice in the return screen.
    void returnInvoice();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 highest();
    SaleKind m_kind;
    qint64 m_number = 0;
    QLineEdit *m_no, *m_pid, *m_name, *m_address, *m_date, *m_time, *m_prno, *m_remarks, *m_total,
        *m_disc, *m_net, *m_received = nullptr, *m_returned = nullptr;
    QRadioButton *m_amount, *m_percent;
    QLabel *m_items, *m_invProfit, *m_itemProfit;
    QTableWidget* m_lines;
    QPushButton *m_print, *m_return = nullptr;
};

} // namespace wdx
