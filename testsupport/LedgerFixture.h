#pragma once

#include "Ledger.h"

namespace wdx::test {

// A counter's cash entry: cash debited, a fee account credited, under the given origin code.
inline LedgerEntry cashPair(int loc, double amount, const QString& key = QStringLiteral("KEY1"))
{
    LedgerEntry e;
    e.RNDT = key;
    e.LOC = loc;
    e.PRNo = QStringLiteral("202612-00001");
    e.addPair(Account::Cash, Account::DoctorFee, amount, QStringLiteral("Cash debited"),
              QStringLiteral("Fee credited"));
    return e;
}

} // namespace wdx::test
