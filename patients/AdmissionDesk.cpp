/*
 * Runs the inpatient admission counter against the database. It starts or loads a registration,
 * admits the patient to a free bed and records room changes, charges, recoveries and discharge. It
 * also posts the matching ledger pairs. The members share state that ClearAll or LoadRecord must
 * set first: status, whether the shown record is new, the shown serial, patient id, PR number and
 * two random keys. m_key1 tags bed-charge rows and m_key2 tags advance and cash rows. save,
 * changeRoom and discharge each go through admit or runFinalAccounts, which call refreshStays and
 * then rebuildBedCharges so that PAccount always follows the stays. Each writing action runs
 * inside one Transaction, and every early return skips the commit.
 */
#include "AdmissionDesk.h"

#include "AccountSessions.h"
#include "Clock.h"
#include "Database.h"
#include "Dialect.h"
#include "Format.h"
#include "Ledger.h"
#include "Money.h"
#include "PatientOwes.h"
#include "RegistrationDesk.h"
#include "Routines.h"
#include "Session.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTime>

namespace wdx {

namespace {

// Returned by admit when the conditional update on Beds claims no row, meaning someone else holds
// the bed.
Problem bedTaken()
{
    return Problem::critical(QStringLiteral("This bed is already occupied. Select another bed "
                                            "please."),
                             QStringLiteral("Bed"), QStringLiteral("ward"));
}

// Shared by save, admittedOnly and deleteRefusal, so every editing path refuses a discharged
// registration with the same message.
Problem alreadyDischarged()
{
    return Problem::critical(QStringLiteral("Already Discharged. Cannot edit."),
                             QStringLiteral("Discharged"));
}

// Draws 20-character keys through NewRandomKey until one differs from other. ClearAll, readKeys
// and save pass the first key as other so that m_key1 and m_key2 never coincide. The loop has no
// bound and ends only when a different key comes back.
QString newKey(Database& db, const QString& other = {})
{
    for (;;) {
        const QString key =
            NewRandomKey(db, 20, QStringLiteral("AccTransactions"), QStringLiteral("PAccount"));
        if (key != other)
            return key;
    }
}

// Turns each row of a two-column query into a BedListEntry of (int id, text); wards, rooms and
// beds share it.
QList<BedListEntry> entries(Database& db, const QString& sql, const QVariantList& params)
{
    QList<BedListEntry> list;
    QSqlQuery q = db.exec(sql, params);
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString()});
    return list;
}

// Used by both saveRecovery and runFinalAccounts, so the cash pair posted at recovery and at
// settlement carries the same wording, ending with the PR number.
QString advanceDebitText(const QString& prNo)
{
    return QStringLiteral("Cash Debited for for Advance  (PRNo: ") + prNo + QLatin1Char(')');
}

QString advanceCreditText(const QString& prNo)
{
    return QStringLiteral("Advance Credited for for Cash  (PRNo: ") + prNo + QLatin1Char(')');
}

// Discount pair wording, posted by saveRecovery when the discount is given and again when
// runFinalAccounts re-posts recovery discounts.
QString discountDebitText(const QString& prNo)
{
    return QStringLiteral("Discount Debited for Advance  (PRNo: ") + prNo + QLatin1Char(')');
}

QString discountCreditText(const QString& prNo)
{
    return QStringLiteral("Advance Credited for Discount  (PRNo: ") + prNo + QLatin1Char(')');
}

} // namespace

// Keeps references only, so the desk must not outlive the database or the session.
AdmissionDesk::AdmissionDesk(Database& db, Session& session) : m_db(db), m_session(session) {}

const QString& AdmissionDesk::workstation() const
{
    return m_session.ComputerName;
}

// Looks up a right in the admission group; callers pass Flag values as int and they are cast back
// here.
bool AdmissionDesk::has(int flag) const
{
    return m_session.Rights.has(AdmissionRights, static_cast<Flag>(flag));
}

// Counts days from `from` to `to`, or to today for an open stay, never below 0. The last stay and
// any open stay bill at least one day. Example: a stay from day 10 to day 13 gives 3. The last
// stay started and ended on day 10 gives 0, then is raised to 1. An earlier closed stay of zero
// length stays at 0.
int AdmissionDesk::stayDays(const QDate& from, const QDate& to, bool lastStay, const QDate& today)
{
    const QDate end = to.isValid() ? to : today;
    // daysTo is negative when the end lies before the start, and the max clamps it to 0.
    int days = std::max<qint64>(0, from.daysTo(end));
    if ((lastStay || !to.isValid()) && days == 0)
        days = 1;
    return days;
}

// Fetches the active admission counter session and caches it in the session's per-counter array at
// index Counter::Admission - 1. The id is stamped as SnId on new PAccount rows, and deleteCharge
// compares it.
int AdmissionDesk::admissionSession()
{
    const int id = AccountSessions(m_db, m_session).ActiveSessionId(Counter::Admission);
    m_session.ActiveSessionId[Counter::Admission - 1] = id;
    return id;
}

// COALESCE gives 0 on an empty PHistory. previousAdmitted searches below this value + 1 while the
// record is new.
void AdmissionDesk::refreshLast()
{
    m_lastSerial =
        m_db.scalar(QStringLiteral("select COALESCE(max(SNO), 0) from PHistory")).toLongLong();
}

// Resets every member to a fresh unsaved admission and returns a form with proposed PID, date,
// time and PR number. These numbers are only proposals: save stores the ones insertRegistration
// hands back.
AdmissionFields AdmissionDesk::ClearAll()
{
    AdmissionFields f;
    m_status = NotAdmitted;
    m_isNew = true;
    m_loaded = false;
    m_opdEmerg = 1;
    m_patientId = 0;
    m_shownSerial = 0;
    // A single space stands for "no bed", the same fallback readBedText uses.
    m_bedText = QStringLiteral(" ");
    m_dischargeCode.clear();
    // Two fresh keys, the second drawn with the first as the value to avoid.
    m_key1 = newKey(m_db);
    m_key2 = newKey(m_db, m_key1);
    refreshLast();
    f.PID = QString::number(NextNumber(m_db, QStringLiteral("Patients"), QStringLiteral("PID")));
    f.date = Clock::today();
    f.time = Clock::now().toString(QStringLiteral("HH:mm:ss"));
    // The PR number combines today with the next MSNO among PHistory rows whose Mont equals the
    // month text of f.date, which is also today.
    m_prNo = RegistrationDesk::prNumber(
        Clock::today(),
        int(NextNumberWhere(m_db, QStringLiteral("PHistory"), QStringLiteral("MSNO"),
                            QStringLiteral("Mont = ?"), {RegistrationDesk::monthText(f.date)})));
    f.PRNO = m_prNo;
    // Clears only this workstation's scratch rows in TempAdminAcc; the rows of other workstations
    // are left alone.
    m_db.exec(QStringLiteral("delete from TempAdminAcc where CompN = ?"), {workstation()});
    admissionSession();
    return f;
}

