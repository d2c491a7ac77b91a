/*
 * Builds a QTableWidget with one column per caption and no rows yet, ready for the caller to fill;
 * the parent, when given, owns and deletes it.
 */
#include "TableGrid.h"

#include <QHeaderView>
#include <QTableWidget>

namespace wdx {

QTableWidget* tableGrid(const QString& objectName, const QStringList& captions, QWidget* parent)
{
    auto* g = new QTableWidget(0, int(captions.size()), parent);
    g->setObjectName(objectName);
    g->setHorizontalHeaderLabels(captions);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // NoEditTriggers stops users from editing cells; code can still change them with setItem.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

} // namespace wdx
