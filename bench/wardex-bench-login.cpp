// wardex-bench-login <sqlite-file | postgresql://...?schema=name> [patients] [runs] [free%]
// Times the Login command of the Server machine from "Login" to the main screen, the first
// login of the day (the daily maintenance is due) against a later one, through the real main
// window and login screen (offscreen). Also shows what the maintenance itself costs while the
// window goes on: its time, the longest the window's event loop went without running, and the
// size of the database and its -wal file before and after it.
//
// The database is used as found; an empty one is first filled with `patients` patients
// (default 100,000). free% (default 0) drops a scratch table of that share of the file before
// each first login, so that SQLite has free pages to give back. WARDEX_BENCH_OLD=1 also times
// the former maintenance (VACUUM, table by table on PostgreSQL, on the login's own connection)
// once, as the baseline.
// Not a test: nothing is asserted.
#include "Config.h"
#include "ConnectionChoice.h"
#include "DailyMaintenance.h"
#include "DataGenerator.h"
#include "Database.h"
#include "Dialect.h"
#include "FirstRun.h"
#include "LoginScreen.h"
#include "MainWindow.h"
#include "PasswordHash.h"
#include "Prompt.h"
#include "Routines.h"
#include "Schema.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "SettingsFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace wdx;

namespace {

const QString BenchPassword = QStringLiteral("Bench-2026!");
// Messages are recorded, never shown: a message box would stop the run.
ScriptedPrompt g_prompt;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double mb(qint64 bytes)
{
    return bytes / 1048576.0;
}

struct Sizes {
    qint64 db = 0, wal = 0;
};

// The file and its log on SQLite; the schema's tables and indexes on PostgreSQL (no log there
// that the program could keep large).
Sizes sizes(Database& db)
{
    Sizes s;
    if (db.engine() == Engine::SQLite) {
        s.db = QFileInfo(db.spec().sqliteFile).size();
        s.wal = QFileInfo(db.spec().sqliteFile + QStringLiteral("-wal")).size();
    } else {
        s.db = db.scalar(QStringLiteral("select coalesce(sum(pg_total_relation_size(relid)), 0) "
                                        "from pg_stat_user_tables where schemaname = "
                                        "current_schema()"))
                   .toLongLong();
    }
    return s;
}

void prepareDatabase(const ConnectionSpec& spec, qint64 patients)
{
    if (spec.engine == Engine::PostgreSQL && !spec.schema.isEmpty()) {
        ConnectionSpec admin = spec;
        admin.schema.clear();
        Database::open(admin)->exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + spec.schema);
    }
    auto db = Database::open(spec);
    if (schema::version(*db) == 0) {
        schema::create(*db);
        DataGenerator gen;
        gen.patients = patients;
        QElapsedTimer t;
        t.start();
        gen.run(*db);
        std::printf("generated %lld patients in %.1f s\n", patients, t.elapsed() / 1000.0);
    } else {
        schema::ensureCurrent(*db);
    }
    if (FirstRun::needed(*db))
        FirstRun::setAdministratorPasswords(*db, BenchPassword);
    std::printf("%s: %lld patients, %lld registrations, %lld ledger rows\n",
                qPrintable(spec.describe()),
                db->scalar(QStringLiteral("select count(*) from Patients")).toLongLong(),
                db->scalar(QStringLiteral("select count(*) from PHistory")).toLongLong(),
                db->scalar(QStringLiteral("select count(*) from AccTransactions")).toLongLong());
}

// Drops a scratch table of `percent` of the file, leaving that many free pages behind.
void leaveFreePages(Database& db, int percent)
{
    if (percent <= 0 || db.engine() != Engine::SQLite)
        return;
    const qint64 pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    const qint64 pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    const qint64 rows = pages * pageSize * percent / 100 / 4000;
    db.exec(QStringLiteral("DROP TABLE IF EXISTS BenchFiller"));
    db.exec(QStringLiteral("CREATE TABLE BenchFiller (B BLOB)"));
    db.exec(QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE "
                           "n < ?) INSERT INTO BenchFiller SELECT zeroblob(4000) FROM s"),
            {rows});
    db.exec(QStringLiteral("DROP TABLE BenchFiller"));
}

// The Server workstation: the real frame with its login screen, on the bench database.
struct Workstation {
    explicit Workstation(const ConnectionSpec& spec) : files(dir.path() + QStringLiteral("/"))
    {
        session.SettingsPath = dir.path() + QStringLiteral("/");
        session.ComputerName = SettingsFiles::computerName();
        files.createDefaults(session.ComputerName);
        files.writeRole(true);
        window = std::make_unique<MainWindow>(session, files, connection, screens);
        LoginHooks hooks;
        hooks.open = [spec](const QString&, bool) { return Database::open(spec); };
        hooks.prepare = [](Database& db) { schema::ensureCurrent(db); };
        window->setLoginHooks(hooks);
        window->resize(1280, 800);
        window->show();
        window->showLogin();
        QApplication::processEvents();
    }

    // "Login" as the administrator; milliseconds until the main screen is shown.
    double login(const QString& userName)
    {
        LoginScreen* screen = window->loginScreen();
        screen->findChild<QLineEdit*>(QStringLiteral("txtUserNo"))->setText(QStringLiteral("0"));
        screen->findChild<QLineEdit*>(QStringLiteral("txtUserName"))->setText(userName);
        screen->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(BenchPassword);
        QSignalSpy in(screen, &LoginScreen::loggedIn);
        QElapsedTimer t;
        t.start();
        screen->login();
        const double ms = t.nsecsElapsed() / 1e6;
        if (in.isEmpty())
            throw DbError(QStringLiteral("the login failed: ") +
                          (g_prompt.shown.isEmpty() ? QString() : g_prompt.shown.last().text));
        return ms;
    }

