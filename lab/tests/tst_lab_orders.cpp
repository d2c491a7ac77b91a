/*
 * Tests LabOrderDesk against a fresh TestDatabase that LabFixture seeds for each test. Each test
 * loads a registration into a desk, adds test or process lines, saves with saveTests or
 * saveProcesses, then checks the stored rows with plain SQL. The rows checked are the
 * AccTransactions ledger pairs, the PAccount lines, the Lab invoice, its LabTest result rows and
 * its TestAlert rows. Other tests cover resaving after edits and deletions, closed sessions, old
 * registrations, and print counters. Concurrency tests give each std::thread station its own
 * connection opened from the shared ConnectionSpec and count failures in an atomic, because QTest
 * checks cannot be used off the main thread.
 */
#include "Dialect.h"
#include "LabFixture.h"
#include "LabOrderDesk.h"
#include "LabSchema.h"
#include "Ledger.h"
#include "Schema.h"
#include "TestCatalogue.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <thread>

using namespace wdx;
using namespace wdx::test;

// Lab reception: test lines charged in the laboratory session, the invoice with its result rows
// and alerts, saving again, several workstations, special processes and print counters.
class TestLabOrders : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test slot, so each test starts on a new database with the fixture's
    // catalogue and accounts and sees no rows left by another test.
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<LabFixture>(m_tdb->db());
    }
    // The fixture was built on this database's connection, so it is released before the database
    // it was given.
    void cleanup()
    {
        m_fx.reset();
        m_tdb.reset();
    }
    void linePrice_data();
    void linePrice();
    void twoTestsGiveBalancedPairsInTheLabSession();
    void addingChecks();
    void savingAgainKeepsResultsAndNumbers();
    void aLineWithResultsCannotBeDeleted();
    void newDiscountOnASavedLineStaysBalanced();
    void savingNoLinesRemovesResultsAndAlerts();
    void withoutRegistrationNothingIsSaved();
    void oldRegistrationIsLocked();
    void twoDesksFirstOrdersOfTwoRegistrations();
    void twoDesksOnOneRegistrationKeepEachOthersLines();
    void twoDesksAddingToOneRegistrationAtOnce();
    void printSelectedCountsOnlyPrintedLines();
    void specialProcesses();
    void olderDatabaseGetsOneInvoicePerRegistration();

private:
    // Every query helper below goes through this connection. Threaded stations open their own
    // connections instead.
    Database& db() { return m_tdb->db(); }
    // Returns the first column of the first row as an integer. Tests also use it for single values
    // such as Prints or InvNo, not only for count(*).
    qint64 count(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toLongLong();
    }
    // Same as count but keeps fractions, for DR, CR and AmountIn sums such as 601.0.
    double amount(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toDouble();
    }
    // A desk showing a registration of today; returns its PR number.
    QString load(LabOrderDesk& desk, qint64 serial)
    {
        // Clears any lines and keys left from an earlier load, so the same desk can be reloaded on
        // another registration or on the same one.
        desk.ClearAll();
        RegistrationFields f;
        // Returns an empty PR number when the serial cannot be loaded. Callers check it with
        // isEmpty or let later checks fail.
        if (!desk.LoadRecord(serial, f))
            return {};
        return f.PRNO;
    }
    // Adds a test line and fails the current test if addTest returns a problem. A null result
    // means the line was accepted, and a problem's text is shown in the failure message.
    void add(LabOrderDesk& desk, const QString& code, double disc = 0)
    {
        const auto p = desk.addTest(code, 0, disc);
        QVERIFY2(!p, p ? qPrintable(p->text) : "");
    }

    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<LabFixture> m_fx;
};

// Each row gives a catalogue price, a typed price and the line price expected from linePrice.
void TestLabOrders::linePrice_data()
{
    QTest::addColumn<double>("catalogue");
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("expected");
    // 450.4 rounds down to 450 and 450.5 rounds up to 451. So a catalogue price is rounded to
    // whole units, with halves going away from zero.
    QTest::newRow("fraction down") << 450.4 << 0.0 << 450.0;
    QTest::newRow("half away from zero") << 450.5 << 0.0 << 451.0;
    // A nonzero catalogue price is used even when a different price was typed. The typed price
    // counts only when the catalogue has none, as in the last row where 120.6 becomes 121.
    QTest::newRow("catalogue wins") << 300.0 << 999.0 << 300.0;
    QTest::newRow("no price: typed") << 0.0 << 120.6 << 121.0;
}

void TestLabOrders::linePrice()
{
    QFETCH(double, catalogue);
    QFETCH(double, typed);
    QFETCH(double, expected);
    QCOMPARE(LabOrderDesk::linePrice(catalogue, typed), expected);
}

