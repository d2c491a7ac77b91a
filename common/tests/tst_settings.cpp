/*
 * Checks the workstation settings files and the database connection chosen from them. Every test
 * builds its own SettingsFiles over a fresh QTemporaryDir, so no file carries over between tests
 * and each test starts with none. The tests cover three things: defaults filled on first start
 * without overwriting existing files, how the Role file decides between server and client, and how
 * connectionFor turns a server name into either the embedded SQLite file or a remote host, port
 * and login.
 */
#include "ConnectionChoice.h"
#include "SettingsFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace wdx;

// Settings files of a workstation and the choice of database they lead to.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void firstStartCreatesDefaults();
    void existingFilesAreKept();
    void role_data();
    void role();
    void roleSwitchWritesTheFile();
    void serverNameChoosesTheEngine_data();
    void serverNameChoosesTheEngine();
    void clientLoginComesFromTheSettingsFile();
    void linesEndingInCarriageReturnAreRead();
};

void TestSettings::firstStartCreatesDefaults()
{
    QTemporaryDir dir;
    SettingsFiles files(dir.path() + "/");
    // The workstation name goes into both Workstation and ServerName, so a fresh install names
    // itself as its server, and connectionFor maps that name to the embedded SQLite engine.
    files.createDefaults("WS-07");
    QCOMPARE(files.readLines(SettingsFile::Workstation), QStringList{"WS-07"});
    QCOMPARE(files.readLines(SettingsFile::ServerName), QStringList{"WS-07"});
    QCOMPARE(files.readLines(SettingsFile::LastUser), (QStringList{"0", "admin"}));
    QCOMPARE(files.readLines(SettingsFile::Role), QStringList{"Server"});
    QCOMPARE(files.readLines(SettingsFile::HospitalLines), (QStringList{"WARDEX", "(..)"}));
    QVERIFY(files.isServerRole());
    // The client login is copied from the installation's defaults, readable by its owner only.
    QCOMPARE(files.readLines(SettingsFile::ClientLogin).value(0), QString("sa"));
    // Masking with the group and other read bits and comparing the result with an empty set checks
    // that neither bit is set; the owner's bits are not checked.
    QCOMPARE(QFile::permissions(files.path(SettingsFile::ClientLogin)) &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
}

void TestSettings::existingFilesAreKept()
{
    QTemporaryDir dir;
    SettingsFiles files(dir.path() + "/");
    // Files written before createDefaults must keep their content, so defaults only fill the files
    // that are missing.
    QVERIFY(files.writeLines(SettingsFile::ServerName, {"dbhost"}));
    QVERIFY(files.writeLines(SettingsFile::LastUser, {"12", "Nadia"}));
    files.createDefaults("WS-07");
    QCOMPARE(files.readLine(SettingsFile::ServerName), QString("dbhost"));
    QCOMPARE(files.readLines(SettingsFile::LastUser), (QStringList{"12", "Nadia"}));
}

// Only the texts PP and Client give a non-server role; an empty line or any other text falls back
// to server.
void TestSettings::role_data()
{
    QTest::addColumn<QStringList>("content");
    QTest::addColumn<bool>("server");
    QTest::newRow("PP") << QStringList{"PP"} << false;
    QTest::newRow("Client") << QStringList{"Client"} << false;
    QTest::newRow("Server") << QStringList{"Server"} << true;
    QTest::newRow("empty line") << QStringList{""} << true;
    QTest::newRow("other text") << QStringList{"Workstation"} << true;
}

void TestSettings::role()
{
    QFETCH(QStringList, content);
    QFETCH(bool, server);
    QTemporaryDir dir;
    SettingsFiles files(dir.path() + "/");
    QVERIFY(files.writeLines(SettingsFile::Role, content));
    QCOMPARE(files.isServerRole(), server);
}

void TestSettings::roleSwitchWritesTheFile()
{
    QTemporaryDir dir;
    SettingsFiles files(dir.path() + "/");
    // writeRole(false) must write Client; after writeRole(true) only isServerRole is checked, not
    // the text written.
    files.writeRole(false);
    QCOMPARE(files.readLine(SettingsFile::Role), QString("Client"));
    QVERIFY(!files.isServerRole());
    files.writeRole(true);
    QVERIFY(files.isServerRole());
}

// The workstation name in any letter case, an empty name, a dot and (local) all select SQLite.
// Anything else is a host, with its port taken from host:port or from a postgresql URI, and 5432
// otherwise.
void TestSettings::serverNameChoosesTheEngine_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("own name") << "WS-07" << true << "" << 5432;
    QTest::newRow("own name other case") << "ws-07" << true << "" << 5432;
    QTest::newRow("empty") << "" << true << "" << 5432;
    QTest::newRow("dot") << "." << true << "" << 5432;
    QTest::newRow("(local)") << "(local)" << true << "" << 5432;
    QTest::newRow("host") << "dbserver" << false << "dbserver" << 5432;
    QTest::newRow("host:port") << "10.0.0.5:5433" << false << "10.0.0.5" << 5433;
    QTest::newRow("uri") << "postgresql://db.local:6000/wardbase" << false << "db.local" << 6000;
}

void TestSettings::serverNameChoosesTheEngine()
{
    QFETCH(QString, server);
    QFETCH(bool, embedded);
    QFETCH(QString, host);
    QFETCH(int, port);
    QTemporaryDir dir;
    SettingsFiles files(dir.path() + "/");
    // The third argument puts the workstation in the server role, and no ClientLogin file exists
    // here, so a remote spec carries no password.
    const ConnectionSpec spec = connectionFor(server, "WS-07", true, files);
    QCOMPARE(spec.engine == Engine::SQLite, embedded);
    if (embedded) {
        QVERIFY(spec.sqliteFile.endsWith("/Wardbase.db"));
    } else {
        QCOMPARE(spec.host, host);
        QCOMPARE(spec.port, port);
        QCOMPARE(spec.database, QString("wardbase"));
        QVERIFY(spec.password.isEmpty()); // the Server role logs on as its own account
    }
}

void TestSettings::clientLoginComesFromTheSettingsFile()
{
    QTemporaryDir dir;
    SettingsFiles files(dir.path() + "/");
    QVERIFY(files.writeLines(SettingsFile::ClientLogin, {"clerk", "s3cret"}));
    // In the client role the user and password come from the first and second lines of the
    // ClientLogin file.
    const ConnectionSpec spec = connectionFor("dbserver", "WS-07", false, files);
    QCOMPARE(spec.user, QString("clerk"));
    QCOMPARE(spec.password, QString("s3cret"));
    // The text from describe() must leave the password out.
    QVERIFY(!spec.describe().contains("s3cret"));
}

void TestSettings::linesEndingInCarriageReturnAreRead()
{
    QTemporaryDir dir;
    SettingsFiles files(dir.path() + "/");
    QDir().mkpath(dir.path() + "/WDX");
    QFile f(files.path(SettingsFile::LastUser));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Raw CRLF bytes are written without going through writeLines. readLines must strip the
    // carriage return too and give two lines, with no trailing empty one.
    f.write("5\r\nAmina\r\n");
    f.close();
    QCOMPARE(files.readLines(SettingsFile::LastUser), (QStringList{"5", "Amina"}));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
