/*
 * Edits one employee's salary row for the open payroll month and posts a payment or deduction
 * against it. An employee is found by ID or picked from a search grid, and LoadEmp fills the
 * read-only details, photo, advance balance and month row, which it keeps in m_row. Editing days
 * or credits calls recalculate, which rebuilds pay, total and grand total. Typing an amount or
 * switching the transaction kind calls showBalance, which previews the balance. Save sends the
 * editable figures and the transaction to m_payroll.saveAdjustment and shows the row it returns.
 * Clear, Save and Salary Slip stay disabled until a month row is loaded.
 */
#include "PayrollScreens.h"

#include "Database.h"
#include "FormKeys.h"
#include "Money.h"
#include "PayrollReports.h"
#include "PayrollWidgets.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "Session.h"
#include "StaffReports.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

namespace {

// Amount-style boxes for the salary grid: figures the user may change use the filtered amount box,
// and figures the code computes use a read-only box.
QLineEdit* monthField(const QString& name, bool readOnly = false)
{
    QLineEdit* e = readOnly ? payrollReadOnlyBox(name) : payrollAmountBox(name);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(140);
    return e;
}

} // namespace

SalaryAdjustmentScreen::SalaryAdjustmentScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_payroll(db, session)
{
    setWindowTitle(QStringLiteral("Salary Adjustment"));
    setObjectName(QStringLiteral("SalaryPayments"));

    // Employee.
    m_monthBox = payrollReadOnlyBox(QStringLiteral("Month"));
    // The ID box is a plain filtered text box, not an amount box, so a partial ID or a name
    // fragment can be typed for the search in find.
    m_id = new QLineEdit;
    m_id->setObjectName(QStringLiteral("EmployeeID"));
    ApplyKeyFilter(m_id, KeyFilter::SafeText);
    m_name = payrollReadOnlyBox(QStringLiteral("Name"));
    m_category = payrollReadOnlyBox(QStringLiteral("Category"));
    m_scale = payrollReadOnlyBox(QStringLiteral("BPS"));
    m_contact = payrollReadOnlyBox(QStringLiteral("Contact"));
    m_designation = payrollReadOnlyBox(QStringLiteral("Designation"));
    m_advance = payrollReadOnlyBox(QStringLiteral("AdvanceBalance"));
    m_photo = new QLabel;
    m_photo->setObjectName(QStringLiteral("Photo"));
    showPayrollPhoto(m_photo, {});
    auto* prev = commandButton(QStringLiteral("<"), QStringLiteral("Previous"));
    auto* next = commandButton(QStringLiteral(">"), QStringLiteral("Next"));
    for (QPushButton* b : {prev, next})
        b->setMaximumWidth(40);
    auto* who = payrollFrame(QStringLiteral("Employee"));
    auto* whoForm = new QFormLayout;
    whoForm->addRow(QStringLiteral("Month"), m_monthBox);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(m_id, 1);
    idRow->addWidget(prev);
    idRow->addWidget(next);
    whoForm->addRow(QStringLiteral("Employee ID:"), idRow);
    whoForm->addRow(QStringLiteral("Name:"), m_name);
    whoForm->addRow(QStringLiteral("Category:"), m_category);
    whoForm->addRow(QStringLiteral("Basic Pay Scale:"), m_scale);
    whoForm->addRow(QStringLiteral("Contact #"), m_contact);
    whoForm->addRow(QStringLiteral("Designation:"), m_designation);
    whoForm->addRow(QStringLiteral("Balance in Advance:"), m_advance);
    auto* whoRow = new QHBoxLayout(who);
    whoRow->addLayout(whoForm, 1);
    whoRow->addWidget(m_photo, 0, Qt::AlignTop);

    // The month's salary.
    m_days = monthField(QStringLiteral("Dys"));
    // Gross pay, pay, advance deduction and every total are read-only. Only days, previous credit,
    // other credit, over-payment deduction and other deductions are typed in, and those are the
    // boxes wired to recalculate below.
    m_gpay = monthField(QStringLiteral("GPay"), true);
    m_pay = monthField(QStringLiteral("Pay"), true);
    m_prevC = monthField(QStringLiteral("PrevC"));
    m_pother = monthField(QStringLiteral("Pother"));
    m_dadv = monthField(QStringLiteral("Dadv"), true);
    m_dop = monthField(QStringLiteral("DOP"));
    m_dother = monthField(QStringLiteral("Dother"));
    m_total = monthField(QStringLiteral("Total"), true);
    m_prevT = monthField(QStringLiteral("PrevT"), true);
    m_grand = monthField(QStringLiteral("GrandTotal"), true);
    m_paid = monthField(QStringLiteral("Paid"), true);
    m_bal = monthField(QStringLiteral("Bal"), true);
    auto* salary = payrollFrame(QStringLiteral("Salary"));
    auto* grid = new QGridLayout(salary);
    const QList<QPair<QString, QLineEdit*>> left{
        {QStringLiteral("Days:"), m_days},
        {QStringLiteral("Gross Basic Pay:"), m_gpay},
        {QStringLiteral("Basic Pay:"), m_pay},
        {QStringLiteral("Previous Credit:"), m_prevC},
        {QStringLiteral("Other Credit:"), m_pother},
        {QStringLiteral("Deduction in Advance:"), m_dadv},
        {QStringLiteral("Deduction in Over Payment:"), m_dop}};
    const QList<QPair<QString, QLineEdit*>> right{
        {QStringLiteral("Other Deductions:"), m_dother}, {QStringLiteral("Total:"), m_total},
        {QStringLiteral("Previous Balance:"), m_prevT},  {QStringLiteral("Grand Total:"), m_grand},
        {QStringLiteral("Total Paid:"), m_paid},         {QStringLiteral("Balance:"), m_bal}};
    for (int i = 0; i < left.size(); ++i) {
        grid->addWidget(new QLabel(left[i].first), i, 0, Qt::AlignRight);
        grid->addWidget(left[i].second, i, 1);
    }
    for (int i = 0; i < right.size(); ++i) {
        grid->addWidget(new QLabel(right[i].first), i, 2, Qt::AlignRight);
        grid->addWidget(right[i].second, i, 3);
    }

    // The transaction.
    m_payments = new QRadioButton(QStringLiteral("Payments"));
    m_payments->setObjectName(QStringLiteral("Payments"));
    m_deduction = new QRadioButton(QStringLiteral("Deduction"));
    m_deduction->setObjectName(QStringLiteral("Deduction"));
    m_payments->setChecked(true);
    m_cash = new QRadioButton(QStringLiteral("Cash"));
    m_cash->setObjectName(QStringLiteral("Cash"));
    m_second = new QRadioButton(QStringLiteral("Bank Cheque"));
    m_second->setObjectName(QStringLiteral("BankCheque"));
    m_cash->setChecked(true);
    m_bank = new QComboBox;
    m_bank->setObjectName(QStringLiteral("Bank"));
    // Starts at a zero balance. showBankBalance replaces it once a bank is picked.
    m_bankBalance = new QLabel(bankBalanceText(0));
    m_bankBalance->setObjectName(QStringLiteral("BankBalance"));
    m_amount = monthField(QStringLiteral("Amount"));
    auto* transaction = payrollFrame(QStringLiteral("Transaction"));
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(m_payments);
    kinds->addWidget(m_deduction);
    auto* modeFrame = payrollFrame(QStringLiteral("Payment Mode"));
    auto* modes = new QVBoxLayout(modeFrame);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(m_cash);
    modeRow->addWidget(m_second);
    modes->addLayout(modeRow);
    modes->addWidget(m_bank);
    modes->addWidget(m_bankBalance);
    auto* tRows = new QVBoxLayout(transaction);
    tRows->addLayout(kinds);
    tRows->addWidget(modeFrame);
    auto* amountForm = new QFormLayout;
    amountForm->addRow(QStringLiteral("Amount:"), m_amount);
    tRows->addLayout(amountForm);
    tRows->addStretch(1);

    // Shown only when a search matches more than one employee. Choosing a row loads that employee
    // and hides the grid again.
    m_found = listGrid(QStringLiteral("Found"));
    m_found->hide();

    m_save = commandButton(QStringLiteral("Save"), QStringLiteral("Save"));
    m_slip = commandButton(QStringLiteral("Salary Slip"), QStringLiteral("SalarySlip"));
    m_clear = commandButton(QStringLiteral("Clear"), QStringLiteral("Clear"));
    auto* close = commandButton(QStringLiteral("Close"), QStringLiteral("Close"));

    auto* panel = new QWidget;
    auto* rows = new QVBoxLayout(panel);
    auto* top = new QHBoxLayout;
    top->addWidget(who, 1);
    top->addWidget(transaction);
    rows->addLayout(top);
    rows->addWidget(m_found);
    rows->addWidget(salary);
    rows->addLayout(commandRow({m_save, m_slip, m_clear}, {close}));
    placeCentred(this, panel, 900);

    FormKeys::setEnterRunsCommand(m_id);
    connect(m_id, &QLineEdit::returnPressed, this, &SalaryAdjustmentScreen::find);
    connect(prev, &QPushButton::clicked, this, [this] { step(-1); });
    connect(next, &QPushButton::clicked, this, [this] { step(1); });
    // editingFinished fires on Enter or on leaving the box, so the totals are rebuilt once per
    // edit and not on every keystroke.
    for (QLineEdit* e : {m_days, m_prevC, m_pother, m_dop, m_dother})
        connect(e, &QLineEdit::editingFinished, this, &SalaryAdjustmentScreen::recalculate);
    // textChanged gives a live balance preview while the amount is typed. Nothing is saved until
    // Save.
    connect(m_amount, &QLineEdit::textChanged, this, &SalaryAdjustmentScreen::showBalance);
    // Switching a group checks one button and unchecks the other, so this runs for both. Each run
    // reads the current checked state, so the result is the same.
    for (QRadioButton* r : {m_payments, m_deduction, m_cash, m_second})
        connect(r, &QRadioButton::toggled, this, [this] {
            modeChanged();
            showBalance();
        });
    connect(m_bank, &QComboBox::currentIndexChanged, this, [this] { showBankBalance(); });
    connect(m_found, &QTableView::activated, this, [this](const QModelIndex& i) {
        // Column 0 of the month search is the employee's EID.
        const qint64 eid = gridValue(m_found, i.row(), 0).toLongLong();
        m_found->hide();
        LoadEmp(eid);
    });
    connect(m_save, &QPushButton::clicked, this, &SalaryAdjustmentScreen::save);
    connect(m_slip, &QPushButton::clicked, this, &SalaryAdjustmentScreen::salarySlip);
    connect(m_clear, &QPushButton::clicked, this, &SalaryAdjustmentScreen::ClearAll);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);

    // The bank list is filled once, before ClearAll, so modeChanged and showBankBalance have a
    // list to read.
    guarded([&] { fillBankList(db, m_bank); });
    applyFormBehaviour(this);
    // ClearAll loads the open month and disables Save and Salary Slip, so the screen opens empty.
    ClearAll();
}

