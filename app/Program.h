#pragma once

#include "Database.h"
#include "LoginService.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "SettingsFiles.h"

#include <QString>
#include <functional>
#include <memory>

namespace wdx {

class MainWindow;

// What differs between the installed program and a test of the whole window.
struct ProgramOptions {
    // The workstation's settings folder; empty: the user's own.
    QString settingsPath;
    // Opens the database instead of the "Data Server:" choice (a --database run, a test).
    std::function<std::unique_ptr<Database>(const QString& serverName, bool isServer)> open;
    // What "Data Server:" shows, read-only, when `open` names the database (no password).
    QString databaseInUse;
};

// The whole program as one workstation runs it: the settings files, the session, every
// module's screens, the connection the Login command opens and the frame over them. Members
// are declared in the order they depend on each other, so they are torn down in reverse.
class Program {
public:
    explicit Program(const ProgramOptions& options = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    MainWindow& frame() { return *m_frame; }
    Session& session() { return m_session; }
    ScreenRegistry& screens() { return m_screens; }
    const SettingsFiles& files() const { return *m_files; }
    Database* connection() const { return m_connection.get(); }

private:
    Session m_session;
    std::unique_ptr<SettingsFiles> m_files;
    ScreenRegistry m_screens;
    std::unique_ptr<Database> m_connection;
    std::unique_ptr<MainWindow> m_frame;
};

// Composes the program: every module registers its screens, then the frame is built over them.
std::unique_ptr<Program> composeProgram(const ProgramOptions& options = {});

// Every module's screens, in the order of the menus (extend here when a module adds screens).
void registerAllScreens(ScreenRegistry& screens, const std::function<void()>& logOff);

} // namespace wdx
