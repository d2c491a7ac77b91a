#include "ReportServices.h"

#include "Database.h"
#include "Format.h"
#include "Routines.h"

#include <QLocale>
#include <QSqlQuery>
#include <functional>
#include <numeric>

namespace wdx::reports {

namespace {

QString shown(const QDate& d)
{
    return QLocale::c().toString(d, QStringLiteral("dd-MMM-yyyy"));
}

// A piece of text matched anywhere in a column, in any case. "%" and "_" typed stay wildcards,
// as on the reception's search; every other character, a backslash too, is itself on both
// engines.
QString containing(const QString& piece)
{
    return QLatin1Char('%') + QString(piece).replace(QLatin1Char('!'), QStringLiteral("!!")) +
           QLatin1Char('%');
}

// Conditions joined with AND, their values in the same order.
struct Conditions {
    QStringList sql;
    QVariantList params;
    void add(const QString& condition, const QVariantList& values = {})
    {
        sql.append(condition);
        params.append(values);
    }
    QString where() const
    {
        return sql.isEmpty() ? QString()
                             : QStringLiteral(" WHERE ") + sql.join(QStringLiteral(" AND "));
    }
};

Conditions staffConditions(const StaffCriteria& c)
{
    Conditions w;
    if (c.status == StaffStatus::OnJob)
        w.add(QStringLiteral("Act = 1"));
    else if (c.status == StaffStatus::Left)
        w.add(QStringLiteral("Act = 0"));
    if (!c.category.trimmed().isEmpty())
        w.add(QStringLiteral("CID = ?"), {ListEntryId(c.category)});
    if (!c.type.trimmed().isEmpty())
        w.add(QStringLiteral("TypID = ?"), {ListEntryId(c.type)});
    if (!c.designation.trimmed().isEmpty())
        w.add(QStringLiteral("DgID = ?"), {ListEntryId(c.designation)});
    return w;
}

// The name piece is matched in the reception's registration search table, which holds each
// registration's patient name under the registration serial: the registrations of the days
// are a run of serials there, where their patients are scattered through Patients.
QString nameJoin(Database& db, const PatientCriteria& c)
{
    if (c.name.trimmed().isEmpty())
        return {};
    // SQLite: CROSS JOIN keeps the registrations of the days as the outer loop; it would read
    // the whole search table otherwise.
    return db.engine() == Engine::SQLite
               ? QStringLiteral(" CROSS JOIN RegistrationsText ON RegistrationsText.rowid = "
                                "PHistory.SNO")
               : QStringLiteral(" INNER JOIN RegistrationsText ON RegistrationsText.SNO = "
                                "PHistory.SNO");
}

Conditions patientConditions(Database& db, const PatientCriteria& c)
{
    Conditions w;
    w.add(QStringLiteral("PHistory.RgDate >= ? AND PHistory.RgDate <= ?"), {c.from, c.to});
    if (!c.consultant.trimmed().isEmpty())
        w.add(QStringLiteral("PHistory.EID = ?"), {ListEntryId(c.consultant)});
    const QString name = c.name.trimmed();
    if (name.isEmpty())
        return w;
    if (db.engine() == Engine::SQLite)
        // Tested on each registration of the days ("+": not handed to the trigram index, which
        // would look the piece up again for every one of them). SQLite's LIKE ignores case and
        // has no escape character.
        w.add(QStringLiteral("+RegistrationsText.PName LIKE ?"),
              {QLatin1Char('%') + name + QLatin1Char('%')});
    else {
        // PostgreSQL joins by hashing: the serials of the days bound the search table's rows
        // read. ("+ 0": the first and last serial are read through the date index, not by
        // walking the serials until a date matches.)
        const QString serials =
            QStringLiteral("(SELECT %1(SNO + 0) FROM PHistory WHERE RgDate >= ? AND RgDate <= ?)");
        w.add(QStringLiteral("RegistrationsText.SNO >= ") + serials.arg(QStringLiteral("MIN")) +
                  QStringLiteral(" AND RegistrationsText.SNO <= ") +
                  serials.arg(QStringLiteral("MAX")),
              {c.from, c.to, c.from, c.to});
        w.add(QStringLiteral("RegistrationsText.NameKey LIKE lower(?) ESCAPE '!'"),
              {containing(name)});
    }
    return w;
}

const QString PatientFrom = QStringLiteral(
    " FROM Patients INNER JOIN PHistory ON Patients.PID = PHistory.PID LEFT JOIN Staff ON "
    "PHistory.EID = Staff.EID");

void labFilters(const LabCriteria& c, Conditions& w, bool withTests, const QString& prefix = {})
{
    if (c.period)
        w.add(prefix + QStringLiteral("dat >= ? AND ") + prefix + QStringLiteral("dat <= ?"),
              {c.period->from, c.period->to});
    if (!c.consultant.trimmed().isEmpty())
        w.add(prefix + QStringLiteral("EID = ?"), {ListEntryId(c.consultant)});
    if (withTests && !c.tests.isEmpty()) {
        QStringList marks;
        QVariantList codes;
        for (const QString& t : c.tests) {
            marks.append(QStringLiteral("?"));
            codes.append(testCode(t));
        }
        w.add(prefix + QStringLiteral("Code IN (") + marks.join(QLatin1Char(',')) +
                  QLatin1Char(')'),
              codes);
    }
}

// ACTNo, Details, count and sum received of the account rows meeting `condition` within the
// summary's criteria, grouped by account and details. Whole months come from the per-month
// totals (their positive-only measures when `positiveOnly`), the days before the first and
// after the last whole month from the rows themselves.
QString accountSums(const SummaryCriteria& c, const QString& condition, bool positiveOnly,
                    QVariantList& params)
{
    const QString consultant =
        c.consultant.trimmed().isEmpty() ? QString() : QStringLiteral(" AND EID = ?");
    const QVariant eid = ListEntryId(c.consultant);
    QStringList parts;
    auto totals = [&](const QDate& first, const QDate& last) {
        QString sql =
            QStringLiteral("SELECT ACTNo, Details, %1 AS n, %2 AS amt FROM "
                           "PAccountMonth WHERE %3")
                .arg(positiveOnly ? QStringLiteral("PosNbr") : QStringLiteral("Nbr"),
                     positiveOnly ? QStringLiteral("PosAmt") : QStringLiteral("Amt"), condition);
        if (first.isValid()) {
            sql += QStringLiteral(" AND Mon >= ? AND Mon <= ?");
            params << first << last;
        }
        if (!consultant.isEmpty())
            params << eid;
        parts << sql + consultant;
    };
    auto rows = [&](const QDate& from, const QDate& to) {
        if (from > to)
            return;
        parts << QStringLiteral("SELECT ACTNo, COALESCE(Details, '') AS Details, 1 AS n, AmtRec "
                                "AS amt FROM PAccount WHERE %1%2 AND Dat >= ? AND Dat <= ?%3")
                     .arg(condition, positiveOnly ? QStringLiteral(" AND AmtRec > 0") : QString(),
                          consultant);
        params << from << to;
        if (!consultant.isEmpty())
            params << eid;
    };
    if (!c.period) {
        totals({}, {});
    } else {
        const QDate from = c.period->from, to = c.period->to;
        const QDate first =
            from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
        const QDate afterLast = QDate(to.year(), to.month(), 1).addMonths(to.addDays(1).day() == 1);
        if (first < afterLast) {
            rows(from, first.addDays(-1));
            totals(first, afterLast.addMonths(-1));
            rows(afterLast, to);
        } else {
            rows(from, to);
        }
    }
    return QStringLiteral("SELECT ACTNo, Details, SUM(n), SUM(amt) FROM (") +
           parts.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") x GROUP BY ACTNo, Details HAVING SUM(n) > 0");
}

QString percent(qint64 part, qint64 whole)
{
    if (whole == 0)
        return {};
    return QString::number(qint64(roundHalfAway(double(part) * 100.0 / double(whole), 0))) +
           QLatin1Char('%');
}

// Category and count rows of a query, after the dummy first category.
QList<ChartBar> bars(Database& db, const QString& dummy, const QString& sql,
                     const QVariantList& params, int series = 1)
{
    QList<ChartBar> out;
    out.append({dummy, QList<double>(series, 0.0)});
    QSqlQuery q = db.exec(sql, params);
    while (q.next()) {
        ChartBar b{q.value(0).toString(), {}};
        for (int i = 1; i <= series; ++i)
            b.values.append(q.value(i).toDouble());
        out.append(b);
    }
    return out;
}

// The months in which `source` has a row, found by one index probe per month rather than by
// reading every row: the first date at or after each month's start.
QStringList monthsWithRows(Database& db, const QString& source, const QString& dateColumn,
                           const QString& condition)
{
    QStringList months;
    const QString probe =
        QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 >= ?%4")
            .arg(dateColumn, source, dateColumn,
                 condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition);
    QDate from(1900, 1, 1);
    for (;;) {
        const QVariant first = db.scalar(probe, {from});
        const QDate d = first.toDate();
        if (first.isNull() || !d.isValid())
            break;
        months.append(d.toString(QStringLiteral("yyyy-MM")));
        from = QDate(d.year(), d.month(), 1).addMonths(1);
    }
    return months;
}

} // namespace

