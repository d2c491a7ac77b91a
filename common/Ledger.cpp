/*
 * Writes double-entry rows into AccTransactions and keeps each posted entry balanced to the cent.
 * Callers build a LedgerEntry with addPair or their own lines. post, postAs and postBatch check
 * the balance in Money, then read the open period inside one Transaction and insert the rows; post
 * and postBatch also read the counter's open cash session through counterOfLoc. restatePair
 * rewrites an existing pair's amounts in place, remove deletes rows only when they balance, and
 * neutralise zeroes rows.
 */
#include "Ledger.h"

#include "AccountSessions.h"
#include "Clock.h"
#include "Dialect.h"
#include "Format.h"
#include "Money.h"
#include "Session.h"

#include <QSqlQuery>
#include <algorithm>

namespace wdx {

int counterOfLoc(int loc)
{
    // Both admission origins share the Admission counter and both sale origins the Pharmacy
    // counter. Purchases, vouchers, salaries and the other origins fall to 0, so post writes SnID
    // 0 for them.
    switch (loc) {
    case Loc::Reception:
        return Counter::Reception;
    case Loc::AdmissionCharges:
    case Loc::AdmissionAdvance:
        return Counter::Admission;
    case Loc::LabTests:
    case Loc::LabExtraCharges:
        return Counter::Laboratory;
    case Loc::Sale:
    case Loc::SaleReturn:
        return Counter::Pharmacy;
    default:
        return 0;
    }
}

const QList<LedgerDocument>& ledgerDocuments()
{
    // A patient's charges (registration, admission, laboratory) are rows of PAccount; the
    // pharmacy's documents are their headers.
    static const QList<LedgerDocument> documents = {
        {{Loc::LabTests, Loc::Reception, Loc::AdmissionCharges, Loc::AdmissionAdvance,
          Loc::LabExtraCharges},
         QStringLiteral("PAccount")},
        {{Loc::Purchase}, QStringLiteral("PurchM")},
        {{Loc::PurchaseReturn}, QStringLiteral("PRetM")},
        {{Loc::Sale}, QStringLiteral("InvM")},
        {{Loc::SaleReturn}, QStringLiteral("InvR")},
    };
    // The static list is built on the first call, and the returned reference stays valid for the
    // rest of the program.
    return documents;
}

QString originsCondition(const LedgerDocument& document)
{
    QStringList codes;
    for (int loc : document.origins)
        codes.append(QString::number(loc));
    // For the PAccount document this gives "LOC IN (3,4,5,6,7)", in the order the origins are
    // listed.
    return QStringLiteral("LOC IN (") + codes.join(QLatin1Char(',')) + QLatin1Char(')');
}

void LedgerEntry::addPair(int debitAccount, int creditAccount, double amount,
                          const QString& debitText, const QString& creditText,
                          const QVariant& perId, const QVariant& rsno, const QString& tmpKey)
{
    LedgerLine debit;
    debit.AccTID = debitAccount;
    debit.RefID = creditAccount;
    debit.DR = amount;
    debit.Description = debitText;
    debit.PerID = perId;
    debit.RSNO = rsno;
    debit.TmpRNDT = tmpKey;
    // The credit row starts as a copy of the debit, so both rows share PerID, RSNO and TmpRNDT;
    // only the accounts, the amounts and the text differ. The debit is appended first.
    LedgerLine credit = debit;
    credit.AccTID = creditAccount;
    credit.RefID = debitAccount;
    credit.DR = 0.0;
    credit.CR = amount;
    credit.Description = creditText;
    lines.append(debit);
    lines.append(credit);
}

namespace {

// A row's amount in cents; an amount that is no money refuses the entry.
Money amountOf(double value)
{
    // Turning MoneyError into LedgerError lets posting code catch one error type; NaN, infinite or
    // over-limit amounts end up here.
    try {
        return Money::fromDouble(value);
    } catch (const MoneyError&) {
        throw LedgerError(QStringLiteral("A ledger row's amount is not a number."));
    }
}

double stored(double value)
{
    // The amount written is the cent-rounded value: 10.005 is read as the decimal 10.005 and
    // becomes 1001 cents.
    return amountOf(value).toDb();
}

// The open session of a counter, read so that a closing on another workstation is either
// waited for or already visible. A counter with no session gets its first one.
int openSessionForPosting(Database& db, int counter, int userId)
{
    const QString sql = QStringLiteral("select SNID from AccSessions where SecID = ? and Act = 1") +
                        db.dialect().forShare();
    // Up to five reads. For a counter that never had a session, attempt 0 reads nothing, attempt 1
    // reads nothing and inserts session 1, and attempt 2 reads it. If no read finds an open
    // session, the entry is refused.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QVariant id = db.scalar(sql, {counter});
        if (id.isValid())
            return id.toInt();
        // The row locked above may have been closed meanwhile; its successor is visible to the
        // next statement. Only a counter that never had a session gets here twice.
        if (attempt == 1) {
            Transaction sp(db);
            try {
                db.exec(QStringLiteral("insert into AccSessions (SNID, SecID, SecName, StDate, "
                                       "StTime, UID, Act) values (1, ?, ?, ?, ?, ?, 1)"),
                        {counter, AccountSessions::sectionName(counter, true), Clock::today(),
                         Clock::now().toString(QStringLiteral("HH:mm:ss")), userId});
                sp.commit();
            } catch (const DbError& e) {
                // A unique violation means the row already exists, so it is ignored and the next
                // attempt reads that row.
                if (!e.isUniqueViolation())
                    throw;
            }
        }
    }
    throw LedgerError(QStringLiteral("There is no open cash session for this counter."));
}

// An element of a PostgreSQL array literal: NULL, a number, or a quoted text.
QString arrayNumber(const QVariant& v)
{
    return v.isNull() || !v.isValid() ? QStringLiteral("NULL")
                                      : QString::number(v.toDouble(), 'g', 17);
}

QString arrayInteger(const QVariant& v)
{
    return v.isNull() || !v.isValid() ? QStringLiteral("NULL") : QString::number(v.toLongLong());
}

QString arrayText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("NULL");
    QString t = v.toString();
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    t.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

} // namespace

