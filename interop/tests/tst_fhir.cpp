/*
 * Builds a small hospital database, exports it through the FHIR exporter and checks the result
 * three ways. Structurally, every reference must resolve inside its bundle and every fullUrl must
 * match its id; an external validator then checks the schema; and values are compared one by one
 * against the fixture. The tests also compare the exports of two database engines text for text,
 * run the admin program with bad arguments to confirm nothing reaches disk, and drive the patient
 * history screen's export. Each test creates its own TestDatabase and fixture, and every file
 * export goes to a temporary folder.
 */
#include "Database.h"
#include "FhirExport.h"
#include "FhirFiles.h"
#include "PatientRecordsScreens.h"
#include "Prompt.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTableView>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace wdx;
using namespace wdx::test;

// The FHIR export of a small fixture: two patients with an outpatient visit, an emergency, an
// admission with a bed move, a lab invoice with every kind of result and range, and a sale with
// a partial return. Bundles are checked by HL7's schema (the validator `make fhir-validator`
// installs), by resolving their references, and value by value.
class TestFhir : public QObject {
    Q_OBJECT
private slots:
    void bundlesAreValidAndResolve_data();
    void bundlesAreValidAndResolve();
    void valuesAsStored();
    void sameOnBothEngines();
    void badInputWritesNothing_data();
    void badInputWritesNothing();
    void historyScreenExportsThePatient();
};

