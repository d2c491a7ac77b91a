#pragma once

#include <QString>
#include <functional>
#include <optional>

class QAbstractItemModel;
class QObject;
class QTableView;
class QWidget;

namespace wdx {

// Progress of an export: cells written of all cells.
using ExportProgress = std::function<void(qint64 done, qint64 total)>;

// Writes a grid's rows to an .xlsx workbook: row 1 the headings the grid shows, bold with
// medium borders, frozen and filtered; then one cell per cell of the grid's model, thin borders
// over the data, columns as wide as their longest text, each aligned as the grid aligns it.
// Dates and times (values, or texts the grid shows as dates and times) become spreadsheet dates
// and times; fractional numbers carry "#,##0.00", whole numbers stay whole; any other value is
// its shown text, tabs and all. Columns the view hides are left out; the rest keep the order
// the view shows them in. `rows`, when given, holds the rows to write in place of the grid's
// own model (the whole of a list the grid reads a page at a time), with the same columns.
// Returns the failure's description, none on success.
std::optional<QString> WriteSpreadsheet(const QTableView& grid, const QString& path,
                                        const ExportProgress& progress = {},
                                        const QAbstractItemModel* rows = nullptr);
// The same for a model, all of its columns.
std::optional<QString> WriteSpreadsheet(const QAbstractItemModel& model, const QString& path,
                                        const ExportProgress& progress = {});

// The "To &Excell" command of any grid: "Zero records to export" on a grid without rows;
// otherwise asks where to save (proposing `proposedName` in the documents folder), writes the
// workbook with a progress bar and opens it with the desktop's default application. A list read
// a page at a time is written whole, read once from the first row to the last. A failure shows
// its description. Returns the path written, empty when nothing was.
QString ExportGrid(QWidget* parent, const QTableView& grid, const QString& proposedName);

// Gives every list grid of the program the context-menu command "Export to Excel…" (grids with
// a context menu of their own keep theirs). The filter lives as long as `owner`.
void InstallGridExportMenu(QObject* owner);

// Tests replace the save dialog and the opening of the written file.
void SetExportHooks(std::function<QString(QWidget*, const QString&)> choosePath,
                    std::function<void(const QString&)> open);

} // namespace wdx
