/*
 * Keeps StockTotals, one row per code, batch, point and kind of line holding the summed packs and
 * the summed second quantity (bonus packs or loose units) of seven line tables. lineTables
 * describes each table once; addLine and takeLine turn that into SQL adding or subtracting one
 * row's figures, which the SQLite or PostgreSQL trigger builders attach to inserts, updates and
 * deletes. rebuildStockTotals refills the table from the lines, and dropStockTotalsTriggers
 * removes triggers by the names the builders give.
 */
#include "StockTotals.h"

#include "Database.h"

#include <QStringList>

namespace wdx {

namespace {

// One line table's part in StockTotals: its kind, and where a line's point comes from, its header
// row (header, number) or a constant: 0 for purchases and their returns, 1 for sales and sale
// returns.
struct LineTable {
    QString table;
    int kind;
    QString second;     // bonus packs or loose units column, or "0"
    QString header;     // header table naming the point, empty for a fixed point
    QString number;     // header key column
    QString fixedPoint; // point of lines without such a header
};

QList<LineTable> lineTables()
{
    return {
        {QStringLiteral("Purchase"), 1, QStringLiteral("Bon"), {}, {}, QStringLiteral("0")},
        {QStringLiteral("PReturn"), 2, QStringLiteral("Bon"), {}, {}, QStringLiteral("0")},
        {QStringLiteral("IssueDet"), 3, {}, QStringLiteral("IssueM"), QStringLiteral("IssNo"), {}},
        {QStringLiteral("IssRetDet"), 4, {}, QStringLiteral("IssRm"), QStringLiteral("IRNo"), {}},
        {QStringLiteral("Invoice"), 5, QStringLiteral("Units"), {}, {}, QStringLiteral("1")},
        {QStringLiteral("InvoiceR"), 6, QStringLiteral("Units"), {}, {}, QStringLiteral("1")},
        {QStringLiteral("ConsumeDet"),
         7,
         QStringLiteral("Units"),
         QStringLiteral("ConsM"),
         QStringLiteral("CSNo"),
         {}},
    };
}

QString point(const LineTable& t, const QString& row)
{
    if (t.header.isEmpty())
        return t.fixedPoint;
    return QStringLiteral("(SELECT h.IssID FROM %1 h WHERE h.%2 = %3.%2)")
        .arg(t.header, t.number, row);
}

QString second(const LineTable& t, const QString& row)
{
    return t.second.isEmpty() ? QStringLiteral("0") : row + QLatin1Char('.') + t.second;
}

// An upsert: a key's first line creates its row, later ones add to it. ON CONFLICT needs the
// primary key of stockTotalsTable on exactly these four columns.
QString addLine(const LineTable& t, const QString& row)
{
    return QStringLiteral("INSERT INTO StockTotals (Code, Batch, IssID, Kind, Qty, Units)"
                          " VALUES (%1.Code, %1.Batch, %2, %3, %1.Qty, %4)"
                          " ON CONFLICT (Code, Batch, IssID, Kind) DO UPDATE SET"
                          " Qty = StockTotals.Qty + excluded.Qty,"
                          " Units = StockTotals.Units + excluded.Units;")
        .arg(row, point(t, row))
        .arg(t.kind)
        .arg(second(t, row));
}

// Subtracts rather than deletes, so a key whose lines are all gone keeps a row at zero, which adds
// nothing to sums read from it.
QString takeLine(const LineTable& t, const QString& row)
{
    return QStringLiteral("UPDATE StockTotals SET Qty = Qty - %1.Qty, Units = Units - %2"
                          " WHERE Code = %1.Code AND Batch = %1.Batch AND IssID = %3"
                          " AND Kind = %4;")
        .arg(row, second(t, row), point(t, row))
        .arg(t.kind);
}

void sqliteTriggers(Database& db)
{
    for (const LineTable& t : lineTables()) {
        const QString base = t.table + QStringLiteral("_Totals");
        // The update body takes OLD before adding NEW, so a line moved to another code, batch or
        // point leaves its old key; a quantity changed from 5 to 8 on one key nets +3.
        const QStringList bodies = {
            QStringLiteral("AFTER INSERT ON %1 BEGIN %2 END").arg(t.table, addLine(t, "NEW")),
            QStringLiteral("AFTER DELETE ON %1 BEGIN %2 END").arg(t.table, takeLine(t, "OLD")),
            QStringLiteral("AFTER UPDATE ON %1 BEGIN %2 %3 END")
                .arg(t.table, takeLine(t, "OLD"), addLine(t, "NEW"))};
        const QStringList suffixes = {QStringLiteral("Ins"), QStringLiteral("Del"),
                                      QStringLiteral("Upd")};
        for (int i = 0; i < 3; ++i) {
            // SQLite has no CREATE OR REPLACE TRIGGER, so each trigger is dropped and created
            // again, which lets this run repeatedly.
            db.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + base + suffixes.at(i));
            db.exec(QStringLiteral("CREATE TRIGGER ") + base + suffixes.at(i) + QLatin1Char(' ') +
                    bodies.at(i));
        }
        // Lines of a deleted header go first, while the header still names their point.
        if (!t.header.isEmpty()) {
            const QString name = t.header + QStringLiteral("_LinesFirst");
            db.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
            db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON %2 BEGIN DELETE FROM %3"
                                   " WHERE %4 = OLD.%4; END")
                        .arg(name, t.header, t.table, t.number));
        }
    }
}

