/*
 * Builds the screens and commands of the maintenance menu and registers them with the screen
 * registry. Long database work runs off the window's thread through runWithProgress, which shares
 * a JobProgress with the worker. That work uses its own connection opened from the screen's
 * ConnectionSpec, and a Session copy points at that connection. Restoring, emptying and typed SQL
 * all need the administrator password. Typed SQL goes through a DirectSql whose open transaction
 * is committed or rolled back before the screen or dialog lets go of it. Database failures arrive
 * as DbError and are shown through Prompt.
 */
#include "MaintenanceScreens.h"

#include "BackgroundJob.h"
#include "Backup.h"
#include "Clock.h"
#include "DatabaseCommands.h"
#include "Dialect.h"
#include "Emptying.h"
#include "Prompt.h"
#include "Rights.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "UserService.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace wdx {

namespace maintenance {

// Shows a progress dialog while `work` runs. The worker only writes numbers into `progress`, and a
// timer on this thread turns them into the dialog's value.
void runWithProgress(QWidget* parent, const QString& title, const QString& label,
                     JobProgress& progress, bool cancellable, const std::function<void()>& work)
{
    // An empty cancel text, together with the setCancelButton(nullptr) below, leaves a
    // non-cancellable job with no button at all. The range 0..0 shows a busy bar until the job
    // reports a total.
    QProgressDialog dialog(label, cancellable ? QStringLiteral("Cancel") : QString(), 0, 0, parent);
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::WindowModal);
    // Jobs that finish within 300 ms never show the dialog.
    dialog.setMinimumDuration(300);
    // Without these two, reaching the maximum would hide or reset the dialog while the job may
    // still be finishing.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    if (!cancellable)
        dialog.setCancelButton(nullptr);
    QTimer poll;
    poll.setInterval(100);
    // The timer and the Cancel button only act while events are processed during the wait in
    // runOffThread.
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        const qint64 total = progress.total;
        if (total > 0) {
            dialog.setMaximum(1000);
            // The value is scaled to a fixed 0..1000 range, so large byte or row counts still fit
            // an int. For example, done 3 of total 7 gives 3000 / 7 = 428.
            dialog.setValue(int(progress.done * 1000 / total));
        }
    });
    // Cancel only sets a flag the job is expected to read. The dialog stays up, showing
    // "Stopping...", until the work actually returns.
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
        progress.cancelRequested = true;
        dialog.setLabelText(QStringLiteral("Stopping..."));
    });
    poll.start();
    // The guard's destructor hides the dialog both when the work returns and when its exception
    // propagates out of runOffThread.
    struct Finish {
        QProgressDialog& d;
        ~Finish() { d.hide(); }
    } finish{dialog};
    runOffThread(work);
}

// Cancelling gives nullopt. OK on an empty field gives an empty string, which is still passed on
// for checking.
std::optional<QString> askAdministratorPassword(QWidget* parent)
{
    bool ok = false;
    const QString typed = QInputDialog::getText(parent, QStringLiteral("Administrator"),
                                                QStringLiteral("Administrator Password :"),
                                                QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return typed;
}

// Returns null in all three refusal cases: the password prompt is cancelled, DirectSql::open
// returns a problem (which is shown), or it throws DbError (shown as "Error"). Callers only need
// to test for null.
std::unique_ptr<DirectSql> openDirectSql(QWidget* parent, Database& db, const Session& session)
{
    const auto typed = askAdministratorPassword(parent);
    if (!typed)
        return nullptr;
    std::unique_ptr<DirectSql> sql;
    try {
        // On success DirectSql::open returns no problem and fills `sql` through its out parameter.
        if (const auto p = DirectSql::open(session, db, *typed, sql)) {
            Prompt::current().show(*p);
            return nullptr;
        }
    } catch (const DbError& e) {
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Error")));
        return nullptr;
    }
    return sql;
}

} // namespace maintenance

using namespace maintenance;

