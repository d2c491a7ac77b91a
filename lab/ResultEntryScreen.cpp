/*
 * Shows a ResultBench on screen and turns user actions into bench calls. The constructor builds
 * the widgets, enables them by the user's rights once, opens the bench at the largest invoice and
 * starts a timer that polls new-test alerts. Each action goes through the bench, and refresh then
 * redraws the heading, the line grid and the entry boxes from the bench's state, so the widgets
 * hold no data of their own. The specimen and alert lists are hidden children of the screen that
 * hide again on focus loss or Escape. Text typed or scanned into the lab number box picks the
 * invoice.
 */
#include "ResultEntryScreen.h"

#include "Format.h"
#include "LabSearchFrame.h"
#include "LabWidgets.h"
#include "Prompt.h"
#include "SampleLabels.h"
#include "ScanDetector.h"
#include "TestReportScreen.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace wdx {

namespace {

// Positions of the line grid's columns. They follow the headings in build and the value order in
// refresh, so all three must change together.
enum Column {
    CLabNo,
    CTsno,
    CCode,
    CTName,
    CHsno,
    CHeading,
    CDsno,
    CDes,
    CUnit,
    CResult,
    CHeadName,
    CRemarks
};

// A hidden, read-only list placed inside the screen rather than in a window of its own; the caller
// sets its geometry before showing it.
QTableWidget* popupList(QWidget* parent, const char* name, const QStringList& headings)
{
    QTableWidget* g = lab::grid(name, headings);
    g->setParent(parent);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->hide();
    return g;
}

} // namespace

ResultEntryScreen::ResultEntryScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_bench(db, session)
{
    setWindowTitle(QStringLiteral("Result Entry"));
    // build runs before applyRights and open because both use widgets that build creates.
    build();
    applyRights();
    guarded([&] {
        m_bench.open();
        refresh();
    });
    // Polls every 10 seconds, and alertTick shortens this to one second while alerts exist. The
    // direct call shows the badge without waiting for the first tick.
    m_clock = new QTimer(this);
    m_clock->setInterval(10000);
    connect(m_clock, &QTimer::timeout, this, &ResultEntryScreen::alertTick);
    m_clock->start();
    alertTick();
}