// Reads a figure from a box. Blank or non-numeric text gives 0, so an empty credit box counts as
// nothing.
double SalaryAdjustmentScreen::field(QLineEdit* box) const
{
    return box->text().trimmed().toDouble();
}

void SalaryAdjustmentScreen::ClearAll()
{
    // Every line edit on the screen is cleared except the month and the ID. Keeping the ID lets
    // find and the multi-match search reuse the text the user typed.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e != m_monthBox && e != m_id)
            e->clear();
    showPayrollPhoto(m_photo, {});
    m_row.reset();
    m_found->hide();
    guarded([&] {
        // With no open month, m_month becomes empty. Search then does nothing, and the month box
        // stays blank.
        const auto open = m_payroll.openMonth();
        m_month = open ? open->Mont : QString();
    });
    m_monthBox->setText(m_month);
    // Nothing to save or print until an employee's month row is loaded.
    m_save->setEnabled(false);
    m_slip->setEnabled(false);
    // Resets the bank controls to match the radio buttons, which ClearAll leaves as they are.
    modeChanged();
}

void SalaryAdjustmentScreen::find()
{
    // Without an open month there is no row to look up.
    if (m_month.isEmpty())
        return;
    guarded([&] {
        const QList<qint64> ids = m_payroll.findInMonth(m_id->text(), m_month);
        // One match loads directly. No match leaves the screen as it was.
        if (ids.size() == 1)
            return LoadEmp(ids.first());
        if (ids.size() > 1) {
            // ClearAll runs before the grid is filled. It keeps m_id, so the search below still
            // uses the typed text.
            ClearAll();
            FillGrid(db(), Payroll::monthSearchSql(),
                     Payroll::monthSearchParams(m_id->text(), m_month), m_found);
            m_found->show();
            m_found->setFocus();
            m_found->selectRow(0);
        }
    });
}

