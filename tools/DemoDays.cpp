// A day of the demonstration hospital, counter by counter, through the services the screens
// call. Amounts and choices come from the demonstration's own seeded generator.
#include "AccountSessions.h"
#include "AdmissionDesk.h"
#include "Attendance.h"
#include "Consumption.h"
#include "Database.h"
#include "DemoWork.h"
#include "EquipmentStore.h"
#include "LabExtra.h"
#include "LabOrderDesk.h"
#include "Money.h"
#include "Ledger.h"
#include "PartyLedger.h"
#include "Payroll.h"
#include "PostingRun.h"
#include "RegistrationDesk.h"
#include "ResultBench.h"
#include "SaleDesk.h"
#include "StockDocuments.h"
#include "TestCatalogue.h"
#include "TransportDesk.h"
#include "Voucher.h"

#include <QBuffer>
#include <QLocale>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

namespace wdx {

namespace {

const char* const FirstNames[] = {"Ahmed", "Ayesha",  "Bilal",  "Fatima", "Hassan", "Hina",
                                  "Imran", "Javeria", "Kamran", "Maryam", "Omar",   "Nadia",
                                  "Saad",  "Rabia",   "Tariq",  "Sadia",  "Usman",  "Zainab"};
const char* const LastNames[] = {"Khan",   "Malik", "Hussain", "Iqbal",  "Qureshi", "Shah",
                                 "Akhtar", "Javed", "Aslam",   "Farooq", "Butt",    "Chaudhry"};
const char* const Streets[] = {"Canal Road", "Mall Road",      "Ferozepur Road",
                               "Jail Road",  "Main Boulevard", "College Road"};
const char* const Towns[] = {"Model Town", "Gulberg", "Johar Town", "Township", "Garden Town"};
const char* const Bloods[] = {"A+ive", "B+ive", "O+ive", "AB+ive", "O-ive", " "};

// A service that answers a save with its "saved" message.
bool savedMessage(const std::optional<Problem>& p)
{
    // Only an Information problem whose text starts with "Record Saved" counts, so a missing
    // answer, a warning, or an information message with other text all return false.
    return p && p->icon == Problem::Icon::Information &&
           p->text.startsWith(QLatin1String("Record Saved"));
}

} // namespace

void DemoWork::reception(const QDate& day)
{
    // Emptied first so that only this day's registrations are in the list. laboratory and pharmacy
    // read it, so reception must run before them each day.
    m_today.clear();
    for (int i = 0; i < m_options.registrationsADay; ++i) {
        tick(6);
        // Each registration gets a fresh desk, and its fields start from what ClearAll returns.
        RegistrationDesk desk(m_db, m_s);
        RegistrationFields f = desk.ClearAll();
        // The argument 18 matches the length of FirstNames, and the result indexes that array
        // directly.
        const int first = pick(18); // even: a man's name, odd: a woman's
        f.date = day;
        f.time = Clock::timeText();
        f.name = QStringLiteral("%1 %2").arg(QString::fromLatin1(FirstNames[first]),
                                             pickOf(LastNames, 12));
        // The gender follows the parity of the name's index. For example, first = 3 gives "Fatima"
        // and "Female", and first = 10 gives "Omar" and "Male".
        f.gender = first % 2 == 1 ? QStringLiteral("Female") : QStringLiteral("Male");
        f.age = QString::number(2 + pick(75));
        // The second argument fills the first placeholder. For example, pick(40) = 5 gives "0315-"
        // followed by the seven-digit number.
        f.contact = QStringLiteral("03%1-%2").arg(10 + pick(40)).arg(1000000 + pick(8999999));
        // For example, pick(399) = 11 gives "House 12, " followed by a picked street and town.
        f.address = QStringLiteral("House %1, %2, %3")
                        .arg(1 + pick(399))
                        .arg(pickOf(Streets, 6), pickOf(Towns, 5));
        f.bloodGroup = pickOf(Bloods, 6);
        // Each entry of m_doctors pairs a department id with a doctor. Both are copied into the
        // fields below and the doctor is also handed to the desk.
        const auto& [dep, doctor] = m_doctors.at(pick(int(m_doctors.size())));
        f.depId = int(dep);
        f.eid = int(doctor.eid);
        // The account is loaded before the consultant is chosen on the desk, in the same order as
        // the steps the screen takes.
        desk.LoadAccount(0);
        desk.chooseConsultant(doctor);
        // The fields are checked before the save, so a rejected check reaches must before anything
        // is written.
        must(desk.check(f), QStringLiteral("registration"));
        must(desk.save(f), QStringLiteral("registration"));
        // The serial, PR number and patient id are kept. The laboratory reloads by serial, the
        // special diagnostics and sample desks load by PR number, and the pharmacy names the
        // patient id on each bill.
        m_today.append({desk.shownSerial(), desk.prNo(), desk.patientId()});
    }
}

void DemoWork::admission(const QDate& day)
{
    // Patients in for three days or more go home, their bill settled.
    for (int i = 0; i < m_admittedOn.size();) {
        const auto [sno, since] = m_admittedOn.at(i);
        // For example, a patient admitted on day 10 stays on day 12 (2 days) and is discharged on
        // day 13 (3 days).
        if (since.daysTo(day) < 3) {
            ++i;
            continue;
        }
        tick();
        AdmissionDesk desk(m_db, m_s);
        desk.ClearAll();
        AdmissionFields f;
        // A listed admission that no longer loads is turned into a critical problem handed to must
        // under the step's label.
        if (!desk.LoadRecord(sno, f))
            must(Problem::critical(QStringLiteral("admission %1 is gone").arg(sno),
                                   QStringLiteral("Admission")),
                 QStringLiteral("discharge"));
        // The bed charges are rewritten before balance() is read, so the final payment covers
        // them.
        desk.rewriteBedCharges();
        const double owed = desk.balance();
        // A balance below 1 is left as it stands. Otherwise the payment is the rounded balance, so
        // 1234.6 owed is paid as 1235.
        if (owed >= 1)
            must(desk.saveRecovery(std::round(owed), 0), QStringLiteral("final payment"));
        // The code that startDischarge returns is what discharge takes, so these two calls must
        // stay in this order.
        const QString code = desk.startDischarge();
        must(desk.discharge(code, day, QStringLiteral("Recovered")), QStringLiteral("discharge"));
        // The entry is dropped here, so the index is not advanced.
        m_admittedOn.removeAt(i);
    }

    // One or two admissions a day, each with a charge and an advance.
    const int admissions = 1 + pick(2);
    for (int n = 0; n < admissions; ++n) {
        tick(10);
        AdmissionDesk desk(m_db, m_s);
        AdmissionFields f = desk.ClearAll();
        const int first = pick(18);
        f.date = day;
        f.time = Clock::timeText();
        f.name = QStringLiteral("%1 %2").arg(QString::fromLatin1(FirstNames[first]),
                                             pickOf(LastNames, 12));
        f.gender = first % 2 == 1 ? QStringLiteral("Female") : QStringLiteral("Male");
        // Admitted patients are at least 18, while reception uses 2 as the lowest age.
        f.age = QString::number(18 + pick(60));
        f.contact = QStringLiteral("03%1-%2").arg(10 + pick(40)).arg(1000000 + pick(8999999));
        f.address = QStringLiteral("House %1, %2, %3")
                        .arg(1 + pick(399))
                        .arg(pickOf(Streets, 6), pickOf(Towns, 5));
        f.attName = QStringLiteral("%1 %2").arg(pickOf(FirstNames, 18), pickOf(LastNames, 12));
        f.attRelation = QStringLiteral("Relative");
        // Because of the "- 1", the last entry of m_doctors is never chosen for an admission.
        const auto& [dep, doctor] = m_doctors.at(pick(int(m_doctors.size()) - 1));
        f.depId = int(dep);
        f.eid = int(doctor.eid);
        const QList<BedListEntry> wards = desk.wards();
        // return ends the whole admission step for the day, including any admissions still to
        // come, whereas a missing room or bed below skips only this one admission.
        if (wards.isEmpty())
            return; // the hospital is full today
        // A random ward is picked, then the first room listed in it and the first bed listed in
        // that room.
        f.rtid = wards.at(pick(int(wards.size()))).id;
        const QList<BedListEntry> rooms = desk.rooms(f.rtid);
        if (rooms.isEmpty())
            continue;
        f.roomId = rooms.first().id;
        const QList<BedListEntry> beds = desk.beds(f.rtid, f.roomId);
        if (beds.isEmpty())
            continue;
        f.bedId = beds.first().id;
        // When no daily charge is found, f.charges keeps the value ClearAll gave it.
        if (auto charges = desk.dailyCharges(f.rtid, f.roomId, f.bedId))
            f.charges = QString::number(*charges);
        must(desk.check(f), QStringLiteral("admission"));
        must(desk.save(f), QStringLiteral("admission"));
        // The serial shown after the save is the key the discharge loop later passes to
        // LoadRecord.
        const qint64 sno = desk.shownSerial();
        // Recorded with the admission day, so the loop at the top of this method discharges the
        // patient three days later.
        m_admittedOn.append({sno, day});

        tick();
        // A second desk reloads the saved record, and the charge and advance are taken against it.
        // The result of LoadRecord is not checked here.
        AdmissionDesk ward(m_db, m_s);
        ward.ClearAll();
        AdmissionFields loaded;
        ward.LoadRecord(sno, loaded);
        if (!m_admissionCharges.isEmpty())
            must(ward.addCharge(m_admissionCharges.at(pick(int(m_admissionCharges.size()))), 0, 0),
                 QStringLiteral("admission charge"));
        // The advance is 5000 plus a multiple of 1000. For example, pick(6) = 3 gives 8000.
        must(ward.saveRecovery(5000 + 1000 * pick(6), 0), QStringLiteral("advance"));
    }
}

namespace {

// A result that reads right against the line's normal range.
QString resultFor(const ResultLine& line, const QString& range, QRandomGenerator& random)
{
    // Compiled once and reused on every call. It finds the first "low - high" pair made of digits
    // and dots in the range text.
    static const QRegularExpression span(QStringLiteral("([0-9.]+)\\s*-\\s*([0-9.]+)"));
    const QRegularExpressionMatch m = span.match(range);
    if (m.hasMatch()) {
        const double low = m.captured(1).toDouble(), high = m.captured(2).toDouble();
        // The value falls between 10% and 90% of the span. For example, "4.0 - 11.0" gives values
        // between 4.7 and 10.3, printed with no decimals because high is at least 10, while "0.5 -
        // 1.2" is printed with one decimal.
        const double value = low + (high - low) * (0.1 + 0.8 * random.generateDouble());
        return QString::number(value, 'f', high < 10 ? 1 : 0);
    }
    // The blood group line, code BGRP, always gets the same answer because its range has no
    // numbers.
    if (line.Code == QLatin1String("BGRP"))
        return QStringLiteral("B Positive");
    // A range such as "< 5" gets a whole number from QRandomGenerator::bounded(1, 5), which is 1
    // to 4 because the upper bound is excluded.
    if (range.startsWith(QLatin1Char('<')))
        return QString::number(random.bounded(1, 5));
    // An empty range or a single "." gives "Normal". Any other text that is not a numeric span is
    // returned as the result itself.
    return range.isEmpty() || range == QLatin1String(".") ? QStringLiteral("Normal") : range;
}

} // namespace

void DemoWork::laboratory(const QDate& day, int dayIndex)
{
    // One catalogue serves every patient of the day and is used only to look up normal ranges.
    TestCatalogue catalogue(m_db, m_s);
    // About half of the day's patients are sent to the laboratory.
    for (int i = 0; i < m_today.size(); i += 2) {
        const Registration& reg = m_today.at(i);
        tick(3);
        LabOrderDesk desk(m_db, m_s);
        desk.ClearAll();
        RegistrationFields f;
        if (!desk.LoadRecord(reg.sno, f))
            must(Problem::critical(QStringLiteral("registration %1 is gone").arg(reg.prNo),
                                   QStringLiteral("Lab")),
                 QStringLiteral("test order"));
        const int tests = 1 + pick(3);
        for (int t = 0; t < tests; ++t) {
            const QString code = m_tests.at(pick(int(m_tests.size())));
            // When the same code is drawn twice it is added only once, so an order can have fewer
            // tests than were drawn.
            if (!desk.hasTest(code))
                must(desk.addTest(code, 0, 0), QStringLiteral("test ") + code);
        }
        must(desk.saveTests(), QStringLiteral("test order"));
        // The invoice number exists only after saveTests, and the result bench loads by it.
        const qint64 invoice = desk.invoice();

        // Results are entered later in the day and the report printed.
        tick(20);
        ResultBench bench(m_db, m_s);
        bench.open();
        bench.load(invoice);
        // bench.lines() is read again on each pass, both for the bound and for the row.
        for (int row = 0; row < bench.lines().size(); ++row) {
            // saveResult takes no row, so the row is made current first.
            bench.setCurrent(row);
            const ResultLine& line = bench.lines().at(row);
            QString range;
            // The range comes from the catalogue line with the same DSNO under the test's code and
            // HSNO. If several match, the last one wins. If none matches, the range stays empty
            // and resultFor answers "Normal" unless the line is BGRP.
            for (const LineRow& l : catalogue.lines(line.Code, line.HSNO))
                if (l.DSNO == line.DSNO)
                    range = l.Range;
            must(bench.saveResult(resultFor(line, range, m_random)),
                 QStringLiteral("result"));
        }
        must(bench.markEntered(), QStringLiteral("results entered"));
        // The print count is recorded with an empty argument after the results are marked entered.
        desk.countTestPrints({});
    }
    // The special diagnostics and samples below need at least one patient of the day.
    if (m_today.isEmpty())
        return;

    // One special diagnostic report a day, with its picture, and the day's samples.
    const Registration& reg = m_today.at(1 % m_today.size());
    tick();
    LabExtraDesk extra(m_db, m_s);
    if (!extra.load(reg.prNo))
        must(Problem::critical(QStringLiteral("registration %1 is gone").arg(reg.prNo),
                               QStringLiteral("Lab")),
             QStringLiteral("special diagnostics"));
    static const char* const Findings[] = {
        "Liver normal in size and echotexture. Gall bladder, pancreas and spleen normal. Both "
        "kidneys normal in size with no calculus.",
        "Chest PA view: lung fields clear. Heart size normal. Costophrenic angles clear.",
        "Sinus rhythm, rate 78/min. Normal axis. No ST-T changes.",
        "CT brain plain: no intracranial bleed or mass lesion. Ventricles normal.",
        "MRI lumbar spine: mild disc bulge at L4-L5 without nerve root compression."};
    // kind rotates through the diagnostics day by day. Findings and Sheets each hold five entries
    // indexed by kind, so DiagnosticCount must not exceed five.
    const int kind = dayIndex % DiagnosticCount;
    DiagnosticReports reports;
    // Only the report for this kind is filled in. The others keep whatever DiagnosticReports
    // starts with.
    reports[kind] = QString::fromLatin1(Findings[kind]);
    const std::optional<Problem> saved = extra.save(reg.prNo, reports);
    // A successful save still returns a problem, carrying the "Record Saved" message, so success
    // is tested with savedMessage. Otherwise the returned problem, or a made-up critical one if
    // save returned nothing, goes to must.
    if (!savedMessage(saved))
        must(saved ? saved : Problem::critical(QStringLiteral("nothing was saved"),
                                               QStringLiteral("Save")),
             QStringLiteral("special diagnostic report"));
    static const char* const Sheets[] = {"Ultrasound abdomen", "X-ray chest PA", "ECG 12 lead",
                                         "CT brain", "MRI lumbar spine"};
    // The picture's PNG bytes are attached under the sheet name that matches the report kind.
    must(extra.addImage(picture(kind), QString::fromLatin1(Sheets[kind])),
         QStringLiteral("test image"));

    static const char* const Samples[] = {"Blood (EDTA)", "Blood (Clotted)", "Urine",
                                          "Blood (Fluoride)"};
    // The loop takes the patients at indexes 0, 3, 6 and so on. Of these, the odd indexes (3, 9,
    // …) get the "Fasting" note.
    for (int i = 0; i < m_today.size(); i += 3) {
        tick(2);
        LabSampleDesk samples(m_db, m_s);
        // A patient the sample desk cannot load is skipped without raising a problem.
        if (!samples.load(m_today.at(i).prNo))
            continue;
        // Called after load, so the desk keeps the loaded patient.
        samples.ClearAll();
        qint64 id = 0;
        const Problem p =
            samples.save(pickOf(Samples, 4), i % 2 ? QStringLiteral("Fasting") : QString(), &id);
        // The returned problem is passed to must only when no positive id came back, because a
        // successful save also returns a problem.
        if (id <= 0)
            must(p, QStringLiteral("sample"));
    }
}

QByteArray DemoWork::picture(int kind) const
{
    // A grey scan on black, drawn here so the sheet needs no file of its own.
    QImage image(480, 360, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 200, 200), 2));
    switch (kind) {
    case 0: // a fan of echoes
        p.setBrush(QColor(70, 70, 70));
        // Qt measures angles in sixteenths of a degree, from three o'clock and counterclockwise. A
        // start of -120° with a span of 60° therefore opens downward from the rectangle's centre
        // at (240, 60).
        p.drawPie(QRect(40, -200, 400, 520), -120 * 16, 60 * 16);
        p.setBrush(QColor(140, 140, 140));
        p.drawEllipse(QRect(190, 150, 110, 70));
        break;
    case 1: // two lung fields and a heart
        p.setBrush(QColor(110, 110, 110));
        p.drawEllipse(QRect(90, 60, 130, 240));
        p.drawEllipse(QRect(260, 60, 130, 240));
        p.setBrush(QColor(190, 190, 190));
        p.drawEllipse(QRect(200, 170, 110, 120));
        break;
    // The braces give the local polygon its own scope inside the switch.
    case 2: { // a trace
        p.setPen(QPen(QColor(0, 220, 0), 2));
        QPolygon trace;
        // Points are placed every 4 pixels with a period of 120. Phases 56, 60 and 64 give y =
        // 200, 100 and 240, and every other phase gives 180, so four beats cross the width.
        for (int x = 0; x < 480; x += 4) {
            const int phase = x % 120;
            const int y = phase == 60 ? 100 : phase == 64 ? 240 : phase == 56 ? 200 : 180;
            trace << QPoint(x, y);
        }
        p.drawPolyline(trace);
        break;
    }
    default: // a section through the head or the spine
        p.setBrush(QColor(90, 90, 90));
        p.drawEllipse(QRect(120, 40, 240, 280));
        p.setBrush(QColor(30, 30, 30));
        p.drawEllipse(QRect(200, 130, 80, 100));
        break;
    }
    // The painter is ended before the image is encoded, so every shape is in the image that is
    // saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is written as PNG into the byte array through the buffer.
    image.save(&buffer, "PNG");
    return bytes;
}

