// Input chosen to break things, through the services the screens call: every text is stored and
// read back as typed or refused with a message, every number and date is refused with a message
// or kept, nothing throws, and the check finds the hospital whole afterwards.
#include "ChargeItems.h"
#include "Checker.h"
#include "Database.h"
#include "EquipmentStore.h"
#include "HospitalMasters.h"
#include "ItemCatalogue.h"
#include "PatientSearch.h"
#include "RegistrationDesk.h"
#include "StaffService.h"
#include "StockDocuments.h"
#include "Stress.h"
#include "TestDatabase.h"
#include "TransportDesk.h"
#include "Voucher.h"

#include <QBuffer>
#include <QImage>
#include <QSqlQuery>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace wdx;
using namespace wdx::test;

// Each slot runs on a fresh stress hospital made by init, and cleanup fails the slot if the
// hospital check finds any violation, so a hostile input that corrupts data fails even when its
// own assertions pass.
class TestHostile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void textsKeptAsTyped_data();
    void textsKeptAsTyped();
    void amountsRefusedOrKept_data();
    void amountsRefusedOrKept();
    void quantitiesRefusedOrKept_data();
    void quantitiesRefusedOrKept();
    void datesRefusedOrKept_data();
    void datesRefusedOrKept();
    void picturesOnlyPictures();

private:
    // Both accessors dereference m_tdb, so they are usable only between init and cleanup; cleanup
    // resets it to null.
    Database& db() { return m_tdb->db(); }
    Session& session() { return m_tdb->session(); }
    std::unique_ptr<TestDatabase> m_tdb;
};

void TestHostile::init()
{
    // QtTest calls init before every data row, so each row gets its own database and a value saved
    // by one row can never clash with another, such as the fixed item code used below.
    m_tdb = std::make_unique<TestDatabase>();
    prepareStressHospital(db());
}

// Whatever the input did, the hospital is whole.
void TestHostile::cleanup()
{
    if (m_tdb) {
        // checkDatabase returns one rule per invariant with its violation count; the report text
        // becomes the failure message, so a failure names the broken rule.
        const QList<CheckRule> rules = checkDatabase(db());
        QVERIFY2(totalViolations(rules) == 0, qPrintable(checkReport(rules)));
    }
    m_tdb.reset();
}

void TestHostile::textsKeptAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes and a statement") << QStringLiteral("O'Brien\"; DROP TABLE Patients;--");
    QTest::newRow("wildcards and backslash") << QStringLiteral("100% _sure_ C:\\new\\table");
    // The 15-character phrase repeated 700 times gives 10,500 characters, plus the 3 of the
    // ending, 10,503 in all.
    QTest::newRow("10 KB") << QStringLiteral("Zainab's ward; ").repeated(700) +
                                  QStringLiteral("end");
    QTest::newRow("right to left") << QStringLiteral("مریض کا نام اور پتہ");
    QTest::newRow("emoji") << QStringLiteral("Nurse 👩‍⚕️ with 🩺 and 💊");
    // The text starts and ends with letters, so trimming leaves its tab, newlines and control
    // bytes in place and the readback must keep them.
    QTest::newRow("control characters") << QStringLiteral("tab\there\nnew line\r\x01\x1f\x7f end");
}

