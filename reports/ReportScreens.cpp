/*
 * Builds two report screens and registers them, together with the dashboard, in the screen
 * registry. PatientReportsScreen has three tabs: employees, narrowed through a chain of category,
 * type and designation lists; patients, counted first and then read in pages of 200 as the grid is
 * scrolled to its end; and a consultant summary that only prints. ChartReportsScreen draws a lab
 * chart from ticked criteria plus four month or year charts, each of which can be saved as PDF.
 * Read errors go to a red status line or through guarded.
 */
#include "ReportScreens.h"

#include "Clock.h"
#include "DashboardPanel.h"
#include "GridModel.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "ReportPrint.h"
#include "Rights.h"
#include "Routines.h"
#include "ScreenRegistry.h"
#include "Session.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

using namespace reports;

namespace {

// Makes a named drop-down list with a shared minimum width.
QComboBox* list(const QString& name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMinimumWidth(220);
    return box;
}

QDateEdit* dateBox(const QString& name, const QDate& date, QWidget* parent)
{
    auto* d = new QDateEdit(date, parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    return d;
}

QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = commandButton(caption, name);
    b->setParent(parent);
    return b;
}

// Red line under the tabs where read failures are reported; setting an empty text clears it.
QLabel* statusLine(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("lblStatus"));
    l->setStyleSheet(QStringLiteral("color: #a01010;"));
    return l;
}

// Drop-down lists only take what they list: printable keys are swallowed, arrows still choose.
bool swallowsTyping(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !qobject_cast<QComboBox*>(watched))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys that carry text are swallowed, while arrows and other keys without text pass through.
    // Tab, Backtab, Return, Enter and Escape also pass even when they carry text, so focus
    // movement and confirming keys still reach the screen.
    return !key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab &&
           key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter &&
           key->key() != Qt::Key_Escape;
}

// blankFirst is passed straight on; the other flag is always true here.
void fill(Database& db, QComboBox* box, const ListQuery& q, bool blankFirst)
{
    FillList(db, q.sql, q.params, box, true, blankFirst);
}

// Names and bar colours of the two lab-chart series, used by labContent.
const QList<ChartSeries> LabSeries = {{QStringLiteral("Male"), QColor(0, 0, 0)},
                                      {QStringLiteral("Female"), QColor(255, 0, 0)}};

} // namespace

// "Reports" -----------------------------------------------------------------------------------

