#include "CommonSchema.h"

#include "Clock.h"
#include "Database.h"
#include "DatabaseIdentity.h"

#include <QDate>
#include <QTime>

namespace wdx {

namespace {

void seedConfiguration(Database& db)
{
    for (int sno = 1; sno <= 26; ++sno)
        db.exec(QStringLiteral("insert into Info (SNO, CHK) values (?, 0)"), {sno});
    db.exec(QStringLiteral("update Info set DES = 'Logo' where SNO = 1"));
    // Prescriptions take medicine names from the general list until the options say otherwise.
    db.exec(QStringLiteral("update Info set Valu = '2' where SNO = 24"));
    db.exec(QStringLiteral("update Info set Valu = '0' where SNO = 21"));
    db.exec(QStringLiteral("update Info set Valu = 'Sunday' where SNO = 23"));
    db.exec(QStringLiteral("update Info set DES = 'Data Bakup Location' where SNO = 20"));
    // Item codes are typed, not proposed, until the item card says otherwise.
    db.exec(QStringLiteral("update Info set Valu2 = 0 where SNO = 9"));
    // A fresh database needs none of the one-time updates of older databases.
    db.exec(QStringLiteral("update Info set Valu2 = 3 where SNO = 26"));

    for (int sno = 1; sno <= 9; ++sno)
        db.exec(QStringLiteral("insert into DefOptions (SNO, Valu1, Valu2) values (?, 0, '0')"),
                {sno});
    db.exec(QStringLiteral("update DefOptions set Valu1 = 1 where SNO in (1, 4, 5, 6, 7, 8)"));
    db.exec(
        QStringLiteral("update DefOptions set Rem2 = 'Print Lab Receipt Directly' where SNO = 5"));
    db.exec(QStringLiteral(
        "update DefOptions set Rem2 = 'Print Spl Diagnostics Receipt Directly' where SNO = 6"));
    db.exec(
        QStringLiteral("update DefOptions set Rem2 = 'Print Lab Report Heading' where SNO = 7"));
    db.exec(QStringLiteral("update DefOptions set Rem2 = 'Print Invoice Directly' where SNO = 8"));
    db.exec(QStringLiteral("update DefOptions set Rem2 = 'Print S.Ret Directly' where SNO = 9"));
    // The stock points of the options screen: number, five blanks, name.
    db.exec(QStringLiteral("update DefOptions set Valu2 = '2     Laboratory' where SNO = 2"));
    db.exec(QStringLiteral("update DefOptions set Valu2 = '1     Pharmacy' where SNO = 3"));
    db.exec(QStringLiteral("update DefOptions set Valu2 = '3     Lab Collection' where SNO = 4"));
}

void seedLedger(Database& db)
{
    const QDate today = Clock::today();
    // Period 1 is open for the year the database is made in; no screen opens another.
    db.exec(QStringLiteral("insert into AccPeriod (ACC_PID, Stat, PFrom, Pto) values (1, 1, ?, ?)"),
            {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)});
    // Every counter starts with an open first session, so no cash row is ever posted with
    // session 0.
    const QStringList names = {QStringLiteral("Receiption"), QStringLiteral("Patient Admission"),
                               QStringLiteral("Lab Receiption"), QStringLiteral("Pharmacy")};
    const QString now = Clock::now().toString(QStringLiteral("HH:mm:ss"));
    for (int sec = 1; sec <= 4; ++sec)
        db.exec(QStringLiteral("insert into AccSessions (SNID, SecID, SecName, StDate, StTime, "
                               "Cash, CashRec, Act, UID) values (1, ?, ?, ?, ?, 0, 0, 1, 0)"),
                {sec, names.at(sec - 1), today, now});
}

void seed(Database& db)
{
    seedConfiguration(db);
    seedLedger(db);
    ensureDatabaseIdentity(db);
}

} // namespace

