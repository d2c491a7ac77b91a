/*
 * Builds and drives the stock issue note and the issue-returned note, with one class serving both
 * through m_kind. The constructor lays out a point, number and date header, a line entry row, a
 * LinesGrid beside an item SearchPanel, a totals row, command buttons and a status bar. It then
 * wires Enter keys, grid and search signals and a scan filter to the entry steps. An item reaches
 * the entry fields by code lookup, search pick or barcode scan through takeItem. addLine hands
 * each line to IssueDesk, which keeps the working lines that showLines redraws, and save validates
 * the note and has IssueDesk store it.
 */
#include "IssueScreen.h"

#include "Clock.h"
#include "Database.h"
#include "DocumentCommands.h"
#include "LinesGrid.h"
#include "Prompt.h"
#include "Routines.h"
#include "ScanDetector.h"
#include "SearchPanel.h"
#include "Session.h"
#include "StockDocumentPrint.h"
#include "StockLookups.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QStatusBar>
#include <QVBoxLayout>

namespace wdx {

namespace {
// Rights section that canSave checks for both note kinds; only the flag differs between them.
constexpr int kStockSection = 7;
} // namespace

IssueScreen::IssueScreen(Database& db, Session& session, IssueKind kind, QWidget* parent)
    : Screen(db, session, parent), m_kind(kind), m_desk(db, session, kind)
{
    // Only this flag decides names, captions, search columns, lookups and number tables for the
    // two kinds.
    const bool issue = kind == IssueKind::Issue;
    setObjectName(issue ? QStringLiteral("StockIssue") : QStringLiteral("IssueReturned"));
    setWindowTitle(issue ? QStringLiteral("STOCK ISSUE") : QStringLiteral("ISSUE RETURNED"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: #1f3a5f;"));
    top->addWidget(title);
    top->addStretch();
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    top->addWidget(m_status);
    root->addLayout(top);

    // A width of 0 leaves the box's maximum width unlimited.
    auto edit = [this](const QString& name, int width = 0) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (width)
            e->setMaximumWidth(width);
        return e;
    };
    auto* head = new QGridLayout;
    m_point = nullptr;
    // If building the point list inside guarded leaves m_point null, an empty combo box stands in,
    // so point() and setPoint always have a widget. On an empty box point() yields 0, which save
    // refuses.
    guarded([&] { m_point = pointList(this, db); });
    if (!m_point)
        m_point = new QComboBox(this);
    m_number = edit(QStringLiteral("txtIssNo"), 100);
    m_date = edit(QStringLiteral("txtDate"), 120);
    // Number and date are filled by ClearAll and save, never typed.
    m_number->setReadOnly(true);
    m_date->setReadOnly(true);
    head->addWidget(
        new QLabel(issue ? QStringLiteral("Issued To:") : QStringLiteral("Returned From :"), this),
        0, 0);
    head->addWidget(m_point, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Issue #"), this), 0, 2);
    head->addWidget(m_number, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Date:"), this), 0, 4);
    head->addWidget(m_date, 0, 5);
    head->setColumnStretch(6, 1);
    root->addLayout(head);

    auto* entry = new QGridLayout;
    m_sno = edit(QStringLiteral("txtSno"), 50);
    m_code = edit(QStringLiteral("txtCode"), 100);
    m_name = edit(QStringLiteral("txtName"));
    m_batch = edit(QStringLiteral("txtBatch"), 120);
    m_qty = edit(QStringLiteral("txtQty"), 80);
    m_name->setReadOnly(true);
    // Only up to seven digits are accepted, and an empty box is allowed; addLine's toInt then
    // reads an empty quantity as 0.
    m_qty->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,7}")), m_qty));
    const QStringList captions{"S.No", "Code", "Name", "Batch", "Qty"};
    const QList<QLineEdit*> fields{m_sno, m_code, m_name, m_batch, m_qty};
    // Captions and fields pair by index: labels go on row 0 and boxes on row 1, with the retail
    // and quantity hints under Code and Name on row 2.
    for (int i = 0; i < fields.size(); ++i) {
        entry->addWidget(new QLabel(captions.at(i), this), 0, i);
        entry->addWidget(fields.at(i), 1, i);
    }
    m_retailInfo = new QLabel(this);
    m_retailInfo->setObjectName(QStringLiteral("lblRetail"));
    m_qtyInfo = new QLabel(this);
    m_qtyInfo->setObjectName(QStringLiteral("lblQty"));
    entry->addWidget(m_retailInfo, 2, 1);
    entry->addWidget(m_qtyInfo, 2, 2);
    root->addLayout(entry);

    // The second list holds the row keys that note() and editLine read back, so "sno" and "code"
    // stay lower case while the others are capitalised.
    m_grid =
        new LinesGrid(QStringLiteral("grdLines"), {"S.No", "Code", "Item Name", "Batch", "Qty"},
                      {"sno", "code", "Name", "Batch", "Qty"}, this);
    m_grid->watchCodeField(m_code);
    // Issues search store items with their prices, and returns search the chosen point's items
    // with Units. The search lambda reads m_kind and point() on each call, so changing the point
    // changes what later searches return.
    m_items = new SearchPanel(
        QStringLiteral("ItemSearch"),
        issue ? QStringList{"Code", "Name", "Retail", "Cdisc", "Cost", "TP", "Stax", "Qty"}
              : QStringList{"Code", "Name", "Retail", "Qty", "Units"},
        issue ? QStringList{"Code", "Name", "Retail", "CDisc", "Cost", "TP", "Stax", "Qty"}
              : QStringList{"Code", "Name", "Retail", "Qty", "Units"},
        [this, &db](const QString& text) {
            return m_kind == IssueKind::Issue ? stocklookup::storeItems(db, text)
                                              : stocklookup::pointItems(db, text, point());
        },
        this);
    // Adds a search for other items of the same generic as a code, through
    // stocklookup::sameGeneric.
    m_items->setGenericSearch(
        [&db](const QString& code) { return stocklookup::sameGeneric(db, code); }, true);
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

    const DocumentCommands commands = documentCommands(this);
    m_save = commands.save;
    m_print = commands.print;
    QPushButton* clear = commands.clear;
    QPushButton* restore = commands.restore;
    QPushButton* exit = commands.exit;
    root->addLayout(commands.row);
    m_bar = new QStatusBar(this);
    m_bar->setSizeGripEnabled(false);
    root->addWidget(m_bar);

    // Print is enabled once here by rights, while the save button's state is reset on every
    // ClearAll.
    m_print->setEnabled(canPrint());
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // Print on a note that is not yet saved saves it first, and prints only if that save succeeds.
    // m_saved is nonzero only after a successful save.
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (m_saved || save())
            print();
    });
    connect(clear, &QPushButton::clicked, this, &IssueScreen::ClearAll);
    connect(restore, &QPushButton::clicked, this, &IssueScreen::restoreUnsaved);
    connect(exit, &QPushButton::clicked, this, &Screen::closeScreen);
    // Enter moves through the entry row: code looks the item up, batch jumps to quantity, and
    // quantity adds the line.
    connect(m_code, &QLineEdit::returnPressed, this, &IssueScreen::lookUpItem);
    connect(m_batch, &QLineEdit::returnPressed, m_qty, [this] { m_qty->setFocus(); });
    connect(m_qty, &QLineEdit::returnPressed, this, [this] { addLine(); });
    // A typed serial reopens that line; text that is not a number gives serial 0.
    connect(m_sno, &QLineEdit::returnPressed, this, [this] { editLine(m_sno->text().toInt()); });
    connect(m_grid, &LinesGrid::editRequested, this, &IssueScreen::editLine);
    // fromCode only picks the wording of the confirmation; both paths remove the same line.
    connect(m_grid, &LinesGrid::deleteRequested, this, [this](int sno, bool fromCode) {
        removeLine(sno, fromCode
                            ? QStringLiteral("Do you want to delete this item from the invoice?")
                            : QStringLiteral("Do you want to delete this item?"));
    });
    connect(m_items, &SearchPanel::picked, this, &IssueScreen::takeItem);
    // The search panel names items by code, so its edit and delete requests are mapped to the grid
    // line holding that code.
    connect(m_items, &SearchPanel::editRequested, this,
            [this](const QString& code) { editLine(m_grid->lineOfCode(code)); });
    connect(m_items, &SearchPanel::deleteRequested, this, [this](const QString& code) {
        removeLine(m_grid->lineOfCode(code),
                   QStringLiteral("Do you want to delete this item from the Purchase?"));
    });
    // The keyboard print only prints a note already saved and printable; unlike the button, it
    // never saves first.
    bindDocumentKeys(this, commands, [this] {
        if (m_saved && m_print->isEnabled())
            print();
    });
    // Installed last so it sees a scanner's Enter before the boxes' own Enter handling.
    new ScanFilter(
        {m_code, m_name, m_batch, m_qty}, [this](const QString& barcode) { scanned(barcode); },
        this);
    // Clearing at the end sets the first note number, the date and the save button's state.
    ClearAll();
}

bool IssueScreen::canSave() const
{
    // Issue notes need Flag::RC and return notes need Flag::RJ in kStockSection.
    return session().Rights.has(kStockSection, m_kind == IssueKind::Issue ? Flag::RC : Flag::RJ);
}

bool IssueScreen::canPrint() const
{
    return canSave();
}

int IssueScreen::point() const
{
    // The chosen item's data as an int; 0 when nothing is chosen or the data is empty.
    return m_point->currentData().toInt();
}

void IssueScreen::setPoint(int point)
{
    selectPoint(m_point, point);
}

void IssueScreen::markUnsaved(bool unsaved)
{
    showSavedMark(m_status, unsaved);
}

void IssueScreen::ClearAll()
{
    // findChildren searches recursively, so any QLineEdit inside the grid or the search panel is
    // emptied too.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->clear();
    // The next number is read from IssueM.IssNo for issues or IssRm.IRNo for returns. If that
    // fails inside guarded, the number box stays empty from the clearing above.
    guarded([&] {
        m_number->setText(QString::number(
            m_kind == IssueKind::Issue
                ? NextNumber(db(), QStringLiteral("IssueM"), QStringLiteral("IssNo"))
                : NextNumber(db(), QStringLiteral("IssRm"), QStringLiteral("IRNo"))));
    });
    // Shows today's date as day, abbreviated month and four-digit year.
    m_date->setText(Clock::today().toString(QStringLiteral("dd-MMM-yyyy")));
    m_grid->setLines({});
    m_count->setText(QStringLiteral("0"));
    m_retailInfo->clear();
    m_qtyInfo->clear();
    m_bar->clearMessage();
    // m_editing 0 makes the next addLine append a line, and m_saved 0 means no stored note, so the
    // keyboard print does nothing.
    m_editing = 0;
    m_saved = 0;
    // Save is enabled again by rights. save() disables it after success, which freezes entry until
    // the next clear.
    m_save->setEnabled(canSave());
    markUnsaved(false);
}

void IssueScreen::lookUpItem()
{
    // Lookups, scans and addLine all stop while save is disabled, that is after a save or without
    // the right.
    if (!m_save->isEnabled())
        return;
    const bool issue = m_kind == IssueKind::Issue;
    guarded([&] {
        QVariantMap chosen;
        // A false return means no such item, reported at txtCode. A true return with an empty map
        // takes nothing.
        if (!m_items->lookUp(m_code->text(), chosen))
            showProblem(this,
                        Problem::critical(
                            issue ? QStringLiteral("Item Not found. Please add the item in stock "
                                                   "card first.")
                                  : QStringLiteral("Item Not found. Please add the item in "
                                                   "StockIssued card first."),
                            QStringLiteral("New Item"), QStringLiteral("txtCode")));
        else if (!chosen.isEmpty())
            takeItem(chosen);
    });
}

void IssueScreen::scanned(const QString& barcode)
{
    if (!m_save->isEnabled())
        return;
    guarded([&] {
        // Issues look the barcode up in the store, and returns look it up among the current
        // point's items.
        const auto row = m_kind == IssueKind::Issue
                             ? stocklookup::scannedStoreItem(db(), barcode)
                             : stocklookup::scannedPointItem(db(), barcode, point());
        // An unknown barcode only shows a message; the entry fields keep what they had.
        if (!row)
            return Prompt::current().show(Problem::critical(
                stocklookup::unknownBarcodeText(barcode), QStringLiteral("Barcode")));
        takeItem(*row);
        // This overrides the batch focus that takeItem sets, so a scan goes straight to the
        // quantity.
        m_qty->setFocus();
    });
}

void IssueScreen::takeItem(const QVariantMap& row)
{
    const bool issue = m_kind == IssueKind::Issue;
    guarded([&] {
        const QString code = row.value(QStringLiteral("Code")).toString();
        m_code->setText(code);
        m_name->setText(row.value(QStringLiteral("Name")).toString());
        // Two decimals, so a retail of 12.5 shows as "Retail : 12.50".
        m_retailInfo->setText(
            QStringLiteral("Retail : %1")
                .arg(QString::number(row.value(QStringLiteral("Retail")).toDouble(), 'f', 2)));
        // Returns add Units in parentheses, so Qty 30 with Units 3 shows "Qty : 30 (3)".
        m_qtyInfo->setText(
            issue ? QStringLiteral("Qty : %1").arg(row.value(QStringLiteral("Qty")).toLongLong())
                  : QStringLiteral("Qty : %1 (%2)")
                        .arg(row.value(QStringLiteral("Qty")).toLongLong())
                        .arg(row.value(QStringLiteral("Units")).toLongLong()));
        const QList<stocklookup::BatchStock> batches =
            issue ? stocklookup::storeBatches(db(), code)
                  : stocklookup::pointBatches(db(), code, point());
        // The first batch listed is proposed; the box is empty when the item has no batch.
        m_batch->setText(batches.isEmpty() ? QString() : batches.first().batch);
        // One status bar panel per batch with stock.
        for (QLabel* old : m_bar->findChildren<QLabel*>())
            delete old;
        // The second argument is true only for return notes.
        for (const QString& panel : stocklookup::batchPanels(batches, !issue))
            m_bar->addWidget(new QLabel(panel, m_bar));
        m_batch->setFocus();
    });
}

// Built from the grid's rows, which showLines fills from IssueDesk's working lines, so the two
// agree only after showLines has run.
IssueNote IssueScreen::note() const
{
    IssueNote n;
    n.point = point();
    for (const QVariantMap& row : m_grid->lines())
        n.lines.append({row.value(QStringLiteral("sno")).toInt(),
                        row.value(QStringLiteral("code")).toString(),
                        row.value(QStringLiteral("Name")).toString(),
                        row.value(QStringLiteral("Batch")).toString(),
                        row.value(QStringLiteral("Qty")).toInt()});
    return n;
}

bool IssueScreen::addLine()
{
    if (!m_save->isEnabled())
        return false;
    IssueLine l;
    // A reopened line keeps its serial; a new line gets the count plus one, so with three lines it
    // becomes 4.
    l.sno = m_editing ? m_editing : int(m_grid->lines().size()) + 1;
    l.code = m_code->text().trimmed();
    l.name = m_name->text();
    l.batch = m_batch->text().trimmed();
    l.qty = m_qty->text().toInt();
    bool ok = false;
    guarded([&] {
        // putLine weighs the line against the note's current lines and the point. A returned
        // Problem is shown and the entry fields stay as typed for correction.
        if (const auto p = m_desk.putLine(l, note().lines, point())) {
            showProblem(this, *p);
            return;
        }
        // After each accepted line the working header records the point and the note number, under
        // IssNo or IRNo by kind.
        m_desk.working().setHeader(
            {{QStringLiteral("IssID"), point()},
             {m_kind == IssueKind::Issue ? QStringLiteral("IssNo") : QStringLiteral("IRNo"),
              m_number->text().toLongLong()}});
        ok = true;
    });
    if (!ok)
        return false;
    // Only after success does editing end and the entry row empty, the serial box included.
    m_editing = 0;
    for (QLineEdit* e : {m_sno, m_code, m_name, m_batch, m_qty})
        e->clear();
    m_retailInfo->clear();
    m_qtyInfo->clear();
    showLines();
    m_code->setFocus();
    return true;
}

void IssueScreen::showLines()
{
    guarded([&] { showWorkingLines(m_grid, m_count, m_desk.working()); });
}

void IssueScreen::editLine(int sno)
{
    // reopenLine copies the row's values into the boxes and focuses the quantity. m_editing is set
    // only when it reports success, so the next addLine replaces that line.
    if (reopenLine(m_grid, sno, m_sno,
                   {
                       {m_code, QStringLiteral("code")},
                       {m_name, QStringLiteral("Name")},
                       {m_batch, QStringLiteral("Batch")},
                       {m_qty, QStringLiteral("Qty")},
                   },
                   m_qty))
        m_editing = sno;
}

void IssueScreen::removeLine(int sno, const QString& question)
{
    bool removed = false;
    // removeWorkingLine asks the question first, and the grid is redrawn only when a line was
    // removed.
    guarded([&] { removed = removeWorkingLine(m_desk.working(), sno, question); });
    if (removed)
        showLines();
}

void IssueScreen::restoreUnsaved()
{
    // A replacing restore is confirmed only when the status reads "N" and the grid has lines;
    // declining keeps the current note untouched.
    if (m_status->text() == QStringLiteral("N") && !m_grid->lines().isEmpty() &&
        !Prompt::current().ask(QStringLiteral("The current Purch Return is not saved. Do you want "
                                              "to load unsaved Purchase?"),
                               QStringLiteral("Not Saved"), true))
        return;
    // The screen is cleared before restoring, and showLines runs even on failure so the grid
    // matches the working lines.
    ClearAll();
    guarded([&] {
        const IssueNote n = m_desk.restore();
        if (n.lines.isEmpty()) {
            showProblem(this, Problem::critical(QStringLiteral("Record does not exist"),
                                                QStringLiteral("Record?")));
            return;
        }
        // The restored point is selected and the note is marked unsaved, since nothing has been
        // stored yet.
        setPoint(n.point);
        markUnsaved(true);
    });
    showLines();
}

void IssueScreen::LoadPurchForIssue(qint64 card)
{
    ClearAll();
    guarded([&] {
        // The card's lines are loaded under the freshly proposed number. On a Problem, the cleared
        // screen stays with the Problem shown.
        if (const auto p = m_desk.loadPurchaseCard(card, m_number->text().toLongLong())) {
            showProblem(this, *p);
            return;
        }
        // The loaded note always goes to point 1.
        setPoint(1);
        markUnsaved(true);
    });
    showLines();
}

bool IssueScreen::save()
{
    // Checks run in order: rights, at least one line, a chosen point, then the user's
    // confirmation, and only then IssueDesk's save.
    if (!canSave()) {
        showProblem(this, Problem::permissionDenied());
        return false;
    }
    const IssueNote n = note();
    // An empty note fails without a message, so Print on an empty note does nothing.
    if (n.lines.isEmpty())
        return false;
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
    // The stored number replaces the proposed one in the number box and becomes the note print
    // uses.
    m_saved = r.number;
    m_number->setText(QString::number(r.number));
    // Save is disabled, so lookups, scans and new lines stop until the screen is cleared.
    m_save->setEnabled(false);
    markUnsaved(false);
    m_print->setFocus();
    return true;
}

void IssueScreen::print()
{
    // Print checks the right again, because the key binding reaches print without the button.
    if (!canPrint())
        return showProblem(this, Problem::permissionDenied());
    guarded([&] {
        // The printout is built for the saved number m_saved; when issuePrintout yields nothing,
        // nothing is shown.
        if (const auto p = issuePrintout(db(), m_kind, m_saved))
            p->show(this, session());
    });
}

} // namespace wdx
