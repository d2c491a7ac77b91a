/*
 * Writes the rows of a grid or an item model into an .xlsx workbook through libxlsxwriter, and
 * adds an export command to the context menu of table views. write() puts bold headings in row 0
 * and then writes each cell as a number, a date or time serial, or text, using formats kept per
 * column and widening each column to its longest value. It then freezes the heading row, adds a
 * filter and closes the book, and closing is what writes the file. ExportGrid asks for a path,
 * runs the export under a modal progress dialog, shows any failure and opens the result.
 * SetExportHooks can replace the save dialog and the opening step.
 */
#include "SpreadsheetExport.h"

#include "Database.h"
#include "PagedGridModel.h"
#include "Prompt.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QUrl>
#include <xlsxwriter.h>

namespace wdx {

namespace {

// Both hooks are set by SetExportHooks; while either is empty, ExportGrid uses the Qt save dialog
// or QDesktopServices instead.
std::function<QString(QWidget*, const QString&)> g_choosePath;
std::function<void(const QString&)> g_open;

// ColumnFormats indexes its six formats by int(kind), so the array size there must match the
// number of kinds here.
enum class CellKind { Text, Whole, Amount, Date, Time, DateTime };

// Only integer metatypes count; a number held as a string is handled later by the display-text
// branches in write.
bool isWhole(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isFraction(const QVariant& v)
{
    const int t = v.metaType().id();
    return t == QMetaType::Double || t == QMetaType::Float;
}

// Days since the spreadsheet's day 0 (30 December 1899), the time as the fraction of a day.
double serialOf(const QDate& d, const QTime& t = QTime(0, 0))
{
    // Example: 1 January 1900 is 2 days after day 0, giving 2.0, and a time of 12:00 adds 0.5,
    // giving 2.5.
    return double(QDate(1899, 12, 30).daysTo(d)) + t.msecsSinceStartOfDay() / 86400000.0;
}

// A date or time the grid shows as text: ISO dates, "dd-MMM-yyyy", the lists' "dd-MM-yy" and
// clock times "HH:mm:ss". Anything else stays text.
std::optional<std::pair<CellKind, double>> dateInText(const QString& text)
{
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression isoTime(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}(:\\d{2})?(\\.\\d+)?$"));
    static const QRegularExpression named(QStringLiteral("^\\d{2}-[A-Za-z]{3}-\\d{4}$"));
    static const QRegularExpression shortYear(QStringLiteral("^\\d{2}-\\d{2}-\\d{2}$"));
    static const QRegularExpression clock(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
    const QString t = text.trimmed();
    // The shortest accepted forms ("HH:mm:ss", "dd-MM-yy") have 8 characters and the longest ISO
    // date-time with a fraction, "yyyy-MM-ddTHH:mm:ss.ffffff", has 26, so any other length is
    // rejected before a pattern is tried.
    if (t.size() < 8 || t.size() > 26)
        return std::nullopt;
    if (clock.match(t).hasMatch()) {
        // The pattern checks only the shape; parsing rejects values out of range, so "25:00:00"
        // stays text.
        const QTime time = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        if (time.isValid())
            return std::pair{CellKind::Time, time.msecsSinceStartOfDay() / 86400000.0};
        return std::nullopt;
    }
    QDate d;
    if (iso.match(t).hasMatch()) {
        d = QDate::fromString(t, Qt::ISODate);
    } else if (named.match(t).hasMatch()) {
        d = QLocale::c().toDate(t, QStringLiteral("dd-MMM-yyyy"));
    } else if (shortYear.match(t).hasMatch()) {
        d = QDate::fromString(t, QStringLiteral("dd-MM-yy"));
        // Qt reads "yy" as 1900 to 1999, so "05-03-24" parses as 5 March 1924 and the added
        // century makes it 2024.
        if (d.isValid())
            d = d.addYears(100); // the lists' two-digit years are of this century
    } else if (isoTime.match(t).hasMatch()) {
        const QDateTime dt =
            QDateTime::fromString(t.left(19).replace(QLatin1Char(' '), 'T'), Qt::ISODate);
        if (dt.isValid())
            return std::pair{CellKind::DateTime, serialOf(dt.date(), dt.time())};
        return std::nullopt;
    }
    if (!d.isValid())
        return std::nullopt;
    return std::pair{CellKind::Date, serialOf(d)};
}

// None is returned when the model gives no alignment, so the spreadsheet's default applies:
// numbers on the right, text on the left.
lxw_format_alignments alignmentOf(const QVariant& a)
{
    if (!a.isValid())
        return LXW_ALIGN_NONE;
    // Only the horizontal bits are used; centre wins over right, and justify is written as left.
    const int h = a.toInt() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignHCenter)
        return LXW_ALIGN_CENTER;
    if (h & Qt::AlignRight)
        return LXW_ALIGN_RIGHT;
    if (h & (Qt::AlignLeft | Qt::AlignJustify))
        return LXW_ALIGN_LEFT;
    return LXW_ALIGN_NONE;
}

// The formats of one column: its borders and alignment, with each kind's number format, made
// when first needed.
class ColumnFormats {
public:
    ColumnFormats(lxw_workbook* book, lxw_format_alignments align) : m_book(book), m_align(align) {}
    lxw_format* of(CellKind kind)
    {
        // This is a reference into the array, so the assignment below caches the format for later
        // cells of the same kind.
        lxw_format*& f = m_formats[int(kind)];
        if (f)
            return f;
        // The workbook owns every format it adds and frees them on workbook_close.
        f = workbook_add_format(m_book);
        format_set_border(f, LXW_BORDER_THIN);
        if (m_align != LXW_ALIGN_NONE)
            format_set_align(f, m_align);
        switch (kind) {
        case CellKind::Amount:
            format_set_num_format(f, "#,##0.00");
            break;
        case CellKind::Date:
            format_set_num_format(f, "dd-mmm-yyyy");
            break;
        case CellKind::Time:
            format_set_num_format(f, "hh:mm:ss");
            break;
        case CellKind::DateTime:
            format_set_num_format(f, "dd-mmm-yyyy hh:mm:ss");
            break;
        case CellKind::Whole:
        case CellKind::Text:
            break;
        }
        return f;
    }

private:
    lxw_workbook* m_book;
    lxw_format_alignments m_align;
    lxw_format* m_formats[6] = {};
};

// Writes columns.at(c) of the model into sheet column c. Heading texts come from `headings` and
// cell data from `model`. The result is an error message, or nullopt on success.
std::optional<QString> write(const QAbstractItemModel& headings, const QAbstractItemModel& model,
                             const QList<int>& columns, const QString& path,
                             const ExportProgress& progress)
{
    const QByteArray file = QDir::toNativeSeparators(path).toLocal8Bit();
    lxw_workbook* book = workbook_new(file.constData());
    if (!book)
        return QStringLiteral("The file %1 cannot be written.").arg(path);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_border(heading, LXW_BORDER_MEDIUM);

    const int rows = model.rowCount();
    // The heading row counts as one row, so `done` reaches `total` exactly after the last data
    // row.
    const qint64 total = qint64(rows + 1) * columns.size();
    qint64 done = 0;
    QList<int> widths;
    for (int c = 0; c < columns.size(); ++c) {
        const QString text = headings.headerData(columns.at(c), Qt::Horizontal).toString();
        worksheet_write_string(sheet, 0, lxw_col_t(c), text.toUtf8().constData(), heading);
        widths.append(int(text.size()) + 2); // room for the filter's button
    }
    // One set of formats per column: thin borders and the grid's alignment of that column.
    std::vector<ColumnFormats> formats;
    for (int c = 0; c < columns.size(); ++c) {
        // The alignment of a column is read from the first row only and is then used for every
        // row; an empty model gives none.
        const QVariant a = rows > 0
                               ? model.data(model.index(0, columns.at(c)), Qt::TextAlignmentRole)
                               : QVariant();
        formats.emplace_back(book, alignmentOf(a));
    }
    done += columns.size();
    if (progress)
        progress(done, total);
    for (int r = 0; r < rows; ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int c = 0; c < columns.size(); ++c) {
            const QModelIndex i = model.index(r, columns.at(c));
            // EditRole gives the typed value, which picks the cell kind. DisplayRole gives the
            // text shown, which is written for text cells and is used as the width.
            const QVariant value = model.data(i, Qt::EditRole);
            const QString shown = model.data(i, Qt::DisplayRole).toString();
            const lxw_col_t col = lxw_col_t(c);
            int width = int(shown.size());
            const int type = value.metaType().id();
            if (isWhole(value)) {
                worksheet_write_number(sheet, row, col, value.toDouble(),
                                       formats[c].of(CellKind::Whole));
            } else if (isFraction(value)) {
                worksheet_write_number(sheet, row, col, value.toDouble(),
                                       formats[c].of(CellKind::Amount));
                // Amount width example: 1234567.5 gives "1234567.50", which is 10 characters, and
                // 10 * 4 / 3 in integer arithmetic is 13.
                width = int(QLocale::c().toString(value.toDouble(), 'f', 2).size() * 4 / 3);
            } else if (type == QMetaType::QDate && value.toDate().isValid()) {
                worksheet_write_number(sheet, row, col, serialOf(value.toDate()),
                                       formats[c].of(CellKind::Date));
                // 11 is the length of "dd-mmm-yyyy"; the 20 below is the length of "dd-mmm-yyyy
                // hh:mm:ss".
                width = 11;
            } else if (type == QMetaType::QDateTime && value.toDateTime().isValid()) {
                const QDateTime dt = value.toDateTime();
                worksheet_write_number(sheet, row, col, serialOf(dt.date(), dt.time()),
                                       formats[c].of(CellKind::DateTime));
                width = 20;
            } else if (type == QMetaType::QTime && value.toTime().isValid()) {
                worksheet_write_number(sheet, row, col,
                                       value.toTime().msecsSinceStartOfDay() / 86400000.0,
                                       formats[c].of(CellKind::Time));
            } else if (const auto when = dateInText(shown)) {
                worksheet_write_number(sheet, row, col, when->second, formats[c].of(when->first));
                width = when->first == CellKind::DateTime ? 20 : 11;
            } else {
                worksheet_write_string(sheet, row, col, shown.toUtf8().constData(),
                                       formats[c].of(CellKind::Text));
            }
            // Each column keeps the width of its widest cell, heading included.
            widths[c] = std::max(widths.at(c), width);
        }
        done += columns.size();
        // r % 200 == 0 includes the first row, and the last row always reports, so the bar ends at
        // the total.
        if (progress && (r % 200 == 0 || r + 1 == rows))
            progress(done, total);
    }
    // Example: a widest value of 10 characters gives 10 * 1.1 + 2 = 13; no column is set wider
    // than 100.
    for (int c = 0; c < columns.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                             std::min(100.0, widths.at(c) * 1.1 + 2), nullptr);
    // The headings stay in view while scrolling, and each can filter its column.
    worksheet_freeze_panes(sheet, 1, 0);
    // The filter spans the heading row and every data row. With no columns, the last column index
    // would be -1, so no filter is added.
    if (!columns.isEmpty())
        worksheet_autofilter(sheet, 0, 0, lxw_row_t(rows), lxw_col_t(columns.size() - 1));
    // Errors found only when the file is actually created and written are reported here, as
    // libxlsxwriter's message.
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR)
        return QString::fromUtf8(lxw_strerror(e));
    return std::nullopt;
}

// The columns the view shows, in the order it shows them.
QList<int> shownColumns(const QTableView& grid)
{
    QList<int> columns;
    const QHeaderView* header = grid.horizontalHeader();
    // v runs over the visual order, and logicalIndex maps it back to the model column, so moved
    // columns export in the order shown.
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!grid.isColumnHidden(c))
            columns.append(c);
    }
    return columns;
}

