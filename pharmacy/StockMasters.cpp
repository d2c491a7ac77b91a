/*
 * Keeps the maker (Company), supplier, issue point and stock unit tables. tableOf maps each page
 * to its table, key column and name column, and nextCode, replaceQuestion, save and remove build
 * their SQL from that. save checks the right, runs check (which may fill defaults into the
 * fields), then updates or inserts inside one transaction and writes the stored code back into the
 * fields. remove first repeats deleteRefusal, which counts the rows in the tables that dependents
 * lists. copyMakersToSuppliers runs only when the typed text equals the code read from a settings
 * file; any DbError comes back as a Problem.
 */
#include "StockMasters.h"

#include "Database.h"
#include "NumberedInsert.h"
#include "Routines.h"
#include "Session.h"
#include "SettingsFiles.h"

#include <QSqlQuery>

namespace wdx {

namespace {

// The table behind a page, its numeric key column and the column that holds the shown name.
struct PageTable {
    QString table;
    QString key;
    QString name;
};

// StockUnit breaks out of the switch to the return after it, so any value outside the first three
// cases gets the units table.
PageTable tableOf(MasterPage page)
{
    switch (page) {
    case MasterPage::Company:
        return {QStringLiteral("Company"), QStringLiteral("ID"), QStringLiteral("Name")};
    case MasterPage::Supplier:
        return {QStringLiteral("Supplier"), QStringLiteral("SID"), QStringLiteral("Name")};
    case MasterPage::IssuePoint:
        return {QStringLiteral("IssuePoints"), QStringLiteral("IssID"), QStringLiteral("IssName")};
    case MasterPage::StockUnit:
        break;
    }
    return {QStringLiteral("StockUnits"), QStringLiteral("UnID"), QStringLiteral("UnitName")};
}

// Rows that keep a code, per page: (table, condition on the code).
QList<std::pair<QString, QString>> dependents(MasterPage page)
{
    switch (page) {
    case MasterPage::Company:
        // Lines name items, and items name their maker: the items are enough.
        return {{QStringLiteral("Stock"), QStringLiteral("cmp = ?")}};
    case MasterPage::Supplier:
        // A supplier is kept by purchase returns, purchases and account transactions of type 104,
        // the same ACCTID that save and copyMakersToSuppliers write on new suppliers.
        return {{QStringLiteral("PRetM"), QStringLiteral("SID = ?")},
                {QStringLiteral("PurchM"), QStringLiteral("SID = ?")},
                {QStringLiteral("AccTransactions"), QStringLiteral("AccTID = 104 AND PerID = ?")}};
    case MasterPage::IssuePoint:
        return {{QStringLiteral("IssueM"), QStringLiteral("IssID = ?")},
                {QStringLiteral("StockIssued"), QStringLiteral("ISSID = ?")},
                {QStringLiteral("IssRm"), QStringLiteral("IssID = ?")},
                {QStringLiteral("ConsM"), QStringLiteral("IssID = ?")},
                {QStringLiteral("BatchExpIssued"), QStringLiteral("IssID = ?")}};
    case MasterPage::StockUnit:
        break;
    }
    // A unit is kept by catalogue items and by point items that use its UnID.
    return {{QStringLiteral("Stock"), QStringLiteral("UnID = ?")},
            {QStringLiteral("StockIssued"), QStringLiteral("UnID = ?")}};
}

// The texts are indexed by int(page), so their order must follow the enum: Company, Supplier,
// IssuePoint, StockUnit.
Problem refusal(MasterPage page)
{
    static const QStringList texts = {
        QStringLiteral("There are some records attached to the company. Can not delete"),
        QStringLiteral("There are some account records attached to the Supplier. Can not delete"),
        QStringLiteral("There are some records attached to the IssuePoint. Can not delete"),
        QStringLiteral("There are some records attached to the Stock Unit. Can not delete")};
    return Problem::critical(texts.at(int(page)), QStringLiteral("Delete"));
}

} // namespace

// Only references are kept, so the Database and Session must outlive this object.
StockMasters::StockMasters(Database& db, Session& session) : m_db(db), m_session(session) {}

bool StockMasters::right(int flag) const
{
    // Every right this class checks (save, delete, report) is looked up in the same rights group.
    return m_session.Rights.has(7, Flag(flag));
}

QString StockMasters::accessCodeFile()
{
    // A relative path; copyMakersToSuppliers resolves it through a SettingsFiles built on the
    // session's SettingsPath.
    return QStringLiteral("WDX/StockCopy.sys");
}

qint64 StockMasters::nextCode(MasterPage page) const
{
    // Only a proposal: save passes the typed code to insertWithNumber, and the number it returns
    // is the one stored.
    const PageTable t = tableOf(page);
    return NextNumber(m_db, t.table, t.key);
}

std::optional<Problem> StockMasters::replaceQuestion(MasterPage page, const MasterFields& f) const
{
    const PageTable t = tableOf(page);
    // The second column is the address for makers and the remarks for issue points. Other pages
    // select an empty literal so q.value(1) exists on every page, e.g. "SELECT UnitName, '' FROM
    // StockUnits WHERE UnID = ?".
    const QString extra = page == MasterPage::Company      ? QStringLiteral(", Address")
                          : page == MasterPage::IssuePoint ? QStringLiteral(", Remarks")
                                                           : QStringLiteral(", ''");
    // The code is bound as a number, so text that is not a number binds 0. The query also runs for
    // a blank code, but the emptiness test below then discards the row.
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT %1%2 FROM %3 WHERE %4 = ?").arg(t.name, extra, t.table, t.key),
        {f.code.trimmed().toLongLong()});
    if (f.code.trimmed().isEmpty() || !q.next())
        return std::nullopt;
    // The name is upper-cased only for the message. The supplier and unit texts leave out `more`.
    const QString name = q.value(0).toString().toUpper();
    const QString more = q.value(1).toString();
    Problem p;
    p.icon = Problem::Icon::Question;
    switch (page) {
    case MasterPage::Company:
        p.text = QStringLiteral("Company exists with the name %1 %2. Do you want to replace?")
                     .arg(name, more);
        p.title = QStringLiteral("Company Exists");
        break;
    case MasterPage::Supplier:
        p.text =
            QStringLiteral("Supplier exists with the name %1. Do you want to replace?").arg(name);
        p.title = QStringLiteral("Supplier Exists");
        break;
    case MasterPage::IssuePoint:
        p.text = QStringLiteral("Issue Point exists with the name %1 %2. Do you want to replace?")
                     .arg(name, more);
        p.title = QStringLiteral("Issue Point Exists");
        break;
    case MasterPage::StockUnit:
        p.text =
            QStringLiteral("Stock Unit exists with the name %1. Do you want to replace?").arg(name);
        p.title = QStringLiteral("Unit");
        break;
    }
    return p;
}

