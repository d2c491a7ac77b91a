/*
 * Qt Test cases that run ChartOfAccountsService and ChargeItemsService on both database engines,
 * then their reports and the AccountHeadsScreen and ManageExpensesScreen widgets. Every test
 * builds its own TestDatabase, and most start from the seeded chart. Service calls return an
 * optional Problem: empty means the step went through, otherwise its text, title, field and icon
 * are compared with what the user would see. The helpers postToLedger, column and addCharges add
 * ledger rows, read one column of a ListQuery and add a fixed set of charge items that later
 * numbers depend on. Screen dialogs go through the ScriptedPrompt installed in init, which answers
 * from a queue and records what was asked and shown.
 */
#include "AccountHeadsScreen.h"
#include "AccountsScreens.h"
#include "ChargeItems.h"
#include "ChargesScreens.h"
#include "ChartOfAccounts.h"
#include "GridModel.h"
#include "Prompt.h"
#include "ReportFixture.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "ScreenRegistry.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>

using namespace wdx;
using namespace wdx::test;

// The chart of accounts with its sections, and the priced charge items of the revenue accounts
// (sub accounts and general charges): services on both engines, reports, and the screens.
class TestAccountsMasters : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test, so each one starts with an empty answer queue and empty records, and
    // Prompt calls made by screens reach m_prompt.
    void init()
    {
        // Assigning a default ScriptedPrompt drops queued answers and earlier asked/shown entries.
        // With no answers queued, a question counts as No, which accountHeadsScreen relies on for
        // its first save.
        m_prompt = ScriptedPrompt();
        Prompt::install(&m_prompt);
    }
    // Uninstalls the prompt after each test so nothing later is answered through this object.
    void cleanup() { Prompt::install(nullptr); }

    void registrationCoversTheThreeScreens();
    void newAccountIsAddedAndFoundAgain();
    void accountChecks_data();
    void accountChecks();
    void fixedAccountChangesOnlyItsDefault();
    void deleteAccount_data();
    void deleteAccount();
    void sectionsAttachAndDetach();
    void chargeItemsNumberedOverTheWholeList();
    void chargeItemChecks_data();
    void chargeItemChecks();
    void deleteChargeItem();
    void chargesReports_data();
    void chargesReports();
    void accountHeadsScreen();
    void manageExpensesScreen();
    void accountHeadsScreenShot();

private:
    // The prompt the screens talk to: tests queue answers in it and read back the questions asked
    // and messages shown.
    ScriptedPrompt m_prompt;
};

namespace {

// Writes one debit of 100 dated 1 Mar 2025 for the account at LOC 3. A non-zero rsno ties the row
// to a charge item number, which is how deleteChargeItem makes an item count as billed. Deletion
// checks treat the account or item as in use once such a row exists.
void postToLedger(Database& db, qint64 account, qint64 rsno = 0)
{
    db.exec(QStringLiteral("insert into AccTransactions (AccTID, LOC, TrDate, DR, RSNO) values "
                           "(?, 3, ?, 100, ?)"),
            {account, QDate(2025, 3, 1), rsno});
}

// Runs the query with its parameters and collects column c of every row as qint64, in the order
// the query returns them. Tests compare these lists directly, so they check both membership and
// order. No rows gives an empty list.
QList<qint64> column(Database& db, const ListQuery& q, int c)
{
    QList<qint64> values;
    QSqlQuery r = db.exec(q.sql, q.params);
    while (r.next())
        values << r.value(c).toLongLong();
    return values;
}

// A few general charges on three pages and sub accounts of both accounts.
void addCharges(TestDatabase& t)
{
    // The two services write to separate tables, GenExpenses and SubAccounts, and each numbers its
    // rows over the whole table. Saving with loaded number 0 adds a new item, so general items get
    // 1 to 5 and sub accounts 1 to 4 in list order. Later tests rely on this: account 117 holds
    // items 3 and 4, account 128 item 5, account 123 items 1 and 2.
    ChargeItemsService general(t.db(), t.session(), ChargeList::GeneralCharges);
    ChargeItemsService sub(t.db(), t.session(), ChargeList::SubAccounts);
    const QList<ChargeItem> items = {
        {127, 0, "Admission file charges", "300", false},
        {127, 0, "Nursing care (per day)", "800", true},
        {117, 0, "Minor surgery", "5000", true},
        {117, 0, "Major surgery", "35000", true},
        {128, 0, "Normal delivery", "12000", false},
    };
    // The loop copies each item because save may write the assigned number back. A failed QVERIFY
    // returns from this helper only, but the calling test is already marked failed.
    for (ChargeItem i : items)
        QVERIFY(!general.save(i, 0));
    const QList<ChargeItem> subs = {
        {123, 0, "X-Ray chest PA", "900", false},
        {123, 0, "X-Ray knee AP/Lat", "1200", false},
        {124, 0, "Ultrasound abdomen", "2500", false},
        {124, 0, "Children's echo", "4000", false},
    };
    for (ChargeItem i : subs)
        QVERIFY(!sub.save(i, 0));
}

} // namespace

