/*
 * Turns a SQL query into an in-memory, read-only table model whose view column 0 is a serial
 * number. load takes the column captions from the query's SQL text and copies every row up front.
 * data and headerData then shift view columns by one onto the stored values, through the free
 * helpers gridCell and gridHeading. value reads the stored columns without that shift.
 */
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
        // The word boundaries and escaping make a name match only as a whole word, taken
        // literally. So "no" will not match inside "PRNo".
        const QString word = QStringLiteral("\\b(%1)\\b").arg(QRegularExpression::escape(name));
        // An alias names the column ("h.PRNO as PRNo"); otherwise the first mention does.
        QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\bas\\s+") + word,
                                                       QRegularExpression::CaseInsensitiveOption)
                                        .match(sql);
        if (!m.hasMatch())
            m = QRegularExpression(word, QRegularExpression::CaseInsensitiveOption).match(sql);
        // The captured group keeps the SQL's own spelling, e.g. "PName" where the record reports
        // "pname". A name the SQL never spells out keeps the record's name.
        captions.append(m.hasMatch() ? m.captured(1) : name);
    }
    return captions;
}

QVector<QVariant> gridRow(const QSqlQuery& query, int columns)
{
    QVector<QVariant> row(columns);
    for (int i = 0; i < columns; ++i) {
        const QVariant v = query.value(i);
        // A null becomes the integer 0, so an empty date or text cell shows "0".
        row[i] = v.isNull() ? QVariant(0) : v;
    }
    return row;
}

QVariant gridCell(const QVariant& value, int role)
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Dates read the same on both engines: SQLite hands them back as the ISO text they are
    // stored as, PostgreSQL as dates, which a view would show in the locale's short form.
    if (role == Qt::DisplayRole && value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    return value;
}

QVariant gridHeading(const QStringList& columns, int section, Qt::Orientation o, int role)
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headings count from 1.
    if (o == Qt::Vertical)
        return section + 1;
    if (section == 0)
        return QStringLiteral("S.NO");
    // The captions are shifted by one for the serial column. A section past the last caption gives
    // an empty string.
    return columns.value(section - 1);
}

void GridModel::load(QSqlQuery& query)
{
    // The reset tells views that everything changed, including the column count, because the
    // captions are replaced too.
    beginResetModel();
    m_headers = columnCaptions(query);
    m_rows.clear();
    const int n = int(m_headers.size());
    // Reads the query forward to its end, so it is consumed by the time load returns.
    while (query.next())
        m_rows.append(gridRow(query, n));
    endResetModel();
}

void GridModel::clear()
{
    beginResetModel();
    // The captions stay, so the grid keeps its columns with no rows.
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
    if (!index.isValid())
        return {};
    // A cell too narrow for its text shows it whole in the tool tip.
    if (role == Qt::ToolTipRole && index.column() > 0)
        return data(index, Qt::DisplayRole);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (index.column() == 0)
        return index.row() + 1;
    // View column c maps to stored column c - 1.
    return gridCell(m_rows.at(index.row()).at(index.column() - 1), role);
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    return gridHeading(m_headers, section, o, role);
}

QVariant GridModel::value(int row, int queryColumn) const
{
    // An out-of-range row or column gives an invalid QVariant rather than failing.
    if (row < 0 || row >= m_rows.size() || queryColumn < 0 || queryColumn >= m_headers.size())
        return {};
    return m_rows.at(row).at(queryColumn);
}

} // namespace wdx
