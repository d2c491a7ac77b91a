#pragma once

#include <QString>
#include <functional>
#include <optional>

class QAbstractItemModel;
class QTableView;
class QWidget;

namespace wdx {

// Progress of an export: cells written of all cells.
using ExportProgress = std::function<void(qint64 done, qint64 total)>;

// Writes a grid's rows to an .xlsx workbook: row 1 the headings, bold with medium borders; then
// one cell per cell of the grid's model (numbers stay numbers, any other value is its shown
// text, tabs and all), thin borders over the data, columns as wide as their longest text, each
// column aligned as the grid aligns it. Columns the view hides are left out. Returns the
// failure's description, none on success.
std::optional<QString> WriteSpreadsheet(const QTableView& grid, const QString& path,
                                        const ExportProgress& progress = {});
// The same for a model, all of its columns.
std::optional<QString> WriteSpreadsheet(const QAbstractItemModel& model, const QString& path,
                                        const ExportProgress& progress = {});

// The "To &Excell" command: "Zero records to export" on a grid without rows; otherwise asks
// where to save (proposing `proposedName` in the documents folder), writes the workbook with a
// progress bar and opens it with the desktop's default application. A failure shows its
// description. Returns the path written, empty when nothing was.
QString ExportGrid(QWidget* parent, const QTableView& grid, const QString& proposedName);

// Tests replace the save dialog and the opening of the written file.
void SetExportHooks(std::function<QString(QWidget*, const QString&)> choosePath,
                    std::function<void(const QString&)> open);

} // namespace wdx
