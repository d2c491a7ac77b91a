/*
 * Drives the window exactly as composeProgram builds it over a test database: an administrator
 * triggers every menu and toolbar command over two maximised screens, and a clerk with no rights
 * tries each command not allowed. A scripted prompt records every message instead of showing it,
 * and a message handler gathers Qt warnings about windows, layouts and painting, so each command
 * is judged by what it opened, said or broke. Faults are collected per command and reported
 * together, so one failing command does not hide the rest.
 */
#include "Commands.h"
#include "FirstRun.h"
#include "LoginScreen.h"
#include "MainScreen.h"
#include "MainWindow.h"
#include "PasswordHash.h"
#include "Program.h"
#include "Prompt.h"
#include "RightsService.h"
#include "TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace wdx;
using namespace wdx::test;

namespace {

// Qt's own complaints about misuse of the window, its layouts, connections or painting: each
// one is a fault of the program, though the program goes on.
QStringList g_warnings;
// The handler in place before initTestCase; collectWarnings forwards to it so output still
// appears, and cleanupTestCase puts it back.
QtMessageHandler g_previous = nullptr;

// Debug and info messages are never collected; a warning or worse is kept once if its text
// contains any watched word, so a text naming both QLayout and QObject::connect is appended a
// single time.
void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    static const QStringList watched = {"QMdiArea",     "QLayout",      "QObject::connect",
                                        "QPainter",     "paint device", "QWidget::repaint",
                                        "QBackingStore"};
    if (type != QtDebugMsg && type != QtInfoMsg)
        for (const QString& w : watched)
            if (text.contains(w)) {
                g_warnings.append(text);
                break;
            }
    if (g_previous)
        g_previous(type, context, text);
}

// The one password for both the administrator set up by FirstRun and the clerk, whose stored hash
// is made from it.
const QString kPassword = QStringLiteral("Tour-Pass-1");

// The administrator's set-up done, and a clerk with no right at all.
void prepareHospital(Database& db)
{
    // The check expects FirstRun::complete to return an empty or false result when it succeeds.
    QVERIFY(!FirstRun::complete(db, {kPassword, kPassword, "Tour Hospital"}));
    // The clerk gets user number 7 and the name "clerk", which login() is later called with; the
    // hash fills the placeholder.
    db.exec(QStringLiteral("insert into Users (UID, Name, Address, CONTACT, PW, act, SeePat) "
                           "values (7, 'clerk', 'ABC', '00', ?, 1, '-1     None')"),
            {PasswordHash::hash(kPassword)});
    RightsService::ADDRights(db, 7);
}

// A command as the frame holds it, found by its caption among the menus.
struct Item {
    Command command;
    QString menu;
};

// Hidden and always-disabled commands, the skipped targets and the whole "Reports" menu are left
// out; the rest keep the order of menuTable.
QList<Item> tourItems()
{
    // Commands that end the session or the program, or leave it for the browser, are not run.
    static const QStringList skipped = {Action::LogOff,   Action::Exit, Action::WebSite,
                                        Action::Download, Action::None, Action::About};
    QList<Item> items;
    for (const MenuEntry& e : menuTable())
        if (!e.command.hidden && !e.command.alwaysDisabled && !skipped.contains(e.command.target) &&
            e.menu != QLatin1String("Reports"))
            items.append({e.command, e.menu});
    return items;
}

// Every run of characters outside A–Z, a–z and 0–9 becomes one dash, e.g. "Chart of Accounts"
// gives "Chart-of-Accounts" and "Data Backup..." gives "Data-Backup-".
QString fileName(const QString& caption)
{
    QString name = caption.trimmed();
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    return name;
}

} // namespace

// The window exactly as the program composes it, every command of its menus and toolbar run.
class TestAppTour : public QObject {
    Q_OBJECT
private slots:
    // Installed once for the whole run, so warnings from every test pass through collectWarnings.
    void initTestCase() { g_previous = qInstallMessageHandler(collectWarnings); }
    void cleanupTestCase() { qInstallMessageHandler(g_previous); }
    void init()
    {
        // The prompt is installed by address and then reset in place, so the installed pointer
        // stays valid while shown starts empty for each test.
        Prompt::install(&m_prompt);
        m_prompt = ScriptedPrompt();
        g_warnings.clear();
    }
    void cleanup() { Prompt::install(nullptr); }
    void administratorRunsEveryCommand();
    void userWithoutRightsIsRefused();

private:
    std::unique_ptr<Program> start(TestDatabase& t);
    void login(Program& p, const QString& number, const QString& name);
    // Runs one command; returns what it opened (the child window's or dialog's caption), or
    // the message it gave, or an empty text when nothing at all showed.
    QString runOne(Program& p, const std::function<void()>& trigger, const QString& caption);

