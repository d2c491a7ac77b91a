/*
 * Builds the shell's fixed command tables: the top-menu captions, the menu items, the toolbar
 * buttons, the pharmacy drop-down and the twelve main-screen buttons. Each entry is a Command made
 * by the local cmd helper, which packs a caption, a target (a ScreenId value or an Action string),
 * the section and flag a user needs, the refusal to show and an optional shortcut. Every call
 * rebuilds its table and returns it by value. Two lookups, toolbarPositionVisible and
 * mainButtonEnabled, decide visibility and enabled state from a RightsTable apart from each
 * command's own right.
 */
#include "Commands.h"

#include "ScreenRegistry.h"

namespace wdx {

namespace {

// Section 0, the default, makes RightNeeded::allows pass for every user, so a call with only a
// caption and a target gives an item nobody is refused. The flag and refusal defaults matter only
// once a section is given, and an empty key means no shortcut.
Command cmd(const QString& caption, const QString& target, int section = 0, Flag flag = Flag::Rvw,
            Refusal refusal = Refusal::Permission, const QKeySequence& key = {})
{
    Command c;
    c.caption = caption;
    c.target = target;
    // orSection stays 0 here; only toolbarTable sets it afterwards, for the Reports button.
    c.right = {section, flag};
    c.refusal = refusal;
    c.key = key;
    return c;
}

// Gives an item that is shown but can never run: its target is Action::None and alwaysDisabled is
// set, whatever right it carries.
Command disabledCmd(const QString& caption, int section = 0, Flag flag = Flag::Rvw)
{
    Command c = cmd(caption, Action::None, section, flag);
    c.alwaysDisabled = true;
    return c;
}

// Takes the command by value and returns the changed copy, so it can wrap a cmd call inline.
// Several items share one screen target and differ only by page, as the Equipment and LabExtra
// entries do.
Command onPage(Command c, const QString& page)
{
    c.page = page;
    return c;
}

} // namespace

// The list order is the order of the top menus. Each string must equal, character for character,
// the menu strings menuTable uses, as with its mian constant.
QStringList topMenus()
{
    return {QStringLiteral("Mian"),     QStringLiteral("Patient"),    QStringLiteral("Staff"),
            QStringLiteral("Accounts"), QStringLiteral("Laboratory"), QStringLiteral("Pharmacy"),
            QStringLiteral("Reports"),  QStringLiteral("Database"),   QStringLiteral("Help")};
}

QList<MenuEntry> menuTable()
{
    using namespace ScreenId;
    // Captions are held once so that every entry of a menu or submenu carries the identical
    // string.
    const QString mian = QStringLiteral("Mian");
    const QString master = QStringLiteral("Master Data");
    const QString equipment = QStringLiteral("Equipment Store");
    const QString patient = QStringLiteral("Patient");
    const QString staff = QStringLiteral("Staff");
    const QString attendance = QStringLiteral("Attendance Mannual");
    const QString biometric = QStringLiteral("Attendance Biometric");
    const QString accounts = QStringLiteral("Accounts");
    const QString lab = QStringLiteral("Laboratory");
    const QString pharmacy = QStringLiteral("Pharmacy");
    const QString purchase = QStringLiteral("Purchase of Stock");
    const QString issue = QStringLiteral("Stock Issue");
    const QString sale = QStringLiteral("Sale of Stock");
    const QString reports = QStringLiteral("Reports");
    const QString database = QStringLiteral("Database");
    const QString help = QStringLiteral("Help");

    // Built outside the list because it sets two fields cmd cannot: the item is both hidden and
    // alwaysDisabled.
    Command security = cmd(QStringLiteral("Staff Security payments"), Action::None);
    security.hidden = true;
    security.alwaysDisabled = true;
    // Passes no section, so the Management Section item needs no right.
    Command management = cmd(QStringLiteral("Management Section"), ManagementSection);

    // Each entry reads {menu, submenu, command, separatorBefore}. An empty submenu puts the item
    // directly under its menu, and a trailing true sets separatorBefore. Entries are grouped by
    // top menu in the order of topMenus.
    return {
        {mian, {}, cmd(QStringLiteral("Main Screen "), Action::MainScreen)},
        {mian, {}, cmd(QStringLiteral("Hospital Information"), HospitalInformation, 12, Flag::RA)},
        {mian, master, cmd(QStringLiteral("Departments"), Departments, 11)},
        {mian, master, cmd(QStringLiteral("Rooms"), Rooms, 11)},
        {mian, master, cmd(QStringLiteral("History Coding"), HistoryCoding, 11)},
        {mian, master, cmd(QStringLiteral("Prescription Setting"), PrescriptionSetting, 11)},
        {mian, equipment,
         onPage(cmd(QStringLiteral("Sections"), Equipment, 12, Flag::RI),
                QStringLiteral("Sections"))},
        {mian, equipment,
         onPage(cmd(QStringLiteral("Equipments"), Equipment, 12, Flag::RI),
                QStringLiteral("Equipments"))},
        {mian, equipment, cmd(QStringLiteral("Purchase"), EquipmentPurchase, 12, Flag::RI)},
        {mian, equipment, cmd(QStringLiteral("Issue"), EquipmentIssue, 12, Flag::RI)},
        {mian, equipment, cmd(QStringLiteral("Withdrawal"), EquipmentWithdrawal, 12, Flag::RI)},
        {mian, equipment, cmd(QStringLiteral("Returned"), EquipmentReturned, 12, Flag::RI)},
        {mian, {}, cmd(QStringLiteral("IT Section / Account Sessions"), Sessions, 8), true},
        {mian, {}, cmd(QStringLiteral("Transport"), Transport, 10)},
        {mian, {}, cmd(QStringLiteral("Options"), Options, 12, Flag::RB)},
        {mian, {}, management},
        {mian, {}, cmd(QStringLiteral("Change User Login"), ChangePassword), true},
        {mian, {}, cmd(QStringLiteral("Log Off User"), Action::LogOff)},
        {mian,
         {},
         cmd(QStringLiteral("Printer Queue"), Printer, 12, Flag::RC, Refusal::Permission,
             QKeySequence(Qt::CTRL | Qt::Key_P)),
         true},
        {mian,
         {},
         cmd(QStringLiteral("Change Default Printer"), Action::NextPrinter, 0, Flag::Rvw,
             Refusal::Permission, QKeySequence(Qt::Key_F6))},
        {mian, {}, cmd(QStringLiteral("Exit"), Action::Exit), true},

        {patient, {}, cmd(QStringLiteral("Receiption/Registration"), Reception, 2)},
        {patient, {}, cmd(QStringLiteral("Admission"), Admission, 3)},
        {patient, {}, cmd(QStringLiteral("History"), PatientHistory, 2, Flag::RB)},
        {patient, {}, cmd(QStringLiteral("Patient Reports"), PatientReports, 2, Flag::RRPt)},
        {patient, {}, cmd(QStringLiteral("Patient Accounts"), PatientAccounts, 2, Flag::RB)},
        {patient, {}, cmd(QStringLiteral("Consultant/Treatment"), Consultant, 4), true},

        {staff, {}, cmd(QStringLiteral("Staff basics"), StaffBasics, 9, Flag::RA)},
        {staff, {}, cmd(QStringLiteral("Staff Registration"), StaffRegistration, 9)},
        {staff, {}, cmd(QStringLiteral("Staff Salary"), StaffSalary, 9, Flag::RB), true},
        {staff,
         {},
         cmd(QStringLiteral("Advance Payments"), AdvancePayments, 9, Flag::RC,
             Refusal::Restriction)},
        {staff, {}, cmd(QStringLiteral("Generate Salary"), GenerateSalary, 9, Flag::RD)},
        {staff,
         {},
         cmd(QStringLiteral("Salary Payments/Adjustments"), SalaryPayments, 9, Flag::RE)},
        {staff, {}, security},
        {staff, {}, cmd(QStringLiteral("Salary Reports"), SalaryReports, 9, Flag::RH)},
        {staff, attendance, cmd(QStringLiteral("Manage Holidays"), Holidays, 9, Flag::RF), true},
        {staff, attendance, cmd(QStringLiteral("Staff Attendance"), Attendance, 9, Flag::RF)},
        {staff, biometric, disabledCmd(QStringLiteral("Attendance Reports"))},

        {accounts, {}, cmd(QStringLiteral("Chart of Accounts"), ChartOfAccounts, 1)},
        {accounts, {}, cmd(QStringLiteral("General Voucher"), GeneralVoucher, 1)},
        {accounts, {}, cmd(QStringLiteral("Sub Accounts"), SubAccounts, 1)},
        {accounts, {}, cmd(QStringLiteral("Manage General Charges"), GeneralCharges, 1)},
        {accounts,
         {},
         cmd(QStringLiteral("Expenses"), Expenses, 1, Flag::Rvw, Refusal::Restriction),
         true},
        {accounts, {}, cmd(QStringLiteral("Supplier Ledger"), SupplierLedger, 7, Flag::RL)},
        {accounts, {}, cmd(QStringLiteral("Supplier Balances"), SupplierBalances, 7, Flag::RL)},
        {accounts,
         {},
         cmd(QStringLiteral("Bank Accounts"), BankLedger, 1, Flag::Rvw, Refusal::Restriction)},
        {accounts, {}, cmd(QStringLiteral("Cash Transactions"), CashTransactions, 1)},
        {accounts, {}, cmd(QStringLiteral("Trial Balance"), TrialBalance, 1, Flag::RRPt), true},
        {accounts, {}, cmd(QStringLiteral("Income Statement"), IncomeStatement, 1, Flag::RRPt)},
        {accounts, {}, cmd(QStringLiteral("Balance Sheet"), BalanceSheet, 1, Flag::RRPt)},
        {accounts, {}, disabledCmd(QStringLiteral("Annaul Account Closing"), 1, Flag::RB), true},

        {lab, {}, cmd(QStringLiteral("Lab Receiption"), LabReception, 5, Flag::RB)},
        {lab, {}, cmd(QStringLiteral("Test Entry"), TestEntry, 5, Flag::RB)},
        {lab, {}, cmd(QStringLiteral("Test Results Entry"), TestResults, 5, Flag::RC)},
        {lab, {}, cmd(QStringLiteral("Test Reporting"), TestReporting, 5, Flag::RRPt)},
        {lab, {}, cmd(QStringLiteral("Lab Collection Point "), LabCollection, 6), true},
        {lab, {}, cmd(QStringLiteral("Stock Consumption"), StockConsumption, 12, Flag::RD)},
        {lab,
         {},
         cmd(QStringLiteral("Stock Consumption View"), StockConsumptionView, 12, Flag::RD)},
        {lab,
         {},
         onPage(cmd(QStringLiteral("Ultra Sound"), LabExtra, 5), QStringLiteral("Ultra Sound")),
         true},
        {lab, {}, onPage(cmd(QStringLiteral("X-Ray"), LabExtra, 5), QStringLiteral("X-Ray"))},
        {lab, {}, onPage(cmd(QStringLiteral("ECG"), LabExtra, 5), QStringLiteral("ECG"))},
        {lab, {}, onPage(cmd(QStringLiteral("CT Scan"), LabExtra, 5), QStringLiteral("CT Scan"))},
        {lab, {}, onPage(cmd(QStringLiteral("MRI"), LabExtra, 5), QStringLiteral("MRI"))},
        {lab,
         {},
         onPage(cmd(QStringLiteral("Test Images"), LabExtra, 5), QStringLiteral("Test Images"))},
        {lab, {}, cmd(QStringLiteral("Chart Based Reports"), ChartReports, 5, Flag::RRPt), true},

        {pharmacy, {}, cmd(QStringLiteral("Add particulars"), Items, 7, Flag::RA)},
        {pharmacy, {}, cmd(QStringLiteral("Generics"), Generics, 7, Flag::RA)},
        {pharmacy, {}, cmd(QStringLiteral("Stock Card"), StockCard, 7, Flag::RSav)},
        {pharmacy, {}, cmd(QStringLiteral("Stock Issued Card"), IssuedStockCard, 7, Flag::RF)},
        {pharmacy, purchase,
         cmd(QStringLiteral("Purchase Invoice"), PurchaseInvoice, 7, Flag::RSav), true},
        {pharmacy, purchase, cmd(QStringLiteral("Purchase View"), PurchaseView, 7, Flag::RRPt)},
        {pharmacy, purchase, cmd(QStringLiteral("Purchase Return"), PurchaseReturn, 7, Flag::RB)},
        {pharmacy, purchase,
         cmd(QStringLiteral("Purchase Return View"), PurchaseReturnView, 7, Flag::RB)},
        {pharmacy, issue, cmd(QStringLiteral("Stock Issue to Points"), StockIssue, 7, Flag::RC)},
        {pharmacy, issue, cmd(QStringLiteral("Stock Issue View"), StockIssueView, 7, Flag::RC)},
        {pharmacy, issue, cmd(QStringLiteral("Issue Return"), IssueReturn, 7, Flag::RJ)},
        {pharmacy, issue, cmd(QStringLiteral("Issue Return View"), IssueReturnView, 7, Flag::RJ)},
        {pharmacy, sale, cmd(QStringLiteral("Sale Invoice"), SaleInvoice, 7, Flag::RE)},
        {pharmacy, sale, cmd(QStringLiteral("Invoice View"), InvoiceView, 7, Flag::RE)},
        {pharmacy, sale, cmd(QStringLiteral("Sale Invoice Return"), SaleReturn, 7, Flag::RE)},
        {pharmacy, sale, cmd(QStringLiteral("Return View"), SaleReturnView, 7, Flag::RE)},
        {pharmacy, {}, cmd(QStringLiteral("Purchase Reports"), PurchaseReports, 7, Flag::RD), true},
        {pharmacy, {}, cmd(QStringLiteral("Sale Reports"), SaleReports, 7, Flag::RK)},
        {pharmacy, {}, cmd(QStringLiteral("Stock Positions"), StockPositions)},

        {reports, {}, disabledCmd(QStringLiteral("User Accounts"))},
        {reports, {}, disabledCmd(QStringLiteral("Account Reports"))},
        {reports, {}, disabledCmd(QStringLiteral("Expenses"))},
        {reports, {}, disabledCmd(QStringLiteral("Bank Statements"))},

        {database, {}, cmd(QStringLiteral("Manage Database"), ManageDatabase, 12, Flag::RE)},
        {database, {}, cmd(QStringLiteral("Make Database Empty"), MakeDatabaseEmpty, 12, Flag::RE)},
        {database, {}, cmd(QStringLiteral("Data Backup"), DataBackup, 12, Flag::RF)},
        {database, {}, cmd(QStringLiteral("Database Update"), DatabaseUpdate), true},
        {database, {}, cmd(QStringLiteral("SQL Views Update"), ViewsUpdate)},
        {database, {}, cmd(QStringLiteral("Temp Update"), TempUpdate)},
        {database, {}, cmd(QStringLiteral("Posting Records"), Action::Posting), true},

        {help, {}, cmd(QStringLiteral("Web Site"), Action::WebSite)},
        {help,
         {},
         cmd(QStringLiteral("Download Update Exe Files"), Action::Download, 12, Flag::RG)},
        {help, {}, cmd(QStringLiteral("About Us"), Action::About), true},
    };
}

// Entries with an empty key, a default Command and separator set stand for separators. Counting
// from 1 with these separators included gives the positions toolbarPositionVisible takes: Main is
// 1, the first separator 2, Patient 3 and Close 19.
QList<ToolEntry> toolbarTable()
{
    using namespace ScreenId;
    // The Reports button runs for section 9 or section 2 with Flag::RRPt. Setting orSection makes
    // RightNeeded::allows accept either section, a case cmd cannot express.
    Command reports = cmd(QStringLiteral("Reports"), PatientReports, 9, Flag::RRPt);
    reports.right.orSection = 2;
    return {
        {QStringLiteral("M1"), cmd(QStringLiteral("Main"), Action::MainScreen)},
        {{}, {}, true},
        {QStringLiteral("M3"), cmd(QStringLiteral("Patient"), Reception, 2)},
        {QStringLiteral("M2"), cmd(QStringLiteral("Admission"), Admission, 3)},
        {QStringLiteral("M4"), cmd(QStringLiteral("Consultant"), Consultant, 4)},
        {QStringLiteral("M5"), cmd(QStringLiteral("Lab"), TestResults, 5, Flag::RC)},
        {QStringLiteral("M6"), cmd(QStringLiteral("Pharmacy"), SaleInvoice, 7, Flag::RE)},
        {{}, {}, true},
        {QStringLiteral("M8"), cmd(QStringLiteral("Employee"), StaffRegistration, 9)},
        {QStringLiteral("M10"), cmd(QStringLiteral("Account"), ChartOfAccounts, 1, Flag::RSav)},
        {QStringLiteral("M11"), cmd(QStringLiteral("P.Account"), PatientAccounts, 1, Flag::RSav)},
        {{}, {}, true},
        {QStringLiteral("M13"), cmd(QStringLiteral("Add"), Items, 7, Flag::RA)},
        {QStringLiteral("M14"), cmd(QStringLiteral("Supp.Acc"), SupplierLedger, 7, Flag::RL)},
        {{}, {}, true}, // position 15: hidden
        {QStringLiteral("M16"), cmd(QStringLiteral("Bank"), BankLedger, 1)},
        {QStringLiteral("M17"), reports},
        {{}, {}, true}, // position 18: hidden
        {QStringLiteral("M19"), cmd(QStringLiteral("Close"), Action::Exit)},
    };
}

// Rights are set per entry and need not match the menu: "Issue Point Stock Card" asks for section
// 7 with Flag::RE here, while the menu item for the same IssuedStockCard screen asks for Flag::RF.
QList<ToolEntry> pharmacyDropDown()
{
    using namespace ScreenId;
    // Stock Demand has no screen; with Action::None and alwaysDisabled it shows but never runs.
    Command demand = cmd(QStringLiteral("Stock Demand"), Action::None);
    demand.alwaysDisabled = true;
    return {
        {QStringLiteral("S1"), cmd(QStringLiteral("Add Particular"), Items, 7, Flag::RA)},
        {QStringLiteral("S2"), cmd(QStringLiteral("Main Stock Card"), StockCard, 7, Flag::RSav)},
        {QStringLiteral("S21"),
         cmd(QStringLiteral("Issue Point Stock Card"), IssuedStockCard, 7, Flag::RE)},
        {QStringLiteral("S3"), cmd(QStringLiteral("Purchase "), PurchaseInvoice, 7, Flag::RSav)},
        {QStringLiteral("S31"), cmd(QStringLiteral("Purch. View"), PurchaseView, 7, Flag::RRPt)},
        {QStringLiteral("S4"), cmd(QStringLiteral("Purchase Return"), PurchaseReturn, 7, Flag::RB)},
        {QStringLiteral("S41"),
         cmd(QStringLiteral("Purch. Ret View"), PurchaseReturnView, 7, Flag::RB)},
        {QStringLiteral("S5"), cmd(QStringLiteral("Stock Issue"), StockIssue, 7, Flag::RC)},
        {QStringLiteral("S51"),
         cmd(QStringLiteral("Stock Issue View"), StockIssueView, 7, Flag::RC)},
        {QStringLiteral("S6"), cmd(QStringLiteral("Sale Invoice"), SaleInvoice, 7, Flag::RE)},
        {QStringLiteral("S61"), cmd(QStringLiteral("Invoice View"), InvoiceView, 7, Flag::RE)},
        {QStringLiteral("S62"), cmd(QStringLiteral("Sale Return"), SaleReturn, 7, Flag::RE)},
        {QStringLiteral("S7"), cmd(QStringLiteral("Issue Return"), IssueReturn, 7, Flag::RJ)},
        {QStringLiteral("S71"),
         cmd(QStringLiteral("Issue Return View"), IssueReturnView, 7, Flag::RJ)},
        {QStringLiteral("S9"), demand},
    };
}

// The order is the layout: MainScreen puts entry i at row i / 3, column i % 3, so the twelve
// entries fill four rows of three, and moving an entry moves its button. Most entries refuse with
// SectionPermission; Laboratory and P. Accounts use Permission, Account Sessions is Silent,
// Expenses uses Restriction, and Close needs no right.
QList<Command> mainScreenButtons()
{
    using namespace ScreenId;
    const Refusal s = Refusal::SectionPermission;
    return {
        cmd(QStringLiteral("Reception"), Reception, 2, Flag::Rvw, s),
        cmd(QStringLiteral("Consulting"), Consultant, 4, Flag::Rvw, s),
        cmd(QStringLiteral("Laboratory"), TestResults, 5, Flag::RC, Refusal::Permission),
        cmd(QStringLiteral("Stock Purchase"), PurchaseInvoice, 7, Flag::RSav, s),
        cmd(QStringLiteral("Accounts"), ChartOfAccounts, 1, Flag::Rvw, s),
        cmd(QStringLiteral("Patient Admission"), Admission, 3, Flag::Rvw, s),
        cmd(QStringLiteral("Pharmacy"), SaleInvoice, 7, Flag::RE, s),
        cmd(QStringLiteral("P. Accounts"), PatientAccounts, 1, Flag::Rvw, Refusal::Permission),
        cmd(QStringLiteral("Employees"), StaffRegistration, 9, Flag::Rvw, s),
        cmd(QStringLiteral("Account Sessions"), Sessions, 8, Flag::Rvw, Refusal::Silent),
        cmd(QStringLiteral("Close"), Action::Exit),
        cmd(QStringLiteral("Expenses"), Expenses, 1, Flag::Rvw, Refusal::Restriction),
    };
}

bool toolbarPositionVisible(int position, const RightsTable& r)
{
    // Visibility follows its own rules, not each button's Command::right. Position 7 (Pharmacy)
    // shows on section 2's Rvw although its command needs section 7 with Flag::RE. Position 6
    // (Lab) is the only case that asks for a flag other than Rvw.
    auto view = [&r](int s) { return r.has(s, Flag::Rvw); };
    switch (position) {
    case 3:
        return view(2);
    case 4:
        return view(3);
    case 5:
        return view(4);
    case 6:
        return r.has(5, Flag::RC);
    case 7:
        return view(2);
    case 8:
        // Position 8 is the separator after the patient buttons, shown when any of sections 2 to 7
        // is viewable. A user with only section 6 sees this separator but none of positions 3 to
        // 7.
        return view(2) || view(3) || view(4) || view(5) || view(6) || view(7);
    case 9:
        return view(9);
    case 10:
        return view(1);
    case 11:
        return view(2);
    case 12:
        // Position 12 is also a separator, shown when section 9, 10 or 11 is viewable.
        return view(9) || view(10) || view(11);
    case 13:
        return view(11);
    case 14:
        return view(1);
    case 15:
    // Separators 15 and 18 are never shown, whatever the rights.
    case 18:
        return false;
    case 16:
        return view(12);
    case 17:
        return view(12);
    // Positions 1, 2 and 19 land here, and so does any number outside 1 to 19, which counts as
    // visible.
    default:
        return true; // "Main", the separator after it, and "Close"
    }
}

bool mainButtonEnabled(const QString& caption, const RightsTable& r)
{
    // Built once on the first call and looked up by caption, so a caption changed in
    // mainScreenButtons but not here leaves that button always enabled, as Close is by having no
    // entry. A pair here may differ from the button's run right: Laboratory is enabled on section
    // 5 Rvw but runs on Flag::RC, and P. Accounts is enabled on section 2 yet runs on section 1.
    static const QHash<QString, std::pair<int, Flag>> flags = {
        {QStringLiteral("Reception"), {2, Flag::Rvw}},
        {QStringLiteral("P. Accounts"), {2, Flag::Rvw}},
        {QStringLiteral("Consulting"), {4, Flag::Rvw}},
        {QStringLiteral("Laboratory"), {5, Flag::Rvw}},
        {QStringLiteral("Stock Purchase"), {7, Flag::RSav}},
        {QStringLiteral("Accounts"), {1, Flag::Rvw}},
        {QStringLiteral("Expenses"), {1, Flag::Rvw}},
        {QStringLiteral("Patient Admission"), {3, Flag::Rvw}},
        {QStringLiteral("Pharmacy"), {7, Flag::RE}},
        {QStringLiteral("Employees"), {9, Flag::Rvw}},
        {QStringLiteral("Account Sessions"), {8, Flag::Rvw}},
    };
    const auto it = flags.constFind(caption);
    // A caption with no entry counts as enabled; otherwise the user must hold that section and
    // flag.
    return it == flags.constEnd() || r.has(it->first, it->second);
}

} // namespace wdx
