#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

namespace wdx {

class Database;

// The rows a report prints: column names in query order and one list of values per row.
struct ReportData {
    QStringList columns;
    QList<QVariantList> rows;

    int columnIndex(const QString& name) const; // case-insensitive, as the database; -1 if absent
    void addRow(const QVariantList& values) { rows.append(values); }

    // Reads every row of an executed query (positioned before the first row).
    static ReportData fromQuery(QSqlQuery& query);
    // Runs sql with bound values on db and reads its rows; database errors throw DbError.
    static ReportData fromSql(Database& db, const QString& sql, const QVariantList& params = {});
};

} // namespace wdx
