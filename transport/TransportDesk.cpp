/*
 * Keeps the transport desk's vehicle types, vehicles, daily routes and emergency calls, and builds
 * their three reports. Each save checks its fields in a fixed order and returns the first Problem,
 * naming the widget to focus. Only when every check passes does it go through store, which in one
 * transaction either updates the loaded row or inserts one under a new number, and writes the key
 * back into the caller's id. Vehicles and routes are deleted in two calls, canDelete… and then
 * delete…, and the delete itself checks nothing; deleteType does its own check. Drivers are the
 * staff of the category kept in row 1 of DefOptions.
 */
#include "TransportDesk.h"

#include "Database.h"
#include "NumberedInsert.h"
#include "Report.h"
#include "ReportData.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "Session.h"

#include <QSqlQuery>

namespace wdx {

namespace {

// Every problem raised here is critical; field names the widget to focus.
Problem error(const QString& text, const QString& title, const QString& field = {})
{
    return Problem::critical(text, title, field);
}

// Day, short month name and four-digit year separated by " - ", after the label "Dated : ".
QString dated(const QDate& day)
{
    return QStringLiteral("Dated : ") + day.toString(QStringLiteral("dd - MMM - yyyy"));
}

} // namespace

qint64 TransportDesk::proposed(const QString& table, const QString& field)
{
    return NextNumber(m_db, table, field);
}

// An update happens only when the row was loaded and has a key; loaded with id 0, or not loaded at
// all, inserts through insertWithNumber, with id passed along. Commit comes after the write, so it
// is reached only when the update or insert did not throw. The key stored is returned.
template <typename Insert, typename Update>
qint64 TransportDesk::store(const QString& table, const QString& field, qint64 id, bool loaded,
                            Insert&& insert, Update&& update)
{
    Transaction tx(m_db);
    if (loaded && id > 0)
        update(id);
    else
        id = insertWithNumber(m_db, id, table, field, insert);
    tx.commit();
    return id;
}

// Reads the first space-separated word of Valu2: "3 Drivers" gives 3. The value is used only when
// StaffType has that TypID; otherwise the lowest TypID is used, or 0 when StaffType is empty.
qint64 TransportDesk::driverCategory()
{
    const QString stored =
        m_db.scalar(QStringLiteral("SELECT Valu2 FROM DefOptions WHERE SNO = 1")).toString();
    bool numeric = false;
    const qint64 id = stored.trimmed().section(QLatin1Char(' '), 0, 0).toLongLong(&numeric);
    if (numeric &&
        m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM StaffType WHERE TypID = ?"), {id})
                .toInt() > 0)
        return id;
    return m_db.scalar(QStringLiteral("SELECT COALESCE(MIN(TypID), 0) FROM StaffType"))
        .toLongLong();
}

void TransportDesk::setDriverCategory(const QString& entryText)
{
    // Stores the whole entry text; driverCategory reads back only its leading number.
    m_db.exec(QStringLiteral("UPDATE DefOptions SET Valu2 = ? WHERE SNO = 1"), {entryText});
}

// Staff of the driver category, ordered by name.
QList<QPair<qint64, QString>> TransportDesk::drivers()
{
    QList<QPair<qint64, QString>> out;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT EID, EmpName FROM Staff WHERE TypID = ?"
                                           " ORDER BY EmpName"),
                            {driverCategory()});
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

std::optional<Problem> TransportDesk::saveType(qint64& id, const QString& name, bool loaded)
{
    // A name made only of spaces is refused; the name is stored trimmed.
    if (name.trimmed().isEmpty())
        return error(QStringLiteral("Enter Type name please."), QStringLiteral("Name?"),
                     QStringLiteral("txtTypeName"));
    const QString n = name.trimmed();
    // id is a reference, so after an insert the caller holds the new key.
    id = store(
        QStringLiteral("VehType"), QStringLiteral("VTID"), id, loaded,
        [&](qint64 k) {
            m_db.exec(QStringLiteral("INSERT INTO VehType (VTID, VTname) VALUES (?, ?)"), {k, n});
        },
        [&](qint64 k) {
            m_db.exec(QStringLiteral("UPDATE VehType SET VTname = ? WHERE VTID = ?"), {n, k});
        });
    return std::nullopt;
}

std::optional<Problem> TransportDesk::deleteType(qint64 id)
{
    // Refused while any vehicle has this type; otherwise the delete runs at once, with no
    // transaction.
    if (CountRecords(m_db, QStringLiteral("Vehicles"), QStringLiteral("VTID = ?"), {id}) > 0)
        return error(QStringLiteral("V. Type  is in use. Cannot delete it."),
                     QStringLiteral("Type"), QStringLiteral("txtTypeName"));
    m_db.exec(QStringLiteral("DELETE FROM VehType WHERE VTID = ?"), {id});
    return std::nullopt;
}

