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

enum HeadingColumn { HCode, HSno, HText, HPos };
enum LineColumn { LCode, LHeading, LSno, LDes, LUnit, LResult, LRange, LPos };

void selectData(QComboBox* c, int value)
{
    c->setCurrentIndex(std::max(0, c->findData(value)));
}

// "Test List" and " Test Print Order" rows.
void showTests(QTableWidget* g, const QList<TestListRow>& rows)
{
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        setRow(g, r,
               {QString::number(rows[r].SNO), rows[r].Code, rows[r].Name, rows[r].POP,
                formatAmount(rows[r].Price, 2)},
               {}, {0, 4});
}

QTableWidget* testGrid(const char* name)
{
    return grid(name, {QStringLiteral("SNO"), QStringLiteral("Code"), QStringLiteral("Name"),
                       QStringLiteral("POP"), QStringLiteral("Price")});
}

} // namespace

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
    guarded([&] {
        clear();
        searchList();
        refreshPrintOrder();
        refreshHeadingTests();
    });
    applyRights();
}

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
    m_headings = grid("headings", {QStringLiteral("Code"), QStringLiteral("HSNO"),
                                   QStringLiteral("Heading"), QStringLiteral("HPNo")});
    m_headings->setColumnHidden(HCode, true);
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
    const QList<int> widths{0, 0, 700, 3000, 1000, 1000, 5800, 700};
    for (int c = LSno; c <= LPos; ++c)
        m_lines->setColumnWidth(c, twipsToPixels(m_lines, widths[c]));
    m_lines->horizontalHeader()->setStretchLastSection(false);
    m_lines->horizontalHeader()->setSectionResizeMode(LRange, QHeaderView::Stretch);
    m_lines->setToolTip(QStringLiteral(
        "HINT:  Double click the Range box to view vertically and then Esc to save"));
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
    g->setRowStretch(6, 2);
    g->setRowStretch(5, 1);

    connect(m_code, &QLineEdit::returnPressed, this, [this] { loadTest(m_code->text()); });
    connect(m_save, &QPushButton::clicked, this, &TestEntryScreen::saveSinglePage);
    connect(m_clear, &QPushButton::clicked, this, &TestEntryScreen::clear);
    connect(m_headUp, &QPushButton::clicked, this, [this] { moveHeading(-1); });
    connect(m_headDown, &QPushButton::clicked, this, [this] { moveHeading(+1); });
    connect(m_lineUp, &QPushButton::clicked, this, [this] { moveLine(-1); });
    connect(m_lineDown, &QPushButton::clicked, this, [this] { moveLine(+1); });
    connect(m_headings, &QTableWidget::cellChanged, this, &TestEntryScreen::headingEdited);
    connect(m_lines, &QTableWidget::cellChanged, this, &TestEntryScreen::lineEdited);
    connect(m_headings, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_filling && row >= 0)
            guarded([&] { showLines(cell(m_headings, row, HSno).toInt()); });
    });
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
    g->addWidget(m_name1, r++, 1, 1, 3);
    row(QStringLiteral("Unit:"), m_unit1, QStringLiteral("Initial Result:"), m_result1);
    row(QStringLiteral("Price:"), m_price1, QStringLiteral("Heading:"), m_heading1);
    row(QStringLiteral("Range:"), m_range1, QStringLiteral("Type:"), m_kind1);
    row(QStringLiteral("Account Head:"), m_account1, QString(), nullptr);
    g->addLayout(commandRow({}, {m_save1, m_clear1}), r++, 0, 1, 4);
    g->setRowStretch(r, 1);
    connect(m_code1, &QLineEdit::returnPressed, this, [this] { loadTest(m_code1->text()); });
    connect(m_price1, &QLineEdit::returnPressed, m_range1, [this] { m_range1->setFocus(); });
    connect(m_save1, &QPushButton::clicked, this, &TestEntryScreen::saveOneLine);
    connect(m_clear1, &QPushButton::clicked, this, &TestEntryScreen::clear);
    return tab;
}

QWidget* TestEntryScreen::buildList()
{
    m_byCode = new QRadioButton(QStringLiteral("Code"));
    m_byName = new QRadioButton(QStringLiteral("Name"));
    m_byName->setChecked(true);
    m_search = edit("search");
    m_listKind = list("listKind");
    m_listKind->addItems({QStringLiteral(" "), QStringLiteral("A"), QStringLiteral("B"),
                          QStringLiteral("C"), QStringLiteral("D")});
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
    connect(m_search, &QLineEdit::textChanged, this, [this] { guarded([&] { searchList(); }); });
    connect(m_listKind, &QComboBox::currentIndexChanged, this,
            [this] { guarded([&] { searchList(); }); });
    connect(m_byCode, &QRadioButton::toggled, this, [this] { guarded([&] { searchList(); }); });
    connect(listGrid, &QTableWidget::currentCellChanged, this, [this, listGrid](int row) {
        if (row >= 0)
            guarded([&] { showGroup(cell(listGrid, row, 1)); });
    });
    connect(listGrid, &QTableWidget::cellDoubleClicked, this,
            [this, listGrid](int row, int) { loadTest(cell(listGrid, row, 1)); });
    connect(m_delete, &QPushButton::clicked, this, &TestEntryScreen::deleteTest);
    return tab;
}