// Starts from a cleared form so nothing of the previous record survives. m_patientId is set only
// when readPatient succeeds, and from then on save updates that patient instead of creating one.
bool AdmissionDesk::loadPatient(qint64 pid, AdmissionFields& fields)
{
    fields = ClearAll();
    fields.PID = QString::number(pid);
    if (!readPatient(m_db, pid, fields))
        return false;
    m_patientId = pid;
    return true;
}

// Reuses the keys already on the registration's earliest PAccount rows of each location, so later
// rows join the same groups. Fresh keys are drawn when a location has none, or when the advance
// key equals the charges key.
void AdmissionDesk::readKeys()
{
    const auto keyOf = [&](int loc) {
        return m_db
            .scalar(QStringLiteral("select RNDT from PAccount where PRNO = ? and LOC = ? "
                                   "order by SNO LIMIT 1"),
                    {m_prNo, loc})
            .toString();
    };
    m_key1 = keyOf(Loc::AdmissionCharges);
    if (m_key1.isEmpty())
        m_key1 = newKey(m_db);
    m_key2 = keyOf(Loc::AdmissionAdvance);
    if (m_key2.isEmpty() || m_key2 == m_key1)
        m_key2 = newKey(m_db, m_key1);
}

// Reads the patient's bed location from QPatBedInfo, or falls back to a single space when there is
// no value.
void AdmissionDesk::readBedText()
{
    const QVariant bed = LookupValue(m_db, QStringLiteral("QPatBedInfo"), QStringLiteral("BedLoc"),
                                     QStringLiteral("PID = ?"), {m_patientId});
    m_bedText = bed.isValid() ? bed.toString() : QStringLiteral(" ");
}

// Loads the registration with serial sno into f and the desk state. It returns false without
// touching any member when the row is missing.
bool AdmissionDesk::LoadRecord(qint64 sno, AdmissionFields& f)
{
    QSqlQuery q = m_db.exec(QStringLiteral("select * from QPatientRecord where SNO = ?"), {sno});
    if (!q.next())
        return false;
    // Assigns only the RegistrationFields base of f; the admission-specific fields are filled
    // further down.
    static_cast<RegistrationFields&>(f) = registrationFieldsOf(q);
    refreshLast();
    admissionSession();
    m_isNew = false;
    m_loaded = true;
    m_shownSerial = sno;
    m_patientId = q.value(QStringLiteral("PID")).toLongLong();
    m_opdEmerg = q.value(QStringLiteral("OPDEmerg")).toInt();
    const int admitted = q.value(QStringLiteral("Admitted")).toInt();
    // Done with the row: on SQLite an unfinished read keeps its snapshot, and the transaction
    // below could then not take the write lock once another workstation has written.
    q.finish();
    // Maps the Admitted column: 1 is admitted, 2 is discharged, any other value is not admitted.
    m_status = admitted == 1 ? Admitted : admitted == 2 ? Discharged : NotAdmitted;
    m_prNo = f.PRNO;
    m_dischargeCode.clear();
    readKeys();
    readBedText();
    if (m_status == Admitted) {
        // The days of an admitted patient grow with every day shown.
        Transaction tx(m_db);
        // Writes today's day counts, so the stays read below show current totals.
        refreshStays(m_prNo);
        tx.commit();
    }
    // A patient not yet admitted is offered today as the admission date; otherwise the date shown
    // is the start of the first stay.
    const QList<Stay> all = stays();
    if (m_status == NotAdmitted)
        f.date = Clock::today();
    else if (!all.isEmpty())
        f.date = all.first().FromDate;
    // The last stay supplies the current ward, room, bed, rate (formatted without decimals) and
    // discount.
    if (!all.isEmpty()) {
        const Stay& last = all.last();
        f.rtid = last.RTID;
        f.roomId = last.RoomID;
        f.bedId = last.BedID;
        f.charges = formatAmount(last.Rate, 0);
        f.discount = last.Disc;
    }
    return true;
}

// For a new record the search starts past the last known serial, so it finds the newest admitted
// registration. It returns 0 when there is none.
qint64 AdmissionDesk::previousAdmitted() const
{
    const qint64 from = m_isNew ? m_lastSerial + 1 : m_shownSerial;
    return m_db
        .scalar(QStringLiteral("select COALESCE(max(SNO), 0) from PHistory where Admitted = 1 "
                               "and SNO < ?"),
                {from})
        .toLongLong();
}

// A new record has nothing after it. Otherwise this returns the smallest admitted serial after the
// shown one, or 0.
qint64 AdmissionDesk::nextAdmitted() const
{
    if (m_isNew)
        return 0;
    return m_db
        .scalar(QStringLiteral("select COALESCE(min(SNO), 0) from PHistory where Admitted = 1 "
                               "and SNO > ?"),
                {m_shownSerial})
        .toLongLong();
}

// Only room types with at least one bed whose PID is 0, meaning free; distinct collapses their
// many beds into one entry.
QList<BedListEntry> AdmissionDesk::wards() const
{
    return entries(m_db,
                   QStringLiteral("select distinct RTID, RoomType from QBeds where PID = 0 "
                                  "order by RTID"),
                   {});
}

