#pragma once

#include "Database.h"
#include "Problem.h"

#include <QSqlQuery>
#include <memory>
#include <optional>

namespace wdx {
struct Session;
}

namespace wdx::maintenance {

// Why a typed statement is not sent, or empty when it may be.
std::optional<Problem> checkStatement(const QString& sql);

// SQL typed by the administrator ("Manage database", the "Query" tab). It runs on a connection of
// its own, inside a transaction the user ends, so the program's own saves never join it and a
// mistake can be rolled back; a failing statement undoes only itself. Needs 12.RE and the
// administrator password, asked once per opening.
class DirectSql {
public:
    // Opens the connection when the session has 12.RE and `password` is the administrator's.
    // "Poassword in invalid." for a wrong password, "Permission not granted." without the right.
    static std::optional<Problem> open(const Session& session, Database& mainDb,
                                       const QString& password, std::unique_ptr<DirectSql>& out);
    ~DirectSql(); // rolls back what was not committed

    // Runs one statement; its rows (if any) stay readable through the returned query, which a
    // model may fetch from lazily. Throws DbError (the statement's own work is undone, earlier
    // ones stay pending) or returns the reason it was refused.
    std::optional<Problem> run(const QString& sql, QSqlQuery* rows = nullptr);
    bool pending() const { return m_pending; }
    void commit();
    void rollback();
    Database& db() { return *m_db; }

private:
    explicit DirectSql(std::unique_ptr<Database> db);
    void begin();
    std::unique_ptr<Database> m_db;
    bool m_pending = false;
};

} // namespace wdx::maintenance
