/*
 * Runs the counter screen for sale invoices or sale returns in one widget class, whose kind fixes
 * the titles, the tables used and the sale-only boxes. The typed boxes become a SaleLine through
 * entryLine. The SaleDesk checks that line and writes it into its working lines, and the grid is
 * then redrawn from those working lines and the totals recomputed from bill(). m_saved, m_number,
 * m_editing, m_fromInvoice and m_item carry state between the handlers: ClearAll resets them, save
 * fills m_number, and editing a line or loading an invoice sets the others. Database work inside
 * handlers runs through guarded.
 */
#include "SaleScreen.h"

#include "Clock.h"
#include "Database.h"
#include "Format.h"
#include "LinesGrid.h"
#include "Prompt.h"
#include "Routines.h"
#include "SalePrint.h"
#include "ScanDetector.h"
#include "Session.h"
#include "StockLookups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace wdx {

namespace {
// The rights section that can() looks up for every flag this screen checks.
constexpr int kStockSection = 7;

// Prices, taxes, discounts and nets on this screen all show two decimals.
QString money(double v)
{
    return formatAmount(v, 2);
}

// Digits and the point only, as the price, quantity, tax and discount fields take.
void numeric(QLineEdit* e)
{
    ApplyKeyFilter(e, KeyFilter::Numeric);
}
} // namespace

