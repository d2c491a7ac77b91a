// wardex-admin: set-up and recovery of a Wardex database for whoever runs it.
//
//   wardex-admin init --database <SQLite file | postgresql://...>
//   wardex-admin reset-admin-password --database <...>
//   wardex-admin reset-user-password --database <...> UID
//   wardex-admin demo --database <...> [--seed S] [--until DATE]
//                                                   two weeks of a small hospital to click through
//   wardex-admin post --database <...>              the posting run, once
//   wardex-admin backup --database <...> [--to <folder>]   a verified backup; prints its path
//   wardex-admin restore --database <...> [--yes] <file>   replaces the database with a backup
//   wardex-admin check --database <...> [--refused <file>]   the consistency check; exit 1 on
//                                                   any violation
//   wardex-admin export-fhir --database <...> (--patient PRNO | --from D --to D) --out FILE|DIR
//                                                   patients' records as FHIR R4 bundles
//
// Passwords are read from standard input: asked twice with echo off on a terminal, one line
// when piped. Nothing secret is printed.

#include "Backup.h"
#include "Clock.h"
#include "Checker.h"
#include "CommandLine.h"
#include "Config.h"
#include "ConnectionChoice.h"
#include "Database.h"
#include "DemoHospital.h"
#include "FhirCommand.h"
#include "FirstRun.h"
#include "PostingRun.h"
#include "Schema.h"
#include "Session.h"
#include "SettingsFiles.h"
#include "UserService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

using namespace wdx;

