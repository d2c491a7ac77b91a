/*
 * Builds the administrator window: a password box guards three tabs for editing users, changing
 * the administrator password and setting each user's rights per section. Each database step goes
 * through run(), which shows any DbError or std::exception as a critical prompt. Service calls
 * return an optional Problem, which is shown and stops the step. m_loadedUid tells saveUser and
 * deleteUser which user the form holds. m_sections keeps each section's check boxes, which USRLoad
 * fills and saveRights reads back. The constructor builds the widgets before any database step,
 * because those steps write into the widgets.
 */
#include "AdministratorScreen.h"

#include "Database.h"
#include "FormKeys.h"
#include "GridModel.h"
#include "Prompt.h"
#include "Report.h"
#include "ReportOutput.h"
#include "RightsLayout.h"
#include "Routines.h"
#include "Session.h"
#include "SettingsFiles.h"
#include "UserService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

namespace {

// Creates a line edit owned by `parent`, so Qt deletes it with the parent, and sets its object
// name from the Latin-1 text.
QLineEdit* textBox(QWidget* parent, const char* objectName)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(objectName));
    return e;
}

// Auto-default is off, so a button does not become the dialog default just by taking focus. The
// minimum width keeps short captions such as "Save" the same width as the others.
QPushButton* button(QWidget* parent, const QString& caption, const char* objectName)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setAutoDefault(false);
    b->setMinimumWidth(80);
    return b;
}

} // namespace

// Each run() step shows its own failure and lets the constructor go on, so the window still opens
// without a working connection. clearUser and fillRightsUsers fill the user form, the grid and the
// rights tab even though the tabs stay hidden until login.
AdministratorScreen::AdministratorScreen(Session& session, const SettingsFiles& files,
                                         QWidget* parent)
    : QWidget(parent), m_session(session), m_files(files)
{
    build();
    run(
        [this] {
            // With no main connection there is nothing to ensure, and the step does nothing.
            if (Database* d = db())
                AdminPassword::ensureSet(*d, m_files);
        },
        QStringLiteral("Administrator"));
    // The remembered filter first: clearing fills the grid with it.
    run(
        [this] {
            if (Database* d = db()) {
                const int f = UserService::userFilter(*d);
                // The stored filter is 1 to 3, the same numbers as the radio buttons' ids, so f =
                // 3 checks m_filters[2], "Show All". setChecked does not emit idClicked, so
                // setFilter is not called and the filter is not written back.
                m_filters[f - 1]->setChecked(true);
            }
        },
        QStringLiteral("Administrator"));
    clearUser();
    fillRightsUsers();
    m_tabs->setCurrentIndex(0);
    m_sectionTabs->setCurrentIndex(0);
    m_adminPassword->setFocus();
}

Database* AdministratorScreen::db() const
{
    // Can be null; every caller checks before using it.
    return m_session.MainConnection;
}

// Returns true only when the action finished without throwing. DbError shows its own text, and any
// other std::exception shows what() decoded as local 8-bit. Exceptions of other types are not
// caught here. `title` is the prompt's caption.
bool AdministratorScreen::run(const std::function<void()>& action, const QString& title)
{
    try {
        action();
        return true;
    } catch (const DbError& e) {
        Prompt::current().show(Problem::critical(e.text(), title));
    } catch (const std::exception& e) {
        Prompt::current().show(Problem::critical(QString::fromLocal8Bit(e.what()), title));
    }
    return false;
}

