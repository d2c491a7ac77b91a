#pragma once

#include "PharmacyPrint.h"
#include "SaleDesk.h"

#include <optional>

class QWidget;

namespace wdx {

class Database;
struct Session;

// The thermal invoice of a saved sale (rptInvTherm1) or return (rptInvThermSR); none when the
// number does not exist. Only reads: printing never changes the saved document.
std::optional<PharmacyPrintout> saleInvoicePrintout(Database& db, const Session& session,
                                                    SaleKind kind, qint64 number);

// PrintSaleInvoice / PrintReturnInvoice: the preview, or, when the options say so, the copies
// printed directly on the user's printer. False when nothing could be shown.
bool printSaleDocument(QWidget* screen, Database& db, const Session& session, SaleKind kind,
                       qint64 number);

} // namespace wdx
