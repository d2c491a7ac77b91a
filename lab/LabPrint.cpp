/*
 * Builds the laboratory's two receipts as ReceptionPrintout values. The test slip comes from one
 * invoice's QInvTestPrice rows, and the special slip from a registration's LOC 7 PAccount rows;
 * either can be narrowed to chosen lines through chosenLines. Each first reads a heading row with
 * the same filter and gives nothing when that finds no row, then fills the patient labels through
 * setPatient. Two helpers read from the stored options how many copies go straight to the printer.
 */
#include "LabPrint.h"

#include "Clock.h"
#include "Database.h"
#include "Format.h"
#include "Options.h"
#include "Session.h"

#include <QLocale>
#include <QSqlQuery>
#include <QTime>

namespace wdx {

namespace {

QString day(const QDate& d)
{
    return formatDate(d, QStringLiteral("dd-MMM-yyyy"));
}

// The patient's labels shared by both slips.
void setPatient(Report& r, Database& db, const QString& prNo, const QDate& entry,
                const QString& bedText)
{
    // When no patient row is found, Label12 falls back to the given PR number and the other
    // patient labels stay empty. A null column also gives an empty text.
    QSqlQuery q = db.exec(QStringLiteral("select PRNO, PName, Age, Gender, PContactNo from "
                                         "QPatientRecord where PRNO = ?"),
                          {prNo});
    const bool found = q.next();
    auto text = [&](int c) {
        return found && !q.value(c).isNull() ? q.value(c).toString() : QString();
    };
    r.setCaption(QStringLiteral("Label12"), found ? text(0) : prNo);
    r.setCaption(QStringLiteral("Label13"), day(entry));
    // Label14 carries the day and time of printing, as the day, " / ", then hh:mm AP.
    r.setCaption(QStringLiteral("Label14"),
                 day(Clock::today()) + QStringLiteral(" / ") +
                     QLocale::c().toString(Clock::now(), QStringLiteral("hh:mm AP")));
    r.setCaption(QStringLiteral("Label16"), text(1));
    r.setCaption(QStringLiteral("Label17"), text(2));
    r.setCaption(QStringLiteral("Label18"), text(3));
    r.setCaption(QStringLiteral("Label19"), text(4));
    r.setCaption(QStringLiteral("Label15"), bedText);
}

} // namespace

// Placeholders are appended after whatever params already holds, so the filter must follow the
// clauses whose ? come first. For example, values 2 and 5 with params {invoice} give " and sno in
// (?,?)" and params {invoice, 2, 5}.
QString chosenLines(const QString& column, const QVariantList& values, QVariantList& params)
{
    if (values.isEmpty())
        return {};
    QStringList marks;
    for (const QVariant& v : values) {
        marks.append(QStringLiteral("?"));
        params.append(v);
    }
    return QStringLiteral(" and ") + column + QStringLiteral(" in (") +
           marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

std::optional<ReceptionPrintout> testSlip(Database& db, const Session& session, qint64 invoice,
                                          const QList<int>& lineNumbers, const QString& bedText)
{
    QVariantList values;
    for (int n : lineNumbers)
        values.append(n);
    QVariantList params{invoice};
    const QString filter = chosenLines(QStringLiteral("sno"), values, params);
    // The heading query shares the report's filter and params, so a choice naming no line of this
    // invoice prints nothing.
    QSqlQuery head = db.exec(
        QStringLiteral("select PRNO, Dat from QInvTestPrice where InvNo = ?") + filter, params);
    if (!head.next())
        return std::nullopt;
    ReceptionPrintout p{Report::load(QStringLiteral("rptRecTherm")),
                        QStringLiteral("Select Name, AmountIn from QInvTestPrice where InvNo = ?") +
                            filter + QStringLiteral(" order by Name"),
                        params, session.PrintReportHeading};
    setPatient(p.report, db, head.value(0).toString(), head.value(1).toDate(), bedText);
    return p;
}

std::optional<ReceptionPrintout> specialSlip(Database& db, const Session& session,
                                             const QString& prNo, const QStringList& keys,
                                             const QString& bedText)
{
    QVariantList values;
    for (const QString& k : keys)
        values.append(k);
    QVariantList params{prNo};
    const QString filter = chosenLines(QStringLiteral("TmpRNDT"), values, params);
    const QString rows = QStringLiteral(" from PAccount where PRNO = ? and LOC = 7") + filter;
    QSqlQuery head =
        db.exec(QStringLiteral("select Dat") + rows + QStringLiteral(" order by SNO"), params);
    // No LOC 7 row of the registration, or none among the chosen keys, means no slip.
    if (!head.next())
        return std::nullopt;
    ReceptionPrintout p{Report::load(QStringLiteral("rptSplDg")),
                        QStringLiteral("Select Details, AmountIn") + rows +
                            QStringLiteral(" order by SNO"),
                        params, session.PrintReportHeading};
    setPatient(p.report, db, prNo, head.value(0).toDate(), bedText);
    return p;
}

// With direct printing on, at least one copy goes out even when the stored count is 0 or negative.
// With it off, 0 tells the caller to preview.
int testSlipDirectCopies(Database& db, Session& session)
{
    const OptionValues o = OptionsService(db, session).load();
    return o.labReceiptDirect ? std::max(1, o.labReceiptCopies) : 0;
}

int specialSlipDirectCopies(Database& db, Session& session)
{
    const OptionValues o = OptionsService(db, session).load();
    return o.diagnosticsReceiptDirect ? std::max(1, o.diagnosticsCopies) : 0;
}

} // namespace wdx