// Each id must create a widget whose window title matches the caption exactly.
void TestAccountsMasters::registrationCoversTheThreeScreens()
{
    ScreenRegistry registry;
    registerAccountsScreens(registry);
    TestDatabase t;
    const QList<QPair<QString, QString>> screens = {{ScreenId::ChartOfAccounts, "Account Heads"},
                                                    {ScreenId::SubAccounts, "Manage Sub Accouts"},
                                                    {ScreenId::GeneralCharges, "Manage Expenses"}};
    for (const auto& [id, caption] : screens) {
        // The unique_ptr deletes each screen at the end of its iteration. QVERIFY2 prints the id
        // when create returns null.
        std::unique_ptr<QWidget> w(registry.create(id, t.db(), t.session()));
        QVERIFY2(w, qPrintable(id));
        QCOMPARE(w->windowTitle(), caption);
    }
}

void TestAccountsMasters::newAccountIsAddedAndFoundAgain()
{
    TestDatabase t;
    ChartOfAccountsService s(t.db(), t.session());
    // The seeded chart ends at 140.
    QCOMPARE(s.proposedNumber(), 141);
    // The title has leading and trailing spaces and an apostrophe. The stored title is trimmed,
    // and the lookup by exact title shows the quote survived the SQL. An empty type is stored as
    // "." and an empty default as 0.
    AccountTitle a{141, 4, QStringLiteral(" Dr. O'Brien's Clinic Fee "), QString(), QString()};
    QVERIFY(!s.save(a, 0));
    QCOMPARE(a.id, 141);
    const auto stored = s.load(141);
    QVERIFY(stored);
    QCOMPARE(stored->title, QStringLiteral("Dr. O'Brien's Clinic Fee"));
    QCOMPARE(stored->type, QStringLiteral("."));
    QCOMPARE(stored->defaultValue, 0.0);
    QCOMPARE(stored->head, 4);
    QVERIFY(!stored->fixed);
    QCOMPARE(LookupValue(t.db(), "AccTitles", "AccTID", "account_title = ?",
                         {QStringLiteral("Dr. O'Brien's Clinic Fee")})
                 .toInt(),
             141);

    // Another new account typed under a taken number gets the next one; 141 is untouched.
    AccountTitle clash{141, 5, QStringLiteral("Laundry"), QStringLiteral("Cash"),
                       QStringLiteral("250")};
    // Saved as new (loaded number 0) under the taken 141, the account moves to the next free
    // number and save writes 142 back into clash.id.
    QVERIFY(!s.save(clash, 0));
    QCOMPARE(clash.id, 142);
    QCOMPARE(s.load(141)->title, QStringLiteral("Dr. O'Brien's Clinic Fee"));
    QCOMPARE(s.load(142)->defaultValue, 250.0);

    // The loaded account is changed in place and keeps its head.
    AccountTitle edit{142, 1, QStringLiteral("Laundry & Linen"), QStringLiteral("Cash"),
                      QStringLiteral("300")};
    // With 142 as the loaded number, the row is updated in place. The head passed in (1) is
    // ignored and stays 5, and the count of non-fixed accounts stays at the two added here.
    QVERIFY(!s.save(edit, 142));
    QCOMPARE(s.load(142)->title, QStringLiteral("Laundry & Linen"));
    QCOMPARE(s.load(142)->head, 5);
    QCOMPARE(CountRecords(t.db(), "AccTitles", "isfix = 0"), 2);

    // Without the default-value right the amount stays as stored.
    t.session().Rights.set(AccountsRights::Section, Flag::RA, false);
    AccountTitle noRight{142, 5, QStringLiteral("Laundry & Linen"), QStringLiteral("Cash"),
                         QStringLiteral("999")};
    QVERIFY(!s.save(noRight, 142));
    QCOMPARE(s.load(142)->defaultValue, 300.0);
}

