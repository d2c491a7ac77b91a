/*
 * Screen for entering a consumption note at an issue point. Each line typed in the entry row goes
 * through ConsumptionDesk::putLine into the working lines, and the grid is then redrawn from them,
 * so the grid shows what is stored. Save builds a note from the grid rows and hands it to the
 * desk. m_editing holds the sno of the line being reworked (0 for a new line). Once a save
 * succeeds, the Save button stays disabled, which also blocks item entry, until ClearAll runs.
 */
#include "ConsumptionScreen.h"

#include "Clock.h"
#include "DocumentCommands.h"
#include "LinesGrid.h"
#include "Prompt.h"
#include "Routines.h"
#include "SearchPanel.h"
#include "Session.h"
#include "StockLookups.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

namespace wdx {

namespace {
// Rights section checked for the RD flag by canSave.
constexpr int kOtherSection = 12;
} // namespace

ConsumptionScreen::ConsumptionScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_desk(db, session)
{
    setObjectName(QStringLiteral("StockConsumption"));
    setWindowTitle(QStringLiteral("Stock Consumption"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: #1f3a5f;"));
    top->addWidget(title);
    top->addStretch();
    top->addWidget(new QLabel(
        QLocale::c().toString(Clock::today(), QStringLiteral("MMM dd,yyyy")), this));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    top->addWidget(m_status);
    root->addLayout(top);

    auto edit = [this](const QString& name, int width = 0) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (width)
            e->setMaximumWidth(width);
        return e;
    };
    auto* head = new QGridLayout;
    m_point = nullptr;
    // If building the point list fails, an empty combo takes its place so m_point is never null;
    // point() then reads 0, which save refuses.
    guarded([&] { m_point = pointList(this, db); });
    if (!m_point)
        m_point = new QComboBox(this);
    m_number = edit(QStringLiteral("txtCSNo"), 100);
    m_date = edit(QStringLiteral("txtDate"), 120);
    m_number->setReadOnly(true);
    m_date->setReadOnly(true);
    head->addWidget(new QLabel(QStringLiteral("Point Name:"), this), 0, 0);
    head->addWidget(m_point, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("CNS #"), this), 0, 2);
    head->addWidget(m_number, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Date:"), this), 0, 4);
    head->addWidget(m_date, 0, 5);
    head->setColumnStretch(6, 1);
    root->addLayout(head);

    auto* entry = new QGridLayout;
    m_sno = edit(QStringLiteral("txtSno"), 50);
    m_code = edit(QStringLiteral("txtCode"), 100);
    m_code->setToolTip(QStringLiteral("Edit Item  Ctl+F,  Delete Item  Ctl+Del"));
    m_name = edit(QStringLiteral("txtName"));
    m_batch = edit(QStringLiteral("txtBatch"), 120);
    m_qty = edit(QStringLiteral("txtQty"), 80);
    m_units = edit(QStringLiteral("txtUnits"), 80);
    m_name->setReadOnly(true);
    // Up to 7 digits with no sign, so a field is empty or a non-negative number. An empty field
    // reads as 0.
    for (QLineEdit* e : {m_qty, m_units})
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,7}")), e));
    const QStringList captions{"S.No", "Code", "Name", "Batch", "Qty", "Units"};
    const QList<QLineEdit*> fields{m_sno, m_code, m_name, m_batch, m_qty, m_units};
    for (int i = 0; i < fields.size(); ++i) {
        entry->addWidget(new QLabel(captions.at(i), this), 0, i);
        entry->addWidget(fields.at(i), 1, i);
    }
    root->addLayout(entry);

    m_grid = new LinesGrid(QStringLiteral("grdLines"),
                           {"S.No", "Code", "Item Name", "Batch", "Qty", "Units", "CSNo"},
                           {"sno", "code", "Name", "Batch", "Qty", "Units", "CSNo"}, this);
    m_grid->setToolTip(
        QStringLiteral("Edit Item (Double Click), Delete Item (Select Item and Delete)"));
    m_grid->watchCodeField(m_code);
    m_items = new SearchPanel(
        QStringLiteral("ItemSearch"),
        {"Code", "Name", "Retail", "Cost", "Stax", "QtyUnits", "Pack", "Location"},
        {"Code", "Name", "Retail", "Cost", "Stax", "QtyUnits", "Pack", "Location"},
        [this, &db](const QString& text) {
            // The search runs against the point chosen at the time of the search, not at the time
            // of construction.
            return stocklookup::pointItemsInUnits(db, text, point());
        },
        this);
    m_items->setGenericSearch(
        [this, &db](const QString& code) {
            return stocklookup::sameGenericAtPoint(db, code, point());
        },
        true);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_grid, 3);
    middle->addWidget(m_items, 2);
    root->addLayout(middle, 1);
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("Total Items:"), this));
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    totals->addWidget(m_count);
    root->addLayout(totals);

    const DocumentCommands commands = documentCommands(this, {}, QStringLiteral("&Exit "));
    m_save = commands.save;
    // A note is not printed: F4 saves as F5 does.
    commands.print->hide();
    commands.print->setEnabled(false);
    root->addLayout(commands.row);
    m_bar = new QStatusBar(this);
    m_bar->setSizeGripEnabled(false);
    root->addWidget(m_bar);

    // Wrapped in a lambda because save returns a bool that the button does not use.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(commands.clear, &QPushButton::clicked, this, &ConsumptionScreen::ClearAll);
    connect(commands.restore, &QPushButton::clicked, this, &ConsumptionScreen::restoreUnsaved);
    connect(commands.exit, &QPushButton::clicked, this, &Screen::closeScreen);
    // activated fires only on a user's choice, so setting the point in code does not move focus.
    connect(m_point, qOverload<int>(&QComboBox::activated), m_code, [this] { m_code->setFocus(); });
    // Enter walks the entry row: code looks the item up, batch goes to packs, packs go to units,
    // and units add the line.
    connect(m_code, &QLineEdit::returnPressed, this, &ConsumptionScreen::lookUpItem);
    connect(m_batch, &QLineEdit::returnPressed, m_qty, [this] { m_qty->setFocus(); });
    connect(m_qty, &QLineEdit::returnPressed, m_units, [this] { m_units->setFocus(); });
    connect(m_units, &QLineEdit::returnPressed, this, [this] { addLine(); });
    // Enter in S.No reopens that line for editing.
    connect(m_sno, &QLineEdit::returnPressed, this, [this] { editLine(m_sno->text().toInt()); });
    connect(m_grid, &LinesGrid::editRequested, this, &ConsumptionScreen::editLine);
    connect(m_grid, &LinesGrid::deleteRequested, this, [this](int sno, bool fromCode) {
        removeLine(sno, fromCode
                            ? QStringLiteral("Do you want to delete this item from the invoice?")
                            : QStringLiteral("Do you want to delete this item?"));
    });
    connect(m_items, &SearchPanel::picked, this, &ConsumptionScreen::takeItem);
    connect(m_items, &SearchPanel::editRequested, this,
            [this](const QString& code) { editLine(m_grid->lineOfCode(code)); });
    connect(m_items, &SearchPanel::deleteRequested, this, [this](const QString& code) {
        removeLine(m_grid->lineOfCode(code),
                   QStringLiteral("Do you want to delete this item from the Purchase?"));
    });
    bindDocumentKeys(this, commands, [] {});
    // F4 does nothing once Save is disabled, for example after the note is saved.
    auto* f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(f4, &QShortcut::activated, this, [this] {
        if (m_save->isEnabled())
            save();
    });
    // Runs last, so every widget it fills already exists.
    ClearAll();
}

