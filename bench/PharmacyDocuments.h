#pragma once

// The documents the pharmacy benchmarks save, and the bare rows a sale is measured against.
#include "Database.h"
#include "SaleDesk.h"
#include "StockDocuments.h"

#include <QDate>

namespace wdx {

// A purchase card of ten lines (items 7, 14, ... 70, a new batch of run r each, ten paid packs
// and one bonus pack) from supplier -77, and the note issuing five packs of each to point 2.
inline PurchaseCard benchPurchase(int r, IssueNote* issue)
{
    PurchaseCard card;
    card.supplier = -77;
    card.onAccount = true;
    issue->point = 2;
    for (int i = 1; i <= 10; ++i) {
        PurchaseLine l;
        l.sno = i;
        l.code = QString::number(i * 7);
        l.batch = QStringLiteral("BENCH%1").arg(r);
        l.expiry = QStringLiteral("Dec-2030");
        l.tp = 10 + i;
        l.retail = 12 + i;
        l.qty = 10;
        l.bon = 1;
        card.lines.append(l);
        issue->lines.append({i, l.code, QString(), l.batch, 5});
    }
    return card;
}

// The rows a sale of these lines writes, inserted one statement each in one transaction:
// header, lines and the ledger pair.
inline void bareSale(Database& db, const QString& key, qint64 patient, const QList<SaleLine>& lines)
{
    Transaction rows(db);
    const qint64 no = db.insertReturning(
        QStringLiteral("insert into InvM (RNDT, Dat, InvTime, PID, Net, Total)"
                       " values (?, ?, '12:00:00', ?, 1000, 1000) returning InvNo"),
        {key, QDate(2026, 3, 2), patient});
    for (const SaleLine& l : lines)
        db.exec(QStringLiteral("insert into Invoice (InvNo, sno, RNDT, Code, name, Batch,"
                               " STP, Qty, Units, Pack, Net, Cost, Profit)"
                               " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {no, l.sno, key, l.code, l.name, l.batch, l.stp, l.qty, l.units, l.pack, l.net(),
                 l.cost, l.profit()});
    for (int side = 0; side < 2; ++side)
        db.exec(QStringLiteral("insert into AccTransactions (AccTID, RefID, PerID, RNDT,"
                               " LOC, TrDate, TrTime, Description, DR, CR, RSNO, SnID)"
                               " values (?, ?, ?, ?, 11, ?, '12:00:00', 'bench', ?, ?, ?, 1)"),
                {side ? 108 : 107, side ? 107 : 108, patient, key, QDate(2026, 3, 2),
                 side ? 0.0 : 1000.0, side ? 1000.0 : 0.0, patient});
    rows.commit();
}

} // namespace wdx
