/*
 * Declares the admission screen, a Screen that keeps its state in an AdmissionDesk and a
 * RegistrationForm and spreads its widgets over three tabs built by buildAdmissionTab,
 * buildChargesTab and buildAccountsTab. The public commands are what the buttons and other screens
 * call. The private choose methods react when the ward, room and bed lists change, and applyState
 * is rerun after the edits that can change which commands apply.
 */
#pragma once

#include "AdmissionDesk.h"
#include "RegistrationForm.h"
#include "UiHelpers.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTextEdit;
class QTimer;

namespace wdx {

// "Patient Admission" ("PATIENT ADMISSION SECTION"): admits a patient to a bed, takes charges and
// cash during the stay, settles the final accounts and discharges.
class AdmissionScreen : public Screen {
    Q_OBJECT
public:
    AdmissionScreen(Database& db, Session& session, QWidget* parent = nullptr);

    // The operations other screens call.
    void ClearAll();
    bool LoadRecord(qint64 sno);

    void save();
    void remove();
    void clear();
    void changeRoom();
    void discharge();
    void addCharge();
    void deleteCharge();
    void saveRecovery();
    void saveFinalAccounts();
    void printSlip();
    void printStatement();
    void previous();
    void next();
    void openSearch();
    void lookUpPatient();
    void findCharge();

    AdmissionDesk& desk() { return m_desk; }
    QString statusText() const;
    // The number typed in a box, 0 when none.
    static double amountIn(const QLineEdit* e);

private:
    void build();
    QWidget* buildAdmissionTab();
    QWidget* buildChargesTab();
    QWidget* buildAccountsTab();
    AdmissionFields fields() const;
    void showFields(const AdmissionFields& f);
    void fillWards();
    void chooseWard();
    void chooseRoom();
    void chooseBed();
    void selectBed(int rtid, int roomId, int bedId);
    void showNetCharges();
    void chooseDepartment();
    void selectConsultant(int depId, int eid);
    void refreshStays();
    void refreshAccounts();
    void applyState();
    void takeCharge(const ChargeItem& item);
    void tick();
    void showStatement(qint64 sno, bool slip);

    AdmissionDesk m_desk;
    RegistrationForm m_form;
    // While true, index changes of the ward, room and bed lists are skipped by their handlers, so
    // the lists can be refilled without running chooseWard, chooseRoom or chooseBed.
    bool m_filling = false;
    QLabel *m_lamp, *m_code, *m_balance, *m_netBalance;
    QComboBox *m_ward, *m_room, *m_bed;
    QLineEdit *m_charges, *m_discount, *m_net, *m_typedCode, *m_dischargeRemarks;
    QLineEdit *m_chargeCode, *m_chargeName, *m_rate, *m_chargeDisc, *m_chargeNet;
    QLineEdit *m_recoveryDisc, *m_received, *m_due, *m_toReceive, *m_cashBack;
    QDateEdit* m_dischargeDate;
    QCheckBox *m_dischargeCheck, *m_clearance;
    QTableView *m_stays, *m_chargeList, *m_accounts;
    QTableWidget* m_pick;
    QTextEdit *m_history, *m_tests, *m_medicine;
    QPushButton *m_save, *m_print, *m_clear, *m_delete, *m_close, *m_search, *m_previous, *m_next,
        *m_changeRoom, *m_discharge, *m_add, *m_clearLine, *m_deleteCharge, *m_saveRecovery,
        *m_saveFinal, *m_printStatement;
    QTabWidget* m_tabs;
    QTimer* m_clock;
    // Charges listed in the pick table, row for row; an activated row of that table indexes this
    // list, so the two must be filled together.
    QList<ChargeItem> m_found;
    // Set back to 0 whenever the charge line is cleared with the Clear button.
    int m_chargeCodeValue = 0;
};

} // namespace wdx