int Ledger::openPeriod()
{
    // With more than one open period, the highest ACC_PID wins.
    const QVariant id = m_db.scalar(QStringLiteral("select ACC_PID from AccPeriod where Stat = 1 "
                                                   "order by ACC_PID desc LIMIT 1"));
    if (!id.isValid())
        throw LedgerError(QStringLiteral("There is no open accounting period."));
    return id.toInt();
}

namespace {

void checkBalance(const LedgerEntry& entry)
{
    if (entry.lines.isEmpty())
        throw LedgerError(QStringLiteral("A ledger entry needs at least one row."));
    // Each line is rounded to cents before summing, so float noise does not break equality: debits
    // of 0.1 and 0.2 against a credit of 0.3 give 30 and 30 cents and pass.
    Money debit, credit;
    for (const LedgerLine& l : entry.lines) {
        debit += amountOf(l.DR);
        credit += amountOf(l.CR);
    }
    if (debit != credit)
        throw LedgerError(
            QStringLiteral("Debit and credit of the entry are not equal (%1 and %2).")
                .arg(debit.text(), credit.text()));
}

} // namespace

QList<qint64> Ledger::post(const LedgerEntry& entry)
{
    // The check runs before the transaction starts, so a refused entry never reaches the database.
    checkBalance(entry);
    Transaction tx(m_db);
    const int period = openPeriod();
    const int counter = counterOfLoc(entry.LOC);
    // Period and session are read inside the transaction that writes the rows; origins whose
    // counter is 0 skip the session lookup.
    const int session = counter ? openSessionForPosting(m_db, counter, m_session.CurrentUserId) : 0;
    const QList<qint64> ids = write(entry, period, m_session.CurrentUserId, session);
    tx.commit();
    return ids;
}

