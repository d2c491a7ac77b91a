#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QSqlQuery;

namespace wdx {

// The query's column names as its SQL text spells them. PostgreSQL hands back unquoted names in
// lower case ("pname" for PName); a grid heading should read the same on both engines.
QStringList columnCaptions(const QSqlQuery& query);

// The first `columns` values of the query's current row as a grid holds them (nulls become 0).
QVector<QVariant> gridRow(const QSqlQuery& query, int columns);
// A held value as a grid cell shows it for `role` (dates as ISO text on both engines).
QVariant gridCell(const QVariant& value, int role);
// The horizontal heading of grid column `section`: "S.NO", then the query's columns.
QVariant gridHeading(const QStringList& columns, int section, Qt::Orientation o, int role);

// A read-only grid of query rows: column 0 is the serial "S.NO", then the query's columns.
// Rows are held compactly and painted on demand, so 100,000 rows stay quick to scroll.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Replaces the content with every row of the query (nulls become 0).
    void load(QSqlQuery& query);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    // The value of a query column (0-based, without the serial column).
    QVariant value(int row, int queryColumn) const;
    const QStringList& columnNames() const { return m_headers; }

private:
    QStringList m_headers; // query columns
    QVector<QVector<QVariant>> m_rows;
};

} // namespace wdx
