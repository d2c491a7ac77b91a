/*
 * Checks a database against the promises its data must keep, and turns the results into a text
 * report. Each rule is an SQL statement returning one row per violation. listed runs one statement
 * and keeps the count and a few examples, listedAll sums several statements under one name, and
 * missing and duplicated write the two commonest statement shapes. checkDatabase returns the rules
 * in a fixed order: SQLite file integrity, the ledger, counter sessions, numbers given once, whole
 * documents, stock, equipment, and rows left by refused documents whose keys come in CheckInput.
 * checkNotes finds older row forms that notesReport presents as notes; checkReport and
 * totalViolations print and add up any list.
 */
#include "Checker.h"

#include "Database.h"
#include "Ledger.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace wdx {

namespace {

// At most this many examples are kept per rule, while the count keeps going.
constexpr int Examples = 5;

// A rule is a statement listing what breaks it, one row per violation; the row's columns,
// joined with '/', name it in the report.
CheckRule listed(Database& db, const QString& name, const QString& sql,
                 const QVariantList& params = {})
{
    CheckRule rule{name, 0, {}};
    QSqlQuery q = db.exec(sql, params);
    const int columns = q.record().count();
    // Every row counts, but once the count passes five the row is not formatted. Seven rows give
    // violations 7 and five examples, and checkReport then adds ", ...".
    while (q.next()) {
        if (++rule.violations > Examples)
            continue;
        QStringList parts;
        for (int c = 0; c < columns; ++c)
            parts.append(q.value(c).toString());
        // A row (12, 4, ABC) becomes "12/4/ABC".
        rule.examples.append(parts.join(QLatin1Char('/')));
    }
    return rule;
}

// Several statements counted as one rule (the same promise over several tables).
CheckRule listedAll(Database& db, const QString& name, const QStringList& statements)
{
    CheckRule all{name, 0, {}};
    // Counts add up over all statements, but examples come from the earliest statements until five
    // are held, so later statements may show none.
    for (const QString& sql : statements) {
        const CheckRule one = listed(db, name, sql);
        all.violations += one.violations;
        for (const QString& e : one.examples)
            if (all.examples.size() < Examples)
                all.examples.append(e);
    }
    return all;
}

// The counter a ledger origin's cash belongs to, as SQL over AccTransactions.LOC: reception 4;
// admission 5 and 6; laboratory 3 and 7; pharmacy counter 11 and 12.
const char* const CounterOfLoc =
    "CASE t.LOC WHEN 4 THEN 1 WHEN 5 THEN 2 WHEN 6 THEN 2 WHEN 3 THEN 3"
    " WHEN 7 THEN 3 WHEN 11 THEN 4 WHEN 12 THEN 4 ELSE 0 END";

QString missing(const QString& child, const QString& childKey, const QString& parent,
                const QString& parentKey, const QString& extra = {})
{
    // missing("Lab", "PRNO", "PHistory", "PRNO") gives SELECT c.PRNO FROM Lab c WHERE NOT EXISTS
    // (SELECT 1 FROM PHistory p WHERE p.PRNO = c.PRNO). An extra condition is placed before NOT
    // EXISTS with AND, limiting which child rows are checked.
    return QStringLiteral("SELECT c.%2 FROM %1 c WHERE %5NOT EXISTS"
                          " (SELECT 1 FROM %3 p WHERE p.%4 = c.%2)")
        .arg(child, childKey, parent, parentKey, extra.isEmpty() ? QString() : extra + " AND ");
}

QString duplicated(const QString& table, const QString& columns, const QString& extra = {})
{
    // duplicated("AccSessions", "SecID", "Act = 1") gives SELECT SecID, COUNT(*) FROM AccSessions
    // WHERE Act = 1 GROUP BY SecID HAVING COUNT(*) > 1, which returns one row per repeated value.
    return QStringLiteral("SELECT %2, COUNT(*) FROM %1%3 GROUP BY %2 HAVING COUNT(*) > 1")
        .arg(table, columns, extra.isEmpty() ? QString() : " WHERE " + extra);
}

} // namespace

