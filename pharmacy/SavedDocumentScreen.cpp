/*
 * Builds the read-only screen that shows one saved purchase card, purchase return, stock issue,
 * consumption note or issue return, chosen by SavedKind. The constructor takes its texts from
 * look(), hides the supplier, balance, reference and total widgets for kinds that lack them, then
 * loads the latest saved number from lastSaved. showDocument fetches a document with viewSaved,
 * fills the header and the grid, and records its number in m_shown. The Up/Down filter and print()
 * both start from m_shown rather than from the number box, so print() does nothing until some
 * document has been shown.
 */
#include "SavedDocumentScreen.h"

#include "Prompt.h"
#include "Session.h"
#include "StockDocumentPrint.h"
#include "StockLookups.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wdx {

namespace {

// Rights section that canPrint checks together with the kind's print flag.
constexpr int kStockSection = 7;

// Per-kind texts: Qt object name, window title, heading, label beside the number box, and grid
// column captions; the number of captions sets the grid's column count.
struct Look {
    QString objectName, windowTitle, heading, numberLabel;
    QStringList captions;
};

// IssueReturn breaks out of the switch to the return below it, which also serves any value not
// listed, so every path returns a Look.
Look look(SavedKind kind)
{
    switch (kind) {
    case SavedKind::Purchase:
        return {"PurchaseView",
                "Purchase View",
                "PURCHASE VIEW",
                "Card No:",
                {"S.No", "Code", "Item Name", "Batch", "Retail", "CDisc", "TP", "Qty", "Bonus",
                 "S.Tax", "Disc", "Net Amount"}};
    case SavedKind::PurchaseReturn:
        return {"PurchaseReturnView",
                "Purchase Return  View",
                "PURCHASE RETURN VIEW",
                "Card No:",
                {"S.No", "Code", "Item Name", "Batch", "TP", "Qty", "Bonus", "S.Tax", "Disc",
                 "Net Amount"}};
    case SavedKind::Issue:
        return {"StockIssueView",
                "Stock Issue View",
                "STOCK ISSUE VIEW",
                "Issue No:",
                {"S.No", "Code", "Item Name", "Batch", "Qty"}};
    case SavedKind::Consumption:
        return {"StockConsumptionView",
                "Stock Consumed View",
                "CONSUMED VIEW",
                "Issue No:",
                {"S.No", "Code", "Item Name", "Batch", "Qty", "Units"}};
    case SavedKind::IssueReturn:
        break;
    }
    return {"IssueReturnView",
            "Issue Return View",
            "ISSUE RETURN VIEW",
            "Issue No:",
            {"S.No", "Code", "Item Name", "Batch", "Qty"}};
}

// Purchase and purchase return are the card kinds: only they show the supplier code, current
// balance and money total, and they label the party "Supplier:" instead of "Point Name:".
bool isCard(SavedKind kind)
{
    return kind == SavedKind::Purchase || kind == SavedKind::PurchaseReturn;
}

} // namespace

