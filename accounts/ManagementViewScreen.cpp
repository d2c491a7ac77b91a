/*
 * Builds a four-page window: an accounts summary grid filled once at construction, buttons that
 * open the trial balance or print the profit and loss and balance sheet, a date-range transactions
 * list with a printable report, and a patients and revenue page filtered by dates and consultant.
 * Each page builder creates the widgets it stores in members, so the constructor must add every
 * page before it fills the consultant list and the summary grid. Queries and printouts come from
 * AccountStatements. The slots only read a page's inputs, then fill grids or show a printout, with
 * database work run inside guarded.
 */
#include "ManagementViewScreen.h"

#include "AccountStatements.h"
#include "AccountsReportScreens.h"
#include "AccountsWidgets.h"
#include "Clock.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

namespace {

// First entry of the consultant list, stored with item data -1. showPatients treats index 0 as
// every consultant by its position, without reading this data.
const QString kAll = QStringLiteral("-1      All");

// Each page gets its own Close button wired to closeScreen, and the object name passed in (close1
// to close4) tells the four apart.
QPushButton* closeButton(Screen* screen, const QString& objectName)
{
    auto* b = commandButton(QStringLiteral("Close"), objectName);
    QObject::connect(b, &QPushButton::clicked, screen, &Screen::closeScreen);
    return b;
}

} // namespace

ManagementViewScreen::ManagementViewScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent)
{
    setWindowTitle(QStringLiteral("Management View"));
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->addTab(summaryPage(), QStringLiteral("Accounts Summary"));
    m_tabs->addTab(statementsPage(), QStringLiteral("Statements"));
    m_tabs->addTab(transactionsPage(), QStringLiteral("Transactions"));
    m_tabs->addTab(patientsPage(), QStringLiteral("Patients and Revenue"));
    placeCentred(this, m_tabs, 1100);
    applyFormBehaviour(this);

    // Runs after every page is built, because m_consultant and m_summary only exist once
    // patientsPage and summaryPage have run. The list is cleared and the all entry is put first,
    // the consultants are appended after it, and index 0 is selected so the page opens on every
    // consultant.
    guarded([this] {
        m_consultant->clear();
        m_consultant->addItem(kAll, -1);
        AppendList(this->db(), AccountStatements::consultantsSql(), {}, m_consultant, true, false);
        m_consultant->setCurrentIndex(0);
        const ListQuery q = AccountStatements::accountsSummary();
        // The summary grid is filled only here, so it shows the figures as they stood when the
        // screen opened.
        FillGrid(this->db(), q.sql, q.params, m_summary);
    });
}

QWidget* ManagementViewScreen::summaryPage()
{
    auto* page = new QWidget;
    m_summary = listGrid(QStringLiteral("summary"));
    auto* v = new QVBoxLayout(page);
    v->addWidget(accountsui::heading(QStringLiteral("Accounts Summary")));
    v->addWidget(m_summary, 1);
    v->addLayout(commandRow({}, {closeButton(this, QStringLiteral("close1"))}));
    return page;
}

QWidget* ManagementViewScreen::statementsPage()
{
    auto* page = new QWidget;
    auto* trial = commandButton(QStringLiteral("Trial Balance"), QStringLiteral("trialBalance"));
    auto* pl = commandButton(QStringLiteral("Profit and Loss"), QStringLiteral("profitAndLoss"));
    auto* bs = commandButton(QStringLiteral("Balance Sheet"), QStringLiteral("balanceSheet"));
    // The three statement buttons share one minimum size and are each centred on their own row
    // below.
    for (QPushButton* b : {trial, pl, bs})
        b->setMinimumSize(220, 44);
    connect(trial, &QPushButton::clicked, this, &ManagementViewScreen::trialBalance);
    connect(pl, &QPushButton::clicked, this, &ManagementViewScreen::profitAndLoss);
    connect(bs, &QPushButton::clicked, this, &ManagementViewScreen::balanceSheet);
    auto* v = new QVBoxLayout(page);
    v->addWidget(accountsui::heading(QStringLiteral("Financial Statements")));
    for (QPushButton* b : {trial, pl, bs})
        v->addWidget(b, 0, Qt::AlignHCenter);
    v->addStretch();
    v->addLayout(commandRow({}, {closeButton(this, QStringLiteral("close2"))}));
    return page;
}

QWidget* ManagementViewScreen::transactionsPage()
{
    auto* page = new QWidget;
    // Both ends of the range start at today, so a first Show List covers only today's rows.
    m_trFrom = accountsui::dateEdit(QStringLiteral("trFrom"), Clock::today());
    m_trTo = accountsui::dateEdit(QStringLiteral("trTo"), Clock::today());
    m_transactions = listGrid(QStringLiteral("transactions"));
    auto* show = commandButton(QStringLiteral("Show List"), QStringLiteral("showTransactions"));
    auto* report = commandButton(QStringLiteral("Report"), QStringLiteral("transactionsReport"));
    connect(show, &QPushButton::clicked, this, &ManagementViewScreen::showTransactions);
    connect(report, &QPushButton::clicked, this, &ManagementViewScreen::transactionsReport);
    auto* row = accountsui::dateRange(m_trFrom, m_trTo);
    row->addStretch();
    auto* v = new QVBoxLayout(page);
    v->addLayout(row);
    v->addWidget(m_transactions, 1);
    v->addLayout(commandRow({show, report}, {closeButton(this, QStringLiteral("close3"))}));
    return page;
}

