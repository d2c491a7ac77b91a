#pragma once

#include "ListQuery.h"

#include <QAbstractTableModel>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace wdx {

class Database;

// A list read in the order of its keys: SELECT `columns` `from` `groupBy` ORDER BY `keys`.
// `from` is the FROM clause with a WHERE clause that further conditions can be ANDed to, over
// one table, view or derived table when there is no GROUP BY (a page selects * from it); the
// key expressions together tell every row apart (later keys break ties on the earlier ones) and,
// on a grouped list, are grouped columns. A page selects the shown columns and then the keys.
struct KeysetList {
    QString columns;
    QString from;
    QString groupBy;
    QStringList keys;
    QVariantList params;
};

// The statement of one page: the rows after `after` (the key values of the last row read, none
// for the first page), at most `limit` of them; `limit` 0 reads every remaining row. The
// shown columns are worked out only for the rows of the page.
ListQuery keysetPage(const KeysetList& list, const QVariantList& after, int limit);
// The whole list in its order, its shown columns alone (a printout's rows, an export's).
ListQuery keysetOrdered(const KeysetList& list);
// How many rows the list has.
qint64 keysetCount(Database& db, const KeysetList& list);

// A read-only grid of a keyset list, read a page at a time as the view scrolls to its end
// (canFetchMore / fetchMore), so a month of sale lines opens at once. Column 0 is the serial
// "S.NO", then the shown columns; the key columns are not shown. Looks as GridModel does.
class PagedGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PagedGridModel(Database& db, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_db(db)
    {}

    // Starts over on `list` and reads its first page.
    void start(const KeysetList& list, int pageSize = 300);
    void clear();
    // Reads pages until every row is in.
    void fetchAll();

    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    // The value of a shown column (0-based, without the serial column).
    QVariant value(int row, int shownColumn) const;
    const QStringList& columnNames() const { return m_headers; }
    // Headings the grid shows for the shown columns in place of their names (kept over starts).
    void setCaptions(const QStringList& captions);

    // The list shown and its database, for an export that reads every row in one pass.
    const KeysetList& list() const { return m_list; }
    Database& database() const { return m_db; }

private:
    // Reads the next page, if the list has more rows.
    void readPage();

    Database& m_db;
    KeysetList m_list;
    int m_pageSize = 300;
    bool m_atEnd = true;
    QVariantList m_after;
    QStringList m_headers; // shown columns
    QStringList m_captions;
    QVector<QVector<QVariant>> m_rows;
};

// Every row of a keyset list in one pass from the first to the last, as an export reads them:
// one statement, its rows taken from the cursor as they are asked for and never held. The row
// count is given (counted beforehand); rows must be asked for in order. Looks as PagedGridModel.
class StreamedGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    StreamedGridModel(Database& db, const KeysetList& list, int rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    // Moves the cursor to `row`; false past the statement's last row or for a row already left.
    bool seek(int row) const;

    int m_rows;
    int m_shown = 0;
    QStringList m_headers;
    mutable QSqlQuery m_query;
    mutable int m_at = -1;
    mutable QVector<QVariant> m_current;
};

} // namespace wdx
