/*
 * Builds the reception's printouts as ReceptionPrintout values ready for a preview: the
 * prescription slip, the history slip, the fee receipt and the account statement. Each builder
 * reads one registration row from QPatientRecord by serial or PR number, and returns nothing when
 * none matches. It then loads a named layout, sets label captions from that row and from Info or
 * Staff, and fills in the SQL and parameters that supply the report's detail rows. Shared helpers
 * fill the particulars labels and the doctor block the same way on every layout. The receipt size
 * is a shared option read and written through Config.
 */
#include "ReceptionPrint.h"

#include "Config.h"
#include "Database.h"
#include "Format.h"
#include "PatientOwes.h"
#include "Routines.h"
#include "Session.h"

#include <QLocale>
#include <QSqlQuery>

namespace wdx {

namespace {

// A null column becomes an empty string and any other value is trimmed, so padded database text
// does not show on a label.
QString text(const QSqlQuery& q, const char* column)
{
    const QVariant v = q.value(QString::fromLatin1(column));
    return v.isNull() ? QString() : v.toString().trimmed();
}

// The C locale keeps English month abbreviations whatever the workstation's locale: the fifth day
// of March prints as "05-Mar-" followed by the four-digit year.
QString day(const QDate& d)
{
    return QLocale::c().toString(d, QStringLiteral("dd-MMM-yyyy"));
}

// The registration row, positioned; false when there is none.
bool readRecord(Database& db, QSqlQuery& q, const QString& where, const QVariant& key)
{
    // The where text is appended as given and only the key is bound. A true result leaves q on the
    // row, ready for the caller's value() calls.
    q = db.exec(QStringLiteral("select * from QPatientRecord where ") + where, {key});
    return q.next();
}

// Labels of the patient's particulars shared by the slip and the receipts.
void setParticulars(Report& r, const QSqlQuery& q)
{
    r.setCaption(QStringLiteral("LbName"), text(q, "PName"));
    r.setCaption(QStringLiteral("LbAge"), text(q, "Age"));
    r.setCaption(QStringLiteral("LbRef"), text(q, "Refby"));
    r.setCaption(QStringLiteral("LbAddress"), text(q, "Address"));
    r.setCaption(QStringLiteral("LbGender"), text(q, "Gender"));
    r.setCaption(QStringLiteral("LbConsult"), text(q, "EmpName"));
    r.setCaption(QStringLiteral("LbPhNo"), text(q, "PRNO"));
    r.setCaption(QStringLiteral("BcPRNO"), text(q, "PRNO")); // the slips' barcode
    r.setCaption(QStringLiteral("LbWt"), text(q, "PWeight"));
    r.setCaption(QStringLiteral("LbDep"), text(q, "DepName"));
    // Blood pressure and group share one label: "120/80" and "B+" give "120/80 (B+)". With both
    // empty, the label still shows " ()".
    r.setCaption(QStringLiteral("LbBlood"),
                 text(q, "BP") + QStringLiteral(" (") + text(q, "BloodGroup") + QLatin1Char(')'));
}

// The consultant's particulars when Info row 5 asks for them; otherwise the block's frame goes.
void setDoctorBlock(Database& db, Report& r, int eid, bool frameOnly)
{
    // When the flag equals 1, the consultant's lines are filled and every frame shape stays
    // visible. If Staff has no row for that EID, the labels keep the layout's own captions.
    if (Config::info(db, Config::InfoRow::Maintenance, Config::InfoColumn::CHK).toInt() == 1) {
        QSqlQuery s = db.exec(QStringLiteral("select EmpName, profTag, Degree, PMDC, DLoc from "
                                             "Staff where EID = ?"),
                              {eid});
        if (s.next()) {
            r.setCaption(QStringLiteral("Label4"), s.value(0).toString());
            r.setCaption(QStringLiteral("Label2"), s.value(1).toString());
            r.setCaption(QStringLiteral("Label3"), s.value(2).toString());
            r.setCaption(QStringLiteral("Label10"), s.value(3).toString());
            r.setCaption(QStringLiteral("Label11"), s.value(4).toString());
        }
        return;
    }
    // When the block is off, frameOnly keeps Shape2 and line32 and only Shape6 is hidden. The
    // slips pass false and the full fee receipt passes true.
    if (!frameOnly) {
        r.setVisible(QStringLiteral("Shape2"), false);
        r.setVisible(QStringLiteral("line32"), false);
    }
    r.setVisible(QStringLiteral("Shape6"), false);
}

// These are the fee rows of the scratch table for one workstation name, bound in feeReceipt,
// limited to SecID 4 and listed in entry order.
const QString kFeeRows = QStringLiteral(
    "select AccTitle, Net from TempAcc where CompN = ? and SecID = 4 order by LineID");

} // namespace

std::optional<ReceptionPrintout> prescriptionSlip(Database& db, const Session& session, qint64 sno,
                                                  int eid)
{
    QSqlQuery q;
    // A missing registration yields no printout rather than an empty slip.
    if (!readRecord(db, q, QStringLiteral("SNO = ?"), sno))
        return std::nullopt;
    // The aggregate order is report, sql, params, withHeading; sql and params are filled in
    // further down.
    ReceptionPrintout p{
        Report::load(QStringLiteral("rptParchi1")), {}, {}, session.PrintPrescriptionHeading};
    setParticulars(p.report, q);
    // The registration date carries no time of day; the time is the one taken at reception.
    p.report.setCaption(QStringLiteral("LbDate"), day(q.value(QStringLiteral("RgDate")).toDate()) +
                                                      QStringLiteral("  ") + text(q, "RTime"));
    // The doctor block shows the consultant passed in by the caller. historySlip instead uses the
    // EID stored with the registration.
    setDoctorBlock(db, p.report, eid, false);
    // The slip's detail rows are the history and medicine lines of the registration's PR number.
    p.sql = QStringLiteral("select History, Medicine from PHistory where PRNO = ?");
    p.params = {text(q, "PRNO")};
    return p;
}

std::optional<ReceptionPrintout> historySlip(Database& db, const Session& session,
                                             const QString& prNo)
{
    QSqlQuery q;
    if (!readRecord(db, q, QStringLiteral("PRNO = ?"), prNo))
        return std::nullopt;
    ReceptionPrintout p{
        Report::load(QStringLiteral("rptParchi1")), {}, {}, session.PrintPrescriptionHeading};
    setParticulars(p.report, q);
    // Clears the referrer caption that setParticulars filled in.
    p.report.setCaption(QStringLiteral("LbRef"), QString());
    p.report.setCaption(QStringLiteral("LbDate"), day(q.value(QStringLiteral("RgDate")).toDate()) +
                                                      QStringLiteral(" / ") + text(q, "RTime"));
    // The consultant comes from the record's own EID.
    setDoctorBlock(db, p.report, q.value(QStringLiteral("EID")).toInt(), false);
    p.sql = QStringLiteral("select History, Medicine from PHistory where PRNO = ?");
    p.params = {prNo};
    return p;
}

std::optional<ReceptionPrintout> feeReceipt(Database& db, const Session& session, qint64 sno,
                                            bool small, const QString& bedText)
{
    QSqlQuery q;
    if (!readRecord(db, q, QStringLiteral("SNO = ?"), sno))
        return std::nullopt;
    // The date is the day text followed by the reception time in parentheses.
    const QString date = day(q.value(QStringLiteral("RgDate")).toDate()) + QLatin1Char('(') +
                         text(q, "RTime") + QLatin1Char(')');
    // small chooses rptParchi3 over rptParchi2. Binding the workstation name to kFeeRows limits
    // the receipt to the fee lines this computer is working on.
    ReceptionPrintout p{
        Report::load(small ? QStringLiteral("rptParchi3") : QStringLiteral("rptParchi2")),
        kFeeRows,
        {session.ComputerName},
        session.PrintPrescriptionHeading};
    // The small layout carries only name, PR number, its barcode, consultant and department. It
    // gets no doctor block and no bed text.
    if (small) {
        p.report.setCaption(QStringLiteral("LbName"), text(q, "PName"));
        p.report.setCaption(QStringLiteral("LbPrNo"), text(q, "PRNO"));
        p.report.setCaption(QStringLiteral("BcPRNO"), text(q, "PRNO"));
        p.report.setCaption(QStringLiteral("LbConsult"), text(q, "EmpName"));
        p.report.setCaption(QStringLiteral("LbDep"), text(q, "DepName"));
    } else {
        setParticulars(p.report, q);
        p.report.setCaption(QStringLiteral("Label23"), bedText);
        // With frameOnly true, turning off Info row 5 hides only Shape6; the doctor frame's Shape2
        // and line32 stay.
        setDoctorBlock(db, p.report, q.value(QStringLiteral("EID")).toInt(), true);
    }
    // Set after the branch, so both layouts get the same date text.
    p.report.setCaption(QStringLiteral("LbDate"), date);
    return p;
}

std::optional<ReceptionPrintout> accountStatement(Database& db, const Session& session,
                                                  const QString& prNo, const QString& bedText)
{
    QSqlQuery q;
    if (!readRecord(db, q, QStringLiteral("PRNO = ?"), prNo))
        return std::nullopt;
    ReceptionPrintout p{
        Report::load(QStringLiteral("rptPAccounts")), {}, {}, session.PrintPrescriptionHeading};
    setParticulars(p.report, q);
    // A registration without a department shows ".." instead of the blank that setParticulars set.
    if (q.value(QStringLiteral("DepName")).isNull())
        p.report.setCaption(QStringLiteral("LbDep"), QStringLiteral(".."));
    p.report.setCaption(QStringLiteral("LbDate"), day(q.value(QStringLiteral("RgDate")).toDate()) +
                                                      QStringLiteral(" (") + text(q, "RTime") +
                                                      QLatin1Char(')'));
    p.report.setCaption(QStringLiteral("label29"), bedText);

    // Info rows 5 to 7 and 8 to 10: two optional blocks of heading lines.
    QString valu[11];
    // Both arrays are indexed directly by Info's SNO, which the query limits to 5 through 10. A
    // missing row leaves chk at 0, so its block stays off.
    int chk[11] = {};
    QSqlQuery info = db.exec(QStringLiteral("select SNO, Valu, CHK from Info where SNO >= 5 and "
                                            "SNO <= 10"));
    while (info.next()) {
        const int sno = info.value(0).toInt();
        valu[sno] = info.value(1).toString();
        chk[sno] = info.value(2).toInt();
    }
    // Row 5's CHK switches on rows 5 to 7, and row 8's CHK switches on rows 8 to 10; each must
    // equal 1.
    if (chk[5] == 1) {
        p.report.setCaption(QStringLiteral("Label4"), valu[5]);
        p.report.setCaption(QStringLiteral("Label2"), valu[6]);
        p.report.setCaption(QStringLiteral("Label3"), valu[7]);
    }
    if (chk[8] == 1) {
        p.report.setCaption(QStringLiteral("Label9"), valu[8]);
        p.report.setCaption(QStringLiteral("Label10"), valu[9]);
        p.report.setCaption(QStringLiteral("Label11"), valu[10]);
    }
    // The heading frame is hidden only when neither block is shown.
    if (chk[5] != 1 && chk[8] != 1) {
        p.report.setVisible(QStringLiteral("Shape2"), false);
        p.report.setVisible(QStringLiteral("line32"), false);
    }
    // Label27 takes text(0) of the amount the patient owes on this PR number.
    p.report.setCaption(QStringLiteral("Label27"), patientOwes(db, prNo).text(0));
    // The statement's rows are every PAccount entry of the PR number, ordered by SNO.
    p.sql = QStringLiteral("select Dat, Details, Amount, Disc, AmountIn, AmtRec from PAccount "
                           "where PRNO = ? order by SNO");
    p.params = {prNo};
    return p;
}

int receiptSize(Database& db)
{
    // Reads Valu1 of option row 1 as an integer.
    return Config::option(db, 1, Config::OptionColumn::Valu1).toInt();
}

void setReceiptSize(Database& db, int size)
{
    // The option is shared, so changing it changes the receipt size on every workstation.
    Config::setOption(db, 1, Config::OptionColumn::Valu1, size);
}

} // namespace wdx
