#pragma once

#include "SchemaPart.h"

namespace wdx {
// The views of the report and chart screens (no tables of their own).
SchemaPart reportsSchema();
} // namespace wdx
