#pragma once

#include "SchemaPart.h"

namespace wdx {
// Test catalogue, lab invoices and results, alerts, images, samples and the lab's scratch lines.
SchemaPart labSchema();
} // namespace wdx