namespace {

// The helper reparents the button to `parent` so that Qt's object tree owns it and deletes it with
// the form.
QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = commandButton(caption, name);
    b->setParent(parent);
    return b;
}

} // namespace

// "Data Settings and Backup" ------------------------------------------------------------------

DataBackupScreen::DataBackupScreen(Database& db, Session& session, std::function<void()> logOff,
                                   QWidget* parent)
    : Screen(db, session, parent), m_logOff(std::move(logOff))
{
    setObjectName(QStringLiteral("DataBackup"));
    setWindowTitle(QStringLiteral("Data Settings and Backup"));
    auto* root = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    root->addWidget(m_tabs);

    // Data Location and Backup
    auto* page = new QWidget(m_tabs);
    auto* pageLayout = new QVBoxLayout(page);
    auto* frame = new QGroupBox(QStringLiteral("Set Data Backup Location"), page);
    auto* frameLayout = new QGridLayout(frame);
    frameLayout->addWidget(new QLabel(QStringLiteral("Present Location:"), frame), 0, 0);
    m_location = new QLabel(frame);
    m_location->setObjectName(QStringLiteral("lblLocation"));
    m_location->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    frameLayout->addWidget(m_location, 1, 0, 1, 2);
    auto* change = button(QStringLiteral("Change Location"), QStringLiteral("cmdChange"), frame);
    frameLayout->addWidget(change, 2, 0);
    auto* backupButton =
        button(QStringLiteral("Backup database"), QStringLiteral("cmdBackup"), frame);
    frameLayout->addWidget(backupButton, 3, 0);
    m_openLocation = new QCheckBox(QStringLiteral("Open Backup Location"), frame);
    m_openLocation->setObjectName(QStringLiteral("chkOpen"));
    m_openLocation->setChecked(true);
    frameLayout->addWidget(m_openLocation, 3, 1);
    pageLayout->addWidget(frame);
    pageLayout->addStretch();
    m_tabs->addTab(page, QStringLiteral("Data Location and Backup"));

    // Extra: the restore
    auto* extra = new QWidget(m_tabs);
    auto* extraLayout = new QVBoxLayout(extra);
    auto* restoreFrame = new QGroupBox(QStringLiteral("Restore"), extra);
    auto* restoreLayout = new QVBoxLayout(restoreFrame);
    auto* note = new QLabel(
        QStringLiteral("Replaces the whole database with a backup file. The backup is checked "
                       "first, and the database as it is now is kept in a backup of its own. "
                       "Every other workstation must log off; you are logged off afterwards."),
        restoreFrame);
    note->setWordWrap(true);
    restoreLayout->addWidget(note);
    auto* restoreButton =
        button(QStringLiteral("Restore database"), QStringLiteral("cmdRestore"), restoreFrame);
    // This only greys out the button for users without right 12.RE. restore() checks the right
    // again, because it is a public slot that can be called without the button.
    restoreButton->setEnabled(session.Rights.has(12, Flag::RE));
    restoreLayout->addWidget(restoreButton, 0, Qt::AlignLeft);
    extraLayout->addWidget(restoreFrame);
    extraLayout->addStretch();
    m_tabs->addTab(extra, QStringLiteral("Extra"));

    // Query
    auto* query = new QWidget(m_tabs);
    auto* queryLayout = new QGridLayout(query);
    queryLayout->addWidget(new QLabel(QStringLiteral("Statement"), query), 0, 0);
    m_statement = new QLineEdit(query);
    m_statement->setObjectName(QStringLiteral("txtStatement"));
    queryLayout->addWidget(m_statement, 0, 1);
    m_execute = button(QStringLiteral("Execute"), QStringLiteral("cmdExecute"), query);
    queryLayout->addWidget(m_execute, 0, 2);
    queryLayout->setRowStretch(1, 1);
    // The Query tab needs the same right. The password is asked later, when the first statement
    // opens the typed-SQL connection.
    const bool mayType = session.Rights.has(12, Flag::RE);
    m_statement->setEnabled(mayType);
    m_execute->setEnabled(mayType);
    m_tabs->addTab(query, QStringLiteral("Query"));

    auto* close = button(QStringLiteral("Close"), QStringLiteral("cmdClose"), this);
    root->addLayout(commandRow({}, {close}));

    connect(change, &QPushButton::clicked, this, &DataBackupScreen::changeLocation);
    connect(backupButton, &QPushButton::clicked, this, &DataBackupScreen::backup);
    connect(restoreButton, &QPushButton::clicked, this, &DataBackupScreen::restore);
    connect(m_execute, &QPushButton::clicked, this, &DataBackupScreen::executeQuery);
    connect(m_statement, &QLineEdit::returnPressed, this, &DataBackupScreen::executeQuery);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    guarded([this] { showLocation(); });
}

