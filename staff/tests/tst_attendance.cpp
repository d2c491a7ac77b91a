/*
 * Checks the staff attendance code against a fresh database per test. It covers session and month
 * naming, the calendar holiday book, and the monthly sheet, where each employee has one row per
 * month with a mark per day in columns D1 to D31. Every test starts with the three doctors saved
 * in init. Most tests then follow the same order: add the month's rows with createMonth, let
 * showDay fill a day, set single marks with mark, and read stored cells back through cell. The
 * last two tests drive the screen through a scripted prompt and build the printouts, optionally
 * saving screenshots and PDFs.
 */
#include "Attendance.h"
#include "AttendanceScreens.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "StaffFixture.h"
#include "StaffService.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// Calendar holidays, the weekly holiday and the monthly attendance sheet.
class TestAttendance : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // A new TestDatabase for every test; the tests that follow rely on the three doctors below
        // being employees 1, 2 and 3 in this order.
        m_tdb = std::make_unique<TestDatabase>();
        addStaffMasters(db());
        StaffService staff(db(), session());
        for (const char* name : {"Sara Malik", "Bilal O'Brien", "Hina Raza"}) {
            StaffRecord r = doctorRecord(QString::fromLatin1(name));
            // save gives an empty optional on success; all three are category 1 doctors, so
            // category 2 has nobody in it.
            QVERIFY(!staff.save(r, true));
        }
    }
    // Dropping the database after each test keeps one test's marks and holidays out of the next.
    void cleanup() { m_tdb.reset(); }

    void sessionAndMonthNames_data();
    void sessionAndMonthNames();
    void holidaysCoverTheirDaysAndNeverOverwrite();
    void weeklyHolidayMarksNobody();
    void workingDayMarksOnlyTheUnmarked();
    void futureDayStaysUnmarked();
    void markGoesToItsDayOnly();
    void day31OfA30DayMonthStaysEmpty();
    void twoWorkstationsCreateTheMonth();
    void screenShowsTheDayAndTakesMarks();
    void printouts();

private:
    Database& db() { return m_tdb->db(); }
    Session& session() { return m_tdb->session(); }
    // Reads column D<day> of one employee's row for a month named like March-2016; a null cell
    // reads as an empty string, which the tests take as unmarked.
    QString cell(int eid, const QString& month, int day)
    {
        return db()
            .scalar(QString("select D%1 from StaffAttendance where EID = ? and Mont = ?").arg(day),
                    {eid, month})
            .toString();
    }
    std::unique_ptr<TestDatabase> m_tdb;
};

void TestAttendance::sessionAndMonthNames_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("weekday");
    // Sessions run July to June: 4 March 2016 lies in 2015-16, 1 July 2016 opens 2016-17 and 30
    // June 2016 still closes 2015-16.
    QTest::newRow("March 2016") << QDate(2016, 3, 4) << "2015-16"
                                << "March-2016"
                                << "Friday";
    QTest::newRow("July 2016") << QDate(2016, 7, 1) << "2016-17"
                               << "July-2016"
                               << "Friday";
    QTest::newRow("June 2016") << QDate(2016, 6, 30) << "2015-16"
                               << "June-2016"
                               << "Thursday";
    // The second half of a session is the last two digits of the next year, so 2099 to 2100 reads
    // 2099-00.
    QTest::newRow("turn of the century") << QDate(2099, 8, 1) << "2099-00"
                                         << "August-2099"
                                         << "Saturday";
}

void TestAttendance::sessionAndMonthNames()
{
    QFETCH(QDate, day);
    // With French as the default locale the session, month and weekday must still come out in
    // English; the default is set back to C so later tests are unaffected.
    QLocale::setDefault(QLocale(QLocale::French));
    QTEST(sessionOf(day), "session");
    QTEST(attendanceMonth(day), "month");
    QTEST(weekdayName(day), "weekday");
    QLocale::setDefault(QLocale::c());
}

