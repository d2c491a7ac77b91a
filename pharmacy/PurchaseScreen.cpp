/*
 * Builds the purchase and purchase-return entry screen and routes what is typed through m_desk, a
 * PurchaseDesk created with the same kind. A supplier and items come from the two SearchPanels,
 * from Enter in the code boxes or from a barcode scan. takeItem fills the line entry row, and
 * addLine turns that row into a PurchaseLine that the desk checks and writes into its working
 * copy. showLines then redraws the grid and the total from that copy, not from the entry row. save
 * asks for confirmation and hands card() to the desk; on success it locks the card against another
 * save and enables printing and, for purchases, issuing.
 */
#include "PurchaseScreen.h"

#include "Clock.h"
#include "Database.h"
#include "DocumentCommands.h"
#include "IssueScreen.h"
#include "LinesGrid.h"
#include "Prompt.h"
#include "Routines.h"
#include "ScanDetector.h"
#include "SearchPanel.h"
#include "Session.h"
#include "StockDocumentPrint.h"
#include "StockLookups.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

namespace wdx {

namespace {
// The rights section that can() passes to Rights.has for every permission check on this screen.
constexpr int kStockSection = 7;

// Formats every price box and the total with two fixed decimals, so 12.5 shows as "12.50" in the
// boxes and the grid alike.
QString money(double v)
{
    return QString::number(v, 'f', 2);
}
} // namespace

// Builds the layout from top to bottom: heading and clock, header grid, entry row, lines grid
// beside the two search panels, total, then the command row. It then wires the signals, reads the
// shared payment option and ends with ClearAll, so the card number, date and button states are set
// before first use.
PurchaseScreen::PurchaseScreen(Database& db, Session& session, PurchaseKind kind, QWidget* parent)
    : Screen(db, session, parent), m_kind(kind), m_desk(db, session, kind)
{
    // The kind chooses names, captions and controls: a return hides "Issue This Card", relabels
    // "On Credit" as "On Debit" and leaves the batch lookup in batchChanged unused.
    const bool purchase = kind == PurchaseKind::Purchase;
    setObjectName(purchase ? QStringLiteral("PurchaseSection") : QStringLiteral("PurchaseReturn"));
    setWindowTitle(purchase ? QStringLiteral("Purchase Section")
                            : QStringLiteral("Purchase Return"));
    auto* root = new QVBoxLayout(this);
    auto* title = new QPushButton(
        purchase ? QStringLiteral("PURCHASE") : QStringLiteral("PURCHASE  RETURN"), this);
    title->setFlat(true);
    title->setFocusPolicy(Qt::NoFocus);
    title->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: #1f3a5f;"));
    // Clicking the heading tells the card number.
    connect(title, &QPushButton::clicked, this,
            [this] { Prompt::current().show(Problem::information(m_card->text(), QString())); });
    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    m_clock = new QLabel(this);
    top->addWidget(m_clock);
    auto* tick = new QTimer(this);
    const auto showClock = [this] {
        const QDateTime now = Clock::current();
        m_clock->setText(now.toString(QStringLiteral("MMM dd,yyyy    hh:mm:ss")));
    };
    // showClock runs once right away so the label is filled before the first 1000 ms tick, then on
    // every tick.
    connect(tick, &QTimer::timeout, this, showClock);
    tick->start(1000);
    showClock();
    m_status = new QLabel(this);
    top->addWidget(m_status);
    root->addLayout(top);

    // Width 0 means no maximum width. The object names match the field names that Problems carry,
    // such as "txtCode" in lookUpItem.
    auto edit = [this](const QString& name, int width = 0) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (width)
            e->setMaximumWidth(width);
        return e;
    };
    auto* head = new QGridLayout;
    m_supplier = edit(QStringLiteral("txtSupplier"), 80);
    m_supplierName = edit(QStringLiteral("txtSupplierName"));
    m_address = edit(QStringLiteral("txtAddress"));
    m_balance = edit(QStringLiteral("txtBalance"), 120);
    m_card = edit(QStringLiteral("txtCard"), 80);
    m_date = edit(QStringLiteral("txtDate"), 120);
    m_ref = edit(QStringLiteral("txtRef"), 120);
    // Fields filled by lookups or by ClearAll are read-only; only the supplier code and Ref # are
    // typed in the header.
    for (QLineEdit* e : {m_supplierName, m_address, m_balance, m_card, m_date})
        e->setReadOnly(true);
    m_balanceLabel = new QLabel(QStringLiteral("Prev Balance:"), this);
    head->addWidget(new QLabel(QStringLiteral("Supplier:"), this), 0, 0);
    head->addWidget(m_supplier, 0, 1);
    head->addWidget(m_supplierName, 0, 2);
    m_ledger = new QPushButton(QStringLiteral("R"), this);
    m_accounts = new QPushButton(QStringLiteral("A"), this);
    m_accounts->setEnabled(false); // until a supplier accounts screen is there to open
    head->addWidget(m_ledger, 0, 3);
    head->addWidget(m_accounts, 0, 4);
    head->addWidget(new QLabel(QStringLiteral("Card No:"), this), 0, 5);
    head->addWidget(m_card, 0, 6);
    head->addWidget(new QLabel(QStringLiteral("Address:"), this), 1, 0);
    head->addWidget(m_address, 1, 1, 1, 2);
    head->addWidget(new QLabel(QStringLiteral("Date:"), this), 1, 5);
    head->addWidget(m_date, 1, 6);
    head->addWidget(m_balanceLabel, 2, 0);
    head->addWidget(m_balance, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("Ref #:"), this), 2, 5);
    head->addWidget(m_ref, 2, 6);
    auto* accounts = new QHBoxLayout;
    accounts->addWidget(new QLabel(QStringLiteral("Accounts"), this));
    m_cash = new QRadioButton(QStringLiteral("On Cash"), this);
    m_credit =
        new QRadioButton(purchase ? QStringLiteral("On Credit") : QStringLiteral("On Debit"), this);
    accounts->addWidget(m_cash);
    accounts->addWidget(m_credit);
    head->addLayout(accounts, 2, 2);
    root->addLayout(head);

    auto* entry = new QGridLayout;
    // Captions and the fields list below are parallel lists of 13 entries that the loop pairs by
    // index, so a new entry box needs its caption at the same position.
    const QStringList captions{"S.No", "Code", "Name",  "Batch", "Expiry", "Retail", "CDisc",
                               "TP",   "Qty",  "Bonus", "S.Tax", "Disc",   "Net"};
    m_sno = edit(QStringLiteral("txtSno"), 50);
    m_code = edit(QStringLiteral("txtCode"), 80);
    m_name = edit(QStringLiteral("txtName"));
    m_batch = edit(QStringLiteral("txtBatch"), 90);
    m_expiry = edit(QStringLiteral("txtExpiry"), 90);
    m_retail = edit(QStringLiteral("txtRetail"), 80);
    m_cdisc = edit(QStringLiteral("txtCDisc"), 60);
    m_tp = edit(QStringLiteral("txtTP"), 80);
    m_qty = edit(QStringLiteral("txtQty"), 60);
    m_bonus = edit(QStringLiteral("txtBonus"), 60);
    m_stax = edit(QStringLiteral("txtStax"), 60);
    m_disc = edit(QStringLiteral("txtDisc"), 60);
    m_net = edit(QStringLiteral("txtNet"), 90);
    m_name->setReadOnly(true);
    m_net->setReadOnly(true);
    const QList<QLineEdit*> fields{m_sno, m_code, m_name,  m_batch, m_expiry, m_retail, m_cdisc,
                                   m_tp,  m_qty,  m_bonus, m_stax,  m_disc,   m_net};
    for (int i = 0; i < fields.size(); ++i) {
        entry->addWidget(new QLabel(captions.at(i), this), 0, i);
        entry->addWidget(fields.at(i), 1, i);
    }
    root->addLayout(entry);
    auto* info = new QHBoxLayout;
    m_retailInfo = new QLabel(this);
    m_retailInfo->setObjectName(QStringLiteral("lblRetail"));
    m_qtyInfo = new QLabel(this);
    m_qtyInfo->setObjectName(QStringLiteral("lblQty"));
    info->addWidget(m_retailInfo);
    info->addSpacing(24);
    info->addWidget(m_qtyInfo);
    info->addStretch();
    root->addLayout(info);

    // Headers and working-row keys are parallel; the "Net" key is what showLines sums for the
    // total.
    m_grid = new LinesGrid(QStringLiteral("grdLines"),
                           {"S.No", "Code", "Item Name", "Batch", "ExpDate", "Retail", "CDisc",
                            "TP", "Qty", "Bonus", "S.Tax", "Disc", "Net Amount"},
                           {"sno", "code", "Name", "Batch", "ExpDate", "Retail", "Cdisc", "TP",
                            "Qty", "Bon", "Stax", "Disc", "Net"},
                           this);
    m_grid->watchCodeField(m_code);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_grid, 3);
    m_items = new SearchPanel(
        QStringLiteral("ItemSearch"),
        {"Code", "Name", "Retail", "Cdisc", "Cost", "TP", "Stax", "Qty"},
        {"Code", "Name", "Retail", "CDisc", "Cost", "TP", "Stax", "Qty"},
        [&db](const QString& text) { return stocklookup::storeItems(db, text); }, this);
    // The generic search gets the purchase flag as its last argument, so it behaves differently
    // for a purchase than for a return.
    m_items->setGenericSearch(
        [&db](const QString& code) { return stocklookup::sameGeneric(db, code); }, purchase);
    m_suppliers = new SearchPanel(
        QStringLiteral("SupplierSearch"), {"Name", "Address", "Balance"},
        {"Name", "Address", "Balance"},
        [&db](const QString& text) { return stocklookup::suppliers(db, text); }, this);
    middle->addWidget(m_items, 2);
    middle->addWidget(m_suppliers, 2);
    root->addLayout(middle, 1);
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("Total"), this));
    m_total = new QLabel(QStringLiteral("0.00"), this);
    m_total->setObjectName(QStringLiteral("lblTotal"));
    totals->addWidget(m_total);
    root->addLayout(totals);

    m_issue = new QPushButton(QStringLiteral("Issue This Card"), this);
    const DocumentCommands commands = documentCommands(
        this, {m_issue}, purchase ? QStringLiteral("&Exit") : QStringLiteral("&Exit "));
    m_save = commands.save;
    m_print = commands.print;
    QPushButton* clear = commands.clear;
    QPushButton* restore = commands.restore;
    QPushButton* exit = commands.exit;
    root->addLayout(commands.row);

    // Initial enabling comes from rights: print needs RRPt and the ledger button needs RL. On a
    // return, restore also needs RL; on a purchase it stays as documentCommands left it.
    m_issue->setVisible(purchase);
    m_print->setEnabled(can(int(Flag::RRPt)));
    m_ledger->setEnabled(can(int(Flag::RL)));
    if (!purchase)
        restore->setEnabled(can(int(Flag::RL)));
    // The A button does nothing until setAccountsOpener has supplied an opener.
    connect(m_accounts, &QPushButton::clicked, this, [this] {
        if (m_openAccounts)
            m_openAccounts(this);
    });
    connect(m_issue, &QPushButton::clicked, this, &PurchaseScreen::issueCard);
    connect(m_items, &SearchPanel::picked, this, &PurchaseScreen::takeItem);
    connect(m_items, &SearchPanel::editRequested, this,
            [this](const QString& code) { editLine(m_grid->lineOfCode(code)); });
    connect(m_items, &SearchPanel::deleteRequested, this, [this](const QString& code) {
        deleteLine(m_grid->lineOfCode(code),
                   QStringLiteral("Do you want to delete this item from the Purchase?"));
    });
    connect(m_suppliers, &SearchPanel::picked, this, &PurchaseScreen::takeSupplier);
    connect(m_batch, &QLineEdit::editingFinished, this, &PurchaseScreen::batchChanged);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // An unsaved card is saved first, and print runs only if that save succeeds, so a printout
    // always uses a saved card number.
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (m_saved || save())
            print();
    });
    connect(clear, &QPushButton::clicked, this, &PurchaseScreen::ClearAll);
    connect(restore, &QPushButton::clicked, this, &PurchaseScreen::restoreUnsaved);
    connect(exit, &QPushButton::clicked, this, &Screen::closeScreen);
    connect(m_ledger, &QPushButton::clicked, this, &PurchaseScreen::printLedger);
    connect(m_supplier, &QLineEdit::returnPressed, this, &PurchaseScreen::chooseSupplier);
    connect(m_code, &QLineEdit::returnPressed, this, &PurchaseScreen::lookUpItem);
    // Disc is the last typed box of the entry row, so Enter there adds or writes back the line.
    connect(m_disc, &QLineEdit::returnPressed, this, [this] { addLine(); });
    // Non-numeric text gives 0, and editLine returns without change when the grid has no line with
    // that number.
    connect(m_sno, &QLineEdit::returnPressed, this, [this] { editLine(m_sno->text().toInt()); });
    connect(m_grid, &LinesGrid::editRequested, this, &PurchaseScreen::editLine);
    // fromCode only chooses the wording of the question.
    connect(m_grid, &LinesGrid::deleteRequested, this, [this](int sno, bool fromCode) {
        deleteLine(sno, fromCode
                            ? QStringLiteral("Do you want to delete this item from the invoice?")
                            : QStringLiteral("Do you want to delete this item?"));
    });
    // Enter in CDisc recomputes TP as Retail less that percent: Retail 100.00 with CDisc 15 gives
    // TP 85.00.
    connect(m_cdisc, &QLineEdit::returnPressed, this, [this] {
        m_tp->setText(money(m_retail->text().toDouble() * (1 - m_cdisc->text().toDouble() / 100)));
    });
    // The payment choice is shared by every workstation and stored at once.
    const int stored =
        db.scalar(QStringLiteral("SELECT Valu1 FROM DefOptions WHERE SNO = 3")).toInt();
    (stored == 1 ? m_credit : m_cash)->setChecked(true);
    // The radio is checked above before this connection exists, so loading the stored choice does
    // not write it back. From here on, each toggle of On Credit stores 1 or 0 inside guarded, and
    // a stored 1 checks On Credit the next time the screen opens.
    connect(m_credit, &QRadioButton::toggled, this, [this](bool on) {
        guarded([&] {
            this->db().exec(QStringLiteral("UPDATE DefOptions SET Valu1 = ? WHERE SNO = 3"),
                            {on ? 1 : 0});
        });
    });
    // F5 saves, F4 saves and prints, F8 prints, F12 clears.
    bindDocumentKeys(this, commands, [this] {
        // The print-only key prints only a card that is already saved and only when the user may
        // print; it never saves.
        if (m_saved && m_print->isEnabled())
            print();
    });
    // Installed last so it sees a scanner's Enter before the boxes' own Enter handling.
    new ScanFilter(
        {m_code, m_name, m_batch, m_expiry, m_retail, m_cdisc, m_tp, m_qty, m_bonus, m_stax, m_disc,
         m_net},
        [this](const QString& barcode) { scanned(barcode); }, this);
    // Runs last because it needs m_save, m_issue, m_grid and the labels to exist.
    ClearAll();
}

