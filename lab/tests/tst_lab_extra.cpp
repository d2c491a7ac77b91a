/*
 * Tests the "Laboratory Extra" desk and screen: five diagnostic report texts stored on a PHistory
 * registration, and test images stored per registration. init makes two registrations of the same
 * patient: the first through the fixture, the second inserted directly with monthly serial 90.
 * This lets report saves and image serials be checked per PR number. LabExtraDesk must load a PR
 * number before save and addImage have any effect, and most commands return an optional problem
 * that is empty on success. The screen cases install a ScriptedPrompt for their run and remove it
 * at the end.
 */
#include "ConsultantScreen.h"
#include "LabExtra.h"
#include "LabExtraScreen.h"
#include "LabFixture.h"
#include "LabScreens.h"
#include "LabSearchFrame.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "ScreenRegistry.h"
#include "TestCatalogue.h"
#include "TestDatabase.h"
#include "TestReportScreen.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace wdx;
using namespace wdx::test;

// "Laboratory Extra": the five reports of the loaded registration and the test images of its
// patient, stored whole and numbered per registration.
class TestLabExtra : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_fx = std::make_unique<LabFixture>(db());
        m_first = m_fx->registrationPrNo(db(), QStringLiteral("Zainab Bibi"));
        m_pid = db().scalar(QStringLiteral("select PID from PHistory where PRNO = ?"), {m_first})
                    .toLongLong();
        // The same patient's second visit.
        m_second = RegistrationDesk::prNumber(QDate::currentDate(), 90);
        db().exec(QStringLiteral("insert into PHistory (Mont, MSNO, PRNO, RgDate, PID, EID, "
                                 "DepID, Age) values (?, 90, ?, ?, ?, ?, 1, '34')"),
                  {RegistrationDesk::monthText(QDate::currentDate()), m_second,
                   QDate::currentDate(), m_pid, m_fx->consultant});
    }
    void cleanup()
    {
        m_fx.reset();
        m_tdb.reset();
    }
    void loadShowsTheRegistration();
    void failedLoadForgetsTheRegistration();
    void reportsSaveToTheLoadedRegistration();
    void reportRights();
    void imagesComeBackByteForByte_data();
    void imagesComeBackByteForByte();
    void imageSerialsPerRegistration();
    void twoDesksAddingAtOnce();
    void failedImageSaveIsReported();
    void shownSize_data();
    void shownSize();
    void imagePrintout();
    void screenAddsShowsAndDeletesImages();
    void consultantOpensLabRecordsLocked();

private:
    Database& db() { return m_tdb->db(); }
    // The bytes depend only on the seed, so a failing row gives the same data every run. Any value
    // from 0 to 255 can appear, including zero bytes.
    static QByteArray randomBytes(int length, quint32 seed)
    {
        QRandomGenerator g(seed);
        QByteArray b(length, Qt::Uninitialized);
        for (char& c : b)
            c = char(g.bounded(256));
        return b;
    }

    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<LabFixture> m_fx;
    QString m_first, m_second;
    qint64 m_pid = 0;
};

