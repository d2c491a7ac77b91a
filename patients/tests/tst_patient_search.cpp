/*
 * Checks how PatientSearch builds its registration and patient queries, and how the search,
 * history and accounts screens show the rows. Each test runs on a database that init rebuilds
 * before it and cleanup drops after it. init registers Muhammad Aslam on serial 1, Saima ASLAM
 * Khan on serial 2 and Bilal Hussain on serials 3 and 4, so any registration list that matches
 * Bilal shows him twice. Most checks run the BoundQuery from PatientSearch::registrations through
 * db().exec and compare the PName column in row order. That tests both the matches and their
 * newest-first order.
 */
#include "PatientRecordsScreens.h"
#include "PatientSearch.h"
#include "PatientSearchScreen.h"
#include "ReceptionFixture.h"
#include "SpreadsheetExport.h"
#include "TestDatabase.h"
#include "WorkbookReader.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// Patient search, history and accounts: substring matches in any case, newest first, the
// opening limits, and the three screens reading the rows back.
class TestPatientSearch : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Dropping the database here means each test starts from the rows init writes, and nothing one
    // test adds or deletes reaches the next.
    void cleanup() { m_tdb.reset(); }
    void substringMatches_data();
    void substringMatches();
    void openingListsFiftyNewest();
    void pagesContinueWhereTheyStopped();
    void noRegistrationsFindNothing();
    void renamedPatientIsFoundByTheNewName();
    void commonPieceListsTheNewestFirst();
    void searchScreenHandsBackTheChoice();
    void searchGridExportsThroughItsMenu();
    void historyListsVisitsNewestFirst();
    void accountsTotalsAndTwelveCharacterRule();

private:
    Database& db() { return m_tdb->db(); }
    // Runs a built query with its bound parameters and collects PName in the order the rows
    // arrive, so comparing QStringLists checks order as well as content.
    QStringList names(const BoundQuery& q)
    {
        QStringList out;
        QSqlQuery r = db().exec(q.sql, q.params);
        while (r.next())
            out << r.value(QStringLiteral("PName")).toString();
        return out;
    }
    // Every patient gets registration date 5 Jan 2026 and gender Male; the new PID comes back
    // through the returning clause so visits can point at it.
    qint64 patient(const QString& name, const QString& contact, const QString& address)
    {
        return db().insertReturning(QStringLiteral("insert into Patients (RDate, PName, Gender, "
                                                   "PContactNo, Address) values (?, ?, 'Male', ?, "
                                                   "?) returning PID"),
                                    {QDate(2026, 1, 5), name, contact, address});
    }
    // The serial is stored as MSNO and, padded to five digits, inside PRNO: serial 4 gives
    // "202601-00004", which historyListsVisitsNewestFirst reads back. The fixed 10:00:00 time is
    // what the export test expects in its time column.
    void visit(qint64 pid, int serial, const QDate& date = QDate(2026, 1, 5))
    {
        db().exec(
            QStringLiteral("insert into PHistory (Mont, MSNO, PRNO, RgDate, RTime, PID, "
                           "DepID, Admitted) values ('Jan-2026', ?, ?, ?, '10:00:00', ?, 1, 0)"),
            {serial, QStringLiteral("202601-%1").arg(serial, 5, 10, QLatin1Char('0')), date, pid});
    }
    // Owned here; it is null between cleanup and the next init.
    std::unique_ptr<TestDatabase> m_tdb;
};

void TestPatientSearch::init()
{
    m_tdb = std::make_unique<TestDatabase>();
    ReceptionFixture fx(db());
    visit(patient(QStringLiteral("Muhammad Aslam"), QStringLiteral("0300-1112223"),
                  QStringLiteral("12 Canal View, Lahore")),
          1);
    visit(patient(QStringLiteral("Saima ASLAM Khan"), QStringLiteral("0321-4445556"),
                  QStringLiteral("House 4, Gulberg III")),
          2);
    // Bilal's PID is kept because he gets two registrations, serials 3 and 4, the newest in the
    // database.
    const qint64 bilal = patient(QStringLiteral("Bilal Hussain"), QStringLiteral("0333-7778889"),
                                 QStringLiteral("Canal Road, Faisalabad"));
    visit(bilal, 3);
    visit(bilal, 4);
}