// Rooms of ward rtid that still hold a free bed.
QList<BedListEntry> AdmissionDesk::rooms(int rtid) const
{
    return entries(m_db,
                   QStringLiteral("select distinct RoomID, RoomName from QBeds where PID = 0 "
                                  "and RTID = ? order by RoomID"),
                   {rtid});
}

// Free beds of one room, ordered by BedID.
QList<BedListEntry> AdmissionDesk::beds(int rtid, int roomId) const
{
    return entries(m_db,
                   QStringLiteral("select distinct BedID, BedRefName from QBeds where PID = 0 "
                                  "and RTID = ? and RoomID = ? order by BedID"),
                   {rtid, roomId});
}

// Returns nullopt when the query yields no value for that ward, room and bed.
std::optional<double> AdmissionDesk::dailyCharges(int rtid, int roomId, int bedId) const
{
    const QVariant v = m_db.scalar(QStringLiteral("select Charges from QBeds where RTID = ? and "
                                                  "RoomID = ? and BedID = ?"),
                                   {rtid, roomId, bedId});
    if (!v.isValid())
        return std::nullopt;
    return v.toDouble();
}

QList<DepartmentChoice> AdmissionDesk::departments() const
{
    return departmentChoices(m_db);
}

QList<Consultant> AdmissionDesk::consultants(int depId) const
{
    return ConsultantsOfDepartment(m_db, depId);
}

// Validates a new admission and fills blanks: an empty PID gets the next Patients number and an
// empty PRNO gets the proposed m_prNo. Checks run in this order: name, the full ward/room/bed
// triple, charges, the discount range, then the particulars. The first failure is returned.
// Example: charges "500" with discount 600 is refused.
std::optional<Problem> AdmissionDesk::check(AdmissionFields& f) const
{
    if (f.PID.trimmed().isEmpty())
        f.PID =
            QString::number(NextNumber(m_db, QStringLiteral("Patients"), QStringLiteral("PID")));
    if (f.PRNO.trimmed().isEmpty())
        f.PRNO = m_prNo;
    if (auto p = checkPatientName(f))
        return p;
    if (f.rtid <= 0 || f.roomId <= 0 || f.bedId <= 0)
        return Problem::warning(QStringLiteral("Enter Ward/Room/Bed complete information Please."),
                                QStringLiteral("Bed"), QStringLiteral("ward"));
    if (f.charges.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Add Bed charges please."),
                                 QStringLiteral("Charges"), QStringLiteral("bed"));
    if (f.discount < 0 || f.discount > f.charges.trimmed().toDouble())
        return Problem::critical(QStringLiteral("Discount cannot be greater than total."),
                                 QStringLiteral("Disc"), QStringLiteral("discount"));
    return completeParticulars(f);
}

// Gate for actions on a current admission. A discharged record gets the discharged message;
// anything else that is not both saved and Admitted is told to admit first.
std::optional<Problem> AdmissionDesk::admittedOnly() const
{
    if (m_status == Discharged)
        return alreadyDischarged();
    if (m_status != Admitted || m_isNew)
        return Problem::information(QStringLiteral("Admit the patient first please."),
                                    QStringLiteral("Not Admitted"));
    return std::nullopt;
}

// Stores the form. An admitted record only gets its particulars rewritten, and its bed and stays
// are left alone. Any other record is validated, its amounts are rounded through Money, and then
// the patient, the registration if new, the visit and the admission are written in one
// transaction.
std::optional<Problem> AdmissionDesk::save(AdmissionFields& f)
{
    if (!has(int(Flag::RSav)))
        return Problem::permissionDenied();
    // A discharged admission is closed: not even the particulars are written.
    if (m_status == Discharged)
        return alreadyDischarged();
    if (m_status == Admitted) {
        if (auto p = checkPatientName(f))
            return p;
        if (auto p = completeParticulars(f))
            return p;
        Transaction tx(m_db);
        writePatient(m_db, m_patientId, f);
        tx.commit();
        f.bloodGroup = storedBloodGroup(f);
        readBedText();
        return std::nullopt;
    }
    if (auto p = check(f))
        return p;
    if (f.discount != 0 && !has(int(Flag::RA)))
        return Problem::permissionDenied();
    // The Money round trip brings rate and discount to stored precision before admit computes the
    // net from them.
    const double rate = Money::fromDouble(f.charges.trimmed().toDouble()).toDb();
    const double discount = Money::fromDouble(f.discount).toDb();

    Transaction tx(m_db);
    // The proposed number is never written to: only a patient fetched by "Patient ID:" or
    // shown with a loaded registration is updated; anyone else is a new patient.
    const qint64 pid = writePatient(m_db, m_patientId, f);
    qint64 sno = m_shownSerial;
    QString prNo = m_prNo;
    QString key1 = m_key1;
    // For a new record, serial and PR number come from insertRegistration rather than the
    // proposal. The charges key is redrawn so that it differs from m_key2.
    if (m_isNew) {
        const NewRegistration added = insertRegistration(m_db, f, pid, 1);
        sno = added.sno;
        prNo = added.prNo;
        key1 = newKey(m_db, m_key2);
    }
    writeVisit(m_db, sno, pid, f, 1);
    // m_key1 is set before admit because rebuildBedCharges stamps inserted rows with it. It is
    // restored on failure so the member matches the database, which is left uncommitted.
    const QString keyBefore = m_key1;
    m_key1 = key1;
    if (auto p = admit(prNo, pid, f.date, f.rtid, f.roomId, f.bedId, rate, discount)) {
        m_key1 = keyBefore;
        return p;
    }
    tx.commit();

    // Members change only after the commit succeeds.
    m_patientId = pid;
    m_shownSerial = sno;
    m_prNo = prNo;
    m_isNew = false;
    m_loaded = true;
    m_status = Admitted;
    f.PID = QString::number(pid);
    f.PRNO = prNo;
    f.bloodGroup = storedBloodGroup(f);
    refreshLast();
    readBedText();
    return std::nullopt;
}

