/*
 * Builds the stock report screen: three tabs of filters and command buttons. Each click asks one
 * report method for a printout and hands it to run, which shows it when there is one. Each report
 * method reads its own tab's widgets into a stockreport filter, checks the session's rights again
 * and calls the stockreport builders. refreshRights enables the buttons from the same rights and
 * follows the section drop-downs as they change. The maker and point drop-downs are filled from
 * lookups once, while the screen is built.
 */
#include "StockReportScreen.h"

#include "Clock.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"
#include "StockLookups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wdx {

using stockreport::kStockSection;
using stockreport::MovementList;

namespace {
// The role of a maker entry that holds the maker's name alone.
constexpr int kMakerName = Qt::UserRole + 1;
} // namespace

// Without a tick, as in the position filters, the code is always used. With an unticked tick, the
// empty string means no item filter, and movementList then lists every item.
QString StockReportScreen::ItemFilter::value() const
{
    if (tick && !tick->isChecked())
        return {};
    return code->text().trimmed();
}

StockReportScreen::StockReportScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent)
{
    setObjectName(QStringLiteral("StockReport"));
    setWindowTitle(QStringLiteral("Stock report"));
    auto* root = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("STOCK REPORTING"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: #1f3a5f;"));
    root->addWidget(title);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabReports"));
    root->addWidget(tabs, 1);
    auto button = [](const QString& caption, const QString& name, QWidget* parent) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(name);
        return b;
    };

    // Section Wise
    auto* section = new QWidget(tabs);
    auto* sectionLayout = new QVBoxLayout(section);
    auto* present = new QGroupBox(QStringLiteral("Present Stock"), section);
    auto* presentForm = new QFormLayout(present);
    // The present stock list offers the main store as point 0, because presentStock reads the
    // Stock table for it. The issue list below leaves it out.
    m_presentPoint = pointList(present, true);
    // On this tab maker entries put the name first, so the all entry is written the same way: the
    // name, then -1.
    m_presentMaker = makerList(present, QStringLiteral("All      -1"), true);
    m_present = button(QStringLiteral("Present Report"), QStringLiteral("cmdPresent"), present);
    presentForm->addRow(QStringLiteral("Section:"), m_presentPoint);
    presentForm->addRow(QStringLiteral("Company:"), m_presentMaker);
    presentForm->addRow(m_present);
    auto* issued = new QGroupBox(QStringLiteral("Stock Issued to / Returned From"), section);
    auto* issuedForm = new QFormLayout(issued);
    m_issuePoint = pointList(issued, false);
    m_issueMaker = makerList(issued, QStringLiteral("All      -1"), true);
    m_issueFrom = dateField(issued, true);
    m_issueTo = dateField(issued, false);
    issuedForm->addRow(QStringLiteral("Section:"), m_issuePoint);
    issuedForm->addRow(QStringLiteral("Company:"), m_issueMaker);
    issuedForm->addRow(QStringLiteral("From:"), m_issueFrom);
    issuedForm->addRow(QStringLiteral("To:"), m_issueTo);
    m_issueItem = itemFilter(issued, QStringLiteral("Item code"), true);
    auto* issueRow = new QHBoxLayout;
    issueRow->addWidget(m_issueItem.tick);
    issueRow->addWidget(m_issueItem.code);
    issueRow->addWidget(m_issueItem.name, 1);
    issuedForm->addRow(issueRow);
    m_issue = button(QStringLiteral("Report of Issue"), QStringLiteral("cmdIssue"), issued);
    m_issueReturn =
        button(QStringLiteral("Report of Issue Return"), QStringLiteral("cmdIssueReturn"), issued);
    auto* issueButtons = new QHBoxLayout;
    issueButtons->addWidget(m_issue);
    issueButtons->addWidget(m_issueReturn);
    issuedForm->addRow(issueButtons);
    sectionLayout->addWidget(present);
    sectionLayout->addWidget(issued);
    sectionLayout->addStretch();
    tabs->addTab(section, QStringLiteral("Section Wise"));

    // Purchase and Sale: the same fields.
    auto tradeTab = [&](const QString& caption, QComboBox*& maker, QDateEdit*& from, QDateEdit*& to,
                        ItemFilter& item, QPushButton*& forward, QPushButton*& back,
                        const QString& forwardCaption, const QString& backCaption) {
        auto* tab = new QWidget(tabs);
        auto* form = new QFormLayout(tab);
        // maker, from, to and item are the caller's members taken by reference, so each call fills
        // one trade tab. The all entry starts with -1 here because these lists put the number
        // first.
        maker = makerList(tab, QStringLiteral("-1      All Companies"), false);
        from = dateField(tab, true);
        to = dateField(tab, false);
        item = itemFilter(tab, QStringLiteral("Item code"), true);
        form->addRow(QStringLiteral("Company"), maker);
        form->addRow(QStringLiteral("From:"), from);
        form->addRow(QStringLiteral("To:"), to);
        auto* row = new QHBoxLayout;
        row->addWidget(item.tick);
        row->addWidget(item.code);
        row->addWidget(item.name, 1);
        form->addRow(row);
        // Object names come out as cmdPurchase and cmdPurchaseReturn, or as cmdSale and
        // cmdSaleReturn.
        forward = button(forwardCaption, QStringLiteral("cmd") + caption, tab);
        back = button(backCaption, QStringLiteral("cmd") + caption + QStringLiteral("Return"), tab);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(forward);
        buttons->addWidget(back);
        form->addRow(buttons);
        tabs->addTab(tab, caption);
    };
    tradeTab(QStringLiteral("Purchase"), m_purchaseMaker, m_purchaseFrom, m_purchaseTo,
             m_purchaseItem, m_purchase, m_purchaseReturn, QStringLiteral("Purchase Report"),
             QStringLiteral("Return Report"));
    tradeTab(QStringLiteral("Sale"), m_saleMaker, m_saleFrom, m_saleTo, m_saleItem, m_sale,
             m_saleReturn, QStringLiteral("Sale Report"), QStringLiteral("Sale Return Report"));

    // Quantity Position
    auto* position = new QWidget(tabs);
    auto* positionLayout = new QVBoxLayout(position);
    auto* store = new QGroupBox(QStringLiteral("Main Stocre"), position);
    auto* storeForm = new QFormLayout(store);
    // The position filters have no tick, so their code is always passed on, even when it is empty.
    m_storeItem = itemFilter(store, QString(), false);
    m_storeFrom = dateField(store, true);
    m_storeTo = dateField(store, false);
    storeForm->addRow(QStringLiteral("Item Code:"), m_storeItem.code);
    storeForm->addRow(QStringLiteral("Item Name:"), m_storeItem.name);
    storeForm->addRow(QStringLiteral("From:"), m_storeFrom);
    storeForm->addRow(QStringLiteral("To:"), m_storeTo);
    m_storePosition = button(QStringLiteral("Quanty Report"), QStringLiteral("cmdStoreQty"), store);
    storeForm->addRow(m_storePosition);
    auto* sub = new QGroupBox(QStringLiteral("Sub Sections"), position);
    auto* subForm = new QFormLayout(sub);
    // The positions' section list has no main store entry, because the point position reads
    // StockIssued.
    m_positionPoint = pointList(sub, false);
    m_pointItem = itemFilter(sub, QString(), false);
    subForm->addRow(QStringLiteral("Section:"), m_positionPoint);
    subForm->addRow(QStringLiteral("Item Code:"), m_pointItem.code);
    subForm->addRow(QStringLiteral("Item Name:"), m_pointItem.name);
    m_pointPosition = button(QStringLiteral("Quanty Report"), QStringLiteral("cmdPointQty"), sub);
    subForm->addRow(m_pointPosition);
    positionLayout->addWidget(store);
    positionLayout->addWidget(sub);
    positionLayout->addStretch();
    tabs->addTab(position, QStringLiteral("Quantity Position"));

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    root->addLayout(commandRow({}, {close}));
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    connect(m_present, &QPushButton::clicked, this, [this] { run(presentReport()); });
    connect(m_issue, &QPushButton::clicked, this, [this] { run(issueReport(false)); });
    connect(m_issueReturn, &QPushButton::clicked, this, [this] { run(issueReport(true)); });
    connect(m_purchase, &QPushButton::clicked, this,
            [this] { run(tradeList(MovementList::Purchase)); });
    connect(m_purchaseReturn, &QPushButton::clicked, this,
            [this] { run(tradeList(MovementList::PurchaseReturn)); });
    connect(m_sale, &QPushButton::clicked, this, [this] { run(tradeList(MovementList::Sale)); });
    connect(m_saleReturn, &QPushButton::clicked, this,
            [this] { run(tradeList(MovementList::SaleReturn)); });
    connect(m_storePosition, &QPushButton::clicked, this, [this] { run(storePositionReport()); });
    connect(m_pointPosition, &QPushButton::clicked, this, [this] { run(pointPositionReport()); });
    // Only the present and issue buttons depend on the chosen section; the others follow fixed
    // rights. So only these two lists need to re-run refreshRights.
    for (QComboBox* c : {m_presentPoint, m_issuePoint})
        connect(c, &QComboBox::currentIndexChanged, this, &StockReportScreen::refreshRights);
    // Runs once, after every button exists, so the screen opens with its buttons matching the
    // session's rights and the first entries of the section lists.
    refreshRights();
}

