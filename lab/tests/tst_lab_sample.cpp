/*
 * Tests the lab sample desk and its screen against a fresh test database for each test. init
 * builds a TestDatabase and a LabFixture on it, then registers one patient for today and keeps
 * that PR number. Each test drives LabSampleDesk or LabSampleScreen through lookUp, load, save,
 * edit, remove and ClearAll, then checks the LabSample table by counting or reading rows.
 * oldRegistration is data-driven over the registration's age and admission state to check which
 * registrations are locked. twoDesksSavingAtOnce runs two desks on separate connections at the
 * same time.
 */
#include "Format.h"
#include "LabExtra.h"
#include "LabFixture.h"
#include "LabSampleScreen.h"
#include "Prompt.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// "Lab Sample": samples collected under a loaded registration; old registrations of patients
// not admitted are shown but not changed.
class TestLabSample : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The fixture is built on this database, so the database must exist first.
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<LabFixture>(db());
        // m_today is the PR number that most tests load or look up.
        m_today = m_fx->registrationPrNo(db(), QStringLiteral("Rukhsana Akhtar"));
    }
    void cleanup()
    {
        // Objects are released in reverse order of creation, so the fixture goes before the
        // database it was built on.
        m_fx.reset();
        m_tdb.reset();
    }
    void lookUpByPrNumberOrName();
    void saveInsertsAndEditRewritesOnlyThatRow();
    void saveChecks();
    void oldRegistration_data();
    void oldRegistration();
    void twoDesksSavingAtOnce();
    void screenFindsSavesAndEdits();

private:
    Database& db() { return m_tdb->db(); }
    // Counts every LabSample row, whoever it belongs to. Tests compare this count before and after
    // an action to prove whether a row was inserted, updated in place or deleted.
    qint64 samples()
    {
        return db().scalar(QStringLiteral("select count(*) from LabSample")).toLongLong();
    }

    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<LabFixture> m_fx;
    QString m_today;
};

void TestLabSample::lookUpByPrNumberOrName()
{
    // This registration shares a name fragment with today's, so a name search below finds both.
    const QString other = m_fx->registrationPrNo(db(), QStringLiteral("Rukhsana Bibi"));
    // This unrelated registration must not match either search.
    m_fx->registrationPrNo(db(), QStringLiteral("Imran Khan"));
    LabSampleDesk desk(db(), m_tdb->session());
    // An exact PR number yields one registration with patient, doctor, department and registration
    // date filled in.
    QList<SampleRegistration> found = desk.lookUp(m_today);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().PName, QStringLiteral("Rukhsana Akhtar"));
    QCOMPARE(found.first().EmpName, QStringLiteral("Dr. Amina Qureshi"));
    QCOMPARE(found.first().DepName, QStringLiteral("Medicine"));
    QCOMPARE(found.first().RgDate, QDate::currentDate());

    // A lowercase fragment still matches both names, so the search ignores case.
    found = desk.lookUp(QStringLiteral("rukhsana"));
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.first().PRNO, other); // newest first
    QCOMPARE(desk.lookUp(QStringLiteral("Nobody Here")).size(), 0);
    // A query of only spaces returns nothing rather than every registration.
    QCOMPARE(desk.lookUp(QStringLiteral("  ")).size(), 0);

    // A PR number with no registration fails to load and leaves registration() empty.
    QVERIFY(!desk.load(QStringLiteral("209901-00001")));
    QVERIFY(!desk.registration());
    QVERIFY(desk.load(m_today));
    QCOMPARE(desk.registration()->PRNO, m_today);
}