PatientReportsScreen::PatientReportsScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent)
{
    // Builds the three tabs, fills the lists, applies the rights, wires the signals and ends by
    // reading both lists once.
    setObjectName(QStringLiteral("PatientReports"));
    setWindowTitle(QStringLiteral("Reports"));
    auto* root = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    root->addWidget(m_tabs);
    m_status = statusLine(this);
    root->addWidget(m_status);

    // Employees
    auto* staffPage = new QWidget(m_tabs);
    auto* staffLayout = new QVBoxLayout(staffPage);
    auto* criteria = new QGroupBox(QStringLiteral("Criteria"), staffPage);
    auto* cg = new QGridLayout(criteria);
    m_category = list(QStringLiteral("cboCategory"), criteria);
    m_type = list(QStringLiteral("cboType"), criteria);
    m_designation = list(QStringLiteral("cboDesignation"), criteria);
    cg->addWidget(new QLabel(QStringLiteral("Category:"), criteria), 0, 0);
    cg->addWidget(m_category, 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("Type:"), criteria), 1, 0);
    cg->addWidget(m_type, 1, 1);
    cg->addWidget(new QLabel(QStringLiteral("Designation:"), criteria), 2, 0);
    cg->addWidget(m_designation, 2, 1);
    m_onJob = new QRadioButton(QStringLiteral("On Job"), criteria);
    m_left = new QRadioButton(QStringLiteral("Left"), criteria);
    m_all = new QRadioButton(QStringLiteral("All"), criteria);
    m_onJob->setChecked(true);
    cg->addWidget(m_onJob, 0, 2);
    cg->addWidget(m_left, 1, 2);
    cg->addWidget(m_all, 2, 2);
    auto* staffReport =
        button(QStringLiteral("Report"), QStringLiteral("cmdStaffReport"), criteria);
    cg->addWidget(staffReport, 0, 3);
    cg->setColumnStretch(4, 1);
    staffLayout->addWidget(criteria);
    m_staffGrid = listGrid(QStringLiteral("grdStaff"));
    staffLayout->addWidget(m_staffGrid, 1);
    m_tabs->addTab(staffPage, QStringLiteral("Employees"));

    // Patients
    auto* patientPage = new QWidget(m_tabs);
    auto* patientLayout = new QVBoxLayout(patientPage);
    auto* search = new QGroupBox(QStringLiteral("Search Criteria"), patientPage);
    auto* sg = new QGridLayout(search);
    m_consultant = list(QStringLiteral("cboConsultant"), search);
    // The patient list opens on the last 60 days up to today.
    m_from = dateBox(QStringLiteral("dtFrom"), Clock::today().addDays(-60), search);
    m_to = dateBox(QStringLiteral("dtTo"), Clock::today(), search);
    sg->addWidget(new QLabel(QStringLiteral("Consultant Name:"), search), 0, 0);
    sg->addWidget(m_consultant, 0, 1, 1, 3);
    sg->addWidget(new QLabel(QStringLiteral("From date:"), search), 1, 0);
    sg->addWidget(m_from, 1, 1);
    sg->addWidget(new QLabel(QStringLiteral("To date:"), search), 1, 2);
    sg->addWidget(m_to, 1, 3);
    auto* showList = button(QStringLiteral("Show List"), QStringLiteral("cmdShowList"), search);
    auto* patientReport =
        button(QStringLiteral("Report"), QStringLiteral("cmdPatientReport"), search);
    sg->addWidget(showList, 0, 4);
    sg->addWidget(patientReport, 1, 4);
    sg->setColumnStretch(5, 1);
    patientLayout->addWidget(search);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Search by Name:"), patientPage));
    m_name = new QLineEdit(patientPage);
    m_name->setObjectName(QStringLiteral("txtName"));
    nameRow->addWidget(m_name, 1);
    m_patientCount = new QLabel(patientPage);
    m_patientCount->setObjectName(QStringLiteral("lblCount"));
    nameRow->addWidget(m_patientCount);
    patientLayout->addLayout(nameRow);
    m_patientGrid = listGrid(QStringLiteral("grdPatients"));
    m_patients = new QStandardItemModel(this);
    m_patientGrid->setModel(m_patients);
    patientLayout->addWidget(m_patientGrid, 1);
    m_tabs->addTab(patientPage, QStringLiteral("Patients"));

    // Consultant Summary
    auto* summaryPage = new QWidget(m_tabs);
    auto* summaryLayout = new QVBoxLayout(summaryPage);
    auto* kinds = new QGroupBox(QStringLiteral("Reports"), summaryPage);
    auto* kg = new QGridLayout(kinds);
    m_sumAll = new QRadioButton(QStringLiteral("All"), kinds);
    m_sumLab = new QRadioButton(QStringLiteral("Lab Tests"), kinds);
    m_sumSpecial = new QRadioButton(QStringLiteral("Special Diagnostics"), kinds);
    m_sumAll->setChecked(true);
    kg->addWidget(m_sumAll, 0, 0);
    kg->addWidget(m_sumLab, 0, 1);
    kg->addWidget(m_sumSpecial, 0, 2);
    m_useConsultant = new QCheckBox(QStringLiteral("Consultant"), kinds);
    m_useConsultant->setObjectName(QStringLiteral("chkConsultant"));
    m_sumConsultant = list(QStringLiteral("cboSumConsultant"), kinds);
    kg->addWidget(m_useConsultant, 1, 0);
    kg->addWidget(m_sumConsultant, 1, 1, 1, 2);
    m_useDate = new QCheckBox(QStringLiteral("Use Date"), kinds);
    m_useDate->setObjectName(QStringLiteral("chkUseDate"));
    m_sumFrom = dateBox(QStringLiteral("dtSumFrom"), Clock::today(), kinds);
    m_sumTo = dateBox(QStringLiteral("dtSumTo"), Clock::today(), kinds);
    kg->addWidget(m_useDate, 2, 0);
    kg->addWidget(new QLabel(QStringLiteral("From date:"), kinds), 3, 0);
    kg->addWidget(m_sumFrom, 3, 1);
    kg->addWidget(new QLabel(QStringLiteral("To date:"), kinds), 4, 0);
    kg->addWidget(m_sumTo, 4, 1);
    auto* summary = button(QStringLiteral("Summary"), QStringLiteral("cmdSummary"), kinds);
    kg->addWidget(summary, 5, 0);
    summaryLayout->addWidget(kinds);
    summaryLayout->addStretch();
    m_tabs->addTab(summaryPage, QStringLiteral("Consultant Summary"));
    // The summary's consultant list and dates stay disabled until their check boxes are ticked.
    m_sumConsultant->setEnabled(false);
    m_sumFrom->setEnabled(false);
    m_sumTo->setEnabled(false);

    auto* close = button(QStringLiteral("Close"), QStringLiteral("cmdClose"), this);
    root->addLayout(commandRow({}, {close}));

    // The lists, the dates and the rights.
    guarded([&] {
        // The summary's consultant list gets no blank first entry, unlike these two.
        fill(db, m_category, categoriesList(), true);
        fill(db, m_consultant, consultantsList(), true);
        fill(db, m_sumConsultant, consultantsList(), false);
    });
    // Without this right the staff report button is disabled and the grid hidden. The patient list
    // and report follow a separate right just below.
    const bool staffRight = session.Rights.has(9, Flag::RRPt);
    staffReport->setEnabled(staffRight);
    m_staffGrid->setVisible(staffRight);
    const bool patientRight = session.Rights.has(2, Flag::RB);
    patientReport->setEnabled(patientRight);
    showList->setEnabled(patientRight);
    m_patientGrid->setVisible(patientRight);
    // Every drop-down made so far gets the typing filter, which eventFilter consults first.
    for (QComboBox* box : findChildren<QComboBox*>())
        box->installEventFilter(this);

    connect(m_category, &QComboBox::activated, this, [this] { categoryChosen(); });
    connect(m_type, &QComboBox::activated, this, [this] { typeChosen(); });
    connect(m_designation, &QComboBox::activated, this, [this] { refreshStaff(); });
    // toggled fires for the button turned off as well as the one turned on; acting only on true
    // reads the list once per change.
    for (QRadioButton* r : {m_onJob, m_left, m_all})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                refreshStaff();
        });
    connect(staffReport, &QPushButton::clicked, this, &PatientReportsScreen::printStaff);
    connect(m_consultant, &QComboBox::activated, this, [this] { refreshPatients(); });
    connect(m_name, &QLineEdit::textChanged, this, [this] { refreshPatients(); });
    connect(showList, &QPushButton::clicked, this, &PatientReportsScreen::refreshPatients);
    connect(patientReport, &QPushButton::clicked, this, &PatientReportsScreen::printPatients);
    // Reaching the bottom of the patient grid asks for the next page; morePatients does nothing
    // once the last page has been read.
    connect(m_patientGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v == m_patientGrid->verticalScrollBar()->maximum())
            morePatients();
    });
    // Each check box enables its field directly. The criteria methods read a field only when its
    // box is ticked.
    connect(m_useConsultant, &QCheckBox::toggled, m_sumConsultant, &QWidget::setEnabled);
    connect(m_useDate, &QCheckBox::toggled, m_sumFrom, &QWidget::setEnabled);
    connect(m_useDate, &QCheckBox::toggled, m_sumTo, &QWidget::setEnabled);
    connect(summary, &QPushButton::clicked, this, &PatientReportsScreen::printSummary);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);

    // Both lists are read at once with the default criteria.
    refreshStaff();
    refreshPatients();
}

