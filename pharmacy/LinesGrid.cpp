/*
 * Shows a stock document's lines in a read-only table, newest line in the top row, and maps rows
 * and typed codes back to line numbers (the "sno" value of each line). setLines keeps the lines in
 * entry order and fills the rows in reverse, so snoAt must reverse the index the same way. Delete,
 * Enter, a double-click and the watched Code field all look up an sno first, and emit
 * editRequested or deleteRequested only when it is not 0.
 */
#include "LinesGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

namespace wdx {

namespace {
// Padding rows keep the grid this tall; rows past the stored lines stay blank and snoAt gives 0
// for them.
constexpr int kMinRows = 14;

// Doubles show with two decimals (2.5 shows as "2.50"); other values show their own text, so
// integers keep no decimals.
QString shown(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 2);
    return v.toString();
}
} // namespace

LinesGrid::LinesGrid(const QString& objectName, const QStringList& captions,
                     const QStringList& keys, QWidget* parent)
    : QTableWidget(parent), m_keys(keys)
{
    setObjectName(objectName);
    setColumnCount(captions.size());
    setHorizontalHeaderLabels(captions);
    setRowCount(kMinRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (const int sno = snoAt(row))
            emit editRequested(sno);
    });
}

void LinesGrid::setLines(const QList<QVariantMap>& lines)
{
    m_lines = lines;
    clearContents();
    // clearContents keeps the row count, so the count is set again: 20 lines give 20 rows, while 3
    // lines give 14 rows, 11 of them blank.
    setRowCount(std::max<int>(kMinRows, int(lines.size())));
    // Newest on top.
    for (int i = 0; i < lines.size(); ++i) {
        // Row i shows the line counted from the end: with 3 lines, row 0 shows index 2 and row 2
        // shows index 0, the first one entered.
        const QVariantMap& l = lines.at(lines.size() - 1 - i);
        for (int c = 0; c < m_keys.size(); ++c)
            setItem(i, c, new QTableWidgetItem(shown(l.value(m_keys.at(c)))));
    }
}

int LinesGrid::snoAt(int row) const
{
    if (row < 0 || row >= m_lines.size())
        return 0;
    return m_lines.at(m_lines.size() - 1 - row).value(QStringLiteral("sno")).toInt();
}

int LinesGrid::lineOfCode(const QString& code) const
{
    // Lines are scanned in entry order, so when several lines share a code the oldest wins; case
    // is ignored.
    for (const QVariantMap& l : m_lines)
        if (l.value(QStringLiteral("code")).toString().compare(code, Qt::CaseInsensitive) == 0)
            return l.value(QStringLiteral("sno")).toInt();
    return 0;
}

bool LinesGrid::hasLine(int sno) const
{
    return !line(sno).isEmpty();
}

QVariantMap LinesGrid::line(int sno) const
{
    for (const QVariantMap& l : m_lines)
        if (l.value(QStringLiteral("sno")).toInt() == sno)
            return l;
    return {};
}

double LinesGrid::sum(const QString& key) const
{
    double total = 0;
    for (const QVariantMap& l : m_lines)
        total += l.value(key).toDouble();
    return total;
}

void LinesGrid::watchCodeField(QLineEdit* code)
{
    m_code = code;
    code->installEventFilter(this);
}

void LinesGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        if (const int sno = snoAt(currentRow()))
            emit deleteRequested(sno, false);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (const int sno = snoAt(currentRow()))
            emit editRequested(sno);
        return;
    }
    QTableWidget::keyPressEvent(event);
}

bool LinesGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_code && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::ControlModifier) {
            const int sno = lineOfCode(m_code->text().trimmed());
            if (key->key() == Qt::Key_F) {
                if (sno)
                    emit editRequested(sno);
                // Returning true swallows Ctrl+F even when no line has the code, so the field
                // never receives it.
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                if (sno)
                    emit deleteRequested(sno, true);
                return true;
            }
        }
    }
    return QTableWidget::eventFilter(watched, event);
}

} // namespace wdx
