/*
 * Exercises the voucher service and its general voucher screen against a fresh test database for
 * each test function, with every user prompt sent to a scripted prompt so its text, title and
 * field can be read back. Data-driven checks pair a _data table with a body that builds a Voucher
 * from helper lines, then compares the returned problem, the lines kept and the rows written to
 * AccTransactions. Screen tests find widgets by object name, fill and click them, then read
 * labels, table cells and the last recorded prompt. init must run before each test and cleanup
 * after it, because the prompt is installed globally and the database is rebuilt each time.
 */
#include "GeneralVoucherScreen.h"
#include "Ledger.h"
#include "Prompt.h"
#include "TestDatabase.h"
#include "Voucher.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>

using namespace wdx;
using namespace wdx::test;

// The voucher service: line checks, the whole-cent balance at save, one key for all lines, all
// lines or none, and no second save before a reset.
class TestAccountsVoucher : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // A new database per test function keeps row counts such as count(*) = 0 free of earlier
        // saves.
        m_tdb = std::make_unique<TestDatabase>();
        // Reassigning drops the prompts recorded by the previous test, so shown.last() only ever
        // refers to this one.
        m_prompt = ScriptedPrompt();
        // The prompt is installed by address, so m_prompt must stay alive until cleanup uninstalls
        // it.
        Prompt::install(&m_prompt);
    }
    void cleanup()
    {
        // Uninstalled before the database is released, the reverse of the order used in init.
        Prompt::install(nullptr);
        m_tdb.reset();
    }

    void addLineChecks_data();
    void addLineChecks();
    void removeRenumbersAndTotals();
    void saveChecks_data();
    void saveChecks();
    void savedRowsShareOneKey();
    void failureOnTheLastLineLeavesNoRow();
    void noSecondSaveBeforeReset();
    void otherOriginsKeepTheirLineReferences();
    void voucherScreen();
    void voucherScreenRights();

private:
    // Valid only between init and cleanup, while m_tdb holds a database.
    Database& db() { return m_tdb->db(); }
    // Reads the first value of a one-value query as a number, used for row counts.
    qint64 count(const QString& sql) { return db().scalar(sql).toLongLong(); }
    // The padded title lets tests check that it is stored trimmed as "Title"; the default
    // explanation is non-empty so the "-" substitution is not triggered.
    VoucherLine line(int account, double dr, double cr, const QString& text = QStringLiteral("x"))
    {
        VoucherLine l;
        l.AccTID = account;
        l.title = QStringLiteral(" Title ");
        l.explanation = text;
        l.DR = dr;
        l.CR = cr;
        return l;
    }
    std::unique_ptr<TestDatabase> m_tdb;
    ScriptedPrompt m_prompt;
};

namespace {

// A missing name aborts the whole run with qFatal rather than failing just the current test.
template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no %s", name);
    return c;
}

// Matches on item data or on text starting with the id and a space, so 107 selects "107 Cash" but
// not an entry beginning "1070 ".
void choose(QComboBox* box, qint64 id)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toLongLong() == id ||
            box->itemText(i).startsWith(QString::number(id) + ' '))
            return box->setCurrentIndex(i);
    qFatal("no entry %lld", id);
}

// Types one line into the voucher page and presses Add.
void enterLine(QWidget* s, int head, int account, const QString& text, const QString& dr,
               const QString& cr)
{
    choose(child<QComboBox>(s, "mainHead"), head);
    choose(child<QComboBox>(s, "subAccount"), account);
    child<QLineEdit>(s, "explanation")->setText(text);
    child<QLineEdit>(s, "debit")->setText(dr);
    child<QLineEdit>(s, "credit")->setText(cr);
    // The screen disables Add after each accepted line, as voucherScreen checks, so it is
    // re-enabled here before every click.
    child<QPushButton>(s, "add")->setEnabled(true);
    child<QPushButton>(s, "add")->click();
}

} // namespace

