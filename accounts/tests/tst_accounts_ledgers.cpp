/*
 * Runs the expenses, supplier and bank ledger tests under QtTest. init gives every test a fresh
 * TestDatabase and a new scripted Prompt, and cleanup removes both. Helper methods seed suppliers,
 * purchases, heads, banks and balanced two-line vouchers. The tests check the ledger rows written,
 * running balances, list queries and totals, the rules for saving and deleting masters, and
 * concurrent workstations through runTogether. The screen tests drive widgets by object name, and
 * the scripted prompt records what was shown and asked.
 */
#include "AccountsScreens.h"
#include "Ledger.h"
#include "PartyLedger.h"
#include "PartyLedgerScreen.h"
#include "PartyMasters.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "ScreenRegistry.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

using namespace wdx;
using namespace wdx::test;

// The expenses, supplier and bank ledgers: their vouchers through the shared voucher service,
// the heads and banks they post to, their lists and their statements.
class TestAccountsLedgers : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Each test starts from a new database, so seeded data and numbering never carry over
        // between tests.
        m_tdb = std::make_unique<TestDatabase>();
        // A new ScriptedPrompt empties the shown and asked lists that the screen tests read.
        m_prompt = ScriptedPrompt();
        Prompt::install(&m_prompt);
    }
    void cleanup()
    {
        // The prompt is uninstalled before the database goes, so nothing reaches the member
        // afterwards through Prompt::current.
        Prompt::install(nullptr);
        m_tdb.reset();
    }

    void entryAccountsAreFirstOfTheirSections();
    void lineChecks_data();
    void lineChecks();
    void expensePaidInCash();
    void databaseErrorWritesNothing();
    void statementRunningBalance();
    void statementsOfTwoWorkstationsStayApart();
    void supplierPaymentsReadAFreshBalance();
    void concurrentSupplierPaymentsSeeEachOther();
    void bankDepositRaisesItsBalance();
    void listsAndTotals();
    void searchesAreCaseInsensitive();
    void mastersNeverOverwriteAnotherNumber_data();
    void mastersNeverOverwriteAnotherNumber();
    void mastersChecksAndRights();
    void mastersWithLedgerRowsAreKept_data();
    void mastersWithLedgerRowsAreKept();
    void supplierBalancesListOnlySuppliersWithRows();
    void printouts();
    void expensesScreen();
    void bankScreen();
    void supplierScreen();
    void supplierBalancesFromTheMenu();

private:
    Database& db() { return m_tdb->db(); }
    Session& session() { return m_tdb->session(); }
    // Reads one number from a query. Counts and balances are compared as whole numbers.
    qint64 count(const QString& sql, const QVariantList& p = {})
    {
        return db().scalar(sql, p).toLongLong();
    }
    // Writes the supplier row directly, with payable account 104 and a stored Balance that the
    // ledger does not back up. Some tests set that balance on purpose.
    void supplier(int sid, const QString& name, double stored = 0)
    {
        db().exec(QStringLiteral("insert into Supplier (SID, Name, Address, Contact, Balance, "
                                 "ACCTID) values (?, ?, ?, '1', ?, 104)"),
                  {sid, name, QStringLiteral("Road ") + QString::number(sid), stored});
    }
    // A credit purchase from the supplier: the payable rows the pharmacy writes.
    void purchase(int sid, double amount)
    {
        // The key joins the supplier and the whole amount. For example, supplier 1 buying for 900
        // gives "P1900".
        LedgerEntry e;
        e.RNDT = QStringLiteral("P%1").arg(sid) + QString::number(qint64(amount));
        e.LOC = Loc::Purchase;
        // Debits purchases and credits the suppliers account, naming the supplier as both
        // references, as a credit purchase would be written.
        e.addPair(Account::Purchases, Account::Suppliers, amount, QStringLiteral("Purchase"),
                  QStringLiteral("Purchase"), sid, sid);
        // The purchase is committed in its own transaction, before any voucher reads the
        // supplier's balance.
        Transaction tx(db());
        Ledger(db(), session()).post(e);
        tx.commit();
    }
    qint64 head(const QString& name)
    {
        PartyCard c;
        c.name = name;
        // Number 0 makes the head take the next free number, and save writes that number back into
        // the card.
        const auto p = PartyMasters(db(), session(), PartyKind::Expense).save(c, 0);
        // qFatal stops the whole run, because every later check would depend on the head.
        if (p)
            qFatal("%s", qPrintable(p->text));
        return c.number;
    }
    qint64 bank(const QString& name, qint64 code = 0)
    {
        PartyMasters m(db(), session(), PartyKind::Bank);
        // A bank with number 0 would be refused, so the proposed number is used. "AC-" plus the
        // name is what bankScreen expects in the account number box.
        PartyCard c{code > 0 ? code : m.proposedNumber(), name, QStringLiteral("AC-") + name,
                    QStringLiteral("Hospital"), QStringLiteral("0300")};
        const auto p = m.save(c, 0);
        if (p)
            qFatal("%s", qPrintable(p->text));
        return c.number;
    }
    // Saves a two-line voucher: the party's side and the other account.
    void post(PartyKind kind, qint64 party, double dr, double cr, int against = Account::Cash,
              const QString& details = {})
    {
        PartyLedger l(db(), session(), kind);
        // Imitates a party list entry, "<number>      Party", as the screens' combo boxes show it.
        const QString text = QString::number(party) + QStringLiteral("      Party");
        QVERIFY(!l.addEntryLine(party, text, details, dr, cr));
        // The against line swaps the amounts. For example, post(kind, p, 500, 0) debits the party
        // 500 and credits cash 500, so the voucher balances.
        QVERIFY(!l.addAgainstLine(false, against, QStringLiteral("Cash"), party, text, {}, cr, dr));
        const auto p = l.save();
        // A failed QVERIFY inside this helper returns only from the helper. The calling test goes
        // on but is marked failed.
        QVERIFY2(!p, p ? qPrintable(p->text) : "");
    }
    std::unique_ptr<TestDatabase> m_tdb;
    ScriptedPrompt m_prompt;
};