SavedDocumentScreen::SavedDocumentScreen(Database& db, Session& session, SavedKind kind,
                                         QWidget* parent)
    : Screen(db, session, parent), m_kind(kind)
{
    const Look l = look(kind);
    setObjectName(l.objectName);
    setWindowTitle(l.windowTitle);
    auto* root = new QVBoxLayout(this);
    auto* title = new QLabel(l.heading, this);
    title->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: #1f3a5f;"));
    root->addWidget(title);

    // Helper that makes a named line edit of a maximum width; it is read only unless told
    // otherwise, and only the number box is told otherwise.
    auto edit = [this](const QString& name, int width, bool readOnly = true) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaximumWidth(width);
        e->setReadOnly(readOnly);
        return e;
    };
    m_number = edit(QStringLiteral("txtNumber"), 100, false);
    // Up to nine digits, possibly none; empty text converts with toLongLong to 0, which
    // showDocument is asked for like any other number.
    m_number->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), m_number));
    m_party = edit(QStringLiteral("txtParty"), 80);
    m_partyName = edit(QStringLiteral("txtPartyName"), 320);
    m_balance = edit(QStringLiteral("txtBalance"), 120);
    m_date = edit(QStringLiteral("txtDate"), 120);
    m_ref = edit(QStringLiteral("txtRef"), 120);
    auto* head = new QGridLayout;
    const bool card = isCard(kind);
    head->addWidget(new QLabel(l.numberLabel, this), 0, 0);
    head->addWidget(m_number, 0, 1);
    head->addWidget(
        new QLabel(card ? QStringLiteral("Supplier:") : QStringLiteral("Point Name:"), this), 0, 2);
    head->addWidget(m_party, 0, 3);
    head->addWidget(m_partyName, 0, 4);
    head->addWidget(new QLabel(QStringLiteral("Date:"), this), 1, 0);
    head->addWidget(m_date, 1, 1);
    auto* balanceLabel = new QLabel(QStringLiteral("Current Balance:"), this);
    head->addWidget(balanceLabel, 1, 2);
    head->addWidget(m_balance, 1, 3);
    auto* refLabel = new QLabel(QStringLiteral("Ref.No."), this);
    head->addWidget(refLabel, 1, 4);
    head->addWidget(m_ref, 1, 5);
    head->setColumnStretch(6, 1);
    // The balance and the supplier code need a card kind; the reference number is shown only for
    // purchases.
    balanceLabel->setVisible(card);
    m_balance->setVisible(card);
    refLabel->setVisible(kind == SavedKind::Purchase);
    m_ref->setVisible(kind == SavedKind::Purchase);
    m_party->setVisible(card);
    root->addLayout(head);

    // Columns come from the captions; column 2 (Item Name) stretches to take spare width, and
    // lines cannot be edited and are selected as whole rows.
    m_grid = new QTableWidget(0, int(l.captions.size()), this);
    m_grid->setObjectName(QStringLiteral("grdLines"));
    m_grid->setHorizontalHeaderLabels(l.captions);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    root->addWidget(m_grid, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Total Items : "), this));
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    bottom->addWidget(m_count);
    bottom->addStretch();
    auto* totalLabel = new QLabel(QStringLiteral("Total :   (Rs)"), this);
    m_total = new QLabel(QStringLiteral("0.00"), this);
    m_total->setObjectName(QStringLiteral("lblTotal"));
    totalLabel->setVisible(card);
    m_total->setVisible(card);
    bottom->addWidget(totalLabel);
    bottom->addWidget(m_total);
    bottom->addSpacing(24);
    // The consumed view has no visible print button and its close button names F8; canPrint is
    // also false for it, so the print key does nothing there.
    const bool consumed = kind == SavedKind::Consumption;
    m_print = new QPushButton(QStringLiteral("&Print"), this);
    auto* close =
        new QPushButton(consumed ? QStringLiteral("&Exit  (F8)") : QStringLiteral("&Close"), this);
    m_print->setVisible(!consumed);
    bottom->addWidget(m_print);
    bottom->addWidget(close);
    root->addLayout(bottom);

    m_print->setEnabled(canPrint());
    // The return card's number is chosen only by those who may print it.
    if (kind == SavedKind::PurchaseReturn)
        m_number->setEnabled(canPrint());
    connect(m_print, &QPushButton::clicked, this, &SavedDocumentScreen::print);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    // Enter loads the typed number; an unknown number leaves the screen as it was because
    // showDocument returns false before touching any widget.
    connect(m_number, &QLineEdit::returnPressed, this,
            [this] { showDocument(m_number->text().toLongLong()); });
    // For purchase returns every edit reloads at once, so typing 1 then 2 tries document 1 and
    // then 12; numbers that do not exist are skipped silently.
    if (kind == SavedKind::PurchaseReturn)
        connect(m_number, &QLineEdit::textEdited, this,
                [this](const QString& text) { showDocument(text.toLongLong()); });
    m_number->installEventFilter(this);
    // F6 on the purchase-return view, F4 elsewhere; the key prints only while the button is
    // enabled, so it follows the same rights as the button.
    auto* printKey = new QShortcut(
        QKeySequence(kind == SavedKind::PurchaseReturn ? Qt::Key_F6 : Qt::Key_F4), this);
    connect(printKey, &QShortcut::activated, this, [this] {
        if (m_print->isEnabled())
            print();
    });
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_F8), this);
    connect(closeKey, &QShortcut::activated, this, &Screen::closeScreen);

    guarded([&] {
        // The consumed view opens on point 1 and its latest note, if it has one.
        if (consumed)
            for (const auto& [id, name] : stocklookup::issuePoints(db))
                if (id == 1) {
                    m_party->setText(QString::number(id));
                    m_partyName->setText(name);
                }
        // lastSaved gets the point 1 for the consumed view and 0 otherwise; when it returns 0 the
        // box shows 0 and no document is loaded.
        const qint64 last = lastSaved(db, kind, consumed ? 1 : 0);
        m_number->setText(QString::number(last));
        if (last)
            showDocument(last);
    });
}

