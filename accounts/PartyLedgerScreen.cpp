/*
 * Builds one tabbed screen for the expense, supplier or bank ledger, taking every kind-specific
 * text from caption and adding a heads or banks master page for every kind but suppliers. The
 * voucher page gathers lines into m_ledger's voucher through VoucherForm and saves them. The
 * transactions and criteria pages ask m_ledger for a query, totals and printouts over a date
 * range. All three party lists come from one query, and for suppliers a search box refills each
 * list. Listing and printing first ask reportRight, and any problem it returns is shown instead of
 * the list or printout.
 */
#include "PartyLedgerScreen.h"

#include "AccountsWidgets.h"
#include "Clock.h"
#include "Format.h"
#include "PartyMastersPage.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"
#include "VoucherForm.h"
#include "VoucherLinesList.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

namespace {

QComboBox* choiceBox(const QString& objectName)
{
    auto* c = new QComboBox;
    c->setObjectName(objectName);
    c->setMinimumWidth(260);
    return c;
}

// The stretch after the from and to editors keeps the pair on the left of the page.
QHBoxLayout* dateRange(QDateEdit* from, QDateEdit* to)
{
    auto* row = accountsui::dateRange(from, to);
    row->addStretch();
    return row;
}

// Default start of the criteria range: for day 17 of a month it returns day 1 of that same month.
QDate firstOfMonth()
{
    const QDate today = Clock::today();
    return QDate(today.year(), today.month(), 1);
}

} // namespace

// m_ledger is built with the same kind, so every query and save below follows this screen's kind.
PartyLedgerScreen::PartyLedgerScreen(Database& db, Session& session, PartyKind kind,
                                     QWidget* parent)
    : Screen(db, session, parent), m_kind(kind), m_ledger(db, session, kind)
{
    setWindowTitle(caption("Expenses Ledger", "Supplier Accounts", "Bank Ledger"));
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    // Suppliers get no master page, so m_masters stays null; addLine checks it before switching
    // tabs.
    if (kind != PartyKind::Supplier) {
        m_masters = new PartyMastersPage(db, session, kind);
        m_tabs->addTab(m_masters, caption("Expense Heads", "", "Banks"));
        // Adding, changing or removing a head or bank refills the three party lists at once.
        connect(m_masters, &PartyMastersPage::changed, this, &PartyLedgerScreen::fillParties);
    }
    m_tabs->addTab(voucherPage(), caption("Expense Voucher", "Supplier Voucher", "Bank Voucher"));
    QWidget* transactions = transactionsPage();
    m_tabs->addTab(transactions, QStringLiteral("Transactions"));
    QWidget* criteria = criteriaPage();
    m_tabs->addTab(criteria, QStringLiteral("Criteria"));

    // Only the supplier screen puts its heading above the tabs; the other kinds put theirs on the
    // voucher page instead.
    QWidget* panel = m_tabs;
    if (kind == PartyKind::Supplier) {
        panel = new QWidget;
        auto* v = new QVBoxLayout(panel);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(accountsui::heading(QStringLiteral("Supplier Accounts")));
        v->addWidget(m_tabs);
    }
    placeCentred(this, panel, 1020);
    applyFormBehaviour(this);

    // Each time the Criteria tab is opened its range is reset to the first of this month through
    // today, which discards dates typed earlier. Suppliers' Transactions tab refills itself only
    // when reportRight returns no problem.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this, criteria, transactions](int index) {
        if (m_tabs->widget(index) == criteria) {
            m_criteriaFrom->setDate(firstOfMonth());
            m_criteriaTo->setDate(Clock::today());
        } else if (m_tabs->widget(index) == transactions && m_kind == PartyKind::Supplier &&
                   !reportRight()) {
            fillTransactions();
        }
    });

    // These calls must come after the three page builders, since they fill the combos and the
    // number label those builders create.
    fillParties();
    fillSubAccounts();
    reset();
}

