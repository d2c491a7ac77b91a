/*
 * Creates every widget of the lab till screen, lays them out and connects each one to the form's
 * command methods. build() makes the heading, the read-only patient header, the tab widget and the
 * bottom command row, calling one builder per tab page. Each builder creates its own fields before
 * returning its page, so the constructor must call build() before touching any widget. The tests
 * page edits one line at a time, with a pick list between code entry and the grid. The discount
 * columns of both line grids use a digits-only editor.
 */
#include "LabTestForm.h"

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

// How the screen is laid out: its fields, grids and commands, and what each one runs.

namespace wdx {

using namespace lab;

namespace {

// The discount columns take digits only.
class DigitsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Each edit in the delegated column opens a line edit filtered to digits, so a discount cannot
    // be typed with a sign or decimal point.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override
    {
        auto* e = new QLineEdit(parent);
        ApplyKeyFilter(e, KeyFilter::Digits);
        return e;
    }
};

} // namespace

void LabTestForm::build()
{
    auto* heading = new QLabel(QStringLiteral("LABORATORY TEST ENTRY SECTION"));
    heading->setAlignment(Qt::AlignCenter);
    QFont hf = heading->font();
    hf.setPointSizeF(hf.pointSizeF() * 1.6);
    hf.setBold(true);
    heading->setFont(hf);
    heading->setStyleSheet(QStringLiteral("QLabel { color: #1d3f6e; padding: 4px; }"));

    // The registration, read only here.
    m_prNo = edit("prNumber", true);
    m_date = edit("date", true);
    m_name = edit("name", true);
    m_gender = edit("gender", true);
    m_age = edit("age", true);
    m_contact = edit("contact", true);
    m_address = edit("address", true);
    m_consultant = edit("consultant", true);
    m_department = edit("department", true);
    m_bed = edit("bed", true);
    m_invoice = edit("invoice", true);
    auto* patient = new QGroupBox;
    auto* g = new QGridLayout(patient);
    // Fields go three to a row, each a caption plus an edit, so field i lands at row i / 3 and
    // columns (i % 3) * 2 and the next one. For example, Name at index 3 goes to row 1, columns 0
    // and 1, and Bed at index 10 goes to row 3, columns 2 and 3.
    const QList<std::pair<QString, QLineEdit*>> fields = {
        {QStringLiteral("PR Number:"), m_prNo},
        {QStringLiteral("Date:"), m_date},
        {QStringLiteral("Inv #"), m_invoice},
        {QStringLiteral("Name:"), m_name},
        {QStringLiteral("Gender:"), m_gender},
        {QStringLiteral("Age:"), m_age},
        {QStringLiteral("Contact #:"), m_contact},
        {QStringLiteral("Department:"), m_department},
        {QStringLiteral("Consultant:"), m_consultant},
        {QStringLiteral("Address:"), m_address},
        {QStringLiteral("Bed:"), m_bed}};
    for (int i = 0; i < fields.size(); ++i) {
        g->addWidget(caption(fields[i].first), i / 3, (i % 3) * 2);
        g->addWidget(fields[i].second, i / 3, (i % 3) * 2 + 1);
    }

    m_tabs = new QTabWidget;
    // An empty tab is added at index 0 and then hidden, so the visible tabs start at index 1,
    // which the constructor selects.
    m_tabs->addTab(new QWidget, QStringLiteral("Tab 0"));
    m_tabs->addTab(buildTests(), QStringLiteral("Lab Test"));
    m_tabs->addTab(buildProcesses(), QStringLiteral("&Special Diagnosting"));
    m_tabs->addTab(buildAccounts(), QStringLiteral(" Patient Accounts"));
    m_tabs->addTab(buildConsultation(), QStringLiteral("Consultiation"));
    m_tabs->setTabVisible(0, false);

    m_printSlip = button(QStringLiteral("Print"), "print");
    m_clear = button(QStringLiteral("Clear"), "clear");
    m_close = button(QStringLiteral("close"), "close");
    m_search = button(QStringLiteral("Search"), "search", QStringLiteral("Search for Editing"));
    m_refresh = button(QStringLiteral("Refresh"), "refresh");
    m_previous = button(QStringLiteral("<"), "previous");
    m_next = button(QStringLiteral(">"), "next");
    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(heading);
    v->addWidget(patient);
    v->addWidget(m_tabs, 1);
    v->addLayout(
        commandRow({m_previous, m_next}, {m_printSlip, m_clear, m_search, m_refresh, m_close}));
    placeCentred(this, panel, 1200);

    // The bottom Print previews the prescription slip with zero direct copies and an empty
    // noRowsText, so it stays silent when no registration is loaded.
    connect(m_printSlip, &QPushButton::clicked, this, [this] { print(guardedSlip(), 0, {}); });
    // Clear runs ClearAll inside guarded, as the constructor does.
    connect(m_clear, &QPushButton::clicked, this, [this] { guarded([&] { ClearAll(); }); });
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);
    connect(m_search, &QPushButton::clicked, this, &LabTestForm::openSearch);
    connect(m_refresh, &QPushButton::clicked, this, &LabTestForm::refresh);
    connect(m_previous, &QPushButton::clicked, this, &LabTestForm::previous);
    connect(m_next, &QPushButton::clicked, this, &LabTestForm::next);
}

