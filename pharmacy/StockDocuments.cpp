/*
 * Checks, keeps and saves purchase cards, purchase returns, issue notes and issue returns. Each
 * desk keeps the lines being entered in a per-kind working table (m_working). putLine checks one
 * line against the other lines and the stock before writing it there, and restore reads the kept
 * lines back. save runs inside withConflictRetry and a Transaction. It inserts the header to get
 * the document's number, writes the lines, and hands the stock movements to StockModel::settle,
 * which can report shortages. Cards also update batch and item prices, post two ledger rows and
 * refresh the supplier balance. Only a complete run clears the working table and calls commit().
 * Any refusal returns before commit().
 */
#include "StockDocuments.h"

#include "BatchExpiryDay.h"
#include "ConflictRetry.h"
#include "Database.h"
#include "Ledger.h"
#include "Routines.h"
#include "Session.h"

#include <QSqlQuery>
#include <cmath>

namespace wdx {

namespace {

// These are the working-table columns for purchase cards. SID, CRD, PRCH and dat are header values
// set by writeHeader, and the rest come from PurchaseLine::toWorking.
const QStringList kPurchaseColumns{
    QStringLiteral("code"),    QStringLiteral("Name"),   QStringLiteral("Batch"),
    QStringLiteral("ExpDate"), QStringLiteral("Retail"), QStringLiteral("Cdisc"),
    QStringLiteral("Qty"),     QStringLiteral("Bon"),    QStringLiteral("TP"),
    QStringLiteral("Disc"),    QStringLiteral("Stax"),   QStringLiteral("Net"),
    QStringLiteral("Cost"),    QStringLiteral("SID"),    QStringLiteral("CRD"),
    QStringLiteral("PRCH"),    QStringLiteral("dat")};

// Both kinds share the same columns except the last one, which holds the number column of the
// kind.
QStringList issueColumns(IssueKind kind)
{
    return {QStringLiteral("code"),
            QStringLiteral("Name"),
            QStringLiteral("Batch"),
            QStringLiteral("Qty"),
            QStringLiteral("IssID"),
            kind == IssueKind::Issue ? QStringLiteral("IssNo") : QStringLiteral("IRNo")};
}

bool itemExists(Database& db, const QString& code)
{
    // An item exists when at least one Stock row has the code.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE Code = ?"), {code}).toInt() >
           0;
}

Problem noItem(const QString& code)
{
    return Problem::critical(QStringLiteral("Item with code : %1 does not exist").arg(code),
                             QStringLiteral("No Item found"), QStringLiteral("txtCode"));
}

// The first short line, as the "Less Qty" message with what its place holds now.
Problem shortageMessage(const QList<Shortage>& shortages, const QHash<int, int>& requested)
{
    // Only the first shortage is reported. Its figure is that line's requested count plus s.packs,
    // floored at 0. For example, a request of 10 with packs -4 shows 6, and packs -12 shows 0.
    const Shortage& s = shortages.first();
    return lessQtyProblem(std::max<qint64>(0, requested.value(s.line) + s.packs));
}

} // namespace

Money PurchaseLine::netAmount() const
{
    // A pack's price is TP less the discount percent, plus sales tax, and bonus packs are not
    // charged. For example, TP 100, disc 10 and stax 5 give 95 a pack, so qty 3 gives 285.
    const Money pack =
        Money::fromDouble(tp).lessPercent(Money::percentHundredths(disc)) + Money::fromDouble(stax);
    return pack.times(qty);
}

double PurchaseLine::effectiveCost() const
{
    // A line with neither quantity nor bonus costs 0, which keeps the split below from dividing by
    // zero.
    if (qty + bon == 0)
        return 0;
    // The discounted TP (sales tax excluded) is spread over paid plus bonus packs. For example, TP
    // 100, disc 0, qty 10 and bon 2 give 100 × 10 / 12, about 83.33 a pack, rounded as Money
    // rounds.
    return Money::fromDouble(tp)
        .lessPercent(Money::percentHundredths(disc))
        .proRata(qty, qint64(qty) + bon)
        .toDb();
}

std::optional<Problem> purchaseLineRefusal(const PurchaseLine& l)
{
    const auto refuse = [](const QString& text, const QString& title, const QString& field) {
        return std::optional<Problem>(Problem::critical(text, title, field));
    };
    // isfinite is checked first because NaN compares false against both bounds and would otherwise
    // pass the range test.
    if (!std::isfinite(l.disc) || l.disc < 0 || l.disc > 100)
        return refuse(QStringLiteral("Discount should be from 0 to 100 %."),
                      QStringLiteral("Discount"), QStringLiteral("txtDisc"));
    if (!std::isfinite(l.cdisc) || l.cdisc < 0 || l.cdisc > 100)
        return refuse(QStringLiteral("Discount should be from 0 to 100 %."),
                      QStringLiteral("Discount"), QStringLiteral("txtCDisc"));
    // Quantity must be at least 1, while a bonus of 0 is allowed.
    if (l.qty <= 0)
        return refuse(QStringLiteral("Enter Quantity Please"), QStringLiteral("Quantity"),
                      QStringLiteral("txtQty"));
    if (l.bon < 0)
        return refuse(QStringLiteral("Bonus cannot be less than 0."), QStringLiteral("Bonus"),
                      QStringLiteral("txtBon"));
    // The checks run in a fixed order, and the first one that fails decides the message and the
    // field named for focus.
    if (!std::isfinite(l.tp) || !std::isfinite(l.retail) || !std::isfinite(l.stax) || l.tp < 0 ||
        l.retail < 0 || l.stax < 0)
        return refuse(QStringLiteral("Price and tax cannot be less than 0."),
                      QStringLiteral("Price"), QStringLiteral("txtTP"));
    return std::nullopt;
}

QVariantMap PurchaseLine::toWorking() const
{
    // The map carries no sno, because put() receives the line number separately. Net and Cost are
    // derived values computed from the other fields.
    return {{QStringLiteral("code"), code},
            {QStringLiteral("Name"), name},
            {QStringLiteral("Batch"), batch},
            {QStringLiteral("ExpDate"), expiry},
            {QStringLiteral("Retail"), retail},
            {QStringLiteral("Cdisc"), cdisc},
            {QStringLiteral("Qty"), qty},
            {QStringLiteral("Bon"), bon},
            {QStringLiteral("TP"), tp},
            {QStringLiteral("Disc"), disc},
            {QStringLiteral("Stax"), stax},
            {QStringLiteral("Net"), net()},
            {QStringLiteral("Cost"), effectiveCost()}};
}

// fromWorking ignores the stored Net and Cost, because both are recomputed from the fields it
// reads back.
PurchaseLine PurchaseLine::fromWorking(const QVariantMap& r)
{
    PurchaseLine l;
    l.sno = r.value(QStringLiteral("sno")).toInt();
    l.code = r.value(QStringLiteral("code")).toString();
    l.name = r.value(QStringLiteral("Name")).toString();
    l.batch = r.value(QStringLiteral("Batch")).toString();
    l.expiry = r.value(QStringLiteral("ExpDate")).toString();
    l.retail = r.value(QStringLiteral("Retail")).toDouble();
    l.cdisc = r.value(QStringLiteral("Cdisc")).toDouble();
    l.qty = r.value(QStringLiteral("Qty")).toInt();
    l.bon = r.value(QStringLiteral("Bon")).toInt();
    l.tp = r.value(QStringLiteral("TP")).toDouble();
    l.disc = r.value(QStringLiteral("Disc")).toDouble();
    l.stax = r.value(QStringLiteral("Stax")).toDouble();
    return l;
}

Problem lessQtyProblem(qint64 available)
{
    return Problem::critical(
        QStringLiteral("The given Batch of item has Qty : %1. Please re-verify and try again.")
            .arg(available),
        QStringLiteral("Less Qty"), QStringLiteral("txtQty"));
}

// ---- purchases and purchase returns ------------------------------------------------------

PurchaseDesk::PurchaseDesk(Database& db, const Session& session, PurchaseKind kind)
    : m_db(db), m_session(session), m_kind(kind),
      m_working(db, session,
                kind == PurchaseKind::Purchase ? QStringLiteral("TempPurch")
                                               : QStringLiteral("TempPR"),
                kPurchaseColumns)
{}

void PurchaseDesk::writeHeader(const PurchaseCard& card, qint64 proposedNumber)
{
    // An empty reference is stored as "0". proposedNumber only fills CRD here; save takes the
    // card's real number from its own insert.
    m_working.setHeader(
        {{QStringLiteral("SID"), card.supplier},
         {QStringLiteral("CRD"), proposedNumber},
         {QStringLiteral("PRCH"), card.refNo.isEmpty() ? QStringLiteral("0") : card.refNo},
         {QStringLiteral("dat"), card.date}});
}

std::optional<Problem> PurchaseDesk::putLine(const PurchaseLine& line,
                                             const QList<PurchaseLine>& others)
{
    // A batch is required for both purchases and returns.
    if (line.batch.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter  Batch and Expiry Please."),
                                 QStringLiteral("Batch"), QStringLiteral("txtBatch"));
    // A duplicate is another line (a different sno) with the same code, compared without case, and
    // exactly the same batch. Putting a line again under its own sno edits it.
    for (const PurchaseLine& o : others)
        if (o.sno != line.sno && o.code.compare(line.code, Qt::CaseInsensitive) == 0 &&
            o.batch == line.batch)
            return Problem::critical(QStringLiteral("This Item is already entered."),
                                     QStringLiteral("Double"), QStringLiteral("txtBatch"));
    // A return cannot exceed the batch's Qty + Bon. When the batch has no row, the scalar converts
    // to 0, so any return is refused with "Qty : 0".
    if (m_kind == PurchaseKind::Return) {
        const QVariant b = m_db.scalar(
            QStringLiteral("SELECT Qty + Bon FROM BatchExpiry WHERE Code = ? AND Batch = ?"),
            {line.code, line.batch});
        if (line.qty + line.bon > b.toLongLong())
            return lessQtyProblem(b.toLongLong());
    }
    if (auto p = purchaseLineRefusal(line))
        return p;
    if (!itemExists(m_db, line.code))
        return noItem(line.code);
    // The first line of a fresh card clears rows left over in the working table from earlier
    // entry.
    if (others.isEmpty() && line.sno <= 1)
        m_working.clear();
    // Rows are keyed by sno, so re-entering a line replaces its row.
    m_working.put(line.sno, line.toWorking());
    return std::nullopt;
}

PurchaseCard PurchaseDesk::restore() const
{
    PurchaseCard card;
    // Supplier and reference are read from every row, so the last row's values win. An empty
    // working table gives a default card with supplier 0. The date is not restored.
    for (const QVariantMap& row : m_working.lines()) {
        card.supplier = row.value(QStringLiteral("SID")).toInt();
        card.refNo = row.value(QStringLiteral("PRCH")).toString();
        card.lines.append(PurchaseLine::fromWorking(row));
    }
    return card;
}

SaveResult PurchaseDesk::save(const PurchaseCard& card)
{
    SaveResult r;
    const bool purchase = m_kind == PurchaseKind::Purchase;
    // An empty card returns the default result untouched, with number 0 and nothing saved.
    if (card.lines.isEmpty())
        return r;
    if (card.supplier == 0) {
        r.problem = Problem::critical(QStringLiteral("Enter Supplier Code Please"),
                                      QStringLiteral("Supplier"), QStringLiteral("txtSupplier"));
        return r;
    }
    // The supplier is checked before the transaction starts.
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Supplier WHERE SID = ?"), {card.supplier})
            .toInt() == 0) {
        r.problem = Problem::critical(
            QStringLiteral(" Supplier with code %1 does not exist.").arg(card.supplier),
            QStringLiteral("Supplier"), QStringLiteral("txtSupplier"));
        return r;
    }
    const QString header = purchase ? QStringLiteral("PurchM") : QStringLiteral("PRetM");
    const QString lines = purchase ? QStringLiteral("Purchase") : QStringLiteral("PReturn");
    try {
        r = withConflictRetry(m_db, [&]() -> SaveResult {
            // The lambda can run more than once. It resets r so a retried attempt does not carry
            // an earlier attempt's problem.
            r = SaveResult{};
            Transaction tx(m_db);
            // The same key is written as RNDT on the header, on every line row and on the ledger
            // entry.
            const QString key = NewRandomKey(m_db, 20, header, QStringLiteral("AccTransactions"));
            // The card number is generated by this insert. A blank or whitespace-only reference is
            // stored as "0".
            const qint64 crd = m_db.insertReturning(
                QStringLiteral("INSERT INTO %1 (RNDT, Dat, SID, RefNO, CompN, UID)"
                               " VALUES (?, ?, ?, ?, ?, ?) RETURNING Crd")
                    .arg(header),
                {key, card.date, card.supplier,
                 card.refNo.trimmed().isEmpty() ? QStringLiteral("0") : card.refNo,
                 m_session.ComputerName, m_session.CurrentUserId});
            StockModel stock(m_db);
            // lockItemsOf receives all the card's lines before any line row is written or stock
            // settled.
            lockItemsOf(m_db, card.lines);
            QList<StockLine> moved;
            QHash<int, int> requested;
            Money total;
            int sno = 0;
            for (const PurchaseLine& l : card.lines) {
                // Each line is checked again inside the transaction, so a card that never went
                // through putLine is still refused, without commit().
                if (auto p = purchaseLineRefusal(l)) {
                    r.problem = p;
                    return r;
                }
                if (!itemExists(m_db, l.code)) {
                    r.problem = noItem(l.code);
                    return r;
                }
                ++sno;
                // The Cost column of the line table is written as 0. The effective cost goes to
                // Stock and PurchaseTemp instead.
                m_db.exec(
                    QStringLiteral("INSERT INTO %1 (Crd, sno, RNDT, Code, name, Batch, Expiry,"
                                   " Retail, CDisc, TP, Disc, Stax, Cost, Qty, Bon, Net)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)")
                        .arg(lines),
                    {crd, sno, key, l.code, l.name, l.batch, l.expiry, l.retail, l.cdisc, l.tp,
                     l.disc, l.stax, l.qty, l.bon, l.net()});
                if (purchase) {
                    // A new batch gets the item's next serial; a known one only its new prices.
                    m_db.exec(
                        QStringLiteral("INSERT INTO BatchExpiry (SNO, Code, Batch, ExpDate,"
                                       " ExpiryDay, Retail, TP)"
                                       " SELECT COALESCE(MAX(b.SNO), 0) + 1, ?, ?, ?, ?, ?, ?"
                                       " FROM BatchExpiry b WHERE b.Code = ?"
                                       " ON CONFLICT (Code, Batch) DO UPDATE"
                                       " SET Retail = excluded.Retail, TP = excluded.TP"),
                        {l.code, l.batch, l.expiry, expiryDay(l.expiry), l.retail, l.tp, l.code});
                    // The item's Stock row takes this line's prices and effective cost. When
                    // several lines share a code, the last line's values remain.
                    m_db.exec(
                        QStringLiteral("UPDATE Stock SET Retail = ?, CDisc = ?, Disc = ?, TP = ?,"
                                       " Stax = ?, Cost = ? WHERE Code = ?"),
                        {l.retail, l.cdisc, l.disc, l.tp, l.stax, l.effectiveCost(), l.code});
                }
                moved.append({purchase ? Movement::Purchase : Movement::PurchaseReturn, sno, l.code,
                              l.batch, 0});
                // requested holds qty + bon for each line number, the figure shortageMessage
                // starts from.
                requested.insert(sno, l.qty + l.bon);
                total += l.netAmount();
            }
            // Any shortage refuses the whole card, which returns before commit().
            const QList<Shortage> short_ = stock.settle(moved);
            if (!short_.isEmpty()) {
                r.problem = shortageMessage(short_, requested);
                return r;
            }
            if (purchase) {
                // PurchaseTemp is rewritten for this card number, with lines numbered again from 1
                // in card order.
                m_db.exec(QStringLiteral("DELETE FROM PurchaseTemp WHERE Crd = ?"), {crd});
                sno = 0;
                for (const PurchaseLine& l : card.lines)
                    m_db.exec(
                        QStringLiteral("INSERT INTO PurchaseTemp (SNO, Crd, RNDT, Code, Name,"
                                       " Batch, TP, Disc, Stax, Cost, Qty, Bon, Net, Expiry,"
                                       " CDisc, Retail)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {++sno, crd, key, l.code, l.name, l.batch, l.tp, l.disc, l.stax,
                         l.effectiveCost(), l.qty, l.bon, l.net(), l.expiry, l.cdisc, l.retail});
            }
            // The card's total is the sum of its lines' cents, posted as a whole amount.
            const qint64 whole = total.whole().cents() / 100;
            // onAccount decides whether the other side of the entry is the suppliers account or
            // cash.
            const int other = card.onAccount ? Account::Suppliers : Account::Cash;
            const QString c = QString::number(crd);
            LedgerEntry entry;
            entry.RNDT = key;
            entry.LOC = purchase ? Loc::Purchase : Loc::PurchaseReturn;
            LedgerLine first; // the cash or payable row, naming the supplier
            first.AccTID = other;
            first.RefID = Account::Purchases;
            first.PerID = card.supplier;
            first.RSNO = card.supplier;
            LedgerLine second; // the purchases row
            second.AccTID = Account::Purchases;
            second.RefID = other;
            second.PerID = card.supplier;
            second.RSNO = 0;
            // A purchase credits cash or payable and debits purchases, and a return does the
            // reverse. For example, a whole total of 1250 on a purchase gives first.CR = 1250 and
            // second.DR = 1250.
            if (purchase) {
                first.CR = second.DR = double(whole);
                first.Description =
                    card.onAccount
                        ? QStringLiteral("Acc Payable Credited for purchase of goods Crd # ")
                        : QStringLiteral("Cash Credited for purchase of goods Crd # ");
                second.Description =
                    card.onAccount
                        ? QStringLiteral("Purchase of goods Debited for Acc Payable  Crd # ")
                        : QStringLiteral("Purchase Debited for Cash of goods Crd # ");
            } else {
                first.DR = second.CR = double(whole);
                first.Description =
                    card.onAccount ? QStringLiteral("Acc Payable Debited for Purch Return R.Crd # ")
                                   : QStringLiteral("Cash Debited for purchase Return R.Crd # ");
                second.Description =
                    card.onAccount
                        ? QStringLiteral("Purch Return of goods Credited for Acc Payable  R.Crd # ")
                        : QStringLiteral("Purch Return Credited for Cash Crd # ");
            }
            // Both descriptions end with the card number.
            first.Description += c;
            second.Description += c;
            entry.lines = {first, second};
            // A card whose whole total is 0 posts no ledger entry, but the supplier balance is
            // still refreshed.
            if (whole != 0)
                Ledger(m_db, m_session).post(entry);
            r.balance = refreshSupplierBalance(m_db, card.supplier);
            // The working table is cleared inside the same transaction as the save.
            m_working.clear();
            tx.commit();
            r.number = crd;
            r.total = whole;
            return r;
        });
    } catch (const DbError& e) {
        // A DbError that escapes the retry wrapper discards any partial result and reports the
        // database's text instead.
        r = SaveResult{};
        r.problem = Problem::critical(e.text(), QStringLiteral("Error"));
    }
    return r;
}

