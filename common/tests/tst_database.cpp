/*
 * Qt Test cases for the Database layer on the engine that TestDatabase selects: bound values,
 * commit and rollback with Transaction, nested savepoints, identities from insertReturning,
 * case-insensitive text, foreign keys, error classification and statement text, conflict retry and
 * rounding. Further cases cover maintenance: SQLite's incremental vacuum, dailyMaintenance and
 * compact. Every case builds its own TestDatabase, and most create their tables with makeScratch.
 * Cases that apply to only one engine call QSKIP on the other.
 */
#include "ConflictRetry.h"
#include "Database.h"
#include "Dialect.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>
#include <atomic>

using namespace wdx;
using namespace wdx::test;

// The data-access layer on the engine of this pass: bound values, transactions, identities,
// case-insensitive text, foreign keys.
class TestDatabaseLayer : public QObject {
    Q_OBJECT
private slots:
    void boundValuesRoundTrip_data();
    void boundValuesRoundTrip();
    void transactionRollsBackUnlessCommitted();
    void nestedTransactionIsASavepoint();
    void insertReturningGivesTheIdentity();
    void textComparesCaseInsensitively();
    void foreignKeysAreEnforced();
    void uniqueViolationIsRecognised();
    void failedStatementFreedAfterItsRollback();
    void errorsCarryTheStatement();
    void deadlockVictimRunsAgain();
    void roundingHalvesAwayFromZero();

    void newSqliteFilesVacuumIncrementally();
    void dailyMaintenanceGivesBackOnlyARealShareOfFreePages_data();
    void dailyMaintenanceGivesBackOnlyARealShareOfFreePages();
    void dailyMaintenanceAnalysesOnlyStaleTables();
    void compactRewritesAndReportsProgress();
};

static void makeScratch(Database& db)
{
    // The {ID}, {TEXT}, {MONEY} and {BLOB} placeholders become engine-specific types. Code's
    // UNIQUE constraint drives the duplicate tests, and the cascading foreign key is what
    // foreignKeysAreEnforced checks.
    db.exec(
        db.dialect().expandDdl(QStringLiteral("CREATE TABLE Scratch (ID {ID}, Code {TEXT} UNIQUE, "
                                              "Amount {MONEY}, Day DATE, Pic {BLOB})")));
    db.exec(db.dialect().expandDdl(QStringLiteral(
        "CREATE TABLE ScratchLine (LID {ID}, ID BIGINT NOT NULL REFERENCES Scratch(ID) ON DELETE "
        "CASCADE, Note {TEXT})")));
}

void TestDatabaseLayer::boundValuesRoundTrip_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("plain") << "ABC";
    QTest::newRow("quote") << "O'Brien";
    // Text that looks like SQL is bound as a value: it must come back unchanged, and the table
    // must still exist for the select that follows.
    QTest::newRow("semicolon") << "a; drop table Scratch; --";
    QTest::newRow("unicode") << QString::fromUtf8("Zoë – ĳ");
}

void TestDatabaseLayer::boundValuesRoundTrip()
{
    QFETCH(QString, code);
    TestDatabase t(false);
    makeScratch(t.db());
    // A 10000-byte blob checks that large binary values come back byte for byte.
    const QByteArray pic(10000, '\x7f');
    t.db().exec("insert into Scratch (Code, Amount, Day, Pic) values (?, ?, ?, ?)",
                {code, 10.25, QDate(2026, 12, 13), pic});
    QSqlQuery q = t.db().exec("select Code, Amount, Day, Pic from Scratch where Code = ?", {code});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), code);
    // 10.25 is exact in binary, so an exact comparison of doubles is sound here.
    QCOMPARE(q.value(1).toDouble(), 10.25);
    QCOMPARE(q.value(2).toDate(), QDate(2026, 12, 13));
    QCOMPARE(q.value(3).toByteArray(), pic);
}

void TestDatabaseLayer::transactionRollsBackUnlessCommitted()
{
    TestDatabase t(false);
    makeScratch(t.db());
    {
        Transaction tx(t.db());
        t.db().exec("insert into Scratch (Code) values (?)", {"A"});
    }
    // The first Transaction went out of scope without commit(), so its insert was rolled back.
    QCOMPARE(t.db().scalar("select count(*) from Scratch").toInt(), 0);
    {
        Transaction tx(t.db());
        t.db().exec("insert into Scratch (Code) values (?)", {"A"});
        tx.commit();
    }
    QCOMPARE(t.db().scalar("select count(*) from Scratch").toInt(), 1);
}

