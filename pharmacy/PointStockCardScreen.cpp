/*
 * Builds the issue-point Stock Card screen: a form for one item at the chosen point, and two
 * editable grids for the point's list and its minimum quantities, all served by one
 * PointStockCard. The point combo stores each allowed point's id as item data, and point() reads
 * it for every call into the card, so refilling with fillLists after a change keeps both grids on
 * the selected point. Enter in the code field or a grid double-click loads an item through
 * loadItem. save runs CHK first, then saves the form's corrected values and refills the lists.
 * Buttons and grid editing follow the session's rights each time ClearAll runs.
 */
#include "PointStockCardScreen.h"

#include "EditableGrid.h"
#include "PharmacyPrint.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wdx {

PointStockCardScreen::PointStockCardScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_card(db, session)
{
    setWindowTitle(QStringLiteral("Stock Card"));
    setObjectName(QStringLiteral("IssuedStockCard"));
    m_point = new QComboBox;
    m_point->setObjectName(QStringLiteral("cmbPoint"));
    // Only the points that the card's points() allows are offered, and each entry's item data is
    // its id, which point() reads back.
    for (const PointChoice& c : m_card.points())
        m_point->addItem(c.entry, c.id);
    // Each line edit gets an object name and a key filter, and the filter kind decides what can be
    // typed into that field.
    auto line = [](const QString& name, KeyFilter filter) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        ApplyKeyFilter(e, filter);
        return e;
    };
    m_code = line(QStringLiteral("txtCode"), KeyFilter::SafeText);
    m_name = line(QStringLiteral("txtName"), KeyFilter::SafeTextSlash);
    m_packing = line(QStringLiteral("txtPacking"), KeyFilter::SafeTextSlash);
    m_retail = line(QStringLiteral("txtRetail"), KeyFilter::Numeric);
    m_cost = line(QStringLiteral("txtCost"), KeyFilter::Numeric);
    m_stax = line(QStringLiteral("txtStax"), KeyFilter::Numeric);
    m_present = line(QStringLiteral("txtPresent"), KeyFilter::Numeric);
    // The present quantity is shown only; fields() still reads it, but CHK's write-back leaves it
    // untouched.
    m_present->setReadOnly(true);
    m_minQty = line(QStringLiteral("txtMinQty"), KeyFilter::Digits);
    m_location = line(QStringLiteral("txtLocation"), KeyFilter::SafeTextSlash);
    m_pack = line(QStringLiteral("txtPack"), KeyFilter::Digits);
    // A pack size of 0 or nothing is never kept.
    connect(m_pack, &QLineEdit::editingFinished, this, [this] {
        // Empty text converts to 0, so both "" and "0" end as "1", while "12" stays as it is.
        if (m_pack->text().toLongLong() < 1)
            m_pack->setText(QStringLiteral("1"));
    });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Issue Point :"), m_point);
    form->addRow(QStringLiteral("Item Code:"), m_code);
    form->addRow(QStringLiteral("Item Name:"), m_name);
    form->addRow(QStringLiteral("Packing:"), m_packing);
    form->addRow(QStringLiteral("Retail:"), m_retail);
    form->addRow(QStringLiteral("Cost Price:"), m_cost);
    form->addRow(QStringLiteral("Sales Tax:"), m_stax);
    form->addRow(QStringLiteral("Present Qty:"), m_present);
    form->addRow(QStringLiteral("Minimun Qty:"), m_minQty);
    form->addRow(QStringLiteral("Location:"), m_location);
    form->addRow(QStringLiteral("Units in one Pack:"), m_pack);
    m_save = commandButton(QStringLiteral("&Save"), QStringLiteral("save"));
    m_clear = commandButton(QStringLiteral("&Clear"), QStringLiteral("clear"));
    auto* close = commandButton(QStringLiteral("Close"), QStringLiteral("close"));

    m_search = line(QStringLiteral("txtSearchName"), KeyFilter::SafeText);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("lblCount"));
    m_grid = new EditableGrid(QStringLiteral("grid"));
    // Edits in the list grid go to editCell for the row's Code, at the point selected when the
    // edit is made; only the columns from editableColumns can be edited.
    m_grid->setEditable(QStringLiteral("Code"), PointStockCard::editableColumns(),
                        [this](const QString& code, const QString& column, const QString& v) {
                            return m_card.editCell(point(), code, column, v);
                        });
    auto* listPage = new QWidget;
    auto* listRows = new QVBoxLayout(listPage);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Search By Name:")));
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_count);
    listRows->addLayout(searchRow);
    listRows->addWidget(m_grid, 1);

    m_minSearch = line(QStringLiteral("txtMinSearch"), KeyFilter::SafeText);
    m_minGrid = new EditableGrid(QStringLiteral("minGrid"));
    // The minimum grid has one editable column, MinQty, and its edits go through setMinimum, which
    // ignores the column name passed in.
    m_minGrid->setEditable(QStringLiteral("Code"), {QStringLiteral("MinQty")},
                           [this](const QString& code, const QString&, const QString& v) {
                               return m_card.setMinimum(point(), code, v);
                           });
    auto* minPage = new QWidget;
    auto* minRows = new QVBoxLayout(minPage);
    auto* note = new QLabel(QStringLiteral("Set here the minimum quantity for each product to be "
                                           "included in shortage of stock alert report."));
    note->setWordWrap(true);
    minRows->addWidget(note);
    minRows->addWidget(m_minSearch);
    minRows->addWidget(m_minGrid, 1);
    auto* tabs = new QTabWidget;
    tabs->addTab(listPage, QStringLiteral("List"));
    tabs->addTab(minPage, QStringLiteral("Minimum Quantity"));

    m_refresh = commandButton(QStringLiteral("Refresh Quantity"), QStringLiteral("refresh"));
    m_report = commandButton(QStringLiteral("Report"), QStringLiteral("report"));
    m_minReport = commandButton(QStringLiteral("Min Qty Report"), QStringLiteral("minReport"));
    m_order = commandButton(QStringLiteral("Order to Store"), QStringLiteral("order"));

    auto* card = new QWidget;
    auto* cardRows = new QVBoxLayout(card);
    cardRows->setContentsMargins(0, 0, 0, 0);
    cardRows->addLayout(form);
    cardRows->addLayout(commandRow({}, {m_save, m_clear, close}));
    cardRows->addStretch(1);
    auto* panel = new QWidget;
    auto* columns = new QHBoxLayout;
    columns->addWidget(card);
    columns->addWidget(tabs, 2);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(columns, 1);
    rows->addLayout(commandRow({}, {m_refresh, m_report, m_minReport, m_order}));
    placeCentred(this, panel, 1200);
    applyFormBehaviour(this);

    m_code->installEventFilter(this);
    // Picking a point refills both grids for it, but the form keeps any item already loaded until
    // it is loaded again.
    connect(m_point, &QComboBox::activated, this, &PointStockCardScreen::fillLists);
    connect(m_save, &QPushButton::clicked, this, &PointStockCardScreen::save);
    connect(m_clear, &QPushButton::clicked, this, &PointStockCardScreen::ClearAll);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    // Typing in either search box refills both grids, not only the one it filters.
    connect(m_search, &QLineEdit::textEdited, this, &PointStockCardScreen::fillLists);
    connect(m_minSearch, &QLineEdit::textEdited, this, &PointStockCardScreen::fillLists);
    // When a grid reports a refused edit, both lists are refilled from the card.
    connect(m_grid, &EditableGrid::refused, this, &PointStockCardScreen::fillLists);
    connect(m_minGrid, &EditableGrid::refused, this, &PointStockCardScreen::fillLists);
    // Double-clicking a list row puts its Code in the form and loads it, as Enter in the code
    // field would.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        m_code->setText(m_grid->value(row, QStringLiteral("Code")));
        loadItem();
    });
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        // Empty cancel text gives the dialog no cancel button; the 0 to 2 range is only a start,
        // replaced by the totals the card reports through the callback.
        QProgressDialog progress(QStringLiteral("Refreshing quantities..."), QString(), 0, 2, this);
        progress.setWindowModality(Qt::WindowModal);
        guarded([&] {
            if (auto p = m_card.refreshQuantity(point(), [&](int done, int total) {
                    progress.setMaximum(total);
                    progress.setValue(done);
                }))
                showProblem(this, *p);
        });
        // The lists are refilled after the refresh whether or not it reported a problem.
        fillLists();
    });
    connect(m_report, &QPushButton::clicked, this, [this] {
        // The point name is the combo text after its first six characters, so "1     Pharmacy"
        // gives "Pharmacy".
        print(m_card.report(point(), m_point->currentText().mid(6).trimmed()),
              QStringLiteral("rptPointStock"));
    });
    connect(m_minReport, &QPushButton::clicked, this,
            [this] { print(m_card.minimumReport(point()), QStringLiteral("rptItemList")); });
    connect(m_order, &QPushButton::clicked, this,
            [this] { print(m_card.orderReport(point()), QStringLiteral("rptOrderList")); });

    // The card is opened before the first fill, so the first lists are read after open() has set
    // null minimum quantities to 0.
    guarded([&] { m_card.open(); });
    ClearAll();
    fillLists();
}