DataBackupScreen::~DataBackupScreen() = default;

void DataBackupScreen::showLocation()
{
    const QString folder = backupFolder(db());
    // An empty folder is shown as a single space. changeLocation trims it back to empty and then
    // starts browsing from the home folder.
    m_location->setText(folder.isEmpty() ? QStringLiteral(" ") : folder);
}

void DataBackupScreen::changeLocation()
{
    // trimmed() turns the single-space placeholder for "no folder" back into an empty string.
    const QString present = m_location->text().trimmed();
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Set Data Backup Location"),
                                          present.isEmpty() ? QDir::homePath() : present);
    if (folder.isEmpty())
        return; // cancelled: the location stays
    guarded([&] {
        setBackupFolder(db(), folder);
        showLocation();
    });
}

void DataBackupScreen::backup()
{
    QString folder;
    // If the folder cannot be read, guarded returns false and the backup stops before any question
    // is asked.
    if (!guarded([&] { folder = backupFolder(db()); }))
        return;
    // checkBackupFolder returns a problem for an unusable folder, and that problem is shown
    // instead of starting.
    if (const auto p = checkBackupFolder(folder)) {
        Prompt::current().show(*p);
        return;
    }
    if (!Prompt::current().ask(QStringLiteral("Do you want to backup database?"),
                               QStringLiteral("Backup"), false))
        return;
    // The spec is copied here so the worker never touches db(). The work opens its own connections
    // from this copy.
    const ConnectionSpec spec = db().spec();
    // The file name is built from the time the backup starts.
    const QString name = backupFileName(QDateTime::currentDateTime());
    JobProgress progress;
    try {
        runWithProgress(this, QStringLiteral("Backup"),
                        QStringLiteral("Backing up the database..."), progress, true, [&] {
                            // The light shrink first (free pages given back a slice at a time),
                            // on a connection of its own; then the copy.
                            {
                                // The connection lives in its own block, so it is closed before
                                // backupDatabase starts the copy.
                                auto own = Database::open(spec);
                                own->dialect().dailyMaintenance(*own);
                            }
                            backupDatabase(spec, folder, name, &progress);
                        });
    } catch (const DbError& e) {
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Backup")));
        return;
    }
    Prompt::current().show(Problem::information(
        QStringLiteral("Data Backup completed successfully."), QStringLiteral("Backup")));
    // The folder is only opened after a successful backup. Any failure has already returned above.
    if (m_openLocation->isChecked())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void DataBackupScreen::restore()
{
    if (!session().Rights.has(12, Flag::RE)) {
        Prompt::current().show(Problem::permissionDenied());
        return;
    }
    const auto typed = askAdministratorPassword(this);
    if (!typed)
        return;
    bool ok = false;
    // If the check itself throws, guarded reports it and `ok` stays false, so the invalid-password
    // message is shown as well.
    guarded([&] { ok = AdminPassword::check(db(), *typed); });
    if (!ok) {
        Prompt::current().show(
            Problem::critical(QStringLiteral("Poassword in invalid."), QStringLiteral("Invalid")));
        return;
    }
    QString folder;
    // If the folder cannot be read it stays empty, and the file dialog opens in its default
    // folder.
    guarded([&] { folder = backupFolder(db()); });
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Restore database"), folder.trimmed(),
                                     QStringLiteral("Backups (*.bak);;All Files (*)"));
    if (file.isEmpty())
        return;
    const ConnectionSpec spec = db().spec();
    BackupInfo info;
    JobProgress progress;
    try {
        // Verification runs without a Cancel button. A DbError thrown from verifyBackup lands in
        // the catch below, and nothing has been replaced at that point.
        runWithProgress(this, QStringLiteral("Restore"), QStringLiteral("Checking the backup..."),
                        progress, false, [&] { info = verifyBackup(spec.engine, file); });
    } catch (const DbError& e) {
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Restore")));
        return;
    }
    if (!Prompt::current().ask(
            QStringLiteral("%1 is a whole backup. Replace everything in the database with it? "
                           "Every other workstation must be logged off.")
                .arg(QFileInfo(file).fileName()),
            QStringLiteral("Restore"), true))
        return;
    // This screen's own backend id is handed to restoreDatabase in a list, together with the
    // shared progress.
    const QList<int> own{backendId(db())};
    RestoreResult result;
    try {
        runWithProgress(this, QStringLiteral("Restore"),
                        QStringLiteral("Restoring the database..."), progress, false, [&] {
                            result = restoreDatabase(spec, file, folder,
                                                     QDateTime::currentDateTime(), own, &progress);
                        });
    } catch (const DbError& e) {
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Restore")));
        return;
    }
    // result.safetyBackup names the copy of the database as it was before the restore, and it is
    // shown to the user.
    Prompt::current().show(Problem::information(
        QStringLiteral("The database was restored from %1. The database as it was is kept in "
                       "%2. Log in again.")
            .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(result.safetyBackup)),
        QStringLiteral("Restore")));
    // The single-shot timer with delay 0 makes the log-off start from the event loop after this
    // slot has returned. With no logOff callback the user simply stays on the screen.
    if (m_logOff)
        QTimer::singleShot(0, qApp, m_logOff);
}

