#pragma once

#include "Report.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace wdx {

class Database;
struct Session;

// A printout of the reception ready for ShowReport: the layout with its captions set, the
// rows' query and whether the hospital heading and logo go on it.
struct ReceptionPrintout {
    Report report;
    QString sql;
    QVariantList params;
    bool withHeading = false;
};

// The prescription slip (rptParchi1) of the registration with this serial; the doctor block
// shows the consultant `eid`. None when there is no such registration.
std::optional<ReceptionPrintout> prescriptionSlip(Database& db, const Session& session, qint64 sno,
                                                  int eid);
// The same slip reprinted from the history of a visit (by PR number): the date with its time,
// no "Refered by".
std::optional<ReceptionPrintout> historySlip(Database& db, const Session& session,
                                             const QString& prNo);
// The fee receipt of the registration with this serial: rptParchi2 (normal) or rptParchi3
// (small), listing this workstation's fee lines.
std::optional<ReceptionPrintout> feeReceipt(Database& db, const Session& session, qint64 sno,
                                            bool small, const QString& bedText);
// The account statement (rptPAccounts) of a PR number.
std::optional<ReceptionPrintout> accountStatement(Database& db, const Session& session,
                                                  const QString& prNo, const QString& bedText);

// Receipt size shared by all workstations: 1 normal, 2 small (DefOptions row 1).
int receiptSize(Database& db);
void setReceiptSize(Database& db, int size);

} // namespace wdx