QList<qint64> Ledger::postAs(const LedgerEntry& entry, int userId, int sessionId)
{
    checkBalance(entry);
    Transaction tx(m_db);
    // Unlike post, no session is looked up: userId and sessionId are written as given. The period
    // is the one open now, not one chosen by the entry's date.
    const QList<qint64> ids = write(entry, openPeriod(), userId, sessionId);
    tx.commit();
    return ids;
}

qint64 Ledger::completePair(qint64 trId, int accTid, int refId, double dr, double cr,
                            const QString& description)
{
    // TmpRNDT and CSum are not in the column list, so the new row takes the table's defaults for
    // them rather than the surviving row's values.
    return m_db.insertReturning(
        QStringLiteral("insert into AccTransactions (Acc_pID, AccTID, RefID, PerID, RNDT, LOC, "
                       "TrDate, TrTime, Description, DR, CR, RSNO, UID, PRNo, SnID, PID) "
                       "select Acc_pID, ?, ?, PerID, RNDT, LOC, TrDate, TrTime, ?, ?, ?, RSNO, "
                       "UID, PRNo, SnID, PID from AccTransactions where TrID = ? returning TrID"),
        {accTid, refId, description, stored(dr), stored(cr), trId});
}

QList<qint64> Ledger::write(const LedgerEntry& entry, int period, int userId, int session)
{
    // TrTime is stored as "HH:mm:ss" text, so milliseconds are dropped.
    const QString time = entry.TrTime.toString(QStringLiteral("HH:mm:ss"));
    QList<qint64> ids;
    for (const LedgerLine& l : entry.lines) {
        // One insert per line, so each TrID is returned in line order; an empty TmpRNDT is written
        // as NULL.
        ids.append(m_db.insertReturning(
            QStringLiteral("insert into AccTransactions (Acc_pID, AccTID, RefID, PerID, RNDT, "
                           "TmpRNDT, LOC, TrDate, TrTime, Description, DR, CR, RSNO, UID, PRNo, "
                           "SnID, CSum, PID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?) returning TrID"),
            {period, l.AccTID, l.RefID, l.PerID, entry.RNDT,
             l.TmpRNDT.isEmpty() ? QVariant() : QVariant(l.TmpRNDT), entry.LOC, entry.TrDate, time,
             l.Description, stored(l.DR), stored(l.CR), l.RSNO, userId,
             entry.PRNo, session, l.CSum, entry.PID}));
    }
    return ids;
}

bool Ledger::restatePair(int loc, const QString& prNo, int debitAccount, int creditAccount,
                         double amount, const QString& description)
{
    const QString find = QStringLiteral("select count(*) from AccTransactions where LOC = ? and "
                                        "PRNo = ? and AccTID = ? and RefID = ?");
    const qint64 debits = m_db.scalar(find, {loc, prNo, debitAccount, creditAccount}).toLongLong();
    const qint64 credits = m_db.scalar(find, {loc, prNo, creditAccount, debitAccount}).toLongLong();
    // Exactly one debit row and one credit row must match. With none, the document has no pair
    // yet; with more than one, every match would receive the new amount. Both cases return false.
    if (debits != 1 || credits != 1)
        return false;
    const double value = stored(amount);
    const QString update = QStringLiteral("update AccTransactions set DR = ?, CR = ?, "
                                          "Description = ?, UID = ? where LOC = ? and PRNo = ? "
                                          "and AccTID = ? and RefID = ?");
    Transaction tx(m_db);
    // The debit row is found by AccTID = debit and RefID = credit, and the credit row by the two
    // swapped, so each update reaches one counted row; UID becomes the current user.
    m_db.exec(update, {value, 0.0, description, m_session.CurrentUserId, loc, prNo, debitAccount,
                       creditAccount});
    m_db.exec(update, {0.0, value, description, m_session.CurrentUserId, loc, prNo, creditAccount,
                       debitAccount});
    tx.commit();
    return true;
}

