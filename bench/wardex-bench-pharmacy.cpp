// wardex-bench-pharmacy [sqlite|postgresql://...] [small] [large] [runs]
// Builds a pharmacy of 10,000 items with `small` and with `large` movement lines (1,000 and
// 1,000,000 unless told) and times, at both sizes, what every pharmacy document repeats:
//   recompute  the stock model's settle step after one sold line of a best-seller (lock,
//              the point's item and batch recomputations, the shortage check);
//   purchase-save  a 10-line purchase card saved whole (header, lines, batch rows, prices,
//              second copy, ledger pair, supplier balance, settle);
//   issue-save a 10-line issue note of those batches to a point;
//   sale-save  a 10-line sale at point 1 saved whole (lock, checks, header, lines, settle,
//              ledger pair), against `bare`: the same 13 rows inserted in one transaction;
//   consumption-save  a 10-line consumption note at point 2 (header, lines, settle);
//   present-stock  "Present Report" of the main store and of point 1 over the 10,000 items (point
//              1 keeps every item at both sizes, so both sizes print the same rows):
//              the query and its laid-out pages (it reads stored quantities only);
//   present-query  the same two queries' rows alone;
//   posting-run  a posting run that finds nothing to restore;
//   baseline   reading that item's stored quantity at the point once.
// Prints the median of the runs, the ratio large / small ("flat") and the ratio to the bare
// baseline at the large size (sale-save: to `bare` of the same size), and the "Sale Report" list
// of one month (its first page and the totals) at each size. WARDEX_BENCH_REUSE=1 reuses
// the databases of an earlier run. Not a test: nothing is asserted.
#include "BenchSupport.h"
#include "Consumption.h"
#include "PagedGridModel.h"
#include "PharmacyData.h"
#include "PostingRun.h"
#include "ReportData.h"
#include "SaleDesk.h"
#include "Schema.h"
#include "Session.h"
#include "StockDocuments.h"
#include "StockModel.h"
#include "StockReports.h"
#include "TradeReports.h"

#include <QDate>
#include <QGuiApplication>
#include <QSqlQuery>
#include <cstdio>
#include <map>

using namespace wdx;

