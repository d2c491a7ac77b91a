#include "DemoHospital.h"

#include "AccountSessions.h"
#include "ChargeItems.h"
#include "ChartOfAccounts.h"
#include "Database.h"
#include "HospitalInfo.h"
#include "HospitalMasters.h"
#include "Money.h"
#include "RegistrationDesk.h"
#include "Session.h"
#include "StaffBasicsService.h"
#include "StaffService.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <stdexcept>
#include <tuple>

namespace wdx {

namespace {

// A Problem from a service means the demonstration data is wrong: stop and say which.
void must(const std::optional<Problem>& p, const QString& what)
{
    if (p)
        throw std::runtime_error(qPrintable(what + QStringLiteral(": ") + p->text));
}

struct Doctor {
    const char* name;
    const char* department;
    double fee;
    const char* degree;
};

const Doctor Doctors[] = {
    {"Dr. Amina Qureshi", "Medicine", 800, "MBBS, FCPS (Medicine)"},
    {"Dr. Bilal Ahmed", "Medicine", 600, "MBBS, MCPS"},
    {"Dr. Sana Malik", "Surgery", 1000, "MBBS, FRCS"},
    {"Dr. Farah Siddiqui", "Gynaecology", 900, "MBBS, FCPS (Gynae & Obs)"},
    {"Dr. Usman Tariq", "Paediatrics", 700, "MBBS, DCH"},
    {"Dr. Hamza Rauf", "Orthopaedics", 1000, "MBBS, FCPS (Ortho)"},
    {"Dr. Zara Hussain", "Emergency", 0, "MBBS"},
};

const char* const FirstNames[] = {"Ahmed", "Ayesha",  "Bilal",  "Fatima", "Hassan", "Hina",
                                  "Imran", "Javeria", "Kamran", "Maryam", "Omar",   "Nadia",
                                  "Saad",  "Rabia",   "Tariq",  "Sadia",  "Usman",  "Zainab"};
const char* const LastNames[] = {"Khan",   "Malik", "Hussain", "Iqbal",  "Qureshi", "Shah",
                                 "Akhtar", "Javed", "Aslam",   "Farooq", "Butt",    "Chaudhry"};
const char* const Streets[] = {"Canal Road", "Mall Road",      "Ferozepur Road",
                               "Jail Road",  "Main Boulevard", "College Road"};
const char* const Towns[] = {"Model Town", "Gulberg", "Johar Town", "Township", "Garden Town"};

} // namespace

void DemoHospital::run(Database& db) const
{
    auto say = [this](const QString& what) {
        if (progress)
            progress(what);
    };
    Session s = Session::administrator(QStringLiteral("RECEPTION-1"), &db);
    QRandomGenerator random(20261213); // the same hospital every time

    say(QStringLiteral("hospital"));
    HospitalInfoService info(db, s);
    HospitalDetails details = info.load();
    details.name = QStringLiteral("City Care Hospital & Research Centre");
    details.address = QStringLiteral("14 Canal Road, Model Town, Lahore");
    details.contact = QStringLiteral("Phone: 042-35761234, 042-35761235");
    details.headingOnPrescription = true;
    details.headingOnReports = true;
    must(info.save(details), QStringLiteral("hospital information"));
    s.HospitalName = details.name;
    s.HospitalAddress = details.address;
    s.HospitalPhone = details.contact;

    say(QStringLiteral("departments"));
    DepartmentsService departments(db, s);
    QHash<QString, qint64> depIds;
    for (const char* name : {"Medicine", "Surgery", "Gynaecology", "Paediatrics", "Orthopaedics",
                             "Emergency", "Laboratory", "Pharmacy", "Administration"}) {
        Department d{0, QString::fromLatin1(name)};
        must(departments.save(d, 0), QStringLiteral("department"));
        depIds.insert(d.name, d.id);
    }

    say(QStringLiteral("wards, rooms and beds"));
    RoomsService rooms(db, s);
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
            must(rooms.saveRoom(room, {}, &firstBed), QStringLiteral("room"));
            for (int b = 1; b <= w.bedsPerRoom; ++b) {
                if (b == 1 && firstBed > 0)
                    continue; // a new room comes with its first bed
                Bed bed{type.id, room.id, 0, QStringLiteral("Bed %1").arg(b)};
                must(rooms.saveBed(bed, 0), QStringLiteral("bed"));
            }
        }
    }

    say(QStringLiteral("staff"));
    StaffBasicsService basics(db, s);
    qint64 medical = 0, support = 0, duty = 0, night = 0;
    must(basics.saveCategory(medical, QStringLiteral("Medical")), QStringLiteral("category"));
    must(basics.saveCategory(support, QStringLiteral("Support")), QStringLiteral("category"));
    must(basics.saveDutyType(duty, QStringLiteral("Morning")), QStringLiteral("duty type"));
    must(basics.saveDutyType(night, QStringLiteral("Night")), QStringLiteral("duty type"));
    qint64 doctorsType = 0, nursesType = 0, officeType = 0;
    must(basics.saveStaffType(doctorsType, medical, QStringLiteral("Doctors")),
         QStringLiteral("staff type"));
    must(basics.saveStaffType(nursesType, medical, QStringLiteral("Nurses")),
         QStringLiteral("staff type"));
    must(basics.saveStaffType(officeType, support, QStringLiteral("Office")),
         QStringLiteral("staff type"));
    qint64 consultant = 0, nurse = 0, clerk = 0;
    must(basics.saveDesignation(consultant, medical, doctorsType, QStringLiteral("Consultant")),
         QStringLiteral("designation"));
    must(basics.saveDesignation(nurse, medical, nursesType, QStringLiteral("Staff Nurse")),
         QStringLiteral("designation"));
    must(basics.saveDesignation(clerk, support, officeType, QStringLiteral("Receptionist")),
         QStringLiteral("designation"));

    StaffService staff(db, s);
    int phone = 1000;
    auto employ = [&](StaffRecord r, qint64 dep) {
        r.depId = dep;
        r.fname = QStringLiteral("%1 %2").arg(QString::fromLatin1(FirstNames[(phone * 7) % 9 * 2]),
                                              r.empName.section(QLatin1Char(' '), -1));
        r.cnic = QStringLiteral("35202-%1-%2").arg(1234500 + phone).arg(phone % 10);
        r.doh = today.addYears(-2).addDays(-int(random.bounded(700)));
        r.dob = today.addYears(-30 - int(random.bounded(20)));
        r.contactNo1 = QStringLiteral("0300-45%1").arg(++phone);
        r.address = QStringLiteral("%1, Lahore").arg(QString::fromLatin1(Towns[phone % 5]));
        NewEmployeeExtras extras;
        extras.departments = {dep};
        must(staff.save(r, true, extras), QStringLiteral("employee ") + r.empName);
        return r.eid;
    };
    for (const Doctor& d : Doctors) {
        StaffRecord r;
        r.empName = QString::fromLatin1(d.name);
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
        const qint64 eid = employ(r, depIds.value(QString::fromLatin1(d.department)));
        must(staff.saveDoctor(eid, {r.empName, QStringLiteral("Consultant"),
                                    QString::fromLatin1(d.degree),
                                    QStringLiteral("PMDC %1-P").arg(41000 + eid),
                                    QStringLiteral("OPD Block, Room %1").arg(eid)}),
             QStringLiteral("doctor particulars"));
    }
    for (const auto& [name, gender, designation, dep] :
         {std::tuple{"Nasreen Akhtar", "Female", nurse, "Medicine"},
          std::tuple{"Shazia Parveen", "Female", nurse, "Surgery"},
          std::tuple{"Rehana Kausar", "Female", nurse, "Gynaecology"},
          std::tuple{"Waqas Ali", "Male", clerk, "Administration"},
          std::tuple{"Adeel Anwar", "Male", clerk, "Administration"}}) {
        StaffRecord r;
        r.empName = QString::fromLatin1(name);
        r.gender = QString::fromLatin1(gender);
        r.dgId = designation;
        r.cid = designation == nurse ? medical : support;
        r.typId = designation == nurse ? nursesType : officeType;
        r.dtyId = designation == nurse ? night : duty;
        r.bps = 14;
        employ(r, depIds.value(QString::fromLatin1(dep)));
    }

    say(QStringLiteral("charges"));
    ChartOfAccountsService chart(db, s);
    // The reception's fee list: the consultant's fee and an OPD registration charge.
    must(chart.attach(1, {GeneralChargeAccount::Opd}), QStringLiteral("reception fees"));
    if (auto opd = chart.load(GeneralChargeAccount::Opd)) {
        AccountTitle a{opd->id, opd->head, opd->title, opd->type, QStringLiteral("100")};
        must(chart.save(a, opd->id), QStringLiteral("OPD charge"));
    }
    ChargeItemsService general(db, s, ChargeList::GeneralCharges);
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
    }
    ChargeItemsService subAccounts(db, s, ChargeList::SubAccounts);
    for (const auto& [account, name, amount] :
         {std::tuple{123, "Sample collection", "200"}, std::tuple{123, "Home sampling", "500"},
          std::tuple{124, "Urgent report", "300"}}) {
        ChargeItem item{account, 0, QString::fromLatin1(name), QString::fromLatin1(amount), false};
        must(subAccounts.save(item, 0), QStringLiteral("sub account"));
    }

    say(QStringLiteral("reception"));
    AccountSessions sessions(db, s);
    sessions.ensureFirstSessions();
    QList<QPair<qint64, Consultant>> doctors; // department, consultant
    for (const Doctor& d : Doctors) {
        const qint64 dep = depIds.value(QString::fromLatin1(d.department));
        for (const Consultant& c : ConsultantsOfDepartment(db, dep))
            if (c.empName == QLatin1String(d.name))
                doctors.append({dep, c});
    }
    static const char* const Bloods[] = {"A+ive", "B+ive", "O+ive", "AB+ive", "O-ive", " "};
    for (int day = days - 1; day >= 0; --day) {
        const QDate date = today.addDays(-day);
        for (int i = 0; i < registrationsADay; ++i) {
            RegistrationDesk desk(db, s);
            RegistrationFields f = desk.ClearAll();
            const int first = int(random.bounded(18)); // even: a man's name, odd: a woman's
            f.date = date;
            f.time = QStringLiteral("%1:%2:00")
                         .arg(9 + i * 8 / registrationsADay, 2, 10, QLatin1Char('0'))
                         .arg(int(random.bounded(60)), 2, 10, QLatin1Char('0'));
            f.name =
                QStringLiteral("%1 %2").arg(QString::fromLatin1(FirstNames[first]),
                                            QString::fromLatin1(LastNames[random.bounded(12)]));
            f.gender = first % 2 == 1 ? QStringLiteral("Female") : QStringLiteral("Male");
            f.age = QString::number(2 + random.bounded(75));
            f.contact = QStringLiteral("03%1-%2")
                            .arg(int(random.bounded(10, 50)))
                            .arg(int(random.bounded(1000000, 9999999)));
            f.address = QStringLiteral("House %1, %2, %3")
                            .arg(int(random.bounded(1, 400)))
                            .arg(QString::fromLatin1(Streets[random.bounded(6)]),
                                 QString::fromLatin1(Towns[random.bounded(5)]));
            f.bloodGroup = QString::fromLatin1(Bloods[random.bounded(6)]);
            const auto& [dep, doctor] = doctors.at(int(random.bounded(doctors.size())));
            f.depId = int(dep);
            f.eid = int(doctor.eid);
            desk.LoadAccount(0);
            desk.chooseConsultant(doctor);
            must(desk.check(f), QStringLiteral("registration"));
            must(desk.save(f), QStringLiteral("registration"));
        }
        // The day's cash is counted and handed over; the next session starts.
        if (day > 0) {
            const int snid = sessions.ActiveSessionId(1);
            const double cash = sessions.sessionCash(1, snid);
            AccountSessions::CloseRequest close{1,
                                                snid,
                                                cash,
                                                Money::fromDouble(cash).text(),
                                                QStringLiteral("Waqas Ali"),
                                                QStringLiteral("Adeel Anwar")};
            must(sessions.closeAndStartNew(close), QStringLiteral("closing the session"));
            // Sessions are stamped with the clock; these days are in the past.
            db.exec(QStringLiteral("update AccSessions set StDate = ?, ClDate = ? "
                                   "where SecID = 1 and SNID = ?"),
                    {date, date, snid});
            db.exec(
                QStringLiteral("update AccSessions set StDate = ? where SecID = 1 and SNID = ?"),
                {date.addDays(1), snid + 1});
        }
    }
    say(QStringLiteral("done"));
}

} // namespace wdx
