#pragma once

#include "Clock.h"
#include "Problem.h"
#include "ReportPages.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace wdx {

class Database;
struct Session;

// A session runs from July to June and is named by its years: "2015-16".
QString sessionOf(const QDate& day);
// The sheet's month: the English month name, a dash and the year ("October-2015").
QString attendanceMonth(const QDate& day);
// "Friday" whatever the workstation's language.
QString weekdayName(const QDate& day);

struct Holiday {
    int sno = 0;
    QString name;
    QDate from, to; // both included
    QString session;
};

// Calendar holidays of each session and the weekly holiday (configuration row 23).
class HolidayBook {
public:
    explicit HolidayBook(Database& db) : m_db(db) {}

    QString weeklyHoliday();
    void setWeeklyHoliday(const QString& day);
    // Sessions that have holidays, oldest first; the session of `today` when there are none.
    QStringList sessions(const QDate& today = Clock::today());
    // The sessions "New" offers, newest first, with the session of `today` first when missing.
    QStringList newSessions(const QDate& today = Clock::today());
    // The number a new holiday of the session is proposed: its last number plus one.
    int proposedNumber(const QString& session);
    QList<Holiday> list(const QString& session);
    // A loaded holiday (loaded true) is updated; a new one takes the next number of its session
    // inside the save, so it never overwrites another. The saved number comes back in sno.
    std::optional<Problem> save(Holiday& holiday, bool loaded);
    void remove(const QString& session, int sno);
    // The weekly holiday, or a holiday of the session covering the day.
    bool isHoliday(const QDate& day, const QString& session);

    static QString listSql(); // one parameter: the session

private:
    Database& m_db;
};

struct AttendanceRow {
    int eid = 0;
    QString name, category, designation;
    QString mark; // "P", "A", "L", "S" or empty
};

struct AttendanceDay {
    bool holiday = false;
    bool sheetExists = false;
    QList<AttendanceRow> rows;
};

// The monthly attendance sheet: one row per active employee and month, one mark per day.
class AttendanceSheet {
public:
    explicit AttendanceSheet(Database& db) : m_db(db) {}

    // The day of the month's sheet for the session and category (0: every category). On a
    // working day up to `today`, employees not yet marked are marked present; a holiday and a
    // day still to come are shown as they stand.
    AttendanceDay showDay(const QString& session, int category, const QDate& day,
                          const QDate& today = Clock::today());
    // Adds the missing rows of every active employee for the day's month; rows added.
    int createMonth(const QString& session, const QDate& day);
    bool monthExists(const QString& session, const QDate& day);
    // Writes one mark ("P", "A", "L" or "S") in the day's column; refused on a holiday.
    std::optional<Problem> mark(int eid, const QString& session, const QDate& day,
                                const QString& mark);
    // The month for print, heading "Session : ..." and "Month : ...".
    ReportPages printout(const Session& session, const QString& schSession, int category,
                         const QString& categoryName, const QDate& day);

private:
    Database& m_db;
};

// The holidays list of a session for print.
ReportPages holidaysPrintout(Database& db, const Session& session, const QString& schSession);

} // namespace wdx
