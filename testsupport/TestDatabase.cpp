/*
 * Builds a fresh database for each TestDatabase object on the engine chosen for the current pass.
 * On SQLite that is a file inside the object's temporary folder; on PostgreSQL it is a newly
 * created, uniquely named schema on the server named by WARDEX_TEST_PG. The real schema is created
 * unless asked not to, and an administrator session gets a settings folder inside the same
 * temporary folder. The destructor closes the main connection and then drops the PostgreSQL
 * schema. runTogether gives each thread its own connection and starts the work only once all have
 * opened; runOnEngines sets the engine before each pass, so every TestDatabase made during that
 * pass follows it.
 */
#include "TestDatabase.h"

#include "ConnectionChoice.h"
#include "Schema.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <latch>
#include <thread>

namespace wdx::test {

namespace {
// Read by every TestDatabase built without an explicit engine, and changed between passes by
// runOnEngines.
Engine g_engine = Engine::SQLite;
// Counts the PostgreSQL schemas made by this process.
QAtomicInt g_counter;
} // namespace

Engine currentEngine()
{
    return g_engine;
}

void setCurrentEngine(Engine e)
{
    g_engine = e;
}

QString engineName(Engine e)
{
    return e == Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

bool postgresConfigured()
{
    return !qEnvironmentVariableIsEmpty("WARDEX_TEST_PG");
}

TestDatabase::TestDatabase(bool withSchema) : TestDatabase(currentEngine(), withSchema) {}

TestDatabase::TestDatabase(Engine engine, bool withSchema) : m_engine(engine)
{
    if (engine == Engine::SQLite) {
        m_spec.engine = Engine::SQLite;
        // The file lives in m_dir, which is removed with the object.
        m_spec.sqliteFile = m_dir.path() + QStringLiteral("/Wardbase.db");
        m_db = Database::open(m_spec);
    } else {
        m_spec = connectionFromText(qEnvironmentVariable("WARDEX_TEST_PG"));
        auto admin = Database::open(m_spec);
        // The process ID, a per-process counter and a random number keep names apart between
        // concurrent test processes and objects, e.g. t4211_0_53719. The leading letter keeps the
        // name a plain identifier.
        const QString schema = QStringLiteral("t%1_%2_%3")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(g_counter.fetchAndAddRelaxed(1))
                                   .arg(QRandomGenerator::global()->bounded(100000));
        // The admin connection has no schema set and is closed at the end of this branch.
        admin->exec(QStringLiteral("CREATE SCHEMA ") + schema);
        m_spec.schema = schema;
        m_db = Database::open(m_spec);
    }
    if (withSchema)
        schema::create(*m_db);
    QDir().mkpath(settingsPath());
    m_session = Session::administrator(QStringLiteral("WS-TEST"), m_db.get());
    // Files that tests place in settings, such as the logo, go to this folder and disappear with
    // it.
    m_session.SettingsPath = settingsPath();
}

QString TestDatabase::connectionText() const
{
    if (m_engine == Engine::SQLite)
        return m_spec.sqliteFile;
    QString uri = qEnvironmentVariable("WARDEX_TEST_PG");
    // A URI that already has a query gets &schema=...; any other gets ?schema=...
    uri += uri.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?");
    return uri + QStringLiteral("schema=") + m_spec.schema;
}

TestDatabase::~TestDatabase()
{
    // Closes this object's own connection before the drop, so it does not hold the schema open.
    m_db.reset();
    if (m_engine == Engine::PostgreSQL && !m_spec.schema.isEmpty()) {
        ConnectionSpec adminSpec = m_spec;
        adminSpec.schema.clear();
        try {
            auto admin = Database::open(adminSpec);
            // A connection a test left inside a transaction must not hang the whole run: give
            // up on the clean-up instead (the throw-away cluster goes anyway).
            admin->exec(QStringLiteral("SET lock_timeout = '30s'"));
            admin->exec(QStringLiteral("DROP SCHEMA ") + m_spec.schema +
                        QStringLiteral(" CASCADE"));
        } catch (const DbError& e) {
            qWarning("Could not drop test schema: %s", qPrintable(e.text()));
        }
    }
}

std::unique_ptr<Database> TestDatabase::openAnother() const
{
    return Database::open(m_spec);
}

QStringList TestDatabase::runTogether(int n, const std::function<void(int, Database&)>& work) const
{
    // Every thread arrives once, even one whose open failed, so none of them waits forever.
    std::latch start(n);
    // One slot per thread, written only by that thread.
    QStringList errors(n);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            std::unique_ptr<Database> db;
            try {
                db = Database::open(m_spec);
            } catch (const DbError& e) {
                errors[i] = e.text();
            }
            start.arrive_and_wait();
            // A thread whose connection failed skips the work and keeps its open error.
            if (!db)
                return;
            try {
                work(i, *db);
            } catch (const DbError& e) {
                errors[i] = e.text();
            }
        });
    for (std::thread& t : threads)
        t.join();
    return errors;
}

int runOnEngines(QObject* testObject, int argc, char** argv)
{
    // The folder the tests write their screenshots and PDFs into, when asked for them.
    const QString shots = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    int status = 0;
    setCurrentEngine(Engine::SQLite);
    qInfo("=== %s ===", "SQLite");
    // A failing pass sets bits in the status, and later passes cannot clear them.
    status |= QTest::qExec(testObject, argc, argv);
    if (postgresConfigured()) {
        setCurrentEngine(Engine::PostgreSQL);
        qInfo("=== %s ===", "PostgreSQL");
        status |= QTest::qExec(testObject, argc, argv);
    }
    return status;
}

} // namespace wdx::test