void Ledger::postBatch(const LedgerEntry& entry)
{
    // Entries of up to two rows, empty ones included, take post's path, which also refuses the
    // empty ones; the TrIDs post returns are dropped.
    if (entry.lines.size() <= 2) {
        post(entry);
        return;
    }
    // Summed in cents as in checkBalance; amountOf refuses a NaN amount here.
    Money debit, credit;
    for (const LedgerLine& l : entry.lines) {
        debit += amountOf(l.DR);
        credit += amountOf(l.CR);
    }
    if (debit != credit) {
        post(entry); // refuses it with its own message
        return;
    }
    Transaction tx(m_db);
    const int period = openPeriod();
    const int counter = counterOfLoc(entry.LOC);
    const int session = counter ? openSessionForPosting(m_db, counter, m_session.CurrentUserId) : 0;
    const QString time = entry.TrTime.toString(QStringLiteral("HH:mm:ss"));
    if (m_db.engine() == Engine::PostgreSQL) {
        // One statement: each column of the rows goes in as one array parameter.
        QStringList acc, ref, per, tmp, text, dr, cr, rsno, csum;
        // Parameters follow the placeholders: first the nine per-entry scalars (period, RNDT, LOC,
        // date, time, user, PR number, session, PID), then nine arrays in the order r(a..i) names
        // them. AccTID and RefID are plain integers; the other columns go through the array
        // helpers, so NULLs stay NULL.
        for (const LedgerLine& l : entry.lines) {
            acc << QString::number(l.AccTID);
            ref << QString::number(l.RefID);
            per << arrayInteger(l.PerID);
            tmp << arrayText(l.TmpRNDT.isEmpty() ? QVariant() : QVariant(l.TmpRNDT));
            text << arrayText(l.Description);
            // DR and CR are rounded to cents before they are written as array elements.
            dr << arrayNumber(stored(l.DR));
            cr << arrayNumber(stored(l.CR));
            rsno << arrayInteger(l.RSNO);
            csum << arrayNumber(l.CSum);
        }
        // Each array parameter is one literal such as {137,138}.
        auto array = [](const QStringList& items) {
            return QVariant(QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}'));
        };
        m_db.exec(
            QStringLiteral(
                "insert into AccTransactions (Acc_pID, AccTID, RefID, PerID, RNDT, TmpRNDT, LOC,"
                " TrDate, TrTime, Description, DR, CR, RSNO, UID, PRNo, SnID, CSum, PID)"
                " select CAST(? AS INTEGER), r.a, r.b, r.c, CAST(? AS TEXT), r.d,"
                " CAST(? AS INTEGER), CAST(? AS DATE), CAST(? AS TEXT), r.e, r.f, r.g, r.h,"
                " CAST(? AS INTEGER), CAST(? AS TEXT), CAST(? AS INTEGER), r.i, CAST(? AS INTEGER)"
                " from unnest(CAST(? AS INTEGER[]), CAST(? AS INTEGER[]), CAST(? AS BIGINT[]),"
                " CAST(? AS TEXT[]), CAST(? AS TEXT[]), CAST(? AS DOUBLE PRECISION[]),"
                " CAST(? AS DOUBLE PRECISION[]), CAST(? AS BIGINT[]),"
                " CAST(? AS DOUBLE PRECISION[])) AS r(a, b, c, d, e, f, g, h, i)"),
            {period, entry.RNDT, entry.LOC, entry.TrDate, time, m_session.CurrentUserId, entry.PRNo,
             session, entry.PID, array(acc), array(ref), array(per), array(tmp), array(text),
             array(dr), array(cr), array(rsno), array(csum)});
        tx.commit();
        return;
    }
    // Few rows to a statement on SQLite, whose driver looks each placeholder up by its number:
    // the binding cost grows with the square of the placeholders.
    constexpr int rowsPerStatement = 10;
    for (qsizetype from = 0; from < entry.lines.size(); from += rowsPerStatement) {
        // Example: 25 lines become statements of 10, 10 and 5 rows, with 18 placeholders per row,
        // all in one transaction.
        const qsizetype to = std::min<qsizetype>(from + rowsPerStatement, entry.lines.size());
        QString sql = QStringLiteral("insert into AccTransactions (Acc_pID, AccTID, RefID, PerID, "
                                     "RNDT, TmpRNDT, LOC, TrDate, TrTime, Description, DR, CR, "
                                     "RSNO, UID, PRNo, SnID, CSum, PID) values ");
        QVariantList params;
        for (qsizetype i = from; i < to; ++i) {
            const LedgerLine& l = entry.lines[i];
            sql += (i == from ? QString() : QStringLiteral(", ")) +
                   QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            params << period << l.AccTID << l.RefID << l.PerID << entry.RNDT
                   << (l.TmpRNDT.isEmpty() ? QVariant() : QVariant(l.TmpRNDT)) << entry.LOC
                   << entry.TrDate << time << l.Description << stored(l.DR)
                   << stored(l.CR) << l.RSNO << m_session.CurrentUserId << entry.PRNo
                   << session << l.CSum << entry.PID;
        }
        m_db.exec(sql, params);
    }
    tx.commit();
}

