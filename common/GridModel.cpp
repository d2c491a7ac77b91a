#include "GridModel.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace wdx {

QStringList columnCaptions(const QSqlQuery& query)
{
    const QSqlRecord rec = query.record();
    const QString sql = query.lastQuery();
    QStringList captions;
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        const QString word = QStringLiteral("\\b(%1)\\b").arg(QRegularExpression::escape(name));
        // An alias names the column ("h.PRNO as PRNo"); otherwise the first mention does.
        QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\bas\\s+") + word,
                                                       QRegularExpression::CaseInsensitiveOption)
                                        .match(sql);
        if (!m.hasMatch())
            m = QRegularExpression(word, QRegularExpression::CaseInsensitiveOption).match(sql);
        captions.append(m.hasMatch() ? m.captured(1) : name);
    }
    return captions;
}

void GridModel::load(QSqlQuery& query)
{
    beginResetModel();
    m_headers = columnCaptions(query);
    m_rows.clear();
    const int n = int(m_headers.size());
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
    const QVariant& v = m_rows.at(index.row()).at(index.column() - 1);
    // Dates read the same on both engines: SQLite hands them back as the ISO text they are
    // stored as, PostgreSQL as dates, which a view would show in the locale's short form.
    if (role == Qt::DisplayRole && v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v;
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
