/*
 * A Qt screen around a RegistrationDesk. It places the shared RegistrationForm beside a fee grid,
 * the account details of the PR number, receipt-size choice, hidden history tabs and a row of
 * commands. Each command runs inside guarded, asks the desk to act, then redraws from the desk's
 * state through showFields, refreshFees, refreshDetails and applyState. While the screen itself
 * changes widgets, it sets m_filling so their change signals do not call back into the desk. A
 * one-second timer keeps the date and time current until a saved record is loaded.
 */
#include "RegistrationScreen.h"

#include "Clock.h"
#include "Format.h"
#include "PatientSearchScreen.h"
#include "Prompt.h"
#include "ReceptionPrint.h"
#include "RegistrationForm.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace wdx {

namespace {

// The discount column takes digits only.
class DiscountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        auto* e = new QLineEdit(parent);
        ApplyKeyFilter(e, KeyFilter::Digits);
        return e;
    }
};

// Column order of the fee grid, matching the header labels. Only ColDisc can ever be made
// editable.
enum FeeColumn { ColTitle, ColPrice, ColDisc, ColNet };

} // namespace

// Order matters. build() creates every widget the initial state touches. The timer starts before
// the first registration is prepared.
RegistrationScreen::RegistrationScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_desk(db, session)
{
    setWindowTitle(QStringLiteral("Registration Form"));
    setObjectName(QStringLiteral("Reception"));
    build();
    applyFormBehaviour(this);
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &RegistrationScreen::tick);
    m_clock->start();
    // Starts the same way as the Clear command: a fresh registration, its default fee lines (mode
    // 0), then pricing of the selected consultant.
    guarded([&] {
        ClearAll();
        LoadAccount(0);
        chooseConsultant();
        const int size = receiptSize(this->db());
        // A stored size of 1 checks "Normal Size" and any other non-zero value checks the small
        // size. 0 leaves both unchecked, and the receipt then prints as normal because m_small is
        // not checked.
        if (size == 1)
            m_normal->setChecked(true);
        else if (size != 0)
            m_small->setChecked(true);
    });
    m_tabs->setCurrentIndex(0);
}

