/*
 * Tests the consultant's desk logic (ConsultationDesk), its widget page (ConsultantScreen) and the
 * prescription code lists (PrescriptionSettings and its screen) against a fresh test database for
 * each test. init builds a TestDatabase and then a ReceptionFixture on it, and cleanup releases
 * them in reverse order. The helpers insert a patient and a PHistory registration with plain SQL,
 * find that registration in the desk's own listing by PR number, and read one stored PHistory
 * column back, so each test can check exactly what the desk wrote. Tests that go through widgets
 * install a ScriptedPrompt to capture messages and answer questions, and uninstall it before
 * returning.
 */
#include "Config.h"
#include "ConsultantScreen.h"
#include "Consultation.h"
#include "PrescriptionSettingScreen.h"
#include "Prompt.h"
#include "ReceptionFixture.h"
#include "ReportOutput.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// The consultant's page: whose patients are listed, the entries appended to the texts, the
// one-statement save and the slip; the prescription code lists.
class TestConsultation : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test: the fixture is built on db(), so the database must exist first.
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<ReceptionFixture>(db());
    }
    void cleanup()
    {
        // The fixture goes before the database it was built on.
        m_fx.reset();
        m_tdb.reset();
    }
    void patientList_data();
    void patientList();
    void entriesBuildTheTexts();
    void saveStoresTheTextsAsTyped();
    void saveWithoutChosenPatientWritesNothing();
    void rights_data();
    void rights();
    void medicinePickList();
    void slipPrintsHistoryAndPrescription();
    void codeListSaveKeepsSerialOfExistingCode();
    void codeListChecks_data();
    void codeListChecks();
    void codeListNewEntriesAtOnce();
    void pageEntriesLockTheListUntilSave();
    void prescriptionSettingScreen();

private:
    // Connection of the current test database; valid only between init and cleanup.
    Database& db() { return m_tdb->db(); }
    // A registration of `day` for consultant `eid` in department `dep`; its PR number.
    QString registration(const QString& name, qint64 eid, const QVariant& dep, QDate day)
    {
        // The patient row comes first because the registration refers to its PID; RDate takes the
        // given day, so past registrations can be made too.
        const qint64 pid = db().insertReturning(
            QStringLiteral("insert into Patients (RDate, PName, Gender) values (?, ?, 'Male') "
                           "returning PID"),
            {day, name});
        // m_serial is not reset in init, so serials keep rising across the tests of one run and no
        // two registrations made by this object share one; the PR number is derived from the day
        // and this serial.
        const int serial = ++m_serial;
        const QString pr = RegistrationDesk::prNumber(day, serial);
        // Time, age and BP are fixed; EID and DepID come from the caller, and a null dep leaves
        // the registration without a department.
        db().exec(QStringLiteral("insert into PHistory (Mont, MSNO, PRNO, RgDate, RTime, PID, "
                                 "EID, DepID, Age, BP) values (?, ?, ?, ?, '09:40:00', ?, ?, ?, "
                                 "'41', '130/85')"),
                  {RegistrationDesk::monthText(day), serial, pr, day, pid, eid, dep});
        return pr;
    }
    QString today(const QString& name)
    {
        // The usual case: today's registration for the paid consultant in the medicine department.
        return registration(name, m_fx->paid.eid, m_fx->medicine, QDate::currentDate());
    }
    ConsultationPatient row(ConsultationDesk& desk, const QString& prNo)
    {
        // Looks the registration up through the desk's own "All" listing for today, so the row
        // carries exactly what the desk fills in; a registration not listed today gives a
        // default-constructed ConsultationPatient.
        for (const ConsultationPatient& p :
             desk.patients(QDate::currentDate(), QStringLiteral("0      All"))) {
            if (p.PRNO == prNo)
                return p;
        }
        return {};
    }
    QVariant stored(const QString& column, const QString& prNo)
    {
        // column is pasted into the SQL text, so it must be a literal column name; only the PR
        // number is bound.
        return db().scalar(QStringLiteral("select %1 from PHistory where PRNO = ?").arg(column),
                           {prNo});
    }

    // Rebuilt by init and released by cleanup for each test.
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<ReceptionFixture> m_fx;
    // Running serial for registration(); see the note there.
    int m_serial = 0;
};

