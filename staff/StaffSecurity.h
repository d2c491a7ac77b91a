#pragma once

#include "Clock.h"
#include "Problem.h"
#include "ReportPages.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// Security amounts the hospital holds for its staff and pays back in instalments. The balance
// held is always computed from the rows: the sum of Security less the sum of Paid.
class StaffSecurityDesk {
public:
    enum Scope { PresentStaff, LeftStaff, AllStaff };

    struct Employee {
        int eid = 0;
        QString name, designation;
        int bps = 0;
    };
    struct Entry {
        QString month;
        QDate date;
        double security = 0, paid = 0;
    };
    struct Account {
        Employee employee;
        QList<Entry> entries; // by date
        double totalSecurity = 0, totalPaid = 0;
        double balance() const { return totalSecurity - totalPaid; }
    };

    StaffSecurityDesk(Database& db, const Session& session) : m_db(db), m_session(session) {}

    // The open salary month: the last month not closed; "0" when there is none.
    QString openMonth();
    // Employees for "Emp ID:": a whole number matches by id and by name, a text by name only;
    // any case. Several matches list name matches only, by name.
    QList<Employee> search(const QString& text, Scope scope);
    std::optional<Account> load(int eid);
    bool exists(int eid);
    // Records a payment back in the open month, dated today. The balance is read again inside
    // the transaction with the employee's row locked, so two workstations paying the last of
    // it at once give one payment and one refusal. Up to the whole balance may be paid.
    std::optional<Problem> pay(int eid, double amount, const QDate& today = Clock::today());
    // The employee's statement; throws ReportError or DbError.
    ReportPages statement(const Account& account);

    bool canSave() const;
    bool canReport() const;

private:
    Database& m_db;
    const Session& m_session;
};

} // namespace wdx
