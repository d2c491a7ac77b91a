#pragma once

#include "SchemaPart.h"

#include <QStringList>

namespace wdx {
// Items and their masters, stock quantities by batch and issue point, and the documents that
// move stock: purchases, purchase returns, issues, issue returns, sales, sale returns and
// consumption, with their scratch lines.
SchemaPart pharmacySchema();

// The pharmacy's server views (stock recomputation, invoices, sale and purchase lists).
QStringList pharmacyViews();
} // namespace wdx
