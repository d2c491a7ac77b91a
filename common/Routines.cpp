/*
 * Builds SQL text from table, field and condition pieces and runs it through Database with the
 * values bound to '?' placeholders. The small helpers in the anonymous namespace give the shared
 * behaviour: an empty condition adds no where clause, null or non-numeric values count as 0, and
 * query rows become list entries. Lists, grids, key filters, random keys, text encoding and file
 * helpers sit alongside and read or write Qt widgets and files directly.
 */
#include "Routines.h"

#include "Clock.h"
#include "Database.h"
#include "Format.h"
#include "GridModel.h"
#include "GridLook.h"
#include "UiHelpers.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryFile>

namespace wdx {

namespace {

// A blank or whitespace-only condition yields no clause at all, so callers may pass "" for "every
// row".
QString where(const QString& condition)
{
    return condition.trimmed().isEmpty() ? QString() : QStringLiteral(" where ") + condition;
}

double numberOf(const QVariant& v)
{
    if (v.isNull())
        return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

// Adds entries from the query's rows; used by every list filler.
template <typename Add>
bool addRows(Database& db, const QString& sql, const QVariantList& params, int columns,
             bool blankFirst, Add add)
{
    // Entry text is the columns joined by six blanks, and the first column is kept as the data. A
    // row (7, "Ward") read with columns 2 gives "7      Ward" with data 7.
    QSqlQuery q = db.exec(sql, params);
    bool first = true;
    while (q.next()) {
        // The blank entry goes in only once, and only when at least one row came back, so an empty
        // result leaves the list without it.
        if (first && blankFirst)
            add(QStringLiteral("  "), QVariant());
        first = false;
        QString text = q.value(0).toString();
        for (int c = 1; c < columns; ++c)
            text += QStringLiteral("      ") + q.value(c).toString();
        add(text, q.value(0));
    }
    // True when at least one row was added; the callers select the first entry only in that case.
    return !first;
}

void fillCombo(Database& db, const QString& sql, const QVariantList& params, QComboBox* list,
               int columns, bool blankFirst, bool clearFirst)
{
    // When appending, the first entry is selected again even though older entries sit before it.
    if (clearFirst)
        list->clear();
    const bool any =
        addRows(db, sql, params, columns, blankFirst,
                [list](const QString& text, const QVariant& id) { list->addItem(text, id); });
    if (any)
        list->setCurrentIndex(0);
}

void fillListWidget(Database& db, const QString& sql, const QVariantList& params, QListWidget* list,
                    int columns, bool blankFirst, bool clearFirst)
{
    if (clearFirst)
        list->clear();
    const bool any = addRows(db, sql, params, columns, blankFirst,
                             [list](const QString& text, const QVariant& id) {
                                 auto* item = new QListWidgetItem(text, list);
                                 item->setData(Qt::UserRole, id);
                             });
    if (any)
        list->setCurrentRow(0);
}

// The first character is always a letter because the digit branch needs i > 0. Each later
// character is a digit when keyBounded(2) yields 0, and a letter otherwise.
QString randomKey(int length)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const char digits[] = "0123456789";
    QString key;
    key.reserve(length);
    for (int i = 0; i < length; ++i) {
        if (i > 0 && Clock::keyBounded(2) == 0)
            key += QLatin1Char(digits[Clock::keyBounded(10)]);
        else
            key += QLatin1Char(letters[Clock::keyBounded(26)]);
    }
    return key;
}

// Draws keys until one is found in neither table; the second table is checked only when its name
// is not blank.
QString uniqueKey(Database& db, int length, const QString& column, const QString& firstTable,
                  const QString& secondTable)
{
    const QString condition = column + QStringLiteral(" = ?");
    for (;;) {
        const QString key = randomKey(length);
        if (CountRecords(db, firstTable, condition, {key}) > 0)
            continue;
        if (!secondTable.trimmed().isEmpty() &&
            CountRecords(db, secondTable.trimmed(), condition, {key}) > 0)
            continue;
        return key;
    }
}

// Accepts a single identifier, optionally dotted: "p.RegNo" matches, while "RegNo desc" and "a, b"
// do not. Only then may " desc" be appended safely.
bool isSimpleOrder(const QString& order)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[A-Za-z_][\\w.]*\\s*$"));
    return re.match(order).hasMatch();
}

} // namespace