// Each row gives one line's account and amounts, then either the expected warning (text, title,
// field to focus) or, with an empty message, the debit expected once stored.
void TestAccountsVoucher::addLineChecks_data()
{
    QTest::addColumn<int>("account");
    QTest::addColumn<double>("dr");
    QTest::addColumn<double>("cr");
    QTest::addColumn<QString>("explanation");
    QTest::addColumn<QString>("message"); // empty: the line is added
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("storedDr");
    const QString accounts = QStringLiteral("Accounts");
    // Account 0 stands for no account chosen; only this refusal carries a different title from the
    // others.
    QTest::newRow("no account") << 0 << 10.0 << 0.0 << "a"
                                << "Please select the appropriate account"
                                << "Software Management System....."
                                << "subAccount" << 0.0;
    QTest::newRow("both zero") << 107 << 0.0 << 0.0 << "a"
                               << "Please enter valid values of Debit and Credit" << accounts
                               << "debit" << 0.0;
    // 0.004 is under one cent, so it is refused like a zero amount.
    QTest::newRow("below a cent") << 107 << 0.004 << 0.0 << "a"
                                  << "Please enter valid values of Debit and Credit" << accounts
                                  << "debit" << 0.0;
    QTest::newRow("negative") << 107 << -5.0 << 0.0 << "a"
                              << "Please enter valid values of Debit and Credit" << accounts
                              << "debit" << 0.0;
    QTest::newRow("both set") << 107 << 10.0 << 5.0 << "a"
                              << "Please enter either in Debit or in Credit" << accounts << "debit"
                              << 0.0;
    // An explanation of spaces alone is accepted and stored as "-".
    QTest::newRow("debit, empty text") << 107 << 12.5 << 0.0 << "  "
                                       << ""
                                       << ""
                                       << "" << 12.5;
    // A third decimal is not refused; the stored debit is expected to come out at two decimals,
    // 0.11.
    QTest::newRow("three decimals") << 107 << 0.105 << 0.0 << "a"
                                    << ""
                                    << ""
                                    << "" << 0.11;
}

void TestAccountsVoucher::addLineChecks()
{
    QFETCH(int, account);
    QFETCH(double, dr);
    QFETCH(double, cr);
    QFETCH(QString, explanation);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, field);
    QFETCH(double, storedDr);
    Voucher v(db(), m_tdb->session(), Loc::Voucher);
    // addLine returns an empty result when the line is accepted and a Problem when it is refused.
    const auto p = v.addLine(line(account, dr, cr, explanation));
    if (message.isEmpty()) {
        QVERIFY(!p);
        QCOMPARE(v.lines().size(), 1);
        QCOMPARE(v.lines().first().DR, storedDr);
        QCOMPARE(v.lines().first().title, QStringLiteral("Title"));
        if (explanation.trimmed().isEmpty())
            QCOMPARE(v.lines().first().explanation, QStringLiteral("-"));
        // Totals are kept in cents, e.g. 12.5 becomes 1250 and 0.11 becomes 11.
        QCOMPARE(v.debitCents(), qRound64(storedDr * 100));
    } else {
        QVERIFY(p);
        QCOMPARE(p->text, message);
        QCOMPARE(p->title, title);
        QCOMPARE(p->field, field);
        QCOMPARE(int(p->icon), int(Problem::Icon::Warning));
        // A refused line leaves the voucher unchanged.
        QVERIFY(v.lines().isEmpty());
    }
}

// Lines are 500 Dr, 300 Cr and 200 Cr; removing index 1 drops the 300 credit, so credits fall from
// 500 to 200 and account 120 moves up to index 1. Index 5 is out of range, so removeLine returns
// false and changes nothing.
void TestAccountsVoucher::removeRenumbersAndTotals()
{
    Voucher v(db(), m_tdb->session(), Loc::Voucher);
    QVERIFY(!v.addLine(line(107, 500, 0)));
    QVERIFY(!v.addLine(line(113, 0, 300)));
    QVERIFY(!v.addLine(line(120, 0, 200)));
    QCOMPARE(v.totalCredit(), 500.0);
    QVERIFY(v.removeLine(1));
    QVERIFY(!v.removeLine(5));
    QCOMPARE(v.lines().size(), 2);
    QCOMPARE(v.lines().at(1).AccTID, 120);
    // lineNumber turns a zero-based index into its label, 1 giving "2.".
    QCOMPARE(Voucher::lineNumber(1), QStringLiteral("2."));
    QCOMPARE(v.totalDebit(), 500.0);
    QCOMPARE(v.totalCredit(), 200.0);
}

