#pragma once

#include "SchemaPart.h"

namespace wdx {
class Database;
// Test catalogue, lab invoices and results, alerts, images, samples and the lab's scratch lines.
SchemaPart labSchema();
// Older databases: one invoice per registration, under a unique key on Lab.PRNO.
void keyLabInvoicesByRegistration(Database& db);
} // namespace wdx