// Each row makes save refuse with a Critical problem. The field column names the widget the screen
// focuses: a zero id, a zero head, or a title of spaces only.
void TestAccountsMasters::accountChecks_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<qint64>("head");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    QTest::newRow("no title id") << qint64(0) << qint64(4) << "X"
                                 << "Title ID is missing."
                                 << "ID"
                                 << "titleId";
    QTest::newRow("no main head") << qint64(141) << qint64(0) << "X"
                                  << "Main Account is not available."
                                  << "Main Account"
                                  << "mainHead";
    QTest::newRow("no sub head") << qint64(141) << qint64(4) << "   "
                                 << "Enter Sub Account Name please."
                                 << "Acc Name"
                                 << "subHead";
}

void TestAccountsMasters::accountChecks()
{
    QFETCH(qint64, id);
    QFETCH(qint64, head);
    QFETCH(QString, title);
    TestDatabase t;
    ChartOfAccountsService s(t.db(), t.session());
    // Saved as new (loaded 0), so the checks run before any number is proposed or taken.
    AccountTitle a{id, head, title, {}, {}};
    const auto p = s.save(a, 0);
    QVERIFY(p);
    QTEST(p->text, "text");
    QTEST(p->title, "caption");
    QTEST(p->field, "field");
    QCOMPARE(p->icon, Problem::Icon::Critical);
    // A refused save writes no non-fixed account.
    QCOMPARE(CountRecords(t.db(), "AccTitles", "isfix = 0"), 0);
}

void TestAccountsMasters::fixedAccountChangesOnlyItsDefault()
{
    TestDatabase t;
    ChartOfAccountsService s(t.db(), t.session());
    // Account 107 comes from the seed and is marked fixed.
    const auto cash = s.load(107);
    QVERIFY(cash && cash->fixed);
    AccountTitle a{107, 5, QStringLiteral("Petty cash"), QStringLiteral("Misc"),
                   QStringLiteral("75")};
    // Saving a fixed account accepts the call but keeps its title, type and head. Only the default
    // value (75) is written.
    QVERIFY(!s.save(a, 107));
    const auto after = s.load(107);
    QCOMPARE(after->title, cash->title);
    QCOMPARE(after->type, cash->type);
    QCOMPARE(after->head, cash->head);
    QCOMPARE(after->defaultValue, 75.0);
    QVERIFY(after->fixed);
}

// The what column picks the setup in deleteAccount. The free row has empty text and caption
// because no problem is expected.
void TestAccountsMasters::deleteAccount_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    const QString inUse = "This account title is in use. cannot delete it.";
    QTest::newRow("unknown account") << "unknown"
                                     << "Account record is not present."
                                     << "Account";
    QTest::newRow("posted in the ledger") << "ledger" << inUse << "Accounts";
    QTest::newRow("fixed account") << "fixed" << inUse << "Accounts";
    QTest::newRow("with charge items") << "items" << inUse << "Accounts";
    QTest::newRow("free account") << "free" << QString() << QString();
}