// ---- issues and issue returns --------------------------------------------------------------

IssueDesk::IssueDesk(Database& db, const Session& session, IssueKind kind)
    : m_db(db), m_session(session), m_kind(kind),
      m_working(db, session,
                kind == IssueKind::Issue ? QStringLiteral("TempIssue")
                                         : QStringLiteral("TempIssRet"),
                issueColumns(kind))
{}

std::optional<Problem> IssueDesk::putLine(const IssueLine& line, const QList<IssueLine>& others,
                                          int point)
{
    const bool issue = m_kind == IssueKind::Issue;
    // Only returns require a batch, so an issue line may have a blank one.
    if (!issue && line.batch.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Item Batch Please."),
                                 QStringLiteral("Batch"), QStringLiteral("txtBatch"));
    for (const IssueLine& o : others)
        if (o.sno != line.sno && o.code.compare(line.code, Qt::CaseInsensitive) == 0 &&
            o.batch == line.batch)
            return Problem::critical(QStringLiteral("This Item is already entered."),
                                     QStringLiteral("Double"), QStringLiteral("txtBatch"));
    // An issue is limited by the batch's Qty + Bon in stock. A return is limited by what this
    // issue point holds of the batch in BatchExpIssued. A missing row counts as 0.
    const qint64 available =
        issue ? m_db.scalar(QStringLiteral("SELECT Qty + Bon FROM BatchExpiry"
                                           " WHERE Code = ? AND Batch = ?"),
                            {line.code, line.batch})
                    .toLongLong()
              : m_db.scalar(QStringLiteral("SELECT Qty FROM BatchExpIssued"
                                           " WHERE Code = ? AND Batch = ? AND IssID = ?"),
                            {line.code, line.batch, point})
                    .toLongLong();
    // The availability check runs first, so a quantity of 0 passes it and is then refused as
    // missing.
    if (line.qty > available)
        return lessQtyProblem(available);
    if (line.qty == 0)
        return Problem::critical(QStringLiteral("Enter Quantity Please"),
                                 QStringLiteral("Quantity"), QStringLiteral("txtQty"));
    // An issue needs the item in Stock. A return needs the item already recorded at this issue
    // point in StockIssued.
    const bool exists = issue ? itemExists(m_db, line.code)
                              : m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM StockIssued"
                                                           " WHERE Code = ? AND IssID = ?"),
                                            {line.code, point})
                                        .toInt() > 0;
    if (!exists)
        return noItem(line.code);
    if (others.isEmpty() && line.sno <= 1)
        m_working.clear();
    // putLine writes no IssNo or IRNo; only loadPurchaseCard fills IssNo.
    m_working.put(line.sno, {{QStringLiteral("code"), line.code},
                             {QStringLiteral("Name"), line.name},
                             {QStringLiteral("Batch"), line.batch},
                             {QStringLiteral("Qty"), line.qty},
                             {QStringLiteral("IssID"), point}});
    return std::nullopt;
}

