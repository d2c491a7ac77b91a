#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace wdx {

class Database;

// The numbered configuration rows shared by every workstation: Info and DefOptions, addressed
// by row number SNO. Readers of a missing row get an empty value; writers update existing rows
// only (a new database is seeded with every row).
namespace Config {

enum class InfoColumn { DES, Valu, Valu1, Valu2, CHK, Picture, FileLength };
enum class OptionColumn { Valu1, Valu2, Rem2 };

// Well-known rows of Info.
namespace InfoRow {
inline constexpr int HospitalName = 1;  // Valu name, Valu1 administrator password hash, CHK, logo
inline constexpr int Address = 2;       // Valu, CHK "Print Heading on all Other Reports"
inline constexpr int Contact = 3;
inline constexpr int Maintenance = 5;   // Valu last daily maintenance, CHK doctor on headings
inline constexpr int SecondHeadings = 8;
inline constexpr int ItemCodeSerial = 9;
inline constexpr int BackupFolder = 20;
inline constexpr int RememberName = 21;
inline constexpr int WeeklyHoliday = 23;
inline constexpr int MedicineSource = 24;
inline constexpr int UpdateLevel = 26;
} // namespace InfoRow

QVariant info(Database& db, int sno, InfoColumn column);
void setInfo(Database& db, int sno, InfoColumn column, const QVariant& value);
QVariant option(Database& db, int sno, OptionColumn column);
void setOption(Database& db, int sno, OptionColumn column, const QVariant& value);

QString columnName(InfoColumn column);
QString columnName(OptionColumn column);

} // namespace Config
} // namespace wdx
