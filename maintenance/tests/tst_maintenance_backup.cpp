// Backups that are only "completed" once verified, restores that replace all or nothing, and a
// window that keeps answering while they run.

#include "BackgroundJob.h"
#include "Backup.h"
#include "Config.h"
#include "Dialect.h"
#include "MaintenanceFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace wdx;
using namespace wdx::maintenance;
using namespace wdx::test;

namespace {

// Every table's rows, as one digest per table (row order does not matter).
QMap<QString, QByteArray> contents(Database& db)
{
    // Table names come from the dialect's own catalogue query and are lowered, so the keys of the
    // returned map match whichever engine produced them and two maps from different connections
    // compare key by key.
    QStringList tables;
    QSqlQuery t = db.exec(db.dialect().tablesQuery());
    while (t.next())
        tables.append(t.value(0).toString().toLower());
    QMap<QString, QByteArray> digests;
    for (const QString& table : tables) {
        // SQLite's internal tables and any table whose name contains "text_" are left out, so they
        // never take part in a before-and-after comparison.
        if (table.startsWith(QLatin1String("sqlite_")) || table.contains(QLatin1String("text_")))
            continue;
        QStringList rows;
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM ") + table);
        while (q.next()) {
            QStringList cells;
            // Every cell is read as text. Cells are joined with one separator and rows with
            // another, so a row boundary cannot be mistaken for a cell boundary.
            for (int i = 0; i < q.record().count(); ++i)
                cells.append(q.value(i).toString());
            rows.append(cells.join(QChar(0x1f)));
        }
        // Sorting makes the digest independent of the order SELECT returns rows in: rows "b" then
        // "a" and rows "a" then "b" both hash "a","b".
        rows.sort();
        // One SHA-1 per table keeps the map small, so a single QCOMPARE of two maps covers every
        // table, and a table missing from either side also makes the maps differ.
        digests.insert(table, QCryptographicHash::hash(rows.join(QChar(0x1e)).toUtf8(),
                                                       QCryptographicHash::Sha1));
    }
    return digests;
}

QStringList filesIn(const QString& folder)
{
    // Only plain files, sorted by name, so a test can compare against an exact list and any
    // leftover temporary or safety file shows up as an extra entry.
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT

private slots:
    // The expected names zero-pad the day to two digits and use an English month abbreviation, but
    // write the hour and minute unpadded: 9:05 on 3 March 2024 gives "(03_Mar_2024)9_5".
    void fileName_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("expected");
        QTest::newRow("afternoon") << QDateTime(QDate(2025, 1, 1), QTime(14, 7))
                                   << QStringLiteral("WDXKRG_Backup(01_Jan_2025)14_7.bak");
        QTest::newRow("morning, no leading zeros")
            << QDateTime(QDate(2024, 3, 3), QTime(9, 5))
            << QStringLiteral("WDXKRG_Backup(03_Mar_2024)9_5.bak");
        QTest::newRow("midnight") << QDateTime(QDate(2026, 12, 31), QTime(0, 0))
                                  << QStringLiteral("WDXKRG_Backup(31_Dec_2026)0_0.bak");
    }

