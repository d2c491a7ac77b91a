#pragma once

#include "Problem.h"

#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// The four classification lists of staff: categories, duty types, staff types (within a
// category) and designations (within a category and type). Ids are the highest + 1, taken in
// the save transaction; a value loaded from the grid is updated, never added again.
class StaffBasicsService {
public:
    enum Page { Categories = 0, DutyTypes = 1, StaffTypes = 2, Designations = 3 };

    StaffBasicsService(Database& db, Session& session) : m_db(db), m_session(session) {}

    qint64 proposedId(Page page);

    // loadedId is the row double-clicked in the grid, 0 for a new value; on success it holds
    // the saved row's id.
    std::optional<Problem> saveCategory(qint64& loadedId, const QString& name);
    std::optional<Problem> saveDutyType(qint64& loadedId, const QString& name);
    std::optional<Problem> saveStaffType(qint64& loadedId, qint64 cid, const QString& name);
    std::optional<Problem> saveDesignation(qint64& loadedId, qint64 cid, qint64 typId,
                                           const QString& name);

    // Refused while an employee still uses the value (or, for a category or type, any type or
    // designation under it).
    std::optional<Problem> remove(Page page, qint64 id);

    static QString gridSql(Page page);
    // The list printed for the page: query, title, column headings.
    static QString printSql(Page page);

private:
    qint64 insertWithNextId(const QString& table, const QString& idColumn, const QString& columns,
                            const QVariantList& values);

    Database& m_db;
    Session& m_session;
};

} // namespace wdx