// "Sale Report.xlsx" from a window's caption.
QString proposedFileName(const QWidget* w)
{
    QString name = w ? w->window()->windowTitle().trimmed() : QString();
    // Every run of characters outside ASCII letters, digits, space, '_' and '-' becomes one space,
    // so "Stock: Items" becomes "Stock Items.xlsx".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9 _-]+")), QStringLiteral(" "));
    name = name.simplified();
    return (name.isEmpty() ? QStringLiteral("Export") : name) + QStringLiteral(".xlsx");
}

// The context-menu command of every grid without a menu of its own.
class GridExportMenu : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application, this filter sees every object's events. It acts only on a
    // context-menu event sent to the viewport of a table view that has a model and the default
    // menu policy. Returning true consumes the event, so the view's own handler does not run.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu)
            return false;
        auto* grid = qobject_cast<QTableView*>(watched->parent());
        if (!grid || grid->viewport() != watched ||
            grid->contextMenuPolicy() != Qt::DefaultContextMenu || !grid->model())
            return false;
        auto* menu = new QMenu(grid);
        menu->setObjectName(QStringLiteral("gridExportMenu"));
        // The menu is parented to the grid and deletes itself when it closes, so each right-click
        // builds a new one.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* exportAction = menu->addAction(QStringLiteral("Export to Excel…"));
        exportAction->setObjectName(QStringLiteral("exportToExcel"));
        // The QPointer lets the action do nothing if the grid is destroyed before the action
        // fires.
        QPointer<QTableView> target(grid);
        connect(exportAction, &QAction::triggered, grid, [target] {
            if (target)
                ExportGrid(target->window(), *target, proposedFileName(target));
        });
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
};

} // namespace

