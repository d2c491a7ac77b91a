/*
 * Turns the free-text expiry kept in BatchExpiry.ExpDate into a DATE column, ExpiryDay, so that
 * batches can be counted by how soon they expire. Texts are parsed by one reader, and the column
 * is refilled one distinct text at a time. The column and its index are added only when missing,
 * and the counts are then taken against a given day.
 */
#include "BatchExpiryDay.h"

#include "Database.h"

#include <QLocale>
#include <QSqlQuery>

namespace wdx {

QDate expiryDate(const QString& text)
{
    const QString t = text.trimmed();
    const QLocale c = QLocale::c();
    // Month-only texts mean the whole month, so the result is its last day. For example,
    // "Feb-2024" becomes 2024-02-01, then 2024-03-01, then 2024-02-29.
    for (const char* f : {"MMM-yyyy", "MMM-yy", "MM-yyyy", "MM/yyyy"}) {
        const QDate d = c.toDate(t, QString::fromLatin1(f));
        if (d.isValid()) {
            // Qt reads a two-digit year into the 1900s; an expiry's is in this century.
            const bool shortYear = !QByteArray(f).contains("yyyy");
            // Example: "Mar-25" is read as 1925 and rebuilt as 2025-03-01, so the result is
            // 2025-03-31.
            const QDate first(shortYear ? 2000 + d.year() % 100 : d.year(), d.month(), 1);
            return first.addMonths(1).addDays(-1);
        }
    }
    for (const char* f : {"dd-MMM-yyyy", "yyyy-MM-dd"}) {
        const QDate d = c.toDate(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

QVariant expiryDay(const QString& text)
{
    const QDate d = expiryDate(text);
    // The null is typed as a date, so a bound ExpiryDay gets NULL for empty or unreadable texts.
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

qint64 fillExpiryDays(Database& db)
{
    // Few distinct texts stand for many batches: each is read once.
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT ExpDate FROM BatchExpiry"
                                         " WHERE ExpDate IS NOT NULL"));
    // All distinct texts are read before any update runs, so the updates do not touch the rows the
    // select is still walking.
    QStringList texts;
    while (q.next())
        texts.append(q.value(0).toString());
    for (const QString& t : texts)
        db.exec(QStringLiteral("UPDATE BatchExpiry SET ExpiryDay = ? WHERE ExpDate = ?"),
                {expiryDay(t), t});
    // Blank texts are left out, so only texts that expiryDate could not read are counted.
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM BatchExpiry WHERE ExpiryDay IS NULL"
                               " AND TRIM(COALESCE(ExpDate, '')) <> ''"))
        .toLongLong();
}

void addBatchExpiryDay(Database& db)
{
    // The column is added only when missing and the fill and index run every time, so calling this
    // again does no harm.
    if (!db.columnExists(QStringLiteral("BatchExpiry"), QStringLiteral("ExpiryDay")))
        db.exec(QStringLiteral("ALTER TABLE BatchExpiry ADD COLUMN ExpiryDay DATE"));
    fillExpiryDays(db);
    db.exec(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS BatchExpiry_ExpiryDay ON BatchExpiry (ExpiryDay)"));
}

ExpiryCounts batchesByExpiry(Database& db, const QDate& today)
{
    // Binds in order: today for expired, today to today+30, today to today+90, and today+90 for
    // the filter. A NULL ExpiryDay fails every comparison and counts only as unreadable.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT SUM(CASE WHEN ExpiryDay < ? THEN 1 ELSE 0 END),"
                       " SUM(CASE WHEN ExpiryDay >= ? AND ExpiryDay <= ? THEN 1 ELSE 0 END),"
                       " SUM(CASE WHEN ExpiryDay >= ? AND ExpiryDay <= ? THEN 1 ELSE 0 END),"
                       " SUM(CASE WHEN ExpiryDay IS NULL THEN 1 ELSE 0 END)"
                       " FROM BatchExpiry WHERE Qty + Bon > 0"
                       " AND (ExpiryDay <= ? OR (ExpiryDay IS NULL"
                       " AND TRIM(COALESCE(ExpDate, '')) <> ''))"),
        {today, today, today.addDays(30), today, today.addDays(90), today.addDays(90)});
    ExpiryCounts c;
    // With no matching row the sums come back NULL and read as 0.
    if (q.next()) {
        c.expired = q.value(0).toLongLong();
        c.within30 = q.value(1).toLongLong();
        c.within90 = q.value(2).toLongLong();
        c.unreadable = q.value(3).toLongLong();
    }
    return c;
}

} // namespace wdx
