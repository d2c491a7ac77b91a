/*
 * Shows saved sales invoices, or sale returns, one at a time and read-only, from a header table
 * (InvLog or InvLogR) and a line table (Invoice or InvoiceR). The constructor builds the form and
 * opens on the highest number. The number box then steps through invoices with Up and Down and
 * loads a typed one on Enter, each time through showDocument, which fills the header, grid, totals
 * and profit labels and sets m_number. Print and, for sales, Return Inv act on m_number and are
 * gated by flags of the section in kStockSection; Return Inv opens a return SaleScreen loaded with
 * the shown invoice.
 */
#include "SaleViewScreen.h"

#include "Database.h"
#include "Format.h"
#include "Prompt.h"
#include "SalePrint.h"
#include "SaleScreen.h"
#include "Session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wdx {

namespace {
// The rights section whose RH flag enables printing and whose RE flag allows returning an invoice.
constexpr int kStockSection = 7;
} // namespace

SaleViewScreen::SaleViewScreen(Database& db, Session& session, SaleKind kind, QWidget* parent)
    : Screen(db, session, parent), m_kind(kind)
{
    // The kind picks the object name, heading, tables and extra widgets; returns get no
    // Received/Returned fields and no Return Inv button, and showDocument tests m_received before
    // filling them.
    const bool sale = kind == SaleKind::Sale;
    setObjectName(sale ? QStringLiteral("InvoiceView") : QStringLiteral("InvoiceReturnView"));
    setWindowTitle(QStringLiteral("Pharmacy"));
    auto* root = new QVBoxLayout(this);
    auto* heading = new QLabel(
        sale ? QStringLiteral("Invoice View") : QStringLiteral("Invoice Return View"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: #1f3a5f;"));
    root->addWidget(heading);
    // Every field here is read-only; only the invoice number box is made editable again below.
    auto edit = [this](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(true);
        return e;
    };
    auto* head = new QGridLayout;
    m_pid = edit(QStringLiteral("txtPID"));
    m_name = edit(QStringLiteral("txtName"));
    m_address = edit(QStringLiteral("txtAddress"));
    m_no = edit(QStringLiteral("txtInvNo"));
    // Typing is allowed so a number can be entered; eventFilter turns Up, Down, Enter and Escape
    // into navigation.
    m_no->setReadOnly(false);
    m_no->installEventFilter(this);
    m_date = edit(QStringLiteral("txtDate"));
    m_time = edit(QStringLiteral("txtTime"));
    m_prno = edit(QStringLiteral("txtPRNo"));
    m_remarks = edit(QStringLiteral("txtRemarks"));
    head->addWidget(new QLabel(QStringLiteral("Customer:"), this), 0, 0);
    head->addWidget(m_pid, 0, 1);
    head->addWidget(m_name, 0, 2);
    head->addWidget(new QLabel(QStringLiteral("Invoice No:"), this), 0, 3);
    head->addWidget(m_no, 0, 4);
    head->addWidget(new QLabel(QStringLiteral("Address:"), this), 1, 0);
    head->addWidget(m_address, 1, 1, 1, 2);
    head->addWidget(new QLabel(QStringLiteral("Date:"), this), 1, 3);
    head->addWidget(m_date, 1, 4);
    head->addWidget(new QLabel(QStringLiteral("PRNo:"), this), 2, 0);
    head->addWidget(m_prno, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("Time:"), this), 2, 3);
    head->addWidget(m_time, 2, 4);
    head->addWidget(new QLabel(QStringLiteral("Remarks:"), this), 3, 0);
    head->addWidget(m_remarks, 3, 1, 1, 2);
    root->addLayout(head);
    m_lines = new QTableWidget(this);
    m_lines->setObjectName(QStringLiteral("grdLines"));
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lines->installEventFilter(this);
    root->addWidget(m_lines, 1);
    auto* totals = new QHBoxLayout;
    m_total = edit(QStringLiteral("txtTotal"));
    m_amount = new QRadioButton(QStringLiteral("Amount"), this);
    m_percent = new QRadioButton(QStringLiteral("%age"), this);
    // Disabled: showDocument only checks one of them to show the stored discount type.
    m_amount->setEnabled(false);
    m_percent->setEnabled(false);
    m_disc = edit(QStringLiteral("txtDisc"));
    m_net = edit(QStringLiteral("txtNetAmount"));
    totals->addWidget(new QLabel(QStringLiteral("Total :   (Rs)"), this));
    totals->addWidget(m_total);
    totals->addWidget(
        new QLabel(sale ? QStringLiteral("Discount:") : QStringLiteral("Discount"), this));
    totals->addWidget(m_amount);
    totals->addWidget(m_percent);
    totals->addWidget(m_disc);
    totals->addWidget(new QLabel(QStringLiteral("Net Amount"), this));
    totals->addWidget(m_net);
    if (sale) {
        m_received = edit(QStringLiteral("txtReceived"));
        m_returned = edit(QStringLiteral("txtReturned"));
        totals->addWidget(new QLabel(QStringLiteral("Received:"), this));
        totals->addWidget(m_received);
        totals->addWidget(new QLabel(QStringLiteral("Returned:"), this));
        totals->addWidget(m_returned);
    }
    root->addLayout(totals);
    auto* labels = new QHBoxLayout;
    m_items = new QLabel(QStringLiteral("Total Items : "), this);
    m_invProfit = new QLabel(QStringLiteral("Inv                : "), this);
    m_itemProfit = new QLabel(QStringLiteral("Item             : "), this);
    for (QLabel* l : {m_items, m_invProfit, m_itemProfit})
        labels->addWidget(l);
    root->addLayout(labels);
    auto* buttons = new QHBoxLayout;
    m_print = new QPushButton(QStringLiteral("&Pint    (F4)"), this);
    buttons->addWidget(m_print);
    if (sale) {
        m_return = new QPushButton(QStringLiteral("Return Inv"), this);
        // returnInvoice checks RE again, so a call that does not come from this button is still
        // refused.
        m_return->setEnabled(session.Rights.has(kStockSection, Flag::RE));
        buttons->addWidget(m_return);
        connect(m_return, &QPushButton::clicked, this, &SaleViewScreen::returnInvoice);
    }
    auto* exit = new QPushButton(QStringLiteral("&Exit  (F8)"), this);
    buttons->addWidget(exit);
    root->addLayout(buttons);
    m_print->setEnabled(session.Rights.has(kStockSection, Flag::RH));
    // Does nothing while m_number is 0, which is the state until a header row has been found.
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (m_number > 0)
            printSaleDocument(this, this->db(), this->session(), m_kind, m_number);
    });
    connect(exit, &QPushButton::clicked, this, &Screen::closeScreen);
    auto* f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    // Clicks only when enabled, so F4 cannot print without the RH right.
    connect(f4, &QShortcut::activated, m_print, [this] {
        if (m_print->isEnabled())
            m_print->click();
    });
    auto* f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
    connect(f8, &QShortcut::activated, exit, &QPushButton::click);
    // Column 10 holds the line profit; when the grid is cleared the row is -1, there is no item
    // and the label shows no figure.
    connect(m_lines, &QTableWidget::currentCellChanged, this, [this](int row) {
        QTableWidgetItem* p = m_lines->item(row, 10);
        m_itemProfit->setText(QStringLiteral("Item             : ") +
                              (p ? formatAmount(p->text().toDouble(), 2) : QString()));
    });
    // Opens on the latest document; with empty tables highest() is 0, no header matches and
    // m_number stays 0.
    guarded([&] { showDocument(highest()); });
}