namespace {

// A fixed namespace makes every resource id repeatable across runs and engines, which the id
// checks and the engine comparison depend on.
const QUuid kNamespace(QStringLiteral("6f1c0c3e-4a63-4d0a-9a36-1b8f1f2e7d10"));

struct Fixture {
    qint64 ali = 0;
    qint64 sana = 0;
};

// Fills the tables the exporter reads and returns both patients' ids. One consultant serves Ali's
// outpatient visit, his lab invoice and Sana's admission, while Sana's emergency has no
// consultant.
Fixture makeFixture(Database& db)
{
    Fixture f;
    db.exec(QStringLiteral("insert into Departments (DepID, DepName) values (1, 'Medicine'), "
                           "(2, 'Emergency')"));
    const qint64 doctor = db.insertReturning(
        QStringLiteral("insert into Staff (EmpName, Gender, isConsultant, Degree, PMDC) values "
                       "('Dr. Ayesha Khan', 'Female', 1, 'MBBS, FCPS', '12345-P') returning EID"));
    db.exec(QStringLiteral("insert into RoomTypes (RTID, RoomType) values (1, 'General Ward')"));
    db.exec(QStringLiteral("insert into Rooms (RTID, RoomID, RoomName, Charges) values "
                           "(1, 1, 'Room 1', 500), (1, 2, 'Room 2', 500)"));
    db.exec(QStringLiteral("insert into Beds (BedID, RTID, RoomID, BedRefName, PID) values "
                           "(1, 1, 1, 'Bed A', 0), (2, 1, 2, 'Bed B', 0)"));
    f.ali = db.insertReturning(
        QStringLiteral("insert into Patients (RDate, PName, Gender, Address, PContactNo) values "
                       "('2026-03-10', 'Ali Raza', 'Male', 'Model Town', '0300-1234567') "
                       "returning PID"));
    f.sana = db.insertReturning(
        QStringLiteral("insert into Patients (RDate, PName, Gender, Address, PContactNo) values "
                       "('2026-03-11', 'Sana Malik', 'Female', '..', '000') returning PID"));
    // All three visits use one parameterised statement, whose last value is the discharge date.
    const QString visit = QStringLiteral(
        "insert into PHistory (Mont, MSNO, PRNO, RgDate, RTime, OPDEmerg, PID, EID, DepID, "
        "Admitted, DischargeDate) values ('202603', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // A null QDate stores no discharge date for the outpatient visit (and for the emergency
    // below).
    db.exec(visit, {1, QStringLiteral("202603-00001"), QDate(2026, 3, 10),
                    QStringLiteral("10:15:00"), 0, f.ali, doctor, 1, 0, QVariant(QMetaType(QMetaType::QDate))});
    // EID 0 leaves the emergency without a consultant, which valuesAsStored checks as an Encounter
    // with no participant.
    db.exec(visit, {2, QStringLiteral("202603-00002"), QDate(2026, 3, 11),
                    QStringLiteral("22:40:00"), 1, f.sana, 0, 2, 0, QVariant(QMetaType(QMetaType::QDate))});
    // The admission runs from the 12th until its discharge on the 16th, which becomes the
    // Encounter's period end.
    db.exec(visit, {3, QStringLiteral("202603-00003"), QDate(2026, 3, 12),
                    QStringLiteral("09:00:00"), 1, f.sana, doctor, 1, 2, QDate(2026, 3, 16)});
    // Two consecutive stays, Room 1 Bed A and then Room 2 Bed B, changing on the 14th. The
    // Encounter gets a room and a bed location for each stay, four in all, and Sana's record is
    // expected to hold five Location resources.
    db.exec(QStringLiteral("insert into Admissions (PRNO, RTID, RoomID, BedID, FDate, TDate) "
                           "values ('202603-00003', 1, 1, 1, '2026-03-12', '2026-03-14'), "
                           "('202603-00003', 1, 2, 2, '2026-03-14', '2026-03-16')"));
    db.exec(QStringLiteral("insert into TMain (Code, SNO, Name, Price, HID, AccTID) values "
                           "('T01', 1, 'Haemoglobin', 200, 1, 120), "
                           "('T02', 2, 'Bilirubin', 300, 1, 120), "
                           "('T03', 3, 'Urine Sugar', 150, 1, 120), "
                           "('T04', 4, 'Urine RE', 250, 1, 120)"));
    // One line of each kind: a numeric range with a known unit, a decimal range, a text range with
    // no unit, a unit outside the UCUM table, and a second line under the same test.
    db.exec(QStringLiteral("insert into TDes (Code, HSNO, DSNO, Des, UNIT, Range) values "
                           "('T01', 1, 1, 'Haemoglobin', 'g/dL', '12 - 16'), "
                           "('T02', 1, 1, 'Total Bilirubin', 'mg/dL', '0.1 - 1.2'), "
                           "('T03', 1, 1, 'Sugar', '', 'Negative'), "
                           "('T04', 1, 1, 'Pus cells', 'cells/hpf', '0-5'), "
                           "('T04', 1, 2, 'Epithelial cells', 'cells/hpf', 'Few')"));
    db.exec(QStringLiteral("insert into Lab (InvNo, PRNO, Dat, EID) values (1, '202603-00001', "
                           "'2026-03-10', ?)"),
            {doctor});
    // The results are a plain number, a number with a comparator, a text and a number with an
    // unknown unit. The last line is empty, so four Observations are expected, not five.
    db.exec(QStringLiteral("insert into LabTest (SNO, InvNo, TSNO, Code, HSNO, DSNO, Result) "
                           "values (1, 1, 1, 'T01', 1, 1, '13.5'), (2, 1, 2, 'T02', 1, 1, '<0.5'), "
                           "(3, 1, 3, 'T03', 1, 1, 'Negative'), (4, 1, 4, 'T04', 1, 1, '8'), "
                           "(4, 1, 4, 'T04', 1, 2, '')"));
    db.exec(QStringLiteral("insert into GenericNames (GID, GName) values (1, 'Paracetamol')"));
    // Augmentin has no generic name, while Panadol's generic is Paracetamol, which the dispense
    // text is expected to append in brackets.
    db.exec(QStringLiteral("insert into Stock (Code, SNO, Name, GID) values "
                           "('P001', 1, 'Panadol 500mg', 1), ('A001', 2, 'Augmentin 625', NULL)"));
    const qint64 sale = db.insertReturning(QStringLiteral(
        "insert into InvM (RNDT, Dat, InvTime, PID, PRNO) values ('FHIRSALE000000000001', "
        "'2026-03-10', '11:05:00', ?, '202603-00001') returning InvNo"),
        {f.ali});
    // Panadol sells 2 packs of 10 plus 5 units, 25 units in all; Augmentin sells 1 pack of 6.
    db.exec(QStringLiteral("insert into Invoice (InvNo, sno, Code, name, Batch, Qty, Units, Pack) "
                           "values (?, 1, 'P001', 'Panadol 500mg', 'B1', 2, 5, 10), "
                           "(?, 2, 'A001', 'Augmentin 625', 'B2', 1, 0, 6)"),
            {sale, sale});
    const qint64 back = db.insertReturning(QStringLiteral(
        "insert into InvR (RNDT, Dat, InvTime, PID, SaleInvNo) values ('FHIRRETURN0000000001', "
        "'2026-03-11', '09:30:00', ?, ?) returning InvNo"),
        {f.ali, sale});
    // One Panadol pack comes back (10 units, leaving 15), and the whole Augmentin pack comes back,
    // so only one MedicationDispense remains.
    db.exec(QStringLiteral("insert into InvoiceR (InvNo, sno, Code, name, Batch, Qty, Units, "
                           "Pack) values (?, 1, 'P001', 'Panadol 500mg', 'B1', 1, 0, 10), "
                           "(?, 2, 'A001', 'Augmentin 625', 'B2', 1, 0, 6)"),
            {back, back});
    return f;
}

// Collects what an export writes, as the file sink would write it.
struct MemorySink : fhir::Sink {
    struct Bundle {
        QString id, patient;
        QList<QPair<QString, QJsonObject>> entries;
    };
    QList<Bundle> bundles;
    void beginBundle(const QString& id, const QString& patient) override
    {
        bundles.append({id, patient, {}});
    }
    void entry(const QString& url, const QJsonObject& r) override
    {
        bundles.last().entries.append({url, r});
    }
    void endBundle() override {}
};

// Gives an empty object when the file is missing or does not hold a JSON object, so the checks
// that follow fail on content instead of crashing.
QJsonObject readJson(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Every reference of a bundle names one of its entries' fullUrl, each fullUrl once.
QStringList unresolved(const QJsonObject& bundle)
{
    QSet<QString> urls;
    QStringList problems;
    const QJsonArray entries = bundle.value(QStringLiteral("entry")).toArray();
    for (const QJsonValue& e : entries) {
        const QString url = e.toObject().value(QStringLiteral("fullUrl")).toString();
        // A repeated fullUrl is reported, and the entry is still checked for its id.
        if (urls.contains(url))
            problems.append(QStringLiteral("twice: ") + url);
        urls.insert(url);
        const QString id =
            e.toObject().value(QStringLiteral("resource")).toObject().value(QStringLiteral("id")).toString();
        // Each entry's fullUrl must be its resource id in urn:uuid form.
        if (url != QStringLiteral("urn:uuid:") + id)
            problems.append(QStringLiteral("id differs from fullUrl: ") + url);
    }
    // References are found by scanning the compact text, which writes "reference":" with no
    // spaces, so references nested anywhere in any resource are checked without walking the tree.
    static const QRegularExpression reference(QStringLiteral("\"reference\":\"([^\"]*)\""));
    const QString text = QString::fromUtf8(QJsonDocument(bundle).toJson(QJsonDocument::Compact));
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (!urls.contains(target))
            problems.append(QStringLiteral("unresolved: ") + target);
    }
    return problems;
}

// Counts entries by resourceType; an entry with no type counts under the empty string.
QMap<QString, int> countTypes(const QJsonObject& bundle)
{
    QMap<QString, int> n;
    for (const QJsonValue& e : bundle.value(QStringLiteral("entry")).toArray())
        ++n[e.toObject()
                .value(QStringLiteral("resource"))
                .toObject()
                .value(QStringLiteral("resourceType"))
                .toString()];
    return n;
}

// Runs the installed validator over the files; fails (never skips) when it is missing.
void validate(const QStringList& files)
{
    // The validator path comes from the build, and the validator counts as installed only when it
    // is executable and has a node_modules folder beside it.
    const QString validator = QStringLiteral(WARDEX_FHIR_VALIDATOR);
    if (!QFileInfo(validator).isExecutable() ||
        !QFileInfo::exists(QFileInfo(validator).path() + QStringLiteral("/node_modules")))
        QFAIL(qPrintable(QStringLiteral("The FHIR validator is missing (%1): run `make "
                                        "fhir-validator`.")
                             .arg(validator)));
    QProcess p;
    p.start(validator, files);
    // Allows the validator up to five minutes.
    QVERIFY(p.waitForFinished(300000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QVERIFY2(p.exitCode() == 0, qPrintable(out));
    // Requires one ": valid" per file, so a file the validator silently skips also fails.
    QCOMPARE(out.count(QStringLiteral(": valid")), files.size());
}

// Always writes one bundle for the whole selection under the shared namespace, and gives back the
// path for reading.
QString exportToFile(Database& db, const fhir::Selection& s, const QString& file)
{
    fhir::Exporter exporter(db);
    exporter.setNamespace(kNamespace);
    fhir::FileSink sink(file, false);
    exporter.run(s, sink, false);
    return file;
}

// Returns the first resource of the type that matches, or an empty object, on which the value
// checks then fail.
QJsonObject resourceOf(const QJsonObject& bundle, const QString& type,
                       const std::function<bool(const QJsonObject&)>& match)
{
    for (const QJsonValue& e : bundle.value(QStringLiteral("entry")).toArray()) {
        const QJsonObject r = e.toObject().value(QStringLiteral("resource")).toObject();
        if (r.value(QStringLiteral("resourceType")).toString() == type && match(r))
            return r;
    }
    return {};
}

QString codeText(const QJsonObject& r)
{
    return r.value(QStringLiteral("code")).toObject().value(QStringLiteral("text")).toString();
}

} // namespace

void TestFhir::bundlesAreValidAndResolve_data()
{
    QTest::addColumn<QString>("prNo");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // Organization, Patient, Practitioner, Location, Encounter, Observation, DiagnosticReport,
    // MedicationDispense.
    QTest::addColumn<QList<int>>("counts");
    // Ali's record has four Observations because the empty result line is skipped, one
    // MedicationDispense because Augmentin went back whole, and no Location because he was never
    // admitted.
    QTest::newRow("Ali by his visit") << QStringLiteral("202603-00001") << QDate() << QDate()
                                      << QList<int>{1, 1, 1, 0, 1, 4, 1, 1};
    // Any visit names the whole record: the emergency and the admission both.
    QTest::newRow("Sana by her emergency")
        << QStringLiteral("202603-00002") << QDate() << QDate() << QList<int>{1, 1, 1, 5, 2, 0, 0, 0};
    // The month holds both patients; the one consultant and the hospital still appear once each in
    // the single bundle.
    QTest::newRow("the month") << QString() << QDate(2026, 3, 1) << QDate(2026, 3, 31)
                               << QList<int>{1, 2, 1, 5, 3, 4, 1, 1};
    // Ali's registration and sale fall outside; Sana's two visits are inside.
    QTest::newRow("two days") << QString() << QDate(2026, 3, 11) << QDate(2026, 3, 12)
                              << QList<int>{1, 1, 1, 5, 2, 0, 0, 0};
}

void TestFhir::bundlesAreValidAndResolve()
{
    QFETCH(QString, prNo);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<int>, counts);
    TestDatabase t;
    makeFixture(t.db());
    QTemporaryDir dir;
    const fhir::Selection s =
        prNo.isEmpty() ? fhir::Selection::range(from, to) : fhir::Selection::visit(prNo);
    const QString file = exportToFile(t.db(), s, dir.filePath(QStringLiteral("bundle.json")));
    const QJsonObject bundle = readJson(file);
    QCOMPARE(bundle.value(QStringLiteral("type")).toString(), QStringLiteral("collection"));
    const QStringList wrong = unresolved(bundle);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    const QMap<QString, int> n = countTypes(bundle);
    const QStringList types = {QStringLiteral("Organization"), QStringLiteral("Patient"),
                               QStringLiteral("Practitioner"), QStringLiteral("Location"),
                               QStringLiteral("Encounter"),    QStringLiteral("Observation"),
                               QStringLiteral("DiagnosticReport"),
                               QStringLiteral("MedicationDispense")};
    QList<int> got;
    for (const QString& type : types)
        got.append(n.value(type));
    QCOMPARE(got, counts);
    // The export must not be readable by group or others.
    QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther),
             QFileDevice::Permissions());