void DataBackupScreen::executeQuery()
{
    const QString text = m_statement->text().trimmed();
    if (text.isEmpty())
        return;
    // The typed-SQL connection is opened on the first statement and kept in m_sql. Later
    // statements on this screen do not ask for the password again.
    if (!m_sql) {
        m_sql = openDirectSql(this, db(), session());
        if (!m_sql)
            return;
    }
    try {
        // A returned problem means the statement was not run. It is shown and no commit question
        // follows.
        if (const auto p = m_sql->run(text)) {
            Prompt::current().show(*p);
            return;
        }
    } catch (const DbError& e) {
        // Database errors from typed statements are shown as information, with no title.
        Prompt::current().show(Problem::information(e.text(), QString()));
        return;
    }
    // "Updated" is shown whenever run returns no problem, even for statements that change nothing.
    Prompt::current().show(Problem::information(QStringLiteral("Updated"), QStringLiteral("VEMO")));
    // A pending change is settled at once by commit or rollback, so the Query tab never keeps a
    // transaction open between statements.
    if (!m_sql->pending())
        return;
    guarded([&] {
        if (Prompt::current().ask(QStringLiteral("Commit the change now? No undoes it."),
                                  QStringLiteral("VEMO"), true))
            m_sql->commit();
        else
            m_sql->rollback();
    });
}

// "Database Managment" ------------------------------------------------------------------------

