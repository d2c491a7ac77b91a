/*
 * Builds the centred login panel, fills it from the workstation's settings files and turns its
 * controls into calls on LoginService, the first-run dialog and the Administrator screen. The role
 * label's text is the one record of Server or Client. setRole writes it together with
 * Session::IsServer, and login and openAdministrator read it back. The server box stays read-only
 * until double-clicked and locks again when it loses focus. runLogin shows the screen and, one
 * event-loop turn later, probes the saved server so that a new database goes straight into the
 * first-run set-up.
 */
#include "LoginScreen.h"

#include "AdministratorScreen.h"
#include "ConnectionChoice.h"
#include "Database.h"
#include "FirstRunDialog.h"
#include "FormKeys.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"
#include "SettingsFiles.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace wdx {

QPixmap loginEmblem(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x79), size / 16.0));
    p.setBrush(QColor(0xf4, 0xf8, 0xfc));
    p.drawEllipse(QRectF(size * 0.05, size * 0.05, size * 0.9, size * 0.9));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc0, 0x1f, 0x2f));
    const double a = size * 0.2, b = size * 0.6;
    p.drawRect(QRectF(size / 2.0 - a / 2, size * 0.2, a, b));
    p.drawRect(QRectF(size * 0.2, size / 2.0 - a / 2, b, a));
    return pm;
}

namespace {

QPixmap keyPicture(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x8a, 0x6d, 0x1f), size / 8.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(size * 0.1, size * 0.3, size * 0.4, size * 0.4));
    p.drawLine(QPointF(size * 0.5, size * 0.5), QPointF(size * 0.92, size * 0.5));
    p.drawLine(QPointF(size * 0.8, size * 0.5), QPointF(size * 0.8, size * 0.72));
    return pm;
}

QPixmap shieldPicture(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(size * 0.5, size * 0.08);
    path.lineTo(size * 0.88, size * 0.22);
    path.cubicTo(size * 0.88, size * 0.62, size * 0.7, size * 0.82, size * 0.5, size * 0.94);
    path.cubicTo(size * 0.3, size * 0.82, size * 0.12, size * 0.62, size * 0.12, size * 0.22);
    path.closeSubpath();
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 1.5));
    p.setBrush(QColor(0x3a, 0x7c, 0xbf));
    p.drawPath(path);
    p.setPen(QPen(Qt::white, size / 10.0));
    p.drawLine(QPointF(size * 0.33, size * 0.5), QPointF(size * 0.46, size * 0.63));
    p.drawLine(QPointF(size * 0.46, size * 0.63), QPointF(size * 0.68, size * 0.36));
    return pm;
}

} // namespace

LoginScreen::LoginScreen(Session& session, const SettingsFiles& files,
                         std::unique_ptr<Database>& connection, LoginHooks hooks, QWidget* parent)
    : QWidget(parent), m_session(session), m_files(files), m_connection(connection),
      m_hooks(std::move(hooks)), m_service(session, files, connection)
{
    build();
    loadSettings();
    m_password->setFocus();
}