// The where clause comes from the same helper, so a blank condition reads the first row of the
// table.
QVariant LookupValue(Database& db, const QString& table, const QString& field,
                     const QString& condition, const QVariantList& params)
{
    return db.scalar(QStringLiteral("Select ") + field + QStringLiteral(" from ") + table +
                         where(condition) + QStringLiteral(" LIMIT 1"),
                     params);
}

QVariant LastValue(Database& db, const QString& table, const QString& field,
                   const QString& condition, const QString& order, const QVariantList& params)
{
    const QString base = QStringLiteral("Select ") + field + QStringLiteral(" from ") + table +
                         where(condition) + QStringLiteral(" order by ");
    // For any other order text the query cannot be reversed, so every row is read and the value of
    // the last one is kept.
    if (isSimpleOrder(order)) {
        // The last row in ascending order is the first in descending order, nulls (which sort
        // first ascending) left out.
        const QVariant v =
            db.scalar(base + order.trimmed() + QStringLiteral(" desc LIMIT 1"), params);
        // No row gives an invalid QVariant, which becomes 0 to match the row-reading branch below.
        return v.isValid() ? v : QVariant(0);
    }
    QSqlQuery q = db.exec(base + order, params);
    QVariant last(0);
    while (q.next())
        last = q.value(0);
    return last;
}

qint64 CountRecords(Database& db, const QString& table, const QString& condition,
                    const QVariantList& params)
{
    // A count always returns one row, so there is no empty case; an empty table gives 0.
    return db.scalar(QStringLiteral("Select count(*) from ") + table + where(condition), params)
        .toLongLong();
}

bool RecordExists(Database& db, const QString& table, const QString& field,
                  const QString& condition, const QVariantList& params)
{
    // Relies on scalar returning an invalid QVariant when no row matches, as LookupValue does.
    return db
        .scalar(QStringLiteral("select ") + field + QStringLiteral(" from ") + table +
                    where(condition) + QStringLiteral(" LIMIT 1"),
                params)
        .isValid();
}

bool QueryHasRows(Database& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery q = db.exec(sql, params);
    return q.next();
}

// The caller's condition is wrapped in parentheses so that an "or" inside it cannot escape the
// not-null test. For example, "A = ? or B = ?" becomes "(A = ? or B = ?) and F is not null". A
// last value of 41 gives 42, while a text such as "A12" reads as 0 and gives 1.
qint64 NextNumberWhere(Database& db, const QString& table, const QString& field,
                       const QString& condition, const QVariantList& params)
{
    QString cond = field + QStringLiteral(" is not null");
    if (!condition.trimmed().isEmpty())
        cond = QStringLiteral("(") + condition + QStringLiteral(") and ") + cond;
    const QVariant last =
        db.scalar(QStringLiteral("select ") + field + QStringLiteral(" from ") + table +
                      QStringLiteral(" where ") + cond + QStringLiteral(" order by ") + field +
                      QStringLiteral(" desc LIMIT 1"),
                  params);
    if (!last.isValid())
        return 1;
    return qint64(numberOf(last)) + 1;
}

qint64 NextNumber(Database& db, const QString& table, const QString& field)
{
    return NextNumberWhere(db, table, field, QString());
}

// A step greater than 0 looks forward, and any other step, 0 included, looks backward. With stored
// 3, 5 and 9, number 5 gives 9 for step 1 and 3 for step -1. COALESCE turns "none" into 0.
qint64 NeighbourNumber(Database& db, const QString& table, const QString& field, qint64 number,
                       int step)
{
    return db
        .scalar(step > 0 ? QStringLiteral("SELECT COALESCE(MIN(%1), 0) FROM %2 WHERE %1 > ?")
                               .arg(field, table)
                         : QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2 WHERE %1 < ?")
                               .arg(field, table),
                {number})
        .toLongLong();
}

// Adds the first column of every row, so a grouped query is summed across its groups.
double SumValue(Database& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery q = db.exec(sql, params);
    double sum = 0.0;
    while (q.next())
        sum += numberOf(q.value(0));
    return sum;
}

