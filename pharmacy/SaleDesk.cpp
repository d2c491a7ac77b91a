/*
 * Checks and saves sale and sale-return bills against point 1 (ISSID = 1 / IssID = 1), keeping the
 * entered lines in a working copy, TempInv or TempInvR, until the bill is saved. A screen calls
 * pointItem and proposedBatch to fill a line, then putLine or scanLine to check it through
 * checkLine and store it in that copy. save writes the header, the lines, the stock movement and
 * the ledger rows in one transaction. Amounts go through Money, so line nets, profits and totals
 * are worked out the same way at entry and at save. save repeats every check inside the
 * transaction against current stock, and a shortage found while settling stock leaves nothing
 * committed and is reported with what the batch then holds.
 */
#include "SaleDesk.h"

#include "Clock.h"
#include "ConflictRetry.h"
#include "Database.h"
#include "Dialect.h"
#include "Format.h"
#include "Ledger.h"
#include "Money.h"
#include "Routines.h"
#include "Session.h"
#include "StockLookups.h"
#include "StockModel.h"

#include <QLocale>
#include <QSqlQuery>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace wdx {

namespace {

// The working-copy columns. toWorking fills every key but PID, which putLine and
// loadInvoiceForReturn write as the header.
const QStringList kSaleColumns{
    QStringLiteral("code"),   QStringLiteral("Name"), QStringLiteral("Batch"),
    QStringLiteral("STP"),    QStringLiteral("TP"),   QStringLiteral("Qty"),
    QStringLiteral("Units"),  QStringLiteral("Pack"), QStringLiteral("Disc"),
    QStringLiteral("Stax"),   QStringLiteral("Net"),  QStringLiteral("Cost"),
    QStringLiteral("Profit"), QStringLiteral("PID")};

// The rights section of the stock screens.
constexpr int kStockRights = 7;

// The Problem names txtCode as its field.
Problem noItem(const QString& code)
{
    return Problem::critical(QStringLiteral("Item with code : %1 does not exist").arg(code),
                             QStringLiteral("No Item found"), QStringLiteral("txtCode"));
}

Problem noBatch()
{
    return Problem::critical(
        QStringLiteral("Item with given batch does not exit is record. Please correct Batch."),
        QStringLiteral("Batch ??"), QStringLiteral("txtBatch"));
}

// A Question-icon Problem handed to the SaleQuestion callback; the callback's answer decides
// whether putLine goes on.
Problem question(const QString& text, const QString& title)
{
    return {text, title, Problem::Icon::Question, {}};
}

// Codes and batches compare trimmed and case-insensitive, so "ab1 " matches "AB1".
bool same(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Locks the point-1 rows of the item and batch of every line, in key order, so that two
// counters selling the same batches wait for each other instead of crossing. SQLite's writing
// transaction already excludes every other writer.
void lockPointRows(Database& db, const QList<SaleLine>& lines)
{
    // With no lines, the OR lists below would be empty and the SQL would read "AND ()", so the
    // method returns first.
    if (db.engine() != Engine::PostgreSQL || lines.isEmpty())
        return;
    QStringList items, batches;
    QVariantList itemParams, batchParams;
    // Builds one OR term per line, with its parameters in the same order as the ? marks.
    for (const SaleLine& l : lines) {
        items << QStringLiteral("Code = ?");
        itemParams << l.code.trimmed();
        batches << QStringLiteral("(Code = ? AND Batch = ?)");
        batchParams << l.code.trimmed() << l.batch.trimmed();
    }
    // FOR NO KEY UPDATE holds the selected rows until the transaction ends, so another sale of the
    // same rows waits at this statement.
    db.exec(QStringLiteral("SELECT 1 FROM StockIssued WHERE ISSID = 1 AND (%1)"
                           " ORDER BY Code, ISSID FOR NO KEY UPDATE")
                .arg(items.join(QStringLiteral(" OR "))),
            itemParams);
    db.exec(QStringLiteral("SELECT 1 FROM BatchExpIssued WHERE IssID = 1 AND (%1)"
                           " ORDER BY Code, Batch, IssID FOR NO KEY UPDATE")
                .arg(batches.join(QStringLiteral(" OR "))),
            batchParams);
}

// The point-1 pack of an item, 0 when the point does not keep it.
int pointPack(Database& db, const QString& code)
{
    // Pack doubles as an existence check: checkLine and save treat 0 as "no such item at the
    // point", and a null Pack also reads as 0.
    return db
        .scalar(QStringLiteral("SELECT Pack FROM StockIssued WHERE Code = ? AND ISSID = 1"), {code})
        .toInt();
}

// Matches code and batch exactly as passed in.
bool pointBatchExists(Database& db, const QString& code, const QString& batch)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM BatchExpIssued"
                                    " WHERE Code = ? AND Batch = ? AND IssID = 1"),
                     {code, batch})
               .toInt() > 0;
}

} // namespace

QString lastRegistration(Database& db, qint64 patient)
{
    // LastValue answers 0 for a patient never registered: no number then.
    const QVariant v = LastValue(db, QStringLiteral("PHistory"), QStringLiteral("PRNO"),
                                 QStringLiteral("PID = ?"), QStringLiteral("SNO"), {patient});
    // Trimming first means a padded "0" also counts as no registration, for example " 0 " gives an
    // empty number.
    const QString text = v.toString().trimmed();
    return text == QLatin1String("0") ? QString() : text;
}

