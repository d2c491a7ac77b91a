/*
 * Runs the test entry screen: each handler reads the widgets into a TestRecord, HeadingRow or
 * LineRow, passes it to TestCatalogue, shows any Problem returned, and redraws the grids and lists
 * from the catalogue. The headings grid drives the lines grid: the current heading row's HSNO
 * selects which lines are shown and under which heading an edited line is saved. m_filling is
 * raised while code fills the grids, so the cell-change handlers do not write back what was just
 * read. Combo boxes carry ids as item data, filled by fillChoices and read back with SelectedId.
 */
#include "TestEntryScreen.h"

#include "FormKeys.h"
#include "Format.h"
#include "LabWidgets.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wdx {

using namespace lab;

namespace {

// findData gives -1 when the id is not in the list, and the max turns that into the first entry.
void selectData(QComboBox* c, int value)
{
    c->setCurrentIndex(std::max(0, c->findData(value)));
}

// "Test List" and " Test Print Order" rows.
void showTests(QTableWidget* g, const QList<TestListRow>& rows)
{
    // Price is shown with two decimals; the other columns are shown as they come.
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        setRow(g, r,
               {QString::number(rows[r].SNO), rows[r].Code, rows[r].Name, rows[r].POP,
                formatAmount(rows[r].Price, 2)},
               {}, {0, 4});
}

} // namespace

// The catalogue works on the same database and session as the screen.
TestEntryScreen::TestEntryScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_catalogue(db, session)
{
    setWindowTitle(QStringLiteral("Test Entry"));
    setObjectName(QStringLiteral("TestEntry"));
    build();
    applyFormBehaviour(this);
    for (QLineEdit* e :
         {m_code, m_code1, m_search, m_orderSearch, m_searchOfHeading, m_searchOthers, m_headId})
        FormKeys::setEnterRunsCommand(e);
    // clear fills the combo boxes first, which refreshHeadingTests needs in order to read the
    // chosen Test Heading.
    guarded([&] {
        clear();
        searchList();
        refreshPrintOrder();
        refreshHeadingTests();
    });
    // Rights are applied last, after every widget exists.
    applyRights();
}

void TestEntryScreen::applyRights()
{
    const bool save = m_catalogue.canSave();
    const bool edit = m_catalogue.canEdit();
    for (QWidget* w : QList<QWidget*>{m_save, m_save1, m_saveHead})
        w->setEnabled(save);
    m_otherTests->setEnabled(save);
    for (QWidget* w :
         QList<QWidget*>{m_code, m_code1, m_headUp, m_headDown, m_lineUp, m_lineDown, m_up, m_down})
        w->setEnabled(edit);
    // Grid cells are editable only with both save and edit rights; otherwise all edit triggers are
    // off.
    const auto triggers = save && edit ? QAbstractItemView::DoubleClicked |
                                             QAbstractItemView::EditKeyPressed |
                                             QAbstractItemView::AnyKeyPressed
                                       : QAbstractItemView::NoEditTriggers;
    m_headings->setEditTriggers(triggers);
    // The lines grid drops double-click so that a double-click reaches editRange instead of
    // opening the cell editor.
    m_lines->setEditTriggers(triggers & ~QAbstractItemView::DoubleClicked);
    m_delete->setEnabled(m_catalogue.canDelete());
    m_deleteHead->setEnabled(m_catalogue.canDelete());
}

bool TestEntryScreen::ask(const QString& text, const QString& title)
{
    return Prompt::current().ask(text, title, true);
}

void TestEntryScreen::fillChoices()
{
    m_filling = true;
    const QList<ReportHeadingRow> headings = m_catalogue.reportHeadings();
    const QList<AccountHead> accounts = m_catalogue.accountHeads();
    // Each combo is cleared and refilled, so its current entry falls back to the first one and any
    // earlier selection is lost.
    for (QComboBox* c : {m_heading, m_heading1, m_testHeading}) {
        c->clear();
        for (const ReportHeadingRow& h : headings)
            c->addItem(ListEntryText(h.HID, h.HeadName), h.HID);
    }
    for (QComboBox* c : {m_account, m_account1}) {
        c->clear();
        for (const AccountHead& a : accounts)
            c->addItem(ListEntryText(a.AccTID, a.title, 5), a.AccTID);
    }
    // singlePageFields and oneLineFields take the first character of the chosen text as the kind,
    // and loadTest picks index 1 for B or D and 0 otherwise, so these lists must start with the
    // kind letter and keep A before B and C before D.
    m_kind->clear();
    m_kind->addItems(TestCatalogue::singlePageKinds());
    m_kind1->clear();
    m_kind1->addItems(TestCatalogue::oneLineKinds());
    m_reportHeadings->clear();
    // Each item keeps the heading id and name as item data, read back when the item is
    // double-clicked.
    for (const ReportHeadingRow& h : headings) {
        auto* item = new QListWidgetItem(ListEntryText(h.HID, h.HeadName), m_reportHeadings);
        item->setData(Qt::UserRole, h.HID);
        item->setData(Qt::UserRole + 1, h.HeadName);
    }
    m_filling = false;
}

