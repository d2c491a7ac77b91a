/*
 * Keeps the item catalogue in the Stock table. It loads an item card by code, proposes the next
 * serial and code, checks and saves card fields, deletes unused items and renumbers the rest, and
 * edits single cells and minimum quantities. It remembers two codes between calls: m_loaded, the
 * code last loaded or saved, which makes save update that row rather than insert, and m_proposed,
 * the code ClearAll offered, which save may raise on a clash. Session rights gate each change,
 * failures come back as Problem values, and grid and report queries are returned as SQL with
 * parameters for the caller to run.
 */
#include "ItemCatalogue.h"

#include "Barcode.h"
#include "Config.h"
#include "Database.h"
#include "Format.h"
#include "Routines.h"
#include "Session.h"
#include "StockQuantities.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace wdx {

namespace {

// Prices are kept and shown through formatAmount with three decimals.
QString money3(double v)
{
    return formatAmount(v, 3);
}

double number(const QString& text)
{
    return text.trimmed().toDouble();
}

// Compares trimmed and ignoring case, so " ab " equals "AB".
bool sameCode(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// New items and renumbering read the highest serial and write serials; on PostgreSQL they
// wait for each other (SQLite lets one writer in at a time anyway).
void lockCatalogue(Database& db)
{
    // This must run inside a Transaction, because PostgreSQL holds a table lock only until the
    // transaction ends.
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("LOCK TABLE Stock IN SHARE ROW EXCLUSIVE MODE"));
}

// The item other than `code` that has this barcode: "Name (Code)"; empty when none.
QString barcodeHolder(Database& db, const QString& barcode, const QString& code)
{
    // The given code is excluded so an item's own barcode never counts as taken.
    QSqlQuery q = db.exec(QStringLiteral("SELECT Code, Name FROM Stock WHERE Barcode = ? AND "
                                         "Code <> ?"),
                          {barcode, code});
    if (!q.next())
        return {};
    // Trimmed name, then code in parentheses, so name "Syrup A" with code "101" gives "Syrup A
    // (101)".
    return QStringLiteral("%1 (%2)").arg(q.value(1).toString().trimmed(),
                                         q.value(0).toString().trimmed());
}

Problem barcodeTaken(const QString& barcode, const QString& holder)
{
    return Problem::critical(
        QStringLiteral("The barcode %1 is already given to %2.").arg(barcode, holder),
        QStringLiteral("Barcode"), QStringLiteral("txtBarcode"));
}

Problem stockError(const DbError& e)
{
    return Problem::critical(e.text(), QStringLiteral("Stock Error"));
}

// TQty is the paid quantity plus the bonus packs.
const QString kListColumns = QStringLiteral(
    "SELECT SNO, Code, Name, Retail, Cost, CDisc, TP, Disc, Stax, cmp, OpQty, Qty, Bonus,"
    " Qty + Bonus AS TQty FROM Stock");
// %1 is the price column used for Net, so with Cost 2.5 and Qty 10 Net is 25.
const QString kReportColumns =
    QStringLiteral("SELECT Code, Name, Retail, TP, Disc, Cost, Qty, %1 * Qty AS Net, Bonus,"
                   " Qty + Bonus AS TQty FROM Stock");

} // namespace

ItemCatalogue::ItemCatalogue(Database& db, Session& session) : m_db(db), m_session(session) {}

bool ItemCatalogue::right(Flag flag) const
{
    return m_session.Rights.has(StockRights, flag);
}

void ItemCatalogue::open()
{
    // Null MinQty and Bonus become 0 so that sums such as Qty + Bonus and comparisons with MinQty
    // never yield NULL, which would drop rows from the minimum lists.
    m_db.exec(QStringLiteral("UPDATE Stock SET MinQty = 0 WHERE MinQty IS NULL"));
    m_db.exec(QStringLiteral("UPDATE Stock SET Bonus = 0 WHERE Bonus IS NULL"));
}