// Rights are kept per section; every check on this screen uses kStockSection with the flag cast
// back from int.
bool PurchaseScreen::can(int flag) const
{
    return session().Rights.has(kStockSection, Flag(flag));
}

// Clears every QLineEdit child, the entry row included, and fills in the next card number from
// PurchM.Crd; save replaces that proposed number with the one the desk assigns. Resetting
// m_editing and m_saved to 0 makes the next addLine append and requires a fresh save before print
// or issue. The desk's working copy is not touched, which is what lets restoreUnsaved call
// ClearAll and still bring the lines back.
void PurchaseScreen::ClearAll()
{
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->clear();
    m_card->setText(
        QString::number(NextNumber(db(), QStringLiteral("PurchM"), QStringLiteral("Crd"))));
    m_balance->setText(QStringLiteral("0"));
    m_balanceLabel->setText(QStringLiteral("Prev. Balance"));
    m_date->setText(Clock::today().toString(QStringLiteral("dd-MMM-yyyy")));
    m_grid->setLines({});
    m_total->setText(QStringLiteral("0.00"));
    m_editing = 0;
    m_saved = 0;
    m_save->setEnabled(can(int(Flag::RSav)));
    m_issue->setEnabled(false);
    showSavedMark(m_status, false);
    m_retailInfo->clear();
    m_qtyInfo->clear();
}