// The empty strings passed for suppliers at the heads tab and the voucher heading are never used,
// because those calls are made only for the other kinds.
QString PartyLedgerScreen::caption(const char* expense, const char* supplier,
                                   const char* bank) const
{
    switch (m_kind) {
    case PartyKind::Expense:
        return QString::fromLatin1(expense);
    case PartyKind::Supplier:
        return QString::fromLatin1(supplier);
    case PartyKind::Bank:
        return QString::fromLatin1(bank);
    }
    // Reached only if m_kind holds a value outside the three cases.
    return {};
}

QWidget* PartyLedgerScreen::voucherPage()
{
    m_entry = new QRadioButton(caption("Expense Entry", "Supplier Entry", "Bank Entry"));
    m_entry->setObjectName(QStringLiteral("entrySide"));
    m_against = new QRadioButton(QStringLiteral("Against Entry"));
    m_against->setObjectName(QStringLiteral("againstSide"));
    // Entry side is the start state; sideChanged at the end of this method applies the matching
    // enabled states.
    m_entry->setChecked(true);
    auto* sides = new QHBoxLayout;
    sides->addWidget(m_entry);
    sides->addWidget(m_against);
    sides->addStretch();

    m_number = accountsui::valueLabel(QStringLiteral("trId"), QString());
    m_party = choiceBox(QStringLiteral("party"));
    m_balance = accountsui::valueLabel(QStringLiteral("balance"), QStringLiteral("0"));
    m_form = new VoucherForm(this, QStringLiteral("details"));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("TrID:"), m_number);
    if (m_kind == PartyKind::Supplier) {
        m_search = new QLineEdit;
        m_search->setObjectName(QStringLiteral("search"));
        form->addRow(QStringLiteral("Search Supp:"), m_search);
        // A supplier search refills only the voucher list and clears its selection, so no supplier
        // stays chosen and the balance is not updated until one is activated.
        connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
            const ListQuery q = PartyLedger::supplierSearch(text);
            guarded([&] { FillList(db(), q.sql, q.params, m_party, true, false); });
            m_party->setCurrentIndex(-1);
        });
    }
    auto* partyRow = new QHBoxLayout;
    partyRow->addWidget(m_party, 1);
    // Expense heads have no balance: the label is hidden and no caption is added for it.
    if (m_kind != PartyKind::Expense)
        partyRow->addWidget(new QLabel(QStringLiteral("Balance:")));
    partyRow->addWidget(m_balance);
    m_balance->setVisible(m_kind != PartyKind::Expense);
    form->addRow(caption("Exp. Head:", "Supp. Name:", "Bank Name:"), partyRow);
    form->addRow(QStringLiteral("Main Head:"), m_form->head);
    form->addRow(QStringLiteral("Sub Account:"), m_form->subAccount);
    form->addRow(QStringLiteral("Details:"), m_form->details);
    form->addRow(QStringLiteral("Debit:"), m_form->amountsRow());
    auto* fields = new QGroupBox;
    auto* fv = new QVBoxLayout(fields);
    fv->addLayout(sides);
    fv->addLayout(form);

    const QString reference = caption("Hd ID", "SID", "Bank");
    // The seventh column shows each line's PerID, the head, supplier or bank the line refers to.
    m_form->lines->setColumns({QStringLiteral("No."), QStringLiteral("Acc No"),
                               QStringLiteral("Account Title"), QStringLiteral("Explanation"),
                               QStringLiteral("Debit"), QStringLiteral("Credit"), reference},
                              [](int index, const VoucherLine& line) {
                                  return VoucherLinesList::defaultCells(index, line)
                                         << line.PerID.toString();
                              });
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("Debit:")));
    totals->addWidget(m_form->totalDebit);
    totals->addWidget(new QLabel(QStringLiteral("Credit:")));
    totals->addWidget(m_form->totalCredit);

    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    if (m_kind != PartyKind::Supplier)
        v->addWidget(accountsui::heading(caption("Expenses Ledger", "", "Bank Ledger")));
    v->addWidget(fields);
    v->addLayout(m_form->commandsRow());
    v->addWidget(m_form->lines, 1);
    v->addLayout(totals);

    // toggled fires on both checking and unchecking m_entry, so this one connection covers a
    // switch to either side.
    connect(m_entry, &QRadioButton::toggled, this, [this] { sideChanged(); });
    connect(m_party, &QComboBox::activated, this, [this] { partyChosen(); });
    // A different main head needs a refilled sub-account list.
    connect(m_form->head, &QComboBox::currentIndexChanged, this, [this] { fillSubAccounts(); });
    connect(m_form->add, &QPushButton::clicked, this, &PartyLedgerScreen::addLine);
    connect(m_form->remove, &QPushButton::clicked, this, &PartyLedgerScreen::removeLine);
    connect(m_form->save, &QPushButton::clicked, this, &PartyLedgerScreen::save);
    connect(m_form->reset, &QPushButton::clicked, this, &PartyLedgerScreen::reset);
    connect(m_form->close, &QPushButton::clicked, this, &Screen::closeScreen);
    // Heads are filled before sideChanged so its enabling applies to a populated head box.
    guarded([this] { m_form->fillHeads(db()); });
    sideChanged();
    return page;
}