bool ItemCatalogue::numericSerial() const
{
    // True only when Valu2 of the ItemCodeSerial row reads 1.
    return Config::info(m_db, Config::InfoRow::ItemCodeSerial, Config::InfoColumn::Valu2).toInt() ==
           1;
}

std::optional<Problem> ItemCatalogue::setNumericSerial(bool ticked)
{
    if (!right(Flag::RSav))
        return Problem::permissionDenied();
    Config::setInfo(m_db, Config::InfoRow::ItemCodeSerial, Config::InfoColumn::Valu2,
                    ticked ? 1 : 0);
    return std::nullopt;
}

ItemProposal ItemCatalogue::ClearAll()
{
    // Forgetting the loaded code makes the next save insert a new item.
    m_loaded.clear();
    ItemProposal p;
    // The next serial is the highest plus one, and 1 on an empty table.
    p.sno = m_db.scalar(QStringLiteral("SELECT COALESCE(MAX(SNO), 0) + 1 FROM Stock")).toLongLong();
    // The last code belongs to the highest serial, the row with SNO one below the proposal.
    p.lastCode = LookupValue(m_db, QStringLiteral("Stock"), QStringLiteral("Code"),
                             QStringLiteral("SNO = ?"), {p.sno - 1})
                     .toString();
    // A code is proposed only when numericSerial is false: the last code plus one, so "0107" gives
    // "108". A last code that is not a number reads as 0 and gives "1".
    if (!numericSerial())
        p.code = QString::number(p.lastCode.trimmed().toLongLong() + 1);
    // m_proposed stays empty when no code was proposed, so save will then never raise a code.
    m_proposed = p.code;
    return p;
}

std::optional<ItemFields> ItemCatalogue::LoadRecord(const QString& code, qint64* sno)
{
    // The code is matched trimmed.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT SNO, Code, Name, Packing, Retail, CDisc, TP,"
                                           " Disc, Cost, Stax, cmp, CmpSNO, Barcode FROM Stock"
                                           " WHERE Code = ?"),
                            {code.trimmed()});
    // A miss clears m_loaded, so a save that follows inserts.
    if (!q.next()) {
        m_loaded.clear();
        return std::nullopt;
    }
    ItemFields f;
    if (sno)
        *sno = q.value(0).toLongLong();
    f.code = q.value(1).toString();
    f.name = q.value(2).toString();
    // A null packing shows as a single space, which CHK replaces with "1x1" on save.
    f.packing = q.value(3).isNull() ? QStringLiteral(" ") : q.value(3).toString();
    f.retail = money3(q.value(4).toDouble());
    // Discounts are shown as plain numbers, while prices go through money3.
    f.cdisc = QString::number(q.value(5).toDouble());
    f.tp = money3(q.value(6).toDouble());
    f.disc = QString::number(q.value(7).toDouble());
    f.cost = money3(q.value(8).toDouble());
    f.stax = money3(q.value(9).toDouble());
    // The maker shows as an entry text; save passes that text to ListEntryId.
    f.company = companyEntry(q.value(10).toInt());
    f.cmpSno = q.value(11).toString();
    f.barcode = q.value(12).toString().trimmed();
    // Remembers the code as stored, and save compares it through sameCode.
    m_loaded = f.code;
    return f;
}

QList<MakerEntry> ItemCatalogue::makers(const QString& text, bool contains) const
{
    QString sql = QStringLiteral("SELECT ID, Name FROM Company");
    QVariantList params;
    if (!text.isEmpty()) {
        sql += QStringLiteral(" WHERE Name LIKE ?");
        // contains=false gives a prefix pattern "abc%", and true gives "%abc%"; empty text lists
        // every maker.
        params.append((contains ? QStringLiteral("%") : QString()) + text + QStringLiteral("%"));
    }
    QSqlQuery q = m_db.exec(sql + QStringLiteral(" ORDER BY ID"), params);
    QList<MakerEntry> all;
    while (q.next())
        all.append({q.value(0).toInt(), q.value(1).toString()});
    return all;
}

