/*
 * Checks and runs SQL typed by the administrator. codeOnly blanks comments and quoted text, so
 * that checkStatement looks for ';' and the leading keyword only in real SQL. DirectSql keeps its
 * own connection always inside a transaction and runs each statement under a savepoint. commit and
 * rollback end that transaction and begin the next one at once. m_pending records whether anything
 * other than a select has run since the last begin.
 */
#include "DirectSql.h"

#include "Session.h"
#include "UserService.h"

#include <QRegularExpression>

namespace wdx::maintenance {

namespace {

// The text with comments and quoted parts blanked, so ';' and keywords are only seen where
// they are SQL.
QString codeOnly(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        // A -- comment is skipped up to the newline but not including it, so the next pass copies
        // the newline. One space stands in for the comment, so the words on either side stay
        // apart.
        if (c == QLatin1Char('-') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('-')) {
            while (i < sql.size() && sql[i] != QLatin1Char('\n'))
                ++i;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 2;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
                   c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            while (i < sql.size()) {
                if (sql[i] == close) {
                    // A doubled closing quote counts as an escaped quote. Brackets are the
                    // exception: the first ']' always ends the name.
                    if (i + 1 < sql.size() && sql[i + 1] == close && close != QLatin1Char(']')) {
                        i += 2; // a doubled quote inside the quoted text
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // This steps past the closing quote. An unclosed quote runs to the end and leaves i
            // one past the size, which still ends the loop.
            ++i;
            // The quoted part becomes '', so a ';' or keyword inside it is hidden while a literal
            // still stands in its place.
            out += QStringLiteral("''");
        } else if (c == QLatin1Char('$')) {
            // PostgreSQL dollar quoting: $tag$ ... $tag$
            static const QRegularExpression tagRe(QStringLiteral("^\\$[A-Za-z_0-9]*\\$"));
            // A tag such as $body$ is matched at i, and everything up to the next identical tag is
            // blanked. A '$' followed by something that is not a tag, such as "$1 ", does not
            // match and is copied as it is.
            const auto m = tagRe.match(QStringView(sql).mid(i));
            if (m.hasMatch()) {
                const QString tag = m.captured(0);
                const qsizetype end = sql.indexOf(tag, i + tag.size());
                i = end < 0 ? sql.size() : end + tag.size();
                out += QStringLiteral("''");
            } else {
                out += c;
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

Problem refused(const QString& text)
{
    return Problem::critical(text, QStringLiteral("Error"));
}

} // namespace

std::optional<Problem> checkStatement(const QString& sql)
{
    QString code = codeOnly(sql).trimmed();
    // Trailing semicolons are allowed. For example, "DELETE FROM x;;" becomes "DELETE FROM x"
    // before the test for a ';' anywhere else.
    while (code.endsWith(QLatin1Char(';')))
        code = code.chopped(1).trimmed();
    if (code.contains(QLatin1Char(';')))
        return refused(QStringLiteral("Send one statement at a time: the text holds several."));
    static const QRegularExpression first(QStringLiteral("^\\s*([A-Za-z]+)"));
    // The keyword is the first word, upper-cased. Text that starts with a non-letter, such as "("
    // or a leading literal, gives an empty keyword, which no list holds, so the statement passes.
    const QString keyword = first.match(code).captured(1).toUpper();
    static const QStringList transactionControl = {
        QStringLiteral("BEGIN"), QStringLiteral("COMMIT"),    QStringLiteral("ROLLBACK"),
        QStringLiteral("END"),   QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"),
        QStringLiteral("START"), QStringLiteral("ABORT"),     QStringLiteral("PREPARE")};
    // DirectSql owns the transaction. A typed COMMIT or ROLLBACK would end it without m_pending or
    // the savepoint handling knowing.
    if (transactionControl.contains(keyword))
        return refused(QStringLiteral("Transactions are ended with \"Commit\" and \"Rollback\" "
                                      "(or the question after \"Updated\"), not typed."));
    static const QStringList whole = {QStringLiteral("VACUUM"), QStringLiteral("ATTACH"),
                                      QStringLiteral("DETACH")};
    // VACUUM cannot run inside a transaction, and this connection is always in one.
    if (whole.contains(keyword))
        return refused(
            QStringLiteral("%1 cannot be sent from here; use \"Data Backup\" to shrink the "
                           "database.")
                .arg(keyword));
    return std::nullopt;
}

std::optional<Problem> DirectSql::open(const Session& session, Database& mainDb,
                                       const QString& password, std::unique_ptr<DirectSql>& out)
{
    // Both checks use the main connection, before a second connection is opened from its spec.
    if (!session.Rights.has(12, Flag::RE))
        return Problem::permissionDenied();
    if (!AdminPassword::check(mainDb, password))
        return Problem::critical(QStringLiteral("Poassword in invalid."),
                                 QStringLiteral("Invalid"));
    // The private constructor begins a transaction straight away, so the returned object is ready
    // for run.
    out.reset(new DirectSql(Database::open(mainDb.spec())));
    return std::nullopt;
}

DirectSql::DirectSql(std::unique_ptr<Database> db) : m_db(std::move(db))
{
    begin();
}

DirectSql::~DirectSql()
{
    try {
        // This ends the transaction that begin() left open. A DbError is swallowed here because an
        // exception escaping a destructor would terminate the program.
        m_db->exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError&) {
        // the connection goes anyway, and with it the transaction
    }
}

void DirectSql::begin()
{
    m_db->exec(QStringLiteral("BEGIN"));
    // A freshly begun transaction holds no changes.
    m_pending = false;
}

std::optional<Problem> DirectSql::run(const QString& sql, QSqlQuery* rows)
{
    const QString text = sql.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (auto p = checkStatement(text))
        return p;
    // Until something was changed, each statement starts from a fresh snapshot: on SQLite an
    // old read snapshot could not be turned into a write once another workstation has saved.
    if (!m_pending)
        rollback();
    // The savepoint bounds this one statement. On success it is released into the open
    // transaction. On DbError it is rolled back to and released, which keeps earlier statements
    // pending, and the error is rethrown.
    m_db->exec(QStringLiteral("SAVEPOINT typed"));
    try {
        QSqlQuery q = m_db->exec(text);
        m_db->exec(QStringLiteral("RELEASE SAVEPOINT typed"));
        // Any statement Qt does not report as a select counts as a change, so DDL, or an UPDATE
        // that matches no rows, still marks the transaction pending.
        if (!q.isSelect())
            m_pending = true;
        if (rows)
            *rows = std::move(q);
    } catch (const DbError&) {
        m_db->exec(QStringLiteral("ROLLBACK TO SAVEPOINT typed"));
        m_db->exec(QStringLiteral("RELEASE SAVEPOINT typed"));
        throw;
    }
    return std::nullopt;
}

void DirectSql::commit()
{
    m_db->exec(QStringLiteral("COMMIT"));
    // The next transaction starts at once, so the connection is never outside one between
    // statements.
    begin();
}

void DirectSql::rollback()
{
    m_db->exec(QStringLiteral("ROLLBACK"));
    begin();
}

} // namespace wdx::maintenance