void TestPatientSearch::substringMatches_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("expected"); // newest registration first
    // "aslam" finds both spellings of Aslam whatever their case; Saima (serial 2) comes before
    // Muhammad (serial 1).
    QTest::newRow("name anywhere, any case")
        << "aslam"
        << ""
        << "" << QStringList{"Saima ASLAM Khan", "Muhammad Aslam"};
    // Two letters are enough: "am" occurs in "Muhammad" and in "ASLAM", not in "Bilal Hussain".
    QTest::newRow("two letters") << "am"
                                 << ""
                                 << "" << QStringList{"Saima ASLAM Khan", "Muhammad Aslam"};
    // Only Bilal's number 0333-7778889 holds "7778", and both of his registrations are listed.
    QTest::newRow("contact piece") << ""
                                   << "7778"
                                   << "" << QStringList{"Bilal Hussain", "Bilal Hussain"};
    // "CANAL" matches "Canal Road" (Bilal, serials 4 and 3) and "12 Canal View" (Muhammad, serial
    // 1), in that order, but not "Gulberg III".
    QTest::newRow("address piece")
        << ""
        << ""
        << "CANAL" << QStringList{"Bilal Hussain", "Bilal Hussain", "Muhammad Aslam"};
    // Filled fields are combined: each must match the same row, and only Bilal passes all three.
    QTest::newRow("all three must match")
        << "hus"
        << "0333"
        << "canal" << QStringList{"Bilal Hussain", "Bilal Hussain"};
    QTest::newRow("nothing matches") << "zzz"
                                     << ""
                                     << "" << QStringList{};
    // The quote is bound as text; the query runs and finds no one.
    QTest::newRow("quote in text") << "O'Brien"
                                   << ""
                                   << "" << QStringList{};
    // The space is part of the piece, so "l h" matches across the two words of "Bilal Hussain".
    QTest::newRow("across a space") << "l h"
                                    << ""
                                    << "" << QStringList{"Bilal Hussain", "Bilal Hussain"};
    // The name piece "a\" occurs in no name, so nothing is listed even though the contact piece
    // alone finds Bilal in the "wildcard inside" row.
    QTest::newRow("backslash and wildcard") << "a\\"
                                            << "0333_777"
                                            << "" << QStringList{};
    // A two-letter name piece together with a longer contact piece still narrows the list to
    // Bilal; Aslam's number starts 0300.
    QTest::newRow("short piece with a long one")
        << "al"
        << "0333"
        << "" << QStringList{"Bilal Hussain", "Bilal Hussain"};
    // "0333_777" finds "0333-7778889", with the underscore standing where the number has a dash.
    QTest::newRow("wildcard inside") << ""
                                     << "0333_777"
                                     << "" << QStringList{"Bilal Hussain", "Bilal Hussain"};
    // Blanks around the text are dropped before matching.
    QTest::newRow("blanks trimmed") << "  hussain "
                                    << ""
                                    << "" << QStringList{"Bilal Hussain", "Bilal Hussain"};
}

void TestPatientSearch::substringMatches()
{
    QFETCH(QString, name);
    QFETCH(QString, contact);
    QFETCH(QString, address);
    QFETCH(QStringList, expected);
    // The defaults give offset 0, a full page and the recent window; the second call reads with a
    // window of 1.
    QCOMPARE(names(PatientSearch::registrations(db(), {name, contact, address})), expected);
    // Only the newest registration read one by one: the rest come through the text indexes.
    QCOMPARE(names(PatientSearch::registrations(db(), {name, contact, address}, 0,
                                                PatientSearch::PageRows, 1)),
             expected);
}

void TestPatientSearch::openingListsFiftyNewest()
{
    const qint64 pid =
        patient(QStringLiteral("Regular Visitor"), QStringLiteral("0"), QStringLiteral("-"));
    // Sixty more visits (serials 5 to 64) on one patient bring the registrations to 64, more than
    // the opening list shows.
    for (int i = 5; i <= 64; ++i)
        visit(pid, i);
    const BoundQuery q = PatientSearch::registrations(db(), {});
    QSqlQuery r = db().exec(q.sql, q.params);
    int rows = 0;
    qint64 first = 0;
    // Rows are counted, and the first row's column 0, the serial, is kept to check the order.
    while (r.next()) {
        if (!rows)
            first = r.value(0).toLongLong();
        ++rows;
    }
    QCOMPARE(rows, 50);
    // The unfiltered list starts at the highest SNO, so the newest registration comes first.
    QCOMPARE(first, db().scalar(QStringLiteral("select max(SNO) from PHistory")).toLongLong());
    // A filter lists every match, not only fifty.
    QCOMPARE(names(PatientSearch::registrations(db(), {QStringLiteral("visitor"), {}, {}})).size(),
             60);
}

