#include "Schema.h"

#include "AccountMonthTotals.h"
#include "AccountsSchema.h"
#include "BatchExpiryDay.h"
#include "Clock.h"
#include "CommonSchema.h"
#include "Database.h"
#include "DatabaseIdentity.h"
#include "DatabaseUpdate.h"
#include "Dialect.h"
#include "EquipmentSchema.h"
#include "LabSchema.h"
#include "PatientsSchema.h"
#include "PharmacySchema.h"
#include "ReportsSchema.h"
#include "SecuritySchema.h"
#include "StaffSchema.h"
#include "TransportSchema.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace wdx::schema {

namespace {

QString objectName(const QString& ddl)
{
    static const QRegularExpression re(
        QStringLiteral("CREATE\\s+(?:TABLE|VIEW)\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(ddl).captured(1);
}

// Orders statements so that each comes after the objects it names (found by `deps`); a cycle
// keeps the order of declaration.
QStringList orderBy(const QStringList& statements,
                    const std::function<QStringList(const QString&)>& deps)
{
    QHash<QString, QString> byName;
    QStringList names;
    for (const QString& ddl : statements) {
        const QString n = objectName(ddl).toLower();
        byName.insert(n, ddl);
        names.append(n);
    }
    QStringList ordered;
    QSet<QString> done;
    QSet<QString> visiting;
    std::function<void(const QString&)> visit = [&](const QString& n) {
        if (done.contains(n) || visiting.contains(n))
            return;
        visiting.insert(n);
        for (const QString& target : deps(byName.value(n)))
            if (byName.contains(target) && target != n)
                visit(target);
        visiting.remove(n);
        done.insert(n);
        ordered.append(byName.value(n));
    };
    for (const QString& n : names)
        visit(n);
    return ordered;
}

// Migration steps of databases made by earlier versions; index i brings version i+1 to i+2.
struct Step {
    int toVersion;
    std::function<void(Database&)> apply;
};

void completeTables(Database& db);

QList<Step> steps()
{
    return {
        // Databases made before the schema was versioned (level 1) may lack whole tables, the
        // version table among them: create what is missing, leave what exists.
        {2, completeTables},
        // The one-time "Database Update" of older databases, one step each.
        {3, addLabTestPrints},
        {4, addSupplierBalanceColumn},
        {5,
         [](Database& db) {
             backfillPackSizes(db);
             markUpdateDone(db);
         }},
        // The registration search table of PostgreSQL, filled from the registrations there are.
        {6, completeTables},
        // One lab invoice per registration.
        {7, keyLabInvoicesByRegistration},
        // Stock lines indexed with their quantities and totalled per item, batch and point;
        // the store's views take paid packs beyond stock out of the bonus packs (views are
        // re-created after every step).
        {8,
         [](Database& db) {
             coverStockLineIndexes(db);
             completeTables(db);
             fillStockTotals(db);
         }},
        // Sale returns name the invoice they were loaded from.
        {9, addSaleReturnInvoice},
        // The ledger's sums read covering indexes.
        {10,
         [](Database& db) {
             coverLedgerIndexes(db);
             completeTables(db);
         }},
        // The report screens: per-month account totals kept by triggers (filled here once) and
        // the lab rows of a month indexed; the chart views read the totals.
        {11,
         [](Database& db) {
             completeTables(db);
             rebuildAccountMonthTotals(db);
         }},
        // The lab reports' registration lookups: a hash index on the number (PostgreSQL).
        {12, completeTables},
        // The purchase list names each line's number, so that it can be read a page at a time
        // (the views are created again after this step; nothing else changes).
        {13, [](Database&) {}},
        // Registrations name their department through a key.
        {14, keyRegistrationDepartments},
        // Every database gets its own id, drawn once.
        {15,
         [](Database& db) {
             completeTables(db);
             ensureDatabaseIdentity(db);
         }},
        // Items carry the barcode printed on their packs, unique where there is one.
        {16, addItemBarcode},
        // Batches keep their expiry as a date too, read from the text once.
        {17, addBatchExpiryDay},
    };
}

void recordVersion(Database& db, int v)
{
    db.exec(QStringLiteral("delete from SchemaVersion"));
    db.exec(QStringLiteral("insert into SchemaVersion (Version, AppliedOn) values (?, ?)"),
            {v, Clock::current().toString(Qt::ISODate)});
}

QStringList gatheredTables(const QList<SchemaPart>& parts)
{
    QStringList tables;
    for (const SchemaPart& p : parts)
        tables += p.tables;
    return orderByReferences(tables);
}

QStringList gatheredIndexes(const QList<SchemaPart>& parts)
{
    QStringList indexes;
    for (const SchemaPart& p : parts)
        indexes += p.indexes;
    return indexes;
}

void createViews(Database& db, const QStringList& views)
{
    for (const QString& v : views)
        db.exec(db.dialect().expandDdl(v));
}

void completeTables(Database& db)
{
    const QList<SchemaPart> parts = allParts();
    const Dialect& d = db.dialect();
    for (const QString& t : gatheredTables(parts))
        if (!db.tableExists(objectName(t)))
            db.exec(d.expandDdl(t));
    static const QRegularExpression index(QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (QString i : gatheredIndexes(parts)) {
        const auto m = index.match(i);
        i.replace(0, m.capturedLength(),
                  QStringLiteral("CREATE %1INDEX IF NOT EXISTS ").arg(m.captured(1)));
        db.exec(d.expandDdl(i));
    }
    for (const SchemaPart& p : parts)
        if (p.engineObjects)
            p.engineObjects(db);
}

} // namespace

int latestVersion()
{
    // Levels are reserved per change, so the list may skip one until every change is in.
    return steps().constLast().toVersion;
}

QList<SchemaPart> allParts()
{
    return {commonSchema(),    securitySchema(), accountsSchema(), patientsSchema(),
            staffSchema(),     labSchema(),      pharmacySchema(), equipmentSchema(),
            transportSchema(), reportsSchema()};
}

QStringList orderByReferences(const QStringList& tables)
{
    static const QRegularExpression ref(QStringLiteral("REFERENCES\\s+(\\w+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return orderBy(tables, [](const QString& ddl) {
        QStringList targets;
        auto it = ref.globalMatch(ddl);
        while (it.hasNext())
            targets.append(it.next().captured(1).toLower());
        return targets;
    });
}

QStringList viewsInOrder()
{
    QStringList views;
    QStringList names;
    for (const SchemaPart& p : allParts())
        for (const QString& v : p.views) {
            views.append(v);
            names.append(objectName(v).toLower());
        }
    return orderBy(views, [names](const QString& ddl) {
        // A view depends on every other view it names as a whole word after its AS.
        const QString body = ddl.mid(ddl.indexOf(QLatin1String(" AS "))).toLower();
        QStringList targets;
        for (const QString& n : names)
            if (QRegularExpression(QStringLiteral("\\b%1\\b").arg(n)).match(body).hasMatch())
                targets.append(n);
        return targets;
    });
}

void recreateViews(Database& db)
{
    const QStringList views = viewsInOrder();
    Transaction tx(db);
    for (auto it = views.crbegin(); it != views.crend(); ++it)
        db.exec(QStringLiteral("DROP VIEW IF EXISTS ") + objectName(*it));
    createViews(db, views);
    tx.commit();
}

void create(Database& db)
{
    const Dialect& d = db.dialect();
    const QList<SchemaPart> parts = allParts();
    Transaction tx(db);
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public"));
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm WITH SCHEMA public"));
    for (const QString& t : gatheredTables(parts))
        db.exec(d.expandDdl(t));
    for (const QString& i : gatheredIndexes(parts))
        db.exec(d.expandDdl(i));
    for (const SchemaPart& p : parts)
        if (p.engineObjects)
            p.engineObjects(db);
    createViews(db, viewsInOrder());
    for (const SchemaPart& p : parts)
        if (p.seed)
            p.seed(db);
    recordVersion(db, latestVersion());
    tx.commit();
}

int version(Database& db)
{
    if (!db.tableExists(QStringLiteral("SchemaVersion")))
        return db.tableExists(QStringLiteral("Info")) ? 1 : 0;
    return db.scalar(QStringLiteral("select max(Version) from SchemaVersion")).toInt();
}

void ensureCurrent(Database& db)
{
    int v = version(db);
    if (v == 0) {
        create(db);
        return;
    }
    bool changed = false;
    for (const Step& s : steps()) {
        if (s.toVersion <= v)
            continue;
        Transaction tx(db);
        s.apply(db);
        recordVersion(db, s.toVersion);
        tx.commit();
        v = s.toVersion;
        changed = true;
    }
    // Views are re-created from this version's definitions once the tables they read are
    // complete.
    if (changed)
        recreateViews(db);
}

} // namespace wdx::schema
