/*
 * Sums a supplier's account-104 rows from AccTransactions as credits less debits, stores the sum
 * in Supplier.Balance and returns it.
 */
#include "SupplierBalance.h"

#include "Database.h"
#include "Money.h"

namespace wdx {

qint64 refreshSupplierBalance(Database& db, int supplier)
{
    const Money sum = sumCents(db, QStringLiteral("CR"), QStringLiteral("DR"),
                               QStringLiteral("FROM AccTransactions WHERE AccTID = 104"
                                              " AND PerID = ?"),
                               {supplier});
    // cents() / 100 uses integer division, so any fraction still present is cut toward zero;
    // 1250099 cents would give 12500.
    const qint64 balance = sum.whole().cents() / 100;
    db.exec(QStringLiteral("UPDATE Supplier SET Balance = ? WHERE SID = ?"), {balance, supplier});
    return balance;
}

} // namespace wdx