void TestAccountsLedgers::entryAccountsAreFirstOfTheirSections()
{
    // These three numbers are the seeded entry accounts of the expense, bank and supplier ledgers.
    QCOMPARE(PartyLedger(db(), session(), PartyKind::Expense).entryAccount(), 139);
    QCOMPARE(PartyLedger(db(), session(), PartyKind::Bank).entryAccount(), 130);
    QCOMPARE(PartyLedger(db(), session(), PartyKind::Supplier).entryAccount(), 104);
    // A second expense account with a lower number comes first; an empty section gives none.
    db().exec(QStringLiteral("insert into AccTitles (AccTID, AccHid, account_title) values "
                             "(131, 5, 'Utilities')"));
    // Account 131 joins section 6, which the expense ledger now reports as its entry account.
    // Removing section 5 leaves the bank ledger with 0.
    db().exec(QStringLiteral("insert into Account_Sections (SecID, ACTNo) values (6, 131)"));
    db().exec(QStringLiteral("delete from Account_Sections where SecID = 5"));
    QCOMPARE(PartyLedger(db(), session(), PartyKind::Expense).entryAccount(), 131);
    QCOMPARE(PartyLedger(db(), session(), PartyKind::Bank).entryAccount(), 0);
    PartyLedger bankLedger(db(), session(), PartyKind::Bank);
    // With no entry account, the bank's entry line is refused before the party or amounts are
    // checked.
    const auto p = bankLedger.addEntryLine(1, QStringLiteral("1      Bank"), {}, 5, 0);
    QVERIFY(p);
    QCOMPARE(p->text, QStringLiteral("Please select the a Account head"));
}

void TestAccountsLedgers::lineChecks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("entrySide");
    QTest::addColumn<qint64>("party");
    QTest::addColumn<bool>("listEmpty");
    QTest::addColumn<int>("account");
    QTest::addColumn<double>("dr");
    QTest::addColumn<double>("cr");
    // Rows whose expected text starts with "Please" expect a refusal. Any other text is the
    // explanation the added line must get.
    QTest::addColumn<QString>("expected"); // message, or the line's details when added
    const int e = int(PartyKind::Expense), s = int(PartyKind::Supplier), b = int(PartyKind::Bank);
    // The first three rows have no party chosen. Each kind names its own missing party in the
    // message.
    QTest::newRow("expense, no head")
        << e << true << 0LL << false << 0 << 5.0 << 0.0 << "Please select the a Exp Head";
    QTest::newRow("supplier, none")
        << s << true << 0LL << false << 0 << 5.0 << 0.0 << "Please select the a supplier";
    QTest::newRow("bank, none") << b << true << 0LL << false << 0 << 5.0 << 0.0
                                << "Please select the a Bank";
    // Against rows pass listEmpty and account. 107 is the cash account, as the row checks in
    // bankDepositRaisesItsBalance show.
    QTest::newRow("against, empty list")
        << e << false << 3LL << true << 0 << 5.0 << 0.0 << "Please select the an Account head";
    QTest::newRow("against, none chosen")
        << b << false << 3LL << false << 0 << 5.0 << 0.0 << "Please select the an Account";
    QTest::newRow("both amounts") << s << true << 3LL << false << 0 << 5.0 << 5.0
                                  << "Please enter either in Debit or in Credit";
    QTest::newRow("no amount") << b << false << 3LL << false << 107 << 0.0 << 0.0
                               << "Please enter valid values of Debit and Credit";
    // The explanation ends with the party text in parentheses. The spelling here must match the
    // produced text exactly.
    QTest::newRow("expense debit")
        << e << true << 3LL << false << 0 << 5.0 << 0.0 << "Expese Account debited (3      P )";
    QTest::newRow("expense credit")
        << e << true << 3LL << false << 0 << 0.0 << 5.0 << "Expense Account Credited  (3      P )";
    QTest::newRow("expense against") << e << false << 3LL << false << 107 << 5.0 << 0.0
                                     << "Account is debited against the Expense Account (3      "
                                        "P )";
    QTest::newRow("supplier debit")
        << s << true << 3LL << false << 0 << 5.0 << 0.0 << "Account Payable debited (3      P )";
    QTest::newRow("supplier against") << s << false << 3LL << false << 107 << 5.0 << 0.0
                                      << "Account is debited against the Account Payable   (3 "
                                         "     P )";
    QTest::newRow("supplier against credit")
        << s << false << 3LL << false << 107 << 0.0 << 5.0
        << "Account is Credit against the Account Payable (3      P )";
    QTest::newRow("bank credit") << b << true << 3LL << false << 0 << 0.0 << 5.0
                                 << "Bank Account Credited  (3      P )";
    QTest::newRow("bank against") << b << false << 3LL << false << 107 << 0.0 << 5.0
                                  << "Account is Credit against the Bank Account (3      P )";
}

void TestAccountsLedgers::lineChecks()
{
    QFETCH(int, kind);
    QFETCH(bool, entrySide);
    QFETCH(qint64, party);
    QFETCH(bool, listEmpty);
    QFETCH(int, account);
    QFETCH(double, dr);
    QFETCH(double, cr);
    QFETCH(QString, expected);
    PartyLedger l(db(), session(), PartyKind(kind));
    const QString text = QStringLiteral("3      P");
    // Party 3 and the text "3      P" are used in every row. Only the side, the amounts and the
    // chosen account vary.
    const auto p = entrySide ? l.addEntryLine(party, text, {}, dr, cr)
                             : l.addAgainstLine(listEmpty, account, QStringLiteral("Cash"), party,
                                                text, QStringLiteral(" "), dr, cr);
    // A refusal has the "Accounts" title and the warning icon and appends nothing to the voucher.
    if (expected.startsWith(QStringLiteral("Please"))) {
        QVERIFY(p);
        QCOMPARE(p->text, expected);
        QCOMPARE(p->title, QStringLiteral("Accounts"));
        QCOMPARE(int(p->icon), int(Problem::Icon::Warning));
        QVERIFY(l.voucher().lines().isEmpty());
        return;
    }
    QVERIFY2(!p, p ? qPrintable(p->text) : "");
    const VoucherLine& line = l.voucher().lines().first();
    QCOMPARE(line.explanation, expected);
    // The party's own line is on the ledger's account; a supplier names the supplier on both.
    const bool supplier = PartyKind(kind) == PartyKind::Supplier;
    // An entry line posts to the ledger's entry account, and an against line posts to the chosen
    // account.
    QCOMPARE(line.AccTID, entrySide ? l.entryAccount() : account);
    // PerID names the party on the entry side for every kind, and on the against side only for
    // suppliers. RSNO is set only for suppliers.
    QCOMPARE(line.PerID.toLongLong(), entrySide || supplier ? party : 0);
    QCOMPARE(line.RSNO.toLongLong(), supplier ? party : 0);
    if (entrySide && supplier)
        QCOMPARE(line.title, QStringLiteral("Account Payable"));
}