bool ConsumptionScreen::canSave() const
{
    return session().Rights.has(kOtherSection, Flag::RD);
}

int ConsumptionScreen::point() const
{
    // With no point selected, currentData is invalid and this reads 0.
    return m_point->currentData().toInt();
}

void ConsumptionScreen::setPoint(int point)
{
    selectPoint(m_point, point);
}

void ConsumptionScreen::ClearAll()
{
    // Every line edit is cleared, including the number and date, which are filled again just
    // below.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->clear();
    guarded([&] {
        // The proposed number is only shown; the saved note gets its number from the insert. If
        // reading it fails, the field stays blank.
        m_number->setText(
            QString::number(NextNumber(db(), QStringLiteral("ConsM"), QStringLiteral("CSNo"))));
    });
    m_date->setText(QLocale::c().toString(Clock::today(), QStringLiteral("dd-MMM-yyyy")));
    m_grid->setLines({});
    m_count->setText(QStringLiteral("0"));
    showBatches({});
    m_editing = 0;
    m_saved = 0;
    // Re-enables entry after a save, but only for users with the right.
    m_save->setEnabled(canSave());
    showSavedMark(m_status, false);
}

void ConsumptionScreen::lookUpItem()
{
    // After a save, Save stays disabled and no further items are looked up.
    if (!m_save->isEnabled() || m_code->text().trimmed().isEmpty())
        return;
    guarded([&] {
        QVariantMap chosen;
        // An item that is found but with no row chosen does nothing.
        if (!m_items->lookUp(m_code->text(), chosen))
            showProblem(this,
                        Problem::critical(QStringLiteral("Item Not found. Please add the item in "
                                                         "StockIssued card first."),
                                          QStringLiteral("New Item"), QStringLiteral("txtCode")));
        else if (!chosen.isEmpty())
            takeItem(chosen);
    });
}

void ConsumptionScreen::takeItem(const QVariantMap& row)
{
    guarded([&] {
        const QString code = row.value(QStringLiteral("Code")).toString();
        m_code->setText(code);
        m_name->setText(row.value(QStringLiteral("Name")).toString());
        // The batch is proposed from the point chosen now, and the panels below show every batch
        // with stock there.
        m_batch->setText(m_desk.proposedBatch(code, point()));
        showBatches(code);
        m_batch->setFocus();
    });
}

void ConsumptionScreen::showBatches(const QString& code)
{
    // One status bar panel per batch with stock at the chosen point.
    for (QLabel* old : m_bar->findChildren<QLabel*>())
        delete old;
    if (code.isEmpty())
        return;
    for (const QString& panel :
         stocklookup::batchPanels(stocklookup::pointBatches(db(), code, point()), true))
        m_bar->addWidget(new QLabel(panel, m_bar));
}

