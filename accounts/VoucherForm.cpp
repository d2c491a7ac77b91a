/*
 * Builds the widgets that every voucher screen shares, in the member initializer list, each under
 * an object name. The widgets are created without a parent until a screen puts them into its
 * layouts, while the form itself is a child of owner. A screen calls fillHeads once and
 * fillSubAccounts when the head changes. When a line is added, it reads chosenAccount, chosenTitle
 * and the two amounts, then calls showLines whenever the voucher's lines change. The constructor
 * wires the text and amount boxes to the add button and to each other, and wires the clear button
 * to clearFields.
 */
#include "VoucherForm.h"

#include "AccountsWidgets.h"
#include "Format.h"
#include "Routines.h"
#include "UiHelpers.h"
#include "Voucher.h"
#include "VoucherLinesList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace wdx {

namespace {

// The box starts at "0", accepts numbers only and is right-aligned like the totals.
QLineEdit* amountBox(const QString& objectName)
{
    auto* e = new QLineEdit(QStringLiteral("0"));
    e->setObjectName(objectName);
    ApplyKeyFilter(e, KeyFilter::Numeric);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(140);
    return e;
}

// The minimum width keeps the "<number> <title>" entries readable.
QComboBox* choiceBox(const QString& objectName)
{
    auto* c = new QComboBox;
    c->setObjectName(objectName);
    c->setMinimumWidth(260);
    return c;
}

} // namespace

// detailsName lets each screen give the details box its own object name.
VoucherForm::VoucherForm(QWidget* owner, const QString& detailsName)
    : QObject(owner), head(choiceBox(QStringLiteral("mainHead"))),
      subAccount(choiceBox(QStringLiteral("subAccount"))), details(new QLineEdit),
      debit(amountBox(QStringLiteral("debit"))), credit(amountBox(QStringLiteral("credit"))),
      add(commandButton(QStringLiteral("Add"), QStringLiteral("add"))),
      remove(commandButton(QStringLiteral("Remove"), QStringLiteral("remove"))),
      clear(commandButton(QStringLiteral("Clear"), QStringLiteral("clear"))),
      save(commandButton(QStringLiteral("Save"), QStringLiteral("save"))),
      reset(commandButton(QStringLiteral("Reset"), QStringLiteral("reset"))),
      close(commandButton(QStringLiteral("Close"), QStringLiteral("close"))),
      lines(new VoucherLinesList(QStringLiteral("lines"))),
      totalDebit(accountsui::valueLabel(QStringLiteral("totalDebit"), QStringLiteral("0"))),
      totalCredit(accountsui::valueLabel(QStringLiteral("totalCredit"), QStringLiteral("0")))
{
    details->setObjectName(detailsName);
    // textEdited fires only when the user types, not on setText. So setting one amount box to "0"
    // from the other's handler does not start an endless back and forth.
    connect(details, &QLineEdit::textEdited, this, [this] { add->setEnabled(true); });
    connect(debit, &QLineEdit::textEdited, this, [this] {
        credit->setText(QStringLiteral("0"));
        add->setEnabled(true);
    });
    connect(credit, &QLineEdit::textEdited, this, [this] {
        debit->setText(QStringLiteral("0"));
        add->setEnabled(true);
    });
    connect(clear, &QPushButton::clicked, this, &VoucherForm::clearFields);
}

QHBoxLayout* VoucherForm::amountsRow() const
{
    auto* amounts = new QHBoxLayout;
    amounts->addWidget(debit);
    amounts->addSpacing(18);
    amounts->addWidget(new QLabel(QStringLiteral("Credit:")));
    amounts->addWidget(credit);
    amounts->addStretch();
    return amounts;
}

QHBoxLayout* VoucherForm::commandsRow() const
{
    return commandRow({add, remove, clear}, {save, reset, close});
}

void VoucherForm::fillHeads(Database& db)
{
    // The sub accounts follow the head only once the heads' list is read whole.
    const QSignalBlocker quiet(head);
    FillList(db, QStringLiteral("select AccHID, HeadName from AccHeads order by AccHID"), {}, head,
             true, false);
}

void VoucherForm::fillSubAccounts(Database& db)
{
    FillList(db,
             QStringLiteral("select AccTID, account_title from AccTitles where AccHid = ? "
                            "order by AccTID"),
             {SelectedId(head)}, subAccount, true, false);
    // After a refill no account is chosen, so chosenAccount returns 0 until the user picks one.
    // addLine refuses that value.
    subAccount->setCurrentIndex(-1);
}

int VoucherForm::chosenAccount() const
{
    // An index of -1 gives account 0 rather than reading item data at -1.
    return subAccount->currentIndex() < 0 ? 0 : int(SelectedId(subAccount));
}

QString VoucherForm::chosenTitle() const
{
    // Skips the first seven characters and trims the rest. For example, "1      Rent" gives
    // "Rent". With a longer number, the trim removes any spaces left over after the skip.
    return subAccount->currentIndex() < 0 ? QString() : subAccount->currentText().mid(7).trimmed();
}

double VoucherForm::debitAmount() const
{
    return voucherAmount(debit->text());
}

double VoucherForm::creditAmount() const
{
    return voucherAmount(credit->text());
}

// The totals come from the voucher's cent sums divided by 100 and are shown with two decimals, so
// the list and the save check agree.
void VoucherForm::showLines(const Voucher& voucher)
{
    lines->setLines(voucher.lines());
    totalDebit->setText(formatAmount(voucher.totalDebit(), 2));
    totalCredit->setText(formatAmount(voucher.totalCredit(), 2));
}

// clickedLine gives -1 when nothing is chosen. removeLine then returns false, and the list is not
// redrawn.
bool VoucherForm::removeClicked(Voucher& voucher)
{
    if (!voucher.removeLine(lines->clickedLine()))
        return false;
    showLines(voucher);
    return true;
}

void VoucherForm::clearFields()
{
    details->clear();
    debit->setText(QStringLiteral("0"));
    credit->setText(QStringLiteral("0"));
    // Add is enabled again, so the cleared fields can start a new line.
    add->setEnabled(true);
}

void VoucherForm::clearLines()
{
    lines->setLines({});
    totalDebit->setText(QStringLiteral("0"));
    totalCredit->setText(QStringLiteral("0"));
    // Save is enabled again because the lines are gone, for example after Reset.
    save->setEnabled(true);
}

} // namespace wdx