void ResultEntryScreen::build()
{
    auto* v = new QVBoxLayout(this);
    // The PR number is only shown on this screen, so it is a bold label placed in the heading's
    // row 0, column 3.
    m_prNo = lab::value("PRNO");
    const lab::InvoiceHeading heading = lab::invoiceHeading(m_prNo, QStringLiteral("PR No:"));
    QGridLayout* head = heading.grid;
    m_labNo = heading.labNo;
    m_name = heading.name;
    m_specimen = heading.specimen;
    m_physician = heading.physician;
    m_date = heading.date;
    m_delDate = heading.delDate;
    m_required = lab::value("TestRequired");
    m_required->setWordWrap(true);
    // Row 3 lies below the heading's filled rows 0 to 2; the test names span columns 1 to 3 and
    // wrap.
    head->addWidget(lab::caption(QStringLiteral("Test Required:")), 3, 0);
    head->addWidget(m_required, 3, 1, 1, 3);
    m_newTest = new QLabel(QStringLiteral("NEW TEST"));
    m_newTest->setObjectName(QStringLiteral("NewTest"));
    m_newTest->setCursor(Qt::PointingHandCursor);
    // Clicks on the badge are caught in eventFilter to open the alert list.
    m_newTest->installEventFilter(this);
    head->addWidget(m_newTest, 0, 4);
    auto* labTitle = new QLabel(QStringLiteral("Laboratory"));
    labTitle->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold; color: #1f3a5f"));
    head->addWidget(labTitle, 1, 4, 2, 1, Qt::AlignRight);
    v->addLayout(head);

    m_lines = lab::grid(
        "Lines", {QStringLiteral("LabNo"), QStringLiteral("TSNO"), QStringLiteral("Code"),
                  QStringLiteral("TName"), QStringLiteral("HSNO"), QStringLiteral("Heading"),
                  QStringLiteral("DSNO"), QStringLiteral("Des"), QStringLiteral("Unit"),
                  QStringLiteral("Result"), QStringLiteral("HeadName"), QStringLiteral("Remarks")});
    // No editing inside the grid: results and remarks are typed in the boxes below and saved
    // through the bench.
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->setSelectionMode(QAbstractItemView::SingleSelection);
    // Hidden columns are still filled by refresh, so the column indexes stay the same.
    for (int c : {CLabNo, CHsno, CDsno, CRemarks})
        m_lines->setColumnHidden(c, true);
    v->addWidget(m_lines, 1);

    auto* entry = new QGridLayout;
    m_result = new QPlainTextEdit;
    m_result->setObjectName(QStringLiteral("Result"));
    m_result->setMaximumHeight(60);
    m_remarks = new QPlainTextEdit;
    m_remarks->setObjectName(QStringLiteral("Remarks"));
    m_remarks->setMaximumHeight(60);
    m_saveResult = commandButton(QStringLiteral("Save"), QStringLiteral("SaveResult"));
    // The tool tip names the shortcut set up below. Each Ctrl+S is bound to one box only, so it
    // saves that box.
    m_saveResult->setToolTip(QStringLiteral("Ctl + S"));
    m_saveRemarks = commandButton(QStringLiteral("Save"), QStringLiteral("SaveRemarks"));
    m_saveRemarks->setToolTip(QStringLiteral("Ctl + S"));
    entry->addWidget(lab::caption(QStringLiteral("Result :")), 0, 0);
    entry->addWidget(m_result, 0, 1);
    entry->addWidget(m_saveResult, 0, 2);
    entry->addWidget(lab::caption(QStringLiteral("Remarks:")), 0, 3);
    entry->addWidget(m_remarks, 0, 4);
    entry->addWidget(m_saveRemarks, 0, 5);
    v->addLayout(entry);

    m_save = commandButton(QStringLiteral("Save"), QStringLiteral("Save"));
    m_edit = commandButton(QStringLiteral("Edit"), QStringLiteral("Edit"));
    m_report = commandButton(QStringLiteral("Report"), QStringLiteral("Report"));
    m_prev = commandButton(QStringLiteral("<"), QStringLiteral("Previous"));
    m_next = commandButton(QStringLiteral(">"), QStringLiteral("Next"));
    m_search = commandButton(QStringLiteral("Search"), QStringLiteral("Search"));
    m_specimenButton =
        commandButton(QStringLiteral("See Specimine Details:"), QStringLiteral("Specimens"));
    m_close = commandButton(QStringLiteral("Close"), QStringLiteral("Close"));
    v->addLayout(commandRow({m_save, m_edit, m_report, m_prev, m_next, m_search, m_specimenButton},
                            {m_close}));

    // An overlay child at a fixed place in the screen that stays hidden until Search shows it.
    m_searchFrame = new LabSearchFrame(db(), this);
    m_searchFrame->setGeometry(40, 80, 720, 360);
    m_specimens = popupList(this, "SpecimenList",
                            {QStringLiteral("ID"), QStringLiteral("SDate"), QStringLiteral("STime"),
                             QStringLiteral("Sample"), QStringLiteral("Remarks")});
    m_alerts = popupList(this, "AlertList",
                         {QStringLiteral("InvNo"), QStringLiteral("PRNO"), QStringLiteral("Code"),
                          QStringLiteral("TestName")});
    // Both lists are filtered so that focus loss or Escape hides them.
    for (QTableWidget* g : {m_specimens, m_alerts})
        g->installEventFilter(this);

    // The lab number, or a registration's PR number or a sample's "S" number, typed or scanned.
    m_labNo->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[Ss]?\\d*|\\d+-\\d*")), m_labNo));
    // Pure digits load that invoice number, and empty text also matches and loads 0. Anything else
    // the validator allows, such as "S15" or "12-3", goes to scanned to be looked up.
    connect(m_labNo, &QLineEdit::returnPressed, this, [this] {
        const QString typed = m_labNo->text().trimmed();
        static const QRegularExpression number(QStringLiteral("^\\d*$"));
        if (number.match(typed).hasMatch())
            loadInvoice(typed.toLongLong());
        else
            scanned(typed);
    });
    // Fires for keyboard and mouse moves. The checks skip a row that is already current in the
    // bench, and refresh and showCurrent block this signal, so redrawing never reads the line a
    // second time.
    connect(m_lines, &QTableWidget::currentCellChanged, this, [this](int row, int, int old, int) {
        if (row >= 0 && row != old && row != m_bench.current()) {
            guarded([&] { m_bench.setCurrent(row); });
            showCurrent();
        }
    });
    // Double-click toggles bold type in the list, for easier reading at a distance.
    connect(m_lines, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        QFont f = m_lines->font();
        f.setBold(!f.bold());
        m_lines->setFont(f);
    });
    connect(m_saveResult, &QPushButton::clicked, this, &ResultEntryScreen::saveResult);
    connect(m_saveRemarks, &QPushButton::clicked, this, &ResultEntryScreen::saveRemarks);
    // WidgetShortcut limits this to key presses while m_result has focus.
    auto* s1 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), m_result);
    s1->setContext(Qt::WidgetShortcut);
    connect(s1, &QShortcut::activated, this, &ResultEntryScreen::saveResult);
    auto* s2 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), m_remarks);
    s2->setContext(Qt::WidgetShortcut);
    connect(s2, &QShortcut::activated, this, &ResultEntryScreen::saveRemarks);
    // Enter on the focused button is turned into a save in eventFilter.
    m_saveResult->installEventFilter(this);
    // run shows the bench's problem or, when there is none, redraws.
    connect(m_save, &QPushButton::clicked, this, [this] { run(m_bench.markEntered()); });
    connect(m_report, &QPushButton::clicked, this, [this] { openReport(); });
    connect(m_prev, &QPushButton::clicked, this, [this] { run(m_bench.previous()); });
    connect(m_next, &QPushButton::clicked, this, [this] { run(m_bench.next()); });
    // The report right is checked again here, although applyRights already disables the button.
    connect(m_search, &QPushButton::clicked, this, [this] {
        if (!m_bench.canReport())
            return showProblem(this, Problem::permissionDenied());
        guarded([&] { m_searchFrame->showFrame(); });
    });
    // A row chosen in the search frame loads its invoice.
    connect(m_searchFrame, &LabSearchFrame::invoiceChosen, this, &ResultEntryScreen::loadInvoice);
    connect(m_specimenButton, &QPushButton::clicked, this, &ResultEntryScreen::showSpecimens);
    // Column 0 holds the alert's invoice number. The list is hidden first so the loaded invoice is
    // visible.
    connect(m_alerts, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        m_alerts->hide();
        loadInvoice(lab::cell(m_alerts, row, 0).toLongLong());
    });
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);
    applyFormBehaviour(this);
    // Installed last so it sees a scanner's Enter before the form's own Enter handling.
    new ScanFilter(
        {m_labNo}, [this](const QString& text) { scanned(text); }, this);
}

