#include "AccountsScreens.h"
#include "Database.h"
#include "MainWindow.h"
#include "PatientRecordsScreens.h"
#include "PatientsScreens.h"
#include "PharmacyScreens.h"
#include "Schema.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "SettingsFiles.h"
#include "ShellScreens.h"
#include "StaffScreens.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wardex"));
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2").arg(WARDEX_VERSION_MAJOR).arg(WARDEX_VERSION_MINOR));

    // The workstation: its settings files (created with their defaults on a first start) and
    // the values they give the session.
    wdx::Session session;
    session.SettingsPath = wdx::SettingsFiles::defaultSettingsPath();
    session.ComputerName = wdx::SettingsFiles::computerName();
    const wdx::SettingsFiles files(session.SettingsPath);
    files.createDefaults(session.ComputerName);
    session.IsServer = files.isServerRole();

    // Every module registers the screens it owns.
    wdx::ScreenRegistry screens;
    wdx::registerShellScreens(screens);
    wdx::registerStaffScreens(screens);
    wdx::registerAccountsScreens(screens);
    wdx::registerPatientsScreens(screens);
    wdx::registerReceptionScreens(screens);
    wdx::registerPharmacyScreens(screens);

    // The one connection of this workstation, opened by the Login command.
    std::unique_ptr<wdx::Database> connection;
    wdx::MainWindow frame(session, files, connection, screens);
    wdx::LoginHooks hooks;
    hooks.prepare = [](wdx::Database& db) { wdx::schema::ensureCurrent(db); };
    frame.setLoginHooks(hooks);
    // Without a window manager (a bare X server) maximising does nothing: fill the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        frame.resize(screen->availableGeometry().size());
    frame.showMaximized();
    frame.showLogin();
    const int status = app.exec();
    session.MainConnection = nullptr;
    return status;
}