void AdministratorScreen::build()
{
    setObjectName(QStringLiteral("AdministratorScreen"));
    setWindowTitle(QStringLiteral("Administrator"));
    auto* outer = new QGridLayout(this);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("adminPanel"));
    panel->setMinimumWidth(780);
    panel->setMaximumWidth(1400);
    // The panel is centred and takes most of a wide screen, so all twelve section tabs show.
    outer->addWidget(panel, 1, 1);
    // Rows stretch 1:12:1 and columns 1:30:1, so the panel gets 12/14 of the spare height and
    // 30/32 of the spare width, within its 780 to 1400 pixel limits.
    outer->setRowStretch(0, 1);
    outer->setRowStretch(1, 12);
    outer->setRowStretch(2, 1);
    outer->setColumnStretch(0, 1);
    outer->setColumnStretch(1, 30);
    outer->setColumnStretch(2, 1);

    auto* v = new QVBoxLayout(panel);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Enter Password:"), panel));
    m_adminPassword = textBox(panel, "txtAdminPassword");
    m_adminPassword->setEchoMode(QLineEdit::Password);
    m_adminPassword->setMaximumWidth(220);
    FormKeys::setEnterRunsCommand(m_adminPassword);
    connect(m_adminPassword, &QLineEdit::returnPressed, this, &AdministratorScreen::login);
    top->addWidget(m_adminPassword);
    auto* login = button(panel, QStringLiteral("Login"), "cmdLogin");
    connect(login, &QPushButton::clicked, this, &AdministratorScreen::login);
    top->addWidget(login);
    top->addStretch();
    auto* close = button(panel, QStringLiteral("Close"), "cmdClose");
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    top->addWidget(close);
    v->addLayout(top);

    m_tabs = new QTabWidget(panel);
    m_tabs->setObjectName(QStringLiteral("tabsAdministrator"));
    m_tabs->addTab(buildUsersTab(), QStringLiteral("Users"));
    m_tabs->addTab(buildAdminTab(), QStringLiteral("Administrator Login"));
    m_tabs->addTab(buildRightsTab(), QStringLiteral("User Rights"));
    // Stays hidden until login() succeeds.
    m_tabs->setVisible(false);
    // Index 2 is the third tab added, "User Rights"; reloading the user list there lets users
    // saved on the Users tab appear.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 2)
            fillRightsUsers();
    });
    v->addWidget(m_tabs, 1);
    FormKeys::install(this);
}

