#pragma once

#include "Rights.h"
#include "SaleDesk.h"
#include "UiHelpers.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableWidget;
class QTimer;

namespace wdx {

class LinesGrid;

// "Invoice Section" (sales) and "Invoice Return" (sale returns): the same layout, line entry,
// grid, totals, restore and printing; the desk owns every rule, the screen reads its fields and
// shows the desk's Problems.
class SaleScreen : public Screen {
    Q_OBJECT
public:
    SaleScreen(Database& db, Session& session, SaleKind kind, QWidget* parent = nullptr);

    SaleKind kind() const { return m_desk.kind(); }
    void ClearAll();
    // Enter in "Patient": finds the patient by number or the start of the name.
    void findPatient();
    // Enter in Code: the item at point 1, or the item search when the text names several.
    void chooseItem(const QString& code);
    // Enter in Disc: the line entry row as a line of the document; false when refused.
    bool addLine();
    // A scanned barcode: a sale adds a pack of the item's earliest-expiring batch (a second
    // pack to the same line); a return takes the item into the line entry.
    void scanned(const QString& barcode);
    bool save();
    void restoreUnsaved();
    void print();
    // Returns: a saved invoice copied in for trimming.
    void LoadInvForRet(qint64 invoice);
    LinesGrid* grid() const { return m_grid; }
    // Shows or hides the cost and profit panels (a click on the upper status bar, Caps Lock).
    void toggleCostPanels();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SaleBill bill() const;
    SaleLine entryLine() const;
    void showLines();
    void showTotals();
    void showItemPanels(const SaleLine& item, double lineProfit);
    void showBatches(const QString& code);
    void editLine(int sno);
    void deleteLine(int sno, bool fromCode);
    void batchEntered();
    void listBatches();
    void fillConsultants();
    // `fresh`: a cleared screen, nothing entered yet (it reads "New", and needs no saving).
    void setSaved(bool saved, bool fresh = false);
    void openSearch(const QString& text);
    void takePatient(qint64 pid, const QString& name, const QString& address);
    bool can(Flag flag) const;

    SaleDesk m_desk;
    bool m_saved = true;
    int m_editing = 0;
    qint64 m_number = 0;
    qint64 m_fromInvoice = 0;
    SaleLine m_item; // the item in the line entry: pack, prices
    bool m_panelsShown = true;
    QLineEdit *m_pid, *m_pname, *m_address, *m_prno, *m_invNo, *m_date, *m_time, *m_remarks;
    QLineEdit *m_sno, *m_code, *m_name, *m_batch, *m_price, *m_qty, *m_units, *m_stax, *m_disc,
        *m_net;
    QLineEdit *m_discValue, *m_netAmount, *m_received = nullptr, *m_returned = nullptr;
    QLineEdit* m_consultantSearch = nullptr;
    QLabel *m_status, *m_total, *m_batchUnits, *m_clock, *m_lossMark = nullptr;
    QRadioButton *m_amount, *m_percent;
    QCheckBox* m_free = nullptr;
    QComboBox* m_consultants = nullptr;
    QListWidget* m_batchList;
    QPushButton *m_save, *m_print;
    LinesGrid* m_grid;
    QStatusBar *m_upper, *m_lower;
    QList<QLabel*> m_panels;
    QTableWidget* m_search;
    QLineEdit* m_searchName;
    QLabel* m_searchCount;
    QWidget* m_searchBox;
    bool m_searchingPatients = false;
    QTimer* m_clockTimer;
};

} // namespace wdx
