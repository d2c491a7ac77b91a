/*
 * Tests the reception registration desk against a fresh test database for each test: a
 * RegistrationDesk is built over the database and session, a form is filled from the desk's
 * cleared screen, the fee account is loaded, a consultant is chosen and the form is saved. The
 * tests then read Patients, PHistory, PAccount and AccTransactions with SQL to check what the save
 * wrote. A save returns an empty result on success and otherwise a refusal with text and title; a
 * ledger failure throws instead. Later tests load old records, delete, race two connections for
 * the same PR number, and render printouts through PrepareReport, checking their texts, their
 * elements and a barcode read back from a PDF.
 */
#include "BarcodeReader.h"
#include "Config.h"
#include "Ledger.h"
#include "ReceptionFixture.h"
#include "ReceptionPrint.h"
#include "RegistrationDesk.h"
#include "ReportFixture.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

using namespace wdx;
using namespace wdx::test;

// The reception desk: PR numbers, fee lines, the one-transaction save with its ledger pairs,
// old and admitted registrations, deletion.
class TestReception : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so no test sees another's rows; the fixture is built on the
    // new database, so it is created second.
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<ReceptionFixture>(m_tdb->db());
    }
    // Releases the fixture before the database it was built on, the reverse of init.
    void cleanup()
    {
        m_fx.reset();
        m_tdb.reset();
    }
    void prNumberParts();
    void firstRegistrationOfMonthGetsSerialOne();
    void earlierMonthTakesItsSerialWithTodaysPrefix();
    void consultantFeeLine();
    void discount_data();
    void discount();
    void checksInOrder_data();
    void checksInOrder();
    void savingTwiceUpdatesTheSameRows();
    void everyPairBalancesInTheOpenSession();
    void failedSaveWritesNothing();
    void returningAndNewPatients();
    void yesterdayCannotBeChanged();
    void admittedRegistrationIsRefused_data();
    void admittedRegistrationIsRefused();
    void deleteKeepsNoOrphans();
    void twoWorkstationsWithTheSameProposal();
    void twoWorkstationsSavingAtOnce();
    void printouts_data();
    void printouts();
    void statementHeadingBlocks();

private:
    Database& db() { return m_tdb->db(); }
    // A new registration with the given consultant, saved; returns its PR number.
    QString saveNew(RegistrationDesk& desk, const Consultant& c, QDate date = QDate::currentDate(),
                    const QString& name = QStringLiteral("Fatima Noor"))
    {
        // The surgeon goes into department 2 and every other consultant into department 1; the
        // form comes from a freshly cleared desk, so it carries the PR number the desk proposes.
        RegistrationFields f =
            ReceptionFixture::form(desk.ClearAll(), name, c.eid == m_fx->surgeon.eid ? 2 : 1, c);
        // The date is set after the form is built, so a past date here makes a late entry for an
        // earlier day or month.
        f.date = date;
        // LoadAccount(0) puts the two default fee lines on the screen; chooseConsultant then adds
        // or replaces the doctor line, so this order matters.
        desk.LoadAccount(0);
        desk.chooseConsultant(c);
        // A refusal is logged and an empty string is returned, so a test that compares the PR
        // number fails with the message in its output.
        const auto p = desk.save(f);
        if (p)
            qWarning("%s", qPrintable(p->text));
        return p ? QString() : f.PRNO;
    }
    // Returns the first column of the first row as a number; besides counts it also reads single
    // numeric values such as MSNO.
    qint64 count(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toLongLong();
    }

    // Rebuilt by init and released by cleanup for each test function.
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<ReceptionFixture> m_fx;
};

// A PR number is year and month, a dash and a five-digit zero-padded serial: February 2026 with
// serial 45 gives 202602-00045, and partyNumber turns that into 20260245.
void TestReception::prNumberParts()
{
    QCOMPARE(RegistrationDesk::monthText(QDate(2026, 12, 3)), QStringLiteral("Dec-2026"));
    QCOMPARE(RegistrationDesk::prNumber(QDate(2026, 2, 28), 45), QStringLiteral("202602-00045"));
    QCOMPARE(RegistrationDesk::partyNumber(QStringLiteral("202602-00045")), 20260245LL);
}

void TestReception::firstRegistrationOfMonthGetsSerialOne()
{
    // Last month's registrations (made last month) do not count towards this month's serial.
    RegistrationDesk desk(db(), m_tdb->session());
    // Both dates come from the current date, so the test keeps working whatever month it runs in.
    const QDate today = QDate::currentDate();
    const QDate lastMonth = today.addMonths(-1);
    // A patient and visit dated last month with serial 7, the kind of row that must not count
    // towards this month's serial.
    const qint64 pid = db().insertReturning(
        QStringLiteral("insert into Patients (RDate, PName) values (?, 'Earlier') returning PID"),
        {lastMonth});
    db().exec(QStringLiteral("insert into PHistory (Mont, MSNO, PRNO, RgDate, PID) values "
                             "(?, 7, ?, ?, ?)"),
              {RegistrationDesk::monthText(lastMonth), RegistrationDesk::prNumber(lastMonth, 7),
               lastMonth, pid});
    // Serial 7 belongs to last month's prefix, so today's first save still gets serial 1.
    const QString pr = saveNew(desk, m_fx->paid);
    QCOMPARE(pr, RegistrationDesk::prNumber(today, 1));
    // count() reads the MSNO value itself here, so the stored serial must be 1.
    QCOMPARE(count(QStringLiteral("select MSNO from PHistory where PRNO = ?"), {pr}), 1);
    QCOMPARE(
        db().scalar(QStringLiteral("select Mont from PHistory where PRNO = ?"), {pr}).toString(),
        RegistrationDesk::monthText(today));
}

