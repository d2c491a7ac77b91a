#pragma once

#include "ReceptionPrint.h"
#include "RegistrationDesk.h"
#include "RegistrationForm.h"
#include "UiHelpers.h"

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTextEdit;
class QTimer;

namespace wdx {

// "Registration Form" ("RECEIPTION SECTION"): registers a patient and a visit, takes its fees
// and prints the slip, the receipt and the account statement.
class RegistrationScreen : public Screen {
    Q_OBJECT
public:
    RegistrationScreen(Database& db, Session& session, QWidget* parent = nullptr);

    // The operations other screens call.
    void ClearAll();
    void LoadAccount(int mode);
    bool LoadRecord(qint64 sno);
    // Enter in "Patient ID:".
    void lookUpPatient();

    void save();
    void remove();
    void clear();
    void refresh();
    void printSlip();
    void printReceipt();
    void printStatement();
    // Prepares one printout and opens its preview; a failure shows "Printer Error".
    void showPrintout(const std::function<std::optional<ReceptionPrintout>()>& make);
    void previous();
    void next();
    void chooseDepartment();
    void chooseConsultant();
    void openSearch(bool forNewEntry);

    RegistrationDesk& desk() { return m_desk; }
    RegistrationFields fields() const;

private:
    void build();
    void showFields(const RegistrationFields& f);
    void refreshFees();
    void refreshDetails();
    void applyState();
    void tick();
    void selectDepartment(int depId);
    void selectConsultant(int eid);
    void discountEdited(int row, int column);

    RegistrationDesk m_desk;
    bool m_filling = false;
    RegistrationForm m_form;
    QLineEdit *m_pid, *m_prNo, *m_time, *m_name;
    QDateEdit* m_date;
    QComboBox *m_department, *m_consultant;
    QTableWidget* m_fees;
    QTableView* m_details;
    QLabel *m_total, *m_detailNet, *m_detailRec, *m_key, *m_bed;
    QRadioButton *m_normal, *m_small;
    QPushButton *m_save, *m_print, *m_clear, *m_delete, *m_close, *m_search, *m_newSearch,
        *m_refresh, *m_previous, *m_next, *m_printReceipt, *m_printStatement;
    QTabWidget* m_tabs;
    QTextEdit *m_history, *m_tests, *m_medicine;
    QTimer* m_clock;
};

} // namespace wdx
