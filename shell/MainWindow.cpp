/*
 * Builds the application frame around an MDI area. Menus and the toolbar are generated from
 * command tables, and every item is bound to run(), which checks the command's right and then
 * either performs a built-in '@' action or asks the screen registry for a widget to open as a
 * child window. updateAvailability recomputes what can be chosen from three inputs: the rights
 * kept in m_allowed, the registry's contents (the window subscribes to registry changes for its
 * lifetime), and the main screen's button rights. Start-up locks the menus and shows the login
 * screen, whose hooks later unlock the menus and open the main screen. A 10-second timer drives
 * automatic posting on the Server machine.
 */
#include "MainWindow.h"

#include "AccountSessions.h"
#include "Config.h"
#include "DailyMaintenance.h"
#include "Database.h"
#include "HospitalInfo.h"
#include "LoginScreen.h"
#include "MainPanel.h"
#include "MainScreen.h"
#include "PrinterScreen.h"
#include "Printers.h"
#include "Prompt.h"
#include "RightsService.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "SettingsFiles.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace wdx {

namespace {

QString notAvailableTip()
{
    return QStringLiteral("This screen is not available yet.");
}

// Turns a command's refusal kind into the box shown when its right check fails; Silent shows
// nothing, so the refused command simply does nothing.
void refuse(Refusal refusal)
{
    switch (refusal) {
    case Refusal::Permission:
        Prompt::current().show(Problem::critical(QStringLiteral("Permission not granted."),
                                                 QStringLiteral("User Rights")));
        break;
    case Refusal::Restriction:
        Prompt::current().show(Problem::critical(QStringLiteral("User rights restriction."),
                                                 QStringLiteral("Rights")));
        break;
    case Refusal::SectionPermission:
        Prompt::current().show(
            Problem::critical(QStringLiteral("Permission not granted to this section"),
                              QStringLiteral("User Rights")));
        break;
    case Refusal::Silent:
        break;
    }
}

} // namespace

// Order matters here: applyMenuState enables m_toolbar and calls updateAvailability, so both
// builders must run first, or the toolbar pointer would still be null and the locked state would
// miss the actions.
MainWindow::MainWindow(Session& session, const SettingsFiles& files,
                       std::unique_ptr<Database>& connection, const ScreenRegistry& screens,
                       QWidget* parent)
    : QMainWindow(parent), m_session(session), m_files(files), m_connection(connection),
      m_screens(screens)
{
    setWindowTitle(QStringLiteral("Wardex"));
    m_area = new QMdiArea;
    m_area->setBackground(QColor(0xE1, 0xF3, 0xF7)); // &H00F7F3E1
    setCentralWidget(m_area);
    buildMenus();
    buildToolbar();
    applyMenuState(LockMenus());
    m_maintenance = new DailyMaintenance(this);
    connect(m_maintenance, &DailyMaintenance::started, this,
            [this] { statusBar()->showMessage(QStringLiteral("Daily maintenance started.")); });
    connect(m_maintenance, &DailyMaintenance::finished, this, &MainWindow::maintenanceFinished);
    m_timer = new QTimer(this);
    // The interval is 10 s and timerTick posts on every twelfth qualifying tick, so an automatic
    // posting run happens every 120 s.
    m_timer->setInterval(10000);
    connect(m_timer, &QTimer::timeout, this, &MainWindow::timerTick);
    m_timer->start();
    // The key is kept so that the destructor can drop this callback, which captures this window.
    m_registryKey = m_screens.subscribe([this] { updateAvailability(); });
}

MainWindow::~MainWindow()
{
    m_screens.unsubscribe(m_registryKey);
}

