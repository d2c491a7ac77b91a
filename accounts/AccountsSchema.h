#pragma once

#include "SchemaPart.h"

namespace wdx {
// Chart of accounts, account sections, sub accounts, general charges, expense heads, banks and
// the statement work tables.
SchemaPart accountsSchema();
} // namespace wdx
