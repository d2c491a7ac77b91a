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
    QLatin1String column;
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
    for (const Piece& p : {Piece{QLatin1String("PName"), f.name.trimmed()},
                           Piece{QLatin1String("PContactNo"), f.contact.trimmed()},
                           Piece{QLatin1String("Address"), f.address.trimmed()}})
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

// PostgreSQL: serials of the newest `rows` registrations before `beforeSno` whose patient
// matches. The newest `recentWindow` registrations are read backwards first, which ends as soon
// as a common piece fills the page; only a rarer piece goes on to the window indexes for the
// older rows, where it has few matches.
QList<qint64> newestMatches(Database& db, const PatientFilter& f, qint64 beforeSno, int rows,
                            qint64 recentWindow)
{
    if (beforeSno <= 0)
        beforeSno =
            db.scalar(QStringLiteral("select coalesce(max(SNO), 0) + 1 from RegistrationsText"))
                .toLongLong();
    QStringList filters;
    QStringList lookups;
    QVariantList filterParams;
    QVariantList lookupParams;
    for (const Piece& p : pieces(f)) {
        filters << QStringLiteral("%1 LIKE lower(?) ESCAPE ''").arg(p.column);
        filterParams.append(p.pattern());
        const QStringList windows = p.windows();
        if (!windows.isEmpty()) {
            lookups << QStringLiteral("wardex_windows(%1) @> ARRAY[%2]")
                           .arg(p.column, QStringList(windows.size(), QStringLiteral("lower(?)"))
                                              .join(QStringLiteral(", ")));
            for (const QString& w : windows)
                lookupParams.append(w);
        }
    }
    const QString where = filters.join(QStringLiteral(" and "));
    QList<qint64> found;
    auto read = [&](const QString& sql, const QVariantList& params) {
        QSqlQuery r = db.exec(sql, params);
        while (r.next())
            found.append(r.value(0).toLongLong());
    };
    const qint64 windowStart = beforeSno - recentWindow;
    read(QStringLiteral("select SNO from RegistrationsText where SNO < ? and SNO >= ? and ") +
             where + QStringLiteral(" order by SNO desc LIMIT ?"),
         QVariantList{beforeSno, windowStart} + filterParams + QVariantList{rows});
    if (found.size() == rows || windowStart <= 1)
        return found;
    read(QStringLiteral("select SNO from RegistrationsText where SNO < ? and ") +
             (lookups + QStringList{where}).join(QStringLiteral(" and ")) +
             QStringLiteral(" order by SNO desc LIMIT ?"),
         QVariantList{windowStart} + lookupParams + filterParams +
             QVariantList{rows - found.size()});
    return found;
}

} // namespace

BoundQuery registrations(Database& db, const PatientFilter& filter, qint64 beforeSno, int rows,
                         qint64 recentWindow)
{
    BoundQuery q;
    q.sql = QStringLiteral(
        "select h.SNO, h.MSNO, h.PRNO as PRNo, h.PID, p.PName, p.Gender, p.Address, "
        "p.PContactNo, d.DepName, h.RgDate, h.RTime, CASE h.Admitted WHEN 0 THEN 'OPD' WHEN 1 "
        "THEN 'Admitted' ELSE 'Discharged' END as \"Admit Status\" "
        "from PHistory h join Patients p on p.PID = h.PID "
        "left join Departments d on d.DepID = h.DepID where 1 = 1");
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
        const QList<qint64> serials = newestMatches(db, filter, beforeSno, rows, recentWindow);
        QStringList marks;
        for (qint64 sno : serials) {
            marks << QStringLiteral("?");
            q.params.append(sno);
        }
        q.sql += serials.isEmpty() ? QStringLiteral(" and 1 = 0")
                                   : QStringLiteral(" and h.SNO in (") +
                                         marks.join(QLatin1Char(',')) + QLatin1Char(')');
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
