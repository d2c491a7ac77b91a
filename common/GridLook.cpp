/*
 * Helpers for how table views look. Column widths are fitted to their content between a floor and
 * a cap given in twips. A delegate shows date cells in a chosen format. Command icons come from
 * the desktop theme, with a bundled resource as fallback.
 */
#include "GridLook.h"

#include "UiHelpers.h"

#include <QDate>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableView>

namespace wdx {

namespace {

class DateDelegate : public QStyledItemDelegate {
public:
    DateDelegate(const QString& format, QObject* parent)
        : QStyledItemDelegate(parent), m_format(format)
    {}
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        QDate date;
        // Only a QDate, or text of exactly the yyyy-mm-dd shape, is reformatted. Date-time text
        // and everything else falls through to the base delegate's display.
        if (value.metaType().id() == QMetaType::QDate)
            date = value.toDate();
        else if (value.metaType().id() == QMetaType::QString &&
                 isoDate.match(value.toString()).hasMatch())
            date = QDate::fromString(value.toString(), Qt::ISODate);
        if (date.isValid())
            return QLocale::c().toString(date, m_format);
        return QStyledItemDelegate::displayText(value, locale);
    }

private:
    QString m_format;
};

} // namespace

void fitColumnsToContent(QTableView* grid, int first)
{
    const QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    QHeaderView* header = grid->horizontalHeader();
    // Limits how many rows are measured per column, so sizing stays quick on long grids.
    header->setResizeContentsPrecision(50);
    const int cap = twipsToPixels(grid, 5000);
    const int least = twipsToPixels(grid, 600);
    for (int c = first; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        // The cast reaches the public base declaration of sizeHintForColumn, which QTableView
        // overrides as protected. The call still dispatches to QTableView's override.
        const int content =
            std::max(static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(c),
                     header->sectionSizeHint(c));
        // Six pixels of margin are added, then the width is clamped. For example, a content width
        // of 80 becomes 86, unless that lies below the floor or above the cap.
        grid->setColumnWidth(c, std::clamp(content + 6, least, cap));
    }
}

void showDatesAs(QTableView* grid, const QString& format)
{
    // The delegate is owned by the grid and replaces its delegate for every column.
    grid->setItemDelegate(new DateDelegate(format, grid));
}

QIcon commandIcon(const QString& themeName)
{
    return QIcon::fromTheme(themeName,
                            QIcon(QStringLiteral(":/icons/commands/%1.png").arg(themeName)));
}

} // namespace wdx
