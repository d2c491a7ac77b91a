/*
 * Screen for four master lists, each on its own tab with the same edit fields and a grid. The
 * public slots act on whichever tab is shown: page() turns the MasterPage from current() into an
 * index into m_pages, so current() must only return values 0 to 3.
 */
#pragma once

#include "StockMasters.h"
#include "UiHelpers.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace wdx {

// "Additin Section": makers, suppliers, issue points and stock units; the commands act on the
// page shown.
class AdditinSectionScreen : public Screen {
    Q_OBJECT
public:
    AdditinSectionScreen(Database& db, Session& session, QWidget* parent = nullptr);

public slots:
    void ClearAll();
    void save();
    void remove();
    void print();
    void copyMakers();

private:
    // Widgets of one tab; every tab fills the same set, so save, remove and print can work through
    // page() whatever tab is shown.
    struct Page {
        QLineEdit* code = nullptr;
        QLineEdit* name = nullptr;
        QLineEdit* shortName = nullptr;
        QLineEdit* address = nullptr;
        QLineEdit* contact = nullptr;
        QTableView* grid = nullptr;
    };
    MasterPage current() const;
    Page& page() { return m_pages[int(current())]; }
    void fillGrid(MasterPage p);
    void loadRow(MasterPage p);
    void propose();

    StockMasters m_masters;
    QTabWidget* m_tabs;
    // One Page per MasterPage value, indexed by its integer value.
    Page m_pages[4];
    QLineEdit *m_search, *m_account, *m_accountName;
    QRadioButton* m_byName;
    QPushButton *m_save, *m_delete, *m_clear, *m_print;
};

} // namespace wdx
