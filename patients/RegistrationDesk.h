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

// Reception rights (section 2 of the rights table).
inline constexpr int ReceptionRights = 2;

// One fee line of the registration being edited on this workstation (a TempAcc row).
struct FeeLine {
    qint64 lineId = 0;
    QString PRNO;
    int ACTNo = 0;
    QString AccTitle;
    double Price = 0.0;
    double Disc = 0.0;
    double Net = 0.0;
    int AccTID = 0;
    int SnID = 0;
};

// The registration being edited on one workstation: its state, its scratch fee lines and the
// save that turns them into the patient, the visit, the patient-account rows and the ledger
// pairs. The "Registration Form" is a thin view of this object; tests drive it directly.
class RegistrationDesk {
public:
    RegistrationDesk(Database& db, Session& session);

    // Month of a registration as stored in Mont: "Dec-2026".
    static QString monthText(const QDate& date);
    // The year and month of `today`, a dash and the serial as five digits.
    static QString prNumber(const QDate& today, int serial);
    // The party number of the ledger rows: the PR number's first six characters followed by
    // the serial without leading zeros.
    static qint64 partyNumber(const QString& prNo);

    // Next serial of the screen's month (a proposal; the save takes it again).
    int nextSerial(const QDate& screenDate);

    // Starts a new registration: fresh key, proposals, the workstation's fee lines emptied.
    // Returns the fields of an empty form.
    RegistrationFields ClearAll();
    // 0: the default fee lines of a new registration; otherwise the saved lines of the PR number.
    void LoadAccount(int mode);
    // The consultant chosen: adds the doctor-fee line when the fee is above 0 and there is none,
    // and reprices the line of the open session.
    void chooseConsultant(const Consultant& consultant);
    // A discount typed on a fee line (index in fee-line order). Refused above the price and on
    // lines of another session or of a registration that cannot be changed.
    std::optional<Problem> setDiscount(int index, double discount);

    // Enter in "Patient ID:": a returning patient's particulars for a new visit. False (and a
    // cleared screen keeping the number) when there is no such patient.
    bool loadPatient(qint64 pid, RegistrationFields& fields);
    // Shows the saved registration with this serial; false when there is none.
    bool LoadRecord(qint64 sno, RegistrationFields& fields);

    // The checks before saving, in their order; fills the ".." and "000" defaults.
    std::optional<Problem> check(RegistrationFields& fields) const;
    // Problem of saving the shown registration at all (admitted, old, rights); none when the
    // save may be asked for.
    std::optional<Problem> saveRefusal() const;
    // Writes everything in one transaction. The caller has asked "Do you want to save this
    // record?" for a new registration.
    std::optional<Problem> save(RegistrationFields& fields);
    // Problem of deleting the shown registration, none when it may be asked for.
    std::optional<Problem> deleteRefusal() const;
    // Deletes the shown registration's patient (see deleteRefusal) in one transaction.
    std::optional<Problem> deleteShown();

    QList<FeeLine> feeLines() const;
    double feeTotal() const;
    QList<DepartmentChoice> departments() const;
    QList<Consultant> consultants(int depId) const;
    // The bed of the shown patient, " " when none.
    QString bedText() const { return m_bedText; }

    // Commands as the rights and the registration's state allow them.
    bool canSave() const;
    bool canDelete() const;
    bool canReprice() const;
    bool listsEnabled() const;

    // State of the screen.
    bool isNew() const { return m_isNew; }
    bool isOld() const { return m_isOld; }
    bool isLoaded() const { return m_loaded; }
    int admitted() const { return m_admitted; }
    QString prNo() const { return m_prNo; }
    QString key() const { return m_key; }
    qint64 shownSerial() const { return m_shownSerial; }
    // The serial printed for a new registration: the last serial at "Clear" + 1.
    qint64 expectedSerial() const { return m_lastSerial + 1; }
    qint64 lastSerial() const { return m_lastSerial; }
    qint64 patientId() const { return m_patientId; }
    int receptionSession() const { return m_sessionId; }
    const QString& workstation() const;

private:
    void refreshLast();
    int readSession();
    void postFeeLines(const RegistrationFields& f, qint64 visitSno);

    Database& m_db;
    Session& m_session;
    bool m_isNew = true;
    bool m_isOld = false;
    bool m_loaded = false;
    int m_admitted = 0;
    int m_opdEmerg = 0;
    QString m_prNo;
    QString m_key;
    qint64 m_shownSerial = 0;
    qint64 m_patientId = 0; // 0: a new patient
    qint64 m_lastSerial = 0;
    QString m_lastPrNo;
    QDate m_lastDate;
    int m_sessionId = 0;
    QString m_bedText = QStringLiteral(" ");
};

} // namespace wdx
