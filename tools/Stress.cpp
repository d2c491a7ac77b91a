/*
 * Drives a concurrent load test of the hospital's desks. stressMix turns "kind=weight" text into
 * the weights each workstation draws from. prepareStressHospital seeds a small hospital once: the
 * demo masters, six items at three points, lab tests, equipment and pay records. Each
 * StressWorkstation owns a session and a seeded random generator, loads the master lists in its
 * constructor, and then saveOne repeatedly picks a document kind by weight and saves it through
 * the same desk classes a user would use. Every attempt is classed as saved, refused by the
 * screen, or failed with an engine error. Keys written into remarks and reference numbers make
 * each saved document traceable to its workstation.
 */
#include "Stress.h"

#include "AccountSessions.h"
#include "AdmissionDesk.h"
#include "Clock.h"
#include "Consumption.h"
#include "Database.h"
#include "DemoHospital.h"
#include "EquipmentStore.h"
#include "LabOrderDesk.h"
#include "Ledger.h"
#include "Money.h"
#include "Payroll.h"
#include "RegistrationDesk.h"
#include "SaleDesk.h"
#include "Schema.h"
#include "StockDocuments.h"
#include "StockModel.h"
#include "Voucher.h"

#include <QDate>
#include <QSqlQuery>
#include <QTime>
#include <stdexcept>

namespace wdx {

namespace {

// Default weights: the counters' documents most, the month's payroll least.
const QList<QPair<QString, int>> DefaultMix = {
    {QStringLiteral("registration"), 8},   {QStringLiteral("admission"), 3},
    {QStringLiteral("discharge"), 2},      {QStringLiteral("lab-order"), 5},
    {QStringLiteral("purchase"), 4},       {QStringLiteral("purchase-return"), 1},
    {QStringLiteral("issue"), 5},          {QStringLiteral("issue-return"), 1},
    {QStringLiteral("sale"), 8},           {QStringLiteral("sale-return"), 2},
    {QStringLiteral("consumption"), 3},    {QStringLiteral("payroll-month"), 1},
    {QStringLiteral("salary-payment"), 2}, {QStringLiteral("voucher"), 3},
    {QStringLiteral("equipment"), 3},      {QStringLiteral("session-close"), 1}};

const char* const Items[] = {"AMX", "PCM", "BRF", "ORS", "INS", "SYR"};
constexpr int Points = 3;

// A refusal is a message the screen has for the case. An engine's error passed on as the
// message (a deadlock, a lock timeout) is a failure that reached the user.
bool isEngineError(const QString& text)
{
    // Matched as case-insensitive substrings, so any message containing one of these fragments
    // counts as Failed rather than Refused.
    static const char* const Marks[] = {"deadlock detected",
                                        "could not serialize",
                                        "database is locked",
                                        "ERROR:",
                                        "lock timeout",
                                        "constraint failed",
                                        "violates"};
    for (const char* m : Marks)
        if (text.contains(QLatin1String(m), Qt::CaseInsensitive))
            return true;
    return false;
}

// No problem means Saved and keeps the key. Otherwise the message text alone decides between
// Failed and Refused.
StressOutcome outcomeOf(const QString& document, const QString& key,
                        const std::optional<Problem>& problem)
{
    if (!problem)
        return {StressOutcome::Kind::Saved, document, key, {}};
    return {isEngineError(problem->text) ? StressOutcome::Kind::Failed
                                         : StressOutcome::Kind::Refused,
            document, key, problem->text};
}

} // namespace

// The kinds come out in DefaultMix order, which is also the order the --mix error message lists
// them in.
QStringList stressKinds()
{
    QStringList names;
    for (const auto& [name, weight] : DefaultMix)
        names.append(name);
    return names;
}

// Starts from the defaults and overrides only the named kinds. For example, "sale=0,voucher=10"
// switches off sales and triples vouchers. A part without '=' has an empty weight, which fails
// toInt and throws, as do an unknown kind and a negative weight. Empty parts between commas are
// skipped.
QMap<QString, int> stressMix(const QString& text)
{
    QMap<QString, int> mix;
    for (const auto& [name, weight] : DefaultMix)
        mix.insert(name, weight);
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.section(QLatin1Char('='), 0, 0).trimmed();
        bool ok = false;
        const int weight = part.section(QLatin1Char('='), 1).trimmed().toInt(&ok);
        if (!mix.contains(name) || !ok || weight < 0)
            throw std::invalid_argument(
                qPrintable(QStringLiteral("--mix: \"%1\" is not kind=weight with a kind of: %2")
                               .arg(part, stressKinds().join(QStringLiteral(", ")))));
        mix[name] = weight;
    }
    return mix;
}

