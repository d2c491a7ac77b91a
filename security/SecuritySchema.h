#pragma once

#include "SchemaPart.h"

namespace wdx {

// Users and their rights: Users, UsrRight, and the administrator account of a new database.
SchemaPart securitySchema();

} // namespace wdx