// Resets both test tabs for a new test: refills the lists, empties the fields, proposes the next
// serial number on both tabs and a free report heading id, and empties and disables both grids
// until a test is loaded or saved.
void TestEntryScreen::clear()
{
    guarded([&] {
        fillChoices();
        const QString next = QString::number(m_catalogue.nextSno());
        for (QLineEdit* e : {m_code, m_name, m_price, m_code1, m_name1, m_unit1, m_result1,
                             m_price1, m_range1, m_headName})
            e->clear();
        m_sno->setText(next);
        m_sno1->setText(next);
        // Raised so the grid handlers ignore the emptying.
        m_filling = true;
        m_headings->setRowCount(0);
        m_lines->setRowCount(0);
        m_filling = false;
        m_headings->setEnabled(false);
        m_lines->setEnabled(false);
        m_chosenHeading = 0;
        const int id = m_catalogue.newHeadingId();
        // newHeadingId returns 0 when ids 1 to 100 are all used; the field is then left empty.
        m_headId->setText(id > 0 ? QString::number(id) : QString());
    });
}

// Empty or non-numeric text reads as 0 for SNO and Price; POP is the first letter of the chosen
// kind.
TestRecord TestEntryScreen::singlePageFields() const
{
    TestRecord t;
    t.SNO = m_sno->text().toInt();
    t.Code = m_code->text();
    t.Name = m_name->text();
    t.Price = m_price->text().toDouble();
    t.POP = m_kind->currentText().left(1);
    t.HID = int(SelectedId(m_heading));
    t.AccTID = int(SelectedId(m_account));
    return t;
}

TestRecord TestEntryScreen::oneLineFields() const
{
    TestRecord t;
    t.SNO = m_sno1->text().toInt();
    t.Code = m_code1->text();
    t.Name = m_name1->text();
    t.Unit = m_unit1->text();
    t.Result = m_result1->text();
    t.Price = m_price1->text().toDouble();
    t.Range = m_range1->text();
    t.POP = m_kind1->currentText().left(1);
    t.HID = int(SelectedId(m_heading1));
    t.AccTID = int(SelectedId(m_account1));
    return t;
}

// An unknown code clears the whole screen. Kinds C and D fill the one-line tab and switch to it;
// the other kinds fill the single-page tab, redraw its headings and switch there. Example: POP "D"
// selects entry 1 of the one-line kinds.
void TestEntryScreen::loadTest(const QString& code)
{
    guarded([&] {
        const auto t = m_catalogue.load(code);
        if (!t) {
            clear();
            return;
        }
        if (TestCatalogue::isOneLine(t->POP)) {
            m_sno1->setText(QString::number(t->SNO));
            m_code1->setText(t->Code);
            m_name1->setText(t->Name);
            m_unit1->setText(t->Unit);
            m_result1->setText(t->Result);
            m_price1->setText(QString::number(t->Price));
            m_range1->setText(t->Range);
            m_kind1->setCurrentIndex(t->POP == QLatin1String("D") ? 1 : 0);
            selectData(m_heading1, t->HID);
            selectData(m_account1, t->AccTID);
            m_tabs->setCurrentIndex(1);
            return;
        }
        m_sno->setText(QString::number(t->SNO));
        m_code->setText(t->Code);
        m_name->setText(t->Name);
        m_price->setText(QString::number(t->Price));
        m_kind->setCurrentIndex(t->POP == QLatin1String("B") ? 1 : 0);
        selectData(m_heading, t->HID);
        selectData(m_account, t->AccTID);
        showHeadings(0);
        m_tabs->setCurrentIndex(0);
    });
}