void TestConsultation::patientList_data()
{
    // Each row gives the stored SeePat choice and the patient names the desk must list, in order.
    QTest::addColumn<QString>("seePat"); // "%1" stands for the paid consultant's number
    QTest::addColumn<QStringList>("names");
    // "None" lets the user see no consultant, so nothing is listed.
    QTest::newRow("none") << QStringLiteral("-1      None") << QStringList{};
    // "All" lists today's registrations of every consultant, newest first; the past one and the
    // one without a department are left out.
    QTest::newRow("all") << QStringLiteral("0      All")
                         << QStringList{QStringLiteral("Third"), QStringLiteral("Second"),
                                        QStringLiteral("First")};
    // Only the paid consultant: the surgeon's "Second" drops out.
    QTest::newRow("one consultant")
        << QStringLiteral("%1      Dr. Amina Qureshi")
        << QStringList{QStringLiteral("Third"), QStringLiteral("First")};
}

// The day's registrations, newest first, of the consultants the user may see. Yesterday's, and
// one whose department row is gone, are never listed.
void TestConsultation::patientList()
{
    QFETCH(QString, seePat);
    QFETCH(QStringList, names);
    if (seePat.contains(QLatin1String("%1")))
        seePat = seePat.arg(m_fx->paid.eid, -5);
    // Insertion order sets "newest first": First, then Second for the surgeon, then the two that
    // must be excluded, Third last.
    today(QStringLiteral("First"));
    registration(QStringLiteral("Second"), m_fx->surgeon.eid, m_fx->surgery, QDate::currentDate());
    registration(QStringLiteral("Yesterday"), m_fx->paid.eid, m_fx->medicine,
                 QDate::currentDate().addDays(-1));
    registration(QStringLiteral("No Department"), m_fx->paid.eid,
                 QVariant(QMetaType(QMetaType::Int)), QDate::currentDate());
    today(QStringLiteral("Third"));
    // The choice is written before the desk is made; consultantText then reads it back unchanged.
    db().exec(QStringLiteral("update Users set SeePat = ? where UID = 0"), {seePat});

    ConsultationDesk desk(db(), m_tdb->session());
    QCOMPARE(desk.consultantText(), seePat);
    // The list is asked for with the same text that was stored.
    const QList<ConsultationPatient> list = desk.patients(QDate::currentDate(), seePat);
    QStringList shown;
    for (const ConsultationPatient& p : list)
        shown << p.PName;
    QCOMPARE(shown, names);
    // With an empty list no patient counts as selected, so every entry field stays locked.
    if (list.isEmpty()) {
        // patientSelected takes the row count; with zero rows it reports no selection.
        const bool selected = desk.patientSelected(int(list.size()));
        QVERIFY(!selected);
        QVERIFY(!desk.historyEditable(selected));
        QVERIFY(!desk.testsEditable(selected));
        QVERIFY(!desk.prescriptionEditable(selected));
        QVERIFY(!desk.diagnosticsEnabled(selected));
    }
}

void TestConsultation::entriesBuildTheTexts()
{
    // Each prescription entry is the name, a run of spaces, the timing in "( … )" and CR LF, added
    // to the end of the text so far.
    QString rx = ConsultationDesk::appendPrescription({}, QStringLiteral("Tab. Panadol 500mg"),
                                                      QStringLiteral("1+1+1"));
    rx = ConsultationDesk::appendPrescription(rx, QStringLiteral("Syp. Amoxil"),
                                              QStringLiteral("Twice a day"));
    QCOMPARE(rx, QStringLiteral("Tab. Panadol 500mg       ( 1+1+1 )\r\n"
                                "Syp. Amoxil       ( Twice a day )\r\n"));
    // A history entry is followed by a blank line, that is two CR LFs.
    QString history = ConsultationDesk::appendHistory({}, QStringLiteral("Fever"));
    history = ConsultationDesk::appendHistory(history, QStringLiteral("Cough"));
    QCOMPARE(history, QStringLiteral("Fever\r\n\r\nCough\r\n\r\n"));
    // An advice entry gets just one CR LF.
    QCOMPARE(ConsultationDesk::appendAdvice(QStringLiteral("Rest\r\n"), QStringLiteral("Fluids")),
             QStringLiteral("Rest\r\nFluids\r\n"));

    // The saved prescription is those two lines (trailing line break trimmed).
    const QString pr = today(QStringLiteral("Rx Patient"));
    ConsultationDesk desk(db(), m_tdb->session());
    // save writes to the registration given to choose, so choose comes first.
    desk.choose(row(desk, pr));
    // The text fields are, in order, history, medicine, advice and tests.
    QCOMPARE(desk.save({history, rx, {}, {}}).text, QStringLiteral("Saved Successfully"));
    // The stored prescription loses only the final CR LF.
    QCOMPARE(stored(QStringLiteral("Medicine"), pr).toString(),
             QStringLiteral("Tab. Panadol 500mg       ( 1+1+1 )\r\n"
                            "Syp. Amoxil       ( Twice a day )"));
}

