#pragma once

#include "Registrations.h"
#include "StaffService.h"

#include "Problem.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// Admission rights (section 3 of the rights table).
inline constexpr int AdmissionRights = 3;

// The beds of one room type: occupied (a patient's PID) and free (PID 0, what admission offers).
struct WardBeds {
    QString roomType;
    qint64 occupied = 0;
    qint64 free = 0;
};
QList<WardBeds> bedsByRoomType(Database& db);

// What the fields of the "Patient Admission" screen hold: the registration and the bed chosen.
struct AdmissionFields : RegistrationFields {
    int rtid = 0;    // "Ward Type:"
    int roomId = 0;  // "Ward/Room:"
    int bedId = 0;   // "Room/Bed No:"
    QString charges; // "Daily Charges:" as shown; empty when no bed was priced
    double discount = 0.0;
};

// An entry of the ward, room and bed lists.
struct BedListEntry {
    int id = 0;
    QString name;
};

// One bed stay of the admission, as the stays grid shows it.
struct Stay {
    qint64 SNO = 0;
    int RTID = 0;
    QString RoomType;
    int RoomID = 0;
    QString RoomName;
    int BedID = 0;
    QString BedRefName;
    QDate FromDate;
    QDate ToDate; // invalid while the stay is open
    int Dys = 0;
    double Rate = 0.0;
    double Disc = 0.0;
    double Net = 0.0;
    double TAmount = 0.0;
};

// A general charge offered by the charge entry's pick list.
struct ChargeItem {
    int AccTID = 0;
    QString accountTitle;
    int SNO = 0;
    QString ExpName;
    double Amount = 0.0;
    int Edt = 0;
};

// The admission being edited on one workstation: admits a patient to a bed, keeps the stays and
// their bed charges, takes further charges and cash while the patient is in, settles the final
// accounts and discharges. Every command is one transaction: on a refusal or a failure nothing
// of it is written. The "Patient Admission" screen is a thin view of this object.
class AdmissionDesk {
public:
    enum Status { NotAdmitted = 0, Admitted = 1, Discharged = 2 };

    AdmissionDesk(Database& db, Session& session);

    // Days charged for a stay from `from` to `to` (invalid: still open, counted to `today`).
    // The stay the patient is in, or left the hospital from, counts at least one day; a stay
    // left for another bed counts the nights spent in it. Never negative.
    static int stayDays(const QDate& from, const QDate& to, bool lastStay, const QDate& today);

    // Starts a new admission: proposals, fresh keys, empty stays.
    AdmissionFields ClearAll();
    // Enter in "Patient ID:": a returning patient's particulars for a new admission.
    bool loadPatient(qint64 pid, AdmissionFields& fields);
    // Shows the registration with this serial; false when there is none.
    bool LoadRecord(qint64 sno, AdmissionFields& fields);
    // The nearest admitted registration below / above the shown serial, 0 when none.
    qint64 previousAdmitted() const;
    qint64 nextAdmitted() const;

    // Free beds at this moment.
    QList<BedListEntry> wards() const;
    QList<BedListEntry> rooms(int rtid) const;
    QList<BedListEntry> beds(int rtid, int roomId) const;
    // The daily charge of a bed ("Daily Charges:"), none when the bed is unknown.
    std::optional<double> dailyCharges(int rtid, int roomId, int bedId) const;
    QList<DepartmentChoice> departments() const;
    QList<Consultant> consultants(int depId) const;

    // The checks before saving, in their order; fills the ".." and "000" defaults.
    std::optional<Problem> check(AdmissionFields& fields) const;
    // Admits the patient (status 0), or writes the admitted patient's particulars (status 1).
    std::optional<Problem> save(AdmissionFields& fields);
    // Moves the admitted patient to another free bed from today.
    std::optional<Problem> changeRoom(int rtid, int roomId, int bedId, double charges,
                                      double discount);

    // Ticking "Discharge The Patient": a fresh 5-character code to be typed back.
    QString startDischarge();
    QString dischargeCode() const { return m_dischargeCode; }
    // Closes the last stay on `date`, frees the bed and runs the final accounts.
    std::optional<Problem> discharge(const QString& typedCode, const QDate& date,
                                     const QString& remarks);
    // "Save Final Accounts".
    std::optional<Problem> saveFinalAccounts();
    // Opening the accounts tab: the bed charges written again from the stays.
    void rewriteBedCharges();

    // Enter in the charge code box: the general charges matching the code or a name's start.
    QList<ChargeItem> findCharges(const QString& typed) const;
    // The rate a charge is billed at: the catalogue's unless it is editable and the user may.
    double chargeRate(const ChargeItem& item, double typedRate) const;
    bool rateEditable(const ChargeItem& item) const;
    std::optional<Problem> addCharge(int code, double rate, double discount);
    std::optional<Problem> deleteCharge(qint64 accountSno);
    // "Save Recovery": cash received during the stay.
    std::optional<Problem> saveRecovery(double received, double discount);

    std::optional<Problem> deleteRefusal() const;
    std::optional<Problem> deleteShown();

    QList<Stay> stays() const;
    // Net charges less cash received over the PR number's rows.
    double balance() const;

    // State of the screen.
    Status status() const { return m_status; }
    bool isNew() const { return m_isNew; }
    bool isLoaded() const { return m_loaded; }
    QString prNo() const { return m_prNo; }
    QString firstKey() const { return m_key1; }
    QString secondKey() const { return m_key2; }
    qint64 shownSerial() const { return m_shownSerial; }
    qint64 lastSerial() const { return m_lastSerial; }
    qint64 patientId() const { return m_patientId; }
    QString bedText() const { return m_bedText; }
    // The registration "Print" prints: none for an unsaved admission, whose serial another desk
    // may take first.
    qint64 printSerial() const { return m_isNew ? 0 : m_shownSerial; }
    int admissionSession();
    const QString& workstation() const;

private:
    bool has(int flag) const;
    void refreshLast();
    void readKeys();
    void readBedText();
    // Inside the command's transaction.
    std::optional<Problem> admit(const QString& prNo, qint64 pid, const QDate& date, int rtid,
                                 int roomId, int bedId, double rate, double discount);
    void refreshStays(const QString& prNo);
    void rebuildBedCharges(const QString& prNo);
    void runFinalAccounts(const QString& prNo);
    std::optional<Problem> admittedOnly() const;

    Database& m_db;
    Session& m_session;
    Status m_status = NotAdmitted;
    bool m_isNew = true;
    bool m_loaded = false;
    int m_opdEmerg = 0;
    QString m_prNo;
    QString m_key1;
    QString m_key2;
    qint64 m_shownSerial = 0;
    qint64 m_patientId = 0;
    qint64 m_lastSerial = 0;
    QString m_bedText = QStringLiteral(" ");
    QString m_dischargeCode;
};

} // namespace wdx
