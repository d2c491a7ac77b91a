/*
 * Runs the consultation page: a patient list for the chosen date and consultant on the left, and
 * history, lab proposal and prescription texts for the selected patient on the right. m_desk holds
 * the selected patient, answers each rights question and reads and writes the records; the screen
 * moves text between widgets and the desk. loadPatients fills the list, choosePatient loads one
 * patient's texts, and Enter in the code, details, timings and advice inputs appends a line and
 * locks the list until save writes all four texts with CR LF line ends. applyRights reruns after
 * each change of list or selection to set what may be edited.
 */
#include "ConsultantScreen.h"

#include "Clock.h"
#include "FormKeys.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wdx {

namespace {

// Line edit named for the form and passed to FormKeys::setEnterRunsCommand.
QLineEdit* box(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    FormKeys::setEnterRunsCommand(e);
    return e;
}

// Tab moves focus out of these text boxes rather than typing a tab character.
QPlainTextEdit* textBox(const QString& name)
{
    auto* t = new QPlainTextEdit;
    t->setObjectName(name);
    t->setTabChangesFocus(true);
    return t;
}

// Read-only table that selects one whole row at a time, without a row header.
QTableWidget* table(const QString& name, const QStringList& headings)
{
    auto* g = new QTableWidget(0, int(headings.size()));
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(headings);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setWordWrap(false);
    g->verticalHeader()->hide();
    return g;
}

// The texts keep CR LF between their lines, as the slips and the reception read them; the
// text box itself shows and hands back bare line feeds.
QString crlfText(const QPlainTextEdit* box)
{
    return box->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// True for key presses of either Return or the keypad Enter; any other event gives false.
bool isEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// build must come before ClearAll, which clears and fills its widgets, and ClearAll before
// loadPatients, which filters by the consultant text ClearAll puts in the combo.
ConsultantScreen::ConsultantScreen(Database& db, Session& session, LabRecordViewers viewers,
                                   QWidget* parent)
    : Screen(db, session, parent), m_desk(db, session), m_viewers(std::move(viewers))
{
    setWindowTitle(QStringLiteral("Consultant Page"));
    setObjectName(QStringLiteral("ConsultantPage"));
    build();
    ClearAll();
    loadPatients();
}

void ConsultantScreen::build()
{
    auto* heading = new QLabel(QStringLiteral("CONSULTATION SECTION"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold; color: #1f3a5f"));
    m_date = new QDateEdit(Clock::today());
    m_date->setObjectName(QStringLiteral("Date"));
    m_date->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    m_date->setCalendarPopup(true);
    m_consultant = new QComboBox;
    m_consultant->setObjectName(QStringLiteral("Consultant"));
    m_consultant->setEditable(false);
    m_consultant->setMinimumWidth(260);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Date:")));
    top->addWidget(m_date);
    top->addSpacing(24);
    top->addWidget(new QLabel(QStringLiteral("Consultant")));
    top->addWidget(m_consultant);
    top->addStretch();

    // The first column has no heading and holds a running number; PRNO, SNO and EID follow the
    // visible columns.
    m_list = table(QStringLiteral("Patients"),
                   {QString(), QStringLiteral("Patient Name"), QStringLiteral("Gender"),
                    QStringLiteral("Age"), QStringLiteral("OPD"), QStringLiteral("Doctor"),
                    QStringLiteral("PRNO"), QStringLiteral("SNO"), QStringLiteral("EID")});
    m_total = new QLabel(QStringLiteral("TOTAL : 0"));
    m_total->setObjectName(QStringLiteral("Total"));
    auto* listHead = new QHBoxLayout;
    listHead->addWidget(new QLabel(QStringLiteral(" Patients List")));
    listHead->addStretch();
    listHead->addWidget(m_total);
    auto* left = new QVBoxLayout;
    left->addLayout(listHead);
    left->addWidget(m_list, 1);

    m_selected = new QLabel;
    m_selected->setObjectName(QStringLiteral("SelectedPatient"));
    m_selected->setStyleSheet(QStringLiteral("font-weight: bold; color: #8b0000"));
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("Tabs"));
    m_tabs->addTab(buildHistoryTab(), QStringLiteral("History"));
    m_tests = textBox(QStringLiteral("LabProposals"));
    m_tabs->addTab(m_tests, QStringLiteral("Lab Proposals"));
    m_tabs->addTab(buildPrescriptionTab(), QStringLiteral("Prescription"));
    auto* right = new QVBoxLayout;
    right->addWidget(m_selected);
    right->addWidget(m_tabs, 1);

    auto* body = new QHBoxLayout;
    body->addLayout(left, 6);
    body->addLayout(right, 5);

    m_save = commandButton(QStringLiteral("Save"), QStringLiteral("Save"));
    m_save->setToolTip(QStringLiteral("Savethis record"));
    m_print = commandButton(QStringLiteral("Print"), QStringLiteral("Print"));
    m_clear = commandButton(QStringLiteral("Clear All and Refresh"), QStringLiteral("Clear"));
    m_refresh =
        commandButton(QStringLiteral("Refresh Patient List"), QStringLiteral("RefreshList"));
    m_close = commandButton(QStringLiteral("Close"), QStringLiteral("Close"));

    auto* v = new QVBoxLayout(this);
    v->addWidget(heading);
    v->addLayout(top);
    v->addLayout(body, 1);
    v->addLayout(commandRow({m_save, m_print, m_clear, m_refresh}, {m_close}));

    connect(m_date, &QDateEdit::dateChanged, this, &ConsultantScreen::loadPatients);
    // Both signals are needed: currentCellChanged covers keyboard moves, and cellClicked covers a
    // click on the row that is already current.
    connect(m_list, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { choosePatient(row); });
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) { choosePatient(row); });
    connect(m_save, &QPushButton::clicked, this, &ConsultantScreen::save);
    connect(m_print, &QPushButton::clicked, this, &ConsultantScreen::print);
    connect(m_clear, &QPushButton::clicked, this, &ConsultantScreen::ClearAll);
    connect(m_refresh, &QPushButton::clicked, this, &ConsultantScreen::loadPatients);
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);
    applyFormBehaviour(this);
    connect(m_historyCode, &QLineEdit::returnPressed, this, &ConsultantScreen::historyCodeEntered);
    connect(m_details, &QLineEdit::returnPressed, this, &ConsultantScreen::detailsEntered);
    connect(m_medCode, &QLineEdit::returnPressed, this, &ConsultantScreen::medicineCodeEntered);
    // Enter in the medicine box moves to the timings only while a patient is selected.
    connect(m_medicine, &QLineEdit::returnPressed, this, [this] {
        if (m_desk.patientSelected(m_list->rowCount()))
            m_timings->setFocus();
    });
    // These widgets get their Enter, Escape and focus handling from eventFilter.
    for (QObject* o : {static_cast<QObject*>(m_timings), static_cast<QObject*>(m_adviceList),
                       static_cast<QObject*>(m_pick), static_cast<QObject*>(m_details)})
        o->installEventFilter(this);
}

