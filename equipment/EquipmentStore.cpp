/*
 * Database side of the equipment store. EquipmentMasters keeps the section and equipment rows
 * (EQSections, EQAssets), refuses deletion while any voucher row refers to them, recomputes each
 * equipment's stored Qty from voucher totals and builds the summary reports. EquipmentVoucherDesk
 * handles one voucher kind; it takes every table and column name from equipmentVoucher(kind), so
 * one code path serves the purchase, issue, withdrawal and return tables. Store stock is purchased
 * minus issued plus returned, and section stock is issued minus returned minus withdrawn for that
 * section. A voucher is locked, rechecked, inserted and its quantities refreshed inside one
 * transaction.
 */
#include "EquipmentStore.h"

#include "ConflictRetry.h"
#include "Database.h"
#include "EquipmentQuantities.h"
#include "NumberedInsert.h"
#include "Report.h"
#include "ReportData.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "Session.h"

#include <QSqlQuery>

namespace wdx {

// Rows are picked by int(kind), so their order must match the declaration order of EqVoucher. The
// Purchase row leaves the section caption and the over-quantity message empty, because purchases
// name no section and checkLine never tests them against stock.
const EquipmentVoucherKind& equipmentVoucher(EqVoucher kind)
{
    static const EquipmentVoucherKind kinds[] = {
        {"EQPurchase", "PurchID", "PDate", "Purchase", "Equipment Purchase", "Equipment Purchase",
         "", ""},
        {"EQIssued", "IssID", "IssDate", "Issue", "Equipment Issue", "Equipment Issued",
         "To Section:", "Issued Qty exceeded the present Qty. Present Qty is : "},
        {"EQOut", "OtID", "ODate", "Withdrawal ", "Equipment Withdrawal", "Equipment Withdrawal",
         "From Section:", "Issued Qty exceeded the present Qty. Present Qty is : "},
        {"EQReturn", "RID", "RDate", "Returned", "Equipment Returned", "Equipment Returned",
         "From Section:", "Return Qty exceeded the present Qty. Present Qty is : "},
    };
    return kinds[int(kind)];
}

namespace {

// What the store holds of one equipment, computed from the vouchers.
const QString kStoreQty =
    QStringLiteral("SELECT COALESCE((SELECT SUM(Qty) FROM EQPurchase WHERE FID = ?), 0)"
                   " - COALESCE((SELECT SUM(Qty) FROM EQIssued WHERE FID = ?), 0)"
                   " + COALESCE((SELECT SUM(Qty) FROM EQReturn WHERE FID = ?), 0)");
// What a section holds of one equipment.
const QString kSectionQty =
    QStringLiteral("SELECT COALESCE((SELECT SUM(Qty) FROM EQIssued WHERE FID = ? AND ScID = ?), 0)"
                   " - COALESCE((SELECT SUM(Qty) FROM EQReturn WHERE FID = ? AND ScID = ?), 0)"
                   " - COALESCE((SELECT SUM(Qty) FROM EQOut WHERE FID = ? AND ScID = ?), 0)");

// Reads the first four columns by position and files them under FID, FAName, FDesc and Qty
// whatever the source column is called, so QEqSecSummary's NQty reaches callers as "Qty" and both
// searches return one shape.
QList<QVariantMap> rows(QSqlQuery q)
{
    QList<QVariantMap> out;
    while (q.next())
        out.append({{QStringLiteral("FID"), q.value(0)},
                    {QStringLiteral("FAName"), q.value(1)},
                    {QStringLiteral("FDesc"), q.value(2)},
                    {QStringLiteral("Qty"), q.value(3)}});
    return out;
}

// Builds a case-insensitive prefix pattern for LIKE against LOWER(FAName): "  Drill " becomes
// "drill%", which matches every name starting with "drill". Empty text gives "%", which matches
// all names.
QString namePart(const QString& text)
{
    return text.trimmed().toLower() + QLatin1Char('%');
}

} // namespace

// ---- sections and equipment ------------------------------------------------------------------

QList<QPair<int, QString>> EquipmentMasters::sections()
{
    QList<QPair<int, QString>> out;
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT ScID, SectionName FROM EQSections ORDER BY ScID"));
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

qint64 EquipmentMasters::proposedSection()
{
    return NextNumber(m_db, QStringLiteral("EQSections"), QStringLiteral("ScID"));
}

qint64 EquipmentMasters::proposedEquipment()
{
    return NextNumber(m_db, QStringLiteral("EQAssets"), QStringLiteral("FID"));
}

std::optional<Problem> EquipmentMasters::saveSection(qint64& id, const QString& name, bool loaded)
{
    // A name of only spaces counts as empty and is rejected before any transaction opens.
    if (name.trimmed().isEmpty())
        return Problem::warning(QStringLiteral("Enter Section Name Please."),
                                QStringLiteral("Name"), QStringLiteral("txtSectionName"));
    Transaction tx(m_db);
    // On insert, id is overwritten with the value insertWithNumber returns, so the caller gets
    // back the number actually stored rather than the one it proposed.
    if (loaded)
        m_db.exec(QStringLiteral("UPDATE EQSections SET SectionName = ? WHERE ScID = ?"),
                  {name.trimmed(), id});
    else
        id = insertWithNumber(m_db, id, QStringLiteral("EQSections"), QStringLiteral("ScID"),
                              [&](qint64 n) {
                                  m_db.exec(QStringLiteral("INSERT INTO EQSections (ScID,"
                                                           " SectionName) VALUES (?, ?)"),
                                            {n, name.trimmed()});
                              });
    tx.commit();
    return std::nullopt;
}

std::optional<Problem> EquipmentMasters::saveEquipment(qint64& id, const QString& name,
                                                       const QString& desc, bool loaded)
{
    if (name.trimmed().isEmpty())
        return Problem::warning(QStringLiteral("Enter Equipment Name Please."),
                                QStringLiteral("Name"), QStringLiteral("txtEquipmentName"));
    // A blank description is stored as ".." instead of an empty string.
    const QString description = desc.trimmed().isEmpty() ? QStringLiteral("..") : desc.trimmed();
    Transaction tx(m_db);
    if (loaded)
        m_db.exec(QStringLiteral("UPDATE EQAssets SET FAName = ?, FDesc = ? WHERE FID = ?"),
                  {name.trimmed(), description, id});
    else
        id = insertWithNumber(m_db, id, QStringLiteral("EQAssets"), QStringLiteral("FID"),
                              [&](qint64 n) {
                                  // New equipment starts at Qty 0; refreshQuantities and
                                  // EquipmentQty are what change it later.
                                  m_db.exec(QStringLiteral("INSERT INTO EQAssets (FID, FAName,"
                                                           " FDesc, Qty) VALUES (?, ?, ?, 0)"),
                                            {n, name.trimmed(), description});
                              });
    tx.commit();
    return std::nullopt;
}

// Checks the four voucher tables in turn and stops at the first that has a matching row. The
// column name goes into the SQL text itself, and the callers here pass only ScID or FID.
bool EquipmentMasters::used(const QString& column, qint64 id)
{
    // Returns count too: a deleted section's returns would otherwise fall to the next section
    // created under the same id.
    for (const char* table : {"EQPurchase", "EQIssued", "EQOut", "EQReturn"})
        if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                            .arg(QString::fromLatin1(table), column),
                        {id})
                .toInt() > 0)
            return true;
    return false;
}

