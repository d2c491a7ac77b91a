/*
 * Tests TestCatalogue, the lab test catalogue, against a fresh database that LabFixture seeds for
 * each case with four tests (HB, CBC, LFT, ESR) and report headings 1 and 2. Tests are saved
 * either as one-line tests, with one heading and one line both named after the test, or as page
 * tests whose headings and lines are added afterwards. Most commands return an optional problem:
 * empty means done, and a value holds the message for the user. Several cases count rows in TMain,
 * THeading and TDes to check that a refused or repeated command wrote nothing extra.
 */
#include "LabFixture.h"
#include "TestCatalogue.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// The test catalogue: the two test tabs, headings and lines, deletion, report headings and the
// print order.
class TestLabCatalogue : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<LabFixture>(m_tdb->db());
    }
    void cleanup()
    {
        m_fx.reset();
        m_tdb.reset();
    }
    void checksInOrder_data();
    void checksInOrder();
    void oneLineTestSavedTwiceKeepsOneHeadingAndLine();
    void oneLineTabOnAPageTestAsksAndKeepsOneOfEach();
    void loadedPageTestSavedAgainKeepsItsHeading();
    void headingsAndLinesTakeTheNextSerials();
    void arrowsSwapNeighboursOnly();
    void printOrderUpAndDown();
    void deletedTestLeavesNothingBehind();
    void testInUseCannotBeDeleted_data();
    void testInUseCannotBeDeleted();
    void reportHeadingIds();
    void reportHeadingInUseStays();
    void rightsAreCheckedWhenACommandRuns();

private:
    Database& db() { return m_tdb->db(); }
    qint64 count(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toLongLong();
    }
    // Builds a record that passes every check: account 120, report heading 2, a POP starting with
    // "C", and a price. Callers change one field to provoke a single problem.
    TestRecord oneLine(const QString& code, const QString& name)
    {
        TestRecord t;
        t.Code = code;
        t.Name = name;
        t.AccTID = 120;
        t.HID = 2;
        t.POP = QStringLiteral("C     Mixed Short Reults");
        t.Unit = QStringLiteral("mg/dl");
        t.Result = QStringLiteral("90");
        t.Price = 300;
        return t;
    }

    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<LabFixture> m_fx;
};

void TestLabCatalogue::checksInOrder_data()
{
    QTest::addColumn<bool>("singlePage");
    QTest::addColumn<int>("account");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("heading");
    QTest::addColumn<QString>("message");
    // Each row leaves out one required field and expects its own message. The rows alternate
    // between the two save paths. The "no code" row uses a single space, so a blank code counts as
    // missing.
    QTest::newRow("no account") << true << 0 << "GLU"
                                << "Glucose" << 1 << "Manage an Account head please.";
    QTest::newRow("no code") << true << 120 << " "
                             << "Glucose" << 1 << "Enter Test Code please.";
    QTest::newRow("no name") << false << 120 << "GLU"
                             << "" << 1 << "Enter Test Name please.";
    QTest::newRow("no heading, one line") << false << 120 << "GLU"
                                          << "Glucose" << 0 << "Enter Test heading please.";
}

void TestLabCatalogue::checksInOrder()
{
    QFETCH(bool, singlePage);
    QFETCH(int, account);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(int, heading);
    QFETCH(QString, message);
    TestCatalogue cat(db(), m_tdb->session());
    TestRecord t = oneLine(code, name);
    t.AccTID = account;
    t.HID = heading;
    const auto p = singlePage ? cat.saveSinglePage(t) : cat.saveOneLine(t);
    QVERIFY(p);
    QCOMPARE(p->text, message);
    // Whichever path refuses, no GLU row may reach TMain.
    QCOMPARE(count(QStringLiteral("select count(*) from TMain where Code = 'GLU'")), 0);
}

