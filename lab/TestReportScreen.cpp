/*
 * Builds and drives the lab report printing window, a thin layer over a TestReportDesk that holds
 * the invoice, its patient heading and its done tests. Each user action calls the desk, mostly
 * inside guarded(), and then refresh() copies the desk's state back into the labels and the Tests
 * table. Desk calls that return an optional Problem go through run(), which either shows the
 * problem or refreshes. A timer keeps the desk's upper bound current while the window is open, and
 * lockToRegistration pins the screen to one PR number by disabling navigation, disconnecting its
 * signals and stopping that timer.
 */
#include "TestReportScreen.h"

#include "Format.h"
#include "LabSearchFrame.h"
#include "LabWidgets.h"
#include "Prompt.h"
#include "ReportOutput.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace wdx {

TestReportScreen::TestReportScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_desk(db, session)
{
    setWindowTitle(QStringLiteral("Tests Printing"));
    build();
    applyRights();
    // The bound is read first because upperBound() holds a value only after refreshUpperBound().
    // When the Lab No box is empty, the newest invoice number is put into it before loading.
    guarded([&] {
        m_desk.refreshUpperBound();
        if (m_labNo->text().isEmpty())
            m_labNo->setText(QString::number(m_desk.upperBound()));
        LoadData233(m_labNo->text().toLongLong());
    });
    // New invoices raise the limit of "next" while the screen is open.
    m_clock = new QTimer(this);
    // The timer fires every 4 s. Only the bound is reread; the shown invoice and its list stay as
    // they are.
    m_clock->setInterval(4000);
    connect(m_clock, &QTimer::timeout, this,
            [this] { guarded([&] { m_desk.refreshUpperBound(); }); });
    m_clock->start();
}

