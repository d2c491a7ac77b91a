// wardex-datagen <database> [patients]
// Fills a new database with departments, consultants, patients and 1.5 registrations per
// patient with their account and ledger rows. <database> is a SQLite file name or a
// postgresql:// URI (its schema must be empty).
#include "CommandLine.h"
#include "ConnectionChoice.h"
#include "DataGenerator.h"
#include "Database.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    wdx::CommandLine cli(QStringLiteral("wardex-datagen"),
                         QStringLiteral("Fills a new database with a hospital's worth of reception "
                                        "data for benchmarks and trials."));
    cli.parser().addPositionalArgument(
        QStringLiteral("database"),
        QStringLiteral("a SQLite file or a postgresql:// URI whose schema is empty"));
    cli.parser().addPositionalArgument(QStringLiteral("patients"),
                                       QStringLiteral("how many patients (default 10000)"),
                                       QStringLiteral("[patients]"));
    if (const auto status = cli.parse(argc, argv, 1, 2))
        return *status;
    QStringList args = cli.parser().positionalArguments();
    args.prepend(QStringLiteral("wardex-datagen"));
    bool countOk = true;
    if (args.size() > 2 && (args[2].toLongLong(&countOk) <= 0 || !countOk))
        return cli.fail(QStringLiteral("the number of patients must be a positive whole number"));
    QCoreApplication app(argc, argv);
    wdx::ConnectionSpec spec;
    if (args[1].startsWith(QLatin1String("postgres"))) {
        spec = wdx::connectionFromText(args[1]);
    } else {
        spec.engine = wdx::Engine::SQLite;
        spec.sqliteFile = args[1];
    }
    try {
        auto db = wdx::Database::open(spec);
        wdx::schema::create(*db);
        wdx::DataGenerator gen;
        gen.patients = args.size() > 2 ? args[2].toLongLong() : 10000;
        QElapsedTimer t;
        t.start();
        gen.progress = [&](const char* what) {
            std::printf("%8.1f s  %s\n", t.elapsed() / 1000.0, what);
            std::fflush(stdout);
        };
        gen.run(*db);
        std::printf("%8.1f s  done: %lld patients\n", t.elapsed() / 1000.0, gen.patients);
    } catch (const wdx::DbError& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.text()), qPrintable(e.sql()));
        return 1;
    }
    return 0;
}
