/*
 * Records a new advance for one employee and shows the running advance total. An employee is found
 * by Emp ID or by a name prefix through search. A single match loads at once; several open a
 * search grid, and activating a row there feeds its EID back into search. load fills the balance,
 * monthly deduction and history grid from m_payroll, and showTotal keeps Total Advance in step
 * with New Advance. save hands the form to m_payroll.payAdvance and reloads the balance and
 * history; clear resets the fields, sets m_eid to 0 and re-enables Save according to the user's
 * rights.
 */
#include "PayrollScreens.h"

#include "Database.h"
#include "FormKeys.h"
#include "PayrollReports.h"
#include "PayrollWidgets.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

namespace {

// Both parameters go to one query: the first is matched case-insensitively as a name prefix, the
// second as an exact EID. Only rows with Act = 1 are returned, ordered by EID.
QString staffSearchSql()
{
    return QStringLiteral("select EID, EmpName, FName, Designation from QStaff2"
                          " where (lower(EmpName) like lower(?) or EID = ?) and Act = 1"
                          " order by EID");
}

} // namespace

AdvancePaymentsScreen::AdvancePaymentsScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_payroll(db, session)
{
    setWindowTitle(QStringLiteral("Advance Payments"));
    setObjectName(QStringLiteral("AdvancePayments"));
    m_id = new QLineEdit;
    m_id->setObjectName(QStringLiteral("EmpID"));
    ApplyKeyFilter(m_id, KeyFilter::SafeText);
    auto* find = commandButton(QStringLiteral("..."), QStringLiteral("SearchPicture"));
    m_name = payrollReadOnlyBox(QStringLiteral("Name"));
    m_balance = payrollReadOnlyBox(QStringLiteral("AdvanceBalance"));
    m_new = payrollAmountBox(QStringLiteral("NewAdvance"));
    m_total = payrollReadOnlyBox(QStringLiteral("TotalAdvance"));
    m_deduction = payrollAmountBox(QStringLiteral("MonthlyDeduction"));
    m_cash = new QRadioButton(QStringLiteral("Cash"));
    m_cash->setObjectName(QStringLiteral("Cash"));
    m_cheque = new QRadioButton(QStringLiteral("Bank Cheque"));
    m_cheque->setObjectName(QStringLiteral("BankCheque"));
    m_cash->setChecked(true);
    m_bank = new QComboBox;
    m_bank->setObjectName(QStringLiteral("Bank"));
    m_bankBalance = new QLabel(bankBalanceText(0));
    m_bankBalance->setObjectName(QStringLiteral("BankBalance"));
    m_grid = listGrid(QStringLiteral("Advances"));

    auto* form = new QFormLayout;
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(m_id, 1);
    idRow->addWidget(find);
    form->addRow(QStringLiteral("Emp ID:"), idRow);
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Advance Balance:"), m_balance);
    form->addRow(QStringLiteral("New Advance:"), m_new);
    form->addRow(QStringLiteral("Total Advance:"), m_total);
    form->addRow(QStringLiteral("Monthly Deduction:"), m_deduction);
    auto* mode = payrollFrame(QStringLiteral("Payment Mode"));
    auto* modeRows = new QVBoxLayout(mode);
    auto* options = new QHBoxLayout;
    options->addWidget(m_cash);
    options->addWidget(m_cheque);
    modeRows->addLayout(options);
    modeRows->addWidget(m_bank);
    modeRows->addWidget(m_bankBalance);

    m_searchFrame = payrollFrame(QStringLiteral("Search"));
    auto* searchRows = new QVBoxLayout(m_searchFrame);
    m_searchGrid = listGrid(QStringLiteral("SearchGrid"));
    searchRows->addWidget(m_searchGrid);
    m_searchFrame->hide();

    m_save = commandButton(QStringLiteral("Save"), QStringLiteral("Save"));
    m_report = commandButton(QStringLiteral("Report"), QStringLiteral("Report"));
    auto* clearButton = commandButton(QStringLiteral("Clear"), QStringLiteral("Clear"));
    auto* close = commandButton(QStringLiteral("Close"), QStringLiteral("Close"));

    auto* panel = new QWidget;
    auto* rows = new QVBoxLayout(panel);
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(mode);
    rows->addLayout(top);
    rows->addWidget(m_searchFrame);
    rows->addWidget(m_grid, 1);
    rows->addLayout(commandRow({m_save, m_report, clearButton}, {close}));
    placeCentred(this, panel, 760);

    FormKeys::setEnterRunsCommand(m_id);
    connect(m_id, &QLineEdit::returnPressed, this, &AdvancePaymentsScreen::search);
    connect(find, &QPushButton::clicked, this, &AdvancePaymentsScreen::search);
    connect(m_new, &QLineEdit::textChanged, this, &AdvancePaymentsScreen::showTotal);
    // An emptied New Advance becomes 0 on Enter, so the total and a later save read a number
    // rather than blank text.
    connect(m_new, &QLineEdit::returnPressed, this, [this] {
        if (m_new->text().trimmed().isEmpty())
            m_new->setText(QStringLiteral("0"));
    });
    // The bank list is usable only while Bank Cheque is checked; unchecking it disables the list
    // again.
    connect(m_cheque, &QRadioButton::toggled, m_bank, &QWidget::setEnabled);
    // Shows the chosen bank's balance; an id of 0 or less shows a balance of 0 without asking
    // m_payroll.
    connect(m_bank, &QComboBox::currentIndexChanged, this, [this] {
        guarded([&] {
            const qint64 bank = SelectedId(m_bank);
            m_bankBalance->setText(bankBalanceText(bank > 0 ? m_payroll.bankBalance(bank) : 0));
        });
    });
    // Choosing a match puts its EID (column 0) into the ID box, hides the search frame and
    // searches again with that EID.
    connect(m_searchGrid, &QTableView::activated, this, [this](const QModelIndex& i) {
        m_id->setText(gridValue(m_searchGrid, i.row(), 0).toString());
        m_searchFrame->hide();
        search();
    });
    connect(m_save, &QPushButton::clicked, this, &AdvancePaymentsScreen::save);
    connect(m_report, &QPushButton::clicked, this, &AdvancePaymentsScreen::report);
    connect(clearButton, &QPushButton::clicked, this, &AdvancePaymentsScreen::clear);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);

    // The index slot above is already connected, so any index change made while the list is filled
    // also updates the bank balance label.
    guarded([&] { fillBankList(db, m_bank); });
    // Set explicitly because Cash starts checked, and the toggled connection only reacts to later
    // changes of Bank Cheque.
    m_bank->setEnabled(false);
    m_report->setEnabled(session.Rights.has(PayrollRights, Flag::RRPt));
    applyFormBehaviour(this);
    clear();
}

