/*
 * Qt Test cases for the admission desk and its screen, each run against a fresh TestDatabase that
 * init seeds with the reception fixture and with BedsFixture's wards, rooms, beds and general
 * charges. The helpers build a filled AdmissionFields from the desk's cleared form and a BedRef,
 * save it through AdmissionDesk::save and hand back the PR number. Later queries use that number
 * to read PAccount, Admissions, PHistory, Beds and AccTransactions directly. Most cases drive one
 * desk through save, changeRoom, addCharge, saveRecovery, saveFinalAccounts, startDischarge and
 * discharge in that order, then check both the desk's own view and the tables. The concurrency
 * cases open a second connection, or two threads, racing for one bed.
 */
#include "AccountSessions.h"
#include "AdmissionDesk.h"
#include "AdmissionScreen.h"
#include "Ledger.h"
#include "Prompt.h"
#include "ReceptionFixture.h"
#include "ReceptionPrint.h"
#include "RegistrationDesk.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <atomic>
#include <latch>
#include <thread>

using namespace wdx;
using namespace wdx::test;

namespace {

// Two wards: the general ward's room A with beds 1 and 2 at 1000 a day, a private room with
// bed 3 at 3000. General charges: dressing 500 (price fixed), minor surgery 5000 (price may be
// changed).
struct BedsFixture {
    // Inserts rows with explicit keys so the tests can name wards, rooms and beds by number. Every
    // bed starts with PID 0, and the tests count a bed as taken only when its PID is not 0. Rooms
    // are keyed by RTID and RoomID together: both rooms have RoomID 1 and differ only by ward.
    explicit BedsFixture(Database& db)
    {
        db.exec(QStringLiteral("insert into RoomTypes (RTID, RoomType) values (1, 'General Ward'), "
                               "(2, 'Private')"));
        db.exec(QStringLiteral("insert into Rooms (RTID, RoomID, RoomName, Charges) values "
                               "(1, 1, 'Room A', 1000), (2, 1, 'Private 1', 3000)"));
        db.exec(QStringLiteral("insert into Beds (BedID, RTID, RoomID, BedRefName, PID) values "
                               "(1, 1, 1, 'Bed 1', 0), (2, 1, 1, 'Bed 2', 0), "
                               "(3, 2, 1, 'Bed P1', 0)"));
        // The charges are found by SNO. Code 1, the dressing, has EDT 0, and chargeRate bills it
        // at 500 whatever is typed. Code 2, minor surgery, has EDT 1; chargeRate bills a typed
        // rate for it only when the session holds REDT.
        db.exec(QStringLiteral("insert into GenExpenses (AccTID, SNO, ExpName, Amount, EDT) values "
                               "(127, 1, 'Dressing', 500, 0), (117, 2, 'Minor Surgery', 5000, 1)"));
    }
};

// A bed given by ward (RTID), room and bed number, with the daily rate the form offers for it. The
// three constants match BedsFixture's rows: kBed1 and kBed2 share room A at 1000, and kBed3 is the
// private bed at 3000.
struct BedRef {
    int rtid, room, bed;
    double charges;
};
const BedRef kBed1{1, 1, 1, 1000};
const BedRef kBed2{1, 1, 2, 1000};
const BedRef kBed3{2, 1, 3, 3000};

} // namespace

// The admission desk: beds taken once, stays and their days, charges and cash, the final
// accounts through the ledger, discharge and deletion.
class TestAdmission : public QObject {
    Q_OBJECT
private slots:
    // A new database for every test keeps absolute counts such as select count(*) from Patients
    // meaningful. BedsFixture is a local: its rows stay in the database, and only the object is
    // dropped. m_fx is kept because the tests read its consultants.
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<ReceptionFixture>(db());
        BedsFixture beds(db());
    }
    // Released in the reverse order of init, the fixture before the database it was built on.
    void cleanup()
    {
        m_fx.reset();
        m_tdb.reset();
    }
    void dayRule_data();
    void dayRule();
    void dayCounts_data();
    void dayCounts();
    void checksInOrder_data();
    void checksInOrder();
    void twoDesksOneBed();
    void twoThreadsOneBed();
    void changeRoomToABedTakenMeanwhile();
    void dischargeBillsEveryDayAndIsIdempotent();
    void clearance_data();
    void clearance();
    void dischargeDateMustLieInTheStay();
    void savingByStatus();
    void deletion();
    void chargeRate_data();
    void chargeRate();
    void chargeRefusals();
    void failedRecoveryWritesNothing();
    void printouts();
    void screen();