void DemoWork::pharmacy(const QDate& day, int dayIndex)
{
    // The C locale keeps the month abbreviation in English whatever the system locale is. The
    // expiry is the same month two years on, as in "Mar-" followed by that year.
    const QString expiry =
        QLocale::c().toString(day.addYears(2), QStringLiteral("MMM-yyyy"));
    // The lambda captures by reference, so tick, pick and the day come from this call. refNo joins
    // the month and day with the supplier id, and onAccount is set from credit.
    auto purchase = [&](int supplier, const QList<int>& which, const QString& batch, bool credit) {
        tick();
        PurchaseCard card;
        card.supplier = supplier;
        card.date = day;
        card.refNo = QStringLiteral("INV-%1-%2").arg(day.toString(QStringLiteral("MMdd"))).arg(supplier);
        card.onAccount = credit;
        for (int i : which) {
            const Item& item = m_items.at(i);
            PurchaseLine l;
            // Line numbers start at 1 and follow the count of lines already on the card.
            l.sno = int(card.lines.size()) + 1;
            l.code = item.code;
            l.name = item.code;
            l.batch = batch;
            l.expiry = expiry;
            l.tp = item.tp;
            l.retail = item.retail;
            l.qty = 30 + 10 * pick(4);
            // A bonus of 2 is given when pick(4) returns 0.
            l.bon = pick(4) == 0 ? 2 : 0;
            card.lines.append(l);
        }
        const SaveResult r = PurchaseDesk(m_db, m_s, PurchaseKind::Purchase).save(card);
        must(r.problem, QStringLiteral("purchase"));
    };
    // The same batch and quantity go on every line, and kind chooses between an issue and an issue
    // return.
    auto issue = [&](int point, const QList<int>& which, const QString& batch, int qty,
                     IssueKind kind) {
        tick();
        IssueNote note;
        note.point = point;
        note.date = day;
        for (int i : which) {
            IssueLine l;
            l.sno = int(note.lines.size()) + 1;
            l.code = m_items.at(i).code;
            l.name = l.code;
            l.batch = batch;
            l.qty = qty;
            note.lines.append(l);
        }
        must(IssueDesk(m_db, m_s, kind).save(note).problem,
             kind == IssueKind::Issue ? QStringLiteral("issue") : QStringLiteral("issue return"));
    };
    // The batch is "B" followed by the day's two-digit year and month.
    const QString firstBatch = QStringLiteral("B%1").arg(day.toString(QStringLiteral("yyMM")));

    if (dayIndex == 0) {
        // The opening stock, bought on credit from the three suppliers; the counter and the
        // laboratory draw theirs from the store.
        QList<QList<int>> bySupplier(m_suppliers.size());
        QList<int> all, lab;
        for (int i = 0; i < m_items.size(); ++i) {
            // Lab items all go to the last supplier. The other items are spread over the remaining
            // suppliers by index modulo size - 1, so at least two suppliers are needed. With three
            // suppliers, even and odd indexes go to the first and second.
            bySupplier[m_items.at(i).lab ? m_suppliers.size() - 1 : i % (m_suppliers.size() - 1)]
                .append(i);
            all.append(i);
            if (m_items.at(i).lab)
                lab.append(i);
        }
        for (int s = 0; s < m_suppliers.size(); ++s)
            purchase(m_suppliers.at(s), bySupplier.at(s), firstBatch, true);
        // Point 1 gets 20 of every item, and points 2 and 3 get 5 and 3 of each lab item, all from
        // the opening batch.
        issue(1, all, firstBatch, 20, IssueKind::Issue);
        issue(2, lab, firstBatch, 5, IssueKind::Issue);
        issue(3, lab, firstBatch, 3, IssueKind::Issue);
    }
    if (dayIndex == 7) {
        // A restock in a new batch, paid in cash.
        QList<int> some;
        for (int i = 0; i < m_items.size(); i += 4)
            some.append(i);
        // The "R" suffix keeps the restock apart from the opening batch of the same month.
        const QString batch = firstBatch + QStringLiteral("R");
        purchase(m_suppliers.first(), some, batch, false);
        issue(1, some, batch, 10, IssueKind::Issue);
    }
    if (dayIndex == 4) {
        // Two packs of one item go back to its supplier.
        tick();
        PurchaseCard card;
        card.supplier = m_suppliers.first();
        card.date = day;
        card.refNo = QStringLiteral("RET-%1").arg(day.toString(QStringLiteral("MMdd")));
        card.onAccount = true;
        PurchaseLine l;
        l.sno = 1;
        l.code = m_items.first().code;
        l.name = l.code;
        // The batch and expiry are worked out from four days back. When the days run one after
        // another, that is day 0, so they match the opening purchase.
        l.batch = QStringLiteral("B%1").arg(day.addDays(-4).toString(QStringLiteral("yyMM")));
        l.expiry = QLocale::c().toString(day.addDays(-4).addYears(2), QStringLiteral("MMM-yyyy"));
        l.tp = m_items.first().tp;
        l.retail = m_items.first().retail;
        l.qty = 2;
        card.lines.append(l);
        must(PurchaseDesk(m_db, m_s, PurchaseKind::Return).save(card).problem,
             QStringLiteral("purchase return"));
    }
    if (dayIndex == 9) {
        const QString batch =
            QStringLiteral("B%1").arg(day.addDays(-9).toString(QStringLiteral("yyMM")));
        // One unit of the last item goes back from point 1 in the batch worked out from nine days
        // earlier.
        issue(1, {int(m_items.size()) - 1}, batch, 1, IssueKind::Return);
    }

    // The counter's sales of the day.
    QList<int> counter;
    for (int i = 0; i < m_items.size(); ++i)
        if (!m_items.at(i).lab)
            counter.append(i);
    for (int n = 0; n < 6; ++n) {
        tick(7);
        SaleDesk desk(m_db, m_s, SaleKind::Sale);
        SaleBill bill;
        bill.date = day;
        // Every bill names a patient of the day; the counter has no anonymous sales.
        if (m_today.isEmpty())
            return;
        bill.patient = m_today.at(pick(int(m_today.size()))).pid;
        const int lines = 1 + pick(3);
        for (int k = 0; k < lines; ++k) {
            const QString code = m_items.at(counter.at(pick(int(counter.size())))).code;
            bool repeated = false;
            for (const SaleLine& o : bill.lines)
                repeated = repeated || o.code == code;
            // A code already on the bill is skipped rather than redrawn, so a bill can end up with
            // fewer lines than drawn.
            if (repeated)
                continue;
            std::optional<SaleLine> l = desk.pointItem(code);
            if (!l)
                must(Problem::critical(QStringLiteral("%1 is not at the counter").arg(code),
                                       QStringLiteral("Sale")),
                     QStringLiteral("sale"));
            l->sno = int(bill.lines.size()) + 1;
            // The price is read for the batch the desk proposes, and it replaces stp only when it
            // is positive.
            l->batch = desk.proposedBatch(code);
            l->qty = 1 + pick(2);
            const double price = desk.batchRetail(l->code, l->batch);
            if (price > 0)
                l->stp = price;
            // The line is checked against the lines already on the bill before it is appended.
            must(desk.checkLine(*l, bill.lines), QStringLiteral("sale line ") + code);
            bill.lines.append(*l);
        }
        // The amount received equals the bill's net, so every sale is fully paid.
        bill.received = double(SaleTotals::of(bill).net);
        const SaleResult r = desk.save(bill);
        must(r.problem, QStringLiteral("sale"));
        m_sales.append(r.number);
    }
    // Reaching this point means six bills were saved today, so index size - 7 is the last bill
    // from an earlier day.
    if (dayIndex % 3 == 2 && m_sales.size() > 6) {
        // A customer brings one pack of an earlier bill back.
        tick();
        SaleDesk desk(m_db, m_s, SaleKind::Return);
        SaleBill bill;
        bill.date = day;
        must(desk.loadInvoiceForReturn(m_sales.at(m_sales.size() - 7), bill),
             QStringLiteral("sale return"));
        if (!bill.lines.isEmpty()) {
            SaleLine l = bill.lines.first();
            l.sno = 1;
            l.qty = 1;
            l.units = 0;
            // Only the bill's first line is returned, with a quantity of 1 and zero units.
            bill.lines = {l};
            must(desk.save(bill).problem, QStringLiteral("sale return"));
        }
    }
    if (dayIndex % 2 == 1) {
        // The laboratory and the collection point use their own stock.
        for (int point : {2, 3}) {
            tick();
            ConsumptionDesk desk(m_db, m_s);
            ConsumptionNote note;
            note.point = point;
            note.date = day;
            int sno = 0;
            for (int i = 0; i < m_items.size() && note.lines.size() < 2; ++i) {
                // At most two lab items are used, those where i + dayIndex is a multiple of 3. On
                // day 1, for example, that means i = 2 and 5.
                if (!m_items.at(i).lab || (i + dayIndex) % 3 != 0)
                    continue;
                ConsumptionLine l;
                l.sno = ++sno;
                l.code = m_items.at(i).code;
                l.name = l.code;
                l.batch = desk.proposedBatch(l.code, point);
                l.qty = 0;
                l.units = 1;
                // An empty proposed batch means the point has nothing of that item to use, so the
                // line is dropped.
                if (l.batch.isEmpty())
                    continue;
                note.lines.append(l);
            }
            if (!note.lines.isEmpty())
                must(desk.save(note).problem, QStringLiteral("consumption"));
        }
    }
}