QWidget* AdministratorScreen::buildUsersTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* h = new QHBoxLayout;
    auto* form = new QFormLayout;
    m_sno = textBox(page, "txtSNO");
    // Read only: the number comes from proposedNumber in clearUser or from the row loaded by
    // loadUserRow.
    m_sno->setReadOnly(true);
    m_sno->setMaximumWidth(80);
    m_name = textBox(page, "txtName");
    m_address = textBox(page, "txtAddress");
    m_phone = textBox(page, "txtPhone");
    m_password = textBox(page, "txtUserPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_showChars = new QCheckBox(QStringLiteral("Show Characters"), page);
    m_showChars->setObjectName(QStringLiteral("chkShowCharacters"));
    connect(m_showChars, &QCheckBox::toggled, this, [this](bool on) {
        m_password->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    auto* pwRow = new QHBoxLayout;
    pwRow->addWidget(m_password, 1);
    pwRow->addWidget(m_showChars);
    m_active = new QCheckBox(QStringLiteral("Is Active? (No)"), page);
    m_active->setObjectName(QStringLiteral("chkActive"));
    // setChecked(false) on a box that is already unchecked emits no toggled, which is why
    // clearUser and loadUserRow also call setActiveCaption directly.
    connect(m_active, &QCheckBox::toggled, this, &AdministratorScreen::setActiveCaption);
    form->addRow(QStringLiteral("SNO:"), m_sno);
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Address:"), m_address);
    form->addRow(QStringLiteral("Ph. No:"), m_phone);
    form->addRow(QStringLiteral("Password:"), pwRow);
    form->addRow(QString(), m_active);
    h->addLayout(form, 1);

    auto* side = new QVBoxLayout;
    auto* save = button(page, QStringLiteral("Save"), "cmdSaveUser");
    auto* clear = button(page, QStringLiteral("Clear"), "cmdClearUser");
    auto* del = button(page, QStringLiteral("Delete"), "cmdDeleteUser");
    connect(save, &QPushButton::clicked, this, &AdministratorScreen::saveUser);
    connect(clear, &QPushButton::clicked, this, &AdministratorScreen::clearUser);
    connect(del, &QPushButton::clicked, this, &AdministratorScreen::deleteUser);
    auto* report = button(page, QStringLiteral("Report"), "cmdUserReport");
    connect(report, &QPushButton::clicked, this, &AdministratorScreen::printUsers);
    side->addWidget(save);
    side->addWidget(clear);
    side->addWidget(del);
    side->addWidget(report);
    side->addSpacing(10);
    auto* group = new QButtonGroup(page);
    const char* captions[3] = {"Active Only", "Non Active Only", "Show All"};
    const char* names[3] = {"optActiveOnly", "optNonActiveOnly", "optShowAll"};
    for (int i = 0; i < 3; ++i) {
        m_filters[i] = new QRadioButton(QString::fromLatin1(captions[i]), page);
        m_filters[i]->setObjectName(QString::fromLatin1(names[i]));
        // Ids 1 to 3 are the filter numbers that setFilter, refreshGrid and printUsers pass to
        // UserService.
        group->addButton(m_filters[i], i + 1);
        side->addWidget(m_filters[i]);
    }
    // idClicked fires only on a user's click, so only the user's choice is saved.
    connect(group, &QButtonGroup::idClicked, this, &AdministratorScreen::setFilter);
    side->addStretch();
    h->addLayout(side);
    v->addLayout(h);

    m_grid = new QTableView(page);
    m_grid->setObjectName(QStringLiteral("gridUsers"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grid is read only; a double click copies the row into the form instead.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    connect(m_grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { loadUserRow(index.row()); });
    v->addWidget(m_grid, 1);
    return page;
}

QWidget* AdministratorScreen::buildAdminTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    m_old = textBox(page, "txtOldPassword");
    m_new = textBox(page, "txtNewPassword");
    m_confirm = textBox(page, "txtConfirmPassword");
    for (QLineEdit* e : {m_old, m_new, m_confirm}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaximumWidth(260);
    }
    form->addRow(QStringLiteral("Old Password:"), m_old);
    form->addRow(QStringLiteral("New Password:"), m_new);
    form->addRow(QStringLiteral("Confirm Password :"), m_confirm);
    v->addLayout(form);
    auto* h = new QHBoxLayout;
    auto* save = button(page, QStringLiteral("Save"), "cmdSaveAdmin");
    auto* clear = button(page, QStringLiteral("Clear"), "cmdClearAdmin");
    connect(save, &QPushButton::clicked, this, &AdministratorScreen::changeAdministratorPassword);
    connect(clear, &QPushButton::clicked, this, &AdministratorScreen::clearAdministratorPassword);
    h->addWidget(save);
    h->addWidget(clear);
    h->addStretch();
    v->addLayout(h);
    v->addStretch();
    return page;
}

QWidget* AdministratorScreen::buildRightsTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("User Name:"), page));
    m_rightsUser = new QComboBox(page);
    m_rightsUser->setObjectName(QStringLiteral("cmbUser"));
    m_rightsUser->setEditable(false); // typing is ignored
    m_rightsUser->setMinimumWidth(260);
    // activated fires only on a user's choice, not on setCurrentIndex, so fillRightsUsers calls
    // userChosen itself after refilling.
    connect(m_rightsUser, &QComboBox::activated, this, [this](int) { userChosen(); });
    top->addWidget(m_rightsUser);
    m_rightsUid = new QLabel(page);
    m_rightsUid->setObjectName(QStringLiteral("lblUserId"));
    m_rightsUid->setMinimumWidth(60);
    m_rightsUid->setFrameShape(QFrame::StyledPanel);
    top->addWidget(m_rightsUid);
    top->addStretch();
    auto* save = button(page, QStringLiteral("Save"), "cmdSaveRights");
    connect(save, &QPushButton::clicked, this, &AdministratorScreen::saveRights);
    top->addWidget(save);
    v->addLayout(top);

    m_sectionTabs = new QTabWidget(page);
    m_sectionTabs->setObjectName(QStringLiteral("tabsSections"));
    m_sectionTabs->setUsesScrollButtons(true);
    QFont tabFont = m_sectionTabs->tabBar()->font();
    // One point smaller, so more section tabs fit beside the scroll buttons.
    tabFont.setPointSizeF(tabFont.pointSizeF() - 1);
    m_sectionTabs->tabBar()->setFont(tabFont);
    // buildSection appends to m_sections, so m_sections follows the order of rightsSections().
    for (const RightsSection& s : rightsSections())
        m_sectionTabs->addTab(buildSection(s.sect), s.tab);
    v->addWidget(m_sectionTabs, 1);
    return page;
}

