// wardex-bench-documents <sqlite|postgresql://...> [small=1000] [large=1000000] [runs=15]
// Saves one document of each kind against a database of `small` and one of `large` movement
// lines (as many ledger rows, a tenth as many patients, 10,000 items) and prints, per kind:
//   doc <kind> small=<ms> large=<ms> flat=<large/small> bare=<ratio at large, or -> stmts=<n>
// the medians of the runs, `bare` the save against the same rows inserted one statement each in
// one transaction, and `stmts` the statements the save sends at the large size. Every document
// is saved inside a transaction that is then rolled back, so each run finds the same data.
// WARDEX_BENCH_REUSE=1 measures the databases an earlier run left behind. Not a test: nothing
// is asserted.
#include "BenchSupport.h"
#include "Consumption.h"
#include "Ledger.h"
#include "PharmacyData.h"
#include "PharmacyDocuments.h"
#include "PostingRun.h"
#include "SaleDesk.h"
#include "Schema.h"
#include "Session.h"
#include "StatementCount.h"
#include "StockDocuments.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <cstdio>
#include <map>

using namespace wdx;

namespace {

struct Figure {
    std::vector<double> ms;
    std::vector<double> bare;
    qint64 statements = 0;
};

using Figures = std::map<QString, Figure>;

// Ten batches at a point holding two packs or more.
QList<std::pair<QString, QString>> heldBatches(Database& db, int point)
{
    QList<std::pair<QString, QString>> out;
    QSqlQuery q = db.exec(QStringLiteral("select Code, Batch from BatchExpIssued"
                                         " where IssID = ? and Qty >= 2 order by Code, Batch"
                                         " limit 10"),
                          {point});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

void check(bool ok, const std::optional<Problem>& problem, const char* what)
{
    if (!ok)
        throw DbError(problem ? problem->text : QString::fromLatin1(what));
}

// Times one save and counts its statements.
template <typename F> void save(Database& db, Figure& f, F&& work)
{
    const qint64 before = statementCount(db);
    f.ms.push_back(timed(work));
    f.statements = statementCount(db) - before;
}

void measure(Database& db, int runs, Figures& out)
{
    const qint64 patient = db.scalar(QStringLiteral("select min(PID) from Patients")).toLongLong();
    Session session = Session::administrator(QStringLiteral("BENCH"), &db);
    const auto counter = heldBatches(db, 1);
    const auto lab = heldBatches(db, 2);
    if (counter.size() < 10 || lab.size() < 10)
        throw DbError(QStringLiteral("too few batches held at the points"));
    db.exec(QStringLiteral("insert into Supplier (SID, Name) values (-77, 'Bench')"
                           " on conflict (SID) do nothing"));
    for (int r = 0; r < runs; ++r) {
        Transaction undo(db);
        // Purchase and its return: ten new batches of ten packs, one pack of each back.
        IssueNote issue;
        const PurchaseCard card = benchPurchase(r, &issue);
        SaveResult saved;
        save(db, out[QStringLiteral("purchase")], [&] {
            saved = PurchaseDesk(db, session, PurchaseKind::Purchase).save(card);
        });
        check(saved.ok(), saved.problem, "purchase");
        PurchaseCard back = card;
        for (PurchaseLine& l : back.lines) {
            l.qty = 1;
            l.bon = 0;
        }
        save(db, out[QStringLiteral("purchase-return")], [&] {
            saved = PurchaseDesk(db, session, PurchaseKind::Return).save(back);
        });
        check(saved.ok(), saved.problem, "purchase return");

        // Issue of those batches to point 2 and a pack of each back.
        save(db, out[QStringLiteral("issue")],
             [&] { saved = IssueDesk(db, session, IssueKind::Issue).save(issue); });
        check(saved.ok(), saved.problem, "issue");
        IssueNote issueBack = issue;
        for (IssueLine& l : issueBack.lines)
            l.qty = 1;
        save(db, out[QStringLiteral("issue-return")],
             [&] { saved = IssueDesk(db, session, IssueKind::Return).save(issueBack); });
        check(saved.ok(), saved.problem, "issue return");

        // Consumption at the laboratory.
        ConsumptionNote used;
        used.point = 2;
        for (const auto& [code, batch] : lab)
            used.lines.append({int(used.lines.size()) + 1, code, QString(), batch, 1, 0});
        save(db, out[QStringLiteral("consumption")],
             [&] { saved = ConsumptionDesk(db, session).save(used); });
        check(saved.ok(), saved.problem, "consumption");

        // Sale of ten lines at the counter, its return against the invoice, and the same rows
        // of the sale inserted bare.
        SaleBill bill;
        bill.patient = patient;
        for (const auto& [code, batch] : counter) {
            SaleLine l;
            l.sno = int(bill.lines.size()) + 1;
            l.code = code;
            l.name = QStringLiteral("Item ") + code;
            l.batch = batch;
            l.qty = 1;
            l.pack = 1;
            l.stp = 100;
            l.cost = 80;
            bill.lines.append(l);
        }
        SaleResult sold;
        save(db, out[QStringLiteral("sale")],
             [&] { sold = SaleDesk(db, session, SaleKind::Sale).save(bill); });
        check(sold.ok(), sold.problem, "sale");
        SaleBill returned = bill;
        returned.fromInvoice = sold.number;
        SaleResult back2;
        save(db, out[QStringLiteral("sale-return")],
             [&] { back2 = SaleDesk(db, session, SaleKind::Return).save(returned); });
        check(back2.ok(), back2.problem, "sale return");
        out[QStringLiteral("sale")].bare.push_back(timed(
            [&] { bareSale(db, QStringLiteral("BENCHBARE%1").arg(r), patient, bill.lines); }));

        // A journal voucher of two rows.
        save(db, out[QStringLiteral("voucher")], [&] {
            LedgerEntry e;
            e.RNDT = QStringLiteral("BENCHVOUCHER%1").arg(r);
            e.LOC = Loc::Voucher;
            e.addPair(Account::Bank, Account::Cash, 500.0, QStringLiteral("Deposit"),
                      QStringLiteral("Deposit"));
            Ledger(db, session).post(e);
        });
    }
    // The posting run with nothing to restore, outside any transaction of the runs above: as
    // after login and on the timer (incremental), and as asked for (full).
    for (int r = 0; r < runs; ++r)
        for (const auto& [kind, scope] :
             {std::pair{QStringLiteral("posting-run"), PostingScope::Incremental},
              std::pair{QStringLiteral("posting-run-full"), PostingScope::Full}}) {
            PostingReport found;
            save(db, out[kind], [&] { found = PostRecords(db, session, scope); });
            if (found.total() != 0)
                throw DbError(QStringLiteral("the posting run found work: ") + found.summary());
        }
}

// The database of one size: items and movements from the pharmacy generator, a tenth as many
// patients as lines, the sale invoices' ledger pairs and vouchers up to `lines` ledger rows.
void fill(Database& db, qint64 lines)
{
    schema::create(db);
    db.exec(QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s"
                           " WHERE n < ?) INSERT INTO Patients (PName) SELECT 'Patient ' || n"
                           " FROM s"),
            {std::max<qint64>(100, lines / 10)});
    PharmacyData gen;
    gen.items = 10000;
    gen.lines = lines;
    gen.run(db);
    for (const char* side : {"107, 108, Net, 0", "108, 107, 0, Net"})
        db.exec(QStringLiteral("insert into AccTransactions (Acc_pID, AccTID, RefID, DR, CR, PerID,"
                               " RNDT, LOC, TrDate, TrTime, Description, RSNO, UID, PRNo, SnID)"
                               " select 1, %1, PID, RNDT, 11, Dat, InvTime, 'Sale of medicine',"
                               " PID, 0, PRNO, 1 from InvM m where not exists (select 1 from"
                               " AccTransactions a where a.RNDT = m.RNDT and a.AccTID = %2)")
                    .arg(QString::fromLatin1(side), QString::fromLatin1(side).left(3)));
    const qint64 have = db.scalar(QStringLiteral("select count(*) from AccTransactions")).toLongLong();
    if (have < lines)
        db.exec(QStringLiteral(
                    "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < ?)"
                    " INSERT INTO AccTransactions (Acc_pID, AccTID, RefID, DR, CR, PerID, RNDT, LOC,"
                    " TrDate, TrTime, Description, RSNO, UID, PRNo, SnID)"
                    " SELECT 1, CASE WHEN n % 2 = 0 THEN 130 ELSE 107 END,"
                    " CASE WHEN n % 2 = 0 THEN 107 ELSE 130 END,"
                    " CASE WHEN n % 2 = 0 THEN 100 ELSE 0 END, CASE WHEN n % 2 = 0 THEN 0 ELSE 100 END,"
                    " 0, 'V' || ((n + 1) / 2), 0, '2026-03-01', '09:00:00', 'Deposit', 0, 0, '', 0"
                    " FROM s"),
                {(lines - have) / 2 * 2});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const BenchArgs args = benchArgs(app.arguments(), 1000, 1000000, 15);
    std::map<qint64, Figures> results;
    try {
        for (qint64 n : {args.small, args.large}) {
            Target t = open(args.engine, n, QStringLiteral("benchdocs"));
            if (reuse()) {
                schema::ensureCurrent(*t.db);
            } else {
                const double ms = timed([&] { fill(*t.db, n); });
                std::printf("%s: %lld movement lines generated in %.1f s\n", qPrintable(t.label), n,
                            ms / 1000);
                std::fflush(stdout);
            }
            // One full run settles what the generator left for the posting run to find and sets
            // the mark.
            PostRecords(*t.db, Session::administrator(QStringLiteral("BENCH"), t.db.get()));
            Figures warm;
            measure(*t.db, 2, warm);
            measure(*t.db, args.runs, results[n]);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.text()), qPrintable(e.sql()));
        return 1;
    }
    for (const QString& kind :
         {QStringLiteral("sale"), QStringLiteral("sale-return"), QStringLiteral("purchase"),
          QStringLiteral("purchase-return"), QStringLiteral("issue"), QStringLiteral("issue-return"),
          QStringLiteral("consumption"), QStringLiteral("voucher"), QStringLiteral("posting-run"),
          QStringLiteral("posting-run-full")}) {
        const Figure& s = results[args.small][kind];
        const Figure& l = results[args.large][kind];
        const double sm = median(s.ms), lm = median(l.ms);
        const QString bare = l.bare.empty()
                                 ? QStringLiteral("-")
                                 : QString::number(lm / std::max(1e-9, median(l.bare)), 'f', 2);
        std::printf("doc %s small=%.2f large=%.2f flat=%.2f bare=%s stmts=%lld\n", qPrintable(kind),
                    sm, lm, sm > 0 ? lm / sm : 0.0, qPrintable(bare), l.statements);
    }
    return 0;
}
