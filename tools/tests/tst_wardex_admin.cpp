/*
 * Runs wardex-admin as a child process, and for the command-line checks also wardex and
 * wardex-datagen, against a fresh database from TestDatabase, then checks what each command left
 * behind through the services and raw SQL on the test's own connection. run starts a program,
 * writes the given bytes to its standard input, closes that input, and returns the exit code with
 * standard output and standard error joined. admin is run with the admin program's path fixed.
 * Each slot builds its own TestDatabase, so nothing carries between slots. Within a slot the order
 * of commands matters: init comes before the resets, and backup comes before restore.
 */
#include "ConnectionChoice.h"
#include "Database.h"
#include "Session.h"
#include "TestDatabase.h"
#include "UserService.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace wdx;
using namespace wdx::test;

// The command-line tool against a fresh database of this pass's engine.
class TestWardexAdmin : public QObject {
    Q_OBJECT
private slots:
    // init stores the piped password both as user 0's login and as the administrator password, and
    // a second init is refused. reset-admin-password changes only the administrator password, and
    // reset-user-password changes user 0's login.
    void initThenResetPasswords();
    // Each row gives the arguments, the bytes sent as standard input and the expected exit status.
    // Status 2 is for arguments refused while parsing, and 1 is for a command refused after that.
    // "@" stands for the fresh database's connection text.
    void refusesBadInput_data();
    void refusesBadInput();
    void commandLineConventions_data();
    void commandLineConventions();
    void demoHospital();
    void postingRunOnce();
    void backupAndRestore();
};

namespace {

// The outcome of one child process: code holds its exit status, and out holds standard output
// followed by standard error.
struct Run {
    // Stays -1 until run fills it from the finished process.
    int code = -1;
    QString out;
};

// errors, when given, receives standard error alone, while the returned out carries both streams
// so a test can search either one in a single string.
Run run(const QString& program, const QStringList& args, const QByteArray& input,
        QString* errors = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForStarted();
    p.write(input);
    // Closing the write end lets the program's line read reach end of input instead of waiting for
    // more, also when input is empty.
    p.closeWriteChannel();
    // Waits up to 120000 ms, two minutes, which covers the longest command here, the
    // demonstration.
    p.waitForFinished(120000);
    const QByteArray err = p.readAllStandardError();
    if (errors)
        *errors = QString::fromUtf8(err);
    // Standard output comes first, then standard error, so text from a prompt or refusal is still
    // found in out.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + err)};
}

Run admin(const QStringList& args, const QByteArray& input)
{
    // The program's path comes from the WARDEX_ADMIN_PROGRAM macro.
    return run(QStringLiteral(WARDEX_ADMIN_PROGRAM), args, input);
}

} // namespace

void TestWardexAdmin::initThenResetPasswords()
{
    TestDatabase t(false);
    const QString db = t.connectionText();
    Run r = admin({"init", "--database", db}, "First-Secret\n");
    QVERIFY2(r.code == 0, qPrintable(r.out));
    // The piped password must not be repeated in anything the program prints.
    QVERIFY(!r.out.contains("First-Secret"));

    Session s;
    QVERIFY(UserService::CheckUser(t.db(), s, "0", "admin", "First-Secret"));
    QVERIFY(AdminPassword::check(t.db(), "First-Secret"));
    QVERIFY(s.Rights.has(12, Flag::RI));

    // A second init would replace the passwords of a database in use.
    r = admin({"init", "--database", db}, "Other\n");
    // The refused second init must also leave user 0's password as it was, which the next line
    // checks.
    QCOMPARE(r.code, 1);
    QVERIFY(UserService::CheckUser(t.db(), s, "0", "admin", "First-Secret"));

    r = admin({"reset-admin-password", "--database", db}, "Admin-2\n");
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY(AdminPassword::check(t.db(), "Admin-2"));
    // The administrator password and user 0's login password are kept apart, so resetting one
    // leaves the other working.
    QVERIFY(UserService::CheckUser(t.db(), s, "0", "admin", "First-Secret"));

    // The CRLF ending checks that readLine drops the trailing carriage return, so the stored
    // password is "User-3" and not "User-3\r".
    r = admin({"reset-user-password", "--database", db, "0"}, "User-3\r\n");
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY(UserService::CheckUser(t.db(), s, "0", "admin", "User-3"));
    QVERIFY(!r.out.contains("User-3"));
}