// A line discount outside 0-100 %, or a negative price or tax, is refused at entry and again
// in the save.
std::optional<Problem> linePriceRefusal(const SaleLine& l)
{
    // isfinite comes first because NaN fails every comparison and would otherwise pass both range
    // tests.
    if (!std::isfinite(l.disc) || l.disc < 0 || l.disc > 100)
        return Problem::critical(QStringLiteral("Discount should be from 0 to 100 %."),
                                 QStringLiteral("Discount"), QStringLiteral("txtDisc"));
    // Sale price, tax, cost and TP must all be finite and not negative.
    if (!std::isfinite(l.stp) || !std::isfinite(l.stax) || !std::isfinite(l.cost) ||
        !std::isfinite(l.tp) || l.stp < 0 || l.stax < 0 || l.cost < 0 || l.tp < 0)
        return Problem::critical(QStringLiteral("Price and tax cannot be less than 0."),
                                 QStringLiteral("Price"), QStringLiteral("txtSTP"));
    return std::nullopt;
}

// Splits a unit count into packs and loose units: 25 units with pack 10 reads Qty 2 and Units 5. A
// pack below 1 counts as 1 and negative units as 0, so the division is defined and no negative
// counts are shown.
Problem saleLessQty(qint64 units, int pack)
{
    const qint64 p = std::max(1, pack);
    const qint64 u = std::max<qint64>(0, units);
    return Problem::critical(QStringLiteral("The given Batch of item has Qty : %1 and Units : %2. "
                                            "Please re-verify and try again.")
                                 .arg(u / p)
                                 .arg(u % p),
                             QStringLiteral("Less Qty"), QStringLiteral("txtQty"));
}

// ---- lines and totals ---------------------------------------------------------------------

double SaleLine::packs() const
{
    // Qty 2 and Units 5 at pack 10 gives 2.5 packs.
    return double(qty) + double(units) / double(std::max(1, pack));
}

Money SaleLine::netAmount() const
{
    // The discount applies only to the sale price, and the tax is added after it: sale price 100,
    // discount 10 % and tax 5 give 95 per pack, which timesPacks scales by qty plus units over
    // pack.
    const Money each = Money::fromDouble(stp).lessPercent(Money::percentHundredths(disc)) +
                       Money::fromDouble(stax);
    return each.timesPacks(qty, units, pack);
}

Money SaleLine::profitAmount() const
{
    // Profit per pack is the discounted sale price less cost, with tax left out.
    const Money each = Money::fromDouble(stp).lessPercent(Money::percentHundredths(disc)) -
                       Money::fromDouble(cost);
    return each.timesPacks(qty, units, pack);
}

QVariantMap SaleLine::toWorking() const
{
    // Net and Profit are stored for display only; fromWorking does not read them back, so they are
    // always recomputed from the fields.
    return {{QStringLiteral("code"), code},      {QStringLiteral("Name"), name},
            {QStringLiteral("Batch"), batch},    {QStringLiteral("STP"), stp},
            {QStringLiteral("TP"), tp},          {QStringLiteral("Qty"), qty},
            {QStringLiteral("Units"), units},    {QStringLiteral("Pack"), pack},
            {QStringLiteral("Disc"), disc},      {QStringLiteral("Stax"), stax},
            {QStringLiteral("Net"), net()},      {QStringLiteral("Cost"), cost},
            {QStringLiteral("Profit"), profit()}};
}

SaleLine SaleLine::fromWorking(const QVariantMap& r)
{
    SaleLine l;
    l.sno = r.value(QStringLiteral("sno")).toInt();
    l.code = r.value(QStringLiteral("code")).toString();
    l.name = r.value(QStringLiteral("Name")).toString();
    l.batch = r.value(QStringLiteral("Batch")).toString();
    l.stp = r.value(QStringLiteral("STP")).toDouble();
    l.tp = r.value(QStringLiteral("TP")).toDouble();
    l.qty = r.value(QStringLiteral("Qty")).toInt();
    l.units = r.value(QStringLiteral("Units")).toInt();
    // Pack is forced to at least 1 so packs() and the unit arithmetic never divide by zero.
    l.pack = std::max(1, r.value(QStringLiteral("Pack")).toInt());
    l.disc = r.value(QStringLiteral("Disc")).toDouble();
    l.stax = r.value(QStringLiteral("Stax")).toDouble();
    l.cost = r.value(QStringLiteral("Cost")).toDouble();
    return l;
}

