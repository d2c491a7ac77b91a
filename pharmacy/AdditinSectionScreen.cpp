/*
 * Builds a tabbed editor for four kinds of master records (company, supplier, issue point, stock
 * unit), each with a form and a list grid, beside one column of commands. A StockMasters member
 * supplies next codes, list queries, checks, questions and the actual saving and deleting, while
 * the screen moves values between widgets and it. Commands act on the page of the current tab, and
 * pages are stored and looked up by MasterPage cast to int, so the tab order must match the enum
 * order. ClearAll sets the command buttons from right 7 and proposes a code, and most database
 * work runs inside guarded.
 */
#include "AdditinSectionScreen.h"

#include "GridModel.h"
#include "PharmacyPrint.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

namespace {

QLineEdit* field(const QString& name, KeyFilter filter = KeyFilter::SafeText)
{
    // The object name lets the page be found by name, and the key filter limits what can be typed
    // (codes use Digits).
    auto* e = new QLineEdit;
    e->setObjectName(name);
    ApplyKeyFilter(e, filter);
    return e;
}

} // namespace

AdditinSectionScreen::AdditinSectionScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_masters(db, session)
{
    setWindowTitle(QStringLiteral("Additin Section"));
    setObjectName(QStringLiteral("AdditinSection"));
    m_tabs = new QTabWidget;
    // Tabs are added in call order, and current() turns the tab index back into a MasterPage, so
    // these calls must follow the enum order.
    auto addPage = [&](MasterPage p, const QString& caption, const QString& frame,
                       QFormLayout* form, QWidget* extra) {
        Page& pg = m_pages[int(p)];
        pg.grid = listGrid(QStringLiteral("grid%1").arg(int(p)));
        auto* box = new QGroupBox(frame);
        box->setLayout(form);
        auto* w = new QWidget;
        auto* rows = new QVBoxLayout(w);
        rows->addWidget(box);
        if (extra)
            rows->addWidget(extra);
        rows->addWidget(pg.grid, 1);
        m_tabs->addTab(w, caption);
        // Double-clicking a row copies it into that page's form.
        connect(pg.grid, &QTableView::doubleClicked, this, [this, p] { loadRow(p); });
    };
    // This returns the code row together with its ">>" button, which fills in the next code for
    // the current tab.
    auto codeRow = [&](QLineEdit* code) {
        auto* propose = new QPushButton(QStringLiteral(">>"));
        connect(propose, &QPushButton::clicked, this, &AdditinSectionScreen::propose);
        auto* row = new QHBoxLayout;
        row->addWidget(code);
        row->addWidget(propose);
        return std::pair{row, propose};
    };

    Page& c = m_pages[int(MasterPage::Company)];
    c.code = field(QStringLiteral("txtCmpCode"), KeyFilter::Digits);
    c.name = field(QStringLiteral("txtCmpName"));
    c.shortName = field(QStringLiteral("txtCmpShort"));
    c.address = field(QStringLiteral("txtCmpAddress"));
    c.contact = field(QStringLiteral("txtCmpContact"));
    auto* cf = new QFormLayout;
    auto [cRow, cPropose] = codeRow(c.code);
    // A second ">>" on the company code row copies makers into suppliers.
    auto* copy = new QPushButton(QStringLiteral(">>"));
    copy->setObjectName(QStringLiteral("copyMakers"));
    cRow->addWidget(copy);
    connect(copy, &QPushButton::clicked, this, &AdditinSectionScreen::copyMakers);
    cf->addRow(QStringLiteral("Company Code"), cRow);
    cf->addRow(QStringLiteral("Company Name"), c.name);
    cf->addRow(QStringLiteral("Short Name"), c.shortName);
    cf->addRow(QStringLiteral("Address"), c.address);
    cf->addRow(QStringLiteral("Contact Number"), c.contact);
    m_search = field(QStringLiteral("txtSearch"));
    m_byName = new QRadioButton(QStringLiteral("Name"));
    m_byName->setChecked(true);
    auto* bySerial = new QRadioButton(QStringLiteral("Serial"));
    auto* searchForm = new QFormLayout;
    auto* order = new QHBoxLayout;
    order->addWidget(m_byName);
    order->addWidget(bySerial);
    searchForm->addRow(QStringLiteral("Search  Text"), m_search);
    searchForm->addRow(QStringLiteral("Order By"), order);
    auto* searchBox = new QGroupBox(QStringLiteral("Serach List"));
    searchBox->setLayout(searchForm);
    addPage(MasterPage::Company, QStringLiteral("&Company"), QStringLiteral("Add Company"), cf,
            searchBox);
    // Search text and ordering refresh only the company grid. Watching m_byName alone covers both
    // radio buttons, because exclusive radio buttons toggle each other off.
    connect(m_search, &QLineEdit::textEdited, this, [this] { fillGrid(MasterPage::Company); });
    connect(m_byName, &QRadioButton::toggled, this, [this] { fillGrid(MasterPage::Company); });

    Page& s = m_pages[int(MasterPage::Supplier)];
    s.code = field(QStringLiteral("txtSupCode"), KeyFilter::Digits);
    s.name = field(QStringLiteral("txtSupName"));
    s.address = field(QStringLiteral("txtSupAddress"));
    s.contact = field(QStringLiteral("txtSupContact"));
    // The account is read-only, is refilled by ClearAll, and goes into every save as f.account.
    m_account = field(QStringLiteral("txtAccount"), KeyFilter::Digits);
    m_account->setReadOnly(true);
    m_accountName = field(QStringLiteral("txtAccountName"));
    m_accountName->setReadOnly(true);
    auto* sf = new QFormLayout;
    sf->addRow(QStringLiteral("Code"), codeRow(s.code).first);
    sf->addRow(QStringLiteral("Name"), s.name);
    sf->addRow(QStringLiteral("Address"), s.address);
    sf->addRow(QStringLiteral("Contact"), s.contact);
    auto* account = new QHBoxLayout;
    account->addWidget(m_account);
    account->addWidget(m_accountName, 1);
    sf->addRow(QString(), account);
    addPage(MasterPage::Supplier, QStringLiteral("&Supplier"), QStringLiteral("Add Supplier"), sf,
            nullptr);

    Page& i = m_pages[int(MasterPage::IssuePoint)];
    i.code = field(QStringLiteral("txtIssCode"), KeyFilter::Digits);
    i.name = field(QStringLiteral("txtIssName"));
    // Issue-point remarks live in the address slot, so loadRow and save treat them as the address.
    i.address = field(QStringLiteral("txtIssRemarks"));
    auto* iform = new QFormLayout;
    iform->addRow(QStringLiteral("Code"), codeRow(i.code).first);
    iform->addRow(QStringLiteral("Name"), i.name);
    iform->addRow(QStringLiteral("Remarsk"), i.address);
    addPage(MasterPage::IssuePoint, QStringLiteral("Issue Points"),
            QStringLiteral("Add Issue Point"), iform, nullptr);

    Page& u = m_pages[int(MasterPage::StockUnit)];
    // The stock-unit code has no ">>" button, and ClearAll skips proposing a code for this page.
    u.code = field(QStringLiteral("txtUnitId"), KeyFilter::Digits);
    u.name = field(QStringLiteral("txtUnitName"));
    auto* uf = new QFormLayout;
    uf->addRow(QStringLiteral("Unit ID"), u.code);
    uf->addRow(QStringLiteral("Name"), u.name);
    addPage(MasterPage::StockUnit, QStringLiteral("Stock Units"),
            QStringLiteral("Add Stock Unit Name"), uf, nullptr);

    m_save = commandButton(QStringLiteral("Add / &Save"), QStringLiteral("save"));
    m_delete = commandButton(QStringLiteral("&Delete"), QStringLiteral("delete"));
    m_clear = commandButton(QStringLiteral("&Clear"), QStringLiteral("clear"));
    m_print = commandButton(QStringLiteral("&Print"), QStringLiteral("print"));
    auto* exit = commandButton(QStringLiteral("E&xit"), QStringLiteral("exit"));
    auto* commands = new QVBoxLayout;
    for (QPushButton* b : {m_save, m_delete, m_clear, m_print, exit})
        commands->addWidget(b);
    commands->addStretch(1);
    auto* panel = new QWidget;
    auto* columns = new QHBoxLayout(panel);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->addWidget(m_tabs, 1);
    columns->addLayout(commands);
    placeCentred(this, panel, 980);
    applyFormBehaviour(this);

    connect(m_save, &QPushButton::clicked, this, &AdditinSectionScreen::save);
    connect(m_delete, &QPushButton::clicked, this, &AdditinSectionScreen::remove);
    connect(m_clear, &QPushButton::clicked, this, &AdditinSectionScreen::ClearAll);
    connect(m_print, &QPushButton::clicked, this, &AdditinSectionScreen::print);
    connect(exit, &QPushButton::clicked, this, &Screen::closeScreen);
    // Switching to Supplier or Issue Points proposes a fresh code; Company and Stock Units keep
    // what is typed.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (current() == MasterPage::Supplier || current() == MasterPage::IssuePoint)
            propose();
    });
    // Each of the four grids is filled once at start.
    for (int p = 0; p < 4; ++p)
        fillGrid(MasterPage(p));
    // ClearAll runs last because it needs the account fields and command buttons built above.
    ClearAll();
}

