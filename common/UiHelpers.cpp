#include "UiHelpers.h"

#include "Prompt.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace wdx {

namespace {

void focusNext(QWidget* w)
{
    // A combo box's own line edit moves on from the combo box.
    QWidget* from = qobject_cast<QComboBox*>(w->parentWidget()) ? w->parentWidget() : w;
    for (QWidget* n = from->nextInFocusChain(); n && n != from; n = n->nextInFocusChain()) {
        if ((n->focusPolicy() & Qt::TabFocus) && n->isEnabled() && n->isVisible() &&
            !from->isAncestorOf(n)) {
            n->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

class FormBehaviour : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, focusColour());
            w->setPalette(p);
            if (auto* e = qobject_cast<QLineEdit*>(w))
                QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
            break;
        }
        case QEvent::FocusOut: {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, Qt::white);
            w->setPalette(p);
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !qobject_cast<QTextEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w)) {
                const QString command = w->property("enterCommand").toString();
                if (!command.isEmpty()) {
                    if (auto* b = w->window()->findChild<QAbstractButton*>(command)) {
                        b->click();
                        return true;
                    }
                }
                focusNext(w);
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
};

} // namespace

void applyFormBehaviour(QWidget* form)
{
    auto* filter = new FormBehaviour(form);
    const auto widgets = form->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
            qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QComboBox*>(w)) {
            // A combo box's own line edit carries the behaviour for it.
            if (qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                continue;
            w->installEventFilter(filter);
        }
    }
}

void placeCentred(QWidget* screen, QWidget* panel, int maxWidth)
{
    panel->setMaximumWidth(maxWidth);
    auto* rows = new QVBoxLayout(screen);
    rows->setContentsMargins(24, 24, 24, 24);
    auto* columns = new QHBoxLayout;
    columns->addStretch(1);
    columns->addWidget(panel, 4);
    columns->addStretch(1);
    rows->addLayout(columns);
    rows->addStretch();
}

void setupListGrid(QTableView* grid)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->horizontalHeader()->setStretchLastSection(true);
}

void setColumnTwips(QTableView* grid, const QList<int>& twips)
{
    for (int i = 0; i < twips.size(); ++i) {
        grid->setColumnHidden(i + 1, twips[i] == 0);
        if (twips[i] > 0)
            grid->setColumnWidth(i + 1, twips[i] / 15);
    }
}

int selectedRow(const QTableView* grid)
{
    const QItemSelectionModel* sel = grid->selectionModel();
    if (!sel)
        return -1;
    const QModelIndexList rows = sel->selectedRows();
    if (!rows.isEmpty())
        return rows.first().row();
    return sel->currentIndex().isValid() ? sel->currentIndex().row() : -1;
}

void Screen::closeScreen()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void Screen::showDatabaseError(const QString& text)
{
    Prompt::current().show(Problem::critical(text, QStringLiteral("Database Error")));
}

} // namespace wdx