EmptyDatabaseScreen::EmptyDatabaseScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent)
{
    setObjectName(QStringLiteral("DatabaseManagment"));
    setWindowTitle(QStringLiteral("Database Managment"));
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    auto* loginRow = new QHBoxLayout;
    loginRow->addWidget(new QLabel(QStringLiteral("Administrator Password :"), panel));
    m_password = new QLineEdit(panel);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    loginRow->addWidget(m_password);
    auto* login = button(QStringLiteral("Login"), QStringLiteral("cmdLogin"), panel);
    loginRow->addWidget(login);
    layout->addLayout(loginRow);

    auto* group = new QGroupBox(QStringLiteral("Delete the Selected "), panel);
    auto* grid = new QGridLayout(group);
    const auto& all = emptyingBoxes();
    for (int i = 0; i < all.size(); ++i) {
        auto* box = new QCheckBox(all[i].caption, group);
        box->setObjectName(QStringLiteral("chk%1").arg(i + 1));
        // There are nine boxes per column, filled top to bottom. For example, box index 12 goes to
        // row 12 % 9 = 3, column 12 / 9 = 1.
        grid->addWidget(box, i % 9, i / 9);
        m_boxes.append(box);
    }
    for (int i = 0; i < m_boxes.size(); ++i)
        connect(m_boxes[i], &QCheckBox::toggled, this, [this, i](bool on) {
            for (int d : dependentBoxes(i))
                m_boxes[d]->setChecked(on);
        });
    layout->addWidget(group);
    m_clear = button(QStringLiteral("Clear Selected Data"), QStringLiteral("cmdClear"), panel);
    auto* close = button(QStringLiteral("Close"), QStringLiteral("cmdClose"), panel);
    layout->addLayout(commandRow({m_clear}, {close}));
    placeCentred(this, panel, 900);
    // Every box and "Clear Selected Data" stay disabled until login() accepts the password.
    setBoxesEnabled(false);

    connect(login, &QPushButton::clicked, this, &EmptyDatabaseScreen::login);
    connect(m_password, &QLineEdit::returnPressed, this, &EmptyDatabaseScreen::login);
    connect(m_clear, &QPushButton::clicked, this, &EmptyDatabaseScreen::clearSelected);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
}

void EmptyDatabaseScreen::setBoxesEnabled(bool on)
{
    for (QCheckBox* b : m_boxes)
        b->setEnabled(on);
    m_clear->setEnabled(on);
}

void EmptyDatabaseScreen::login()
{
    bool ok = false;
    guarded([&] { ok = AdminPassword::check(db(), m_password->text()); });
    // The boxes follow the latest check. A wrong password typed after a right one locks them
    // again.
    setBoxesEnabled(ok);
    if (!ok)
        Prompt::current().show(
            Problem::critical(QStringLiteral("Poassword in invalid."), QStringLiteral("Invalid")));
}

void EmptyDatabaseScreen::clearSelected()
{
    // This guard stops a direct call while the screen is locked, since the method is public.
    if (!m_clear->isEnabled())
        return;
    if (!Prompt::current().ask(EmptyingQuestion, QStringLiteral("Delete Records"), true))
        return;
    // Box indexes are collected in screen order, the same order emptyingBoxes() returns. With
    // nothing ticked the run still goes ahead.
    QList<int> ticked;
    for (int i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i]->isChecked())
            ticked.append(i);
    const ConnectionSpec spec = db().spec();
    // The worker gets its own connection and a copy of the session, so the live session is never
    // touched off the window's thread.
    Session copy = session();
    std::optional<Problem> refused;
    JobProgress progress;
    try {
        runWithProgress(this, QStringLiteral("Data"), QStringLiteral("Deleting the records..."),
                        progress, false, [&] {
                            auto own = Database::open(spec);
                            copy.MainConnection = own.get();
                            refused = emptyDatabase(*own, copy, ticked, Clock::today());
                        });
    } catch (const DbError& e) {
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Data")));
        return;
    }
    // A refusal means nothing was deleted. The problem names the further boxes to tick.
    if (refused) {
        Prompt::current().show(*refused);
        return;
    }
    // Only the accounting period is brought back from the copy, because emptyDatabase may have
    // started a new one.
    session().CurrentPeriodId = copy.CurrentPeriodId;
    Prompt::current().show(
        Problem::information(QStringLiteral("Database is now empty."), QStringLiteral("Data")));
}

// "Manage database" ---------------------------------------------------------------------------

