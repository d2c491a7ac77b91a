#pragma once

#include "Consultation.h"
#include "UiHelpers.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace wdx {

// How the consultant page opens the laboratory's records of a patient, read-only. The
// laboratory fills these in when it registers the page, since the patients module is below it.
struct LabRecordViewers {
    // The test report screen, locked to the registration.
    std::function<void(QWidget* from, const QString& prNo)> labTests;
    // The special-diagnostics screen on tab 0 (ultrasound) to 4 (MRI), modal and read-only.
    std::function<void(QWidget* from, const QString& prNo, int tab)> diagnostics;
};

// "Consultant Page" ("CONSULTATION SECTION"): the day's patients of the consultants the user
// sees, and the history, lab proposals, prescription and advice written for the chosen one.
class ConsultantScreen : public Screen {
    Q_OBJECT
public:
    ConsultantScreen(Database& db, Session& session, LabRecordViewers viewers = {},
                     QWidget* parent = nullptr);

    ConsultationDesk& desk() { return m_desk; }
    QTableWidget* patientList() const { return m_list; }

    void ClearAll();
    void loadPatients();
    void choosePatient(int row);
    void save();
    void print();
    // Enter in the boxes of the entry fields.
    void historyCodeEntered();
    void detailsEntered();
    void medicineCodeEntered();
    void pickMedicine(int row);
    void timingEntered();
    void adviceEntered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildHistoryTab();
    QWidget* buildPrescriptionTab();
    void applyRights();
    void lockList();
    void hidePickList();
    void openDiagnostics(int tab);

    ConsultationDesk m_desk;
    LabRecordViewers m_viewers;
    QList<ConsultationPatient> m_patients;
    QDateEdit* m_date;
    QComboBox* m_consultant;
    QTableWidget* m_list;
    QLabel *m_total, *m_selected;
    QTabWidget* m_tabs;
    QLineEdit *m_historyCode, *m_details, *m_medCode, *m_medicine;
    QPlainTextEdit *m_history, *m_tests, *m_prescription, *m_advice;
    QComboBox *m_timings, *m_adviceList;
    QTableWidget* m_pick;
    QPushButton *m_labTests, *m_save, *m_print, *m_clear, *m_refresh, *m_close;
    QList<QPushButton*> m_diagnostics;
};

} // namespace wdx
