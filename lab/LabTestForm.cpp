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

namespace wdx {

using namespace lab;

namespace {

enum TestColumn { TAccount, TCode, TName, TPrice, TDisc, TNet, TLine };
enum ProcessColumn { PAccountTitle, PName, PPrice, PDisc, PNet, PKey };

// The discount columns take digits only.
class DigitsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override
    {
        auto* e = new QLineEdit(parent);
        ApplyKeyFilter(e, KeyFilter::Digits);
        return e;
    }
};

QList<int> selectedRows(const QTableWidget* g)
{
    QList<int> rows;
    for (const QModelIndex& i : g->selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

LabTestForm::LabTestForm(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_desk(db, session)
{
    setWindowTitle(QStringLiteral("Lab Test Form"));
    setObjectName(QStringLiteral("LabReception"));
    build();
    applyFormBehaviour(this);
    FormKeys::setEnterRunsCommand(m_code);
    guarded([&] { ClearAll(); });
    m_tabs->setCurrentIndex(1);
}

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

    connect(m_printSlip, &QPushButton::clicked, this, [this] { print(guardedSlip(), 0, {}); });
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
    m_pick = new QListWidget;
    m_pick->setObjectName(QStringLiteral("pickList"));
    m_pick->hide();
    m_pick->installEventFilter(this);
    m_tests =
        grid("testLines", {QStringLiteral("Account"), QStringLiteral("Code"),
                           QStringLiteral("Test Name"), QStringLiteral("Price"),
                           QStringLiteral("Disc"), QStringLiteral("Net"), QStringLiteral("Line")});
    m_tests->setColumnHidden(TLine, true);
    m_tests->horizontalHeader()->setStretchLastSection(false);
    m_tests->horizontalHeader()->setSectionResizeMode(TName, QHeaderView::Stretch);
    m_tests->setItemDelegateForColumn(TDisc, new DigitsDelegate(m_tests));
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
    connect(m_tests, &QTableWidget::cellChanged, this, &LabTestForm::testDiscountEdited);
    return tab;
}

QWidget* LabTestForm::buildProcesses()
{
    m_processSearch = edit("processSearch");
    m_processList = grid("processList",
                         {QStringLiteral("Account"), QStringLiteral("Title"), QStringLiteral("ID"),
                          QStringLiteral("Process"), QStringLiteral("Amount")});
    m_processList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_processes = grid("processLines", {QStringLiteral("Account"), QStringLiteral("Process"),
                                        QStringLiteral("Price"), QStringLiteral("Disc"),
                                        QStringLiteral("Net"), QStringLiteral("Key")});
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
    connect(m_processSearch, &QLineEdit::textChanged, this,
            [this] { guarded([&] { refreshProcessList(); }); });
    connect(m_addProcess, &QPushButton::clicked, this, &LabTestForm::addProcess);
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
    connect(m_printStatement, &QPushButton::clicked, this, [this] {
        std::optional<ReceptionPrintout> slip;
        guarded([&] { slip = accountStatement(db(), session(), m_desk.prNo(), m_desk.bedText()); });
        print(slip, 0, {});
    });
    return tab;
}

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

std::optional<ReceptionPrintout> LabTestForm::guardedSlip()
{
    std::optional<ReceptionPrintout> slip;
    guarded([&] {
        if (m_desk.isLoaded())
            slip = prescriptionSlip(db(), session(), m_shown, m_desk.consultant());
    });
    return slip;
}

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

void LabTestForm::ClearAll()
{
    m_desk.ClearAll();
    m_shown = 0;
    RegistrationFields f;
    f.PRNO = m_desk.prNo();
    f.date = QDate::currentDate();
    showFields(f);
    m_bed->clear();
    m_invoice->setText(QString::number(m_desk.invoice()));
    m_accountHead->setText(m_desk.accountHeadText());
    clearLine();
    refreshProcessList();
    refreshTests();
    refreshProcesses();
    refreshAccounts();
    applyState();
}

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
        applyState();
    });
    return found;
}

void LabTestForm::LoadAccount(int mode)
{
    guarded([&] {
        m_desk.LoadAccount(mode);
        refreshTests();
        refreshProcesses();
        refreshAccounts();
    });
}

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
    m_tests->setEnabled(m_desk.isLoaded());
    m_processes->setEnabled(m_desk.isLoaded());
    m_previous->setEnabled(true);
    m_next->setEnabled(m_desk.isLoaded());
}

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
    m_total->setText(formatAmount(m_desk.testTotal(), 0));
    m_filling = false;
}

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

void LabTestForm::findTest()
{
    guarded([&] {
        const QList<TestChoice> found = m_desk.findTests(m_code->text());
        m_pick->clear();
        m_pick->hide();
        if (found.isEmpty())
            return;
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
    return Screen::eventFilter(watched, event);
}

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
    if (!guarded([&] {
            slip = testSlip(db(), session(), m_desk.invoice(), lines, m_desk.bedText());
            copies = testSlipDirectCopies(db(), session());
        }))
        return;
    print(slip, copies, QStringLiteral("No test record to print."));
    if (slip)
        guarded([&] {
            m_desk.countTestPrints(lines);
            refreshTests();
        });
}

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

void LabTestForm::refresh()
{
    if (m_desk.isLoaded())
        LoadAccount(2);
}

void LabTestForm::previous()
{
    const qint64 last =
        db().scalar(QStringLiteral("select COALESCE(max(SNO), 0) from PHistory")).toLongLong();
    const qint64 sno = m_shown > 0 ? m_shown - 1 : last;
    if (sno >= 1)
        LoadRecord(sno);
}

void LabTestForm::next()
{
    if (m_shown > 0)
        LoadRecord(m_shown + 1);
}

void LabTestForm::openSearch()
{
    PatientSearchScreen search(db(), session(), QStringLiteral("3"), QStringLiteral("3"), this);
    if (search.exec() != QDialog::Accepted)
        return;
    LoadRecord(search.chosenSerial());
    window()->raise();
}

} // namespace wdx