void prepareStressHospital(Database& db)
{
    schema::ensureCurrent(db);
    // Any department means the hospital is already prepared, so running this twice adds nothing.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Departments")).toInt() > 0)
        return;
    DemoHospital demo;
    demo.days = 1;
    demo.wholeHospital = false;
    demo.registrationsADay = 6;
    demo.run(db);

    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Company (ID, Name) VALUES (1, 'Stress Pharma')"));
    db.exec(QStringLiteral("INSERT INTO Supplier (SID, Name) VALUES (1, 'Stress Traders'),"
                           " (2, 'Night Supplies')"));
    StockModel stock(db);
    int sno = 0;
    // Each item is made known at points 1 to 3. The UPDATE filters only on Code, so the second,
    // fourth and sixth items get packs of 10 at every point.
    for (const char* code : Items) {
        db.exec(QStringLiteral("INSERT INTO Stock (Code, SNO, Name, Retail, TP, Cost, cmp)"
                               " VALUES (?, ?, ?, 120, 100, 95, 1)"),
                {QString::fromLatin1(code), ++sno, QStringLiteral("Item %1").arg(code)});
        for (int point = 1; point <= Points; ++point)
            stock.ensurePointItem(QString::fromLatin1(code), point);
        // Every other item is sold in packs of 10 with loose units at the counter.
        if (sno % 2 == 0)
            db.exec(QStringLiteral("UPDATE StockIssued SET Pack = 10 WHERE Code = ?"),
                    {QString::fromLatin1(code)});
    }
    // Two laboratory tests of one line each.
    db.exec(QStringLiteral("INSERT INTO TestRepHeading (HID, HeadName) VALUES (1, 'Haematology')"));
    int tsno = 0;
    // Each test gets exactly one heading and one description line, both tied to it by Code and
    // numbered 1.
    for (const auto& [code, name, price] :
         {std::tuple{"HB", "Haemoglobin", 200}, std::tuple{"ESR", "Sedimentation Rate", 150},
          std::tuple{"CBC", "Complete Blood Count", 450}}) {
        db.exec(QStringLiteral("INSERT INTO TMain (Code, SNO, Name, Price, POP, HID, AccTID)"
                               " VALUES (?, ?, ?, ?, 'A', 1, 120)"),
                {QString::fromLatin1(code), ++tsno, QString::fromLatin1(name), price});
        db.exec(
            QStringLiteral("INSERT INTO THeading (Code, HSNO, Heading, HPNO) VALUES (?, 1, ?, 1)"),
            {QString::fromLatin1(code), QString::fromLatin1(name)});
        db.exec(QStringLiteral("INSERT INTO TDes (Code, HSNO, DSNO, Des, UNIT, Result, Range, DPNO)"
                               " VALUES (?, 1, 1, ?, 'g/dl', '', '.', 1)"),
                {QString::fromLatin1(code), QString::fromLatin1(name)});
    }
    tx.commit();

    // The equipment masters are saved after the commit, through their own desk. Any refusal aborts
    // the preparation.
    EquipmentMasters equipment(db);
    for (const char* name : {"Emergency", "Operation Theatre", "Ward A"}) {
        qint64 id = 0;
        if (auto p = equipment.saveSection(id, QString::fromLatin1(name), false))
            throw std::runtime_error(qPrintable(p->text));
    }
    for (const char* name : {"Wheel Chair", "Stretcher", "Oxygen Cylinder", "BP Apparatus"}) {
        qint64 id = 0;
        if (auto p =
                equipment.saveEquipment(id, QString::fromLatin1(name), QStringLiteral(".."), false))
            throw std::runtime_error(qPrintable(p->text));
    }

    Session admin = Session::administrator(QStringLiteral("STRESS-SETUP"), &db);
    Payroll payroll(db, admin);
    QSqlQuery staff = db.exec(QStringLiteral("SELECT EID FROM Staff ORDER BY EID"));
    QList<qint64> eids;
    while (staff.next())
        eids.append(staff.value(0).toLongLong());
    // Every staff member gets a pay record with Pay = 30000 + 1000 × (EID % 7). For example, EID 9
    // gets 32000.
    for (qint64 eid : eids) {
        PayRecord r;
        r.Pay = 30000 + 1000 * double(eid % 7);
        r.Pother = 1500;
        r.DOP = 250;
        if (auto p = payroll.savePayRecord(eid, r))
            throw std::runtime_error(qPrintable(p->text));
    }
}

