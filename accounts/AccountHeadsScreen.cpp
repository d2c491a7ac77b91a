/*
 * Maintains the chart of accounts through two tabs. On Accounts, a form saves, loads and deletes
 * an account title under a main head, while a grid lists the accounts of the head picked in the
 * chooser. On Sections, two grids show the accounts outside and inside the chosen section, and
 * arrow buttons move accounts between them. Every read and write goes through m_service, and each
 * change reloads the grids through showHead and showSection. m_loadedId ties the form to the
 * record last loaded or saved: editSelected and save set it, ClearAll and typing in Title ID reset
 * it to 0, and save passes it to the service.
 */
#include "AccountHeadsScreen.h"

#include "GridModel.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

namespace {

// Builds the grey italic hint label shown beside the head chooser; it is returned without a parent
// and takes one when added to a layout.
QLabel* note(const QString& text)
{
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("QLabel { color: #5a6b7d; font-style: italic; }"));
    return l;
}

// Reads one cell of the selected row as a 64-bit number. With no row selected, a model that is not
// a GridModel, or a cell that is not a number, it yields 0, which each caller treats as nothing to
// act on.
qint64 gridValue(QTableView* g, int column)
{
    const int row = selectedRow(g);
    auto* model = qobject_cast<GridModel*>(g->model());
    return row < 0 || !model ? 0 : model->value(row, column).toLongLong();
}

} // namespace

