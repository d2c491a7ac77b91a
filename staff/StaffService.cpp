/*
 * Reads and writes staff records through the Database wrapper. Employees are read from the
 * QStaffMain view and checked, given default values and written to Staff. An employee is deleted
 * only when no other table refers to them; otherwise they can be deactivated and reactivated. The
 * service also keeps department links in DepReg, photo and ID-card pictures in StaffPic and their
 * export to folders, the search SQL and the doctor particulars. Writes with several steps run
 * inside a Transaction that is committed only as the last step, so a return before commit() leaves
 * it uncommitted. fittedPictureSize scales a picture size to a display box.
 */
#include "StaffService.h"

#include "Database.h"
#include "Format.h"
#include "Money.h"
#include "Routines.h"
#include "ScreenRegistry.h"
#include "Session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace wdx {

namespace {

// The staff ledger account every employee row carries.
constexpr int StaffAccount = 137;

// An id of zero or less becomes a null of type LongLong, so an unset link is stored as NULL rather
// than 0.
QVariant idOrNull(qint64 id)
{
    return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong));
}

// An invalid date, such as an unset one, becomes a typed null date.
QVariant dateOrNull(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

// Whitespace-only text counts as empty, so "  " gives the fallback, while other text comes back
// trimmed.
QString orDefault(const QString& text, const QString& fallback)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? fallback : t;
}

// Only a null value takes the fallback; an empty string is kept as it is.
QString textOr(const QVariant& v, const QString& fallback)
{
    return v.isNull() ? fallback : v.toString();
}

// Photo maps to Picture, and any other kind maps to the CNIC column. lengthColumn pairs each kind
// with its own length column in the same way.
const char* pictureColumn(PictureKind kind)
{
    return kind == PictureKind::Photo ? "Picture" : "CNICPicture";
}

const char* lengthColumn(PictureKind kind)
{
    return kind == PictureKind::Photo ? "FileLength" : "CNICFileLength";
}

// Records elsewhere that keep an employee's number: while any exists the employee stays.
struct Reference {
    const char* table;
    const char* condition;
    const char* what;
};
const Reference kReferences[] = {
    {"PayRoll", "EID = ?", "payroll"},
    {"MonthSalary", "EID = ?", "payroll"},
    {"Advance", "EID = ?", "advances"},
    {"StaffAttendance", "EID = ?", "attendance"},
    {"StaffSecurity", "EID = ?", "security deposits"},
    {"AccTransactions", "AccTID in (137, 138, 140) and PerID = ?", "ledger"},
    {"PHistory", "EID = ?", "registration"},
    {"PAccount", "EID = ?", "patient accounts"},
    {"Lab", "EID = ?", "laboratory"},
    {"Vehicles", "DrID = ?", "transport"},
};

} // namespace

// Lists only staff flagged as consultants who are linked to the department through DepReg, ordered
// by EID; the list is empty when there are none.
QList<Consultant> ConsultantsOfDepartment(Database& db, qint64 depId)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT DepReg.EID, Staff.EmpName, Staff.CFee"
                                         " FROM DepReg INNER JOIN Staff ON DepReg.EID = Staff.EID"
                                         " WHERE Staff.isConsultant = 1 AND DepReg.DepID = ?"
                                         " ORDER BY Staff.EID"),
                          {depId});
    QList<Consultant> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble()});
    return out;
}

qint64 StaffService::proposedId()
{
    return NextNumber(m_db, QStringLiteral("Staff"), QStringLiteral("EID"));
}

// The coalesce makes an empty Staff table give 0 instead of a null.
qint64 StaffService::highestId()
{
    return m_db.scalar(QStringLiteral("select coalesce(max(EID), 0) from Staff")).toLongLong();
}

// The tables are checked in a fixed order, and only the first empty one is reported, together with
// the screen to open and the number that goes with it; nullopt means all four tables have rows.
std::optional<MissingMaster> StaffService::missingMasters()
{
    if (CountRecords(m_db, QStringLiteral("Departments"), {}) == 0)
        return MissingMaster{Problem::critical(QStringLiteral("Enter Departments please."),
                                               QStringLiteral("Departments")),
                             ScreenId::Departments, 0};
    if (CountRecords(m_db, QStringLiteral("StaffCateg"), {}) == 0)
        return MissingMaster{Problem::critical(QStringLiteral("Enter StaffCateg please."),
                                               QStringLiteral("StaffCateg")),
                             ScreenId::StaffBasics, 0};
    if (CountRecords(m_db, QStringLiteral("DutyType"), {}) == 0)
        return MissingMaster{Problem::critical(QStringLiteral("Enter DutyType please."),
                                               QStringLiteral("Duty Type")),
                             ScreenId::StaffBasics, 1};
    if (CountRecords(m_db, QStringLiteral("Designations"), {}) == 0)
        return MissingMaster{Problem::critical(QStringLiteral("Enter Designations please."),
                                               QStringLiteral("Designations")),
                             ScreenId::StaffBasics, 3};
    return std::nullopt;
}

