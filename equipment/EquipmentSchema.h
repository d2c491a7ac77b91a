#pragma once

#include "SchemaPart.h"

namespace wdx {
// Equipment, sections and the four voucher tables of the equipment store.
SchemaPart equipmentSchema();
} // namespace wdx