namespace {

// The best-seller sold: item 3 is among the first 1% and sold in loose units too.
const QString kItem = QStringLiteral("3");

std::map<QString, double> measure(Database& db, int runs)
{
    const qint64 patient = db.scalar(QStringLiteral("select min(PID) from Patients")).toLongLong();
    std::vector<double> recompute, baseline, purchaseSave, issueSave, saleSave, bare, posting,
        consumptionSave, presentStock, presentQuery, saleReport;
    Session session = Session::administrator(QStringLiteral("BENCH"), &db);
    // Ten batches at the counter with a pack or more to sell.
    QList<SaleLine> saleLines;
    {
        QSqlQuery q = db.exec(QStringLiteral("select Code, Batch from BatchExpIssued"
                                             " where IssID = 1 and Qty >= 2 order by Code, Batch"
                                             " limit 10"));
        while (q.next()) {
            SaleLine l;
            l.sno = int(saleLines.size()) + 1;
            l.code = q.value(0).toString();
            l.name = QStringLiteral("Item ") + l.code;
            l.batch = q.value(1).toString();
            l.qty = 1;
            l.pack = 1;
            l.units = 0;
            l.stp = 100;
            l.cost = 80;
            saleLines.append(l);
        }
    }
    // Ten batches at the laboratory with a pack or more to use.
    ConsumptionNote consumed;
    consumed.point = 2;
    {
        QSqlQuery q = db.exec(QStringLiteral("select Code, Batch from BatchExpIssued"
                                             " where IssID = 2 and Qty >= 2 order by Code, Batch"
                                             " limit 10"));
        while (q.next())
            consumed.lines.append({int(consumed.lines.size()) + 1, q.value(0).toString(), QString(),
                                   q.value(1).toString(), 1, 0});
    }
    for (int r = 0; r < runs; ++r) {
        // The sale is rolled back, so every run sells the same line against the same data.
        Transaction tx(db);
        const qint64 inv = db.insertReturning(
            QStringLiteral("insert into InvM (RNDT, Dat, InvTime, PID) values (?, ?, '12:00:00',"
                           " ?) returning InvNo"),
            {QStringLiteral("BENCHSALE%1").arg(r), QDate(2026, 3, 2), patient});
        db.exec(QStringLiteral("insert into Invoice (InvNo, sno, Code, Batch, STP, Qty, Units,"
                               " Pack) values (?, 1, ?, 'B1', 100, 0, 1, 10)"),
                {inv, kItem});
        QList<Shortage> shortages;
        recompute.push_back(timed([&] {
            shortages =
                StockModel(db).settle({{Movement::Sale, 1, kItem, QStringLiteral("B1"), 1}});
        }));
        if (!shortages.isEmpty())
            throw DbError(QStringLiteral("the best-seller is out of stock"));
        baseline.push_back(timed([&] {
            QSqlQuery q = db.exec(QStringLiteral("select Qty, Units from StockIssued"
                                                 " where Code = ? and ISSID = 1"),
                                  {kItem});
            q.next();
        }));
        // A card and a note of ten lines; rolled back with the sale.
        db.exec(QStringLiteral("insert into Supplier (SID, Name) values (-77, 'Bench')"
                               " on conflict (SID) do nothing"));
        PurchaseCard card;
        card.supplier = -77;
        card.onAccount = true;
        IssueNote note;
        note.point = 2;
        for (int i = 1; i <= 10; ++i) {
            PurchaseLine l;
            l.sno = i;
            l.code = QString::number(i * 7);
            l.batch = QStringLiteral("BENCH%1").arg(r);
            l.expiry = QStringLiteral("Dec-2030");
            l.tp = 10 + i;
            l.retail = 12 + i;
            l.qty = 10;
            l.bon = 1;
            card.lines.append(l);
            note.lines.append({i, l.code, QString(), l.batch, 5});
        }
        SaveResult saved;
        purchaseSave.push_back(
            timed([&] { saved = PurchaseDesk(db, session, PurchaseKind::Purchase).save(card); }));
        if (!saved.ok())
            throw DbError(saved.problem ? saved.problem->text : QStringLiteral("purchase"));
        issueSave.push_back(
            timed([&] { saved = IssueDesk(db, session, IssueKind::Issue).save(note); }));
        if (!saved.ok())
            throw DbError(saved.problem ? saved.problem->text : QStringLiteral("issue"));

        consumptionSave.push_back(
            timed([&] { saved = ConsumptionDesk(db, session).save(consumed); }));
        if (!saved.ok())
            throw DbError(saved.problem ? saved.problem->text : QStringLiteral("consumption"));

        SaleBill bill;
        bill.patient = patient;
        bill.lines = saleLines;
        SaleResult sold;
        saleSave.push_back(timed([&] { sold = SaleDesk(db, session, SaleKind::Sale).save(bill); }));
        if (!sold.ok())
            throw DbError(sold.problem ? sold.problem->text : QStringLiteral("sale"));
        // The same thirteen rows, inserted bare in one transaction.
        bare.push_back(timed([&] {
            Transaction rows(db);
            const qint64 no = db.insertReturning(
                QStringLiteral("insert into InvM (RNDT, Dat, InvTime, PID, Net, Total)"
                               " values (?, ?, '12:00:00', ?, 1000, 1000) returning InvNo"),
                {QStringLiteral("BENCHBARE%1").arg(r), QDate(2026, 3, 2), patient});
            for (const SaleLine& l : saleLines)
                db.exec(QStringLiteral("insert into Invoice (InvNo, sno, RNDT, Code, name, Batch,"
                                       " STP, Qty, Units, Pack, Net, Cost, Profit)"
                                       " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {no, l.sno, QStringLiteral("BENCHBARE%1").arg(r), l.code, l.name, l.batch,
                         l.stp, l.qty, l.units, l.pack, l.net(), l.cost, l.profit()});
            for (int side = 0; side < 2; ++side)
                db.exec(QStringLiteral("insert into AccTransactions (AccTID, RefID, PerID, RNDT,"
                                       " LOC, TrDate, TrTime, Description, DR, CR, RSNO, SnID)"
                                       " values (?, ?, ?, ?, 11, ?, '12:00:00', 'bench', ?, ?, ?,"
                                       " 1)"),
                        {side ? 108 : 107, side ? 107 : 108, patient,
                         QStringLiteral("BENCHBARE%1").arg(r), QDate(2026, 3, 2),
                         side ? 0.0 : 1000.0, side ? 1000.0 : 0.0, patient});
            rows.commit();
        }));
    }
    // Reports only read: no transaction to undo.
    for (int r = 0; r < runs; ++r) {
        presentStock.push_back(timed([&] {
            for (int point : {0, 1}) {
                const ReportPages pages =
                    stockreport::presentStockPrintout({point, {}, -1, {}}).prepare(session);
                if (pages.pages.isEmpty())
                    throw DbError(QStringLiteral("no present stock"));
            }
        }));
        presentQuery.push_back(timed([&] {
            for (int point : {0, 1}) {
                const ListQuery q = stockreport::presentStock({point, {}, -1, {}});
                if (ReportData::fromSql(db, q.sql, q.params).rows.isEmpty())
                    throw DbError(QStringLiteral("no present stock"));
            }
        }));
        // What "&Show List" waits for: the grid's first page and the totals of every row.
        saleReport.push_back(timed([&] {
            tradereport::SaleFilter f;
            f.dates = {true, QDate(2026, 3, 1), QDate(2026, 3, 31)};
            PagedGridModel list(db);
            list.start(tradereport::saleList(db, f));
            tradereport::saleTotals(db, f);
            if (list.rowCount() == 0)
                throw DbError(QStringLiteral("no sales in the month"));
        }));
    }
    // The posting run has nothing to restore: the outer transaction of the runs above is gone.
    for (int r = 0; r < runs; ++r) {
        PostingReport found;
        posting.push_back(timed([&] { found = PostRecords(db, session); }));
        if (found.total() != 0)
            throw DbError(QStringLiteral("the posting run found work: ") + found.summary());
    }
    return {{QStringLiteral("recompute"), median(recompute)},
            {QStringLiteral("purchase-save"), median(purchaseSave)},
            {QStringLiteral("issue-save"), median(issueSave)},
            {QStringLiteral("sale-save"), median(saleSave)},
            {QStringLiteral("bare"), median(bare)},
            {QStringLiteral("posting-run"), median(posting)},
            {QStringLiteral("consumption-save"), median(consumptionSave)},
            {QStringLiteral("present-stock"), median(presentStock)},
            {QStringLiteral("present-query"), median(presentQuery)},
            {QStringLiteral("sale-report"), median(saleReport)},
            {QStringLiteral("baseline"), median(baseline)}};
}

} // namespace

