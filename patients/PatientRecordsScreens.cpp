/*
 * Builds the Patient History and Patient Accounts screens and registers them with the reception
 * and admission screens. In Patient History, typing in the three filter edits re-runs a
 * PatientSearch query into the patients grid. A click on a patient fills the read-only patient
 * fields and lists its visits. A click on a visit loads that visit's PHistory texts and remembers
 * its PR number, which the slip printout then uses. Patient Accounts lists and totals the PAccount
 * rows of the PR number typed, and shows the patient behind a full-length number.
 */
#include "PatientRecordsScreens.h"

#include "AdmissionScreen.h"

#include "FhirExport.h"
#include "FhirFiles.h"
#include "Format.h"
#include "GridModel.h"
#include "Money.h"
#include "PatientSearch.h"
#include "Prompt.h"
#include "ReceptionPrint.h"
#include "RegistrationDesk.h"
#include "RegistrationScreen.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "ScreenRegistry.h"
#include "Session.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace wdx {

namespace {

// Makes an unparented line edit; it is taken over by the widget whose layout it is added to.
QLineEdit* edit(const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}

// Reads a value by query column through the grid's GridModel, not through the view's columns. A
// model of another type, or a row outside 0 to rowCount - 1, gives an invalid QVariant, which
// choosePatient treats as no patient.
QVariant cell(QTableView* grid, int row, int queryColumn)
{
    auto* model = qobject_cast<GridModel*>(grid->model());
    return model && row >= 0 && row < model->rowCount() ? model->value(row, queryColumn)
                                                        : QVariant();
}

} // namespace

