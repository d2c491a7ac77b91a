#include "Database.h"
#include "Schema.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QSqlQuery>

using namespace wdx;
using namespace wdx::test;

// Bringing a database forward: a fresh one is left alone, one made by an older version reaches
// the same tables, columns and views as a fresh one, twice is once, and a failing step stops
// with an error at the last good version.
class TestMigrations : public QObject {
    Q_OBJECT
private slots:
    void freshDatabaseIsCreatedAtLatestVersion();
    void updateOnFreshDatabaseChangesNothing();
    void olderDatabaseReachesCurrentSchema();
    void olderDatabaseGetsOneTimeUpdates();
    void oneTimeUpdatesSkippedWhenRecordedDone();
    void updatingTwiceEqualsOnce();
    void failingStepIsReportedAndKeepsLastGoodVersion();
    void registrationsKeyedToTheirDepartment();
};

// Takes a populated current database back to what an older version made: no version table,
// no LabTest.Prints, no AccTransactions.CSum, a missing table, sale lines without pack sizes,
// the one-time update not yet recorded, and no views.
static void makeOlder(Database& db)
{
    for (const QString& v : schema::viewsInOrder()) {
        const QString name = v.section(' ', 2, 2);
        db.exec("DROP VIEW " + name);
    }
    db.exec("ALTER TABLE LabTest DROP COLUMN Prints");
    db.exec("ALTER TABLE AccTransactions DROP COLUMN CSum");
    db.exec("DROP TABLE Sessions");
    db.exec("DROP TABLE SchemaVersion");
    db.exec("update Invoice set Pack = null");
    db.exec("update Info set Valu2 = 0 where SNO = 26");
    // Registrations did not name their department through a key (SQLite cannot drop one: its
    // table keeps the key, and the step leaves such a table alone).
    if (db.engine() == Engine::PostgreSQL)
        db.exec("ALTER TABLE PHistory DROP CONSTRAINT phistory_depid_fkey");
    // The registration search table: none on PostgreSQL, one without the gender on SQLite.
    if (db.engine() == Engine::PostgreSQL) {
        db.exec("DROP TRIGGER PHistory_Text ON PHistory");
        db.exec("DROP TRIGGER PHistory_Text_Move ON PHistory");
        db.exec("DROP TRIGGER PHistory_Text_Truncate ON PHistory");
        db.exec("DROP TRIGGER Patients_Text ON Patients");
        db.exec("DROP TABLE RegistrationsText");
    } else {
        db.exec("DROP TRIGGER PHistory_Text_Insert");
        db.exec("DROP TABLE RegistrationsText");
        db.exec("CREATE VIRTUAL TABLE RegistrationsText USING fts5(PName, PContactNo, Address, "
                "tokenize='trigram')");
        db.exec("INSERT INTO RegistrationsText (rowid, PName, PContactNo, Address) SELECT h.SNO, "
                "p.PName, p.PContactNo, p.Address FROM PHistory h JOIN Patients p ON "
                "p.PID = h.PID");
    }
}

void TestMigrations::freshDatabaseIsCreatedAtLatestVersion()
{
    TestDatabase t(false);
    QCOMPARE(schema::version(t.db()), 0);
    schema::ensureCurrent(t.db());
    QCOMPARE(schema::version(t.db()), schema::latestVersion());
    QCOMPARE(t.db().scalar("select Valu2 from Info where SNO = 26").toInt(), 3);
}

void TestMigrations::updateOnFreshDatabaseChangesNothing()
{
    TestDatabase t;
    populate(t.db());
    const SchemaShape before = shapeOf(t.db());
    const QString appliedOn = t.db().scalar("select AppliedOn from SchemaVersion").toString();
    schema::ensureCurrent(t.db());
    QVERIFY(shapeOf(t.db()) == before);
    QCOMPARE(t.db().scalar("select AppliedOn from SchemaVersion").toString(), appliedOn);
    QCOMPARE(t.db().scalar("select Prints from LabTest").toInt(), 0);
}

void TestMigrations::olderDatabaseReachesCurrentSchema()
{
    TestDatabase fresh;
    const SchemaShape expected = shapeOf(fresh.db());

    TestDatabase t;
    populate(t.db());
    makeOlder(t.db());
    QCOMPARE(schema::version(t.db()), 1);
    schema::ensureCurrent(t.db());

    const SchemaShape reached = shapeOf(t.db());
    QCOMPARE(reached.tables.keys(), expected.tables.keys());
    for (auto it = expected.tables.cbegin(); it != expected.tables.cend(); ++it)
        QCOMPARE(reached.tables.value(it.key()), it.value());
    QCOMPARE(reached.views, expected.views);
    QCOMPARE(reached.version, schema::latestVersion());
    for (const QString& v : expected.views.keys())
        t.db().exec("SELECT * FROM " + v + " LIMIT 1");
}

