#pragma once

#include <QSqlDatabase>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>

namespace wdx {

enum class Engine { SQLite, PostgreSQL };

// How long a statement on SQLite waits for another workstation's write before it fails.
inline constexpr int SqliteBusyTimeoutMs = 15000;

// Where and how to connect. Built by ConnectionChoice from the "Data Server:" text and the
// workstation's role, or from a URI by tools and tests.
struct ConnectionSpec {
    Engine engine = Engine::SQLite;
    QString sqliteFile; // embedded database file
    QString host;       // PostgreSQL host name or socket folder
    int port = 5432;
    QString database = QStringLiteral("wardbase");
    QString user; // empty: the operating-system account
    QString password;
    QString schema;           // PostgreSQL only: search_path (tests use a throw-away schema)
    QString describe() const; // for messages; never contains the password
};

// A database failure: the driver's text plus the statement that failed (values are never part
// of the statement text, so nothing secret leaks into messages).
class DbError : public std::runtime_error {
public:
    DbError(const QString& text, const QString& sql = {});
    QString text() const { return m_text; }
    QString sql() const { return m_sql; }
    // SQLSTATE 23505 / SQLite constraint: a unique key was violated.
    bool isUniqueViolation() const { return m_unique; }
    void setUniqueViolation(bool u) { m_unique = u; }
    // SQLSTATE 23503 / SQLite foreign key constraint: a row other rows still refer to.
    bool isForeignKeyViolation() const { return m_foreignKey; }
    void setForeignKeyViolation(bool f) { m_foreignKey = f; }
    // SQLSTATE 40P01 / 40001: the engine rolled the transaction back to break a deadlock or a
    // serialization conflict with another workstation; run again, it succeeds.
    bool isConflict() const { return m_conflict; }
    void setConflict(bool c) { m_conflict = c; }

private:
    QString m_text;
    QString m_sql;
    bool m_unique = false;
    bool m_foreignKey = false;
    bool m_conflict = false;
};

class Dialect;

// The one connection of a process (tests open several to play several workstations).
// Every value goes in as a bound parameter; table and column names only come from code.
class Database {
public:
    static std::unique_ptr<Database> open(const ConnectionSpec& spec); // throws DbError
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Engine engine() const { return m_spec.engine; }
    const ConnectionSpec& spec() const { return m_spec; }
    const Dialect& dialect() const { return *m_dialect; }
    QSqlDatabase handle() const { return QSqlDatabase::database(m_name, false); }

    // Runs a statement with '?' placeholders; the query is positioned before the first row.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs an INSERT ... RETURNING <column> and gives the value the database assigned.
    qint64 insertReturning(const QString& sql, const QVariantList& params = {});
    // Several statements separated by ';' without parameters (DDL scripts).
    void execScript(const QString& script);

    bool tableExists(const QString& table);
    bool columnExists(const QString& table, const QString& column);

    // Transaction bookkeeping, used by Transaction only.
    int transactionDepth() const { return m_depth; }

private:
    friend class Transaction;
    friend class ReadTransaction;
    Database(const ConnectionSpec& spec, const QString& name);
    void throwError(const QSqlError& err, const QString& sql);
    // Throws the failed statement's error. Inside a PostgreSQL transaction the statement is kept
    // until the rollback: the server refuses everything, its DEALLOCATE too, until then.
    [[noreturn]] void failed(QSqlQuery& q, const QString& sql);

    ConnectionSpec m_spec;
    QString m_name;
    std::unique_ptr<Dialect> m_dialect;
    int m_depth = 0;
    int m_savepoint = 0;
    QList<QSqlQuery> m_failedInTransaction; // freed once their transaction is rolled back
};

// One unit of work: commits only when told, rolls back in the destructor otherwise.
// Nested transactions become savepoints, so a service that opens its own transaction can run
// inside the caller's document transaction.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    QString m_savepoint; // empty for the outermost transaction
    bool m_done = false;
};

// Several reads that must see one state of the database: one snapshot, and no write lock taken
// (SQLite's deferred BEGIN, PostgreSQL's repeatable-read read-only transaction). It ends when
// destroyed; inside a transaction already open it adds nothing.
class ReadTransaction {
public:
    explicit ReadTransaction(Database& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Database& m_db;
    bool m_owns = false;
};

} // namespace wdx
