/*
 * Describes the laboratory's part of the database as SQL text and repairs older lab data.
 * labSchema fills a SchemaPart with table, index and view statements that keep brace placeholders
 * such as {TEXT}, {MONEY}, {ID} and {BLOB} where column types go, and it runs nothing itself. Two
 * helpers each produce one statement under two names: resultLinesView for QLabTestWOR and
 * QLabTest, and orderScratch for TempLabTest and TempTestAcc. kReportType is spliced into two
 * views. keyLabInvoicesByRegistration works on a live Database: it folds each registration's extra
 * invoices into its lowest-numbered one, and only then builds the unique key on Lab.PRNO, which
 * duplicate PRNO values would block.
 */
#include "LabSchema.h"

#include "Database.h"

#include <QSqlQuery>

namespace wdx {

namespace {

// Report type text of a layout kind, as the test lists show it.
const char* kReportType = "CASE m.POP WHEN 'A' THEN 'One Test on one page'"
                          " WHEN 'B' THEN 'Multi Tests on one page'"
                          " WHEN 'C' THEN 'Mixed Short Reults'"
                          " WHEN 'D' THEN 'Mixed Long Results' ELSE '' END";

// One row per report line of an invoice with its catalogue texts.
QString resultLinesView(const QString& name)
{
    // Every LabTest line appears once, whether or not its code, heading or description still
    // exists in the catalogue. All joins are LEFT, so a missing catalogue row only leaves TName,
    // Heading, Des and the like null. The heading and description joins match on the line's own
    // HSNO and DSNO, so each line meets at most one TDes row, by that table's full key. NSNO is a
    // second copy of SNO. Both callers pass only a name, so QLabTestWOR and QLabTest are the same
    // query.
    return QStringLiteral("CREATE VIEW %1 AS"
                          " SELECT t.InvNo, t.SNO, t.SNO AS NSNO, t.TSNO, t.Code, m.Name AS TName,"
                          " m.POP, m.HID, r.HeadName, t.HSNO, h.Heading, h.HPNO, t.DSNO, d.Des,"
                          " d.UNIT AS Unit, d.Range, d.DPNO, t.Result, t.Remarks, t.Prints"
                          " FROM LabTest t"
                          " LEFT JOIN TMain m ON m.Code = t.Code"
                          " LEFT JOIN TestRepHeading r ON r.HID = m.HID"
                          " LEFT JOIN THeading h ON h.Code = t.Code AND h.HSNO = t.HSNO"
                          " LEFT JOIN TDes d ON d.Code = t.Code AND d.HSNO = t.HSNO"
                          " AND d.DSNO = t.DSNO")
        .arg(name);
}

// Lines of an order being edited on one workstation, numbered within it.
QString orderScratch(const QString& name)
{
    // Rows are told apart by CompN, which must be given, while UID, PRNO and InvNo may be left
    // null. Price, Disc and Net default to 0 rather than null. The same columns serve TempLabTest
    // and TempTestAcc, and each of them gets an index on (CompN, UID) in the index list.
    return QStringLiteral("CREATE TABLE %1 ("
                          " LineID {ID},"
                          " CompN {TEXT} NOT NULL,"
                          " UID INTEGER,"
                          " SNO INTEGER,"
                          " PRNO {TEXT},"
                          " InvNo INTEGER,"
                          " Code {TEXT},"
                          " Name {TEXT},"
                          " ActNO INTEGER,"
                          " Price {MONEY} DEFAULT 0,"
                          " Disc {MONEY} DEFAULT 0,"
                          " Net {MONEY} DEFAULT 0,"
                          " SnId INTEGER,"
                          " TmpRNDT {TEXT})")
        .arg(name);
}

} // namespace

// A second call finds no invoice with a lower-numbered one beside it, and the index statements
// carry IF EXISTS and IF NOT EXISTS, so running it again changes nothing.
void keyLabInvoicesByRegistration(Database& db)
{
    // Earlier versions could give one registration several invoices. The first keeps the
    // registration; the result rows and alerts of the others join it unless it already has
    // that report line.
    QSqlQuery q = db.exec(QStringLiteral(
        "select l.InvNo, (select min(f.InvNo) from Lab f where f.PRNO = l.PRNO) from Lab l"
        " where exists (select 1 from Lab f where f.PRNO = l.PRNO and f.InvNo < l.InvNo)"));
    // The select returns every invoice that has a lower-numbered invoice for the same PRNO, paired
    // with that PRNO's lowest invoice. Example: invoices 5, 9 and 12 under one PRNO give (9, 5)
    // and (12, 5), and invoice 5 itself is not listed. All pairs are read into this list before
    // any update, so the loop never changes Lab or LabTest while the select is still stepping
    // through them.
    QList<QPair<qint64, qint64>> later;
    while (q.next())
        later.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
    for (const auto& [invoice, first] : later) {
        // A line moves only if the first invoice has no line with the same SNO, HSNO and DSNO,
        // because LabTest's key is (InvNo, SNO, HSNO, DSNO) and a move onto an existing key would
        // fail. Example: invoice 9 holds (1,1,1) and (2,1,1) while invoice 5 holds (1,1,1), so
        // only (2,1,1) moves. Later invoices are handled one at a time, so when 9 and 12 both hold
        // a line that 5 lacks, the one handled first moves and the other stays behind.
        db.exec(QStringLiteral("update LabTest set InvNo = ? where InvNo = ? and not exists"
                               " (select 1 from LabTest k where k.InvNo = ? and k.SNO ="
                               " LabTest.SNO and k.HSNO = LabTest.HSNO and k.DSNO = LabTest.DSNO)"),
                {first, invoice, first});
        // Alerts move without a check, because TestAlert has no key and repeated rows are allowed.
        db.exec(QStringLiteral("update TestAlert set InvNo = ? where InvNo = ?"), {first, invoice});
        // The lines still left here duplicate lines of the first invoice, and they are removed
        // before the invoice row itself.
        db.exec(QStringLiteral("delete from LabTest where InvNo = ?"), {invoice});
        // Once the loop ends, each PRNO has one Lab row, the lowest-numbered one.
        db.exec(QStringLiteral("delete from Lab where InvNo = ?"), {invoice});
    }
    // Lab_PRNO gives way to the unique Lab_PRNO_Key. Databases built from labSchema get the same
    // uniqueness from the UNIQUE on Lab.PRNO.
    db.exec(QStringLiteral("DROP INDEX IF EXISTS Lab_PRNO"));
    db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS Lab_PRNO_Key ON Lab (PRNO)"));
}

// Only builds the statement lists and touches no database.
SchemaPart labSchema()
{
    SchemaPart p;
    p.module = QStringLiteral("lab");
    // Tables that reference others come after them: TMain before THeading, TDes and LabTest, and
    // Lab before LabTest. PHistory and AccTitles are referenced but not created here. THeading and
    // TDes rows carry ON DELETE CASCADE to their test. TempLabAcc and TempExtraLabAcc are keyed by
    // (CompN, SNO), so each workstation numbers its own lines. TestImages is keyed by (PID, PRNO,
    // SNO).
    p.tables = {
        QStringLiteral("CREATE TABLE TestRepHeading ("
                       " HID INTEGER NOT NULL PRIMARY KEY,"
                       " HeadName {TEXT} NOT NULL)"),
        // The code is the key everywhere; SNO is the print order and is swapped by Up/Down,
        // so it is indexed but not unique.
        QStringLiteral("CREATE TABLE TMain ("
                       " Code {TEXT} NOT NULL PRIMARY KEY,"
                       " SNO INTEGER NOT NULL,"
                       " Name {TEXT} NOT NULL,"
                       " Price {MONEY} NOT NULL DEFAULT 0,"
                       " POP {TEXT} NOT NULL DEFAULT 'A',"
                       " HID INTEGER,"
                       " AccTID INTEGER REFERENCES AccTitles(AccTID))"),
        QStringLiteral("CREATE TABLE THeading ("
                       " Code {TEXT} NOT NULL REFERENCES TMain(Code) ON DELETE CASCADE,"
                       " HSNO INTEGER NOT NULL,"
                       " Heading {TEXT},"
                       " HPNO INTEGER,"
                       " PRIMARY KEY (Code, HSNO))"),
        QStringLiteral("CREATE TABLE TDes ("
                       " Code {TEXT} NOT NULL REFERENCES TMain(Code) ON DELETE CASCADE,"
                       " HSNO INTEGER NOT NULL,"
                       " DSNO INTEGER NOT NULL,"
                       " Des {TEXT},"
                       " UNIT {TEXT},"
                       " Result {TEXT},"
                       " Range {TEXT},"
                       " DPNO INTEGER,"
                       " PRIMARY KEY (Code, HSNO, DSNO))"),
        // A lab invoice refers to its registration, which cannot vanish under it; a registration
        // has one invoice at most, so two workstations saving its first order share one.
        QStringLiteral("CREATE TABLE Lab ("
                       " InvNo INTEGER NOT NULL PRIMARY KEY,"
                       " PRNO {TEXT} NOT NULL UNIQUE REFERENCES PHistory(PRNO),"
                       " Specimen {TEXT} DEFAULT '..',"
                       " Dat DATE,"
                       " DelDat DATE,"
                       " EID INTEGER,"
                       " BillT {MONEY} NOT NULL DEFAULT 0,"
                       " Disc {MONEY} NOT NULL DEFAULT 0,"
                       " Rec {MONEY} NOT NULL DEFAULT 0,"
                       " Bal {MONEY} NOT NULL DEFAULT 0,"
                       " CompN {TEXT},"
                       " UID INTEGER,"
                       " EDT SMALLINT NOT NULL DEFAULT 0)"),
        // Result lines go with their invoice; a test that has results cannot be deleted.
        QStringLiteral("CREATE TABLE LabTest ("
                       " SNO INTEGER NOT NULL,"
                       " InvNo INTEGER NOT NULL REFERENCES Lab(InvNo) ON DELETE CASCADE,"
                       " TSNO INTEGER,"
                       " Code {TEXT} NOT NULL REFERENCES TMain(Code),"
                       " HSNO INTEGER NOT NULL,"
                       " DSNO INTEGER NOT NULL,"
                       " Result {TEXT},"
                       " Remarks {TEXT} DEFAULT '...',"
                       " Prints INTEGER NOT NULL DEFAULT 0,"
                       " PRIMARY KEY (InvNo, SNO, HSNO, DSNO))"),
        // Rows are added by position (six values), so the column order is fixed and there is
        // no surrogate key; an alert is raised before its invoice is saved.
        QStringLiteral("CREATE TABLE TestAlert ("
                       " InvNo INTEGER NOT NULL,"
                       " PRNO {TEXT},"
                       " Code {TEXT},"
                       " SNO INTEGER,"
                       " TestName {TEXT},"
                       " Sav SMALLINT NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE TempLabAcc ("
                       " CompN {TEXT} NOT NULL,"
                       " SNO INTEGER NOT NULL,"
                       " PRNO {TEXT},"
                       " ActNO INTEGER,"
                       " AccTitle {TEXT},"
                       " Code {TEXT},"
                       " SecID SMALLINT,"
                       " Price {MONEY} DEFAULT 0,"
                       " Disc {MONEY} DEFAULT 0,"
                       " Net {MONEY} DEFAULT 0,"
                       " TSNo INTEGER,"
                       " SnId INTEGER,"
                       " Prints INTEGER DEFAULT 0,"
                       " TmpRNDT {TEXT},"
                       " PRIMARY KEY (CompN, SNO))"),
        QStringLiteral("CREATE TABLE TempExtraLabAcc ("
                       " CompN {TEXT} NOT NULL,"
                       " SNO INTEGER NOT NULL,"
                       " SvSNO BIGINT DEFAULT -1,"
                       " PRNO {TEXT},"
                       " ID INTEGER,"
                       " TmpRNDT {TEXT},"
                       " ACTNo INTEGER,"
                       " AccTitle {TEXT},"
                       " Details {TEXT},"
                       " Price {MONEY} DEFAULT 0,"
                       " Disc {MONEY} DEFAULT 0,"
                       " Net {MONEY} DEFAULT 0,"
                       " SnID INTEGER,"
                       " Prints INTEGER DEFAULT 0,"
                       " PRIMARY KEY (CompN, SNO))"),
        orderScratch(QStringLiteral("TempLabTest")),
        orderScratch(QStringLiteral("TempTestAcc")),
        QStringLiteral("CREATE TABLE TestImages ("
                       " PID INTEGER NOT NULL,"
                       " PRNO {TEXT} NOT NULL REFERENCES PHistory(PRNO) ON DELETE CASCADE,"
                       " SNO INTEGER NOT NULL,"
                       " Description {TEXT} DEFAULT 'Test Sheet Iamge',"
                       " FileLength BIGINT,"
                       " TImage {BLOB},"
                       " PRIMARY KEY (PID, PRNO, SNO))"),
        QStringLiteral("CREATE TABLE LabSample ("
                       " ID {ID},"
                       " PRNO {TEXT} NOT NULL REFERENCES PHistory(PRNO) ON DELETE CASCADE,"
                       " SDate DATE,"
                       " STime {TEXT},"
                       " Sample {TEXT},"
                       " Remarks {TEXT} DEFAULT '..')"),
    };
    // These serve the following lookups: TMain by print order, heading and name; Lab by date;
    // LabTest by code; alerts by invoice and line, and by the Sav flag; the scratch tables by PRNO
    // or by workstation and UID; images and samples by PRNO. Lab.PRNO needs no entry here because
    // its UNIQUE constraint already keys it.
    p.indexes = {
        QStringLiteral("CREATE INDEX TMain_Order ON TMain (SNO)"),
        QStringLiteral("CREATE INDEX TMain_Heading ON TMain (HID)"),
        QStringLiteral("CREATE INDEX TMain_Name ON TMain (Name)"),
        QStringLiteral("CREATE INDEX Lab_Date ON Lab (Dat)"),
        QStringLiteral("CREATE INDEX LabTest_Code ON LabTest (Code)"),
        QStringLiteral("CREATE INDEX TestAlert_Invoice ON TestAlert (InvNo, SNO)"),
        QStringLiteral("CREATE INDEX TestAlert_Saved ON TestAlert (Sav)"),
        QStringLiteral("CREATE INDEX TempLabAcc_PRNO ON TempLabAcc (PRNO, TmpRNDT)"),
        QStringLiteral("CREATE INDEX TempExtraLabAcc_PRNO ON TempExtraLabAcc (PRNO)"),
        QStringLiteral("CREATE INDEX TempLabTest_CompN ON TempLabTest (CompN, UID)"),
        QStringLiteral("CREATE INDEX TempTestAcc_CompN ON TempTestAcc (CompN, UID)"),
        QStringLiteral("CREATE INDEX TestImages_PRNO ON TestImages (PRNO)"),
        QStringLiteral("CREATE INDEX LabSample_PRNO ON LabSample (PRNO)"),
    };
    // QTestInvGroup and QTrackTestResult pair invoices with their LabTest lines through inner
    // joins, so an invoice without lines is absent from them. QInvTestPrice lists only invoices
    // whose PRNO has PAccount rows with LOC = 3. QTestGroup gives one row per description under
    // each heading, or one row with null description columns for a heading that has none. In
    // QTrackTestResult a blank result gives 0 even when the default is not blank, while '7'
    // against a default of '5' gives 1. QLabtestDone keeps a test whose lines hold '', ' ' and
    // '5', because one trimmed result is non-empty.
    p.views = {
        // Every report line of every test (a test without lines still gives one row).
        QStringLiteral("CREATE VIEW QTestMain AS"
                       " SELECT m.SNO, m.Code, m.Name, d.HSNO, d.DSNO, d.Des, d.UNIT AS Unit,"
                       " d.Result, d.Range, d.DPNO, m.Price, m.HID, r.HeadName, m.POP, m.AccTID"
                       " FROM TMain m"
                       " LEFT JOIN TDes d ON d.Code = m.Code"
                       " LEFT JOIN TestRepHeading r ON r.HID = m.HID"),
        QStringLiteral("CREATE VIEW QTestGroup AS"
                       " SELECT h.Code, h.HSNO, h.Heading, h.HPNO, d.DSNO, d.Des, d.UNIT AS Unit,"
                       " d.Result, d.Range, d.DPNO"
                       " FROM THeading h"
                       " LEFT JOIN TDes d ON d.Code = h.Code AND d.HSNO = h.HSNO"),
        QStringLiteral("CREATE VIEW QLabMain AS"
                       " SELECT l.InvNo, l.PRNO, h.PID, p.PName, p.Gender, p.PContactNo,"
                       " p.Address, h.Age, l.Specimen, l.EID, s.EmpName, l.Dat, l.Dat AS RDate,"
                       " l.DelDat, l.BillT, l.Disc, l.Rec, l.Bal, l.EDT, l.CompN, l.UID"
                       " FROM Lab l"
                       " LEFT JOIN PHistory h ON h.PRNO = l.PRNO"
                       " LEFT JOIN Patients p ON p.PID = h.PID"
                       " LEFT JOIN Staff s ON s.EID = l.EID"),
        // The test lines charged on a lab invoice, with their prices.
        QStringLiteral("CREATE VIEW QInvTestPrice AS"
                       " SELECT l.InvNo, l.PRNO, l.Dat, p.PName, h.Age, p.Gender, p.PContactNo,"
                       " a.Details AS Name, a.Code, a.Amount, a.Disc, a.AmountIn, a.RefNo AS sno,"
                       " a.TmpRNDT"
                       " FROM Lab l"
                       " JOIN PAccount a ON a.PRNO = l.PRNO AND a.LOC = 3"
                       " LEFT JOIN PHistory h ON h.PRNO = l.PRNO"
                       " LEFT JOIN Patients p ON p.PID = h.PID"),
        // TrackR is 1 for a report line whose result differs from the catalogue's default.
        QStringLiteral("CREATE VIEW QTrackTestResult AS"
                       " SELECT l.PRNO, l.InvNo, t.Code, t.SNO, a.TmpRNDT,"
                       " CASE WHEN TRIM(COALESCE(t.Result, '')) <> ''"
                       " AND COALESCE(t.Result, '') <> COALESCE(d.Result, '')"
                       " THEN 1 ELSE 0 END AS TrackR"
                       " FROM LabTest t"
                       " JOIN Lab l ON l.InvNo = t.InvNo"
                       " LEFT JOIN TDes d ON d.Code = t.Code AND d.HSNO = t.HSNO"
                       " AND d.DSNO = t.DSNO"
                       " LEFT JOIN PAccount a ON a.PRNO = l.PRNO AND a.LOC = 3"
                       " AND a.RefNo = t.SNO"),
        // One row per test of an invoice; Prints is the fewest prints of its lines. Grouped
        // on every column, so that a filter on the invoice (its number, date or doctor) reaches
        // Lab's indexes instead of grouping every line first.
        QStringLiteral("CREATE VIEW QTestInvGroup AS"
                       " SELECT x.InvNo, x.SNO, x.Code, m.Name, m.POP, m.HID, %1 AS RType,"
                       " MIN(x.Prints) AS Prints, l.Dat, l.PRNO, h.PID, p.PName, p.Gender,"
                       " l.EID, s.EmpName"
                       " FROM Lab l"
                       " JOIN LabTest x ON x.InvNo = l.InvNo"
                       " LEFT JOIN TMain m ON m.Code = x.Code"
                       " LEFT JOIN PHistory h ON h.PRNO = l.PRNO"
                       " LEFT JOIN Patients p ON p.PID = h.PID"
                       " LEFT JOIN Staff s ON s.EID = l.EID"
                       " GROUP BY x.InvNo, x.SNO, x.Code, m.Name, m.POP, m.HID, l.Dat, l.PRNO,"
                       " h.PID, p.PName, p.Gender, l.EID, s.EmpName")
            .arg(QLatin1String(kReportType)),
        // One row per test of an invoice that has at least one result written.
        QStringLiteral("CREATE VIEW QLabtestDone AS"
                       " SELECT x.SNO, x.InvNo AS LabNo, x.Code, m.Name, %1 AS RTYpe, m.HID,"
                       " r.HeadName, m.POP, m.SNO AS OrdSNO, x.PRNTS"
                       " FROM (SELECT InvNo, SNO, Code, MIN(Prints) AS PRNTS FROM LabTest"
                       " GROUP BY InvNo, SNO, Code"
                       " HAVING SUM(CASE WHEN TRIM(COALESCE(Result, '')) <> '' THEN 1 ELSE 0 END)"
                       " > 0) x"
                       " LEFT JOIN TMain m ON m.Code = x.Code"
                       " LEFT JOIN TestRepHeading r ON r.HID = m.HID")
            .arg(QLatin1String(kReportType)),
        resultLinesView(QStringLiteral("QLabTestWOR")),
        resultLinesView(QStringLiteral("QLabTest")),
    };
    // In QTestInvGroup and QLabtestDone the report type column comes from kReportType: POP 'B'
    // gives 'Multi Tests on one page', and any value other than A to D gives an empty string.
    return p;
}

} // namespace wdx