    ScriptedPrompt m_prompt;
    // The screenshot folder from WARDEX_SCREENSHOTS; when empty, no image is saved anywhere in the
    // tour.
    QString m_shots;
};

std::unique_ptr<Program> TestAppTour::start(TestDatabase& t)
{
    prepareHospital(t.db());
    ProgramOptions options;
    options.settingsPath = t.settingsPath();
    // Every login opens a further connection to the same test database, whatever server the login
    // screen names; the lambda holds t by reference, and each test declares t before p, so t
    // outlives the program.
    options.open = [&t](const QString&, bool) { return t.openAnother(); };
    auto p = composeProgram(options);
    p->frame().resize(1200, 800);
    p->frame().show();
    p->frame().showLogin();
    // A frame that is never exposed only warns; the test goes on.
    if (!QTest::qWaitForWindowExposed(&p->frame()))
        qWarning("the frame was never exposed");
    m_shots = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!m_shots.isEmpty())
        QDir().mkpath(m_shots + "/tour");
    return p;
}

void TestAppTour::login(Program& p, const QString& number, const QString& name)
{
    // The fields are found by object name, so renaming them on the login screen breaks this
    // helper.
    LoginScreen* screen = p.frame().loginScreen();
    QVERIFY(screen);
    screen->findChild<QLineEdit*>("txtUserNo")->setText(number);
    screen->findChild<QLineEdit*>("txtUserName")->setText(name);
    screen->findChild<QLineEdit*>("txtPassword")->setText(kPassword);
    screen->login();
    // On failure the last text the prompt recorded, if any, becomes the message.
    QVERIFY2(p.session().LoggedIn,
             qPrintable(m_prompt.shown.isEmpty() ? QString("not logged in")
                                                 : m_prompt.shown.last().text));
    // A short wait lets the events posted by the login run before the first command.
    QTest::qWait(20);
}

QString TestAppTour::runOne(Program& p, const std::function<void()>& trigger,
                            const QString& caption)
{
    QMdiArea* area = p.frame().area();
    // The children and the message count from before the trigger are what the outcome is measured
    // against.
    const QList<QMdiSubWindow*> before = area->subWindowList();
    const qsizetype messages = m_prompt.shown.size();
    p.frame().statusBar()->clearMessage();
    QString dialog;
    // A dialog the command runs with its own event loop is looked at and closed from inside.
    QTimer closer;
    // A dialog run with its own loop keeps trigger() from returning until closed, so this timer
    // fires inside that loop every 30 ms, keeps the first modal title and screenshot, and closes
    // it.
    closer.setInterval(30);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (dialog.isEmpty()) {
                dialog = modal->windowTitle();
                if (!m_shots.isEmpty())
                    modal->grab().save(m_shots + "/tour/" + fileName(caption) + ".png");
            }
            modal->close();
        }
    });
    closer.start();
    trigger();
    QTest::qWait(30);
    closer.stop();

    // The cases are tried in order: a modal still up, a new child window, a new prompt message, a
    // status-bar text, then the main screen in front; the first that matches is the result.
    QString opened = dialog;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // A modal window of its own, over the frame.
        opened = modal->windowTitle();
        const QString title = opened;
        // A modal that disappears or changes title within 50 ms is a fault, returned in angle
        // brackets like every fault text here.
        QTest::qWait(50);
        if (!QApplication::activeModalWidget() ||
            QApplication::activeModalWidget()->windowTitle() != title)
            return QStringLiteral("<closed by itself: %1>").arg(title);
        if (!m_shots.isEmpty())
            modal->grab().save(m_shots + "/tour/" + fileName(caption) + ".png");
        modal->close();
        QTest::qWait(10);
    } else if (area->subWindowList().size() > before.size()) {
        QMdiSubWindow* sub = area->activeSubWindow();
        // The new child must be in front; one that opened behind, or an old child left active, is
        // a fault.
        if (!sub || before.contains(sub))
            return QStringLiteral("<not the active child>");
        opened = sub->windowTitle();
        QTest::qWait(50);
        if (area->activeSubWindow() != sub)
            return QStringLiteral("<lost the front: %1>").arg(opened);
        // The child's caption must still equal its widget's title after the wait.
        if (sub->widget() && sub->windowTitle() != sub->widget()->windowTitle())
            return QStringLiteral("<caption changed: %1>").arg(sub->windowTitle());
        if (!m_shots.isEmpty())
            p.frame().grab().save(m_shots + "/tour/" + fileName(caption) + ".png");
        sub->close();
        QTest::qWait(10);
        // Still listed after close means the screen refused to close.
        if (area->subWindowList().contains(sub))
            return QStringLiteral("<would not close: %1>").arg(opened);
    } else if (m_prompt.shown.size() > messages) {
        opened = QStringLiteral("message: ") + m_prompt.shown.last().text;
    } else if (!p.frame().statusBar()->currentMessage().isEmpty()) {
        opened = QStringLiteral("status: ") + p.frame().statusBar()->currentMessage();
    } else if (area->activeSubWindow() && !before.isEmpty() &&
               area->activeSubWindow()->widget() == p.frame().mainScreen()) {
        // Counted only when children existed before and the active one holds the frame's main
        // screen.
        opened = QStringLiteral("main screen");
    }
    // Any other visible top-level window but the frame, menus and tooltips is closed, so the next
    // command starts clean.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != &p.frame() && w->isWindow() && !w->inherits("QMenu") &&
            !w->inherits("QToolTip") && w->objectName() != "qtooltip_label")
            w->close();
    return opened;
}