void LoginScreen::build()
{
    setObjectName(QStringLiteral("LoginScreen"));
    auto* outer = new QGridLayout(this);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("loginPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0xf7, 0xf3, 0xe1));
    panel->setPalette(pal);
    // This width is part of the arithmetic for m_nameWidth below; change both together.
    panel->setFixedWidth(480);
    // The panel sits in the middle of the screen whatever its size.
    outer->addWidget(panel, 1, 1);
    outer->setRowStretch(0, 1);
    outer->setRowStretch(2, 1);
    outer->setColumnStretch(0, 1);
    outer->setColumnStretch(2, 1);

    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(18, 12, 18, 10);

    // Heading: logo, hospital name and address, the "X" that ends the program.
    auto* head = new QHBoxLayout;
    m_logo = new QLabel(panel);
    m_logo->setObjectName(QStringLiteral("logo"));
    m_logo->setFixedSize(72, 72);
    m_logo->setScaledContents(true);
    head->addWidget(m_logo);
    auto* names = new QVBoxLayout;
    m_hospital1 = new QLabel(QStringLiteral("WARDEX"), panel);
    m_hospital1->setObjectName(QStringLiteral("lblHospital1"));
    QFont big = m_hospital1->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    m_hospital1->setFont(big);
    m_hospital1->setStyleSheet(QStringLiteral("color: #1f4e79;"));
    // The panel's width less its margins, the logo, the "X" and the spacing between them.
    m_nameWidth = 480 - 2 * 18 - 72 - 2 * 16 - QFontMetrics(big).horizontalAdvance(QLatin1Char('X'));
    m_hospital2 = new QLabel(QStringLiteral("(..)"), panel);
    m_hospital2->setObjectName(QStringLiteral("lblHospital2"));
    names->addStretch();
    names->addWidget(m_hospital1);
    names->addWidget(m_hospital2);
    names->addStretch();
    head->addLayout(names, 1);
    m_exit = new QLabel(QStringLiteral("X"), panel);
    m_exit->setObjectName(QStringLiteral("lblExit"));
    m_exit->setAlignment(Qt::AlignTop | Qt::AlignRight);
    QFont bold = m_exit->font();
    bold.setBold(true);
    m_exit->setFont(bold);
    m_exit->setCursor(Qt::PointingHandCursor);
    // The exit label, the role label and the role picture get their clicks through eventFilter.
    m_exit->installEventFilter(this);
    head->addWidget(m_exit, 0, Qt::AlignTop);
    v->addLayout(head);

    auto* rule = new QFrame(panel);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    v->addWidget(rule);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    m_server = new QLineEdit(panel);
    m_server->setObjectName(QStringLiteral("txtServer"));
    // Watched for a double-click, which unlocks it, and for focus loss, which locks it again.
    m_server->installEventFilter(this);
    FormKeys::setOwnFocusColour(m_server);
    m_userNo = new QLineEdit(panel);
    m_userNo->setObjectName(QStringLiteral("txtUserNo"));
    m_userNo->setFixedWidth(70);
    ApplyKeyFilter(m_userNo, KeyFilter::Digits);
    m_userName = new QLineEdit(panel);
    m_userName->setObjectName(QStringLiteral("txtUserName"));
    m_password = new QLineEdit(panel);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    FormKeys::setEnterRunsCommand(m_password);
    connect(m_password, &QLineEdit::returnPressed, this, &LoginScreen::login);
    m_remember = new QCheckBox(QStringLiteral("Remember my Name"), panel);
    m_remember->setObjectName(QStringLiteral("chkRemember"));

    grid->addWidget(new QLabel(QStringLiteral("Data Server:"), panel), 0, 0);
    grid->addWidget(m_server, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("User Name:"), panel), 1, 0);
    grid->addWidget(m_userNo, 1, 1);
    grid->addWidget(m_userName, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Password:"), panel), 2, 0);
    grid->addWidget(m_password, 2, 1, 1, 2);
    grid->addWidget(m_remember, 3, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    v->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_admin = new QToolButton(panel);
    m_admin->setObjectName(QStringLiteral("cmdAdministrator"));
    m_admin->setIcon(QIcon(shieldPicture(28)));
    m_admin->setIconSize(QSize(28, 28));
    m_admin->setAutoRaise(true);
    connect(m_admin, &QToolButton::clicked, this, &LoginScreen::openAdministrator);
    m_login = new QPushButton(QStringLiteral("Login"), panel);
    m_login->setObjectName(QStringLiteral("cmdLogin"));
    m_login->setMinimumWidth(110);
    m_login->setDefault(false);
    m_login->setAutoDefault(false);
    connect(m_login, &QPushButton::clicked, this, &LoginScreen::login);
    buttons->addWidget(m_admin);
    buttons->addWidget(m_login);
    v->addLayout(buttons);

    auto* rule2 = new QFrame(panel);
    rule2->setFrameShape(QFrame::HLine);
    rule2->setFrameShadow(QFrame::Sunken);
    v->addWidget(rule2);

    // Footer: the small picture that shows or hides the role, the role, the clock, the version.
    auto* foot = new QHBoxLayout;
    m_roleImage = new QLabel(panel);
    m_roleImage->setObjectName(QStringLiteral("imgRole"));
    m_roleImage->setPixmap(keyPicture(18));
    m_roleImage->installEventFilter(this);
    m_role = new QLabel(QStringLiteral("Server"), panel);
    m_role->setObjectName(QStringLiteral("lblRole"));
    m_role->setCursor(Qt::PointingHandCursor);
    m_role->setMinimumWidth(50);
    m_role->installEventFilter(this);
    m_clock = new QLabel(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), panel);
    m_clock->setObjectName(QStringLiteral("lblClock"));
    m_clock->setAlignment(Qt::AlignCenter);
    m_version = new QLabel(panel);
    m_version->setObjectName(QStringLiteral("lblVersion"));
    m_version->setText(
        QStringLiteral("Version : %1.%2").arg(WARDEX_VERSION_MAJOR).arg(WARDEX_VERSION_MINOR));
    foot->addWidget(m_roleImage);
    foot->addWidget(m_role);
    foot->addStretch();
    foot->addWidget(m_clock);
    foot->addStretch();
    foot->addWidget(m_version);
    v->addLayout(foot);

    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, [this] {
        m_clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    });
    m_clockTimer->start();

    setTabOrder(m_server, m_userNo);
    setTabOrder(m_userNo, m_userName);
    setTabOrder(m_userName, m_password);
    setTabOrder(m_password, m_remember);
    setTabOrder(m_remember, m_login);
    FormKeys::install(this);
    lockServerBox(true);
}

