#pragma once

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>

namespace wdx::lab {

// Small builders shared by the laboratory's screens.

inline QLineEdit* edit(const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}

inline QComboBox* list(const char* name)
{
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    return c;
}

inline QLabel* caption(const QString& text)
{
    auto* l = new QLabel(text);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

inline QPushButton* button(const QString& text, const char* name, const QString& hint = {})
{
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

// A grid with these headings; rows are whole-row selected.
inline QTableWidget* grid(const char* name, const QStringList& headings)
{
    auto* g = new QTableWidget(0, int(headings.size()));
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels(headings);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Sets one row of a grid; editable only in the given columns.
inline void setRow(QTableWidget* g, int row, const QStringList& values,
                   const QList<int>& editable = {}, const QList<int>& rightAligned = {})
{
    for (int c = 0; c < values.size() && c < g->columnCount(); ++c) {
        auto* item = new QTableWidgetItem(values[c]);
        if (!editable.contains(c))
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (rightAligned.contains(c))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->setItem(row, c, item);
    }
}

inline QString cell(const QTableWidget* g, int row, int column)
{
    const QTableWidgetItem* i = g->item(row, column);
    return i ? i->text() : QString();
}

} // namespace wdx::lab
