#pragma once

#include "SchemaPart.h"

namespace wdx {
// Staff and their classification, payroll, advances, attendance, holidays and security deposits.
SchemaPart staffSchema();
} // namespace wdx