namespace {

// The command summary appended to the --help description. It has to be kept in step with the
// commands main dispatches.
const char* const Commands =
    "Commands:\n"
    "  init                  prepare a database and set the administrator "
    "password\n"
    "  reset-admin-password  set a new administrator password\n"
    "  reset-user-password UID\n"
    "                        set a new password for user UID\n"
    "  demo [--seed S] [--until YYYY-MM-DD]\n"
    "                        make two weeks of a small demonstration hospital,\n"
    "                        ending on the date (default today), in a new\n"
    "                        database; prints each stage's seconds\n"
    "  post                  run the posting run once and print what it "
    "restored\n"
    "  backup [--to FOLDER]  write a verified backup (default folder: the "
    "one the\n"
    "                        backup screen set) and print its path last\n"
    "  restore [--yes] FILE  verify FILE, keep a backup of the database as "
    "it is,\n"
    "                        then replace the database with FILE\n"
    "  check [--refused FILE]\n"
    "                        check the ledger, sessions, numbers, documents and\n"
    "                        stock from the raw tables; one line per rule, exit 1\n"
    "                        when anything is wrong (FILE: keys of refused\n"
    "                        documents, one a line, that must appear nowhere)\n"
    "  export-fhir (--patient PRNO | --from YYYY-MM-DD --to YYYY-MM-DD) --out FILE|DIR\n"
    "                        the whole record of the patient of visit PRNO, or the\n"
    "                        registrations of a range of days with their stays, lab\n"
    "                        results and the patients' sales in it, as FHIR R4: one\n"
    "                        Bundle in FILE, or one per patient in DIR (an existing\n"
    "                        folder, or a path ending in /); prints the count of each\n"
    "                        resource type\n";

// Reads one line from standard input. Echo is turned off only when echoOff is asked for and the
// input is a terminal, and the saved terminal settings are put back afterwards. At end of input
// the result is an empty string, which the password check then refuses.
std::string readLine(bool echoOff)
{
    termios saved{};
    const bool tty = echoOff && isatty(STDIN_FILENO);
    if (tty) {
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Only the ECHO bit is cleared, so line editing and Enter still work.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH discards input typed before the prompt, so that input cannot become part of
        // the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter key was not echoed, so a newline is written to standard error to move past the
        // prompt, leaving standard output for results.
        std::fputc('\n', stderr);
    }
    // Strips a trailing carriage return: "User-3\r\n" reaches here as "User-3\r" and comes back as
    // "User-3".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The new password: twice on a terminal, once from a pipe.
bool readPassword(QString& password)
{
    // On a terminal the password is asked twice and both entries go to checkNewPassword. From a
    // pipe there is one line, checked against itself, so only the password's own rules can refuse
    // it. Prompts and refusals go to standard error, never the password itself.
    if (isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "New password: ");
        password = QString::fromStdString(readLine(true));
        std::fprintf(stderr, "Repeat the password: ");
        const QString again = QString::fromStdString(readLine(true));
        // A non-empty result carries the reason for the refusal, which is printed as one line.
        if (const auto p = FirstRun::checkNewPassword(password, again)) {
            std::fprintf(stderr, "%s\n", qPrintable(p->text));
            return false;
        }
        return true;
    }
    password = QString::fromStdString(readLine(false));
    if (const auto p = FirstRun::checkNewPassword(password, password)) {
        std::fprintf(stderr, "%s\n", qPrintable(p->text));
        return false;
    }
    return true;
}

// A new database with the demonstration hospital in it; the administrator password is read as
// init reads it. Prints each stage's seconds and the total. A demonstration that fails leaves no
// SQLite file behind.
int makeDemo(std::unique_ptr<Database>& db, const ConnectionSpec& spec, const DemoHospital& demo,
             bool fileExisted)
{
    // An existing schema is refused before the password is read, so nothing is read from input and
    // nothing changes.
    if (schema::version(*db) > 0) {
        std::fprintf(stderr,
                     "%s already holds a Wardex database; the demonstration needs a new one.\n",
                     qPrintable(spec.describe()));
        return 1;
    }
    QString password;
    if (!readPassword(password))
        return 1;
    QElapsedTimer total;
    total.start();
    DemoHospital::Timings timings;
    try {
        // The clock starts at 07:30 on the first day: until + (1 − days). If days is 14 and until
        // is 2026-03-12, that gives 2026-02-27. max keeps a day count of 0 or less from putting
        // the start after until.
        Clock::set(demo.until.addDays(1 - std::max(1, demo.days)), QTime(7, 30));
        // The schema and the administrator passwords come first, and demo.run then fills the
        // hospital through the services.
        schema::ensureCurrent(*db);
        FirstRun::setAdministratorPasswords(*db, password);
        timings = demo.run(*db);
    } catch (...) {
        Clock::follow();
        // Only a SQLite file that did not exist before this run is removed. An existing file, even
        // one with no schema, is kept.
        if (spec.engine == Engine::SQLite && !fileExisted) {
            // The connection is closed before the file is removed, so the file is no longer in use
            // by this program.
            db.reset();
            QFile::remove(spec.sqliteFile);
        }
        throw;
    }
    // One line for each stage in the order demo.run returned them. The total also counts the
    // schema and the password setting.
    for (const auto& [stage, seconds] : timings)
        std::printf("  %-12s %7.2f s\n", qPrintable(stage), seconds);
    std::printf("  %-12s %7.2f s\n", "total", double(total.nsecsElapsed()) / 1e9);
    std::printf("Demonstration hospital ready: %s, %s to %s.\nOpen it with: wardex --database %s\n"
                "and log in as user 0 \"admin\" with the password just set.\n",
                qPrintable(spec.describe()),
                qPrintable(demo.until.addDays(1 - demo.days).toString(Qt::ISODate)),
                qPrintable(demo.until.toString(Qt::ISODate)),
                // As typed, less any password in a URI: the terminal's scroll-back keeps it.
                qPrintable(connectionText(spec)));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    CommandLine cli(QStringLiteral("wardex-admin"),
                    QStringLiteral("Set-up and recovery of a Wardex database. Passwords are read "
                                   "from standard input (twice on a terminal).\n\n") +
                        QString::fromLatin1(Commands));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("The database: a SQLite file or a postgresql://user@host/database URI."),
        QStringLiteral("file|uri"));
    cli.parser().addOption(databaseOption);
    const QCommandLineOption toOption(
        QStringLiteral("to"),
        QStringLiteral("backup: the folder to write the backup to; export-fhir: the last day."),
        QStringLiteral("folder|date"));
    cli.parser().addOption(toOption);
    const QCommandLineOption yesOption(QStringLiteral("yes"),
                                       QStringLiteral("restore: do not ask before replacing."));
    cli.parser().addOption(yesOption);
    const QCommandLineOption refusedOption(
        QStringLiteral("refused"),
        QStringLiteral("check: a file of refused documents' keys, one a line."),
        QStringLiteral("file"));
    cli.parser().addOption(refusedOption);
    const QCommandLineOption patientOption(
        QStringLiteral("patient"), QStringLiteral("export-fhir: a PR number of the patient."),
        QStringLiteral("prno"));
    const QCommandLineOption fromOption(QStringLiteral("from"),
                                        QStringLiteral("export-fhir: the first day."),
                                        QStringLiteral("date"));
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("export-fhir: the file or folder written."),
                                       QStringLiteral("file|dir"));
    cli.parser().addOptions({patientOption, fromOption, outOption});
    const QCommandLineOption seedOption(
        QStringLiteral("seed"),
        QStringLiteral("demo: the seed of the demonstration's choices (the same seed and date make "
                       "the same hospital)."),
        QStringLiteral("S"));
    cli.parser().addOption(seedOption);
    const QCommandLineOption untilOption(
        QStringLiteral("until"),
        QStringLiteral("demo: the last day of the demonstration's two weeks (default: today)."),
        QStringLiteral("YYYY-MM-DD"));
    cli.parser().addOption(untilOption);
    cli.parser().addPositionalArgument(QStringLiteral("command"),
                                       QStringLiteral("init, reset-admin-password, "
                                                      "reset-user-password, demo, post, backup, "
                                                      "restore, check or export-fhir"));
    // When parse hands back a status, the program ends with it, before any database is opened or
    // any input is read.
    if (const auto status = cli.parse(argc, argv, 1, 2))
        return *status;
    QStringList rest = cli.parser().positionalArguments();
    // The first positional argument is the command. rest keeps any others: a UID for
    // reset-user-password or a backup file for restore.
    const QString command = rest.takeFirst();
    static const QStringList known = {
        "init", "reset-admin-password", "reset-user-password", "demo", "post", "backup", "restore",
        "check", "export-fhir"};
    // The tests expect this refusal to end with status 2 and to name the command on standard
    // error.
    if (!known.contains(command))
        return cli.fail(QStringLiteral("unknown command \"%1\" (see --help)").arg(command));
    const QString databaseText = cli.parser().value(databaseOption);
    if (databaseText.isEmpty())
        return cli.fail(QStringLiteral("--database is required (see --help)"));
    // Only reset-user-password and restore take an argument after the command. Any other command
    // with one is refused.
    if (command != QLatin1String("reset-user-password") && command != QLatin1String("restore") &&
        !rest.isEmpty())
        return cli.fail(
            QStringLiteral("unexpected argument \"%1\" (see --help)").arg(rest.first()));
    // --to is shared: it is the backup folder for backup and restore, and the last day for
    // export-fhir. The FHIR values are gathered for every command but checked only for
    // export-fhir.
    const fhir::CommandInput fhirInput{cli.parser().value(patientOption),
                                       cli.parser().value(fromOption),
                                       cli.parser().value(toOption),
                                       cli.parser().value(outOption)};
    if (command == QLatin1String("export-fhir"))
        if (const QString bad = fhir::checkArguments(fhirInput); !bad.isEmpty())
            return cli.fail(bad);
    // Every argument check above runs before the application object exists or a database is
    // opened, so a refused command line touches nothing.
    QCoreApplication app(argc, argv);

    try {
        const ConnectionSpec spec = connectionFromText(databaseText);
        // Recorded before Database::open, so makeDemo can tell whether the SQLite file was there
        // before this run.
        const bool fileExisted = spec.engine == Engine::SQLite && QFile::exists(spec.sqliteFile);
        auto db = Database::open(spec);
        if (command == QLatin1String("demo")) {
            DemoHospital demo;
            if (cli.parser().isSet(seedOption)) {
                bool ok = false;
                // The seed must parse as an unsigned whole number other than 0. "7" is accepted,
                // while "0" and "x" are refused.
                demo.seed = cli.parser().value(seedOption).toULongLong(&ok);
                if (!ok || demo.seed == 0)
                    return cli.fail(QStringLiteral("--seed needs a whole number above 0"));
            }
            if (cli.parser().isSet(untilOption)) {
                // Only an ISO date such as 2026-03-12 parses. Anything else gives an invalid date
                // and is refused.
                demo.until = QDate::fromString(cli.parser().value(untilOption), Qt::ISODate);
                if (!demo.until.isValid())
                    return cli.fail(QStringLiteral("--until needs a date as YYYY-MM-DD"));
            }
            // Progress goes to standard error, so standard output keeps only the timings and the
            // closing lines.
            demo.progress = [](const QString& what) {
                std::fprintf(stderr, "  %s\n", qPrintable(what));
            };
            return makeDemo(db, spec, demo, fileExisted);
        }
        if (command == QLatin1String("init")) {
            // init goes ahead on an empty database, or on one with a schema that FirstRun::needed
            // still reports as needing its first password. Otherwise it returns 1 without reading
            // input.
            if (schema::version(*db) > 0 && !FirstRun::needed(*db)) {
                std::fprintf(stderr,
                             "%s already has an administrator password; use "
                             "reset-admin-password to change it.\n",
                             qPrintable(spec.describe()));
                return 1;
            }
            // The password is read and checked before ensureCurrent, so a refused password leaves
            // the database with no tables.
            QString password;
            if (!readPassword(password))
                return 1;
            schema::ensureCurrent(*db);
            FirstRun::setAdministratorPasswords(*db, password);
            std::printf("Database ready: %s. Log in as user 0 \"admin\" with the password "
                        "just set.\n",
                        qPrintable(spec.describe()));
            return 0;
        }
        if (command == QLatin1String("post")) {
            if (schema::version(*db) == 0) {
                std::fprintf(stderr, "%s holds no Wardex database; run init first.\n",
                             qPrintable(spec.describe()));
                return 1;
            }
            schema::ensureCurrent(*db);
            // The posting run works under an administrator session named for this computer.
            const Session session = Session::administrator(SettingsFiles::computerName(), db.get());
            const PostingReport report = PostRecords(*db, session);
            std::printf("%s", qPrintable(report.summary()));
            return 0;
        }
        if (command == QLatin1String("backup") || command == QLatin1String("restore")) {
            if (schema::version(*db) == 0) {
                std::fprintf(stderr, "%s holds no Wardex database.\n", qPrintable(spec.describe()));
                return 1;
            }
            // Without --to, the folder stored in the database is used, for backup and for
            // restore's safety copy alike.
            const QString folder = cli.parser().isSet(toOption) ? cli.parser().value(toOption)
                                                                : maintenance::backupFolder(*db);
            const QDateTime now = QDateTime::currentDateTime();
            if (command == QLatin1String("backup")) {
                if (folder.isEmpty())
                    return cli.fail(QStringLiteral("no backup folder is set; give one with --to"));
                // This program's own connection is closed before backupDatabase works on the
                // database.
                db.reset();
                const auto result =
                    maintenance::backupDatabase(spec, folder, maintenance::backupFileName(now));
                // The path is printed last, on a line of its own, so a caller can take the final
                // line.
                std::printf("Verified backup of %s (%lld bytes):\n%s\n",
                            qPrintable(spec.describe()), result.bytes, qPrintable(result.file));
                return 0;
            }
            // restore needs exactly one argument after the command: the backup file.
            if (rest.size() != 1)
                return cli.fail(QStringLiteral("restore needs the backup file"));
            const QString file = rest.first();
            // The file is checked and its schema version reported before the question is asked, so
            // a refusal never follows a replacement.
            const auto info = maintenance::verifyBackup(spec.engine, file);
            std::printf("%s is a whole Wardex backup (database version %d).\n", qPrintable(file),
                        info.schemaVersion);
            if (!cli.parser().isSet(yesOption)) {
                std::fprintf(stderr,
                             "Replace everything in %s with this backup? Type yes to go on: ",
                             qPrintable(spec.describe()));
                // Only "yes", ignoring surrounding blanks, goes on. Anything else, including end
                // of input read as an empty line, returns 1 with nothing changed.
                if (QString::fromStdString(readLine(false)).trimmed() != QLatin1String("yes")) {
                    std::fprintf(stderr, "Nothing was restored.\n");
                    return 1;
                }
            }
            // The connection is closed before restoreDatabase keeps a copy of the current database
            // and replaces it. The copy's path comes back as safetyBackup.
            db.reset();
            const auto result = maintenance::restoreDatabase(spec, file, folder, now);
            std::printf("The database as it was is kept in:\n%s\nRestored %s from %s.\n",
                        qPrintable(result.safetyBackup), qPrintable(spec.describe()),
                        qPrintable(file));
            return 0;
        }
        if (command == QLatin1String("check")) {
            if (schema::version(*db) == 0) {
                std::fprintf(stderr, "%s holds no Wardex database.\n", qPrintable(spec.describe()));
                return 1;
            }
            CheckInput input;
            if (cli.parser().isSet(refusedOption)) {
                // One key a line. Blank and space-only lines are skipped, and surrounding blanks
                // are trimmed from each key.
                QFile file(cli.parser().value(refusedOption));
                if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                    return cli.fail(QStringLiteral("cannot read %1").arg(file.fileName()));
                for (const QByteArray& line : file.readAll().split('\n'))
                    if (!line.trimmed().isEmpty())
                        input.refusedKeys.append(QString::fromUtf8(line.trimmed()));
            }
            const QList<CheckRule> rules = checkDatabase(*db, input);
            std::printf("%s", qPrintable(checkReport(rules)));
            std::printf("%s", qPrintable(notesReport(checkNotes(*db))));
            // The exit status is 1 as soon as any rule reports a violation, and 0 only when the
            // total is zero.
            const qint64 wrong = totalViolations(rules);
            std::printf("%s\n", wrong == 0
                                    ? "No violations."
                                    : qPrintable(QStringLiteral("%1 violation(s).").arg(wrong)));
            return wrong == 0 ? 0 : 1;
        }
        if (command == QLatin1String("export-fhir")) {
            if (schema::version(*db) == 0) {
                std::fprintf(stderr, "%s holds no Wardex database.\n", qPrintable(spec.describe()));
                // Unlike the other commands, export-fhir answers a missing schema with status 2.
                return 2;
            }
            schema::ensureCurrent(*db);
            return fhir::exportCommand(*db, fhirInput);
        }
        if (command == QLatin1String("reset-admin-password")) {
            if (schema::version(*db) == 0) {
                std::fprintf(stderr, "%s holds no Wardex database; run init first.\n",
                             qPrintable(spec.describe()));
                return 1;
            }
            QString password;
            if (!readPassword(password))
                return 1;
            AdminPassword::set(*db, password);
            std::printf("The administrator password was changed.\n");
            return 0;
        }
        if (command == QLatin1String("reset-user-password")) {
            bool ok = false;
            // The UID is parsed only when exactly one argument follows the command. With none,
            // two, or a non-number, ok stays false. "0" is a valid UID.
            const int uid = rest.size() == 1 ? rest.first().toInt(&ok) : 0;
            if (!ok)
                return cli.fail(QStringLiteral("reset-user-password needs a user number (UID)"));
            // With no schema the lookup is skipped, since there would be no Users table. A missing
            // row gives an invalid value. Both cases return 1 before the password is read.
            if (schema::version(*db) == 0 ||
                !db->scalar(QStringLiteral("select UID from Users where UID = ?"), {uid})
                     .isValid()) {
                std::fprintf(stderr, "There is no user number %d.\n", uid);
                return 1;
            }
            QString password;
            if (!readPassword(password))
                return 1;
            UserService::setUserPassword(*db, uid, password);
            std::printf("The password of user %d was changed.\n", uid);
            return 0;
        }
        return cli.fail(QStringLiteral("unknown command \"%1\"").arg(command));
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
