/*
 * Builds the widgets of the three working tabs, lays them out in grids and wires their signals to
 * AdmissionScreen's commands or to small lambdas that keep the derived boxes in step. Each build
 * function first assigns the member widgets, then lays them out, then connects them, so every
 * member a lambda reads is set before any signal can reach it. Net figures are recomputed on each
 * text change of their inputs, while discount caps apply only when editing finishes. Ward, room
 * and bed changes reach chooseWard, chooseRoom and chooseBed through guarded, and only while
 * m_filling is false.
 */
#include "AdmissionScreen.h"

#include "Format.h"
#include "Prompt.h"
#include "Routines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

// The three working tabs of "Patient Admission": the bed and discharge, the further charges and
// the patient's accounts.

namespace wdx {

namespace {

// Makes a right-aligned line edit; digits adds the Digits key filter and readOnly makes the box
// display-only. Callers that want left-aligned text reset the alignment afterwards.
QLineEdit* box(const char* name, bool digits = false, bool readOnly = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    if (digits)
        ApplyKeyFilter(e, KeyFilter::Digits);
    e->setReadOnly(readOnly);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QComboBox* bedList(const char* name)
{
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    return c;
}

} // namespace

// Fills the admission tab: bed choice and charges in a grid, the stays list in a group beside it,
// and the discharge frame at the right.
QWidget* AdmissionScreen::buildAdmissionTab()
{
    m_ward = bedList("ward");
    m_room = bedList("room");
    m_bed = bedList("bed");
    m_charges = box("dailyCharges", false, true);
    m_discount = box("discount", true);
    m_net = box("netCharges", false, true);
    m_stays = listGrid(QStringLiteral("stays"));
    m_changeRoom = commandButton(QStringLiteral("Change Room"), QStringLiteral("changeRoom"));
    m_dischargeCheck = new QCheckBox(QStringLiteral("Discharge The Patient"));
    m_dischargeCheck->setObjectName(QStringLiteral("dischargeCheck"));
    m_code = new QLabel;
    m_code->setObjectName(QStringLiteral("code"));
    QFont cf = m_code->font();
    cf.setBold(true);
    // The code label is drawn bold at 1.4 times the base size, so a 10 pt font becomes 14 pt.
    cf.setPointSizeF(cf.pointSizeF() * 1.4);
    m_code->setFont(cf);
    m_typedCode = new QLineEdit;
    m_typedCode->setObjectName(QStringLiteral("dischargeCode"));
    m_dischargeDate = new QDateEdit;
    m_dischargeDate->setObjectName(QStringLiteral("dischargeDate"));
    m_dischargeDate->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    m_dischargeDate->setCalendarPopup(true);
    m_dischargeRemarks = new QLineEdit;
    m_dischargeRemarks->setObjectName(QStringLiteral("dischargeRemarks"));
    m_discharge = commandButton(QStringLiteral("Discharge"), QStringLiteral("discharge"));

    auto* tab = new QWidget;
    auto* g = new QGridLayout(tab);
    // The six label and widget pairs fill rows 0 to 5 in columns 0 and 1; the Change Room button
    // then takes row 6, and both groups span all 7 rows in columns 2 and 3.
    const QList<std::pair<QString, QWidget*>> bed = {
        {QStringLiteral("Ward Type:"), m_ward},    {QStringLiteral("Ward/Room:"), m_room},
        {QStringLiteral("Room/Bed No:"), m_bed},   {QStringLiteral("Daily Charges:"), m_charges},
        {QStringLiteral("Discount:"), m_discount}, {QStringLiteral("Net Charges:"), m_net}};
    for (int i = 0; i < bed.size(); ++i) {
        g->addWidget(new QLabel(bed[i].first), i, 0);
        g->addWidget(bed[i].second, i, 1);
    }
    g->addWidget(m_changeRoom, int(bed.size()), 1);
    auto* details = new QGroupBox(QStringLiteral("Admission Details"));
    auto* dv = new QVBoxLayout(details);
    dv->addWidget(m_stays);
    g->addWidget(details, 0, 2, int(bed.size()) + 1, 1);
    auto* frame = new QGroupBox;
    auto* fg = new QGridLayout(frame);
    fg->addWidget(m_dischargeCheck, 0, 0, 1, 2);
    fg->addWidget(new QLabel(QStringLiteral("Wrtie the code below in the text box")), 1, 0, 1, 2);
    fg->addWidget(m_code, 2, 0);
    fg->addWidget(m_typedCode, 2, 1);
    fg->addWidget(new QLabel(QStringLiteral("Date:")), 3, 0);
    fg->addWidget(m_dischargeDate, 3, 1);
    fg->addWidget(new QLabel(QStringLiteral("Remarks:")), 4, 0);
    fg->addWidget(m_dischargeRemarks, 4, 1);
    fg->addWidget(m_discharge, 5, 1);
    g->addWidget(frame, 0, 3, int(bed.size()) + 1, 1);
    // Only the stays column stretches, so extra width goes to the admission details list.
    g->setColumnStretch(2, 1);

    // The m_filling check lets code rebuild these lists without the index changes being taken as
    // the user's choice.
    connect(m_ward, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            guarded([&] { chooseWard(); });
    });
    connect(m_room, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            guarded([&] { chooseRoom(); });
    });
    connect(m_bed, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            guarded([&] { chooseBed(); });
    });
    connect(m_discount, &QLineEdit::textChanged, this, [this] {
        // Net is charges less discount, each read by amountIn as 0 when empty; charges 1500 and
        // discount 200 give 1300, formatted with 0 passed to formatAmount.
        m_net->setText(formatAmount(amountIn(m_charges) - amountIn(m_discount), 0));
    });
    connect(m_discount, &QLineEdit::editingFinished, this, [this] {
        // A discount at or above the charges is capped to the charges text; for charges 1500 and a
        // typed 2000 the message shows, discount becomes 1500 and the textChanged handler sets net
        // to 0. The second test keeps an empty discount with empty charges, where both read as 0,
        // from raising the message.
        if (amountIn(m_discount) >= amountIn(m_charges) && amountIn(m_discount) > 0) {
            Prompt::current().show(Problem::information(QStringLiteral("Total amount Discounted."),
                                                        QStringLiteral("Discount")));
            m_discount->setText(m_charges->text());
        }
    });
    connect(m_changeRoom, &QPushButton::clicked, this, &AdmissionScreen::changeRoom);
    connect(m_discharge, &QPushButton::clicked, this, &AdmissionScreen::discharge);
    connect(m_dischargeCheck, &QCheckBox::toggled, this, [this](bool on) {
        // Ticking asks the desk for a new discharge code to show; unticking empties the label. The
        // typed code is cleared either way, so an entry made for an earlier code is not left
        // beside a new one.
        m_code->setText(on ? m_desk.startDischarge() : QString());
        m_typedCode->clear();
        applyState();
    });
    connect(m_typedCode, &QLineEdit::textEdited, this, [this](const QString& t) {
        // textEdited fires only on user edits, not on setText, so rewriting the text in upper case
        // here does not call this handler again.
        m_typedCode->setText(t.toUpper());
        applyState();
    });
    return tab;
}