// A new sample is always a new row; only "Edit" rewrites, and only the row it loaded.
void TestLabSample::saveInsertsAndEditRewritesOnlyThatRow()
{
    const QString other = m_fx->registrationPrNo(db(), QStringLiteral("Other Patient"));
    LabSampleDesk desk(db(), m_tdb->session());
    QVERIFY(desk.load(other));
    // The out-pointer receives the ID of the row the save inserted.
    qint64 otherId = 0;
    QCOMPARE(desk.save(QStringLiteral("Urine"), {}, &otherId).text,
             QStringLiteral("Record Saved."));

    // ClearAll returns the next ID, one past the last inserted row. For example, if the Urine row
    // got ID 1, ClearAll returns 2.
    QCOMPARE(desk.ClearAll(), otherId + 1);
    QVERIFY(desk.load(m_today));
    qint64 first = 0, second = 0;
    // Surrounding spaces are trimmed: the stored value checked below is "Blood (EDTA)".
    const Problem saved = desk.save(QStringLiteral(" Blood (EDTA) "), {}, &first);
    QCOMPARE(saved.title, QStringLiteral("Saved"));
    QCOMPARE(saved.icon, Problem::Icon::Information);
    QVERIFY(desk.save(QStringLiteral("Blood (EDTA)"), QStringLiteral("2nd tube"), &second).icon ==
            Problem::Icon::Information);
    // Saving the same sample twice makes two rows with rising IDs. Together with the other
    // patient's row, that gives 3.
    QVERIFY(second > first);
    QCOMPARE(samples(), 3);
    QSqlQuery q = db().exec(
        QStringLiteral("select Sample, Remarks, SDate, STime from LabSample where ID = ?"),
        {first});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Blood (EDTA)"));
    // Empty remarks are stored as "..".
    QCOMPARE(q.value(1).toString(), QStringLiteral(".."));
    QCOMPARE(dateTimeOf(q.value(2)).date(), QDate::currentDate());
    // STime is stored as 8-character text, the length of hh:mm:ss.
    QCOMPARE(q.value(3).toString().size(), 8);

    QString sample, remarks;
    // edit fills sample and remarks through the references and puts the desk in edit mode. The
    // next save then updates row first instead of inserting.
    QVERIFY(desk.edit(first, sample, remarks));
    QCOMPARE(sample, QStringLiteral("Blood (EDTA)"));
    QVERIFY(desk.isEditing());
    QCOMPARE(desk.save(QStringLiteral("Serum"), QStringLiteral("haemolysed"), nullptr).text,
             QStringLiteral("Record Saved."));
    // An unchanged count proves the save updated in place.
    QCOMPARE(samples(), 3);
    QCOMPARE(db().scalar(QStringLiteral("select Sample from LabSample where ID = ?"), {first})
                 .toString(),
             QStringLiteral("Serum"));
    // Rows other than the edited one keep their values.
    QCOMPARE(db().scalar(QStringLiteral("select Sample from LabSample where ID = ?"), {otherId})
                 .toString(),
             QStringLiteral("Urine"));
    QCOMPARE(db().scalar(QStringLiteral("select Remarks from LabSample where ID = ?"), {second})
                 .toString(),
             QStringLiteral("2nd tube"));

    // After "Clear" the next save is a new row again.
    desk.ClearAll();
    // ClearAll leaves edit mode, so the save below inserts.
    QVERIFY(!desk.isEditing());
    desk.save(QStringLiteral("Swab"), {});
    QCOMPARE(samples(), 4);

    // remove returns something falsy on success, as the count falling to 3 shows.
    QVERIFY(!desk.remove(second));
    QCOMPARE(samples(), 3);
    // Deleting works within the loaded registration only.
    QVERIFY(!desk.remove(otherId));
    // A row of another registration is neither deleted nor counted away.
    QCOMPARE(samples(), 3);
}

