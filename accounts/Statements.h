#pragma once

namespace wdx {

class Database;

// Rebuilds the work tables of the income statement and the balance sheet from the whole ledger,
// inside the caller's transaction (a savepoint when one is open):
// - incomestmt: one row per revenue (head 4) and expense (head 5) account that has ledger
//   rows, drcr = credits - debits for revenue, debits - credits for expenses;
// - BalanceSheet: one row per asset (head 1) account with its debit balance in dr, one per
//   liability (2) and capital (3) account with its credit balance in cr, and the period's
//   result (revenue - expenses) as a capital row with AccTID 0, so that assets equal
//   liabilities plus capital whenever every posting is balanced.
void BalSheet(Database& db);

} // namespace wdx
