/*
 * Builds the pieces that screens share: command buttons and rows, read-only list grids with column
 * widths given in twips, centred panels and a helper that finds the selected row. openBeside
 * brings forward an open screen, or makes one, either in the enclosing MDI area or as a separate
 * window owned by the calling widget. Screen closes whichever window hosts it and reports failures
 * through the current Prompt.
 */
#include "UiHelpers.h"

#include "FormKeys.h"
#include "Prompt.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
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
    // The new layout is installed on screen itself, so screen must not already have a layout; the
    // panel sits between stretches weighted 1:4:1, and the final stretch keeps it at the top.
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
    grid->setWordWrap(false);
    grid->verticalHeader()->setVisible(false);
    // Rows have a fixed height of 22 pixels and are not sized to their contents.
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

QHBoxLayout* commandRow(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : left)
        row->addWidget(w);
    // The stretch between the two groups pushes the right-hand widgets to the right edge.
    row->addStretch();
    for (QWidget* w : right)
        row->addWidget(w);
    return row;
}

QTableView* listGrid(const QString& objectName)
{
    auto* g = new QTableView;
    g->setObjectName(objectName);
    setupListGrid(g);
    return g;
}

int twipsToPixels(const QWidget* widget, int twips)
{
    // Twips are 1/1440 inch; the original's font was about six pixels a character.
    const double perChar = QFontMetrics(widget->font()).averageCharWidth();
    // Example: 1440 twips at 96 dpi with an average character width of 9 pixels gives
    // 1440*96/1440*1.5 = 144 pixels; a font under 6 pixels keeps the factor at 1, so columns never
    // shrink.
    return int(twips * widget->logicalDpiX() / 1440.0 * std::max(1.0, perChar / 6.0) + 0.5);
}

void setColumnTwips(QTableView* grid, int first, const QList<int>& twips)
{
    const QFontMetrics fm(grid->font());
    const QAbstractItemModel* model = grid->model();
    // Contents are measured over a screenful of rows: lists are refilled on every keystroke, and
    // measuring a thousand rows a column would be felt.
    grid->horizontalHeader()->setResizeContentsPrecision(50);
    for (int i = 0; i < twips.size(); ++i) {
        const int column = first + i;
        // 0 hides the column; a negative value shows it again but leaves its width unchanged.
        grid->setColumnHidden(column, twips[i] == 0);
        if (twips[i] <= 0)
            continue;
        // The width is the largest of four values: the twips width, the content hint over the
        // sampled rows, the heading text plus 12 pixels, and the header's own size hint.
        int width =
            std::max(twipsToPixels(grid, twips[i]),
                     static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(column));
        if (model)
            width = std::max(
                width,
                fm.horizontalAdvance(model->headerData(column, Qt::Horizontal).toString()) + 12);
        // The heading as the header draws it (its own font, margins and sort arrow).
        width = std::max(width, grid->horizontalHeader()->sectionSizeHint(column));
        grid->setColumnWidth(column, width);
    }
}

void setColumnTwips(QTableView* grid, const QList<int>& twips)
{
    // Starts at column 1, so column 0 is left as it is.
    setColumnTwips(grid, 1, twips);
}

int selectedRow(const QTableView* grid)
{
    const QItemSelectionModel* sel = grid->selectionModel();
    if (!sel)
        return -1;
    // selectedRows lists only rows that are fully selected; otherwise the current index is used,
    // so a cursor placed without a selection still counts.
    const QModelIndexList rows = sel->selectedRows();
    if (!rows.isEmpty())
        return rows.first().row();
    return sel->currentIndex().isValid() ? sel->currentIndex().row() : -1;
}

QWidget* openBeside(QWidget* from, const std::function<bool(QWidget*)>& matches,
                    const std::function<QWidget*()>& make)
{
    QMdiArea* area = nullptr;
    // Walks up the parents and stops at the nearest QMdiArea.
    for (QWidget* w = from->parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QMdiArea*>(w);
    QWidget* screen = nullptr;
    if (area) {
        // When several subwindows match, the last one in the list is used.
        for (QMdiSubWindow* sub : area->subWindowList())
            if (matches(sub->widget()))
                screen = sub->widget();
        if (!screen) {
            screen = make();
            QMdiSubWindow* sub = area->addSubWindow(screen);
            // Closing the subwindow deletes it along with the screen inside it.
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->showMaximized();
        }
        // Both for an existing screen and a new one, the screen's parent is the QMdiSubWindow that
        // addSubWindow wrapped it in.
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(screen->parentWidget()));
        return screen;
    }
    // Outside a frame, only direct children of from that are windows are searched; a new screen
    // becomes such a child, owned by from but shown as its own window.
    for (QWidget* w : from->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isWindow() && matches(w))
            screen = w;
    if (!screen) {
        screen = make();
        screen->setParent(from, Qt::Window);
    }
    screen->show();
    screen->raise();
    return screen;
}

void Screen::closeScreen()
{
    // Inside a frame, the hosting subwindow is closed rather than the screen alone, which would
    // leave an empty subwindow behind.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void Screen::showDatabaseError(const QString& text)
{
    // Every failure passed on by guarded, including ones that are not database errors, appears
    // under this same title.
    Prompt::current().show(Problem::critical(text, QStringLiteral("Database Error")));
}

} // namespace wdx