QList<CheckRule> checkDatabase(Database& db, const CheckInput& input)
{
    QList<CheckRule> rules;

    // --- The file itself (SQLite; a PostgreSQL server keeps its own pages and keys)
    if (db.engine() == Engine::SQLite) {
        // integrity_check returns the single row ok for a sound file, and otherwise one row per
        // problem found; only the rows other than ok count.
        CheckRule whole{QStringLiteral("the database file is whole"), 0, {}};
        QSqlQuery q = db.exec(QStringLiteral("PRAGMA integrity_check"));
        while (q.next())
            if (q.value(0).toString() != QLatin1String("ok")) {
                ++whole.violations;
                if (whole.examples.size() < Examples)
                    whole.examples.append(q.value(0).toString());
            }
        rules.append(whole);
        // foreign_key_check returns one row per row whose reference has no parent, so it fits
        // listed unchanged.
        rules.append(listed(db, QStringLiteral("every foreign key holds"),
                            QStringLiteral("PRAGMA foreign_key_check")));
    }

    // --- The ledger
    rules.append(listed(db, QStringLiteral("every ledger entry balances"),
                        QStringLiteral("SELECT RNDT, SUM(DR) - SUM(CR) FROM AccTransactions"
                                       " GROUP BY RNDT HAVING ABS(SUM(DR) - SUM(CR)) >= 0.005")));
    // Without GROUP BY, the HAVING yields at most one row, and only when the whole table is off by
    // 0.005 or more; smaller differences pass. COALESCE keeps an empty table at zero, so an empty
    // table passes.
    rules.append(listed(
        db, QStringLiteral("the trial balance is zero"),
        QStringLiteral("SELECT SUM(DR) - SUM(CR) FROM AccTransactions"
                       " HAVING ABS(COALESCE(SUM(DR), 0) - COALESCE(SUM(CR), 0)) >= 0.005")));
    {
        QStringList orphans;
        // One statement per ledger document kind: ledger rows whose origin belongs to that
        // document but whose RNDT is in no row of its table.
        for (const LedgerDocument& d : ledgerDocuments())
            orphans.append(QStringLiteral("SELECT t.TrID, t.LOC, t.RNDT FROM AccTransactions t"
                                          " WHERE t.%1 AND NOT EXISTS (SELECT 1 FROM %2 d"
                                          " WHERE d.RNDT = t.RNDT)")
                               .arg(originsCondition(d), d.table));
        rules.append(listedAll(db, QStringLiteral("every document's ledger row has its document"),
                               orphans));
    }
    // Rows whose account ID is not in AccTitles.
    rules.append(
        listed(db, QStringLiteral("every ledger row has its account"),
               QStringLiteral("SELECT t.TrID, t.AccTID FROM AccTransactions t WHERE NOT"
                              " EXISTS (SELECT 1 FROM AccTitles a WHERE a.AccTID = t.AccTID)")));

    // --- Counter sessions
    rules.append(listed(
        db, QStringLiteral("a closed session holds the cash its rows moved"),
        QStringLiteral("SELECT s.SecID, s.SNID, s.Cash, COALESCE(m.Net, 0) FROM AccSessions s"
                       " LEFT JOIN (SELECT %1 AS SecID, t.SnID, SUM(t.DR - t.CR) AS Net"
                       " FROM AccTransactions t WHERE t.AccTID = 107 GROUP BY 1, 2) m"
                       " ON m.SecID = s.SecID AND m.SnID = s.SNID"
                       " WHERE s.Act = 0 AND ABS(s.Cash - COALESCE(m.Net, 0)) >= 0.005")
            .arg(QLatin1String(CounterOfLoc))));
    // Only rows whose LOC maps to a counter (a CASE result above 0) are checked; any other LOC
    // gives 0 and is skipped.
    rules.append(
        listed(db, QStringLiteral("counter cash is posted into a session of its counter"),
               QStringLiteral("SELECT t.TrID, t.LOC, t.SnID FROM AccTransactions t"
                              " WHERE t.AccTID = 107 AND %1 > 0 AND NOT EXISTS (SELECT 1 FROM"
                              " AccSessions s WHERE s.SecID = %1 AND s.SNID = t.SnID)")
                   .arg(QLatin1String(CounterOfLoc))));
    // Act = 1 marks an open session, so two open rows for one SecID are a violation.
    rules.append(listed(db, QStringLiteral("at most one open session per counter"),
                        duplicated(QStringLiteral("AccSessions"), QStringLiteral("SecID"),
                                   QStringLiteral("Act = 1"))));

    // --- Numbers given once
    rules.append(listedAll(
        db, QStringLiteral("no document number is given twice"),
        {duplicated(QStringLiteral("PHistory"), QStringLiteral("PRNO")),
         duplicated(QStringLiteral("PHistory"), QStringLiteral("Mont, MSNO")),
         duplicated(QStringLiteral("Lab"), QStringLiteral("InvNo")),
         duplicated(QStringLiteral("Lab"), QStringLiteral("PRNO")),
         duplicated(QStringLiteral("MonthCrt"), QStringLiteral("Mont")),
         duplicated(QStringLiteral("MonthSalary"), QStringLiteral("EID, Mont")),
         // One key, one document: a header's key is never another header's.
         QStringLiteral("SELECT k.RNDT, COUNT(*) FROM (SELECT RNDT FROM InvM UNION ALL"
                        " SELECT RNDT FROM InvR UNION ALL SELECT RNDT FROM PurchM UNION ALL"
                        " SELECT RNDT FROM PRetM) k GROUP BY k.RNDT HAVING COUNT(*) > 1"),
         // An equipment voucher number names one voucher: one date and one section.
         QStringLiteral("SELECT PurchID FROM EQPurchase GROUP BY PurchID"
                        " HAVING COUNT(DISTINCT PDate) > 1"),
         QStringLiteral("SELECT IssID FROM EQIssued GROUP BY IssID"
                        " HAVING COUNT(DISTINCT IssDate) > 1 OR COUNT(DISTINCT ScID) > 1"),
         QStringLiteral("SELECT OtID FROM EQOut GROUP BY OtID"
                        " HAVING COUNT(DISTINCT ODate) > 1 OR COUNT(DISTINCT ScID) > 1"),
         QStringLiteral("SELECT RID FROM EQReturn GROUP BY RID"
                        " HAVING COUNT(DISTINCT RDate) > 1 OR COUNT(DISTINCT ScID) > 1")}));
    // Admissions rows with no TDate count as current, and one BedID appearing twice among them is
    // a violation.
    rules.append(listed(db, QStringLiteral("a bed holds one admitted patient"),
                        duplicated(QStringLiteral("Admissions"), QStringLiteral("BedID"),
                                   QStringLiteral("TDate IS NULL"))));

    // --- Whole documents
    rules.append(listedAll(
        db, QStringLiteral("every document line has its header"),
        {missing("Invoice", "InvNo", "InvM", "InvNo"),
         missing("InvoiceR", "InvNo", "InvR", "InvNo"), missing("Purchase", "Crd", "PurchM", "Crd"),
         missing("PReturn", "Crd", "PRetM", "Crd"), missing("IssueDet", "IssNo", "IssueM", "IssNo"),
         missing("IssRetDet", "IRNo", "IssRm", "IRNo"),
         missing("ConsumeDet", "CSNo", "ConsM", "CSNo"),
         missing("LabTest", "InvNo", "Lab", "InvNo"),
         missing("MonthSalary", "MCNo", "MonthCrt", "SNO"),
         missing("PAccount", "PRNO", "PHistory", "PRNO"),
         missing("Admissions", "PRNO", "PHistory", "PRNO"),
         missing("Lab", "PRNO", "PHistory", "PRNO")}));
    // The reverse direction, for the stock documents only: a header with no line at all.
    rules.append(listedAll(
        db, QStringLiteral("every document header has its lines"),
        {missing("InvM", "InvNo", "Invoice", "InvNo"),
         missing("InvR", "InvNo", "InvoiceR", "InvNo"), missing("PurchM", "Crd", "Purchase", "Crd"),
         missing("PRetM", "Crd", "PReturn", "Crd"), missing("IssueM", "IssNo", "IssueDet", "IssNo"),
         missing("IssRm", "IRNo", "IssRetDet", "IRNo"),
         missing("ConsM", "CSNo", "ConsumeDet", "CSNo")}));
    // A registration whose DepID is null or 0 is not checked against Departments.
    rules.append(listedAll(db, QStringLiteral("every registration has its patient and department"),
                           {missing("PHistory", "PID", "Patients", "PID"),
                            missing("PHistory", "DepID", "Departments", "DepID",
                                    QStringLiteral("c.DepID IS NOT NULL AND c.DepID <> 0")),
                            missing("InvM", "PID", "Patients", "PID")}));

    // --- Stock: stored quantities against their movement lines
    const QString storeLines =
        QStringLiteral("SELECT Code, Batch, Qty + Bon AS N FROM Purchase"
                       " UNION ALL SELECT Code, Batch, -(Qty + Bon) FROM PReturn"
                       " UNION ALL SELECT Code, Batch, -Qty FROM IssueDet"
                       " UNION ALL SELECT Code, Batch, Qty FROM IssRetDet");
    // Each store quantity plus bonus must equal its opening figures plus the signed movements.
    // Purchases add quantity and bonus, purchase returns remove both, issues to points remove, and
    // issue returns add back. For example, opening 10 + 0, a purchase of 5 + 1 and an issue of 4
    // give 12. The same is checked per batch, and a movement of a batch that BatchExpiry lacks is
    // a separate violation.
    rules.append(listedAll(
        db, QStringLiteral("store quantities equal their movements"),
        {QStringLiteral(
             "SELECT s.Code, s.Qty + COALESCE(s.Bonus, 0), s.OpQty + s.OpBonus"
             " + COALESCE(m.N, 0) FROM Stock s LEFT JOIN (SELECT Code, SUM(N) AS N"
             " FROM (%1) x GROUP BY Code) m ON m.Code = s.Code"
             " WHERE s.Qty + COALESCE(s.Bonus, 0) <> s.OpQty + s.OpBonus + COALESCE(m.N, 0)")
             .arg(storeLines),
         QStringLiteral(
             "SELECT b.Code, b.Batch, b.Qty + b.Bon, b.OpQty + b.OpBon + COALESCE(m.N, 0)"
             " FROM BatchExpiry b LEFT JOIN (SELECT Code, Batch, SUM(N) AS N"
             " FROM (%1) x GROUP BY Code, Batch) m"
             " ON m.Code = b.Code AND m.Batch = b.Batch"
             " WHERE b.Qty + b.Bon <> b.OpQty + b.OpBon + COALESCE(m.N, 0)")
             .arg(storeLines),
         // Movements of a batch the store does not list.
         QStringLiteral("SELECT x.Code, x.Batch FROM (%1) x WHERE NOT EXISTS (SELECT 1 FROM"
                        " BatchExpiry b WHERE b.Code = x.Code AND b.Batch = x.Batch)")
             .arg(storeLines)}));
    // At a point, packs and loose units are compared as units of the point's pack.
    const QString pointLines = QStringLiteral(
        "SELECT d.Code, d.Batch, h.IssID, d.Qty AS Q, 0 AS U FROM IssueDet d"
        " JOIN IssueM h ON h.IssNo = d.IssNo"
        " UNION ALL SELECT d.Code, d.Batch, h.IssID, -d.Qty, 0 FROM IssRetDet d"
        " JOIN IssRm h ON h.IRNo = d.IRNo"
        " UNION ALL SELECT Code, Batch, 1, -Qty, -Units FROM Invoice"
        " UNION ALL SELECT Code, Batch, 1, Qty, Units FROM InvoiceR"
        " UNION ALL SELECT d.Code, d.Batch, h.IssID, -d.Qty, -d.Units FROM ConsumeDet d"
        " JOIN ConsM h ON h.CSNo = d.CSNo");
    // Point stock is compared in units: packs times the point's Pack, plus loose units, so Qty 2,
    // Pack 10 and Units 3 make 23. Issues and issue returns move packs only; sales, sales returns
    // and consumption move both packs and units. Sale and return rows are counted against IssID 1.
    // The per-batch check takes Pack from StockIssued through an inner join, so a batch without
    // its StockIssued row is left out of that check.
    rules.append(listedAll(
        db, QStringLiteral("point quantities equal their movements"),
        {QStringLiteral("SELECT i.Code, i.ISSID, i.Qty * i.Pack + i.Units,"
                        " (i.OpQty + COALESCE(m.Q, 0)) * i.Pack + i.OpUnit + COALESCE(m.U, 0)"
                        " FROM StockIssued i LEFT JOIN (SELECT Code, IssID, SUM(Q) AS Q,"
                        " SUM(U) AS U FROM (%1) x GROUP BY Code, IssID) m"
                        " ON m.Code = i.Code AND m.IssID = i.ISSID"
                        " WHERE i.Qty * i.Pack + i.Units <>"
                        " (i.OpQty + COALESCE(m.Q, 0)) * i.Pack + i.OpUnit + COALESCE(m.U, 0)")
             .arg(pointLines),
         QStringLiteral("SELECT b.Code, b.Batch, b.IssID, b.Qty * i.Pack + b.Units,"
                        " (b.OpQty + COALESCE(m.Q, 0)) * i.Pack + b.OpUnit + COALESCE(m.U, 0)"
                        " FROM BatchExpIssued b JOIN StockIssued i"
                        " ON i.Code = b.Code AND i.ISSID = b.IssID"
                        " LEFT JOIN (SELECT Code, Batch, IssID, SUM(Q) AS Q, SUM(U) AS U"
                        " FROM (%1) x GROUP BY Code, Batch, IssID) m"
                        " ON m.Code = b.Code AND m.Batch = b.Batch AND m.IssID = b.IssID"
                        " WHERE b.Qty * i.Pack + b.Units <>"
                        " (b.OpQty + COALESCE(m.Q, 0)) * i.Pack + b.OpUnit + COALESCE(m.U, 0)")
             .arg(pointLines),
         QStringLiteral("SELECT x.Code, x.Batch, x.IssID FROM (%1) x WHERE NOT EXISTS (SELECT 1"
                        " FROM BatchExpIssued b WHERE b.Code = x.Code AND b.Batch = x.Batch"
                        " AND b.IssID = x.IssID)")
             .arg(pointLines)}));
    // An asset's quantity must equal its purchases minus its issues plus its returns, each sum
    // being 0 when it has no rows.
    rules.append(listed(
        db, QStringLiteral("equipment quantities equal their movements"),
        QStringLiteral("SELECT a.FID, a.Qty, COALESCE((SELECT SUM(v.Qty) FROM EQPurchase v WHERE "
                       "v.FID = a.FID), 0)"
                       " - COALESCE((SELECT SUM(v.Qty) FROM EQIssued v WHERE v.FID = a.FID), 0)"
                       " + COALESCE((SELECT SUM(v.Qty) FROM EQReturn v WHERE v.FID = a.FID), 0)"
                       " FROM EQAssets a WHERE a.Qty <>"
                       " COALESCE((SELECT SUM(v.Qty) FROM EQPurchase v WHERE v.FID = a.FID), 0)"
                       " - COALESCE((SELECT SUM(v.Qty) FROM EQIssued v WHERE v.FID = a.FID), 0)"
                       " + COALESCE((SELECT SUM(v.Qty) FROM EQReturn v WHERE v.FID = a.FID), 0)")));
    // Any negative stored quantity, bonus or unit count, whether in the store, at a point or in
    // equipment.
    rules.append(listedAll(
        db, QStringLiteral("no quantity is below zero"),
        {QStringLiteral("SELECT Code, Qty, Bonus FROM Stock WHERE Qty < 0 OR Bonus < 0"),
         QStringLiteral("SELECT Code, Batch, Qty, Bon FROM BatchExpiry WHERE Qty < 0 OR Bon < 0"),
         QStringLiteral(
             "SELECT Code, ISSID, Qty, Units FROM StockIssued WHERE Qty < 0 OR Units < 0"),
         QStringLiteral("SELECT Code, Batch, IssID, Qty, Units FROM BatchExpIssued"
                        " WHERE Qty < 0 OR Units < 0"),
         QStringLiteral("SELECT FID, Qty FROM EQAssets WHERE Qty < 0")}));

    // --- Refused documents left nothing behind
    CheckRule refused{QStringLiteral("refused documents left nothing behind"), 0, {}};
    // The table and column pairs searched for each refused key; a row there holding exactly the
    // key means part of a refused document stayed.
    static const char* const Places[][2] = {{"Patients", "PName"},
                                            {"PHistory", "Remarks"},
                                            {"InvM", "RefNO"},
                                            {"InvR", "RefNO"},
                                            {"PurchM", "RefNO"},
                                            {"PRetM", "RefNO"},
                                            {"AccTransactions", "Description"},
                                            {"ConsM", "CompN"},
                                            {"IssueM", "CompN"},
                                            {"IssRm", "CompN"},
                                            {"Lab", "Specimen"},
                                            {"EQAssets", "FDesc"}};
    for (const QString& key : input.refusedKeys) {
        for (const auto& place : Places) {
            // The key is bound as a parameter; only the table and column names from the fixed list
            // enter the statement text.
            const qint64 n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                           .arg(QLatin1String(place[0]), QLatin1String(place[1])),
                                       {key})
                                 .toLongLong();
            if (n == 0)
                continue;
            // Every matching row counts, and each example names the key and the table as
            // key@table, at most five in all.
            refused.violations += n;
            if (refused.examples.size() < Examples)
                refused.examples.append(key + QLatin1Char('@') + QLatin1String(place[0]));
        }
    }
    rules.append(refused);
    return rules;
}

