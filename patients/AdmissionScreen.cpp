/*
 * A Qt window over an AdmissionDesk: it builds the patient form, the admission, charges, diagnosis
 * and accounts tabs and the command row, and hands every command to the desk. After a command it
 * reloads the shown registration, or it refreshes the stays and accounts grids, and then
 * applyState turns each widget on or off from the desk's status and the session's admission
 * rights. The ward, room and bed lists fill as a cascade, each level refilling the next. m_filling
 * is raised around filling done in code, so the department handler does not react to it. A
 * one-second timer keeps the date and time stamped on the form until a record is loaded.
 */
#include "AdmissionScreen.h"

#include "Clock.h"
#include "Format.h"
#include "GridLook.h"
#include "PatientSearchScreen.h"
#include "Prompt.h"
#include "ReceptionPrint.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace wdx {

namespace {

// Clears the list first and then adds one item per entry, with the entry's id as the item's data,
// so a list always holds exactly the given entries.
void fill(QComboBox* list, const QList<BedListEntry>& entries)
{
    list->clear();
    for (const BedListEntry& e : entries)
        list->addItem(ListEntryText(e.id, e.name), e.id);
}

} // namespace

double AdmissionScreen::amountIn(const QLineEdit* e)
{
    return e->text().trimmed().toDouble();
}

// The desk shares the screen's database and session. The clock starts before the first clear, so
// the form's date and time are already ticking when no record is loaded.
AdmissionScreen::AdmissionScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_desk(db, session)
{
    setWindowTitle(QStringLiteral("Patient Admission"));
    setObjectName(QStringLiteral("Admission"));
    build();
    applyFormBehaviour(this);
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &AdmissionScreen::tick);
    m_clock->start();
    // ClearAll gives fresh keys, so the nearest admitted registration below the shown serial is
    // the latest one. When there is none, the empty new admission stays on screen.
    guarded([&] {
        ClearAll();
        // The latest admitted patient is shown first.
        if (const qint64 sno = m_desk.previousAdmitted())
            LoadRecord(sno);
    });
    m_tabs->setCurrentIndex(0);
}

void AdmissionScreen::build()
{
    auto* heading = sectionHeading(QStringLiteral("PATIENT ADMISSION SECTION"));
    m_lamp = new QLabel;
    m_lamp->setObjectName(QStringLiteral("statusLamp"));
    m_lamp->setAlignment(Qt::AlignCenter);
    m_lamp->setMinimumWidth(140);
    m_form.pidSearch->hide();
    m_tabs = new QTabWidget;
    m_tabs->addTab(buildAdmissionTab(), QStringLiteral("Admission"));
    m_tabs->addTab(buildChargesTab(), QStringLiteral("Charges"));
    m_history = new QTextEdit;
    m_tests = new QTextEdit;
    m_medicine = new QTextEdit;
    auto* diag = new QWidget;
    auto* dg = new QGridLayout(diag);
    int col = 0;
    // Each read-only box has its label in row 0 and the box in row 1, one column per box.
    for (auto [text, edit] : {std::pair{QStringLiteral("History"), m_history},
                              std::pair{QStringLiteral("Tests"), m_tests},
                              std::pair{QStringLiteral("Prescription"), m_medicine}}) {
        edit->setReadOnly(true);
        dg->addWidget(new QLabel(text), 0, col);
        dg->addWidget(edit, 1, col++);
    }
    m_tabs->addTab(diag, QStringLiteral("Diagnosting"));
    // This becomes tab index 3. The currentChanged handler below and LoadRecord both test for that
    // number, so putting a tab before it would change which tab rewrites the bed charges.
    m_tabs->addTab(buildAccountsTab(), QStringLiteral(" Patient Accounts"));

    auto button = [](const QString& text, const char* name) {
        return commandButton(text, QLatin1String(name));
    };
    m_save = button(QStringLiteral("Save"), "save");
    m_print = button(QStringLiteral("Print"), "print");
    m_clear = button(QStringLiteral("Clear"), "clear");
    m_delete = button(QStringLiteral("Delete"), "delete");
    m_close = button(QStringLiteral("Close"), "close");
    m_search = button(QStringLiteral("Search"), "search");
    m_search->setToolTip(QStringLiteral("Search Already Admitted"));
    m_previous = button(QStringLiteral("<"), "previous");
    m_next = button(QStringLiteral(">"), "next");
    auto* commands = commandRow({m_previous, m_next, m_lamp},
                                {m_save, m_print, m_clear, m_delete, m_search, m_close});

    auto* right = new QVBoxLayout;
    right->addWidget(m_form.attendant);
    right->addWidget(m_form.consultantFrame);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_form.patient, 3);
    top->addLayout(right, 2);
    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(heading);
    v->addLayout(top);
    v->addWidget(m_tabs, 1);
    v->addLayout(commands);
    placeCentred(this, panel, 1200);

    connect(m_save, &QPushButton::clicked, this, &AdmissionScreen::save);
    connect(m_delete, &QPushButton::clicked, this, &AdmissionScreen::remove);
    connect(m_clear, &QPushButton::clicked, this, &AdmissionScreen::clear);
    connect(m_print, &QPushButton::clicked, this, &AdmissionScreen::printSlip);
    connect(m_previous, &QPushButton::clicked, this, &AdmissionScreen::previous);
    connect(m_next, &QPushButton::clicked, this, &AdmissionScreen::next);
    connect(m_search, &QPushButton::clicked, this, &AdmissionScreen::openSearch);
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);
    connect(m_form.pid, &QLineEdit::returnPressed, this, &AdmissionScreen::lookUpPatient);
    // Skipped while m_filling is set, so that filling or showing the department in code does not
    // list the consultants a second time.
    connect(m_form.department, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            guarded([&] { chooseDepartment(); });
    });
    // Opening the accounts tab first has the desk write the bed charges again from the stays, and
    // only then reads the grids, so the balance includes them.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 3)
            guarded([&] {
                m_desk.rewriteBedCharges();
                refreshAccounts();
            });
    });
}