std::optional<Problem> StockMasters::check(MasterPage page, MasterFields& f) const
{
    // The third argument passes the name of the failing entry field along with the Problem.
    auto bad = [](const char* text, const char* title, const char* field) {
        return Problem::critical(QString::fromLatin1(text), QString::fromLatin1(title),
                                 QString::fromLatin1(field));
    };
    // The checks return at the first failure, so defaults further down are not filled. For
    // example, a company with a code but no name returns before its address and contact are
    // defaulted.
    const bool noCode = f.code.trimmed().isEmpty();
    const bool noName = f.name.trimmed().isEmpty();
    switch (page) {
    case MasterPage::Company:
        if (noCode)
            return bad("Company Code is invalid", "Code", "txtCmpCode");
        if (noName)
            return bad("Company name is invalid", "Name", "txtCmpName");
        // Only a truly empty address or contact gets a default here (isEmpty, not trimmed), so an
        // address of spaces is kept as typed.
        if (f.address.isEmpty())
            f.address = QStringLiteral(" ");
        if (f.contact.isEmpty())
            f.contact = QStringLiteral("00");
        break;
    case MasterPage::Supplier:
        // For suppliers the account is checked before the code. The account is only required to be
        // non-blank: the INSERT in save always writes ACCTID 104.
        if (f.account.trimmed().isEmpty())
            return bad("Account Code is invalid", "Account", "txtAccount");
        if (noCode)
            return bad("Supplier Code is invalid", "Code", "txtSupCode");
        if (noName)
            return bad("Supplier name is invalid", "Name", "txtSupName");
        if (f.address.trimmed().isEmpty())
            return bad("Supplier Address is invalid", "Address", "txtSupAddress");
        if (f.contact.isEmpty())
            f.contact = QStringLiteral(" ");
        break;
    case MasterPage::IssuePoint:
        if (noCode)
            return bad("Issue Point ID is invalid", "ID", "txtIssCode");
        if (noName)
            return bad("Issue Point name is invalid", "Name", "txtIssName");
        // Unlike makers, an issue point's remarks get the default when they are blank after
        // trimming.
        if (f.address.trimmed().isEmpty())
            f.address = QStringLiteral("...");
        break;
    case MasterPage::StockUnit:
        // A unit never fails for a missing code: it takes the proposal from nextCode, written into
        // the caller's fields.
        if (noCode)
            f.code = QString::number(nextCode(page));
        if (noName)
            return bad("Unit name is invalid", "Name", "txtUnitName");
        break;
    }
    return std::nullopt;
}

