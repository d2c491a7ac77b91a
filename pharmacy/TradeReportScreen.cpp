/*
 * Builds and runs the "Purchase Report" or "Sale Report" screen: a form of tickable filters,
 * search panels that fill the item code and the maker or supplier lists, and a paged grid with
 * totals under it. Each action reads the widgets through purchaseFilter or saleFilter, which share
 * fillCommon, and hands the filter to the tradereport functions for the list, its totals or the
 * printout. showList keeps the KeysetList it starts the grid with, and only a successful showList
 * enables the export button. Each action checks the session's rights again before it touches the
 * database.
 */
#include "TradeReportScreen.h"

#include "Clock.h"
#include "Format.h"
#include "PagedGridModel.h"
#include "Prompt.h"
#include "Routines.h"
#include "SearchPanel.h"
#include "Session.h"
#include "SpreadsheetExport.h"
#include "StockLookups.h"
#include "StockReports.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace wdx {

namespace {
// The section number allowed() passes to the rights check; the sale and purchase screens differ
// only in the flag they ask for.
constexpr int kStockSection = 7;
// Rows the list reads at a time as it scrolls.
constexpr int kPage = 300;

// Takes the text after the first run of six spaces in the current entry, trimmed; fillCommon
// copies it into the filter for the printed headings.
QString entryName(const QComboBox* list)
{
    return list->currentText().section(QStringLiteral("      "), 1).trimmed();
}
} // namespace

