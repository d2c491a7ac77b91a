// The stress harness and its check: a short run of many workstations and of power cuts on each
// engine, and the check catching each kind of damage it is there to find.
#include "Checker.h"
#include "Database.h"
#include "Stress.h"
#include "TestDatabase.h"

#include <QProcess>
#include <QtTest>

using namespace wdx;
using namespace wdx::test;

class TestStress : public QObject {
    Q_OBJECT
private slots:
    void manyWorkstations();
    void powerCuts();
    void checkFindsDamage_data();
    void checkFindsDamage();

private:
    // wardex-stress with these arguments; its exit code, and its output in `out`.
    int stress(const QStringList& args, QString& out)
    {
        // Runs the stress program as a separate process.
        QProcess p;
        // Merged channels put stderr and stdout in the same output, so failures show in the
        // message.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(WARDEX_STRESS_PROGRAM), args);
        // Ten minutes at most. A timeout returns -1 and leaves out as it was.
        if (!p.waitForFinished(600000))
            return -1;
        out = QString::fromUtf8(p.readAll());
        // A crash also gives -1, so only an exit the program chose can read as success.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

void TestStress::manyWorkstations()
{
    TestDatabase t(false); // empty: the harness makes its hospital first
    QString out;
    // Four workstations of 25 documents each is the 100 the output must report.
    const int code = stress({"--database", t.connectionText(), "--workstations", "4", "--documents",
                             "25", "--seed", "11"},
                            out);
    QVERIFY2(code == 0 && out.contains("Verdict: PASS"), qPrintable(out));
    QVERIFY2(out.contains("100 documents"), qPrintable(out));
}

void TestStress::powerCuts()
{
    TestDatabase t(false);
    QString out;
    const int code =
        stress({"--database", t.connectionText(), "--kill", "--kills", "10", "--seed", "5"}, out);
    // The verdict must report all ten kills as well as pass.
    QVERIFY2(code == 0 && out.contains("Verdict: PASS (10 kills"), qPrintable(out));
}

void TestStress::checkFindsDamage_data()
{
    // Each row is a SQL damage and the name of the rule that must flag it.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("rule");
    QTest::newRow("a ledger row changed alone")
        << "UPDATE AccTransactions SET DR = DR + 0.01 WHERE TrID ="
           " (SELECT MIN(TrID) FROM AccTransactions WHERE DR > 0)"
        << "every ledger entry balances";
    QTest::newRow("a session closed with the wrong cash")
        << "UPDATE AccSessions SET Act = 0, Cash = Cash + 1 WHERE SecID = 1 AND Act = 1"
        << "a closed session holds the cash its rows moved";
    QTest::newRow("a store quantity off by one")
        << "UPDATE Stock SET Qty = Qty + 1 WHERE Code = 'AMX'"
        << "store quantities equal their movements";
    QTest::newRow("a loose unit more at a point")
        << "UPDATE StockIssued SET Units = Units + 1 WHERE Code = 'PCM' AND ISSID = 2"
        << "point quantities equal their movements";
    // The total in loose units stays the same: Units grows by (Qty+1) x Pack while Qty x Pack
    // drops by the same amount. Only the no-negative rule can catch this.
    QTest::newRow("packs below zero, units above")
        << "UPDATE StockIssued SET Units = Units + (Qty + 1) * Pack, Qty = -1"
           " WHERE Code = 'PCM' AND ISSID = 3"
        << "no quantity is below zero";
    QTest::newRow("equipment counted twice")
        << "UPDATE EQAssets SET Qty = Qty + 2 WHERE FID = (SELECT MIN(FID) FROM EQAssets)"
        << "equipment quantities equal their movements";
    // Two rows under IssID 9001 for two sections.
    QTest::newRow("one voucher number for two sections")
        << "INSERT INTO EQIssued (IssID, SNO, FID, ScID, Qty, IssDate) SELECT 9001, s.n,"
           " (SELECT MIN(FID) FROM EQAssets), s.n, 0, (SELECT MIN(RgDate) FROM PHistory)"
           " FROM (SELECT 1 AS n UNION ALL SELECT 2) s"
        << "no document number is given twice";
    // The remark equals the refused key handed to the check below.
    QTest::newRow("a refused key found") << "UPDATE PHistory SET Remarks = 'stress-refused-1'"
                                            " WHERE SNO = (SELECT MIN(SNO) FROM PHistory)"
                                         << "refused documents left nothing behind";
}

void TestStress::checkFindsDamage()
{
    QFETCH(QString, damage);
    QFETCH(QString, rule);
    TestDatabase t;
    prepareStressHospital(t.db());
    StressWorkstation ws(t.db(), 1, 3, stressMix({}));
    // Refusals are allowed, failures are not.
    for (int i = 0; i < 60; ++i)
        QVERIFY(ws.saveOne().kind != StressOutcome::Kind::Failed);
    const CheckInput input{{QStringLiteral("stress-refused-1")}};
    const QList<CheckRule> before = checkDatabase(t.db(), input);
    // The database must be clean first, so any violation found afterwards comes from the damage.
    QVERIFY2(totalViolations(before) == 0, qPrintable(checkReport(before)));
    t.db().exec(damage);
    const QList<CheckRule> after = checkDatabase(t.db(), input);
    bool found = false;
    // found keeps the answer of the last rule with this name.
    for (const CheckRule& r : after)
        if (r.name == rule)
            found = r.violations > 0;
    QVERIFY2(found, qPrintable(checkReport(after)));
}

WARDEX_TEST_MAIN(TestStress)
#include "tst_stress.moc"
