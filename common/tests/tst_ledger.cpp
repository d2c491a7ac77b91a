/*
 * Exercises the ledger, which writes balanced double-entry rows into AccTransactions, and the cash
 * sessions that AccountSessions keeps per counter in AccSessions. Each test builds a fresh
 * TestDatabase and posts entries through Ledger. It then reads the rows back with plain SQL, or
 * asks AccountSessions for session numbers, cash totals and the refusals of closeAndStartNew. Some
 * tests open a second connection with its own copy of the Session to play another workstation.
 * That shows posting and closing follow what the database holds now, not what one screen
 * remembered. init installs a scripted prompt before every test and cleanup removes it afterwards.
 */
#include "AccountSessions.h"
#include "Ledger.h"
#include "LedgerFixture.h"
#include "Prompt.h"
#include "Routines.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>

using namespace wdx;
using namespace wdx::test;

// The ledger record and the counters' cash sessions.
class TestLedger : public QObject {
    Q_OBJECT
private slots:
    // Installs the member first and then resets it in place, so the installed pointer stays valid
    // while any script left by an earlier test is cleared.
    void init() { Prompt::install(&m_prompt); m_prompt = ScriptedPrompt(); }
    // Uninstalls the prompt so that code running between test functions does not reach this
    // object's scripted prompt.
    void cleanup() { Prompt::install(nullptr); }
    void newDatabaseHasOneOpenSessionPerCounter();
    void pairCarriesPeriodSessionAndKey();
    void unbalancedEntryWritesNothing_data();
    void unbalancedEntryWritesNothing();
    void entryIsWrittenWholeOrNotAtAll();
    void postingLandsInTheSessionOpenNow();
    void sessionCash_data();
    void sessionCash();
    void closeChecks_data();
    void closeChecks();
    void closingStartsTheNextSession();
    void twoWorkstationsCloseTheSameSession();
    void lateCashBlocksTheClose();
    void neutraliseZeroesTheRows();
    void removeTakesWholeEntriesOnly();

private:
    // Its address is what init installs, so it has to live as long as the test object and not as a
    // local.
    ScriptedPrompt m_prompt;
};

namespace {

// A sale return: cash goes out, sales come back.
LedgerEntry saleReturn(double amount)
{
    // Debits PharmacySales and credits Cash, the reverse of a sale; a return of 20 therefore makes
    // section 4's session cash -20 in sessionCash.
    LedgerEntry e;
    e.RNDT = QStringLiteral("RET1");
    e.LOC = Loc::SaleReturn;
    e.addPair(Account::PharmacySales, Account::Cash, amount, QStringLiteral("Sale of goods Debited"),
              QStringLiteral("Cash Credited"));
    return e;
}

} // namespace

void TestLedger::newDatabaseHasOneOpenSessionPerCounter()
{
    TestDatabase t;
    AccountSessions s(t.db(), t.session());
    // Sections 1 to 4 are the counters, and on a fresh database each has session 1 open.
    for (int section = 1; section <= 4; ++section)
        QCOMPARE(s.ActiveSessionId(section), 1);
    // Exactly four open rows, one per counter, and no other open session anywhere in the table.
    QCOMPARE(CountRecords(t.db(), "AccSessions", "Act = 1"), qint64(4));
    // A second open session of a counter is refused by the database itself.
    QVERIFY_THROWS_EXCEPTION(DbError, t.db().exec("insert into AccSessions (SNID, SecID, SecName, Act) values (7, 1, 'x', 1)"));
}

void TestLedger::pairCarriesPeriodSessionAndKey()
{
    TestDatabase t;
    Ledger ledger(t.db(), t.session());
    // A cash pair is two rows, so ordering by TrID below reads the cash row first and then its
    // counterpart.
    const QList<qint64> ids = ledger.post(cashPair(Loc::Reception, 250.0));
    QCOMPARE(ids.size(), 2);
    // Column indexes below: 0 AccTID, 1 RefID, 2 DR, 3 CR, 4 Acc_pID, 5 SnID, 6 RNDT, 7 LOC, 8 UID
    // (not checked), 9 PRNo.
    QSqlQuery q = t.db().exec("select AccTID, RefID, DR, CR, Acc_pID, SnID, RNDT, LOC, UID, PRNo "
                              "from AccTransactions order by TrID");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), Account::Cash);
    // RefID holds the other account of the pair, so each row names its partner.
    QCOMPARE(q.value(1).toInt(), Account::DoctorFee);
    QCOMPARE(q.value(2).toDouble(), 250.0);
    QCOMPARE(q.value(3).toDouble(), 0.0);
    QCOMPARE(q.value(4).toInt(), 1);
    QCOMPARE(q.value(5).toInt(), 1);
    // KEY1 is the key cashPair gives when none is passed.
    QCOMPARE(q.value(6).toString(), QString("KEY1"));
    QCOMPARE(q.value(7).toInt(), Loc::Reception);
    QCOMPARE(q.value(9).toString(), QString("202612-00001"));
    // The second row is DoctorFee with the 250 on the credit side, balancing the cash debit.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), Account::DoctorFee);
    QCOMPARE(q.value(3).toDouble(), 250.0);
    // Rows outside the counters carry no session.
    ledger.post(cashPair(Loc::Voucher, 10.0, "KEY2"));
    // max(SnID) over both KEY2 rows being 0 shows that neither row got a session.
    QCOMPARE(t.db().scalar("select max(SnID) from AccTransactions where RNDT = 'KEY2'").toInt(), 0);
}