SaleScreen::SaleScreen(Database& db, Session& session, SaleKind kind, QWidget* parent)
    : Screen(db, session, parent), m_desk(db, session, kind)
{
    const bool sale = kind == SaleKind::Sale;
    setObjectName(sale ? QStringLiteral("InvoiceSection") : QStringLiteral("InvoiceReturn"));
    setWindowTitle(sale ? QStringLiteral("Invoice Section") : QStringLiteral("Invoice Return"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* pharmacy = new QLabel(QStringLiteral("Pharmacy"), this);
    pharmacy->setStyleSheet(QStringLiteral("font-size: 14pt; color: #1f3a5f;"));
    auto* heading =
        new QLabel(sale ? QStringLiteral("Sale Invoice") : QStringLiteral("Sale Return"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: #1f3a5f;"));
    m_clock = new QLabel(this);
    top->addWidget(pharmacy);
    top->addSpacing(20);
    top->addWidget(heading);
    top->addStretch();
    top->addWidget(m_clock);
    root->addLayout(top);

    // Every line edit made through this helper gets the screen's event filter, which carries the
    // arrow-key moves and the Received keys handled in eventFilter.
    auto edit = [this](const QString& name, int width = 0) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (width)
            e->setMaximumWidth(width);
        e->installEventFilter(this);
        return e;
    };
    auto* head = new QGridLayout;
    m_pid = edit(QStringLiteral("txtPID"), 90);
    m_pname = edit(QStringLiteral("txtPName"));
    m_address = edit(QStringLiteral("txtAddress"));
    m_prno = edit(QStringLiteral("txtPRNo"), 130);
    m_invNo = edit(QStringLiteral("txtInvNo"), 90);
    m_date = edit(QStringLiteral("txtDate"), 110);
    m_time = edit(QStringLiteral("txtTime"), 110);
    m_remarks = edit(QStringLiteral("txtRemarks"));
    ApplyKeyFilter(m_remarks, KeyFilter::SafeText);
    // Address, number, date and time are filled by the screen only. Before a save the number box
    // shows the next number read from the table; after a save the number returned by the save
    // replaces it.
    for (QLineEdit* e : {m_address, m_invNo, m_date, m_time})
        e->setReadOnly(true);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    // A fixed read-only display beside "Acc. Title:"; no code reads these two boxes back.
    auto* accId = new QLineEdit(QStringLiteral("108"), this);
    auto* accTitle = new QLineEdit(QStringLiteral("Sales"), this);
    accId->setReadOnly(true);
    accTitle->setReadOnly(true);
    accId->setMaximumWidth(50);
    head->addWidget(new QLabel(QStringLiteral("Patient"), this), 0, 0);
    head->addWidget(m_pid, 0, 1);
    head->addWidget(m_pname, 0, 2, 1, 2);
    head->addWidget(
        new QLabel(sale ? QStringLiteral("Inv. No:") : QStringLiteral("InvR. No:"), this), 0, 4);
    head->addWidget(m_invNo, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("Address:"), this), 1, 0);
    head->addWidget(m_address, 1, 1, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Date:"), this), 1, 4);
    head->addWidget(m_date, 1, 5);
    head->addWidget(new QLabel(QStringLiteral("PRNo:"), this), 2, 0);
    head->addWidget(m_prno, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("Remarks:"), this), 2, 2);
    head->addWidget(m_remarks, 2, 3);
    head->addWidget(new QLabel(QStringLiteral("Time:"), this), 2, 4);
    head->addWidget(m_time, 2, 5);
    head->addWidget(new QLabel(QStringLiteral("Status:"), this), 3, 0);
    head->addWidget(m_status, 3, 1);
    head->addWidget(new QLabel(QStringLiteral("Acc. Title:"), this), 3, 2);
    auto* acc = new QHBoxLayout;
    acc->addWidget(accId);
    acc->addWidget(accTitle);
    head->addLayout(acc, 3, 3);
    // The free-bill choice exists only on sales. On returns m_free, m_consultants and
    // m_consultantSearch stay null, so later code tests m_free or m_consultants before using them.
    if (sale) {
        m_free = new QCheckBox(QStringLiteral("This bill is free from  (F7)"), this);
        m_consultants = new QComboBox(this);
        m_consultants->setObjectName(QStringLiteral("cmbConsultant"));
        m_consultantSearch = edit(QStringLiteral("txtConsultantSearch"), 120);
        auto* free = new QHBoxLayout;
        free->addWidget(m_free);
        free->addWidget(m_consultants, 1);
        free->addWidget(new QLabel(QStringLiteral("Search:"), this));
        free->addWidget(m_consultantSearch);
        head->addLayout(free, 4, 0, 1, 6);
        m_consultants->setVisible(false);
        m_consultantSearch->setVisible(false);
        // The consultant list and its search box are shown only while the bill is ticked free.
        connect(m_free, &QCheckBox::toggled, this, [this](bool on) {
            m_consultants->setVisible(on);
            m_consultantSearch->setVisible(on);
        });
        // Each change to the search text refills the consultant list with names starting with it.
        connect(m_consultantSearch, &QLineEdit::textChanged, this, [this] { fillConsultants(); });
    }
    root->addLayout(head);

    auto* entry = new QGridLayout;
    const QStringList captions{"S.No", "Code",  "Name",  "Batch", "Price",
                               "Qty",  "Units", "S.Tax", "Disc",  "Net"};
    m_sno = edit(QStringLiteral("txtSno"), 50);
    m_code = edit(QStringLiteral("txtCode"), 90);
    m_code->setToolTip(QStringLiteral("Edit Item  Ctl+F,  Delete Item  Ctl+Del"));
    m_name = edit(QStringLiteral("txtName"));
    m_batch = edit(QStringLiteral("txtBatch"), 100);
    m_price = edit(QStringLiteral("txtPrice"), 80);
    m_qty = edit(QStringLiteral("txtQty"), 60);
    m_units = edit(QStringLiteral("txtUnits"), 60);
    m_stax = edit(QStringLiteral("txtStax"), 60);
    m_disc = edit(QStringLiteral("txtDisc"), 60);
    m_net = edit(QStringLiteral("txtNet"), 90);
    m_name->setReadOnly(true);
    m_net->setReadOnly(true);
    for (QLineEdit* e : {m_price, m_qty, m_units, m_stax, m_disc})
        numeric(e);
    // Captions and fields are laid out by the same index, so both lists must keep the same order
    // and the same length.
    const QList<QLineEdit*> fields{m_sno, m_code,  m_name, m_batch, m_price,
                                   m_qty, m_units, m_stax, m_disc,  m_net};
    for (int i = 0; i < fields.size(); ++i) {
        entry->addWidget(new QLabel(captions.at(i), this), 0, i);
        entry->addWidget(fields.at(i), 1, i);
    }
    m_batchUnits = new QLabel(this);
    m_batchUnits->setObjectName(QStringLiteral("lblBatchUnits"));
    // The batch units label sits just past the last field, in the same row as the boxes.
    entry->addWidget(m_batchUnits, 1, fields.size());
    root->addLayout(entry);

    // The batch list box of returns and the search of items and patients.
    m_batchList = new QListWidget(this);
    m_batchList->setObjectName(QStringLiteral("lstBatch"));
    m_batchList->setMaximumHeight(110);
    m_batchList->setVisible(false);
    m_batchList->installEventFilter(this);
    root->addWidget(m_batchList);
    m_searchBox = new QWidget(this);
    auto* sl = new QVBoxLayout(m_searchBox);
    auto* sh = new QHBoxLayout;
    sh->addWidget(new QLabel(QStringLiteral("Search"), m_searchBox));
    sh->addWidget(new QLabel(QStringLiteral("Name:"), m_searchBox));
    m_searchName = new QLineEdit(m_searchBox);
    m_searchName->setObjectName(QStringLiteral("txtSearchName"));
    m_searchName->installEventFilter(this);
    sh->addWidget(m_searchName, 1);
    m_searchCount = new QLabel(QStringLiteral("Records : "), m_searchBox);
    sh->addWidget(m_searchCount);
    sl->addLayout(sh);
    m_search = new QTableWidget(m_searchBox);
    m_search->setObjectName(QStringLiteral("grdSearch"));
    m_search->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_search->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_search->installEventFilter(this);
    m_search->setMaximumHeight(200);
    sl->addWidget(m_search);
    m_searchBox->setVisible(false);
    root->addWidget(m_searchBox);
    // Typing in the search box re-runs the item search. While the box lists patients, the typing
    // does nothing.
    connect(m_searchName, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!m_searchingPatients)
            openSearch(t);
    });

    m_grid = new LinesGrid(QStringLiteral("grdLines"),
                           {"S.No", "Code", "Item Name", "Batch", "Retail", "Pack Qty", "Unit Qty",
                            "S.Tax", "Disc", "Net Amount", "Cost", "Profit", "TP"},
                           {"sno", "code", "Name", "Batch", "STP", "Qty", "Units", "Stax", "Disc",
                            "Net", "Cost", "Profit", "TP"},
                           this);
    m_grid->setToolTip(
        QStringLiteral("Edit Item (Double Click), Delete Item (Select Item and Delete)"));
    // Columns 10 to 12 (Cost, Profit, TP) stay in the grid, where the totals, the loss mark and
    // the line panels read them, but they are never shown.
    for (int c = 10; c <= 12; ++c)
        m_grid->setColumnHidden(c, true);
    m_grid->watchCodeField(m_code);
    root->addWidget(m_grid, 1);

    auto* totals = new QHBoxLayout;
    m_total = new QLabel(QStringLiteral("0"), this);
    m_total->setObjectName(QStringLiteral("lblTotal"));
    m_amount = new QRadioButton(QStringLiteral("Amount"), this);
    m_percent = new QRadioButton(QStringLiteral("%age"), this);
    m_discValue = edit(QStringLiteral("txtDisc2"), 70);
    numeric(m_discValue);
    m_netAmount = edit(QStringLiteral("txtNetAmount"), 90);
    m_netAmount->setReadOnly(true);
    totals->addWidget(new QLabel(QStringLiteral("Total : (Rs)"), this));
    totals->addWidget(m_total);
    totals->addSpacing(20);
    totals->addWidget(m_amount);
    totals->addWidget(m_percent);
    totals->addWidget(m_discValue);
    totals->addWidget(new QLabel(QStringLiteral("Net Amount"), this));
    totals->addWidget(m_netAmount);
    // Received, Returned and the loss mark exist only on sales; on returns m_received, m_returned
    // and m_lossMark stay null.
    if (sale) {
        m_received = edit(QStringLiteral("txtReceived"), 90);
        numeric(m_received);
        m_returned = edit(QStringLiteral("txtReturned"), 90);
        m_returned->setReadOnly(true);
        totals->addWidget(new QLabel(QStringLiteral("Received:"), this));
        totals->addWidget(m_received);
        totals->addWidget(new QLabel(QStringLiteral("Returned:"), this));
        totals->addWidget(m_returned);
        m_lossMark = new QLabel(QStringLiteral("  "), this);
        m_lossMark->setObjectName(QStringLiteral("lblLoss"));
        m_lossMark->setFixedWidth(18);
        totals->addWidget(m_lossMark);
        // The change shown under Returned follows each keystroke in Received.
        connect(m_received, &QLineEdit::textChanged, this, [this] { showTotals(); });
        connect(m_received, &QLineEdit::returnPressed, this, [this] { m_save->setFocus(); });
    }
    totals->addStretch();
    root->addLayout(totals);

    m_upper = new QStatusBar(this);
    m_upper->setSizeGripEnabled(false);
    // The upper bar gets the filter so that a mouse click on it toggles the cost panels.
    m_upper->installEventFilter(this);
    // Seven panels, pnl1 to pnl7, are reached later by index: 0 cost, 1 line profit, 2 stock, 3
    // discount and margin, 4 packing, 5 previous sales, 6 bill or day profit.
    for (const char* c : {"Cst:", "Prof:", "Qty:", "Disc:", "Comp:", "Track:", "Prof"}) {
        auto* l = new QLabel(QString::fromLatin1(c), m_upper);
        l->setObjectName(QStringLiteral("pnl%1").arg(m_panels.size() + 1));
        l->setMinimumWidth(90);
        m_upper->addWidget(l, 1);
        m_panels.append(l);
    }
    m_panels.at(5)->setToolTip(
        QStringLiteral("Prvious Sale Details of this item to this customer."));
    m_lower = new QStatusBar(this);
    m_lower->setSizeGripEnabled(false);
    root->addWidget(m_upper);
    root->addWidget(m_lower);

    auto* buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("&Save"), this);
    m_print = new QPushButton(QStringLiteral("&Print"), this);
    auto* restore = new QPushButton(QStringLiteral("&Restore Unsaved"), this);
    auto* clear = new QPushButton(QStringLiteral("&Clear"), this);
    auto* exit = new QPushButton(QStringLiteral("&Exit"), this);
    for (QPushButton* b : {m_save, m_print, restore, clear, exit})
        buttons->addWidget(b);
    root->addLayout(buttons);

    // Printing, discount entry and saving are each tied to a right. Returns keep discount entry
    // open whatever the rights say.
    m_print->setEnabled(can(Flag::RH));
    const bool discount = !sale || can(Flag::RI);
    for (QWidget* w : {static_cast<QWidget*>(m_amount), static_cast<QWidget*>(m_percent),
                       static_cast<QWidget*>(m_discValue)})
        w->setEnabled(discount);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_print, &QPushButton::clicked, this, &SaleScreen::print);
    connect(restore, &QPushButton::clicked, this, &SaleScreen::restoreUnsaved);
    // Clearing an unsaved document asks first. A No sends focus back to the code box and keeps
    // everything as it is.
    connect(clear, &QPushButton::clicked, this, [this] {
        if (!m_saved &&
            !Prompt::current().ask(this->kind() == SaleKind::Sale
                                       ? QStringLiteral("The invoice is not saved. Do you want "
                                                        "to refresh?")
                                       : QStringLiteral("The InvoiceR is not saved. Do you want "
                                                        "to refresh?"),
                                   QString(), true)) {
            m_code->setFocus();
            return;
        }
        ClearAll();
        // ClearAll empties only the widgets, so the working lines the desk keeps are emptied
        // separately here.
        guarded([&] { m_desk.working().clear(); });
        m_pid->setFocus();
    });
    connect(exit, &QPushButton::clicked, this, &Screen::closeScreen);
    connect(m_pid, &QLineEdit::returnPressed, this, &SaleScreen::findPatient);
    // A registration number is turned into its PID through PHistory, then runs the same lookup as
    // typing the PID. An unknown number leaves the screen unchanged.
    connect(m_prno, &QLineEdit::returnPressed, this, [this] {
        guarded([&] {
            const QVariant pid =
                this->db().scalar(QStringLiteral("SELECT PID FROM PHistory WHERE PRNO = ?"),
                                  {m_prno->text().trimmed()});
            if (pid.isValid() && !pid.isNull()) {
                m_pid->setText(pid.toString());
                findPatient();
            }
        });
    });
    // Enter in Code does nothing once the document is saved (Save is then disabled) or when the
    // box is blank.
    connect(m_code, &QLineEdit::returnPressed, this, [this] {
        if (m_save->isEnabled() && !m_code->text().trimmed().isEmpty())
            chooseItem(m_code->text().trimmed());
    });
    // Batches are forced to upper case as they are typed. The cursor position is put back because
    // setText moves it to the end.
    connect(m_batch, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = m_batch->cursorPosition();
        m_batch->setText(t.toUpper());
        m_batch->setCursorPosition(pos);
    });
    connect(m_batch, &QLineEdit::returnPressed, this, &SaleScreen::batchEntered);
    connect(m_price, &QLineEdit::returnPressed, this, [this] { m_qty->setFocus(); });
    // With a pack of 1 the Units box is read-only, so Enter in Qty fills Units with 0 and skips
    // straight to Disc.
    connect(m_qty, &QLineEdit::returnPressed, this, [this] {
        if (m_units->isReadOnly()) {
            m_units->setText(QStringLiteral("0"));
            m_disc->setFocus();
        } else {
            m_units->setFocus();
        }
    });
    connect(m_units, &QLineEdit::textEdited, this, [this] {
        // Loose units must stay below the pack. With a pack of 10, typing 10 shows the message and
        // resets Units to 0, while 9 is kept.
        if (m_units->text().toInt() > 0 && m_units->text().toInt() >= m_item.pack) {
            showProblem(this, Problem::critical(QStringLiteral("Loose units should be less than "
                                                               "packing of %1")
                                                    .arg(m_item.pack),
                                                QStringLiteral("Units??")));
            m_units->setText(QStringLiteral("0"));
            m_units->selectAll();
        }
    });
    connect(m_units, &QLineEdit::returnPressed, this, [this] {
        // A line needs at least one pack or one unit before focus moves to Disc.
        if (m_qty->text().toInt() == 0 && m_units->text().toInt() == 0) {
            showProblem(this, Problem::critical(QStringLiteral("Enter Quantity Please"),
                                                QStringLiteral("Quantity")));
            return;
        }
        m_disc->setFocus();
    });
    // Enter in Disc is what adds or replaces the line, and only while Save is still enabled.
    connect(m_disc, &QLineEdit::returnPressed, this, [this] {
        if (m_save->isEnabled())
            addLine();
    });
    // The line's Net follows every keystroke in the price, quantity, tax and discount boxes. It
    // uses the same SaleLine::net that the totals use.
    for (QLineEdit* e : {m_price, m_qty, m_units, m_stax, m_disc})
        connect(e, &QLineEdit::textChanged, this,
                [this] { m_net->setText(money(entryLine().net())); });
    // Enter in S.No opens that line for editing when it exists; any other number just moves on to
    // Code.
    connect(m_sno, &QLineEdit::returnPressed, this, [this] {
        const int sno = m_sno->text().toInt();
        if (m_grid->hasLine(sno))
            editLine(sno);
        else
            m_code->setFocus();
    });
    connect(m_grid, &LinesGrid::editRequested, this, &SaleScreen::editLine);
    connect(m_grid, &LinesGrid::deleteRequested, this, &SaleScreen::deleteLine);
    // Moving through the grid shows the point's present figures for the line's item, together with
    // the line's own profit.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        const QTableWidgetItem* it = m_grid->item(row, 0);
        const QVariantMap l = it ? m_grid->line(it->text().toInt()) : QVariantMap();
        if (l.isEmpty())
            return;
        guarded([&] {
            if (auto item = m_desk.pointItem(l.value(QStringLiteral("code")).toString()))
                showItemPanels(*item, l.value(QStringLiteral("Profit")).toDouble());
        });
    });
    connect(m_discValue, &QLineEdit::textChanged, this, [this] { showTotals(); });
    connect(m_amount, &QRadioButton::toggled, this, [this] { showTotals(); });

    // These shortcuts work while focus is anywhere inside this screen, not only on one box.
    const auto key = [this](const QKeySequence& k, const std::function<void()>& f) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, f);
    };
    key(QKeySequence(Qt::Key_F5), [this] {
        if (m_save->isEnabled())
            save();
    });
    key(QKeySequence(Qt::Key_F4), [this] {
        // F4 saves first while the document is unsaved and prints only if that save succeeds. With
        // Save disabled it prints only when a saved number is held.
        if (m_save->isEnabled() ? save() : m_number > 0)
            print();
    });
    // F8 and F12 both act as the Clear button, including its question.
    key(QKeySequence(Qt::Key_F8), [clear] { clear->click(); });
    key(QKeySequence(Qt::Key_F12), [clear] { clear->click(); });
    if (m_free)
        key(QKeySequence(Qt::Key_F7), [this] { m_free->setChecked(!m_free->isChecked()); });

    // One timer, ticking every second, drives the heading clock, the time box and the loss mark.
    m_clockTimer = new QTimer(this);
    connect(m_clockTimer, &QTimer::timeout, this, [this] {
        const QDateTime now = Clock::current();
        m_clock->setText(QLocale::c().toString(now, QStringLiteral("MMM dd,yyyy  hh:mm:ss AP")));
        // The time box follows the clock only until a save sets m_number, so a saved document
        // keeps its time.
        if (m_number == 0)
            m_time->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
        // The profit mark blinks while the invoice sells at a loss.
        if (m_lossMark) {
            const bool loss = m_grid->sum(QStringLiteral("Profit")) < 0;
            // The mark turns red only when the profit sum is below 0 and the mark has no style
            // yet, so it alternates between red and plain on each tick. Once the profit is 0 or
            // more it stays plain.
            const bool red = loss && m_lossMark->styleSheet().isEmpty();
            m_lossMark->setStyleSheet(red ? QStringLiteral("background: red;") : QString());
        }
    });
    m_clockTimer->start(1000);
    // Installed last so it sees a scanner's Enter before the boxes' own Enter handling.
    new ScanFilter(
        {m_code, m_name, m_batch, m_price, m_qty, m_units, m_stax, m_disc, m_net},
        [this](const QString& barcode) { scanned(barcode); }, this);
    // ClearAll sets the fresh state and the next number. The consultants are then filled with an
    // empty search, so the list starts with every active consultant.
    ClearAll();
    fillConsultants();
}

