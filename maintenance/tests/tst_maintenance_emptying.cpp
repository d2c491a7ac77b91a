// Emptying groups of tables: one transaction, children with their parents, refusals that name
// the box to tick, identities restarting above the rows that remain.

#include "Checker.h"
#include "Emptying.h"
#include "Ledger.h"
#include "MaintenanceFixture.h"
#include "StockModel.h"

#include <QSqlRecord>
#include <QtTest>

using namespace wdx;
using namespace wdx::maintenance;
using namespace wdx::test;

namespace {

// The number the table's identity gives its next row.
qint64 nextIdentity(Database& db, const QString& table, const QString& column)
{
    // On SQLite, sqlite_sequence keeps the last number handed out per table, so the next one is
    // that plus 1; a table with no row there starts at 1. NOCASE lets the mixed-case name match.
    if (db.engine() == Engine::SQLite) {
        const QVariant seq = db.scalar(
            QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"),
            {table});
        return seq.isValid() ? seq.toLongLong() + 1 : 1;
    }
    // On PostgreSQL the column's own sequence is looked up; the names are lowered because unquoted
    // identifiers are stored in lower case.
    const QString seq = db.scalar(QStringLiteral("SELECT pg_get_serial_sequence(?, ?)"),
                                  {table.toLower(), column.toLower()})
                            .toString();
    QSqlQuery q = db.exec(QStringLiteral("SELECT last_value, is_called FROM ") + seq);
    q.next();
    // When is_called is false the sequence has not yet given last_value, so that value is next;
    // otherwise it is last_value + 1. Example: last_value 5 with is_called true gives 6.
    return q.value(1).toBool() ? q.value(0).toLongLong() + 1 : q.value(0).toLongLong();
}

// Rows naming a row that is not there, by the schema's own references.
QStringList danglingReferences(Database& db)
{
    QStringList found;
    if (db.engine() == Engine::SQLite) {
        // Each reported row names the referring table in column 0 and the referenced table in
        // column 2, recorded as "child -> parent".
        QSqlQuery q = db.exec(QStringLiteral("PRAGMA foreign_key_check"));
        while (q.next())
            found.append(q.value(0).toString() + QStringLiteral(" -> ") + q.value(2).toString());
    }
    // PostgreSQL checks every reference at each statement: a committed run cannot leave one.
    return found;
}

// Grows the list while walking it, so boxes appended are themselves expanded, and a box already
// present is not added twice. Example: {0} becomes {0, 1}, and {10} gains 11 to 16.
QList<int> withDependents(QList<int> boxes)
{
    for (int i = 0; i < boxes.size(); ++i)
        for (int d : dependentBoxes(boxes[i]))
            if (!boxes.contains(d))
                boxes.append(d);
    return boxes;
}

// The tables whose row counts are compared before and after each emptying.
const QStringList Watched = {"Patients", "PHistory",    "PAccount",        "Staff",
                             "Stock",    "StockIssued", "BatchExpiry",     "InvM",
                             "Invoice",  "PurchM",      "Purchase",        "IssueM",
                             "ConsM",    "Supplier",    "AccTransactions", "Lab",
                             "TMain",    "Vehicles",    "Departments",     "TestAlert"};

// Every document of the fixture gets its ledger pair, as the desks write them: the pharmacy's
// sales and purchases in a closed session 2 of the pharmacy counter, a patient's charges in the
// open session 1 of theirs.
void postLedgerPairs(Database& db)
{
    // A closed session 2 (Act 0) of section 4 is created for the pharmacy documents to post into,
    // so a test can see whether emptying removes it.
    db.exec(QStringLiteral("INSERT INTO AccSessions (SNID, SecID, StDate, Act) VALUES (2, 4, ?, 0)"),
            {QDate(2026, 1, 1)});
    // Each document row of each ledger table gets two rows: cash debited 10 and pharmacy sales
    // credited 10, a balanced pair.
    for (const LedgerDocument& d : ledgerDocuments()) {
        const bool patient = d.table == QLatin1String("PAccount");
        // Patient account rows carry their own LOC column into the ledger; other documents take
        // their first origin number as a literal.
        const QString loc = patient ? QStringLiteral("LOC") : QString::number(d.origins.first());
        for (const auto& [account, dr, cr] :
             {std::tuple{Account::Cash, 10, 0}, std::tuple{Account::PharmacySales, 0, 10}})
            db.exec(QStringLiteral("INSERT INTO AccTransactions (AccTID, RNDT, LOC, TrDate, DR, CR,"
                                   " SnID) SELECT ?, RNDT, %1, ?, ?, ?, ? FROM %2 WHERE %3")
                        .arg(loc, d.table,
                             patient ? QStringLiteral("LOC IN (3, 4, 5, 6, 7)")
                                     : QStringLiteral("1 = 1")),
                    {account, QDate(2026, 1, 1), dr, cr, patient ? 1 : 2});
    }
}

// Every stored quantity of the store and the points, in a fixed order.
QStringList storedQuantities(Database& db)
{
    // Every value is turned into a number before formatting, so the same quantity stored as
    // integer or real prints alike; ORDER BY fixes the order so two lists compare line by line.
    QStringList all;
    for (const QString& sql :
         {QStringLiteral("SELECT Code, Qty, Bonus FROM Stock ORDER BY Code"),
          QStringLiteral("SELECT Code, Batch, Qty, Bon FROM BatchExpiry ORDER BY Code, Batch"),
          QStringLiteral("SELECT Code, ISSID, Qty, Units FROM StockIssued ORDER BY Code, ISSID"),
          QStringLiteral("SELECT Code, Batch, IssID, Qty, Units FROM BatchExpIssued"
                         " ORDER BY Code, Batch, IssID")}) {
        QSqlQuery q = db.exec(sql);
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < q.record().count(); ++c)
                row.append(QString::number(q.value(c).toDouble()));
            all.append(row.join(QLatin1Char('/')));
        }
    }
    return all;
}

