/*
 * Runs the reception desk's registration of a visit. It holds the state of the registration on
 * screen and stages its fee lines in TempAcc under this workstation's name. ClearAll starts a new
 * registration and LoadRecord opens a saved one; both set m_prNo and the session that the fee
 * methods then use, so one of them must run first. The flags m_isNew, m_isOld, m_admitted and
 * m_opdEmerg decide refusals, both in the can* queries and again when saving or deleting. save
 * writes the patient, the visit and the fee lines in one transaction, posting ledger pairs and
 * mirroring the lines into PAccount.
 */
#include "RegistrationDesk.h"

#include "AccountSessions.h"
#include "Clock.h"
#include "Database.h"
#include "Format.h"
#include "Ledger.h"
#include "Money.h"
#include "Routines.h"
#include "Session.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

namespace wdx {

namespace {

// The refusal returned by every right check on the desk.
Problem noRight()
{
    return Problem::critical(QStringLiteral("Permission not granted."),
                             QStringLiteral("User Rights"));
}

// A registration that is not of today can be printed, never changed. The screen disables the
// commands; the desk refuses as well, so nothing reaches the database through another path.
Problem oldRecord()
{
    return Problem::critical(
        QStringLiteral("Old record cannot be changed. It can be printed only."),
        QStringLiteral("Old Record"));
}

// feeLines reads these columns by position, so any change here must keep its indices in step.
const QString kFeeColumns = QStringLiteral(
    "select LineID, PRNO, ACTNo, AccTitle, Price, Disc, Net, AccTID, SnID from TempAcc");

} // namespace

RegistrationDesk::RegistrationDesk(Database& db, Session& session) : m_db(db), m_session(session) {}

const QString& RegistrationDesk::workstation() const
{
    return m_session.ComputerName;
}

// Uses the C locale's English month abbreviation and four-digit year. nextSerial matches this text
// against PHistory's Mont column.
QString RegistrationDesk::monthText(const QDate& date)
{
    return QLocale::c().toString(date, QStringLiteral("MMM-yyyy"));
}

// The PR number is the screen date's yyyyMM digits, a dash, and the serial zero-padded to five
// digits: serial 42 ends in "-00042".
QString RegistrationDesk::prNumber(const QDate& today, int serial)
{
    return QLocale::c().toString(today, QStringLiteral("yyyyMM")) + QLatin1Char('-') +
           QStringLiteral("%1").arg(serial, 5, 10, QLatin1Char('0'));
}

// Reads the six leading digits and the serial after the dash at index 6, dropping the padding:
// "123456-00042" gives 12345642.
qint64 RegistrationDesk::partyNumber(const QString& prNo)
{
    const qint64 serial = prNo.mid(7).toLongLong();
    return (prNo.left(6) + QString::number(serial)).toLongLong();
}

// The next MSNO is counted only among PHistory rows whose Mont matches the screen date's month.
int RegistrationDesk::nextSerial(const QDate& screenDate)
{
    return int(NextNumberWhere(m_db, QStringLiteral("PHistory"), QStringLiteral("MSNO"),
                               QStringLiteral("Mont = ?"), {monthText(screenDate)}));
}

int RegistrationDesk::readSession()
{
    // Reads the active session for argument 1 and copies it into the shared session's first slot,
    // so other code sees the same session.
    m_sessionId = AccountSessions(m_db, m_session).ActiveSessionId(1);
    m_session.ActiveSessionId[0] = m_sessionId;
    return m_sessionId;
}

// The newest registration is the one with the highest SNO. With an empty PHistory the cache is
// reset, so LoadRecord compares against a null date.
void RegistrationDesk::refreshLast()
{
    QSqlQuery q = m_db.exec(
        QStringLiteral("select SNO, PRNO, RgDate from PHistory order by SNO desc LIMIT 1"));
    if (q.next()) {
        m_lastSerial = q.value(0).toLongLong();
        m_lastPrNo = q.value(1).toString();
        m_lastDate = q.value(2).toDate();
    } else {
        m_lastSerial = 0;
        m_lastPrNo.clear();
        m_lastDate = QDate();
    }
}

RegistrationFields RegistrationDesk::ClearAll()
{
    RegistrationFields f;
    m_admitted = 0;
    m_opdEmerg = 0;
    m_loaded = false;
    m_isOld = false;
    m_isNew = true;
    m_patientId = 0;
    m_shownSerial = 0;
    // A single space, not empty, matching what LoadRecord uses when no bed is found.
    m_bedText = QStringLiteral(" ");
    m_key = NewRandomKey(m_db, 20, QStringLiteral("AccTransactions"), QStringLiteral("PAccount"));
    refreshLast();
    // This patient number is only proposed; check fills it again only when the field comes back
    // blank.
    f.PID = QString::number(NextNumber(m_db, QStringLiteral("Patients"), QStringLiteral("PID")));
    f.date = Clock::today();
    f.time = Clock::now().toString(QStringLiteral("HH:mm:ss"));
    // Drops this workstation's scratch fee lines left from the previous registration; other
    // workstations' lines stay.
    m_db.exec(QStringLiteral("delete from TempAcc where CompN = ?"), {workstation()});
    // The PR number is proposed from today's date and the month serial; save may assign a
    // different one.
    m_prNo = prNumber(Clock::today(), nextSerial(f.date));
    f.PRNO = m_prNo;
    // Read last, so m_sessionId is current for the LoadAccount that callers such as loadPatient
    // run next.
    readSession();
    return f;
}

// Every mode first empties this workstation's three scratch tables, and all the steps are
// committed together at the end.
void RegistrationDesk::LoadAccount(int mode)
{
    const QString ws = workstation();
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("delete from TempAcc where CompN = ?"), {ws});
    m_db.exec(QStringLiteral("delete from TempLabAcc where CompN = ?"), {ws});
    m_db.exec(QStringLiteral("delete from TempExtraLabAcc where CompN = ?"), {ws});
    if (mode == 0) {
        // Mode 0 proposes one line per account title of section 1. Price and Net equal DefVal, or
        // 0 when it is null, with no discount and the current session.
        m_db.exec(QStringLiteral(
                      "insert into TempAcc (PRNO, ACTNo, AccTitle, CompN, SecID, Price, Disc, Net,"
                      " Details, AccTID, SnID)"
                      " select ?, s.ACTNo, t.account_title, ?, 4, COALESCE(t.DefVal, 0), 0,"
                      " COALESCE(t.DefVal, 0), t.account_title, t.AccTID, ?"
                      " from Account_Sections s join AccTitles t on s.ACTNo = t.AccTID"
                      " where s.SecID = 1 order by s.ACTNo"),
                  {m_prNo, ws, m_sessionId});
    } else {
        const QVariant key = m_db.scalar(
            QStringLiteral("select RNDT from AccTransactions where PRNo = ? and LOC = 4 "
                           "order by TrID LIMIT 1"),
            {m_prNo});
        // Reuses the key of the registration's first ledger row at LOC 4. A registration without
        // such rows gets a fresh key.
        m_key = key.isValid() && !key.toString().isEmpty()
                    ? key.toString()
                    : NewRandomKey(m_db, 20, QStringLiteral("AccTransactions"),
                                   QStringLiteral("PAccount"));
        // Any other mode copies the registration's saved LOC 4 lines back, keeping each line's own
        // price, discount, net and session.
        m_db.exec(QStringLiteral(
                      "insert into TempAcc (PRNO, ACTNo, AccTitle, CompN, SecID, Price, Disc, Net,"
                      " Details, AccTID, SnID)"
                      " select a.PRNO, a.ACTNo, t.account_title, ?, 4, a.Amount, a.Disc,"
                      " a.AmountIn, t.account_title, a.ACTNo, a.SnId"
                      " from PAccount a join AccTitles t on t.AccTID = a.ACTNo"
                      " where a.PRNO = ? and a.LOC = 4 order by a.SNO"),
                  {ws, m_prNo});
    }
    tx.commit();
}

