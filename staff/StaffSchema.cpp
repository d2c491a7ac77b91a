/*
 * Declares the staff module's database schema as a SchemaPart of table, index and view statements.
 * Column types are written as brace placeholders such as {TEXT}, {ID}, {MONEY} and {BLOB}, so the
 * strings are not plain SQL until those are replaced. The foreign keys carry the deletion rules:
 * the classification tables cascade downward, and Staff is the hub that most other tables refer
 * to. The views join Staff to its classification names for the screens and reports that read them.
 */
#include "StaffSchema.h"

namespace wdx {

// Nothing here runs SQL. The three lists only hold statements, kept in order: tables, then indexes
// on their columns, then views that select from those tables.
SchemaPart staffSchema()
{
    SchemaPart p;
    // The module name labels the part as "staff".
    p.module = QStringLiteral("staff");
    // Each reference to a table in this list points to one listed earlier, so running the
    // statements in order never names a local table before its CREATE. The cascades give these
    // rules. Deleting a category removes its types and designations. Deleting a type removes its
    // designations. Deleting an employee removes their StaffPic and DepReg rows. Deleting a
    // MonthCrt row removes that month's MonthSalary rows. Staff's CID, TypID, DgID and DtyID have
    // no ON DELETE action, so a value still set on an employee blocks its own deletion. PayRoll,
    // MonthSalary, Advance, StaffAttendance and StaffSecurity hold Staff(EID) the same way.
    p.tables = {
        QStringLiteral("CREATE TABLE StaffCateg ("
                       " CID INTEGER NOT NULL PRIMARY KEY,"
                       " CategName {TEXT} NOT NULL)"),
        // Types and designations belong to their category.
        QStringLiteral("CREATE TABLE StaffType ("
                       " TypID INTEGER NOT NULL PRIMARY KEY,"
                       " CID INTEGER NOT NULL REFERENCES StaffCateg(CID) ON DELETE CASCADE,"
                       " TypeName {TEXT} NOT NULL)"),
        QStringLiteral("CREATE TABLE Designations ("
                       " DgID INTEGER NOT NULL PRIMARY KEY,"
                       " CID INTEGER NOT NULL REFERENCES StaffCateg(CID) ON DELETE CASCADE,"
                       " TypID INTEGER NOT NULL REFERENCES StaffType(TypID) ON DELETE CASCADE,"
                       " Designation {TEXT} NOT NULL)"),
        QStringLiteral("CREATE TABLE DutyType ("
                       " DtyID INTEGER NOT NULL PRIMARY KEY,"
                       " DutyName {TEXT} NOT NULL)"),
        // A classification value or department in use by an employee cannot be deleted.
        QStringLiteral("CREATE TABLE Staff ("
                       " EID {ID},"
                       " act SMALLINT NOT NULL DEFAULT 1,"
                       " AccTID INTEGER NOT NULL DEFAULT 137 REFERENCES AccTitles(AccTID),"
                       " EmpName {TEXT} NOT NULL,"
                       " Fname {TEXT},"
                       " CNIC {TEXT} DEFAULT '00000-0000000-0',"
                       " Gender {TEXT},"
                       " DOB DATE,"
                       " ContactNo1 {TEXT} DEFAULT '00000',"
                       " ContactNo2 {TEXT} DEFAULT '00000',"
                       " Academic {TEXT} DEFAULT '.',"
                       " Prof {TEXT} DEFAULT '.',"
                       " Specs {TEXT} DEFAULT '.',"
                       " Address {TEXT} DEFAULT '.',"
                       " Remarks {TEXT} DEFAULT '.',"
                       " BPS INTEGER,"
                       " DgID INTEGER REFERENCES Designations(DgID),"
                       " DepID INTEGER REFERENCES Departments(DepID),"
                       " CID INTEGER REFERENCES StaffCateg(CID),"
                       " TypID INTEGER REFERENCES StaffType(TypID),"
                       " DtyID INTEGER REFERENCES DutyType(DtyID),"
                       " isConsultant SMALLINT NOT NULL DEFAULT 0,"
                       " CFee {MONEY} NOT NULL DEFAULT 0,"
                       " DOH DATE,"
                       " DutyRemarks {TEXT} DEFAULT '.',"
                       " DODep DATE,"
                       " DepartureRem {TEXT} DEFAULT '',"
                       " profTag {TEXT} DEFAULT '.',"
                       " Degree {TEXT} DEFAULT '.',"
                       " PMDC {TEXT} DEFAULT '.',"
                       " DLoc {TEXT} DEFAULT '.')"),
        // Pictures and department attachments go with their employee.
        QStringLiteral("CREATE TABLE StaffPic ("
                       " EID INTEGER NOT NULL PRIMARY KEY REFERENCES Staff(EID) ON DELETE CASCADE,"
                       " Picture {BLOB},"
                       " FileLength BIGINT,"
                       " CNICPicture {BLOB},"
                       " CNICFileLength BIGINT)"),
        QStringLiteral("CREATE TABLE DepReg ("
                       " EID INTEGER NOT NULL REFERENCES Staff(EID) ON DELETE CASCADE,"
                       " DepID INTEGER NOT NULL REFERENCES Departments(DepID) ON DELETE CASCADE,"
                       " PRIMARY KEY (EID, DepID))"),
        QStringLiteral("CREATE TABLE MonthCrt ("
                       " SNO INTEGER NOT NULL PRIMARY KEY,"
                       " Mont {TEXT} NOT NULL UNIQUE,"
                       " Yr INTEGER NOT NULL,"
                       " MonthNo INTEGER NOT NULL,"
                       " Clos SMALLINT NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE PayRoll ("
                       " EID INTEGER NOT NULL PRIMARY KEY REFERENCES Staff(EID),"
                       " Pay {MONEY} NOT NULL DEFAULT 0,"
                       " PrevC {MONEY} NOT NULL DEFAULT 0,"
                       " Pother {MONEY} NOT NULL DEFAULT 0,"
                       " Dadv {MONEY} NOT NULL DEFAULT 0,"
                       " DOP {MONEY} NOT NULL DEFAULT 0,"
                       " Dother {MONEY} NOT NULL DEFAULT 0,"
                       " UID INTEGER)"),
        // The salary rows of a month go with the month.
        QStringLiteral("CREATE TABLE MonthSalary ("
                       " SNO INTEGER NOT NULL,"
                       " EID INTEGER NOT NULL REFERENCES Staff(EID),"
                       " name {TEXT},"
                       " Mont {TEXT} NOT NULL,"
                       " MonthNo INTEGER,"
                       " SchSession INTEGER,"
                       " MCNo INTEGER NOT NULL REFERENCES MonthCrt(SNO) ON DELETE CASCADE,"
                       " Dat DATE,"
                       " Dys INTEGER NOT NULL DEFAULT 30,"
                       " GPay {MONEY} NOT NULL DEFAULT 0,"
                       " Pay {MONEY} NOT NULL DEFAULT 0,"
                       " PrevC {MONEY} NOT NULL DEFAULT 0,"
                       " Pother {MONEY} NOT NULL DEFAULT 0,"
                       " Dadv {MONEY} NOT NULL DEFAULT 0,"
                       " DOP {MONEY} NOT NULL DEFAULT 0,"
                       " Dother {MONEY} NOT NULL DEFAULT 0,"
                       " Total {MONEY} NOT NULL DEFAULT 0,"
                       " PrevT {MONEY} NOT NULL DEFAULT 0,"
                       " Paid {MONEY} NOT NULL DEFAULT 0,"
                       " Bal {MONEY} NOT NULL DEFAULT 0,"
                       " Clos SMALLINT NOT NULL DEFAULT 0,"
                       " PRIMARY KEY (EID, SNO),"
                       " UNIQUE (EID, Mont))"),
        QStringLiteral("CREATE TABLE Advance ("
                       " SNO INTEGER NOT NULL,"
                       " EID INTEGER NOT NULL REFERENCES Staff(EID),"
                       " Mont {TEXT},"
                       " Dat DATE,"
                       " Credit {MONEY} NOT NULL DEFAULT 0,"
                       " Debit {MONEY} NOT NULL DEFAULT 0,"
                       " Bal {MONEY} NOT NULL DEFAULT 0,"
                       " UID INTEGER,"
                       " PRIMARY KEY (EID, SNO))"),
        QStringLiteral("CREATE TABLE StaffAttendance ("
                       " EID INTEGER NOT NULL REFERENCES Staff(EID),"
                       " CID INTEGER,"
                       " Name {TEXT},"
                       " CategName {TEXT},"
                       " Desig {TEXT},"
                       " SchSession {TEXT} NOT NULL,"
                       " Mont {TEXT} NOT NULL,"
                       " D1 {TEXT},"
                       " D2 {TEXT},"
                       " D3 {TEXT},"
                       " D4 {TEXT},"
                       " D5 {TEXT},"
                       " D6 {TEXT},"
                       " D7 {TEXT},"
                       " D8 {TEXT},"
                       " D9 {TEXT},"
                       " D10 {TEXT},"
                       " D11 {TEXT},"
                       " D12 {TEXT},"
                       " D13 {TEXT},"
                       " D14 {TEXT},"
                       " D15 {TEXT},"
                       " D16 {TEXT},"
                       " D17 {TEXT},"
                       " D18 {TEXT},"
                       " D19 {TEXT},"
                       " D20 {TEXT},"
                       " D21 {TEXT},"
                       " D22 {TEXT},"
                       " D23 {TEXT},"
                       " D24 {TEXT},"
                       " D25 {TEXT},"
                       " D26 {TEXT},"
                       " D27 {TEXT},"
                       " D28 {TEXT},"
                       " D29 {TEXT},"
                       " D30 {TEXT},"
                       " D31 {TEXT},"
                       " PRIMARY KEY (EID, SchSession, Mont))"),
        QStringLiteral("CREATE TABLE Holidays ("
                       " SNO INTEGER NOT NULL,"
                       " HolidayName {TEXT} NOT NULL,"
                       " DatF DATE NOT NULL,"
                       " DatT DATE NOT NULL,"
                       " SchSession {TEXT} NOT NULL,"
                       " PRIMARY KEY (SchSession, SNO))"),
        QStringLiteral("CREATE TABLE Sessions ("
                       " SNID INTEGER NOT NULL PRIMARY KEY,"
                       " SchSession {TEXT} NOT NULL UNIQUE)"),
        QStringLiteral("CREATE TABLE StaffSecurity ("
                       " ID {ID},"
                       " EID INTEGER NOT NULL REFERENCES Staff(EID),"
                       " Mont {TEXT},"
                       " Dat DATE,"
                       " Security {MONEY} NOT NULL DEFAULT 0,"
                       " Paid {MONEY} NOT NULL DEFAULT 0)"),
    };
    // The keys shape the rows. MonthSalary's UNIQUE (EID, Mont) allows one salary row per employee
    // per month name, while SNO numbers that employee's months. Advance numbers its rows per
    // employee, and Holidays numbers them per SchSession. StaffAttendance holds one row per
    // employee, session and month, with D1 to D31 as that month's days. PayRoll has one row per
    // employee.
    p.indexes = {
        QStringLiteral("CREATE INDEX StaffType_Categ ON StaffType (CID)"),
        QStringLiteral("CREATE INDEX Designations_Type ON Designations (TypID)"),
        QStringLiteral("CREATE INDEX Designations_Categ ON Designations (CID)"),
        QStringLiteral("CREATE INDEX Staff_Name ON Staff (EmpName)"),
        QStringLiteral("CREATE INDEX Staff_Department ON Staff (DepID)"),
        QStringLiteral("CREATE INDEX Staff_Designation ON Staff (DgID)"),
        QStringLiteral("CREATE INDEX Staff_Categ ON Staff (CID)"),
        QStringLiteral("CREATE INDEX Staff_Type ON Staff (TypID)"),
        QStringLiteral("CREATE INDEX Staff_Duty ON Staff (DtyID)"),
        QStringLiteral("CREATE INDEX DepReg_Department ON DepReg (DepID)"),
        QStringLiteral("CREATE INDEX MonthSalary_Month ON MonthSalary (MCNo)"),
        QStringLiteral("CREATE INDEX MonthSalary_Mont ON MonthSalary (Mont)"),
        QStringLiteral("CREATE INDEX Advance_User ON Advance (UID)"),
        QStringLiteral("CREATE INDEX PayRoll_User ON PayRoll (UID)"),
        QStringLiteral("CREATE INDEX StaffAttendance_Month ON StaffAttendance (SchSession, Mont)"),
        QStringLiteral("CREATE INDEX StaffSecurity_Employee ON StaffSecurity (EID, Mont)"),
    };
    // Every view joins with LEFT JOIN, so an employee with no designation, department, category,
    // type or duty still appears, with NULL names. QStaffMain adds the five names to every Staff
    // column. QStaffGen and QStaff2 are narrower, and QStaff2 has no department name. The aliases
    // (Fname as FName, act as Act) are the names the readers use.
    p.views = {
        QStringLiteral("CREATE VIEW QStaffMain AS"
                       " SELECT s.*, g.Designation, d.DepName, c.CategName, t.TypeName, u.DutyName"
                       " FROM Staff s"
                       " LEFT JOIN Designations g ON g.DgID = s.DgID"
                       " LEFT JOIN Departments d ON d.DepID = s.DepID"
                       " LEFT JOIN StaffCateg c ON c.CID = s.CID"
                       " LEFT JOIN StaffType t ON t.TypID = s.TypID"
                       " LEFT JOIN DutyType u ON u.DtyID = s.DtyID"),
        QStringLiteral("CREATE VIEW QStaffGen AS"
                       " SELECT s.EID, s.EmpName, s.Fname AS FName, s.Gender, s.DOB, s.DOH,"
                       " s.ContactNo1, s.BPS, g.Designation, d.DepName, c.CategName, t.TypeName,"
                       " s.act AS Act, s.CID, s.TypID, s.DgID, s.DepID, s.isConsultant"
                       " FROM Staff s"
                       " LEFT JOIN Designations g ON g.DgID = s.DgID"
                       " LEFT JOIN Departments d ON d.DepID = s.DepID"
                       " LEFT JOIN StaffCateg c ON c.CID = s.CID"
                       " LEFT JOIN StaffType t ON t.TypID = s.TypID"),
        QStringLiteral("CREATE VIEW QStaff2 AS"
                       " SELECT s.EID, s.EmpName, s.Fname AS FName, g.Designation, c.CategName,"
                       " s.BPS, s.ContactNo1, s.act AS Act, s.CID, s.TypID, s.DgID, s.DepID"
                       " FROM Staff s"
                       " LEFT JOIN Designations g ON g.DgID = s.DgID"
                       " LEFT JOIN StaffCateg c ON c.CID = s.CID"),
        // One row per employee and salary month; DSec is the security held from that month.
        QStringLiteral("CREATE VIEW QStaff AS"
                       " SELECT m.EID, COALESCE(s.EmpName, m.name) AS EmpName, s.Fname AS FName,"
                       " s.Gender, s.CNIC, s.Address, s.DOB, s.DOH, s.BPS, c.CategName,"
                       " g.Designation, s.ContactNo1, s.CID, s.DgID, s.act AS Act,"
                       " m.SchSession, m.GPay, m.Mont, m.MonthNo, m.Dys, m.Pay, m.PrevC, m.PrevT,"
                       " m.Pother, m.Dadv AS DAdv, m.DOP, m.Dother, m.Total, m.Paid, m.Bal,"
                       " m.Clos, m.MCNo AS Sno, m.SNO AS EmpMonthNo, m.Dat,"
                       " COALESCE((SELECT SUM(x.Security) FROM StaffSecurity x"
                       " WHERE x.EID = m.EID AND x.Mont = m.Mont), 0) AS DSec"
                       " FROM MonthSalary m"
                       " LEFT JOIN Staff s ON s.EID = m.EID"
                       " LEFT JOIN Designations g ON g.DgID = s.DgID"
                       " LEFT JOIN StaffCateg c ON c.CID = s.CID"),
    };
    // The SchemaPart is returned by value, with no database touched.
    return p;
}

} // namespace wdx
