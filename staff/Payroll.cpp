/*
 * Implements the salary run and the screens around it over the MonthCrt, MonthSalary, PayRoll and
 * Advance tables and the ledger. A month text such as "Oct-2015" is the key shared by MonthCrt,
 * MonthSalary, Advance and the salary ledger entry's PRNo. generate normalises the typed month and
 * hands it to writeMonth, which in one Transaction runs the refusal checks, adds the month row,
 * writes every salary row with one INSERT…SELECT, books advance recoveries, lowers the standing
 * deductions and posts the ledger pairs. saveAdjustment and payAdvance also write their rows and
 * ledger entries inside a single Transaction. The static *Sql functions return query text whose ?
 * placeholders the caller binds in the stated order.
 */
#include "Payroll.h"

#include "Clock.h"
#include "Database.h"
#include "Dialect.h"
#include "Format.h"
#include "Ledger.h"
#include "Money.h"
#include "NumberedInsert.h"
#include "Session.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>

namespace wdx {

namespace {

// Title of every refusal raised by the generation checks.
const QString salaryTitle = QStringLiteral("Salary");

// SUM over no rows gives NULL, so the advance totals and balances below read as 0 when an employee
// has no rows.
double num(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// An employee's advance balance as SQL, correlated on the given EID expression.
QString balanceOf(const QString& eidExpr)
{
    // eidExpr is pasted into the SQL text, so callers pass a column name or "?", never typed text.
    // Example: rows with Credit 5000 and Debit 1000 give 4000, and no rows give 0.
    return QStringLiteral("COALESCE((SELECT SUM(a.Credit - a.Debit) FROM Advance a WHERE "
                          "a.EID = %1), 0)")
        .arg(eidExpr);
}

} // namespace

// The C locale keeps the month name English on any system; the day is dropped, so 2015-10-20 gives
// "Oct-2015".
QString Payroll::monthText(const QDate& date)
{
    return QLocale::c().toString(date, QStringLiteral("MMM-yyyy"));
}

QDate Payroll::monthDate(const QString& text)
{
    // After trimming, only three letters, a hyphen and four digits match; "Oct-15" or
    // "October-2015" give an invalid date.
    static const QRegularExpression form(QStringLiteral("^([A-Za-z]{3})-(\\d{4})$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    // Both sides are lowered, so "OCT-2015" and "oct-2015" find month 10; three letters that name
    // no month fall through to the invalid date.
    const QString name = m.captured(1).toLower();
    for (int month = 1; month <= 12; ++month) {
        if (QLocale::c().monthName(month, QLocale::ShortFormat).toLower() == name)
            return QDate(m.captured(2).toInt(), month, 1);
    }
    return {};
}

QString Payroll::normaliseMonth(const QString& typed)
{
    // Round-tripping through a date gives the canonical case; the empty result on failure is what
    // generate checks for.
    const QDate d = monthDate(typed);
    return d.isValid() ? monthText(d) : QString();
}

double Payroll::generatedPay(double gpay, int days)
{
    // Scales the standing pay to the days worked on a 30-day base, then takes the whole amount
    // with Money's whole(), where adjustedPay uses wholeHalfEven().
    return Money::fromDouble(gpay).proRata(days, 30).whole().toDb();
}

double Payroll::adjustedPay(double gpay, int days)
{
    // The adjustment screen takes halves to the even number.
    return Money::fromDouble(gpay).proRata(days, 30).wholeHalfEven().toDb();
}

double Payroll::adjustedTotal(double pay, double prevC, double pother, double dadv, double dop,
                              double dother)
{
    // Each term becomes Money before the sum and only the sum is made whole. Example: 6000 + 500 +
    // 0 − 1000 − 200 − 0 gives 5300.
    const Money sum = Money::fromDouble(pay) + Money::fromDouble(prevC) +
                      Money::fromDouble(pother) - Money::fromDouble(dadv) - Money::fromDouble(dop) -
                      Money::fromDouble(dother);
    return sum.whole().toDb();
}

QList<SalaryMonth> Payroll::months()
{
    QList<SalaryMonth> list;
    // Ordered by SNO, so the list is in creation order; only Clos = 1 counts as closed.
    QSqlQuery q =
        m_db.exec(QStringLiteral("select SNO, Mont, Yr, MonthNo, Clos from MonthCrt order by SNO"));
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(),
                     q.value(3).toInt(), q.value(4).toInt() == 1});
    return list;
}

std::optional<SalaryMonth> Payroll::openMonth()
{
    // The first open month in SNO order; nullopt when there are no months or all are closed.
    for (const SalaryMonth& m : months())
        if (!m.closed)
            return m;
    return std::nullopt;
}

QString Payroll::proposedMonth(const QDate& today)
{
    const QList<SalaryMonth> all = months();
    if (all.isEmpty())
        return monthText(today);
    const SalaryMonth& last = all.last();
    if (!last.closed)
        return last.Mont;
    // The year comes from the last four characters of Mont and the month from MonthNo. Example: a
    // closed last month "Dec-2015" with MonthNo 12 gives 2015-12-01, plus one month, "Jan-2016".
    return monthText(QDate(last.Mont.right(4).toInt(), last.MonthNo, 1).addMonths(1));
}

bool Payroll::generationEnabled(const QString& shownMonth)
{
    if (m_db.scalar(QStringLiteral("select count(*) from MonthCrt")).toLongLong() == 0)
        return true;
    // A month that exists but is closed still enables the button; generationRefusal then refuses
    // it as already generated.
    return m_db.scalar(QStringLiteral("select count(*) from MonthCrt where Mont = ? and Clos = 0"),
                       {shownMonth.trimmed()})
               .toLongLong() == 0;
}

std::optional<Problem> Payroll::generationRefusal(const QString& month, const QDate& first)
{
    // Checks run in this order, so the first failing one names the problem: no staff, no salary
    // record, month exists, another month open, month earlier than the last.
    if (m_db.scalar(QStringLiteral("select count(*) from Staff where act = 1")).toLongLong() == 0)
        return Problem::critical(QStringLiteral("Enter Staff please."), QStringLiteral("Staff"));
    // A month without a single pay to write would only be an empty, open month that blocks the
    // next one: say so instead.
    if (m_db.scalar(QStringLiteral("select count(*) from Staff where act = 1 and EID in "
                                   "(select EID from PayRoll group by EID having count(*) = 1)"))
            .toLongLong() == 0)
        return Problem::critical(QStringLiteral("No active employee has a salary record. Enter "
                                                "the salaries in Staff Salary please."),
                                 salaryTitle);
    // Any MonthCrt row for the month refuses it, open or closed.
    if (m_db.scalar(QStringLiteral("select count(*) from MonthCrt where Mont = ?"), {month})
            .toLongLong() > 0)
        return Problem::critical(
            QStringLiteral("Salary of the month %1 is already generated.").arg(month), salaryTitle);
    // Names the oldest open month, by SNO.
    QSqlQuery open =
        m_db.exec(QStringLiteral("select Mont from MonthCrt where Clos = 0 order by SNO LIMIT 1"));
    if (open.next())
        return Problem::critical(QStringLiteral("Salary of the month %1 is not closed yet. Close "
                                                "it before generating another month.")
                                     .arg(open.value(0).toString()),
                                 salaryTitle);
    QSqlQuery last = m_db.exec(
        QStringLiteral("select Mont, Yr, MonthNo from MonthCrt order by SNO desc LIMIT 1"));
    // Compares first days, so with "Mar-2016" last, "Jan-2016" is refused while "May-2016" passes;
    // a skipped month is not refused.
    if (last.next() && QDate(last.value(1).toInt(), last.value(2).toInt(), 1) > first)
        return Problem::critical(
            QStringLiteral("Salary can not be generated for %1, a month before %2.")
                .arg(month, last.value(0).toString()),
            salaryTitle);
    return std::nullopt;
}

std::optional<Problem> Payroll::generate(const QString& typedMonth, int* rowsWritten)
{
    const QString month = normaliseMonth(typedMonth);
    // Nothing is read or written before the typed month is valid.
    if (month.isEmpty())
        return Problem::critical(QStringLiteral("Enter the month as Oct-2015, please."),
                                 QStringLiteral("Month"), QStringLiteral("Month"));
    const QDate first = monthDate(month);
    // At most two passes: a second unique violation, or any other DbError, leaves through the
    // rethrow.
    for (int attempt = 0;; ++attempt) {
        try {
            return writeMonth(month, first, rowsWritten);
        } catch (const DbError& e) {
            // Another workstation generated a month meanwhile: its month row holds the key this
            // one wanted. Nothing of this run was kept; the checks now see that month.
            if (!e.isUniqueViolation() || attempt > 0)
                throw;
        }
    }
}

std::optional<Problem> Payroll::writeMonth(const QString& month, const QDate& first, int* rows)
{
    // A refusal returns before anything is written and before tx.commit.
    Transaction tx(m_db);
    if (auto refusal = generationRefusal(month, first))
        return refusal;
    // The next month number, 1 for an empty table; two workstations can pick the same number,
    // which is the unique violation generate retries.
    const qint64 mcNo =
        m_db.scalar(QStringLiteral("select COALESCE(max(SNO), 0) + 1 from MonthCrt")).toLongLong();
    m_db.exec(QStringLiteral("insert into MonthCrt (SNO, Mont, Yr, MonthNo, Clos) "
                             "values (?, ?, ?, ?, 0)"),
              {mcNo, month, first.year(), first.month()});

    const Dialect& d = m_db.dialect();
    // Every salary row of the run is dated with this day once the insert is done.
    const QDate today = Clock::today();
    // The recovery is the monthly deduction, but never more than the balance still owed nor
    // than the month's pay after the other deductions: a salary never goes below 0 to recover
    // an advance, and what is not recovered stays owed.
    const QString recovery = QStringLiteral(
        "CASE WHEN y.Dadv <= 0 OR y.B <= 0 OR y.Pay + y.PrevC + y.Pother - y.DOP - y.Dother <= 0"
        " THEN 0 WHEN y.Dadv <= y.B AND y.Dadv <= y.Pay + y.PrevC + y.Pother - y.DOP - y.Dother"
        " THEN y.Dadv WHEN y.B <= y.Pay + y.PrevC + y.Pother - y.DOP - y.Dother THEN y.B"
        " ELSE y.Pay + y.PrevC + y.Pother - y.DOP - y.Dother END");
    // Example: Pay 6000, PrevC 0, Pother 500, DOP 200, Dother 0, standing Dadv 1000 and balance
    // 700. The net before recovery is 6300; Dadv exceeds the balance, so R = 700, and Total = 6000
    // + 0 + 500 − 700 − 200 − 0 = 5600.
    const QString total = QStringLiteral("x.Pay + x.PrevC + x.Pother - x.R - x.DOP - x.Dother");
    // The multi-argument arg fills %1 to %5 in order: Total, Bal (Total plus PrevT), the day-based
    // Pay rounded to 0 places, the advance balance B and the recovery R. The recovery R is stored
    // in MonthSalary's Dadv column. Each employee's SNO is one past their own highest, and PrevT
    // is the Bal of their latest row. Dys is 30, Paid and Clos 0.
    const QString insert =
        QStringLiteral(
            "insert into MonthSalary (SNO, EID, name, Mont, MonthNo, SchSession, MCNo, Dat, Dys,"
            " GPay, Pay, PrevC, Pother, Dadv, DOP, Dother, Total, PrevT, Paid, Bal, Clos)"
            " select x.LastSNO + 1, x.EID, x.EmpName, ?, CAST(? AS INTEGER), CAST(? AS INTEGER),"
            " CAST(? AS INTEGER), NULL, 30, x.GPay, x.Pay, x.PrevC,"
            " x.Pother, x.R, x.DOP, x.Dother, %1, x.PrevT, 0, %2, 0 from ("
            " select y.*, %5 AS R from ("
            " select s.EID, s.EmpName, p.Pay AS GPay, %3 AS Pay, p.PrevC, p.Pother, p.Dadv,"
            " p.DOP, p.Dother, %4 AS B,"
            " COALESCE((select max(m.SNO) from MonthSalary m where m.EID = s.EID), 0) AS LastSNO,"
            " COALESCE((select m.Bal from MonthSalary m where m.EID = s.EID"
            " order by m.SNO desc LIMIT 1), 0) AS PrevT"
            " from Staff s join PayRoll p on p.EID = s.EID where s.act = 1) y) x")
            .arg(d.round(total, 2), d.round(total + QStringLiteral(" + x.PrevT"), 2),
                 d.round(QStringLiteral("p.Pay"), 0), balanceOf(QStringLiteral("s.EID")),
                 d.round(recovery, 2));
    // Binds month text, month number, year (as SchSession) and the month's SNO as MCNo, in
    // placeholder order.
    QSqlQuery q = m_db.exec(insert, {month, first.month(), first.year(), mcNo});
    // Reports the salary rows written only when the caller asked.
    if (rows)
        *rows = q.numRowsAffected();
    // Dat was inserted as NULL; this dates every row of this run by its MCNo.
    m_db.exec(QStringLiteral("update MonthSalary set Dat = ? where MCNo = ?"), {today, mcNo});

    // One Advance debit row per salary row with a recovery, numbered after the employee's last
    // Advance SNO, with Bal set to the balance less the recovery and the current user as UID.
    // Example: balance 700 and recovery 700 give Bal 0.
    m_db.exec(QStringLiteral("insert into Advance (SNO, EID, Mont, Dat, Credit, Debit, Bal, UID)"
                             " select COALESCE((select max(a.SNO) from Advance a where a.EID ="
                             " m.EID), 0) + 1, m.EID, m.Mont, m.Dat, 0, m.Dadv, %1 - m.Dadv,"
                             " CAST(? AS INTEGER)"
                             " from MonthSalary m where m.Mont = ? and m.Dadv > 0")
                  .arg(balanceOf(QStringLiteral("m.EID"))),
              {m_session.CurrentUserId, month});
    // The monthly deduction never exceeds what is still owed, and is 0 once it is recovered.
    const QString left = balanceOf(QStringLiteral("PayRoll.EID"));
    // Only deductions at or above the remaining balance change, set to that balance, or 0 when it
    // is negative. Example: Dadv 1000 with 0 left becomes 0; Dadv 500 with 2000 left is untouched.
    m_db.exec(QStringLiteral("update PayRoll set Dadv = CASE WHEN %1 < 0 THEN 0 ELSE %1 END"
                             " where Dadv > 0 and Dadv >= %1 and EID in (select s.EID from Staff"
                             " s where s.act = 1)")
                  .arg(left));

    LedgerEntry salary;
    salary.RNDT = QStringLiteral("0");
    salary.LOC = Loc::SalaryGeneration;
    // saveAdjustment finds this pair again by Loc::SalaryGeneration and this month text, so PRNo
    // must stay the month.
    salary.PRNo = month;
    LedgerEntry recoveries;
    recoveries.RNDT = QStringLiteral("0");
    recoveries.LOC = Loc::AdvanceRecovered;
    recoveries.PRNo = QStringLiteral("0");
    // Ordered by EID, so the ledger lines follow the employees in order.
    QSqlQuery r = m_db.exec(
        QStringLiteral("select EID, Total, Dadv from MonthSalary where Mont = ? order by EID"),
        {month});
    while (r.next()) {
        const qint64 eid = r.value(0).toLongLong();
        // Every row gets a salary pair for its Total, a Total of 0 included.
        salary.addPair(Account::Salaries, Account::SalariesPayable, Money::fromDb(r.value(1)),
                       QStringLiteral("Salary Debited as Liability "),
                       QStringLiteral("Salary to be paid Credited as Liability "), eid, eid);
        // The recovery is kept back from the salary, not paid in: salaries are debited with
        // it (gross pay = Total + recovery) and the advance is credited.
        const Money recovered = Money::fromDb(r.value(2));
        // Rows without a recovery add no recovery pair.
        if (recovered > Money())
            recoveries.addPair(Account::Salaries, Account::StaffAdvances, recovered,
                               QStringLiteral("Salary Debited for Advance recovered "),
                               QStringLiteral("Advance Credited for Salary "), eid, eid);
    }
    Ledger ledger(m_db, m_session);
    // An entry with no lines is not posted.
    if (!salary.lines.isEmpty())
        ledger.postBatch(salary);
    if (!recoveries.lines.isEmpty())
        ledger.postBatch(recoveries);
    // The month row, salary rows, advance rows, deductions and ledger pairs are committed
    // together.
    tx.commit();
    return std::nullopt;
}

Payroll::MonthState Payroll::monthState(const QString& month)
{
    MonthState s;
    const QVariant clos =
        m_db.scalar(QStringLiteral("select Clos from MonthCrt where Mont = ?"), {month.trimmed()});
    // An invalid value means the month has no MonthCrt row; the state stays all false and 0.
    if (!clos.isValid())
        return s;
    s.generated = true;
    s.closed = clos.toInt() == 1;
    // A row counts as paid once its Paid, NULL read as 0, reaches its Total.
    QSqlQuery q = m_db.exec(
        QStringLiteral("select count(*), COALESCE(SUM(CASE WHEN COALESCE(Paid, 0) >= Total"
                       " THEN 1 ELSE 0 END), 0) from MonthSalary where Mont = ?"),
        {month.trimmed()});
    if (q.next()) {
        s.rows = q.value(0).toLongLong();
        s.paid = q.value(1).toLongLong();
    }
    return s;
}

qint64 Payroll::monthRowCount(const QString& month)
{
    return m_db
        .scalar(QStringLiteral("select count(*) from MonthSalary where Mont = ?"),
                {month.trimmed()})
        .toLongLong();
}

void Payroll::closeMonth(const QString& month)
{
    // Marks the month closed whatever its payments; the text must match Mont exactly, as it is not
    // trimmed here.
    m_db.exec(QStringLiteral("update MonthCrt set Clos = 1 where Mont = ?"), {month});
}

void Payroll::monthSalaryTotals(qint64 eid)
{
    // Money still owed from the employee's earlier rows: Total less Paid summed over rows with a
    // lower SNO.
    const QString before =
        QStringLiteral("COALESCE((select SUM(p.Total - COALESCE(p.Paid, 0)) from MonthSalary p"
                       " where p.EID = MonthSalary.EID and p.SNO < MonthSalary.SNO), 0)");
    const Dialect& d = m_db.dialect();
    // Example: SNO 1 with Total 5000, Paid 4000, and SNO 2 with Total 5200, Paid 0. Row 1 gets
    // PrevT 0 and Bal 1000; row 2 gets PrevT 1000 and Bal 6200. A NULL Paid becomes 0.
    m_db.exec(QStringLiteral("update MonthSalary set Paid = COALESCE(Paid, 0), PrevT = %1,"
                             " Bal = %2 where EID = ?")
                  .arg(d.round(before, 2),
                       d.round(QStringLiteral("Total - COALESCE(Paid, 0) + ") + before, 2)),
              {eid});
}

QString Payroll::staffListSql(bool activeOnly, const QString& filter, QVariantList* params)
{
    QString sql = QStringLiteral(
        "select s.EID, s.EmpName, g.Designation, s.BPS, s.DOH, s.ContactNo1, s.Address, s.act"
        " from Staff s join Designations g on s.DgID = g.DgID");
    // "1 = 1" lets the name filter always begin with "and".
    sql += activeOnly ? QStringLiteral(" where s.act <> 0") : QStringLiteral(" where 1 = 1");
    if (!filter.trimmed().isEmpty()) {
        // A case-insensitive prefix match; the parameter is appended only for a non-empty filter.
        sql += QStringLiteral(" and lower(s.EmpName) like lower(?)");
        params->append(filter.trimmed() + QLatin1Char('%'));
    }
    return sql + QStringLiteral(" order by s.EID");
}

QString Payroll::advanceGridSql()
{
    return QStringLiteral("select SNO, Mont as \"Month\", Dat as \"Dated\", Credit, Debit, Bal,"
                          " UID from Advance where EID = ? order by SNO");
}

PayRecord Payroll::payRecord(qint64 eid)
{
    PayRecord r;
    // No PayRoll row leaves every field 0, and NULL columns read as 0.
    QSqlQuery q = m_db.exec(
        QStringLiteral("select Pay, PrevC, Pother, Dadv, DOP, Dother from PayRoll where EID = ?"),
        {eid});
    if (q.next())
        r = {num(q.value(0)), num(q.value(1)), num(q.value(2)),
             num(q.value(3)), num(q.value(4)), num(q.value(5))};
    return r;
}

bool Payroll::hasPayRecord(qint64 eid)
{
    return m_db.scalar(QStringLiteral("select count(*) from PayRoll where EID = ?"), {eid})
               .toLongLong() > 0;
}

std::optional<Problem> Payroll::savePayRecord(qint64 eid, const PayRecord& r)
{
    Transaction tx(m_db);
    // An invalid value means no such employee; inactive employees are refused the same way.
    const QVariant act = m_db.scalar(QStringLiteral("select act from Staff where EID = ?"), {eid});
    if (!act.isValid() || act.toInt() == 0)
        return Problem::critical(QStringLiteral("Employee does not exist with ID=%1").arg(eid),
                                 QStringLiteral("Employee"));
    // EID comes last so one list binds both the update and the insert.
    const QVariantList values{Money::fromDouble(r.Pay).toDb(),
                              Money::fromDouble(r.PrevC).toDb(),
                              Money::fromDouble(r.Pother).toDb(),
                              Money::fromDouble(r.Dadv).toDb(),
                              Money::fromDouble(r.DOP).toDb(),
                              Money::fromDouble(r.Dother).toDb(),
                              m_session.CurrentUserId,
                              eid};
    for (int attempt = 0;; ++attempt) {
        QSqlQuery u = m_db.exec(QStringLiteral("update PayRoll set Pay = ?, PrevC = ?, Pother = ?,"
                                               " Dadv = ?, DOP = ?, Dother = ?, UID = ?"
                                               " where EID = ?"),
                                values);
        // An existing record was updated; otherwise the record is inserted.
        if (u.numRowsAffected() > 0)
            break;
        // The insert runs under its own Transaction, committed only when it succeeds.
        Transaction step(m_db);
        try {
            m_db.exec(QStringLiteral("insert into PayRoll (Pay, PrevC, Pother, Dadv, DOP, Dother,"
                                     " UID, EID) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                      values);
            step.commit();
            break;
        } catch (const DbError& e) {
            // Another workstation added the record first: update it instead.
            if (!e.isUniqueViolation() || attempt > 0)
                throw;
        }
    }
    tx.commit();
    return std::nullopt;
}

double Payroll::advanceTaken(qint64 eid)
{
    return num(m_db.scalar(QStringLiteral("select SUM(Credit) from Advance where EID = ?"), {eid}));
}

double Payroll::advanceRecovered(qint64 eid)
{
    return num(m_db.scalar(QStringLiteral("select SUM(Debit) from Advance where EID = ?"), {eid}));
}

double Payroll::advanceBalance(qint64 eid)
{
    // "?" is pasted in as the EID expression, so eid binds to it.
    return num(m_db.scalar(QStringLiteral("select ") + balanceOf(QStringLiteral("?")), {eid}));
}

std::optional<MonthSalaryRow> Payroll::monthRow(qint64 eid, const QString& month)
{
    QSqlQuery q = m_db.exec(
        QStringLiteral("select EID, name, Mont, Dys, GPay, Pay, PrevC, Pother, Dadv, DOP, Dother,"
                       " Total, PrevT, Paid, Bal from MonthSalary where EID = ? and Mont = ?"),
        {eid, month});
    if (!q.next())
        return std::nullopt;
    MonthSalaryRow r;
    r.EID = q.value(0).toLongLong();
    r.name = q.value(1).toString();
    r.Mont = q.value(2).toString();
    r.Dys = q.value(3).toInt();
    // The order here must match the select list from GPay to Bal, which is columns 4 to 14.
    double* money[] = {&r.GPay,   &r.Pay,   &r.PrevC, &r.Pother, &r.Dadv, &r.DOP,
                       &r.Dother, &r.Total, &r.PrevT, &r.Paid,   &r.Bal};
    for (int i = 0; i < 11; ++i)
        *money[i] = num(q.value(4 + i));
    return r;
}

QString Payroll::monthSearchSql()
{
    // The left join keeps month rows with no QStaffGen row, with empty name, designation and
    // scale.
    return QStringLiteral("select m.EID, q.EmpName, q.Designation, q.BPS from MonthSalary m"
                          " left join QStaffGen q on q.EID = m.EID where m.Mont = ? and"
                          " (m.EID = ? or lower(m.name) like lower(?)) order by m.EID");
}

QVariantList Payroll::monthSearchParams(const QString& typed, const QString& month)
{
    const QString text = typed.trimmed();
    bool isNumber = false;
    const qint64 number = text.toLongLong(&isNumber);
    // Text that is not a number binds -1 as the id, so only the name matches. Example: "12" finds
    // EID 12 and any name containing "12".
    return {month, isNumber ? number : -1, QLatin1Char('%') + text + QLatin1Char('%')};
}

QList<qint64> Payroll::findInMonth(const QString& typed, const QString& month)
{
    QList<qint64> ids;
    // Empty text returns nothing instead of running with "%%", which would match every name.
    if (typed.trimmed().isEmpty())
        return ids;
    QSqlQuery q = m_db.exec(monthSearchSql(), monthSearchParams(typed, month));
    while (q.next())
        ids.append(q.value(0).toLongLong());
    return ids;
}

qint64 Payroll::stepInMonth(qint64 eid, const QString& month, int step)
{
    const QString sql =
        step > 0 ? QStringLiteral("select min(m.EID) from MonthSalary m join Staff s on s.EID ="
                                  " m.EID where m.Mont = ? and m.EID > ? and s.act = 1")
                 : QStringLiteral("select max(m.EID) from MonthSalary m join Staff s on s.EID ="
                                  " m.EID where m.Mont = ? and m.EID < ? and s.act = 1");
    const QVariant v = m_db.scalar(sql, {month, eid});
    // Null when no active employee lies in that direction; that case gives 0.
    return v.isNull() ? 0 : v.toLongLong();
}

double Payroll::bankBalance(qint64 bankId)
{
    // Sums DR − CR over the Bank account lines whose PerID is this bank, the PerID a cheque line
    // is given below.
    return num(m_db.scalar(QStringLiteral("select SUM(DR - CR) from QTransactionDetails"
                                          " where AccTID = ? and PerID = ?"),
                           {Account::Bank, bankId}));
}

std::optional<Problem> Payroll::saveAdjustment(const SalaryAdjustment& a, MonthSalaryRow* saved)
{
    // Checked before any transaction is opened.
    if (a.Dys > 31)
        return Problem::critical(QStringLiteral("Days more than 31 can not be enter. Please "
                                                "adjust in Previous Credit Section."),
                                 QStringLiteral("Days"), QStringLiteral("Dys"));
    const bool payment = a.transaction == SalaryTransaction::Payment;
    const bool cheque = payment && a.mode == PaymentMode::Second;
    // Made whole before use; 0 saves the adjustment without a payment entry.
    const double amount = Money::fromDouble(a.amount).whole().toDb();
    if (cheque && amount != 0 && a.bankId <= 0)
        return Problem::critical(QStringLiteral("Select the bank of the cheque, please."),
                                 QStringLiteral("Bank"), QStringLiteral("Bank"));

    Transaction tx(m_db);
    // Waits for a closing of the month on another workstation, and then sees it.
    const QVariant clos = m_db.scalar(QStringLiteral("select Clos from MonthCrt where Mont = ?") +
                                          m_db.dialect().forShare(),
                                      {a.Mont});
    const auto row = monthRow(a.EID, a.Mont);
    // A missing month, a closed month and a missing employee row all give the same message.
    if (!clos.isValid() || clos.toInt() != 0 || !row)
        return Problem::critical(
            QStringLiteral("The month %1 is closed; its salaries can not be changed.").arg(a.Mont),
            QStringLiteral("Save"));

    // Pay comes from the stored GPay and the new days, not from a shown pay.
    const Money pay = Money::fromDouble(adjustedPay(row->GPay, a.Dys));
    // A payment adds the amount to Paid and a deduction takes it back.
    const double delta = payment ? amount : -amount;
    // Total from the shown values and the recovery booked at generation (its ledger pair stays
    // as it is); Paid and Bal from what is stored now, so a payment saved meanwhile on another
    // workstation is kept.
    const double total = adjustedTotal(pay.toDb(), a.PrevC, a.Pother, row->Dadv, a.DOP, a.Dother);
    // A negative Total is refused before anything is written.
    if (total < 0)
        return Problem::critical(QStringLiteral("Total can not be less than 0. Please adjust the "
                                                "deductions."),
                                 QStringLiteral("Total"), QStringLiteral("Dother"));
    // In standard SQL each Paid on the right is the value before this update. Example: total 5600,
    // PrevT 1000, old Paid 2000, payment 3000 give Paid 5000 and Bal 5600 + 1000 − 2000 − 3000 =
    // 1600.
    m_db.exec(QStringLiteral("update MonthSalary set Pay = ?, Dys = ?, PrevC = ?, Pother = ?,"
                             " DOP = ?, Dother = ?, Total = ?, Paid = Paid + ?,"
                             " Bal = ? + PrevT - Paid - ? where EID = ? and Mont = ?"),
              {pay.toDb(), a.Dys, Money::fromDouble(a.PrevC).toDb(),
               Money::fromDouble(a.Pother).toDb(), Money::fromDouble(a.DOP).toDb(),
               Money::fromDouble(a.Dother).toDb(), total, delta, total, delta, a.EID, a.Mont});
    // Read back so the restated pair and the caller get Paid and Bal as stored.
    const auto now = monthRow(a.EID, a.Mont);

    Ledger ledger(m_db, m_session);
    // Finds the month's salary pair by Loc::SalaryGeneration, the month text and the employee, and
    // sets it to the stored Total.
    ledger.restatePair(Loc::SalaryGeneration, a.Mont, a.EID, Account::Salaries,
                       Account::SalariesPayable, now->Total);
    if (amount != 0) {
        LedgerEntry e;
        e.RNDT = QStringLiteral("0");
        e.LOC = Loc::SalaryPayment;
        e.PRNo = a.bankText;
        // Built line by line so the bank line carries the bank in PerID while the payable line
        // carries the employee.
        if (cheque) {
            LedgerLine bank;
            bank.AccTID = Account::Bank;
            bank.RefID = Account::SalariesPayable;
            bank.PerID = a.bankId;
            bank.RSNO = a.EID;
            bank.CR = amount;
            bank.Description = QStringLiteral("Bank Credited for Salary due ");
            LedgerLine due;
            due.AccTID = Account::SalariesPayable;
            due.RefID = Account::Bank;
            due.PerID = a.EID; // the payable row names whose salary was paid
            due.RSNO = a.EID;
            due.DR = amount;
            due.Description = QStringLiteral("Salary due Debited for Bank");
            e.lines = {bank, due};
        } else if (payment) {
            e.addPair(Account::SalariesPayable, Account::Cash, amount,
                      QStringLiteral("Salary due debited for Cash "),
                      QStringLiteral("Cash Credited for Salary due"), a.EID, a.EID);
        } else if (a.mode == PaymentMode::Cash) {
            e.addPair(Account::Cash, Account::SalariesPayable, amount,
                      QStringLiteral("cash debited for Salary to pay "),
                      QStringLiteral("Salary due Credited for Cash "), a.EID, a.EID);
        } else {
            e.addPair(Account::Salaries, Account::SalariesPayable, amount,
                      QStringLiteral("Salary debited for Salary to pay "),
                      QStringLiteral("Salary due Credited for Salary "), a.EID, a.EID);
        }
        ledger.post(e);
    }
    tx.commit();
    // Filled only after the commit.
    if (saved)
        *saved = *now;
    return std::nullopt;
}

std::optional<Problem> Payroll::payAdvance(const AdvancePayment& p)
{
    // Made whole before the check, so the advance booked is the checked amount.
    const double amount = Money::fromDouble(p.amount).whole().toDb();
    if (amount <= 0)
        return Problem::critical(QStringLiteral("Enter a valid amount as advance payment, please."),
                                 QStringLiteral("Amount?"), QStringLiteral("NewAdvance"));
    if (p.byCheque && p.bankId <= 0)
        return Problem::critical(QStringLiteral("Select the bank of the cheque, please."),
                                 QStringLiteral("Bank"), QStringLiteral("Bank"));
    Transaction tx(m_db);
    const QVariant act =
        m_db.scalar(QStringLiteral("select act from Staff where EID = ?"), {p.EID});
    if (!act.isValid() || act.toInt() == 0)
        return Problem::critical(QStringLiteral("Employee does not exist with ID=%1").arg(p.EID),
                                 QStringLiteral("Employee"));
    // The Advance row's month comes from the payment date, not from the open salary month.
    const QString month = monthText(p.date);
    // The callback is given the SNO to use; the balance is read inside it, just before the insert.
    // Example: balance 700 and advance 2000 give Bal 2700.
    insertWithNextNumber(
        m_db, QStringLiteral("Advance"), QStringLiteral("SNO"),
        [&](qint64 sno) {
            const double balance = advanceBalance(p.EID) + amount;
            m_db.exec(QStringLiteral("insert into Advance (SNO, EID, Mont, Dat, Credit, Debit,"
                                     " Bal, UID) values (?, ?, ?, ?, ?, 0, ?, ?)"),
                      {sno, p.EID, month, p.date, amount, Money::fromDouble(balance).toDb(),
                       m_session.CurrentUserId});
        },
        QStringLiteral("EID = ?"), {p.EID});
    // Replaces the standing monthly deduction; an employee without a PayRoll row has none to
    // update.
    m_db.exec(QStringLiteral("update PayRoll set Dadv = ? where EID = ?"),
              {Money::fromDouble(p.monthlyDeduction).toDb(), p.EID});

    LedgerEntry e;
    e.RNDT = QStringLiteral("0");
    e.LOC = Loc::StaffAdvance;
    e.PRNo = QStringLiteral("0");
    if (p.byCheque) {
        e.addPair(Account::StaffAdvances, Account::Bank, amount,
                  QStringLiteral("Advance Debited againt Bank "),
                  QStringLiteral("Bank Credited against Advance "), p.EID, p.EID);
        // The second line of the pair is the Bank credit; it carries the bank so bankBalance
        // counts it.
        e.lines[1].PerID = p.bankId;
    } else {
        e.addPair(Account::StaffAdvances, Account::Cash, amount,
                  QStringLiteral("Advance Debited againt Cash "),
                  QStringLiteral("Cash Credited against Advance "), p.EID, p.EID);
    }
    // Posted before the commit, so the advance row, deduction and ledger pair are kept together.
    Ledger(m_db, m_session).post(e);
    tx.commit();
    return std::nullopt;
}

QString Payroll::advancePaymentsSql()
{
    // The printout lists the same rows as the adjustment screen's grid.
    return advanceGridSql();
}

QString Payroll::advancePaymentsGridSql()
{
    // Same rows, with the screen's column headings.
    return QStringLiteral("select SNO, Mont as \"Month\", Dat as \"Dated\", Credit as \"Paid\","
                          " Debit as \"Recocery\", Bal as \"Balance\", UID from Advance"
                          " where EID = ? order by SNO");
}

QString Payroll::salarySheetSql()
{
    return QStringLiteral("select EID, Name, Pay, PrevC, Pother, Dadv, DOP, Dother, Total, Dys,"
                          " GPay, PrevT, Paid, Bal, Mont from MonthSalary where Mont = ?"
                          " order by EID");
}

QString Payroll::salaryReportSql(const SalaryReportFilter& f, QVariantList* params)
{
    // Each set filter appends its clause and its parameters in the same order, so the ?
    // placeholders line up.
    QString sql = QStringLiteral("select EID, EmpName, Pay, PrevC, Pother, DAdv, DOP, Dother,"
                                 " Total, Dys, GPay, PrevT, Paid, Bal, Mont from QStaff"
                                 " where 1 = 1");
    if (!f.year.isEmpty()) {
        sql += QStringLiteral(" and SchSession = ?");
        // The year is bound as a number.
        params->append(f.year.toInt());
    }
    // The range filters only when both ends are set.
    if (f.fromSno > 0 && f.toSno > 0) {
        sql += QStringLiteral(" and Sno >= ? and Sno <= ?");
        params->append(f.fromSno);
        params->append(f.toSno);
    }
    if (f.cid > 0) {
        sql += QStringLiteral(" and CID = ?");
        params->append(f.cid);
    }
    if (f.dgId > 0) {
        sql += QStringLiteral(" and DgID = ?");
        params->append(f.dgId);
    }
    if (f.eid > 0) {
        sql += QStringLiteral(" and EID = ?");
        params->append(f.eid);
    }
    return sql + QStringLiteral(" order by EID, Sno");
}

QString Payroll::salaryReportHeading(const SalaryReportFilter& f)
{
    QStringList parts;
    if (!f.year.isEmpty())
        parts << QStringLiteral("Schsession=") + f.year;
    if (f.fromSno > 0 && f.toSno > 0)
        parts << QStringLiteral(" From :") + f.fromMonth + QStringLiteral(" To : ") + f.toMonth;
    if (f.cid > 0)
        parts << QStringLiteral(" Categ : ") + f.categName;
    if (f.dgId > 0)
        parts << QStringLiteral(" Desig : ") + f.designation;
    if (f.eid > 0)
        parts << QStringLiteral(" Emp Name :") + f.empLabel;
    return parts.join(QLatin1Char(','));
}

} // namespace wdx