void TestMigrations::olderDatabaseGetsOneTimeUpdates()
{
    TestDatabase t;
    populate(t.db());
    makeOlder(t.db());
    schema::ensureCurrent(t.db());
    // Results printed by the older version count as printed once.
    QCOMPARE(t.db().scalar("select Prints from LabTest").toInt(), 1);
    // Sale lines take the pack size of the item at point 1.
    QCOMPARE(t.db().scalar("select Pack from Invoice").toInt(), 10);
    QCOMPARE(t.db().scalar("select Valu2 from Info where SNO = 26").toInt(), 3);
    // Registrations made before the search table had its present shape are listed by it.
    QVERIFY(t.db().scalar("select count(*) from PHistory").toInt() > 0);
    QCOMPARE(
        t.db().scalar("select count(*) from RegistrationsText where Gender is not null").toInt(),
        t.db().scalar("select count(*) from PHistory").toInt());
    // New rows get the defaults of the current definition.
    t.db().exec("insert into LabTest (SNO, InvNo, Code, HSNO, DSNO) values (2, 1, 'HB', 1, 1)");
    QCOMPARE(t.db().scalar("select Prints from LabTest where SNO = 2").toInt(), 0);
}

void TestMigrations::oneTimeUpdatesSkippedWhenRecordedDone()
{
    TestDatabase t;
    populate(t.db());
    makeOlder(t.db());
    t.db().exec("update Info set Valu2 = 3 where SNO = 26");
    schema::ensureCurrent(t.db());
    QVERIFY(t.db().scalar("select Pack from Invoice").isNull());
    QCOMPARE(schema::version(t.db()), schema::latestVersion());
}

void TestMigrations::updatingTwiceEqualsOnce()
{
    TestDatabase t;
    populate(t.db());
    makeOlder(t.db());
    schema::ensureCurrent(t.db());
    const SchemaShape once = shapeOf(t.db());
    const QVariant prints = t.db().scalar("select sum(Prints) from LabTest");
    const QVariant packs = t.db().scalar("select sum(Pack) from Invoice");
    schema::ensureCurrent(t.db());
    QVERIFY(shapeOf(t.db()) == once);
    QCOMPARE(t.db().scalar("select sum(Prints) from LabTest"), prints);
    QCOMPARE(t.db().scalar("select sum(Pack) from Invoice"), packs);
}

void TestMigrations::failingStepIsReportedAndKeepsLastGoodVersion()
{
    TestDatabase t;
    Database& db = t.db();
    makeOlder(db);
    // Something in the way of the Prints step: LabTest is a view, which cannot be altered.
    db.exec("DROP TABLE LabTest");
    db.exec("CREATE VIEW LabTest AS SELECT 1 AS InvNo");
    db.exec("CREATE TABLE SchemaVersion (Version INTEGER NOT NULL PRIMARY KEY, AppliedOn TEXT)");
    db.exec("insert into SchemaVersion (Version) values (2)");
    QVERIFY_THROWS_EXCEPTION(DbError, schema::ensureCurrent(db));
    QCOMPARE(schema::version(db), 2);
    QVERIFY(!db.columnExists("AccTransactions", "CSum"));
}

// An older database may hold a registration whose department was deleted; brought forward, it
// names none, and a department that registrations name can no longer be deleted.
void TestMigrations::registrationsKeyedToTheirDepartment()
{
    TestDatabase t;
    populate(t.db());
    makeOlder(t.db());
    // A department that only a registration names (no employee), and a registration naming
    // one that is gone.
    t.db().exec("insert into Departments (DepID, DepName) values (77, 'Physiotherapy')");
    t.db().exec("update PHistory set DepID = 77 where SNO = (select min(SNO) from PHistory)");
    const QVariant named = 77;
    if (t.db().engine() == Engine::SQLite)
        t.db().exec("PRAGMA foreign_keys = OFF");
    t.db().exec(
        "insert into PHistory (Mont, MSNO, PRNO, RgDate, PID, DepID) select Mont, MSNO + 1000,"
        " 'ORPHAN-1', RgDate, PID, 999 from PHistory where SNO = (select min(SNO) from"
        " PHistory)");
    if (t.db().engine() == Engine::SQLite)
        t.db().exec("PRAGMA foreign_keys = ON");
    schema::ensureCurrent(t.db());
    QCOMPARE(t.db().scalar("select count(*) from PHistory where DepID = 999").toInt(), 0);
    QVERIFY(t.db().scalar("select DepID from PHistory where PRNO = 'ORPHAN-1'").isNull());
    for (const char* change : {"delete from Departments where DepID = ?",
                               "update PHistory set DepID = 999 where DepID = ?"}) {
        try {
            t.db().exec(change, {named});
            QFAIL(change);
        } catch (const DbError& e) {
            QVERIFY2(e.isForeignKeyViolation(), qPrintable(e.text()));
        }
    }
}

WARDEX_TEST_MAIN(TestMigrations)
#include "tst_migrations.moc"
