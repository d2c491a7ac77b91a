/*
 * Database maintenance commands: a schema update followed by a rebuild of every view, a view
 * rebuild that only the server machine may run, and a repair that recreates missing reception-fee
 * rows in PAccount from the ledger, which the temp update runs after the posting run.
 */
#include "DatabaseCommands.h"

#include "Database.h"
#include "PostingRun.h"
#include "Schema.h"
#include "Session.h"

namespace wdx::maintenance {

void updateDatabase(Database& db)
{
    schema::ensureCurrent(db);
    schema::recreateViews(db);
}

bool updateViews(Database& db, const Session& session)
{
    if (!session.IsServer)
        return false;
    schema::recreateViews(db);
    return true;
}

int repairReceptionFees(Database& db)
{
    Transaction t(db);
    // Each ledger credit joins its registration on PRNO, taking the patient's EID and SNO from it,
    // and the credit's amount fills Amount, AmountIn and AmtRec alike.
    const QSqlQuery q = db.exec(QStringLiteral(
        "INSERT INTO PAccount (ACTNo, Dat, LOC, EID, RefNo, PRNO, Code, Details, Amount, Disc, "
        "AmountIn, AmtRec, UID, RNDT, SnId, SNO2, Prints, CompN, TmpRNDT) "
        "SELECT a.AccTID, a.TrDate, 4, h.EID, h.SNO, a.PRNo, 'OPD', 'Doctor Fee', a.CR, 0, a.CR, "
        "a.CR, a.UID, a.RNDT, a.SnID, 0, 1, 'RECEPTION', a.TmpRNDT "
        "FROM AccTransactions a JOIN PHistory h ON h.PRNO = a.PRNo "
        "WHERE a.AccTID = 113 AND a.CR > 0 AND NOT EXISTS (SELECT 1 FROM PAccount p WHERE "
        "p.PRNO = a.PRNo AND p.ACTNo = 113) ORDER BY a.TrID"));
    const int added = q.numRowsAffected();
    t.commit();
    return added;
}

int tempUpdate(Database& db, const Session& session)
{
    PostRecords(db, session);
    return repairReceptionFees(db);
}

} // namespace wdx::maintenance
