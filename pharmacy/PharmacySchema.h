#pragma once

#include "SchemaPart.h"

#include <QStringList>

namespace wdx {
// Items and their masters, stock quantities by batch and issue point, and the documents that
// move stock: purchases, purchase returns, issues, issue returns, sales, sale returns and
// consumption, with their scratch lines.
SchemaPart pharmacySchema();

class Database;
// Drops the movement lines' item indexes of older databases; the covering indexes that replace
// them are created with every other missing index.
void coverStockLineIndexes(Database& db);
// The per-key movement totals of an older database, from its lines.
void fillStockTotals(Database& db);
// Sale returns record the invoice they were loaded from (nullable: typed returns have none).
void addSaleReturnInvoice(Database& db);
// Items carry a barcode (level 16): the column and its partial unique index.
void addItemBarcode(Database& db);

// The pharmacy's server views (stock recomputation, invoices, sale and purchase lists).
QStringList pharmacyViews();
} // namespace wdx
