#pragma once

#include "Problem.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>
#include <optional>

namespace wdx {

class Database;
struct LedgerEntry;
struct Session;

// One line of a voucher held on screen: one account, a debit or a credit. The per-line
// references (PerID, RSNO, CSum) let the expenses, supplier and bank vouchers name the sub
// account, bank or supplier a line belongs to.
struct VoucherLine {
    int AccTID = 0;
    QString title;
    QString explanation;
    double DR = 0.0;
    double CR = 0.0;
    QVariant PerID = 0;
    QVariant RSNO = 0;
    QVariant CSum;
};

// A voucher being written: its lines, their totals and the one save that posts them to the
// ledger. The origin code (LOC) tells the ledger which screen wrote the rows.
class Voucher {
public:
    Voucher(Database& db, const Session& session, int loc);

    int loc() const { return m_loc; }

    // The number shown as the next voucher (the next TrID): a proposal, never stored.
    qint64 nextNumber() const;
    // A key for the label; the save takes a fresh one of its own.
    QString proposedKey() const;

    // Checks and appends a line: no account, both amounts 0 or both non-zero are refused. An
    // empty explanation becomes "-"; amounts keep two decimals.
    std::optional<Problem> addLine(VoucherLine line);
    // Removes the line at index (0 = "1."); false when there is none.
    bool removeLine(int index);
    const QList<VoucherLine>& lines() const { return m_lines; }
    // "1.", "2.", ... as the list shows them.
    static QString lineNumber(int index) { return QString::number(index + 1) + QLatin1Char('.'); }

    // Totals recomputed from the lines in whole cents.
    qint64 debitCents() const;
    qint64 creditCents() const;
    double totalDebit() const { return debitCents() / 100.0; }
    double totalCredit() const { return creditCents() / 100.0; }

    // Checks and writes every line as one ledger entry under a fresh key, dated today: all the
    // lines or none. Refused when debit and credit differ, when there are no lines, and after
    // a save until reset(). The voucher keeps its lines after a refusal or an error.
    std::optional<Problem> save();
    bool isSaved() const { return m_saved; }
    // The key and the TrIDs of the last save.
    QString savedKey() const { return m_savedKey; }
    const QList<qint64>& savedIds() const { return m_savedIds; }

    // A new voucher: no lines, save allowed again.
    void reset();

    // Runs inside the save's transaction, after the checks and before the rows are written:
    // figures that must be read fresh (a supplier's balance) are set on the entry's rows here.
    // Keys are unique among the ledger's rows and this document table's (the sale invoices
    // unless told otherwise).
    void setKeyTable(const QString& table) { m_keyTable = table; }

    using BeforePost = std::function<void(Database&, LedgerEntry&)>;
    void setBeforePost(BeforePost beforePost) { m_beforePost = std::move(beforePost); }

private:
    Database& m_db;
    const Session& m_session;
    int m_loc;
    QList<VoucherLine> m_lines;
    bool m_saved = false;
    QString m_savedKey;
    QList<qint64> m_savedIds;
    BeforePost m_beforePost;
    QString m_keyTable = QStringLiteral("InvM");
};

// Parses an amount typed in a debit or credit box ("", "." and junk read 0).
double voucherAmount(const QString& text);

} // namespace wdx
