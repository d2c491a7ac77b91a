/*
 * Runs the lab collection point, where samples are recorded against a registration. The PR number
 * box finds a registration by scan, by typed sample or PR number, or by patient name, and a search
 * grid picks among several matches. The samples grid lists the loaded registration's samples.
 * Saving, editing and deleting go through the desk object m_desk, which holds the loaded
 * registration, and the screen reloads the grid after each change. Labels print for selected rows
 * on request, or after a save when this workstation's print-on-save setting is on, to its chosen
 * printer or a preview.
 */
#include "LabSampleScreen.h"

#include "FormKeys.h"
#include "Format.h"
#include "GridModel.h"
#include "LabWidgets.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "SampleLabels.h"
#include "ScanDetector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

// The widgets are built before ClearAll, which fills the ID box and sets the command buttons.
LabSampleScreen::LabSampleScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_desk(db, session)
{
    setWindowTitle(QStringLiteral("Lab Sample"));
    setObjectName(QStringLiteral("LabSample"));
    build();
    ClearAll();
}

void LabSampleScreen::build()
{
    auto* heading = new QLabel(QStringLiteral("Lab Collection Point"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold; color: #1f3a5f"));
    m_prNo = lab::edit("PRNo");
    FormKeys::setEnterRunsCommand(m_prNo);
    m_name = lab::value("PatientName");
    m_regDate = lab::value("RegDate");
    m_consultant = lab::value("Consultant");
    m_department = lab::value("Department");
    m_sample = lab::edit("Sample");
    m_remarks = lab::edit("Remarks");
    m_id = lab::edit("ID", true);
    m_id->setMaximumWidth(100);
    auto* g = new QGridLayout;
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->addWidget(lab::caption(QStringLiteral("PR No:")), 0, 0);
    g->addWidget(m_prNo, 0, 1);
    g->addWidget(lab::caption(QStringLiteral("ID:")), 0, 2);
    g->addWidget(m_id, 0, 3);
    g->addWidget(lab::caption(QStringLiteral("Patient Name:")), 1, 0);
    g->addWidget(m_name, 1, 1);
    g->addWidget(lab::caption(QStringLiteral("Reg Date:")), 1, 2);
    g->addWidget(m_regDate, 1, 3);
    g->addWidget(lab::caption(QStringLiteral("Consultant:")), 2, 0);
    g->addWidget(m_consultant, 2, 1);
    g->addWidget(lab::caption(QStringLiteral("Department")), 2, 2);
    g->addWidget(m_department, 2, 3);
    g->addWidget(lab::caption(QStringLiteral("Sample:")), 3, 0);
    g->addWidget(m_sample, 3, 1, 1, 3);
    g->addWidget(lab::caption(QStringLiteral("Remarks:")), 4, 0);
    g->addWidget(m_remarks, 4, 1, 1, 3);

    m_samples = listGrid(QStringLiteral("Samples"));
    m_found = lab::grid("SearchList", {QStringLiteral("PRNo"), QStringLiteral("PID"),
                                       QStringLiteral("PName"), QStringLiteral("PContactNo"),
                                       QStringLiteral("Rdate"), QStringLiteral("EmpName"),
                                       QStringLiteral("DepName"), QStringLiteral("Admitted")});
    m_found->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_found->setSelectionMode(QAbstractItemView::SingleSelection);
    m_found->hide();

    m_save = lab::button(QStringLiteral("Save"), "Save");
    m_delete = lab::button(QStringLiteral("Delete"), "Delete");
    m_clear = lab::button(QStringLiteral("Clear"), "Clear");
    m_close = lab::button(QStringLiteral("Close"), "Close");
    m_edit = lab::button(QStringLiteral("Edit"), "Edit");
    m_printLabels = lab::button(QStringLiteral("Print Label"), "PrintLabel");
    // Labels are this workstation's: its own label printer, its own choice to print on save.
    const LabelSettings labels = LabelSettings::read(session());
    m_printLabel = new QCheckBox(QStringLiteral("Print label"));
    m_printLabel->setObjectName(QStringLiteral("PrintLabelOnSave"));
    m_printLabel->setChecked(labels.printOnSave);
    m_labelPrinter = new QComboBox;
    m_labelPrinter->setObjectName(QStringLiteral("LabelPrinter"));
    // The first item carries empty data and means preview. A stored printer that is not installed
    // now is still added, so the choice is kept, and m_labelOutput previews for it.
    m_labelPrinter->addItem(QStringLiteral("(Preview)"), QString());
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        m_labelPrinter->addItem(name, name);
    if (!labels.printer.isEmpty()) {
        if (m_labelPrinter->findData(labels.printer) < 0)
            m_labelPrinter->addItem(labels.printer, labels.printer);
        m_labelPrinter->setCurrentIndex(m_labelPrinter->findData(labels.printer));
    }
    // Prints one copy only when the named printer is installed; an empty or missing name previews
    // the pages instead.
    m_labelOutput = [this](const ReportPages& pages, const QString& printer) {
        if (!printer.isEmpty() && QPrinterInfo::availablePrinterNames().contains(printer))
            PrintReport(pages, printer, 1);
        else
            PreviewReport(std::make_shared<const ReportPages>(pages), printer, this);
    };

    auto* v = new QVBoxLayout(this);
    v->addWidget(heading);
    v->addLayout(g);
    v->addWidget(m_found, 1);
    v->addWidget(m_samples, 2);
    auto* labelRow = new QHBoxLayout;
    labelRow->addWidget(m_printLabel);
    labelRow->addWidget(lab::caption(QStringLiteral("Label Printer:")));
    labelRow->addWidget(m_labelPrinter, 1);
    labelRow->addStretch(1);
    v->addLayout(labelRow);
    v->addLayout(commandRow({m_save, m_delete, m_clear, m_edit, m_printLabels}, {m_close}));
    m_samples->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // Each change of the checkbox or the printer writes both settings together. Connected after
    // the initial choice is set, so building the screen writes nothing back.
    auto keepLabels = [this] {
        LabelSettings s;
        s.printer = m_labelPrinter->currentData().toString();
        s.printOnSave = m_printLabel->isChecked();
        s.write(session());
    };
    connect(m_printLabel, &QCheckBox::toggled, this, keepLabels);
    connect(m_labelPrinter, &QComboBox::currentIndexChanged, this, keepLabels);
    connect(m_printLabels, &QPushButton::clicked, this, &LabSampleScreen::printSelectedLabels);

    connect(m_prNo, &QLineEdit::returnPressed, this, &LabSampleScreen::lookUp);
    connect(m_save, &QPushButton::clicked, this, &LabSampleScreen::save);
    connect(m_delete, &QPushButton::clicked, this, &LabSampleScreen::remove);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        ClearAll();
        m_prNo->setFocus();
    });
    connect(m_edit, &QPushButton::clicked, this, &LabSampleScreen::edit);
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);
    // A double click loads the PR number in the row's first column.
    connect(m_found, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { loadRegistration(lab::cell(m_found, row, 0)); });
    m_found->installEventFilter(this);
    applyFormBehaviour(this);
    // Installed last so it sees a scanner's Enter before the form's own Enter handling.
    new ScanFilter(
        {m_prNo}, [this](const QString& text) { scanned(text); }, this);
}

