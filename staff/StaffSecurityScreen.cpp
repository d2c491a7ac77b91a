/*
 * Builds the window where an employee is looked up, their security ledger is shown, a payment back
 * is recorded and a statement is printed; all reading and writing goes through the
 * StaffSecurityDesk member, and the widgets only show what it returns. Pressing Return in Emp ID
 * runs search: one match loads at once, while several fill a hidden pick list that pickFromSearch
 * resolves. loadEmployee fills the fields, grid and totals and keeps the account in m_account, and
 * each keystroke in New Payments recomputes Net Balance. save validates, asks for confirmation,
 * has the desk record the payment, then reloads the ledger.
 */
#include "StaffSecurityScreen.h"

#include "Database.h"
#include "Format.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "Session.h"

#include <QDialog>
#include <QPrintPreviewDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace wdx {

namespace {

// Every amount on the screen, in the grid and in the totals is shown through this, with no decimal
// places.
QString whole(double v)
{
    return formatAmount(v, 0);
}

} // namespace

// Builds the layout from top to bottom and installs the event filter on the pick list and the
// payment field. It ends with clearAll, so the month label and the button states come from the
// desk before the screen is first shown.
StaffSecurityScreen::StaffSecurityScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_desk(db, session)
{
    setObjectName(QStringLiteral("StaffSecurity"));
    setWindowTitle(QStringLiteral("Staff Security Details"));
    auto* root = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Security Adjustment"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: #1f3a5f;"));
    root->addWidget(title);

    auto* options = new QHBoxLayout;
    m_present = new QRadioButton(QStringLiteral("Present Staff"), this);
    m_left = new QRadioButton(QStringLiteral("Left Staff"), this);
    m_all = new QRadioButton(QStringLiteral("All Staff"), this);
    // Present Staff is the starting scope, and scope() also falls back to it when neither of the
    // other buttons is checked.
    m_present->setChecked(true);
    for (QRadioButton* b : {m_present, m_left, m_all})
        options->addWidget(b);
    options->addStretch();
    options->addWidget(new QLabel(QStringLiteral("Month"), this));
    m_month = new QLabel(this);
    m_month->setObjectName(QStringLiteral("lblMonth"));
    m_month->setStyleSheet(QStringLiteral("font-weight: bold;"));
    options->addWidget(m_month);
    root->addLayout(options);

    auto edit = [this](const QString& name, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        return e;
    };
    m_eid = edit(QStringLiteral("txtEmpID"), false);
    m_name = edit(QStringLiteral("txtName"), true);
    m_desig = edit(QStringLiteral("txtDesig"), true);
    m_balance = edit(QStringLiteral("txtBalance"), true);
    m_payment = edit(QStringLiteral("txtPayment"), false);
    m_net = edit(QStringLiteral("txtNet"), true);
    // Only up to nine digits are accepted, with no sign or decimal point, so the payment is a
    // whole non-negative number or empty; empty parses as 0, which save refuses as "Enter amount".
    m_payment->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), m_payment));
    auto* form = new QGridLayout;
    const QList<QPair<QString, QLineEdit*>> fields{{QStringLiteral("Emp ID:"), m_eid},
                                                   {QStringLiteral("Name:"), m_name},
                                                   {QStringLiteral("Desig:"), m_desig},
                                                   {QStringLiteral("Security Balance:"), m_balance},
                                                   {QStringLiteral("New Payments:"), m_payment},
                                                   {QStringLiteral("Net Balance:"), m_net}};
    for (int i = 0; i < fields.size(); ++i) {
        form->addWidget(new QLabel(fields.at(i).first, this), i, 0);
        form->addWidget(fields.at(i).second, i, 1);
    }
    // The spare third column takes the extra width, so the labels and fields keep their natural
    // size.
    form->setColumnStretch(2, 1);
    root->addLayout(form);

    m_search = new QTableWidget(0, 4, this);
    m_search->setObjectName(QStringLiteral("grdSearch"));
    m_search->setHorizontalHeaderLabels({"EID", "EmpName", "Designation", "BPS"});
    m_search->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_search->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_search->verticalHeader()->hide();
    m_search->horizontalHeader()->setStretchLastSection(true);
    // The pick list stays hidden until a search returns more than one employee; the filter handles
    // its keys and its loss of focus.
    m_search->installEventFilter(this);
    m_search->hide();
    root->addWidget(m_search, 1);

    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("grdSecurity"));
    m_grid->setHorizontalHeaderLabels({"Month", "Dated", "Security", "Paid"});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(m_grid, 2);
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("TOTALS:"), this));
    m_totalSecurity = new QLabel(QStringLiteral("0"), this);
    m_totalSecurity->setObjectName(QStringLiteral("lblTotalSecurity"));
    m_totalPaid = new QLabel(QStringLiteral("0"), this);
    m_totalPaid->setObjectName(QStringLiteral("lblTotalPaid"));
    totals->addWidget(m_totalSecurity);
    totals->addSpacing(30);
    totals->addWidget(m_totalPaid);
    root->addLayout(totals);

    auto* buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Save"), this);
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    m_report = new QPushButton(QStringLiteral("Report"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    buttons->addStretch();
    for (QPushButton* b : {m_save, clear, m_report, close})
        buttons->addWidget(b);
    root->addLayout(buttons);

    connect(m_eid, &QLineEdit::returnPressed, this, &StaffSecurityScreen::search);
    // Net Balance follows every keystroke in the payment, including the "0" written by clearAll
    // and loadEmployee.
    connect(m_payment, &QLineEdit::textChanged, this, &StaffSecurityScreen::showNet);
    // Filtered so the whole amount is selected on focus and typing replaces it.
    m_payment->installEventFilter(this);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(clear, &QPushButton::clicked, this, &StaffSecurityScreen::clearAll);
    connect(m_report, &QPushButton::clicked, this, &StaffSecurityScreen::print);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    connect(m_search, &QTableWidget::cellDoubleClicked, this, [this] { pickFromSearch(); });
    clearAll();
}

void StaffSecurityScreen::openModal(Database& db, Session& session, QWidget* parent)
{
    // The dialog lives on the stack and exec blocks until it is closed.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Staff Security Details"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* screen = new StaffSecurityScreen(db, session, &dialog);
    layout->addWidget(screen);
    // If the screen object is destroyed, the dialog is rejected so that exec returns.
    connect(screen, &QObject::destroyed, &dialog, &QDialog::reject);
    dialog.resize(760, 620);
    dialog.exec();
}

StaffSecurityDesk::Scope StaffSecurityScreen::scope() const
{
    return m_left->isChecked()  ? StaffSecurityDesk::LeftStaff
           : m_all->isChecked() ? StaffSecurityDesk::AllStaff
                                : StaffSecurityDesk::PresentStaff;
}

// The three amount fields are reset to "0" rather than emptied, so showNet and save still parse a
// number. The month is read inside guarded, so a database error is reported without stopping the
// rest, and both buttons are re-enabled from the desk's permissions on every call.
void StaffSecurityScreen::clearAll()
{
    for (QLineEdit* e : {m_eid, m_name, m_desig})
        e->clear();
    for (QLineEdit* e : {m_balance, m_payment, m_net})
        e->setText(QStringLiteral("0"));
    m_account.reset();
    m_grid->setRowCount(0);
    m_totalSecurity->setText(QStringLiteral("0"));
    m_totalPaid->setText(QStringLiteral("0"));
    guarded([&] { m_month->setText(m_desk.openMonth()); });
    m_save->setEnabled(m_desk.canSave());
    m_report->setEnabled(m_desk.canReport());
}

// A search that finds nobody returns silently and leaves the fields as they were. Several matches
// first run clearAll, which also empties Emp ID, then list the matches and select row 0 so that
// Return takes the first one.
void StaffSecurityScreen::search()
{
    guarded([&] {
        const QList<StaffSecurityDesk::Employee> found = m_desk.search(m_eid->text(), scope());
        if (found.size() == 1) {
            loadEmployee(found.first().eid);
            return;
        }
        if (found.isEmpty())
            return;
        clearAll();
        m_search->setRowCount(int(found.size()));
        for (int r = 0; r < found.size(); ++r) {
            const auto& e = found.at(r);
            const QStringList cells{QString::number(e.eid), e.name, e.designation,
                                    QString::number(e.bps)};
            for (int c = 0; c < cells.size(); ++c)
                m_search->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        }
        m_search->show();
        m_search->setFocus();
        m_search->selectRow(0);
    });
}

// The id is read from column 0 of the current row. The list is emptied and hidden, and focus goes
// back to Emp ID, even when no row was current.
void StaffSecurityScreen::pickFromSearch()
{
    const int row = m_search->currentRow();
    if (row >= 0 && m_search->item(row, 0))
        loadEmployee(m_search->item(row, 0)->text().toInt());
    m_search->setRowCount(0);
    m_search->hide();
    m_eid->setFocus();
}

// When the id is not found, Emp ID keeps what was typed, the other fields return to blank or "0",
// and m_account is left empty. When it is found, Emp ID is rewritten with the stored id, so save
// and print use that number. For example, total security 5000 and paid 2000 show a balance and net
// of 3000.
void StaffSecurityScreen::loadEmployee(int eid)
{
    guarded([&] {
        m_account = m_desk.load(eid);
        if (!m_account) {
            m_name->clear();
            m_desig->clear();
            for (QLineEdit* e : {m_balance, m_payment, m_net})
                e->setText(QStringLiteral("0"));
            m_grid->setRowCount(0);
            return;
        }
        const auto& a = *m_account;
        m_eid->setText(QString::number(a.employee.eid));
        m_name->setText(a.employee.name);
        m_desig->setText(a.employee.designation);
        m_grid->setRowCount(int(a.entries.size()));
        for (int r = 0; r < a.entries.size(); ++r) {
            const auto& e = a.entries.at(r);
            const QStringList cells{e.month, formatDate(e.date), whole(e.security), whole(e.paid)};
            for (int c = 0; c < cells.size(); ++c)
                m_grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        }
        m_totalSecurity->setText(whole(a.totalSecurity));
        m_totalPaid->setText(whole(a.totalPaid));
        m_balance->setText(whole(a.balance()));
        // Writing "0" fires showNet; the next line then sets the net to the balance text
        // explicitly.
        m_payment->setText(QStringLiteral("0"));
        m_net->setText(m_balance->text());
    });
}

// Works from the texts on screen, not from m_account. For example, balance "3000" with payment
// "500" shows "2500", and an empty payment parses as 0, which leaves the net equal to the balance.
void StaffSecurityScreen::showNet()
{
    m_net->setText(whole(m_balance->text().toDouble() - m_payment->text().toDouble()));
}

// The employee is taken from the Emp ID text, not from m_account. The checks run in this order:
// the id exists, the amount is above zero, the amount does not exceed the balance shown, and the
// user confirms. A balance of 3000 with a payment of 3500 is refused here, and pay checks the
// balance once more under its lock. Returns true only when pay reports no problem.
bool StaffSecurityScreen::save()
{
    if (!m_desk.canSave())
        return false;
    const int eid = m_eid->text().trimmed().toInt();
    const double amount = m_payment->text().toDouble();
    bool ok = false;
    guarded([&] {
        if (!m_desk.exists(eid)) {
            showProblem(this,
                        Problem::critical(QStringLiteral("Employee with this ID does not exist."),
                                          QStringLiteral("Staff"), QStringLiteral("txtEmpID")));
            return;
        }
        if (amount <= 0) {
            showProblem(this,
                        Problem::critical(QStringLiteral("Enter amount please."),
                                          QStringLiteral("Amount"), QStringLiteral("txtPayment")));
            return;
        }
        if (amount > m_balance->text().toDouble()) {
            showProblem(this,
                        Problem::critical(QStringLiteral("Correct the amount please."),
                                          QStringLiteral("Amount"), QStringLiteral("txtPayment")));
            return;
        }
        if (!Prompt::current().ask(QStringLiteral("Do you want to save this record."),
                                   QStringLiteral("Save?"), true))
            return;
        if (const auto p = m_desk.pay(eid, amount)) {
            showProblem(this, *p);
            return;
        }
        ok = true;
    });
    if (!ok)
        return false;
    // The grid and totals are read again; the three amounts keep what they show.
    const QString balance = m_balance->text(), payment = m_payment->text(), net = m_net->text();
    loadEmployee(eid);
    // Blocks textChanged so that restoring the payment does not rerun showNet and overwrite the
    // net restored on the following line.
    const QSignalBlocker block(m_payment);
    m_balance->setText(balance);
    m_payment->setText(payment);
    m_net->setText(net);
    return true;
}

// Unlike the other actions, this one catches ReportError and DbError itself, because statement can
// throw either. An id that exists but does not load returns without any message.
void StaffSecurityScreen::print()
{
    if (!m_desk.canReport())
        return;
    const int eid = m_eid->text().trimmed().toInt();
    try {
        if (!m_desk.exists(eid)) {
            showProblem(this,
                        Problem::critical(QStringLiteral("Employee with this ID does not exist."),
                                          QStringLiteral("Staff"), QStringLiteral("txtEmpID")));
            return;
        }
        const auto account = m_desk.load(eid);
        if (!account)
            return;
        // The pages are held in a shared pointer, so they outlive this call while the preview
        // window stays open.
        auto pages = std::make_shared<const ReportPages>(m_desk.statement(*account));
        PreviewReport(pages, session().DefaultPrinterName, this)->open();
    } catch (const ReportError& e) {
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Print")));
    } catch (const DbError& e) {
        showDatabaseError(e.text());
    }
}

bool StaffSecurityScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The selection is deferred to the next turn of the event loop, so it takes effect after the
    // line edit's own focus handling, which would otherwise drop it.
    if (watched == m_payment && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_payment, &QLineEdit::selectAll);
    if (watched == m_search) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Escape takes the current employee just as Return does; it does not cancel the pick.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                pickFromSearch();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && m_search->isVisible() &&
                   m_search->rowCount() > 0) {
            // Leaving the list any other way also takes its current employee.
            QTimer::singleShot(0, this, [this] {
                // The visibility is checked again because Return or a double-click may already
                // have picked an employee and hidden the list before this deferred call runs.
                if (m_search->isVisible())
                    pickFromSearch();
            });
        }
    }
    // Every event, handled or not, is still passed on to the base filter except the three keys
    // consumed above.
    return Screen::eventFilter(watched, event);
}

} // namespace wdx