// Two tabs: Patients holds the filters and the matching patients; Visits holds the chosen patient,
// the visits, the four consultant texts and the commands.
PatientHistoryScreen::PatientHistoryScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent)
{
    setWindowTitle(QStringLiteral("Patient History"));
    setObjectName(QStringLiteral("PatientHistory"));
    m_name = edit("name");
    m_contact = edit("contact");
    m_address = edit("address");
    m_patients = new QTableView;
    m_patients->setObjectName(QStringLiteral("patients"));
    m_patients->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* first = new QWidget;
    auto* fg = new QGridLayout(first);
    fg->addWidget(new QLabel(QStringLiteral("Name:")), 0, 0);
    fg->addWidget(m_name, 0, 1);
    fg->addWidget(new QLabel(QStringLiteral("Contact #:")), 0, 2);
    fg->addWidget(m_contact, 0, 3);
    fg->addWidget(new QLabel(QStringLiteral("Address:")), 0, 4);
    fg->addWidget(m_address, 0, 5);
    fg->addWidget(m_patients, 1, 0, 1, 6);

    m_pid = edit("pid", true);
    m_pName = edit("pName", true);
    m_pContact = edit("pContact", true);
    m_pAddress = edit("pAddress", true);
    auto* main = new QGroupBox(QStringLiteral("Patinet Main"));
    auto* mg = new QGridLayout(main);
    mg->addWidget(new QLabel(QStringLiteral("PID:")), 0, 0);
    mg->addWidget(m_pid, 0, 1);
    mg->addWidget(new QLabel(QStringLiteral("Name:")), 0, 2);
    mg->addWidget(m_pName, 0, 3);
    mg->addWidget(new QLabel(QStringLiteral("Contact #")), 1, 0);
    mg->addWidget(m_pContact, 1, 1);
    mg->addWidget(new QLabel(QStringLiteral("Address:")), 1, 2);
    mg->addWidget(m_pAddress, 1, 3);
    m_visits = new QTableView;
    m_visits->setObjectName(QStringLiteral("visits"));
    m_visits->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_history = new QTextEdit;
    m_prescription = new QTextEdit;
    m_tests = new QTextEdit;
    m_advice = new QTextEdit;
    m_print = new QPushButton(QStringLiteral("Print Patient Slip"));
    m_lab = new QPushButton(QStringLiteral("See Lab Record"));
    m_fhir = new QPushButton(QStringLiteral("Export FHIR"));
    m_fhir->setObjectName(QStringLiteral("exportFhir"));
    m_fhir->setToolTip(QStringLiteral("The chosen patient's whole record as a FHIR R4 bundle"));
    auto* second = new QWidget;
    auto* sg = new QGridLayout(second);
    sg->addWidget(main, 0, 0, 1, 4);
    sg->addWidget(m_visits, 1, 0, 1, 4);
    // Each text gets column i: its label in grid row 2 and its read-only box in row 3, so the four
    // sit side by side in this order.
    const QList<QPair<QString, QTextEdit*>> texts = {
        {QStringLiteral("History"), m_history},
        {QStringLiteral("Prescription"), m_prescription},
        {QStringLiteral("Tests Suggested"), m_tests},
        {QStringLiteral("Advoice / Prevention"), m_advice}};
    for (int i = 0; i < texts.size(); ++i) {
        texts[i].second->setReadOnly(true);
        sg->addWidget(new QLabel(texts[i].first), 2, i);
        sg->addWidget(texts[i].second, 3, i);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_print);
    buttons->addWidget(m_lab);
    buttons->addWidget(m_fhir);
    sg->addLayout(buttons, 4, 0, 1, 4);

    m_tabs = new QTabWidget;
    m_tabs->addTab(first, QStringLiteral("Patients"));
    m_tabs->addTab(second, QStringLiteral("Visits"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);
    v->addWidget(m_tabs);
    v->addWidget(close, 0, Qt::AlignRight);
    placeCentred(this, panel, 1200);
    applyFormBehaviour(this);

    const RightsTable& r = session.Rights;
    // The test report screen arrives with the laboratory; until then the command stays off.
    m_lab->setEnabled(false);
    // Print and FHIR export both need the RRPt reception right; choosePatient and exportFhir test
    // it again, so direct calls are held to it too.
    m_print->setEnabled(r.has(ReceptionRights, Flag::RRPt));
    m_fhir->setEnabled(r.has(ReceptionRights, Flag::RRPt));
    // Every change in any filter re-runs the patient search; Return only moves the focus to the
    // patients grid.
    for (QLineEdit* e : {m_name, m_contact, m_address}) {
        connect(e, &QLineEdit::textChanged, this, &PatientHistoryScreen::listPatients);
        connect(e, &QLineEdit::returnPressed, m_patients, [this] { m_patients->setFocus(); });
    }
    connect(m_patients, &QTableView::clicked, this,
            [this](const QModelIndex& i) { choosePatient(i.row()); });
    // A double-click chooses the patient as a single click does, then opens the Visits tab (index
    // 1).
    connect(m_patients, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        choosePatient(i.row());
        m_tabs->setCurrentIndex(1);
    });
    connect(m_visits, &QTableView::clicked, this,
            [this](const QModelIndex& i) { chooseVisit(i.row()); });
    connect(m_print, &QPushButton::clicked, this, &PatientHistoryScreen::printSlip);
    // With no patient chosen (PID empty or "0") no file is asked for and exportFhir is called with
    // an empty name, so its own check raises the "Select a Patient please." prompt. With a
    // patient, cancelling the dialog leaves an empty name and nothing is exported.
    connect(m_fhir, &QPushButton::clicked, this, [this] {
        const QString pid = m_pid->text().trimmed();
        const QString proposed = QStringLiteral("patient-%1.json").arg(pid);
        const QString file =
            pid.isEmpty() || pid == QLatin1String("0")
                ? QString()
                : QFileDialog::getSaveFileName(this, QStringLiteral("Export FHIR"), proposed,
                                               QStringLiteral("FHIR bundle (*.json)"));
        if (!pid.isEmpty() && pid != QLatin1String("0") && file.isEmpty())
            return;
        exportFhir(file);
    });
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    // With all filters empty PatientSearch::patients lists the 50 newest patients by RDate, so the
    // grid is filled at opening.
    listPatients();
}

void PatientHistoryScreen::listPatients()
{
    guarded([&] {
        // The filter texts reach the SQL only as bound values in q.params.
        const BoundQuery q =
            PatientSearch::patients(db(), {m_name->text(), m_contact->text(), m_address->text()});
        FillGrid(db(), q.sql, q.params, m_patients);
        setColumnTwips(m_patients, 0, {0, 600, 2350, 675, 2000, 4000, 1030, 2600});
    });
}