// An empty function disables A again; a set opener enables it only if the user has RL.
void PurchaseScreen::setAccountsOpener(std::function<void(QWidget*)> open)
{
    m_openAccounts = std::move(open);
    m_accounts->setEnabled(m_openAccounts && can(int(Flag::RL)));
}

// The supplier is taken only when lookUp succeeds and hands back a non-empty row; otherwise the
// header stays as it is.
void PurchaseScreen::chooseSupplier()
{
    guarded([&] {
        QVariantMap chosen;
        if (m_suppliers->lookUp(m_supplier->text(), chosen) && !chosen.isEmpty())
            takeSupplier(chosen);
    });
}

// The supplier box is rewritten with the row's SID, so a search by name ends with the numeric code
// that card() reads with toInt. The balance is recalculated through refreshSupplierBalance rather
// than copied from the row, and focus moves to Ref #.
void PurchaseScreen::takeSupplier(const QVariantMap& row)
{
    guarded([&] {
        const int sid = row.value(QStringLiteral("SID")).toInt();
        m_supplier->setText(QString::number(sid));
        m_supplierName->setText(row.value(QStringLiteral("Name")).toString());
        m_address->setText(row.value(QStringLiteral("Address")).toString());
        m_balance->setText(QString::number(refreshSupplierBalance(db(), sid)));
        m_ref->setFocus();
    });
}

