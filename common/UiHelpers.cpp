#include "UiHelpers.h"

#include "FormKeys.h"
#include "Prompt.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>

namespace wdx {

void applyFormBehaviour(QWidget* form)
{
    FormKeys::install(form);
}

void placeCentred(QWidget* screen, QWidget* panel, int maxWidth)
{
    panel->setMaximumWidth(maxWidth);
    auto* rows = new QVBoxLayout(screen);
    rows->setContentsMargins(24, 24, 24, 24);
    auto* columns = new QHBoxLayout;
    columns->addStretch(1);
    columns->addWidget(panel, 4);
    columns->addStretch(1);
    rows->addLayout(columns);
    rows->addStretch();
}

void setupListGrid(QTableView* grid)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->horizontalHeader()->setStretchLastSection(true);
}

QPushButton* commandButton(const QString& caption, const QString& objectName)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(objectName);
    b->setMinimumWidth(90);
    return b;
}

QTableView* listGrid(const QString& objectName)
{
    auto* g = new QTableView;
    g->setObjectName(objectName);
    setupListGrid(g);
    return g;
}

void setColumnTwips(QTableView* grid, const QList<int>& twips)
{
    for (int i = 0; i < twips.size(); ++i) {
        grid->setColumnHidden(i + 1, twips[i] == 0);
        if (twips[i] > 0)
            grid->setColumnWidth(i + 1, twips[i] / 15);
    }
}

int selectedRow(const QTableView* grid)
{
    const QItemSelectionModel* sel = grid->selectionModel();
    if (!sel)
        return -1;
    const QModelIndexList rows = sel->selectedRows();
    if (!rows.isEmpty())
        return rows.first().row();
    return sel->currentIndex().isValid() ? sel->currentIndex().row() : -1;
}

void Screen::closeScreen()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void Screen::showDatabaseError(const QString& text)
{
    Prompt::current().show(Problem::critical(text, QStringLiteral("Database Error")));
}

} // namespace wdx