AccountHeadsScreen::AccountHeadsScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_service(db, session)
{
    setWindowTitle(QStringLiteral("Account Heads"));
    setObjectName(QStringLiteral("AccountHeads"));

    // Accounts page: the account's fields beside the main heads, then the accounts of a head.
    m_mainHead = new QComboBox;
    m_mainHead->setObjectName(QStringLiteral("mainHead"));
    m_titleId = new QLineEdit;
    m_titleId->setObjectName(QStringLiteral("titleId"));
    m_titleId->setMaximumWidth(100);
    ApplyKeyFilter(m_titleId, KeyFilter::Digits);
    m_subHead = new QLineEdit;
    m_subHead->setObjectName(QStringLiteral("subHead"));
    m_accType = new QLineEdit;
    m_accType->setObjectName(QStringLiteral("accType"));
    m_defaultValue = new QLineEdit;
    m_defaultValue->setObjectName(QStringLiteral("defaultValue"));
    m_defaultValue->setMaximumWidth(120);
    m_defaultValue->setProperty("enterCommand", QStringLiteral("save"));
    ApplyKeyFilter(m_defaultValue, KeyFilter::Digits);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(9);
    form->addRow(QStringLiteral("Main Head:"), m_mainHead);
    form->addRow(QStringLiteral("Title ID:"), m_titleId);
    form->addRow(QStringLiteral("Sub Head:"), m_subHead);
    form->addRow(QStringLiteral("Acc. Type"), m_accType);
    form->addRow(QStringLiteral("Default Value:"), m_defaultValue);
    auto* fields = new QGroupBox;
    fields->setLayout(form);

    m_headsGrid = listGrid(QStringLiteral("headsGrid"));
    m_headsGrid->setFixedWidth(260);
    auto* top = new QHBoxLayout;
    top->addWidget(fields, 1);
    top->addWidget(m_headsGrid);

    m_save = commandButton(QStringLiteral("Save"), QStringLiteral("save"));
    m_delete = commandButton(QStringLiteral("Delete"), QStringLiteral("delete"));
    m_clear = commandButton(QStringLiteral("Clear"), QStringLiteral("clear"));
    m_edit = commandButton(QStringLiteral("Edit"), QStringLiteral("edit"));
    m_close = commandButton(QStringLiteral("Close"), QStringLiteral("close"));
    auto* commands = commandRow({}, {m_save, m_edit, m_delete, m_clear});

    m_headChooser = new QComboBox;
    m_headChooser->setObjectName(QStringLiteral("headChooser"));
    m_headChooser->setMinimumWidth(180);
    m_accountsGrid = listGrid(QStringLiteral("accountsGrid"));
    m_accountsGrid->setMinimumHeight(260);
    auto* chooserRow = new QHBoxLayout;
    chooserRow->addWidget(new QLabel(QStringLiteral("Accounts of:")));
    chooserRow->addWidget(m_headChooser);
    chooserRow->addStretch();
    chooserRow->addWidget(note(QStringLiteral("Double Click any record to Edit or Delete")));

    auto* accountsPage = new QWidget;
    auto* accountsRows = new QVBoxLayout(accountsPage);
    accountsRows->addLayout(top);
    accountsRows->addLayout(commands);
    accountsRows->addLayout(chooserRow);
    accountsRows->addWidget(m_accountsGrid, 1);

    // Sections page: the accounts outside the section beside those in it.
    m_section = new QComboBox;
    m_section->setObjectName(QStringLiteral("section"));
    m_section->setMinimumWidth(220);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("search"));
    m_otherGrid = listGrid(QStringLiteral("otherGrid"));
    m_sectionGrid = listGrid(QStringLiteral("sectionGrid"));
    m_attach = commandButton(QStringLiteral(">"), QStringLiteral("attach"));
    m_attachAll = commandButton(QStringLiteral(">>"), QStringLiteral("attachAll"));
    m_detach = commandButton(QStringLiteral("<"), QStringLiteral("detach"));
    m_detachAll = commandButton(QStringLiteral("<<"), QStringLiteral("detachAll"));
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    // The four arrow buttons get the same fixed 56-pixel width, so the column between the two
    // grids stays narrow and even.
    for (QPushButton* b : {m_attach, m_attachAll, m_detach, m_detachAll}) {
        b->setMinimumWidth(56);
        b->setMaximumWidth(56);
        arrows->addWidget(b);
    }
    arrows->addStretch();
    auto* pick = new QFormLayout;
    pick->addRow(QStringLiteral("Select Section:"), m_section);
    pick->addRow(QStringLiteral("Search Title:"), m_search);
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Accounts")), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Accounts applied to this Section")), 0, 2);
    lists->addWidget(m_otherGrid, 1, 0);
    lists->addLayout(arrows, 1, 1);
    lists->addWidget(m_sectionGrid, 1, 2);
    auto* frame = new QGroupBox(QStringLiteral("Accounts Attachement"));
    auto* frameRows = new QVBoxLayout(frame);
    frameRows->addLayout(pick);
    frameRows->addLayout(lists, 1);
    auto* sectionsPage = new QWidget;
    auto* sectionRows = new QVBoxLayout(sectionsPage);
    sectionRows->addWidget(frame);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->addTab(accountsPage, QStringLiteral("Accounts"));
    m_tabs->addTab(sectionsPage, QStringLiteral("Sections"));

    auto* title = new QLabel(QStringLiteral("ACCOUNT HEADS"));
    title->setObjectName(QStringLiteral("heading"));
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("QLabel { color: #1f3a5f; padding: 4px; }"));
    auto* panel = new QWidget;
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(title);
    rows->addWidget(m_tabs);
    rows->addWidget(m_close, 0, Qt::AlignRight);
    placeCentred(this, panel, 980);

    connect(m_save, &QPushButton::clicked, this, &AccountHeadsScreen::save);
    connect(m_delete, &QPushButton::clicked, this, &AccountHeadsScreen::remove);
    connect(m_clear, &QPushButton::clicked, this, &AccountHeadsScreen::ClearAll);
    connect(m_edit, &QPushButton::clicked, this, &AccountHeadsScreen::editSelected);
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);
    // Double-clicking a row runs the same slot as the Edit button. editSelected checks the REDT
    // right itself because this connection does not pass through the button's enabled state.
    connect(m_accountsGrid, &QTableView::doubleClicked, this, &AccountHeadsScreen::editSelected);
    connect(m_headChooser, &QComboBox::currentIndexChanged, this, &AccountHeadsScreen::showHead);
    connect(m_section, &QComboBox::currentIndexChanged, this, &AccountHeadsScreen::showSection);
    // The section list and the search box both rerun showSection, so each keystroke reloads both
    // section grids.
    connect(m_search, &QLineEdit::textChanged, this, &AccountHeadsScreen::showSection);
    connect(m_attach, &QPushButton::clicked, this, &AccountHeadsScreen::attachSelected);
    connect(m_attachAll, &QPushButton::clicked, this, &AccountHeadsScreen::attachAll);
    connect(m_detach, &QPushButton::clicked, this, &AccountHeadsScreen::detachSelected);
    connect(m_detachAll, &QPushButton::clicked, this, &AccountHeadsScreen::detachAll);
    // Once editing finishes, an emptied Default Value shows 0 again.
    connect(m_defaultValue, &QLineEdit::editingFinished, this, [this] {
        if (m_defaultValue->text().trimmed().isEmpty())
            m_defaultValue->setText(QStringLiteral("0"));
    });
    // textEdited fires only for the user's typing, not for the setText calls in ClearAll, save and
    // editSelected. Typing a Title ID therefore unloads the record: m_loadedId drops to 0, and the
    // fields that lockFixed disabled come back as far as the rights allow.
    connect(m_titleId, &QLineEdit::textEdited, this, [this] {
        m_loadedId = 0;
        lockFixed(false);
    });
    applyFormBehaviour(this);

    guarded([&] {
        const ListQuery heads = ChartOfAccountsService::headsQuery();
        FillGrid(this->db(), heads.sql, heads.params, m_headsGrid);
        setColumnTwips(m_headsGrid, {900, 2400});
        // Filling a list moves its choice; its handler must not query while the list's own
        // query is still being read.
        m_headChooser->blockSignals(true);
        FillList(this->db(), heads.sql, heads.params, m_headChooser, true, false);
        // Preselects the fourth head, or the last one when fewer exist. With two heads, count()-1
        // is 1, so index 1 is chosen; with none, the index becomes -1 and the list has no choice.
        m_headChooser->setCurrentIndex(std::min(3, m_headChooser->count() - 1));
        m_headChooser->blockSignals(false);
    });
    // ClearAll fills the form, the main-head list, the section list and the grids on both tabs, so
    // the screen opens in its cleared state.
    ClearAll();
}