void MainWindow::buildMenus()
{
    // Each top menu is stored under its caption, and menuAction and the entry loop below look it
    // up by that caption; a repeated caption would replace the earlier menu in the hash.
    for (const QString& caption : topMenus())
        m_topMenus.insert(caption, menuBar()->addMenu(caption));
    // The hidden menu is kept, as its items may come back.
    m_topMenus.value(QStringLiteral("Reports"))->menuAction()->setVisible(false);

    // Submenus are keyed as "menu/submenu", so two top menus can each have a submenu with the same
    // name without sharing it.
    QHash<QString, QMenu*> submenus;
    for (const MenuEntry& e : menuTable()) {
        QMenu* top = m_topMenus.value(e.menu);
        QMenu* into = top;
        if (!e.submenu.isEmpty()) {
            const QString key = e.menu + QLatin1Char('/') + e.submenu;
            // A submenu is created the first time its key appears. Only at that point does
            // separatorBefore add a separator ahead of it, so later entries of the same submenu
            // add none, even if their flag is set.
            if (!submenus.contains(key)) {
                if (e.separatorBefore)
                    top->addSeparator();
                submenus.insert(key, top->addMenu(e.submenu));
            }
            into = submenus.value(key);
        } else if (e.separatorBefore) {
            top->addSeparator();
        }
        // The caption is also the object name and the key that itemAction and MenuState.enabled
        // use to find this item.
        QAction* a = into->addAction(e.command.caption);
        a->setObjectName(e.command.caption);
        if (!e.command.key.isEmpty()) {
            a->setShortcut(e.command.key);
            // An application-wide shortcut works whichever MDI child has the focus.
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        // Hidden items are still built and recorded in m_items, so rights and availability keep
        // applying to them.
        a->setVisible(!e.command.hidden);
        const Command c = e.command;
        connect(a, &QAction::triggered, this, [this, c] { run(c); });
        m_items.append({c, a});
    }
}

// Separators go into m_toolActions too, so an index there matches the entry's position in the
// toolbar table that applyToolbarRights uses. Only real commands go into m_tools.
void MainWindow::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const ToolEntry& t : toolbarTable()) {
        if (t.separator) {
            m_toolActions.append(m_toolbar->addSeparator());
            continue;
        }
        const Command c = t.command;
        QAction* a = nullptr;
        // The entry keyed "M6" becomes a split button: clicking its face runs its own command, and
        // its arrow lists the pharmacyDropDown commands.
        if (t.key == QLatin1String("M6")) {
            // "Pharmacy" opens the sale invoice; its arrow holds the other pharmacy screens.
            auto* button = new QToolButton;
            button->setText(c.caption);
            button->setPopupMode(QToolButton::MenuButtonPopup);
            auto* menu = new QMenu(button);
            for (const ToolEntry& d : pharmacyDropDown()) {
                QAction* item = menu->addAction(d.command.caption);
                // Drop-down items flagged alwaysDisabled start disabled; updateAvailability keeps
                // them so, because available() is false for them.
                item->setEnabled(!d.command.alwaysDisabled);
                const Command dc = d.command;
                connect(item, &QAction::triggered, this, [this, dc] { run(dc); });
                m_tools.append({dc, item});
            }
            button->setMenu(menu);
            connect(button, &QToolButton::clicked, this, [this, c] { run(c); });
            a = m_toolbar->addWidget(button);
        } else {
            a = m_toolbar->addAction(c.caption);
            connect(a, &QAction::triggered, this, [this, c] { run(c); });
        }
        a->setObjectName(t.key);
        m_toolActions.append(a);
        m_tools.append({c, a});
    }
}

QAction* MainWindow::menuAction(const QString& menu) const
{
    QMenu* m = m_topMenus.value(menu);
    return m ? m->menuAction() : nullptr;
}

// Linear search by caption; the first match wins and nullptr means no item has that caption.
QAction* MainWindow::itemAction(const QString& caption) const
{
    for (const auto& [c, a] : m_items)
        if (c.caption == caption)
            return a;
    return nullptr;
}

// Each key is tried first as a top-menu name and then as an item caption. Top menus are enabled at
// once, while items only have their rights recorded, because updateAvailability combines those
// rights with the registry. Keys matching neither are ignored.
void MainWindow::applyMenuState(const MenuState& state)
{
    for (auto it = state.enabled.cbegin(); it != state.enabled.cend(); ++it) {
        if (QAction* top = menuAction(it.key()))
            top->setEnabled(it.value());
        else if (QAction* item = itemAction(it.key()))
            m_allowed.insert(item, it.value());
    }
    // The product's own menu never needs a login.
    if (QAction* help = menuAction(QStringLiteral("Help")))
        help->setEnabled(true);
    m_toolbar->setEnabled(state.toolbar);
    updateAvailability();
}

