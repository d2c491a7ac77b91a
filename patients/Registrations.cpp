/*
 * Reads and writes a registration across the Patients and PHistory tables. completeParticulars
 * fills the ".." and "000" defaults in place and refuses a missing date, department or consultant.
 * writePatient updates or adds the patient and returns its PID. insertRegistration then adds a
 * bare PHistory row with Admitted 0 under a free PR number, and writeVisit fills that row's
 * remaining columns by its SNO. The read side maps query rows back into RegistrationFields, and
 * two grouped counts summarise registrations by department and by day.
 */
#include "Registrations.h"

#include "Clock.h"
#include "Database.h"
#include "RegistrationDesk.h"
#include "Routines.h"

#include <QSqlQuery>

namespace wdx {

namespace {

// The trimmed text, or ".." when it is empty or only whitespace.
QString orDots(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("..") : t;
}

// The trimmed text, or "000" when it is empty or only whitespace.
QString orZeros(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("000") : t;
}

// Columns are read by name; a SQL NULL gives an empty string, and any other value comes back
// untrimmed.
QString textOf(const QSqlQuery& q, const char* column)
{
    const QVariant v = q.value(QString::fromLatin1(column));
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QList<DepartmentChoice> departmentChoices(Database& db)
{
    QList<DepartmentChoice> list;
    // Column 0 is the number and column 1 the name, read by position.
    QSqlQuery q = db.exec(QStringLiteral("select DepID, DepName from Departments order by DepID"));
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString()});
    return list;
}

QString storedBloodGroup(const RegistrationFields& f)
{
    // A blank or whitespace-only group is stored as a single space, so this never returns an empty
    // string.
    return f.bloodGroup.trimmed().isEmpty() ? QStringLiteral(" ") : f.bloodGroup.trimmed();
}

std::optional<Problem> checkPatientName(const RegistrationFields& f)
{
    // A name of only spaces counts as empty.
    if (f.name.trimmed().isEmpty())
        return Problem::warning(QStringLiteral("Enter Patient Name Please."),
                                QStringLiteral("Name"), QStringLiteral("name"));
    return std::nullopt;
}

std::optional<Problem> completeParticulars(RegistrationFields& f)
{
    // Each listed field is rewritten in place: " 32 " becomes "32", and "  " becomes "..".
    for (QString* t : {&f.age, &f.weight, &f.address, &f.remarks, &f.attName, &f.attAge,
                       &f.attRelation, &f.refBy, &f.bp})
        *t = orDots(*t);
    f.contact = orZeros(f.contact);
    f.attContact = orZeros(f.attContact);
    // The screen's date box always holds a day; a caller without one is refused, not failed on
    // the registration's month.
    if (!f.date.isValid())
        return Problem::warning(QStringLiteral("Enter a valid date please."),
                                QStringLiteral("Date"), QStringLiteral("date"));
    // Zero means nothing is selected; a negative id is refused the same way.
    if (f.depId <= 0)
        return Problem::warning(QStringLiteral("Select a department please."),
                                QStringLiteral("Department"), QStringLiteral("department"));
    // The caption keeps its spelling as it stands.
    if (f.eid <= 0)
        return Problem::warning(QStringLiteral("Select a consultant please."),
                                QStringLiteral("Consulantt"), QStringLiteral("consultant"));
    return std::nullopt;
}

qint64 writePatient(Database& db, qint64 patientId, const RegistrationFields& f)
{
    // The order matches both the update's column list and the insert's columns after RDate.
    const QVariantList values{f.name.trimmed(),    f.gender.trimmed(),  f.address.trimmed(),
                              f.contact.trimmed(), storedBloodGroup(f), f.remarks.trimmed()};
    // Only a patient who was loaded (or whose registration is shown) is updated; anyone else is
    // a new person, whatever number the form proposed.
    if (patientId > 0 && RecordExists(db, QStringLiteral("Patients"), QStringLiteral("PID"),
                                      QStringLiteral("PID = ?"), {patientId})) {
        // PID goes last because it fills the where clause.
        QVariantList p = values;
        p.append(patientId);
        db.exec(QStringLiteral("update Patients set PName = ?, Gender = ?, Address = ?, "
                               "PContactNo = ?, BloodGroup = ?, Remarks = ? where PID = ?"),
                p);
        return patientId;
    }
    // A new patient's RDate is the form's date, not today.
    QVariantList p{f.date};
    p += values;
    return db.insertReturning(QStringLiteral("insert into Patients (RDate, PName, Gender, "
                                             "Address, PContactNo, BloodGroup, Remarks) values "
                                             "(?, ?, ?, ?, ?, ?, ?) returning PID"),
                              p);
}

NewRegistration insertRegistration(Database& db, const RegistrationFields& f, qint64 patientId,
                                   int opdEmerg)
{
    // The serial counts the registrations of the screen's month; the PR number's prefix is
    // today's month. A registration dated in an earlier month can therefore form a number that
    // this month already used: the unique key refuses it and the serial moves on until the
    // number is free. A clash with another workstation saving at the same moment is resolved
    // the same way.
    const QString mont = RegistrationDesk::monthText(f.date);
    const QDate today = Clock::today();
    // Asked again after each clash so that rows added meanwhile are taken into account.
    auto next = [&] {
        return int(NextNumberWhere(db, QStringLiteral("PHistory"), QStringLiteral("MSNO"),
                                   QStringLiteral("Mont = ?"), {mont}));
    };
    int serial = next();
    // After 1000 refused numbers the loop gives up and throws.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString prNo = RegistrationDesk::prNumber(today, serial);
        try {
            // Each attempt has its own Transaction, committed only when the insert succeeds.
            Transaction sp(db);
            const qint64 sno = db.insertReturning(
                QStringLiteral("insert into PHistory (Mont, MSNO, PRNO, RgDate, RTime, OPDEmerg, "
                               "PID, Admitted) values (?, ?, ?, ?, ?, ?, ?, 0) returning SNO"),
                {mont, serial, prNo, f.date, f.time, opdEmerg, patientId});
            sp.commit();
            return {sno, prNo};
        } catch (const DbError& e) {
            // Only a unique-key refusal is retried; any other database error propagates unchanged.
            if (!e.isUniqueViolation())
                throw;
            // The serial always moves forward: if 7 clashes and next() reports 5, the next try is
            // 8; if next() reports 12, it is 12.
            serial = std::max(serial + 1, next());
        }
    }
    throw DbError(QStringLiteral("No free PR number could be found."));
}