// Besides having no voucher rows, the section must exist, so an unknown id also gives false.
bool EquipmentMasters::canDeleteSection(qint64 id)
{
    return !used(QStringLiteral("ScID"), id) &&
           m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM EQSections WHERE ScID = ?"), {id})
                   .toInt() > 0;
}

bool EquipmentMasters::canDeleteEquipment(qint64 id)
{
    return !used(QStringLiteral("FID"), id) &&
           m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM EQAssets WHERE FID = ?"), {id})
                   .toInt() > 0;
}

// Runs no check of its own; callers are expected to ask canDeleteSection first, or voucher rows
// could be left pointing at a removed section.
void EquipmentMasters::deleteSection(qint64 id)
{
    m_db.exec(QStringLiteral("DELETE FROM EQSections WHERE ScID = ?"), {id});
}

void EquipmentMasters::deleteEquipment(qint64 id)
{
    m_db.exec(QStringLiteral("DELETE FROM EQAssets WHERE FID = ?"), {id});
}

// Recomputes Qty for every equipment row at once with the same formula as kStoreQty, where
// withdrawals (EQOut) play no part. For example, 10 purchased, 4 issued and 1 returned gives 7.
void EquipmentMasters::refreshQuantities()
{
    m_db.exec(QStringLiteral(
        "UPDATE EQAssets SET Qty ="
        " COALESCE((SELECT SUM(v.Qty) FROM EQPurchase v WHERE v.FID = EQAssets.FID), 0)"
        " - COALESCE((SELECT SUM(v.Qty) FROM EQIssued v WHERE v.FID = EQAssets.FID), 0)"
        " + COALESCE((SELECT SUM(v.Qty) FROM EQReturn v WHERE v.FID = EQAssets.FID), 0)"));
}