void TestHostile::textsKeptAsTyped()
{
    QFETCH(QString, text);

    // Registration: name, contact, address and remarks, read back from the saved record.
    RegistrationDesk desk(db(), session());
    RegistrationFields f = desk.ClearAll();
    f.name = text;
    f.contact = text;
    f.address = text;
    f.remarks = text;
    // An age, a department and a consultant are filled so that only the hostile text can make the
    // check refuse; this relies on the stress hospital having at least one department with a
    // consultant.
    f.age = QStringLiteral("30");
    const QList<DepartmentChoice> deps = desk.departments();
    QVERIFY(!deps.isEmpty());
    f.depId = deps.first().DepID;
    const QList<Consultant> consultants = desk.consultants(f.depId);
    QVERIFY(!consultants.isEmpty());
    f.eid = int(consultants.first().eid);
    desk.LoadAccount(0);
    desk.chooseConsultant(consultants.first());
    // The save runs only when the check passes, and any Problem from either step fails the row
    // with its text, so registration must accept every one of these texts.
    std::optional<Problem> p = desk.check(f);
    if (!p)
        p = desk.save(f);
    QVERIFY2(!p, qPrintable(p ? p->text : QString()));
    // The history row is found through f.PRNO after the save and read by a second desk, so the
    // comparison sees what the database holds rather than anything the first desk kept.
    const qint64 sno =
        db().scalar("select SNO from PHistory where PRNO = ?", {f.PRNO}).toLongLong();
    RegistrationDesk reader(db(), session());
    RegistrationFields back;
    QVERIFY(reader.LoadRecord(sno, back));
    // The form trims what is typed, as it always has; the rest is kept as typed.
    QCOMPARE(back.name, text.trimmed());
    QCOMPARE(back.contact, text.trimmed());
    QCOMPARE(back.address, text.trimmed());
    QCOMPARE(back.remarks, text.trimmed());

    // The search boxes take the same text as a piece to find, never as SQL or a pattern.
    for (const PatientFilter& filter :
         {PatientFilter{text, {}, {}}, PatientFilter{{}, text, {}}, PatientFilter{{}, {}, text}}) {
        const BoundQuery q = PatientSearch::registrations(db(), filter);
        QSqlQuery rows = db().exec(q.sql, q.params);
        QStringList names;
        while (rows.next())
            names.append(rows.value(4).toString());
        QVERIFY2(names.contains(text.trimmed()), qPrintable(names.join(", ").left(200)));
    }
    // The patient search gets only the first 60 characters and must still find at least one row.
    const BoundQuery history = PatientSearch::patients(db(), {text.left(60), {}, {}});
    QVERIFY(db().exec(history.sql, history.params).next());

    // A department's name.
    DepartmentsService departments(db(), session());
    // A department may refuse the text, but when it is kept its name must equal the text
    // untrimmed, unlike the trimmed names checked below.
    Department d{0, text};
    p = departments.save(d, 0);
    if (!p)
        QCOMPARE(db().scalar("select DepName from Departments where DepID = ?", {d.id}).toString(),
                 text);

    // Names of equipment, vehicle types and pharmacy items.
    EquipmentMasters equipment(db());
    // fid starts at 0 and is passed to the save, which sets it to the new asset's key used in the
    // lookups.
    qint64 fid = 0;
    p = equipment.saveEquipment(fid, text, text, false);
    if (!p) {
        QCOMPARE(db().scalar("select FAName from EQAssets where FID = ?", {fid}).toString(),
                 text.trimmed());
        QCOMPARE(db().scalar("select FDesc from EQAssets where FID = ?", {fid}).toString(),
                 text.trimmed());
    }
    qint64 vtid = 0;
    p = TransportDesk(db()).saveType(vtid, text, false);
    if (!p)
        QCOMPARE(db().scalar("select VTname from VehType where VTID = ?", {vtid}).toString(),
                 text.trimmed());
    ItemCatalogue items(db(), session());
    ItemFields item;
    // Only the name and packing are hostile; the code and prices are ordinary so that a refusal
    // can come only from the text.
    item.code = QStringLiteral("HOSTILE");
    item.name = text;
    item.packing = text;
    item.retail = QStringLiteral("12");
    item.tp = QStringLiteral("10");
    p = items.CHK(item);
    if (!p)
        p = items.save(item);
    if (!p)
        QCOMPARE(db().scalar("select Name from Stock where Code = ?", {item.code}).toString(),
                 text.trimmed());

    // A purchase card's reference and a voucher's explanation.
    PurchaseCard card;
    // Supplier 1 and item AMX are taken from the stress hospital, and this save must succeed: the
    // reference is kept untrimmed and the line name only has to be accepted.
    card.supplier = 1;
    card.refNo = text;
    PurchaseLine line;
    line.sno = 1;
    line.code = QStringLiteral("AMX");
    line.name = text;
    line.batch = QStringLiteral("B1");
    line.expiry = QStringLiteral("Dec-2029");
    line.tp = 10;
    line.qty = 1;
    card.lines = {line};
    const SaveResult bought = PurchaseDesk(db(), session(), PurchaseKind::Purchase).save(card);
    QVERIFY2(bought.ok(), qPrintable(bought.problem ? bought.problem->text : QString()));
    QCOMPARE(db().scalar("select RefNO from PurchM where Crd = ?", {bought.number}).toString(),
             text);

    Voucher v(db(), session(), 0);
    // The two lines carry 12.5 in opposite columns so the voucher balances, and both rows must be
    // posted with the text as their description under the voucher's saved key.
    QVERIFY(!v.addLine({130, QStringLiteral("Bank"), text, 12.5, 0}));
    QVERIFY(!v.addLine({107, QStringLiteral("Cash"), text, 0, 12.5}));
    QVERIFY(!v.save());
    QCOMPARE(db().scalar("select count(*) from AccTransactions where Description = ? and RNDT = ?",
                         {text, v.savedKey()})
                 .toInt(),
             2);
}

