#pragma once

#include "SchemaPart.h"

namespace wdx {
// Patients, registrations, patient accounts, admissions, hospital master data and the
// prescription code lists.
SchemaPart patientsSchema();

class Database;
// Brings an older database's registrations under a key to their department, as new databases
// declare it: a department that registrations name cannot be deleted, even by a delete racing
// a registration's save.
void keyRegistrationDepartments(Database& db);
} // namespace wdx
