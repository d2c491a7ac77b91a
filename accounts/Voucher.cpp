/*
 * Holds a voucher's lines in memory, checks each line as it is added, totals the lines in whole
 * cents and posts them as one ledger entry. addLine rounds the amounts through Money, applies the
 * line rules and appends the line. save then refuses an unbalanced voucher, an empty voucher or a
 * second save. Otherwise it builds a LedgerEntry under a fresh key, lets the optional BeforePost
 * hook adjust the entry and posts it through Ledger inside one transaction. m_saved, m_savedKey
 * and m_savedIds are set only after the commit, and reset clears them together with the lines.
 */
#include "Voucher.h"

#include "Clock.h"
#include "Database.h"
#include "Format.h"
#include "Ledger.h"
#include "Money.h"
#include "Routines.h"
#include "Session.h"

#include <cmath>

namespace wdx {

namespace {

// Returns a 20-character random key that is unique among the ledger's rows and the given document
// table.
QString freshKey(Database& db, const QString& documents)
{
    return NewRandomKey(db, 20, QStringLiteral("AccTransactions"), documents);
}

} // namespace

// Text that is not a number, as well as infinity or NaN, reads as 0, so a bad box never reaches
// Money as a non-finite value.
double voucherAmount(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

Voucher::Voucher(Database& db, const Session& session, int loc)
    : m_db(db), m_session(session), m_loc(loc)
{}

qint64 Voucher::nextNumber() const
{
    return NextNumber(m_db, QStringLiteral("AccTransactions"), QStringLiteral("TrID"));
}

QString Voucher::proposedKey() const
{
    return freshKey(m_db, m_keyTable);
}

std::optional<Problem> Voucher::addLine(VoucherLine line)
{
    // An account number of 0 or below means no sub-account was chosen. The warning names the
    // "subAccount" box to point the user at.
    if (line.AccTID <= 0)
        return Problem::warning(QStringLiteral("Please select the appropriate account"),
                                QStringLiteral("Software Management System....."),
                                QStringLiteral("subAccount"));
    Money dr, cr;
    // Money::fromDouble throws MoneyError for a value it cannot hold, and that case gets the same
    // message as an invalid amount.
    try {
        dr = Money::fromDouble(line.DR);
        cr = Money::fromDouble(line.CR);
    } catch (const MoneyError&) {
        return Problem::warning(QStringLiteral("Please enter valid values of Debit and Credit"),
                                QStringLiteral("Accounts"), QStringLiteral("debit"));
    }
    // The rounded amounts are written back before the checks, so the zero, sign and both-sides
    // tests and the later totals all see the same values.
    line.DR = dr.toDb();
    line.CR = cr.toDb();
    // A line needs exactly one amount above zero. Two zero amounts or any negative amount is
    // refused.
    if ((dr.isZero() && cr.isZero()) || dr.isNegative() || cr.isNegative())
        return Problem::warning(QStringLiteral("Please enter valid values of Debit and Credit"),
                                QStringLiteral("Accounts"), QStringLiteral("debit"));
    // After the previous check, both amounts non-zero means the same line has both a debit and a
    // credit.
    if (line.DR != 0.0 && line.CR != 0.0)
        return Problem::warning(QStringLiteral("Please enter either in Debit or in Credit"),
                                QStringLiteral("Accounts"), QStringLiteral("debit"));
    if (line.explanation.trimmed().isEmpty())
        line.explanation = QStringLiteral("-");
    line.title = line.title.trimmed();
    m_lines.append(line);
    return std::nullopt;
}

bool Voucher::removeLine(int index)
{
    if (index < 0 || index >= m_lines.size())
        return false;
    m_lines.removeAt(index);
    return true;
}

// Each line's amount is summed as Money rather than as doubles, so equal vouchers compare exactly.
// For example, 100.005 against 100 does not balance.
qint64 Voucher::debitCents() const
{
    Money sum;
    for (const VoucherLine& l : m_lines)
        sum += Money::fromDouble(l.DR);
    return sum.cents();
}

qint64 Voucher::creditCents() const
{
    Money sum;
    for (const VoucherLine& l : m_lines)
        sum += Money::fromDouble(l.CR);
    return sum.cents();
}

std::optional<Problem> Voucher::save()
{
    // A saved voucher keeps its lines. Without this check a second press would post them again
    // under a new key.
    if (m_saved)
        return Problem::critical(
            QStringLiteral("This voucher is saved already. Reset it to write a new one."),
            QStringLiteral("Saved"));
    // The balance is checked before emptiness. An empty voucher totals 0 on both sides, so it
    // passes this check and gets the "No record" message instead.
    if (debitCents() != creditCents())
        return Problem::critical(
            QStringLiteral(
                "Transaction is invalid. Credit is not equal to debit. Please re-check."),
            QStringLiteral("Invalid"), QStringLiteral("explanation"));
    if (m_lines.isEmpty())
        return Problem::critical(QStringLiteral("Please enter some transaction to save."),
                                 QStringLiteral("No record"), QStringLiteral("explanation"));

    // If posting throws, commit is never reached and m_saved stays false, so the lines remain for
    // another try.
    Transaction tx(m_db);
    LedgerEntry entry;
    // The key is drawn now, inside the transaction, and not taken from proposedKey.
    entry.RNDT = freshKey(m_db, m_keyTable);
    entry.LOC = m_loc;
    entry.TrDate = Clock::today();
    entry.TrTime = Clock::now();
    for (const VoucherLine& l : m_lines) {
        LedgerLine row;
        row.AccTID = l.AccTID;
        row.DR = l.DR;
        row.CR = l.CR;
        row.Description = l.explanation;
        row.PerID = l.PerID;
        row.RSNO = l.RSNO;
        row.CSum = l.CSum;
        entry.lines.append(row);
    }
    // The hook sees the finished entry inside the same transaction, so any figure it reads is
    // current when the rows are written.
    if (m_beforePost)
        m_beforePost(m_db, entry);
    const QList<qint64> ids = Ledger(m_db, m_session).post(entry);
    tx.commit();
    // These fields change only after a successful commit.
    m_saved = true;
    m_savedKey = entry.RNDT;
    m_savedIds = ids;
    return std::nullopt;
}

// m_loc, the key table and the hook are kept, so the next voucher posts the same way.
void Voucher::reset()
{
    m_lines.clear();
    m_saved = false;
    m_savedKey.clear();
    m_savedIds.clear();
}

} // namespace wdx
