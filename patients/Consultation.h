#pragma once

#include "ListQuery.h"
#include "Problem.h"
#include "ReceptionPrint.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace wdx {

class Database;
struct Session;

// Consultation rights (section 4 of the rights table).
inline constexpr int ConsultationRights = 4;

// One registration of the day in the consultant's patient list.
struct ConsultationPatient {
    QString PName;
    QString Gender;
    QString Age;
    QString OPD;
    QString Doctor;
    QString PRNO;
    qint64 SNO = 0;
    qint64 EID = 0;
};

// The four texts a consultant writes into the registration row.
struct ConsultationTexts {
    QString history;
    QString medicine; // the prescription
    QString advice;   // prevention and advice
    QString tests;    // lab proposals
};

// The "Consultant Page" without its widgets: whose patients the user sees, the chosen
// registration, the entries appended to the texts, the save and the slip.
class ConsultationDesk {
public:
    ConsultationDesk(Database& db, Session& session) : m_db(db), m_session(session) {}

    // The user's "Consultant" text (Users.SeePat): "-1      None", "0      All" or a
    // consultant's number and name.
    QString consultantText();
    // The consultant number in the first five characters; 0 means everyone.
    static qint64 consultantNumber(const QString& seePat);
    // The registrations of the day the "Consultant" text allows, newest first. Registrations
    // whose patient, department or consultant row is missing are not listed.
    static ListQuery patientListQuery(const QDate& day, const QString& seePat);
    QList<ConsultationPatient> patients(const QDate& day, const QString& seePat);

    // "Clear All and Refresh": no registration is chosen any more; the selected-patient line
    // stays as it was.
    void ClearAll() { m_prNo = QStringLiteral("0"); }
    // A patient chosen in the list: the selected-patient line and the texts saved so far.
    ConsultationTexts choose(const ConsultationPatient& row);
    // Empties the line when the list is reloaded.
    void clearSelectedLine() { m_line.clear(); }

    QString prNo() const { return m_prNo; }
    QString selectedLine() const { return m_line; }
    qint64 chosenSno() const { return m_sno; }
    qint64 chosenConsultant() const { return m_eid; }
    // A patient counts as selected while the list has rows and the line is not empty.
    bool patientSelected(int listRows) const { return listRows > 0 && !m_line.isEmpty(); }

    // Entries appended to the texts.
    static QString appendHistory(const QString& history, const QString& details);
    static QString appendPrescription(const QString& prescription, const QString& medicine,
                                      const QString& timing);
    static QString appendAdvice(const QString& advice, const QString& entry);

    // The HistoryCode description of a code; empty when there is none.
    QString historyDescription(const QString& code);
    // The Medicines name of a code (whatever the medicine source); empty when there is none.
    QString medicineName(const QString& code);
    // The pick list of medicines for a typed code: SNO, Code, ItemName, from pharmacy stock when
    // the medicine source is 1, else from the medicines list.
    ListQuery medicineSearch(const QString& code) const;
    QStringList timings();
    QStringList preventionsAndAdvices();

    // Writes the four texts to the chosen registration in one statement. The history and the
    // prescription are stored even when empty; an empty advice or lab proposals text keeps the
    // stored one. Always returns the message to show: "Saved Successfully" only when the row
    // was written.
    Problem save(const ConsultationTexts& texts);
    // The prescription slip of the chosen registration with its consultant's particulars; none
    // when no registration is chosen or it is gone.
    std::optional<ReceptionPrintout> slip();
    // True when the chosen patient has a lab invoice.
    bool hasLabInvoice();

    // What the rights and the selection allow.
    bool canSave() const;
    bool canPrint() const;
    bool historyEditable(bool selected) const;
    bool testsEditable(bool selected) const;
    bool prescriptionEditable(bool selected) const;
    bool diagnosticsEnabled(bool selected) const;

private:
    bool right(int flag) const;

    Database& m_db;
    Session& m_session;
    QString m_prNo = QStringLiteral("0");
    QString m_line;
    qint64 m_sno = 0;
    qint64 m_eid = 0;
};

// The four code lists of "Prescription Setting".
enum class CodeList { Medicine, Timings, Prevention, Advice };

// "Prescription Setting": the medicines, timings, preventions and advices consultants pick.
// Kept under the master-records rights.
class PrescriptionSettings {
public:
    PrescriptionSettings(Database& db, Session& session) : m_db(db), m_session(session) {}

    static ListQuery listQuery(CodeList list);
    static QString deleteQuestion(CodeList list);
    qint64 nextSerial(CodeList list);
    // Saves the text under the code: a new code gets the next serial, taken inside the save;
    // an existing code gets the new text and keeps its serial. Returns the serial written.
    std::optional<Problem> save(CodeList list, const QString& code, const QString& text,
                                qint64* serial = nullptr);
    std::optional<Problem> remove(CodeList list, const QString& code);

    bool canSave() const;
    bool canDelete() const;
    bool canUpdate() const;

private:
    Database& m_db;
    Session& m_session;
};

} // namespace wdx