// Text that is not a plain invoice number is resolved by findLabInvoice. When nothing is found the
// user sees a critical prompt titled Barcode, and the invoice shown stays as it was.
void ResultEntryScreen::scanned(const QString& text)
{
    guarded([&] {
        if (const std::optional<qint64> invoice = findLabInvoice(db(), text))
            loadInvoice(*invoice);
        else
            Prompt::current().show(
                Problem::critical(unknownLabScanText(text), QStringLiteral("Barcode")));
    });
}

// Evaluated once, at construction. The enter right gates saving, navigation and the result box;
// the report right gates the report, the specimens and search.
void ResultEntryScreen::applyRights()
{
    const bool enter = m_bench.canEnter();
    for (QWidget* w : std::initializer_list<QWidget*>{m_save, m_edit, m_saveResult, m_saveRemarks,
                                                      m_prev, m_next, m_result})
        w->setEnabled(enter);
    const bool report = m_bench.canReport();
    for (QWidget* w : std::initializer_list<QWidget*>{m_report, m_specimenButton, m_search})
        w->setEnabled(report);
}

void ResultEntryScreen::loadInvoice(qint64 invoice)
{
    guarded([&] {
        m_bench.load(invoice);
        refresh();
    });
}

// A problem is shown without redrawing. With no problem the screen always redraws, even when the
// bench did nothing, such as previous on invoice 1.
void ResultEntryScreen::run(std::optional<Problem> p)
{
    if (p)
        showProblem(this, *p);
    else
        refresh();
}