void TestWardexAdmin::refusesBadInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    // With no command or no --database the parser refuses the arguments, and that status is 2.
    QTest::newRow("no command") << QStringList{} << QByteArray() << 2;
    QTest::newRow("no database") << QStringList{"init"} << QByteArray("pw\n") << 2;
    QTest::newRow("empty password")
        << QStringList{"init", "--database", "@"} << QByteArray("\n") << 1;
    // readLine strips only a carriage return, so the trailing space stays in the password, and the
    // refusal is expected with status 1.
    QTest::newRow("blank at the end")
        << QStringList{"init", "--database", "@"} << QByteArray("pw \n") << 1;
    // UID 99 has no Users row, and on a fresh database there is no Users table at all.
    QTest::newRow("unknown user") << QStringList{"reset-user-password", "--database", "@", "99"}
                                  << QByteArray("pw\n") << 1;
}

void TestWardexAdmin::refusesBadInput()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    TestDatabase t(false);
    // Each "@" in the row's arguments is replaced with the real connection text before the run.
    args.replaceInStrings(QStringLiteral("@"), t.connectionText());
    const Run r = admin(args, input);
    QCOMPARE(r.code, code);
    // Nothing was created by a refused init.
    QVERIFY(!t.db().tableExists("Users"));
}

void TestWardexAdmin::commandLineConventions_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    const QList<QPair<const char*, QString>> programs = {
        {"wardex", QStringLiteral(WARDEX_PROGRAM)},
        {"wardex-admin", QStringLiteral(WARDEX_ADMIN_PROGRAM)},
        {"wardex-datagen", QStringLiteral(WARDEX_DATAGEN_PROGRAM)}};
    // Three rows for each program: --help and --version with status 0 and text on standard output,
    // and an unknown option with status 2 whose error names the option.
    for (const auto& [name, path] : programs) {
        QTest::addRow("%s --help", name) << path << QStringList{"--help"} << 0 << "Usage: ";
        // Expects "<name> 1." on standard output, for example "wardex-admin 1." followed by the
        // rest of the version.
        QTest::addRow("%s --version", name)
            << path << QStringList{"--version"} << 0 << QStringLiteral("%1 1.").arg(name);
        QTest::addRow("%s unknown option", name)
            << path << QStringList{"--frobnicate"} << 2 << "frobnicate";
    }
    QTest::newRow("wardex stray argument")
        << QStringLiteral(WARDEX_PROGRAM) << QStringList{"extra"} << 2 << "extra";
    QTest::newRow("wardex --database without a value")
        << QStringLiteral(WARDEX_PROGRAM) << QStringList{"--database"} << 2 << "database";
    // The relative x.db resolves inside the temporary working directory, so the empty-directory
    // check at the end also shows that no database file was made.
    QTest::newRow("wardex-admin unknown command")
        << QStringLiteral(WARDEX_ADMIN_PROGRAM) << QStringList{"grow", "--database", "x.db"} << 2
        << "grow";
    // "many" is not a count, so the refusal must mention "number".
    QTest::newRow("wardex-datagen bad count")
        << QStringLiteral(WARDEX_DATAGEN_PROGRAM) << QStringList{"x.db", "many"} << 2 << "number";
}