void TestAccountsMasters::deleteAccount()
{
    QFETCH(QString, what);
    TestDatabase t;
    ChartOfAccountsService s(t.db(), t.session());
    // Account 141 is added and put in sections 1 and 2. The free case can then show both
    // memberships removed, and every refused case shows both kept.
    AccountTitle a{141, 4, QStringLiteral("Physiotherapy"), {}, QStringLiteral("500")};
    QVERIFY(!s.save(a, 0));
    QVERIFY(!s.attach(1, {141}));
    QVERIFY(!s.attach(2, {141}));
    if (what == "ledger")
        postToLedger(t.db(), 141);
    if (what == "items")
        t.db().exec("insert into GenExpenses (AccTID, SNO, ExpName, Amount, EDT) values (141, 1, "
                    "'Session', 400, 0)");
    // unknown uses 999, which the seeded chart does not reach; fixed uses seeded 107; every other
    // case uses the new 141.
    const qint64 id = what == "unknown" ? 999 : what == "fixed" ? 107 : 141;

    // For items only remove is checked. checkRemove is compared with remove in the other refused
    // cases, and must pass in the free case.
    const auto check = what == "items" ? std::nullopt : s.checkRemove(id);
    const auto removal = s.remove(id);
    if (what == "free") {
        QVERIFY(!check);
        QVERIFY(!removal);
        QVERIFY(!s.load(141));
        // Its section memberships went with it.
        QCOMPARE(CountRecords(t.db(), "Account_Sections", "ACTNo = 141"), 0);
        return;
    }
    // Every case except free must be refused by remove, with the expected text and caption, and
    // leave both accounts and both memberships in place.
    QVERIFY(removal);
    QTEST(removal->text, "text");
    QTEST(removal->title, "caption");
    if (what != "items") {
        QVERIFY(check);
        QCOMPARE(check->text, removal->text);
    }
    QVERIFY(s.load(107));
    QVERIFY(s.load(141));
    QCOMPARE(CountRecords(t.db(), "Account_Sections", "ACTNo = 141"), 2);
}

void TestAccountsMasters::sectionsAttachAndDetach()
{
    TestDatabase t;
    ChartOfAccountsService s(t.db(), t.session());
    // Counts every account, fixed ones included, as the baseline for the section lists.
    const qint64 all = CountRecords(t.db(), "AccTitles", {});
    // With nothing attached, every account is offered.
    QVERIFY(!s.detachAll(7));
    // otherAccountsQuery lists accounts not in the section, with the account id in column 2.
    // sectionAccountsQuery lists members, with the id in column 1.
    QCOMPARE(column(t.db(), ChartOfAccountsService::otherAccountsQuery(7, {}), 2).size(), all);
    QCOMPARE(column(t.db(), ChartOfAccountsService::sectionAccountsQuery(7), 1).size(), 0);

    // The search matches titles that begin with the text.
    AccountTitle a{s.proposedNumber(), 4, QStringLiteral("X-Ray (portable)"), {}, {}};
    QVERIFY(!s.save(a, 0));
    QCOMPARE(column(t.db(), ChartOfAccountsService::otherAccountsQuery(7, "x-ray"), 2),
             QList<qint64>({123, a.id}));
    // The search is a case-insensitive prefix match: "x-ray" finds 123 and the new account, while
    // "ray", inside a title, finds nothing.
    QCOMPARE(column(t.db(), ChartOfAccountsService::otherAccountsQuery(7, "ray"), 2).size(), 0);

    QVERIFY(!s.attach(7, {123, 124}));
    QVERIFY(!s.attach(7, {123})); // attached once only
    QCOMPARE(column(t.db(), ChartOfAccountsService::sectionAccountsQuery(7), 1),
             QList<qint64>({123, 124}));
    // One account was added and two attached, so the other list has all + 1 − 2 entries. Attaching
    // 123 again added no second row.
    QCOMPARE(column(t.db(), ChartOfAccountsService::otherAccountsQuery(7, {}), 2).size(),
             all + 1 - 2);

    // "Attach all" takes what is listed under the search.
    QVERIFY(!s.attachAll(7, "x-ray"));
    QCOMPARE(column(t.db(), ChartOfAccountsService::sectionAccountsQuery(7), 1),
             QList<qint64>({123, 124, a.id}));
    QVERIFY(!s.detach(7, 124));
    QCOMPARE(column(t.db(), ChartOfAccountsService::sectionAccountsQuery(7), 1),
             QList<qint64>({123, a.id}));
    QVERIFY(!s.attachAll(7, {}));
    // With an empty search every remaining account is attached, so the section holds all + 1 rows.
    QCOMPARE(CountRecords(t.db(), "Account_Sections", "SecID = 7"), all + 1);

    // The all-at-once commands need the delete right, the single ones the save right.
    t.session().Rights.set(AccountsRights::Section, Flag::Rdlt, false);
    QCOMPARE(s.detachAll(7)->text, QStringLiteral("Permission not granted."));
    QVERIFY(!s.detach(7, 107));
    t.session().Rights.set(AccountsRights::Section, Flag::RSav, false);
    QVERIFY(s.attach(7, {107}));
    QCOMPARE(CountRecords(t.db(), "Account_Sections", "SecID = 7"), all);
}

