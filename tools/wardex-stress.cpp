// wardex-stress: many workstations saving documents into one database at once, then the
// consistency check over what they left.
//
//   wardex-stress --database <SQLite file | postgresql://...> --workstations N --documents K
//                 [--seed S] [--mix kind=weight,...]
//   wardex-stress --database <...> --kill [--kills R] [--seed S] [--mix ...]
//
// Each workstation is a process of its own (computer name WS-nn, its own user) saving a seeded
// random mix of documents through the services the screens call. An empty database is first
// given a small hospital to fight over. Progress is printed every second; at the end the
// refusals by message, documents per second, the check and a verdict. --kill instead runs one
// workstation at a time and kills it with SIGKILL at a random moment, R times (200 unless
// told), checking the database after every kill. The exit status is 0 only when nothing failed
// and the check found nothing.

#include "Checker.h"
#include "CommandLine.h"
#include "ConnectionChoice.h"
#include "Database.h"
#include "Schema.h"
#include "Stress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <memory>

using namespace wdx;

namespace {

// What the workstations told, line by line: "saved|refused|failed <tab> document <tab> key
// <tab> message".
struct Tally {
    // total() adds these three, so every line accepted by take counts exactly once.
    qint64 saved = 0, refused = 0, failed = 0;
    QMap<QString, qint64> savedBy;
    // The key joins document and message, as in "sale: <message>", so the same message from two
    // document kinds is counted apart.
    QMap<QString, qint64> refusals; // message -> count
    QMap<QString, qint64> failures;
    // Keys of refused documents, handed to the check; a refusal with an empty key adds nothing.
    QStringList refusedKeys;

    qint64 total() const { return saved + refused + failed; }
    // Parses one worker line into the counters.
    void take(const QByteArray& line)
    {
        const QList<QByteArray> parts = line.split('\t');
        // A line with fewer than four tab-separated fields is dropped. An empty key or message
        // still leaves four fields, since "saved\tsale\t\t" splits into four.
        if (parts.size() < 4)
            return;
        const QString document = QString::fromUtf8(parts.at(1));
        const QString key = QString::fromUtf8(parts.at(2));
        const QString message = QString::fromUtf8(parts.at(3));
        // Any first field other than "saved" or "refused" is counted as a failure.
        if (parts.at(0) == "saved") {
            ++saved;
            ++savedBy[document];
        } else if (parts.at(0) == "refused") {
            ++refused;
            ++refusals[document + QStringLiteral(": ") + message];
            if (!key.isEmpty())
                refusedKeys.append(key);
        } else {
            ++failed;
            ++failures[document + QStringLiteral(": ") + message];
        }
    }
};

// Tabs and newlines in a key or message would break the one-line, tab-separated format that
// Tally::take splits, so both become spaces.
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The body of a child process. With documents 0 it saves until it is killed, which is how runKills
// uses it.
int runWorker(const QString& database, int number, quint64 seed, const QString& mix,
              qint64 documents)
{
    auto db = Database::open(connectionFromText(database));
    StressWorkstation ws(*db, number, seed, stressMix(mix));
    for (qint64 i = 0; documents == 0 || i < documents; ++i) {
        const StressOutcome o = ws.saveOne();
        const char* kind = o.kind == StressOutcome::Kind::Saved     ? "saved"
                           : o.kind == StressOutcome::Kind::Refused ? "refused"
                                                                    : "failed";
        std::printf("%s\t%s\t%s\t%s\n", kind, qPrintable(o.document), qPrintable(oneLine(o.key)),
                    qPrintable(oneLine(o.message)));
        // Flushed after every line, so a parent reading the pipe sees each outcome as it happens,
        // and a SIGKILL loses nothing already reported.
        std::fflush(stdout);
    }
    return 0;
}

// The command line for a child run of this same program. main sends --worker to runWorker before
// it prepares any hospital.
QStringList workerArguments(const QString& database, int number, quint64 seed, const QString& mix,
                            qint64 documents)
{
    return {QStringLiteral("--worker"),    QString::number(number),
            QStringLiteral("--database"),  database,
            QStringLiteral("--seed"),      QString::number(seed),
            QStringLiteral("--mix"),       mix,
            QStringLiteral("--documents"), QString::number(documents)};
}

// Reads whatever complete lines a worker has written.
void drain(QProcess& p, QByteArray& pending, Tally& tally)
{
    // An incomplete last line stays in pending until its newline arrives in a later read.
    pending += p.readAllStandardOutput();
    int nl;
    while ((nl = pending.indexOf('\n')) >= 0) {
        tally.take(pending.left(nl));
        // Drops the line together with its newline.
        pending.remove(0, nl + 1);
    }
}

// Prints nothing for an empty map. Otherwise rows are sorted by count, highest first: counts {a:3,
// b:7} print b then a. std::sort is not stable, so rows with equal counts have no set order.
void printCounts(const char* title, const QMap<QString, qint64>& counts)
{
    if (counts.isEmpty())
        return;
    std::printf("%s\n", title);
    QList<QPair<qint64, QString>> sorted;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [n, text] : sorted)
        std::printf("  %7lld  %s\n", n, qPrintable(text));
}

