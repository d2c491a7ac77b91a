/*
 * Builds the SQL for the Generics screen's lists and performs its writes on GenericNames and
 * Stock.GID. Each query method returns a ListQuery (SQL text plus bound parameters) for the screen
 * to run, and an empty query stands for "list nothing". save, remove and allot first check the
 * session's StockRights RA flag. remove repeats deleteRefusal's checks itself, so the item-usage
 * rule holds even if the caller skips deleteRefusal.
 */
#include "Generics.h"

#include "Database.h"
#include "ItemCatalogue.h"
#include "NumberedInsert.h"
#include "Routines.h"
#include "Session.h"

namespace wdx {

namespace {

// The inner joins drop items whose GID or cmp matches no row, so items without a generic name or a
// known company never appear in these searches.
const QString kSearchJoin = QStringLiteral(
    "SELECT Stock.Code, Stock.Name, Stock.GID, GenericNames.GName, Company.Name AS Company"
    " FROM Stock JOIN GenericNames ON GenericNames.GID = Stock.GID"
    " JOIN Company ON Company.ID = Stock.cmp WHERE ");

QString containing(const QString& text)
{
    // Trims before wrapping: " para " becomes "%para%", which LIKE matches anywhere in the value.
    return QStringLiteral("%") + text.trimmed() + QStringLiteral("%");
}

} // namespace

Generics::Generics(Database& db, Session& session) : m_db(db), m_session(session) {}

qint64 Generics::nextGid() const
{
    return NextNumber(m_db, QStringLiteral("GenericNames"), QStringLiteral("GID"));
}

std::optional<Problem> Generics::save(QString& gid, const QString& name)
{
    // The checks run in order, so an empty code is reported before an empty name, and both before
    // the rights check.
    if (gid.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Code Please"), QStringLiteral("Code"),
                                 QStringLiteral("txtGID"));
    if (name.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Name Please"), QStringLiteral("Name"),
                                 QStringLiteral("txtGName"));
    if (!m_session.Rights.has(StockRights, Flag::RA))
        return Problem::permissionDenied();
    try {
        Transaction tx(m_db);
        // A code that is not a number converts to 0.
        const qint64 id = gid.trimmed().toLongLong();
        const bool updated = m_db.exec(QStringLiteral("UPDATE GenericNames SET GName = ?"
                                                      " WHERE GID = ?"),
                                       {name.trimmed(), id})
                                 .numRowsAffected() > 0;
        // No row was updated, so the GID is new. insertWithNumber is given the typed id, and gid
        // receives the number it returns.
        if (!updated)
            gid = QString::number(insertWithNumber(
                m_db, id, QStringLiteral("GenericNames"), QStringLiteral("GID"), [&](qint64 n) {
                    m_db.exec(QStringLiteral("INSERT INTO GenericNames (GID, GName)"
                                             " VALUES (?, ?)"),
                              {n, name.trimmed()});
                }));
        tx.commit();
    } catch (const DbError& e) {
        return Problem::critical(e.text(), QStringLiteral("Error"));
    }
    return std::nullopt;
}

std::optional<Problem> Generics::deleteRefusal(qint64 gid) const
{
    if (!m_session.Rights.has(StockRights, Flag::RA))
        return Problem::permissionDenied();
    // Refuses the delete while any Stock row still refers to this GID.
    if (CountRecords(m_db, QStringLiteral("Stock"), QStringLiteral("GID = ?"), {gid}) > 0)
        return Problem::critical(
            QStringLiteral("Some items are using this generic name. Can not delete this."),
            QStringLiteral("Delete"));
    return std::nullopt;
}

Problem Generics::deleteQuestion()
{
    return Problem::warning(QStringLiteral("Are you sure to delete this generic name?"),
                            QStringLiteral("Delete"));
}

std::optional<Problem> Generics::remove(qint64 gid)
{
    if (auto p = deleteRefusal(gid))
        return p;
    m_db.exec(QStringLiteral("DELETE FROM GenericNames WHERE GID = ?"), {gid});
    return std::nullopt;
}

ListQuery Generics::LoadGridGn(const QString& contains) const
{
    return {QStringLiteral("SELECT GID, GName FROM GenericNames WHERE GName LIKE ?"
                           " ORDER BY GName"),
            {containing(contains)}};
}

std::optional<ListQuery> Generics::ListGenName(const QString& search) const
{
    // One or two characters return nothing, so the drop-down keeps its current entries. For
    // example, "ab" gives none, "abc" lists names containing "abc", and an empty search lists all
    // names.
    if (!search.trimmed().isEmpty() && search.trimmed().size() <= 2)
        return std::nullopt;
    if (!search.trimmed().isEmpty())
        return ListQuery{QStringLiteral("SELECT GID, GName FROM GenericNames WHERE GName LIKE ?"
                                        " ORDER BY GName"),
                         {containing(search)}};
    return ListQuery{QStringLiteral("SELECT GID, GName FROM GenericNames ORDER BY GName"), {}};
}

ListQuery Generics::ListItems(qint64 gid, bool byCode, const QString& search) const
{
    if (search.trimmed().isEmpty())
        return {};
    const QString head = QStringLiteral("SELECT Code, Name, GID FROM Stock"
                                        " WHERE COALESCE(GID, 0) <> ? AND ");
    // By code the match is exact on the trimmed text; by name it is a containing match.
    if (byCode)
        return {head + QStringLiteral("Code = ? ORDER BY Name LIMIT 500"), {gid, search.trimmed()}};
    return {head + QStringLiteral("Name LIKE ? ORDER BY Name LIMIT 500"),
            {gid, containing(search)}};
}

ListQuery Generics::ListItemsShort(qint64 gid) const
{
    return {QStringLiteral("SELECT Code, Name FROM Stock WHERE GID = ? ORDER BY Name"), {gid}};
}

std::optional<Problem> Generics::allot(const QString& code, qint64 gid)
{
    if (!m_session.Rights.has(StockRights, Flag::RA))
        return Problem::permissionDenied();
    m_db.exec(QStringLiteral("UPDATE Stock SET GID = ? WHERE Code = ?"), {gid, code.trimmed()});
    return std::nullopt;
}

ListQuery Generics::itemSearch(bool byCode, const QString& text) const
{
    // A name needs more than two characters.
    if (text.trimmed().isEmpty() || (!byCode && text.trimmed().size() <= 2))
        return {};
    return {
        kSearchJoin +
            (byCode ? QStringLiteral("Stock.Code LIKE ?") : QStringLiteral("Stock.Name LIKE ?")) +
            QStringLiteral(" ORDER BY Stock.Name"),
        {containing(text)}};
}

ListQuery Generics::formulaSearch(const QString& text) const
{
    // There is no minimum length here: an empty text becomes "%%" and lists every item joined to a
    // generic name.
    return {kSearchJoin + QStringLiteral("GenericNames.GName LIKE ? ORDER BY Stock.Name"),
            {containing(text)}};
}

} // namespace wdx