    // The same selection one bundle per patient: every file stands alone.
    QTemporaryDir folder;
    fhir::Exporter exporter(t.db());
    exporter.setNamespace(kNamespace);
    fhir::FileSink sink(folder.path(), true);
    // The same selection is exported again as one file per patient into a separate folder.
    exporter.run(s, sink, true);
    QStringList files = {file};
    // Each per-patient file must resolve on its own, hold exactly one Patient and be named after
    // that Patient's id.
    for (const QString& name : QDir(folder.path()).entryList({QStringLiteral("*.json")})) {
        const QString path = folder.filePath(name);
        const QJsonObject one = readJson(path);
        QVERIFY2(unresolved(one).isEmpty(), qPrintable(unresolved(one).join(QLatin1Char('\n'))));
        QCOMPARE(countTypes(one).value(QStringLiteral("Patient")), 1);
        QCOMPARE(name, resourceOf(one, QStringLiteral("Patient"), [](const QJsonObject&) {
                           return true;
                       }).value(QStringLiteral("id")).toString() +
                           QStringLiteral(".json"));
        files.append(path);
    }
    // Expects one file per patient in the selection; the single-bundle file heads the list so the
    // validator checks it too.
    QCOMPARE(files.size() - 1, counts.at(1));
    validate(files);
}

