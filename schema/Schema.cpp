#include "Schema.h"

#include "CommonSchema.h"
#include "Database.h"
#include "Dialect.h"
#include "SecuritySchema.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace wdx::schema {

namespace {

QString tableName(const QString& ddl)
{
    static const QRegularExpression re(
        QStringLiteral("CREATE\\s+(?:TABLE|VIEW)\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(ddl).captured(1).toLower();
}

// Migration steps of databases made by earlier versions; index i brings version i+1 to i+2.
struct Step {
    int toVersion;
    std::function<void(Database&)> apply;
};

QList<Step> steps()
{
    return {};
}

void recordVersion(Database& db, int v)
{
    db.exec(QStringLiteral("delete from SchemaVersion"));
    db.exec(QStringLiteral("insert into SchemaVersion (Version, AppliedOn) values (?, ?)"),
            {v, QDateTime::currentDateTime().toString(Qt::ISODate)});
}

} // namespace

int latestVersion()
{
    return 1 + int(steps().size());
}

QList<SchemaPart> allParts()
{
    return {commonSchema(), securitySchema()};
}

QStringList orderByReferences(const QStringList& tables)
{
    static const QRegularExpression ref(QStringLiteral("REFERENCES\\s+(\\w+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> byName;
    QStringList names;
    for (const QString& ddl : tables) {
        const QString n = tableName(ddl);
        byName.insert(n, ddl);
        names.append(n);
    }
    QStringList ordered;
    QSet<QString> done;
    QSet<QString> visiting;
    std::function<void(const QString&)> visit = [&](const QString& n) {
        if (done.contains(n) || visiting.contains(n))
            return; // a self reference or a cycle: the order of declaration decides
        visiting.insert(n);
        auto it = ref.globalMatch(byName.value(n));
        while (it.hasNext()) {
            const QString target = it.next().captured(1).toLower();
            if (byName.contains(target))
                visit(target);
        }
        visiting.remove(n);
        done.insert(n);
        ordered.append(byName.value(n));
    };
    for (const QString& n : names)
        visit(n);
    return ordered;
}

void create(Database& db)
{
    const Dialect& d = db.dialect();
    const QList<SchemaPart> parts = allParts();
    Transaction tx(db);
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public"));
    QStringList tables, indexes, views;
    for (const SchemaPart& p : parts) {
        tables += p.tables;
        indexes += p.indexes;
        views += p.views;
    }
    for (const QString& t : orderByReferences(tables))
        db.exec(d.expandDdl(t));
    for (const QString& i : indexes)
        db.exec(d.expandDdl(i));
    for (const QString& v : views)
        db.exec(d.expandDdl(v));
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
    for (const Step& s : steps()) {
        if (s.toVersion <= v)
            continue;
        Transaction tx(db);
        s.apply(db);
        recordVersion(db, s.toVersion);
        tx.commit();
        v = s.toVersion;
    }
}

} // namespace wdx::schema