void TestAttendance::holidaysCoverTheirDaysAndNeverOverwrite()
{
    HolidayBook book(db());
    // 1 March 2016 belongs to one session only.
    QCOMPARE(book.sessions(QDate(2016, 3, 1)), QStringList{"2015-16"});
    // The blanks around the name are trimmed on save, as the list check below shows.
    Holiday h{0, "  Pakistan Day ", QDate(2016, 3, 23), QDate(2016, 3, 25), "2015-16"};
    QCOMPARE(book.proposedNumber("2015-16"), 1);
    // The second argument tells whether the holiday was loaded; false inserts it and writes its
    // number back into h.sno.
    QVERIFY(!book.save(h, false));
    QCOMPARE(h.sno, 1);
    // Another workstation proposed number 1 too: its holiday gets number 2.
    Holiday other{1, "Labour Day", QDate(2016, 5, 1), QDate(2016, 5, 1), "2015-16"};
    QVERIFY(!book.save(other, false));
    QCOMPARE(other.sno, 2);
    // The stored name is the trimmed one.
    QCOMPARE(book.list("2015-16").first().name, QString("Pakistan Day"));
    // Both ends of 23 to 25 March count as holidays, the 22nd and the 26th do not.
    for (int d = 22; d <= 26; ++d)
        QCOMPARE(book.isHoliday(QDate(2016, 3, d), "2015-16"), d >= 23 && d <= 25);
    // A holiday belongs to its session: the same day under 2016-17 is a working day.
    QVERIFY(!book.isHoliday(QDate(2016, 3, 24), "2016-17"));
    Holiday empty{0, "   ", QDate(2016, 3, 1), QDate(2016, 3, 1), "2015-16"};
    // A name made only of blanks is refused with this message.
    QCOMPARE(book.save(empty, false)->text, QString("Enter a valid Name for this holiday please."));
    // A loaded holiday is updated in place; removing takes only that one.
    other.name = "May Day";
    // true updates the loaded holiday under its number 2 instead of inserting another.
    QVERIFY(!book.save(other, true));
    QCOMPARE(book.list("2015-16").last().name, QString("May Day"));
    // Removes holiday 1 of 2015-16, Pakistan Day, so only May Day is left.
    book.remove("2015-16", 1);
    QCOMPARE(book.list("2015-16").size(), 1);
    db().exec("insert into Sessions (SNID, SchSession) values (1, '2014-15'), (2, '2015-16')");
    // For a day in August 2016 the new session 2016-17 comes first, then the stored sessions
    // newest first.
    QCOMPARE(book.newSessions(QDate(2016, 8, 1)), (QStringList{"2016-17", "2015-16", "2014-15"}));
}

void TestAttendance::weeklyHolidayMarksNobody()
{
    // 4 March 2016 is a Friday, the weekly holiday set here.
    HolidayBook(db()).setWeeklyHoliday("Friday");
    AttendanceSheet sheet(db());
    const QDate friday(2016, 3, 4);
    // createMonth returns the number of rows it added, one per employee.
    QCOMPARE(sheet.createMonth("2015-16", friday), 3);
    // Category 0 lists all three doctors; the last argument is the day taken as today, here later
    // than the day shown.
    const AttendanceDay shown = sheet.showDay("2015-16", 0, friday, QDate(2016, 3, 31));
    QVERIFY(shown.holiday);
    QCOMPARE(shown.rows.size(), 3);
    for (const AttendanceRow& r : shown.rows)
        QVERIFY(r.mark.isEmpty());
    // A mark on the weekly holiday is refused, a Problem comes back, and the cell stays empty.
    QVERIFY(sheet.mark(1, "2015-16", friday, "A"));
    QVERIFY(cell(1, "March-2016", 4).isEmpty());
}

void TestAttendance::workingDayMarksOnlyTheUnmarked()
{
    AttendanceSheet sheet(db());
    const QDate day(2016, 3, 7);
    sheet.createMonth("2015-16", day);
    // An empty result means the mark was taken.
    QVERIFY(!sheet.mark(1, "2015-16", day, "A"));
    // The lower-case l is stored as L, as the list below shows.
    QVERIFY(!sheet.mark(2, "2015-16", day, "l"));
    // showDay fills P into rows still unmarked; the second pass shows it leaves A, L and the
    // earlier P as they are.
    for (int pass = 0; pass < 2; ++pass) {
        const AttendanceDay shown = sheet.showDay("2015-16", 0, day, day);
        QStringList marks;
        for (const AttendanceRow& r : shown.rows)
            marks << r.mark;
        QCOMPARE(marks, (QStringList{"A", "L", "P"}));
    }
    // A category with nobody in it touches nobody else.
    sheet.showDay("2015-16", 2, day.addDays(1), day.addDays(1));
    QVERIFY(cell(3, "March-2016", 8).isEmpty());
}