// Texts come back exactly as typed; an empty advice or lab-proposals text keeps the stored one,
// an empty history or prescription is stored empty.
void TestConsultation::saveStoresTheTextsAsTyped()
{
    // An apostrophe in the name, and a second registration to show the save touches only the
    // chosen one.
    const QString pr = today(QStringLiteral("O'Brien"));
    const QString other = today(QStringLiteral("Neighbour"));
    ConsultationDesk desk(db(), m_tdb->session());
    // choose returns the stored texts, all empty for a fresh registration.
    const ConsultationTexts none = desk.choose(row(desk, pr));
    QVERIFY(none.history.isEmpty() && none.advice.isEmpty());
    // The selected line combines the PR number, the name and the department name.
    QCOMPARE(desk.selectedLine(), QStringLiteral("PRNO : ") + pr +
                                      QStringLiteral("    Patient Name : O'Brien   OPD : ") +
                                      QStringLiteral("Medicine"));

    // Quotes, a semicolon, a double dash and apostrophes must all come back unaltered.
    const ConsultationTexts typed{QStringLiteral("Patient's pain; \"sharp\"\r\nsince Monday -- '"),
                                  QStringLiteral("Tab. X       ( 1+0+1 )"),
                                  QStringLiteral("Don't lift weights\r\nWalk daily"),
                                  QStringLiteral("CBC, LFT's")};
    const Problem saved = desk.save(typed);
    QCOMPARE(saved.text, QStringLiteral("Saved Successfully"));
    QCOMPARE(saved.title, QStringLiteral("Saved"));
    QCOMPARE(saved.icon, Problem::Icon::Information);
    const ConsultationTexts back = desk.choose(row(desk, pr));
    QCOMPARE(back.history, typed.history);
    QCOMPARE(back.medicine, typed.medicine);
    QCOMPARE(back.advice, typed.advice);
    QCOMPARE(back.tests, typed.tests);
    // The other registration's History stays NULL.
    QVERIFY(stored(QStringLiteral("History"), other).isNull());

    // Empty history and prescription, blank-only advice and empty tests: the first two are stored
    // empty while advice and tests keep their stored values, so blank-only advice counts as empty.
    QCOMPARE(desk.save({{}, {}, QStringLiteral("   "), {}}).text,
             QStringLiteral("Saved Successfully"));
    const ConsultationTexts kept = desk.choose(row(desk, pr));
    QCOMPARE(kept.history, QString());
    QCOMPARE(kept.medicine, QString());
    QCOMPARE(kept.advice, typed.advice);
    QCOMPARE(kept.tests, typed.tests);
}

void TestConsultation::saveWithoutChosenPatientWritesNothing()
{
    const QString pr = today(QStringLiteral("Chosen Before"));
    ConsultationDesk desk(db(), m_tdb->session());
    desk.choose(row(desk, pr));
    QCOMPARE(desk.save({QStringLiteral("first"), {}, {}, {}}).icon, Problem::Icon::Information);
    // ClearAll resets the PR number to "0" but leaves the selected line as it was.
    desk.ClearAll();
    QCOMPARE(desk.prNo(), QStringLiteral("0"));
    QVERIFY(!desk.selectedLine().isEmpty()); // the line still shows the patient
    // With no chosen registration the save returns a problem that is not informational, and
    // History keeps "first".
    const Problem p = desk.save({QStringLiteral("written after clear"), {}, {}, {}});
    QVERIFY(p.icon != Problem::Icon::Information);
    QVERIFY(p.text != QStringLiteral("Saved Successfully"));
    QCOMPARE(stored(QStringLiteral("History"), pr).toString(), QStringLiteral("first"));
    // No slip can be made once nothing is chosen.
    QVERIFY(!desk.slip());

    // A registration removed meanwhile is not reported as saved either.
    desk.choose(row(desk, pr));
    // The row vanishes after choose; the save then reports Critical rather than success.
    db().exec(QStringLiteral("delete from PHistory where PRNO = ?"), {pr});
    QCOMPARE(desk.save({QStringLiteral("gone"), {}, {}, {}}).icon, Problem::Icon::Critical);
}