void MainWindow::updateAvailability()
{
    // A command whose screen has not been built yet stays visible but cannot be chosen.
    auto available = [this](const Command& c) {
        // A target starting with '@' names a built-in action, which is available unless it equals
        // Action::None; any other target needs a screen registered under it.
        return !c.alwaysDisabled &&
               (c.target.startsWith(QLatin1Char('@')) ? c.target != Action::None
                                                      : m_screens.has(c.target));
    };
    // Worked out from scratch each time, so that it follows both the rights and the registry.
    for (auto& [c, a] : m_items) {
        const bool ok = available(c);
        // An item with no entry in m_allowed counts as allowed.
        a->setEnabled(ok && m_allowed.value(a, true));
        // The "not available" tip is given only for a missing screen, never for a command that is
        // always disabled.
        a->setToolTip(ok || c.alwaysDisabled ? QString() : notAvailableTip());
    }
    for (auto& [c, a] : m_tools) {
        const bool ok = available(c);
        a->setEnabled(ok);
        a->setToolTip(ok || c.alwaysDisabled ? QString() : notAvailableTip());
    }
    // Main-screen buttons are matched by caption; a command without a button is skipped. Their
    // rights come from mainButtonEnabled and the session, not from m_allowed.
    if (m_main)
        for (const Command& c : mainScreenButtons())
            if (QPushButton* b = m_main->button(c.caption)) {
                const bool ok = available(c);
                b->setEnabled(ok && mainButtonEnabled(c.caption, m_session.Rights));
                b->setToolTip(ok ? QString() : notAvailableTip());
            }
}

void MainWindow::applyToolbarRights()
{
    // Positions are 1-based and count separators, so the third toolbar entry, separator or not, is
    // position 3.
    for (int i = 0; i < m_toolActions.size(); ++i)
        m_toolActions[i]->setVisible(toolbarPositionVisible(i + 1, m_session.Rights));
    updateAvailability();
}

void MainWindow::run(const Command& command)
{
    // The checks run in a fixed order: always-disabled, then the right, then built-in actions.
    // Only screens need the connection, so Exit and Log Off still work without a database.
    if (command.alwaysDisabled)
        return;
    if (!command.right.allows(m_session.Rights)) {
        refuse(command.refusal);
        return;
    }
    if (command.target.startsWith(QLatin1Char('@'))) {
        runAction(command.target);
        return;
    }
    if (!m_connection) {
        return;
    }
    // A null result either means the target is not registered, which gets a notice, or that the
    // registered factory did its work without a child window.
    QWidget* screen = m_screens.create(command.target, *m_connection, m_session);
    if (!screen) {
        // A registered command that opens no child window (a modal dialog, an update) has done
        // its work already.
        if (!m_screens.has(command.target))
            showNotAvailable(command);
        return;
    }
    // The page travels as the dynamic property "page" for the screen to read.
    if (!command.page.isEmpty())
        screen->setProperty("page", command.page);
    openScreen(screen);
}

void MainWindow::showNotAvailable(const Command& command)
{
    Prompt::current().show(Problem::information(notAvailableTip(), command.caption));
}

QMdiSubWindow* MainWindow::openScreen(QWidget* screen)
{
    QMdiSubWindow* sub = m_area->addSubWindow(screen);
    // Closing the child window deletes it together with its screen; the login window switches this
    // off for itself.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(screen->windowTitle());
    const QVariant maximised = screen->property("opensMaximised");
    const auto* s = qobject_cast<Screen*>(screen);
    // Screen subclasses decide through opensMaximised(). Other widgets may set an "opensMaximised"
    // property, and a widget without one opens maximised.
    if (s ? s->opensMaximised() : (!maximised.isValid() || maximised.toBool()))
        sub->showMaximized();
    else
        sub->show();
    m_area->setActiveSubWindow(sub);
    // The printer screen is given a callback, so a change of default printer also updates the
    // frame's title.
    if (auto* printers = qobject_cast<PrinterScreen*>(screen))
        printers->setDefaultChanged([this] { refreshTitle(); });
    return sub;
}

// An action string matching none of these branches does nothing.
void MainWindow::runAction(const QString& action)
{
    if (action == Action::MainScreen) {
        showMainScreen();
    } else if (action == Action::LogOff) {
        logOff();
    } else if (action == Action::Exit) {
        QApplication::exit(0);
    } else if (action == Action::NextPrinter) {
        if (!m_connection)
            return;
        try {
            Printers printers(*m_connection, m_session);
            // A problem from nextDefault is shown, but the status bar still reports whatever
            // default printer name the session holds afterwards.
            if (auto problem = printers.nextDefault())
                Prompt::current().show(*problem);
            statusBar()->showMessage(
                m_session.DefaultPrinterName.isEmpty()
                    ? QStringLiteral("No printer in the queue: add one with Printer Queue.")
                    : QStringLiteral("Default printer: ") + m_session.DefaultPrinterName,
                10000);
        } catch (const DbError& e) {
            Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Printer")));
        }
        // The title is refreshed on success and after a database error alike.
        refreshTitle();
    } else if (action == Action::Posting) {
        runPosting(false);
    } else if (action == Action::About) {
        showAbout();
    }
}