QWidget* LabTestForm::buildTests()
{
    m_code = edit("code");
    m_testName = edit("testName", true);
    m_price = edit("price");
    ApplyKeyFilter(m_price, KeyFilter::Digits);
    m_disc = edit("disc");
    ApplyKeyFilter(m_disc, KeyFilter::Digits);
    m_net = edit("net", true);
    m_accountHead = edit("accountHead", true);
    m_add = button(QStringLiteral("Add"), "add");
    m_clearLine =
        button(QStringLiteral("..."), "clearLine", QStringLiteral("Clear the above list"));
    // The pick list starts hidden and is filtered by this form, so eventFilter can turn Enter and
    // Esc on it into take and close.
    m_pick = new QListWidget;
    m_pick->setObjectName(QStringLiteral("pickList"));
    m_pick->hide();
    m_pick->installEventFilter(this);
    m_tests =
        grid("testLines", {QStringLiteral("Account"), QStringLiteral("Code"),
                           QStringLiteral("Test Name"), QStringLiteral("Price"),
                           QStringLiteral("Disc"), QStringLiteral("Net"), QStringLiteral("Line")});
    // The Line column stays hidden; printTests reads it for the selected rows.
    m_tests->setColumnHidden(TLine, true);
    m_tests->horizontalHeader()->setStretchLastSection(false);
    m_tests->horizontalHeader()->setSectionResizeMode(TName, QHeaderView::Stretch);
    m_tests->setItemDelegateForColumn(TDisc, new DigitsDelegate(m_tests));
    // Extended selection lets several tests be chosen for "Print Selected".
    m_tests->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_total = new QLabel(QStringLiteral("0"));
    m_total->setObjectName(QStringLiteral("total"));
    QFont bold = m_total->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_total->setFont(bold);
    m_save = button(QStringLiteral("Save"), "save", QStringLiteral("Save the above tasks"));
    m_delete = button(QStringLiteral("Delete"), "delete",
                      QStringLiteral("Delete the selected test in list above"));
    m_print = button(QStringLiteral("Print"), "printTests", QStringLiteral("Print the Tests Slip"));
    m_printAll = new QRadioButton(QStringLiteral("Print All"));
    m_printSelected = new QRadioButton(QStringLiteral("Print Selected"));
    // "Print All" starts checked, so printTests sends an empty line list unless the user switches.
    m_printAll->setChecked(true);

    auto* tab = new QWidget;
    auto* g = new QGridLayout(tab);
    g->addWidget(caption(QStringLiteral("Code:")), 0, 0);
    g->addWidget(m_code, 0, 1);
    g->addWidget(caption(QStringLiteral("Test Name:")), 0, 2);
    g->addWidget(m_testName, 0, 3, 1, 3);
    g->addWidget(caption(QStringLiteral("Price:")), 1, 0);
    g->addWidget(m_price, 1, 1);
    g->addWidget(caption(QStringLiteral("Disc:")), 1, 2);
    g->addWidget(m_disc, 1, 3);
    g->addWidget(caption(QStringLiteral("Net:")), 1, 4);
    g->addWidget(m_net, 1, 5);
    g->addWidget(caption(QStringLiteral("Account Head:")), 2, 0);
    g->addWidget(m_accountHead, 2, 1, 1, 3);
    g->addLayout(commandRow({}, {m_add, m_clearLine}), 2, 4, 1, 2);
    g->addWidget(m_pick, 3, 0, 1, 6);
    g->addWidget(m_tests, 4, 0, 1, 6);
    auto* totals = new QHBoxLayout;
    totals->addWidget(m_printAll);
    totals->addWidget(m_printSelected);
    totals->addWidget(m_print);
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("TOTAL:")));
    totals->addWidget(m_total);
    g->addLayout(totals, 5, 0, 1, 6);
    g->addLayout(commandRow({}, {m_save, m_delete}), 6, 0, 1, 6);
    g->setRowStretch(4, 1);

    connect(m_code, &QLineEdit::returnPressed, this, &LabTestForm::findTest);
    connect(m_pick, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* i) { takeTest(m_pick->row(i)); });
    // Net is recomputed on every change of price or discount as price minus discount, with empty
    // text read as 0. For example, price 500 and discount 50 show 450.
    auto net = [this] {
        m_net->setText(QString::number(m_price->text().toDouble() - m_disc->text().toDouble()));
    };
    connect(m_price, &QLineEdit::textChanged, this, net);
    connect(m_disc, &QLineEdit::textChanged, this, net);
    connect(m_add, &QPushButton::clicked, this, &LabTestForm::addTest);
    connect(m_clearLine, &QPushButton::clicked, this, &LabTestForm::clearLine);
    connect(m_save, &QPushButton::clicked, this, &LabTestForm::saveTests);
    connect(m_delete, &QPushButton::clicked, this, &LabTestForm::deleteTest);
    connect(m_print, &QPushButton::clicked, this, &LabTestForm::printTests);
    // Every cell change, including those made by refreshTests, reaches testDiscountEdited, which
    // filters them by m_filling and column.
    connect(m_tests, &QTableWidget::cellChanged, this, &LabTestForm::testDiscountEdited);
    return tab;
}

