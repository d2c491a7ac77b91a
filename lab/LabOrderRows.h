#pragma once

// Rows and messages shared by the order desk's test and special-process halves.

#include "Database.h"
#include "Problem.h"

#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QString>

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

} // namespace wdx::orderrows