// Two lines in one save must give two balanced debit/credit pairs, all stamped with the lab
// session and the invoice key, plus matching account, invoice, result and alert rows.
void TestLabOrders::twoTestsGiveBalancedPairsInTheLabSession()
{
    LabOrderDesk desk(db(), m_tdb->session());
    const QString pr = load(desk, m_fx->registration(db(), QStringLiteral("Fatima Noor")));
    QVERIFY(!pr.isEmpty());
    // The credit head reported by the desk is checked again as max(AccTID) of each pair below.
    QCOMPARE(desk.accountHead(), 120);
    add(desk, QStringLiteral("CBC"), 50);
    add(desk, QStringLiteral("HB"));
    // The CBC catalogue price 450.6 rounds to 451, less the 50 discount, plus 200 for HB, gives
    // 601.
    QCOMPARE(desk.testTotal(), 451.0 - 50 + 200);
    QVERIFY(!desk.saveTests());

    const int session = desk.labSession();
    QVERIFY(session > 0);
    // Groups the ledger rows by TmpRNDT, the key each test line carries, so every group should be
    // exactly one pair for one line.
    QSqlQuery q = db().exec(
        QStringLiteral(
            "select TmpRNDT, sum(DR), sum(CR), count(*), min(SnID), max(SnID), min(RNDT), "
            "max(RNDT), "
            "min(AccTID), max(AccTID) from AccTransactions where LOC = 3 and PRNo = ? group by "
            "TmpRNDT"),
        {pr});
    int pairs = 0;
    while (q.next()) {
        ++pairs;
        // Within a pair, debit equals credit, and both rows carry the same session and invoice
        // key.
        QCOMPARE(q.value(1).toDouble(), q.value(2).toDouble());
        QCOMPARE(q.value(3).toInt(), 2);
        QCOMPARE(q.value(4).toInt(), session);
        QCOMPARE(q.value(5).toInt(), session);
        QCOMPARE(q.value(6).toString(), desk.invoiceKey());
        QCOMPARE(q.value(7).toString(), desk.invoiceKey());
        // Each pair uses two heads: 107 on one row and the desk's account head 120 on the other.
        QCOMPARE(q.value(8).toInt(), 107);
        QCOMPARE(q.value(9).toInt(), 120);
    }
    QCOMPARE(pairs, 2);
    // The two lines' nets, 401 and 200, add up to 601 on head 107.
    QCOMPARE(amount(QStringLiteral("select sum(DR) from AccTransactions where LOC = 3 and "
                                   "AccTID = 107")),
             601.0);
    // The RSNO 2 row belongs to the second line, HB, whose catalogue name appears in the
    // description with the registration's PR number.
    QCOMPARE(db().scalar(QStringLiteral("select Description from AccTransactions where "
                                        "LOC = 3 and RSNO = 2 and AccTID = 107"))
                 .toString(),
             QStringLiteral("Cash Debit to Haemoglobin for (PRNo: ") + pr + QLatin1Char(')'));
    // The patient-account rows: whole price, discount, net, the line number and key.
    QSqlQuery a = db().exec(QStringLiteral("select RefNo, Code, Amount, Disc, AmountIn, AmtRec, "
                                           "SnId, RNDT from PAccount where PRNO = ? and LOC = 3 "
                                           "order by RefNo"),
                            {pr});
    QVERIFY(a.next());
    // RefNo follows the line number. Amount keeps the whole rounded price, while AmountIn and
    // AmtRec hold the net after discount (451 − 50 = 401).
    QCOMPARE(a.value(0).toInt(), 1);
    QCOMPARE(a.value(1).toString(), QStringLiteral("CBC"));
    QCOMPARE(a.value(2).toDouble(), 451.0);
    QCOMPARE(a.value(3).toDouble(), 50.0);
    QCOMPARE(a.value(4).toDouble(), 401.0);
    QCOMPARE(a.value(5).toDouble(), 401.0);
    QCOMPARE(a.value(6).toInt(), session);
    QCOMPARE(a.value(7).toString(), desk.invoiceKey());
    // One invoice with the catalogue's result rows and one alert per test.
    QCOMPARE(count(QStringLiteral("select count(*) from Lab where PRNO = ?"), {pr}), 1);
    // The scalar here is the stored invoice number, not a count. It must equal the number the desk
    // chose.
    QCOMPARE(count(QStringLiteral("select InvNo from Lab where PRNO = ?"), {pr}), desk.invoice());
    QCOMPARE(count(QStringLiteral("select count(*) from LabTest where InvNo = ? and SNO = 1"),
                   {desk.invoice()}),
             3);
    QCOMPARE(db().scalar(QStringLiteral("select Result from LabTest where InvNo = ? and SNO = 2"),
                         {desk.invoice()})
                 .toString(),
             QStringLiteral("Normal"));
    QCOMPARE(count(QStringLiteral("select count(*) from TestAlert where InvNo = ? and Sav = 1"),
                   {desk.invoice()}),
             2);
    // The invoice's Rec total equals testTotal, 601.
    QCOMPARE(amount(QStringLiteral("select Rec from Lab where PRNO = ?"), {pr}), 601.0);
}