int PointStockCardScreen::point() const
{
    // Returns the id stored with the selected entry; with no entry selected, the invalid data
    // converts to 0.
    return m_point->currentData().toInt();
}

void PointStockCardScreen::ClearAll()
{
    for (QLineEdit* e : {m_code, m_name, m_packing, m_retail, m_cost, m_stax, m_present, m_minQty,
                         m_location, m_pack})
        e->clear();
    // Rights are read again on every clear, so the buttons and grid editing follow the current
    // RightsTable: saving needs 7.RE, refresh and grid edits need 7.RF, and reports and searches
    // need 7.RH.
    const RightsTable& r = session().Rights;
    m_save->setEnabled(r.has(7, Flag::RE));
    // The pack field is unlocked here; only loadItem locks it again, for each item.
    m_pack->setEnabled(true);
    m_refresh->setEnabled(r.has(7, Flag::RF));
    m_minGrid->setEditingAllowed(r.has(7, Flag::RF));
    m_grid->setEditingAllowed(r.has(7, Flag::RF));
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_report, m_minReport, m_order, m_search, m_minSearch})
        w->setEnabled(r.has(7, Flag::RH));
    m_code->setFocus();
}

void PointStockCardScreen::loadItem()
{
    guarded([&] {
        // When the point has no row of the item, nothing is filled in, but focus still moves on to
        // the name.
        if (auto f = m_card.load(point(), m_code->text())) {
            m_code->setText(f->code);
            m_name->setText(f->name);
            m_packing->setText(f->packing);
            m_retail->setText(f->retail);
            m_cost->setText(f->cost);
            m_stax->setText(f->stax);
            m_present->setText(f->presentQty);
            m_minQty->setText(f->minQty);
            m_location->setText(f->location);
            m_pack->setText(f->pack);
            // The pack size stays editable only while the card finds no loose units of the item
            // recorded for this point.
            m_pack->setEnabled(!m_card.packLocked(point(), f->code));
        }
    });
    m_name->setFocus();
}