// COALESCE turns the NULL that MAX gives on an empty table into 0.
qint64 SaleViewScreen::highest()
{
    return db()
        .scalar(m_kind == SaleKind::Sale
                    ? QStringLiteral("SELECT COALESCE(MAX(InvNo), 0) FROM InvM")
                    : QStringLiteral("SELECT COALESCE(MAX(InvNo), 0) FROM InvR"))
        .toLongLong();
}

// Returns true only when a header row exists for the number. On a miss the number is still written
// into the box, but the previous document's fields, grid and m_number stay as they were.
bool SaleViewScreen::showDocument(qint64 number)
{
    const bool sale = m_kind == SaleKind::Sale;
    bool found = false;
    guarded([&] {
        // Returns select the constants 0, 0, so the column indexes 9 and 10 match for both kinds.
        QSqlQuery h = db().exec(
            QStringLiteral("SELECT PID, PName, Address, Dat, InvTime, PRNO, RefNO, DiscType, Disc,"
                           " %1 FROM %2 WHERE InvNo = ?")
                .arg(sale ? QStringLiteral("Rec, Returned") : QStringLiteral("0, 0"),
                     sale ? QStringLiteral("InvLog") : QStringLiteral("InvLogR")),
            {number});
        m_no->setText(QString::number(number));
        if (!h.next())
            return;
        found = true;
        m_number = number;
        m_pid->setText(h.value(0).toString());
        m_name->setText(h.value(1).toString());
        m_address->setText(h.value(2).toString());
        m_date->setText(QLocale::c().toString(h.value(3).toDate(), QStringLiteral("dd-MMM-yyyy")));
        m_time->setText(h.value(4).toString());
        m_prno->setText(h.value(5).toString());
        m_remarks->setText(h.value(6).toString());
        // DiscType 1 means a fixed amount; any other value is read as a percentage.
        const bool amount = h.value(7).toInt() == 1;
        (amount ? m_amount : m_percent)->setChecked(true);
        const double disc = h.value(8).toDouble();
        m_disc->setText(formatAmount(disc, 2));
        if (m_received) {
            // Cash received and change are shown without decimals.
            m_received->setText(formatAmount(h.value(9).toDouble(), 0));
            m_returned->setText(formatAmount(h.value(10).toDouble(), 0));
        }
        QSqlQuery q =
            db().exec(QStringLiteral("SELECT sno AS SNO, Code, Name, Batch, STP, Qty,"
                                     " Units, Stax, Disc, Net, Profit AS Prof FROM %1"
                                     " WHERE InvNo = ? ORDER BY sno")
                          .arg(sale ? QStringLiteral("Invoice") : QStringLiteral("InvoiceR")),
                      {number});
        // clear() also removes the header labels, so the column count and labels are set again
        // before the rows are refilled.
        m_lines->clear();
        m_lines->setColumnCount(11);
        m_lines->setHorizontalHeaderLabels(
            {"SNO", "Code", "Name", "Batch", "STP", "Qty", "Units", "Stax", "Disc", "Net", "Prof"});
        m_lines->setRowCount(0);
        double total = 0, profit = 0;
        while (q.next()) {
            const int r = m_lines->rowCount();
            m_lines->insertRow(r);
            for (int c = 0; c < 11; ++c) {
                // STP, Stax and Net are money and get two decimals; the other columns are shown as
                // stored.
                const bool money = c == 4 || c == 7 || c == 9;
                m_lines->setItem(r, c,
                                 new QTableWidgetItem(money ? formatAmount(q.value(c).toDouble(), 2)
                                                            : q.value(c).toString()));
            }
            // The total is the sum of the Net column and the invoice profit the sum of the Prof
            // column.
            total += q.value(9).toDouble();
            profit += q.value(10).toDouble();
        }
        m_total->setText(formatAmount(total, 2));
        // The net is worked out again, not read: a total of 500 with an amount discount of 50
        // gives 450, and with a 10 percent discount gives 500 × 0.9 = 450.
        m_net->setText(formatAmount(amount ? total - disc : total * (1 - disc / 100.0), 2));
        m_items->setText(QStringLiteral("Total Items : %1").arg(m_lines->rowCount()));
        m_invProfit->setText(QStringLiteral("Inv                : ") + formatAmount(profit, 2));
        // Blank until a row becomes current and the grid's handler fills it.
        m_itemProfit->setText(QStringLiteral("Item             : "));
    });
    return found;
}