void SaleScreen::scanned(const QString& barcode)
{
    guarded([&] {
        // A return only turns the barcode into a code and goes through chooseItem, so the cashier
        // still picks the batch and quantity. A sale hands the barcode to the desk, which adds or
        // grows a line by itself.
        if (kind() == SaleKind::Return) {
            const QString code = stocklookup::itemCodeByBarcode(db(), barcode);
            if (code.isEmpty())
                return Prompt::current().show(Problem::critical(
                    stocklookup::unknownBarcodeText(barcode), QStringLiteral("Barcode")));
            return chooseItem(code);
        }
        // The desk gets the grid's lines, so scanning an item and batch that are already entered
        // adds a pack to that line.
        const auto refused = m_desk.scanLine(
            barcode, bill().lines, m_pid->text().toLongLong(),
            [](const Problem& q) { return Prompt::current().ask(q.text, q.title, true); });
        if (refused) {
            // The line entry stays as it was: the message names no box to go to.
            if (!refused->text.isEmpty())
                Prompt::current().show(*refused);
            return;
        }
        setSaved(false);
        showLines();
        // While a line is being edited, S.No keeps that line's number; otherwise it moves to the
        // next free number.
        if (!m_editing)
            m_sno->setText(QString::number(m_grid->lines().size() + 1));
    });
}

