/*
 * Wraps one named Qt SQL connection per Database and turns every driver failure into a DbError
 * carrying the statement and the unique-key, foreign-key and conflict flags. scalar and
 * insertReturning build on exec. Transactions are counted in m_depth: only the outermost
 * Transaction really begins and commits, nested ones become savepoints, and a ReadTransaction
 * begins only when none is open. On PostgreSQL, statements that fail inside a transaction stay in
 * m_failedInTransaction until a commit or rollback clears the list.
 */
#include "Database.h"

#include "Dialect.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>

namespace wdx {

namespace {
// Gives each connection its own Qt name (wardex-0, wardex-1, …), so several Databases in one
// process never replace each other's connection.
QAtomicInt g_connectionCounter;

// Tests the engines' codes and, as a fallback, SQLite's message text, so callers check one flag
// whatever the engine.
bool isUniqueError(const QSqlError& err)
{
    const QString code = err.nativeErrorCode();
    const QString text = err.databaseText();
    return code == QLatin1String("23505") || code == QLatin1String("2067") ||
           code == QLatin1String("1555") ||
           text.contains(QLatin1String("UNIQUE constraint failed"));
}

bool isForeignKeyError(const QSqlError& err)
{
    const QString code = err.nativeErrorCode();
    return code == QLatin1String("23503") || code == QLatin1String("787") ||
           err.databaseText().contains(QLatin1String("FOREIGN KEY constraint failed"));
}
} // namespace

QString ConnectionSpec::describe() const
{
    if (engine == Engine::SQLite)
        return sqliteFile;
    QString where = host.isEmpty() ? QStringLiteral("local socket") : host;
    if (port != 5432)
        where += QLatin1Char(':') + QString::number(port);
    return database + QStringLiteral(" on ") + where;
}

DbError::DbError(const QString& text, const QString& sql)
    : std::runtime_error(text.toStdString()), m_text(text), m_sql(sql)
{}

Database::Database(const ConnectionSpec& spec, const QString& name) : m_spec(spec), m_name(name)
{
    if (spec.engine == Engine::SQLite)
        m_dialect = std::make_unique<SqliteDialect>();
    else
        m_dialect = std::make_unique<PostgresDialect>(spec.schema);
}

std::unique_ptr<Database> Database::open(const ConnectionSpec& spec)
{
    const QString name = QStringLiteral("wardex-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    QSqlDatabase qdb;
    if (spec.engine == Engine::SQLite) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            throw DbError(QStringLiteral("The SQLite driver of Qt is not installed."));
        qdb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        qdb.setDatabaseName(spec.sqliteFile);
        // Several workstations (processes) may share the file: wait for a writer, don't fail.
        qdb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteBusyTimeoutMs));
    } else {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            throw DbError(QStringLiteral("The PostgreSQL driver of Qt is not installed."));
        qdb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        qdb.setHostName(spec.host);
        qdb.setPort(spec.port);
        qdb.setDatabaseName(spec.database);
        qdb.setUserName(spec.user);
        qdb.setPassword(spec.password);
        qdb.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=wardex"));
    }
    // Built before the checks on its setup so that prepareConnection can run its statements
    // through it; if that throws, the unique_ptr's destructor closes and removes the connection.
    std::unique_ptr<Database> db(new Database(spec, name));
    if (!qdb.open()) {
        const QString text = qdb.lastError().text();
        qdb = QSqlDatabase();
        db.reset();
        QSqlDatabase::removeDatabase(name);
        throw DbError(QStringLiteral("Cannot open the database %1: %2").arg(spec.describe(), text));
    }
    db->m_dialect->prepareConnection(*db);
    return db;
}

Database::~Database()
{
    {
        // This copy of the handle lives in its own block so it is gone before removeDatabase,
        // which Qt needs to drop the connection without a still-in-use warning.
        QSqlDatabase qdb = handle();
        if (qdb.isOpen()) {
            if (m_depth > 0)
                qdb.rollback();
            qdb.close();
        }
    }
    QSqlDatabase::removeDatabase(m_name);
}

void Database::throwError(const QSqlError& err, const QString& sql)
{
    QString text = err.databaseText().trimmed();
    if (text.isEmpty())
        text = err.text().trimmed();
    DbError e(text, sql);
    e.setUniqueViolation(isUniqueError(err));
    e.setForeignKeyViolation(isForeignKeyError(err));
    // Only PostgreSQL's codes are tested, so on SQLite isConflict stays false and
    // withConflictRetry never repeats a save.
    e.setConflict(err.nativeErrorCode() == QLatin1String("40P01") ||
                  err.nativeErrorCode() == QLatin1String("40001"));
    throw e;
}

void Database::failed(QSqlQuery& q, const QString& sql)
{
    const QSqlError err = q.lastError();
    // The copy in the list keeps the prepared statement alive after this call, so it is released
    // only when a commit or rollback clears the list.
    if (engine() == Engine::PostgreSQL && m_depth > 0)
        m_failedInTransaction.append(q);
    throwError(err, sql);
    Q_UNREACHABLE();
}