// Save is disabled once the card is saved, and also when the user lacks RSav, so in both cases no
// new item can be looked up. An unknown code gives a Problem aimed at txtCode; a found row goes to
// takeItem.
void PurchaseScreen::lookUpItem()
{
    if (!m_save->isEnabled())
        return;
    guarded([&] {
        QVariantMap chosen;
        if (!m_items->lookUp(m_code->text(), chosen))
            showProblem(this, Problem::critical(
                                  QStringLiteral("Item Not found. Please add the item in stock "
                                                 "card first."),
                                  QStringLiteral("New Item"), QStringLiteral("txtCode")));
        else if (!chosen.isEmpty())
            takeItem(chosen);
    });
}

// Uses the same gate as lookUpItem. An unknown barcode is shown through Prompt directly, without
// showProblem.
void PurchaseScreen::scanned(const QString& barcode)
{
    if (!m_save->isEnabled())
        return;
    guarded([&] {
        if (const auto row = stocklookup::scannedStoreItem(db(), barcode))
            takeItem(*row);
        else
            Prompt::current().show(Problem::critical(stocklookup::unknownBarcodeText(barcode),
                                                     QStringLiteral("Barcode")));
    });
}

// Copies prices from the row with two decimals, clears the batch and proposes an expiry 36 months
// from today in month-year form. A return replaces both with the first batch storeBatches lists
// and shows the store quantity in lblQty. Focus then moves to Batch, where batchChanged may
// overwrite the proposal on a purchase.
void PurchaseScreen::takeItem(const QVariantMap& row)
{
    guarded([&] {
        const QString code = row.value(QStringLiteral("Code")).toString();
        m_code->setText(code);
        m_name->setText(row.value(QStringLiteral("Name")).toString());
        m_retail->setText(money(row.value(QStringLiteral("Retail")).toDouble()));
        m_cdisc->setText(money(row.value(QStringLiteral("CDisc")).toDouble()));
        m_tp->setText(money(row.value(QStringLiteral("TP")).toDouble()));
        m_stax->setText(money(row.value(QStringLiteral("Stax")).toDouble()));
        m_disc->setText(money(row.value(QStringLiteral("Disc")).toDouble()));
        m_retailInfo->setText(QStringLiteral("Retail : ") + m_retail->text());
        m_batch->clear();
        m_expiry->setText(Clock::today().addMonths(36).toString(QStringLiteral("MMM-yyyy")));
        if (m_kind == PurchaseKind::Return) {
            // A return proposes the first batch the store still holds.
            const QList<stocklookup::BatchStock> batches = stocklookup::storeBatches(db(), code);
            if (!batches.isEmpty()) {
                m_batch->setText(batches.first().batch);
                m_expiry->setText(batches.first().expiry);
            }
            m_qtyInfo->setText(
                QStringLiteral("Qty : %1").arg(row.value(QStringLiteral("Qty")).toLongLong()));
        }
        m_batch->setFocus();
    });
}

