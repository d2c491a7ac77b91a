/*
 * Two staff screens built on HolidayBook and AttendanceSheet. HolidaysScreen edits the holidays of
 * the chosen session and the weekly holiday. Clicking a row loads it and sets m_loaded, which
 * makes Save update that holiday rather than insert one; New, a change of session and a delete
 * clear the flag again. AttendanceScreen shows one day's column of the attendance sheet for a
 * session, category and date, reloading through showDay whenever any of them changes. It takes
 * marks typed into the grid through its event filter. Both screens gate their changing actions on
 * the RF right of the staff section.
 */
#include "AttendanceScreens.h"

#include "Clock.h"
#include "Database.h"
#include "Format.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "Session.h"
#include "TableGrid.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wdx {

namespace {

// The rights section that both screens check in can().
constexpr int kStaffSection = 9;

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: #1f3a5f;"));
    return l;
}

QDateEdit* dateBox(const QString& name, QWidget* parent)
{
    auto* d = new QDateEdit(Clock::today(), parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    return d;
}

} // namespace

// ---- holidays --------------------------------------------------------------------------------

HolidaysScreen::HolidaysScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_book(db)
{
    setObjectName(QStringLiteral("HolidaysManagement"));
    setWindowTitle(QStringLiteral("Holidays Management"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(heading(QStringLiteral("Calendar Holidays Management"), this));

    auto* week = new QGroupBox(QStringLiteral("Week Holiday"), this);
    auto* weekRow = new QHBoxLayout(week);
    // The button group makes the seven day buttons exclusive, so at most one weekly holiday is
    // checked.
    auto* group = new QButtonGroup(this);
    for (const char* day :
         {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}) {
        auto* b = new QRadioButton(QString::fromLatin1(day), week);
        b->setObjectName(QStringLiteral("opt") + QString::fromLatin1(day));
        group->addButton(b);
        weekRow->addWidget(b);
        // m_days keeps the buttons in Sunday-to-Saturday order for matching the stored day and
        // connecting clicks.
        m_days << b;
    }
    root->addWidget(week);

    auto* form = new QGridLayout;
    m_session = new QComboBox(this);
    m_session->setObjectName(QStringLiteral("cmbSession"));
    m_sno = new QSpinBox(this);
    m_sno->setObjectName(QStringLiteral("txtSNo"));
    // Read-only: the number comes only from proposedNumber or from a loaded row, never from
    // typing.
    m_sno->setRange(1, 9999);
    m_sno->setReadOnly(true);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtName"));
    m_from = dateBox(QStringLiteral("dtFrom"), this);
    m_to = dateBox(QStringLiteral("dtTo"), this);
    form->addWidget(new QLabel(QStringLiteral("Session:"), this), 0, 0);
    form->addWidget(m_session, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("S.No:"), this), 0, 2);
    form->addWidget(m_sno, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("Name:"), this), 1, 0);
    form->addWidget(m_name, 1, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Date:  From:"), this), 2, 0);
    form->addWidget(m_from, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("To:"), this), 2, 2);
    form->addWidget(m_to, 2, 3);
    form->setColumnStretch(4, 1);
    root->addLayout(form);

    root->addWidget(new QLabel(QStringLiteral("Holidays List"), this));
    m_grid = tableGrid(QStringLiteral("grdHolidays"),
                       {"SNO", "Name", "DateFrom", "DateTo", "Schsession"}, this);
    // Cells are not editable; a click loads the row into the form instead.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    m_report = new QPushButton(QStringLiteral("Report"), this);
    auto* fresh = new QPushButton(QStringLiteral("New"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* b : {m_save, m_delete, m_report, fresh, close})
        buttons->addWidget(b);
    root->addLayout(buttons);

    // Without the right, the list can be browsed, but Save, Delete, Report and the weekly holiday
    // buttons stay disabled; New and Close remain usable.
    for (QWidget* w : {static_cast<QWidget*>(m_save), static_cast<QWidget*>(m_delete),
                       static_cast<QWidget*>(m_report), static_cast<QWidget*>(week)})
        w->setEnabled(can());

    guarded([&] {
        const QString stored = m_book.weeklyHoliday();
        for (QRadioButton* b : m_days)
            b->setChecked(b->text().compare(stored, Qt::CaseInsensitive) == 0);
        m_session->addItems(m_book.sessions());
        // The last session of the list is selected first.
        m_session->setCurrentIndex(m_session->count() - 1);
        m_sno->setValue(m_book.proposedNumber(m_session->currentText()));
    });
    // The slots are connected only after the combo is filled, so the list is shown here
    // explicitly.
    showList();
    // The weekly holiday is stored as soon as it is chosen.
    for (QRadioButton* b : m_days)
        connect(b, &QRadioButton::clicked, this,
                [this, b] { guarded([&] { m_book.setWeeklyHoliday(b->text()); }); });
    // A change of session drops any loaded holiday, so the next Save inserts into the new session
    // with its proposed number.
    connect(m_session, &QComboBox::currentIndexChanged, this, [this] {
        m_loaded = false;
        guarded([&] { m_sno->setValue(m_book.proposedNumber(m_session->currentText())); });
        showList();
    });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { loadRow(row); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_delete, &QPushButton::clicked, this, &HolidaysScreen::remove);
    connect(m_report, &QPushButton::clicked, this, &HolidaysScreen::print);
    connect(fresh, &QPushButton::clicked, this, &HolidaysScreen::startNew);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
}

bool HolidaysScreen::can() const
{
    return session().Rights.has(kStaffSection, Flag::RF);
}

void HolidaysScreen::showList()
{
    guarded([&] {
        const QList<Holiday> list = m_book.list(m_session->currentText());
        // setRowCount trims or extends the rows and setItem replaces each cell's item, so a
        // shorter list leaves no stale rows.
        m_grid->setRowCount(int(list.size()));
        for (int r = 0; r < list.size(); ++r) {
            const Holiday& h = list.at(r);
            const QStringList cells{QString::number(h.sno), h.name, formatDate(h.from),
                                    formatDate(h.to), h.session};
            for (int c = 0; c < cells.size(); ++c)
                m_grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        }
    });
}

void HolidaysScreen::loadRow(int row)
{
    // Loading needs the right because it arms Save and Delete to act on this holiday.
    if (!can() || row < 0 || row >= m_grid->rowCount())
        return;
    guarded([&] {
        const int sno = m_grid->item(row, 0)->text().toInt();
        // The row is re-read from the database by its number rather than taken from the cells. If
        // the holiday is no longer there, the form and m_loaded stay as they were.
        for (const Holiday& h : m_book.list(m_session->currentText()))
            if (h.sno == sno) {
                m_sno->setValue(h.sno);
                m_name->setText(h.name);
                m_from->setDate(h.from);
                m_to->setDate(h.to);
                m_loaded = true;
            }
    });
}

bool HolidaysScreen::save()
{
    if (!can())
        return false;
    // The session is taken from the combo, so a loaded holiday is updated only in the session
    // currently shown.
    Holiday h{m_sno->value(), m_name->text(), m_from->date(), m_to->date(),
              m_session->currentText()};
    bool ok = false;
    guarded([&] {
        // A refused name, or a write that does not complete, leaves ok false, so the form keeps
        // its values and m_loaded is unchanged.
        if (const auto p = m_book.save(h, m_loaded)) {
            showProblem(this, *p);
            return;
        }
        ok = true;
    });
    if (!ok)
        return false;
    // After an insert, h.sno holds the number actually used, which may differ from the proposed
    // one. Setting m_loaded makes a second Save update this same holiday instead of adding
    // another.
    m_sno->setValue(h.sno);
    m_loaded = true;
    showList();
    return true;
}

void HolidaysScreen::remove()
{
    // Only a loaded holiday can be deleted; the delete uses the session and number shown in the
    // form.
    if (!can() || !m_loaded)
        return;
    if (!Prompt::current().ask(QStringLiteral("Are you sure to delete this holiday?"),
                               QStringLiteral("Delete"), true))
        return;
    guarded([&] { m_book.remove(m_session->currentText(), m_sno->value()); });
    // startNew runs whatever the delete's outcome.
    startNew();
}

void HolidaysScreen::startNew()
{
    guarded([&] {
        const QString current = m_session->currentText();
        // Signals are blocked while the list is rebuilt, because clear and addItems would
        // otherwise run the session-change slot, resetting m_loaded and reloading the grid
        // mid-rebuild. The number and list are therefore refreshed by hand.
        const QSignalBlocker block(m_session);
        m_session->clear();
        m_session->addItems(m_book.newSessions());
        const int i = m_session->findText(current);
        // The previously chosen session stays selected when the new list has it; otherwise the
        // first entry of newSessions is chosen.
        m_session->setCurrentIndex(i >= 0 ? i : 0);
        m_sno->setValue(m_book.proposedNumber(m_session->currentText()));
    });
    m_loaded = false;
    m_name->clear();
    m_from->setDate(Clock::today());
    m_to->setDate(Clock::today());
    showList();
    m_name->setFocus();
}

void HolidaysScreen::print()
{
    if (!can())
        return;
    PreviewReport(this, session(),
                  [&] { return holidaysPrintout(db(), session(), m_session->currentText()); });
}

// ---- attendance ------------------------------------------------------------------------------

AttendanceScreen::AttendanceScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_sheet(db)
{
    setObjectName(QStringLiteral("StaffAttendance"));
    setWindowTitle(QStringLiteral("Staff Attendance"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(heading(QStringLiteral("Staff Attendance"), this));
    auto* form = new QGridLayout;
    m_session = new QComboBox(this);
    m_session->setObjectName(QStringLiteral("cmbSession"));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("cmbCategory"));
    m_date = dateBox(QStringLiteral("dtDate"), this);
    m_weekday = new QLabel(this);
    m_weekday->setObjectName(QStringLiteral("lblWeekday"));
    m_holiday = new QLabel(this);
    m_holiday->setObjectName(QStringLiteral("lblHoliday"));
    m_holiday->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    form->addWidget(new QLabel(QStringLiteral("Session:"), this), 0, 0);
    form->addWidget(m_session, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Category:"), this), 0, 2);
    form->addWidget(m_category, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("Date:"), this), 1, 0);
    form->addWidget(m_date, 1, 1);
    form->addWidget(m_weekday, 1, 2);
    form->addWidget(m_holiday, 1, 3);
    auto* legend = new QLabel(QStringLiteral("P : Present      A : Absent      L : On Leave      "
                                             "S : Sick Leave"),
                              this);
    form->addWidget(legend, 2, 0, 1, 4);
    form->setColumnStretch(4, 1);
    root->addLayout(form);

    // Column 3 holds the day's mark; showDay relabels its header D1 to D31.
    m_grid = tableGrid(QStringLiteral("grdAttendance"), {"EID", "Name", "Desig", "Day"}, this);
    // Single cells are selected and nothing is editable in place, so marks arrive only through
    // eventFilter on this grid.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->installEventFilter(this);
    root->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    m_create = new QPushButton(QStringLiteral("Create This Month"), this);
    m_report = new QPushButton(QStringLiteral("Report"), this);
    // The ampersand makes Alt+O the button's shortcut.
    auto* close = new QPushButton(QStringLiteral("Cl&ose"), this);
    buttons->addStretch();
    for (QPushButton* b : {m_create, m_report, close})
        buttons->addWidget(b);
    root->addLayout(buttons);
    m_create->setEnabled(can());
    m_report->setEnabled(can());

    guarded([&] {
        m_session->addItems(HolidayBook(db).sessions());
        m_session->setCurrentIndex(m_session->count() - 1);
        // The blank first entry carries 0, the value AttendanceSheet treats as every category.
        m_category->addItem(QString(), 0);
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT CID, CategName FROM StaffCateg ORDER BY CategName"));
        while (q.next())
            m_category->addItem(q.value(1).toString(), q.value(0).toInt());
    });
    // Any change of session, category or date reloads the day, which may also auto-mark it
    // present.
    connect(m_session, &QComboBox::currentIndexChanged, this, &AttendanceScreen::showDay);
    connect(m_category, &QComboBox::currentIndexChanged, this, &AttendanceScreen::showDay);
    connect(m_date, &QDateEdit::dateChanged, this, &AttendanceScreen::showDay);
    connect(m_create, &QPushButton::clicked, this, &AttendanceScreen::createMonth);
    connect(m_report, &QPushButton::clicked, this, &AttendanceScreen::print);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    // The signals are connected after the combos are filled, so the first day is shown here.
    showDay();
}

bool AttendanceScreen::can() const
{
    return session().Rights.has(kStaffSection, Flag::RF);
}

int AttendanceScreen::category() const
{
    return m_category->currentData().toInt();
}

void AttendanceScreen::setDate(const QDate& day)
{
    // setDate emits dateChanged only when the date differs, so showDay is called again to reload
    // even for the same date; a new date reloads twice.
    m_date->setDate(day);
    showDay();
}

void AttendanceScreen::showDay()
{
    const QDate day = m_date->date();
    m_weekday->setText(weekdayName(day));
    guarded([&] {
        // This call may write P marks for the day before they are read back.
        const AttendanceDay shown = m_sheet.showDay(m_session->currentText(), category(), day);
        // Cached so eventFilter can refuse marks on a holiday without another query.
        m_holidayShown = shown.holiday;
        m_holiday->setText(shown.holiday ? QStringLiteral("Holiday") : QString());
        // Once the month has rows, the same button reads Update and adds only employees still
        // missing.
        m_create->setText(shown.sheetExists ? QStringLiteral("Update")
                                            : QStringLiteral("Create This Month"));
        // Only the header of column 3 changes; it names the day shown, e.g. D5 for the 5th.
        m_grid->setHorizontalHeaderLabels(
            {"EID", "Name", "Desig", QStringLiteral("D%1").arg(day.day())});
        m_grid->setRowCount(int(shown.rows.size()));
        for (int r = 0; r < shown.rows.size(); ++r) {
            const AttendanceRow& row = shown.rows.at(r);
            const QStringList cells{QString::number(row.eid), row.name, row.designation, row.mark};
            for (int c = 0; c < cells.size(); ++c) {
                auto* item = new QTableWidgetItem(cells.at(c));
                if (c == 3)
                    item->setTextAlignment(Qt::AlignCenter);
                m_grid->setItem(r, c, item);
            }
        }
        m_grid->setColumnWidth(1, 260);
    });
}

bool AttendanceScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the grid are handled here; everything else goes to Screen's filter.
    if (watched != m_grid || event->type() != QEvent::KeyPress)
        return Screen::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int row = m_grid->currentRow();
    // Enter moves down one row to the mark column and is consumed; on the last row the cursor
    // stays put.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (row + 1 < m_grid->rowCount())
            m_grid->setCurrentCell(row + 1, 3);
        return true;
    }
    // Upper-casing lets p, l, a and s work too.
    const QString text = key->text().toUpper();
    static const QStringList marks{"P", "L", "A", "S"};
    // A key that cannot mark is consumed unless it is one of the listed navigation keys, which
    // pass on to the grid so the cursor still moves. A key cannot mark when no row is current, the
    // right is missing or a holiday is shown.
    if (!marks.contains(text) || row < 0 || !can() || m_holidayShown)
        return key->key() != Qt::Key_Tab && key->key() != Qt::Key_Up &&
               key->key() != Qt::Key_Down && key->key() != Qt::Key_Left &&
               key->key() != Qt::Key_Right && key->key() != Qt::Key_PageUp &&
               key->key() != Qt::Key_PageDown && key->key() != Qt::Key_Home &&
               key->key() != Qt::Key_End;
    // The EID is read from column 0 of the current row.
    const int eid = m_grid->item(row, 0)->text().toInt();
    guarded([&] {
        // mark() validates the letter and repeats the holiday check; the cell shows the new mark
        // only after mark returns no Problem.
        if (const auto p = m_sheet.mark(eid, m_session->currentText(), m_date->date(), text)) {
            showProblem(this, *p);
            return;
        }
        m_grid->item(row, 3)->setText(text);
    });
    // Returned true whatever the outcome, so the letter never reaches the grid itself.
    return true;
}

void AttendanceScreen::createMonth()
{
    if (!can())
        return;
    // The number of rows added is ignored; a false result from guarded skips the reload and the
    // message.
    if (!guarded([&] { m_sheet.createMonth(m_session->currentText(), m_date->date()); }))
        return;
    // Reloading shows the new rows, auto-marked P if the day qualifies, and switches the button
    // caption to Update.
    showDay();
    Prompt::current().show(
        Problem::information(QStringLiteral("Month Updated."), QStringLiteral("Month Attendance")));
}

void AttendanceScreen::print()
{
    if (!can())
        return;
    PreviewReport(this, session(), [&] {
        // With the blank category, 0 and an empty name are passed, and the printout covers every
        // category.
        return m_sheet.printout(session(), m_session->currentText(), category(),
                                m_category->currentText(), m_date->date());
    });
}

} // namespace wdx