private:
    Database& db() { return m_tdb->db(); }
    // Reads the first column of the first row as a number. It serves both count(*) queries and
    // single values such as a bed's PID or a row's SNO.
    qint64 count(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toLongLong();
    }
    // Starts from what the desk's ClearAll() returns and lets the fixture fill the patient's
    // particulars, in department 1 with the paid consultant. Only the RegistrationFields base is
    // assigned through the cast, so the admission fields are set after it. Charges go in as text,
    // as typed on the screen, e.g. "1000" for kBed1.
    AdmissionFields form(AdmissionDesk& desk, const BedRef& bed, const QString& name,
                         QDate date = QDate::currentDate())
    {
        AdmissionFields f;
        static_cast<RegistrationFields&>(f) =
            ReceptionFixture::form(desk.ClearAll(), name, 1, m_fx->paid);
        f.date = date;
        f.rtid = bed.rtid;
        f.roomId = bed.room;
        f.bedId = bed.bed;
        f.charges = QString::number(bed.charges);
        return f;
    }
    // A new admission, saved; returns its PR number.
    QString admit(AdmissionDesk& desk, const BedRef& bed, QDate date = QDate::currentDate(),
                  const QString& name = QStringLiteral("Rukhsana Bibi"))
    {
        // On a refusal the problem's text is logged and an empty string comes back, so callers
        // check !pr.isEmpty(). On success the PR number is read from f after the save.
        AdmissionFields f = form(desk, bed, name, date);
        const auto p = desk.save(f);
        if (p)
            qWarning("%s", qPrintable(p->text));
        return p ? QString() : f.PRNO;
    }
    // Joins each stay's Dys in the order stays() lists them. For example, two days in one bed and
    // then one day in another gives "2,1"; the tests compare this text.
    QString dysOf(AdmissionDesk& desk)
    {
        QStringList out;
        for (const Stay& s : desk.stays())
            out << QString::number(s.Dys);
        return out.join(QLatin1Char(','));
    }
    // The PR number's ledger without row numbers and times: what two runs must agree on.
    QStringList ledgerOf(const QString& pr)
    {
        QStringList rows;
        // Nine columns are read and joined with |. The order by covers the account, the reference,
        // RSNO and the amounts, so equal ledgers give equal lists whatever order the rows were
        // inserted in.
        QSqlQuery q = db().exec(QStringLiteral("select AccTID, RefID, DR, CR, LOC, RSNO, SnID, "
                                               "Description, RNDT from AccTransactions where "
                                               "PRNo = ? order by AccTID, RefID, RSNO, DR, CR"),
                                {pr});
        while (q.next()) {
            QStringList r;
            for (int c = 0; c < 9; ++c)
                r << q.value(c).toString();
            rows << r.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Net DR minus CR on account 135 for the PR number. COALESCE makes this 0 when there are no
    // rows. The discharge tests expect it to be 0 once the accounts are settled.
    double balance135(const QString& pr)
    {
        return db()
            .scalar(QStringLiteral("select COALESCE(sum(DR - CR), 0) from AccTransactions where "
                                   "PRNo = ? and AccTID = 135"),
                    {pr})
            .toDouble();
    }

    // Created in init and reset in cleanup, so each test owns its own pair.
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<ReceptionFixture> m_fx;
};

// Dates are counted in days before today; toAgo -1 means the stay has no end date, and last marks
// the patient's final stay. An open stay counts today minus its start, at least 1: five days ago
// gives 5, and yesterday, today or a future date gives 1. A stay left for another bed counts from
// start to end, so leaving on the first day gives 0, while a discharge on the first day still
// gives 1. A closed stay whose end lies before its start gives 0.
void TestAdmission::dayRule_data()
{
    QTest::addColumn<int>("fromAgo");
    QTest::addColumn<int>("toAgo"); // -1: open
    QTest::addColumn<bool>("last");
    QTest::addColumn<int>("days");
    QTest::newRow("open, today") << 0 << -1 << true << 1;
    QTest::newRow("open, from yesterday") << 1 << -1 << true << 1;
    QTest::newRow("open, from five days ago") << 5 << -1 << true << 5;
    QTest::newRow("left for another bed on its first day") << 3 << 3 << false << 0;
    QTest::newRow("left for another bed after two days") << 3 << 1 << false << 2;
    QTest::newRow("discharged on its first day") << 2 << 2 << true << 1;
    QTest::newRow("dated after today") << -2 << -1 << true << 1;
    QTest::newRow("closed before it began") << 1 << 3 << false << 0;
}

// An open end is passed as an invalid QDate. Today is passed in explicitly rather than read inside
// stayDays.
void TestAdmission::dayRule()
{
    QFETCH(int, fromAgo);
    QFETCH(int, toAgo);
    QFETCH(bool, last);
    QFETCH(int, days);
    const QDate today = QDate::currentDate();
    QCOMPARE(AdmissionDesk::stayDays(today.addDays(-fromAgo),
                                     toAgo < 0 ? QDate() : today.addDays(-toAgo), last, today),
             days);
}

// scenario chooses how dayCounts sets up the admission; dys is the expected dysOf text, and bed is
// the BedID of the last stay.
void TestAdmission::dayCounts_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<QString>("dys");
    QTest::addColumn<int>("bed"); // of the last stay
    QTest::newRow("admitted today") << 0 << "1" << 1;
    QTest::newRow("open stay from yesterday") << 1 << "1" << 1;
    QTest::newRow("stay closed on its first day") << 2 << "0,1" << 2;
    QTest::newRow("room changed on the admission day") << 3 << "1" << 3;
    QTest::newRow("room changed two days after admission") << 4 << "2,1" << 3;
    QTest::newRow("discharged on the admission day") << 5 << "1" << 1;
}

