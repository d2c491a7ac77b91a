// The two report screens with data: lists, rights, a failed refresh, charts on their tabs.
// With WARDEX_SCREENSHOTS set each screen is saved there as a picture.

#include "ReportScreens.h"
#include "ReportsFixture.h"
#include "Routines.h"
#include "TestDatabase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace wdx;
using namespace wdx::reports;
using namespace wdx::test;

namespace {

// Saves a picture only when WARDEX_SCREENSHOTS is set. The widget is given a fixed 1280x800 size
// and shown, and pending events are run before grab(), so the saved image shows the laid-out
// screen.
void shoot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    w->resize(1280, 800);
    w->show();
    QCoreApplication::processEvents();
    w->grab().save(dir + QLatin1Char('/') + name + QLatin1Char('-') + engineName(currentEngine()) +
                   QStringLiteral(".png"));
}

// Dates run back from today in steps of three days (today down to 33 days ago). Each of the four
// names gets three registrations: Zara Malik's fall on i = 2, 6 and 10.
void fillNovember(ReportsFixture& f)
{
    const QStringList people = {"Ayesha Khan", "Omar Farooq", "Zara Malik", "Hamid Butt"};
    for (int i = 0; i < 12; ++i) {
        const QDate day = QDate::currentDate().addDays(-i * 3);
        const qint64 eid = i % 3 ? f.drAmna : f.drBilal;
        const QString pr =
            f.registration(f.patient(people[i % 4], i % 2 ? "Male" : "Female"), day, eid);
        f.account(pr, day, 4, 113, "Doctor Fee", 500, eid);
        if (i % 4 == 0)
            f.account(pr, day, 7, 124, "Ultrasound Abdomen", 1500, eid);
        f.labOrder(pr, day, eid, QStringList{"CBC", "LFT", "HBA1C"}.mid(0, i % 3 + 1));
    }
}

} // namespace

class TestReportsScreens : public QObject {
    Q_OBJECT

private slots:
    void patientsTab()
    {
        // Each slot makes its own database, so changes such as the dropped table in chartScreen
        // stay within that slot.
        TestDatabase t;
        ReportsFixture f(t.db());
        fillNovember(f);
        PatientReportsScreen screen(t.db(), t.session());
        auto* grid = screen.findChild<QTableView*>(QStringLiteral("grdPatients"));
        QCOMPARE(grid->model()->rowCount(), 12);
        // Typing filters the grid. The lowercase "zara" matches Zara Malik's three registrations,
        // and the count label follows the filtered rows.
        screen.findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("zara"));
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("lblCount"))->text(),
                 QStringLiteral("Records : 3"));
        // The filter is cleared before the patient tab is shot, so the picture shows the full
        // list.
        screen.findChild<QLineEdit*>(QStringLiteral("txtName"))->clear();
        screen.tabs()->setCurrentIndex(1);
        shoot(&screen, QStringLiteral("reports-patients"));
        screen.tabs()->setCurrentIndex(0);
        QCOMPARE(screen.findChild<QTableView*>(QStringLiteral("grdStaff"))->model()->rowCount(), 3);
        shoot(&screen, QStringLiteral("reports-employees"));
    }

    void rightsHideTheLists()
    {
        TestDatabase t;
        // A copy of the session, so the rights turned off here reach only this screen.
        Session s = t.session();
        s.Rights.set(9, Flag::RRPt, false);
        s.Rights.set(2, Flag::RB, false);
        PatientReportsScreen screen(t.db(), s);
        // isVisible() is false for any widget whose window is not shown, so the screen must be
        // shown for the grid check to test the rights.
        screen.show();
        QVERIFY(!screen.findChild<QPushButton*>(QStringLiteral("cmdStaffReport"))->isEnabled());
        QVERIFY(!screen.findChild<QPushButton*>(QStringLiteral("cmdShowList"))->isEnabled());
        QVERIFY(!screen.findChild<QTableView*>(QStringLiteral("grdPatients"))->isVisible());
    }

    void chartScreen()
    {
        TestDatabase t;
        ReportsFixture f(t.db());
        fillNovember(f);
        ChartReportsScreen screen(t.db(), t.session());
        auto* tests = screen.findChild<QListWidget*>(QStringLiteral("lstTests"));
        // Each of the three codes ordered in fillNovember appears once, with its code and name in
        // one entry.
        QCOMPARE(tests->count(), 3);
        QCOMPARE(tests->item(0)->text(), QStringLiteral("CBC   (Blood Count)"));
        screen.showLabChart();
        QCOMPARE(screen.chart(0)->content().bars.first().category, QStringLiteral("A"));
        QCOMPARE(screen.chart(0)->content().series.at(1).color, QColor(255, 0, 0));
        shoot(&screen, QStringLiteral("reports-lab"));

        auto* month = screen.findChild<QComboBox*>(QStringLiteral("cboTestMonth"));
        QVERIFY(month->count() >= 1);
        month->setCurrentIndex(month->count() - 1);
        screen.showTestChart();
        QCOMPARE(screen.chart(2)->content().bars.first().category, QString());
        auto* year = screen.findChild<QComboBox*>(QStringLiteral("cboYear"));
        year->setCurrentIndex(year->count() - 1);
        QVERIFY(screen.findChild<QTableView*>(QStringLiteral("cboYearGrid"))->model()->rowCount() >=
                1);
        screen.tabs()->setCurrentIndex(3);
        shoot(&screen, QStringLiteral("reports-patient-chart"));
        auto* revenue = screen.findChild<QComboBox*>(QStringLiteral("cboRevMonth"));
        revenue->setCurrentIndex(revenue->count() - 1);
        screen.showRevenueChart();
        screen.tabs()->setCurrentIndex(4);
        shoot(&screen, QStringLiteral("reports-revenue"));

        // A chart that cannot be drawn says so instead of showing the old one.
        t.db().exec(QStringLiteral("DROP TABLE RegistrationsText"));
        // chart(0) held bars from the earlier showLabChart call, so finding it empty shows that
        // the failure cleared them.
        screen.showLabChart();
        QVERIFY(!screen.findChild<QLabel*>(QStringLiteral("lblStatus"))->text().isEmpty());
        QVERIFY(screen.chart(0)->content().bars.isEmpty());
    }
};

WARDEX_TEST_MAIN(TestReportsScreens)
#include "tst_reports_screens.moc"