// The seed is mixed with the number so that workstations sharing a seed still draw different
// sequences: seed 5 and workstation 3 give 5 × 7919 + 3. The name is zero-padded, so workstation 7
// is "WS-07".
StressWorkstation::StressWorkstation(Database& db, int number, quint64 seed, QMap<QString, int> mix)
    : m_db(db), m_random(seed * 7919 + quint64(number)), m_mix(std::move(mix)), m_number(number),
      m_seed(seed)
{
    m_session =
        Session::administrator(QStringLiteral("WS-%1").arg(number, 2, 10, QLatin1Char('0')), &db);
    m_session.IsServer = false;
    m_session.CurrentUserId = 100 + number;
    m_session.CurrentUserName = QStringLiteral("clerk%1").arg(number);
    // The total weight is the upper bound of saveOne's draw. It is 0 when every weight is 0.
    for (auto it = m_mix.cbegin(); it != m_mix.cend(); ++it)
        m_totalWeight += it.value();
    auto list = [&](const QString& sql) {
        QList<QVariant> out;
        QSqlQuery q = m_db.exec(sql);
        while (q.next())
            out.append(q.value(0));
        return out;
    };
    for (const QVariant& v : list(QStringLiteral("SELECT Code FROM Stock ORDER BY Code")))
        m_codes.append(v.toString());
    for (const QVariant& v : list(QStringLiteral("SELECT Code FROM TMain ORDER BY Code")))
        m_tests.append(v.toString());
    for (const QVariant& v : list(QStringLiteral("SELECT EID FROM PayRoll ORDER BY EID")))
        m_employees.append(v.toLongLong());
    for (const QVariant& v : list(QStringLiteral("SELECT ScID FROM EQSections ORDER BY ScID")))
        m_sections.append(v.toLongLong());
    for (const QVariant& v : list(QStringLiteral("SELECT FID FROM EQAssets ORDER BY FID")))
        m_equipment.append(v.toLongLong());
    // The lists are read once here, so masters added later are not seen by this workstation.
    if (m_codes.isEmpty() || m_tests.isEmpty() || m_employees.isEmpty() || m_sections.isEmpty())
        throw std::runtime_error("the database holds no stress hospital; prepare it first");
}

// For example, seed 42 on computer "WS-03" gives "stress-42-WS-03-1", then "...-2". The serial
// counts calls, including those whose document is refused.
QString StressWorkstation::nextKey()
{
    // Unique across runs too: a later run of the same workstation has another seed.
    return QStringLiteral("stress-%1-%2-%3")
        .arg(m_seed)
        .arg(m_session.ComputerName)
        .arg(++m_serial);
}

QString StressWorkstation::code()
{
    return m_codes.at(int(m_random.bounded(qint64(m_codes.size()))));
}