// Claims the bed, marks the registration admitted, opens or edits the stay for date, then
// recomputes days and bed-charge rows. It writes without its own transaction, so each caller wraps
// it in one.
std::optional<Problem> AdmissionDesk::admit(const QString& prNo, qint64 pid, const QDate& date,
                                            int rtid, int roomId, int bedId, double rate,
                                            double discount)
{
    // The bed goes to whoever writes first; the lists only showed it free at some moment.
    QSqlQuery take = m_db.exec(
        QStringLiteral("update Beds set PID = ? where BedID = ? and PID = 0"), {pid, bedId});
    // The claim matches on BedID alone, so it affects no row when the bed already carries a PID or
    // the BedID does not exist.
    if (take.numRowsAffected() != 1)
        return bedTaken();
    // Sets Admitted = 1 on every PHistory row with this PR number.
    m_db.exec(QStringLiteral("update PHistory set Admitted = 1 where PRNO = ?"), {prNo});
    // Net daily rate, for example rate 500 with discount 50 gives 450.
    const double net = Money::fromDouble(rate - discount).toDb();
    // One stay per first day: a second move on the same day changes that day's stay.
    const QVariant sameDay = m_db.scalar(
        QStringLiteral("select SNO from Admissions where PRNO = ? and FDate = ?"), {prNo, date});
    if (sameDay.isValid()) {
        m_db.exec(QStringLiteral("update Admissions set RTID = ?, RoomID = ?, BedID = ?, Rate = ?, "
                                 "Disc = ?, Net = ? where SNO = ?"),
                  {rtid, roomId, bedId, rate, discount, net, sameDay});
    } else {
        // Otherwise the open stay ends on the move date and a new stay starts with one day at the
        // net rate. refreshStays below corrects the days and totals of both.
        m_db.exec(
            QStringLiteral("update Admissions set TDate = ? where PRNO = ? and TDate is null"),
            {date, prNo});
        m_db.exec(QStringLiteral("insert into Admissions (PRNO, RTID, RoomID, BedID, FDate, Rate, "
                                 "Disc, Net, Dys, TAmount) values (?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
                  {prNo, rtid, roomId, bedId, date, rate, discount, net, net});
    }
    refreshStays(prNo);
    rebuildBedCharges(prNo);
    return std::nullopt;
}

// Recomputes Dys and TAmount of every stay of prNo in SNO order, and only the last stay gets the
// one-day minimum. Example: with today day 6, a stay from day 1 to day 4 and an open stay from day
// 4 at net 450 get 3 days and 2 days, and the second totals 900.
void AdmissionDesk::refreshStays(const QString& prNo)
{
    QSqlQuery q = m_db.exec(QStringLiteral("select SNO, FDate, TDate, Net from Admissions where "
                                           "PRNO = ? order by SNO"),
                            {prNo});
    struct Row {
        qint64 sno;
        QDate from, to;
        double net;
    };
    // All rows are read before any update is issued, so no read is still open while the rows are
    // written.
    QList<Row> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toDate(),
                     q.value(2).isNull() ? QDate() : q.value(2).toDate(), q.value(3).toDouble()});
    const QDate today = Clock::today();
    for (int i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const int days = stayDays(r.from, r.to, i == rows.size() - 1, today);
        m_db.exec(QStringLiteral("update Admissions set Dys = ?, TAmount = ? where SNO = ?"),
                  {days, Money::fromDouble(r.net * days).toDb(), r.sno});
    }
}

// Keeps exactly one PAccount row per stay at the charges location on the BedCharges account,
// linked by Code holding the stay's SNO as text. It works in three steps: delete rows without a
// stay, update the rows that remain from their stays, and insert rows for stays that have none.
void AdmissionDesk::rebuildBedCharges(const QString& prNo)
{
    const QVariant existing = m_db.scalar(
        QStringLiteral("select RNDT from PAccount where PRNO = ? and ACTNo = ? order by SNO "
                       "LIMIT 1"),
        {prNo, Account::BedCharges});
    // Adopts the key of the existing bed-charge rows, so rows inserted below share it.
    if (existing.isValid() && !existing.toString().isEmpty())
        m_key1 = existing.toString();
    // The rows are rewritten in place, one per stay, so that they keep their serials: the
    // final accounts name them in RSNO and a second run must post the same rows.
    const Dialect& d = m_db.dialect();
    // Code is text while a.SNO is numeric, so both sides go through the dialect's text conversion
    // before being compared.
    const QString stayOfRow = QStringLiteral("a.PRNO = PAccount.PRNO and ") +
                              d.toText(QStringLiteral("a.SNO")) + QStringLiteral(" = ") +
                              d.toText(QStringLiteral("PAccount.Code"));
    // Removes every row at the charges location except cash rows and bed-charge rows whose stay
    // still exists.
    m_db.exec(QStringLiteral("delete from PAccount where PRNO = ? and LOC = ? and ACTNo <> ? and "
                             "(ACTNo <> ? or not exists (select 1 from Admissions a where ") +
                  stayOfRow + QStringLiteral("))"),
              {prNo, Loc::AdmissionCharges, Account::Cash, Account::BedCharges});
    const auto fromStay = [&](const QString& expr) {
        return QStringLiteral("(select ") + expr + QStringLiteral(" from Admissions a where ") +
               stayOfRow + QLatin1Char(')');
    };
    // Amount is days × rate and Disc is days × discount, each rounded to 2 places, and AmountIn
    // copies TAmount. Example: 3 days at 500 with 50 off gives 1500, 150 and 1350.
    m_db.exec(
        QStringLiteral("update PAccount set RefNo = ") + fromStay(QStringLiteral("a.BedID")) +
            QStringLiteral(", Dat = ") + fromStay(QStringLiteral("a.FDate")) +
            QStringLiteral(", Amount = ") + fromStay(d.round(QStringLiteral("a.Dys * a.Rate"), 2)) +
            QStringLiteral(", Disc = ") + fromStay(d.round(QStringLiteral("a.Dys * a.Disc"), 2)) +
            QStringLiteral(", AmountIn = ") + fromStay(QStringLiteral("a.TAmount")) +
            QStringLiteral(" where PRNO = ? and LOC = ? and ACTNo = ?"),
        {prNo, Loc::AdmissionCharges, Account::BedCharges});
    // Inserts a row for each stay that has no matching row yet. EID comes from PHistory, AmtRec is
    // 0, and the row is stamped with the workstation, user, session and m_key1.
    m_db.exec(QStringLiteral("insert into PAccount (LOC, RefNo, PRNO, Dat, ACTNo, Details, Code, "
                             "EID, Amount, Disc, AmountIn, AmtRec, CompN, UID, SnId, RNDT) "
                             "select ?, a.BedID, a.PRNO, a.FDate, ?, 'Bed Charges', ") +
                  d.toText(QStringLiteral("a.SNO")) + QStringLiteral(", h.EID, ") +
                  d.round(QStringLiteral("a.Dys * a.Rate"), 2) + QStringLiteral(", ") +
                  d.round(QStringLiteral("a.Dys * a.Disc"), 2) +
                  QStringLiteral(", a.TAmount, 0, ?, ?, ?, ? from Admissions a join PHistory h "
                                 "on h.PRNO = a.PRNO where a.PRNO = ? and not exists (select 1 "
                                 "from PAccount where LOC = ? and ACTNo = ? and ") +
                  stayOfRow + QStringLiteral(") order by a.SNO"),
              {Loc::AdmissionCharges, Account::BedCharges, workstation(), m_session.CurrentUserId,
               admissionSession(), m_key1, prNo, Loc::AdmissionCharges, Account::BedCharges});
}

