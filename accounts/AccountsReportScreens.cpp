/*
 * Three accounts report screens. The cash-transactions and trial-balance commands first check the
 * report right through reportAllowed, then build their list or printout from AccountStatements
 * inside guarded. The cash screen fills a grid and balance labels for a date range, or prints the
 * cash book. The trial balance is a small range dialog that openModal shows application-modal.
 * StatementScreen builds the income statement or balance sheet once, on construction, into shared
 * ReportPages that its preview and its Print button both reuse without reading the database again.
 */
#include "AccountsReportScreens.h"

#include "Clock.h"
#include "PreviewControls.h"

#include "AccountsWidgets.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "ReportPainter.h"
#include "Routines.h"
#include "Session.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

namespace {

// The default From date is day 1 of the month that Clock::today() falls in, and today is the
// default To date.
QDate firstOfMonth()
{
    const QDate today = Clock::today();
    return QDate(today.year(), today.month(), 1);
}

// Lays out caption, date, gap, caption, date, then a stretch that pushes the pair to the left; the
// labels take their parent when the row is installed.
QHBoxLayout* rangeRow(const QString& fromCaption, QDateEdit* from, const QString& toCaption,
                      QDateEdit* to)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(fromCaption));
    row->addWidget(from);
    row->addSpacing(18);
    row->addWidget(new QLabel(toCaption));
    row->addWidget(to);
    row->addStretch();
    return row;
}

// Refused without the report right; the screen shows why.
bool reportAllowed(QWidget* screen, const Session& session)
{
    if (const auto p = AccountStatements::reportRight(session)) {
        showProblem(screen, *p);
        return false;
    }
    return true;
}

} // namespace

CashTransactionsScreen::CashTransactionsScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent)
{
    setWindowTitle(QStringLiteral("Cash Transactions"));
    m_from = accountsui::dateEdit(QStringLiteral("from"), firstOfMonth());
    m_to = accountsui::dateEdit(QStringLiteral("to"), Clock::today());
    m_grid = listGrid(QStringLiteral("cashRows"));
    // The balance labels show 0 until showList reads a range.
    m_opening = new QLabel(QStringLiteral("Opening Balance:  0"));
    m_opening->setObjectName(QStringLiteral("opening"));
    m_closing = new QLabel(QStringLiteral("Closing Balance:  0"));
    m_closing->setObjectName(QStringLiteral("closing"));
    for (QLabel* l : {m_opening, m_closing})
        l->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #1f3a5f; }"));
    auto* show = commandButton(QStringLiteral("Show List"), QStringLiteral("showList"));
    auto* print = commandButton(QStringLiteral("Print"), QStringLiteral("print"));
    auto* close = commandButton(QStringLiteral("Close"), QStringLiteral("close"));

    auto* balances = new QHBoxLayout;
    balances->addWidget(m_opening);
    balances->addStretch();
    balances->addWidget(m_closing);
    auto* v = new QVBoxLayout(this);
    v->addWidget(accountsui::heading(QStringLiteral("Cash Transactions")));
    v->addLayout(rangeRow(QStringLiteral("From:"), m_from, QStringLiteral("To:"), m_to));
    v->addWidget(m_grid, 1);
    v->addLayout(balances);
    v->addLayout(commandRow({show, print}, {close}));
    resize(900, 560);
    applyFormBehaviour(this);

    connect(show, &QPushButton::clicked, this, &CashTransactionsScreen::showList);
    connect(print, &QPushButton::clicked, this, &CashTransactionsScreen::print);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
}

bool CashTransactionsScreen::rangeAllowed()
{
    // The right is checked before the range, so a user without it sees only the permission
    // problem, and a reversed range stops the command before any query runs.
    if (!reportAllowed(this, session()))
        return false;
    if (const auto p = AccountStatements::checkRange(m_from->date(), m_to->date())) {
        showProblem(this, *p);
        return false;
    }
    return true;
}

void CashTransactionsScreen::showList()
{
    if (!rangeAllowed())
        return;
    guarded([this] {
        const ListQuery q = AccountStatements::cashRows(m_from->date(), m_to->date());
        FillGrid(db(), q.sql, q.params, m_grid);
        // A temporary AccountStatements over the same db and session reads the balances for the
        // same dates as the grid.
        const CashBalances b =
            AccountStatements(db(), session()).cashBalances(m_from->date(), m_to->date());
        m_opening->setText(AccountStatements::openingText(b.opening));
        m_closing->setText(AccountStatements::closingText(b.closing));
    });
}

void CashTransactionsScreen::print()
{
    if (!rangeAllowed())
        return;
    guarded([this] {
        AccountsPrintout p =
            AccountStatements(db(), session()).cashBook(m_from->date(), m_to->date());
        accountsui::showPrintout(p, session(), this);
    });
}