QWidget* PartyLedgerScreen::transactionsPage()
{
    m_listParty = choiceBox(QStringLiteral("listParty"));
    m_from = accountsui::dateEdit(QStringLiteral("fromDate"), Clock::today());
    m_to = accountsui::dateEdit(QStringLiteral("toDate"), Clock::today());
    m_grid = listGrid(QStringLiteral("transactions"));
    m_listDebit = accountsui::valueLabel(QStringLiteral("listDebit"), QStringLiteral("0"));
    m_listCredit = accountsui::valueLabel(QStringLiteral("listCredit"), QStringLiteral("0"));
    auto* show = commandButton(QStringLiteral("Show List"), QStringLiteral("showList"));
    auto* print = commandButton(QStringLiteral("Report"), QStringLiteral("listReport"));
    auto* close = commandButton(QStringLiteral("Close"), QStringLiteral("close2"));

    auto* form = new QFormLayout;
    if (m_kind == PartyKind::Supplier) {
        m_listSearch = new QLineEdit;
        m_listSearch->setObjectName(QStringLiteral("listSearch"));
        form->addRow(QStringLiteral("Search Supplier:"), m_listSearch);
        // Unlike the voucher search, this one refuses to refill the list when reportRight returns
        // a problem.
        connect(m_listSearch, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (const auto p = reportRight()) {
                showProblem(this, *p);
                return;
            }
            const ListQuery q = PartyLedger::supplierSearch(text);
            guarded([&] { FillList(db(), q.sql, q.params, m_listParty, true, true); });
        });
    }
    form->addRow(caption("Exp. Head:", "Supplier:", "Bank Name:"), m_listParty);
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("Total:")));
    totals->addWidget(m_listDebit);
    totals->addWidget(m_listCredit);

    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addLayout(form);
    v->addLayout(dateRange(m_from, m_to));
    v->addWidget(m_grid, 1);
    v->addLayout(totals);
    v->addLayout(commandRow({show, print}, {close}));

    connect(show, &QPushButton::clicked, this, &PartyLedgerScreen::showList);
    connect(print, &QPushButton::clicked, this, &PartyLedgerScreen::listReport);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    // Picking an expense head or a supplier lists at once; for banks the list appears only through
    // Show List.
    if (m_kind != PartyKind::Bank)
        connect(m_listParty, &QComboBox::activated, this, &PartyLedgerScreen::showList);
    return page;
}