void DemoWork::attendance(const QDate& day, int dayIndex)
{
    tick();
    AttendanceSheet sheet(m_db);
    const QString session = sessionOf(day);
    // The attendance month is created the first time one of its days is reached.
    if (!sheet.monthExists(session, day))
        sheet.createMonth(session, day);
    const AttendanceDay shown = sheet.showDay(session, 0, day, day);
    // On a day that is not a holiday, one random employee is marked with A, L or S.
    if (!shown.holiday && !m_employees.isEmpty()) {
        const qint64 eid = m_employees.at(pick(int(m_employees.size())));
        static const char* const Marks[] = {"A", "L", "S"};
        must(sheet.mark(int(eid), session, day, pickOf(Marks, 3)), QStringLiteral("attendance"));
    }
    if (dayIndex == 0 && m_employees.size() > 8) {
        // Two advances, recovered from the coming salaries.
        Payroll pay(m_db, m_s);
        // The employees at indexes 8 and 10 each get 10000, recovered at 2000 a month, which is
        // five deductions.
        for (int k : {8, 10}) {
            tick();
            AdvancePayment a;
            a.EID = m_employees.at(k);
            a.amount = 10000;
            a.monthlyDeduction = 2000;
            a.date = day;
            must(pay.payAdvance(a), QStringLiteral("advance"));
        }
    }
}

