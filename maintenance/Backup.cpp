#include "Backup.h"

#include "Config.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

namespace wdx::maintenance {

namespace {

QString fail(const QString& what, const QString& detail)
{
    return detail.isEmpty() ? what : what + QStringLiteral(": ") + detail.trimmed();
}

// SQLite -------------------------------------------------------------------------------------

// One raw SQLite connection, closed on every path.
class RawSqlite {
public:
    RawSqlite(const QString& file, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString text = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                      : QString::fromUtf8(sqlite3_errstr(rc));
            throw MaintenanceError(fail(QStringLiteral("Cannot open %1").arg(file), text));
        }
        sqlite3_busy_timeout(m_db, SqliteBusyTimeoutMs);
        sqlite3_extended_result_codes(m_db, 1);
    }
    ~RawSqlite() { sqlite3_close_v2(m_db); }
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;
    sqlite3* get() const { return m_db; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

    void exec(const char* sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            const QString text = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
            sqlite3_free(err);
            throw MaintenanceError(text, QString::fromUtf8(sql));
        }
    }
    // Every row's first column, as text.
    QStringList column(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw MaintenanceError(error(), QString::fromUtf8(sql));
        QStringList rows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            rows.append(QString::fromUtf8(text ? text : ""));
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw MaintenanceError(error(), QString::fromUtf8(sql));
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
};

// Copies every page of `from` into `to` (main databases), a few at a time so progress shows and a
// cancel is heard. `onePass` copies in a single step: one write transaction on the destination,
// so a restore replaces all or nothing.
// A page copy from one database into another. SQLite holds the destination's write transaction
// from the first step to the last, so nothing else commits to it in between; a copy dropped
// before its end leaves the destination as it was.
class PageCopy {
public:
    PageCopy(RawSqlite& from, RawSqlite& to) : m_to(to)
    {
        m_b = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!m_b)
            throw MaintenanceError(to.error());
    }
    ~PageCopy()
    {
        if (m_b)
            sqlite3_backup_finish(m_b);
    }
    PageCopy(const PageCopy&) = delete;
    PageCopy& operator=(const PageCopy&) = delete;

    // Copies up to `pages` pages (-1: every page left), waiting out another connection's lock as
    // statements do. True once the last page is in.
    bool step(int pages, JobProgress* progress)
    {
        for (int busyWaits = 0;;) {
            const int rc = sqlite3_backup_step(m_b, pages);
            if (progress) {
                const int total = sqlite3_backup_pagecount(m_b);
                progress->set(total - sqlite3_backup_remaining(m_b), total);
            }
            if (rc == SQLITE_DONE)
                return true;
            if (rc == SQLITE_OK) {
                if (progress && progress->cancelled())
                    throw MaintenanceError(QStringLiteral("The backup was cancelled."));
                return false;
            }
            if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) &&
                ++busyWaits * 50 <= SqliteBusyTimeoutMs) {
                QThread::msleep(50);
                continue;
            }
            throw MaintenanceError(fail(QStringLiteral("The copy failed"), m_to.error()));
        }
    }
    // Every page left, then the destination's commit.
    void finish(bool onePass, JobProgress* progress)
    {
        while (!step(onePass ? -1 : 256, progress)) {
        }
        const int rc = sqlite3_backup_finish(m_b);
        m_b = nullptr;
        if (rc != SQLITE_OK)
            throw MaintenanceError(fail(QStringLiteral("The copy failed"), m_to.error()));
    }

private:
    RawSqlite& m_to;
    sqlite3_backup* m_b = nullptr;
};

void copyPages(RawSqlite& from, RawSqlite& to, bool onePass, JobProgress* progress)
{
    PageCopy(from, to).finish(onePass, progress);
}

