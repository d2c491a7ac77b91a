/*
 * Shows a modal list of registrations that match a piece of name, contact number and address, and
 * hands back the serial and patient id of the row picked. Opening the dialog, Return in the name
 * field and each edit of the contact or address field call search, which empties the model and
 * loads the first page through append. Scrolling to the end calls fetchMore, which continues after
 * the last serial read. Insert, a double click or any non-navigation key in the list records the
 * current row and accepts.
 */
#include "PatientSearchScreen.h"

#include "Database.h"
#include "Format.h"
#include "GridModel.h"
#include "Prompt.h"
#include "UiHelpers.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>

namespace wdx {

namespace {
// Widths in twips of the columns after the hidden row number; 0 hides.
const int kWidths[] = {600, 0, 1200, 440, 2500, 700, 2500, 1065, 975, 990, 1005, 1000};
} // namespace

PatientSearchScreen::PatientSearchScreen(Database& db, Session& session, QString formCode,
                                         QString section, QWidget* parent)
    : QDialog(parent), m_db(db), m_session(session), m_formCode(std::move(formCode)),
      m_section(std::move(section))
{
    setWindowTitle(QStringLiteral("Patient Search"));
    setObjectName(QStringLiteral("PatientSearch"));
    setModal(true);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("name"));
    m_contact = new QLineEdit;
    m_contact->setObjectName(QStringLiteral("contact"));
    m_address = new QLineEdit;
    m_address->setObjectName(QStringLiteral("address"));
    m_model = new QStandardItemModel(this);
    m_results = new QTableView;
    m_results->setObjectName(QStringLiteral("results"));
    m_results->setModel(m_model);
    setupListGrid(m_results);
    m_results->installEventFilter(this);
    auto* insertButton = new QPushButton(QStringLiteral("Insert"));
    auto* closeButton = new QPushButton(QStringLiteral("Close"));

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Name:")), 0, 0);
    g->addWidget(m_name, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Contact #:")), 0, 2);
    g->addWidget(m_contact, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Address:")), 0, 4);
    g->addWidget(m_address, 0, 5);
    g->addWidget(m_results, 1, 0, 1, 6);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(insertButton);
    buttons->addWidget(closeButton);
    g->addLayout(buttons, 2, 0, 1, 6);
    resize(1000, 560);
    applyFormBehaviour(this);

    // The name field searches only on Return, while contact and address search on every change.
    // Focus then moves to the list, so the next key there inserts.
    connect(m_name, &QLineEdit::returnPressed, this, [this] {
        search();
        m_results->setFocus();
    });
    connect(m_contact, &QLineEdit::textChanged, this, &PatientSearchScreen::search);
    connect(m_address, &QLineEdit::textChanged, this, &PatientSearchScreen::search);
    connect(m_contact, &QLineEdit::returnPressed, m_results, [this] { m_results->setFocus(); });
    connect(m_address, &QLineEdit::returnPressed, m_results, [this] { m_results->setFocus(); });
    connect(insertButton, &QPushButton::clicked, this, &PatientSearchScreen::insert);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_results, &QTableView::doubleClicked, this, &PatientSearchScreen::insert);
    // Only reaching the very bottom of the scroll range asks for more, and fetchMore itself does
    // nothing unless the last page was full.
    connect(m_results->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v == m_results->verticalScrollBar()->maximum())
            fetchMore();
    });
    search();
}

PatientFilter PatientSearchScreen::filter() const
{
    return {m_name->text(), m_contact->text(), m_address->text()};
}

int PatientSearchScreen::rowCount() const
{
    return m_model->rowCount();
}

void PatientSearchScreen::append(const BoundQuery& bq)
{
    try {
        QSqlQuery q = m_db.exec(bq.sql, bq.params);
        const QSqlRecord rec = q.record();
        // The model has no columns only before the first fill. search removes rows but keeps
        // columns, so headers, the hidden number column and widths are set once.
        const bool first = m_model->columnCount() == 0;
        if (first) {
            m_model->setHorizontalHeaderLabels(QStringList{QStringLiteral("S.NO")} +
                                               columnCaptions(q));
            m_results->setColumnHidden(0, true);
        }
        int added = 0;
        while (q.next()) {
            // The running number continues across pages because rowCount grows: after 50 rows, the
            // next page starts at 51.
            QList<QStandardItem*> row{new QStandardItem(QString::number(m_model->rowCount() + 1))};
            for (int c = 0; c < rec.count(); ++c) {
                const QVariant v = q.value(c);
                QString text = v.toString();
                // A date column: a date on PostgreSQL, its ISO text on SQLite.
                const QDateTime date = dateTimeOf(v);
                if (date.isValid())
                    text = formatDate(date.date());
                auto* item = new QStandardItem(text);
                // The raw value is kept beside the display text so insert reads the serial and PID
                // unformatted.
                item->setData(v, Qt::UserRole);
                row << item;
            }
            m_model->appendRow(row);
            // The query's first column is remembered as the serial the next page continues from.
            m_lastSno = q.value(0).toLongLong();
            ++added;
        }
        // Paging goes on only while a filter is set and the page came back full. A short page or
        // an empty filter ends it.
        m_more = !filter().isEmpty() && added == PatientSearch::PageRows;
        if (first)
            setColumnTwips(m_results, QList<int>(std::begin(kWidths), std::end(kWidths)));
    } catch (const DbError& e) {
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Patient Search")));
    }
}

void PatientSearchScreen::search()
{
    // Resetting m_lastSno makes the new query start from the newest rows, not after the previous
    // search's last one.
    m_model->removeRows(0, m_model->rowCount());
    m_lastSno = 0;
    append(PatientSearch::registrations(m_db, filter()));
}

void PatientSearchScreen::fetchMore()
{
    if (m_more)
        append(PatientSearch::registrations(m_db, filter(), m_lastSno));
}

void PatientSearchScreen::insert()
{
    const QModelIndex current = m_results->currentIndex();
    if (!current.isValid())
        return;
    // Model columns are shifted by the prepended number column: column 1 holds the query's first
    // column and column 4 its fourth.
    m_serial = m_model->item(current.row(), 1)->data(Qt::UserRole).toLongLong();
    m_pid = m_model->item(current.row(), 4)->data(Qt::UserRole).toLongLong();
    accept();
}

bool PatientSearchScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Any key pressed in the list inserts the chosen row, except moving about in it.
    if (watched == m_results && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool moving = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                            key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End ||
                            key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape;
        // Returning true consumes the key so the table does not also act on it. Navigation keys,
        // Tab and Escape fall through to normal handling.
        if (!moving) {
            insert();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace wdx
