#pragma once

#include "ResultBench.h"
#include "UiHelpers.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace wdx {

class LabSearchFrame;
class TestReportScreen;

// "Result Entry": the results and remarks of a lab invoice's lines, with the blinking
// "NEW TEST" alert of tests waiting for results.
class ResultEntryScreen : public Screen {
    Q_OBJECT
public:
    ResultEntryScreen(Database& db, Session& session, QWidget* parent = nullptr);

    void loadInvoice(qint64 invoice);
    // A scanned (or typed) PR number or "S" + sample ID: that registration's lab invoice.
    void scanned(const QString& text);
    void saveResult();
    void saveRemarks();
    // "Report": the report screen in front, on this invoice.
    TestReportScreen* openReport();
    // One tick of the alert clock.
    void alertTick();

    ResultBench& bench() { return m_bench; }
    QTableWidget* linesList() const { return m_lines; }
    QLabel* newTestLabel() const { return m_newTest; }
    QTimer* alertClock() const { return m_clock; }
    QTableWidget* specimenList() const { return m_specimens; }
    QTableWidget* alertList() const { return m_alerts; }
    void showSpecimens();
    void showAlerts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void refresh();
    void showCurrent();
    void applyRights();
    void run(std::optional<Problem> p);

    ResultBench m_bench;
    bool m_blue = false;
    QLineEdit* m_labNo;
    QLabel *m_prNo, *m_name, *m_specimen, *m_physician, *m_date, *m_delDate, *m_required;
    QTableWidget *m_lines, *m_specimens, *m_alerts;
    QPlainTextEdit *m_result, *m_remarks;
    QPushButton *m_saveResult, *m_saveRemarks, *m_save, *m_edit, *m_report, *m_close, *m_prev,
        *m_next, *m_search, *m_specimenButton;
    QLabel* m_newTest;
    LabSearchFrame* m_searchFrame;
    QTimer* m_clock;
};

} // namespace wdx