void TestDatabaseLayer::nestedTransactionIsASavepoint()
{
    TestDatabase t(false);
    makeScratch(t.db());
    Transaction outer(t.db());
    t.db().exec("insert into Scratch (Code) values (?)", {"A"});
    {
        Transaction inner(t.db());
        // A failing statement inside the savepoint must not spoil the outer transaction.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 t.db().exec("insert into Scratch (Code) values (?)", {"a"}));
    }
    t.db().exec("insert into Scratch (Code) values (?)", {"B"});
    outer.commit();
    QCOMPARE(t.db().scalar("select count(*) from Scratch").toInt(), 2);
}

void TestDatabaseLayer::insertReturningGivesTheIdentity()
{
    TestDatabase t(false);
    makeScratch(t.db());
    const qint64 a =
        t.db().insertReturning("insert into Scratch (Code) values (?) returning ID", {"A"});
    const qint64 b =
        t.db().insertReturning("insert into Scratch (Code) values (?) returning ID", {"B"});
    QVERIFY(a > 0);
    // On a fresh table, two inserts in a row get consecutive identities.
    QCOMPARE(b, a + 1);
}

void TestDatabaseLayer::textComparesCaseInsensitively()
{
    TestDatabase t(false);
    makeScratch(t.db());
    t.db().exec("insert into Scratch (Code) values (?)", {"ABC"});
    QCOMPARE(t.db().scalar("select count(*) from Scratch where Code = ?", {"abc"}).toInt(), 1);
    // Both = and LIKE match regardless of case.
    QCOMPARE(t.db().scalar("select count(*) from Scratch where Code like ?", {"%b%"}).toInt(), 1);
}

void TestDatabaseLayer::foreignKeysAreEnforced()
{
    TestDatabase t(false);
    makeScratch(t.db());
    // There is no Scratch row 999, so the foreign key rejects the line.
    QVERIFY_THROWS_EXCEPTION(
        DbError, t.db().exec("insert into ScratchLine (ID, Note) values (?, ?)", {999, "x"}));
    const qint64 id =
        t.db().insertReturning("insert into Scratch (Code) values (?) returning ID", {"A"});
    t.db().exec("insert into ScratchLine (ID, Note) values (?, ?)", {id, "x"});
    t.db().exec("delete from Scratch where ID = ?", {id});
    // The cascade deletes the child line along with its parent row.
    QCOMPARE(t.db().scalar("select count(*) from ScratchLine").toInt(), 0);
}

void TestDatabaseLayer::uniqueViolationIsRecognised()
{
    TestDatabase t(false);
    makeScratch(t.db());
    t.db().exec("insert into Scratch (Code) values (?)", {"A"});
    try {
        t.db().exec("insert into Scratch (Code) values (?)", {"A"});
        QFAIL("a duplicate was accepted");
    } catch (const DbError& e) {
        QVERIFY(e.isUniqueViolation());
    }
}

namespace {
QStringList g_warnings;
// Only warnings are kept, because a leftover prepared statement would show up as a driver warning.
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings.append(text);
}
} // namespace

// A clash inside a savepoint (a retried number, a duplicate) leaves the transaction usable and
// its statement is freed once rolled back: the driver never tries to free it while the server
// refuses everything, which left prepared statements behind on PostgreSQL.
void TestDatabaseLayer::failedStatementFreedAfterItsRollback()
{
    TestDatabase t(false);
    makeScratch(t.db());
    t.db().exec("insert into Scratch (Code) values (?)", {"A"});
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    {
        Transaction outer(t.db());
        // The clash is repeated three times inside the same outer transaction, and each round uses
        // a new savepoint.
        for (int i = 0; i < 3; ++i) {
            try {
                Transaction inner(t.db());
                t.db().exec("insert into Scratch (Code) values (?)", {"A"});
                QFAIL("a duplicate was accepted");
            } catch (const DbError& e) {
                QVERIFY(e.isUniqueViolation());
            }
        }
        t.db().exec("insert into Scratch (Code) values (?)", {"B"});
        outer.commit();
    }
    qInstallMessageHandler(previous);
    QCOMPARE(g_warnings, QStringList());
    // Only "A" and "B" remain; none of the three duplicates was kept.
    QCOMPARE(t.db().scalar("select count(*) from Scratch").toInt(), 2);
}

void TestDatabaseLayer::errorsCarryTheStatement()
{
    TestDatabase t(false);
    try {
        t.db().exec("select Nothing from NoSuchTable where X = ?", {"secret"});
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY(!e.text().isEmpty());
        QVERIFY(e.sql().contains("NoSuchTable"));
        // The bound value must not appear in the error's statement text, only the SQL itself.
        QVERIFY(!e.sql().contains("secret"));
    }
}