ListQuery categoriesList()
{
    return {QStringLiteral("SELECT CID, CategName FROM StaffCateg ORDER BY CID"), {}};
}

ListQuery typesList(qint64 category)
{
    return {QStringLiteral("SELECT TypID, TypeName FROM StaffType WHERE CID = ? ORDER BY TypID"),
            {category}};
}

ListQuery designationsList(qint64 type)
{
    return {
        QStringLiteral("SELECT DgID, Designation FROM Designations WHERE TypID = ? ORDER BY DgID"),
        {type}};
}

ListQuery consultantsList()
{
    return {
        QStringLiteral("SELECT EID, EmpName FROM Staff WHERE isConsultant = 1 ORDER BY EmpName"),
        {}};
}

ListQuery staffGrid(const StaffCriteria& c)
{
    const Conditions w = staffConditions(c);
    return {QStringLiteral("SELECT EID, EmpName, FName, Gender, DOH, ContactNo1, Designation, "
                           "DepName, CategName, TypeName FROM QStaffGen") +
                w.where() + QStringLiteral(" ORDER BY EID"),
            w.params};
}

ListQuery staffReport(const StaffCriteria& c)
{
    const Conditions w = staffConditions(c);
    return {QStringLiteral("SELECT EID, EmpName, DepName, Designation, DOH, ContactNo1, CategName "
                           "FROM QStaffGen") +
                w.where() + QStringLiteral(" ORDER BY EID"),
            w.params};
}