void DemoWork::payroll()
{
    // The two months before the last day's month: generated, paid and closed.
    Payroll pay(m_db, m_s);
    // The earlier month is generated, paid and closed before the later one.
    for (int back : {2, 1}) {
        const QString month = Payroll::monthText(m_options.until.addMonths(-back));
        tick();
        must(pay.generate(month), QStringLiteral("salary month ") + month);
        for (qint64 eid : m_employees) {
            const std::optional<MonthSalaryRow> row = pay.monthRow(eid, month);
            // Employees without a row for the month are not paid.
            if (!row)
                continue;
            tick(1);
            SalaryAdjustment a;
            a.EID = eid;
            a.Mont = month;
            // The day count and the other figures are copied from the generated row, so the
            // payment keeps them unchanged.
            a.Dys = row->Dys;
            a.PrevC = row->PrevC;
            a.Pother = row->Pother;
            a.DOP = row->DOP;
            a.Dother = row->Dother;
            a.transaction = SalaryTransaction::Payment;
            a.mode = PaymentMode::Cash;
            a.amount = std::round(row->Total);
            // Totals that round to zero or less are skipped.
            if (a.amount > 0)
                must(pay.saveAdjustment(a), QStringLiteral("salary payment"));
        }
        // The month is closed only after all its payments are saved.
        pay.closeMonth(month);
    }
}

