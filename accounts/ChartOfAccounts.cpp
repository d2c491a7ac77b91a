/*
 * Implements the chart-of-accounts service. It builds read queries for heads, accounts and
 * sections, and it saves and removes account titles and their section memberships. Each of save,
 * remove, attach, attachAll, detach and detachAll first checks a flag in rights section 1 through
 * allowed(). Work with several statements runs in a Transaction that is committed only after every
 * statement has run. save and remove find the stored row through load. Fixed accounts (isFix 1)
 * keep their title and type, and checkRemove refuses to remove them.
 */
#include "ChartOfAccounts.h"

#include "Database.h"
#include "NumberedInsert.h"
#include "Routines.h"
#include "Session.h"

#include <QSqlQuery>

namespace wdx {

namespace {

// Shared by checkRemove and by remove's foreign-key fallback, so both refusals give the same
// message.
Problem accountInUse()
{
    return Problem::critical(QStringLiteral("This account title is in use. cannot delete it."),
                             QStringLiteral("Accounts"));
}

// The title condition of the sections page: titles beginning with the typed text.
QString titleLike(const QString& search, QVariantList& params)
{
    // A blank or spaces-only search adds no condition and no parameter. Otherwise the trimmed text
    // plus % is appended, so " Cash " becomes "Cash%". It must be called after the parameters for
    // any placeholders that come earlier in the SQL.
    if (search.trimmed().isEmpty())
        return {};
    params << search.trimmed() + QLatin1Char('%');
    return QStringLiteral(" and account_title like ?");
}

} // namespace

bool ChartOfAccountsService::allowed(Flag flag) const
{
    // All rights here belong to the accounts section.
    return m_session.Rights.has(AccountsRights::Section, flag);
}

ListQuery ChartOfAccountsService::headsQuery()
{
    return {QStringLiteral("Select AccHID, HeadName from AccHeads order by AccHID"), {}};
}

ListQuery ChartOfAccountsService::accountsQuery(qint64 head)
{
    return {QStringLiteral("SELECT AccHID, HeadName, AccTID, account_title, account_type, Defval, "
                           "isFix From QAccTitles where AccHID = ? ORDER BY AccHID, AccTID"),
            {head}};
}

ListQuery ChartOfAccountsService::sectionsQuery()
{
    return {QStringLiteral("select SecID, SectionName from Sections order by SecID"), {}};
}

ListQuery ChartOfAccountsService::sectionAccountsQuery(qint64 section)
{
    return {QStringLiteral("SELECT Account_Sections.SecID, Account_Sections.ACTNo, "
                           "AccTitles.account_title, DefVal FROM Sections "
                           "INNER JOIN Account_Sections ON Sections.SecID = Account_Sections.SecID "
                           "INNER JOIN AccTitles ON Account_Sections.ACTNo = AccTitles.AccTID "
                           "where Sections.SecID = ? order by AccTitles.AccTID"),
            {section}};
}

ListQuery ChartOfAccountsService::otherAccountsQuery(qint64 section, const QString& search)
{
    // section fills the subquery's placeholder first; titleLike may then add the title pattern for
    // the appended condition.
    QVariantList params{section};
    const QString like = titleLike(search, params);
    return {QStringLiteral("SELECT AccHID, HeadName, AccTID, account_title From QAccTitles "
                           "Where AccTID not in (select ACTNo from Account_Sections where "
                           "SecID = ?)") +
                like + QStringLiteral(" order by AccHID, account_title"),
            params};
}

qint64 ChartOfAccountsService::proposedNumber()
{
    return NextNumber(m_db, QStringLiteral("AccTitles"), QStringLiteral("AccTID"));
}

std::optional<StoredAccount> ChartOfAccountsService::load(qint64 id)
{
    // Columns are read by index in the select's order: AccTID becomes id and AccHID becomes head,
    // and isFix counts as fixed only when it is 1. A missing id gives nullopt.
    QSqlQuery q = m_db.exec(QStringLiteral("select AccHID, HeadName, AccTID, account_title, "
                                           "account_type, Defval, isFix from QAccTitles where "
                                           "AccTID = ?"),
                            {id});
    if (!q.next())
        return std::nullopt;
    return StoredAccount{q.value(2).toLongLong(), q.value(0).toLongLong(), q.value(1).toString(),
                         q.value(3).toString(),   q.value(4).toString(),   q.value(5).toDouble(),
                         q.value(6).toInt() == 1};
}

void ChartOfAccountsService::zeroMissingDefaults()
{
    m_db.exec(QStringLiteral("Update AccTitles set DefVal = 0 where DefVal is null"));
}

std::optional<Problem> ChartOfAccountsService::check(const AccountTitle& a) const
{
    // Checked in order: the save right, a positive id, a positive head, then a non-blank title.
    // The first failure is returned, and the last three carry a field name.
    if (!allowed(Flag::RSav))
        return Problem::permissionDenied();
    if (a.id <= 0)
        return Problem::critical(QStringLiteral("Title ID is missing."), QStringLiteral("ID"),
                                 QStringLiteral("titleId"));
    if (a.head <= 0)
        return Problem::critical(QStringLiteral("Main Account is not available."),
                                 QStringLiteral("Main Account"), QStringLiteral("mainHead"));
    if (a.title.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Sub Account Name please."),
                                 QStringLiteral("Acc Name"), QStringLiteral("subHead"));
    return std::nullopt;
}

std::optional<Problem> ChartOfAccountsService::save(AccountTitle& a, qint64 loadedId)
{
    if (auto p = check(a))
        return p;
    const QString title = a.title.trimmed();
    const QString type = a.type.trimmed().isEmpty() ? QStringLiteral(".") : a.type.trimmed();
    const double typedDefault = a.defaultValue.trimmed().toDouble();
    // Without the RA right the typed default is ignored: a stored account keeps its default, and a
    // new one gets 0.
    const bool mayChangeDefault = allowed(Flag::RA);

    Transaction tx(m_db);
    // Only a positive loadedId whose row still exists is an update. A loadedId whose row is gone
    // falls through to the insert, with loadedId passed as the wanted number.
    const std::optional<StoredAccount> stored =
        loadedId > 0 ? load(loadedId) : std::optional<StoredAccount>();
    if (stored) {
        const double defaultValue = mayChangeDefault ? typedDefault : stored->defaultValue;
        if (stored->fixed) {
            // The business screens post to the system's own accounts by number and name: only
            // the default amount is theirs to change.
            m_db.exec(QStringLiteral("update AccTitles set DefVal = ? where AccTID = ?"),
                      {defaultValue, stored->id});
        } else {
            // The head is not in this update, so a loaded account stays under its head whatever
            // the form shows.
            m_db.exec(QStringLiteral("update AccTitles set account_title = ?, Account_Type = ?, "
                                     "DefVal = ? where AccTID = ?"),
                      {title, type, defaultValue, stored->id});
        }
        a.id = stored->id;
    } else {
        const double defaultValue = mayChangeDefault ? typedDefault : 0.0;
        // insertWithNumber calls the lambda with the number to use, and its result becomes a.id.
        // New titles are always inserted with isfix 0.
        a.id = insertWithNumber(
            m_db, loadedId > 0 ? loadedId : a.id, QStringLiteral("AccTitles"),
            QStringLiteral("AccTID"), [&](qint64 id) {
                m_db.exec(QStringLiteral("insert into AccTitles (AccTID, AccHid, "
                                         "account_title, Account_Type, DefVal, isfix) "
                                         "values (?, ?, ?, ?, ?, 0)"),
                          {id, a.head, title, type, defaultValue});
            });
    }
    // Runs on every save inside the same transaction, and sets every null DefVal in the table to
    // 0, not only this row's.
    zeroMissingDefaults();
    tx.commit();
    return std::nullopt;
}

std::optional<Problem> ChartOfAccountsService::checkRemove(qint64 id)
{
    const std::optional<StoredAccount> stored = load(id);
    if (!stored)
        return Problem::critical(QStringLiteral("Account record is not present."),
                                 QStringLiteral("Account"));
    // A fixed account, or one with any row in AccTransactions, counts as in use. Other references
    // are caught by remove's foreign-key check.
    if (stored->fixed || CountRecords(m_db, QStringLiteral("AccTransactions"),
                                      QStringLiteral("AccTID = ?"), {id}) > 0)
        return accountInUse();
    return std::nullopt;
}

std::optional<Problem> ChartOfAccountsService::remove(qint64 id)
{
    // Removal is allowed by the REDT flag.
    if (!allowed(Flag::REDT))
        return Problem::permissionDenied();
    // The outer transaction covers the check and the deletes. Memberships are deleted before the
    // title, so no Account_Sections row is left naming it.
    Transaction tx(m_db);
    if (auto p = checkRemove(id))
        return p;
    try {
        Transaction step(m_db);
        m_db.exec(QStringLiteral("delete from Account_Sections where ACTNo = ?"), {id});
        m_db.exec(QStringLiteral("delete from AccTitles where AccTID = ?"), {id});
        step.commit();
    } catch (const DbError& e) {
        // Charge items, banks, expense heads or documents still name the account.
        if (e.isForeignKeyViolation())
            return accountInUse();
        // Any database error other than a foreign-key violation goes on to the caller.
        throw;
    }
    tx.commit();
    return std::nullopt;
}

std::optional<Problem> ChartOfAccountsService::attach(qint64 section, const QList<qint64>& accounts)
{
    if (!allowed(Flag::RSav))
        return Problem::permissionDenied();
    Transaction tx(m_db);
    // Each pair is counted before inserting, so an account already in the section, or listed
    // twice, ends up there once.
    for (qint64 account : accounts) {
        if (CountRecords(m_db, QStringLiteral("Account_Sections"),
                         QStringLiteral("SecID = ? and ACTNo = ?"), {section, account}) == 0)
            m_db.exec(QStringLiteral("insert into Account_Sections (SecID, ACTNo) values (?, ?)"),
                      {section, account});
    }
    tx.commit();
    return std::nullopt;
}

std::optional<Problem> ChartOfAccountsService::attachAll(qint64 section, const QString& search)
{
    // Attaching or detaching everything needs Rdlt, while single attach and detach need RSav.
    if (!allowed(Flag::Rdlt))
        return Problem::permissionDenied();
    // section is bound twice, as the selected value and as the subquery's filter, and the optional
    // title pattern comes third. This matches otherAccountsQuery's filter, so it attaches the
    // accounts that list shows.
    QVariantList params{section, section};
    const QString like = titleLike(search, params);
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("insert into Account_Sections (SecID, ACTNo) select ?, AccTID from "
                             "AccTitles where AccTID not in (select ACTNo from Account_Sections "
                             "where SecID = ?)") +
                  like,
              params);
    tx.commit();
    return std::nullopt;
}

std::optional<Problem> ChartOfAccountsService::detach(qint64 section, qint64 account)
{
    if (!allowed(Flag::RSav))
        return Problem::permissionDenied();
    // A single statement with no transaction; removing a pair that is not there changes nothing
    // and still reports no problem.
    m_db.exec(QStringLiteral("Delete from Account_Sections where SecID = ? and ACTNo = ?"),
              {section, account});
    return std::nullopt;
}

std::optional<Problem> ChartOfAccountsService::detachAll(qint64 section)
{
    if (!allowed(Flag::Rdlt))
        return Problem::permissionDenied();
    m_db.exec(QStringLiteral("Delete from Account_Sections where SecID = ?"), {section});
    return std::nullopt;
}

} // namespace wdx
