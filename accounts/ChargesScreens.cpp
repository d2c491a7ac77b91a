/*
 * Builds the page for editing one account's priced charge items, and the two screens that host
 * such pages. A ChargesPage gets its account in one of two ways: fixed at construction and shown
 * as read-only text, or chosen from a combo box filled with the charge list's accounts. All its
 * reads and writes go through its ChargeItemsService. m_loadedSno holds the number of the item
 * last loaded by a grid double-click or last saved. ClearAll and a change of account reset it to
 * 0. GeneralChargesTabs holds one page per general-charges account, and ManageExpensesScreen and
 * ManageSubAccoutsScreen wrap the tabs or one sub-accounts page, turning closeRequested into
 * closing the screen.
 */
#include "ChargesScreens.h"

#include "ChartOfAccounts.h"
#include "GridModel.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

namespace {

// Builds a centred bold caption at 1.5 times the label's default point size, so 9pt becomes
// 13.5pt; it is used above the sub-accounts page.
QLabel* heading(const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(QStringLiteral("heading"));
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("QLabel { color: #1f3a5f; padding: 6px; }"));
    return l;
}

} // namespace

ChargesPage::ChargesPage(Database& db, Session& session, ChargeList list, qint64 fixedAccount,
                         QWidget* parent)
    : Screen(db, session, parent), m_service(db, session, list), m_fixedAccount(fixedAccount)
{
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(9);
    // A positive fixedAccount gives a read-only title field that takes no focus, and 0 or less
    // gives a combo box. Exactly one of m_accountText and m_accountList is created, and account(),
    // chooseAccount and the loading step below test which one exists.
    if (fixedAccount > 0) {
        m_accountText = new QLineEdit;
        m_accountText->setObjectName(QStringLiteral("account"));
        m_accountText->setReadOnly(true);
        m_accountText->setFocusPolicy(Qt::NoFocus);
        form->addRow(QStringLiteral("Acc. Title:"), m_accountText);
    } else {
        m_accountList = new QComboBox;
        m_accountList->setObjectName(QStringLiteral("account"));
        form->addRow(QStringLiteral("Acc. Title:"), m_accountList);
    }
    // The item number is shown but never typed; it comes from proposedNumber, a loaded grid row or
    // a save, and save and remove read it back from here.
    m_sno = new QLineEdit;
    m_sno->setObjectName(QStringLiteral("sno"));
    m_sno->setReadOnly(true);
    m_sno->setFocusPolicy(Qt::NoFocus);
    m_sno->setMaximumWidth(90);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("expName"));
    m_charges = new QLineEdit;
    m_charges->setObjectName(QStringLiteral("charges"));
    m_charges->setMaximumWidth(120);
    // The property names the save command for this field, and the key filter limits typing to
    // digits, so charges are entered as whole numbers.
    m_charges->setProperty("enterCommand", QStringLiteral("save"));
    ApplyKeyFilter(m_charges, KeyFilter::Digits);
    form->addRow(QStringLiteral("Exp. ID:"), m_sno);
    form->addRow(QStringLiteral("Expense Name:"), m_name);
    form->addRow(QStringLiteral("Charges:"), m_charges);
    // Only general-charges pages get the Value Editable box; elsewhere m_editable stays null, and
    // every use checks it first.
    if (list == ChargeList::GeneralCharges) {
        m_editable = new QCheckBox(QStringLiteral("Value Editable"));
        m_editable->setObjectName(QStringLiteral("editable"));
        form->addRow(QString(), m_editable);
    }
    auto* fields = new QGroupBox;
    fields->setLayout(form);

    m_save = commandButton(QStringLiteral("Save"), QStringLiteral("save"));
    m_clear = commandButton(QStringLiteral("Clear"), QStringLiteral("clear"));
    m_delete = commandButton(QStringLiteral("Delete"), QStringLiteral("delete"));
    m_report = commandButton(QStringLiteral("Report"), QStringLiteral("report"));
    m_close = commandButton(QStringLiteral("Close"), QStringLiteral("close"));
    auto* commands = commandRow({m_report}, {m_save, m_clear, m_delete, m_close});

    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("grid"));
    setupListGrid(m_grid);
    m_grid->setMinimumHeight(260);
    auto* note = new QLabel(QStringLiteral("Double Click the record you want to edit"));
    note->setStyleSheet(QStringLiteral("QLabel { color: #5a6b7d; font-style: italic; }"));

    auto* rows = new QVBoxLayout(this);
    rows->addWidget(fields);
    rows->addLayout(commands);
    rows->addWidget(m_grid, 1);
    rows->addWidget(note);

    connect(m_save, &QPushButton::clicked, this, &ChargesPage::save);
    connect(m_clear, &QPushButton::clicked, this, &ChargesPage::ClearAll);
    connect(m_delete, &QPushButton::clicked, this, &ChargesPage::remove);
    connect(m_report, &QPushButton::clicked, this, &ChargesPage::report);
    connect(m_close, &QPushButton::clicked, this, &ChargesPage::closeRequested);
    connect(m_grid, &QTableView::doubleClicked, this, &ChargesPage::editRow);
    applyFormBehaviour(this);

    guarded([&] {
        if (m_accountText) {
            m_accountText->setText(
                ListEntryText(fixedAccount, m_service.accountTitle(fixedAccount)));
        } else {
            const ListQuery q = ChargeItemsService::accountsQuery(list);
            FillList(this->db(), q.sql, q.params, m_accountList, true, false);
            // Connected only after FillList, so filling the list raises no reload. Each later
            // choice clears m_loadedSno, because the loaded item belonged to the old account, then
            // proposes a new number and refills the grid.
            connect(m_accountList, &QComboBox::currentIndexChanged, this, [this] {
                // Another account: what was loaded belongs to the previous one.
                m_loadedSno = 0;
                guarded([&] {
                    m_sno->setText(QString::number(m_service.proposedNumber()));
                    fillGrid();
                });
            });
        }
    });
    // ClearAll does the first fill of number, buttons and grid for both kinds of page, after the
    // account is known.
    ClearAll();
}