void sqliteBackup(const ConnectionSpec& spec, const QString& target, JobProgress* progress)
{
    RawSqlite source(spec.sqliteFile, SQLITE_OPEN_READWRITE);
    // One read transaction for the whole copy: in WAL mode the other workstations go on
    // writing, and the copy is the database as it stood when the snapshot began.
    source.exec("BEGIN");
    source.column("SELECT count(*) FROM sqlite_schema");
    {
        RawSqlite copy(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        copyPages(source, copy, false, progress);
        // A backup file is a single file: no log beside it.
        copy.exec("PRAGMA journal_mode = DELETE");
    }
    source.exec("COMMIT");
}

BackupInfo sqliteVerify(const QString& file)
{
    if (!QFileInfo(file).isFile())
        throw MaintenanceError(QStringLiteral("The backup file %1 does not exist.").arg(file));
    RawSqlite db(file, SQLITE_OPEN_READONLY);
    QStringList check;
    try {
        check = db.column("PRAGMA integrity_check");
    } catch (const MaintenanceError& e) {
        throw MaintenanceError(
            fail(QStringLiteral("%1 is not a readable database").arg(file), e.text()));
    }
    if (check != QStringList{QStringLiteral("ok")})
        throw MaintenanceError(QStringLiteral("%1 is damaged: %2")
                                   .arg(file, check.mid(0, 5).join(QStringLiteral("; "))));
    const QStringList tables =
        db.column("SELECT name FROM sqlite_schema WHERE type = 'table' AND name IN "
                  "('SchemaVersion', 'Info', 'Users')");
    if (tables.size() != 3)
        throw MaintenanceError(QStringLiteral("%1 is not a Wardex database.").arg(file));
    BackupInfo info;
    info.schemaVersion = db.column("SELECT max(Version) FROM SchemaVersion").value(0).toInt();
    return info;
}

// PostgreSQL ---------------------------------------------------------------------------------

QStringList pgConnectionArgs(const ConnectionSpec& spec)
{
    QStringList args;
    if (!spec.host.isEmpty())
        args << QStringLiteral("--host") << spec.host;
    args << QStringLiteral("--port") << QString::number(spec.port);
    if (!spec.user.isEmpty())
        args << QStringLiteral("--username") << spec.user;
    args << QStringLiteral("--no-password");
    return args;
}

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs a PostgreSQL client program from an argument list (no shell), with the password only in
// its environment (or none: then ~/.pgpass answers). A cancel kills it.
ToolRun runTool(const QString& program, const QStringList& args, const ConnectionSpec* spec,
                JobProgress* progress)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    if (spec && !spec->password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), spec->password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("15"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(15000))
        throw MaintenanceError(
            QStringLiteral("%1 could not be started: %2").arg(program, p.errorString()));
    QByteArray out;
    while (!p.waitForFinished(200)) {
        out += p.readAllStandardOutput();
        if (progress && progress->cancelled()) {
            p.kill();
            p.waitForFinished(5000);
            throw MaintenanceError(QStringLiteral("The backup was cancelled."));
        }
    }
    out += p.readAllStandardOutput();
    ToolRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = out;
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

void pgBackup(const ConnectionSpec& spec, const QString& target, JobProgress* progress)
{
    QStringList args = pgConnectionArgs(spec);
    args << QStringLiteral("--format=custom") << QStringLiteral("--file") << target;
    if (!spec.schema.isEmpty())
        args << QStringLiteral("--schema") << spec.schema;
    args << QStringLiteral("--dbname") << spec.database;
    const ToolRun r = runTool(QStringLiteral("pg_dump"), args, &spec, progress);
    if (r.exitCode != 0)
        throw MaintenanceError(
            fail(QStringLiteral("pg_dump failed (exit status %1)").arg(r.exitCode), r.err));
}

BackupInfo pgVerify(const QString& file)
{
    if (!QFileInfo(file).isFile())
        throw MaintenanceError(QStringLiteral("The backup file %1 does not exist.").arg(file));
    const ToolRun list =
        runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, nullptr, nullptr);
    if (list.exitCode != 0)
        throw MaintenanceError(
            fail(QStringLiteral("%1 is not a readable backup").arg(file), list.err));
    const QString toc = QString::fromUtf8(list.out);
    const auto hasTable = [&](const QString& name) {
        return toc.contains(QRegularExpression(QStringLiteral("TABLE DATA \\S+ %1 ").arg(name),
                                               QRegularExpression::CaseInsensitiveOption));
    };
    if (!hasTable(QStringLiteral("schemaversion")) || !hasTable(QStringLiteral("info")) ||
        !hasTable(QStringLiteral("users")))
        throw MaintenanceError(QStringLiteral("%1 is not a Wardex database.").arg(file));
    // The version rows, as the COPY text pg_restore would send.
    const ToolRun data = runTool(QStringLiteral("pg_restore"),
                                 {QStringLiteral("--data-only"), QStringLiteral("--table"),
                                  QStringLiteral("schemaversion"), QStringLiteral("--file"),
                                  QStringLiteral("-"), file},
                                 nullptr, nullptr);
    if (data.exitCode != 0)
        throw MaintenanceError(
            fail(QStringLiteral("%1 is not a readable backup").arg(file), data.err));
    BackupInfo info;
    bool inCopy = false;
    for (const QByteArray& line : data.out.split('\n')) {
        if (line.startsWith("COPY ")) {
            inCopy = true;
            continue;
        }
        if (line == "\\.")
            inCopy = false;
        else if (inCopy)
            info.schemaVersion = std::max(info.schemaVersion, line.split('\t').value(0).toInt());
    }
    return info;
}

