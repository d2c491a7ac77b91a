/*
 * Edits one staff member's monthly pay record. A staff list on the left, filtered by text and an
 * active-only box, picks the employee; LoadEmp then fills the read-only particulars, the six
 * amount boxes, the advance figures, the advance grid and the photo on the right. Each change to
 * an amount box recomputes the totals from the boxes' text through shown(). Save and the pay slip
 * both act on m_eid, the employee last passed to LoadEmp, so they depend on a prior load.
 */
#include "PayrollScreens.h"

#include "Database.h"
#include "FormKeys.h"
#include "PayrollReports.h"
#include "PayrollWidgets.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"
#include "StaffReports.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

EmployeeSalaryAdjustmentScreen::EmployeeSalaryAdjustmentScreen(Database& db, Session& session,
                                                               QWidget* parent)
    : Screen(db, session, parent), m_payroll(db, session)
{
    setWindowTitle(QStringLiteral("Employee Salary Adjustment"));
    setObjectName(QStringLiteral("StaffSalary"));

    // The staff list.
    auto* listFrame = payrollFrame(QStringLiteral("Employee Salary"));
    auto* listRows = new QVBoxLayout(listFrame);
    m_filter = new QLineEdit;
    m_filter->setObjectName(QStringLiteral("Filter"));
    ApplyKeyFilter(m_filter, KeyFilter::SafeText);
    m_activeOnly = new QCheckBox(QStringLiteral("Show Active only"));
    m_activeOnly->setObjectName(QStringLiteral("ActiveOnly"));
    // The list starts limited to active staff; toggling the box refills it.
    m_activeOnly->setChecked(true);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(m_filter, 1);
    filterRow->addWidget(m_activeOnly);
    listRows->addLayout(filterRow);
    m_list = listGrid(QStringLiteral("StaffList"));
    listRows->addWidget(m_list, 1);
    m_listed = new QLabel;
    m_listed->setObjectName(QStringLiteral("Listed"));
    listRows->addWidget(m_listed);

    // Basic information.
    m_id = payrollReadOnlyBox(QStringLiteral("EID"));
    m_name = payrollReadOnlyBox(QStringLiteral("Name"));
    m_fname = payrollReadOnlyBox(QStringLiteral("FName"));
    m_desig = payrollReadOnlyBox(QStringLiteral("Desig"));
    // This is a read-only text box showing "Yes", "No" or nothing, not a check box.
    m_active = payrollReadOnlyBox(QStringLiteral("Active"));
    m_photo = new QLabel;
    m_photo->setObjectName(QStringLiteral("Photo"));
    // Starts with an empty picture until an employee is loaded.
    showPayrollPhoto(m_photo, {});
    auto* basic = payrollFrame(QStringLiteral("Basic Information"));
    auto* basicForm = new QFormLayout;
    basicForm->addRow(QStringLiteral("Emp ID:"), m_id);
    basicForm->addRow(QStringLiteral("Name:"), m_name);
    basicForm->addRow(QStringLiteral("F. Name:"), m_fname);
    basicForm->addRow(QStringLiteral("Desig:"), m_desig);
    basicForm->addRow(QStringLiteral("Active:"), m_active);
    auto* basicRow = new QHBoxLayout(basic);
    basicRow->addLayout(basicForm, 1);
    basicRow->addWidget(m_photo, 0, Qt::AlignTop);

    // The pay record.
    m_pay = payrollAmountBox(QStringLiteral("Pay"));
    m_prevC = payrollAmountBox(QStringLiteral("PrevC"));
    m_pother = payrollAmountBox(QStringLiteral("Pother"));
    m_dadv = payrollAmountBox(QStringLiteral("Dadv"));
    m_dop = payrollAmountBox(QStringLiteral("DOP"));
    m_dother = payrollAmountBox(QStringLiteral("Dother"));
    // These labels show computed values and are never edited; right alignment lines them up with
    // the amount boxes.
    auto label = [](const QString& name) {
        auto* l = new QLabel;
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    m_monthlyTotal = label(QStringLiteral("MonthlyTotal"));
    m_deductionsTotal = label(QStringLiteral("DeductionsTotal"));
    m_allowances = label(QStringLiteral("Allowances"));
    m_deductions = label(QStringLiteral("Deductions"));
    m_net = label(QStringLiteral("NetPayable"));
    auto* salary = payrollFrame(QStringLiteral("Salary"));
    auto* salaryForm = new QFormLayout(salary);
    salaryForm->addRow(QStringLiteral("Monthly Salary:"), m_pay);
    auto* adjustment = payrollFrame(QStringLiteral("Adjustment"));
    auto* adjustmentForm = new QFormLayout(adjustment);
    adjustmentForm->addRow(QStringLiteral("Previous Credet:"), m_prevC);
    adjustmentForm->addRow(QStringLiteral("Other"), m_pother);
    adjustmentForm->addRow(QStringLiteral("Monthly Total :"), m_monthlyTotal);
    auto* deductionsFrame = payrollFrame(QStringLiteral("Deductions"));
    auto* deductionsForm = new QFormLayout(deductionsFrame);
    deductionsForm->addRow(QStringLiteral("Deduction in Advance:"), m_dadv);
    deductionsForm->addRow(QStringLiteral("Over Payment Adjustment:"), m_dop);
    deductionsForm->addRow(QStringLiteral("Others:"), m_dother);
    deductionsForm->addRow(QStringLiteral("Deductions  Total :"), m_deductionsTotal);
    auto* summary = payrollFrame(QStringLiteral("Pay and Allowances"));
    auto* summaryForm = new QFormLayout(summary);
    // The summary repeats the two totals; showTotals writes the same monthly total here and the
    // same deductions total below.
    summaryForm->addRow(QStringLiteral("Pay and Allowances"), m_allowances);
    summaryForm->addRow(QStringLiteral("Deductions:"), m_deductions);
    summaryForm->addRow(QStringLiteral("Net Payable:"), m_net);
    auto* payPage = new QWidget;
    auto* payRows = new QVBoxLayout(payPage);
    payRows->addWidget(salary);
    payRows->addWidget(adjustment);
    payRows->addWidget(deductionsFrame);
    payRows->addWidget(summary);
    payRows->addStretch(1);

    // Advance details.
    m_advBalance = payrollReadOnlyBox(QStringLiteral("TotalBalance"));
    m_advTaken = payrollReadOnlyBox(QStringLiteral("AdvanceTaken"));
    m_recovery = payrollReadOnlyBox(QStringLiteral("Recovery"));
    m_advances = listGrid(QStringLiteral("Advances"));
    auto* advancePage = new QWidget;
    auto* advanceRows = new QVBoxLayout(advancePage);
    auto* advanceForm = new QFormLayout;
    advanceForm->addRow(QStringLiteral("Total Balance:"), m_advBalance);
    advanceForm->addRow(QStringLiteral("Advance Taken:"), m_advTaken);
    advanceForm->addRow(QStringLiteral("Recovery:"), m_recovery);
    advanceRows->addLayout(advanceForm);
    advanceRows->addWidget(m_advances, 1);

    m_tabs = new QTabWidget;
    m_tabs->addTab(payPage, QStringLiteral("Salary"));
    m_tabs->addTab(advancePage, QStringLiteral("Advance Details"));

    m_save = commandButton(QStringLiteral("Save"), QStringLiteral("Save"));
    m_slip = commandButton(QStringLiteral("Print Pay Slip"), QStringLiteral("PrintPaySlip"));
    m_clear = commandButton(QStringLiteral("Clear"), QStringLiteral("Clear"));
    auto* close = commandButton(QStringLiteral("Close"), QStringLiteral("Close"));

    auto* rightSide = new QVBoxLayout;
    rightSide->addWidget(basic);
    rightSide->addWidget(m_tabs, 1);
    rightSide->addLayout(commandRow({m_save, m_slip, m_clear}, {close}));
    auto* all = new QHBoxLayout(this);
    all->addWidget(listFrame, 1);
    all->addLayout(rightSide, 1);

    // Typing in any amount box recomputes every total at once. LoadEmp's setText calls also
    // trigger this for each box that changes.
    for (QLineEdit* e : {m_pay, m_prevC, m_pother, m_dadv, m_dop, m_dother})
        connect(e, &QLineEdit::textChanged, this, &EmployeeSalaryAdjustmentScreen::showTotals);
    // Changing the filter or the active box refills the list, and that also reloads the first
    // listed employee.
    connect(m_filter, &QLineEdit::textChanged, this, [this] { fillList(); });
    connect(m_activeOnly, &QCheckBox::toggled, this, [this] { fillList(); });
    connect(m_save, &QPushButton::clicked, this, &EmployeeSalaryAdjustmentScreen::save);
    connect(m_slip, &QPushButton::clicked, this, &EmployeeSalaryAdjustmentScreen::printPaySlip);
    connect(m_clear, &QPushButton::clicked, this, &EmployeeSalaryAdjustmentScreen::clear);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    // The slip button depends only on the print right, while Save is enabled per employee in
    // LoadEmp.
    m_slip->setEnabled(session.Rights.has(PayrollRights, Flag::RRPt));

    applyFormBehaviour(this);
    // The list must be filled before the connection below, because its selection model exists only
    // once the first model is set. This first load comes from fillList's own LoadEmp call, not
    // from the signal.
    fillList();
    // The list keeps its model (and selection model) from the first filling on.
    if (m_list->selectionModel())
        connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) {
                    // Column 0 of the staff list holds the EID.
                    LoadEmp(gridValue(m_list, current.row(), 0).toLongLong());
                });
}