void RegistrationDesk::chooseConsultant(const Consultant& consultant)
{
    const QString ws = workstation();
    // The fee is rounded through Money before it becomes the line's price.
    const double fee = Money::fromDouble(consultant.cFee).toDb();
    Transaction tx(m_db);
    const bool hasLine =
        QueryHasRows(m_db, QStringLiteral("select 1 from TempAcc where CompN = ? and ACTNo = ?"),
                     {ws, Account::DoctorFee});
    // A line is added only when none exists for the doctor fee and the fee is positive. A zero fee
    // leaves any existing line for the updates below, which reprice it to zero.
    if (!hasLine && fee > 0)
        m_db.exec(QStringLiteral("insert into TempAcc (PRNO, ACTNo, AccTitle, Details, SecID, "
                                 "Price, Disc, Net, CompN, AccTID, SnID) values (?, ?, "
                                 "'Doctor Fee', 'Doctor Fee', 4, ?, 0, ?, ?, ?, ?)"),
                  {m_prNo, Account::DoctorFee, fee, fee, ws, Account::DoctorFee, m_sessionId});
    // A lower fee must not leave a discount above the price: the line would charge less than
    // nothing. The discount is kept as far as the new price allows.
    m_db.exec(
        QStringLiteral("update TempAcc set Price = ?, Disc = CASE WHEN Disc > ? THEN ? "
                       "ELSE Disc END where SnID = ? and CompN = ? and ACTNo = ? and PRNO = ?"),
        {fee, fee, fee, m_sessionId, ws, Account::DoctorFee, m_prNo});
    // Net is recomputed after the price and discount. A discount of 700 left from a fee of 1000
    // becomes 500 when the fee drops to 500, giving a net of 0. These updates change only lines of
    // the current session.
    m_db.exec(QStringLiteral("update TempAcc set Net = Price - Disc where SnID = ? and CompN = ? "
                             "and ACTNo = ? and PRNO = ?"),
              {m_sessionId, ws, Account::DoctorFee, m_prNo});
    tx.commit();
}