void TestAccountsVoucher::saveChecks_data()
{
    QTest::addColumn<QList<double>>("debits");
    QTest::addColumn<QList<double>>("credits");
    QTest::addColumn<QString>("message"); // empty: saved
    const QString invalid =
        QStringLiteral("Transaction is invalid. Credit is not equal to debit. Please re-check.");
    QTest::newRow("500 against 300 + 200") << QList<double>{500} << QList<double>{300, 200} << "";
    QTest::newRow("500 against 499") << QList<double>{500} << QList<double>{499} << invalid;
    QTest::newRow("500 against 499.99") << QList<double>{500} << QList<double>{499.99} << invalid;
    QTest::newRow("0.10 + 0.20 against 0.30")
        << QList<double>{0.10, 0.20} << QList<double>{0.30} << "";
    QTest::newRow("many small amounts")
        << QList<double>{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1} << QList<double>{1.0}
        << "";
    // Credits alone give 0 against 1000 cents and are refused; no lines at all gets a message of
    // its own.
    QTest::newRow("credits only") << QList<double>{} << QList<double>{10} << invalid;
    QTest::newRow("empty") << QList<double>{} << QList<double>{}
                           << "Please enter some transaction to save.";
}

void TestAccountsVoucher::saveChecks()
{
    QFETCH(QList<double>, debits);
    QFETCH(QList<double>, credits);
    QFETCH(QString, message);
    Voucher v(db(), m_tdb->session(), Loc::Voucher);
    // Debits go to account 107 and credits to 101, so each row writes one line per amount.
    for (double d : debits)
        QVERIFY(!v.addLine(line(107, d, 0)));
    for (double c : credits)
        QVERIFY(!v.addLine(line(101, 0, c)));
    const auto p = v.save();
    const qint64 rows = count(QStringLiteral("select count(*) from AccTransactions"));
    if (message.isEmpty()) {
        QVERIFY2(!p, p ? qPrintable(p->text) : "");
        QCOMPARE(rows, qint64(debits.size() + credits.size()));
        // Every row of one save carries the same RNDT key.
        QCOMPARE(count(QStringLiteral("select count(distinct RNDT) from AccTransactions")), 1);
        QVERIFY(v.isSaved());
    } else {
        QVERIFY(p);
        QCOMPARE(p->text, message);
        QCOMPARE(p->field, QStringLiteral("explanation"));
        QCOMPARE(int(p->icon), int(Problem::Icon::Critical));
        QCOMPARE(rows, 0);
        // The voucher stays as it was, to be corrected.
        QCOMPARE(v.lines().size(), debits.size() + credits.size());
        QVERIFY(!v.isSaved());
    }
}

void TestAccountsVoucher::savedRowsShareOneKey()
{
    Voucher v(db(), m_tdb->session(), Loc::Voucher);
    // The number proposed before saving becomes the id of the first saved row.
    const qint64 proposed = v.nextNumber();
    QVERIFY(!v.addLine(line(107, 500, 0, QStringLiteral("Opening cash"))));
    QVERIFY(!v.addLine(line(113, 0, 300)));
    QVERIFY(!v.addLine(line(120, 0, 200)));
    QVERIFY(!v.save());
    QCOMPARE(v.savedIds().size(), 3);
    QCOMPARE(v.savedIds().first(), proposed);
    // The key is twenty upper-case letters or digits and is written as RNDT on every row.
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Z0-9]{20}$")).match(v.savedKey()).hasMatch());
    QSqlQuery q = db().exec(
        QStringLiteral("select AccTID, DR, CR, RNDT, LOC, SnID, RefID, PerID, Acc_pID, TrDate, "
                       "UID, Description from AccTransactions order by TrID"));
    const QList<QList<double>> amounts{{107, 500, 0}, {113, 0, 300}, {120, 0, 200}};
    for (const auto& a : amounts) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), a[0]);
        QCOMPARE(q.value(1).toDouble(), a[1]);
        QCOMPARE(q.value(2).toDouble(), a[2]);
        QCOMPARE(q.value(3).toString(), v.savedKey());
        // For a general voucher LOC, SnID, RefID and PerID are 0, Acc_pID is 1, the date is today
        // and UID is the session's current user.
        QCOMPARE(q.value(4).toInt(), 0);
        QCOMPARE(q.value(5).toInt(), 0);
        QCOMPARE(q.value(6).toInt(), 0);
        QCOMPARE(q.value(7).toInt(), 0);
        QCOMPARE(q.value(8).toInt(), 1);
        QCOMPARE(q.value(9).toDate(), QDate::currentDate());
        QCOMPARE(q.value(10).toInt(), m_tdb->session().CurrentUserId);
    }
    QVERIFY(!q.next());
}