void EmployeeSalaryAdjustmentScreen::fillList()
{
    guarded([&] {
        QVariantList params;
        // The SQL and its bound parameters both come from the payroll service; the filter text
        // travels as a parameter.
        const QString sql =
            Payroll::staffListSql(m_activeOnly->isChecked(), m_filter->text(), &params);
        const int rows = FillGrid(db(), sql, params, m_list);
        m_listed->setText(QStringLiteral("Total Listed : %1").arg(rows));
        // Selecting row 0 may already load that employee through the selection signal. The
        // explicit call below then hits LoadEmp's same-id check and does nothing.
        if (rows > 0)
            m_list->selectRow(0);
        // With no rows, LoadEmp(0) blanks the whole right side.
        LoadEmp(rows > 0 ? gridValue(m_list, 0, 0).toLongLong() : 0);
    });
}

void EmployeeSalaryAdjustmentScreen::LoadEmp(qint64 eid)
{
    // Reselecting the loaded employee, for example row 0 after a refill, skips a second round of
    // queries. Id 0 always runs, so an empty list always clears the fields.
    if (eid == m_eid && eid != 0)
        return;
    // Set before the guarded body, so m_eid changes even if the queries below fail.
    m_eid = eid;
    guarded([&] {
        QSqlQuery q = db().exec(QStringLiteral("select s.EmpName, g.Designation, s.Fname, s.act"
                                               " from Staff s left join Designations g on"
                                               " g.DgID = s.DgID where s.EID = ?"),
                                {eid});
        // If no staff row is found (id 0 or a removed employee), found is false: every particular
        // is blanked and active is false.
        const bool found = q.next();
        const bool active = found && q.value(3).toInt() != 0;
        m_id->setText(found ? QString::number(eid) : QString());
        m_name->setText(found ? q.value(0).toString() : QString());
        m_desig->setText(found ? q.value(1).toString() : QString());
        m_fname->setText(found ? q.value(2).toString() : QString());
        m_active->setText(!found   ? QString()
                          : active ? QStringLiteral("Yes")
                                   : QStringLiteral("No"));
        // Save needs both an active employee and the save right, so inactive staff can be viewed
        // but not changed.
        m_save->setEnabled(active && session().Rights.has(PayrollRights, Flag::RSav));
        const PayRecord r = m_payroll.payRecord(eid);
        const QList<QPair<QLineEdit*, double>> values{{m_pay, r.Pay},       {m_prevC, r.PrevC},
                                                      {m_pother, r.Pother}, {m_dadv, r.Dadv},
                                                      {m_dop, r.DOP},       {m_dother, r.Dother}};
        // Each setText that changes a box's text fires showTotals through textChanged.
        for (const auto& [box, value] : values)
            box->setText(wholeAmount(value));
        // Called again so the totals match the loaded record even when no box's text changed.
        showTotals();
        const double balance = m_payroll.advanceBalance(eid);
        // Only the balance gets ".00" added; the taken and recovered figures show wholeAmount's
        // text as it is.
        m_advBalance->setText(wholeAmount(balance) + QStringLiteral(".00"));
        m_advTaken->setText(wholeAmount(m_payroll.advanceTaken(eid)));
        m_recovery->setText(wholeAmount(m_payroll.advanceRecovered(eid)));
        // The advance grid query takes the EID as its one bound parameter.
        FillGrid(db(), Payroll::advanceGridSql(), {eid}, m_advances);
        showPayrollPhoto(m_photo, StaffPhotograph(db(), eid));
        // Each load returns to the Salary tab.
        m_tabs->setCurrentIndex(0);
    });
}