SchemaPart commonSchema()
{
    SchemaPart p;
    p.module = QStringLiteral("common");
    p.tables = {
        QStringLiteral("CREATE TABLE SchemaVersion ("
                       " Version INTEGER NOT NULL PRIMARY KEY,"
                       " AppliedOn {TEXT})"),
        // One row: the database's own id (DatabaseIdentity.h).
        QStringLiteral("CREATE TABLE DatabaseIdentity ("
                       " ID {TEXT} NOT NULL PRIMARY KEY)"),
        QStringLiteral("CREATE TABLE Info ("
                       " SNO INTEGER NOT NULL PRIMARY KEY,"
                       " DES {TEXT},"
                       " Valu {TEXT},"
                       " Valu1 {TEXT},"
                       " Valu2 DOUBLE PRECISION,"
                       " CHK SMALLINT NOT NULL DEFAULT 0,"
                       " Picture {BLOB},"
                       " FileLength BIGINT)"),
        QStringLiteral("CREATE TABLE DefOptions ("
                       " SNO INTEGER NOT NULL PRIMARY KEY,"
                       " Valu1 DOUBLE PRECISION,"
                       " Valu2 {TEXT},"
                       " Rem2 {TEXT})"),
        // The ledger: one row per posting to one account. The account must exist; the
        // contra account (RefID) is 0 on unpaired rows, so it carries no reference.
        QStringLiteral("CREATE TABLE AccTransactions ("
                       " TrID {ID},"
                       " Acc_pID INTEGER NOT NULL DEFAULT 1,"
                       " AccTID INTEGER NOT NULL REFERENCES AccTitles(AccTID),"
                       " RefID INTEGER NOT NULL DEFAULT 0,"
                       " PerID BIGINT NOT NULL DEFAULT 0,"
                       " RNDT {TEXT} NOT NULL DEFAULT '0',"
                       " TmpRNDT {TEXT},"
                       " LOC SMALLINT NOT NULL,"
                       " TrDate DATE NOT NULL,"
                       " TrTime {TEXT},"
                       " Description {TEXT},"
                       " DR {MONEY} NOT NULL DEFAULT 0,"
                       " CR {MONEY} NOT NULL DEFAULT 0,"
                       " RSNO BIGINT NOT NULL DEFAULT 0,"
                       " UID INTEGER NOT NULL DEFAULT 0,"
                       " PRNo {TEXT},"
                       " SnID INTEGER NOT NULL DEFAULT 0,"
                       " CSum {MONEY},"
                       " PID INTEGER)"),
        QStringLiteral("CREATE TABLE AccPeriod ("
                       " ACC_PID INTEGER NOT NULL PRIMARY KEY,"
                       " Stat SMALLINT NOT NULL DEFAULT 0,"
                       " PFrom DATE,"
                       " Pto DATE)"),
        // A session is (SecID, SNID): session numbers are counted per counter.
        QStringLiteral("CREATE TABLE AccSessions ("
                       " SNID INTEGER NOT NULL,"
                       " SecID SMALLINT NOT NULL,"
                       " SecName {TEXT},"
                       " StDate DATE,"
                       " StTime {TEXT},"
                       " ClDate DATE,"
                       " ClTime {TEXT},"
                       " DepName {TEXT},"
                       " RecName {TEXT},"
                       " Cash {MONEY} NOT NULL DEFAULT 0,"
                       " CashRec {MONEY} NOT NULL DEFAULT 0,"
                       " Act SMALLINT NOT NULL DEFAULT 1,"
                       " UID INTEGER NOT NULL DEFAULT 0,"
                       " PRIMARY KEY (SecID, SNID))"),
        // A user lists each printer once; SNO is renumbered after every change, so it is not
        // part of the key.
        QStringLiteral("CREATE TABLE DefaultPrinter ("
                       " SNO INTEGER NOT NULL,"
                       " PrinterName {TEXT} NOT NULL,"
                       " Def SMALLINT NOT NULL DEFAULT 0,"
                       " UID INTEGER NOT NULL,"
                       " PRIMARY KEY (UID, PrinterName))"),
        // Statement work rows of one workstation (expense, bank and supplier statements) and
        // the PR numbers of the reception fee repair. SNO is the statement's line number,
        // written by the statement itself; LineID only keeps rows apart.
        QStringLiteral("CREATE TABLE General ("
                       " LineID {ID},"
                       " SNO INTEGER,"
                       " Dat DATE,"
                       " Details {TEXT},"
                       " A1 {TEXT},"
                       " A2 {MONEY},"
                       " B2 {MONEY},"
                       " C1 {TEXT},"
                       " CompN {TEXT},"
                       " PRNO {TEXT})"),
        // Report work rows of one user: FlagID 0 the consultant summary, 1 and 2 the stock
        // positions.
        QStringLiteral("CREATE TABLE GenSummary ("
                       " LineID {ID},"
                       " ID INTEGER,"
                       " Dat DATE,"
                       " Details {TEXT},"
                       " NBR {TEXT},"
                       " A1 {TEXT},"
                       " A2 DOUBLE PRECISION,"
                       " B2 DOUBLE PRECISION,"
                       " C2 DOUBLE PRECISION,"
                       " D2 DOUBLE PRECISION,"
                       " Amount {MONEY},"
                       " UID INTEGER NOT NULL,"
                       " FlagID SMALLINT NOT NULL DEFAULT 0)"),
    };
    p.indexes = {
        // The ledger's sums (trial balance, cash book, session cash) read these indexes alone,
        // never the table: each carries the amounts it sums.
        QStringLiteral("CREATE INDEX AccTransactions_Date_Sums ON AccTransactions (TrDate, AccTID, "
                       "DR, CR)"),
        QStringLiteral("CREATE INDEX AccTransactions_Acc_Date_Sums ON AccTransactions (AccTID, "
                       "TrDate, DR, CR)"),
        QStringLiteral("CREATE INDEX AccTransactions_Acc_Session_Sums ON AccTransactions (AccTID, "
                       "SnID, LOC, DR, CR)"),
        QStringLiteral("CREATE INDEX AccTransactions_Acc_Per ON AccTransactions (AccTID, PerID)"),
        QStringLiteral("CREATE INDEX AccTransactions_Loc_Session ON AccTransactions (LOC, SnID)"),
        QStringLiteral("CREATE INDEX AccTransactions_RNDT ON AccTransactions (RNDT)"),
        QStringLiteral("CREATE INDEX AccTransactions_TmpRNDT ON AccTransactions (TmpRNDT)"),
        QStringLiteral("CREATE INDEX AccTransactions_PRNo ON AccTransactions (PRNo, LOC)"),
        QStringLiteral("CREATE INDEX AccTransactions_RefID ON AccTransactions (RefID)"),
        // Exactly one open session per counter.
        QStringLiteral("CREATE UNIQUE INDEX AccSessions_Open ON AccSessions (SecID) WHERE Act = 1"),
        QStringLiteral("CREATE UNIQUE INDEX AccPeriod_Open ON AccPeriod (Stat) WHERE Stat = 1"),
        QStringLiteral("CREATE INDEX General_CompN ON General (CompN, SNO)"),
        QStringLiteral("CREATE INDEX GenSummary_User ON GenSummary (UID, FlagID, ID)"),
    };
    p.seed = seed;
    return p;
}

void coverLedgerIndexes(Database& db)
{
    for (const char* name : {"AccTransactions_TrDate", "AccTransactions_Acc_Date"})
        db.exec(QStringLiteral("DROP INDEX IF EXISTS ") + QString::fromLatin1(name));
}

} // namespace wdx