QString ItemCatalogue::companyEntry(int makerId) const
{
    const QVariant name = LookupValue(m_db, QStringLiteral("Company"), QStringLiteral("Name"),
                                      QStringLiteral("ID = ?"), {makerId});
    // An unknown maker gives the "0    General Items" entry; otherwise it is the id, four spaces,
    // then the name.
    if (name.isNull())
        return QStringLiteral("0    General Items");
    return QString::number(makerId) + QStringLiteral("    ") + name.toString();
}

qint64 ItemCatalogue::nextCompanySerial(int makerId) const
{
    // The highest serial within this maker plus one, and 1 for a maker with no items.
    return m_db
        .scalar(QStringLiteral("SELECT COALESCE(MAX(CmpSNO), 0) + 1 FROM Stock WHERE cmp = ?"),
                {makerId})
        .toLongLong();
}

QString ItemCatalogue::tradePrice(const QString& retail, const QString& cdisc)
{
    // TP = retail × (1 − cdisc/100), so retail 100 with cdisc 15 gives 85.
    return money3(number(retail) * (1 - number(cdisc) / 100));
}

QString ItemCatalogue::retailPrice(const QString& tp, const QString& cdisc, const QString& retail)
{
    // At a discount of 100 or more no retail price gives that trade price.
    if (number(cdisc) >= 100)
        return retail;
    // The inverse of tradePrice: tp 85 with cdisc 15 gives 85 × 100 / 85 = 100.
    return money3(number(tp) * 100 / (100 - number(cdisc)));
}

QString ItemCatalogue::costPrice(const QString& tp, const QString& disc)
{
    // Cost = tp × (1 − disc/100), so tp 85 with disc 10 gives 76.5.
    return money3(number(tp) * (1 - number(disc) / 100));
}

// Returns the first missing required field, in the order company, code, name, TP, cost. Otherwise
// it rewrites f in place with defaults and formatted prices, and save relies on that.
std::optional<Problem> ItemCatalogue::CHK(ItemFields& f) const
{
    if (f.company.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter company please"), QStringLiteral("Company"),
                                 QStringLiteral("cmbCompany"));
    if (f.code.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Item Code please"), QStringLiteral("Code"),
                                 QStringLiteral("txtCode"));
    if (f.name.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Item Name please"), QStringLiteral("Name"),
                                 QStringLiteral("txtName"));
    if (f.tp.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Trade Price please"), QStringLiteral("TP"),
                                 QStringLiteral("txtTP"));
    if (f.cost.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Cost Price please"), QStringLiteral("Cost"),
                                 QStringLiteral("txtCost"));
    if (f.packing.trimmed().isEmpty())
        f.packing = QStringLiteral("1x1");
    for (QString* zero : {&f.retail, &f.cdisc, &f.disc, &f.stax})
        if (zero->trimmed().isEmpty())
            *zero = QStringLiteral("0");
    // Prices are rewritten through money3, so retail "12.5" becomes 12.5 at three decimals.
    for (QString* price : {&f.retail, &f.tp, &f.cost, &f.stax})
        *price = money3(number(*price));
    return std::nullopt;
}

std::optional<Problem> ItemCatalogue::checkBarcode(const QString& barcode)
{
    const QString b = barcode.trimmed();
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    // Only all-digit barcodes of length 8, 12 or 13 have their check digit tested; any other
    // barcode, empty included, passes.
    const bool gtinLength = b.size() == 8 || b.size() == 12 || b.size() == 13;
    if (gtinLength && digits.match(b).hasMatch() && !gtinCheckDigitValid(b))
        return Problem::critical(QStringLiteral("The barcode %1 has a wrong check digit.").arg(b),
                                 QStringLiteral("Barcode"), QStringLiteral("txtBarcode"));
    return std::nullopt;
}

