/*
 * Edits the expense heads or the banks of a ledger through one page. The constructor builds a form
 * whose fields depend on the kind: a bank also gets account number, by-name and contact boxes,
 * while a head gets only number and name. Below the form sit a command row and a grid of the saved
 * masters, and each button is wired to save, ClearAll, remove or report. A double-click on a grid
 * row runs loadRow. m_loaded carries the loaded row's number from loadRow to save, and 0 means a
 * new card. Later methods read the kind from m_accountNo being non-null, because only the bank
 * branch creates those fields.
 */
#include "PartyMastersPage.h"

#include "AccountsWidgets.h"
#include "GridModel.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

namespace {

// Builds an unparented line edit with a key filter, free text unless told otherwise. The object
// name is how the page's widgets are found later, for example "code" and "name" in the screen
// tests.
QLineEdit* field(const QString& objectName, KeyFilter filter = KeyFilter::SafeText)
{
    auto* e = new QLineEdit;
    e->setObjectName(objectName);
    ApplyKeyFilter(e, filter);
    return e;
}

} // namespace

PartyMastersPage::PartyMastersPage(Database& db, Session& session, PartyKind kind, QWidget* parent)
    : Screen(db, session, parent), m_masters(db, session, kind)
{
    // Only the layout and the grid's name depend on the kind. After construction the kind lives on
    // in m_masters and in whether the bank-only fields exist.
    const bool bank = kind == PartyKind::Bank;
    m_number = field(QStringLiteral("code"), KeyFilter::Digits);
    m_number->setMaximumWidth(90);
    m_name = field(QStringLiteral("name"));
    m_account = new QLabel;
    m_account->setObjectName(QStringLiteral("accTitle"));
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The three bank-only fields are created only here. For heads they stay nullptr, and ClearAll,
    // loadRow and save skip them by testing for null.
    if (bank) {
        m_accountNo = field(QStringLiteral("accountNo"));
        m_byName = field(QStringLiteral("byName"));
        m_contact = field(QStringLiteral("contact"));
        form->addRow(QStringLiteral("Code:"), m_number);
        form->addRow(QStringLiteral("Name:"), m_name);
        form->addRow(QStringLiteral("Account No."), m_accountNo);
        form->addRow(QStringLiteral("By Name:"), m_byName);
        form->addRow(QStringLiteral("Contact #:"), m_contact);
    } else {
        // The same number and name boxes as a bank's, under the heads' captions.
        form->addRow(QStringLiteral("Hd ID:"), m_number);
        form->addRow(QStringLiteral("Head Name:"), m_name);
    }
    // A read-only label that the guarded block below fills with the ledger account the masters
    // post to.
    form->addRow(QStringLiteral("Acc. Title:"), m_account);
    auto* box = new QGroupBox;
    box->setLayout(form);

    auto* saveButton = commandButton(QStringLiteral("Save"), QStringLiteral("saveMaster"));
    auto* clear = commandButton(QStringLiteral("Clear"), QStringLiteral("clearMaster"));
    auto* del = commandButton(QStringLiteral("Delete"), QStringLiteral("deleteMaster"));
    auto* print = commandButton(QStringLiteral("Report"), QStringLiteral("reportMaster"));
    auto* close = commandButton(QStringLiteral("Close"), QStringLiteral("closeMaster"));
    // The grid's object name tells the two kinds apart: "banks" or "heads".
    m_grid = listGrid(bank ? QStringLiteral("banks") : QStringLiteral("heads"));

    auto* v = new QVBoxLayout(this);
    v->addWidget(box);
    // Save, clear, delete and report form the left group of commandRow, and close stands alone in
    // the right group.
    v->addLayout(commandRow({saveButton, clear, del, print}, {close}));
    // A stretch factor of 1 gives the grid all the spare height.
    v->addWidget(m_grid, 1);

    connect(saveButton, &QPushButton::clicked, this, &PartyMastersPage::save);
    connect(clear, &QPushButton::clicked, this, &PartyMastersPage::ClearAll);
    connect(del, &QPushButton::clicked, this, &PartyMastersPage::remove);
    connect(print, &QPushButton::clicked, this, &PartyMastersPage::report);
    // When the page sits inside a larger Screen window, the whole window is closed. When window()
    // is not a Screen, the cast gives null and the page closes itself.
    connect(close, &QPushButton::clicked, this, [this] {
        if (auto* s = qobject_cast<Screen*>(window()))
            s->closeScreen();
        else
            closeScreen();
    });
    // Only the row of the double-clicked index matters; any column loads the whole card.
    connect(m_grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { loadRow(index.row()); });

    // kind is captured by value because the page keeps no copy of it. An entry account of 0 or
    // less leaves the label empty instead of showing a number with no title.
    guarded([this, kind] {
        const int account = m_masters.entryAccount();
        PartyLedger ledger(this->db(), this->session(), kind);
        m_account->setText(account > 0 ? ListEntryText(account, ledger.accountTitle(account))
                                       : QString());
    });
    // The grid is filled before ClearAll, so the list and the proposed number are read in the same
    // order on every start.
    refresh();
    ClearAll();
}