DirectSqlDialog::DirectSqlDialog(std::unique_ptr<DirectSql> sql, QWidget* parent)
    : QDialog(parent), m_sql(std::move(sql))
{
    setObjectName(QStringLiteral("ManageDatabase"));
    setWindowTitle(QStringLiteral("Manage database"));
    auto* root = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Direct SQL to Database"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold; color: #1f3a5f;"));
    root->addWidget(heading);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtSQL"));
    // This text is real content, not a placeholder. Show with it unchanged sends it to the
    // database as typed.
    m_text->setPlainText(QStringLiteral("Select Field from Table where condition order by\n"));
    m_text->setMaximumHeight(140);
    root->addWidget(m_text);
    auto* showButton = button(QStringLiteral("Show"), QStringLiteral("cmdShow"), this);
    auto* executeButton = button(QStringLiteral("Execute"), QStringLiteral("cmdExecute"), this);
    m_commit = button(QStringLiteral("Commit"), QStringLiteral("cmdCommit"), this);
    m_rollback = button(QStringLiteral("Rollback"), QStringLiteral("cmdRollback"), this);
    auto* close = button(QStringLiteral("Close"), QStringLiteral("cmdClose"), this);
    root->addLayout(commandRow({showButton, executeButton, m_commit, m_rollback}, {close}));
    m_grid = listGrid(QStringLiteral("grdResult"));
    m_grid->setParent(this);
    // The model is a child of the dialog and fetches its rows through the query handed over in
    // show().
    m_model = new QSqlQueryModel(this);
    m_grid->setModel(m_model);
    root->addWidget(m_grid, 1);
    resize(900, 600);

    connect(showButton, &QPushButton::clicked, this, &DirectSqlDialog::show);
    connect(executeButton, &QPushButton::clicked, this, &DirectSqlDialog::execute);
    connect(m_commit, &QPushButton::clicked, this, &DirectSqlDialog::commit);
    connect(m_rollback, &QPushButton::clicked, this, &DirectSqlDialog::rollback);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    updateState();
}

// The model is a child that the QObject base destructor deletes only after m_sql has been
// destroyed. Clearing it here drops its query while the connection still exists.
DirectSqlDialog::~DirectSqlDialog()
{
    m_model->clear();
}

// Catches only DbError and shows it titled "Error". It returns false so that callers can tell the
// work failed.
bool DirectSqlDialog::guarded(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const DbError& e) {
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Error")));
        return false;
    }
}

void DirectSqlDialog::updateState()
{
    // Commit and Rollback are enabled only while the connection holds uncommitted changes.
    const bool pending = m_sql && m_sql->pending();
    m_commit->setEnabled(pending);
    m_rollback->setEnabled(pending);
}

void DirectSqlDialog::show()
{
    const QString text = m_text->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    // The grid is cleared first, so a refused or failed statement leaves it empty rather than
    // showing the previous rows.
    m_model->clear();
    guarded([&] {
        QSqlQuery rows;
        // run fills `rows` only when it returns no problem. A problem is shown and the grid stays
        // empty.
        if (const auto p = m_sql->run(text, &rows)) {
            Prompt::current().show(*p);
            return;
        }
        // The model fetches the rows as the grid scrolls to them.
        m_model->setQuery(std::move(rows));
    });
    m_grid->resizeColumnsToContents();
    updateState();
}

void DirectSqlDialog::execute()
{
    const QString text = m_text->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    // Execute shows no rows. The grid is cleared so that it does not keep the result of an earlier
    // Show.
    m_model->clear();
    guarded([&] {
        if (const auto p = m_sql->run(text))
            Prompt::current().show(*p);
    });
    updateState();
}

void DirectSqlDialog::commit()
{
    // The grid is cleared before the transaction ends, so the model holds no query across the
    // commit.
    m_model->clear();
    guarded([&] { m_sql->commit(); });
    updateState();
}

void DirectSqlDialog::rollback()
{
    m_model->clear();
    guarded([&] { m_sql->rollback(); });
    updateState();
}

