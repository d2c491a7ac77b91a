/*
 * Backs two lab screens with database work and no widgets. LabExtraDesk loads one registration by
 * PR number into its own fields: a description line, five report texts and patient id. Every later
 * save, image add, image lookup and delete is scoped to those fields rather than to whatever is
 * typed. LabSampleDesk keeps the loaded registration and the ID of the sample being edited. It
 * checks collection-point rights and the registration's lock before writing or deleting LabSample
 * rows. Both desks read rights from the shared Session and run SQL through the shared Database.
 */
#include "LabExtra.h"

#include "Clock.h"
#include "Database.h"
#include "Format.h"
#include "NumberedInsert.h"
#include "PatientSearch.h"
#include "Routines.h"
#include "Session.h"
#include "TestCatalogue.h"

#include <QImage>
#include <QSqlQuery>
#include <QTime>

namespace wdx {

namespace {

// Section 6 of the rights: the lab collection point.
constexpr int CollectionRights = 6;

// A NULL column becomes an empty QString rather than whatever toString gives a null variant.
QString textOf(const QSqlQuery& q, int column)
{
    const QVariant v = q.value(column);
    return v.isNull() ? QString() : v.toString();
}

// The right that makes each report editable, in the order of the tabs.
constexpr Flag kReportRights[DiagnosticCount] = {Flag::RI, Flag::RJ, Flag::RM, Flag::RK, Flag::RL};

} // namespace

// ---------------------------------------------------------------------------------------------

void LabExtraDesk::forget()
{
    // Emptying m_prNo is what makes isLoaded() false, so saves and image calls become no-ops or
    // the "does not exist" message.
    m_prNo.clear();
    m_pid = 0;
    m_description = QStringLiteral(" ");
    m_reports.fill(QString());
}

bool LabExtraDesk::load(const QString& prNo)
{
    // The left join on Departments keeps a registration whose department row is gone; DepName then
    // reads as empty.
    QSqlQuery q = m_db.exec(
        QStringLiteral("select p.PName, h.PRNO, p.PID, h.Age, h.RgDate, d.DepName, h.Ultrasound, "
                       "h.Xray, h.ECG, h.CTScan, h.MRI from PHistory h "
                       "join Patients p on p.PID = h.PID "
                       "left join Departments d on d.DepID = h.DepID where h.PRNO = ?"),
        {prNo});
    // No match clears the previous registration too, so nothing can later be written to a PR
    // number that no longer matches the field.
    if (!q.next()) {
        forget();
        return false;
    }
    m_prNo = textOf(q, 1);
    m_pid = q.value(2).toLongLong();
    m_description = QStringLiteral("Name: ") + textOf(q, 0) + QStringLiteral(",  Age: ") +
                    textOf(q, 3) + QStringLiteral(", Dep: ") + textOf(q, 5) +
                    QStringLiteral(", Date: ") + formatDate(dateTimeOf(q.value(4)).date());
    // Columns 6 to 10 are Ultrasound, Xray, ECG, CTScan and MRI, the same order as Diagnostic. A
    // NULL report shows as ".", the same marker save writes for a blank one.
    for (int i = 0; i < DiagnosticCount; ++i)
        m_reports[i] = q.value(6 + i).isNull() ? QStringLiteral(".") : textOf(q, 6 + i);
    return true;
}

std::optional<Problem> LabExtraDesk::save(const QString& typedPrNo,
                                          const DiagnosticReports& reports)
{
    // An empty PR field is silently ignored, before the rights check, so no permission message
    // appears for it.
    if (typedPrNo.isEmpty())
        return std::nullopt;
    if (!canSave())
        return Problem::permissionDenied();
    const Problem missing = Problem::critical(QStringLiteral("Record with PRNO: ") + typedPrNo +
                                                  QStringLiteral(" does not exist."),
                                              QStringLiteral("Search"), QStringLiteral("PRNo"));
    // Nothing loaded (the typed number matched no registration) gives the same "does not exist"
    // message as an update that touched no row.
    if (!isLoaded())
        return missing;
    // Values are appended in placeholder order: the five reports first, then the loaded PRNO for
    // the where clause. A blank or whitespace-only report is stored as ".".
    QVariantList values;
    for (const QString& r : reports) {
        const QString t = r.trimmed();
        values.append(t.isEmpty() ? QStringLiteral(".") : t);
    }
    values.append(m_prNo);
    QSqlQuery q = m_db.exec(QStringLiteral("update PHistory set Ultrasound = ?, Xray = ?, ECG = ?, "
                                           "CTScan = ?, MRI = ? where PRNO = ?"),
                            values);
    // Zero affected rows means the registration vanished after loading; the cached reports are
    // then left as they were.
    if (q.numRowsAffected() < 1)
        return missing;
    // The cache is updated with the normalized values, so the screen can redisplay "." where the
    // user left a report blank.
    for (int i = 0; i < DiagnosticCount; ++i)
        m_reports[i] = values.at(i).toString();
    return Problem::information(QStringLiteral("Record Saved."), QStringLiteral("Save"));
}

// With showAll only the patient id is bound; otherwise both PRNO and PID must match the loaded
// registration.
ListQuery LabExtraDesk::imagesQuery(bool showAll) const
{
    // "Show all" lists every image of the patient; otherwise the loaded registration's.
    if (showAll)
        return {QStringLiteral("select SNO, PID, PRNO as PRNo, Description from TestImages "
                               "where PID = ? order by SNO, PRNO"),
                {m_pid}};
    return {QStringLiteral("select SNO, PID, PRNO as PRNo, Description from TestImages "
                           "where PRNO = ? and PID = ? order by SNO"),
            {m_prNo, m_pid}};
}

// Columns arrive as SNO, PID, PRNo, Description, which is the field order of TestImageRow.
QList<TestImageRow> LabExtraDesk::images(bool showAll)
{
    QList<TestImageRow> out;
    if (!isLoaded())
        return out;
    const ListQuery lq = imagesQuery(showAll);
    QSqlQuery q = m_db.exec(lq.sql, lq.params);
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toLongLong(), textOf(q, 2), textOf(q, 3)});
    return out;
}

