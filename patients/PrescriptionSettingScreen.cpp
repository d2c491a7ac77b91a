/*
 * Maintains four prescription code lists, each on its own tab with serial, code and text fields,
 * four commands and a grid of saved entries. Every command takes its tab's CodeList and reaches
 * that tab's widgets through m_pages, indexed by the enum's integer value, so all four tabs share
 * one set of methods. Reads and writes go through the PrescriptionSettings member; the screen only
 * moves text between the fields and the grid and shows any Problem it returns. The constructor
 * builds every page before priming any, because startNew and reload read the page widgets.
 */
#include "PrescriptionSettingScreen.h"

#include "GridModel.h"
#include "Prompt.h"
#include "Routines.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

namespace {

// These are the lists in the order the constructor primes them, one for each of the four Page
// slots in m_pages.
constexpr CodeList kLists[] = {CodeList::Medicine, CodeList::Timings, CodeList::Prevention,
                               CodeList::Advice};

} // namespace

PrescriptionSettingScreen::PrescriptionSettingScreen(Database& db, Session& session,
                                                     QWidget* parent)
    : Screen(db, session, parent), m_settings(db, session)
{
    setWindowTitle(QStringLiteral("Prescription Setting"));
    setObjectName(QStringLiteral("PrescriptionSetting"));
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->addTab(buildPage(CodeList::Medicine, QStringLiteral("Name:")),
                   QStringLiteral("Medicine"));
    m_tabs->addTab(buildPage(CodeList::Timings, QStringLiteral("Timing:")),
                   QStringLiteral("Timings"));
    m_tabs->addTab(buildPage(CodeList::Prevention, QStringLiteral("Prevention:")),
                   QStringLiteral("Prevntion"));
    m_tabs->addTab(buildPage(CodeList::Advice, QStringLiteral("Advice:")),
                   QStringLiteral("Advice"));
    auto* close = commandButton(QStringLiteral("Close"), QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addWidget(m_tabs, 1);
    outer->addLayout(commandRow({}, {close}));
    applyFormBehaviour(this);
    // Runs only after all four pages exist: each tab gets its next serial and its grid filled from
    // the database.
    for (CodeList l : kLists) {
        startNew(l);
        reload(l);
    }
}

QWidget* PrescriptionSettingScreen::buildPage(CodeList list, const QString& textCaption)
{
    // The slot is picked by the enum's integer value, so each list needs a distinct value below
    // four to land in m_pages.
    Page& p = m_pages[static_cast<int>(list)];
    auto* w = new QWidget;
    p.sno = new QLineEdit;
    p.sno->setObjectName(QStringLiteral("SNo"));
    // The serial is shown, never typed; only startNew, save and loadSelected set it.
    p.sno->setReadOnly(true);
    p.sno->setFocusPolicy(Qt::NoFocus);
    p.sno->setMaximumWidth(90);
    p.code = new QLineEdit;
    p.code->setObjectName(QStringLiteral("Code"));
    p.code->setMaximumWidth(160);
    // A code never holds a blank.
    p.code->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\S*")), p.code));
    p.text = new QLineEdit;
    p.text->setObjectName(QStringLiteral("Text"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("S.No:"), p.sno);
    form->addRow(QStringLiteral("Code:"), p.code);
    form->addRow(textCaption, p.text);
    p.save = commandButton(QStringLiteral("Save"), QStringLiteral("save"));
    p.fresh = commandButton(QStringLiteral("New"), QStringLiteral("new"));
    p.remove = commandButton(QStringLiteral("Delete"), QStringLiteral("delete"));
    p.update =
        commandButton(QStringLiteral("Update the selected record"), QStringLiteral("update"));
    p.list = listGrid(QStringLiteral("list"));
    auto* v = new QVBoxLayout(w);
    v->addLayout(form);
    v->addLayout(commandRow({p.save, p.fresh, p.remove, p.update}, {}));
    v->addWidget(p.list, 1);
    // Buttons are enabled once, at build time, from the settings' rights. Of the commands, only
    // loadSelected checks its right again when clicked.
    p.save->setEnabled(m_settings.canSave());
    p.remove->setEnabled(m_settings.canDelete());
    p.update->setEnabled(m_settings.canUpdate());
    // Each lambda captures its own list, so one member function serves the same button on every
    // tab.
    connect(p.save, &QPushButton::clicked, this, [this, list] { save(list); });
    connect(p.fresh, &QPushButton::clicked, this, [this, list] { startNew(list); });
    connect(p.remove, &QPushButton::clicked, this, [this, list] { remove(list); });
    // The update button only copies the selected row into the fields; nothing is written until
    // Save is pressed.
    connect(p.update, &QPushButton::clicked, this, [this, list] { loadSelected(list); });
    return w;
}

void PrescriptionSettingScreen::reload(CodeList list)
{
    const Page& p = page(list);
    guarded([&] {
        const ListQuery q = PrescriptionSettings::listQuery(list);
        FillGrid(db(), q.sql, q.params, p.list);
        // Widths are in twips for the serial, code and text columns, in that order.
        setColumnTwips(p.list, {600, 1000, 5000});
    });
}

void PrescriptionSettingScreen::startNew(CodeList list)
{
    const Page& p = page(list);
    // The serial shown is only a proposal; save reports the serial that was actually stored.
    guarded([&] { p.sno->setText(QString::number(m_settings.nextSerial(list))); });
    p.code->clear();
    p.text->clear();
    // Focus goes back to Code so the next entry can be typed at once.
    p.code->setFocus();
}

void PrescriptionSettingScreen::save(CodeList list)
{
    const Page& p = page(list);
    guarded([&] {
        qint64 serial = 0;
        // On a Problem, the field it names gets focus: "Code" picks the code box, and any other
        // name picks the text box. The serial and grid are left unchanged.
        if (const auto problem = m_settings.save(list, p.code->text(), p.text->text(), &serial)) {
            Prompt::current().show(*problem);
            QLineEdit* field = problem->field == QLatin1String("Code") ? p.code : p.text;
            field->setFocus();
            return;
        }
        // Shows the serial that save returned, which replaces the one startNew proposed.
        p.sno->setText(QString::number(serial));
        reload(list);
    });
}

void PrescriptionSettingScreen::remove(CodeList list)
{
    const Page& p = page(list);
    const int row = selectedRow(p.list);
    auto* model = qobject_cast<GridModel*>(p.list->model());
    // With no model, no rows or no selection, nothing happens and no question is asked.
    if (!model || model->rowCount() == 0 || row < 0)
        return;
    if (!Prompt::current().ask(PrescriptionSettings::deleteQuestion(list), QStringLiteral("Delete"),
                               true))
        return;
    guarded([&] {
        // The entry is removed by its code, read from grid column 1. On a refusal the Problem is
        // shown and the grid and fields stay as they were.
        if (const auto problem = m_settings.remove(list, model->value(row, 1).toString()))
            return Prompt::current().show(*problem);
        reload(list);
        // After a delete the fields are cleared and given a fresh serial.
        startNew(list);
    });
}

void PrescriptionSettingScreen::loadSelected(CodeList list)
{
    // The update right is checked again at click time, in addition to the button's enabled state.
    if (!m_settings.canUpdate())
        return showProblem(this, Problem::permissionDenied());
    const Page& p = page(list);
    const int row = selectedRow(p.list);
    auto* model = qobject_cast<GridModel*>(p.list->model());
    if (!model || row < 0)
        return;
    // Grid columns 0, 1 and 2 feed the serial, code and text fields, the same three columns reload
    // sizes.
    p.sno->setText(model->value(row, 0).toString());
    p.code->setText(model->value(row, 1).toString());
    p.text->setText(model->value(row, 2).toString());
}

} // namespace wdx