void TestLabExtra::loadShowsTheRegistration()
{
    // Only the X-ray text is set, so the other four reports must read back as ".".
    db().exec(QStringLiteral("update PHistory set Xray = 'Chest clear' where PRNO = ?"), {m_first});
    LabExtraDesk desk(db(), m_tdb->session());
    QVERIFY(desk.load(m_first));
    QCOMPARE(desk.prNo(), m_first);
    QCOMPARE(desk.patientId(), m_pid);
    // The date is formatted with the C locale, so the month abbreviation does not depend on the
    // machine's locale.
    QCOMPARE(desk.description(),
             QStringLiteral("Name: Zainab Bibi,  Age: 34, Dep: Medicine, "
                            "Date: ") +
                 QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd-MMM-yyyy")));
    // A report never written shows ".".
    QCOMPARE(desk.reports(), (DiagnosticReports{".", "Chest clear", ".", ".", "."}));

    // A registration without a department (an older one whose department was deleted) still
    // loads.
    db().exec(QStringLiteral("update PHistory set DepID = NULL where PRNO = ?"), {m_second});
    QVERIFY(desk.load(m_second));
    QCOMPARE(desk.prNo(), m_second);
    QVERIFY(desk.description().contains(QStringLiteral("Dep: ,")));
}

void TestLabExtra::failedLoadForgetsTheRegistration()
{
    LabExtraDesk desk(db(), m_tdb->session());
    QVERIFY(desk.load(m_first));
    // Loading an unknown PR number returns false and also drops the registration loaded before it.
    QVERIFY(!desk.load(QStringLiteral("209901-99999")));
    QVERIFY(!desk.isLoaded());
    QCOMPARE(desk.description(), QStringLiteral(" "));
    QCOMPARE(desk.reports(), DiagnosticReports{});
    // "Save" then writes nothing, to neither registration.
    const auto p =
        desk.save(QStringLiteral("209901-99999"), {QStringLiteral("scan"), {}, {}, {}, {}});
    QVERIFY(p);
    QCOMPARE(p->text, QStringLiteral("Record with PRNO: 209901-99999 does not exist."));
    QCOMPARE(p->title, QStringLiteral("Search"));
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from PHistory where Ultrasound is not "
                                        "null"))
                 .toInt(),
             0);
    // Without a loaded registration, addImage returns no problem and writes no row.
    QVERIFY(!desk.addImage(QByteArray("jpeg"), {}));
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from TestImages")).toInt(), 0);
    // An empty "PR No:" saves nothing and says nothing.
    QVERIFY(!desk.save({}, {}));
}

// Empty reports are stored as "."; the texts go to the loaded registration even when another PR
// number has been typed meanwhile.
void TestLabExtra::reportsSaveToTheLoadedRegistration()
{
    LabExtraDesk desk(db(), m_tdb->session());
    QVERIFY(desk.load(m_first));
    // The typed "2026" is ignored and the texts go to the loaded first registration. The leading
    // space and the trailing carriage return and newline are trimmed. Text made only of spaces is
    // stored as ".", like empty text.
    const auto p = desk.save(QStringLiteral("2026"), {QStringLiteral(" Liver normal's size \r\n"),
                                                      {},
                                                      QStringLiteral("Sinus rhythm"),
                                                      {},
                                                      QStringLiteral("   ")});
    QVERIFY(p);
    QCOMPARE(p->text, QStringLiteral("Record Saved."));
    QCOMPARE(p->title, QStringLiteral("Save"));
    QSqlQuery q = db().exec(QStringLiteral("select Ultrasound, Xray, ECG, CTScan, MRI from "
                                           "PHistory where PRNO = ?"),
                            {m_first});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Liver normal's size"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("."));
    QCOMPARE(q.value(2).toString(), QStringLiteral("Sinus rhythm"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("."));
    QCOMPARE(q.value(4).toString(), QStringLiteral("."));
    // The second registration is untouched: its Ultrasound stays NULL.
    QVERIFY(
        db().scalar(QStringLiteral("select Ultrasound from PHistory where PRNO = ?"), {m_second})
            .isNull());
}

void TestLabExtra::reportRights()
{
    Session& s = m_tdb->session();
    // After clearing all rights and setting only these two flags, X-ray and ECG are the only
    // editable reports.
    s.Rights.clear();
    s.Rights.set(LabRights, Flag::RJ, true);
    s.Rights.set(LabRights, Flag::RM, true);
    LabExtraDesk desk(db(), s);
    QCOMPARE(desk.canEdit(Diagnostic::Ultrasound), false);
    QCOMPARE(desk.canEdit(Diagnostic::Xray), true);
    QCOMPARE(desk.canEdit(Diagnostic::ECG), true);
    QCOMPARE(desk.canEdit(Diagnostic::CTScan), false);
    QCOMPARE(desk.canEdit(Diagnostic::MRI), false);
    QVERIFY(desk.load(m_first));
    // The save carries only an Ultrasound text, which these rights do not allow, so the whole save
    // is refused.
    const auto p = desk.save(m_first, {QStringLiteral("x"), {}, {}, {}, {}});
    QVERIFY(p);
    QCOMPARE(p->text, QStringLiteral("Permission not granted."));
    QCOMPARE(desk.addImage(QByteArray("x"), {})->text, QStringLiteral("Permission not granted."));
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from TestImages")).toInt(), 0);
}

void TestLabExtra::imagesComeBackByteForByte_data()
{
    QTest::addColumn<int>("length");
    // The lengths sit at and around multiples of 10000 bytes, which the row names count as blocks,
    // plus a single byte.
    QTest::newRow("two and a half blocks") << 25000;
    QTest::newRow("exactly two blocks") << 20000;
    QTest::newRow("one short of a block") << 9999;
    QTest::newRow("one byte") << 1;
}

void TestLabExtra::imagesComeBackByteForByte()
{
    QFETCH(int, length);
    // Using the length as the seed gives each row different bytes.
    const QByteArray bytes = randomBytes(length, quint32(length));
    LabExtraDesk desk(db(), m_tdb->session());
    QVERIFY(desk.load(m_first));
    qint64 sno = 0;
    QVERIFY(!desk.addImage(bytes, {}, &sno));
    // The first image of a registration gets serial 1.
    QCOMPARE(sno, 1);
    QCOMPARE(desk.image(1, m_first), bytes);
    QSqlQuery q = db().exec(
        QStringLiteral("select FileLength, Description, PID from TestImages where PRNO = ?"),
        {m_first});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), qint64(length));
    // With no description given, the desk stores its own default text.
    QCOMPARE(q.value(1).toString(), QStringLiteral("Test Sheet Iamge"));
    // The image row carries the patient id of the loaded registration.
    QCOMPARE(q.value(2).toLongLong(), m_pid);
}