// The registration part comes from the form. The three list ids come from the current items, the
// charges are taken as the text shown, and the discount is parsed, with 0 for unreadable text.
AdmissionFields AdmissionScreen::fields() const
{
    AdmissionFields f;
    static_cast<RegistrationFields&>(f) = m_form.read();
    f.rtid = int(SelectedId(m_ward));
    f.roomId = int(SelectedId(m_room));
    f.bedId = int(SelectedId(m_bed));
    f.charges = m_charges->text();
    f.discount = amountIn(m_discount);
    return f;
}

// Raises m_filling so that setting the department and date from a record does not run their
// handlers.
void AdmissionScreen::showFields(const AdmissionFields& f)
{
    m_filling = true;
    m_form.show(f);
    m_history->setPlainText(f.history);
    m_tests->setPlainText(f.tests);
    m_medicine->setPlainText(f.medicine);
    m_filling = false;
}

QString AdmissionScreen::statusText() const
{
    switch (m_desk.status()) {
    case AdmissionDesk::Admitted:
        return QStringLiteral("Admitted");
    case AdmissionDesk::Discharged:
        return QStringLiteral("Discharged");
    default:
        return QStringLiteral("Not Admitted");
    }
}

// The order matters. The desk is reset first, so every later query uses the new PR number. The
// departments are listed under m_filling, and then chooseDepartment lists the first department's
// consultants once. The bed cascade and the grids run last, and both grids come out empty for the
// fresh PR number.
void AdmissionScreen::ClearAll()
{
    const AdmissionFields f = m_desk.ClearAll();
    showFields(f);
    m_filling = true;
    m_form.department->clear();
    for (const DepartmentChoice& d : m_desk.departments())
        m_form.department->addItem(ListEntryText(d.DepID, d.DepName), d.DepID);
    m_filling = false;
    chooseDepartment();
    m_discount->setText(QStringLiteral("0"));
    m_dischargeDate->setDate(Clock::today());
    m_dischargeCheck->setChecked(false);
    fillWards();
    refreshStays();
}

void AdmissionScreen::chooseDepartment()
{
    // An eid of 0 leaves the consultant list on its first entry.
    selectConsultant(int(SelectedId(m_form.department)), 0);
}

