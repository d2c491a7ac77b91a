/*
 * Declares the lab till screen: a Screen that owns a LabOrderDesk and mirrors it in a patient
 * header, a tab widget and a command row. Public members are the commands the buttons run, plus
 * ClearAll, LoadRecord and LoadAccount for other screens. Private refresh methods copy desk state
 * back into widgets, and applyState derives which commands are enabled.
 */
#pragma once

#include "LabOrderDesk.h"
#include "ReceptionPrint.h"
#include "UiHelpers.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTextEdit;

namespace wdx {

// "Lab Test Form" ("LABORATORY TEST ENTRY SECTION"): the laboratory's till for a registration,
// its tests and special diagnostic processes, their slips and the patient's accounts.
class LabTestForm : public Screen {
    Q_OBJECT
public:
    LabTestForm(Database& db, Session& session, QWidget* parent = nullptr);

    // The operations other screens call.
    void ClearAll();
    bool LoadRecord(qint64 sno);
    void LoadAccount(int mode);

    // Enter in "Code:".
    void findTest();
    void takeTest(int pickRow);
    void addTest();
    void clearLine();
    void saveTests();
    void deleteTest();
    void printTests();
    void addProcess();
    void saveProcesses();
    void deleteProcess();
    void printProcesses();
    void refresh();
    void previous();
    void next();
    void openSearch();

    LabOrderDesk& desk() { return m_desk; }
    QTabWidget* tabs() const { return m_tabs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Column order of m_tests; refreshTests fills rows in this order, and TLine holds the hidden
    // desk line serial.
    enum TestColumn { TAccount, TCode, TName, TPrice, TDisc, TNet, TLine };
    // Column order of m_processes; PKey holds the hidden key that printProcesses sends.
    enum ProcessColumn { PAccountTitle, PName, PPrice, PDisc, PNet, PKey };

    void build();
    QWidget* buildTests();
    QWidget* buildProcesses();
    QWidget* buildAccounts();
    QWidget* buildConsultation();
    void showFields(const RegistrationFields& f);
    void refreshTests();
    void refreshProcesses();
    void refreshProcessList();
    void refreshAccounts();
    void applyState();
    void testDiscountEdited(int row, int column);
    void processDiscountEdited(int row, int column);
    // The prescription slip of the shown registration.
    std::optional<ReceptionPrintout> guardedSlip();
    void print(const std::optional<ReceptionPrintout>& slip, int directCopies,
               const QString& noRowsText);

    // Holds the registration, its lines and the permission checks; widgets only display them.
    LabOrderDesk m_desk;
    // True while a refresh fills a grid, so the discount handlers skip the cellChanged signals it
    // causes.
    bool m_filling = false;
    // Serial loaded by LoadRecord, or 0 after ClearAll; previous and next step from it.
    qint64 m_shown = 0;
    QLineEdit *m_prNo, *m_date, *m_name, *m_gender, *m_age, *m_contact, *m_address, *m_consultant,
        *m_department, *m_bed, *m_invoice;
    QTabWidget* m_tabs;
    // "Lab Test"
    QLineEdit *m_code, *m_testName, *m_price, *m_disc, *m_net, *m_accountHead;
    // Hidden list of findTest matches; items carry code, name and price in user roles.
    QListWidget* m_pick;
    QTableWidget* m_tests;
    QLabel* m_total;
    QRadioButton *m_printAll, *m_printSelected;
    QPushButton *m_add, *m_clearLine, *m_save, *m_delete, *m_print;
    int m_pickedSno = 0;
    // "&Special Diagnosting"
    QLineEdit* m_processSearch;
    QTableWidget *m_processList, *m_processes;
    QRadioButton *m_printGroup, *m_printOne;
    QPushButton *m_addProcess, *m_saveProcesses, *m_deleteProcess, *m_printProcess;
    // Rows of m_processList in the same order, so a grid row indexes this list.
    QList<SpecialProcess> m_processChoices;
    // " Patient Accounts" and "Consultiation"
    QTableView* m_accounts;
    QLabel *m_accNet, *m_accRec;
    QPushButton* m_printStatement;
    QTextEdit *m_history, *m_proposals, *m_prescription;
    QPushButton *m_printSlip, *m_clear, *m_close, *m_search, *m_refresh, *m_previous, *m_next;
};

} // namespace wdx