std::optional<Problem> StockMasters::save(MasterPage page, MasterFields& f, bool replace)
{
    // The right is checked before check(), so a user without it sees the refusal, not a field
    // error, and the fields are not touched.
    if (!right(int(Flag::RSav)))
        return Problem::permissionDenied();
    if (auto p = check(page, f))
        return p;
    const PageTable t = tableOf(page);
    const QString name = f.name.trimmed();
    // A replace, and every issue point, trims address, contact and short name. A new maker,
    // supplier or unit keeps them as typed, so check's " " and "00" defaults are stored. On a
    // replace, a defaulted " " address is trimmed to "".
    const bool trimAll = replace || page == MasterPage::IssuePoint;
    const QString address = trimAll ? f.address.trimmed() : f.address;
    const QString contact = trimAll ? f.contact.trimmed() : f.contact;
    const QString shortName = trimAll ? f.shortName.trimmed() : f.shortName;
    // Non-numeric code text converts to 0.
    const qint64 code = f.code.trimmed().toLongLong();
    try {
        Transaction tx(m_db);
        bool done = false;
        if (replace) {
            QSqlQuery q;
            switch (page) {
            case MasterPage::Company:
                q = m_db.exec(QStringLiteral("UPDATE Company SET Name = ?, Address = ?,"
                                             " Contact = ?, SHTName = ? WHERE ID = ?"),
                              {name, address, contact, shortName, code});
                break;
            case MasterPage::Supplier:
                q = m_db.exec(QStringLiteral("UPDATE Supplier SET Name = ?, Address = ?,"
                                             " Contact = ? WHERE SID = ?"),
                              {name, address, contact, code});
                break;
            case MasterPage::IssuePoint:
                q = m_db.exec(QStringLiteral("UPDATE IssuePoints SET IssName = ?, Remarks = ?"
                                             " WHERE IssID = ?"),
                              {name, address, code});
                break;
            case MasterPage::StockUnit:
                q = m_db.exec(QStringLiteral("UPDATE StockUnits SET UnitName = ? WHERE UnID = ?"),
                              {name, code});
                break;
            }
            // A replace whose row is gone (0 rows affected) falls through to the insert below, so
            // the record is still saved.
            done = q.numRowsAffected() > 0;
        }
        if (!done) {
            // The lambda writes the row with whatever number n it is given. The number
            // insertWithNumber returns goes back into f.code, so the caller sees the code actually
            // stored.
            const qint64 stored = insertWithNumber(m_db, code, t.table, t.key, [&](qint64 n) {
                switch (page) {
                case MasterPage::Company:
                    m_db.exec(QStringLiteral("INSERT INTO Company (ID, Name, Address, Contact,"
                                             " SHTName) VALUES (?, ?, ?, ?, ?)"),
                              {n, name, address, contact, shortName});
                    break;
                case MasterPage::Supplier:
                    m_db.exec(QStringLiteral("INSERT INTO Supplier (SID, Name, Address,"
                                             " Contact, Balance, ACCTID)"
                                             " VALUES (?, ?, ?, ?, 0, 104)"),
                              {n, name, address, contact});
                    break;
                case MasterPage::IssuePoint:
                    m_db.exec(QStringLiteral("INSERT INTO IssuePoints (IssID, IssName,"
                                             " Remarks) VALUES (?, ?, ?)"),
                              {n, name, address});
                    break;
                case MasterPage::StockUnit:
                    m_db.exec(QStringLiteral("INSERT INTO StockUnits (UnID, UnitName)"
                                             " VALUES (?, ?)"),
                              {n, name});
                    break;
                }
            });
            f.code = QString::number(stored);
        }
        // Any DbError before this commit skips it and comes back as a critical Problem titled
        // "Error".
        tx.commit();
    } catch (const DbError& e) {
        return Problem::critical(e.text(), QStringLiteral("Error"));
    }
    return std::nullopt;
}

