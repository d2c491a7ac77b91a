/*
 * Fills a database with generated hospital data: departments, consultants, patients, three years
 * of monthly registrations with their fee rows and balanced ledger pairs, staff, lab invoices with
 * results, and special diagnostics. run does all of it in one transaction. It loads a number run
 * (DgSeq) and name tables, and the big tables are filled by INSERT ... SELECT statements that join
 * against them; the work tables are dropped at the end. Before loading, the non-unique secondary
 * indexes of PHistory, PAccount and AccTransactions and the month-totals triggers are dropped;
 * afterwards the indexes come back from their saved DDL and the totals are rebuilt from the rows.
 * The order of steps matters because each set-based insert reads rows an earlier step wrote.
 */
#include "DataGenerator.h"

#include "AccountMonthTotals.h"
#include "Database.h"
#include "Dialect.h"

#include <QDate>
#include <QLocale>
#include <QSqlQuery>
#include <QStringList>
#include <iterator>

namespace wdx {

namespace {

// Sixty names: indexes 0 to 28 are male and 29 to 59 female. The patient query's "s.n % 60 < 29"
// and staff()'s offsets 29 and 0 with moduli 31 and 29 depend on this split.
const char* kFirst[] = {
    "Muhammad", "Ahmed",  "Ali",     "Hassan", "Hussain", "Usman",   "Bilal",  "Hamza",
    "Zain",     "Saad",   "Imran",   "Kashif", "Tariq",   "Naveed",  "Asif",   "Faisal",
    "Shahid",   "Waqas",  "Adnan",   "Irfan",  "Junaid",  "Kamran",  "Nadeem", "Owais",
    "Rizwan",   "Salman", "Umair",   "Yasir",  "Zeeshan", "Ayesha",  "Fatima", "Zainab",
    "Maryam",   "Sana",   "Hina",    "Rabia",  "Saima",   "Nadia",   "Amina",  "Bushra",
    "Farah",    "Iqra",   "Javeria", "Kiran",  "Lubna",   "Mehwish", "Nimra",  "Quratulain",
    "Rida",     "Sadia",  "Tahira",  "Uzma",   "Warda",   "Yasmin",  "Zara",   "Noor",
    "Alina",    "Hafsa",  "Sidra",   "Areeba"};
// Fifty-five entries, joined by "(s.n / 60) % 55". The empty first entry leaves a name with no
// middle part, and TRIM removes the doubled space this leaves.
const char* kMiddle[] = {"",        "Abdul", "Ghulam",  "Rehman",  "Akbar",  "Jamil",   "Latif",
                         "Majeed",  "Nasir", "Rafiq",   "Sabir",   "Shafiq", "Waheed",  "Younas",
                         "Zafar",   "Anwar", "Bashir",  "Dilawar", "Ehsan",  "Farooq",  "Gulzar",
                         "Hameed",  "Iqbal", "Javed",   "Khalid",  "Liaqat", "Manzoor", "Nawaz",
                         "Pervaiz", "Qadir", "Rasheed", "Sarwar",  "Tufail", "Umar",    "Wajid",
                         "Zahid",   "Aslam", "Azhar",   "Babar",   "Fazal",  "Haider",  "Ijaz",
                         "Jabbar",  "Karim", "Mansoor", "Mushtaq", "Nazir",  "Riaz",    "Saleem",
                         "Shakeel", "Talat", "Usmani",  "Wasim",   "Yaqoob", "Zubair"};
// Fifty entries, matching the "% 50" used for patients, consultants and staff.
const char* kLast[] = {
    "Khan",    "Malik",   "Qureshi",  "Chaudhry",  "Butt",   "Sheikh",  "Siddiqui", "Awan",
    "Bhatti",  "Rajput",  "Mirza",    "Ansari",    "Hashmi", "Gillani", "Bukhari",  "Abbasi",
    "Jatoi",   "Khattak", "Lodhi",    "Mughal",    "Niazi",  "Paracha", "Rana",     "Sethi",
    "Tiwana",  "Virk",    "Warraich", "Yousafzai", "Zaidi",  "Baig",    "Cheema",   "Durrani",
    "Farooqi", "Gondal",  "Hayat",    "Janjua",    "Kazmi",  "Leghari", "Mazari",   "Naqvi",
    "Orakzai", "Pasha",   "Rizvi",    "Soomro",    "Talpur", "Usmani",  "Wattoo",   "Afridi",
    "Bajwa",   "Dogar"};
// Thirty areas, matching "(s.n / 3) % 30" in the patient address.
const char* kAreas[] = {
    "Model Town", "Gulberg",      "Johar Town",       "Iqbal Town",        "Samanabad",
    "Shadman",    "Garden Town",  "Faisal Town",      "Township",          "Wapda Town",
    "Cantt",      "Bahria Town",  "DHA Phase 5",      "Allama Iqbal Town", "Mozang",
    "Ichhra",     "Shahdara",     "Baghbanpura",      "Mughalpura",        "Green Town",
    "Sabzazar",   "Valencia",     "Askari 10",        "Canal View",        "Sui Gas Society",
    "Marghzar",   "Raiwind Road", "Thokar Niaz Baig", "Kot Lakhpat",       "Walton"};

// The lab's catalogue: each base test in up to three forms makes about 150 tests.
const char* kTests[] = {"Complete Blood Count",
                        "Haemoglobin",
                        "ESR",
                        "Platelet Count",
                        "Blood Group",
                        "Blood Sugar",
                        "HbA1c",
                        "Urea",
                        "Creatinine",
                        "Uric Acid",
                        "Bilirubin",
                        "SGPT (ALT)",
                        "SGOT (AST)",
                        "Alkaline Phosphatase",
                        "Total Protein",
                        "Albumin",
                        "Cholesterol",
                        "Triglycerides",
                        "HDL Cholesterol",
                        "LDL Cholesterol",
                        "Sodium",
                        "Potassium",
                        "Chloride",
                        "Calcium",
                        "Phosphorus",
                        "Magnesium",
                        "Iron",
                        "Ferritin",
                        "Vitamin D",
                        "Vitamin B12",
                        "TSH",
                        "Free T3",
                        "Free T4",
                        "Prolactin",
                        "LH",
                        "FSH",
                        "Beta HCG",
                        "Troponin I",
                        "CK-MB",
                        "Amylase",
                        "Lipase",
                        "CRP",
                        "RA Factor",
                        "ASO Titre",
                        "Widal Test",
                        "Typhidot",
                        "Malaria Parasite",
                        "Dengue NS1",
                        "HBsAg",
                        "Anti HCV",
                        "HIV Screening",
                        "Urine Routine"};
// Fifty-two base tests in three forms make 156, so labInvoices stops at 150. The plain form and "
// (Urgent)" are complete, and " (Repeat)" covers only the first 46 tests.
const char* kForms[] = {"", " (Urgent)", " (Repeat)"};
// Each base test's printed unit and range, and the range in tenths for the numbers its results
// take (both 0: a test read as a word, whose range is the normal word).
struct TestScale {
    // Printed as the unit column of the test's description line (TDes.UNIT).
    const char* unit;
    // Printed text, stored as TDes.Range. For word tests it is also the result most lines carry.
    const char* range;
    // Lower bound in tenths. For example, Haemoglobin "12.0 - 16.0" gives 120 and 160.
    int low10;
    // When this is 0 the test is read as a word. labInvoices keys on high10 > 0, so ESR (0, 200)
    // still gets numeric results.
    int high10;
};
// Entries line up with kTests by position: entry b is the scale of kTests[b], and labInvoices
// indexes both with the same b.
const TestScale kScales[] = {
    {"x10^9/L", "4.0 - 11.0", 40, 110},  {"g/dL", "12.0 - 16.0", 120, 160},
    {"mm/hr", "0 - 20", 0, 200},         {"x10^9/L", "150 - 400", 1500, 4000},
    {"", "..", 0, 0},                    {"mg/dL", "70 - 140", 700, 1400},
    {"%", "4.0 - 5.6", 40, 56},          {"mg/dL", "15 - 45", 150, 450},
    {"mg/dL", "0.6 - 1.2", 6, 12},       {"mg/dL", "3.5 - 7.2", 35, 72},
    {"mg/dL", "0.1 - 1.2", 1, 12},       {"U/L", "0 - 40", 0, 400},
    {"U/L", "0 - 40", 0, 400},           {"U/L", "44 - 147", 440, 1470},
    {"g/dL", "6.0 - 8.3", 60, 83},       {"g/dL", "3.5 - 5.0", 35, 50},
    {"mg/dL", "Desirable < 200", 1200, 2000}, {"mg/dL", "< 150", 500, 1500},
    {"mg/dL", "40 - 60", 400, 600},      {"mg/dL", "< 100", 500, 1000},
    {"mmol/L", "135 - 145", 1350, 1450}, {"mmol/L", "3.5 - 5.1", 35, 51},
    {"mmol/L", "98 - 107", 980, 1070},   {"mg/dL", "8.5 - 10.5", 85, 105},
    {"mg/dL", "2.5 - 4.5", 25, 45},      {"mg/dL", "1.7 - 2.2", 17, 22},
    {"ug/dL", "60 - 170", 600, 1700},    {"ng/mL", "30 - 400", 300, 4000},
    {"ng/mL", "30 - 100", 300, 1000},    {"pg/mL", "200 - 900", 2000, 9000},
    {"mIU/L", "0.4 - 4.0", 4, 40},       {"pg/mL", "2.3 - 4.2", 23, 42},
    {"ng/dL", "0.8 - 1.8", 8, 18},       {"ng/mL", "4 - 23", 40, 230},
    {"mIU/mL", "1.9 - 12.5", 19, 125},   {"mIU/mL", "2.5 - 10.2", 25, 102},
    {"mIU/mL", "< 5", 0, 50},            {"ng/mL", "< 0.04", 0, 10},
    {"U/L", "0 - 25", 0, 250},           {"U/L", "28 - 100", 280, 1000},
    {"U/L", "0 - 160", 0, 1600},         {"mg/L", "0 - 6", 0, 60},
    {"IU/mL", "0 - 14", 0, 140},         {"IU/mL", "0 - 200", 0, 2000},
    {"", "Negative", 0, 0},              {"", "Negative", 0, 0},
    {"", "Not seen", 0, 0},              {"", "Negative", 0, 0},
    {"", "Non-reactive", 0, 0},          {"", "Non-reactive", 0, 0},
    {"", "Non-reactive", 0, 0},          {"", "Nil", 0, 0}};
// Keeps the positional pairing of kScales and kTests from drifting when either list is edited.
static_assert(std::size(kScales) == std::size(kTests), "one scale per base test");
// Special diagnostics: X-ray kinds (account 123) and the other kinds (account 124).
const char* kXRays[] = {"X-Ray Chest PA View", "X-Ray Abdomen Erect", "X-Ray Knee AP/Lat",
                        "X-Ray Lumbar Spine",  "X-Ray Skull",         "X-Ray Pelvis"};
// X-rays take DgSpecial rows 0 to 5 and these take rows 6 to 11, so the twelve kinds together set
// the modulus in the special-diagnostics insert.
const char* kSpecials[] = {"Ultrasound Abdomen", "Ultrasound Pelvis", "ECG",
                           "Echocardiography",   "CT Scan Brain",     "Endoscopy"};

// Makes a work table whose key i is the array index, so set-based queries can pick a name by "join
// ... on x.i = expr % N". N is deduced from the array, so each table holds every entry.
template <size_t N> void fillNames(Database& db, const char* table, const char* (&names)[N])
{
    // The table name is spliced into the text because identifiers cannot be bound as parameters.
    db.exec(QStringLiteral("CREATE TABLE %1 (i INTEGER PRIMARY KEY, name TEXT)")
                .arg(QLatin1String(table)));
    for (size_t i = 0; i < N; ++i)
        db.exec(QStringLiteral("insert into %1 (i, name) values (?, ?)").arg(QLatin1String(table)),
                {qint64(i), QString::fromLatin1(names[i])});
}

// Categories, types and designations; the consultants get theirs and the hospital's other
// staff (nurses, technicians, office and support, one in ten gone) join them.
void staff(Database& db)
{
    // CIDs 1 to 3 follow this list's order, and Kind.category refers to them by those numbers.
    const QStringList categories = {"Medical", "Paramedical", "Administration"};
    for (int c = 0; c < categories.size(); ++c)
        db.exec(QStringLiteral("insert into StaffCateg (CID, CategName) values (?, ?)"),
                {c + 1, categories[c]});
    // Type t (zero-based) becomes TypID t + 1, and its three designations take DgIDs 3t + 1 to 3t
    // + 3 in order.
    struct Kind {
        int category;
        const char* type;
        QStringList designations;
    };
    const QList<Kind> kinds = {
        {1, "Consultant", {"Professor", "Associate Professor", "Assistant Professor"}},
        {1, "Medical Officer", {"Senior Medical Officer", "Medical Officer", "House Officer"}},
        {2, "Nursing", {"Head Nurse", "Staff Nurse", "Nursing Assistant"}},
        {2, "Laboratory", {"Lab Technologist", "Lab Technician", "Radiographer"}},
        {3, "Office", {"Accountant", "Receptionist", "Computer Operator"}},
        {3, "Support", {"Ward Boy", "Security Guard", "Sweeper"}}};
    // Runs across all kinds, so DgIDs are consecutive from 1 to 18.
    int designation = 0;
    for (int t = 0; t < kinds.size(); ++t) {
        db.exec(QStringLiteral("insert into StaffType (TypID, CID, TypeName) values (?, ?, ?)"),
                {t + 1, kinds[t].category, QString::fromLatin1(kinds[t].type)});
        for (const QString& name : kinds[t].designations)
            db.exec(QStringLiteral("insert into Designations (DgID, CID, TypID, Designation) "
                                   "values (?, ?, ?, ?)"),
                    {++designation, kinds[t].category, t + 1, name});
    }
    // Fills in the consultants inserted by run with category 1, type 1 (Consultant) and one of
    // DgIDs 1 to 3, so staff() must run after them. The phone number is derived from EID, so each
    // differs.
    db.exec(QStringLiteral("update Staff set CID = 1, TypID = 1, DgID = EID % 3 + 1, Gender = "
                           "'Male', DOH = ?, ContactNo1 = '0300-' || CAST(4000000 + EID * 7919 AS "
                           "TEXT) where isConsultant = 1"),
            {QDate::currentDate().addYears(-6)});
    // For 160 other staff, type cycles 2 to 6. Each e with e % 10 == 9 (16 people) gets act 0 and
    // a departure date. For example, e = 4 gives type 6, male (4 % 3 ≠ 0), first name kFirst[28]
    // and DgID (6 - 1) * 3 + 1 + 1 = 17.
    for (int e = 0; e < 160; ++e) {
        // Type 1 is left to the consultants.
        const int type = 2 + e % 5; // types 2 to 6
        // Everyone in Nursing (type 3) is female, and of the rest those with e % 3 == 0 are
        // female.
        const bool female = type == 3 || e % 3 == 0;
        // The offset and modulus keep the pick inside the male block (0 to 28) or the female block
        // (29 to 59). For example, e = 0 is female and gets kFirst[29].
        const char* firstName = kFirst[(female ? 29 : 0) + (e * 7) % (female ? 31 : 29)];
        // Fname takes a male first name and the same last name as EmpName. DepID e % 10 + 1 spans
        // the ten departments, and hire dates fall 30 + 23e days back.
        db.exec(QStringLiteral("insert into Staff (act, EmpName, Fname, Gender, ContactNo1, CID, "
                               "TypID, DgID, DepID, DOH, DODep) values (?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?)"),
                {e % 10 == 9 ? 0 : 1,
                 QStringLiteral("%1 %2").arg(QLatin1String(firstName),
                                             QLatin1String(kLast[(e * 11) % 50])),
                 QStringLiteral("%1 %2").arg(QLatin1String(kFirst[(e * 5) % 29]),
                                             QLatin1String(kLast[(e * 11) % 50])),
                 female ? QStringLiteral("Female") : QStringLiteral("Male"),
                 QStringLiteral("0301-%1").arg(5000000 + e * 7919), kinds[type - 1].category, type,
                 (type - 1) * 3 + e % 3 + 1, e % 10 + 1, QDate::currentDate().addDays(-30 - e * 23),
                 e % 10 == 9 ? QVariant(QDate::currentDate().addDays(-e)) : QVariant()});
    }
}

// The test catalogue, and lab invoices for two registrations in five, each with one to four
// tests charged to the registration's consultant.
void labInvoices(Database& db)
{
    // Work table for the result query: i is n - 1 (0 to 149) so a modulo-150 expression can find a
    // test. Low and Span come in tenths, and Normal is set only for word tests.
    db.exec(QStringLiteral("CREATE TABLE DgTest (i INTEGER PRIMARY KEY, Code TEXT, Low INTEGER, "
                           "Span INTEGER, Normal TEXT)"));
    qint64 n = 0;
    // The break leaves only the inner loop, so once n reaches 150 every later form breaks at its
    // first test.
    for (const char* form : kForms)
        for (size_t b = 0; b < std::size(kTests); ++b) {
            if (n == 150)
                break;
            ++n;
            // Codes run L001 to L150, padded to three digits.
            const QString code = QStringLiteral("L%1").arg(n, 3, 10, QLatin1Char('0'));
            const TestScale& scale = kScales[b];
            // Each test is booked to account 120, the same account the lab account rows use. Price
            // is 150 + 50 × ((7n) % 13), between 150 and 750; n = 1 gives 500.
            db.exec(QStringLiteral("insert into TMain (Code, SNO, Name, Price, HID, AccTID) values "
                                   "(?, ?, ?, ?, 1, 120)"),
                    {code, n, QLatin1String(kTests[b]) + QLatin1String(form),
                     150 + 50 * ((n * 7) % 13)});
            // One description line per test (HSNO 1, DSNO 1), and result lines refer to it with
            // the same numbers.
            db.exec(QStringLiteral("insert into TDes (Code, HSNO, DSNO, Des, UNIT, Range, DPNO) "
                                   "values (?, 1, 1, ?, ?, ?, 1)"),
                    {code, QLatin1String(kTests[b]), QLatin1String(scale.unit),
                     QLatin1String(scale.range)});
            db.exec(QStringLiteral("insert into DgTest (i, Code, Low, Span, Normal) values "
                                   "(?, ?, ?, ?, ?)"),
                    {n - 1, code, scale.low10, scale.high10 - scale.low10,
                     scale.high10 > 0 ? QVariant() : QVariant(QLatin1String(scale.range))});
        }
    // Rows 0 to 3 multiply each invoice into up to four test lines.
    db.exec(QStringLiteral("CREATE TABLE DgFour (k INTEGER PRIMARY KEY)"));
    db.exec(QStringLiteral("insert into DgFour (k) values (0), (1), (2), (3)"));
    // An invoice takes its registration's SNO as InvNo, its date, consultant and PRNO, for the two
    // registrations in five whose SNO ends in 1 or 3 modulo 5.
    db.exec(QStringLiteral("insert into Lab (InvNo, PRNO, Specimen, Dat, DelDat, EID, CompN, UID) "
                           "select h.SNO, h.PRNO, 'Blood', h.RgDate, h.RgDate, h.EID, 'WS-GEN', 0 "
                           "from PHistory h where h.SNO % 5 in (1, 3) order by h.SNO"));
    // The invoices' serials end in 1 or 3: InvNo * 2 / 5 numbers them 0, 1, 2, ... without a
    // gap, and 31 is prime to 150, so the first tests alone go through the whole catalogue.
    // Tests of an invoice are distinct: 37 k differs for each k below 4 modulo 150.
    // Results: numbers from a fifth below to two fifths above the range (in tenths, written as
    // "12.3"), some "<0.5", the normal word or "Positive" for tests read as words, and a few
    // lines not yet resulted.
    const QString seed = QStringLiteral("(l.InvNo * 13 + f.k * 31)");
    // With (seed % 160) - 20 in -20..139, integer division puts the value between Low - Span/5 and
    // Low + 1.39 Span. For example, Haemoglobin (120, span 40) with seed % 160 = 70 gives 120 + 40
    // * 50 / 100 = 140, printed "14.0".
    const QString tenths = QStringLiteral("(t.Low + t.Span * ((%1 % 160) - 20) / 100)").arg(seed);
    // Clamps at zero, since ranges starting at 0 would otherwise go negative below the range.
    const QString number = QStringLiteral("(case when %1 < 0 then 0 else %1 end)").arg(tenths);
    // An invoice gets (InvNo * 7) % 4 + 1 tests: InvNo 1 gets 4 and InvNo 3 gets 2. The cases are
    // checked in order: seed % 23 == 0 is left blank as not resulted whatever the test; word tests
    // then give "Positive" when seed % 7 == 0 and otherwise the normal word; numeric tests give
    // "<0.5" when seed % 19 == 0 and otherwise the tenths as "whole.tenth". The line number (SNO
    // and TSNO) is k + 1.
    db.exec(QStringLiteral(
                "insert into LabTest (SNO, InvNo, TSNO, Code, HSNO, DSNO, Result, Prints) select "
                "f.k + 1, l.InvNo, f.k + 1, t.Code, 1, 1, case when %1 % 23 = 0 then '' when "
                "t.Normal is not null then (case when %1 % 7 = 0 then 'Positive' else t.Normal "
                "end) when %1 % 19 = 0 then '<0.5' else CAST(%2 / 10 AS TEXT) || '.' || "
                "CAST(%2 % 10 AS TEXT) end, 0 from Lab l join DgFour f on f.k <= (l.InvNo * 7) "
                "% 4 join DgTest t on t.i = ((l.InvNo * 2 / 5) * 31 + f.k * 37) % 150 order by "
                "l.InvNo, f.k")
                .arg(seed, number));
    // One account row (LOC 3) per result line, received in full. RNDT is shared by the invoice and
    // TmpRNDT names the line; counterLedger(3, ...) later pairs each of these rows with ledger
    // entries.
    db.exec(QStringLiteral(
        "insert into PAccount (LOC, RefNo, PRNO, Dat, ACTNo, Details, Code, EID, Amount, Disc, "
        "AmountIn, AmtRec, CompN, UID, SnId, RNDT, TmpRNDT) select 3, x.SNO, l.PRNO, l.Dat, 120, "
        "m.Name, m.Code, l.EID, m.Price, 0, m.Price, m.Price, 'WS-GEN', 0, 1, 'GENLAB' || "
        "CAST(l.InvNo AS TEXT), 'GENLT' || CAST(l.InvNo AS TEXT) || '-' || CAST(x.SNO AS TEXT) "
        "from LabTest x join Lab l on l.InvNo = x.InvNo join TMain m on m.Code = x.Code "
        "order by l.InvNo, x.SNO"));
    // Must follow the LabTest insert. The bill is the sum of its lines' catalogue prices, and Rec
    // is set equal to it because every line was paid in full.
    db.exec(QStringLiteral("update Lab set BillT = (select SUM(m.Price) from LabTest x join TMain "
                           "m on m.Code = x.Code where x.InvNo = Lab.InvNo)"));
    db.exec(QStringLiteral("update Lab set Rec = BillT"));
    db.exec(QStringLiteral("DROP TABLE DgTest"));
    db.exec(QStringLiteral("DROP TABLE DgFour"));
}

// One X-ray (account 123) or other special diagnostic (124) for one registration in twenty.
void specialDiagnostics(Database& db)
{
    // A work table holding both kinds of special diagnostic, with their account, code and price.
    db.exec(QStringLiteral("CREATE TABLE DgSpecial (i INTEGER PRIMARY KEY, ACTNo INTEGER, Code "
                           "TEXT, Name TEXT, Price DOUBLE PRECISION)"));
    // After both loops i is 12, the kind count used as the modulus below.
    int i = 0;
    // Codes XR1 to XR6, priced 400, 500 or 600 by i % 3.
    for (const char* x : kXRays) {
        db.exec(QStringLiteral("insert into DgSpecial values (?, 123, ?, ?, ?)"),
                {i, QStringLiteral("XR%1").arg(i + 1), QLatin1String(x), 400 + 100 * (i % 3)});
        ++i;
    }
    // Codes SD1 to SD6 (i - 5). The price is 1000 + 500 × (i % 4), so i = 6 costs 2000 and i = 8
    // costs 1000.
    for (const char* x : kSpecials) {
        db.exec(QStringLiteral("insert into DgSpecial values (?, 124, ?, ?, ?)"),
                {i, QStringLiteral("SD%1").arg(i - 5), QLatin1String(x), 1000 + 500 * (i % 4)});
        ++i;
    }
    // Registrations with SNO % 20 == 2 get the kind (SNO / 20) % 12: SNO 2 gets row 0 and SNO 42
    // gets row 2. The rows carry LOC 7, and SNO2 = 1 serves as their ledger line key.
    db.exec(QStringLiteral(
                "insert into PAccount (LOC, RefNo, PRNO, Dat, ACTNo, Details, Code, EID, Amount, "
                "Disc, AmountIn, AmtRec, CompN, UID, SnId, RNDT, TmpRNDT, SNO2) select 7, h.SNO, "
                "h.PRNO, h.RgDate, k.ACTNo, k.Name, k.Code, h.EID, k.Price, 0, k.Price, k.Price, "
                "'WS-GEN', 0, 1, 'GENSPL' || CAST(h.SNO AS TEXT), 'GENSP' || CAST(h.SNO AS TEXT), "
                "1 from PHistory h join DgSpecial k on k.i = (h.SNO / 20) % %1 where h.SNO % 20 = "
                "2 order by h.SNO")
                .arg(i));
    db.exec(QStringLiteral("DROP TABLE DgSpecial"));
}

// The ledger pairs the lab counter posts for its account rows of `loc`: cash debited and the
// row's account credited with what was received, under the row's invoice key and line key.
void counterLedger(Database& db, int loc, const QString& party, const QString& line)
{
    // Built in SQL from each account row's details and PRNO, so every ledger line names its own
    // charge.
    const QString text =
        QStringLiteral("'Cash Debit to ' || a.Details || ' for (PRNo: ' || a.PRNO || ')'");
    // Side 0 posts AccTID 107 with RefID the row's account and the amount as debit. Side 1 swaps
    // the accounts and puts the amount on credit, so each account row adds equal debit and credit.
    // The join to PHistory supplies the h.PRNO and h.MSNO that the party expression may use; PRNO
    // is built from month and monthly serial, so one registration matches.
    for (int side = 0; side < 2; ++side)
        db.exec(QStringLiteral(
                    "insert into AccTransactions (Acc_pID, AccTID, RefID, PerID, RNDT, TmpRNDT, "
                    "LOC, TrDate, TrTime, Description, DR, CR, RSNO, UID, PRNo, SnID) select 1, "
                    "%1, %2, %3, a.RNDT, a.TmpRNDT, a.LOC, a.Dat, '11:00:00', %4, %5, %6, %7, 0, "
                    "a.PRNO, a.SnId from PAccount a join PHistory h on h.PRNO = a.PRNO where "
                    "a.LOC = ? order by a.SNO")
                    .arg(side == 0 ? QStringLiteral("107") : QStringLiteral("a.ACTNo"),
                         side == 0 ? QStringLiteral("a.ACTNo") : QStringLiteral("107"), party, text,
                         side == 0 ? QStringLiteral("a.AmtRec") : QStringLiteral("0"),
                         side == 0 ? QStringLiteral("0") : QStringLiteral("a.AmtRec"), line),
                {loc});
}

} // namespace

// Order is fixed: registrations before accounts and ledger, consultants before staff(), lab rows
// before their counter ledger, and all rows before indexes and totals.
void DataGenerator::run(Database& db) const
{
    // The progress callback is optional; without one, steps pass silently.
    auto say = [&](const char* what) {
        if (progress)
            progress(what);
    };
    // One and a half registrations per patient: 1000 patients give 1500 visits. DgSeq is sized to
    // visits, which also covers the patient count.
    const qint64 visits = patients * 3 / 2;
    Transaction tx(db);
    say("masters");
    const QStringList departments = {"Medicine",     "Surgery", "Gynaecology", "Paediatrics",
                                     "Orthopaedics", "ENT",     "Eye",         "Skin",
                                     "Cardiology",   "Dental"};
    // DepIDs 1 to 10 in this order. Consultants and staff choose among them with "% 10 + 1".
    for (int d = 0; d < departments.size(); ++d)
        db.exec(QStringLiteral("insert into Departments (DepID, DepName) values (?, ?)"),
                {d + 1, departments[d]});
    // The 40 consultants cycle through the ten departments, four each, with fees 300 to 800.
    // Registrations later use EID (s.n % 40) + 1 and DepID (s.n % 40) % 10 + 1, which match
    // consultant c only when the consultants get EIDs 1 to 40.
    for (int c = 0; c < 40; ++c) {
        const qint64 eid = db.insertReturning(
            QStringLiteral("insert into Staff (EmpName, isConsultant, CFee, DepID, profTag, "
                           "Degree) values (?, 1, ?, ?, 'Consultant', 'MBBS, FCPS') returning EID"),
            {QStringLiteral("Dr. %1 %2")
                 .arg(QLatin1String(kFirst[c % 60]), QLatin1String(kLast[(c * 7) % 50])),
             300 + 100 * (c % 6), c % 10 + 1});
        db.exec(QStringLiteral("insert into DepReg (EID, DepID) values (?, ?)"), {eid, c % 10 + 1});
    }
    // Section 1 is reset to the two fee accounts. Their default values, 100 and 50, are the
    // amounts the fee rows below charge.
    db.exec(QStringLiteral("delete from Account_Sections where SecID = 1"));
    db.exec(
        QStringLiteral("insert into Account_Sections (SecID, ACTNo) values (1, 119), (1, 126)"));
    db.exec(QStringLiteral("update AccTitles set DefVal = 100 where AccTID = 119"));
    db.exec(QStringLiteral("update AccTitles set DefVal = 50 where AccTID = 126"));

    // Work tables: a run of numbers and the name parts.
    say("numbers");
    // Numbers 1 to visits from a recursive query, the row source for patients and registrations.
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
        // Only non-unique indexes are listed, so unique constraints stay in force during loading.
        // On SQLite, "sql is not null" leaves out the engine's automatic indexes, which cannot be
        // dropped.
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
        // Dropped only after the list is read to the end, so the loop never changes the catalog
        // while it is being read.
        for (const QString& n : names)
            db.exec(QStringLiteral("DROP INDEX ") + n);
    }
    // The account rows go in without the per-month totals triggers; the totals are made from
    // them at the end and the triggers come back.
    dropAccountMonthTotalsTriggers(db);