// The desk's ClearAll gives the number shown in the ID box, and the command buttons are then set
// again from the desk.
void LabSampleScreen::ClearAll()
{
    for (QLineEdit* e : {m_sample, m_remarks})
        e->clear();
    guarded([&] { m_id->setText(QString::number(m_desk.ClearAll())); });
    applyRights();
}

void LabSampleScreen::applyRights()
{
    m_save->setEnabled(m_desk.canSave());
    m_delete->setEnabled(m_desk.canDelete());
    m_edit->setEnabled(m_desk.canEdit());
}

// Returns true only when findLabScan recognised the text. The registration then loads, and for a
// target with a positive sample id that sample's row is selected.
bool LabSampleScreen::loadScan(const QString& text)
{
    bool found = false;
    guarded([&] {
        const std::optional<LabScanTarget> target = findLabScan(db(), text);
        if (!target)
            return;
        found = true;
        loadRegistration(target->prNo);
        if (target->sampleId > 0)
            selectSample(target->sampleId);
    });
    return found;
}

void LabSampleScreen::scanned(const QString& text)
{
    if (!loadScan(text))
        Prompt::current().show(
            Problem::critical(unknownLabScanText(text), QStringLiteral("Barcode")));
}

// Tries the text as a scan first. Text shaped like a sample number, such as S12 or 123456-7, is
// then refused as unknown rather than searched by name. Any other text goes to the desk's search:
// one match loads directly, several fill the search grid with its first row selected, and none
// leaves the screen unchanged.
void LabSampleScreen::lookUp()
{
    const QString typed = m_prNo->text().trimmed();
    if (typed.isEmpty())
        return;
    if (loadScan(typed))
        return;
    // A typed sample or PR number that names nothing is refused like a scanned one; any other
    // text is looked for among the patients' names.
    static const QRegularExpression sampleNumber(QStringLiteral("^([Ss]\\d+|\\d{6}-\\d+)$"));
    if (sampleNumber.match(typed).hasMatch())
        return scanned(typed);
    guarded([&] {
        m_foundRows = m_desk.lookUp(m_prNo->text());
        if (m_foundRows.size() == 1) {
            loadRegistration(m_foundRows.first().PRNO);
        } else if (m_foundRows.size() > 1) {
            m_found->setRowCount(int(m_foundRows.size()));
            for (int i = 0; i < m_foundRows.size(); ++i) {
                const SampleRegistration& r = m_foundRows.at(i);
                lab::setRow(m_found, i,
                            {r.PRNO, QString::number(r.PID), r.PName, r.PContactNo,
                             formatDate(r.RgDate), r.EmpName, r.DepName,
                             QString::number(r.Admitted)});
            }
            setColumnTwips(m_found, 0, {1350, 585, 1660, 1600, 1100, 2000, 1400, 750});
            m_found->show();
            m_found->setFocus();
            m_found->selectRow(0);
        }
    });
}

