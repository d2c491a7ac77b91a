#pragma once

#include "Problem.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSize>
#include <QString>
#include <QVariantList>
#include <optional>

namespace wdx {

class Database;
struct Session;

// One employee as the registration screen edits it. Ids of 0 mean "none chosen".
struct StaffRecord {
    qint64 eid = 0;
    bool active = true;
    QString empName;
    QString fname;
    QString cnic;
    QString gender = QStringLiteral("Male");
    QDate dob;
    QString contactNo1;
    QString contactNo2;
    QString academic;
    QString prof;
    QString specs;
    QString address;
    QString remarks;
    int bps = 10;
    qint64 dgId = 0;
    qint64 depId = 0;
    qint64 cid = 0;
    qint64 typId = 0;
    qint64 dtyId = 0;
    bool isConsultant = false;
    double cFee = 0;
    QDate doh;
    QString dutyRemarks;
    QDate doDep;
    QString departureRem;
    // Names of the chosen values, filled when loaded from QStaffMain.
    QString designation, depName, categName, typeName, dutyName;
};

// Pictures and department attachments that go in with a new employee, written under the
// number the database assigns in the same transaction as the employee's row.
struct NewEmployeeExtras {
    QByteArray photo;
    QByteArray idCard;
    QList<qint64> departments;
};

enum class PictureKind { Photo, IdCard };

// What "Employee Search" filters on; empty texts and 0 ids do not filter.
struct StaffSearchFilter {
    QString name;
    QString contact;
    QString address;
    qint64 depId = 0;
    qint64 cid = 0;
    qint64 dgId = 0;
};

// The doctor's particulars printed on prescriptions and statements ("Doctor Info").
struct DoctorParticulars {
    QString empName;
    QString profTag;
    QString degree;
    QString pmdc;
    QString dLoc;
};

// A consultant as reception and admission list them for a department.
struct Consultant {
    qint64 eid = 0;
    QString empName;
    double cFee = 0;
};

// The consultants attached to a department (DepReg joined to Staff, isConsultant = 1) with their
// fee, in employee order.
QList<Consultant> ConsultantsOfDepartment(Database& db, qint64 depId);

// The first master list a new employee cannot do without that is still empty.
struct MissingMaster {
    Problem problem;
    QString screen; // the screen to open instead
    int page = 0;   // its page ("Staff Basics")
};

class StaffService {
public:
    StaffService(Database& db, Session& session) : m_db(db), m_session(session) {}

    // The number shown for a new employee: a proposal, the database assigns the real one.
    qint64 proposedId();
    // Highest stored EID, 0 when there is none (the upper bound of "Next").
    qint64 highestId();
    std::optional<MissingMaster> missingMasters();

    std::optional<StaffRecord> load(qint64 eid);
    bool exists(qint64 eid);

    // Checks and defaults the record, then inserts a new employee (record.eid becomes the
    // assigned number) or updates the loaded one (isNew false). One transaction.
    std::optional<Problem> save(StaffRecord& record, bool isNew,
                                const NewEmployeeExtras& extras = {});
    // Refused while other records refer to the employee; pictures and attachments go with it.
    std::optional<Problem> remove(qint64 eid);
    // The tables that still refer to the employee, as a person would name them.
    QStringList referencesTo(qint64 eid);

    // Activation; empty remarks become "Activated" / "De-Activated".
    void reactivate(qint64 eid);
    void deactivate(qint64 eid, const QDate& departure, const QString& remarks);

    // Department attachments (a pair is stored once).
    void attach(qint64 eid, const QList<qint64>& depIds);
    void detach(qint64 eid, qint64 depId);
    void detachAll(qint64 eid);
    static QString attachedSql();   // EID, DepID, DepName; one parameter: EID
    static QString unattachedSql(); // DepID, DepName; one parameter: EID

    // Pictures: the file's own bytes. An empty file changes nothing; one that is not a picture
    // is refused and nothing is stored.
    std::optional<Problem> storePictureFile(qint64 eid, PictureKind kind, const QString& file);
    std::optional<Problem> storePicture(qint64 eid, PictureKind kind, const QByteArray& bytes);
    QByteArray picture(qint64 eid, PictureKind kind);
    // Clears one picture; the row goes when both are gone.
    void deletePicture(qint64 eid, PictureKind kind);
    // Writes the stored picture under folder/StaffImages (or StaffCNIC)/<EID name>/; the full
    // path written, empty when the employee has no such picture. Throws nothing on a file
    // failure: returns a Problem in error instead.
    QString savePictureToFolder(qint64 eid, PictureKind kind, const QString& folder,
                                std::optional<Problem>* error = nullptr);
    // A name safe to use as one file or folder name: no separators, no "..", no control or
    // reserved characters.
    static QString safeFileName(const QString& text);

    // "Employee Search": the query over active employees and its values.
    static QString searchSql(const StaffSearchFilter& filter, QVariantList* params);

    // "Doctor Info".
    std::optional<DoctorParticulars> doctor(qint64 eid);
    std::optional<Problem> saveDoctor(qint64 eid, DoctorParticulars particulars);

private:
    void checkAndDefault(StaffRecord& r);
    QVariantList values(const StaffRecord& r) const;
    void writePicture(qint64 eid, PictureKind kind, const QByteArray& bytes);

    Database& m_db;
    Session& m_session;
};

} // namespace wdx

namespace wdx {
// The size a picture is shown at in its box: a landscape picture takes the box's width, a
// portrait one its height, both in proportion; a square one the box's smaller side.
QSize fittedPictureSize(const QSize& picture, const QSize& box);
} // namespace wdx