void TestAccountsMasters::chargeItemsNumberedOverTheWholeList()
{
    TestDatabase t;
    addCharges(t);
    ChargeItemsService general(t.db(), t.session(), ChargeList::GeneralCharges);
    // A new item gets the next number of the whole table, whichever page it is on.
    QCOMPARE(column(t.db(), general.itemsQuery(117), 1), QList<qint64>({3, 4}));
    QCOMPARE(column(t.db(), general.itemsQuery(128), 1), QList<qint64>({5}));
    QCOMPARE(general.proposedNumber(), 6);
    ChargeItem opd{119, 2, QStringLiteral("OPD file"), QStringLiteral("100"), false};
    // The item says 2, but with loaded number 0 it is saved as new and gets 6. Item 2 keeps its
    // name.
    QVERIFY(!general.save(opd, 0)); // the number shown is only a proposal
    QCOMPARE(opd.sno, 6);
    QCOMPARE(LookupValue(t.db(), "GenExpenses", "ExpName", "SNO = 2").toString(),
             QStringLiteral("Nursing care (per day)"));

    // An edited item keeps its number; its price and editable flag change.
    ChargeItem edit{127, 2, QStringLiteral("Nursing care (per day)"), QStringLiteral("950"), false};
    // Loaded number 2 updates the existing row: the price becomes 950, the editable flag 0, and
    // the table keeps six rows.
    QVERIFY(!general.save(edit, 2));
    QCOMPARE(edit.sno, 2);
    QCOMPARE(LookupValue(t.db(), "GenExpenses", "Amount", "SNO = 2").toDouble(), 950.0);
    QCOMPARE(LookupValue(t.db(), "GenExpenses", "EDT", "SNO = 2").toInt(), 0);
    QCOMPARE(CountRecords(t.db(), "GenExpenses", {}), 6);

    // Sub accounts count on their own table; a quoted name is found again.
    ChargeItemsService sub(t.db(), t.session(), ChargeList::SubAccounts);
    // SubAccounts holds four items, so its own next number is 5. The apostrophe in the name is
    // stored and found again.
    QCOMPARE(sub.proposedNumber(), 5);
    QCOMPARE(LookupValue(t.db(), "SubAccounts", "SNO", "ExpName = ?",
                         {QStringLiteral("Children's echo")})
                 .toInt(),
             4);
}

void TestAccountsMasters::chargeItemChecks_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<qint64>("account");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    // ChargeList travels through the data table as an int and is cast back in chargeItemChecks.
    // Texts and captions differ between the two lists for similar faults, so each row states its
    // own.
    const int sub = int(ChargeList::SubAccounts), gen = int(ChargeList::GeneralCharges);
    const QString noHead = "Account head is not available. Please enter correct account head.";
    QTest::newRow("sub: no account") << sub << qint64(0) << "A"
                                     << "5" << noHead << "Accounts";
    QTest::newRow("sub: account without items") << sub << qint64(107) << "A"
                                                << "5" << noHead << "Accounts";
    QTest::newRow("sub: no name") << sub << qint64(123) << " "
                                  << "5"
                                  << "Enter the name please"
                                  << "Account Name";
    QTest::newRow("sub: charges 0") << sub << qint64(123) << "A"
                                    << "0"
                                    << "Enter the Box please"
                                    << "Amount";
    QTest::newRow("general: no name") << gen << qint64(127) << ""
                                      << "5"
                                      << "Enter the Box please"
                                      << "Exp Name";
    QTest::newRow("general: no charges") << gen << qint64(117) << "A"
                                         << ""
                                         << "Enter the Box please"
                                         << "Amount";
}

void TestAccountsMasters::chargeItemChecks()
{
    QFETCH(int, list);
    QFETCH(qint64, account);
    QFETCH(QString, name);
    QFETCH(QString, amount);
    TestDatabase t;
    ChargeItemsService s(t.db(), t.session(), ChargeList(list));
    ChargeItem item{account, 0, name, amount, false};
    const auto p = s.save(item, 0);
    QVERIFY(p);
    QTEST(p->text, "text");
    QTEST(p->title, "caption");
    // No refused save may write to either table.
    QCOMPARE(CountRecords(t.db(), "SubAccounts", {}) + CountRecords(t.db(), "GenExpenses", {}), 0);
}