QWidget* ManagementViewScreen::patientsPage()
{
    auto* page = new QWidget;
    m_ptFrom = accountsui::dateEdit(QStringLiteral("ptFrom"), Clock::today());
    m_ptTo = accountsui::dateEdit(QStringLiteral("ptTo"), Clock::today());
    m_consultant = new QComboBox;
    m_consultant->setObjectName(QStringLiteral("consultant"));
    m_consultant->setEditable(false); // chosen from the list only
    m_consultant->setMinimumWidth(240);
    m_patients = listGrid(QStringLiteral("patients"));
    m_revenue = listGrid(QStringLiteral("revenue"));
    m_patientCount = new QLabel(QStringLiteral("Patients: 0"));
    m_patientCount->setObjectName(QStringLiteral("patientCount"));
    m_patientCount->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #1f3a5f; }"));
    auto* show = commandButton(QStringLiteral("Show List"), QStringLiteral("showPatients"));
    connect(show, &QPushButton::clicked, this, &ManagementViewScreen::showPatients);
    auto* row = accountsui::dateRange(m_ptFrom, m_ptTo);
    row->addSpacing(18);
    row->addWidget(new QLabel(QStringLiteral("Select Consultant:")));
    row->addWidget(m_consultant);
    row->addWidget(show);
    row->addStretch();
    auto* revenueCaption = new QLabel(QStringLiteral("Revenue and Diagnostics"));
    revenueCaption->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #1f3a5f; }"));
    auto* v = new QVBoxLayout(page);
    v->addLayout(row);
    v->addWidget(m_patients, 3);
    v->addWidget(m_patientCount);
    v->addWidget(revenueCaption);
    v->addWidget(m_revenue, 2);
    v->addLayout(commandRow({}, {closeButton(this, QStringLiteral("close4"))}));
    return page;
}

// Opens the trial balance as a modal screen over this window instead of building a printout here.
void ManagementViewScreen::trialBalance()
{
    TrialBalanceScreen::openModal(db(), session(), window());
}

void ManagementViewScreen::profitAndLoss()
{
    guarded([this] {
        // A statement service is built on each click with the current database and session, and
        // its printout is shown over this screen.
        AccountsPrintout p = AccountStatements(db(), session()).incomeStatement();
        accountsui::showPrintout(p, session(), this);
    });
}

void ManagementViewScreen::balanceSheet()
{
    guarded([this] {
        AccountsPrintout p = AccountStatements(db(), session()).balanceSheet();
        accountsui::showPrintout(p, session(), this);
    });
}

void ManagementViewScreen::showTransactions()
{
    // The query is built outside guarded from the two dates. No report right is checked for the
    // on-screen list, unlike transactionsReport.
    const ListQuery q = AccountStatements::managementTransactions(m_trFrom->date(), m_trTo->date());
    guarded([&] { FillGrid(db(), q.sql, q.params, m_transactions); });
}

void ManagementViewScreen::transactionsReport()
{
    // The report right is checked before any query runs; a refusal is shown as a problem and
    // nothing is printed.
    if (const auto p = AccountStatements::reportRight(session())) {
        showProblem(this, *p);
        return;
    }
    guarded([this] {
        AccountsPrintout p =
            AccountStatements(db(), session()).transactionDetails(m_trFrom->date(), m_trTo->date());
        accountsui::showPrintout(p, session(), this);
    });
}

void ManagementViewScreen::showPatients()
{
    // Index 0 is the all entry and -1 means nothing is selected, and both send -1; any other index
    // sends the selected consultant's id. Example: picking the third entry sends that entry's id,
    // while picking the first sends -1.
    const qint64 eid = m_consultant->currentIndex() <= 0 ? -1 : SelectedId(m_consultant);
    guarded([&] {
        const ListQuery p = AccountStatements::patients(m_ptFrom->date(), m_ptTo->date(), eid);
        // The count FillGrid returns becomes the patients label, and the revenue grid is then
        // filled for the same dates and consultant.
        const int n = FillGrid(db(), p.sql, p.params, m_patients);
        m_patientCount->setText(QStringLiteral("Patients: ") + QString::number(n));
        const ListQuery r = AccountStatements::revenue(m_ptFrom->date(), m_ptTo->date(), eid);
        FillGrid(db(), r.sql, r.params, m_revenue);
    });
}

} // namespace wdx