QStringList staffCriteriaLines(const StaffCriteria& c)
{
    QString first, second;
    if (!c.category.trimmed().isEmpty())
        first += QStringLiteral(" Category :") + c.category;
    if (!c.type.trimmed().isEmpty())
        first += QStringLiteral(", Type: ") + c.type;
    if (!c.designation.trimmed().isEmpty())
        second += QStringLiteral(" Designation : ") + c.designation;
    if (c.status == StaffStatus::OnJob)
        second += QStringLiteral(", Status : Working");
    else if (c.status == StaffStatus::Left)
        second += QStringLiteral(", Status : Left");
    return {first, second};
}

namespace {

// The registrations the criteria select: the registration table, and the search table when a
// name piece is typed (every registration has its row there, and at most one consultant).
QString patientSource(Database& db, const PatientCriteria& c)
{
    return QStringLiteral(" FROM PHistory") + nameJoin(db, c);
}

} // namespace

ListQuery patientGrid(Database& db, const PatientCriteria& c, int limit, qint64 after)
{
    Conditions w = patientConditions(db, c);
    // "+ 0": the serial is no index to walk. Walking it in order looks cheap to a planner that
    // expects matches everywhere, but the default days are the newest, at the far end.
    w.add(QStringLiteral("PHistory.SNO + 0 > ?"), {after});
    QVariantList params = w.params;
    params.append(limit);
    // The page's serials first, from the registrations' date or consultant index; only its rows
    // are joined.
    return {QStringLiteral("SELECT Patients.PID, Patients.PName, Patients.Gender, "
                           "Patients.Address, Patients.PContactNo, PHistory.PRNo, "
                           "PHistory.RgDate, Staff.EmpName, PHistory.SNO") +
                PatientFrom + QStringLiteral(" WHERE PHistory.SNO IN (SELECT PHistory.SNO") +
                patientSource(db, c) + w.where() +
                QStringLiteral(" ORDER BY PHistory.SNO + 0 LIMIT ?) ORDER BY PHistory.SNO"),
            params};
}

