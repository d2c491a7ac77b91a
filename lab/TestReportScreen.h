#pragma once

#include "TestReports.h"
#include "UiHelpers.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;

namespace wdx {

class LabSearchFrame;

// "Test Report" (title "Tests Printing"): the tests of an invoice with results and their
// printing in the four report kinds.
class TestReportScreen : public Screen {
    Q_OBJECT
public:
    TestReportScreen(Database& db, Session& session, QWidget* parent = nullptr);

    // Called by result entry with the invoice it shows.
    void LoadData233(qint64 invoice);
    void printSelected();
    void showNewOnly(bool newOnly);
    // Opened from the consultant's page: loads the registration's invoice and locks the screen
    // to it, so that no other patient's reports can be reached from there.
    void lockToRegistration(const QString& prNo);

    TestReportDesk& desk() { return m_desk; }
    QTableWidget* testsList() const { return m_tests; }
    QTimer* boundClock() const { return m_clock; }

private:
    void build();
    void refresh();
    void applyRights();
    void run(std::optional<Problem> p);

    TestReportDesk m_desk;
    QLineEdit *m_labNo, *m_prNo;
    QLabel *m_name, *m_physician, *m_specimen, *m_date, *m_delDate, *m_reports, *m_required;
    QTableWidget* m_tests;
    QRadioButton *m_all, *m_newOnly;
    QPushButton *m_report, *m_prev, *m_next, *m_up, *m_down, *m_search, *m_close;
    LabSearchFrame* m_searchFrame;
    QTimer* m_clock;
};

} // namespace wdx
