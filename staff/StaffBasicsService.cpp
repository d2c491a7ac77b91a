/*
 * Stores the four staff lookup lists. Every save validates its fields, updates the loaded id if
 * one is given and the update changes a row, and otherwise inserts under the next number. Deletion
 * is refused while any staff record uses the value directly or through a type or designation under
 * it. gridSql and printSql give each page's list query. The screen reads the grid query by column
 * position. kTables and the inUse conditions are indexed by Page, so their order must follow the
 * page order.
 */
#include "StaffBasicsService.h"

#include "Database.h"
#include "NumberedInsert.h"
#include "Routines.h"

#include <QSqlQuery>

namespace wdx {

namespace {

struct PageTable {
    const char* table;
    const char* id;
};
// Indexed by Page: categories, duty types, staff types, designations.
const PageTable kTables[] = {
    {"StaffCateg", "CID"},
    {"DutyType", "DtyID"},
    {"StaffType", "TypID"},
    {"Designations", "DgID"},
};

bool updated(QSqlQuery& q)
{
    // A row counts as saved only if the update changed at least one row.
    return q.numRowsAffected() > 0;
}

} // namespace

qint64 StaffBasicsService::proposedId(Page page)
{
    return NextNumber(m_db, QLatin1String(kTables[page].table), QLatin1String(kTables[page].id));
}

qint64 StaffBasicsService::insertWithNextId(const QString& table, const QString& idColumn,
                                            const QString& columns, const QVariantList& values)
{
    QString marks;
    // One extra mark per value, after the id's own mark. For example, {cid, name} produces "values
    // (?, ?, ?)".
    for (int i = 0; i < values.size(); ++i)
        marks += QStringLiteral(", ?");
    const QString sql = QStringLiteral("insert into ") + table + QStringLiteral(" (") + idColumn +
                        QStringLiteral(", ") + columns + QStringLiteral(") values (?") + marks +
                        QStringLiteral(")");
    // insertWithNextNumber supplies the id. The id is bound first, followed by the values in
    // column order.
    return insertWithNextNumber(m_db, table, idColumn, [&](qint64 id) {
        QVariantList params{id};
        params += values;
        m_db.exec(sql, params);
    });
}

std::optional<Problem> StaffBasicsService::saveCategory(qint64& loadedId, const QString& name)
{
    if (name.trimmed().isEmpty())
        return Problem::warning(QStringLiteral("Enter Staff Category Name Please."),
                                QStringLiteral("Staff Categ"), QStringLiteral("CategName"));
    // An update that changes no row, for example because the id no longer exists, falls through to
    // an insert, and loadedId then takes the new id.
    if (loadedId > 0) {
        QSqlQuery q = m_db.exec(QStringLiteral("update StaffCateg set CategName = ? where CID = ?"),
                                {name.trimmed(), loadedId});
        if (updated(q))
            return std::nullopt;
    }
    loadedId = insertWithNextId(QStringLiteral("StaffCateg"), QStringLiteral("CID"),
                                QStringLiteral("CategName"), {name.trimmed()});
    return std::nullopt;
}

std::optional<Problem> StaffBasicsService::saveDutyType(qint64& loadedId, const QString& name)
{
    if (name.trimmed().isEmpty())
        return Problem::warning(QStringLiteral("Enter Staff Duty Type Name Please."),
                                QStringLiteral("Staff Duty Type"), QStringLiteral("DutyName"));
    if (loadedId > 0) {
        QSqlQuery q = m_db.exec(QStringLiteral("update DutyType set DutyName = ? where DtyID = ?"),
                                {name.trimmed(), loadedId});
        if (updated(q))
            return std::nullopt;
    }
    loadedId = insertWithNextId(QStringLiteral("DutyType"), QStringLiteral("DtyID"),
                                QStringLiteral("DutyName"), {name.trimmed()});
    return std::nullopt;
}

std::optional<Problem> StaffBasicsService::saveStaffType(qint64& loadedId, qint64 cid,
                                                         const QString& name)
{
    if (name.trimmed().isEmpty())
        return Problem::warning(QStringLiteral("Enter Staff Staff Type Name Please."),
                                QStringLiteral("Staff Type"), QStringLiteral("TypeName"));
    // The category is checked after the name. Its problem names the TypeCategory field, not one of
    // the fields the screen redirects on.
    if (cid <= 0)
        return Problem::critical(
            QStringLiteral("Please enter staff category first to save any staff type."),
            QStringLiteral("Category?"), QStringLiteral("TypeCategory"));
    if (loadedId > 0) {
        QSqlQuery q =
            m_db.exec(QStringLiteral("update StaffType set CID = ?, TypeName = ? where TypID = ?"),
                      {cid, name.trimmed(), loadedId});
        if (updated(q))
            return std::nullopt;
    }
    loadedId = insertWithNextId(QStringLiteral("StaffType"), QStringLiteral("TypID"),
                                QStringLiteral("CID, TypeName"), {cid, name.trimmed()});
    return std::nullopt;
}

std::optional<Problem> StaffBasicsService::saveDesignation(qint64& loadedId, qint64 cid,
                                                           qint64 typId, const QString& name)
{
    // The category is checked before the type, and both before the name. The DesigCategory and
    // DesigType field names tell the screen which page to open.
    if (cid <= 0)
        return Problem::critical(
            QStringLiteral("Please enter staff category first to save any designation."),
            QStringLiteral("Category?"), QStringLiteral("DesigCategory"));
    if (typId <= 0)
        return Problem::critical(
            QStringLiteral("Please enter staff type first to save any designation."),
            QStringLiteral("CatStaff Type?"), QStringLiteral("DesigType"));
    if (name.trimmed().isEmpty())
        return Problem::warning(QStringLiteral("Enter Staff Designation Name Please."),
                                QStringLiteral("Staff Designation"), QStringLiteral("Designation"));
    // A designation is found by its own id: moving it to another category or type updates it.
    if (loadedId > 0) {
        QSqlQuery q = m_db.exec(QStringLiteral("update Designations set CID = ?, TypID = ?,"
                                               " Designation = ? where DgID = ?"),
                                {cid, typId, name.trimmed(), loadedId});
        if (updated(q))
            return std::nullopt;
    }
    loadedId =
        insertWithNextId(QStringLiteral("Designations"), QStringLiteral("DgID"),
                         QStringLiteral("CID, TypID, Designation"), {cid, typId, name.trimmed()});
    return std::nullopt;
}

std::optional<Problem> StaffBasicsService::remove(Page page, qint64 id)
{
    // Employees using the value directly or through a type or designation under it.
    static const char* const inUse[] = {
        "CID = ? or TypID in (select TypID from StaffType where CID = ?)"
        " or DgID in (select DgID from Designations where CID = ?)",
        "DtyID = ?",
        "TypID = ? or DgID in (select DgID from Designations where TypID = ?)",
        "DgID = ?",
    };
    const QString condition = QLatin1String(inUse[page]);
    // Every placeholder is bound to the same id. The category condition has three, so it gets {id,
    // id, id}.
    const QVariantList params(condition.count(QLatin1Char('?')), id);
    // The usage check and the delete run inside one transaction. The commit happens only after the
    // delete, so returning with a problem skips it.
    Transaction tx(m_db);
    if (CountRecords(m_db, QStringLiteral("Staff"), condition, params) > 0)
        return Problem::warning(QStringLiteral("This value is used by employees and can not be "
                                               "deleted."),
                                QStringLiteral("Delete"));
    m_db.exec(QStringLiteral("delete from ") + QLatin1String(kTables[page].table) +
                  QStringLiteral(" where ") + QLatin1String(kTables[page].id) +
                  QStringLiteral(" = ?"),
              {id});
    tx.commit();
    return std::nullopt;
}

QString StaffBasicsService::gridSql(Page page)
{
    switch (page) {
    case Categories:
        return QStringLiteral("Select CID, CategName from StaffCateg order by CID");
    case DutyTypes:
        return QStringLiteral("Select DtyID, DutyName from DutyType order by DtyID");
    case StaffTypes:
        return QStringLiteral("SELECT StaffType.TypID, StaffType.TypeName, StaffCateg.CID,"
                              " StaffCateg.CategName FROM StaffCateg INNER JOIN StaffType"
                              " ON StaffCateg.CID = StaffType.CID order by TypID");
    case Designations:
        break;
    }
    // The designation grid lists only designations whose category and type both exist and match,
    // because of the inner joins. Its columns are id, name, category id, category name, type id
    // and type name.
    return QStringLiteral("SELECT Designations.DgID, Designations.Designation, StaffCateg.CID,"
                          " StaffCateg.CategName, StaffType.TypID, StaffType.TypeName"
                          " FROM StaffCateg INNER JOIN StaffType ON StaffCateg.CID = StaffType.CID"
                          " INNER JOIN Designations ON StaffCateg.CID = Designations.CID"
                          " AND StaffType.TypID = Designations.TypID order by DgID");
}

QString StaffBasicsService::printSql(Page page)
{
    switch (page) {
    case Categories:
        return QStringLiteral("Select CID, CategName from StaffCateg order by CID");
    case DutyTypes:
        return QStringLiteral("Select DtyID, DutyName from DutyType order by DtyID");
    case StaffTypes:
        return QStringLiteral("SELECT StaffType.TypID, StaffType.TypeName, StaffCateg.CategName"
                              " FROM StaffCateg INNER JOIN StaffType"
                              " ON StaffCateg.CID = StaffType.CID order by StaffType.TypID");
    case Designations:
        break;
    }
    // The printed lists show names only: staff types omit the category id, and designations omit
    // both the category and type ids.
    return QStringLiteral("SELECT Designations.DgID, Designations.Designation, StaffType.TypeName,"
                          " StaffCateg.CategName FROM StaffCateg INNER JOIN StaffType"
                          " ON StaffCateg.CID = StaffType.CID INNER JOIN Designations"
                          " ON StaffCateg.CID = Designations.CID"
                          " AND StaffType.TypID = Designations.TypID order by DgID");
}

} // namespace wdx
