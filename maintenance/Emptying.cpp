/*
 * Empties chosen parts of the database. Each tick box in emptyingBoxes names whole tables or
 * "table where condition" specs. planFor merges the ticked boxes into a Plan, and addParts extends
 * it along cascading and sub-account references read from the live schema. emptyDatabase then
 * works in one transaction. It refuses when rows outside the plan still name planned rows.
 * Otherwise it deletes the ledger rows of planned documents, deletes the tables children first,
 * resets period 1, empties the scratch tables, drops emptied closed counter sessions, recomputes
 * stock and reseeds identities.
 */
#include "Emptying.h"

#include "Database.h"
#include "Dialect.h"
#include "Ledger.h"
#include "StockModel.h"
#include "Session.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace wdx::maintenance {

namespace {

// Only chart accounts not marked isfix go. Because the spec carries a condition, it is never
// reseeded.
const QString ChartRows = QStringLiteral("AccTitles where isfix = 0");

// The scratch tables every run empties, ticked or not.
const QStringList ScratchTables = {
    "TempAcc",    "TempAdminAcc", "TempCons",     "TempExtraLabAcc", "TempInv",  "TempInvR",
    "TempIssRet", "TempIssue",    "TempLabAcc",   "TempLabTest",     "TempPR",   "TempPurch",
    "TempSupp",   "TempTestAcc",  "PurchaseTemp", "IssueDetTemp",    "TestAlert"};

// The stock table list that the "Stock Items" and "Companies" boxes share.
const QStringList StockHeaders = {"Stock", "StockIssued", "InvM",   "InvR",
                                  "IssRM", "IssueM",      "PurchM", "PRetM"};

// A reference between two tables, as the schema declares it.
struct Reference {
    // Table names are lower-cased so they match Plan keys, while column names keep their case.
    QString child, childColumn, parent, parentColumn;
    bool cascade = false; // the child row only exists as part of the parent row
};

// Sub accounts carry no cascade in the schema (the chart screens refuse to delete an account
// that has them), yet they are part of their account when the accounts go.
bool partOf(const Reference& r)
{
    // Example: a subaccounts-to-acctitles reference with no cascade still counts, so deleting
    // chart rows also plans the sub accounts that name them.
    return r.cascade ||
           (r.child == QLatin1String("subaccounts") && r.parent == QLatin1String("acctitles"));
}

QList<Reference> references(Database& db)
{
    QList<Reference> refs;
    if (db.engine() == Engine::SQLite) {
        QStringList tables;
        QSqlQuery t = db.exec(QStringLiteral(
            "SELECT name FROM sqlite_schema WHERE type = 'table' AND sql LIKE '%REFERENCES%'"));
        while (t.next())
            tables.append(t.value(0).toString());
        for (const QString& table : tables) {
            QSqlQuery q =
                db.exec(QStringLiteral("SELECT \"table\", \"from\", \"to\", on_delete FROM "
                                       "pragma_foreign_key_list(?)"),
                        {table});
            while (q.next())
                refs.append({table.toLower(), q.value(1).toString(),
                             q.value(0).toString().toLower(), q.value(2).toString(),
                             q.value(3).toString().compare(QLatin1String("CASCADE"),
                                                           Qt::CaseInsensitive) == 0});
        }
    } else {
        // PostgreSQL: the foreign keys of the current schema, using only the first column of each
        // key. A confdeltype of 'c' means ON DELETE CASCADE.
        QSqlQuery q = db.exec(QStringLiteral(
            "SELECT c.relname, a.attname, p.relname, pa.attname, k.confdeltype FROM pg_constraint "
            "k JOIN pg_class c ON c.oid = k.conrelid JOIN pg_class p ON p.oid = k.confrelid JOIN "
            "pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = k.conkey[1] JOIN "
            "pg_attribute pa ON pa.attrelid = k.confrelid AND pa.attnum = k.confkey[1] WHERE "
            "k.contype = 'f' AND k.connamespace = current_schema()::regnamespace"));
        while (q.next())
            refs.append({q.value(0).toString().toLower(), q.value(1).toString(),
                         q.value(2).toString().toLower(), q.value(3).toString(),
                         q.value(4).toString() == QLatin1String("c")});
    }
    return refs;
}

// Which rows of each table go: every row, or those matching any of the conditions.
struct Deletion {
    bool all = false;
    QStringList conditions;
    QString where() const
    {
        // For a whole table this returns an empty string, so callers test all before appending a
        // WHERE. Conditions are OR-ed: {"A = 1", "B IN (...)"} gives "(A = 1) OR (B IN (...))".
        if (all)
            return {};
        return QStringLiteral("(") + conditions.join(QStringLiteral(") OR (")) +
               QStringLiteral(")");
    }
};

struct Plan {
    QHash<QString, Deletion> tables; // lower-case name
    QHash<QString, QString> names;   // lower-case name -> name as written
};

void add(Plan& plan, const QString& spec)
{
    // The spec is split at " where ", which the 7 skips. For example, "AccPeriod where ACC_PID <>
    // 1" gives the name AccPeriod and the condition "ACC_PID <> 1".
    const int at = spec.indexOf(QLatin1String(" where "));
    const QString name = at < 0 ? spec : spec.left(at);
    const QString key = name.toLower();
    plan.names.insert(key, name);
    Deletion& d = plan.tables[key];
    // Once all is set, later conditions are not added. Conditions added earlier remain, but
    // where() ignores them.
    if (at < 0)
        d.all = true;
    else if (!d.all && !d.conditions.contains(spec.mid(at + 7)))
        d.conditions.append(spec.mid(at + 7));
}

// The rows of `parent` that go, as a sub-select of `column`.
QString goingRows(const Plan& plan, const QString& parent, const QString& column)
{
    const Deletion& d = plan.tables[parent];
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(column, plan.names.value(parent, parent));
    if (!d.all)
        sql += QStringLiteral(" WHERE ") + d.where();
    return sql;
}

// Adds the rows that exist only as part of the rows already planned, until nothing changes.
void addParts(Plan& plan, const QList<Reference>& refs)
{
    // Passes repeat until one adds nothing, because a newly planned child may itself be the parent
    // of another part.
    for (bool changed = true; changed;) {
        changed = false;
        for (const Reference& r : refs) {
            // Self-references and references whose parent is not planned are skipped.
            if (!partOf(r) || !plan.tables.contains(r.parent) || r.child == r.parent)
                continue;
            // operator[] creates an empty Deletion for a child not yet planned, and the condition
            // below fills it.
            Deletion& child = plan.tables[r.child];
            if (!plan.names.contains(r.child))
                plan.names.insert(r.child, r.child);
            if (child.all)
                continue;
            // Example: a cascade from child C.pid to parent P.id, with P planned under "x = 1",
            // gives C the condition "pid IN (SELECT id FROM P WHERE (x = 1))".
            const QString condition =
                QStringLiteral("%1 IN (%2)")
                    .arg(r.childColumn, goingRows(plan, r.parent, r.parentColumn));
            if (!child.conditions.contains(condition)) {
                child.conditions.append(condition);
                changed = true;
            }
        }
    }
}

Plan planFor(const QList<int>& boxes, const QList<Reference>& refs)
{
    Plan plan;
    const auto& all = emptyingBoxes();
    for (int b : boxes)
        for (const QString& t : all[b].tables)
            add(plan, t);
    addParts(plan, refs);
    return plan;
}

// Children before parents, so no statement removes a row another planned row still names.
QStringList deleteOrder(const Plan& plan, const QList<Reference>& refs)
{
    // Sorting first makes the order among unrelated tables the same on every run.
    QStringList pending = plan.tables.keys();
    std::sort(pending.begin(), pending.end());
    QStringList order;
    while (!pending.isEmpty()) {
        bool progressed = false;
        // Each pass takes the first pending table that no other pending table refers to.
        for (int i = 0; i < pending.size(); ++i) {
            const QString& t = pending[i];
            const bool hasPendingChild = std::any_of(refs.begin(), refs.end(), [&](const auto& r) {
                return r.parent == t && r.child != t && pending.contains(r.child);
            });
            if (!hasPendingChild) {
                order.append(t);
                pending.removeAt(i);
                progressed = true;
                break;
            }
        }
        if (!progressed) { // a cycle: the database will say which row is in the way
            order.append(pending);
            break;
        }
    }
    return order;
}

QString refusalText(const QStringList& captions)
{
    QStringList quoted;
    for (const QString& c : captions)
        quoted.append(QLatin1Char('"') + c + QLatin1Char('"'));
    return QStringLiteral("Other records still refer to the records to delete. Tick %1 as well, "
                          "or clear the boxes that delete them.")
        .arg(quoted.join(QStringLiteral(", ")));
}

// Rows outside the plan that name planned rows: the boxes that would delete them.
std::optional<Problem> checkReferences(Database& db, const Plan& plan, const QList<Reference>& refs)
{
    QStringList needed;
    QStringList blockers;
    for (const Reference& r : refs) {
        // Part-of children were already planned by addParts, so only the other references can
        // block.
        if (partOf(r) || !plan.tables.contains(r.parent) || r.child == r.parent)
            continue;
        const Deletion child = plan.tables.value(r.child);
        // A child emptied whole cannot hold a blocking row.
        if (child.all)
            continue;
        // This looks for one child row that names a going parent row and that the plan does not
        // delete itself. When there is no such row the scalar is invalid and the reference is
        // fine.
        QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 IN (%3)")
                          .arg(r.child, r.childColumn, goingRows(plan, r.parent, r.parentColumn));
        if (!child.conditions.isEmpty())
            sql += QStringLiteral(" AND NOT (") + child.where() + QStringLiteral(")");
        sql += QStringLiteral(" LIMIT 1");
        if (!db.scalar(sql).isValid())
            continue;
        // The box that deletes those rows with the least besides them.
        int best = -1;
        qsizetype bestSize = 0;
        const auto& boxes = emptyingBoxes();
        for (int b = 0; b < boxes.size(); ++b) {
            // A box qualifies when it alone plans the whole child table; the one whose plan has
            // the fewest tables wins, and ties keep the lower index.
            const Plan alone = planFor({b}, refs);
            if (alone.tables.value(r.child).all && (best < 0 || alone.tables.size() < bestSize)) {
                best = b;
                bestSize = alone.tables.size();
            }
        }
        if (best >= 0 && !needed.contains(boxes[best].caption))
            needed.append(boxes[best].caption);
        else if (best < 0 && !blockers.contains(r.child))
            blockers.append(r.child);
    }
    // A box to tick is reported ahead of bare table names. Both refusals return before any
    // deletion.
    if (!needed.isEmpty())
        return Problem::warning(refusalText(needed), QStringLiteral("Delete Records"));
    if (!blockers.isEmpty())
        return Problem::warning(
            QStringLiteral("Other records (%1) still refer to the records to delete; nothing was "
                           "deleted.")
                .arg(blockers.join(QStringLiteral(", "))),
            QStringLiteral("Delete Records"));
    return std::nullopt;
}

// The identity column of a table, or empty when it has none.
QString identityColumn(Database& db, const QString& table)
{
    if (db.engine() == Engine::SQLite) {
        const QString sql =
            db.scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND "
                                     "name = ? COLLATE NOCASE"),
                      {table})
                .toString();
        // Only an AUTOINCREMENT table keeps a row in sqlite_sequence, so other tables report no
        // identity column.
        if (!sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
            return {};
        return db
            .scalar(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk = 1"), {table})
            .toString();
    }
    // PostgreSQL: the column whose attidentity is set, that is, a GENERATED ... AS IDENTITY
    // column.
    return db
        .scalar(QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON "
                               "c.oid = a.attrelid WHERE c.relname = ? AND c.relnamespace = "
                               "current_schema()::regnamespace AND a.attidentity <> ''"),
                {table.toLower()})
        .toString();
}