// Rows that follow earlier conventions. Each is a listed rule ordered by its ID, so the report
// stays the same between runs.
QList<CheckRule> checkNotes(Database& db)
{
    return {
        // Advance recoveries once debited cash that no one paid in; they now debit salaries.
        listed(db, QStringLiteral("old-style recovery rows"),
               QStringLiteral("SELECT TrID, PerID FROM AccTransactions WHERE LOC = 16"
                              " AND AccTID = 107 ORDER BY TrID")),
        // A discount given with an admission recovery now has its own pair (127 / 135).
        listed(db, QStringLiteral("recovery discounts without a ledger pair"),
               QStringLiteral("SELECT a.PRNO, a.SNO FROM PAccount a WHERE a.ACTNo = 107"
                              " AND a.LOC = 6 AND a.Disc <> 0 AND NOT EXISTS (SELECT 1 FROM"
                              " AccTransactions t WHERE t.PRNo = a.PRNO AND t.LOC = 6"
                              " AND t.AccTID = 127 AND t.RefID = 135 AND t.RSNO = a.SNO)"
                              " ORDER BY a.SNO")),
        // A cheque salary payment's payable row now names the employee.
        listed(db, QStringLiteral("cheque salary rows without the employee"),
               QStringLiteral("SELECT TrID, RSNO FROM AccTransactions WHERE LOC = 14"
                              " AND AccTID = 137 AND RefID = 130 AND PerID = 0 ORDER BY TrID")),
    };
}