bool StaffService::exists(qint64 eid)
{
    return QueryHasRows(m_db, QStringLiteral("select EID from Staff where EID = ?"), {eid});
}

// Columns are looked up by name, so the order of columns in the view does not matter. Null remarks
// are read as "."; an EID with no row gives nullopt.
std::optional<StaffRecord> StaffService::load(qint64 eid)
{
    QSqlQuery q = m_db.exec(QStringLiteral("select * from QStaffMain where EID = ?"), {eid});
    if (!q.next())
        return std::nullopt;
    const QSqlRecord rec = q.record();
    auto v = [&](const char* name) { return q.value(rec.indexOf(QLatin1String(name))); };
    StaffRecord r;
    r.eid = v("EID").toLongLong();
    r.active = v("act").toInt() == 1;
    r.empName = v("EmpName").toString();
    r.fname = v("Fname").toString();
    r.cnic = v("CNIC").toString();
    r.gender = v("Gender").toString();
    r.dob = v("DOB").toDate();
    r.contactNo1 = v("ContactNo1").toString();
    r.contactNo2 = v("ContactNo2").toString();
    r.academic = v("Academic").toString();
    r.prof = v("Prof").toString();
    r.specs = v("Specs").toString();
    r.address = v("Address").toString();
    r.remarks = textOr(v("Remarks"), QStringLiteral("."));
    r.bps = v("BPS").toInt();
    r.dgId = v("DgID").toLongLong();
    r.depId = v("DepID").toLongLong();
    r.cid = v("CID").toLongLong();
    r.typId = v("TypID").toLongLong();
    r.dtyId = v("DtyID").toLongLong();
    r.isConsultant = v("isConsultant").toInt() == 1;
    r.cFee = v("CFee").toDouble();
    r.doh = v("DOH").toDate();
    r.dutyRemarks = textOr(v("DutyRemarks"), QStringLiteral("."));
    r.doDep = v("DODep").toDate();
    r.departureRem = textOr(v("DepartureRem"), QStringLiteral("."));
    r.designation = v("Designation").toString();
    r.depName = v("DepName").toString();
    r.categName = v("CategName").toString();
    r.typeName = v("TypeName").toString();
    r.dutyName = v("DutyName").toString();
    return r;
}

// Blank optional texts are replaced with placeholders, so no empty value is stored. The two names
// are only trimmed, which is why save checks them before calling this. The fee is passed through
// Money for a non-consultant and forced to 0.
void StaffService::checkAndDefault(StaffRecord& r)
{
    r.empName = r.empName.trimmed();
    r.fname = r.fname.trimmed();
    r.cnic = orDefault(r.cnic, QStringLiteral("00000-0000000-0"));
    r.contactNo1 = orDefault(r.contactNo1, QStringLiteral("00000"));
    r.contactNo2 = orDefault(r.contactNo2, QStringLiteral("00000"));
    r.academic = orDefault(r.academic, QStringLiteral("."));
    r.prof = orDefault(r.prof, QStringLiteral("."));
    r.specs = orDefault(r.specs, QStringLiteral("."));
    r.address = orDefault(r.address, QStringLiteral("."));
    r.remarks = orDefault(r.remarks, QStringLiteral("."));
    r.dutyRemarks = orDefault(r.dutyRemarks, QStringLiteral("."));
    r.gender = r.gender.trimmed();
    // Only a consultant is paid a consultation fee.
    r.cFee = r.isConsultant ? Money::fromDouble(r.cFee).toDb() : 0.0;
}