// Checks the rules addTest and setTestDiscount apply before any save, and that adding alone writes
// nothing.
void TestLabOrders::addingChecks()
{
    LabOrderDesk desk(db(), m_tdb->session());
    load(desk, m_fx->registration(db(), QStringLiteral("Fatima Noor")));
    // A blank code returns no problem but adds nothing, as the empty line list below shows.
    QVERIFY(!desk.addTest(QStringLiteral("  "), 0, 0));
    QCOMPARE(desk.addTest(QStringLiteral("XYZ"), 0, 0)->text,
             QStringLiteral("The Test with Code : XYZ' does not exit. Please enter correct code."));
    // HB costs 200, so a discount of 201 is refused and the line is not added.
    QCOMPARE(desk.addTest(QStringLiteral("HB"), 0, 201)->text,
             QStringLiteral("Discount should not be greater that total price."));
    QVERIFY(desk.testLines().isEmpty());
    // A name fragment and a lower-case code both find tests. The CBC catalogue price is reported
    // unrounded as 450.6.
    QCOMPARE(desk.findTests(QStringLiteral("Haem")).size(), 1);
    QCOMPARE(desk.findTests(QStringLiteral("cbc")).first().Price, 450.6);
    add(desk, QStringLiteral("HB"));
    QVERIFY(desk.hasTest(QStringLiteral("HB")));
    // Adding a code that is already present is allowed. hasTest lets the caller ask first.
    add(desk, QStringLiteral("HB")); // the screen asked and was told Yes
    const QList<TestLine> lines = desk.testLines();
    QCOMPARE(lines.size(), 2);
    // Each line gets its own 15-character TmpRNDT, even for the same code. The ledger groups rows
    // by this key.
    QVERIFY(lines[0].TmpRNDT != lines[1].TmpRNDT);
    QCOMPARE(lines[0].TmpRNDT.size(), 15);
    QCOMPARE(lines[1].SNO, 2);
    // Adding raises no alert; the save does.
    QCOMPARE(count(QStringLiteral("select count(*) from TestAlert")), 0);
    QCOMPARE(desk.setTestDiscount(0, 250)->text, QStringLiteral("Extra Large Discount."));
    QVERIFY(!desk.setTestDiscount(0, 20));
    QCOMPARE(desk.testTotal(), 380.0);
}

// Enter a result on one line, delete a second, add a third and save again.
void TestLabOrders::savingAgainKeepsResultsAndNumbers()
{
    // Saves three lines and enters a result on CBC. A second desk then reloads the order, deletes
    // HB, adds ESR and saves. The entered result, the print count and the numbering must all
    // survive.
    LabOrderDesk desk(db(), m_tdb->session());
    const QString pr = load(desk, m_fx->registration(db(), QStringLiteral("Fatima Noor")));
    add(desk, QStringLiteral("CBC"));
    add(desk, QStringLiteral("HB"));
    add(desk, QStringLiteral("LFT"));
    QVERIFY(!desk.saveTests());
    const qint64 inv = desk.invoice();
    // Simulates a result entered and printed elsewhere on CBC's first result row, so the resave
    // must not overwrite that row.
    db().exec(QStringLiteral("update LabTest set Result = '14.2', Remarks = 'checked', Prints = 1 "
                             "where InvNo = ? and SNO = 1 and HSNO = 1 and DSNO = 1"),
              {inv});
    // The HB line's key is kept to find its ledger rows after the line is deleted.
    const QString hbKey = desk.testLines()[1].TmpRNDT;

    // The order shown again elsewhere comes back with the saved numbers.
    LabOrderDesk again(db(), m_tdb->session());
    // A fresh desk loads by the PHistory serial and rebuilds the lines from the saved rows,
    // including invoice number and line numbers.
    load(again,
         db().scalar(QStringLiteral("select SNO from PHistory where PRNO = ?"), {pr}).toLongLong());
    QCOMPARE(again.invoice(), inv);
    QCOMPARE(again.testLines().size(), 3);
    QCOMPARE(again.testLines()[2].SNO, 3);
    QVERIFY(!again.deleteTestLine(1));
    add(again, QStringLiteral("ESR"));
    QCOMPARE(again.testLines().last().SNO, 4);
    QVERIFY(!again.saveTests());

    QCOMPARE(db().scalar(QStringLiteral("select Result from LabTest where InvNo = ? and SNO = 1 "
                                        "and HSNO = 1 and DSNO = 1"),
                         {inv})
                 .toString(),
             QStringLiteral("14.2"));
    // Prints set outside the desk stays at 1 after the resave.
    QCOMPARE(count(QStringLiteral("select Prints from LabTest where InvNo = ? and SNO = 1 and "
                                  "HSNO = 1 and DSNO = 1"),
                   {inv}),
             1);
    // The deleted line loses its result rows and its alert.
    QCOMPARE(
        count(QStringLiteral("select count(*) from LabTest where InvNo = ? and SNO = 2"), {inv}),
        0);
    QCOMPARE(
        count(QStringLiteral("select count(*) from TestAlert where InvNo = ? and SNO = 2"), {inv}),
        0);
    // The deleted line's ledger rows stay, neutralised.
    QSqlQuery gone = db().exec(QStringLiteral("select DR, CR, Description from AccTransactions "
                                              "where TmpRNDT = ? and LOC = 3"),
                               {hbKey});
    // The pair is kept with DR and CR zeroed, so the line still shows in the ledger with a zero
    // effect.
    int rows = 0;
    while (gone.next()) {
        ++rows;
        QCOMPARE(gone.value(0).toDouble(), 0.0);
        QCOMPARE(gone.value(1).toDouble(), 0.0);
        QCOMPARE(gone.value(2).toString(),
                 QStringLiteral("Transaction Deleted while updating Receiption Record"));
    }
    QCOMPARE(rows, 2);
    // Its patient-account row is removed outright.
    QCOMPARE(count(QStringLiteral("select count(*) from PAccount where TmpRNDT = ?"), {hbKey}), 0);
    // The new line: its number, default results and alert.
    QCOMPARE(
        db().scalar(QStringLiteral("select Result from LabTest where InvNo = ? and SNO = 4"), {inv})
            .toString(),
        QStringLiteral("10 mm/hr"));
    QCOMPARE(count(QStringLiteral("select count(*) from TestAlert where InvNo = ? and SNO = 4 and "
                                  "Code = 'ESR' and Sav = 1"),
                   {inv}),
             1);
    // Alerts remain for CBC, LFT and ESR, three in all.
    QCOMPARE(count(QStringLiteral("select count(*) from TestAlert where InvNo = ?"), {inv}), 3);
    // Nets are CBC 451, LFT 800 and ESR 150, giving 1401. There are eight rows because three live
    // pairs and HB's zeroed pair all remain.
    QCOMPARE(amount(QStringLiteral("select sum(DR) - sum(CR) from AccTransactions")), 0.0);
    QCOMPARE(amount(QStringLiteral("select sum(DR) from AccTransactions where LOC = 3")),
             451.0 + 800 + 150);
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions where LOC = 3")), 8);
}