QComboBox* StockReportScreen::pointList(QWidget* parent, bool withMainStore)
{
    auto* c = new QComboBox(parent);
    c->setMinimumWidth(240);
    if (withMainStore)
        c->addItem(QStringLiteral("0      Main Store"), 0);
    // guarded's result is not checked here; the combo is returned in any case.
    guarded([&] {
        for (const auto& [id, name] : stocklookup::issuePoints(db()))
            c->addItem(ListEntryText(id, name), id);
    });
    return c;
}

QComboBox* StockReportScreen::makerList(QWidget* parent, const QString& allEntry, bool nameFirst)
{
    auto* c = new QComboBox(parent);
    c->setMinimumWidth(240);
    // The all entry holds -1, which every builder reads as no maker filter. Under kMakerName it
    // holds the bare name All.
    c->addItem(allEntry, -1);
    c->setItemData(0, QStringLiteral("All"), kMakerName);
    guarded([&] {
        for (const auto& [id, name] : stocklookup::makerEntries(db())) {
            // The section tab lists the name, then the number; the others the number first.
            c->addItem(nameFirst ? name + QStringLiteral("      ") + QString::number(id)
                                 : ListEntryText(id, name),
                       id);
            // The bare name is kept apart from the display text, whose order differs between tabs,
            // so captions can use it without parsing.
            c->setItemData(c->count() - 1, name, kMakerName);
        }
    });
    return c;
}