// Fills the charges tab: one entry line of code, name, rate, discount and net, a pick table for
// code lookups, and the list of charges taken.
QWidget* AdmissionScreen::buildChargesTab()
{
    m_chargeCode = box("chargeCode");
    m_chargeCode->setAlignment(Qt::AlignLeft);
    m_chargeName = box("chargeName", false, true);
    m_chargeName->setAlignment(Qt::AlignLeft);
    // Rate takes only digits and is read-only, so its value comes from a picked charge rather than
    // from typing.
    m_rate = box("rate", true, true);
    m_chargeDisc = box("chargeDiscount", true);
    m_chargeNet = box("chargeNet", false, true);
    m_add = commandButton(QStringLiteral("Add"), QStringLiteral("addCharge"));
    m_add->setToolTip(QStringLiteral("Add New Patient"));
    m_clearLine = commandButton(QStringLiteral("Clear"), QStringLiteral("clearLine"));
    m_clearLine->setToolTip(QStringLiteral("Clear the above list"));
    m_deleteCharge = commandButton(QStringLiteral("Delete"), QStringLiteral("deleteCharge"));
    m_deleteCharge->setToolTip(QStringLiteral("Delete the selected Record in list below"));
    // Five-column pick table, read-only with whole-row selection and hidden when built.
    m_pick = new QTableWidget(0, 5);
    m_pick->setObjectName(QStringLiteral("pickList"));
    m_pick->setHorizontalHeaderLabels({QStringLiteral("SNO"), QStringLiteral("ExpName"),
                                       QStringLiteral("account_title"), QStringLiteral("Amount"),
                                       QStringLiteral("Edt")});
    m_pick->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pick->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pick->hide();
    m_chargeList = listGrid(QStringLiteral("charges"));

    auto* tab = new QWidget;
    auto* g = new QGridLayout(tab);
    g->addWidget(new QLabel(QStringLiteral("Code             Charges Details                      "
                                           "                                       Rate          "
                                           "         Disc             Net Amount       Add")),
                 0, 0, 1, 8);
    g->addWidget(m_chargeCode, 1, 0);
    g->addWidget(m_chargeName, 1, 1, 1, 2);
    g->addWidget(m_rate, 1, 3);
    g->addWidget(m_chargeDisc, 1, 4);
    g->addWidget(m_chargeNet, 1, 5);
    g->addWidget(m_add, 1, 6);
    g->addWidget(m_clearLine, 1, 7);
    g->addWidget(m_pick, 2, 0, 1, 8);
    g->addWidget(m_chargeList, 3, 0, 1, 8);
    g->addWidget(m_deleteCharge, 4, 7);
    g->setColumnStretch(1, 2);

    // Net is rate less discount with 2 passed to formatAmount; rate 800 and discount 50 give 750.
    auto recompute = [this] {
        m_chargeNet->setText(formatAmount(amountIn(m_rate) - amountIn(m_chargeDisc), 2));
    };
    connect(m_rate, &QLineEdit::textChanged, this, recompute);
    connect(m_chargeDisc, &QLineEdit::textChanged, this, recompute);
    // A discount above the rate is capped to the rate: rate 800 and discount 900 become 800 each,
    // leaving net 0. Unlike the admission discount, a discount equal to the rate is left alone and
    // no message shows.
    connect(m_chargeDisc, &QLineEdit::editingFinished, this, [this] {
        if (amountIn(m_chargeDisc) > amountIn(m_rate))
            m_chargeDisc->setText(m_rate->text());
    });
    connect(m_chargeCode, &QLineEdit::returnPressed, this, &AdmissionScreen::findCharge);
    // The row is checked against m_found, since a row outside that list has no charge behind it.
    connect(m_pick, &QTableWidget::cellActivated, this, [this](int row) {
        if (row >= 0 && row < m_found.size())
            takeCharge(m_found[row]);
    });
    connect(m_add, &QPushButton::clicked, this, &AdmissionScreen::addCharge);
    // Clears the whole entry line and the held code value, then returns focus to the code box for
    // the next lookup.
    connect(m_clearLine, &QPushButton::clicked, this, [this] {
        m_chargeCodeValue = 0;
        for (QLineEdit* e : {m_chargeCode, m_chargeName, m_rate, m_chargeDisc, m_chargeNet})
            e->clear();
        m_chargeCode->setFocus();
    });
    connect(m_deleteCharge, &QPushButton::clicked, this, &AdmissionScreen::deleteCharge);
    return tab;
}

