#pragma once

#include "Commands.h"
#include "LoginService.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class QToolButton;
class QTimer;

namespace wdx {

class DailyMaintenance;
class Database;
class LoginScreen;
class MainPanel;
class MainScreen;
class ScreenRegistry;
class SettingsFiles;
struct Session;

// The frame: menus, toolbar and the child windows of every screen. Commands check their right
// when they run; screens come from the registry their modules filled.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Session& session, const SettingsFiles& files, std::unique_ptr<Database>& connection,
               const ScreenRegistry& screens, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The posting run the Server machine runs after login and every twelfth timer tick.
    void setPostingRun(std::function<void(Database&)> run) { m_postingRun = std::move(run); }
    // What the Login command needs from outside the frame (bringing the database up to date).
    void setLoginHooks(const LoginHooks& hooks) { m_loginHooks = hooks; }

    // Start-up: menus locked, the login screen in the frame.
    void showLogin();
    // "Log Off User".
    void logOff();
    // Runs a command: checks its right, then opens its screen or does its action.
    void run(const Command& command);
    // Opens a screen as a child window and brings it to the front.
    QMdiSubWindow* openScreen(QWidget* screen);

    void applyMenuState(const MenuState& state);
    // The main screen's load steps and its showing.
    void showMainScreen();
    // One tick of the 10-second timer.
    void timerTick();
    QString titleText() const;

    QMdiArea* area() const { return m_area; }
    QAction* menuAction(const QString& menu) const;
    QAction* itemAction(const QString& caption) const;
    QToolBar* toolBar() const { return m_toolbar; }
    QList<QAction*> toolbarActions() const { return m_toolActions; }
    MainScreen* mainScreen() const { return m_main; }
    // The panel a module placed on the main screen, if any.
    MainPanel* mainPanel() const { return m_panel; }
    LoginScreen* loginScreen() const { return m_login; }
    int postingRuns() const { return m_postingRuns; }
    // The daily maintenance the login of the Server machine starts in the background.
    DailyMaintenance* maintenance() const { return m_maintenance; }

private:
    void buildMenus();
    void buildToolbar();
    void updateAvailability();
    void applyToolbarRights();
    void runAction(const QString& action);
    void runPosting(bool automatic);
    void maintenanceFinished(bool ok, const QString& error, qint64 elapsedMs);
    void refreshTitle();
    void showAbout();
    void showNotAvailable(const Command& command);

    Session& m_session;
    const SettingsFiles& m_files;
    std::unique_ptr<Database>& m_connection;
    const ScreenRegistry& m_screens;
    std::function<void(Database&)> m_postingRun;
    LoginHooks m_loginHooks;
    DailyMaintenance* m_maintenance;

    QMdiArea* m_area;
    QToolBar* m_toolbar = nullptr;
    QList<QAction*> m_toolActions;
    QHash<QString, QMenu*> m_topMenus;
    QList<QPair<Command, QAction*>> m_items;
    QList<QPair<Command, QAction*>> m_tools;
    // What the user's rights allow of each menu item, kept so that a screen registered later
    // can enable its command without forgetting the rights.
    QHash<QAction*, bool> m_allowed;
    int m_registryKey = 0;
    MainScreen* m_main = nullptr;
    MainPanel* m_panel = nullptr;
    QMdiSubWindow* m_mainWindow = nullptr;
    LoginScreen* m_login = nullptr;
    QMdiSubWindow* m_loginWindow = nullptr;
    QTimer* m_timer;
    int m_ticks = 0;
    bool m_posting = false;
    int m_postingRuns = 0;
};

} // namespace wdx