qint64 ChargesPage::account() const
{
    // A choosing page reports the combo's selected id, and a fixed page reports the number it was
    // built with.
    return m_accountList ? SelectedId(m_accountList) : m_fixedAccount;
}

void ChargesPage::chooseAccount(qint64 account)
{
    // findData gives -1 for an account not in the list, which leaves the combo with no selection;
    // fixed pages ignore the call.
    if (m_accountList)
        m_accountList->setCurrentIndex(m_accountList->findData(account));
}

void ChargesPage::applyRights()
{
    // Save, delete and report each need their own flag in the accounts rights section; the edit
    // right is checked separately, on double-click in editRow.
    const RightsTable& r = session().Rights;
    m_save->setEnabled(r.has(AccountsRights::Section, Flag::RSav));
    m_delete->setEnabled(r.has(AccountsRights::Section, Flag::Rdlt));
    m_report->setEnabled(r.has(AccountsRights::Section, Flag::RRPt));
}

void ChargesPage::fillGrid()
{
    const ListQuery q = m_service.itemsQuery(account());
    FillGrid(db(), q.sql, q.params, m_grid);
    // Widths for the grid's five columns, in the order the items query returns them.
    setColumnTwips(m_grid, {800, 800, 4200, 1300, 800});
}

void ChargesPage::ClearAll()
{
    // Returns the page to a new item: nothing loaded, charges "0", box unchecked and the next
    // proposed number. The buttons and grid are refreshed too, so rights changed in the session
    // take effect here.
    guarded([&] {
        m_loadedSno = 0;
        m_name->clear();
        m_charges->setText(QStringLiteral("0"));
        if (m_editable)
            m_editable->setChecked(false);
        m_sno->setText(QString::number(m_service.proposedNumber()));
        applyRights();
        fillGrid();
    });
}

void ChargesPage::save()
{
    // The number comes from the read-only field, so it is the proposed number or the loaded
    // item's, and text that is not a number gives 0. The editable flag is false on pages without
    // the box.
    ChargeItem item{account(), m_sno->text().toLongLong(), m_name->text(), m_charges->text(),
                    m_editable && m_editable->isChecked()};
    guarded([&] {
        // m_loadedSno is passed so the service knows which stored item, if any, this screen has
        // loaded; it is 0 for a new item.
        if (auto problem = m_service.save(item, m_loadedSno)) {
            showProblem(this, *problem);
            return;
        }
        // The saved item stays on screen; saving it again changes it.
        m_loadedSno = item.sno;
        m_sno->setText(QString::number(item.sno));
        fillGrid();
    });
}