// Line nets and profits are summed unrounded, then the sum is rounded to a whole total. discType 2
// is a percent, and any other value is an amount. A total of 1000 with 5 % gives a discount of 50
// and a net of 950, rounded whole; an amount of 30.50 gives a net of 969.50, which is not rounded.
SaleTotals SaleTotals::of(const SaleBill& bill)
{
    SaleTotals t;
    Money sum, profit;
    for (const SaleLine& l : bill.lines) {
        sum += l.netAmount();
        profit += l.profitAmount();
    }
    t.profit = profit.toDb();
    const Money total = sum.whole();
    t.total = total.cents() / 100;
    Money net;
    if (bill.discType == 2) {
        const qint64 rate = Money::percentHundredths(bill.disc);
        t.discAmount = total.percent(rate).toDb();
        net = total.lessPercent(rate).whole();
    } else {
        const Money disc = Money::fromDouble(bill.disc);
        t.discAmount = disc.toDb();
        net = total - disc;
    }
    t.net = net.toDb();
    const Money received = Money::fromDouble(bill.received);
    // Change is worked out only when both the received amount and the net are positive. It is
    // received less net, rounded whole, and is negative when less was received than the net.
    if (received > Money() && net > Money())
        t.returned = (received - net).whole().cents() / 100;
    return t;
}

// ---- the desk -----------------------------------------------------------------------------

SaleDesk::SaleDesk(Database& db, const Session& session, SaleKind kind)
    : m_db(db), m_session(session), m_kind(kind),
      m_working(db, session,
                kind == SaleKind::Sale ? QStringLiteral("TempInv") : QStringLiteral("TempInvR"),
                kSaleColumns)
{}

// No point-1 stock row means no item. Once a batch is proposed, the sale price is replaced by that
// batch's retail price from BatchExpiry.
std::optional<SaleLine> SaleDesk::pointItem(const QString& code)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT Code, Name, Retail, TP, Cost, Stax, Pack"
                                           " FROM StockIssued WHERE Code = ? AND ISSID = 1"),
                            {code.trimmed()});
    if (!q.next())
        return std::nullopt;
    SaleLine l;
    l.code = q.value(0).toString();
    l.name = q.value(1).toString();
    l.stp = q.value(2).toDouble();
    l.tp = q.value(3).toDouble();
    l.cost = q.value(4).toDouble();
    l.stax = q.value(5).toDouble();
    l.pack = std::max(1, q.value(6).toInt());
    l.batch = proposedBatch(l.code);
    if (!l.batch.isEmpty())
        l.stp = batchRetail(l.code, l.batch);
    return l;
}

// A batch's total units are Qty × pack + Units, with pack 1 when the point has no stock row. A
// batch is expired only when its expiry parses and lies before today.
QList<PointBatch> SaleDesk::pointBatches(const QString& code)
{
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT b.Batch, b.Qty, b.Units, b.Qty * COALESCE(s.Pack, 1) + b.Units,"
                       " e.ExpDate, b.SNO FROM BatchExpIssued b"
                       " LEFT JOIN StockIssued s ON s.Code = b.Code AND s.ISSID = b.IssID"
                       " LEFT JOIN BatchExpiry e ON e.Code = b.Code AND e.Batch = b.Batch"
                       " WHERE b.Code = ? AND b.IssID = 1"),
        {code.trimmed()});
    const QDate today = Clock::today();
    QList<PointBatch> out;
    while (q.next()) {
        PointBatch b;
        b.batch = q.value(0).toString();
        b.qty = q.value(1).toLongLong();
        b.units = q.value(2).toLongLong();
        b.totalUnits = q.value(3).toLongLong();
        b.expiryText = q.value(4).toString();
        b.expiry = expiryDate(b.expiryText);
        b.expired = b.expiry.isValid() && b.expiry < today;
        b.sno = q.value(5).toInt();
        out.append(b);
    }
    // Dated batches come first, earlier expiry first, with ties broken by SNO; batches with no
    // valid expiry go last. Expiries next month, next year and none sort in that order.
    std::stable_sort(out.begin(), out.end(), [](const PointBatch& a, const PointBatch& b) {
        if (a.expiry.isValid() != b.expiry.isValid())
            return a.expiry.isValid();
        if (a.expiry != b.expiry)
            return a.expiry < b.expiry;
        return a.sno < b.sno;
    });
    return out;
}

QString SaleDesk::proposedBatch(const QString& code)
{
    const QList<PointBatch> batches = pointBatches(code);
    // A return ignores expiry and takes the lowest SNO that still holds units.
    if (m_kind == SaleKind::Return) {
        // The first batch with stock in batch order.
        const PointBatch* first = nullptr;
        for (const PointBatch& b : batches)
            if (b.totalUnits > 0 && (!first || b.sno < first->sno))
                first = &b;
        return first ? first->batch : QString();
    }
    // The earliest expiry that has not passed; among equal expiries the batch holding most.
    const PointBatch* best = nullptr;
    for (const PointBatch& b : batches) {
        if (b.totalUnits <= 0 || b.expired)
            continue;
        if (!best || (b.expiry == best->expiry && b.totalUnits > best->totalUnits))
            best = &b;
    }
    return best ? best->batch : QString();
}

double SaleDesk::batchRetail(const QString& code, const QString& batch)
{
    return m_db
        .scalar(QStringLiteral("SELECT Retail FROM BatchExpiry WHERE Code = ? AND Batch = ?"),
                {code.trimmed(), batch.trimmed()})
        .toDouble();
}