void PurchaseScreen::batchChanged()
{
    // Only purchases look up a batch, and only once a code is present. Spaces are removed from the
    // batch exactly as addLine does, so the lookup matches the batch that will be stored. An
    // unknown batch keeps the expiry that takeItem proposed.
    if (m_kind != PurchaseKind::Purchase || m_code->text().isEmpty())
        return;
    guarded([&] {
        // A known batch brings its expiry and retail price; a new one expires in three years.
        if (const auto known = stocklookup::knownBatch(db(), m_code->text().trimmed(),
                                                       m_batch->text().remove(QLatin1Char(' ')))) {
            m_expiry->setText(known->expiry);
            m_retail->setText(money(known->retail));
        }
    });
}

void PurchaseScreen::issueCard()
{
    // Only a saved card can be issued, and only with RC; the saved number is copied before the
    // IssueScreen opens and loads that purchase.
    if (!m_saved || !can(int(Flag::RC)))
        return;
    const qint64 card = m_saved;
    auto* screen = openBeside<IssueScreen>(
        this, [this] { return new IssueScreen(db(), session(), IssueKind::Issue); });
    screen->LoadPurchForIssue(card);
}

// The header comes from the boxes and the lines from the grid as showLines last drew it. With no
// supplier chosen, the supplier is 0 because toInt fails; onAccount follows the credit radio.
PurchaseCard PurchaseScreen::card() const
{
    PurchaseCard c;
    c.supplier = m_supplier->text().toInt();
    c.refNo = m_ref->text();
    c.onAccount = m_credit->isChecked();
    for (const QVariantMap& row : m_grid->lines())
        c.lines.append(PurchaseLine::fromWorking(row));
    return c;
}

