#pragma once

#include "SchemaPart.h"

namespace wdx {
// Patients, registrations, patient accounts, admissions, hospital master data and the
// prescription code lists.
SchemaPart patientsSchema();
} // namespace wdx