// Close, Escape and accept all reach done(). An uncommitted change must be committed or rolled
// back here before the dialog closes.
void DirectSqlDialog::done(int result)
{
    m_model->clear();
    if (m_sql && m_sql->pending()) {
        if (Prompt::current().ask(
                QStringLiteral("Changes made here are not committed. Commit them now? No undoes "
                               "them."),
                QStringLiteral("Manage database"), true))
            guarded([&] { m_sql->commit(); });
        else
            guarded([&] { m_sql->rollback(); });
    }
    QDialog::done(result);
}

void DirectSqlDialog::open(Database& db, Session& session, QWidget* parent)
{
    // The right is checked before the password is asked, so a user without 12.RE is never
    // prompted.
    if (!session.Rights.has(12, Flag::RE)) {
        Prompt::current().show(Problem::permissionDenied());
        return;
    }
    std::unique_ptr<DirectSql> sql = openDirectSql(parent, db, session);
    if (!sql)
        return;
    // The dialog is modal and lives only for exec(). Its destructor then ends the DirectSql
    // connection it owns.
    DirectSqlDialog dialog(std::move(sql), parent);
    dialog.exec();
}

// Registration --------------------------------------------------------------------------------

namespace {

// A menu command that opens no screen: runs with the wait pointer and shows a failure.
template <typename F> void command(const QString& title, F&& work)
{
    // The wait cursor is restored on both paths before any message box, so the message is not
    // shown under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        work();
        QApplication::restoreOverrideCursor();
        // The command opens no window: the message is how the user learns it ran.
        Prompt::current().show(Problem::information(title + QStringLiteral(" Completed"), title));
    } catch (const DbError& e) {
        QApplication::restoreOverrideCursor();
        Prompt::current().show(Problem::critical(e.text(), title));
    }
}

// The window active at the time of the menu command becomes the parent of the typed-SQL dialog.
QWidget* activeWindow()
{
    return QApplication::activeWindow();
}

} // namespace

void registerMaintenanceScreens(ScreenRegistry& registry, std::function<void()> logOff)
{
    using namespace ScreenId;
    // logOff is copied into the factory, so every DataBackup screen it creates can end the session
    // after a restore.
    registry.add(DataBackup, [logOff](Database& db, Session& s) -> QWidget* {
        return new DataBackupScreen(db, s, logOff);
    });
    registry.add(MakeDatabaseEmpty, [](Database& db, Session& s) -> QWidget* {
        return new EmptyDatabaseScreen(db, s);
    });
    // The commands below open no child window: they run, and the frame opens nothing.
    registry.add(ManageDatabase, [](Database& db, Session& s) -> QWidget* {
        DirectSqlDialog::open(db, s, activeWindow());
        // A null result tells the registry that no screen was opened. The dialog has already run
        // and closed.
        return nullptr;
    });
    registry.add(DatabaseUpdate, [](Database& db, Session&) -> QWidget* {
        command(QStringLiteral("Database Update"), [&] { updateDatabase(db); });
        return nullptr;
    });
    registry.add(ViewsUpdate, [](Database& db, Session& s) -> QWidget* {
        command(QStringLiteral("SQL Views Update"), [&] { updateViews(db, s); });
        return nullptr;
    });
    registry.add(TempUpdate, [](Database& db, Session& s) -> QWidget* {
        // The posting run can take seconds on a big database: its own connection, off the
        // window's thread.
        const ConnectionSpec spec = db.spec();
        // The posting run works on a copy pointed at its own connection. Changes tempUpdate makes
        // to the copy are not brought back to the live session.
        Session copy = s;
        command(QStringLiteral("Temp Update"), [&] {
            // runOffThread is called inside `command`, so the wait cursor stays up for the whole
            // run and a DbError from the worker still reaches the command's message.
            runOffThread([&] {
                auto own = Database::open(spec);
                copy.MainConnection = own.get();
                tempUpdate(*own, copy);
            });
        });
        return nullptr;
    });
}

} // namespace wdx