// Serials are numbered per registration (PID and PRNO together). Without a loaded registration the
// proposal is 1.
qint64 LabExtraDesk::nextImageSerial()
{
    if (!isLoaded())
        return 1;
    return NextNumberWhere(m_db, QStringLiteral("TestImages"), QStringLiteral("SNO"),
                           QStringLiteral("PID = ? and PRNO = ?"), {m_pid, m_prNo});
}

// The permission check comes before the loaded check, so a user without the save right is told so
// even with nothing loaded.
std::optional<Problem> LabExtraDesk::addImage(const QByteArray& bytes, const QString& details,
                                              qint64* serial)
{
    if (!canSave())
        return Problem::permissionDenied();
    if (!isLoaded() || bytes.isEmpty())
        return std::nullopt;
    QString description = details.trimmed();
    // A blank description is replaced by a fixed default text.
    if (description.isEmpty())
        description = QStringLiteral("Test Sheet Iamge");
    try {
        Transaction tx(m_db);
        // If the patient row is missing, this returns inside the transaction without committing,
        // and serial stays untouched.
        if (CountRecords(m_db, QStringLiteral("Patients"), QStringLiteral("PID = ?"), {m_pid}) == 0)
            return std::nullopt;
        // The serial is chosen inside the same transaction as the insert, scoped to this PID and
        // PRNO. The proposal from nextImageSerial can therefore differ from the number actually
        // stored.
        const qint64 sno = insertWithNextNumber(
            m_db, QStringLiteral("TestImages"), QStringLiteral("SNO"),
            [&](qint64 n) {
                m_db.exec(QStringLiteral("insert into TestImages (SNO, PID, PRNO, Description, "
                                         "FileLength, TImage) values (?, ?, ?, ?, ?, ?)"),
                          {n, m_pid, m_prNo, description, qint64(bytes.size()), bytes});
            },
            QStringLiteral("PID = ? and PRNO = ?"), {m_pid, m_prNo});
        // serial is written only after commit. A caller that starts it at 0 can tell "nothing
        // stored" from success.
        tx.commit();
        if (serial)
            *serial = sno;
    } catch (const DbError& e) {
        return Problem::critical(QStringLiteral("The test image was not added.\r\n") + e.text(),
                                 QStringLiteral("Add Test Image"));
    }
    return std::nullopt;
}

// prNo comes from the caller (a grid row), so under "Show all" an image of another registration of
// the same patient can be fetched. The patient id is always the loaded one.
QByteArray LabExtraDesk::image(int sno, const QString& prNo)
{
    if (!isLoaded())
        return {};
    return m_db
        .scalar(QStringLiteral("select TImage from TestImages where PID = ? and SNO = ? and "
                               "PRNO = ?"),
                {m_pid, sno, prNo})
        .toByteArray();
}

// Zero deleted rows is not reported; the call returns no message either way once the right is held
// and a registration is loaded.
std::optional<Problem> LabExtraDesk::deleteImage(int sno, const QString& prNo)
{
    if (!canDelete())
        return Problem::permissionDenied();
    if (!isLoaded())
        return std::nullopt;
    m_db.exec(QStringLiteral("delete from TestImages where SNO = ? and PID = ? and PRNO = ?"),
              {sno, m_pid, prNo});
    return std::nullopt;
}