// Builds one section page with a bold view box and a hidden "Detailed Rights" frame. The frame
// holds one check box per entry of the section's boxes, placed by group.
QWidget* AdministratorScreen::buildSection(int sect)
{
    const RightsSection& s = rightsSection(sect);
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    SectionBoxes sb;
    sb.sect = sect;
    sb.view = new QCheckBox(s.viewCaption, page);
    sb.view->setObjectName(QStringLiteral("chkView%1").arg(sect));
    QFont bold = sb.view->font();
    bold.setBold(true);
    sb.view->setFont(bold);
    v->addWidget(sb.view);
    if (!s.note.isEmpty()) {
        auto* note = new QLabel(s.note, page);
        note->setIndent(22);
        v->addWidget(note);
    }
    sb.frame = new QGroupBox(QStringLiteral("Detailed Rights"), page);
    sb.frame->setObjectName(QStringLiteral("fraDetails%1").arg(sect));
    auto* fv = new QVBoxLayout(sb.frame);

    // Boxes in columns of at most six; the medicine section keeps its two groups apart.
    auto addBoxes = [&](QWidget* parent, QGridLayout* grid, const QList<int>& indexes) {
        // Column-major placement: the 7th box (n = 6) goes to row 0 of column 1, and 8 boxes fill
        // column 0 with 6 and column 1 with 2.
        const int perColumn = 6;
        int n = 0;
        for (int i : indexes) {
            auto* box = new QCheckBox(s.boxes.at(i).caption, parent);
            box->setObjectName(QStringLiteral("chkRight%1_%2").arg(sect).arg(i));
            grid->addWidget(box, n % perColumn, n / perColumn);
            sb.boxes.append(box);
            ++n;
        }
        // The stretch in the column after the last box and in the row below the sixth keeps the
        // boxes packed to the top left.
        grid->setColumnStretch(grid->columnCount(), 1);
        grid->setRowStretch(perColumn, 1);
    };
    // Each distinct group name, in the order it first appears.
    QStringList groups;
    for (const RightsBox& b : s.boxes)
        if (!groups.contains(b.group))
            groups.append(b.group);
    auto* row = new QHBoxLayout;
    for (const QString& g : groups) {
        QList<int> indexes;
        for (int i = 0; i < s.boxes.size(); ++i)
            if (s.boxes.at(i).group == g)
                indexes.append(i);
        // Boxes without a group go straight into the frame, without a titled sub-box.
        if (g.isEmpty()) {
            auto* grid = new QGridLayout;
            addBoxes(sb.frame, grid, indexes);
            row->addLayout(grid, 1);
        } else {
            auto* sub = new QGroupBox(g, sb.frame);
            auto* grid = new QGridLayout(sub);
            addBoxes(sub, grid, indexes);
            row->addWidget(sub, 1);
        }
    }
    fv->addLayout(row);
    // m_seePatient is created only here, in section 4, and fillSeePatient, selectSeePat and
    // saveRights all use it.
    if (sect == 4) {
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(QStringLiteral("See Patient of "), sb.frame));
        m_seePatient = new QComboBox(sb.frame);
        m_seePatient->setObjectName(QStringLiteral("cmbSeePatient"));
        m_seePatient->setEditable(false);
        m_seePatient->setMinimumWidth(240);
        h->addWidget(m_seePatient);
        h->addStretch();
        fv->addLayout(h);
    }
    v->addWidget(sb.frame);
    v->addStretch();

    sb.frame->setVisible(false);
    // The lambda keeps copies of the frame pointer and the box list, because `sb` is local to this
    // call.
    QGroupBox* frame = sb.frame;
    const QList<QCheckBox*> boxes = sb.boxes;
    // Unchecking the view box clears every detail box, so a section without the view right is
    // saved with no detail rights.
    connect(sb.view, &QCheckBox::toggled, this, [frame, boxes](bool on) {
        frame->setVisible(on);
        if (!on)
            for (QCheckBox* b : boxes)
                b->setChecked(false);
    });
    m_sections.append(sb);
    return page;
}

