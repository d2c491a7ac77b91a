#pragma once

#include "DirectSql.h"
#include "UiHelpers.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSqlQueryModel;
class QTabWidget;
class QTableView;

namespace wdx {

class ScreenRegistry;

namespace maintenance {
struct JobProgress;

// Runs `work` off the window's thread behind a progress dialog titled `title`; with
// `cancellable` the dialog's Cancel asks the job to stop. Throws what the work threw.
void runWithProgress(QWidget* parent, const QString& title, const QString& label,
                     JobProgress& progress, bool cancellable, const std::function<void()>& work);

// Asks for the administrator password; nothing when the user gave up.
std::optional<QString> askAdministratorPassword(QWidget* parent);
// The password asked, then the typed-SQL connection opened with it (12.RE and the password
// checked, "Poassword in invalid." when wrong); null when refused.
std::unique_ptr<DirectSql> openDirectSql(QWidget* parent, Database& db, const Session& session);
} // namespace maintenance

// "Data Settings and Backup": the backup folder, "Backup database", the typed "Query" and, on
// the "Extra" page, "Restore database".
class DataBackupScreen : public Screen {
    Q_OBJECT
public:
    DataBackupScreen(Database& db, Session& session, std::function<void()> logOff,
                     QWidget* parent = nullptr);
    ~DataBackupScreen() override;

    void changeLocation();
    void backup();
    void restore();
    void executeQuery();

private:
    void showLocation();

    std::function<void()> m_logOff;
    QTabWidget* m_tabs;
    QLabel* m_location;
    QCheckBox* m_openLocation;
    QLineEdit* m_statement;
    QPushButton* m_execute;
    std::unique_ptr<maintenance::DirectSql> m_sql;
};

// "Database Managment": empties the ticked groups of tables after the administrator password.
class EmptyDatabaseScreen : public Screen {
    Q_OBJECT
public:
    EmptyDatabaseScreen(Database& db, Session& session, QWidget* parent = nullptr);

    void login();
    void clearSelected();
    QList<QCheckBox*> boxes() const { return m_boxes; }

private:
    void setBoxesEnabled(bool on);

    QLineEdit* m_password;
    QList<QCheckBox*> m_boxes;
    QPushButton* m_clear;
};

// "Manage database" ("Direct SQL to Database"): typed statements on a connection of their own, in
// a transaction ended with "Commit" or "Rollback"; rows shown in a grid that fetches lazily.
class DirectSqlDialog : public QDialog {
    Q_OBJECT
public:
    DirectSqlDialog(std::unique_ptr<maintenance::DirectSql> sql, QWidget* parent = nullptr);
    ~DirectSqlDialog() override;

    void show();
    void execute();
    void commit();
    void rollback();
    void done(int result) override;

    // Asks the password, then runs the dialog; nothing when refused.
    static void open(Database& db, Session& session, QWidget* parent);

private:
    void updateState();
    bool guarded(const std::function<void()>& work);

    std::unique_ptr<maintenance::DirectSql> m_sql;
    QPlainTextEdit* m_text;
    QTableView* m_grid;
    QSqlQueryModel* m_model;
    QPushButton* m_commit;
    QPushButton* m_rollback;
};

// The maintenance commands of the "Database" menu. `logOff` ends the session after a restore.
void registerMaintenanceScreens(ScreenRegistry& registry, std::function<void()> logOff);

} // namespace wdx