std::optional<ReceptionPrintout> LabExtraDesk::imagePrintout(int sno, const QString& prNo)
{
    // An empty byte array or undecodable data gives a null QImage, so no printout is produced.
    const QImage picture = QImage::fromData(image(sno, prNo));
    if (picture.isNull())
        return std::nullopt;
    // The report is fed the Info row with SNO 1 as its data query and needs no parameters.
    ReceptionPrintout p{Report::load(QStringLiteral("rptTestImage")),
                        QStringLiteral("select Valu from Info where SNO = 1"),
                        {},
                        false};
    p.report.setCaption(QStringLiteral("Label1"), prNo.trimmed());
    p.report.setImage(QStringLiteral("Image1"), picture);
    return p;
}

// Example: 800×600 is wider than high, giving 4300 by 4300*600/800 = 3225. 600×800 gives
// 5700*600/800 = 4275 by 5700. The products are computed in qint64 so large pixel sizes cannot
// overflow int before the division.
QSize LabExtraDesk::shownSize(const QSize& image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return {};
    if (image.width() > image.height())
        return {4300, int(qint64(4300) * image.height() / image.width())};
    if (image.height() > image.width())
        return {int(qint64(5700) * image.width() / image.height()), 5700};
    return {4300, 4300};
}

bool LabExtraDesk::canSave() const
{
    return m_session.Rights.has(LabRights, Flag::RSav);
}

bool LabExtraDesk::canDelete() const
{
    return m_session.Rights.has(LabRights, Flag::Rdlt);
}

bool LabExtraDesk::canPrint() const
{
    return m_session.Rights.has(LabRights, Flag::RRPt);
}

// The Diagnostic value indexes kReportRights, so that table must stay in the enum's order.
bool LabExtraDesk::canEdit(Diagnostic report) const
{
    return m_session.Rights.has(LabRights, kReportRights[static_cast<int>(report)]);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Column order 0 to 7 here must match the indices read in registrationOf.
const QString kRegistrationColumns =
    QStringLiteral("select q.PRNO, q.PID, q.PName, q.PContactNo, q.RgDate, q.EmpName, q.DepName, "
                   "q.Admitted from QPatientRecord q ");

SampleRegistration registrationOf(const QSqlQuery& q)
{
    return {textOf(q, 0),
            q.value(1).toLongLong(),
            textOf(q, 2),
            textOf(q, 3),
            dateTimeOf(q.value(4)).date(),
            textOf(q, 5),
            textOf(q, 6),
            q.value(7).toInt()};
}

} // namespace

// An exact PR number wins and returns just that one row; the name search runs only when no
// registration has the typed text as its PRNO.
QList<SampleRegistration> LabSampleDesk::lookUp(const QString& text)
{
    QList<SampleRegistration> out;
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return out;
    QSqlQuery exact = m_db.exec(kRegistrationColumns + QStringLiteral("where q.PRNO = ?"), {typed});
    if (exact.next()) {
        out.append(registrationOf(exact));
        return out;
    }
    PatientFilter filter;
    filter.name = typed;
    // The name search is limited to LookupRows rows, and its SQL is wrapped as a derived table so
    // only its SNO values select rows of QPatientRecord. The result is ordered by SNO, highest
    // first.
    const BoundQuery found = PatientSearch::registrations(m_db, filter, 0, LookupRows);
    QSqlQuery q =
        m_db.exec(kRegistrationColumns + QStringLiteral("where q.SNO in (select SNO from (") +
                      found.sql + QStringLiteral(") f) order by q.SNO desc"),
                  found.params);
    while (q.next())
        out.append(registrationOf(q));
    return out;
}

bool LabSampleDesk::load(const QString& prNo)
{
    QSqlQuery q =
        m_db.exec(kRegistrationColumns + QStringLiteral("where q.PRNO = ?"), {prNo.trimmed()});
    if (!q.next())
        return false;
    // Switching to a different registration drops the edited sample ID, so "Save" cannot rewrite a
    // sample under another registration. Reloading the same PR number keeps it.
    if (!m_reg || m_reg->PRNO != textOf(q, 0))
        m_editId = 0;
    m_reg = registrationOf(q);
    return true;
}

// Nothing loaded is never locked. Example: registered yesterday with Admitted 0 is locked; with
// Admitted 1 it stays editable.
bool LabSampleDesk::isLocked() const
{
    return m_reg && m_reg->RgDate != Clock::today() && m_reg->Admitted != 1;
}

