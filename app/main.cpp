#include "AccountsScreens.h"
#include "CommandLine.h"
#include "ConnectionChoice.h"
#include "Database.h"
#include "EquipmentScreens.h"
#include "LabScreens.h"
#include "MainWindow.h"
#include "MaintenanceScreens.h"
#include "PatientRecordsScreens.h"
#include "PatientsScreens.h"
#include "PharmacyScreens.h"
#include "PostingRun.h"
#include "ReportScreens.h"
#include "Schema.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "SettingsFiles.h"
#include "ShellScreens.h"
#include "StaffScreens.h"
#include "TransportScreen.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <optional>

int main(int argc, char** argv)
{
    // Answered before the window system is touched: `wardex --version` works without a display.
    wdx::CommandLine cli(QStringLiteral("wardex"),
                         QStringLiteral("Wardex hospital management. Without options it opens the "
                                        "database named on the login screen."));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("Open this database for this run only, instead of the one the login "
                       "screen names: a SQLite file, or a postgresql://user@host/database URI."),
        QStringLiteral("file|uri"));
    cli.parser().addOption(databaseOption);
    if (const auto status = cli.parse(argc, argv))
        return *status;
    std::optional<wdx::ConnectionSpec> chosenDatabase;
    if (cli.parser().isSet(databaseOption)) {
        try {
            chosenDatabase = wdx::connectionFromText(cli.parser().value(databaseOption));
        } catch (const std::exception& e) {
            return cli.fail(QString::fromLocal8Bit(e.what()));
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wardex"));
    QApplication::setApplicationVersion(wdx::CommandLine::version());
    QIcon icon(QStringLiteral(":/icons/wardex-256.png"));
    icon.addFile(QStringLiteral(":/icons/wardex-48.png"));
    QApplication::setWindowIcon(icon);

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
    wdx::registerLabScreens(screens);
    wdx::registerPharmacyScreens(screens);
    wdx::registerEquipmentScreens(screens);
    wdx::registerTransportScreens(screens);
    wdx::registerReportScreens(screens);

    // The one connection of this workstation, opened by the Login command.
    std::unique_ptr<wdx::Database> connection;
    wdx::MainWindow frame(session, files, connection, screens);
    wdx::LoginHooks hooks;
    hooks.prepare = [](wdx::Database& db) { wdx::schema::ensureCurrent(db); };
    if (chosenDatabase) {
        // A training database beside the real one: this run only, the settings keep their server.
        hooks.open = [spec = *chosenDatabase](const QString&, bool) {
            return wdx::Database::open(spec);
        };
        hooks.databaseInUse = wdx::connectionText(*chosenDatabase);
        std::fprintf(stderr, "wardex: database %s\n", qPrintable(chosenDatabase->describe()));
    }
    frame.setLoginHooks(hooks);
    // The maintenance commands; a restore ends the session it replaced the database under.
    wdx::registerMaintenanceScreens(screens, [&frame] { frame.logOff(); });
    // The posting run of the "Database" menu, and of the Server machine after login and on
    // its timer; the frame keeps two runs from overlapping and reports a failure.
    // On a big database the run takes a second or more: it runs on a thread of its own, over
    // its own connection, while the window goes on answering; a failure comes back here.
    frame.setPostingRun([&session](wdx::Database& db) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const wdx::ConnectionSpec spec = db.spec();
        wdx::Session copy = session;
        std::optional<wdx::DbError> failure;
        QEventLoop loop;
        QThread* worker = QThread::create([&] {
            try {
                auto own = wdx::Database::open(spec);
                copy.MainConnection = own.get();
                wdx::PostRecords(*own, copy);
            } catch (const wdx::DbError& e) {
                failure = e;
            }
        });
        QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        loop.exec();
        worker->wait();
        delete worker;
        QApplication::restoreOverrideCursor();
        if (failure)
            throw *failure;
    });
    // Without a window manager (a bare X server) maximising does nothing: fill the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        frame.resize(screen->availableGeometry().size());
    frame.showMaximized();
    frame.showLogin();
    const int status = app.exec();
    session.MainConnection = nullptr;
    return status;
}