void TestConsultation::rights_data()
{
    // Each row gives the granted flags, whether a patient is selected, and the expected states in
    // the order named below.
    QTest::addColumn<QList<int>>("flags");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QList<bool>>("open"); // history, tests, prescription, diagnostics, save
    // Flags are kept as ints in the data table and cast back to Flag in rights().
    const int RA = int(Flag::RA), RB = int(Flag::RB), RC = int(Flag::RC), RD = int(Flag::RD),
              RSav = int(Flag::RSav);
    QTest::newRow("all, selected")
        << QList<int>{RA, RB, RC, RD, RSav} << true << QList<bool>{true, true, true, true, true};
    // RSav alone decides canSave; the four editors also need a selected patient.
    QTest::newRow("all, none selected") << QList<int>{RA, RB, RC, RD, RSav} << false
                                        << QList<bool>{false, false, false, false, true};
    // Without the prescription right the timings and advice lists stay locked as well.
    QTest::newRow("history only") << QList<int>{RA} << true
                                  << QList<bool>{true, false, false, false, false};
    // RD alone opens only the prescription editor.
    QTest::newRow("prescription only")
        << QList<int>{RD} << true << QList<bool>{false, false, true, false, false};
}

void TestConsultation::rights()
{
    QFETCH(QList<int>, flags);
    QFETCH(bool, selected);
    QFETCH(QList<bool>, open);
    Session& s = m_tdb->session();
    // All rights are cleared first, so only the listed consultation flags are granted.
    s.Rights.clear();
    for (int f : flags)
        s.Rights.set(ConsultationRights, static_cast<Flag>(f), true);
    ConsultationDesk desk(db(), s);
    QCOMPARE(desk.historyEditable(selected), open[0]);
    QCOMPARE(desk.testsEditable(selected), open[1]);
    QCOMPARE(desk.prescriptionEditable(selected), open[2]);
    QCOMPARE(desk.diagnosticsEnabled(selected), open[3]);
    QCOMPARE(desk.canSave(), open[4]);
    // Without the save right a save on a chosen patient returns the permission message and leaves
    // History NULL.
    if (!desk.canSave()) {
        const QString pr = today(QStringLiteral("No Right"));
        desk.choose(row(desk, pr));
        QCOMPARE(desk.save({QStringLiteral("x"), {}, {}, {}}).text,
                 QStringLiteral("Permission not granted."));
        QVERIFY(stored(QStringLiteral("History"), pr).isNull());
    }
}

// The pick list comes from the medicines list, or from pharmacy stock when the medicine source
// is 1; "Medicine:" always takes the name from the medicines list.
void TestConsultation::medicinePickList()
{
    // Medicine codes and names; two of them start with "PAN".
    db().exec(QStringLiteral("insert into Medicines (SNO, Code, ItemName) values "
                             "(1, 'PAN', 'Tab. Panadol'), (2, 'AMX', 'Cap. Amoxil'), "
                             "(3, 'PANX', 'Tab. Panadol Extra')"));
    // Stock uses its own codes, so a match here can be told apart from the medicines list.
    db().exec(QStringLiteral("insert into Stock (Code, SNO, Name) values ('S-PAN', 1, "
                             "'Panadol Syrup'), ('S-BRU', 2, 'Brufen')"));
    ConsultationDesk desk(db(), m_tdb->session());
    // Runs the desk's search query and collects column 1, the code, of each row.
    auto codes = [&](const QString& typed) {
        const ListQuery q = desk.medicineSearch(typed);
        QSqlQuery r = db().exec(q.sql, q.params);
        QStringList out;
        while (r.next())
            out << r.value(1).toString();
        return out;
    };
    // Source 2 searches the medicines list; "cap" finding Cap. Amoxil shows the typed text is
    // matched case-insensitively.
    m_tdb->session().MedicineSource = 2;
    QCOMPARE(codes(QStringLiteral("PAN")), (QStringList{"PAN", "PANX"}));
    QCOMPARE(codes(QStringLiteral("cap")), QStringList{"AMX"});
    // Source 1 searches stock: "Pan" finds the syrup and not Brufen.
    m_tdb->session().MedicineSource = 1;
    QCOMPARE(codes(QStringLiteral("Pan")), QStringList{"S-PAN"});
    // medicineName trims the code and looks in the medicines list only, so a stock code gives an
    // empty string.
    QCOMPARE(desk.medicineName(QStringLiteral(" PAN ")), QStringLiteral("Tab. Panadol"));
    QCOMPARE(desk.medicineName(QStringLiteral("S-PAN")), QString());

    // historyDescription likewise trims the code and gives an empty string for an unknown one.
    db().exec(QStringLiteral("insert into HistoryCode (CHID, Code, Description) values "
                             "(1, 'FV', 'Fever for three days')"));
    QCOMPARE(desk.historyDescription(QStringLiteral("FV ")),
             QStringLiteral("Fever for three days"));
    QCOMPARE(desk.historyDescription(QStringLiteral("XX")), QString());
}