qint64 LabSampleDesk::ClearAll()
{
    m_editId = 0;
    // The returned ID is a proposal for display; save takes the real ID from the insert's
    // returning clause.
    return NextNumber(m_db, QStringLiteral("LabSample"), QStringLiteral("ID"));
}

bool LabSampleDesk::edit(qint64 id, QString& sample, QString& remarks)
{
    QSqlQuery q =
        m_db.exec(QStringLiteral("select PRNO, Sample, Remarks from LabSample where ID = ?"), {id});
    // load runs before m_editId is set. When the sample belongs to another registration, load
    // zeroes m_editId, and that would otherwise undo this assignment.
    if (!q.next() || !load(textOf(q, 0)))
        return false;
    sample = textOf(q, 1);
    remarks = textOf(q, 2);
    m_editId = id;
    return true;
}

ListQuery LabSampleDesk::samplesQuery(const QString& prNo)
{
    return {QStringLiteral("select ID, SDate, STime, Sample, Remarks, PRNO from LabSample "
                           "where PRNO = ? order by ID"),
            {prNo}};
}

std::optional<Problem> LabSampleDesk::refusal(Flag flag) const
{
    // Checks run in this order: right, then registration loaded, then lock. The caller gets the
    // first refusal that applies, and after none m_reg is guaranteed to be set.
    if (!m_session.Rights.has(CollectionRights, flag))
        return Problem::permissionDenied();
    if (!m_reg)
        return Problem::critical(
            QStringLiteral("Enter the PR No of the registration first: a sample is kept "
                           "under its registration."),
            QStringLiteral("PR No"), QStringLiteral("PRNo"));
    if (isLocked())
        return Problem::critical(
            QStringLiteral("Old record cannot be changed. It can be printed only."),
            QStringLiteral("Old Record"));
    return std::nullopt;
}

Problem LabSampleDesk::save(const QString& sample, const QString& remarks, qint64* id)
{
    if (auto p = refusal(Flag::RSav))
        return *p;
    const QString s = sample.trimmed();
    if (s.isEmpty())
        return Problem::critical(QStringLiteral("Enter Sample / Specimine collected plesase."),
                                 QStringLiteral("Sample"), QStringLiteral("Sample"));
    QString r = remarks.trimmed();
    // Blank remarks are stored as "..".
    if (r.isEmpty())
        r = QStringLiteral("..");
    qint64 written = m_editId;
    if (m_editId > 0) {
        // The PRNO condition keeps an edit from rewriting a sample that does not belong to the
        // loaded registration.
        QSqlQuery q = m_db.exec(QStringLiteral("update LabSample set Sample = ?, Remarks = ? "
                                               "where ID = ? and PRNO = ?"),
                                {s, r, m_editId, m_reg->PRNO});
        if (q.numRowsAffected() < 1)
            return Problem::critical(QStringLiteral("The sample was deleted meanwhile: nothing "
                                                    "was saved."),
                                     QStringLiteral("Sample"));
    } else {
        // A new sample is stamped with today's date and the current time as HH:mm:ss text.
        written = m_db.insertReturning(
            QStringLiteral("insert into LabSample (PRNO, SDate, STime, Sample, Remarks) values "
                           "(?, ?, ?, ?, ?) returning ID"),
            {m_reg->PRNO, Clock::today(),
             Clock::now().toString(QStringLiteral("HH:mm:ss")), s, r});
    }
    if (id)
        *id = written;
    return Problem::information(QStringLiteral("Record Saved."), QStringLiteral("Saved"));
}

std::optional<Problem> LabSampleDesk::remove(qint64 id)
{
    // Deleting needs the delete right, a loaded registration and an unlocked registration, like
    // saving.
    if (auto p = refusal(Flag::Rdlt))
        return p;
    m_db.exec(QStringLiteral("delete from LabSample where PRNO = ? and ID = ?"), {m_reg->PRNO, id});
    // Dropping the edit ID makes the next save insert instead of updating a row that is gone.
    if (m_editId == id)
        m_editId = 0;
    return std::nullopt;
}

bool LabSampleDesk::canSave() const
{
    // Unlike refusal, these only report the right plus the lock, so they can drive button states
    // without a registration loaded.
    return m_session.Rights.has(CollectionRights, Flag::RSav) && !isLocked();
}

bool LabSampleDesk::canDelete() const
{
    return m_session.Rights.has(CollectionRights, Flag::Rdlt) && !isLocked();
}

bool LabSampleDesk::canEdit() const
{
    return m_session.Rights.has(CollectionRights, Flag::REDT) && !isLocked();
}

} // namespace wdx