// Enables commands from the session's rights for the accounts section. RSav gates saving and
// single attach or detach, REDT gates editing and deleting, RA gates the default value, and Rdlt
// gates the attach-all and detach-all buttons.
void AccountHeadsScreen::applyRights()
{
    const RightsTable& r = session().Rights;
    const int s = AccountsRights::Section;
    m_save->setEnabled(r.has(s, Flag::RSav));
    m_edit->setEnabled(r.has(s, Flag::REDT));
    m_delete->setEnabled(r.has(s, Flag::REDT));
    m_defaultValue->setEnabled(r.has(s, Flag::RA));
    m_attach->setEnabled(r.has(s, Flag::RSav));
    m_detach->setEnabled(r.has(s, Flag::RSav));
    m_attachAll->setEnabled(r.has(s, Flag::Rdlt));
    m_detachAll->setEnabled(r.has(s, Flag::Rdlt));
}

// Disables sub head, type and main head when the record is fixed or the user lacks RSav, and
// disables Delete when it is fixed or the user lacks REDT. Called with false, it restores what the
// rights allow, which undoes an earlier lock.
void AccountHeadsScreen::lockFixed(bool fixed)
{
    const bool mayEdit = session().Rights.has(AccountsRights::Section, Flag::RSav);
    for (QWidget* w : {static_cast<QWidget*>(m_subHead), static_cast<QWidget*>(m_accType),
                       static_cast<QWidget*>(m_mainHead)})
        w->setEnabled(!fixed && mayEdit);
    m_delete->setEnabled(!fixed && session().Rights.has(AccountsRights::Section, Flag::REDT));
}

void AccountHeadsScreen::ClearAll()
{
    guarded([&] {
        // Dropping the loaded id first means a save after clearing passes 0 to the service instead
        // of the id of the last record.
        m_loadedId = 0;
        for (QLineEdit* e : {m_subHead, m_accType, m_defaultValue})
            e->clear();
        // Title ID is prefilled with the number the service proposes.
        m_titleId->setText(QString::number(m_service.proposedNumber()));
        const ListQuery heads = ChartOfAccountsService::headsQuery();
        FillList(db(), heads.sql, heads.params, m_mainHead, true, false);
        m_mainHead->setCurrentIndex(std::min(3, m_mainHead->count() - 1));
        // The section chosen before the refill is remembered, so clearing the form does not move
        // the Sections tab to another section.
        const qint64 section = SelectedId(m_section);
        const ListQuery sections = ChartOfAccountsService::sectionsQuery();
        // Signals stay blocked through the refill and the restore, so showSection does not run for
        // each intermediate index; it runs once at the end.
        m_section->blockSignals(true);
        FillList(db(), sections.sql, sections.params, m_section, true, false);
        if (section > 0)
            m_section->setCurrentIndex(m_section->findData(section));
        m_section->blockSignals(false);
        // applyRights must come before lockFixed(false), because lockFixed then overrides Delete
        // and the three account fields with its own checks.
        applyRights();
        lockFixed(false);
        // The main head is enabled here even when lockFixed has just disabled it for lack of RSav.
        m_mainHead->setEnabled(true);
        showHead();
        showSection();
    });
    m_mainHead->setFocus();
}

// Lists the accounts of the head picked in the chooser, not of the form's main head.
// zeroMissingDefaults runs first, so the grid is read after that service call.
void AccountHeadsScreen::showHead()
{
    guarded([&] {
        m_service.zeroMissingDefaults();
        const ListQuery q = ChartOfAccountsService::accountsQuery(SelectedId(m_headChooser));
        FillGrid(db(), q.sql, q.params, m_accountsGrid);
        setColumnTwips(m_accountsGrid, {0, 1500, 900, 3600, 1500, 1200, 700});
    });
}

// Both grids are refilled from one section id read once. The search text goes only to the query
// for accounts outside the section.
void AccountHeadsScreen::showSection()
{
    guarded([&] {
        const qint64 section = SelectedId(m_section);
        ListQuery q = ChartOfAccountsService::sectionAccountsQuery(section);
        FillGrid(db(), q.sql, q.params, m_sectionGrid);
        setColumnTwips(m_sectionGrid, {0, 800, 3000, 1000});
        q = ChartOfAccountsService::otherAccountsQuery(section, m_search->text());
        FillGrid(db(), q.sql, q.params, m_otherGrid);
        setColumnTwips(m_otherGrid, {0, 1300, 800, 3000});
    });
}