// The next number of each table's identity: one above the highest row, 1 when empty.
void reseed(Database& db, const QStringList& tables)
{
    for (const QString& table : tables) {
        const QString column = identityColumn(db, table);
        if (column.isEmpty())
            continue;
        // Example: a highest id of 41 gives SQLite seq 41 and PostgreSQL setval(..., 42, false),
        // and both make 42 the next number. An empty table gives 0 and 1, so numbering restarts at
        // 1.
        const qint64 max =
            db.scalar(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(column, table))
                .toLongLong();
        if (db.engine() == Engine::SQLite)
            db.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? COLLATE "
                                   "NOCASE"),
                    {max, table});
        else
            db.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?, false)"),
                      {table.toLower(), column.toLower(), max + 1});
    }
}

} // namespace

const QList<EmptyingBox>& emptyingBoxes()
{
    // Ticked boxes and dependents refer to entries by position, so the order of this list matters.
    static const QList<EmptyingBox> boxes = {
        {QStringLiteral("Stock Items"), {"Stock"}, StockHeaders, {1}},
        {QStringLiteral("Purchase , Sale, Issue "),
         {"InvM", "InvR", "IssRm", "IssueM", "PurchM", "PRetM", "ConsM", "BatchExpiry",
          "BatchExpIssued"},
         {"InvM", "InvR", "IssRM", "IssueM", "PurchM", "PRetM"},
         {}},
        {QStringLiteral("Patient Data"),
         {"Patients"},
         {"Patients", "PHistory", "PAccount", "Admissions", "LabSample"},
         {3}},
        {QStringLiteral("Patient Receiption and Admission Record"),
         {"PHistory", "PAccount"},
         {"PHistory", "PAccount", "Admissions", "LabSample"},
         {}},
        {QStringLiteral("Employee"), {"Staff"}, {"Staff", "StaffSecurity"}, {5}},
        {QStringLiteral("Salary Accounts, Attendance"),
         {"MonthCrt", "Advance", "PayRoll", "DepReg", "StaffSecurity", "StaffAttendance"},
         {"StaffSecurity"},
         {}},
        {QStringLiteral("Accounts (Will Delete Un Fixed Acc Heads and Lab Data"),
         {ChartRows},
         {"AccTransactions", "PAccount", "PHistory", "LabSample"},
         {7}},
        {QStringLiteral("Patient Accounts, Transactions, Bank, Expenses etc"),
         {"AccTransactions", "AccPeriod where ACC_PID <> 1", "incomestmt", "BalanceSheet",
          "GenExpenses", "Bank", "ExpHead"},
         {"AccTransactions"},
         {}},
        {QStringLiteral("Lab Tests"), {"TMain", "Lab"}, {}, {9}},
        {QStringLiteral("Patient Test Record"), {"Lab"}, {}, {}},
        {QStringLiteral(
             "Master Data (will delete All sub Tables ie Stock, Staff, Lab Acconts etc)"),
         {"Company", "Departments", "StaffCateg", "Designations", ChartRows, "AccTransactions",
          "Lab", "TMain", "RoomTypes", "Stock"},
         {"AccTransactions", "PAccount", "PHistory", "StaffSecurity", "LabSample", "Admissions",
          "Stock", "StockIssued", "InvM", "InvR", "IssRM", "IssueM", "PurchM", "PRetM"},
         {11, 12, 13, 14, 15, 16}},
        {QStringLiteral("Wards,Rooms"), {"RoomTypes"}, {"Admissions"}, {}},
        {QStringLiteral("Departments (staff details)"),
         {"Departments"},
         {"Staff", "PHistory", "PAccount", "Admissions", "StaffSecurity", "LabSample"},
         {}},
        {QStringLiteral("Staff Types, Designation, Category"),
         {"StaffCateg"},
         {"Staff", "PHistory", "PAccount", "Admissions", "StaffSecurity", "LabSample"},
         {}},
        {QStringLiteral("Suppliers Main data"), {"Supplier"}, {}, {}},
        {QStringLiteral("Transport"), {"Vehicles"}, {}, {}},
        {QStringLiteral("Companies"), {"Company"}, StockHeaders, {}},
    };
    return boxes;
}