// The slip carries the history and the two prescription lines, and the registration's
// consultant in the doctor block. With WARDEX_PDF_DIR set it is also written there as a PDF.
void TestConsultation::slipPrintsHistoryAndPrescription()
{
    Session& s = m_tdb->session();
    // Heading details printed on the slip when PrintPrescriptionHeading is set.
    s.HospitalName = QStringLiteral("City Care Hospital & Research Centre");
    s.HospitalAddress = QStringLiteral("21-B Jail Road, Lahore");
    s.HospitalPhone = QStringLiteral("Ph: 042-35761234");
    s.PrintPrescriptionHeading = true;
    Config::setInfo(db(), 5, Config::InfoColumn::CHK, 1);
    const QString pr = today(QStringLiteral("Fatima Noor"));
    ConsultationDesk desk(db(), s);
    desk.choose(row(desk, pr));
    QString history = ConsultationDesk::appendHistory({}, QStringLiteral("Fever for 3 days"));
    history = ConsultationDesk::appendHistory(history, QStringLiteral("Sore throat, no cough"));
    QString rx = ConsultationDesk::appendPrescription({}, QStringLiteral("Tab. Panadol 500mg"),
                                                      QStringLiteral("1+1+1 after meals"));
    rx = ConsultationDesk::appendPrescription(rx, QStringLiteral("Syp. Amoxil 250mg"),
                                              QStringLiteral("1 tsp twice a day"));
    QCOMPARE(desk.save({history, rx, QStringLiteral("Warm saline gargles"), {}}).text,
             QStringLiteral("Saved Successfully"));

    // The slip is only produced for a chosen, saved registration.
    std::optional<ReceptionPrintout> p = desk.slip();
    QVERIFY(p);
    // The report is filled from the slip's own SQL and parameters; the heading flag is passed for
    // both heading arguments.
    const ReportPages pages =
        PrepareReport(p->report, p->sql, p->params, p->withHeading, p->withHeading, s);
    QCOMPARE(pages.count(), 1);
    // All page texts joined by '|' so one search covers the page, and the whole text is printed
    // when a check fails.
    const QString all = pages.pages.first().texts().join(QLatin1Char('|'));
    QVERIFY2(all.contains(QStringLiteral("Sore throat, no cough")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("Tab. Panadol 500mg       ( 1+1+1 after meals )")),
             qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("Syp. Amoxil 250mg       ( 1 tsp twice a day )")),
             qPrintable(all));
    QVERIFY(all.contains(QStringLiteral("Dr. Amina Qureshi")));
    QVERIFY(all.contains(pr));
    // Optional PDF output, named by database engine so runs on different engines don't overwrite
    // each other.
    const QString dir = qEnvironmentVariable("WARDEX_PDF_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        SaveReportPdf(pages, dir + QStringLiteral("/consultant-slip-") +
                                 engineName(m_tdb->engine()) + QStringLiteral(".pdf"));
    }
}

