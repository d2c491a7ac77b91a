/*
 * A hidden search panel for lab registrations. showFrame fills it from searchLabRegistrations with
 * the current text and puts focus in the text box. Every change to the text refills the list.
 * Choosing a row by double-click or Enter hides the panel and emits the row's invoice number, then
 * its PR number. Escape hides the panel from either the box or the list.
 */
#include "LabSearchFrame.h"

#include "LabWidgets.h"
#include "ResultBench.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace wdx {

LabSearchFrame::LabSearchFrame(Database& db, QWidget* parent) : QFrame(parent), m_db(db)
{
    setObjectName(QStringLiteral("SearchFrame"));
    setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Search"));
    title->setStyleSheet(QStringLiteral("font-weight: bold"));
    v->addWidget(title);
    m_name = lab::edit("SearchName");
    v->addWidget(m_name);
    m_rows = lab::grid("SearchRows", {QStringLiteral("SNO"), QStringLiteral("PRNo"),
                                      QStringLiteral("PID"), QStringLiteral("PName"),
                                      QStringLiteral("Gender"), QStringLiteral("Address"),
                                      QStringLiteral("PContactNo"), QStringLiteral("Invno")});
    // Double-click and Enter choose a row, so cells must not open editors on those actions.
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(m_rows);
    connect(m_name, &QLineEdit::textChanged, this, &LabSearchFrame::refill);
    connect(m_rows, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { choose(row); });
    // Filtering both widgets lets the frame handle Escape and Enter itself, before the line edit
    // or the table acts on them.
    m_name->installEventFilter(this);
    m_rows->installEventFilter(this);
    hide();
}

void LabSearchFrame::showFrame()
{
    refill();
    show();
    raise();
    m_name->setFocus();
}

void LabSearchFrame::refill()
{
    const QList<BenchSearchRow> found = searchLabRegistrations(m_db, m_name->text());
    // Setting the row count to the result count drops rows left over from a longer earlier search.
    m_rows->setRowCount(int(found.size()));
    for (int i = 0; i < found.size(); ++i) {
        const BenchSearchRow& r = found.at(i);
        // Column order matters here: choose reads the PR number from column 1 and the invoice from
        // column 7.
        lab::setRow(m_rows, i,
                    {QString::number(r.SNO), r.PRNo, QString::number(r.PID), r.PName, r.Gender,
                     r.Address, r.PContactNo, QString::number(r.InvNo)});
    }
}

void LabSearchFrame::choose(int row)
{
    // currentRow is -1 when no row is current, and Enter on an empty list also arrives here.
    if (row < 0 || row >= m_rows->rowCount())
        return;
    const qint64 invoice = lab::cell(m_rows, row, 7).toLongLong();
    const QString prNo = lab::cell(m_rows, row, 1);
    // The panel is hidden before the signals go out, so receivers already see it closed.
    // invoiceChosen is emitted before registrationChosen.
    hide();
    emit invoiceChosen(invoice);
    emit registrationChosen(prNo);
}

bool LabSearchFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            hide();
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched == m_rows) {
            choose(m_rows->currentRow());
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched == m_name) {
            // Enter moves on to the list, as in every box.
            if (m_rows->rowCount() > 0) {
                m_rows->setFocus();
                m_rows->selectRow(0);
            }
            // Enter is consumed even when the list is empty, so it never reaches the line edit.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace wdx