void MainWindow::showAbout()
{
    QMessageBox::about(this, QStringLiteral("About Us"),
                       QStringLiteral("<h3>Wardex</h3><p>Hospital management for reception, "
                                      "admission, laboratory, pharmacy, staff and accounts.</p>"
                                      "<p>Version %1</p>")
                           .arg(QApplication::applicationVersion()));
}

QString MainWindow::titleText() const
{
    // After login the title always carries the printer. An empty name gives "Wardex    (Printer :
    // )".
    if (!m_session.LoggedIn)
        return QStringLiteral("Wardex");
    return QStringLiteral("Wardex    (Printer : ") + m_session.DefaultPrinterName +
           QStringLiteral(" )");
}

void MainWindow::refreshTitle()
{
    setWindowTitle(titleText());
}

void MainWindow::showLogin()
{
    // The menus are locked whether the login screen is being built for the first time or only
    // brought back.
    applyMenuState(LockMenus());
    if (!m_login) {
        // The outside hooks are copied here, so setLoginHooks must be called before the first
        // showLogin; later changes are not seen. The frame then adds hooks of its own.
        LoginHooks hooks = m_loginHooks;
        hooks.applyMenus = [this](const MenuState& s) { applyMenuState(s); };
        hooks.showMainScreen = [this] { showMainScreen(); };
        // The database passed in is not used; runPosting works through m_connection and keeps its
        // Server and re-entry checks.
        hooks.postingRun = [this](Database&) { runPosting(true); };
        // The maintenance opens its own connection to the database the login just opened.
        hooks.startMaintenance = [this](Database& db, const QDate& today) {
            m_maintenance->start(db.spec(), today);
        };
        // first is captured by value in a mutable lambda, so only the first widget the login opens
        // becomes m_loginWindow. Any later widgets open as ordinary children.
        bool first = true;
        m_login =
            runLogin(m_session, m_files, m_connection, hooks, [this, first](QWidget* w) mutable {
                QMdiSubWindow* sub = openScreen(w);
                if (first) {
                    // The login screen stays behind everything for the life of the program.
                    first = false;
                    m_loginWindow = sub;
                    // Delete-on-close is turned off, so closing the login window hides it instead
                    // of destroying the window that every later login reuses.
                    sub->setAttribute(Qt::WA_DeleteOnClose, false);
                    sub->setWindowFlags(Qt::FramelessWindowHint);
                    sub->showMaximized();
                }
            });
        // Once the login is through the login screen waits, hidden, behind the main screen
        // (hidden, its name box cannot pull it to the front again).
        connect(m_login, &LoginScreen::loggedIn, this, [this] {
            m_loginWindow->hide();
            if (m_mainWindow)
                m_area->setActiveSubWindow(m_mainWindow);
        });
    } else if (m_loginWindow) {
        m_loginWindow->showMaximized();
        m_area->setActiveSubWindow(m_loginWindow);
    }
}

// Only the active child window is closed, and never the login window; other open child windows
// stay open behind the login screen.
void MainWindow::logOff()
{
    applyMenuState(LockMenus());
    m_session.LoggedIn = false;
    if (m_panel)
        m_panel->loggedOff();
    if (QMdiSubWindow* active = m_area->activeSubWindow())
        if (active != m_loginWindow)
            active->close();
    refreshTitle();
    showLogin();
    m_login->prepareForChangeUser();
}