// Consultants are listed by number and name, without their fee.
void AdmissionScreen::selectConsultant(int depId, int eid)
{
    m_filling = true;
    // findData gives -1 for a department that is not listed, and std::max turns that into 0, so
    // the first department is selected instead of none.
    m_form.department->setCurrentIndex(std::max(0, m_form.department->findData(depId)));
    m_form.consultant->clear();
    for (const Consultant& c : m_desk.consultants(depId))
        m_form.consultant->addItem(ListEntryText(c.eid, c.empName, 5), c.eid);
    // A consultant missing from the list gives index -1, which leaves the list with no selection.
    if (eid > 0)
        m_form.consultant->setCurrentIndex(m_form.consultant->findData(eid));
    m_filling = false;
}

// Each level fills under m_filling and then calls the next level. A change of ward therefore
// refills the rooms and the beds and prices the first bed.
void AdmissionScreen::fillWards()
{
    m_filling = true;
    fill(m_ward, m_desk.wards());
    m_filling = false;
    chooseWard();
}

void AdmissionScreen::chooseWard()
{
    m_filling = true;
    fill(m_room, m_desk.rooms(int(SelectedId(m_ward))));
    m_filling = false;
    chooseRoom();
}

void AdmissionScreen::chooseRoom()
{
    m_filling = true;
    fill(m_bed, m_desk.beds(int(SelectedId(m_ward)), int(SelectedId(m_room))));
    m_filling = false;
    chooseBed();
}

// With no bed selected there is no price, so the charges box is empty. The discount is reset to 0,
// which makes the net 0.
void AdmissionScreen::chooseBed()
{
    const auto charges = m_desk.dailyCharges(int(SelectedId(m_ward)), int(SelectedId(m_room)),
                                             int(SelectedId(m_bed)));
    m_charges->setText(charges ? formatAmount(*charges, 0) : QString());
    m_discount->setText(QStringLiteral("0"));
    showNetCharges();
    applyState();
}

// The bed of the last stay, which the free-bed lists no longer hold.
void AdmissionScreen::selectBed(int rtid, int roomId, int bedId)
{
    // Nothing changes when there is no bed or no stay, and the lists keep what they held.
    if (bedId <= 0)
        return;
    const QList<Stay> stays = m_desk.stays();
    if (stays.isEmpty())
        return;
    // The names come from the last stay and the ids from the arguments. Each list then holds a
    // single entry, so the occupied bed can be shown even though it is not free.
    const Stay& s = stays.last();
    m_filling = true;
    m_ward->clear();
    m_ward->addItem(ListEntryText(rtid, s.RoomType, 5), rtid);
    m_room->clear();
    m_room->addItem(ListEntryText(roomId, s.RoomName, 5), roomId);
    m_bed->clear();
    m_bed->addItem(ListEntryText(bedId, s.BedRefName, 5), bedId);
    m_charges->setText(formatAmount(s.Rate, 0));
    m_discount->setText(formatAmount(s.Disc, 0));
    m_filling = false;
    showNetCharges();
}

void AdmissionScreen::showNetCharges()
{
    // For example, charges 1500 and discount 200 show a net of 1300. An empty charges box counts
    // as 0.
    m_net->setText(formatAmount(amountIn(m_charges) - amountIn(m_discount), 0));
}

// The grids read their dates as the form beside them does.
static void showDatesAsForm(QTableView* grid)
{
    showDatesAs(grid, QStringLiteral("dd-MMM-yyyy"));
}

void AdmissionScreen::refreshStays()
{
    // The left joins keep a stay in the grid even when its bed, room or room type row is gone;
    // only its name is then blank.
    FillGrid(db(),
             QStringLiteral("select a.SNO, a.RTID, t.RoomType, a.RoomID, r.RoomName, a.BedID, "
                            "b.BedRefName, a.FDate as FromDate, a.TDate as ToDate, a.PRNO, a.Dys, "
                            "a.Rate, a.Disc, a.Net, a.TAmount from Admissions a "
                            "left join Beds b on b.BedID = a.BedID left join Rooms r on "
                            "r.RTID = a.RTID and r.RoomID = a.RoomID left join RoomTypes t on "
                            "t.RTID = a.RTID where a.PRNO = ? order by a.SNO"),
             {m_desk.prNo()}, m_stays);
    showDatesAsForm(m_stays);
    // There is one width per selected column, 15 in all. A width of 0 hides the keys, the PR
    // number and the amounts, which leaves the room type, room, bed, both dates and the days
    // visible.
    setColumnTwips(m_stays, {0, 0, 1300, 0, 1000, 0, 800, 1100, 1100, 0, 500, 0, 0, 0, 0});
    // Both grids and the widget states are refreshed through this call.
    refreshAccounts();
}

