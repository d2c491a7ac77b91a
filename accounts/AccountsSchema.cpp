/*
 * Describes the accounts module's share of the database: the tables, indexes and views, plus a
 * seed routine for the fixed chart of accounts and its sections. accountsSchema only assembles a
 * SchemaPart value holding these statements and a pointer to seed; running them is left to whoever
 * receives it. seed inserts rows in the order the foreign keys need: heads before the titles that
 * reference them, and sections and titles before the Account_Sections rows that join them. The
 * account numbers written here are the same ones the business code posts to directly.
 */
#include "AccountsSchema.h"

#include "Database.h"

namespace wdx {

namespace {

// One fixed account: its number (stored as AccTID), its head number (1 to 5, looked up in seed's
// heads array) and its title.
struct Account {
    int id;
    int head;
    const char* title;
};

// The accounts the business screens post to by number. Each sits under the head that makes the
// trial balance and the balance sheet add up: cash, bank and advances paid are assets; what
// the hospital owes (suppliers, salaries, patients' advances) is a liability.
const Account kAccounts[] = {
    {101, 3, "Capital"},
    {104, 2, "Account Payable"},
    {107, 1, "Cash"},
    {108, 4, "Sales"},
    {113, 4, "Doctor Fee"},
    {117, 4, "Surgery Charges"},
    {119, 4, "OPD Charges"},
    {120, 4, "Laboratory"},
    {122, 4, "Emergency Charges"},
    {123, 4, "X-Ray"},
    {124, 4, "Special Diagnostics"},
    {125, 4, "Operation Theatre Charges"},
    {126, 4, "Other Patient Charges"},
    {127, 4, "Patient Admission Charges"},
    {128, 4, "Gynea Charges"},
    {130, 1, "Bank"},
    {134, 4, "Bed Charges"},
    {135, 2, "Patient Advances"},
    {136, 5, "Purchases"},
    {137, 2, "Salaries Payable"},
    {138, 5, "Salaries"},
    {139, 5, "General Expenses"},
    {140, 1, "Staff Advances"},
};

// Fills a fresh accounts schema; every insert gives its key explicitly, so running it twice on the
// same tables fails on duplicate keys.
void seed(Database& db)
{
    // Head h is heads[h - 1], so head 1 is "Assets" and head 5 is "Expenses"; each head number in
    // kAccounts must lie in 1..5 for the AccHid reference to hold.
    const char* heads[] = {"Assets", "Liabilities", "Capital", "Revenue", "Expenses"};
    for (int h = 1; h <= 5; ++h)
        db.exec(QStringLiteral("insert into AccHeads (AccHID, HeadName) values (?, ?)"),
                {h, QString::fromLatin1(heads[h - 1])});
    // Every seeded title gets Account_Type '.', DefVal 0 and isfix 1; the table's default for
    // isfix is 0, so only titles added later start as 0.
    for (const Account& a : kAccounts)
        db.exec(QStringLiteral("insert into AccTitles (AccTID, AccHid, account_title, "
                               "Account_Type, DefVal, isfix) values (?, ?, ?, '.', 0, 1)"),
                {a.id, a.head, QString::fromLatin1(a.title)});

    // Section numbers are stored exactly as given, so the gaps at 3 and 4 stay as gaps.
    const QList<QPair<int, QString>> sections = {
        {1, QStringLiteral("Receiption")},
        {2, QStringLiteral("Admission and Laboratory")},
        {5, QStringLiteral("Bank")},
        {6, QStringLiteral("Expenses")},
        {7, QStringLiteral("Laboratory Extra Charges")},
    };
    for (const auto& s : sections)
        db.exec(QStringLiteral("insert into Sections (SecID, SectionName) values (?, ?)"),
                {s.first, s.second});
    // Section 1: the reception's fee lines; 2: the laboratory's test account comes first;
    // 5: the bank; 6: the expense account; 7: accounts whose sub accounts are extra lab charges.
    const QList<QPair<int, int>> members = {{1, 113}, {2, 120}, {2, 122}, {2, 125}, {2, 126},
                                            {5, 130}, {6, 139}, {7, 123}, {7, 124}};
    // (SecID, ACTNo) is the primary key of Account_Sections, so a repeated pair would fail; each
    // ACTNo must be a seeded account and each SecID one of the sections above.
    for (const auto& m : members)
        db.exec(QStringLiteral("insert into Account_Sections (SecID, ACTNo) values (?, ?)"),
                {m.first, m.second});
}

} // namespace

// Returns a plain value; nothing touches the database until the caller runs the statements and the
// seed.
SchemaPart accountsSchema()
{
    SchemaPart p;
    p.module = QStringLiteral("accounts");
    // Referenced tables come before the tables that reference them. Deleting a section or an
    // account title also removes its Account_Sections rows through the cascades.
    p.tables = {
        QStringLiteral("CREATE TABLE AccHeads ("
                       " AccHID INTEGER NOT NULL PRIMARY KEY,"
                       " HeadName {TEXT} NOT NULL)"),
        QStringLiteral("CREATE TABLE AccTitles ("
                       " AccTID INTEGER NOT NULL PRIMARY KEY,"
                       " AccHid INTEGER NOT NULL REFERENCES AccHeads(AccHID),"
                       " account_title {TEXT} NOT NULL,"
                       " Account_Type {TEXT} DEFAULT '.',"
                       " DefVal {MONEY} DEFAULT 0,"
                       " isfix SMALLINT NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE Sections ("
                       " SecID INTEGER NOT NULL PRIMARY KEY,"
                       " SectionName {TEXT})"),
        QStringLiteral("CREATE TABLE Account_Sections ("
                       " SecID INTEGER NOT NULL REFERENCES Sections(SecID) ON DELETE CASCADE,"
                       " ACTNo INTEGER NOT NULL REFERENCES AccTitles(AccTID) ON DELETE CASCADE,"
                       " PRIMARY KEY (SecID, ACTNo))"),
        // Sub account numbers run over the whole table, so SNO alone is the key.
        QStringLiteral("CREATE TABLE SubAccounts ("
                       " SNO INTEGER NOT NULL PRIMARY KEY,"
                       " AccTID INTEGER NOT NULL REFERENCES AccTitles(AccTID),"
                       " ExpName {TEXT} NOT NULL,"
                       " Amount {MONEY} NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE GenExpenses ("
                       " SNO INTEGER NOT NULL PRIMARY KEY,"
                       " AccTID INTEGER NOT NULL REFERENCES AccTitles(AccTID),"
                       " ExpName {TEXT} NOT NULL,"
                       " Amount {MONEY} NOT NULL DEFAULT 0,"
                       " EDT SMALLINT NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE ExpHead ("
                       " EHD INTEGER NOT NULL PRIMARY KEY,"
                       " AccTID INTEGER NOT NULL REFERENCES AccTitles(AccTID),"
                       " HName {TEXT} NOT NULL)"),
        QStringLiteral("CREATE TABLE Bank ("
                       " BSNO INTEGER NOT NULL PRIMARY KEY,"
                       " AccTID INTEGER NOT NULL REFERENCES AccTitles(AccTID),"
                       " name {TEXT} NOT NULL,"
                       " Accno {TEXT},"
                       " CONTACT {TEXT},"
                       " byName {TEXT})"),
        // Work tables of BalSheet, one row per account (AccTID 0: the period's result carried
        // into capital).
        QStringLiteral("CREATE TABLE incomestmt ("
                       " AccTID INTEGER NOT NULL PRIMARY KEY,"
                       " AccHID INTEGER NOT NULL,"
                       " Account_Title {TEXT},"
                       " drcr {MONEY} NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE BalanceSheet ("
                       " AccTID INTEGER NOT NULL PRIMARY KEY,"
                       " AccHID INTEGER NOT NULL,"
                       " account_title {TEXT},"
                       " dr {MONEY} NOT NULL DEFAULT 0,"
                       " cr {MONEY} NOT NULL DEFAULT 0)"),
    };
    // One index on the account column of each table that is looked up by account.
    p.indexes = {
        QStringLiteral("CREATE INDEX AccTitles_Head ON AccTitles (AccHid)"),
        QStringLiteral("CREATE INDEX Account_Sections_Account ON Account_Sections (ACTNo)"),
        QStringLiteral("CREATE INDEX SubAccounts_Account ON SubAccounts (AccTID)"),
        QStringLiteral("CREATE INDEX GenExpenses_Account ON GenExpenses (AccTID)"),
        QStringLiteral("CREATE INDEX ExpHead_Account ON ExpHead (AccTID)"),
    };
    // The views rename some columns (AccHID, account_type, Defval, isFix, Edt) for the code that
    // reads them. QAccTitles and QGenExp use left joins, so a row with a missing head or title
    // still appears with a null name. QAcc_Sections uses an inner join, so a membership whose
    // title is gone is dropped.
    p.views = {
        QStringLiteral("CREATE VIEW QAccTitles AS"
                       " SELECT t.AccHid AS AccHID, h.HeadName, t.AccTID, t.account_title,"
                       " t.Account_Type AS account_type, t.DefVal AS Defval, t.isfix AS isFix"
                       " FROM AccTitles t LEFT JOIN AccHeads h ON h.AccHID = t.AccHid"),
        QStringLiteral("CREATE VIEW QAcc_Sections AS"
                       " SELECT t.AccTID, t.account_title AS Account_Title, s.SecID,"
                       " t.AccHid AS AccHID, t.DefVal"
                       " FROM Account_Sections s JOIN AccTitles t ON t.AccTID = s.ACTNo"),
        // Every ledger row with its account, head and user; a row whose account or user is
        // unknown still appears (and counts in the trial balance).
        QStringLiteral("CREATE VIEW QTransactionDetails AS"
                       " SELECT a.TrID, a.Acc_pID, t.AccHid AS AccHID, h.HeadName, a.AccTID,"
                       " t.account_title, t.Account_Type AS account_type, a.RefID, a.PerID,"
                       " a.RNDT, a.TmpRNDT, a.LOC, a.TrDate, a.TrTime, a.Description, a.DR,"
                       " a.CR, a.RSNO, a.UID, u.Name, a.PRNo, a.SnID, a.CSum, a.PID"
                       " FROM AccTransactions a"
                       " LEFT JOIN AccTitles t ON t.AccTID = a.AccTID"
                       " LEFT JOIN AccHeads h ON h.AccHID = t.AccHid"
                       " LEFT JOIN Users u ON u.UID = a.UID"),
        QStringLiteral("CREATE VIEW QGenExp AS"
                       " SELECT g.SNO, g.AccTID, t.account_title, g.ExpName, g.Amount, g.EDT AS Edt"
                       " FROM GenExpenses g LEFT JOIN AccTitles t ON t.AccTID = g.AccTID"),
    };
    // Stores the seed function itself; seeding runs only when the receiver calls it.
    p.seed = seed;
    return p;
}

} // namespace wdx