QWidget* ConsultantScreen::buildHistoryTab()
{
    auto* w = new QWidget;
    m_historyCode = box(QStringLiteral("HistoryCode"));
    m_historyCode->setMaximumWidth(140);
    m_details = box(QStringLiteral("Details"));
    m_history = textBox(QStringLiteral("History"));
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Code:")), 0, 0);
    g->addWidget(m_historyCode, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Details:")), 1, 0);
    g->addWidget(m_details, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("History:")), 2, 0, Qt::AlignTop);
    g->addWidget(m_history, 2, 1);

    auto* record = new QGroupBox(QStringLiteral("Lab Record"));
    auto* buttons = new QHBoxLayout(record);
    m_labTests = commandButton(QStringLiteral("Laboratory Tests"), QStringLiteral("LabTests"));
    buttons->addWidget(m_labTests);
    // The lab tests viewer opens only with diagnostics rights for the selected patient, and only
    // when a labTests viewer was supplied.
    connect(m_labTests, &QPushButton::clicked, this, [this] {
        if (!m_desk.diagnosticsEnabled(m_desk.patientSelected(m_list->rowCount())))
            return showProblem(this, Problem::permissionDenied());
        if (m_viewers.labTests)
            m_viewers.labTests(this, m_desk.prNo());
    });
    const QStringList captions{QStringLiteral("Ultrasound"), QStringLiteral("X-RAY"),
                               QStringLiteral("ECG"), QStringLiteral("CT SCan"),
                               QStringLiteral("MRI")};
    // Each button captures its index, 0 for Ultrasound to 4 for MRI, and passes it to
    // openDiagnostics as the tab to open.
    for (int tab = 0; tab < captions.size(); ++tab) {
        auto* b = commandButton(captions[tab], QStringLiteral("Diagnostic%1").arg(tab));
        connect(b, &QPushButton::clicked, this, [this, tab] { openDiagnostics(tab); });
        buttons->addWidget(b);
        m_diagnostics.append(b);
    }
    auto* v = new QVBoxLayout(w);
    v->addLayout(g, 1);
    v->addWidget(record);
    return w;
}