// Hides the search grid first. When the desk cannot load the PR number the fields keep what they
// showed, but rights are still reapplied and focus moves to the sample box.
void LabSampleScreen::loadRegistration(const QString& prNo)
{
    hideSearch();
    guarded([&] {
        if (!m_desk.load(prNo))
            return;
        const SampleRegistration& r = *m_desk.registration();
        m_prNo->setText(r.PRNO);
        m_name->setText(r.PName);
        m_regDate->setText(formatDate(r.RgDate));
        m_consultant->setText(r.EmpName);
        m_department->setText(r.DepName);
        m_sample->clear();
        m_remarks->clear();
        reloadSamples();
    });
    applyRights();
    m_sample->setFocus();
}

// Does nothing before a registration is loaded. The last column gets width 0 and so is hidden.
void LabSampleScreen::reloadSamples()
{
    if (!m_desk.registration())
        return;
    const ListQuery q = LabSampleDesk::samplesQuery(m_desk.registration()->PRNO);
    FillGrid(db(), q.sql, q.params, m_samples);
    setColumnTwips(m_samples, {600, 1000, 1130, 1850, 3900, 0});
}

void LabSampleScreen::hideSearch()
{
    m_found->setRowCount(0);
    m_found->hide();
}

// On the search grid, Enter loads the current row's PR number, Escape hides it and returns to the
// PR box, and losing focus while shown hides it. All other events go on to Screen.
bool LabSampleScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_found) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                loadRegistration(lab::cell(m_found, m_found->currentRow(), 0));
                return true;
            }
            if (key == Qt::Key_Escape) {
                hideSearch();
                m_prNo->setFocus();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && m_found->isVisible()) {
            hideSearch();
        }
    }
    return Screen::eventFilter(watched, event);
}