// Without parameters the text runs directly. With them it is prepared and the values are bound in
// order, one per '?'. Every failure goes through failed, which throws, so a returned query has
// always run.
QSqlQuery Database::exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (params.isEmpty()) {
        if (!q.exec(sql))
            failed(q, sql);
        return q;
    }
    if (!q.prepare(sql))
        failed(q, sql);
    for (const QVariant& v : params)
        q.addBindValue(v);
    if (!q.exec())
        failed(q, sql);
    return q;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = exec(sql, params);
    if (q.next())
        return q.value(0);
    return {};
}

qint64 Database::insertReturning(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = exec(sql, params);
    if (!q.next())
        throw DbError(QStringLiteral("The database returned no value for the new row."), sql);
    return q.value(0).toLongLong();
}

void Database::execScript(const QString& script)
{
    // Statements are split on ';' at the end of a line; DDL in this project keeps to that.
    const QStringList parts = script.split(QRegularExpression(QStringLiteral(";\\s*\\n")));
    for (QString stmt : parts) {
        stmt = stmt.trimmed();
        if (stmt.endsWith(QLatin1Char(';')))
            stmt.chop(1);
        if (!stmt.isEmpty())
            exec(stmt);
    }
}

// Compares without letter case against every table name and then every view name, so a view also
// counts. Each call reads the whole list again.
bool Database::tableExists(const QString& table)
{
    QSqlQuery q = exec(m_dialect->tablesQuery());
    while (q.next())
        if (q.value(0).toString().compare(table, Qt::CaseInsensitive) == 0)
            return true;
    q = exec(m_dialect->viewsQuery());
    while (q.next())
        if (q.value(0).toString().compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool Database::columnExists(const QString& table, const QString& column)
{
    QSqlQuery q = exec(m_dialect->columnsQuery(), {table});
    while (q.next())
        if (q.value(0).toString().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Depth 0 starts a real transaction. Any deeper level opens savepoint sp_N, where N is counted per
// connection and never reused, so nested names cannot clash.
Transaction::Transaction(Database& db) : m_db(db)
{
    if (db.m_depth == 0) {
        if (db.engine() == Engine::SQLite) {
            // Take the write lock at once so two workstations queue instead of deadlocking
            // when both upgrade a read lock later.
            db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        } else if (!db.handle().transaction()) {
            db.throwError(db.handle().lastError(), QStringLiteral("BEGIN"));
        }
    } else {
        m_savepoint = QStringLiteral("sp_%1").arg(++db.m_savepoint);
        db.exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    // The depth rises only after BEGIN or SAVEPOINT succeeded, so a constructor that throws leaves
    // the count unchanged.
    ++db.m_depth;
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (m_savepoint.isEmpty()) {
        if (m_db.engine() == Engine::SQLite)
            m_db.exec(QStringLiteral("COMMIT"));
        else if (!m_db.handle().commit()) {
            // Cleared before throwing because throwError never returns. m_done stays false, so the
            // destructor then lowers the depth and rolls back.
            m_db.m_failedInTransaction.clear();
            m_db.throwError(m_db.handle().lastError(), QStringLiteral("COMMIT"));
        }
        m_db.m_failedInTransaction.clear();
    } else {
        m_db.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    }
    m_done = true;
    --m_db.m_depth;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    // Runs when commit was never called or threw. A bare QSqlQuery is used instead of exec, so a
    // failing rollback cannot throw out of the destructor.
    --m_db.m_depth;
    QSqlQuery q(m_db.handle());
    if (m_savepoint.isEmpty()) {
        if (m_db.engine() == Engine::SQLite)
            q.exec(QStringLiteral("ROLLBACK"));
        else
            m_db.handle().rollback();
    } else {
        // Undoes only the nested work and leaves the outer transaction usable; the release then
        // drops the savepoint.
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
        q.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    }
    // The statements that failed in what was just rolled back can be freed now.
    m_db.m_failedInTransaction.clear();
}

ReadTransaction::ReadTransaction(Database& db) : m_db(db)
{
    if (db.m_depth != 0)
        return;
    if (db.engine() == Engine::SQLite) {
        db.exec(QStringLiteral("BEGIN DEFERRED"));
    } else {
        if (!db.handle().transaction())
            db.throwError(db.handle().lastError(), QStringLiteral("BEGIN"));
        try {
            // Must be the first statement after BEGIN. If it fails, the new transaction is rolled
            // back here, because a throwing constructor never runs the destructor and the depth
            // was not raised.
            db.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
        } catch (...) {
            db.handle().rollback();
            throw;
        }
    }
    ++db.m_depth;
    m_owns = true;
}

ReadTransaction::~ReadTransaction()
{
    if (!m_owns)
        return;
    --m_db.m_depth;
    // Nothing was written: ending it either way lets the snapshot go.
    if (m_db.engine() == Engine::SQLite)
        QSqlQuery(m_db.handle()).exec(QStringLiteral("ROLLBACK"));
    else
        m_db.handle().rollback();
}

} // namespace wdx
