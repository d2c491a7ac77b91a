/*
 * Adds four more tests to the base laboratory fixture and helpers that build a lab invoice whose
 * result rows are written straight into the tables. The constructor runs after LabFixture's, so
 * the base tests, the consultant and the addTest/addOneLine helpers already exist. invoice() makes
 * a new registration, one Lab row and one LabTest row per description line of each requested test.
 * result() later fills a single result cell, picked by invoice, line, heading serial and
 * description serial.
 */
#pragma once

#include "LabFixture.h"

#include <QStringList>

namespace wdx::test {

// The small laboratory with a few more tests, and invoices whose result rows are written
// directly: UR (kind A), RFT (B, two lines), UREA (C under Biochemistry), SUGAR (C).
struct LabResultsFixture : LabFixture {
    explicit LabResultsFixture(Database& db) : LabFixture(db)
    {
        // UR gets one heading with one line whose Result column already holds a default text. RFT
        // gets one heading with two lines, so its invoice rows span DSNO 1 and 2.
        addTest(db, 5, QStringLiteral("UR"), QStringLiteral("Urine Routine"), 300,
                QStringLiteral("A"), 1);
        db.exec(QStringLiteral("insert into THeading (Code, HSNO, Heading, HPNO) values "
                               "('UR', 1, 'Physical', 1)"));
        db.exec(QStringLiteral("insert into TDes (Code, HSNO, DSNO, Des, UNIT, Result, Range, "
                               "DPNO) values ('UR', 1, 1, 'Colour', '', 'Yellow', '', 1)"));
        addTest(db, 6, QStringLiteral("RFT"), QStringLiteral("Renal Function Tests"), 900,
                QStringLiteral("B"), 2);
        db.exec(QStringLiteral("insert into THeading (Code, HSNO, Heading, HPNO) values "
                               "('RFT', 1, 'Kidney', 1)"));
        db.exec(QStringLiteral(
            "insert into TDes (Code, HSNO, DSNO, Des, UNIT, Result, Range, DPNO) values "
            "('RFT', 1, 1, 'Urea', 'mg/dl', '', '15-45', 1),"
            "('RFT', 1, 2, 'Creatinine', 'mg/dl', '', '0.6-1.2', 2)"));
        addOneLine(db, 7, QStringLiteral("UREA"), QStringLiteral("Blood Urea"), 250,
                   QStringLiteral("C"), QString());
        // Only UREA is moved to report heading id 2; SUGAR keeps whatever heading addOneLine gave
        // it.
        db.exec(QStringLiteral("update TMain set HID = 2 where Code = 'UREA'"));
        addOneLine(db, 8, QStringLiteral("SUGAR"), QStringLiteral("Blood Sugar Random"), 150,
                   QStringLiteral("C"), QString());
    }

    // An invoice of a new registration with these tests on lines 1, 2, ... and every result
    // empty; each test raises a saved alert when asked.
    qint64 invoice(Database& db, const QString& patient, const QStringList& codes,
                   bool alerts = false) const
    {
        // The registration is returned as its PHistory serial. The PR number is read back because
        // the Lab and TestAlert rows are keyed by PRNO.
        const qint64 serial = registration(db, patient);
        const QString prNo =
            db.scalar(QStringLiteral("select PRNO from PHistory where SNO = ?"), {serial})
                .toString();
        // Takes the next invoice number after the highest one present: with invoices 1 and 2 this
        // gives 3. On an empty Lab table, COALESCE turns the missing maximum into 0, so the first
        // invoice is 1.
        const qint64 invoice =
            db.scalar(QStringLiteral("select COALESCE(max(InvNo), 0) + 1 from Lab")).toLongLong();
        db.exec(QStringLiteral("insert into Lab (InvNo, PRNO, Specimen, Dat, DelDat, EID) "
                               "values (?, ?, 'Blood', ?, ?, ?)"),
                {invoice, prNo, QDate::currentDate(), QDate::currentDate(), consultant});
        for (int i = 0; i < codes.size(); ++i) {
            db.exec(QStringLiteral("insert into LabTest (SNO, InvNo, TSNO, Code, HSNO, DSNO, "
                                   "Result, Remarks) select ?, ?, m.SNO, d.Code, d.HSNO, "
                                   "d.DSNO, '', '...' from TDes d join TMain m on m.Code = "
                                   "d.Code where d.Code = ?"),
                    {i + 1, invoice, codes.at(i)});
            // Writes one alert per requested code, not per description line, marked saved (Sav =
            // 1) and named from TMain.
            if (alerts)
                db.exec(QStringLiteral("insert into TestAlert (InvNo, PRNO, Code, SNO, TestName, "
                                       "Sav) select ?, ?, Code, ?, Name, 1 from TMain where "
                                       "Code = ?"),
                        {invoice, prNo, i + 1, codes.at(i)});
        }
        return invoice;
    }

    // Updates only the rows that match all four keys, and a key that matches nothing changes no
    // row. Example: after invoice(db, p, {UR, RFT}), the call result(db, inv, 2, 1, 2, "1.0")
    // fills the Creatinine row of RFT.
    static void result(Database& db, qint64 invoice, int line, int hsno, int dsno,
                       const QString& text)
    {
        db.exec(QStringLiteral("update LabTest set Result = ? where InvNo = ? and SNO = ? and "
                               "HSNO = ? and DSNO = ?"),
                {text, invoice, line, hsno, dsno});
    }
};

} // namespace wdx::test
