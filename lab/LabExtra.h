#pragma once

#include "ListQuery.h"
#include "Problem.h"
#include "ReceptionPrint.h"
#include "Rights.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSize>
#include <QString>
#include <array>
#include <optional>

namespace wdx {

class Database;
struct Session;

// The special-diagnostic reports of a registration, in the order of their tabs.
enum class Diagnostic { Ultrasound, Xray, ECG, CTScan, MRI };
inline constexpr int DiagnosticCount = 5;
using DiagnosticReports = std::array<QString, DiagnosticCount>;

// One stored test-sheet image as the images list shows it.
struct TestImageRow {
    int SNO = 0;
    qint64 PID = 0;
    QString PRNO;
    QString Description;
};

// "Laboratory Extra" without its widgets: the five free-text reports of one registration and
// the scanned test sheets of its patient. Everything is written to the loaded registration,
// never to a PR number merely typed.
class LabExtraDesk {
public:
    LabExtraDesk(Database& db, Session& session) : m_db(db), m_session(session) {}

    // A PR number is complete at this length; the screen loads it then.
    static constexpr int PrNoLength = 12;

    // Loads the registration; a registration whose department row is gone still loads. When
    // none has this number, the registration is forgotten, the reports are emptied and false
    // comes back.
    bool load(const QString& prNo);
    bool isLoaded() const { return !m_prNo.isEmpty(); }
    QString prNo() const { return m_prNo; }
    qint64 patientId() const { return m_pid; }
    // "Name: ...,  Age: ..., Dep: ..., Date: ..."; " " when nothing is loaded.
    QString description() const { return m_description; }
    const DiagnosticReports& reports() const { return m_reports; }

    // Writes the five reports (an empty one as ".") to the loaded registration. typedPrNo is
    // what "PR No:" shows: empty, nothing happens. Returns the message to show.
    std::optional<Problem> save(const QString& typedPrNo, const DiagnosticReports& reports);

    // The images of the loaded patient: all of them, or only the loaded registration's.
    ListQuery imagesQuery(bool showAll) const;
    QList<TestImageRow> images(bool showAll);
    // The serial the next image of the loaded registration would get (a proposal).
    qint64 nextImageSerial();
    // Stores the bytes as one image of the loaded registration, whole, in one transaction; its
    // serial is taken inside it. Empty bytes store nothing. serial receives the stored number.
    std::optional<Problem> addImage(const QByteArray& bytes, const QString& details,
                                    qint64* serial = nullptr);
    // The stored bytes of an image of the loaded patient; empty when there is none.
    QByteArray image(int sno, const QString& prNo);
    std::optional<Problem> deleteImage(int sno, const QString& prNo);
    // rptTestImage with the image; none when there is no such image.
    std::optional<ReceptionPrintout> imagePrintout(int sno, const QString& prNo);

    // The size, in twips, an image of this size is shown at: wider than high 4300 wide, higher
    // than wide 5700 high, square 4300 by 4300.
    static QSize shownSize(const QSize& image);

    bool canSave() const;
    bool canDelete() const;
    bool canPrint() const;
    bool canEdit(Diagnostic report) const;

private:
    void forget();

    Database& m_db;
    Session& m_session;
    QString m_prNo;
    qint64 m_pid = 0;
    QString m_description = QStringLiteral(" ");
    DiagnosticReports m_reports;
};

// One registration as the lab collection point finds it.
struct SampleRegistration {
    QString PRNO;
    qint64 PID = 0;
    QString PName;
    QString PContactNo;
    QDate RgDate;
    QString EmpName;
    QString DepName;
    int Admitted = 0;
};

// "Lab Sample" ("Lab Collection Point") without its widgets: the samples collected from the
// patient of a registration.
class LabSampleDesk {
public:
    LabSampleDesk(Database& db, Session& session) : m_db(db), m_session(session) {}

    // At most this many registrations are listed for a name.
    static constexpr int LookupRows = 100;

    // The registration with this PR number, or the newest registrations of patients whose name
    // holds the text (through the patient search's text indexes).
    QList<SampleRegistration> lookUp(const QString& text);
    // Loads a registration by its PR number; false (and nothing changes) when there is none.
    bool load(const QString& prNo);
    const std::optional<SampleRegistration>& registration() const { return m_reg; }
    // A registration of an earlier day whose patient is not admitted can be looked at only.
    bool isLocked() const;

    // "Clear": nothing is being edited; the proposed ID of the next sample.
    qint64 ClearAll();
    // "Edit": the sample with this ID is loaded (with its registration) and "Save" rewrites it.
    // False when there is no such sample.
    bool edit(qint64 id, QString& sample, QString& remarks);
    bool isEditing() const { return m_editId > 0; }
    qint64 editedId() const { return m_editId; }

    static ListQuery samplesQuery(const QString& prNo);
    // Saves the sample: a new row (its ID read back into id) unless "Edit" loaded one. Returns
    // the message to show.
    Problem save(const QString& sample, const QString& remarks, qint64* id = nullptr);
    // Deletes a sample of the loaded registration.
    std::optional<Problem> remove(qint64 id);

    bool canSave() const;
    bool canDelete() const;
    bool canEdit() const;

private:
    std::optional<Problem> refusal(Flag flag) const;

    Database& m_db;
    Session& m_session;
    std::optional<SampleRegistration> m_reg;
    qint64 m_editId = 0;
};

} // namespace wdx
