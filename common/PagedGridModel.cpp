/*
 * Builds keyset-paged SQL for a KeysetList and serves it through two table models. keysetPage()
 * appends the keys as aliased columns and a row-value comparison past the last keys read.
 * PagedGridModel keeps each page's trailing key values in m_after and appends rows as the view
 * asks. StreamedGridModel runs keysetOrdered() once and walks its cursor forward. Both show a
 * 1-based serial in column 0.
 */
#include "PagedGridModel.h"

#include "Database.h"
#include "GridModel.h"

#include <QSqlRecord>

namespace wdx {

ListQuery keysetPage(const KeysetList& list, const QVariantList& after, int limit)
{
    const QString keys = list.keys.join(QStringLiteral(", "));
    QStringList named, aliases;
    for (int i = 0; i < list.keys.size(); ++i) {
        // Keys are selected again under fixed aliases, so both the outer query and readPage() find
        // them as the last columns, whatever the shown columns are called.
        named.append(QStringLiteral("%1 AS k%2").arg(list.keys.at(i)).arg(i));
        aliases.append(QStringLiteral("k%1").arg(i));
    }
    // A plain list picks the page's rows by their keys alone and works out the shown columns
    // for those rows only; a grouped one has its columns worked out with the groups.
    const bool grouped = !list.groupBy.isEmpty();
    ListQuery page{QStringLiteral("SELECT ") + (grouped ? list.columns : QStringLiteral("*")) +
                       QStringLiteral(", ") + named.join(QStringLiteral(", ")) + list.from,
                   list.params};
    if (!after.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < list.keys.size(); ++i)
            marks.append(QStringLiteral("?"));
        // This is ANDed to the WHERE that `from` ends with. It is a row-value comparison: with
        // keys (date, id) and after (d, 7), it keeps rows with a later date, or the same date and
        // an id above 7.
        page.sql += QStringLiteral(" AND (%1) > (%2)").arg(keys, marks.join(QStringLiteral(", ")));
        page.params += after;
    }
    // The key condition sits in WHERE, before any GROUP BY; since grouped lists key on grouped
    // columns, it drops whole groups.
    page.sql += list.groupBy + QStringLiteral(" ORDER BY ") + keys;
    if (limit > 0) {
        page.sql += QStringLiteral(" LIMIT ?");
        page.params.append(limit);
    }
    // The limited page is wrapped so that `columns` are evaluated only for its rows. The order is
    // repeated because an outer query does not keep the inner one's order.
    if (!grouped)
        page.sql = QStringLiteral("SELECT ") + list.columns + QStringLiteral(", ") +
                   aliases.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + page.sql +
                   QStringLiteral(") page ORDER BY ") + aliases.join(QStringLiteral(", "));
    return page;
}

ListQuery keysetOrdered(const KeysetList& list)
{
    return {QStringLiteral("SELECT ") + list.columns + list.from + list.groupBy +
                QStringLiteral(" ORDER BY ") + list.keys.join(QStringLiteral(", ")),
            list.params};
}

qint64 keysetCount(Database& db, const KeysetList& list)
{
    // Counting over a derived table counts groups, not rows, on a grouped list.
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 AS one") + list.from + list.groupBy +
                    QStringLiteral(") page"),
                list.params)
        .toLongLong();
}

void PagedGridModel::start(const KeysetList& list, int pageSize)
{
    beginResetModel();
    m_list = list;
    // The page size is at least 1; with 0 the page would have no LIMIT, and rows.size() <
    // m_pageSize could never hold to end fetchAll().
    m_pageSize = std::max(1, pageSize);
    m_after.clear();
    m_rows.clear();
    m_headers.clear();
    m_atEnd = false;
    endResetModel();
    readPage();
}

void PagedGridModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_after.clear();
    m_atEnd = true;
    endResetModel();
}

void PagedGridModel::fetchAll()
{
    while (!m_atEnd)
        readPage();
}

void PagedGridModel::readPage()
{
    if (m_atEnd)
        return;
    const ListQuery page = keysetPage(m_list, m_after, m_pageSize);
    QSqlQuery q = m_db.exec(page.sql, page.params);
    const int keys = int(m_list.keys.size());
    const int all = q.record().count();
    // The keys were selected last, so every column but the final list.keys.size() ones is shown.
    const int shown = all - keys;
    const bool first = m_headers.isEmpty() && m_rows.isEmpty();
    if (first) {
        // The heading changes from none to the shown columns.
        beginResetModel();
        m_headers = columnCaptions(q).mid(0, shown);
        endResetModel();
    }
    QVector<QVector<QVariant>> rows;
    QVariantList last;
    while (q.next()) {
        rows.append(gridRow(q, shown));
        last.clear();
        // Only the last row's key values survive the loop; they become the `after` of the next
        // page.
        for (int k = shown; k < all; ++k)
            last.append(q.value(k));
    }
    // A short page is the last one. A full page may be followed by an empty one, which ends the
    // list without inserting anything.
    m_atEnd = rows.size() < m_pageSize;
    if (rows.isEmpty())
        return;
    m_after = last;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows += rows;
    endInsertRows();
}

bool PagedGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd;
}

void PagedGridModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        readPage();
}

int PagedGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PagedGridModel::columnCount(const QModelIndex& parent) const
{
    // There are no columns until the first page has set the headings; after that, one extra column
    // holds the serial.
    return parent.isValid() || m_headers.isEmpty() ? 0 : int(m_headers.size()) + 1;
}

QVariant PagedGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.column() == 0)
        return index.row() + 1;
    return gridCell(m_rows.at(index.row()).at(index.column() - 1), role);
}

QVariant PagedGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Captions replace the names only when their count matches the shown columns; otherwise the
    // names are used.
    if (o == Qt::Horizontal && section >= 1 && m_captions.size() == m_headers.size())
        return gridHeading(m_captions, section, o, role);
    return gridHeading(m_headers, section, o, role);
}

void PagedGridModel::setCaptions(const QStringList& captions)
{
    m_captions = captions;
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant PagedGridModel::value(int row, int shownColumn) const
{
    if (row < 0 || row >= m_rows.size() || shownColumn < 0 || shownColumn >= m_headers.size())
        return {};
    return m_rows.at(row).at(shownColumn);
}

StreamedGridModel::StreamedGridModel(Database& db, const KeysetList& list, int rows,
                                     QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows)
{
    const ListQuery all = keysetOrdered(list);
    m_query = db.exec(all.sql, all.params);
    m_shown = m_query.record().count();
    m_headers = columnCaptions(m_query);
}

// The cursor moves only forward, so a row before m_at cannot be read again. Running out of rows
// parks m_at at m_rows, so every later row returns nothing.
bool StreamedGridModel::seek(int row) const
{
    if (row < m_at)
        return false;
    while (m_at < row) {
        if (!m_query.next()) {
            m_at = m_rows;
            m_current.clear();
            return false;
        }
        ++m_at;
        m_current = gridRow(m_query, m_shown);
    }
    return !m_current.isEmpty();
}

int StreamedGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int StreamedGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown + 1;
}

QVariant StreamedGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.column() == 0)
        return index.row() + 1;
    if (!seek(index.row()))
        return {};
    return gridCell(m_current.at(index.column() - 1), role);
}

QVariant StreamedGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    return gridHeading(m_headers, section, o, role);
}

} // namespace wdx
