#include "Database.h"
#include "Dialect.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QSqlQuery>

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
    void errorsCarryTheStatement();
    void roundingHalvesAwayFromZero();
};

static void makeScratch(Database& db)
{
    db.exec(db.dialect().expandDdl(QStringLiteral(
        "CREATE TABLE Scratch (ID {ID}, Code {TEXT} UNIQUE, Amount {MONEY}, Day DATE, Pic {BLOB})")));
    db.exec(db.dialect().expandDdl(QStringLiteral(
        "CREATE TABLE ScratchLine (LID {ID}, ID BIGINT NOT NULL REFERENCES Scratch(ID) ON DELETE "
        "CASCADE, Note {TEXT})")));
}

void TestDatabaseLayer::boundValuesRoundTrip_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("plain") << "ABC";
    QTest::newRow("quote") << "O'Brien";
    QTest::newRow("semicolon") << "a; drop table Scratch; --";
    QTest::newRow("unicode") << QString::fromUtf8("Zoë – ĳ");
}

void TestDatabaseLayer::boundValuesRoundTrip()
{
    QFETCH(QString, code);
    TestDatabase t(false);
    makeScratch(t.db());
    const QByteArray pic(10000, '\x7f');
    t.db().exec("insert into Scratch (Code, Amount, Day, Pic) values (?, ?, ?, ?)",
                {code, 10.25, QDate(2026, 12, 13), pic});
    QSqlQuery q = t.db().exec("select Code, Amount, Day, Pic from Scratch where Code = ?", {code});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), code);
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
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().exec("insert into Scratch (Code) values (?)", {"a"}));
    }
    t.db().exec("insert into Scratch (Code) values (?)", {"B"});
    outer.commit();
    QCOMPARE(t.db().scalar("select count(*) from Scratch").toInt(), 2);
}

void TestDatabaseLayer::insertReturningGivesTheIdentity()
{
    TestDatabase t(false);
    makeScratch(t.db());
    const qint64 a = t.db().insertReturning("insert into Scratch (Code) values (?) returning ID", {"A"});
    const qint64 b = t.db().insertReturning("insert into Scratch (Code) values (?) returning ID", {"B"});
    QVERIFY(a > 0);
    QCOMPARE(b, a + 1);
}

void TestDatabaseLayer::textComparesCaseInsensitively()
{
    TestDatabase t(false);
    makeScratch(t.db());
    t.db().exec("insert into Scratch (Code) values (?)", {"ABC"});
    QCOMPARE(t.db().scalar("select count(*) from Scratch where Code = ?", {"abc"}).toInt(), 1);
    QCOMPARE(t.db().scalar("select count(*) from Scratch where Code like ?", {"%b%"}).toInt(), 1);
}

void TestDatabaseLayer::foreignKeysAreEnforced()
{
    TestDatabase t(false);
    makeScratch(t.db());
    QVERIFY_THROWS_EXCEPTION(DbError,
                             t.db().exec("insert into ScratchLine (ID, Note) values (?, ?)", {999, "x"}));
    const qint64 id = t.db().insertReturning("insert into Scratch (Code) values (?) returning ID", {"A"});
    t.db().exec("insert into ScratchLine (ID, Note) values (?, ?)", {id, "x"});
    t.db().exec("delete from Scratch where ID = ?", {id});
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

void TestDatabaseLayer::errorsCarryTheStatement()
{
    TestDatabase t(false);
    try {
        t.db().exec("select Nothing from NoSuchTable where X = ?", {"secret"});
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY(!e.text().isEmpty());
        QVERIFY(e.sql().contains("NoSuchTable"));
        QVERIFY(!e.sql().contains("secret"));
    }
}

void TestDatabaseLayer::roundingHalvesAwayFromZero()
{
    TestDatabase t(false);
    const Dialect& d = t.db().dialect();
    QCOMPARE(t.db().scalar("select " + d.round("CAST(? AS DOUBLE PRECISION)", 0), {2.5}).toDouble(), 3.0);
    QCOMPARE(t.db().scalar("select " + d.round("CAST(? AS DOUBLE PRECISION)", 0), {-2.5}).toDouble(), -3.0);
    QCOMPARE(t.db().scalar("select " + d.round("CAST(? AS DOUBLE PRECISION)", 1), {10.25}).toDouble(), 10.3);
}

WARDEX_TEST_MAIN(TestDatabaseLayer)
#include "tst_database.moc"