QString SumColumn(Database& db, const QString& sql, const QVariantList& params)
{
    // Passes 0 as the second argument of formatAmount, which is what the header describes as
    // showing no decimals.
    return formatAmount(SumValue(db, sql, params), 0);
}

// count is the smallest of n, the buffer's 10 slots and the query's column count, so n = 12 still
// fills only 10 slots. A query with no row leaves every slot " ".
RowBuffer ReadRow(Database& db, const QString& sql, int n, const QVariantList& params)
{
    RowBuffer row;
    row.fill(QStringLiteral(" "));
    QSqlQuery q = db.exec(sql, params);
    if (q.next()) {
        const int count = std::min({n, int(row.size()), q.record().count()});
        for (int i = 0; i < count; ++i) {
            const QVariant v = q.value(i);
            row[i] = v.isNull() ? QVariant(QStringLiteral(" ")) : v;
        }
    }
    return row;
}

// With id 7, name "Ward" and 6 blanks, the entry is "7      Ward".
QString ListEntryText(const QVariant& id, const QString& name, int blanks)
{
    return id.toString() + QString(blanks, QLatin1Char(' ')) + name;
}

// Leading blanks and a minus sign are allowed: "  -3 Ward" gives -3, while "Ward 3" gives 0.
qint64 ListEntryId(const QString& entry)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(-?\\d+)"));
    const auto m = re.match(entry);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

void FillList(Database& db, const QString& sql, const QVariantList& params, QComboBox* list,
              bool twoColumns, bool blankFirst)
{
    fillCombo(db, sql, params, list, twoColumns ? 2 : 1, blankFirst, true);
}

void FillList(Database& db, const QString& sql, const QVariantList& params, QListWidget* list,
              bool twoColumns, bool blankFirst)
{
    fillListWidget(db, sql, params, list, twoColumns ? 2 : 1, blankFirst, true);
}

void AppendList(Database& db, const QString& sql, const QVariantList& params, QComboBox* list,
                bool twoColumns, bool blankFirst)
{
    fillCombo(db, sql, params, list, twoColumns ? 2 : 1, blankFirst, false);
}

void AppendList(Database& db, const QString& sql, const QVariantList& params, QListWidget* list,
                bool twoColumns, bool blankFirst)
{
    fillListWidget(db, sql, params, list, twoColumns ? 2 : 1, blankFirst, false);
}

void FillList3(Database& db, const QString& sql, const QVariantList& params, QComboBox* list,
               bool threeColumns, bool blankFirst)
{
    fillCombo(db, sql, params, list, threeColumns ? 3 : 1, blankFirst, true);
}

void FillList3(Database& db, const QString& sql, const QVariantList& params, QListWidget* list,
               bool threeColumns, bool blankFirst)
{
    fillListWidget(db, sql, params, list, threeColumns ? 3 : 1, blankFirst, true);
}

// An editable combo can hold typed text that differs from its entry's text. In that case the
// number is read from the typed text instead.
qint64 SelectedId(const QComboBox* list)
{
    const int i = list->currentIndex();
    if (i < 0)
        return 0;
    const QVariant id = list->itemData(i);
    // A typed or edited text wins over the data of the entry it started from.
    if (id.isValid() && list->itemText(i) == list->currentText())
        return id.toLongLong();
    return ListEntryId(list->currentText());
}

// The item data comes first; the text is read only for items added without data.
qint64 SelectedId(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    if (!item)
        return 0;
    const QVariant id = item->data(Qt::UserRole);
    return id.isValid() ? id.toLongLong() : ListEntryId(item->text());
}

// A GridModel already on the grid is reused, so each call reloads the same model instead of
// stacking new ones. Column 0 is hidden, and the count returned is the model's row count after
// loading.
int FillGrid(Database& db, const QString& sql, const QVariantList& params, QTableView* grid)
{
    auto* model = qobject_cast<GridModel*>(grid->model());
    if (!model) {
        model = new GridModel(grid);
        grid->setModel(model);
    }
    QSqlQuery q = db.exec(sql, params);
    model->load(q);
    grid->setColumnHidden(0, true);
    grid->verticalHeader()->setVisible(false);
    fitColumnsToContent(grid, 1);
    return model->rowCount();
}