Problem StockMasters::savedMessage(MasterPage page)
{
    // The text is the same on every page. Only the title differs: "Saved" for makers and
    // suppliers, "Save" for issue points and units.
    const bool saved = page == MasterPage::Company || page == MasterPage::Supplier;
    return Problem::information(QStringLiteral("Record Saved "),
                                saved ? QStringLiteral("Saved") : QStringLiteral("Save"));
}

std::optional<Problem> StockMasters::deleteRefusal(MasterPage page, const QString& code) const
{
    // The delete right is checked first. Then each dependent table is counted with the numeric
    // code, and the first table with rows gives the page's refusal without counting the rest.
    if (!right(int(Flag::Rdlt)))
        return Problem::permissionDenied();
    const qint64 id = code.trimmed().toLongLong();
    for (const auto& [table, condition] : dependents(page))
        if (CountRecords(m_db, table, condition, {id}) > 0)
            return refusal(page);
    return std::nullopt;
}

Problem StockMasters::deleteQuestion(MasterPage page)
{
    static const QStringList texts = {QStringLiteral("Are you sure to delete the company?"),
                                      QStringLiteral("Are you sure to delete the Supplier?"),
                                      QStringLiteral("Are you sure to delete the IssuePoint?"),
                                      QStringLiteral("Are you sure to delete the Stock Unit?")};
    return Problem::warning(texts.at(int(page)), QStringLiteral("Delete"));
}

std::optional<Problem> StockMasters::remove(MasterPage page, const QString& code)
{
    // remove repeats the whole refusal itself, so a caller that skips deleteRefusal is still
    // checked.
    if (auto p = deleteRefusal(page, code))
        return p;
    const PageTable t = tableOf(page);
    try {
        Transaction tx(m_db);
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.table, t.key),
                  {code.trimmed().toLongLong()});
        tx.commit();
    } catch (const DbError& e) {
        // A document saved meanwhile on another workstation keeps the row.
        if (e.isForeignKeyViolation())
            return refusal(page);
        return Problem::critical(e.text(), QStringLiteral("Error"));
    }
    return std::nullopt;
}

// Only the makers page filters and orders by the caller's choice: search "Ab" binds "Ab%". The
// other pages ignore `search` and `byName` and list by key.
ListQuery StockMasters::list(MasterPage page, const QString& search, bool byName) const
{
    switch (page) {
    case MasterPage::Company:
        return {QStringLiteral("SELECT ID, Name, SHTName, Address, Contact FROM Company"
                               " WHERE Name LIKE ? ORDER BY %1")
                    .arg(byName ? QStringLiteral("Name") : QStringLiteral("ID")),
                {search + QStringLiteral("%")}};
    case MasterPage::Supplier:
        return {QStringLiteral("SELECT SID, Name, Address, Contact, Balance FROM Supplier"
                               " ORDER BY SID"),
                {}};
    case MasterPage::IssuePoint:
        return {QStringLiteral("SELECT IssID, IssName, Remarks FROM IssuePoints ORDER BY IssID"),
                {}};
    case MasterPage::StockUnit:
        break;
    }
    return {QStringLiteral("SELECT UnID, UnitName FROM StockUnits ORDER BY UnID"), {}};
}

std::optional<Problem> StockMasters::printRefusal(MasterPage page) const
{
    if (!right(int(Flag::RRPt)))
        return Problem::permissionDenied();
    // The right is checked before the page, so without it even the units page reports permission
    // denied.
    if (page == MasterPage::StockUnit)
        return Problem::information(QStringLiteral("Sorry, Print is not available."),
                                    QStringLiteral("Report"));
    return std::nullopt;
}

