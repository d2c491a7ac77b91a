#pragma once

#include "Session.h"

#include <QMainWindow>
#include <memory>

class QMdiArea;

namespace wdx {

class Database;

// Start-up of a workstation: settings files with their defaults, the session values they give,
// and the database named in "WDX/DBServr.sys", created or brought up to date.
class Startup {
public:
    Startup();
    Session& session() { return m_session; }
    // Opens the database of the settings files; throws DbError.
    void openDatabase();
    Database& db() { return *m_db; }

private:
    Session m_session;
    std::unique_ptr<Database> m_db;
};

// The frame that hosts screens as child windows.
class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    MainFrame(Database& db, Session& session);
    // Opens a screen as a child window (maximised when the screen says so).
    void openScreen(QWidget* screen);
    QMdiArea* area() const { return m_area; }

private:
    Database& m_db;
    Session& m_session;
    QMdiArea* m_area;
};

} // namespace wdx
