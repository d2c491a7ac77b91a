#include "Program.h"

#include "AccountsScreens.h"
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
#include "ShellScreens.h"
#include "SpreadsheetExport.h"
#include "StaffScreens.h"
#include "TransportScreen.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <optional>

namespace wdx {

namespace {

// The posting run of the "Database" menu, and of the Server machine after login and on its
// timer. On a big database it takes a second or more: it runs on a thread of its own, over its
// own connection, while the window goes on answering; a failure comes back to the frame.
void postOffThread(Database& db, const Session& session)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ConnectionSpec spec = db.spec();
    Session copy = session;
    std::optional<DbError> failure;
    QEventLoop loop;
    QThread* worker = QThread::create([&] {
        try {
            auto own = Database::open(spec);
            copy.MainConnection = own.get();
            PostRecords(*own, copy);
        } catch (const DbError& e) {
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
}

} // namespace

void registerAllScreens(ScreenRegistry& screens, const std::function<void()>& logOff)
{
    registerShellScreens(screens);
    registerStaffScreens(screens);
    registerAccountsScreens(screens);
    registerPatientsScreens(screens);
    registerReceptionScreens(screens);
    registerLabScreens(screens);
    registerPharmacyScreens(screens);
    registerEquipmentScreens(screens);
    registerTransportScreens(screens);
    registerReportScreens(screens);
    // A restore ends the session it replaced the database under.
    registerMaintenanceScreens(screens, logOff);
}

Program::Program(const ProgramOptions& options)
{
    // The workstation: its settings files (created with their defaults on a first start) and
    // the values they give the session.
    m_session.SettingsPath = options.settingsPath.isEmpty() ? SettingsFiles::defaultSettingsPath()
                                                            : options.settingsPath;
    m_session.ComputerName = SettingsFiles::computerName();
    m_files = std::make_unique<SettingsFiles>(m_session.SettingsPath);
    m_files->createDefaults(m_session.ComputerName);
    m_session.IsServer = m_files->isServerRole();

    // Every screen is known before the frame decides which commands can be chosen.
    registerAllScreens(m_screens, [this] {
        if (m_frame)
            m_frame->logOff();
    });

    m_frame = std::make_unique<MainWindow>(m_session, *m_files, m_connection, m_screens);
    LoginHooks hooks;
    hooks.prepare = [](Database& db) { schema::ensureCurrent(db); };
    hooks.open = options.open;
    hooks.databaseInUse = options.databaseInUse;
    m_frame->setLoginHooks(hooks);
    // Every list grid of the program offers "Export to Excel…" on its context menu.
    InstallGridExportMenu(m_frame.get());
    m_frame->setPostingRun([this](Database& db) { postOffThread(db, m_session); });
}

Program::~Program()
{
    m_frame.reset();
    m_session.MainConnection = nullptr;
}

std::unique_ptr<Program> composeProgram(const ProgramOptions& options)
{
    return std::make_unique<Program>(options);
}

} // namespace wdx