QList<int> dependentBoxes(int box)
{
    const auto& boxes = emptyingBoxes();
    // An out-of-range index gives an empty list.
    return box >= 0 && box < boxes.size() ? boxes[box].dependents : QList<int>{};
}

std::optional<Problem> emptyDatabase(Database& db, Session& session, const QList<int>& ticked,
                                     const QDate& today)
{
    // Out-of-range and repeated ticks are dropped and the rest are sorted, so the same ticks
    // always build the same plan.
    QList<int> boxes;
    for (int b : ticked)
        if (b >= 0 && b < emptyingBoxes().size() && !boxes.contains(b))
            boxes.append(b);
    std::sort(boxes.begin(), boxes.end());

    const QList<Reference> refs = references(db);
    const Plan plan = planFor(boxes, refs);
    QStringList reseeds;
    // Only whole tables are reseeded, because specs with " where " keep some rows. Names are
    // compared case-insensitively, so "IssRm" and "IssRM" are reseeded once.
    for (int b : boxes)
        for (const QString& t : emptyingBoxes()[b].reseeds + emptyingBoxes()[b].tables)
            if (!t.contains(QLatin1String(" where ")) && !reseeds.contains(t, Qt::CaseInsensitive))
                reseeds.append(t);

    Transaction t(db);
    // The reference check runs inside the transaction and before anything is deleted.
    if (auto refused = checkReferences(db, plan, refs))
        return refused;
    // The ledger rows of the documents that go, by their origin and key, before the documents
    // themselves: the books keep no row for a sale that no longer exists. The sessions those
    // rows were counted in are remembered, to drop the ones left empty.
    QSet<QPair<int, int>> touchedSessions;
    bool stockDocuments = false;
    for (const LedgerDocument& d : ledgerDocuments()) {
        const QString key = d.table.toLower();
        if (!plan.tables.contains(key))
            continue;
        // Any planned ledger document other than PAccount sets stockDocuments.
        stockDocuments = stockDocuments || key != QLatin1String("paccount");
        // The same text first lists the affected sessions and then deletes the rows. Example: for
        // a table T planned under c, it reads " FROM AccTransactions WHERE <origins> AND RNDT IN
        // (SELECT RNDT FROM T WHERE (c))".
        const QString rows = QStringLiteral(" FROM AccTransactions WHERE %1 AND RNDT IN (%2)")
                                 .arg(originsCondition(d), goingRows(plan, key, QStringLiteral("RNDT")));
        QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT LOC, SnID") + rows);
        while (q.next())
            if (const int counter = counterOfLoc(q.value(0).toInt()))
                touchedSessions.insert({counter, q.value(1).toInt()});
        db.exec(QStringLiteral("DELETE") + rows);
    }
    // Each planned table is deleted in deleteOrder's order, either whole or by its OR-ed
    // conditions.
    for (const QString& table : deleteOrder(plan, refs)) {
        const Deletion& d = plan.tables[table];
        QString sql = QStringLiteral("DELETE FROM ") + plan.names.value(table);
        if (!d.all)
            sql += QStringLiteral(" WHERE ") + d.where();
        db.exec(sql);
    }
    // Period 1 survives the "ACC_PID <> 1" spec and becomes the Stat = 1 period, running from
    // today to 31 December of this year.
    if (plan.tables.contains(QStringLiteral("accperiod")))
        db.exec(QStringLiteral("UPDATE AccPeriod SET Stat = 1, PFrom = ?, Pto = ? WHERE ACC_PID = "
                               "1"),
                {today, QDate(today.year(), 12, 31)});
    // Scratch tables are emptied whichever boxes are ticked.
    for (const QString& scratch : ScratchTables)
        db.exec(QStringLiteral("DELETE FROM ") + scratch);
    // A closed counter session whose every row went with its documents goes too; an open one
    // stays for the counter to go on with.
    for (const auto& [counter, session] : touchedSessions) {
        QStringList origins;
        // The origins are every LOC from Voucher to AdvanceRecovered that maps to this counter.
        // The session is deleted only when Act = 0 and neither AccTransactions nor PAccount still
        // holds one of its rows from those origins.
        for (int loc = Loc::Voucher; loc <= Loc::AdvanceRecovered; ++loc)
            if (counterOfLoc(loc) == counter)
                origins.append(QString::number(loc));
        db.exec(QStringLiteral("DELETE FROM AccSessions WHERE SecID = ? AND SNID = ? AND Act = 0"
                               " AND NOT EXISTS (SELECT 1 FROM AccTransactions WHERE SnID = ?"
                               " AND LOC IN (%1))"
                               " AND NOT EXISTS (SELECT 1 FROM PAccount WHERE SnId = ?"
                               " AND LOC IN (%1))")
                    .arg(origins.join(QLatin1Char(','))),
                {counter, session, session, session});
    }
    // Stored quantities follow the movements left: every item and batch, in the store and at
    // each point, recomputed as the posting run does.
    if (stockDocuments && !plan.tables.value(QStringLiteral("stock")).all) {
        StockModel stock(db);
        stock.refreshStore();
        stock.refreshPoint(0);
    }
    // SQLite keeps its sequences in a table, so they go with the transaction; PostgreSQL's
    // sequences ignore a rollback, so they are only set once the deletions are committed.
    if (db.engine() == Engine::SQLite)
        reseed(db, reseeds);
    t.commit();
    if (db.engine() == Engine::PostgreSQL)
        reseed(db, reseeds);
    // The period is read again because period 1 may have been reset above. With no Stat = 1 row
    // the scalar converts to 0.
    session.CurrentPeriodId =
        db.scalar(QStringLiteral("SELECT ACC_PID FROM AccPeriod WHERE Stat = 1")).toInt();
    return std::nullopt;
}

} // namespace wdx::maintenance