// Does nothing unless the shown record is saved and admitted. Otherwise it recomputes days and
// bed-charge rows in its own transaction.
void AdmissionDesk::rewriteBedCharges()
{
    if (m_isNew || m_status != Admitted)
        return;
    Transaction tx(m_db);
    refreshStays(m_prNo);
    rebuildBedCharges(m_prNo);
    tx.commit();
}

// Moves an admitted patient to another bed from today. The same checks as a new admission apply to
// the bed and the discount.
std::optional<Problem> AdmissionDesk::changeRoom(int rtid, int roomId, int bedId, double charges,
                                                 double discount)
{
    if (!has(int(Flag::RSav)))
        return Problem::permissionDenied();
    if (auto p = admittedOnly())
        return p;
    if (rtid <= 0 || roomId <= 0 || bedId <= 0)
        return Problem::warning(QStringLiteral("Enter Ward/Room/Bed complete information Please."),
                                QStringLiteral("Bed"), QStringLiteral("ward"));
    if (discount < 0 || discount > charges)
        return Problem::critical(QStringLiteral("Discount cannot be greater than total."),
                                 QStringLiteral("Disc"), QStringLiteral("discount"));
    if (discount != 0 && !has(int(Flag::RA)))
        return Problem::permissionDenied();
    Transaction tx(m_db);
    // The old bed is freed first; because the claim requires PID = 0, this lets the patient keep
    // the same bed with a new rate.
    m_db.exec(QStringLiteral("update Beds set PID = 0 where PID = ?"), {m_patientId});
    if (auto p = admit(m_prNo, m_patientId, Clock::today(), rtid, roomId, bedId,
                       Money::fromDouble(charges).toDb(), Money::fromDouble(discount).toDb()))
        return p; // rolled back: the patient keeps the old bed
    tx.commit();
    readBedText();
    return std::nullopt;
}

// Builds five characters, each drawn from A–Z and 0–9, and stores them for discharge to compare.
// Each call replaces the earlier code.
QString AdmissionDesk::startDischarge()
{
    static const QString chars = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    m_dischargeCode.clear();
    for (int i = 0; i < 5; ++i)
        m_dischargeCode += chars.at(QRandomGenerator::global()->bounded(int(chars.size())));
    return m_dischargeCode;
}

// Discharges the shown admission after the typed code matches. Typed text is trimmed and
// upper-cased, so case does not matter. The date may not lie before the start of the last stay,
// after today, or be invalid.
std::optional<Problem> AdmissionDesk::discharge(const QString& typedCode, const QDate& date,
                                                const QString& remarks)
{
    if (!has(int(Flag::RSav)))
        return Problem::permissionDenied();
    if (auto p = admittedOnly())
        return p;
    if (m_dischargeCode.isEmpty() || typedCode.trimmed().toUpper() != m_dischargeCode)
        return Problem::critical(QStringLiteral("Wrtie the code below in the text box"),
                                 QStringLiteral("Discharge"), QStringLiteral("dischargeCode"));
    const QList<Stay> all = stays();
    // The start of the last stay is the lower bound for the discharge date; with no stays only the
    // upper bound applies.
    const QDate first = all.isEmpty() ? QDate() : all.last().FromDate;
    if (!date.isValid() || (first.isValid() && date < first) || date > Clock::today())
        return Problem::critical(QStringLiteral("Discharge date cannot be before the admission "
                                                "to the bed or after today."),
                                 QStringLiteral("Discharge Date"), QStringLiteral("dischargeDate"));
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("update PHistory set Admitted = 2, DischargeDate = ?, DischRem = ? "
                             "where PRNO = ?"),
              {date, remarks.trimmed(), m_prNo});
    m_db.exec(QStringLiteral("update Admissions set TDate = ? where PRNO = ? and TDate is null"),
              {date, m_prNo});
    m_db.exec(QStringLiteral("update Beds set PID = 0 where PID = ?"), {m_patientId});
    // Runs after TDate is set, so refreshStays counts the last stay up to the discharge date
    // rather than today.
    runFinalAccounts(m_prNo);
    tx.commit();
    m_status = Discharged;
    m_dischargeCode.clear();
    readBedText();
    return std::nullopt;
}

// Settles and re-posts the accounts of a still-admitted patient without discharging; running it
// again finds nothing more owed.
std::optional<Problem> AdmissionDesk::saveFinalAccounts()
{
    if (!has(int(Flag::RSav)))
        return Problem::permissionDenied();
    if (auto p = admittedOnly())
        return p;
    Transaction tx(m_db);
    runFinalAccounts(m_prNo);
    tx.commit();
    return std::nullopt;
}

