#pragma once

#include "Problem.h"
#include "Rights.h"

#include <QMap>
#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// A user's rights as the "User Rights" page edits them.
struct UserRightsForm {
    RightsTable rights;
    QString seePat; // text of the "See Patient of " entry (section 4)
};

namespace RightsService {

// The rights of a user, by section number; a missing section row means no right in it.
RightsTable loadRights(Database& db, int uid);
// Loads the rights of the user who logs in into the session (login screens' UserRights).
void UserRights(Database& db, Session& session, int uid);
// Adds the all-zero row of every section the user has none of (ADDRights).
void ADDRights(Database& db, int uid);
// Writes all nineteen flags of every section (rows must exist).
void writeFlags(Database& db, int uid, const RightsTable& rights);

// USRLoad: creates missing rows, then gives the flags and the user's SeePat.
UserRightsForm USRLoad(Database& db, int uid);

// "Save" of the rights page: the view flag and the flags of each section's boxes. A section
// whose view box is off keeps none of its detailed flags. Section 4 also writes SeePat.
// One transaction.
std::optional<Problem> saveRights(Database& db, int uid, const UserRightsForm& form);

} // namespace RightsService

// Which top menus and menu items are enabled, by caption; the main window applies it.
struct MenuState {
    QMap<QString, bool> enabled;
    bool toolbar = false;
};

// Main window load and log off: every top menu and the toolbar disabled.
MenuState LockMenus();
// After a successful login: menus from the user's rights.
MenuState ApplyMenuRights(const RightsTable& rights);

} // namespace wdx
