/*
 * Builds the ledger's lists and printouts. Static members return a ListQuery, which is SQL with
 * its bound values in placeholder order, for the screens to fill grids with. Const members run
 * their SQL against m_db and return an AccountsPrintout whose captions are set and whose rows are
 * already read. Date ranges use kRange, whose two placeholders take from and then to. Cash
 * balances, income figures and balance-sheet totals pass through Money before they reach captions.
 * The income statement and balance sheet call BalSheet and read its work tables within one
 * Transaction.
 */
#include "AccountStatements.h"

#include "Database.h"
#include "Dialect.h"
#include "Format.h"
#include "Ledger.h"
#include "Money.h"
#include "Session.h"
#include "Statements.h"

#include <QSqlQuery>

namespace wdx {

namespace {

// Amounts in printout captions carry two decimals.
QString amount(double value)
{
    return formatAmount(value, 2, true);
}

// Spaced on both sides so it can sit between a FROM clause and the next keyword. Its two
// placeholders take the from and to dates, and both ends are included.
const QString kRange = QStringLiteral(" where TrDate >= ? and TrDate <= ? ");

// The caller supplies the separator because the reports space their "To" differently, as the
// transaction-details and cash-book calls show.
QString fromTo(const QDate& from, const QDate& to, const QString& between)
{
    return QStringLiteral("From : ") + formatDate(from) + between + formatDate(to);
}

// Revenue accounts whose patient charges the management view totals.
const QString kRevenueAccounts =
    QStringLiteral("113, 117, 119, 120, 122, 123, 124, 125, 126, 127, 128, 134");

} // namespace

std::optional<Problem> AccountStatements::reportRight(const Session& session)
{
    // Only the RRPt flag of rights section 1 is checked; without it the caller gets the
    // permission-denied problem.
    if (!session.Rights.has(1, Flag::RRPt))
        return Problem::permissionDenied();
    return std::nullopt;
}

std::optional<Problem> AccountStatements::checkRange(const QDate& from, const QDate& to)
{
    if (to < from)
        return Problem::critical(QStringLiteral("Second date must not be less than first date."),
                                 QStringLiteral("Date"), QStringLiteral("to"));
    return std::nullopt;
}

ListQuery AccountStatements::transactionList(const QDate& from, const QDate& to)
{
    return {QStringLiteral("SELECT AccHID, HeadName, AccTID, account_title, account_type, TrID, "
                           "TrDate, TrTime, Description, DR, CR, Name FROM QTransactionDetails") +
                kRange + QStringLiteral("order by TrID desc"),
            {from, to}};
}

ListQuery AccountStatements::managementTransactions(const QDate& from, const QDate& to)
{
    // Same rows and order as transactionList; only the column order differs, with TrID first and
    // AccHID sixth.
    return {QStringLiteral("SELECT TrID, HeadName, AccTID, account_title, account_type, AccHID, "
                           "TrDate, TrTime, Description, DR, CR, Name FROM QTransactionDetails") +
                kRange + QStringLiteral("order by TrID desc"),
            {from, to}};
}

AccountsPrintout AccountStatements::transactionDetails(const QDate& from, const QDate& to) const
{
    // Always printed with heading and logo, unlike the cash book, which follows the session
    // setting.
    AccountsPrintout p{Report::load(QStringLiteral("rptTransactionDetails")), {}, true, true};
    p.report.setCaption(QStringLiteral("LbDate"), fromTo(from, to, QStringLiteral("    To : ")));
    p.data = ReportData::fromSql(
        m_db,
        QStringLiteral("SELECT TrID, AccHID, HeadName, account_title, TrDate, Description, DR, "
                       "CR, Name FROM QTransactionDetails") +
            kRange + QStringLiteral("order by TrID desc"),
        {from, to});
    return p;
}

ListQuery AccountStatements::cashRows(const QDate& from, const QDate& to)
{
    // Placeholders run account, from, to, matching the bound values; rows come oldest first by
    // TrID, unlike the newest-first lists.
    return {QStringLiteral("SELECT TrID, TrDate AS Dated, TrTime, Description, DR, CR, UID, Name "
                           "FROM QTransactionDetails where AccTID = ? and TrDate >= ? and "
                           "TrDate <= ? order by TrID"),
            {Account::Cash, from, to}};
}

CashBalances AccountStatements::cashBalances(const QDate& from, const QDate& to) const
{
    // Both balances are summed by the database in one statement over the cash account's rows
    // up to the last day; the opening is the part dated before the first.
    const Dialect& d = m_db.dialect();
    // The dialect turns each side into integer cents before summing, so the totals are exact whole
    // numbers that Money::fromCents turns back into amounts.
    const QString drcr = d.cents(QStringLiteral("COALESCE(DR, 0)")) + QStringLiteral(" - ") +
                         d.cents(QStringLiteral("COALESCE(CR, 0)"));
    // QString::arg fills both %1 with the same expression. Values bind in placeholder order: from
    // for the CASE, then the cash account, then to. Example: a cash row of DR 500.00 dated before
    // from and one of CR 120.00 inside the range give an opening of 50000 cents (500.00) and a
    // closing of 38000 cents (380.00).
    QSqlQuery q = m_db.exec(
        QStringLiteral("select COALESCE(SUM(CASE WHEN TrDate < ? THEN %1 ELSE 0 END), 0), "
                       "COALESCE(SUM(%1), 0) from AccTransactions where AccTID = ? and "
                       "TrDate <= ?")
            .arg(drcr),
        {from, Account::Cash, to});
    CashBalances b;
    if (q.next()) {
        b.opening = Money::fromCents(q.value(0).toLongLong()).toDb();
        b.closing = Money::fromCents(q.value(1).toLongLong()).toDb();
    }
    return b;
}

QString AccountStatements::openingText(double opening)
{
    // Balances are shown without decimals, unlike the two-decimal captions from amount.
    return QStringLiteral("Opening Balance : ") + formatAmount(opening, 0);
}

QString AccountStatements::closingText(double closing)
{
    return QStringLiteral("Closing Balance : ") + formatAmount(closing, 0);
}

AccountsPrintout AccountStatements::cashBook(const QDate& from, const QDate& to) const
{
    // Heading and logo both follow the session's PrintReportHeading setting.
    AccountsPrintout p{Report::load(QStringLiteral("rptCashTransactions")),
                       {},
                       m_session.PrintReportHeading,
                       m_session.PrintReportHeading};
    const CashBalances b = cashBalances(from, to);
    p.report.setCaption(QStringLiteral("LbDate"), fromTo(from, to, QStringLiteral("  To:")));
    p.report.setCaption(QStringLiteral("LbOpening"), openingText(b.opening));
    p.report.setCaption(QStringLiteral("LbClosing"), closingText(b.closing));
    // The printed rows come from AccTransactions itself, while the screen's grid reads
    // QTransactionDetails through cashRows.
    p.data = ReportData::fromSql(m_db,
                                 QStringLiteral("SELECT TrDate, Description, DR, CR FROM "
                                                "AccTransactions where AccTID = ? and TrDate >= ? "
                                                "and TrDate <= ? order by TrID"),
                                 {Account::Cash, from, to});
    return p;
}

QString AccountStatements::trialBalanceDateLine(const QDate& from, const QDate& to)
{
    // A one-day range reads "As of" that day.
    if (from == to)
        return QStringLiteral("As of ") + formatDate(from);
    return QStringLiteral("From: ") + formatDate(from) + QStringLiteral(" To: ") + formatDate(to);
}

AccountsPrintout AccountStatements::trialBalance(const QDate& from, const QDate& to) const
{
    AccountsPrintout p{Report::load(QStringLiteral("rptTrialBalance")), {}, true, true};
    p.report.setCaption(QStringLiteral("LbDate"), trialBalanceDateLine(from, to));
    // Each account's rows are summed first and named after: every ledger row of the range
    // counts, also one whose account has no title, and the range is read once. The window sums
    // carry the range's gross totals on every row.
    p.data = ReportData::fromSql(
        m_db,
        QStringLiteral("SELECT a.AccTID, t.account_title, a.Dr1, a.Cr1, SUM(a.Dr1) OVER () AS "
                       "TotDr, SUM(a.Cr1) OVER () AS TotCr FROM (SELECT AccTID, SUM(DR) AS Dr1, "
                       "SUM(CR) AS Cr1 FROM AccTransactions") +
            kRange +
            QStringLiteral("GROUP BY AccTID) a LEFT JOIN AccTitles t ON t.AccTID = a.AccTID "
                           "ORDER BY a.AccTID"),
        {from, to});
    // TotDr and TotCr are the same on every row, so the first row supplies them; an empty range
    // leaves both totals at 0.
    double dr = 0.0, cr = 0.0;
    if (!p.data.rows.isEmpty()) {
        dr = p.data.rows.first().at(4).toDouble();
        cr = p.data.rows.first().at(5).toDouble();
    }
    p.report.setCaption(QStringLiteral("LbTotDr"), amount(dr));
    p.report.setCaption(QStringLiteral("LbTotCr"), amount(cr));
    return p;
}

IncomeFigures AccountStatements::incomeFigures(double revenue, double expense)
{
    IncomeFigures f;
    // Both amounts are compared as Money. net is always the positive difference, and the caption
    // names its side: revenue 1000 and expense 1200 give a net of 200 and "Net Loss". Equal
    // amounts take the else branch, giving a net of 0 captioned "Net Loss".
    const Money r = Money::fromDouble(revenue), e = Money::fromDouble(expense);
    f.revenue = r.toDb();
    f.expense = e.toDb();
    if (r > e) {
        f.net = (r - e).toDb();
        f.netCaption = QStringLiteral("Net Profit");
    } else {
        f.net = (e - r).toDb();
        f.netCaption = QStringLiteral("Net Loss");
    }
    return f;
}

AccountsPrintout AccountStatements::incomeStatement(IncomeFigures* figures) const
{
    AccountsPrintout p{Report::load(QStringLiteral("rptIncomeStatement")), {}, true, true};
    // The Transaction is opened before BalSheet runs, and commit follows only the last read of the
    // rebuilt table.
    Transaction tx(m_db);
    BalSheet(m_db);
    // The AccHID 4 sum is passed as revenue and the AccHID 5 sum as expense; COALESCE makes an
    // empty head count as 0.
    const IncomeFigures f = incomeFigures(
        m_db.scalar(
                QStringLiteral("select COALESCE(sum(drcr), 0) from incomestmt where AccHID = 4"))
            .toDouble(),
        m_db.scalar(
                QStringLiteral("select COALESCE(sum(drcr), 0) from incomestmt where AccHID = 5"))
            .toDouble());
    p.data = ReportData::fromSql(m_db, QStringLiteral("SELECT Account_Title, drcr FROM incomestmt "
                                                      "ORDER BY AccHID, AccTID"));
    tx.commit();
    p.report.setCaption(QStringLiteral("LbRevenue"), amount(f.revenue));
    p.report.setCaption(QStringLiteral("LbExpense"), amount(f.expense));
    p.report.setCaption(QStringLiteral("LbNetCaption"), f.netCaption);
    p.report.setCaption(QStringLiteral("LbNet"), amount(f.net));
    if (figures)
        *figures = f;
    return p;
}

AccountsPrintout AccountStatements::balanceSheet(BalanceFigures* figures) const
{
    AccountsPrintout p{Report::load(QStringLiteral("rptBalanceSheet")), {}, true, true};
    Transaction tx(m_db);
    BalSheet(m_db);
    BalanceFigures f;
    // Assets sum the debit column of AccHID 1; liabilities and capital sum the credit column of
    // AccHID 2 and 3.
    QSqlQuery q = m_db.exec(QStringLiteral(
        "select COALESCE(SUM(CASE WHEN AccHID = 1 THEN dr ELSE 0 END), 0), COALESCE(SUM(CASE WHEN "
        "AccHID = 2 THEN cr ELSE 0 END), 0), COALESCE(SUM(CASE WHEN AccHID = 3 THEN cr ELSE 0 "
        "END), 0) from BalanceSheet"));
    if (q.next()) {
        f.assets = Money::fromDb(q.value(0)).toDb();
        f.liabilities = Money::fromDb(q.value(1)).toDb();
        f.capital = Money::fromDb(q.value(2)).toDb();
    }
    // finish releases the totals' result before the rows are read in the same transaction.
    q.finish();
    // The period's result is the last capital line.
    p.data = ReportData::fromSql(
        m_db, QStringLiteral("SELECT account_title, SUM(dr) AS DR, SUM(cr) AS CR FROM BalanceSheet "
                             "GROUP BY account_title, AccHID ORDER BY AccHID, CASE WHEN "
                             "MIN(AccTID) = 0 THEN 1 ELSE 0 END, MIN(AccTID)"));
    tx.commit();
    p.report.setCaption(QStringLiteral("LbAssets"), amount(f.assets));
    p.report.setCaption(QStringLiteral("LbLiabilities"), amount(f.liabilities));
    p.report.setCaption(QStringLiteral("LbCapital"), amount(f.capital));
    p.report.setCaption(QStringLiteral("LbLiabCap"), amount(f.liabilitiesAndCapital()));
    if (figures)
        *figures = f;
    return p;
}

ListQuery AccountStatements::accountsSummary()
{
    // Summed per account before the names are joined: the whole ledger is read once.
    return {QStringLiteral("SELECT '' AS I, h.HeadName, a.AccTID, t.account_title, a.DrSum, "
                           "a.CrSum, a.DrSum - a.CrSum AS NetValue FROM (SELECT AccTID, SUM(DR) "
                           "AS DrSum, SUM(CR) AS CrSum FROM AccTransactions GROUP BY AccTID) a "
                           "LEFT JOIN AccTitles t ON t.AccTID = a.AccTID LEFT JOIN AccHeads h ON "
                           "h.AccHID = t.AccHid ORDER BY t.AccHid, a.AccTID"),
            {}};
}

QString AccountStatements::consultantsSql()
{
    return QStringLiteral("SELECT EID, EmpName, isConsultant, Act FROM Staff WHERE isConsultant "
                          "= 1 AND Act = 1 ORDER BY EID");
}

ListQuery AccountStatements::patients(const QDate& from, const QDate& to, qint64 eid)
{
    ListQuery q{QStringLiteral("SELECT PRNo, RgDate, RTime, PName, PContactNo, DepName FROM "
                               "QPatientRecord WHERE RgDate >= ? AND RgDate <= ? "),
                {from, to}};
    // The consultant filter and its value are appended before ORDER BY, so placeholders and bound
    // values stay in the same order; each fragment ends in a space so the pieces join.
    if (eid > 0) {
        q.sql += QStringLiteral("AND EID = ? ");
        q.params.append(eid);
    }
    q.sql += QStringLiteral("ORDER BY SNO DESC");
    return q;
}

ListQuery AccountStatements::revenue(const QDate& from, const QDate& to, qint64 eid)
{
    // The revenue account numbers are spliced in as literal text, not bound. Rows are grouped per
    // account and details text, with the count of ACTNo and the sums of Amount, Disc and AmountIn.
    ListQuery q{QStringLiteral("SELECT Details, COUNT(ACTNo) AS \"Count\", SUM(Amount) AS Amt, "
                               "SUM(Disc) AS TDisc, SUM(AmountIn) AS Total FROM PAccount WHERE "
                               "Dat >= ? AND Dat <= ? AND ACTNo IN (") +
                    kRevenueAccounts + QStringLiteral(") "),
                {from, to}};
    if (eid > 0) {
        q.sql += QStringLiteral("AND EID = ? ");
        q.params.append(eid);
    }
    q.sql += QStringLiteral("GROUP BY ACTNo, Details ORDER BY ACTNo, Details");
    return q;
}

} // namespace wdx