MasterPage AdditinSectionScreen::current() const
{
    return MasterPage(m_tabs->currentIndex());
}

void AdditinSectionScreen::ClearAll()
{
    // Fields a page lacks stay null and are skipped.
    for (Page& p : m_pages)
        for (QLineEdit* e : {p.code, p.name, p.shortName, p.address, p.contact})
            if (e)
                e->clear();
    m_account->setText(QStringLiteral("104"));
    m_accountName->setText(QStringLiteral("Account Payable"));
    const RightsTable& r = session().Rights;
    // All three commands are gated by right 7; the other commands stay enabled.
    m_save->setEnabled(r.has(7, Flag::RSav));
    m_delete->setEnabled(r.has(7, Flag::Rdlt));
    m_print->setEnabled(r.has(7, Flag::RRPt));
    if (current() != MasterPage::StockUnit)
        propose();
}

void AdditinSectionScreen::propose()
{
    guarded([&] { page().code->setText(QString::number(m_masters.nextCode(current()))); });
}

void AdditinSectionScreen::fillGrid(MasterPage p)
{
    guarded([&] {
        // The search text and order are passed for every page, not only Company.
        const ListQuery q = m_masters.list(p, m_search->text(), m_byName->isChecked());
        FillGrid(db(), q.sql, q.params, m_pages[int(p)].grid);
    });
}

