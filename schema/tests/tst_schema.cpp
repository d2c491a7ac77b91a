/*
 * Qt Test suite that checks the database schema on the engine chosen for this run: required tables
 * and columns, views that run and return rows, seeded rows, unique keys, cascading deletes,
 * refused deletes and case-insensitive text comparison. Each slot ending in _data builds rows from
 * fixed lists, and the slot with the same name minus that suffix runs once per row and reads the
 * row's values with QFETCH. The listing tests only read two databases that initTestCase builds
 * once, one populated and one left empty. Every constraint test builds its own fresh TestDatabase
 * and fills it with populate, so changes made by one row never reach the next. Expected refusals
 * surface as DbError exceptions thrown by Database::exec.
 */
#include "Database.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace wdx;
using namespace wdx::test;

// The whole database on the engine of this pass: every table, column and view the screens
// read, the keys that stop two workstations from making one document twice, what goes with a
// header and what a document protects, and case-insensitive text.
class TestSchema : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before the first test slot and cleanupTestCase once after
    // the last, so both shared databases exist for every listing row.
    void initTestCase();
    void cleanupTestCase();

    // Each _data slot declares columns whose names must match the QFETCH names in its partner
    // slot, and it adds one newRow per case.
    void tableHasColumns_data();
    void tableHasColumns();
    void viewRunsWithColumns_data();
    void viewRunsWithColumns();
    // seedRowsExist takes no data rows and checks what a newly created database holds before
    // populate adds anything.
    void seedRowsExist();

    void identifyingNumberIsUnique_data();
    void identifyingNumberIsUnique();
    void deletingHeaderRemovesLines_data();
    void deletingHeaderRemovesLines();
    void deletingMasterInUseIsRefused_data();
    void deletingMasterInUseIsRefused();
    void textMatchesCaseInsensitively_data();
    void textMatchesCaseInsensitively();

private:
    // A populated and an empty database read by the schema-listing tests (they only read them).
    std::unique_ptr<TestDatabase> m_shared;
    // m_empty is never populated, so the view check can require that views return nothing on it.
    std::unique_ptr<TestDatabase> m_empty;
};

// Only m_shared gets populate, because viewRunsWithColumns needs at least one row from every view
// on it.
void TestSchema::initTestCase()
{
    m_shared = std::make_unique<TestDatabase>();
    populate(m_shared->db());
    m_empty = std::make_unique<TestDatabase>();
}

// Resetting here destroys both databases after the last slot instead of leaving them until the
// test object itself is destroyed.
void TestSchema::cleanupTestCase()
{
    m_shared.reset();
    m_empty.reset();
}