QList<FeeLine> RegistrationDesk::feeLines() const
{
    QList<FeeLine> lines;
    // Only section-4 lines of this PR number and workstation are returned, in entry order; a
    // line's position here is the index that setDiscount takes.
    QSqlQuery q = m_db.exec(kFeeColumns + QStringLiteral(" where PRNO = ? and SecID = 4 and "
                                                         "CompN = ? order by LineID"),
                            {m_prNo, workstation()});
    while (q.next()) {
        FeeLine l;
        l.lineId = q.value(0).toLongLong();
        l.PRNO = q.value(1).toString();
        l.ACTNo = q.value(2).toInt();
        l.AccTitle = q.value(3).toString();
        l.Price = q.value(4).toDouble();
        l.Disc = q.value(5).toDouble();
        l.Net = q.value(6).toDouble();
        l.AccTID = q.value(7).toInt();
        l.SnID = q.value(8).toInt();
        lines.append(l);
    }
    return lines;
}

double RegistrationDesk::feeTotal() const
{
    // Sums Net over every scratch line of this workstation; with no lines the result is 0.
    return m_db
        .scalar(QStringLiteral("select COALESCE(sum(Net), 0) from TempAcc where CompN = ?"),
                {workstation()})
        .toDouble();
}

std::optional<Problem> RegistrationDesk::setDiscount(int index, double discount)
{
    // Checks run in this order: right, old record, index, session, then range. An index out of
    // range is ignored rather than refused.
    if (!m_session.Rights.has(ReceptionRights, Flag::RA))
        return noRight();
    if (m_isOld)
        return oldRecord();
    const QList<FeeLine> lines = feeLines();
    if (index < 0 || index >= lines.size())
        return std::nullopt;
    const FeeLine& line = lines[index];
    // Cash of a closed session is counted and handed over: its lines stay as they were.
    if (line.SnID != readSession())
        return Problem::critical(QStringLiteral("This fee was taken in a closed session and "
                                                "cannot be changed."),
                                 QStringLiteral("Session"));
    // The discount must lie between 0 and the price: a price of 300 accepts 0 to 300.
    if (discount < 0 || line.Price < discount)
        return Problem::critical(QStringLiteral("Extra Large Discount."),
                                 QStringLiteral("Extra L Disc"));
    const double disc = Money::fromDouble(discount).toDb();
    // Net is computed inside the update from the stored price, so it matches the price in the row.
    m_db.exec(QStringLiteral("update TempAcc set Disc = ?, Net = Price - ? where LineID = ?"),
              {disc, disc, line.lineId});
    return std::nullopt;
}