// A swallowed keystroke stops here; everything else is passed to Screen.
bool PatientReportsScreen::eventFilter(QObject* watched, QEvent* event)
{
    return swallowsTyping(watched, event) || Screen::eventFilter(watched, event);
}

void PatientReportsScreen::showStatus(const QString& text)
{
    m_status->setText(text);
}

// Maps the radio buttons to a status, with On Job as the fallback when neither Left nor All is
// checked.
StaffCriteria PatientReportsScreen::staffCriteria() const
{
    return {m_category->currentText(), m_type->currentText(), m_designation->currentText(),
            m_left->isChecked()  ? StaffStatus::Left
            : m_all->isChecked() ? StaffStatus::All
                                 : StaffStatus::OnJob};
}

PatientCriteria PatientReportsScreen::patientCriteria() const
{
    return {m_consultant->currentText(), m_from->date(), m_to->date(), m_name->text()};
}

// The consultant and period stay unset unless their boxes are ticked, which leaves them out of the
// summary.
SummaryCriteria PatientReportsScreen::summaryCriteria() const
{
    SummaryCriteria c;
    c.kind = m_sumLab->isChecked()       ? SummaryKind::LabTests
             : m_sumSpecial->isChecked() ? SummaryKind::SpecialDiagnostics
                                         : SummaryKind::All;
    if (m_useConsultant->isChecked())
        c.consultant = m_sumConsultant->currentText();
    if (m_useDate->isChecked())
        c.period = Period{m_sumFrom->date(), m_sumTo->date()};
    return c;
}

// Picking a category empties the type and designation lists, and refills types only for an entry
// with a positive id. It then cascades through typeChosen, so the designations and the grid
// follow.
void PatientReportsScreen::categoryChosen()
{
    const qint64 cid = ListEntryId(m_category->currentText());
    guarded([&] {
        m_type->clear();
        m_designation->clear();
        if (cid > 0)
            fill(db(), m_type, typesList(cid), true);
    });
    typeChosen();
}

