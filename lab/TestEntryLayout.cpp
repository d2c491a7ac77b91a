/*
 * Builds the five tabs of the test entry screen, keeps each field, grid and button in a
 * TestEntryScreen member, and connects their signals to the screen's handlers, which in turn call
 * TestCatalogue. build() adds the tabs in a fixed order, and other code relies on it: loadTest
 * switches to tab 0 for single-page tests and tab 1 for one-line tests. The heading and line grids
 * report every cell change, so the handlers wired to them must ignore changes made while the
 * screen itself fills them (the m_filling flag). Rights are not applied here; the constructor
 * calls applyRights after build.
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

// How the screen is laid out: its fields, grids and commands, and what each one runs.

namespace wdx {

using namespace lab;

namespace {

// The Test List and the print order share these columns; the handlers read a row's test code from
// column 1, so Code must stay the second column.
QTableWidget* testGrid(const char* name)
{
    return grid(name, {QStringLiteral("SNO"), QStringLiteral("Code"), QStringLiteral("Name"),
                       QStringLiteral("POP"), QStringLiteral("Price")});
}

} // namespace

QWidget* TestEntryScreen::buildSinglePage()
{
    m_sno = edit("sno", true);
    m_code = edit("code");
    m_name = edit("name");
    m_price = edit("price");
    ApplyKeyFilter(m_price, KeyFilter::Numeric);
    m_heading = list("heading");
    m_kind = list("kind");
    m_account = list("accountHead");
    m_save = button(QStringLiteral("Save Test"), "saveTest");
    m_clear = button(QStringLiteral("Clear"), "clear");
    // Column order must match HCode, HSno, HText and HPos, which the handlers use to read cells.
    // The code column is hidden because every row belongs to the test in the Code field, and that
    // field is what gets saved with each row.
    m_headings = grid("headings", {QStringLiteral("Code"), QStringLiteral("HSNO"),
                                   QStringLiteral("Heading"), QStringLiteral("HPNo")});
    m_headings->setColumnHidden(HCode, true);
    // Widths are given in twips and converted for this grid; only the Heading column stretches, so
    // the numbering columns keep their width.
    m_headings->setColumnWidth(HSno, twipsToPixels(m_headings, 600));
    m_headings->horizontalHeader()->setStretchLastSection(false);
    m_headings->horizontalHeader()->setSectionResizeMode(HText, QHeaderView::Stretch);
    m_headings->setColumnWidth(HPos, twipsToPixels(m_headings, 600));
    m_lines =
        grid("lines", {QStringLiteral("Code"), QStringLiteral("HSNO"), QStringLiteral("DSNO"),
                       QStringLiteral("DES"), QStringLiteral("UNIT"), QStringLiteral("RESULT"),
                       QStringLiteral("Range"), QStringLiteral("DPNO")});
    m_lines->setColumnHidden(LCode, true);
    m_lines->setColumnHidden(LHeading, true);
    // Indexed by column number, so the list needs one entry per column; the first two belong to
    // the hidden Code and HSNO columns and are never read, because the loop starts at LSno.
    const QList<int> widths{0, 0, 700, 3000, 1000, 1000, 5800, 700};
    for (int c = LSno; c <= LPos; ++c)
        m_lines->setColumnWidth(c, twipsToPixels(m_lines, widths[c]));
    m_lines->horizontalHeader()->setStretchLastSection(false);
    // Range takes the spare width; the other line columns keep the widths set above.
    m_lines->horizontalHeader()->setSectionResizeMode(LRange, QHeaderView::Stretch);
    m_lines->setToolTip(QStringLiteral(
        "HINT:  Double click the Range box to view vertically and then Esc to save"));
    // The screen's eventFilter drops printable keys typed into the numbering columns of both
    // grids.
    m_lines->installEventFilter(this);
    m_headings->installEventFilter(this);
    m_headUp = button(QStringLiteral("\u25B2"), "headingUp");
    m_headDown = button(QStringLiteral("\u25BC"), "headingDown");
    m_lineUp = button(QStringLiteral("\u25B2"), "lineUp");
    m_lineDown = button(QStringLiteral("\u25BC"), "lineDown");

    auto* tab = new QWidget;
    auto* g = new QGridLayout(tab);
    g->addWidget(caption(QStringLiteral("S.No.")), 0, 0);
    g->addWidget(m_sno, 0, 1);
    g->addWidget(caption(QStringLiteral("Code:")), 0, 2);
    g->addWidget(m_code, 0, 3);
    g->addWidget(caption(QStringLiteral("Test Name:")), 1, 0);
    g->addWidget(m_name, 1, 1, 1, 3);
    g->addWidget(caption(QStringLiteral("Report Heading:")), 2, 0);
    g->addWidget(m_heading, 2, 1);
    g->addWidget(caption(QStringLiteral("Type:")), 2, 2);
    g->addWidget(m_kind, 2, 3);
    g->addWidget(caption(QStringLiteral("Price:")), 3, 0);
    g->addWidget(m_price, 3, 1);
    g->addWidget(caption(QStringLiteral("Account Head:")), 3, 2);
    g->addWidget(m_account, 3, 3);
    g->addLayout(commandRow({}, {m_save, m_clear}), 4, 0, 1, 4);
    // Builds the up and down column for the headings grid in place; the lines grid gets the same
    // column a few lines below.
    auto* arrows = [](QPushButton* up, QPushButton* down) {
        auto* v = new QVBoxLayout;
        v->addWidget(up);
        v->addWidget(down);
        v->addStretch();
        return v;
    }(m_headUp, m_headDown);
    auto* hb = new QHBoxLayout;
    hb->addWidget(m_headings, 1);
    hb->addLayout(arrows);
    g->addLayout(hb, 5, 0, 1, 4);
    auto* lb = new QHBoxLayout;
    lb->addWidget(m_lines, 1);
    auto* lineArrows = new QVBoxLayout;
    lineArrows->addWidget(m_lineUp);
    lineArrows->addWidget(m_lineDown);
    lineArrows->addStretch();
    lb->addLayout(lineArrows);
    g->addLayout(lb, 6, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral(
                     "HINT:  Double click the Range box to view vertically and then Esc to save")),
                 7, 0, 1, 4);
    // The lines grid gets twice the spare height of the headings grid.
    g->setRowStretch(6, 2);
    g->setRowStretch(5, 1);

    // Enter in Code loads that test; a kind C or D test fills the one-line tab and switches to it
    // instead, and an unknown code clears the screen.
    connect(m_code, &QLineEdit::returnPressed, this, [this] { loadTest(m_code->text()); });
    connect(m_save, &QPushButton::clicked, this, &TestEntryScreen::saveSinglePage);
    connect(m_clear, &QPushButton::clicked, this, &TestEntryScreen::clear);
    connect(m_headUp, &QPushButton::clicked, this, [this] { moveHeading(-1); });
    connect(m_headDown, &QPushButton::clicked, this, [this] { moveHeading(+1); });
    connect(m_lineUp, &QPushButton::clicked, this, [this] { moveLine(-1); });
    connect(m_lineDown, &QPushButton::clicked, this, [this] { moveLine(+1); });
    // Each edited cell is written at once; the handlers skip columns that are not editable and
    // changes made while m_filling is set.
    connect(m_headings, &QTableWidget::cellChanged, this, &TestEntryScreen::headingEdited);
    connect(m_lines, &QTableWidget::cellChanged, this, &TestEntryScreen::lineEdited);
    // Moving to another heading row shows that heading's lines. While the grid is being filled
    // this does nothing, because showHeadings calls showLines itself once filling ends; a row of
    // -1 comes when the grid has no current cell.
    connect(m_headings, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_filling && row >= 0)
            guarded([&] { showLines(cell(m_headings, row, HSno).toInt()); });
    });
    // applyRights removes double-click from the lines grid's edit triggers, so a double-click
    // opens the multi-line Range editor instead of editing the cell in place.
    connect(m_lines, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { editRange(row); });
    return tab;
}

QWidget* TestEntryScreen::buildOneLine()
{
    m_sno1 = edit("sno1", true);
    m_code1 = edit("code1");
    m_name1 = edit("name1");
    m_unit1 = edit("unit1");
    m_result1 = edit("result1");
    m_price1 = edit("price1");
    ApplyKeyFilter(m_price1, KeyFilter::Numeric);
    FormKeys::setEnterRunsCommand(m_price1);
    m_range1 = edit("range1");
    m_heading1 = list("heading1");
    m_kind1 = list("kind1");
    m_account1 = list("accountHead1");
    m_save1 = button(QStringLiteral("Save Test"), "saveTest1");
    m_clear1 = button(QStringLiteral("Clear"), "clear1");
    auto* tab = new QWidget;
    auto* g = new QGridLayout(tab);
    int r = 0;
    // Adds a caption and field in columns 0 and 1 and, when wb is given, a second pair in columns
    // 2 and 3, then moves to the next grid row; a null wb leaves the right half empty.
    auto row = [&](const QString& a, QWidget* wa, const QString& b, QWidget* wb) {
        g->addWidget(caption(a), r, 0);
        g->addWidget(wa, r, 1);
        if (wb) {
            g->addWidget(caption(b), r, 2);
            g->addWidget(wb, r, 3);
        }
        ++r;
    };
    row(QStringLiteral("S.No."), m_sno1, QStringLiteral("Code:"), m_code1);
    g->addWidget(caption(QStringLiteral("Test Name:")), r, 0);
    // Test Name spans the three remaining columns, so it is placed by hand and r is advanced here.
    g->addWidget(m_name1, r++, 1, 1, 3);
    row(QStringLiteral("Unit:"), m_unit1, QStringLiteral("Initial Result:"), m_result1);
    row(QStringLiteral("Price:"), m_price1, QStringLiteral("Heading:"), m_heading1);
    row(QStringLiteral("Range:"), m_range1, QStringLiteral("Type:"), m_kind1);
    row(QStringLiteral("Account Head:"), m_account1, QString(), nullptr);
    g->addLayout(commandRow({}, {m_save1, m_clear1}), r++, 0, 1, 4);
    // The stretch goes to the empty row after the commands, which keeps the fields at the top of
    // the tab.
    g->setRowStretch(r, 1);
    connect(m_code1, &QLineEdit::returnPressed, this, [this] { loadTest(m_code1->text()); });
    // Enter in Price moves focus to Range; the connection is tied to m_range1, so it ends when
    // that field is destroyed.
    connect(m_price1, &QLineEdit::returnPressed, m_range1, [this] { m_range1->setFocus(); });
    connect(m_save1, &QPushButton::clicked, this, &TestEntryScreen::saveOneLine);
    connect(m_clear1, &QPushButton::clicked, this, &TestEntryScreen::clear);
    return tab;
}

QWidget* TestEntryScreen::buildList()
{
    m_byCode = new QRadioButton(QStringLiteral("Code"));
    m_byName = new QRadioButton(QStringLiteral("Name"));
    // Name is the default search; the two buttons share the group box, so Qt keeps one of them
    // checked.
    m_byName->setChecked(true);
    m_search = edit("search");
    m_listKind = list("listKind");
    // A blank first entry, then the four kind letters; the current text is passed to testList as
    // the kind.
    m_listKind->addItems({QStringLiteral(" "), QStringLiteral("A"), QStringLiteral("B"),
                          QStringLiteral("C"), QStringLiteral("D")});
    // Kept as a local so the lambdas below can capture the grid itself.
    auto* listGrid = testGrid("testList");
    m_list = listGrid;
    m_group =
        grid("testGroup", {QStringLiteral("Heading"), QStringLiteral("Des"), QStringLiteral("Unit"),
                           QStringLiteral("Result"), QStringLiteral("Range")});
    m_delete = button(QStringLiteral("Delete"), "deleteTest");
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    auto* by = new QGroupBox(QStringLiteral("Search Test by"));
    auto* bh = new QHBoxLayout(by);
    bh->addWidget(m_byCode);
    bh->addWidget(m_byName);
    bh->addWidget(m_search, 1);
    bh->addWidget(new QLabel(QStringLiteral("Type:")));
    bh->addWidget(m_listKind);
    v->addWidget(by);
    v->addWidget(m_list, 2);
    v->addWidget(m_group, 1);
    v->addLayout(commandRow({}, {m_delete}));
    // Every change of search text, kind or search mode reruns the list. Only the Code button is
    // connected: its toggled signal fires when either button is chosen, so one connection covers
    // both.
    connect(m_search, &QLineEdit::textChanged, this, [this] { guarded([&] { searchList(); }); });
    connect(m_listKind, &QComboBox::currentIndexChanged, this,
            [this] { guarded([&] { searchList(); }); });
    connect(m_byCode, &QRadioButton::toggled, this, [this] { guarded([&] { searchList(); }); });
    // Selecting a row shows that test's headings and lines in the lower grid, using the code from
    // column 1.
    connect(listGrid, &QTableWidget::currentCellChanged, this, [this, listGrid](int row) {
        if (row >= 0)
            guarded([&] { showGroup(cell(listGrid, row, 1)); });
    });
    // Double-click opens the test on its editing tab, as Enter in Code does.
    connect(listGrid, &QTableWidget::cellDoubleClicked, this,
            [this, listGrid](int row, int) { loadTest(cell(listGrid, row, 1)); });
    connect(m_delete, &QPushButton::clicked, this, &TestEntryScreen::deleteTest);
    return tab;
}

QWidget* TestEntryScreen::buildHeadings()
{
    m_headId = edit("headId");
    // Head ID only takes digits; saveReportHeading reads it with toInt.
    ApplyKeyFilter(m_headId, KeyFilter::Digits);
    m_headName = edit("headName");
    m_reportHeadings = new QListWidget;
    m_reportHeadings->setObjectName(QStringLiteral("reportHeadings"));
    m_newHead = button(QStringLiteral("New"), "newHeading");
    m_saveHead = button(QStringLiteral("Save"), "saveHeading");
    m_deleteHead = button(QStringLiteral("Delete"), "deleteHeading");
    m_testHeading = list("testHeading");
    m_searchOfHeading = edit("searchOfHeading");
    m_searchOthers = edit("searchOthers");
    m_testsOfHeading = new QListWidget;
    m_otherTests = new QListWidget;
    m_otherTests->setObjectName(QStringLiteral("otherTests"));

    auto* tab = new QWidget;
    auto* h = new QHBoxLayout(tab);
    auto* left = new QGridLayout;
    left->addWidget(caption(QStringLiteral("Head ID:")), 0, 0);
    left->addWidget(m_headId, 0, 1);
    left->addWidget(caption(QStringLiteral("H. Name:")), 1, 0);
    left->addWidget(m_headName, 1, 1);
    left->addWidget(m_reportHeadings, 2, 0, 1, 2);
    left->addLayout(commandRow({m_newHead}, {m_saveHead, m_deleteHead}), 3, 0, 1, 2);
    h->addLayout(left, 1);
    auto* frame = new QGroupBox(QStringLiteral("Add Test to Heading"));
    auto* f = new QGridLayout(frame);
    f->addWidget(caption(QStringLiteral("Test Heading:")), 0, 0);
    f->addWidget(m_testHeading, 0, 1);
    f->addWidget(caption(QStringLiteral("Search by Name:")), 1, 0);
    f->addWidget(m_searchOfHeading, 1, 1);
    f->addWidget(m_testsOfHeading, 2, 0, 1, 2);
    f->addWidget(caption(QStringLiteral("Search:")), 0, 2);
    f->addWidget(m_searchOthers, 0, 3);
    f->addWidget(m_otherTests, 1, 2, 2, 2);
    h->addWidget(frame, 2);

    connect(m_headId, &QLineEdit::returnPressed, m_headName, [this] { m_headName->setFocus(); });
    connect(m_newHead, &QPushButton::clicked, this, &TestEntryScreen::newHeading);
    connect(m_saveHead, &QPushButton::clicked, this, &TestEntryScreen::saveReportHeading);
    connect(m_deleteHead, &QPushButton::clicked, this, &TestEntryScreen::deleteReportHeading);
    // Double-click is the only way to choose a heading for deletion: it sets m_chosenHeading from
    // the id fillChoices stored in the item and fills both fields. Editing Head ID by hand does
    // not change the chosen heading.
    connect(m_reportHeadings, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) {
        m_chosenHeading = i->data(Qt::UserRole).toInt();
        m_headId->setText(QString::number(m_chosenHeading));
        m_headName->setText(i->data(Qt::UserRole + 1).toString());
    });
    // Changing the heading or either search text refills both test lists together.
    auto refresh = [this] { guarded([&] { refreshHeadingTests(); }); };
    connect(m_testHeading, &QComboBox::currentIndexChanged, this, refresh);
    connect(m_searchOfHeading, &QLineEdit::textChanged, this, refresh);
    connect(m_searchOthers, &QLineEdit::textChanged, this, refresh);
    // Double-click moves that test, by the code stored in the item, under the heading chosen in
    // Test Heading. Both lists are refilled even when the move is refused.
    connect(m_otherTests, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) {
        guarded([&] {
            if (auto p = m_catalogue.moveTestToHeading(i->data(Qt::UserRole).toString(),
                                                       int(SelectedId(m_testHeading))))
                showProblem(this, *p);
            refreshHeadingTests();
        });
    });
    return tab;
}

QWidget* TestEntryScreen::buildPrintOrder()
{
    m_orderSearch = edit("orderSearch");
    auto* orderGrid = testGrid("printOrder");
    m_order = orderGrid;
    m_up = button(QStringLiteral("Test Up"), "testUp");
    m_down = button(QStringLiteral("Test Down"), "testDown");
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    auto* s = new QHBoxLayout;
    s->addWidget(new QLabel(QStringLiteral("Search by Name")));
    s->addWidget(m_orderSearch, 1);
    v->addLayout(s);
    v->addWidget(m_order, 1);
    v->addLayout(commandRow({}, {m_up, m_down}));
    connect(m_orderSearch, &QLineEdit::textChanged, this,
            [this] { guarded([&] { refreshPrintOrder(); }); });
    // The buttons move the selected test one place up (-1) or down (+1) in the print order.
    connect(m_up, &QPushButton::clicked, this, [this] { moveTest(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveTest(+1); });
    return tab;
}

// The order of addTab fixes the tab indices that loadTest switches to: 0 for single-page tests, 1
// for one-line tests.
void TestEntryScreen::build()
{
    m_tabs = new QTabWidget;
    m_tabs->addTab(buildSinglePage(), QStringLiteral(" Single Page Test"));
    m_tabs->addTab(buildOneLine(), QStringLiteral(" Snigle Line Test"));
    m_tabs->addTab(buildList(), QStringLiteral("Test List"));
    m_tabs->addTab(buildHeadings(), QStringLiteral("Test Headings"));
    m_tabs->addTab(buildPrintOrder(), QStringLiteral(" Test Print Order"));
    auto* close = button(QStringLiteral("Close"), "close");
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_tabs, 1);
    v->addLayout(commandRow({}, {close}));
    placeCentred(this, panel, 1200);
}

} // namespace wdx