ReportPages EquipmentMasters::equipmentsReport(const Session& session)
{
    Report report = Report::load(QStringLiteral("rptEquipments"));
    const ReportData data = ReportData::fromSql(
        m_db, QStringLiteral("SELECT FID, FAName, FDesc, QPurch, QIssued, QRet, Qty"
                             " FROM QEqSummary ORDER BY FID"));
    return PrepareReport(report, data, true, true, session);
}

ReportPages EquipmentMasters::sectionReport(const Session& session, qint64 section,
                                            const QString& name)
{
    Report report = Report::load(QStringLiteral("rptSectionEquipments"));
    // The section name appears in the report header; its rows come from QEqSecSummary filtered to
    // that ScID.
    report.setCaption(QStringLiteral("lblSection"), QStringLiteral("Section : ") + name.trimmed());
    const ReportData data = ReportData::fromSql(
        m_db,
        QStringLiteral("SELECT FID, FAName, FDesc, QIssue, QRet, Qot, NQty FROM QEqSecSummary"
                       " WHERE ScID = ? ORDER BY FID"),
        {section});
    return PrepareReport(report, data, true, true, session);
}

// ---- vouchers --------------------------------------------------------------------------------

qint64 EquipmentVoucherDesk::proposedNumber()
{
    return NextNumber(m_db, kind().table, kind().number);
}

// Text that parses as a number matches either that id or a name starting with it, so "12" finds
// FID 12 and any name beginning "12". Other text binds -1 as the id. Issue, and kinds without a
// section, search all equipment with its store Qty. The remaining kinds see only equipment listed
// for the chosen section, with that section's NQty.
QList<QVariantMap> EquipmentVoucherDesk::search(const QString& text, qint64 section)
{
    bool numeric = false;
    const qint64 id = text.trimmed().toLongLong(&numeric);
    if (!kind().hasSection() || m_kind == EqVoucher::Issue)
        return rows(m_db.exec(QStringLiteral("SELECT FID, FAName, FDesc, Qty FROM EQAssets"
                                             " WHERE FID = ? OR LOWER(FAName) LIKE ?"
                                             " ORDER BY FAName"),
                              {numeric ? id : -1, namePart(text)}));
    return rows(m_db.exec(QStringLiteral("SELECT FID, FAName, FDesc, NQty FROM QEqSecSummary"
                                         " WHERE (FID = ? OR LOWER(FAName) LIKE ?) AND ScID = ?"
                                         " ORDER BY FAName"),
                          {numeric ? id : -1, namePart(text), section}));
}

// Same split between store and section stock as search, but matches names only and never by id.
QList<QVariantMap> EquipmentVoucherDesk::searchByName(const QString& text, qint64 section)
{
    if (!kind().hasSection() || m_kind == EqVoucher::Issue)
        return rows(m_db.exec(QStringLiteral("SELECT FID, FAName, FDesc, Qty FROM EQAssets"
                                             " WHERE LOWER(FAName) LIKE ? ORDER BY FAName"),
                              {namePart(text)}));
    return rows(m_db.exec(QStringLiteral("SELECT FID, FAName, FDesc, NQty FROM QEqSecSummary"
                                         " WHERE LOWER(FAName) LIKE ? AND ScID = ?"
                                         " ORDER BY FAName"),
                          {namePart(text), section}));
}

// Issue is checked against store stock, and withdrawals and returns against what the chosen
// section holds. Each placeholder is bound by position, so the ids repeat once per subquery. For
// example, 5 issued to a section, 1 returned and 1 withdrawn leaves 3 there.
qint64 EquipmentVoucherDesk::present(qint64 fid, qint64 section)
{
    if (m_kind == EqVoucher::Issue)
        return m_db.scalar(kStoreQty, {fid, fid, fid}).toLongLong();
    return m_db.scalar(kSectionQty, {fid, section, fid, section, fid, section}).toLongLong();
}