std::optional<Problem> SaleDesk::checkStock(const SaleLine& line, qint64 fromInvoice)
{
    // A return needs the batch to exist at the point. The cap is then measured against the given
    // invoice, or against all sales when no invoice is given.
    if (m_kind == SaleKind::Return) {
        if (!pointBatchExists(m_db, line.code, line.batch))
            return noBatch();
        if (fromInvoice > 0)
            return checkReturnCap(line, fromInvoice, 0);
        return checkTypedReturnCap(line);
    }
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT Qty, Units FROM BatchExpIssued"
                                           " WHERE Code = ? AND Batch = ? AND IssID = 1"),
                            {line.code.trimmed(), line.batch.trimmed()});
    // When no batch row exists, next() fails and isValid() is false, so both counts read 0 and any
    // positive quantity is refused.
    const qint64 b = q.next() ? q.value(0).toLongLong() : 0;
    const qint64 u = q.isValid() ? q.value(1).toLongLong() : 0;
    // Batch stock is converted with the line's pack: 3 packs and 4 units at pack 10 hold 34 units,
    // so a line of 3 packs and 5 units (35) is refused.
    if (line.totalUnits() > u + b * line.pack)
        return Problem::critical(QStringLiteral("The given Batch of item has Qty : %1 and Units : "
                                                "%2. Please re-verify and try again.")
                                     .arg(b)
                                     .arg(u),
                                 QStringLiteral("Less Qty"), QStringLiteral("txtQty"));
    return std::nullopt;
}

// Return units are capped at what this invoice sold of the batch, less the units that other
// returns against the invoice have brought back; returns numbered returnNumber are left out of
// that count. Sold 20 and already returned 8 leaves 12, so 15 is refused, shown as Qty 1 Units 2
// at pack 10.
std::optional<Problem> SaleDesk::checkReturnCap(const SaleLine& line, qint64 invoice,
                                                qint64 returnNumber)
{
    QSqlQuery sold =
        m_db.exec(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(Qty * COALESCE(Pack, 1)"
                                 " + Units), 0) FROM Invoice"
                                 " WHERE InvNo = ? AND Code = ? AND Batch = ?"),
                  {invoice, line.code.trimmed(), line.batch.trimmed()});
    sold.next();
    // A COUNT of 0 means the batch never appeared on the invoice, which gets its own message
    // rather than a zero cap.
    if (sold.value(0).toInt() == 0)
        return Problem::critical(
            QStringLiteral("This Item with this batch is not on Invoice # %1.").arg(invoice),
            QStringLiteral("Batch ??"), QStringLiteral("txtBatch"));
    const qint64 soldUnits = sold.value(1).toLongLong();
    const qint64 returned =
        m_db.scalar(QStringLiteral("SELECT COALESCE(SUM(r.Qty * COALESCE(r.Pack, 1) + r.Units), 0)"
                                   " FROM InvoiceR r JOIN InvR h ON h.InvNo = r.InvNo"
                                   " WHERE h.SaleInvNo = ? AND h.InvNo <> ?"
                                   " AND r.Code = ? AND r.Batch = ?"),
                    {invoice, returnNumber, line.code.trimmed(), line.batch.trimmed()})
            .toLongLong();
    const qint64 left = soldUnits - returned;
    if (line.totalUnits() > left)
        return saleLessQty(left, line.pack);
    return std::nullopt;
}

std::optional<Problem> SaleDesk::checkTypedReturnCap(const SaleLine& line)
{
    // Never more back than was ever sold of the batch, less what already came back.
    const QVariantList key{line.code.trimmed(), line.batch.trimmed()};
    const qint64 sold =
        m_db.scalar(QStringLiteral("SELECT COALESCE(SUM(Qty * COALESCE(Pack, 1) + Units), 0)"
                                   " FROM Invoice WHERE Code = ? AND Batch = ?"),
                    key)
            .toLongLong();
    const qint64 returned =
        m_db.scalar(QStringLiteral("SELECT COALESCE(SUM(Qty * COALESCE(Pack, 1) + Units), 0)"
                                   " FROM InvoiceR WHERE Code = ? AND Batch = ?"),
                    key)
            .toLongLong();
    // Sold 40 units in all and 40 already returned leaves 0, so any quantity is refused.
    if (line.totalUnits() > sold - returned)
        return saleLessQty(sold - returned, line.pack);
    return std::nullopt;
}

