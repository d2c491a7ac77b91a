#pragma once

#include "Clock.h"
#include "Problem.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace wdx {

class Database;
struct Session;

// Staff and payroll rights (section 9 of the rights table).
inline constexpr int PayrollRights = 9;

// One salary month as "Created Months" lists it.
struct SalaryMonth {
    qint64 SNO = 0;
    QString Mont;
    int Yr = 0;
    int MonthNo = 0;
    bool closed = false;
};

// An employee's standing pay record (PayRoll); all 0 when the employee has none.
struct PayRecord {
    double Pay = 0, PrevC = 0, Pother = 0, Dadv = 0, DOP = 0, Dother = 0;
    double monthlyTotal() const { return Pay + PrevC + Pother; }
    double deductionsTotal() const { return Dadv + DOP + Dother; }
    double netPayable() const { return monthlyTotal() - deductionsTotal(); }
};

// One employee's row of a salary month (MonthSalary).
struct MonthSalaryRow {
    qint64 EID = 0;
    QString name;
    QString Mont;
    int Dys = 30;
    double GPay = 0, Pay = 0, PrevC = 0, Pother = 0, Dadv = 0, DOP = 0, Dother = 0, Total = 0,
           PrevT = 0, Paid = 0, Bal = 0;
    double grandTotal() const { return Total + PrevT; }
};

// "Payments" add the amount to what was paid, "Deduction" takes it back.
enum class SalaryTransaction { Payment, Deduction };
// Cash, or the second option: "Bank Cheque" under "Payments", "Credit" under "Deduction".
enum class PaymentMode { Cash, Second };

// What "Salary Adjustment" saves for the loaded employee of the open month.
struct SalaryAdjustment {
    qint64 EID = 0;
    QString Mont;
    int Dys = 30;
    double PrevC = 0, Pother = 0, DOP = 0, Dother = 0;
    SalaryTransaction transaction = SalaryTransaction::Payment;
    PaymentMode mode = PaymentMode::Cash;
    qint64 bankId = 0; // the chosen bank (BSNO), 0 for none
    QString bankText;  // the bank list's text, stored as the rows' PRNo
    double amount = 0; // whole number
};

// A staff advance paid on "Advance Payments".
struct AdvancePayment {
    qint64 EID = 0;
    double amount = 0;
    double monthlyDeduction = 0;
    bool byCheque = false;
    qint64 bankId = 0;
    QDate date = Clock::today();
};

// "Salary Reporting"'s filters; empty texts and 0 ids do not filter.
struct SalaryReportFilter {
    QString year;
    qint64 fromSno = 0, toSno = 0;
    QString fromMonth, toMonth;
    qint64 cid = 0;
    QString categName;
    qint64 dgId = 0;
    QString designation;
    qint64 eid = 0;
    QString empLabel;
};

// The monthly salary run and everything around it: months generated once, advances recovered
// no further than owed, the month rows adjusted and paid, advances paid. Every ledger row goes
// through Ledger::post inside the transaction of its document.
class Payroll {
public:
    Payroll(Database& db, Session& session) : m_db(db), m_session(session) {}

    // Month texts: English three-letter month, "-", year ("Oct-2015"), whatever the locale.
    static QString monthText(const QDate& date);
    // A typed month in that form, in any case, normalised ("oct-2015" -> "Oct-2015"); empty
    // for anything else.
    static QString normaliseMonth(const QString& typed);
    // The first day of the month a month text names; invalid for anything else.
    static QDate monthDate(const QString& text);

    // Basic pay for days worked: generation rounds halves away from zero, the adjustment screen
    // to the even number.
    static double generatedPay(double gpay, int days);
    static double adjustedPay(double gpay, int days);
    // The adjusted month's Total: pay plus additions less deductions, to a whole amount.
    static double adjustedTotal(double pay, double prevC, double pother, double dadv, double dop,
                                double dother);

    // "Salary Generations".
    QList<SalaryMonth> months();
    std::optional<SalaryMonth> openMonth();
    // The month the box shows on opening: the open month, else the one after the last, else
    // today's.
    QString proposedMonth(const QDate& today);
    // "Generate Salary" is enabled when no month exists yet or the shown month has no open row.
    bool generationEnabled(const QString& shownMonth);
    // Generates the month in one transaction: its MonthCrt row, one MonthSalary row per active
    // employee with a pay record, the recoveries of advances, the ledger pairs. Refused when the
    // month exists, another is open, or it comes before the last one.
    std::optional<Problem> generate(const QString& typedMonth, int* rowsWritten = nullptr);
    void closeMonth(const QString& month);
    // How many employees' rows the month has (what its salary report would list).
    qint64 monthRowCount(const QString& month);
    // A month's salary as it stands: not generated, generated (its rows, and those whose Total
    // is paid in full), or closed.
    struct MonthState {
        bool generated = false;
        bool closed = false;
        qint64 rows = 0;
        qint64 paid = 0;
    };
    MonthState monthState(const QString& month);
    // Rewrites PrevT and Bal of every MonthSalary row of the employee from its Total and Paid,
    // month by month.
    void monthSalaryTotals(qint64 eid);

    // "Employee Salary Adjustment".
    static QString staffListSql(bool activeOnly, const QString& filter, QVariantList* params);
    static QString advanceGridSql(); // one parameter: EID
    PayRecord payRecord(qint64 eid);
    bool hasPayRecord(qint64 eid);
    std::optional<Problem> savePayRecord(qint64 eid, const PayRecord& record);
    double advanceTaken(qint64 eid);
    double advanceRecovered(qint64 eid);
    // The running advance balance: the sum of Credit - Debit of the employee's rows.
    double advanceBalance(qint64 eid);

    // "Salary Adjustment".
    std::optional<MonthSalaryRow> monthRow(qint64 eid, const QString& month);
    // Employees of the month whose id is the number typed or whose name contains the text.
    QList<qint64> findInMonth(const QString& typed, const QString& month);
    // Those employees with name, designation and pay scale; parameters: month, id, name text.
    static QString monthSearchSql();
    static QVariantList monthSearchParams(const QString& typed, const QString& month);
    // The nearest active employee of the month after (step 1) or before (step -1) eid; 0 when
    // there is none.
    qint64 stepInMonth(qint64 eid, const QString& month, int step);
    double bankBalance(qint64 bankId);
    // Saves the adjustment and, for an amount, its payment: the month row's own values, Paid
    // and Bal added in the database, the employee's salary pair restated, the payment pair
    // posted. Refused when the month was closed meanwhile.
    std::optional<Problem> saveAdjustment(const SalaryAdjustment& adjustment,
                                          MonthSalaryRow* saved = nullptr);

    // "Advance Payments".
    std::optional<Problem> payAdvance(const AdvancePayment& payment);
    static QString advancePaymentsSql();     // the printout's rows; one parameter: EID
    static QString advancePaymentsGridSql(); // the screen's grid; one parameter: EID

    // Printouts' queries.
    static QString salarySheetSql(); // one parameter: the month text
    static QString salaryReportSql(const SalaryReportFilter& filter, QVariantList* params);
    static QString salaryReportHeading(const SalaryReportFilter& filter);

private:
    std::optional<Problem> generationRefusal(const QString& month, const QDate& first);
    std::optional<Problem> writeMonth(const QString& month, const QDate& first, int* rows);

    Database& m_db;
    Session& m_session;
};

} // namespace wdx
