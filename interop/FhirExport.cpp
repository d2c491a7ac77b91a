/*
 * Turns the hospital's tables into FHIR resources (Organization, Patient, Encounter, Location,
 * Practitioner, Observation, DiagnosticReport, MedicationDispense) and hands each one to a Sink as
 * a bundle entry. run resolves the selection, resets the per-run state, builds the organization,
 * and opens either one bundle or one bundle per patient. readSlices pages through patients
 * SliceSize at a time in PID order and loads each slice's patients, registrations, stays, lab
 * lines and sale lines, sorted so that writeSlice can walk them with cursors in step. Every
 * resource id is a version-5 UUID derived from a namespace given by the database's identity and a
 * key such as "Patient/7", so exporting the same database again gives the same ids. m_written
 * keeps a resource from appearing twice in one bundle, m_shared keeps database lookups to one per
 * run, and m_isStaff remembers the answers of staff checks.
 */
#include "FhirExport.h"

#include "Database.h"
#include "DatabaseIdentity.h"
#include "HospitalInfo.h"
#include "Session.h"

#include <QHash>
#include <QJsonArray>
#include <QSqlQuery>
#include <QVariant>

namespace wdx::fhir {

namespace {

// Patients are read this many at a time: enough to keep the statements few, small enough that
// a slice's rows never weigh on memory.
constexpr int SliceSize = 500;

QString text(const QSqlQuery& q, int i)
{
    // A NULL column becomes an empty text, so later blank checks work the same on NULL as on
    // empty.
    return q.value(i).toString().trimmed();
}

// Texts the program stores for "nothing typed".
bool blank(const QString& s)
{
    return s.isEmpty() || s == QLatin1String("..") || s == QLatin1String("...") ||
           s == QLatin1String(".") || s == QLatin1String("000") || s == QLatin1String("00000");
}

QString gender(const QString& stored)
{
    // "F" or "female" gives "female", and "m" or "male" gives "male". A blank text such as "" or
    // ".." gives "unknown", and any other text gives "other".
    const QString g = stored.trimmed().toLower();
    if (g == QLatin1String("male") || g == QLatin1String("m"))
        return QStringLiteral("male");
    if (g == QLatin1String("female") || g == QLatin1String("f"))
        return QStringLiteral("female");
    return blank(g) ? QStringLiteral("unknown") : QStringLiteral("other");
}

QJsonObject codeable(const QString& system, const QString& code, const QString& display)
{
    // A CodeableConcept with a single coding.
    return QJsonObject{
        {QStringLiteral("coding"),
         QJsonArray{QJsonObject{{QStringLiteral("system"), system},
                                {QStringLiteral("code"), code},
                                {QStringLiteral("display"), display}}}}};
}

QJsonObject textOnly(const QString& s)
{
    return QJsonObject{{QStringLiteral("text"), s}};
}

QJsonObject ref(const QString& fullUrl)
{
    return QJsonObject{{QStringLiteral("reference"), fullUrl}};
}

QJsonObject period(const QString& start, const QString& end)
{
    // Empty ends are left out, so an unknown end keeps the period open; two empty texts give {}.
    QJsonObject p;
    if (!start.isEmpty())
        p.insert(QStringLiteral("start"), start);
    if (!end.isEmpty())
        p.insert(QStringLiteral("end"), end);
    return p;
}

QJsonObject quantity(double value, const QString& unit, const QString& comparator = {})
{
    // The comparator is kept only when given, for example one that parseQuantity found in front of
    // a lab result.
    QJsonObject q{{QStringLiteral("value"), value}};
    if (!comparator.isEmpty())
        q.insert(QStringLiteral("comparator"), comparator);
    if (!unit.isEmpty()) {
        q.insert(QStringLiteral("unit"), unit);
        // The UCUM system and code are added only when ucumCode knows the unit; an unknown unit
        // keeps only its text.
        const QString code = ucumCode(unit);
        if (!code.isEmpty()) {
            q.insert(QStringLiteral("system"), QStringLiteral("http://unitsofmeasure.org"));
            q.insert(QStringLiteral("code"), code);
        }
    }
    return q;
}

// One row of Patients, with texts trimmed by text().
struct PatientRow {
    qint64 pid = 0;
    QString name, gender, contact, address;
};

// One row of PHistory, a registration. admitted == 1 makes the encounter in-progress, any nonzero
// value makes it inpatient, and opdEmerg == 1 makes an outpatient visit an emergency.
struct Registration {
    qint64 pid = 0;
    QString prNo;
    QDate rgDate;
    QString rTime;
    int opdEmerg = 0;
    int admitted = 0;
    QDate discharge;
    qint64 eid = 0;
    QString department;
};

// One row of Admissions for a registration: its ward type, room and bed, with `to` invalid while
// the stay is still open.
struct Stay {
    QString prNo;
    int rtid = 0, roomId = 0, bedId = 0;
    QDate from, to;
};

// One result line of a lab invoice, joined to its test name and, where TDes has a row, to the
// description, unit and reference range.
struct LabLine {
    QString prNo;
    qint64 invNo = 0;
    QDate dat;
    int sno = 0, hsno = 0, dsno = 0;
    QString test, description, unit, range, result;
};

// units is packs times the pack size (1 when the pack size is missing or 0) plus loose units, for
// example 2 packs of 10 and 3 units give 23.
struct SaleLine {
    qint64 pid = 0;
    qint64 invNo = 0;
    QDate dat;
    QString time;
    QString prNo; // empty unless its registration is in the same bundle
    int sno = 0;
    QString code, batch, name, generic;
    qint64 units = 0;
    qint64 returned = 0; // units returned from this invoice of the line's item and batch
};

} // namespace

// One page of patients with all of their rows. Every list is sorted by PID first, and stays and
// lab lines are sorted in the same order as their registrations, so writeSlice consumes each list
// with a single forward cursor.
struct Exporter::Slice {
    QList<PatientRow> patients;
    QList<Registration> registrations;
    QList<Stay> stays;
    QList<LabLine> lab;
    QList<SaleLine> sales;
};

Selection Selection::patient(qint64 pid)
{
    Selection s;
    s.kind = Kind::Patient;
    s.pid = pid;
    return s;
}

// A visit holds only the PR number; resolved turns it into a selection of that patient.
Selection Selection::visit(const QString& prNo)
{
    Selection s;
    s.kind = Kind::Visit;
    s.prNo = prNo;
    return s;
}

Selection Selection::range(const QDate& from, const QDate& to)
{
    Selection s;
    s.kind = Kind::Range;
    s.from = from;
    s.to = to;
    return s;
}

Exporter::Exporter(Database& db) : m_db(db) {}

// The namespace is read from the database on first use and then kept; a null QUuid means it has
// not been read yet.
QUuid Exporter::idNamespace()
{
    if (m_ns.isNull())
        m_ns = databaseIdentity(m_db);
    return m_ns;
}

QString Exporter::uuidOf(const QString& key)
{
    // The same database and key always give the same UUID, which keeps resource ids stable from
    // one export to the next.
    return QUuid::createUuidV5(idNamespace(), key).toString(QUuid::WithoutBraces);
}

QString Exporter::reference(const QString& key)
{
    // The urn:uuid form serves both as an entry's fullUrl and as the target of references inside a
    // bundle.
    return QStringLiteral("urn:uuid:") + uuidOf(key);
}

void Exporter::check(const Selection& s)
{
    switch (s.kind) {
    case Selection::Kind::Visit:
        // scalar gives an invalid QVariant when no row matches, which is taken as "unknown".
        if (!m_db.scalar(QStringLiteral("select PID from PHistory where PRNO = ?"), {s.prNo})
                 .isValid())
            throw SelectionError(QStringLiteral("no registration has the PR number %1").arg(s.prNo));
        break;
    case Selection::Kind::Patient:
        if (!m_db.scalar(QStringLiteral("select PID from Patients where PID = ?"), {s.pid})
                 .isValid())
            throw SelectionError(QStringLiteral("no patient has the id %1").arg(s.pid));
        break;
    case Selection::Kind::Range:
        if (!s.from.isValid() || !s.to.isValid())
            throw SelectionError(QStringLiteral("the range needs two valid dates"));
        if (s.from > s.to)
            throw SelectionError(QStringLiteral("the range starts after it ends"));
        break;
    }
}

// The registrations' condition of a selection over alias h, for patients lo..hi of a slice.
QString Exporter::patientRange(const Selection& s, QVariantList& params) const
{
    // A visit never reaches this point, because resolved has already turned it into a patient
    // selection. The parameters are appended in the order of their placeholders.
    if (s.kind == Selection::Kind::Range) {
        params << s.from << s.to;
        return QStringLiteral("h.RgDate between ? and ?");
    }
    params << s.pid;
    return QStringLiteral("h.PID = ?");
}

// A visit names its patient's whole record.
Selection Exporter::resolved(const Selection& selection)
{
    // Checking again here means run and readBare throw SelectionError on a bad selection before
    // anything is written.
    check(selection);
    if (selection.kind != Selection::Kind::Visit)
        return selection;
    return Selection::patient(
        m_db.scalar(QStringLiteral("select PID from PHistory where PRNO = ?"), {selection.prNo})
            .toLongLong());
}

void Exporter::run(const Selection& selection, Sink& sink, bool bundlePerPatient)
{
    const Selection s = resolved(selection);
    // Clearing the per-run state lets a single Exporter run more than once without carrying
    // counts, written keys or cached rows over.
    m_counts.clear();
    m_written.clear();
    m_shared.clear();
    m_isStaff.clear();
    HospitalDetails hospital;
    {
        // The hospital details are loaded with an empty Session.
        Session none;
        hospital = HospitalInfoService(m_db, none).load();
    }
    // A blank hospital name falls back to "Hospital", so the Organization always has a name.
    m_organization = QJsonObject{{QStringLiteral("resourceType"), QStringLiteral("Organization")},
                                 {QStringLiteral("active"), true},
                                 {QStringLiteral("name"), blank(hospital.name)
                                                              ? QStringLiteral("Hospital")
                                                              : hospital.name}};
    if (!blank(hospital.address))
        m_organization.insert(QStringLiteral("address"),
                              QJsonArray{textOnly(hospital.address)});
    if (!blank(hospital.contact))
        m_organization.insert(
            QStringLiteral("telecom"),
            QJsonArray{QJsonObject{{QStringLiteral("system"), QStringLiteral("phone")},
                                   {QStringLiteral("value"), hospital.contact}}});

    // The bundle's id is derived from the range's dates or the patient's id, for example
    // "Bundle/2016-03-01/2016-03-05", so the same selection gets the same bundle id.
    const QString selectionKey =
        s.kind == Selection::Kind::Range
            ? QStringLiteral("Bundle/%1/%2").arg(s.from.toString(Qt::ISODate),
                                                 s.to.toString(Qt::ISODate))
            : QStringLiteral("Bundle/Patient/%1").arg(s.pid);
    // A single bundle is opened once here, with the organization as its first entry; per-patient
    // bundles are opened in writeSlice instead.
    if (!bundlePerPatient) {
        sink.beginBundle(uuidOf(selectionKey), {});
        ensureOrganization(sink);
    }

    readSlices(s, [&](const Slice& slice) { writeSlice(slice, sink, bundlePerPatient); });
    if (!bundlePerPatient)
        sink.endBundle();
}

qint64 Exporter::readBare(const Selection& selection)
{
    // Reads the same slices as run without building any resources, and returns the total number of
    // rows read.
    const Selection s = resolved(selection);
    qint64 rows = 0;
    readSlices(s, [&](const Slice& slice) {
        rows += slice.patients.size() + slice.registrations.size() + slice.stays.size() +
                slice.lab.size() + slice.sales.size();
    });
    return rows;
}

void Exporter::readSlices(const Selection& s, const std::function<void(const Slice&)>& use)
{
    // The patients of the selection, a slice at a time in PID order.
    qint64 after = -1;
    for (;;) {
        QVariantList params;
        const QString where = patientRange(s, params);
        // The where clause's parameters come first, then the lower bound and the page size, in
        // placeholder order.
        params << after << SliceSize;
        QSqlQuery ids = m_db.exec(QStringLiteral("select distinct h.PID from PHistory h where ") +
                                      where +
                                      QStringLiteral(" and h.PID > ? order by h.PID limit ?"),
                                  params);
        // The ids come back in ascending order, so the first is the slice's lowest PID and the
        // last its highest.
        qint64 lo = -1;
        qint64 hi = -1;
        while (ids.next()) {
            if (lo < 0)
                lo = ids.value(0).toLongLong();
            hi = ids.value(0).toLongLong();
        }
        // A patient selection whose patient has no registrations still gets a slice of just that
        // PID on the first round; any other empty page ends the loop.
        if (lo < 0) {
            // A patient without registrations still leaves as a patient.
            if (after < 0 && s.kind == Selection::Kind::Patient)
                lo = hi = s.pid;
            else
                break;
        }
        Slice slice;
        QVariantList p;
        // In a range the slice's patients lie anywhere in the PID order: the unary plus keeps
        // SQLite on the date index instead of walking every registration of that PID span.
        const QString cond = patientRange(s, p) + (s.kind == Selection::Kind::Range
                                                       ? QStringLiteral(" and +h.PID between ? and ?")
                                                       : QStringLiteral(" and h.PID between ? and ?"));
        // The same condition and parameters, the where parameters followed by lo and hi, are
        // reused by the patient, registration, stay and lab queries.
        p << lo << hi;
        {
            // A patient without registrations still leaves as a patient of its own record.
            QSqlQuery q = m_db.exec(
                QStringLiteral("select PID, PName, Gender, PContactNo, Address from Patients "
                               "where PID in (select h.PID from PHistory h where ") +
                    cond + QStringLiteral(" union all select ?) order by PID"),
                p + QVariantList{s.kind == Selection::Kind::Patient ? s.pid : -1});
            while (q.next())
                slice.patients.append({q.value(0).toLongLong(), text(q, 1), text(q, 2),
                                       text(q, 3), text(q, 4)});
        }
        // The stays and lab queries share this order, so their rows come in the same sequence as
        // the registrations that writeSlice walks.
        const QString regOrder =
            QStringLiteral(" order by h.PID, h.RgDate, coalesce(h.RTime, ''), h.SNO");
        {
            QSqlQuery q = m_db.exec(
                QStringLiteral("select h.PID, h.PRNO, h.RgDate, h.RTime, h.OPDEmerg, h.Admitted, "
                               "h.DischargeDate, coalesce(h.EID, 0), d.DepName from PHistory h "
                               "left join Departments d on d.DepID = h.DepID where ") +
                    cond + regOrder,
                p);
            while (q.next())
                slice.registrations.append(
                    {q.value(0).toLongLong(), text(q, 1), q.value(2).toDate(), text(q, 3),
                     q.value(4).toInt(), q.value(5).toInt(), q.value(6).toDate(),
                     q.value(7).toLongLong(), text(q, 8)});
        }
        {
            // Stays reach the slice through their registration's PRNO, so a stay whose
            // registration is outside the selection is not read.
            QSqlQuery q = m_db.exec(
                QStringLiteral("select a.PRNO, a.RTID, a.RoomID, a.BedID, a.FDate, a.TDate from "
                               "PHistory h join Admissions a on a.PRNO = h.PRNO where ") +
                    cond + regOrder + QStringLiteral(", a.FDate, a.SNO"),
                p);
            while (q.next())
                slice.stays.append({text(q, 0), q.value(1).toInt(), q.value(2).toInt(),
                                    q.value(3).toInt(), q.value(4).toDate(), q.value(5).toDate()});
        }
        {
            // The inner join on TMain drops lines whose code has no TMain row, while the left join
            // on TDes keeps lines that have no description row.
            QSqlQuery q = m_db.exec(
                QStringLiteral(
                    "select h.PRNO, l.InvNo, l.Dat, t.SNO, t.HSNO, t.DSNO, m.Name, d.Des, d.UNIT, "
                    "d.Range, t.Result from PHistory h join Lab l on l.PRNO = h.PRNO join LabTest "
                    "t on t.InvNo = l.InvNo join TMain m on m.Code = t.Code left join TDes d on "
                    "d.Code = t.Code and d.HSNO = t.HSNO and d.DSNO = t.DSNO where ") +
                    cond + regOrder + QStringLiteral(", t.SNO, t.HSNO, t.DSNO"),
                p);
            while (q.next())
                slice.lab.append({text(q, 0), q.value(1).toLongLong(), q.value(2).toDate(),
                                  q.value(3).toInt(), q.value(4).toInt(), q.value(5).toInt(),
                                  text(q, 6), text(q, 7), text(q, 8), text(q, 9), text(q, 10)});
        }
        {
            // Sale lines, with the units returned on returns loaded from the same invoice.
            QVariantList sp;
            QString saleCond;
            QString encounterCond;
            // On a range, the slice's patients' sales dated inside the range are read; on a
            // patient selection, every sale of that patient is read.
            if (s.kind == Selection::Kind::Range) {
                saleCond = QStringLiteral("m.PID in (select h.PID from PHistory h where ") +
                           cond + QStringLiteral(") and m.Dat between ? and ?");
                sp = p;
                sp << s.from << s.to;
                encounterCond = QStringLiteral(" and e.RgDate between ? and ?");
            } else {
                saleCond = QStringLiteral("m.PID = ?");
                sp << s.pid;
            }
            // The placeholders of encounterCond come first in the statement, so the range's dates
            // are placed before the sale condition's parameters.
            QVariantList all;
            if (s.kind == Selection::Kind::Range)
                all << s.from << s.to;
            all += sp;
            // A sale keeps its PRNO only when a registration with that PRNO and PID exists (and,
            // on a range, falls inside it), meaning its encounter is in the same bundle. The
            // subquery sums the units on return invoices made against this sale invoice for the
            // same code and batch.
            QSqlQuery q = m_db.exec(
                QStringLiteral(
                    "select m.PID, m.InvNo, m.Dat, m.InvTime, case when exists (select 1 from "
                    "PHistory e where e.PRNO = m.PRNO and e.PID = m.PID") +
                    encounterCond +
                    QStringLiteral(
                        ") then m.PRNO else '' end, i.sno, i.Code, i.Batch, i.name, g.GName, "
                        "i.Qty * (case when coalesce(i.Pack, 0) > 0 then i.Pack else 1 end) + "
                        "i.Units, (select coalesce(sum(r.Qty * (case when coalesce(r.Pack, 0) > "
                        "0 then r.Pack else 1 end) + r.Units), 0) from InvoiceR r join InvR rm "
                        "on rm.InvNo = r.InvNo where rm.SaleInvNo = m.InvNo and r.Code = i.Code "
                        "and r.Batch = i.Batch) from InvM m join Invoice i on i.InvNo = m.InvNo "
                        "left join Stock k on k.Code = i.Code left join GenericNames g on g.GID "
                        "= k.GID where ") +
                    saleCond +
                    QStringLiteral(" order by m.PID, m.Dat, coalesce(m.InvTime, ''), m.InvNo, "
                                   "i.sno"),
                all);
            while (q.next())
                slice.sales.append({q.value(0).toLongLong(), q.value(1).toLongLong(),
                                    q.value(2).toDate(), text(q, 3), text(q, 4),
                                    q.value(5).toInt(), text(q, 6), text(q, 7), text(q, 8),
                                    text(q, 9), q.value(10).toLongLong(),
                                    q.value(11).toLongLong()});
        }
        // A patient selection is always exactly one slice; a range moves on past the slice's
        // highest PID.
        use(slice);
        if (s.kind == Selection::Kind::Patient)
            break;
        after = hi;
    }
}

void Exporter::emitEntry(Sink& sink, const QString& key, QJsonObject resource)
{
    // Gives the resource its id and counts it under its resourceType; the entry's fullUrl is the
    // same id in urn:uuid form.
    const QString id = uuidOf(key);
    resource.insert(QStringLiteral("id"), id);
    ++m_counts[resource.value(QStringLiteral("resourceType")).toString()];
    sink.entry(QStringLiteral("urn:uuid:") + id, resource);
}

void Exporter::ensureOrganization(Sink& sink)
{
    const QString key = QStringLiteral("Organization/hospital");
    // m_written keeps the organization to one entry per bundle; per-patient runs clear m_written
    // before each bundle.
    if (m_written.contains(key))
        return;
    m_written.insert(key);
    emitEntry(sink, key, m_organization);
}

bool Exporter::isStaff(qint64 eid)
{
    // The answer is remembered for the run, so each EID is looked up in Staff at most once.
    const auto known = m_isStaff.constFind(eid);
    if (known != m_isStaff.constEnd())
        return *known;
    const bool found =
        m_db.scalar(QStringLiteral("select 1 from Staff where EID = ?"), {eid}).isValid();
    m_isStaff.insert(eid, found);
    return found;
}

// A shared resource read from the database once per run, however many bundles carry it.
QJsonObject Exporter::sharedResource(const QString& key, const std::function<QJsonObject()>& read)
{
    const auto it = m_shared.constFind(key);
    if (it != m_shared.constEnd())
        return *it;
    const QJsonObject r = read();
    m_shared.insert(key, r);
    return r;
}

void Exporter::ensurePractitioner(Sink& sink, qint64 eid)
{
    const QString key = QStringLiteral("Practitioner/%1").arg(eid);
    // Written once per bundle; later bundles take the resource from m_shared and do not read the
    // database again.
    if (m_written.contains(key))
        return;
    m_written.insert(key);
    if (m_shared.contains(key)) {
        emitEntry(sink, key, m_shared.value(key));
        return;
    }
    QSqlQuery q = m_db.exec(
        QStringLiteral("select EmpName, Gender, Degree, PMDC from Staff where EID = ?"), {eid});
    QJsonObject r{{QStringLiteral("resourceType"), QStringLiteral("Practitioner")}};
    // When Staff has no row for the EID, the resource carries only its type; writeSlice calls this
    // only after isStaff has found a row.
    if (q.next()) {
        r.insert(QStringLiteral("name"), QJsonArray{textOnly(text(q, 0))});
        r.insert(QStringLiteral("gender"), gender(text(q, 1)));
        // Column 3 becomes an identifier of type "Registration number" and column 2 becomes a
        // qualification, each only when not blank.
        if (!blank(text(q, 3)))
            r.insert(QStringLiteral("identifier"),
                     QJsonArray{QJsonObject{{QStringLiteral("type"),
                                             textOnly(QStringLiteral("Registration number"))},
                                            {QStringLiteral("value"), text(q, 3)}}});
        if (!blank(text(q, 2)))
            r.insert(QStringLiteral("qualification"),
                     QJsonArray{QJsonObject{{QStringLiteral("code"), textOnly(text(q, 2))}}});
    }
    m_shared.insert(key, r);
    emitEntry(sink, key, r);
}

// The ward, room and bed of a stay, each written once per bundle; gives the bed's reference
// and, through roomRef, the room's.
QString Exporter::ensureLocations(Sink& sink, int rtid, int roomId, int bedId, QString* roomRef)
{
    // Rooms are keyed by ward type and room, beds by bed id alone. Ward, room and bed are written
    // in that order, so each partOf points at an entry that is already written. A missing name
    // falls back to a label such as "Ward 3", "Room 2" or "Bed 14".
    const QString wardKey = QStringLiteral("Location/ward/%1").arg(rtid);
    const QString roomKey = QStringLiteral("Location/room/%1/%2").arg(rtid).arg(roomId);
    const QString bedKey = QStringLiteral("Location/bed/%1").arg(bedId);
    auto location = [](const QString& name, const QString& code, const QString& display) {
        return QJsonObject{
            {QStringLiteral("resourceType"), QStringLiteral("Location")},
            {QStringLiteral("status"), QStringLiteral("active")},
            {QStringLiteral("mode"), QStringLiteral("instance")},
            {QStringLiteral("name"), name},
            {QStringLiteral("physicalType"),
             codeable(QStringLiteral(
                          "http://terminology.hl7.org/CodeSystem/location-physical-type"),
                      code, display)}};
    };
    if (!m_written.contains(wardKey)) {
        m_written.insert(wardKey);
        emitEntry(sink, wardKey, sharedResource(wardKey, [&] {
        const QString name =
            m_db.scalar(QStringLiteral("select RoomType from RoomTypes where RTID = ?"), {rtid})
                .toString()
                .trimmed();
        QJsonObject r = location(name.isEmpty() ? QStringLiteral("Ward %1").arg(rtid) : name,
                                 QStringLiteral("wa"), QStringLiteral("Ward"));
        r.insert(QStringLiteral("managingOrganization"),
                 ref(reference(QStringLiteral("Organization/hospital"))));
        return r;
        }));
    }
    if (!m_written.contains(roomKey)) {
        m_written.insert(roomKey);
        emitEntry(sink, roomKey, sharedResource(roomKey, [&] {
        const QString name =
            m_db.scalar(QStringLiteral("select RoomName from Rooms where RTID = ? and RoomID = ?"),
                        {rtid, roomId})
                .toString()
                .trimmed();
        QJsonObject r = location(name.isEmpty() ? QStringLiteral("Room %1").arg(roomId) : name,
                                 QStringLiteral("ro"), QStringLiteral("Room"));
        r.insert(QStringLiteral("partOf"), ref(reference(wardKey)));
        return r;
        }));
    }
    if (!m_written.contains(bedKey)) {
        m_written.insert(bedKey);
        emitEntry(sink, bedKey, sharedResource(bedKey, [&] {
        const QString name =
            m_db.scalar(QStringLiteral("select BedRefName from Beds where BedID = ?"), {bedId})
                .toString()
                .trimmed();
        QJsonObject r = location(blank(name) ? QStringLiteral("Bed %1").arg(bedId) : name,
                                 QStringLiteral("bd"), QStringLiteral("Bed"));
        r.insert(QStringLiteral("partOf"), ref(reference(roomKey)));
        return r;
        }));
    }
    *roomRef = reference(roomKey);
    return reference(bedKey);
}

void Exporter::writeSlice(const Slice& slice, Sink& sink, bool bundlePerPatient)
{
    // The cursors carry over from one patient to the next, which works only because every list in
    // the slice is sorted by PID in the same order as slice.patients.
    qsizetype reg = 0, stay = 0, lab = 0, sale = 0;
    for (const PatientRow& patient : slice.patients) {
        const QString patientKey = QStringLiteral("Patient/%1").arg(patient.pid);
        // Clearing m_written makes the organization, locations and practitioners appear again in
        // every patient's bundle, while m_shared still spares the database reads.
        if (bundlePerPatient) {
            m_written.clear();
            sink.beginBundle(uuidOf(QStringLiteral("Bundle/Patient/%1").arg(patient.pid)),
                             uuidOf(patientKey));
            ensureOrganization(sink);
        }
        const QString patientRef = reference(patientKey);
        const QString organizationRef = reference(QStringLiteral("Organization/hospital"));
        QJsonObject p{{QStringLiteral("resourceType"), QStringLiteral("Patient")},
                      {QStringLiteral("identifier"),
                       QJsonArray{QJsonObject{{QStringLiteral("type"),
                                               textOnly(QStringLiteral("Patient ID"))},
                                              {QStringLiteral("value"),
                                               QString::number(patient.pid)}}}},
                      {QStringLiteral("name"), QJsonArray{textOnly(patient.name)}},
                      {QStringLiteral("gender"), gender(patient.gender)},
                      {QStringLiteral("managingOrganization"), ref(organizationRef)}};
        if (!blank(patient.contact))
            p.insert(QStringLiteral("telecom"),
                     QJsonArray{QJsonObject{{QStringLiteral("system"), QStringLiteral("phone")},
                                            {QStringLiteral("value"), patient.contact}}});
        if (!blank(patient.address))
            p.insert(QStringLiteral("address"), QJsonArray{textOnly(patient.address)});
        emitEntry(sink, patientKey, p);

        // The patient's visits and purchases, merged in date order.
        for (;;) {
            const bool haveReg = reg < slice.registrations.size() &&
                                 slice.registrations[reg].pid == patient.pid;
            // Registrations and sales are merged by date; when they share a date, the registration
            // goes first, so its encounter comes before any sale that refers to it.
            const bool haveSale = sale < slice.sales.size() && slice.sales[sale].pid == patient.pid;
            if (!haveReg && !haveSale)
                break;
            if (haveReg && (!haveSale || slice.registrations[reg].rgDate <= slice.sales[sale].dat)) {
                const Registration& r = slice.registrations[reg++];
                const QString encounterRef = reference(QStringLiteral("Encounter/") + r.prNo);
                QJsonArray locations;
                bool stayed = false;
                // This registration's stays follow one another at the cursor, because the stays
                // were ordered like the registrations.
                while (stay < slice.stays.size() && slice.stays[stay].prNo == r.prNo) {
                    const Stay& st = slice.stays[stay++];
                    stayed = true;
                    QString roomRef;
                    const QString bedRef =
                        ensureLocations(sink, st.rtid, st.roomId, st.bedId, &roomRef);
                    const QJsonObject when =
                        period(dateTime(st.from), st.to.isValid() ? dateTime(st.to) : QString());
                    const QString status = st.to.isValid() ? QStringLiteral("completed")
                                                           : QStringLiteral("active");
                    // The room and the bed each get a location entry with the same status and
                    // period.
                    for (const QString& where : {roomRef, bedRef})
                        locations.append(QJsonObject{{QStringLiteral("location"), ref(where)},
                                                     {QStringLiteral("status"), status},
                                                     {QStringLiteral("period"), when}});
                }
                // Any stay, or any nonzero admitted value, makes the encounter inpatient, but only
                // admitted == 1 keeps it in-progress. The class is chosen with IMP first, then
                // EMER, then AMB, and the period's end is set only for a closed encounter with a
                // valid discharge date.
                const bool inpatient = stayed || r.admitted != 0;
                const bool open = r.admitted == 1;
                QJsonObject e{
                    {QStringLiteral("resourceType"), QStringLiteral("Encounter")},
                    {QStringLiteral("identifier"),
                     QJsonArray{QJsonObject{{QStringLiteral("type"),
                                             textOnly(QStringLiteral("PR number"))},
                                            {QStringLiteral("value"), r.prNo}}}},
                    {QStringLiteral("status"),
                     open ? QStringLiteral("in-progress") : QStringLiteral("finished")},
                    {QStringLiteral("class"),
                     QJsonObject{
                         {QStringLiteral("system"),
                          QStringLiteral("http://terminology.hl7.org/CodeSystem/v3-ActCode")},
                         {QStringLiteral("code"),
                          inpatient          ? QStringLiteral("IMP")
                          : r.opdEmerg == 1 ? QStringLiteral("EMER")
                                             : QStringLiteral("AMB")},
                         {QStringLiteral("display"),
                          inpatient          ? QStringLiteral("inpatient encounter")
                          : r.opdEmerg == 1 ? QStringLiteral("emergency")
                                             : QStringLiteral("ambulatory")}}},
                    {QStringLiteral("subject"), ref(patientRef)},
                    {QStringLiteral("serviceProvider"), ref(organizationRef)},
                    {QStringLiteral("period"),
                     period(dateTime(r.rgDate, r.rTime),
                            !open && r.discharge.isValid() ? dateTime(r.discharge) : QString())}};
                if (!blank(r.department))
                    e.insert(QStringLiteral("serviceType"), textOnly(r.department));
                // A participant is added only when the EID names a Staff row, so no reference
                // points at a practitioner that does not exist.
                if (r.eid > 0 && isStaff(r.eid)) {
                    ensurePractitioner(sink, r.eid);
                    e.insert(QStringLiteral("participant"),
                             QJsonArray{QJsonObject{
                                 {QStringLiteral("individual"),
                                  ref(reference(QStringLiteral("Practitioner/%1").arg(r.eid)))}}});
                }
                if (!locations.isEmpty())
                    e.insert(QStringLiteral("location"), locations);
                emitEntry(sink, QStringLiteral("Encounter/") + r.prNo, e);

                // The registration's lab invoice: its resulted lines, then the report.
                while (lab < slice.lab.size() && slice.lab[lab].prNo == r.prNo) {
                    const qint64 invoice = slice.lab[lab].invNo;
                    const QDate invoiceDate = slice.lab[lab].dat;
                    QJsonArray results;
                    QStringList tests;
                    int lines = 0;
                    while (lab < slice.lab.size() && slice.lab[lab].invNo == invoice) {
                        const LabLine& l = slice.lab[lab++];
                        ++lines;
                        if (!tests.contains(l.test))
                            tests.append(l.test);
                        // A line without a result still counts toward lines and tests but gets no
                        // Observation. With 3 lines and 2 results the report is "partial"; with
                        // none it is "registered"; with all it is "final".
                        if (l.result.isEmpty())
                            continue;
                        const QString key = QStringLiteral("Observation/%1/%2/%3/%4")
                                                .arg(invoice)
                                                .arg(l.sno)
                                                .arg(l.hsno)
                                                .arg(l.dsno);
                        // The name is "test: description" unless the description is empty or the
                        // same as the test.
                        const QString name = l.description.isEmpty() || l.description == l.test
                                                 ? l.test
                                                 : l.test + QStringLiteral(": ") + l.description;
                        QJsonObject o{
                            {QStringLiteral("resourceType"), QStringLiteral("Observation")},
                            {QStringLiteral("status"), QStringLiteral("final")},
                            {QStringLiteral("category"),
                             QJsonArray{codeable(QStringLiteral("http://terminology.hl7.org/"
                                                                "CodeSystem/observation-category"),
                                                 QStringLiteral("laboratory"),
                                                 QStringLiteral("Laboratory"))}},
                            {QStringLiteral("code"), textOnly(name)},
                            {QStringLiteral("subject"), ref(patientRef)},
                            {QStringLiteral("encounter"), ref(encounterRef)}};
                        if (invoiceDate.isValid())
                            o.insert(QStringLiteral("effectiveDateTime"), dateTime(invoiceDate));
                        // A result that parses as a number becomes a valueQuantity with the line's
                        // unit; any other result is kept as text.
                        const Quantity value = parseQuantity(l.result);
                        if (value.isNumber)
                            o.insert(QStringLiteral("valueQuantity"),
                                     quantity(value.value, l.unit, value.comparator));
                        else
                            o.insert(QStringLiteral("valueString"), l.result);
                        double low = 0.0;
                        double high = 0.0;
                        // A range that parses gives low and high quantities in the line's unit;
                        // any other non-blank range is kept as text.
                        if (parseRange(l.range, low, high))
                            o.insert(QStringLiteral("referenceRange"),
                                     QJsonArray{QJsonObject{{QStringLiteral("low"),
                                                             quantity(low, l.unit)},
                                                            {QStringLiteral("high"),
                                                             quantity(high, l.unit)}}});
                        else if (!blank(l.range))
                            o.insert(QStringLiteral("referenceRange"),
                                     QJsonArray{textOnly(l.range)});
                        results.append(ref(reference(key)));
                        emitEntry(sink, key, o);
                    }
                    QJsonObject d{
                        {QStringLiteral("resourceType"), QStringLiteral("DiagnosticReport")},
                        {QStringLiteral("identifier"),
                         QJsonArray{QJsonObject{{QStringLiteral("type"),
                                                 textOnly(QStringLiteral("Lab invoice number"))},
                                                {QStringLiteral("value"),
                                                 QString::number(invoice)}}}},
                        {QStringLiteral("status"), results.isEmpty() ? QStringLiteral("registered")
                                                   : results.size() == lines
                                                       ? QStringLiteral("final")
                                                       : QStringLiteral("partial")},
                        {QStringLiteral("category"),
                         QJsonArray{codeable(
                             QStringLiteral("http://terminology.hl7.org/CodeSystem/v2-0074"),
                             QStringLiteral("LAB"), QStringLiteral("Laboratory"))}},
                        {QStringLiteral("code"), textOnly(tests.join(QStringLiteral(", ")))},
                        {QStringLiteral("subject"), ref(patientRef)},
                        {QStringLiteral("encounter"), ref(encounterRef)},
                        {QStringLiteral("performer"), QJsonArray{ref(organizationRef)}}};
                    if (invoiceDate.isValid())
                        d.insert(QStringLiteral("effectiveDateTime"), dateTime(invoiceDate));
                    if (!results.isEmpty())
                        d.insert(QStringLiteral("result"), results);
                    emitEntry(sink, QStringLiteral("DiagnosticReport/%1").arg(invoice), d);
                }
                continue;
            }
            // One sale invoice: each line net of the units returned from it. Returns name the
            // item and batch only, so they are taken from the invoice's lines in line order.
            const qint64 invoice = slice.sales[sale].invNo;
            QHash<QString, qint64> returned;
            while (sale < slice.sales.size() && slice.sales[sale].invNo == invoice) {
                const SaleLine& l = slice.sales[sale++];
                const QString itemBatch = l.code + QLatin1Char('\n') + l.batch;
                if (!returned.contains(itemBatch))
                    returned.insert(itemBatch, l.returned);
                qint64& left = returned[itemBatch];
                const qint64 back = std::min(left, l.units);
                left -= back;
                const qint64 kept = l.units - back;
                // A line that was wholly returned writes no MedicationDispense.
                if (kept <= 0)
                    continue;
                QJsonObject medication = textOnly(
                    l.generic.isEmpty() ? l.name
                                        : QStringLiteral("%1 (%2)").arg(l.name, l.generic));
                QJsonObject m{
                    {QStringLiteral("resourceType"), QStringLiteral("MedicationDispense")},
                    {QStringLiteral("status"), QStringLiteral("completed")},
                    {QStringLiteral("medicationCodeableConcept"), medication},
                    {QStringLiteral("subject"), ref(patientRef)},
                    {QStringLiteral("quantity"),
                     QJsonObject{{QStringLiteral("value"), double(kept)},
                                 {QStringLiteral("unit"), QStringLiteral("unit")}}}};
                if (l.dat.isValid())
                    m.insert(QStringLiteral("whenHandedOver"), dateTime(l.dat, l.time));
                // The context is added only when the PR number survived the query, that is, when
                // its encounter is in the same bundle.
                if (!l.prNo.isEmpty())
                    m.insert(QStringLiteral("context"),
                             ref(reference(QStringLiteral("Encounter/") + l.prNo)));
                // The key pairs the invoice with the line's sno, so each sale line has an id of
                // its own.
                emitEntry(sink, QStringLiteral("MedicationDispense/%1/%2").arg(invoice).arg(l.sno),
                          m);
            }
        }
        if (bundlePerPatient)
            sink.endBundle();
    }
}

} // namespace wdx::fhir
