#pragma once

#include "Database.h"
#include "Payroll.h"
#include "StaffFixture.h"

namespace wdx::test {

// An employee of designation 1 with a pay record (pay < 0: none) and an advance balance paid
// on 1 Jan 2015 (0: none).
inline void addEmployee(Database& db, qint64 eid, const QString& name, double pay, double dadv = 0,
                        double advance = 0, bool active = true)
{
    db.exec("insert into Staff (EID, EmpName, Fname, DgID, CID, BPS, act, DOH, Address) values"
            " (?, ?, 'Father', 1, 1, 17, ?, ?, 'Mall Road')",
            {eid, name, active ? 1 : 0, QDate(2014, 3, 1)});
    if (pay >= 0)
        db.exec("insert into PayRoll (EID, Pay, PrevC, Pother, Dadv, DOP, Dother) values"
                " (?, ?, 0, 0, ?, 0, 0)",
                {eid, pay, dadv});
    if (advance > 0)
        db.exec("insert into Advance (SNO, EID, Mont, Dat, Credit, Debit, Bal, UID) values"
                " (1, ?, 'Jan-2015', ?, ?, 0, ?, 0)",
                {eid, QDate(2015, 1, 1), advance, advance});
}

// Banks 1 "City Bank" and 2 "Union Bank" on the bank account.
inline void addBanks(Database& db)
{
    db.exec("insert into Bank (BSNO, AccTID, name) values (1, 130, 'City Bank'),"
            " (2, 130, 'Union Bank')");
}

} // namespace wdx::test