// Gives 23 values whose order must match the placeholders of both the insert and the update in
// save; the update adds EID as a 24th value for its where clause.
QVariantList StaffService::values(const StaffRecord& r) const
{
    return {StaffAccount,
            r.empName,
            r.fname,
            r.cnic,
            r.gender,
            dateOrNull(r.dob),
            r.contactNo1,
            r.contactNo2,
            r.academic,
            r.prof,
            r.specs,
            r.address,
            r.remarks,
            r.bps,
            idOrNull(r.dgId),
            idOrNull(r.depId),
            idOrNull(r.cid),
            idOrNull(r.typId),
            idOrNull(r.dtyId),
            r.isConsultant ? 1 : 0,
            r.cFee,
            dateOrNull(r.doh),
            r.dutyRemarks};
}

// Works on a copy and writes it back to record only after commit, so the caller's record is
// unchanged on any problem. The two names are checked before defaults are applied, and then
// category, staff type, designation and duty type are required, while the department may be left
// unset.
std::optional<Problem> StaffService::save(StaffRecord& record, bool isNew,
                                          const NewEmployeeExtras& extras)
{
    StaffRecord r = record;
    if (r.empName.trimmed().isEmpty())
        return Problem::warning(QStringLiteral("Enter Employee Name Please."),
                                QStringLiteral("Name"), QStringLiteral("EmpName"));
    if (r.fname.trimmed().isEmpty())
        return Problem::warning(QStringLiteral("Enter Employee Father Name Please."),
                                QStringLiteral("Father Name"), QStringLiteral("Fname"));
    checkAndDefault(r);
    if (r.cid <= 0)
        return Problem::warning(QStringLiteral("Add Catgory please."), QStringLiteral("Category"),
                                QStringLiteral("Category"));
    if (r.typId <= 0)
        return Problem::warning(QStringLiteral("Add Staff Type please."),
                                QStringLiteral("Staff Type"), QStringLiteral("StaffType"));
    if (r.dgId <= 0)
        return Problem::warning(QStringLiteral("Add Staff Designation please."),
                                QStringLiteral("Designation"), QStringLiteral("Designation"));
    if (r.dtyId <= 0)
        return Problem::warning(QStringLiteral("Add Duty Type please."),
                                QStringLiteral("Duty Type"), QStringLiteral("DutyType"));

    // The pictures are checked in both cases, before the transaction starts, so a file that is not
    // a picture stops the save before anything is written.
    for (const QByteArray* pic : {&extras.photo, &extras.idCard}) {
        if (!pic->isEmpty() && QImage::fromData(*pic).isNull())
            return Problem::critical(QStringLiteral("The file is not a picture."),
                                     QStringLiteral("Picture"));
    }

    Transaction tx(m_db);
    if (isNew) {
        // A new row starts active with an empty DepartureRem. Its pictures and department links
        // are written in the same transaction, using the returned EID.
        r.eid = m_db.insertReturning(
            QStringLiteral("insert into Staff (act, AccTID, EmpName, Fname, CNIC, Gender, DOB,"
                           " ContactNo1, ContactNo2, Academic, Prof, Specs, Address, Remarks, BPS,"
                           " DgID, DepID, CID, TypID, DtyID, isConsultant, CFee, DOH, DutyRemarks,"
                           " DepartureRem)"
                           " values (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                           " ?, ?, ?, '') returning EID"),
            values(r));
        r.active = true;
        if (!extras.photo.isEmpty())
            writePicture(r.eid, PictureKind::Photo, extras.photo);
        if (!extras.idCard.isEmpty())
            writePicture(r.eid, PictureKind::IdCard, extras.idCard);
        attach(r.eid, extras.departments);
    } else {
        // An update does not touch act, DepartureRem, the pictures or the department links.
        QVariantList params = values(r);
        params << r.eid;
        QSqlQuery q = m_db.exec(
            QStringLiteral("update Staff set AccTID = ?, EmpName = ?, Fname = ?, CNIC = ?,"
                           " Gender = ?, DOB = ?, ContactNo1 = ?, ContactNo2 = ?, Academic = ?,"
                           " Prof = ?, Specs = ?, Address = ?, Remarks = ?, BPS = ?, DgID = ?,"
                           " DepID = ?, CID = ?, TypID = ?, DtyID = ?, isConsultant = ?, CFee = ?,"
                           " DOH = ?, DutyRemarks = ? where EID = ?"),
            params);
        // Zero rows affected means no such EID, and this returns before commit.
        if (q.numRowsAffected() == 0)
            return Problem::critical(QStringLiteral("Employee does not exist."),
                                     QStringLiteral("Employee"));
    }
    tx.commit();
    record = r;
    return std::nullopt;
}