// Runs three checks in order: duplicate item, positive quantity, then stock. When editing, the
// line with the same SNO is skipped, so saving an edited line with its own item is not called a
// duplicate. If present is 3 and qty is 4, the message is the kind's exceeded text followed by
// "3".
std::optional<Problem> EquipmentVoucherDesk::checkLine(const EquipmentLine& line,
                                                       const QList<EquipmentLine>& lines,
                                                       qint64 section, bool editing)
{
    for (const EquipmentLine& l : lines)
        if (l.fid == line.fid && !(editing && l.sno == line.sno))
            return Problem::critical(QStringLiteral("This item is already enteered."),
                                     QStringLiteral("Duplicate"), QStringLiteral("txtCode"));
    if (line.qty <= 0)
        return Problem::information(QStringLiteral("Enter quantity please."),
                                    QStringLiteral("Qty?"), QStringLiteral("txtQty"));
    if (m_kind != EqVoucher::Purchase) {
        const qint64 now = present(line.fid, section);
        if (line.qty > now)
            return Problem::information(kind().exceeded + QString::number(now),
                                        QStringLiteral("Qty?"), QStringLiteral("txtQty"));
    }
    return std::nullopt;
}

// An empty line list returns a default Saved without touching the database.
EquipmentVoucherDesk::Saved EquipmentVoucherDesk::save(const QList<EquipmentLine>& lines,
                                                       qint64 section, const QDate& date)
{
    Saved r;
    if (lines.isEmpty())
        return r;
    const EquipmentVoucherKind& k = kind();
    try {
        r = withConflictRetry(m_db, [&]() -> Saved {
            // Reset at the start of each attempt, so a retried attempt carries no number or
            // problem from an earlier one.
            r = Saved{};
            Transaction tx(m_db);
            // The equipment rows are the locks, taken in id order so two vouchers never wait on
            // each other; then every line is checked against what is present now.
            QList<qint64> ids;
            for (const EquipmentLine& l : lines)
                ids << l.fid;
            std::sort(ids.begin(), ids.end());
            // The explicit FOR NO KEY UPDATE lock is taken only on PostgreSQL; on other engines
            // the recheck below runs inside the transaction without it. The statement has one
            // placeholder per id.
            if (m_db.engine() == Engine::PostgreSQL) {
                QStringList marks;
                QVariantList params;
                for (qint64 fid : ids) {
                    marks << QStringLiteral("?");
                    params << fid;
                }
                m_db.exec(QStringLiteral("SELECT FID FROM EQAssets WHERE FID IN (%1) ORDER BY FID"
                                         " FOR NO KEY UPDATE")
                              .arg(marks.join(QStringLiteral(", "))),
                          params);
            }
            // The stock check runs again here, after the locks, so a quantity that fitted when the
            // line was entered but has since been used elsewhere is refused. Passing an empty list
            // skips the duplicate test. Returning at this point skips the commit.
            if (m_kind != EqVoucher::Purchase)
                for (const EquipmentLine& l : lines)
                    if (const auto p = checkLine(l, {}, section, false)) {
                        r.problem = *p;
                        return r;
                    }
            // Lines get SNO 1, 2, 3 and so on in list order. Kinds without a section store an
            // Int-typed null in ScID.
            r.number = insertWithNextNumber(m_db, k.table, k.number, [&](qint64 number) {
                int sno = 0;
                for (const EquipmentLine& l : lines)
                    m_db.exec(
                        QStringLiteral("INSERT INTO %1 (%2, SNO, FID, ScID, Qty, %3)"
                                       " VALUES (?, ?, ?, ?, ?, ?)")
                            .arg(k.table, k.number, k.date),
                        {number, ++sno, l.fid,
                         k.hasSection() ? QVariant(section) : QVariant(QMetaType(QMetaType::Int)),
                         l.qty, date});
            });
            // EquipmentQty is called for each equipment touched, inside the same transaction,
            // before the commit.
            for (qint64 fid : ids)
                EquipmentQty(m_db, int(fid));
            tx.commit();
            return r;
        });
    } catch (const DbError& e) {
        r = Saved{};
        r.problem = Problem::critical(e.text(), QStringLiteral("Error"));
    }
    return r;
}