void TestConsultation::codeListSaveKeepsSerialOfExistingCode()
{
    PrescriptionSettings lists(db(), m_tdb->session());
    // An empty list starts at serial 1.
    QCOMPARE(lists.nextSerial(CodeList::Timings), 1);
    qint64 sno = 0;
    // save returns a problem only on failure, and reports the serial used through the pointer; "
    // TDS " is trimmed, as the later save under "TDS" shows.
    QVERIFY(!lists.save(CodeList::Timings, QStringLiteral(" TDS "), QStringLiteral("1+1+1"), &sno));
    QCOMPARE(sno, 1);
    QVERIFY(!lists.save(CodeList::Timings, QStringLiteral("BD"), QStringLiteral("1+0+1"), &sno));
    QCOMPARE(sno, 2);
    // Saving under an existing code replaces its text and keeps its serial.
    QVERIFY(!lists.save(CodeList::Timings, QStringLiteral("TDS"),
                        QStringLiteral("Three times a day"), &sno));
    QCOMPARE(sno, 1);
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from PrescTiming")).toInt(), 2);
    QCOMPARE(
        db().scalar(QStringLiteral("select Timings from PrescTiming where SNO = 1")).toString(),
        QStringLiteral("Three times a day"));

    ConsultationDesk desk(db(), m_tdb->session());
    // The desk's timing list shows the stored texts, not the codes.
    QCOMPARE(desk.timings(), (QStringList{"1+0+1", "Three times a day"}));
    QVERIFY(!lists.save(CodeList::Prevention, QStringLiteral("P1"), QStringLiteral("No sugar")));
    QVERIFY(!lists.save(CodeList::Advice, QStringLiteral("A1"), QStringLiteral("Walk daily")));
    // Sorted here because the test does not fix the order of the combined list.
    QStringList both = desk.preventionsAndAdvices();
    both.sort();
    QCOMPARE(both, (QStringList{"No sugar", "Walk daily"}));

    QCOMPARE(PrescriptionSettings::deleteQuestion(CodeList::Timings),
             QStringLiteral("Do yu want to delete this Timing?"));
    // Removal is by code and returns no problem on success; one row remains.
    QVERIFY(!lists.remove(CodeList::Timings, QStringLiteral("BD")));
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from PrescTiming")).toInt(), 1);
}

void TestConsultation::codeListChecks_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // Each row gives a list, a code and a text that fail a check, and the expected message and
    // title; a blank-only code counts as missing.
    QTest::newRow("medicine code") << int(CodeList::Medicine) << " "
                                   << "x"
                                   << "Enter Product code please."
                                   << "Code";
    QTest::newRow("medicine name") << int(CodeList::Medicine) << "M1"
                                   << " "
                                   << "Enter Product Name please."
                                   << "Name";
    QTest::newRow("timing code") << int(CodeList::Timings) << ""
                                 << "x"
                                 << "Enter Timing code please."
                                 << "Code";
    QTest::newRow("timing text") << int(CodeList::Timings) << "T"
                                 << ""
                                 << "Enter Timing Details please."
                                 << "Timing";
    QTest::newRow("prevention text") << int(CodeList::Prevention) << "P"
                                     << ""
                                     << "Enter Prevention Details please."
                                     << "Details";
    // With both code and text empty, the code is reported first.
    QTest::newRow("advice code") << int(CodeList::Advice) << ""
                                 << ""
                                 << "Enter code please."
                                 << "Code";
    QTest::newRow("advice text") << int(CodeList::Advice) << "A"
                                 << ""
                                 << "Enter Advice Details please."
                                 << "Details";
}

void TestConsultation::codeListChecks()
{
    QFETCH(int, list);
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, title);
    PrescriptionSettings lists(db(), m_tdb->session());
    // The refused save returns a Critical problem.
    const auto p = lists.save(static_cast<CodeList>(list), code, text);
    QVERIFY(p);
    QCOMPARE(p->text, message);
    QCOMPARE(p->title, title);
    QCOMPARE(p->icon, Problem::Icon::Critical);
    // and nothing is written to that list.
    const ListQuery q = PrescriptionSettings::listQuery(static_cast<CodeList>(list));
    QVERIFY(!db().exec(q.sql).next());
}