void TestAdmission::dayCounts()
{
    QFETCH(int, scenario);
    QFETCH(QString, dys);
    QFETCH(int, bed);
    const QDate today = QDate::currentDate();
    AdmissionDesk desk(db(), m_tdb->session());
    // Admission date for each scenario: one day ago for scenario 1, three for scenario 2, two for
    // scenario 4, and today otherwise.
    const int ago = scenario == 1 ? 1 : scenario == 2 ? 3 : scenario == 4 ? 2 : 0;
    const QString pr = admit(desk, kBed1, today.addDays(-ago));
    QVERIFY(!pr.isEmpty());
    // Writes the tables directly. The first stay ends on the day it began (0 days), bed 1 is
    // freed, bed 2 goes to this patient, and a second stay in bed 2 opens yesterday at rate and
    // net 1000 (1 day). That gives "0,1".
    if (scenario == 2) {
        // A stay left on the day it began, then a stay in bed 2 from the next day.
        db().exec(QStringLiteral("update Admissions set TDate = FDate where PRNO = ?"), {pr});
        db().exec(QStringLiteral("update Beds set PID = 0 where BedID = 1"));
        db().exec(QStringLiteral("update Beds set PID = ? where BedID = 2"), {desk.patientId()});
        db().exec(QStringLiteral("insert into Admissions (PRNO, RTID, RoomID, BedID, FDate, Rate, "
                                 "Net) values (?, 1, 1, 2, ?, 1000, 1000)"),
                  {pr, today.addDays(-1)});
    }
    // changeRoom returns an empty optional on success. Made on the admission day (scenario 3), the
    // move leaves a single stay, in bed 3, giving "1". Made two days later (scenario 4), the first
    // stay keeps its two days and a new stay in bed 3 begins, giving "2,1".
    if (scenario == 3 || scenario == 4)
        QVERIFY(!desk.changeRoom(kBed3.rtid, kBed3.room, kBed3.bed, kBed3.charges, 0));
    // discharge takes the code returned by startDischarge. A discharge on the admission day still
    // counts one day and leaves no bed taken.
    if (scenario == 5) {
        const QString code = desk.startDischarge();
        QVERIFY(!desk.discharge(code, today, QStringLiteral("Recovered")));
    }
    AdmissionFields shown;
    // Reloads the shown record so that stays() and the shown bed come from the database. After
    // rewriteBedCharges, the checks below expect one account-134 row per stay.
    QVERIFY(desk.LoadRecord(desk.shownSerial(), shown));
    desk.rewriteBedCharges();
    QCOMPARE(dysOf(desk), dys);
    QCOMPARE(desk.stays().last().BedID, bed);
    QCOMPARE(shown.bedId, bed);
    // Only the bed the patient is in is taken (none after discharge).
    QCOMPARE(count(QStringLiteral("select count(*) from Beds where PID <> 0")),
             scenario == 5 ? 0 : 1);
    if (scenario != 5)
        QCOMPARE(count(QStringLiteral("select BedID from Beds where PID = ?"), {desk.patientId()}),
                 qint64(bed));
    // One bed-charge row per stay, its amount the stay's days at its rate.
    double expected = 0;
    for (const Stay& s : desk.stays())
        expected += s.Dys * s.Net;
    QCOMPARE(
        count(QStringLiteral("select count(*) from PAccount where PRNO = ? and ACTNo = 134"), {pr}),
        qint64(desk.stays().size()));
    QCOMPARE(db().scalar(QStringLiteral("select sum(AmountIn) from PAccount where PRNO = ? and "
                                        "ACTNo = 134"),
                         {pr})
                 .toDouble(),
             expected);
}

// Each row passes every check before the one it breaks, and the first row breaks all of them, so
// the messages fix the order: name, then bed, then charges, then discount. Text of spaces only
// counts as empty, and a discount 0.5 above the 1000 charge is refused.
void TestAdmission::checksInOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bed");
    QTest::addColumn<QString>("charges");
    QTest::addColumn<double>("discount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("no name") << " " << 0 << "" << 0.0 << "Enter Patient Name Please."
                             << "Name";
    QTest::newRow("no bed") << "Ali" << 0 << "" << 0.0
                            << "Enter Ward/Room/Bed complete information Please."
                            << "Bed";
    QTest::newRow("no charges") << "Ali" << 1 << " " << 0.0 << "Add Bed charges please."
                                << "Charges";
    QTest::newRow("discount above charges")
        << "Ali" << 1 << "1000" << 1000.5 << "Discount cannot be greater than total."
        << "Disc";
}

// A refusal in any of these checks must leave the Patients table empty.
void TestAdmission::checksInOrder()
{
    QFETCH(QString, name);
    QFETCH(int, bed);
    QFETCH(QString, charges);
    QFETCH(double, discount);
    QFETCH(QString, message);
    QFETCH(QString, title);
    AdmissionDesk desk(db(), m_tdb->session());
    AdmissionFields f = form(desk, kBed1, name);
    f.bedId = bed;
    f.charges = charges;
    f.discount = discount;
    const auto p = desk.save(f);
    QVERIFY(p);
    QCOMPARE(p->text, message);
    QCOMPARE(p->title, title);
    QCOMPARE(count(QStringLiteral("select count(*) from Patients")), 0);
}

// Two desks on separate connections with different computer names. Both fill a form for bed 1
// before either saves, so the second save meets a bed that its own lists still showed as free.
void TestAdmission::twoDesksOneBed()
{
    auto other = m_tdb->openAnother();
    Session s2 = m_tdb->session();
    s2.ComputerName = QStringLiteral("WS-TWO");
    s2.MainConnection = other.get();
    AdmissionDesk a(db(), m_tdb->session());
    AdmissionDesk b(*other, s2);
    AdmissionFields fa = form(a, kBed1, QStringLiteral("First Come"));
    AdmissionFields fb = form(b, kBed1, QStringLiteral("Second Come"));
    // Both screens list bed 1 as free.
    QCOMPARE(a.beds(1, 1).first().id, 1);
    QCOMPARE(b.beds(1, 1).first().id, 1);
    // The first save succeeds. The second is refused with a critical Bed problem and leaves desk b
    // new and not admitted.
    QVERIFY(!a.save(fa));
    const auto refused = b.save(fb);
    QVERIFY(refused);
    QCOMPARE(refused->text, QStringLiteral("This bed is already occupied. Select another bed "
                                           "please."));
    QCOMPARE(refused->title, QStringLiteral("Bed"));
    QCOMPARE(refused->icon, Problem::Icon::Critical);
    QVERIFY(b.isNew());
    QCOMPARE(b.status(), AdmissionDesk::NotAdmitted);
    // The second desk left nothing behind; its lists no longer offer the bed.
    QCOMPARE(count(QStringLiteral("select count(*) from Patients")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from PHistory")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from Admissions")), 1);
    // Only the first admission's PAccount row exists.
    QCOMPARE(count(QStringLiteral("select count(*) from PAccount")), 1);
    QCOMPARE(count(QStringLiteral("select PID from Beds where BedID = 1")), a.patientId());
    QCOMPARE(b.beds(1, 1).size(), 1);
    QCOMPARE(b.beds(1, 1).first().id, 2);
    // Another bed is taken without trouble.
    fb.bedId = 2;
    QVERIFY(!b.save(fb));
    QVERIFY(fa.PRNO != fb.PRNO);
}

