#pragma once

#include <QIcon>
#include <QString>

class QTableView;

namespace wdx {

// Columns from `first` on as wide as their heading and the rows they show, up to a cap (a long
// text beyond it is cut short, whole in its tool tip).
void fitColumnsToContent(QTableView* grid, int first = 0);

// The grid shows its dates (date values, or the ISO text SQLite hands back) in `format`, as the
// form beside it shows them, e.g. "dd-MMM-yyyy".
void showDatesAs(QTableView* grid, const QString& format);

// The picture of a command: the desktop theme's icon of that name, else the program's own.
QIcon commandIcon(const QString& themeName);

} // namespace wdx