void SalaryAdjustmentScreen::LoadEmp(qint64 eid)
{
    guarded([&] {
        // Clears the previous employee first, so fields with no data, such as a missing staff row
        // or month row, show blank and not stale values.
        ClearAll();
        m_id->setText(QString::number(eid));
        QSqlQuery q = db().exec(QStringLiteral("select EmpName, Designation, CategName, BPS,"
                                               " ContactNo1 from QStaff2 where EID = ?"),
                                {eid});
        if (q.next()) {
            m_name->setText(q.value(0).toString());
            m_designation->setText(q.value(1).toString());
            m_category->setText(q.value(2).toString());
            m_scale->setText(q.value(3).toString());
            m_contact->setText(q.value(4).toString());
        }
        // Photo and advance balance load even when the employee has no row for this month.
        showPayrollPhoto(m_photo, StaffPhotograph(db(), eid));
        m_advance->setText(wholeAmount(m_payroll.advanceBalance(eid)));
        m_row = m_payroll.monthRow(eid, m_month);
        if (m_row)
            showRow(*m_row);
        // Save needs both a month row and the payroll right. Salary Slip needs only the row.
        const bool can = m_row.has_value() && session().Rights.has(PayrollRights, Flag::RE);
        m_save->setEnabled(can);
        m_slip->setEnabled(m_row.has_value());
    });
}

