#pragma once

#include "ListQuery.h"
#include "Problem.h"

#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// Generic names (product formulae) and their allotment to items, behind the "Generics" screen.
class Generics {
public:
    Generics(Database& db, Session& session);

    qint64 nextGid() const;
    // "Save": the GID typed (proposed) and the name; a new GID taken meanwhile moves to the next
    // free one. gid holds the stored GID.
    std::optional<Problem> save(QString& gid, const QString& name);
    std::optional<Problem> deleteRefusal(qint64 gid) const;
    static Problem deleteQuestion();
    std::optional<Problem> remove(qint64 gid);

    // Grid of generic names containing the text, by name (LoadGridGn); the drop-down's names
    // (ListGenName), refilled from "Search:" only with more than two characters.
    ListQuery LoadGridGn(const QString& contains) const;
    // None while one or two characters are typed: the drop-down keeps what it lists.
    std::optional<ListQuery> ListGenName(const QString& search = {}) const;
    // Up to 500 items without the generic, by code (exact) or name (containing); an empty
    // search lists nothing (the query is then empty).
    ListQuery ListItems(qint64 gid, bool byCode, const QString& search) const;
    ListQuery ListItemsShort(qint64 gid) const;
    std::optional<Problem> allot(const QString& code, qint64 gid);

    // "Search" page: items with their generic and maker, by code or by a name of more than
    // two characters; and all items of generic names containing the text.
    ListQuery itemSearch(bool byCode, const QString& text) const;
    ListQuery formulaSearch(const QString& text) const;

private:
    Database& m_db;
    Session& m_session;
};

} // namespace wdx
