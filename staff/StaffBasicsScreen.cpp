/*
 * Maintains the four staff lookup lists, staff categories, duty types, staff types and
 * designations, on one tab each. Each tab has a form over a grid. The tab index is cast to
 * StaffBasicsService::Page, so the tab order must match the service's page order. m_loaded holds,
 * per page, the id of the record loaded from the grid, where 0 means a new record. save, remove
 * and the proposed ids all go through m_service. After each change, refresh reloads every grid and
 * both category lists while keeping the current selections. Save, Clear and Delete, and loading a
 * row, need the rights checked in allowed.
 */
#include "StaffBasicsScreen.h"

#include "GridModel.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "Session.h"
#include "StaffReports.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

namespace {

// Rights section checked by allowed.
constexpr int Section = 9;

// Id boxes are read-only: the id is either proposed by the service or taken from a loaded row,
// never typed.
QLineEdit* idBox(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setMaximumWidth(90);
    return e;
}

QLineEdit* nameBox(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    ApplyKeyFilter(e, KeyFilter::SafeTextSlash);
    return e;
}

QComboBox* listBox(const QString& name)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    return c;
}

// An id not in the list gives index -1, which leaves the combo with no selection.
void selectId(QComboBox* list, qint64 id)
{
    list->setCurrentIndex(list->findData(id));
}

} // namespace

StaffBasicsScreen::StaffBasicsScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_service(db, session)
{
    setWindowTitle(QStringLiteral("Staff Basics"));
    setObjectName(QStringLiteral("StaffBasics"));
    setProperty("opensMaximised", false);
    // 8500 x 12300 twips.
    resize(567, 820);

    m_tabs = new QTabWidget;
    // Builds tab index as the form above a grid. Double-clicking a grid row loads it through
    // loadRow, and the grid is stored by index so the page number finds it later.
    auto page = [&](int index, const QString& title, QFormLayout* form) {
        auto* w = new QWidget;
        auto* rows = new QVBoxLayout(w);
        form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows->addLayout(form);
        auto* g = new QTableView;
        g->setObjectName(QStringLiteral("Grid%1").arg(index));
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->horizontalHeader()->setStretchLastSection(true);
        rows->addWidget(g, 1);
        connect(g, &QTableView::doubleClicked, this,
                [this](const QModelIndex& i) { loadRow(i.row()); });
        m_grids[index] = g;
        m_tabs->addTab(w, title);
    };

    auto* f0 = new QFormLayout;
    m_ids[0] = idBox(QStringLiteral("CID"));
    m_categName = nameBox(QStringLiteral("CategName"));
    f0->addRow(QStringLiteral("Category ID:"), m_ids[0]);
    f0->addRow(QStringLiteral("Category Name:"), m_categName);
    page(0, QStringLiteral("Staff Category"), f0);

    auto* f1 = new QFormLayout;
    m_ids[1] = idBox(QStringLiteral("DtyID"));
    m_dutyName = nameBox(QStringLiteral("DutyName"));
    f1->addRow(QStringLiteral("Type ID:"), m_ids[1]);
    f1->addRow(QStringLiteral("Duty Type :"), m_dutyName);
    page(1, QStringLiteral("Duty Type"), f1);

    auto* f2 = new QFormLayout;
    m_ids[2] = idBox(QStringLiteral("TypID"));
    m_typeCategory = listBox(QStringLiteral("TypeCategory"));
    m_typeName = nameBox(QStringLiteral("TypeName"));
    f2->addRow(QStringLiteral("Type ID:"), m_ids[2]);
    f2->addRow(QStringLiteral("Category:"), m_typeCategory);
    f2->addRow(QStringLiteral("Staff Type :"), m_typeName);
    page(2, QStringLiteral("Staff Type"), f2);

    auto* f3 = new QFormLayout;
    m_ids[3] = idBox(QStringLiteral("DgID"));
    m_desigCategory = listBox(QStringLiteral("DesigCategory"));
    m_desigType = listBox(QStringLiteral("DesigType"));
    m_designation = nameBox(QStringLiteral("Designation"));
    f3->addRow(QStringLiteral("Designation ID:"), m_ids[3]);
    f3->addRow(QStringLiteral("Staff Category:"), m_desigCategory);
    f3->addRow(QStringLiteral("Staff Type:"), m_desigType);
    f3->addRow(QStringLiteral("Designation:"), m_designation);
    page(3, QStringLiteral("Designations"), f3);

    // Auto-default is off, so Enter in a field does not press Save or another command.
    auto command = [](const QString& caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        return b;
    };
    m_save = command(QStringLiteral("Save"));
    m_clear = command(QStringLiteral("Clear"));
    m_delete = command(QStringLiteral("Delete"));
    m_print = command(QStringLiteral("Print"));
    m_close = command(QStringLiteral("Close"));
    auto* commands = commandRow({m_save, m_clear, m_delete, m_print}, {m_close});

    auto* rows = new QVBoxLayout(this);
    rows->addWidget(m_tabs, 1);
    rows->addLayout(commands);

    connect(m_save, &QPushButton::clicked, this, &StaffBasicsScreen::save);
    connect(m_clear, &QPushButton::clicked, this, &StaffBasicsScreen::clear);
    connect(m_delete, &QPushButton::clicked, this, &StaffBasicsScreen::remove);
    connect(m_print, &QPushButton::clicked, this, &StaffBasicsScreen::print);
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);
    // Picking a designation's category refills the staff types for that category.
    connect(m_desigCategory, &QComboBox::currentIndexChanged, this,
            [this] { guarded([&] { fillTypeLists(); }); });
    // Changing tabs clears the new tab's form, so a record loaded on one page is never saved from
    // another.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { clear(); });

    // Without the rights, Print and Close remain usable, but nothing can be changed.
    const bool open = allowed();
    for (QPushButton* b : {m_save, m_clear, m_delete})
        b->setEnabled(open);
    applyFormBehaviour(this);
    refresh();
}

