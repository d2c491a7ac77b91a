#pragma once

#include "Database.h"
#include "Routines.h"

namespace wdx {

// Adds a row under the next free number of table.field and returns the number it got. The
// number shown on screen is only a proposal: it is read again here, inside the caller's save
// transaction, and when another workstation took it meanwhile the unique key refuses the row
// and the next number is tried. insert(number) runs the INSERT.
template <typename Insert>
qint64 insertWithNextNumber(Database& db, const QString& table, const QString& field,
                            Insert&& insert, const QString& condition = {},
                            const QVariantList& params = {})
{
    for (int attempt = 0;; ++attempt) {
        const qint64 number = NextNumberWhere(db, table, field, condition, params);
        Transaction step(db);
        try {
            insert(number);
            step.commit();
            return number;
        } catch (const DbError& e) {
            if (!e.isUniqueViolation() || attempt >= 20)
                throw;
        }
    }
}

// As above, but the number typed on screen is tried first: it is kept when it is free, and a
// number another row already has is never overwritten, the row gets the next one instead.
template <typename Insert>
qint64 insertWithNumber(Database& db, qint64 requested, const QString& table,
                        const QString& field, Insert&& insert, const QString& condition = {},
                        const QVariantList& params = {})
{
    if (requested > 0) {
        Transaction step(db);
        try {
            insert(requested);
            step.commit();
            return requested;
        } catch (const DbError& e) {
            if (!e.isUniqueViolation())
                throw;
        }
    }
    return insertWithNextNumber(db, table, field, insert, condition, params);
}

} // namespace wdx