void ResultEntryScreen::refresh()
{
    const BenchHeader& h = m_bench.header();
    // Writing the number back replaces whatever was typed. Example: a scanned "S15" is replaced by
    // the invoice number it resolved to.
    m_labNo->setText(QString::number(m_bench.invoice()));
    m_prNo->setText(h.PRNO);
    m_name->setText(h.PName);
    m_specimen->setText(h.Specimen);
    m_physician->setText(h.EmpName);
    m_date->setText(formatDate(h.RDate));
    m_delDate->setText(formatDate(h.DelDat));
    m_required->setText(h.testsRequired);
    const QList<ResultLine>& lines = m_bench.lines();
    // Blocked so that rebuilding the rows does not emit currentCellChanged and move the bench's
    // current line.
    const QSignalBlocker block(m_lines);
    m_lines->setRowCount(int(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const ResultLine& l = lines.at(i);
        // setRow gets no editable columns, so every item is read-only. The 12 values fill all 12
        // columns, which the two alignment calls below rely on.
        lab::setRow(m_lines, i,
                    {QString::number(l.LabNo), QString::number(l.TSNO), l.Code, l.TName,
                     QString::number(l.HSNO), l.Heading, QString::number(l.DSNO), l.Des, l.Unit,
                     l.Result, l.HeadName, l.Remarks});
        m_lines->item(i, CResult)->setTextAlignment(Qt::AlignCenter);
        m_lines->item(i, CUnit)->setTextAlignment(Qt::AlignCenter);
    }
    m_lines->resizeColumnsToContents();
    showCurrent();
}

void ResultEntryScreen::showCurrent()
{
    const int row = m_bench.current();
    // With no current line the grid keeps no selection and the boxes below are emptied.
    if (row >= 0) {
        const QSignalBlocker block(m_lines);
        m_lines->setCurrentCell(row, CResult);
        // The cell is rewritten because setCurrent may have read a newer result than the one
        // refresh drew.
        m_lines->item(row, CResult)->setText(m_bench.currentResult());
    }
    m_result->setPlainText(m_bench.currentResult());
    // Selected so that typing replaces the old result.
    m_result->selectAll();
    m_remarks->setPlainText(m_bench.currentRemarks());
}

void ResultEntryScreen::saveResult()
{
    guarded([&] {
        // On a problem nothing is redrawn and focus stays where it is. On success the grid shows
        // the new results and the next line, and focus returns to the result box for the next
        // entry.
        if (const auto p = m_bench.saveResult(m_result->toPlainText()))
            return showProblem(this, *p);
        refresh();
        m_result->setFocus();
    });
    // Called outside guarded, so the badge updates at once after the saved line's alert was
    // deleted.
    alertTick();
}

void ResultEntryScreen::saveRemarks()
{
    // The bench reads all lines again after saving a remark, so run's refresh redraws the whole
    // grid.
    guarded([&] { run(m_bench.saveRemarks(m_remarks->toPlainText())); });
}

TestReportScreen* ResultEntryScreen::openReport()
{
    // Returns null when the report right is missing, after showing the problem.
    if (!m_bench.canReport()) {
        showProblem(this, Problem::permissionDenied());
        return nullptr;
    }
    // The report screen already open in the frame is reused; otherwise one is opened there.
    auto* screen = openBeside<TestReportScreen>(
        this, [this] { return new TestReportScreen(db(), session()); });
    // The report is loaded with the invoice shown here.
    screen->LoadData233(m_bench.invoice());
    return screen;
}

void ResultEntryScreen::alertTick()
{
    int count = 0;
    // If the count fails, the badge and the interval stay as they were.
    if (!guarded([&] { count = m_bench.alertCount(); }))
        return;
    // With no alerts the badge is hidden and polling goes back to 10 seconds.
    if (count == 0) {
        m_newTest->hide();
        m_clock->setInterval(10000);
        return;
    }
    // Example: 3 alerts show "New: 3". The colour flips between blue and red on each one-second
    // tick, so the badge blinks while alerts remain.
    m_newTest->setText(QStringLiteral("New: %1").arg(count));
    m_blue = !m_blue;
    m_newTest->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold; color: %1")
                                 .arg(m_blue ? QStringLiteral("blue") : QStringLiteral("red")));
    m_newTest->show();
    m_clock->setInterval(1000);
}