// Settles the balance with a cash row and its ledger pair, then re-posts every charge and recovery
// discount at both admission locations. It has no transaction of its own, so both callers provide
// one.
void AdmissionDesk::runFinalAccounts(const QString& prNo)
{
    // Bed charges as the stays stand now: a patient leaving after five days without anyone
    // opening the accounts is billed five days, not the one of the admission.
    refreshStays(prNo);
    rebuildBedCharges(prNo);
    const int session = admissionSession();
    const qint64 party = RegistrationDesk::partyNumber(prNo);
    Ledger ledger(m_db, m_session);

    // What the patient still owes, read inside this transaction: a second run finds 0.
    // Discounts given with a recovery count as paid: they are not cash to collect.
    const Money due = patientOwes(m_db, prNo);
    // A positive amount due is taken in; a negative one is paid back. Example: due 300 stores
    // AmtRec 300 and posts a pair with Cash first. Due -200 stores AmtRec -200 and posts the
    // reversed pair for 200.
    if (!due.isZero()) {
        const QString details =
            due > Money() ? QStringLiteral("Cash Received") : QStringLiteral("Cash Returned back");
        m_db.exec(QStringLiteral("insert into PAccount (LOC, RefNo, PRNO, Dat, ACTNo, Details, "
                                 "Code, EID, Amount, Disc, AmountIn, AmtRec, CompN, UID, SnId, "
                                 "RNDT) select ?, ?, PRNO, ?, ?, ?, '0', EID, 0, 0, 0, ?, ?, ?, "
                                 "?, ? from PHistory where PRNO = ?"),
                  {Loc::AdmissionAdvance, Account::Cash, Clock::today(), Account::Cash, details,
                   due.toDb(), workstation(), m_session.CurrentUserId, session, m_key2, prNo});
        LedgerEntry cash;
        cash.RNDT = m_key2;
        cash.LOC = Loc::AdmissionAdvance;
        cash.PRNo = prNo;
        if (due > Money()) {
            cash.addPair(Account::Cash, Account::AdmissionAdvances, due, advanceDebitText(prNo),
                         advanceCreditText(prNo), party, 0);
        } else {
            const QString text =
                QStringLiteral("Cash Returned back (PRNo: ") + prNo + QLatin1Char(')');
            cash.addPair(Account::AdmissionAdvances, Account::Cash, -due, text, text, party, 0);
        }
        ledger.post(cash);
    }

    // The charges and recovery discounts are posted afresh; the cash pairs stay.
    ledger.remove(QStringLiteral("PRNo = ? and LOC in (?, ?) and not ((AccTID = ? and RefID = ?)"
                                 " or (AccTID = ? and RefID = ?))"),
                  {prNo, Loc::AdmissionCharges, Loc::AdmissionAdvance, Account::Cash,
                   Account::AdmissionAdvances, Account::AdmissionAdvances, Account::Cash});
    // Entry 0 collects the charges location and entry 1 the advance location; both carry m_key2.
    LedgerEntry byLoc[2];
    for (int i = 0; i < 2; ++i) {
        byLoc[i].RNDT = m_key2;
        byLoc[i].LOC = i == 0 ? Loc::AdmissionCharges : Loc::AdmissionAdvance;
        byLoc[i].PRNo = prNo;
    }
    // Each non-cash row becomes a pair from AdmissionAdvances to the row's own account for its
    // AmountIn. The row's SNO is passed as the reference that deleteCharge later matches in RSNO.
    QSqlQuery q = m_db.exec(QStringLiteral("select SNO, LOC, ACTNo, Details, AmountIn from "
                                           "PAccount where PRNO = ? and ACTNo <> ? and LOC in "
                                           "(?, ?) order by SNO"),
                            {prNo, Account::Cash, Loc::AdmissionCharges, Loc::AdmissionAdvance});
    while (q.next()) {
        const QString details = q.value(3).toString();
        LedgerEntry& e = byLoc[q.value(1).toInt() == Loc::AdmissionCharges ? 0 : 1];
        e.addPair(Account::AdmissionAdvances, q.value(2).toInt(), Money::fromDb(q.value(4)),
                  QStringLiteral("Advance Recovery Debited for ") + details +
                      QStringLiteral(" (PRNo: ") + prNo + QLatin1Char(')'),
                  details + QStringLiteral("  Debited for Advance Rec (PRNo: ") + prNo +
                      QLatin1Char(')'),
                  party, q.value(0));
    }
    // Discounts stored on recovery cash rows are posted again as discount pairs referencing those
    // rows, because the removal above took them out.
    QSqlQuery disc = m_db.exec(QStringLiteral("select SNO, Disc from PAccount where PRNO = ? and "
                                              "ACTNo = ? and LOC = ? and Disc <> 0 order by SNO"),
                               {prNo, Account::Cash, Loc::AdmissionAdvance});
    while (disc.next())
        byLoc[1].addPair(Account::PatientAdmissionCharges, Account::AdmissionAdvances,
                         Money::fromDb(disc.value(1)), discountDebitText(prNo),
                         discountCreditText(prNo), party, disc.value(0));
    // An entry with no lines is not posted.
    for (const LedgerEntry& e : byLoc)
        if (!e.lines.isEmpty())
            ledger.post(e);
}

// Matches the catalogue by code or by name prefix. Non-numeric text passes -1 as the code, so only
// names match. Example: "12" finds SNO 12 and every name starting with "12".
QList<ChargeItem> AdmissionDesk::findCharges(const QString& typed) const
{
    QList<ChargeItem> list;
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return list;
    bool isNumber = false;
    const int code = text.toInt(&isNumber);
    QSqlQuery q = m_db.exec(QStringLiteral("select AccTID, account_title, SNO, ExpName, Amount, "
                                           "Edt from QGenExp where SNO = ? or ExpName like ? "
                                           "order by ExpName"),
                            {isNumber ? code : -1, text + QLatin1Char('%')});
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(),
                     q.value(3).toString(), q.value(4).toDouble(), q.value(5).toInt()});
    return list;
}

// A price may be typed only when the catalogue marks the item editable (Edt 1) and the user holds
// REDT.
bool AdmissionDesk::rateEditable(const ChargeItem& item) const
{
    return item.Edt == 1 && has(int(Flag::REDT));
}

// Returns the typed price only when it is allowed; otherwise the catalogue amount.
double AdmissionDesk::chargeRate(const ChargeItem& item, double typedRate) const
{
    return rateEditable(item) ? typedRate : item.Amount;
}