void TestHostile::amountsRefusedOrKept_data()
{
    QTest::addColumn<double>("amount");
    // Each row gives the amount as a number for the voucher and as text for the charge list, so
    // both entry paths see the same hostile value.
    QTest::addColumn<QString>("typed"); // the same amount as a charge list's text
    QTest::newRow("negative") << -250.0 << "-250";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("a thousandth") << 0.001 << "0.001";
    QTest::newRow("huge") << 1e15 << "1000000000000000";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "abc";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "1e999";
}

void TestHostile::amountsRefusedOrKept()
{
    QFETCH(double, amount);
    QFETCH(QString, typed);
    // A voucher: refused at the line or at the save, or posted balanced.
    Voucher v(db(), session(), 0);
    const auto a = v.addLine({130, QStringLiteral("Bank"), QStringLiteral("x"), amount, 0});
    const auto b = v.addLine({107, QStringLiteral("Cash"), QStringLiteral("x"), 0, amount});
    // Any refusal must carry a message; a voucher that posts proves the amount was finite and
    // positive, so negative, zero, NaN and infinite amounts must be refused either at a line or at
    // the save.
    const auto saved = a || b ? a : v.save();
    if (saved)
        QVERIFY(!saved->text.isEmpty());
    else
        QVERIFY(std::isfinite(amount) && amount > 0);

    // A charge of the charge lists, typed.
    ChargeItemsService charges(db(), session(), ChargeList::GeneralCharges);
    ChargeItem item{GeneralChargeAccount::Opd, 0, QStringLiteral("Hostile charge"), typed, false};
    // When the charge is kept, the stored amount must equal the text read as a number; item.sno,
    // which starts at 0, is the key used in that lookup.
    if (const auto p = charges.save(item, 0))
        QVERIFY(!p->text.isEmpty());
    else
        QCOMPARE(db().scalar("select Amount from GenExpenses where SNO = ? and AccTID = ?",
                             {item.sno, GeneralChargeAccount::Opd})
                     .toDouble(),
                 typed.toDouble());
}

void TestHostile::quantitiesRefusedOrKept_data()
{
    QTest::addColumn<int>("qty");
    QTest::newRow("negative") << -3;
    QTest::newRow("zero") << 0;
    QTest::newRow("huge") << std::numeric_limits<int>::max();
}