// A label that has already been found skips its other tables. For example, rows in PayRoll mean
// that MonthSalary is never counted. Labels come back in table order.
QStringList StaffService::referencesTo(qint64 eid)
{
    QStringList found;
    for (const Reference& ref : kReferences) {
        const QString what = QLatin1String(ref.what);
        if (found.contains(what))
            continue;
        if (CountRecords(m_db, QLatin1String(ref.table), QLatin1String(ref.condition), {eid}) > 0)
            found.append(what);
    }
    return found;
}

// The references are read inside the same transaction as the deletes. For example, payroll and
// ledger rows give the message "payroll, ledger records refer to the employee". Pictures and
// department links are deleted before the Staff row itself.
std::optional<Problem> StaffService::remove(qint64 eid)
{
    Transaction tx(m_db);
    const QStringList refs = referencesTo(eid);
    if (!refs.isEmpty())
        return Problem::warning(
            QStringLiteral("This employee can not be deleted: %1 records refer to the employee. "
                           "De-activate the employee instead.")
                .arg(refs.join(QStringLiteral(", "))),
            QStringLiteral("Delete"));
    m_db.exec(QStringLiteral("delete from StaffPic where EID = ?"), {eid});
    m_db.exec(QStringLiteral("delete from DepReg where EID = ?"), {eid});
    m_db.exec(QStringLiteral("delete from Staff where EID = ?"), {eid});
    tx.commit();
    return std::nullopt;
}

// Clears the departure date and sets the departure remarks to an empty string, as a new row has
// them.
void StaffService::reactivate(qint64 eid)
{
    m_db.exec(
        QStringLiteral("update Staff set act = 1, DODep = null, DepartureRem = '' where EID = ?"),
        {eid});
}

// An invalid departure date is stored as null, and blank remarks become "De-Activated".
void StaffService::deactivate(qint64 eid, const QDate& departure, const QString& remarks)
{
    m_db.exec(QStringLiteral("update Staff set act = 0, DODep = ?, DepartureRem = ? where EID = ?"),
              {dateOrNull(departure), orDefault(remarks, QStringLiteral("De-Activated")), eid});
}

// A pair that is already linked is skipped, so an id repeated in depIds, or one linked earlier, is
// inserted only once; an empty list writes nothing.
void StaffService::attach(qint64 eid, const QList<qint64>& depIds)
{
    Transaction tx(m_db);
    for (qint64 dep : depIds) {
        if (!QueryHasRows(m_db,
                          QStringLiteral("select EID from DepReg where EID = ? and DepID = ?"),
                          {eid, dep}))
            m_db.exec(QStringLiteral("insert into DepReg (EID, DepID) values (?, ?)"), {eid, dep});
    }
    tx.commit();
}

void StaffService::detach(qint64 eid, qint64 depId)
{
    m_db.exec(QStringLiteral("delete from DepReg where EID = ? and DepID = ?"), {eid, depId});
}

void StaffService::detachAll(qint64 eid)
{
    m_db.exec(QStringLiteral("delete from DepReg where EID = ?"), {eid});
}

// Both SQL texts carry a single placeholder, the employee number, which the caller binds.
QString StaffService::attachedSql()
{
    return QStringLiteral("SELECT DepReg.EID, DepReg.DepID, Departments.DepName"
                          " FROM DepReg INNER JOIN Departments ON DepReg.DepID = Departments.DepID"
                          " WHERE DepReg.EID = ? ORDER BY DepReg.DepID");
}

// Lists the departments that have no DepReg row for this employee.
QString StaffService::unattachedSql()
{
    return QStringLiteral("SELECT DepID, DepName FROM Departments d WHERE NOT EXISTS"
                          " (SELECT 1 FROM DepReg r WHERE r.EID = ? AND r.DepID = d.DepID)"
                          " ORDER BY DepID");
}

// The file is read whole and then checked by storePicture; an open failure puts the file error
// text in front of the message.
std::optional<Problem> StaffService::storePictureFile(qint64 eid, PictureKind kind,
                                                      const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Problem::critical(f.errorString() + QStringLiteral("Error selecting file.\n"),
                                 QStringLiteral("Picture"));
    return storePicture(eid, kind, f.readAll());
}

