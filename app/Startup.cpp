/*
 * Brings a workstation up: the constructor readies the settings files and reads the server role
 * into the session, and openDatabase opens the server those files name, brings its schema current
 * and fills the session from the stored hospital details. MainFrame holds the database and session
 * by reference, so both must outlive it, and shows each screen as a child window of its document
 * area.
 */
#include "Startup.h"

#include "Config.h"
#include "ConnectionChoice.h"
#include "Database.h"
#include "HospitalInfo.h"
#include "HospitalInformationScreen.h"
#include "OptionsScreen.h"
#include "Schema.h"
#include "SettingsFiles.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace wdx {

Startup::Startup()
{
    m_session.SettingsPath = SettingsFiles::defaultSettingsPath();
    m_session.ComputerName = SettingsFiles::computerName();
    SettingsFiles files(m_session.SettingsPath);
    files.createDefaults(m_session.ComputerName);
    m_session.IsServer = files.isServerRole();
}

void Startup::openDatabase()
{
    SettingsFiles files(m_session.SettingsPath);
    m_db = OpenDatabase(files.readLine(SettingsFile::ServerName), m_session.ComputerName,
                        m_session.IsServer, files);
    // The schema is made current before any Config row is read, since those reads need its tables;
    // if opening or upgrading throws, MainConnection is left as it was.
    schema::ensureCurrent(*m_db);
    m_session.MainConnection = m_db.get();
    // Rows 1 to 3 of the Valu column give name, address and phone, trimmed; the CHK column of rows
    // 1 and 2 gives the two heading flags, where any nonzero value counts as set.
    m_session.HospitalName = Config::info(*m_db, 1, Config::InfoColumn::Valu).toString().trimmed();
    m_session.HospitalAddress = Config::info(*m_db, 2, Config::InfoColumn::Valu).toString().trimmed();
    m_session.HospitalPhone = Config::info(*m_db, 3, Config::InfoColumn::Valu).toString().trimmed();
    m_session.PrintPrescriptionHeading = Config::info(*m_db, 1, Config::InfoColumn::CHK).toInt() != 0;
    m_session.PrintReportHeading = Config::info(*m_db, 2, Config::InfoColumn::CHK).toInt() != 0;
    HospitalInfoService(*m_db, m_session).copyLogoToSettings();
}

MainFrame::MainFrame(Database& db, Session& session) : m_db(db), m_session(session)
{
    setWindowTitle(QStringLiteral("Wardex"));
    m_area = new QMdiArea;
    m_area->setViewMode(QMdiArea::SubWindowView);
    m_area->setBackground(QColor(0x3a, 0x5f, 0x8a));
    setCentralWidget(m_area);
    QMenu* database = menuBar()->addMenu(QStringLiteral("Database"));
    database->addAction(QStringLiteral("Hospital Information"), this,
                        [this] { openScreen(new HospitalInformationScreen(m_db, m_session)); });
    database->addAction(QStringLiteral("Options"), this,
                        [this] { openScreen(new OptionsScreen(m_db, m_session)); });
    database->addSeparator();
    database->addAction(QStringLiteral("Exit"), this, &QWidget::close);
    resize(1100, 760);
}

void MainFrame::openScreen(QWidget* screen)
{
    QMdiSubWindow* sub = m_area->addSubWindow(screen);
    // Closing the child window deletes it together with the screen inside.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(screen->windowTitle());
    // A widget that is not a Screen is always maximised; a Screen is maximised only when
    // opensMaximised says so.
    auto* s = qobject_cast<Screen*>(screen);
    if (!s || s->opensMaximised())
        sub->showMaximized();
    else
        sub->show();
}

} // namespace wdx
