#pragma once

#include "UiHelpers.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTextEdit;

namespace wdx {

class ScreenRegistry;

// "Patient History": patients, their visits and each visit's consultant texts; reprints a
// visit's slip.
class PatientHistoryScreen : public Screen {
    Q_OBJECT
public:
    PatientHistoryScreen(Database& db, Session& session, QWidget* parent = nullptr);
    void listPatients();
    void choosePatient(int row);
    void chooseVisit(int row);
    void printSlip();
    // The chosen patient's whole record as one FHIR bundle in file (the button asks for it).
    bool exportFhir(const QString& file);
    QTableView* patients() const { return m_patients; }
    QTableView* visits() const { return m_visits; }
    QString historyText() const;

private:
    QLineEdit *m_name, *m_contact, *m_address, *m_pid, *m_pName, *m_pContact, *m_pAddress;
    QTableView *m_patients, *m_visits;
    QTextEdit *m_history, *m_prescription, *m_tests, *m_advice;
    QPushButton *m_print, *m_lab, *m_fhir;
    QTabWidget* m_tabs;
    QString m_visitPrNo;
};

// "Patient Accounts": the patient-account rows of one PR number with their totals.
class PatientAccountsScreen : public Screen {
    Q_OBJECT
public:
    PatientAccountsScreen(Database& db, Session& session, QWidget* parent = nullptr);
    void setPrNo(const QString& prNo);
    void listRows();
    void printStatement();
    QString totals() const; // "Amount / Disc / AmountIn" as shown
    QString patientName() const;
    QTableView* rows() const { return m_rows; }

private:
    QLineEdit *m_prNo, *m_patient, *m_contact, *m_age, *m_address;
    QTableView* m_rows;
    QLabel *m_amount, *m_disc, *m_net;
};

// The reception's and admission's screens: Reception, Admission, PatientHistory,
// PatientAccounts.
void registerReceptionScreens(ScreenRegistry& screens);

} // namespace wdx