// Each round races two stations for one bed, and each station opens its own connection from the
// test database's spec. A save counts as refused only when its problem is titled Bed; any other
// problem or exception counts as a failure. After one round for each of the three beds there are
// three patients, each in the bed its stay names.
void TestAdmission::twoThreadsOneBed()
{
    const ConnectionSpec spec = m_tdb->spec();
    for (const BedRef& bed : {kBed1, kBed2, kBed3}) {
        std::atomic<int> admitted{0}, refused{0}, failures{0};
        std::latch start(2);
        // The lambda captures the counters, the latch and the bed by reference. They outlive both
        // threads because the threads are joined inside the same loop pass.
        auto station = [&](const QString& name) {
            try {
                auto conn = Database::open(spec);
                Session s = m_tdb->session();
                s.ComputerName = name;
                s.MainConnection = conn.get();
                AdmissionDesk desk(*conn, s);
                AdmissionFields f;
                static_cast<RegistrationFields&>(f) =
                    ReceptionFixture::form(desk.ClearAll(), name, 1, m_fx->paid);
                f.rtid = bed.rtid;
                f.roomId = bed.room;
                f.bedId = bed.bed;
                f.charges = QString::number(bed.charges);
                // Each thread waits here until the other has built its desk and form, so the two
                // saves start together.
                start.arrive_and_wait();
                const auto p = desk.save(f);
                if (!p)
                    ++admitted;
                else if (p->title == QStringLiteral("Bed"))
                    ++refused;
                else
                    ++failures;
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
        QCOMPARE(admitted.load(), 1);
        QCOMPARE(refused.load(), 1);
    }
    QCOMPARE(count(QStringLiteral("select count(*) from Patients")), 3);
    QCOMPARE(count(QStringLiteral("select count(*) from PHistory")), 3);
    QCOMPARE(count(QStringLiteral("select count(*) from Admissions")), 3);
    QCOMPARE(count(QStringLiteral("select count(distinct PID) from Beds where PID <> 0")), 3);
    // Each bed holds the patient of the registration whose stay names it.
    QCOMPARE(count(QStringLiteral("select count(*) from Admissions a join PHistory h on h.PRNO = "
                                  "a.PRNO join Beds b on b.BedID = a.BedID and b.PID = h.PID")),
             3);
}

void TestAdmission::changeRoomToABedTakenMeanwhile()
{
    auto other = m_tdb->openAnother();
    Session s2 = m_tdb->session();
    s2.ComputerName = QStringLiteral("WS-TWO");
    s2.MainConnection = other.get();
    AdmissionDesk a(db(), m_tdb->session());
    AdmissionDesk b(*other, s2);
    // Desk a's patient is admitted two days back into bed 1. Desk b then takes bed 3 after a could
    // list it, so a's move to bed 3 can only be refused when it is written.
    const QString pr = admit(a, kBed1, QDate::currentDate().addDays(-2));
    QVERIFY(!pr.isEmpty());
    QCOMPARE(a.wards().size(), 2); // bed 3 is offered in the private ward
    admit(b, kBed3, QDate::currentDate(), QStringLiteral("Quicker Desk"));
    const auto p = a.changeRoom(kBed3.rtid, kBed3.room, kBed3.bed, kBed3.charges, 0);
    QVERIFY(p);
    QCOMPARE(p->text, QStringLiteral("This bed is already occupied. Select another bed please."));
    // The patient keeps the old bed and the stay is as it was.
    QCOMPARE(count(QStringLiteral("select PID from Beds where BedID = 1")), a.patientId());
    QCOMPARE(count(QStringLiteral("select PID from Beds where BedID = 3")), b.patientId());
    const QList<Stay> stays = a.stays();
    QCOMPARE(stays.size(), 1);
    QCOMPARE(stays.first().BedID, 1);
    QVERIFY(!stays.first().ToDate.isValid());
    // The move to the free bed 2 succeeds and adds a second stay, and bedText names the new bed.
    QVERIFY(!a.changeRoom(kBed2.rtid, kBed2.room, kBed2.bed, kBed2.charges, 0));
    QCOMPARE(a.stays().size(), 2);
    QCOMPARE(a.bedText(), QStringLiteral("General Ward / Room A / Bed 2"));
}

void TestAdmission::dischargeBillsEveryDayAndIsIdempotent()
{
    AdmissionDesk desk(db(), m_tdb->session());
    const QString pr = admit(desk, kBed1);
    // Five days pass without anyone opening the accounts tab: the bed charge still says the
    // one day of the admission.
    db().exec(QStringLiteral("update Admissions set FDate = ? where PRNO = ?"),
              {QDate::currentDate().addDays(-5), pr});
    // The dressing is charged at its fixed 500 and an advance of 2000 is taken. Account 134 in
    // PAccount still holds 1000, one day at bed 1's rate, because FDate was moved back behind the
    // desk's back.
    QVERIFY(!desk.addCharge(1, 0, 0));
    QVERIFY(!desk.saveRecovery(2000, 0));
    QCOMPARE(db().scalar(QStringLiteral("select AmountIn from PAccount where PRNO = ? and "
                                        "ACTNo = 134"),
                         {pr})
                 .toDouble(),
             1000.0);

    // Running the final accounts twice must leave the same ledger rows, as ledgerOf compares them.
    QVERIFY(!desk.saveFinalAccounts());
    const QStringList once = ledgerOf(pr);
    QVERIFY(!desk.saveFinalAccounts());
    QCOMPARE(ledgerOf(pr), once);
    // One clearance (the advance of 2000 is a row of its own).
    QCOMPARE(
        count(QStringLiteral("select count(*) from PAccount where PRNO = ? and ACTNo = 107"), {pr}),
        2);

    // A wrong code is refused with a problem. The code returned by startDischarge, lowered, is
    // accepted and the desk reads Discharged.
    const QString code = desk.startDischarge();
    QVERIFY(desk.discharge(QStringLiteral("XXXXX"), QDate::currentDate(), {}));
    QVERIFY(!desk.discharge(code.toLower(), QDate::currentDate(), QStringLiteral("Stable")));
    QCOMPARE(desk.status(), AdmissionDesk::Discharged);
    // At discharge account 134 is credited 5000, five days at 1000, not the 1000 still in
    // PAccount. The dressing is credited 500 under account 127, and account 135 ends at zero.
    QCOMPARE(db().scalar(QStringLiteral("select sum(CR) from AccTransactions where PRNo = ? and "
                                        "AccTID = 134"),
                         {pr})
                 .toDouble(),
             5000.0);
    QCOMPARE(db().scalar(QStringLiteral("select sum(CR) from AccTransactions where PRNo = ? and "
                                        "AccTID = 127"),
                         {pr})
                 .toDouble(),
             500.0);
    QCOMPARE(balance135(pr), 0.0);
    QCOMPARE(desk.balance(), 0.0);
    QSqlQuery h = db().exec(
        QStringLiteral("select Admitted, DischargeDate, DischRem from PHistory where PRNO = ?"),
        {pr});
    QVERIFY(h.next());
    // After the discharge, PHistory has Admitted 2, the discharge date and the remark, and no bed
    // is taken.
    QCOMPARE(h.value(0).toInt(), 2);
    QCOMPARE(h.value(1).toDate(), QDate::currentDate());
    QCOMPARE(h.value(2).toString(), QStringLiteral("Stable"));
    QCOMPARE(count(QStringLiteral("select count(*) from Beds where PID <> 0")), 0);
    // Every row is in the admission session; the bed charges under 5, the rest under 6.
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions where PRNo = ? and "
                                  "(SnID <> 1 or LOC not in (5, 6))"),
                   {pr}),
             0);
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions where PRNo = ? and "
                                  "LOC = 5"),
                   {pr}),
             2);
    // Shown again the next time, the discharged admission keeps its five days.
    AdmissionFields shown;
    QVERIFY(desk.LoadRecord(desk.shownSerial(), shown));
    QCOMPARE(dysOf(desk), QStringLiteral("5"));
    // Once the patient is discharged, the final accounts return a problem.
    QVERIFY(desk.saveFinalAccounts());
}

