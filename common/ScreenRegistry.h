/*
 * Maps screen ids to factories that build each screen's widget from the database and session.
 * Modules call add; the frame calls has to enable a command and create to open the screen.
 * Subscribers are called after every add so command lists can refresh. Subscribing works through a
 * const registry because the listener table and key counter are mutable. ScreenId gathers the id
 * strings that registering modules and the frame share.
 */
#pragma once

#include <QHash>
#include <QString>
#include <functional>

class QWidget;

namespace wdx {

class Database;
struct Session;

// Screens the frame can open, registered by the module that owns each one, so the frame never
// has to know every screen of the system. A command whose screen is not registered is shown
// disabled.
class ScreenRegistry {
public:
    using Factory = std::function<QWidget*(Database&, Session&)>;

    // insert replaces any factory already held under the same id, and the listeners are called
    // after every add, replacements included.
    void add(const QString& id, Factory factory)
    {
        m_factories.insert(id, std::move(factory));
        for (const auto& listener : std::as_const(m_listeners))
            listener();
    }
    bool has(const QString& id) const { return m_factories.contains(id); }
    // An unknown id gives nullptr and never calls a factory. Otherwise the widget is whatever the
    // factory returns.
    QWidget* create(const QString& id, Database& db, Session& session) const
    {
        const auto it = m_factories.constFind(id);
        return it == m_factories.constEnd() ? nullptr : (*it)(db, session);
    }