Money SaleDesk::returnDiscount(const SaleBill& bill)
{
    // The invoice's discount is what it took off its total; a return gets the share of its own
    // total, and the return that brings back the rest of the invoice gets what is left of it.
    QSqlQuery h = m_db.exec(QStringLiteral("SELECT Total, Net FROM InvM WHERE InvNo = ?"),
                            {bill.fromInvoice});
    // With no invoice header, no discount on it, or a zero total, the return gets no discount.
    if (!h.next())
        return {};
    const Money invoiceTotal = Money::fromDb(h.value(0));
    const Money taken = invoiceTotal - Money::fromDb(h.value(1));
    if (taken <= Money() || invoiceTotal <= Money())
        return {};
    // The discount already given to earlier returns is summed as whole cents through the dialect,
    // so the sum is an integer on every engine.
    const Money given = Money::fromCents(
        m_db.scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM InvR WHERE SaleInvNo = ?")
                        .arg(m_db.dialect().cents(QStringLiteral("COALESCE(DiscAmount, 0)"))),
                    {bill.fromInvoice})
            .toLongLong());
    Money sum;
    qint64 units = 0;
    for (const SaleLine& l : bill.lines) {
        sum += l.netAmount();
        units += l.totalUnits();
    }
    const qint64 sold = m_db.scalar(QStringLiteral("SELECT COALESCE(SUM(Qty * COALESCE(Pack, 1) +"
                                                   " Units), 0) FROM Invoice WHERE InvNo = ?"),
                                    {bill.fromInvoice})
                            .toLongLong();
    const qint64 back = m_db.scalar(QStringLiteral("SELECT COALESCE(SUM(r.Qty * COALESCE(r.Pack,"
                                                   " 1) + r.Units), 0) FROM InvoiceR r JOIN InvR"
                                                   " h ON h.InvNo = r.InvNo WHERE h.SaleInvNo = ?"),
                                    {bill.fromInvoice})
                            .toLongLong();
    // Example: an invoice with total 1000 and net 950 took 50; earlier returns were given 10, so
    // 40 is left. A return that brings back everything still unreturned, with a total of 300, gets
    // min(40, 300) = 40. Any other return gets at most its prorated share of the 50.
    const Money left = max(Money(), taken - given);
    if (back + units >= sold)
        return min(left, sum.whole());
    return min(left, taken.proRata(sum.whole(), invoiceTotal));
}

// Checks run in order and the first failure is returned. The duplicate test skips the line's own
// sno, so writing back an edited line does not match itself. The zero-quantity test comes after
// the stock check, so a batch that is not there is reported before an empty quantity.
std::optional<Problem> SaleDesk::checkLine(const SaleLine& line, const QList<SaleLine>& others,
                                           qint64 fromInvoice)
{
    if (pointPack(m_db, line.code) == 0)
        return noItem(line.code);
    if (line.batch.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Item Batch Please."),
                                 QStringLiteral("Batch"), QStringLiteral("txtBatch"));
    for (const SaleLine& o : others)
        if (o.sno != line.sno && same(o.code, line.code) && same(o.batch, line.batch))
            return Problem::critical(
                QStringLiteral("This Item with this batch is already entered."),
                QStringLiteral("Double"), QStringLiteral("txtBatch"));
    if (line.units < 0 || line.qty < 0)
        return Problem::critical(QStringLiteral("Enter Quantity please."),
                                 QStringLiteral("Quantity"), QStringLiteral("txtQty"));
    if (auto p = linePriceRefusal(line))
        return p;
    // Loose units must stay below a pack: at pack 10, 10 units are refused because they make a
    // whole pack.
    if (line.units > 0 && line.units >= line.pack)
        return Problem::critical(
            QStringLiteral("Loose units should be less than packing of %1").arg(line.pack),
            QStringLiteral("Units??"), QStringLiteral("txtUnits"));
    if (auto p = checkStock(line, fromInvoice))
        return p;
    if (line.qty == 0 && line.units == 0)
        return Problem::critical(QStringLiteral("Enter Quantity please."),
                                 QStringLiteral("Quantity"), QStringLiteral("txtQty"));
    return std::nullopt;
}

std::optional<Problem> SaleDesk::putLine(const SaleLine& line, const QList<SaleLine>& others,
                                         qint64 patient, const SaleQuestion& ask,
                                         qint64 fromInvoice)
{
    // Without an ask callback, both the expired question and the loss question count as No. A
    // refusal returns an empty Problem that only names the field.
    if (auto p = checkLine(line, others, fromInvoice))
        return p;
    // A batch past its expiry is sold only when the counter confirms it.
    for (const PointBatch& b : pointBatches(line.code))
        if (same(b.batch, line.batch) && b.expired &&
            !(ask && ask(question(QStringLiteral("This batch has expired on %1. "
                                                 "Do you want to continue?")
                                      .arg(b.expiryText.trimmed()),
                                  QStringLiteral("Expired")))))
            return Problem{{}, {}, Problem::Icon::Information, QStringLiteral("txtBatch")};
    // A zero profit also counts as a loss and needs confirmation.
    if (line.profit() <= 0 &&
        !(ask && ask(question(QStringLiteral("There is loss of Rs: %1. Do you want to continue?")
                                  .arg(formatAmount(line.profit(), 2)),
                              QStringLiteral("Loss")))))
        return Problem{{}, {}, Problem::Icon::Information, QStringLiteral("txtDisc")};
    // The first line of a new bill empties the working copy, so lines left from an earlier bill do
    // not mix in.
    if (others.isEmpty() && line.sno <= 1)
        m_working.clear();
    QVariantMap row = line.toWorking();
    m_working.put(line.sno, row);
    // The patient is written as the header with every line, so restore always finds the one in use
    // now.
    m_working.setHeader({{QStringLiteral("PID"), patient}});
    return std::nullopt;
}