bool SaleScreen::can(Flag flag) const
{
    return session().Rights.has(kStockSection, flag);
}

void SaleScreen::setSaved(bool saved, bool fresh)
{
    m_saved = saved;
    // fresh wins over saved: ClearAll passes both as true to show "New" rather than "Saved".
    m_status->setText(fresh   ? QStringLiteral("New")
                      : saved ? QStringLiteral("Saved")
                              : QStringLiteral("Not Saved"));
    m_status->setStyleSheet(fresh   ? QStringLiteral("color: #1f3a5f; font-weight: bold;")
                            : saved ? QStringLiteral("color: green; font-weight: bold;")
                                    : QStringLiteral("color: red; font-weight: bold;"));
}

void SaleScreen::ClearAll()
{
    // Every line edit whose name starts with "txt" is emptied, including both search boxes. The
    // defaults are then written back below.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e->objectName().startsWith(QLatin1String("txt")))
            e->clear();
    m_amount->setChecked(true);
    m_discValue->setText(QStringLiteral("0"));
    m_netAmount->setText(QStringLiteral("0"));
    if (m_received)
        m_received->setText(QStringLiteral("0"));
    m_date->setText(QLocale::c().toString(Clock::today(), QStringLiteral("dd-MMM-yyyy")));
    m_time->setText(Clock::now().toString(QStringLiteral("HH:mm:ss")));
    // The number shown is read as the next number of InvM or InvR. The save returns the number
    // actually given, and that number replaces this one.
    guarded([&] {
        m_invNo->setText(QString::number(NextNumber(
            db(), kind() == SaleKind::Sale ? QStringLiteral("InvM") : QStringLiteral("InvR"),
            QStringLiteral("InvNo"))));
    });
    m_sno->setText(QStringLiteral("1"));
    m_grid->setLines({});
    m_total->setText(QStringLiteral("0.00"));
    m_pname->setReadOnly(false);
    // Remarks start as "0".
    m_remarks->setText(QStringLiteral("0"));
    // Save follows the right again, which undoes the disabling left by a former save.
    m_save->setEnabled(can(Flag::RE));
    m_editing = 0;
    m_number = 0;
    // Dropping m_fromInvoice makes the next document a typed one, unless an invoice is loaded
    // again.
    m_fromInvoice = 0;
    m_item = SaleLine{};
    m_batchUnits->clear();
    m_batchList->setVisible(false);
    m_searchBox->setVisible(false);
    if (m_free) {
        m_free->setChecked(false);
        m_consultantSearch->clear();
        m_consultants->setCurrentIndex(0);
    }
    setSaved(true, true);
}