QWidget* TestEntryScreen::buildHeadings()
{
    m_headId = edit("headId");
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
    connect(m_reportHeadings, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) {
        m_chosenHeading = i->data(Qt::UserRole).toInt();
        m_headId->setText(QString::number(m_chosenHeading));
        m_headName->setText(i->data(Qt::UserRole + 1).toString());
    });
    auto refresh = [this] { guarded([&] { refreshHeadingTests(); }); };
    connect(m_testHeading, &QComboBox::currentIndexChanged, this, refresh);
    connect(m_searchOfHeading, &QLineEdit::textChanged, this, refresh);
    connect(m_searchOthers, &QLineEdit::textChanged, this, refresh);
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
    connect(m_up, &QPushButton::clicked, this, [this] { moveTest(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveTest(+1); });
    return tab;
}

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
    const auto triggers = save && edit ? QAbstractItemView::DoubleClicked |
                                             QAbstractItemView::EditKeyPressed |
                                             QAbstractItemView::AnyKeyPressed
                                       : QAbstractItemView::NoEditTriggers;
    m_headings->setEditTriggers(triggers);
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
    m_kind->clear();
    m_kind->addItems(TestCatalogue::singlePageKinds());
    m_kind1->clear();
    m_kind1->addItems(TestCatalogue::oneLineKinds());
    m_reportHeadings->clear();
    for (const ReportHeadingRow& h : headings) {
        auto* item = new QListWidgetItem(ListEntryText(h.HID, h.HeadName), m_reportHeadings);
        item->setData(Qt::UserRole, h.HID);
        item->setData(Qt::UserRole + 1, h.HeadName);
    }
    m_filling = false;
}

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
        m_filling = true;
        m_headings->setRowCount(0);
        m_lines->setRowCount(0);
        m_filling = false;
        m_headings->setEnabled(false);
        m_lines->setEnabled(false);
        m_chosenHeading = 0;
        const int id = m_catalogue.newHeadingId();
        m_headId->setText(id > 0 ? QString::number(id) : QString());
    });
}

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

void TestEntryScreen::showHeadings(int currentHsno)
{
    const QList<HeadingRow> rows = m_catalogue.headings(m_code->text());
    m_filling = true;
    // One empty row at the end takes a new heading.
    m_headings->setRowCount(int(rows.size()) + 1);
    int current = 0;
    for (int r = 0; r < rows.size(); ++r) {
        setRow(m_headings, r,
               {rows[r].Code, QString::number(rows[r].HSNO), rows[r].Heading,
                QString::number(rows[r].HPNO)},
               {HText, HPos});
        if (rows[r].HSNO == currentHsno)
            current = r;
    }
    setRow(m_headings, int(rows.size()), {QString(), QString(), QString(), QString()},
           {HText, HPos});
    m_headings->setEnabled(true);
    m_headings->setCurrentCell(current, HText);
    m_filling = false;
    showLines(rows.isEmpty() ? 0 : rows[current].HSNO);
}

void TestEntryScreen::showLines(int hsno, int currentDsno)
{
    m_filling = true;
    const QList<LineRow> rows = m_catalogue.lines(m_code->text(), hsno);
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
    if (m_filling || (column != HText && column != HPos))
        return;
    guarded([&] {
        HeadingRow h{m_code->text(), cell(m_headings, row, HSno).toInt(),
                     cell(m_headings, row, HText), cell(m_headings, row, HPos).toInt()};
        if (auto p = m_catalogue.saveHeading(h)) {
            showProblem(this, *p);
            return;
        }
        showHeadings(h.HSNO);
    });
}

void TestEntryScreen::lineEdited(int row, int column)
{
    if (m_filling || column < LDes)
        return;
    guarded([&] {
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
        showLines(hsno, l.DSNO);
    });
}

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
        const bool numbering = grid == m_headings ? column <= HSno : column <= LSno;
        auto* key = static_cast<QKeyEvent*>(event);
        if (numbering && !key->text().isEmpty())
            return true;
    }
    return Screen::eventFilter(watched, event);
}

void TestEntryScreen::moveHeading(int direction)
{
    guarded([&] {
        const int hsno = cell(m_headings, m_headings->currentRow(), HSno).toInt();
        if (m_catalogue.moveHeading(m_code->text(), hsno, direction))
            showHeadings(hsno);
    });
}

void TestEntryScreen::moveLine(int direction)
{
    guarded([&] {
        const int hsno = cell(m_headings, m_headings->currentRow(), HSno).toInt();
        const int dsno = cell(m_lines, m_lines->currentRow(), LSno).toInt();
        if (m_catalogue.moveLine(m_code->text(), hsno, dsno, direction))
            showLines(hsno, dsno);
    });
}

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
        if (!t.Code.trimmed().isEmpty() && m_catalogue.oneLineNeedsConfirmation(t.Code) &&
            !ask(QStringLiteral("A test with this code is already exist. Do you want to change?"),
                 QStringLiteral("Change?")))
            return;
        if (auto p = m_catalogue.saveOneLine(t)) {
            showProblem(this, *p);
            return;
        }
        m_sno1->setText(QString::number(t.SNO));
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
    m_group->setRowCount(0);
}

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

void TestEntryScreen::deleteTest()
{
    auto* g = m_list;
    const QString code = cell(g, g->currentRow(), 1);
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
        if (auto p = m_catalogue.saveReportHeading(m_headId->text().toInt(), m_headName->text())) {
            showProblem(this, *p);
            return;
        }
        fillChoices();
        refreshHeadingTests();
    });
}

void TestEntryScreen::deleteReportHeading()
{
    guarded([&] {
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
        newHeading();
    });
}

void TestEntryScreen::refreshHeadingTests()
{
    const int hid = int(SelectedId(m_testHeading));
    auto fill = [](QListWidget* list, const QList<TestListRow>& rows) {
        list->clear();
        for (const TestListRow& r : rows) {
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
        if (auto p = m_catalogue.moveTest(code, direction, moved))
            showProblem(this, *p);
        if (moved)
            refreshPrintOrder(code);
    });
}

} // namespace wdx