std::optional<EquipmentVoucherDesk::View> EquipmentVoucherDesk::view(qint64 number)
{
    const EquipmentVoucherKind& k = kind();
    // The LEFT JOIN keeps lines whose ScID is null, such as purchases, with an empty section name.
    // The inner JOIN on EQAssets drops any line whose equipment row is gone.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT v.SNO, v.FID, a.FAName, v.Qty, v.%2,"
                                           " s.SectionName FROM %1 v"
                                           " JOIN EQAssets a ON a.FID = v.FID"
                                           " LEFT JOIN EQSections s ON s.ScID = v.ScID"
                                           " WHERE v.%3 = ? ORDER BY v.SNO")
                                .arg(k.table, k.date, k.number),
                            {number});
    View v;
    v.number = number;
    while (q.next()) {
        v.lines.append({q.value(0).toInt(), q.value(1).toLongLong(), q.value(2).toString(),
                        q.value(3).toLongLong()});
        // Every line of a voucher shares its date and section, so the values from the last row
        // read stand for the whole voucher.
        v.date = q.value(4).toDate();
        v.sectionName = q.value(5).toString();
    }
    // A number with no surviving lines is reported as no voucher at all.
    if (v.lines.isEmpty())
        return std::nullopt;
    return v;
}

qint64 EquipmentVoucherDesk::last()
{
    // Gives 0 when the voucher table is empty.
    return m_db
        .scalar(
            QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(kind().number, kind().table))
        .toLongLong();
}

qint64 EquipmentVoucherDesk::neighbour(qint64 number, int step)
{
    return NeighbourNumber(m_db, kind().table, kind().number, number, step);
}

// Each filter appends an " AND ..." clause to "WHERE 1 = 1", and params must be filled in the same
// order as the placeholders: dates, then item, then section. With a date range and item 7 on
// purchases, where becomes " AND v.PDate >= ? AND v.PDate <= ? AND v.FID = ?" and params is from,
// to, 7. A negative section means all sections, and the section filter applies only to kinds that
// have one.
ReportPages EquipmentVoucherDesk::report(const Session& session, const EquipmentReportFilter& f)
{
    const EquipmentVoucherKind& k = kind();
    QString where;
    QVariantList params;
    QString datePart, itemPart;
    if (f.useDate) {
        where += QStringLiteral(" AND v.%1 >= ? AND v.%1 <= ?").arg(k.date);
        params << f.from << f.to;
        datePart = QStringLiteral("From : %1  To : %2")
                       .arg(f.from.toString(QStringLiteral("dd-MMM-yyyy")),
                            f.to.toString(QStringLiteral("dd-MMM-yyyy")));
    }
    if (f.item > 0) {
        where += QStringLiteral(" AND v.FID = ?");
        params << f.item;
        itemPart = QStringLiteral(" Item Name : ") + f.itemName;
    }
    if (k.hasSection() && f.section >= 0) {
        where += QStringLiteral(" AND v.ScID = ?");
        params << f.section;
    }
    // Columns in the order the report prints them.
    const QString sql =
        k.hasSection()
            ? QStringLiteral("SELECT v.%2 AS VDate, v.%1 AS VID, a.FAName, v.Qty, v.SNO, v.FID,"
                             " s.SectionName FROM %3 v JOIN EQAssets a ON a.FID = v.FID"
                             " JOIN EQSections s ON s.ScID = v.ScID WHERE 1 = 1%4"
                             " ORDER BY v.%2, v.%1, v.SNO")
                  .arg(k.number, k.date, k.table, where)
            : QStringLiteral("SELECT v.%2 AS VDate, v.%1 AS VID, a.FAName, v.Qty, v.SNO, v.FID"
                             " FROM %3 v JOIN EQAssets a ON a.FID = v.FID WHERE 1 = 1%4"
                             " ORDER BY v.%2, v.%1, v.SNO")
                  .arg(k.number, k.date, k.table, where);
    // Kinds with a section use the transactions layout, which has a SectionName column from the
    // inner join on EQSections; purchases use their own layout.
    Report report = Report::load(k.hasSection() ? QStringLiteral("rptEqTransactions")
                                                : QStringLiteral("rptEqPurchase"));
    report.setCaption(QStringLiteral("Label1"), k.reportTitle);
    // Parts that were not filtered are left empty, so the criteria line can be blank or show only
    // one of them.
    report.setCaption(QStringLiteral("lblCriteria"), datePart + QStringLiteral("     ") + itemPart);
    return PrepareReport(report, ReportData::fromSql(m_db, sql, params), true, true, session);
}

} // namespace wdx
