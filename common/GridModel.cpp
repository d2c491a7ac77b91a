#include "GridModel.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace wdx {

void GridModel::load(QSqlQuery& query)
{
    beginResetModel();
    m_headers.clear();
    m_rows.clear();
    const QSqlRecord rec = query.record();
    const int n = rec.count();
    for (int i = 0; i < n; ++i)
        m_headers.append(rec.fieldName(i));
    while (query.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i) {
            const QVariant v = query.value(i);
            row[i] = v.isNull() ? QVariant(0) : v;
        }
        m_rows.append(std::move(row));
    }
    endResetModel();
}

void GridModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size()) + 1;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.column() == 0)
        return index.row() + 1;
    return m_rows.at(index.row()).at(index.column() - 1);
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Vertical)
        return section + 1;
    if (section == 0)
        return QStringLiteral("S.NO");
    return m_headers.value(section - 1);
}

QVariant GridModel::value(int row, int queryColumn) const
{
    if (row < 0 || row >= m_rows.size() || queryColumn < 0 || queryColumn >= m_headers.size())
        return {};
    return m_rows.at(row).at(queryColumn);
}

} // namespace wdx