QWidget* PartyLedgerScreen::criteriaPage()
{
    m_criteriaParty = choiceBox(QStringLiteral("criteriaParty"));
    m_criteriaFrom = accountsui::dateEdit(QStringLiteral("criteriaFrom"), firstOfMonth());
    m_criteriaTo = accountsui::dateEdit(QStringLiteral("criteriaTo"), Clock::today());
    m_criteriaGrid = listGrid(QStringLiteral("criteria"));
    m_criteriaDebit = accountsui::valueLabel(QStringLiteral("criteriaDebit"), QStringLiteral("0"));
    m_criteriaCredit =
        accountsui::valueLabel(QStringLiteral("criteriaCredit"), QStringLiteral("0"));
    auto* list = commandButton(QStringLiteral("List"), QStringLiteral("criteriaList"));
    auto* print = commandButton(QStringLiteral("Report"), QStringLiteral("criteriaReport"));
    auto* close = commandButton(QStringLiteral("Close"), QStringLiteral("close3"));

    // Button ids 0, 1 and 2 are the ones entryType maps to All, Debited and Credited.
    m_type = new QButtonGroup(this);
    auto* types = new QHBoxLayout;
    // For banks the debit and credit choices read as deposit and withdrawal, with the same ids.
    const QStringList names{QStringLiteral("All"), caption("Debited", "Debited", "Deposite"),
                            caption("Credited", "Credited", "Withdrawal")};
    for (int i = 0; i < names.size(); ++i) {
        auto* r = new QRadioButton(names.at(i));
        r->setObjectName(QStringLiteral("type%1").arg(i));
        m_type->addButton(r, i);
        types->addWidget(r);
    }
    types->addStretch();
    m_type->button(0)->setChecked(true);

    auto* form = new QFormLayout;
    if (m_kind == PartyKind::Supplier) {
        auto* search = new QLineEdit;
        search->setObjectName(QStringLiteral("criteriaSearch"));
        form->addRow(QStringLiteral("Search:"), search);
        // This search has no rights check; the check comes when List or Report is pressed.
        connect(search, &QLineEdit::textEdited, this, [this](const QString& text) {
            const ListQuery q = PartyLedger::supplierSearch(text);
            guarded([&] { FillList(db(), q.sql, q.params, m_criteriaParty, true, true); });
        });
    }
    form->addRow(caption("Exp.HD:", "Supplier:", "Bank :"), m_criteriaParty);
    form->addRow(QStringLiteral("Transaction Type:"), types);
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("Total:")));
    totals->addWidget(m_criteriaDebit);
    totals->addWidget(m_criteriaCredit);

    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addLayout(form);
    v->addLayout(dateRange(m_criteriaFrom, m_criteriaTo));
    v->addWidget(m_criteriaGrid, 1);
    v->addLayout(totals);
    v->addLayout(commandRow({list, print}, {close}));

    connect(list, &QPushButton::clicked, this, &PartyLedgerScreen::criteriaList);
    connect(print, &QPushButton::clicked, this, &PartyLedgerScreen::criteriaReport);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    // Only the expense screen lists as soon as a head is picked here.
    if (m_kind == PartyKind::Expense)
        connect(m_criteriaParty, &QComboBox::activated, this, &PartyLedgerScreen::criteriaList);
    return page;
}

// Suppliers run the search query with empty text; heads and banks use the master's choice query.
void PartyLedgerScreen::fillParties()
{
    if (m_kind == PartyKind::Supplier) {
        // Every supplier until a search narrows the lists.
        const ListQuery q = PartyLedger::supplierSearch({});
        guarded([&] {
            FillList(db(), q.sql, q.params, m_party, true, false);
            FillList(db(), q.sql, q.params, m_listParty, true, true);
            FillList(db(), q.sql, q.params, m_criteriaParty, true, true);
        });
        m_party->setCurrentIndex(-1);
        return;
    }
    const QString sql = PartyMasters(db(), session(), m_kind).choiceSql();
    guarded([&] {
        FillList(db(), sql, {}, m_party, true, false);
        FillList(db(), sql, {}, m_listParty, true, true);
        FillList(db(), sql, {}, m_criteriaParty, true, true);
    });
    // Leaving the voucher list unselected makes partyChosen and addLine read party 0 until one is
    // picked.
    m_party->setCurrentIndex(-1);
}