void RegistrationScreen::build()
{
    auto* heading = sectionHeading(QStringLiteral("RECEIPTION SECTION"));
    // Shortcuts to the form's widgets that the screen's handlers use directly.
    m_pid = m_form.pid;
    m_prNo = m_form.prNo;
    m_date = m_form.date;
    m_time = m_form.time;
    m_name = m_form.name;
    m_department = m_form.department;
    m_consultant = m_form.consultant;
    m_newSearch = m_form.pidSearch;
    m_newSearch->setToolTip(QStringLiteral("Search for New Entry"));
    m_pid->installEventFilter(this);
    auto* patient = m_form.patient;
    auto* attendant = m_form.attendant;
    auto* consultant = m_form.consultantFrame;

    auto* right = new QVBoxLayout;
    right->addWidget(attendant);
    right->addWidget(consultant);
    right->addStretch();

    // Fee lines and the account of the PR number.
    m_fees = new QTableWidget(0, 4);
    m_fees->setObjectName(QStringLiteral("feeGrid"));
    m_fees->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Price"),
                                       QStringLiteral("Discount"), QStringLiteral("Net")});
    // Qt's 5100 twips at 1440 per inch make the description column about 3.5 inches wide.
    m_fees->setColumnWidth(ColTitle, twipsToPixels(m_fees, 5100));
    m_fees->horizontalHeader()->setStretchLastSection(true);
    // The grid owns the delegate, so it is deleted with the grid.
    m_fees->setItemDelegateForColumn(ColDisc, new DiscountDelegate(m_fees));
    m_fees->verticalHeader()->hide();
    m_total = new QLabel(QStringLiteral("0"));
    m_total->setObjectName(QStringLiteral("total"));
    QFont bold = m_total->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_total->setFont(bold);
    m_details = new QTableView;
    m_details->setObjectName(QStringLiteral("accountsDetail"));
    m_detailNet = new QLabel(QStringLiteral("0"));
    m_detailRec = new QLabel(QStringLiteral("0"));
    m_normal = new QRadioButton(QStringLiteral("Normal Size"));
    m_small = new QRadioButton(QStringLiteral("Samll Size"));
    m_printReceipt = new QPushButton(QStringLiteral("Print Receipt"));
    m_printStatement = new QPushButton(QStringLiteral("Print"));
    m_printStatement->setObjectName(QStringLiteral("printStatement"));
    // Hidden label that carries the desk's key of the current registration.
    m_key = new QLabel;
    m_key->hide();

    auto* accounts = new QWidget;
    auto* ag = new QGridLayout(accounts);
    ag->addWidget(m_fees, 0, 0, 1, 2);
    auto* totalRow = new QHBoxLayout;
    totalRow->addStretch();
    totalRow->addWidget(new QLabel(QStringLiteral("TOTAL:")));
    totalRow->addWidget(m_total);
    ag->addLayout(totalRow, 1, 0, 1, 2);
    auto* detailBox = new QGroupBox(QStringLiteral("Accounts Detail"));
    auto* dv = new QVBoxLayout(detailBox);
    dv->addWidget(m_details);
    auto* detailTotals = new QHBoxLayout;
    detailTotals->addStretch();
    detailTotals->addWidget(new QLabel(QStringLiteral("Net:")));
    detailTotals->addWidget(m_detailNet);
    detailTotals->addWidget(new QLabel(QStringLiteral("Rec:")));
    detailTotals->addWidget(m_detailRec);
    detailTotals->addWidget(m_printStatement);
    dv->addLayout(detailTotals);
    ag->addWidget(detailBox, 2, 0);
    auto* receipt = new QGroupBox(QStringLiteral("Receip Printing"));
    auto* rv = new QVBoxLayout(receipt);
    rv->addWidget(m_normal);
    rv->addWidget(m_small);
    rv->addWidget(m_printReceipt);
    rv->addStretch();
    ag->addWidget(receipt, 2, 1);

    m_history = new QTextEdit;
    m_tests = new QTextEdit;
    m_medicine = new QTextEdit;
    for (QTextEdit* t : {m_history, m_tests, m_medicine})
        t->setReadOnly(true);
    auto* historyTab = new QWidget;
    auto* hv = new QVBoxLayout(historyTab);
    hv->addWidget(new QLabel(QStringLiteral("History")));
    hv->addWidget(m_history);
    auto* labTab = new QWidget;
    auto* lv = new QGridLayout(labTab);
    lv->addWidget(new QLabel(QStringLiteral("Lab Proposals")), 0, 0);
    lv->addWidget(m_tests, 1, 0);
    lv->addWidget(new QLabel(QStringLiteral("Prescription")), 0, 1);
    lv->addWidget(m_medicine, 1, 1);

    m_tabs = new QTabWidget;
    m_tabs->addTab(accounts, QStringLiteral(" Patient Accounts"));
    m_tabs->addTab(historyTab, QStringLiteral("History"));
    m_tabs->addTab(labTab, QStringLiteral("Lab Proposals / Prescription"));
    // The history and lab/prescription tabs exist but are hidden; applyState still enables their
    // text boxes according to rights.
    m_tabs->setTabVisible(1, false);
    m_tabs->setTabVisible(2, false);

    auto button = [](const QString& text, const char* name) {
        auto* b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_save = button(QStringLiteral("Save"), "save");
    m_print = button(QStringLiteral("Print"), "print");
    m_clear = button(QStringLiteral("Clear"), "clear");
    m_delete = button(QStringLiteral("Delete"), "delete");
    m_close = button(QStringLiteral("close"), "close");
    m_search = button(QStringLiteral("Search"), "search");
    m_search->setToolTip(QStringLiteral("Search for Editing"));
    m_refresh = button(QStringLiteral("Refresh"), "refresh");
    m_previous = button(QStringLiteral("<"), "previous");
    m_next = button(QStringLiteral(">"), "next");
    auto* commands = commandRow({m_previous, m_next},
                                {m_save, m_print, m_clear, m_delete, m_search, m_refresh, m_close});

    auto* top = new QHBoxLayout;
    top->addWidget(patient, 3);
    top->addLayout(right, 2);
    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(heading);
    v->addLayout(top);
    v->addWidget(m_tabs, 1);
    v->addLayout(commands);
    v->addWidget(m_key);
    placeCentred(this, panel, 1200);

    connect(m_save, &QPushButton::clicked, this, &RegistrationScreen::save);
    connect(m_delete, &QPushButton::clicked, this, &RegistrationScreen::remove);
    connect(m_clear, &QPushButton::clicked, this, &RegistrationScreen::clear);
    connect(m_refresh, &QPushButton::clicked, this, &RegistrationScreen::refresh);
    connect(m_print, &QPushButton::clicked, this, &RegistrationScreen::printSlip);
    connect(m_printReceipt, &QPushButton::clicked, this, &RegistrationScreen::printReceipt);
    connect(m_printStatement, &QPushButton::clicked, this, &RegistrationScreen::printStatement);
    connect(m_previous, &QPushButton::clicked, this, &RegistrationScreen::previous);
    connect(m_next, &QPushButton::clicked, this, &RegistrationScreen::next);
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);
    connect(m_search, &QPushButton::clicked, this, [this] { openSearch(false); });
    connect(m_newSearch, &QPushButton::clicked, this, [this] { openSearch(true); });
    connect(m_pid, &QLineEdit::returnPressed, this, &RegistrationScreen::lookUpPatient);
    // Ignored while m_filling is set, so rebuilding or selecting items in code does not reprice
    // the fee lines.
    connect(m_department, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            guarded([&] { chooseDepartment(); });
    });
    connect(m_consultant, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            guarded([&] { chooseConsultant(); });
    });
    // Only a new registration's PR number follows the date. The serial comes from the chosen
    // date's month, but the year and month in the number come from today. For serial 37 the number
    // ends "-00037".
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_filling && m_desk.isNew())
            guarded([&] {
                m_prNo->setText(
                    RegistrationDesk::prNumber(Clock::today(), m_desk.nextSerial(d)));
            });
    });
    // cellChanged also fires when refreshFees writes items; discountEdited returns early then
    // because m_filling is set.
    connect(m_fees, &QTableWidget::cellChanged, this, &RegistrationScreen::discountEdited);
    // Stored as 1 for normal and 2 for small; the constructor reads the same values back.
    auto chooseSize = [this](int size) { guarded([&] { setReceiptSize(this->db(), size); }); };
    connect(m_normal, &QRadioButton::clicked, this, [=] { chooseSize(1); });
    connect(m_small, &QRadioButton::clicked, this, [=] { chooseSize(2); });
}