QDateEdit* StockReportScreen::dateField(QWidget* parent, bool monthStart)
{
    const QDate today = Clock::today();
    // Start fields open on the first day of the current month; end fields open on today.
    auto* d = new QDateEdit(monthStart ? QDate(today.year(), today.month(), 1) : today, parent);
    d->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    d->setCalendarPopup(true);
    return d;
}

StockReportScreen::ItemFilter StockReportScreen::itemFilter(QWidget* parent, const QString& caption,
                                                            bool withTick)
{
    ItemFilter f;
    if (withTick)
        f.tick = new QCheckBox(caption, parent);
    f.code = new QLineEdit(parent);
    f.code->setMaximumWidth(120);
    f.name = new QLabel(parent);
    // The item's name follows the code as it is typed.
    connect(f.code, &QLineEdit::textChanged, this, [this, label = f.name](const QString& code) {
        guarded([&] { label->setText(stockreport::itemName(db(), code)); });
    });
    return f;
}

stockreport::StockFilter StockReportScreen::stockFilter(const QComboBox* point,
                                                        const QComboBox* maker) const
{
    stockreport::StockFilter f;
    // Without a point list, as on the trade tabs, the filter keeps its default point.
    if (point) {
        f.point = point->currentData().toInt();
        // section("      ", 1) gives the text after the first run of six spaces, so "0      Main
        // Store" yields Main Store. Text without that run yields an empty name, and the captions
        // then fall back to the point number.
        f.pointName = point->currentText().section(QStringLiteral("      "), 1).trimmed();
    }
    f.maker = maker->currentData().toInt();
    f.makerName = maker->currentData(kMakerName).toString();
    return f;
}