// Codes 8 and 13 are backspace and carriage return, which pass through with the digits.
int DigitsOnly(int key)
{
    return (key >= '0' && key <= '9') || key == 8 || key == 13 ? key : 0;
}

// DigitsOnly returns 0 for anything but digits and those two codes, so the '.' has to be tested on
// its own.
int NumericKey(int key)
{
    return DigitsOnly(key) || key == '.' ? key : 0;
}

int SafeTextKey(int key)
{
    switch (key) {
    case '\'':
    case '*':
    case '&':
    case ';':
    case ':':
    case '"':
    case '/':
    case ',':
        return 0;
    default:
        return key;
    }
}

// The same blocked set as SafeTextKey, except that '/' passes.
int SafeTextKeySlash(int key)
{
    return key == '/' ? key : SafeTextKey(key);
}

// A QRegularExpressionValidator needs the whole text to match, so pasted text is held to the same
// characters as typed text. The validator is parented to the edit, which deletes it.
void ApplyKeyFilter(QLineEdit* edit, KeyFilter filter)
{
    QString pattern;
    switch (filter) {
    case KeyFilter::Digits:
        pattern = QStringLiteral("[0-9]*");
        break;
    case KeyFilter::Numeric:
        pattern = QStringLiteral("[0-9.]*");
        break;
    case KeyFilter::SafeText:
        pattern = QStringLiteral("[^'*&;:\"/,]*");
        break;
    case KeyFilter::SafeTextSlash:
        pattern = QStringLiteral("[^'*&;:\",]*");
        break;
    }
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}

QString NewRandomKey(Database& db, int length, const QString& firstTable,
                     const QString& secondTable)
{
    return uniqueKey(db, length, QStringLiteral("RNDT"), firstTable, secondTable);
}

QString NewTempKey(Database& db, int length, const QString& firstTable, const QString& secondTable)
{
    return uniqueKey(db, length, QStringLiteral("TmpRNDT"), firstTable, secondTable);
}

// Each UTF-16 unit is written low byte first. For example, "A" (0x0041) gives the bytes 41 00 and
// the Base64 text "QQA=".
QString EncodeText(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        const ushort u = c.unicode();
        bytes.append(char(u & 0xff));
        bytes.append(char(u >> 8));
    }
    return QString::fromLatin1(bytes.toBase64());
}

// The loop reads bytes in pairs, so an odd trailing byte is dropped.
QString DecodeText(const QString& base64)
{
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    QString text;
    text.reserve(bytes.size() / 2);
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(ushort(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
    return text;
}

// QTemporaryFile replaces the XXXXXX with a unique part. Turning auto-remove off keeps the file
// after f is destroyed. An empty name means the file could not be created.
QString TempFileName()
{
    QTemporaryFile f(QDir::tempPath() + QStringLiteral("/perXXXXXX"));
    f.setAutoRemove(false);
    if (!f.open())
        return {};
    return f.fileName();
}

QString DesktopFolder()
{
    // Empty when Qt knows no desktop location or when that path is not an existing folder.
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return !d.isEmpty() && QFileInfo(d).isDir() ? d : QString();
}

// An empty find would match nowhere useful, so nothing is touched.
void RenameFiles(const QString& folder, const QString& find, const QString& replace)
{
    if (find.isEmpty())
        return;
    QDir dir(folder);
    // Clears the way for a file that a rename below would produce from a name that is exactly find
    // + ".jpg".
    QFile::remove(dir.filePath(replace + QStringLiteral(".jpg")));
    const QStringList names = dir.entryList(QDir::Files);
    for (const QString& name : names) {
        QString renamed = name;
        // Every occurrence is replaced: with find "TMP" and replace "12", "TMP_TMP.jpg" becomes
        // "12_12.jpg".
        renamed.replace(find, replace);
        if (renamed != name) {
            // QFile::rename does not overwrite an existing file, so any file already holding the
            // new name is removed first.
            QFile::remove(dir.filePath(renamed));
            QFile::rename(dir.filePath(name), dir.filePath(renamed));
        }
    }
}

} // namespace wdx