// The check over the database as it stands; prints it and gives the violations.
qint64 check(const QString& database, const QStringList& refusedKeys, bool quietWhenClean)
{
    auto db = Database::open(connectionFromText(database));
    // Opens a fresh connection, so the check reads only what the workers committed.
    const QList<CheckRule> rules = checkDatabase(*db, CheckInput{refusedKeys});
    const qint64 wrong = totalViolations(rules);
    // With quietWhenClean the report appears only when something is wrong, which keeps the
    // per-kill lines short.
    if (wrong > 0 || !quietWhenClean)
        std::printf("%s", qPrintable(checkReport(rules)));
    return wrong;
}

int runStress(const QString& program, const QString& database, int workstations, qint64 documents,
              quint64 seed, const QString& mix)
{
    std::vector<std::unique_ptr<QProcess>> workers;
    // One partial-line buffer per worker, matched to workers by index.
    std::vector<QByteArray> pending(static_cast<size_t>(workstations), QByteArray());
    Tally tally;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < workstations; ++i) {
        auto p = std::make_unique<QProcess>();
        // Workers' stderr goes straight to this process's stderr; only stdout is parsed.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Workers are numbered 1 to N and all get the same seed and mix, so they differ only by
        // number.
        p->start(program, workerArguments(database, i + 1, seed, mix, documents));
        workers.push_back(std::move(p));
    }
    qint64 lastReport = 0;
    int running = workstations;
    int badExits = 0;
    // Each pass waits up to 20 ms on every running worker, then drains all of them, finished ones
    // included, so their last lines are read too. The loop ends after the first pass that finds no
    // worker running.
    while (running > 0) {
        running = 0;
        for (size_t i = 0; i < workers.size(); ++i) {
            QProcess& p = *workers[i];
            if (p.state() != QProcess::NotRunning) {
                p.waitForReadyRead(20);
                ++running;
            }
            drain(p, pending[i], tally);
        }
        // Prints at most once a second, plus once more on the final pass.
        if (clock.elapsed() - lastReport >= 1000 || running == 0) {
            lastReport = clock.elapsed();
            const double s = clock.elapsed() / 1000.0;
            std::printf(
                "%7.1f s  %6lld documents  %7.1f/s  saved %lld  refused %lld  failed %lld\n", s,
                tally.total(), tally.total() / std::max(s, 0.001), tally.saved, tally.refused,
                tally.failed);
            std::fflush(stdout);
        }
    }
    for (size_t i = 0; i < workers.size(); ++i) {
        QProcess& p = *workers[i];
        // Already stopped by now, but waiting makes the exit status final and lets one last drain
        // pick up anything left.
        p.waitForFinished(-1);
        drain(p, pending[i], tally);
        // A crash or a nonzero exit code counts as a bad end.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            ++badExits;
    }
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("\n%d workstation(s), %lld documents in %.1f s: %.1f documents/s, %.1f saved/s\n",
                workstations, tally.total(), seconds, tally.total() / seconds,
                tally.saved / seconds);
    printCounts("Saved by document:", tally.savedBy);
    printCounts("Refusals by message:", tally.refusals);
    printCounts("Failures (an error reached the user):", tally.failures);
    std::printf("\nCheck:\n");
    // The full report is always printed here.
    const qint64 wrong = check(database, tally.refusedKeys, false);
    // Refusals alone do not fail the run; violations, failures and bad exits do.
    const bool pass = wrong == 0 && tally.failed == 0 && badExits == 0;
    std::printf("\nVerdict: %s (%lld violation(s), %lld failure(s), %d workstation(s) ended "
                "badly)\n",
                pass ? "PASS" : "FAIL", wrong, tally.failed, badExits);
    return pass ? 0 : 1;
}