void TestLedger::unbalancedEntryWritesNothing_data()
{
    QTest::addColumn<double>("debit");
    QTest::addColumn<double>("credit");
    // A gap of a single cent is enough to refuse the entry.
    QTest::newRow("a cent apart") << 100.00 << 100.01;
    // A credit with a zero debit is a one-sided entry and is refused as well.
    QTest::newRow("credit only") << 0.0 << 5.0;
}

void TestLedger::unbalancedEntryWritesNothing()
{
    QFETCH(double, debit);
    QFETCH(double, credit);
    TestDatabase t;
    LedgerEntry e;
    e.RNDT = "K";
    e.LOC = Loc::Voucher;
    e.lines = {LedgerLine{Account::Cash, 0, debit, 0, "d"}, LedgerLine{Account::Bank, 0, 0, credit, "c"}};
    // post must throw LedgerError before any row is written, which the count of zero below
    // confirms.
    QVERIFY_THROWS_EXCEPTION(LedgerError, Ledger(t.db(), t.session()).post(e));
    QCOMPARE(CountRecords(t.db(), "AccTransactions", ""), qint64(0));
}

void TestLedger::entryIsWrittenWholeOrNotAtAll()
{
    TestDatabase t;
    // Amounts that only balance after rounding to cents are accepted.
    LedgerEntry e;
    e.RNDT = "K";
    e.LOC = Loc::Voucher;
    // As doubles, 0.1 + 0.2 is 0.30000000000000004, which is not equal to 0.3, yet both round to
    // 30 cents and so balance.
    e.lines = {LedgerLine{Account::Cash, 0, 0.1 + 0.2, 0, "d"}, LedgerLine{Account::Bank, 0, 0, 0.3, "c"}};
    Ledger(t.db(), t.session()).post(e);
    QCOMPARE(CountRecords(t.db(), "AccTransactions", ""), qint64(2));
    // A failing row (an account that does not exist) takes the whole entry with it.
    LedgerEntry bad = cashPair(Loc::Reception, 5.0, "BAD");
    // Pointing one line at an account id that does not exist makes one row's insert fail with
    // DbError.
    bad.lines[1].AccTID = 999999;
    {
        // The DbError is caught and swallowed, so this Transaction is destroyed without commit;
        // its rollback must take out any row of the entry already written.
        Transaction document(t.db());
        try {
            Ledger(t.db(), t.session()).post(bad);
            document.commit();
        } catch (const DbError&) {
        }
    }
    QCOMPARE(CountRecords(t.db(), "AccTransactions", "RNDT = ?", {"BAD"}), qint64(0));
}

void TestLedger::postingLandsInTheSessionOpenNow()
{
    TestDatabase t;
    // A second connection to the same database plays the other workstation.
    auto other = t.openAnother();
    Session otherSession = t.session();
    // A copy of this session moved onto the second connection, so the close below runs there.
    otherSession.MainConnection = other.get();
    // This workstation loaded its screen while session 1 was open...
    t.session().ActiveSessionId = {1, 1, 1, 1};
    Ledger(t.db(), t.session()).post(cashPair(Loc::Reception, 100.0, "A"));
    // ...another workstation closes it...
    AccountSessions closer(*other, otherSession);
    // An empty optional means success. The request fields are section, session, cash, received
    // text, depositor and receiver.
    QVERIFY(!closer.closeAndStartNew({1, 1, 100.0, "100", "Dep", "Rec"}).has_value());
    // ...and the next posting here goes to session 2, whatever this screen remembered.
    Ledger(t.db(), t.session()).post(cashPair(Loc::Reception, 40.0, "B"));
    // min(SnID) of 2 shows both rows of B went to session 2, although this Session still held 1
    // for every section.
    QCOMPARE(t.db().scalar("select min(SnID) from AccTransactions where RNDT = 'B'").toInt(), 2);
    AccountSessions s(t.db(), t.session());
    // sessionCash takes a section and then a session: session 1 keeps only A's 100 and session 2
    // only B's 40.
    QCOMPARE(s.sessionCash(1, 1), 100.0);
    QCOMPARE(s.sessionCash(1, 2), 40.0);
}

