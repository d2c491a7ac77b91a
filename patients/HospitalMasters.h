#pragma once

#include "ListQuery.h"
#include "Problem.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace wdx {

class Database;
struct Session;

// The hospital's own lists: departments, wards (room types) with their rooms and beds, and the
// history codes consultants pick from. All three are kept under the master-records rights.
namespace MasterRights {
inline constexpr int Section = 11;
}

// ---------------------------------------------------------------------------------------------

struct Department {
    qint64 id = 0; // 0 or empty: the next number
    QString name;
};

class DepartmentsService {
public:
    DepartmentsService(Database& db, Session& session) : m_db(db), m_session(session) {}

    static ListQuery listQuery();
    qint64 proposedNumber();
    // Adds a new department (loadedId 0) or renames the loaded one; d.id comes back as the
    // number stored.
    std::optional<Problem> save(Department& d, qint64 loadedId);
    // Refuses a department that registrations or staff still name; the caller confirms between
    // the check and the removal.
    std::optional<Problem> checkRemove(qint64 id);
    std::optional<Problem> remove(qint64 id);

private:
    Database& m_db;
    Session& m_session;
};

// ---------------------------------------------------------------------------------------------

struct RoomType {
    qint64 id = 0;
    QString name;
};

struct Room {
    qint64 typeId = 0;
    qint64 id = 0;
    QString name;
    QString charges; // digits; empty is 0
};

struct RoomKey {
    qint64 typeId = 0;
    qint64 id = 0;
    bool isValid() const { return typeId > 0 && id > 0; }
};

struct Bed {
    qint64 typeId = 0;
    qint64 roomId = 0;
    qint64 id = 0;
    QString name;
};

class RoomsService {
public:
    RoomsService(Database& db, Session& session) : m_db(db), m_session(session) {}

    static ListQuery typesQuery();
    static ListQuery roomsQuery();
    static ListQuery bedsQuery();
    static ListQuery roomsOfTypeQuery(qint64 typeId);
    static ListQuery roomsReportQuery();
    static ListQuery bedsReportQuery();

    qint64 nextTypeNumber();
    // Room numbers are counted within their room type; bed numbers over the whole hospital.
    qint64 nextRoomNumber(qint64 typeId);
    qint64 nextBedNumber();

    std::optional<Problem> saveType(RoomType& t, qint64 loadedId);
    // A new room gets one bed bearing its name (its number in addedBed); saving a loaded room
    // again only changes its name and charges.
    std::optional<Problem> saveRoom(Room& r, RoomKey loaded, qint64* addedBed = nullptr);
    std::optional<Problem> saveBed(Bed& b, qint64 loadedId);

    std::optional<Problem> checkRemoveType(qint64 typeId);
    std::optional<Problem> removeType(qint64 typeId);
    std::optional<Problem> checkRemoveRoom(RoomKey room);
    std::optional<Problem> removeRoom(RoomKey room);
    std::optional<Problem> checkRemoveBed(qint64 typeId, qint64 roomId, qint64 bedId);
    std::optional<Problem> removeBed(qint64 typeId, qint64 roomId, qint64 bedId);

private:
    Database& m_db;
    Session& m_session;
};

// ---------------------------------------------------------------------------------------------

struct HistoryCodeEntry {
    qint64 chid = 0;
    QString code;
    QString description;
};

class HistoryCodingService {
public:
    enum class SearchBy { Code, Description };

    HistoryCodingService(Database& db, Session& session) : m_db(db), m_session(session) {}

    static ListQuery listQuery(SearchBy by = SearchBy::Code, const QString& text = {});
    qint64 proposedNumber();
    std::optional<Problem> check(const HistoryCodeEntry& e) const;
    // Another row (not the loaded one) already has this code: the screen asks whether to
    // replace it.
    bool codeInUse(const QString& code, qint64 loadedChid);
    // Writes the entry: over the row that has its code when there is one (the user agreed to
    // replace it), else over the loaded row, else as a new row. e.chid comes back as the row
    // written.
    std::optional<Problem> save(HistoryCodeEntry& e, qint64 loadedChid);

private:
    Database& m_db;
    Session& m_session;
};

} // namespace wdx