void AdditinSectionScreen::loadRow(MasterPage p)
{
    // Without the edit right a double-click does nothing.
    if (!session().Rights.has(7, Flag::REDT))
        return;
    Page& pg = m_pages[int(p)];
    auto* model = qobject_cast<GridModel*>(pg.grid->model());
    const int row = selectedRow(pg.grid);
    // With no grid model or no selected row there is nothing to load.
    if (!model || row < 0)
        return;
    pg.code->setText(model->value(row, 0).toString());
    pg.name->setText(model->value(row, 1).toString());
    // Column layouts are: for Company, 0 code, 1 name, 2 short name, 3 address, 4 contact; for
    // Supplier, 2 address and 3 contact; for Issue Point, 2 remarks. Stock Units use only code and
    // name.
    if (p == MasterPage::Company) {
        pg.shortName->setText(model->value(row, 2).toString());
        pg.address->setText(model->value(row, 3).toString());
        pg.contact->setText(model->value(row, 4).toString());
    } else if (p == MasterPage::Supplier) {
        pg.address->setText(model->value(row, 2).toString());
        pg.contact->setText(model->value(row, 3).toString());
    } else if (p == MasterPage::IssuePoint) {
        pg.address->setText(model->value(row, 2).toString());
    }
}

void AdditinSectionScreen::save()
{
    const MasterPage p = current();
    Page& pg = page();
    MasterFields f;
    f.code = pg.code->text();
    f.name = pg.name->text();
    // Fields this page lacks are sent as empty strings.
    f.shortName = pg.shortName ? pg.shortName->text() : QString();
    f.address = pg.address ? pg.address->text() : QString();
    f.contact = pg.contact ? pg.contact->text() : QString();
    f.account = m_account->text();
    guarded([&] {
        bool replace = false;
        // When m_masters returns a replace question, declining stops without saving, and accepting
        // saves with replace set.
        if (auto q = m_masters.replaceQuestion(p, f)) {
            if (!Prompt::current().ask(q->text, q->title))
                return;
            replace = true;
        }
        if (auto problem = m_masters.save(p, f, replace)) {
            showProblem(this, *problem);
            return;
        }
        pg.code->setText(f.code);
        // Only the saved page's grid is refreshed.
        fillGrid(p);
        Prompt::current().show(StockMasters::savedMessage(p));
        // Focus moves to Clear so the next record can be started from the keyboard.
        m_clear->setFocus();
    });
}