// Consumption is never printable. Issue needs RC, issue return RJ, and both purchase kinds RRPt,
// each in the section kStockSection of the session's rights.
bool SavedDocumentScreen::canPrint() const
{
    if (m_kind == SavedKind::Consumption)
        return false;
    const Flag flag = m_kind == SavedKind::Issue         ? Flag::RC
                      : m_kind == SavedKind::IssueReturn ? Flag::RJ
                                                         : Flag::RRPt;
    return session().Rights.has(kStockSection, flag);
}

// If guarded reports a failure or viewSaved finds nothing, this returns false before any widget
// changes, so the previous document and m_shown stay as they were.
bool SavedDocumentScreen::showDocument(qint64 number)
{
    std::optional<SavedDocument> d;
    if (!guarded([&] { d = viewSaved(db(), m_kind, number); }) || !d)
        return false;
    m_shown = number;
    // The box is rewritten only when its value differs: typed "012" already means 12 and is left
    // as typed, while after Up or Down the box is corrected to the new number.
    if (m_number->text().toLongLong() != number)
        m_number->setText(QString::number(number));
    m_party->setText(QString::number(d->party));
    m_partyName->setText(d->partyName);
    m_balance->setText(QString::number(d->partyBalance));
    m_date->setText(d->date.toString(QStringLiteral("dd-MMM-yyyy")));
    m_ref->setText(d->refNo);
    // Cells are filled by position, column c taking the value under keys[c], so the keys must line
    // up with the captions from look().
    const QStringList keys = savedLineKeys(m_kind);
    m_grid->setRowCount(int(d->lines.size()));
    for (int r = 0; r < d->lines.size(); ++r)
        for (int c = 0; c < keys.size(); ++c) {
            const QVariant v = d->lines.at(r).value(keys.at(c));
            // Double values show with two decimals, for example 12.5 as "12.50"; other types use
            // QVariant's string form.
            auto* item = new QTableWidgetItem(v.typeId() == QMetaType::Double
                                                  ? QString::number(v.toDouble(), 'f', 2)
                                                  : v.toString());
            // Columns 1 to 3 (Code, Item Name, Batch in every kind) stay left-aligned; S.No,
            // quantities and amounts align right.
            if (c != 1 && c != 2 && c != 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    m_grid->resizeColumnsToContents();
    m_count->setText(QString::number(d->lines.size()));
    // Written for every kind, but the total is visible only for cards.
    m_total->setText(QString::number(d->total, 'f', 2));
    return true;
}

// Up asks neighbourSaved for the saved number after m_shown (direction 1), Down for the one before
// (-1); a 0 result leaves the screen unchanged. The key is consumed either way, so the line edit
// never sees it.
bool SavedDocumentScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_number && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            guarded([&] {
                const qint64 next =
                    neighbourSaved(db(), m_kind, m_shown, key == Qt::Key_Up ? 1 : -1);
                if (next)
                    showDocument(next);
            });
            return true;
        }
    }
    return Screen::eventFilter(watched, event);
}

// Rights are checked again, so a call from outside the button or shortcut obeys them too. The
// printout is built for m_shown, not for the box text, so a typed number that was never loaded is
// not printed.
void SavedDocumentScreen::print()
{
    if (!canPrint())
        return showProblem(this, Problem::permissionDenied());
    if (!m_shown)
        return;
    guarded([&] {
        std::optional<PharmacyPrintout> p;
        switch (m_kind) {
        case SavedKind::Purchase:
            p = purchasePrintout(db(), PurchaseKind::Purchase, m_shown);
            break;
        case SavedKind::PurchaseReturn:
            p = purchasePrintout(db(), PurchaseKind::Return, m_shown);
            break;
        case SavedKind::Issue:
            p = issuePrintout(db(), IssueKind::Issue, m_shown);
            break;
        case SavedKind::IssueReturn:
            p = issuePrintout(db(), IssueKind::Return, m_shown);
            break;
        // Consumption has no printout; p stays empty and nothing is shown.
        case SavedKind::Consumption:
            break;
        }
        if (p)
            p->show(this, session());
    });
}

} // namespace wdx
