// wardex-datagen <database> [patients] [--items N --movement-lines M]
// Fills a new database with departments, consultants, patients and 1.5 registrations per
// patient with their account and ledger rows; with --items or --movement-lines also the
// pharmacy's items and stock movements. <database> is a SQLite file name or a postgresql://
// URI (its schema must be empty).
#include "CommandLine.h"
#include "ConnectionChoice.h"
#include "DataGenerator.h"
#include "Database.h"
#include "PharmacyData.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

// Every argument is checked before the application object or any database exists, so a bad count
// fails without touching the target.
int main(int argc, char** argv)
{
    wdx::CommandLine cli(QStringLiteral("wardex-datagen"),
                         QStringLiteral("Fills a new database with a hospital's worth of reception "
                                        "data, and optionally pharmacy stock, for benchmarks and "
                                        "trials."));
    cli.parser().addPositionalArgument(
        QStringLiteral("database"),
        QStringLiteral("a SQLite file or a postgresql:// URI whose schema is empty"));
    cli.parser().addPositionalArgument(QStringLiteral("patients"),
                                       QStringLiteral("how many patients (default 10000)"),
                                       QStringLiteral("[patients]"));
    const QCommandLineOption itemsOption(QStringLiteral("items"),
                                         QStringLiteral("also the pharmacy: this many items"),
                                         QStringLiteral("N"));
    const QCommandLineOption linesOption(
        QStringLiteral("movement-lines"),
        QStringLiteral("also the pharmacy: about this many stock movement lines"),
        QStringLiteral("M"));
    cli.parser().addOption(itemsOption);
    cli.parser().addOption(linesOption);
    // A status here means parsing has already settled the exit code (help, version or a wrong
    // number of positionals), and main returns it unchanged.
    if (const auto status = cli.parse(argc, argv, 1, 2))
        return *status;
    const QStringList args = cli.parser().positionalArguments();
    // Accepts only whole numbers above zero. "0" and "-5" convert but are refused, and "12x" fails
    // to convert. into is overwritten even when the text is refused.
    auto count = [](const QString& text, qint64& into) {
        bool ok = false;
        into = text.toLongLong(&ok);
        return ok && into > 0;
    };
    qint64 patients = 10000;
    // With no second positional the count stays at 10000.
    if (args.size() > 1 && !count(args[1], patients))
        return cli.fail(QStringLiteral("the number of patients must be a positive whole number"));
    wdx::PharmacyData pharmacy;
    // Either option turns the pharmacy on. The option left unset keeps whatever value PharmacyData
    // starts with.
    const bool withPharmacy = cli.parser().isSet(itemsOption) || cli.parser().isSet(linesOption);
    if (cli.parser().isSet(itemsOption) &&
        !count(cli.parser().value(itemsOption), pharmacy.items))
        return cli.fail(QStringLiteral("--items needs a positive whole number"));
    if (cli.parser().isSet(linesOption) &&
        !count(cli.parser().value(linesOption), pharmacy.lines))
        return cli.fail(QStringLiteral("--movement-lines needs a positive whole number"));
    QCoreApplication app(argc, argv);
    wdx::ConnectionSpec spec;
    // Any text beginning with "postgres" is read as a connection URI; every other text, for
    // example "hospital.db", is taken as a SQLite file name.
    if (args[0].startsWith(QLatin1String("postgres"))) {
        spec = wdx::connectionFromText(args[0]);
    } else {
        spec.engine = wdx::Engine::SQLite;
        spec.sqliteFile = args[0];
    }
    try {
        auto db = wdx::Database::open(spec);
        wdx::schema::create(*db);
        wdx::DataGenerator gen;
        gen.patients = patients;
        QElapsedTimer t;
        t.start();
        // Prints the seconds since t.start() with one decimal, then flushes so each step shows at
        // once even when the output goes to a pipe.
        gen.progress = [&](const char* what) {
            std::printf("%8.1f s  %s\n", t.elapsed() / 1000.0, what);
            std::fflush(stdout);
        };
        gen.run(*db);
        std::printf("%8.1f s  done: %lld patients\n", t.elapsed() / 1000.0, gen.patients);
        if (withPharmacy) {
            // The pharmacy shares the same callback and timer, so its times continue on from the
            // patients' run instead of starting again at zero.
            pharmacy.progress = gen.progress;
            pharmacy.run(*db);
            std::printf("%8.1f s  done: %lld items, about %lld movement lines\n",
                        t.elapsed() / 1000.0, pharmacy.items, pharmacy.lines);
        }
    } catch (const wdx::DbError& e) {
        // Prints the failing statement after the message; any DbError ends the run with status 1,
        // even if part of the data was already written.
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.text()), qPrintable(e.sql()));
        return 1;
    }
    return 0;
}