void ChargesPage::editRow(const QModelIndex& index)
{
    // Needs the edit right. A double-click on no valid index, or on a grid whose model is not a
    // GridModel, does nothing.
    if (!session().Rights.has(AccountsRights::Section, Flag::REDT) || !index.isValid())
        return;
    auto* model = qobject_cast<const GridModel*>(index.model());
    if (!model)
        return;
    const int row = index.row();
    // Columns are read by position: 1 is the number, 2 the name, 3 the charges and 4 the editable
    // flag. The number becomes m_loadedSno, so the next save is told which item is being edited.
    m_loadedSno = model->value(row, 1).toLongLong();
    m_sno->setText(QString::number(m_loadedSno));
    m_name->setText(model->value(row, 2).toString());
    // Charges are shown with no decimals, so 1250.6 shows as 1251, which fits the digits-only
    // field.
    m_charges->setText(QString::number(model->value(row, 3).toDouble(), 'f', 0));
    if (m_editable)
        m_editable->setChecked(model->value(row, 4).toInt() == 1);
    m_name->setFocus();
}

void ChargesPage::remove()
{
    // Removes whatever number the field shows, for the current account. checkRemove runs before
    // the question, so the user is not asked about an item the service refuses.
    const qint64 acc = account(), sno = m_sno->text().toLongLong();
    guarded([&] {
        if (auto problem = m_service.checkRemove(acc, sno)) {
            showProblem(this, *problem);
            return;
        }
        if (!Prompt::current().ask(QStringLiteral("do you want to delete the selected Exp Head?"),
                                   QStringLiteral("Delete")))
            return;
        if (auto problem = m_service.remove(acc, sno)) {
            showProblem(this, *problem);
            return;
        }
        // After a removal the page starts a new item, which also refills the grid without the
        // removed row.
        ClearAll();
    });
}

void ChargesPage::report()
{
    // Without the report right nothing is built, and the permission problem is shown instead.
    if (!session().Rights.has(AccountsRights::Section, Flag::RRPt)) {
        showProblem(this, Problem::permissionDenied());
        return;
    }
    guarded([&] {
        // A ReportError from building or showing the report is turned into a critical problem
        // titled Report; any other error is left to guarded.
        try {
            Report r = m_service.report(account());
            const ListQuery q = m_service.reportQuery(account());
            ShowReport(r, q.sql, q.params, true, true, session(), window());
        } catch (const ReportError& e) {
            showProblem(this, Problem::critical(e.text(), QStringLiteral("Report")));
        }
    });
}

// ---------------------------------------------------------------------------------------------

GeneralChargesTabs::GeneralChargesTabs(Database& db, Session& session, QWidget* parent)
    : QWidget(parent)
{
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    // Captions are taken by index alongside the accounts in the order accounts() returns them, so
    // tab i shows captions[i].
    const QStringList captions = {QStringLiteral("Patient Admission Charges"),
                                  QStringLiteral("Surgery Charges"),
                                  QStringLiteral("Gynea Charges"), QStringLiteral("OPD Charges")};
    const QList<int> accounts = ChargeItemsService::accounts(ChargeList::GeneralCharges);
    for (int i = 0; i < accounts.size(); ++i) {
        auto* page = new ChargesPage(db, session, ChargeList::GeneralCharges, accounts[i]);
        // Pages are named page1, page2 and so on, by position.
        page->setObjectName(QStringLiteral("page%1").arg(i + 1));
        // Each page's Close is forwarded as the tab box's own closeRequested, which the hosting
        // screen turns into closing itself.
        connect(page, &ChargesPage::closeRequested, this, &GeneralChargesTabs::closeRequested);
        m_tabs->addTab(page, captions[i]);
    }
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(m_tabs);
}

ChargesPage* GeneralChargesTabs::page(int index) const
{
    // Returns null for an index out of range or a tab that is not a ChargesPage.
    return qobject_cast<ChargesPage*>(m_tabs->widget(index));
}

ManageExpensesScreen::ManageExpensesScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent)
{
    setWindowTitle(QStringLiteral("Manage Expenses"));
    setObjectName(QStringLiteral("ManageExpenses"));
    setProperty("opensMaximised", false);
    m_charges = new GeneralChargesTabs(db, session);
    connect(m_charges, &GeneralChargesTabs::closeRequested, this, &Screen::closeScreen);
    placeCentred(this, m_charges, 760);
}

ManageSubAccoutsScreen::ManageSubAccoutsScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent)
{
    setWindowTitle(QStringLiteral("Manage Sub Accouts"));
    setObjectName(QStringLiteral("ManageSubAccouts"));
    setProperty("opensMaximised", false);
    // Account 0 makes a choosing page, where the user picks among the sub-accounts list's
    // accounts.
    m_page = new ChargesPage(db, session, ChargeList::SubAccounts, 0);
    connect(m_page, &ChargesPage::closeRequested, this, &Screen::closeScreen);
    auto* panel = new QWidget;
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(heading(QStringLiteral("Manage Revenue Sub Accounts")));
    rows->addWidget(m_page);
    placeCentred(this, panel, 720);
}

} // namespace wdx