// Refills the headings grid for the test in Code, makes the heading with currentHsno current, and
// then shows that heading's lines.
void TestEntryScreen::showHeadings(int currentHsno)
{
    const QList<HeadingRow> rows = m_catalogue.headings(m_code->text());
    m_filling = true;
    // One empty row at the end takes a new heading.
    m_headings->setRowCount(int(rows.size()) + 1);
    // Stays at row 0 unless a heading's HSNO equals currentHsno, so the first heading is current
    // when none matches.
    int current = 0;
    for (int r = 0; r < rows.size(); ++r) {
        setRow(m_headings, r,
               {rows[r].Code, QString::number(rows[r].HSNO), rows[r].Heading,
                QString::number(rows[r].HPNO)},
               {HText, HPos});
        if (rows[r].HSNO == currentHsno)
            current = r;
    }
    // Its empty HSNO cell reads as 0, so saveHeading treats text typed here as a new heading.
    setRow(m_headings, int(rows.size()), {QString(), QString(), QString(), QString()},
           {HText, HPos});
    m_headings->setEnabled(true);
    // Set while m_filling is still raised, so the current-cell handler does not call showLines;
    // the call below does it once.
    m_headings->setCurrentCell(current, HText);
    m_filling = false;
    // With no headings only the blank row exists, and showLines(0) empties and disables the lines
    // grid.
    showLines(rows.isEmpty() ? 0 : rows[current].HSNO);
}

// Refills the lines grid for one heading and keeps the line with currentDsno current, the first
// row when none matches.
void TestEntryScreen::showLines(int hsno, int currentDsno)
{
    m_filling = true;
    const QList<LineRow> rows = m_catalogue.lines(m_code->text(), hsno);
    // hsno 0 comes from the blank heading row or a test without headings; it gives no rows at all,
    // not even the blank row for a new line.
    m_lines->setRowCount(hsno > 0 ? int(rows.size()) + 1 : 0);
    int current = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const LineRow& l = rows[r];
        setRow(m_lines, r,
               {l.Code, QString::number(l.HSNO), QString::number(l.DSNO), l.DES, l.UNIT, l.RESULT,
                l.Range, QString::number(l.DPNO)},
               {LDes, LUnit, LResult, LRange, LPos});
        if (l.DSNO == currentDsno)
            current = r;
    }
    if (hsno > 0) {
        // The blank row carries the heading's HSNO; its empty DSNO reads as 0, so saveLine treats
        // it as a new line.
        setRow(m_lines, int(rows.size()),
               {QString(), QString::number(hsno), QString(), QString(), QString(), QString(),
                QString(), QString()},
               {LDes, LUnit, LResult, LRange, LPos});
        m_lines->setCurrentCell(current, LDes);
    }
    // The lines grid waits for a saved heading.
    m_lines->setEnabled(hsno > 0);
    m_filling = false;
}

void TestEntryScreen::headingEdited(int row, int column)
{
    // Only Heading and HPNo are written; HSNO is filled in by the catalogue.
    if (m_filling || (column != HText && column != HPos))
        return;
    guarded([&] {
        HeadingRow h{m_code->text(), cell(m_headings, row, HSno).toInt(),
                     cell(m_headings, row, HText), cell(m_headings, row, HPos).toInt()};
        // On a problem the grid keeps the typed text and is not redrawn.
        if (auto p = m_catalogue.saveHeading(h)) {
            showProblem(this, *p);
            return;
        }
        // saveHeading gives a new row its HSNO, so the redraw keeps the saved heading current and
        // shows its lines.
        showHeadings(h.HSNO);
    });
}

void TestEntryScreen::lineEdited(int row, int column)
{
    // Columns before DES are the hidden Code and HSNO and the protected DSNO.
    if (m_filling || column < LDes)
        return;
    guarded([&] {
        // The heading comes from the current heading row, not from the line row's own HSNO cell.
        const int hsno = cell(m_headings, m_headings->currentRow(), HSno).toInt();
        LineRow l{m_code->text(),
                  hsno,
                  cell(m_lines, row, LSno).toInt(),
                  cell(m_lines, row, LDes),
                  cell(m_lines, row, LUnit),
                  cell(m_lines, row, LResult),
                  cell(m_lines, row, LRange),
                  cell(m_lines, row, LPos).toInt()};
        if (auto p = m_catalogue.saveLine(l)) {
            showProblem(this, *p);
            return;
        }
        // saveLine fills in DSNO for a new line, so the redraw keeps that line current.
        showLines(hsno, l.DSNO);
    });
}