void AdmissionScreen::refreshAccounts()
{
    FillGrid(db(),
             QStringLiteral("select SNO, Dat, Details, Amount, Disc, AmountIn as Net, AmtRec as "
                            "Received from PAccount where PRNO = ? order by SNO"),
             {m_desk.prNo()}, m_accounts);
    // This second grid leaves out the rows with those account numbers and every row whose LOC is
    // 4. A row it leaves out cannot be picked here for deleteCharge.
    FillGrid(db(),
             QStringLiteral("select SNO, Dat, Details, Amount, Disc, AmountIn as Net, ACTNo, SnId, "
                            "LOC from PAccount where ACTNo not in (134, 107) and LOC <> 4 and "
                            "PRNO = ? order by SNO"),
             {m_desk.prNo()}, m_chargeList);
    showDatesAsForm(m_accounts);
    showDatesAsForm(m_chargeList);
    // A positive balance is the amount to receive. A negative one is cash to hand back: a balance
    // of -250 shows 0 to receive and 250 back.
    const double balance = m_desk.balance();
    m_balance->setText(formatAmount(balance, 0));
    m_netBalance->setText(formatAmount(balance, 0));
    // The received amount and its discount start at 0 after every refresh, so a half-typed
    // recovery does not survive a command.
    m_filling = true;
    m_received->setText(QStringLiteral("0"));
    m_recoveryDisc->setText(QStringLiteral("0"));
    m_filling = false;
    m_due->setText(formatAmount(balance, 0));
    m_toReceive->setText(formatAmount(balance > 0 ? balance : 0, 0));
    m_cashBack->setText(formatAmount(balance > 0 ? 0 : -balance, 0));
    applyState();
}

void AdmissionScreen::applyState()
{
    const RightsTable& r = session().Rights;
    const auto right = [&](Flag f) { return r.has(AdmissionRights, f); };
    const AdmissionDesk::Status st = m_desk.status();
    // A status of Admitted counts only for a saved registration. An unsaved one cannot change
    // room, discharge, take charges or take cash.
    const bool admitted = st == AdmissionDesk::Admitted && !m_desk.isNew();
    const bool discharged = st == AdmissionDesk::Discharged;
    m_lamp->setText(statusText());
    m_lamp->setStyleSheet(
        QStringLiteral("QLabel { color: white; font-weight: bold; padding: 4px; background: %1; }")
            .arg(admitted     ? QStringLiteral("#2e8b3a")
                 : discharged ? QStringLiteral("#c0392b")
                              : QStringLiteral("#8c8c8c")));
    m_save->setEnabled(right(Flag::RSav) && !discharged);
    m_delete->setEnabled(right(Flag::Rdlt) && !discharged && !m_desk.isNew());
    m_print->setEnabled(right(Flag::RRPt) && m_desk.printSerial() > 0);
    m_printStatement->setEnabled(right(Flag::RRPt) && !m_desk.isNew());
    for (QComboBox* c : {m_ward, m_room, m_bed})
        c->setEnabled(!discharged);
    m_discount->setEnabled(right(Flag::RA) && !discharged);
    const QList<Stay> stays = admitted ? m_desk.stays() : QList<Stay>{};
    // Room change needs a bed other than the last stay's bed selected in the bed list.
    const bool otherBed = !stays.isEmpty() && SelectedId(m_bed) != stays.last().BedID;
    m_changeRoom->setEnabled(admitted && otherBed && right(Flag::RSav));
    m_dischargeCheck->setEnabled(admitted && right(Flag::RSav));
    // The discharge widgets open only when the shown code is not empty and the typed code matches
    // it exactly, case included. For example, "aB3x9" does not match "AB3X9".
    const bool codeTyped = m_dischargeCheck->isChecked() && !m_code->text().isEmpty() &&
                           m_typedCode->text() == m_code->text();
    m_typedCode->setEnabled(m_dischargeCheck->isChecked() && admitted);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_dischargeDate, m_dischargeRemarks, m_discharge})
        w->setEnabled(admitted && codeTyped);
    for (QWidget* w : std::initializer_list<QWidget*>{m_chargeCode, m_add})
        w->setEnabled(admitted && right(Flag::RSav));
    m_chargeDisc->setEnabled(admitted && right(Flag::RA));
    m_deleteCharge->setEnabled(admitted && right(Flag::Rdlt));
    m_received->setEnabled(admitted);
    m_recoveryDisc->setEnabled(admitted && right(Flag::RA));
    m_saveRecovery->setEnabled(admitted && right(Flag::RSav) && amountIn(m_received) > 0);
    m_clearance->setEnabled(admitted);
    m_saveFinal->setEnabled(admitted && m_clearance->isChecked() && right(Flag::RSav));
    // Both arrows query the desk on every call, so each applyState pays for two lookups besides
    // the stays read above.
    m_previous->setEnabled(m_desk.previousAdmitted() > 0);
    m_next->setEnabled(m_desk.nextAdmitted() > 0);
}