QString StressWorkstation::batchOf(const QString&)
{
    // The code is ignored: either of two batch names is chosen with equal odds.
    return m_random.bounded(2) == 0 ? QStringLiteral("B1") : QStringLiteral("B2");
}

qint64 StressWorkstation::anyPatient()
{
    // Draws uniformly from 1..MAX(PID). It returns 0 only when there is no patient.
    const qint64 last = m_db.scalar(QStringLiteral("SELECT MAX(PID) FROM Patients")).toLongLong();
    return last > 0 ? 1 + m_random.bounded(last) : 0;
}

qint64 StressWorkstation::anyRegistration()
{
    // Returns one of the last eight serials, floored at 1. For example, last = 5 with a draw of 7
    // gives max(1, -2) = 1.
    const qint64 last = m_db.scalar(QStringLiteral("SELECT MAX(SNO) FROM PHistory")).toLongLong();
    // Mostly the newest registrations, where the counters' work is.
    return last <= 0 ? 0 : std::max<qint64>(1, last - m_random.bounded(qint64(8)));
}

StressOutcome StressWorkstation::saveOne()
{
    // Walks the QMap in key (alphabetical) order, subtracting weights until the pick falls inside
    // one. For example, pick 4 skips admission (weight 3, leaving 1) and lands on consumption
    // (weight 3). If every weight is 0, no kind matches and the empty kind falls through to
    // sessionClose.
    int pick = int(m_random.bounded(std::max(1, m_totalWeight)));
    QString kind;
    for (auto it = m_mix.cbegin(); it != m_mix.cend(); ++it) {
        if (pick < it.value()) {
            kind = it.key();
            break;
        }
        pick -= it.value();
    }
    // Exceptions become Failed outcomes with no key. A database error carries up to 160 characters
    // of its SQL.
    try {
        if (kind == QLatin1String("registration"))
            return registration();
        if (kind == QLatin1String("admission"))
            return admission();
        if (kind == QLatin1String("discharge"))
            return discharge();
        if (kind == QLatin1String("lab-order"))
            return labOrder();
        if (kind == QLatin1String("purchase"))
            return purchase(false);
        if (kind == QLatin1String("purchase-return"))
            return purchase(true);
        if (kind == QLatin1String("issue"))
            return issue(false);
        if (kind == QLatin1String("issue-return"))
            return issue(true);
        if (kind == QLatin1String("sale"))
            return sale(false);
        if (kind == QLatin1String("sale-return"))
            return sale(true);
        if (kind == QLatin1String("consumption"))
            return consumption();
        if (kind == QLatin1String("payroll-month"))
            return payrollMonth();
        if (kind == QLatin1String("salary-payment"))
            return salaryPayment();
        if (kind == QLatin1String("voucher"))
            return voucher();
        if (kind == QLatin1String("equipment"))
            return equipment();
        return sessionClose();
    } catch (const DbError& e) {
        return {StressOutcome::Kind::Failed,
                kind,
                {},
                e.text() + (e.sql().isEmpty()
                                ? QString()
                                : QStringLiteral(" [") + e.sql().left(160) + QLatin1Char(']'))};
    } catch (const std::exception& e) {
        return {StressOutcome::Kind::Failed, kind, {}, QString::fromLocal8Bit(e.what())};
    }
}