// Does nothing when the lines grid is disabled, which it is until a saved heading is current, or
// without edit rights.
void TestEntryScreen::editRange(int row)
{
    if (row < 0 || !m_lines->isEnabled() || !m_catalogue.canEdit())
        return;
    bool ok = false;
    const QString text = QInputDialog::getMultiLineText(
        this, QStringLiteral("Range"), QStringLiteral("Range"), cell(m_lines, row, LRange), &ok);
    if (ok)
        m_lines->item(row, LRange)->setText(text); // written by lineEdited
}

bool TestEntryScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Keys typed into the numbering columns are ignored.
    if (event->type() == QEvent::KeyPress && (watched == m_headings || watched == m_lines)) {
        auto* grid = static_cast<QTableWidget*>(watched);
        const int column = grid->currentColumn();
        // The numbering columns run up to HSNO or DSNO, so the hidden code and heading columns
        // count too.
        const bool numbering = grid == m_headings ? column <= HSno : column <= LSno;
        auto* key = static_cast<QKeyEvent*>(event);
        // Only keys that produce text are swallowed; arrow keys carry no text and still move
        // between cells.
        if (numbering && !key->text().isEmpty())
            return true;
    }
    return Screen::eventFilter(watched, event);
}

// The moved heading stays current because the redraw selects it by HSNO; nothing is redrawn when
// there is no neighbour.
void TestEntryScreen::moveHeading(int direction)
{
    guarded([&] {
        const int hsno = cell(m_headings, m_headings->currentRow(), HSno).toInt();
        if (m_catalogue.moveHeading(m_code->text(), hsno, direction))
            showHeadings(hsno);
    });
}

// Both the heading and the line come from the current rows, and the redraw keeps the moved line
// current.
void TestEntryScreen::moveLine(int direction)
{
    guarded([&] {
        const int hsno = cell(m_headings, m_headings->currentRow(), HSno).toInt();
        const int dsno = cell(m_lines, m_lines->currentRow(), LSno).toInt();
        if (m_catalogue.moveLine(m_code->text(), hsno, dsno, direction))
            showLines(hsno, dsno);
    });
}

// The overwrite question is asked only when code, name and account head are all given; otherwise
// the save runs straight away and its checks report what is missing. Declining the question stops
// without saving.
void TestEntryScreen::saveSinglePage()
{
    guarded([&] {
        TestRecord t = singlePageFields();
        if (!t.Code.trimmed().isEmpty() && t.AccTID > 0 && !t.Name.trimmed().isEmpty() &&
            m_catalogue.singlePageNeedsConfirmation(t.Code) &&
            !ask(QStringLiteral("A test with this code is already exist. Do you want to change?"),
                 QStringLiteral("Change?")))
            return;
        if (auto p = m_catalogue.saveSinglePage(t)) {
            showProblem(this, *p);
            return;
        }
        // The catalogue set the record's SNO; the heading grid is redrawn, which enables it for a
        // new test, and both test lists are refreshed.
        m_sno->setText(QString::number(t.SNO));
        showHeadings(0);
        searchList();
        refreshPrintOrder();
    });
}

void TestEntryScreen::saveOneLine()
{
    guarded([&] {
        TestRecord t = oneLineFields();
        // Here any non-empty code asks when the catalogue says so, before the other fields are
        // checked.
        if (!t.Code.trimmed().isEmpty() && m_catalogue.oneLineNeedsConfirmation(t.Code) &&
            !ask(QStringLiteral("A test with this code is already exist. Do you want to change?"),
                 QStringLiteral("Change?")))
            return;
        if (auto p = m_catalogue.saveOneLine(t)) {
            showProblem(this, *p);
            return;
        }
        m_sno1->setText(QString::number(t.SNO));
        // Unlike the single-page save, a successful one-line save is confirmed with a message.
        Prompt::current().show(
            Problem::information(QStringLiteral("Record Saved."), QStringLiteral("Saved")));
        searchList();
        refreshPrintOrder();
    });
}

void TestEntryScreen::searchList()
{
    auto* g = m_list;
    showTests(g, m_catalogue.testList(m_byCode->isChecked(), m_search->text(),
                                      m_listKind->currentText()));
    // The detail grid belonged to the previous selection, so it is emptied.
    m_group->setRowCount(0);
}