    // Whoever shows commands hears when a screen is added, whenever that happens. The returned
    // key ends the subscription.
    int subscribe(std::function<void()> listener) const
    {
        // Keys start at 1 and only rise, so no two subscriptions in one registry share a key.
        m_listeners.insert(++m_lastKey, std::move(listener));
        return m_lastKey;
    }
    // Removing a key that was never issued, or was already removed, changes nothing.
    void unsubscribe(int key) const { m_listeners.remove(key); }

private:
    // Keyed by the ScreenId strings, so one id holds at most one factory.
    QHash<QString, Factory> m_factories;
    mutable QHash<int, std::function<void()>> m_listeners;
    mutable int m_lastKey = 0;
};

// Names of the screens commands open.
namespace ScreenId {
// Each id's text equals its constant's name, and that text is what add, has and create compare.
inline const QString HospitalInformation = QStringLiteral("HospitalInformation");
inline const QString Options = QStringLiteral("Options");
inline const QString Sessions = QStringLiteral("Sessions");
inline const QString Printer = QStringLiteral("Printer");
inline const QString ChangePassword = QStringLiteral("ChangePassword");
inline const QString Departments = QStringLiteral("Departments");
inline const QString Rooms = QStringLiteral("Rooms");
inline const QString HistoryCoding = QStringLiteral("HistoryCoding");
inline const QString PrescriptionSetting = QStringLiteral("PrescriptionSetting");
inline const QString Equipment = QStringLiteral("Equipment");
inline const QString EquipmentPurchase = QStringLiteral("EquipmentPurchase");
inline const QString EquipmentIssue = QStringLiteral("EquipmentIssue");
inline const QString EquipmentWithdrawal = QStringLiteral("EquipmentWithdrawal");
inline const QString EquipmentReturned = QStringLiteral("EquipmentReturned");
inline const QString Transport = QStringLiteral("Transport");
inline const QString ManagementSection = QStringLiteral("ManagementSection");
inline const QString Reception = QStringLiteral("Reception");
inline const QString Admission = QStringLiteral("Admission");
inline const QString PatientHistory = QStringLiteral("PatientHistory");
inline const QString PatientReports = QStringLiteral("PatientReports");
inline const QString PatientAccounts = QStringLiteral("PatientAccounts");
inline const QString Consultant = QStringLiteral("Consultant");
inline const QString StaffBasics = QStringLiteral("StaffBasics");
inline const QString StaffRegistration = QStringLiteral("StaffRegistration");
inline const QString StaffSalary = QStringLiteral("StaffSalary");
inline const QString AdvancePayments = QStringLiteral("AdvancePayments");
inline const QString GenerateSalary = QStringLiteral("GenerateSalary");
inline const QString SalaryPayments = QStringLiteral("SalaryPayments");
inline const QString SalaryReports = QStringLiteral("SalaryReports");
inline const QString Holidays = QStringLiteral("Holidays");
inline const QString StaffSecurity = QStringLiteral("StaffSecurity");
inline const QString Attendance = QStringLiteral("Attendance");
inline const QString ChartOfAccounts = QStringLiteral("ChartOfAccounts");
inline const QString GeneralVoucher = QStringLiteral("GeneralVoucher");
inline const QString SubAccounts = QStringLiteral("SubAccounts");
inline const QString GeneralCharges = QStringLiteral("GeneralCharges");
inline const QString Expenses = QStringLiteral("Expenses");
inline const QString SupplierLedger = QStringLiteral("SupplierLedger");
inline const QString SupplierBalances = QStringLiteral("SupplierBalances");
inline const QString BankLedger = QStringLiteral("BankLedger");
inline const QString CashTransactions = QStringLiteral("CashTransactions");
inline const QString TrialBalance = QStringLiteral("TrialBalance");
inline const QString IncomeStatement = QStringLiteral("IncomeStatement");
inline const QString BalanceSheet = QStringLiteral("BalanceSheet");
inline const QString LabReception = QStringLiteral("LabReception");
inline const QString TestEntry = QStringLiteral("TestEntry");
inline const QString TestResults = QStringLiteral("TestResults");
inline const QString TestReporting = QStringLiteral("TestReporting");
inline const QString LabCollection = QStringLiteral("LabCollection");
inline const QString StockConsumption = QStringLiteral("StockConsumption");
inline const QString StockConsumptionView = QStringLiteral("StockConsumptionView");
inline const QString LabExtra = QStringLiteral("LabExtra");
inline const QString ChartReports = QStringLiteral("ChartReports");
inline const QString Items = QStringLiteral("Items");
inline const QString Generics = QStringLiteral("Generics");
inline const QString StockCard = QStringLiteral("StockCard");
inline const QString IssuedStockCard = QStringLiteral("IssuedStockCard");
inline const QString PurchaseInvoice = QStringLiteral("PurchaseInvoice");
inline const QString PurchaseView = QStringLiteral("PurchaseView");
inline const QString PurchaseReturn = QStringLiteral("PurchaseReturn");
inline const QString PurchaseReturnView = QStringLiteral("PurchaseReturnView");
inline const QString StockIssue = QStringLiteral("StockIssue");
inline const QString StockIssueView = QStringLiteral("StockIssueView");
inline const QString IssueReturn = QStringLiteral("IssueReturn");
inline const QString IssueReturnView = QStringLiteral("IssueReturnView");
inline const QString SaleInvoice = QStringLiteral("SaleInvoice");
inline const QString InvoiceView = QStringLiteral("InvoiceView");
inline const QString SaleReturn = QStringLiteral("SaleReturn");
inline const QString SaleReturnView = QStringLiteral("SaleReturnView");
inline const QString PurchaseReports = QStringLiteral("PurchaseReports");
inline const QString SaleReports = QStringLiteral("SaleReports");
inline const QString StockPositions = QStringLiteral("StockPositions");
inline const QString ManageDatabase = QStringLiteral("ManageDatabase");
inline const QString MakeDatabaseEmpty = QStringLiteral("MakeDatabaseEmpty");
inline const QString DataBackup = QStringLiteral("DataBackup");
inline const QString DatabaseUpdate = QStringLiteral("DatabaseUpdate");
inline const QString ViewsUpdate = QStringLiteral("ViewsUpdate");
inline const QString TempUpdate = QStringLiteral("TempUpdate");
// Not a screen of its own: the panel the main screen shows under its buttons.
inline const QString MainPanel = QStringLiteral("MainPanel");
} // namespace ScreenId

} // namespace wdx