std::optional<Problem> ItemCatalogue::save(ItemFields& f)
{
    // Order matters: rights, field checks, barcode digit, and only then the locked database work.
    if (!right(Flag::RSav))
        return Problem::permissionDenied();
    if (auto p = CHK(f))
        return p;
    const QString barcode = f.barcode.trimmed();
    if (auto p = checkBarcode(barcode))
        return p;
    QString code = f.code.trimmed();
    const QString name = f.name.trimmed();
    // These values follow the column order shared by the UPDATE and the INSERT below, ahead of the
    // barcode and code; changing one list means changing the other.
    const QVariantList values = {name,
                                 f.packing.trimmed(),
                                 number(f.retail),
                                 number(f.cdisc),
                                 number(f.tp),
                                 number(f.disc),
                                 number(f.cost),
                                 number(f.stax),
                                 f.cmpSno.trimmed().toLongLong(),
                                 ListEntryId(f.company)};
    try {
        Transaction tx(m_db);
        // The lock serialises the serial read and the barcode check against other workstations'
        // saves and renumbering.
        lockCatalogue(m_db);
        bool updated = false;
        // Updates happen only when the card's code matches the loaded code; a different code typed
        // on a loaded card inserts a new item.
        const bool loaded = !m_loaded.isEmpty() && sameCode(code, m_loaded);
        // The barcode is checked under the catalogue's lock; the unique index backs it up.
        const QString stored =
            loaded ? m_db.scalar(QStringLiteral("SELECT COALESCE(Barcode, '') FROM Stock WHERE "
                                                "Code = ?"),
                                 {m_loaded})
                         .toString()
                         .trimmed()
                   : QString();
        // Any barcode change needs REDT. A new item has no stored barcode, so a new item given a
        // barcode needs it too.
        if (barcode != stored && !right(Flag::REDT))
            return Problem::permissionDenied();
        if (!barcode.isEmpty()) {
            // For an update the loaded item is excluded, and for an insert the new code is.
            const QString holder = barcodeHolder(m_db, barcode, loaded ? m_loaded : code);
            if (!holder.isEmpty())
                return barcodeTaken(barcode, holder);
        }
        // An empty barcode is stored as NULL so that items without one do not clash in the unique
        // index.
        const QVariant barcodeValue = barcode.isEmpty() ? QVariant() : QVariant(barcode);
        if (loaded) {
            QSqlQuery q = m_db.exec(QStringLiteral("UPDATE Stock SET Name = ?, Packing = ?,"
                                                   " Retail = ?, CDisc = ?, TP = ?, Disc = ?,"
                                                   " Cost = ?, Stax = ?, CmpSNO = ?, cmp = ?,"
                                                   " Barcode = ? WHERE Code = ?"),
                                    values + QVariantList{barcodeValue, m_loaded});
            // An update that touches no row, for example when the item was deleted meanwhile,
            // falls through to an insert under the loaded code.
            updated = q.numRowsAffected() > 0;
            code = m_loaded;
        }
        if (!updated) {
            // Only the code this card proposed may move on; a typed code is the user's choice.
            const bool movable = !m_proposed.isEmpty() && code == m_proposed;
            // The serial is read once; retries change only the code.
            const qint64 sno =
                m_db.scalar(QStringLiteral("SELECT COALESCE(MAX(SNO), 0) + 1 FROM Stock"))
                    .toLongLong();
            // Inserts are retried only on unique violations. Any other error, or a 1002nd failure,
            // is rethrown to the outer catch.
            for (int attempt = 0;; ++attempt) {
                Transaction step(m_db);
                try {
                    m_db.exec(QStringLiteral("INSERT INTO Stock (Name, Packing, Retail, CDisc, TP,"
                                             " Disc, Cost, Stax, CmpSNO, cmp, Code, SNO, OpQty,"
                                             " OpBonus, Bonus, Qty, MinQty, Barcode)"
                                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0,"
                                             " 0, 0, ?)"),
                              values + QVariantList{code, sno, barcodeValue});
                    step.commit();
                    break;
                } catch (const DbError& e) {
                    if (!e.isUniqueViolation() || attempt > 1000)
                        throw;
                    // A barcode clash is reported before a code clash.
                    if (!barcode.isEmpty()) {
                        const QString holder = barcodeHolder(m_db, barcode, code);
                        if (!holder.isEmpty())
                            return barcodeTaken(barcode, holder);
                    }
                    // A typed code is never changed: its clash is reported at txtCode. A proposed
                    // code moves up by one, so "108" becomes "109".
                    if (!movable)
                        return Problem::critical(
                            QStringLiteral("Item Code already exists. Enter another Item Code "
                                           "please"),
                            QStringLiteral("Code"), QStringLiteral("txtCode"));
                    code = QString::number(code.toLongLong() + 1);
                }
            }
        }
        // Quantities are recomputed for the final code, and the name and sales tax are copied to
        // StockIssued rows of that code.
        UpdateQty(m_db, code);
        m_db.exec(QStringLiteral("UPDATE StockIssued SET Name = ?, Stax = ? WHERE Code = ?"),
                  {name, number(f.stax), code});
        tx.commit();
    } catch (const DbError& e) {
        // Another workstation gave the barcode to its item in the meantime.
        if (e.isUniqueViolation() && !barcode.isEmpty()) {
            const QString holder = barcodeHolder(m_db, barcode, code);
            if (!holder.isEmpty())
                return barcodeTaken(barcode, holder);
        }
        return stockError(e);
    }
    // The card gets the trimmed barcode and the final, possibly raised, code. Remembering it makes
    // the next save update, and the proposal is spent.
    f.barcode = barcode;
    f.code = code;
    m_loaded = code;
    m_proposed.clear();
    return std::nullopt;
}