// A line cannot be deleted once it has a result. A line from a closed session can be neither
// deleted nor repriced.
void TestLabOrders::aLineWithResultsCannotBeDeleted()
{
    LabOrderDesk desk(db(), m_tdb->session());
    load(desk, m_fx->registration(db(), QStringLiteral("Fatima Noor")));
    add(desk, QStringLiteral("HB"));
    QVERIFY(!desk.saveTests());
    // Any non-default result on the line blocks deletion.
    db().exec(QStringLiteral("update LabTest set Result = 'Low'"));
    QCOMPARE(desk.deleteTestLine(0)->text,
             QStringLiteral("The test result is already entered. Cannot be deleted."));
    // A line of a closed session can be neither deleted nor repriced.
    db().exec(QStringLiteral("update LabTest set Result = 'Normal'"));
    // Closes session SecID 3 and opens a new active one with SNID 99, so the saved line now
    // belongs to a previous session.
    db().exec(QStringLiteral("update AccSessions set Act = 0 where SecID = 3"));
    db().exec(QStringLiteral("insert into AccSessions (SNID, SecID, Act) values (99, 3, 1)"));
    QCOMPARE(desk.deleteTestLine(0)->text,
             QStringLiteral("Cannot delete record of previous session."));
    // A non-null return here is the refusal. The line count shows nothing was removed.
    QVERIFY(desk.setTestDiscount(0, 10));
    QCOMPARE(desk.testLines().size(), 1);
}

// Changing the discount on a saved line rewrites its existing rows instead of adding new ones, so
// the ledger and account stay balanced.
void TestLabOrders::newDiscountOnASavedLineStaysBalanced()
{
    LabOrderDesk desk(db(), m_tdb->session());
    const QString pr = load(desk, m_fx->registration(db(), QStringLiteral("Fatima Noor")));
    add(desk, QStringLiteral("LFT"));
    QVERIFY(!desk.saveTests());
    // LFT's 800 less 100 gives 700. Ledger DR and CR both total 700, and there is still only one
    // PAccount, LabTest and TestAlert row.
    QVERIFY(!desk.setTestDiscount(0, 100));
    QVERIFY(!desk.saveTests());
    QCOMPARE(amount(QStringLiteral("select sum(DR) from AccTransactions where LOC = 3")), 700.0);
    QCOMPARE(amount(QStringLiteral("select sum(CR) from AccTransactions where LOC = 3")), 700.0);
    QCOMPARE(
        amount(QStringLiteral("select AmountIn from PAccount where LOC = 3 and PRNO = ?"), {pr}),
        700.0);
    QCOMPARE(count(QStringLiteral("select RefNo from PAccount where LOC = 3")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from LabTest")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from TestAlert")), 1);

    // The session closes between the edit and the save: its counted cash stays as it was.
    QVERIFY(!desk.setTestDiscount(0, 300));
    db().exec(QStringLiteral("update AccSessions set Act = 0 where SecID = 3"));
    db().exec(QStringLiteral("insert into AccSessions (SNID, SecID, Act) values (99, 3, 1)"));
    QVERIFY(!desk.saveTests());
    QCOMPARE(amount(QStringLiteral("select AmountIn from PAccount where LOC = 3")), 700.0);
    QCOMPARE(amount(QStringLiteral("select sum(DR) from AccTransactions where LOC = 3")), 700.0);
    QCOMPARE(desk.testLines().first().Net, 700.0);
}

