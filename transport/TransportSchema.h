#pragma once

#include "SchemaPart.h"

namespace wdx {
// Vehicle types, vehicles, routes and emergencies.
SchemaPart transportSchema();
} // namespace wdx