void StockReportScreen::refreshRights()
{
    const RightsTable& r = session().Rights;
    // The present and issue buttons follow the section chosen in their own list, through the same
    // maySeeSection check the reports make.
    m_present->setEnabled(stockreport::maySeeSection(r, m_presentPoint->currentData().toInt()));
    const bool issues = stockreport::maySeeSection(r, m_issuePoint->currentData().toInt());
    m_issue->setEnabled(issues);
    m_issueReturn->setEnabled(issues);
    // Purchase lists and the main store position need the stock section's RRPt, the right
    // maySeeSection asks for point 0. Sale lists and the point position need RK, as for point 1.
    for (QPushButton* b : {m_purchase, m_purchaseReturn, m_storePosition})
        b->setEnabled(r.has(kStockSection, Flag::RRPt));
    for (QPushButton* b : {m_sale, m_saleReturn, m_pointPosition})
        b->setEnabled(r.has(kStockSection, Flag::RK));
}

void StockReportScreen::run(const std::optional<PharmacyPrintout>& printout)
{
    // Nothing happens on an empty result; where there was a refusal, the refusing method has
    // already shown its problem.
    if (printout)
        printout->show(this, session());
}

std::optional<PharmacyPrintout> StockReportScreen::presentReport()
{
    const auto f = stockFilter(m_presentPoint, m_presentMaker);
    // The check is repeated because the method is public and can be called without going through
    // the enabled button.
    if (!stockreport::maySeeSection(session().Rights, f.point)) {
        showProblem(this, Problem::permissionDenied());
        return std::nullopt;
    }
    return stockreport::presentStockPrintout(f);
}

std::optional<PharmacyPrintout> StockReportScreen::issueReport(bool returns)
{
    stockreport::MovementFilter f;
    f.stock = stockFilter(m_issuePoint, m_issueMaker);
    if (!stockreport::maySeeSection(session().Rights, f.stock.point)) {
        showProblem(this, Problem::permissionDenied());
        return std::nullopt;
    }
    // Both ends of the period are inclusive in movementList.
    f.from = m_issueFrom->date();
    f.to = m_issueTo->date();
    f.code = m_issueItem.value();
    return stockreport::movementPrintout(returns ? MovementList::IssueReturn : MovementList::Issue,
                                         f);
}

std::optional<PharmacyPrintout> StockReportScreen::tradeList(MovementList list)
{
    // Purchases and purchase returns share the purchase tab's widgets and the RRPt right; sales
    // and sale returns share the sale tab's widgets and RK.
    const bool purchases = list == MovementList::Purchase || list == MovementList::PurchaseReturn;
    if (!session().Rights.has(kStockSection, purchases ? Flag::RRPt : Flag::RK)) {
        showProblem(this, Problem::permissionDenied());
        return std::nullopt;
    }
    stockreport::MovementFilter f;
    // No point list is passed, because these lists are not filtered by point.
    f.stock = stockFilter(nullptr, purchases ? m_purchaseMaker : m_saleMaker);
    f.from = (purchases ? m_purchaseFrom : m_saleFrom)->date();
    f.to = (purchases ? m_purchaseTo : m_saleTo)->date();
    f.code = (purchases ? m_purchaseItem : m_saleItem).value();
    return stockreport::movementPrintout(list, f);
}

std::optional<PharmacyPrintout> StockReportScreen::storePositionReport()
{
    if (!session().Rights.has(kStockSection, Flag::RRPt)) {
        showProblem(this, Problem::permissionDenied());
        return std::nullopt;
    }
    std::optional<PharmacyPrintout> p;
    // When guarded reports failure there is no printout. An item code missing from Stock also
    // gives none, because storePosition then returns nothing.
    if (!guarded([&] {
            p = stockreport::storePositionPrintout(db(), m_storeItem.value(), m_storeFrom->date(),
                                                   m_storeTo->date());
        }))
        return std::nullopt;
    return p;
}

std::optional<PharmacyPrintout> StockReportScreen::pointPositionReport()
{
    if (!session().Rights.has(kStockSection, Flag::RK)) {
        showProblem(this, Problem::permissionDenied());
        return std::nullopt;
    }
    std::optional<PharmacyPrintout> p;
    if (!guarded([&] {
            // The point position has no period: it lists the item's whole history at the chosen
            // section.
            p = stockreport::pointPositionPrintout(db(), m_pointItem.value(),
                                                   m_positionPoint->currentData().toInt());
        }))
        return std::nullopt;
    return p;
}

} // namespace wdx