void TestAccountsLedgers::expensePaidInCash()
{
    // A head saved on an empty table gets number 1, and that head is debited 1200 against cash.
    const qint64 electricity = head(QStringLiteral("Electricity"));
    post(PartyKind::Expense, electricity, 1200, 0);
    QSqlQuery q = db().exec(QStringLiteral("select AccTID, PerID, LOC, DR, CR, RNDT, RefID, SnID "
                                           "from AccTransactions order by TrID"));
    QVERIFY(q.next());
    // The first row is the expense account 139, naming the head, and is debited.
    QCOMPARE(q.value(0).toInt(), 139);
    QCOMPARE(q.value(1).toLongLong(), electricity);
    QCOMPARE(q.value(2).toInt(), Loc::Expenses);
    QCOMPARE(q.value(3).toDouble(), 1200.0);
    // The key drawn at save time has 20 characters and is shared by both rows of the entry.
    const QString key = q.value(5).toString();
    QCOMPARE(key.size(), 20);
    QVERIFY(q.next());
    // The second row credits cash, names no party, and has zero RefID and SnID.
    QCOMPARE(q.value(0).toInt(), Account::Cash);
    QCOMPARE(q.value(1).toLongLong(), 0);
    QCOMPARE(q.value(2).toInt(), Loc::Expenses);
    QCOMPARE(q.value(4).toDouble(), 1200.0);
    QCOMPARE(q.value(5).toString(), key);
    QCOMPARE(q.value(6).toInt(), 0);
    QCOMPARE(q.value(7).toInt(), 0);
    QVERIFY(!q.next());

    // Unbalanced in whole cents, empty, or without the save right: nothing is written.
    PartyLedger l(db(), session(), PartyKind::Expense);
    // A debit of 100.005 against a credit of 100 does not balance once both are in whole cents.
    QVERIFY(!l.addEntryLine(electricity, QStringLiteral("x"), {}, 100.005, 0));
    QVERIFY(!l.addAgainstLine(false, 107, QStringLiteral("Cash"), 0, {}, {}, 0, 100));
    QCOMPARE(l.save()->title, QStringLiteral("Invalid"));
    session().Rights.set(1, Flag::RSav, false);
    // With the save right removed, the same unbalanced voucher gets the rights message. So the
    // rights check comes before the balance check.
    QCOMPARE(l.save()->text, QStringLiteral("Permission not granted."));
    // Still only the two rows of the first voucher exist.
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions")), 2);
}

void TestAccountsLedgers::databaseErrorWritesNothing()
{
    const qint64 b = bank(QStringLiteral("City"));
    PartyLedger l(db(), session(), PartyKind::Bank);
    QVERIFY(!l.addEntryLine(b, QStringLiteral("City"), {}, 300, 0));
    // Account 99999 does not exist, so posting throws DbError inside the save's transaction.
    QVERIFY(!l.addAgainstLine(false, 99999, QStringLiteral("Nowhere"), b, {}, {}, 0, 300));
    QVERIFY_THROWS_EXCEPTION(DbError, l.save());
    // Nothing is written, and the voucher is not marked saved, so it could be saved again.
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions")), 0);
    QVERIFY(!l.voucher().isSaved());
}

void TestAccountsLedgers::statementRunningBalance()
{
    const qint64 rent = head(QStringLiteral("Rent"));
    // The balances go 500, then 300 after the 200 credit, then -100.4 after the 400.4 credit,
    // which is shown as "[-100]".
    post(PartyKind::Expense, rent, 500, 0, Account::Cash, QStringLiteral("Landlord's advance"));
    post(PartyKind::Expense, rent, 0, 200);
    post(PartyKind::Expense, rent, 0, 400.4);
    // Another workstation's rows are neither removed nor printed.
    db().exec(QStringLiteral("insert into General (SNO, Details, CompN) values (1, 'other', "
                             "'WS-OTHER')"));
    const QDate today = QDate::currentDate();
    PartyLedger l(db(), session(), PartyKind::Expense);
    const AccountsPrintout p =
        l.statement(today, today, rent, QStringLiteral("1      Rent"), EntryType::All);
    QCOMPARE(p.data.rows.size(), 3);
    const QStringList expected{QStringLiteral("500"), QStringLiteral("300"),
                               QStringLiteral("[-100]")};
    for (int i = 0; i < 3; ++i) {
        // Column 0 numbers the rows from 1, and column 5 holds the running balance.
        QCOMPARE(p.data.rows.at(i).at(0).toInt(), i + 1);
        QCOMPARE(p.data.rows.at(i).at(5).toString(), expected.at(i));
    }
    QCOMPARE(p.data.rows.at(0).at(2).toString(), QStringLiteral("Landlord's advance"));
    // Column 2 keeps the explanation as typed, apostrophe included, and column 6 names the user
    // who printed.
    QCOMPARE(p.data.rows.at(0).at(6).toString(), session().CurrentUserName);
    QCOMPARE(p.report.caption(QStringLiteral("LbParty")), QStringLiteral("ExpHead : 1      Rent"));
    QCOMPARE(p.report.caption(QStringLiteral("LbRange")),
             QStringLiteral("From : %1   To :%1,   Type : All Type Transactions")
                 .arg(today.toString(QStringLiteral("dd/MM/yyyy"))));
    QCOMPARE(count(QStringLiteral("select count(*) from General where CompN = 'WS-OTHER'")), 1);

    // Credits only: the balance starts below zero, zero itself is bracketed.
    const auto credits = l.statement(today, today, rent, {}, EntryType::Credited);
    QCOMPARE(credits.data.rows.size(), 2);
    QCOMPARE(credits.data.rows.at(0).at(5).toString(), QStringLiteral("[-200]"));
    // Zero and values that round to zero are shown in brackets, while 1.5 rounds to a plain "2".
    QCOMPARE(runningBalanceText(0.0), QStringLiteral("[0]"));
    QCOMPARE(runningBalanceText(0.4), QStringLiteral("[0]"));
    QCOMPARE(runningBalanceText(1.5), QStringLiteral("2"));
    // The second statement replaced the first.
    QCOMPARE(count(QStringLiteral("select count(*) from General where CompN = ?"),
                   {session().ComputerName}),
             2);
}

void TestAccountsLedgers::statementsOfTwoWorkstationsStayApart()
{
    const qint64 rent = head(QStringLiteral("Rent"));
    const qint64 water = head(QStringLiteral("Water"));
    // Five vouchers for each head: rent is debited 100 and water 7 each time.
    for (int i = 0; i < 5; ++i) {
        post(PartyKind::Expense, rent, 100, 0);
        post(PartyKind::Expense, water, 7, 0);
    }
    const QDate today = QDate::currentDate();
    QList<QList<QVariantList>> seen(2);
    // Two connections, each under its own computer name, print statements for different heads five
    // times each at the same time.
    const QStringList errors = m_tdb->runTogether(2, [&](int i, Database& conn) {
        Session s = session();
        s.ComputerName = QStringLiteral("WS-%1").arg(i);
        for (int round = 0; round < 5; ++round)
            seen[i] = PartyLedger(conn, s, PartyKind::Expense)
                          .statement(today, today, i == 0 ? rent : water, {}, EntryType::All)
                          .data.rows;
    });
    // An empty string for each connection means neither of them threw.
    QCOMPARE(errors, QStringList({QString(), QString()}));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(seen[i].size(), 5);
        // Each connection saw only its own five rows, ending at 5×100 = 500 and 5×7 = 35.
        QCOMPARE(seen[i].last().at(5).toString(),
                 i == 0 ? QStringLiteral("500") : QStringLiteral("35"));
    }
}