QWidget* ConsultantScreen::buildPrescriptionTab()
{
    auto* w = new QWidget;
    m_medCode = box(QStringLiteral("MedicineCode"));
    m_medCode->setMaximumWidth(140);
    m_medicine = box(QStringLiteral("Medicine"));
    m_timings = new QComboBox;
    m_timings->setObjectName(QStringLiteral("Timings"));
    m_prescription = textBox(QStringLiteral("Prescription"));
    m_adviceList = new QComboBox;
    m_adviceList->setObjectName(QStringLiteral("AdviceList"));
    m_advice = textBox(QStringLiteral("Advice"));
    m_pick = table(QStringLiteral("PickList"),
                   {QStringLiteral("SNO"), QStringLiteral("Code"), QStringLiteral("ItemName")});
    m_pick->hide();
    auto* g = new QGridLayout(w);
    g->addWidget(new QLabel(QStringLiteral("Code:")), 0, 0);
    g->addWidget(m_medCode, 0, 1);
    g->addWidget(m_pick, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Medicine:")), 2, 0);
    g->addWidget(m_medicine, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Timings:")), 3, 0);
    g->addWidget(m_timings, 3, 1);
    g->addWidget(m_prescription, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Prevention and Advice :")), 5, 0);
    g->addWidget(m_adviceList, 5, 1);
    g->addWidget(m_advice, 6, 1);
    g->setRowStretch(4, 2);
    g->setRowStretch(6, 1);
    // A double click takes the medicine of that row, as Enter does in eventFilter.
    connect(m_pick, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { pickMedicine(row); });
    return w;
}

// Empties the entry boxes and texts, resets the desk, then refills the timings, advice and
// consultant lists from the desk. The consultant combo holds a single item, the desk's
// consultantText, which loadPatients then uses as its filter.
void ConsultantScreen::ClearAll()
{
    for (QLineEdit* e : {m_historyCode, m_details, m_medCode, m_medicine})
        e->clear();
    for (QPlainTextEdit* t : {m_history, m_tests, m_prescription, m_advice})
        t->clear();
    m_desk.ClearAll();
    guarded([&] {
        m_timings->clear();
        m_timings->addItems(m_desk.timings());
        m_adviceList->clear();
        m_adviceList->addItems(m_desk.preventionsAndAdvices());
        m_consultant->clear();
        m_consultant->addItem(m_desk.consultantText());
    });
    hidePickList();
    applyRights();
}

// Reloads the list for the chosen date and consultant and drops any selection and history entry in
// progress.
void ConsultantScreen::loadPatients()
{
    guarded([&] {
        m_patients = m_desk.patients(m_date->date(), m_consultant->currentText());
        // Blocks the list's signals while it is refilled, so clearing and setting rows cannot run
        // choosePatient on a half-filled list.
        const QSignalBlocker block(m_list);
        m_list->setRowCount(int(m_patients.size()));
        for (int i = 0; i < m_patients.size(); ++i) {
            const ConsultationPatient& p = m_patients.at(i);
            // Column 0 is the row's position counted from 1, not a stored number.
            const QStringList values{QString::number(i + 1),
                                     p.PName,
                                     p.Gender,
                                     p.Age,
                                     p.OPD,
                                     p.Doctor,
                                     p.PRNO,
                                     QString::number(p.SNO),
                                     QString::number(p.EID)};
            for (int c = 0; c < values.size(); ++c)
                m_list->setItem(i, c, new QTableWidgetItem(values[c]));
        }
        // The width entries for SNO and EID are 0.
        setColumnTwips(m_list, 0, {600, 2100, 700, 750, 1300, 1300, 800, 0, 0});
        m_list->clearSelection();
        // With no current cell, the next click on any row changes the current cell and so selects
        // that patient.
        m_list->setCurrentCell(-1, -1);
    });
    m_total->setText(QStringLiteral("TOTAL : ") + QString::number(m_patients.size()));
    // With the selected-patient line emptied "Save" does nothing, so a list locked by an entry
    // would leave the page stranded.
    m_desk.clearSelectedLine();
    m_selected->clear();
    m_list->setEnabled(true);
    for (QLineEdit* e : {m_historyCode, m_details})
        e->clear();
    m_history->clear();
    applyRights();
}

// Rows out of range, such as -1, and any row while the list is locked after an entry are ignored.
void ConsultantScreen::choosePatient(int row)
{
    if (row < 0 || row >= m_patients.size() || !m_list->isEnabled())
        return;
    guarded([&] {
        const ConsultationTexts t = m_desk.choose(m_patients.at(row));
        m_selected->setText(m_desk.selectedLine());
        m_history->setPlainText(t.history);
        m_prescription->setPlainText(t.medicine);
        m_advice->setPlainText(t.advice);
        m_tests->setPlainText(t.tests);
    });
    applyRights();
}

// Asks the desk for each right in turn, using the list's row count to decide whether a patient is
// selected, and enables or sets read-only each group of widgets to match.
void ConsultantScreen::applyRights()
{
    const bool selected = m_desk.patientSelected(m_list->rowCount());
    const bool history = m_desk.historyEditable(selected);
    const bool prescription = m_desk.prescriptionEditable(selected);
    for (QLineEdit* e : {m_historyCode, m_details})
        e->setEnabled(history);
    m_history->setReadOnly(!history);
    m_tests->setReadOnly(!m_desk.testsEditable(selected));
    for (QLineEdit* e : {m_medCode, m_medicine})
        e->setEnabled(prescription);
    m_prescription->setReadOnly(!prescription);
    m_advice->setReadOnly(!prescription);
    m_timings->setEnabled(prescription);
    m_adviceList->setEnabled(prescription);
    const bool diagnostics = m_desk.diagnosticsEnabled(selected);
    for (QPushButton* b : m_diagnostics)
        b->setEnabled(diagnostics);
    // labTests stays false unless diagnostics are enabled and the desk reports a lab invoice, so
    // the invoice lookup is made only when it can matter.
    bool labTests = false;
    if (diagnostics)
        guarded([&] { labTests = m_desk.hasLabInvoice(); });
    m_labTests->setEnabled(labTests);
    m_save->setEnabled(m_desk.canSave());
    m_print->setEnabled(m_desk.canPrint());
}

// Looks up the description for the typed code, then selects it in the details box so it can be
// accepted with Enter or typed over.
void ConsultantScreen::historyCodeEntered()
{
    guarded([&] { m_details->setText(m_desk.historyDescription(m_historyCode->text())); });
    m_details->setFocus();
    m_details->selectAll();
}

// Appends the details as a new history line, clears both inputs for the next entry and locks the
// list until save.
void ConsultantScreen::detailsEntered()
{
    if (!m_desk.historyEditable(m_desk.patientSelected(m_list->rowCount())))
        return;
    m_history->setPlainText(
        ConsultationDesk::appendHistory(crlfText(m_history), m_details->text()));
    m_historyCode->clear();
    m_details->clear();
    m_historyCode->setFocus();
    lockList();
}

// Fills the pick list with the medicines the desk's search query returns and also puts the desk's
// name for the typed code in the medicine box.
void ConsultantScreen::medicineCodeEntered()
{
    if (!m_desk.prescriptionEditable(m_desk.patientSelected(m_list->rowCount())))
        return;
    guarded([&] {
        const ListQuery q = m_desk.medicineSearch(m_medCode->text());
        QSqlQuery r = db().exec(q.sql, q.params);
        // Earlier results are dropped before the new rows are added.
        m_pick->setRowCount(0);
        while (r.next()) {
            const int row = m_pick->rowCount();
            m_pick->insertRow(row);
            // Query columns 0 to 2 fill the SNO, Code and ItemName columns in that order.
            for (int c = 0; c < 3; ++c)
                m_pick->setItem(row, c, new QTableWidgetItem(r.value(c).toString()));
        }
        setColumnTwips(m_pick, 0, {0, 1000, 5800});
        m_medicine->setText(m_desk.medicineName(m_medCode->text()));
    });
    // With results, the pick list opens with its first row selected so Enter takes it at once;
    // with none it stays hidden.
    if (m_pick->rowCount() > 0) {
        m_pick->show();
        m_pick->setFocus();
        m_pick->selectRow(0);
    }
}

// Copies the code and name from columns 1 and 2 of the row, closes the list and leaves the cursor
// at the end of the medicine name without selecting it.
void ConsultantScreen::pickMedicine(int row)
{
    if (row < 0 || row >= m_pick->rowCount())
        return;
    m_medCode->setText(m_pick->item(row, 1)->text());
    m_medicine->setText(m_pick->item(row, 2)->text());
    hidePickList();
    m_medicine->setFocus();
    m_medicine->deselect();
    m_medicine->end(false);
}

// The list stays locked after an entry until "Save", so that the texts being written cannot be
// carried over to another patient by a click.
void ConsultantScreen::lockList()
{
    m_list->setEnabled(false);
}

// Empties the pick list as well as hiding it, so old results cannot be picked later.
void ConsultantScreen::hidePickList()
{
    m_pick->setRowCount(0);
    m_pick->hide();
}

// Appends the medicine with the chosen timing as a prescription line, clears the medicine inputs
// for the next one, locks the list and closes any open pick list.
void ConsultantScreen::timingEntered()
{
    if (!m_desk.prescriptionEditable(m_desk.patientSelected(m_list->rowCount())))
        return;
    m_prescription->setPlainText(ConsultationDesk::appendPrescription(
        crlfText(m_prescription), m_medicine->text(), m_timings->currentText()));
    m_medicine->clear();
    m_medCode->clear();
    m_medCode->setFocus();
    lockList();
    hidePickList();
}

// Appends the chosen advice line; the combo keeps its choice, and the list is locked until save.
void ConsultantScreen::adviceEntered()
{
    if (!m_desk.prescriptionEditable(m_desk.patientSelected(m_list->rowCount())))
        return;
    m_advice->setPlainText(
        ConsultationDesk::appendAdvice(crlfText(m_advice), m_adviceList->currentText()));
    lockList();
}

// Pick list: Escape closes it and returns to the code box, Enter takes the current row, and losing
// focus closes it without consuming the event. Enter in the timings or advice combo adds the line
// and is consumed. All other events go on to Screen.
bool ConsultantScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pick) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            hidePickList();
            m_medCode->setFocus();
            return true;
        }
        if (isEnter(event)) {
            pickMedicine(m_pick->currentRow());
            return true;
        }
        if (event->type() == QEvent::FocusOut && m_pick->isVisible()) {
            hidePickList();
        }
    } else if (watched == m_details && event->type() == QEvent::FocusIn) {
        m_details->selectAll();
    } else if (isEnter(event) && watched == m_timings) {
        timingEntered();
        return true;
    } else if (isEnter(event) && watched == m_adviceList) {
        adviceEntered();
        return true;
    }
    return Screen::eventFilter(watched, event);
}