void TestReportScreen::build()
{
    auto* v = new QVBoxLayout(this);
    m_prNo = lab::edit("PRNO");
    // The shared heading helper receives the PR box and returns the grid together with the
    // heading's other widgets, which are kept for refresh().
    const lab::InvoiceHeading heading = lab::invoiceHeading(m_prNo, QStringLiteral("PRNO:"));
    QGridLayout* head = heading.grid;
    m_labNo = heading.labNo;
    m_name = heading.name;
    m_physician = heading.physician;
    m_specimen = heading.specimen;
    m_date = heading.date;
    m_delDate = heading.delDate;
    v->addLayout(head);
    m_reports = new QLabel(QStringLiteral("Reports : "));
    m_reports->setObjectName(QStringLiteral("Reports"));
    v->addWidget(m_reports);
    auto* req = new QHBoxLayout;
    req->addWidget(new QLabel(QStringLiteral("Test Required:")));
    m_required = lab::value("TestRequired");
    m_required->setWordWrap(true);
    req->addWidget(m_required, 1);
    v->addLayout(req);

    auto* opts = new QHBoxLayout;
    m_all = new QRadioButton(QStringLiteral("Show All"));
    m_all->setObjectName(QStringLiteral("ShowAll"));
    m_newOnly = new QRadioButton(QStringLiteral("Show New Only"));
    m_newOnly->setObjectName(QStringLiteral("ShowNewOnly"));
    // Show All starts checked, which matches the desk's newOnly default of false.
    m_all->setChecked(true);
    opts->addWidget(m_all);
    opts->addWidget(m_newOnly);
    opts->addStretch();
    v->addLayout(opts);

    // Column 2 holds the code, which move() looks for after a reorder. refresh() also centres
    // columns 2, 3 and 5.
    m_tests = lab::grid("Tests", {QStringLiteral("SNO"), QStringLiteral("LabNo"),
                                  QStringLiteral("Code"), QStringLiteral("Name"),
                                  QStringLiteral("RTYpe"), QStringLiteral("HeadName")});
    m_tests->setToolTip(QStringLiteral("Double click to show test report"));
    // The table is read only; its rows come from the desk and are rewritten on each refresh.
    m_tests->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tests->setSelectionMode(QAbstractItemView::SingleSelection);
    v->addWidget(m_tests, 1);

    m_report = commandButton(QStringLiteral("Report"), QStringLiteral("Report"));
    m_prev = commandButton(QStringLiteral("<"), QStringLiteral("Previous"));
    m_next = commandButton(QStringLiteral(">"), QStringLiteral("Next"));
    m_up = commandButton(QStringLiteral("Test Up"), QStringLiteral("TestUp"));
    m_down = commandButton(QStringLiteral("Test Down"), QStringLiteral("TestDown"));
    m_search = commandButton(QStringLiteral("Search"), QStringLiteral("Search"));
    m_close = commandButton(QStringLiteral("Close"), QStringLiteral("Close"));
    v->addLayout(commandRow({m_report, m_prev, m_next, m_up, m_down, m_search}, {m_close}));

    m_searchFrame = new LabSearchFrame(db(), this);
    // The search frame is a child of the screen placed at a fixed rectangle, and it stays hidden
    // until Search shows it.
    m_searchFrame->setGeometry(40, 80, 720, 360);

    // Enter in Lab No switches back to Show All, so the typed invoice is listed with every test.
    // If Show New Only was on, its toggled(false) handler reloads the old invoice before the new
    // one is loaded.
    connect(m_labNo, &QLineEdit::returnPressed, this, [this] {
        m_all->setChecked(true);
        LoadData233(m_labNo->text().toLongLong());
    });
    // When the PR number has no invoice, nothing is refreshed and the previous invoice stays on
    // screen.
    connect(m_prNo, &QLineEdit::returnPressed, this, [this] {
        guarded([&] {
            if (m_desk.loadByPrNo(m_prNo->text()))
                refresh();
        });
    });
    connect(m_newOnly, &QRadioButton::toggled, this, [this](bool on) { showNewOnly(on); });
    // The clicked cell is ignored. printSelected() prints from the current row that the
    // double-click has set.
    connect(m_tests, &QTableWidget::cellDoubleClicked, this, [this](int, int) { printSelected(); });
    connect(m_report, &QPushButton::clicked, this, &TestReportScreen::printSelected);
    connect(m_prev, &QPushButton::clicked, this, [this] { run(m_desk.previous()); });
    connect(m_next, &QPushButton::clicked, this, [this] { run(m_desk.next()); });
    // The code of the moved row is remembered so that the same test can be selected again after
    // the reload. For example, moving row 3 up swaps it with row 2, and the loop then finds the
    // code at row 2 and selects that row.
    auto move = [this](int step) {
        const int row = m_tests->currentRow();
        const QString code = lab::cell(m_tests, row, 2);
        run(m_desk.moveTest(row, step));
        for (int r = 0; r < m_tests->rowCount(); ++r) {
            if (lab::cell(m_tests, r, 2) == code)
                m_tests->selectRow(r);
        }
    };
    // Each lambda holds its own copy of move, which captures only this.
    connect(m_up, &QPushButton::clicked, this, [move] { move(-1); });
    connect(m_down, &QPushButton::clicked, this, [move] { move(1); });
    connect(m_search, &QPushButton::clicked, this, [this] {
        // Rights are checked here before the frame opens. Previous and Next leave the same check
        // to the desk.
        if (!m_desk.canReport())
            return showProblem(this, Problem::permissionDenied());
        guarded([&] { m_searchFrame->showFrame(); });
    });
    connect(m_searchFrame, &LabSearchFrame::invoiceChosen, this,
            [this](qint64 invoice) { LoadData233(invoice); });
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);
    applyFormBehaviour(this);
}

void TestReportScreen::applyRights()
{
    // These states only mirror the rights. The desk checks the same rights again in previous(),
    // next(), report() and moveTest().
    const bool report = m_desk.canReport();
    m_report->setEnabled(report);
    m_prev->setEnabled(report);
    m_next->setEnabled(report);
    m_up->setEnabled(m_desk.canReorder());
    m_down->setEnabled(m_desk.canReorder());
}

void TestReportScreen::LoadData233(qint64 invoice)
{
    guarded([&] {
        // The desk keeps its current new-only setting, so this reload follows whichever radio
        // button is on.
        m_desk.LoadData233(invoice);
        refresh();
    });
}