void TestHostile::quantitiesRefusedOrKept()
{
    QFETCH(int, qty);
    // Purchase, issue and a sale of that many packs: each is refused with a message, or kept
    // and the store says so; never a negative stock, never an overflowed one.
    PurchaseCard card;
    card.supplier = 1;
    PurchaseLine line;
    line.sno = 1;
    line.code = QStringLiteral("PCM");
    line.name = QStringLiteral("PCM");
    line.batch = QStringLiteral("B1");
    line.expiry = QStringLiteral("Dec-2029");
    line.tp = 10;
    line.qty = qty;
    card.lines = {line};
    const SaveResult bought = PurchaseDesk(db(), session(), PurchaseKind::Purchase).save(card);
    // A kept purchase is allowed only for a quantity of 0 or more, so -3 must be refused; zero and
    // the largest int may be either refused or kept, and the hospital check in cleanup catches any
    // negative or overflowed stock.
    if (!bought.ok())
        QVERIFY(bought.problem && !bought.problem->text.isEmpty());
    else
        QVERIFY(qty >= 0);
    IssueNote note;
    // The issue takes the same quantity of the same code and batch from point 2, whether or not
    // the purchase above was kept.
    note.point = 2;
    note.lines = {{1, QStringLiteral("PCM"), QStringLiteral("PCM"), QStringLiteral("B1"), qty}};
    const SaveResult issued = IssueDesk(db(), session(), IssueKind::Issue).save(note);
    if (!issued.ok())
        QVERIFY(issued.problem && !issued.problem->text.isEmpty());
    else
        QVERIFY(qty >= 0); // a note of nothing moves nothing
}

void TestHostile::datesRefusedOrKept_data()
{
    QTest::addColumn<QDate>("date");
    QTest::newRow("no date") << QDate();
    QTest::newRow("31 February") << QDate(2026, 2, 31); // invalid
    QTest::newRow("year 1") << QDate(1, 1, 1);
    QTest::newRow("year 9999") << QDate(9999, 12, 31);
}

void TestHostile::datesRefusedOrKept()
{
    QFETCH(QDate, date);
    RegistrationDesk desk(db(), session());
    RegistrationFields f = desk.ClearAll();
    f.date = date;
    f.name = QStringLiteral("Dated Patient");
    f.age = QStringLiteral("30");
    const QList<DepartmentChoice> deps = desk.departments();
    f.depId = deps.first().DepID;
    const Consultant c = desk.consultants(f.depId).first();
    f.eid = int(c.eid);
    desk.LoadAccount(0);
    desk.chooseConsultant(c);
    std::optional<Problem> p = desk.check(f);
    if (!p)
        p = desk.save(f);
    // A refusal ends the row. A kept registration means the date was valid, so the empty date and
    // 31 February must be refused, and a kept year 1 or 9999 must read back unchanged.
    if (p) {
        QVERIFY(!p->text.isEmpty());
        return;
    }
    QVERIFY(date.isValid());
    const QDate stored =
        db().scalar("select RgDate from PHistory where PRNO = ?", {f.PRNO}).toDate();
    QCOMPARE(stored, date);
}

void TestHostile::picturesOnlyPictures()
{
    StaffService staff(db(), session());
    // The photo checks use the staff member with the lowest EID in the stress hospital.
    const qint64 eid = db().scalar("select min(EID) from Staff").toLongLong();
    // Not pictures: text, a truncated PNG, nothing at all, a file that is not there.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // After each refused store the employee must still have no photo, so a refusal leaves nothing
    // behind.
    for (const QByteArray& bytes : {QByteArray("GIF89a; DROP TABLE Staff;"), png.left(20)}) {
        const auto p = staff.storePicture(eid, PictureKind::Photo, bytes);
        QVERIFY(p && !p->text.isEmpty());
        QVERIFY(staff.picture(eid, PictureKind::Photo).isEmpty());
    }
    const auto missing =
        staff.storePictureFile(eid, PictureKind::Photo, QStringLiteral("/nonexistent/photo.png"));
    QVERIFY(missing && !missing->text.isEmpty());
    // A picture is kept byte for byte.
    QVERIFY(!staff.storePicture(eid, PictureKind::Photo, png));
    QCOMPARE(staff.picture(eid, PictureKind::Photo), png);
}

WARDEX_TEST_MAIN(TestHostile)
#include "tst_hostile.moc"
