/*
 * Test fixture that seeds a database with a small lab catalogue and one consultant, then creates
 * patient registrations on demand. The constructor inserts two report headings, test masters
 * through addTest, their headings and result lines, two X-Ray sub-accounts and a department, and
 * it keeps the consultant's EID. registration() and registrationPrNo() add a patient and a
 * PHistory row that refer to that consultant, so they need the constructor to have run on the same
 * database.
 */
#pragma once

#include "Database.h"
#include "RegistrationDesk.h"

#include <QDate>

namespace wdx::test {

// A small laboratory: two report headings, a one-page test with two headings and three lines
// (CBC, a fractional price), a one-line test (HB), a multi-test (LFT) with one line and a
// one-line test with a long result (ESR); two special processes under X-Ray; a consultant.
struct LabFixture {
    // Holds the EID that the Staff insert returns, and stays 0 until the constructor sets it.
    qint64 consultant = 0;

    explicit LabFixture(Database& db)
    {
        db.exec(QStringLiteral("insert into TestRepHeading (HID, HeadName) values "
                               "(1, 'Haematology'), (2, 'Biochemistry')"));
        // CBC is kind A under report heading 1, with a fractional price of 450.6.
        addTest(db, 1, QStringLiteral("CBC"), QStringLiteral("Complete Blood Count"), 450.6,
                QStringLiteral("A"), 1);
        db.exec(QStringLiteral("insert into THeading (Code, HSNO, Heading, HPNO) values "
                               "('CBC', 1, 'Red Cells', 1), ('CBC', 2, 'White Cells', 2)"));
        // Only the LFT line has a stored result; the three CBC lines start with empty results.
        db.exec(QStringLiteral(
            "insert into TDes (Code, HSNO, DSNO, Des, UNIT, Result, Range, DPNO) values "
            "('CBC', 1, 1, 'Haemoglobin', 'g/dl', '', '13-17', 1),"
            "('CBC', 1, 2, 'RBC Count', 'million/ul', '', '4.5-5.5', 2),"
            "('CBC', 2, 1, 'WBC Count', '/ul', '', '4000-11000', 1)"));
        // HB is kind C and gets its single line through addOneLine, under report heading 1.
        addOneLine(db, 2, QStringLiteral("HB"), QStringLiteral("Haemoglobin"), 200,
                   QStringLiteral("C"), QStringLiteral("Normal"));
        // LFT is kind B and the only test under report heading 2.
        addTest(db, 3, QStringLiteral("LFT"), QStringLiteral("Liver Function Tests"), 800,
                QStringLiteral("B"), 2);
        db.exec(QStringLiteral("insert into THeading (Code, HSNO, Heading, HPNO) values "
                               "('LFT', 1, 'Liver', 1)"));
        db.exec(QStringLiteral(
            "insert into TDes (Code, HSNO, DSNO, Des, UNIT, Result, Range, DPNO) values "
            "('LFT', 1, 1, 'Bilirubin', 'mg/dl', '0.8', '0.3-1.2', 1)"));
        // ESR is kind D, and its one line stores the result "10 mm/hr".
        addOneLine(db, 4, QStringLiteral("ESR"), QStringLiteral("Sedimentation Rate"), 150,
                   QStringLiteral("D"), QStringLiteral("10 mm/hr"));
        // The sub-accounts use AccTID 123, while every test master gets 120.
        db.exec(QStringLiteral("insert into SubAccounts (SNO, AccTID, ExpName, Amount) values "
                               "(1, 123, 'Chest X-Ray PA', 600), (2, 123, 'Knee X-Ray', 700)"));
        db.exec(QStringLiteral("insert into Departments (DepID, DepName) values (1, 'Medicine')"));
        // The consultant is created in department 1, which is inserted just before.
        consultant = db.insertReturning(
            QStringLiteral("insert into Staff (EmpName, isConsultant, CFee, DepID) values "
                           "('Dr. Amina Qureshi', 1, 500, 1) returning EID"));
    }

    static void addTest(Database& db, int sno, const QString& code, const QString& name,
                        double price, const QString& pop, int hid)
    {
        // Every test master gets AccTID 120, and the values bind in the order of the placeholders.
        db.exec(QStringLiteral("insert into TMain (Code, SNO, Name, Price, POP, HID, AccTID) "
                               "values (?, ?, ?, ?, ?, ?, 120)"),
                {code, sno, name, price, pop, hid});
    }

    static void addOneLine(Database& db, int sno, const QString& code, const QString& name,
                           double price, const QString& pop, const QString& result)
    {
        // A one-line test always sits under report heading 1. Its single heading is named after
        // the test and holds one line with unit g/dl, range "." and the given result.
        addTest(db, sno, code, name, price, pop, 1);
        db.exec(QStringLiteral("insert into THeading (Code, HSNO, Heading, HPNO) values "
                               "(?, 1, ?, 1)"),
                {code, name});
        db.exec(QStringLiteral("insert into TDes (Code, HSNO, DSNO, Des, UNIT, Result, Range, "
                               "DPNO) values (?, 1, 1, ?, 'g/dl', ?, '.', 1)"),
                {code, name, result});
    }

    // A registration of the given day, as registration() makes it; returns its PR number.
    QString registrationPrNo(Database& db, const QString& name, QDate day = QDate::currentDate(),
                             int serial = 0) const
    {
        // The PR number is read back from the row that registration() just inserted.
        const qint64 sno = registration(db, name, day, serial);
        return db.scalar(QStringLiteral("select PRNO from PHistory where SNO = ?"), {sno})
            .toString();
    }

    // A registration of the given day; returns its serial (PHistory.SNO).
    qint64 registration(Database& db, const QString& name, QDate day = QDate::currentDate(),
                        int serial = 0) const
    {
        const qint64 pid = db.insertReturning(
            QStringLiteral("insert into Patients (RDate, PName, Gender, PContactNo) values "
                           "(?, ?, 'Female', '0300-1234567') returning PID"),
            {day, name});
        // A serial of 0 or below takes the next MSNO. For example, a largest MSNO of 4 gives 5,
        // and an empty PHistory gives 1.
        if (serial <= 0)
            serial = db.scalar(QStringLiteral("select COALESCE(max(MSNO), 0) + 1 from PHistory"))
                         .toInt();
        // Month text and PR number come from the RegistrationDesk helpers for the same day and
        // serial. The time and age are fixed, and department 1 and the fixture's consultant are
        // always used.
        return db.insertReturning(
            QStringLiteral("insert into PHistory (Mont, MSNO, PRNO, RgDate, RTime, PID, EID, "
                           "DepID, Age) values (?, ?, ?, ?, '10:15:00', ?, ?, 1, '34') "
                           "returning SNO"),
            {RegistrationDesk::monthText(day), serial, RegistrationDesk::prNumber(day, serial), day,
             pid, consultant});
    }
};

} // namespace wdx::test
