#pragma once

// What the benchmarks share: their databases, medians and timings.
#include "ConnectionChoice.h"
#include "Database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

namespace wdx {

struct Target {
    std::unique_ptr<Database> db;
    QString label;
};

// WARDEX_BENCH_REUSE=1 measures the databases a previous run left behind.
inline bool reuse()
{
    return qEnvironmentVariableIntValue("WARDEX_BENCH_REUSE") == 1;
}

// A database of `size` rows for the engine given: a schema of its own on PostgreSQL, a file in
// the temporary folder on SQLite; emptied first unless reused.
inline Target open(const QString& engine, qint64 size,
                   const QString& prefix = QStringLiteral("bench"))
{
    Target t;
    ConnectionSpec spec;
    if (engine.startsWith(QLatin1String("postgres"))) {
        spec = connectionFromText(engine);
        auto admin = Database::open(spec);
        const QString schema = QStringLiteral("%1_%2").arg(prefix).arg(size);
        if (!reuse()) {
            admin->exec(QStringLiteral("DROP SCHEMA IF EXISTS ") + schema +
                        QStringLiteral(" CASCADE"));
            admin->exec(QStringLiteral("CREATE SCHEMA ") + schema);
        }
        spec.schema = schema;
        t.label = QStringLiteral("PostgreSQL");
    } else {
        spec.engine = Engine::SQLite;
        spec.sqliteFile =
            QDir::temp().filePath(QStringLiteral("wardex-%1-%2.db").arg(prefix).arg(size));
        for (const char* suffix : {"", "-wal", "-shm"})
            if (!reuse())
                QFile::remove(spec.sqliteFile + QLatin1String(suffix));
        t.label = QStringLiteral("SQLite");
    }
    t.db = Database::open(spec);
    return t;
}

// The arguments every size-comparing benchmark takes: engine (sqlite or a postgresql:// URI),
// the small and the large size, and the runs per workload, each with the benchmark's default.
struct BenchArgs {
    QString engine;
    qint64 small = 0;
    qint64 large = 0;
    int runs = 0;
};

inline BenchArgs benchArgs(const QStringList& a, qint64 small, qint64 large, int runs)
{
    return {a.size() > 1 ? a[1] : QStringLiteral("sqlite"),
            a.size() > 2 ? a[2].toLongLong() : small, a.size() > 3 ? a[3].toLongLong() : large,
            a.size() > 4 ? a[4].toInt() : runs};
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

template <typename F> inline double timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

} // namespace wdx