void PatientHistoryScreen::choosePatient(int row)
{
    // Without RRPt a click changes nothing: the patient fields and visits keep the previous
    // choice.
    if (!session().Rights.has(ReceptionRights, Flag::RRPt))
        return;
    // Columns 0, 1, 3 and 4 of the patients query are PID, PName, PContactNo and Address; Gender
    // in column 2 is not shown here.
    const QVariant pid = cell(m_patients, row, 0);
    if (!pid.isValid())
        return;
    m_pid->setText(pid.toString());
    m_pName->setText(cell(m_patients, row, 1).toString());
    m_pContact->setText(cell(m_patients, row, 3).toString());
    m_pAddress->setText(cell(m_patients, row, 4).toString());
    guarded([&] {
        // Visits come newest first, with SNO ordering registrations of the same RgDate. PRNO is
        // column 0, which chooseVisit reads.
        FillGrid(db(),
                 QStringLiteral("select PRNO, RgDate, RTime, EmpName, DepName, EID from "
                                "QPatientRecord where PID = ? order by RgDate desc, SNO desc"),
                 {pid}, m_visits);
        setColumnTwips(m_visits, 0, {0, 1125, 960, 1050, 1500, 1500, 0});
    });
}

void PatientHistoryScreen::chooseVisit(int row)
{
    // Kept for printSlip, which prints the last visit clicked; until a visit is clicked it is
    // empty.
    m_visitPrNo = cell(m_visits, row, 0).toString();
    guarded([&] {
        QSqlQuery q = db().exec(QStringLiteral("select History, Medicine, Advice, Tests from "
                                               "PHistory where PRNO = ?"),
                                {m_visitPrNo});
        // The order matches the select list: History, Medicine into the prescription box, Advice,
        // then Tests. With no PHistory row every box is emptied; a NULL column shows ".." so it
        // differs from a visit that was not found.
        QTextEdit* boxes[] = {m_history, m_prescription, m_advice, m_tests};
        const bool found = q.next();
        for (int i = 0; i < 4; ++i) {
            const QVariant v = found ? q.value(i) : QVariant();
            boxes[i]->setPlainText(!found       ? QString()
                                   : v.isNull() ? QStringLiteral("..")
                                                : v.toString());
        }
    });
}

QString PatientHistoryScreen::historyText() const
{
    return m_history->toPlainText();
}

void PatientHistoryScreen::printSlip()
{
    // The PID field holds a chosen patient; empty or "0" means none, and the user is sent back to
    // the Patients tab.
    const QString pid = m_pid->text().trimmed();
    if (pid.isEmpty() || pid == QLatin1String("0")) {
        Prompt::current().show(Problem::critical(QStringLiteral("Select a Patient please."),
                                                 QStringLiteral("Patient ??")));
        m_tabs->setCurrentIndex(0);
        return;
    }
    guarded([&] {
        // Nothing is shown when historySlip gives no printout or ShowReport gives no dialog.
        auto p = historySlip(db(), session(), m_visitPrNo);
        if (p)
            if (auto* d = ShowReport(p->report, p->sql, p->params, p->withHeading, p->withHeading,
                                     session(), this))
                d->show();
    });
}

bool PatientHistoryScreen::exportFhir(const QString& file)
{
    // Without RRPt it returns false with no prompt.
    if (!session().Rights.has(ReceptionRights, Flag::RRPt))
        return false;
    // The PID is parsed as a number: empty or non-numeric text gives 0 and is refused like no
    // patient.
    const qint64 pid = m_pid->text().trimmed().toLongLong();
    if (pid <= 0) {
        Prompt::current().show(Problem::critical(QStringLiteral("Select a Patient please."),
                                                 QStringLiteral("Patient ??")));
        m_tabs->setCurrentIndex(0);
        return false;
    }
    bool done = false;
    guarded([&] {
        try {
            fhir::Exporter exporter(db());
            fhir::FileSink sink(file, false);
            // An unwritable file is turned into a runtime_error carrying its reason, so it reaches
            // the same critical prompt as an export failure and done stays false.
            if (const QString why = fhir::FileSink::unwritable(file, false); !why.isEmpty())
                throw std::runtime_error(why.toStdString());
            exporter.run(fhir::Selection::patient(pid), sink, false);
            // The message adds up every count the exporter reports, e.g. counts 1, 4 and 7 give 12
            // resources.
            qint64 resources = 0;
            for (const qint64 n : exporter.counts())
                resources += n;
            Prompt::current().show(
                Problem::information(QStringLiteral("The record of patient %1 was exported: %2 "
                                                    "resources in %3")
                                         .arg(pid)
                                         .arg(resources)
                                         .arg(file),
                                     QStringLiteral("Export FHIR")));
            done = true;
        } catch (const std::runtime_error& e) {
            // A DbError is rethrown for guarded to deal with; any other runtime_error is shown and
            // the export counts as failed.
            if (dynamic_cast<const DbError*>(&e))
                throw;
            Prompt::current().show(Problem::critical(QString::fromStdString(e.what()),
                                                     QStringLiteral("Export FHIR")));
        }
    });
    // True only when the export ran through to its message.
    return done;
}

