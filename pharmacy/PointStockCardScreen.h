/*
 * Declares the issue-point Stock Card screen, a Screen that shows one item of a PointStockCard in
 * a form and the chosen point's lists in two grids; it owns the card by value and keeps pointers
 * to the widgets that its constructor creates and lays out.
 */
#pragma once

#include "PointStockCard.h"
#include "UiHelpers.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wdx {

class EditableGrid;

// The issue-point "Stock Card": per-point pack size, minimum quantity and location, the point's
// lists, refresh and reports.
class PointStockCardScreen : public Screen {
    Q_OBJECT
public:
    PointStockCardScreen(Database& db, Session& session, QWidget* parent = nullptr);
    // Returns false after showing the card's problem; on success it writes the card's corrected
    // values back into the form.
    bool CHK();

public slots:
    void ClearAll();
    void loadItem();
    void save();
    void fillLists();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int point() const;
    void print(const PointStockCard::Printout& p, const QString& layout);
    PointItemFields fields() const;

    PointStockCard m_card;
    QComboBox* m_point;
    QLineEdit *m_code, *m_name, *m_packing, *m_retail, *m_cost, *m_stax, *m_present, *m_minQty,
        *m_location, *m_pack, *m_search, *m_minSearch;
    QLabel* m_count;
    QPushButton *m_save, *m_clear, *m_refresh, *m_report, *m_minReport, *m_order;
    EditableGrid *m_grid, *m_minGrid;
};

} // namespace wdx
