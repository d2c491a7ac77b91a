/*
 * Builds the stock card screen: an Entry tab to load, edit and save one item, a List tab with an
 * editable item grid, a minimum-quantity tab, a Stock Reporting tab and an empty Extra tab. All
 * data work goes through the catalogue object m_items, which returns values or an optional Problem
 * that the screen shows. The constructor builds the pages, fills the company combos, opens the
 * catalogue and reads its numeric-serial setting, then ClearAll proposes a new code and applies
 * rights, and fillList fills the list grid. Rights are applied only after every page exists,
 * because applyRights touches widgets on all of them.
 */
#include "StockCardScreen.h"

#include "EditableGrid.h"
#include "PharmacyPrint.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wdx {

namespace {

// The line edit is created without a parent and becomes owned through the layout of the page it is
// placed on.
QLineEdit* edit(const QString& name, KeyFilter filter)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    ApplyKeyFilter(e, filter);
    return e;
}

} // namespace

StockCardScreen::StockCardScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_items(db, session)
{
    setWindowTitle(QStringLiteral("Stock Card"));
    setObjectName(QStringLiteral("StockCard"));
    m_tabs = new QTabWidget;
    m_tabs->addTab(entryPage(), QStringLiteral("Entry"));
    m_tabs->addTab(listPage(), QStringLiteral("List"));
    m_tabs->addTab(minimumPage(), QStringLiteral(" Minimum Qunatity"));
    m_tabs->addTab(reportPage(), QStringLiteral("Stock Reporting"));
    m_tabs->addTab(new QWidget, QStringLiteral("Extra"));
    auto* exit = commandButton(QStringLiteral("E&xit"), QStringLiteral("exit"));
    connect(exit, &QPushButton::clicked, this, &Screen::closeScreen);
    auto* panel = new QWidget;
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(m_tabs, 1);
    rows->addLayout(commandRow({}, {exit}));
    placeCentred(this, panel, 1100);
    applyFormBehaviour(this);

    // The three plain company combos list every maker; the list-tab combo also gets a blank first
    // entry, which is where it starts when fillList first runs.
    guarded([&] {
        for (QComboBox* box : {m_company, m_minMaker, m_reportMaker})
            fillMakers(box, {}, false, false);
        fillMakers(m_listMaker, {}, false, true);
        m_items.open();
        m_numeric->setChecked(m_items.numericSerial());
    });
    // Each toggle stores the setting at once through the catalogue; a refusal is shown as a
    // problem.
    connect(m_numeric, &QCheckBox::toggled, this, [this](bool on) {
        guarded([&] {
            if (auto p = m_items.setNumericSerial(on))
                showProblem(this, *p);
        });
    });
    ClearAll();
    fillList();
}