void TestReportScreen::lockToRegistration(const QString& prNo)
{
    m_prNo->setText(prNo);
    guarded([&] {
        // Without an invoice nothing is shown, rather than the newest invoice of someone else.
        if (!m_desk.loadByPrNo(prNo))
            m_desk.LoadData233(0);
        refresh();
    });
    // Report, Test Up and Test Down stay active, so the locked invoice can still be printed and
    // reordered.
    for (QPushButton* b : {m_prev, m_next, m_search})
        b->setEnabled(false);
    m_searchFrame->hide();
    m_labNo->setReadOnly(true);
    m_prNo->setReadOnly(true);
    // The buttons are disabled; their keys and the boxes' Enter must not reach another invoice.
    disconnect(m_labNo, &QLineEdit::returnPressed, this, nullptr);
    disconnect(m_prNo, &QLineEdit::returnPressed, this, nullptr);
    disconnect(m_prev, nullptr, this, nullptr);
    disconnect(m_next, nullptr, this, nullptr);
    disconnect(m_search, nullptr, this, nullptr);
    // With the timer stopped, the upper bound stays at its last value.
    m_clock->stop();
}

void TestReportScreen::showNewOnly(bool newOnly)
{
    guarded([&] {
        // The desk reloads the current invoice with the filter, and refresh() then shows the
        // shorter or fuller list.
        m_desk.setNewOnly(newOnly);
        refresh();
    });
}

void TestReportScreen::run(std::optional<Problem> p)
{
    // When no problem is returned, the desk has already changed or kept its invoice, and refresh()
    // shows that state.
    if (p)
        showProblem(this, *p);
    else
        refresh();
}

void TestReportScreen::refresh()
{
    // Every field is taken from the desk, so a screen locked to an invoice-less registration shows
    // invoice 0 and empty labels.
    m_labNo->setText(QString::number(m_desk.invoice()));
    m_prNo->setText(m_desk.PRNO());
    m_name->setText(m_desk.PName());
    m_physician->setText(m_desk.EmpName());
    m_specimen->setText(m_desk.Specimen());
    m_date->setText(formatDate(m_desk.reportDate()));
    m_delDate->setText(formatDate(m_desk.deliveryDate()));
    m_reports->setText(QStringLiteral("Reports : ") + m_desk.reportsText());
    m_required->setText(m_desk.testsRequired());
    const QList<DoneTest>& tests = m_desk.tests();
    // Setting the row count first drops the rows of a longer previous list before the new rows are
    // written.
    m_tests->setRowCount(int(tests.size()));
    for (int i = 0; i < tests.size(); ++i) {
        const DoneTest& t = tests.at(i);
        lab::setRow(m_tests, i,
                    {QString::number(t.SNO), QString::number(t.LabNo), t.Code, t.Name, t.RTYpe,
                     t.HeadName});
        // The code, name and heading name columns are centred, and each cell is set row by row as
        // it is filled.
        for (int c : {2, 3, 5})
            m_tests->item(i, c)->setTextAlignment(Qt::AlignCenter);
    }
    // Row 0 is selected only when no row is current, so a selection made before a refresh keeps
    // its row index.
    if (!tests.isEmpty() && m_tests->currentRow() < 0)
        m_tests->selectRow(0);
}

void TestReportScreen::printSelected()
{
    // With no selection the row is -1. The desk then returns neither a problem nor a printout, but
    // refresh() still runs.
    const int row = m_tests->currentRow();
    std::optional<TestReportPrintout> out;
    guarded([&] {
        // A problem is shown and the lambda returns before refresh(), so the list stays as it was.
        if (const auto p = m_desk.report(row, out))
            return showProblem(this, *p);
        // Refreshing before the preview opens makes the list show the desk's reload that followed
        // the counter update.
        refresh();
        if (out) {
            ReceptionPrintout& p = out->printout;
            // The preview receives the layout with its captions set, the row query, its parameters
            // and the session.
            ShowReport(p.report, p.sql, p.params, p.withHeading, p.withHeading, session(), this);
        }
    });
}

} // namespace wdx