// Returns an empty string when no note has any row, so nothing about notes is reported then;
// otherwise it returns the heading followed by the usual report.
QString notesReport(const QList<CheckRule>& notes)
{
    qint64 found = 0;
    for (const CheckRule& n : notes)
        found += n.violations;
    if (found == 0)
        return {};
    return QStringLiteral("Notes (older rows, not violations):\n") + checkReport(notes);
}

QString checkReport(const QList<CheckRule>& rules)
{
    QString out;
    for (const CheckRule& r : rules) {
        // The count is right-aligned in six characters, e.g. "     3  at most one open session per
        // counter  (1/2, 3/2)". ", ..." follows when there are more violations than examples
        // shown.
        out += QStringLiteral("%1  %2").arg(r.violations, 6).arg(r.name);
        if (!r.examples.isEmpty())
            out += QStringLiteral("  (") + r.examples.join(QStringLiteral(", ")) +
                   (r.violations > r.examples.size() ? QStringLiteral(", ...") : QString()) +
                   QLatin1Char(')');
        out += QLatin1Char('\n');
    }
    return out;
}

// Sums every rule's count in whichever list it is given.
qint64 totalViolations(const QList<CheckRule>& rules)
{
    qint64 n = 0;
    for (const CheckRule& r : rules)
        n += r.violations;
    return n;
}

} // namespace wdx
