/*
 * Maps DefOptions rows 2 to 9 and Info row 24 onto OptionValues. load() reads Valu1 as a copy
 * count and Valu2 as a stock point or switch, chosen by row number. save() writes the values back
 * in one transaction. Each of rows 5 to 8 holds a copy count in Valu1 and an unrelated switch in
 * Valu2, so one row feeds two fields.
 */
#include "Options.h"

#include "Database.h"
#include "Session.h"

#include <QSqlQuery>

namespace wdx {

namespace {
// A stored switch is on unless it reads 0 (an empty value counts as on, as it always has).
bool switchOn(const QVariant& v)
{
    // The value is trimmed first, so " 0 " is off too; NULL reads as empty text and is on.
    const QString s = v.toString().trimmed();
    return s != QLatin1String("0");
}
} // namespace

OptionValues OptionsService::load()
{
    OptionValues v;
    QSqlQuery q = m_db.exec(QStringLiteral("select SNO, Valu1, Valu2 from DefOptions where SNO "
                                           "between 2 and 9 order by SNO"));
    while (q.next()) {
        const int sno = q.value(0).toInt();
        const int copies = q.value(1).toInt();
        const QVariant v2 = q.value(2);
        switch (sno) {
        case 2: v.labStockPoint = v2.toString(); break;
        case 3: v.pharmacyStockPoint = v2.toString(); break;
        case 4: v.collectionStockPoint = v2.toString(); break;
        case 5: v.saleInvoiceCopies = copies; v.labReceiptDirect = switchOn(v2); break;
        case 6: v.returnInvoiceCopies = copies; v.diagnosticsReceiptDirect = switchOn(v2); break;
        case 7: v.labReceiptCopies = copies; v.labReportHeading = switchOn(v2); break;
        case 8: v.diagnosticsCopies = copies; v.saleInvoiceDirect = switchOn(v2); break;
        case 9: v.returnInvoiceDirect = switchOn(v2); break;
        }
    }
    return v;
}

void OptionsService::save(const OptionValues& v)
{
    auto flag = [](bool on) { return on ? 1 : 0; };
    Transaction tx(m_db);
    const QString stockPoint = QStringLiteral("Update DefOptions set Valu2 = ? where SNO = ?");
    const QString switchRow = QStringLiteral("Update DefOptions set Rem2 = ?, Valu2 = ? where SNO = ?");
    const QString copiesRow = QStringLiteral("Update DefOptions set Valu1 = ? where SNO = ?");
    // A blank stock point leaves the stored one unchanged rather than blanking it.
    if (!v.labStockPoint.trimmed().isEmpty())
        m_db.exec(stockPoint, {v.labStockPoint, 2});
    // Each switch row also rewrites its Rem2 caption, with the flag stored as 1 or 0 in Valu2.
    m_db.exec(switchRow, {QStringLiteral("Print Lab Report Heading"), flag(v.labReportHeading), 7});
    if (!v.pharmacyStockPoint.trimmed().isEmpty())
        m_db.exec(stockPoint, {v.pharmacyStockPoint, 3});
    m_db.exec(copiesRow, {v.saleInvoiceCopies, 5});
    m_db.exec(copiesRow, {v.returnInvoiceCopies, 6});
    m_db.exec(switchRow, {QStringLiteral("Print Invoice Directly"), flag(v.saleInvoiceDirect), 8});
    m_db.exec(switchRow, {QStringLiteral("Print S.Ret Directly"), flag(v.returnInvoiceDirect), 9});
    if (!v.collectionStockPoint.trimmed().isEmpty())
        m_db.exec(stockPoint, {v.collectionStockPoint, 4});
    // Pharmacy items are stored as the text "1" and the general list as "2"; load() never reads
    // this row back.
    const int source = v.medicinesFromPharmacy ? 1 : 2;
    m_db.exec(QStringLiteral("update Info set Valu = ? where SNO = 24"), {QString::number(source)});
    m_db.exec(switchRow, {QStringLiteral("Print Lab Receipt Directly"), flag(v.labReceiptDirect), 5});
    m_db.exec(switchRow, {QStringLiteral("Print Spl Diagnostics Receipt Directly"),
                          flag(v.diagnosticsReceiptDirect), 6});
    m_db.exec(copiesRow, {v.labReceiptCopies, 7});
    m_db.exec(copiesRow, {v.diagnosticsCopies, 8});
    tx.commit();
    // The session takes the new source only after the commit succeeds, so a save that throws
    // leaves it unchanged.
    m_session.MedicineSource = source;
}

} // namespace wdx
