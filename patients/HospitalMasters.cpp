/*
 * Implements the services behind the master lists: departments, room types with their rooms and
 * beds, and history codes. Every write first checks the session's rights under
 * MasterRights::Section, and every save trims and validates its text. Inside a Transaction, a save
 * first updates the loaded row. If that touches no row, it inserts one whose number comes from
 * insertWithNumber or insertWithNextNumber. Every removal goes through checkedDelete, which runs
 * the service's own check again inside the transaction. The static query methods only return SQL
 * and parameters for the screens to run.
 */
#include "HospitalMasters.h"

#include "Database.h"
#include "NumberedInsert.h"
#include "Routines.h"
#include "Session.h"

namespace wdx {

namespace {

// Every right in this file is looked up under the one master-records section.
bool allowed(const Session& s, Flag flag)
{
    return s.Rights.has(MasterRights::Section, flag);
}

// The shared "in use" refusal of the check methods, captioned "Delete".
Problem inUse(const QString& text)
{
    return Problem::critical(text, QStringLiteral("Delete"));
}

// Runs a check-then-delete inside one transaction, so a row that came into use between the
// user's answer and the delete is still refused.
template <typename Check, typename Delete>
std::optional<Problem> checkedDelete(Database& db, const Session& s, Check check, Delete del)
{
    // The rights check comes before any transaction is opened or any count is run.
    if (!allowed(s, Flag::Rdlt))
        return Problem::permissionDenied();
    // An early return from here skips tx.commit(), so the outer Transaction is never committed on
    // a refusal.
    Transaction tx(db);
    if (auto p = check())
        return p;
    try {
        // The delete alone runs in an inner Transaction that is committed only when del() returns
        // without throwing.
        Transaction step(db);
        del();
        step.commit();
    } catch (const DbError& e) {
        // A document saved since the checks above, or one they do not know of, refers to the
        // row: the checks' own message when they now see it.
        if (e.isForeignKeyViolation()) {
            // Running the check again gives its specific message, such as the department text,
            // when the new reference is something it counts. Otherwise the generic message below
            // is returned.
            if (auto p = check())
                return p;
            return Problem::critical(
                QStringLiteral("The selected record is in use. Cannot delete it."),
                QStringLiteral("Delete"));
        }
        // Any other database error propagates to the caller unchanged.
        throw;
    }
    // Reached only after the delete succeeded and its inner step was committed.
    tx.commit();
    return std::nullopt;
}

} // namespace

// Departments --------------------------------------------------------------------------------

ListQuery DepartmentsService::listQuery()
{
    return {QStringLiteral("Select DepID,DepName from Departments order by DepID"), {}};
}

qint64 DepartmentsService::proposedNumber()
{
    // A proposal for display only; save() uses it only if the caller copies it into d.id.
    return NextNumber(m_db, QStringLiteral("Departments"), QStringLiteral("DepID"));
}

std::optional<Problem> DepartmentsService::save(Department& d, qint64 loadedId)
{
    if (!allowed(m_session, Flag::RSav))
        return Problem::permissionDenied();
    // The trimmed name is both written and returned in d.name, so "  ENT " is stored as "ENT".
    const QString name = d.name.trimmed();
    if (name.isEmpty())
        return Problem::warning(QStringLiteral("Enter Departments Name Please."),
                                QStringLiteral("Department"), QStringLiteral("depName"));
    Transaction tx(m_db);
    // With loadedId 0 the update is skipped by short-circuit. With loadedId 7 and row 7 deleted
    // meanwhile, the update affects 0 rows, so row 7 is inserted again under the wanted number 7.
    if (loadedId > 0 &&
        m_db.exec(QStringLiteral("update Departments set DepName = ? where DepID = ?"),
                  {name, loadedId})
                .numRowsAffected() > 0) {
        d.id = loadedId;
    } else {
        // A new department, or the loaded one deleted meanwhile by another workstation.
        d.id = insertWithNumber(
            m_db, loadedId > 0 ? loadedId : d.id, QStringLiteral("Departments"),
            QStringLiteral("DepID"), [&](qint64 id) {
                m_db.exec(QStringLiteral("insert into Departments (DepID, DepName) values (?, ?)"),
                          {id, name});
            });
    }
    tx.commit();
    d.name = name;
    return std::nullopt;
}

std::optional<Problem> DepartmentsService::checkRemove(qint64 id)
{
    // Refused if either PHistory or Staff has any row naming the department.
    if (CountRecords(m_db, QStringLiteral("PHistory"), QStringLiteral("DepID = ?"), {id}) > 0 ||
        CountRecords(m_db, QStringLiteral("Staff"), QStringLiteral("DepID = ?"), {id}) > 0)
        return inUse(QStringLiteral("The selected department is in use. Cannot delete it."));
    return std::nullopt;
}

std::optional<Problem> DepartmentsService::remove(qint64 id)
{
    // checkRemove serves twice: before the delete, and again after a foreign-key failure.
    return checkedDelete(
        m_db, m_session, [&] { return checkRemove(id); },
        [&] { m_db.exec(QStringLiteral("delete from Departments where DepID = ?"), {id}); });
}

// Room types, rooms and beds -------------------------------------------------------------------

ListQuery RoomsService::typesQuery()
{
    return {QStringLiteral("Select RTID,RoomType from RoomTypes order by RTID"), {}};
}

ListQuery RoomsService::roomsQuery()
{
    // An inner join, so a room whose RTID has no room type row is left out of the list.
    return {QStringLiteral("SELECT RoomTypes.RTID, RoomTypes.RoomType, Rooms.RoomID, "
                           "Rooms.RoomName, Charges FROM Rooms INNER JOIN RoomTypes ON "
                           "Rooms.RTID = RoomTypes.RTID order by RoomTypes.RoomType, RoomID"),
            {}};
}

ListQuery RoomsService::bedsQuery()
{
    // Beds join rooms on both RTID and RoomID, because room numbers are counted per type and
    // RoomID alone can match rooms of several types.
    return {QStringLiteral("SELECT RoomTypes.RTID, RoomTypes.RoomType, Rooms.RoomID, "
                           "Rooms.RoomName, Beds.BedID, Beds.BedRefName from Beds "
                           "INNER JOIN RoomTypes ON Beds.RTID = RoomTypes.RTID "
                           "INNER JOIN Rooms ON Beds.RoomID = Rooms.RoomID AND "
                           "Beds.RTID = Rooms.RTID order by RoomTypes.RTID, Rooms.RoomID, BedID"),
            {}};
}

ListQuery RoomsService::roomsOfTypeQuery(qint64 typeId)
{
    // The one parameter, typeId, fills the RTID placeholder.
    return {QStringLiteral("Select RoomID,RoomName from Rooms where RTID = ? order by RoomID"),
            {typeId}};
}

ListQuery RoomsService::roomsReportQuery()
{
    return {QStringLiteral("SELECT Rooms.RoomID, Rooms.RoomName, RoomTypes.RoomType, "
                           "Rooms.Charges FROM Rooms INNER JOIN RoomTypes ON "
                           "Rooms.RTID = RoomTypes.RTID order by RoomTypes.RoomType, RoomID"),
            {}};
}

ListQuery RoomsService::bedsReportQuery()
{
    return {QStringLiteral("SELECT RoomTypes.RoomType, Rooms.RoomName, Beds.BedID, "
                           "Beds.BedRefName from Beds "
                           "INNER JOIN RoomTypes ON Beds.RTID = RoomTypes.RTID "
                           "INNER JOIN Rooms ON Beds.RoomID = Rooms.RoomID AND "
                           "Beds.RTID = Rooms.RTID order by RoomTypes.RTID, Rooms.RoomID, BedID"),
            {}};
}

qint64 RoomsService::nextTypeNumber()
{
    return NextNumber(m_db, QStringLiteral("RoomTypes"), QStringLiteral("RTID"));
}

qint64 RoomsService::nextRoomNumber(qint64 typeId)
{
    // The next number is counted only among rooms with the same RTID, so types 1 and 2 can each
    // have a RoomID 1.
    return NextNumberWhere(m_db, QStringLiteral("Rooms"), QStringLiteral("RoomID"),
                           QStringLiteral("RTID = ?"), {typeId});
}

qint64 RoomsService::nextBedNumber()
{
    // Bed numbers are counted over every bed, whatever its room.
    return NextNumber(m_db, QStringLiteral("Beds"), QStringLiteral("BedID"));
}

std::optional<Problem> RoomsService::saveType(RoomType& t, qint64 loadedId)
{
    if (!allowed(m_session, Flag::RSav))
        return Problem::permissionDenied();
    const QString name = t.name.trimmed();
    if (name.isEmpty())
        return Problem::warning(QStringLiteral("Enter Room Type Please."),
                                QStringLiteral("Room Type"), QStringLiteral("typeName"));
    Transaction tx(m_db);
    // Same update-then-insert pattern as DepartmentsService::save.
    if (loadedId > 0 &&
        m_db.exec(QStringLiteral("update RoomTypes set RoomType = ? where RTID = ?"),
                  {name, loadedId})
                .numRowsAffected() > 0) {
        t.id = loadedId;
    } else {
        t.id = insertWithNumber(
            m_db, loadedId > 0 ? loadedId : t.id, QStringLiteral("RoomTypes"),
            QStringLiteral("RTID"), [&](qint64 id) {
                m_db.exec(QStringLiteral("insert into RoomTypes (RTID, RoomType) values (?, ?)"),
                          {id, name});
            });
    }
    tx.commit();
    t.name = name;
    return std::nullopt;
}

std::optional<Problem> RoomsService::saveRoom(Room& r, RoomKey loaded, qint64* addedBed)
{
    // Reset first, so callers see 0 after every refusal and after an update of an existing room.
    if (addedBed)
        *addedBed = 0;
    if (!allowed(m_session, Flag::RSav))
        return Problem::permissionDenied();
    // A typeId of 0 or below is refused without a query; any other typeId must match an existing
    // RTID.
    if (r.typeId <= 0 || !RecordExists(m_db, QStringLiteral("RoomTypes"), QStringLiteral("RTID"),
                                       QStringLiteral("RTID = ?"), {r.typeId}))
        return Problem::critical(QStringLiteral("Please select a valid Room type."),
                                 QStringLiteral("Room Type"), QStringLiteral("roomType"));
    const QString name = r.name.trimmed();
    if (name.isEmpty())
        return Problem::warning(QStringLiteral("Enter Room Name Name Please."),
                                QStringLiteral("Room"), QStringLiteral("roomName"));
    const double charges = r.charges.trimmed().isEmpty() ? 0.0 : r.charges.trimmed().toDouble();

    Transaction tx(m_db);
    // Changing the type of a loaded room is not an update. For example, with loaded (2,4) and
    // r.typeId 3, a new room is inserted under type 3 with its own bed, and room (2,4) stays as it
    // was.
    const bool sameRoom = loaded.isValid() && loaded.typeId == r.typeId;
    if (sameRoom &&
        m_db.exec(QStringLiteral("update Rooms set RoomName = ?, Charges = ? where RTID = ? and "
                                 "RoomID = ?"),
                  {name, charges, loaded.typeId, loaded.id})
                .numRowsAffected() > 0) {
        r.id = loaded.id;
    } else {
        // The wanted number is the loaded one only for the same room. Numbering is filtered by the
        // new RTID.
        r.id = insertWithNumber(
            m_db, sameRoom ? loaded.id : r.id, QStringLiteral("Rooms"), QStringLiteral("RoomID"),
            [&](qint64 id) {
                m_db.exec(QStringLiteral("insert into Rooms (RTID, RoomID, RoomName, Charges) "
                                         "values (?, ?, ?, ?)"),
                          {r.typeId, id, name, charges});
            },
            QStringLiteral("RTID = ?"), {r.typeId});
        // Every new room starts with one bed bearing its name.
        const qint64 bed = insertWithNextNumber(
            m_db, QStringLiteral("Beds"), QStringLiteral("BedID"), [&](qint64 id) {
                m_db.exec(QStringLiteral("insert into Beds (BedID, RTID, RoomID, BedRefName, PID) "
                                         "values (?, ?, ?, ?, 0)"),
                          {id, r.typeId, r.id, name});
            });
        if (addedBed)
            *addedBed = bed;
    }
    tx.commit();
    r.name = name;
    return std::nullopt;
}

std::optional<Problem> RoomsService::saveBed(Bed& b, qint64 loadedId)
{
    if (!allowed(m_session, Flag::RSav))
        return Problem::permissionDenied();
    // The room check below counts rooms by both keys, so it also proves that this type holds the
    // room.
    if (b.typeId <= 0)
        return Problem::critical(QStringLiteral("Please select a valid Room type."),
                                 QStringLiteral("Room Type"), QStringLiteral("bedRoomType"));
    if (b.roomId <= 0 ||
        CountRecords(m_db, QStringLiteral("Rooms"), QStringLiteral("RTID = ? and RoomID = ?"),
                     {b.typeId, b.roomId}) == 0)
        return Problem::critical(QStringLiteral("Please select a valid Room Name."),
                                 QStringLiteral("Room Name"), QStringLiteral("bedRoom"));
    const QString name = b.name.trimmed();
    if (name.isEmpty())
        return Problem::warning(QStringLiteral("Enter Bed Refenece Name Please."),
                                QStringLiteral("Bed"), QStringLiteral("bedName"));
    Transaction tx(m_db);
    // An update may move the bed to another room by changing RTID and RoomID while keeping its
    // BedID.
    if (loadedId > 0 &&
        m_db.exec(QStringLiteral("update Beds set BedRefName = ?, RTID = ?, RoomID = ? where "
                                 "BedID = ?"),
                  {name, b.typeId, b.roomId, loadedId})
                .numRowsAffected() > 0) {
        b.id = loadedId;
    } else {
        b.id = insertWithNumber(
            m_db, loadedId > 0 ? loadedId : b.id, QStringLiteral("Beds"), QStringLiteral("BedID"),
            [&](qint64 id) {
                m_db.exec(QStringLiteral("insert into Beds (BedID, RTID, RoomID, BedRefName, PID) "
                                         "values (?, ?, ?, ?, 0)"),
                          {id, b.typeId, b.roomId, name});
            });
    }
    tx.commit();
    b.name = name;
    return std::nullopt;
}

std::optional<Problem> RoomsService::checkRemoveType(qint64 typeId)
{
    // A type with any room is refused, so its rooms must be removed first.
    if (CountRecords(m_db, QStringLiteral("Rooms"), QStringLiteral("RTID = ?"), {typeId}) > 0)
        return inUse(QStringLiteral("The selected room Type is in use. Cannot delete it."));
    return std::nullopt;
}

std::optional<Problem> RoomsService::removeType(qint64 typeId)
{
    return checkedDelete(
        m_db, m_session, [&] { return checkRemoveType(typeId); },
        [&] { m_db.exec(QStringLiteral("delete from RoomTypes where RTID = ?"), {typeId}); });
}

std::optional<Problem> RoomsService::checkRemoveRoom(RoomKey room)
{
    // Any bed blocks removal, including the one saveRoom added, so a room's beds must be deleted
    // before the room.
    if (CountRecords(m_db, QStringLiteral("Beds"), QStringLiteral("RTID = ? and RoomID = ?"),
                     {room.typeId, room.id}) > 0)
        return inUse(QStringLiteral("The selected room is in use. Cannot delete it."));
    return std::nullopt;
}

std::optional<Problem> RoomsService::removeRoom(RoomKey room)
{
    return checkedDelete(
        m_db, m_session, [&] { return checkRemoveRoom(room); },
        [&] {
            m_db.exec(QStringLiteral("delete from Rooms where RTID = ? and RoomID = ?"),
                      {room.typeId, room.id});
        });
}

std::optional<Problem> RoomsService::checkRemoveBed(qint64 typeId, qint64 roomId, qint64 bedId)
{
    // A bed that was ever part of a stay, even a finished one, stays; so does an occupied bed.
    if (CountRecords(m_db, QStringLiteral("Admissions"),
                     QStringLiteral("RTID = ? and RoomID = ? and BedID = ?"),
                     {typeId, roomId, bedId}) > 0 ||
        CountRecords(m_db, QStringLiteral("Beds"), QStringLiteral("BedID = ? and PID <> 0"),
                     {bedId}) > 0)
        return inUse(QStringLiteral("The selected Bed is in use. Cannot delete it."));
    return std::nullopt;
}

std::optional<Problem> RoomsService::removeBed(qint64 typeId, qint64 roomId, qint64 bedId)
{
    return checkedDelete(
        m_db, m_session, [&] { return checkRemoveBed(typeId, roomId, bedId); },
        [&] {
            m_db.exec(
                QStringLiteral("delete from Beds where RTID = ? and RoomID = ? and BedID = ?"),
                {typeId, roomId, bedId});
        });
}

// History codes --------------------------------------------------------------------------------

ListQuery HistoryCodingService::listQuery(SearchBy by, const QString& text)
{
    QString sql = QStringLiteral("Select CHID,Code,Description from HistoryCode");
    QVariantList params;
    const QString t = text.trimmed();
    // Text that is empty after trimming adds no filter, so every row is listed. The text always
    // goes in as a bound parameter.
    if (!t.isEmpty()) {
        // Codes match from their start, descriptions anywhere.
        if (by == SearchBy::Code) {
            sql += QStringLiteral(" where Code like ?");
            // For example, "ab" by code binds "ab%", and by description binds "%ab%".
            params << t + QLatin1Char('%');
        } else {
            sql += QStringLiteral(" where Description like ?");
            params << QLatin1Char('%') + t + QLatin1Char('%');
        }
    }
    sql += QStringLiteral(" order by CHID");
    return {sql, params};
}

qint64 HistoryCodingService::proposedNumber()
{
    return NextNumber(m_db, QStringLiteral("HistoryCode"), QStringLiteral("CHID"));
}

std::optional<Problem> HistoryCodingService::check(const HistoryCodeEntry& e) const
{
    // The screen calls this before asking about a duplicate code, and save() calls it again.
    if (!allowed(m_session, Flag::RSav))
        return Problem::permissionDenied();
    if (e.code.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter code please"), QStringLiteral("Code"),
                                 QStringLiteral("code"));
    if (e.description.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Description please"),
                                 QStringLiteral("Description"), QStringLiteral("description"));
    return std::nullopt;
}

bool HistoryCodingService::codeInUse(const QString& code, qint64 loadedChid)
{
    // Compares against the trimmed code and leaves out the loaded row, so a row keeping its own
    // code is not "in use". With loadedChid 0, every row with the code counts.
    return CountRecords(m_db, QStringLiteral("HistoryCode"),
                        QStringLiteral("Code = ? and CHID <> ?"), {code.trimmed(), loadedChid}) > 0;
}

std::optional<Problem> HistoryCodingService::save(HistoryCodeEntry& e, qint64 loadedChid)
{
    if (auto p = check(e))
        return p;
    const QString code = e.code.trimmed();
    const QString description = e.description.trimmed();
    Transaction tx(m_db);
    // Same condition as codeInUse, run inside the transaction. If several rows share the code, the
    // lowest CHID is taken.
    const QVariant owner =
        m_db.scalar(QStringLiteral("select CHID from HistoryCode where Code = ? and CHID <> ? "
                                   "order by CHID LIMIT 1"),
                    {code, loadedChid});
    // No matching row leaves the QVariant invalid. save() does not ask before overwriting; any
    // confirmation must happen in the caller before this call.
    if (owner.isValid()) {
        // The user agreed to replace the code's text: one row per code, no duplicate.
        e.chid = owner.toLongLong();
        m_db.exec(QStringLiteral("update HistoryCode set Description = ? where CHID = ?"),
                  {description, e.chid});
    } else if (loadedChid > 0 &&
               m_db.exec(QStringLiteral("update HistoryCode set Code = ?, Description = ? "
                                        "where CHID = ?"),
                         {code, description, loadedChid})
                       .numRowsAffected() > 0) {
        e.chid = loadedChid;
    } else {
        // Used for a new entry or for a loaded row deleted meanwhile. The number is always the
        // next one, and e.chid is ignored.
        e.chid = insertWithNextNumber(
            m_db, QStringLiteral("HistoryCode"), QStringLiteral("CHID"), [&](qint64 id) {
                m_db.exec(QStringLiteral("insert into HistoryCode (CHID, Code, Description) "
                                         "values (?, ?, ?)"),
                          {id, code, description});
            });
    }
    tx.commit();
    // The trimmed values are written back so the caller's entry matches what was stored.
    e.code = code;
    e.description = description;
    return std::nullopt;
}

} // namespace wdx
