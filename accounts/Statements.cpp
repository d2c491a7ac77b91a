#include "Statements.h"

#include "Database.h"
#include "Dialect.h"
#include "Format.h"
#include "Money.h"

#include <QSqlQuery>

namespace wdx {

void BalSheet(Database& db)
{
    Transaction tx(db);
    // Whoever rebuilds the work tables holds them until its transaction ends, so a second
    // workstation waits instead of deleting rows the first is still printing. SQLite's write
    // transaction is exclusive already.
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("LOCK TABLE incomestmt, BalanceSheet IN EXCLUSIVE MODE"));
    db.exec(QStringLiteral("delete from incomestmt"));
    db.exec(QStringLiteral("delete from BalanceSheet"));

    // The ledger is read once: each account's debits and credits, then its head decides the
    // table and the side. The result is worked out in whole cents from the rounded rows, so the
    // sheet balances to the cent.
    const Dialect& d = db.dialect();
    QSqlQuery q = db.exec(
        QStringLiteral("select t.AccTID, t.AccHid, t.account_title, a.D, a.C from (select "
                       "AccTID, SUM(%1) AS D, SUM(%2) AS C from AccTransactions group by AccTID) a"
                       " join AccTitles t on t.AccTID = a.AccTID where t.AccHid between 1 and 5"
                       " order by t.AccTID")
            .arg(d.cents(QStringLiteral("COALESCE(DR, 0)")),
                 d.cents(QStringLiteral("COALESCE(CR, 0)"))));
    struct Row {
        int id, head;
        QString title;
        qint64 dr, cr;
    };
    QList<Row> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                     Money::fromCents(q.value(3).toLongLong()).cents(),
                     Money::fromCents(q.value(4).toLongLong()).cents()});
    q.finish();

    qint64 result = 0;
    for (const Row& r : rows) {
        if (r.head >= 4) {
            const qint64 drcr = r.head == 4 ? r.cr - r.dr : r.dr - r.cr;
            result += r.head == 4 ? drcr : -drcr;
            db.exec(QStringLiteral("insert into incomestmt (AccTID, AccHID, Account_Title, drcr) "
                                   "values (?, ?, ?, ?)"),
                    {r.id, r.head, r.title, drcr / 100.0});
        } else {
            const qint64 dr = r.head == 1 ? r.dr - r.cr : 0;
            const qint64 cr = r.head == 1 ? 0 : r.cr - r.dr;
            db.exec(QStringLiteral("insert into BalanceSheet (AccTID, AccHID, account_title, dr, "
                                   "cr) values (?, ?, ?, ?, ?)"),
                    {r.id, r.head, r.title, dr / 100.0, cr / 100.0});
        }
    }
    db.exec(QStringLiteral("insert into BalanceSheet (AccTID, AccHID, account_title, dr, cr) "
                           "values (0, 3, 'Net Profit / (Loss)', 0, ?)"),
            {result / 100.0});
    tx.commit();
}

} // namespace wdx