// Refills designations for a positive type id, then rereads the employees with the new criteria.
void PatientReportsScreen::typeChosen()
{
    const qint64 typ = ListEntryId(m_type->currentText());
    guarded([&] {
        m_designation->clear();
        if (typ > 0)
            fill(db(), m_designation, designationsList(typ), true);
    });
    refreshStaff();
}

void PatientReportsScreen::refreshStaff()
{
    // isVisible is false whenever the screen or this tab is not shown, including while the
    // constructor runs; then the right alone decides whether the list is read.
    if (!m_staffGrid->isVisible() && !session().Rights.has(9, Flag::RRPt))
        return;
    try {
        const ListQuery q = staffGrid(staffCriteria());
        FillGrid(db(), q.sql, q.params, m_staffGrid);
        showStatus({});
    } catch (const DbError& e) {
        // The list is not left looking current.
        if (m_staffGrid->model())
            static_cast<GridModel*>(m_staffGrid->model())->clear();
        showStatus(QStringLiteral("The employee list could not be read: ") + e.text());
    }
}

// Starts the patient list over: empties the grid, resets the paging key to 0, and reads the count
// for the label before fetching the first page. If the count fails, paging is switched off and no
// page is read.
void PatientReportsScreen::refreshPatients()
{
    m_patients->clear();
    m_lastSerial = 0;
    m_morePatients = true;
    try {
        const qint64 n = patientCount(db(), patientCriteria());
        m_patientCount->setText(QStringLiteral("Records : %1").arg(n));
        showStatus({});
    } catch (const DbError& e) {
        m_patientCount->clear();
        m_morePatients = false;
        showStatus(QStringLiteral("The patient list could not be read: ") + e.text());
        return;
    }
    morePatients();
}

// Appends the next page of up to 200 rows after m_lastSerial, the serial of the last row shown.
// Each result row carries eight shown columns, plus that serial at index 8.
void PatientReportsScreen::morePatients()
{
    if (!m_morePatients)
        return;
    const int page = 200;
    try {
        const ListQuery q = patientGrid(db(), patientCriteria(), page, m_lastSerial);
        QSqlQuery rows = db().exec(q.sql, q.params);
        // Headers are set only for the first page, from the query's own captions. clear removes
        // them, so the next first page sets them again.
        if (m_patients->columnCount() == 0) {
            QStringList heads = columnCaptions(rows);
            heads.removeLast(); // the serial the next page starts after
            m_patients->setHorizontalHeaderLabels(heads);
        }
        int n = 0;
        while (rows.next()) {
            QList<QStandardItem*> items;
            for (int c = 0; c < 8; ++c) {
                QString text = rows.value(c).toString();
                // The first ten characters are read as an ISO date and written as dd-MMM-yyyy with
                // C-locale month names, so the text does not depend on the user's locale.
                if (c == 6) // the registration date, read back as a date on both engines
                    text = QLocale::c().toString(QDate::fromString(text.left(10), Qt::ISODate),
                                                 QStringLiteral("dd-MMM-yyyy"));
                auto* item = new QStandardItem(text);
                item->setEditable(false);
                items.append(item);
            }
            m_patients->appendRow(items);
            m_lastSerial = rows.value(8).toLongLong();
            ++n;
        }
        // A full page means more may follow: 200 rows keep paging on, while 137 rows end it. A
        // last page of exactly 200 costs one more query that returns nothing.
        m_morePatients = n == page;
    } catch (const DbError& e) {
        // A failed page empties the whole grid rather than leaving part of a list.
        m_patients->clear();
        m_morePatients = false;
        showStatus(QStringLiteral("The patient list could not be read: ") + e.text());
    }
}

// Checks the right again at print time, then gives PreviewReport a builder that reads the
// employees with criteria taken before the preview starts.
void PatientReportsScreen::printStaff()
{
    if (!session().Rights.has(9, Flag::RRPt))
        return Prompt::current().show(Problem::permissionDenied());
    const StaffCriteria c = staffCriteria();
    PreviewReport(this, session(), [&] {
        Printout p = employeesPrintout(db(), c);
        return PrepareReport(p.report, p.data, true, true, session());
    });
}

// Same pattern as printStaff, under the patient right.
void PatientReportsScreen::printPatients()
{
    if (!session().Rights.has(2, Flag::RB))
        return Prompt::current().show(Problem::permissionDenied());
    const PatientCriteria c = patientCriteria();
    PreviewReport(this, session(), [&] {
        Printout p = patientsPrintout(db(), c);
        return PrepareReport(p.report, p.data, true, true, session());
    });
}