void StaffBasicsScreen::showEvent(QShowEvent* event)
{
    // The page is applied on the first show only. Later shows keep whatever tab the user is on.
    Screen::showEvent(event);
    // A screen opened for a missing list starts on that list's page.
    if (!m_pageApplied) {
        m_pageApplied = true;
        const QVariant p = property("page");
        if (p.isValid())
            setPage(p.toInt());
    }
}

bool StaffBasicsScreen::allowed() const
{
    return session().Rights.has(Section, Flag::RA);
}

StaffBasicsService::Page StaffBasicsScreen::current() const
{
    // Clamped to 0..3, so an index of -1 (no tab) reads as page 0.
    return static_cast<StaffBasicsService::Page>(qBound(0, m_tabs->currentIndex(), 3));
}

void StaffBasicsScreen::setPage(int page)
{
    m_tabs->setCurrentIndex(qBound(0, page, 3));
}

int StaffBasicsScreen::page() const
{
    return m_tabs->currentIndex();
}

void StaffBasicsScreen::fillTypeLists()
{
    FillList(db(),
             QStringLiteral("Select TypID, TypeName from StaffType where CID = ? order by TypID"),
             {SelectedId(m_desigCategory)}, m_desigType, true, false);
}

// The current selections are read before the lists are refilled and restored afterwards by id, so
// a refresh after saving does not lose the user's choices.
void StaffBasicsScreen::refresh()
{
    guarded([&] {
        for (int p = 0; p < 4; ++p)
            FillGrid(db(), StaffBasicsService::gridSql(StaffBasicsService::Page(p)), {},
                     m_grids[p]);
        const qint64 typeCategory = SelectedId(m_typeCategory);
        const qint64 desigCategory = SelectedId(m_desigCategory);
        const qint64 desigType = SelectedId(m_desigType);
        const QString categories =
            QStringLiteral("Select CID, CategName from StaffCateg order by CID");
        FillList(db(), categories, {}, m_typeCategory, true, false);
        {
            // Signals are blocked so refilling the category list does not run fillTypeLists with a
            // half-restored selection. The type list is rebuilt once below, after the category is
            // restored.
            const QSignalBlocker quiet(m_desigCategory);
            FillList(db(), categories, {}, m_desigCategory, true, false);
        }
        if (typeCategory > 0)
            selectId(m_typeCategory, typeCategory);
        if (desigCategory > 0)
            selectId(m_desigCategory, desigCategory);
        fillTypeLists();
        if (desigType > 0)
            selectId(m_desigType, desigType);
        // Pages with a record loaded keep that record's id. The others show the next id the
        // service would use.
        for (int p = 0; p < 4; ++p)
            if (m_loaded[p] == 0)
                m_ids[p]->setText(
                    QString::number(m_service.proposedId(StaffBasicsService::Page(p))));
    });
}

