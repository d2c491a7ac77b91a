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

// How much a posting run examines. A full run does every step over every document; an
// incremental one skips the orphan batches and examines the purchase cards, issue notes and
// sale invoices numbered above the watermark less 1,000 (PostingMark), so that a save numbered
// earlier but committed after the last run is still seen. Both then set the watermark to the
// newest number of each kind.
enum class PostingScope { Full, Incremental };

// How many of the newest numbers of each kind an incremental run examines again.
inline constexpr qint64 PostingOverlap = 1000;

// Repairs what a workstation that stopped half-way through a save can leave behind: lines that
// reached only their second copy, batch rows never made or belonging to nothing, and sale
// invoices whose ledger rows are missing or one-sided. One transaction: a failure leaves
// everything as it was and is thrown to the caller; a second run right after finds nothing.
PostingReport PostRecords(Database& db, const Session& session,
                          PostingScope scope = PostingScope::Full);

} // namespace wdx
