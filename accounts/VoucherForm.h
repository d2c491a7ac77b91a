#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace wdx {

class Database;
class Voucher;
class VoucherLinesList;

// The entry fields, commands, line list and totals every voucher page shares (the general,
// expenses, supplier and bank vouchers); each screen lays them out and decides what a line is.
// Typing one amount sets the other to 0, and a changed text or amount allows the next line.
class VoucherForm : public QObject {
    Q_OBJECT
public:
    VoucherForm(QWidget* owner, const QString& detailsName);

    QComboBox* head;
    QComboBox* subAccount;
    QLineEdit* details;
    QLineEdit* debit;
    QLineEdit* credit;
    QPushButton* add;
    QPushButton* remove;
    QPushButton* clear;
    QPushButton* save;
    QPushButton* reset;
    QPushButton* close;
    VoucherLinesList* lines;
    QLabel* totalDebit;
    QLabel* totalCredit;

    // Debit, "Credit:" and credit on one row.
    QHBoxLayout* amountsRow() const;
    // Add, remove and clear at the left; save, reset and close at the right.
    QHBoxLayout* commandsRow() const;

    // The chart's heads, and the accounts of the chosen head (none chosen). Throw DbError.
    void fillHeads(Database& db);
    void fillSubAccounts(Database& db);
    // The chosen account (0 when none) and its title from the entry "<number>      <title>".
    int chosenAccount() const;
    QString chosenTitle() const;
    double debitAmount() const;
    double creditAmount() const;

    // The voucher's lines and totals as entered.
    void showLines(const Voucher& voucher);
    // Removes the line last clicked in the list; false when none was.
    bool removeClicked(Voucher& voucher);
    // Details empty, amounts "0", add allowed.
    void clearFields();
    // A new voucher: no lines, totals "0", save allowed.
    void clearLines();
};

} // namespace wdx