void DemoWork::accounts(const QDate& day, int dayIndex)
{
    // Each party voucher has two lines. The amount sits in one column on the party's line and in
    // the other on the Cash line, so the voucher balances.
    auto partyVoucher = [&](PartyKind kind, qint64 party, const QString& details,
                            double amount, const QString& what) {
        tick();
        PartyLedger ledger(m_db, m_s, kind);
        must(ledger.addEntryLine(party, QString::number(party), details, amount, 0), what);
        must(ledger.addAgainstLine(false, Account::Cash, QStringLiteral("Cash"), 0, {}, details,
                                   0, amount),
             what);
        must(ledger.save(), what);
    };
    auto voucher = [&](int debit, const QString& debitTitle, int credit,
                       const QString& creditTitle, const QString& details, double amount) {
        tick();
        Voucher v(m_db, m_s, Loc::Voucher);
        VoucherLine dr;
        dr.AccTID = debit;
        dr.title = debitTitle;
        dr.explanation = details;
        dr.DR = amount;
        // The credit line is copied from the debit line so it keeps the explanation, then its
        // debit is cleared and the amount is moved to CR.
        VoucherLine cr = dr;
        cr.AccTID = credit;
        cr.title = creditTitle;
        cr.DR = 0;
        cr.CR = amount;
        must(v.addLine(dr), QStringLiteral("voucher"));
        must(v.addLine(cr), QStringLiteral("voucher"));
        must(v.save(), QStringLiteral("voucher"));
    };
    // The owners' money the hospital runs on: two salary months fall inside two weeks of takings.
    if (dayIndex == 0)
        voucher(Account::Cash, QStringLiteral("Cash"), Account::Capital, QStringLiteral("Capital"),
                QStringLiteral("Opening capital"), 5000000);
    if (!m_expenseHeads.isEmpty()) {
        // The expense head rotates with the day.
        const qint64 head = m_expenseHeads.at(dayIndex % m_expenseHeads.size());
        partyVoucher(PartyKind::Expense, head, QStringLiteral("Paid in cash"),
                     500 + 250 * pick(20), QStringLiteral("expense"));
    }
    if (dayIndex % 3 == 2 && !m_banks.isEmpty())
        partyVoucher(PartyKind::Bank, m_banks.at(dayIndex % m_banks.size()),
                     QStringLiteral("Cash deposited"), 20000 + 5000 * pick(6),
                     QStringLiteral("bank deposit"));
    if (dayIndex % 4 == 3 && !m_suppliers.isEmpty()) {
        const int supplier = m_suppliers.at((dayIndex / 4) % m_suppliers.size());
        PartyLedger ledger(m_db, m_s, PartyKind::Supplier);
        // The supplier's balance is taken as a magnitude. The payment is half of it, rounded down
        // to a whole thousand by integer division. For example, 7300 owed gives 7300 / 2000 = 3, a
        // payment of 3000.
        const qint64 owed = std::abs(ledger.supplierBalance(supplier));
        if (owed >= 1000)
            partyVoucher(PartyKind::Supplier, supplier, QStringLiteral("Part payment"),
                         double(owed / 2000 * 1000), QStringLiteral("supplier payment"));
    }
    // Every fifth day, starting at day 4, cash is moved to the bank by a plain voucher.
    if (dayIndex % 5 == 4)
        voucher(Account::Bank, QStringLiteral("Bank"), Account::Cash, QStringLiteral("Cash"),
                QStringLiteral("Cash to bank"), 15000 + 1000 * pick(10));
}