QWidget* StockCardScreen::entryPage()
{
    m_code = edit(QStringLiteral("txtCode"), KeyFilter::SafeText);
    m_code->setProperty("enterCommand", QStringLiteral("load"));
    m_name = edit(QStringLiteral("txtName"), KeyFilter::SafeTextSlash);
    m_packing = edit(QStringLiteral("txtPacking"), KeyFilter::SafeTextSlash);
    m_retail = edit(QStringLiteral("txtRetail"), KeyFilter::Numeric);
    m_cdisc = edit(QStringLiteral("txtCDisc"), KeyFilter::Numeric);
    m_tp = edit(QStringLiteral("txtTP"), KeyFilter::Numeric);
    m_disc = edit(QStringLiteral("txtDisc"), KeyFilter::Numeric);
    m_cost = edit(QStringLiteral("txtCost"), KeyFilter::Numeric);
    m_stax = edit(QStringLiteral("txtStax"), KeyFilter::Numeric);
    // A scanner types into it like a keyboard: the scanned text is the barcode.
    m_barcode = edit(QStringLiteral("txtBarcode"), KeyFilter::SafeText);
    m_company = new QComboBox;
    m_company->setObjectName(QStringLiteral("cmbCompany"));
    m_makerSearch = edit(QStringLiteral("txtCompanySearch"), KeyFilter::SafeText);
    m_sno = new QLabel;
    m_sno->setObjectName(QStringLiteral("lblSNo"));
    m_cmpSno = new QLabel;
    m_cmpSno->setObjectName(QStringLiteral("lblCmpSNo"));
    m_lastCode = new QLabel;
    m_lastCode->setObjectName(QStringLiteral("lblLastCode"));
    m_numeric = new QCheckBox(QStringLiteral("Load Item Code as Numeric Serial"));
    m_numeric->setObjectName(QStringLiteral("chkNumeric"));
    m_save = commandButton(QStringLiteral("&Save"), QStringLiteral("save"));
    m_clear = commandButton(QStringLiteral("&Clear"), QStringLiteral("clear"));

    auto* company = new QHBoxLayout;
    company->addWidget(m_company, 1);
    company->addWidget(m_makerSearch);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("S.No:"), m_sno);
    form->addRow(QStringLiteral("Item Code:"), m_code);
    form->addRow(QStringLiteral("Item Name:"), m_name);
    form->addRow(QStringLiteral("Packing:"), m_packing);
    form->addRow(QStringLiteral("Retail:"), m_retail);
    form->addRow(QStringLiteral("Comp. Disc:"), m_cdisc);
    form->addRow(QStringLiteral("Trade Price:"), m_tp);
    form->addRow(QStringLiteral("Extra Disc:"), m_disc);
    form->addRow(QStringLiteral("Cost Price:"), m_cost);
    form->addRow(QStringLiteral("Sales Tax:"), m_stax);
    form->addRow(QStringLiteral("Barcode:"), m_barcode);
    form->addRow(QStringLiteral("Company:"), company);
    form->addRow(QStringLiteral("Company SNO."), m_cmpSno);
    form->addRow(QStringLiteral("Last Code:"), m_lastCode);
    form->addRow(QString(), m_numeric);
    auto* page = new QWidget;
    auto* rows = new QVBoxLayout(page);
    rows->addLayout(form);
    rows->addLayout(commandRow({}, {m_save, m_clear}));
    rows->addStretch(1);

    // Enter in the code field loads the item, the two discount fields derive prices on Enter or
    // Home, and the company combo's keys are filtered so it cannot be typed into.
    for (QLineEdit* e : {m_code, m_cdisc, m_disc})
        e->installEventFilter(this);
    m_company->installEventFilter(this);
    connect(m_save, &QPushButton::clicked, this, &StockCardScreen::save);
    connect(m_clear, &QPushButton::clicked, this, &StockCardScreen::ClearAll);
    // Refills the company list with makers matching the typed text, passing contains false, unlike
    // the list tab's search, which passes true.
    connect(m_makerSearch, &QLineEdit::textEdited, this,
            [this](const QString& t) { guarded([&] { fillMakers(m_company, t, false, false); }); });
    // Choosing a company shows the next company serial for it, using the id that ListEntryId reads
    // from the entry text.
    connect(m_company, &QComboBox::activated, this, [this] {
        guarded([&] {
            m_cmpSno->setText(QString::number(
                m_items.nextCompanySerial(int(ListEntryId(m_company->currentText())))));
        });
    });
    return page;
}

