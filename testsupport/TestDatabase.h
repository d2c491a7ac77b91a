#pragma once

#include "Database.h"
#include "Session.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace wdx::test {

// The engine the current pass of a test executable runs on (see WARDEX_TEST_MAIN).
Engine currentEngine();
void setCurrentEngine(Engine e);
QString engineName(Engine e);
// PostgreSQL is tested when WARDEX_TEST_PG holds a connection URI.
bool postgresConfigured();

// A fresh database built from the real schema: a temporary file on SQLite, a throw-away schema
// on PostgreSQL. Dropped when the object goes.
class TestDatabase {
public:
    explicit TestDatabase(bool withSchema = true);
    explicit TestDatabase(Engine engine, bool withSchema = true);
    ~TestDatabase();

    Database& db() { return *m_db; }
    Engine engine() const { return m_engine; }
    // A second connection to the same database: another workstation.
    std::unique_ptr<Database> openAnother() const;
    // Runs work(i, connection) for i = 0 .. n-1 on n threads at once, each on a connection of
    // its own to this database (as n workstations would), released together. The database
    // errors the threads met come back by thread, empty where there was none.
    QStringList runTogether(int n, const std::function<void(int, Database&)>& work) const;
    const ConnectionSpec& spec() const { return m_spec; }
    // The database as a tool's --database takes it: the file, or the URI with its schema.
    QString connectionText() const;
    // A session logged in as the administrator with every right, on this database.
    Session& session() { return m_session; }
    QString settingsPath() const { return m_dir.path() + QStringLiteral("/settings/"); }

private:
    Engine m_engine;
    QTemporaryDir m_dir;
    ConnectionSpec m_spec;
    std::unique_ptr<Database> m_db;
    Session m_session;
};

// Runs a Qt Test object once per configured engine; the result is non-zero when any pass failed.
int runOnEngines(QObject* testObject, int argc, char** argv);

} // namespace wdx::test

// main() of a service or screen test executable: every test function runs on SQLite, and again
// on PostgreSQL when it is configured.
#define WARDEX_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        QApplication app(argc, argv);                                                              \
        TestClass tc;                                                                              \
        return wdx::test::runOnEngines(&tc, argc, argv);                                           \
    }
