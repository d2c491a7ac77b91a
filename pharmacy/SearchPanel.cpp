/*
 * Shows a hidden frame with a name box and a read-only grid of rows returned by a search callback.
 * Typing or open() runs m_search, and show() copies the result into m_rows and the grid, taking
 * each column from m_keys by position. Picking a row hides the panel and emits picked with that
 * row's map. One event filter serves both the box and the grid and turns keys into moves, picks,
 * generic searches and edit or delete requests.
 */
#include "SearchPanel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wdx {

SearchPanel::SearchPanel(const QString& objectName, const QStringList& captions,
                         const QStringList& keys, Search search, QWidget* parent)
    : QFrame(parent), m_keys(keys), m_search(std::move(search))
{
    setObjectName(objectName);
    setFrameShape(QFrame::StyledPanel);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Name:"), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtSearch"));
    top->addWidget(m_name, 1);
    m_count = new QLabel(this);
    top->addWidget(m_count);
    root->addLayout(top);
    m_grid = new QTableWidget(0, int(captions.size()), this);
    m_grid->setObjectName(objectName + QStringLiteral("Grid"));
    m_grid->setHorizontalHeaderLabels(captions);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(m_grid, 1);
    m_name->installEventFilter(this);
    m_grid->installEventFilter(this);
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString& text) { show(m_search(text), false); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { pick(row); });
    // Starts hidden; open(), or lookUp() with several matches, brings it up.
    hide();
}

void SearchPanel::setGenericSearch(Search generic, bool counted)
{
    m_generic = std::move(generic);
    m_counted = counted;
}

void SearchPanel::open(const QString& text)
{
    m_name->setText(text);
    show(m_search(text), false);
    QFrame::show();
    raise();
    m_name->setFocus();
}

// The first row is taken when it is the only one or when its Code equals the trimmed text: typing
// " A12 " with a first row coded A12 takes it even among many. Otherwise the list opens on the
// text.
bool SearchPanel::lookUp(const QString& text, QVariantMap& chosen)
{
    chosen.clear();
    const QList<QVariantMap> found = m_search(text);
    if (found.isEmpty())
        return false;
    if (found.size() == 1 ||
        found.first().value(QStringLiteral("Code")).toString() == text.trimmed())
        chosen = found.first();
    else
        open(text);
    return true;
}

void SearchPanel::show(const QList<QVariantMap>& rows, bool counted)
{
    // m_rows keeps the maps in grid order, so pick and currentCode can index them by grid row.
    m_rows = rows;
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < m_keys.size(); ++c) {
            const QVariant v = rows.at(r).value(m_keys.at(c));
            const QString text = v.typeId() == QMetaType::Double
                                     ? QString::number(v.toDouble(), 'f', 2)
                                     : v.toString();
            m_grid->setItem(r, c, new QTableWidgetItem(text));
        }
    if (!rows.isEmpty())
        m_grid->selectRow(0);
    m_count->setText(counted ? QStringLiteral("Records : %1").arg(rows.size()) : QString());
}

QString SearchPanel::currentCode() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).value(QStringLiteral("Code")).toString()
                                           : QString();
}

void SearchPanel::pick(int row)
{
    // A row outside the list, such as -1 when no row is current, is ignored and the panel stays
    // open.
    if (row < 0 || row >= m_rows.size())
        return;
    const QVariantMap chosen = m_rows.at(row);
    hide();
    emit picked(chosen);
}

bool SearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (key->key() == Qt::Key_Escape) {
        hide();
        return true;
    }
    // Down leaves the box only when there are rows; max(0, currentRow) selects row 0 when no row
    // is current yet.
    if (watched == m_name && key->key() == Qt::Key_Down && m_grid->rowCount() > 0) {
        m_grid->setFocus();
        m_grid->selectRow(std::max(0, m_grid->currentRow()));
        return true;
    }
    if (watched != m_grid)
        return QFrame::eventFilter(watched, event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        pick(m_grid->currentRow());
        return true;
    }
    // F7 is consumed even when no row is current; with no generic search set it falls through to
    // the frame.
    if (key->key() == Qt::Key_F7 && m_generic) {
        const QString code = currentCode();
        if (!code.isEmpty())
            show(m_generic(code), m_counted);
        return true;
    }
    if (ctrl && key->key() == Qt::Key_F) {
        emit editRequested(currentCode());
        return true;
    }
    if (ctrl && key->key() == Qt::Key_Delete) {
        emit deleteRequested(currentCode());
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace wdx