void MainWindow::showMainScreen()
{
    if (m_mainWindow) {
        // A new login over the open main screen: the panel follows the new user's rights.
        if (m_panel && m_session.LoggedIn)
            m_main->showPanel(m_panel->loggedIn(m_session.Rights));
        m_mainWindow->showMaximized();
        m_area->setActiveSubWindow(m_mainWindow);
        return;
    }
    // The main screen's load: session values every screen reads, then the screen itself.
    if (m_connection) {
        Database& db = *m_connection;
        // All database steps share one try block: a failure at any step skips the steps after it
        // and shows the error, but the main screen still opens.
        try {
            m_session.ComputerName = SettingsFiles::computerName();
            m_session.PrintPrescriptionHeading =
                Config::info(db, 1, Config::InfoColumn::CHK).toInt() != 0;
            m_session.PrintReportHeading =
                Config::info(db, 2, Config::InfoColumn::CHK).toInt() != 0;
            // The wait cursor covers only the logo copy, and the catch restores it too, so a
            // failure during the copy does not leave the cursor stuck.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            HospitalInfoService(db, m_session).copyLogoToSettings();
            QApplication::restoreOverrideCursor();
            m_session.CurrentPeriodId =
                db.scalar(QStringLiteral("select ACC_PID from AccPeriod where Stat = 1")).toInt();
            Printers(db, m_session).loadDefault();
            AccountSessions(db, m_session).refreshActiveSessions();
            m_session.HospitalName =
                Config::info(db, 1, Config::InfoColumn::Valu).toString().trimmed();
            m_session.HospitalAddress =
                Config::info(db, 2, Config::InfoColumn::Valu).toString().trimmed();
            m_session.HospitalPhone =
                Config::info(db, 3, Config::InfoColumn::Valu).toString().trimmed();
        } catch (const DbError& e) {
            QApplication::restoreOverrideCursor();
            Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Database Error")));
        }
    }
    refreshTitle();
    m_main = new MainScreen;
    // The heading comes from the settings file, not from the HospitalName just read from the
    // database.
    m_main->setTitle(m_files.readLine(SettingsFile::HospitalLines));
    m_main->applyRights(m_session.Rights);
    connect(m_main, &MainScreen::commandChosen, this, &MainWindow::run);
    // The panel a module offers for the main screen, on the connection's database.
    if (m_connection && m_screens.has(ScreenId::MainPanel))
        m_panel = qobject_cast<MainPanel*>(
            m_screens.create(ScreenId::MainPanel, *m_connection, m_session));
    if (m_panel) {
        m_main->setPanel(m_panel);
        connect(m_panel, &MainPanel::commandChosen, this, &MainWindow::run);
    }
    // Closing the main screen's child window deletes it, and this resets all three pointers, so
    // the next showMainScreen builds the screen afresh.
    connect(m_main, &QObject::destroyed, this, [this] {
        m_main = nullptr;
        m_panel = nullptr;
        m_mainWindow = nullptr;
    });
    m_mainWindow = openScreen(m_main);
    if (m_panel && m_session.LoggedIn)
        m_main->showPanel(m_panel->loggedIn(m_session.Rights));
    // Called after the main screen exists, so the updateAvailability inside also covers its
    // buttons.
    applyToolbarRights();
}

void MainWindow::timerTick()
{
    // Only the Server machine posts, every twelfth tick (two minutes).
    if (!m_session.IsServer || !m_session.LoggedIn)
        return;
    // The counter advances only while the Server machine is logged in; on the twelfth such tick it
    // resets and a run starts, 120 s later.
    if (++m_ticks < 12)
        return;
    m_ticks = 0;
    runPosting(true);
}

void MainWindow::runPosting(bool automatic)
{
    // The automatic runs belong to the Server machine; "Posting Records" runs anywhere. A run
    // never starts while another is still going.
    if ((automatic && !m_session.IsServer) || m_posting || !m_postingRun || !m_connection)
        return;
    m_posting = true;
    try {
        m_postingRun(*m_connection);
        // Only runs that return without a DbError are counted.
        ++m_postingRuns;
        // The menu's run was asked for: it says it is done (the timer's runs stay quiet).
        if (!automatic)
            Prompt::current().show(Problem::information(QStringLiteral("Posting Records Completed"),
                                                        QStringLiteral("Posting Records")));
    } catch (const DbError& e) {
        // The timer's runs report on the status bar, not with a box every two minutes; the
        // menu's run was asked for, so it answers.
        if (automatic)
            statusBar()->showMessage(QStringLiteral("Posting run failed: ") + e.text(), 15000);
        else
            Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Posting Records")));
    }
    m_posting = false;
}

// The time shows in seconds with one decimal, e.g. 2345 ms gives "2.3 s". The success message
// clears after 15 s, while the failure message has no timeout and stays until replaced.
void MainWindow::maintenanceFinished(bool ok, const QString& error, qint64 elapsedMs)
{
    // A failure stays on the status bar: the date was not recorded, so the next login of the
    // Server machine tries again.
    if (ok)
        statusBar()->showMessage(QStringLiteral("Daily maintenance finished in %1 s.")
                                     .arg(elapsedMs / 1000.0, 0, 'f', 1),
                                 15000);
    else
        statusBar()->showMessage(QStringLiteral("Daily maintenance failed: ") + error);
}

} // namespace wdx