std::optional<QString> WriteSpreadsheet(const QTableView& grid, const QString& path,
                                        const ExportProgress& progress,
                                        const QAbstractItemModel* rows)
{
    if (!grid.model())
        return QStringLiteral("Zero records to export");
    // When `rows` is given, the headings and the column order still come from the grid, and only
    // the cell data comes from `rows`.
    return write(*grid.model(), rows ? *rows : *grid.model(), shownColumns(grid), path, progress);
}

std::optional<QString> WriteSpreadsheet(const QAbstractItemModel& model, const QString& path,
                                        const ExportProgress& progress)
{
    QList<int> columns;
    // Every model column is exported, in model order, with none hidden.
    for (int c = 0; c < model.columnCount(); ++c)
        columns.append(c);
    return write(model, model, columns, path, progress);
}

QString ExportGrid(QWidget* parent, const QTableView& grid, const QString& proposedName)
{
    // An empty grid is reported and nothing is asked; every failure or cancel returns an empty
    // string.
    if (!grid.model() || grid.model()->rowCount() == 0) {
        showProblem(parent, Problem::critical(QStringLiteral("Zero records to export"),
                                              QStringLiteral("Export")));
        return {};
    }
    const QString proposed = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                             QLatin1Char('/') + proposedName;
    const QString path =
        g_choosePath ? g_choosePath(parent, proposed)
                     : QFileDialog::getSaveFileName(parent, QStringLiteral("Save As"), proposed,
                                                    QStringLiteral("Excel Workbook (*.xlsx)"));
    if (path.isEmpty())
        return {};
    // An empty cancel text gives no cancel button, and the dialog appears only if the export lasts
    // longer than 300 ms.
    QProgressDialog bar(QStringLiteral("Exporting..."), QString(), 0, 100, parent);
    bar.setWindowModality(Qt::WindowModal);
    bar.setMinimumDuration(300);
    const ExportProgress step = [&bar](qint64 done, qint64 total) {
        // Example: 500 of 1000 cells gives 50; a zero total shows 100. Processing events without
        // user input keeps the dialog painted while the user cannot act on the windows.
        bar.setValue(total > 0 ? int(done * 100 / total) : 100);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    std::optional<QString> failed;
    try {
        if (const auto* paged = qobject_cast<const PagedGridModel*>(grid.model())) {
            // Every row of the list, read from the database in one pass, not only the pages
            // the grid has fetched so far.
            const qint64 rows = keysetCount(paged->database(), paged->list());
            StreamedGridModel all(paged->database(), paged->list(), int(rows));
            failed = WriteSpreadsheet(grid, path, step, &all);
        } else {
            failed = WriteSpreadsheet(grid, path, step);
        }
    } catch (const DbError& e) {
        failed = e.text();
    }
    // Reaching the maximum closes the dialog before any problem box appears.
    bar.setValue(100);
    if (failed) {
        showProblem(parent, Problem::critical(*failed, QStringLiteral("Export")));
        return {};
    }
    if (g_open)
        g_open(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return path;
}

void InstallGridExportMenu(QObject* owner)
{
    // The filter is parented to `owner` and is deleted with it, which also ends the filtering.
    qApp->installEventFilter(new GridExportMenu(owner));
}

void SetExportHooks(std::function<QString(QWidget*, const QString&)> choosePath,
                    std::function<void(const QString&)> open)
{
    // Passing empty functions restores the default dialog and the default opening of the file.
    g_choosePath = std::move(choosePath);
    g_open = std::move(open);
}

} // namespace wdx
