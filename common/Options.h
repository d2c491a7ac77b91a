#pragma once

#include <QString>

namespace wdx {

class Database;
struct Session;

// The counters' printing options and stock points (DefOptions rows 2 to 9) and where
// prescriptions take medicine names from (Info row 24).
struct OptionValues {
    QString labStockPoint;        // DefOptions 2 Valu2, an issue point entry "id      name"
    QString pharmacyStockPoint;   // 3
    QString collectionStockPoint; // 4
    int saleInvoiceCopies = 1;    // 5 Valu1
    int returnInvoiceCopies = 1;  // 6 Valu1
    int labReceiptCopies = 1;     // 7 Valu1
    int diagnosticsCopies = 1;    // 8 Valu1
    bool labReceiptDirect = false;         // 5 Valu2
    bool diagnosticsReceiptDirect = false; // 6 Valu2
    bool labReportHeading = false;         // 7 Valu2
    bool saleInvoiceDirect = false;        // 8 Valu2
    bool returnInvoiceDirect = false;      // 9 Valu2
    bool medicinesFromPharmacy = false;    // Info 24: 1 pharmacy items, 2 general list
};

class OptionsService {
public:
    OptionsService(Database& db, Session& session) : m_db(db), m_session(session) {}
    // The prescription choice is not read back: the screen always opens on the general list.
    OptionValues load();
    void save(const OptionValues& v);

private:
    Database& m_db;
    Session& m_session;
};

} // namespace wdx
