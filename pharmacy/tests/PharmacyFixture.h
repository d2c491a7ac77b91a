/*
 * Writes test data into the same tables the document screens use: makers and items directly, and
 * each stock movement as a header row plus one line numbered 1, settled by StockModel inside one
 * Transaction. Every movement helper returns the shortages from settle, and an empty list means
 * the document was committed. The date, the supplier, a running key counter and a patient created
 * once are shared by every call, so setDay and setSupplier act only on documents written after
 * them. The store and point readers give stock back as "a/b" text, or "none" when there is no row,
 * so tests can compare it in one line.
 */
#pragma once

#include "Database.h"
#include "StockModel.h"

#include <QDate>
#include <QSqlQuery>

namespace wdx::test {

// Items and stock documents written as the pharmacy's document screens write them: header and
// one line in one transaction, settled by the stock model, rolled back when it names a short
// line.
class PharmacyFixture {
public:
    // Only a reference is held, so the database must outlive the fixture.
    explicit PharmacyFixture(Database& db) : m_db(db) {}

    void maker(int id, const QString& name)
    {
        m_db.exec(QStringLiteral("insert into Company (ID, Name) values (?, ?)"), {id, name});
    }

    void item(const QString& code, const QString& name = {}, int sno = 0, int maker = 0)
    {
        // When sno is 0 it becomes one past the largest SNO; an empty Stock gives coalesce(NULL,
        // 0) + 1 = 1, and the next item gets 2.
        if (sno == 0)
            sno =
                m_db.scalar(QStringLiteral("select coalesce(max(SNO), 0) + 1 from Stock")).toInt();
        // Every item gets the same Retail 120, TP 100 and Cost 95; the name falls back to the
        // code, and the maker id goes into cmp.
        m_db.exec(QStringLiteral("insert into Stock (Code, SNO, Name, Retail, TP, Cost, cmp)"
                                 " values (?, ?, ?, 120, 100, 95, ?)"),
                  {code, sno, name.isEmpty() ? code : name, maker});
    }

    QList<Shortage> purchase(const QString& code, const QString& batch, int qty, int bon = 0)
    {
        // A purchase and its return differ only in tables and movement; the quantities are passed
        // through unchanged.
        return purchaseLike(QStringLiteral("PurchM"), QStringLiteral("Purchase"),
                            Movement::Purchase, code, batch, qty, bon);
    }
    QList<Shortage> purchaseReturn(const QString& code, const QString& batch, int qty, int bon = 0)
    {
        return purchaseLike(QStringLiteral("PRetM"), QStringLiteral("PReturn"),
                            Movement::PurchaseReturn, code, batch, qty, bon);
    }

    QList<Shortage> issue(const QString& code, const QString& batch, int point, int qty)
    {
        // An issue and an issue return use different header and line tables and different number
        // and date columns, all passed to issueLike.
        return issueLike(QStringLiteral("IssueM"), QStringLiteral("IssNo"),
                         QStringLiteral("IssDate"), QStringLiteral("IssueDet"), Movement::Issue,
                         code, batch, point, qty);
    }
    QList<Shortage> issueReturn(const QString& code, const QString& batch, int point, int qty)
    {
        return issueLike(QStringLiteral("IssRm"), QStringLiteral("IRNo"), QStringLiteral("IRDate"),
                         QStringLiteral("IssRetDet"), Movement::IssueReturn, code, batch, point,
                         qty);
    }

    QList<Shortage> sale(const QString& code, const QString& batch, int qty, int units)
    {
        return saleLike(QStringLiteral("InvM"), QStringLiteral("Invoice"), Movement::Sale, code,
                        batch, qty, units);
    }
    QList<Shortage> saleReturn(const QString& code, const QString& batch, int qty, int units)
    {
        return saleLike(QStringLiteral("InvR"), QStringLiteral("InvoiceR"), Movement::SaleReturn,
                        code, batch, qty, units);
    }

    QList<Shortage> consume(const QString& code, const QString& batch, int point, int qty,
                            int units)
    {
        Transaction tx(m_db);
        // A consumption note records the point on its header and settles at that same point.
        const qint64 no = m_db.insertReturning(
            QStringLiteral("insert into ConsM (CSDate, IssID) values (?, ?) returning CSNo"),
            {m_day, point});
        m_db.exec(QStringLiteral("insert into ConsumeDet (CSNo, sno, Code, Batch, Qty, Units)"
                                 " values (?, 1, ?, ?, ?, ?)"),
                  {no, code, batch, qty, units});
        return settle(tx, {Movement::Consumption, 1, code, batch, point});
    }

    // The date the next documents are written on.
    void setDay(const QDate& day) { m_day = day; }
    QDate day() const { return m_day; }
    // The supplier of the next purchase cards and returns.
    void setSupplier(int sid) { m_supplier = sid; }

    void setPack(const QString& code, int point, int pack)
    {
        // Only an existing StockIssued row for the code and point changes; when there is none,
        // nothing is written.
        m_db.exec(QStringLiteral("update StockIssued set Pack = ? where Code = ? and ISSID = ?"),
                  {pack, code, point});
    }

