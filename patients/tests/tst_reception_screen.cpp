/*
 * Qt Test cases that drive the registration screen the way a person would, each against a fresh
 * test database. init builds the TestDatabase, then a ReceptionFixture on its connection, and
 * installs a reset ScriptedPrompt so messages and questions are recorded and answered from a
 * script instead of being shown. cleanup undoes this in reverse. The cases cover the default fee
 * lines and refused discounts, the question asked before saving, and a returning patient followed
 * by a past registration that opens read-only.
 */
#include "Prompt.h"
#include "ReceptionFixture.h"
#include "RegistrationScreen.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// The "Registration Form" as a person uses it: messages, the question before saving, the
// commands a loaded registration allows.
class TestReceptionScreen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The database comes first because the fixture is built on its connection.
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<ReceptionFixture>(m_tdb->db());
        // Resetting the prompt gives each test empty shown and asked lists and no scripted
        // answers.
        m_prompt = ScriptedPrompt();
        Prompt::install(&m_prompt);
    }
    void cleanup()
    {
        // Uninstall the prompt first, then drop the fixture before the database it depends on.
        Prompt::install(nullptr);
        m_fx.reset();
        m_tdb.reset();
    }
    void opensWithDefaultFeesAndConsultant();
    void saveAsksAndChecks();
    void returningPatientAndLoadedRegistration();

private:
    template <typename T> T* field(QWidget& w, const char* name)
    {
        // This returns null when no child has that object name and type, and the checks below
        // dereference it directly, so renaming a widget breaks these tests.
        return w.findChild<T*>(QLatin1String(name));
    }
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<ReceptionFixture> m_fx;
    ScriptedPrompt m_prompt;
};

void TestReceptionScreen::opensWithDefaultFeesAndConsultant()
{
    RegistrationScreen s(m_tdb->db(), m_tdb->session());
    QCOMPARE(s.windowTitle(), QStringLiteral("Registration Form"));
    // The first department's first consultant (fee 500) adds the doctor-fee line.
    auto* grid = field<QTableWidget>(s, "feeGrid");
    // There are two standing fee rows, plus the doctor-fee row at index 2.
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->item(2, 0)->text(), QStringLiteral("Doctor Fee"));
    // The doctor fee of 500 plus 150 from the two standing rows gives 650.
    QCOMPARE(field<QLabel>(s, "total")->text(), QStringLiteral("650"));
    QCOMPARE(field<QLineEdit>(s, "prNumber")->text(),
             RegistrationDesk::prNumber(QDate::currentDate(), 1));
    // A discount above the price is refused and the old one comes back.
    grid->item(0, 2)->setText(QStringLiteral("150"));
    // Only the refusal message is expected; no question is asked.
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown.first().text, QStringLiteral("Extra Large Discount."));
    QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("0.00"));
    grid->item(0, 2)->setText(QStringLiteral("40"));
    // The accepted discount of 40 lowers the total from 650 to 610.
    QCOMPARE(field<QLabel>(s, "total")->text(), QStringLiteral("610"));
}

void TestReceptionScreen::saveAsksAndChecks()
{
    RegistrationScreen s(m_tdb->db(), m_tdb->session());
    field<QPushButton>(s, "save")->click();
    QCOMPARE(m_prompt.shown.last().text, QStringLiteral("Enter Patient Name Please."));
    // The empty-name check runs before the save question, so nothing is asked.
    QVERIFY(m_prompt.asked.isEmpty());
    field<QLineEdit>(s, "name")->setText(QStringLiteral("Kashif Mehmood"));
    field<QPushButton>(s, "save")->click(); // answered No
    QCOMPARE(m_prompt.asked.last(), QStringLiteral("Do you want to save this record?"));
    // Declining the question writes no history row.
    QCOMPARE(m_tdb->db().scalar(QStringLiteral("select count(*) from PHistory")).toInt(), 0);
    // The script answers Yes to the next question.
    m_prompt.answers = {true};
    field<QPushButton>(s, "save")->click();
    QCOMPARE(m_tdb->db().scalar(QStringLiteral("select count(*) from PHistory")).toInt(), 1);
    // An address left empty is stored as "..".
    QCOMPARE(m_tdb->db().scalar(QStringLiteral("select Address from Patients")).toString(),
             QStringLiteral(".."));
    QVERIFY(!s.desk().isNew());
    // Once saved, the desk no longer counts as new and deleting becomes possible.
    QVERIFY(field<QPushButton>(s, "delete")->isEnabled());
}

void TestReceptionScreen::returningPatientAndLoadedRegistration()
{
    Session& session = m_tdb->session();
    session.HospitalName = QStringLiteral("City Care Hospital");
    // The visit is created through the desk directly and dated yesterday, so the screen later sees
    // a past registration.
    RegistrationDesk desk(m_tdb->db(), session);
    RegistrationFields f =
        ReceptionFixture::form(desk.ClearAll(), QStringLiteral("Fatima Noor"), 1, m_fx->paid);
    f.date = QDate::currentDate().addDays(-1);
    f.weight = QStringLiteral("58 kg");
    f.bp = QStringLiteral("120/80");
    f.refBy = QStringLiteral("Dr. Tariq");
    f.attName = QStringLiteral("Noor Ahmed");
    f.attRelation = QStringLiteral("Father");
    f.attContact = QStringLiteral("0300-9998887");
    desk.LoadAccount(0);
    desk.chooseConsultant(m_fx->paid);
    // Both desk calls must return a false value; a true one fails the test before the screen is
    // opened.
    QVERIFY(!desk.setDiscount(2, 100));
    QVERIFY(!desk.save(f));

    RegistrationScreen s(m_tdb->db(), session);
    // Enter in "Patient ID:" brings the patient back for a new visit.
    auto* pid = field<QLineEdit>(s, "patientId");
    pid->setText(f.PID);
    QTest::keyClick(pid, Qt::Key_Return);
    QCOMPARE(field<QLineEdit>(s, "name")->text(), QStringLiteral("Fatima Noor"));
    // Recalling a patient starts a new visit rather than editing the old one.
    QVERIFY(s.desk().isNew());
    QVERIFY(field<QPushButton>(s, "save")->isEnabled());

    // Yesterday's registration: shown and printable, nothing else.
    QVERIFY(s.LoadRecord(s.desk().lastSerial()));
    QCOMPARE(field<QLineEdit>(s, "prNumber")->text(), f.PRNO);
    QVERIFY(!field<QPushButton>(s, "save")->isEnabled());
    QVERIFY(!field<QPushButton>(s, "delete")->isEnabled());
    QVERIFY(field<QPushButton>(s, "print")->isEnabled());
    auto* grid = field<QTableWidget>(s, "feeGrid");
    QVERIFY(!(grid->item(2, 2)->flags() & Qt::ItemIsEditable));
    // The doctor-fee row shows the amount after the 100 discount set through setDiscount(2, 100).
    QCOMPARE(grid->item(2, 3)->text(), QStringLiteral("400.00"));
    QVERIFY(!field<QComboBox>(s, "department")->isEnabled());

    // A screenshot is taken only when this variable names a directory; the engine name in the file
    // keeps runs on different engines from overwriting each other.
    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        s.resize(1280, 820);
        s.show();
        // Waiting for exposure makes sure the grab contains a painted window.
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        s.grab().save(dir + QStringLiteral("/registration-form-") + engineName(m_tdb->engine()) +
                      QStringLiteral(".png"));
    }
}

WARDEX_TEST_MAIN(TestReceptionScreen)
#include "tst_reception_screen.moc"
