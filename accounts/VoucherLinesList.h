#pragma once

#include "Voucher.h"

#include <QStringList>
#include <QTableWidget>
#include <functional>

namespace wdx {

// The list of a voucher's lines as a screen shows them before the save: "1.", "2.", ... in
// entry order, one row per line, whole rows selected. The columns default to the general
// voucher's; a voucher that shows other values per line gives its own captions and cells.
class VoucherLinesList : public QTableWidget {
    Q_OBJECT
public:
    using Cells = std::function<QStringList(int index, const VoucherLine& line)>;

    explicit VoucherLinesList(const QString& objectName, QWidget* parent = nullptr);
    void setColumns(const QStringList& captions, Cells cells);

    void setLines(const QList<VoucherLine>& lines);
    // The line last clicked (0-based), -1 when none is chosen.
    int clickedLine() const { return m_clicked; }

    static QStringList defaultCells(int index, const VoucherLine& line);

private:
    Cells m_cells;
    int m_clicked = -1;
};

} // namespace wdx