// One layout serves both kinds. Sales add the after-time, the profit total and the deferred
// customer list. Purchases add the Detailed/Summarized choice and the supplier search panel. The
// members that exist for only one kind stay null for the other, and later code checks them.
TradeReportScreen::TradeReportScreen(Database& db, Session& session, Kind kind, QWidget* parent)
    : Screen(db, session, parent), m_kind(kind)
{
    const bool sales = kind == Kind::Sales;
    setObjectName(sales ? QStringLiteral("SaleReport") : QStringLiteral("PurchaseReport"));
    setWindowTitle(sales ? QStringLiteral("Sale Report") : QStringLiteral("Purchase Report"));
    auto* root = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: #1f3a5f;"));
    root->addWidget(title);

    m_filters = new QWidget(this);
    auto* top = new QHBoxLayout(m_filters);
    top->setContentsMargins(0, 0, 0, 0);
    auto* form = new QGridLayout;
    top->addLayout(form, 3);
    // Read once so that the From date (the first of this month) and the To date (today) come from
    // the same day.
    const QDate today = Clock::today();
    auto dateEdit = [this](const QDate& d) {
        auto* e = new QDateEdit(d, this);
        e->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
        e->setCalendarPopup(true);
        return e;
    };
    auto numberEdit = [this](const QString& name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(name);
        e->setMaximumWidth(100);
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));
        return e;
    };
    m_byDate =
        new QCheckBox(sales ? QStringLiteral("Date and Time") : QStringLiteral("Date"), this);
    m_byDate->setObjectName(QStringLiteral("chkDate"));
    m_from = dateEdit(QDate(today.year(), today.month(), 1));
    m_from->setObjectName(QStringLiteral("dtFrom"));
    m_to = dateEdit(today);
    m_to->setObjectName(QStringLiteral("dtTo"));
    form->addWidget(m_byDate, 0, 0);
    form->addWidget(new QLabel(QStringLiteral("From:"), this), 0, 1);
    form->addWidget(m_from, 0, 2);
    form->addWidget(new QLabel(QStringLiteral("To:"), this), 0, 3);
    form->addWidget(m_to, 0, 4);
    // Only the sale screen gets m_after. saleFilter checks it for null before it reads the time.
    if (sales) {
        m_after = new QTimeEdit(QTime(0, 0), this);
        m_after->setObjectName(QStringLiteral("tmAfter"));
        m_after->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        form->addWidget(new QLabel(QStringLiteral("After Time:"), this), 0, 5);
        form->addWidget(m_after, 0, 6);
    }
    // If the query fails inside guarded, last stays 0 and the upper number box starts at 0.
    qint64 last = 0;
    guarded([&] { last = sales ? tradereport::lastInvoice(db) : tradereport::lastCard(db); });
    m_byNumber = new QCheckBox(sales ? QStringLiteral("Invoice") : QStringLiteral("Card"), this);
    // The validator accepts empty text or up to nine digits. fillCommon reads empty text as 0.
    m_numberFrom = numberEdit(QStringLiteral("txtFromNo"), QStringLiteral("1"));
    m_numberTo = numberEdit(QStringLiteral("txtToNo"), QString::number(last));
    form->addWidget(m_byNumber, 1, 0);
    form->addWidget(new QLabel(QStringLiteral("From:"), this), 1, 1);
    form->addWidget(m_numberFrom, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("To:"), this), 1, 3);
    form->addWidget(m_numberTo, 1, 4);
    m_byMaker = new QCheckBox(QStringLiteral("Company"), this);
    m_maker = new QComboBox(this);
    m_maker->setObjectName(QStringLiteral("cmbCompany"));
    m_byParty =
        new QCheckBox(sales ? QStringLiteral("Customer") : QStringLiteral("Supplier"), this);
    m_party = new QComboBox(this);
    m_party->setObjectName(QStringLiteral("cmbParty"));
    // The maker list is small and is filled at once. The party list waits for its box to be
    // ticked.
    guarded([&] {
        for (const auto& [id, name] : stocklookup::makerEntries(db))
            m_maker->addItem(ListEntryText(id, name), id);
    });
    // The customers are every patient: a hospital's million names are only read when the
    // box is ticked, not each time the screen opens.
    connect(m_byParty, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            fillParties();
    });
    auto findButton = [this](const QString& name) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(QStringLiteral("..."));
        b->setToolTip(QStringLiteral("Search"));
        return b;
    };
    auto* findMaker = findButton(QStringLiteral("cmdFindCompany"));
    form->addWidget(m_byMaker, 2, 0);
    form->addWidget(m_maker, 2, 1, 1, 4);
    form->addWidget(findMaker, 2, 5);
    form->addWidget(m_byParty, 3, 0);
    form->addWidget(m_party, 3, 1, 1, 4);
    m_byItem = new QCheckBox(QStringLiteral("Item"), this);
    // The textChanged connection is made further down, so this starting text does not fill the
    // item name label.
    m_code = new QLineEdit(sales ? QString() : QStringLiteral("00"), this);
    m_code->setObjectName(QStringLiteral("txtCode"));
    m_code->setMaximumWidth(100);
    m_itemName = new QLabel(this);
    m_itemName->setObjectName(QStringLiteral("lblItemName"));
    form->addWidget(m_byItem, 4, 0);
    form->addWidget(m_code, 4, 1, 1, 2);
    form->addWidget(m_itemName, 4, 3, 1, 4);

    auto* kinds = new QHBoxLayout;
    auto* kindGroup = new QButtonGroup(this);
    m_forward = new QRadioButton(sales ? QStringLiteral("Sale") : QStringLiteral("Purchase"), this);
    m_back =
        new QRadioButton(sales ? QStringLiteral("Return") : QStringLiteral("Purch.Return"), this);
    m_all = new QRadioButton(QStringLiteral("All"), this);
    // One exclusive group: exactly one of forward, return or all is checked, and fillCommon falls
    // back to All when neither of the first two is.
    for (QRadioButton* r : {m_forward, m_back, m_all}) {
        kindGroup->addButton(r);
        kinds->addWidget(r);
    }
    m_forward->setChecked(true);
    if (!sales) {
        // A second group, so that choosing Detailed or Summarized does not uncheck the kind
        // buttons.
        auto* shapeGroup = new QButtonGroup(this);
        kinds->addSpacing(24);
        m_detailed = new QRadioButton(QStringLiteral("Detailed"), this);
        m_summarized = new QRadioButton(QStringLiteral("Summarized"), this);
        for (QRadioButton* r : {m_detailed, m_summarized}) {
            shapeGroup->addButton(r);
            kinds->addWidget(r);
        }
        m_detailed->setChecked(true);
    }
    kinds->addStretch();
    form->addLayout(kinds, 5, 0, 1, 7);
    // Item search by code or name. Picking a row or pressing Enter in the code box fills m_code.
    m_items = new SearchPanel(
        QStringLiteral("ItemSearch"), {"Code", "Name", "TP", "Cost", "Qty"},
        {"Code", "Name", "TP", "Cost", "Qty"},
        [&db](const QString& text) { return stocklookup::storeItems(db, text); }, this);
    top->addWidget(m_items, 2);
    // The makers and suppliers found by the start of the name; Enter picks one into its list.
    m_makers = new SearchPanel(
        QStringLiteral("CompanySearch"), {"ID", "Name", "Address"}, {"ID", "Name", "Address"},
        [&db](const QString& text) { return stocklookup::makers(db, text); }, this);
    top->addWidget(m_makers, 2);
    connect(findMaker, &QToolButton::clicked, this, [this] { openSearch(m_makers); });
    connect(m_makers, &SearchPanel::picked, this, [this](const QVariantMap& row) {
        choose(m_maker, m_byMaker, row.value(QStringLiteral("ID")).toLongLong(),
               row.value(QStringLiteral("Name")).toString());
    });
    // m_suppliers exists only on purchases. openSearch and lookUpItem skip it when it is null.
    if (!sales) {
        m_suppliers = new SearchPanel(
            QStringLiteral("SupplierSearch"), {"SID", "Name", "Address"},
            {"SID", "Name", "Address"},
            [&db](const QString& text) { return stocklookup::suppliers(db, text); }, this);
        top->addWidget(m_suppliers, 2);
        auto* findSupplier = findButton(QStringLiteral("cmdFindSupplier"));
        form->addWidget(findSupplier, 3, 5);
        connect(findSupplier, &QToolButton::clicked, this, [this] { openSearch(m_suppliers); });
        // A picked supplier goes into the party list, the same list the Supplier tick filters by.
        connect(m_suppliers, &SearchPanel::picked, this, [this](const QVariantMap& row) {
            choose(m_party, m_byParty, row.value(QStringLiteral("SID")).toLongLong(),
                   row.value(QStringLiteral("Name")).toString());
        });
    }
    root->addWidget(m_filters);

    m_show = commandButton(QStringLiteral("&Show List"), QStringLiteral("cmdShow"));
    m_report = commandButton(QStringLiteral("&Report"), QStringLiteral("cmdReport"));
    m_export = commandButton(QStringLiteral("To &Excell"), QStringLiteral("cmdExcel"));
    auto* exit = commandButton(QStringLiteral("E&xit"), QStringLiteral("cmdExit"));
    root->addLayout(commandRow({m_show, m_report, m_export}, {exit}));

    // The grid stays empty until showList starts the model with a query.
    m_grid = listGrid(QStringLiteral("grdList"));
    m_list = new PagedGridModel(db, m_grid);
    m_grid->setModel(m_list);
    root->addWidget(m_grid, 1);
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    // The lambda captures totals by reference, so it is only called while the constructor runs.
    auto total = [&](const QString& caption, const QString& name) {
        totals->addWidget(new QLabel(caption, this));
        auto* l = new QLabel(QStringLiteral("0"), this);
        l->setObjectName(name);
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        totals->addWidget(l);
        totals->addSpacing(24);
        return l;
    };
    m_net = total(QStringLiteral("Net Amount Total :"), QStringLiteral("lblNet"));
    // m_profit stays null on purchases, and showList checks it before setting the text.
    if (sales)
        m_profit = total(QStringLiteral("Net Profit :"), QStringLiteral("lblProfit"));
    m_units = total(QStringLiteral("Units : "), QStringLiteral("lblUnits"));
    root->addLayout(totals);

    // Export is enabled only after a list has been shown without an error.
    m_export->setEnabled(false);
    // The buttons reflect the rights at construction. showList, report and exportList each check
    // the rights again.
    for (QPushButton* b : {m_show, m_report})
        b->setEnabled(allowed());
    connect(m_show, &QPushButton::clicked, this, [this] { showList(); });
    connect(m_report, &QPushButton::clicked, this, &TradeReportScreen::report);
    connect(m_export, &QPushButton::clicked, this, &TradeReportScreen::exportList);
    connect(exit, &QPushButton::clicked, this, &Screen::closeScreen);
    connect(m_grid, &QTableView::doubleClicked, this, &TradeReportScreen::toggleEnlarged);
    connect(m_code, &QLineEdit::returnPressed, this, &TradeReportScreen::lookUpItem);
    // Looks up the item name on every keystroke. A code that matches no item shows whatever
    // stockreport::itemName returns.
    connect(m_code, &QLineEdit::textChanged, this, [this](const QString& code) {
        guarded([&] { m_itemName->setText(stockreport::itemName(this->db(), code)); });
    });
    // Setting the code fires textChanged, which fills the item name. Ticking the box makes the
    // item filter take effect.
    connect(m_items, &SearchPanel::picked, this, [this](const QVariantMap& row) {
        m_code->setText(row.value(QStringLiteral("Code")).toString());
        m_byItem->setChecked(true);
    });
}