void TestFhir::valuesAsStored()
{
    TestDatabase t;
    const Fixture f = makeFixture(t.db());
    QTemporaryDir dir;
    const QJsonObject bundle = readJson(exportToFile(
        t.db(), fhir::Selection::range(QDate(2026, 3, 1), QDate(2026, 3, 31)),
        dir.filePath(QStringLiteral("month.json"))));
    auto encounter = [&](const QString& prNo) {
        return resourceOf(bundle, QStringLiteral("Encounter"), [&](const QJsonObject& r) {
            return r.value(QStringLiteral("identifier")).toArray().at(0).toObject().value(
                       QStringLiteral("value")) == prNo;
        });
    };
    auto classOf = [](const QJsonObject& e) {
        return e.value(QStringLiteral("class")).toObject().value(QStringLiteral("code")).toString();
    };
    // Local time with the workstation's offset of that day; a stored date stays a date.
    const QString offset = fhir::dateTime(QDate(2026, 3, 10), QStringLiteral("10:15:00")).right(6);
    QVERIFY(QRegularExpression(QStringLiteral("^[+-]\\d\\d:\\d\\d$")).match(offset).hasMatch());

    // Encounters are found by the PR number in their first identifier.
    const QJsonObject opd = encounter(QStringLiteral("202603-00001"));
    QCOMPARE(classOf(opd), QStringLiteral("AMB"));
    QCOMPARE(opd.value(QStringLiteral("status")).toString(), QStringLiteral("finished"));
    QCOMPARE(opd.value(QStringLiteral("period")).toObject().value(QStringLiteral("start")).toString(),
             QStringLiteral("2026-03-10T10:15:00") + offset);
    QCOMPARE(opd.value(QStringLiteral("serviceType")).toObject().value(QStringLiteral("text")),
             QJsonValue(QStringLiteral("Medicine")));
    QVERIFY(opd.contains(QStringLiteral("participant")));
    const QJsonObject emergency = encounter(QStringLiteral("202603-00002"));
    QCOMPARE(classOf(emergency), QStringLiteral("EMER"));
    QVERIFY(!emergency.contains(QStringLiteral("participant"))); // no consultant
    const QJsonObject stay = encounter(QStringLiteral("202603-00003"));
    QCOMPARE(classOf(stay), QStringLiteral("IMP"));
    QCOMPARE(stay.value(QStringLiteral("period")).toObject().value(QStringLiteral("end")).toString(),
             QStringLiteral("2026-03-16"));
    const QJsonArray places = stay.value(QStringLiteral("location")).toArray();
    QCOMPARE(places.size(), 4); // room and bed of each of the two stays
    // Entry 2 is the room of the second stay, which starts on the 14th.
    QCOMPARE(places.at(2).toObject().value(QStringLiteral("period")).toObject().value(
                 QStringLiteral("start")),
             QJsonValue(QStringLiteral("2026-03-14")));

    const QJsonObject ali = resourceOf(bundle, QStringLiteral("Patient"), [&](const QJsonObject& r) {
        return r.value(QStringLiteral("identifier")).toArray().at(0).toObject().value(
                   QStringLiteral("value")) == QString::number(f.ali);
    });
    QCOMPARE(ali.value(QStringLiteral("gender")).toString(), QStringLiteral("male"));
    // The fixture stores no birth date, so none is exported.
    QVERIFY(!ali.contains(QStringLiteral("birthDate")));
    const QJsonObject sana = resourceOf(bundle, QStringLiteral("Patient"), [&](const QJsonObject& r) {
        return r.value(QStringLiteral("gender")).toString() == QLatin1String("female");
    });
    QVERIFY(!sana.contains(QStringLiteral("address"))); // ".." is nothing typed
    QVERIFY(!sana.contains(QStringLiteral("telecom")));

    auto observation = [&](const QString& code) {
        return resourceOf(bundle, QStringLiteral("Observation"),
                          [&](const QJsonObject& r) { return codeText(r) == code; });
    };
    const QJsonObject hb = observation(QStringLiteral("Haemoglobin"));
    const QJsonObject hbValue = hb.value(QStringLiteral("valueQuantity")).toObject();
    // Haemoglobin's result "13.5" with the known unit "g/dL" is expected as a coded UCUM quantity.
    QCOMPARE(hbValue.value(QStringLiteral("value")).toDouble(), 13.5);
    QCOMPARE(hbValue.value(QStringLiteral("unit")).toString(), QStringLiteral("g/dL"));
    QCOMPARE(hbValue.value(QStringLiteral("system")).toString(),
             QStringLiteral("http://unitsofmeasure.org"));
    QCOMPARE(hbValue.value(QStringLiteral("code")).toString(), QStringLiteral("g/dL"));
    const QJsonObject hbRange = hb.value(QStringLiteral("referenceRange")).toArray().at(0).toObject();
    QCOMPARE(hbRange.value(QStringLiteral("low")).toObject().value(QStringLiteral("value")).toDouble(), 12.0);
    QCOMPARE(hbRange.value(QStringLiteral("high")).toObject().value(QStringLiteral("value")).toDouble(), 16.0);
    QCOMPARE(hb.value(QStringLiteral("effectiveDateTime")).toString(), QStringLiteral("2026-03-10"));
    // The expected Observation texts pair the test name with the line name, except Haemoglobin,
    // where both names are the same.
    const QJsonObject bili = observation(QStringLiteral("Bilirubin: Total Bilirubin"))
                                 .value(QStringLiteral("valueQuantity"))
                                 .toObject();
    QCOMPARE(bili.value(QStringLiteral("comparator")).toString(), QStringLiteral("<"));
    QCOMPARE(bili.value(QStringLiteral("value")).toDouble(), 0.5);
    const QJsonObject sugar = observation(QStringLiteral("Urine Sugar: Sugar"));
    QCOMPARE(sugar.value(QStringLiteral("valueString")).toString(), QStringLiteral("Negative"));
    QCOMPARE(sugar.value(QStringLiteral("referenceRange")).toArray().at(0).toObject().value(
                 QStringLiteral("text")),
             QJsonValue(QStringLiteral("Negative")));
    // A unit outside the known table keeps its printed text and gets no invented code.
    const QJsonObject pus = observation(QStringLiteral("Urine RE: Pus cells"))
                                .value(QStringLiteral("valueQuantity"))
                                .toObject();
    QCOMPARE(pus.value(QStringLiteral("unit")).toString(), QStringLiteral("cells/hpf"));
    QVERIFY(!pus.contains(QStringLiteral("system")) && !pus.contains(QStringLiteral("code")));
    QVERIFY(observation(QStringLiteral("Urine RE: Epithelial cells")).isEmpty()); // no result

    const QJsonObject report =
        resourceOf(bundle, QStringLiteral("DiagnosticReport"), [](const QJsonObject&) { return true; });
    // The invoice has a line with no result, and the report is expected to be partial and to list
    // its four Observations.
    QCOMPARE(report.value(QStringLiteral("status")).toString(), QStringLiteral("partial"));
    QCOMPARE(report.value(QStringLiteral("result")).toArray().size(), 4);

    // 2 packs of 10 and 5 units sold, one pack returned: 15 units; the other line went back whole.
    const QJsonObject dispense = resourceOf(bundle, QStringLiteral("MedicationDispense"),
                                            [](const QJsonObject&) { return true; });
    QCOMPARE(dispense.value(QStringLiteral("medicationCodeableConcept")).toObject().value(
                 QStringLiteral("text")),
             QJsonValue(QStringLiteral("Panadol 500mg (Paracetamol)")));
    QCOMPARE(dispense.value(QStringLiteral("quantity")).toObject().value(QStringLiteral("value")).toDouble(),
             15.0);
    QCOMPARE(dispense.value(QStringLiteral("whenHandedOver")).toString(),
             QStringLiteral("2026-03-10T11:05:00") +
                 fhir::dateTime(QDate(2026, 3, 10), QStringLiteral("11:05:00")).right(6));
    // The dispense is expected to point to the outpatient Encounter by that Encounter's urn:uuid
    // fullUrl.
    QCOMPARE(dispense.value(QStringLiteral("context")).toObject().value(QStringLiteral("reference")),
             opd.isEmpty() ? QJsonValue()
                           : QJsonValue(QStringLiteral("urn:uuid:") +
                                        opd.value(QStringLiteral("id")).toString()));

    // Ids are the namespace's: the same on every export, another hospital's differ.
    fhir::Exporter again(t.db());
    again.setNamespace(kNamespace);
    QCOMPARE(again.uuidOf(QStringLiteral("Encounter/202603-00001")),
             opd.value(QStringLiteral("id")).toString());
    // Without setNamespace the exporter uses the database's own identity, so the same key gets
    // another id.
    fhir::Exporter own(t.db());
    QVERIFY(own.uuidOf(QStringLiteral("Encounter/202603-00001")) !=
            opd.value(QStringLiteral("id")).toString());
}