// Splits a space-separated name list, and SkipEmptyParts drops empty pieces from doubled or
// trailing spaces, so "A  B " gives {"A", "B"} and no empty column name is ever checked.
static QStringList cols(const char* list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void TestSchema::tableHasColumns_data()
{
    // Each row carries a table name and the column names that must exist in that table.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // Entries that continue on a second line depend on compile-time joining of adjacent string
    // literals, so every broken literal ends in a space; without it, "TrTime " "Description" would
    // become the single name "TrTimeDescription".
    const std::pair<const char*, const char*> tables[] = {
        // Configuration, ledger, sessions, printers, shared scratch tables
        {"Info", "SNO DES Valu Valu1 Valu2 CHK Picture FileLength"},
        {"DefOptions", "SNO Valu1 Valu2 Rem2"},
        {"AccTransactions", "TrID Acc_pID AccTID RefID PerID RNDT TmpRNDT LOC TrDate TrTime "
                            "Description DR CR RSNO UID PRNo SnID CSum PID"},
        {"AccPeriod", "ACC_PID Stat PFrom Pto"},
        {"AccSessions", "SNID SecID SecName StDate StTime ClDate ClTime DepName RecName Cash "
                        "CashRec Act UID"},
        {"DefaultPrinter", "SNO PrinterName Def UID"},
        // Users and their rights
        {"Users", "UID Name Address CONTACT PW act SeePat"},
        {"UsrRight", "UID Sect Rvw RSav REDT Rdlt RRPt RA RB RC RD RE RF RG RH RI RJ RK RL RM RN"},
        {"General", "SNO Dat Details A1 A2 B2 C1 CompN PRNO"},
        {"GenSummary", "ID Dat Details NBR A1 A2 B2 C2 D2 Amount UID FlagID"},
        // Patients and reception, admission, master data, prescriptions
        {"Patients", "PID RDate PName Gender Address PContactNo BloodGroup Remarks"},
        {"PHistory", "SNO Mont MSNO PRNO RgDate RTime OPDEmerg PID Refby EID DepID BP PWeight "
                     "Age Remarks AttendantName AttRelation AttGender AttAge AttContactNo "
                     "Admitted History Tests Medicine Advice DischargeDate DischRem Ultrasound "
                     "Xray ECG CTScan MRI"},
        {"PAccount", "SNO LOC RefNo PRNO Dat ACTNo Details Code EID Amount Disc AmountIn AmtRec "
                     "CompN UID SnId RNDT TmpRNDT SNO2 Prints"},
        {"TempAcc", "PRNO ACTNo AccTitle CompN SecID Price Disc Net Details AccTID SnID"},
        {"TempAdminAcc", "PRNO ACTNo CompN"},
        {"Admissions", "SNO PRNO RTID RoomID BedID FDate TDate Rate Disc Net Dys TAmount"},
        {"Departments", "DepID DepName"},
        {"RoomTypes", "RTID RoomType"},
        {"Rooms", "RoomID RTID RoomName Charges"},
        {"Beds", "BedID RTID RoomID BedRefName PID"},
        {"HistoryCode", "CHID Code Description"},
        {"Medicines", "SNO Code ItemName"},
        {"PrescTiming", "SNO Code Timings"},
        {"Preventions", "SNO Code Prevention"},
        {"Advices", "SNO Code Advice"},
        // Laboratory
        {"TMain", "SNO Code Name Price POP HID AccTID"},
        {"THeading", "Code HSNO Heading HPNO"},
        {"TDes", "Code HSNO DSNO Des UNIT Result Range DPNO"},
        {"TestRepHeading", "HID HeadName"},
        {"Lab", "InvNo PRNO Specimen Dat DelDat EID BillT Disc Rec Bal CompN UID EDT"},
        {"LabTest", "SNO InvNo TSNO Code HSNO DSNO Result Remarks Prints"},
        {"TestAlert", "InvNo PRNO Code SNO TestName Sav"},
        {"TempLabAcc", "SNO PRNO ActNO AccTitle Code SecID Price Disc Net CompN TSNo SnId Prints "
                       "TmpRNDT"},
        {"TempExtraLabAcc", "SNO SvSNO PRNO ID TmpRNDT ACTNo AccTitle Details Price Disc Net "
                            "CompN SnID Prints"},
        {"TempLabTest", "CompN"},
        {"TempTestAcc", "CompN"},
        {"TestImages", "SNO PID PRNO Description FileLength TImage"},
        {"LabSample", "ID PRNO SDate STime Sample Remarks"},
        // Pharmacy
        {"Stock", "SNO Code Name Packing Retail CDisc TP Disc Cost Stax CmpSNO cmp GID UnID "
                  "OpQty OpBonus Qty Bonus MinQty"},
        {"Company", "ID Name Address Contact SHTName"},
        {"Supplier", "SID Name Address Contact Balance ACCTID"},
        {"IssuePoints", "IssID IssName Remarks"},
        {"StockUnits", "UnID UnitName"},
        {"GenericNames", "GID GName"},
        {"BatchExpiry", "SNO Code Batch Qty Bon Retail TP ExpDate OpQty OpBon ExpiryDay"},
        {"StockIssued", "SNO ISSID Code Name Packing Retail CDisc TP Disc Cost Stax OpQty OpUnit "
                        "Qty Units Pack MinQty Location UnID"},
        {"BatchExpIssued", "SNO IssID Code Batch Qty Units OpQty OpUnit"},
        {"PurchM", "Crd RNDT Dat SID RefNO CompN UID"},
        {"Purchase", "Crd sno RNDT Code name Batch Expiry Retail CDisc TP Disc Stax Cost Qty Bon "
                     "Net"},
        {"PurchaseTemp", "SNO Crd RNDT Code Name Batch TP Disc Stax Cost Qty Bon Net Expiry CDisc "
                         "Retail STP"},
        {"TempPurch", "sno code Name Batch ExpDate Retail Cdisc Qty Bon TP Disc Stax Net Cost "
                      "PCost Pqty compN UID SID CRD BLT PRCH TRP dat"},
        {"PRetM", "Crd RNDT Dat SID RefNO CompN UID"},
        {"PReturn", "Crd sno RNDT Code name Batch Expiry Retail CDisc TP Disc Stax Cost Qty Bon "
                    "Net"},
        {"TempPR", "sno code Name Batch ExpDate Retail Cdisc Qty Bon TP Disc Stax Net Cost PCost "
                   "Pqty compN UID SID CRD BLT PRCH TRP dat"},
        {"IssueM", "IssNo IssDate IssID CompN UID"},
        {"IssueDet", "sno IssNo Code name Batch Qty"},
        {"IssueDetTemp", "SNO IssNo Code Name Batch Qty"},
        {"TempIssue", "sno code Name Batch Qty compN UID IssID IssNo"},
        {"IssRm", "IRNo IRDate IssID CompN UID"},
        {"IssRetDet", "sno IRNo Code name Batch Qty"},
        {"TempIssRet", "sno code Name Batch Qty compN UID IssID IRNo"},
        {"InvM", "InvNo RNDT Dat InvTime PID PRNO RefNO DiscType Disc DiscAmount Total Net Rec "
                 "Returned FreeID CompN UID"},
        {"Invoice", "InvNo sno RNDT Code name Batch STP Qty Units Pack Stax Disc Net Cost TP "
                    "Profit"},
        {"TempInv", "sno code Name Batch STP TP Qty Units Pack Disc Stax Net Cost Profit UID "
                    "compN PID"},
        {"InvR", "InvNo RNDT Dat InvTime PID PRNO RefNO DiscType Disc DiscAmount Net CompN UID"},
        {"InvoiceR", "InvNo sno RNDT Code name Batch STP Qty Units Pack Stax Disc Net Cost TP "
                     "Profit"},
        {"TempInvR", "sno code Name Batch STP TP Qty Units Pack Disc Stax Net Cost Profit UID "
                     "compN PID"},
        {"ConsM", "CSNo CSDate IssID CompN UID"},
        {"ConsumeDet", "CSNo sno Code name Batch Qty Units"},
        {"TempCons", "sno code Name Batch Qty Units compN UID IssID CSNo"},
        {"TempSupp", "compN"},
        // Staff and payroll
        {"Staff", "EID act AccTID EmpName Fname CNIC Gender DOB ContactNo1 ContactNo2 Academic "
                  "Prof Specs Address Remarks BPS DgID DepID CID TypID DtyID isConsultant CFee "
                  "DOH DutyRemarks DODep DepartureRem profTag Degree PMDC DLoc"},
        {"StaffPic", "EID Picture FileLength CNICPicture CNICFileLength"},
        {"DepReg", "EID DepID"},
        {"StaffCateg", "CID CategName"},
        {"StaffType", "TypID CID TypeName"},
        {"Designations", "DgID CID TypID Designation"},
        {"DutyType", "DtyID DutyName"},
        {"MonthCrt", "SNO Mont Yr MonthNo Clos"},
        {"PayRoll", "EID Pay PrevC Pother Dadv DOP Dother UID"},
        {"MonthSalary", "SNO EID name Mont MonthNo SchSession MCNo Dat Dys GPay Pay PrevC Pother "
                        "Dadv DOP Dother Total PrevT Paid Bal Clos"},
        {"Advance", "SNO EID Mont Dat Credit Debit Bal UID"},
        {"StaffAttendance", "EID CID Name CategName Desig SchSession Mont D1 D15 D28 D31"},
        {"Holidays", "SNO HolidayName DatF DatT SchSession"},
        {"Sessions", "SchSession SNID"},
        {"StaffSecurity", "EID Mont Dat Security Paid"},
        // Accounts
        {"AccHeads", "AccHID HeadName"},
        {"AccTitles", "AccTID AccHid account_title Account_Type DefVal isfix"},
        {"Sections", "SecID SectionName"},
        {"Account_Sections", "SecID ACTNo"},
        {"SubAccounts", "AccTID SNO ExpName Amount"},
        {"ExpHead", "EHD AccTID HName"},
        {"Bank", "BSNO AccTID name Accno CONTACT byName"},
        {"GenExpenses", "AccTID SNO ExpName Amount EDT"},
        {"incomestmt", "AccHID Account_Title drcr"},
        {"BalanceSheet", "AccHID account_title dr cr"},
        // Equipment and transport
        {"EQSections", "ScID SectionName"},
        {"EQAssets", "FID FAName FDesc Qty"},
        {"EQPurchase", "PurchID SNO FID ScID Qty PDate"},
        {"EQIssued", "IssID SNO FID ScID Qty IssDate"},
        {"EQOut", "OtID SNO FID ScID Qty ODate"},
        {"EQReturn", "RID SNO FID ScID Qty RDate"},
        {"VehType", "VTID VTname"},
        {"Vehicles", "VID VTID RegNo VName DrID"},
        {"ActRouts", "RID Dat VID RName"},
        {"Emergency", "EmID Dat VID RID EmName Details"},
    };
    // The data tag is the table name, so a failing row is reported under the table it concerns.
    for (const auto& [table, columns] : tables)
        QTest::newRow(table) << QString::fromLatin1(table) << cols(columns);
}

// Checks only that the listed columns are present, so extra columns in a table do not fail the
// row.
void TestSchema::tableHasColumns()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    Database& db = m_shared->db();
    // The table is checked first so that a missing table gives one failure naming the table, not a
    // failure for its first column.
    QVERIFY2(db.tableExists(table), qPrintable(table));
    // QVERIFY2 leaves the slot at the first failure, so each row reports at most one missing
    // column, written as table.column.
    for (const QString& c : columns)
        QVERIFY2(db.columnExists(table, c), qPrintable(table + "." + c));
}