// Fills the party list at most once: after the first fill, count() is above zero and later ticks
// return at once. For purchases it lists suppliers, for sales every patient.
void TradeReportScreen::fillParties()
{
    if (m_party->count() > 0)
        return;
    guarded([&] {
        for (const auto& [id, name] : tradereport::parties(db(), m_kind == Kind::Sales))
            m_party->addItem(ListEntryText(id, name), id);
    });
}

// Hides every other panel that exists, so only one search list is on screen at a time.
void TradeReportScreen::openSearch(SearchPanel* panel)
{
    for (SearchPanel* p : {m_items, m_makers, m_suppliers})
        if (p && p != panel)
            p->hide();
    guarded([&] { panel->open({}); });
}

// Used for makers and suppliers picked from a search panel.
void TradeReportScreen::choose(QComboBox* list, QCheckBox* tick, qint64 id, const QString& name)
{
    tick->setChecked(true); // fills the supplier list when it was not yet
    // Ticking first has filled the supplier list, so the pick is usually found there by the id
    // stored as item data. It is appended only when that id is missing, so the same supplier is
    // not added twice.
    int i = list->findData(id);
    if (i < 0) {
        list->addItem(ListEntryText(id, name), id);
        i = list->count() - 1;
    }
    list->setCurrentIndex(i);
}

