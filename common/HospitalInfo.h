#pragma once

#include "Problem.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// The hospital's own details: name, address, contact and logo (Info rows 1 to 3), and the
// three heading switches of printouts.
struct HospitalDetails {
    QString name;
    QString address;
    QString contact;
    bool headingOnPrescription = false; // Info 1 CHK
    bool headingOnReports = false;      // Info 2 CHK
    bool doctorOnHeadings = false;      // Info 5 CHK
    QByteArray logo;                    // Info 1 Picture
};

class HospitalInfoService {
public:
    HospitalInfoService(Database& db, Session& session) : m_db(db), m_session(session) {}

    HospitalDetails load();
    // Checks the three texts, writes rows 1 to 3, the hospital lines file and the session.
    std::optional<Problem> save(const HospitalDetails& details);
    // Each heading switch is written the moment its box is clicked (sno 1, 2 or 5).
    void setHeadingSwitch(int sno, bool on);
    // Stores the picture file's bytes as the logo and copies the file into the settings folder
    // as "Mono/WDXMonoB.jpg". An empty file changes nothing.
    std::optional<Problem> storeLogo(const QString& pictureFile);
    // Writes the stored logo to "Mono/WDXMonoB.jpg" (main screen load); false when none.
    bool copyLogoToSettings();

private:
    Database& m_db;
    Session& m_session;
};

} // namespace wdx
