#include "GeneralVoucherScreen.h"

#include "AccountStatements.h"
#include "AccountsWidgets.h"
#include "Format.h"
#include "Ledger.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"
#include "VoucherLinesList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace wdx {

namespace {

QLabel* valueLabel(const QString& objectName, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(objectName);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    l->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #1f3a5f; }"));
    return l;
}

} // namespace

GeneralVoucherScreen::GeneralVoucherScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_voucher(db, session, Loc::Voucher)
{
    setWindowTitle(QStringLiteral("General Voucher"));

    // Voucher page.
    m_date = accountsui::dateEdit(QStringLiteral("trDate"), QDate::currentDate());
    m_time = new QLabel;
    m_time->setObjectName(QStringLiteral("trTime"));
    m_number = valueLabel(QStringLiteral("voucherNo"), QString());
    m_key = new QLabel;
    m_key->setObjectName(QStringLiteral("voucherKey"));
    m_key->setStyleSheet(QStringLiteral("QLabel { color: #5a6b7d; }"));
    m_head = new QComboBox;
    m_head->setObjectName(QStringLiteral("mainHead"));
    m_subAccount = new QComboBox;
    m_subAccount->setObjectName(QStringLiteral("subAccount"));
    m_subAccount->setMinimumWidth(260);
    m_explanation = new QLineEdit;
    m_explanation->setObjectName(QStringLiteral("explanation"));
    m_debit = new QLineEdit(QStringLiteral("0"));
    m_debit->setObjectName(QStringLiteral("debit"));
    m_credit = new QLineEdit(QStringLiteral("0"));
    m_credit->setObjectName(QStringLiteral("credit"));
    for (QLineEdit* e : {m_debit, m_credit}) {
        ApplyKeyFilter(e, KeyFilter::Numeric);
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(140);
    }

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Transaction Date:")), 0, 0);
    top->addWidget(m_date, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Transaction Time:")), 0, 2);
    top->addWidget(m_time, 0, 3);
    top->addWidget(m_number, 0, 4);
    top->addWidget(m_key, 1, 4, Qt::AlignRight);
    top->setColumnStretch(4, 1);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("Main Head:"), m_head);
    form->addRow(QStringLiteral("Sub Account:"), m_subAccount);
    form->addRow(QStringLiteral("Explanation:"), m_explanation);
    auto* amounts = new QHBoxLayout;
    amounts->addWidget(m_debit);
    amounts->addSpacing(18);
    amounts->addWidget(new QLabel(QStringLiteral("Credit:")));
    amounts->addWidget(m_credit);
    amounts->addStretch();
    form->addRow(QStringLiteral("Debit:"), amounts);
    auto* fields = new QGroupBox;
    fields->setLayout(form);

    m_add = commandButton(QStringLiteral("Add"), QStringLiteral("add"));
    auto* remove = commandButton(QStringLiteral("Remove"), QStringLiteral("remove"));
    auto* clear = commandButton(QStringLiteral("Clear"), QStringLiteral("clear"));
    m_save = commandButton(QStringLiteral("Save"), QStringLiteral("save"));
    auto* resetButton = commandButton(QStringLiteral("Reset"), QStringLiteral("reset"));
    auto* close = commandButton(QStringLiteral("Close"), QStringLiteral("close"));

    m_lines = new VoucherLinesList(QStringLiteral("lines"));
    m_totalDebit = valueLabel(QStringLiteral("totalDebit"), QStringLiteral("0.00"));
    m_totalCredit = valueLabel(QStringLiteral("totalCredit"), QStringLiteral("0.00"));
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("Total:")));
    totals->addWidget(m_totalDebit);
    totals->addWidget(m_totalCredit);

    auto* voucherPage = new QWidget;
    auto* v = new QVBoxLayout(voucherPage);
    v->addWidget(accountsui::heading(QStringLiteral("General Voucher")));
    v->addLayout(top);
    v->addWidget(fields);
    v->addLayout(commandRow({m_add, remove, clear}, {m_save, resetButton, close}));
    v->addWidget(m_lines, 1);
    v->addLayout(totals);

    // Transactions page.
    m_from = accountsui::dateEdit(QStringLiteral("fromDate"), QDate::currentDate());
    m_to = accountsui::dateEdit(QStringLiteral("toDate"), QDate::currentDate());
    m_grid = listGrid(QStringLiteral("transactions"));
    auto* show = commandButton(QStringLiteral("Show List"), QStringLiteral("showList"));
    auto* print = commandButton(QStringLiteral("Report"), QStringLiteral("report"));
    auto* close2 = commandButton(QStringLiteral("Close"), QStringLiteral("close2"));
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("From Date:")));
    range->addWidget(m_from);
    range->addSpacing(18);
    range->addWidget(new QLabel(QStringLiteral("To Date:")));
    range->addWidget(m_to);
    range->addStretch();
    auto* listPage = new QWidget;
    auto* l = new QVBoxLayout(listPage);
    l->addLayout(range);
    l->addWidget(m_grid, 1);
    l->addLayout(commandRow({show, print}, {close2}));

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->addTab(voucherPage, QStringLiteral("General Voucher"));
    m_tabs->addTab(listPage, QStringLiteral("Transactions"));
    placeCentred(this, m_tabs, 980);
    applyFormBehaviour(this);

    connect(m_head, &QComboBox::currentIndexChanged, this, [this] { fillSubAccounts(); });
    connect(m_add, &QPushButton::clicked, this, &GeneralVoucherScreen::addLine);
    connect(remove, &QPushButton::clicked, this, &GeneralVoucherScreen::removeLine);
    connect(clear, &QPushButton::clicked, this, &GeneralVoucherScreen::clearFields);
    connect(m_save, &QPushButton::clicked, this, &GeneralVoucherScreen::save);
    connect(resetButton, &QPushButton::clicked, this, &GeneralVoucherScreen::reset);
    connect(show, &QPushButton::clicked, this, &GeneralVoucherScreen::showList);
    connect(print, &QPushButton::clicked, this, &GeneralVoucherScreen::report);
    for (QPushButton* c : {close, close2})
        connect(c, &QPushButton::clicked, this, &Screen::closeScreen);
    // A changed explanation or amount allows the next line.
    connect(m_explanation, &QLineEdit::textEdited, this, [this] { m_add->setEnabled(true); });
    connect(m_debit, &QLineEdit::textEdited, this, [this] {
        m_credit->setText(QStringLiteral("0"));
        m_add->setEnabled(true);
    });
    connect(m_credit, &QLineEdit::textEdited, this, [this] {
        m_debit->setText(QStringLiteral("0"));
        m_add->setEnabled(true);
    });

    m_clock = new QTimer(this);
    connect(m_clock, &QTimer::timeout, this, &GeneralVoucherScreen::tick);
    m_clock->start(1000);
    tick();

    // The sub accounts follow the head only once the heads' list is read whole.
    guarded([this] {
        const QSignalBlocker quiet(m_head);
        FillList(this->db(),
                 QStringLiteral("select AccHID, HeadName from AccHeads order by AccHID"), {},
                 m_head, true, false);
    });
    fillSubAccounts();
    reset();
}