// Sales and purchases check the same section with different flags.
bool TradeReportScreen::allowed() const
{
    return session().Rights.has(kStockSection, m_kind == Kind::Sales ? Flag::RK : Flag::RD);
}

// Hides the maker and supplier panels so the item search shows alone.
void TradeReportScreen::lookUpItem()
{
    for (SearchPanel* p : {m_makers, m_suppliers})
        if (p)
            p->hide();
    guarded([&] {
        QVariantMap chosen;
        // The code is replaced only when the lookup reports a match with a non-empty row. A failed
        // lookup leaves the typed text as it is.
        if (m_items->lookUp(m_code->text(), chosen) && !chosen.isEmpty()) {
            m_code->setText(chosen.value(QStringLiteral("Code")).toString());
            m_byItem->setChecked(true);
        }
    });
}

// A template, because PurchaseFilter and SaleFilter share these field names. The number range and
// the party are passed in separately, since their names differ (cards and supplier against
// invoices and customer). Unticked filters keep their defaults: off ranges, -1 ids and an empty
// code.
template <typename Filter, typename Party>
void TradeReportScreen::fillCommon(Filter& f, tradereport::Range<qint64>& numbers, Party& party,
                                   QString& partyName) const
{
    // The range keeps its dates and numbers even when its box is unticked; the on flag alone
    // decides whether the query uses them.
    f.dates = {m_byDate->isChecked(), m_from->date(), m_to->date()};
    numbers = {m_byNumber->isChecked(), m_numberFrom->text().toLongLong(),
               m_numberTo->text().toLongLong()};
    // The index check covers a ticked box whose list is empty, for example after the party fill
    // failed. The filter then stays at -1, which means every maker or party.
    if (m_byMaker->isChecked() && m_maker->currentIndex() >= 0) {
        f.maker = int(SelectedId(m_maker));
        f.makerName = entryName(m_maker);
    }
    if (m_byParty->isChecked() && m_party->currentIndex() >= 0) {
        party = Party(SelectedId(m_party));
        partyName = entryName(m_party);
    }
    // The item name label is copied as it stands, for the printout's item heading.
    if (m_byItem->isChecked()) {
        f.code = m_code->text().trimmed();
        f.itemName = m_itemName->text();
    }
    f.kind = m_forward->isChecked() ? tradereport::Kind::Forward
             : m_back->isChecked()  ? tradereport::Kind::Return
                                    : tradereport::Kind::All;
}