QWidget* StockCardScreen::listPage()
{
    m_nameSearch = edit(QStringLiteral("txtSearchName"), KeyFilter::SafeText);
    m_listMaker = new QComboBox;
    m_listMaker->setObjectName(QStringLiteral("cmbListCompany"));
    m_listMakerSearch = edit(QStringLiteral("txtListCompanySearch"), KeyFilter::SafeText);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("lblCount"));
    // Edits are keyed by the row's Code and passed to editCell; when the grid emits refused,
    // fillList reloads the rows and the edit disappears.
    m_grid = new EditableGrid(QStringLiteral("grid"));
    m_grid->setEditable(QStringLiteral("Code"), ItemCatalogue::editableColumns(),
                        [this](const QString& code, const QString& column, const QString& v) {
                            return m_items.editCell(code, column, v);
                        });
    m_delete = commandButton(QStringLiteral("Delete"), QStringLiteral("delete"));
    m_report = commandButton(QStringLiteral("Report"), QStringLiteral("report"));
    m_refresh = commandButton(QStringLiteral("Refresh Quantity"), QStringLiteral("refresh"));
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Search By Name:")));
    filters->addWidget(m_nameSearch, 1);
    filters->addWidget(m_listMaker, 1);
    filters->addWidget(m_listMakerSearch);
    filters->addWidget(m_count);
    auto* page = new QWidget;
    auto* rows = new QVBoxLayout(page);
    rows->addLayout(filters);
    rows->addWidget(m_grid, 1);
    rows->addLayout(commandRow({}, {m_delete, m_report, m_refresh}));
    connect(m_nameSearch, &QLineEdit::textEdited, this, &StockCardScreen::fillList);
    connect(m_listMaker, &QComboBox::activated, this, &StockCardScreen::fillList);
    connect(m_listMakerSearch, &QLineEdit::textEdited, this,
            [this](const QString& t) { guarded([&] { fillMakers(m_listMaker, t, true, true); }); });
    connect(m_grid, &EditableGrid::refused, this, &StockCardScreen::fillList);
    // A double-click copies the row's Code into the Entry tab, switches to that tab and loads the
    // item.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        m_code->setText(m_grid->value(row, QStringLiteral("Code")));
        m_tabs->setCurrentIndex(0);
        loadItem();
    });
    connect(m_delete, &QPushButton::clicked, this, &StockCardScreen::removeItem);
    connect(m_refresh, &QPushButton::clicked, this, &StockCardScreen::refreshQuantity);
    connect(m_report, &QPushButton::clicked, this,
            [this] { print(m_items.itemReport(), QStringLiteral("rptItemList")); });
    return page;
}

QWidget* StockCardScreen::minimumPage()
{
    m_minMaker = new QComboBox;
    m_minMaker->setObjectName(QStringLiteral("cmbMinCompany"));
    m_minSearch = edit(QStringLiteral("txtMinSearch"), KeyFilter::SafeText);
    m_minGrid = new EditableGrid(QStringLiteral("minGrid"));
    // Only the MinQty column can be edited, and each edit goes to setMinimum with the row's Code.
    m_minGrid->setEditable(QStringLiteral("Code"), {QStringLiteral("MinQty")},
                           [this](const QString& code, const QString&, const QString& v) {
                               return m_items.setMinimum(code, v);
                           });
    m_minReport = commandButton(QStringLiteral("Min Qty Report"), QStringLiteral("minReport"));
    m_order = commandButton(QStringLiteral("Order to Company"), QStringLiteral("order"));
    auto* note = new QLabel(QStringLiteral("Set here the minimum quantity for each product to be "
                                           "included in shortage of stock alert report."));
    note->setWordWrap(true);
    auto* filters = new QHBoxLayout;
    filters->addWidget(m_minMaker, 1);
    filters->addWidget(m_minSearch, 1);
    auto* page = new QWidget;
    auto* rows = new QVBoxLayout(page);
    rows->addWidget(note);
    rows->addLayout(filters);
    rows->addWidget(m_minGrid, 1);
    rows->addLayout(commandRow({}, {m_minReport, m_order}));
    connect(m_minMaker, &QComboBox::activated, this, &StockCardScreen::fillMinimum);
    connect(m_minSearch, &QLineEdit::textEdited, this, &StockCardScreen::fillMinimum);
    connect(m_minGrid, &EditableGrid::refused, this, &StockCardScreen::fillMinimum);
    connect(m_minReport, &QPushButton::clicked, this,
            [this] { print(m_items.minimumReport(), QStringLiteral("rptItemList")); });
    // The order report is for the company chosen on this tab, passed as the combo's text.
    connect(m_order, &QPushButton::clicked, this, [this] {
        print(m_items.orderReport(m_minMaker->currentText()), QStringLiteral("rptOrderList"));
    });
    return page;
}