void TestAccountsMasters::deleteChargeItem()
{
    TestDatabase t;
    addCharges(t);
    for (ChargeList list : {ChargeList::SubAccounts, ChargeList::GeneralCharges}) {
        ChargeItemsService s(t.db(), t.session(), list);
        const qint64 account = list == ChargeList::SubAccounts ? 123 : 117;
        // The billed number is an item of this account: sub account 123 has item 1, general
        // account 117 has item 3. unused is that account's other item (2 or 4). After removing it,
        // only the billed item is listed.
        const qint64 billed = list == ChargeList::SubAccounts ? 1 : 3;
        const qint64 unused = billed + 1;
        postToLedger(t.db(), account, billed);
        // An item of another account under this number is no item of this one.
        QCOMPARE(s.checkRemove(account, 5)->text, QStringLiteral("Enter a valid ExpHead  please"));
        const auto refused = s.remove(account, billed);
        QVERIFY(refused);
        QCOMPARE(refused->text,
                 QStringLiteral(
                     "Exp Head Can not be deleted. Some records are attached to the Exp Head."));
        QCOMPARE(refused->title, QStringLiteral("Exp Head"));
        // The unused item has no ledger row with its number, so removing it succeeds.
        QVERIFY(!s.remove(account, unused));
        QCOMPARE(column(t.db(), s.itemsQuery(account), 1), QList<qint64>({billed}));
    }
    // Without the delete right, the refusal comes before any check of item 5.
    t.session().Rights.set(AccountsRights::Section, Flag::Rdlt, false);
    QCOMPARE(
        ChargeItemsService(t.db(), t.session(), ChargeList::GeneralCharges).remove(128, 5)->title,
        QStringLiteral("User Rights"));
}

void TestAccountsMasters::chargesReports_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<qint64>("account");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("rows");
    // The rows count items per account from addCharges: 124 has two, 127 and 117 two each, 128
    // one, 119 none. The 117 sample shows amounts printed with thousands separators and two
    // decimals.
    QTest::newRow("sub accounts") << int(ChargeList::SubAccounts) << qint64(124)
                                  << "Acc Head : Special Diagnostics"
                                  << "Children's echo" << 2;
    QTest::newRow("admission charges")
        << int(ChargeList::GeneralCharges) << qint64(127) << "Acc Head : Patient Admission Charges"
        << "800.00" << 2;
    QTest::newRow("surgery charges")
        << int(ChargeList::GeneralCharges) << qint64(117) << "Acc Head : Surgery Charges"
        << "35,000.00" << 2;
    QTest::newRow("gynaecology charges")
        << int(ChargeList::GeneralCharges) << qint64(128) << "Acc Head : Gynea Charges"
        << "Normal delivery" << 1;
    QTest::newRow("opd charges") << int(ChargeList::GeneralCharges) << qint64(119)
                                 << "Acc Head : OPD Charges" << QString() << 0;
}