bool PurchaseScreen::addLine()
{
    PurchaseLine l;
    // When a line is being edited, its number is kept; otherwise the line gets one past the grid
    // count, so a grid of 4 lines gives 5.
    l.sno = m_editing ? m_editing : int(m_grid->lines().size()) + 1;
    l.code = m_code->text().trimmed();
    l.name = m_name->text();
    // Empty or non-numeric boxes read as 0; the desk's putLine, given the card's current lines,
    // judges whether the line is acceptable.
    l.batch = m_batch->text().remove(QLatin1Char(' '));
    l.expiry = m_expiry->text();
    l.retail = m_retail->text().toDouble();
    l.cdisc = m_cdisc->text().toDouble();
    l.tp = m_tp->text().toDouble();
    l.qty = m_qty->text().toInt();
    l.bon = m_bonus->text().toInt();
    l.stax = m_stax->text().toDouble();
    l.disc = m_disc->text().toDouble();
    bool ok = false;
    guarded([&] {
        // A refused line ends here with its Problem shown, and the entry boxes are left filled for
        // correction. An accepted line also writes the header under the card number on display, so
        // restore brings back the supplier and Ref #.
        if (const auto p = m_desk.putLine(l, card().lines)) {
            showProblem(this, *p);
            return;
        }
        PurchaseCard header = card();
        m_desk.writeHeader(header, m_card->text().toLongLong());
        ok = true;
    });
    // ok stays false when guarded catches a failure, so the caller sees false for both a refused
    // line and a failed write.
    if (!ok)
        return false;
    m_editing = 0;
    for (QLineEdit* e : {m_sno, m_code, m_name, m_batch, m_expiry, m_retail, m_cdisc, m_tp, m_qty,
                         m_bonus, m_stax, m_disc, m_net})
        e->clear();
    showLines();
    m_code->setFocus();
    return true;
}

void PurchaseScreen::showLines()
{
    guarded([&] {
        // The grid is redrawn from the desk's working copy, so it always shows what was actually
        // stored and renumbered.
        m_grid->setLines(m_desk.working().lines());
        m_total->setText(money(m_grid->sum(QStringLiteral("Net"))));
    });
}

void PurchaseScreen::editLine(int sno)
{
    // A number with no line in the grid does nothing. Otherwise the line is loaded into the entry
    // row, and m_editing makes the next addLine overwrite that line instead of appending one.
    const QVariantMap l = m_grid->line(sno);
    if (l.isEmpty())
        return;
    const PurchaseLine p = PurchaseLine::fromWorking(l);
    m_editing = sno;
    m_sno->setText(QString::number(sno));
    m_code->setText(p.code);
    m_name->setText(p.name);
    m_batch->setText(p.batch);
    m_expiry->setText(p.expiry);
    m_retail->setText(money(p.retail));
    m_cdisc->setText(money(p.cdisc));
    m_tp->setText(money(p.tp));
    m_qty->setText(QString::number(p.qty));
    m_bonus->setText(QString::number(p.bon));
    m_stax->setText(money(p.stax));
    m_disc->setText(money(p.disc));
    // Net is recomputed through PurchaseLine::net from the loaded fields; it is not read from the
    // grid.
    m_net->setText(money(p.net()));
    m_qty->setFocus();
}