QWidget* StockCardScreen::reportPage()
{
    m_byMaker = new QCheckBox(QStringLiteral("Company"));
    m_reportMaker = new QComboBox;
    m_reportMakerSearch = edit(QStringLiteral("txtReportCompanySearch"), KeyFilter::SafeText);
    m_byQuantity = new QCheckBox(QStringLiteral("Quantity"));
    m_comparison = new QComboBox;
    m_comparison->addItems({QStringLiteral("Greater than"), QStringLiteral("Less than"),
                            QStringLiteral("Equal to"), QStringLiteral("Not Equal to"),
                            QStringLiteral("Minimum Quantity")});
    // Digits only; it starts at 0 and is passed as text to reportPage.
    m_number = edit(QStringLiteral("txtNumber"), KeyFilter::Digits);
    m_number->setText(QStringLiteral("0"));
    m_cost2 = new QRadioButton(QStringLiteral("Cost"));
    m_cost2->setChecked(true);
    m_tp2 = new QRadioButton(QStringLiteral("TP"));
    m_retail2 = new QRadioButton(QStringLiteral("Retail"));
    m_pageReport = commandButton(QStringLiteral("Report"), QStringLiteral("pageReport"));
    auto* grid = new QGridLayout;
    grid->addWidget(m_byMaker, 0, 0);
    grid->addWidget(m_reportMaker, 0, 1);
    grid->addWidget(m_reportMakerSearch, 0, 2);
    grid->addWidget(m_byQuantity, 1, 0);
    grid->addWidget(m_comparison, 1, 1);
    grid->addWidget(m_number, 1, 2);
    auto* basis = new QHBoxLayout;
    for (QRadioButton* b : {m_cost2, m_tp2, m_retail2})
        basis->addWidget(b);
    grid->addLayout(basis, 2, 1);
    auto* page = new QWidget;
    auto* rows = new QVBoxLayout(page);
    rows->addLayout(grid);
    rows->addLayout(commandRow({}, {m_pageReport}));
    rows->addStretch(1);
    connect(m_reportMakerSearch, &QLineEdit::textEdited, this, [this](const QString& t) {
        guarded([&] { fillMakers(m_reportMaker, t, false, false); });
    });
    // The basis follows the radio buttons and is Cost when neither TP nor Retail is checked. The
    // comparison is the combo index cast to ItemCatalogue::Comparison, so the five entries must
    // keep the enum's order.
    connect(m_pageReport, &QPushButton::clicked, this, [this] {
        const auto basis = m_tp2->isChecked()       ? ItemCatalogue::Basis::Trade
                           : m_retail2->isChecked() ? ItemCatalogue::Basis::Retail
                                                    : ItemCatalogue::Basis::Cost;
        print(m_items.reportPage(
                  m_reportMaker->currentText(), m_byMaker->isChecked(), m_byQuantity->isChecked(),
                  ItemCatalogue::Comparison(m_comparison->currentIndex()), m_number->text(), basis),
              QStringLiteral("rptItemList"));
    });
    return page;
}

// Rebuilds a combo from the makers matching text; each entry's text comes from ListEntryText(id,
// name) and its data is the id, and blankFirst puts an empty entry at index 0.
void StockCardScreen::fillMakers(QComboBox* box, const QString& text, bool contains,
                                 bool blankFirst)
{
    box->clear();
    if (blankFirst)
        box->addItem(QString());
    for (const MakerEntry& m : m_items.makers(text, contains))
        box->addItem(ListEntryText(m.id, m.name), m.id);
}