RegistrationFields RegistrationScreen::fields() const
{
    return m_form.read();
}

// m_filling covers the whole update so the date and combo signals it raises are ignored.
void RegistrationScreen::showFields(const RegistrationFields& f)
{
    m_filling = true;
    m_form.show(f);
    m_history->setPlainText(f.history);
    m_tests->setPlainText(f.tests);
    m_medicine->setPlainText(f.medicine);
    m_filling = false;
}

// Rebuilds the department list with signals muted, then calls chooseDepartment unmuted. That fills
// the consultants and prices the chosen one, and the buttons are set last from the new state.
void RegistrationScreen::ClearAll()
{
    const RegistrationFields f = m_desk.ClearAll();
    showFields(f);
    m_filling = true;
    m_department->clear();
    for (const DepartmentChoice& d : m_desk.departments())
        m_department->addItem(ListEntryText(d.DepID, d.DepName), d.DepID);
    m_filling = false;
    chooseDepartment();
    m_key->setText(m_desk.key());
    applyState();
}

// Each consultant entry shows its list text, spaces and the fee without decimals, with the
// employee id kept as item data for SelectedId.
void RegistrationScreen::chooseDepartment()
{
    m_filling = true;
    m_consultant->clear();
    for (const Consultant& c : m_desk.consultants(int(SelectedId(m_department))))
        m_consultant->addItem(ListEntryText(c.eid, c.empName) + QStringLiteral("      ") +
                                  formatAmount(c.cFee, 0),
                              c.eid);
    m_filling = false;
    chooseConsultant();
}

