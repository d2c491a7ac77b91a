/*
 * Turns a list of rows into one SELECT with bound parameters, so a statement's text stays the same
 * whatever the list's length. The sqlarray helpers write the elements of PostgreSQL array
 * literals. KeyRows builds either an unnest over one array per column or a json_each over one JSON
 * text. insertRows and with() then place that SELECT inside larger statements.
 */
#include "KeyRows.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace wdx {

namespace sqlarray {

QString number(const QVariant& v)
{
    // Seventeen significant digits are enough for the database to read back the same double.
    return v.isNull() || !v.isValid() ? QStringLiteral("NULL")
                                      : QString::number(v.toDouble(), 'g', 17);
}

QString integer(const QVariant& v)
{
    return v.isNull() || !v.isValid() ? QStringLiteral("NULL") : QString::number(v.toLongLong());
}

QString text(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("NULL");
    QString t = v.toString();
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    t.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString literal(const QStringList& elements)
{
    return QLatin1Char('{') + elements.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace sqlarray

KeyRows::KeyRows(Engine engine, const QList<Column>& columns, const QList<QVariantList>& rows)
    : m_empty(rows.isEmpty())
{
    QStringList names;
    for (const Column& c : columns)
        names.append(c.name);
    if (engine == Engine::PostgreSQL) {
        QStringList arrays;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const Type type = columns[i].type;
            QStringList elements;
            // A row shorter than the column list yields an invalid QVariant from value(i), which
            // is written as NULL.
            for (const QVariantList& r : rows)
                elements.append(type == Type::Text      ? sqlarray::text(r.value(i))
                                : type == Type::Integer ? sqlarray::integer(r.value(i))
                                                        : sqlarray::number(r.value(i)));
            arrays.append(type == Type::Text      ? QStringLiteral("CAST(? AS CITEXT[])")
                          : type == Type::Integer ? QStringLiteral("CAST(? AS BIGINT[])")
                                                  : QStringLiteral("CAST(? AS DOUBLE PRECISION[])"));
            // Example: columns code (Text) and qty (Integer) with rows ("A", 2) and (NULL, 3) give
            // the parameters {"A",NULL} and {2,3} and the select "SELECT * FROM unnest(CAST(? AS
            // CITEXT[]), CAST(? AS BIGINT[])) WITH ORDINALITY AS u(code, qty, n)".
            params.append(sqlarray::literal(elements));
        }
        select = QStringLiteral("SELECT * FROM unnest(%1) WITH ORDINALITY AS u(%2, n)")
                     .arg(arrays.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")));
        return;
    }
    // On SQLite the rows become one compact JSON array of arrays; NULL and missing values become
    // JSON null.
    QJsonArray all;
    for (const QVariantList& r : rows) {
        QJsonArray row;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QVariant v = r.value(i);
            if (v.isNull() || !v.isValid())
                row.append(QJsonValue());
            else if (columns[i].type == Type::Text)
                row.append(v.toString());
            else if (columns[i].type == Type::Integer)
                row.append(v.toLongLong());
            else
                row.append(v.toDouble());
        }
        all.append(row);
    }
    QStringList out;
    for (qsizetype i = 0; i < columns.size(); ++i)
        out.append(QStringLiteral("json_extract(j.value, '$[%1]') AS %2").arg(i).arg(names[i]));
    // json_each over the outer array gives one row per list row, with j.key as that row's index;
    // json_extract picks each column by its position.
    select = QStringLiteral("SELECT %1, j.key AS n FROM json_each(?) j")
                 .arg(out.join(QStringLiteral(", ")));
    params.append(QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)));
}

void insertRows(Database& db, const QString& table, const QList<KeyRows::Column>& columns,
                const QList<QVariantList>& rows)
{
    // An empty list issues no statement at all.
    if (rows.isEmpty())
        return;
    const KeyRows values(db.engine(), columns, rows);
    QStringList names;
    for (const KeyRows::Column& c : columns)
        names.append(c.name);
    const QString list = names.join(QStringLiteral(", "));
    // ORDER BY v.n inserts the rows in the list's order.
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM (%3) v ORDER BY v.n")
                .arg(table, list, values.select),
            values.params);
}

QString KeyRows::with(const QString& name) const
{
    return QStringLiteral("WITH %1 AS (%2) ").arg(name, select);
}

} // namespace wdx