    say("patients");
    // Patients and registrations spread over the three years up to today.
    const QDate first = QDate::currentDate().addYears(-3);
    const Dialect& d = db.dialect();
    // Each patient's registration date lies (n × 1095) / patients days after `first`. With 1000
    // patients, n = 500 gives 547 days. Gender follows the first-name split at 29. The phone drops
    // the leading 1 of a ten-digit number, leaving "03" and nine digits. The doubled signs become
    // single % only after arg has run. The binds are the start date, the divisor and the row
    // limit.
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
    // Monthly batches continue the same DgSeq numbering, each taking the next slice (done, done +
    // count].
    const int months = 36;
    qint64 done = 0;
    for (int m = 0; m < months; ++m) {
        const QDate start = QDate(first.year(), first.month(), 1).addMonths(m);
        // Cumulative rounding hands out exactly `visits` rows over the months. With 1500 visits,
        // month 0 gets 41 and month 1 gets 83 - 41 = 42.
        const qint64 count = visits * (m + 1) / months - done;
        // The C locale keeps the month abbreviation independent of the machine's language.
        const QString mont = QLocale::c().toString(start, QStringLiteral("MMM-yyyy"));
        const QString prefix = QLocale::c().toString(start, QStringLiteral("yyyyMM"));
        // MSNO is the month serial 1..count, and PRNO is the yyyyMM prefix with that serial padded
        // to five digits: serial 7 gives "...-00007". RgDate falls within the month's first 27
        // days. PID spreads over 1..patients. The binds follow the placeholders in order.
        db.exec(QStringLiteral("insert into PHistory (Mont, MSNO, PRNO, RgDate, RTime, OPDEmerg, "
                               "PID, Refby, EID, DepID, Admitted) select ?, s.n - ?, ? || '-' || "
                               "substr(CAST(100000 + s.n - ? AS TEXT), 2), %1, '10:30:00', 0, "
                               "(s.n * 7919) % ? + 1, '..', (s.n % 40) + 1, (s.n % 40) % 10 + 1, "
                               "0 from DgSeq s where s.n > ? and s.n <= ? order by s.n")
                    .arg(d.addDays(QStringLiteral("?"), QStringLiteral("((s.n - ?) * 27) / ?"))),
                {mont, done, prefix, done, start, done, count, patients, done, done + count});
        // Advances the slice start for the next month.
        done += count;
    }