void PurchaseScreen::deleteLine(int sno, const QString& question)
{
    // An sno of 0, which the code-based delete sends when lineOfCode finds no line, or a No answer
    // ends without deleting anything.
    if (!sno || !Prompt::current().ask(question, QString(), true))
        return;
    guarded([&] { m_desk.working().remove(sno); });
    // The grid is redrawn even if the removal failed inside guarded, so it matches whatever the
    // working copy holds.
    showLines();
}

void PurchaseScreen::restoreUnsaved()
{
    // The question is asked only when the status label reads "N" and the grid has lines; in every
    // other case the stored lines are loaded without asking.
    if (m_status->text() == QStringLiteral("N") && !m_grid->lines().isEmpty() &&
        !Prompt::current().ask(m_kind == PurchaseKind::Purchase
                                   ? QStringLiteral("The current Purchase is not saved. Do you "
                                                    "want to load unsaved Purchase?")
                                   : QStringLiteral("The current Purch Return is not saved. Do "
                                                    "you want to load unsaved Purchase?"),
                               QStringLiteral("Not Saved"), true))
        return;
    // ClearAll empties the screen first so nothing from the current card mixes with the restored
    // one.
    ClearAll();
    guarded([&] {
        const PurchaseCard c = m_desk.restore();
        // An empty working copy counts as no record.
        if (c.lines.isEmpty()) {
            showProblem(this, Problem::critical(QStringLiteral("Record does not exist"),
                                                QStringLiteral("Record?")));
            return;
        }
        // Putting the code back and running chooseSupplier fills the name, address and balance
        // again from the database.
        m_supplier->setText(QString::number(c.supplier));
        chooseSupplier();
        m_ref->setText(c.refNo);
        showSavedMark(m_status, true);
    });
    // Runs even after a failed restore, so the grid always shows the working copy.
    showLines();
}

bool PurchaseScreen::save()
{
    // Checked again here because save is also reached through the print button and the save keys,
    // not only through the save button.
    if (!can(int(Flag::RSav))) {
        showProblem(this, Problem::permissionDenied());
        return false;
    }
    const PurchaseCard c = card();
    // An empty card returns false without any message.
    if (c.lines.isEmpty())
        return false;
    if (!Prompt::current().ask(QStringLiteral("Do you want to save these records?"),
                               QStringLiteral("Accounts"), false))
        return false;
    const SaveResult r = m_desk.save(c);
    if (r.problem) {
        showProblem(this, *r.problem);
        return false;
    }
    // The number the desk assigns replaces the proposed card number, and m_saved now gates print
    // and issue.
    m_saved = r.number;
    m_card->setText(QString::number(r.number));
    m_total->setText(QStringLiteral("%1.00").arg(r.total));
    m_balance->setText(QString::number(r.balance));
    m_balanceLabel->setText(QStringLiteral("New Balance"));
    // Disabling save prevents a second save of the same card and also blocks lookUpItem and
    // scanned until ClearAll.
    m_save->setEnabled(false);
    m_issue->setEnabled(m_kind == PurchaseKind::Purchase && can(int(Flag::RC)));
    showSavedMark(m_status, false);
    m_print->setFocus();
    return true;
}

void PurchaseScreen::print()
{
    // The right is checked again because the print keys reach this method directly. A null
    // printout shows nothing.
    if (!can(int(Flag::RRPt)))
        return showProblem(this, Problem::permissionDenied());
    guarded([&] {
        if (const auto p = purchasePrintout(db(), m_kind, m_saved))
            p->show(this, session());
    });
}

void PurchaseScreen::printLedger()
{
    // The ledger is printed for the supplier code in the box, which is 0 when none has been
    // chosen.
    if (!can(int(Flag::RL)))
        return showProblem(this, Problem::permissionDenied());
    guarded([&] {
        if (const auto p = supplierLedgerPrintout(db(), m_supplier->text().toInt()))
            p->show(this, session());
    });
}

} // namespace wdx
