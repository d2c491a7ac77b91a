#pragma once

#include "Problem.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace wdx {
class Database;
struct Session;
} // namespace wdx

namespace wdx::maintenance {

// One group of tables the "Database Managment" screen can empty.
struct EmptyingBox {
    QString caption;
    QStringList tables;    // emptied whole; "Table where <condition>" empties only those rows
    QStringList reseeds;   // identities set to MAX + 1 afterwards (besides the emptied tables)
    QList<int> dependents; // boxes that follow this one's tick
};

// The seventeen boxes, in the order they run.
const QList<EmptyingBox>& emptyingBoxes();

// The question "Clear Selected Data" asks first, saying what goes besides the ticked tables.
inline const QString EmptyingQuestion = QStringLiteral(
    "Do you want to delete the selected records?\n\nThe ledger entries of the deleted documents "
    "go with them, and the stock quantities are counted again from what remains.");

// A box's tick copied onto the boxes that depend on it.
QList<int> dependentBoxes(int box);

// "Clear Selected Data": empties the ticked boxes' tables and the scratch tables in one
// transaction. Rows that only exist as part of an emptied row (lines, a registration's accounts
// and stays, sub accounts, a vehicle's routes) go with it, children first. When rows outside
// the ticked boxes still name rows to delete, nothing is deleted and the problem names the
// boxes to tick as well. Identities restart at MAX + 1 once committed; "Patient Accounts, ..."
// starts a new accounting period from `today` and the session reads its period again.
// The ledger rows of the documents that go (sales, purchases, their returns, a patient's
// charges) go with them, by origin and key; a closed counter session left without rows goes
// too; stored stock quantities are recomputed from the movements that remain.
// Throws DbError when the database refuses (nothing is then changed).
std::optional<Problem> emptyDatabase(Database& db, Session& session, const QList<int>& ticked,
                                     const QDate& today);

} // namespace wdx::maintenance
