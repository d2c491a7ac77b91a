/*
 * Keeps the expense heads (ExpHead, keyed by EHD) and the banks (Bank, keyed by BSNO); every kind
 * but Bank is treated as expense heads. table and key name the kind's table and column, so the
 * numbering, counting and delete helpers serve both. save runs check for rights and fields, then
 * updates a loaded record or inserts one under a free number inside one Transaction. remove
 * repeats checkRemove inside its own transaction before deleting. Each saved record carries the
 * ledger's entry account, which entryAccount obtains from a PartyLedger built on each call.
 */
#include "PartyMasters.h"

#include "Database.h"
#include "Ledger.h"
#include "NumberedInsert.h"
#include "Report.h"
#include "Routines.h"
#include "Session.h"

namespace wdx {

namespace {

// Section number passed to every rights check in this file.
constexpr int kSection = 1;

Problem userRights(const char* text)
{
    return Problem::critical(QString::fromLatin1(text), QStringLiteral("User Rights"));
}

} // namespace

PartyMasters::PartyMasters(Database& db, const Session& session, PartyKind kind)
    : m_db(db), m_session(session), m_kind(kind)
{}

QString PartyMasters::table() const
{
    return m_kind == PartyKind::Bank ? QStringLiteral("Bank") : QStringLiteral("ExpHead");
}

QString PartyMasters::key() const
{
    return m_kind == PartyKind::Bank ? QStringLiteral("BSNO") : QStringLiteral("EHD");
}

ListQuery PartyMasters::listQuery() const
{
    if (m_kind == PartyKind::Bank)
        return {QStringLiteral("select BSNO, AccTID, name, Accno, CONTACT, byName from Bank "
                               "order by BSNO"),
                {}};
    return {QStringLiteral("select EHD, HName from ExpHead order by EHD"), {}};
}

QString PartyMasters::choiceSql() const
{
    if (m_kind == PartyKind::Bank)
        return QStringLiteral("select BSNO, name from Bank order by name");
    return QStringLiteral("select EHD, HName from ExpHead order by EHD");
}

// Proposes the next number for the kind's table and key column through NextNumber.
qint64 PartyMasters::proposedNumber() const
{
    return NextNumber(m_db, table(), key());
}

// A fresh PartyLedger is built on each call; save reaches it twice, once through check and once
// itself.
int PartyMasters::entryAccount() const
{
    return PartyLedger(m_db, m_session, m_kind).entryAccount();
}

std::optional<Problem> PartyMasters::editRight() const
{
    if (!m_session.Rights.has(kSection, Flag::REDT))
        return userRights("You do not have the rights to edit in this Section.");
    return std::nullopt;
}

std::optional<Problem> PartyMasters::check(const PartyCard& card, qint64 loaded) const
{
    const bool bank = m_kind == PartyKind::Bank;
    // A bank loaded for change skips the save right here; a new bank, or any expense head, needs
    // it.
    if (bank) {
        // Changing a loaded bank was allowed when it was loaded; a new one needs the save right.
        if (loaded <= 0 && !m_session.Rights.has(kSection, Flag::RSav))
            return userRights("You do not have the rights to Save in this Section.");
    } else if (!m_session.Rights.has(kSection, Flag::RSav)) {
        return Problem::permissionDenied();
    }
    // The first failing check is returned: a bank card with number 0 and an empty name reports
    // SNO, not Name.
    if (entryAccount() <= 0)
        return Problem::critical(
            QStringLiteral("Account head is not available. Please enter correct account head."),
            QStringLiteral("Accounts"));
    const QString box = QStringLiteral("Enter the Box please");
    // Expense heads need only a name; the number is not checked because save picks a free one
    // anyway.
    if (!bank) {
        if (card.name.trimmed().isEmpty())
            return Problem::critical(box, QStringLiteral("Head Name"), QStringLiteral("name"));
        return std::nullopt;
    }
    if (card.number <= 0)
        return Problem::critical(box, QStringLiteral("SNO"), QStringLiteral("code"));
    if (card.name.trimmed().isEmpty())
        return Problem::critical(box, QStringLiteral("Name"), QStringLiteral("name"));
    if (card.accountNo.trimmed().isEmpty())
        return Problem::critical(box, QStringLiteral("Ac/No"), QStringLiteral("accountNo"));
    if (card.byName.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter the by Name please"),
                                 QStringLiteral("By Name?"), QStringLiteral("byName"));
    if (card.contact.trimmed().isEmpty())
        return Problem::critical(box, QStringLiteral("Contact"), QStringLiteral("contact"));
    return std::nullopt;
}

std::optional<Problem> PartyMasters::save(PartyCard& card, qint64 loaded)
{
    if (auto p = check(card, loaded))
        return p;
    const bool bank = m_kind == PartyKind::Bank;
    const int account = entryAccount();
    const QString name = card.name.trimmed();
    Transaction tx(m_db);
    // An update counts only if it touched a row: if a loaded record 5 was deleted meanwhile, 0
    // rows change and the card is inserted instead.
    const bool updated =
        loaded > 0 &&
        (bank ? m_db.exec(QStringLiteral("update Bank set AccTID = ?, name = ?, Accno = ?, "
                                         "CONTACT = ?, byName = ? where BSNO = ?"),
                          {account, name, card.accountNo.trimmed(), card.contact.trimmed(),
                           card.byName.trimmed(), loaded})
              : m_db.exec(QStringLiteral("update ExpHead set AccTID = ?, HName = ? where EHD = ?"),
                          {account, name, loaded}))
                .numRowsAffected() > 0;
    if (updated) {
        // A changed record keeps its loaded number, whatever number the card held.
        card.number = loaded;
    } else {
        // A number another head or bank already has is never overwritten: the card takes the
        // next free one instead.
        card.number = insertWithNumber(m_db, card.number, table(), key(), [&](qint64 number) {
            if (bank)
                m_db.exec(QStringLiteral("insert into Bank (BSNO, AccTID, name, Accno, CONTACT, "
                                         "byName) values (?, ?, ?, ?, ?, ?)"),
                          {number, account, name, card.accountNo.trimmed(), card.contact.trimmed(),
                           card.byName.trimmed()});
            else
                m_db.exec(
                    QStringLiteral("insert into ExpHead (EHD, AccTID, HName) values (?, ?, ?)"),
                    {number, account, name});
        });
    }
    tx.commit();
    // The caller gets back the trimmed name that was stored.
    card.name = name;
    return std::nullopt;
}

std::optional<Problem> PartyMasters::checkRemove(qint64 number) const
{
    const bool bank = m_kind == PartyKind::Bank;
    if (!m_session.Rights.has(kSection, Flag::Rdlt))
        return bank ? userRights("You do not have the rights to Delete from this Section.")
                    : Problem::permissionDenied();
    // A number of 0 or below, or one with no record, is refused before any transaction count.
    if (number <= 0 || CountRecords(m_db, table(), key() + QStringLiteral(" = ?"), {number}) == 0)
        return bank ? Problem::critical(QStringLiteral("Enter a valid Bank  please"),
                                        QStringLiteral("Bank"))
                    : Problem::critical(QStringLiteral("Enter a valid ExpHead  please"),
                                        QStringLiteral("ExpHead"));
    // Banks are checked against transactions under Account::Bank, heads under the ledger's entry
    // account, each matched on PerID.
    const int account = bank ? Account::Bank : entryAccount();
    if (CountRecords(m_db, QStringLiteral("AccTransactions"),
                     QStringLiteral("AccTID = ? and PerID = ?"), {account, number}) > 0)
        return bank ? Problem::critical(QStringLiteral("Bank Can not be deleted. Some records "
                                                       "are attached to the Bank."),
                                        QStringLiteral("Bank"))
                    : Problem::critical(QStringLiteral("Exp Head Can not be deleted. Some records "
                                                       "are attached to the Exp Head."),
                                        QStringLiteral("Exp Head"));
    return std::nullopt;
}

std::optional<Problem> PartyMasters::remove(qint64 number)
{
    // The transaction is opened before the checks so they and the delete run in it; an early
    // return leaves it uncommitted.
    Transaction tx(m_db);
    if (auto p = checkRemove(number))
        return p;
    m_db.exec(QStringLiteral("delete from ") + table() + QStringLiteral(" where ") + key() +
                  QStringLiteral(" = ?"),
              {number});
    tx.commit();
    return std::nullopt;
}

// Both printouts list every record ordered by number.
AccountsPrintout PartyMasters::report() const
{
    if (m_kind == PartyKind::Bank)
        return {Report::load(QStringLiteral("rptBankList")),
                ReportData::fromSql(m_db, QStringLiteral("select BSNO, name, Accno, CONTACT, "
                                                         "byName from Bank order by BSNO")),
                true, true};
    return {
        Report::load(QStringLiteral("rptExpenseHeads")),
        ReportData::fromSql(m_db, QStringLiteral("select EHD, HName from ExpHead order by EHD")),
        true, true};
}

} // namespace wdx
