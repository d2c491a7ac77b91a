/*
 * Fills a freshly created database with one small, linked set of rows across the hospital's
 * modules, and reads back the schema's shape so that two databases can be compared. populate
 * inserts parent rows before the rows that name them. It reads keys the database generates through
 * insertReturning and passes them on as parameters, so one staff member, one patient and one
 * registration number tie the whole set together. shapeOf asks the dialect for table names, view
 * names and each one's columns, and adds the highest recorded SchemaVersion. SchemaShape's
 * defaulted operator== then compares objects, columns and version together.
 */
#include "SchemaFixture.h"

#include "Database.h"
#include "Dialect.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <tuple>

namespace wdx::test {

// Every dated row uses the same day. The order of inserts matters: each row names keys already
// written above it, for example the staff row's department, category, type, designation and duty.
void populate(Database& db)
{
    const QDate day(2026, 3, 14);
    db.exec("insert into Departments (DepID, DepName) values (1, 'Medicine')");
    db.exec("insert into StaffCateg (CID, CategName) values (1, 'Doctors')");
    db.exec("insert into StaffType (TypID, CID, TypeName) values (1, 1, 'Consultant')");
    db.exec("insert into Designations (DgID, CID, TypID, Designation) values (1, 1, 1, 'MO')");
    db.exec("insert into DutyType (DtyID, DutyName) values (1, 'Morning')");
    // EID is generated by the database, so it is read back through returning. It is then bound
    // into every row naming this staff member: the department registration, the visit, the
    // charges, the lab invoice, the salary and the vehicle's driver.
    const qint64 eid = db.insertReturning(
        "insert into Staff (EmpName, Fname, Gender, BPS, DgID, DepID, CID, TypID, DtyID,"
        " isConsultant, CFee, DOH) values ('Dr Amna Rauf', 'Rauf', 'Female', 17, 1, 1, 1, 1, 1,"
        " 1, 500, ?) returning EID",
        {day});
    db.exec("insert into DepReg (EID, DepID) values (?, 1)", {eid});

    // A registration with its fee line and ledger pair.
    const qint64 pid = db.insertReturning("insert into Patients (RDate, PName, Gender)"
                                          " values (?, 'Bilal Ahmed', 'Male') returning PID",
                                          {day});
    // The registration number '202603-00001' recorded here is repeated by the fee line, ledger
    // pair, lab invoice, lab charge, sale, return and special charge below, linking them all to
    // this one visit.
    db.exec("insert into PHistory (Mont, MSNO, PRNO, RgDate, RTime, PID, EID, DepID)"
            " values ('Mar-2026', 1, '202603-00001', ?, '10:15:00', ?, ?, 1)",
            {day, pid, eid});
    // The fee of 500 is charged, taken in and received in full. Its RNDT value is the same one the
    // two ledger rows carry.
    db.exec("insert into PAccount (LOC, RefNo, PRNO, Dat, ACTNo, Details, Code, EID, Amount,"
            " AmountIn, AmtRec, SnId, RNDT) values (4, 1, '202603-00001', ?, 113, 'Doctor Fee',"
            " 'OPD', ?, 500, 500, 500, 1, 'AREGISTRATIONKEY0001')",
            {day, eid});
    // The two ledger rows mirror each other: 107 is debited 500 against reference 113, and 113 is
    // credited 500 against 107. Total DR and total CR are therefore both 500.
    for (const auto& [acc, ref, dr, cr] :
         {std::tuple{107, 113, 500.0, 0.0}, std::tuple{113, 107, 0.0, 500.0}})
        db.exec("insert into AccTransactions (AccTID, RefID, RNDT, LOC, TrDate, TrTime,"
                " Description, DR, CR, UID, PRNo, SnID) values (?, ?, 'AREGISTRATIONKEY0001', 4,"
                " ?, '10:15:00', 'Doctor Fee', ?, ?, 0, '202603-00001', 1)",
                {acc, ref, day, dr, cr});

    // A bed occupied by the patient.
    db.exec("insert into RoomTypes (RTID, RoomType) values (1, 'General Ward')");
    db.exec("insert into Rooms (RTID, RoomID, RoomName, Charges) values (1, 1, 'Room A', 800)");
    // The bed row names the patient's PID.
    db.exec("insert into Beds (BedID, RTID, RoomID, BedRefName, PID) values (1, 1, 1, 'B-1', ?)",
            {pid});
    db.exec("insert into GenExpenses (SNO, AccTID, ExpName, Amount, EDT)"
            " values (1, 127, 'Dressing', 150, 1)");

    // A one-line test ordered and charged, with its result entered.
    db.exec("insert into TestRepHeading (HID, HeadName) values (1, 'Haematology')");
    // Test code 'HB', priced at 300, keys the heading, description, lab line, charge and alert
    // rows that follow.
    db.exec("insert into TMain (Code, SNO, Name, Price, POP, HID, AccTID)"
            " values ('HB', 1, 'Haemoglobin', 300, 'C', 1, 120)");
    db.exec("insert into THeading (Code, HSNO, Heading, HPNO) values ('HB', 1, 'Haemoglobin', 1)");
    // Result is left empty on the description; the entered value 13.2 is held on the LabTest line
    // instead.
    db.exec("insert into TDes (Code, HSNO, DSNO, Des, UNIT, Result, Range, DPNO)"
            " values ('HB', 1, 1, 'Haemoglobin', 'g/dl', '', '12-16', 1)");
    db.exec("insert into Lab (InvNo, PRNO, Dat, DelDat, EID, BillT, Rec) values (1,"
            " '202603-00001', ?, ?, ?, 300, 300)",
            {day, day, eid});
    db.exec("insert into LabTest (SNO, InvNo, TSNO, Code, HSNO, DSNO, Result)"
            " values (1, 1, 1, 'HB', 1, 1, '13.2')");
    // The lab charge repeats the test's code and price of 300. It carries both an invoice-level
    // RNDT and a TmpRNDT.
    db.exec("insert into PAccount (LOC, RefNo, PRNO, Dat, ACTNo, Details, Code, EID, Amount,"
            " AmountIn, AmtRec, SnId, RNDT, TmpRNDT) values (3, 1, '202603-00001', ?, 120,"
            " 'Haemoglobin', 'HB', ?, 300, 300, 300, 1, 'ALABINVOICEKEY000001', 'ALINEKEY0000001')",
            {day, eid});
    // Without a column list, the values must follow the table's column order and count exactly.
    db.exec("insert into TestAlert values (1, '202603-00001', 'HB', 1, 'Haemoglobin', 1)");

    // An item bought in one batch, issued to the pharmacy and sold there.
    db.exec("insert into Company (ID, Name) values (1, 'Makers Ltd')");
    // Retail is 100 and TP is 80 per pack; the purchase, batch, issue and sale rows below repeat
    // these figures.
    db.exec("insert into Stock (Code, SNO, Name, Retail, TP, cmp) values ('PCM', 1,"
            " 'Paracetamol', 100, 80, 1)");
    const qint64 crd = db.insertReturning("insert into PurchM (RNDT, Dat, SID)"
                                          " values ('APURCHASEKEY00000001', ?, 0) returning Crd",
                                          {day});
    // Batch B1 is bought as 10 packs plus 2 bonus, and the BatchExpiry row below holds the same 10
    // and 2.
    db.exec("insert into Purchase (Crd, sno, RNDT, Code, name, Batch, Expiry, Retail, TP, Qty,"
            " Bon, Net) values (?, 1, 'APURCHASEKEY00000001', 'PCM', 'Paracetamol', 'B1',"
            " 'Dec-2027', 100, 80, 10, 2, 800)",
            {crd});
    db.exec("insert into BatchExpiry (Code, Batch, Qty, Bon, Retail, TP, ExpDate)"
            " values ('PCM', 'B1', 10, 2, 100, 80, 'Dec-2027')");
    const qint64 issNo = db.insertReturning(
        "insert into IssueM (IssDate, IssID) values (?, 1) returning IssNo", {day});
    // Three of those packs go to point 1, the IssID on the IssueM header.
    db.exec("insert into IssueDet (sno, IssNo, Code, name, Batch, Qty)"
            " values (1, ?, 'PCM', 'Paracetamol', 'B1', 3)",
            {issNo});
    // Point 1's row records a pack size of 10, used to split the point's stock into packs and
    // loose units.
    db.exec("insert into StockIssued (ISSID, Code, Name, Retail, TP, Cost, Qty, Pack)"
            " values (1, 'PCM', 'Paracetamol', 100, 80, 80, 3, 10)");
    db.exec("insert into BatchExpIssued (IssID, Code, Batch, Qty) values (1, 'PCM', 'B1', 3)");
    const qint64 inv = db.insertReturning(
        "insert into InvM (RNDT, Dat, InvTime, PID, PRNO, Total, Net, Rec)"
        " values ('ASALEKEY000000000001', ?, '11:00:00', ?, '202603-00001', 10, 10, 10)"
        " returning InvNo",
        {day, pid});
    // One unit out of a pack of 10 at retail 100 gives a Net of 10. The cost per unit is 80 / 10 =
    // 8, so Profit is 10 - 8 = 2.
    db.exec("insert into Invoice (InvNo, sno, RNDT, Code, name, Batch, STP, Qty, Units, Pack,"
            " Net, Cost, TP, Profit) values (?, 1, 'ASALEKEY000000000001', 'PCM', 'Paracetamol',"
            " 'B1', 100, 0, 1, 10, 10, 80, 80, 2)",
            {inv});

    // One pack comes back from the pharmacy, a unit is returned by the patient and one is used
    // up at the counter.
    const qint64 irNo =
        db.insertReturning("insert into IssRm (IRDate, IssID) values (?, 1) returning IRNo", {day});
    db.exec("insert into IssRetDet (sno, IRNo, Code, name, Batch, Qty)"
            " values (1, ?, 'PCM', 'Paracetamol', 'B1', 1)",
            {irNo});
    const qint64 ret = db.insertReturning(
        "insert into InvR (RNDT, Dat, InvTime, PID, PRNO, Net)"
        " values ('ARETURNKEY0000000001', ?, '12:00:00', ?, '202603-00001', 10) returning InvNo",
        {day, pid});
    // The return line repeats the sale line's figures for the same single unit.
    db.exec("insert into InvoiceR (InvNo, sno, RNDT, Code, name, Batch, STP, Qty, Units, Pack,"
            " Net, Cost, TP, Profit) values (?, 1, 'ARETURNKEY0000000001', 'PCM', 'Paracetamol',"
            " 'B1', 100, 0, 1, 10, 10, 80, 80, 2)",
            {ret});
    const qint64 csNo =
        db.insertReturning("insert into ConsM (CSDate, IssID) values (?, 1) returning CSNo", {day});
    // The line records only units: 0 packs and 1 unit used at point 1.
    db.exec("insert into ConsumeDet (CSNo, sno, Code, name, Batch, Qty, Units)"
            " values (?, 1, 'PCM', 'Paracetamol', 'B1', 0, 1)",
            {csNo});
    // A special diagnostic charged at the laboratory.
    db.exec(
        "insert into SubAccounts (SNO, AccTID, ExpName, Amount) values (1, 123, 'Chest PA', 700)");
    // This charge's amount of 700 matches the SubAccounts row written just above.
    db.exec("insert into PAccount (LOC, RefNo, PRNO, Dat, ACTNo, Details, Code, EID, Amount,"
            " AmountIn, AmtRec, SnId, RNDT, SNO2) values (7, 1, '202603-00001', ?, 123,"
            " 'Chest PA', 'X-Ray', ?, 700, 700, 700, 1, 'ASPECIALKEY000000001', 1)",
            {day, eid});

    // A salary month, an equipment purchase and a vehicle's route.
    db.exec("insert into MonthCrt (SNO, Mont, Yr, MonthNo) values (1, 'Mar-2026', 2026, 3)");
    db.exec("insert into MonthSalary (SNO, EID, name, Mont, MonthNo, SchSession, MCNo, Dat,"
            " GPay, Pay, Total, Bal) values (1, ?, 'Dr Amna Rauf', 'Mar-2026', 3, 2026, 1, ?,"
            " 30000, 30000, 30000, 30000)",
            {eid, day});
    db.exec("insert into EQSections (ScID, SectionName) values (1, 'Theatre')");
    db.exec("insert into EQAssets (FID, FAName) values (1, 'Stretcher')");
    // 4 are bought here and 1 of them is issued to section 1 on the next line.
    db.exec("insert into EQPurchase (PurchID, SNO, FID, Qty, PDate) values (1, 1, 1, 4, ?)", {day});
    db.exec("insert into EQIssued (IssID, SNO, FID, ScID, Qty, IssDate) values (1, 1, 1, 1, 1, ?)",
            {day});
    db.exec("insert into VehType (VTID, VTname) values (1, 'Ambulance')");
    // The driver is the staff member's EID.
    db.exec("insert into Vehicles (VID, VTID, RegNo, VName, DrID) values (1, 1, 'LEA-1', 'Amb', ?)",
            {eid});
    db.exec("insert into ActRouts (RID, Dat, VID, RName) values (1, ?, 1, 'City')", {day});
}

SchemaShape shapeOf(Database& db)
{
    SchemaShape shape;
    const Dialect& d = db.dialect();
    QStringList tables, views;
    for (QSqlQuery q = db.exec(d.tablesQuery()); q.next();)
        tables.append(q.value(0).toString());
    for (QSqlQuery q = db.exec(d.viewsQuery()); q.next();)
        views.append(q.value(0).toString());
    // Column names are lower-cased and sorted. Comparison therefore ignores how the engine cases
    // names and where a column sits, so a column added later by ALTER TABLE, which ends up last,
    // still matches a freshly created table.
    const auto columns = [&](const QString& name) {
        QStringList cols;
        for (QSqlQuery q = db.exec(d.columnsQuery(), {name}); q.next();)
            cols.append(q.value(0).toString().toLower());
        cols.sort();
        return cols;
    };
    // Names are lower-cased as QMap keys, so tables and views compare by name in sorted order.
    for (const QString& t : tables)
        shape.tables.insert(t.toLower(), columns(t));
    for (const QString& v : views)
        shape.views.insert(v.toLower(), columns(v));
    // The SchemaVersion table has to exist, or the select is an SQL error. An empty table gives
    // null, which toInt turns into 0.
    shape.version = db.scalar("select max(Version) from SchemaVersion").toInt();
    return shape;
}

} // namespace wdx::test
