/*
 * Builds ReportData from an SQL result: fromSql runs the statement through the Database, and
 * fromQuery copies the record's field names as columns and each row's values in field order.
 */
#include "ReportData.h"

#include "Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace wdx {

int ReportData::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        // Returns the first match, so of two column names differing only in case the earlier one
        // wins.
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

ReportData ReportData::fromQuery(QSqlQuery& query)
{
    ReportData data;
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i)
        data.columns.append(rec.fieldName(i));
    while (query.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row.append(query.value(i));
        data.rows.append(row);
    }
    return data;
}

ReportData ReportData::fromSql(Database& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery q = db.exec(sql, params);
    return fromQuery(q);
}

} // namespace wdx