// Uses the summary criteria as they stand when the button is pressed.
void PatientReportsScreen::printSummary()
{
    const SummaryCriteria c = summaryCriteria();
    PreviewReport(this, session(), [&] {
        Printout p = consultantSummaryPrintout(db(), c);
        return PrepareReport(p.report, p.data, true, true, session());
    });
}

// "GENERAL REPORTS" ---------------------------------------------------------------------------

ChartReportsScreen::ChartReportsScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent)
{
    // Builds the lab tab and four chart tabs, fills their lists, applies the right and wires the
    // signals.
    setObjectName(QStringLiteral("ChartReports"));
    setWindowTitle(QStringLiteral("Reports"));
    auto* root = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("GENERAL REPORTS"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: #1f3a5f;"));
    root->addWidget(heading);
    m_tabs = new QTabWidget(this);
    root->addWidget(m_tabs, 1);
    m_status = statusLine(this);
    root->addWidget(m_status);

    // Makes a chart with a right-click "Save as PDF" menu and appends it to m_charts. It is called
    // once per tab, in tab order, which makes m_charts[i] the chart of tab i: lab 0, special 1,
    // tests 2, patients 3, revenue 4.
    auto chartWithPdf = [this](QWidget* page, const QString& name) {
        auto* chart = new BarChartView(page);
        chart->setObjectName(name);
        chart->setMinimumHeight(320);
        chart->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(chart, &QWidget::customContextMenuRequested, this, [this, chart](const QPoint& at) {
            QMenu menu;
            menu.addAction(QStringLiteral("Save as PDF"), this, &ChartReportsScreen::saveChartPdf);
            menu.exec(chart->mapToGlobal(at));
        });
        m_charts.append(chart);
        return chart;
    };
    // Every tab also gets a button that saves the chart of whichever tab is current.
    auto pdfButton = [this](QWidget* page) {
        auto* b = button(QStringLiteral("Save as PDF"), QStringLiteral("cmdPdf"), page);
        connect(b, &QPushButton::clicked, this, &ChartReportsScreen::saveChartPdf);
        return b;
    };

    // " Lab Test Reports"
    auto* lab = new QWidget(m_tabs);
    auto* labLayout = new QHBoxLayout(lab);
    auto* criteria = new QGroupBox(QStringLiteral("Criteria"), lab);
    auto* cg = new QVBoxLayout(criteria);
    m_selectTests = new QCheckBox(QStringLiteral("Select Tests"), criteria);
    m_selectTests->setObjectName(QStringLiteral("chkTests"));
    m_tests = new QListWidget(criteria);
    m_tests->setObjectName(QStringLiteral("lstTests"));
    m_tests->setSelectionMode(QAbstractItemView::MultiSelection);
    m_tests->setEnabled(false);
    m_useConsultant = new QCheckBox(QStringLiteral("Consultant"), criteria);
    m_useConsultant->setObjectName(QStringLiteral("chkConsultant"));
    m_consultant = list(QStringLiteral("cboConsultant"), criteria);
    m_consultant->setEnabled(false);
    m_useDate = new QCheckBox(QStringLiteral("Use Date"), criteria);
    m_useDate->setObjectName(QStringLiteral("chkUseDate"));
    const QDate today = Clock::today();
    // The lab dates default to the first of this month through today.
    m_from = dateBox(QStringLiteral("dtFrom"), QDate(today.year(), today.month(), 1), criteria);
    m_to = dateBox(QStringLiteral("dtTo"), today, criteria);
    m_from->setEnabled(false);
    m_to->setEnabled(false);
    cg->addWidget(m_selectTests);
    cg->addWidget(m_tests, 1);
    cg->addWidget(m_useConsultant);
    cg->addWidget(m_consultant);
    cg->addWidget(m_useDate);
    auto* dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("From date:"), criteria), 0, 0);
    dates->addWidget(m_from, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("To date:"), criteria), 1, 0);
    dates->addWidget(m_to, 1, 1);
    cg->addLayout(dates);
    auto* details =
        button(QStringLiteral("Detailed Report"), QStringLiteral("cmdDetails"), criteria);
    auto* summary = button(QStringLiteral("Summary"), QStringLiteral("cmdSummary"), criteria);
    auto* showChart =
        button(QStringLiteral("Show Chart"), QStringLiteral("cmdShowChart"), criteria);
    auto* both =
        button(QStringLiteral("Patient + Test"), QStringLiteral("cmdPatientTest"), criteria);
    for (QPushButton* b : {details, summary, showChart, both})
        cg->addWidget(b);
    criteria->setMaximumWidth(360);
    labLayout->addWidget(criteria);
    auto* labRight = new QVBoxLayout;
    labRight->addWidget(chartWithPdf(lab, QStringLiteral("chtLab")), 1);
    labRight->addWidget(pdfButton(lab), 0, Qt::AlignRight);
    labLayout->addLayout(labRight, 1);
    m_tabs->addTab(lab, QStringLiteral(" Lab Test Reports"));

    // The four chart tabs: a choice, sometimes a grid, the chart.
    auto chartTab = [&](const QString& title, const QString& choice, QComboBox*& box,
                        const QString& boxName, QTableView** grid, const QString& chartName) {
        auto* page = new QWidget(m_tabs);
        auto* layout = new QVBoxLayout(page);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(choice, page));
        box = list(boxName, page);
        box->setMinimumWidth(140);
        row->addWidget(box);
        row->addStretch();
        row->addWidget(pdfButton(page));
        layout->addLayout(row);
        auto* body = new QHBoxLayout;
        if (grid) {
            *grid = listGrid(boxName + QStringLiteral("Grid"));
            (*grid)->setParent(page);
            (*grid)->setMaximumWidth(380);
            body->addWidget(*grid);
        }
        body->addWidget(chartWithPdf(page, chartName), 1);
        layout->addLayout(body, 1);
        m_tabs->addTab(page, title);
    };
    chartTab(QStringLiteral("Special Diagnostics"), QStringLiteral("Month:"), m_specialMonth,
             QStringLiteral("cboSplMonth"), nullptr, QStringLiteral("chtSpecial"));
    chartTab(QStringLiteral("Test Chart"), QStringLiteral("Month:"), m_testMonth,
             QStringLiteral("cboTestMonth"), nullptr, QStringLiteral("chtTests"));
    chartTab(QStringLiteral("Patient Chart"), QStringLiteral("Year:"), m_year,
             QStringLiteral("cboYear"), &m_patientGrid, QStringLiteral("chtPatients"));
    chartTab(QStringLiteral("Consultant Revenue"), QStringLiteral("Month:"), m_revenueMonth,
             QStringLiteral("cboRevMonth"), &m_revenueGrid, QStringLiteral("chtRevenue"));

    auto* close = button(QStringLiteral("Close"), QStringLiteral("cmdClose"), this);
    root->addLayout(commandRow({}, {close}));

    // Lists by index probes; the test list as "CODE   (Name)".
    guarded([&] {
        fill(db, m_consultant, consultantsList(), false);
        m_testMonth->addItems(testChartMonths(db));
        m_specialMonth->addItems(specialChartMonths(db));
        for (int y : patientChartYears(db))
            m_year->addItem(QString::number(y));
        m_revenueMonth->addItems(revenueChartMonths(db));
        // Each test-list entry is built by testEntry from the query's first two columns.
        const ListQuery tests = testsList();
        QSqlQuery q = db.exec(tests.sql, tests.params);
        while (q.next())
            m_tests->addItem(testEntry(q.value(0).toString(), q.value(1).toString()));
    });
    // No month or year starts out chosen, so no chart is drawn until the user picks one. This runs
    // before the signals are connected, so it triggers nothing.
    for (QComboBox* box : {m_testMonth, m_specialMonth, m_year, m_revenueMonth})
        box->setCurrentIndex(-1);
    // Only the detailed and summary reports depend on this right; the chart and patient-plus-test
    // buttons stay enabled.
    const bool right = session.Rights.has(5, Flag::RRPt);
    details->setEnabled(right);
    summary->setEnabled(right);
    for (QComboBox* box : findChildren<QComboBox*>())
        box->installEventFilter(this);
    // The test list gets the filter for its focus-out, not for typing, since swallowsTyping acts
    // only on drop-downs.
    m_tests->installEventFilter(this);

    connect(m_selectTests, &QCheckBox::toggled, m_tests, &QWidget::setEnabled);
    connect(m_useConsultant, &QCheckBox::toggled, m_consultant, &QWidget::setEnabled);
    connect(m_useDate, &QCheckBox::toggled, m_from, &QWidget::setEnabled);
    connect(m_useDate, &QCheckBox::toggled, m_to, &QWidget::setEnabled);
    // The lab chart is redrawn on every change of consultant or date, whether or not that
    // criterion is ticked; labCriteria then decides what counts.
    connect(m_consultant, &QComboBox::currentIndexChanged, this, [this] { showLabChart(); });
    connect(m_from, &QDateEdit::dateChanged, this, [this] { showLabChart(); });
    connect(m_to, &QDateEdit::dateChanged, this, [this] { showLabChart(); });
    connect(showChart, &QPushButton::clicked, this, &ChartReportsScreen::showLabChart);
    connect(details, &QPushButton::clicked, this, &ChartReportsScreen::printDetails);
    connect(summary, &QPushButton::clicked, this, &ChartReportsScreen::printSummary);
    connect(both, &QPushButton::clicked, this, &ChartReportsScreen::printPatientTests);
    connect(m_testMonth, &QComboBox::activated, this, [this] { showTestChart(); });
    connect(m_specialMonth, &QComboBox::activated, this, [this] { showSpecialChart(); });
    // The year list reacts to any index change; the month lists react only to a pick by the user.
    connect(m_year, &QComboBox::currentIndexChanged, this, [this] { showPatientChart(); });
    connect(m_revenueMonth, &QComboBox::activated, this, [this] { showRevenueChart(); });
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
}