qint64 patientCount(Database& db, const PatientCriteria& c)
{
    const Conditions w = patientConditions(db, c);
    return db.scalar(QStringLiteral("SELECT COUNT(*)") + patientSource(db, c) + w.where(), w.params)
        .toLongLong();
}

ListQuery patientReport(Database& db, const PatientCriteria& c)
{
    const Conditions w = patientConditions(db, c);
    return {QStringLiteral("SELECT Patients.PID, Patients.PName, Patients.Gender, "
                           "Patients.PContactNo, PHistory.PRNo, PHistory.RgDate, Staff.EmpName") +
                PatientFrom + QStringLiteral(" WHERE PHistory.SNO IN (SELECT PHistory.SNO") +
                patientSource(db, c) + w.where() + QStringLiteral(") ORDER BY PHistory.SNO"),
            w.params};
}

QStringList patientCriteriaLines(const PatientCriteria& c)
{
    QString second;
    if (!c.consultant.trimmed().isEmpty())
        second += QStringLiteral("Consultant :") + c.consultant;
    if (!c.name.trimmed().isEmpty())
        second += QStringLiteral("      Name Like : ") + c.name.trimmed();
    return {QStringLiteral("From Date : ") + shown(c.from) + QStringLiteral(" To Date : ") +
                shown(c.to),
            second};
}