void AdmissionScreen::tick()
{
    // Once a record is loaded, its stored date and time stay as they are. Only a new, unloaded
    // admission follows the clock.
    if (m_desk.isLoaded())
        return;
    m_filling = true;
    m_form.date->setDate(Clock::today());
    m_filling = false;
    m_form.time->setText(Clock::now().toString(QStringLiteral("HH:mm:ss")));
}

bool AdmissionScreen::LoadRecord(qint64 sno)
{
    bool found = false;
    // found stays false unless the desk finds the serial. In that case nothing on the screen
    // changes.
    guarded([&] {
        AdmissionFields f;
        found = m_desk.LoadRecord(sno, f);
        if (!found)
            return;
        showFields(f);
        selectConsultant(f.depId, f.eid);
        // The discharge tick follows the record's status, and the clearance tick is always
        // cleared, so Save Final Accounts needs a fresh tick on each record.
        m_dischargeCheck->setChecked(m_desk.status() == AdmissionDesk::Discharged);
        m_clearance->setChecked(false);
        // A patient who is not admitted gets the free beds to pick from. An admitted or discharged
        // one is shown the last stay's bed.
        if (m_desk.status() == AdmissionDesk::NotAdmitted) {
            fillWards();
        } else {
            selectBed(f.rtid, f.roomId, f.bedId);
        }
        // If the accounts tab is already open, the bed charges are written again before
        // refreshStays reloads both grids, the same as opening the tab does.
        if (m_tabs->currentIndex() == 3)
            m_desk.rewriteBedCharges();
        refreshStays();
    });
    return found;
}

void AdmissionScreen::lookUpPatient()
{
    // Empty text is ignored. Text that is not a number reads as PID 0 and is passed to the desk as
    // such.
    const QString text = m_form.pid->text().trimmed();
    if (text.isEmpty())
        return;
    guarded([&] {
        ClearAll();
        AdmissionFields f;
        // The result is not checked: whatever the desk left in the fields is shown, on a fresh
        // form.
        m_desk.loadPatient(text.toLongLong(), f);
        // The new admission keeps today's date and time from the form, not dates from the
        // patient's earlier visit.
        f.date = m_form.date->date();
        f.time = m_form.time->text();
        showFields(f);
        // showFields set the department under m_filling, so the consultants for it are listed
        // here.
        chooseDepartment();
        refreshAccounts();
    });
}

void AdmissionScreen::save()
{
    guarded([&] {
        AdmissionFields f = fields();
        // The desk's check can fill defaults into f. On success those values are written back to
        // the form.
        if (auto p = m_desk.save(f)) {
            showProblem(this, *p);
            // A bed taken meanwhile is gone from the lists.
            if (p->title == QStringLiteral("Bed") && m_desk.isNew())
                fillWards();
            return;
        }
        showFields(f);
        // After admitting, the bed is no longer free, so its lists are rebuilt from the new stay.
        if (m_desk.status() == AdmissionDesk::Admitted)
            selectBed(f.rtid, f.roomId, f.bedId);
        refreshStays();
        Prompt::current().show(
            Problem::information(QStringLiteral("Record Saved."), QStringLiteral("Save")));
    });
}