void TestAttendance::futureDayStaysUnmarked()
{
    AttendanceSheet sheet(db());
    const QDate today(2016, 3, 7);
    sheet.createMonth("2015-16", today);
    // The day shown comes after today, so nothing is filled although the sheet exists and the day
    // is no holiday.
    const AttendanceDay shown = sheet.showDay("2015-16", 0, today.addDays(1), today);
    QVERIFY(!shown.holiday);
    QVERIFY(shown.sheetExists);
    QVERIFY(shown.rows.first().mark.isEmpty());
    // An explicit mark is still accepted for a future day.
    QVERIFY(!sheet.mark(1, "2015-16", today.addDays(1), "S"));
    QCOMPARE(cell(1, "March-2016", 8), QString("S"));
}

void TestAttendance::markGoesToItsDayOnly()
{
    AttendanceSheet sheet(db());
    const QDate day(2016, 3, 12);
    sheet.createMonth("2015-16", day);
    QVERIFY(!sheet.mark(2, "2015-16", day, "S"));
    // X is not an accepted mark: it is refused and the S stays.
    QVERIFY(sheet.mark(2, "2015-16", day, "X"));
    QCOMPARE(cell(2, "March-2016", 12), QString("S"));
    // Only D12 of employee 2 holds the mark; neighbouring days, both ends of the month and
    // employee 1 stay empty.
    for (int d : {1, 2, 11, 13, 31})
        QVERIFY(cell(2, "March-2016", d).isEmpty());
    QVERIFY(cell(1, "March-2016", 12).isEmpty());
}

void TestAttendance::day31OfA30DayMonthStaysEmpty()
{
    AttendanceSheet sheet(db());
    const QDate last(2016, 4, 30);
    sheet.createMonth("2015-16", last);
    // April has 30 days: filling the 30th writes P there, while D31 of the April row stays null
    // rather than empty text.
    sheet.showDay("2015-16", 0, last, last);
    QCOMPARE(cell(1, "April-2016", 30), QString("P"));
    QVERIFY(db().scalar("select D31 from StaffAttendance where EID = 1 and Mont = 'April-2016'")
                .isNull());
}

// Two workstations pressing "Create This Month" together leave one row per employee.
void TestAttendance::twoWorkstationsCreateTheMonth()
{
    int added[2] = {0, 0};
    // runTogether hands each worker its own connection and returns one entry per worker, compared
    // below with two empty strings.
    const QStringList errors = m_tdb->runTogether(2, [&](int i, Database& other) {
        added[i] = AttendanceSheet(other).createMonth("2015-16", QDate(2016, 3, 1));
    });
    QCOMPARE(errors, QStringList(2));
    // However the work is split, the two runs add each of the three employees exactly once.
    QCOMPARE(added[0] + added[1], 3);
    QCOMPARE(db().scalar("select count(*) from StaffAttendance").toInt(), 3);
    // Run again later: an employee who joined meanwhile is added, nobody twice.
    StaffService staff(db(), session());
    StaffRecord r = doctorRecord("Zara Noor");
    QVERIFY(!staff.save(r, true));
    // A later run in the same month adds only the employee saved in between.
    QCOMPARE(AttendanceSheet(db()).createMonth("2015-16", QDate(2016, 3, 20)), 1);
}