void TestLedger::sessionCash_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<double>("expected");
    // Reception holds only the 10.6 pair keyed R.
    QTest::newRow("reception") << 1 << 10.6;
    // Section 2 counts the 300 cash advance; the 250 settlement moves advances to bed charges
    // without touching Cash, so it adds nothing.
    QTest::newRow("admission advances only") << 2 << 300.0;
    // Lab tests of 50 and lab extra charges of 25 both count for section 3.
    QTest::newRow("laboratory tests and extras") << 3 << 75.0;
    // Pharmacy has no sale here, only a return of 20 that credits Cash, so its total is negative.
    QTest::newRow("pharmacy sales minus returns") << 4 << -20.0;
}

void TestLedger::sessionCash()
{
    QFETCH(int, section);
    QFETCH(double, expected);
    TestDatabase t;
    // Every entry goes into one database under session 1, and each data row checks one section's
    // share, so an entry counted under the wrong section shows up as a wrong total.
    Ledger ledger(t.db(), t.session());
    ledger.post(cashPair(Loc::Reception, 10.6, "R"));
    LedgerEntry advance;
    advance.RNDT = "ADV";
    advance.LOC = Loc::AdmissionAdvance;
    advance.addPair(Account::Cash, Account::AdmissionAdvances, 300.0, "Cash", "Advance");
    ledger.post(advance);
    // A final account moves advances to charges under the admission codes: not cash.
    LedgerEntry settle;
    settle.RNDT = "SET";
    settle.LOC = Loc::AdmissionCharges;
    settle.addPair(Account::AdmissionAdvances, Account::BedCharges, 250.0, "Bed", "Bed");
    ledger.post(settle);
    ledger.post(cashPair(Loc::LabTests, 50.0, "L1"));
    ledger.post(cashPair(Loc::LabExtraCharges, 25.0, "L2"));
    ledger.post(saleReturn(20.0));
    AccountSessions s(t.db(), t.session());
    QCOMPARE(s.sessionCash(section, 1), expected);
}

void TestLedger::closeChecks_data()
{
    QTest::addColumn<QString>("depositor");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("received");
    QTest::addColumn<double>("cash");
    QTest::addColumn<QString>("message");
    // A depositor of a single space is refused, so names are trimmed before the empty check.
    QTest::newRow("no depositor") << " " << "R" << "10" << 10.0 << "Enter Depositor name, please.";
    QTest::newRow("no receiver") << "D" << "" << "10" << 10.0 << "Enter Receiver name, please.";
    // Received text of 9 against cash of 10 is refused; elsewhere 11 against 10.6 is accepted, so
    // the comparison is with the cash rounded to whole units.
    QTest::newRow("short") << "D" << "R" << "9" << 10.0
                           << "Received amount is not equal to the Session cash amount. Cannot proceed.";
    // Zero cash is refused even though the received amount matches it.
    QTest::newRow("nothing collected") << "D" << "R" << "0" << 0.0
                                       << "There is no collection amount to close the session. No need to close.";
}

void TestLedger::closeChecks()
{
    QFETCH(QString, depositor);
    QFETCH(QString, receiver);
    QFETCH(QString, received);
    QFETCH(double, cash);
    QFETCH(QString, message);
    TestDatabase t;
    // Cash is posted only when the row expects some, so the nothing-collected row meets an empty
    // session.
    if (cash > 0)
        Ledger(t.db(), t.session()).post(cashPair(Loc::Reception, cash));
    AccountSessions s(t.db(), t.session());
    const auto problem = s.closeAndStartNew({1, 1, cash, received, depositor, receiver});
    QVERIFY(problem.has_value());
    QCOMPARE(problem->text, message);
    // Every refusal leaves section 1 on session 1.
    QCOMPARE(s.ActiveSessionId(1), 1);
}

void TestLedger::closingStartsTheNextSession()
{
    TestDatabase t;
    Ledger(t.db(), t.session()).post(cashPair(Loc::Reception, 10.6));
    AccountSessions s(t.db(), t.session());
    // 10.6 is shown as 11, and 11 counted is accepted.
    QVERIFY(!s.closeAndStartNew({1, 1, 10.6, "11", " Amina ", "Bilal"}).has_value());
    QSqlQuery q = t.db().exec("select Act, Cash, CashRec, DepName, RecName from AccSessions where SecID = 1 and SNID = 1");
    QVERIFY(q.next());
    // Act 0 marks session 1 closed; the computed Cash 10.6 and the counted CashRec 11 are stored
    // separately.
    QCOMPARE(q.value(0).toInt(), 0);
    QCOMPARE(q.value(1).toDouble(), 10.6);
    QCOMPARE(q.value(2).toDouble(), 11.0);
    // The depositor name is stored trimmed.
    QCOMPARE(q.value(3).toString(), QString("Amina"));
    QCOMPARE(s.ActiveSessionId(1), 2);
    // Section 3's row is unchanged by closing section 1.
    QCOMPARE(LookupValue(t.db(), "AccSessions", "SecName", "SecID = 3 and SNID = 1").toString(), QString("Lab Receiption"));
    // The close also updates the caller's Session: index 0 holds section 1's active session, now
    // 2.
    QCOMPARE(t.session().ActiveSessionId[0], 2);
}

