/*
 * Keeps the unsaved lines of one stock document in a table shared by all workstations, and scopes
 * every read and write to the computer name and user id taken from the session at construction.
 * Column names in the SQL come only from m_columns; put and setHeader pass every key through
 * checkColumn before building a statement, and all values are bound. put and remove each run
 * inside a Transaction, so an existence check and its write, or a delete and its renumbering, are
 * committed together. Lines are keyed by sno, and remove keeps the numbers at 1..n with no gaps.
 */
#include "WorkingLines.h"

#include "Database.h"
#include "Session.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

namespace wdx {

// The computer name and user id are copied here, so later changes to the session do not move this
// object to other lines.
WorkingLines::WorkingLines(Database& db, const Session& session, QString table, QStringList columns)
    : m_db(db), m_computer(session.ComputerName), m_user(session.CurrentUserId),
      m_table(std::move(table)), m_columns(std::move(columns))
{}

void WorkingLines::checkColumn(const QString& column) const
{
    // The match ignores case and throws before any SQL runs, so a bad key never reaches a
    // statement or leaves a half-written line.
    if (!m_columns.contains(column, Qt::CaseInsensitive))
        throw std::logic_error("unknown working-line column");
}

QList<QVariantMap> WorkingLines::lines() const
{
    // The selected columns follow the order of m_columns after sno, so value(i + 1) below belongs
    // to m_columns[i] and value(0) is sno.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT sno, %1 FROM %2 WHERE compN = ? AND UID = ?"
                                           " ORDER BY sno")
                                .arg(m_columns.join(QStringLiteral(", ")), m_table),
                            {m_computer, m_user});
    QList<QVariantMap> out;
    while (q.next()) {
        QVariantMap line;
        line.insert(QStringLiteral("sno"), q.value(0));
        for (int i = 0; i < m_columns.size(); ++i)
            line.insert(m_columns.at(i), q.value(i + 1));
        out.append(line);
    }
    return out;
}

int WorkingLines::count() const
{
    return m_db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE compN = ? AND UID = ?").arg(m_table),
                {m_computer, m_user})
        .toInt();
}

void WorkingLines::put(int sno, const QVariantMap& values)
{
    QStringList names;
    QVariantList params;
    // All keys are checked before the transaction opens, and names and params are filled in the
    // same order, so each placeholder meets its own value.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        checkColumn(it.key());
        names << it.key();
        params << it.value();
    }
    Transaction tx(m_db);
    // This check and the insert or update share one transaction, so the choice between them and
    // the write are committed together.
    const bool exists =
        m_db.scalar(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE compN = ? AND UID = ? AND sno = ?")
                    .arg(m_table),
                {m_computer, m_user, sno})
            .toInt() > 0;
    if (exists) {
        // An empty map leaves an existing line untouched, while a new line is still inserted with
        // only its keys.
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString& n : names)
                sets << n + QStringLiteral(" = ?");
            m_db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE compN = ? AND UID = ? AND sno = ?")
                          .arg(m_table, sets.join(QStringLiteral(", "))),
                      params + QVariantList{m_computer, m_user, sno});
        }
    } else {
        // There are three extra marks for compN, UID and sno; for example, two values give five
        // marks, "?, ?, ?, ?, ?".
        QStringList marks(names.size() + 3, QStringLiteral("?"));
        m_db.exec(QStringLiteral("INSERT INTO %1 (compN, UID, sno%2) VALUES (%3)")
                      .arg(m_table,
                           names.isEmpty()
                               ? QString()
                               : QStringLiteral(", ") + names.join(QStringLiteral(", ")),
                           marks.join(QStringLiteral(", "))),
                  QVariantList{m_computer, m_user, sno} + params);
    }
    tx.commit();
}

void WorkingLines::setHeader(const QVariantMap& values)
{
    // Without this return, an empty map would build an UPDATE with nothing after SET.
    if (values.isEmpty())
        return;
    QStringList sets;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        checkColumn(it.key());
        sets << it.key() + QStringLiteral(" = ?");
        params << it.value();
    }
    // This changes every existing line of this user and workstation; when there are no lines yet,
    // no row takes the header values.
    m_db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE compN = ? AND UID = ?")
                  .arg(m_table, sets.join(QStringLiteral(", "))),
              params + QVariantList{m_computer, m_user});
}

int WorkingLines::remove(int sno)
{
    Transaction tx(m_db);
    // The result is 0 when no line has this sno, and the renumbering below still runs.
    const int removed =
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE compN = ? AND UID = ? AND sno = ?")
                      .arg(m_table),
                  {m_computer, m_user, sno})
            .numRowsAffected();
    // Renumber one line at a time upwards, so the key (compN, UID, sno) never collides.
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT sno FROM %1 WHERE compN = ? AND UID = ? ORDER BY sno").arg(m_table),
        {m_computer, m_user});
    QList<int> numbers;
    while (q.next())
        numbers << q.value(0).toInt();
    for (int i = 0; i < numbers.size(); ++i)
        if (numbers.at(i) != i + 1)
            m_db.exec(
                QStringLiteral("UPDATE %1 SET sno = ? WHERE compN = ? AND UID = ? AND sno = ?")
                    .arg(m_table),
                {i + 1, m_computer, m_user, numbers.at(i)});
    tx.commit();
    return removed;
}

void WorkingLines::clear()
{
    // This is a single statement, run without a Transaction.
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE compN = ? AND UID = ?").arg(m_table),
              {m_computer, m_user});
}

} // namespace wdx