TrialBalanceScreen::TrialBalanceScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent)
{
    setWindowTitle(QStringLiteral("Trial Balance"));
    m_from = accountsui::dateEdit(QStringLiteral("fromDate"), firstOfMonth());
    m_to = accountsui::dateEdit(QStringLiteral("toDate"), Clock::today());
    auto* report = commandButton(QStringLiteral("Report"), QStringLiteral("report"));
    auto* close = commandButton(QStringLiteral("Close"), QStringLiteral("close"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(accountsui::heading(QStringLiteral("Trial Balance")));
    v->addLayout(rangeRow(QStringLiteral("From Date:"), m_from, QStringLiteral("To Date:"), m_to));
    v->addStretch();
    v->addLayout(commandRow({report}, {close}));
    resize(460, 200);
    applyFormBehaviour(this);
    connect(report, &QPushButton::clicked, this, &TrialBalanceScreen::report);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
}

TrialBalanceScreen* TrialBalanceScreen::openModal(Database& db, Session& session, QWidget* frame)
{
    auto* screen = new TrialBalanceScreen(db, session, frame);
    // Qt::Dialog makes the screen a top-level window despite its parent. WA_DeleteOnClose frees it
    // when it closes, so the returned pointer is good only until then. The move centres it on the
    // frame: screen->rect() is the resized 460 by 200, whose QRect::center is (229, 99), so a
    // frame centre at global (800, 500) puts the top-left at (571, 401).
    screen->setWindowFlags(Qt::Dialog);
    screen->setWindowModality(Qt::ApplicationModal);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    if (frame)
        screen->move(frame->mapToGlobal(frame->rect().center()) - screen->rect().center());
    screen->show();
    screen->activateWindow();
    return screen;
}

void TrialBalanceScreen::report()
{
    if (!reportAllowed(this, session()))
        return;
    guarded([this] {
        AccountsPrintout p =
            AccountStatements(db(), session()).trialBalance(m_from->date(), m_to->date());
        // Over this modal dialog, so that it takes the keyboard and mouse.
        accountsui::showPrintout(p, session(), this);
    });
}

AccountsPrintout StatementScreen::build(Database& db, const Session& session, Kind kind)
{
    AccountStatements s(db, session);
    // Any kind other than IncomeStatement builds the balance sheet.
    return kind == Kind::IncomeStatement ? s.incomeStatement() : s.balanceSheet();
}

StatementScreen::StatementScreen(Database& db, Session& session, Kind kind, QWidget* parent)
    : Screen(db, session, parent)
{
    const QString title = kind == Kind::IncomeStatement ? QStringLiteral("Income Statement")
                                                        : QStringLiteral("Balance Sheet");
    setWindowTitle(title);
    auto* printer = new QPrinter(QPrinter::HighResolution);
    auto* preview = new QPrintPreviewWidget(printer, this);
    preview->setObjectName(QStringLiteral("preview"));
    // The preview does not take ownership of the printer, so the printer is deleted when the
    // preview is destroyed.
    connect(preview, &QObject::destroyed, [printer] { delete printer; });
    auto* print = commandButton(QStringLiteral("Print"), QStringLiteral("print"));
    auto* close = commandButton(QStringLiteral("Close"), QStringLiteral("close"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(PreviewZoomBar(preview));
    v->addWidget(preview, 1);
    v->addLayout(commandRow({print}, {close}));
    OpenAtFirstPage(preview);
    connect(print, &QPushButton::clicked, this, &StatementScreen::print);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    guarded([&] {
        AccountsPrintout p = build(db, session, kind);
        m_pages = std::make_shared<const ReportPages>(
            PrepareReport(p.report, p.data, p.withHeading, p.withLogo, session));
    });
    // If building fails inside guarded, m_pages stays empty, Print is disabled and no paint
    // handler is connected.
    print->setEnabled(bool(m_pages));
    if (!m_pages)
        return;
    setReportPageLayout(*printer, *m_pages);
    // Each time the preview asks for pages, the page layout is set on its target printer and the
    // same prepared pages are painted, with no new query.
    connect(preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* target) {
        setReportPageLayout(*target, *m_pages);
        guarded([&] { paintReport(*target, *m_pages); });
    });
    preview->fitToWidth();
}

void StatementScreen::print()
{
    // Without pages, printing does nothing; otherwise the prepared pages go to the session's
    // default printer.
    if (!m_pages)
        return;
    guarded([this] { PrintReport(*m_pages, session().DefaultPrinterName); });
}

} // namespace wdx
