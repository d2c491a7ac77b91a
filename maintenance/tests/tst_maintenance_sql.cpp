// Typed SQL behind the administrator password, the update commands and the fee repair.

#include "DataGenerator.h"
#include "DatabaseCommands.h"
#include "DirectSql.h"
#include "TestDatabase.h"
#include "UserService.h"

#include <QtTest>

using namespace wdx;
using namespace wdx::maintenance;
using namespace wdx::test;

namespace {

const QString Password = QStringLiteral("Secret-42");

// Runs a scalar query and reads the result as a 64-bit count.
qint64 count(Database& db, const QString& sql, const QVariantList& params = {})
{
    return db.scalar(sql, params).toLongLong();
}

} // namespace

class TestMaintenanceSql : public QObject {
    Q_OBJECT

private slots:
    void refusals_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message"); // the start of the message
        // Each row: whether the session holds right RE on item 12, the typed password, the
        // statement, and the start of the expected refusal. The password comparison is
        // case-sensitive, so "secret-42" is refused.
        QTest::newRow("without 12.RE") << false << Password << "SELECT 1"
                                       << "Permission not granted.";
        QTest::newRow("wrong password") << true << "secret-42"
                                        << "SELECT 1"
                                        << "Poassword in invalid.";
        // More than one statement, transaction control, VACUUM and ATTACH are each refused before
        // anything runs.
        QTest::newRow("two statements")
            << true << Password << "UPDATE Info SET Valu = 'x' WHERE SNO = 3; DELETE FROM Info"
            << "Send one statement at a time";
        QTest::newRow("transaction control") << true << Password << "  commit"
                                             << "Transactions";
        QTest::newRow("vacuum") << true << Password << "VACUUM"
                                << "VACUUM";
        QTest::newRow("attach") << true << Password << "attach database 'x' as y"
                                << "ATTACH";
    }

    void refusals()
    {
        QFETCH(bool, right);
        QFETCH(QString, password);
        QFETCH(QString, sql);
        QFETCH(QString, message);
        TestDatabase t;
        AdminPassword::set(t.db(), Password);
        Session session = t.session();
        session.Rights.set(12, Flag::RE, right);
        std::unique_ptr<DirectSql> direct;
        // Opening checks the right and the password; only if it succeeds is the statement checked
        // by run, and either refusal satisfies the test.
        auto problem = DirectSql::open(session, t.db(), password, direct);
        if (!problem)
            problem = direct->run(sql);
        QVERIFY(problem);
        QVERIFY2(problem->text.startsWith(message), qPrintable(problem->text));
        // Info still has rows, so the refused DELETE never ran.
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT count(*) FROM Info")).toInt() > 0, true);
    }

    void quotedSemicolonsAreOneStatement()
    {
        // Only a real second statement is reported; a semicolon inside quotes, inside a comment,
        // or at the very end does not count.
        QVERIFY(!checkStatement(QStringLiteral("UPDATE Info SET DES = 'a;b' WHERE SNO = 3;")));
        QVERIFY(!checkStatement(QStringLiteral("SELECT 1 -- ; not a second one")));
        QVERIFY(checkStatement(QStringLiteral("SELECT 1; SELECT 2")));
    }

    // Typed changes wait for the user's word; the program's own saves never join them; a
    // failing statement undoes only itself.
    void commitAndRollback()
    {
        TestDatabase t;
        AdminPassword::set(t.db(), Password);
        std::unique_ptr<DirectSql> direct;
        // The password is accepted with surrounding spaces.
        QVERIFY(!DirectSql::open(t.session(), t.db(), QStringLiteral("  Secret-42 "), direct));

        // A registration desk saves meanwhile, on the program's connection.
        t.db().exec(QStringLiteral("INSERT INTO Patients (PName) VALUES ('Saved meanwhile')"));
        // The typed change succeeds but stays pending, held until commit or rollback.
        QVERIFY(!direct->run(QStringLiteral("UPDATE Info SET DES = 'typed' WHERE SNO = 3")));
        QVERIFY(direct->pending());
        // A failing statement throws, yet the earlier typed change is still visible through the
        // DirectSql connection.
        QVERIFY_THROWS_EXCEPTION(DbError, direct->run(QStringLiteral("SELECT * FROM Nowhere")));
        QCOMPARE(direct->db().scalar(QStringLiteral("SELECT DES FROM Info WHERE SNO = 3")),
                 QVariant(QStringLiteral("typed")));
        // Rollback undoes the typed change, while the registration saved on the program's
        // connection survives it.
        direct->rollback();
        QVERIFY(!direct->pending());
        QVERIFY(t.db().scalar(QStringLiteral("SELECT DES FROM Info WHERE SNO = 3")).toString() !=
                QLatin1String("typed"));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM Patients WHERE PName = ?"),
                       {QStringLiteral("Saved meanwhile")}),
                 1);

        QVERIFY(!direct->run(QStringLiteral("UPDATE Info SET DES = 'kept' WHERE SNO = 3")));
        // Inserting SNO 3 again fails; the commit that follows still keeps the earlier "kept"
        // change.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 direct->run(QStringLiteral("INSERT INTO Info (SNO) VALUES (3)")));
        direct->commit();
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT DES FROM Info WHERE SNO = 3")),
                 QVariant(QStringLiteral("kept")));

        // Closing without a word rolls back.
        QVERIFY(!direct->run(QStringLiteral("UPDATE Info SET DES = 'dropped' WHERE SNO = 3")));
        // Destroying the DirectSql with a change pending rolls it back.
        direct.reset();
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT DES FROM Info WHERE SNO = 3")),
                 QVariant(QStringLiteral("kept")));
    }

    void selectGivesRowsAndNothingPending()
    {
        TestDatabase t;
        AdminPassword::set(t.db(), Password);
        std::unique_ptr<DirectSql> direct;
        QVERIFY(!DirectSql::open(t.session(), t.db(), Password, direct));
        QSqlQuery rows;
        // A SELECT fills the query it is given and leaves nothing pending.
        QVERIFY(!direct->run(QStringLiteral("SELECT SNO, DES FROM Info ORDER BY SNO"), &rows));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), 1);
        QVERIFY(!direct->pending());
    }

    // The doctor-fee account rows come back once, from the ledger, without touching what other
    // workstations keep in the scratch table.
    void feeRepairRunsOnce()
    {
        TestDatabase t;
        Database& db = t.db();
        DataGenerator gen;
        gen.patients = 20;
        gen.run(db);
        // Doctor-fee rows are those with ACTNo 113; more than three are needed so two can be
        // removed.
        const qint64 fees =
            count(db, QStringLiteral("SELECT count(*) FROM PAccount WHERE ACTNo = 113"));
        QVERIFY(fees > 3);
        // The fee rows of the first two patients by SNO are deleted, leaving fees − 2.
        QSqlQuery lost = db.exec(
            QStringLiteral("SELECT PRNO FROM PAccount WHERE ACTNo = 113 ORDER BY SNO LIMIT 2"));
        QStringList prnos;
        while (lost.next())
            prnos.append(lost.value(0).toString());
        for (const QString& prno : prnos)
            db.exec(QStringLiteral("DELETE FROM PAccount WHERE PRNO = ? AND ACTNo = 113"), {prno});
        // A second fee credit for the first one: both come back, once.
        db.exec(QStringLiteral(
                    "INSERT INTO AccTransactions (Acc_pID, AccTID, RefID, PerID, RNDT, LOC, "
                    "TrDate, TrTime, Description, DR, CR, RSNO, UID, PRNo, SnID) SELECT Acc_pID, "
                    "AccTID, RefID, PerID, RNDT, LOC, TrDate, TrTime, Description, DR, CR, RSNO, "
                    "UID, PRNo, SnID FROM AccTransactions WHERE PRNo = ? AND AccTID = 113 AND "
                    "CR > 0"),
                {prnos[0]});
        db.exec(QStringLiteral("INSERT INTO General (SNO, CompN, PRNO) VALUES (1, 'WS-OTHER', "
                               "'kept')"));

        // The repair brings back 3 rows, two for the patient with the doubled credit and one for
        // the other: fees − 2 + 3 = fees + 1. A second run finds nothing left to restore.
        QCOMPARE(repairReceptionFees(db), 3);
        QCOMPARE(repairReceptionFees(db), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM PAccount WHERE ACTNo = 113")),
                 fees + 1);
        QSqlQuery q = db.exec(QStringLiteral("SELECT LOC, Code, Details, CompN, Amount, AmtRec, "
                                             "Prints FROM PAccount WHERE PRNO = ? AND ACTNo = 113"),
                              {prnos[1]});
        QVERIFY(q.next());
        // A restored row has LOC 4, code OPD, is paid in full (AmtRec equals Amount) and counts as
        // printed once.
        QCOMPARE(q.value(0).toInt(), 4);
        QCOMPARE(q.value(1).toString(), QStringLiteral("OPD"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Doctor Fee"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("RECEPTION"));
        QVERIFY(q.value(4).toDouble() > 0);
        QCOMPARE(q.value(5).toDouble(), q.value(4).toDouble());
        QCOMPARE(q.value(6).toInt(), 1);
        // The other workstation's scratch row is untouched by the repair.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM General WHERE CompN = "
                                          "'WS-OTHER'")),
                 1);
        // tempUpdate reports 0 on this database.
        QCOMPARE(tempUpdate(db, t.session()), 0);
    }

    void updateCommands()
    {
        TestDatabase t;
        // After the update commands StockSale can be queried, so the count comes back valid.
        updateDatabase(t.db());
        QVERIFY(t.db().scalar(QStringLiteral("SELECT count(*) FROM StockSale")).isValid());
        Session client = t.session();
        client.IsServer = false;
        // updateViews refuses a session that is not the server and succeeds for the server's own
        // session.
        QVERIFY(!updateViews(t.db(), client));
        QVERIFY(updateViews(t.db(), t.session()));
    }
};

WARDEX_TEST_MAIN(TestMaintenanceSql)
#include "tst_maintenance_sql.moc"
