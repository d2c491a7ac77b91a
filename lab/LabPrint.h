#pragma once

#include "ReceptionPrint.h"

#include <QList>
#include <QStringList>

namespace wdx {

class Database;
struct Session;

// " and <column> in (?, ...)" for the chosen lines, their values appended to params; empty when
// no line is chosen (then every line counts).
QString chosenLines(const QString& column, const QVariantList& values, QVariantList& params);

// The laboratory's receipts, ready for ShowReport; none when there is nothing to print.
// The test slip (rptRecTherm, 80 mm) of an invoice: every test, or the lines with these numbers.
std::optional<ReceptionPrintout> testSlip(Database& db, const Session& session, qint64 invoice,
                                          const QList<int>& lineNumbers, const QString& bedText);
// The special slip (rptSplDg, "Process Required") of a registration: every process, or the lines
// with these keys.
std::optional<ReceptionPrintout> specialSlip(Database& db, const Session& session,
                                             const QString& prNo, const QStringList& keys,
                                             const QString& bedText);

// Direct printing of the two slips (DefOptions rows 5 to 8): copies when the slip goes straight
// to the printer, 0 when it is previewed.
int testSlipDirectCopies(Database& db, Session& session);
int specialSlipDirectCopies(Database& db, Session& session);

} // namespace wdx