void PartyLedgerScreen::fillSubAccounts()
{
    guarded([this] { m_form->fillSubAccounts(db()); });
}

// Index -1 gives 0, and any id of 0 or below returns early, leaving the previous balance text as
// it was.
void PartyLedgerScreen::partyChosen()
{
    const qint64 party = m_party->currentIndex() < 0 ? 0 : SelectedId(m_party);
    if (party <= 0)
        return;
    guarded([&] {
        // Supplier balances are shown as a plain number, bank balances through formatAmount;
        // expense heads show none.
        if (m_kind == PartyKind::Supplier)
            m_balance->setText(QString::number(m_ledger.supplierBalance(party)));
        else if (m_kind == PartyKind::Bank)
            m_balance->setText(formatAmount(m_ledger.bankBalance(party), 0));
    });
}

bool PartyLedgerScreen::entrySide() const
{
    return m_entry->isChecked();
}

void PartyLedgerScreen::sideChanged()
{
    // Entry side takes the party and disables head and sub account; against side takes an account
    // through head and sub account.
    const bool entry = entrySide();
    // Both sides of a supplier voucher name the supplier.
    m_party->setEnabled(entry || m_kind == PartyKind::Supplier);
    m_form->head->setEnabled(!entry);
    m_form->subAccount->setEnabled(!entry);
    // Switching sides always clears the typed fields.
    clearFields();
}

void PartyLedgerScreen::addLine()
{
    // With nothing chosen, party 0 and empty text reach the ledger, which decides whether that is
    // allowed.
    const qint64 party = m_party->currentIndex() < 0 ? 0 : SelectedId(m_party);
    const QString partyText = m_party->currentIndex() < 0 ? QString() : m_party->currentText();
    const double dr = m_form->debitAmount();
    const double cr = m_form->creditAmount();
    std::optional<Problem> problem;
    guarded([&] {
        if (entrySide()) {
            problem = m_ledger.addEntryLine(party, partyText, m_form->details->text(), dr, cr);
        } else {
            // The first argument is true when the chosen head has no sub accounts.
            problem = m_ledger.addAgainstLine(m_form->subAccount->count() == 0,
                                              m_form->chosenAccount(), m_form->chosenTitle(), party,
                                              partyText, m_form->details->text(), dr, cr);
        }
    });
    // A missing entry account sends heads and banks screens to their master page; suppliers have
    // none and only see the message.
    if (problem) {
        // Without the ledger's account the heads or banks page is where to look.
        if (problem->field == QLatin1String("entryAccount") && m_masters)
            m_tabs->setCurrentWidget(m_masters);
        showProblem(this, *problem);
        return;
    }
    // The whole voucher is redrawn from the ledger, then Add is disabled.
    m_form->showLines(m_ledger.voucher());
    m_form->add->setEnabled(false);
}

void PartyLedgerScreen::removeLine()
{
    m_form->removeClicked(m_ledger.voucher());
}

void PartyLedgerScreen::clearFields()
{
    m_form->clearFields();
}

void PartyLedgerScreen::save()
{
    std::optional<Problem> problem;
    // When guarded reports failure nothing below runs.
    if (!guarded([&] { problem = m_ledger.save(); }))
        return;
    if (problem) {
        showProblem(this, *problem);
        return;
    }
    // After a save the transaction range becomes today so the new voucher is in the list, and the
    // shown balance is refreshed for the chosen party.
    m_from->setDate(Clock::today());
    m_to->setDate(Clock::today());
    m_form->save->setEnabled(false);
    partyChosen();
    // The refill is skipped when reportRight returns a problem; the voucher itself is not reset
    // here.
    if (!reportRight())
        fillTransactions();
    Prompt::current().show(
        Problem::information(QStringLiteral("Transaction Saved."), QStringLiteral("Saved")));
}