// Save and the numeric-serial switch need RSav, Delete needs Rdlt, and quantity refresh, editing
// in both grids and the barcode need REDT. Every report button and the list and minimum filters
// need RRPt. loadItem sets Save by RSav again after a load.
void StockCardScreen::applyRights()
{
    const RightsTable& r = session().Rights;
    m_save->setEnabled(r.has(StockRights, Flag::RSav));
    m_numeric->setEnabled(r.has(StockRights, Flag::RSav));
    m_delete->setEnabled(r.has(StockRights, Flag::Rdlt));
    m_refresh->setEnabled(r.has(StockRights, Flag::REDT));
    m_minGrid->setEditingAllowed(r.has(StockRights, Flag::REDT));
    m_grid->setEditingAllowed(r.has(StockRights, Flag::REDT));
    m_barcode->setEnabled(r.has(StockRights, Flag::REDT));
    const bool reports = r.has(StockRights, Flag::RRPt);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_report, m_minReport, m_order, m_pageReport, m_nameSearch,
                                         m_listMaker, m_listMakerSearch, m_minSearch, m_minMaker})
        w->setEnabled(reports);
}

// Empties the typed fields but keeps the company selection; the catalogue proposes the next S.No,
// the last code and a new code, then rights are applied again and focus returns to the code field.
void StockCardScreen::ClearAll()
{
    for (QLineEdit* e :
         {m_name, m_packing, m_retail, m_cdisc, m_tp, m_disc, m_cost, m_stax, m_barcode})
        e->clear();
    m_cmpSno->clear();
    guarded([&] {
        const ItemProposal p = m_items.ClearAll();
        m_sno->setText(QString::number(p.sno));
        m_lastCode->setText(p.lastCode);
        m_code->setText(p.code);
    });
    applyRights();
    m_code->setFocus();
}

// Snapshot of the form as text; the company is the combo's text, not its stored id.
ItemFields StockCardScreen::fields() const
{
    ItemFields f;
    f.code = m_code->text();
    f.name = m_name->text();
    f.packing = m_packing->text();
    f.retail = m_retail->text();
    f.cdisc = m_cdisc->text();
    f.tp = m_tp->text();
    f.disc = m_disc->text();
    f.cost = m_cost->text();
    f.stax = m_stax->text();
    f.company = m_company->currentText();
    f.cmpSno = m_cmpSno->text();
    f.barcode = m_barcode->text();
    return f;
}

// The company is matched by the first word of f.company and then by equal ListEntryId. If "120 Y"
// is the first entry starting with "12" while f.company is "12 X", the ids differ and
// setCurrentText is used instead.
void StockCardScreen::show(const ItemFields& f)
{
    m_code->setText(f.code);
    m_name->setText(f.name);
    m_packing->setText(f.packing);
    m_retail->setText(f.retail);
    m_cdisc->setText(f.cdisc);
    m_tp->setText(f.tp);
    m_disc->setText(f.disc);
    m_cost->setText(f.cost);
    m_stax->setText(f.stax);
    m_cmpSno->setText(f.cmpSno);
    m_barcode->setText(f.barcode);
    const int i =
        m_company->findText(f.company.section(QLatin1Char(' '), 0, 0), Qt::MatchStartsWith);
    if (i >= 0 && ListEntryId(m_company->itemText(i)) == ListEntryId(f.company))
        m_company->setCurrentIndex(i);
    else
        m_company->setCurrentText(f.company);
}

// The fields, S.No and Save rights change only when LoadRecord finds the code; otherwise the form
// keeps what it had. Focus moves to the name either way.
void StockCardScreen::loadItem()
{
    guarded([&] {
        qint64 sno = 0;
        if (auto f = m_items.LoadRecord(m_code->text(), &sno)) {
            show(*f);
            m_sno->setText(QString::number(sno));
            m_save->setEnabled(session().Rights.has(StockRights, Flag::RSav));
        }
    });
    m_name->setFocus();
}

// On a problem nothing is written back; on success the checked fields go back to the form through
// show(f).
bool StockCardScreen::CHK()
{
    ItemFields f = fields();
    if (auto p = m_items.CHK(f)) {
        showProblem(this, *p);
        return false;
    }
    show(f);
    return true;
}

// The form is read again after CHK, so the save sees what CHK wrote back. After a save the list
// refreshes and focus moves to Clear, ready for the next item.
void StockCardScreen::save()
{
    if (!CHK())
        return;
    ItemFields f = fields();
    guarded([&] {
        if (auto p = m_items.save(f)) {
            showProblem(this, *p);
            return;
        }
        show(f);
        fillList();
        Prompt::current().show(
            Problem::information(QStringLiteral("Record Saved"), QStringLiteral("Saved")));
        m_clear->setFocus();
    });
}