// Empty bytes do nothing and report no problem. The bytes must decode as an image, or nothing is
// written.
std::optional<Problem> StaffService::storePicture(qint64 eid, PictureKind kind,
                                                  const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    if (QImage::fromData(bytes).isNull())
        return Problem::critical(QStringLiteral("The file is not a picture."),
                                 QStringLiteral("Picture"));
    Transaction tx(m_db);
    writePicture(eid, kind, bytes);
    tx.commit();
    return std::nullopt;
}

// Makes sure a StaffPic row exists, then sets the bytes and length of one kind, leaving the other
// kind as it is. It opens no transaction of its own, so the callers provide one. The column names
// come from the two fixed helpers, never from input.
void StaffService::writePicture(qint64 eid, PictureKind kind, const QByteArray& bytes)
{
    const QString pic = QLatin1String(pictureColumn(kind));
    const QString len = QLatin1String(lengthColumn(kind));
    if (!QueryHasRows(m_db, QStringLiteral("select EID from StaffPic where EID = ?"), {eid}))
        m_db.exec(QStringLiteral("insert into StaffPic (EID) values (?)"), {eid});
    m_db.exec(QStringLiteral("update StaffPic set ") + pic + QStringLiteral(" = ?, ") + len +
                  QStringLiteral(" = ? where EID = ?"),
              {bytes, qint64(bytes.size()), eid});
}

// A null column gives an empty array.
QByteArray StaffService::picture(qint64 eid, PictureKind kind)
{
    const QVariant v = m_db.scalar(QStringLiteral("select ") + QLatin1String(pictureColumn(kind)) +
                                       QStringLiteral(" from StaffPic where EID = ?"),
                                   {eid});
    return v.isNull() ? QByteArray() : v.toByteArray();
}

// Clears one kind, then deletes the row only when all four picture columns are null, so the row
// stays while the other picture remains.
void StaffService::deletePicture(qint64 eid, PictureKind kind)
{
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("update StaffPic set ") + QLatin1String(pictureColumn(kind)) +
                  QStringLiteral(" = null, ") + QLatin1String(lengthColumn(kind)) +
                  QStringLiteral(" = null where EID = ?"),
              {eid});
    m_db.exec(QStringLiteral("delete from StaffPic where EID = ? and Picture is null and"
                             " FileLength is null and CNICPicture is null and"
                             " CNICFileLength is null"),
              {eid});
    tx.commit();
}

// For example, "A/B..C." becomes "A B..C.", then "A B.C.", and finally "A B.C" once the trailing
// dot is removed. A name made only of dots ends up empty. The result is cut to 100 characters.
QString StaffService::safeFileName(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Separators, characters some file systems reserve and control characters become blanks.
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            out.append(QLatin1Char(' '));
        else
            out.append(c);
    }
    // No name of dots only and no ".." anywhere, so the name never climbs out of its folder.
    while (out.contains(QStringLiteral("..")))
        out.replace(QStringLiteral(".."), QStringLiteral("."));
    out = out.simplified();
    while (out.startsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char('.')))
        out = out.startsWith(QLatin1Char('.')) ? out.mid(1).trimmed() : out.chopped(1).trimmed();
    return out.left(100);
}

// An empty result means either that there is no picture or that the write failed; error is set
// only in the second case, and only when a pointer is given. For example, employee 12 "Ali Khan"
// with a photo is saved as folder/StaffImages/12 Ali Khan/(12-Ali Khan).jpg, and an empty folder
// uses the home directory.
QString StaffService::savePictureToFolder(qint64 eid, PictureKind kind, const QString& folder,
                                          std::optional<Problem>* error)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT Staff.EID, Staff.EmpName, StaffPic.") +
                                QLatin1String(pictureColumn(kind)) +
                                QStringLiteral(" FROM Staff INNER JOIN StaffPic ON Staff.EID ="
                                               " StaffPic.EID WHERE StaffPic.EID = ?"),
                            {eid});
    if (!q.next() || q.value(2).isNull() || q.value(2).toByteArray().isEmpty())
        return {};
    const QByteArray bytes = q.value(2).toByteArray();
    const QString name = safeFileName(q.value(1).toString());
    const QString id = QString::number(q.value(0).toLongLong());
    QDir base(folder.isEmpty() ? QDir::homePath() : folder);
    const QString sub =
        kind == PictureKind::Photo ? QStringLiteral("StaffImages") : QStringLiteral("StaffCNIC");
    const QString dirPath =
        base.filePath(sub + QLatin1Char('/') + (id + QLatin1Char(' ') + name).trimmed());
    const QString path = QDir(dirPath).filePath(QStringLiteral("(") + id + QLatin1Char('-') + name +
                                                QStringLiteral(").jpg"));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file in place.
    QSaveFile out(path);
    if (!QDir().mkpath(dirPath) || !out.open(QIODevice::WriteOnly) ||
        out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = Problem::critical(out.errorString(), QStringLiteral("Picture"));
        return {};
    }
    return path;
}