void postgresTriggers(Database& db)
{
    for (const LineTable& t : lineTables()) {
        const QString fn = QStringLiteral("wardex_totals_") + t.table.toLower();
        // One function per table serves every operation through TG_OP. TRUNCATE fires no row
        // triggers, so the statement-level call clears every StockTotals row of that kind. SET
        // search_path FROM CURRENT fixes the schema at creation, so unqualified StockTotals
        // resolves the same whenever it runs.
        db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql"
                               " SET search_path FROM CURRENT AS $$ BEGIN"
                               " IF TG_OP = 'TRUNCATE' THEN DELETE FROM StockTotals"
                               " WHERE Kind = %2; RETURN NULL; END IF;"
                               " IF TG_OP IN ('DELETE', 'UPDATE') THEN %3 END IF;"
                               " IF TG_OP IN ('INSERT', 'UPDATE') THEN %4 END IF;"
                               " RETURN NULL; END $$")
                    .arg(fn)
                    .arg(t.kind)
                    .arg(takeLine(t, QStringLiteral("OLD")), addLine(t, QStringLiteral("NEW"))));
        db.exec(QStringLiteral("CREATE OR REPLACE TRIGGER %1_Totals AFTER INSERT OR UPDATE OR"
                               " DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION %2()")
                    .arg(t.table, fn));
        db.exec(QStringLiteral("CREATE OR REPLACE TRIGGER %1_Totals_Truncate AFTER TRUNCATE ON"
                               " %1 FOR EACH STATEMENT EXECUTE FUNCTION %2()")
                    .arg(t.table, fn));
        if (!t.header.isEmpty()) {
            const QString first = QStringLiteral("wardex_lines_first_") + t.header.toLower();
            // RETURN OLD lets the header delete proceed; a BEFORE row trigger returning NULL would
            // skip it.
            db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE"
                                   " plpgsql SET search_path FROM CURRENT AS $$ BEGIN"
                                   " DELETE FROM %2 WHERE %3 = OLD.%3; RETURN OLD; END $$")
                        .arg(first, t.table, t.number));
            db.exec(QStringLiteral("CREATE OR REPLACE TRIGGER %1_LinesFirst BEFORE DELETE ON %1"
                                   " FOR EACH ROW EXECUTE FUNCTION %2()")
                        .arg(t.header, first));
        }
    }
}

} // namespace

// The primary key is the conflict target of addLine and the key takeLine matches.
QString stockTotalsTable()
{
    return QStringLiteral("CREATE TABLE StockTotals ("
                          " Code {TEXT} NOT NULL,"
                          " Batch {TEXT} NOT NULL,"
                          " IssID INTEGER NOT NULL,"
                          " Kind SMALLINT NOT NULL,"
                          " Qty BIGINT NOT NULL DEFAULT 0,"
                          " Units BIGINT NOT NULL DEFAULT 0,"
                          " PRIMARY KEY (Code, Batch, IssID, Kind))");
}

void createStockTotalsTriggers(Database& db)
{
    if (db.engine() == Engine::PostgreSQL)
        postgresTriggers(db);
    else
        sqliteTriggers(db);
}

// Names must match the builders'; PostgreSQL needs the table after ON, SQLite takes the name
// alone.
void dropStockTotalsTriggers(Database& db)
{
    const bool pg = db.engine() == Engine::PostgreSQL;
    for (const LineTable& t : lineTables()) {
        const QStringList names = pg ? QStringList{t.table + QStringLiteral("_Totals"),
                                                   t.table + QStringLiteral("_Totals_Truncate")}
                                     : QStringList{t.table + QStringLiteral("_TotalsIns"),
                                                   t.table + QStringLiteral("_TotalsDel"),
                                                   t.table + QStringLiteral("_TotalsUpd")};
        for (const QString& n : names)
            db.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + n +
                    (pg ? QStringLiteral(" ON ") + t.table : QString()));
        if (!t.header.isEmpty())
            db.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + t.header +
                    QStringLiteral("_LinesFirst") +
                    (pg ? QStringLiteral(" ON ") + t.header : QString()));
    }
}

void rebuildStockTotals(Database& db)
{
    db.exec(QStringLiteral("DELETE FROM StockTotals"));
    for (const LineTable& t : lineTables()) {
        const QString from =
            t.header.isEmpty()
                ? t.table + QStringLiteral(" d")
                : QStringLiteral("%1 d JOIN %2 h ON h.%3 = d.%3").arg(t.table, t.header, t.number);
        const QString pt = t.header.isEmpty() ? t.fixedPoint : QStringLiteral("h.IssID");
        const QString sec =
            t.second.isEmpty() ? QStringLiteral("0") : QStringLiteral("d.") + t.second;
        // Codes and batches differing only in letter case are one key, as the lines' own
        // comparisons have it.
        const QString groups = t.header.isEmpty() ? QStringLiteral("d.Code, d.Batch")
                                                  : QStringLiteral("d.Code, d.Batch, h.IssID");
        // One INSERT per table; lines without a header row drop out of the join. Every key column
        // is grouped (the point is constant for fixed-point tables), so no key comes twice and no
        // upsert is needed; MIN picks one spelling of a case-differing code or batch.
        db.exec(QStringLiteral("INSERT INTO StockTotals (Code, Batch, IssID, Kind, Qty, Units)"
                               " SELECT MIN(d.Code), MIN(d.Batch), %1, %2, SUM(d.Qty), SUM(%3)"
                               " FROM %4 GROUP BY %5")
                    .arg(pt)
                    .arg(t.kind)
                    .arg(sec, from, groups));
    }
}

} // namespace wdx