bool RegistrationDesk::loadPatient(qint64 pid, RegistrationFields& fields)
{
    // A picked patient always starts a new registration that keeps the picked PID. If the patient
    // is not found, the default fee lines are still proposed and false is returned.
    fields = ClearAll();
    fields.PID = QString::number(pid);
    if (!readPatient(m_db, pid, fields)) {
        LoadAccount(0);
        return false;
    }
    m_patientId = pid;
    LoadAccount(0);
    return true;
}

bool RegistrationDesk::LoadRecord(qint64 sno, RegistrationFields& f)
{
    QSqlQuery q = m_db.exec(QStringLiteral("select * from QPatientRecord where SNO = ?"), {sno});
    if (!q.next())
        return false;
    refreshLast();
    readSession();
    m_isNew = false;
    const QDate rgDate = q.value(QStringLiteral("RgDate")).toDate();
    // The record counts as old unless its date is both today and the date of the newest
    // registration.
    m_isOld = Clock::today() != rgDate || m_lastDate != rgDate;
    m_loaded = true;
    m_admitted = q.value(QStringLiteral("Admitted")).toInt();
    m_opdEmerg = q.value(QStringLiteral("OPDEmerg")).toInt();
    m_patientId = q.value(QStringLiteral("PID")).toLongLong();
    m_shownSerial = sno;
    f = registrationFieldsOf(q);
    // Done reading: an open read would pin this connection to an older snapshot, from which
    // SQLite refuses to write once another workstation has written.
    q.finish();
    m_prNo = f.PRNO;
    // m_prNo has to be set before this call, because LoadAccount copies the saved lines of that PR
    // number.
    LoadAccount(2);
    const QVariant bed = LookupValue(m_db, QStringLiteral("QPatBedInfo"), QStringLiteral("BedLoc"),
                                     QStringLiteral("PID = ?"), {m_patientId});
    m_bedText = bed.isValid() ? bed.toString() : QStringLiteral(" ");
    return true;
}

std::optional<Problem> RegistrationDesk::check(RegistrationFields& f) const
{
    // Fills blanks in place: PID from the next patient number, PR number from the proposed one.
    // The caller's fields therefore change even when a Problem is returned.
    if (f.PID.trimmed().isEmpty())
        f.PID =
            QString::number(NextNumber(m_db, QStringLiteral("Patients"), QStringLiteral("PID")));
    if (f.PRNO.trimmed().isEmpty())
        f.PRNO = m_prNo;
    if (auto p = checkPatientName(f))
        return p;
    return completeParticulars(f);
}

std::optional<Problem> RegistrationDesk::saveRefusal() const
{
    if (!m_session.Rights.has(ReceptionRights, Flag::RSav))
        return noRight();
    if (m_admitted != 0)
        return Problem::critical(QStringLiteral("Basic Information cannot be save here for an "
                                                "admitted patient. Refer to admission section "
                                                "please."),
                                 QStringLiteral("Admistted"));
    // A new registration is never refused as old; a saved one is refused only when m_isOld is set.
    if (!m_isNew && m_isOld)
        return oldRecord();
    return std::nullopt;
}