void TestPatientSearch::pagesContinueWhereTheyStopped()
{
    const qint64 pid =
        patient(QStringLiteral("Paged Patient"), QStringLiteral("0"), QStringLiteral("-"));
    // Ten visits, serials 5 to 14, give ten "Paged Patient" rows to walk through in pages of four.
    for (int i = 5; i <= 14; ++i)
        visit(pid, i);
    // Whether pages are read one by one or through the text indexes, they join up.
    for (const qint64 window : {PatientSearch::RecentWindow, qint64(3)}) {
        QList<qint64> seen;
        qint64 last = 0;
        // Each page passes the serial of the last row seen as the point to continue below. Pages
        // bring 4, 4, 2 and then no rows, so five pages are more than enough.
        for (int page = 0; page < 5; ++page) {
            const BoundQuery q = PatientSearch::registrations(
                db(), {QStringLiteral("paged"), {}, {}}, last, 4, window);
            QSqlQuery r = db().exec(q.sql, q.params);
            while (r.next())
                seen << (last = r.value(0).toLongLong());
        }
        // Exactly ten rows means no registration was skipped or read twice where pages meet;
        // strictly falling serials confirm newest-first order across pages.
        QCOMPARE(seen.size(), 10);
        for (int i = 1; i < seen.size(); ++i)
            QVERIFY(seen[i] < seen[i - 1]);
    }
}

void TestPatientSearch::noRegistrationsFindNothing()
{
    // The patients stay but every registration goes, so both search paths must come back empty
    // rather than list patients.
    db().exec(QStringLiteral("delete from PHistory"));
    QCOMPARE(names(PatientSearch::registrations(db(), {QStringLiteral("aslam"), {}, {}})).size(),
             0);
    QCOMPARE(names(PatientSearch::registrations(db(), {QStringLiteral("as"), {}, {}}, 0,
                                                PatientSearch::PageRows, 1))
                 .size(),
             0);
}

void TestPatientSearch::renamedPatientIsFoundByTheNewName()
{
    // The text index follows every change of the patient's row, and the list shows the change.
    db().exec(QStringLiteral("update Patients set PName = 'Bilal Qureshi', Gender = 'Female', "
                             "Address = 'Jail Road' where PName = 'Bilal Hussain'"));
    {
        // The contact search still finds Bilal's row, and that row shows the gender and address
        // just written to his patient row.
        const BoundQuery q = PatientSearch::registrations(db(), {{}, QStringLiteral("7778"), {}});
        QSqlQuery r = db().exec(q.sql, q.params);
        QVERIFY(r.next());
        QCOMPARE(r.value(QStringLiteral("Gender")).toString(), QStringLiteral("Female"));
        QCOMPARE(r.value(QStringLiteral("Address")).toString(), QStringLiteral("Jail Road"));
    }
    // The old name finds nothing, and the new one finds both registrations (serials 3 and 4).
    QCOMPARE(names(PatientSearch::registrations(db(), {QStringLiteral("hussain"), {}, {}})).size(),
             0);
    QCOMPARE(names(PatientSearch::registrations(db(), {QStringLiteral("qures"), {}, {}})).size(),
             2);
    // Saving the same texts again changes nothing; a change of case alone shows.
    db().exec(QStringLiteral("update Patients set PName = PName, Address = Address"));
    db().exec(QStringLiteral("update PHistory set PID = PID"));
    // Only the capital letters change, and both listed rows show them.
    db().exec(QStringLiteral(
        "update Patients set PName = 'BILAL Qureshi' where PName = 'Bilal Qureshi'"));
    QCOMPARE(names(PatientSearch::registrations(db(), {QStringLiteral("qures"), {}, {}})),
             QStringList(2, QStringLiteral("BILAL Qureshi")));
    // Restores the name so the checks below can look it up as "Bilal Qureshi".
    db().exec(QStringLiteral(
        "update Patients set PName = 'Bilal Qureshi' where PName = 'BILAL Qureshi'"));
    // A registration moved to another patient is found under that patient's name.
    db().exec(QStringLiteral("update PHistory set PID = (select PID from Patients where PName = "
                             "'Muhammad Aslam') where MSNO = 4"));
    // Serial 4 now belongs to Muhammad Aslam, so "qures" finds only serial 3. "d asl", spanning
    // "Muhammad Aslam", finds his serials 4 and 1.
    QCOMPARE(names(PatientSearch::registrations(db(), {QStringLiteral("qures"), {}, {}})),
             QStringList{QStringLiteral("Bilal Qureshi")});
    QCOMPARE(names(PatientSearch::registrations(db(), {QStringLiteral("d asl"), {}, {}})).size(),
             2);
    // Registrations go first, then the patient; afterwards neither the registration search nor the
    // patient search finds him.
    db().exec(QStringLiteral("delete from PHistory where PID = (select PID from Patients where "
                             "PName = 'Bilal Qureshi')"));
    db().exec(QStringLiteral("delete from Patients where PName = 'Bilal Qureshi'"));
    QCOMPARE(names(PatientSearch::registrations(db(), {QStringLiteral("qures"), {}, {}})).size(),
             0);
    QCOMPARE(names(PatientSearch::patients(db(), {QStringLiteral("qures"), {}, {}})).size(), 0);
}