void TestAppTour::administratorRunsEveryCommand()
{
    TestDatabase t;
    auto p = start(t);
    // Logs in as user 0, "admin", with the shared password.
    login(*p, "0", "admin");
    MainWindow& frame = p->frame();
    QMdiArea* area = frame.area();
    QVERIFY(frame.menuAction("Database")->isEnabled());
    for (const QString& caption : {"Data Backup", "Manage Database", "Make Database Empty",
                                   "Database Update", "SQL Views Update", "Temp Update"})
        QVERIFY2(frame.itemAction(caption)->isEnabled(), qPrintable(caption + " is greyed out"));

    // Two screens already open and maximised behind every command.
    frame.itemAction("Chart of Accounts")->trigger();
    frame.itemAction("Stock Positions")->trigger();
    QTest::qWait(20);
    // Holds the two children in opening order; the last is the one in front.
    const QList<QMdiSubWindow*> behind = area->subWindowList();
    // The area keeps one child maximised at a time, the one in front; the rest wait behind it.
    auto maximisedBehind = [&] {
        QMdiSubWindow* front = behind.last();
        // Only the front child is tested, and the result is 2 or 0, so ">= 2" means that child is
        // visible and maximised.
        return front->isVisible() && front->isMaximized() ? 2 : 0;
    };
    QVERIFY(maximisedBehind() >= 2);

    // Trial Balance, opened third, stays open and in front.
    m_prompt.shown.clear();
    frame.itemAction("Trial Balance")->trigger();
    QTest::qWait(100);
    QWidget* modal = QApplication::activeModalWidget();
    QVERIFY2(modal, "Trial Balance is not in front");
    QCOMPARE(modal->windowTitle(), QString("Trial Balance"));
    QVERIFY(modal->isVisible());
    if (!m_shots.isEmpty()) {
        // The dialog is a window of its own: drawn over the frame where it stands, as seen.
        QPixmap shot = frame.grab();
        QPainter painter(&shot);
        // The dialog's offset from the frame is where its image is drawn, e.g. a dialog at (300,
        // 200) over a frame at (100, 50) lands at (200, 150) on the shot.
        painter.drawPixmap(modal->frameGeometry().topLeft() - frame.geometry().topLeft(),
                           modal->grab());
        painter.end();
        shot.save(m_shots + "/trial-balance-over-two-maximised.png");
    }
    modal->close();
    QTest::qWait(10);
    // Closing the dialog must leave the same number of children behind.
    QCOMPARE(area->subWindowList().size(), behind.size());
    QVERIFY(maximisedBehind() >= 2);
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));

    QStringList faults;
    auto tour = [&](const QString& where, QAction* action, const Command& c) {
        g_warnings.clear();
        if (!action->isEnabled()) {
            faults << where + " \"" + c.caption + "\": disabled";
            return;
        }
        // A toolbar button with a drop-down is a widget of its own: it is clicked.
        std::function<void()> trigger = [action] { action->trigger(); };
        // A button with a drop-down menu is clicked instead of its action being triggered, so the
        // button's own handling is what runs.
        if (auto* button = qobject_cast<QToolButton*>(frame.toolBar()->widgetForAction(action)))
            if (button->menu())
                trigger = [button] { button->click(); };
        const QString opened = runOne(*p, trigger, c.caption);
        // A run that showed nothing, returned a fault text in angle brackets, raised a watched Qt
        // warning or closed a screen behind it is each recorded as a separate fault.
        if (opened.isEmpty())
            faults << where + " \"" + c.caption + "\": nothing happened";
        else if (opened.startsWith('<'))
            faults << where + " \"" + c.caption + "\": " + opened;
        if (!g_warnings.isEmpty())
            faults << where + " \"" + c.caption + "\": " + g_warnings.join(" | ");
        for (QMdiSubWindow* s : behind)
            if (!area->subWindowList().contains(s))
                faults << where + " \"" + c.caption + "\": closed a screen behind it";
        // The last child behind is put in front again before the maximise check, so a command that
        // only moved the focus is not counted, while one that un-maximised the children is.
        area->setActiveSubWindow(behind.last());
        if (maximisedBehind() < 2)
            faults << where + " \"" + c.caption + "\": the screens behind were un-maximised";
    };
    for (const Item& i : tourItems())
        tour(i.menu, frame.itemAction(i.command.caption), i.command);
    // The toolbar's commands, and those of the pharmacy button's drop-down.
    for (QAction* a : frame.toolbarActions()) {
        // Separators, hidden actions and the action named "M19" are not toured.
        if (a->isSeparator() || !a->isVisible() || a->objectName() == "M19")
            continue;
        for (const ToolEntry& e : toolbarTable())
            if (e.key == a->objectName())
                tour("toolbar", a, e.command);
        if (auto* button = qobject_cast<QToolButton*>(frame.toolBar()->widgetForAction(a)))
            if (QMenu* menu = button->menu())
                for (const ToolEntry& d : pharmacyDropDown())
                    for (QAction* item : menu->actions())
                        if (item->text() == d.command.caption && !d.command.alwaysDisabled &&
                            d.command.target != Action::None)
                            tour("toolbar drop-down", item, d.command);
    }
    for (const QString& f : std::as_const(faults))
        qWarning("%s", qPrintable(f));
    // Every fault was already printed above; the failure message gives only their count.
    QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + " commands failed"));
}