std::optional<Problem> SaleDesk::scanLine(const QString& barcode, const QList<SaleLine>& lines,
                                          qint64 patient, const SaleQuestion& ask, int* sno)
{
    const QString code = stocklookup::itemCodeByBarcode(m_db, barcode);
    if (code.isEmpty())
        return Problem::critical(stocklookup::unknownBarcodeText(barcode),
                                 QStringLiteral("Barcode"));
    const std::optional<SaleLine> item = pointItem(code);
    // An item the point does not stock is reported as an empty batch, Qty 0 Units 0.
    if (!item)
        return saleLessQty(0, 1);
    const QList<PointBatch> batches = pointBatches(code);
    // Takes the first batch in pointBatches order that is in stock and not expired, which is the
    // earliest dated one.
    const auto batch = std::find_if(batches.cbegin(), batches.cend(), [](const PointBatch& b) {
        return b.totalUnits > 0 && !b.expired;
    });
    if (batch == batches.cend())
        return saleLessQty(0, item->pack);
    SaleLine line;
    QList<SaleLine> others;
    bool found = false;
    // A line with the same code and batch is taken out of others, so the checks treat it as the
    // line being changed and not as a duplicate.
    for (const SaleLine& l : lines) {
        if (!found && same(l.code, code) && same(l.batch, batch->batch)) {
            line = l;
            found = true;
        } else {
            others.append(l);
        }
    }
    // A repeated scan adds one pack to the existing line. A first scan starts a new line numbered
    // one past the current count, with one pack and no discount, and uses the batch's retail price
    // only when it is above 0.
    if (found) {
        line.qty += 1;
    } else {
        line = *item;
        line.batch = batch->batch;
        const double retail = batchRetail(code, batch->batch);
        if (retail > 0)
            line.stp = retail;
        line.qty = 1;
        line.units = 0;
        line.disc = 0;
        line.sno = int(lines.size()) + 1;
    }
    if (auto p = putLine(line, others, patient, ask))
        return p;
    if (sno)
        *sno = line.sno;
    return std::nullopt;
}

SaleBill SaleDesk::restore() const
{
    SaleBill bill;
    // Each row carries PID, so the patient ends up as the last row's value. Discount, payment and
    // time keep the SaleBill defaults.
    for (const QVariantMap& row : m_working.lines()) {
        bill.patient = row.value(QStringLiteral("PID")).toLongLong();
        bill.lines.append(SaleLine::fromWorking(row));
    }
    return bill;
}

std::optional<Problem> SaleDesk::loadInvoiceForReturn(qint64 invoice, SaleBill& bill)
{
    QSqlQuery h = m_db.exec(QStringLiteral("SELECT PID, DiscType, Disc FROM InvM WHERE InvNo = ?"),
                            {invoice});
    // A missing invoice returns before the caller's bill is reset, so the bill is left untouched.
    if (!h.next())
        return Problem::critical(QStringLiteral("Record does not exist"),
                                 QStringLiteral("Record?"));
    bill = SaleBill{};
    bill.patient = h.value(0).toLongLong();
    // A stored type of 1 keeps the amount discount; any other value is treated as a percent.
    bill.discType = h.value(1).toInt() == 1 ? 1 : 2;
    bill.disc = h.value(2).toDouble();
    bill.fromInvoice = invoice;
    // Lines use the point's current pack, falling back to the invoice's own pack and then to 1.
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT i.sno, i.Code, i.name, i.Batch, i.STP, i.Qty, i.Units,"
                       " COALESCE(s.Pack, i.Pack, 1), i.Disc, i.Stax, i.Cost, i.TP"
                       " FROM Invoice i LEFT JOIN StockIssued s ON s.Code = i.Code AND s.ISSID = 1"
                       " WHERE i.InvNo = ? ORDER BY i.sno"),
        {invoice});
    while (q.next()) {
        SaleLine l;
        l.sno = q.value(0).toInt();
        l.code = q.value(1).toString();
        l.name = q.value(2).toString();
        l.batch = q.value(3).toString();
        l.stp = q.value(4).toDouble();
        l.qty = q.value(5).toInt();
        l.units = q.value(6).toInt();
        l.pack = std::max(1, q.value(7).toInt());
        l.disc = q.value(8).toDouble();
        l.stax = q.value(9).toDouble();
        l.cost = q.value(10).toDouble();
        l.tp = q.value(11).toDouble();
        bill.lines.append(l);
    }
    // The working copy is replaced in one transaction, so a failure part-way leaves the previous
    // copy.
    Transaction tx(m_db);
    m_working.clear();
    for (const SaleLine& l : bill.lines)
        m_working.put(l.sno, l.toWorking());
    m_working.setHeader({{QStringLiteral("PID"), bill.patient}});
    tx.commit();
    return std::nullopt;
}

std::optional<Problem> SaleDesk::checkDiscount(const SaleBill& bill)
{
    // The lines first: the totals below are worked out only from sound prices.
    for (const SaleLine& l : bill.lines)
        if (auto p = linePriceRefusal(l))
            return p;
    // A non-finite discount or received amount would make the totals meaningless, so it is refused
    // with the discount message.
    if (!std::isfinite(bill.disc) || !std::isfinite(bill.received))
        return Problem::critical(
            QStringLiteral("Discount can not be more than the Total. Please correct Discount."),
            QStringLiteral("Discount"), QStringLiteral("txtDisc2"));
    const SaleTotals t = SaleTotals::of(bill);
    // A percent above 100, an amount above the whole total, or a negative net is refused: a total
    // of 500 with an amount discount of 600 fails.
    const bool over = bill.disc < 0 || (bill.discType == 2 && bill.disc > 100) ||
                      (bill.discType != 2 && bill.disc > double(t.total)) || t.net < 0;
    if (over)
        return Problem::critical(
            QStringLiteral("Discount can not be more than the Total. Please correct Discount."),
            QStringLiteral("Discount"), QStringLiteral("txtDisc2"));
    return std::nullopt;
}