void TestPatientSearch::commonPieceListsTheNewestFirst()
{
    // So many patients share the piece that the list is read newest first instead of through the
    // text index: the result must be the same kind of list.
    db().exec(QStringLiteral("insert into Patients (RDate, PName, Gender, PContactNo, Address) "
                             "WITH RECURSIVE s(n) AS (select 1 union all select n + 1 from s where "
                             "n < 6000) select ?, 'Common Khan ' || CAST(n AS TEXT), 'Male', '0', "
                             "'-' from s"),
              {QDate(2026, 1, 6)});
    // Each gets one February registration, inserted in PID order so that the highest-numbered name
    // is the newest. The PRNO suffix is five digits cut from 100000 + PID: PID 7 gives "100007"
    // and then "00007".
    db().exec(
        QStringLiteral("insert into PHistory (Mont, MSNO, PRNO, RgDate, PID, Admitted) select "
                       "'Feb-2026', PID, '202602-' || substr(CAST(100000 + PID AS TEXT), 2), "
                       "?, PID, 0 from Patients where PName like 'Common%' order by PID"),
        {QDate(2026, 2, 1)});
    // "KHAN" also matches Saima ASLAM Khan, but a full page of newer Common Khan rows comes first,
    // headed by number 6000.
    const QStringList page =
        names(PatientSearch::registrations(db(), {QStringLiteral("KHAN"), {}, {}}));
    QCOMPARE(page.size(), PatientSearch::PageRows);
    QCOMPARE(page.first(), QStringLiteral("Common Khan 6000"));
    // Among these patients only the Common Khan rows have "-" in the address, and their newest
    // still heads the list.
    const QStringList both = names(
        PatientSearch::registrations(db(), {QStringLiteral("khan"), {}, QStringLiteral("-")}));
    QCOMPARE(both.first(), QStringLiteral("Common Khan 6000"));
    // Read by serial past the first slice (2300), and on through the text indexes (150).
    for (const qint64 window : {qint64(2300), qint64(150)}) {
        // Both windows give the same page: PageRows rows running from Common Khan 6000 down to
        // 5801.
        const QStringList more = names(PatientSearch::registrations(
            db(), {QStringLiteral("khan"), {}, {}}, 0, PatientSearch::PageRows, window));
        QCOMPARE(more.size(), PatientSearch::PageRows);
        QCOMPARE(more.first(), QStringLiteral("Common Khan 6000"));
        QCOMPARE(more.last(), QStringLiteral("Common Khan 5801"));
    }
    // "khan 12" matches Common Khan 12, 120 to 129 and 1200 to 1299: 1 + 10 + 100 = 111 names.
    QCOMPARE(names(PatientSearch::registrations(db(), {QStringLiteral("khan 12"), {}, {}})).size(),
             111);
    // A piece too rare to fill the page among the newest registrations finds the older ones too.
    const QStringList rare = names(PatientSearch::registrations(
        db(), {QStringLiteral("khan 12"), {}, {}}, 0, PatientSearch::PageRows, 2300));
    QCOMPARE(rare.size(), 111);
    QCOMPARE(rare.first(), QStringLiteral("Common Khan 1299"));
    QCOMPARE(rare.last(), QStringLiteral("Common Khan 12"));
}

