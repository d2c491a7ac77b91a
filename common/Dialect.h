#pragma once

#include <QString>
#include <functional>

namespace wdx {

class Database;

// The few places where SQLite and PostgreSQL really differ. Everything else is written once.
class Dialect {
public:
    virtual ~Dialect() = default;

    // DDL written with the tokens {ID}, {TEXT}, {BLOB}, {MONEY}, {NOW_DATE} expanded here:
    // {ID} an identity primary key, {TEXT} case-insensitive text, {BLOB} binary, {MONEY} double.
    virtual QString expandDdl(const QString& ddl) const = 0;
    // Work done once on a new connection (pragmas, search path, extensions).
    virtual void prepareConnection(Database& db) const = 0;
    // The Server machine's maintenance of the day. It runs on a connection of its own while the
    // other workstations work, so it never rewrites the database and costs next to nothing when
    // there is nothing to do. Throws DbError.
    virtual void dailyMaintenance(Database& db) const = 0;
    // The full shrink of the maintenance screen: rewrites the database (SQLite) or every table
    // (PostgreSQL) to give all free space back. Long, and holds the tables meanwhile; only on
    // the user's word. progress(done, total) is called as the work goes on. Throws DbError.
    virtual void compact(Database& db,
                         const std::function<void(int done, int total)>& progress = {}) const = 0;
    // Adds days to a date expression.
    virtual QString addDays(const QString& dateExpr, const QString& daysExpr) const = 0;
    // Whole days between two date expressions (later - earlier).
    virtual QString daysBetween(const QString& earlier, const QString& later) const = 0;
    // Rounds an amount expression to the given decimals, halves away from zero on both engines.
    virtual QString round(const QString& expr, int decimals) const = 0;
    // A stored amount as whole cents (BIGINT), so that sums that decide a posting or a check
    // add integers: SUM(cents(x)) read back with Money::fromCents.
    QString cents(const QString& expr) const
    {
        return QStringLiteral("CAST(%1 AS BIGINT)")
            .arg(round(QStringLiteral("(%1) * 100").arg(expr), 0));
    }
    // A text expression converted to a number (0 when not numeric is not promised).
    virtual QString toNumber(const QString& expr) const = 0;
    // A number expression converted to text.
    virtual QString toText(const QString& expr) const = 0;
    // Appended to a SELECT that must wait for, and then see, a concurrent update of its rows.
    // SQLite needs none: a write transaction there already excludes every other writer.
    virtual QString forShare() const = 0;
    // Names of user tables and views in the connection's schema.
    virtual QString tablesQuery() const = 0;
    virtual QString viewsQuery() const = 0;
    // One row per column name of the table bound to the single placeholder.
    virtual QString columnsQuery() const = 0;
};

class SqliteDialect final : public Dialect {
public:
    QString expandDdl(const QString& ddl) const override;
    void prepareConnection(Database& db) const override;
    void dailyMaintenance(Database& db) const override;
    void compact(Database& db, const std::function<void(int, int)>& progress) const override;
    QString addDays(const QString& dateExpr, const QString& daysExpr) const override;
    QString daysBetween(const QString& earlier, const QString& later) const override;
    QString round(const QString& expr, int decimals) const override;
    QString toNumber(const QString& expr) const override;
    QString toText(const QString& expr) const override;
    QString forShare() const override;
    QString tablesQuery() const override;
    QString viewsQuery() const override;
    QString columnsQuery() const override;
};

class PostgresDialect final : public Dialect {
public:
    explicit PostgresDialect(QString schema) : m_schema(std::move(schema)) {}
    QString expandDdl(const QString& ddl) const override;
    void prepareConnection(Database& db) const override;
    void dailyMaintenance(Database& db) const override;
    void compact(Database& db, const std::function<void(int, int)>& progress) const override;
    QString addDays(const QString& dateExpr, const QString& daysExpr) const override;
    QString daysBetween(const QString& earlier, const QString& later) const override;
    QString round(const QString& expr, int decimals) const override;
    QString toNumber(const QString& expr) const override;
    QString toText(const QString& expr) const override;
    QString forShare() const override;
    QString tablesQuery() const override;
    QString viewsQuery() const override;
    QString columnsQuery() const override;

private:
    QString m_schema;
};

} // namespace wdx