QWidget* LabTestForm::buildProcesses()
{
    m_processSearch = edit("processSearch");
    m_processList = grid("processList",
                         {QStringLiteral("Account"), QStringLiteral("Title"), QStringLiteral("ID"),
                          QStringLiteral("Process"), QStringLiteral("Amount")});
    // Single selection keeps one current choice for addProcess to take.
    m_processList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_processes = grid("processLines", {QStringLiteral("Account"), QStringLiteral("Process"),
                                        QStringLiteral("Price"), QStringLiteral("Disc"),
                                        QStringLiteral("Net"), QStringLiteral("Key")});
    // The Key column stays hidden; printProcesses reads it from the current row.
    m_processes->setColumnHidden(PKey, true);
    m_processes->horizontalHeader()->setStretchLastSection(false);
    m_processes->horizontalHeader()->setSectionResizeMode(PName, QHeaderView::Stretch);
    m_processes->setItemDelegateForColumn(PDisc, new DigitsDelegate(m_processes));
    m_addProcess = button(QStringLiteral("Add/Update"), "addProcess",
                          QStringLiteral("Put the selected task to list"));
    m_saveProcesses =
        button(QStringLiteral("Save"), "saveProcesses", QStringLiteral("Save the above tasks"));
    m_deleteProcess = button(QStringLiteral("Delete"), "deleteProcess",
                             QStringLiteral("Delete the selected Task in list above"));
    m_printProcess = button(QStringLiteral("Print"), "printProcesses");
    m_printGroup = new QRadioButton(QStringLiteral("Print Group"));
    m_printOne = new QRadioButton(QStringLiteral("Print selected"));
    // "Print Group" starts checked, so printProcesses sends an empty key list by default.
    m_printGroup->setChecked(true);
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    auto* s = new QHBoxLayout;
    s->addWidget(new QLabel(QStringLiteral("Search:")));
    s->addWidget(m_processSearch, 1);
    s->addWidget(m_addProcess);
    v->addLayout(s);
    v->addWidget(m_processList, 1);
    v->addWidget(m_processes, 1);
    auto* p = new QHBoxLayout;
    p->addWidget(m_printGroup);
    p->addWidget(m_printOne);
    p->addWidget(m_printProcess);
    p->addStretch();
    p->addWidget(m_saveProcesses);
    p->addWidget(m_deleteProcess);
    v->addLayout(p);
    // Each keystroke in the search box reloads the choice list inside guarded.
    connect(m_processSearch, &QLineEdit::textChanged, this,
            [this] { guarded([&] { refreshProcessList(); }); });
    connect(m_addProcess, &QPushButton::clicked, this, &LabTestForm::addProcess);
    // A double-click on a choice runs the same addProcess as the Add/Update button, using the
    // current row.
    connect(m_processList, &QTableWidget::cellDoubleClicked, this, &LabTestForm::addProcess);
    connect(m_saveProcesses, &QPushButton::clicked, this, &LabTestForm::saveProcesses);
    connect(m_deleteProcess, &QPushButton::clicked, this, &LabTestForm::deleteProcess);
    connect(m_printProcess, &QPushButton::clicked, this, &LabTestForm::printProcesses);
    connect(m_processes, &QTableWidget::cellChanged, this, &LabTestForm::processDiscountEdited);
    return tab;
}

