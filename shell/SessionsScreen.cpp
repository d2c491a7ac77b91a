/*
 * Shows one tab per counter section, numbered 1 to 4 in the order Receiption, Patient Admission,
 * Laboratory and Pharmacy. Each tab holds the open session's details, its cash so far, the
 * hand-over fields and a grid of the section's sessions. Section n lives in m_tab[n - 1], and the
 * button lambdas pass the section number to every handler. The constructor calls
 * ensureFirstSessions and refreshActiveSessions and loads each tab. A 10-second timer then keeps
 * the cash current and reloads any tab whose active session changed. Saving checks the hand-over
 * through AccountSessions, asks for confirmation, and then closes the session and starts the next.
 */
#include "SessionsScreen.h"

#include "Clock.h"
#include "Format.h"
#include "Prompt.h"
#include "Report.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "Session.h"

#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace wdx {

namespace {

// Read-only, unfocusable fields with a grey background, for values the user only reads.
QLineEdit* display()
{
    auto* e = new QLineEdit;
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: #f3f3f3; }"));
    return e;
}
} // namespace

SessionsScreen::SessionsScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_sessions(db, session)
{
    setWindowTitle(QStringLiteral("Sessions"));
    setObjectName(QStringLiteral("Sessions"));
    auto* heading = new QLabel(QStringLiteral("ACCOUT SESSIONS AND RECEIVING"));
    heading->setAlignment(Qt::AlignCenter);
    QFont f = heading->font();
    // The heading is bold and 1.6 times the default point size.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    heading->setFont(f);
    heading->setStyleSheet(QStringLiteral("QLabel { color: #1d3f6e; padding: 6px; }"));

    m_tabs = new QTabWidget;
    const QString captions[4] = {QStringLiteral("Receiption"), QStringLiteral("Patient Admission"),
                                 QStringLiteral("Laboratory"), QStringLiteral("Pharmacy")};
    // Tab s holds section s, so captions and m_tab are both indexed s - 1.
    for (int s = 1; s <= 4; ++s)
        m_tabs->addTab(buildTab(s), captions[s - 1]);

    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(heading);
    v->addWidget(m_tabs);
    placeCentred(this, panel, 1100);
    applyFormBehaviour(this);

    guarded([&] {
        m_sessions.ensureFirstSessions();
        m_sessions.refreshActiveSessions();
        for (int s = 1; s <= 4; ++s)
            loadSection(s);
    });
    m_timer = new QTimer(this);
    m_timer->setInterval(10000);
    connect(m_timer, &QTimer::timeout, this, &SessionsScreen::refreshCash);
    m_timer->start();
}