    QTemporaryDir dir;
    SettingsFiles files;
    Session session;
    std::unique_ptr<Database> connection;
    ScreenRegistry screens;
    std::unique_ptr<MainWindow> window;
};

struct MaintenanceRun {
    double ms = 0;           // from its start to its end
    double longestStall = 0; // the longest gap between two ticks of a 10 ms timer meanwhile
    bool ok = false;
    QString error;
};

// Lets the event loop run until the maintenance the login started has finished.
MaintenanceRun awaitMaintenance(DailyMaintenance& m)
{
    MaintenanceRun r;
    if (!m.isRunning())
        return r;
    QElapsedTimer clock, sinceTick;
    clock.start();
    sinceTick.start();
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        r.longestStall = std::max(r.longestStall, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    tick.start();
    QSignalSpy done(&m, &DailyMaintenance::finished);
    done.wait(3600 * 1000);
    r.ms = clock.nsecsElapsed() / 1e6;
    r.ok = !done.isEmpty() && done[0][0].toBool();
    r.error = done.isEmpty() ? QStringLiteral("did not finish") : done[0][1].toString();
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Prompt::install(&g_prompt);
    const QStringList a = app.arguments();
    if (a.size() < 2) {
        std::fprintf(stderr, "usage: wardex-bench-login <sqlite-file | postgresql://...?schema=s> "
                             "[patients] [runs] [free%%]\n");
        return 2;
    }
    ConnectionSpec spec;
    if (a[1].startsWith(QLatin1String("postgres"))) {
        spec = connectionFromText(a[1]);
    } else {
        spec.engine = Engine::SQLite;
        spec.sqliteFile = a[1];
    }
    const qint64 patients = a.size() > 2 ? a[2].toLongLong() : 100000;
    const int runs = a.size() > 3 ? std::max(1, a[3].toInt()) : 5;
    const int freePercent = a.size() > 4 ? a[4].toInt() : 0;
    const QDate today = QDate::currentDate();
    try {
        prepareDatabase(spec, patients);
        auto bench = Database::open(spec);
        const QString admin = LookupValue(*bench, QStringLiteral("Users"), QStringLiteral("Name"),
                                          QStringLiteral("UID = 0"))
                                  .toString();

        if (qEnvironmentVariableIntValue("WARDEX_BENCH_OLD") == 1) {
            const Sizes before = sizes(*bench);
            QElapsedTimer t;
            t.start();
            if (spec.engine == Engine::SQLite) {
                bench->exec(QStringLiteral("PRAGMA optimize"));
                bench->exec(QStringLiteral("VACUUM"));
            } else {
                QStringList tables;
                QSqlQuery q = bench->exec(bench->dialect().tablesQuery());
                while (q.next())
                    tables.append(q.value(0).toString());
                for (const QString& table : tables)
                    bench->exec(QStringLiteral("VACUUM (ANALYZE) ") + table);
            }
            const Sizes after = sizes(*bench);
            std::printf("former maintenance (on the login's connection): %.1f s; database "
                        "%.1f -> %.1f MB, -wal %.1f -> %.1f MB\n",
                        t.elapsed() / 1000.0, mb(before.db), mb(after.db), mb(before.wal),
                        mb(after.wal));
            if (spec.engine == Engine::SQLite)
                bench->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }

        Workstation ws(spec);
        ws.login(admin); // warms the caches and the window
        awaitMaintenance(*ws.window->maintenance());

        std::vector<double> first, later, maintenance, stall;
        for (int r = 0; r < runs; ++r) {
            // The first login of the day: the date of the last run is yesterday's.
            leaveFreePages(*bench, freePercent);
            Config::setInfo(*bench, Config::InfoRow::Maintenance, Config::InfoColumn::Valu,
                            today.addDays(-1).toString(MaintenanceDateFormat));
            const Sizes before = sizes(*bench);
            ws.window->logOff();
            first.push_back(ws.login(admin));
            const MaintenanceRun m = awaitMaintenance(*ws.window->maintenance());
            if (!m.ok)
                throw DbError(QStringLiteral("maintenance failed: ") + m.error);
            maintenance.push_back(m.ms);
            stall.push_back(m.longestStall);
            const Sizes after = sizes(*bench);
            std::printf("run %d: first login %.1f ms, maintenance %.1f ms (window's longest "
                        "stall %.1f ms); database %.1f -> %.1f MB, -wal %.2f -> %.2f MB\n",
                        r + 1, first.back(), m.ms, m.longestStall, mb(before.db), mb(after.db),
                        mb(before.wal), mb(after.wal));
            // A later login the same day: nothing to maintain.
            ws.window->logOff();
            later.push_back(ws.login(admin));
            if (ws.window->maintenance()->isRunning())
                throw DbError(QStringLiteral("a later login started the maintenance again"));
        }
        // What every login spends checking the password (Argon2id, slow on purpose).
        const QString hash =
            bench->scalar(QStringLiteral("select PW from Users where UID = 0")).toString();
        std::vector<double> check;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            PasswordHash::verify(hash, BenchPassword);
            check.push_back(t.nsecsElapsed() / 1e6);
        }
        const double f = median(first), l = median(later);
        std::printf("\n%s, median of %d runs (ms)\nfirst login of the day %10.1f\nlater login "
                    "%21.1f\nratio first / later %13.2f\nmaintenance (background) %8.1f\n"
                    "window's longest stall %10.1f\nof a login, password check %6.1f\n",
                    spec.engine == Engine::SQLite ? "SQLite" : "PostgreSQL", runs, f, l,
                    l > 0 ? f / l : 0.0, median(maintenance), median(stall), median(check));
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.text()), qPrintable(e.sql()));
        return 1;
    }
    return 0;
}