IssueNote IssueDesk::restore() const
{
    IssueNote note;
    for (const QVariantMap& row : m_working.lines()) {
        // The issue point is read from every row, so the last row's value wins. An empty table
        // gives point 0, and the date is not restored.
        note.point = row.value(QStringLiteral("IssID")).toInt();
        note.lines.append({row.value(QStringLiteral("sno")).toInt(),
                           row.value(QStringLiteral("code")).toString(),
                           row.value(QStringLiteral("Name")).toString(),
                           row.value(QStringLiteral("Batch")).toString(),
                           row.value(QStringLiteral("Qty")).toInt()});
    }
    return note;
}

std::optional<Problem> IssueDesk::loadPurchaseCard(qint64 card, qint64 proposedNumber)
{
    // The card is checked before the transaction starts. A missing card leaves the working table
    // untouched.
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM PurchM WHERE Crd = ?"), {card}).toInt() ==
        0)
        return Problem::critical(QStringLiteral("Record does not exist"),
                                 QStringLiteral("Record?"));
    Transaction tx(m_db);
    // Loading replaces every kept line with the card's lines.
    m_working.clear();
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT sno, Code, name, Batch, Qty + Bon FROM Purchase"
                                           " WHERE Crd = ? ORDER BY sno"),
                            {card});
    // Read whole before writing: the connection runs one statement at a time.
    QList<QPair<int, QVariantMap>> rows;
    while (q.next())
        rows.append({q.value(0).toInt(),
                     {{QStringLiteral("code"), q.value(1)},
                      {QStringLiteral("Name"), q.value(2)},
                      {QStringLiteral("Batch"), q.value(3)},
                      {QStringLiteral("Qty"), q.value(4)},
                      {QStringLiteral("IssID"), 1},
                      {QStringLiteral("IssNo"), proposedNumber}}});
    for (const auto& [sno, values] : rows)
        m_working.put(sno, values);
    tx.commit();
    return std::nullopt;
}