// Each row carries a view name and the column names its result must contain.
void TestSchema::viewRunsWithColumns_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("columns");
    const std::pair<const char*, const char*> views[] = {
        {"QPatientRecord", "SNO MSNO PRNO PID PName Gender Address PContactNo BloodGroup Remarks "
                           "RgDate RTime Refby EID EmpName CFee DepID DepName BP PWeight Age "
                           "AttendantName AttRelation AttGender AttAge AttContactNo History "
                           "Tests Medicine Admitted RDate"},
        {"QPatBedInfo", "PID BedLoc"},
        {"QBeds", "RTID RoomType RoomID RoomName BedID BedRefName PID Charges"},
        {"QGenExp", "SNO AccTID account_title ExpName Amount Edt"},
        {"QTestMain", "SNO Code Name HSNO DSNO Unit Result Price HID HeadName POP Range"},
        {"QTestGroup", "Code Heading Des"},
        {"QInvTestPrice", "Invno PRNO Dat PName Age Gender PContactNo Name AmountIn sno"},
        {"QTrackTestResult", "TrackR PRNo InvNo Code TmpRNDT"},
        {"QLabMain", "InvNo PRNO PName Specimen EmpName RDate DelDat PID Age Gender Dat"},
        {"QTestInvGroup", "InvNo Name RType Prints Dat PRNo PID PName Gender EID EmpName"},
        {"QLabTestWOR", "InvNo NSNO Code TName HSNO Heading DSNO Des Unit Result HeadName HID "
                        "Remarks"},
        {"QLabtestDone", "SNO LabNo Code Name RTYpe HID HeadName POP OrdSNO PRNTS"},
        {"QLabTest", "InvNo TName Headname HEADING DES Result POP CODE HSNO DSNO UNIT Range DPNO "
                     "HPNo HID SNO TSNO NSNO Remarks"},
        {"QAccTitles", "AccHID HeadName AccTID account_title account_type Defval isFix"},
        {"QAcc_Sections", "AccTID Account_Title SecID"},
        {"QTransactionDetails", "TrID AccHID HeadName AccTID account_title account_type TrDate "
                                "TrTime Description DR CR UID Name PerID CSum RefID LOC"},
        {"QStaffMain", "EID act EmpName Fname CNIC Gender DOB DOH BPS ContactNo1 ContactNo2 "
                       "Academic Prof Specs DODep Remarks DepartureRem Address DepID CID DgID "
                       "Designation DepName CategName TypeName DutyName"},
        {"QStaffGen", "EID EmpName FName Gender DOH ContactNo1 Designation DepName CategName "
                      "TypeName Act CID TypID DgID BPS"},
        {"QStaff2", "EID EmpName FName Designation CategName BPS ContactNo1 Act CID"},
        {"QStaff", "EID EmpName FName Gender CNIC Address DOB DOH BPS CategName Designation "
                   "ContactNo1 CID DgID SchSession GPay Mont Dys Pay PrevC PrevT Pother DAdv DOP "
                   "Dother Total Paid Bal Sno DSec"},
        {"QryNetQty", "code NetQty NetBon"},
        {"QB1NetQty", "code batch NetQty NetBon"},
        {"Q33OP", "code IssID Qty Unit"},
        {"Q33OPBatch", "code IssID Batch Qty Unit"},
        {"Q33Issue", "code IssID Batch Qty Unit"},
        {"Q33IssueRet", "code IssID Batch Qty Unit"},
        {"Q33Sale", "code IssID Batch Qty Unit"},
        {"Q33SaleRet", "code IssID Batch Qty Unit"},
        {"Q33Consumed", "code IssID Batch Qty Unit"},
        {"QBatchIssPack", "Code Batch Issid Qty Units Pack TUnits ExpDate"},
        {"InvLog", "InvNo PID PName Address Dat InvTime PRNO DiscType Disc DiscAmount Net Rec "
                   "Returned CompN UserName"},
        {"InvLogR", "InvNo PID PName Address Dat InvTime PRNO DiscType Disc DiscAmount Net CompN "
                    "UserName"},
        {"InvRlog", "InvNo PID PName Address Dat InvTime PRNO DiscType Disc DiscAmount Net CompN "
                    "UserName"},
        {"SaleAndReturn", "Profit dat"},
        {"StockSale", "InvNo Dat InvTime TM Code Name STP Qty1 UNT1 Disc Stax Net1 Prof1 SNO PID "
                      "PName cmp Typ SType"},
        {"StockPurchase", "Dat Crd Code Name Qty Bon Disc Net cmp sID categ sno"},
        {"QEqSummary", "FID FAName FDesc QPurch QIssued QRet Qty"},
        {"QEqSecSummary", "FID FAName FDesc ScID QIssue QRet Qot NQty"},
        {"QDocPatAcc", "ACTNO Details AmtRec Dat EID LOC"},
        {"TestPVt", "Code NAME M1 F1 dat EID"},
        {"ChrtTest", "MNT TName NMBR"},
        {"ChrtSplD", "MNT Details NMBR"},
        {"ChrtPatient", "Yr MNT PatCnt"},
        {"ChrtConsult", "MNT EmpName Amt"},
    };
    // As with the tables, the data tag is the view name.
    for (const auto& [view, columns] : views)
        QTest::newRow(view) << QString::fromLatin1(view) << cols(columns);
}