// Two workstations adding new medicines at once both get a serial of their own.
void TestConsultation::codeListNewEntriesAtOnce()
{
    // Each worker starts from a copy of this session.
    Session base = m_tdb->session();
    // runTogether runs the body on two connections at once and returns one error text per worker,
    // empty on success.
    const QStringList errors = m_tdb->runTogether(2, [&](int i, Database& conn) {
        Session s = base;
        // Each worker's session points at its own connection.
        s.MainConnection = &conn;
        PrescriptionSettings lists(conn, s);
        for (int k = 0; k < 5; ++k) {
            // Five distinct codes per worker; a returned problem is thrown as DbError so it
            // appears among the errors.
            if (const auto p =
                    lists.save(CodeList::Medicine, QStringLiteral("M%1-%2").arg(i).arg(k),
                               QStringLiteral("Medicine %1-%2").arg(i).arg(k)))
                throw DbError(p->text);
        }
    });
    QCOMPARE(errors, (QStringList{QString(), QString()}));
    // Ten distinct serials with the highest being 10 means serials 1 to 10 without duplicate or
    // gap.
    QCOMPARE(db().scalar(QStringLiteral("select count(distinct SNO) from Medicines")).toInt(), 10);
    QCOMPARE(db().scalar(QStringLiteral("select max(SNO) from Medicines")).toInt(), 10);
}

// The page's entries append to the texts and lock the patient list until "Save"; after "Clear
// All and Refresh" a save writes nothing.
void TestConsultation::pageEntriesLockTheListUntilSave()
{
    // Captures every message the screens show, instead of opening dialogs.
    ScriptedPrompt prompt;
    Prompt::install(&prompt);
    db().exec(QStringLiteral("insert into HistoryCode (CHID, Code, Description) values "
                             "(1, 'FV', 'Fever for three days')"));
    db().exec(QStringLiteral("insert into Medicines (SNO, Code, ItemName) values "
                             "(1, 'PAN', 'Tab. Panadol'), (2, 'PANX', 'Tab. Panadol Extra')"));
    db().exec(QStringLiteral("insert into PrescTiming (SNO, Code, Timings) values "
                             "(1, 'TDS', '1+1+1')"));
    db().exec(QStringLiteral("insert into Advices (SNO, Code, Advice) values (1, 'R', 'Rest')"));
    const QString first = today(QStringLiteral("First Patient"));
    today(QStringLiteral("Second Patient"));
    ConsultantScreen page(db(), m_tdb->session());
    QTableWidget* list = page.patientList();
    // Two of today's registrations; the total label counts them.
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(page.findChild<QLabel*>(QStringLiteral("Total"))->text(), QStringLiteral("TOTAL : 2"));
    auto* code = page.findChild<QLineEdit*>(QStringLiteral("HistoryCode"));
    QVERIFY(!code->isEnabled()); // no patient chosen yet
    // Newest first, so row 1 is the first registered patient; choosing it unlocks the entry
    // fields.
    list->setCurrentCell(1, 1);
    QCOMPARE(page.desk().prNo(), first);
    QVERIFY(code->isEnabled());

    code->setText(QStringLiteral("FV"));
    // The history code fills the details field from HistoryCode.
    page.historyCodeEntered();
    QCOMPARE(page.findChild<QLineEdit*>(QStringLiteral("Details"))->text(),
             QStringLiteral("Fever for three days"));
    // Appending the details locks the patient list.
    page.detailsEntered();
    QVERIFY(!list->isEnabled());
    auto* medCode = page.findChild<QLineEdit*>(QStringLiteral("MedicineCode"));
    medCode->setText(QStringLiteral("PAN"));
    // "PAN" matches two medicines, both shown in the pick list.
    page.medicineCodeEntered();
    auto* pick = page.findChild<QTableWidget*>(QStringLiteral("PickList"));
    QCOMPARE(pick->rowCount(), 2);
    // Picking row 1 takes the second match and hides the pick list.
    page.pickMedicine(1);
    QCOMPARE(page.findChild<QLineEdit*>(QStringLiteral("Medicine"))->text(),
             QStringLiteral("Tab. Panadol Extra"));
    QVERIFY(pick->isHidden());
    // With the one TDS timing and one advice stored, the prescription line gets 1+1+1 and the
    // saved advice reads Rest.
    page.timingEntered();
    page.adviceEntered();
    // The text box shows a plain line feed where the desk's texts use CR LF.
    QCOMPARE(page.findChild<QPlainTextEdit*>(QStringLiteral("Prescription"))->toPlainText(),
             QStringLiteral("Tab. Panadol Extra       ( 1+1+1 )\n"));

    // A click on another patient while the texts are being written changes nothing.
    list->setCurrentCell(0, 1);
    QCOMPARE(page.desk().prNo(), first);
    // Saving reports success and unlocks the list.
    page.findChild<QPushButton*>(QStringLiteral("Save"))->click();
    QCOMPARE(prompt.shown.last().text, QStringLiteral("Saved Successfully"));
    QVERIFY(list->isEnabled());
    QCOMPARE(stored(QStringLiteral("History"), first).toString(),
             QStringLiteral("Fever for three days"));
    QCOMPARE(stored(QStringLiteral("Advice"), first).toString(), QStringLiteral("Rest"));
    // Lines are kept apart by CR LF, whatever the text box hands back.
    page.findChild<QPlainTextEdit*>(QStringLiteral("LabProposals"))
        ->setPlainText(QStringLiteral("CBC\nLFT"));
    page.save();
    QCOMPARE(stored(QStringLiteral("Tests"), first).toString(), QStringLiteral("CBC\r\nLFT"));

    // After Clear nothing is chosen, so the save is refused and History keeps its earlier value.
    page.findChild<QPushButton*>(QStringLiteral("Clear"))->click();
    page.findChild<QPlainTextEdit*>(QStringLiteral("History"))->setPlainText(QStringLiteral("x"));
    page.save();
    QVERIFY(prompt.shown.last().text != QStringLiteral("Saved Successfully"));
    QCOMPARE(stored(QStringLiteral("History"), first).toString(),
             QStringLiteral("Fever for three days"));
    // Uninstalled because the prompt lives on this function's stack.
    Prompt::install(nullptr);
}