QList<SummaryRow> consultantSummary(Database& db, const SummaryCriteria& c)
{
    QList<SummaryRow> rows;
    auto collect = [&](const QString& condition, bool positiveOnly, const QString& order,
                       const std::function<QString(int)>& heading) {
        QVariantList params;
        const QString sql = accountSums(c, condition, positiveOnly, params);
        QSqlQuery q = db.exec(sql + QStringLiteral(" ORDER BY ") + order, params);
        while (q.next()) {
            const QString h = heading(q.value(0).toInt());
            if (!h.isEmpty())
                rows.append(
                    {h, q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toDouble()});
        }
    };
    const QString byAccount = QStringLiteral("ACTNo, Details");
    if (c.kind == SummaryKind::All)
        collect(QStringLiteral("ACTNo IN (113, 119)"), true, byAccount,
                [](int act) { return act == 113 ? QStringLiteral("Fee") : QStringLiteral("OPD"); });
    if (c.kind != SummaryKind::SpecialDiagnostics)
        collect(QStringLiteral("LOC = 3"), false, byAccount,
                [](int) { return QStringLiteral("Lab Tests"); });
    if (c.kind != SummaryKind::LabTests)
        collect(QStringLiteral("LOC = 7"), false, QStringLiteral("Details, ACTNo"), [](int act) {
            return act == 123   ? QStringLiteral("X-Ray")
                   : act == 124 ? QStringLiteral("Special Diagnostics")
                                : QString();
        });
    // Rows that came to nothing are left out; groups follow in heading order, each keeping
    // the order its rows were counted in.
    rows.removeIf([](const SummaryRow& r) { return r.amount == 0; });
    std::stable_sort(rows.begin(), rows.end(), [](const SummaryRow& a, const SummaryRow& b) {
        return a.heading.compare(b.heading, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

SummaryHeading summaryHeading(Database& db, const SummaryCriteria& c)
{
    Conditions w;
    if (!c.consultant.trimmed().isEmpty())
        w.add(QStringLiteral("EID = ?"), {ListEntryId(c.consultant)});
    if (c.period)
        w.add(QStringLiteral("RgDate >= ? AND RgDate <= ?"), {c.period->from, c.period->to});
    SummaryHeading h;
    h.registrations = QString::number(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM PHistory") + w.where(), w.params)
            .toLongLong());
    if (!c.consultant.trimmed().isEmpty()) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT s.EmpName, d.Designation FROM Staff s LEFT "
                                             "JOIN Designations d ON d.DgID = s.DgID WHERE s.EID "
                                             "= ?"),
                              {ListEntryId(c.consultant)});
        const bool found = q.next();
        h.consultant = QStringLiteral("Consultant : ") +
                       (found ? q.value(0).toString() : QString()) + QStringLiteral(" (") +
                       (found ? q.value(1).toString() : QString()) + QLatin1Char(')');
    } else {
        h.consultant = QStringLiteral("Consultant : All");
    }
    h.period = c.period ? QStringLiteral("From : ") + shown(c.period->from) +
                              QStringLiteral("  To : ") + shown(c.period->to)
                        : QStringLiteral("From : Start to End ");
    return h;
}

QString testCode(const QString& entry)
{
    const qsizetype at = entry.indexOf(QLatin1String("   ("));
    return (at < 0 ? entry : entry.left(at)).trimmed();
}

QString testEntry(const QString& code, const QString& name)
{
    return code + QStringLiteral("   (") + name + QLatin1Char(')');
}

ListQuery testsList()
{
    return {QStringLiteral("SELECT Code, Name FROM TMain ORDER BY Name"), {}};
}

namespace {

// The registration of `prno` and its patient's name and gender, as of now. They come from the
// reception's search table, keyed by registration serial: the registrations of a month are a
// run of serials there, where their patients are scattered through Patients.
//
// PostgreSQL looks each number up (LATERAL ... LIMIT 1; the number is unique): left to itself it
// hashes every registration there is to join a month's rows.
QString registrationOf(Database& db, const QString& prno)
{
    if (db.engine() == Engine::SQLite)
        return QStringLiteral(" LEFT JOIN PHistory h ON h.PRNO = %1 LEFT JOIN RegistrationsText t "
                              "ON t.rowid = h.SNO")
            .arg(prno);
    return QStringLiteral(" LEFT JOIN LATERAL (SELECT r.SNO, r.PID FROM PHistory r WHERE r.PRNO = "
                          "%1 LIMIT 1) h ON TRUE LEFT JOIN RegistrationsText t ON t.SNO = h.SNO")
        .arg(prno);
}

// Male and female counts of the tests charged (the lab's account rows) within the criteria,
// grouped by `groups`; the patient's gender in any case, as the registration screens keep it.
QSqlQuery testCounts(Database& db, const LabCriteria& c, const QString& groups)
{
    Conditions w;
    w.add(QStringLiteral("a.LOC = 3"));
    labFilters(c, w, true, QStringLiteral("a."));
    return db.exec(QStringLiteral("SELECT a.Code, a.Details, SUM(CASE WHEN lower(t.Gender) = "
                                  "'male' THEN 1 ELSE 0 END), SUM(CASE WHEN lower(t.Gender) = "
                                  "'female' THEN 1 ELSE 0 END) FROM PAccount a") +
                       registrationOf(db, QStringLiteral("a.PRNO")) + w.where() +
                       QStringLiteral(" GROUP BY ") + groups + QStringLiteral(" ORDER BY ") +
                       groups,
                   w.params);
}

} // namespace

QList<ChartBar> labChart(Database& db, const LabCriteria& c)
{
    QList<ChartBar> out{{QStringLiteral("A"), {0.0, 0.0}}};
    QSqlQuery q = testCounts(db, c, QStringLiteral("a.Details, a.Code"));
    // One bar per test name, whatever codes it was charged under.
    while (q.next()) {
        const QString name = q.value(1).toString();
        if (out.size() == 1 || out.last().category.compare(name, Qt::CaseInsensitive) != 0)
            out.append({name, {0.0, 0.0}});
        out.last().values[0] += q.value(2).toDouble();
        out.last().values[1] += q.value(3).toDouble();
    }
    return out;
}

QList<TestSummaryRow> testSummary(Database& db, const LabCriteria& c)
{
    QSqlQuery q = testCounts(db, c, QStringLiteral("a.Details, a.Code"));
    QList<TestSummaryRow> rows;
    while (q.next()) {
        TestSummaryRow r;
        r.code = q.value(0).toString();
        r.name = q.value(1).toString();
        r.male = q.value(2).toLongLong();
        r.female = q.value(3).toLongLong();
        r.malePercent = percent(r.male, r.male + r.female);
        r.femalePercent = percent(r.female, r.male + r.female);
        r.serial = rows.size() + 1;
        rows.append(r);
    }
    return rows;
}

namespace {

// The lab invoices within the criteria (their date and doctor) with their registration and
// patient, then their tests and the catalogue's names: each invoice's registration is looked up
// once, not once per test.
QString invoiceTests(Database& db, const LabCriteria& c, Conditions& w)
{
    labFilters(c, w, false, QStringLiteral("l."));
    // PostgreSQL reads each invoice's lines through the line key and each line's test through
    // the catalogue's key ("OFFSET 0" keeps the subquery apart): joined plainly, it hashes
    // every test line there is, or builds the catalogue's hash again for every invoice.
    const QString lines =
        db.engine() == Engine::SQLite
            ? QStringLiteral(" JOIN LabTest x ON x.InvNo = l.InvNo LEFT JOIN TMain m ON m.Code = "
                             "x.Code")
            : QStringLiteral(" JOIN LATERAL (SELECT y.InvNo, y.SNO, y.Code FROM LabTest y WHERE "
                             "y.InvNo = l.InvNo OFFSET 0) x ON TRUE LEFT JOIN LATERAL (SELECT "
                             "n.Name FROM TMain n WHERE n.Code = x.Code LIMIT 1) m ON TRUE");
    return QStringLiteral(" FROM Lab l") + registrationOf(db, QStringLiteral("l.PRNO")) +
           QStringLiteral(" LEFT JOIN Staff s ON s.EID = l.EID") + lines + w.where();
}

} // namespace

ListQuery testDetails(Database& db, const LabCriteria& c)
{
    Conditions w;
    const QString from = invoiceTests(db, c, w);
    // Each test once per registration and day, however many result lines it has. PostgreSQL
    // sorts the numbers as lower-case text, which it compares far faster than CITEXT.
    const QString number = db.engine() == Engine::SQLite
                               ? QStringLiteral("l.PRNO")
                               : QStringLiteral("lower(CAST(l.PRNO AS TEXT))");
    return {QStringLiteral("SELECT l.Dat, l.PRNO AS PRNo, h.PID, t.PName, l.EID, s.EmpName, "
                           "m.Name AS NAME") +
                from +
                QStringLiteral(" GROUP BY l.Dat, %1, m.Name, l.PRNO, h.PID, t.PName, l.EID, "
                               "s.EmpName ORDER BY l.Dat, %1, m.Name")
                    .arg(number),
            w.params};
}

QList<PatientTests> patientTests(Database& db, const LabCriteria& c)
{
    Conditions w;
    const QString from = invoiceTests(db, c, w);
    // One row per test of an invoice, however many result lines it has, in invoice and line
    // order: a registration has one invoice, so its tests come together, in date order.
    QSqlQuery q = db.exec(QStringLiteral("SELECT l.PRNO, h.PID, t.PName, m.Name, l.Dat") + from +
                              QStringLiteral(" GROUP BY l.InvNo, x.SNO, x.Code, l.PRNO, l.Dat, "
                                             "h.PID, t.PName, m.Name ORDER BY l.InvNo, x.SNO"),
                          w.params);
    QList<PatientTests> rows;
    QList<QDate> firstDates;
    while (q.next()) {
        const QString prno = q.value(0).toString();
        if (rows.isEmpty() || rows.last().prno != prno) {
            rows.append({prno, q.value(1).toLongLong(), q.value(2).toString(), {}});
            firstDates.append(q.value(4).toDate());
        }
        QString& tests = rows.last().tests;
        if (tests.size() < 1001)
            tests += QLatin1Char(',') + q.value(3).toString();
    }
    for (PatientTests& r : rows)
        r.tests = r.tests.mid(1, 1000);
    // Registrations in the order of their first test, then by number.
    QList<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (firstDates[a] != firstDates[b])
            return firstDates[a] < firstDates[b];
        return rows[a].prno.compare(rows[b].prno, Qt::CaseInsensitive) < 0;
    });
    QList<PatientTests> sorted;
    for (int i : order)
        sorted.append(rows[i]);
    return sorted;
}