// Each view runs on the populated database, which must give the listed columns and at least one
// row, and on the empty database, which must give no row.
void TestSchema::viewRunsWithColumns()
{
    QFETCH(QString, view);
    QFETCH(QStringList, columns);
    // On the populated database every view has rows, so a type clash inside an expression
    // shows up here and not on a user's screen.
    QSqlQuery q = m_shared->db().exec("SELECT * FROM " + view + " LIMIT 1");
    // After exec, the record of a SELECT already holds the field names, so the columns can be
    // checked before any row is fetched.
    const QSqlRecord rec = q.record();
    QStringList have;
    // Both sides are lowered before comparison, so a listed name such as "RTYpe" matches however
    // the engine reports the column's case.
    for (int i = 0; i < rec.count(); ++i)
        have.append(rec.fieldName(i).toLower());
    for (const QString& c : columns)
        QVERIFY2(have.contains(c.toLower()), qPrintable(view + "." + c));
    // Fetching the row comes after the column check, so a view that returns no row still has its
    // column names reported first.
    QVERIFY2(q.next(), qPrintable(view + " has no row on the populated database"));

    QSqlQuery e = m_empty->db().exec("SELECT * FROM " + view + " LIMIT 1");
    // Views whose names start with "QAcc" may return rows on the empty database, because
    // seedRowsExist shows that QAcc_Sections already has rows before populate.
    QVERIFY(!e.next() || view.startsWith("QAcc"));
}

