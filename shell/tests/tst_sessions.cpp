/*
 * Tests the cash Sessions screen and the sessions report. A ledger posting puts cash into a
 * section. The screen's tab for that section closes the session after a scripted yes and starts a
 * new one, and a section with no collection is refused. The report test closes three reception
 * sessions and checks the page built by PrepareReport. When WARDEX_SCREENSHOTS is set, it also
 * writes a PDF and a screenshot.
 */
#include "AccountSessions.h"
#include "Ledger.h"
#include "LedgerFixture.h"
#include "Prompt.h"
#include "Report.h"
#include "ReportOutput.h"
#include "ReportPages.h"
#include "Routines.h"
#include "SessionsScreen.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace wdx;
using namespace wdx::test;

// The "Sessions" screen and its report.
class TestSessions : public QObject {
    Q_OBJECT
private slots:
    void init() { Prompt::install(&m_prompt); m_prompt = ScriptedPrompt(); }
    void cleanup() { Prompt::install(nullptr); }
    void sessionsScreenClosesASession();
    void sessionReportListsEverySession();

private:
    ScriptedPrompt m_prompt;
};

void TestSessions::sessionsScreenClosesASession()
{
    TestDatabase t;
    // Posting 120 at the Sale location is what makes the "cash4" box show "120".
    Ledger(t.db(), t.session()).post(cashPair(Loc::Sale, 120.0));
    SessionsScreen screen(t.db(), t.session());
    // Tab index 3 is the section whose collection is shown in "cash4" and whose session number 4
    // is checked below.
    QWidget* pharmacy = screen.tabs()->widget(3);
    QCOMPARE(screen.findChild<QLineEdit*>("cash4")->text(), QString("120"));
    pharmacy->findChild<QLineEdit*>("depositor")->setText("Sana");
    pharmacy->findChild<QLineEdit*>("receiver")->setText("Omar");
    pharmacy->findChild<QLineEdit*>("cashReceived")->setText("120");
    // Answers yes to the one confirmation question, which is checked word for word below.
    m_prompt.answers = {true};
    pharmacy->findChild<QPushButton*>("save")->click();
    QCOMPARE(m_prompt.asked, QStringList{"Do you want to close previous session and Start a new one?"});
    QVERIFY(m_prompt.shown.isEmpty());
    // After the close, session 2 is active for section 4. The grid holds two rows, the closed
    // session and the new one, and save is disabled.
    QCOMPARE(AccountSessions(t.db(), t.session()).ActiveSessionId(4), 2);
    QVERIFY(!pharmacy->findChild<QPushButton*>("save")->isEnabled());
    QCOMPARE(pharmacy->findChild<QTableView*>("grid")->model()->rowCount(), 2);

    // A section with nothing collected refuses to close.
    QWidget* reception = screen.tabs()->widget(0);
    reception->findChild<QLineEdit*>("depositor")->setText("Sana");
    reception->findChild<QLineEdit*>("receiver")->setText("Omar");
    // With "0" received, saving is refused with a message instead of a close.
    reception->findChild<QLineEdit*>("cashReceived")->setText("0");
    reception->findChild<QPushButton*>("save")->click();
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown[0].text, QString("There is no collection amount to close the session. No need to close."));
}

void TestSessions::sessionReportListsEverySession()
{
    TestDatabase t;
    t.session().HospitalName = "City General Hospital";
    t.session().HospitalAddress = "12 Canal Road, Lahore";
    t.session().HospitalPhone = "042-111 222";
    AccountSessions s(t.db(), t.session());
    // Posts 1500, 1750 and 2000 at reception and closes a session after each. The amounts add up
    // to 5,250 for Function1.
    for (int i = 0; i < 3; ++i) {
        Ledger(t.db(), t.session()).post(cashPair(Loc::Reception, 1500.0 + i * 250, QString("K%1").arg(i)));
        // closeAndStartNew returns a problem only on failure, so each close must return none. Each
        // close passes the amount just posted.
        QVERIFY(!s.closeAndStartNew({1, i + 1, 1500.0 + i * 250, QString::number(1500 + i * 250),
                                     "Depositor " + QString::number(i), "Receiver"}).has_value());
    }
    Report report = Report::load("rptSessions");
    report.setCaption("Label3", AccountSessions::reportHeading(1));
    // The bound value 1 is the section number the report SQL filters on.
    const ReportPages pages = PrepareReport(report, AccountSessions::reportSql(), {1}, true, true, t.session());
    QCOMPARE(pages.count(), 1);
    const ReportPage& page = pages.pages.first();
    QCOMPARE(page.detailRows(), 4); // three closed and the open one
    // The report heading text is compared exactly, including its spelling.
    QCOMPARE(page.texts(std::nullopt, "Label3"), QStringList{"Receiption Session Report"});
    QCOMPARE(page.texts(std::nullopt, "Function1"), QStringList{"5,250"});
    QVERIFY(page.texts(BandKind::Detail).contains("Depositor 2"));
    const QString out = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!out.isEmpty()) {
        SaveReportPdf(pages, out + "/session-report.pdf");
        // An extra open posting gives the screenshot an uncollected amount to show.
        Ledger(t.db(), t.session()).post(cashPair(Loc::Reception, 860.0, "OPEN"));
        SessionsScreen screen(t.db(), t.session());
        screen.resize(1200, 640);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.grab().save(out + "/sessions.png");
    }
}

WARDEX_TEST_MAIN(TestSessions)
#include "tst_sessions.moc"
