#include "ReportsSchema.h"

#include "AccountMonthTotals.h"
#include "Database.h"

namespace wdx {

namespace {
// Month of a date column as yyyy-MM, which sorts in time order on both engines.
QString month(const QString& column)
{
    return QStringLiteral("substr(CAST(%1 AS TEXT), 1, 7)").arg(column);
}
} // namespace

SchemaPart reportsSchema()
{
    SchemaPart p;
    p.module = QStringLiteral("reports");
    p.views = {
        // Patient account rows with their doctor.
        QStringLiteral("CREATE VIEW QDocPatAcc AS"
                       " SELECT a.SNO, a.PRNO, a.Dat, a.LOC, a.ACTNo, a.Details, a.Code,"
                       " a.Amount, a.Disc, a.AmountIn, a.AmtRec, a.EID, s.EmpName"
                       " FROM PAccount a LEFT JOIN Staff s ON s.EID = a.EID"),
        // One row per test charged, marked by the patient's sex (sum M1 and F1 to count).
        QStringLiteral("CREATE VIEW TestPVt AS"
                       " SELECT a.Code, a.Details AS NAME,"
                       " CASE WHEN p.Gender = 'Male' THEN 1 ELSE 0 END AS M1,"
                       " CASE WHEN p.Gender = 'Female' THEN 1 ELSE 0 END AS F1,"
                       " a.Dat AS dat, a.EID, a.PRNO"
                       " FROM PAccount a"
                       " LEFT JOIN PHistory h ON h.PRNO = a.PRNO"
                       " LEFT JOIN Patients p ON p.PID = h.PID"
                       " WHERE a.LOC = 3"),
        // The monthly charts read the per-month totals, not the account rows.
        QStringLiteral("CREATE VIEW ChrtTest AS"
                       " SELECT %1 AS MNT, t.Details AS TName, SUM(t.Nbr) AS NMBR"
                       " FROM PAccountMonth t WHERE t.LOC = 3 GROUP BY t.Mon, t.Details")
            .arg(month(QStringLiteral("t.Mon"))),
        QStringLiteral("CREATE VIEW ChrtSplD AS"
                       " SELECT %1 AS MNT, t.Details, SUM(t.Nbr) AS NMBR"
                       " FROM PAccountMonth t WHERE t.LOC = 7 GROUP BY t.Mon, t.Details")
            .arg(month(QStringLiteral("t.Mon"))),
        QStringLiteral("CREATE VIEW ChrtPatient AS"
                       " SELECT x.Yr, x.MNT, COUNT(*) AS PatCnt FROM"
                       " (SELECT CAST(substr(CAST(h.RgDate AS TEXT), 1, 4) AS INTEGER) AS Yr,"
                       " %1 AS MNT FROM PHistory h) x"
                       " GROUP BY x.Yr, x.MNT")
            .arg(month(QStringLiteral("h.RgDate"))),
        QStringLiteral("CREATE VIEW ChrtConsult AS"
                       " SELECT %1 AS MNT, COALESCE(s.EmpName, '') AS EmpName, SUM(t.Amt) AS Amt"
                       " FROM PAccountMonth t LEFT JOIN Staff s ON s.EID = t.EID"
                       " GROUP BY t.Mon, COALESCE(s.EmpName, '')")
            .arg(month(QStringLiteral("t.Mon"))),
    };
    p.tables = {accountMonthTotalsTable()};
    // The lab and special diagnostics rows of a month, for the lab reports and month lists.
    p.indexes = {QStringLiteral("CREATE INDEX PAccount_Loc_Date ON PAccount (LOC, Dat)")};
    p.engineObjects = [](Database& db) {
        createAccountMonthTotalsTriggers(db);
        // The lab reports look a month's registration numbers up one by one. A CITEXT B-tree
        // lowers both sides of every comparison on the way down; a hash index lowers the number
        // once.
        if (db.engine() == Engine::PostgreSQL)
            db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS PHistory_PRNO_Hash ON PHistory "
                                   "USING hash (PRNO)"));
    };
    return p;
}

} // namespace wdx