// Deleting every line and saving clears PAccount, LabTest and TestAlert. The ledger pairs are
// zeroed and the invoice row remains with a zero BillT.
void TestLabOrders::savingNoLinesRemovesResultsAndAlerts()
{
    LabOrderDesk desk(db(), m_tdb->session());
    const QString pr = load(desk, m_fx->registration(db(), QStringLiteral("Fatima Noor")));
    add(desk, QStringLiteral("CBC"));
    add(desk, QStringLiteral("HB"));
    QVERIFY(!desk.saveTests());
    // Deleting index 1 before index 0 keeps the remaining index valid.
    QVERIFY(!desk.deleteTestLine(1));
    QVERIFY(!desk.deleteTestLine(0));
    QVERIFY(!desk.saveTests());
    QCOMPARE(count(QStringLiteral("select count(*) from PAccount where LOC = 3")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from LabTest")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from TestAlert")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions where LOC = 3 and "
                                  "(DR <> 0 or CR <> 0)")),
             0);
    // The invoice row itself is kept, so later saves reuse the same invoice number.
    QCOMPARE(count(QStringLiteral("select count(*) from Lab where PRNO = ?"), {pr}), 1);
    QCOMPARE(amount(QStringLiteral("select BillT from Lab where PRNO = ?"), {pr}), 0.0);
}

// With no registration loaded, every action returns the same message and no table is written.
void TestLabOrders::withoutRegistrationNothingIsSaved()
{
    LabOrderDesk desk(db(), m_tdb->session());
    desk.ClearAll();
    const QString text = QStringLiteral("Search a patient record first please.");
    QCOMPARE(desk.addTest(QStringLiteral("HB"), 0, 0)->text, text);
    QCOMPARE(desk.saveTests()->text, text);
    // specialProcesses works without a registration, so a real process can be offered to
    // addProcess.
    QCOMPARE(desk.addProcess(desk.specialProcesses(QString()).first())->text, text);
    QCOMPARE(desk.saveProcesses()->text, text);
    QVERIFY(!desk.canSave());
    QCOMPARE(count(QStringLiteral("select count(*) from Lab")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from TempLabAcc")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions")), 0);
}

// A registration dated yesterday loads read-only unless the patient is admitted.
void TestLabOrders::oldRegistrationIsLocked()
{
    const qint64 old =
        m_fx->registration(db(), QStringLiteral("Old Patient"), QDate::currentDate().addDays(-1));
    LabOrderDesk desk(db(), m_tdb->session());
    load(desk, old);
    QVERIFY(desk.isOld());
    QVERIFY(!desk.canSave());
    QVERIFY(!desk.canPrint());
    QCOMPARE(desk.addTest(QStringLiteral("HB"), 0, 0)->text,
             QStringLiteral("Old record cannot be changed. It can be printed only."));
    // A non-null problem means the save was refused.
    QVERIFY(desk.saveTests());
    // Admitted patients stay open.
    db().exec(QStringLiteral("update PHistory set Admitted = 1 where SNO = ?"), {old});
    load(desk, old);
    add(desk, QStringLiteral("HB"));
    QVERIFY(!desk.saveTests());
    QCOMPARE(count(QStringLiteral("select count(*) from PAccount where LOC = 3")), 1);
}

// Two stations with their own connections each place the first order of six different
// registrations at once. Every registration must end with its own invoice number, results and
// alert.
void TestLabOrders::twoDesksFirstOrdersOfTwoRegistrations()
{
    constexpr int perStation = 6;
    QList<qint64> serials;
    // Twelve registrations are made on the main connection before the threads start, so both
    // stations can see them.
    for (int i = 0; i < 2 * perStation; ++i)
        serials.append(m_fx->registration(db(), QStringLiteral("Patient %1").arg(i)));
    std::atomic<int> failures{0};
    const ConnectionSpec spec = m_tdb->spec();
    // Runs on a worker thread, so failures are counted instead of using QTest checks. A DbError is
    // logged with its SQL and counted.
    auto station = [&](const QString& name, int first) {
        try {
            auto conn = Database::open(spec);
            // Each station copies the test session and replaces the computer name and connection,
            // so the two desks act as different workstations.
            Session s = m_tdb->session();
            s.ComputerName = name;
            s.MainConnection = conn.get();
            LabOrderDesk desk(*conn, s);
            for (int i = 0; i < perStation; ++i) {
                RegistrationFields f;
                desk.ClearAll();
                // The desk is cleared and reloaded for each registration. Any failed load, refused
                // add or refused save counts as one failure.
                if (!desk.LoadRecord(serials[first + i], f) ||
                    desk.addTest(QStringLiteral("HB"), 0, 0) || desk.saveTests())
                    ++failures;
            }
        } catch (const DbError& e) {
            qWarning("%s: %s", e.what(), qPrintable(e.sql()));
            ++failures;
        }
    };
    std::thread t1(station, QStringLiteral("LAB-A"), 0);
    std::thread t2(station, QStringLiteral("LAB-B"), perStation);
    t1.join();
    t2.join();
    QCOMPARE(failures.load(), 0);
    // Distinct PRNO and InvNo counts of twelve mean no invoice number was shared between
    // registrations.
    QCOMPARE(count(QStringLiteral("select count(distinct PRNO) from Lab")), 2 * perStation);
    QCOMPARE(count(QStringLiteral("select count(distinct InvNo) from Lab")), 2 * perStation);
    QCOMPARE(count(QStringLiteral("select count(*) from LabTest")), 2 * perStation);
    QCOMPARE(count(QStringLiteral("select count(distinct InvNo) from TestAlert")), 2 * perStation);

    // Two desks that proposed the same number for two registrations.
    const qint64 a = m_fx->registration(db(), QStringLiteral("Desk A patient"));
    const qint64 b = m_fx->registration(db(), QStringLiteral("Desk B patient"));
    auto other = m_tdb->openAnother();
    Session s = m_tdb->session();
    s.ComputerName = QStringLiteral("LAB-B");
    s.MainConnection = other.get();
    LabOrderDesk deskA(db(), m_tdb->session());
    LabOrderDesk deskB(*other, s);
    load(deskA, a);
    load(deskB, b);
    // Neither desk has saved, so both propose the same next invoice number.
    QCOMPARE(deskA.invoice(), deskB.invoice());
    add(deskA, QStringLiteral("HB"));
    add(deskB, QStringLiteral("LFT"));
    QVERIFY(!deskA.saveTests());
    QVERIFY(!deskB.saveTests());
    // The second save must take another number instead of joining the first registration's
    // invoice. Each invoice then holds only its own desk's test.
    QVERIFY(deskA.invoice() != deskB.invoice());
    QCOMPARE(count(QStringLiteral("select count(*) from LabTest where InvNo = ? and Code = 'LFT'"),
                   {deskB.invoice()}),
             1);
    QCOMPARE(
        count(QStringLiteral("select count(*) from LabTest where InvNo = ?"), {deskA.invoice()}),
        1);
}