void TestLabSample::saveChecks()
{
    LabSampleDesk desk(db(), m_tdb->session());
    // Without a loaded registration nothing is stored, whatever "PR No:" shows.
    Problem p = desk.save(QStringLiteral("Blood"), {});
    // With no registration loaded, save reports a Critical problem and writes nothing.
    QCOMPARE(p.icon, Problem::Icon::Critical);
    QCOMPARE(samples(), 0);
    // An empty PR number does not load.
    QVERIFY(!desk.load(QString()));
    QCOMPARE(desk.save(QStringLiteral("Blood"), {}).icon, Problem::Icon::Critical);
    QCOMPARE(samples(), 0);

    QVERIFY(desk.load(m_today));
    // A sample of only spaces is rejected even when remarks are given. The Problem carries the
    // title, the text and the field it concerns.
    p = desk.save(QStringLiteral("   "), QStringLiteral("x"));
    QCOMPARE(p.text, QStringLiteral("Enter Sample / Specimine collected plesase."));
    QCOMPARE(p.title, QStringLiteral("Sample"));
    QCOMPARE(p.field, QStringLiteral("Sample"));
    QCOMPARE(samples(), 0);

    // Clearing the RSav right in slot 6 makes canSave false and save refuse, even with a
    // registration loaded.
    m_tdb->session().Rights.set(6, Flag::RSav, false);
    QVERIFY(!desk.canSave());
    QCOMPARE(desk.save(QStringLiteral("Blood"), {}).text,
             QStringLiteral("Permission not granted."));
    QCOMPARE(samples(), 0);
}

void TestLabSample::oldRegistration_data()
{
    // Each row gives the registration's age in days, the Admitted value written to PHistory, and
    // whether the desk should be locked. Today's registration, and one with Admitted 1 even after
    // a week, stay open; an earlier one with Admitted 0 or 2 is locked.
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<int>("admitted");
    QTest::addColumn<bool>("locked");
    QTest::newRow("today") << 0 << 0 << false;
    QTest::newRow("yesterday, not admitted") << 1 << 0 << true;
    QTest::newRow("yesterday, discharged") << 1 << 2 << true;
    QTest::newRow("last week, admitted") << 7 << 1 << false;
}

void TestLabSample::oldRegistration()
{
    QFETCH(int, daysAgo);
    QFETCH(int, admitted);
    QFETCH(bool, locked);
    // The registration is dated daysAgo days back.
    const QString pr = m_fx->registrationPrNo(db(), QStringLiteral("Earlier Visit"),
                                              QDate::currentDate().addDays(-daysAgo));
    db().exec(QStringLiteral("update PHistory set Admitted = ? where PRNO = ?"), {admitted, pr});
    // A sample row is inserted directly by SQL, bypassing the desk, so there is a row to list and
    // try to delete even when locked.
    db().exec(QStringLiteral("insert into LabSample (PRNO, SDate, STime, Sample, Remarks) values "
                             "(?, ?, '08:00:00', 'Blood', '..')"),
              {pr, QDate::currentDate().addDays(-daysAgo)});
    // max(ID) is the row just inserted; the count of 1 checked in the locked case shows it is the
    // only one.
    const qint64 id = db().scalar(QStringLiteral("select max(ID) from LabSample")).toLongLong();

    LabSampleDesk desk(db(), m_tdb->session());
    QVERIFY(desk.load(pr)); // it can always be looked at
    // samplesQuery is static and gives SQL plus parameters. It still lists the sample when the
    // registration is locked.
    const ListQuery list = LabSampleDesk::samplesQuery(pr);
    QVERIFY(db().exec(list.sql, list.params).next());
    QCOMPARE(desk.isLocked(), locked);
    QCOMPARE(desk.canSave(), !locked);
    QCOMPARE(desk.canDelete(), !locked);
    QCOMPARE(desk.canEdit(), !locked);
    const Problem p = desk.save(QStringLiteral("Urine"), {});
    QCOMPARE(p.icon == Problem::Icon::Information, !locked);
    // A locked desk adds no row; an open one adds the Urine row.
    QCOMPARE(samples(), locked ? 1 : 2);
    // remove returns a truthy problem only when locked; otherwise the row goes.
    QCOMPARE(bool(desk.remove(id)), locked);
}