void TestAccountsLedgers::supplierPaymentsReadAFreshBalance()
{
    supplier(1, QStringLiteral("Medico"), 900);
    // A stored balance of 900 and a 900 purchase, then a 500 payment.
    purchase(1, 900);
    post(PartyKind::Supplier, 1, 500, 0);
    QSqlQuery q = db().exec(QStringLiteral("select AccTID, CSum, PerID, RSNO, LOC from "
                                           "AccTransactions where LOC = 9 order by TrID"));
    // The payment's payable row carries the balance after it, 400, and its cash row the balance
    // before it, 900. Both rows name supplier 1.
    const QList<QList<int>> first{{104, 400}, {107, 900}};
    for (const auto& row : first) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), row[0]);
        QCOMPARE(q.value(1).toDouble(), double(row[1]));
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toInt(), 1);
    }
    q.finish();
    // The save also writes the new balance back to the supplier row.
    QCOMPARE(count(QStringLiteral("select Balance from Supplier where SID = 1")), 400);

    // A stale stored balance does not matter: the save reads the ledger.
    db().exec(QStringLiteral("update Supplier set Balance = 900 where SID = 1"));
    // With a stale 900 stored, the 200 payment still starts from the ledger's 400. It writes 200
    // on the payable row and 400 on the cash row.
    post(PartyKind::Supplier, 1, 200, 0);
    QCOMPARE(count(QStringLiteral("select CSum from AccTransactions where LOC = 9 and AccTID = "
                                  "104 order by TrID desc LIMIT 1")),
             200);
    QCOMPARE(count(QStringLiteral("select CSum from AccTransactions where LOC = 9 and AccTID = "
                                  "107 order by TrID desc LIMIT 1")),
             400);
    PartyLedger l(db(), session(), PartyKind::Supplier);
    // supplierBalance reads 200 from the ledger and stores it in the supplier row as well.
    QCOMPARE(l.supplierBalance(1), 200);
    QCOMPARE(count(QStringLiteral("select Balance from Supplier where SID = 1")), 200);
}

void TestAccountsLedgers::concurrentSupplierPaymentsSeeEachOther()
{
    supplier(1, QStringLiteral("Medico"));
    purchase(1, 900);
    // Two connections each pay 100 at the same time against a 900 balance.
    const QStringList errors = m_tdb->runTogether(2, [&](int, Database& conn) {
        PartyLedger l(conn, session(), PartyKind::Supplier);
        l.addEntryLine(1, QStringLiteral("1      Medico"), {}, 100, 0);
        l.addAgainstLine(false, 107, QStringLiteral("Cash"), 1, {}, {}, 0, 100);
        if (const auto p = l.save())
            throw DbError(p->text);
    });
    QCOMPARE(errors, QStringList({QString(), QString()}));
    QList<int> sums;
    QSqlQuery q = db().exec(QStringLiteral(
        "select CSum from AccTransactions where LOC = 9 and AccTID = 104 order by CSum"));
    while (q.next())
        sums << q.value(0).toInt();
    // CSum values of 800 and 700 show that the second payment read the first one's row. Two 800s
    // would mean one update was lost.
    QCOMPARE(sums, QList<int>({700, 800}));
}

void TestAccountsLedgers::bankDepositRaisesItsBalance()
{
    const qint64 first = bank(QStringLiteral("First"));
    const qint64 second = bank(QStringLiteral("Second"));
    // The second bank saved with no code takes number 2.
    QCOMPARE(second, 2);
    post(PartyKind::Bank, first, 50, 0);
    PartyLedger l(db(), session(), PartyKind::Bank);
    const double before = l.bankBalance(second);
    post(PartyKind::Bank, second, 10000, 0);
    // The second bank's balance rises by exactly the deposit, and the first bank keeps its own 50.
    QCOMPARE(l.bankBalance(second), before + 10000);
    QCOMPARE(l.bankBalance(first), 50.0);
    QSqlQuery q = db().exec(QStringLiteral("select AccTID, PerID, DR, CR, LOC from "
                                           "AccTransactions where DR = 10000 or CR = 10000 order "
                                           "by TrID"));
    QVERIFY(q.next());
    // The deposit debits bank account 130, names bank 2 and is written under the bank origin. Its
    // pair credits cash, 107, with no party.
    QCOMPARE(q.value(0).toInt(), 130);
    QCOMPARE(q.value(1).toInt(), 2);
    QCOMPARE(q.value(4).toInt(), Loc::Bank);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 107);
    QCOMPARE(q.value(1).toInt(), 0);
    QCOMPARE(q.value(3).toDouble(), 10000.0);
}

void TestAccountsLedgers::listsAndTotals()
{
    const qint64 b1 = bank(QStringLiteral("One")), b2 = bank(QStringLiteral("Two"));
    // Bank 1 is debited 1000, and bank 2 is credited 250.25 and then debited 40.
    post(PartyKind::Bank, b1, 1000, 0);
    post(PartyKind::Bank, b2, 0, 250.25);
    post(PartyKind::Bank, b2, 40, 0);
    // A salary paid from the bank: the bank's rows name the bank account as contra.
    LedgerEntry salary;
    salary.RNDT = QStringLiteral("SALARY");
    salary.LOC = Loc::SalaryPayment;
    // A salary of 70 posted directly to the ledger credits the bank account with no voucher, for
    // the contra checks below.
    salary.addPair(Account::SalariesPayable, Account::Bank, 70, QStringLiteral("Salary"),
                   QStringLiteral("Salary"));
    {
        Transaction tx(db());
        Ledger(db(), session()).post(salary);
        tx.commit();
    }
    const QDate today = QDate::currentDate();
    PartyLedger l(db(), session(), PartyKind::Bank);
    // Counts a list query's rows by wrapping its SQL as a subquery, with the same parameters.
    auto rows = [&](const ListQuery& q) {
        return count(QStringLiteral("select count(*) from (") + q.sql + QStringLiteral(") x"),
                     q.params);
    };
    // A blank bank adds no condition: the criteria list covers every bank.
    QCOMPARE(rows(l.criteria(today, today, 0, EntryType::All)), 4);
    QCOMPARE(rows(l.criteria(today, today, b2, EntryType::All)), 2);
    QCOMPARE(rows(l.criteria(today, today, 0, EntryType::Debited)), 2);
    PageTotals t = l.criteriaTotals(today, today, 0, EntryType::All);
    // The debits are 1000 + 40 = 1040, and the credits are 250.25 + 70 = 320.25.
    QCOMPARE(t.debit, 1040.0);
    QCOMPARE(t.credit, 320.25);
    t = l.criteriaTotals(today, today, b2, EntryType::Credited);
    QCOMPARE(t.debit, 0.0);
    QCOMPARE(t.credit, 250.25);
    // Transactions: the bank's rows and the rows paired against it (not the cash side).
    QCOMPARE(rows(l.transactions(today, today, 0)), 5);
    t = l.transactionTotals(today, today, 0);
    QCOMPARE(t.debit, 1110.0);
    QCOMPARE(t.credit, 320.25);
    // A date range of tomorrow finds nothing.
    QCOMPARE(rows(l.transactions(today.addDays(1), today.addDays(1), 0)), 0);

    // The expense and supplier lists keep to their own origin.
    const qint64 h = head(QStringLiteral("Tea"));
    post(PartyKind::Expense, h, 12, 0);
    PartyLedger e(db(), session(), PartyKind::Expense);
    // The expense voucher's two rows. Only one of them names head h, and together they hold a 12
    // debit.
    QCOMPARE(rows(e.transactions(today, today, 0)), 2);
    QCOMPARE(rows(e.transactions(today, today, h)), 1);
    QCOMPARE(e.transactionTotals(today, today, 0).debit, 12.0);
    supplier(4, QStringLiteral("Pharma"));
    purchase(4, 300);
    post(PartyKind::Supplier, 4, 120, 0);
    PartyLedger s(db(), session(), PartyKind::Supplier);
    QCOMPARE(rows(s.transactions(today, today, 4)), 2);
    // The supplier's criteria are its payable rows, purchases included.
    QCOMPARE(rows(s.criteria(today, today, 4, EntryType::All)), 2);
    QCOMPARE(s.criteriaTotals(today, today, 4, EntryType::All).credit, 300.0);
    QSqlQuery q = db().exec(s.criteria(today, today, 4, EntryType::Debited).sql,
                            s.criteria(today, today, 4, EntryType::Debited).params);
    QVERIFY(q.next());
    // In the debit-only criteria, column 5 holds the balance after the payment, 300 - 120 = 180,
    // and column 6 is named UserName.
    QCOMPARE(q.value(5).toInt(), 180);
    QCOMPARE(q.record().fieldName(6), QStringLiteral("UserName"));
}