// Two desks on one registration each add a line with the same proposed number. Both lines must be
// kept under one invoice, and a later delete on one desk must not touch the other's line.
void TestLabOrders::twoDesksOnOneRegistrationKeepEachOthersLines()
{
    const qint64 serial = m_fx->registration(db(), QStringLiteral("Fatima Noor"));
    auto other = m_tdb->openAnother();
    Session s = m_tdb->session();
    s.ComputerName = QStringLiteral("LAB-B");
    s.MainConnection = other.get();
    LabOrderDesk deskA(db(), m_tdb->session());
    LabOrderDesk deskB(*other, s);
    const QString pr = load(deskA, serial);
    load(deskB, serial);
    add(deskA, QStringLiteral("HB"));
    add(deskB, QStringLiteral("LFT"));
    QCOMPARE(deskA.testLines().first().SNO, deskB.testLines().first().SNO);
    QVERIFY(!deskA.saveTests());
    QVERIFY(!deskB.saveTests());
    // Both desks share one invoice, and there are two distinct RefNo values, one for each line.
    QCOMPARE(count(QStringLiteral("select count(*) from Lab")), 1);
    QCOMPARE(deskA.invoice(), deskB.invoice());
    QCOMPARE(count(QStringLiteral("select count(distinct RefNo) from PAccount where LOC = 3")), 2);
    QCOMPARE(count(QStringLiteral("select count(*) from LabTest")), 2);
    QCOMPARE(count(QStringLiteral("select count(distinct SNO) from TestAlert")), 2);
    QCOMPARE(deskB.testLines().size(), 2); // the save shows what is saved

    // Desk A still shows only its own line; removing it leaves desk B's.
    QCOMPARE(deskA.testLines().size(), 1);
    QVERIFY(!deskA.deleteTestLine(0));
    QVERIFY(!deskA.saveTests());
    QCOMPARE(count(QStringLiteral("select count(*) from PAccount where LOC = 3 and Code = 'LFT'")),
             1);
    QCOMPARE(count(QStringLiteral("select count(*) from LabTest where Code = 'LFT'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from TestAlert where Code = 'LFT'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from PAccount where LOC = 3 and Code = 'HB'")),
             0);
    // HB's pair is zeroed, so only LFT's 800 remains debited for the registration.
    QCOMPARE(amount(QStringLiteral("select sum(DR) from AccTransactions where PRNo = ?"), {pr}),
             800.0);
}

// Each desk loads the registration, adds a test and saves, again and again, at the same time as
// the other: every line gets a number of its own, its result rows and its alert.
void TestLabOrders::twoDesksAddingToOneRegistrationAtOnce()
{
    // Six rounds per station on one registration, with each round a fresh load, one add and one
    // save.
    constexpr int perStation = 6;
    const qint64 serial = m_fx->registration(db(), QStringLiteral("Fatima Noor"));
    std::atomic<int> failures{0};
    const ConnectionSpec spec = m_tdb->spec();
    // Same worker pattern as the first concurrency test, but every station loads the same serial
    // and adds its own code.
    auto station = [&](const QString& name, const QString& code) {
        try {
            auto conn = Database::open(spec);
            Session s = m_tdb->session();
            s.ComputerName = name;
            s.MainConnection = conn.get();
            LabOrderDesk desk(*conn, s);
            for (int i = 0; i < perStation; ++i) {
                RegistrationFields f;
                desk.ClearAll();
                if (!desk.LoadRecord(serial, f) || desk.addTest(code, 0, 0) || desk.saveTests())
                    ++failures;
            }
        } catch (const DbError& e) {
            qWarning("%s: %s", e.what(), qPrintable(e.sql()));
            ++failures;
        }
    };
    std::thread t1(station, QStringLiteral("LAB-A"), QStringLiteral("HB"));
    std::thread t2(station, QStringLiteral("LAB-B"), QStringLiteral("LFT"));
    t1.join();
    t2.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from Lab")), 1);
    // Twelve PAccount lines with twelve distinct RefNo values show that no two concurrent saves
    // shared a line number.
    QCOMPARE(count(QStringLiteral("select count(*) from PAccount where LOC = 3")), 2 * perStation);
    QCOMPARE(count(QStringLiteral("select count(distinct RefNo) from PAccount where LOC = 3")),
             2 * perStation);
    QCOMPARE(count(QStringLiteral("select count(*) from LabTest")), 2 * perStation);
    QCOMPARE(count(QStringLiteral("select count(distinct SNO) from TestAlert")), 2 * perStation);
    // Six HB lines at 200 plus six LFT lines at 800 give 6000 in both DR and CR.
    QCOMPARE(amount(QStringLiteral("select sum(DR) from AccTransactions where LOC = 3")),
             perStation * (200.0 + 800.0));
    QCOMPARE(amount(QStringLiteral("select sum(CR) from AccTransactions where LOC = 3")),
             perStation * (200.0 + 800.0));
}