std::optional<Problem> TransportDesk::saveVehicle(Vehicle& v, bool loaded)
{
    // Checks type, registration, name and driver in that order; only the first failure is
    // reported.
    if (v.type <= 0)
        return error(QStringLiteral("Enter a valid Vehicle Type, Please."), QStringLiteral("Type"),
                     QStringLiteral("cmbType"));
    if (v.regNo.trimmed().isEmpty())
        return error(QStringLiteral("Enter a valid Registration Number, Please."),
                     QStringLiteral("Reg #"), QStringLiteral("txtRegNo"));
    if (v.name.trimmed().isEmpty())
        return error(QStringLiteral("Enter vehicle Name, Please."), QStringLiteral("Name"),
                     QStringLiteral("txtVName"));
    if (v.driver <= 0)
        return error(QStringLiteral("Select Driver name, Please."), QStringLiteral("Driver "),
                     QStringLiteral("cmbDriver"));
    // The insert puts the key before these values and the update puts it after them, to match the
    // order of each statement's placeholders.
    const QVariantList values{v.type, v.regNo.trimmed(), v.name.trimmed(), v.driver};
    v.id = store(
        QStringLiteral("Vehicles"), QStringLiteral("VID"), v.id, loaded,
        [&](qint64 k) {
            m_db.exec(QStringLiteral("INSERT INTO Vehicles (VID, VTID, RegNo, VName, DrID)"
                                     " VALUES (?, ?, ?, ?, ?)"),
                      QVariantList{k} + values);
        },
        [&](qint64 k) {
            m_db.exec(QStringLiteral("UPDATE Vehicles SET VTID = ?, RegNo = ?, VName = ?,"
                                     " DrID = ? WHERE VID = ?"),
                      values + QVariantList{k});
        });
    return std::nullopt;
}

// A vehicle is in use when any route or emergency refers to it.
std::optional<Problem> TransportDesk::canDeleteVehicle(qint64 id)
{
    if (CountRecords(m_db, QStringLiteral("ActRouts"), QStringLiteral("VID = ?"), {id}) > 0 ||
        CountRecords(m_db, QStringLiteral("Emergency"), QStringLiteral("VID = ?"), {id}) > 0)
        return error(QStringLiteral("Vehicle ID is in use. Cannot delete it."),
                     QStringLiteral("ID"), QStringLiteral("txtRegNo"));
    return std::nullopt;
}

// Checks nothing; call canDeleteVehicle first.
void TransportDesk::deleteVehicle(qint64 id)
{
    m_db.exec(QStringLiteral("DELETE FROM Vehicles WHERE VID = ?"), {id});
}

std::optional<Problem> TransportDesk::saveRoute(Route& r, bool loaded)
{
    if (r.vehicle <= 0)
        return error(QStringLiteral("Enter a valid Vehicle  Please."), QStringLiteral("Vehicle"),
                     QStringLiteral("cmbRouteVehicle"));
    if (r.name.trimmed().isEmpty())
        return error(QStringLiteral("Enter Active Rout Name, Please."), QStringLiteral("Rout Name"),
                     QStringLiteral("txtRouteName"));
    // The date is stored as given and is not checked.
    const QVariantList values{r.date, r.vehicle, r.name.trimmed()};
    r.id = store(
        QStringLiteral("ActRouts"), QStringLiteral("RID"), r.id, loaded,
        [&](qint64 k) {
            m_db.exec(QStringLiteral("INSERT INTO ActRouts (RID, Dat, VID, RName)"
                                     " VALUES (?, ?, ?, ?)"),
                      QVariantList{k} + values);
        },
        [&](qint64 k) {
            m_db.exec(QStringLiteral("UPDATE ActRouts SET Dat = ?, VID = ?, RName = ?"
                                     " WHERE RID = ?"),
                      values + QVariantList{k});
        });
    return std::nullopt;
}

// A route is in use when any emergency refers to it.
std::optional<Problem> TransportDesk::canDeleteRoute(qint64 id)
{
    if (CountRecords(m_db, QStringLiteral("Emergency"), QStringLiteral("RID = ?"), {id}) > 0)
        return error(QStringLiteral("Rout is in use. Cannot delete it."), QStringLiteral("Rout"),
                     QStringLiteral("cmbRouteVehicle"));
    return std::nullopt;
}

// Checks nothing; call canDeleteRoute first.
void TransportDesk::deleteRoute(qint64 id)
{
    m_db.exec(QStringLiteral("DELETE FROM ActRouts WHERE RID = ?"), {id});
}

