#pragma once

#include "Problem.h"

#include <QString>
#include <optional>

namespace wdx {

class Database;

// The first start against a new database: user 0 has no password yet. The person setting up
// chooses it (it becomes the administrator password of the Administrator screen as well) and
// names the hospital.
struct FirstRunAnswers {
    QString password;
    QString confirm;
    QString hospitalName;
};

namespace FirstRun {

// True while user 0 exists without a password.
bool needed(Database& db);

// Checks of a new administrator password shared by the set-up dialog and wardex-admin.
std::optional<Problem> checkNewPassword(const QString& password, const QString& confirm);

// Sets user 0's password and the administrator password to one hash and the hospital name
// into Info row 1, in one transaction. Refuses when another workstation finished the set-up
// meanwhile.
std::optional<Problem> complete(Database& db, const FirstRunAnswers& answers);

// User 0 and the Administrator screen get the same password (wardex-admin init).
void setAdministratorPasswords(Database& db, const QString& password);

} // namespace FirstRun

} // namespace wdx