// Records a catalogue charge as a PAccount row at the advance location with AmtRec 0. Its ledger
// pair is posted only by runFinalAccounts. Example: price 200 with discount 20 stores AmountIn
// 180.
std::optional<Problem> AdmissionDesk::addCharge(int code, double rate, double discount)
{
    if (!has(int(Flag::RSav)))
        return Problem::permissionDenied();
    if (auto p = admittedOnly())
        return p;
    // A code of zero or less adds nothing and reports no problem.
    if (code <= 0)
        return std::nullopt;
    QSqlQuery q = m_db.exec(QStringLiteral("select AccTID, account_title, SNO, ExpName, Amount, "
                                           "Edt from QGenExp where SNO = ?"),
                            {code});
    if (!q.next())
        return Problem::critical(QStringLiteral("Expenses with given code does not exist."),
                                 QStringLiteral("Exp"), QStringLiteral("chargeCode"));
    const ChargeItem item{q.value(0).toInt(),    q.value(1).toString(), q.value(2).toInt(),
                          q.value(3).toString(), q.value(4).toDouble(), q.value(5).toInt()};
    // The catalogue decides whether the price may be changed, whatever the screen sent.
    const double price = Money::fromDouble(chargeRate(item, rate)).toDb();
    const double disc = Money::fromDouble(discount).toDb();
    // The comparison uses the rounded price, so a discount equal to the price is allowed.
    if (disc < 0 || disc > price)
        return Problem::critical(QStringLiteral("Discount should not be greater than total price."),
                                 QStringLiteral("Disc???"), QStringLiteral("chargeDiscount"));
    if (disc != 0 && !has(int(Flag::RA)))
        return Problem::permissionDenied();
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("insert into PAccount (LOC, RefNo, PRNO, Dat, ACTNo, Details, Code, "
                             "EID, Amount, Disc, AmountIn, AmtRec, CompN, UID, SnId, RNDT) select "
                             "?, ?, PRNO, ?, ?, ?, ?, EID, ?, ?, ?, 0, ?, ?, ?, ? from PHistory "
                             "where PRNO = ?"),
              {Loc::AdmissionAdvance, Account::Cash, Clock::today(), item.AccTID, item.ExpName,
               QString::number(item.SNO), price, disc, Money::fromDouble(price - disc).toDb(),
               workstation(), m_session.CurrentUserId, admissionSession(), m_key2, m_prNo});
    tx.commit();
    return std::nullopt;
}

// Deletes one charge row of the shown admission. A row that is not found, or belongs to another PR
// number, is ignored silently.
std::optional<Problem> AdmissionDesk::deleteCharge(qint64 accountSno)
{
    if (!has(int(Flag::Rdlt)))
        return Problem::permissionDenied();
    if (auto p = admittedOnly())
        return p;
    QSqlQuery q = m_db.exec(
        QStringLiteral("select LOC, ACTNo, SnId from PAccount where SNO = ? and PRNO = ?"),
        {accountSno, m_prNo});
    if (!q.next())
        return std::nullopt;
    const int loc = q.value(0).toInt();
    const int account = q.value(1).toInt();
    // Only charge rows at the advance location can go: cash receipts and bed-charge rows are
    // refused.
    if (loc != Loc::AdmissionAdvance || account == Account::Cash || account == Account::BedCharges)
        return Problem::critical(QStringLiteral("Records of receiption cannot be deleted."),
                                 QStringLiteral("Delete"));
    // The row's SnId must equal the current admission session, so charges from earlier sessions
    // stay.
    if (q.value(2).toInt() != admissionSession())
        return Problem::critical(QStringLiteral("Records of previous session cannot be deleted."),
                                 QStringLiteral("Delete"));
    Transaction tx(m_db);
    // A charge already moved to its income account by the final accounts takes its pair along.
    Ledger(m_db, m_session)
        .remove(QStringLiteral("PRNo = ? and LOC = ? and RSNO = ? and (AccTID = ? or RefID = ?)"),
                {m_prNo, Loc::AdmissionAdvance, accountSno, Account::AdmissionAdvances,
                 Account::AdmissionAdvances});
    // Removed after its ledger pair, inside the same transaction.
    m_db.exec(QStringLiteral("delete from PAccount where SNO = ?"), {accountSno});
    tx.commit();
    return std::nullopt;
}

// Records cash received, optionally with a discount, and posts the cash pair at once. The amount
// must be above zero after Money rounding, and the discount may not be negative.
std::optional<Problem> AdmissionDesk::saveRecovery(double received, double discount)
{
    if (!has(int(Flag::RSav)))
        return Problem::permissionDenied();
    if (auto p = admittedOnly())
        return p;
    const Money amount = Money::fromDouble(received);
    if (amount <= Money())
        return Problem::information(QStringLiteral("Enter Recovered amount Please."),
                                    QStringLiteral("Recovery"), QStringLiteral("received"));
    const Money disc = Money::fromDouble(discount);
    if (disc.isNegative())
        return Problem::critical(QStringLiteral("Discount cannot be less than 0."),
                                 QStringLiteral("Disc"), QStringLiteral("discount"));
    if (!disc.isZero() && !has(int(Flag::RA)))
        return Problem::permissionDenied();
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("insert into PAccount (LOC, RefNo, PRNO, Dat, ACTNo, Details, Code, "
                             "EID, Amount, Disc, AmountIn, AmtRec, CompN, UID, SnId, RNDT) select "
                             "?, ?, PRNO, ?, ?, 'Cash received', '0', EID, 0, ?, 0, ?, ?, ?, ?, ? "
                             "from PHistory where PRNO = ?"),
              {Loc::AdmissionAdvance, Account::Cash, Clock::today(), Account::Cash, disc.toDb(),
               amount.toDb(), workstation(), m_session.CurrentUserId, admissionSession(), m_key2,
               m_prNo});
    const qint64 party = RegistrationDesk::partyNumber(m_prNo);
    LedgerEntry cash;
    cash.RNDT = m_key2;
    cash.LOC = Loc::AdmissionAdvance;
    cash.PRNo = m_prNo;
    cash.addPair(Account::Cash, Account::AdmissionAdvances, amount, advanceDebitText(m_prNo),
                 advanceCreditText(m_prNo), party, 0);
    Ledger ledger(m_db, m_session);
    ledger.post(cash);
    // The discount settles part of what is owed without cash: its own pair, kept out of the
    // counter's cash.
    if (!disc.isZero()) {
        // Finds the cash row just inserted with m_key2. Its SNO becomes the discount pair's
        // reference, the same link runFinalAccounts rebuilds.
        const QVariant sno = m_db.scalar(QStringLiteral("select max(SNO) from PAccount where "
                                                        "PRNO = ? and ACTNo = ? and RNDT = ?"),
                                         {m_prNo, Account::Cash, m_key2});
        LedgerEntry discountPair;
        discountPair.RNDT = m_key2;
        discountPair.LOC = Loc::AdmissionAdvance;
        discountPair.PRNo = m_prNo;
        discountPair.addPair(Account::PatientAdmissionCharges, Account::AdmissionAdvances, disc,
                             discountDebitText(m_prNo), discountCreditText(m_prNo), party, sno);
        ledger.post(discountPair);
    }
    tx.commit();
    return std::nullopt;
}