void TestAdmission::clearance_data()
{
    // amtRec is what the clearance row records against charges of 3500. An advance of 1000 leaves
    // 2500 to receive, and one of 5000 means 1500 is returned. When the advance is exactly 3500
    // there is no clearance row.
    QTest::addColumn<double>("advance");
    QTest::addColumn<QString>("details");
    QTest::addColumn<double>("amtRec");
    // Charges: three days at 1000 and a dressing of 500.
    QTest::newRow("money received") << 1000.0 << "Cash Received" << 2500.0;
    QTest::newRow("money returned") << 5000.0 << "Cash Returned back" << -1500.0;
    QTest::newRow("nothing due") << 3500.0 << "" << 0.0;
}

void TestAdmission::clearance()
{
    QFETCH(double, advance);
    QFETCH(QString, details);
    QFETCH(double, amtRec);
    AdmissionDesk desk(db(), m_tdb->session());
    const QString pr = admit(desk, kBed1, QDate::currentDate().addDays(-3));
    QVERIFY(!desk.addCharge(1, 0, 0));
    QVERIFY(!desk.saveRecovery(advance, 0));
    const QString code = desk.startDischarge();
    QVERIFY(!desk.discharge(code, QDate::currentDate(), {}));

    QCOMPARE(balance135(pr), 0.0);
    QCOMPARE(desk.balance(), 0.0);
    // The advance, and the clearance when something was due.
    QCOMPARE(count(QStringLiteral("select count(*) from PAccount where PRNO = ? and LOC = 6 and "
                                  "ACTNo = 107"),
                   {pr}),
             details.isEmpty() ? 1 : 2);
    if (!details.isEmpty())
        QCOMPARE(db().scalar(QStringLiteral("select AmtRec from PAccount where PRNO = ? and "
                                            "Details = ? and AmtRec <> ?"),
                             {pr, details, advance})
                     .toDouble(),
                 amtRec);
    // Cash in session 1 at the admission counter is 3500 in every row: 1000 + 2500, 5000 − 1500,
    // or 3500.
    AccountSessions sessions(db(), m_tdb->session());
    QCOMPARE(sessions.sessionCash(Counter::Admission, 1), 3500.0);
    // A return is recorded as a ledger pair under the Cash Returned back description: 1500 debited
    // to account 135 and 1500 credited to account 107.
    if (amtRec < 0) {
        const QString text = QStringLiteral("Cash Returned back (PRNo: ") + pr + QLatin1Char(')');
        QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions where PRNo = ? and "
                                      "LOC = 6 and Description = ? and ((AccTID = 135 and DR = "
                                      "1500) or (AccTID = 107 and CR = 1500))"),
                       {pr, text}),
                 2);
    }
    // The advance's ledger row debits account 107 by the advance. Its description is compared
    // exactly as written, with the PR number in brackets.
    QCOMPARE(db().scalar(QStringLiteral("select Description from AccTransactions where PRNo = ? "
                                        "and AccTID = 107 and DR = ?"),
                         {pr, advance})
                 .toString(),
             QStringLiteral("Cash Debited for for Advance  (PRNo: ") + pr + QLatin1Char(')'));
}

void TestAdmission::dischargeDateMustLieInTheStay()
{
    AdmissionDesk desk(db(), m_tdb->session());
    // Admitted two days ago. Three days ago lies before the stay and tomorrow lies after it, so
    // both are refused with a Discharge Date problem, nothing is posted and the patient stays
    // admitted. Yesterday is accepted, and the stay from two days ago to yesterday counts one day.
    admit(desk, kBed1, QDate::currentDate().addDays(-2));
    const QString code = desk.startDischarge();
    for (const QDate& d : {QDate::currentDate().addDays(-3), QDate::currentDate().addDays(1)}) {
        const auto p = desk.discharge(code, d, {});
        QVERIFY(p);
        QCOMPARE(p->title, QStringLiteral("Discharge Date"));
    }
    QCOMPARE(desk.status(), AdmissionDesk::Admitted);
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions")), 0);
    QVERIFY(!desk.discharge(code, QDate::currentDate().addDays(-1), {}));
    QCOMPARE(dysOf(desk), QStringLiteral("1"));
}

