#pragma once

#include "ListQuery.h"
#include "Problem.h"
#include "Rights.h"

#include <QList>
#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// The accounts screens are kept under rights section 1.
namespace AccountsRights {
inline constexpr int Section = 1;
}

// What "Account Heads" saves: an account under its main head.
struct AccountTitle {
    qint64 id = 0;        // "Title ID:"
    qint64 head = 0;      // "Main Head:"
    QString title;        // "Sub Head:"
    QString type;         // "Acc. Type"; "." when empty
    QString defaultValue; // "Default Value:"; 0 when empty
};

struct StoredAccount {
    qint64 id = 0;
    qint64 head = 0;
    QString headName;
    QString title;
    QString type;
    double defaultValue = 0;
    bool fixed = false;
};

// The chart of accounts: accounts under the five main heads, and the sections that decide which
// accounts each counter offers.
class ChartOfAccountsService {
public:
    ChartOfAccountsService(Database& db, Session& session) : m_db(db), m_session(session) {}

    static ListQuery headsQuery();
    static ListQuery accountsQuery(qint64 head);
    static ListQuery sectionsQuery();
    static ListQuery sectionAccountsQuery(qint64 section);
    // Accounts not in the section, whose title begins with search when it is given.
    static ListQuery otherAccountsQuery(qint64 section, const QString& search);

    qint64 proposedNumber();
    std::optional<StoredAccount> load(qint64 id);
    // Accounts without a default amount show 0.
    void zeroMissingDefaults();

    std::optional<Problem> check(const AccountTitle& a) const;
    // A new account (loadedId 0) is added under its head; a loaded one keeps its head, and a
    // fixed one keeps its title and type too. The default amount changes only with its own
    // right. a.id comes back as the number stored.
    std::optional<Problem> save(AccountTitle& a, qint64 loadedId);

    std::optional<Problem> checkRemove(qint64 id);
    // Removes the account and its section memberships together.
    std::optional<Problem> remove(qint64 id);

    std::optional<Problem> attach(qint64 section, const QList<qint64>& accounts);
    std::optional<Problem> attachAll(qint64 section, const QString& search);
    std::optional<Problem> detach(qint64 section, qint64 account);
    std::optional<Problem> detachAll(qint64 section);

private:
    bool allowed(Flag flag) const;

    Database& m_db;
    Session& m_session;
};

} // namespace wdx
