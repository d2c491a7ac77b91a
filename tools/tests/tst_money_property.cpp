// Random documents of every money kind through the services, hostile ones among them, with
// counter sessions closed along the way. Afterwards the cash each origin moved is worked out
// again from the saved documents' own rows (vouchers, advances and salary payments: from what
// was handed over) with this test's own integer arithmetic; the cash account must equal it to
// the cent, and the check must find nothing.
//
// Seeds: three fixed ones, or the one in WARDEX_MONEY_SEED. A failure names its seed.
#include "AccountSessions.h"
#include "Checker.h"
#include "LabOrderDesk.h"
#include "Ledger.h"
#include "MoneyFixture.h"
#include "RegistrationDesk.h"
#include "SaleDesk.h"
#include "TestDatabase.h"
#include "Voucher.h"

#include <QApplication>
#include <QMap>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

using namespace wdx;
using namespace wdx::test;

namespace {

// n / d rounded half away from zero, in the test's own terms.
qint64 halfAway(qint64 n, qint64 d)
{
    // C++ division truncates toward zero and the remainder keeps the sign of n, so the size of r
    // decides. When 2|r| >= d, q moves one step further from zero. For n = -15, d = 10: q = -1, r
    // = -5, and 10 >= 10 gives -2. For n = 14: q = 1, r = 4, and 8 < 10 leaves 1. Every caller
    // below passes a positive d.
    const qint64 q = n / d, r = n % d;
    if (2 * (r < 0 ? -r : r) >= d)
        return q + (n < 0 ? -1 : 1);
    return q;
}

// Reads a stored money column through Money, so every sum in this test is whole cents in qint64
// and never doubles.
qint64 centsOf(const QVariant& v)
{
    return Money::fromDb(v).cents();
}

// Hundredths of a percent as stored.
qint64 hundredthsOf(const QVariant& v)
{
    // A percent column read through the same conversion: a Disc of 12.5 becomes 1250, so 10000 -
    // 1250 = 8750 ten-thousandths of the price remain.
    return Money::fromDb(v).cents();
}

// Each is stocked at the counter below. Purchase and sale line i always uses Codes[i], so a bill
// of one to three lines draws from the first three codes.
const char* const Codes[] = {"AMX", "PCM", "BRF", "ORS", "INS", "SYR"};

} // namespace

class TestMoneyProperty : public QObject {
    Q_OBJECT
private slots:
    void cashEqualsTheDocuments_data();
    void cashEqualsTheDocuments();
};

// One row per seed. A seed set in the environment replaces the three fixed ones, so a failing run
// can be repeated alone.
void TestMoneyProperty::cashEqualsTheDocuments_data()
{
    QTest::addColumn<quint64>("seed");
    const QByteArray fixed = qgetenv("WARDEX_MONEY_SEED");
    if (!fixed.isEmpty()) {
        // The row is named with the text as typed. Text that is not a number parses as 0.
        QTest::addRow("seed %s", fixed.constData()) << fixed.toULongLong();
        return;
    }
    for (quint64 s : {20261214ULL, 7ULL, 4242ULL})
        QTest::addRow("seed %llu", s) << s;
}