void TestAppTour::userWithoutRightsIsRefused()
{
    TestDatabase t;
    auto p = start(t);
    // The clerk, user 7 from prepareHospital, with the shared password.
    login(*p, "7", "clerk");
    MainWindow& frame = p->frame();
    for (const QString& menu : {"Patient", "Staff", "Accounts", "Laboratory", "Pharmacy"})
        QVERIFY2(!frame.menuAction(menu)->isEnabled(), qPrintable(menu));
    QStringList faults;
    for (const Item& i : tourItems()) {
        const Command& c = i.command;
        // Only commands whose right the clerk's rights do not allow are checked.
        if (c.right.allows(p->session().Rights))
            continue;
        QAction* item = frame.itemAction(c.caption);
        const bool reachable = frame.menuAction(i.menu)->isEnabled() && item->isEnabled();
        // Sections the menus leave open to everyone still refuse when the command runs.
        const bool alwaysOpenMenu = i.menu == "Mian" || i.menu == "Database";
        if (reachable && !alwaysOpenMenu)
            faults << c.caption + ": enabled";
        const qsizetype before = m_prompt.shown.size();
        const qsizetype children = frame.area()->subWindowList().size();
        // run() is called even when the menu item is disabled, so the refusal is checked on the
        // command itself.
        frame.run(c);
        if (frame.area()->subWindowList().size() != children)
            faults << c.caption + ": opened without the right";
        // Unless the command's refusal is Silent, it must show at least one message through the
        // prompt.
        if (c.refusal != Refusal::Silent && m_prompt.shown.size() == before)
            faults << c.caption + ": not refused";
    }
    QVERIFY2(faults.isEmpty(), qPrintable("\n" + faults.join('\n')));
}

WARDEX_TEST_MAIN(TestAppTour)
#include "tst_app_tour.moc"
