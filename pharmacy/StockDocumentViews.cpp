/*
 * Reads saved stock documents for the view screens. tables() maps each SavedKind to its header
 * table, number column, lines table and line-number column. viewSaved uses that mapping to read a
 * header, then its lines keyed as savedLineKeys lists them. Cards read supplier details and
 * issue-type notes read the issue point. lastSaved and neighbourSaved use the same mapping to find
 * the highest number or step to the adjacent one.
 */
#include "StockDocumentViews.h"

#include "Database.h"
#include "Money.h"
#include "Routines.h"

#include <QSqlQuery>

namespace wdx {

namespace {

// header and number name the master table and its key column. lines and lineNumber name the detail
// table and the column that links it to the header.
struct Tables {
    QString header, number, lines, lineNumber;
};

Tables tables(SavedKind kind)
{
    switch (kind) {
    case SavedKind::Purchase:
        return {QStringLiteral("PurchM"), QStringLiteral("Crd"), QStringLiteral("Purchase"),
                QStringLiteral("Crd")};
    case SavedKind::PurchaseReturn:
        return {QStringLiteral("PRetM"), QStringLiteral("Crd"), QStringLiteral("PReturn"),
                QStringLiteral("Crd")};
    case SavedKind::Issue:
        return {QStringLiteral("IssueM"), QStringLiteral("IssNo"), QStringLiteral("IssueDet"),
                QStringLiteral("IssNo")};
    case SavedKind::Consumption:
        return {QStringLiteral("ConsM"), QStringLiteral("CSNo"), QStringLiteral("ConsumeDet"),
                QStringLiteral("CSNo")};
    case SavedKind::IssueReturn:
        // IssueReturn breaks out of the switch to the return below, which also serves any value
        // not listed.
        break;
    }
    return {QStringLiteral("IssRm"), QStringLiteral("IRNo"), QStringLiteral("IssRetDet"),
            QStringLiteral("IRNo")};
}

// Only the two card kinds have a supplier header with a balance, a reference and a Net total.
bool isCard(SavedKind kind)
{
    return kind == SavedKind::Purchase || kind == SavedKind::PurchaseReturn;
}

} // namespace

QStringList savedLineKeys(SavedKind kind)
{
    if (kind == SavedKind::Purchase)
        return {"SNO", "Code", "Name", "Batch", "Retail", "CDisc",
                "TP",  "Qty",  "Bon",  "Stax",  "Disc",   "Net"};
    // Return lines carry no sale price: the return view lists none.
    if (kind == SavedKind::PurchaseReturn)
        return {"SNO", "Code", "Name", "Batch", "TP", "Qty", "Bon", "Stax", "Disc", "Net"};
    if (kind == SavedKind::Consumption)
        return {"SNO", "Code", "Name", "Batch", "Qty", "Units"};
    return {"SNO", "Code", "Name", "Batch", "Qty"};
}

std::optional<SavedDocument> viewSaved(Database& db, SavedKind kind, qint64 number)
{
    const Tables t = tables(kind);
    SavedDocument d;
    d.number = number;
    if (isCard(kind)) {
        // The left join keeps a card whose supplier row is missing: its name comes back empty and
        // its balance 0. A NULL reference reads as "0".
        QSqlQuery q = db.exec(QStringLiteral("SELECT m.SID, s.Name, COALESCE(s.Balance, 0), m.Dat,"
                                             " COALESCE(m.RefNO, '0')"
                                             " FROM %1 m LEFT JOIN Supplier s ON s.SID = m.SID"
                                             " WHERE m.Crd = ?")
                                  .arg(t.header),
                              {number});
        if (!q.next())
            return std::nullopt;
        d.party = q.value(0).toInt();
        d.partyName = q.value(1).toString();
        d.partyBalance = q.value(2).toLongLong();
        d.date = q.value(3).toDate();
        d.refNo = q.value(4).toString();
    } else {
        // Each note kind stores its date in a differently named column.
        const QString date = kind == SavedKind::Issue         ? QStringLiteral("IssDate")
                             : kind == SavedKind::Consumption ? QStringLiteral("CSDate")
                                                              : QStringLiteral("IRDate");
        QSqlQuery q = db.exec(QStringLiteral("SELECT m.IssID, p.IssName, m.%1 FROM %2 m"
                                             " LEFT JOIN IssuePoints p ON p.IssID = m.IssID"
                                             " WHERE m.%3 = ?")
                                  .arg(date, t.header, t.number),
                              {number});
        if (!q.next())
            return std::nullopt;
        d.party = q.value(0).toInt();
        d.partyName = q.value(1).toString();
        d.date = q.value(2).toDate();
    }
    // These column lists must match savedLineKeys position by position, because the loop pairs
    // q.value(i) with keys.at(i). Adding a column to one list without the other shifts every later
    // value.
    const QString columns =
        kind == SavedKind::Purchase
            ? QStringLiteral("sno, Code, name, Batch, Retail, CDisc, TP, Qty, Bon, Stax, Disc, Net")
        : kind == SavedKind::PurchaseReturn
            ? QStringLiteral("sno, Code, name, Batch, TP, Qty, Bon, Stax, Disc, Net")
        : kind == SavedKind::Consumption ? QStringLiteral("sno, Code, name, Batch, Qty, Units")
                                         : QStringLiteral("sno, Code, name, Batch, Qty");
    const QStringList keys = savedLineKeys(kind);
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY sno")
                              .arg(columns, t.lines, t.lineNumber),
                          {number});
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < keys.size(); ++i) {
            QVariant v = q.value(i);
            const QString& k = keys.at(i);
            // TP and Stax are passed through Money on the way in and out. Net is cut to its whole
            // amount before it is shown or totalled.
            if (k == QLatin1String("TP") || k == QLatin1String("Stax"))
                v = Money::fromDb(v).toDb();
            else if (k == QLatin1String("Net"))
                v = Money::fromDb(v).whole().toDb(); // the card's whole-number amounts
            // A NULL column becomes 0, so a line without a batch shows 0 in that column too.
            row.insert(k, v.isNull() ? QVariant(0) : v);
        }
        if (isCard(kind))
            d.total += row.value(QStringLiteral("Net")).toDouble();
        d.lines.append(row);
    }
    // Only consumption notes count as absent when they have no lines. Other kinds return their
    // header with an empty line list.
    if (kind == SavedKind::Consumption && d.lines.isEmpty())
        return std::nullopt;
    return d;
}

qint64 lastSaved(Database& db, SavedKind kind, int point)
{
    const Tables t = tables(kind);
    // The issue-point filter applies only to note kinds when point is above 0. Cards ignore it and
    // always take the maximum over the whole table.
    if (point > 0 && !isCard(kind))
        return db
            .scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2 WHERE IssID = ?")
                        .arg(t.number, t.header),
                    {point})
            .toLongLong();
    // COALESCE turns an empty table's NULL maximum into 0.
    return db.scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(t.number, t.header))
        .toLongLong();
}

qint64 neighbourSaved(Database& db, SavedKind kind, qint64 number, int step)
{
    const Tables t = tables(kind);
    // Stepping is delegated to NeighbourNumber, given the mapped table and number column.
    return NeighbourNumber(db, t.header, t.number, number, step);
}

} // namespace wdx
