/*
 * Backs the staff holiday calendar and the monthly attendance sheet with SQL on the Holidays,
 * Sessions, Info and StaffAttendance tables. HolidayBook decides whether a day is off by combining
 * the weekly holiday from Info with date ranges stored per session. AttendanceSheet consults it
 * before auto-marking a day or accepting a mark. The sheet keeps one row per employee, session and
 * month, with one column per day; dayColumn and attendanceMonth pick the cell from a date. Both
 * classes build printouts by loading a named report and filling it from a query.
 */
#include "Attendance.h"

#include "Database.h"
#include "NumberedInsert.h"
#include "Report.h"
#include "ReportData.h"
#include "ReportOutput.h"
#include "Session.h"

#include <QLocale>
#include <QSqlQuery>

namespace wdx {

namespace {

// The day's column of the sheet: D1 to D31, from the date only.
QString dayColumn(const QDate& day)
{
    return QStringLiteral("D%1").arg(day.day());
}

// Callers must append the category to their parameters exactly when this adds the placeholder, and
// after the others, since it always comes last in the WHERE clause.
QString categoryCondition(int category)
{
    return category > 0 ? QStringLiteral(" AND CID = ?") : QString();
}

} // namespace

QString sessionOf(const QDate& day)
{
    // January to June belong to the session begun the previous year, so 3 March 2016 gives first
    // 2015 and "2015-16". The second year keeps two digits, so 1999 gives "1999-00".
    const int first = day.month() > 6 ? day.year() : day.year() - 1;
    return QStringLiteral("%1-%2").arg(first).arg((first + 1) % 100, 2, 10, QLatin1Char('0'));
}

QString attendanceMonth(const QDate& day)
{
    // The C locale keeps month names in English whatever the system language, so stored Mont
    // values are the same on every workstation.
    return QLocale::c().toString(day, QStringLiteral("MMMM-yyyy"));
}

QString weekdayName(const QDate& day)
{
    // Also C locale, so isHoliday compares English names with the stored weekly holiday.
    return QLocale::c().toString(day, QStringLiteral("dddd"));
}

// ---- holidays --------------------------------------------------------------------------------

QString HolidayBook::weeklyHoliday()
{
    // Trimmed so padding in the stored value does not defeat the case-insensitive comparison in
    // isHoliday.
    return m_db.scalar(QStringLiteral("SELECT Valu FROM Info WHERE SNO = 23")).toString().trimmed();
}

void HolidayBook::setWeeklyHoliday(const QString& day)
{
    m_db.exec(QStringLiteral("UPDATE Info SET Valu = ? WHERE SNO = 23"), {day});
}

QStringList HolidayBook::sessions(const QDate& today)
{
    QStringList out;
    // Sessions come in the order of their lowest holiday number, ties broken by name, not in
    // calendar order.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT SchSession FROM Holidays GROUP BY SchSession"
                                           " ORDER BY MIN(SNO), SchSession"));
    while (q.next())
        out << q.value(0).toString();
    // With no holidays at all the list still holds today's session, so it is never empty.
    if (out.isEmpty())
        out << sessionOf(today);
    return out;
}

QStringList HolidayBook::newSessions(const QDate& today)
{
    QStringList out;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT SchSession FROM Sessions ORDER BY SNID DESC"));
    while (q.next())
        out << q.value(0).toString();
    // Today's session is added at the front only when the Sessions table lacks it, so it never
    // appears twice.
    if (!out.contains(sessionOf(today)))
        out.prepend(sessionOf(today));
    return out;
}

int HolidayBook::proposedNumber(const QString& session)
{
    // COALESCE numbers the first holiday of an empty session 1; otherwise a highest SNO of 7
    // proposes 8. Numbers count separately per session.
    return m_db.scalar(QStringLiteral("SELECT COALESCE(MAX(SNO), 0) FROM Holidays"
                                      " WHERE SchSession = ?"),
                       {session})
               .toInt() +
           1;
}

QString HolidayBook::listSql()
{
    // The aliases name the result columns; list() reads the result by position, so the column
    // order here matters.
    return QStringLiteral("SELECT SNO, HolidayName AS Name, DatF AS DateFrom, DatT AS DateTo,"
                          " SchSession FROM Holidays WHERE SchSession = ? ORDER BY SNO");
}