void TestConsultation::prescriptionSettingScreen()
{
    ScriptedPrompt prompt;
    Prompt::install(&prompt);
    PrescriptionSettingScreen screen(db(), m_tdb->session());
    QCOMPARE(screen.tabs()->tabText(2), QStringLiteral("Prevntion"));
    const auto& page = screen.page(CodeList::Advice);
    // The serial field shows the next serial, 1 for an empty list.
    QCOMPARE(page.sno->text(), QStringLiteral("1"));
    // The code field's validator refuses a blank while typing.
    page.code->setText(QStringLiteral("A 1")); // a blank is refused as it is typed
    QVERIFY(!page.code->hasAcceptableInput());
    page.code->setText(QStringLiteral("A1"));
    // A code without details is refused with the list's own message.
    screen.save(CodeList::Advice);
    QCOMPARE(prompt.shown.last().text, QStringLiteral("Enter Advice Details please."));
    page.text->setText(QStringLiteral("Drink water"));
    screen.save(CodeList::Advice);
    QCOMPARE(page.list->model()->rowCount(), 1);
    page.list->selectRow(0);
    // Loading the selected row fills the text field from the list.
    screen.loadSelected(CodeList::Advice);
    QCOMPARE(page.text->text(), QStringLiteral("Drink water"));
    // The answer "no" keeps the row; "yes" on the next attempt deletes it.
    prompt.answers = {false};
    screen.remove(CodeList::Advice);
    QCOMPARE(prompt.asked.last(), QStringLiteral("Do yu want to delete this Detail?"));
    QCOMPARE(page.list->model()->rowCount(), 1);
    page.list->selectRow(0);
    prompt.answers = {true};
    screen.remove(CodeList::Advice);
    QCOMPARE(page.list->model()->rowCount(), 0);

    // With REDT and Rdlt off in rights group 11, update and remove are disabled while save stays
    // enabled.
    m_tdb->session().Rights.set(11, Flag::REDT, false);
    m_tdb->session().Rights.set(11, Flag::Rdlt, false);
    PrescriptionSettingScreen limited(db(), m_tdb->session());
    QVERIFY(!limited.page(CodeList::Medicine).update->isEnabled());
    QVERIFY(!limited.page(CodeList::Medicine).remove->isEnabled());
    QVERIFY(limited.page(CodeList::Medicine).save->isEnabled());
    Prompt::install(nullptr);
}

WARDEX_TEST_MAIN(TestConsultation)
#include "tst_consultation.moc"
