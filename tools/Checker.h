#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace wdx {

class Database;

// One rule of the consistency check and what broke it.
struct CheckRule {
    QString name;
    qint64 violations = 0;
    QStringList examples; // the first few offending keys, for the person reading the report
};

// What the caller knows beyond the database: the keys of documents that were refused. Each key
// is a text a refused document carried in one of its free-text fields; none may be found.
struct CheckInput {
    QStringList refusedKeys;
};

// Checks a database from its raw tables, never from the totals the services keep: the ledger
// balances entry by entry and in all, closed sessions hold the cash their rows moved, numbers are
// given once, lines have their headers, stored quantities equal their movements and none is
// below zero, refused documents left nothing. Reads only; safe while others write (every rule
// is one statement, so each sees one moment).
QList<CheckRule> checkDatabase(Database& db, const CheckInput& input = {});

// Rows written the way this system wrote them before (they stay as they are): counted and shown
// to the person reading the report, never violations. Each note is a CheckRule whose count is
// the rows found.
QList<CheckRule> checkNotes(Database& db);
// "Notes (older rows, not violations):" and one line per note; empty when nothing was found.
QString notesReport(const QList<CheckRule>& notes);

// One line per rule: "ok" or the count of violations and the first examples.
QString checkReport(const QList<CheckRule>& rules);
qint64 totalViolations(const QList<CheckRule>& rules);

} // namespace wdx