void TestReception::earlierMonthTakesItsSerialWithTodaysPrefix()
{
    // The first two saves get serials 1 and 2 under today's prefix.
    RegistrationDesk desk(db(), m_tdb->session());
    const QDate today = QDate::currentDate();
    const QString first = saveNew(desk, m_fx->paid, today, QStringLiteral("First Patient"));
    const QString second = saveNew(desk, m_fx->paid, today, QStringLiteral("Second Patient"));
    QCOMPARE(second, RegistrationDesk::prNumber(today, 2));

    // Last month's first serial would form today's 00001, then 00002: both taken, so the
    // serial moves on to the first free number.
    const QDate lastMonth = today.addMonths(-1);
    // A save dated last month still builds its PR number with today's prefix; 00001 and 00002 are
    // taken, so it gets 00003, while Mont and RgDate keep last month.
    const QString late = saveNew(desk, m_fx->paid, lastMonth, QStringLiteral("Late Entry"));
    QCOMPARE(late, RegistrationDesk::prNumber(today, 3));
    QSqlQuery q =
        db().exec(QStringLiteral("select Mont, MSNO, RgDate from PHistory where PRNO = ?"), {late});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), RegistrationDesk::monthText(lastMonth));
    QCOMPARE(q.value(1).toInt(), 3);
    QCOMPARE(q.value(2).toDate(), lastMonth);
    // Nothing was overwritten.
    QCOMPARE(count(QStringLiteral("select count(*) from PHistory")), 3);
    QCOMPARE(db().scalar(QStringLiteral("select p.PName from PHistory h join Patients p on "
                                        "p.PID = h.PID where h.PRNO = ?"),
                         {first})
                 .toString(),
             QStringLiteral("First Patient"));
    // Each registration with the paid consultant posts three account lines: the two default lines
    // and the doctor fee.
    QCOMPARE(count(QStringLiteral("select count(*) from PAccount where PRNO = ?"), {first}), 3);

    // This month's next registration steps over the number the late one took.
    QCOMPARE(saveNew(desk, m_fx->paid), RegistrationDesk::prNumber(today, 4));
}

void TestReception::consultantFeeLine()
{
    RegistrationDesk desk(db(), m_tdb->session());
    desk.ClearAll();
    desk.LoadAccount(0);
    // Collects the lines posted to Account::DoctorFee; at most one is expected.
    auto doctorLines = [&] {
        QList<FeeLine> out;
        for (const FeeLine& l : desk.feeLines())
            if (l.ACTNo == Account::DoctorFee)
                out.append(l);
        return out;
    };
    // Before a consultant is chosen only the two default lines are on the screen.
    QCOMPARE(desk.feeLines().size(), 2);
    desk.chooseConsultant(m_fx->free);
    // The free consultant, chosen when no doctor line exists, adds none.
    QVERIFY(doctorLines().isEmpty());
    // The paid consultant adds a 500 doctor line; 650 in total means the default lines come to
    // 150.
    desk.chooseConsultant(m_fx->paid);
    QCOMPARE(doctorLines().size(), 1);
    QCOMPARE(doctorLines().first().Price, 500.0);
    QCOMPARE(desk.feeTotal(), 650.0);
    // A discount survives a change of consultant as far as the new price allows.
    const int doctorIndex = desk.feeLines().size() - 1;
    // An accepted discount returns an empty result; the doctor line is the last one.
    QVERIFY(!desk.setDiscount(doctorIndex, 100));
    // The surgeon's price is 800, so the 100 discount carried over leaves a net of 700.
    desk.chooseConsultant(m_fx->surgeon);
    QCOMPARE(doctorLines().first().Net, 700.0);
    // Once a doctor line exists the free consultant keeps it at price 0, and the net stays 0
    // instead of going to -100, so the total is back to the default lines' 150.
    desk.chooseConsultant(m_fx->free);
    QCOMPARE(doctorLines().size(), 1);
    QCOMPARE(doctorLines().first().Price, 0.0);
    QCOMPARE(doctorLines().first().Net, 0.0);
    QCOMPARE(desk.feeTotal(), 150.0);
}