// Looks the selected id up in the department's consultants. If it is not found, the fee stays 0
// and the name empty. The desk is called only for a new registration or a real consultant (id
// above 0), so a saved registration with no consultant is not repriced. The grid is redrawn either
// way.
void RegistrationScreen::chooseConsultant()
{
    const int eid = int(SelectedId(m_consultant));
    Consultant c{eid, {}, 0.0};
    for (const Consultant& k : m_desk.consultants(int(SelectedId(m_department))))
        if (k.eid == eid)
            c = k;
    if (eid > 0 || m_desk.isNew())
        m_desk.chooseConsultant(c);
    refreshFees();
}

// Unlike chooseDepartment, this neither calls chooseConsultant nor unmutes mid-way, so showing a
// saved record leaves its fee lines as stored. An id not in the list gives index -1, which leaves
// no item selected.
void RegistrationScreen::selectDepartment(int depId)
{
    m_filling = true;
    const int i = m_department->findData(depId);
    m_department->setCurrentIndex(i);
    m_consultant->clear();
    for (const Consultant& c : m_desk.consultants(depId))
        m_consultant->addItem(ListEntryText(c.eid, c.empName) + QStringLiteral("      ") +
                                  formatAmount(c.cFee, 0),
                              c.eid);
    m_filling = false;
}

void RegistrationScreen::selectConsultant(int eid)
{
    m_filling = true;
    m_consultant->setCurrentIndex(m_consultant->findData(eid));
    m_filling = false;
}

// Mode 0 loads the defaults of a new registration; any other mode loads the saved lines of the
// desk's PR number.
void RegistrationScreen::LoadAccount(int mode)
{
    m_desk.LoadAccount(mode);
    refreshFees();
    refreshDetails();
}

// Rebuilds every row from the desk in fee-line order, which is the index setDiscount expects.
// Every cell is read-only except the discount cell, and that one only when the desk allows
// repricing. The total shows without decimals.
void RegistrationScreen::refreshFees()
{
    m_filling = true;
    const QList<FeeLine> lines = m_desk.feeLines();
    m_fees->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const FeeLine& l = lines[r];
        const QStringList values = {l.AccTitle, formatAmount(l.Price, 2), formatAmount(l.Disc, 2),
                                    formatAmount(l.Net, 2)};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(values[c]);
            if (c != ColTitle)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c != ColDisc || !m_desk.canReprice())
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_fees->setItem(r, c, item);
        }
    }
    m_total->setText(formatAmount(m_desk.feeTotal(), 0));
    m_filling = false;
}

void RegistrationScreen::refreshDetails()
{
    // The account detail grid needs the RB reception right; without it the grid is hidden and no
    // queries run, but the Net and Rec labels keep their last text.
    const bool show = session().Rights.has(ReceptionRights, Flag::RB);
    m_details->setVisible(show);
    if (!show)
        return;
    FillGrid(db(),
             QStringLiteral("select SNO, Dat, Details, Amount, Disc, AmountIn as Net, AmtRec as "
                            "Received from PAccount where PRNO = ? order by SNO"),
             {m_desk.prNo()}, m_details);
    setColumnTwips(m_details, 0, {600, 0, 1200, 3250, 1000, 700, 1000, 1000});
    // COALESCE turns the sum over no rows into 0, so a PR number with no account rows shows 0
    // rather than an empty value.
    m_detailNet->setText(formatAmount(
        db().scalar(
                QStringLiteral("select COALESCE(sum(AmountIn), 0) from PAccount where PRNO = ?"),
                {m_desk.prNo()})
            .toDouble(),
        0));
    m_detailRec->setText(formatAmount(
        db().scalar(QStringLiteral("select COALESCE(sum(AmtRec), 0) from PAccount where PRNO = ?"),
                    {m_desk.prNo()})
            .toDouble(),
        0));
}