tradereport::PurchaseFilter TradeReportScreen::purchaseFilter() const
{
    tradereport::PurchaseFilter f;
    fillCommon(f, f.cards, f.supplier, f.supplierName);
    // On the sale screen m_summarized is null, so this is false there.
    f.summarized = m_summarized && m_summarized->isChecked();
    return f;
}

tradereport::SaleFilter TradeReportScreen::saleFilter() const
{
    tradereport::SaleFilter f;
    fillCommon(f, f.invoices, f.customer, f.customerName);
    // A time is sent only with the date range ticked and only when it is not midnight, because
    // midnight gives the same rows as the plain date range. For example, 14:30:00 keeps the first
    // day's lines from 14:30 on, and every line of the later days.
    if (m_byDate->isChecked() && m_after && m_after->time() != QTime(0, 0))
        f.afterTime = m_after->time();
    return f;
}

// Returns what guarded returns, so a failed query yields false and leaves export as it was.
bool TradeReportScreen::showList()
{
    if (!allowed()) {
        showProblem(this, Problem::permissionDenied());
        return false;
    }
    return guarded([&] {
        const bool sales = m_kind == Kind::Sales;
        // The grid reads a page at a time as it scrolls; the totals are over every row.
        m_shown = sales ? tradereport::saleList(db(), saleFilter())
                        : tradereport::purchaseList(db(), purchaseFilter());
        // The headings the printed report gives the same columns.
        if (sales)
            m_list->setCaptions({"Dated", "Ref No", "Type", "Code", "Item Name", "Time", "Qty",
                                 "Units", "Profit", "Net Amount"});
        else if (purchaseFilter().summarized)
            m_list->setCaptions({"Code", "Item Name", "Quantity", "Net Amount"});
        else
            m_list->setCaptions(
                {"Dated", "Ref No", "Code", "Item Name", "Qty", "Disc", "Net Amount"});
        // Starts the paged read with kPage rows per page over the stored list.
        m_list->start(m_shown, kPage);
        // Hides the first column in every shape of the list and hides the row numbers.
        m_grid->setColumnHidden(0, true);
        m_grid->verticalHeader()->setVisible(false);
        m_grid->resizeColumnsToContents();
        // The totals come from a separate aggregate statement, so they cover every matching row,
        // not only the pages loaded so far.
        const tradereport::Totals t = sales ? tradereport::saleTotals(db(), saleFilter())
                                            : tradereport::purchaseTotals(db(), purchaseFilter());
        // Amounts are shown with two decimals and units with none.
        m_net->setText(formatAmount(t.net, 2));
        if (m_profit)
            m_profit->setText(formatAmount(t.profit, 2));
        m_units->setText(formatAmount(t.units, 0));
        m_export->setEnabled(true);
    });
}

void TradeReportScreen::report()
{
    if (!allowed())
        return showProblem(this, Problem::permissionDenied());
    guarded([&] {
        const PharmacyPrintout p = m_kind == Kind::Sales
                                       ? tradereport::salePrintout(db(), saleFilter())
                                       : tradereport::purchasePrintout(db(), purchaseFilter());
        p.show(this, session());
    });
}

void TradeReportScreen::exportList()
{
    if (!allowed())
        return showProblem(this, Problem::permissionDenied());
    // The suggested file name follows the kind of screen.
    const QString name = m_kind == Kind::Sales ? QStringLiteral("Sale Report.xlsx")
                                               : QStringLiteral("Purchase Report.xlsx");
    // A list read a page at a time is written whole, every row read once.
    ExportGrid(this, *m_grid, name);
}

// Hides the filters so the grid takes their space, and scales its font by 1.2. A second
// double-click divides by the same factor to get the size back.
void TradeReportScreen::toggleEnlarged()
{
    m_enlarged = !m_enlarged;
    m_filters->setVisible(!m_enlarged);
    QFont f = m_grid->font();
    f.setBold(m_enlarged);
    f.setPointSizeF(m_enlarged ? f.pointSizeF() * 1.2 : f.pointSizeF() / 1.2);
    m_grid->setFont(f);
    m_grid->resizeColumnsToContents();
}

} // namespace wdx
