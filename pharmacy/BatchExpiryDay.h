#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace wdx {

class Database;

// Last day of an expiry kept as "MMM-yyyy" (or "MMM-yy", "MM-yyyy", "MM/yyyy", "dd-MMM-yyyy",
// "yyyy-MM-dd"); null when unreadable.
QDate expiryDate(const QString& text);

// What BatchExpiry.ExpiryDay holds for an expiry text: the last day of use, or null (unreadable
// or empty), so that every writer of ExpDate stores the same day.
QVariant expiryDay(const QString& text);

// Brings BatchExpiry.ExpiryDay to what expiryDate reads in ExpDate, one distinct text at a time
// (the rows sharing a text are updated together). Returns the rows whose text is unreadable.
qint64 fillExpiryDays(Database& db);

// Store batches with stock left (paid or bonus packs) by their last day of use: already past
// `today`, within 30 and within 90 days (the 30 among the 90), and those whose text cannot be
// read.
struct ExpiryCounts {
    qint64 expired = 0;
    qint64 within30 = 0;
    qint64 within90 = 0;
    qint64 unreadable = 0;
};
ExpiryCounts batchesByExpiry(Database& db, const QDate& today);

// Databases made before batches kept their expiry as a date: the column, its index, the rows
// filled from their texts.
void addBatchExpiryDay(Database& db);

} // namespace wdx