void AdvancePaymentsScreen::search()
{
    // Searching needs the same save right as saving.
    if (!session().Rights.has(PayrollRights, Flag::RSav))
        return Prompt::current().show(Problem::permissionDenied());
    const QString text = m_id->text().trimmed();
    if (text.isEmpty())
        return;
    bool isNumber = false;
    const qint64 number = text.toLongLong(&isNumber);
    // Example: "12" gives {"12%", 12}, matching names starting with 12 or EID 12; "ali" gives
    // {"ali%", -1}.
    const QVariantList params{text + QLatin1Char('%'), isNumber ? number : -1};
    guarded([&] {
        QSqlQuery q = db().exec(staffSearchSql(), params);
        QList<QPair<qint64, QString>> found;
        while (q.next())
            found.append({q.value(0).toLongLong(), q.value(1).toString()});
        // One match loads at once; several fill the search grid by running the same query again
        // and select its first row; none leaves the screen unchanged and shows no message.
        if (found.size() == 1)
            return load(found[0].first, found[0].second);
        if (found.size() > 1) {
            FillGrid(db(), staffSearchSql(), params, m_searchGrid);
            m_searchFrame->show();
            m_searchGrid->setFocus();
            m_searchGrid->selectRow(0);
        }
    });
}

void AdvancePaymentsScreen::load(qint64 eid, const QString& name)
{
    // m_eid is what save, report and the post-save refresh use; it stays set until clear or
    // another load.
    m_eid = eid;
    m_id->setText(QString::number(eid));
    m_name->setText(name);
    m_balance->setText(wholeAmount(m_payroll.advanceBalance(eid)));
    FillGrid(db(), Payroll::advancePaymentsGridSql(), {eid}, m_grid);
    // The proposed monthly deduction is the Dadv field of the employee's pay record, and the user
    // may change it before saving.
    m_deduction->setText(wholeAmount(m_payroll.payRecord(eid).Dadv));
    m_new->setText(QStringLiteral("0"));
    // Called directly because setting New Advance to 0 emits textChanged only when the text
    // actually changes.
    showTotal();
    m_new->setFocus();
}

