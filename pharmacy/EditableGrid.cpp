/*
 * Shows the rows of a query in a table and turns user edits in chosen columns into immediate write
 * calls. fill sets m_filling while it populates, so the itemChanged signals it causes are ignored.
 * Later changes reach cellChangedByUser, which looks up the row's key column and passes key,
 * column and text to the writer; a returned Problem is shown and refused is emitted. Call
 * setEditable and setEditingAllowed before fill, because the editable flags are set only while
 * filling.
 */
#include "EditableGrid.h"

#include "Database.h"
#include "Prompt.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QSqlRecord>

namespace wdx {

EditableGrid::EditableGrid(const QString& objectName, QWidget* parent) : QTableWidget(parent)
{
    setObjectName(objectName);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Editing starts by typing or by the platform's edit key, not by double-click.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    connect(this, &QTableWidget::itemChanged, this, &EditableGrid::cellChangedByUser);
}

void EditableGrid::setEditable(const QString& keyColumn, const QStringList& columns, Writer write)
{
    m_key = keyColumn;
    m_editable = columns;
    m_write = std::move(write);
}

int EditableGrid::fill(Database& db, const ListQuery& query)
{
    m_filling = true;
    clear();
    setRowCount(0);
    int rows = 0;
    if (!query.sql.isEmpty()) {
        QSqlQuery q = db.exec(query.sql, query.params);
        const QSqlRecord rec = q.record();
        QStringList headings;
        for (int c = 0; c < rec.count(); ++c)
            headings.append(rec.fieldName(c));
        setColumnCount(int(headings.size()));
        setHorizontalHeaderLabels(headings);
        while (q.next()) {
            setRowCount(rows + 1);
            for (int c = 0; c < rec.count(); ++c) {
                const QVariant v = q.value(c);
                // A NULL shows as "0" and a double shows with two decimals, so 3.14159 appears as
                // "3.14".
                QString text = v.isNull() ? QStringLiteral("0") : v.toString();
                if (v.typeId() == QMetaType::Double)
                    text = QString::number(v.toDouble(), 'f', 2);
                auto* item = new QTableWidgetItem(text);
                Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
                // Column names match case-insensitively, so "qty" in the list makes a "Qty" column
                // editable.
                if (m_allowed && m_editable.contains(headings.at(c), Qt::CaseInsensitive))
                    flags |= Qt::ItemIsEditable;
                item->setFlags(flags);
                setItem(rows, c, item);
            }
            ++rows;
        }
    }
    resizeColumnsToContents();
    m_filling = false;
    return rows;
}

QString EditableGrid::value(int row, const QString& column) const
{
    // Returns an empty string when no heading matches the column or when the cell has no item.
    for (int c = 0; c < columnCount(); ++c)
        if (horizontalHeaderItem(c)->text().compare(column, Qt::CaseInsensitive) == 0)
            return item(row, c) ? item(row, c)->text() : QString();
    return {};
}

void EditableGrid::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        state() != QAbstractItemView::EditingState) {
        const QModelIndex i = currentIndex();
        // On the last column, Enter falls through to the default handling.
        if (i.isValid() && i.column() + 1 < columnCount()) {
            setCurrentCell(i.row(), i.column() + 1);
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

void EditableGrid::cellChangedByUser(QTableWidgetItem* changed)
{
    // Changes made by fill are not written, and neither is any change when no writer was given.
    if (m_filling || !m_write)
        return;
    const QString column = horizontalHeaderItem(changed->column())->text();
    // If no column matches m_key, the writer gets an empty key.
    const QString key = value(changed->row(), m_key);
    const auto problem = m_write(key, column, changed->text());
    if (!problem)
        return;
    showProblem(this, *problem);
    // Put the stored value back.
    m_filling = true;
    changed->setData(Qt::UserRole + 1, QVariant());
    m_filling = false;
    emit refused();
}

} // namespace wdx