// The load step: every settings file is created with its default when missing; a file that
// cannot be read leaves its field as it is.
void LoginScreen::loadSettings()
{
    // The computer name is read first because createDefaults, and later OpenDatabase, are given
    // it.
    m_session.ComputerName = SettingsFiles::computerName();
    m_files.createDefaults(m_session.ComputerName);
    setRole(m_files.isServerRole());
    m_session.LoggedIn = false;
    const QStringList hospital = m_files.readLines(SettingsFile::HospitalLines);
    if (!hospital.isEmpty()) {
        // value() gives an empty string for a missing line, so a one-line file blanks the address
        // label. An empty file keeps the WARDEX and (..) defaults. login passes the first label's
        // text, and the WARDEX default makes LoginService fill the hospital lines from the
        // database.
        m_hospital1->setText(hospital.value(0));
        m_hospital2->setText(hospital.value(1));
    }
    fitHospitalName();
    setWindowTitle(QStringLiteral("Login (") + m_files.readLine(SettingsFile::Workstation) +
                   QStringLiteral(" )"));
    m_server->setText(m_files.readLine(SettingsFile::ServerName));
    if (!m_hooks.databaseInUse.isEmpty()) {
        // The database of this run, not the saved server, which stays as it is.
        m_server->setText(m_hooks.databaseInUse);
        m_server->setToolTip(m_hooks.databaseInUse);
        m_server->setCursorPosition(0);
    }
    const QStringList user = m_files.readLines(SettingsFile::LastUser);
    if (!user.isEmpty()) {
        m_userNo->setText(user.value(0));
        m_userName->setText(user.value(1));
    }
    // A missing or unreadable logo file falls back to the drawn emblem at the label's 72-pixel
    // size.
    QPixmap logo;
    if (logo.load(m_files.path(SettingsFile::Logo)))
        m_logo->setPixmap(logo);
    else
        m_logo->setPixmap(loginEmblem(72));
}

// The whole hospital name, however long: the heading's font shrinks down to a floor of the
// ordinary size, then the name wraps at its spaces; a word too long for the line at the floor
// shrinks the font further until it fits. Nothing is elided or cut.
void LoginScreen::fitHospitalName()
{
    const QString name = m_hospital1->text();
    QFont font = m_hospital1->font();
    const int largest = QFont().pointSize() + 6;
    const int floor = QFont().pointSize();
    // Words are split at spaces, skipping runs of them. An empty name measures 0 wide and keeps
    // the largest size on one line.
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    auto widest = [&](const QFont& f) {
        int w = 0;
        const QFontMetrics m(f);
        for (const QString& word : words)
            w = std::max(w, m.horizontalAdvance(word));
        return w;
    };
    bool wrap = false;
    // Tries sizes from largest downward. Above floor, only a one-line fit ends the search. From
    // floor down, a size also ends it when the widest single word fits, and the label then wraps.
    // With a 9-point default, sizes 15 to 10 are tried on one line only, and at 9 a long name
    // whose words each fit wraps at 9 points.
    for (int size = largest; size >= 1; --size) {
        font.setPointSize(size);
        if (QFontMetrics(font).horizontalAdvance(name) <= m_nameWidth)
            break;
        if (size <= floor && widest(font) <= m_nameWidth) {
            wrap = true;
            break;
        }
    }
    // If no size down to 1 point passes either test, the loop ends with the font at 1 point and no
    // wrapping.
    m_hospital1->setFont(font);
    m_hospital1->setWordWrap(wrap);
    m_hospital1->setMinimumWidth(0);
    // A fixed width keeps a long name from widening the heading; wrapped text grows in height
    // instead.
    m_hospital1->setFixedWidth(m_nameWidth);
}