// Save and Delete follow the desk's rules for the shown registration. The print commands depend
// only on the RRPt and RB rights.
void RegistrationScreen::applyState()
{
    const RightsTable& r = session().Rights;
    m_save->setEnabled(m_desk.canSave());
    m_delete->setEnabled(m_desk.canDelete());
    m_print->setEnabled(r.has(ReceptionRights, Flag::RRPt));
    m_printReceipt->setEnabled(r.has(ReceptionRights, Flag::RRPt));
    m_printStatement->setEnabled(r.has(ReceptionRights, Flag::RB));
    const bool lists = m_desk.listsEnabled();
    m_department->setEnabled(lists);
    m_consultant->setEnabled(lists);
    for (QTextEdit* t : {m_history, m_tests, m_medicine})
        t->setEnabled(r.has(ReceptionRights, Flag::RC));
    // From a new registration "<" goes to the last serial, so it stays enabled. On a saved record
    // it needs a serial below. ">" is only for a saved record below the last serial.
    m_previous->setEnabled(m_desk.isNew() || m_desk.shownSerial() > 1);
    m_next->setEnabled(!m_desk.isNew() && m_desk.shownSerial() < m_desk.lastSerial());
}

// Once a saved record is loaded, its date and time stay as stored. The date is set with m_filling
// so the dateChanged handler does not propose a new PR number when the day changes.
void RegistrationScreen::tick()
{
    if (m_desk.isLoaded())
        return;
    m_filling = true;
    m_date->setDate(Clock::today());
    m_filling = false;
    m_time->setText(Clock::now().toString(QStringLiteral("HH:mm:ss")));
}

// The grid row is the fee-line index because refreshFees writes the lines in the desk's order.
// Text that is not a number reads as 0. The grid is redrawn even after a refusal, which puts back
// the desk's stored discount.
void RegistrationScreen::discountEdited(int row, int column)
{
    if (m_filling || column != ColDisc)
        return;
    const double disc = m_fees->item(row, column)->text().toDouble();
    guarded([&] {
        if (auto p = m_desk.setDiscount(row, disc))
            showProblem(this, *p);
        refreshFees();
    });
}

// Clears first, so the returning patient gets a fresh key and PR number proposal. The date, time
// and PR number are then taken from the cleared screen, and only the patient particulars come from
// loadPatient. Its false result is not checked: for an unknown id the fields stay as the desk set
// them.
void RegistrationScreen::lookUpPatient()
{
    const QString text = m_pid->text().trimmed();
    if (text.isEmpty())
        return;
    guarded([&] {
        RegistrationFields f;
        ClearAll();
        m_desk.loadPatient(text.toLongLong(), f);
        f.date = m_date->date();
        f.time = m_time->text();
        f.PRNO = m_prNo->text();
        showFields(f);
        chooseConsultant();
        refreshDetails();
        applyState();
    });
}

// On a miss the screen keeps what it showed and only the fee grid is disabled. On a hit the
// department and consultant are selected without repricing, and the grid is re-enabled.
bool RegistrationScreen::LoadRecord(qint64 sno)
{
    bool found = false;
    guarded([&] {
        RegistrationFields f;
        found = m_desk.LoadRecord(sno, f);
        if (!found) {
            m_fees->setEnabled(false);
            return;
        }
        showFields(f);
        selectDepartment(f.depId);
        selectConsultant(f.eid);
        m_key->setText(m_desk.key());
        m_fees->setEnabled(true);
        refreshFees();
        refreshDetails();
        applyState();
    });
    return found;
}

// The steps run in a fixed order: field checks (which also fill defaults into f), then the refusal
// for this registration, then the confirmation (asked only for a new one), then the save. The
// first problem stops the rest.
void RegistrationScreen::save()
{
    guarded([&] {
        RegistrationFields f = fields();
        if (auto p = m_desk.check(f)) {
            showProblem(this, *p);
            return;
        }
        if (auto p = m_desk.saveRefusal()) {
            showProblem(this, *p);
            return;
        }
        if (m_desk.isNew() &&
            !Prompt::current().ask(QStringLiteral("Do you want to save this record?"),
                                   QStringLiteral("Save OPD"), true))
            return;
        if (auto p = m_desk.save(f)) {
            showProblem(this, *p);
            return;
        }
        // f is shown again because check and save may have written defaults into it.
        showFields(f);
        m_key->setText(m_desk.key());
        refreshFees();
        refreshDetails();
        applyState();
    });
}

