/*
 * Builds the thermal printout of a saved sale or return, then sends it either to a preview or
 * straight to the printer. saleInvoicePrintout reads the document's header from InvLog or InvRlog
 * and turns it into captions. It leaves the lines as a query on Invoice or InvoiceR with the
 * number bound, which the report runs itself. printSaleDocument chooses between preview and direct
 * printing from two DefOptions rows, and it turns report and database errors into a message on the
 * screen.
 */
#include "SalePrint.h"

#include "Database.h"
#include "Prompt.h"
#include "Report.h"
#include "ReportOutput.h"
#include "Session.h"

#include <QDate>
#include <QSqlQuery>
#include <QWidget>
#include <algorithm>

namespace wdx {

std::optional<PharmacyPrintout> saleInvoicePrintout(Database& db, const Session& session,
                                                    SaleKind kind, qint64 number)
{
    const bool sale = kind == SaleKind::Sale;
    // The kind picks the header table here, and the same switch picks the layout and the lines
    // table below. No row means the number was never saved, so nothing is built.
    QSqlQuery q = db.exec(QStringLiteral("SELECT PName, PID, Address, InvTime, Dat, CompN,"
                                         " UserName, DiscAmount, Net FROM %1 WHERE InvNo = ?")
                              .arg(sale ? QStringLiteral("InvLog") : QStringLiteral("InvRlog")),
                          {number});
    if (!q.next())
        return std::nullopt;
    PharmacyPrintout p;
    p.layout = sale ? QStringLiteral("rptInvTherm1") : QStringLiteral("rptInvThermSR");
    p.captions = {
        {QStringLiteral("LbCustomer"),
         q.value(0).toString() + QStringLiteral("--") + q.value(1).toString()},
        {QStringLiteral("LbAddress"), q.value(2).toString()},
        {QStringLiteral("LbInvNo"), QString::number(number)},
        {QStringLiteral("LbDate"), q.value(3).toString() + QLatin1Char('/') +
                                       q.value(4).toDate().toString(QStringLiteral("dd-MMM-yy"))},
        {QStringLiteral("LbComp"), q.value(5).toString()},
        {QStringLiteral("LbUser"),
         q.value(6).toString() + QStringLiteral(" / ") + QString::number(session.CurrentUserId)},
        {QStringLiteral("LbDisc"), QString::number(q.value(7).toDouble(), 'f', 2)},
        {QStringLiteral("LbNet"), QString::number(q.value(8).toDouble(), 'f', 2)}};
    // The lines stay a query until the report is prepared, and they print in entry order by sno.
    p.query = {QStringLiteral("SELECT Name, STP, Qty, Units, Disc, Net FROM %1 WHERE InvNo = ?"
                              " ORDER BY sno")
                   .arg(sale ? QStringLiteral("Invoice") : QStringLiteral("InvoiceR")),
               {number}};
    return p;
}

bool printSaleDocument(QWidget* screen, Database& db, const Session& session, SaleKind kind,
                       qint64 number)
{
    try {
        const auto p = saleInvoicePrintout(db, session, kind, number);
        if (!p)
            return false;
        // Copies in row 5 (returns 6) Valu1, printing directly when row 8 (returns 9) Valu2 is 1.
        const bool sale = kind == SaleKind::Sale;
        const bool direct =
            db.scalar(QStringLiteral("SELECT Valu2 FROM DefOptions WHERE SNO = ?"), {sale ? 8 : 9})
                .toInt() == 1;
        if (!direct)
            return p->show(screen, session);
        // A stored copies value of 0 or below still prints one copy.
        const int copies =
            std::max(1, db.scalar(QStringLiteral("SELECT Valu1 FROM DefOptions WHERE SNO = ?"),
                                  {sale ? 5 : 6})
                            .toInt());
        PrintReport(p->prepare(session), session.DefaultPrinterName, copies);
        return true;
    } catch (const ReportError& e) {
        showProblem(screen, Problem::critical(e.text(), QStringLiteral("Report")));
    } catch (const DbError& e) {
        showProblem(screen, Problem::critical(e.text(), QStringLiteral("Report")));
    }
    return false;
}

} // namespace wdx
