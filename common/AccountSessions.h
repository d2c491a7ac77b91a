#pragma once

#include "Money.h"
#include "Problem.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QTime>
#include <optional>

namespace wdx {

class Database;
struct Session;

// An open or closed cash session of one counter.
struct AccountSession {
    int SNID = 0;
    int SecID = 0;
    QString SecName;
    QDate StDate;
    QString StTime;
};

// The cash sessions of the four counters (1 reception, 2 admission, 3 laboratory, 4 pharmacy).
class AccountSessions {
public:
    AccountSessions(Database& db, Session& session) : m_db(db), m_session(session) {}

    static QString sectionName(int section, bool first);
    static QString reportHeading(int section);
    // Rows of the session report of a section (one '?': the section).
    static QString reportSql();

    // SNID of the open session of the section, 0 when there is none.
    int ActiveSessionId(int section);
    // Reads all four into the session values.
    void refreshActiveSessions();
    // Creates the first session of every section that has none.
    void ensureFirstSessions();
    std::optional<AccountSession> openSession(int section);

    // Cash collected in the session: net movement of the cash account among the rows of the
    // section's origin codes (pharmacy: sales minus returns, so it can be negative).
    double sessionCash(int section, int snid);
    // Net movement of the cash account per day from `from` to `to` (all counters and every
    // other cash row together); days without rows are absent.
    static QHash<QDate, Money> cashPerDay(Database& db, const QDate& from, const QDate& to);
    // The typed cash against the session's, compared as shown: whole amounts. Text that is no
    // amount never agrees.
    static bool amountsAgree(const QString& received, double cash);

    // Checks and closes the open session, then starts the next one, in one transaction. Only
    // one workstation can close a given session: the other gets a Problem and should refresh.
    // confirm is asked only after every check passed.
    struct CloseRequest {
        int section = 0;
        int snid = 0;      // the session the screen shows
        double cash = 0.0; // the session cash the screen shows
        QString cashReceived;
        QString depositor;
        QString receiver;
    };
    std::optional<Problem> check(const CloseRequest& r);
    std::optional<Problem> closeAndStartNew(const CloseRequest& r);

private:
    Database& m_db;
    Session& m_session;
};

} // namespace wdx