QList<Holiday> HolidayBook::list(const QString& session)
{
    QList<Holiday> out;
    QSqlQuery q = m_db.exec(listSql(), {session});
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toDate(),
                    q.value(3).toDate(), q.value(4).toString()});
    return out;
}

std::optional<Problem> HolidayBook::save(Holiday& h, bool loaded)
{
    // The name is trimmed in place, so the caller's Holiday carries the trimmed name after the
    // call, even when validation refuses it.
    h.name = h.name.trimmed();
    if (h.name.isEmpty())
        return Problem::critical(QStringLiteral("Enter a valid Name for this holiday please."),
                                 QStringLiteral("Name"), QStringLiteral("txtName"));
    // Both branches run inside this transaction, and the commit is reached only after the update
    // or the insert returns.
    Transaction tx(m_db);
    if (loaded) {
        // The update matches by session and number, so a row changes only if the holiday's session
        // is still the one it was loaded with.
        m_db.exec(QStringLiteral("UPDATE Holidays SET HolidayName = ?, DatF = ?, DatT = ?"
                                 " WHERE SchSession = ? AND SNO = ?"),
                  {h.name, h.from, h.to, h.session, h.sno});
    } else {
        // The condition and parameter passed last limit the numbering to h.session. The insert
        // receives the number chosen, and the returned number is written back into h.sno.
        h.sno = int(insertWithNextNumber(
            m_db, QStringLiteral("Holidays"), QStringLiteral("SNO"),
            [&](qint64 sno) {
                m_db.exec(QStringLiteral("INSERT INTO Holidays (SNO, HolidayName, DatF, DatT,"
                                         " SchSession) VALUES (?, ?, ?, ?, ?)"),
                          {sno, h.name, h.from, h.to, h.session});
            },
            QStringLiteral("SchSession = ?"), {h.session}));
    }
    tx.commit();
    return std::nullopt;
}

void HolidayBook::remove(const QString& session, int sno)
{
    m_db.exec(QStringLiteral("DELETE FROM Holidays WHERE SchSession = ? AND SNO = ?"),
              {session, sno});
}

bool HolidayBook::isHoliday(const QDate& day, const QString& session)
{
    // The weekly holiday is checked first and needs no session or query of Holidays; only then are
    // the session's date ranges searched.
    if (weekdayName(day).compare(weeklyHoliday(), Qt::CaseInsensitive) == 0)
        return true;
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Holidays"
                                      " WHERE ? >= DatF AND ? <= DatT AND SchSession = ?"),
                       {day, day, session})
               .toInt() > 0;
}

ReportPages holidaysPrintout(Database& db, const Session& session, const QString& schSession)
{
    Report report = Report::load(QStringLiteral("rptHolidays"));
    report.setCaption(QStringLiteral("lblSession"), QStringLiteral("Session : ") + schSession);
    // The printout's query repeats listSql's filter and order, without its column aliases.
    const ReportData data = ReportData::fromSql(
        db,
        QStringLiteral("SELECT SNO, HolidayName, DatF, DatT, SchSession FROM Holidays"
                       " WHERE SchSession = ? ORDER BY SNO"),
        {schSession});
    return PrepareReport(report, data, true, true, session);
}

// ---- the sheet -------------------------------------------------------------------------------

AttendanceDay AttendanceSheet::showDay(const QString& session, int category, const QDate& day,
                                       const QDate& today)
{
    AttendanceDay out;
    HolidayBook book(m_db);
    // The holiday flag is computed before the session check. With an empty session the weekly
    // holiday still shows, but no rows are read and sheetExists stays false.
    out.holiday = book.isHoliday(day, session);
    if (session.isEmpty())
        return out;
    const QString month = attendanceMonth(day);
    const QString column = dayColumn(day);
    // Parameter order follows the placeholders: session, month, then the category only when
    // categoryCondition adds its placeholder.
    QVariantList params{session, month};
    if (category > 0)
        params << category;
    // Viewing writes: on a working day up to today, every blank cell of the day becomes P, and
    // cells already holding a mark keep it. %1 is used twice, so the same column is set and tested
    // for NULL. Example: viewing 5 October 2015 on 10 October fills blank D5 cells of
    // "October-2015", while viewing 12 October changes nothing.
    if (!out.holiday && day <= today)
        m_db.exec(QStringLiteral("UPDATE StaffAttendance SET %1 = 'P'"
                                 " WHERE SchSession = ? AND Mont = ?%2 AND %1 IS NULL")
                      .arg(column, categoryCondition(category)),
                  params);
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT EID, Name, CategName, Desig, %1"
                                           " FROM StaffAttendance"
                                           " WHERE SchSession = ? AND Mont = ?%2 ORDER BY EID")
                                .arg(column, categoryCondition(category)),
                            params);
    while (q.next())
        out.rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString()});
    // Checked after the update; it reports any row for the session and month, whatever the
    // category filter.
    out.sheetExists = monthExists(session, day);
    return out;
}