void SaleScreen::fillConsultants()
{
    if (!m_consultants)
        return;
    guarded([&] {
        m_consultants->clear();
        // The first entry, "-1      None", stands for no consultant. bill() reads the id as the
        // text before the first space, so every entry keeps its id first. The search text matches
        // as a name prefix.
        m_consultants->addItem(QStringLiteral("-1      None"));
        QSqlQuery q =
            db().exec(QStringLiteral("SELECT EID, EmpName FROM Staff WHERE isConsultant = 1"
                                     " AND Act = 1 AND EmpName LIKE ? ORDER BY EmpName"),
                      {m_consultantSearch->text() + QLatin1Char('%')});
        while (q.next())
            m_consultants->addItem(q.value(0).toString() + QStringLiteral("      ") +
                                   q.value(1).toString());
    });
}

void SaleScreen::takePatient(qint64 pid, const QString& name, const QString& address)
{
    m_pid->setText(QString::number(pid));
    m_pname->setText(name);
    // Once a patient is taken, the name box is locked, the last registration number is shown and
    // focus moves on to item entry.
    m_pname->setReadOnly(true);
    m_address->setText(address);
    m_prno->setText(lastRegistration(db(), pid));
    m_searchBox->setVisible(false);
    m_code->setFocus();
}

void SaleScreen::findPatient()
{
    guarded([&] {
        const QString text = m_pid->text().trimmed();
        // A positive number searches by PID. Any other text gives PID 0 and is tried as a name
        // prefix. The history join gives one row per history entry, so one patient can return
        // several rows.
        QSqlQuery q = db().exec(
            QStringLiteral("SELECT p.PID, p.PName AS \"Patient Name\", p.Gender, h.Age,"
                           " d.DepName AS OPD, s.EmpName AS Doctor, h.PRNO, p.Address"
                           " FROM Patients p LEFT JOIN PHistory h ON h.PID = p.PID"
                           " LEFT JOIN Departments d ON d.DepID = h.DepID"
                           " LEFT JOIN Staff s ON s.EID = h.EID"
                           " WHERE p.PID = ? OR p.PName LIKE ? ORDER BY h.SNO, p.PName DESC"
                           " LIMIT 500"),
            {text.toLongLong(), text.toLongLong() > 0 ? QString() : text + QLatin1Char('%')});
        QList<QVariantList> found;
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < 8; ++i)
                r.append(q.value(i));
            found.append(r);
        }
        if (found.isEmpty())
            return;
        qint64 first = found.first().at(0).toLongLong();
        bool one = true;
        // If every row has the same PID, it is one patient, taken from the first row without
        // showing a list. For example, one patient with three visits gives three rows with one PID
        // and is taken at once, while two patients with similar names open the list.
        for (const QVariantList& r : found)
            one = one && r.at(0).toLongLong() == first;
        if (one)
            return takePatient(first, found.first().at(1).toString(),
                               found.first().at(7).toString());
        // The flag tells eventFilter and the search box that the list holds patients, so Enter
        // takes a patient, Escape returns to PID and typing does not re-run the item search.
        m_searchingPatients = true;
        m_search->clear();
        m_search->setColumnCount(8);
        m_search->setHorizontalHeaderLabels(
            {"PID", "Patient Name", "Gender", "Age", "OPD", "Doctor", "PRNO", "Address"});
        m_search->setRowCount(int(found.size()));
        for (int r = 0; r < found.size(); ++r)
            for (int c = 0; c < 8; ++c)
                m_search->setItem(r, c, new QTableWidgetItem(found.at(r).at(c).toString()));
        m_searchCount->setText(QStringLiteral("Records : %1").arg(found.size()));
        m_searchBox->setVisible(true);
        m_search->setFocus();
        m_search->selectRow(0);
    });
}

void SaleScreen::openSearch(const QString& text)
{
    guarded([&] {
        m_searchingPatients = false;
        // Lists up to 500 items at point 1 whose code is the text or whose name starts with it,
        // with stock given as total units.
        QSqlQuery q = db().exec(QStringLiteral("SELECT Code, Name, Retail, Cost, Stax,"
                                               " Qty * Pack + Units AS QtyUnits, Pack, Location"
                                               " FROM StockIssued WHERE (Code = ? OR Name LIKE ?)"
                                               " AND ISSID = 1 ORDER BY Name LIMIT 500"),
                                {text, text + QLatin1Char('%')});
        m_search->clear();
        m_search->setColumnCount(8);
        m_search->setHorizontalHeaderLabels(
            {"Code", "Name", "Retail", "Cost", "Stax", "QtyUnits", "Pack", "Location"});
        m_search->setRowCount(0);
        while (q.next()) {
            const int r = m_search->rowCount();
            m_search->insertRow(r);
            for (int c = 0; c < 8; ++c)
                m_search->setItem(r, c, new QTableWidgetItem(q.value(c).toString()));
        }
        m_searchCount->setText(QStringLiteral("Records : %1").arg(m_search->rowCount()));
        // The box is rewritten only when its text differs, as when chooseItem opens the search.
        // Typing in the box is then left alone.
        if (m_searchName->text() != text)
            m_searchName->setText(text);
        m_searchBox->setVisible(true);
    });
}

void SaleScreen::chooseItem(const QString& code)
{
    guarded([&] {
        // The count matches by code or by name prefix, while pointItem looks the text up only as a
        // code.
        const int matches =
            db().scalar(QStringLiteral("SELECT COUNT(*) FROM StockIssued"
                                       " WHERE (Code = ? OR Name LIKE ?) AND ISSID = 1"),
                        {code, code + QLatin1Char('%')})
                .toInt();
        std::optional<SaleLine> item = m_desk.pointItem(code);
        // A single match that is not the typed code is fetched by its name prefix, so typing the
        // start of a unique name picks that item.
        if (!item && matches == 1) {
            const QString only = db().scalar(QStringLiteral("SELECT Code FROM StockIssued WHERE"
                                                            " Name LIKE ? AND ISSID = 1"),
                                             {code + QLatin1Char('%')})
                                     .toString();
            item = m_desk.pointItem(only);
        }
        if (!item) {
            // Several matches open the item search with the typed text. None shows a message that
            // names the Code box.
            if (matches > 1) {
                openSearch(code);
                m_searchName->setFocus();
            } else {
                showProblem(this,
                            Problem::critical(QStringLiteral("No item with code %1 at the "
                                                             "sale counter.")
                                                  .arg(code),
                                              QStringLiteral("New Item"), m_code->objectName()));
            }
            return;
        }
        m_item = *item;
        m_code->setText(item->code);
        m_name->setText(item->name);
        m_stax->setText(money(item->stax));
        // Qty and Disc keep whatever was typed; blank boxes become 0.
        if (m_qty->text().isEmpty())
            m_qty->setText(QStringLiteral("0"));
        m_units->setReadOnly(item->pack == 1);
        if (item->pack == 1)
            m_units->setText(QStringLiteral("0"));
        if (m_disc->text().isEmpty())
            m_disc->setText(QStringLiteral("0"));
        // When editing, editLine writes the line's batch and price after this call, so they are
        // not replaced here.
        if (!m_editing) {
            m_batch->setText(item->batch);
            m_price->setText(money(item->stp));
        }
        // The batch units label shows the stock of the batch now in the box, and is left alone
        // when the point has no such batch.
        for (const PointBatch& b : m_desk.pointBatches(item->code))
            if (b.batch == m_batch->text())
                m_batchUnits->setText(QString::number(b.totalUnits));
        // Choosing the first item on a fresh screen marks the document as not saved.
        if (m_saved && m_grid->lines().isEmpty())
            setSaved(false);
        showItemPanels(*item, 0);
        showBatches(item->code);
        m_searchBox->setVisible(false);
        m_batch->setFocus();
    });
}

