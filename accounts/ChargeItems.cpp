/*
 * Keeps the priced items of two lists, each in its own table: sub accounts in SubAccounts and
 * general charges in GenExpenses, selected by m_list through table(). accounts() fixes which
 * revenue accounts a list accepts, and check enforces it along with the rights and the input. The
 * screens read through the ListQuery builders and write only through save and remove. Each write
 * runs in a Transaction. Both write paths check the accounts section rights from the session
 * before doing anything else.
 */
#include "ChargeItems.h"

#include "ChartOfAccounts.h"
#include "Database.h"
#include "NumberedInsert.h"
#include "Report.h"
#include "Routines.h"
#include "Session.h"

namespace wdx {

namespace {
// Every right this file checks is a flag of AccountsRights::Section.
bool allowed(const Session& s, Flag flag)
{
    return s.Rights.has(AccountsRights::Section, flag);
}
} // namespace

QString ChargeItemsService::table() const
{
    return m_list == ChargeList::SubAccounts ? QStringLiteral("SubAccounts")
                                             : QStringLiteral("GenExpenses");
}

// Sub accounts belong only to 123 and 124, the two accounts the seed places in section 7.
QList<int> ChargeItemsService::accounts(ChargeList list)
{
    using namespace GeneralChargeAccount;
    if (list == ChargeList::SubAccounts)
        return {123, 124};
    // In the order of the pages of "Manage Expenses".
    return {PatientAdmission, Surgery, Gynaecology, Opd};
}

// Builds one "?" per account: the general list gives "in (?,?,?,?)" with 127, 117, 128, 119. The
// rows still come back ordered by AccTID, not in that order.
ListQuery ChargeItemsService::accountsQuery(ChargeList list)
{
    QStringList marks;
    QVariantList params;
    for (int a : accounts(list)) {
        marks << QStringLiteral("?");
        params << a;
    }
    return {QStringLiteral("SELECT AccTID, account_title FROM AccTitles where AccTID in (") +
                marks.join(QLatin1Char(',')) + QStringLiteral(") order by AccTID"),
            params};
}

// Only the general list has the Edt column, so the two queries return different column counts.
ListQuery ChargeItemsService::itemsQuery(qint64 account) const
{
    if (m_list == ChargeList::SubAccounts)
        return {QStringLiteral("Select AccTID,SNO,ExpName,Amount from SubAccounts where "
                               "AccTID = ? order by SNO"),
                {account}};
    return {QStringLiteral("Select AccTID,SNO,ExpName,Amount,Edt from GenExpenses where "
                           "AccTID = ? order by SNO"),
            {account}};
}

// Both lists share the same four columns here, so one report layout can serve either table.
ListQuery ChargeItemsService::reportQuery(qint64 account) const
{
    return {QStringLiteral("Select AccTID,SNO,ExpName,Amount from ") + table() +
                QStringLiteral(" where AccTID = ? order by SNO"),
            {account}};
}

// The four general accounts have fixed headings and ignore title. Any other account, such as a sub
// account's 123, is headed by the title it is given.
QString ChargeItemsService::reportHeading(qint64 account, const QString& title)
{
    switch (account) {
    case GeneralChargeAccount::PatientAdmission:
        return QStringLiteral("Acc Head : Patient Admission Charges");
    case GeneralChargeAccount::Surgery:
        return QStringLiteral("Acc Head : Surgery Charges");
    case GeneralChargeAccount::Gynaecology:
        return QStringLiteral("Acc Head : Gynea Charges");
    case GeneralChargeAccount::Opd:
        return QStringLiteral("Acc Head : OPD Charges");
    default:
        // Sub accounts: the list is headed by the account it belongs to.
        return QStringLiteral("Acc Head : ") + title;
    }
}

QString ChargeItemsService::accountTitle(qint64 account)
{
    return LookupValue(m_db, QStringLiteral("AccTitles"), QStringLiteral("account_title"),
                       QStringLiteral("AccTID = ?"), {account})
        .toString();
}

// Only a proposal: between this call and save another item may take the number.
qint64 ChargeItemsService::proposedNumber()
{
    return NextNumber(m_db, table(), QStringLiteral("SNO"));
}

// Checks run in order (rights, account, name, amount), and the first failure is the one returned.
// The account must be positive, belong to this list's accounts() and exist in AccTitles.
std::optional<Problem> ChargeItemsService::check(const ChargeItem& item)
{
    if (!allowed(m_session, Flag::RSav))
        return Problem::permissionDenied();
    if (item.account <= 0 || !accounts(m_list).contains(int(item.account)) ||
        !RecordExists(m_db, QStringLiteral("AccTitles"), QStringLiteral("AccTID"),
                      QStringLiteral("AccTID = ?"), {item.account}))
        return Problem::critical(
            QStringLiteral("Account head is not available. Please enter correct account head."),
            QStringLiteral("Accounts"), QStringLiteral("account"));
    if (item.name.trimmed().isEmpty())
        return m_list == ChargeList::SubAccounts
                   ? Problem::critical(QStringLiteral("Enter the name please"),
                                       QStringLiteral("Account Name"), QStringLiteral("expName"))
                   : Problem::critical(QStringLiteral("Enter the Box please"),
                                       QStringLiteral("Exp Name"), QStringLiteral("expName"));
    if (item.amount.trimmed().toDouble() <= 0)
        return Problem::critical(QStringLiteral("Enter the Box please"), QStringLiteral("Amount"),
                                 QStringLiteral("charges"));
    return std::nullopt;
}

// check runs before the transaction starts. The update matches both AccTID and SNO, so it changes
// a row only when the loaded item is still under item.account. For example, loadedSno 12 under 117
// saved with account 127 updates no row, and a new item is inserted while item 12 stays under 117.
std::optional<Problem> ChargeItemsService::save(ChargeItem& item, qint64 loadedSno)
{
    if (auto p = check(item))
        return p;
    const QString name = item.name.trimmed();
    const double amount = item.amount.trimmed().toDouble();
    // Stored as 1 or 0 in EDT; sub accounts have no such column and drop it.
    const int editable = item.editable ? 1 : 0;
    const bool general = m_list == ChargeList::GeneralCharges;

    // The update and any insert happen inside this one transaction.
    Transaction tx(m_db);
    const bool updated =
        loadedSno > 0 &&
        m_db.exec(general
                      ? QStringLiteral("update GenExpenses set ExpName = ?, Amount = ?, EDT = ? "
                                       "where AccTID = ? and SNO = ?")
                      : QStringLiteral("update SubAccounts set ExpName = ?, Amount = ? "
                                       "where AccTID = ? and SNO = ?"),
                  general ? QVariantList{name, amount, editable, item.account, loadedSno}
                          : QVariantList{name, amount, item.account, loadedSno})
                .numRowsAffected() > 0;
    if (updated) {
        item.sno = loadedSno;
    } else {
        // A new item takes the next number of the whole list, whatever was proposed.
        item.sno = insertWithNextNumber(m_db, table(), QStringLiteral("SNO"), [&](qint64 sno) {
            if (general)
                m_db.exec(QStringLiteral("insert into GenExpenses (AccTID, SNO, ExpName, Amount, "
                                         "EDT) values (?, ?, ?, ?, ?)"),
                          {item.account, sno, name, amount, editable});
            else
                m_db.exec(QStringLiteral("insert into SubAccounts (AccTID, SNO, ExpName, Amount) "
                                         "values (?, ?, ?, ?)"),
                          {item.account, sno, name, amount});
        });
    }
    // Once committed, the trimmed name is copied back, so the caller sees exactly what was stored.
    tx.commit();
    item.name = name;
    return std::nullopt;
}

// An item counts as billed when any AccTransactions row has the same AccTID with the item's number
// in RSNO.
std::optional<Problem> ChargeItemsService::checkRemove(qint64 account, qint64 sno)
{
    if (CountRecords(m_db, table(), QStringLiteral("AccTID = ? and SNO = ?"), {account, sno}) == 0)
        return Problem::critical(QStringLiteral("Enter a valid ExpHead  please"),
                                 QStringLiteral("ExpHead"));
    if (CountRecords(m_db, QStringLiteral("AccTransactions"),
                     QStringLiteral("AccTID = ? and RSNO = ?"), {account, sno}) > 0)
        return Problem::critical(
            QStringLiteral(
                "Exp Head Can not be deleted. Some records are attached to the Exp Head."),
            QStringLiteral("Exp Head"));
    return std::nullopt;
}

// The check runs inside the transaction, so the existence and billing tests and the delete happen
// together. A refusal returns before commit.
std::optional<Problem> ChargeItemsService::remove(qint64 account, qint64 sno)
{
    if (!allowed(m_session, Flag::Rdlt))
        return Problem::permissionDenied();
    Transaction tx(m_db);
    if (auto p = checkRemove(account, sno))
        return p;
    m_db.exec(QStringLiteral("delete from ") + table() +
                  QStringLiteral(" where AccTID = ? and SNO = ?"),
              {account, sno});
    tx.commit();
    return std::nullopt;
}

// Loads the "rptCharges" layout and fills only its LabelHead caption; the rows come from
// reportQuery.
Report ChargeItemsService::report(qint64 account)
{
    Report r = Report::load(QStringLiteral("rptCharges"));
    r.setCaption(QStringLiteral("LabelHead"), reportHeading(account, accountTitle(account)));
    return r;
}

} // namespace wdx