bool Ledger::restatePair(int loc, const QString& prNo, qint64 perId, int debitAccount,
                         int creditAccount, double amount)
{
    const QString where = QStringLiteral(" from AccTransactions where LOC = ? and PRNo = ? and "
                                         "PerID = ? and AccTID = ? and RefID = ?");
    const QVariantList debit{loc, prNo, perId, debitAccount, creditAccount};
    const QVariantList credit{loc, prNo, perId, creditAccount, debitAccount};
    // The same exactly-one rule as the other overload, narrowed by PerID.
    if (m_db.scalar(QStringLiteral("select count(*)") + where, debit).toLongLong() != 1 ||
        m_db.scalar(QStringLiteral("select count(*)") + where, credit).toLongLong() != 1)
        return false;
    const double value = stored(amount);
    // Rows are updated by TrID through a subquery on the same conditions. Its parameters are the
    // three new values followed by the five condition values, as the concatenations below build
    // them.
    const QString update = QStringLiteral("update AccTransactions set DR = ?, CR = ?, UID = ? "
                                          "where TrID in (select TrID") +
                           where + QLatin1Char(')');
    Transaction tx(m_db);
    m_db.exec(update, QVariantList{value, 0.0, m_session.CurrentUserId} + debit);
    m_db.exec(update, QVariantList{0.0, value, m_session.CurrentUserId} + credit);
    tx.commit();
    return true;
}

int Ledger::remove(const QString& condition, const QVariantList& params)
{
    Transaction tx(m_db);
    Money debit, credit;
    // The sum and the delete use the same condition and parameters, inside one transaction.
    QSqlQuery q = m_db.exec(
        QStringLiteral("select DR, CR from AccTransactions where ") + condition,
        params);
    while (q.next()) {
        debit += Money::fromDb(q.value(0));
        credit += Money::fromDb(q.value(1));
    }
    // A condition that matches no rows sums to 0 and 0, passes, deletes nothing and returns 0.
    if (debit != credit)
        throw LedgerError(QStringLiteral("The ledger rows to remove do not balance (%1 and %2).")
                              .arg(debit.text(), credit.text()));
    const int n = m_db.exec(QStringLiteral("delete from AccTransactions where ") + condition, params)
                      .numRowsAffected();
    tx.commit();
    return n;
}

int Ledger::neutralise(const QString& description, const QString& condition,
                       const QVariantList& params)
{
    // The description is bound first because its placeholder comes before those in condition. No
    // balance check or transaction is made here.
    QVariantList all{description};
    all += params;
    QSqlQuery q = m_db.exec(QStringLiteral("Update AccTransactions Set CR = 0, DR = 0, "
                                           "Description = ? where ") +
                                condition,
                            all);
    return q.numRowsAffected();
}

} // namespace wdx