// Serials count per registration; deleting one registration's image keeps the others.
void TestLabExtra::imageSerialsPerRegistration()
{
    LabExtraDesk desk(db(), m_tdb->session());
    QVERIFY(desk.load(m_first));
    qint64 sno = 0;
    QVERIFY(!desk.addImage("first-1", QStringLiteral("Blood film"), &sno));
    QCOMPARE(sno, 1);
    QVERIFY(!desk.addImage("first-2", {}, &sno));
    QCOMPARE(sno, 2);
    // The next serial is one past the highest serial of the loaded registration.
    QCOMPARE(desk.nextImageSerial(), 3);
    QVERIFY(desk.load(m_second));
    // The second registration counts from 1 again.
    QVERIFY(!desk.addImage("second-1", {}, &sno));
    QCOMPARE(sno, 1);

    // images(false) lists only the loaded registration's image. images(true) lists all three of
    // the patient's images, and the first one listed is the first registration's serial 1.
    QCOMPARE(desk.images(false).size(), 1);
    const QList<TestImageRow> all = desk.images(true);
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.first().Description, QStringLiteral("Blood film"));

    // An image is picked by serial and PR number, so only the first registration's serial 1 is
    // removed.
    QVERIFY(!desk.deleteImage(1, m_first));
    QCOMPARE(desk.image(1, m_first), QByteArray());
    QCOMPARE(desk.image(2, m_first), QByteArray("first-2"));
    QCOMPARE(desk.image(1, m_second), QByteArray("second-1"));
    // An empty file adds nothing.
    QVERIFY(!desk.addImage({}, {}, &sno));
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from TestImages")).toInt(), 2);
}

void TestLabExtra::twoDesksAddingAtOnce()
{
    // Each run copies the session and points it at its own connection, so the two desks do not
    // share one.
    Session base = m_tdb->session();
    const QString pr = m_first;
    QList<QByteArray> bytes{randomBytes(30000, 1), randomBytes(12345, 2)};
    QList<qint64> serials{0, 0};
    // The lambda runs twice, each time on its own connection. errors holds one text per run, which
    // stays empty unless the lambda throws. Problems are rethrown as DbError so they show up in
    // errors.
    const QStringList errors = m_tdb->runTogether(2, [&](int i, Database& conn) {
        Session s = base;
        s.MainConnection = &conn;
        LabExtraDesk desk(conn, s);
        if (!desk.load(pr))
            throw DbError(QStringLiteral("not loaded"));
        if (const auto p = desk.addImage(bytes[i], {}, &serials[i]))
            throw DbError(p->text);
    });
    QCOMPARE(errors, (QStringList{QString(), QString()}));
    QList<qint64> sorted = serials;
    std::sort(sorted.begin(), sorted.end());
    // The two serials come out as 1 and 2 in either order: two desks adding at the same time never
    // share a serial.
    QCOMPARE(sorted, (QList<qint64>{1, 2}));
    LabExtraDesk desk(db(), m_tdb->session());
    QVERIFY(desk.load(pr));
    // Each byte array is found under the serial its own desk received.
    QCOMPARE(desk.image(int(serials[0]), pr), bytes[0]);
    QCOMPARE(desk.image(int(serials[1]), pr), bytes[1]);
}