// Fills the accounts tab: the accounts list, a recovery group for part payments and a clearance
// group for the final settlement.
QWidget* AdmissionScreen::buildAccountsTab()
{
    m_accounts = listGrid(QStringLiteral("accounts"));
    // Both balance labels start at "0" until a record is shown.
    m_balance = new QLabel(QStringLiteral("0"));
    m_balance->setObjectName(QStringLiteral("balance"));
    m_netBalance = new QLabel(QStringLiteral("0"));
    m_netBalance->setObjectName(QStringLiteral("netBalance"));
    m_recoveryDisc = box("recoveryDiscount", true);
    m_received = box("received", true);
    m_saveRecovery = commandButton(QStringLiteral("Save"), QStringLiteral("saveRecovery"));
    m_saveRecovery->setToolTip(QStringLiteral("Save Recovery"));
    m_clearance = new QCheckBox(QStringLiteral("Account Clearence"));
    m_clearance->setObjectName(QStringLiteral("clearance"));
    m_due = box("amountDue", false, true);
    m_toReceive = box("toReceive", false, true);
    m_cashBack = box("cashBack", false, true);
    m_saveFinal =
        commandButton(QStringLiteral("Save Final Accounts"), QStringLiteral("saveFinalAccounts"));
    m_printStatement = commandButton(QStringLiteral("Print"), QStringLiteral("printStatement"));

    auto* tab = new QWidget;
    auto* g = new QGridLayout(tab);
    g->addWidget(m_accounts, 0, 0, 1, 2);
    auto* recovery = new QGroupBox;
    auto* rg = new QGridLayout(recovery);
    rg->addWidget(new QLabel(QStringLiteral("Balance:")), 0, 0);
    rg->addWidget(m_balance, 0, 1);
    rg->addWidget(new QLabel(QStringLiteral("Discount:")), 1, 0);
    rg->addWidget(m_recoveryDisc, 1, 1);
    rg->addWidget(new QLabel(QStringLiteral("Received:")), 2, 0);
    rg->addWidget(m_received, 2, 1);
    rg->addWidget(new QLabel(QStringLiteral("Net Balance:")), 3, 0);
    rg->addWidget(m_netBalance, 3, 1);
    rg->addWidget(m_saveRecovery, 4, 1);
    g->addWidget(recovery, 1, 0);
    auto* clearance = new QGroupBox;
    auto* cg = new QGridLayout(clearance);
    cg->addWidget(m_clearance, 0, 0, 1, 2);
    cg->addWidget(new QLabel(QStringLiteral("Amount Due:")), 1, 0);
    cg->addWidget(m_due, 1, 1);
    cg->addWidget(new QLabel(QStringLiteral("Receive:")), 2, 0);
    cg->addWidget(m_toReceive, 2, 1);
    cg->addWidget(new QLabel(QStringLiteral("Cash Back:")), 3, 0);
    cg->addWidget(m_cashBack, 3, 1);
    cg->addWidget(m_saveFinal, 4, 1);
    g->addWidget(clearance, 1, 1);
    g->addWidget(m_printStatement, 2, 1, Qt::AlignRight);

    // Net balance is the desk's current balance less the recovery discount and the amount
    // received; a balance of 5000 with 200 discount and 1000 received shows 3800. The balance is
    // read from the desk on each change, and applyState runs afterwards.
    auto netBalance = [this] {
        const double balance = m_desk.balance();
        m_netBalance->setText(
            formatAmount(balance - amountIn(m_recoveryDisc) - amountIn(m_received), 0));
        applyState();
    };
    connect(m_received, &QLineEdit::textChanged, this, netBalance);
    connect(m_recoveryDisc, &QLineEdit::textChanged, this, netBalance);
    connect(m_saveRecovery, &QPushButton::clicked, this, &AdmissionScreen::saveRecovery);
    // Ticking or unticking clearance only reruns applyState, so the final-accounts controls follow
    // the new state.
    connect(m_clearance, &QCheckBox::toggled, this, [this] { applyState(); });
    connect(m_saveFinal, &QPushButton::clicked, this, &AdmissionScreen::saveFinalAccounts);
    connect(m_printStatement, &QPushButton::clicked, this, &AdmissionScreen::printStatement);
    return tab;
}

} // namespace wdx