void TestAccountsMasters::chargesReports()
{
    QFETCH(int, list);
    QFETCH(qint64, account);
    QFETCH(QString, sample);
    TestDatabase t;
    addCharges(t);
    // Header fields and a logo are set so the page's heading labels and image element have content
    // to check.
    t.session().HospitalName = QStringLiteral("Green Valley General Hospital");
    t.session().HospitalAddress = QStringLiteral("14 Canal Road, Model Town, Lahore");
    t.session().HospitalPhone = QStringLiteral("Phone: 042-35761234");
    placeLogo(t.session());
    ChargeItemsService s(t.db(), t.session(), ChargeList(list));
    Report r = s.report(account);
    const ListQuery q = s.reportQuery(account);
    // Both true flags ask for the heading and the logo, which Label3, LabelHead, image1 and Label4
    // are then checked against.
    const ReportPages pages = PrepareReport(r, q.sql, q.params, true, true, t.session());
    const ReportPage& page = pages.pages.first();
    QCOMPARE(page.find("Label3")->text, QStringLiteral("GENERAL EXPENSES"));
    QTEST(page.find("LabelHead")->text, "heading");
    QVERIFY(!page.find("image1")->image.isNull());
    QVERIFY(page.find("Label4")->text.startsWith("Date: "));
    QCOMPARE(page.texts(BandKind::ColumnHeadings),
             QStringList({"Code", "AccID", "Name", "Charges"}));
    QTEST(page.detailRows(), "rows");
    if (!sample.isEmpty())
        QVERIFY2(page.texts(BandKind::Detail).contains(sample),
                 qPrintable(page.texts(BandKind::Detail).join('|')));
    // The first column is the item's number, the second its account.
    if (page.detailRows() > 0) {
        const QStringList first = page.texts(BandKind::Detail).mid(0, 2);
        QCOMPARE(first.at(1), QString::number(account));
    }
    const QString dir = qEnvironmentVariable("WARDEX_MASTERS_PDF");
    // A PDF is written only when the variable names a folder, on SQLite and for pages with rows.
    // Each account gets its own file.
    if (!dir.isEmpty() && currentEngine() == Engine::SQLite && page.detailRows() > 0) {
        QDir().mkpath(dir);
        SaveReportPdf(pages, dir + QStringLiteral("/rptCharges-%1.pdf").arg(account));
    }
}

void TestAccountsMasters::accountHeadsScreen()
{
    TestDatabase t;
    AccountHeadsScreen screen(t.db(), t.session());
    screen.show();
    auto* titleId = screen.findChild<QLineEdit*>("titleId");
    auto* mainHead = screen.findChild<QComboBox*>("mainHead");
    // A new form proposes the next number (the seed ends at 140) and selects the head with id 4.
    QCOMPARE(titleId->text(), QStringLiteral("141"));
    QCOMPARE(SelectedId(mainHead), 4); // the fourth head after clearing

    // "No" to the question saves nothing; "Yes" saves.
    screen.findChild<QLineEdit*>("subHead")->setText("Ambulance Charges");
    // No answer is queued, so the save question counts as No and nothing is written. Queuing true
    // makes the second click save 141.
    screen.findChild<QPushButton*>("save")->click();
    QCOMPARE(m_prompt.asked, QStringList({"Do you want to save?"}));
    QVERIFY(!RecordExists(t.db(), "AccTitles", "AccTID", "AccTID = 141"));
    m_prompt.answers = {true};
    screen.findChild<QPushButton*>("save")->click();
    QCOMPARE(LookupValue(t.db(), "AccTitles", "account_title", "AccTID = 141").toString(),
             QStringLiteral("Ambulance Charges"));
    QCOMPARE(screen.findChild<QLineEdit*>("defaultValue")->text(), QStringLiteral("0"));

    // A fixed account loaded by double-click: only its default value can change.
    auto* grid = screen.findChild<QTableView*>("accountsGrid");
    auto* model = qobject_cast<GridModel*>(grid->model());
    int row = -1;
    // Searches the grid for the row whose column 2 is account 113. The last match wins, and -1
    // means none was found.
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->value(r, 2).toInt() == 113)
            row = r;
    QVERIFY(row >= 0);
    grid->selectRow(row);
    screen.editSelected();
    QCOMPARE(screen.loadedId(), 113);
    QVERIFY(!screen.findChild<QLineEdit*>("subHead")->isEnabled());
    QVERIFY(!mainHead->isEnabled());
    QVERIFY(!screen.findChild<QPushButton*>("delete")->isEnabled());
    QVERIFY(screen.findChild<QLineEdit*>("defaultValue")->isEnabled());

    // Deleting an account posted in the ledger is refused before the question.
    screen.findChild<QPushButton*>("clear")->click();
    QVERIFY(screen.findChild<QLineEdit*>("subHead")->isEnabled());
    // Account 141 was saved above. One ledger row makes delete show the in-use message without
    // asking a question, so asked stays empty.
    postToLedger(t.db(), 141);
    titleId->setText("141");
    m_prompt.asked.clear();
    screen.findChild<QPushButton*>("delete")->click();
    QCOMPARE(m_prompt.shown.last().text,
             QStringLiteral("This account title is in use. cannot delete it."));
    QVERIFY(m_prompt.asked.isEmpty());
}