void DemoWork::equipment(const QDate& day, int dayIndex)
{
    if (m_equipment.isEmpty() || m_sections.isEmpty())
        return;
    // On the first day, each equipment item is bought with a quantity from 4 up, and the section
    // is 0.
    if (dayIndex == 0) {
        tick();
        QList<EquipmentLine> lines;
        for (qint64 fid : m_equipment)
            lines.append({int(lines.size()) + 1, fid, QString(), 4 + pick(5)});
        must(EquipmentVoucherDesk(m_db, EqVoucher::Purchase).save(lines, 0, day).problem,
             QStringLiteral("equipment purchase"));
    }
    // On days 1, 5, 9 and so on, one unit is issued. Both the section and the item rotate with
    // dayIndex / 4.
    if (dayIndex % 4 == 1) {
        tick();
        const qint64 section = m_sections.at((dayIndex / 4) % m_sections.size());
        QList<EquipmentLine> lines;
        lines.append({1, m_equipment.at((dayIndex / 4) % m_equipment.size()), QString(), 1});
        must(EquipmentVoucherDesk(m_db, EqVoucher::Issue).save(lines, section, day).problem,
             QStringLiteral("equipment issue"));
    }
}

void DemoWork::transport(const QDate& day, int dayIndex)
{
    TransportDesk desk(m_db);
    static const char* const Routes[] = {"Model Town - Services Hospital", "Gulberg - Mayo Hospital",
                                         "Johar Town - Jinnah Hospital", "Township - City Care"};
    QList<qint64> routes;
    // Each vehicle gets one route a day, and its name rotates through the four entries with v +
    // dayIndex.
    for (int v = 0; v < m_vehicles.size(); ++v) {
        tick(2);
        TransportDesk::Route r;
        r.date = day;
        r.vehicle = m_vehicles.at(v);
        r.name = QString::fromLatin1(Routes[(v + dayIndex) % 4]);
        must(desk.saveRoute(r, false), QStringLiteral("route"));
        // r.id is read after saveRoute. The emergency below refers to the first route by that id.
        routes.append(r.id);
    }
    // On even days one emergency is booked on the first vehicle and its first route.
    if (dayIndex % 2 == 0 && !routes.isEmpty()) {
        tick();
        static const char* const Calls[] = {"Road accident", "Chest pain", "Labour pains",
                                            "Fall from height"};
        TransportDesk::Emergency e;
        e.date = day;
        e.vehicle = m_vehicles.first();
        e.route = routes.first();
        e.name = pickOf(Calls, 4);
        e.details = QStringLiteral("Patient brought from %1").arg(pickOf(Streets, 6));
        must(desk.saveEmergency(e, false), QStringLiteral("emergency"));
    }
}