// One panel: the PR number edit, the patient's details filled by listRows, the account rows grid,
// the three column totals, and Print and Close.
PatientAccountsScreen::PatientAccountsScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent)
{
    setWindowTitle(QStringLiteral("Patient Accounts"));
    setObjectName(QStringLiteral("PatientAccounts"));
    auto* heading = new QLabel(QStringLiteral("Patient Accounts"));
    heading->setAlignment(Qt::AlignCenter);
    QFont hf = heading->font();
    hf.setPointSizeF(hf.pointSizeF() * 1.6);
    hf.setBold(true);
    heading->setFont(hf);
    m_prNo = edit("prNo");
    // Twelve characters is also the exact length listRows needs before it looks up the patient.
    m_prNo->setMaxLength(12);
    m_patient = edit("patient", true);
    m_contact = edit("contact", true);
    m_age = edit("age", true);
    m_address = edit("address", true);
    m_rows = new QTableView;
    m_rows->setObjectName(QStringLiteral("rows"));
    m_amount = new QLabel(QStringLiteral("0"));
    m_disc = new QLabel(QStringLiteral("0"));
    m_net = new QLabel(QStringLiteral("0"));
    auto* print = new QPushButton(QStringLiteral("Print"));
    auto* close = new QPushButton(QStringLiteral("Close"));

    auto* panel = new QWidget;
    auto* g = new QGridLayout(panel);
    g->addWidget(heading, 0, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("PR No:")), 1, 0);
    g->addWidget(m_prNo, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Patient Name:")), 1, 2);
    g->addWidget(m_patient, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Contact #")), 2, 0);
    g->addWidget(m_contact, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Age:")), 2, 2);
    g->addWidget(m_age, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Address:")), 3, 0);
    g->addWidget(m_address, 3, 1, 1, 3);
    g->addWidget(m_rows, 4, 0, 1, 4);
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("TOTAL:")));
    for (QLabel* l : {m_amount, m_disc, m_net}) {
        // 1500 twips at 15 twips a pixel: each total label is at least 100 pixels wide.
        l->setMinimumWidth(1500 / 15);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totals->addWidget(l);
    }
    g->addLayout(totals, 5, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);
    g->addLayout(buttons, 6, 0, 1, 4);
    placeCentred(this, panel, 1100);
    applyFormBehaviour(this);

    // The statement is offered to those who may see the reception's account reports.
    print->setEnabled(session.Rights.has(ReceptionRights, Flag::RB));
    connect(print, &QPushButton::clicked, this, &PatientAccountsScreen::printStatement);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    // Typing drives listRows; setPrNo relies on this connection whenever the text actually
    // changes.
    connect(m_prNo, &QLineEdit::textChanged, this, &PatientAccountsScreen::listRows);
    guarded([&] {
        // LastValue is given table PAccount, column PRNO, the condition SNO = SNO and SNO. An
        // empty result opens the screen on "0"; any other value, "0" included, is used as read.
        const QVariant last = LastValue(db, QStringLiteral("PAccount"), QStringLiteral("PRNO"),
                                        QStringLiteral("SNO = SNO"), QStringLiteral("SNO"));
        const QString pr = last.toString();
        setPrNo(pr.isEmpty() || last.toInt() == 0 && pr == QLatin1String("0") ? QStringLiteral("0")
                                                                              : pr);
    });
}

void PatientAccountsScreen::setPrNo(const QString& prNo)
{
    // Setting the text it already holds emits no textChanged, so the rows are listed directly to
    // refresh them.
    if (m_prNo->text() == prNo)
        listRows();
    else
        m_prNo->setText(prNo);
}

void PatientAccountsScreen::listRows()
{
    const QString pr = m_prNo->text().trimmed();
    guarded([&] {
        // The inner join drops any PAccount row whose ACTNo has no AccTitles entry; the totals
        // query below uses the same join and order, so the totals cover exactly the rows shown.
        FillGrid(db(),
                 QStringLiteral("select a.SNO, a.ACTNo, a.Dat, a.EID, a.LOC, a.RefNo, a.PRNO, "
                                "a.Details, a.Amount, a.Disc, a.AmountIn, a.UID, a.CompN, a.Code, "
                                "t.account_title from AccTitles t join PAccount a on t.AccTID = "
                                "a.ACTNo where a.PRNO = ? order by a.SNO"),
                 {pr}, m_rows);
        setColumnTwips(m_rows, 0,
                       {0, 600, 800, 0, 0, 0, 0, 0, 4000, 1500, 1500, 1500, 1000, 1200, 0, 0});
        // Whole numbers, rounded after every addition as the totals always were.
        Money sums[3];
        QSqlQuery q =
            db().exec(QStringLiteral("select a.Amount, a.Disc, a.AmountIn from AccTitles t "
                                     "join PAccount a on t.AccTID = a.ACTNo where a.PRNO = ? "
                                     "order by a.SNO"),
                      {pr});
        // Amount, Disc and AmountIn are each rounded to a whole amount after every row, which can
        // differ from rounding the grand total once; the third label, m_net, shows the AmountIn
        // sum.
        while (q.next())
            for (int i = 0; i < 3; ++i)
                sums[i] = (sums[i] + Money::fromDb(q.value(i))).whole();
        m_amount->setText(sums[0].text(0));
        m_disc->setText(sums[1].text(0));
        m_net->setText(sums[2].text(0));
        // The details are cleared first, so a short or unknown PR number leaves them blank while
        // the grid and totals still show what matched.
        for (QLineEdit* e : {m_patient, m_contact, m_age, m_address})
            e->clear();
        if (pr.size() != 12)
            return;
        QSqlQuery r = db().exec(QStringLiteral("select PID, PName, PContactNo, Age, Address from "
                                               "QPatientRecord where PRNO = ?"),
                                {pr});
        if (!r.next())
            return;
        // Shown as the PID, then "/ ", then the name.
        m_patient->setText(r.value(0).toString() + QStringLiteral("/ ") + r.value(1).toString());
        m_contact->setText(r.value(2).toString());
        m_age->setText(r.value(3).toString());
        m_address->setText(r.value(4).toString());
    });
}

// The three label texts as shown, joined with " / ".
QString PatientAccountsScreen::totals() const
{
    return m_amount->text() + QStringLiteral(" / ") + m_disc->text() + QStringLiteral(" / ") +
           m_net->text();
}

QString PatientAccountsScreen::patientName() const
{
    return m_patient->text();
}

void PatientAccountsScreen::printStatement()
{
    guarded([&] {
        // The PR number is passed trimmed as typed, whether or not it has 12 characters; an absent
        // printout or dialog shows nothing.
        auto p = accountStatement(db(), session(), m_prNo->text().trimmed(), QStringLiteral(" "));
        if (p)
            if (auto* d = ShowReport(p->report, p->sql, p->params, p->withHeading, p->withHeading,
                                     session(), this))
                d->show();
    });
}

void registerReceptionScreens(ScreenRegistry& screens)
{
    // Each id gets a factory that builds a new, unparented screen on the database and session it
    // is given.
    screens.add(ScreenId::Reception,
                [](Database& db, Session& s) -> QWidget* { return new RegistrationScreen(db, s); });
    screens.add(ScreenId::Admission,
                [](Database& db, Session& s) -> QWidget* { return new AdmissionScreen(db, s); });
    screens.add(ScreenId::PatientHistory, [](Database& db, Session& s) -> QWidget* {
        return new PatientHistoryScreen(db, s);
    });
    screens.add(ScreenId::PatientAccounts, [](Database& db, Session& s) -> QWidget* {
        return new PatientAccountsScreen(db, s);
    });
}

} // namespace wdx