void PartyMastersPage::refresh()
{
    // The query is built outside guarded, and only the database read inside FillGrid is guarded.
    const ListQuery q = m_masters.listQuery();
    guarded([&] { FillGrid(db(), q.sql, q.params, m_grid); });
}

void PartyMastersPage::ClearAll()
{
    // With m_loaded at 0, the next save creates a new card instead of changing a loaded one.
    m_loaded = 0;
    // The number box gets the masters' proposal. For example, after card 2 is saved, the proposal
    // is 3.
    guarded([this] { m_number->setText(QString::number(m_masters.proposedNumber())); });
    // The list names all four text fields. For heads, three of them are null, so the check skips
    // them. m_number is left alone because the line above just set it.
    for (QLineEdit* e : {m_name, m_accountNo, m_byName, m_contact})
        if (e)
            e->clear();
    m_name->setFocus();
}

void PartyMastersPage::loadRow(int row)
{
    // A model of another type, or a row outside the model, is ignored.
    auto* model = qobject_cast<const GridModel*>(m_grid->model());
    if (!model || row < 0 || row >= model->rowCount())
        return;
    // Only banks need the edit right to load a row; a head loads without any check.
    if (m_accountNo) {
        if (const auto p = m_masters.editRight()) {
            showProblem(this, *p);
            return;
        }
    }
    // Column 0 holds the number for both kinds. The bank grid's columns 2 to 5 hold name, account
    // number, contact and by-name, in that order, which is not the order of the boxes.
    m_loaded = model->value(row, 0).toLongLong();
    m_number->setText(QString::number(m_loaded));
    if (m_accountNo) {
        m_name->setText(model->value(row, 2).toString());
        m_accountNo->setText(model->value(row, 3).toString());
        m_contact->setText(model->value(row, 4).toString());
        m_byName->setText(model->value(row, 5).toString());
    } else {
        m_name->setText(model->value(row, 1).toString());
    }
    m_name->setFocus();
}

void PartyMastersPage::save()
{
    PartyCard card;
    // Text that does not parse, including an empty box, gives 0. A bank with number 0 is then
    // refused by the masters' save, while a head with 0 takes the next free number.
    card.number = m_number->text().trimmed().toLongLong();
    card.name = m_name->text();
    if (m_accountNo) {
        card.accountNo = m_accountNo->text();
        card.byName = m_byName->text();
        card.contact = m_contact->text();
    }
    std::optional<Problem> problem;
    // guarded returns false when the work failed. In that case the page keeps its fields and
    // m_loaded as they were.
    if (!guarded([&] { problem = m_masters.save(card, m_loaded); }))
        return;
    if (problem) {
        showProblem(this, *problem);
        return;
    }
    // The number stored, which is the next free one when the typed one was taken.
    m_number->setText(QString::number(card.number));
    // After a save the fields still show the stored card, but m_loaded is 0, so pressing save
    // again is handled as a new card.
    m_loaded = 0;
    refresh();
    // Other pages listen for changed and read their head or bank lists again.
    emit changed();
}

void PartyMastersPage::remove()
{
    // Deletes by the number typed in the box, not by the grid's selection or by m_loaded.
    const qint64 number = m_number->text().trimmed().toLongLong();
    const bool bank = m_accountNo != nullptr;
    guarded([&] {
        // The refusal comes before the question. For example, a head with ledger rows is reported
        // without asking the user anything.
        if (auto p = m_masters.checkRemove(number)) {
            showProblem(this, *p);
            return;
        }
        if (!Prompt::current().ask(bank ? QStringLiteral("do you want to delete the selected Bank?")
                                        : QStringLiteral("do you want to delete the selected "
                                                         "Exp Head?"),
                                   QStringLiteral("Delete"), true))
            return;
        // remove can still refuse after the user agrees, for example when the delete right is
        // missing.
        if (auto p = m_masters.remove(number)) {
            showProblem(this, *p);
            return;
        }
        // The grid drops the row, the form proposes a fresh number, and the other pages are told.
        refresh();
        ClearAll();
        emit changed();
    });
}

void PartyMastersPage::report()
{
    // The report right is checked before anything is read, so without it no printout is built.
    if (!session().Rights.has(1, Flag::RRPt)) {
        showProblem(this, Problem::permissionDenied());
        return;
    }
    guarded([this] {
        AccountsPrintout p = m_masters.report();
        accountsui::showPrintout(p, session(), this);
    });
}

} // namespace wdx