void GeneralVoucherScreen::tick()
{
    m_time->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss AP")));
}

void GeneralVoucherScreen::fillSubAccounts()
{
    const qint64 head = SelectedId(m_head);
    guarded([&] {
        FillList(db(),
                 QStringLiteral("select AccTID, account_title from AccTitles where AccHid = ? "
                                "order by AccTID"),
                 {head}, m_subAccount, true, false);
    });
    m_subAccount->setCurrentIndex(-1);
}

void GeneralVoucherScreen::refreshLines()
{
    m_lines->setLines(m_voucher.lines());
    m_totalDebit->setText(formatAmount(m_voucher.totalDebit(), 2));
    m_totalCredit->setText(formatAmount(m_voucher.totalCredit(), 2));
}

void GeneralVoucherScreen::addLine()
{
    VoucherLine line;
    line.AccTID = m_subAccount->currentIndex() < 0 ? 0 : int(SelectedId(m_subAccount));
    // The entry reads "<number>      <title>".
    line.title = m_subAccount->currentText().mid(7).trimmed();
    line.explanation = m_explanation->text();
    line.DR = voucherAmount(m_debit->text());
    line.CR = voucherAmount(m_credit->text());
    if (const auto p = m_voucher.addLine(line)) {
        showProblem(this, *p);
        return;
    }
    refreshLines();
    m_add->setEnabled(false);
}

void GeneralVoucherScreen::removeLine()
{
    if (m_voucher.removeLine(m_lines->clickedLine()))
        refreshLines();
}

void GeneralVoucherScreen::clearFields()
{
    m_explanation->clear();
    m_debit->setText(QStringLiteral("0"));
    m_credit->setText(QStringLiteral("0"));
    m_add->setEnabled(true);
}

void GeneralVoucherScreen::save()
{
    if (!session().Rights.has(1, Flag::RSav)) {
        showProblem(this, Problem::permissionDenied());
        return;
    }
    std::optional<Problem> problem;
    if (!guarded([&] { problem = m_voucher.save(); }))
        return;
    if (problem) {
        showProblem(this, *problem);
        return;
    }
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    m_save->setEnabled(false);
    m_key->setText(m_voucher.savedKey());
    fillTransactions();
    Prompt::current().show(
        Problem::information(QStringLiteral("Transaction Saved."), QStringLiteral("Saved")));
}

void GeneralVoucherScreen::reset()
{
    m_voucher.reset();
    guarded([this] {
        m_number->setText(QString::number(m_voucher.nextNumber()));
        m_key->setText(m_voucher.proposedKey());
    });
    m_date->setDate(QDate::currentDate());
    clearFields();
    m_lines->setLines({});
    m_totalDebit->setText(QStringLiteral("0"));
    m_totalCredit->setText(QStringLiteral("0"));
    m_save->setEnabled(true);
}

void GeneralVoucherScreen::showList()
{
    if (const auto p = AccountStatements::reportRight(session())) {
        showProblem(this, *p);
        return;
    }
    fillTransactions();
}

void GeneralVoucherScreen::fillTransactions()
{
    const ListQuery q = AccountStatements::transactionList(m_from->date(), m_to->date());
    guarded([&] { FillGrid(db(), q.sql, q.params, m_grid); });
}

void GeneralVoucherScreen::report()
{
    if (const auto p = AccountStatements::reportRight(session())) {
        showProblem(this, *p);
        return;
    }
    guarded([this] {
        AccountsPrintout p =
            AccountStatements(db(), session()).transactionDetails(m_from->date(), m_to->date());
        accountsui::showPrintout(p, session(), this);
    });
}

} // namespace wdx
