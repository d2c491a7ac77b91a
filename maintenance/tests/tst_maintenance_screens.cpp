// The emptying and backup screens as a person uses them.

#include "Backup.h"
#include "Emptying.h"
#include "MaintenanceScreens.h"
#include "Prompt.h"
#include "TestDatabase.h"
#include "UserService.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace wdx;
using namespace wdx::test;

class TestMaintenanceScreens : public QObject {
    Q_OBJECT

    ScriptedPrompt prompt;

private slots:
    // Each test gets a fresh ScriptedPrompt, so questions take their answers from its list and
    // every message and question is recorded.
    void init()
    {
        prompt = {};
        Prompt::install(&prompt);
    }
    // The prompt is uninstalled after each test so the next one starts without leftover answers.
    void cleanup() { Prompt::install(nullptr); }

    void emptyingNeedsThePasswordAndTicksDependents()
    {
        TestDatabase t;
        AdminPassword::set(t.db(), QStringLiteral("Secret-42"));
        EmptyDatabaseScreen screen(t.db(), t.session());
        auto* password = screen.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
        auto* clear = screen.findChild<QPushButton*>(QStringLiteral("cmdClear"));
        const QList<QCheckBox*> boxes = screen.boxes();
        QCOMPARE(boxes.size(), 17);
        // Before a correct password, the Clear button and the boxes are disabled.
        QVERIFY(!clear->isEnabled() && !boxes[0]->isEnabled());

        password->setText(QStringLiteral("wrong"));
        screen.login();
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Poassword in invalid."));
        QVERIFY(!boxes[0]->isEnabled());

        // Spaces around the password are ignored, so this one is accepted.
        password->setText(QStringLiteral(" Secret-42 "));
        screen.login();
        QVERIFY(clear->isEnabled() && boxes[16]->isEnabled());

        // Ticking box 10 ticks 11 to 16 and unticking it clears them; ticking one of them alone
        // ticks neither the parent nor its siblings.
        boxes[10]->setChecked(true); // Master Data
        for (int i = 11; i <= 16; ++i)
            QVERIFY(boxes[i]->isChecked());
        boxes[10]->setChecked(false);
        for (int i = 11; i <= 16; ++i)
            QVERIFY(!boxes[i]->isChecked());
        boxes[12]->setChecked(true);
        QVERIFY(!boxes[10]->isChecked() && !boxes[13]->isChecked());
        boxes[12]->setChecked(false);

        // Nothing ticked still empties the scratch tables; No stops before anything.
        t.db().exec(QStringLiteral("INSERT INTO TestAlert (InvNo, PRNO) VALUES (1, '1')"));
        // Answering No stops before any deletion, so the scratch row stays.
        prompt.answers = {false};
        screen.clearSelected();
        QVERIFY(prompt.asked.last().startsWith(
            QStringLiteral("Do you want to delete the selected records?")));
        QCOMPARE(prompt.asked.last(), maintenance::EmptyingQuestion);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT count(*) FROM TestAlert")).toInt(), 1);
        // Answering Yes empties the scratch table even with no box ticked.
        prompt.answers = {true};
        screen.clearSelected();
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Database is now empty."));
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT count(*) FROM TestAlert")).toInt(), 0);
    }

    void backupFromTheScreen()
    {
        TestDatabase t;
        DataBackupScreen screen(t.db(), t.session(), {});
        screen.findChild<QCheckBox*>(QStringLiteral("chkOpen"))->setChecked(false);
        // With no folder stored, the backup stops at the folder check.
        screen.backup(); // no folder chosen yet
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Distination Folder does not exist."));

        QTemporaryDir dir;
        maintenance::setBackupFolder(t.db(), dir.path());
        // Answering No to the question leaves the folder empty.
        prompt.answers = {false};
        screen.backup();
        QCOMPARE(prompt.asked.last(), QStringLiteral("Do you want to backup database?"));
        QVERIFY(QDir(dir.path()).isEmpty());
        prompt.answers = {true};
        screen.backup();
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Data Backup completed successfully."));
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().startsWith(QLatin1String("WDXKRG_Backup(")));
    }

    void queryNeedsTheRight()
    {
        TestDatabase t;
        Session s = t.session();
        // Without right RE on item 12, both the Execute and Restore buttons are disabled.
        s.Rights.set(12, Flag::RE, false);
        DataBackupScreen screen(t.db(), s, {});
        QVERIFY(!screen.findChild<QPushButton*>(QStringLiteral("cmdExecute"))->isEnabled());
        QVERIFY(!screen.findChild<QPushButton*>(QStringLiteral("cmdRestore"))->isEnabled());
    }
};

WARDEX_TEST_MAIN(TestMaintenanceScreens)
#include "tst_maintenance_screens.moc"
