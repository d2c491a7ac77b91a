/*
 * Builds and saves the vouchers of the expense, supplier and bank ledgers, and produces their
 * lists, totals and printouts. Lines go through addEntryLine or addAgainstLine into the member
 * Voucher, which save writes after the rights check. For suppliers, the constructor also gives the
 * voucher a second key table and a hook that locks each supplier and stamps a sum on every line,
 * and save then refreshes each supplier's stored balance. The list, totals and report methods
 * share two filter builders, listFilter and criteriaFilter, whose SQL text and parameters are
 * appended in the same order so their placeholders stay matched.
 */
#include "PartyLedger.h"

#include "Database.h"
#include "Format.h"
#include "Ledger.h"
#include "Money.h"
#include "Report.h"
#include "Routines.h"
#include "Session.h"
#include "SupplierBalance.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace wdx {

namespace {

// Maps the kind to its origin code. Loc::Voucher is reached only for a value outside the three
// kinds.
int locOf(PartyKind kind)
{
    switch (kind) {
    case PartyKind::Expense:
        return Loc::Expenses;
    case PartyKind::Supplier:
        return Loc::SupplierLedger;
    case PartyKind::Bank:
        return Loc::Bank;
    }
    return Loc::Voucher;
}

// Extra condition that criteriaFilter appends last. All adds nothing, so every row of the range is
// kept.
QString typeCondition(EntryType type)
{
    switch (type) {
    case EntryType::Debited:
        return QStringLiteral(" and DR > 0");
    case EntryType::Credited:
        return QStringLiteral(" and CR > 0");
    case EntryType::All:
        break;
    }
    return {};
}

// Day first with slashes, used only in the statement's range caption; the transactions report uses
// formatDate instead.
QString slashDate(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Keeps only the whole part of the balance as Money computes it. Examples: 450 prints as 450, 0 as
// [0] and -300 as [-300], because only a positive amount goes without brackets.
QString runningBalanceText(double balance)
{
    const qint64 whole = Money::fromDouble(balance).whole().cents() / 100;
    return whole > 0 ? QString::number(whole)
                     : QLatin1Char('[') + QString::number(whole) + QLatin1Char(']');
}

PartyLedger::PartyLedger(Database& db, const Session& session, PartyKind kind)
    : m_db(db), m_session(session), m_kind(kind), m_voucher(db, session, locOf(kind))
{
    // Only supplier vouchers get the extra key table and the hook; expense and bank vouchers are
    // left as constructed.
    if (kind == PartyKind::Supplier) {
        // A supplier entry's key is unique among the purchases too.
        m_voucher.setKeyTable(QStringLiteral("PurchM"));
        // The hook receives the database and the entry being posted and calls setSupplierSums on
        // it, capturing this ledger.
        m_voucher.setBeforePost(
            [this](Database& d, LedgerEntry& entry) { setSupplierSums(d, entry); });
    }
}

// The same mapping the member voucher was built with in the constructor.
int PartyLedger::loc() const
{
    return locOf(m_kind);
}

int PartyLedger::rightsSection() const
{
    return m_kind == PartyKind::Supplier ? 7 : 1;
}

std::optional<Problem> PartyLedger::saveRight() const
{
    // The supplier ledger is one right of the pharmacy section for every command.
    const Flag flag = m_kind == PartyKind::Supplier ? Flag::RL : Flag::RSav;
    // Both checks read the same section. A supplier user needs RL in section 7 for saving and
    // reporting alike, while expense and bank users need RSav or RRPt in section 1.
    if (!m_session.Rights.has(rightsSection(), flag))
        return Problem::permissionDenied();
    return std::nullopt;
}

std::optional<Problem> PartyLedger::reportRight() const
{
    const Flag flag = m_kind == PartyKind::Supplier ? Flag::RL : Flag::RRPt;
    if (!m_session.Rights.has(rightsSection(), flag))
        return Problem::permissionDenied();
    return std::nullopt;
}

int PartyLedger::entryAccount() const
{
    // Suppliers always post to Account::Suppliers. The others look up the lowest AccTID of their
    // section, and when there is no row the null result converts to 0, which addEntryLine rejects.
    if (m_kind == PartyKind::Supplier)
        return Account::Suppliers;
    const int section = m_kind == PartyKind::Expense ? 6 : 5;
    return m_db
        .scalar(QStringLiteral("select AccTID from QAcc_Sections where SecID = ? order by "
                               "AccTID LIMIT 1"),
                {section})
        .toInt();
}

QString PartyLedger::accountTitle(int account) const
{
    // Title read through LookupValue with surrounding spaces removed; used as the entry line's
    // title for expenses and banks.
    return LookupValue(m_db, QStringLiteral("AccTitles"), QStringLiteral("account_title"),
                       QStringLiteral("AccTID = ?"), {account})
        .toString()
        .trimmed();
}

QString PartyLedger::standardDetails(bool entrySide, bool debit) const
{
    // Picks the opening words of a default explanation by kind, by side and by whether the line
    // debits. The callers append the party text and a closing " )".
    switch (m_kind) {
    case PartyKind::Expense:
        if (entrySide)
            return debit ? QStringLiteral("Expese Account debited (")
                         : QStringLiteral("Expense Account Credited  (");
        return debit ? QStringLiteral("Account is debited against the Expense Account (")
                     : QStringLiteral("Account is Credit against the Expense Account (");
    case PartyKind::Supplier:
        if (entrySide)
            return debit ? QStringLiteral("Account Payable debited (")
                         : QStringLiteral("Account Payable Credited  (");
        return debit ? QStringLiteral("Account is debited against the Account Payable   (")
                     : QStringLiteral("Account is Credit against the Account Payable (");
    case PartyKind::Bank:
        if (entrySide)
            return debit ? QStringLiteral("Bank Account debited (")
                         : QStringLiteral("Bank Account Credited  (");
        return debit ? QStringLiteral("Account is debited against the Bank Account (")
                     : QStringLiteral("Account is Credit against the Bank Account (");
    }
    return {};
}

std::optional<Problem> PartyLedger::addEntryLine(qint64 party, const QString& partyText,
                                                 const QString& details, double dr, double cr)
{
    const QString accounts = QStringLiteral("Accounts");
    // The account is checked before the party, so when neither is set only the account message is
    // shown.
    const int account = entryAccount();
    if (account <= 0)
        return Problem::warning(QStringLiteral("Please select the a Account head"), accounts,
                                QStringLiteral("entryAccount"));
    if (party <= 0) {
        switch (m_kind) {
        case PartyKind::Expense:
            return Problem::warning(QStringLiteral("Please select the a Exp Head"), accounts,
                                    QStringLiteral("party"));
        case PartyKind::Supplier:
            return Problem::warning(QStringLiteral("Please select the a supplier"), accounts,
                                    QStringLiteral("party"));
        case PartyKind::Bank:
            return Problem::warning(QStringLiteral("Please select the a Bank"), accounts,
                                    QStringLiteral("party"));
        }
    }
    VoucherLine line;
    line.AccTID = account;
    // Supplier lines get a fixed title instead of the looked-up one.
    line.title =
        m_kind == PartyKind::Supplier ? QStringLiteral("Account Payable") : accountTitle(account);
    // Blank details get the standard text. Example: a bank entry with dr 500, cr 0 and partyText
    // "Main" becomes "Bank Account debited (Main )". Any non-zero dr picks the debit wording, even
    // when cr is set as well.
    line.explanation = details.trimmed().isEmpty()
                           ? standardDetails(true, dr != 0.0) + partyText + QStringLiteral(" )")
                           : details;
    line.DR = dr;
    line.CR = cr;
    line.PerID = party;
    // Supplier lines carry the supplier in RSNO as well as in PerID; the other kinds keep RSNO 0.
    line.RSNO = m_kind == PartyKind::Supplier ? party : 0;
    // Further checks and storage are left to Voucher::addLine, and any problem it gives is
    // returned unchanged.
    return m_voucher.addLine(line);
}

std::optional<Problem> PartyLedger::addAgainstLine(bool listEmpty, int account,
                                                   const QString& title, qint64 party,
                                                   const QString& partyText, const QString& details,
                                                   double dr, double cr)
{
    const QString accounts = QStringLiteral("Accounts");
    // An empty list is reported before the account check, so the user is told the list itself has
    // nothing to pick.
    if (listEmpty)
        return Problem::warning(QStringLiteral("Please select the an Account head"), accounts,
                                QStringLiteral("subAccount"));
    if (account <= 0)
        return Problem::warning(QStringLiteral("Please select the an Account"), accounts,
                                QStringLiteral("subAccount"));
    VoucherLine line;
    line.AccTID = account;
    line.title = title;
    line.explanation = details.trimmed().isEmpty()
                           ? standardDetails(false, dr != 0.0) + partyText + QStringLiteral(" )")
                           : details;
    line.DR = dr;
    line.CR = cr;
    // Only a supplier voucher names its party on the other side too.
    const qint64 reference = m_kind == PartyKind::Supplier ? party : 0;
    // Both PerID and RSNO take the reference, so expense and bank against lines carry no party at
    // all.
    line.PerID = reference;
    line.RSNO = reference;
    return m_voucher.addLine(line);
}

void PartyLedger::setSupplierSums(Database& db, LedgerEntry& entry)
{
    // Each supplier's row is locked before its balance is read, so two payments to the same
    // supplier saved together each see the other's rows (in a fixed order: no deadlock).
    QList<qint64> suppliers;
    // Distinct PerIDs of every line on both sides, since supplier against lines also carry the
    // supplier.
    for (const LedgerLine& l : entry.lines)
        if (!suppliers.contains(l.PerID.toLongLong()))
            suppliers.append(l.PerID.toLongLong());
    std::sort(suppliers.begin(), suppliers.end());
    QHash<qint64, qint64> balances;
    for (qint64 sid : suppliers) {
        // The update changes no value; it only takes the row lock before the balance is read.
        db.exec(QStringLiteral("UPDATE Supplier SET Balance = Balance WHERE SID = ?"), {sid});
        // The refreshed balance is kept per supplier, so each line below reads its own supplier's
        // figure.
        balances.insert(sid, refreshSupplierBalance(db, int(sid)));
    }
    // Each line's CSum is its supplier's balance less that line's debit, in whole units. Example:
    // a balance of 1200 with a line of DR 200 gives CSum 1000, and a line with DR 0 gets 1200.
    for (LedgerLine& l : entry.lines)
        l.CSum = (Money::fromCents(balances.value(l.PerID.toLongLong()) * 100) -
                  Money::fromDouble(l.DR))
                     .whole()
                     .cents() /
                 100;
}

std::optional<Problem> PartyLedger::save()
{
    // Rights come first, so a refused user never reaches the voucher's own checks.
    if (auto p = saveRight())
        return p;
    if (auto p = m_voucher.save())
        return p;
    // Runs only after the voucher has saved. Each distinct supplier on its lines has its stored
    // balance refreshed in its own transaction, and the set keeps a supplier on several lines from
    // being refreshed twice.
    if (m_kind == PartyKind::Supplier) {
        QSet<qint64> suppliers;
        for (const VoucherLine& l : m_voucher.lines())
            suppliers.insert(l.PerID.toLongLong());
        for (qint64 sid : suppliers)
            supplierBalance(sid);
    }
    return std::nullopt;
}

qint64 PartyLedger::supplierBalance(qint64 supplier)
{
    // The refresh and its write to Supplier run in one transaction, committed before the balance
    // is returned.
    Transaction tx(m_db);
    const qint64 balance = refreshSupplierBalance(m_db, int(supplier));
    tx.commit();
    return balance;
}

double PartyLedger::bankBalance(qint64 bank)
{
    // Rows are matched on the bank account and on the bank's PerID, and the Money result is
    // converted back to a double for the caller.
    return sumCents(m_db, QStringLiteral("DR"), QStringLiteral("CR"),
                    QStringLiteral("from AccTransactions where AccTID = ? and PerID = ?"),
                    {Account::Bank, bank})
        .toDb();
}

PartyLedger::Filter PartyLedger::listFilter(const QDate& from, const QDate& to, qint64 party) const
{
    Filter f;
    // Banks match rows whose AccTID or RefID is the bank account; the other kinds match their
    // origin code.
    if (m_kind == PartyKind::Bank)
        f.sql = QStringLiteral(" where (AccTID = ? or RefID = ?) and TrDate >= ? and TrDate <= ?");
    else
        f.sql = QStringLiteral(" where LOC = ? and TrDate >= ? and TrDate <= ?");
    // Parameters follow the placeholders: the bank account twice for banks or the origin code once
    // otherwise, then the two dates.
    f.params = m_kind == PartyKind::Bank ? QVariantList{Account::Bank, Account::Bank, from, to}
                                         : QVariantList{loc(), from, to};
    // A party of 0 or below leaves every party in.
    if (party > 0) {
        f.sql += QStringLiteral(" and PerID = ?");
        f.params.append(party);
    }
    return f;
}

PartyLedger::Filter PartyLedger::criteriaFilter(const QDate& from, const QDate& to, qint64 party,
                                                EntryType type) const
{
    Filter f;
    // Unlike listFilter, suppliers and banks match only their own account here, while expenses
    // still match by origin code.
    switch (m_kind) {
    case PartyKind::Expense:
        f.sql = QStringLiteral(" where LOC = ?");
        f.params = {loc()};
        break;
    case PartyKind::Supplier:
    case PartyKind::Bank:
        f.sql = QStringLiteral(" where AccTID = ?");
        f.params = {m_kind == PartyKind::Supplier ? Account::Suppliers : Account::Bank};
        break;
    }
    // Dates, party and type are appended in that order, matching the parameters added alongside
    // them.
    f.sql += QStringLiteral(" and TrDate >= ? and TrDate <= ?");
    f.params << from << to;
    if (party > 0) {
        f.sql += QStringLiteral(" and PerID = ?");
        f.params.append(party);
    }
    f.sql += typeCondition(type);
    return f;
}

PageTotals PartyLedger::totals(const Filter& f) const
{
    // Every column of the filters is the ledger's own, so the sums skip the view's joins.
    QSqlQuery q = m_db.exec(
        QStringLiteral("select COALESCE(SUM(DR), 0), COALESCE(SUM(CR), 0) from AccTransactions") +
            f.sql,
        f.params);
    // COALESCE makes an empty filter sum to 0, and if no row comes back the totals keep their 0.0
    // defaults.
    PageTotals t;
    if (q.next()) {
        t.debit = Money::fromDb(q.value(0)).toDb();
        t.credit = Money::fromDb(q.value(1)).toDb();
    }
    return t;
}

ListQuery PartyLedger::transactions(const QDate& from, const QDate& to, qint64 party) const
{
    const Filter f = listFilter(from, to, party);
    // Built on the same filter as transactionTotals, so the grid and its totals cover the same
    // rows.
    return {QStringLiteral("SELECT AccHID, HeadName, AccTID, account_title, TrID, TrDate, "
                           "TrTime, Description, DR, CR, Name FROM QTransactionDetails") +
                f.sql + QStringLiteral(" order by TrID desc"),
            f.params};
}

PageTotals PartyLedger::transactionTotals(const QDate& from, const QDate& to, qint64 party) const
{
    return totals(listFilter(from, to, party));
}

AccountsPrintout PartyLedger::transactionsReport(const QDate& from, const QDate& to,
                                                 qint64 party) const
{
    AccountsPrintout p{Report::load(QStringLiteral("rptTransactionDetails")), {}, true, true};
    // The range caption uses formatDate, unlike the statement's slashDate.
    p.report.setCaption(QStringLiteral("LbDate"), QStringLiteral("From : ") + formatDate(from) +
                                                      QStringLiteral("    To : ") + formatDate(to));
    const Filter f = listFilter(from, to, party);
    // The bank's report reads in the order of entry, the others newest first.
    p.data = ReportData::fromSql(
        m_db,
        QStringLiteral("SELECT TrID, AccHID, HeadName, account_title, TrDate, Description, DR, "
                       "CR, Name FROM QTransactionDetails") +
            f.sql +
            (m_kind == PartyKind::Bank ? QStringLiteral(" order by TrID")
                                       : QStringLiteral(" order by TrID desc")),
        f.params);
    return p;
}

ListQuery PartyLedger::criteria(const QDate& from, const QDate& to, qint64 party,
                                EntryType type) const
{
    const Filter f = criteriaFilter(from, to, party, type);
    // Only the supplier list shows CSum and names the user column UserName.
    const QString columns =
        m_kind == PartyKind::Supplier
            ? QStringLiteral("SELECT TrID, TrDate, Description, DR, CR, CSum, Name AS "
                             "\"UserName\" FROM QTransactionDetails")
            : QStringLiteral("SELECT TrID, TrDate, Description, DR, CR, Name FROM "
                             "QTransactionDetails");
    return {columns + f.sql + QStringLiteral(" order by TrID desc"), f.params};
}

PageTotals PartyLedger::criteriaTotals(const QDate& from, const QDate& to, qint64 party,
                                       EntryType type) const
{
    return totals(criteriaFilter(from, to, party, type));
}

QString PartyLedger::typeText(PartyKind kind, EntryType type)
{
    switch (type) {
    case EntryType::All:
        return QStringLiteral("All Type Transactions");
    case EntryType::Debited:
        // Banks call debits deposits and credits withdrawals; this wording goes into the
        // statement's range caption.
        return kind == PartyKind::Bank       ? QStringLiteral("Deposite")
               : kind == PartyKind::Supplier ? QStringLiteral("Debited")
                                             : QStringLiteral("Debit");
    case EntryType::Credited:
        return kind == PartyKind::Bank       ? QStringLiteral("Withdrawal")
               : kind == PartyKind::Supplier ? QStringLiteral("Credited")
                                             : QStringLiteral("Credit");
    }
    return {};
}

AccountsPrintout PartyLedger::statement(const QDate& from, const QDate& to, qint64 party,
                                        const QString& partyText, EntryType type) const
{
    const bool bank = m_kind == PartyKind::Bank;
    AccountsPrintout p{Report::load(bank ? QStringLiteral("rptBankStatement")
                                         : QStringLiteral("rptExpenseStatement")),
                       {},
                       true,
                       true};
    p.report.setCaption(QStringLiteral("LbParty"),
                        (bank ? QStringLiteral("Bank : ") : QStringLiteral("ExpHead : ")) +
                            partyText);
    p.report.setCaption(QStringLiteral("LbRange"),
                        QStringLiteral("From : ") + slashDate(from) + QStringLiteral("   To :") +
                            slashDate(to) + QStringLiteral(",   Type : ") + typeText(m_kind, type));

    // The workstation's own work rows are replaced and read back in one transaction, so two
    // workstations printing at once never see each other's lines.
    const QString computer = m_session.ComputerName;
    // The filter is built before the transaction starts. Deleting this workstation's rows clears
    // any earlier statement of its own.
    const Filter f = criteriaFilter(from, to, party, type);
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("delete from General where CompN = ?"), {computer});
    QSqlQuery rows = m_db.exec(
        QStringLiteral("SELECT TrDate, Description, DR, CR, Name FROM QTransactionDetails") +
            f.sql + QStringLiteral(" order by TrID"),
        f.params);
    QList<QVariantList> lines;
    // Every row is read into memory and the query finished before the inserts begin, so the select
    // is not left open while General is written.
    while (rows.next())
        lines.append({rows.value(0), rows.value(1), rows.value(2), rows.value(3), rows.value(4)});
    rows.finish();
    // The running balance starts at zero for the range. Example: rows of DR 100, then CR 30, then
    // CR 100 give balances 100, 70 and -30, printed as 100, 70 and [-30].
    Money balance;
    int sno = 0;
    for (const QVariantList& l : lines) {
        const Money dr = Money::fromDb(l.at(2));
        const Money cr = Money::fromDb(l.at(3));
        balance += dr - cr;
        // SNO counts from 1 in TrID order, and the read-back sorts by it, so the printout keeps
        // that order.
        m_db.exec(QStringLiteral("insert into General (SNO, Dat, Details, A2, B2, C1, CompN, A1) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {++sno, l.at(0), l.at(1), dr.toDb(), cr.toDb(), runningBalanceText(balance.toDb()),
                   computer, l.at(4)});
    }
    // Read back before the commit, so the report sees exactly the rows just written.
    p.data = ReportData::fromSql(m_db,
                                 QStringLiteral("Select SNO, Dat, Details, A2, B2, C1, A1 From "
                                                "General where CompN = ? order by SNO"),
                                 {computer});
    tx.commit();
    return p;
}

AccountsPrintout PartyLedger::supplierAccount(qint64 supplier, const QString& supplierText)
{
    AccountsPrintout p{Report::load(QStringLiteral("rptSupplierAccount")), {}, true, true};
    p.report.setCaption(QStringLiteral("LbParty"), QStringLiteral("Supplier : ") + supplierText);
    // supplierBalance runs first, refreshing Supplier.Balance in its own committed transaction,
    // and its value becomes the final balance caption.
    p.report.setCaption(QStringLiteral("LbFinal"), QStringLiteral("Final Balance Rs : ") +
                                                       QString::number(supplierBalance(supplier)));
    // Lists the supplier's rows on the suppliers account in TrID order, with credit before debit
    // and each row's stored CSum.
    p.data = ReportData::fromSql(
        m_db,
        QStringLiteral("select TrDate, TrID, Description, CR, DR, CSum from AccTransactions "
                       "where AccTID = ? and PerID = ? order by TrID"),
        {Account::Suppliers, supplier});
    return p;
}

ListQuery PartyLedger::supplierSearch(const QString& text)
{
    // Trimmed text with a trailing wildcard: "ab " searches for "ab%".
    return {QStringLiteral("select SID, Name from Supplier where Name like ? order by Name"),
            {text.trimmed() + QLatin1Char('%')}};
}

AccountsPrintout PartyLedger::supplierBalances(Database& db)
{
    // Balance here is computed as credits less debits for each supplier.
    AccountsPrintout p{Report::load(QStringLiteral("rptSuppBal")), {}, true, true};
    // Only the rows on each supplier's own account count, so a supplier without them is left
    // out.
    p.data = ReportData::fromSql(
        db, QStringLiteral("SELECT s.SID, s.Name, s.Address, SUM(a.DR) AS Debit, SUM(a.CR) AS "
                           "Credit, SUM(a.CR) - SUM(a.DR) AS Balance FROM Supplier s INNER JOIN "
                           "AccTransactions a ON s.SID = a.PerID AND s.ACCTID = a.AccTID GROUP "
                           "BY s.SID, s.Name, s.Contact, s.Address ORDER BY s.SID"));
    return p;
}

} // namespace wdx