void StaffBasicsScreen::clear()
{
    const int p = current();
    // Setting 0 makes the next save on this page insert a new record.
    m_loaded[p] = 0;
    switch (p) {
    case 0:
        m_categName->clear();
        break;
    case 1:
        m_dutyName->clear();
        break;
    case 2:
        m_typeName->clear();
        break;
    default:
        m_designation->clear();
        break;
    }
    guarded([&] { m_ids[p]->setText(QString::number(m_service.proposedId(current()))); });
}

void StaffBasicsScreen::loadRow(int row)
{
    if (!allowed())
        return;
    const int p = current();
    auto* model = qobject_cast<GridModel*>(m_grids[p]->model());
    // Ignores a row outside the grid's model or a grid with no GridModel.
    if (!model || row < 0 || row >= model->rowCount())
        return;
    // Columns follow StaffBasicsService::gridSql: 0 is the id and 1 the name. Staff types have the
    // category id in column 2. Designations have the category id in column 2 and the type id in
    // column 4.
    const qint64 id = model->value(row, 0).toLongLong();
    m_loaded[p] = id;
    m_ids[p]->setText(QString::number(id));
    const QString name = model->value(row, 1).toString();
    guarded([&] {
        switch (p) {
        case 0:
            m_categName->setText(name);
            break;
        case 1:
            m_dutyName->setText(name);
            break;
        case 2:
            m_typeName->setText(name);
            selectId(m_typeCategory, model->value(row, 2).toLongLong());
            break;
        default:
            m_designation->setText(name);
            selectId(m_desigCategory, model->value(row, 2).toLongLong());
            // The type list has to hold the types of the chosen category before the designation's
            // type can be selected in it.
            fillTypeLists();
            selectId(m_desigType, model->value(row, 4).toLongLong());
            break;
        }
    });
}

void StaffBasicsScreen::save()
{
    if (!allowed())
        return;
    const int p = current();
    std::optional<Problem> problem;
    // The id goes in by reference. The service sets it to the new id when it inserts.
    qint64 id = m_loaded[p];
    const bool ok = guarded([&] {
        switch (p) {
        case 0:
            problem = m_service.saveCategory(id, m_categName->text());
            break;
        case 1:
            problem = m_service.saveDutyType(id, m_dutyName->text());
            break;
        case 2:
            problem = m_service.saveStaffType(id, SelectedId(m_typeCategory), m_typeName->text());
            break;
        default:
            problem = m_service.saveDesignation(id, SelectedId(m_desigCategory),
                                                SelectedId(m_desigType), m_designation->text());
            break;
        }
    });
    if (!ok)
        return;
    if (problem) {
        // A designation needs its category and type first: go to their pages.
        if (problem->field == QLatin1String("DesigCategory"))
            setPage(0);
        else if (problem->field == QLatin1String("DesigType"))
            setPage(2);
        showProblem(this, *problem);
        return;
    }
    // After a save the page counts as loaded with that id, so saving again updates the same
    // record.
    m_loaded[p] = id;
    m_ids[p]->setText(QString::number(id));
    refresh();
}

void StaffBasicsScreen::remove()
{
    if (!allowed())
        return;
    const int p = current();
    // Deletes the row selected in the grid, which may differ from the record loaded in the form.
    auto* model = qobject_cast<GridModel*>(m_grids[p]->model());
    const QModelIndex index = m_grids[p]->currentIndex();
    if (!model || !index.isValid())
        return;
    const qint64 id = model->value(index.row(), 0).toLongLong();
    if (!Prompt::current().ask(QStringLiteral("Do you want to delete this record?"),
                               QStringLiteral("Delete"), true))
        return;
    std::optional<Problem> problem;
    if (!guarded([&] { problem = m_service.remove(current(), id); }))
        return;
    if (problem) {
        showProblem(this, *problem);
        return;
    }
    // If the deleted record was the one in the form, the page goes back to new-record mode.
    if (m_loaded[p] == id)
        m_loaded[p] = 0;
    clear();
    refresh();
}

void StaffBasicsScreen::print()
{
    const StaffBasicsService::Page p = current();
    try {
        auto pages =
            std::make_shared<const ReportPages>(PrepareStaffBasicsList(db(), session(), p));
        // The preview is parented to the screen's grandparent, because this screen is closed
        // before the preview opens.
        QWidget* owner = parentWidget() ? parentWidget()->parentWidget() : nullptr;
        closeScreen();
        PreviewReport(pages, session().DefaultPrinterName, owner)->open();
    } catch (const ReportError& e) {
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Print")));
    } catch (const DbError& e) {
        showDatabaseError(e.text());
    }
}

} // namespace wdx