void TestLedger::twoWorkstationsCloseTheSameSession()
{
    TestDatabase t;
    Ledger(t.db(), t.session()).post(cashPair(Loc::Reception, 50.0));
    auto other = t.openAnother();
    Session otherSession = t.session();
    otherSession.MainConnection = other.get();
    AccountSessions a(t.db(), t.session());
    AccountSessions b(*other, otherSession);
    // Both workstations send the same request for section 1, session 1.
    const AccountSessions::CloseRequest r{1, 1, 50.0, "50", "D", "R"};
    const auto first = a.closeAndStartNew(r);
    // The second close finds session 1 already closed and returns a problem, so no third session
    // is opened.
    const auto second = b.closeAndStartNew(r);
    QVERIFY(!first.has_value());
    QVERIFY(second.has_value());
    // Section 1 has two rows, the closed session 1 and one new open session.
    QCOMPARE(CountRecords(t.db(), "AccSessions", "SecID = 1"), qint64(2));
    QCOMPARE(CountRecords(t.db(), "AccSessions", "SecID = 1 and Act = 1"), qint64(1));
}

void TestLedger::lateCashBlocksTheClose()
{
    TestDatabase t;
    Ledger(t.db(), t.session()).post(cashPair(Loc::Reception, 50.0, "A"));
    // Cash that arrives after the screen showed 50 is not silently left in a closed session.
    Ledger(t.db(), t.session()).post(cashPair(Loc::Reception, 30.0, "B"));
    AccountSessions s(t.db(), t.session());
    // The request claims 50 while the session now holds 80, so it is refused and session 1 stays
    // open.
    const auto problem = s.closeAndStartNew({1, 1, 50.0, "50", "D", "R"});
    QVERIFY(problem.has_value());
    QCOMPARE(s.ActiveSessionId(1), 1);
}

void TestLedger::neutraliseZeroesTheRows()
{
    TestDatabase t;
    Ledger ledger(t.db(), t.session());
    ledger.post(cashPair(Loc::Reception, 80.0));
    ledger.post(cashPair(Loc::LabTests, 20.0, "LAB"));
    // Returns the number of rows it changed; the filter matches both rows of the reception pair.
    const int n = ledger.neutralise("Transaction Deleted while updating Receiption Record",
                                    "LOC = ? and PRNo = ?", {Loc::Reception, "202612-00001"});
    QCOMPARE(n, 2);
    QCOMPARE(SumValue(t.db(), "select sum(DR + CR) from AccTransactions where LOC = 4"), 0.0);
    // The lab pair lies outside the filter and keeps its 20.
    QCOMPARE(SumValue(t.db(), "select sum(DR) from AccTransactions where LOC = 3"), 20.0);
}

void TestLedger::removeTakesWholeEntriesOnly()
{
    TestDatabase t;
    Ledger ledger(t.db(), t.session());
    ledger.post(cashPair(Loc::Reception, 80.10));
    ledger.post(cashPair(Loc::LabTests, 20.0, "LAB"));
    // Half a pair does not balance: refused, nothing removed, also inside a caller's transaction.
    {
        Transaction tx(t.db());
        // The filter picks only the cash row of the reception pair, which does not balance on its
        // own.
        QVERIFY_THROWS_EXCEPTION(LedgerError, ledger.remove("LOC = ? and AccTID = ?",
                                                            {Loc::Reception, Account::Cash}));
        // Committing after the refusal still leaves both rows, so remove refuses before it writes
        // anything.
        tx.commit();
    }
    QCOMPARE(CountRecords(t.db(), "AccTransactions", "LOC = 4"), qint64(2));
    // Filtering by LOC alone takes the whole pair, and remove returns 2.
    QCOMPARE(ledger.remove("LOC = ?", {Loc::Reception}), 2);
    QCOMPARE(CountRecords(t.db(), "AccTransactions", "LOC = 4"), qint64(0));
    // The lab pair is untouched.
    QCOMPARE(CountRecords(t.db(), "AccTransactions", "LOC = 3"), qint64(2));
    // Nothing matching is a whole of nothing.
    QCOMPARE(ledger.remove("LOC = ?", {Loc::Reception}), 0);
}

WARDEX_TEST_MAIN(TestLedger)
#include "tst_ledger.moc"