std::optional<Problem> SaleDesk::checkPatient(qint64 patient)
{
    // 0 means no patient was entered.
    if (patient == 0)
        return Problem::critical(QStringLiteral("Enter Patients Code Please"),
                                 QStringLiteral("Patients"), QStringLiteral("txtPID"));
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Patients WHERE PID = ?"), {patient})
            .toInt() == 0)
        return Problem::critical(
            QStringLiteral(" Patients with code %1 does not exist.").arg(patient),
            QStringLiteral("Patients"), QStringLiteral("txtPID"));
    return std::nullopt;
}

double SaleDesk::dayProfit(const QDate& day)
{
    // The day's profit is summed from SaleAndReturn and returned through Money, in the same form
    // as the stored amounts.
    return Money::fromDouble(
               SumValue(m_db, QStringLiteral("SELECT SUM(Profit) FROM SaleAndReturn WHERE dat = ?"),
                        {day}))
        .toDb();
}

SaleResult SaleDesk::save(const SaleBill& input)
{
    SaleResult r;
    const bool sale = m_kind == SaleKind::Sale;
    // An empty bill returns a result with neither a number nor a Problem.
    if (input.lines.isEmpty())
        return r;
    if (auto p = checkPatient(input.patient)) {
        r.problem = p;
        return r;
    }
    // checkDiscount can throw MoneyError from the totals, and it is turned into a Problem here.
    try {
        if (auto p = checkDiscount(input)) {
            r.problem = p;
            return r;
        }
    } catch (const MoneyError& e) {
        r.problem = Problem::critical(e.text(), QStringLiteral("Error"));
        return r;
    }
    // A bill discount on a sale needs its own right, whatever the screen allowed.
    if (sale && input.disc != 0 && !m_session.Rights.has(kStockRights, Flag::RI)) {
        r.problem = Problem::permissionDenied();
        return r;
    }
    const QString header = sale ? QStringLiteral("InvM") : QStringLiteral("InvR");
    const QString linesTable = sale ? QStringLiteral("Invoice") : QStringLiteral("InvoiceR");
    std::optional<SaleLine> shortLine;
    try {
        // withConflictRetry may run the lambda again, so each run starts by resetting r and
        // shortLine and opens its own transaction.
        r = withConflictRetry(m_db, [&]() -> SaleResult {
            r = SaleResult{};
            shortLine.reset();
            Transaction tx(m_db);
            lockItemsOf(m_db, input.lines);
            SaleBill bill = input;
            if (!sale && bill.fromInvoice > 0) {
                // Returns against one invoice wait for each other, so two cannot both take what
                // is left.
                if (m_db.engine() == Engine::PostgreSQL)
                    m_db.exec(QStringLiteral("SELECT 1 FROM InvM WHERE InvNo = ? FOR UPDATE"),
                              {bill.fromInvoice});
                if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE InvNo = ?"),
                                {bill.fromInvoice})
                        .toInt() == 0) {
                    r.problem = Problem::critical(QStringLiteral("Record does not exist"),
                                                  QStringLiteral("Record?"));
                    return r;
                }
            }
            lockPointRows(m_db, bill.lines);
            // The rows are locked before each line is read, so the pack and the batch checks see
            // stock that no other counter can change until the commit.
            for (SaleLine& l : bill.lines) {
                const int pack = pointPack(m_db, l.code);
                if (pack == 0) {
                    r.problem = noItem(l.code);
                    return r;
                }
                // The line counts in the point's pack as it is now.
                l.pack = pack;
                // A batch the point does not hold (none typed, or another point's) has nothing
                // to sell: the counter hears what it always hears for a short batch.
                if (sale && !pointBatchExists(m_db, l.code, l.batch.trimmed())) {
                    // Returning without a commit leaves nothing written; shortLine makes the code
                    // after the retry report the batch's holding.
                    shortLine = l;
                    return r;
                }
                if (!sale) {
                    if (!pointBatchExists(m_db, l.code, l.batch)) {
                        r.problem = noBatch();
                        return r;
                    }
                    auto p = bill.fromInvoice > 0 ? checkReturnCap(l, bill.fromInvoice, 0)
                                                  : checkTypedReturnCap(l);
                    if (p) {
                        r.problem = p;
                        return r;
                    }
                }
            }
            // A return against an invoice always uses an amount discount, worked out by
            // returnDiscount, whatever the screen sent.
            if (!sale && bill.fromInvoice > 0) {
                bill.discType = 1;
                bill.disc = returnDiscount(bill).toDb();
            }
            if (auto p = checkDiscount(bill)) {
                r.problem = p;
                return r;
            }
            const SaleTotals t = SaleTotals::of(bill);
            // The same key is written as RNDT on the header, on every line and on the ledger
            // entry, which ties them together.
            const QString key = NewRandomKey(m_db, 20, header, QStringLiteral("AccTransactions"));
            const QString prno = lastRegistration(m_db, bill.patient);
            const QString time =
                bill.time.isEmpty() ? Clock::now().toString(QStringLiteral("HH:mm:ss")) : bill.time;
            const QString remarks =
                bill.remarks.trimmed().isEmpty() ? QStringLiteral("...") : bill.remarks;
            const qint64 number =
                sale ? m_db.insertReturning(
                           QStringLiteral("INSERT INTO InvM (RNDT, Dat, InvTime, PID, PRNO, RefNO,"
                                          " DiscType, Disc, DiscAmount, Net, Rec, Returned, FreeID,"
                                          " CompN, UID, Total)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                                          " RETURNING InvNo"),
                           {key, bill.date, time, bill.patient, prno, remarks, bill.discType,
                            bill.disc, t.discAmount, t.net, bill.received, t.returned, bill.freeId,
                            m_session.ComputerName, m_session.CurrentUserId, t.total})
                     : m_db.insertReturning(
                           QStringLiteral("INSERT INTO InvR (RNDT, Dat, InvTime, PID, PRNO, RefNO,"
                                          " DiscType, Disc, DiscAmount, Net, CompN, UID, SaleInvNo)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                                          " RETURNING InvNo"),
                           {key, bill.date, time, bill.patient, prno, remarks, bill.discType,
                            bill.disc, t.discAmount, t.net, m_session.ComputerName,
                            m_session.CurrentUserId,
                            bill.fromInvoice > 0 ? QVariant(bill.fromInvoice) : QVariant()});
            QList<StockLine> moved;
            int sno = 0;
            // Lines are numbered 1..n in bill order whatever sno they had, and each movement
            // carries that number.
            for (const SaleLine& l : bill.lines) {
                ++sno;
                m_db.exec(QStringLiteral("INSERT INTO %1 (InvNo, sno, RNDT, Code, name, Batch, STP,"
                                         " Qty, Units, Pack, Stax, Disc, Net, Cost, TP, Profit)"
                                         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                              .arg(linesTable),
                          {number, sno, key, l.code.trimmed(), l.name, l.batch.trimmed(), l.stp,
                           l.qty, l.units, l.pack, l.stax, l.disc, l.netAmount().toDb(), l.cost,
                           l.tp, l.profitAmount().toDb()});
                moved.append({sale ? Movement::Sale : Movement::SaleReturn, sno, l.code.trimmed(),
                              l.batch.trimmed(), 1});
            }
            // A shortage's line is the number given in moved, so subtracting 1 indexes bill.lines.
            const QList<Shortage> shortages = StockModel(m_db).settle(moved);
            if (!shortages.isEmpty()) {
                shortLine = bill.lines.at(shortages.first().line - 1);
            } else {
                const QString n = QString::number(number);
                LedgerEntry entry;
                entry.RNDT = key;
                entry.LOC = sale ? Loc::Sale : Loc::SaleReturn;
                entry.PRNo = prno;
                entry.PID = bill.patient;
                LedgerLine cash;
                cash.AccTID = Account::Cash;
                cash.RefID = Account::PharmacySales;
                cash.PerID = bill.patient;
                cash.RSNO = bill.patient;
                LedgerLine sales = cash;
                sales.AccTID = Account::PharmacySales;
                sales.RefID = Account::Cash;
                // A sale debits Cash and credits Pharmacy Sales with the net; a return does the
                // opposite. Both sides carry the patient as PerID and RSNO.
                if (sale) {
                    cash.DR = sales.CR = t.net;
                    cash.Description = QStringLiteral("Cash Debited for Sale of goods Inv # ") + n;
                    sales.Description =
                        QStringLiteral("Sale of goods Credited for Cash  Inv # ") + n;
                } else {
                    cash.CR = sales.DR = t.net;
                    cash.Description =
                        QStringLiteral("Cash Credited for Sale  of goods Inv R # ") + n;
                    sales.Description =
                        QStringLiteral("Sale of goods Debited for Cash  Inv R # ") + n;
                }
                entry.lines = {cash, sales};
                Ledger(m_db, m_session).post(entry);
                // The working copy is cleared inside the transaction, so it survives any failure
                // before the commit.
                m_working.clear();
                tx.commit();
                r.number = number;
                r.totals = t;
            }
            return r;
        });
    } catch (const DbError& e) {
        r = SaleResult{};
        r.problem = Problem::critical(e.text(), QStringLiteral("Error"));
        return r;
    }
    // This query runs after the transaction has ended, so it reports the batch as committed now;
    // with no row it reports Qty 0 Units 0.
    if (shortLine) {
        // Rolled back: say what the batch holds now that the other counter's sale is in.
        QSqlQuery q = m_db.exec(
            QStringLiteral("SELECT b.Qty * COALESCE(s.Pack, 1) + b.Units, COALESCE(s.Pack, 1)"
                           " FROM BatchExpIssued b"
                           " LEFT JOIN StockIssued s ON s.Code = b.Code AND s.ISSID = b.IssID"
                           " WHERE b.Code = ? AND b.Batch = ? AND b.IssID = 1"),
            {shortLine->code.trimmed(), shortLine->batch.trimmed()});
        r.problem =
            q.next() ? saleLessQty(q.value(0).toLongLong(), q.value(1).toInt()) : saleLessQty(0, 1);
        return r;
    }
    return r;
}

} // namespace wdx
