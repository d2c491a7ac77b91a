/*
 * Runs the laboratory till screen on top of a LabOrderDesk, which holds the loaded registration
 * with its test and process lines; the form copies desk state into widgets and forwards user
 * commands to the desk. Each command calls a desk method inside guarded. If the desk returns a
 * Problem, the command shows it and stops; otherwise it refills the affected grids and reruns
 * applyState, so buttons follow the desk's permissions. Grid refills set m_filling, so the
 * cellChanged discount handlers ignore the edits a refill makes itself. Printing first builds a
 * ReceptionPrintout, then sends it to the default printer or to a preview, and only then records
 * the printed lines on the desk.
 */
#include "LabTestForm.h"

#include "Clock.h"
#include "FormKeys.h"
#include "Format.h"
#include "LabPrint.h"
#include "LabWidgets.h"
#include "PatientSearchScreen.h"
#include "Prompt.h"
#include "ReceptionPrint.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "Session.h"
#include "TestCatalogue.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace wdx {

using namespace lab;

namespace {

// Collects the rows whose every column is selected, as QItemSelectionModel::selectedRows reports
// them. They are sorted ascending so a slip lists lines in grid order; the list is empty when
// nothing is selected.
QList<int> selectedRows(const QTableWidget* g)
{
    QList<int> rows;
    for (const QModelIndex& i : g->selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// The desk is constructed from the same database and session before the body runs. build() must
// come first, because applyFormBehaviour, the Enter hookup on m_code and ClearAll all act on
// widgets that build() creates.
LabTestForm::LabTestForm(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_desk(db, session)
{
    setWindowTitle(QStringLiteral("Lab Test Form"));
    setObjectName(QStringLiteral("LabReception"));
    build();
    applyFormBehaviour(this);
    FormKeys::setEnterRunsCommand(m_code);
    guarded([&] { ClearAll(); });
    // Index 1 is the "Lab Test" tab; build() adds a hidden empty tab at index 0.
    m_tabs->setCurrentIndex(1);
}

// The result stays empty unless a registration is loaded and prescriptionSlip returns a slip
// inside guarded. The slip button passes an empty noRowsText, so an empty result prints nothing
// and shows nothing.
std::optional<ReceptionPrintout> LabTestForm::guardedSlip()
{
    std::optional<ReceptionPrintout> slip;
    guarded([&] {
        if (m_desk.isLoaded())
            slip = prescriptionSlip(db(), session(), m_shown, m_desk.consultant());
    });
    return slip;
}

// Copies a registration into the read-only header. The date and the time text are joined with one
// space. Consultant and department names are looked up by id, and an id of zero or below leaves
// the field blank without a query.
void LabTestForm::showFields(const RegistrationFields& f)
{
    m_prNo->setText(f.PRNO);
    m_date->setText(formatDate(f.date) + QStringLiteral(" ") + f.time);
    m_name->setText(f.name);
    m_gender->setText(f.gender);
    m_age->setText(f.age);
    m_contact->setText(f.contact);
    m_address->setText(f.address);
    m_history->setPlainText(f.history);
    m_proposals->setPlainText(f.tests);
    m_prescription->setPlainText(f.medicine);
    QString consultant, department;
    if (f.eid > 0)
        consultant = db().scalar(QStringLiteral("select EmpName from Staff where EID = ?"), {f.eid})
                         .toString();
    if (f.depId > 0)
        department = db().scalar(QStringLiteral("select DepName from Departments where DepID = ?"),
                                 {f.depId})
                         .toString();
    m_consultant->setText(consultant);
    m_department->setText(department);
}

// Resets the desk first, then shows its fresh PR number and today's date in an otherwise default
// RegistrationFields. Setting m_shown to 0 marks that no stored record is on screen; previous()
// and next() read it.
void LabTestForm::ClearAll()
{
    m_desk.ClearAll();
    m_shown = 0;
    RegistrationFields f;
    f.PRNO = m_desk.prNo();
    f.date = Clock::today();
    showFields(f);
    m_bed->clear();
    m_invoice->setText(QString::number(m_desk.invoice()));
    m_accountHead->setText(m_desk.accountHeadText());
    // The process choice list is reloaded with the current search text and the three grids are
    // refilled before applyState. applyState must come last because the test print button depends
    // on the test grid's row count.
    clearLine();
    refreshProcessList();
    refreshTests();
    refreshProcesses();
    refreshAccounts();
    applyState();
}

// Returns whether the desk found registration sno. When it is not found, nothing on screen changes
// and m_shown keeps its old value, so previous() and next() keep stepping from the last shown
// record.
bool LabTestForm::LoadRecord(qint64 sno)
{
    bool found = false;
    guarded([&] {
        RegistrationFields f;
        found = m_desk.LoadRecord(sno, f);
        if (!found)
            return;
        m_shown = sno;
        showFields(f);
        m_bed->setText(m_desk.bedText());
        m_invoice->setText(QString::number(m_desk.invoice()));
        refreshTests();
        refreshProcesses();
        refreshAccounts();
        // Runs after refreshTests so the test print button sees the new row count.
        applyState();
    });
    return found;
}

// Forwards mode to the desk unchanged and refills the three grids; it does not rerun applyState.
void LabTestForm::LoadAccount(int mode)
{
    guarded([&] {
        m_desk.LoadAccount(mode);
        refreshTests();
        refreshProcesses();
        refreshAccounts();
    });
}

// Sets every command from the desk's permissions and the session's LabRights flags. canSave
// governs adding and saving for both tests and processes, and canDelete governs both delete
// buttons. canPrint governs process and slip printing; the test slip also needs at least one test
// row and the RSav flag. RB shows the accounts grid and enables the statement print, and RC
// enables the three consultation boxes.
void LabTestForm::applyState()
{
    const RightsTable& r = session().Rights;
    const bool save = m_desk.canSave();
    for (QWidget* w : QList<QWidget*>{m_save, m_add, m_saveProcesses, m_addProcess})
        w->setEnabled(save);
    m_delete->setEnabled(m_desk.canDelete());
    m_deleteProcess->setEnabled(m_desk.canDelete());
    m_print->setEnabled(m_desk.canPrint() && m_tests->rowCount() > 0 &&
                        r.has(LabRights, Flag::RSav));
    m_printProcess->setEnabled(m_desk.canPrint());
    m_printSlip->setEnabled(m_desk.canPrint());
    m_disc->setEnabled(m_desk.canDiscount());
    const bool accounts = r.has(LabRights, Flag::RB);
    m_accounts->setVisible(accounts);
    m_printStatement->setEnabled(accounts);
    for (QTextEdit* t : {m_history, m_proposals, m_prescription})
        t->setEnabled(r.has(LabRights, Flag::RC));
    // The grids and > need a loaded registration. < is always enabled because previous() can start
    // from the last stored serial when nothing is shown.
    m_tests->setEnabled(m_desk.isLoaded());
    m_processes->setEnabled(m_desk.isLoaded());
    m_previous->setEnabled(true);
    m_next->setEnabled(m_desk.isLoaded());
}

// Rebuilds the test grid from the desk's lines under m_filling, so the cellChanged signals that
// setRow fires are dropped by testDiscountEdited. Values follow TestColumn order, with the line
// serial in the hidden TLine column that printTests reads. TDisc is passed in the first column
// list only when the desk allows discounts. Prices and net amounts show two decimals, discounts
// none.
void LabTestForm::refreshTests()
{
    m_filling = true;
    const QList<TestLine> lines = m_desk.testLines();
    const bool discount = m_desk.canDiscount();
    m_tests->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const TestLine& l = lines[r];
        setRow(m_tests, r,
               {QString::number(l.ActNO), l.Code, l.AccTitle, formatAmount(l.Price, 2),
                formatAmount(l.Disc, 0), formatAmount(l.Net, 2), QString::number(l.SNO)},
               discount ? QList<int>{TDisc} : QList<int>{}, {TPrice, TDisc, TNet});
    }
    // The total shows no decimals, unlike the per-line prices.
    m_total->setText(formatAmount(m_desk.testTotal(), 0));
    m_filling = false;
}

// Same pattern as refreshTests for the process grid. The hidden PKey column receives TmpRNDT,
// which printProcesses reads back as the current line's key.
void LabTestForm::refreshProcesses()
{
    m_filling = true;
    const QList<ProcessLine> lines = m_desk.processLines();
    const bool discount = m_desk.canDiscount();
    m_processes->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const ProcessLine& l = lines[r];
        setRow(m_processes, r,
               {l.AccTitle, l.Details, formatAmount(l.Price, 2), formatAmount(l.Disc, 0),
                formatAmount(l.Net, 2), l.TmpRNDT},
               discount ? QList<int>{PDisc} : QList<int>{}, {PPrice, PDisc, PNet});
    }
    m_filling = false;
}

// Reloads m_processChoices for the search text and mirrors it row for row into m_processList, so a
// grid row number indexes m_processChoices directly, as addProcess relies on. No m_filling guard
// is needed because nothing listens to cellChanged on this grid.
void LabTestForm::refreshProcessList()
{
    m_processChoices = m_desk.specialProcesses(m_processSearch->text());
    m_processList->setRowCount(int(m_processChoices.size()));
    for (int r = 0; r < m_processChoices.size(); ++r) {
        const SpecialProcess& p = m_processChoices[r];
        setRow(m_processList, r,
               {QString::number(p.AccTID), p.title, QString::number(p.ID), p.name,
                formatAmount(p.amount, 2)},
               {}, {4});
    }
}

// Fills the accounts grid for the desk's PR number from PAccount in serial order, then sums
// AmountIn and AmtRec for the same PR number. COALESCE makes a patient with no entries show 0
// rather than a null.
void LabTestForm::refreshAccounts()
{
    FillGrid(db(),
             QStringLiteral("select SNO, Dat, Details, Amount, Disc, AmountIn as Net, AmtRec as "
                            "Received from PAccount where PRNO = ? order by SNO"),
             {m_desk.prNo()}, m_accounts);
    setColumnTwips(m_accounts, 0, {600, 0, 1200, 3250, 1000, 700, 1000, 1000});
    const QString totals = QStringLiteral("select COALESCE(sum(AmountIn), 0), COALESCE(sum("
                                          "AmtRec), 0) from PAccount where PRNO = ?");
    QSqlQuery q = db().exec(totals, {m_desk.prNo()});
    if (q.next()) {
        m_accNet->setText(formatAmount(q.value(0).toDouble(), 0));
        m_accRec->setText(formatAmount(q.value(1).toDouble(), 0));
    }
}

// Looks up tests matching the code text and refills the hidden pick list. Each item stores code,
// name and price in roles UserRole to UserRole+2 for takeTest. No match reports an error only when
// the code is not blank. Exactly one match is taken at once. Two or more matches show the list
// with the first row current and focused, where Enter or a double-click takes one.
void LabTestForm::findTest()
{
    guarded([&] {
        const QList<TestChoice> found = m_desk.findTests(m_code->text());
        m_pick->clear();
        m_pick->hide();
        if (found.isEmpty()) {
            if (!m_code->text().trimmed().isEmpty())
                showProblem(
                    this,
                    Problem::critical(
                        QStringLiteral("No test with code %1 found.").arg(m_code->text().trimmed()),
                        QStringLiteral("Test"), m_code->objectName()));
            return;
        }
        for (const TestChoice& t : found) {
            auto* item = new QListWidgetItem(t.Code + QStringLiteral("     ") + t.Name +
                                                 QStringLiteral("     ") + formatAmount(t.Price, 0),
                                             m_pick);
            item->setData(Qt::UserRole, t.Code);
            item->setData(Qt::UserRole + 1, t.Name);
            item->setData(Qt::UserRole + 2, t.Price);
        }
        if (found.size() == 1) {
            takeTest(0);
            return;
        }
        m_pick->show();
        m_pick->setCurrentRow(0);
        m_pick->setFocus();
    });
}

// Copies the picked item's code, name and price into the entry line; a row without an item, such
// as -1 on an empty list, does nothing. The price field is locked when the catalogue price is
// above zero, so a zero-priced test stays open for typing a price. Resetting the discount to 0
// also recomputes Net through the textChanged connection.
void LabTestForm::takeTest(int row)
{
    QListWidgetItem* i = m_pick->item(row);
    if (!i)
        return;
    const double price = i->data(Qt::UserRole + 2).toDouble();
    m_code->setText(i->data(Qt::UserRole).toString());
    m_testName->setText(i->data(Qt::UserRole + 1).toString());
    m_price->setText(QString::number(LabOrderDesk::linePrice(price, 0)));
    m_price->setReadOnly(price > 0);
    m_disc->setText(QStringLiteral("0"));
    m_pick->hide();
    m_add->setFocus();
}

bool LabTestForm::eventFilter(QObject* watched, QEvent* event)
{
    // The pick list: Enter takes the current test, Esc closes the list.
    if (watched == m_pick && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            takeTest(m_pick->currentRow());
            return true;
        }
        if (key == Qt::Key_Escape) {
            m_pick->hide();
            m_code->setFocus();
            return true;
        }
    }
    // Other objects and other keys go to Screen's filter, so this filter consumes only Enter and
    // Esc on the pick list.
    return Screen::eventFilter(watched, event);
}

// Empties the entry line and unlocks the price that takeTest may have locked. It also hides the
// pick list and returns focus to the code box for the next test.
void LabTestForm::clearLine()
{
    for (QLineEdit* e : {m_code, m_testName, m_price, m_disc, m_net})
        e->clear();
    m_price->setReadOnly(false);
    m_pick->hide();
    m_code->setFocus();
}

void LabTestForm::addTest()
{
    guarded([&] {
        const QString code = m_code->text().trimmed();
        if (code.isEmpty())
            return;
        if (m_desk.isLoaded() && m_desk.hasTest(code) &&
            !Prompt::current().ask(
                QStringLiteral("This test is already entered. Do you want to add another test?"),
                QStringLiteral("Duplicate"), true))
            return;
        if (auto p = m_desk.addTest(code, m_price->text().toDouble(), m_disc->text().toDouble())) {
            showProblem(this, *p);
            return;
        }
        refreshTests();
        applyState();
        clearLine();
    });
}

// Reacts only to edits of the discount column outside a refill. The grid is refilled even when the
// desk refuses, so a rejected discount is overwritten by the desk's value.
void LabTestForm::testDiscountEdited(int row, int column)
{
    if (m_filling || column != TDisc)
        return;
    guarded([&] {
        if (auto p = m_desk.setTestDiscount(row, cell(m_tests, row, TDisc).toDouble()))
            showProblem(this, *p);
        refreshTests();
    });
}

// Process counterpart of testDiscountEdited, with the same m_filling check and the same refill
// after a refusal.
void LabTestForm::processDiscountEdited(int row, int column)
{
    if (m_filling || column != PDisc)
        return;
    guarded([&] {
        if (auto p = m_desk.setProcessDiscount(row, cell(m_processes, row, PDisc).toDouble()))
            showProblem(this, *p);
        refreshProcesses();
    });
}

// After a successful save, the invoice number is reread from the desk and the accounts grid is
// refilled from PAccount.
void LabTestForm::saveTests()
{
    guarded([&] {
        if (auto p = m_desk.saveTests()) {
            showProblem(this, *p);
            return;
        }
        m_invoice->setText(QString::number(m_desk.invoice()));
        refreshTests();
        refreshAccounts();
        applyState();
    });
}

// The desk judges the current row before any confirmation, so a refused delete shows its reason
// without asking. A Problem from the delete itself is shown, and the grid is refilled either way.
void LabTestForm::deleteTest()
{
    guarded([&] {
        const int row = m_tests->currentRow();
        if (auto p = m_desk.testDeleteRefusal(row)) {
            showProblem(this, *p);
            return;
        }
        if (!Prompt::current().ask(QStringLiteral("Do you want to delete the selected test entry?"),
                                   QStringLiteral("Delete"), true))
            return;
        if (auto p = m_desk.deleteTestLine(row))
            showProblem(this, *p);
        refreshTests();
        applyState();
    });
}

// An empty slip shows noRowsText as an error, or nothing when that text is empty. With
// directCopies above zero, the prepared report goes to the session's default printer with that
// copy count. With zero, a preview opens instead. A std::exception from preparing or printing is
// shown as a printer error and does not propagate.
void LabTestForm::print(const std::optional<ReceptionPrintout>& slip, int directCopies,
                        const QString& noRowsText)
{
    if (!slip) {
        if (!noRowsText.isEmpty())
            Prompt::current().show(Problem::critical(noRowsText, QStringLiteral("No Record")));
        return;
    }
    try {
        ReceptionPrintout p = *slip;
        if (directCopies > 0) {
            PrintReport(
                PrepareReport(p.report, p.sql, p.params, p.withHeading, p.withHeading, session()),
                session().DefaultPrinterName, directCopies);
            return;
        }
        if (QPrintPreviewDialog* dialog = ShowReport(p.report, p.sql, p.params, p.withHeading,
                                                     p.withHeading, session(), this))
            dialog->show();
    } catch (const std::exception& e) {
        Prompt::current().show(
            Problem::critical(QString::fromUtf8(e.what()), QStringLiteral("Printer Error")));
    }
}

// Refuses without print permission before building anything. With "Print Selected", the hidden
// TLine serials of the fully selected rows are sent; otherwise the list stays empty.
void LabTestForm::printTests()
{
    if (!m_desk.canPrint()) {
        showProblem(this, Problem::permissionDenied());
        return;
    }
    QList<int> lines;
    if (m_printSelected->isChecked())
        for (int r : selectedRows(m_tests))
            lines.append(cell(m_tests, r, TLine).toInt());
    std::optional<ReceptionPrintout> slip;
    int copies = 0;
    // A false result from guarded ends here, so nothing is printed and no prints are counted.
    if (!guarded([&] {
            slip = testSlip(db(), session(), m_desk.invoice(), lines, m_desk.bedText());
            copies = testSlipDirectCopies(db(), session());
        }))
        return;
    print(slip, copies, QStringLiteral("No test record to print."));
    // Prints are counted whenever a slip was built, including when print() caught a printer error.
    // The grid is then refilled from the desk.
    if (slip)
        guarded([&] {
            m_desk.countTestPrints(lines);
            refreshTests();
        });
}

// Takes the selected choice, or the first choice when none is selected. With no choices at all,
// the desk is called with an empty optional. The cellDoubleClicked connection also lands here and
// uses the current row, not the clicked cell's arguments.
void LabTestForm::addProcess()
{
    guarded([&] {
        std::optional<SpecialProcess> chosen;
        const int row = m_processList->currentRow();
        if (row >= 0 && row < m_processChoices.size())
            chosen = m_processChoices[row];
        else if (!m_processChoices.isEmpty())
            chosen = m_processChoices.first();
        if (chosen && m_desk.hasProcess(*chosen) &&
            !Prompt::current().ask(m_desk.duplicateProcessQuestion(), QStringLiteral("Duplicate"),
                                   true))
            return;
        if (auto p = m_desk.addProcess(chosen)) {
            showProblem(this, *p);
            return;
        }
        refreshProcesses();
    });
}

// After a successful save, the grid is refilled, a success message is shown and the accounts are
// reloaded from PAccount.
void LabTestForm::saveProcesses()
{
    guarded([&] {
        if (auto p = m_desk.saveProcesses()) {
            showProblem(this, *p);
            return;
        }
        refreshProcesses();
        Prompt::current().show(
            Problem::information(QStringLiteral("Saved successfully"), QStringLiteral("Saved")));
        refreshAccounts();
    });
}

// Same order as deleteTest: desk refusal first, then confirmation, then the delete, with the grid
// refilled either way.
void LabTestForm::deleteProcess()
{
    guarded([&] {
        const int row = m_processes->currentRow();
        if (auto p = m_desk.processDeleteRefusal(row)) {
            showProblem(this, *p);
            return;
        }
        if (!Prompt::current().ask(
                QStringLiteral("Do you want to delete the selected process entry?"),
                QStringLiteral("Delete"), true))
            return;
        if (auto p = m_desk.deleteProcessLine(row))
            showProblem(this, *p);
        refreshProcesses();
    });
}

// With "Print selected" and a current row, only that row's hidden PKey value is sent; otherwise
// the key list stays empty. Counting and refilling follow the same rule as printTests.
void LabTestForm::printProcesses()
{
    if (!m_desk.canPrint()) {
        showProblem(this, Problem::permissionDenied());
        return;
    }
    QStringList keys;
    if (m_printOne->isChecked() && m_processes->currentRow() >= 0)
        keys.append(cell(m_processes, m_processes->currentRow(), PKey));
    std::optional<ReceptionPrintout> slip;
    int copies = 0;
    if (!guarded([&] {
            slip = specialSlip(db(), session(), m_desk.prNo(), keys, m_desk.bedText());
            copies = specialSlipDirectCopies(db(), session());
        }))
        return;
    print(slip, copies, QStringLiteral("No test record to print."));
    if (slip)
        guarded([&] {
            m_desk.countProcessPrints(keys);
            refreshProcesses();
        });
}

// Reloads only when a registration is loaded; the mode value goes to the desk as is.
void LabTestForm::refresh()
{
    if (m_desk.isLoaded())
        LoadAccount(2);
}

// Steps back one serial from the shown record, or starts at the highest PHistory serial when none
// is shown. A serial below 1 loads nothing: m_shown 1 gives 0, and an empty table gives 0 through
// COALESCE.
void LabTestForm::previous()
{
    const qint64 last =
        db().scalar(QStringLiteral("select COALESCE(max(SNO), 0) from PHistory")).toLongLong();
    const qint64 sno = m_shown > 0 ? m_shown - 1 : last;
    if (sno >= 1)
        LoadRecord(sno);
}

// Moves only from a shown record; a missing next serial leaves the screen unchanged because
// LoadRecord alters nothing when not found.
void LabTestForm::next()
{
    if (m_shown > 0)
        LoadRecord(m_shown + 1);
}

// Runs the patient search modally and loads the chosen serial only when the dialog is accepted,
// then raises this window again.
void LabTestForm::openSearch()
{
    PatientSearchScreen search(db(), session(), QStringLiteral("3"), QStringLiteral("3"), this);
    if (search.exec() != QDialog::Accepted)
        return;
    LoadRecord(search.chosenSerial());
    window()->raise();
}

} // namespace wdx