bool ChartReportsScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the test list draws the chart for the tests chosen.
    if (watched == m_tests && event->type() == QEvent::FocusOut)
        showLabChart();
    // The focus-out is not consumed: the result is still whatever swallowsTyping or Screen
    // decides.
    return swallowsTyping(watched, event) || Screen::eventFilter(watched, event);
}

// Returns null for a tab index outside m_charts, because QList::value gives a default value there.
BarChartView* ChartReportsScreen::chart(int tab) const
{
    return m_charts.value(tab);
}

void ChartReportsScreen::showStatus(const QString& text)
{
    m_status->setText(text);
}

// Fills in only the ticked criteria. With Select Tests ticked, the tests are the texts of the
// selected entries.
LabCriteria ChartReportsScreen::labCriteria() const
{
    LabCriteria c;
    if (m_useConsultant->isChecked())
        c.consultant = m_consultant->currentText();
    if (m_useDate->isChecked())
        c.period = Period{m_from->date(), m_to->date()};
    if (m_selectTests->isChecked())
        for (const QListWidgetItem* item : m_tests->selectedItems())
            c.tests.append(item->text());
    return c;
}

// Lab chart content: its title, the male and female series, and the bars for the current criteria.
ChartContent ChartReportsScreen::labContent() const
{
    return {QStringLiteral("Lab Tests"), LabSeries, labChart(db(), labCriteria())};
}

