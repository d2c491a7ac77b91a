/*
 * Keeps one cash session open per counter in AccSessions and moves from one session to the next.
 * Sessions are found by SecID with Act = 1, and their cash is summed from AccTransactions rows of
 * the counter's origin codes. Closing calls check, then in a single transaction closes the open
 * row, recounts the cash, stores it and inserts session SNID + 1. The Session's ActiveSessionId
 * array, indexed by section minus one, is refreshed from the database or set after a successful
 * close.
 */
#include "AccountSessions.h"

#include "Clock.h"
#include "Database.h"
#include "Dialect.h"
#include "Format.h"
#include "Ledger.h"
#include "Money.h"
#include "Session.h"

#include <QSqlQuery>

namespace wdx {

namespace {

// Times are stored as "HH:mm:ss" text, so a fresh session's start time and a close time read the
// same way as the stored ones.
QString now()
{
    return Clock::now().toString(QStringLiteral("HH:mm:ss"));
}

// The origin codes whose cash rows belong to a counter's sessions.
QString locsOf(int section)
{
    // The result is spliced into the SQL as an IN list, not bound. The "-1" default keeps the list
    // non-empty, so the statement stays valid for an unknown section.
    switch (section) {
    case Counter::Reception:
        return QStringLiteral("4");
    case Counter::Admission:
        return QStringLiteral("5, 6");
    case Counter::Laboratory:
        return QStringLiteral("3, 7");
    case Counter::Pharmacy:
        return QStringLiteral("11, 12");
    default:
        return QStringLiteral("-1");
    }
}

} // namespace

// `first` picks the name of a counter's very first session; only the laboratory names its first
// session differently.
QString AccountSessions::sectionName(int section, bool first)
{
    switch (section) {
    case Counter::Reception:
        return QStringLiteral("Receiption");
    case Counter::Admission:
        return QStringLiteral("Patient Admission");
    case Counter::Laboratory:
        return first ? QStringLiteral("Lab Receiption") : QStringLiteral("Laboratory");
    case Counter::Pharmacy:
        return QStringLiteral("Pharmacy");
    default:
        return {};
    }
}

QString AccountSessions::reportHeading(int section)
{
    switch (section) {
    case Counter::Reception:
        return QStringLiteral("Receiption Session Report");
    case Counter::Admission:
        return QStringLiteral("Patient Admission Sessions");
    case Counter::Laboratory:
        return QStringLiteral("Laboratory Session Report");
    case Counter::Pharmacy:
        return QStringLiteral("Pharmacy Session Report");
    default:
        return {};
    }
}

QString AccountSessions::reportSql()
{
    // A session whose user has since been deleted still belongs in the report.
    return QStringLiteral("SELECT AccSessions.SNID, AccSessions.StDate, AccSessions.StTime, "
                          "AccSessions.ClDate, AccSessions.ClTime, AccSessions.DepName, "
                          "AccSessions.RecName, AccSessions.Cash, Users.Name as name FROM "
                          "AccSessions LEFT JOIN Users ON AccSessions.UID = Users.UID where "
                          "AccSessions.SecID = ? order by AccSessions.SNID");
}

// When no open row exists the scalar reads as 0, which is the "no session" value.
int AccountSessions::ActiveSessionId(int section)
{
    return m_db
        .scalar(QStringLiteral("select SNID from AccSessions where SecID = ? and Act = 1"),
                {section})
        .toInt();
}

// Sections 1 to 4 go to array slots 0 to 3.
void AccountSessions::refreshActiveSessions()
{
    for (int s = 1; s <= 4; ++s)
        m_session.ActiveSessionId[s - 1] = ActiveSessionId(s);
}

// A section is skipped if it has any session at all, open or closed. Each missing first session is
// inserted in its own transaction.
void AccountSessions::ensureFirstSessions()
{
    for (int s = 1; s <= 4; ++s) {
        if (m_db.scalar(QStringLiteral("select count(*) from AccSessions where SecID = ?"), {s})
                .toInt() > 0)
            continue;
        Transaction tx(m_db);
        try {
            m_db.exec(
                QStringLiteral("insert into AccSessions (SNID, SecID, SecName, StDate, StTime, "
                               "UID, Act) values (1, ?, ?, ?, ?, ?, 1)"),
                {s, sectionName(s, true), Clock::today(), now(), m_session.CurrentUserId});
            tx.commit();
        } catch (const DbError& e) {
            // Another workstation created it at the same moment.
            if (!e.isUniqueViolation())
                throw;
        }
    }
}

// Gives nothing when the section has no row with Act = 1.
std::optional<AccountSession> AccountSessions::openSession(int section)
{
    QSqlQuery q = m_db.exec(QStringLiteral("select SNID, SecID, SecName, StDate, StTime from "
                                           "AccSessions where SecID = ? and Act = 1"),
                            {section});
    if (!q.next())
        return std::nullopt;
    return AccountSession{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                          q.value(3).toDate(), q.value(4).toString()};
}

// Sums the DR and CR columns in cents through sumCents over the section's origin codes, then
// converts the Money to the double stored in the database.
double AccountSessions::sessionCash(int section, int snid)
{
    return sumCents(m_db, QStringLiteral("DR"), QStringLiteral("CR"),
                    QStringLiteral("from AccTransactions where AccTID = ? and LOC in (") +
                        locsOf(section) + QStringLiteral(") and SnID = ?"),
                    {Account::Cash, snid})
        .toDb();
}

QHash<QDate, Money> AccountSessions::cashPerDay(Database& db, const QDate& from, const QDate& to)
{
    // The dialect turns each amount into integer cents before summing, so the totals are exact;
    // COALESCE counts a null DR or CR as 0. For example, DR 12.50 becomes 1250 cents.
    const Dialect& d = db.dialect();
    QSqlQuery q = db.exec(QStringLiteral("select TrDate, SUM(%1 - %2) from AccTransactions"
                                         " where AccTID = ? and TrDate between ? and ?"
                                         " group by TrDate")
                              .arg(d.cents(QStringLiteral("COALESCE(DR, 0)")),
                                   d.cents(QStringLiteral("COALESCE(CR, 0)"))),
                          {Account::Cash, from, to});
    QHash<QDate, Money> out;
    while (q.next())
        out.insert(q.value(0).toDate(), Money::fromCents(q.value(1).toLongLong()));
    return out;
}

bool AccountSessions::amountsAgree(const QString& received, double cash)
{
    Money typed;
    if (!Money::tryParse(received, &typed))
        return false;
    return typed.whole() == Money::fromDouble(cash).whole();
}

// The checks run in a fixed order: depositor, receiver, amount, zero cash. The last argument names
// the field to focus, and the zero-cash problem has none. The zero test comes after agreement, so
// a typed 0 against an empty session reports "No Recovery".
std::optional<Problem> AccountSessions::check(const CloseRequest& r)
{
    if (r.depositor.trimmed().isEmpty())
        return Problem::information(QStringLiteral("Enter Depositor name, please."),
                                    QStringLiteral("Depositor"), QStringLiteral("depositor"));
    if (r.receiver.trimmed().isEmpty())
        return Problem::information(QStringLiteral("Enter Receiver name, please."),
                                    QStringLiteral("Received"), QStringLiteral("receiver"));
    // Amounts are compared as shown: whole numbers.
    if (!amountsAgree(r.cashReceived, r.cash))
        return Problem::critical(
            QStringLiteral(
                "Received amount is not equal to the Session cash amount. Cannot proceed."),
            QStringLiteral("Amount???"), QStringLiteral("cashReceived"));
    if (Money::fromDouble(r.cash).whole().isZero())
        return Problem::critical(
            QStringLiteral("There is no collection amount to close the session. No need to close."),
            QStringLiteral("No Recovery"));
    return std::nullopt;
}

std::optional<Problem> AccountSessions::closeAndStartNew(const CloseRequest& r)
{
    // Checking again here means no caller can close a session without passing check first.
    if (auto problem = check(r))
        return problem;
    Transaction tx(m_db);
    // Only the workstation whose update finds the session still open may close it. The update
    // also waits for counters that are posting into this session right now.
    QSqlQuery closed = m_db.exec(
        QStringLiteral("update AccSessions set ClDate = ?, ClTime = ?, DepName = ?, RecName = ?, "
                       "UID = ?, Act = 0 where SecID = ? and SNID = ? and Act = 1"),
        {Clock::today(), now(), r.depositor.trimmed(), r.receiver.trimmed(),
         m_session.CurrentUserId, r.section, r.snid});
    // Any count but one means another workstation closed this session first. The function returns
    // before commit, so nothing from this attempt is committed.
    if (closed.numRowsAffected() != 1)
        return Problem::critical(
            QStringLiteral("This session has already been closed on another workstation."),
            QStringLiteral("Session"));
    // Cash that came in after the screen was refreshed must be counted too.
    const double cash = sessionCash(r.section, r.snid);
    // The recount is made inside the transaction after the row was closed. It must match the
    // screen's cash in whole units, or the close is refused.
    if (Money::fromDouble(cash).whole() != Money::fromDouble(r.cash).whole())
        return Problem::critical(
            QStringLiteral(
                "Received amount is not equal to the Session cash amount. Cannot proceed."),
            QStringLiteral("Amount???"), QStringLiteral("cashReceived"));
    // The stored Cash is the recount, and CashRec is the typed amount. parse succeeds here because
    // check already accepted the text.
    m_db.exec(
        QStringLiteral("update AccSessions set Cash = ?, CashRec = ? where SecID = ? and SNID = ?"),
        {cash, Money::parse(r.cashReceived).toDb(), r.section, r.snid});
    // The next session number is the closed one plus one, under the counter's non-first name.
    m_db.exec(QStringLiteral("insert into AccSessions (SNID, SecID, SecName, StDate, StTime, UID, "
                             "Act) values (?, ?, ?, ?, ?, ?, 1)"),
              {r.snid + 1, r.section, sectionName(r.section, false), Clock::today(), now(),
               m_session.CurrentUserId});
    tx.commit();
    // The in-memory active session moves only after the commit has succeeded.
    m_session.ActiveSessionId[r.section - 1] = r.snid + 1;
    return std::nullopt;
}

} // namespace wdx
