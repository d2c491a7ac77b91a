/*
 * Declares the Generics screen, a Screen subclass that owns a Generics object together with the
 * line edits, combo box, radio buttons, grids and labels it shows. Its public slots clear and list
 * data, and a private fill helper loads a ListQuery into a given grid and returns an int.
 */
#pragma once

#include "Generics.h"
#include "UiHelpers.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace wdx {

// "Generics": generic names, their allotment to items, and the item and formula searches.
class GenericsScreen : public Screen {
    Q_OBJECT
public:
    GenericsScreen(Database& db, Session& session, QWidget* parent = nullptr);

public slots:
    void ClearAll();
    void LoadGridGn();
    void ListGenName();
    void ListItems();
    void ListItemsShort();

private:
    qint64 chosenGid() const;
    void allotSelected();
    int fill(QTableView* grid, const ListQuery& q);

    Generics m_generics;
    QLineEdit *m_gid, *m_gname, *m_gridSearch, *m_nameSearch, *m_itemSearch, *m_searchText,
        *m_formula;
    QComboBox* m_genericList;
    QRadioButton *m_byCode, *m_searchByCode;
    QTableView *m_names, *m_items, *m_allotted, *m_found, *m_formulaItems;
    QLabel *m_records, *m_total, *m_formulaTotal;
};

} // namespace wdx