// Redraws the lab chart under a wait cursor, which is restored after either success or a database
// error.
void ChartReportsScreen::showLabChart()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_charts[0]->setContent(labContent());
        showStatus({});
    } catch (const DbError& e) {
        // A chart that could not be drawn is not left looking current.
        m_charts[0]->clear();
        showStatus(QStringLiteral("The chart could not be drawn: ") + e.text());
    }
    QApplication::restoreOverrideCursor();
}

void ChartReportsScreen::printDetails()
{
    const LabCriteria c = labCriteria();
    PreviewReport(this, session(), [&] {
        Printout p = testDetailsPrintout(db(), c);
        return PrepareReport(p.report, p.data, true, true, session());
    });
}

// Inside the preview builder, the chart on the lab tab is redrawn first, so the screen matches the
// picture that goes into the report.
void ChartReportsScreen::printSummary()
{
    const LabCriteria c = labCriteria();
    PreviewReport(this, session(), [&] {
        const ChartContent content = labContent();
        m_charts[0]->setContent(content);
        // The chart as a picture, in memory: into the report and onto the clipboard.
        const QImage picture = renderChart(content);
        QGuiApplication::clipboard()->setImage(picture);
        Printout p = testSummaryPrintout(db(), c, picture);
        return PrepareReport(p.report, p.data, true, true, session());
    });
}

void ChartReportsScreen::printPatientTests()
{
    const LabCriteria c = labCriteria();
    PreviewReport(this, session(), [&] {
        Printout p = patientTestsPrintout(db(), c);
        return PrepareReport(p.report, p.data, true, true, session());
    });
}

// Draws the chosen month's test chart in chart 2, the Test Chart tab.
void ChartReportsScreen::showTestChart()
{
    guarded([&] {
        m_charts[2]->setContent({QStringLiteral("Test Chart  ") + m_testMonth->currentText(),
                                 {{QStringLiteral("Tests"), QColor(0, 0, 255)}},
                                 testChart(db(), m_testMonth->currentText())});
    });
}

// Chart 1 is the Special Diagnostics tab.
void ChartReportsScreen::showSpecialChart()
{
    guarded([&] {
        m_charts[1]->setContent(
            {QStringLiteral("Special Diagnostics  ") + m_specialMonth->currentText(),
             {{QStringLiteral("Number"), QColor(205, 145, 251)}},
             specialChart(db(), m_specialMonth->currentText())});
    });
}

