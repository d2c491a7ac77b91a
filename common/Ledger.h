#pragma once

#include "Clock.h"
#include "Database.h"
#include "Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

namespace wdx {

struct Session;

// Origin codes of ledger rows: which screen wrote them.
namespace Loc {
inline constexpr int Voucher = 0;
inline constexpr int Bank = 1;
inline constexpr int Expenses = 2;
inline constexpr int LabTests = 3;
inline constexpr int Reception = 4;
inline constexpr int AdmissionCharges = 5;
inline constexpr int AdmissionAdvance = 6;
inline constexpr int LabExtraCharges = 7;
inline constexpr int Purchase = 8;
inline constexpr int SupplierLedger = 9;
inline constexpr int PurchaseReturn = 10;
inline constexpr int Sale = 11;
inline constexpr int SaleReturn = 12;
inline constexpr int SalaryGeneration = 13;
inline constexpr int SalaryPayment = 14;
inline constexpr int StaffAdvance = 15;
inline constexpr int AdvanceRecovered = 16;
} // namespace Loc

// Accounts whose roles are fixed.
namespace Account {
inline constexpr int Capital = 101;
inline constexpr int Suppliers = 104;
inline constexpr int Cash = 107;
inline constexpr int PharmacySales = 108;
inline constexpr int DoctorFee = 113;
inline constexpr int Laboratory = 120;
// Discounts given when an admitted patient's cash is recovered are booked against admission
// charges: no separate discount account is seeded.
inline constexpr int PatientAdmissionCharges = 127;
inline constexpr int Bank = 130;
inline constexpr int BedCharges = 134;
inline constexpr int AdmissionAdvances = 135;
inline constexpr int Purchases = 136;
inline constexpr int SalariesPayable = 137;
inline constexpr int Salaries = 138;
inline constexpr int StaffAdvances = 140;
} // namespace Account

// Cash counters whose collections are counted in sessions.
namespace Counter {
inline constexpr int Reception = 1;
inline constexpr int Admission = 2;
inline constexpr int Laboratory = 3;
inline constexpr int Pharmacy = 4;
} // namespace Counter

// The counter whose session a row of this origin belongs to; 0 for rows outside sessions.
int counterOfLoc(int loc);

// Ledger rows written for a document name it by its RNDT: the origins of each document table.
// Vouchers, bank and supplier payments, expenses and salaries keep no document table of their
// own; their rows are the record.
struct LedgerDocument {
    QList<int> origins;
    QString table;
};
const QList<LedgerDocument>& ledgerDocuments();
// "LOC IN (...)" of one document table's origins, for SQL over AccTransactions.
QString originsCondition(const LedgerDocument& document);

// A ledger entry was refused before anything was written.
class LedgerError : public DbError {
public:
    using DbError::DbError;
};

// One row of an entry: one account, debit or credit.
struct LedgerLine {
    int AccTID = 0;
    int RefID = 0; // the contra account of a pair; 0 for voucher lines
    double DR = 0.0;
    double CR = 0.0;
    QString Description;
    QVariant PerID = 0;
    QVariant RSNO = 0;
    QString TmpRNDT;
    QVariant CSum;
};

// One business entry: its rows share the key, origin, date and patient references.
struct LedgerEntry {
    QString RNDT;
    int LOC = 0;
    QDate TrDate = Clock::today();
    QTime TrTime = Clock::now();
    QString PRNo;
    QVariant PID;
    QList<LedgerLine> lines;

    // A debit on one account and the same credit on the other, each naming the other as RefID.
    void addPair(int debitAccount, int creditAccount, double amount, const QString& debitText,
                 const QString& creditText, const QVariant& perId = 0, const QVariant& rsno = 0,
                 const QString& tmpKey = {});
    void addPair(int debitAccount, int creditAccount, Money amount, const QString& debitText,
                 const QString& creditText, const QVariant& perId = 0, const QVariant& rsno = 0,
                 const QString& tmpKey = {})
    {
        addPair(debitAccount, creditAccount, amount.toDb(), debitText, creditText, perId, rsno,
                tmpKey);
    }
};

// Writes ledger rows. Every posting screen goes through here, inside its own document
// transaction, so an entry is written whole or not at all.
class Ledger {
public:
    Ledger(Database& db, const Session& session) : m_db(db), m_session(session) {}

    // Writes the entry's rows with the open period and, for counter cash, the session open at
    // this moment. Refuses an entry whose debits and credits differ (in whole cents) or that
    // has no rows. Returns the TrIDs written, in line order.
    QList<qint64> post(const LedgerEntry& entry);

    // As post, for an entry of many rows (a salary run over the whole staff): the same checks,
    // period and session, the rows written many to a statement. No TrIDs are read back.
    void postBatch(const LedgerEntry& entry);

    // Sets the amounts of the matching rows to 0 and replaces their description, so that a
    // changed document's earlier rows no longer count. condition uses '?' placeholders.
    int neutralise(const QString& description, const QString& condition,
                   const QVariantList& params);

    // A document saved again: both rows of its existing pair (found by origin, PR number and the
    // two accounts) get the new amount and text, so the entry stays balanced and keeps its key
    // and session. False, and nothing written, when the document has no such pair yet.
    bool restatePair(int loc, const QString& prNo, int debitAccount, int creditAccount,
                     double amount, const QString& description);

    // As above for the pair of one party (PerID) only, so that the pairs other parties hold
    // under the same origin and PR number stay as they are; the rows keep their own texts.
    bool restatePair(int loc, const QString& prNo, qint64 perId, int debitAccount,
                     int creditAccount, double amount);

    // Deletes the rows matching condition ('?' placeholders), in the caller's transaction, when
    // they are whole entries: their debits and credits are equal to the cent. Otherwise throws
    // LedgerError and deletes nothing. Returns the number of rows deleted.
    int remove(const QString& condition, const QVariantList& params);

    // The open accounting period.
    int openPeriod();

    // Rows rebuilt for a document whose rows were lost: written as `userId` in the counter
    // session `sessionId`, dated as the entry says. The balance check holds as in post().
    QList<qint64> postAs(const LedgerEntry& entry, int userId, int sessionId);
    // The missing half of a pair: a row on `accTid` that copies the key, origin, period, dates,
    // references, user and session of the surviving row `trId`. It balances that row, so it
    // is the one row written without a balance check of its own.
    qint64 completePair(qint64 trId, int accTid, int refId, double dr, double cr,
                        const QString& description);

private:
    QList<qint64> write(const LedgerEntry& entry, int period, int userId, int sessionId);
    Database& m_db;
    const Session& m_session;
};

} // namespace wdx
