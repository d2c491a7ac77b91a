#pragma once

#include "StockReports.h"
#include "UiHelpers.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wdx {

// "Stock report" ("STOCK REPORTING"): present stock, the movement lists of a period and the
// quantity positions, each command behind the right of the section it shows.
class StockReportScreen : public Screen {
    Q_OBJECT
public:
    StockReportScreen(Database& db, Session& session, QWidget* parent = nullptr);

    // The printouts the commands would show; none when refused or nothing to show (the
    // commands show them).
    std::optional<PharmacyPrintout> presentReport();
    std::optional<PharmacyPrintout> issueReport(bool returns);
    std::optional<PharmacyPrintout> tradeList(stockreport::MovementList list);
    std::optional<PharmacyPrintout> storePositionReport();
    std::optional<PharmacyPrintout> pointPositionReport();

private:
    // One item filter: a tick, a code and the item's name beside it.
    struct ItemFilter {
        QCheckBox* tick = nullptr;
        QLineEdit* code = nullptr;
        QLabel* name = nullptr;
        QString value() const;
    };
    ItemFilter itemFilter(QWidget* parent, const QString& caption, bool withTick);
    // "Company:" drop-downs: the makers after the entry for all of them, each holding its name.
    QComboBox* makerList(QWidget* parent, const QString& allEntry, bool nameFirst);
    QComboBox* pointList(QWidget* parent, bool withMainStore);
    QDateEdit* dateField(QWidget* parent, bool monthStart);
    stockreport::StockFilter stockFilter(const QComboBox* point, const QComboBox* maker) const;
    void refreshRights();
    void run(const std::optional<PharmacyPrintout>& printout);

    QComboBox *m_presentPoint, *m_presentMaker, *m_issuePoint, *m_issueMaker;
    QDateEdit *m_issueFrom, *m_issueTo;
    ItemFilter m_issueItem;
    QComboBox* m_purchaseMaker;
    QDateEdit *m_purchaseFrom, *m_purchaseTo;
    ItemFilter m_purchaseItem;
    QComboBox* m_saleMaker;
    QDateEdit *m_saleFrom, *m_saleTo;
    ItemFilter m_saleItem;
    ItemFilter m_storeItem;
    QDateEdit *m_storeFrom, *m_storeTo;
    QComboBox* m_positionPoint;
    ItemFilter m_pointItem;
    QPushButton *m_present, *m_issue, *m_issueReturn, *m_purchase, *m_purchaseReturn, *m_sale,
        *m_saleReturn, *m_storePosition, *m_pointPosition;
};

} // namespace wdx