void TestAccountsLedgers::searchesAreCaseInsensitive()
{
    supplier(1, QStringLiteral("Medico Traders"));
    supplier(2, QStringLiteral("medicare"));
    supplier(3, QStringLiteral("O'Brien Pharma"));
    auto found = [&](const QString& text) {
        const ListQuery q = PartyLedger::supplierSearch(text);
        QStringList names;
        QSqlQuery r = db().exec(q.sql, q.params);
        while (r.next())
            names << r.value(1).toString();
        return names;
    };
    // Upper-case "MEDIC" finds both spellings. "o'b" carries an apostrophe through the query's
    // parameter.
    QCOMPARE(found(QStringLiteral("MEDIC")),
             QStringList({QStringLiteral("medicare"), QStringLiteral("Medico Traders")}));
    QCOMPARE(found(QStringLiteral("o'b")), QStringList({QStringLiteral("O'Brien Pharma")}));
    // Empty search text lists every supplier.
    QCOMPARE(found(QString()).size(), count(QStringLiteral("select count(*) from Supplier")));
}

void TestAccountsLedgers::mastersNeverOverwriteAnotherNumber_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("expense head") << int(PartyKind::Expense);
    QTest::newRow("bank") << int(PartyKind::Bank);
}

void TestAccountsLedgers::mastersNeverOverwriteAnotherNumber()
{
    QFETCH(int, kind);
    PartyMasters m(db(), session(), PartyKind(kind));
    // The two kinds keep their masters in different tables, under different key and name columns.
    const QString table =
        kind == int(PartyKind::Bank) ? QStringLiteral("Bank") : QStringLiteral("ExpHead");
    const QString key =
        kind == int(PartyKind::Bank) ? QStringLiteral("BSNO") : QStringLiteral("EHD");
    // Reads the name stored under number n, whatever the kind's columns are called.
    auto nameOf = [&](qint64 n) {
        return db()
            .scalar(QStringLiteral("select name from (select ") + key + QStringLiteral(" as k, ") +
                        (kind == int(PartyKind::Bank) ? QStringLiteral("name")
                                                      : QStringLiteral("HName")) +
                        QStringLiteral(" as name from ") + table +
                        QStringLiteral(") x where k = ?"),
                    {n})
            .toString();
    };
    PartyCard a{2, QStringLiteral("Alpha"), QStringLiteral("11"), QStringLiteral("H"),
                QStringLiteral("1")};
    // Number 2 is free, so the card keeps it, and the next proposal is 2 + 1 = 3.
    QVERIFY(!m.save(a, 0));
    QCOMPARE(a.number, 2); // a free number typed is kept
    QCOMPARE(m.proposedNumber(), 3);
    // A new card whose number is used takes the next free one; the old row is unchanged.
    PartyCard b{2, QStringLiteral("Beta"), QStringLiteral("22"), QStringLiteral("H"),
                QStringLiteral("2")};
    // A new card that types the used number 2 is stored as 3, and Alpha under 2 is left alone.
    QVERIFY(!m.save(b, 0));
    QCOMPARE(b.number, 3);
    QCOMPARE(nameOf(2), QStringLiteral("Alpha"));
    QCOMPARE(nameOf(3), QStringLiteral("Beta"));
    // A loaded card is changed under its own number.
    PartyCard c{2, QStringLiteral("Alpha Two"), QStringLiteral("11"), QStringLiteral("H"),
                QStringLiteral("1")};
    // Passing 2 as the loaded number changes that row instead of adding one.
    QVERIFY(!m.save(c, 2));
    QCOMPARE(c.number, 2);
    QCOMPARE(nameOf(2), QStringLiteral("Alpha Two"));
    QCOMPARE(count(QStringLiteral("select count(*) from ") + table), 2);
    // Every master row carries the ledger's entry account, so the largest AccTID equals that
    // account.
    QCOMPARE(count(QStringLiteral("select max(AccTID) from ") + table), m.entryAccount());
}