void TestLabSample::twoDesksSavingAtOnce()
{
    // Each worker copies this session and points MainConnection at its own connection, so the two
    // desks share no connection.
    Session base = m_tdb->session();
    const QString pr = m_today;
    QList<qint64> ids{0, 0};
    // runTogether runs the lambda concurrently for i = 0 and 1, each with its own Database. It
    // returns one string per worker, empty when that worker threw nothing. Each worker writes only
    // its own slot of ids.
    const QStringList errors = m_tdb->runTogether(2, [&](int i, Database& conn) {
        Session s = base;
        s.MainConnection = &conn;
        LabSampleDesk desk(conn, s);
        // Failures are thrown as DbError so they show up in the returned list.
        if (!desk.load(pr))
            throw DbError(QStringLiteral("not loaded"));
        desk.ClearAll();
        const Problem p = desk.save(QStringLiteral("Sample %1").arg(i), {}, &ids[i]);
        if (p.icon != Problem::Icon::Information)
            throw DbError(p.text);
    });
    QCOMPARE(errors, (QStringList{QString(), QString()}));
    QCOMPARE(samples(), 2);
    // Distinct IDs show that neither concurrent save overwrote the other.
    QVERIFY(ids[0] != ids[1]);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(db().scalar(QStringLiteral("select Sample from LabSample where ID = ?"), {ids[i]})
                     .toString(),
                 QStringLiteral("Sample %1").arg(i));
}

// A name that fits several registrations lists them; Enter there loads one. "Save" adds a row,
// "Edit" then rewrites the selected one.
void TestLabSample::screenFindsSavesAndEdits()
{
    // ScriptedPrompt records shown messages instead of opening dialogs. It is uninstalled at the
    // end because it is a local.
    ScriptedPrompt prompt;
    Prompt::install(&prompt);
    // A second registration with a shared name makes lookUp show the search list instead of
    // loading directly.
    m_fx->registration(db(), QStringLiteral("Rukhsana Bibi"));
    LabSampleScreen screen(db(), m_tdb->session());
    screen.prNoBox()->setText(QStringLiteral("Rukhsana"));
    screen.lookUp();
    QTableWidget* found = screen.searchList();
    QVERIFY(found->isVisibleTo(&screen));
    QCOMPARE(found->rowCount(), 2);
    // The list's order is not relied on; the row is chosen by the PR number in column 0.
    const int row = found->item(0, 0)->text() == m_today ? 0 : 1;
    found->setCurrentCell(row, 0);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return in the list loads that registration, hides the list and puts its PR number in the
    // box.
    QApplication::sendEvent(found, &enter);
    QVERIFY(!found->isVisibleTo(&screen));
    QCOMPARE(screen.prNoBox()->text(), m_today);
    QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("PatientName"))->text(),
             QStringLiteral("Rukhsana Akhtar"));

    screen.findChild<QLineEdit*>(QStringLiteral("Sample"))->setText(QStringLiteral("Blood"));
    screen.save();
    QCOMPARE(prompt.shown.last().text, QStringLiteral("Record Saved."));
    screen.findChild<QLineEdit*>(QStringLiteral("Sample"))->setText(QStringLiteral("Urine"));
    screen.save();
    // Two saves without Edit give two rows.
    QCOMPARE(samples(), 2);
    QTableView* list = screen.samplesList();
    QCOMPARE(list->model()->rowCount(), 2);
    // The first listed row is the earlier Blood sample, as the check after edit shows.
    list->selectRow(0);
    screen.edit();
    QCOMPARE(screen.findChild<QLineEdit*>(QStringLiteral("Sample"))->text(),
             QStringLiteral("Blood"));
    screen.findChild<QLineEdit*>(QStringLiteral("Sample"))->setText(QStringLiteral("Serum"));
    screen.save();
    // The count stays 2 because the save after edit rewrote the selected row.
    QCOMPARE(samples(), 2);
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from LabSample where Sample = 'Serum'"))
                 .toInt(),
             1);
    // Without this, later code would keep a pointer to the destroyed local prompt.
    Prompt::install(nullptr);
}

// Builds the test executable's main for this class.
WARDEX_TEST_MAIN(TestLabSample)
#include "tst_lab_sample.moc"
