/*
 * Builds, as SQL text, the net quantities behind the stored stock figures. Each movement source is
 * a Branch: the store and point lists give one SELECT per opening table and per kind of line or,
 * with fromTotals, the opening table plus one read of StockTotals whose Kind picks the sign.
 * unionOf stitches them with UNION ALL into rows of Code, optional IssID and Batch, Q and B, which
 * storeNet and pointNet sum per key. A filtered statement repeats its placeholders in each branch,
 * so the caller binds the key values once per branch, as many times as storeBranches or
 * pointBranches says.
 */
#include "StockSql.h"

#include <QStringList>

namespace wdx::stocksql {

namespace {

// One SELECT of the union, mapping a table onto the common Code, IssID, Batch, Q, B shape; a
// leading minus in first or second is how a line lowers the total.
struct Branch {
    QString from;   // table (with alias and join)
    QString code;   // code column
    QString batch;  // batch column, empty where the branch has none (item openings)
    QString point;  // point expression (point branches only)
    QString first;  // packs
    QString second; // bonus packs (store) or loose units (point)
    QString extra;  // a further condition of the branch, always applied
};

// Placeholders come in the order code, batch, point; a fixed-point branch yields for example "1 =
// ?", which matches nothing unless point 1 is bound.
QString condition(const Branch& b, bool perBatch, bool withPoint)
{
    QString c = b.code + QStringLiteral(" = ?");
    if (perBatch)
        c += QStringLiteral(" AND ") + b.batch + QStringLiteral(" = ?");
    if (withPoint)
        c += QStringLiteral(" AND ") + b.point + QStringLiteral(" = ?");
    return c;
}

// Columns go Code, IssID, Batch, so every branch lines up for UNION ALL and the point variant
// matches pointNet's GROUP BY. Key condition and extra are joined with AND; a branch with neither
// gets no WHERE.
QString unionOf(const QList<Branch>& branches, bool perBatch, bool withPoint, bool filtered)
{
    QStringList parts;
    for (const Branch& b : branches) {
        QString select = QStringLiteral("SELECT %1 AS Code").arg(b.code);
        if (withPoint)
            select += QStringLiteral(", %1 AS IssID").arg(b.point);
        if (perBatch)
            select += QStringLiteral(", %1 AS Batch").arg(b.batch);
        select += QStringLiteral(", %1 AS Q, %2 AS B FROM %3").arg(b.first, b.second, b.from);
        QStringList where;
        if (filtered)
            where.append(condition(b, perBatch, withPoint));
        if (!b.extra.isEmpty())
            where.append(b.extra);
        if (!where.isEmpty())
            select += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        parts.append(select);
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

QList<Branch> storeBranchList(bool perBatch, bool fromTotals)
{
    const QString l = QStringLiteral("d.");
    Branch opening =
        perBatch
            ? Branch{QStringLiteral("BatchExpiry d"),
                     l + "Code",
                     l + "Batch",
                     {},
                     l + "OpQty",
                     l + "OpBon"}
            : Branch{QStringLiteral("Stock d"), l + "Code", {}, {}, l + "OpQty", l + "OpBonus"};
    // Kinds 1 to 4 touch the store: purchases (1) and issue returns (4) add packs, purchase
    // returns (2) and issues (3) take them, and bonus packs, held in Units, move only with kinds 1
    // and 2. No point condition, so issues to every point count.
    if (fromTotals)
        return {opening,
                {QStringLiteral("StockTotals d"),
                 l + "Code",
                 l + "Batch",
                 {},
                 QStringLiteral("CASE WHEN d.Kind IN (1, 4) THEN d.Qty ELSE -d.Qty END"),
                 QStringLiteral("CASE d.Kind WHEN 1 THEN d.Units WHEN 2 THEN -d.Units ELSE 0 END"),
                 QStringLiteral("d.Kind <= 4")}};
    return {
        opening,
        {QStringLiteral("Purchase d"), l + "Code", l + "Batch", {}, l + "Qty", l + "Bon"},
        {QStringLiteral("PReturn d"),
         l + "Code",
         l + "Batch",
         {},
         "-" + l + "Qty",
         "-" + l + "Bon"},
        {QStringLiteral("IssueDet d"),
         l + "Code",
         l + "Batch",
         {},
         "-" + l + "Qty",
         QStringLiteral("0")},
        {QStringLiteral("IssRetDet d"),
         l + "Code",
         l + "Batch",
         {},
         l + "Qty",
         QStringLiteral("0")},
    };
}

QList<Branch> pointBranchList(bool perBatch, bool fromTotals)
{
    const QString l = QStringLiteral("d.");
    Branch opening = perBatch ? Branch{QStringLiteral("BatchExpIssued d"),
                                       l + "Code",
                                       l + "Batch",
                                       l + "IssID",
                                       l + "OpQty",
                                       l + "OpUnit"}
                              : Branch{QStringLiteral("StockIssued d"),
                                       l + "Code",
                                       {},
                                       l + "ISSID",
                                       l + "OpQty",
                                       l + "OpUnit"};
    // Kinds 3 and up concern points: issues (3) and customer returns (6) add packs, issue returns
    // (4), sales (5) and consumption (7) take them; loose units come in only with kind 6 and leave
    // with kinds 5 and 7.
    if (fromTotals)
        return {opening,
                {QStringLiteral("StockTotals d"), l + "Code", l + "Batch", l + "IssID",
                 QStringLiteral("CASE WHEN d.Kind IN (3, 6) THEN d.Qty ELSE -d.Qty END"),
                 QStringLiteral("CASE d.Kind WHEN 6 THEN d.Units WHEN 3 THEN 0 WHEN 4 THEN 0"
                                " ELSE -d.Units END"),
                 QStringLiteral("d.Kind >= 3")}};
    // Sales and sale returns always happen at point 1.
    return {
        opening,
        {QStringLiteral("IssueDet d JOIN IssueM h ON h.IssNo = d.IssNo"), l + "Code", l + "Batch",
         QStringLiteral("h.IssID"), l + "Qty", QStringLiteral("0")},
        {QStringLiteral("IssRetDet d JOIN IssRm h ON h.IRNo = d.IRNo"), l + "Code", l + "Batch",
         QStringLiteral("h.IssID"), "-" + l + "Qty", QStringLiteral("0")},
        {QStringLiteral("Invoice d"), l + "Code", l + "Batch", QStringLiteral("1"), "-" + l + "Qty",
         "-" + l + "Units"},
        {QStringLiteral("InvoiceR d"), l + "Code", l + "Batch", QStringLiteral("1"), l + "Qty",
         l + "Units"},
        {QStringLiteral("ConsumeDet d JOIN ConsM h ON h.CSNo = d.CSNo"), l + "Code", l + "Batch",
         QStringLiteral("h.IssID"), "-" + l + "Qty", "-" + l + "Units"},
    };
}

} // namespace

// Worked netting: P = 10, F = -3 gives NetQty 7, NetBon 0; P = -2, F = 5 gives 0 and 3; P = -5, F
// = 2 gives 0 and -3. COALESCE turns an all-null sum into 0.
QString storeNet(bool perBatch, bool filtered, bool fromTotals)
{
    const QString keys = perBatch ? QStringLiteral("x.Code, x.Batch") : QStringLiteral("x.Code");
    const QString keyOut = perBatch ? QStringLiteral("t.Code AS code, t.Batch AS batch")
                                    : QStringLiteral("t.Code AS code");
    // Packs taken beyond what remains of one kind come out of the other: paid packs out of the
    // bonus packs, bonus packs (a return of more bonus than is left) out of the paid ones. Only
    // a place short of packs altogether shows a negative figure.
    return QStringLiteral("SELECT %1,"
                          " CASE WHEN t.P < 0 OR t.P + t.F < 0 THEN 0 WHEN t.F < 0 THEN t.P + t.F"
                          " ELSE t.P END AS NetQty,"
                          " CASE WHEN t.P < 0 OR t.P + t.F < 0 THEN t.P + t.F WHEN t.F < 0 THEN 0"
                          " ELSE t.F END AS NetBon"
                          " FROM (SELECT %2, CAST(COALESCE(SUM(x.Q), 0) AS BIGINT) AS P,"
                          " CAST(COALESCE(SUM(x.B), 0) AS BIGINT) AS F FROM (%3) x GROUP BY %2) t")
        .arg(keyOut, keys,
             unionOf(storeBranchList(perBatch, fromTotals), perBatch, false, filtered));
}

// How often a filtered statement's key values are bound: 5 branches from the lines, 2 from the
// totals. The per-batch list has the same length, so perBatch stays false.
int storeBranches(bool fromTotals)
{
    return int(storeBranchList(false, fromTotals).size());
}

// Unlike storeNet, the sums come out as they stand, with nothing moved between packs and loose
// units, so either column can be negative.
QString pointNet(bool perBatch, bool filtered, bool fromTotals)
{
    const QString keys =
        perBatch ? QStringLiteral("x.Code, x.IssID, x.Batch") : QStringLiteral("x.Code, x.IssID");
    const QString keyOut = perBatch ? QStringLiteral("x.Code AS code, x.IssID, x.Batch AS batch")
                                    : QStringLiteral("x.Code AS code, x.IssID");
    return QStringLiteral("SELECT %1, CAST(COALESCE(SUM(x.Q), 0) AS BIGINT) AS Qty,"
                          " CAST(COALESCE(SUM(x.B), 0) AS BIGINT) AS Unit"
                          " FROM (%2) x GROUP BY %3")
        .arg(keyOut, unionOf(pointBranchList(perBatch, fromTotals), perBatch, true, filtered),
             keys);
}

// 6 branches from the lines, 2 from the totals; used for binding as storeBranches is.
int pointBranches(bool fromTotals)
{
    return int(pointBranchList(false, fromTotals).size());
}

} // namespace wdx::stocksql