void ConsultantScreen::save()
{
    // Without a selected patient line there is nothing to save.
    if (m_selected->text().isEmpty())
        return;
    guarded([&] {
        const Problem p = m_desk.save({crlfText(m_history), crlfText(m_prescription),
                                       crlfText(m_advice), crlfText(m_tests)});
        // The list opens again unless the texts could not be written and are still to be kept.
        if (p.icon != Problem::Icon::Critical)
            m_list->setEnabled(true);
        Prompt::current().show(p);
    });
}

// Shows the desk's slip report; with no slip from the desk nothing is shown.
void ConsultantScreen::print()
{
    if (!m_desk.canPrint())
        return showProblem(this, Problem::permissionDenied());
    guarded([&] {
        std::optional<ReceptionPrintout> p = m_desk.slip();
        if (!p)
            return;
        // withHeading is passed for two of ShowReport's arguments.
        ShowReport(p->report, p->sql, p->params, p->withHeading, p->withHeading, session(), this);
    });
}

// Checks diagnostics rights, then opens the viewer at the given tab only when a diagnostics viewer
// was supplied.
void ConsultantScreen::openDiagnostics(int tab)
{
    if (!m_desk.diagnosticsEnabled(m_desk.patientSelected(m_list->rowCount())))
        return showProblem(this, Problem::permissionDenied());
    if (m_viewers.diagnostics)
        m_viewers.diagnostics(this, m_desk.prNo(), tab);
}

} // namespace wdx
