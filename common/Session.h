#pragma once

#include "Rights.h"

#include <QString>
#include <array>

namespace wdx {

class Database;

// The values one working session of this workstation keeps: who is logged in, where, with
// which rights and headings. One object owned by the application, handed to screens and
// services by reference; nothing here is a global.
struct Session {
    QString SettingsPath; // per-user settings folder, ending with '/'
    QString ComputerName; // CompN of every per-workstation scratch row
    bool IsServer = true;
    bool LoggedIn = false;
    int CurrentUserId = 0;
    QString CurrentUserName;
    RightsTable Rights;
    QString HospitalName;
    QString HospitalAddress;
    QString HospitalPhone;
    bool PrintPrescriptionHeading = false;
    bool PrintReportHeading = false;
    int MedicineSource = 2;
    int CurrentPeriodId = 0;
    int DefaultPrinterSlot = 0;
    QString DefaultPrinterName;
    std::array<int, 4> ActiveSessionId{}; // counters 1 reception .. 4 pharmacy
    Database* MainConnection = nullptr;

    Database& db() const { return *MainConnection; }

    // The session of a tool or test working as the administrator (user 0, every right, the
    // first period) on the Server machine `computer`, over `db`.
    static Session administrator(const QString& computer, Database* db)
    {
        Session s;
        s.ComputerName = computer;
        s.IsServer = true;
        s.LoggedIn = true;
        s.CurrentUserId = 0;
        s.CurrentUserName = QStringLiteral("admin");
        s.Rights.grantAll();
        s.CurrentPeriodId = 1;
        s.MainConnection = db;
        return s;
    }
};

} // namespace wdx