void TestPatientSearch::searchScreenHandsBackTheChoice()
{
    // With no filter the screen lists all four registrations.
    PatientSearchScreen s(db(), m_tdb->session(), QStringLiteral("1"), QStringLiteral("2"));
    QCOMPARE(s.rowCount(), 4);
    // A screenshot is saved only when WARDEX_SCREENSHOTS names a folder and the engine is SQLite.
    const QString dir = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    if (!dir.isEmpty() && currentEngine() == Engine::SQLite) {
        QDir().mkpath(dir);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        s.grab().save(dir + QStringLiteral("/patient-search.png"));
    }
    // The list reads the same on both engines: headings as spelled, dates as dd-MMM-yyyy.
    const QAbstractItemModel* m = s.results()->model();
    QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("PRNo"));
    QCOMPARE(m->headerData(5, Qt::Horizontal).toString(), QStringLiteral("PName"));
    QCOMPARE(m->index(0, 10).data().toString(), QStringLiteral("05-Jan-2026"));
    // Typing "4445" in the contact field narrows the list to Saima's single registration.
    s.findChild<QLineEdit*>(QStringLiteral("contact"))->setText(QStringLiteral("4445"));
    QCOMPARE(s.rowCount(), 1);
    s.results()->setCurrentIndex(s.results()->model()->index(0, 2));
    // insert() accepts the dialog for the current row. The chosen serial is Saima's MSNO 2, and
    // the chosen PID resolves to her name.
    s.insert();
    QCOMPARE(s.result(), int(QDialog::Accepted));
    QCOMPARE(s.chosenSerial(), 2);
    QCOMPARE(
        db().scalar(QStringLiteral("select PName from Patients where PID = ?"), {s.chosenPid()})
            .toString(),
        QStringLiteral("Saima ASLAM Khan"));
}

// The grid's context menu writes what the grid shows; a reader that is not ours reads it back.
void TestPatientSearch::searchGridExportsThroughItsMenu()
{
    // The workbook is read back with python3-openpyxl; without it the test is skipped rather than
    // failed.
    if (!workbookReaderAvailable())
        QSKIP("python3-openpyxl is needed to read the workbook back");
    QObject owner;
    InstallGridExportMenu(&owner);
    PatientSearchScreen s(db(), m_tdb->session(), QStringLiteral("1"), QStringLiteral("2"));
    // The window is sized and shown so column widths are laid out before they are compared with
    // the header hints.
    s.resize(1100, 500);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QTableView* grid = s.results();
    const QAbstractItemModel* m = grid->model();
    // Every heading shows whole, the narrow time column too.
    QStringList captions;
    int timeColumn = -1;
    // Hidden columns are left out, so captions holds exactly the headings the workbook should
    // carry, in grid order.
    for (int c = 0; c < m->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        captions << m->headerData(c, Qt::Horizontal).toString();
        if (captions.last() == QLatin1String("RTime"))
            timeColumn = c;
        QVERIFY2(grid->columnWidth(c) >= grid->horizontalHeader()->sectionSizeHint(c),
                 qPrintable(captions.last()));
    }
    // The RTime column must be found and must not be the first one.
    QVERIFY(timeColumn > 0);

    QTemporaryDir tmp;
    const QString shots = qEnvironmentVariable("WARDEX_SCREENSHOTS");
    // The file goes to WARDEX_SCREENSHOTS when that is set, and to a temporary folder otherwise.
    // It is named after the engine, so the two engines' workbooks do not overwrite each other.
    const QString path = (shots.isEmpty() ? tmp.path() : shots) + "/patient-search-" +
                         engineName(m_tdb->engine()) + ".xlsx";
    QString written;
    // The first hook answers the file question with path; the second records what was written,
    // which is checked below.
    SetExportHooks([&](QWidget*, const QString&) { return path; },
                   [&](const QString& p) { written = p; });
    // A mouse context-menu event on the viewport brings up the grid's menu, which is then found by
    // its object name.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(20, 20),
                                grid->viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(grid->viewport(), &menuEvent);
    auto* menu = grid->findChild<QMenu*>(QStringLiteral("gridExportMenu"));
    QVERIFY(menu);
    QAction* exportAction = menu->findChild<QAction*>(QStringLiteral("exportToExcel"));
    QVERIFY(exportAction);
    QCOMPARE(exportAction->text(), QStringLiteral("Export to Excel…"));
    exportAction->trigger();
    // The hooks are cleared once the export has run, so no later code writes through them.
    SetExportHooks({}, {});
    menu->close();
    QCOMPARE(written, path);

    QString error;
    const QJsonObject book = readWorkbook(path, &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    const QJsonArray rows = book.value("rows").toArray();
    // Five rows: the heading row and the four registrations from init.
    QCOMPARE(rows.size(), 5);
    QStringList headings;
    for (const QJsonValue& cell : rows.at(0).toArray())
        headings << cell.toObject().value("value").toString();
    QCOMPARE(headings, captions);
    // The heading row is frozen, and the filter range starts at A1.
    QCOMPARE(book.value("freeze").toString(), QStringLiteral("A2"));
    QCOMPARE(book.value("filter").toString().left(3), QStringLiteral("A1:"));
    const int date = int(captions.indexOf(QStringLiteral("RgDate")));
    const int time = int(captions.indexOf(QStringLiteral("RTime")));
    QVERIFY(date >= 0);
    // Each data row's RgDate cell is a datetime on 5 Jan 2026 and its RTime cell a time of
    // 10:00:00, the values visit() stored.
    for (int r = 1; r < rows.size(); ++r) {
        const QJsonObject day = rows.at(r).toArray().at(date).toObject();
        QCOMPARE(day.value("type").toString(), QStringLiteral("datetime"));
        QVERIFY(day.value("value").toString().startsWith("2026-01-05"));
        const QJsonObject clock = rows.at(r).toArray().at(time).toObject();
        QCOMPARE(clock.value("type").toString(), QStringLiteral("time"));
        QCOMPARE(clock.value("value").toString(), QStringLiteral("10:00:00"));
    }
}

void TestPatientSearch::historyListsVisitsNewestFirst()
{
    // Serial 4 moves to 1 Feb 2026 and gets a history text, which makes it Bilal's newest visit.
    db().exec(
        QStringLiteral("update PHistory set RgDate = ?, History = 'Chest pain' where MSNO = 4"),
        {QDate(2026, 2, 1)});
    PatientHistoryScreen h(db(), m_tdb->session());
    // The patient list has one row per patient, three in all, not one per registration.
    QCOMPARE(h.patients()->model()->rowCount(), 3);
    h.findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("hussain"));
    QCOMPARE(h.patients()->model()->rowCount(), 1);
    h.choosePatient(0);
    // Bilal's two visits are listed newest first, so row 0 is PRNO 202601-00004.
    QCOMPARE(h.visits()->model()->rowCount(), 2);
    QCOMPARE(h.visits()->model()->index(0, 1).data().toString(), QStringLiteral("202601-00004"));
    h.chooseVisit(0);
    QCOMPARE(h.historyText(), QStringLiteral("Chest pain"));
    // Serial 3 has no history text, and the screen shows ".." for it.
    h.chooseVisit(1);
    QCOMPARE(h.historyText(), QStringLiteral(".."));
}