SaveResult IssueDesk::save(const IssueNote& note)
{
    SaveResult r;
    const bool issue = m_kind == IssueKind::Issue;
    // An empty note returns the default result untouched, with number 0 and nothing saved.
    if (note.lines.isEmpty())
        return r;
    if (note.point == 0) {
        r.problem = Problem::critical(QStringLiteral("Enter IssuePoints Code Please"),
                                      QStringLiteral("IssuePoints"), QStringLiteral("cmbPoint"));
        return r;
    }
    try {
        r = withConflictRetry(m_db, [&]() -> SaveResult {
            r = SaveResult{};
            Transaction tx(m_db);
            // Unlike the purchase save, the items are locked before the header row is inserted.
            lockItemsOf(m_db, note.lines);
            const qint64 no = m_db.insertReturning(
                issue ? QStringLiteral("INSERT INTO IssueM (IssDate, IssID, CompN, UID)"
                                       " VALUES (?, ?, ?, ?) RETURNING IssNo")
                      : QStringLiteral("INSERT INTO IssRm (IRDate, IssID, CompN, UID)"
                                       " VALUES (?, ?, ?, ?) RETURNING IRNo"),
                {note.date, note.point, m_session.ComputerName, m_session.CurrentUserId});
            StockModel stock(m_db);
            QList<StockLine> moved;
            QHash<int, int> requested;
            int sno = 0;
            for (const IssueLine& l : note.lines) {
                // Lines are numbered 1, 2, … in note order, not by their own sno.
                ++sno;
                if (issue) {
                    if (!itemExists(m_db, l.code)) {
                        r.problem = noItem(l.code);
                        return r;
                    }
                    // Created once, with the item's prices of the first issue.
                    stock.ensurePointItem(l.code, note.point);
                    // The batch is also made sure of at the issue point before any movement is
                    // recorded.
                    stock.ensurePointBatch(l.code, l.batch, note.point);
                } else if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM StockIssued"
                                                      " WHERE Code = ? AND IssID = ?"),
                                       {l.code, note.point})
                               .toInt() == 0) {
                    r.problem = Problem::critical(
                        QStringLiteral(
                            "Item Not found. Please add the item in StockIssued card first."),
                        QStringLiteral("New Item"), QStringLiteral("txtCode"));
                    return r;
                }
                m_db.exec(
                    issue ? QStringLiteral("INSERT INTO IssueDet (sno, IssNo, Code, name, Batch,"
                                           " Qty) VALUES (?, ?, ?, ?, ?, ?)")
                          : QStringLiteral("INSERT INTO IssRetDet (sno, IRNo, Code, name, Batch,"
                                           " Qty) VALUES (?, ?, ?, ?, ?, ?)"),
                    {sno, no, l.code, l.name, l.batch, l.qty});
                // Issue movements carry the point, so settle can move stock to or from it.
                moved.append({issue ? Movement::Issue : Movement::IssueReturn, sno, l.code, l.batch,
                              note.point});
                requested.insert(sno, l.qty);
            }
            // Any shortage refuses the whole note, which returns before commit().
            const QList<Shortage> short_ = stock.settle(moved);
            if (!short_.isEmpty()) {
                r.problem = shortageMessage(short_, requested);
                return r;
            }
            if (issue) {
                // Only issues rewrite IssueDetTemp, numbered again from 1.
                m_db.exec(QStringLiteral("DELETE FROM IssueDetTemp WHERE IssNo = ?"), {no});
                sno = 0;
                for (const IssueLine& l : note.lines)
                    m_db.exec(
                        QStringLiteral("INSERT INTO IssueDetTemp (SNO, IssNo, Code, Name, Batch,"
                                       " Qty) VALUES (?, ?, ?, ?, ?, ?)"),
                        {++sno, no, l.code, l.name, l.batch, l.qty});
            }
            m_working.clear();
            tx.commit();
            r.number = no;
            return r;
        });
    } catch (const DbError& e) {
        // A DbError that escapes the retry wrapper discards any partial result and reports the
        // database's text instead.
        r = SaveResult{};
        r.problem = Problem::critical(e.text(), QStringLiteral("Error"));
    }
    return r;
}

} // namespace wdx
