#pragma once

#include <QString>
#include <QStringList>

namespace wdx {

class Database;
struct Session;

// What one posting run put back, step by step.
struct PostingReport {
    int orphanBatches = 0; // point batches of no purchase removed
    int purchaseLines = 0; // purchase lines restored from their second copy
    int issueLines = 0;    // issue lines restored from their second copy
    int storeBatches = 0;  // store batches made for purchased batches
    int pointBatches = 0;  // point batches made for issued batches
    int ledgerPairs = 0;   // sale invoices given both ledger rows
    int ledgerHalves = 0;  // sale invoices given their missing ledger row
    // Issue lines left in their copy because the store does not hold what they take
    // ("note N line M (code, batch L)").
    QStringList heldIssueLines;

    int total() const;
    // One line per step, for the administration tool.
    QString summary() const;
};

// Repairs what a workstation that stopped half-way through a save can leave behind: lines that
// reached only their second copy, batch rows never made or belonging to nothing, and sale
// invoices whose ledger rows are missing or one-sided. One transaction: a failure leaves
// everything as it was and is thrown to the caller; a second run right after finds nothing.
PostingReport PostRecords(Database& db, const Session& session);

} // namespace wdx