void AdmissionScreen::changeRoom()
{
    guarded([&] {
        const auto p =
            m_desk.changeRoom(int(SelectedId(m_ward)), int(SelectedId(m_room)),
                              int(SelectedId(m_bed)), amountIn(m_charges), amountIn(m_discount));
        if (p)
            showProblem(this, *p);
        // The record is reloaded on success and on refusal alike. On a refusal, the lists then go
        // back to the free beds, which replaces the single entries selectBed put there.
        LoadRecord(m_desk.shownSerial());
        if (p)
            fillWards();
    });
}

void AdmissionScreen::discharge()
{
    guarded([&] {
        // The question comes before the desk checks the code, so a wrong code is reported only
        // after the user has confirmed.
        if (!Prompt::current().ask(QStringLiteral("Do you want to Discharge this Patient?"),
                                   QStringLiteral("Discharge"), true))
            return;
        if (auto p = m_desk.discharge(m_typedCode->text(), m_dischargeDate->date(),
                                      m_dischargeRemarks->text())) {
            showProblem(this, *p);
            return;
        }
        // The reload shows the discharged status and disables the editing widgets through
        // applyState.
        LoadRecord(m_desk.shownSerial());
    });
}

void AdmissionScreen::findCharge()
{
    guarded([&] {
        // No match hides the pick list and does nothing else. A single match is taken straight
        // away. Several matches fill the pick table with code, name, account, amount and the Edt
        // flag, and select the first row.
        m_found = m_desk.findCharges(m_chargeCode->text());
        m_pick->hide();
        if (m_found.isEmpty())
            return;
        if (m_found.size() == 1) {
            takeCharge(m_found.first());
            return;
        }
        m_pick->setRowCount(int(m_found.size()));
        for (int r = 0; r < m_found.size(); ++r) {
            const ChargeItem& c = m_found[r];
            const QStringList values = {QString::number(c.SNO), c.ExpName, c.accountTitle,
                                        formatAmount(c.Amount, 2), QString::number(c.Edt)};
            for (int col = 0; col < values.size(); ++col)
                m_pick->setItem(r, col, new QTableWidgetItem(values[col]));
        }
        m_pick->show();
        m_pick->setFocus();
        m_pick->selectRow(0);
    });
}

// Keeps the chosen code and shows the catalogue amount as the rate. The rate can be typed over
// only when the desk allows it. Focus goes to the rate, or to the discount when the rate is fixed.
void AdmissionScreen::takeCharge(const ChargeItem& item)
{
    m_pick->hide();
    m_chargeCodeValue = item.SNO;
    m_chargeCode->setText(QString::number(item.SNO));
    m_chargeName->setText(item.ExpName);
    m_rate->setText(formatAmount(item.Amount, 0));
    m_chargeDisc->setText(QStringLiteral("0"));
    const bool editable = m_desk.rateEditable(item);
    m_rate->setReadOnly(!editable);
    (editable ? m_rate : m_chargeDisc)->setFocus();
}

void AdmissionScreen::addCharge()
{
    guarded([&] {
        // The code is read again from the box's text, so a code typed after picking is the one
        // used. Text that is not a number gives 0, and the click is ignored.
        const int code = m_chargeCode->text().trimmed().toInt();
        if (code <= 0)
            return;
        if (!Prompt::current().ask(QStringLiteral("do you want to save the expense?"),
                                   QStringLiteral("Expense"), false))
            return;
        // The rate goes to the desk as shown, and the desk decides whether it is billed.
        if (auto p = m_desk.addCharge(code, amountIn(m_rate), amountIn(m_chargeDisc))) {
            showProblem(this, *p);
            return;
        }
        refreshAccounts();
        m_clearLine->setFocus();
    });
}