void AdministratorScreen::login()
{
    Database* d = db();
    if (!d)
        return;
    std::optional<Problem> p;
    // If the service throws, run() has shown the error and the typed password stays in the box.
    if (!run([&] { p = AdminPassword::login(*d, m_session, m_adminPassword->text()); },
             QStringLiteral("Login")))
        return;
    // The password is cleared whether it was accepted or refused; the tabs open only when no
    // Problem came back.
    m_adminPassword->clear();
    if (p) {
        showProblem(this, *p);
        return;
    }
    m_tabs->setVisible(true);
    m_name->setFocus();
}

void AdministratorScreen::setActiveCaption()
{
    m_active->setText(m_active->isChecked() ? QStringLiteral("Is Active? (Yes)")
                                            : QStringLiteral("Is Active? (No)"));
}

void AdministratorScreen::clearUser()
{
    // With no loaded uid, the next saveUser creates a user instead of updating one.
    m_loadedUid.reset();
    for (QLineEdit* e : {m_sno, m_name, m_address, m_phone, m_password})
        e->clear();
    m_active->setChecked(false);
    setActiveCaption();
    Database* d = db();
    if (!d)
        return;
    // If this fails, SNO stays empty; the see-patient list and the grid are still refreshed.
    run([&] { m_sno->setText(QString::number(UserService::proposedNumber(*d))); },
        QStringLiteral("Users"));
    fillSeePatient();
    refreshGrid();
}

void AdministratorScreen::fillSeePatient()
{
    m_seePatient->clear();
    // The first two entries carry ids -1 ("None") and 0 ("All"); active consultants are appended
    // after them.
    m_seePatient->addItem(ListEntryText(-1, QStringLiteral("None")), -1);
    m_seePatient->addItem(ListEntryText(0, QStringLiteral("All")), 0);
    Database* d = db();
    if (!d)
        return;
    try {
        AppendList(*d,
                   QStringLiteral("SELECT EID, EmpName From Staff Where (Act = 1) And "
                                  "(isConsultant = 1)"),
                   {}, m_seePatient, true, false);
    } catch (const DbError& e) {
        // Only DbError is caught here; the list then keeps just "None" and "All".
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Database Error")));
    }
    // "None" is selected after every refill.
    m_seePatient->setCurrentIndex(0);
}

void AdministratorScreen::printUsers()
{
    Database* d = db();
    if (!d)
        return;
    // The number of the checked radio button, or 1 when none is checked; with "Show All" checked
    // the filter is 3.
    int filter = 1;
    for (int i = 0; i < 3; ++i)
        if (m_filters[i]->isChecked())
            filter = i + 1;
    run(
        [&] {
            Report report = Report::load(QStringLiteral("rptUsers"));
            ShowReport(report, UserService::usersReportSql(filter), {}, true, true, m_session, this);
        },
        QStringLiteral("Report"));
}

void AdministratorScreen::refreshGrid()
{
    Database* d = db();
    if (!d)
        return;
    int filter = 1;
    for (int i = 0; i < 3; ++i)
        if (m_filters[i]->isChecked())
            filter = i + 1;
    // If FillGrid throws, the widths below are still applied to whatever model the grid already
    // has.
    run([&] { FillGrid(*d, UserService::usersGridSql(filter), {}, m_grid); },
        QStringLiteral("Users"));
    // 600, 2000, 2400, 1500, 0 and 800 twips; the password column is never shown.
    const int widths[6] = {40, 133, 160, 100, 0, 53};
    // widths[c] goes to column c + 1, so column 5 gets width 0.
    for (int c = 0; c < 6; ++c)
        m_grid->setColumnWidth(c + 1, widths[c]);
    m_grid->setColumnHidden(5, true);
}

