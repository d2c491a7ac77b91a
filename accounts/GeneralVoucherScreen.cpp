/*
 * Builds the General Voucher screen as two tabs. On the voucher page, lines are entered through a
 * VoucherForm and held in m_voucher until saved. On the Transactions page, transactions between
 * two dates are listed or printed. The form's combo and buttons drive the screen's slots, which
 * pass lines to the voucher, show its problems and refresh the form's line list. A one-second
 * timer keeps the shown time current. Construction fills heads and sub accounts and then resets,
 * which shows the next voucher number and key.
 */
#include "GeneralVoucherScreen.h"

#include "AccountStatements.h"
#include "AccountsWidgets.h"
#include "Clock.h"
#include "Format.h"
#include "Ledger.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"
#include "VoucherForm.h"
#include "VoucherLinesList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace wdx {

GeneralVoucherScreen::GeneralVoucherScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_voucher(db, session, Loc::Voucher)
{
    setWindowTitle(QStringLiteral("General Voucher"));

    // Voucher page.
    m_date = accountsui::dateEdit(QStringLiteral("trDate"), Clock::today());
    m_time = new QLabel;
    m_time->setObjectName(QStringLiteral("trTime"));
    m_number = accountsui::valueLabel(QStringLiteral("voucherNo"), QString());
    m_key = new QLabel;
    m_key->setObjectName(QStringLiteral("voucherKey"));
    m_key->setStyleSheet(QStringLiteral("QLabel { color: #5a6b7d; }"));
    m_form = new VoucherForm(this, QStringLiteral("explanation"));

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Transaction Date:")), 0, 0);
    top->addWidget(m_date, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Transaction Time:")), 0, 2);
    top->addWidget(m_time, 0, 3);
    top->addWidget(m_number, 0, 4);
    top->addWidget(m_key, 1, 4, Qt::AlignRight);
    top->setColumnStretch(4, 1);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("Main Head:"), m_form->head);
    form->addRow(QStringLiteral("Sub Account:"), m_form->subAccount);
    form->addRow(QStringLiteral("Explanation:"), m_form->details);
    form->addRow(QStringLiteral("Debit:"), m_form->amountsRow());
    auto* fields = new QGroupBox;
    fields->setLayout(form);

    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("Total:")));
    totals->addWidget(m_form->totalDebit);
    totals->addWidget(m_form->totalCredit);

    auto* voucherPage = new QWidget;
    auto* v = new QVBoxLayout(voucherPage);
    v->addWidget(accountsui::heading(QStringLiteral("General Voucher")));
    v->addLayout(top);
    v->addWidget(fields);
    v->addLayout(m_form->commandsRow());
    v->addWidget(m_form->lines, 1);
    v->addLayout(totals);

    // Transactions page.
    m_from = accountsui::dateEdit(QStringLiteral("fromDate"), Clock::today());
    m_to = accountsui::dateEdit(QStringLiteral("toDate"), Clock::today());
    m_grid = listGrid(QStringLiteral("transactions"));
    auto* show = commandButton(QStringLiteral("Show List"), QStringLiteral("showList"));
    auto* print = commandButton(QStringLiteral("Report"), QStringLiteral("report"));
    auto* close2 = commandButton(QStringLiteral("Close"), QStringLiteral("close2"));
    auto* range = accountsui::dateRange(m_from, m_to);
    range->addStretch();
    auto* listPage = new QWidget;
    auto* l = new QVBoxLayout(listPage);
    l->addLayout(range);
    l->addWidget(m_grid, 1);
    l->addLayout(commandRow({show, print}, {close2}));

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->addTab(voucherPage, QStringLiteral("General Voucher"));
    m_tabs->addTab(listPage, QStringLiteral("Transactions"));
    placeCentred(this, m_tabs, 980);
    applyFormBehaviour(this);

    // Changing the main head refills the sub-account list through fillSubAccounts.
    connect(m_form->head, &QComboBox::currentIndexChanged, this, [this] { fillSubAccounts(); });
    connect(m_form->add, &QPushButton::clicked, this, &GeneralVoucherScreen::addLine);
    connect(m_form->remove, &QPushButton::clicked, this, &GeneralVoucherScreen::removeLine);
    connect(m_form->save, &QPushButton::clicked, this, &GeneralVoucherScreen::save);
    connect(m_form->reset, &QPushButton::clicked, this, &GeneralVoucherScreen::reset);
    connect(show, &QPushButton::clicked, this, &GeneralVoucherScreen::showList);
    connect(print, &QPushButton::clicked, this, &GeneralVoucherScreen::report);
    for (QPushButton* c : {m_form->close, close2})
        connect(c, &QPushButton::clicked, this, &Screen::closeScreen);

    // Fires every second; tick is also called at once, so the time label is not blank for the
    // first second.
    m_clock = new QTimer(this);
    connect(m_clock, &QTimer::timeout, this, &GeneralVoucherScreen::tick);
    m_clock->start(1000);
    tick();

    // Heads are filled first, then sub accounts, and reset runs last to show the number, key and
    // today's date on an empty form.
    guarded([this] { m_form->fillHeads(this->db()); });
    fillSubAccounts();
    reset();
}