    void fileName()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, expected);
        // English month names whatever the workstation's language.
        const QLocale saved;
        // A German default locale makes any month name taken from the default locale differ from
        // the expected English text, so the comparison only passes if the name is built in
        // English.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(backupFileName(at), expected);
        QLocale::setDefault(saved);
    }

    void backupLocation()
    {
        TestDatabase t;
        // A fresh test database has no backup folder stored, so the folder reads back empty.
        QVERIFY(backupFolder(t.db()).isEmpty());
        QTemporaryDir dir;
        setBackupFolder(t.db(), dir.path());
        // The folder comes back with a trailing separator appended to the path that was stored.
        QCOMPARE(backupFolder(t.db()), dir.path() + QDir::separator());
        // The folder is kept in Config info row 20, and its description column holds this label.
        QCOMPARE(Config::info(t.db(), 20, Config::InfoColumn::DES).toString(),
                 QStringLiteral("Data Bakup Location"));
        // checkBackupFolder gives nothing for a folder that exists, and for a missing one a
        // message carrying both text and title.
        QVERIFY(!checkBackupFolder(backupFolder(t.db())));
        const auto missing = checkBackupFolder(dir.path() + QStringLiteral("/nowhere/"));
        QVERIFY(missing);
        QCOMPARE(missing->text, QStringLiteral("Distination Folder does not exist."));
        QCOMPARE(missing->title, QStringLiteral("Distination"));
    }

    // The restore brings back exactly the moment of the backup, and keeps the database it
    // replaced in a verified backup of its own.
    void roundTrip()
    {
        TestDatabase t;
        fillHospital(t.db());
        QTemporaryDir dir;
        // Snapshot taken before the backup; the restored database must match it exactly, not the
        // later state.
        const auto atBackup = contents(t.db());
        const BackupResult backup =
            backupDatabase(t.spec(), dir.path(), backupFileName(QDateTime::currentDateTime()));
        // Exactly one file remains, under the backup's final name, so no temporary file outlives a
        // successful backup.
        QCOMPARE(filesIn(dir.path()), QStringList{QFileInfo(backup.file).fileName()});
        // A positive schema version means the file was read back as a database of this program.
        QVERIFY(verifyBackup(t.engine(), backup.file).schemaVersion > 0);

        // Work goes on after the backup.
        t.db().exec(QStringLiteral("DELETE FROM TestAlert"));
        t.db().exec(QStringLiteral("UPDATE Patients SET PName = 'changed'"));
        QVERIFY(contents(t.db()) != atBackup);

        // The test's own backend id is passed as a connection of its own, so the restore does not
        // count it among other workstations.
        const QList<int> own{backendId(t.db())};
        const RestoreResult restored =
            restoreDatabase(t.spec(), backup.file, dir.path(), QDateTime::currentDateTime(), own);
        // The restore writes a separate safety backup of the database it replaces into the same
        // folder, and the backup it restored from stays in place.
        QVERIFY(restored.safetyBackup != backup.file);
        QVERIFY(QFileInfo::exists(restored.safetyBackup));
        QVERIFY(QFileInfo::exists(backup.file));
        // Called for its check of the safety copy; the returned details are not examined.
        verifyBackup(t.engine(), restored.safetyBackup);

        // The comparison reads through a newly opened connection rather than the one that ran the
        // restore.
        auto after = t.openAnother();
        QCOMPARE(contents(*after), atBackup);
    }

    void truncatedFileRefused()
    {
        TestDatabase t;
        fillHospital(t.db());
        QTemporaryDir dir;
        const BackupResult backup = backupDatabase(t.spec(), dir.path(), QStringLiteral("b.bak"));
        QFile f(backup.file);
        // Halving the file leaves a backup that cannot be read through.
        QVERIFY(f.resize(f.size() / 2));
        const auto before = contents(t.db());
        QVERIFY_THROWS_EXCEPTION(
            MaintenanceError, restoreDatabase(t.spec(), backup.file, dir.path(),
                                              QDateTime::currentDateTime(), {backendId(t.db())}));
        // The refused restore leaves only the original file, so no safety copy was taken and
        // nothing was replaced.
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("b.bak")}); // no safety copy
        QCOMPARE(contents(t.db()), before);
    }

    // A backup that fails (or is cancelled) leaves nothing under either name, and never spoils
    // an older backup of the same name.
    void failedBackupLeavesNoFile()
    {
        TestDatabase t;
        QTemporaryDir dir;
        ConnectionSpec broken = t.spec();
        // On SQLite the broken spec points at an empty file that is not a hospital database; on
        // other engines at a database name that does not exist.
        if (t.engine() == Engine::SQLite) {
            broken.sqliteFile = dir.path() + QStringLiteral("/other.db");
            QFile empty(broken.sqliteFile);
            QVERIFY(empty.open(QIODevice::WriteOnly)); // a database, but not a hospital's
        } else {
            broken.database = QStringLiteral("no_such_database");
        }
        QTemporaryDir target;
        // An older file of the same name is put there first, to show a failed backup neither
        // overwrites nor removes it.
        QFile old(target.filePath(QStringLiteral("same.bak")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older backup");
        old.close();
        QVERIFY_THROWS_EXCEPTION(MaintenanceError,
                                 backupDatabase(broken, target.path(), QStringLiteral("same.bak")));
        QCOMPARE(filesIn(target.path()), QStringList{QStringLiteral("same.bak")});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older backup"));
        old.close();

        // Cancellation is requested before the backup starts; the data added by fillHospital gives
        // it something to copy, yet no c.bak may appear.
        JobProgress cancelled;
        cancelled.cancelRequested = true;
        fillHospital(t.db());
        QVERIFY_THROWS_EXCEPTION(
            MaintenanceError,
            backupDatabase(t.spec(), target.path(), QStringLiteral("c.bak"), &cancelled));
        QCOMPARE(filesIn(target.path()), QStringList{QStringLiteral("same.bak")});

        // A target folder that does not exist is refused with the same error type.
        QVERIFY_THROWS_EXCEPTION(MaintenanceError,
                                 backupDatabase(t.spec(), target.filePath(QStringLiteral("none")),
                                                QStringLiteral("d.bak")));
    }

    // A workstation saving while a restore runs on SQLite waits and is refused, or finds its
    // document in the safety copy or the restored database: never told "saved" for a document
    // that is then in neither. It tries at the worst moment, the safety copy just taken and the
    // replace about to begin.
    void writerBesideTheRestoreLosesNothing()
    {
        TestDatabase t;
        if (t.engine() != Engine::SQLite)
            QSKIP("PostgreSQL refuses a restore while another workstation is connected");
        fillHospital(t.db());
        QTemporaryDir dir;
        const BackupResult backup = backupDatabase(t.spec(), dir.path(), QStringLiteral("b.bak"));
        // A second connection stands for another workstation writing during the restore.
        auto other = t.openAnother();
        bool saved = false;
        QString refusal;
        JobProgress progress;
        QList<RestorePhase> phases;
        // onPhase is called as each restore phase begins; the insert is attempted only at Replace,
        // right after the safety copy is taken.
        progress.onPhase = [&](RestorePhase phase) {
            phases.append(phase);
            if (phase != RestorePhase::Replace)
                return;
            // A successful insert sets saved; a DbError keeps its text as the refusal, so exactly
            // one of the two outcomes is recorded.
            try {
                other->exec(QStringLiteral("INSERT INTO TestAlert (InvNo, PRNO, Code) VALUES "
                                           "(4242, 'BESIDE', 'MFIX')"));
                saved = true;
            } catch (const DbError& e) {
                refusal = e.text();
            }
        };
        const RestoreResult restored =
            restoreDatabase(t.spec(), backup.file, dir.path(), QDateTime::currentDateTime(),
                            {backendId(t.db())}, &progress);
        // The phases must be reported once each in this order: verify, safety copy, replace, bring
        // forward.
        QCOMPARE(phases, (QList<RestorePhase>{RestorePhase::Verify, RestorePhase::SafetyCopy,
                                              RestorePhase::Replace,
                                              RestorePhase::BringForward}));
        // Opens a SQLite file directly and reports whether it holds exactly one of the inserted
        // rows.
        auto holds = [](const QString& file) {
            ConnectionSpec spec;
            spec.engine = Engine::SQLite;
            spec.sqliteFile = file;
            auto db = Database::open(spec);
            return db->scalar(QStringLiteral("SELECT count(*) FROM TestAlert WHERE PRNO = "
                                             "'BESIDE'"))
                       .toInt() == 1;
        };
        // A saved row must be found in the safety copy or in the restored file; if it was not
        // saved, a refusal message must exist.
        if (saved)
            QVERIFY2(holds(restored.safetyBackup) || holds(t.spec().sqliteFile),
                     "a document told saved is in neither the safety copy nor the database");
        else
            QVERIFY(!refusal.isEmpty());
    }

    void restoreWaitsForOtherWorkstations()
    {
        TestDatabase t;
        if (t.engine() != Engine::PostgreSQL)
            QSKIP("SQLite restores under the write lock; other workstations simply wait");
        QTemporaryDir dir;
        const BackupResult backup = backupDatabase(t.spec(), dir.path(), QStringLiteral("b.bak"));
        // This connection's id is not in the own list, so the restore must count it as another
        // workstation.
        auto other = t.openAnother();
        try {
            restoreDatabase(t.spec(), backup.file, dir.path(), QDateTime::currentDateTime(),
                            {backendId(t.db())});
            QFAIL("restored while another workstation was connected");
        } catch (const MaintenanceError& e) {
            // The message starts with the number of other connections; one open connection gives
            // "1 other connection".
            QVERIFY2(e.text().startsWith(QLatin1String("1 other connection")),
                     qPrintable(e.text()));
        }
        // The refusal comes before any safety copy is written, so only the backup file remains.
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("b.bak")});
    }

    // The window's timers keep firing while a backup runs.
    void windowKeepsAnswering()
    {
        TestDatabase t;
        DataGenerator more;
        // Twenty thousand patients make the backup run long enough for several 5 ms ticks.
        more.patients = 20000;
        more.run(t.db());
        QTemporaryDir dir;
        bool running = true;
        int ticksWhileRunning = 0;
        QTimer timer;
        timer.setInterval(5);
        // The timer runs on the test's own thread and counts ticks only while running is true.
        connect(&timer, &QTimer::timeout, this, [&] {
            if (running)
                ++ticksWhileRunning;
        });
        timer.start();
        JobProgress progress;
        // The ticks can only arrive if the calling thread keeps processing events while
        // runOffThread waits for the backup to finish.
        runOffThread(
            [&] { backupDatabase(t.spec(), dir.path(), QStringLiteral("big.bak"), &progress); });
        // Ticks after the backup ends no longer count.
        running = false;
        QVERIFY(ticksWhileRunning > 0);
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("big.bak")});
    }
};

WARDEX_TEST_MAIN(TestBackup)
#include "tst_maintenance_backup.moc"