QWidget* SessionsScreen::buildTab(int section)
{
    Tab& t = m_tab[section - 1];
    auto* page = new QWidget;
    t.snid = display();
    t.startDate = display();
    t.startTime = display();
    t.closingDate = display();
    t.closingTime = display();
    t.cash = display();
    // The names cash1 to cash4 tell the four cash fields apart; the other widgets carry the same
    // name on every tab.
    t.cash->setObjectName(QStringLiteral("cash%1").arg(section));
    t.cash->setAlignment(Qt::AlignRight);
    QFont bold = t.cash->font();
    bold.setBold(true);
    t.cash->setFont(bold);
    t.depositor = new QLineEdit;
    t.depositor->setObjectName(QStringLiteral("depositor"));
    t.receiver = new QLineEdit;
    t.receiver->setObjectName(QStringLiteral("receiver"));
    t.cashReceived = new QLineEdit;
    t.cashReceived->setObjectName(QStringLiteral("cashReceived"));
    t.cashReceived->setAlignment(Qt::AlignRight);
    // Only digits can be typed into Cash Received.
    ApplyKeyFilter(t.cashReceived, KeyFilter::Digits);
    // The red mark appears once a save is attempted and is hidden again only after a successful
    // save.
    t.warning = new QLabel(QStringLiteral("!"));
    t.warning->setStyleSheet(QStringLiteral("QLabel { color: #c00000; font-weight: bold; font-size: 20px; }"));
    t.warning->hide();

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    auto label = [](const QString& text) {
        auto* l = new QLabel(text);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    fields->addWidget(label(QStringLiteral("Sn ID:")), 0, 0);
    fields->addWidget(t.snid, 0, 1);
    fields->addWidget(label(QStringLiteral("St. Date:")), 1, 0);
    fields->addWidget(t.startDate, 1, 1);
    fields->addWidget(label(QStringLiteral("St. Time:")), 2, 0);
    fields->addWidget(t.startTime, 2, 1);
    fields->addWidget(label(QStringLiteral("Closing Date:")), 1, 2);
    fields->addWidget(t.closingDate, 1, 3);
    fields->addWidget(label(QStringLiteral("Closing Time:")), 2, 2);
    fields->addWidget(t.closingTime, 2, 3);
    fields->addWidget(label(QStringLiteral("Cash:")), 0, 2);
    fields->addWidget(t.cash, 0, 3);
    fields->addWidget(label(QStringLiteral("Depositer Name:")), 3, 0);
    fields->addWidget(t.depositor, 3, 1);
    fields->addWidget(label(QStringLiteral("Receiver Name:")), 3, 2);
    fields->addWidget(t.receiver, 3, 3);
    fields->addWidget(label(QStringLiteral("Cash Received:")), 4, 2);
    fields->addWidget(t.cashReceived, 4, 3);
    fields->addWidget(t.warning, 4, 4);

    t.save = new QPushButton(QStringLiteral("Save and Start new Session"));
    t.save->setObjectName(QStringLiteral("save"));
    t.report = new QPushButton(QStringLiteral("Report"));
    t.report->setObjectName(QStringLiteral("report"));
    t.receipt = new QPushButton(QStringLiteral("Print Receipt of a Session"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    auto* commands = commandRow({}, {t.save, t.report, t.receipt, close});

    t.grid = new QTableView;
    t.grid->setObjectName(QStringLiteral("grid"));
    t.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    t.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t.grid->setAlternatingRowColors(true);

    auto* v = new QVBoxLayout(page);
    v->addLayout(fields);
    v->addLayout(commands);
    v->addWidget(t.grid, 1);

    // Each command button follows the user's rights for module 8: saving needs RSav, the report
    // needs RRPt and the receipt needs RA.
    const RightsTable& r = session().Rights;
    t.save->setEnabled(r.has(8, Flag::RSav));
    t.report->setEnabled(r.has(8, Flag::RRPt));
    t.receipt->setEnabled(r.has(8, Flag::RA));

    // Each lambda captures its own section, so one handler serves all four tabs.
    connect(t.save, &QPushButton::clicked, this, [this, section] { saveAndStartNew(section); });
    connect(t.report, &QPushButton::clicked, this, [this, section] { printReport(section); });
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    // Every edit of Cash Received recolours it against the shown cash.
    connect(t.cashReceived, &QLineEdit::textChanged, this, [this, section] { colourReceived(section); });
    return page;
}

void SessionsScreen::colourReceived(int section)
{
    Tab& t = m_tab[section - 1];
    // amountsAgree compares the typed text with cashValue. The field is white when they agree and
    // light red otherwise.
    const bool equal = AccountSessions::amountsAgree(t.cashReceived->text(), t.cashValue);
    QPalette p = t.cashReceived->palette();
    p.setColor(QPalette::Base, equal ? QColor(Qt::white) : lightRed());
    t.cashReceived->setPalette(p);
}

void SessionsScreen::loadSection(int section)
{
    Tab& t = m_tab[section - 1];
    // With no open session, SNID shows 0, the start fields are blank and the cash is 0.
    const auto open = m_sessions.openSession(section);
    t.shownSession = open ? open->SNID : 0;
    t.snid->setText(QString::number(t.shownSession));
    t.startDate->setText(open ? formatDate(open->StDate) : QString());
    t.startTime->setText(open ? open->StTime : QString());
    // The closing date and time show the moment of loading; saveAndStartNew stamps them again
    // before saving.
    t.closingDate->setText(formatDate(Clock::today()));
    t.closingTime->setText(Clock::now().toString(QStringLiteral("HH:mm:ss")));
    // Reloading clears any typed hand-over, including when the timer reloads a tab after a new
    // session.
    t.depositor->clear();
    t.receiver->clear();
    t.cashReceived->clear();
    t.cashValue = open ? m_sessions.sessionCash(section, open->SNID) : 0.0;
    t.cash->setText(formatAmount(t.cashValue, 0));
    // Lists all sessions of the section, open or closed, newest first.
    FillGrid(db(),
             QStringLiteral("Select SNID, SecID, SecName, StDate, StTime, ClDate, ClTime, DepName, "
                            "RecName, Cash, CashRec, Act as isOpen from AccSessions where SecID = ? "
                            "order by SnID desc"),
             {section}, t.grid);
    // One width per selected column. The 0 entry hides its column, and every other width is raised
    // to at least 85, so 40 becomes 85 and 100 stays 100.
    const int widths[] = {40, 0, 61, 52, 59, 52, 53, 100, 100, 43, 49, 37};
    for (int c = 0; c < 12; ++c) {
        t.grid->setColumnWidth(c + 1, std::max(widths[c], 85));
        t.grid->setColumnHidden(c + 1, widths[c] == 0);
    }
    t.grid->horizontalHeader()->setStretchLastSection(true);
}

void SessionsScreen::refreshCash()
{
    guarded([&] {
        // refreshActiveSessions is called before the loop reads the session's ActiveSessionId.
        m_sessions.refreshActiveSessions();
        for (int s = 1; s <= 4; ++s) {
            Tab& t = m_tab[s - 1];
            const int open = session().ActiveSessionId[s - 1];
            if (open != t.shownSession) {
                // Another workstation started a new session: show it.
                loadSection(s);
                continue;
            }
            // In the same session only the cash and its colour change, so typed text is kept.
            t.cashValue = m_sessions.sessionCash(s, open);
            t.cash->setText(formatAmount(t.cashValue, 0));
            colourReceived(s);
        }
    });
}

void SessionsScreen::printReport(int section)
{
    // The right is checked here as well as on the button, because the method is public.
    if (!session().Rights.has(8, Flag::RRPt))
        return;
    guarded([&] {
        Report report = Report::load(QStringLiteral("rptSessions"));
        // The report's Label3 caption is set to the section's heading, and both heading flags are
        // always true here.
        report.setCaption(QStringLiteral("Label3"), AccountSessions::reportHeading(section));
        ShowReport(report, AccountSessions::reportSql(), {section}, true, true, session(), this);
    });
}

void SessionsScreen::saveAndStartNew(int section)
{
    if (!session().Rights.has(8, Flag::RSav))
        return;
    Tab& t = m_tab[section - 1];
    // Refreshing first makes the cash and shownSession current, and reloads the tab if another
    // workstation has already started a session.
    refreshCash();
    t.closingDate->setText(formatDate(Clock::today()));
    t.closingTime->setText(Clock::now().toString(QStringLiteral("HH:mm:ss")));
    t.warning->show();
    AccountSessions::CloseRequest r;
    r.section = section;
    // The request carries the shown session, the cash as last read, and the three typed fields as
    // text.
    r.snid = t.shownSession;
    r.cash = t.cashValue;
    r.cashReceived = t.cashReceived->text();
    r.depositor = t.depositor->text();
    r.receiver = t.receiver->text();
    // A failed check leaves the session open and the warning showing. A problem on cashReceived
    // also recolours that field.
    if (auto problem = m_sessions.check(r)) {
        if (problem->field == QLatin1String("cashReceived"))
            colourReceived(section);
        showProblem(m_tabs->widget(section - 1), *problem);
        return;
    }
    // Declining leaves everything as typed.
    if (!Prompt::current().ask(
            QStringLiteral("Do you want to close previous session and Start a new one?"),
            QStringLiteral("Session"), true))
        return;
    guarded([&] {
        if (auto problem = m_sessions.closeAndStartNew(r)) {
            showProblem(m_tabs->widget(section - 1), *problem);
            // After a failed close, the tab is reloaded to show what the table now holds.
            loadSection(section);
            return;
        }
        loadSection(section);
        // cashValue is zeroed before Cash Received is set, so the recolour that textChanged
        // triggers compares "0" with 0.
        t.cashValue = 0.0;
        t.cash->setText(QStringLiteral("0"));
        t.cashReceived->setText(QStringLiteral("0"));
        // Until the screen is opened again.
        t.save->setEnabled(false);
        t.warning->hide();
    });
}

} // namespace wdx