QString labDoctorLine(const LabCriteria& c)
{
    return c.consultant.trimmed().isEmpty()
               ? QStringLiteral(" ")
               : QStringLiteral(" Doctor Name: (") + c.consultant + QLatin1Char(')');
}

QString labPeriodLine(const LabCriteria& c, bool summary)
{
    QString line = c.period ? QStringLiteral(" From: ") + shown(c.period->from) +
                                  QStringLiteral("  To: ") + shown(c.period->to)
                            : QStringLiteral(" ");
    if (summary)
        line += QStringLiteral(" ") +
                (c.tests.isEmpty() ? QString() : QStringLiteral(", (selected tests)"));
    return line;
}

QStringList testChartMonths(Database& db)
{
    return monthsWithRows(db, QStringLiteral("PAccount"), QStringLiteral("Dat"),
                          QStringLiteral("LOC = 3"));
}

QStringList specialChartMonths(Database& db)
{
    return monthsWithRows(db, QStringLiteral("PAccount"), QStringLiteral("Dat"),
                          QStringLiteral("LOC = 7"));
}

QStringList revenueChartMonths(Database& db)
{
    return monthsWithRows(db, QStringLiteral("PAccount"), QStringLiteral("Dat"), QString());
}

QList<int> patientChartYears(Database& db)
{
    QList<int> years;
    for (const QString& m :
         monthsWithRows(db, QStringLiteral("PHistory"), QStringLiteral("RgDate"), QString())) {
        const int y = m.left(4).toInt();
        if (years.isEmpty() || years.last() != y)
            years.append(y);
    }
    return years;
}