int main(int argc, char** argv)
{
    // The present-stock pages are laid out with fonts: a GUI application, without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const BenchArgs args = benchArgs(app.arguments(), 1000, 1000000, 15);
    const QString engine = args.engine;
    const qint64 small = args.small, large = args.large;
    const int runs = args.runs;
    std::map<qint64, std::map<QString, double>> results;
    QString label;
    try {
        for (qint64 n : {small, large}) {
            Target t = open(engine, n, QStringLiteral("benchpharmacy"));
            label = t.label;
            if (reuse()) {
                schema::ensureCurrent(*t.db);
            } else {
                schema::create(*t.db);
                PharmacyData gen;
                gen.items = 10000;
                gen.lines = n;
                const double ms = timed([&] { gen.run(*t.db); });
                std::printf("%s: generated 10000 items and %lld movement lines in %.1f s\n",
                            qPrintable(t.label), n, ms / 1000);
                std::fflush(stdout);
            }
            // The generated invoices carry no ledger rows: give them their pairs in bulk, then
            // let one posting run settle whatever else it finds, so the timed runs find nothing.
            for (const char* side : {"107, 108, Net, 0", "108, 107, 0, Net"})
                t.db->exec(QStringLiteral("insert into AccTransactions (Acc_pID, AccTID, RefID,"
                                          " DR, CR, PerID, RNDT, LOC, TrDate, TrTime, Description,"
                                          " RSNO, UID, PRNo, SnID) select 1, %1, PID, RNDT, 11,"
                                          " Dat, InvTime, 'Sale of medicine', PID, 0, PRNO, 1"
                                          " from InvM m where not exists (select 1 from"
                                          " AccTransactions a where a.RNDT = m.RNDT"
                                          " and a.AccTID = %2)")
                               .arg(QString::fromLatin1(side), QString::fromLatin1(side).left(3)));
            // Point 1 keeps every item at both sizes (a counter lists what it may sell, held or
            // not), so the two present-stock printouts have the same rows and only the movement
            // history behind them differs.
            t.db->exec(QStringLiteral("insert into StockIssued (ISSID, Code, Name, Packing, Retail,"
                                      " TP, Cost) select 1, s.Code, s.Name, s.Packing, s.Retail,"
                                      " s.TP, s.Cost from Stock s where not exists (select 1 from"
                                      " StockIssued i where i.Code = s.Code and i.ISSID = 1)"));
            const double first = timed([&] {
                PostRecords(*t.db, Session::administrator(QStringLiteral("BENCH"), t.db.get()));
            });
            std::printf("%s: first posting run %.1f s\n", qPrintable(t.label), first / 1000);
            measure(*t.db, 3); // warm the caches
            results[n] = measure(*t.db, runs);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.text()), qPrintable(e.sql()));
        return 1;
    }
    std::printf("\n%s, median of %d runs (ms)\n%-10s %12lld %12lld %8s %10s\n", qPrintable(label),
                runs, "workload", small, large, "flat", "/baseline");
    const double base = results[large][QStringLiteral("baseline")];
    for (const QString& op : {QStringLiteral("recompute"), QStringLiteral("purchase-save"),
                              QStringLiteral("issue-save"), QStringLiteral("sale-save"),
                              QStringLiteral("bare"), QStringLiteral("posting-run"),
                              QStringLiteral("consumption-save"), QStringLiteral("present-stock"),
                              QStringLiteral("present-query"), QStringLiteral("sale-report")}) {
        const double s = results[small][op];
        const double l = results[large][op];
        std::printf("%-14s %12.3f %12.3f %8.2f %10.1f\n", qPrintable(op), s, l, s > 0 ? l / s : 0.0,
                    base > 0 ? l / base : 0.0);
    }
    std::printf("sale-save / bare: %.2f at %lld, %.2f at %lld\n",
                results[small][QStringLiteral("sale-save")] /
                    std::max(1e-9, results[small][QStringLiteral("bare")]),
                small,
                results[large][QStringLiteral("sale-save")] /
                    std::max(1e-9, results[large][QStringLiteral("bare")]),
                large);
    return 0;
}
