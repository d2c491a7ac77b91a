// wardex-bench-pharmacy [sqlite|postgresql://...] [small] [large] [runs]
// Builds a pharmacy of 10,000 items with `small` and with `large` movement lines (1,000 and
// 1,000,000 unless told) and times, at both sizes, what every pharmacy document repeats:
//   recompute  the stock model's settle step after one sold line of a best-seller (lock,
//              the point's item and batch recomputations, the shortage check);
//   purchase-save  a 10-line purchase card saved whole (header, lines, batch rows, prices,
//              second copy, ledger pair, supplier balance, settle);
//   issue-save a 10-line issue note of those batches to a point;
//   baseline   reading that item's stored quantity at the point once.
// Prints the median of the runs, the ratio large / small ("flat") and the ratio to the bare
// baseline at the large size. WARDEX_BENCH_REUSE=1 reuses the databases of an earlier run.
// Not a test: nothing is asserted.
#include "BenchSupport.h"
#include "PharmacyData.h"
#include "Schema.h"
#include "Session.h"
#include "StockDocuments.h"
#include "StockModel.h"

#include <QCoreApplication>
#include <QDate>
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
    std::vector<double> recompute, baseline, purchaseSave, issueSave;
    Session session = Session::administrator(QStringLiteral("BENCH"), &db);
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
    }
    return {{QStringLiteral("recompute"), median(recompute)},
            {QStringLiteral("purchase-save"), median(purchaseSave)},
            {QStringLiteral("issue-save"), median(issueSave)},
            {QStringLiteral("baseline"), median(baseline)}};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString engine = a.size() > 1 ? a[1] : QStringLiteral("sqlite");
    const qint64 small = a.size() > 2 ? a[2].toLongLong() : 1000;
    const qint64 large = a.size() > 3 ? a[3].toLongLong() : 1000000;
    const int runs = a.size() > 4 ? a[4].toInt() : 15;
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
                              QStringLiteral("issue-save")}) {
        const double s = results[small][op];
        const double l = results[large][op];
        std::printf("%-14s %12.3f %12.3f %8.2f %10.1f\n", qPrintable(op), s, l, s > 0 ? l / s : 0.0,
                    base > 0 ? l / base : 0.0);
    }
    return 0;
}