void TestPatientSearch::accountsTotalsAndTwelveCharacterRule()
{
    // Each row is for PRNO 202601-00001, Muhammad Aslam's serial 1, with AmountIn and AmtRec both
    // set to the amount minus the discount.
    auto row = [&](int loc, double amount, double disc) {
        db().exec(QStringLiteral("insert into PAccount (LOC, PRNO, Dat, ACTNo, Details, Amount, "
                                 "Disc, AmountIn, AmtRec) values (?, '202601-00001', ?, 119, "
                                 "'OPD Charges', ?, ?, ?, ?)"),
                  {loc, QDate(2026, 1, 5), amount, disc, amount - disc, amount - disc});
    };
    row(4, 100.4, 0);
    row(4, 500, 100.5);
    row(3, 750.4, 0);
    PatientAccountsScreen a(db(), m_tdb->session());
    // Opens on the PR number of the newest account row.
    QCOMPARE(a.rows()->model()->rowCount(), 3);
    QCOMPARE(a.patientName(), QStringLiteral("1/ Muhammad Aslam"));
    // Each addition is rounded: 100.4 -> 100, + 500 = 600, + 750.4 -> 1350; net 100 + 399.5 ->
    // 500, + 750.4 -> 1250; a plain sum would print 1351 and 1250.
    QCOMPARE(a.totals(), QStringLiteral("1350 / 101 / 1250"));
    auto* pr = a.findChild<QLineEdit*>(QStringLiteral("prNo"));
    // Eleven characters, one short of a full PR number, clear the name and the rows.
    pr->setText(QStringLiteral("202601-0000"));
    QCOMPARE(a.patientName(), QString());
    QCOMPARE(a.rows()->model()->rowCount(), 0);
    // The full twelve-character number "202601-00001" loads the patient again.
    pr->setText(QStringLiteral("202601-00001"));
    QCOMPARE(a.patientName(), QStringLiteral("1/ Muhammad Aslam"));
}

WARDEX_TEST_MAIN(TestPatientSearch)
#include "tst_patient_search.moc"