// The third line names account 99999, which the database refuses; save then throws DbError rather
// than returning a problem, and the two rows before it are not kept either.
void TestAccountsVoucher::failureOnTheLastLineLeavesNoRow()
{
    Voucher v(db(), m_tdb->session(), Loc::Voucher);
    QVERIFY(!v.addLine(line(107, 100, 0)));
    QVERIFY(!v.addLine(line(113, 0, 60)));
    QVERIFY(!v.addLine(line(99999, 0, 40))); // no such account: the database refuses the row
    bool threw = false;
    try {
        v.save();
    } catch (const DbError&) {
        threw = true;
    }
    QVERIFY(threw);
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions")), 0);
    QVERIFY(!v.isSaved());
    QCOMPARE(v.lines().size(), 3);
    // Corrected, the same voucher saves.
    QVERIFY(v.removeLine(2));
    QVERIFY(!v.addLine(line(120, 0, 40)));
    QVERIFY(!v.save());
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions")), 3);
}

void TestAccountsVoucher::noSecondSaveBeforeReset()
{
    Voucher v(db(), m_tdb->session(), Loc::Voucher);
    QVERIFY(!v.addLine(line(107, 50, 0)));
    QVERIFY(!v.addLine(line(101, 0, 50)));
    QVERIFY(!v.save());
    const QString first = v.savedKey();
    // A second save without reset returns a problem titled "Saved" and writes nothing, so the
    // count stays at 2.
    const auto again = v.save();
    QVERIFY(again);
    QCOMPARE(again->title, QStringLiteral("Saved"));
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions")), 2);
    // After reset the voucher is empty and the next save gets a new key, bringing the count to 4.
    v.reset();
    QVERIFY(v.lines().isEmpty());
    QVERIFY(!v.addLine(line(107, 70, 0)));
    QVERIFY(!v.addLine(line(101, 0, 70)));
    QVERIFY(!v.save());
    QVERIFY(v.savedKey() != first);
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions")), 4);
}

// For the Expenses origin, PerID, RSNO and CSum set on a line are written as given and LOC holds
// Loc::Expenses; a line without them gets PerID 0 and a null CSum.
void TestAccountsVoucher::otherOriginsKeepTheirLineReferences()
{
    // An expenses voucher: the expense line names its sub account and carries a running sum.
    Voucher v(db(), m_tdb->session(), Loc::Expenses);
    VoucherLine e = line(139, 250, 0);
    e.PerID = 7;
    e.RSNO = 42;
    e.CSum = 1250.5;
    QVERIFY(!v.addLine(e));
    QVERIFY(!v.addLine(line(107, 0, 250)));
    QVERIFY(!v.save());
    QSqlQuery q =
        db().exec(QStringLiteral("select PerID, RSNO, CSum, LOC, SnID from AccTransactions "
                                 "order by TrID"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), 7);
    QCOMPARE(q.value(1).toLongLong(), 42);
    QCOMPARE(q.value(2).toDouble(), 1250.5);
    QCOMPARE(q.value(3).toInt(), Loc::Expenses);
    QCOMPARE(q.value(4).toInt(), 0);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), 0);
    QVERIFY(q.value(2).isNull());
}