void SaleScreen::showItemPanels(const SaleLine& item, double lineProfit)
{
    guarded([&] {
        // The item's row at point 1 is read again rather than taken from the line. When the point
        // has no row, the panels keep their old text.
        QSqlQuery q = db().exec(QStringLiteral("SELECT Qty, Units, Disc, TP, Cost, Pack"
                                               " FROM StockIssued WHERE Code = ? AND ISSID = 1"),
                                {item.code});
        if (!q.next())
            return;
        const double tp = q.value(3).toDouble();
        const double cost = q.value(4).toDouble();
        m_panels[0]->setText(QStringLiteral("Cst : ") + money(cost));
        m_panels[1]->setText(QStringLiteral("Prof : ") + money(lineProfit));
        m_panels[2]->setText(QStringLiteral("Qty : %1(%2)")
                                 .arg(q.value(0).toLongLong())
                                 .arg(q.value(1).toLongLong()));
        // No percentage of a trade price of 0.
        m_panels[3]->setText(
            QStringLiteral("Disc : ") + q.value(2).toString() +
            (tp != 0 ? QStringLiteral(" (%1)").arg(formatAmount((tp - cost) * 100.0 / tp, 1))
                     : QString()));
        m_panels[4]->setText(QStringLiteral("Packing:    %1").arg(q.value(5).toInt()));
    });
}

void SaleScreen::showBatches(const QString& code)
{
    guarded([&] {
        // Former batch labels are deleted first, so the lower bar shows only this item's batches.
        for (QLabel* l : m_lower->findChildren<QLabel*>())
            delete l;
        int shown = 0;
        for (const PointBatch& b : m_desk.pointBatches(code)) {
            // Only batches holding stock are shown, at most seven, in pointBatches order, which
            // puts the earliest expiry first.
            if (b.totalUnits <= 0 || shown >= 7)
                continue;
            const QString expiry = b.expiry.isValid()
                                       ? QLocale::c().toString(b.expiry, QStringLiteral("MMM-yy"))
                                       : b.expiryText;
            auto* l =
                new QLabel(QStringLiteral("%1 : %2 (%3)   :%4%5")
                               .arg(b.batch)
                               .arg(b.qty)
                               .arg(b.units)
                               .arg(expiry, b.expired ? QStringLiteral(" EXPIRED") : QString()),
                           m_lower);
            if (b.expired)
                l->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
            m_lower->addWidget(l);
            ++shown;
        }
    });
}

void SaleScreen::batchEntered()
{
    const QString code = m_code->text().trimmed();
    const QString batch = m_batch->text().trimmed();
    // A blank batch opens the batch list on returns; on sales, Enter in a blank batch does
    // nothing.
    if (batch.isEmpty()) {
        if (kind() == SaleKind::Return)
            listBatches();
        return;
    }
    guarded([&] {
        // The same item and batch may appear only once, compared without case. While editing, the
        // check is skipped so the line can keep its own batch.
        if (!m_editing)
            for (const QVariantMap& l : m_grid->lines())
                if (l.value(QStringLiteral("code")).toString().compare(code, Qt::CaseInsensitive) ==
                        0 &&
                    l.value(QStringLiteral("Batch"))
                            .toString()
                            .compare(batch, Qt::CaseInsensitive) == 0) {
                    showProblem(this, Problem::critical(QStringLiteral("This Item with this batch "
                                                                       "is already entered."),
                                                        QStringLiteral("Double"),
                                                        QStringLiteral("txtBatch")));
                    m_batch->selectAll();
                    return;
                }
        bool found = false;
        for (const PointBatch& b : m_desk.pointBatches(code))
            if (b.batch.compare(batch, Qt::CaseInsensitive) == 0) {
                m_batchUnits->setText(QString::number(b.totalUnits));
                found = true;
            }
        // A sale accepts a batch the point does not list and goes on to the price; a return
        // refuses it.
        if (!found && kind() == SaleKind::Return) {
            showProblem(this,
                        Problem::critical(QStringLiteral("Item with given batch does not "
                                                         "exit is record. Please correct "
                                                         "Batch."),
                                          QStringLiteral("Batch ??"), QStringLiteral("txtBatch")));
            return;
        }
        // The price comes from the batch, and is 0 when unknown.
        m_price->setText(money(m_desk.batchRetail(code, batch)));
        m_price->setFocus();
    });
}

void SaleScreen::listBatches()
{
    guarded([&] {
        m_batchList->clear();
        for (const PointBatch& b : m_desk.pointBatches(m_code->text().trimmed()))
            m_batchList->addItem(b.expired ? b.batch + QStringLiteral("   (expired ") +
                                                 b.expiryText + QLatin1Char(')')
                                           : b.batch);
        // A single batch fills the box at once. Only its first word is taken, so an "(expired
        // ...)" note is dropped. Several batches open the list with the first one selected.
        if (m_batchList->count() == 1) {
            m_batch->setText(m_batchList->item(0)->text().section(QLatin1Char(' '), 0, 0));
            m_batchList->clear();
        } else if (m_batchList->count() > 1) {
            m_batchList->setVisible(true);
            m_batchList->setCurrentRow(0);
            m_batchList->setFocus();
        }
    });
}

SaleLine SaleScreen::entryLine() const
{
    // The line starts from m_item, so pack, cost and trade price come from the chosen item, or
    // from the saved line when editing. The typed boxes give the rest. sno is the edited line's
    // number, or the next number after the grid.
    SaleLine l = m_item;
    l.sno = m_editing ? m_editing : int(m_grid->lines().size()) + 1;
    l.code = m_code->text().trimmed();
    l.name = m_name->text();
    l.batch = m_batch->text().trimmed();
    l.stp = m_price->text().toDouble();
    l.qty = m_qty->text().toInt();
    l.units = m_units->text().toInt();
    l.stax = m_stax->text().toDouble();
    l.disc = m_disc->text().toDouble();
    return l;
}