void DemoWork::closeSessions()
{
    // The clock is set to 21:00 on the current day, so the sessions close before the posting run
    // at 22:00.
    Clock::set(m_day, QTime(21, 0));
    AccountSessions sessions(m_db, m_s);
    for (int counter = 1; counter <= 4; ++counter) {
        // Each of counters 1 to 4 is handled through its active session id.
        const int snid = sessions.ActiveSessionId(counter);
        const auto cash = sessions.sessionCash(counter, snid);
        // A counter that took nothing that day has nothing to hand over.
        if (Money::fromDouble(cash).isZero())
            continue;
        // The request carries the counter, the session, the cash as a number and as Money's text,
        // and two names.
        const AccountSessions::CloseRequest close{counter,
                                                  snid,
                                                  cash,
                                                  Money::fromDouble(cash).text(),
                                                  QStringLiteral("Waqas Ali"),
                                                  QStringLiteral("Adeel Anwar")};
        must(sessions.closeAndStartNew(close), QStringLiteral("closing the session"));
    }
}

void DemoWork::posting()
{
    // The clock is set to 22:00 on the last day, after the sessions have been closed, and then the
    // posting run is made.
    Clock::set(m_options.until, QTime(22, 0));
    PostRecords(m_db, m_s);
}

} // namespace wdx
