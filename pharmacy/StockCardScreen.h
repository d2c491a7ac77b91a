/*
 * Declares the item-catalogue screen as a Screen subclass. It holds an ItemCatalogue and four tab
 * pages built by entryPage, listPage, minimumPage and reportPage, keeping each page's editors,
 * combo boxes, grids, check boxes and buttons as member pointers. Public slots clear, load, save
 * and remove an item, refresh a quantity and fill the list. The eventFilter override lets the
 * screen see events on watched objects before they are delivered.
 */
#pragma once

#include "ItemCatalogue.h"
#include "UiHelpers.h"

// Forward declarations are enough here because the class stores only pointers to these widget
// types.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace wdx {

class EditableGrid;

// "Stock Card": the item catalogue's card, list, minimum quantities and reports.
class StockCardScreen : public Screen {
    Q_OBJECT
public:
    StockCardScreen(Database& db, Session& session, QWidget* parent = nullptr);
    bool CHK();

public slots:
    void ClearAll();
    void loadItem();
    void save();
    void removeItem();
    void refreshQuantity();
    void fillList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* entryPage();
    QWidget* listPage();
    QWidget* minimumPage();
    QWidget* reportPage();
    void fillMakers(QComboBox* box, const QString& text, bool contains, bool blankFirst);
    void applyRights();
    void fillMinimum();
    ItemFields fields() const;
    // fields() is const and returns an ItemFields by value, while show() takes one by reference.
    void show(const ItemFields& f);
    void print(const ItemCatalogue::Printout& p, const QString& layout);

    ItemCatalogue m_items;
    QTabWidget* m_tabs;
    QLineEdit *m_code, *m_name, *m_packing, *m_retail, *m_cdisc, *m_tp, *m_disc, *m_cost, *m_stax,
        *m_barcode, *m_makerSearch;
    QComboBox* m_company;
    QLabel *m_sno, *m_cmpSno, *m_lastCode, *m_count;
    QCheckBox* m_numeric;
    QPushButton *m_save, *m_clear, *m_delete, *m_report, *m_refresh, *m_minReport, *m_order,
        *m_pageReport;
    QLineEdit *m_nameSearch, *m_listMakerSearch, *m_minSearch, *m_reportMakerSearch, *m_number;
    QComboBox *m_listMaker, *m_minMaker, *m_reportMaker, *m_comparison;
    // Both grids are the project's EditableGrid, held by pointer like the other widgets.
    EditableGrid *m_grid, *m_minGrid;
    QCheckBox *m_byMaker, *m_byQuantity;
    QRadioButton *m_cost2, *m_tp2, *m_retail2;
};

} // namespace wdx