// A registration removed after it was loaded: the image is refused by its key, the failure is
// reported and nothing is left behind.
void TestLabExtra::failedImageSaveIsReported()
{
    LabExtraDesk desk(db(), m_tdb->session());
    QVERIFY(desk.load(m_second));
    // The registration is deleted after the desk loaded it, so the insert is refused by the key on
    // the PR number.
    db().exec(QStringLiteral("delete from PHistory where PRNO = ?"), {m_second});
    qint64 sno = 0;
    const auto p = desk.addImage(randomBytes(15000, 3), {}, &sno);
    QVERIFY(p);
    // The failure is shown as critical under the add-image title, sno stays 0, and no TestImages
    // row is left behind.
    QCOMPARE(p->icon, Problem::Icon::Critical);
    QCOMPARE(p->title, QStringLiteral("Add Test Image"));
    QCOMPARE(sno, 0);
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from TestImages")).toInt(), 0);
    // The desk goes on working for the next registration.
    QVERIFY(desk.load(m_first));
    QVERIFY(!desk.addImage("ok", {}, &sno));
    QCOMPARE(sno, 1);
}

void TestLabExtra::shownSize_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("shown");
    // Wide and square images are fitted to width 4300: 2000 x 1000 is scaled by 2.15. The tall one
    // is fitted to height 5700: 600 x 1200 is scaled by 4.75. Small images are scaled up too.
    QTest::newRow("wide") << QSize(2000, 1000) << QSize(4300, 2150);
    QTest::newRow("tall") << QSize(600, 1200) << QSize(2850, 5700);
    QTest::newRow("square") << QSize(50, 50) << QSize(4300, 4300);
}

void TestLabExtra::shownSize()
{
    QFETCH(QSize, image);
    QFETCH(QSize, shown);
    QCOMPARE(LabExtraDesk::shownSize(image), shown);
}