void AdministratorScreen::setFilter(int filter)
{
    // The grid is refreshed even when saving the filter failed.
    if (Database* d = db())
        run([&] { UserService::setUserFilter(*d, filter); }, QStringLiteral("Users"));
    refreshGrid();
}

void AdministratorScreen::loadUserRow(int row)
{
    auto* model = qobject_cast<GridModel*>(m_grid->model());
    // Returns without change when the grid has no GridModel or the row is out of range.
    if (!model || row < 0 || row >= model->rowCount())
        return;
    // Column 0 is the user's number; it becomes both the edited uid and the shown SNO.
    m_loadedUid = model->value(row, 0).toInt();
    m_sno->setText(model->value(row, 0).toString());
    m_name->setText(model->value(row, 1).toString());
    m_address->setText(model->value(row, 2).toString());
    m_phone->setText(model->value(row, 3).toString());
    // The stored password cannot be shown; an empty box keeps it when saving.
    m_password->clear();
    m_active->setChecked(model->value(row, 5).toInt() != 0);
    setActiveCaption();
}

void AdministratorScreen::saveUser()
{
    Database* d = db();
    if (!d)
        return;
    UserForm f;
    f.loadedUid = m_loadedUid;
    f.name = m_name->text();
    f.address = m_address->text();
    f.contact = m_phone->text();
    // An empty password is passed on as empty.
    f.password = m_password->text();
    f.active = m_active->isChecked();
    std::optional<Problem> p;
    if (!run([&] { p = UserService::saveUser(*d, f); }, QStringLiteral("Users")))
        return;
    if (p) {
        showProblem(this, *p);
        return;
    }
    // This reads *f.loadedUid, so on success the service must leave the saved user's number in the
    // form. A new user becomes the edited one, and a second Save updates it.
    m_loadedUid = f.loadedUid;
    m_sno->setText(QString::number(*f.loadedUid));
    m_name->setText(f.name);
    m_address->setText(f.address);
    m_phone->setText(f.contact);
    m_password->clear();
    refreshGrid();
}

void AdministratorScreen::deleteUser()
{
    Database* d = db();
    // Only a user loaded from the grid or just saved can be deleted.
    if (!d || !m_loadedUid)
        return;
    const int uid = *m_loadedUid;
    std::optional<Problem> p;
    // The service's refusal is checked before asking, so the user is not asked to confirm a delete
    // that cannot happen.
    if (!run([&] { p = UserService::deleteRefusal(*d, uid); }, QStringLiteral("Delete")))
        return;
    if (p) {
        showProblem(this, *p);
        return;
    }
    if (!Prompt::current().ask(QStringLiteral("Are you sure to delete this user?"),
                               QStringLiteral("Delete"), true))
        return;
    if (run([&] { UserService::deleteUser(*d, uid); }, QStringLiteral("Delete")))
        clearUser();
}

void AdministratorScreen::changeAdministratorPassword()
{
    Database* d = db();
    if (!d)
        return;
    std::optional<Problem> p;
    if (!run(
            [&] { p = AdminPassword::change(*d, m_old->text(), m_new->text(), m_confirm->text()); },
            QStringLiteral("Password")))
        return;
    if (p) {
        showProblem(this, *p);
        return;
    }
    // The fields are cleared only after a successful change; on a refusal they keep what was
    // typed.
    for (QLineEdit* e : {m_old, m_new, m_confirm})
        e->clear();
    Prompt::current().show(
        Problem::information(QStringLiteral("Login Changed"), QStringLiteral("Login")));
}

void AdministratorScreen::clearAdministratorPassword()
{
    for (QLineEdit* e : {m_old, m_new, m_confirm})
        e->clear();
    // Also resets the user form and refreshes the grid.
    clearUser();
    m_old->setFocus();
}