// --help and --version answer on standard output; a bad argument gets one line on standard
// error and a non-zero status, without a display or a database being touched.
void TestWardexAdmin::commandLineConventions()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, says);
    // The temporary directory is both the working directory and HOME. Any file the program wrote
    // there, settings included, would show up in the listing at the end.
    QTemporaryDir dir;
    QProcess p;
    p.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With DISPLAY and QT_QPA_PLATFORM removed, a program that tried to open a window would fail
    // instead of answering.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("HOME"), dir.path());
    p.setProcessEnvironment(env);
    p.start(program, args);
    QVERIFY(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // A crash gives CrashExit and fails here even if the exit code happened to match.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), code);
    if (code == 0) {
        QVERIFY2(out.contains(says), qPrintable(out));
        QVERIFY2(err.isEmpty(), qPrintable(err));
    } else {
        QVERIFY2(err.contains(says), qPrintable(err));
        // After trimming, standard error must contain no newline, so the refusal is exactly one
        // line.
        QCOMPARE(err.trimmed().count(QLatin1Char('\n')), 0);
    }
    // Nothing was made beside the program's answer.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

// The demonstration hospital: made once in a new database, through the services, with the
// password typed; every counter's money adds up and its closed sessions are there to look at.
// Each stage's seconds are printed with the total.
void TestWardexAdmin::demoHospital()
{
    TestDatabase t(false);
    const QString db = t.connectionText();
    // Seed 7 and the last day 2026-03-12 are given, so the hospital and its dates are fixed for
    // the checks below.
    Run r = admin({"demo", "--database", db, "--seed", "7", "--until", "2026-03-12"},
                  "Demo-Secret\n");
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY(!r.out.contains("Demo-Secret"));
    // The way back in names the database as typed, but never the password of a URI.
    const ConnectionSpec typed = connectionFromText(db);
    // connectionText of the parsed connection is the form makeDemo prints after "Open it with:".
    QVERIFY2(r.out.contains("wardex --database " + connectionText(typed)), qPrintable(r.out));
    // Checked only when the parsed connection carries a password.
    if (!typed.password.isEmpty())
        QVERIFY2(!r.out.contains(":" + typed.password + "@"), qPrintable(r.out));
    // Matches the lines printed with "%-12s %7.2f s", for example "  pharmacy        3.41 s".
    for (const char* stage : {"reception", "laboratory", "pharmacy", "sessions", "total"})
        QVERIFY2(QRegularExpression(QStringLiteral("\\b%1 +[0-9]+\\.[0-9]+ s")
                                        .arg(QString::fromLatin1(stage)))
                     .match(r.out)
                     .hasMatch(),
                 qPrintable(r.out));

    Session s;
    QVERIFY(UserService::CheckUser(t.db(), s, "0", "admin", "Demo-Secret"));
    auto count = [&](const QString& sql) { return t.db().scalar(sql).toInt(); };
    QVERIFY(count("select count(*) from Departments") >= 5);
    QVERIFY(count("select count(*) from Staff where isConsultant = 1") >= 5);
    QVERIFY(count("select count(*) from Beds") >= 10);
    QVERIFY(count("select count(*) from GenExpenses") >= 4);
    const int registrations = count("select count(*) from PHistory");
    // At least 14 × 8 = 112 registrations, that is at least eight for each of the fourteen days.
    QVERIFY(registrations >= 14 * 8);
    QCOMPARE(count("select count(distinct RgDate) from PHistory"), 14);
    // The last registration day is the date given with --until.
    QCOMPARE(t.db().scalar("select max(RgDate) from PHistory").toDate(), QDate(2026, 3, 12));
    // At least 2 × 14 × 8 = 224 account rows.
    QVERIFY(count("select count(*) from PAccount") >= 2 * 14 * 8);
    // Every counter's day closed, the next session open.
    for (int counter = 1; counter <= 4; ++counter) {
        // For each of counters 1 to 4: fourteen closed sessions, one a day, and a single open one.
        QCOMPARE(count(QStringLiteral("select count(*) from AccSessions where SecID = %1 and "
                                      "Act = 0").arg(counter)),
                 14);
        QCOMPARE(count(QStringLiteral("select count(*) from AccSessions where SecID = %1 and "
                                      "Act = 1").arg(counter)),
                 1);
    }
    // Debits and credits over the whole ledger must agree to within half a cent.
    QVERIFY(qAbs(t.db().scalar("select sum(DR) - sum(CR) from AccTransactions").toDouble()) <
            0.005);
    QCOMPARE(t.db().scalar("select Valu from Info where SNO = 1").toString(),
             QStringLiteral("City Care Hospital & Research Centre"));

    // A second demonstration would mix two hospitals: refused, nothing changed.
    r = admin({"demo", "--database", db}, "Other\n");
    // makeDemo sees a schema already present and refuses before reading a password, so the
    // registration count stays the same.
    QCOMPARE(r.code, 1);
    QCOMPARE(count("select count(*) from PHistory"), registrations);
}

void TestWardexAdmin::postingRunOnce()
{
    TestDatabase t;
    const QString db = t.connectionText();
    // An invoice whose ledger rows never reached the database.
    t.db().exec("insert into Stock (Code, SNO, Name) values ('AMX', 1, 'Amoxil')");
    const qint64 pid =
        t.db().insertReturning("insert into Patients (PName) values ('Sana') returning PID");
    t.db().exec("insert into InvM (RNDT, Dat, InvTime, PID, Net, UID) values"
                " ('LOSTKEY', '2026-03-14', '10:00:00', ?, 120, 3)",
                {pid});
    Run r = admin({"post", "--database", db}, {});
    QVERIFY2(r.code == 0, qPrintable(r.out));
    // The posting run reports one invoice repaired, and the debits it wrote for LOSTKEY add up to
    // the invoice's net of 120.
    QVERIFY(r.out.contains("Sale invoices given both ledger rows: 1"));
    QCOMPARE(t.db().scalar("select sum(DR) from AccTransactions where RNDT = 'LOSTKEY'").toDouble(),
             120.0);
    // A second run finds nothing to repair and leaves exactly the two rows written by the first.
    r = admin({"post", "--database", db}, {});
    QVERIFY(r.out.contains("Sale invoices given both ledger rows: 0"));
    QCOMPARE(t.db().scalar("select count(*) from AccTransactions where RNDT = 'LOSTKEY'").toInt(),
             2);
}

void TestWardexAdmin::backupAndRestore()
{
    TestDatabase t;
    const QString db = t.connectionText();
    QTemporaryDir dir;
    t.db().exec("insert into Patients (PName) values ('Before the backup')");
    Run r = admin({"backup", "--database", db, "--to", dir.path()}, {});
    QVERIFY2(r.code == 0, qPrintable(r.out));
    // The backup's path is the last line printed, after the "Verified backup" line.
    const QString file = r.out.trimmed().split(QLatin1Char('\n')).last();
    QVERIFY2(QFileInfo(file).isFile() && QFileInfo(file).fileName().startsWith("WDXKRG_Backup("),
             qPrintable(r.out));

    // No folder at all: refused, nothing written.
    r = admin({"backup", "--database", db, "--to", dir.filePath("missing")}, {});
    QVERIFY(r.code != 0);
    QVERIFY2(r.out.contains("Distination Folder does not exist."), qPrintable(r.out));

    t.db().exec("update Patients set PName = 'After the backup'");
    // Any answer but "yes" to the prompt stops the restore with a non-zero status.
    r = admin({"restore", "--database", db, file}, "no\n");
    QVERIFY(r.code != 0);
    QVERIFY(r.out.contains("Nothing was restored."));
    // --yes skips the prompt.
    r = admin({"restore", "--database", db, "--yes", file}, {});
    if (t.engine() == Engine::PostgreSQL) {
        // This test's own connection is still open: a restore waits for everyone to log off.
        QVERIFY(r.code != 0);
        QVERIFY2(r.out.contains("1 other connection"), qPrintable(r.out));
        QCOMPARE(t.db().scalar("select PName from Patients").toString(),
                 QStringLiteral("After the backup"));
        return;
    }
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY(r.out.contains("WDXKRG_BeforeRestore("));
    // The restored name is read through a second connection opened after the restore.
    QCOMPARE(t.openAnother()->scalar("select PName from Patients").toString(),
             QStringLiteral("Before the backup"));
}

WARDEX_TEST_MAIN(TestWardexAdmin)
#include "tst_wardex_admin.moc"