// `default` covers IssuePoint and StockUnit, and both get the issue point query. printRefusal
// keeps the units page from printing.
ListQuery StockMasters::printQuery(MasterPage page) const
{
    switch (page) {
    case MasterPage::Company:
        return {QStringLiteral("SELECT ID, Name, Address, Contact, SHTName FROM Company"
                               " ORDER BY ID"),
                {}};
    case MasterPage::Supplier:
        return {QStringLiteral("SELECT SID, Name, Address, Contact, Balance FROM Supplier"
                               " ORDER BY SID"),
                {}};
    default:
        break;
    }
    return {QStringLiteral("SELECT IssID, IssName, Remarks FROM IssuePoints ORDER BY IssID"), {}};
}

// Same split as printQuery: issue points and units fall to the issue point layout.
QString StockMasters::printLayout(MasterPage page)
{
    switch (page) {
    case MasterPage::Company:
        return QStringLiteral("rptCompanyList");
    case MasterPage::Supplier:
        return QStringLiteral("rptSupplierList");
    default:
        break;
    }
    return QStringLiteral("rptIssuePointList");
}

bool StockMasters::copyMakersToSuppliers(const QString& typed, std::optional<Problem>* failure)
{
    // ensureFromDefaults runs before the read so the file exists. A stored code that is empty
    // never matches, and a mismatch returns false with `failure` untouched, so false with no
    // failure means "not run".
    const SettingsFiles files(m_session.SettingsPath);
    files.ensureFromDefaults(accessCodeFile());
    const QString code = files.readLine(accessCodeFile()).trimmed();
    if (code.isEmpty() || typed.trimmed() != code)
        return false;
    // The right is checked only after the code matched, so a wrong code never reveals a permission
    // problem.
    if (!right(int(Flag::RSav))) {
        if (failure)
            *failure = Problem::permissionDenied();
        return false;
    }
    try {
        Transaction tx(m_db);
        // Numbers are read and written in one go: other workstations wait on PostgreSQL.
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec(QStringLiteral("LOCK TABLE Supplier IN SHARE ROW EXCLUSIVE MODE"));
        // The first new supplier gets one more than the highest SID. For SIDs 0, 1 and 5, n starts
        // at 6. On an empty table n is 1, which leaves 0 free for "General".
        qint64 n = m_db.scalar(QStringLiteral("SELECT COALESCE(MAX(SID), 0) + 1 FROM Supplier"))
                       .toLongLong();
        QSqlQuery makers =
            m_db.exec(QStringLiteral("SELECT Name, Address, Contact FROM Company ORDER BY ID"));
        QList<QVariantList> rows;
        while (makers.next())
            rows.append({makers.value(0), makers.value(1), makers.value(2)});
        for (const QVariantList& r : rows) {
            // Names compare trimmed and upper-cased. Rows inserted earlier in this loop are in the
            // same transaction, so a maker name repeated in Company is added only once.
            const bool known =
                QueryHasRows(m_db,
                             QStringLiteral("SELECT 1 FROM Supplier WHERE UPPER(TRIM(Name)) ="
                                            " UPPER(TRIM(?))"),
                             {r.at(0)});
            if (known)
                continue;
            m_db.exec(QStringLiteral("INSERT INTO Supplier (SID, Name, Address, Contact, Balance,"
                                     " ACCTID) VALUES (?, ?, ?, ?, 0, 104)"),
                      {n++, r.at(0), r.at(1), r.at(2)});
        }
        // "General" is added with SID 0 only when no supplier has SID 0, whatever name that row
        // has.
        m_db.exec(QStringLiteral("INSERT INTO Supplier (SID, Name, Address, Contact, Balance,"
                                 " ACCTID) SELECT 0, 'General', 'Local', '000', 0, 104"
                                 " WHERE NOT EXISTS (SELECT 1 FROM Supplier WHERE SID = 0)"));
        tx.commit();
    } catch (const DbError& e) {
        if (failure)
            *failure = Problem::critical(e.text(), QStringLiteral("Error"));
        return false;
    }
    // True means the copy ran and committed, even if every maker was already a supplier.
    return true;
}

} // namespace wdx