void writeVisit(Database& db, qint64 sno, qint64 patientId, const RegistrationFields& f,
                int admitted)
{
    // Only remarks is trimmed here; the other texts are written as given.
    db.exec(QStringLiteral("update PHistory set PID = ?, Refby = ?, EID = ?, DepID = ?, "
                           "BP = ?, PWeight = ?, Age = ?, Remarks = ?, AttendantName = ?, "
                           "AttRelation = ?, AttGender = ?, AttAge = ?, AttContactNo = ?, "
                           "Admitted = ? where SNO = ?"),
            {patientId, f.refBy, f.eid, f.depId, f.bp, f.weight, f.age, f.remarks.trimmed(),
             f.attName, f.attRelation, f.attGender, f.attAge, f.attContact, admitted, sno});
}

bool readPatient(Database& db, qint64 patientId, RegistrationFields& f)
{
    QSqlQuery q = db.exec(QStringLiteral("select * from Patients where PID = ?"), {patientId});
    if (!q.next())
        return false;
    f.name = textOf(q, "PName");
    f.gender = textOf(q, "Gender");
    f.bloodGroup = textOf(q, "BloodGroup");
    f.contact = textOf(q, "PContactNo");
    f.address = textOf(q, "Address");
    f.remarks = textOf(q, "Remarks");
    return true;
}

RegistrationFields registrationFieldsOf(const QSqlQuery& q)
{
    RegistrationFields f;
    // A NULL PID becomes "0".
    f.PID = QString::number(q.value(QStringLiteral("PID")).toLongLong());
    f.PRNO = textOf(q, "PRNO");
    // A NULL RgDate gives an invalid QDate.
    f.date = q.value(QStringLiteral("RgDate")).toDate();
    f.time = textOf(q, "RTime");
    f.name = textOf(q, "PName");
    f.gender = textOf(q, "Gender");
    f.age = textOf(q, "Age");
    f.weight = textOf(q, "PWeight");
    f.contact = textOf(q, "PContactNo");
    f.bloodGroup = textOf(q, "BloodGroup");
    f.remarks = textOf(q, "Remarks");
    f.address = textOf(q, "Address");
    f.attName = textOf(q, "AttendantName");
    f.attAge = textOf(q, "AttAge");
    f.attGender = textOf(q, "AttGender");
    f.attContact = textOf(q, "AttContactNo");
    f.attRelation = textOf(q, "AttRelation");
    // depId and eid read 0 when the column is NULL.
    f.depId = q.value(QStringLiteral("DepID")).toInt();
    f.eid = q.value(QStringLiteral("EID")).toInt();
    f.refBy = textOf(q, "Refby");
    f.bp = textOf(q, "BP");
    f.history = textOf(q, "History");
    f.tests = textOf(q, "Tests");
    f.medicine = textOf(q, "Medicine");
    return f;
}

QList<DepartmentCount> registrationsByDepartment(Database& db, const QDate& day)
{
    // A registration without a department, or with a DepID that has no Departments row, falls into
    // the "" group through the left join and COALESCE. Ties in the count are ordered by name.
    QSqlQuery q = db.exec(QStringLiteral("SELECT COALESCE(d.DepName, ''), COUNT(*) FROM PHistory h"
                                         " LEFT JOIN Departments d ON d.DepID = h.DepID"
                                         " WHERE h.RgDate = ? GROUP BY COALESCE(d.DepName, '')"
                                         " ORDER BY COUNT(*) DESC, COALESCE(d.DepName, '')"),
                          {day});
    QList<DepartmentCount> out;
    while (q.next())
        out.append({q.value(0).toString().trimmed(), q.value(1).toLongLong()});
    return out;
}

QHash<QDate, qint64> registrationsPerDay(Database& db, const QDate& from, const QDate& to)
{
    // BETWEEN includes both end days.
    QSqlQuery q = db.exec(QStringLiteral("SELECT RgDate, COUNT(*) FROM PHistory"
                                         " WHERE RgDate BETWEEN ? AND ? GROUP BY RgDate"),
                          {from, to});
    QHash<QDate, qint64> out;
    while (q.next())
        out.insert(q.value(0).toDate(), q.value(1).toLongLong());
    return out;
}

} // namespace wdx