void SalaryAdjustmentScreen::showRow(const MonthSalaryRow& r)
{
    m_days->setText(QString::number(r.Dys));
    // Everything except days is shown as a whole amount. Grand total comes from the row's own
    // grandTotal, not from a stored column.
    const QList<QPair<QLineEdit*, double>> values{
        {m_gpay, r.GPay},          {m_pay, r.Pay},     {m_prevC, r.PrevC},
        {m_pother, r.Pother},      {m_dadv, r.Dadv},   {m_dop, r.DOP},
        {m_dother, r.Dother},      {m_total, r.Total}, {m_prevT, r.PrevT},
        {m_grand, r.grandTotal()}, {m_paid, r.Paid},   {m_bal, r.Bal}};
    for (const auto& [box, value] : values)
        box->setText(wholeAmount(value));
}

void SalaryAdjustmentScreen::recalculate()
{
    // Nothing to recompute until a month row is loaded, because pay is derived from the row's
    // gross pay.
    if (!m_row)
        return;
    // Days above 31 are capped at 31 after the warning, and the capped value is used below. Days
    // are truncated to an int, so 12.7 counts as 12.
    if (field(m_days) > 31) {
        Prompt::current().show(Problem::critical(
            QStringLiteral("Days more than 31 can not be enter. Please adjust in Previous Credit "
                           "Section."),
            QStringLiteral("Days")));
        m_days->setText(QStringLiteral("31"));
    }
    // Pay is always derived from the row's stored gross pay, never from the GPay box. Total
    // combines that pay with the credits and deductions now in the boxes, including the read-only
    // advance deduction.
    const double pay = Payroll::adjustedPay(m_row->GPay, int(field(m_days)));
    const double total = Payroll::adjustedTotal(pay, field(m_prevC), field(m_pother),
                                                field(m_dadv), field(m_dop), field(m_dother));
    m_pay->setText(wholeAmount(pay));
    m_total->setText(wholeAmount(total));
    // Grand total adds the previous balance to this month's total. For example, total 25000 with
    // previous balance 3000 gives 28000.
    m_grand->setText(wholeAmount(total + field(m_prevT)));
    showBalance();
}

void SalaryAdjustmentScreen::showBalance()
{
    if (!m_row)
        return;
    // The open amount is grand total less what was already paid. A payment lowers it by the amount
    // and a deduction raises it. With grand 30000, paid 20000 and amount 4000, a payment shows
    // 6000 and a deduction shows 14000.
    const double open = field(m_grand) - field(m_paid);
    const double amount = field(m_amount);
    m_bal->setText(wholeAmount(m_payments->isChecked() ? open - amount : open + amount));
}

