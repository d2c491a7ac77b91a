#pragma once

#include "Money.h"

#include <QString>

namespace wdx {

class Database;

// What a PR number still owes: the charges (net of their discounts) less the cash received,
// less the discounts given when cash was recovered (the discount of a cash row). Summed in
// cents. The admission desk, its final accounts and accounts tab and the account statement
// all read it here, so they never disagree.
Money patientOwes(Database& db, const QString& prNo);

} // namespace wdx