void TestAccountsVoucher::voucherScreen()
{
    GeneralVoucherScreen s(db(), m_tdb->session());
    s.resize(1100, 720);
    s.show();
    // A new screen proposes voucher 1, shows a twenty-character key and a debit total of "0".
    QCOMPARE(child<QLabel>(&s, "voucherNo")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLabel>(&s, "voucherKey")->text().size(), 20);
    QCOMPARE(child<QLabel>(&s, "totalDebit")->text(), QStringLiteral("0"));

    // No sub account chosen yet.
    child<QPushButton>(&s, "add")->click();
    QCOMPARE(m_prompt.shown.last().text, QStringLiteral("Please select the appropriate account"));

    enterLine(&s, 1, 107, QStringLiteral("Opening cash in hand"), "500", "0");
    // Add is disabled after an accepted line until the next entry.
    QVERIFY(!child<QPushButton>(&s, "add")->isEnabled());
    enterLine(&s, 3, 101, QString(), "0", "300");
    enterLine(&s, 4, 113, QStringLiteral("Fees of last year"), "0", "199.99");
    auto* lines = child<QTableWidget>(&s, "lines");
    QCOMPARE(lines->rowCount(), 3);
    QCOMPARE(lines->item(2, 0)->text(), QStringLiteral("3."));
    // Row 1 was entered with no explanation, so column 3 shows "-".
    QCOMPARE(lines->item(1, 3)->text(), QStringLiteral("-"));
    // Credits 300 + 199.99 make 499.99 against a debit of 500, so the save below is refused.
    QCOMPARE(child<QLabel>(&s, "totalCredit")->text(), QStringLiteral("499.99"));

    // Refused: the voucher stays on screen for the correction.
    child<QPushButton>(&s, "save")->click();
    QCOMPARE(m_prompt.shown.last().title, QStringLiteral("Invalid"));
    QCOMPARE(lines->rowCount(), 3);
    // Both the current cell and the click signal are set, as a user's click would, before Remove
    // acts on row 2.
    lines->setCurrentCell(2, 0);
    emit lines->cellClicked(2, 0);
    child<QPushButton>(&s, "remove")->click();
    QCOMPARE(lines->rowCount(), 2);
    enterLine(&s, 4, 113, QStringLiteral("Fees of last year"), "0", "200");
    // Credits are now 300 + 200, shown with two decimals as "500.00".
    QCOMPARE(child<QLabel>(&s, "totalCredit")->text(), QStringLiteral("500.00"));
    const QString dir = qEnvironmentVariable("WARDEX_ACCOUNTS_PDF_DIR");
    // A screenshot is written only when the environment variable names a directory and the engine
    // is SQLite.
    if (!dir.isEmpty() && currentEngine() == Engine::SQLite)
        s.grab().save(dir + QStringLiteral("/general-voucher.png"));

    child<QPushButton>(&s, "save")->click();
    QCOMPARE(m_prompt.shown.last().text, QStringLiteral("Transaction Saved."));
    QCOMPARE(m_prompt.shown.last().title, QStringLiteral("Saved"));
    // After a save the Save button stays disabled until Reset, and the transactions view lists the
    // three new rows.
    QVERIFY(!child<QPushButton>(&s, "save")->isEnabled());
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions")), 3);
    QCOMPARE(child<QTableView>(&s, "transactions")->model()->rowCount(), 3);

    child<QPushButton>(&s, "reset")->click();
    QVERIFY(child<QPushButton>(&s, "save")->isEnabled());
    QCOMPARE(lines->rowCount(), 0);
    // The three saved rows move the proposed voucher number from 1 to 4.
    QCOMPARE(child<QLabel>(&s, "voucherNo")->text(), QStringLiteral("4"));
}

void TestAccountsVoucher::voucherScreenRights()
{
    // With no rights, Save, showList and Report each answer "Permission not granted." and nothing
    // is written.
    m_tdb->session().Rights.clear();
    GeneralVoucherScreen s(db(), m_tdb->session());
    enterLine(&s, 1, 107, QStringLiteral("x"), "5", "0");
    enterLine(&s, 3, 101, QStringLiteral("x"), "0", "5");
    for (const char* command : {"save", "showList", "report"}) {
        child<QPushButton>(&s, command)->click();
        QCOMPARE(m_prompt.shown.last().text, QStringLiteral("Permission not granted."));
    }
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions")), 0);
}

WARDEX_TEST_MAIN(TestAccountsVoucher)
#include "tst_accounts_voucher.moc"