SaleBill SaleScreen::bill() const
{
    // The bill is rebuilt from the widgets and the grid on each call. The lines come from the
    // grid, which mirrors the desk's working lines after each showLines.
    SaleBill b;
    b.patient = m_pid->text().trimmed().toLongLong();
    b.remarks = m_remarks->text();
    b.discType = m_percent->isChecked() ? 2 : 1;
    b.disc = m_discValue->text().toDouble();
    b.received = m_received ? m_received->text().toDouble() : 0;
    // The bill is free only when ticked. The id is the leading number of the consultant entry, so
    // "None" gives -1.
    b.freeId = m_free && m_free->isChecked()
                   ? m_consultants->currentText().section(QLatin1Char(' '), 0, 0).toInt()
                   : -1;
    b.fromInvoice = m_fromInvoice;
    b.time = m_time->text();
    for (const QVariantMap& row : m_grid->lines())
        b.lines.append(SaleLine::fromWorking(row));
    return b;
}

bool SaleScreen::addLine()
{
    if (m_disc->text().isEmpty())
        m_disc->setText(QStringLiteral("0"));
    const SaleLine l = entryLine();
    bool ok = false;
    guarded([&] {
        // others is the whole grid, including the line under edit, with the desk asking its
        // questions through the prompt.
        QList<SaleLine> others = bill().lines;
        if (const auto p = m_desk.putLine(
                l, others, m_pid->text().toLongLong(),
                [](const Problem& q) { return Prompt::current().ask(q.text, q.title, true); },
                m_fromInvoice)) {
            // A refusal with no text is silent: the box named in its field is selected for
            // retyping.
            if (!p->text.isEmpty())
                showProblem(this, *p);
            else if (QLineEdit* f = findChild<QLineEdit*>(p->field))
                f->selectAll();
            return;
        }
        ok = true;
    });
    if (!ok)
        return false;
    // After an accepted line, editing ends, the entry boxes empty, S.No moves past the last line
    // and the lower batch bar is cleared.
    m_editing = 0;
    for (QLineEdit* e : {m_code, m_name, m_batch, m_price, m_qty, m_units, m_stax, m_disc, m_net})
        e->clear();
    m_batchUnits->clear();
    setSaved(false);
    showLines();
    m_sno->setText(QString::number(m_grid->lines().size() + 1));
    for (QLabel* l : m_lower->findChildren<QLabel*>())
        delete l;
    m_code->setFocus();
    return true;
}

void SaleScreen::showLines()
{
    // The grid is always redrawn from the desk's working lines and never edited directly, and the
    // totals follow.
    guarded([&] { m_grid->setLines(m_desk.working().lines()); });
    showTotals();
}

void SaleScreen::showTotals()
{
    const SaleBill b = bill();
    const SaleTotals t = SaleTotals::of(b);
    m_total->setText(QString::number(t.total));
    // A percent discount shows the net as a whole number; an amount discount shows two decimals.
    m_netAmount->setText(b.discType == 2 ? formatAmount(t.net, 0) : formatAmount(t.net, 2));
    if (kind() == SaleKind::Sale) {
        // On sales the profit panel subtracts the bill discount; on returns it shows the lines'
        // profit as it is.
        m_panels[6]->setText(money(t.profit - t.discAmount));
        if (m_returned)
            m_returned->setText(b.received > 0 && t.net > 0 ? QString::number(t.returned)
                                                            : QString());
    } else {
        m_panels[6]->setText(money(t.profit));
    }
}

void SaleScreen::editLine(int sno)
{
    const QVariantMap row = m_grid->line(sno);
    if (row.isEmpty())
        return;
    const SaleLine l = SaleLine::fromWorking(row);
    m_editing = sno;
    m_sno->setText(QString::number(sno));
    // chooseItem sets m_item from the point's present row. The line's own cost and trade price are
    // put back afterwards, so the line's profit stays as it was entered.
    chooseItem(l.code);
    m_batch->setText(l.batch);
    m_price->setText(money(l.stp));
    m_qty->setText(QString::number(l.qty));
    m_units->setText(QString::number(l.units));
    m_stax->setText(money(l.stax));
    m_disc->setText(money(l.disc));
    m_item.cost = l.cost;
    m_item.tp = l.tp;
    m_qty->setFocus();
}

void SaleScreen::deleteLine(int sno, bool fromCode)
{
    // The question differs by whether the delete came from the code box. After removal, the grid
    // and totals are redrawn and S.No points past the last line.
    const QString text =
        fromCode ? (kind() == SaleKind::Sale
                        ? QStringLiteral("Do you want to delete this item from the invoice?")
                        : QStringLiteral("Do you want to delete this item from the InvoiceR?"))
                 : QStringLiteral("Do you want to delete this item?");
    if (!Prompt::current().ask(text, QString(), true))
        return;
    guarded([&] { m_desk.working().remove(sno); });
    showLines();
    m_sno->setText(QString::number(m_grid->lines().size() + 1));
}

void SaleScreen::restoreUnsaved()
{
    if (!m_saved &&
        !Prompt::current().ask(QStringLiteral("The current invoice is not saved. Do you "
                                              "want to load unsaved invoice?"),
                               QStringLiteral("Not Saved"), true))
        return;
    // The number shown is kept across ClearAll and written back.
    const QString number = m_invNo->text();
    ClearAll();
    m_invNo->setText(number);
    guarded([&] {
        const SaleBill b = m_desk.restore();
        // No lines means nothing to restore, and the screen stays cleared.
        if (b.lines.isEmpty()) {
            showProblem(this, Problem::critical(QStringLiteral("Record does not exist"),
                                                QStringLiteral("Record?")));
            return;
        }
        // The patient is looked up again to fill the name, address and registration number.
        if (b.patient > 0) {
            m_pid->setText(QString::number(b.patient));
            findPatient();
        }
        // The status is then set to "Not saved" by hand, which replaces the text setSaved just
        // wrote.
        setSaved(false);
        m_status->setText(QStringLiteral("Not saved"));
    });
    showLines();
    m_sno->setText(QString::number(m_grid->lines().size() + 1));
    m_code->setFocus();
}

void SaleScreen::LoadInvForRet(qint64 invoice)
{
    ClearAll();
    guarded([&] {
        SaleBill b;
        // A refused invoice leaves the screen cleared and m_fromInvoice at 0.
        if (const auto p = m_desk.loadInvoiceForReturn(invoice, b)) {
            showProblem(this, *p);
            return;
        }
        // m_fromInvoice is passed to later line checks as the invoice to cap against, and it goes
        // into the bill for the save.
        m_fromInvoice = invoice;
        m_pid->setText(QString::number(b.patient));
        findPatient();
        (b.discType == 1 ? m_amount : m_percent)->setChecked(true);
        m_discValue->setText(QString::number(b.disc));
        m_remarks->setText(QStringLiteral("Inv # %1").arg(invoice));
        setSaved(false);
    });
    showLines();
    m_sno->setText(QString::number(m_grid->lines().size() + 1));
    m_code->setFocus();
}