ConsumptionNote ConsumptionScreen::note() const
{
    ConsumptionNote n;
    n.point = point();
    // The date is always today's, not the text in txtDate.
    n.date = Clock::today();
    for (const QVariantMap& row : m_grid->lines())
        n.lines.append(
            {row.value(QStringLiteral("sno")).toInt(), row.value(QStringLiteral("code")).toString(),
             row.value(QStringLiteral("Name")).toString(),
             row.value(QStringLiteral("Batch")).toString(),
             row.value(QStringLiteral("Qty")).toInt(), row.value(QStringLiteral("Units")).toInt()});
    return n;
}

bool ConsumptionScreen::addLine()
{
    if (!m_save->isEnabled())
        return false;
    ConsumptionLine l;
    // An edited line keeps its sno; a new one follows the grid, so with 3 lines it gets 4.
    l.sno = m_editing ? m_editing : int(m_grid->lines().size()) + 1;
    l.code = m_code->text().trimmed();
    l.name = m_name->text();
    l.batch = m_batch->text().trimmed();
    l.qty = m_qty->text().toInt();
    l.units = m_units->text().toInt();
    bool ok = false;
    guarded([&] {
        // The grid's current lines are passed so the desk can refuse a duplicate code and batch.
        if (const auto p =
                m_desk.putLine(l, note().lines, point(), m_number->text().toLongLong())) {
            showProblem(this, *p);
            return;
        }
        ok = true;
    });
    // On a refused line the entry fields keep what was typed so it can be corrected.
    if (!ok)
        return false;
    m_editing = 0;
    for (QLineEdit* e : {m_sno, m_code, m_name, m_batch, m_qty, m_units})
        e->clear();
    showBatches({});
    showLines();
    m_code->setFocus();
    return true;
}

void ConsumptionScreen::showLines()
{
    // The grid and item count are redrawn from the stored working lines, not from the entry
    // fields.
    guarded([&] { showWorkingLines(m_grid, m_count, m_desk.working()); });
}

void ConsumptionScreen::editLine(int sno)
{
    // m_editing is set only when the line was found and reopened; the next addLine then replaces
    // that sno.
    if (reopenLine(m_grid, sno, m_sno,
                   {
                       {m_code, QStringLiteral("code")},
                       {m_name, QStringLiteral("Name")},
                       {m_batch, QStringLiteral("Batch")},
                       {m_qty, QStringLiteral("Qty")},
                       {m_units, QStringLiteral("Units")},
                   },
                   m_qty))
        m_editing = sno;
}

void ConsumptionScreen::removeLine(int sno, const QString& question)
{
    bool removed = false;
    guarded([&] { removed = removeWorkingLine(m_desk.working(), sno, question); });
    if (removed)
        showLines();
}

void ConsumptionScreen::restoreUnsaved()
{
    // Asks first only when the status reads "N" and the grid holds lines; declining keeps the
    // current note.
    if (m_status->text() == QStringLiteral("N") && !m_grid->lines().isEmpty() &&
        !Prompt::current().ask(QStringLiteral("The current Record is not saved. Do you want to "
                                              "load unsaved Purchase?"),
                               QStringLiteral("Not Saved"), true))
        return;
    // The lines themselves come back through showLines from the working lines; the restored note
    // only supplies the point.
    ClearAll();
    guarded([&] {
        const ConsumptionNote n = m_desk.restore();
        if (n.lines.isEmpty()) {
            showProblem(this, Problem::critical(QStringLiteral("Record does not exist"),
                                                QStringLiteral("Record?")));
            return;
        }
        setPoint(n.point);
        showSavedMark(m_status, true);
    });
    // Runs even when restoring failed, so the grid then shows whatever working lines exist.
    showLines();
}

bool ConsumptionScreen::save()
{
    // The right is checked again because save is also reached by F5 and F4, not only the button.
    if (!canSave()) {
        showProblem(this, Problem::permissionDenied());
        return false;
    }
    const ConsumptionNote n = note();
    if (n.lines.isEmpty())
        return false;
    // Checked here as well as in the desk so the user hears of it before being asked to confirm.
    if (n.point == 0) {
        showProblem(this,
                    Problem::critical(QStringLiteral("Enter IssuePoints Code Please"),
                                      QStringLiteral("IssuePoints"), QStringLiteral("cmbPoint")));
        return false;
    }
    if (!Prompt::current().ask(QStringLiteral("Do you want to save these records?"),
                               QStringLiteral("Accounts"), false))
        return false;
    const SaveResult r = m_desk.save(n);
    if (r.problem) {
        showProblem(this, *r.problem);
        return false;
    }
    m_saved = r.number;
    // Shows the number actually given by the insert, which can differ from the proposed one.
    m_number->setText(QString::number(r.number));
    // Disabling Save keeps the same note from being saved twice and locks entry until ClearAll.
    m_save->setEnabled(false);
    showSavedMark(m_status, false);
    return true;
}

} // namespace wdx