// The label's text is what login and openAdministrator read as the role, so it and
// Session::IsServer are set together here.
void LoginScreen::setRole(bool server)
{
    m_role->setText(server ? QStringLiteral("Server") : QStringLiteral("Client"));
    m_session.IsServer = server;
}

void LoginScreen::lockServerBox(bool locked)
{
    // A database given on the command line cannot be changed here.
    m_server->setReadOnly(locked || !m_hooks.databaseInUse.isEmpty());
    FormKeys::setBackground(m_server, locked ? QColor(Qt::white) : FocusColour);
}

void LoginScreen::showLogo(const QByteArray& bytes)
{
    QPixmap pm;
    // Empty or undecodable bytes leave the current picture, which is either the settings-file logo
    // or the drawn emblem.
    if (!bytes.isEmpty() && pm.loadFromData(bytes)) {
        m_logo->setPixmap(pm);
        m_logo->setVisible(true);
    }
}

bool LoginScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Events on the server box are only observed. They fall through to the base class, so the line
    // edit still handles the double-click and the focus change itself.
    if (watched == m_server) {
        if (event->type() == QEvent::MouseButtonDblClick)
            lockServerBox(false);
        else if (event->type() == QEvent::FocusOut)
            lockServerBox(true);
    } else if (watched == m_role && event->type() == QEvent::MouseButtonPress) {
        // A click flips the role, updates the session and saves it with writeRole. The event is
        // consumed.
        const bool server = m_role->text() != QLatin1String("Server");
        setRole(server);
        m_files.writeRole(server);
        return true;
    } else if (watched == m_roleImage && event->type() == QEvent::MouseButtonDblClick) {
        // Double-clicking the key picture hides or shows the role label; while hidden, its text
        // still decides the role at login.
        m_role->setVisible(!m_role->isVisible());
        return true;
    } else if (watched == m_exit && event->type() == QEvent::MouseButtonPress) {
        QCoreApplication::quit();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LoginScreen::prepareForChangeUser()
{
    m_userNo->clear();
    m_userName->clear();
    m_password->clear();
    m_remember->setChecked(false);
    m_userNo->setFocus();
}

void LoginScreen::UserRights(int uid)
{
    // Without a main connection there is no database to read rights from, so the call does
    // nothing.
    if (m_session.MainConnection)
        RightsService::UserRights(m_session.db(), m_session, uid);
}

void LoginScreen::failedAttempt()
{
    ++m_failures;
    // loginRetryDelayMs gives 0 for the first failure, then 1, 2 and 4 seconds, and 8 seconds from
    // the fifth failure in a row onward. m_failures is reset only by a successful login.
    const int wait = loginRetryDelayMs(m_failures);
    if (wait <= 0)
        return;
    // A short pause before the next try makes guessing slow without locking anyone out.
    m_login->setEnabled(false);
    m_password->setReadOnly(true);
    QTimer::singleShot(wait, this, [this] {
        m_login->setEnabled(true);
        m_password->setReadOnly(false);
    });
}

void LoginScreen::login()
{
    // Stops calls made while the retry pause has disabled the Login button, including calls
    // through Return in the password box and from runLogin.
    if (!m_login->isEnabled())
        return;
    LoginForm form;
    form.serverName = m_server->text();
    form.userNumber = m_userNo->text();
    form.userName = m_userName->text();
    form.password = m_password->text();
    form.isServer = m_role->text() == QLatin1String("Server");
    form.firstHospitalLabel = m_hospital1->text();
    // The hooks are copied so the first-run dialog can be supplied for this call without changing
    // m_hooks. A firstRun hook the caller gave is kept.
    LoginHooks hooks = m_hooks;
    if (!hooks.firstRun)
        hooks.firstRun = [this](Database& db) { return FirstRunDialog::ask(db, this); };

    // LoginService replaces the shared connection, writes the settings files and fills the
    // session. Database and standard exceptions come back as a problem in the result.
    const LoginResult r = m_service.login(form, hooks);
    // The typed password is not kept on the screen once it has been checked.
    m_password->clear();
    // Cancelled means the first-run dialog was closed: no message and no retry delay.
    if (r.cancelled)
        return;
    if (!r.loggedIn) {
        if (r.problem)
            showProblem(this, *r.problem);
        // Only the wrong user or password problem, titled Login, counts toward the delay. Database
        // errors come back titled Login Error and do not.
        if (r.problem && r.problem->title == QLatin1String("Login"))
            failedAttempt();
        return;
    }
    m_failures = 0;
    // After a first-run login these are user 0 and its name from the Users table, not what was
    // typed.
    m_userNo->setText(r.userNumber);
    m_userName->setText(r.userName);
    m_remember->setChecked(r.rememberName);
    // When the database does not ask to remember names, the name box is cleared and focused for
    // the next user.
    if (!r.rememberName) {
        m_userName->clear();
        m_userName->setFocus();
    }
    showLogo(r.logo);
    Q_EMIT loggedIn();
}

void LoginScreen::openAdministrator()
{
    try {
        const bool server = m_role->text() == QLatin1String("Server");
        m_session.IsServer = server;
        // The session's pointer is cleared before the old connection is destroyed, so it never
        // points at a freed database. If opening then throws, both stay empty.
        m_session.MainConnection = nullptr;
        m_connection.reset();
        m_connection =
            m_hooks.open ? m_hooks.open(m_server->text(), server)
                         : OpenDatabase(m_server->text(), m_session.ComputerName, server, m_files);
        m_session.MainConnection = m_connection.get();
        if (m_hooks.prepare)
            m_hooks.prepare(*m_connection);
        // The screen deletes itself when closed. With a host set by setScreenHost it is placed
        // there instead of opening as its own window.
        auto* screen = new AdministratorScreen(m_session, m_files);
        screen->setAttribute(Qt::WA_DeleteOnClose);
        if (m_host)
            m_host(screen);
        else
            screen->show();
    } catch (const DbError& e) {
        // DbError is caught first for its own text; both kinds of failure are shown under the
        // title Login Failed.
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Login Failed")));
    } catch (const std::exception& e) {
        Prompt::current().show(
            Problem::critical(QString::fromLocal8Bit(e.what()), QStringLiteral("Login Failed")));
    }
}

LoginScreen* runLogin(Session& session, const SettingsFiles& files,
                      std::unique_ptr<Database>& connection, LoginHooks hooks,
                      const std::function<void(QWidget*)>& host)
{
    auto* screen = new LoginScreen(session, files, connection, hooks);
    screen->setScreenHost(host);
    if (host)
        host(screen);
    else
        screen->show();
    // Look at the database of the saved server once the screen is up: a new one starts with
    // the set-up instead of a login nobody could pass.
    QTimer::singleShot(0, screen, [screen, &session, &files, hooks] {
        bool firstStart = false;
        try {
            // The probe uses the saved server name and saved role, not the boxes on the screen,
            // and its own connection, which is released when the try block ends.
            const QString server = files.readLine(SettingsFile::ServerName);
            std::unique_ptr<Database> probe =
                hooks.open
                    ? hooks.open(server, files.isServerRole())
                    : OpenDatabase(server, session.ComputerName, files.isServerRole(), files);
            if (hooks.prepare)
                hooks.prepare(*probe);
            firstStart = FirstRun::needed(*probe);
        } catch (const std::exception&) {
            // Not reachable now: the Login command will say why.
        }
        if (firstStart)
            screen->login();
    });
    return screen;
}

} // namespace wdx