void TestReception::discount_data()
{
    // Each row gives a discount on the paid consultant's 500 doctor line, the message expected
    // back, and the net the line ends with.
    QTest::addColumn<double>("discount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("net");
    QTest::newRow("part of the price") << 120.0 << QString() << 380.0;
    QTest::newRow("equal to the price") << 500.0 << QString() << 0.0;
    // Half a unit above the price is refused with a message, and the net stays at the full 500.
    QTest::newRow("above the price") << 500.5 << QStringLiteral("Extra Large Discount.") << 500.0;
}

void TestReception::discount()
{
    QFETCH(double, discount);
    QFETCH(QString, message);
    QFETCH(double, net);
    RegistrationDesk desk(db(), m_tdb->session());
    RegistrationFields f =
        ReceptionFixture::form(desk.ClearAll(), QStringLiteral("Hamza"), 1, m_fx->paid);
    desk.LoadAccount(0);
    desk.chooseConsultant(m_fx->paid);
    // Index 2 is the doctor line, after the two default lines.
    const auto p = desk.setDiscount(2, discount);
    // An accepted discount gives an empty message, so both outcomes compare as strings.
    QCOMPARE(p ? p->text : QString(), message);
    if (p)
        QCOMPARE(p->title, QStringLiteral("Extra L Disc"));
    QCOMPARE(desk.feeLines().at(2).Net, net);
    // The save must succeed for every row, including the refused discount, which leaves the full
    // price.
    QVERIFY(!desk.save(f));
    // Every line is posted, also one whose net is 0.
    QSqlQuery q = db().exec(QStringLiteral("select Amount, Disc, AmountIn, AmtRec from PAccount "
                                           "where PRNO = ? and ACTNo = 113"),
                            {f.PRNO});
    QVERIFY(q.next());
    // Amount keeps the full price; the discount shows only in AmountIn and AmtRec, which both hold
    // the net.
    QCOMPARE(q.value(0).toDouble(), 500.0);
    QCOMPARE(q.value(2).toDouble(), net);
    QCOMPARE(q.value(3).toDouble(), net);
    // The line for account 113 yields exactly two ledger rows, one with it as AccTID and one with
    // it as RefID, even when its net is 0.
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions where PRNo = ? and "
                                  "(AccTID = 113 or RefID = 113)"),
                   {f.PRNO}),
             2);
    // The debit on 107 that refers to 113 equals the line's net: 380, 0 or 500 for the three rows.
    QCOMPARE(db().scalar(QStringLiteral("select sum(DR) from AccTransactions where PRNo = ? and "
                                        "AccTID = 107 and RefID = 113"),
                         {f.PRNO})
                 .toDouble(),
             net);
}

void TestReception::checksInOrder_data()
{
    // Each row fills one more field than the row before it, so the checks must run in this order:
    // name, then department, then consultant.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("dep");
    QTest::addColumn<bool>("consultant");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // A name of blanks counts as no name.
    QTest::newRow("no name") << "  " << 0 << false << "Enter Patient Name Please."
                             << "Name";
    QTest::newRow("no department") << "Ali" << 0 << false << "Select a department please."
                                   << "Department";
    QTest::newRow("no consultant") << "Ali" << 1 << false << "Select a consultant please."
                                   << "Consulantt";
}

void TestReception::checksInOrder()
{
    QFETCH(QString, name);
    QFETCH(int, dep);
    QFETCH(bool, consultant);
    QFETCH(QString, message);
    QFETCH(QString, title);
    RegistrationDesk desk(db(), m_tdb->session());
    RegistrationFields f = desk.ClearAll();
    f.name = name;
    f.depId = dep;
    // An eid of 0 means no consultant chosen.
    f.eid = consultant ? m_fx->paid.eid : 0;
    const auto p = desk.save(f);
    QVERIFY(p);
    QCOMPARE(p->text, message);
    QCOMPARE(p->title, title);
    // Every refusal in this order comes before anything is written.
    QCOMPARE(count(QStringLiteral("select count(*) from Patients")), 0);
}