QString uniqueName(const QString& folder, const QString& stem)
{
    QString name = stem + QStringLiteral(".bak");
    for (int i = 2; QFileInfo::exists(QDir(folder).filePath(name)); ++i)
        name = stem + QStringLiteral("_%1.bak").arg(i);
    return name;
}

} // namespace

QString backupFileName(const QDateTime& at)
{
    return QStringLiteral("WDXKRG_Backup(%1)%2_%3.bak")
        .arg(QLocale::c().toString(at.date(), QStringLiteral("dd_MMM_yyyy")))
        .arg(at.time().hour())
        .arg(at.time().minute());
}

QString backupFolder(Database& db)
{
    return Config::info(db, Config::InfoRow::BackupFolder, Config::InfoColumn::Valu).toString();
}

void setBackupFolder(Database& db, const QString& folder)
{
    QString f = QDir::toNativeSeparators(folder);
    if (!f.endsWith(QDir::separator()))
        f += QDir::separator();
    Transaction t(db);
    Config::setInfo(db, Config::InfoRow::BackupFolder, Config::InfoColumn::DES,
                    QStringLiteral("Data Bakup Location"));
    Config::setInfo(db, Config::InfoRow::BackupFolder, Config::InfoColumn::Valu, f);
    t.commit();
}

std::optional<Problem> checkBackupFolder(const QString& folder)
{
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        return Problem::critical(QStringLiteral("Distination Folder does not exist."),
                                 QStringLiteral("Distination"));
    return std::nullopt;
}

BackupResult backupDatabase(const ConnectionSpec& spec, const QString& folder,
                            const QString& fileName, JobProgress* progress)
{
    if (checkBackupFolder(folder))
        throw MaintenanceError(QStringLiteral("Distination Folder does not exist."));
    const QString target = QDir(folder).filePath(fileName);
    // Written under a name of its own and renamed once verified: a crash, a cancel or a failed
    // check never leaves a file that looks like a backup, and never spoils an older one.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        if (spec.engine == Engine::SQLite)
            sqliteBackup(spec, partial, progress);
        else
            pgBackup(spec, partial, progress);
        verifyBackup(spec.engine, partial);
        if (std::rename(QFile::encodeName(partial).constData(),
                        QFile::encodeName(target).constData()) != 0)
            throw MaintenanceError(QStringLiteral("The backup could not be named %1: %2")
                                       .arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    return {target, QFileInfo(target).size()};
}

BackupInfo verifyBackup(Engine engine, const QString& file, const ConnectionSpec*)
{
    const BackupInfo info = engine == Engine::SQLite ? sqliteVerify(file) : pgVerify(file);
    if (info.schemaVersion <= 0)
        throw MaintenanceError(QStringLiteral("%1 is not a Wardex database.").arg(file));
    if (info.schemaVersion > schema::latestVersion())
        throw MaintenanceError(QStringLiteral("%1 was made by a newer version of Wardex (database "
                                              "version %2; this program knows up to %3).")
                                   .arg(file)
                                   .arg(info.schemaVersion)
                                   .arg(schema::latestVersion()));
    return info;
}

int backendId(Database& db)
{
    if (db.engine() != Engine::PostgreSQL)
        return 0;
    return db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
}

int otherConnections(Database& db, const QList<int>& ownBackends)
{
    if (db.engine() != Engine::PostgreSQL)
        return 0;
    // Every program connection names its schema in application_name (see the dialect): a test
    // schema only counts its own users; a hospital database counts everyone connected to it.
    QVariantList params;
    QString sql = QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = "
                                 "current_database() AND pid <> pg_backend_pid() AND "
                                 "backend_type = 'client backend'");
    if (!db.spec().schema.isEmpty()) {
        sql += QStringLiteral(" AND application_name = ?");
        params << QStringLiteral("wardex:") + db.spec().schema;
    }
    QSqlQuery q = db.exec(sql, params);
    int n = 0;
    while (q.next())
        if (!ownBackends.contains(q.value(0).toInt()))
            ++n;
    return n;
}