    // "packs/bonus" of the store, "packs/units" at a point.
    QString store(const QString& code)
    {
        return text(QStringLiteral("select Qty, Bonus from Stock where Code = ?"), {code});
    }
    QString storeBatch(const QString& code, const QString& batch)
    {
        return text(QStringLiteral("select Qty, Bon from BatchExpiry where Code = ? and Batch = ?"),
                    {code, batch});
    }
    QString point(const QString& code, int point)
    {
        return text(
            QStringLiteral("select Qty, Units from StockIssued where Code = ? and ISSID = ?"),
            {code, point});
    }
    QString pointBatch(const QString& code, const QString& batch, int point)
    {
        return text(QStringLiteral("select Qty, Units from BatchExpIssued"
                                   " where Code = ? and Batch = ? and IssID = ?"),
                    {code, batch, point});
    }

private:
    QString text(const QString& sql, const QVariantList& params)
    {
        QSqlQuery q = m_db.exec(sql, params);
        // A missing row reads as "none", so a test can tell it apart from "0/0".
        if (!q.next())
            return QStringLiteral("none");
        // Both columns are read as 64-bit numbers, so a row of 2 packs and 3 units gives "2/3".
        return QStringLiteral("%1/%2").arg(q.value(0).toLongLong()).arg(q.value(1).toLongLong());
    }

    QList<Shortage> settle(Transaction& tx, const StockLine& line)
    {
        const QList<Shortage> s = StockModel(m_db).settle({line});
        // The transaction is committed only when nothing is short; otherwise tx leaves scope
        // uncommitted.
        if (s.isEmpty())
            tx.commit();
        return s;
    }

    QList<Shortage> purchaseLike(const QString& header, const QString& lines, Movement m,
                                 const QString& code, const QString& batch, int qty, int bon)
    {
        Transaction tx(m_db);
        // Only purchases call ensureBatch, before the header and inside the same transaction, so a
        // rolled-back purchase does not keep it either.
        if (m == Movement::Purchase)
            StockModel(m_db).ensureBatch(code, batch, QStringLiteral("Dec-2028"));
        const qint64 crd = m_db.insertReturning(
            QStringLiteral("insert into %1 (RNDT, Dat, SID) values (?, ?, ?) returning Crd")
                .arg(header),
            {QStringLiteral("K%1").arg(++m_key, 19, 10, QLatin1Char('0')), m_day, m_supplier});
        m_db.exec(QStringLiteral("insert into %1 (Crd, sno, Code, Batch, Qty, Bon)"
                                 " values (?, 1, ?, ?, ?, ?)")
                      .arg(lines),
                  {crd, code, batch, qty, bon});
        // Purchase and purchase return lines settle at point 0.
        return settle(tx, {m, 1, code, batch, 0});
    }

    QList<Shortage> issueLike(const QString& header, const QString& number, const QString& date,
                              const QString& lines, Movement m, const QString& code,
                              const QString& batch, int point, int qty)
    {
        Transaction tx(m_db);
        // The header returns its own number column, and that number links the line to the header.
        const qint64 no = m_db.insertReturning(
            QStringLiteral("insert into %1 (%2, IssID) values (?, ?) returning %3")
                .arg(header, date, number),
            {m_day, point});
        m_db.exec(
            QStringLiteral("insert into %1 (sno, %2, Code, Batch, Qty) values (1, ?, ?, ?, ?)")
                .arg(lines, number),
            {no, code, batch, qty});
        return settle(tx, {m, 1, code, batch, point});
    }

    QList<Shortage> saleLike(const QString& header, const QString& lines, Movement m,
                             const QString& code, const QString& batch, int qty, int units)
    {
        // The patient is created outside the sale's transaction, so it remains after a refused
        // sale and is reused by every later sale and return.
        if (m_patient == 0)
            m_patient = m_db.insertReturning(
                QStringLiteral("insert into Patients (PName) values ('Sana') returning PID"));
        Transaction tx(m_db);
        const qint64 no = m_db.insertReturning(
            QStringLiteral("insert into %1 (RNDT, Dat, PID) values (?, ?, ?) returning InvNo")
                .arg(header),
            {QStringLiteral("S%1").arg(++m_key, 19, 10, QLatin1Char('0')), m_day, m_patient});
        m_db.exec(QStringLiteral("insert into %1 (InvNo, sno, Code, Batch, Qty, Units)"
                                 " values (?, 1, ?, ?, ?, ?)")
                      .arg(lines),
                  {no, code, batch, qty, units});
        // Sales and sale returns always settle at point 1.
        return settle(tx, {m, 1, code, batch, 1});
    }

    Database& m_db;
    // The fixed start date keeps stored dates the same from one run to the next; setDay replaces
    // it.
    QDate m_day{2026, 3, 14};
    // This is incremented before use, so the first key number is 1.
    int m_key = 0;
    int m_supplier = 0;
    qint64 m_patient = 0;
};

} // namespace wdx::test
