/*
 * Declares the two report screens, each a Screen whose inputs sit on a QTabWidget and reach the
 * report services as reports:: criteria structs. Those services build SQL filters from the
 * criteria, and a blank text field in them adds no condition. registerReportScreens adds both
 * screens to a ScreenRegistry.
 */
#pragma once

#include "BarChart.h"
#include "ReportServices.h"
#include "UiHelpers.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace wdx {

class ScreenRegistry;

// "Reports": employees, patients and the consultant summary.
class PatientReportsScreen : public Screen {
    Q_OBJECT
public:
    PatientReportsScreen(Database& db, Session& session, QWidget* parent = nullptr);

    // The staff query filters on Act only when the status is OnJob or Left. A blank category, type
    // or designation leaves that filter out.
    reports::StaffCriteria staffCriteria() const;
    // From and to always bound PHistory.RgDate inclusively. A non-blank name adds a
    // case-insensitive contains match on the registration search table.
    reports::PatientCriteria patientCriteria() const;
    // With no period, everything comes from the monthly totals. With a period, the whole months
    // inside it come from those totals, and the leftover days at either end come from the account
    // rows.
    reports::SummaryCriteria summaryCriteria() const;

    void refreshStaff();
    void refreshPatients();
    void morePatients();
    void printStaff();
    void printPatients();
    void printSummary();
    QTabWidget* tabs() const { return m_tabs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void categoryChosen();
    void typeChosen();
    void showStatus(const QString& text);

    QTabWidget* m_tabs;
    QComboBox* m_category;
    QComboBox* m_type;
    QComboBox* m_designation;
    QRadioButton* m_onJob;
    QRadioButton* m_left;
    QRadioButton* m_all;
    QTableView* m_staffGrid;
    QComboBox* m_consultant;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QLineEdit* m_name;
    QTableView* m_patientGrid;
    QStandardItemModel* m_patients;
    QLabel* m_patientCount;
    qint64 m_lastSerial = 0;
    bool m_morePatients = false;
    QRadioButton* m_sumAll;
    QRadioButton* m_sumLab;
    QRadioButton* m_sumSpecial;
    QCheckBox* m_useConsultant;
    QComboBox* m_sumConsultant;
    QCheckBox* m_useDate;
    QDateEdit* m_sumFrom;
    QDateEdit* m_sumTo;
    QLabel* m_status;
};

// "Reports" headed "GENERAL REPORTS": the lab test reports and four charts.
class ChartReportsScreen : public Screen {
    Q_OBJECT
public:
    ChartReportsScreen(Database& db, Session& session, QWidget* parent = nullptr);

    // Each selected test entry reads as the code, three spaces, then the name in brackets, and
    // only the code before that gap goes into the Code IN filter.
    reports::LabCriteria labCriteria() const;
    void showLabChart();
    void printDetails();
    void printSummary();
    void printPatientTests();
    void showTestChart();
    void showSpecialChart();
    void showPatientChart();
    void showRevenueChart();
    // "Save as PDF" of the chart on the current tab.
    void saveChartPdf();
    QTabWidget* tabs() const { return m_tabs; }
    reports::BarChartView* chart(int tab) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    reports::ChartContent labContent() const;
    QStringList chartCriteria(int tab) const;
    void showStatus(const QString& text);

    QTabWidget* m_tabs;
    QCheckBox* m_selectTests;
    QListWidget* m_tests;
    QCheckBox* m_useConsultant;
    QComboBox* m_consultant;
    QCheckBox* m_useDate;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QList<reports::BarChartView*> m_charts; // one per tab
    QComboBox* m_testMonth;
    QComboBox* m_specialMonth;
    QComboBox* m_year;
    QComboBox* m_revenueMonth;
    QTableView* m_patientGrid;
    QTableView* m_revenueGrid;
    QLabel* m_status;
};

void registerReportScreens(ScreenRegistry& registry);

} // namespace wdx
