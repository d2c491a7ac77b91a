/*
 * Seeds a test database with fixed categories, types, designations, four staff and three tests,
 * then offers helpers that insert patients, registrations, account rows and lab orders straight
 * into their tables. Registration numbers and invoice numbers are handed out in call order, so
 * tests can predict them. The constructor writes fixed keys, so it needs empty tables.
 */
#pragma once

#include "Database.h"

#include <QDate>
#include <QSqlQuery>

namespace wdx::test {

// A small hospital for the report screens: two staff categories with their types and
// designations, staff on the job and gone, two consultants, and registrations with fees, lab
// tests and special diagnostics written straight into the tables they read.
struct ReportsFixture {
    Database& db;
    qint64 drAmna = 0, drBilal = 0; // consultants
    qint64 nextPatient = 0;
    int nextPr = 0;

    explicit ReportsFixture(Database& d) : db(d)
    {
        // Keys 1 to 3 are fixed; running the constructor twice on one database inserts duplicate
        // keys.
        db.exec("INSERT INTO StaffCateg (CID, CategName) VALUES (1, 'Medical'), (2, 'Admin')");
        db.exec("INSERT INTO StaffType (TypID, CID, TypeName) VALUES (1, 1, 'Doctors'), (2, 1, "
                "'Nurses'), (3, 2, 'Clerks')");
        db.exec("INSERT INTO Designations (DgID, CID, TypID, Designation) VALUES (1, 1, 1, "
                "'Consultant'), (2, 1, 2, 'Staff Nurse'), (3, 2, 3, 'Receptionist')");
        // Both doctors are consultants on the job, Nadia is on the job but no consultant, and
        // Kashif has left.
        drAmna = staff("Dr. Amna", 1, 1, 1, true, true);
        drBilal = staff("Dr. Bilal", 1, 1, 1, true, true);
        staff("Nadia", 1, 2, 2, true, false);
        staff("Kashif", 2, 3, 3, false, false);
        db.exec("INSERT INTO TMain (Code, SNO, Name, Price) VALUES ('CBC', 1, 'Blood Count', "
                "300), ('LFT', 2, 'Liver Function', 800), ('HBA1C', 3, 'Glycated Haemoglobin', "
                "900)");
    }

    // onJob and consultant are stored as 1 or 0, every member is recorded as Female, and the new
    // EID is returned.
    qint64 staff(const QString& name, int cid, int typ, int dg, bool onJob, bool consultant)
    {
        return db.insertReturning(
            "INSERT INTO Staff (EmpName, CID, TypID, DgID, act, isConsultant, Gender) VALUES (?, "
            "?, ?, ?, ?, ?, 'Female') RETURNING EID",
            {name, cid, typ, dg, onJob ? 1 : 0, consultant ? 1 : 0});
    }

    qint64 patient(const QString& name, const QString& gender)
    {
        return db.insertReturning(
            "INSERT INTO Patients (PName, Gender) VALUES (?, ?) RETURNING PID", {name, gender});
    }

    // A registration of `pid` on `day` under `eid` (0: none).
    QString registration(qint64 pid, const QDate& day, qint64 eid)
    {
        // The counter rises before use, so the third call gives "R00003".
        const QString prno = QStringLiteral("R%1").arg(++nextPr, 5, 10, QLatin1Char('0'));
        // Mont is the day as MMyy, so 15 March 2024 gives "0324"; an eid of 0 binds a typed null
        // so EID is stored as NULL.
        db.exec("INSERT INTO PHistory (Mont, MSNO, PRNO, RgDate, PID, EID) VALUES (?, ?, ?, ?, ?, "
                "?)",
                {day.toString("MMyy"), nextPr, prno, day, pid,
                 eid ? QVariant(eid) : QVariant(QMetaType(QMetaType::LongLong))});
        return prno;
    }

    void account(const QString& prno, const QDate& day, int loc, int act, const QString& details,
                 double amount, qint64 eid, const QString& code = {})
    {
        // The same amount goes into Amount, AmountIn and AmtRec.
        db.exec("INSERT INTO PAccount (LOC, PRNO, Dat, ACTNo, Details, Code, EID, Amount, "
                "AmountIn, AmtRec) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {loc, prno, day, act, details, code, eid, amount, amount, amount});
    }

    // A lab invoice with its tests (codes), charged into the account as well.
    void labOrder(const QString& prno, const QDate& day, qint64 eid, const QStringList& codes)
    {
        // One past the largest invoice, or 1 when Lab is empty.
        const qint64 inv = db.scalar("SELECT COALESCE(MAX(InvNo), 0) + 1 FROM Lab").toLongLong();
        db.exec("INSERT INTO Lab (InvNo, PRNO, Dat, EID) VALUES (?, ?, ?, ?)",
                {inv, prno, day, eid});
        int sno = 0;
        for (const QString& code : codes) {
            db.exec("INSERT INTO LabTest (SNO, InvNo, Code, HSNO, DSNO) VALUES (?, ?, ?, 1, 1)",
                    {++sno, inv, code});
            const QString name =
                db.scalar("SELECT Name FROM TMain WHERE Code = ?", {code}).toString();
            // Each test is charged at LOC 3, the location TestPVt and ChrtTest read, under ACTNo
            // 120 at 300 with its TMain name.
            account(prno, day, 3, 120, name, 300, eid, code);
        }
    }
};

} // namespace wdx::test
