/*
 * Keeps each employee's security deposit account, stored as StaffSecurity rows that hold either
 * security received or an amount paid back. StaffSecurityDesk finds employees by id or name, loads
 * an account with its entries and totals, records a repayment, and prints a statement. A repayment
 * runs in one transaction: it locks the employee row, reads the balance, refuses an amount over
 * it, and writes the row under the open salary month. Session rights decide whether saving and
 * reporting are allowed.
 */
#include "StaffSecurity.h"

#include "Database.h"
#include "Money.h"
#include "Report.h"
#include "ReportData.h"
#include "ReportOutput.h"
#include "Session.h"

#include <QSqlQuery>

namespace wdx {

namespace {

// The section number passed to Rights.has by both permission checks.
constexpr int kStaffSection = 9;

// The alias is put before act. For example, "s." with PresentStaff gives " AND s.act = 1".
// AllStaff, or any other value, adds no condition.
QString scopeCondition(StaffSecurityDesk::Scope scope, const QString& alias = {})
{
    switch (scope) {
    case StaffSecurityDesk::PresentStaff:
        return QStringLiteral(" AND %1act = 1").arg(alias);
    case StaffSecurityDesk::LeftStaff:
        return QStringLiteral(" AND %1act = 0").arg(alias);
    case StaffSecurityDesk::AllStaff:
        break;
    }
    return {};
}

} // namespace

bool StaffSecurityDesk::canSave() const
{
    return m_session.Rights.has(kStaffSection, Flag::RE);
}

bool StaffSecurityDesk::canReport() const
{
    return m_session.Rights.has(kStaffSection, Flag::RH);
}

// Takes the highest-SNO month that is not closed, or the text "0" when every month is closed or
// none exist.
QString StaffSecurityDesk::openMonth()
{
    const QVariant m = m_db.scalar(QStringLiteral("SELECT Mont FROM MonthCrt WHERE Clos = 0"
                                                  " ORDER BY SNO DESC LIMIT 1"));
    return m.isNull() ? QStringLiteral("0") : m.toString();
}

QList<StaffSecurityDesk::Employee> StaffSecurityDesk::search(const QString& text, Scope scope)
{
    // The text is trimmed and lowercased for a contains-match, so "  Ali" becomes "%ali%".
    const QString part = QLatin1Char('%') + text.trimmed().toLower() + QLatin1Char('%');
    bool numeric = false;
    const int id = text.trimmed().toInt(&numeric);
    QList<Employee> out;
    const auto read = [&](QSqlQuery q) {
        while (q.next())
            out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toInt()});
    };
    read(m_db.exec(QStringLiteral("SELECT EID, EmpName, Designation, BPS FROM QStaff2"
                                  " WHERE (EID = ? OR LOWER(EmpName) LIKE ?)%1 ORDER BY EmpName")
                       .arg(scopeCondition(scope)),
                   {numeric ? id : -1, part}));
    // Zero or one row is returned as found, including a single id match. For example, if "12"
    // matches EID 12 and also names containing "12", the query runs again on names only, and EID
    // 12 drops out unless its name matches.
    if (out.size() <= 1)
        return out;
    // Several: the list shows the name matches.
    out.clear();
    read(m_db.exec(QStringLiteral("SELECT EID, EmpName, Designation, BPS FROM QStaff2"
                                  " WHERE LOWER(EmpName) LIKE ?%1 ORDER BY EmpName")
                       .arg(scopeCondition(scope)),
                   {part}));
    return out;
}

bool StaffSecurityDesk::exists(int eid)
{
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Staff WHERE EID = ?"), {eid}).toInt() >
           0;
}

