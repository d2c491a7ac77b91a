#pragma once

#include "TradeReports.h"
#include "UiHelpers.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimeEdit;

namespace wdx {

class PagedGridModel;
class SearchPanel;

// "Purchase Report" and "Sale Report": ticked filters, "&Show List" with its totals, "&Report",
// "To &Excell". Double-clicking the list toggles it between its place and a larger, bold view.
class TradeReportScreen : public Screen {
    Q_OBJECT
public:
    enum class Kind { Purchases, Sales };
    TradeReportScreen(Database& db, Session& session, Kind kind, QWidget* parent = nullptr);

    bool showList();
    void report();
    void exportList();
    QTableView* grid() const { return m_grid; }
    SearchPanel* makerSearch() const { return m_makers; }
    SearchPanel* supplierSearch() const { return m_suppliers; }
    bool enlarged() const { return m_enlarged; }
    void toggleEnlarged();

    tradereport::PurchaseFilter purchaseFilter() const;
    tradereport::SaleFilter saleFilter() const;

private:
    // The fields both screens have: dates, number range, maker, party, item and kind.
    template <typename Filter, typename Party>
    void fillCommon(Filter& f, tradereport::Range<qint64>& numbers, Party& party,
                    QString& partyName) const;
    bool allowed() const;
    void lookUpItem();
    void fillParties();
    // Shows one of the search lists, the others hidden.
    void openSearch(SearchPanel* panel);
    // A maker or supplier picked from its search list: the entry chosen and its box ticked.
    void choose(QComboBox* list, QCheckBox* tick, qint64 id, const QString& name);

    Kind m_kind;
    bool m_enlarged = false;
    QWidget* m_filters;
    QCheckBox *m_byDate, *m_byNumber, *m_byMaker, *m_byParty, *m_byItem;
    QDateEdit *m_from, *m_to;
    QTimeEdit* m_after = nullptr;
    QLineEdit *m_numberFrom, *m_numberTo, *m_code;
    QLabel* m_itemName;
    QComboBox *m_maker, *m_party;
    QRadioButton *m_forward, *m_back, *m_all, *m_detailed = nullptr, *m_summarized = nullptr;
    QPushButton *m_show, *m_report, *m_export;
    QLabel *m_net, *m_profit = nullptr, *m_units;
    QTableView* m_grid;
    PagedGridModel* m_list;
    KeysetList m_shown; // the list "&Show List" last showed, which "To &Excell" writes
    SearchPanel *m_items, *m_makers, *m_suppliers = nullptr;
};

} // namespace wdx