// Uses a new database that is never populated, so every value checked here must come from creating
// the database.
void TestSchema::seedRowsExist()
{
    TestDatabase t;
    Database& db = t.db();
    // A count of 26 over the inclusive range 1 to 26 requires every serial in that range to be
    // present, assuming no serial is repeated.
    QCOMPARE(db.scalar("select count(*) from Info where SNO between 1 and 26").toInt(), 26);
    QCOMPARE(db.scalar("select count(*) from DefOptions where SNO between 1 and 9").toInt(), 9);
    QCOMPARE(db.scalar("select Valu2 from Info where SNO = 26").toInt(), 3);
    // An exact count, so one seeded account head too many or too few fails.
    QCOMPARE(db.scalar("select count(*) from AccHeads").toInt(), 5);
    for (int acc : {104, 107, 108, 113, 117, 119, 120, 122, 123, 124, 125,
                    126, 127, 128, 130, 134, 135, 136, 137, 138, 140})
        QVERIFY2(db.scalar("select isfix from AccTitles where AccTID = ?", {acc}).toInt() == 1,
                 qPrintable(QString::number(acc)));
    // Each listed section must have at least one account linked through the view.
    for (int sec : {1, 2, 5, 6, 7})
        QVERIFY(db.scalar("select count(*) from QAcc_Sections where SecID = ?", {sec}).toInt() > 0);
    // scalar takes a single value, so this passes only if the row returned for section 5 carries
    // account 130.
    QCOMPARE(db.scalar("select AccTID from QAcc_Sections where SecID = 5").toInt(), 130);
    // Exactly one value is read for the open period, and it must be period 1.
    QCOMPARE(db.scalar("select acc_pid from AccPeriod where stat = 1").toInt(), 1);
    // Sections 1 to 4 each need an active session, and the session read for each must be SNID 1.
    for (int sec = 1; sec <= 4; ++sec)
        QCOMPARE(
            db.scalar("select SNID from AccSessions where SecID = ? and Act = 1", {sec}).toInt(),
            1);
    // The supplier with SID 0 is a seeded row, so SID 0 is a real key and not a missing value.
    QCOMPARE(db.scalar("select Name from Supplier where SID = 0").toString(), QString("General"));
    QCOMPARE(db.scalar("select IssName from IssuePoints where IssID = 3").toString(),
             QString("Lab Collection"));
}