PayRecord EmployeeSalaryAdjustmentScreen::shown() const
{
    auto v = [](const QLineEdit* e) { return e->text().trimmed().toDouble(); };
    return {v(m_pay), v(m_prevC), v(m_pother), v(m_dadv), v(m_dop), v(m_dother)};
}

void EmployeeSalaryAdjustmentScreen::showTotals()
{
    const PayRecord r = shown();
    // The totals come from PayRecord's own methods, so the screen and the saved record use one
    // formula.
    m_monthlyTotal->setText(wholeAmount(r.monthlyTotal()));
    m_deductionsTotal->setText(wholeAmount(r.deductionsTotal()));
    m_allowances->setText(wholeAmount(r.monthlyTotal()));
    m_deductions->setText(wholeAmount(r.deductionsTotal()));
    m_net->setText(wholeAmount(r.netPayable()));
}

void EmployeeSalaryAdjustmentScreen::save()
{
    // The right is checked again here because save is also reachable apart from the button state
    // set in LoadEmp.
    if (!session().Rights.has(PayrollRights, Flag::RSav))
        return Prompt::current().show(Problem::permissionDenied());
    // With no employee loaded, Save quietly does nothing.
    if (m_eid <= 0)
        return;
    std::optional<Problem> problem;
    // If guarded returns false, the save stops here and the success message is never shown.
    if (!guarded([&] { problem = m_payroll.savePayRecord(m_eid, shown()); }))
        return;
    // A problem returned by the service is shown in place of the success message.
    if (problem)
        return showProblem(this, *problem);
    Prompt::current().show(
        Problem::information(QStringLiteral("Salary Information Saved"), QStringLiteral("Save")));
}

void EmployeeSalaryAdjustmentScreen::printPaySlip()
{
    if (!session().Rights.has(PayrollRights, Flag::RRPt))
        return Prompt::current().show(Problem::permissionDenied());
    // Uses m_eid as it stands, which can be 0 when the list is empty.
    guarded([&] { previewPayrollReport(this, session(), PreparePaySlip(db(), session(), m_eid)); });
}

// Only sets the amount boxes to 0 on screen; the employee stays loaded and nothing is saved until
// Save. The totals update through textChanged.
void EmployeeSalaryAdjustmentScreen::clear()
{
    for (QLineEdit* e : {m_pay, m_prevC, m_pother, m_dadv, m_dop, m_dother})
        e->setText(QStringLiteral("0"));
}

} // namespace wdx
