#pragma once

#include "Database.h"
#include "Problem.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

namespace wdx::maintenance {

// Shared between a long job running on its own thread and the window that shows its progress:
// the job writes done/total, the window reads them and may ask it to stop.
enum class RestorePhase { Verify, SafetyCopy, Replace, BringForward };

struct JobProgress {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0}; // 0 while the size is unknown
    std::atomic<bool> cancelRequested{false};
    void set(qint64 d, qint64 t)
    {
        total = t;
        done = d;
    }
    bool cancelled() const { return cancelRequested.load(); }

    // The restore's phase, for the window's text and the maintenance benchmark's split times.
    std::atomic<RestorePhase> phase{RestorePhase::Verify};
    // Called on the job's thread as each phase begins (the benchmark times the phases; a test
    // acts beside one while the job waits).
    std::function<void(RestorePhase)> onPhase;
    void startPhase(RestorePhase p)
    {
        phase = p;
        done = 0;
        total = 0;
        if (onPhase)
            onPhase(p);
    }
};

// A backup or restore that stopped: the reason as the user reads it. Nothing it started is left
// behind (no file under the backup's name, the database as it was).
class MaintenanceError : public DbError {
public:
    using DbError::DbError;
};

// The file name of a backup taken at `at`: WDXKRG_Backup(03_Mar_2024)9_5.bak (English month,
// hour and minute without leading zeros).
QString backupFileName(const QDateTime& at);

// Info row 20: the folder backups go to, with its trailing separator; empty until chosen.
QString backupFolder(Database& db);
// Stores `folder` (a trailing separator is added when missing) as the backup location.
void setBackupFolder(Database& db, const QString& folder);

// "Distination Folder does not exist." when the folder is empty or missing on this machine.
std::optional<Problem> checkBackupFolder(const QString& folder);

struct BackupResult {
    QString file; // full path of the verified backup
    qint64 bytes = 0;
};

// Copies the database `spec` names into `folder/fileName`, verifies the copy and only then gives
// it that name (a backup of the same name is replaced only by a verified one). SQLite copies a
// consistent snapshot with the online backup API while other workstations go on writing;
// PostgreSQL runs pg_dump -Fc on this workstation (the password goes in the child's
// environment, never on its command line). Throws MaintenanceError; a cancelled job throws too,
// and in every failure no file is left under either name.
BackupResult backupDatabase(const ConnectionSpec& spec, const QString& folder,
                            const QString& fileName, JobProgress* progress = nullptr);

// What a backup file holds, once checked: readable, whole, a Wardex database.
struct BackupInfo {
    int schemaVersion = 0;
};

// Checks a backup file for `engine`: SQLite's integrity check and a Wardex schema, or a dump
// pg_restore can read with the Wardex tables in it; a schema newer than this program's is
// refused. Throws MaintenanceError with the reason.
BackupInfo verifyBackup(Engine engine, const QString& file, const ConnectionSpec* spec = nullptr);

struct RestoreResult {
    QString safetyBackup; // the verified backup of the database as it was before the restore
    int restoredVersion = 0;
};

// Replaces the whole database `spec` names with the backup `file`, all or nothing:
//   1. verifies the file;
//   2. takes a verified backup of the current database into `safetyFolder` (the backup folder,
//      or the file's own folder) under a name of its own;
//   3. SQLite: copies the file into the open database with the backup API in one write
//      transaction; PostgreSQL: pg_restore --single-transaction --clean --if-exists, refused
//      while other connections to the database are open (`ownBackends` are this program's own
//      idle connections, which do not count);
//   4. brings the schema forward to this program's version.
// The caller asks the user between verifying and restoring (verifyBackup first) and logs off
// afterwards. Throws MaintenanceError.
RestoreResult restoreDatabase(const ConnectionSpec& spec, const QString& file,
                              const QString& safetyFolder, const QDateTime& now,
                              const QList<int>& ownBackends = {}, JobProgress* progress = nullptr);

// The backend process id of a PostgreSQL connection (0 on SQLite), for ownBackends.
int backendId(Database& db);

// PostgreSQL connections to the same database other than this process's: the restore's refusal.
int otherConnections(Database& db, const QList<int>& ownBackends);

} // namespace wdx::maintenance
