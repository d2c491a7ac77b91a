#pragma once

#include "Problem.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class QSqlQuery;

namespace wdx {

class Database;

// The patient and registration writing shared by the reception and the admission desk: both
// register a patient once and each visit or admission as one PHistory row under a PR number.

// What the fields of a registration hold (reception and admission forms alike).
struct RegistrationFields {
    QString PID; // "Patient ID:" as shown
    QString PRNO;
    QDate date;
    QString time;
    QString name;
    QString gender = QStringLiteral("Male");
    QString age;
    QString weight;
    QString contact;
    QString bloodGroup = QStringLiteral(" ");
    QString remarks;
    QString address;
    QString attName;
    QString attAge;
    QString attGender = QStringLiteral("Male");
    QString attContact;
    QString attRelation;
    int depId = 0;
    int eid = 0;
    QString refBy;
    QString bp;
    // Shown read-only: the consultant's texts of the visit.
    QString history;
    QString tests;
    QString medicine;
};

// A department a registration may name (its consultants come from the staff module).
struct DepartmentChoice {
    int DepID = 0;
    QString DepName;
};

// The departments, in order of their number.
QList<DepartmentChoice> departmentChoices(Database& db);

// Blood group as stored: " " when none was chosen.
QString storedBloodGroup(const RegistrationFields& f);

// "Enter Patient Name Please." when the name is empty.
std::optional<Problem> checkPatientName(const RegistrationFields& f);
// Fills the ".." and "000" defaults, then requires department and consultant.
std::optional<Problem> completeParticulars(RegistrationFields& f);

// Writes the particulars to the patient `patientId` when that row exists, otherwise adds a new
// patient (RDate = the form's date). Returns the patient's number.
qint64 writePatient(Database& db, qint64 patientId, const RegistrationFields& f);

// A new registration row under the next free PR number of the form's month, taken inside the
// caller's transaction under the unique keys and retried on a clash.
struct NewRegistration {
    qint64 sno = 0;
    QString prNo;
};
NewRegistration insertRegistration(Database& db, const RegistrationFields& f, qint64 patientId,
                                   int opdEmerg);
// The visit's own columns (consultant, attendant, measurements) and its admission status.
void writeVisit(Database& db, qint64 sno, qint64 patientId, const RegistrationFields& f,
                int admitted);

// Fills the patient's particulars (name, gender, blood group, contact, address, remarks) from
// the Patients row; false when there is no such patient.
bool readPatient(Database& db, qint64 patientId, RegistrationFields& f);
// The fields of a registration from a QPatientRecord row.
RegistrationFields registrationFieldsOf(const QSqlQuery& record);

// Registrations of one day by department (a registration naming none counts under ""), busiest
// first.
struct DepartmentCount {
    QString department;
    qint64 count = 0;
};
QList<DepartmentCount> registrationsByDepartment(Database& db, const QDate& day);
// Registrations per day from `from` to `to`, both included; days without any are absent.
QHash<QDate, qint64> registrationsPerDay(Database& db, const QDate& from, const QDate& to);

} // namespace wdx
