#pragma once

#include "PharmacyPrint.h"
#include "StockDocuments.h"

#include <optional>

namespace wdx {

class Database;

// A saved purchase card (rptPurchase) or return card (rptPurchRet); none when it does not exist.
std::optional<PharmacyPrintout> purchasePrintout(Database& db, PurchaseKind kind, qint64 card);
// A saved issue note, or an issue-return note titled "ISSUE RETURN".
std::optional<PharmacyPrintout> issuePrintout(Database& db, IssueKind kind, qint64 number);
// The supplier's payable rows with the refreshed balance; none for an unknown supplier.
std::optional<PharmacyPrintout> supplierLedgerPrintout(Database& db, int supplier);

} // namespace wdx