std::optional<Problem> ItemCatalogue::deleteRefusal(const QString& code) const
{
    // Needs Rdlt, and any line in the seven listed tables naming the code refuses the delete.
    if (!right(Flag::Rdlt))
        return Problem::permissionDenied();
    // Every kind of line that names an item keeps it.
    for (const char* table :
         {"Invoice", "InvoiceR", "Purchase", "PReturn", "IssueDet", "IssRetDet", "ConsumeDet"})
        if (RecordExists(m_db, QString::fromLatin1(table), QStringLiteral("Code"),
                         QStringLiteral("Code = ?"), {code.trimmed()}))
            return refusedDelete();
    return std::nullopt;
}

Problem ItemCatalogue::refusedDelete()
{
    return Problem::critical(
        QStringLiteral("Unable to delete the Item. Some records are associated with the Code"),
        QStringLiteral("Can not Delete"));
}

std::optional<Problem> ItemCatalogue::deleteItem(const QString& code)
{
    if (auto p = deleteRefusal(code))
        return p;
    try {
        Transaction tx(m_db);
        lockCatalogue(m_db);
        m_db.exec(QStringLiteral("DELETE FROM Stock WHERE Code = ?"), {code.trimmed()});
        // Renumbers serials 1..n by old serial then code, writing only the rows that change.
        // Serials 1, 2, 4 left after deleting 3 become 1, 2, 3.
        m_db.exec(QStringLiteral("UPDATE Stock SET SNO = r.rn FROM (SELECT Code,"
                                 " ROW_NUMBER() OVER (ORDER BY SNO, Code) AS rn FROM Stock) r"
                                 " WHERE r.Code = Stock.Code AND Stock.SNO <> r.rn"));
        tx.commit();
    } catch (const DbError& e) {
        // A line saved meanwhile on another workstation keeps the item.
        if (e.isForeignKeyViolation())
            return refusedDelete();
        return stockError(e);
    }
    // Deleting the loaded item forgets it, so a save that follows inserts.
    if (sameCode(code, m_loaded))
        m_loaded.clear();
    return std::nullopt;
}

ListQuery ItemCatalogue::list(const QString& nameContains, int makerId) const
{
    QStringList where;
    QVariantList params;
    // Filters combine with AND; an empty name or a maker id of 0 or below applies no filter.
    if (!nameContains.isEmpty()) {
        where.append(QStringLiteral("Name LIKE ?"));
        params.append(QStringLiteral("%") + nameContains + QStringLiteral("%"));
    }
    if (makerId > 0) {
        where.append(QStringLiteral("cmp = ?"));
        params.append(makerId);
    }
    QString sql = kListColumns;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return {sql + QStringLiteral(" ORDER BY Name"), params};
}

