/*
 * Finds an employee by name, contact, address, department, category and designation, and hands the
 * chosen EID back. Each edit or list change calls runSearch, which builds parameterised SQL
 * through StaffService::searchSql and refills the result grid. A category change first refills the
 * designation list under a signal blocker, so that change runs one search, not two. Insert, a
 * double-click, or Enter in the grid reads column 0 of the current row, closes the screen, then
 * emits inserted with that id.
 */
#include "EmployeeSearchScreen.h"

#include "GridModel.h"
#include "Routines.h"
#include "StaffService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

namespace {
// Enter in the result grid acts as "Insert".
class GridKeys : public QObject {
public:
    // The button is not owned here; the filter is parented to the screen, so both are deleted
    // together.
    GridKeys(QObject* parent, QPushButton* insert) : QObject(parent), m_insert(insert) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Both Return and the keypad Enter are consumed, so the grid does not move its current
            // row. Every other key passes through to the grid.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_insert->click();
                return true;
            }
        }
        return false;
    }

private:
    QPushButton* m_insert;
};
} // namespace

EmployeeSearchScreen::EmployeeSearchScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent)
{
    setWindowTitle(QStringLiteral("Employee Search"));
    setObjectName(QStringLiteral("EmployeeSearch"));
    setProperty("opensMaximised", false);
    resize(980, 560);

    auto* filters = new QFormLayout;
    filters->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto makeEdit = [](const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(QLatin1String(name));
        ApplyKeyFilter(e, KeyFilter::SafeTextSlash);
        return e;
    };
    auto makeList = [](const char* name) {
        auto* c = new QComboBox;
        c->setObjectName(QLatin1String(name));
        c->setMinimumContentsLength(18);
        return c;
    };
    m_name = makeEdit("Name");
    m_contact = makeEdit("Contact");
    m_address = makeEdit("Address");
    m_department = makeList("Department");
    m_category = makeList("Category");
    m_designation = makeList("Designation");
    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("Name:"), m_name);
    left->addRow(QStringLiteral("Contact #:"), m_contact);
    left->addRow(QStringLiteral("Address:"), m_address);
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("Department:"), m_department);
    right->addRow(QStringLiteral("Staff Category:"), m_category);
    right->addRow(QStringLiteral("Desgnation:"), m_designation);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addSpacing(20);
    top->addLayout(right, 1);

    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("Results"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One selected row at a time, so the current index names a single employee for insert().
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_insert = new QPushButton(QStringLiteral("Insert"));
    m_insert->setObjectName(QStringLiteral("Insert"));
    m_close = new QPushButton(QStringLiteral("Close"));
    m_close->setObjectName(QStringLiteral("Close"));
    auto* commands = commandRow({}, {m_insert, m_close});

    auto* rows = new QVBoxLayout(this);
    rows->addLayout(top);
    rows->addWidget(m_grid, 1);
    rows->addLayout(commands);

    for (QLineEdit* e : {m_name, m_contact, m_address}) {
        // The search reruns on every keystroke.
        connect(e, &QLineEdit::textChanged, this, &EmployeeSearchScreen::runSearch);
        // Enter in a text box goes to the results.
        connect(e, &QLineEdit::returnPressed, m_grid, [this] { m_grid->setFocus(); });
    }
    m_grid->installEventFilter(new GridKeys(this, m_insert));
    connect(m_grid, &QTableView::doubleClicked, this, &EmployeeSearchScreen::insert);
    connect(m_insert, &QPushButton::clicked, this, &EmployeeSearchScreen::insert);
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);

    // The lists are filled before any currentIndexChanged connection exists, so filling them
    // starts no search. The single runSearch at the end covers the initial state.
    guarded([&] {
        FillList(db, QStringLiteral("Select DepID, DepName from Departments order by DepID"), {},
                 m_department, true, true);
        const QSignalBlocker quiet(m_category);
        FillList(db, QStringLiteral("Select CID, CategName from StaffCateg order by CID"), {},
                 m_category, true, true);
        // Designations depend on the selected category, so they must be filled after the category
        // list.
        fillDesignations();
    });
    connect(m_department, &QComboBox::currentIndexChanged, this, &EmployeeSearchScreen::runSearch);
    // The designation list is refilled first with its signals blocked, so this handler runs
    // exactly one search with the new category and designation.
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] {
        guarded([&] { fillDesignations(); });
        runSearch();
    });
    connect(m_designation, &QComboBox::currentIndexChanged, this, &EmployeeSearchScreen::runSearch);
    runSearch();
}

void EmployeeSearchScreen::fillDesignations()
{
    // Blocks the designation's currentIndexChanged while it is refilled, so runSearch cannot run
    // against a half-filled list.
    const QSignalBlocker block(m_designation);
    FillList(
        db(),
        QStringLiteral("Select DgID, Designation from Designations where CID = ? order by DgID"),
        {SelectedId(m_category)}, m_designation, true, true);
}

void EmployeeSearchScreen::runSearch()
{
    // All six filters are collected each time. How blanks and unselected ids narrow the search is
    // decided by searchSql.
    StaffSearchFilter f;
    f.name = m_name->text();
    f.contact = m_contact->text();
    f.address = m_address->text();
    f.depId = SelectedId(m_department);
    f.cid = SelectedId(m_category);
    f.dgId = SelectedId(m_designation);
    QVariantList params;
    const QString sql = StaffService::searchSql(f, &params);
    // Only the grid fill runs under guarded; the SQL is built beforehand.
    guarded([&] { FillGrid(db(), sql, params, m_grid); });
}

int EmployeeSearchScreen::resultCount() const
{
    // Gives 0 before the first search sets a model.
    return m_grid->model() ? m_grid->model()->rowCount() : 0;
}

void EmployeeSearchScreen::insert()
{
    // If there is no GridModel or no current row, insert does nothing and the screen stays open.
    auto* model = qobject_cast<GridModel*>(m_grid->model());
    const QModelIndex current = m_grid->currentIndex();
    if (!model || !current.isValid())
        return;
    // The EID is read before closeScreen, so closing cannot affect the value that is emitted.
    const qint64 eid = model->value(current.row(), 0).toLongLong();
    closeScreen();
    emit inserted(eid);
}

} // namespace wdx