void AdministratorScreen::fillRightsUsers()
{
    Database* d = db();
    if (!d)
        return;
    // Remembers the selected user's id, so the same user is selected again after the list is
    // refilled.
    const qint64 current = SelectedId(m_rightsUser);
    const bool had = m_rightsUser->count() > 0;
    run(
        [&] {
            FillList(*d, QStringLiteral("Select UID,Name from Users order by UID"), {},
                     m_rightsUser, true, false);
        },
        QStringLiteral("Rights"));
    // The entry's item data holds the number, so numbers of any length are read back whole.
    if (had) {
        // Looked up by item data. If the user is gone, the selection stays where FillList left it.
        const int i = m_rightsUser->findData(current);
        if (i >= 0)
            m_rightsUser->setCurrentIndex(i);
    }
    // Loads the rights of whichever user is now current, even when the combo was empty before.
    if (m_rightsUser->count() > 0)
        userChosen();
}

void AdministratorScreen::userChosen()
{
    // SelectedId gives a 64-bit id, which is narrowed to int for the rights calls.
    const int uid = int(SelectedId(m_rightsUser));
    m_rightsUid->setText(QString::number(uid));
    USRLoad(uid);
}

void AdministratorScreen::ADDRights(int uid)
{
    if (Database* d = db())
        run([&] { RightsService::ADDRights(*d, uid); }, QStringLiteral("Rights"));
}

void AdministratorScreen::selectSeePat(const QString& text)
{
    // Index 0 ("None") is used when the text is blank or matches no entry. The id that ListEntryId
    // reads from the text is tried against item data before the text is tried as an exact caption.
    int index = 0;
    if (!text.trimmed().isEmpty()) {
        const int byId = m_seePatient->findData(ListEntryId(text));
        const int byText = m_seePatient->findText(text);
        index = byId >= 0 ? byId : (byText >= 0 ? byText : 0);
    }
    m_seePatient->setCurrentIndex(index);
}

void AdministratorScreen::USRLoad(int uid)
{
    Database* d = db();
    if (!d)
        return;
    UserRightsForm form;
    try {
        form = RightsService::USRLoad(*d, uid);
    } catch (const DbError&) {
        return; // as before: a user whose rights cannot be read shows the boxes unchanged
    }
    // The view box is set before the detail boxes, because unchecking it clears them; setting the
    // details afterwards keeps the loaded values.
    for (const SectionBoxes& sb : m_sections) {
        const RightsSection& s = rightsSection(sb.sect);
        sb.view->setChecked(form.rights.has(sb.sect, Flag::Rvw));
        // Set directly, because toggled does not fire when the view box's state is unchanged.
        sb.frame->setVisible(sb.view->isChecked());
        for (int i = 0; i < sb.boxes.size(); ++i)
            sb.boxes.at(i)->setChecked(form.rights.has(sb.sect, s.boxes.at(i).flag));
    }
    selectSeePat(form.seePat);
}

void AdministratorScreen::saveRights()
{
    Database* d = db();
    // Does nothing when no user is listed.
    if (!d || m_rightsUser->count() == 0)
        return;
    const int uid = int(SelectedId(m_rightsUser));
    UserRightsForm form;
    for (const SectionBoxes& sb : m_sections) {
        const RightsSection& s = rightsSection(sb.sect);
        form.rights.set(sb.sect, Flag::Rvw, sb.view->isChecked());
        for (int i = 0; i < sb.boxes.size(); ++i)
            form.rights.set(sb.sect, s.boxes.at(i).flag, sb.boxes.at(i)->isChecked());
    }
    // The See Patient choice is saved as the combo's visible text, which selectSeePat matches when
    // the user is loaded again.
    form.seePat = m_seePatient->currentText();
    std::optional<Problem> p;
    if (!run([&] { p = RightsService::saveRights(*d, uid, form); }, QStringLiteral("Rights")))
        return;
    if (p) {
        showProblem(this, *p);
        return;
    }
    Prompt::current().show(
        Problem::information(QStringLiteral("User Right saved."), QStringLiteral("Rights")));
}

} // namespace wdx
