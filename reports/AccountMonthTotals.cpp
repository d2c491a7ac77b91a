/*
 * Builds the SQL that keeps PAccountMonth, a table of per-group counts and sums of PAccount rows,
 * in step with PAccount. Shared helpers produce the group key expressions for a NEW or OLD row, an
 * upsert that adds one row's amounts, and an update-then-delete that takes them away. The trigger
 * functions wrap these in one plpgsql function with row and truncate triggers on PostgreSQL, or
 * three plain triggers on SQLite. The rebuild groups PAccount by the same key expressions, so the
 * triggers and the rebuild put each row in the same group.
 */
#include "AccountMonthTotals.h"

#include "Database.h"

#include <QStringList>

namespace wdx {

namespace {

// Key column names in the order keyValues returns their expressions; takeRow pairs the two lists
// by position, so they must stay aligned.
const QString kKeys = QStringLiteral("Mon, LOC, ACTNo, Details, EID");

// Truncates the date to the first day of its month on either engine, and maps a NULL date to
// 1900-01-01 so the NOT NULL key column always gets a value.
QString monthOf(const Database& db, const QString& date)
{
    return db.engine() == Engine::PostgreSQL
               ? QStringLiteral("COALESCE(CAST(date_trunc('month', %1) AS DATE), DATE "
                                "'1900-01-01')")
                     .arg(date)
               : QStringLiteral("COALESCE(date(%1, 'start of month'), '1900-01-01')").arg(date);
}

// The key values and the four measures of one row (NEW or OLD) or of the column names.
QStringList keyValues(const Database& db, const QString& row)
{
    // An empty row names PAccount's own columns, as the rebuild needs; otherwise each column is
    // prefixed, e.g. "NEW." or "OLD.".
    const QString p = row.isEmpty() ? QString() : row + QLatin1Char('.');
    // NULL details and EID become '' and 0, because the key columns are NOT NULL and because
    // takeRow matches with =, which is never true for NULL in SQL.
    return {monthOf(db, p + QStringLiteral("Dat")), p + QStringLiteral("LOC"),
            p + QStringLiteral("ACTNo"), QStringLiteral("COALESCE(%1Details, '')").arg(p),
            QStringLiteral("COALESCE(%1EID, 0)").arg(p)};
}

// Yields `then` only for a positive amount; with then = 1 it counts positive rows, with then =
// amount it sums them. An amount of 50 adds 1 and 50; an amount of -20 adds 0 and 0.
QString positive(const QString& amount, const QString& then)
{
    return QStringLiteral("CASE WHEN %1 > 0 THEN %2 ELSE 0 END").arg(amount, then);
}

// The first row of a group inserts Nbr 1 and its amounts; every later row hits the primary-key
// conflict and adds the excluded values onto the stored ones.
QString addRow(const Database& db, const QString& row)
{
    const QString amt = row + QStringLiteral(".AmtRec");
    return QStringLiteral("INSERT INTO PAccountMonth (%1, Nbr, Amt, PosNbr, PosAmt) VALUES (%2, "
                          "1, %3, %4, %5) ON CONFLICT (%1) DO UPDATE SET"
                          " Nbr = PAccountMonth.Nbr + 1, Amt = PAccountMonth.Amt + excluded.Amt,"
                          " PosNbr = PAccountMonth.PosNbr + excluded.PosNbr,"
                          " PosAmt = PAccountMonth.PosAmt + excluded.PosAmt;")
        .arg(kKeys, keyValues(db, row).join(QStringLiteral(", ")), amt,
             positive(amt, QStringLiteral("1")), positive(amt, amt));
}

// Takes a row out; a group left without rows goes.
QString takeRow(const Database& db, const QString& row)
{
    // The WHERE clause matches each key column to the row's key expression; if no group matches,
    // the UPDATE and DELETE change nothing.
    const QStringList values = keyValues(db, row);
    const QStringList names = kKeys.split(QStringLiteral(", "));
    QStringList match;
    for (int i = 0; i < names.size(); ++i)
        match << names[i] + QStringLiteral(" = ") + values[i];
    const QString where = match.join(QStringLiteral(" AND "));
    const QString amt = row + QStringLiteral(".AmtRec");
    // Deleting only when Nbr reaches 0 removes a group once its last row has been taken out, so
    // the table never holds empty groups.
    return QStringLiteral("UPDATE PAccountMonth SET Nbr = Nbr - 1, Amt = Amt - %1, PosNbr = "
                          "PosNbr - %2, PosAmt = PosAmt - %3 WHERE %4;"
                          " DELETE FROM PAccountMonth WHERE %4 AND Nbr = 0;")
        .arg(amt, positive(amt, QStringLiteral("1")), positive(amt, amt), where);
}

// Suffixes of the SQLite trigger names, in the same order as the bodies built in
// createAccountMonthTotalsTriggers; the drop uses the same list.
const QStringList kSqliteSuffixes = {QStringLiteral("Ins"), QStringLiteral("Del"),
                                     QStringLiteral("Upd")};

} // namespace

// The primary key is the conflict target of addRow's ON CONFLICT clause, so it must list exactly
// the columns in kKeys. The {TEXT} and {MONEY} placeholders are returned as they stand.
QString accountMonthTotalsTable()
{
    return QStringLiteral("CREATE TABLE PAccountMonth ("
                          " Mon DATE NOT NULL,"
                          " LOC SMALLINT NOT NULL,"
                          " ACTNo INTEGER NOT NULL,"
                          " Details {TEXT} NOT NULL,"
                          " EID INTEGER NOT NULL,"
                          " Nbr BIGINT NOT NULL DEFAULT 0,"
                          " Amt {MONEY} NOT NULL DEFAULT 0,"
                          " PosNbr BIGINT NOT NULL DEFAULT 0,"
                          " PosAmt {MONEY} NOT NULL DEFAULT 0,"
                          " PRIMARY KEY (Mon, LOC, ACTNo, Details, EID))");
}

// On UPDATE the old row is taken out before the new one is added; if that empties the group it is
// deleted and then inserted again, so a row that moves between groups leaves one and joins the
// other.
void createAccountMonthTotalsTriggers(Database& db)
{
    const QString n = QStringLiteral("NEW"), o = QStringLiteral("OLD");
    if (db.engine() == Engine::PostgreSQL) {
        // SET search_path FROM CURRENT makes the function resolve PAccountMonth in the schema
        // current at creation; AFTER triggers ignore the returned NULL.
        db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION wardex_paccount_month() RETURNS "
                               "trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$ BEGIN"
                               " IF TG_OP = 'TRUNCATE' THEN DELETE FROM PAccountMonth;"
                               " RETURN NULL; END IF;"
                               " IF TG_OP IN ('DELETE', 'UPDATE') THEN %1 END IF;"
                               " IF TG_OP IN ('INSERT', 'UPDATE') THEN %2 END IF;"
                               " RETURN NULL; END $$")
                    .arg(takeRow(db, o), addRow(db, n)));
        db.exec(QStringLiteral("CREATE OR REPLACE TRIGGER PAccount_Month AFTER INSERT OR UPDATE "
                               "OR DELETE ON PAccount FOR EACH ROW EXECUTE FUNCTION "
                               "wardex_paccount_month()"));
        // Row triggers do not fire on TRUNCATE in PostgreSQL, so this statement trigger runs the
        // function's TRUNCATE branch, which empties the totals.
        db.exec(QStringLiteral("CREATE OR REPLACE TRIGGER PAccount_Month_Truncate AFTER "
                               "TRUNCATE ON PAccount FOR EACH STATEMENT EXECUTE FUNCTION "
                               "wardex_paccount_month()"));
        return;
    }
    // Order Ins, Del, Upd matches kSqliteSuffixes by index.
    const QStringList bodies = {
        QStringLiteral("AFTER INSERT ON PAccount BEGIN %1 END").arg(addRow(db, n)),
        QStringLiteral("AFTER DELETE ON PAccount BEGIN %1 END").arg(takeRow(db, o)),
        QStringLiteral("AFTER UPDATE ON PAccount BEGIN %1 %2 END")
            .arg(takeRow(db, o), addRow(db, n))};
    for (int i = 0; i < bodies.size(); ++i) {
        const QString name = QStringLiteral("PAccount_Month") + kSqliteSuffixes[i];
        // SQLite has no CREATE OR REPLACE TRIGGER, so each trigger is dropped first to let a rerun
        // install the current body.
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
        db.exec(QStringLiteral("CREATE TRIGGER ") + name + QLatin1Char(' ') + bodies[i]);
    }
}

