#include "DataGenerator.h"

#include "Database.h"
#include "Dialect.h"

#include <QDate>
#include <QLocale>
#include <QSqlQuery>
#include <QStringList>

namespace wdx {

namespace {

const char* kFirst[] = {
    "Muhammad", "Ahmed",  "Ali",     "Hassan", "Hussain", "Usman",   "Bilal",  "Hamza",
    "Zain",     "Saad",   "Imran",   "Kashif", "Tariq",   "Naveed",  "Asif",   "Faisal",
    "Shahid",   "Waqas",  "Adnan",   "Irfan",  "Junaid",  "Kamran",  "Nadeem", "Owais",
    "Rizwan",   "Salman", "Umair",   "Yasir",  "Zeeshan", "Ayesha",  "Fatima", "Zainab",
    "Maryam",   "Sana",   "Hina",    "Rabia",  "Saima",   "Nadia",   "Amina",  "Bushra",
    "Farah",    "Iqra",   "Javeria", "Kiran",  "Lubna",   "Mehwish", "Nimra",  "Quratulain",
    "Rida",     "Sadia",  "Tahira",  "Uzma",   "Warda",   "Yasmin",  "Zara",   "Noor",
    "Alina",    "Hafsa",  "Sidra",   "Areeba"};
const char* kMiddle[] = {"",        "Abdul", "Ghulam",  "Rehman",  "Akbar",  "Jamil",   "Latif",
                         "Majeed",  "Nasir", "Rafiq",   "Sabir",   "Shafiq", "Waheed",  "Younas",
                         "Zafar",   "Anwar", "Bashir",  "Dilawar", "Ehsan",  "Farooq",  "Gulzar",
                         "Hameed",  "Iqbal", "Javed",   "Khalid",  "Liaqat", "Manzoor", "Nawaz",
                         "Pervaiz", "Qadir", "Rasheed", "Sarwar",  "Tufail", "Umar",    "Wajid",
                         "Zahid",   "Aslam", "Azhar",   "Babar",   "Fazal",  "Haider",  "Ijaz",
                         "Jabbar",  "Karim", "Mansoor", "Mushtaq", "Nazir",  "Riaz",    "Saleem",
                         "Shakeel", "Talat", "Usmani",  "Wasim",   "Yaqoob", "Zubair"};
const char* kLast[] = {
    "Khan",    "Malik",   "Qureshi",  "Chaudhry",  "Butt",   "Sheikh",  "Siddiqui", "Awan",
    "Bhatti",  "Rajput",  "Mirza",    "Ansari",    "Hashmi", "Gillani", "Bukhari",  "Abbasi",
    "Jatoi",   "Khattak", "Lodhi",    "Mughal",    "Niazi",  "Paracha", "Rana",     "Sethi",
    "Tiwana",  "Virk",    "Warraich", "Yousafzai", "Zaidi",  "Baig",    "Cheema",   "Durrani",
    "Farooqi", "Gondal",  "Hayat",    "Janjua",    "Kazmi",  "Leghari", "Mazari",   "Naqvi",
    "Orakzai", "Pasha",   "Rizvi",    "Soomro",    "Talpur", "Usmani",  "Wattoo",   "Afridi",
    "Bajwa",   "Dogar"};
const char* kAreas[] = {
    "Model Town", "Gulberg",      "Johar Town",       "Iqbal Town",        "Samanabad",
    "Shadman",    "Garden Town",  "Faisal Town",      "Township",          "Wapda Town",
    "Cantt",      "Bahria Town",  "DHA Phase 5",      "Allama Iqbal Town", "Mozang",
    "Ichhra",     "Shahdara",     "Baghbanpura",      "Mughalpura",        "Green Town",
    "Sabzazar",   "Valencia",     "Askari 10",        "Canal View",        "Sui Gas Society",
    "Marghzar",   "Raiwind Road", "Thokar Niaz Baig", "Kot Lakhpat",       "Walton"};

template <size_t N> void fillNames(Database& db, const char* table, const char* (&names)[N])
{
    db.exec(QStringLiteral("CREATE TABLE %1 (i INTEGER PRIMARY KEY, name TEXT)")
                .arg(QLatin1String(table)));
    for (size_t i = 0; i < N; ++i)
        db.exec(QStringLiteral("insert into %1 (i, name) values (?, ?)").arg(QLatin1String(table)),
                {qint64(i), QString::fromLatin1(names[i])});
}

} // namespace

void DataGenerator::run(Database& db) const
{
    auto say = [&](const char* what) {
        if (progress)
            progress(what);
    };
    const qint64 visits = patients * 3 / 2;
    Transaction tx(db);
    say("masters");
    const QStringList departments = {"Medicine",     "Surgery", "Gynaecology", "Paediatrics",
                                     "Orthopaedics", "ENT",     "Eye",         "Skin",
                                     "Cardiology",   "Dental"};
    for (int d = 0; d < departments.size(); ++d)
        db.exec(QStringLiteral("insert into Departments (DepID, DepName) values (?, ?)"),
                {d + 1, departments[d]});
    for (int c = 0; c < 40; ++c) {
        const qint64 eid = db.insertReturning(
            QStringLiteral("insert into Staff (EmpName, isConsultant, CFee, DepID, profTag, "
                           "Degree) values (?, 1, ?, ?, 'Consultant', 'MBBS, FCPS') returning EID"),
            {QStringLiteral("Dr. %1 %2")
                 .arg(QLatin1String(kFirst[c % 60]), QLatin1String(kLast[(c * 7) % 50])),
             300 + 100 * (c % 6), c % 10 + 1});
        db.exec(QStringLiteral("insert into DepReg (EID, DepID) values (?, ?)"), {eid, c % 10 + 1});
    }
    db.exec(QStringLiteral("delete from Account_Sections where SecID = 1"));
    db.exec(
        QStringLiteral("insert into Account_Sections (SecID, ACTNo) values (1, 119), (1, 126)"));
    db.exec(QStringLiteral("update AccTitles set DefVal = 100 where AccTID = 119"));
    db.exec(QStringLiteral("update AccTitles set DefVal = 50 where AccTID = 126"));

    // Work tables: a run of numbers and the name parts.
    say("numbers");
    db.exec(QStringLiteral("CREATE TABLE DgSeq (n BIGINT PRIMARY KEY)"));
    db.exec(QStringLiteral("insert into DgSeq (n) WITH RECURSIVE s(n) AS (select 1 union all "
                           "select n + 1 from s where n < ?) select n from s"),
            {visits});
    fillNames(db, "DgFirst", kFirst);
    fillNames(db, "DgMiddle", kMiddle);
    fillNames(db, "DgLast", kLast);
    fillNames(db, "DgArea", kAreas);

    // The big tables get their secondary indexes back after the rows are in: one sorted build
    // is far quicker than a million single insertions into each of them.
    const QStringList bulk = {QStringLiteral("PHistory"), QStringLiteral("PAccount"),
                              QStringLiteral("AccTransactions")};
    QStringList rebuild;
    {
        const QString sql =
            db.engine() == Engine::PostgreSQL
                ? QStringLiteral("select indexname, indexdef from pg_indexes where schemaname = "
                                 "current_schema() and lower(tablename) in ('phistory', "
                                 "'paccount', 'acctransactions') and indexdef not like "
                                 "'CREATE UNIQUE%'")
                : QStringLiteral("select name, sql from sqlite_master where type = 'index' and "
                                 "sql is not null and lower(tbl_name) in ('phistory', "
                                 "'paccount', 'acctransactions') and sql not like "
                                 "'CREATE UNIQUE%'");
        QSqlQuery q = db.exec(sql);
        QStringList names;
        while (q.next()) {
            names << q.value(0).toString();
            rebuild << q.value(1).toString();
        }
        for (const QString& n : names)
            db.exec(QStringLiteral("DROP INDEX ") + n);
    }

    say("patients");
    const QDate first = QDate::currentDate().addYears(-3);
    const Dialect& d = db.dialect();
    db.exec(QStringLiteral(
                "insert into Patients (RDate, PName, Gender, Address, PContactNo, BloodGroup, "
                "Remarks) select %1, TRIM(f.name || ' ' || m.name) || ' ' || l.name, CASE WHEN "
                "s.n %% 60 < 29 THEN 'Male' ELSE 'Female' END, 'House ' || CAST(s.n %% 700 + 1 AS "
                "TEXT) || ', Street ' || CAST(s.n %% 37 + 1 AS TEXT) || ', ' || a.name || ', "
                "Lahore', '03' || substr(CAST(1000000000 + (s.n * 7919) %% 1000000000 AS TEXT), "
                "2), ' ', '..' from DgSeq s join DgFirst f on f.i = s.n %% 60 join DgMiddle m on "
                "m.i = (s.n / 60) %% 55 join DgLast l on l.i = (s.n / 7) %% 50 join DgArea a on "
                "a.i = (s.n / 3) %% 30 where s.n <= ? order by s.n")
                .arg(d.addDays(QStringLiteral("?"), QStringLiteral("(s.n * 1095) / ?")))
                .replace(QStringLiteral("%%"), QStringLiteral("%")),
            {first, patients, patients});

    // Registrations month by month, so that every month's serials start at 1.
    say("registrations");
    const int months = 36;
    qint64 done = 0;
    for (int m = 0; m < months; ++m) {
        const QDate start = QDate(first.year(), first.month(), 1).addMonths(m);
        const qint64 count = visits * (m + 1) / months - done;
        const QString mont = QLocale::c().toString(start, QStringLiteral("MMM-yyyy"));
        const QString prefix = QLocale::c().toString(start, QStringLiteral("yyyyMM"));
        db.exec(QStringLiteral("insert into PHistory (Mont, MSNO, PRNO, RgDate, RTime, OPDEmerg, "
                               "PID, Refby, EID, DepID, Admitted) select ?, s.n - ?, ? || '-' || "
                               "substr(CAST(100000 + s.n - ? AS TEXT), 2), %1, '10:30:00', 0, "
                               "(s.n * 7919) % ? + 1, '..', (s.n % 40) + 1, (s.n % 40) % 10 + 1, "
                               "0 from DgSeq s where s.n > ? and s.n <= ? order by s.n")
                    .arg(d.addDays(QStringLiteral("?"), QStringLiteral("((s.n - ?) * 27) / ?"))),
                {mont, done, prefix, done, start, done, count, patients, done, done + count});
        done += count;
    }

    say("patient accounts");
    // Three fee lines per registration: OPD charges, other charges and the consultant's fee.
    db.exec(QStringLiteral("CREATE TABLE DgFee (ACTNo INTEGER PRIMARY KEY, Title TEXT)"));
    db.exec(QStringLiteral("insert into DgFee values (119, 'OPD Charges'), (126, 'Other Patient "
                           "Charges'), (113, 'Doctor Fee')"));
    const QString amount =
        QStringLiteral("CASE f.ACTNo WHEN 119 THEN 100.0 WHEN 126 THEN 50.0 ELSE st.CFee END");
    const QString key =
        QStringLiteral("'GENKEY' || substr(CAST(100000000000000 + h.SNO AS TEXT), 2)");
    db.exec(
        QStringLiteral("insert into PAccount (LOC, RefNo, PRNO, Dat, ACTNo, Details, Code, EID, "
                       "Amount, Disc, AmountIn, AmtRec, CompN, UID, SnId, RNDT) select 4, "
                       "h.SNO, h.PRNO, h.RgDate, f.ACTNo, f.Title, 'OPD', h.EID, %1, 0, %1, %1, "
                       "'WS-GEN', 0, 1, %2 from PHistory h join Staff st on st.EID = h.EID "
                       "cross join DgFee f order by h.SNO, f.ACTNo")
            .arg(amount, key));
    say("ledger");
    const QString text = QStringLiteral("f.Title || '(PRNo: ' || h.PRNO || ')'");
    const QString party =
        QStringLiteral("CAST(substr(h.PRNO, 1, 6) || CAST(h.MSNO AS TEXT) AS BIGINT)");
    for (int side = 0; side < 2; ++side)
        db.exec(
            QStringLiteral("insert into AccTransactions (Acc_pID, AccTID, RefID, PerID, RNDT, "
                           "LOC, TrDate, TrTime, Description, DR, CR, RSNO, UID, PRNo, SnID) "
                           "select 1, %1, %2, %3, %4, 4, h.RgDate, '10:30:00', %5, %6, %7, "
                           "CASE f.ACTNo WHEN 119 THEN 1 WHEN 126 THEN 2 ELSE 3 END, 0, h.PRNO, "
                           "1 from PHistory h join Staff st on st.EID = h.EID cross join DgFee "
                           "f order by h.SNO, f.ACTNo")
                .arg(side == 0 ? QStringLiteral("107") : QStringLiteral("f.ACTNo"),
                     side == 0 ? QStringLiteral("f.ACTNo") : QStringLiteral("107"), party, key,
                     text, side == 0 ? amount : QStringLiteral("0"),
                     side == 0 ? QStringLiteral("0") : amount));
    for (const char* t : {"DgSeq", "DgFirst", "DgMiddle", "DgLast", "DgArea", "DgFee"})
        db.exec(QStringLiteral("DROP TABLE ") + QLatin1String(t));
    say("indexes");
    for (const QString& ddl : rebuild)
        db.exec(ddl);
    tx.commit();
    say("statistics");
    for (const QString& t : bulk + QStringList{QStringLiteral("Patients")})
        db.exec(QStringLiteral("ANALYZE ") + t);
    if (db.engine() == Engine::SQLite)
        db.exec(QStringLiteral("ANALYZE PatientsText"));
}

} // namespace wdx
