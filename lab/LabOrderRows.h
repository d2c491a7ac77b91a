#pragma once

// Rows and messages shared by the order desk's test and special-process halves.

#include "Database.h"
#include "Ledger.h"
#include "Money.h"
#include "Problem.h"
#include "Session.h"
#include "TestCatalogue.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <optional>

namespace wdx::orderrows {

inline const QString kRemovedText =
    QStringLiteral("Transaction Deleted while updating Receiption Record");

inline const QString kTestColumns =
    QStringLiteral("select SNO, PRNO, ActNO, AccTitle, Code, Price, Disc, Net, TSNo, SnId, "
                   "Prints, TmpRNDT from TempLabAcc");
inline const QString kProcessColumns =
    QStringLiteral("select SNO, SvSNO, PRNO, ID, TmpRNDT, ACTNo, AccTitle, Details, Price, Disc, "
                   "Net, SnID, Prints from TempExtraLabAcc");

// Copies the registration's saved test lines into the workstation's scratch rows, each under
// the number and key it was saved with.
inline const QString kLoadTests = QStringLiteral(
    "insert into TempLabAcc (CompN, SNO, PRNO, ActNO, AccTitle, Code, SecID, Price, Disc, Net, "
    "TSNo, SnId, Prints, TmpRNDT)"
    " select ?, a.RefNo, a.PRNO, a.ACTNo, a.Details, a.Code, 2, a.Amount, a.Disc, a.AmountIn,"
    " COALESCE(m.SNO, 0), a.SnId, a.Prints, a.TmpRNDT"
    " from PAccount a left join TMain m on m.Code = a.Code"
    " where a.PRNO = ? and a.LOC = 3 order by a.SNO");
inline const QString kLoadProcesses = QStringLiteral(
    "insert into TempExtraLabAcc (CompN, SNO, SvSNO, PRNO, ID, TmpRNDT, ACTNo, AccTitle, Details,"
    " Price, Disc, Net, SnID, Prints)"
    " select ?, ROW_NUMBER() OVER (ORDER BY a.SNO), a.SNO, a.PRNO, a.RefNo, a.TmpRNDT, a.ACTNo,"
    " a.Code, a.Details, a.Amount, a.Disc, a.AmountIn, a.SnId, a.Prints"
    " from PAccount a where a.PRNO = ? and a.LOC = 7");

inline Problem noRegistration()
{
    return Problem::critical(QStringLiteral("Search a patient record first please."),
                             QStringLiteral("No Record"), QStringLiteral("search"));
}

inline Problem oldRecord()
{
    return Problem::critical(
        QStringLiteral("Old record cannot be changed. It can be printed only."),
        QStringLiteral("Old Record"));
}

inline Problem closedSession()
{
    return Problem::critical(QStringLiteral("This fee was taken in a closed session and "
                                            "cannot be changed."),
                             QStringLiteral("Session"));
}

// Keys of the saved lines just copied into the workstation's scratch table. Read from the copy,
// not from the saved rows: a line another workstation saved after the copy was made is not one
// this workstation loaded.
inline QSet<QString> keysOf(Database& db, const QString& scratch, const QString& ws)
{
    QSet<QString> keys;
    QSqlQuery q = db.exec(QStringLiteral("select TmpRNDT from ") + scratch +
                              QStringLiteral(" where CompN = ? and TmpRNDT is not null"),
                          {ws});
    while (q.next())
        keys.insert(q.value(0).toString());
    return keys;
}

// The session the first of the rows just posted went into.
inline int postedSession(Database& db, const QList<qint64>& ids)
{
    return ids.isEmpty() ? 0
                         : db.scalar(QStringLiteral("select SnID from AccTransactions where "
                                                    "TrID = ?"),
                                     {ids.first()})
                               .toInt();
}

// A saved line shown again, read as (number, Amount, Disc, SnId): when its amounts changed in the
// open session, its patient-account row is rewritten and its ledger rows are neutralised, and
// true tells the caller to post the pair again. A line of a closed session keeps what was saved:
// that cash has been counted.
inline bool repriceSavedLine(Database& db, Ledger& ledger, const QString& prNo, int loc,
                             const QString& key, double price, double disc, int uid,
                             int openSession, const QSqlQuery& saved)
{
    const bool same = Money::fromDb(saved.value(1)) == Money::fromDouble(price) &&
                      Money::fromDb(saved.value(2)) == Money::fromDouble(disc);
    if (same || saved.value(3).toInt() != openSession)
        return false;
    const double net = (Money::fromDouble(price) - Money::fromDouble(disc)).toDb();
    db.exec(QStringLiteral("update PAccount set Amount = ?, Disc = ?, AmountIn = ?, AmtRec = ?, "
                           "UID = ? where PRNO = ? and LOC = ? and TmpRNDT = ?"),
            {price, disc, net, net, uid, prNo, loc, key});
    ledger.neutralise(kRemovedText, QStringLiteral("TmpRNDT = ? and LOC = ? and PRNo = ?"),
                      {key, loc, prNo});
    return true;
}

// The lines' discounts by their working key.
template <typename Line>
QHash<QString, Money> linesDisc(const QList<Line>& lines)
{
    QHash<QString, Money> out;
    for (const Line& l : lines)
        out.insert(l.TmpRNDT, Money::fromDouble(l.Disc));
    return out;
}

// A save that would give a discount (a new line with one, or a saved line whose discount
// changed) needs the discount right, whichever path set it on the working lines.
inline std::optional<Problem> discountRefusal(Database& db, const Session& session,
                                              const QString& prNo, int loc,
                                              const QHash<QString, Money>& discounts)
{
    if (session.Rights.has(LabRights, Flag::RA))
        return std::nullopt;
    for (auto it = discounts.cbegin(); it != discounts.cend(); ++it) {
        const QVariant saved = db.scalar(QStringLiteral("select Disc from PAccount where PRNO = ?"
                                                        " and LOC = ? and TmpRNDT = ?"),
                                         {prNo, loc, it.key()});
        if (it.value() != (saved.isValid() ? Money::fromDb(saved) : Money()))
            return Problem::permissionDenied();
    }
    return std::nullopt;
}

} // namespace wdx::orderrows