void SalaryAdjustmentScreen::modeChanged()
{
    const bool payments = m_payments->isChecked();
    // The second mode button reads "Bank Cheque" for payments and "Credit" for deductions. It maps
    // to PaymentMode::Second in both cases.
    m_second->setText(payments ? QStringLiteral("Bank Cheque") : QStringLiteral("Credit"));
    m_bank->setVisible(payments);
    m_bankBalance->setVisible(payments);
    // Deductions hide the bank list and its balance. For payments the list shows, but it can only
    // be changed when Bank Cheque is chosen.
    m_bank->setEnabled(payments && m_second->isChecked());
    showBankBalance();
}

void SalaryAdjustmentScreen::showBankBalance()
{
    const qint64 bank = SelectedId(m_bank);
    double balance = 0;
    // No bank selected, or an id of 0 or below, shows a zero balance without a query.
    if (bank > 0)
        guarded([&] { balance = m_payroll.bankBalance(bank); });
    m_bankBalance->setText(bankBalanceText(balance));
}

void SalaryAdjustmentScreen::step(int direction)
{
    qint64 next = 0;
    // An empty or non-numeric ID gives 0 as the starting point for the step.
    const qint64 from = m_id->text().trimmed().toLongLong();
    // Moves only if the lookup completed and found a neighbour. A result of 0 keeps the current
    // employee on screen.
    if (guarded([&] { next = m_payroll.stepInMonth(from, m_month, direction); }) && next > 0)
        LoadEmp(next);
}

void SalaryAdjustmentScreen::save()
{
    if (!session().Rights.has(PayrollRights, Flag::RE))
        return Prompt::current().show(Problem::permissionDenied());
    if (!m_row)
        return;
    // Totals are rebuilt first, so the capped days and derived figures match what is sent. Only
    // the editable figures and the transaction go into the adjustment. The computed totals come
    // back in saved.
    recalculate();
    SalaryAdjustment a;
    a.EID = m_row->EID;
    a.Mont = m_month;
    a.Dys = int(field(m_days));
    a.PrevC = field(m_prevC);
    a.Pother = field(m_pother);
    a.DOP = field(m_dop);
    a.Dother = field(m_dother);
    a.transaction =
        m_payments->isChecked() ? SalaryTransaction::Payment : SalaryTransaction::Deduction;
    a.mode = m_cash->isChecked() ? PaymentMode::Cash : PaymentMode::Second;
    // The bank id and text are sent even for cash or a deduction. saveAdjustment decides whether
    // they are used.
    a.bankId = SelectedId(m_bank);
    a.bankText = m_bank->currentText();
    a.amount = field(m_amount);
    std::optional<Problem> problem;
    MonthSalaryRow saved;
    // A failed call stops here with the screen untouched. A returned problem is shown instead of
    // the success message.
    if (!guarded([&] { problem = m_payroll.saveAdjustment(a, &saved); }))
        return;
    if (problem)
        return showProblem(this, *problem);
    // The saved row replaces m_row, so later recalculations start from the stored figures. The
    // bank balance is reread because a cheque payment may have changed it.
    m_row = saved;
    showRow(saved);
    showBankBalance();
    // A posted amount is saved once: the next one starts from "Clear".
    if (Money::fromDouble(a.amount).whole() != Money())
        m_save->setEnabled(false);
    m_amount->clear();
    Prompt::current().show(
        Problem::information(QStringLiteral("Salary Editting Saved"), QStringLiteral("Save")));
}

void SalaryAdjustmentScreen::salarySlip()
{
    const qint64 eid = m_id->text().trimmed().toLongLong();
    guarded([&] {
        // Checks the Staff table rather than m_row, so a slip is refused for an ID with no staff
        // record. An empty ID is checked as 0.
        if (!db().scalar(QStringLiteral("select EID from Staff where EID = ?"), {eid}).isValid())
            return Prompt::current().show(
                Problem::critical(QStringLiteral("Employee does not exist with ID=%1").arg(eid),
                                  QStringLiteral("Employee")));
        previewPayrollReport(this, session(), PrepareSalarySlip(db(), session(), eid, m_month));
    });
}

} // namespace wdx