// Checks that countTestPrints raises Prints only on the chosen test lines of this registration,
// and on every test line when the list is empty.
void TestLabOrders::printSelectedCountsOnlyPrintedLines()
{
    LabOrderDesk desk(db(), m_tdb->session());
    const QString pr = load(desk, m_fx->registration(db(), QStringLiteral("Fatima Noor")));
    // The registration's reception fee row is not a test.
    db().exec(QStringLiteral("insert into PAccount (LOC, RefNo, PRNO, ACTNo, Details, Amount) "
                             "values (4, 2, ?, 119, 'OPD Charges', 100)"),
              {pr});
    add(desk, QStringLiteral("CBC"));
    add(desk, QStringLiteral("HB"));
    add(desk, QStringLiteral("LFT"));
    QVERIFY(!desk.saveTests());
    // Selects RefNo 2, the HB line. Only that row's Prints becomes 1, and the desk's own copy at
    // index 1 changes to match.
    desk.countTestPrints({2});
    QCOMPARE(count(QStringLiteral("select sum(Prints) from PAccount where PRNO = ?"), {pr}), 1);
    QCOMPARE(count(QStringLiteral("select Prints from PAccount where LOC = 3 and RefNo = 2")), 1);
    QCOMPARE(desk.testLines()[1].Prints, 1);
    QCOMPARE(desk.testLines()[0].Prints, 0);
    // An empty selection counts all three lines. HB goes to 2 and the others to 1, so the total is
    // 4, and the LOC 4 row stays at 0.
    desk.countTestPrints({});
    QCOMPARE(count(QStringLiteral("select sum(Prints) from PAccount where LOC = 3")), 4);
    QCOMPARE(count(QStringLiteral("select Prints from PAccount where LOC = 4")), 0);
}

// Special processes are saved under LOC 7 with their own key but the same lab session. Printing
// and deleting work as they do for tests.
void TestLabOrders::specialProcesses()
{
    LabOrderDesk desk(db(), m_tdb->session());
    const QString pr = load(desk, m_fx->registration(db(), QStringLiteral("Fatima Noor")));
    // An empty filter lists both processes, and "Knee" narrows them to one.
    const QList<SpecialProcess> all = desk.specialProcesses(QString());
    QCOMPARE(all.size(), 2);
    QCOMPARE(desk.specialProcesses(QStringLiteral("Knee")).size(), 1);
    QCOMPARE(desk.addProcess(std::nullopt)->text, QStringLiteral("There is no job to add."));
    QVERIFY(!desk.addProcess(all[0]));
    QVERIFY(desk.hasProcess(all[0]));
    // The desk supplies the question shown before adding a duplicate process. The test then adds
    // the other process instead.
    QCOMPARE(desk.duplicateProcessQuestion(),
             QStringLiteral("The Diognostic process already exist. Do you want to add another "
                            "one?"));
    QVERIFY(!desk.addProcess(all[1]));
    // A discount of 100 on the second line leaves 1200 in total, credited entirely to head 123.
    QVERIFY(!desk.setProcessDiscount(1, 100));
    QVERIFY(!desk.saveProcesses());
    QCOMPARE(count(QStringLiteral("select count(*) from PAccount where LOC = 7")), 2);
    QCOMPARE(amount(QStringLiteral("select sum(DR) from AccTransactions where LOC = 7")), 1200.0);
    QCOMPARE(amount(QStringLiteral("select sum(CR) from AccTransactions where LOC = 7 and "
                                   "AccTID = 123")),
             1200.0);
    // Process rows are keyed by specialKey, which differs from the test invoice key. Both pairs
    // carry the lab session as SnID.
    QVERIFY(desk.specialKey() != desk.invoiceKey());
    QCOMPARE(db().scalar(QStringLiteral("select min(RNDT) from AccTransactions where LOC = 7"))
                 .toString(),
             desk.specialKey());
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions where LOC = 7 and SnID = "
                                  "?"),
                   {desk.labSession()}),
             4);

    const QString knee = desk.processLines()[1].TmpRNDT;
    // Counts only the Knee line by its TmpRNDT, so the total Prints across all PAccount rows is 1.
    desk.countProcessPrints({knee});
    QCOMPARE(count(QStringLiteral("select Prints from PAccount where TmpRNDT = ?"), {knee}), 1);
    QCOMPARE(count(QStringLiteral("select sum(Prints) from PAccount")), 1);

    // Deleting the first process and saving leaves one PAccount row with a net of 600. The deleted
    // pair stays zeroed, so there are still four ledger rows.
    QVERIFY(!desk.deleteProcessLine(0));
    QVERIFY(!desk.saveProcesses());
    QCOMPARE(count(QStringLiteral("select count(*) from PAccount where LOC = 7")), 1);
    QCOMPARE(amount(QStringLiteral("select sum(DR) from AccTransactions where LOC = 7")), 600.0);
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions where LOC = 7")), 4);
    // The remaining line keeps its number 2 and its print count after the other line is removed.
    QCOMPARE(count(QStringLiteral("select SNO2 from PAccount where LOC = 7 and PRNO = ?"), {pr}),
             2);
    QCOMPARE(count(QStringLiteral("select Prints from PAccount where LOC = 7")), 1);
}