// Draws nothing while no year is chosen.
void ChartReportsScreen::showPatientChart()
{
    if (m_year->currentIndex() < 0)
        return;
    guarded([&] {
        const QList<ChartBar> bars = patientChart(db(), m_year->currentText().toInt());
        m_charts[3]->setContent({QStringLiteral("Patients  ") + m_year->currentText(),
                                 {{QStringLiteral("Patients"), QColor(153, 31, 121)}},
                                 bars});
        // The grid lists bars from the second one onward, so bar 0 appears only in the chart. The
        // new model is parented to the grid.
        auto* model = new QStandardItemModel(int(bars.size()) - 1, 2, m_patientGrid);
        model->setHorizontalHeaderLabels({QStringLiteral("MNT"), QStringLiteral("Patients")});
        for (int i = 1; i < bars.size(); ++i) {
            model->setItem(i - 1, 0, new QStandardItem(bars[i].category));
            model->setItem(i - 1, 1, new QStandardItem(QString::number(bars[i].values.value(0))));
        }
        // The old model is deleted later, and only when the grid owns it, so a model owned
        // elsewhere is left alone.
        QAbstractItemModel* old = m_patientGrid->model();
        m_patientGrid->setModel(model);
        if (old && old->parent() == m_patientGrid)
            old->deleteLater();
    });
}

void ChartReportsScreen::showRevenueChart()
{
    guarded([&] {
        const QString month = m_revenueMonth->currentText();
        const QList<ChartBar> bars = revenueChart(db(), month);
        m_charts[4]->setContent({QStringLiteral("Consultant Revenue  ") + month,
                                 {{QStringLiteral("Amount"), QColor(132, 195, 28)}},
                                 bars});
        // Same grid scheme as the patient chart, with the month repeated on every row.
        auto* model = new QStandardItemModel(int(bars.size()) - 1, 3, m_revenueGrid);
        model->setHorizontalHeaderLabels(
            {QStringLiteral("MNT"), QStringLiteral("Doctor"), QStringLiteral("Amount")});
        for (int i = 1; i < bars.size(); ++i) {
            model->setItem(i - 1, 0, new QStandardItem(month));
            model->setItem(i - 1, 1, new QStandardItem(bars[i].category));
            // Amounts are shown without decimals and right-aligned: 1234.6 shows as 1235.
            auto* amount = new QStandardItem(QString::number(bars[i].values.value(0), 'f', 0));
            amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            model->setItem(i - 1, 2, amount);
        }
        QAbstractItemModel* old = m_revenueGrid->model();
        m_revenueGrid->setModel(model);
        if (old && old->parent() == m_revenueGrid)
            old->deleteLater();
    });
}

// Criteria lines for a tab's PDF. For the lab tab these are the consultant and period lines;
// otherwise the chosen month or year, or "All" when none is chosen. The mapping from tab to list
// follows the tab order.
QStringList ChartReportsScreen::chartCriteria(int tab) const
{
    if (tab == 0) {
        const LabCriteria c = labCriteria();
        return {labDoctorLine(c), labPeriodLine(c, true)};
    }
    const QComboBox* choice = tab == 1   ? m_specialMonth
                              : tab == 2 ? m_testMonth
                              : tab == 3 ? m_year
                                         : m_revenueMonth;
    return {(tab == 3 ? QStringLiteral("Year : ") : QStringLiteral("Month : ")) +
            (choice->currentText().isEmpty() ? QStringLiteral("All") : choice->currentText())};
}

// Saves the current tab's chart. The suggested file sits in the home folder and is named from the
// chart title, with spaces collapsed and turned into underscores: "Lab Tests" gives Lab_Tests.pdf.
// Cancelling the dialog returns an empty path, and nothing is saved.
void ChartReportsScreen::saveChartPdf()
{
    const int tab = m_tabs->currentIndex();
    BarChartView* view = chart(tab);
    if (!view)
        return;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save as PDF"),
        QDir::home().filePath(
            view->content().title.simplified().replace(QLatin1Char(' '), QLatin1Char('_')) +
            QStringLiteral(".pdf")),
        QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    guarded([&] { reports::saveChartPdf(path, view->content(), chartCriteria(tab), session()); });
}

// Registers both report screens and then the dashboard panel.
void registerReportScreens(ScreenRegistry& registry)
{
    registry.add(ScreenId::PatientReports, [](Database& db, Session& s) -> QWidget* {
        return new PatientReportsScreen(db, s);
    });
    registry.add(ScreenId::ChartReports, [](Database& db, Session& s) -> QWidget* {
        return new ChartReportsScreen(db, s);
    });
    registerDashboard(registry);
}

} // namespace wdx