// Each row gives two statements: the first must succeed on the test's own connection, and the
// second, run on another connection, must be refused as a unique violation.
void TestSchema::identifyingNumberIsUnique_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Different month serials with the same PRNO, so PRNO on its own has to be unique.
    QTest::newRow("PR number") << "insert into PHistory (Mont, MSNO, PRNO, RgDate, PID) values"
                                  " ('Mar-2026', 2, '202603-00002', '2026-03-14', 1)"
                               << "insert into PHistory (Mont, MSNO, PRNO, RgDate, PID) values"
                                  " ('Mar-2026', 3, '202603-00002', '2026-03-14', 1)";
    // Same Mont and MSNO with different PRNOs, so the month and serial pair has to be unique on
    // its own.
    QTest::newRow("month serial") << "insert into PHistory (Mont, MSNO, PRNO, RgDate, PID) values"
                                     " ('Apr-2026', 1, '202604-00001', '2026-04-01', 1)"
                                  << "insert into PHistory (Mont, MSNO, PRNO, RgDate, PID) values"
                                     " ('Apr-2026', 1, '202604-00099', '2026-04-01', 1)";
    // The keys differ only in case ('K1' and 'k1'), so the key is compared without regard to case;
    // the item code and store batch rows check the same.
    QTest::newRow("purchase key")
        << "insert into PurchM (RNDT, Dat, SID) values ('K1', '2026-03-14', 0)"
        << "insert into PurchM (RNDT, Dat, SID) values ('k1', '2026-03-15', 0)";
    // An exact repeat of the sale key; the return row below does the same for returns.
    QTest::newRow("sale key") << "insert into InvM (RNDT, Dat, PID) values ('S1', '2026-03-14', 1)"
                              << "insert into InvM (RNDT, Dat, PID) values ('S1', '2026-03-14', 1)";
    QTest::newRow("return key")
        << "insert into InvR (RNDT, Dat, PID) values ('R1', '2026-03-14', 1)"
        << "insert into InvR (RNDT, Dat, PID) values ('R1', '2026-03-14', 1)";
    QTest::newRow("item code") << "insert into Stock (Code, SNO, Name) values ('ASP', 2, 'Aspirin')"
                               << "insert into Stock (Code, SNO, Name) values ('asp', 3, 'Other')";
    QTest::newRow("store batch") << "insert into BatchExpiry (Code, Batch) values ('PCM', 'X9')"
                                 << "insert into BatchExpiry (Code, Batch) values ('pcm', 'x9')";
    // A code may appear once per issue point, so a second 2/'PCM' row is refused.
    QTest::newRow("item at point") << "insert into StockIssued (ISSID, Code) values (2, 'PCM')"
                                   << "insert into StockIssued (ISSID, Code) values (2, 'PCM')";
    QTest::newRow("batch at point")
        << "insert into BatchExpIssued (IssID, Code, Batch) values (2, 'PCM', 'B1')"
        << "insert into BatchExpIssued (IssID, Code, Batch) values (2, 'PCM', 'b1')";
    // A second row for the same month with a new SNO is refused, so Mont is unique in MonthCrt.
    QTest::newRow("salary month")
        << "insert into MonthCrt (SNO, Mont, Yr, MonthNo) values (2, 'Apr-2026', 2026, 4)"
        << "insert into MonthCrt (SNO, Mont, Yr, MonthNo) values (3, 'Apr-2026', 2026, 4)";
    // One salary row per employee per month: the same EID, Mont and MCNo under a new SNO is
    // refused.
    QTest::newRow("employee month")
        << "insert into MonthSalary (SNO, EID, Mont, MCNo) values (2, 1, 'Feb-2026', 1)"
        << "insert into MonthSalary (SNO, EID, Mont, MCNo) values (3, 1, 'Feb-2026', 1)";
    // The first statement adds a new registration '202603-00002', so the refused lab insert can
    // only clash on InvNo 1, which populate must already have used.
    QTest::newRow("lab invoice") << "insert into PHistory (Mont, MSNO, PRNO, RgDate, PID) values"
                                    " ('Mar-2026', 2, '202603-00002', '2026-03-14', 1)"
                                 << "insert into Lab (InvNo, PRNO) values (1, '202603-00002')";
    // The update does not touch the key columns, and InvNo 8 is new, so the refusal comes from a
    // second lab invoice for the registration '202603-00001'.
    QTest::newRow("lab invoice of a registration")
        << "update Lab set BillT = 0"
        << "insert into Lab (InvNo, PRNO) values (8, '202603-00001')";
    // At most one open session per section: section 1's session is opened first, so a second open
    // one for section 1 is refused.
    QTest::newRow("second open session")
        << "update AccSessions set Act = 1 where SecID = 1"
        << "insert into AccSessions (SNID, SecID, Act) values (2, 1, 1)";
    // With the existing period set open, a second period with Stat = 1 must be refused.
    QTest::newRow("second open period") << "update AccPeriod set Stat = 1"
                                        << "insert into AccPeriod (ACC_PID, Stat) values (2, 1)";
}