// Takes the unique key off Lab.PRNO, as databases of earlier versions were made.
static void dropInvoiceKey(Database& db)
{
    if (db.engine() == Engine::PostgreSQL) {
        db.exec(QStringLiteral("ALTER TABLE Lab DROP CONSTRAINT lab_prno_key"));
        return;
    }
    const QStringList views = schema::viewsInOrder();
    // Views are dropped in reverse creation order so a view is removed before any view it depends
    // on. The third space-separated word of each definition is used as the view name.
    for (auto it = views.crbegin(); it != views.crend(); ++it)
        db.exec(QStringLiteral("DROP VIEW ") + it->section(QLatin1Char(' '), 2, 2));
    QString ddl;
    // Takes Lab's CREATE statement from the schema and rebuilds it under a temporary name with
    // every UNIQUE removed.
    for (const QString& t : labSchema().tables)
        if (t.startsWith(QLatin1String("CREATE TABLE Lab (")))
            ddl = t;
    ddl.replace(QLatin1String("CREATE TABLE Lab ("), QLatin1String("CREATE TABLE LabOlder ("));
    ddl.replace(QLatin1String(" UNIQUE"), QString());
    // Foreign keys are off while Lab is copied, dropped and renamed, then turned back on and the
    // views rebuilt.
    db.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db.exec(db.dialect().expandDdl(ddl));
    db.exec(QStringLiteral("insert into LabOlder select * from Lab"));
    db.exec(QStringLiteral("DROP TABLE Lab"));
    db.exec(QStringLiteral("ALTER TABLE LabOlder RENAME TO Lab"));
    db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    schema::recreateViews(db);
}

// Builds an older database holding two invoices for one registration, then runs
// keyLabInvoicesByRegistration. The result must be one invoice holding the rows of both, with the
// unique key in force again.
void TestLabOrders::olderDatabaseGetsOneInvoicePerRegistration()
{
    LabOrderDesk desk(db(), m_tdb->session());
    const QString pr = load(desk, m_fx->registration(db(), QStringLiteral("Fatima Noor")));
    add(desk, QStringLiteral("CBC"));
    add(desk, QStringLiteral("HB"));
    // The first save creates invoice 1, with CBC's three result rows and HB's one, and two alerts.
    QVERIFY(!desk.saveTests());
    dropInvoiceKey(db());
    // A second invoice of the registration: line 2 again (a clash) and a line 3 of its own.
    db().exec(QStringLiteral("insert into Lab (InvNo, PRNO) values (9, ?)"), {pr});
    db().exec(
        QStringLiteral("insert into LabTest (SNO, InvNo, TSNO, Code, HSNO, DSNO, Result) "
                       "values (2, 9, 2, 'HB', 1, 1, 'Other'), (3, 9, 3, 'LFT', 1, 1, '1.1')"));
    db().exec(QStringLiteral("insert into TestAlert (InvNo, PRNO, Code, SNO, TestName, Sav) values "
                             "(9, ?, 'LFT', 3, 'Liver Function Tests', 1)"),
              {pr});
    {
        // The merge runs inside a transaction that is committed, as the checks below read its
        // result.
        Transaction tx(db());
        keyLabInvoicesByRegistration(db());
        tx.commit();
    }
    QCOMPARE(count(QStringLiteral("select count(*) from Lab where PRNO = ?"), {pr}), 1);
    QCOMPARE(count(QStringLiteral("select InvNo from Lab where PRNO = ?"), {pr}), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from LabTest where InvNo = 1")), 5);
    QCOMPARE(db().scalar(QStringLiteral("select Result from LabTest where SNO = 2")).toString(),
             QStringLiteral("Normal"));
    QCOMPARE(count(QStringLiteral("select count(*) from TestAlert where InvNo = 1")), 3);
    try {
        // A second invoice row for the same PR number must now fail with a unique violation. Any
        // other outcome fails the test.
        db().exec(QStringLiteral("insert into Lab (InvNo, PRNO) values (10, ?)"), {pr});
        QFAIL("a second invoice of the registration was stored");
    } catch (const DbError& e) {
        QVERIFY(e.isUniqueViolation());
    }
}

WARDEX_TEST_MAIN(TestLabOrders)
#include "tst_lab_orders.moc"