// rptTestImage prints the stored picture under its PR number, from memory. With
// WARDEX_PDF_DIR set it is also written there as a PDF; WARDEX_TEST_PHOTO names a JPEG to use
// instead of the drawn one.
void TestLabExtra::imagePrintout()
{
    QByteArray jpeg;
    const QString photo = qEnvironmentVariable("WARDEX_TEST_PHOTO");
    if (!photo.isEmpty()) {
        QFile f(photo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        jpeg = f.readAll();
    } else {
        // Without a photo, a 640 x 480 sheet with horizontal lines is drawn and encoded in memory
        // as a JPEG at quality 90.
        QImage sheet(640, 480, QImage::Format_RGB32);
        sheet.fill(QColor(250, 248, 240));
        QPainter p(&sheet);
        p.setPen(QPen(QColor(40, 60, 120), 3));
        for (int y = 60; y < 460; y += 40)
            p.drawLine(40, y, 600, y);
        p.end();
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(sheet.save(&buffer, "JPG", 90));
    }
    LabExtraDesk desk(db(), m_tdb->session());
    QVERIFY(desk.load(m_first));
    QVERIFY(!desk.addImage(jpeg, QStringLiteral("CBC sheet")));
    QCOMPARE(desk.image(1, m_first), jpeg);
    // A serial with no stored image gives no printout.
    QVERIFY(!desk.imagePrintout(2, m_first));
    std::optional<ReceptionPrintout> p = desk.imagePrintout(1, m_first);
    QVERIFY(p);
    // The printout shows the PR number as Label1, and Image1 has the decoded size of the stored
    // JPEG.
    QCOMPARE(p->report.caption(QStringLiteral("Label1")), m_first);
    QCOMPARE(p->report.image(QStringLiteral("Image1")).size(), QImage::fromData(jpeg).size());
    const ReportPages pages = PrepareReport(p->report, p->sql, p->params, p->withHeading,
                                            p->withHeading, m_tdb->session());
    QCOMPARE(pages.count(), 1);
    QVERIFY(pages.pages.first().texts().contains(m_first));
    const QString dir = qEnvironmentVariable("WARDEX_PDF_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        // The engine name keeps PDFs from different database engines apart in the same directory.
        SaveReportPdf(pages, dir + QStringLiteral("/test-image-") + engineName(m_tdb->engine()) +
                                 QStringLiteral(".pdf"));
    }
}

// The screen loads at twelve characters, adds a file's image, shows it scaled and deletes it
// after the question.
void TestLabExtra::screenAddsShowsAndDeletesImages()
{
    ScriptedPrompt prompt;
    Prompt::install(&prompt);
    LabExtraScreen screen(db(), m_tdb->session());
    // The menu item's caption names the tab the screen opens on.
    screen.setProperty("page", QStringLiteral("Test Images"));
    screen.show();
    // "Test Images" opens tab 5, and "CT Scan" maps to tab 3.
    QCOMPARE(screen.tabs()->currentIndex(), 5);
    QCOMPARE(LabExtraScreen::tabOfPage(QStringLiteral("CT Scan")), 3);
    // Eleven characters of the PR number do not load it; the twelfth loads it without Enter being
    // pressed.
    screen.prNoBox()->setText(m_first.left(11));
    QVERIFY(!screen.desk().isLoaded());
    screen.prNoBox()->setText(m_first);
    QVERIFY(screen.desk().isLoaded());
    QVERIFY(screen.findChild<QLabel*>(QStringLiteral("Description"))
                ->text()
                .contains(QStringLiteral("Zainab Bibi")));

    QTemporaryDir dir;
    QImage sheet(300, 600, QImage::Format_RGB32);
    sheet.fill(Qt::darkCyan);
    const QString path = dir.filePath(QStringLiteral("sheet.jpg"));
    QVERIFY(sheet.save(path, "JPG"));
    // The file's image is added and shown. The 300 x 600 sheet is taller than it is wide, so the
    // shown pixmap must stay upright.
    screen.addImageFile(path);
    auto* images = screen.findChild<QTableWidget*>(QStringLiteral("Images"));
    QCOMPARE(images->rowCount(), 1);
    const QPixmap shown = screen.findChild<QLabel*>(QStringLiteral("Picture"))->pixmap();
    QVERIFY(!shown.isNull());
    QVERIFY(shown.height() > shown.width()); // higher than wide: kept upright
    // After the first image, the serial box shows the next serial, 2.
    QCOMPARE(screen.findChild<QLineEdit*>(QStringLiteral("ImageSNO"))->text(), QStringLiteral("2"));

    images->selectRow(0);
    // Answering no keeps the row and the question is asked once. Answering yes on the second try
    // deletes the image.
    prompt.answers = {false};
    screen.deleteImage();
    QCOMPARE(prompt.asked, QStringList{QStringLiteral("Do you want to delete the selected test?")});
    QCOMPARE(images->rowCount(), 1);
    prompt.answers = {true};
    screen.deleteImage();
    QCOMPARE(images->rowCount(), 0);
    Prompt::install(nullptr);
}

// "Laboratory Tests" shows only the chosen patient's invoice and cannot move to another; the
// diagnostics open read-only on the chosen tab. With WARDEX_SCREENSHOT_DIR set the consultant's
// page is saved there as a picture.
void TestLabExtra::consultantOpensLabRecordsLocked()
{
    ScriptedPrompt prompt;
    Prompt::install(&prompt);
    // A second patient with serial 50 and invoice 2 lets the test check that the report screen
    // never moves to that invoice.
    const QString other =
        m_fx->registrationPrNo(db(), QStringLiteral("Other Patient"), QDate::currentDate(), 50);
    db().exec(QStringLiteral("insert into Lab (InvNo, PRNO, Specimen, Dat, DelDat, EID) values "
                             "(1, ?, 'Blood', ?, ?, ?), (2, ?, 'Urine', ?, ?, ?)"),
              {m_first, QDate::currentDate(), QDate::currentDate(), m_fx->consultant, other,
               QDate::currentDate(), QDate::currentDate(), m_fx->consultant});
    db().exec(QStringLiteral("update PHistory set History = 'Fever for three days', Medicine = ? "
                             "where PRNO = ?"),
              {QStringLiteral("Tab. Panadol 500mg       ( 1+1+1 )\r\nSyp. Amoxil       ( BD )"),
               m_first});
    db().exec(QStringLiteral("update PHistory set Ultrasound = 'Liver normal' where PRNO = ?"),
              {m_first});
    db().exec(QStringLiteral("insert into PrescTiming (SNO, Code, Timings) values "
                             "(1, 'TDS', '1+1+1 after meals'), (2, 'BD', 'Twice a day')"));
    db().exec(QStringLiteral("insert into Advices (SNO, Code, Advice) values "
                             "(1, 'RST', 'Rest for three days')"));
    ScreenRegistry registry;
    registerLabScreens(registry);
    // The consultant page is built through the screen registry.
    std::unique_ptr<QWidget> page(registry.create(ScreenId::Consultant, db(), m_tdb->session()));
    auto* consultant = qobject_cast<ConsultantScreen*>(page.get());
    QVERIFY(consultant);
    page->resize(1280, 760);
    page->show();
    QTableWidget* list = consultant->patientList();
    int row = -1;
    // Column 6 of the patient list holds the PR number.
    for (int r = 0; r < list->rowCount(); ++r) {
        if (list->item(r, 6)->text() == m_first)
            row = r;
    }
    QVERIFY(row >= 0);
    auto* labTests = page->findChild<QPushButton*>(QStringLiteral("LabTests"));
    // The Laboratory Tests button stays disabled until a patient row is chosen.
    QVERIFY(!labTests->isEnabled());
    list->setCurrentCell(row, 1);
    QCOMPARE(consultant->desk().prNo(), m_first);
    QVERIFY(labTests->isEnabled());
    QCOMPARE(page->findChild<QPlainTextEdit*>(QStringLiteral("History"))->toPlainText(),
             QStringLiteral("Fever for three days"));
    const QString shots = qEnvironmentVariable("WARDEX_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        // Tab 2 is shown only for the picture, then tab 0 is restored so the rest of the test runs
        // the same with or without the variable.
        page->findChild<QTabWidget*>(QStringLiteral("Tabs"))->setCurrentIndex(2);
        QApplication::processEvents();
        page->grab().save(shots + QStringLiteral("/consultant-page-") +
                          engineName(m_tdb->engine()) + QStringLiteral(".png"));
        page->findChild<QTabWidget*>(QStringLiteral("Tabs"))->setCurrentIndex(0);
    }

    labTests->click();
    // Clicking the button opens the report screen as a child of the page, on the chosen patient's
    // invoice 1.
    auto* report = page->findChild<TestReportScreen*>();
    QVERIFY(report);
    QCOMPARE(report->desk().PRNO(), m_first);
    QCOMPARE(report->desk().invoice(), qint64(1));
    for (const char* name : {"Previous", "Next", "Search"})
        QVERIFY2(!report->findChild<QPushButton*>(QLatin1String(name))->isEnabled(), name);
    auto* reportPr = report->findChild<QLineEdit*>(QStringLiteral("PRNO"));
    QVERIFY(reportPr->isReadOnly());
    QVERIFY(report->findChild<QLineEdit*>(QStringLiteral("LabNo"))->isReadOnly());
    // Enter in the locked boxes reaches no other invoice.
    reportPr->setText(other);
    emit reportPr->returnPressed();
    QCOMPARE(report->desk().invoice(), qint64(1));

    // The first diagnostic button opens the extra screen as a modal dialog on tab 0, loaded with
    // the chosen PR number and with every editing button disabled.
    page->findChild<QPushButton*>(QStringLiteral("Diagnostic0"))->click();
    auto* extra = page->findChild<LabExtraScreen*>();
    QVERIFY(extra);
    QVERIFY(extra->isModal());
    QCOMPARE(extra->tabs()->currentIndex(), 0);
    QCOMPARE(extra->desk().prNo(), m_first);
    QVERIFY(extra->prNoBox()->isReadOnly());
    for (const char* name : {"Save", "Clear", "AddImage", "DeleteImage", "Search"})
        QVERIFY2(!extra->findChild<QPushButton*>(QLatin1String(name))->isEnabled(), name);
    auto* ultrasound = extra->findChild<QPlainTextEdit*>(QStringLiteral("Report0"));
    QCOMPARE(ultrasound->toPlainText(), QStringLiteral("Liver normal"));
    QVERIFY(ultrasound->isReadOnly());
    // Save on the locked screen shows no message.
    extra->save();
    QVERIFY(prompt.shown.isEmpty());
    Prompt::install(nullptr);
}

WARDEX_TEST_MAIN(TestLabExtra)
#include "tst_lab_extra.moc"
