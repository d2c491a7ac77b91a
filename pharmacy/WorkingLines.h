#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace wdx {

class Database;
struct Session;

// The working lines of a stock document being entered (purchase, purchase return, issue, issue
// return, sale, sale return, consumption), kept per user and workstation so that an interrupted
// entry can be restored. Every statement filters on both keys and binds every value; column
// names come from the document's own fixed list, never from input.
class WorkingLines {
public:
    // `columns` are the line columns of `table` besides sno, compN and UID.
    WorkingLines(Database& db, const Session& session, QString table, QStringList columns);

    // The lines in entry order (sno 1 first), each with "sno" and the line columns.
    QList<QVariantMap> lines() const;
    int count() const;
    // Writes line `sno`: inserted when new, else its columns are replaced.
    void put(int sno, const QVariantMap& values);
    // Header values written into every line of this workstation (supplier, point, number...).
    void setHeader(const QVariantMap& values);
    // Removes line `sno` and renumbers the rest 1, 2, ... in entry order; rows removed.
    int remove(int sno);
    // Removes every line of this user and workstation (new document, saved document).
    void clear();

    const QString& table() const { return m_table; }

private:
    void checkColumn(const QString& column) const;
    Database& m_db;
    QString m_computer;
    int m_user = 0;
    QString m_table;
    QStringList m_columns;
};

} // namespace wdx
