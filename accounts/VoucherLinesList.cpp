/*
 * Shows a voucher's lines as a read-only table with whole-row, single selection. setColumns sets
 * the captions and the function that turns each line into cell texts; the default is defaultCells.
 * setLines rebuilds every row from the voucher's list and forgets the last clicked row.
 * clickedLine reports that row for removal, so after each redraw nothing is removed until the user
 * clicks again.
 */
#include "VoucherLinesList.h"

#include "Format.h"

#include <QHeaderView>

namespace wdx {

VoucherLinesList::VoucherLinesList(const QString& objectName, QWidget* parent)
    : QTableWidget(parent)
{
    setObjectName(objectName);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setStretchLastSection(false);
    setColumns({QStringLiteral("No."), QStringLiteral("Acc No"), QStringLiteral("Account Title"),
                QStringLiteral("Explanation"), QStringLiteral("Debit"), QStringLiteral("Credit")},
               defaultCells);
    // Stores the row of each click; the column is ignored.
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int) { m_clicked = row; });
}

void VoucherLinesList::setColumns(const QStringList& captions, Cells cells)
{
    m_cells = std::move(cells);
    setColumnCount(captions.size());
    setHorizontalHeaderLabels(captions);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Only the fourth column stretches, which is the explanation in the default layout. Every
    // other column fits its contents.
    if (captions.size() > 3)
        horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
}

QStringList VoucherLinesList::defaultCells(int index, const VoucherLine& line)
{
    return {Voucher::lineNumber(index), QString::number(line.AccTID), line.title,
            line.explanation,           formatAmount(line.DR, 2),     formatAmount(line.CR, 2)};
}

void VoucherLinesList::setLines(const QList<VoucherLine>& lines)
{
    setRowCount(lines.size());
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList cells = m_cells(r, lines.at(r));
        // A cell function that returns more texts than there are columns has the extra texts
        // dropped.
        for (int c = 0; c < cells.size() && c < columnCount(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            // Alignment goes by caption text, so custom columns captioned "Debit" or "Credit" are
            // right-aligned too.
            const QString caption = horizontalHeaderItem(c)->text();
            if (caption == QLatin1String("Debit") || caption == QLatin1String("Credit"))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setItem(r, c, item);
        }
    }
    // Row numbers may have shifted, so an old click must not pick a line in the new list.
    m_clicked = -1;
    clearSelection();
}

} // namespace wdx
