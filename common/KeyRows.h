#pragma once

#include "Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace wdx {

// Elements of PostgreSQL array literals ("{1,NULL,\"a b\"}"): values go into a statement as one
// array parameter each, never into its text.
namespace sqlarray {
QString number(const QVariant& v);  // NULL or a number
QString integer(const QVariant& v); // NULL or a whole number
QString text(const QVariant& v);    // NULL or a quoted text
QString literal(const QStringList& elements);
} // namespace sqlarray

// A list of keys (codes, batches, points) or of whole rows handed to one statement as
// parameters, whatever its length: on PostgreSQL one array per column through unnest, on SQLite
// one JSON array through json_each. `select` yields the named columns and `n`, the row's
// position in the list (from 0 on SQLite, 1 on PostgreSQL; only its order counts). Text columns
// compare as the database's own text columns do (without regard to case).
struct KeyRows {
    enum class Type { Text, Integer, Number };
    struct Column {
        QString name;
        Type type = Type::Text;
    };

    KeyRows(Engine engine, const QList<Column>& columns, const QList<QVariantList>& rows);

    QString select;
    QVariantList params;
    bool isEmpty() const { return m_empty; }
    // "WITH <name> AS (<select>) ", to put in front of a statement that reads the keys.
    QString with(const QString& name = QStringLiteral("k")) const;

private:
    bool m_empty = true;
};

// Inserts the rows into `table` in one statement; each row holds the columns' values in order.
void insertRows(Database& db, const QString& table, const QList<KeyRows::Column>& columns,
                const QList<QVariantList>& rows);

} // namespace wdx
