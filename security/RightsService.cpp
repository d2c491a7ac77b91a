/*
 * Reads and writes UsrRight, which holds one row per user and section with a column for each flag,
 * and turns rights into menu states. ADDRights makes sure every section row exists, because
 * writeFlags and saveRights update rows by UID and Sect and change nothing where a row is missing.
 * Column lists come from RightsTable::flagName in Flag order, so selected values and bound
 * parameters line up by position.
 */
#include "RightsService.h"

#include "Database.h"
#include "RightsLayout.h"
#include "Routines.h"
#include "Session.h"

#include <QSqlQuery>
#include <QStringList>

namespace wdx {

namespace {

// Flag columns as "name, name, ..." in Flag order from 0 to FlagCount - 1. Sect is column 0, so
// loadRights reads flag f at column f + 1.
QString flagColumns()
{
    QStringList names;
    for (int f = 0; f < FlagCount; ++f)
        names.append(RightsTable::flagName(static_cast<Flag>(f)));
    return names.join(QStringLiteral(", "));
}

// One "column = ?" per flag, in the order given. The caller binds values in the same order, then
// uid and sect for the where clause.
QString flagAssignments(const QList<Flag>& flags)
{
    QStringList parts;
    for (Flag f : flags)
        parts.append(RightsTable::flagName(f) + QStringLiteral(" = ?"));
    return parts.join(QStringLiteral(", "));
}

} // namespace

namespace RightsService {

RightsTable loadRights(Database& db, int uid)
{
    RightsTable t;
    QSqlQuery q = db.exec(QStringLiteral("select Sect, ") + flagColumns() +
                              QStringLiteral(" from UsrRight where UID = ? order by Sect"),
                          {uid});
    // A section with no row is never set, so it reads as no right.
    while (q.next()) {
        const int sect = q.value(0).toInt();
        // Any non-zero value counts as set (older data stored -1).
        for (int f = 0; f < FlagCount; ++f)
            t.set(sect, static_cast<Flag>(f), q.value(f + 1).toInt() != 0);
    }
    return t;
}

void UserRights(Database& db, Session& session, int uid)
{
    session.Rights = loadRights(db, uid);
}

void ADDRights(Database& db, int uid)
{
    // One 0 per flag column, following the two placeholders for UID and Sect.
    QString zeros;
    for (int f = 0; f < FlagCount; ++f)
        zeros += QStringLiteral(", 0");
    // Two administrators loading the same user at once must not clash on the key.
    const QString sql = QStringLiteral("insert into UsrRight (UID, Sect, ") + flagColumns() +
                        QStringLiteral(") values (?, ?") + zeros +
                        QStringLiteral(") on conflict (UID, Sect) do nothing");
    // One insert per section from 1 to SectionCount. An existing row is left as it is, so a
    // repeated call only fills gaps.
    for (int sect = 1; sect <= SectionCount; ++sect)
        db.exec(sql, {uid, sect});
}

void writeFlags(Database& db, int uid, const RightsTable& rights)
{
    QList<Flag> all;
    for (int f = 0; f < FlagCount; ++f)
        all.append(static_cast<Flag>(f));
    const QString sql = QStringLiteral("update UsrRight set ") + flagAssignments(all) +
                        QStringLiteral(" where UID = ? and Sect = ?");
    for (int sect = 1; sect <= SectionCount; ++sect) {
        QVariantList params;
        for (Flag f : all)
            params.append(rights.has(sect, f) ? 1 : 0);
        params << uid << sect;
        db.exec(sql, params);
    }
}

UserRightsForm USRLoad(Database& db, int uid)
{
    ADDRights(db, uid);
    UserRightsForm form;
    form.rights = loadRights(db, uid);
    form.seePat = LookupValue(db, QStringLiteral("Users"), QStringLiteral("SeePat"),
                              QStringLiteral("UID = ?"), {uid})
                      .toString();
    return form;
}

std::optional<Problem> saveRights(Database& db, int uid, const UserRightsForm& form)
{
    // Checked before any row is created for the uid; the problem sends the screen to the user box.
    if (!RecordExists(db, QStringLiteral("Users"), QStringLiteral("UID"), QStringLiteral("UID = ?"),
                      {uid}))
        return Problem::critical(QStringLiteral("Select a user please."), QStringLiteral("Rights"),
                                 QStringLiteral("cmbUser"));
    Transaction tx(db);
    ADDRights(db, uid);
    for (const RightsSection& s : rightsSections()) {
        // For example, with section 8's view box off, Rvw, RSav, RRPt and RA are all written as 0
        // even if boxes are ticked. Flags that belong to no box of the section are left out of the
        // statement and keep their stored values.
        const bool view = form.rights.has(s.sect, Flag::Rvw);
        QList<Flag> flags{Flag::Rvw};
        QVariantList params{view ? 1 : 0};
        for (const RightsBox& b : s.boxes) {
            flags.append(b.flag);
            params.append(view && form.rights.has(s.sect, b.flag) ? 1 : 0);
        }
        params << uid << s.sect;
        db.exec(QStringLiteral("update UsrRight set ") + flagAssignments(flags) +
                    QStringLiteral(" where UID = ? and Sect = ?"),
                params);
        // SeePat is written while section 4 is handled, inside the same transaction.
        if (s.sect == 4)
            db.exec(QStringLiteral("update Users set SeePat = ? where UID = ?"),
                    {form.seePat, uid});
    }
    // Reached only after every update has run.
    tx.commit();
    return std::nullopt;
}

} // namespace RightsService

MenuState LockMenus()
{
    MenuState m;
    // Each of these eight top menus is disabled. The keys are used as written, "Mian" included.
    for (const char* menu :
         {"Mian", "Patient", "Staff", "Accounts", "Laboratory", "Pharmacy", "Reports", "Database"})
        m.enabled.insert(QString::fromLatin1(menu), false);
    m.toolbar = false;
    return m;
}

MenuState ApplyMenuRights(const RightsTable& r)
{
    auto view = [&r](int sect) { return r.has(sect, Flag::Rvw); };
    MenuState m;
    // Mian and Database are enabled for every user who logs in; the other top menus follow view
    // flags. For example, a user who can view only section 3 gets Patient, but not Staff, Accounts
    // or Laboratory. Items such as Options depend on single flags of section 12, not on its view
    // flag.
    m.enabled.insert(QStringLiteral("Mian"), true);
    m.enabled.insert(QStringLiteral("Database"), true);
    m.enabled.insert(QStringLiteral("Patient"), view(2) || view(3) || view(4));
    m.enabled.insert(QStringLiteral("Staff"), view(9));
    m.enabled.insert(QStringLiteral("Accounts"), view(1));
    m.enabled.insert(QStringLiteral("Laboratory"), view(5) || view(6));
    m.enabled.insert(QStringLiteral("Pharmacy"), view(7));
    m.enabled.insert(QStringLiteral("Reports"), view(12));
    m.enabled.insert(QStringLiteral("Hospital Information"), r.has(12, Flag::RA));
    m.enabled.insert(QStringLiteral("Options"), r.has(12, Flag::RB));
    m.enabled.insert(QStringLiteral("Printer Queue"), r.has(12, Flag::RC));
    m.enabled.insert(QStringLiteral("Consultant/Treatment"), view(4));
    m.enabled.insert(QStringLiteral("Management Section"), r.has(12, Flag::RH));
    m.toolbar = true;
    return m;
}

} // namespace wdx
