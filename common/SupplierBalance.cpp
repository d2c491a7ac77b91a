#include "SupplierBalance.h"

#include "Database.h"

#include <cmath>

namespace wdx {

qint64 refreshSupplierBalance(Database& db, int supplier)
{
    const double sum =
        db.scalar(QStringLiteral("SELECT COALESCE(SUM(CR - DR), 0) FROM AccTransactions"
                                 " WHERE AccTID = 104 AND PerID = ?"),
                  {supplier})
            .toDouble();
    const qint64 balance = std::llround(sum);
    db.exec(QStringLiteral("UPDATE Supplier SET Balance = ? WHERE SID = ?"), {balance, supplier});
    return balance;
}

} // namespace wdx