void TestAccountsMasters::manageExpensesScreen()
{
    TestDatabase t;
    addCharges(t);
    ManageExpensesScreen screen(t.db(), t.session());
    // One tab per general account. Page 1 is account 117, and its number field proposes 6, the
    // next over the whole table.
    QCOMPARE(screen.charges()->tabs()->count(), 4);
    ChargesPage* surgery = screen.charges()->page(1);
    QCOMPARE(surgery->findChild<QLineEdit*>("account")->text(),
             QStringLiteral("117      Surgery Charges"));
    QCOMPARE(surgery->findChild<QLineEdit*>("sno")->text(), QStringLiteral("6"));
    QCOMPARE(surgery->findChild<QLineEdit*>("charges")->text(), QStringLiteral("0"));
    auto* grid = surgery->findChild<QTableView*>("grid");
    QCOMPARE(grid->model()->rowCount(), 2);

    // Double-click "Major surgery", change the price: same number, no new row.
    surgery->editRow(grid->model()->index(1, 3));
    QCOMPARE(surgery->loadedSno(), 4);
    QVERIFY(surgery->findChild<QCheckBox*>("editable")->isChecked());
    surgery->findChild<QLineEdit*>("charges")->setText("40000");
    surgery->findChild<QPushButton*>("save")->click();
    // Saving a loaded item shows no message, changes only its amount and adds no row.
    QVERIFY(m_prompt.shown.isEmpty());
    QCOMPARE(LookupValue(t.db(), "GenExpenses", "Amount", "SNO = 4").toDouble(), 40000.0);
    QCOMPARE(CountRecords(t.db(), "GenExpenses", {}), 5);

    // A new OPD item on the last page.
    ChargesPage* opd = screen.charges()->page(3);
    opd->findChild<QLineEdit*>("expName")->setText("Dressing");
    opd->findChild<QLineEdit*>("charges")->setText("150");
    opd->findChild<QPushButton*>("save")->click();
    QCOMPARE(LookupValue(t.db(), "GenExpenses", "AccTID", "ExpName = 'Dressing'").toInt(), 119);

    // Sub accounts: choosing the account refills the list.
    ManageSubAccoutsScreen subs(t.db(), t.session());
    // Choosing account 124 reloads the grid with that account's two sub account items.
    subs.page()->chooseAccount(124);
    QCOMPARE(subs.page()->findChild<QTableView*>("grid")->model()->rowCount(), 2);
}

void TestAccountsMasters::accountHeadsScreenShot()
{
    const QString out = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    // Skipped unless the variable names a folder and the engine is SQLite.
    if (out.isEmpty() || currentEngine() != Engine::SQLite)
        QSKIP("set WARDEX_SCREENSHOTS to a folder to write screenshots");
    TestDatabase t;
    ChartOfAccountsService s(t.db(), t.session());
    for (const char* name : {"Physiotherapy", "Dental Clinic", "Ambulance Service"}) {
        AccountTitle a{s.proposedNumber(), 4, QString::fromLatin1(name), QStringLiteral("OPD"),
                       QStringLiteral("500")};
        // The result is not checked here; these saves only fill the grid for the pictures.
        s.save(a, 0);
    }
    addCharges(t);
    AccountHeadsScreen screen(t.db(), t.session());
    screen.resize(1200, 760);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    auto* grid = screen.findChild<QTableView*>("accountsGrid");
    // Loads grid row 1 into the form before the first picture, then the sections tab is shown for
    // the second.
    grid->selectRow(1);
    screen.editSelected();
    QDir().mkpath(out);
    screen.grab().save(out + "/account-heads.png");
    screen.tabs()->setCurrentIndex(1);
    screen.grab().save(out + "/account-heads-sections.png");
    ManageExpensesScreen expenses(t.db(), t.session());
    expenses.resize(1000, 640);
    expenses.show();
    QVERIFY(QTest::qWaitForWindowExposed(&expenses));
    expenses.charges()->tabs()->setCurrentIndex(1);
    expenses.grab().save(out + "/manage-expenses.png");
}

WARDEX_TEST_MAIN(TestAccountsMasters)
#include "tst_accounts_masters.moc"