// The Entry tab deletes the typed code; any other tab deletes the code of the list grid's current
// row, and a blank code does nothing. The catalogue may refuse before the user is asked to
// confirm, and the list refreshes after the delete is tried.
void StockCardScreen::removeItem()
{
    const QString code = m_tabs->currentIndex() == 0
                             ? m_code->text()
                             : (m_grid->currentRow() >= 0
                                    ? m_grid->value(m_grid->currentRow(), QStringLiteral("Code"))
                                    : QString());
    if (code.trimmed().isEmpty())
        return;
    guarded([&] {
        if (auto p = m_items.deleteRefusal(code)) {
            showProblem(this, *p);
            return;
        }
        if (!Prompt::current().ask(QStringLiteral("Are you sure to delete the selected Item?"),
                                   QStringLiteral("Delete?")))
            return;
        if (auto p = m_items.deleteItem(code))
            showProblem(this, *p);
        fillList();
    });
}

// Starts with a range of 0 to 2, and each callback resets the maximum to the catalogue's total;
// the null cancel text leaves no cancel button.
void StockCardScreen::refreshQuantity()
{
    QProgressDialog progress(QStringLiteral("Refreshing quantities..."), QString(), 0, 2, this);
    progress.setWindowModality(Qt::WindowModal);
    guarded([&] {
        if (auto p = m_items.refreshQuantity([&](int done, int total) {
                progress.setMaximum(total);
                progress.setValue(done);
            }))
            showProblem(this, *p);
    });
    // The list is refreshed even when the refresh was refused.
    fillList();
}

void StockCardScreen::fillList()
{
    guarded([&] {
        // The filter is the typed name and the id read from the list-company combo's text; the
        // label shows the row count that fill returns.
        const int n = m_grid->fill(
            db(), m_items.list(m_nameSearch->text(), int(ListEntryId(m_listMaker->currentText()))));
        m_count->setText(QStringLiteral("Filtered Items : ") + QString::number(n));
    });
}

void StockCardScreen::fillMinimum()
{
    guarded([&] {
        m_minGrid->fill(db(), m_items.minimumList(int(ListEntryId(m_minMaker->currentText())),
                                                  m_minSearch->text()));
    });
}

// The catalogue checks report rights before any printout is built; the layout name picks the
// report form.
void StockCardScreen::print(const ItemCatalogue::Printout& p, const QString& layout)
{
    if (auto refusal = m_items.reportRefusal()) {
        showProblem(this, *refusal);
        return;
    }
    PharmacyPrintout{layout, p.title, p.query}.show(this, session());
}

bool StockCardScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return Screen::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // For the company combo, Enter is let through but skips the Screen's own handling.
    if (watched == m_company)
        return !enter; // the list is chosen, never typed into
    if (watched == m_code && enter) {
        loadItem();
        return true;
    }
    // Enter in Comp. Disc derives TP from retail and discount, then still passes on to the
    // Screen's Enter handling.
    if (watched == m_cdisc && enter)
        m_tp->setText(ItemCatalogue::tradePrice(m_retail->text(), m_cdisc->text()));
    // Home works backwards from TP and discount to retail, with the current retail passed in; the
    // key is consumed, so the cursor does not jump.
    if (watched == m_cdisc && key == Qt::Key_Home) {
        m_retail->setText(
            ItemCatalogue::retailPrice(m_tp->text(), m_cdisc->text(), m_retail->text()));
        return true;
    }
    // Enter in Extra Disc derives the cost price from TP and the extra discount, then passes on
    // like any Enter.
    if (watched == m_disc && enter)
        m_cost->setText(ItemCatalogue::costPrice(m_tp->text(), m_disc->text()));
    return Screen::eventFilter(watched, event);
}

} // namespace wdx