bool AttendanceSheet::monthExists(const QString& session, const QDate& day)
{
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM StaffAttendance"
                                      " WHERE SchSession = ? AND Mont = ?"),
                       {session, attendanceMonth(day)})
               .toInt() > 0;
}

int AttendanceSheet::createMonth(const QString& session, const QDate& day)
{
    const QString month = attendanceMonth(day);
    Transaction tx(m_db);
    // Only rows still missing under the sheet's key: two workstations creating the month at
    // once leave one row per employee.
    QSqlQuery q =
        m_db.exec(QStringLiteral("INSERT INTO StaffAttendance (EID, CID, Name, CategName, Desig,"
                                 " SchSession, Mont)"
                                 " SELECT s.EID, s.CID, s.EmpName, s.CategName, s.Designation, ?, ?"
                                 " FROM QStaff2 s WHERE s.Act = 1 AND NOT EXISTS (SELECT 1 FROM"
                                 " StaffAttendance a WHERE a.EID = s.EID AND a.SchSession = ?"
                                 " AND a.Mont = ?) ON CONFLICT (EID, SchSession, Mont) DO NOTHING"),
                  {session, month, session, month});
    // The statement's affected-row count is what the caller gets, 0 when no active employee was
    // missing.
    const int added = q.numRowsAffected();
    tx.commit();
    return added;
}

std::optional<Problem> AttendanceSheet::mark(int eid, const QString& session, const QDate& day,
                                             const QString& mark)
{
    static const QStringList marks{QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("L"),
                                   QStringLiteral("S")};
    // Input is trimmed and upper-cased, so " p" is accepted as P. Anything outside the four
    // letters is refused before the database is touched.
    const QString m = mark.trimmed().toUpper();
    if (!marks.contains(m))
        return Problem::critical(QStringLiteral("Only P, A, L or S can be entered."),
                                 QStringLiteral("Attendance"));
    // This is the same holiday test as showDay, so a day shown as a holiday cannot be marked here
    // either.
    if (HolidayBook(m_db).isHoliday(day, session))
        return Problem::critical(QStringLiteral("This day is a holiday."),
                                 QStringLiteral("Attendance"));
    // Only this employee's row for the session and month changes. If that row does not exist,
    // nothing is written and no Problem is returned.
    m_db.exec(QStringLiteral("UPDATE StaffAttendance SET %1 = ?"
                             " WHERE EID = ? AND SchSession = ? AND Mont = ?")
                  .arg(dayColumn(day)),
              {m, eid, session, attendanceMonth(day)});
    return std::nullopt;
}

ReportPages AttendanceSheet::printout(const Session& session, const QString& schSession,
                                      int category, const QString& categoryName, const QDate& day)
{
    QStringList days;
    // All 31 day columns are selected for every month, including columns that no date of a shorter
    // month ever writes to.
    for (int d = 1; d <= 31; ++d)
        days << QStringLiteral("D%1").arg(d);
    // Unlike showDay, the month comes before the session here, matching this query's placeholders.
    QVariantList params{attendanceMonth(day), schSession};
    if (category > 0)
        params << category;
    const ReportData data =
        ReportData::fromSql(m_db,
                            QStringLiteral("SELECT EID, Name, %1 FROM StaffAttendance"
                                           " WHERE Mont = ? AND SchSession = ?%2 ORDER BY EID")
                                .arg(days.join(QStringLiteral(", ")), categoryCondition(category)),
                            params);
    Report report = Report::load(QStringLiteral("rptAttendance"));
    QString heading = QStringLiteral("Session : ") + schSession;
    // The category name appears in the heading only for a filtered printout; category 0 prints
    // every category under the session heading alone.
    if (category > 0)
        heading += QStringLiteral(", Category : ") + categoryName;
    report.setCaption(QStringLiteral("lblSession"), heading);
    report.setCaption(QStringLiteral("lblMonth"), attendanceMonth(day));
    return PrepareReport(report, data, true, true, session);
}

} // namespace wdx