void TestFhir::sameOnBothEngines()
{
    // Runs only in the SQLite pass, where it builds both databases itself.
    if (currentEngine() != Engine::SQLite)
        QSKIP("compares both engines in the SQLite pass");
    if (!postgresConfigured())
        QSKIP("WARDEX_TEST_PG is not set");
    QTemporaryDir dir;
    QStringList texts;
    for (const Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
        TestDatabase t(e);
        makeFixture(t.db());
        QFile f(exportToFile(t.db(), fhir::Selection::range(QDate(2026, 3, 1), QDate(2026, 3, 31)),
                             dir.filePath(engineName(e) + QStringLiteral(".json"))));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The timestamp is the moment of export, so it is removed before comparing; the rest of
        // the two texts must be equal.
        texts.append(QString::fromUtf8(f.readAll())
                         .replace(QRegularExpression(QStringLiteral("\"timestamp\":\"[^\"]*\"")),
                                  QString()));
    }
    QCOMPARE(texts.at(1), texts.at(0));
}

void TestFhir::badInputWritesNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown PR number") << QStringList{"--patient", "209901-99999"};
    QTest::newRow("from after to") << QStringList{"--from", "2026-03-12", "--to", "2026-03-11"};
    QTest::newRow("malformed date") << QStringList{"--from", "2026-3-1", "--to", "2026-03-31"};
    QTest::newRow("impossible date") << QStringList{"--from", "2026-02-30", "--to", "2026-03-31"};
    QTest::newRow("both selections")
        << QStringList{"--patient", "202603-00001", "--from", "2026-03-01", "--to", "2026-03-31"};
    QTest::newRow("neither selection") << QStringList{};
    QTest::newRow("from without to") << QStringList{"--from", "2026-03-01"};
    QTest::newRow("output in a missing folder")
        << QStringList{"--patient", "202603-00001", "--out", "/nonexistent/x/bundle.json"};
}