void TestLabCatalogue::oneLineTestSavedTwiceKeepsOneHeadingAndLine()
{
    TestCatalogue cat(db(), m_tdb->session());
    TestRecord t = oneLine(QStringLiteral("GLU"), QStringLiteral("Glucose"));
    // The range is left empty; it is stored as "." and read back that way further down.
    t.Range.clear();
    QVERIFY(!cat.oneLineNeedsConfirmation(t.Code));
    QVERIFY(!cat.saveOneLine(t));
    // The first new test gets SNO 5, after the fixture's four tests.
    QCOMPARE(t.SNO, 5);
    t.Name = QStringLiteral("Glucose Fasting");
    t.Result = QStringLiteral("95");
    t.POP = QStringLiteral("D     Mixed Long Results");
    // Saving a one-line test again asks nothing.
    QVERIFY(!cat.oneLineNeedsConfirmation(t.Code));
    QVERIFY(!cat.saveOneLine(t));
    QCOMPARE(count(QStringLiteral("select count(*) from THeading where Code = 'GLU'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from TDes where Code = 'GLU'")), 1);
    // A lowercase code still finds GLU, so the lookup ignores case.
    const auto loaded = cat.load(QStringLiteral("glu"));
    QVERIFY(loaded);
    // Only the leading letter of POP is returned, not the text after it.
    QCOMPARE(loaded->POP, QStringLiteral("D"));
    QCOMPARE(loaded->SNO, 5);
    QCOMPARE(loaded->Result, QStringLiteral("95"));
    QCOMPARE(loaded->Range, QStringLiteral("."));
    // On the second save the heading and its single line both take the new test name.
    QCOMPARE(
        db().scalar(QStringLiteral("select Heading from THeading where Code = 'GLU'")).toString(),
        QStringLiteral("Glucose Fasting"));
    QCOMPARE(db().scalar(QStringLiteral("select Des from TDes where Code = 'GLU' and HSNO = 1 and "
                                        "DSNO = 1"))
                 .toString(),
             QStringLiteral("Glucose Fasting"));
}

void TestLabCatalogue::oneLineTabOnAPageTestAsksAndKeepsOneOfEach()
{
    TestCatalogue cat(db(), m_tdb->session());
    // CBC is a page test with headings, so saving it on the one-line tab asks first. After saving,
    // it keeps a single heading and a single line named after the new name.
    QVERIFY(cat.oneLineNeedsConfirmation(QStringLiteral("CBC")));
    TestRecord t = oneLine(QStringLiteral("CBC"), QStringLiteral("Haemoglobin only"));
    QVERIFY(!cat.saveOneLine(t));
    QCOMPARE(count(QStringLiteral("select count(*) from THeading where Code = 'CBC'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from TDes where Code = 'CBC'")), 1);
    QCOMPARE(db().scalar(QStringLiteral("select Des from TDes where Code = 'CBC'")).toString(),
             QStringLiteral("Haemoglobin only"));
    QCOMPARE(cat.load(QStringLiteral("CBC"))->POP, QStringLiteral("C"));
    QVERIFY(!cat.oneLineNeedsConfirmation(QStringLiteral("CBC")));
}

// The heading is kept as an id; a loaded test saved again must not lose it.
void TestLabCatalogue::loadedPageTestSavedAgainKeepsItsHeading()
{
    TestCatalogue cat(db(), m_tdb->session());
    auto t = cat.load(QStringLiteral("LFT"));
    QVERIFY(t);
    QCOMPARE(t->HID, 2);
    QVERIFY(cat.singlePageNeedsConfirmation(t->Code));
    t->Price = 850;
    QVERIFY(!cat.saveSinglePage(*t));
    QCOMPARE(count(QStringLiteral("select HID from TMain where Code = 'LFT'")), 2);
    QCOMPARE(count(QStringLiteral("select Price from TMain where Code = 'LFT'")), 850);
    QCOMPARE(count(QStringLiteral("select count(*) from THeading where Code = 'LFT'")), 1);
    // The print serial stays 3: saving an existing test again does not renumber it.
    QCOMPARE(count(QStringLiteral("select SNO from TMain where Code = 'LFT'")), 3);
}

void TestLabCatalogue::headingsAndLinesTakeTheNextSerials()
{
    TestCatalogue cat(db(), m_tdb->session());
    TestRecord t = oneLine(QStringLiteral("LIP"), QStringLiteral("Lipid Profile"));
    t.POP = QStringLiteral("A");
    // A page test (POP "A") saved on its own has no headings yet.
    QVERIFY(!cat.saveSinglePage(t));
    QVERIFY(cat.headings(t.Code).isEmpty());
    // HSNO and HPNO passed as 0 are filled in by saveHeading with the next serial for the test: 1,
    // then 2, with the print position following.
    HeadingRow h1{t.Code, 0, QStringLiteral("Cholesterol"), 0};
    HeadingRow h2{t.Code, 0, QStringLiteral("Triglycerides"), 0};
    QVERIFY(!cat.saveHeading(h1));
    QVERIFY(!cat.saveHeading(h2));
    QCOMPARE(h1.HSNO, 1);
    QCOMPARE(h2.HSNO, 2);
    QCOMPARE(h2.HPNO, 2);
    // Both lines go under heading 2 with DSNO and DPNO left at 0. Their serials count per heading,
    // so l2 gets 2 and heading 1 still has no lines.
    LineRow l1{t.Code,
               2,
               0,
               QStringLiteral("TG"),
               QStringLiteral("mg/dl"),
               QString(),
               QStringLiteral("< 150"),
               0};
    LineRow l2{t.Code,
               2,
               0,
               QStringLiteral("VLDL"),
               QStringLiteral("mg/dl"),
               QString(),
               QStringLiteral("< 30"),
               0};
    QVERIFY(!cat.saveLine(l1));
    QVERIFY(!cat.saveLine(l2));
    QCOMPARE(l2.DSNO, 2);
    QCOMPARE(l2.DPNO, 2);
    QCOMPARE(cat.lines(t.Code, 2).size(), 2);
    QVERIFY(cat.lines(t.Code, 1).isEmpty());
    // A line needs a saved heading.
    LineRow orphan{t.Code, 9, 0, QStringLiteral("X"), {}, {}, {}, 0};
    QVERIFY(cat.saveLine(orphan));
}

