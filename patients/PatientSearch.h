#pragma once

#include <QString>
#include <QVariantList>

namespace wdx {

class Database;

// The texts typed in "Name:", "Contact #:" and "Address:"; each matches anywhere in its column,
// whatever the case.
struct PatientFilter {
    QString name;
    QString contact;
    QString address;
    bool isEmpty() const;
};

// A query with its bound values.
struct BoundQuery {
    QString sql;
    QVariantList params;
};

// The searches of "Patient Search" and "Patient History". Both use the engine's text index, so
// they cost what the matches cost, not what the hospital's history costs.
namespace PatientSearch {

// Page size of the search list: the newest matches first, more as the list is scrolled.
inline constexpr int PageRows = 200;
// How many of the newest registrations a search reads one by one before it turns to the text
// indexes (PostgreSQL).
inline constexpr qint64 RecentWindow = 84000;
// With every field empty only the newest 50 registrations are listed.
inline constexpr int OpeningRows = 50;

// Registrations of matching patients, newest first: SNO, MSNO, PRNo, PID, PName, Gender,
// Address, PContactNo, DepName, RgDate, RTime, "Admit Status". beforeSno > 0 continues a list
// after its last serial.
BoundQuery registrations(Database& db, const PatientFilter& filter, qint64 beforeSno = 0,
                         int rows = PageRows, qint64 recentWindow = RecentWindow);
// Matching patients for "Patient History" (PID, PName, Gender, PContactNo, Address, BloodGroup,
// Rdate), by name; with no filter the 50 newest.
BoundQuery patients(Database& db, const PatientFilter& filter);

} // namespace PatientSearch
} // namespace wdx