// Decides whether the shown registration may be deleted, without changing anything, so it can be
// asked before deleteShown. The refusals are: no right, discharged, unsaved record, OPD patient
// (OPDEmerg 0), and any cash received or ledger row.
std::optional<Problem> AdmissionDesk::deleteRefusal() const
{
    if (!has(int(Flag::Rdlt)))
        return Problem::permissionDenied();
    if (m_status == Discharged)
        return alreadyDischarged();
    if (m_isNew || m_shownSerial <= 0)
        return Problem::information(QStringLiteral("Select a saved record please."),
                                    QStringLiteral("Delete"));
    if (m_opdEmerg == 0)
        return Problem::critical(QStringLiteral("OPD patient cannot be deleted in this section."),
                                 QStringLiteral("OPD Patient"));
    // Cash taken and ledger rows are the counter's records: they are never deleted.
    if (QueryHasRows(m_db,
                     QStringLiteral("select 1 from PAccount where PRNO = ? and AmtRec <> 0 "
                                    "union all select 1 from AccTransactions where PRNo = ?"),
                     {m_prNo, m_prNo}))
        return Problem::critical(QStringLiteral("Patient having account records cannot be "
                                                "deleted."),
                                 QStringLiteral("Delete"));
    return std::nullopt;
}

// Checks again through deleteRefusal, then frees the patient's beds and deletes stays, account
// rows and the registration in one transaction.
std::optional<Problem> AdmissionDesk::deleteShown()
{
    if (auto p = deleteRefusal())
        return p;
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("update Beds set PID = 0 where PID = ?"), {m_patientId});
    // Stays and account rows go with the registration.
    m_db.exec(QStringLiteral("delete from Admissions where PRNO = ?"), {m_prNo});
    m_db.exec(QStringLiteral("delete from PAccount where PRNO = ?"), {m_prNo});
    m_db.exec(QStringLiteral("delete from PHistory where PRNO = ?"), {m_prNo});
    // The patient row goes only when no other PHistory row still refers to that PID.
    if (!RecordExists(m_db, QStringLiteral("PHistory"), QStringLiteral("SNO"),
                      QStringLiteral("PID = ?"), {m_patientId}))
        m_db.exec(QStringLiteral("delete from Patients where PID = ?"), {m_patientId});
    tx.commit();
    refreshLast();
    m_shownSerial = 0;
    m_isNew = true;
    m_status = NotAdmitted;
    return std::nullopt;
}

// Lists the stays of m_prNo in SNO order. The left joins keep a stay even when its bed, room or
// room type row is missing, with empty names. An open stay has an invalid ToDate.
QList<Stay> AdmissionDesk::stays() const
{
    QList<Stay> list;
    QSqlQuery q = m_db.exec(
        QStringLiteral("select a.SNO, a.RTID, t.RoomType, a.RoomID, r.RoomName, a.BedID, "
                       "b.BedRefName, a.FDate, a.TDate, a.Dys, a.Rate, a.Disc, a.Net, a.TAmount "
                       "from Admissions a left join Beds b on b.BedID = a.BedID "
                       "left join Rooms r on r.RTID = a.RTID and r.RoomID = a.RoomID "
                       "left join RoomTypes t on t.RTID = a.RTID where a.PRNO = ? "
                       "order by a.SNO"),
        {m_prNo});
    while (q.next()) {
        Stay s;
        s.SNO = q.value(0).toLongLong();
        s.RTID = q.value(1).toInt();
        s.RoomType = q.value(2).toString();
        s.RoomID = q.value(3).toInt();
        s.RoomName = q.value(4).toString();
        s.BedID = q.value(5).toInt();
        s.BedRefName = q.value(6).toString();
        s.FromDate = q.value(7).toDate();
        s.ToDate = q.value(8).isNull() ? QDate() : q.value(8).toDate();
        s.Dys = q.value(9).toInt();
        s.Rate = q.value(10).toDouble();
        s.Disc = q.value(11).toDouble();
        s.Net = q.value(12).toDouble();
        s.TAmount = q.value(13).toDouble();
        list.append(s);
    }
    return list;
}

// Amount still owed as a double; a positive value is owed by the patient and a negative one is due
// back to them.
double AdmissionDesk::balance() const
{
    return patientOwes(m_db, m_prNo).toDb();
}

// Per room type, counts occupied beds (PID not 0) and free beds, ordered by RTID, with the type
// name trimmed.
QList<WardBeds> bedsByRoomType(Database& db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT RTID, RoomType,"
                                         " SUM(CASE WHEN PID = 0 THEN 0 ELSE 1 END),"
                                         " SUM(CASE WHEN PID = 0 THEN 1 ELSE 0 END)"
                                         " FROM QBeds GROUP BY RTID, RoomType ORDER BY RTID"));
    QList<WardBeds> out;
    while (q.next())
        out.append(
            {q.value(1).toString().trimmed(), q.value(2).toLongLong(), q.value(3).toLongLong()});
    return out;
}

} // namespace wdx