void RegistrationDesk::postFeeLines(const RegistrationFields& f, qint64 visitSno)
{
    const QString ws = workstation();
    // The scratch lines were proposed under the number shown; the save may have taken another.
    m_db.exec(QStringLiteral("update TempAcc set PRNO = ? where CompN = ? and SecID = 4"),
              {m_prNo, ws});
    const QList<FeeLine> lines = feeLines();
    Ledger ledger(m_db, m_session);
    LedgerEntry fresh;
    fresh.RNDT = m_key;
    fresh.LOC = Loc::Reception;
    fresh.PRNo = m_prNo;
    QList<int> freshLines;
    const qint64 party = partyNumber(m_prNo);
    // When restatePair returns false for a line, that line is added to one fresh entry, numbered
    // by its position from 1.
    for (int i = 0; i < lines.size(); ++i) {
        const FeeLine& l = lines[i];
        const QString text = l.AccTitle + QStringLiteral("(PRNo: ") + m_prNo + QLatin1Char(')');
        if (!ledger.restatePair(Loc::Reception, m_prNo, Account::Cash, l.ACTNo, l.Net, text)) {
            fresh.addPair(Account::Cash, l.AccTID, l.Net, text, text, party, i + 1);
            freshLines.append(i);
        }
    }
    int postedSession = 0;
    // Posts only when some line was new. The session is read from the first posted row and stamped
    // onto the new scratch lines.
    if (!fresh.lines.isEmpty()) {
        const QList<qint64> ids = ledger.post(fresh);
        postedSession =
            m_db.scalar(QStringLiteral("select SnID from AccTransactions where TrID = ?"),
                        {ids.first()})
                .toInt();
        // The new lines belong to the session their cash went into.
        for (int i : freshLines)
            m_db.exec(QStringLiteral("update TempAcc set SnID = ? where LineID = ?"),
                      {postedSession, lines[i].lineId});
    }
    for (int i = 0; i < lines.size(); ++i) {
        const FeeLine& l = lines[i];
        // Restated lines keep the session they had; new lines take the session their cash was
        // posted in.
        const int session = freshLines.contains(i) ? postedSession : l.SnID;
        // The PAccount row is found by visit serial, account, LOC 4 and PR number. If it exists it
        // is updated in place, otherwise a row is inserted, so saving again does not duplicate
        // lines.
        const QVariant existing = m_db.scalar(
            QStringLiteral("select SNO from PAccount where RefNo = ? and ACTNo = ? and LOC = 4 "
                           "and PRNO = ?"),
            {visitSno, l.ACTNo, m_prNo});
        // This is the shared tail of both statements; AmountIn and AmtRec both receive the rounded
        // net.
        const QVariantList amounts{QStringLiteral("OPD"),
                                   f.eid,
                                   Money::fromDouble(l.Price).toDb(),
                                   Money::fromDouble(l.Disc).toDb(),
                                   Money::fromDouble(l.Net).toDb(),
                                   Money::fromDouble(l.Net).toDb(),
                                   ws,
                                   m_session.CurrentUserId,
                                   session};
        if (existing.isValid()) {
            QVariantList p = amounts;
            p.append(existing);
            m_db.exec(QStringLiteral("update PAccount set Code = ?, EID = ?, Amount = ?, Disc = ?, "
                                     "AmountIn = ?, AmtRec = ?, CompN = ?, UID = ?, SnId = ? "
                                     "where SNO = ?"),
                      p);
        } else {
            // These are the insert's leading values in column order RefNo, Dat, Details, ACTNo,
            // RNDT, PRNO, followed by the shared tail.
            QVariantList p{visitSno, f.date, l.AccTitle, l.ACTNo, m_key, m_prNo};
            p += amounts;
            m_db.exec(
                QStringLiteral("insert into PAccount (LOC, RefNo, Dat, Details, ACTNo, RNDT, "
                               "PRNO, Code, EID, Amount, Disc, AmountIn, AmtRec, CompN, UID, "
                               "SnId) values (4, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                p);
        }
    }
}

std::optional<Problem> RegistrationDesk::save(RegistrationFields& f)
{
    // check runs before the refusals, so the fields are completed even when the save is then
    // refused.
    if (auto p = check(f))
        return p;
    if (auto p = saveRefusal())
        return p;
    // Everything the save changes is kept here and published only after the commit, so a
    // failed save leaves the screen as it was.
    const qint64 patientBefore = m_patientId;
    const QString prBefore = m_prNo;
    try {
        Transaction tx(m_db);
        m_patientId = writePatient(m_db, m_patientId, f);
        qint64 sno = m_shownSerial;
        if (m_isNew) {
            // A fresh key for the ledger rows of this registration.
            m_key = NewRandomKey(m_db, 20, QStringLiteral("AccTransactions"),
                                 QStringLiteral("PAccount"));
            // Returns the serial and PR number actually assigned, which may differ from those
            // proposed.
            const NewRegistration added = insertRegistration(m_db, f, m_patientId, 0);
            sno = added.sno;
            m_prNo = added.prNo;
        }
        writeVisit(m_db, sno, m_patientId, f, 0);
        postFeeLines(f, sno);
        tx.commit();
        m_shownSerial = sno;
    } catch (...) {
        // Restores the patient id and PR number, then rethrows so the caller sees the failure.
        m_patientId = patientBefore;
        m_prNo = prBefore;
        throw;
    }
    // Only after the commit does the desk treat the registration as saved and no longer new.
    m_isNew = false;
    m_loaded = true;
    f.PID = QString::number(m_patientId);
    f.PRNO = m_prNo;
    f.bloodGroup = storedBloodGroup(f);
    // Makes the just-saved registration the newest, for later old-record checks.
    refreshLast();
    return std::nullopt;
}

std::optional<Problem> RegistrationDesk::deleteRefusal() const
{
    if (!m_session.Rights.has(ReceptionRights, Flag::Rdlt))
        return noRight();
    if (m_admitted != 0)
        return Problem::critical(QStringLiteral("Admission secion patient Cannot be deleted here."),
                                 QStringLiteral("Admitted"));
    if (m_opdEmerg == 1)
        return Problem::critical(
            QStringLiteral("Admission Section patient cannot be deleted in this section."),
            QStringLiteral("Admitted Patient"));
    // The admission refusals come before this check, so an admitted patient is refused even with
    // nothing loaded.
    if (m_isNew || m_shownSerial <= 0)
        return Problem::information(QStringLiteral("Select a saved record please."),
                                    QStringLiteral("Delete"));
    if (m_isOld)
        return oldRecord();
    return std::nullopt;
}

std::optional<Problem> RegistrationDesk::deleteShown()
{
    if (auto p = deleteRefusal())
        return p;
    // Deleting only the patient would leave visits, charges and cash rows without an owner.
    // A patient whose visits carry money stays; otherwise the patient goes with the visits.
    const bool money = QueryHasRows(
        m_db,
        QStringLiteral("select 1 from PAccount a join PHistory h on h.PRNO = a.PRNO "
                       "where h.PID = ? and (a.AmountIn <> 0 or a.AmtRec <> 0) "
                       "union all "
                       "select 1 from AccTransactions t join PHistory h on h.PRNO = t.PRNo "
                       "where h.PID = ? and (t.DR <> 0 or t.CR <> 0)"),
        {m_patientId, m_patientId});
    if (money)
        return Problem::critical(QStringLiteral("Patient having account records cannot be "
                                                "deleted."),
                                 QStringLiteral("Delete"));
    Transaction tx(m_db);
    // The zero rows of free visits go with them (PAccount follows PHistory).
    m_db.exec(QStringLiteral("delete from PHistory where PID = ?"), {m_patientId});
    m_db.exec(QStringLiteral("delete from Patients where PID = ?"), {m_patientId});
    // Also clears this workstation's scratch fee lines.
    m_db.exec(QStringLiteral("delete from TempAcc where CompN = ?"), {workstation()});
    tx.commit();
    refreshLast();
    // A second delete is then refused as having no saved record.
    m_shownSerial = 0;
    return std::nullopt;
}

QList<DepartmentChoice> RegistrationDesk::departments() const
{
    return departmentChoices(m_db);
}

QList<Consultant> RegistrationDesk::consultants(int depId) const
{
    return ConsultantsOfDepartment(m_db, depId);
}

bool RegistrationDesk::canSave() const
{
    if (!m_session.Rights.has(ReceptionRights, Flag::RSav))
        return false;
    // True for a new registration, for one that is not old, or when m_admitted is 1.
    return m_isNew || !m_isOld || m_admitted == 1;
}

bool RegistrationDesk::canDelete() const
{
    return m_session.Rights.has(ReceptionRights, Flag::Rdlt) && !m_isNew && !m_isOld &&
           m_admitted == 0;
}

bool RegistrationDesk::canReprice() const
{
    return m_session.Rights.has(ReceptionRights, Flag::RA) && !m_isOld;
}

bool RegistrationDesk::listsEnabled() const
{
    if (!canSave())
        return false;
    if (m_isNew)
        return true;
    // For a saved registration, the lists stay enabled only while its first scratch line belongs
    // to the active session. With no lines, session 1 is assumed.
    const QVariant first = m_db.scalar(
        QStringLiteral(
            "select SnID from TempAcc where CompN = ? and PRNO = ? order by LineID LIMIT 1"),
        {workstation(), m_prNo});
    const int sn = first.isValid() ? first.toInt() : 1;
    return sn == m_sessionId;
}

} // namespace wdx