// Two workstations update the same two rows in opposite order: PostgreSQL rolls one back as a
// deadlock victim and the save runs again; SQLite's writers queue. Both saves land either way.
// Any other error is not run again.
void TestDatabaseLayer::deadlockVictimRunsAgain()
{
    TestDatabase t(false);
    makeScratch(t.db());
    t.db().exec("insert into Scratch (Code, Amount) values ('A', 0), ('B', 0)");
    std::atomic<int> attempts{0};
    // Two workers run at the same time, and each must end with empty error text.
    const QStringList errors = t.runTogether(2, [&](int i, Database& db) {
        withConflictRetry(db, [&] {
            ++attempts;
            Transaction tx(db);
            db.exec("update Scratch set Amount = Amount + 1 where Code = ?", {i == 0 ? "A" : "B"});
            // The pause keeps the first row locked long enough for the other worker to lock its
            // own row, so each then waits on the other.
            QThread::msleep(300);
            db.exec("update Scratch set Amount = Amount + 1 where Code = ?", {i == 0 ? "B" : "A"});
            tx.commit();
        });
    });
    QCOMPARE(errors, QStringList({QString(), QString()}));
    // Each worker adds 1 to both rows, so 2 workers times 2 rows gives 4, and that happens only if
    // each save landed exactly once.
    QCOMPARE(t.db().scalar("select sum(Amount) from Scratch").toInt(), 4);
    if (t.engine() == Engine::PostgreSQL)
        QVERIFY(attempts >= 3);

    int tries = 0;
    try {
        // A unique violation is not a conflict, so withConflictRetry must rethrow it after a
        // single try.
        withConflictRetry(t.db(), [&] {
            ++tries;
            t.db().exec("insert into Scratch (Code) values ('A')");
        });
        QFAIL("a duplicate was accepted");
    } catch (const DbError& e) {
        QVERIFY(e.isUniqueViolation() && !e.isConflict());
    }
    QCOMPARE(tries, 1);
}

void TestDatabaseLayer::roundingHalvesAwayFromZero()
{
    TestDatabase t(false);
    const Dialect& d = t.db().dialect();
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, where rounding half to even
    // would give 2 and -2; 10.25 is exact in binary, so one decimal gives 10.3.
    QCOMPARE(t.db().scalar("select " + d.round("CAST(? AS DOUBLE PRECISION)", 0), {2.5}).toDouble(),
             3.0);
    QCOMPARE(
        t.db().scalar("select " + d.round("CAST(? AS DOUBLE PRECISION)", 0), {-2.5}).toDouble(),
        -3.0);
    QCOMPARE(
        t.db().scalar("select " + d.round("CAST(? AS DOUBLE PRECISION)", 1), {10.25}).toDouble(),
        10.3);
}

namespace {

qint64 pragma(Database& db, const char* name)
{
    return db.scalar(QStringLiteral("PRAGMA ") + QLatin1String(name)).toLongLong();
}

qint64 walSize(const TestDatabase& t)
{
    // The write-ahead log sits beside the database file with "-wal" appended; the size is 0 when
    // the file is empty or missing.
    return QFileInfo(t.spec().sqliteFile + QStringLiteral("-wal")).size();
}

// Fills a table with `rows` rows of 1000 bytes each, then drops `dropped` of them.
void fillAndFree(Database& db, int rows, int dropped)
{
    makeScratch(db);
    // The recursive CTE counts from 1 to rows, giving distinct codes C1, C2 and so on, each row
    // with a 1000-byte Pic; the CAST makes the bound row count compare as an integer.
    db.exec(
        "insert into Scratch (Code, Pic) select 'C' || n, ? from (with recursive s(n) as "
        "(select 1 union all select n + 1 from s where n < CAST(? AS INTEGER)) select n from s) r",
        {QByteArray(1000, 'x'), rows});
    // On a fresh table the identities run from 1, so this deletes exactly `dropped` rows, which
    // the row-count checks depend on.
    db.exec("delete from Scratch where ID <= ?", {dropped});
}

} // namespace

void TestDatabaseLayer::newSqliteFilesVacuumIncrementally()
{
    if (currentEngine() != Engine::SQLite)
        QSKIP("the auto-vacuum mode is SQLite's");
    TestDatabase t;
    // 2 is SQLite's INCREMENTAL auto-vacuum mode.
    QCOMPARE(pragma(t.db(), "auto_vacuum"), 2);
}

