/*
 * Builds a three-page screen over Generics: one page maintains generic names, one allots a chosen
 * generic to items, and one searches items by code, name or formula. Each handler asks Generics
 * for a ListQuery or a Problem and runs the work inside guarded; fill runs a query into a grid and
 * returns its row count. Any change to the generic names refreshes both the names grid and the
 * page-two drop-down, and allotting refreshes both item grids, so the pages stay in step with the
 * database.
 */
#include "GenericsScreen.h"

#include "GridModel.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

GenericsScreen::GenericsScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_generics(db, session)
{
    setWindowTitle(QStringLiteral("Generics"));
    setObjectName(QStringLiteral("Generics"));
    auto text = [](const QString& name) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        ApplyKeyFilter(e, KeyFilter::SafeText);
        return e;
    };
    // Page "Generic Name List".
    m_gid = text(QStringLiteral("txtGID"));
    // The GID cannot be typed: it comes from nextGid in ClearAll or from a double-click on a row
    // of the names grid.
    m_gid->setReadOnly(true);
    m_gname = text(QStringLiteral("txtGName"));
    auto* save = commandButton(QStringLiteral("Save"), QStringLiteral("save"));
    auto* clear = commandButton(QStringLiteral("Clear"), QStringLiteral("clear"));
    auto* remove = commandButton(QStringLiteral("Delete"), QStringLiteral("delete"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("GID #"), m_gid);
    form->addRow(QStringLiteral("Generic Name"), m_gname);
    form->addRow(commandRow({}, {save, clear, remove}));
    auto* frame = new QGroupBox(QStringLiteral("Add Generic Name /Product Formula"));
    frame->setLayout(form);
    m_gridSearch = text(QStringLiteral("txtGridSearch"));
    m_names = listGrid(QStringLiteral("names"));
    auto* page1 = new QWidget;
    auto* rows1 = new QVBoxLayout(page1);
    rows1->addWidget(frame);
    rows1->addWidget(m_gridSearch);
    rows1->addWidget(m_names, 1);

    // Page "Allot Generic Name to Items".
    m_genericList = new QComboBox;
    m_genericList->setObjectName(QStringLiteral("cmbGeneric"));
    m_nameSearch = text(QStringLiteral("txtGenericSearch"));
    m_byCode = new QRadioButton(QStringLiteral("Code"));
    auto* byName = new QRadioButton(QStringLiteral("Item Name"));
    byName->setChecked(true);
    m_itemSearch = text(QStringLiteral("txtItemSearch"));
    m_items = listGrid(QStringLiteral("items"));
    m_allotted = listGrid(QStringLiteral("allotted"));
    m_records = new QLabel;
    auto* add = commandButton(QStringLiteral("Add"), QStringLiteral("add"));
    auto* top = new QFormLayout;
    auto* g = new QHBoxLayout;
    g->addWidget(m_genericList, 1);
    g->addWidget(new QLabel(QStringLiteral("Search:")));
    g->addWidget(m_nameSearch);
    top->addRow(QStringLiteral("G.Name:"), g);
    auto* by = new QHBoxLayout;
    by->addWidget(m_byCode);
    by->addWidget(byName);
    by->addWidget(m_itemSearch, 1);
    top->addRow(QStringLiteral("Search by:"), by);
    auto* grids = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(m_items, 1);
    left->addWidget(m_records);
    grids->addLayout(left, 1);
    grids->addWidget(m_allotted, 1);
    auto* page2 = new QWidget;
    auto* rows2 = new QVBoxLayout(page2);
    rows2->addLayout(top);
    rows2->addLayout(grids, 1);
    rows2->addLayout(commandRow({add}, {}));

    // Page "Search".
    m_searchByCode = new QRadioButton(QStringLiteral("Code"));
    auto* searchByName = new QRadioButton(QStringLiteral("Name"));
    searchByName->setChecked(true);
    m_searchText = text(QStringLiteral("txtSearchText"));
    m_found = listGrid(QStringLiteral("found"));
    m_total = new QLabel;
    m_formula = text(QStringLiteral("txtFormula"));
    m_formulaItems = listGrid(QStringLiteral("formulaItems"));
    m_formulaTotal = new QLabel;
    auto* s1 = new QFormLayout;
    auto* sb = new QHBoxLayout;
    sb->addWidget(m_searchByCode);
    sb->addWidget(searchByName);
    sb->addWidget(m_searchText, 1);
    s1->addRow(QStringLiteral("Item Search"), sb);
    auto* page3 = new QWidget;
    auto* rows3 = new QVBoxLayout(page3);
    rows3->addLayout(s1);
    rows3->addWidget(m_found, 1);
    rows3->addWidget(m_total);
    auto* s2 = new QFormLayout;
    s2->addRow(QStringLiteral("Formula /G.Name Search"), m_formula);
    rows3->addLayout(s2);
    rows3->addWidget(m_formulaItems, 1);
    rows3->addWidget(m_formulaTotal);

    auto* tabs = new QTabWidget;
    tabs->addTab(page1, QStringLiteral("Generic Name List"));
    tabs->addTab(page2, QStringLiteral("Allot Generic Name to Items"));
    tabs->addTab(page3, QStringLiteral("Search"));
    auto* close = commandButton(QStringLiteral("Close"), QStringLiteral("close"));
    auto* panel = new QWidget;
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(tabs, 1);
    rows->addLayout(commandRow({}, {close}));
    placeCentred(this, panel, 1000);
    applyFormBehaviour(this);

    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    connect(clear, &QPushButton::clicked, this, &GenericsScreen::ClearAll);
    connect(save, &QPushButton::clicked, this, [this] {
        // The text is copied into a local string because save takes it by reference and may
        // replace it with the GID actually stored.
        QString gid = m_gid->text();
        guarded([&] {
            if (auto p = m_generics.save(gid, m_gname->text())) {
                showProblem(this, *p);
                return;
            }
            // After a successful save both lists are refreshed; when save reports a problem,
            // nothing is reloaded.
            LoadGridGn();
            ListGenName();
        });
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // A non-numeric field converts to 0.
        const qint64 gid = m_gid->text().toLongLong();
        guarded([&] {
            // deleteRefusal is checked first so that confirmation is asked only for a generic name
            // that may be deleted; remove checks again before deleting.
            if (auto p = m_generics.deleteRefusal(gid)) {
                showProblem(this, *p);
                return;
            }
            const Problem q = Generics::deleteQuestion();
            if (!Prompt::current().ask(q.text, q.title))
                return;
            if (auto p = m_generics.remove(gid))
                showProblem(this, *p);
            // The lists are refreshed and the form cleared even when remove reported a problem.
            LoadGridGn();
            ListGenName();
            ClearAll();
        });
    });
    connect(m_gridSearch, &QLineEdit::textEdited, this, &GenericsScreen::LoadGridGn);
    connect(m_names, &QTableView::doubleClicked, this, [this] {
        auto* model = qobject_cast<GridModel*>(m_names->model());
        const int row = selectedRow(m_names);
        if (!model || row < 0)
            return;
        // Columns 0 and 1 are GID and GName, in the order LoadGridGn selects them.
        m_gid->setText(model->value(row, 0).toString());
        m_gname->setText(model->value(row, 1).toString());
    });
    connect(m_nameSearch, &QLineEdit::textEdited, this, &GenericsScreen::ListGenName);
    // Choosing a generic refreshes both grids of page two: the items without it and the items
    // already allotted to it.
    connect(m_genericList, &QComboBox::activated, this, [this] {
        ListItems();
        ListItemsShort();
    });
    // Only typing refills the item list; switching between Code and Item Name takes effect with
    // the next edit.
    connect(m_itemSearch, &QLineEdit::textEdited, this, &GenericsScreen::ListItems);
    connect(add, &QPushButton::clicked, this, &GenericsScreen::allotSelected);
    connect(m_items, &QTableView::doubleClicked, this, &GenericsScreen::allotSelected);
    connect(m_searchText, &QLineEdit::textEdited, this, [this] {
        const int n =
            fill(m_found, m_generics.itemSearch(m_searchByCode->isChecked(), m_searchText->text()));
        m_total->setText(QStringLiteral("Total : ") + QString::number(n));
    });
    connect(m_found, &QTableView::clicked, this, [this] {
        auto* model = qobject_cast<GridModel*>(m_found->model());
        const int row = selectedRow(m_found);
        if (model && row >= 0)
            m_formula->setText(model->value(row, 3).toString());
        // setText does not emit textEdited, so it is emitted here to refill the formula grid. This
        // happens even when no row was selected.
        emit m_formula->textEdited(m_formula->text());
    });
    connect(m_formula, &QLineEdit::textEdited, this, [this] {
        const int n = fill(m_formulaItems, m_generics.formulaSearch(m_formula->text()));
        m_formulaTotal->setText(QStringLiteral("Total : ") + QString::number(n));
    });
    // The order matters: ClearAll proposes a GID and focuses the name, then the names grid and the
    // drop-down are filled with no filter.
    ClearAll();
    LoadGridGn();
    ListGenName();
}