RestoreResult restoreDatabase(const ConnectionSpec& spec, const QString& file,
                              const QString& safetyFolder, const QDateTime& now,
                              const QList<int>& ownBackends, JobProgress* progress)
{
    const BackupInfo info = verifyBackup(spec.engine, file);
    RestoreResult result;
    result.restoredVersion = info.schemaVersion;

    auto db = Database::open(spec);
    if (progress)
        progress->startPhase(RestorePhase::Verify);
    if (spec.engine == Engine::PostgreSQL) {
        const int others = otherConnections(*db, ownBackends);
        if (others > 0)
            throw MaintenanceError(
                QStringLiteral("%1 other connection(s) to the database are open. Every other "
                               "workstation must log off before a restore.")
                    .arg(others));
    }

    // The database as it is now, kept apart from the file being restored.
    const QString folder =
        QFileInfo(safetyFolder).isDir() ? safetyFolder : QFileInfo(file).absolutePath();
    const QString stem = QStringLiteral("WDXKRG_BeforeRestore(%1)%2_%3_%4")
                             .arg(QLocale::c().toString(now.date(), QStringLiteral("dd_MMM_yyyy")))
                             .arg(now.time().hour())
                             .arg(now.time().minute())
                             .arg(now.time().second());
    const QString safetyName = uniqueName(folder, stem);

    if (spec.engine == Engine::SQLite) {
        db.reset();
        RawSqlite source(file, SQLITE_OPEN_READONLY);
        RawSqlite live(spec.sqliteFile, SQLITE_OPEN_READWRITE);
        // One write lock from the first page of the safety copy to the last page of the
        // replace: the replace's first page takes the live file's write lock (uncommitted, so
        // every reader still sees the database as it is), the safety copy then reads that
        // state on a connection of its own, and no workstation can commit a document between
        // the two that neither would hold. Writers wait, then are refused as on any busy lock.
        PageCopy replace(source, live);
        replace.step(1, nullptr);
        if (progress)
            progress->startPhase(RestorePhase::SafetyCopy);
        result.safetyBackup = backupDatabase(spec, folder, safetyName, progress).file;
        if (progress)
            progress->startPhase(RestorePhase::Replace);
        replace.finish(true, progress);
    } else {
        if (progress)
            progress->startPhase(RestorePhase::SafetyCopy);
        result.safetyBackup = backupDatabase(spec, folder, safetyName, progress).file;
        if (progress)
            progress->startPhase(RestorePhase::Replace);
        // Everything but the extensions: they belong to the database's owner (installed with
        // the server), a workstation's role may not drop them, and the tables only need them
        // to be there.
        const ToolRun toc = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file},
                                    nullptr, nullptr);
        if (toc.exitCode != 0)
            throw MaintenanceError(
                fail(QStringLiteral("%1 is not a readable backup").arg(file), toc.err));
        QTemporaryFile list;
        if (!list.open())
            throw MaintenanceError(QStringLiteral("No room for the restore's list of contents."));
        for (const QByteArray& line : toc.out.split('\n'))
            if (!line.contains(" EXTENSION "))
                list.write(line + '\n');
        list.flush();
        QStringList args = pgConnectionArgs(spec);
        args << QStringLiteral("--single-transaction") << QStringLiteral("--clean")
             << QStringLiteral("--if-exists") << QStringLiteral("--exit-on-error")
             << QStringLiteral("--use-list") << list.fileName();
        if (!spec.schema.isEmpty())
            args << QStringLiteral("--schema") << spec.schema;
        args << QStringLiteral("--dbname") << spec.database << file;
        db.reset();
        const ToolRun r = runTool(QStringLiteral("pg_restore"), args, &spec, nullptr);
        if (r.exitCode != 0)
            throw MaintenanceError(
                fail(QStringLiteral("pg_restore failed (exit status %1); the database is unchanged")
                         .arg(r.exitCode),
                     r.err));
    }
    if (progress)
        progress->startPhase(RestorePhase::BringForward);
    auto after = Database::open(spec);
    schema::ensureCurrent(*after);
    return result;
}

} // namespace wdx::maintenance
