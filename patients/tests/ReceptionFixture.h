#pragma once

#include "Database.h"
#include "RegistrationDesk.h"
#include "Session.h"

#include <QSqlQuery>

namespace wdx::test {

// Two departments, three consultants (fees 500, 0 and 800) and a reception fee list of two
// accounts (OPD Charges 100, Other Patient Charges 50), so that a registration with a paid
// consultant has three fee lines. The doctor-fee line comes from the consultant only.
struct ReceptionFixture {
    int medicine = 1;
    int surgery = 2;
    Consultant paid;    // 500, medicine
    Consultant free;    // 0, medicine
    Consultant surgeon; // 800, surgery

    explicit ReceptionFixture(Database& db)
    {
        db.exec(QStringLiteral("insert into Departments (DepID, DepName) values (1, 'Medicine'), "
                               "(2, 'Surgery')"));
        paid = add(db, QStringLiteral("Dr. Amina Qureshi"), 500, medicine);
        free = add(db, QStringLiteral("Dr. Bilal Ahmed"), 0, medicine);
        surgeon = add(db, QStringLiteral("Dr. Sana Malik"), 800, surgery);
        db.exec(QStringLiteral("delete from Account_Sections where SecID = 1"));
        db.exec(QStringLiteral(
            "insert into Account_Sections (SecID, ACTNo) values (1, 119), (1, 126)"));
        db.exec(QStringLiteral("update AccTitles set DefVal = 100 where AccTID = 119"));
        db.exec(QStringLiteral("update AccTitles set DefVal = 50 where AccTID = 126"));
    }

    static Consultant add(Database& db, const QString& name, double fee, int dep)
    {
        const qint64 eid = db.insertReturning(
            QStringLiteral(
                "insert into Staff (EmpName, isConsultant, CFee, DepID, profTag, Degree, "
                "PMDC, DLoc) values (?, 1, ?, ?, 'Consultant Physician', "
                "'MBBS, FCPS (Medicine)', 'PMDC 12345-P', 'Room 4, OPD Block') "
                "returning EID"),
            {name, fee, dep});
        db.exec(QStringLiteral("insert into DepReg (EID, DepID) values (?, ?)"), {eid, dep});
        return {eid, name, fee};
    }

    // A filled form for a new patient with the given consultant.
    static RegistrationFields form(RegistrationFields f, const QString& name, int dep,
                                   const Consultant& c)
    {
        f.name = name;
        f.gender = QStringLiteral("Female");
        f.age = QStringLiteral("34");
        f.contact = QStringLiteral("0300-1234567");
        f.address = QStringLiteral("House 12, Street 4, Model Town");
        f.bloodGroup = QStringLiteral("B+ive");
        f.depId = dep;
        f.eid = c.eid;
        return f;
    }
};

} // namespace wdx::test
