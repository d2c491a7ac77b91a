#pragma once

#include <QString>
#include <QVariant>
#include <array>

class QComboBox;
class QListWidget;
class QTableView;
class QLineEdit;

namespace wdx {

class Database;

// The shared data-access routines. Table and field names come from code; every value in a
// condition is a '?' placeholder with its value in params. Database errors are thrown (DbError)
// so that no caller goes on with a value it never read.

// First column of the first row of "Select field from table where condition"; an invalid
// (null) QVariant when no row matches.
QVariant LookupValue(Database& db, const QString& table, const QString& field,
                     const QString& condition, const QVariantList& params = {});
// First column of the last row in the given order; 0 when there is no row.
QVariant LastValue(Database& db, const QString& table, const QString& field,
                   const QString& condition, const QString& order, const QVariantList& params = {});
// Counted by the database.
qint64 CountRecords(Database& db, const QString& table, const QString& condition,
                    const QVariantList& params = {});
bool RecordExists(Database& db, const QString& table, const QString& field,
                  const QString& condition, const QVariantList& params = {});
bool QueryHasRows(Database& db, const QString& sql, const QVariantList& params = {});
// Highest value + 1 (for a text column the last in text order, read as a number), 1 when empty.
// A proposal only: the stored number is taken again inside the save transaction.
qint64 NextNumber(Database& db, const QString& table, const QString& field);
// The stored number after (step 1) or before (step -1) `number` in table.field; 0 when none.
qint64 NeighbourNumber(Database& db, const QString& table, const QString& field, qint64 number,
                       int step);
qint64 NextNumberWhere(Database& db, const QString& table, const QString& field,
                       const QString& condition, const QVariantList& params = {});
// Sum of the first column over all rows (write the SUM in the query), nulls and non-numbers
// counting 0, in double precision. SumColumn shows it without decimals.
double SumValue(Database& db, const QString& sql, const QVariantList& params = {});
QString SumColumn(Database& db, const QString& sql, const QVariantList& params = {});

// Ten values of one row; entries the query did not fill, and nulls, read " ".
using RowBuffer = std::array<QVariant, 10>;
RowBuffer ReadRow(Database& db, const QString& sql, int n, const QVariantList& params = {});

// List entries: "id" + six blanks + "name"; the id is also kept as the entry's item data.
QString ListEntryText(const QVariant& id, const QString& name, int blanks = 6);
// The number at the start of an entry ("7      Ward" -> 7), 0 when there is none.
qint64 ListEntryId(const QString& entry);

// Fill a drop-down or list box from a query (first column, or first and second joined).
void FillList(Database& db, const QString& sql, const QVariantList& params, QComboBox* list,
              bool twoColumns, bool blankFirst);
void FillList(Database& db, const QString& sql, const QVariantList& params, QListWidget* list,
              bool twoColumns, bool blankFirst);
void AppendList(Database& db, const QString& sql, const QVariantList& params, QComboBox* list,
                bool twoColumns, bool blankFirst);
void AppendList(Database& db, const QString& sql, const QVariantList& params, QListWidget* list,
                bool twoColumns, bool blankFirst);
void FillList3(Database& db, const QString& sql, const QVariantList& params, QComboBox* list,
               bool threeColumns, bool blankFirst);
void FillList3(Database& db, const QString& sql, const QVariantList& params, QListWidget* list,
               bool threeColumns, bool blankFirst);
// The entry's id (item data, else the number at the start of its text), 0 for none.
qint64 SelectedId(const QComboBox* list);
qint64 SelectedId(const QListWidget* list);

// Fills a grid with a hidden "S.NO" column and one column per query column (nulls shown 0).
// Returns the number of rows.
int FillGrid(Database& db, const QString& sql, const QVariantList& params, QTableView* grid);

// Key filters: the typed character code to keep, or 0 to drop it.
int DigitsOnly(int key);
int NumericKey(int key);
int SafeTextKey(int key);
int SafeTextKeySlash(int key);
enum class KeyFilter { Digits, Numeric, SafeText, SafeTextSlash };
// Applies a key filter to a line edit, typed and pasted text alike.
void ApplyKeyFilter(QLineEdit* edit, KeyFilter filter);

// A new RNDT (or TmpRNDT) key of upper-case letters and digits, starting with a letter, that
// neither table holds yet.
QString NewRandomKey(Database& db, int length, const QString& firstTable,
                     const QString& secondTable = {});
QString NewTempKey(Database& db, int length, const QString& firstTable,
                   const QString& secondTable = {});

// Base64 of the text's UTF-16 little-endian bytes, and back.
QString EncodeText(const QString& text);
QString DecodeText(const QString& base64);

// A fresh empty file "per..." in the temporary folder; its full name.
QString TempFileName();
// The user's desktop folder, or "" when there is none.
QString DesktopFolder();
// In folder: deletes replace + ".jpg", then renames every file whose name contains find so that
// find becomes replace.
void RenameFiles(const QString& folder, const QString& find, const QString& replace);

} // namespace wdx
