#include "Statements.h"

#include "Database.h"
#include "Dialect.h"

namespace wdx {

void BalSheet(Database& db)
{
    const Dialect& d = db.dialect();
    Transaction tx(db);
    db.exec(QStringLiteral("delete from incomestmt"));
    db.exec(QStringLiteral("delete from BalanceSheet"));
    db.exec(QStringLiteral("insert into incomestmt (AccTID, AccHID, Account_Title, drcr)"
                           " select t.AccTID, t.AccHid, t.account_title, %1"
                           " from AccTransactions a join AccTitles t on t.AccTID = a.AccTID"
                           " where t.AccHid in (4, 5)"
                           " group by t.AccTID, t.AccHid, t.account_title")
                .arg(d.round(QStringLiteral("CASE WHEN t.AccHid = 4 THEN SUM(a.CR) - SUM(a.DR)"
                                            " ELSE SUM(a.DR) - SUM(a.CR) END"),
                             2)));
    db.exec(QStringLiteral("insert into BalanceSheet (AccTID, AccHID, account_title, dr, cr)"
                           " select t.AccTID, t.AccHid, t.account_title,"
                           " CASE WHEN t.AccHid = 1 THEN %1 ELSE 0 END,"
                           " CASE WHEN t.AccHid = 1 THEN 0 ELSE %2 END"
                           " from AccTransactions a join AccTitles t on t.AccTID = a.AccTID"
                           " where t.AccHid in (1, 2, 3)"
                           " group by t.AccTID, t.AccHid, t.account_title")
                .arg(d.round(QStringLiteral("SUM(a.DR) - SUM(a.CR)"), 2),
                     d.round(QStringLiteral("SUM(a.CR) - SUM(a.DR)"), 2)));
    db.exec(QStringLiteral("insert into BalanceSheet (AccTID, AccHID, account_title, dr, cr)"
                           " select 0, 3, 'Net Profit / (Loss)', 0,"
                           " COALESCE((select SUM(drcr) from incomestmt where AccHID = 4), 0)"
                           " - COALESCE((select SUM(drcr) from incomestmt where AccHID = 5), 0)"));
    tx.commit();
}

} // namespace wdx