void PartyLedgerScreen::reset()
{
    // The voucher is reset before nextNumber is asked, so the label shows the number the fresh
    // voucher will get.
    m_ledger.voucher().reset();
    guarded([this] { m_number->setText(QString::number(m_ledger.voucher().nextNumber())); });
    clearFields();
    m_form->clearLines();
}

void PartyLedgerScreen::showList()
{
    if (const auto p = reportRight()) {
        showProblem(this, *p);
        return;
    }
    fillTransactions();
}

void PartyLedgerScreen::fillTransactions()
{
    // Grid and totals use the same party and dates, read from the transactions page widgets.
    const qint64 party = SelectedId(m_listParty);
    const ListQuery q = m_ledger.transactions(m_from->date(), m_to->date(), party);
    guarded([&] {
        FillGrid(db(), q.sql, q.params, m_grid);
        const PageTotals t = m_ledger.transactionTotals(m_from->date(), m_to->date(), party);
        m_listDebit->setText(formatAmount(t.debit, 0));
        m_listCredit->setText(formatAmount(t.credit, 0));
    });
}

void PartyLedgerScreen::listReport()
{
    if (const auto p = reportRight()) {
        showProblem(this, *p);
        return;
    }
    guarded([this] {
        AccountsPrintout p =
            m_ledger.transactionsReport(m_from->date(), m_to->date(), SelectedId(m_listParty));
        accountsui::showPrintout(p, session(), this);
    });
}

EntryType PartyLedgerScreen::entryType() const
{
    // checkedId is -1 when no button is checked, which falls to All like id 0.
    switch (m_type->checkedId()) {
    case 1:
        return EntryType::Debited;
    case 2:
        return EntryType::Credited;
    default:
        return EntryType::All;
    }
}

void PartyLedgerScreen::criteriaList()
{
    if (const auto p = reportRight()) {
        showProblem(this, *p);
        return;
    }
    fillCriteria();
}

void PartyLedgerScreen::fillCriteria()
{
    const qint64 party = SelectedId(m_criteriaParty);
    // Dates are read once so the grid and the totals cover the same range.
    const QDate from = m_criteriaFrom->date(), to = m_criteriaTo->date();
    const ListQuery q = m_ledger.criteria(from, to, party, entryType());
    guarded([&] {
        FillGrid(db(), q.sql, q.params, m_criteriaGrid);
        // entryType is read again here; both reads take the same checked button.
        const PageTotals t = m_ledger.criteriaTotals(from, to, party, entryType());
        m_criteriaDebit->setText(formatAmount(t.debit, 0));
        m_criteriaCredit->setText(formatAmount(t.credit, 0));
    });
}

void PartyLedgerScreen::criteriaReport()
{
    if (const auto p = reportRight()) {
        showProblem(this, *p);
        return;
    }
    // For a supplier with no party chosen the report does nothing and shows no message.
    const qint64 party = SelectedId(m_criteriaParty);
    // The supplier's account is printed for one supplier only.
    if (m_kind == PartyKind::Supplier && party <= 0)
        return;
    guarded([&] {
        // The supplier account ignores the dates and transaction type; heads and banks print a
        // statement over the criteria range and type.
        AccountsPrintout p =
            m_kind == PartyKind::Supplier
                ? m_ledger.supplierAccount(party, m_criteriaParty->currentText())
                : m_ledger.statement(m_criteriaFrom->date(), m_criteriaTo->date(), party,
                                     m_criteriaParty->currentText(), entryType());
        accountsui::showPrintout(p, session(), this);
    });
}

} // namespace wdx