void TestLabCatalogue::arrowsSwapNeighboursOnly()
{
    TestCatalogue cat(db(), m_tdb->session());
    // Moving the first heading up or the last one down returns false and changes nothing.
    QVERIFY(!cat.moveHeading(QStringLiteral("CBC"), 1, -1));
    QVERIFY(!cat.moveHeading(QStringLiteral("CBC"), 2, +1));
    // A swap exchanges print positions only. The heading with HSNO 2 now prints first while
    // keeping its own serial.
    QVERIFY(cat.moveHeading(QStringLiteral("CBC"), 1, +1));
    QList<HeadingRow> h = cat.headings(QStringLiteral("CBC"));
    QCOMPARE(h.first().HSNO, 2);
    QCOMPARE(h.first().HPNO, 1);
    QCOMPARE(h.last().HPNO, 2);
    QVERIFY(!cat.moveLine(QStringLiteral("CBC"), 2, 1, +1)); // a single line
    QVERIFY(cat.moveLine(QStringLiteral("CBC"), 1, 2, -1));
    QCOMPARE(cat.lines(QStringLiteral("CBC"), 1).first().DES, QStringLiteral("RBC Count"));
}

void TestLabCatalogue::printOrderUpAndDown()
{
    TestCatalogue cat(db(), m_tdb->session());
    bool moved = true;
    // moveTest returns a problem and reports through moved whether a swap happened. CBC at the top
    // going up and ESR at the bottom going down are not errors, but moved is false.
    QVERIFY(!cat.moveTest(QStringLiteral("CBC"), -1, moved));
    QVERIFY(!moved);
    QVERIFY(!cat.moveTest(QStringLiteral("ESR"), +1, moved));
    QVERIFY(!moved);
    QVERIFY(!cat.moveTest(QStringLiteral("HB"), -1, moved));
    QVERIFY(moved);
    QStringList order;
    for (const TestListRow& r : cat.printOrder(QString()))
        order.append(r.Code);
    QCOMPARE(order, QStringList({"HB", "CBC", "LFT", "ESR"}));
    // After HB moves up, its SNO is 1: the print order is held in TMain.SNO.
    QCOMPARE(count(QStringLiteral("select SNO from TMain where Code = 'HB'")), 1);
}

void TestLabCatalogue::deletedTestLeavesNothingBehind()
{
    TestCatalogue cat(db(), m_tdb->session());
    // Deleting a test removes its TMain row, its headings and its lines.
    QVERIFY(!cat.deleteTest(QStringLiteral("CBC")));
    QCOMPARE(count(QStringLiteral("select count(*) from TMain where Code = 'CBC'")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from THeading where Code = 'CBC'")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from TDes where Code = 'CBC'")), 0);
    // The code used again starts empty.
    TestRecord t = oneLine(QStringLiteral("CBC"), QStringLiteral("Blood Count"));
    t.POP = QStringLiteral("A");
    QVERIFY(!cat.saveSinglePage(t));
    QVERIFY(cat.headings(QStringLiteral("CBC")).isEmpty());
}

void TestLabCatalogue::testInUseCannotBeDeleted_data()
{
    QTest::addColumn<QString>("use");
    // Each row writes one record that refers to HB: either a result row on invoice 1, or a
    // PAccount charge with code HB. The second row binds the registration's PR number to its
    // placeholder.
    QTest::newRow("result rows") << "insert into LabTest (SNO, InvNo, TSNO, Code, HSNO, DSNO) "
                                    "values (1, 1, 2, 'HB', 1, 1)";
    QTest::newRow("charged under another account")
        << "insert into PAccount (LOC, RefNo, PRNO, ACTNo, Code, Details) values "
           "(3, 1, ?, 122, 'HB', 'Haemoglobin')";
}

