#pragma once

#include <QString>

namespace wdx {

class Database;

// Per month, place, account, details and consultant, the count and sum received of the patient
// account rows (and of those with something received), kept by triggers on PAccount in the
// transaction that writes the rows, so that a summary over years and the monthly charts read a
// few thousand rows a month instead of every account row. Mon is the first day of the month
// (1900-01-01 for rows without a date); a missing detail is '' and a missing consultant 0.
QString accountMonthTotalsTable();
// The triggers, made again each time so that a database brought forward gets their present form.
void createAccountMonthTotalsTriggers(Database& db);
// Bulk loads write their rows without the triggers, then rebuild the totals and make them again.
void dropAccountMonthTotalsTriggers(Database& db);
// Sets every total from the account rows.
void rebuildAccountMonthTotals(Database& db);

} // namespace wdx