void TestFhir::badInputWritesNothing()
{
    QFETCH(QStringList, args);
    TestDatabase t;
    makeFixture(t.db());
    QTemporaryDir dir;
    // A case that names no output of its own writes into the temporary folder, whose emptiness is
    // checked afterwards.
    if (!args.contains(QStringLiteral("--out")))
        args << QStringLiteral("--out") << dir.filePath(QStringLiteral("bundle.json"));
    QProcess p;
    p.start(QStringLiteral(WARDEX_ADMIN_PROGRAM),
            QStringList{QStringLiteral("export-fhir"), QStringLiteral("--database"),
                        t.connectionText()} +
                args);
    QVERIFY(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // Bad input must exit with status 2 and print exactly one non-empty line on standard error.
    QCOMPARE(p.exitCode(), 2);
    QCOMPARE(err.count(QLatin1Char('\n')), 0);
    QVERIFY(!err.isEmpty());
    // Hidden entries are listed too, so a leftover partial file counts as something written.
    QVERIFY2(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty(),
             "nothing is written");
}

void TestFhir::historyScreenExportsThePatient()
{
    TestDatabase t;
    const Fixture f = makeFixture(t.db());
    ScriptedPrompt prompt;
    // The scripted prompt records each message instead of showing a dialog; it is uninstalled once
    // the export is done.
    Prompt::install(&prompt);
    PatientHistoryScreen screen(t.db(), t.session());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("record.json"));
    QVERIFY(!screen.exportFhir(file)); // no patient chosen yet
    QCOMPARE(prompt.shown.last().text, QStringLiteral("Select a Patient please."));
    QVERIFY(!QFile::exists(file));
    const auto* model = screen.patients()->model();
    int row = -1;
    // Finds Sana's row by the PID in column 1 of the patient list.
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 1).data().toLongLong() == f.sana)
            row = r;
    QVERIFY(row >= 0);
    screen.choosePatient(row);
    QVERIFY(screen.exportFhir(file));
    Prompt::install(nullptr);
    const QJsonObject bundle = readJson(file);
    // Exporting the chosen patient writes her whole record, both of her visits, with every
    // reference resolving.
    QCOMPARE(countTypes(bundle).value(QStringLiteral("Encounter")), 2);
    QVERIFY(unresolved(bundle).isEmpty());
}

WARDEX_TEST_MAIN(TestFhir)
#include "tst_fhir.moc"