void TestAccountsLedgers::mastersChecksAndRights()
{
    PartyMasters banks(db(), session(), PartyKind::Bank);
    auto bankProblem = [&](PartyCard c, qint64 loaded) {
        const auto p = banks.save(c, loaded);
        return p ? p->title + QLatin1Char('|') + p->text : QString();
    };
    const PartyCard full{5, QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("B"),
                         QStringLiteral("C")};
    PartyCard c = full;
    c.number = 0;
    // The fields are checked in order: number, account number, by-name, then contact. The message
    // title names the field that is missing.
    QCOMPARE(bankProblem(c, 0), QStringLiteral("SNO|Enter the Box please"));
    c = full;
    // An account number of only a space counts as blank.
    c.accountNo = QStringLiteral(" ");
    QCOMPARE(bankProblem(c, 0), QStringLiteral("Ac/No|Enter the Box please"));
    c = full;
    c.byName.clear();
    QCOMPARE(bankProblem(c, 0), QStringLiteral("By Name?|Enter the by Name please"));
    c = full;
    c.contact.clear();
    QCOMPARE(bankProblem(c, 0), QStringLiteral("Contact|Enter the Box please"));
    QVERIFY(bankProblem(full, 0).isEmpty());

    // A new bank needs the save right; a loaded one is changed without it.
    session().Rights.set(1, Flag::RSav, false);
    c = full;
    c.number = 6;
    // Without the save right, a new bank is refused.
    QCOMPARE(bankProblem(c, 0),
             QStringLiteral("User Rights|You do not have the rights to Save in this Section."));
    c = full;
    c.name = QStringLiteral("Renamed");
    // A loaded bank can still be changed without the save right.
    QVERIFY(bankProblem(c, 5).isEmpty());
    QCOMPARE(db().scalar(QStringLiteral("select name from Bank where BSNO = 5")).toString(),
             QStringLiteral("Renamed"));
    session().Rights.set(1, Flag::REDT, false);
    // Removing the edit and delete rights makes editRight and remove refuse in turn.
    QCOMPARE(banks.editRight()->text,
             QStringLiteral("You do not have the rights to edit in this Section."));
    session().Rights.set(1, Flag::Rdlt, false);
    QCOMPARE(banks.remove(5)->text,
             QStringLiteral("You do not have the rights to Delete from this Section."));
    session().Rights.grantAll();

    // Heads: an empty number takes the next one; no expense account refuses every save.
    PartyMasters heads(db(), session(), PartyKind::Expense);
    // A name of only a space is refused under the title "Head Name".
    PartyCard h{0, QStringLiteral(" "), {}, {}, {}};
    QCOMPARE(heads.save(h, 0)->title, QStringLiteral("Head Name"));
    h.name = QStringLiteral("Fuel");
    QVERIFY(!heads.save(h, 0));
    // Number 0 takes the next free number, which is 1 on an empty table.
    QCOMPARE(h.number, 1);
    // With section 6 removed the expense ledger has no account, so every head save is refused.
    db().exec(QStringLiteral("delete from Account_Sections where SecID = 6"));
    const auto none = heads.save(h, 0);
    QCOMPARE(none->text,
             QStringLiteral("Account head is not available. Please enter correct account head."));
    QCOMPARE(none->title, QStringLiteral("Accounts"));
}

void TestAccountsLedgers::mastersWithLedgerRowsAreKept_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("unknown");
    QTest::addColumn<QString>("attached");
    QTest::newRow("expense head")
        << int(PartyKind::Expense) << "Enter a valid ExpHead  please"
        << "Exp Head Can not be deleted. Some records are attached to the Exp Head.";
    QTest::newRow("bank") << int(PartyKind::Bank) << "Enter a valid Bank  please"
                          << "Bank Can not be deleted. Some records are attached to the Bank.";
}

void TestAccountsLedgers::mastersWithLedgerRowsAreKept()
{
    QFETCH(int, kind);
    QFETCH(QString, unknown);
    QFETCH(QString, attached);
    const PartyKind k = PartyKind(kind);
    const qint64 used =
        k == PartyKind::Bank ? bank(QStringLiteral("Used")) : head(QStringLiteral("Used"));
    const qint64 idle =
        k == PartyKind::Bank ? bank(QStringLiteral("Idle")) : head(QStringLiteral("Idle"));
    // The "Used" master gets ledger rows, and the "Idle" one never does.
    post(k, used, 10, 0);
    PartyMasters m(db(), session(), k);
    // Number 99 was never saved, so the message asks for a valid master.
    QCOMPARE(m.remove(99)->text, unknown);
    QCOMPARE(m.remove(used)->text, attached);
    QVERIFY(!m.remove(idle));
    // Only "Used" remains in the list after "Idle" is removed.
    QCOMPARE(
        count(QStringLiteral("select count(*) from (") + m.listQuery().sql + QStringLiteral(") x")),
        1);
}

void TestAccountsLedgers::supplierBalancesListOnlySuppliersWithRows()
{
    supplier(1, QStringLiteral("With rows"));
    supplier(2, QStringLiteral("Without rows"));
    supplier(3, QStringLiteral("Rows elsewhere"));
    // Supplier 1 has a 900 purchase and a 250 payment.
    purchase(1, 900);
    post(PartyKind::Supplier, 1, 250, 0);
    // Rows naming supplier 3, but not on its own account.
    post(PartyKind::Bank, 3, 80, 0);
    const AccountsPrintout p = PartyLedger::supplierBalances(db());
    QCOMPARE(p.data.rows.size(), 1);
    const QVariantList row = p.data.rows.first();
    QCOMPARE(row.at(0).toInt(), 1);
    // Columns 3 to 5 hold the debits of 250, the credits of 900 and the balance of 900 - 250 =
    // 650.
    QCOMPARE(row.at(3).toDouble(), 250.0);
    QCOMPARE(row.at(4).toDouble(), 900.0);
    QCOMPARE(row.at(5).toDouble(), 650.0);
}