void TestMoneyProperty::cashEqualsTheDocuments()
{
    QFETCH(quint64, seed);
    // Appended to every failure message, so the message itself says how to rerun that case.
    const QByteArray where = "WARDEX_MONEY_SEED=" + QByteArray::number(seed);
    TestDatabase t;
    Database& db = t.db();
    Session& session = t.session();
    MoneyFixture fx(db, session);
    // The same seed gives the same sequence of picks, and so the same documents on a fresh test
    // database.
    QRandomGenerator random(seed);
    // pick(n) is in [0, n). pick(2) == 0 is an even chance, pick(20) == 0 one in twenty.
    auto pick = [&](qint64 n) { return random.bounded(n); };
    // Amounts with cents, as typed.
    auto amount = [&](int lo, int hi) { return double(random.bounded(lo * 100, hi * 100)) / 100.0; };

    // What was handed over where the documents keep no rows of their own, in cents.
    QMap<int, qint64> handed; // LOC -> cash in (negative: out)
    // Card number -> paid in cash. Every saved card's ledger posting is checked, but only cash
    // cards add to the expected cash.
    QMap<qint64, bool> cashCards, cashReturnCards;
    int saved = 0, refused = 0;
    // A returned Problem counts as a refusal, none as a save. A desk that both checks and saves
    // still counts once.
    const auto count = [&](const std::optional<Problem>& p) { p ? ++refused : ++saved; };

    // 400 of batch B1 per code, so sales and returns have stock to draw on.
    for (const char* code : Codes)
        fx.stockAtCounter(QString::fromLatin1(code), QStringLiteral("B1"), 400);
    QList<qint64> eids;
    {
        QSqlQuery q = db.exec("select EID from PayRoll order by EID");
        while (q.next())
            eids.append(q.value(0).toLongLong());
    }
    // Advances and salary pick from this list, and bounded(0) must not be reached.
    QVERIFY2(!eids.isEmpty(), where.constData());

    // What the hospital's own days and the stock put at the counter moved before, for the
    // origins recomputed from what was handed over and from this test's own cards.
    {
        // Cash these origins had already moved before the run, taken as their starting point.
        // Origins not listed here are rebuilt below in full from their documents' rows, so they
        // need no starting value. dialect().cents turns DR and CR into integer cents in SQL.
        QSqlQuery q = db.exec(QStringLiteral("select LOC, SUM(%1 - %2) from AccTransactions"
                                             " where AccTID = 107 and LOC in (0, 8, 10, 13, 14,"
                                             " 15, 16) group by LOC")
                                  .arg(db.dialect().cents("DR"), db.dialect().cents("CR")));
        while (q.next())
            handed[q.value(0).toInt()] += q.value(1).toLongLong();
    }

    const int documents = 240;
    for (int n = 0; n < documents; ++n) {
        // Thirteen kinds, with 11 and 12 falling to the default. A session close is therefore
        // twice as likely as any one document kind.
        const int kind = int(pick(13));
        switch (kind) {
        case 0: { // registration
            RegistrationDesk desk(db, session);
            RegistrationFields f = desk.ClearAll();
            f.name = QStringLiteral("Patient %1").arg(n);
            f.gender = QStringLiteral("Male");
            f.age = QStringLiteral("30");
            const QList<DepartmentChoice> deps = desk.departments();
            // Takes the first department, then skips this pick uncounted when it has no
            // consultant.
            f.depId = deps.first().DepID;
            const QList<Consultant> cs = desk.consultants(f.depId);
            if (cs.isEmpty())
                break;
            f.eid = int(cs.first().eid);
            desk.LoadAccount(0);
            desk.chooseConsultant(cs.first());
            // Save runs only when the check passes. Either problem is counted once.
            auto p = desk.check(f);
            if (!p)
                p = desk.save(f);
            count(p);
            break;
        }
        case 1: { // admission, recovery with or without a discount, maybe a discharge
            AdmissionDesk desk(db, session);
            const QString pr = fx.admit(desk, amount(300, 3000));
            // An admission that could not be made skips the recovery and the discharge.
            if (pr.isEmpty())
                break;
            // One recovery in five is negative, so refusals come up as well as saves.
            const double received = pick(5) == 0 ? -amount(1, 100) : amount(100, 2000);
            const double discount = pick(3) == 0 ? amount(0, 300) : 0.0;
            count(desk.saveRecovery(received, discount));
            // Half the admissions are also discharged. The discharge is counted on its own, so one
            // pick can add two counts.
            if (pick(2) == 0)
                count(desk.discharge(desk.startDischarge(), QDate::currentDate(), {}));
            break;
        }
        case 2: { // lab order
            LabOrderDesk desk(db, session);
            desk.ClearAll();
            RegistrationFields f;
            // Orders against the latest patient. A record that will not load skips this pick.
            const qint64 sno = db.scalar("select max(SNO) from PHistory").toLongLong();
            if (!desk.LoadRecord(sno, f))
                break;
            // Each test is added with an even chance unless already on the order, and one in three
            // carries a discount. saveTests is counted even when nothing was added.
            for (const char* test : {"HB", "ESR", "CBC"})
                if (pick(2) == 0 && !desk.hasTest(QString::fromLatin1(test)))
                    count(desk.addTest(QString::fromLatin1(test), 0,
                                       pick(3) == 0 ? amount(0, 250) : 0.0));
            count(desk.saveTests());
            break;
        }
        case 3:
        case 4: { // purchase or purchase return, cash or on account, hostile now and then
            const bool isReturn = kind == 4;
            QList<PurchaseLine> lines;
            // One to three lines. Returns take at most three packs a line, purchases up to twenty.
            const int k = 1 + int(pick(3));
            for (int i = 0; i < k; ++i) {
                PurchaseLine l = MoneyFixture::line(i + 1, QString::fromLatin1(Codes[i]),
                                                    QStringLiteral("B1"), amount(1, 900),
                                                    1 + int(pick(isReturn ? 3 : 20)));
                // Half the lines get no discount, the rest 0.00 to 19.99 percent.
                l.disc = double(pick(2) == 0 ? 0 : pick(2000)) / 100.0;
                l.stax = pick(2) == 0 ? 0.0 : amount(0, 20);
                l.bon = int(pick(3));
                // Per line: a 150 percent discount one time in fifteen, a negative quantity one
                // time in twenty.
                if (pick(15) == 0)
                    l.disc = 150; // refused
                if (pick(20) == 0)
                    l.qty = -l.qty; // refused
                lines.append(l);
            }
            const bool onAccount = pick(2) == 0;
            const SaveResult r =
                fx.purchase(lines, onAccount, 1 + int(pick(2)),
                            isReturn ? PurchaseKind::Return : PurchaseKind::Purchase);
            count(r.problem);
            // Only saved cards are recorded, with whether they were paid in cash.
            if (r.ok())
                (isReturn ? cashReturnCards : cashCards).insert(r.number, !onAccount);
            break;
        }
        case 5:
        case 6: { // sale, or a return from an invoice
            if (kind == 6) {
                // A null maximum means no sale is saved yet, so there is nothing to return.
                const QVariant inv = db.scalar("select max(InvNo) from InvM");
                if (inv.isNull())
                    break;
                SaleDesk desk(db, session, SaleKind::Return);
                SaleBill back;
                // Returns from one of the three latest invoice numbers. A true result from the
                // loader ends the pick uncounted; only false goes on to save.
                if (desk.loadInvoiceForReturn(inv.toLongLong() - pick(3), back))
                    break;
                // Dropping the last line half the time makes some returns partial.
                if (back.lines.size() > 1 && pick(2) == 0)
                    back.lines.removeLast();
                count(desk.save(back).problem);
                break;
            }
            SaleDesk desk(db, session, SaleKind::Sale);
            SaleBill bill;
            bill.patient = 1;
            const int k = 1 + int(pick(3));
            for (int i = 0; i < k; ++i) {
                // Dereferenced as it stands. Every code in Codes was stocked at the counter above.
                SaleLine l = *desk.pointItem(QString::fromLatin1(Codes[i]));
                l.sno = i + 1;
                l.batch = QStringLiteral("B1");
                l.stp = amount(1, 300);
                l.disc = double(pick(2) == 0 ? 0 : pick(3000)) / 100.0;
                l.stax = pick(3) == 0 ? amount(0, 5) : 0.0;
                // Zero to two packs plus zero to pack-1 loose units. When both come out zero, one
                // pack is forced so the line has a quantity.
                l.qty = int(pick(3));
                l.units = l.pack > 1 ? int(pick(l.pack)) : 0;
                if (l.qty == 0 && l.units == 0)
                    l.qty = 1;
                if (pick(20) == 0)
                    l.disc = -5; // refused
                bill.lines.append(l);
            }
            // Type 2 gives a percent of 0 to 14.99. Type 1 gives an amount of 0 to 20, which the
            // check below takes from the stored DiscAmount.
            bill.discType = pick(2) == 0 ? 1 : 2;
            bill.disc = bill.discType == 2 ? double(pick(1500)) / 100.0 : amount(0, 20);
            count(desk.save(bill).problem);
            break;
        }
        case 7: { // voucher: cash against another account, one in eight unbalanced
            Voucher v(db, session, Loc::Voucher);
            const double a = amount(1, 5000);
            const bool in = pick(2) == 0;
            // An unbalanced voucher has its other side 0.01 off, one voucher in eight.
            const bool unbalanced = pick(8) == 0;
            VoucherLine cash{Account::Cash, QStringLiteral("Cash"), QStringLiteral("p"),
                             in ? a : 0.0, in ? 0.0 : a, 0, 0, {}};
            VoucherLine other{Account::Bank, QStringLiteral("Bank"), QStringLiteral("p"),
                              in ? 0.0 : a + (unbalanced ? 0.01 : 0.0),
                              in ? a + (unbalanced ? 0.01 : 0.0) : 0.0, 0, 0, {}};
            // Stops at the first problem, so a refused line leaves the save untried.
            std::optional<Problem> p = v.addLine(cash);
            if (!p)
                p = v.addLine(other);
            if (!p)
                p = v.save();
            count(p);
            if (!p)
                handed[Loc::Voucher] += (in ? 1 : -1) * Money::fromDouble(a).cents();
            break;
        }
        case 8: { // advance in cash or by cheque
            Payroll p(db, session);
            const qint64 eid = eids.at(int(pick(eids.size())));
            // Whole hundreds from 100 to 5000.
            const double a = double(100 * (1 + pick(50)));
            const bool cheque = pick(3) == 0;
            const auto problem =
                p.payAdvance({eid, a, double(100 * pick(30)), cheque, cheque ? 1 : 0,
                              QDate::currentDate()});
            count(problem);
            // A cheque advance leaves the counter untouched. A cash one of 300 adds -30000 cents.
            if (!problem && !cheque)
                handed[Loc::StaffAdvance] -= qint64(a) * 100;
            break;
        }
        case 9: { // salary month: close the open one and generate the next
            Payroll p(db, session);
            // Only the generate step is counted. The close is not.
            if (auto open = p.openMonth())
                p.closeMonth(open->Mont);
            count(p.generate(p.proposedMonth(QDate::currentDate())));
            break;
        }
        case 10: { // salary payment or deduction
            Payroll p(db, session);
            const auto open = p.openMonth();
            // Skipped when no month is open or the employee has no row in it.
            if (!open)
                break;
            const qint64 eid = eids.at(int(pick(eids.size())));
            const auto row = p.monthRow(eid, open->Mont);
            if (!row)
                break;
            SalaryAdjustment a;
            a.EID = eid;
            a.Mont = open->Mont;
            // The row's own figures are carried over as they stand around the payment or
            // deduction.
            a.Dys = row->Dys;
            a.PrevC = row->PrevC;
            a.Pother = row->Pother;
            a.DOP = row->DOP;
            a.Dother = row->Dother;
            // One in four is a deduction. One in three goes by the second mode, which moves no
            // counter cash here.
            a.transaction = pick(4) == 0 ? SalaryTransaction::Deduction : SalaryTransaction::Payment;
            a.mode = pick(3) == 0 ? PaymentMode::Second : PaymentMode::Cash;
            a.bankId = 1;
            a.amount = double(100 * (1 + pick(30)));
            const auto problem = p.saveAdjustment(a);
            count(problem);
            const bool cash = a.mode == PaymentMode::Cash;
            if (!problem && cash)
                handed[Loc::SalaryPayment] +=
                    (a.transaction == SalaryTransaction::Payment ? -1 : 1) * qint64(a.amount) * 100;
            break;
        }
        default: { // a counter's session closed with the cash it holds
            AccountSessions sessions(db, session);
            const int counter = 1 + int(pick(4));
            const int snid = sessions.ActiveSessionId(counter);
            // Closes with exactly the cash the session reports, in figures and in Money's text.
            const double cash = sessions.sessionCash(counter, snid);
            count(sessions.closeAndStartNew({counter, snid, cash, Money::fromDouble(cash).text(),
                                             QStringLiteral("Depositor"),
                                             QStringLiteral("Receiver")}));
            break;
        }
        }
    }
    qInfo("%s: %d saved, %d refused", where.constData(), saved, refused);
    // Fewer than a third saved, or nothing refused, would make the run prove little about either
    // path.
    QVERIFY2(saved > documents / 3 && refused > 0, where.constData());

    // The cash account, origin by origin, as the ledger has it.
    QMap<int, qint64> ledger;
    {
        // The ledger side for every origin. Origins that never posted read as 0 through value()
        // below.
        QSqlQuery q = db.exec(QStringLiteral("select LOC, SUM(%1 - %2) from AccTransactions"
                                             " where AccTID = 107 group by LOC")
                                  .arg(db.dialect().cents("DR"), db.dialect().cents("CR")));
        while (q.next())
            ledger.insert(q.value(0).toInt(), q.value(1).toLongLong());
    }
    // The documents' own rows: what the counters received.
    QMap<int, qint64> expected = handed;
    {
        // Counter receipts kept on the documents themselves. LOC 6 counts only rows whose ACTNo is
        // the cash account.
        QSqlQuery q = db.exec("select LOC, AmtRec from PAccount where LOC in (3, 4, 7) or"
                              " (LOC = 6 and ACTNo = 107)");
        while (q.next())
            expected[q.value(0).toInt()] += centsOf(q.value(1));
    }
    // Purchases: each cash card's lines, (TP less Disc % + S.Tax) x Qty, summed and made whole.
    for (const auto& [table, lines, loc, cards, sign] :
         {std::tuple{"PurchM", "Purchase", int(Loc::Purchase), &cashCards, -1},
          std::tuple{"PRetM", "PReturn", int(Loc::PurchaseReturn), &cashReturnCards, 1}}) {
        Q_UNUSED(table);
        for (auto it = cards->cbegin(); it != cards->cend(); ++it) {
            QSqlQuery q = db.exec(QStringLiteral("select TP, Disc, Stax, Qty from %1 where Crd = ?")
                                      .arg(QLatin1String(lines)),
                                  {it.key()});
            qint64 total = 0;
            while (q.next()) {
                // Per pack: TP 10.00 with Disc 12.5 gives 1000 x 8750 / 10000 = 875, plus S.Tax
                // 0.50 = 925 cents. With Qty 3 the card totals 2775.
                const qint64 pack =
                    halfAway(centsOf(q.value(0)) * (10000 - hundredthsOf(q.value(1))), 10000) +
                    centsOf(q.value(2));
                total += pack * q.value(3).toLongLong();
            }
            // Made whole to the nearest unit: 2775 rounds to 28 units, which is 2800 cents.
            const qint64 whole = halfAway(total, 100) * 100;
            // Every saved card, cash or on account, must post this whole amount to account 136
            // under its entry and origin.
            const qint64 posted = fx.ledgerCents("CR + DR", QStringLiteral("LOC = ? and RNDT ="
                                                 " (select RNDT from %1 where Crd = ?) and"
                                                 " AccTID = 136").arg(QLatin1String(table)),
                                                 {loc, it.key()});
            QVERIFY2(posted == whole, qPrintable(QStringLiteral("%1 card %2: %3 posted, %4 from its"
                                                                " lines (%5)")
                                                     .arg(QLatin1String(table))
                                                     .arg(it.key())
                                                     .arg(posted)
                                                     .arg(whole)
                                                     .arg(QString::fromLatin1(where))));
            // Only cash cards move the cash account. A purchase takes cash out, a return brings it
            // in.
            if (it.value())
                expected[loc] += sign * whole;
        }
    }
    // Sales and returns: every line (price less Disc % + S.Tax) x (Qty + Units/Pack), the bill
    // made whole, less its discount.
    for (const auto& [header, linesTable, loc, sign] :
         {std::tuple{"InvM", "Invoice", int(Loc::Sale), 1},
          std::tuple{"InvR", "InvoiceR", int(Loc::SaleReturn), -1}}) {
        QSqlQuery h = db.exec(QStringLiteral("select InvNo, DiscType, Disc, DiscAmount, Net from %1")
                                  .arg(QLatin1String(header)));
        QList<QVariantList> bills;
        // All headers are read into memory before any line query is run.
        while (h.next())
            bills.append({h.value(0), h.value(1), h.value(2), h.value(3), h.value(4)});
        for (const QVariantList& b : bills) {
            QSqlQuery q = db.exec(QStringLiteral("select STP, Disc, Stax, Qty, Units, Pack from %1"
                                                 " where InvNo = ?")
                                      .arg(QLatin1String(linesTable)),
                                  {b.at(0)});
            qint64 sum = 0;
            while (q.next()) {
                const qint64 each =
                    halfAway(centsOf(q.value(0)) * (10000 - hundredthsOf(q.value(1))), 10000) +
                    centsOf(q.value(2));
                // A Pack of 0 or null is read as 1, so the division below never uses zero.
                const qint64 pack = std::max<qint64>(1, q.value(5).toLongLong());
                // The quantity in loose units is Qty x Pack + Units. Each = 925, Qty 1, Units 3,
                // Pack 10 gives 925 x 13 / 10 = 1202.5, which becomes 1203.
                sum += halfAway(each * (q.value(3).toLongLong() * pack + q.value(4).toLongLong()),
                                pack);
            }
            const qint64 total = halfAway(sum, 100) * 100;
            qint64 net = 0;
            if (sign > 0 && b.at(1).toInt() == 2)
                net = halfAway(halfAway(total * (10000 - hundredthsOf(b.at(2))), 10000), 100) * 100;
            else
                net = total - centsOf(b.at(3));
            // Each bill's stored Net must match its lines, and then adds to its origin.
            QVERIFY2(net == centsOf(b.at(4)),
                     qPrintable(QStringLiteral("%1 %2: net %3 stored, %4 from its lines (%5)")
                                    .arg(QLatin1String(header))
                                    .arg(b.at(0).toLongLong())
                                    .arg(centsOf(b.at(4)))
                                    .arg(net)
                                    .arg(QString::fromLatin1(where))));
            expected[loc] += sign * net;
        }
    }
    // Every origin either side may touch. One missing in both reads 0 = 0.
    for (int loc : {0, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16}) {
        const qint64 got = ledger.value(loc), want = expected.value(loc);
        QVERIFY2(got == want, qPrintable(QStringLiteral("origin %1: the cash account moved %2,"
                                                        " the documents %3 (%4)")
                                             .arg(loc)
                                             .arg(got)
                                             .arg(want)
                                             .arg(QString::fromLatin1(where))));
    }
    // Every entry balances to the cent; the check finds nothing.
    {
        // An entry is one RNDT under one LOC. Only the first unbalanced one is reported.
        QSqlQuery q = db.exec(QStringLiteral("select RNDT, LOC, SUM(%1 - %2) from AccTransactions"
                                             " group by RNDT, LOC having SUM(%1 - %2) <> 0")
                                  .arg(db.dialect().cents("DR"), db.dialect().cents("CR")));
        QString off;
        if (q.next())
            off = QStringLiteral("entry %1 (origin %2) is off by %3 (%4)")
                      .arg(q.value(0).toString())
                      .arg(q.value(1).toInt())
                      .arg(q.value(2).toLongLong())
                      .arg(QString::fromLatin1(where));
        QVERIFY2(off.isEmpty(), qPrintable(off));
    }
    const QList<CheckRule> rules = checkDatabase(db);
    // The database's own rules must find nothing. The report names the rules, and the seed
    // follows.
    QVERIFY2(totalViolations(rules) == 0,
             qPrintable(checkReport(rules) + QString::fromLatin1(where)));
}

WARDEX_TEST_MAIN(TestMoneyProperty)
#include "tst_money_property.moc"
