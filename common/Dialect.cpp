#include "Dialect.h"

#include "Database.h"

#include <QSqlQuery>
#include <QStringList>

namespace wdx {

namespace {
QString expand(QString ddl, const QString& id, const QString& text, const QString& blob)
{
    ddl.replace(QLatin1String("{ID}"), id);
    ddl.replace(QLatin1String("{TEXT}"), text);
    ddl.replace(QLatin1String("{BLOB}"), blob);
    ddl.replace(QLatin1String("{MONEY}"), QLatin1String("DOUBLE PRECISION"));
    return ddl;
}
} // namespace

// SQLite ---------------------------------------------------------------------------------------

QString SqliteDialect::expandDdl(const QString& ddl) const
{
    return expand(ddl, QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"),
                  QStringLiteral("TEXT COLLATE NOCASE"), QStringLiteral("BLOB"));
}

void SqliteDialect::prepareConnection(Database& db) const
{
    db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    // Only takes effect on a new file, before its first table: free pages can then be given
    // back a few at a time instead of by rewriting the whole file. An older file keeps its mode
    // until the maintenance screen's full shrink switches it.
    db.exec(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL"));
    // WAL lets readers on other workstations go on while one of them writes.
    db.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    db.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

namespace {

// Pages given back per statement by the daily incremental vacuum (4 MB at the default page size).
constexpr int VacuumSlicePages = 1024;

// Some pragmas return one row per step of their work: the work is done only when every row has
// been read.
QSqlQuery drain(QSqlQuery q)
{
    while (q.next()) {
    }
    return q;
}

// Copies the write-ahead log into the database and empties the file. A long reader elsewhere
// can keep the log from being emptied; then we stop waiting after `waitMs` (other writers are
// held while this waits) and the log is emptied by the next run instead.
void checkpointAndTruncate(Database& db, int waitMs)
{
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    db.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(waitMs));
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    while (q.next()) {
    }
    db.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(SqliteBusyTimeoutMs));
}

} // namespace

void SqliteDialect::dailyMaintenance(Database& db) const
{
    // Statistics for the tables whose size changed a lot, from a bounded sample of each.
    db.exec(QStringLiteral("PRAGMA analysis_limit = 400"));
    db.exec(QStringLiteral("PRAGMA optimize"));

    // Free pages go back to the file system only when they are a real share of the file, and a
    // slice at a time, so that another workstation's save waits for one slice at most.
    if (db.scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt() == 2) {
        const qint64 pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
        qint64 free = db.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong();
        if (free * 10 > pages) {
            while (free > 0) {
                drain(
                    db.exec(QStringLiteral("PRAGMA incremental_vacuum(%1)").arg(VacuumSlicePages)));
                const qint64 left = db.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong();
                if (left >= free)
                    break;
                free = left;
            }
        }
    }
    checkpointAndTruncate(db, 1000);
}

void SqliteDialect::compact(Database& db, const std::function<void(int, int)>& progress) const
{
    if (progress)
        progress(0, 1);
    // The rewrite also switches an older file to incremental vacuum for the daily runs.
    db.exec(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL"));
    db.exec(QStringLiteral("VACUUM"));
    // In WAL mode the rewritten file first goes into the log: without this the log would stay
    // as large as the database for as long as the program runs.
    checkpointAndTruncate(db, SqliteBusyTimeoutMs);
    if (progress)
        progress(1, 1);
}

QString SqliteDialect::addDays(const QString& dateExpr, const QString& daysExpr) const
{
    return QStringLiteral("date(%1, (%2) || ' days')").arg(dateExpr, daysExpr);
}

QString SqliteDialect::daysBetween(const QString& earlier, const QString& later) const
{
    return QStringLiteral("CAST(julianday(%2) - julianday(%1) AS INTEGER)").arg(earlier, later);
}

QString SqliteDialect::round(const QString& expr, int decimals) const
{
    return QStringLiteral("round(%1, %2)").arg(expr).arg(decimals);
}

QString SqliteDialect::toNumber(const QString& expr) const
{
    return QStringLiteral("CAST(%1 AS REAL)").arg(expr);
}

QString SqliteDialect::toText(const QString& expr) const
{
    return QStringLiteral("CAST(%1 AS TEXT)").arg(expr);
}

QString SqliteDialect::forShare() const
{
    return {};
}

QString SqliteDialect::tablesQuery() const
{
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                          "'sqlite_%' ORDER BY name");
}

QString SqliteDialect::viewsQuery() const
{
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name");
}

QString SqliteDialect::columnsQuery() const
{
    return QStringLiteral("SELECT name FROM pragma_table_info(?)");
}

// PostgreSQL -----------------------------------------------------------------------------------

QString PostgresDialect::expandDdl(const QString& ddl) const
{
    return expand(ddl, QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"),
                  QStringLiteral("CITEXT"), QStringLiteral("BYTEA"));
}

void PostgresDialect::prepareConnection(Database& db) const
{
    if (!m_schema.isEmpty())
        db.exec(QStringLiteral("SET search_path TO %1, public").arg(m_schema));
    // Names the program's connections, so a restore can tell how many workstations are still
    // connected to the same database (or, for a test, to the same schema).
    db.exec(QStringLiteral("SELECT set_config('application_name', ?, false)"),
            {m_schema.isEmpty() ? QStringLiteral("wardex")
                                : QStringLiteral("wardex:") + m_schema});
    db.exec(QStringLiteral("SET client_min_messages TO WARNING"));
    db.exec(QStringLiteral("SET DateStyle TO ISO, YMD"));
}

void PostgresDialect::dailyMaintenance(Database& db) const
{
    // Dead rows are the autovacuum daemon's work. Its statistics trigger, though, waits for a
    // tenth of a table to change, which on the big append-mostly tables (ledger, registrations)
    // takes months; so once a day the tables changed by more than 1 % (and 1000 rows) since
    // their last analysis, or never analysed, are analysed again. ANALYZE reads a fixed sample
    // of each table whatever its size and blocks no reader or writer.
    QStringList stale;
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT relname FROM pg_stat_user_tables WHERE schemaname = current_schema() AND "
        "(n_mod_since_analyze > 1000 + n_live_tup / 100 OR (n_mod_since_analyze > 0 AND "
        "last_analyze IS NULL AND last_autoanalyze IS NULL)) ORDER BY relname"));
    while (q.next())
        stale.append(q.value(0).toString());
    for (const QString& t : stale)
        db.exec(QStringLiteral("ANALYZE ") + t);
}