// Refusal, then confirmation, then delete. After a successful delete the screen starts a fresh
// registration.
void RegistrationScreen::remove()
{
    guarded([&] {
        if (auto p = m_desk.deleteRefusal()) {
            showProblem(this, *p);
            return;
        }
        if (!Prompt::current().ask(QStringLiteral("Do you want to delete this record?"),
                                   QStringLiteral("Delete"), true))
            return;
        if (auto p = m_desk.deleteShown()) {
            showProblem(this, *p);
            return;
        }
        clear();
    });
}

// The same start as the constructor, with "<" enabled so the last saved record can be reached, and
// focus placed on the name.
void RegistrationScreen::clear()
{
    guarded([&] {
        ClearAll();
        LoadAccount(0);
        chooseConsultant();
        m_previous->setEnabled(true);
        m_name->setFocus();
    });
}

// Only a saved registration is reloaded (mode 2); a new one keeps its scratch fee lines.
void RegistrationScreen::refresh()
{
    guarded([&] {
        if (!m_desk.isNew())
            LoadAccount(2);
    });
}

// From a new registration the last serial is shown. Otherwise the serial below is shown, and
// nothing happens once serial 1 is reached.
void RegistrationScreen::previous()
{
    const qint64 sno = m_desk.isNew() ? m_desk.lastSerial() : m_desk.shownSerial() - 1;
    if (sno >= 1)
        LoadRecord(sno);
}

void RegistrationScreen::next()
{
    if (!m_desk.isNew() && m_desk.shownSerial() < m_desk.lastSerial())
        LoadRecord(m_desk.shownSerial() + 1);
}

// A make that returns no printout shows nothing. An exception from building or showing the report
// appears as a critical "Printer Error" rather than leaving the command.
void RegistrationScreen::showPrintout(const std::function<std::optional<ReceptionPrintout>()>& make)
{
    try {
        if (auto p = make())
            if (QPrintPreviewDialog* dialog = ShowReport(
                    p->report, p->sql, p->params, p->withHeading, p->withHeading, session(), this))
                dialog->show();
    } catch (const std::exception& e) {
        Prompt::current().show(
            Problem::critical(QString::fromUtf8(e.what()), QStringLiteral("Printer Error")));
    }
}

void RegistrationScreen::printSlip()
{
    // A new registration prints the serial it is expected to get: with the last serial at Clear
    // being 41, the slip is for 42.
    const qint64 sno = m_desk.isNew() ? m_desk.expectedSerial() : m_desk.shownSerial();
    showPrintout([&] {
        // The reception session is read again before printing.
        m_desk.receptionSession();
        return prescriptionSlip(db(), session(), sno, int(SelectedId(m_consultant)));
    });
}

void RegistrationScreen::printReceipt()
{
    // The small receipt layout is used only while "Samll Size" is checked.
    const qint64 sno = m_desk.isNew() ? m_desk.expectedSerial() : m_desk.shownSerial();
    showPrintout(
        [&] { return feeReceipt(db(), session(), sno, m_small->isChecked(), m_desk.bedText()); });
}

// The statement covers every account row of the shown PR number.
void RegistrationScreen::printStatement()
{
    showPrintout(
        [&] { return accountStatement(db(), session(), m_desk.prNo(), m_desk.bedText()); });
}

// The search opens in mode "1" for a new entry and "2" for editing. A new entry looks up the
// chosen patient id as if it were typed; editing loads the chosen serial and raises this window.
void RegistrationScreen::openSearch(bool forNewEntry)
{
    PatientSearchScreen search(db(), session(), QStringLiteral("1"),
                               forNewEntry ? QStringLiteral("1") : QStringLiteral("2"), this);
    if (search.exec() != QDialog::Accepted)
        return;
    if (forNewEntry) {
        m_pid->setText(QString::number(search.chosenPid()));
        lookUpPatient();
    } else {
        LoadRecord(search.chosenSerial());
        window()->raise();
    }
}

} // namespace wdx
