#include "PatientSearch.h"

#include "Database.h"

#include <QSqlQuery>

namespace wdx {

bool PatientFilter::isEmpty() const
{
    return name.trimmed().isEmpty() && contact.trimmed().isEmpty() && address.trimmed().isEmpty();
}

namespace PatientSearch {

namespace {

// One typed text and the column it is looked for in.
struct Piece {
    QLatin1String column; // in Patients, and in RegistrationsText on SQLite
    QLatin1String key;    // its lower-case copy in RegistrationsText on PostgreSQL
    QString text;
    // The LIKE pattern. "%" and "_" typed stay wildcards, as they are on SQLite; a backslash,
    // PostgreSQL's escape character, is matched as itself.
    QString pattern() const { return QLatin1Char('%') + text + QLatin1Char('%'); }
    QString postgresPattern() const
    {
        return QLatin1Char('%') + QString(text).replace(QLatin1Char('\\'), QStringLiteral("\\\\")) +
               QLatin1Char('%');
    }
    // The three-character windows of the text that hold no LIKE wildcard: each must be in a
    // matching text, so a trigram index can narrow the search by them.
    QStringList windows() const
    {
        QStringList out;
        for (qsizetype i = 0; i + 3 <= text.size(); ++i) {
            const QString w = text.mid(i, 3);
            if (!w.contains(QLatin1Char('%')) && !w.contains(QLatin1Char('_')) && !out.contains(w))
                out.append(w);
        }
        return out;
    }
    bool indexable() const { return !windows().isEmpty(); }
};

// The three fields, empty ones included, in the order name, contact, address.
QList<Piece> allPieces(const PatientFilter& f)
{
    return {Piece{QLatin1String("PName"), QLatin1String("NameKey"), f.name.trimmed()},
            Piece{QLatin1String("PContactNo"), QLatin1String("ContactKey"), f.contact.trimmed()},
            Piece{QLatin1String("Address"), QLatin1String("AddressKey"), f.address.trimmed()}};
}

// The fields typed in.
QList<Piece> pieces(const PatientFilter& f)
{
    QList<Piece> out = allPieces(f);
    out.removeIf([](const Piece& p) { return p.text.isEmpty(); });
    return out;
}

// LIKE conditions on a SQLite trigram table. A piece the index cannot use is tested on the
// rows the table returns ("+column"): handed to the table together with an indexed piece, it
// crashes SQLite 3.40.
QString sqliteTextConditions(const QList<Piece>& ps, QVariantList& params)
{
    QStringList conditions;
    for (const Piece& p : ps) {
        conditions << QStringLiteral("%1%2 LIKE ?")
                          .arg(p.indexable() ? QString() : QStringLiteral("+"), p.column);
        params.append(p.pattern());
    }
    return conditions.join(QStringLiteral(" and "));
}

// "PID in (...)" of the patients whose columns contain the typed texts.
QString matchingPatients(Database& db, const PatientFilter& f, QVariantList& params)
{
    if (db.engine() == Engine::SQLite)
        return QStringLiteral("select rowid from PatientsText where ") +
               sqliteTextConditions(pieces(f), params);
    QStringList conditions;
    for (const Piece& p : pieces(f)) {
        conditions << QStringLiteral("CAST(%1 AS TEXT) ILIKE ?").arg(p.column);
        params.append(p.postgresPattern());
    }
    return QStringLiteral("select PID from Patients where ") +
           conditions.join(QStringLiteral(" and "));
}

// PostgreSQL: "SNO in (...)" of the newest `rows` matching registrations before `beforeSno`.
//
// The newest registrations are read back by serial, and the reading stops as soon as a common
// piece fills the page. How many of the newest few thousand match says how common the piece is:
// when the older registrations hold only a few thousand matches, the window indexes give them
// directly instead; so do they for what is left after `recentWindow` registrations. The
// statement after the first reads the older registrations only while the page is not full.
QString newestMatches(Database& db, const PatientFilter& f, qint64 beforeSno, int rows,
                      qint64 recentWindow, QVariantList& params)
{
    QStringList filters;
    QStringList lookups;
    QVariantList filterParams;
    QVariantList lookupParams;
    for (const Piece& p : pieces(f)) {
        filters << QStringLiteral("%1 LIKE lower(?)").arg(p.key);
        filterParams.append(p.postgresPattern());
        const QStringList windows = p.windows();
        if (!windows.isEmpty()) {
            lookups << QStringLiteral("wardex_windows(%1) @> ARRAY[%2]")
                           .arg(p.key, QStringList(windows.size(), QStringLiteral("lower(?)"))
                                           .join(QStringLiteral(", ")));
            for (const QString& w : windows)
                lookupParams.append(w);
        }
    }
    const QString where = filters.join(QStringLiteral(" and "));
    // The newest matches in a range of serials, read newest first and stopping at the page.
    const QString recent =
        QStringLiteral("(select SNO from wardex_newest_registrations(?, ?, lower(?), lower(?), "
                       "lower(?), ?) as r(SNO))");
    QVariantList patterns;
    for (const Piece& p : allPieces(f))
        patterns.append(p.text.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                         : QVariant(p.postgresPattern()));
    const qint64 end =
        beforeSno > 0
            ? beforeSno
            : db.scalar(QStringLiteral("select coalesce(max(SNO), 0) + 1 from RegistrationsText"))
                  .toLongLong();
    const qint64 firstSlice = std::max<qint64>(1, recentWindow / 21); // 4,000 of 84,000
    qint64 from = std::max<qint64>(1, end - firstSlice);
    QVariantList found;
    {
        QSqlQuery r = db.exec(recent, QVariantList{end, from} + patterns + QVariantList{rows});
        while (r.next())
            found.append(r.value(0));
    }
    QStringList branches;
    QVariantList branchParams;
    const int wanted = rows - int(found.size());
    const double expectedOlder =
        end > from ? double(found.size()) / double(end - from) * double(from - 1) : 0.0;
    const bool rare = !lookups.isEmpty() && expectedOlder <= 5000;
    if (wanted > 0 && !rare && from > 1 && end - from < recentWindow) {
        const qint64 to = std::max<qint64>(1, end - recentWindow);
        branches << recent;
        branchParams += QVariantList{from, to} + patterns + QVariantList{wanted};
        from = to;
    }
    if (wanted > 0 && from > 1) {
        // "SNO + 0": the older rows are found through the window indexes, not by serial.
        branches << QStringLiteral("(select SNO from RegistrationsText where SNO + 0 < ? and ") +
                        (lookups + QStringList{where}).join(QStringLiteral(" and ")) +
                        QStringLiteral(" order by SNO desc LIMIT ?)");
        branchParams += QVariantList{from} + lookupParams + filterParams + QVariantList{wanted};
    }
    if (!found.isEmpty()) {
        QStringList serials;
        for (const QVariant& sno : found)
            serials << sno.toString();
        branches.prepend(QStringLiteral("(select unnest(CAST(? AS BIGINT[])) as SNO)"));
        branchParams.prepend(QLatin1Char('{') + serials.join(QLatin1Char(',')) + QLatin1Char('}'));
    }
    if (branches.isEmpty())
        return QStringLiteral(" and 1 = 0");
    params += branchParams;
    params.append(rows);
    return QStringLiteral(" and h.SNO in (select SNO from (") +
           branches.join(QStringLiteral(" union all ")) + QStringLiteral(") s LIMIT ?)");
}

} // namespace

BoundQuery registrations(Database& db, const PatientFilter& filter, qint64 beforeSno, int rows,
                         qint64 recentWindow)
{
    BoundQuery q;
    // The patient's texts come from the search table: its newest rows are read by the search
    // anyway, where the patients of a page are scattered through Patients.
    q.sql =
        QStringLiteral(
            "select h.SNO, h.MSNO, h.PRNO as PRNo, h.PID, t.PName, t.Gender, t.Address, "
            "t.PContactNo, d.DepName, h.RgDate, h.RTime, CASE h.Admitted WHEN 0 THEN 'OPD' "
            "WHEN 1 THEN 'Admitted' ELSE 'Discharged' END as \"Admit Status\" "
            "from PHistory h join RegistrationsText t on t.%1 = h.SNO "
            "left join Departments d on d.DepID = h.DepID where 1 = 1")
            .arg(db.engine() == Engine::SQLite ? QStringLiteral("rowid") : QStringLiteral("SNO"));
    if (filter.isEmpty()) {
        rows = std::min(rows, OpeningRows);
    } else if (db.engine() == Engine::SQLite) {
        // The text table is keyed by registration serial: read backwards, it stops at the page.
        QString conditions = sqliteTextConditions(pieces(filter), q.params);
        if (beforeSno > 0) {
            conditions += QStringLiteral(" and rowid < ?");
            q.params.append(beforeSno);
        }
        q.sql += QStringLiteral(" and h.SNO in (select rowid from RegistrationsText where ") +
                 conditions + QStringLiteral(" order by rowid desc LIMIT ?)");
        q.params.append(rows);
    } else {
        q.sql += newestMatches(db, filter, beforeSno, rows, recentWindow, q.params);
    }
    if (beforeSno > 0) {
        q.sql += QStringLiteral(" and h.SNO < ?");
        q.params.append(beforeSno);
    }
    q.sql += QStringLiteral(" order by h.SNO desc LIMIT ?");
    q.params.append(rows);
    return q;
}

BoundQuery patients(Database& db, const PatientFilter& filter)
{
    BoundQuery q;
    const QString columns = QStringLiteral(
        "select PID, PName, Gender, PContactNo, Address, BloodGroup, RDate as Rdate from Patients");
    if (filter.isEmpty()) {
        q.sql = columns + QStringLiteral(" order by RDate desc, PID desc LIMIT 50");
        return q;
    }
    q.sql = columns + QStringLiteral(" where PID in (") + matchingPatients(db, filter, q.params) +
            QStringLiteral(") order by PName");
    return q;
}

} // namespace PatientSearch
} // namespace wdx