bool SaleScreen::save()
{
    // Checks run in this order: the right, at least one line, not already saved, then patient and
    // discount. Only after a Yes does the desk save, which repeats its own checks.
    if (!can(Flag::RE)) {
        showProblem(this, Problem::permissionDenied());
        return false;
    }
    if (m_grid->lines().isEmpty()) {
        showProblem(this, Problem::critical(QStringLiteral("Please enter some item to save."),
                                            QStringLiteral("No record"), m_code->objectName()));
        return false;
    }
    if (m_saved) {
        showProblem(this, Problem::critical(QStringLiteral("Invoice is already saved."),
                                            QStringLiteral("Already Saved")));
        return false;
    }
    const SaleBill b = bill();
    if (b.lines.isEmpty())
        return false;
    bool ready = false;
    guarded([&] {
        if (const auto p = m_desk.checkPatient(b.patient))
            return showProblem(this, *p);
        if (const auto p = SaleDesk::checkDiscount(b))
            return showProblem(this, *p);
        ready = true;
    });
    if (!ready || !Prompt::current().ask(QStringLiteral("Do you want to save these records?"),
                                         QStringLiteral("Accounts"), false))
        return false;
    const SaleResult r = m_desk.save(b);
    if (r.problem) {
        showProblem(this, *r.problem);
        return false;
    }
    // m_number marks the document as saved for F4, print and the clock. Save is disabled, so Enter
    // in Code and Disc stops working until Clear.
    m_number = r.number;
    m_invNo->setText(QString::number(r.number));
    setSaved(true);
    // After a save, panel 6 switches from the bill's profit to the day's profit.
    guarded([&] { m_panels[6]->setText(money(m_desk.dayProfit(Clock::today()))); });
    m_save->setEnabled(false);
    m_print->setFocus();
    return true;
}

void SaleScreen::print()
{
    if (!can(Flag::RH))
        return showProblem(this, Problem::permissionDenied());
    // An unsaved document is saved first, and a refused save prints nothing.
    if (m_number == 0 && !save())
        return;
    printSaleDocument(this, db(), session(), kind(), m_number);
}

void SaleScreen::toggleCostPanels()
{
    m_panelsShown = !m_panelsShown;
    // Panels 5, 6, 1, 0 and 3 are hidden and shown together, while the stock and packing panels
    // stay visible.
    for (int i : {5, 6, 1, 0, 3})
        m_panels[i]->setVisible(m_panelsShown);
}

bool SaleScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_upper && event->type() == QEvent::MouseButtonPress) {
        toggleCostPanels();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return Screen::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // Caps Lock toggles the panels and still passes the key on.
    if (k->key() == Qt::Key_CapsLock) {
        toggleCostPanels();
        return false;
    }
    if (watched == m_search) {
        if (k->key() == Qt::Key_Escape) {
            m_searchBox->setVisible(false);
            (m_searchingPatients ? m_pid : m_code)->setFocus();
            return true;
        }
        const int row = m_search->currentRow();
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && row >= 0) {
            // Enter on a row takes a patient from the PID, name and address columns, or an item by
            // its code.
            if (m_searchingPatients)
                takePatient(m_search->item(row, 0)->text().toLongLong(),
                            m_search->item(row, 1)->text(), m_search->item(row, 7)->text());
            else
                chooseItem(m_search->item(row, 0)->text());
            return true;
        }
        // F7 replaces the list with every item at point 1 that shares the chosen row's GID in
        // Stock.
        if (k->key() == Qt::Key_F7 && row >= 0 && !m_searchingPatients) {
            // Items of the same generic as the chosen row, at point 1.
            guarded([&] {
                QSqlQuery q =
                    db().exec(QStringLiteral("SELECT s.Code, s.Name, s.Retail, s.Cost, s.Stax,"
                                             " s.Qty * s.Pack + s.Units, s.Pack, s.Location"
                                             " FROM StockIssued s JOIN Stock k ON k.Code = s.Code"
                                             " WHERE s.ISSID = 1 AND k.GID = (SELECT GID FROM Stock"
                                             " WHERE Code = ?) ORDER BY s.Name"),
                              {m_search->item(row, 0)->text()});
                m_search->setRowCount(0);
                while (q.next()) {
                    const int r = m_search->rowCount();
                    m_search->insertRow(r);
                    for (int c = 0; c < 8; ++c)
                        m_search->setItem(r, c, new QTableWidgetItem(q.value(c).toString()));
                }
                m_searchCount->setText(QStringLiteral("Records : %1").arg(m_search->rowCount()));
            });
            return true;
        }
        return false;
    }
    if (watched == m_searchName) {
        if (k->key() == Qt::Key_Down && m_search->rowCount() > 0) {
            m_search->setFocus();
            m_search->selectRow(0);
            return true;
        }
        // Escape, or Enter with an empty list, closes the search and returns focus to Code.
        if (k->key() == Qt::Key_Escape ||
            ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
             m_search->rowCount() == 0)) {
            m_searchBox->setVisible(false);
            m_code->setFocus();
            return true;
        }
        return false;
    }
    if (watched == m_batchList) {
        // Enter takes the first word of the entry, which drops an expired note, along with that
        // batch's price. Enter and Escape both close the list and return focus to Batch.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (QListWidgetItem* it = m_batchList->currentItem()) {
                m_batch->setText(it->text().section(QLatin1Char(' '), 0, 0));
                m_price->setText(
                    money(m_desk.batchRetail(m_code->text().trimmed(), m_batch->text())));
            }
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape) {
            m_batchList->clear();
            m_batchList->setVisible(false);
            m_batch->setFocus();
            return true;
        }
        return false;
    }
    if (watched == m_received && (k->key() == Qt::Key_Escape || k->key() == Qt::Key_F9)) {
        bool number = false;
        m_received->text().toDouble(&number);
        // Escape or F9 in Received copies the Net Amount in when Received is empty, not a number
        // or 0; an amount that was typed stays.
        if (m_received->text().isEmpty() || !number || m_received->text().toDouble() == 0)
            m_received->setText(m_netAmount->text());
        return true;
    }
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (e == m_code && k->key() == Qt::Key_Up) {
        m_pid->setFocus();
        return true;
    }
    // Left at the start of Code goes to S.No; at the start of the other entry boxes it moves to
    // the previous box.
    if (e == m_code && k->key() == Qt::Key_Left && e->cursorPosition() == 0) {
        m_sno->setFocus();
        return true;
    }
    if (e && e != m_code && k->key() == Qt::Key_Left && e->cursorPosition() == 0 &&
        (e == m_batch || e == m_price || e == m_qty || e == m_units || e == m_stax ||
         e == m_disc)) {
        focusPreviousChild();
        return true;
    }
    return Screen::eventFilter(watched, event);
}

} // namespace wdx