void AdvancePaymentsScreen::showTotal()
{
    // Both boxes are parsed as numbers, and text that does not parse, including empty text, counts
    // as 0. For example, "1500" and "250" give wholeAmount(1750).
    m_total->setText(wholeAmount(m_balance->text().toDouble() + m_new->text().toDouble()));
}

void AdvancePaymentsScreen::save()
{
    if (!session().Rights.has(PayrollRights, Flag::RSav))
        return Prompt::current().show(Problem::permissionDenied());
    if (!Prompt::current().ask(QStringLiteral("Do you want to save the record?"),
                               QStringLiteral("Advance"), true))
        return;
    AdvancePayment p;
    p.EID = m_eid;
    p.amount = m_new->text().trimmed().toDouble();
    p.monthlyDeduction = m_deduction->text().trimmed().toDouble();
    p.byCheque = m_cheque->isChecked();
    // The bank id is taken from the list even when Cash is checked, alongside byCheque.
    p.bankId = SelectedId(m_bank);
    std::optional<Problem> problem;
    // A false result from guarded ends the save with nothing refreshed. A returned Problem is
    // shown and leaves Save enabled, so the user can correct the form and retry.
    if (!guarded([&] { problem = m_payroll.payAdvance(p); }))
        return;
    if (problem)
        return showProblem(this, *problem);
    // Save stays disabled after a successful payment, so the same form cannot be saved again until
    // clear re-enables it.
    m_save->setEnabled(false);
    guarded([&] {
        FillGrid(db(), Payroll::advancePaymentsGridSql(), {m_eid}, m_grid);
        m_balance->setText(wholeAmount(m_payroll.advanceBalance(m_eid)));
        // When the text changes, resetting New Advance to 0 also recomputes the total against the
        // reloaded balance through textChanged.
        m_new->setText(QStringLiteral("0"));
    });
}

void AdvancePaymentsScreen::report()
{
    if (!session().Rights.has(PayrollRights, Flag::RRPt))
        return Prompt::current().show(Problem::permissionDenied());
    // Nothing is printed when the history grid has no model or no rows.
    if (!m_grid->model() || m_grid->model()->rowCount() == 0)
        return;
    guarded([&] {
        previewPayrollReport(this, session(),
                             PrepareAdvancePayments(db(), session(), m_eid, m_name->text()));
    });
}

void AdvancePaymentsScreen::clear()
{
    m_eid = 0;
    for (QLineEdit* e : {m_id, m_name, m_balance, m_new, m_total, m_deduction})
        e->clear();
    // The grid is refilled with EID 0 as its parameter rather than emptied.
    guarded([&] { FillGrid(db(), Payroll::advancePaymentsGridSql(), {0}, m_grid); });
    m_searchFrame->hide();
    m_save->setEnabled(session().Rights.has(PayrollRights, Flag::RSav));
}

} // namespace wdx