void TestAccountsLedgers::printouts()
{
    supplier(1, QStringLiteral("Medico"));
    supplier(2, QStringLiteral("Pharma House"));
    purchase(1, 900);
    purchase(2, 420);
    // Supplier 1 pays 500 and then 200 of its 900, leaving the "Final Balance" of 200.
    post(PartyKind::Supplier, 1, 500, 0);
    post(PartyKind::Supplier, 1, 200, 0);
    const qint64 rent = head(QStringLiteral("Rent"));
    post(PartyKind::Expense, rent, 500, 0, Account::Cash, QStringLiteral("Rent for the month"));
    post(PartyKind::Expense, rent, 0, 200, Account::Cash, QStringLiteral("Refund, owner's share"));
    post(PartyKind::Expense, rent, 0, 400);
    const qint64 b = bank(QStringLiteral("City Bank"));
    post(PartyKind::Bank, b, 10000, 0);
    post(PartyKind::Bank, b, 0, 2500);
    const QDate today = QDate::currentDate();
    PartyLedger supplierLedger(db(), session(), PartyKind::Supplier);
    PartyLedger expenses(db(), session(), PartyKind::Expense);
    PartyLedger banks(db(), session(), PartyKind::Bank);
    struct Out {
        QString file;
        AccountsPrintout p;
        QStringList texts;
    };
    QList<Out> outs;
    outs.append({QStringLiteral("supplier-account"),
                 supplierLedger.supplierAccount(1, QStringLiteral("1      Medico")),
                 {QStringLiteral("SUPPLIER ACCOUNT"), QStringLiteral("Final Balance Rs : 200"),
                  QStringLiteral("C. Sum")}});
    // The outstanding total is 200 for supplier 1 plus 420 for supplier 2, which makes 620.00.
    outs.append({QStringLiteral("supplier-balances"),
                 PartyLedger::supplierBalances(db()),
                 {QStringLiteral("SUPPLIER OUSTANDINGS"), QStringLiteral("TOTAL:"),
                  QStringLiteral("620.00")}});
    // Rent goes to 500 - 200 - 400 = -100, shown in brackets.
    outs.append(
        {QStringLiteral("expense-statement"),
         expenses.statement(today, today, rent, QStringLiteral("1      Rent"), EntryType::All),
         {QStringLiteral("Expense Report"), QStringLiteral("[-100]"),
          QStringLiteral("Refund, owner's share")}});
    // The bank ends at 10000 - 2500 = 7500.
    outs.append(
        {QStringLiteral("bank-statement"),
         banks.statement(today, today, b, QStringLiteral("1      City Bank"), EntryType::All),
         {QStringLiteral("BANK ACCOUNT DETAILS"), QStringLiteral("7500")}});
    outs.append({QStringLiteral("expense-heads"),
                 PartyMasters(db(), session(), PartyKind::Expense).report(),
                 {QStringLiteral("EXPENSES HEADS")}});
    outs.append({QStringLiteral("bank-list"),
                 PartyMasters(db(), session(), PartyKind::Bank).report(),
                 {QStringLiteral("BANK  LIST"), QStringLiteral("Account No.")}});
    outs.append({QStringLiteral("bank-transactions"),
                 banks.transactionsReport(today, today, 0),
                 {QStringLiteral("Transaction details")}});
    // When this environment variable names a folder, each printout is also saved as a PDF, but
    // only on SQLite.
    const QString dir = qEnvironmentVariable("WARDEX_ACCOUNTS_PDF_DIR");
    for (Out& o : outs) {
        // The report is laid out into pages, and each expected text must appear among the texts of
        // those pages.
        const ReportPages pages =
            PrepareReport(o.p.report, o.p.data, o.p.withHeading, o.p.withLogo, session());
        QStringList all;
        for (const auto& page : pages.pages)
            for (const auto& item : page.elements)
                all << item.text;
        const QString joined = all.join(QLatin1Char('\n'));
        for (const QString& t : o.texts)
            QVERIFY2(joined.contains(t), qPrintable(o.file + QStringLiteral(": ") + t));
        if (!dir.isEmpty() && currentEngine() == Engine::SQLite)
            SaveReportPdf(pages, dir + QLatin1Char('/') + o.file + QStringLiteral(".pdf"));
    }
}

namespace {

// Finds a descendant by object name. A missing widget ends the run with its name.
template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no %s", name);
    return c;
}

// Selects the entry whose item data equals id. activated is emitted by hand because
// setCurrentIndex alone does not emit it, and the screens react to activated.
void choose(QWidget* s, const char* box, qint64 id)
{
    auto* c = child<QComboBox>(s, box);
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toLongLong() == id) {
            c->setCurrentIndex(i);
            emit c->activated(i);
            return;
        }
    // No entry with that id means the seeded data or the screen's list is not what the test
    // expects.
    qFatal("no entry %lld in %s", id, box);
}

void click(QWidget* s, const char* name)
{
    auto* b = child<QPushButton>(s, name);
    // Screens disable some buttons, such as save after saving, so the button is enabled first to
    // make the click reach its slot.
    b->setEnabled(true);
    b->click();
}

// Types one voucher line: the party's side, or another account on the against side.
void enterLine(QWidget* s, bool entry, int head, int account, const QString& dr, const QString& cr,
               const QString& details = {})
{
    // The radio button picks the side. On the against side, the head is chosen before the account,
    // because choosing the head refills the accounts.
    child<QRadioButton>(s, entry ? "entrySide" : "againstSide")->setChecked(true);
    if (!entry) {
        choose(s, "mainHead", head);
        choose(s, "subAccount", account);
    }
    child<QLineEdit>(s, "details")->setText(details);
    child<QLineEdit>(s, "debit")->setText(dr);
    child<QLineEdit>(s, "credit")->setText(cr);
    click(s, "add");
}

int gridRows(QWidget* s, const char* name)
{
    // Rows of a grid's model, looked up by the grid's object name.
    return child<QTableView>(s, name)->model()->rowCount();
}

} // namespace

void TestAccountsLedgers::expensesScreen()
{
    PartyLedgerScreen s(db(), session(), PartyKind::Expense);
    s.resize(1100, 760);
    QCOMPARE(s.windowTitle(), QStringLiteral("Expenses Ledger"));
    auto* tabs = child<QTabWidget>(&s, "tabs");
    // The expenses ledger screen has four tabs, with the heads page first.
    QCOMPARE(tabs->count(), 4);
    // Heads page: the proposed number, the expense account, a save that lists the head.
    QCOMPARE(child<QLineEdit>(&s, "code")->text(), QStringLiteral("1"));
    // The heads page shows the expense account, 139, at the start of its title.
    QVERIFY(child<QLabel>(&s, "accTitle")->text().startsWith(QStringLiteral("139")));
    child<QLineEdit>(&s, "name")->setText(QStringLiteral("Electricity"));
    click(&s, "saveMaster");
    QCOMPARE(gridRows(&s, "heads"), 1);

    // The voucher: no head chosen yet, then an expense paid in cash.
    tabs->setCurrentIndex(1);
    // Adding a line before any head is chosen is refused with the expense kind's message.
    enterLine(&s, true, 0, 0, "1200", "0");
    QCOMPARE(m_prompt.shown.last().text, QStringLiteral("Please select the a Exp Head"));
    choose(&s, "party", 1);
    enterLine(&s, true, 0, 0, "1200", "0");
    enterLine(&s, false, 1, Account::Cash, "0", "1200");
    auto* lines = child<QTableWidget>(&s, "lines");
    QCOMPARE(lines->rowCount(), 2);
    QCOMPARE(lines->item(0, 3)->text(),
             QStringLiteral("Expese Account debited (1      Electricity )"));
    // The lines list here has a seventh column, beyond the default six. The cash line shows "0" in
    // it.
    QCOMPARE(lines->item(1, 6)->text(), QStringLiteral("0"));
    click(&s, "save");
    QCOMPARE(m_prompt.shown.last().text, QStringLiteral("Transaction Saved."));
    // After saving, the save button stays disabled until the voucher is reset.
    QVERIFY(!child<QPushButton>(&s, "save")->isEnabled());
    // The transactions list already holds the two new rows, with the 1200 debit in its total.
    QCOMPARE(gridRows(&s, "transactions"), 2);
    QCOMPARE(child<QLabel>(&s, "listDebit")->text(), QStringLiteral("1200"));

    // Criteria: the debits of the month.
    tabs->setCurrentIndex(3);
    // With the debits-only option, the one debit row is listed and the credit total is 0.
    child<QRadioButton>(&s, "type1")->setChecked(true);
    click(&s, "criteriaList");
    QCOMPARE(gridRows(&s, "criteria"), 1);
    QCOMPARE(child<QLabel>(&s, "criteriaCredit")->text(), QStringLiteral("0"));

    // A head the ledger uses stays, after the question is not even asked.
    tabs->setCurrentIndex(0);
    child<QLineEdit>(&s, "code")->setText(QStringLiteral("1"));
    click(&s, "deleteMaster");
    // The head has ledger rows, so the refusal is shown and the delete question is never asked.
    QCOMPARE(m_prompt.shown.last().title, QStringLiteral("Exp Head"));
    QVERIFY(m_prompt.asked.isEmpty());
}