QWidget* LabTestForm::buildAccounts()
{
    m_accounts = listGrid(QStringLiteral("accounts"));
    m_accNet = new QLabel(QStringLiteral("0"));
    m_accRec = new QLabel(QStringLiteral("0"));
    m_printStatement = button(QStringLiteral("Print"), "printStatement");
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    v->addWidget(m_accounts, 1);
    auto* t = new QHBoxLayout;
    t->addStretch();
    t->addWidget(new QLabel(QStringLiteral("Net:")));
    t->addWidget(m_accNet);
    t->addWidget(new QLabel(QStringLiteral("Rec:")));
    t->addWidget(m_accRec);
    t->addWidget(m_printStatement);
    v->addLayout(t);
    // The statement is built inside guarded and only previewed. An empty build passes an empty
    // noRowsText, so nothing is printed and no message appears.
    connect(m_printStatement, &QPushButton::clicked, this, [this] {
        std::optional<ReceptionPrintout> slip;
        guarded([&] { slip = accountStatement(db(), session(), m_desk.prNo(), m_desk.bedText()); });
        print(slip, 0, {});
    });
    return tab;
}

// The three consultation boxes are read-only, side by side with titles above. showFields fills
// them, and applyState enables them from a LabRights flag.
QWidget* LabTestForm::buildConsultation()
{
    m_history = new QTextEdit;
    m_proposals = new QTextEdit;
    m_prescription = new QTextEdit;
    auto* tab = new QWidget;
    auto* g = new QGridLayout(tab);
    const QStringList titles = {QStringLiteral("History"), QStringLiteral("Lab Proposals"),
                                QStringLiteral("Prescription")};
    const QList<QTextEdit*> boxes = {m_history, m_proposals, m_prescription};
    for (int i = 0; i < 3; ++i) {
        boxes[i]->setReadOnly(true);
        g->addWidget(new QLabel(titles[i]), 0, i);
        g->addWidget(boxes[i], 1, i);
    }
    return tab;
}

} // namespace wdx
