#pragma once

#include "LoginService.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace wdx {

class Database;
class SettingsFiles;
struct Session;

// The login screen: shown at start-up and again, emptied, by "Log Off User" to change the user.
// Its "Login" runs the Login command (LoginService); its picture button opens "Administrator".
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    LoginScreen(Session& session, const SettingsFiles& files, std::unique_ptr<Database>& connection,
                LoginHooks hooks, QWidget* parent = nullptr);

    // Log off: empty boxes, "Remember my Name" unchecked, the focus in the user number box.
    void prepareForChangeUser();
    // Loads the rights of a user into the session (public operation of the login screens).
    void UserRights(int uid);
    // How "Administrator" and other windows opened from here are shown (default: a window).
    void setScreenHost(std::function<void(QWidget*)> host) { m_host = std::move(host); }

public Q_SLOTS:
    void login();
    void openAdministrator();

Q_SIGNALS:
    void loggedIn();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void loadSettings();
    void setRole(bool server);
    void showLogo(const QByteArray& bytes);
    void lockServerBox(bool locked);
    void failedAttempt();
    void fitHospitalName();

    Session& m_session;
    const SettingsFiles& m_files;
    std::unique_ptr<Database>& m_connection;
    LoginHooks m_hooks;
    LoginService m_service;
    std::function<void(QWidget*)> m_host;
    int m_failures = 0;

    QLineEdit* m_server = nullptr;
    QLineEdit* m_userNo = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_remember = nullptr;
    QLabel* m_role = nullptr;
    QLabel* m_roleImage = nullptr;
    QLabel* m_clock = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_hospital1 = nullptr;
    int m_nameWidth = 300; // the width the hospital's name may take
    QLabel* m_hospital2 = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_exit = nullptr;
    QPushButton* m_login = nullptr;
    QToolButton* m_admin = nullptr;
    QTimer* m_clockTimer = nullptr;
};

// Start-up: creates and shows the login screen (through host when given, e.g. the main
// window's child area). When the database the settings point at is new (user 0 has no password
// yet), the first-start set-up runs at once and logs in as the administrator. hooks.prepare
// should bring the database to the current schema (schema::ensureCurrent).
LoginScreen* runLogin(Session& session, const SettingsFiles& files,
                      std::unique_ptr<Database>& connection, LoginHooks hooks,
                      const std::function<void(QWidget*)>& host = {});

// Pictures drawn for the login panel (no image files needed).
QPixmap loginEmblem(int size);

} // namespace wdx