void GeneralVoucherScreen::tick()
{
    m_time->setText(Clock::now().toString(QStringLiteral("hh:mm:ss AP")));
}

void GeneralVoucherScreen::fillSubAccounts()
{
    guarded([this] { m_form->fillSubAccounts(db()); });
}

void GeneralVoucherScreen::addLine()
{
    VoucherLine line;
    line.AccTID = m_form->chosenAccount();
    line.title = m_form->chosenTitle();
    line.explanation = m_form->details->text();
    line.DR = m_form->debitAmount();
    line.CR = m_form->creditAmount();
    // The voucher decides whether the line is accepted. A rejected line leaves the fields as
    // typed, while an accepted one refreshes the lines and disables Add.
    if (const auto p = m_voucher.addLine(line)) {
        showProblem(this, *p);
        return;
    }
    m_form->showLines(m_voucher);
    m_form->add->setEnabled(false);
}

void GeneralVoucherScreen::removeLine()
{
    m_form->removeClicked(m_voucher);
}

void GeneralVoucherScreen::clearFields()
{
    m_form->clearFields();
}

void GeneralVoucherScreen::save()
{
    // Saving needs the save flag in rights section 1, the accounts section.
    if (!session().Rights.has(1, Flag::RSav)) {
        showProblem(this, Problem::permissionDenied());
        return;
    }
    std::optional<Problem> problem;
    // When guarded returns false the screen is left as it was; a returned problem is shown instead
    // of the success steps.
    if (!guarded([&] { problem = m_voucher.save(); }))
        return;
    if (problem) {
        showProblem(this, *problem);
        return;
    }
    // After a save the list range moves to today and Save is disabled so the same voucher is not
    // saved again. The saved key is shown, and the list is refilled without its report-right
    // check.
    m_from->setDate(Clock::today());
    m_to->setDate(Clock::today());
    m_form->save->setEnabled(false);
    m_key->setText(m_voucher.savedKey());
    fillTransactions();
    Prompt::current().show(
        Problem::information(QStringLiteral("Transaction Saved."), QStringLiteral("Saved")));
}

void GeneralVoucherScreen::reset()
{
    // The voucher is reset before asking it for the next number and proposed key, then the fields,
    // date and lines are cleared.
    m_voucher.reset();
    guarded([this] {
        m_number->setText(QString::number(m_voucher.nextNumber()));
        m_key->setText(m_voucher.proposedKey());
    });
    m_date->setDate(Clock::today());
    clearFields();
    m_form->clearLines();
}

void GeneralVoucherScreen::showList()
{
    // Listing needs the report right as decided by AccountStatements; a returned problem stops it.
    if (const auto p = AccountStatements::reportRight(session())) {
        showProblem(this, *p);
        return;
    }
    fillTransactions();
}

void GeneralVoucherScreen::fillTransactions()
{
    // The query is built from the two dates outside guarded, and only the grid fill runs guarded.
    const ListQuery q = AccountStatements::transactionList(m_from->date(), m_to->date());
    guarded([&] { FillGrid(db(), q.sql, q.params, m_grid); });
}

void GeneralVoucherScreen::report()
{
    // The printout needs the same report right as the list, and uses the same date range.
    if (const auto p = AccountStatements::reportRight(session())) {
        showProblem(this, *p);
        return;
    }
    guarded([this] {
        AccountsPrintout p =
            AccountStatements(db(), session()).transactionDetails(m_from->date(), m_to->date());
        accountsui::showPrintout(p, session(), this);
    });
}

} // namespace wdx
