// The report services: each tab's criteria as bound conditions, the consultant summary built in
// memory, the lab summary's percentages, "Patient + Test" and the charts' dummy first category.

#include "AccountMonthTotals.h"
#include "ReportServices.h"
#include "ReportsFixture.h"
#include "Routines.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace wdx;
using namespace wdx::reports;
using namespace wdx::test;

namespace {

// Runs the query with its bound parameters and returns column col of every row, in the query's
// order.
QList<QVariant> column(Database& db, const ListQuery& q, int col = 0)
{
    QList<QVariant> out;
    QSqlQuery r = db.exec(q.sql, q.params);
    while (r.next())
        out.append(r.value(col));
    return out;
}

// The same column as strings; the tests read names from column 1.
QStringList names(Database& db, const ListQuery& q, int col)
{
    QStringList out;
    for (const QVariant& v : column(db, q, col))
        out.append(v.toString());
    return out;
}

// The list-entry text that the criteria take for a chosen id and name.
QString entry(qint64 id, const QString& name)
{
    return ListEntryText(id, name);
}

} // namespace

class TestReports : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the category and type entries chosen (empty for any), a StaffStatus, the
    // names expected in column 1, and the criteria's second line, which is empty when the status
    // is All.
    void employees_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("secondLine");
        QTest::newRow("on job") << ""
                                << "" << int(StaffStatus::OnJob)
                                << QStringList{"Dr. Amna", "Dr. Bilal", "Nadia"}
                                << ", Status : Working";
        QTest::newRow("left") << ""
                              << "" << int(StaffStatus::Left) << QStringList{"Kashif"}
                              << ", Status : Left";
        QTest::newRow("all, medical") << entry(1, "Medical") << "" << int(StaffStatus::All)
                                      << QStringList{"Dr. Amna", "Dr. Bilal", "Nadia"} << "";
        QTest::newRow("nurses") << entry(1, "Medical") << entry(2, "Nurses")
                                << int(StaffStatus::All) << QStringList{"Nadia"} << "";
    }

    // The grid and the printed report must list the same people for the same criteria; the first
    // criteria line is checked only where a type is chosen.
    void employees()
    {
        QFETCH(QString, category);
        QFETCH(QString, type);
        QFETCH(int, status);
        QFETCH(QStringList, expected);
        QFETCH(QString, secondLine);
        TestDatabase t;
        ReportsFixture f(t.db());
        StaffCriteria c{category, type, {}, StaffStatus(status)};
        QCOMPARE(names(t.db(), staffGrid(c), 1), expected);
        QCOMPARE(names(t.db(), staffReport(c), 1), expected);
        QCOMPARE(staffCriteriaLines(c).at(1), secondLine);
        if (!type.isEmpty())
            QCOMPARE(staffCriteriaLines(c).at(0),
                     QStringLiteral(" Category :1      Medical, Type: 2      Nurses"));
        // The types of category 1 do not depend on the criteria.
        QCOMPARE(names(t.db(), typesList(1), 1), (QStringList{"Doctors", "Nurses"}));
    }

    // Each row names a consultant ("amna" picks the first one) and a name piece, with the names
    // expected from the period set up in patients.
    void patients_data()
    {
        QTest::addColumn<QString>("consultant");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("everyone in the dates, with or without a consultant")
            << ""
            << "" << QStringList{"Ayesha Khan", "Omar O'Brien", "Zara Malik"};
        QTest::newRow("one consultant") << "amna"
                                        << "" << QStringList{"Ayesha Khan"};
        QTest::newRow("a name with a quote") << ""
                                             << "o'br" << QStringList{"Omar O'Brien"};
        QTest::newRow("a piece in any case") << ""
                                             << "MALIK" << QStringList{"Zara Malik"};
        QTest::newRow("an underscore is any letter") << ""
                                                     << "Z_ra" << QStringList{"Zara Malik"};
    }

    void patients()
    {
        QFETCH(QString, consultant);
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        TestDatabase t;
        ReportsFixture f(t.db());
        // Registrations on the last day of January and of February: the range binds dates, so
        // a day-first or a month-first workstation reads the same days.
        const QDate from(2026, 1, 31), to(2026, 2, 28);
        f.registration(f.patient("Ayesha Khan", "Female"), from, f.drAmna);
        f.registration(f.patient("Omar O'Brien", "Male"), to, 0);
        f.registration(f.patient("Zara Malik", "Female"), to, f.drBilal);
        // Registered the day after to, so this patient must never appear.
        f.registration(f.patient("Too Late", "Male"), to.addDays(1), f.drAmna);
        // Grid, report and count must agree under each of the two default locales.
        for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                      QLocale(QLocale::English, QLocale::UnitedKingdom)}) {
            QLocale::setDefault(locale);
            PatientCriteria c{consultant == "amna" ? entry(f.drAmna, "Dr. Amna") : QString(), from,
                              to, name};
            QCOMPARE(names(t.db(), patientGrid(t.db(), c), 1), expected);
            QCOMPARE(names(t.db(), patientReport(t.db(), c), 1), expected);
            QCOMPARE(patientCount(t.db(), c), qint64(expected.size()));
        }
        // The locale goes back to C before the criteria lines are made; they show dates as
        // dd-MMM-yyyy and the name piece trimmed.
        QLocale::setDefault(QLocale::c());
        const QStringList lines = patientCriteriaLines({{}, from, to, QStringLiteral(" o'br ")});
        QCOMPARE(lines.at(0), QStringLiteral("From Date : 31-Jan-2026 To Date : 28-Feb-2026"));
        QCOMPARE(lines.at(1), QStringLiteral("      Name Like : o'br"));
    }

    // The piece is looked for in the registrations' search table: quotes, the engines' escape
    // characters and wildcards as typed, and a patient's name as it is now.
    void patientNamePiece_data()
    {
        // Near misses are registered too: "Saab" and "SanaBibi" would match "ab!" and "a\b" if !
        // or a backslash worked as an escape, so each piece must find only its one name.
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a quote") << "o'b" << QStringList{"Omar O'Brien"};
        QTest::newRow("a double quote") << "\"ta" << QStringList{"Ali \"Tall\" Khan"};
        QTest::newRow("a backslash is itself") << "a\\b" << QStringList{"Sana\\Bibi"};
        QTest::newRow("an exclamation mark is itself") << "ab!" << QStringList{"Saab!"};
        // A percent sign stays a wildcard: "o%bri" spans the apostrophe.
        QTest::newRow("a percent sign is any text") << "o%bri" << QStringList{"Omar O'Brien"};
        QTest::newRow("the name as it is now") << "renamed" << QStringList{"Zara Renamed"};
        // The old name is gone from Patients, so nothing is found.
        QTest::newRow("not the name it had") << "old name" << QStringList{};
    }

    void patientNamePiece()
    {
        QFETCH(QString, piece);
        QFETCH(QStringList, expected);
        TestDatabase t;
        ReportsFixture f(t.db());
        const QDate day(2026, 3, 2);
        for (const char* name :
             {"Omar O'Brien", "Ali \"Tall\" Khan", "Sana\\Bibi", "Saab!", "Saab", "SanaBibi"})
            f.registration(f.patient(QString::fromUtf8(name), "Male"), day, f.drAmna);
        const qint64 renamed = f.patient("Zara Old Name", "Female");
        f.registration(renamed, day, 0);
        // Renamed after registering, so the search must follow Patients.PName as it is now.
        t.db().exec("UPDATE Patients SET PName = 'Zara Renamed' WHERE PID = ?", {renamed});
        // Registered the day before: outside the days asked for.
        f.registration(f.patient("Omar O'Brien", "Male"), day.addDays(-1), f.drAmna);
        // A one-day period keeps the day-before duplicate out, so each list holds at most one
        // match.
        const PatientCriteria c{{}, day, day, piece};
        QCOMPARE(names(t.db(), patientGrid(t.db(), c), 1), expected);
        QCOMPARE(names(t.db(), patientReport(t.db(), c), 1), expected);
        QCOMPARE(patientCount(t.db(), c), qint64(expected.size()));
    }

    void patientGridPages()
    {
        TestDatabase t;
        ReportsFixture f(t.db());
        const QDate day(2026, 3, 1);
        for (int i = 0; i < 5; ++i)
            f.registration(f.patient(QStringLiteral("P%1").arg(i), "Male"), day, f.drAmna);
        PatientCriteria c{{}, day, day, {}};
        // The third argument is the page size.
        const ListQuery first = patientGrid(t.db(), c, 3);
        QCOMPARE(names(t.db(), first, 1), (QStringList{"P0", "P1", "P2"}));
        // Column 8 of the last row is passed back as the key after which the next page starts,
        // giving the remaining two.
        const qint64 last = column(t.db(), first, 8).last().toLongLong();
        QCOMPARE(names(t.db(), patientGrid(t.db(), c, 3, last), 1), (QStringList{"P3", "P4"}));
    }

    // More rows than the old byte counter allowed, zero amounts dropped, groups in heading
    // order with their rows as counted.
    void consultantSummary()
    {
        TestDatabase t;
        ReportsFixture f(t.db());
        const QDate day(2026, 4, 10);
        const QString pr = f.registration(f.patient("Sana", "Female"), day, f.drAmna);
        const QString other = f.registration(f.patient("Ali", "Male"), day, f.drBilal);
        // Both fees share LOC 4, ACTNo 113 and Details, so they fold into one row with count 2 and
        // 1200.
        f.account(pr, day, 4, 113, "Doctor Fee", 500, f.drAmna);
        f.account(other, day, 4, 113, "Doctor Fee", 700, f.drBilal);
        f.account(pr, day, 1, 119, "OPD", 100, f.drAmna);
        f.account(pr, day, 7, 124, "Ultrasound", 1500, f.drAmna);
        f.account(pr, day, 7, 123, "Chest X-Ray", 900, f.drAmna);
        // LOC 7 with ACTNo 126 must not appear; 124 and 123 come out under Special Diagnostics and
        // X-Ray.
        f.account(pr, day, 7, 126, "Not a diagnostic", 900, f.drAmna);
        // 300 lab rows of 10, except Test 007 at zero, which is dropped: 299 rows worth 2990.
        for (int i = 0; i < 300; ++i)
            f.account(pr, day, 3, 120, QStringLiteral("Test %1").arg(i, 3, 10, QLatin1Char('0')),
                      i == 7 ? 0 : 10, f.drAmna);

        SummaryCriteria all;
        const QList<SummaryRow> rows = reports::consultantSummary(t.db(), all);
        QCOMPARE(rows.size(), 1 + 299 + 1 + 1 + 1); // both fees on one row
        QStringList headings;
        for (const SummaryRow& r : rows)
            if (headings.isEmpty() || headings.last() != r.heading)
                headings.append(r.heading);
        QCOMPARE(headings,
                 (QStringList{"Fee", "Lab Tests", "OPD", "Special Diagnostics", "X-Ray"}));
        // Fee comes first; lab tests follow in Details order, so index 8 skips straight to Test
        // 008.
        QCOMPARE(rows[0].count, 2);
        QCOMPARE(rows[0].amount, 1200.0);
        QCOMPARE(rows[1].details, QStringLiteral("Test 000"));
        QCOMPARE(rows[7].details, QStringLiteral("Test 006"));
        QCOMPARE(rows[8].details, QStringLiteral("Test 008")); // 007 came to nothing
        double total = 0;
        for (const SummaryRow& r : rows)
            total += r.amount;
        QCOMPARE(total, 1200.0 + 2990.0 + 100.0 + 1500.0 + 900.0);

        // Only the second consultant on one day: his fee alone, 700, from one registration.
        SummaryCriteria bilal{SummaryKind::All, entry(f.drBilal, "Dr. Bilal"), Period{day, day}};
        const QList<SummaryRow> his = reports::consultantSummary(t.db(), bilal);
        QCOMPARE(his.size(), 1);
        QCOMPARE(his[0].amount, 700.0);
        const SummaryHeading h = summaryHeading(t.db(), bilal);
        QCOMPARE(h.registrations, QStringLiteral("1"));
        QCOMPARE(h.consultant, QStringLiteral("Consultant : Dr. Bilal (Consultant)"));
        QCOMPARE(h.period, QStringLiteral("From : 10-Apr-2026  To : 10-Apr-2026"));
        // Without a period, the heading reads Start to End.
        QCOMPARE(summaryHeading(t.db(), all).period, QStringLiteral("From : Start to End "));

        // The LabTests kind keeps only rows under Lab Tests.
        SummaryCriteria lab{SummaryKind::LabTests, {}, {}};
        for (const SummaryRow& r : reports::consultantSummary(t.db(), lab))
            QCOMPARE(r.heading, QStringLiteral("Lab Tests"));

        // One user on two workstations at once: each gets exactly its own summary.
        const QStringList errors = t.runTogether(2, [&](int i, Database& db) {
            for (int n = 0; n < 5; ++n) {
                const auto mine = reports::consultantSummary(db, i == 0 ? all : bilal);
                if (mine.size() != (i == 0 ? rows.size() : 1))
                    throw DbError(QStringLiteral("mixed summaries"));
            }
        });
        QCOMPARE(errors, (QStringList{QString(), QString()}));
    }

    // A period cut inside months: the whole months come from the monthly totals, the days at
    // either end from the rows; either way the sums are those of the rows in the period.
    void summaryOverPeriods_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<double>("amount");
        // Lab rows of 10 on 31 Jan, 1 Feb, 14 Mar, 15 Mar, 30 Apr, 1 May, 10 May, 11 May.
        QTest::newRow("whole months") << QDate(2026, 2, 1) << QDate(2026, 4, 30) << 4LL << 40.0;
        QTest::newRow("cut at both ends")
            << QDate(2026, 1, 31) << QDate(2026, 5, 10) << 7LL << 70.0;
        QTest::newRow("inside one month")
            << QDate(2026, 3, 15) << QDate(2026, 3, 20) << 1LL << 10.0;
        // From a month start to mid-month leaves out the first two rows and the last one: 5 rows.
        QTest::newRow("month start to mid month")
            << QDate(2026, 3, 1) << QDate(2026, 5, 10) << 5LL << 50.0;
        // From mid-month to a month end leaves out the first three rows: 5 rows.
        QTest::newRow("mid month to month end")
            << QDate(2026, 3, 15) << QDate(2026, 5, 31) << 5LL << 50.0;
        // An empty period gives no row at all.
        QTest::newRow("nothing") << QDate(2026, 6, 1) << QDate(2026, 6, 30) << 0LL << 0.0;
    }

    void summaryOverPeriods()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(qint64, count);
        QFETCH(double, amount);
        TestDatabase t;
        ReportsFixture f(t.db());
        const QString pr = f.registration(f.patient("Sana", "Female"), {2026, 1, 31}, f.drAmna);
        for (const QDate& d :
             {QDate(2026, 1, 31), QDate(2026, 2, 1), QDate(2026, 3, 14), QDate(2026, 3, 15),
              QDate(2026, 4, 30), QDate(2026, 5, 1), QDate(2026, 5, 10), QDate(2026, 5, 11)}) {
            f.account(pr, d, 3, 120, "Blood Count", 10, f.drAmna);
            // The 1000 rows of the other consultant must stay out of both count and amount.
            f.account(pr, d, 3, 120, "Blood Count", 1000, f.drBilal); // another consultant
        }
        const SummaryCriteria c{SummaryKind::LabTests, entry(f.drAmna, "Dr. Amna"),
                                Period{from, to}};
        const QList<SummaryRow> rows = reports::consultantSummary(t.db(), c);
        // One row when anything falls in the period, none otherwise.
        QCOMPARE(rows.size(), count ? 1 : 0);
        if (count) {
            QCOMPARE(rows[0].count, count);
            QCOMPARE(rows[0].amount, amount);
        }
    }

    // The per-month totals stay those of the rows after inserts, updates of every column they
    // key or sum, deletes and a registration's cascade.
    void monthTotalsFollowTheRows()
    {
        TestDatabase t;
        Database& db = t.db();
        ReportsFixture f(db);
        // Every PAccountMonth row as one text, amounts to two decimals so that float noise does
        // not make equal totals differ.
        auto snapshot = [&] {
            QStringList out;
            QSqlQuery q = db.exec("SELECT Mon, LOC, ACTNo, Details, EID, Nbr, Amt, PosNbr, PosAmt "
                                  "FROM PAccountMonth ORDER BY Mon, LOC, ACTNo, Details, EID");
            while (q.next())
                out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                           .arg(q.value(0).toDate().toString(Qt::ISODate), q.value(1).toString(),
                                q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                                q.value(5).toString(),
                                QString::number(q.value(6).toDouble(), 'f', 2),
                                q.value(7).toString(),
                                QString::number(q.value(8).toDouble(), 'f', 2));
            return out;
        };
        // Compares the totals the database keeps with those rebuildAccountMonthTotals computes
        // from the rows, and warns with both lists on a mismatch; the rebuilt totals stay in place
        // for the next step.
        auto sameAsRebuilt = [&](const char* step) {
            const QStringList kept = snapshot();
            rebuildAccountMonthTotals(db);
            if (kept != snapshot())
                qWarning() << step << kept << snapshot();
            return kept == snapshot();
        };
        const QString a = f.registration(f.patient("Sana", "Female"), {2026, 1, 5}, f.drAmna);
        const QString b = f.registration(f.patient("Ali", "Male"), {2026, 2, 5}, f.drBilal);
        // Twelve rows over three months, alternating registrations, with Details null every fourth
        // row, EID 0 every fifth, a zero amount at i == 5 and negative amounts for i 0 and 1 (-20
        // and -9.75).
        for (int i = 0; i < 12; ++i)
            f.account(i % 2 ? a : b, QDate(2026, 1 + i % 3, 1 + i * 2), i % 3 ? 3 : 4,
                      i % 3 ? 120 : 113, i % 4 ? QStringLiteral("Blood Count") : QString(),
                      i == 5 ? 0 : 10.25 * i - 20, i % 5 ? f.drAmna : 0);
        // A row written directly, giving only LOC, PRNO, ACTNo and AmtRec.
        db.exec("INSERT INTO PAccount (LOC, PRNO, ACTNo, AmtRec) VALUES (7, ?, 124, 99)", {a});
        QVERIFY(sameAsRebuilt("inserts"));
        QVERIFY(snapshot().size() > 5);

        // Each update changes a keyed or summed column: the date, which moves rows between months,
        // the amount, Details with EID, and LOC with ACTNo.
        db.exec("UPDATE PAccount SET Dat = ? WHERE Dat < ?",
                {QDate(2026, 5, 31), QDate(2026, 1, 8)});
        db.exec("UPDATE PAccount SET AmtRec = AmtRec + 7.5 WHERE LOC = 3");
        db.exec("UPDATE PAccount SET Details = 'Liver Function', EID = ? WHERE ACTNo = 113",
                {f.drBilal});
        db.exec("UPDATE PAccount SET LOC = 7, ACTNo = 123 WHERE Details IS NULL");
        QVERIFY(sameAsRebuilt("updates"));

        db.exec("DELETE FROM PAccount WHERE AmtRec < 10");
        // Deleting a registration removes its account rows through the cascade, and the totals
        // must follow.
        db.exec("DELETE FROM PHistory WHERE PRNO = ?", {b});
        QVERIFY(sameAsRebuilt("deletes"));
        db.exec("DELETE FROM PAccount");
        // Once every row is gone, no totals row is left, not even at zero.
        QCOMPARE(snapshot(), QStringList());
    }

    void labSummaryAndChart()
    {
        TestDatabase t;
        ReportsFixture f(t.db());
        const QDate day(2026, 5, 5);
        const QString a = f.registration(f.patient("Ayesha", "Female"), day, f.drAmna);
        const QString b = f.registration(f.patient("Omar", "Male"), day, f.drAmna);
        const QString c = f.registration(f.patient("Hamid", "Male"), day, f.drBilal);
        // The fourth patient has no sex recorded.
        const QString u = f.registration(f.patient("Unknown", ""), day, f.drBilal);
        f.labOrder(a, day, f.drAmna, {"CBC"});
        f.labOrder(b, day, f.drAmna, {"CBC"});
        f.labOrder(c, day, f.drBilal, {"CBC", "LFT"});
        f.labOrder(u, day, f.drBilal, {"HBA1C"});

        LabCriteria all;
        const QList<TestSummaryRow> rows = testSummary(t.db(), all);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].name, QStringLiteral("Blood Count"));
        // CBC was ordered for two male patients and one female: 2 of 3 shows as 67% and 1 of 3 as
        // 33%.
        QCOMPARE(rows[0].male, 2);
        QCOMPARE(rows[0].female, 1);
        QCOMPARE(rows[0].malePercent, QStringLiteral("67%"));
        QCOMPARE(rows[0].femalePercent, QStringLiteral("33%"));
        QCOMPARE(rows[1].name, QStringLiteral("Glycated Haemoglobin")); // nobody's sex known
        QCOMPARE(rows[1].malePercent, QString());
        QCOMPARE(rows[1].femalePercent, QString());
        // Serials number the rows from 1.
        QCOMPARE(rows[2].serial, 3);

        // The chart starts with a category "A" of zeros, then has one bar per test: 4 in all, the
        // second holding CBC's male and female counts.
        const QList<ChartBar> chart = labChart(t.db(), all);
        QCOMPARE(chart.first().category, QStringLiteral("A"));
        QCOMPARE(chart.first().values, (QList<double>{0, 0}));
        QCOMPARE(chart.size(), 4);
        QCOMPARE(chart[1].values, (QList<double>{2, 1}));

        // The code is what comes before "   (", however long.
        LabCriteria chosen{entry(f.drBilal, "Dr. Bilal"),
                           Period{day, day},
                           {testEntry("HBA1C", "Glycated Haemoglobin"), testEntry("LFT", "x")}};
        QCOMPARE(testCode(chosen.tests[0]), QStringLiteral("HBA1C"));
        // Only the two tests chosen, for the second consultant on that day.
        const QList<TestSummaryRow> picked = testSummary(t.db(), chosen);
        QCOMPARE(picked.size(), 2);
        QCOMPARE(picked[0].code, QStringLiteral("HBA1C"));
        // Passing true adds the selected-tests note to the period line.
        QCOMPARE(labPeriodLine(chosen, true),
                 QStringLiteral(" From: 05-May-2026  To: 05-May-2026 , (selected tests)"));
        // With no consultant chosen, the doctor line is a single space.
        QCOMPARE(labDoctorLine(all), QStringLiteral(" "));
        // "Detailed Report" ignores the tests chosen.
        QCOMPARE(column(t.db(), testDetails(t.db(), chosen)).size(), 3);
    }

    void patientAndTests()
    {
        TestDatabase t;
        ReportsFixture f(t.db());
        const QString pr = f.registration(f.patient("Sana", "Female"), QDate(2026, 6, 1), 0);
        // A second invoice of the same registration would break Lab's one-per-PR key: tests
        // are added to the first, on two days through their invoice dates.
        f.labOrder(pr, QDate(2026, 6, 2), f.drAmna, {"LFT", "CBC"});
        // This order is a day earlier, so its patient's row comes first.
        const QString early = f.registration(f.patient("Ali", "Male"), QDate(2026, 6, 1), 0);
        f.labOrder(early, QDate(2026, 6, 1), f.drAmna, {"HBA1C"});
        const QList<PatientTests> rows = patientTests(t.db(), {});
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].name, QStringLiteral("Ali"));
        // Test names are joined by commas in the order they were ordered.
        QCOMPARE(rows[1].tests, QStringLiteral("Liver Function,Blood Count"));

        // At most 1000 characters.
        const QString longName(400, QLatin1Char('x'));
        // Every test name becomes 400 characters, so two joined come to 801 (400 + comma + 400).
        t.db().exec("UPDATE TMain SET Name = ?", {longName});
        const QList<PatientTests> cut = patientTests(t.db(), {});
        QCOMPARE(cut[1].tests.size(), 801);
        // A third test on the first invoice would make 1202 characters, which must be cut to 1000.
        t.db().exec("INSERT INTO LabTest (SNO, InvNo, Code, HSNO, DSNO) SELECT 3, InvNo, 'HBA1C', "
                    "1, 1 FROM Lab WHERE PRNO = ?",
                    {pr});
        QCOMPARE(patientTests(t.db(), {})[1].tests.size(), 1000);
    }

    void chartsStartWithTheirDummy()
    {
        TestDatabase t;
        ReportsFixture f(t.db());
        const QString pr =
            f.registration(f.patient("Sana", "Female"), QDate(2026, 6, 30), f.drAmna);
        // Registrations in two years give the patient chart's year list.
        f.registration(f.patient("Ali", "Male"), QDate(2025, 12, 31), f.drBilal);
        // Lab rows fall in two months, and the ultrasound and fee only in the first, so the test
        // chart offers two months and the special chart one.
        f.account(pr, QDate(2026, 6, 30), 3, 120, "Liver Function", 800, f.drAmna);
        f.account(pr, QDate(2026, 6, 1), 3, 120, "Blood Count", 300, f.drAmna);
        f.account(pr, QDate(2026, 7, 1), 3, 120, "Blood Count", 300, f.drAmna);
        f.account(pr, QDate(2026, 6, 15), 7, 124, "Ultrasound", 1500, f.drAmna);
        f.account(pr, QDate(2026, 6, 15), 4, 113, "Doctor Fee", 500, f.drBilal);

        QCOMPARE(testChartMonths(t.db()), (QStringList{"2026-06", "2026-07"}));
        QCOMPARE(specialChartMonths(t.db()), QStringList{"2026-06"});
        QCOMPARE(patientChartYears(t.db()), (QList<int>{2025, 2026}));

        // June's test chart: an empty-category first bar, then Blood Count and Liver Function with
        // one row each; the July row stays out.
        const QList<ChartBar> tests = testChart(t.db(), "2026-06");
        QCOMPARE(tests.size(), 3);
        QCOMPARE(tests[0].category, QString());
        QCOMPARE(tests[1].category, QStringLiteral("Blood Count"));
        QCOMPARE(tests[2].values, QList<double>{1});
        QCOMPARE(specialChart(t.db(), "2026-06").first().category, QStringLiteral("A"));
        // 2026's patient chart: the first bar plus one bar for June.
        const QList<ChartBar> year = patientChart(t.db(), 2026);
        QCOMPARE(year.size(), 2);
        QCOMPARE(year[1].category, QStringLiteral("2026-06"));
        // June's revenue by consultant after the first bar: the first consultant's 800 + 300 +
        // 1500 = 2600, then the second's fee of 500.
        const QList<ChartBar> revenue = revenueChart(t.db(), "2026-06");
        QCOMPARE(revenue.size(), 3);
        QCOMPARE(revenue[1].category, QStringLiteral("Dr. Amna"));
        QCOMPARE(revenue[1].values, QList<double>{2600});
        QCOMPARE(revenue[2].values, QList<double>{500});
    }
};

WARDEX_TEST_MAIN(TestReports)
#include "tst_reports.moc"
