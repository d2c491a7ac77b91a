/*
 * Builds a small demonstration hospital through the program's own services and keeps the service
 * clock and document keys under its control until it is done. DemoHospital::run seeds the keys and
 * hands over to DemoWork, whose run calls named stages in a fixed order. The masters stages
 * (hospital, wards, charges, staff) run once on the first day; the day stages then repeat for each
 * day; a posting run comes last. Each stage times its work and sets the stage name that must()
 * puts into a DemoRefusal, so any refused save stops the whole run. Ids saved by early stages are
 * kept in members (departments, doctors, employees, admission charges) that later stages read.
 */
#include "DemoHospital.h"

#include "AccountSessions.h"
#include "ChargeItems.h"
#include "ChartOfAccounts.h"
#include "Database.h"
#include "DemoWork.h"
#include "HospitalInfo.h"
#include "HospitalMasters.h"
#include "Money.h"
#include "Payroll.h"
#include "RegistrationDesk.h"
#include "Session.h"
#include "StaffBasicsService.h"
#include "StaffService.h"
#include "TransportDesk.h"

#include <QRegularExpression>
#include <algorithm>
#include <tuple>

namespace wdx {

// what() reads "stage: what was refused: message"; stage and message are also kept apart, so a
// caller can show them without parsing that text.
DemoRefusal::DemoRefusal(const QString& stage, const QString& what, const QString& message)
    : std::runtime_error(qPrintable(QStringLiteral("%1: %2 was refused: %3").arg(stage, what, message))),
      stage(stage), message(message)
{
}

// Restore's destructor runs on a normal return and also when DemoWork throws, including a
// DemoRefusal, so a failed demonstration never leaves the clock fixed or the keys seeded.
DemoHospital::Timings DemoHospital::run(Database& db) const
{
    // The clock and the document keys are the demonstration's until it is done, whatever
    // happens; then the process is back on the system's.
    struct Restore {
        ~Restore()
        {
            Clock::follow();
            Clock::seedKeys(0);
        }
    } restore;
    // A seed of 0 is replaced by 1, so the run never seeds the keys with the same 0 that Restore
    // passes on the way out.
    Clock::seedKeys(seed == 0 ? 1 : seed);
    return DemoWork(db, *this).run();
}

namespace {

// One consultant. fee becomes the consultant fee, and department must match a name saved by
// hospital(), because staff() looks the id up by that name.
struct Doctor {
    const char* name;
    const char* department;
    double fee;
    const char* degree;
};

// Order matters: staff() employs these first, so the first std::size(Doctors) entries of
// m_employees are the doctors, and the pay records rely on that.
const Doctor Doctors[] = {
    {"Dr. Amina Qureshi", "Medicine", 800, "MBBS, FCPS (Medicine)"},
    {"Dr. Bilal Ahmed", "Medicine", 600, "MBBS, MCPS"},
    {"Dr. Sana Malik", "Surgery", 1000, "MBBS, FRCS"},
    {"Dr. Farah Siddiqui", "Gynaecology", 900, "MBBS, FCPS (Gynae & Obs)"},
    {"Dr. Usman Tariq", "Paediatrics", 700, "MBBS, DCH"},
    {"Dr. Hamza Rauf", "Orthopaedics", 1000, "MBBS, FCPS (Ortho)"},
    {"Dr. Zara Hussain", "Emergency", 0, "MBBS"},
};

// employ() indexes this with (phone * 7) % 9 * 2, so only the even positions 0 to 16 are ever
// chosen; for phone 1000, 7000 % 9 is 7 and the index is 14.
const char* const FirstNames[] = {"Ahmed", "Ayesha",  "Bilal",  "Fatima", "Hassan", "Hina",
                                  "Imran", "Javeria", "Kamran", "Maryam", "Omar",   "Nadia",
                                  "Saad",  "Rabia",   "Tariq",  "Sadia",  "Usman",  "Zainab"};
// Indexed by phone % 5 after phone has been incremented, so each of the five towns stays in range.
const char* const Towns[] = {"Model Town", "Gulberg", "Johar Town", "Township", "Garden Town"};

} // namespace

// m_random is seeded from the options' seed as given, so the same seed draws the same picks. The
// session is an administrator's, so every stage writes as that user.
DemoWork::DemoWork(Database& db, const DemoHospital& options)
    : m_db(db), m_options(options), m_random(options.seed)
{
    m_s = Session::administrator(QStringLiteral("RECEPTION-1"), &db);
}

// The first stage of a given name fixes its place in the timings and is the only one reported to
// progress. beforeStage runs on every call. Seconds are summed per name, so "laboratory" counts
// both the catalogue and every day's laboratory work.
template <typename Work>
void DemoWork::stage(const QString& name, Work&& work)
{
    m_stage = name;
    if (!m_order.contains(name)) {
        m_order.append(name);
        if (m_options.progress)
            m_options.progress(name);
    }
    if (m_options.beforeStage)
        m_options.beforeStage(name, m_db);
    QElapsedTimer timer;
    timer.start();
    work();
    m_seconds[name] += double(timer.nsecsElapsed()) / 1e9;
}

// An empty optional means the service accepted the save. Otherwise the service's text is thrown
// together with the stage that was running.
void DemoWork::must(const std::optional<Problem>& p, const QString& what) const
{
    if (p)
        throw DemoRefusal(m_stage, what, p->text);
}

// Each day starts at 08:00 with the minute counter back at zero, so documents made by tick()
// follow one another through that day.
void DemoWork::open(const QDate& day)
{
    m_day = day;
    m_minute = 0;
    Clock::set(day, QTime(8, 0));
}

// Example: with m_minute at 950 the clock stops at 900 minutes past 08:00, that is 23:00, and
// every later tick that day keeps 23:00.
void DemoWork::tick(int minutes)
{
    m_minute += minutes;
    // A long day still ends before midnight: the last documents crowd into its final minutes.
    Clock::set(m_day, QTime(8, 0).addSecs(60 * std::min(m_minute, 15 * 60)));
}

DemoHospital::Timings DemoWork::run()
{
    // At least one day always runs. With days 14, first is `until` minus 13 days, so the last day
    // worked is `until` itself.
    const int days = std::max(1, m_options.days);
    const QDate first = m_options.until.addDays(1 - days);
    open(first);
    stage(QStringLiteral("hospital"), [&] {
        hospital();
        wards();
        charges();
    });
    stage(QStringLiteral("staff"), [&] { staff(); });
    // Runs outside any stage, after the staff exist and before any counter work, so its time is in
    // no timing and its result is not checked by must().
    AccountSessions(m_db, m_s).ensureFirstSessions();
    if (m_options.wholeHospital) {
        stage(QStringLiteral("laboratory"), [&] { labCatalogue(); });
        stage(QStringLiteral("pharmacy"), [&] { pharmacyCatalogue(); });
        stage(QStringLiteral("accounts"), [&] { officeMasters(); });
        stage(QStringLiteral("payroll"), [&] { payroll(); });
    }
    // Each day reopens the clock at 08:00. Stage names repeat across days, so their seconds add up
    // under one entry.
    for (int d = 0; d < days; ++d) {
        const QDate day = first.addDays(d);
        open(day);
        stage(QStringLiteral("reception"), [&] { reception(day); });
        if (m_options.wholeHospital) {
            stage(QStringLiteral("admission"), [&] { admission(day); });
            stage(QStringLiteral("laboratory"), [&] { laboratory(day, d); });
            stage(QStringLiteral("pharmacy"), [&] { pharmacy(day, d); });
            stage(QStringLiteral("staff"), [&] { attendance(day, d); });
            stage(QStringLiteral("accounts"), [&] { accounts(day, d); });
            stage(QStringLiteral("equipment"), [&] { equipment(day, d); });
            stage(QStringLiteral("transport"), [&] { transport(day, d); });
        }
        // The day's cash is counted and handed over at every counter; the next session starts.
        stage(QStringLiteral("sessions"), [&] { closeSessions(); });
    }
    if (m_options.wholeHospital)
        stage(QStringLiteral("posting run"), [&] { posting(); });
    // Timings follow m_order, the order in which each name first ran, not the order of the last
    // day.
    DemoHospital::Timings timings;
    for (const QString& name : m_order)
        timings.append({name, m_seconds.value(name)});
    return timings;
}

// Loads the stored details and overwrites only the fields below, so any other field keeps its
// stored value. The session then takes the same name, address and phone for the documents it
// writes afterwards.
void DemoWork::hospital()
{
    HospitalInfoService info(m_db, m_s);
    HospitalDetails details = info.load();
    details.name = QStringLiteral("City Care Hospital & Research Centre");
    details.address = QStringLiteral("14 Canal Road, Model Town, Lahore");
    details.contact = QStringLiteral("Phone: 042-35761234, 042-35761235");
    details.headingOnPrescription = true;
    details.headingOnReports = true;
    must(info.save(details), QStringLiteral("hospital information"));
    m_s.HospitalName = details.name;
    m_s.HospitalAddress = details.address;
    m_s.HospitalPhone = details.contact;

    DepartmentsService departments(m_db, m_s);
    for (const char* name : {"Medicine", "Surgery", "Gynaecology", "Paediatrics", "Orthopaedics",
                             "Emergency", "Laboratory", "Pharmacy", "Administration"}) {
        // Id 0 asks for a new department; save writes the new id back into d, and that id is what
        // m_departments stores under the name.
        Department d{0, QString::fromLatin1(name)};
        must(departments.save(d, 0), QStringLiteral("department"));
        m_departments.insert(d.name, d.id);
    }
}

// Each ward type gets its rooms, named "<ward> <n>", and each room gets its beds. With saveRoom
// making a first bed, the totals are 12 + 4 + 4 + 3 = 23 beds.
void DemoWork::wards()
{
    RoomsService rooms(m_db, m_s);
    struct Ward {
        const char* name;
        int rooms;
        int bedsPerRoom;
        const char* charges;
    };
    for (const Ward& w : {Ward{"General Ward", 2, 6, "1500"}, Ward{"Private Room", 4, 1, "5000"},
                          Ward{"Maternity", 1, 4, "2500"}, Ward{"ICU", 1, 3, "12000"}}) {
        RoomType type{0, QString::fromLatin1(w.name)};
        must(rooms.saveType(type, 0), QStringLiteral("ward"));
        for (int r = 1; r <= w.rooms; ++r) {
            Room room{type.id, 0, QStringLiteral("%1 %2").arg(w.name).arg(r),
                      QString::fromLatin1(w.charges)};
            qint64 firstBed = 0;
            // firstBed comes back above zero when saveRoom made the room's first bed itself; bed 1
            // is then skipped so no room gets a duplicate.
            must(rooms.saveRoom(room, {}, &firstBed), QStringLiteral("room"));
            for (int b = 1; b <= w.bedsPerRoom; ++b) {
                if (b == 1 && firstBed > 0)
                    continue; // a new room comes with its first bed
                Bed bed{type.id, room.id, 0, QStringLiteral("Bed %1").arg(b)};
                must(rooms.saveBed(bed, 0), QStringLiteral("bed"));
            }
        }
    }
}

void DemoWork::staff()
{
    // Hire and birth dates count back from `until`, not from the first day being opened.
    const QDate today = m_options.until;
    StaffBasicsService basics(m_db, m_s);
    qint64 medical = 0, support = 0, duty = 0, night = 0;
    // Each save fills the qint64 passed to it with the new id, and the later saves link to those
    // ids. That is why categories come before staff types and staff types before designations.
    must(basics.saveCategory(medical, QStringLiteral("Medical")), QStringLiteral("category"));
    must(basics.saveCategory(support, QStringLiteral("Support")), QStringLiteral("category"));
    m_medicalCategory = medical;
    m_supportCategory = support;
    must(basics.saveDutyType(duty, QStringLiteral("Morning")), QStringLiteral("duty type"));
    must(basics.saveDutyType(night, QStringLiteral("Night")), QStringLiteral("duty type"));
    qint64 doctorsType = 0, nursesType = 0, officeType = 0, driversType = 0;
    must(basics.saveStaffType(doctorsType, medical, QStringLiteral("Doctors")),
         QStringLiteral("staff type"));
    must(basics.saveStaffType(nursesType, medical, QStringLiteral("Nurses")),
         QStringLiteral("staff type"));
    must(basics.saveStaffType(officeType, support, QStringLiteral("Office")),
         QStringLiteral("staff type"));
    must(basics.saveStaffType(driversType, support, QStringLiteral("Drivers")),
         QStringLiteral("staff type"));
    m_staffTypeDrivers = driversType;
    qint64 consultant = 0, nurse = 0, clerk = 0, driver = 0;
    must(basics.saveDesignation(consultant, medical, doctorsType, QStringLiteral("Consultant")),
         QStringLiteral("designation"));
    must(basics.saveDesignation(nurse, medical, nursesType, QStringLiteral("Staff Nurse")),
         QStringLiteral("designation"));
    must(basics.saveDesignation(clerk, support, officeType, QStringLiteral("Receptionist")),
         QStringLiteral("designation"));
    must(basics.saveDesignation(driver, support, driversType, QStringLiteral("Ambulance Driver")),
         QStringLiteral("designation"));

    StaffService staff(m_db, m_s);
    // phone makes every employee's details differ: it is used before the increment for the CNIC
    // and after it for the contact and the town.
    int phone = 1000;
    // Example for the first employee, phone 1000: the first name is index 14, the CNIC is
    // 35202-1235500-0, the contact is 0300-451001, and the town is Towns[1001 % 5], which is
    // Towns[1].
    auto employ = [&](StaffRecord r, qint64 dep) {
        r.depId = dep;
        r.fname = QStringLiteral("%1 %2").arg(QString::fromLatin1(FirstNames[(phone * 7) % 9 * 2]),
                                              r.empName.section(QLatin1Char(' '), -1));
        r.cnic = QStringLiteral("35202-%1-%2").arg(1234500 + phone).arg(phone % 10);
        // Hired at least two years before `until`, then a further pick(700) days earlier; the
        // birth date is 30 years plus pick(20) years before `until`.
        r.doh = today.addYears(-2).addDays(-pick(700));
        r.dob = today.addYears(-30 - pick(20));
        r.contactNo1 = QStringLiteral("0300-45%1").arg(++phone);
        r.address = QStringLiteral("%1, Lahore").arg(QString::fromLatin1(Towns[phone % 5]));
        NewEmployeeExtras extras;
        extras.departments = {dep};
        must(staff.save(r, true, extras), QStringLiteral("employee ") + r.empName);
        m_employees.append(r.eid);
        return r.eid;
    };
    for (const Doctor& d : Doctors) {
        StaffRecord r;
        r.empName = QString::fromLatin1(d.name);
        // Gender is read from the name with a fixed pattern of four first names. Any name outside
        // the pattern counts as Male.
        r.gender = r.empName.contains(QRegularExpression(QStringLiteral("Amina|Sana|Farah|Zara")))
                       ? QStringLiteral("Female")
                       : QStringLiteral("Male");
        r.cid = medical;
        r.typId = doctorsType;
        r.dgId = consultant;
        r.dtyId = duty;
        r.bps = 18;
        r.isConsultant = true;
        r.cFee = d.fee;
        r.academic = QString::fromLatin1(d.degree);
        const qint64 dep = m_departments.value(QString::fromLatin1(d.department));
        const qint64 eid = employ(r, dep);
        must(staff.saveDoctor(eid, {r.empName, QStringLiteral("Consultant"),
                                    QString::fromLatin1(d.degree),
                                    QStringLiteral("PMDC %1-P").arg(41000 + eid),
                                    QStringLiteral("OPD Block, Room %1").arg(eid)}),
             QStringLiteral("doctor particulars"));
        // Only the consultant entry of this department whose eid matches is kept with its
        // department id; a doctor not listed there is missing from m_doctors.
        for (const Consultant& c : ConsultantsOfDepartment(m_db, dep))
            if (c.eid == eid)
                m_doctors.append({dep, c});
    }
    for (const auto& [name, gender, designation, dep] :
         {std::tuple{"Nasreen Akhtar", "Female", nurse, "Medicine"},
          std::tuple{"Shazia Parveen", "Female", nurse, "Surgery"},
          std::tuple{"Rehana Kausar", "Female", nurse, "Gynaecology"},
          std::tuple{"Waqas Ali", "Male", clerk, "Administration"},
          std::tuple{"Adeel Anwar", "Male", clerk, "Administration"},
          std::tuple{"Muhammad Rafiq", "Male", driver, "Administration"},
          std::tuple{"Ghulam Abbas", "Male", driver, "Emergency"}}) {
        StaffRecord r;
        r.empName = QString::fromLatin1(name);
        r.gender = QString::fromLatin1(gender);
        r.dgId = designation;
        // Nurses go in the medical category with night duty. Clerks and drivers go in the support
        // category with morning duty. Drivers get scale 7 and the others 14.
        r.cid = designation == nurse ? medical : support;
        r.typId = designation == nurse  ? nursesType
                  : designation == clerk ? officeType
                                         : driversType;
        r.dtyId = designation == nurse ? night : duty;
        r.bps = designation == driver ? 7 : 14;
        employ(r, m_departments.value(QString::fromLatin1(dep)));
    }
    // The reception-only hospital stops here: no pay records are saved and no driver category is
    // set.
    if (!m_options.wholeHospital)
        return;
    // Every employee has a standing pay record; consultants are paid more.
    Payroll pay(m_db, m_s);
    for (int i = 0; i < m_employees.size(); ++i) {
        PayRecord r;
        // Doctors draw 150000 to 170000 and the others 35000 to 42500. For example, i 4 gives
        // 150000 + 10000 * 1 = 160000, and i 9 gives 35000 + 2500 * 1 = 37500.
        r.Pay = i < int(std::size(Doctors)) ? 150000 + 10000 * (i % 3) : 35000 + 2500 * (i % 4);
        r.Pother = 3000;
        r.DOP = 500;
        must(pay.savePayRecord(m_employees.at(i), r), QStringLiteral("pay record"));
    }
    TransportDesk transport(m_db);
    // The category text is the drivers type id, six spaces, then "Drivers".
    transport.setDriverCategory(QStringLiteral("%1      Drivers").arg(driversType));
}

void DemoWork::charges()
{
    ChartOfAccountsService chart(m_db, m_s);
    // The reception's fee list: the consultant's fee and an OPD registration charge.
    must(chart.attach(1, {GeneralChargeAccount::Opd}), QStringLiteral("reception fees"));
    // The OPD account is saved again with amount 100 only if it loads; an account that is missing
    // is passed over without a refusal.
    if (auto opd = chart.load(GeneralChargeAccount::Opd)) {
        AccountTitle a{opd->id, opd->head, opd->title, opd->type, QStringLiteral("100")};
        must(chart.save(a, opd->id), QStringLiteral("OPD charge"));
    }
    ChargeItemsService general(m_db, m_s, ChargeList::GeneralCharges);
    struct Charge {
        int account;
        const char* name;
        const char* amount;
        bool editable;
    };
    for (const Charge& c :
         {Charge{GeneralChargeAccount::Surgery, "Appendectomy", "45000", false},
          Charge{GeneralChargeAccount::Surgery, "Operation theatre charges", "15000", true},
          Charge{GeneralChargeAccount::Opd, "Dressing", "300", false},
          Charge{GeneralChargeAccount::Opd, "Injection", "150", false},
          Charge{GeneralChargeAccount::PatientAdmission, "Admission file", "500", false},
          Charge{GeneralChargeAccount::PatientAdmission, "Oxygen (per hour)", "400", true},
          Charge{GeneralChargeAccount::Gynaecology, "Normal delivery", "25000", false},
          Charge{GeneralChargeAccount::Gynaecology, "C-Section", "60000", false}}) {
        ChargeItem item{c.account, 0, QString::fromLatin1(c.name), QString::fromLatin1(c.amount),
                        c.editable};
        must(general.save(item, 0), QStringLiteral("general charge"));
        // Only the OPD and admission items (dressing, injection, admission file, oxygen) are kept,
        // by their serial, in m_admissionCharges. Surgery and gynaecology items are not kept.
        if (c.account != GeneralChargeAccount::Surgery && c.account != GeneralChargeAccount::Gynaecology)
            m_admissionCharges.append(int(item.sno));
    }
    ChargeItemsService subAccounts(m_db, m_s, ChargeList::SubAccounts);
    for (const auto& [account, name, amount] :
         {std::tuple{123, "Sample collection", "200"}, std::tuple{123, "Home sampling", "500"},
          std::tuple{124, "Urgent report", "300"}}) {
        // Each sub account item is saved as not editable, under the account number given beside
        // it.
        ChargeItem item{account, 0, QString::fromLatin1(name), QString::fromLatin1(amount), false};
        must(subAccounts.save(item, 0), QStringLiteral("sub account"));
    }
}

} // namespace wdx