int GenericsScreen::fill(QTableView* grid, const ListQuery& q)
{
    int n = 0;
    guarded([&] {
        // An empty query is replaced by one that returns no rows, so FillGrid still runs on the
        // grid.
        n = FillGrid(db(), q.sql.isEmpty() ? QStringLiteral("SELECT 1 WHERE 1 = 0") : q.sql,
                     q.params, grid);
    });
    // n stays 0 unless FillGrid returns a count inside guarded.
    return n;
}

void GenericsScreen::ClearAll()
{
    m_gname->clear();
    // A new GID is proposed each time the form is cleared, so a new name is saved under it unless
    // a row is picked from the grid.
    guarded([&] { m_gid->setText(QString::number(m_generics.nextGid())); });
    m_gname->setFocus();
}

void GenericsScreen::LoadGridGn()
{
    fill(m_names, m_generics.LoadGridGn(m_gridSearch->text()));
}

void GenericsScreen::ListGenName()
{
    guarded([&] {
        const auto q = m_generics.ListGenName(m_nameSearch->text());
        // A one- or two-character search yields no query, and the drop-down keeps its entries.
        if (!q)
            return;
        FillList(db(), q->sql, q->params, m_genericList, true, false);
    });
}

qint64 GenericsScreen::chosenGid() const
{
    return SelectedId(m_genericList);
}

void GenericsScreen::ListItems()
{
    const int n = fill(
        m_items, m_generics.ListItems(chosenGid(), m_byCode->isChecked(), m_itemSearch->text()));
    // The count is shown even for an empty search, as "Records : 0".
    m_records->setText(QStringLiteral("Records : ") + QString::number(n));
}

void GenericsScreen::ListItemsShort()
{
    fill(m_allotted, m_generics.ListItemsShort(chosenGid()));
}

void GenericsScreen::allotSelected()
{
    auto* model = qobject_cast<GridModel*>(m_items->model());
    const int row = selectedRow(m_items);
    // Nothing is allotted unless an item row is selected and a generic is chosen (an id of 0 means
    // none).
    if (!model || row < 0 || chosenGid() == 0)
        return;
    guarded([&] {
        // Column 0 is the item Code, following the column order of ListItems.
        if (auto p = m_generics.allot(model->value(row, 0).toString(), chosenGid())) {
            showProblem(this, *p);
            return;
        }
        // After allotting, the item leaves the left grid and appears in the right one, since
        // ListItems excludes items that already carry the chosen GID.
        ListItems();
        ListItemsShort();
    });
}

} // namespace wdx