// Returns nothing when the employee is not in QStaff2. The entries come in date order, then
// insertion order.
std::optional<StaffSecurityDesk::Account> StaffSecurityDesk::load(int eid)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT EID, EmpName, Designation, BPS FROM QStaff2"
                                           " WHERE EID = ?"),
                            {eid});
    if (!q.next())
        return std::nullopt;
    Account a;
    a.employee = {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                  q.value(3).toInt()};
    QSqlQuery rows = m_db.exec(QStringLiteral("SELECT Mont, Dat, Security, Paid FROM StaffSecurity"
                                              " WHERE EID = ? ORDER BY Dat, ID"),
                               {eid});
    Money security, paid;
    while (rows.next()) {
        a.entries.append({rows.value(0).toString(), rows.value(1).toDate(),
                          rows.value(2).toDouble(), rows.value(3).toDouble()});
        // The totals are added up as Money from each row and turned back into doubles only at the
        // end.
        security += Money::fromDb(rows.value(2));
        paid += Money::fromDb(rows.value(3));
    }
    a.totalSecurity = security.toDb();
    a.totalPaid = paid.toDb();
    return a;
}

std::optional<Problem> StaffSecurityDesk::pay(int eid, double amount, const QDate& today)
{
    // The checks run in this order: the employee exists, the amount parses, then the amount is
    // above zero. The first failure names its field.
    if (!exists(eid))
        return Problem::critical(QStringLiteral("Employee with this ID does not exist."),
                                 QStringLiteral("Staff"), QStringLiteral("txtEmpID"));
    Money money;
    if (!Money::tryFromDouble(amount, &money))
        return Problem::critical(QStringLiteral("Enter amount please."), QStringLiteral("Amount"),
                                 QStringLiteral("txtPayment"));
    // The amount is stored as it reads back through Money, not as it was typed.
    amount = money.toDb();
    if (money <= Money())
        return Problem::critical(QStringLiteral("Enter amount please."), QStringLiteral("Amount"),
                                 QStringLiteral("txtPayment"));
    Transaction tx(m_db);
    // The employee's row is the lock every payment to that employee takes first.
    m_db.exec(m_db.engine() == Engine::PostgreSQL
                  ? QStringLiteral("SELECT EID FROM Staff WHERE EID = ? FOR UPDATE")
                  : QStringLiteral("SELECT EID FROM Staff WHERE EID = ?"),
              {eid});
    const Money balance = sumCents(m_db, QStringLiteral("Security"), QStringLiteral("Paid"),
                                   QStringLiteral("FROM StaffSecurity WHERE EID = ?"), {eid});
    // The payment may not exceed the balance sumCents reports from the employee's Security and
    // Paid columns. For example, with a balance of 800, 900 is refused and 800 is accepted.
    if (money > balance)
        return Problem::critical(QStringLiteral("Correct the amount please."),
                                 QStringLiteral("Amount"), QStringLiteral("txtPayment"));
    // A repayment row has Security 0 and the amount under Paid. It is dated today and tagged with
    // openMonth, which may be "0".
    m_db.exec(QStringLiteral("INSERT INTO StaffSecurity (EID, Mont, Dat, Security, Paid)"
                             " VALUES (?, ?, ?, 0, ?)"),
              {eid, openMonth(), today, amount});
    tx.commit();
    return std::nullopt;
}

ReportPages StaffSecurityDesk::statement(const Account& account)
{
    Report report = Report::load(QStringLiteral("rptStaffSecurity"));
    const Employee& e = account.employee;
    report.setCaption(QStringLiteral("lblEmployee"),
                      QStringLiteral("%1/ %2 (%3)").arg(e.eid).arg(e.name, e.designation));
    // The balance is printed with no decimals, so 800.0 shows as "800".
    report.setCaption(QStringLiteral("lblBalance"), QString::number(account.balance(), 'f', 0));
    const ReportData data = ReportData::fromSql(
        m_db,
        QStringLiteral("SELECT Dat, Mont, Security, Paid FROM StaffSecurity WHERE EID = ?"
                       " ORDER BY Dat, ID"),
        {e.eid});
    return PrepareReport(report, data, true, true, m_session);
}

} // namespace wdx