// The trigger names must match those created above; on PostgreSQL the function itself is left in
// place.
void dropAccountMonthTotalsTriggers(Database& db)
{
    if (db.engine() == Engine::PostgreSQL) {
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS PAccount_Month ON PAccount"));
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS PAccount_Month_Truncate ON PAccount"));
        return;
    }
    for (const QString& s : kSqliteSuffixes)
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS PAccount_Month") + s);
}

// Empties the table and refills it with one grouped insert; COUNT and SUM per group give the same
// Nbr, Amt, PosNbr and PosAmt that the triggers accumulate row by row.
void rebuildAccountMonthTotals(Database& db)
{
    db.exec(QStringLiteral("DELETE FROM PAccountMonth"));
    const QString keys = keyValues(db, QString()).join(QStringLiteral(", "));
    db.exec(QStringLiteral("INSERT INTO PAccountMonth (%1, Nbr, Amt, PosNbr, PosAmt) SELECT %2, "
                           "COUNT(*), SUM(AmtRec), SUM(%3), SUM(%4) FROM PAccount GROUP BY %2")
                .arg(kKeys, keys, positive(QStringLiteral("AmtRec"), QStringLiteral("1")),
                     positive(QStringLiteral("AmtRec"), QStringLiteral("AmtRec"))));
}

} // namespace wdx