qint64 violationsOf(Database& db, const QString& rule)
{
    // Runs every check and returns the violations of the rule with this name; an unknown name ends
    // the whole test run through qFatal.
    for (const CheckRule& r : checkDatabase(db))
        if (r.name == rule)
            return r.violations;
    qFatal("no rule %s", qPrintable(rule));
}

const QString LedgerRule = QStringLiteral("every document's ledger row has its document");

} // namespace

class TestEmptying : public QObject {
    Q_OBJECT

private slots:
    void dependentBoxesFollowTheirParent()
    {
        const auto& boxes = emptyingBoxes();
        // Seventeen boxes; box 10 is the master data one and takes 11 to 16 with it, box 0 takes
        // box 1, and box 11 alone takes nothing.
        QCOMPARE(boxes.size(), 17);
        QCOMPARE(boxes[10].caption,
                 QStringLiteral("Master Data (will delete All sub Tables ie Stock, Staff, Lab "
                                "Acconts etc)"));
        QCOMPARE(dependentBoxes(10), (QList<int>{11, 12, 13, 14, 15, 16}));
        QCOMPARE(dependentBoxes(0), QList<int>{1});
        QVERIFY(dependentBoxes(11).isEmpty()); // one of the six alone ticks nothing else
    }

    void emptying_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QStringList>("emptied");
        // An empty refusalNames means the run must succeed; otherwise it names the box caption the
        // refusal must quote.
        QTest::addColumn<QString>("refusalNames"); // a box the refusal must name, or empty
        QTest::newRow("nothing ticked: scratch tables only")
            << QList<int>{} << QStringList{"TestAlert"} << QString();
        QTest::newRow("stock items with their movements")
            << withDependents({0})
            << QStringList{"Stock",  "StockIssued", "BatchExpiry", "InvM", "Invoice",
                           "PurchM", "Purchase",    "IssueM",      "ConsM"}
            << QString();
        QTest::newRow("movements alone")
            << QList<int>{1} << QStringList{"InvM", "Invoice", "PurchM", "IssueM"} << QString();
        // Patients are refused while sales still name them, and the refusal must quote the caption
        // of the box that would empty those sales.
        QTest::newRow("patients while sales name them")
            << withDependents({2}) << QStringList{} << QStringLiteral("Purchase , Sale, Issue ");
        QTest::newRow("registrations while lab orders name them")
            << QList<int>{3} << QStringList{} << QStringLiteral("Patient Test Record");
        QTest::newRow("patients with sales and lab orders")
            << withDependents({1, 2, 9})
            << QStringList{"Patients", "PHistory", "PAccount", "InvM", "Lab"} << QString();
        QTest::newRow("staff while a vehicle names its driver")
            << withDependents({4}) << QStringList{} << QStringLiteral("Transport");
        QTest::newRow("staff and vehicles")
            << withDependents({4, 15}) << QStringList{"Staff", "Vehicles"} << QString();
        QTest::newRow("suppliers while purchases name them")
            << QList<int>{14} << QStringList{} << QStringLiteral("Purchase , Sale, Issue ");
        // With every box ticked, each of the listed tables must end empty.
        QTest::newRow("every box")
            << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}
            << QStringList{"Patients", "PHistory", "PAccount",        "Staff",
                           "Stock",    "InvM",     "AccTransactions", "Lab",
                           "TMain",    "Vehicles", "Departments",     "Supplier"}
            << QString();
    }

    void emptying()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(QStringList, emptied);
        QFETCH(QString, refusalNames);
        TestDatabase t;
        fillHospital(t.db());
        QHash<QString, qint64> before;
        for (const QString& table : Watched)
            before.insert(table, rows(t.db(), table));
        // A table expected to be emptied must start with rows, or ending at zero would prove
        // nothing.
        for (const QString& table : emptied)
            QVERIFY2(before[table] > 0, qPrintable(table + " has no rows in the fixture"));

        // emptyDatabase returns a problem with text for a refusal and nothing on success.
        const auto problem = emptyDatabase(t.db(), t.session(), ticked, QDate(2026, 12, 14));
        if (!refusalNames.isEmpty()) {
            QVERIFY(problem);
            // The caption must appear inside double quotes in the refusal text.
            QVERIFY2(problem->text.contains(QLatin1Char('"') + refusalNames + QLatin1Char('"')),
                     qPrintable(problem->text));
            // A refusal leaves every watched table at its earlier count.
            for (const QString& table : Watched) // nothing at all was deleted
                QCOMPARE(rows(t.db(), table), before[table]);
            return;
        }
        QVERIFY2(!problem, problem ? qPrintable(problem->text) : "");
        for (const QString& table : Watched) {
            const qint64 now = rows(t.db(), table);
            // Tables not named may still lose rows that went with an emptied parent, but none may
            // gain any.
            if (emptied.contains(table))
                QVERIFY2(now == 0, qPrintable(table));
            else
                QVERIFY2(now <= before[table], qPrintable(table));
        }
        // The scratch table is emptied whatever is ticked, even with nothing ticked.
        QCOMPARE(rows(t.db(), QStringLiteral("TestAlert")), 0);
        QCOMPARE(danglingReferences(t.db()), QStringList());
        // Numbers go on above what remains (1 on an emptied table).
        for (const auto& [table, column] :
             {std::pair{QStringLiteral("InvM"), QStringLiteral("InvNo")},
              std::pair{QStringLiteral("PHistory"), QStringLiteral("SNO")},
              std::pair{QStringLiteral("Patients"), QStringLiteral("PID")}}) {
            const qint64 max =
                t.db()
                    .scalar(
                        QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(column, table))
                    .toLongLong();
            // Checked where the table was emptied or still has rows: the next number must be above
            // the highest remaining, so an emptied table with max 0 may start at 1 and one with
            // max 40 must give 41 or more.
            if (emptied.contains(table) || max > 0)
                QVERIFY2(nextIdentity(t.db(), table, column) > max, qPrintable(table));
        }
    }

    void emptyingIsWhole_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        // Whether the closed pharmacy session 2 of section 4 must be gone afterwards.
        QTest::addColumn<bool>("pharmacySessionGoes");
        QTest::newRow("movements") << QList<int>{1} << true;
        QTest::newRow("stock items") << withDependents({0}) << true;
        // Registrations and lab records leave the pharmacy documents alone, so that session keeps
        // its ledger rows and stays.
        QTest::newRow("registrations and lab records") << QList<int>{3, 9} << false;
        QTest::newRow("patients with sales") << withDependents({1, 2, 9}) << true;
        QTest::newRow("suppliers with purchases") << QList<int>{1, 14} << true;
    }

    // A group goes with the ledger rows of its documents and the closed sessions they leave
    // empty; what stays in stock is what the movements left make it.
    void emptyingIsWhole()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(bool, pharmacySessionGoes);
        TestDatabase t;
        Database& db = t.db();
        fillHospital(db);
        // The ledger check passes before emptying, so any violation afterwards comes from the
        // emptying itself.
        postLedgerPairs(db);
        QVERIFY(rows(db, QStringLiteral("AccTransactions")) > 0);
        QCOMPARE(violationsOf(db, LedgerRule), 0);

        QVERIFY(!emptyDatabase(db, t.session(), ticked, QDate(2026, 12, 14)));
        // Ledger rows of deleted documents went with them, so no ledger row is left without its
        // document.
        QCOMPARE(violationsOf(db, LedgerRule), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM AccSessions WHERE SecID = 4 AND "
                                          "SNID = 2"))
                     .toInt(),
                 pharmacySessionGoes ? 0 : 1);
        // The four open sessions (Act = 1) stay whatever is emptied.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM AccSessions WHERE Act = 1"))
                     .toInt(),
                 4); // every counter's open session stays
        // StockModel recomputes the store and point 0 from the remaining movements; if emptying
        // had left a stored quantity out of step with them, the refresh would change it and the
        // lists would differ.
        const QStringList stored = storedQuantities(db);
        StockModel stock(db);
        stock.refreshStore();
        stock.refreshPoint(0);
        QCOMPARE(stored, storedQuantities(db));
    }

    // A box that only reseeds tables it does not empty never sends numbers back to 1.
    void reseedKeepsNumbersAboveTheRowsThatRemain()
    {
        TestDatabase t;
        fillHospital(t.db());
        // The highest invoice number must be above 1, so a reseed back to 1 would be caught.
        const qint64 maxInvoice =
            t.db().scalar(QStringLiteral("SELECT max(InvNo) FROM InvM")).toLongLong();
        QVERIFY(maxInvoice > 1);
        // Box 16 empties Company while InvM keeps its rows, and the next invoice number must stay
        // at the highest plus 1.
        QVERIFY(!emptyDatabase(t.db(), t.session(), {16}, QDate(2026, 12, 14)));
        QCOMPARE(nextIdentity(t.db(), QStringLiteral("InvM"), QStringLiteral("InvNo")),
                 maxInvoice + 1);
        QCOMPARE(rows(t.db(), QStringLiteral("Company")), 0);
    }

    void newAccountingPeriod()
    {
        TestDatabase t;
        Database& db = t.db();
        // Period 1 is closed and period 2 made open for 2025, with the session pointing at period
        // 2.
        db.exec(QStringLiteral("UPDATE AccPeriod SET Stat = 0"));
        db.exec(QStringLiteral("INSERT INTO AccPeriod (ACC_PID, Stat, PFrom, Pto) VALUES (2, 1, "
                               "?, ?)"),
                {QDate(2025, 1, 1), QDate(2025, 12, 31)});
        t.session().CurrentPeriodId = 2;
        // After box 7 with date 4 March 2026 there is a single period: id 1, open, from that date
        // to 31 December 2026, and the session points at period 1 again.
        QVERIFY(!emptyDatabase(db, t.session(), {7}, QDate(2026, 3, 4)));
        QSqlQuery q = db.exec(QStringLiteral("SELECT ACC_PID, Stat, PFrom, Pto FROM AccPeriod"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toDate(), QDate(2026, 3, 4));
        QCOMPARE(q.value(3).toDate(), QDate(2026, 12, 31));
        QVERIFY(!q.next());
        QCOMPARE(t.session().CurrentPeriodId, 1);
    }

    // A statement the database refuses half-way undoes everything before it.
    void failureMidwayChangesNothing()
    {
        TestDatabase t;
        Database& db = t.db();
        fillHospital(db);
        if (db.engine() == Engine::SQLite) {
            // A trigger refuses every delete on Stock: a temporary trigger on SQLite, a function
            // with a row trigger on PostgreSQL.
            db.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE DELETE ON Stock BEGIN "
                                   "SELECT RAISE(ABORT, 'refused'); END"));
        } else {
            db.exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                   "$$ BEGIN RAISE EXCEPTION 'refused'; END $$"));
            db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Stock FOR EACH ROW "
                                   "EXECUTE FUNCTION refuse()"));
        }
        QHash<QString, qint64> before;
        for (const QString& table : Watched)
            before.insert(table, rows(db, table));
        // Boxes 0 and 1 reach Stock, so the refusal comes partway through; unchanged counts in
        // every watched table show the earlier deletes were undone too.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 emptyDatabase(db, t.session(), {0, 1}, QDate(2026, 12, 14)));
        for (const QString& table : Watched)
            QCOMPARE(rows(db, table), before[table]);
    }
};

WARDEX_TEST_MAIN(TestEmptying)
#include "tst_maintenance_emptying.moc"
