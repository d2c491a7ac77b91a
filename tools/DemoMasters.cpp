// The catalogues and masters of the demonstration hospital beyond reception: the laboratory's
// tests, the pharmacy's makers, suppliers and items, expense heads and banks, equipment and
// sections, vehicles.
#include "Database.h"
#include "DemoWork.h"
#include "EquipmentStore.h"
#include "ItemCatalogue.h"
#include "PartyMasters.h"
#include "StockMasters.h"
#include "TestCatalogue.h"
#include "TransportDesk.h"

#include <vector>

namespace wdx {

namespace {

// A one-line test: code, name, price, unit, normal range.
struct OneLine {
    const char* code;
    const char* name;
    int price;
    const char* unit;
    // Free text as printed on the report; it may be a word such as "Non Reactive" or a lone ".".
    const char* range;
};

// A test printed on its own page with its headings and lines.
struct PageLine {
    // Lines that follow one another with the same heading share one heading row, so a list must
    // keep each heading's lines together.
    const char* heading;
    const char* line;
    const char* unit;
    const char* range;
};

struct Maker {
    const char* name;
    const char* shortName;
};

// Medicine::maker indexes this array, and pharmacyCatalogue() builds its list of saved codes in
// the same order.
const Maker Makers[] = {{"Getz Pharma", "GETZ"},
                        {"Searle Pakistan", "SRL"},
                        {"GlaxoSmithKline", "GSK"},
                        {"Abbott Laboratories", "ABT"},
                        {"Ferozsons Laboratories", "FRZ"},
                        {"Hilton Pharma", "HLT"}};

// code, name, packing, trade price, retail, maker, kept at the laboratory too
struct Medicine {
    const char* code;
    const char* name;
    const char* packing;
    double tp;
    double retail;
    // Index into Makers, so it must stay below the six entries there.
    int maker;
    // Carried unchanged into m_items with the code and the prices.
    bool lab;
};

// 40 items. The trade price is saved as both the trade price and the cost.
const Medicine Medicines[] = {
    {"PCM500", "Panadol 500mg Tab", "10x10", 170, 200, 2, false},
    {"AMX250", "Amoxil 250mg Cap", "10x10", 280, 330, 2, false},
    {"AMX500", "Amoxil 500mg Cap", "10x10", 460, 540, 2, false},
    {"AUG625", "Augmentin 625mg Tab", "6x1", 520, 610, 2, false},
    {"BRF400", "Brufen 400mg Tab", "10x10", 190, 225, 3, false},
    {"FLG400", "Flagyl 400mg Tab", "10x10", 210, 245, 1, false},
    {"RIS20", "Risek 20mg Cap", "14x1", 330, 390, 0, false},
    {"NEX40", "Nexum 40mg Tab", "14x1", 410, 480, 0, false},
    {"GLC500", "Glucophage 500mg Tab", "10x5", 140, 165, 1, false},
    {"LIP10", "Lipiget 10mg Tab", "10x1", 300, 355, 0, false},
    {"CON5", "Concor 5mg Tab", "10x3", 260, 305, 3, false},
    {"LOP5", "Lowplat 75mg Tab", "10x3", 240, 280, 0, false},
    {"ZIT500", "Zetro 500mg Cap", "6x1", 380, 450, 0, false},
    {"CEF1G", "Ceftriaxone 1g Inj", "1x1", 230, 275, 5, false},
    {"DIC75", "Dicloran 75mg Inj", "5x1", 150, 180, 5, false},
    {"ORS1", "ORS Sachet", "20x1", 200, 240, 3, false},
    {"NS500", "Normal Saline 500ml", "1x1", 95, 120, 4, true},
    {"RL500", "Ringer Lactate 500ml", "1x1", 105, 130, 4, false},
    {"DX5", "Dextrose 5% 1000ml", "1x1", 140, 170, 4, false},
    {"VNT2", "Ventolin Inhaler", "1x1", 410, 480, 2, false},
    {"SYRB", "Brufen Syrup 90ml", "1x1", 95, 115, 3, false},
    {"SYRP", "Calpol Syrup 120ml", "1x1", 110, 130, 2, false},
    {"CLR10", "Claritek 500mg Tab", "10x1", 560, 650, 3, false},
    {"MTF850", "Metformin 850mg Tab", "10x5", 120, 145, 5, false},
    {"INS10", "Insulin Mixtard 10ml", "1x1", 890, 1020, 5, false},
    {"ONDA8", "Onset 8mg Inj", "5x1", 320, 380, 5, false},
    {"PAN40", "Pantra 40mg Inj", "1x1", 270, 320, 0, false},
    {"VTB12", "Neurobion Inj", "3x1", 150, 180, 4, false},
    {"FOL5", "Folic Acid 5mg Tab", "10x10", 60, 75, 5, false},
    {"FER1", "Ferrous Sulphate Tab", "10x10", 80, 95, 5, false},
    {"CAL1", "Caltrate Plus Tab", "30x1", 650, 760, 4, false},
    {"POV1", "Pyodine Solution 450ml", "1x1", 330, 390, 4, true},
    {"GAU1", "Gauze Roll", "1x1", 180, 220, 4, true},
    {"COT1", "Cotton Roll 500g", "1x1", 260, 310, 4, true},
    {"SYR5", "Disposable Syringe 5cc", "100x1", 900, 1100, 4, true},
    {"GLV1", "Surgical Gloves (pair)", "50x1", 750, 900, 4, true},
    {"CAN20", "IV Cannula 20G", "50x1", 1400, 1700, 4, true},
    {"EDTA", "EDTA Tubes", "100x1", 1100, 1300, 4, true},
    {"STR1", "Glucose Test Strips", "50x1", 1800, 2100, 4, true},
    {"ALC1", "Alcohol Swabs", "100x1", 250, 300, 4, true},
};

} // namespace

void DemoWork::labCatalogue()
{
    TestCatalogue catalogue(m_db, m_s);
    const QList<AccountHead> heads = catalogue.accountHeads();
    // With no account head, Problem::critical goes through must(), which throws a DemoRefusal, so
    // the loop below never runs.
    if (heads.isEmpty())
        must(Problem::critical(QStringLiteral("the laboratory has no account head"),
                               QStringLiteral("Account")),
             QStringLiteral("test catalogue"));
    // Every test, one-line or page, is booked to the first account head listed.
    const int account = heads.first().AccTID;
    // A fresh id is taken first and then saved under the name, so each call makes a new heading
    // even when the name repeats.
    auto heading = [&](const char* name) {
        const int hid = catalogue.newHeadingId();
        must(catalogue.saveReportHeading(hid, QString::fromLatin1(name)),
             QStringLiteral("report heading"));
        return hid;
    };
    const int haematology = heading("Haematology");
    const int chemistry = heading("Clinical Chemistry");
    const int serology = heading("Serology");
    const int urine = heading("Urine Examination");

    struct Group {
        int hid;
        std::vector<OneLine> tests;
    };
    // 4 + 8 + 5 = 17 one-line tests. "Urine Examination" has none here; only the URINE page test
    // below uses it.
    for (const Group& g :
         {Group{haematology,
                {{"HB", "Haemoglobin", 200, "g/dl", "M 13-17, F 12-15"},
                 {"ESR", "E.S.R.", 150, "mm/1st hr", "0-20"},
                 {"PLT", "Platelet Count", 250, "x10^9/l", "150-400"},
                 {"BGRP", "Blood Group & Rh", 300, "", "."}}},
          Group{chemistry,
                {{"BSR", "Blood Sugar (Random)", 150, "mg/dl", "80-160"},
                 {"BSF", "Blood Sugar (Fasting)", 150, "mg/dl", "70-110"},
                 {"UREA", "Blood Urea", 300, "mg/dl", "15-45"},
                 {"CREAT", "Serum Creatinine", 350, "mg/dl", "0.6-1.2"},
                 {"UA", "Serum Uric Acid", 350, "mg/dl", "3.5-7.2"},
                 {"CHOL", "Serum Cholesterol", 400, "mg/dl", "< 200"},
                 {"HBA1C", "HbA1c", 1200, "%", "4.0-6.0"},
                 {"TSH", "Serum TSH", 900, "mIU/l", "0.4-4.0"}}},
          Group{serology,
                {{"HBSAG", "HBsAg (Screening)", 500, "", "Non Reactive"},
                 {"HCV", "Anti HCV (Screening)", 600, "", "Non Reactive"},
                 {"TYPH", "Typhidot", 900, "", "Negative"},
                 {"CRP", "C-Reactive Protein", 700, "mg/l", "< 6"},
                 {"MP", "Malarial Parasite", 250, "", "Not Seen"}}}}) {
        for (const OneLine& t : g.tests) {
            TestRecord r;
            r.Code = QString::fromLatin1(t.code);
            r.Name = QString::fromLatin1(t.name);
            r.Price = t.price;
            r.POP = QStringLiteral("C");
            r.HID = g.hid;
            r.AccTID = account;
            r.Unit = QString::fromLatin1(t.unit);
            r.Range = QString::fromLatin1(t.range);
            // Each code is added to m_tests only after its save succeeds, so m_tests lists the
            // tests that exist, 20 in all once the page tests follow.
            must(catalogue.saveOneLine(r), QStringLiteral("test ") + r.Code);
            m_tests.append(r.Code);
        }
    }

    // Three tests on a page of their own, with headings and lines.
    struct PageTest {
        const char* code;
        const char* name;
        int price;
        int hid;
        std::vector<PageLine> lines;
    };
    for (const PageTest& t :
         {PageTest{"CBC",
                   "Complete Blood Count",
                   600,
                   haematology,
                   {{"Red Cells", "Haemoglobin", "g/dl", "12-17"},
                    {"Red Cells", "RBC Count", "x10^12/l", "4.5-6.5"},
                    {"Red Cells", "Haematocrit", "%", "40-54"},
                    {"White Cells", "TLC", "x10^9/l", "4-11"},
                    {"White Cells", "Neutrophils", "%", "40-75"},
                    {"White Cells", "Lymphocytes", "%", "20-45"}}},
          PageTest{"LFT",
                   "Liver Function Tests",
                   1100,
                   chemistry,
                   {{"Liver Function", "Bilirubin Total", "mg/dl", "0.1-1.2"},
                    {"Liver Function", "ALT (SGPT)", "U/l", "< 40"},
                    {"Liver Function", "Alkaline Phosphatase", "U/l", "35-104"}}},
          PageTest{"URINE",
                   "Urine Complete Examination",
                   300,
                   urine,
                   {{"Physical", "Colour", "", "Pale Yellow"},
                    {"Physical", "Specific Gravity", "", "1.005-1.030"},
                    {"Chemical", "Protein", "", "Nil"},
                    {"Chemical", "Sugar", "", "Nil"},
                    {"Microscopic", "Pus Cells", "/HPF", "0-5"},
                    {"Microscopic", "Red Cells", "/HPF", "0-2"}}}}) {
        TestRecord r;
        r.Code = QString::fromLatin1(t.code);
        r.Name = QString::fromLatin1(t.name);
        r.Price = t.price;
        r.POP = QStringLiteral("A");
        r.HID = t.hid;
        r.AccTID = account;
        // The page test is saved before its headings and lines, because each of their rows carries
        // its code.
        must(catalogue.saveSinglePage(r), QStringLiteral("test ") + r.Code);
        QString lastHeading;
        int hsno = 0;
        for (const PageLine& l : t.lines) {
            // Example for CBC: "Red Cells" opens one heading for three lines, then "White Cells"
            // opens a second heading, and its lines take that heading's HSNO.
            if (lastHeading != QLatin1String(l.heading)) {
                // HSNO goes in as 0 and is filled in by saveHeading; the lines that follow use
                // that value.
                HeadingRow h{r.Code, 0, QString::fromLatin1(l.heading), 0};
                must(catalogue.saveHeading(h), QStringLiteral("test heading"));
                hsno = h.HSNO;
                lastHeading = QString::fromLatin1(l.heading);
            }
            LineRow line{r.Code,
                         hsno,
                         0,
                         QString::fromLatin1(l.line),
                         QString::fromLatin1(l.unit),
                         QString(),
                         QString::fromLatin1(l.range),
                         0};
            must(catalogue.saveLine(line), QStringLiteral("test line"));
        }
        m_tests.append(r.Code);
    }
}

void DemoWork::pharmacyCatalogue()
{
    StockMasters masters(m_db, m_s);
    QList<int> makers;
    for (const Maker& m : Makers) {
        MasterFields f;
        // Each maker takes the next free company code, is checked, and only then saved. The code
        // is kept as an int so Medicine::maker can map to it.
        f.code = QString::number(masters.nextCode(MasterPage::Company));
        f.name = QString::fromLatin1(m.name);
        f.shortName = QString::fromLatin1(m.shortName);
        f.address = QStringLiteral("Karachi");
        must(masters.check(MasterPage::Company, f), QStringLiteral("maker"));
        must(masters.save(MasterPage::Company, f, false), QStringLiteral("maker"));
        makers.append(f.code.toInt());
    }
    for (const auto& [name, address] :
         {std::pair{"Medicare Distributors", "12 Urdu Bazar, Lahore"},
          std::pair{"Al-Shifa Traders", "45 Hall Road, Lahore"},
          std::pair{"Surgical House", "3 Nisbet Road, Lahore"}}) {
        MasterFields f;
        f.code = QString::number(masters.nextCode(MasterPage::Supplier));
        f.name = QString::fromLatin1(name);
        f.address = QString::fromLatin1(address);
        // The contact is built from the code: a supplier with code 1 gets 042-37124001.
        f.contact = QStringLiteral("042-3712%1").arg(4000 + f.code.toInt());
        must(masters.check(MasterPage::Supplier, f), QStringLiteral("supplier"));
        must(masters.save(MasterPage::Supplier, f, false), QStringLiteral("supplier"));
        m_suppliers.append(f.code.toInt());
    }

    ItemCatalogue items(m_db, m_s);
    // The catalogue is opened once. ClearAll then resets it before each item, so no field carries
    // over from the item before.
    items.open();
    for (const Medicine& m : Medicines) {
        items.ClearAll();
        ItemFields f;
        // Turns the index into Makers into the code saved above.
        const int maker = makers.at(m.maker);
        f.code = QString::fromLatin1(m.code);
        f.name = QString::fromLatin1(m.name);
        f.packing = QString::fromLatin1(m.packing);
        f.retail = QString::number(m.retail);
        f.tp = QString::number(m.tp);
        f.cost = QString::number(m.tp);
        f.company = items.companyEntry(maker);
        // The serial is counted within this maker, so each maker's items are numbered apart from
        // other makers' items.
        f.cmpSno = QString::number(items.nextCompanySerial(maker));
        must(items.save(f), QStringLiteral("item ") + f.code);
        m_items.append({f.code, m.tp, m.retail, m.lab});
    }
}

void DemoWork::officeMasters()
{
    PartyMasters heads(m_db, m_s, PartyKind::Expense);
    for (const char* name : {"Electricity", "Gas", "Water", "Telephone & Internet",
                             "Stationery & Printing", "Repair & Maintenance", "Cleaning"}) {
        PartyCard card;
        card.name = QString::fromLatin1(name);
        // Number 0 asks for a new head; save writes the number it gave into card.number, and that
        // number is kept.
        must(heads.save(card, 0), QStringLiteral("expense head"));
        m_expenseHeads.append(card.number);
    }
    PartyMasters banks(m_db, m_s, PartyKind::Bank);
    for (const auto& [name, account] :
         {std::pair{"Habib Bank, Model Town", "0142-79001234-01"},
          std::pair{"Meezan Bank, Gulberg", "0207-0104567890"}}) {
        PartyCard card;
        // Banks take their proposed number before saving, unlike the expense heads, whose number
        // comes back from save.
        card.number = banks.proposedNumber();
        card.name = QString::fromLatin1(name);
        card.accountNo = QString::fromLatin1(account);
        card.byName = QStringLiteral("City Care Hospital");
        card.contact = QStringLiteral("042-35870000");
        must(banks.save(card, 0), QStringLiteral("bank"));
        m_banks.append(card.number);
    }

    EquipmentMasters equipment(m_db);
    for (const char* name : {"Emergency", "Operation Theatre", "General Ward", "Laboratory"}) {
        qint64 id = 0;
        // Each section id is written back into id and kept in m_sections, in this list's order.
        must(equipment.saveSection(id, QString::fromLatin1(name), false),
             QStringLiteral("equipment section"));
        m_sections.append(id);
    }
    for (const auto& [name, description] :
         {std::pair{"Wheel Chair", "Folding, steel"}, std::pair{"Stretcher", "With side rails"},
          std::pair{"Oxygen Cylinder", "10 litre"}, std::pair{"BP Apparatus", "Mercury"},
          std::pair{"Pulse Oximeter", "Fingertip"}, std::pair{"Nebulizer", "Compressor"}}) {
        qint64 id = 0;
        must(equipment.saveEquipment(id, QString::fromLatin1(name), QString::fromLatin1(description),
                                     false),
             QStringLiteral("equipment"));
        m_equipment.append(id);
    }

    TransportDesk transport(m_db);
    qint64 ambulance = 0, van = 0;
    must(transport.saveType(ambulance, QStringLiteral("Ambulance"), false),
         QStringLiteral("vehicle type"));
    must(transport.saveType(van, QStringLiteral("Staff Van"), false),
         QStringLiteral("vehicle type"));
    const QList<QPair<qint64, QString>> drivers = transport.drivers();
    int n = 0;
    for (const auto& [type, regNo, name] :
         {std::tuple{ambulance, "LEA-4521", "Ambulance 1"},
          std::tuple{ambulance, "LEB-1187", "Ambulance 2"},
          std::tuple{van, "LEC-9034", "Staff Van"}}) {
        TransportDesk::Vehicle v;
        v.type = type;
        v.regNo = QString::fromLatin1(regNo);
        v.name = QString::fromLatin1(name);
        // Drivers are handed out in turn: with two drivers, the three vehicles get drivers 0, 1
        // and 0. With none listed, each vehicle gets driver 0.
        v.driver = drivers.isEmpty() ? 0 : drivers.at(n++ % drivers.size()).first;
        must(transport.saveVehicle(v, false), QStringLiteral("vehicle"));
        m_vehicles.append(v.id);
    }
}

} // namespace wdx