// Lists every line of the test under its heading text, with one catalogue query for the headings
// and one per heading for its lines.
void TestEntryScreen::showGroup(const QString& code)
{
    auto* g = m_group;
    QList<QStringList> rows;
    for (const HeadingRow& h : m_catalogue.headings(code))
        for (const LineRow& l : m_catalogue.lines(code, h.HSNO))
            rows.append({h.Heading, l.DES, l.UNIT, l.RESULT, l.Range});
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        setRow(g, r, rows[r]);
}

// Deletes the test selected in Test List: a refusal from the catalogue is shown before any
// question, and the lists are refreshed even when the delete reports a problem.
void TestEntryScreen::deleteTest()
{
    auto* g = m_list;
    const QString code = cell(g, g->currentRow(), 1);
    // No current row, or an empty code cell, does nothing.
    if (code.isEmpty())
        return;
    guarded([&] {
        if (auto p = m_catalogue.deleteRefusal(code)) {
            showProblem(this, *p);
            return;
        }
        if (!ask(QStringLiteral("Do you want to delete this test record?"),
                 QStringLiteral("Delete")))
            return;
        if (auto p = m_catalogue.deleteTest(code))
            showProblem(this, *p);
        searchList();
        refreshPrintOrder();
    });
}

void TestEntryScreen::newHeading()
{
    guarded([&] {
        const int id = m_catalogue.newHeadingId();
        m_headId->setText(id > 0 ? QString::number(id) : QString());
        m_headName->clear();
        m_chosenHeading = 0;
        m_headName->setFocus();
    });
}

void TestEntryScreen::saveReportHeading()
{
    guarded([&] {
        // Head ID text that is empty or not a number is passed as 0.
        if (auto p = m_catalogue.saveReportHeading(m_headId->text().toInt(), m_headName->text())) {
            showProblem(this, *p);
            return;
        }
        // Refilling puts the saved name into every heading combo and resets the test tabs' heading
        // and account selections to their first entries.
        fillChoices();
        refreshHeadingTests();
    });
}

void TestEntryScreen::deleteReportHeading()
{
    guarded([&] {
        // Works on the heading chosen by double-click, not on the Head ID field; the value is 0
        // when none has been chosen.
        if (auto p = m_catalogue.deleteHeadingRefusal(m_chosenHeading)) {
            showProblem(this, *p);
            return;
        }
        if (!ask(QStringLiteral("DO you want to delete the selected record?"),
                 QStringLiteral("Delete")))
            return;
        if (auto p = m_catalogue.deleteReportHeading(m_chosenHeading)) {
            showProblem(this, *p);
            return;
        }
        m_chosenHeading = 0;
        fillChoices();
        // Leaves the fields ready for a new heading with the next free id.
        newHeading();
    });
}

void TestEntryScreen::refreshHeadingTests()
{
    const int hid = int(SelectedId(m_testHeading));
    auto fill = [](QListWidget* list, const QList<TestListRow>& rows) {
        list->clear();
        for (const TestListRow& r : rows) {
            // The text shows name then code; the code is also kept as item data, which is what a
            // double-click moves.
            auto* item = new QListWidgetItem(r.Name + QStringLiteral("     ") + r.Code, list);
            item->setData(Qt::UserRole, r.Code);
        }
    };
    fill(m_testsOfHeading, m_catalogue.testsOfHeading(hid, m_searchOfHeading->text()));
    fill(m_otherTests, m_catalogue.testsOfOtherHeadings(hid, m_searchOthers->text()));
}

void TestEntryScreen::refreshPrintOrder(const QString& currentCode)
{
    auto* g = m_order;
    showTests(g, m_catalogue.printOrder(m_orderSearch->text()));
    // The row with currentCode is selected again after the refill, so repeated clicks keep moving
    // the same test.
    for (int r = 0; r < g->rowCount(); ++r)
        if (cell(g, r, 1) == currentCode)
            g->selectRow(r);
}

void TestEntryScreen::moveTest(int direction)
{
    auto* g = m_order;
    const QString code = cell(g, g->currentRow(), 1);
    if (code.isEmpty())
        return;
    guarded([&] {
        bool moved = false;
        // A problem and a move are reported separately; the list is redrawn only when a move
        // happened.
        if (auto p = m_catalogue.moveTest(code, direction, moved))
            showProblem(this, *p);
        if (moved)
            refreshPrintOrder(code);
    });
}

} // namespace wdx
