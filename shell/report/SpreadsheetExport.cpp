#include "SpreadsheetExport.h"

#include "Prompt.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTableView>
#include <QUrl>
#include <xlsxwriter.h>

namespace wdx {

namespace {

std::function<QString(QWidget*, const QString&)> g_choosePath;
std::function<void(const QString&)> g_open;

bool isNumber(const QVariant& v)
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
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

lxw_format_alignments alignmentOf(const QVariant& a)
{
    if (!a.isValid())
        return LXW_ALIGN_NONE;
    const int h = a.toInt() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignHCenter)
        return LXW_ALIGN_CENTER;
    if (h & Qt::AlignRight)
        return LXW_ALIGN_RIGHT;
    if (h & (Qt::AlignLeft | Qt::AlignJustify))
        return LXW_ALIGN_LEFT;
    return LXW_ALIGN_NONE;
}

std::optional<QString> write(const QAbstractItemModel& model, const QList<int>& columns,
                             const QString& path, const ExportProgress& progress)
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
    const qint64 total = qint64(rows + 1) * columns.size();
    qint64 done = 0;
    for (int c = 0; c < columns.size(); ++c) {
        const QString text = model.headerData(columns.at(c), Qt::Horizontal).toString();
        worksheet_write_string(sheet, 0, lxw_col_t(c), text.toUtf8().constData(), heading);
    }
    // One format per column: thin borders and the grid's alignment of that column.
    QList<lxw_format*> cellFormats;
    QList<int> widths;
    for (int c = 0; c < columns.size(); ++c) {
        lxw_format* f = workbook_add_format(book);
        format_set_border(f, LXW_BORDER_THIN);
        const QVariant a = rows > 0
                               ? model.data(model.index(0, columns.at(c)), Qt::TextAlignmentRole)
                               : QVariant();
        if (const lxw_format_alignments align = alignmentOf(a); align != LXW_ALIGN_NONE)
            format_set_align(f, align);
        cellFormats.append(f);
        widths.append(int(model.headerData(columns.at(c), Qt::Horizontal).toString().size()));
    }
    done += columns.size();
    if (progress)
        progress(done, total);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            const QModelIndex i = model.index(r, columns.at(c));
            const QVariant value = model.data(i, Qt::EditRole);
            const QString shown = model.data(i, Qt::DisplayRole).toString();
            const lxw_row_t row = lxw_row_t(r + 1);
            if (isNumber(value))
                worksheet_write_number(sheet, row, lxw_col_t(c), value.toDouble(),
                                       cellFormats.at(c));
            else
                worksheet_write_string(sheet, row, lxw_col_t(c), shown.toUtf8().constData(),
                                       cellFormats.at(c));
            widths[c] = std::max(widths.at(c), int(shown.size()));
        }
        done += columns.size();
        if (progress && (r % 200 == 0 || r + 1 == rows))
            progress(done, total);
    }
    for (int c = 0; c < columns.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                             std::min(100.0, widths.at(c) * 1.1 + 2), nullptr);
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR)
        return QString::fromUtf8(lxw_strerror(e));
    return std::nullopt;
}

} // namespace

std::optional<QString> WriteSpreadsheet(const QTableView& grid, const QString& path,
                                        const ExportProgress& progress)
{
    if (!grid.model())
        return QStringLiteral("Zero records to export");
    QList<int> columns;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            columns.append(c);
    return write(*grid.model(), columns, path, progress);
}

std::optional<QString> WriteSpreadsheet(const QAbstractItemModel& model, const QString& path,
                                        const ExportProgress& progress)
{
    QList<int> columns;
    for (int c = 0; c < model.columnCount(); ++c)
        columns.append(c);
    return write(model, columns, path, progress);
}

QString ExportGrid(QWidget* parent, const QTableView& grid, const QString& proposedName)
{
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
    QProgressDialog bar(QStringLiteral("Exporting..."), QString(), 0, 100, parent);
    bar.setWindowModality(Qt::WindowModal);
    bar.setMinimumDuration(300);
    const auto failed = WriteSpreadsheet(grid, path, [&bar](qint64 done, qint64 total) {
        bar.setValue(total > 0 ? int(done * 100 / total) : 100);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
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

void SetExportHooks(std::function<QString(QWidget*, const QString&)> choosePath,
                    std::function<void(const QString&)> open)
{
    g_choosePath = std::move(choosePath);
    g_open = std::move(open);
}

} // namespace wdx