// The list also whitelists the column names that editCell puts into its SQL text.
QStringList ItemCatalogue::editableColumns()
{
    // Bonus packs are a stored quantity like Qty: the next recomputation would undo a typed
    // figure, so only the item's own particulars are typed here.
    return {QStringLiteral("Name"),  QStringLiteral("Retail"), QStringLiteral("Cost"),
            QStringLiteral("CDisc"), QStringLiteral("TP"),     QStringLiteral("Disc"),
            QStringLiteral("Stax"),  QStringLiteral("cmp")};
}

std::optional<Problem> ItemCatalogue::editCell(const QString& code, const QString& column,
                                               const QString& value)
{
    if (!right(Flag::REDT))
        return Problem::permissionDenied();
    const QStringList columns = editableColumns();
    const int i = columns.indexOf(column);
    if (i < 0)
        return Problem::critical(QStringLiteral("This column can not be changed."),
                                 QStringLiteral("Error"));
    // cmp is stored as an integer, Name as trimmed text that must not be empty, and every other
    // column as a number, with text that is not a number reading as 0.
    QVariant v = value.trimmed();
    if (column == QLatin1String("cmp"))
        v = value.trimmed().toLongLong();
    else if (column != QLatin1String("Name"))
        v = number(value);
    else if (value.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Item Name please"), QStringLiteral("Error"));
    try {
        Transaction tx(m_db);
        // The column name comes from the whitelist, not from the caller's text.
        m_db.exec(QStringLiteral("UPDATE Stock SET %1 = ? WHERE Code = ?").arg(columns.at(i)),
                  {v, code.trimmed()});
        // Name and Stax are mirrored into StockIssued, as save does.
        if (column == QLatin1String("Name") || column == QLatin1String("Stax"))
            m_db.exec(
                QStringLiteral("UPDATE StockIssued SET %1 = ? WHERE Code = ?").arg(columns.at(i)),
                {v, code.trimmed()});
        tx.commit();
    } catch (const DbError& e) {
        return Problem::critical(e.text(), QStringLiteral("Error"));
    }
    return std::nullopt;
}

ListQuery ItemCatalogue::minimumList(int makerId, const QString& nameContains) const
{
    // The maker filter always applies, and an empty name gives "%%", matching every non-null name.
    return {QStringLiteral("SELECT SNO, Code, Name, MinQty FROM Stock WHERE cmp = ?"
                           " AND Name LIKE ? ORDER BY SNO"),
            {makerId, QStringLiteral("%") + nameContains + QStringLiteral("%")}};
}

std::optional<Problem> ItemCatalogue::setMinimum(const QString& code, const QString& value)
{
    if (!right(Flag::REDT))
        return Problem::permissionDenied();
    try {
        // A value that is not a number reads as 0, and it runs without a transaction or lock.
        m_db.exec(QStringLiteral("UPDATE Stock SET MinQty = ? WHERE Code = ?"),
                  {value.trimmed().toLongLong(), code.trimmed()});
    } catch (const DbError& e) {
        return Problem::critical(e.text(), QStringLiteral("Error"));
    }
    return std::nullopt;
}

std::optional<Problem> ItemCatalogue::refreshQuantity(const StockProgress& progress)
{
    if (!right(Flag::REDT))
        return Problem::permissionDenied();
    try {
        StockModel(m_db).refreshStore(progress);
    } catch (const DbError& e) {
        return stockError(e);
    }
    return std::nullopt;
}

std::optional<Problem> ItemCatalogue::reportRefusal() const
{
    if (!right(Flag::RRPt))
        return Problem::permissionDenied();
    return std::nullopt;
}

ItemCatalogue::Printout ItemCatalogue::itemReport() const
{
    // The full list, with Net valued at cost.
    return {QStringLiteral("All Items"),
            {kReportColumns.arg(QStringLiteral("Cost")) + QStringLiteral(" ORDER BY Name"), {}}};
}

// The store's stock, paid and bonus packs, against the item's minimum.
const QString kAtMinimum = QStringLiteral("Qty + Bonus <= MinQty");

ItemCatalogue::Printout ItemCatalogue::minimumReport() const
{
    // Items whose paid plus bonus stock is at or below their minimum, with Net at cost.
    return {QStringLiteral("All Items , Minimum Quantity List"),
            {kReportColumns.arg(QStringLiteral("Cost")) + QStringLiteral(" WHERE ") + kAtMinimum +
                 QStringLiteral(" ORDER BY Name"),
             {}}};
}

ItemCatalogue::Printout ItemCatalogue::orderReport(const QString& makerEntry) const
{
    // RQty is the shortfall, so MinQty 20 with Qty 5 and Bonus 3 gives 12; an item exactly at its
    // minimum shows 0.
    return {QStringLiteral("Company: ") + makerEntry,
            {QStringLiteral("SELECT Code, Name, Packing, MinQty - (Qty + Bonus) AS RQty FROM Stock"
                            " WHERE ") +
                 kAtMinimum + QStringLiteral(" AND cmp = ? ORDER BY Name"),
             {ListEntryId(makerEntry)}}};
}

ItemCatalogue::Printout ItemCatalogue::reportPage(const QString& makerEntry, bool byMaker,
                                                  bool byQuantity, Comparison comparison,
                                                  const QString& number, Basis basis) const
{
    // int(basis) indexes both bases and basisTitles, so their orders must match the Basis values.
    static const QStringList bases = {QStringLiteral("Cost"), QStringLiteral("TP"),
                                      QStringLiteral("Retail")};
    static const QStringList basisTitles = {QStringLiteral(" Based on Cost Price"),
                                            QStringLiteral(" Based on Trade Price"),
                                            QStringLiteral(" Based on Retail Price")};
    // int(comparison) indexes these for every comparison except Minimum, which is handled apart.
    static const QStringList operators = {QStringLiteral(">"), QStringLiteral("<"),
                                          QStringLiteral("="), QStringLiteral("<>")};
    Printout p;
    // "1 = 1" lets each filter append with AND whether or not another came before.
    QString sql = kReportColumns.arg(bases.at(int(basis))) + QStringLiteral(" WHERE 1 = 1");
    if (byMaker) {
        p.title = QStringLiteral("Company : ") + makerEntry;
        sql += QStringLiteral(" AND cmp = ?");
        p.query.params.append(ListEntryId(makerEntry));
    }
    if (byQuantity) {
        if (comparison == Comparison::Minimum) {
            p.title += QStringLiteral(" and Qty<=Minqty");
            // This filter compares the paid Qty alone with MinQty, unlike kAtMinimum, which adds
            // Bonus.
            sql += QStringLiteral(" AND Qty <= MinQty");
        } else {
            // Text that is not a number gives 0, so "  50" with ">" adds " and Qty>50" to the
            // title and binds 50.
            const qint64 n = number.trimmed().toLongLong();
            const QString op = operators.at(int(comparison));
            p.title += QStringLiteral(" and Qty") + op + QString::number(n);
            sql += QStringLiteral(" AND Qty ") + op + QStringLiteral(" ?");
            p.query.params.append(n);
        }
    }
    // Without a maker and with Minimum at cost the title becomes " and Qty<=Minqty Based on Cost
    // Price".
    p.title += basisTitles.at(int(basis));
    p.query.sql = sql + QStringLiteral(" ORDER BY Name");
    return p;
}

qint64 ItemCatalogue::itemsAtMinimum(Database& db)
{
    // Counts only items with a positive minimum, so items left at MinQty 0 never count.
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE MinQty > 0 AND ") + kAtMinimum)
        .toLongLong();
}

} // namespace wdx