void TestDatabaseLayer::dailyMaintenanceGivesBackOnlyARealShareOfFreePages_data()
{
    QTest::addColumn<int>("dropped");
    QTest::addColumn<bool>("givenBack");
    // 1500 of 4500 rows is a third of the data; 100 rows is about 2%, too little to be given back.
    QTest::newRow("a third of the file free") << 1500 << true;
    QTest::newRow("a few pages free") << 100 << false;
}

void TestDatabaseLayer::dailyMaintenanceGivesBackOnlyARealShareOfFreePages()
{
    QFETCH(int, dropped);
    QFETCH(bool, givenBack);
    if (currentEngine() != Engine::SQLite)
        QSKIP("PostgreSQL leaves dead rows to its autovacuum daemon");
    TestDatabase t(false);
    Database& db = t.db();
    fillAndFree(db, 4500, dropped);
    const qint64 pagesBefore = pragma(db, "page_count");
    const qint64 freeBefore = pragma(db, "freelist_count");
    // These are preconditions: the deletes left free pages, and the writes are still in the WAL
    // and not yet checkpointed.
    QVERIFY(freeBefore > 0);
    QVERIFY(walSize(t) > 0);

    db.dialect().dailyMaintenance(db);
    if (givenBack) {
        QCOMPARE(pragma(db, "freelist_count"), 0);
        // The pages that mapped the freed ones go as well.
        QVERIFY(pragma(db, "page_count") <= pagesBefore - freeBefore);
    } else {
        // A small share is left alone: the free pages and the file size both stay as they were.
        QCOMPARE(pragma(db, "freelist_count"), freeBefore);
        QCOMPARE(pragma(db, "page_count"), pagesBefore);
    }
    // The write-ahead log does not stay behind at the size of the work.
    QCOMPARE(walSize(t), 0);
    // No live rows are lost when pages are given back.
    QCOMPARE(db.scalar("select count(*) from Scratch").toInt(), 4500 - dropped);
}

void TestDatabaseLayer::dailyMaintenanceAnalysesOnlyStaleTables()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("SQLite's statistics are PRAGMA optimize's choice");
    TestDatabase t(false);
    Database& db = t.db();
    makeScratch(db);
    // Only Scratch gets rows, so only Scratch has stale statistics and ScratchLine has none.
    db.exec("insert into Scratch (Code) select 'C' || n from generate_series(1, 3000) n");
    // Statistics of this backend's changes reach the shared counters when it next goes idle;
    // ask for them now instead.
    db.exec("select pg_stat_force_next_flush()");
    // One more round trip, so the flush asked for above happens before maintenance reads the
    // counters.
    db.exec("select 1");
    auto analysed = [&db](const char* table) {
        // Drops the cached statistics snapshot, so each check sees the current last_analyze.
        db.exec("select pg_stat_clear_snapshot()");
        return db
            .scalar("select last_analyze is not null from pg_stat_user_tables where "
                    "schemaname = current_schema() and relname = ?",
                    {QString::fromLatin1(table)})
            .toBool();
    };
    db.dialect().dailyMaintenance(db);
    // The names are lower case because PostgreSQL folds unquoted table names to lower case.
    QVERIFY(analysed("scratch"));
    QVERIFY(!analysed("scratchline"));
}

void TestDatabaseLayer::compactRewritesAndReportsProgress()
{
    TestDatabase t(false);
    Database& db = t.db();
    if (db.engine() == Engine::SQLite) {
        // A file made before incremental vacuum: the rewrite switches it.
        db.exec("PRAGMA auto_vacuum = NONE");
        db.exec("VACUUM");
        QCOMPARE(pragma(db, "auto_vacuum"), 0);
    }
    fillAndFree(db, 3000, 1500);
    QList<QPair<int, int>> steps;
    db.dialect().compact(db, [&steps](int done, int total) { steps.append({done, total}); });
    // Progress has to report at least a start and an end: done starts at 0 and finishes equal to
    // total.
    QVERIFY(steps.size() >= 2);
    QCOMPARE(steps.first().first, 0);
    QCOMPARE(steps.last().first, steps.last().second);
    QCOMPARE(db.scalar("select count(*) from Scratch").toInt(), 1500);
    if (db.engine() == Engine::SQLite) {
        // The rewrite switched the file to incremental vacuum, left no free pages and emptied the
        // WAL.
        QCOMPARE(pragma(db, "auto_vacuum"), 2);
        QCOMPARE(pragma(db, "freelist_count"), 0);
        QCOMPARE(walSize(t), 0);
    }
}

WARDEX_TEST_MAIN(TestDatabaseLayer)
#include "tst_database.moc"
