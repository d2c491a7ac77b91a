#include "Database.h"
#include "Session.h"
#include "TestDatabase.h"
#include "UserService.h"

#include <QApplication>
#include <QProcess>

using namespace wdx;
using namespace wdx::test;

// The command-line tool against a fresh database of this pass's engine.
class TestWardexAdmin : public QObject {
    Q_OBJECT
private slots:
    void initThenResetPasswords();
    void refusesBadInput_data();
    void refusesBadInput();
};

namespace {

struct Run {
    int code = -1;
    QString out;
};

QString databaseText(const TestDatabase& t)
{
    if (t.engine() == Engine::SQLite)
        return t.spec().sqliteFile;
    QString uri = qEnvironmentVariable("WARDEX_TEST_PG");
    uri += uri.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?");
    return uri + QStringLiteral("schema=") + t.spec().schema;
}

Run admin(const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start(QStringLiteral(WARDEX_ADMIN_PROGRAM), args);
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

} // namespace

void TestWardexAdmin::initThenResetPasswords()
{
    TestDatabase t(false);
    const QString db = databaseText(t);
    Run r = admin({"init", "--database", db}, "First-Secret\n");
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY(!r.out.contains("First-Secret"));

    Session s;
    QVERIFY(UserService::CheckUser(t.db(), s, "0", "admin", "First-Secret"));
    QVERIFY(AdminPassword::check(t.db(), "First-Secret"));
    QVERIFY(s.Rights.has(12, Flag::RI));

    // A second init would replace the passwords of a database in use.
    r = admin({"init", "--database", db}, "Other\n");
    QCOMPARE(r.code, 1);
    QVERIFY(UserService::CheckUser(t.db(), s, "0", "admin", "First-Secret"));

    r = admin({"reset-admin-password", "--database", db}, "Admin-2\n");
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY(AdminPassword::check(t.db(), "Admin-2"));
    QVERIFY(UserService::CheckUser(t.db(), s, "0", "admin", "First-Secret"));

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
    QTest::newRow("no command") << QStringList{} << QByteArray() << 2;
    QTest::newRow("no database") << QStringList{"init"} << QByteArray("pw\n") << 2;
    QTest::newRow("empty password")
        << QStringList{"init", "--database", "@"} << QByteArray("\n") << 1;
    QTest::newRow("blank at the end")
        << QStringList{"init", "--database", "@"} << QByteArray("pw \n") << 1;
    QTest::newRow("unknown user") << QStringList{"reset-user-password", "--database", "@", "99"}
                                  << QByteArray("pw\n") << 1;
}

void TestWardexAdmin::refusesBadInput()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    TestDatabase t(false);
    args.replaceInStrings(QStringLiteral("@"), databaseText(t));
    const Run r = admin(args, input);
    QCOMPARE(r.code, code);
    // Nothing was created by a refused init.
    QVERIFY(!t.db().tableExists("Users"));
}

WARDEX_TEST_MAIN(TestWardexAdmin)
#include "tst_wardex_admin.moc"
