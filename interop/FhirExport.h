#pragma once

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <stdexcept>

namespace wdx {

class Database;

namespace fhir {

// What leaves the hospital: the whole record of one patient (named by the patient or by one of
// the patient's visits), or the registrations of a range of days with what hangs on them.
struct Selection {
    enum class Kind { Patient, Visit, Range };
    Kind kind = Kind::Range;
    qint64 pid = 0;
    QString prNo;
    QDate from;
    QDate to;

    static Selection patient(qint64 pid);
    static Selection visit(const QString& prNo);
    static Selection range(const QDate& from, const QDate& to);
};

// A selection the database cannot answer (an unknown PR number or patient, an empty range):
// the caller's input, not a database failure.
class SelectionError : public std::runtime_error {
public:
    explicit SelectionError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Receives the resources of one or more bundles, in the order they are read.
class Sink {
public:
    virtual ~Sink() = default;
    // A bundle starts; patientId is the patient's resource id when the bundle holds one patient
    // only (a bundle per patient), empty for one bundle of the whole selection.
    virtual void beginBundle(const QString& bundleId, const QString& patientId) = 0;
    virtual void entry(const QString& fullUrl, const QJsonObject& resource) = 0;
    virtual void endBundle() = 0;
};

// Turns a selection into FHIR R4 resources: Patient, Encounter, Practitioner (consultants),
// Organization (the hospital), Location (wards, rooms and beds), Observation (lab result lines),
// DiagnosticReport (lab invoices) and MedicationDispense (sale lines net of their returns).
// Patients are read a slice at a time in PID order and written as read; what is remembered
// across slices is only the ids of the shared resources (practitioners, locations, the
// hospital) already in the current bundle.
class Exporter {
public:
    explicit Exporter(Database& db);

    // The namespace of every id: the database's own identity unless set (tests compare two
    // engines' exports under one namespace).
    void setNamespace(const QUuid& ns) { m_ns = ns; }
    QUuid idNamespace();

    // Checks the selection against the database (throws SelectionError) without writing.
    void check(const Selection& selection);
    // Writes the selection to the sink: one bundle, or one per patient.
    void run(const Selection& selection, Sink& sink, bool bundlePerPatient);

    // Reads the selection's rows as run() does, writing nothing: the baseline a benchmark
    // compares the export with. Gives the rows read.
    qint64 readBare(const Selection& selection);

    // Resources written by the last run, by type.
    const QMap<QString, qint64>& counts() const { return m_counts; }

    // The uuid of a resource key such as "Patient/12" or "Encounter/202603-00001".
    QString uuidOf(const QString& key);

private:
    struct Slice;
    Selection resolved(const Selection& selection);
    void writeSlice(const Slice& slice, Sink& sink, bool bundlePerPatient);
    // Reads the selection a slice at a time and hands each slice to `use`.
    void readSlices(const Selection& selection, const std::function<void(const Slice&)>& use);
    void emitEntry(Sink& sink, const QString& key, QJsonObject resource);
    QString reference(const QString& key);
    void ensureOrganization(Sink& sink);
    void ensurePractitioner(Sink& sink, qint64 eid);
    bool isStaff(qint64 eid);
    QJsonObject sharedResource(const QString& key, const std::function<QJsonObject()>& read);
    QString ensureLocations(Sink& sink, int rtid, int roomId, int bedId, QString* roomRef);
    QString patientRange(const Selection& s, QVariantList& params) const;

    Database& m_db;
    QUuid m_ns;
    QMap<QString, qint64> m_counts;
    QSet<QString> m_written; // shared resources already in the current bundle
    // Consultants, wards, rooms and beds as read once: bounded by the hospital, not the export.
    QHash<QString, QJsonObject> m_shared;
    QHash<qint64, bool> m_isStaff;
    QJsonObject m_organization;
    QString m_bundleSelection;
};

// The value of a result or range text as FHIR reads it.
struct Quantity {
    bool isNumber = false;
    QString comparator; // "<", ">", "<=", ">=" or empty
    double value = 0.0;
};
Quantity parseQuantity(const QString& text);
// "low - high" with two numbers; false for any other text.
bool parseRange(const QString& text, double& low, double& high);
// The UCUM code of a printed unit, empty for a unit outside the known table.
QString ucumCode(const QString& printedUnit);
// A stored date and an optional "HH:mm:ss" time as FHIR's dateTime: the date alone, or the
// moment with the workstation's UTC offset of that day.
QString dateTime(const QDate& date, const QString& time = {});

} // namespace fhir
} // namespace wdx