// Shows the service's problem, if any, on this screen and returns true only when there was none,
// so each step of a command stops at the first problem.
bool AccountHeadsScreen::done(const std::optional<Problem>& problem)
{
    if (problem)
        showProblem(this, *problem);
    return !problem;
}

void AccountHeadsScreen::save()
{
    // The account is read from the form before the guarded block; a Title ID that is empty or not
    // a number becomes 0 through toLongLong.
    AccountTitle a{m_titleId->text().toLongLong(), SelectedId(m_mainHead), m_subHead->text(),
                   m_accType->text(), m_defaultValue->text()};
    guarded([&] {
        // The check runs before the prompt, so the user is asked only about an account the service
        // accepts.
        if (!done(m_service.check(a)))
            return;
        if (!Prompt::current().ask(QStringLiteral("Do you want to save?"), QStringLiteral("Save"),
                                   false))
            return;
        if (!done(m_service.save(a, m_loadedId)))
            return;
        // After a successful save, the id held in a becomes the loaded record, so the next save
        // passes that id.
        m_loadedId = a.id;
        m_titleId->setText(QString::number(a.id));
        // After saving, a blank type is shown as "." and a blank default as "0".
        if (m_accType->text().trimmed().isEmpty())
            m_accType->setText(QStringLiteral("."));
        if (m_defaultValue->text().trimmed().isEmpty())
            m_defaultValue->setText(QStringLiteral("0"));
        showHead();
        showSection();
    });
}

void AccountHeadsScreen::editSelected()
{
    if (!session().Rights.has(AccountsRights::Section, Flag::REDT))
        return;
    // The account id is taken from column 2 of the selected row; 0 means nothing is selected and
    // nothing loads.
    const qint64 id = gridValue(m_accountsGrid, 2);
    if (id <= 0)
        return;
    guarded([&] {
        const std::optional<StoredAccount> a = m_service.load(id);
        // An id the service cannot load leaves the form unchanged.
        if (!a)
            return;
        m_loadedId = a->id;
        m_titleId->setText(QString::number(a->id));
        // findData gives -1 when the stored head is not in the list, which leaves Main Head
        // without a choice.
        m_mainHead->setCurrentIndex(m_mainHead->findData(a->head));
        m_subHead->setText(a->title);
        m_accType->setText(a->type);
        // The default value is shown rounded to no decimals: 12.6 appears as "13".
        m_defaultValue->setText(QString::number(a->defaultValue, 'f', 0));
        lockFixed(a->fixed);
    });
}

void AccountHeadsScreen::remove()
{
    // The id comes from the Title ID text, not from m_loadedId, so whatever number is typed there
    // is the one checked and removed. Text that is not a number gives 0, which is still passed to
    // checkRemove.
    const qint64 id = m_titleId->text().toLongLong();
    if (m_titleId->text().trimmed().isEmpty())
        return;
    guarded([&] {
        if (!done(m_service.checkRemove(id)))
            return;
        if (!Prompt::current().ask(QStringLiteral("Do you want to delete this account Title?"),
                                   QStringLiteral("Delete")))
            return;
        if (!done(m_service.remove(id)))
            return;
        // Once the account is gone, ClearAll resets the form, its proposed number and every grid.
        ClearAll();
    });
}

void AccountHeadsScreen::attachSelected()
{
    // The account id comes from column 2 of the selected row in the outside grid and is sent as a
    // one-element list. The grids reload only when the service reports no problem.
    const qint64 account = gridValue(m_otherGrid, 2);
    if (account <= 0)
        return;
    guarded([&] {
        if (done(m_service.attach(SelectedId(m_section), {account})))
            showSection();
    });
}

void AccountHeadsScreen::attachAll()
{
    guarded([&] {
        // The current search text is passed along with the section, so the service receives the
        // same filter the outside grid was read with.
        if (done(m_service.attachAll(SelectedId(m_section), m_search->text())))
            showSection();
    });
}

void AccountHeadsScreen::detachSelected()
{
    // In the section grid the account id is in column 1, not column 2 as in the outside grid.
    const qint64 account = gridValue(m_sectionGrid, 1);
    if (account <= 0)
        return;
    guarded([&] {
        if (done(m_service.detach(SelectedId(m_section), account)))
            showSection();
    });
}

void AccountHeadsScreen::detachAll()
{
    guarded([&] {
        // Only the section is passed; the search text plays no part here.
        if (done(m_service.detachAll(SelectedId(m_section))))
            showSection();
    });
}

} // namespace wdx
