/*
 * Edits the list of hospital departments: an ID and name form above a grid of all departments,
 * with save, clear, delete, edit and print commands. DepartmentsService does the checks and
 * writes, and the screen keeps m_loadedId, the ID of the department whose row is shown, 0 meaning
 * the form describes a new one. Picking a row sets it, typing an ID by hand or clearing resets it,
 * and save() passes it to the service so the record can be told apart from a new one. Most steps
 * run inside guarded().
 */
#include "DepartmentsScreen.h"

#include "GridModel.h"
#include "PatientsScreens.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

DepartmentsScreen::DepartmentsScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_service(db, session)
{
    setWindowTitle(QStringLiteral("Departments"));
    setObjectName(QStringLiteral("Departments"));
    setProperty("opensMaximised", false);

    m_id = new QLineEdit;
    m_id->setObjectName(QStringLiteral("depId"));
    m_id->setMaximumWidth(110);
    // Only digits can be typed, so the ID reads as a number; an empty field gives 0.
    ApplyKeyFilter(m_id, KeyFilter::Digits);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("depName"));
    m_name->setProperty("enterCommand", QStringLiteral("save"));
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("Department ID:"), m_id);
    form->addRow(QStringLiteral("Department Name:"), m_name);
    auto* fields = new QGroupBox;
    fields->setLayout(form);

    m_save = commandButton(QStringLiteral("Save"), QStringLiteral("save"));
    m_clear = commandButton(QStringLiteral("Clear"), QStringLiteral("clear"));
    m_print = commandButton(QStringLiteral("Print"), QStringLiteral("print"));
    m_delete = commandButton(QStringLiteral("Delete"), QStringLiteral("delete"));
    m_close = commandButton(QStringLiteral("Close"), QStringLiteral("close"));
    m_edit = commandButton(QStringLiteral("Update the selected record"), QStringLiteral("edit"));
    auto* commands = commandRow({m_edit}, {m_save, m_clear, m_delete, m_print, m_close});

    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("grid"));
    // setupListGrid prepares the grid for showing the list.
    setupListGrid(m_grid);
    m_grid->setMinimumHeight(320);

    auto* panel = new QWidget;
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(fields);
    rows->addLayout(commands);
    rows->addWidget(m_grid, 1);
    placeCentred(this, panel, 640);

    connect(m_save, &QPushButton::clicked, this, &DepartmentsScreen::save);
    connect(m_clear, &QPushButton::clicked, this, &DepartmentsScreen::ClearAll);
    connect(m_delete, &QPushButton::clicked, this, &DepartmentsScreen::remove);
    connect(m_edit, &QPushButton::clicked, this, &DepartmentsScreen::editSelected);
    connect(m_print, &QPushButton::clicked, this, &DepartmentsScreen::print);
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);
    connect(m_grid, &QTableView::doubleClicked, this, &DepartmentsScreen::editSelected);
    // A number typed by hand starts a new department under that number.
    connect(m_id, &QLineEdit::textEdited, this, [this] { m_loadedId = 0; });
    applyFormBehaviour(this);
    // This first clear also applies the rights to the buttons and fills the grid.
    ClearAll();
}

void DepartmentsScreen::applyRights()
{
    const RightsTable& r = session().Rights;
    m_save->setEnabled(r.has(MasterRights::Section, Flag::RSav));
    m_delete->setEnabled(r.has(MasterRights::Section, Flag::Rdlt));
    m_edit->setEnabled(r.has(MasterRights::Section, Flag::REDT));
    m_print->setEnabled(r.has(MasterRights::Section, Flag::RRPt));
}

void DepartmentsScreen::fillList()
{
    const ListQuery q = DepartmentsService::listQuery();
    FillGrid(db(), q.sql, q.params, m_grid);
    setColumnTwips(m_grid, {1000, 7240});
}

void DepartmentsScreen::ClearAll()
{
    guarded([&] {
        m_loadedId = 0;
        m_name->clear();
        // The proposed next number goes into the ID field, so saving straight away creates a new
        // department under it.
        m_id->setText(QString::number(m_service.proposedNumber()));
        applyRights();
        fillList();
    });
    // Focus moves to the name even when the work inside guarded() fails.
    m_name->setFocus();
}

void DepartmentsScreen::save()
{
    Department d{m_id->text().toLongLong(), m_name->text()};
    guarded([&] {
        // Any problem from the service is shown and leaves the form and m_loadedId unchanged.
        if (auto problem = m_service.save(d, m_loadedId)) {
            showProblem(this, *problem);
            return;
        }
        // The row just written is now the one on screen: saving again renames it.
        m_loadedId = d.id;
        // The ID and name are written back into the form from d.
        m_id->setText(QString::number(d.id));
        m_name->setText(d.name);
        fillList();
    });
}

void DepartmentsScreen::editSelected()
{
    // Double-clicking also goes through here, so without the edit right neither the button nor the
    // grid loads a row.
    if (!session().Rights.has(MasterRights::Section, Flag::REDT))
        return;
    const int row = selectedRow(m_grid);
    auto* model = qobject_cast<GridModel*>(m_grid->model());
    if (row < 0 || !model)
        return;
    // Column 0 of the grid holds the department ID and column 1 the name.
    m_loadedId = model->value(row, 0).toLongLong();
    m_id->setText(QString::number(m_loadedId));
    m_name->setText(model->value(row, 1).toString());
    m_name->setFocus();
}

void DepartmentsScreen::remove()
{
    const int row = selectedRow(m_grid);
    auto* model = qobject_cast<GridModel*>(m_grid->model());
    if (row < 0 || !model)
        return;
    const qint64 id = model->value(row, 0).toLongLong();
    guarded([&] {
        // The service check runs before the question, so a department that may not be deleted is
        // refused without asking.
        if (auto problem = m_service.checkRemove(id)) {
            showProblem(this, *problem);
            return;
        }
        if (!Prompt::current().ask(QStringLiteral("Do you want to delete this record?"),
                                   QStringLiteral("Delete")))
            return;
        if (auto problem = m_service.remove(id)) {
            showProblem(this, *problem);
            return;
        }
        // If the deleted department was the one in the form, the next save creates a new row
        // rather than renaming one that is gone.
        if (id == m_loadedId)
            m_loadedId = 0;
        fillList();
    });
}

void DepartmentsScreen::print()
{
    // The report uses the same list query as the grid, so it prints the rows the grid shows.
    showMasterListReport(this, QStringLiteral("rptDepartments"), DepartmentsService::listQuery());
}

} // namespace wdx