void TestReception::savingTwiceUpdatesTheSameRows()
{
    RegistrationDesk desk(db(), m_tdb->session());
    // First save: three fee lines, each posted as a pair of ledger rows.
    RegistrationFields f =
        ReceptionFixture::form(desk.ClearAll(), QStringLiteral("Zainab"), 1, m_fx->paid);
    desk.LoadAccount(0);
    desk.chooseConsultant(m_fx->paid);
    QVERIFY(!desk.save(f));
    // Lists one column of one table in order, so the ids before and after the second save can be
    // compared whole.
    const QString ids = QStringLiteral("select %1 from %2 order by %1");
    auto column = [&](const QString& col, const QString& table) {
        QStringList out;
        QSqlQuery q = db().exec(ids.arg(col, table));
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    const QStringList trids = column(QStringLiteral("TrID"), QStringLiteral("AccTransactions"));
    const QStringList accounts = column(QStringLiteral("SNO"), QStringLiteral("PAccount"));
    // Six transaction rows: two for each of the three account lines.
    QCOMPARE(trids.size(), 6);
    QCOMPARE(accounts.size(), 3);

    f.weight = QStringLiteral("61 kg");
    // 100 off the default line at index 0 takes the total from 650 to 550.
    QVERIFY(!desk.setDiscount(0, 100)); // OPD charges fully waived
    QVERIFY(!desk.save(f));
    // The second save rewrites the same TrID and SNO rows: no new rows and none deleted.
    QCOMPARE(column(QStringLiteral("TrID"), QStringLiteral("AccTransactions")), trids);
    QCOMPARE(column(QStringLiteral("SNO"), QStringLiteral("PAccount")), accounts);
    QCOMPARE(count(QStringLiteral("select count(*) from PHistory")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from Patients")), 1);
    QCOMPARE(db().scalar(QStringLiteral("select PWeight from PHistory")).toString(),
             QStringLiteral("61 kg"));
    // The debits add up to the discounted fee total, and so does AmountIn.
    QCOMPARE(db().scalar(QStringLiteral("select sum(DR) from AccTransactions")).toDouble(), 550.0);
    QCOMPARE(db().scalar(QStringLiteral("select sum(AmountIn) from PAccount")).toDouble(), 550.0);
}

void TestReception::everyPairBalancesInTheOpenSession()
{
    RegistrationDesk desk(db(), m_tdb->session());
    // Two registrations saved in accounting session 1.
    saveNew(desk, m_fx->paid);
    saveNew(desk, m_fx->surgeon);
    // The cash is handed over: the next registration goes into the new session.
    db().exec(QStringLiteral("update AccSessions set Act = 0 where SecID = 1"));
    db().exec(QStringLiteral("insert into AccSessions (SNID, SecID, SecName, StDate, StTime, Act) "
                             "values (2, 1, 'Receiption', ?, '08:00:00', 1)"),
              {QDate::currentDate()});
    // The third registration uses the free consultant, so only its two default lines are posted.
    const QString third = saveNew(desk, m_fx->free);

    // One group per registration and RNDT; the columns give the debit and credit totals, the row
    // count and the range of session, location and party.
    QSqlQuery q = db().exec(QStringLiteral(
        "select h.PRNO, t.RNDT, sum(t.DR), sum(t.CR), count(*), min(t.SnID), max(t.SnID), "
        "min(t.LOC), max(t.LOC), min(t.PerID) from PHistory h join AccTransactions t on "
        "t.PRNo = h.PRNO group by h.PRNO, t.RNDT order by h.PRNO"));
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList r;
        // Copies each group's ten values out before the loop that follows runs further queries.
        for (int c = 0; c < 10; ++c)
            r << q.value(c);
        rows << r;
    }
    int entries = 0;
    for (const QVariantList& row : rows) {
        // Wraps a stored row so the checks read q.value(i) as with a query.
        struct {
            const QVariantList& r;
            QVariant value(int i) const { return r.at(i); }
        } q{row};
        ++entries;
        // Debits equal credits for every registration.
        QCOMPARE(q.value(2).toDouble(), q.value(3).toDouble());
        // The third registration was saved after the handover, so all its rows belong to session
        // 2.
        const int expectedSession = q.value(0).toString() == third ? 2 : 1;
        QCOMPARE(q.value(5).toInt(), expectedSession);
        QCOMPARE(q.value(6).toInt(), expectedSession);
        QCOMPARE(q.value(7).toInt(), Loc::Reception);
        QCOMPARE(q.value(8).toInt(), Loc::Reception);
        // The party on every ledger row is the PR number's partyNumber.
        QCOMPARE(q.value(9).toLongLong(), RegistrationDesk::partyNumber(q.value(0).toString()));
        // The patient-account rows carry the same key and session.
        QCOMPARE(count(QStringLiteral("select count(*) from PAccount where PRNO = ? and RNDT = ? "
                                      "and SnId = ?"),
                       {q.value(0), q.value(1), expectedSession}),
                 q.value(4).toLongLong() / 2);
    }
    // Three groups for three registrations: each registration's rows share a single RNDT.
    QCOMPARE(entries, 3);
    // The ledger description names the PR number: "OPD Charges(PRNo: " followed by the number and
    // a closing bracket.
    QCOMPARE(db().scalar(QStringLiteral("select Description from AccTransactions where PRNo = ? "
                                        "and AccTID = 107 and RefID = 119"),
                         {third})
                 .toString(),
             QStringLiteral("OPD Charges(PRNo: ") + third + QLatin1Char(')'));
}

void TestReception::failedSaveWritesNothing()
{
    // Without an open accounting period the ledger refuses the entry: the patient, the visit and
    // the account rows written before it must go as well.
    db().exec(QStringLiteral("update AccPeriod set Stat = 0"));
    RegistrationDesk desk(db(), m_tdb->session());
    RegistrationFields f =
        ReceptionFixture::form(desk.ClearAll(), QStringLiteral("Usman"), 1, m_fx->paid);
    const QString shown = f.PRNO;
    desk.LoadAccount(0);
    desk.chooseConsultant(m_fx->paid);
    // A ledger failure is thrown as LedgerError, not returned as a refusal.
    QVERIFY_THROWS_EXCEPTION(LedgerError, desk.save(f));
    // All four tables are empty: the rows written before the failure were rolled back with it.
    for (const char* table : {"Patients", "PHistory", "PAccount", "AccTransactions"})
        QCOMPARE(count(QStringLiteral("select count(*) from ") + QLatin1String(table)), 0);
    // The screen keeps its state: still new, the same proposed number, and the three fee lines.
    QVERIFY(desk.isNew());
    QCOMPARE(desk.prNo(), shown);
    QCOMPARE(desk.feeLines().size(), 3);
}

void TestReception::returningAndNewPatients()
{
    RegistrationDesk desk(db(), m_tdb->session());
    // A first visit with the paid consultant, giving the one patient's PID.
    saveNew(desk, m_fx->paid, QDate::currentDate(), QStringLiteral("Ayesha Khan"));
    const qint64 pid = db().scalar(QStringLiteral("select PID from Patients")).toLongLong();

    // A returning patient: Enter in "Patient ID:" loads the particulars for a new visit.
    RegistrationFields f;
    // loadPatient fills the particulars but leaves the desk new, so saving adds a visit and does
    // not edit the old one.
    QVERIFY(desk.loadPatient(pid, f));
    QVERIFY(desk.isNew());
    QCOMPARE(f.name, QStringLiteral("Ayesha Khan"));
    // Only the two default lines; the old visit's doctor line is not brought back.
    QCOMPARE(desk.feeLines().size(), 2);
    f.contact = QStringLiteral("0321-7654321");
    f.depId = 1;
    f.eid = m_fx->free.eid;
    // Saved with the free consultant: the patient row is updated with the new contact, not
    // duplicated, and a second PHistory row is added.
    QVERIFY(!desk.save(f));
    QCOMPARE(count(QStringLiteral("select count(*) from Patients")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from PHistory where PID = ?"), {pid}), 2);
    QCOMPARE(db().scalar(QStringLiteral("select PContactNo from Patients")).toString(),
             QStringLiteral("0321-7654321"));

    // A number typed but never loaded does not make the new person that patient.
    RegistrationFields other =
        ReceptionFixture::form(desk.ClearAll(), QStringLiteral("Omar"), 1, m_fx->paid);
    // The PID is typed into the form without loadPatient.
    other.PID = QString::number(pid);
    desk.LoadAccount(0);
    // The save treats the form as a new person and writes a new PID back into the form.
    QVERIFY(!desk.save(other));
    QVERIFY(other.PID.toLongLong() != pid);
    // The loaded patient's name is unchanged by the other person's save.
    QCOMPARE(
        db().scalar(QStringLiteral("select PName from Patients where PID = ?"), {pid}).toString(),
        QStringLiteral("Ayesha Khan"));

    // An unknown number leaves a cleared screen keeping the number.
    RegistrationFields unknown;
    // An unknown PID returns false and clears the form, apart from the number typed.
    QVERIFY(!desk.loadPatient(9999, unknown));
    QCOMPARE(unknown.PID, QStringLiteral("9999"));
    QVERIFY(unknown.name.isEmpty());
}

void TestReception::yesterdayCannotBeChanged()
{
    RegistrationDesk desk(db(), m_tdb->session());
    // Saved with yesterday's date, so the record is old when loaded.
    const QString pr = saveNew(desk, m_fx->paid, QDate::currentDate().addDays(-1));
    const qint64 sno = db().scalar(QStringLiteral("select SNO from PHistory")).toLongLong();
    RegistrationFields f;
    // LoadRecord reads a visit by its PHistory SNO.
    QVERIFY(desk.LoadRecord(sno, f));
    QCOMPARE(f.PRNO, pr);
    // An old record disables saving, deleting, repricing and the lists.
    QVERIFY(desk.isOld());
    QVERIFY(!desk.canSave());
    QVERIFY(!desk.canDelete());
    QVERIFY(!desk.canReprice());
    QVERIFY(!desk.listsEnabled());
    // A discount on an old record is refused and the line keeps no discount.
    QVERIFY(desk.setDiscount(0, 10));
    QCOMPARE(desk.feeLines().at(0).Disc, 0.0);
    f.name = QStringLiteral("Changed");
    // Both the save and the delete return refusals, and the stored name stays the default one.
    QVERIFY(desk.save(f));
    QVERIFY(desk.deleteShown());
    QCOMPARE(db().scalar(QStringLiteral("select PName from Patients")).toString(),
             QStringLiteral("Fatima Noor"));

    // Today's registration shown after it: it is not the latest day's any more either.
    const QString today = saveNew(desk, m_fx->paid);
    // Once a later day has a registration, yesterday's record is still old.
    QVERIFY(desk.LoadRecord(sno, f));
    QVERIFY(desk.isOld());
    // The next SNO is today's registration, which can be saved and deleted.
    QVERIFY(desk.LoadRecord(sno + 1, f));
    QCOMPARE(f.PRNO, today);
    QVERIFY(!desk.isOld());
    QVERIFY(desk.canSave());
    QVERIFY(desk.canDelete());
    QVERIFY(desk.listsEnabled());
}

void TestReception::admittedRegistrationIsRefused_data()
{
    // Admitted and OPDEmerg are written straight into the visit row after a normal save.
    QTest::addColumn<int>("admitted");
    QTest::addColumn<int>("opdEmerg");
    QTest::addColumn<QString>("saveMessage");
    QTest::addColumn<QString>("deleteMessage");
    const QString admittedSave =
        QStringLiteral("Basic Information cannot be save here for an "
                       "admitted patient. Refer to admission section please.");
    // Admitted 1 and 2 both refuse the save and the delete with the admission section's messages.
    QTest::newRow("admitted") << 1 << 0 << admittedSave
                              << "Admission secion patient Cannot be deleted here.";
    QTest::newRow("discharged") << 2 << 0 << admittedSave
                                << "Admission secion patient Cannot be deleted here.";
    // A visit registered by admission (OPDEmerg 1) that is not admitted can be saved here, but the
    // delete is refused with a different message.
    QTest::newRow("registered by admission")
        << 0 << 1 << QString() << "Admission Section patient cannot be deleted in this section.";
}

void TestReception::admittedRegistrationIsRefused()
{
    QFETCH(int, admitted);
    QFETCH(int, opdEmerg);
    QFETCH(QString, saveMessage);
    QFETCH(QString, deleteMessage);
    RegistrationDesk desk(db(), m_tdb->session());
    saveNew(desk, m_fx->paid);
    // The fresh database holds only this one visit, so updating every row updates just it.
    db().exec(QStringLiteral("update PHistory set Admitted = ?, OPDEmerg = ?"),
              {admitted, opdEmerg});
    RegistrationFields f;
    QVERIFY(
        desk.LoadRecord(db().scalar(QStringLiteral("select SNO from PHistory")).toLongLong(), f));
    // saveRefusal gives the refusal that save would return, without saving.
    const auto refusal = desk.saveRefusal();
    QCOMPARE(refusal ? refusal->text : QString(), saveMessage);
    // canSave depends only on the record being today's; the admitted check belongs to the save
    // itself.
    QVERIFY(desk.canSave()); // enabled for today's row; the save itself refuses
    const auto del = desk.deleteShown();
    QVERIFY(del);
    QCOMPARE(del->text, deleteMessage);
    // The refused delete left the patient in place.
    QCOMPARE(count(QStringLiteral("select count(*) from Patients")), 1);
}

void TestReception::deleteKeepsNoOrphans()
{
    RegistrationDesk desk(db(), m_tdb->session());
    saveNew(desk, m_fx->paid, QDate::currentDate(), QStringLiteral("Paid Visit"));
    RegistrationFields f;
    // In a fresh database the first visit's SNO is 1.
    QVERIFY(desk.LoadRecord(1, f));
    const auto refused = desk.deleteShown();
    QVERIFY(refused);
    // A visit with money posted cannot be deleted.
    QCOMPARE(refused->text, QStringLiteral("Patient having account records cannot be deleted."));
    QCOMPARE(count(QStringLiteral("select count(*) from Patients")), 1);

    // A visit whose every line was waived carries no money: patient and visit go together.
    RegistrationFields w =
        ReceptionFixture::form(desk.ClearAll(), QStringLiteral("Waived Visit"), 1, m_fx->free);
    desk.LoadAccount(0);
    desk.chooseConsultant(m_fx->free);
    QVERIFY(!desk.setDiscount(0, 100));
    QVERIFY(!desk.setDiscount(1, 50));
    QVERIFY(!desk.save(w));
    // With nothing owed there is no delete refusal, and the delete goes through.
    QVERIFY(!desk.deleteRefusal());
    QVERIFY(!desk.deleteShown());
    QCOMPARE(count(QStringLiteral("select count(*) from Patients where PName = 'Waived Visit'")),
             0);
    // Patient, visit and account rows go together, and the paid visit stays.
    QCOMPARE(count(QStringLiteral("select count(*) from PHistory where PRNO = ?"), {w.PRNO}), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from PAccount where PRNO = ?"), {w.PRNO}), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from PHistory")), 1);
}

void TestReception::twoWorkstationsWithTheSameProposal()
{
    // Both screens propose 00001; the second save finds it taken and takes the next number.
    auto other = m_tdb->openAnother();
    Session s2 = m_tdb->session();
    s2.ComputerName = QStringLiteral("WS-TWO");
    s2.MainConnection = other.get();
    RegistrationDesk a(db(), m_tdb->session());
    RegistrationDesk b(*other, s2);
    RegistrationFields fa =
        ReceptionFixture::form(a.ClearAll(), QStringLiteral("A"), 1, m_fx->paid);
    RegistrationFields fb =
        ReceptionFixture::form(b.ClearAll(), QStringLiteral("B"), 1, m_fx->paid);
    // Both screens propose the same PR number before either saves.
    QCOMPARE(fa.PRNO, fb.PRNO);
    a.LoadAccount(0);
    b.LoadAccount(0);
    a.chooseConsultant(m_fx->paid);
    // Different consultants give different fee totals, so the sums show which screen's lines went
    // to which number.
    b.chooseConsultant(m_fx->surgeon);
    QVERIFY(!a.save(fa));
    QVERIFY(!b.save(fb));
    // The second save found the number taken and moved to the next.
    QVERIFY(fa.PRNO != fb.PRNO);
    // Each workstation's fee lines went to its own registration.
    QCOMPARE(
        db().scalar(QStringLiteral("select sum(AmountIn) from PAccount where PRNO = ?"), {fa.PRNO})
            .toDouble(),
        650.0);
    // 150 default plus the surgeon's 800.
    QCOMPARE(
        db().scalar(QStringLiteral("select sum(AmountIn) from PAccount where PRNO = ?"), {fb.PRNO})
            .toDouble(),
        950.0);
}

void TestReception::twoWorkstationsSavingAtOnce()
{
    // Each station saves eight registrations, sixteen in all.
    constexpr int perStation = 8;
    // Both threads add to it, so it is atomic.
    std::atomic<int> failures{0};
    const ConnectionSpec spec = m_tdb->spec();
    // Copied before the threads start, so they read their own copies.
    const Consultant paid = m_fx->paid;
    auto station = [&](const QString& name) {
        try {
            // Each thread opens its own connection and session; the desk uses that connection.
            auto conn = Database::open(spec);
            Session s = m_tdb->session();
            s.ComputerName = name;
            s.MainConnection = conn.get();
            RegistrationDesk desk(*conn, s);
            for (int i = 0; i < perStation; ++i) {
                RegistrationFields f = ReceptionFixture::form(desk.ClearAll(), name, 1, paid);
                desk.LoadAccount(0);
                desk.chooseConsultant(paid);
                // A refusal counts as a failure; a thrown error is counted in the catch below.
                if (desk.save(f))
                    ++failures;
            }
        } catch (const std::exception& e) {
            qWarning("%s", e.what());
            ++failures;
        }
    };
    std::thread t1(station, QStringLiteral("WS-A"));
    std::thread t2(station, QStringLiteral("WS-B"));
    t1.join();
    t2.join();
    QCOMPARE(failures.load(), 0);
    // Sixteen distinct PR numbers this month whose highest serial is 16: no number was used twice
    // and none skipped.
    QCOMPARE(count(QStringLiteral("select count(distinct PRNO) from PHistory")), 2 * perStation);
    QCOMPARE(count(QStringLiteral("select max(MSNO) from PHistory")), 2 * perStation);
    // Three account lines for each of the sixteen registrations.
    QCOMPARE(count(QStringLiteral("select count(*) from PAccount")), 2 * perStation * 3);
    // Across both stations the ledger balances: total debits equal total credits.
    QCOMPARE(
        db().scalar(QStringLiteral("select sum(DR) - sum(CR) from AccTransactions")).toDouble(),
        0.0);
}

void TestReception::printouts_data()
{
    // doctorBlock sets info row 5's CHK flag.
    QTest::addColumn<int>("kind"); // 0 slip, 1 normal receipt, 2 small receipt, 3 statement
    QTest::addColumn<bool>("doctorBlock");
    // The slip is rendered with the doctor block both on and off; the receipts and statement use
    // one setting each.
    QTest::newRow("prescription slip") << 0 << true;
    QTest::newRow("slip without doctor") << 0 << false;
    QTest::newRow("receipt normal") << 1 << true;
    QTest::newRow("receipt small") << 2 << false;
    QTest::newRow("account statement") << 3 << true;
}

// Yesterday's registration is printed like any other; the layouts get the patient's values.
// With WARDEX_PDF_DIR set the printouts are also written there as PDFs to look at.
void TestReception::printouts()
{
    QFETCH(int, kind);
    QFETCH(bool, doctorBlock);
    // A reference: the hospital details set below reach the desk and the printouts.
    Session& s = m_tdb->session();
    s.HospitalName = QStringLiteral("City Care Hospital & Research Centre");
    s.HospitalAddress = QStringLiteral("21-B Jail Road, Lahore");
    s.HospitalPhone = QStringLiteral("Ph: 042-35761234, 042-35761235");
    s.PrintPrescriptionHeading = true;
    // Info row 5's CHK switches the doctor block that the slip shows as Shape6.
    Config::setInfo(db(), 5, Config::InfoColumn::CHK, doctorBlock ? 1 : 0);
    const char* lines[] = {"OPD: 9 am to 2 pm",    "Evening clinic: 5 pm to 9 pm",
                           "Emergency 24 hours",   "Laboratory",
                           "Open round the clock", "Reports within 24 hours"};
    // Rows 5 to 10 get the six heading texts in order.
    for (int sno = 5; sno <= 10; ++sno)
        Config::setInfo(db(), sno, Config::InfoColumn::Valu, QString::fromLatin1(lines[sno - 5]));
    // Row 8's block is always on, so every layout has heading lines.
    Config::setInfo(db(), 8, Config::InfoColumn::CHK, 1);
    RegistrationDesk desk(db(), s);
    RegistrationFields f =
        ReceptionFixture::form(desk.ClearAll(), QStringLiteral("Fatima Noor"), 1, m_fx->paid);
    // Dated yesterday, so the record is old when loaded for printing.
    f.date = QDate::currentDate().addDays(-1);
    f.weight = QStringLiteral("58 kg");
    f.bp = QStringLiteral("120/80");
    f.refBy = QStringLiteral("Dr. Tariq (Family Clinic)");
    desk.LoadAccount(0);
    desk.chooseConsultant(m_fx->paid);
    // 100 off the 500 doctor line: total 650 less 100 gives 550.
    QVERIFY(!desk.setDiscount(2, 100));
    QVERIFY(!desk.save(f));
    // History and prescription are written directly, since the desk form does not set them.
    db().exec(QStringLiteral("update PHistory set History = ?, Medicine = ?"),
              {QStringLiteral("Fever for 3 days, sore throat.\nNo known allergies."),
               QStringLiteral("1. Tab. Paracetamol 500 mg  1+1+1  x 5 days\n2. Syp. Amoxil 250 mg "
                              " 1 tsp thrice daily x 7 days\n3. Warm saline gargles")});
    RegistrationFields shown;
    // The saved visit reloaded by the serial the desk shows; printing takes that serial.
    QVERIFY(desk.LoadRecord(desk.shownSerial(), shown));
    QVERIFY(desk.isOld());

    std::optional<ReceptionPrintout> p;
    switch (kind) {
    case 0:
        // The slip is given the consultant's eid.
        p = prescriptionSlip(db(), s, desk.shownSerial(), f.eid);
        break;
    case 1:
        // The false flag selects the normal receipt; the text is the ward and bed line.
        p = feeReceipt(db(), s, desk.shownSerial(), false, QStringLiteral("General Ward / Bed 4"));
        break;
    case 2:
        p = feeReceipt(db(), s, desk.shownSerial(), true, QStringLiteral(" "));
        break;
    default:
        // The statement is looked up by PR number rather than by serial.
        p = accountStatement(db(), s, f.PRNO, QStringLiteral(" "));
        break;
    }
    QVERIFY(p);
    // withHeading is passed for both heading parameters.
    const ReportPages pages =
        PrepareReport(p->report, p->sql, p->params, p->withHeading, p->withHeading, s);
    // Every layout fits on one page for this single visit.
    QCOMPARE(pages.count(), 1);
    const QStringList texts = pages.pages.first().texts();
    QVERIFY(texts.contains(QStringLiteral("Fatima Noor")));
    // The hospital's name is printed whole in its heading box, whatever fonts are installed.
    verifyWholeInBox(pages.pages.first(), QStringLiteral("Lbsc"), s.HospitalName);
    // The checks below depend on the heading box, so the test stops after its first failure.
    if (QTest::currentTestFailed())
        return;
    // Every layout except the small receipt shows the PR number as text; on failure all texts are
    // printed, joined by bars.
    if (kind != 2)
        QVERIFY2(texts.contains(f.PRNO), qPrintable(texts.join(QLatin1Char('|'))));
    if (kind == 0) {
        // Shape6 is present exactly when row 5's block is on.
        QCOMPARE(pages.pages.first().find(QStringLiteral("Shape6")) != nullptr, doctorBlock);
        QCOMPARE(texts.contains(QStringLiteral("Dr. Amina Qureshi")), true);
        // The blood pressure is printed with the patient's blood group after it.
        QVERIFY(texts.contains(QStringLiteral("120/80 (B+ive)")));
    }
    if (kind == 1 || kind == 2) {
        // The fee lines of this workstation, and their total after the discount.
        QVERIFY(texts.contains(QStringLiteral("Doctor Fee")));
        // 550.00 is the total after the 100 discount.
        QVERIFY(texts.contains(QStringLiteral("550.00")));
    }
    if (kind != 3) {
        // The slips carry the PR number as a barcode that a scanner reads back.
        const PageElement* bars = pages.pages.first().find(QStringLiteral("BcPRNO"));
        // BcPRNO must be drawn as bars, not as text.
        QVERIFY(bars && bars->kind == PageElement::Kind::Bars);
        QTemporaryDir tmp;
        // The page is written to a temporary PDF, and the barcode is read back from it.
        const QString pdf = writeLookablePdf(pages, tmp.path(), QStringLiteral("slip"));
        const Decoded decoded = decodePdfPage(pdf);
        QVERIFY2(decoded.ok, qPrintable(decoded.error));
        // Exactly one symbol is decoded, and it equals the PR number.
        QCOMPARE(decoded.symbols, QStringList{f.PRNO});
    }
    if (kind == 3) {
        // The statement shows 650.00 charged, 100.00 discount and a balance of 0.
        QVERIFY(texts.contains(QStringLiteral("0"))); // balance: everything was received
        QVERIFY(texts.contains(QStringLiteral("650.00")));
        QVERIFY(texts.contains(QStringLiteral("100.00")));
    }
    // Optional: when the variable is set, each layout is also saved as a PDF to look at.
    const QString dir = qEnvironmentVariable("WARDEX_PDF_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        // File name: the data tag with dashes for spaces, then the database engine's name, so each
        // run with another engine writes its own files.
        QString file = QString::fromLatin1(QTest::currentDataTag())
                           .replace(QLatin1Char(' '), QLatin1Char('-'));
        SaveReportPdf(pages, dir + QLatin1Char('/') + file + QLatin1Char('-') +
                                 engineName(m_tdb->engine()) + QStringLiteral(".pdf"));
    }
}

void TestReception::statementHeadingBlocks()
{
    // Info rows 5 and 8 each switch a block of three heading lines; with both off the frame goes.
    RegistrationDesk desk(db(), m_tdb->session());
    // A visit for the statement to show.
    const QString pr = saveNew(desk, m_fx->paid);
    for (int sno = 5; sno <= 10; ++sno)
        Config::setInfo(db(), sno, Config::InfoColumn::Valu, QStringLiteral("Line %1").arg(sno));
    // Sets rows 5 and 8, then renders the statement without headings.
    auto render = [&](int chk5, int chk8) {
        Config::setInfo(db(), 5, Config::InfoColumn::CHK, chk5);
        Config::setInfo(db(), 8, Config::InfoColumn::CHK, chk8);
        auto p = accountStatement(db(), m_tdb->session(), pr, QStringLiteral(" "));
        return PrepareReport(p->report, p->sql, p->params, false, false, m_tdb->session());
    };
    ReportPages both = render(1, 1);
    QVERIFY(both.pages.first().texts().contains(QStringLiteral("Line 6")));
    QVERIFY(both.pages.first().texts().contains(QStringLiteral("Line 10")));
    // Only row 8 on: the first block's lines go, but the frame Shape2 stays.
    ReportPages second = render(0, 1);
    QVERIFY(!second.pages.first().texts().contains(QStringLiteral("Line 6")));
    QVERIFY(second.pages.first().find(QStringLiteral("Shape2")));
    // Both off: the frame Shape2 and line32 go too.
    ReportPages none = render(0, 0);
    QVERIFY(!none.pages.first().find(QStringLiteral("Shape2")));
    QVERIFY(!none.pages.first().find(QStringLiteral("line32")));
    // A PR number with no visit gives no printout.
    QVERIFY(!accountStatement(db(), m_tdb->session(), QStringLiteral("209901-00001"), {}));
}

WARDEX_TEST_MAIN(TestReception)
#include "tst_reception.moc"