void TestAttendance::screenShowsTheDayAndTakesMarks()
{
    // The scripted prompt records every message the screen shows, so no dialog waits for a click.
    ScriptedPrompt prompt;
    Prompt::install(&prompt);
    AttendanceScreen screen(db(), session());
    // The screen runs on the real date, so what is filled depends on whether today is a holiday.
    const QDate today = QDate::currentDate();
    screen.setDate(today);
    QPushButton* create = nullptr;
    for (QPushButton* b : screen.findChildren<QPushButton*>())
        if (b->text() == "Create This Month")
            create = b;
    QVERIFY(create);
    create->click();
    // Once the month is created the button reads Update.
    QCOMPARE(prompt.shown.last().text, QString("Month Updated."));
    QCOMPARE(create->text(), QString("Update"));
    QTableWidget* grid = screen.grid();
    QCOMPARE(grid->rowCount(), 3);
    // A non-empty holiday label means today is a holiday; then nothing is filled and the A mark is
    // not checked.
    const bool holiday = !screen.holidayLabel()->text().isEmpty();
    // Column 3 of the grid holds the day's mark.
    QCOMPARE(grid->item(0, 3)->text(), holiday ? QString() : QString("P"));
    grid->setFocus();
    grid->setCurrentCell(1, 3);
    // X is ignored, while A becomes the mark of the second row, employee 2, and is stored straight
    // away.
    QTest::keyClick(grid, Qt::Key_X);
    QTest::keyClick(grid, Qt::Key_A);
    if (!holiday) {
        QCOMPARE(grid->item(1, 3)->text(), QString("A"));
        QCOMPARE(cell(2, attendanceMonth(today), today.day()), QString("A"));
    }
    // Return moves the current cell to the next row.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentRow(), 2);
    // A screenshot is written only when WARDEX_SCREENSHOTS names a folder, one file per database
    // engine.
    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        screen.resize(1000, 600);
        screen.grab().save(dir + "/attendance-screen-" + engineName(m_tdb->engine()) + ".png");
    }
    // Removing the prompt keeps it away from later tests.
    Prompt::install(nullptr);
}

// The holidays list and the attendance month carry their headings and rows; with
// WARDEX_PDF_DIR set the PDFs are written there to look at.
void TestAttendance::printouts()
{
    HolidayBook book(db());
    Holiday h{0, "Pakistan Day", QDate(2016, 3, 23), QDate(2016, 3, 25), "2015-16"};
    QVERIFY(!book.save(h, false));
    AttendanceSheet sheet(db());
    const QDate day(2016, 3, 31);
    sheet.createMonth("2015-16", day);
    // Showing every day of March with the 31st as today fills P on the working days and leaves the
    // holiday of 23 to 25 March empty.
    for (int d = 1; d <= 31; ++d)
        sheet.showDay("2015-16", 0, QDate(2016, 3, d), day);
    // Employee 2, Bilal O'Brien, gets L on 10 March after the fill.
    sheet.mark(2, "2015-16", QDate(2016, 3, 10), "L");
    const ReportPages holidays = holidaysPrintout(db(), session(), "2015-16");
    // The printout is for category 1, named Medical in its heading, up to 31 March.
    const ReportPages month = sheet.printout(session(), "2015-16", 1, "Medical", day);
    QVERIFY(holidays.count() == 1 && month.count() == 1);
    const QStringList h1 = holidays.pages.first().texts();
    // Each text must match a whole element of the page, so dates are checked in printed form, such
    // as 23 Mar 2016.
    for (const char* t : {"Calendar Holidays", "Session : 2015-16", "Pakistan Day", "23 Mar 2016",
                          "25 Mar 2016", "Total Records:"})
        QVERIFY2(h1.contains(t), t);
    const QStringList m1 = month.pages.first().texts();
    for (const char* t : {"Staff Attendance", "Session : 2015-16, Category : Medical",
                          "Month:", "March-2016", "E.Id", "31", "L", "Bilal O'Brien"})
        QVERIFY2(m1.contains(t), t);
    // PDFs are written only when WARDEX_PDF_DIR is set, one pair per database engine.
    const QString dir = qEnvironmentVariable("WARDEX_PDF_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString engine = engineName(m_tdb->engine());
        SaveReportPdf(holidays, dir + "/holidays-" + engine + ".pdf");
        SaveReportPdf(month, dir + "/attendance-" + engine + ".pdf");
    }
}

WARDEX_TEST_MAIN(TestAttendance)
#include "tst_attendance.moc"