void ResultEntryScreen::showSpecimens()
{
    if (!m_bench.canReport())
        return showProblem(this, Problem::permissionDenied());
    guarded([&] {
        const QList<SpecimenRow> rows = m_bench.specimens();
        // When there are no samples the list stays hidden and keeps its old rows.
        if (rows.isEmpty())
            return;
        m_specimens->setRowCount(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            const SpecimenRow& r = rows.at(i);
            lab::setRow(m_specimens, i,
                        {QString::number(r.ID), formatDate(r.SDate), r.STime, r.Sample, r.Remarks});
        }
        // Placed 170 pixels above the button, so the 160-pixel list ends just above it.
        m_specimens->setGeometry(m_specimenButton->x(), m_specimenButton->y() - 170, 520, 160);
        m_specimens->show();
        m_specimens->raise();
        m_specimens->setFocus();
    });
}

void ResultEntryScreen::showAlerts()
{
    guarded([&] {
        const QList<TestAlertRow> rows = m_bench.alerts();
        m_alerts->setRowCount(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            const TestAlertRow& r = rows.at(i);
            lab::setRow(m_alerts, i, {QString::number(r.InvNo), r.PRNO, r.Code, r.TestName});
        }
        // The badge's lower left corner in this screen's coordinates. The list opens below it,
        // shifted 300 pixels left but never past the left edge.
        const QPoint at = m_newTest->mapTo(this, QPoint(0, m_newTest->height()));
        m_alerts->setGeometry(qMax(0, at.x() - 300), at.y(), 440, 180);
        m_alerts->show();
        m_alerts->raise();
        m_alerts->setFocus();
    });
}

bool ResultEntryScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the badge opens the alert list and is consumed.
    if (watched == m_newTest && event->type() == QEvent::MouseButtonRelease) {
        showAlerts();
        return true;
    }
    if ((watched == m_specimens || watched == m_alerts) &&
        (event->type() == QEvent::FocusOut ||
         (event->type() == QEvent::KeyPress &&
          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape))) {
        // Escape is consumed. Focus loss is passed on, so the list still handles it.
        static_cast<QWidget*>(watched)->hide();
        return event->type() == QEvent::KeyPress;
    }
    if (watched == m_saveResult && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return and Enter on the result Save button both save and are consumed; other keys
            // pass on.
            saveResult();
            return true;
        }
    }
    // Everything else goes to Screen's own filter.
    return Screen::eventFilter(watched, event);
}

} // namespace wdx