void SaleViewScreen::returnInvoice()
{
    if (!session().Rights.has(kStockSection, Flag::RE))
        return showProblem(this, Problem::permissionDenied());
    if (m_number <= 0)
        return;
    // The return screen opens beside this one in the frame (or on its own without a frame).
    auto* screen = new SaleScreen(db(), session(), SaleKind::Return);
    QMdiArea* area = nullptr;
    // Walks up the parent chain until it finds an MDI area.
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QMdiArea*>(w);
    if (area) {
        QMdiSubWindow* sub = area->addSubWindow(screen);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->showMaximized();
    } else {
        screen->setParent(this, Qt::Window);
        screen->show();
    }
    // Loaded after it is shown, so the copied invoice appears in the visible return screen.
    screen->LoadInvForRet(m_number);
}

// highest() is queried again on each Up press, so invoices saved meanwhile can be reached. From 5
// with a highest of 7, Up shows 6; Down stops at 1. A number with no header leaves the old data
// but updates the box, so the next step starts from it. Text that is not a number reads as 0 and
// finds nothing. Escape moves focus to the grid, and other keys go to the base class.
bool SaleViewScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == m_no) {
        auto* k = static_cast<QKeyEvent*>(event);
        const qint64 n = m_no->text().toLongLong();
        if (k->key() == Qt::Key_Up && n < highest()) {
            showDocument(n + 1);
            return true;
        }
        if (k->key() == Qt::Key_Down && n > 1) {
            showDocument(n - 1);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            showDocument(n);
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            m_lines->setFocus();
            return true;
        }
    }
    return Screen::eventFilter(watched, event);
}

} // namespace wdx
