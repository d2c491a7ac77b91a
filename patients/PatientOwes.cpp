/*
 * Sums in one query what a PR number still owes over its PAccount rows, each money column
 * converted to cents by the database's dialect.
 */
#include "PatientOwes.h"

#include "Database.h"
#include "Dialect.h"
#include "Ledger.h"

namespace wdx {

Money patientOwes(Database& db, const QString& prNo)
{
    const Dialect& d = db.dialect();
    const QString sql =
        QStringLiteral("select COALESCE(sum(%1 - %2 - CASE WHEN ACTNo = ? THEN %3 ELSE 0 END), 0)"
                       " from PAccount where PRNO = ?")
            .arg(d.cents(QStringLiteral("COALESCE(AmountIn, 0)")), d.cents(QStringLiteral("COALESCE(AmtRec, 0)")),
                 d.cents(QStringLiteral("COALESCE(Disc, 0)")));
    // Account::Cash fills the first placeholder, the one in the CASE, and prNo the second; with no
    // rows the sum is 0.
    return Money::fromCents(db.scalar(sql, {Account::Cash, prNo}).toLongLong());
}

} // namespace wdx