std::optional<Problem> TransportDesk::saveEmergency(Emergency& e, bool loaded)
{
    // Vehicle, route, name and details are checked in that order; the date is not checked.
    if (e.vehicle <= 0)
        return error(QStringLiteral("Enter a valid Vehicle  Please."), QStringLiteral("Vehicle"),
                     QStringLiteral("cmbEmVehicle"));
    if (e.route <= 0)
        return error(QStringLiteral("Enter a valid Rout Name  Please."), QStringLiteral("Rout"),
                     QStringLiteral("cmbRoute"));
    if (e.name.trimmed().isEmpty())
        return error(QStringLiteral("Enter Emergency name, Please."), QStringLiteral("Name"),
                     QStringLiteral("txtEmName"));
    if (e.details.trimmed().isEmpty())
        return error(QStringLiteral("Enter Details, Please."), QStringLiteral("Details"),
                     QStringLiteral("txtDetails"));
    const QVariantList values{e.date, e.vehicle, e.route, e.name.trimmed(), e.details.trimmed()};
    e.id = store(
        QStringLiteral("Emergency"), QStringLiteral("EmID"), e.id, loaded,
        [&](qint64 k) {
            m_db.exec(QStringLiteral("INSERT INTO Emergency (EmID, Dat, VID, RID, EmName,"
                                     " Details) VALUES (?, ?, ?, ?, ?, ?)"),
                      QVariantList{k} + values);
        },
        [&](qint64 k) {
            m_db.exec(QStringLiteral("UPDATE Emergency SET Dat = ?, VID = ?, RID = ?, EmName = ?,"
                                     " Details = ? WHERE EmID = ?"),
                      values + QVariantList{k});
        });
    return std::nullopt;
}

// Runs at once, with no check for use.
void TransportDesk::deleteEmergency(qint64 id)
{
    m_db.exec(QStringLiteral("DELETE FROM Emergency WHERE EmID = ?"), {id});
}

// Only routes stored with exactly this date, ordered by name.
QList<QPair<qint64, QString>> TransportDesk::routesOf(const QDate& day)
{
    QList<QPair<qint64, QString>> out;
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT RID, RName FROM ActRouts WHERE Dat = ? ORDER BY RName"), {day});
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

ReportPages TransportDesk::vehiclesReport(const Session& session)
{
    Report report = Report::load(QStringLiteral("rptVehicles"));
    // Inner joins, so a vehicle whose type or driver row is missing does not appear. Rows are
    // ordered by type id, then by vehicle name.
    const ReportData data = ReportData::fromSql(
        m_db, QStringLiteral("SELECT v.VID, t.VTname, v.RegNo, v.VName, s.EmpName FROM Vehicles v"
                             " JOIN VehType t ON t.VTID = v.VTID JOIN Staff s ON s.EID = v.DrID"
                             " ORDER BY v.VTID, v.VName"));
    return PrepareReport(report, data, true, true, session);
}

ReportPages TransportDesk::routesReport(const Session& session, const QDate& day)
{
    Report report = Report::load(QStringLiteral("rptActiveRouts"));
    report.setCaption(QStringLiteral("lblDated"), dated(day));
    // A route appears only through its vehicle, that vehicle's type and its driver; rows are
    // ordered by route id.
    const ReportData data = ReportData::fromSql(
        m_db,
        QStringLiteral("SELECT r.RID, r.RName, v.RegNo, v.VName, s.EmpName, s.ContactNo1"
                       " FROM Vehicles v JOIN VehType t ON t.VTID = v.VTID"
                       " JOIN Staff s ON s.EID = v.DrID JOIN ActRouts r ON r.VID = v.VID"
                       " WHERE r.Dat = ? ORDER BY r.RID"),
        {day});
    return PrepareReport(report, data, true, true, session);
}

ReportPages TransportDesk::emergenciesReport(const Session& session, const QDate& day)
{
    Report report = Report::load(QStringLiteral("rptEmergencies"));
    report.setCaption(QStringLiteral("lblDated"), dated(day));
    // An emergency appears only when its route, its vehicle and the vehicle's driver all exist;
    // the route and vehicle come from the emergency's own RID and VID.
    const ReportData data = ReportData::fromSql(
        m_db,
        QStringLiteral("SELECT e.EmID, e.EmName, r.RName, v.VName, s.EmpName, s.ContactNo1,"
                       " e.Details FROM Emergency e JOIN ActRouts r ON r.RID = e.RID"
                       " JOIN Vehicles v ON v.VID = e.VID JOIN Staff s ON s.EID = v.DrID"
                       " WHERE e.Dat = ? ORDER BY e.EmID"),
        {day});
    return PrepareReport(report, data, true, true, session);
}

} // namespace wdx