void AdmissionScreen::deleteCharge()
{
    // With no row selected, nothing is asked and nothing is deleted.
    const int row = selectedRow(m_chargeList);
    if (row < 0)
        return;
    // The key is read before the question, from the row selected at the click.
    const qint64 sno = m_chargeList->model()->index(row, 1).data().toLongLong();
    guarded([&] {
        if (!Prompt::current().ask(QStringLiteral("Do you want to deletd the selected Charges from "
                                                  "the  Patient Account?"),
                                   QStringLiteral("Delete"), true))
            return;
        if (auto p = m_desk.deleteCharge(sno)) {
            showProblem(this, *p);
            return;
        }
        refreshAccounts();
    });
}

void AdmissionScreen::saveRecovery()
{
    guarded([&] {
        // A received amount of 0, or unreadable text, is refused before asking, and the desk is
        // not called.
        if (amountIn(m_received) <= 0) {
            showProblem(this, Problem::information(QStringLiteral("Enter Recovered amount Please."),
                                                   QStringLiteral("Recovery"),
                                                   QStringLiteral("received")));
            return;
        }
        if (!Prompt::current().ask(QStringLiteral("do you want to save the amount?"),
                                   QStringLiteral("Recovery"), false))
            return;
        if (auto p = m_desk.saveRecovery(amountIn(m_received), amountIn(m_recoveryDisc))) {
            showProblem(this, *p);
            return;
        }
        refreshAccounts();
    });
}

void AdmissionScreen::saveFinalAccounts()
{
    guarded([&] {
        if (!Prompt::current().ask(QStringLiteral("do you want to save the final accounts?"),
                                   QStringLiteral("Recovery"), false))
            return;
        if (auto p = m_desk.saveFinalAccounts()) {
            showProblem(this, *p);
            return;
        }
        // Clearing the tick disables Save Final Accounts again once refreshAccounts runs
        // applyState.
        m_clearance->setChecked(false);
        refreshAccounts();
    });
}

void AdmissionScreen::remove()
{
    guarded([&] {
        // The desk's refusal is checked first, so the user is never asked to confirm a deletion
        // that would be refused.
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
        // After deletion the screen starts a new admission.
        clear();
    });
}

void AdmissionScreen::clear()
{
    guarded([&] {
        ClearAll();
        m_form.name->setFocus();
    });
}

void AdmissionScreen::previous()
{
    // When there is none, the screen stays as it is.
    if (const qint64 sno = m_desk.previousAdmitted())
        LoadRecord(sno);
}

void AdmissionScreen::next()
{
    if (const qint64 sno = m_desk.nextAdmitted())
        LoadRecord(sno);
}

void AdmissionScreen::openSearch()
{
    PatientSearchScreen search(db(), session(), QStringLiteral("2"), QStringLiteral("2"), this);
    if (search.exec() != QDialog::Accepted)
        return;
    // Only an accepted search loads the chosen serial. The window is raised again afterwards.
    LoadRecord(search.chosenSerial());
    window()->raise();
}

void AdmissionScreen::showStatement(qint64 sno, bool slip)
{
    // Without the print right, nothing is built.
    if (!session().Rights.has(AdmissionRights, Flag::RRPt)) {
        showProblem(this, Problem::permissionDenied());
        return;
    }
    try {
        m_desk.admissionSession();
        // The slip uses the given serial and the selected consultant. The statement uses the shown
        // PR number and the bed text.
        auto p = slip ? prescriptionSlip(db(), session(), sno, int(SelectedId(m_form.consultant)))
                      : accountStatement(db(), session(), m_desk.prNo(), m_desk.bedText());
        // When no report is returned, or no dialog comes back, nothing is shown.
        if (p)
            if (QPrintPreviewDialog* dialog = ShowReport(
                    p->report, p->sql, p->params, p->withHeading, p->withHeading, session(), this))
                dialog->show();
    } catch (const std::exception& e) {
        // An exception thrown while the report is built or shown is reported under "Printer Error"
        // with its own message.
        Prompt::current().show(
            Problem::critical(QString::fromUtf8(e.what()), QStringLiteral("Printer Error")));
    }
}

void AdmissionScreen::printSlip()
{
    // An unsaved admission prints nothing: the next serial may become another desk's patient.
    if (m_desk.printSerial() > 0)
        showStatement(m_desk.printSerial(), true);
}

void AdmissionScreen::printStatement()
{
    // An unsaved admission has no accounts to state, so nothing is printed.
    if (!m_desk.isNew())
        showStatement(0, false);
}

} // namespace wdx