// Only a DbError that reports a unique violation passes; a different DbError, such as one from a
// foreign key, fails and shows its text, and an insert that succeeds fails through QFAIL.
void TestSchema::identifyingNumberIsUnique()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    TestDatabase t;
    populate(t.db());
    // The first statement runs outside the try block, so it must succeed for the row to test
    // anything.
    t.db().exec(first);
    // A second workstation saving the same number at the same time.
    auto other = t.openAnother();
    try {
        other->exec(second);
        QFAIL("the duplicate was stored");
    } catch (const DbError& e) {
        QVERIFY2(e.isUniqueViolation(), qPrintable(e.text()));
    }
}

// Each row gives one or more delete statements separated by ';' and the tables that must be empty
// afterwards without being deleted from directly.
void TestSchema::deletingHeaderRemovesLines_data()
{
    QTest::addColumn<QString>("deleteHeader");
    QTest::addColumn<QStringList>("lineTables");
    QTest::newRow("purchase") << "delete from PurchM" << QStringList{"Purchase"};
    QTest::newRow("issue") << "delete from IssueM" << QStringList{"IssueDet"};
    QTest::newRow("sale") << "delete from InvM" << QStringList{"Invoice"};
    QTest::newRow("lab invoice") << "delete from Lab" << QStringList{"LabTest"};
    QTest::newRow("salary month") << "delete from MonthCrt" << QStringList{"MonthSalary"};
    QTest::newRow("vehicle") << "delete from Vehicles" << QStringList{"ActRouts"};
    // Removing room types has to empty both Rooms and Beds.
    QTest::newRow("ward") << "delete from RoomTypes" << QStringList{"Rooms", "Beds"};
    // Lab is emptied before PHistory because deletingMasterInUseIsRefused shows a registration
    // with a lab invoice cannot be deleted; PHistory is listed to confirm that its own rows went
    // too.
    QTest::newRow("registration") << "delete from Lab; delete from PHistory"
                                  << QStringList{"PAccount", "Admissions", "LabSample",
                                                 "TestImages", "PHistory"};
    // Salary and vehicle rows are deleted before Staff so that, apart from these two, only the
    // attachment tables are left depending on the employee rows.
    QTest::newRow("employee attachments")
        << "delete from MonthSalary; delete from Vehicles; delete from Staff"
        << QStringList{"DepReg", "StaffPic"};
}

// Starts from a fresh populated database and adds rows to the tables populate may leave empty,
// because each line table must hold rows before the delete for the check to mean anything.
void TestSchema::deletingHeaderRemovesLines()
{
    QFETCH(QString, deleteHeader);
    QFETCH(QStringList, lineTables);
    TestDatabase t;
    Database& db = t.db();
    populate(db);
    db.exec("insert into Admissions (PRNO, RTID, RoomID, BedID, FDate) values ('202603-00001',"
            " 1, 1, 1, '2026-03-14')");
    db.exec("insert into LabSample (PRNO, Sample) values ('202603-00001', 'Blood')");
    db.exec("insert into TestImages (PID, PRNO, SNO) values (1, '202603-00001', 1)");
    db.exec("insert into StaffPic (EID, FileLength) values (1, 3)");
    // Precondition: every line table has rows, so an empty table afterwards can only come from the
    // header deletion.
    for (const QString& line : lineTables)
        QVERIFY(db.scalar("select count(*) from " + line).toInt() > 0);
    {
        Transaction tx(db);
        // The text is split on ';' and each piece trimmed, so "delete from Lab; delete from
        // PHistory" runs as two statements in that order inside one transaction.
        for (const QString& sql : deleteHeader.split(';'))
            db.exec(sql.trimmed());
        tx.commit();
    }
    // Every listed table must now be empty; the message names the first one that still has rows.
    for (const QString& line : lineTables)
        QVERIFY2(db.scalar("select count(*) from " + line).toInt() == 0, qPrintable(line));
}