Period monthPeriod(const QString& month)
{
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate);
    return {first, first.isValid() ? first.addMonths(1).addDays(-1) : first};
}

namespace {

// Counts per detail of one place's rows in a month, from the per-month totals.
QList<ChartBar> monthCounts(Database& db, const QString& dummy, int loc, const QString& month)
{
    return bars(db, dummy,
                QStringLiteral("SELECT Details, SUM(Nbr) FROM PAccountMonth WHERE LOC = ? AND "
                               "Mon = ? GROUP BY Details HAVING SUM(Nbr) > 0 ORDER BY Details"),
                {loc, monthPeriod(month).from});
}

} // namespace

QList<ChartBar> testChart(Database& db, const QString& month)
{
    return monthCounts(db, QString(), 3, month);
}

QList<ChartBar> specialChart(Database& db, const QString& month)
{
    return monthCounts(db, QStringLiteral("A"), 7, month);
}

QList<ChartBar> patientChart(Database& db, int year)
{
    QList<ChartBar> out{{QStringLiteral("A"), {0.0}}};
    // One indexed count per month of the year.
    for (int m = 1; m <= 12; ++m) {
        const QDate first(year, m, 1);
        const qint64 n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM PHistory WHERE RgDate >= "
                                                  "? AND RgDate <= ?"),
                                   {first, first.addMonths(1).addDays(-1)})
                             .toLongLong();
        if (n > 0)
            out.append({first.toString(QStringLiteral("yyyy-MM")), {double(n)}});
    }
    return out;
}

QList<ChartBar> revenueChart(Database& db, const QString& month)
{
    Conditions w;
    if (!month.isEmpty())
        w.add(QStringLiteral("t.Mon = ?"), {monthPeriod(month).from});
    return bars(db, QString(),
                QStringLiteral("SELECT COALESCE(s.EmpName, ''), SUM(t.Amt) FROM PAccountMonth t "
                               "LEFT JOIN Staff s ON s.EID = t.EID") +
                    w.where() +
                    QStringLiteral(" GROUP BY COALESCE(s.EmpName, '') ORDER BY COALESCE(s.EmpName, "
                                   "'')"),
                w.params);
}

} // namespace wdx::reports
