#pragma once

#include "Payroll.h"
#include "UiHelpers.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace wdx {

class ScreenRegistry;

// Registers the payroll screens with the frame.
void registerPayrollScreens(ScreenRegistry& registry);

// "Salary Generations": the months created so far, the month to generate, closing and printing.
class SalaryGenerationsScreen : public Screen {
    Q_OBJECT
public:
    SalaryGenerationsScreen(Database& db, Session& session, QWidget* parent = nullptr);

public slots:
    void generate();
    void closeMonth();
    void print();

private:
    void refresh();

    Payroll m_payroll;
    QTableView* m_grid;
    QLineEdit* m_month;
    QPushButton *m_generate, *m_close, *m_print;
};

// "Employee Salary Adjustment": each employee's standing pay record and advance details.
class EmployeeSalaryAdjustmentScreen : public Screen {
    Q_OBJECT
public:
    EmployeeSalaryAdjustmentScreen(Database& db, Session& session, QWidget* parent = nullptr);
    // Shows the employee of the list row.
    void LoadEmp(qint64 eid);

public slots:
    void save();
    void printPaySlip();
    void clear();

private:
    void fillList();
    void showTotals();
    PayRecord shown() const;

    Payroll m_payroll;
    qint64 m_eid = 0;
    QLineEdit* m_filter;
    QCheckBox* m_activeOnly;
    QLabel* m_listed;
    QTableView* m_list;
    QLineEdit *m_id, *m_name, *m_fname, *m_desig, *m_active;
    QLabel* m_photo;
    QLineEdit *m_pay, *m_prevC, *m_pother, *m_dadv, *m_dop, *m_dother;
    QLabel *m_monthlyTotal, *m_deductionsTotal, *m_allowances, *m_deductions, *m_net;
    QLineEdit *m_advBalance, *m_advTaken, *m_recovery;
    QTableView* m_advances;
    QTabWidget* m_tabs;
    QPushButton *m_save, *m_slip, *m_clear;
};

// "Salary Adjustment": one employee's row of the open month, its payments and deductions.
class SalaryAdjustmentScreen : public Screen {
    Q_OBJECT
public:
    SalaryAdjustmentScreen(Database& db, Session& session, QWidget* parent = nullptr);
    void LoadEmp(qint64 eid);
    void ClearAll();

public slots:
    void find();
    void save();
    void salarySlip();
    void step(int direction);
    void recalculate();

private:
    void showRow(const MonthSalaryRow& row);
    void showBalance();
    void modeChanged();
    void showBankBalance();
    double field(QLineEdit* box) const;

    Payroll m_payroll;
    QString m_month;
    std::optional<MonthSalaryRow> m_row;
    QLineEdit *m_monthBox, *m_id, *m_name, *m_category, *m_scale, *m_contact, *m_designation,
        *m_advance;
    QLabel* m_photo;
    QLineEdit *m_days, *m_gpay, *m_pay, *m_prevC, *m_pother, *m_dadv, *m_dop, *m_dother, *m_total,
        *m_prevT, *m_grand, *m_paid, *m_bal, *m_amount;
    QRadioButton *m_payments, *m_deduction, *m_cash, *m_second;
    QComboBox* m_bank;
    QLabel* m_bankBalance;
    QTableView* m_found;
    QPushButton *m_save, *m_slip, *m_clear;
};

// "Advance Payments": staff advances paid in cash or by cheque and their monthly deduction.
class AdvancePaymentsScreen : public Screen {
    Q_OBJECT
public:
    AdvancePaymentsScreen(Database& db, Session& session, QWidget* parent = nullptr);

public slots:
    void search();
    void save();
    void report();
    void clear();

private:
    void load(qint64 eid, const QString& name);
    void showTotal();

    Payroll m_payroll;
    qint64 m_eid = 0;
    QLineEdit *m_id, *m_name, *m_balance, *m_new, *m_total, *m_deduction;
    QRadioButton *m_cash, *m_cheque;
    QComboBox* m_bank;
    QLabel* m_bankBalance;
    QTableView* m_grid;
    QWidget* m_searchFrame;
    QTableView* m_searchGrid;
    QPushButton *m_save, *m_report;
};

// "Salary Reporting": month salaries over a range of months, filtered.
class SalaryReportingScreen : public Screen {
    Q_OBJECT
public:
    SalaryReportingScreen(Database& db, Session& session, QWidget* parent = nullptr);
    SalaryReportFilter filter() const;

public slots:
    void report();

private:
    void showEmployee();
    void searchNames();

    Payroll m_payroll;
    QComboBox *m_year, *m_from, *m_to, *m_category, *m_designation;
    QLineEdit *m_eid, *m_search;
    QLabel* m_empLabel;
    QRadioButton *m_activeOnly, *m_inactive, *m_all;
    QTableView* m_results;
};

} // namespace wdx