PointItemFields PointStockCardScreen::fields() const
{
    PointItemFields f;
    f.code = m_code->text();
    f.name = m_name->text();
    f.packing = m_packing->text();
    f.retail = m_retail->text();
    f.cost = m_cost->text();
    f.stax = m_stax->text();
    f.presentQty = m_present->text();
    f.minQty = m_minQty->text();
    f.location = m_location->text();
    f.pack = m_pack->text();
    return f;
}

bool PointStockCardScreen::CHK()
{
    PointItemFields f = fields();
    // The card's CHK may rewrite the fields it is given; on success the form takes back those
    // values (all except code, name and present quantity), so save then reads the corrected text.
    if (auto p = m_card.CHK(f)) {
        showProblem(this, *p);
        return false;
    }
    m_packing->setText(f.packing);
    m_retail->setText(f.retail);
    m_minQty->setText(f.minQty);
    m_cost->setText(f.cost);
    m_stax->setText(f.stax);
    m_location->setText(f.location);
    m_pack->setText(f.pack);
    return true;
}

void PointStockCardScreen::save()
{
    if (!CHK())
        return;
    // The fields are read again after CHK, so the values saved are the ones CHK wrote back to the
    // form.
    PointItemFields f = fields();
    guarded([&] {
        // On a refusal the form and the lists are left as they are.
        if (auto p = m_card.save(point(), f)) {
            showProblem(this, *p);
            return;
        }
        // The lists are refilled before the message, so the grids already show the saved row.
        fillLists();
        Prompt::current().show(
            Problem::information(QStringLiteral("Record Saved"), QStringLiteral("Saved")));
        m_clear->setFocus();
    });
}

void PointStockCardScreen::fillLists()
{
    guarded([&] {
        // The count label shows how many rows the list grid took after the name filter; no count
        // is shown for the minimum grid.
        const int n = m_grid->fill(db(), m_card.list(point(), m_search->text()));
        m_count->setText(QStringLiteral("Filtered Items : ") + QString::number(n));
        m_minGrid->fill(db(), m_card.minimumList(point(), m_minSearch->text()));
    });
}

void PointStockCardScreen::print(const PointStockCard::Printout& p, const QString& layout)
{
    // A report is refused as a whole when the card says so for the point; by then the caller has
    // already built the Printout as its argument.
    if (auto refusal = m_card.reportRefusal(point())) {
        showProblem(this, *refusal);
        return;
    }
    PharmacyPrintout{layout, p.title, p.query}.show(this, session());
}

bool PointStockCardScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_code && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter in the code field load the item and are consumed, so
        // Screen::eventFilter never sees them; other keys and other widgets go on to it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            loadItem();
            return true;
        }
    }
    return Screen::eventFilter(watched, event);
}

} // namespace wdx
