// The data generator's lab and special diagnostic rows: the whole test catalogue is used, and
// every ledger entry it writes balances, as the counters' own postings do.

#include "DataGenerator.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace wdx;
using namespace wdx::test;

class TestDatagen : public QObject {
    Q_OBJECT

private slots:
    void labAndDiagnosticsLedger()
    {
        TestDatabase t;
        Database& db = t.db();
        DataGenerator gen;
        gen.patients = 500;
        gen.run(db);
        auto number = [&](const char* sql) { return db.scalar(QLatin1String(sql)).toLongLong(); };

        QCOMPARE(number("select count(distinct Code) from LabTest"), 150);
        QCOMPARE(number("select count(*) from TMain"), 150);

        // Each entry (one key) balances to the cent, and so does the whole ledger.
        QCOMPARE(number("select count(*) from (select RNDT from AccTransactions group by RNDT "
                        "having sum(round(DR * 100)) <> sum(round(CR * 100))) x"),
                 0);
        QCOMPARE(number("select round(sum(DR) * 100) - round(sum(CR) * 100) from "
                        "AccTransactions"),
                 0);
        // The lab's and the diagnostics' account rows each have their pair: cash debited, the
        // row's account credited with what was received, under the row's keys.
        for (int loc : {3, 7}) {
            QVERIFY(db.scalar(QStringLiteral("select count(*) from PAccount where LOC = ?"), {loc})
                        .toLongLong() > 0);
            QCOMPARE(db.scalar(QStringLiteral(
                                   "select count(*) from PAccount a where a.LOC = ? and (1 <> "
                                   "(select count(*) from AccTransactions c where c.LOC = a.LOC "
                                   "and c.RNDT = a.RNDT and c.TmpRNDT = a.TmpRNDT and c.AccTID = "
                                   "a.ACTNo and c.RefID = 107 and c.CR = a.AmtRec and c.DR = 0) "
                                   "or 1 <> (select count(*) from AccTransactions c where c.LOC "
                                   "= a.LOC and c.RNDT = a.RNDT and c.TmpRNDT = a.TmpRNDT and "
                                   "c.AccTID = 107 and c.RefID = a.ACTNo and c.DR = a.AmtRec and "
                                   "c.CR = 0))"),
                               {loc})
                         .toLongLong(),
                     0);
        }
        QCOMPARE(number("select count(*) from AccTransactions where LOC in (3, 7)"),
                 2 * number("select count(*) from PAccount where LOC in (3, 7)"));
    }
};

WARDEX_TEST_MAIN(TestDatagen)
#include "tst_datagen.moc"
