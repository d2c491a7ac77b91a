#include "PatientSearch.h"

#include "Database.h"

namespace wdx {

bool PatientFilter::isEmpty() const
{
    return name.trimmed().isEmpty() && contact.trimmed().isEmpty() && address.trimmed().isEmpty();
}

namespace PatientSearch {

namespace {

// "PID in (...)" of the patients whose columns contain the typed texts.
QString matchingPatients(Database& db, const PatientFilter& f, QVariantList& params)
{
    const QList<QPair<const char*, QString>> parts = {{"PName", f.name.trimmed()},
                                                      {"PContactNo", f.contact.trimmed()},
                                                      {"Address", f.address.trimmed()}};
    QStringList conditions;
    for (const auto& [column, text] : parts) {
        if (text.isEmpty())
            continue;
        params.append(QLatin1Char('%') + text + QLatin1Char('%'));
        if (db.engine() == Engine::PostgreSQL)
            conditions << QStringLiteral("CAST(%1 AS TEXT) ILIKE ?").arg(QLatin1String(column));
        else
            conditions << QStringLiteral("%1 LIKE ?").arg(QLatin1String(column));
    }
    if (db.engine() == Engine::PostgreSQL)
        return QStringLiteral("select PID from Patients where ") +
               conditions.join(QStringLiteral(" and "));
    return QStringLiteral("select rowid from PatientsText where ") +
           conditions.join(QStringLiteral(" and "));
}

} // namespace

BoundQuery registrations(Database& db, const PatientFilter& filter, qint64 beforeSno, int rows)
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
        QStringList conditions;
        for (const auto& [column, text] :
             QList<QPair<const char*, QString>>{{"PName", filter.name.trimmed()},
                                                {"PContactNo", filter.contact.trimmed()},
                                                {"Address", filter.address.trimmed()}}) {
            if (text.isEmpty())
                continue;
            conditions << QStringLiteral("%1 LIKE ?").arg(QLatin1String(column));
            q.params.append(QLatin1Char('%') + text + QLatin1Char('%'));
        }
        if (beforeSno > 0) {
            conditions << QStringLiteral("rowid < ?");
            q.params.append(beforeSno);
        }
        q.sql += QStringLiteral(" and h.SNO in (select rowid from RegistrationsText where ") +
                 conditions.join(QStringLiteral(" and ")) +
                 QStringLiteral(" order by rowid desc LIMIT ?)");
        q.params.append(rows);
    } else {
        QVariantList params;
        q.sql += QStringLiteral(" and h.PID in (") + matchingPatients(db, filter, params) +
                 QLatin1Char(')');
        q.params += params;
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