    say("patient accounts");
    // Three fee lines per registration: OPD charges, other charges and the consultant's fee.
    db.exec(QStringLiteral("CREATE TABLE DgFee (ACTNo INTEGER PRIMARY KEY, Title TEXT)"));
    db.exec(QStringLiteral("insert into DgFee values (119, 'OPD Charges'), (126, 'Other Patient "
                           "Charges'), (113, 'Doctor Fee')"));
    // 100 and 50 match the defaults set on accounts 119 and 126. The doctor's fee comes from the
    // consultant's CFee.
    const QString amount =
        QStringLiteral("CASE f.ACTNo WHEN 119 THEN 100.0 WHEN 126 THEN 50.0 ELSE st.CFee END");
    // A per-registration key, SNO padded to fourteen digits, shared by its three account rows and
    // their ledger lines.
    const QString key =
        QStringLiteral("'GENKEY' || substr(CAST(100000000000000 + h.SNO AS TEXT), 2)");
    // LOC 4 rows, received in full, ordered by registration and account.
    db.exec(
        QStringLiteral("insert into PAccount (LOC, RefNo, PRNO, Dat, ACTNo, Details, Code, EID, "
                       "Amount, Disc, AmountIn, AmtRec, CompN, UID, SnId, RNDT) select 4, "
                       "h.SNO, h.PRNO, h.RgDate, f.ACTNo, f.Title, 'OPD', h.EID, %1, 0, %1, %1, "
                       "'WS-GEN', 0, 1, %2 from PHistory h join Staff st on st.EID = h.EID "
                       "cross join DgFee f order by h.SNO, f.ACTNo")
            .arg(amount, key));
    say("ledger");
    // Shown as the ledger line's Description.
    const QString text = QStringLiteral("f.Title || '(PRNo: ' || h.PRNO || ')'");
    // The party number is the first six characters of PRNO (the yyyyMM prefix) followed by the
    // unpadded monthly serial, read as an integer.
    const QString party =
        QStringLiteral("CAST(substr(h.PRNO, 1, 6) || CAST(h.MSNO AS TEXT) AS BIGINT)");
    // The same joins as the account insert produce the same registration and fee pairs. RSNO 1 to
    // 3 names the fee, and debit and credit sides mirror counterLedger.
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
    // Runs now because its update must find the consultants.
    staff(db);
    say("lab invoices");
    labInvoices(db);
    // Lab rows use the registration's party number and the lab line number (RefNo, the LabTest
    // SNO) as line key.
    counterLedger(db, 3, party, QStringLiteral("a.RefNo"));
    say("special diagnostics");
    specialDiagnostics(db);
    // Special rows use the registration serial as party and SNO2 (1) as line key.
    counterLedger(db, 7, QStringLiteral("a.RefNo"), QStringLiteral("a.SNO2"));
    // Work tables go before the indexes come back, so their indexes are not rebuilt.
    for (const char* t : {"DgSeq", "DgFirst", "DgMiddle", "DgLast", "DgArea", "DgFee"})
        db.exec(QStringLiteral("DROP TABLE ") + QLatin1String(t));
    say("indexes");
    // Recreates each dropped index from its saved definition in one sorted build over the loaded
    // rows.
    for (const QString& ddl : rebuild)
        db.exec(ddl);
    say("month totals");
    // Totals are computed from the finished rows and the triggers restored inside the same
    // transaction, so the commit holds rows and totals together.
    rebuildAccountMonthTotals(db);
    createAccountMonthTotalsTriggers(db);
    tx.commit();
    say("statistics");
    // Planner statistics are refreshed after commit for the bulk tables, the lab tables and the
    // month totals.
    for (const QString& t :
         bulk + QStringList{QStringLiteral("Patients"), QStringLiteral("Lab"),
                            QStringLiteral("LabTest"), QStringLiteral("PAccountMonth")})
        db.exec(QStringLiteral("ANALYZE ") + t);
    // PatientsText is analysed only when the engine is SQLite.
    if (db.engine() == Engine::SQLite)
        db.exec(QStringLiteral("ANALYZE PatientsText"));
}

} // namespace wdx
