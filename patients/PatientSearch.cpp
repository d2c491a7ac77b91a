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
    QString pattern() const { return QLatin1Char('%') + text + QLatin1Char('%'); }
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

QList<Piece> pieces(const PatientFilter& f)
{
    QList<Piece> out;
    for (const Piece& p :
         {Piece{QLatin1String("PName"), QLatin1String("NameKey"), f.name.trimmed()},
          Piece{QLatin1String("PContactNo"), QLatin1String("ContactKey"), f.contact.trimmed()},
          Piece{QLatin1String("Address"), QLatin1String("AddressKey"), f.address.trimmed()}})
        if (!p.text.isEmpty())
            out.append(p);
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
        conditions << QStringLiteral("CAST(%1 AS TEXT) ILIKE ? ESCAPE ''").arg(p.column);
        params.append(p.pattern());
    }
    return QStringLiteral("select PID from Patients where ") +
           conditions.join(QStringLiteral(" and "));
}

// PostgreSQL: "SNO in (...)" of the newest `rows` matching registrations before `beforeSno`.
// The newest registrations are read back in growing slices of serials, and the list stops as
// soon as a common piece fills the page; a piece still short of a page after `recentWindow`
// registrations is rare, and the window indexes give its few older rows directly. The slices
// are one statement: the database runs each only while the page is not yet full.
QString newestMatches(const PatientFilter& f, qint64 beforeSno, int rows, qint64 recentWindow,
                      QVariantList& params)
{
    QStringList filters;
    QStringList lookups;
    QVariantList filterParams;
    QVariantList lookupParams;
    for (const Piece& p : pieces(f)) {
        filters << QStringLiteral("%1 LIKE lower(?) ESCAPE ''").arg(p.key);
        filterParams.append(p.pattern());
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
    // The serial the list starts below: the page's last one, or one past the newest.
    const QString end = beforeSno > 0
                            ? QString::number(beforeSno)
                            : QStringLiteral("(select coalesce(max(SNO), 0) + 1 from "
                                             "RegistrationsText)");
    QStringList branches;
    qint64 from = 0;
    for (qint64 slice = 4000; from < recentWindow; slice *= 4) {
        const qint64 to = std::min(from + slice, recentWindow);
        branches << QStringLiteral("(select SNO from RegistrationsText where SNO < %1 - %2 and "
                                   "SNO >= %1 - %3 and %4 order by SNO desc)")
                        .arg(end)
                        .arg(from)
                        .arg(to)
                        .arg(where);
        params += filterParams;
        from = to;
    }
    branches << QStringLiteral("(select SNO from RegistrationsText where SNO < %1 - %2 and %3 "
                               "order by SNO desc)")
                    .arg(end)
                    .arg(from)
                    .arg((lookups + QStringList{where}).join(QStringLiteral(" and ")));
    params += lookupParams + filterParams;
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
    q.sql = QStringLiteral(
                "select h.SNO, h.MSNO, h.PRNO as PRNo, h.PID, t.PName, t.Gender, t.Address, "
                "t.PContactNo, d.DepName, h.RgDate, h.RTime, CASE h.Admitted WHEN 0 THEN 'OPD' "
                "WHEN 1 THEN 'Admitted' ELSE 'Discharged' END as \"Admit Status\" "
                "from PHistory h join RegistrationsText t on t.%1 = h.SNO "
                "left join Departments d on d.DepID = h.DepID where 1 = 1")
                .arg(db.engine() == Engine::SQLite ? QStringLiteral("rowid")
                                                   : QStringLiteral("SNO"));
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
        q.sql += newestMatches(filter, beforeSno, rows, recentWindow, q.params);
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