// Each row gives a delete of a row that other rows depend on and a count of the rows the delete
// targets.
void TestSchema::deletingMasterInUseIsRefused_data()
{
    QTest::addColumn<QString>("deleteMaster");
    QTest::addColumn<QString>("stillThere");
    QTest::newRow("item bought") << "delete from Stock where Code = 'PCM'"
                                 << "select count(*) from Stock";
    QTest::newRow("supplier with a purchase") << "delete from Supplier where SID = 0"
                                              << "select count(*) from Supplier";
    QTest::newRow("patient with a visit") << "delete from Patients"
                                          << "select count(*) from Patients";
    QTest::newRow("registration with a lab invoice") << "delete from PHistory"
                                                     << "select count(*) from PHistory";
    QTest::newRow("department with staff") << "delete from Departments"
                                           << "select count(*) from Departments";
    QTest::newRow("category with staff") << "delete from StaffCateg"
                                         << "select count(*) from StaffCateg";
    // Account 113 must have postings in the populated data, so this delete must fail.
    QTest::newRow("account with postings") << "delete from AccTitles where AccTID = 113"
                                           << "select count(*) from AccTitles where AccTID = 113";
    QTest::newRow("account head") << "delete from AccHeads where AccHID = 1"
                                  << "select count(*) from AccHeads where AccHID = 1";
    QTest::newRow("issue point with issues") << "delete from IssuePoints where IssID = 1"
                                             << "select count(*) from IssuePoints where IssID = 1";
    QTest::newRow("test with results") << "delete from TMain"
                                       << "select count(*) from TMain";
    QTest::newRow("equipment issued") << "delete from EQAssets"
                                      << "select count(*) from EQAssets";
    QTest::newRow("employee paid") << "delete from Staff"
                                   << "select count(*) from Staff";
}

// The count must be the same after the failed delete, so a statement that removes some rows before
// failing is caught; for example, "delete from Patients" must keep every patient, not only those
// with visits.
void TestSchema::deletingMasterInUseIsRefused()
{
    QFETCH(QString, deleteMaster);
    QFETCH(QString, stillThere);
    TestDatabase t;
    Database& db = t.db();
    populate(db);
    const int before = db.scalar(stillThere).toInt();
    // A count of zero would make the refusal meaningless, so the row fails if the master rows are
    // missing.
    QVERIFY(before > 0);
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec(deleteMaster));
    QCOMPARE(db.scalar(stillThere).toInt(), before);
}

// Each row gives a query with one placeholder, the value bound to it and the integer the query
// must return.
void TestSchema::textMatchesCaseInsensitively_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("item code") << "select count(*) from Stock where Code = ?"
                               << "pcm" << 1;
    QTest::newRow("batch") << "select count(*) from BatchExpiry where Code = 'Pcm' and Batch = ?"
                           << "b1" << 1;
    QTest::newRow("batch at point")
        << "select count(*) from BatchExpIssued where Code = 'pcm' and Batch = ? and IssID = 1"
        << "b1" << 1;
    // The pattern is in upper case with wildcards at both ends, so LIKE must ignore case as well.
    QTest::newRow("patient name") << "select count(*) from Patients where PName like ?"
                                  << "%BILAL%" << 1;
    QTest::newRow("staff name") << "select count(*) from Staff where EmpName = ?"
                                << "dr amna rauf" << 1;
    // The PRNO is matched through a view, so comparison inside views is covered as well as in base
    // tables.
    QTest::newRow("PR number") << "select count(*) from QPatientRecord where PRNO = ?"
                               << "202603-00001" << 1;
    QTest::newRow("view over a join") << "select count(*) from QBatchIssPack where Code = ?"
                                      << "PCM" << 1;
    // The expected total includes the lowercase issue-return line the test inserts, which has to
    // fall in the same group as 'PCM'.
    QTest::newRow("grouped code") << "select NetQty from QryNetQty where code = ?"
                                  << "pCm" << 9;
    QTest::newRow("grouped batch")
        << "select NetQty from QB1NetQty where code = 'PCM' and batch = ?"
        << "B1" << 9;
    // The bound code is matched inside an IN list, which uses the same case rule as =.
    QTest::newRow("test code in list") << "select count(*) from TMain where Code in (?, 'x')"
                                       << "hb" << 1;
}

// Starts from a fresh populated database so that the lowercase line added below reaches no other
// row.
void TestSchema::textMatchesCaseInsensitively()
{
    QFETCH(QString, query);
    QFETCH(QString, value);
    QFETCH(int, expected);
    TestDatabase t;
    Database& db = t.db();
    populate(db);
    // A line typed in lower case still belongs to the item: the reference and the grouping
    // compare codes without regard to case.
    db.exec("insert into IssRetDet (sno, IRNo, Code, name, Batch, Qty)"
            " select 2, IRNo, 'pcm', 'Paracetamol', 'b1', 1 from IssRm");
    // The value is bound as the query's only parameter, and the first column of the first row is
    // compared as an integer.
    QCOMPARE(db.scalar(query, {value}).toInt(), expected);
}

// The moc output included next supplies the meta-object that lets Qt Test find the private slots
// of a class declared in a .cpp file.
WARDEX_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