void TestAccountsLedgers::bankScreen()
{
    bank(QStringLiteral("First"));
    bank(QStringLiteral("Second"));
    PartyLedgerScreen s(db(), session(), PartyKind::Bank);
    s.resize(1100, 760);
    auto* tabs = child<QTabWidget>(&s, "tabs");
    tabs->setCurrentIndex(0);
    QCOMPARE(gridRows(&s, "banks"), 2);
    // Loading a bank needs the edit right.
    session().Rights.set(1, Flag::REDT, false);
    auto* grid = child<QTableView>(&s, "banks");
    // Without the edit right, double-clicking the second bank only shows the refusal.
    emit grid->doubleClicked(grid->model()->index(1, 1));
    QCOMPARE(m_prompt.shown.last().text,
             QStringLiteral("You do not have the rights to edit in this Section."));
    session().Rights.grantAll();
    emit grid->doubleClicked(grid->model()->index(1, 1));
    // With the rights back, the same row loads bank 2 into the form.
    QCOMPARE(child<QLineEdit>(&s, "code")->text(), QStringLiteral("2"));
    QCOMPARE(child<QLineEdit>(&s, "name")->text(), QStringLiteral("Second"));
    QCOMPARE(child<QLineEdit>(&s, "accountNo")->text(), QStringLiteral("AC-Second"));

    tabs->setCurrentIndex(1);
    choose(&s, "party", 2);
    const QString before = child<QLabel>(&s, "balance")->text();
    // Bank 2 starts at a balance of 0, and after the 10000 deposit is saved the label shows 10000.
    QCOMPARE(before, QStringLiteral("0"));
    enterLine(&s, true, 0, 0, "10000", "0");
    enterLine(&s, false, 1, Account::Cash, "0", "10000");
    QCOMPARE(child<QTableWidget>(&s, "lines")->item(0, 3)->text(),
             QStringLiteral("Bank Account debited (2      Second )"));
    click(&s, "save");
    QCOMPARE(m_prompt.shown.last().text, QStringLiteral("Transaction Saved."));
    QCOMPARE(child<QLabel>(&s, "balance")->text(), QStringLiteral("10000"));

    // Criteria with no bank chosen cover every bank.
    bank(QStringLiteral("Third"));
    // A third bank gets a 5 deposit outside the screen.
    post(PartyKind::Bank, 3, 5, 0);
    tabs->setCurrentIndex(3);
    click(&s, "criteriaList");
    // With no bank chosen, the criteria list both deposits, with a debit total of 10000 + 5.
    QCOMPARE(gridRows(&s, "criteria"), 2);
    QCOMPARE(child<QLabel>(&s, "criteriaDebit")->text(), QStringLiteral("10005"));
}

void TestAccountsLedgers::supplierScreen()
{
    supplier(1, QStringLiteral("Medico"), 900);
    supplier(2, QStringLiteral("Pharma House"));
    purchase(1, 900);
    PartyLedgerScreen s(db(), session(), PartyKind::Supplier);
    s.resize(1100, 760);
    // The supplier ledger screen has three tabs, one fewer than the other two kinds.
    QCOMPARE(child<QTabWidget>(&s, "tabs")->count(), 3);
    auto* search = child<QLineEdit>(&s, "search");
    search->setText(QStringLiteral("MED"));
    // textEdited is emitted by hand because setText does not emit it. "MED" leaves only Medico in
    // the party list.
    emit search->textEdited(search->text());
    QCOMPARE(child<QComboBox>(&s, "party")->count(), 1);
    enterLine(&s, true, 0, 0, "500", "0");
    QCOMPARE(m_prompt.shown.last().text, QStringLiteral("Please select the a supplier"));
    choose(&s, "party", 1);
    // Choosing the supplier shows its balance of 900.
    QCOMPARE(child<QLabel>(&s, "balance")->text(), QStringLiteral("900"));
    enterLine(&s, true, 0, 0, "500", "0");
    enterLine(&s, false, 1, Account::Cash, "0", "500", QStringLiteral("Cash paid, cheque's stub"));
    auto* lines = child<QTableWidget>(&s, "lines");
    QCOMPARE(lines->rowCount(), 2);
    // The supplier's entry line carries the "Account Payable" title, and the cash line shows
    // supplier 1 in the seventh column.
    QCOMPARE(lines->item(0, 2)->text(), QStringLiteral("Account Payable"));
    QCOMPARE(lines->item(1, 6)->text(), QStringLiteral("1"));
    // When the PDF folder is set, the screen is shown and saved as a picture, but only on SQLite.
    const QString dir = qEnvironmentVariable("WARDEX_ACCOUNTS_PDF_DIR");
    if (!dir.isEmpty() && currentEngine() == Engine::SQLite) {
        s.show();
        QApplication::processEvents();
        s.grab().save(dir + QStringLiteral("/supplier-voucher.png"));
    }
    // Without the supplier right nothing is written.
    session().Rights.set(7, Flag::RL, false);
    click(&s, "save");
    QCOMPARE(m_prompt.shown.last().text, QStringLiteral("Permission not granted."));
    session().Rights.grantAll();
    click(&s, "save");
    QCOMPARE(m_prompt.shown.last().text, QStringLiteral("Transaction Saved."));
    // After the save, the balance label shows 900 - 500 = 400, and both rows name supplier 1 as
    // PerID and RSNO.
    QCOMPARE(child<QLabel>(&s, "balance")->text(), QStringLiteral("400"));
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions where LOC = 9 and PerID "
                                  "= 1 and RSNO = 1")),
             2);
}

void TestAccountsLedgers::supplierBalancesFromTheMenu()
{
    supplier(1, QStringLiteral("Medico"));
    purchase(1, 900);
    ScreenRegistry registry;
    registerAccountsScreens(registry);
    // Each of the four accounts screens is registered under its id.
    for (const QString& id : {ScreenId::Expenses, ScreenId::SupplierLedger, ScreenId::BankLedger,
                              ScreenId::SupplierBalances})
        QVERIFY(registry.has(id));
    std::unique_ptr<QWidget> w(registry.create(ScreenId::SupplierBalances, db(), session()));
    // The supplier balances menu entry opens a print preview dialog rather than a ledger screen.
    QVERIFY(qobject_cast<QPrintPreviewDialog*>(w.get()));
}

WARDEX_TEST_MAIN(TestAccountsLedgers)
#include "tst_accounts_ledgers.moc"