void TestLabCatalogue::testInUseCannotBeDeleted()
{
    QFETCH(QString, use);
    const qint64 sno = m_fx->registration(db(), QStringLiteral("Fatima Noor"));
    const QString pr =
        db().scalar(QStringLiteral("select PRNO from PHistory where SNO = ?"), {sno}).toString();
    // Invoice 1 is created for the new registration so the inserted use refers to an invoice that
    // exists.
    db().exec(QStringLiteral("insert into Lab (InvNo, PRNO) values (1, ?)"), {pr});
    // The PR number is bound only when the statement has a placeholder.
    db().exec(use, use.contains(QLatin1Char('?')) ? QVariantList{pr} : QVariantList{});
    TestCatalogue cat(db(), m_tdb->session());
    const auto p = cat.deleteTest(QStringLiteral("HB"));
    QVERIFY(p);
    QCOMPARE(p->text,
             QStringLiteral("Some records are attached to this test code. Cannot delete it."));
    // The refused delete leaves HB's description line in place.
    QCOMPARE(count(QStringLiteral("select count(*) from TDes where Code = 'HB'")), 1);
}

void TestLabCatalogue::reportHeadingIds()
{
    TestCatalogue cat(db(), m_tdb->session());
    // newHeadingId returns the lowest free id. With ids 1 and 2 taken it gives 3; after id 1 is
    // deleted it gives 1 again.
    QCOMPARE(cat.newHeadingId(), 3);
    db().exec(QStringLiteral("delete from TestRepHeading where HID = 1"));
    QCOMPARE(cat.newHeadingId(), 1);
    // Filling every id from 1 to 100 except the existing 2 makes 100 headings. newHeadingId then
    // returns 0, and saving under id 0 is refused.
    for (int hid = 1; hid <= 100; ++hid)
        if (hid != 2)
            QVERIFY(!cat.saveReportHeading(hid, QStringLiteral("Section %1").arg(hid)));
    QCOMPARE(count(QStringLiteral("select count(*) from TestRepHeading")), 100);
    QCOMPARE(cat.newHeadingId(), 0);
    QVERIFY(cat.saveReportHeading(0, QStringLiteral("The 101st")));
    QCOMPARE(cat.saveReportHeading(5, QStringLiteral("  "))->text,
             QStringLiteral("Enter Test Head name please."));
}

void TestLabCatalogue::reportHeadingInUseStays()
{
    TestCatalogue cat(db(), m_tdb->session());
    // Id 0 stands for no selected heading and is refused with a prompt to pick one.
    QCOMPARE(cat.deleteReportHeading(0)->text, QStringLiteral("Double click a heading to delete."));
    QCOMPARE(cat.deleteReportHeading(2)->text,
             QStringLiteral("The heading is in use. cannot delete it."));
    // Heading 2 is in use by LFT. Once LFT moves to heading 1, all four tests sit under heading 1
    // and heading 2 can be deleted, leaving one heading.
    QVERIFY(!cat.moveTestToHeading(QStringLiteral("LFT"), 1));
    QCOMPARE(cat.testsOfHeading(1, QString()).size(), 4);
    QVERIFY(cat.testsOfOtherHeadings(1, QString()).isEmpty());
    QVERIFY(!cat.deleteReportHeading(2));
    QCOMPARE(count(QStringLiteral("select count(*) from TestRepHeading")), 1);
}

void TestLabCatalogue::rightsAreCheckedWhenACommandRuns()
{
    Session& s = m_tdb->session();
    // With both flags off, saving a one-line test and deleting a test return the permission
    // message. Saving a heading also returns a problem, and the counts show nothing was written.
    s.Rights.set(LabRights, Flag::RB, false);
    s.Rights.set(LabRights, Flag::RD, false);
    TestCatalogue cat(db(), s);
    TestRecord t = oneLine(QStringLiteral("GLU"), QStringLiteral("Glucose"));
    QCOMPARE(cat.saveOneLine(t)->text, Problem::permissionDenied().text);
    QCOMPARE(cat.deleteTest(QStringLiteral("ESR"))->text, Problem::permissionDenied().text);
    HeadingRow h{QStringLiteral("CBC"), 0, QStringLiteral("Platelets"), 0};
    QVERIFY(cat.saveHeading(h));
    QCOMPARE(count(QStringLiteral("select count(*) from TMain")), 4);
    QCOMPARE(count(QStringLiteral("select count(*) from THeading where Code = 'CBC'")), 2);
}

WARDEX_TEST_MAIN(TestLabCatalogue)
#include "tst_lab_catalogue.moc"