void AdditinSectionScreen::remove()
{
    const MasterPage p = current();
    const QString code = page().code->text();
    // A blank code returns silently, without asking anything.
    if (code.trimmed().isEmpty())
        return;
    guarded([&] {
        // Refusals are checked before the question, so nobody is asked to confirm a delete that
        // cannot happen.
        if (auto problem = m_masters.deleteRefusal(p, code)) {
            showProblem(this, *problem);
            return;
        }
        const Problem q = StockMasters::deleteQuestion(p);
        if (!Prompt::current().ask(q.text, q.title))
            return;
        if (auto problem = m_masters.remove(p, code)) {
            showProblem(this, *problem);
            return;
        }
        fillGrid(p);
        // ClearAll after a delete also proposes a new code and resets the buttons.
        ClearAll();
        Prompt::current().show(
            Problem::information(QStringLiteral("Record Deleted"), QStringLiteral("Delete")));
    });
}

void AdditinSectionScreen::print()
{
    const MasterPage p = current();
    // If m_masters refuses to print this page, the refusal is shown and nothing is printed.
    if (auto refusal = m_masters.printRefusal(p)) {
        showProblem(this, *refusal);
        return;
    }
    // The printout is built from the page's layout, an empty second part and the page's query.
    PharmacyPrintout{StockMasters::printLayout(p), {}, m_masters.printQuery(p)}.show(this,
                                                                                     session());
}

void AdditinSectionScreen::copyMakers()
{
    bool ok = false;
    // The code is typed masked and starts prefilled; cancelling the dialog does nothing.
    const QString typed =
        QInputDialog::getText(this, QStringLiteral("Code"), QStringLiteral("Enter code please."),
                              QLineEdit::Password, QStringLiteral("000"), &ok);
    if (!ok)
        return;
    guarded([&] {
        std::optional<Problem> failure;
        // A false result with no failure set returns silently.
        if (!m_masters.copyMakersToSuppliers(typed, &failure)) {
            if (failure)
                showProblem(this, *failure);
            return;
        }
        // The copy changes suppliers, so only the supplier grid is refreshed.
        fillGrid(MasterPage::Supplier);
        Prompt::current().show(
            Problem::information(QStringLiteral("Record shifted."), QStringLiteral("Shifting")));
    });
}

} // namespace wdx