namespace {

// The particulars every new registration and admission carries; the remarks hold the key.
void particulars(RegistrationFields& f, const QString& key, QRandomGenerator& random)
{
    // Gender follows the name's first letters. Age is 1 to 80, the contact number has seven
    // digits, and the date and time come from the service clock.
    static const char* const Names[] = {"Ahmed Khan",   "Ayesha Malik", "Bilal Shah",
                                        "Fatima Iqbal", "Hassan Butt",  "Hina Javed"};
    f.name = QString::fromLatin1(Names[random.bounded(6)]);
    f.gender = f.name.startsWith(QLatin1Char('A')) || f.name.startsWith(QLatin1Char('F')) ||
                       f.name.startsWith(QStringLiteral("Hi"))
                   ? QStringLiteral("Female")
                   : QStringLiteral("Male");
    f.age = QString::number(1 + random.bounded(80));
    f.contact = QStringLiteral("0300-%1").arg(int(random.bounded(1000000, 9999999)));
    f.address = QStringLiteral("House %1, Model Town").arg(int(random.bounded(1, 400)));
    f.remarks = key;
    f.date = Clock::today();
    f.time = Clock::now().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

// The loaded PID is saved before particulars overwrites the fields and restored afterwards, so a
// returning patient keeps their identity under fresh particulars.
StressOutcome StressWorkstation::registration()
{
    const QString key = nextKey();
    RegistrationDesk desk(m_db, m_session);
    RegistrationFields f = desk.ClearAll();
    // One in four is a returning patient: several desks may register the same one at once.
    if (m_random.bounded(4) == 0) {
        if (const qint64 pid = anyPatient(); pid > 0)
            desk.loadPatient(pid, f);
    }
    const QString pid = f.PID;
    particulars(f, key, m_random);
    f.PID = pid;
    const QList<DepartmentChoice> departments = desk.departments();
    // Up to ten random departments are tried to find one with consultants. If none is found, the
    // fields stay as ClearAll left them and check decides.
    for (int tries = 0; tries < 10 && !departments.isEmpty(); ++tries) {
        const DepartmentChoice& d =
            departments.at(int(m_random.bounded(qint64(departments.size()))));
        const QList<Consultant> consultants = desk.consultants(d.DepID);
        if (consultants.isEmpty())
            continue;
        const Consultant& c = consultants.at(int(m_random.bounded(qint64(consultants.size()))));
        f.depId = d.DepID;
        f.eid = int(c.eid);
        desk.LoadAccount(0);
        desk.chooseConsultant(c);
        break;
    }
    // A refusal from check is returned without calling save, keeping the key for tracing.
    if (auto p = desk.check(f))
        return outcomeOf(QStringLiteral("registration"), key, p);
    return outcomeOf(QStringLiteral("registration"), key, desk.save(f));
}

StressOutcome StressWorkstation::admission()
{
    const QString key = nextKey();
    AdmissionDesk desk(m_db, m_session);
    AdmissionFields f = desk.ClearAll();
    particulars(f, key, m_random);
    const QList<DepartmentChoice> departments = desk.departments();
    if (!departments.isEmpty()) {
        const DepartmentChoice& d = departments.first();
        f.depId = d.DepID;
        const QList<Consultant> consultants = desk.consultants(d.DepID);
        if (!consultants.isEmpty())
            f.eid = int(consultants.first().eid);
    }
    // Every desk reaches for the first free bed, as people do.
    const QList<BedListEntry> wards = desk.wards();
    if (!wards.isEmpty()) {
        f.rtid = wards.first().id;
        const QList<BedListEntry> rooms = desk.rooms(f.rtid);
        if (!rooms.isEmpty()) {
            f.roomId = rooms.first().id;
            const QList<BedListEntry> beds = desk.beds(f.rtid, f.roomId);
            if (!beds.isEmpty()) {
                f.bedId = beds.first().id;
                if (auto charges = desk.dailyCharges(f.rtid, f.roomId, f.bedId))
                    f.charges = QString::number(*charges);
            }
        }
    }
    if (auto p = desk.check(f))
        return outcomeOf(QStringLiteral("admission"), key, p);
    return outcomeOf(QStringLiteral("admission"), key, desk.save(f));
}

StressOutcome StressWorkstation::discharge()
{
    AdmissionDesk desk(m_db, m_session);
    desk.ClearAll();
    // The previous admission is tried first, then the next one. The parenthesised notes contain no
    // engine marks, so they count as refusals.
    qint64 sno = desk.previousAdmitted();
    if (sno == 0)
        sno = desk.nextAdmitted();
    if (sno == 0)
        return {StressOutcome::Kind::Refused,
                QStringLiteral("discharge"),
                {},
                QStringLiteral("(nobody is admitted)")};
    AdmissionFields f;
    if (!desk.LoadRecord(sno, f))
        return {StressOutcome::Kind::Refused,
                QStringLiteral("discharge"),
                {},
                QStringLiteral("(the admission is gone)")};
    const QString code = desk.startDischarge();
    if (auto p = desk.discharge(code, Clock::today(), QStringLiteral("Recovered")))
        return outcomeOf(QStringLiteral("discharge"), {}, p);
    // Half the discharges also record a recovery of the outstanding balance, with a negative
    // balance clamped to 0.
    if (m_random.bounded(2) == 0)
        return outcomeOf(QStringLiteral("discharge"), {},
                         desk.saveRecovery(std::max(0.0, desk.balance()), 0));
    return outcomeOf(QStringLiteral("discharge"), {}, std::nullopt);
}

StressOutcome StressWorkstation::labOrder()
{
    LabOrderDesk desk(m_db, m_session);
    desk.ClearAll();
    RegistrationFields f;
    const qint64 sno = anyRegistration();
    if (sno == 0 || !desk.LoadRecord(sno, f))
        return {StressOutcome::Kind::Refused,
                QStringLiteral("lab-order"),
                {},
                QStringLiteral("(no registration)")};
    // One or two tests are chosen, and one already on the order is skipped. The first refusal from
    // addTest ends the order unsaved.
    const int n = 1 + int(m_random.bounded(2));
    for (int i = 0; i < n; ++i) {
        const QString test = m_tests.at(int(m_random.bounded(qint64(m_tests.size()))));
        if (desk.hasTest(test))
            continue;
        if (auto p = desk.addTest(test, 0, 0))
            return outcomeOf(QStringLiteral("lab-order"), {}, p);
    }
    return outcomeOf(QStringLiteral("lab-order"), {}, desk.saveTests());
}

StressOutcome StressWorkstation::purchase(bool isReturn)
{
    const QString key = nextKey();
    PurchaseCard card;
    // Supplier 1 or 2 matches the two suppliers that preparation inserts.
    card.supplier = 1 + int(m_random.bounded(2));
    card.refNo = key;
    card.onAccount = m_random.bounded(2) == 0;
    const int n = 1 + int(m_random.bounded(3));
    for (int i = 0; i < n; ++i) {
        PurchaseLine l;
        l.sno = i + 1;
        l.code = code();
        l.batch = batchOf(l.code);
        // A repeated code and batch pair is skipped, and sno is renumbered from the lines actually
        // kept, so numbers stay 1, 2, 3 without gaps.
        bool repeated = false;
        for (const PurchaseLine& o : card.lines)
            repeated = repeated || (o.code == l.code && o.batch == l.batch);
        if (repeated)
            continue;
        l.sno = int(card.lines.size()) + 1;
        l.name = l.code;
        l.expiry = QStringLiteral("Dec-2029");
        l.tp = 100;
        l.retail = 120;
        // Returns take 1 to 4 packs and purchases 2 to 13, and one line in four carries a bonus
        // pack.
        l.qty = isReturn ? 1 + int(m_random.bounded(4)) : 2 + int(m_random.bounded(12));
        l.bon = m_random.bounded(4) == 0 ? 1 : 0;
        card.lines.append(l);
    }
    const SaveResult r =
        PurchaseDesk(m_db, m_session, isReturn ? PurchaseKind::Return : PurchaseKind::Purchase)
            .save(card);
    return outcomeOf(isReturn ? QStringLiteral("purchase-return") : QStringLiteral("purchase"), key,
                     r.problem);
}

StressOutcome StressWorkstation::issue(bool isReturn)
{
    IssueNote note;
    // The point is 1 to 3. Issues move 1 to 6 packs and returns 1 to 2, and no key is attached.
    note.point = 1 + int(m_random.bounded(Points));
    const int n = 1 + int(m_random.bounded(2));
    for (int i = 0; i < n; ++i) {
        IssueLine l;
        l.code = code();
        l.batch = batchOf(l.code);
        bool repeated = false;
        for (const IssueLine& o : note.lines)
            repeated = repeated || (o.code == l.code && o.batch == l.batch);
        if (repeated)
            continue;
        l.sno = int(note.lines.size()) + 1;
        l.name = l.code;
        l.qty = isReturn ? 1 + int(m_random.bounded(2)) : 1 + int(m_random.bounded(6));
        note.lines.append(l);
    }
    const SaveResult r =
        IssueDesk(m_db, m_session, isReturn ? IssueKind::Return : IssueKind::Issue).save(note);
    return outcomeOf(isReturn ? QStringLiteral("issue-return") : QStringLiteral("issue"), {},
                     r.problem);
}

StressOutcome StressWorkstation::sale(bool isReturn)
{
    const QString key = nextKey();
    const QString document = isReturn ? QStringLiteral("sale-return") : QStringLiteral("sale");
    SaleDesk desk(m_db, m_session, isReturn ? SaleKind::Return : SaleKind::Sale);
    SaleBill bill;
    bill.patient = anyPatient();
    bill.remarks = key;
    const int n = 1 + int(m_random.bounded(3));
    for (int i = 0; i < n; ++i) {
        // An item that the desk does not offer at its point is skipped.
        std::optional<SaleLine> l = desk.pointItem(code());
        if (!l)
            continue;
        l->batch = batchOf(l->code);
        bool repeated = false;
        for (const SaleLine& o : bill.lines)
            repeated = repeated || (o.code == l->code && o.batch == l->batch);
        if (repeated)
            continue;
        l->sno = int(bill.lines.size()) + 1;
        // Packs 0 to 2 and loose units below the pack size are drawn, and a line that would be
        // empty is made one pack. For example, pack 10 may give qty 0 and units 7.
        l->qty = int(m_random.bounded(3));
        l->units = l->pack > 1 ? int(m_random.bounded(l->pack)) : 0;
        if (l->qty == 0 && l->units == 0)
            l->qty = 1;
        // The batch's own retail price replaces the line price only when one is found (above 0).
        const double price = desk.batchRetail(l->code, l->batch);
        if (price > 0)
            l->stp = price;
        bill.lines.append(*l);
    }
    // A sale is paid in full at its net total. Returns set no amount received.
    if (!isReturn)
        bill.received = double(SaleTotals::of(bill).net);
    const SaleResult r = desk.save(bill);
    return outcomeOf(document, key, r.problem);
}

StressOutcome StressWorkstation::consumption()
{
    ConsumptionNote note;
    // Consumption is only at points 2 or 3, either one pack or one loose unit.
    note.point = 2 + int(m_random.bounded(2));
    ConsumptionLine l;
    l.sno = 1;
    l.code = code();
    l.name = l.code;
    l.batch = batchOf(l.code);
    l.qty = int(m_random.bounded(2));
    l.units = l.qty == 0 ? 1 : 0;
    note.lines.append(l);
    const SaveResult r = ConsumptionDesk(m_db, m_session).save(note);
    return outcomeOf(QStringLiteral("consumption"), {}, r.problem);
}

StressOutcome StressWorkstation::payrollMonth()
{
    Payroll payroll(m_db, m_session);
    // With no open month, the proposed month is generated.
    const std::optional<SalaryMonth> open = payroll.openMonth();
    QString month = payroll.proposedMonth(Clock::today());
    // An open month is closed and the next generated, or generated again by a desk that has
    // not seen it yet.
    if (open && m_random.bounded(2) == 0) {
        payroll.closeMonth(open->Mont);
        month = Payroll::monthText(Payroll::monthDate(open->Mont).addMonths(1));
    } else if (open) {
        month = open->Mont;
    }
    return outcomeOf(QStringLiteral("payroll-month"), {}, payroll.generate(month));
}

StressOutcome StressWorkstation::salaryPayment()
{
    Payroll payroll(m_db, m_session);
    const std::optional<SalaryMonth> open = payroll.openMonth();
    if (!open)
        return {StressOutcome::Kind::Refused,
                QStringLiteral("salary-payment"),
                {},
                QStringLiteral("(no open month)")};
    const qint64 eid = m_employees.at(int(m_random.bounded(qint64(m_employees.size()))));
    const std::optional<MonthSalaryRow> row = payroll.monthRow(eid, open->Mont);
    if (!row)
        return {StressOutcome::Kind::Refused,
                QStringLiteral("salary-payment"),
                {},
                QStringLiteral("(no salary row)")};
    // The row's fields are copied as they are, so the adjustment differs only by a cash payment of
    // 100 to 2000 in steps of 100.
    SalaryAdjustment a;
    a.EID = eid;
    a.Mont = open->Mont;
    a.Dys = row->Dys;
    a.PrevC = row->PrevC;
    a.Pother = row->Pother;
    a.DOP = row->DOP;
    a.Dother = row->Dother;
    a.transaction = SalaryTransaction::Payment;
    a.mode = PaymentMode::Cash;
    a.amount = double(100 * (1 + m_random.bounded(20)));
    return outcomeOf(QStringLiteral("salary-payment"), {}, payroll.saveAdjustment(a));
}

StressOutcome StressWorkstation::voucher()
{
    const QString key = nextKey();
    Voucher v(m_db, m_session, Loc::Voucher);
    // The amount runs from 0.01 to 4999.99 in whole cents.
    const double amount = double(m_random.bounded(1, 500000)) / 100.0;
    // One in ten does not balance and must be refused whole.
    const double credit = m_random.bounded(10) == 0 ? amount + 1 : amount;
    VoucherLine debit{Account::Bank, QStringLiteral("Bank"), key, amount, 0};
    VoucherLine cash{Account::Cash, QStringLiteral("Cash"), key, 0, credit};
    if (auto p = v.addLine(debit))
        return outcomeOf(QStringLiteral("voucher"), key, p);
    if (auto p = v.addLine(cash))
        return outcomeOf(QStringLiteral("voucher"), key, p);
    return outcomeOf(QStringLiteral("voucher"), key, v.save());
}

StressOutcome StressWorkstation::equipment()
{
    static const EqVoucher Kinds[] = {EqVoucher::Purchase, EqVoucher::Issue, EqVoucher::Withdrawal,
                                      EqVoucher::Return};
    // One of the four voucher kinds is chosen at equal odds. Purchases take 1 to 5 pieces and the
    // other kinds 1 to 3.
    const EqVoucher kind = Kinds[m_random.bounded(4)];
    EquipmentVoucherDesk desk(m_db, kind);
    const qint64 section = m_sections.at(int(m_random.bounded(qint64(m_sections.size()))));
    EquipmentLine line;
    line.sno = 1;
    line.fid = m_equipment.at(int(m_random.bounded(qint64(m_equipment.size()))));
    line.qty = kind == EqVoucher::Purchase ? 1 + m_random.bounded(5) : 1 + m_random.bounded(3);
    const auto saved = desk.save({line}, section, Clock::today());
    return outcomeOf(QStringLiteral("equipment"), {}, saved.problem);
}

StressOutcome StressWorkstation::sessionClose()
{
    AccountSessions sessions(m_db, m_session);
    // A random counter from 1 to 4 is closed with its current cash, passed both as a number and as
    // Money's text, and a new session is started.
    const int counter = 1 + int(m_random.bounded(4));
    const int snid = sessions.ActiveSessionId(counter);
    const double cash = sessions.sessionCash(counter, snid);
    const AccountSessions::CloseRequest r{counter,
                                          snid,
                                          cash,
                                          Money::fromDouble(cash).text(),
                                          QStringLiteral("Stress Depositor"),
                                          QStringLiteral("Stress Receiver")};
    return outcomeOf(QStringLiteral("session-close"), {}, sessions.closeAndStartNew(r));
}

} // namespace wdx
