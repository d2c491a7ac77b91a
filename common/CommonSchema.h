#pragma once

#include "SchemaPart.h"

namespace wdx {
// Configuration rows, ledger, accounting periods and cash sessions.
SchemaPart commonSchema();
} // namespace wdx
