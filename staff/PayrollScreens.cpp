/*
 * Builds two payroll screens and the small widget helpers they share, and registers five payroll
 * screen constructors with the ScreenRegistry. SalaryGenerationsScreen lists the months in
 * MonthCrt and proposes the next one through Payroll. It can generate, close or print that month.
 * SalaryReportingScreen turns its year, month range, category, designation and employee choices
 * into a SalaryReportFilter for PrepareSalaryReport. Each button slot checks the session's
 * PayrollRights flag before acting and runs its database work inside guarded. Previews go through
 * previewPayrollReport, which opens nothing for empty pages.
 */
#include "PayrollScreens.h"

#include "Clock.h"
#include "Database.h"
#include "FormKeys.h"
#include "Format.h"
#include "PayrollReports.h"
#include "PayrollWidgets.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "StaffService.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace wdx {

// An amount box: right-aligned, at most 140 wide, and limited to digits by the key filter. Here it
// also serves as the employee id box.
QLineEdit* payrollAmountBox(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(140);
    ApplyKeyFilter(e, KeyFilter::Digits);
    return e;
}

QLineEdit* payrollReadOnlyBox(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

QGroupBox* payrollFrame(const QString& caption)
{
    auto* g = new QGroupBox(caption);
    g->setObjectName(caption);
    return g;
}

// The label is first reset to an empty 120x150 framed box, so a null image leaves a blank frame.
// Otherwise the label takes the size fittedPictureSize gives within that area, and the image is
// scaled to exactly that size.
void showPayrollPhoto(QLabel* box, const QImage& image)
{
    static const QSize area(120, 150);
    box->clear();
    box->setFixedSize(area);
    box->setFrameShape(QFrame::Box);
    if (image.isNull())
        return;
    const QSize fitted = fittedPictureSize(image.size(), area);
    box->setFixedSize(fitted);
    box->setPixmap(
        QPixmap::fromImage(image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

QString wholeAmount(double value)
{
    return formatAmount(value, 0);
}

// Grid columns are counted from the model's second column, so column 0 reads model column 1 and
// column 2 reads model column 3. A missing model or an out-of-range row gives an invalid QVariant,
// which converts to an empty string or 0.
QVariant gridValue(const QTableView* grid, int row, int column)
{
    const QAbstractItemModel* m = grid->model();
    if (!m || row < 0 || row >= m->rowCount())
        return {};
    return m->index(row, column + 1).data(Qt::EditRole);
}

void fillBankList(Database& db, QComboBox* list)
{
    FillList(db, QStringLiteral("select BSNO, Name from Bank order by Name"), {}, list, true,
             false);
}

QString bankBalanceText(double balance)
{
    return QStringLiteral("Balance Rs. : ") + wholeAmount(balance);
}

namespace {

bool has(const Session& s, Flag flag)
{
    return s.Rights.has(PayrollRights, flag);
}

} // namespace

// make_shared copies the pages into shared const storage, so the preview keeps them after the
// caller's temporary is gone.
void previewPayrollReport(QWidget* owner, const Session& session, const ReportPages& pages)
{
    if (pages.count() > 0)
        PreviewReport(std::make_shared<const ReportPages>(pages), session.DefaultPrinterName, owner)
            ->open();
}

// "Salary Generations" -------------------------------------------------------------------------

SalaryGenerationsScreen::SalaryGenerationsScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_payroll(db, session)
{
    setWindowTitle(QStringLiteral("Salary Generations"));
    setObjectName(QStringLiteral("GenerateSalary"));
    auto* panel = new QWidget;
    auto* rows = new QVBoxLayout(panel);
    auto* months = payrollFrame(QStringLiteral("Created Months"));
    auto* monthsRows = new QVBoxLayout(months);
    m_grid = listGrid(QStringLiteral("CreatedMonths"));
    monthsRows->addWidget(m_grid);
    rows->addWidget(months, 1);
    auto* form = new QFormLayout;
    m_month = new QLineEdit;
    m_month->setObjectName(QStringLiteral("Month"));
    m_month->setMaximumWidth(120);
    form->addRow(QStringLiteral("Generate Salary for the Month:"), m_month);
    rows->addLayout(form);
    m_generate = commandButton(QStringLiteral("Generate Salary"), QStringLiteral("Generate"));
    m_close = commandButton(QStringLiteral("Close this Month"), QStringLiteral("CloseMonth"));
    m_print = commandButton(QStringLiteral("Print Salary Report"), QStringLiteral("Print"));
    auto* close = commandButton(QStringLiteral("Close"), QStringLiteral("Close"));
    rows->addLayout(commandRow({m_generate, m_close, m_print}, {close}));
    placeCentred(this, panel, 620);

    connect(m_generate, &QPushButton::clicked, this, &SalaryGenerationsScreen::generate);
    connect(m_close, &QPushButton::clicked, this, &SalaryGenerationsScreen::closeMonth);
    connect(m_print, &QPushButton::clicked, this, &SalaryGenerationsScreen::print);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    // Generation is re-checked through Payroll on every change of the month text. guarded keeps a
    // failing check from escaping the slot.
    connect(m_month, &QLineEdit::textChanged, this, [this] {
        guarded([&] { m_generate->setEnabled(m_payroll.generationEnabled(m_month->text())); });
    });
    // Disabling buttons is only a first gate. Each slot checks RD or RRPt again before acting.
    m_close->setEnabled(has(session, Flag::RD));
    m_print->setEnabled(has(session, Flag::RRPt));
    applyFormBehaviour(this);
    guarded([&] { refresh(); });
}

void SalaryGenerationsScreen::refresh()
{
    FillGrid(db(),
             QStringLiteral("select SNO, MonthNo, Mont, Clos from MonthCrt order by SNO desc"), {},
             m_grid);
    // Setting the proposed month fires textChanged, and the next line sets the button state
    // explicitly as well.
    m_month->setText(m_payroll.proposedMonth(Clock::today()));
    m_generate->setEnabled(m_payroll.generationEnabled(m_month->text()));
}

void SalaryGenerationsScreen::generate()
{
    if (!has(session(), Flag::RD))
        return Prompt::current().show(Problem::permissionDenied());
    // The wait cursor is restored before the result is examined, so it does not stay on when
    // generate throws and guarded returns false.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<Problem> problem;
    const bool ok = guarded([&] { problem = m_payroll.generate(m_month->text()); });
    QApplication::restoreOverrideCursor();
    if (!ok)
        return;
    if (problem)
        return showProblem(this, *problem);
    // refresh re-enables the button according to generationEnabled, so the button is disabled
    // again afterwards, until the month text changes.
    guarded([&] { refresh(); });
    m_generate->setEnabled(false);
    Prompt::current().show(
        Problem::information(QStringLiteral("Salary Update Completed"), QStringLiteral("Salary")));
}

void SalaryGenerationsScreen::closeMonth()
{
    if (!has(session(), Flag::RD))
        return Prompt::current().show(Problem::permissionDenied());
    // The close happens only after the user confirms.
    if (!Prompt::current().ask(QStringLiteral("Are you sure to close thismonth?"),
                               QStringLiteral("Close Month"), true))
        return;
    guarded([&] {
        // The month text is normalised before closing. refresh shares the guarded block, so it is
        // skipped if closeMonth throws.
        m_payroll.closeMonth(Payroll::normaliseMonth(m_month->text()));
        refresh();
    });
}

void SalaryGenerationsScreen::print()
{
    if (!has(session(), Flag::RRPt))
        return Prompt::current().show(Problem::permissionDenied());
    // The month chosen in the grid, else the latest.
    const QString month = gridValue(m_grid, std::max(selectedRow(m_grid), 0), 2).toString();
    guarded([&] {
        if (month.isEmpty() || m_payroll.monthRowCount(month) == 0)
            return Prompt::current().show(Problem::critical(
                QStringLiteral("No salary record to print."), QStringLiteral("No Record")));
        previewPayrollReport(this, session(), PrepareSalarySheet(db(), session(), month));
    });
}

// "Salary Reporting" ---------------------------------------------------------------------------

SalaryReportingScreen::SalaryReportingScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_payroll(db, session)
{
    setWindowTitle(QStringLiteral("Salary Reporting"));
    setObjectName(QStringLiteral("SalaryReports"));
    // Builds the five filter lists with a name and a minimum width of 200.
    auto list = [](const QString& name) {
        auto* c = new QComboBox;
        c->setObjectName(name);
        c->setMinimumWidth(200);
        return c;
    };
    m_year = list(QStringLiteral("Year"));
    m_from = list(QStringLiteral("FromMonth"));
    m_to = list(QStringLiteral("ToMonth"));
    m_category = list(QStringLiteral("Category"));
    m_designation = list(QStringLiteral("Designation"));
    m_eid = payrollAmountBox(QStringLiteral("EmployeeID"));
    m_empLabel = new QLabel;
    m_empLabel->setObjectName(QStringLiteral("EmpLabel"));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("NameSearch"));
    ApplyKeyFilter(m_search, KeyFilter::SafeText);
    m_activeOnly = new QRadioButton(QStringLiteral("Active"));
    m_inactive = new QRadioButton(QStringLiteral("Non Active"));
    m_all = new QRadioButton(QStringLiteral("All"));
    m_activeOnly->setChecked(true);
    m_results = listGrid(QStringLiteral("NameResults"));
    // The name results stay hidden until a search fills them.
    m_results->hide();

    auto* panel = new QWidget;
    auto* rows = new QVBoxLayout(panel);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Year:"), m_year);
    form->addRow(QStringLiteral("From Month:"), m_from);
    form->addRow(QStringLiteral("To Month:"), m_to);
    form->addRow(QStringLiteral("Category:"), m_category);
    form->addRow(QStringLiteral("Designation:"), m_designation);
    auto* emp = new QHBoxLayout;
    emp->addWidget(m_eid);
    emp->addWidget(m_empLabel, 1);
    form->addRow(QStringLiteral("Employee ID:"), emp);
    auto* search = new QHBoxLayout;
    search->addWidget(m_search, 1);
    search->addWidget(m_activeOnly);
    search->addWidget(m_inactive);
    search->addWidget(m_all);
    form->addRow(QString(), search);
    rows->addLayout(form);
    rows->addWidget(m_results, 1);
    auto* reportButton = commandButton(QStringLiteral("Report"), QStringLiteral("Report"));
    auto* close = commandButton(QStringLiteral("Close"), QStringLiteral("Close"));
    rows->addLayout(commandRow({reportButton}, {close}));
    placeCentred(this, panel, 640);
    reportButton->setEnabled(has(session, Flag::RRPt));

    // Enter in the id box or the search box runs its returnPressed handler below.
    FormKeys::setEnterRunsCommand(m_eid);
    FormKeys::setEnterRunsCommand(m_search);
    connect(reportButton, &QPushButton::clicked, this, &SalaryReportingScreen::report);
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);
    connect(m_eid, &QLineEdit::returnPressed, this, [this] { guarded([&] { showEmployee(); }); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { guarded([&] { searchNames(); }); });
    connect(m_search, &QLineEdit::textEdited, this, [this] { guarded([&] { searchNames(); }); });
    // Activating a result copies its id into the id box, hides the results and looks up the
    // employee, as if the id had been typed.
    connect(m_results, &QTableView::activated, this, [this](const QModelIndex& i) {
        m_eid->setText(gridValue(m_results, i.row(), 0).toString());
        m_results->hide();
        guarded([&] { showEmployee(); });
    });
    // The index is copied, not the id, which is valid because both month lists are filled by the
    // same query. For example, picking From id 5 while To holds id 3 moves To to the same index as
    // From.
    connect(m_from, &QComboBox::currentIndexChanged, this, [this] {
        // "To Month:" follows when it is blank or earlier.
        if (m_to->currentIndex() <= 0 || SelectedId(m_to) < SelectedId(m_from))
            m_to->setCurrentIndex(m_from->currentIndex());
    });

    guarded([&] {
        FillList(db, QStringLiteral("select distinct Yr from MonthCrt order by Yr"), {}, m_year,
                 false, true);
        for (QComboBox* c : {m_from, m_to})
            FillList(db, QStringLiteral("select SNO, Mont from MonthCrt order by SNO"), {}, c, true,
                     true);
        FillList(db, QStringLiteral("select CID, CategName from StaffCateg order by CID"), {},
                 m_category, true, true);
        FillList(db, QStringLiteral("select DgID, Designation from Designations order by DgID"), {},
                 m_designation, true, true);
        const auto open = m_payroll.openMonth();
        // findData gives -1 when the open month's SNO is not in the list, which leaves that list
        // without a selection.
        for (QComboBox* c : {m_from, m_to}) {
            if (open) {
                c->setCurrentIndex(c->findData(open->SNO));
            } else {
                // No open month: the current month as month number 1.
                c->addItem(ListEntryText(1, Payroll::monthText(Clock::today())), 1);
                c->setCurrentIndex(c->count() - 1);
            }
        }
    });
    applyFormBehaviour(this);
}

void SalaryReportingScreen::showEmployee()
{
    // The label is cleared first, so an unknown id (or text that toLongLong reads as 0) leaves it
    // empty, and filter() then uses no employee.
    m_empLabel->clear();
    QSqlQuery q =
        db().exec(QStringLiteral("select EmpName, Designation from QStaff2 where EID = ?"),
                  {m_eid->text().trimmed().toLongLong()});
    if (q.next())
        m_empLabel->setText(q.value(0).toString() + QStringLiteral("  ( ") + q.value(1).toString() +
                            QStringLiteral(" )"));
}

void SalaryReportingScreen::searchNames()
{
    // The typed text is bound as a parameter and wrapped in %, so it matches anywhere in the name,
    // ignoring case. "All" adds no Act condition.
    QString sql = QStringLiteral("select EID, EmpName, FName, Designation, CategName AS"
                                 " \"Category\" from QStaff2 where lower(EmpName) like lower(?)");
    if (m_activeOnly->isChecked())
        sql += QStringLiteral(" and Act = 1");
    else if (m_inactive->isChecked())
        sql += QStringLiteral(" and Act = 0");
    FillGrid(db(), sql + QStringLiteral(" order by EmpName"),
             {QLatin1Char('%') + m_search->text().trimmed() + QLatin1Char('%')}, m_results);
    m_results->show();
}

namespace {

// The list item without its leading id.
QString itemName(const QComboBox* list)
{
    // Returns everything after the first space, so "12 Head Nurse" gives "Head Nurse".
    return list->currentText().section(QLatin1Char(' '), 1).trimmed();
}

} // namespace

SalaryReportFilter SalaryReportingScreen::filter() const
{
    SalaryReportFilter f;
    f.year = m_year->currentText().trimmed();
    f.fromSno = SelectedId(m_from);
    f.toSno = SelectedId(m_to);
    f.fromMonth = itemName(m_from);
    f.toMonth = itemName(m_to);
    f.cid = SelectedId(m_category);
    f.categName = itemName(m_category);
    f.dgId = SelectedId(m_designation);
    f.designation = itemName(m_designation);
    // The id counts only while the label shows a looked-up employee; otherwise it is 0.
    f.eid = m_empLabel->text().isEmpty() ? 0 : m_eid->text().trimmed().toLongLong();
    f.empLabel = m_empLabel->text();
    return f;
}

void SalaryReportingScreen::report()
{
    if (!has(session(), Flag::RRPt))
        return Prompt::current().show(Problem::permissionDenied());
    guarded([&] {
        previewPayrollReport(this, session(), PrepareSalaryReport(db(), session(), filter()));
    });
}

// Registration ---------------------------------------------------------------------------------

void registerPayrollScreens(ScreenRegistry& registry)
{
    // Each factory creates its screen with no parent.
    registry.add(ScreenId::GenerateSalary, [](Database& db, Session& s) -> QWidget* {
        return new SalaryGenerationsScreen(db, s);
    });
    registry.add(ScreenId::StaffSalary, [](Database& db, Session& s) -> QWidget* {
        return new EmployeeSalaryAdjustmentScreen(db, s);
    });
    registry.add(ScreenId::SalaryPayments, [](Database& db, Session& s) -> QWidget* {
        return new SalaryAdjustmentScreen(db, s);
    });
    registry.add(ScreenId::AdvancePayments, [](Database& db, Session& s) -> QWidget* {
        return new AdvancePaymentsScreen(db, s);
    });
    registry.add(ScreenId::SalaryReports, [](Database& db, Session& s) -> QWidget* {
        return new SalaryReportingScreen(db, s);
    });
}

} // namespace wdx