// The desk signals success with an Information problem and the new id; only then is the id shown,
// the grid reloaded and a label queued. The label prints after guarded returns, so the message
// comes first and a print error is handled on its own.
void LabSampleScreen::save()
{
    qint64 printed = 0;
    guarded([&] {
        qint64 id = 0;
        const Problem p = m_desk.save(m_sample->text(), m_remarks->text(), &id);
        if (p.icon == Problem::Icon::Information) {
            m_id->setText(QString::number(id));
            reloadSamples();
            if (m_printLabel->isChecked())
                printed = id;
        }
        showProblem(this, p);
    });
    if (printed > 0)
        printLabels({printed});
}

// Selected rows are sorted so labels follow grid order, not selection order. Rows whose first
// column is not a positive id are skipped, and without a GridModel the list is empty.
QList<qint64> LabSampleScreen::selectedSamples() const
{
    QList<qint64> ids;
    const auto* model = qobject_cast<const GridModel*>(m_samples->model());
    if (!model || !m_samples->selectionModel())
        return ids;
    QList<int> rows;
    for (const QModelIndex& i : m_samples->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    for (const int row : rows)
        if (const qint64 id = model->value(row, 0).toLongLong(); id > 0)
            ids << id;
    return ids;
}

void LabSampleScreen::printSelectedLabels()
{
    const QList<qint64> ids = selectedSamples();
    if (!ids.isEmpty())
        printLabels(ids);
}

// A ReportError while building the labels is shown as a Print problem. An empty page set prints
// nothing.
void LabSampleScreen::printLabels(const QList<qint64>& ids)
{
    guarded([&] {
        try {
            const ReportPages pages = sampleLabels(db(), ids);
            if (pages.count() > 0)
                m_labelOutput(pages, m_labelPrinter->currentData().toString());
        } catch (const ReportError& e) {
            Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Print")));
        }
    });
}

// Selects and scrolls to the first row with this id; when none matches, the selection stays as it
// was.
void LabSampleScreen::selectSample(qint64 id)
{
    const auto* model = qobject_cast<const GridModel*>(m_samples->model());
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->value(row, 0).toLongLong() == id) {
            m_samples->selectRow(row);
            m_samples->scrollTo(model->index(row, 0));
            return;
        }
    }
}

// False when there is no GridModel, no selected row, or the row's id is not positive.
bool LabSampleScreen::selectedSample(qint64& id) const
{
    const auto* model = qobject_cast<const GridModel*>(m_samples->model());
    const int row = selectedRow(m_samples);
    if (!model || row < 0)
        return false;
    id = model->value(row, 0).toLongLong();
    return id > 0;
}

// Refuses without the edit right before looking at the selection. loadRegistration runs before the
// sample's text is filled in because it clears the sample and remarks boxes. The edited sample's
// id then replaces what the ID box showed.
void LabSampleScreen::edit()
{
    if (!m_desk.canEdit())
        return showProblem(this, Problem::permissionDenied());
    qint64 id = 0;
    if (!selectedSample(id))
        return;
    guarded([&] {
        QString sample, remarks;
        if (!m_desk.edit(id, sample, remarks))
            return;
        loadRegistration(m_desk.registration()->PRNO);
        m_id->setText(QString::number(id));
        m_sample->setText(sample);
        m_remarks->setText(remarks);
    });
}

// Asks before deleting. A problem from the desk is shown and the grid left as it was; otherwise
// the grid reloads.
void LabSampleScreen::remove()
{
    qint64 id = 0;
    if (!selectedSample(id))
        return;
    if (!Prompt::current().ask(QStringLiteral("Do you want to delete the selected record?"),
                               QStringLiteral("Delete"), true))
        return;
    guarded([&] {
        if (const auto p = m_desk.remove(id))
            return showProblem(this, *p);
        reloadSamples();
    });
}

} // namespace wdx