void PostgresDialect::compact(Database& db, const std::function<void(int, int)>& progress) const
{
    // The hospital's own tables only: a database-wide VACUUM also visits the system catalogs,
    // which only a superuser may vacuum.
    QStringList tables;
    QSqlQuery q = db.exec(tablesQuery());
    while (q.next())
        tables.append(q.value(0).toString());
    const int total = int(tables.size());
    for (int i = 0; i < total; ++i) {
        if (progress)
            progress(i, total);
        db.exec(QStringLiteral("VACUUM (FULL, ANALYZE) ") + tables[i]);
    }
    if (progress)
        progress(total, total);
}

QString PostgresDialect::addDays(const QString& dateExpr, const QString& daysExpr) const
{
    return QStringLiteral("(CAST(%1 AS DATE) + CAST(%2 AS INTEGER))").arg(dateExpr, daysExpr);
}

QString PostgresDialect::daysBetween(const QString& earlier, const QString& later) const
{
    return QStringLiteral("(CAST(%2 AS DATE) - CAST(%1 AS DATE))").arg(earlier, later);
}

QString PostgresDialect::round(const QString& expr, int decimals) const
{
    // round(double) rounds halves to even; numeric rounds them away from zero like SQLite.
    return QStringLiteral("CAST(round(CAST(%1 AS NUMERIC), %2) AS DOUBLE PRECISION)")
        .arg(expr)
        .arg(decimals);
}

QString PostgresDialect::toNumber(const QString& expr) const
{
    return QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(expr);
}

QString PostgresDialect::toText(const QString& expr) const
{
    return QStringLiteral("CAST(%1 AS TEXT)").arg(expr);
}

QString PostgresDialect::forShare() const
{
    return QStringLiteral(" FOR SHARE");
}

QString PostgresDialect::tablesQuery() const
{
    return QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                          "current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name");
}

QString PostgresDialect::viewsQuery() const
{
    return QStringLiteral("SELECT table_name FROM information_schema.views WHERE table_schema = "
                          "current_schema() ORDER BY table_name");
}

QString PostgresDialect::columnsQuery() const
{
    return QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                          "current_schema() AND lower(table_name) = lower(CAST(? AS TEXT))");
}

} // namespace wdx
