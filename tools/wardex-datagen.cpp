// wardex-datagen <database> [patients] [--items N --movement-lines M]
// Fills a new database with departments, consultants, patients and 1.5 registrations per
// patient with their account and ledger rows; with --items or --movement-lines also the
// pharmacy's items and stock movements. <database> is a SQLite file name or a postgresql://
// URI (its schema must be empty).
#include "ConnectionChoice.h"
#include "DataGenerator.h"
#include "Database.h"
#include "PharmacyData.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // Pharmacy switches: --items N, --movement-lines M.
    wdx::PharmacyData pharmacy;
    bool withPharmacy = false;
    for (const QString sw : {QStringLiteral("--items"), QStringLiteral("--movement-lines")}) {
        const qsizetype i = args.indexOf(sw);
        if (i < 0 || i + 1 >= args.size())
            continue;
        (sw == QLatin1String("--items") ? pharmacy.items : pharmacy.lines) =
            args.at(i + 1).toLongLong();
        args.remove(i, 2);
        withPharmacy = true;
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: wardex-datagen <sqlite-file | postgresql://...> [patients]\n");
        return 2;
    }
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
        if (withPharmacy) {
            pharmacy.progress = gen.progress;
            pharmacy.run(*db);
            std::printf("%8.1f s  done: %lld items, about %lld movement lines\n",
                        t.elapsed() / 1000.0, pharmacy.items, pharmacy.lines);
        }
    } catch (const wdx::DbError& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.text()), qPrintable(e.sql()));
        return 1;
    }
    return 0;
}