// Only active staff are listed. Text filters are trimmed and wrapped in %, ids of zero or less are
// left out, and each parameter is appended in the same order as its placeholder; params must not
// be null. For example, name " ali " with department 3 adds "and EmpName like ? and DepID = ?"
// with the parameters "%ali%" and 3.
QString StaffService::searchSql(const StaffSearchFilter& f, QVariantList* params)
{
    QString sql = QStringLiteral(
        "SELECT EID, EmpName, Gender, ContactNo1, Prof, BPS, CategName, Designation, DepName,"
        " TypeName, Address FROM QStaffMain WHERE act = 1");
    auto like = [&](const QString& column, const QString& text) {
        if (text.trimmed().isEmpty())
            return;
        sql += QStringLiteral(" and ") + column + QStringLiteral(" like ?");
        params->append(QLatin1Char('%') + text.trimmed() + QLatin1Char('%'));
    };
    like(QStringLiteral("EmpName"), f.name);
    like(QStringLiteral("ContactNo1"), f.contact);
    like(QStringLiteral("Address"), f.address);
    auto equals = [&](const QString& column, qint64 id) {
        if (id <= 0)
            return;
        sql += QStringLiteral(" and ") + column + QStringLiteral(" = ?");
        params->append(id);
    };
    equals(QStringLiteral("DepID"), f.depId);
    equals(QStringLiteral("CID"), f.cid);
    equals(QStringLiteral("DgID"), f.dgId);
    sql += QStringLiteral(" ORDER BY EID");
    return sql;
}

// Reads only the doctor columns of the Staff row; a missing EID gives nullopt.
std::optional<DoctorParticulars> StaffService::doctor(qint64 eid)
{
    QSqlQuery q = m_db.exec(
        QStringLiteral("select EmpName, profTag, Degree, PMDC, DLoc from Staff where EID = ?"),
        {eid});
    if (!q.next())
        return std::nullopt;
    return DoctorParticulars{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString()};
}

// Blank fields are stored as ".", and existence is checked inside the transaction. The name is
// changed only when a non-blank one is given, so a blank name keeps the stored one.
std::optional<Problem> StaffService::saveDoctor(qint64 eid, DoctorParticulars p)
{
    p.profTag = orDefault(p.profTag, QStringLiteral("."));
    p.degree = orDefault(p.degree, QStringLiteral("."));
    p.pmdc = orDefault(p.pmdc, QStringLiteral("."));
    p.dLoc = orDefault(p.dLoc, QStringLiteral("."));
    Transaction tx(m_db);
    if (eid <= 0 || !exists(eid))
        return Problem::critical(QStringLiteral("Employee does not exist."),
                                 QStringLiteral("Employee"));
    m_db.exec(QStringLiteral("update Staff set profTag = ?, Degree = ?, PMDC = ?, DLoc = ?"
                             " where EID = ?"),
              {p.profTag, p.degree, p.pmdc, p.dLoc, eid});
    if (!p.empName.trimmed().isEmpty())
        m_db.exec(QStringLiteral("update Staff set EmpName = ? where EID = ?"),
                  {p.empName.trimmed(), eid});
    tx.commit();
    return std::nullopt;
}

} // namespace wdx

namespace wdx {

// A wide picture fills the box width and scales its height, and a tall one fills the box height
// and scales its width, never below 1. A square picture takes the smaller side of the box. For
// example, 400x300 in a 200x200 box gives 200x150. An empty picture size gives a default QSize.
QSize fittedPictureSize(const QSize& picture, const QSize& box)
{
    if (picture.isEmpty())
        return {};
    if (picture.width() > picture.height())
        return {box.width(),
                qMax(1, qRound(double(box.width()) * picture.height() / picture.width()))};
    if (picture.height() > picture.width())
        return {qMax(1, qRound(double(box.height()) * picture.width() / picture.height())),
                box.height()};
    const int side = qMin(box.width(), box.height());
    return {side, side};
}

} // namespace wdx