void TestAdmission::savingByStatus()
{
    AdmissionDesk desk(db(), m_tdb->session());
    const QString pr = admit(desk, kBed1);
    AdmissionFields f;
    QVERIFY(desk.LoadRecord(desk.shownSerial(), f));
    QCOMPARE(desk.status(), AdmissionDesk::Admitted);
    // Admitted: the particulars change, nothing else is written.
    f.name = QStringLiteral("Rukhsana Begum");
    f.bloodGroup = QStringLiteral("O+ive");
    f.bedId = 2; // the lists may show anything: the bed is changed by "Change Room" only
    QVERIFY(!desk.save(f));
    QCOMPARE(db().scalar(QStringLiteral("select PName from Patients")).toString(),
             QStringLiteral("Rukhsana Begum"));
    QCOMPARE(count(QStringLiteral("select count(*) from PHistory")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from Admissions")), 1);
    // The one taken bed is still bed 1, although the form held bedId 2.
    QCOMPARE(count(QStringLiteral("select BedID from Beds where PID <> 0")), 1);

    // Discharged: nothing at all, not even gender or blood group.
    QVERIFY(!desk.discharge(desk.startDischarge(), QDate::currentDate(), {}));
    QVERIFY(desk.LoadRecord(desk.shownSerial(), f));
    QCOMPARE(desk.status(), AdmissionDesk::Discharged);
    // Every column of the patient row is compared before and after the refused save.
    QSqlQuery before = db().exec(QStringLiteral("select * from Patients"));
    QVERIFY(before.next());
    f.name = QStringLiteral("Changed");
    f.gender = QStringLiteral("Male");
    f.bloodGroup = QStringLiteral("AB-ive");
    const auto p = desk.save(f);
    QVERIFY(p);
    QCOMPARE(p->text, QStringLiteral("Already Discharged. Cannot edit."));
    QCOMPARE(p->title, QStringLiteral("Discharged"));
    QSqlQuery after = db().exec(QStringLiteral("select * from Patients"));
    QVERIFY(after.next());
    for (int c = 0; c < before.record().count(); ++c)
        QCOMPARE(after.value(c), before.value(c));
    // Nor does a discharged admission take charges or cash.
    QCOMPARE(desk.addCharge(1, 0, 0)->title, QStringLiteral("Discharged"));
    QCOMPARE(desk.saveRecovery(100, 0)->title, QStringLiteral("Discharged"));
    QCOMPARE(desk.deleteShown()->title, QStringLiteral("Discharged"));

    // A returning patient fetched by "Patient ID:" is admitted again without a new patient
    // row; a number only proposed is never written to.
    AdmissionFields again;
    QVERIFY(desk.loadPatient(desk.patientId(), again));
    again.rtid = 1;
    again.roomId = 1;
    again.bedId = 2;
    again.charges = QStringLiteral("1000");
    again.depId = 1;
    again.eid = m_fx->paid.eid;
    // The readmission adds a second PHistory row with OPDEmerg 1 for the same patient.
    QVERIFY(!desk.save(again));
    QCOMPARE(count(QStringLiteral("select count(*) from Patients")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from PHistory where OPDEmerg = 1")), 2);
    // A PID typed into a new form is not used: saving creates a second patient, the first keeps
    // its name, and the PR numbers differ.
    AdmissionFields proposed = form(desk, kBed3, QStringLiteral("New Person"));
    proposed.PID = QString::number(desk.patientId()); // typed, never fetched
    QVERIFY(!desk.save(proposed));
    QCOMPARE(count(QStringLiteral("select count(*) from Patients")), 2);
    QCOMPARE(db().scalar(QStringLiteral("select PName from Patients where PID = ?"), {again.PID})
                 .toString(),
             QStringLiteral("Rukhsana Begum"));
    QVERIFY(pr != proposed.PRNO);
}

void TestAdmission::deletion()
{
    AdmissionDesk desk(db(), m_tdb->session());
    // Cash taken: refused.
    admit(desk, kBed1, QDate::currentDate(), QStringLiteral("Paid Advance"));
    QVERIFY(!desk.saveRecovery(500, 0));
    auto refused = desk.deleteShown();
    QVERIFY(refused);
    QCOMPARE(refused->text, QStringLiteral("Patient having account records cannot be deleted."));
    QCOMPARE(refused->title, QStringLiteral("Delete"));
    QCOMPARE(count(QStringLiteral("select count(*) from Admissions")), 1);

    // A charge without cash or ledger rows: everything goes, the bed is free again.
    const QString pr = admit(desk, kBed2, QDate::currentDate(), QStringLiteral("Wrong Entry"));
    QVERIFY(!desk.addCharge(1, 0, 0));
    QVERIFY(!desk.deleteShown());
    QCOMPARE(count(QStringLiteral("select count(*) from Patients where PName = 'Wrong Entry'")), 0);
    for (const char* table : {"PHistory", "PAccount", "Admissions"})
        QCOMPARE(count(QStringLiteral("select count(*) from ") + QLatin1String(table) +
                           QStringLiteral(" where PRNO = ?"),
                       {pr}),
                 0);
    QCOMPARE(count(QStringLiteral("select PID from Beds where BedID = 2")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from Patients")), 1);

    // An OPD registration of the reception is refused here.
    RegistrationDesk reception(db(), m_tdb->session());
    RegistrationFields r =
        ReceptionFixture::form(reception.ClearAll(), QStringLiteral("OPD Visit"), 1, m_fx->paid);
    // The OPD registration is saved through the reception desk, and the admission desk then loads
    // its serial.
    reception.LoadAccount(0);
    QVERIFY(!reception.save(r));
    AdmissionFields opd;
    QVERIFY(desk.LoadRecord(reception.shownSerial(), opd));
    QCOMPARE(desk.deleteShown()->text,
             QStringLiteral("OPD patient cannot be deleted in this section."));
}

void TestAdmission::chargeRate_data()
{
    // code 1 is the dressing (EDT 0, 500) and code 2 is minor surgery (EDT 1, 5000). The typed
    // rate is billed only for an editable charge and a user holding REDT; otherwise the stored
    // amount is billed.
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("redt");
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("billed");
    QTest::newRow("fixed price, user may edit") << 1 << true << 800.0 << 500.0;
    QTest::newRow("editable price, user may edit") << 2 << true << 4200.0 << 4200.0;
    QTest::newRow("editable price, user may not") << 2 << false << 4200.0 << 5000.0;
}

void TestAdmission::chargeRate()
{
    QFETCH(int, code);
    QFETCH(bool, redt);
    QFETCH(double, typed);
    QFETCH(double, billed);
    // The right is set on the session before the desk is built from it.
    m_tdb->session().Rights.set(AdmissionRights, Flag::REDT, redt);
    AdmissionDesk desk(db(), m_tdb->session());
    const QString pr = admit(desk, kBed1);
    const QList<ChargeItem> found = desk.findCharges(QString::number(code));
    QCOMPARE(found.size(), 1);
    // rateEditable must agree with whether the typed rate is the one billed.
    QCOMPARE(desk.rateEditable(found.first()), billed == typed);
    // A discount of 100 is passed, so AmountIn is the billed amount less 100, e.g. 4200 − 100 =
    // 4100. The charge row has LOC 6, RefNo 107 and its code.
    QVERIFY(!desk.addCharge(code, typed, 100));
    QSqlQuery q = db().exec(QStringLiteral("select Amount, Disc, AmountIn, LOC, RefNo, Code, RNDT "
                                           "from PAccount where PRNO = ? and ACTNo <> 134"),
                            {pr});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), billed);
    QCOMPARE(q.value(2).toDouble(), billed - 100);
    QCOMPARE(q.value(3).toInt(), 6);
    QCOMPARE(q.value(4).toInt(), 107);
    QCOMPARE(q.value(5).toString(), QString::number(code));
    // RNDT holds the desk's secondKey, which must differ from firstKey.
    QCOMPARE(q.value(6).toString(), desk.secondKey());
    QVERIFY(desk.secondKey() != desk.firstKey());
}

void TestAdmission::chargeRefusals()
{
    AdmissionDesk desk(db(), m_tdb->session());
    const QString pr = admit(desk, kBed1);
    // A name's start finds the charges; a quote in it is only text.
    QCOMPARE(desk.findCharges(QStringLiteral("Mi")).size(), 1);
    QCOMPARE(desk.findCharges(QStringLiteral("x' or '1'='1")).size(), 0);
    QCOMPARE(desk.addCharge(99, 10, 0)->text,
             QStringLiteral("Expenses with given code does not exist."));
    // A discount of 501 on the 500 dressing is refused.
    QCOMPARE(desk.addCharge(1, 0, 501)->text,
             QStringLiteral("Discount should not be greater than total price."));
    // The SNO of the bed-charge row; deleting that row is refused.
    const qint64 bedRow =
        count(QStringLiteral("select SNO from PAccount where PRNO = ? and ACTNo = 134"), {pr});
    QCOMPARE(desk.deleteCharge(bedRow)->text,
             QStringLiteral("Records of receiption cannot be deleted."));
    QVERIFY(!desk.addCharge(1, 0, 0));
    const qint64 charge =
        count(QStringLiteral("select SNO from PAccount where PRNO = ? and ACTNo = 127"), {pr});
    // Charged in a session whose cash was handed over: it stays.
    db().exec(QStringLiteral("update PAccount set SnId = 0 where SNO = ?"), {charge});
    QCOMPARE(desk.deleteCharge(charge)->text,
             QStringLiteral("Records of previous session cannot be deleted."));
    db().exec(QStringLiteral("update PAccount set SnId = 1 where SNO = ?"), {charge});
    // Moved to its income account by the final accounts, it takes its ledger pair along.
    QVERIFY(!desk.saveFinalAccounts());
    QVERIFY(!desk.deleteCharge(charge));
    QCOMPARE(count(QStringLiteral("select count(*) from AccTransactions where AccTID = 127 or "
                                  "RefID = 127")),
             0);
    // A zero recovery amount is refused.
    QCOMPARE(desk.saveRecovery(0, 0)->text, QStringLiteral("Enter Recovered amount Please."));
    // Without the save right neither cash nor a move is taken.
    m_tdb->session().Rights.set(AdmissionRights, Flag::RSav, false);
    QCOMPARE(desk.saveRecovery(100, 0)->title, QStringLiteral("User Rights"));
    QCOMPARE(desk.changeRoom(1, 1, 2, 1000, 0)->title, QStringLiteral("User Rights"));
}

void TestAdmission::failedRecoveryWritesNothing()
{
    AdmissionDesk desk(db(), m_tdb->session());
    const QString pr = admit(desk, kBed1);
    // With Stat set to 0 on every AccPeriod row, saveRecovery and discharge both throw
    // LedgerError. Neither leaves an account-107 row behind, and the patient stays admitted in bed
    // 1.
    db().exec(QStringLiteral("update AccPeriod set Stat = 0"));
    QVERIFY_THROWS_EXCEPTION(LedgerError, desk.saveRecovery(700, 0));
    QCOMPARE(
        count(QStringLiteral("select count(*) from PAccount where PRNO = ? and ACTNo = 107"), {pr}),
        0);
    QVERIFY_THROWS_EXCEPTION(LedgerError,
                             desk.discharge(desk.startDischarge(), QDate::currentDate(), {}));
    QCOMPARE(count(QStringLiteral("select Admitted from PHistory where PRNO = ?"), {pr}), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from Beds where PID <> 0")), 1);
}

// With WARDEX_PDF_DIR set the statement is also written there as a PDF to look at.
void TestAdmission::printouts()
{
    Session& s = m_tdb->session();
    s.HospitalName = QStringLiteral("City Care Hospital & Research Centre");
    s.HospitalAddress = QStringLiteral("21-B Jail Road, Lahore");
    s.HospitalPhone = QStringLiteral("Ph: 042-35761234");
    s.PrintPrescriptionHeading = true;
    AdmissionDesk desk(db(), s);
    // A form filled but never saved leaves printSerial at 0.
    form(desk, kBed3, QStringLiteral("Not Saved"));
    QCOMPARE(desk.printSerial(), qint64(0));
    const QString pr =
        admit(desk, kBed3, QDate::currentDate().addDays(-4), QStringLiteral("Nasreen Akhtar"));
    // Minor surgery is typed at 4500 with a discount of 500, which gives 4000. An advance of 10000
    // is taken, and four days in the private bed come to 12000.
    QVERIFY(!desk.addCharge(2, 4500, 500));
    QVERIFY(!desk.saveRecovery(10000, 0));
    desk.rewriteBedCharges();
    QCOMPARE(desk.bedText(), QStringLiteral("Private / Private 1 / Bed P1"));

    // The prescription slip for the admitted patient must show the patient's name on its first
    // page.
    auto slip = prescriptionSlip(db(), s, desk.printSerial(), m_fx->paid.eid);
    QVERIFY(slip);
    const ReportPages slipPages =
        PrepareReport(slip->report, slip->sql, slip->params, true, true, s);
    QVERIFY(slipPages.pages.first().texts().contains(QStringLiteral("Nasreen Akhtar")));

    auto statement = accountStatement(db(), s, pr, desk.bedText());
    QVERIFY(statement);
    const ReportPages pages =
        PrepareReport(statement->report, statement->sql, statement->params, true, true, s);
    const QStringList texts = pages.pages.first().texts();
    QVERIFY2(texts.contains(QStringLiteral("Private / Private 1 / Bed P1")),
             qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(texts.contains(QStringLiteral("Bed Charges")));
    QVERIFY(texts.contains(QStringLiteral("Minor Surgery")));
    QVERIFY(texts.contains(QStringLiteral("12,000.00")));
    QVERIFY(texts.contains(QStringLiteral("6000"))); // balance: 12000 + 4000 - 10000
    // Only when the variable is set is the PDF written, under a name carrying the database engine.
    const QString dir = qEnvironmentVariable("WARDEX_PDF_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        SaveReportPdf(pages, dir + QStringLiteral("/admission-statement-") +
                                 engineName(m_tdb->engine()) + QStringLiteral(".pdf"));
    }
}

// The screen admits through the desk, shows the lamp and the stays, and refuses a taken bed.
// With WARDEX_SCREENSHOTS set it is also saved there as a picture with an admitted patient.
void TestAdmission::screen()
{
    // ScriptedPrompt collects the messages the screen shows. Restore uninstalls it when the test
    // returns, including the early return of a failed check.
    ScriptedPrompt prompt;
    Prompt::install(&prompt);
    struct Restore {
        ~Restore() { Prompt::install(nullptr); }
    } restore;
    AdmissionScreen s(db(), m_tdb->session());
    // Widgets are found by object name.
    auto field = [&](const char* name) { return s.findChild<QWidget*>(QLatin1String(name)); };
    QCOMPARE(s.statusText(), QStringLiteral("Not Admitted"));
    QCOMPARE(static_cast<QLabel*>(field("statusLamp"))->text(), QStringLiteral("Not Admitted"));
    QVERIFY(!field("print")->isEnabled()); // nothing saved yet
    static_cast<QLineEdit*>(field("name"))->setText(QStringLiteral("Shahida Parveen"));
    static_cast<QLineEdit*>(field("age"))->setText(QStringLiteral("52"));
    static_cast<QLineEdit*>(field("contact"))->setText(QStringLiteral("0333-4455667"));
    static_cast<QLineEdit*>(field("address"))->setText(QStringLiteral("Mohalla Islampura, Kasur"));
    auto* ward = static_cast<QComboBox*>(field("ward"));
    QCOMPARE(ward->count(), 2);
    // Choosing the private ward fills dailyCharges with 3000, the rate of its room.
    ward->setCurrentIndex(1); // the private ward
    QCOMPARE(static_cast<QLineEdit*>(field("dailyCharges"))->text(), QStringLiteral("3000"));
    // Another desk takes the bed first.
    AdmissionDesk other(db(), m_tdb->session());
    admit(other, kBed3, QDate::currentDate(), QStringLiteral("Other Desk"));
    // The first save meets the bed taken by the other desk. The second save succeeds once the
    // lists have been refilled.
    s.save();
    QCOMPARE(prompt.shown.last().text,
             QStringLiteral("This bed is already occupied. Select another bed please."));
    QCOMPARE(ward->count(), 1); // the lists were filled again
    s.save();
    QCOMPARE(prompt.shown.last().text, QStringLiteral("Record Saved."));
    QCOMPARE(s.statusText(), QStringLiteral("Admitted"));
    QVERIFY(field("print")->isEnabled());
    QCOMPARE(static_cast<QTableView*>(field("stays"))->model()->rowCount(), 1);
    // Charges and cash go straight through the screen's desk.
    QVERIFY(s.desk().addCharge(1, 0, 0) == std::nullopt);
    QVERIFY(s.desk().saveRecovery(1500, 0) == std::nullopt);
    QVERIFY(s.LoadRecord(s.desk().shownSerial()));
    // After the reload, the bed list shows bed 1 of the last stay in its number-and-name text.
    QCOMPARE(static_cast<QComboBox*>(field("bed"))->currentText(), QStringLiteral("1     Bed 1"));
    QVERIFY(!field("changeRoom")->isEnabled()); // the bed of the last stay is chosen

    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        s.resize(1280, 860);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        const QString engine = engineName(m_tdb->engine());
        s.grab().save(dir + QStringLiteral("/patient-admission-") + engine +
                      QStringLiteral(".png"));
        // The fourth tab is grabbed for the accounts picture.
        s.findChild<QTabWidget*>()->setCurrentIndex(3);
        s.grab().save(dir + QStringLiteral("/patient-admission-accounts-") + engine +
                      QStringLiteral(".png"));
    }
}

// TestAdmission is declared with Q_OBJECT in this source file, so its moc output is included at
// the end of the file.
WARDEX_TEST_MAIN(TestAdmission)
#include "tst_admission.moc"