int runKills(const QString& program, const QString& database, int kills, quint64 seed,
             const QString& mix)
{
    // Seeded, so the same --seed gives the same sequence of kill delays.
    QRandomGenerator random(seed);
    qint64 documents = 0;
    for (int k = 1; k <= kills; ++k) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Workstation numbers cycle 2, 3, …, 16, 1, 2 as k goes 1, 2, …, 15, 16, 17. The seed
        // moves by k so every run saves a different mix, and documents 0 keeps it saving until
        // killed.
        p.start(program, workerArguments(database, 1 + (k % 16), seed + quint64(k), mix, 0));
        // Caught in main, where it ends the run with status 1.
        if (!p.waitForStarted())
            throw std::runtime_error("the workstation did not start");
        // Killed at a random moment: while connecting, between documents, inside a save.
        const int after = int(random.bounded(100, 1500));
        QThread::msleep(quint64(after));
        p.kill(); // SIGKILL: no destructor, no rollback, as a power cut
        p.waitForFinished(-1);
        QByteArray pending;
        Tally tally;
        // The process has ended, so one drain reads all of its output.
        drain(p, pending, tally);
        documents += tally.total();
        const qint64 wrong = check(database, tally.refusedKeys, true);
        std::printf("kill %3d/%d after %4d ms, %3lld document(s): %s\n", k, kills, after,
                    tally.total(), wrong == 0 ? "whole" : "VIOLATIONS");
        std::fflush(stdout);
        // Stops at the first kill that leaves violations or reports a failure.
        if (wrong > 0 || tally.failed > 0) {
            printCounts("Failures:", tally.failures);
            std::printf("\nVerdict: FAIL after kill %d\n", k);
            return 1;
        }
    }
    std::printf("\nVerdict: PASS (%d kills, %lld documents between them)\n", kills, documents);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    CommandLine cli(QStringLiteral("wardex-stress"),
                    QStringLiteral("Many workstations saving documents into one database at once "
                                   "(or one killed at random moments), then the consistency "
                                   "check. Document kinds for --mix: ") +
                        stressKinds().join(QStringLiteral(", ")));
    QCommandLineParser& parser = cli.parser();
    const QCommandLineOption databaseOption(QStringLiteral("database"),
                                            QStringLiteral("A SQLite file or a postgresql:// URI."),
                                            QStringLiteral("file|uri"));
    const QCommandLineOption workstationsOption(QStringLiteral("workstations"),
                                                QStringLiteral("Workstations at once (default 4)."),
                                                QStringLiteral("N"), QStringLiteral("4"));
    const QCommandLineOption documentsOption(
        QStringLiteral("documents"), QStringLiteral("Documents per workstation (default 100)."),
        QStringLiteral("K"), QStringLiteral("100"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Seed of the random mix (default 1)."),
                                        QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption mixOption(
        QStringLiteral("mix"), QStringLiteral("Weights over the defaults, e.g. sale=10,voucher=0."),
        QStringLiteral("kind=weight,..."));
    const QCommandLineOption killOption(QStringLiteral("kill"),
                                        QStringLiteral("Power cuts: kill one workstation at random "
                                                       "moments and check after each."));
    const QCommandLineOption killsOption(QStringLiteral("kills"),
                                         QStringLiteral("How many kills (default 200)."),
                                         QStringLiteral("R"), QStringLiteral("200"));
    const QCommandLineOption workerOption(QStringLiteral("worker"),
                                          QStringLiteral("(internal) run as workstation N."),
                                          QStringLiteral("N"));
    // Every option is registered for every mode; a worker ignores the options it does not use.
    for (const auto& o : {databaseOption, workstationsOption, documentsOption, seedOption,
                          mixOption, killOption, killsOption, workerOption})
        parser.addOption(o);
    if (const auto status = cli.parse(argc, argv))
        return *status;
    const QString database = parser.value(databaseOption);
    if (database.isEmpty())
        return cli.fail(QStringLiteral("--database is required (see --help)"));
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    const int workstations = parser.value(workstationsOption).toInt(&ok1);
    const qint64 documents = parser.value(documentsOption).toLongLong(&ok2);
    const quint64 seed = parser.value(seedOption).toULongLong(&ok3);
    const int kills = parser.value(killsOption).toInt(&ok4);
    // --documents may be 0, which runWorker reads as no limit.
    if (!ok1 || workstations < 1 || !ok2 || documents < 0 || !ok3 || !ok4 || kills < 1)
        return cli.fail(QStringLiteral("--workstations, --documents, --seed and --kills take "
                                       "positive whole numbers"));
    const QString mix = parser.value(mixOption);
    QCoreApplication app(argc, argv);
    try {
        // Only the check matters here; the parsed mix is thrown away, and each worker parses it
        // again.
        stressMix(mix); // a bad --mix stops here, before any process starts
        // Returns before the hospital is prepared, so only the parent prepares it, once, before
        // any worker starts.
        if (parser.isSet(workerOption))
            return runWorker(database, parser.value(workerOption).toInt(), seed, mix, documents);
        {
            // The block closes this connection before any worker opens its own.
            auto db = Database::open(connectionFromText(database));
            prepareStressHospital(*db);
        }
        // Workers run as this same executable.
        const QString program = QCoreApplication::applicationFilePath();
        // With --kill, --workstations and --documents are not used.
        if (parser.isSet(killOption))
            return runKills(program, database, kills, seed, mix);
        return runStress(program, database, workstations, documents, seed, mix);
    } catch (const DbError& e) {
        std::fprintf(stderr, "wardex-stress: %s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wardex-stress: %s\n", e.what());
        return 1;
    }
}
