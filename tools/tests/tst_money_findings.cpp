// The ordinary cases in which the books once disagreed with the cash drawer, each with the
// input that showed it and what the books say now. The check finds every database whole after.
#include "AccountSessions.h"
#include "Checker.h"
#include "LabOrderDesk.h"
#include "Ledger.h"
#include "MoneyFixture.h"
#include "PostingRun.h"
#include "SaleDesk.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

using namespace wdx;
using namespace wdx::test;

class TestMoneyFindings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void advanceRecoveryMovesNoCash();
    void recoveryNeverAboveThePay();
    void recoveryDiscountIsNoCash();
    void outOfBoundsRefused_data();
    void outOfBoundsRefused();
    void purchaseTotalIsTheSumOfItsCents();
    void saleReturnsGiveBackWhatWasPaid();
    void postingRunKeepsTheStoreAboveZero();
    void chequeSalaryRowNamesTheEmployee();
    void discountsNeedTheirRight_data();
    void discountsNeedTheirRight();
    void oldDatabaseGetsNotes();

private:
    Database& db() { return m_tdb->db(); }
    Session& session() { return m_tdb->session(); }
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<MoneyFixture> m_fx;
    bool m_oldRows = false;
};

void TestMoneyFindings::init()
{
    m_tdb = std::make_unique<TestDatabase>();
    m_fx = std::make_unique<MoneyFixture>(db(), session());
    m_oldRows = false;
}

void TestMoneyFindings::cleanup()
{
    if (m_tdb) {
        const QList<CheckRule> rules = checkDatabase(db());
        QVERIFY2(totalViolations(rules) == 0, qPrintable(checkReport(rules)));
        if (!m_oldRows)
            QCOMPARE(notesReport(checkNotes(db())), QString());
    }
    m_fx.reset();
    m_tdb.reset();
}

// A1: an advance of 13,000 paid from the drawer and 2,000 recovered from the salary: the drawer
// is down 13,000 and so is the cash account; salaries carry the gross pay.
void TestMoneyFindings::advanceRecoveryMovesNoCash()
{
    const qint64 eid = m_fx->employeeOnPay(10000);
    QVERIFY(eid > 0);
    Payroll p(db(), session());
    QVERIFY(!p.payAdvance({eid, 13000, 2000, false, 0, QDate::currentDate()}));
    QVERIFY(!p.generate(p.proposedMonth(QDate::currentDate())));
    const QVariantList e{eid};
    QCOMPARE(m_fx->ledgerCents("DR - CR", "AccTID = 107 and PerID = ?", e), -1300000LL);
    QCOMPARE(m_fx->ledgerCents("DR - CR", "AccTID = 138 and PerID = ?", e), 1000000LL);
    QCOMPARE(m_fx->ledgerCents("CR - DR", "AccTID = 137 and PerID = ?", e), 800000LL);
    QCOMPARE(m_fx->ledgerCents("DR - CR", "AccTID = 140 and PerID = ?", e), 1100000LL);
    QCOMPARE(p.advanceBalance(eid), 11000.0);
}

// A7: pay 10,000, 20,000 owed, a monthly deduction of 15,000: 10,000 is recovered and the month
// totals 0; the rest stays owed. The adjustment keeps the booked recovery and refuses a Total
// below 0.
void TestMoneyFindings::recoveryNeverAboveThePay()
{
    const qint64 eid = m_fx->employeeOnPay(10000);
    Payroll p(db(), session());
    QVERIFY(!p.payAdvance({eid, 20000, 15000, false, 0, QDate::currentDate()}));
    const QString month = p.proposedMonth(QDate::currentDate());
    QVERIFY(!p.generate(month));
    const auto row = p.monthRow(eid, month);
    QVERIFY(row);
    QCOMPARE(row->Dadv, 10000.0);
    QCOMPARE(row->Total, 0.0);
    QCOMPARE(p.advanceBalance(eid), 10000.0);

    SalaryAdjustment a;
    a.EID = eid;
    a.Mont = month;
    a.Dother = 1;
    const auto refused = p.saveAdjustment(a);
    QVERIFY(refused);
    QCOMPARE(refused->text,
             QStringLiteral("Total can not be less than 0. Please adjust the deductions."));
    a.Dother = 0;
    QVERIFY(!p.saveAdjustment(a));
    QCOMPARE(p.monthRow(eid, month)->Dadv, 10000.0);
    QCOMPARE(m_fx->ledgerCents("DR", "LOC = 16 and AccTID = 138 and PerID = ?", {eid}),
             1000000LL);
}

// A2: a bed day of 1,000, 900 received with a discount of 100, then the discharge: nothing is
// owed, no cash is collected at the discharge, and the session holds the 900 received.
void TestMoneyFindings::recoveryDiscountIsNoCash()
{
    AdmissionDesk desk(db(), session());
    const QString pr = m_fx->admit(desk, 1000);
    QVERIFY(!pr.isEmpty());
    AccountSessions sessions(db(), session());
    const int snid = sessions.ActiveSessionId(Counter::Admission);
    const double before = sessions.sessionCash(Counter::Admission, snid);
    QVERIFY(!desk.saveRecovery(900, 100));
    QCOMPARE(desk.balance(), 0.0);
    QVERIFY(!desk.discharge(desk.startDischarge(), QDate::currentDate(), {}));
    QCOMPARE(desk.balance(), 0.0);
    // The recovery is the PR number's only cash row: the discharge collected nothing.
    QCOMPARE(db().scalar("select count(*) from PAccount where PRNO = ? and ACTNo = 107", {pr})
                 .toInt(),
             1);
    QCOMPARE(sessions.sessionCash(Counter::Admission, snid) - before, 900.0);
    QCOMPARE(m_fx->ledgerCents("DR - CR", "PRNo = ? and AccTID = 107", {pr}), 90000LL);
    // The discount's own pair, once, re-posted by the final accounts; the advance is settled.
    QCOMPARE(m_fx->ledgerCents("DR", "PRNo = ? and AccTID = 127 and RefID = 135", {pr}), 10000LL);
    QCOMPARE(m_fx->ledgerCents("DR - CR", "PRNo = ? and AccTID = 135", {pr}), 0LL);
}

// A3/A4: discounts outside 0-100 %, quantities of 0 or less, negative bonus, prices or tax are
// refused at entry and again in the save, and nothing is written.
void TestMoneyFindings::outOfBoundsRefused_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    for (const char* doc : {"purchase", "purchase-return"}) {
        QTest::addRow("%s, discount 150 %%", doc) << doc << "disc" << 150.0;
        QTest::addRow("%s, discount -5 %%", doc) << doc << "disc" << -5.0;
        QTest::addRow("%s, company discount 101 %%", doc) << doc << "cdisc" << 101.0;
        QTest::addRow("%s, quantity 0", doc) << doc << "qty" << 0.0;
        QTest::addRow("%s, quantity -3", doc) << doc << "qty" << -3.0;
        QTest::addRow("%s, bonus -1", doc) << doc << "bon" << -1.0;
        QTest::addRow("%s, price -10", doc) << doc << "tp" << -10.0;
        QTest::addRow("%s, tax -1", doc) << doc << "stax" << -1.0;
    }
    for (const char* doc : {"sale", "sale-return"}) {
        QTest::addRow("%s, discount 150 %%", doc) << doc << "disc" << 150.0;
        QTest::addRow("%s, discount -1 %%", doc) << doc << "disc" << -1.0;
        QTest::addRow("%s, price -5", doc) << doc << "stp" << -5.0;
        QTest::addRow("%s, tax -1", doc) << doc << "stax" << -1.0;
    }
}

void TestMoneyFindings::outOfBoundsRefused()
{
    QFETCH(QString, document);
    QFETCH(QString, field);
    QFETCH(double, value);
    m_fx->stockAtCounter(QStringLiteral("AMX"), QStringLiteral("B1"), 20);
    const qint64 rows = db().scalar("select count(*) from AccTransactions").toLongLong();
    if (document.startsWith(QLatin1String("purchase"))) {
        PurchaseLine l = MoneyFixture::line(1, QStringLiteral("AMX"), QStringLiteral("B1"), 50, 2);
        if (field == "disc")
            l.disc = value;
        else if (field == "cdisc")
            l.cdisc = value;
        else if (field == "qty")
            l.qty = int(value);
        else if (field == "bon")
            l.bon = int(value);
        else if (field == "tp")
            l.tp = value;
        else
            l.stax = value;
        const PurchaseKind kind =
            document == "purchase" ? PurchaseKind::Purchase : PurchaseKind::Return;
        QVERIFY(PurchaseDesk(db(), session(), kind).putLine(l, {}));
        QVERIFY(m_fx->purchase({l}, false, 1, kind).problem);
    } else {
        const SaleKind kind = document == "sale" ? SaleKind::Sale : SaleKind::Return;
        SaleDesk desk(db(), session(), kind);
        std::optional<SaleLine> l = desk.pointItem(QStringLiteral("AMX"));
        QVERIFY(l);
        l->sno = 1;
        l->batch = QStringLiteral("B1");
        l->qty = 1;
        if (field == "disc")
            l->disc = value;
        else if (field == "stp")
            l->stp = value;
        else
            l->stax = value;
        const auto yes = [](const Problem&) { return true; };
        QVERIFY(desk.putLine(*l, {}, 1, yes));
        SaleBill bill;
        bill.patient = 1;
        bill.lines = {*l};
        QVERIFY(desk.save(bill).problem);
    }
    QCOMPARE(db().scalar("select count(*) from AccTransactions").toLongLong(), rows);
}

// A5/A6: lines totalling 5,372.50 post 5,373 on both rows and on the supplier's balance; a
// trade price of 10.10 less 5 % is 9.60 a pack.
void TestMoneyFindings::purchaseTotalIsTheSumOfItsCents()
{
    QCOMPARE(MoneyFixture::line(1, "AMX", "B1", 10.10, 1, 5).netAmount().cents(), 960LL);
    const SaveResult r = m_fx->purchase({MoneyFixture::line(1, "AMX", "B1", 1936.27, 1),
                                         MoneyFixture::line(2, "PCM", "B1", 504.24, 3),
                                         MoneyFixture::line(3, "BRF", "B1", 554.24, 2),
                                         MoneyFixture::line(4, "ORS", "B1", 815.03, 1)},
                                        true, 2);
    QVERIFY2(r.ok(), qPrintable(r.problem ? r.problem->text : QString()));
    QCOMPARE(r.total, 5373LL);
    QCOMPARE(m_fx->ledgerCents("CR", "AccTID = 104 and PerID = 2"), 537300LL);
    QCOMPARE(m_fx->ledgerCents("DR", "AccTID = 136 and PerID = 2"), 537300LL);
    QCOMPARE(r.balance, 5373LL);
    QCOMPARE(db().scalar("select Balance from Supplier where SID = 2").toDouble(), 5373.0);
}

// A8: 500 + 500 less 100 is paid 900; returned in two parts from the invoice, each gives back
// 450. A typed return never brings back more than was sold and not yet returned.
void TestMoneyFindings::saleReturnsGiveBackWhatWasPaid()
{
    m_fx->stockAtCounter(QStringLiteral("AMX"), QStringLiteral("B1"), 10);
    m_fx->stockAtCounter(QStringLiteral("BRF"), QStringLiteral("B1"), 10);
    SaleDesk sales(db(), session(), SaleKind::Sale);
    SaleBill bill;
    bill.patient = 1;
    for (const char* code : {"AMX", "BRF"}) {
        SaleLine l = *sales.pointItem(QString::fromLatin1(code));
        l.sno = int(bill.lines.size()) + 1;
        l.batch = QStringLiteral("B1");
        l.stp = 100;
        l.qty = 5;
        bill.lines.append(l);
    }
    bill.disc = 100;
    bill.received = 900;
    const SaleResult sold = sales.save(bill);
    QVERIFY2(sold.ok(), qPrintable(sold.problem ? sold.problem->text : QString()));
    QCOMPARE(sold.totals.net, 900.0);

    SaleDesk returns(db(), session(), SaleKind::Return);
    for (int part = 0; part < 2; ++part) {
        SaleBill back;
        QVERIFY(!returns.loadInvoiceForReturn(sold.number, back));
        back.lines = {back.lines.at(part)};
        const SaleResult r = returns.save(back);
        QVERIFY2(r.ok(), qPrintable(r.problem ? r.problem->text : QString()));
        QCOMPARE(r.totals.net, 450.0);
    }
    QCOMPARE(m_fx->ledgerCents("DR - CR", "AccTID = 107 and LOC in (11, 12) and PID = 1"), 0LL);

    // Typed: all of AMX's batch came back already.
    SaleLine typed = *returns.pointItem(QStringLiteral("AMX"));
    typed.sno = 1;
    typed.batch = QStringLiteral("B1");
    typed.qty = 1;
    const auto p = returns.putLine(typed, {}, 1, {});
    QVERIFY(p);
    QCOMPARE(p->title, QStringLiteral("Less Qty"));
    SaleBill t;
    t.patient = 1;
    t.lines = {typed};
    QVERIFY(returns.save(t).problem);
}

// A9: 13 bought, an issue of 8 left only in its copy and one of 10 saved: the posting run keeps
// the 8 out and says so; the store keeps 3.
void TestMoneyFindings::postingRunKeepsTheStoreAboveZero()
{
    QVERIFY(m_fx->purchase({MoneyFixture::line(1, "INS", "B1", 50, 13)}).ok());
    const qint64 lost = db().insertReturning(
        "insert into IssueM (IssDate, IssID) values (?, 2) returning IssNo", {QDate::currentDate()});
    db().exec("insert into IssueDetTemp (SNO, IssNo, Code, Name, Batch, Qty)"
              " values (1, ?, 'INS', 'INS', 'B1', 8)",
              {lost});
    IssueNote note;
    note.point = 1;
    note.lines = {IssueLine{1, "INS", "INS", "B1", 10}};
    QVERIFY(IssueDesk(db(), session(), IssueKind::Issue).save(note).ok());
    const PostingReport r = PostRecords(db(), session());
    QCOMPARE(r.issueLines, 0);
    QCOMPARE(r.heldIssueLines.size(), 1);
    QVERIFY(r.summary().contains(
        QStringLiteral("Issue lines not restored (stock would go below zero): 1")));
    QVERIFY(r.summary().contains(QStringLiteral("note %1 line 1").arg(lost)));
    QCOMPARE(db().scalar("select Qty from BatchExpiry where Code = 'INS' and Batch = 'B1'").toInt(),
             3);
    QCOMPARE(db().scalar("select count(*) from IssueDet where IssNo = ?", {lost}).toInt(), 0);
    // The check sees the note still without its lines, and nothing else.
    for (const CheckRule& rule : checkDatabase(db()))
        QCOMPARE(rule.violations,
                 qint64(rule.name == QLatin1String("every document header has its lines") ? 1 : 0));
    // Someone who read the report settles the note by hand.
    db().exec("delete from IssueDetTemp where IssNo = ?", {lost});
    db().exec("delete from IssueM where IssNo = ?", {lost});
}

// A11: a salary paid by cheque names the employee on its payable row.
void TestMoneyFindings::chequeSalaryRowNamesTheEmployee()
{
    const qint64 eid = m_fx->employeeOnPay(10000);
    Payroll p(db(), session());
    const QString month = p.proposedMonth(QDate::currentDate());
    QVERIFY(!p.generate(month));
    SalaryAdjustment a;
    a.EID = eid;
    a.Mont = month;
    a.mode = PaymentMode::Second;
    a.bankId = 1;
    a.bankText = QStringLiteral("1    City Bank");
    a.amount = 3000;
    QVERIFY(!p.saveAdjustment(a));
    QCOMPARE(m_fx->ledgerCents("DR", "LOC = 14 and AccTID = 137 and PerID = ?", {eid}), 300000LL);
}

// A12: a discount on a test, process or sale bill is given only with its right; 0 needs none.
void TestMoneyFindings::discountsNeedTheirRight_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<double>("discount");
    QTest::addColumn<bool>("refused");
    for (const char* path : {"lab test", "sale bill"}) {
        QTest::addRow("%s, discount 10", path) << path << 10.0 << true;
        QTest::addRow("%s, discount 0", path) << path << 0.0 << false;
    }
}

void TestMoneyFindings::discountsNeedTheirRight()
{
    QFETCH(QString, path);
    QFETCH(double, discount);
    QFETCH(bool, refused);
    if (path == "lab test") {
        session().Rights.set(5, Flag::RA, false);
        LabOrderDesk desk(db(), session());
        desk.ClearAll();
        RegistrationFields f;
        const qint64 sno = db().scalar("select max(SNO) from PHistory").toLongLong();
        QVERIFY(desk.LoadRecord(sno, f));
        const auto p = desk.addTest(QStringLiteral("HB"), 0, discount);
        QCOMPARE(bool(p), refused);
        if (!p)
            QVERIFY(!desk.saveTests());
    } else {
        session().Rights.set(7, Flag::RI, false);
        m_fx->stockAtCounter(QStringLiteral("AMX"), QStringLiteral("B1"), 5);
        SaleDesk desk(db(), session(), SaleKind::Sale);
        SaleBill bill;
        bill.patient = 1;
        SaleLine l = *desk.pointItem(QStringLiteral("AMX"));
        l.sno = 1;
        l.batch = QStringLiteral("B1");
        l.qty = 1;
        bill.lines = {l};
        bill.disc = discount;
        const SaleResult r = desk.save(bill);
        QCOMPARE(bool(r.problem), refused);
    }
}

// A database written before: recoveries on the cash account, a recovery discount without its
// pair, a cheque salary row without the employee. The rows stay as they are; the check counts
// them as notes and still finds no violation.
void TestMoneyFindings::oldDatabaseGetsNotes()
{
    m_oldRows = true;
    const auto check = [&] {
        QProcess p;
        p.start(QStringLiteral(WARDEX_ADMIN_PROGRAM),
                {QStringLiteral("check"), QStringLiteral("--database"), m_tdb->connectionText()});
        p.waitForFinished(300000);
        return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
    };
    auto [code, out] = check();
    QVERIFY2(code == 0 && !out.contains(QStringLiteral("Notes")), qPrintable(out));

    const qint64 eid = m_fx->employeeOnPay(10000);
    Payroll p(db(), session());
    QVERIFY(!p.payAdvance({eid, 5000, 2000, false, 0, QDate::currentDate()}));
    const QString month = p.proposedMonth(QDate::currentDate());
    QVERIFY(!p.generate(month));
    SalaryAdjustment a;
    a.EID = eid;
    a.Mont = month;
    a.mode = PaymentMode::Second;
    a.bankId = 1;
    a.amount = 1000;
    QVERIFY(!p.saveAdjustment(a));
    AdmissionDesk desk(db(), session());
    const QString pr = m_fx->admit(desk, 1000);
    QVERIFY(!desk.saveRecovery(900, 100));
    // As the rows were once written.
    db().exec("update AccTransactions set AccTID = 107, Description = 'Cash Debited for Advance '"
              " where LOC = 16 and AccTID = 138");
    db().exec("update AccTransactions set RefID = 107 where LOC = 16 and AccTID = 140");
    db().exec("delete from AccTransactions where PRNo = ? and AccTID in (127, 135) and LOC = 6"
              " and (AccTID = 127 or RefID = 127)",
              {pr});
    db().exec("update AccTransactions set PerID = 0 where LOC = 14 and AccTID = 137");

    std::tie(code, out) = check();
    QVERIFY2(code == 0, qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("No violations.")), qPrintable(out));
    for (const char* note : {"     1  old-style recovery rows",
                             "     1  recovery discounts without a ledger pair",
                             "     1  cheque salary rows without the employee"})
        QVERIFY2(out.contains(QString::fromLatin1(note)), qPrintable(out));
}

WARDEX_TEST_MAIN(TestMoneyFindings)
#include "tst_money_findings.moc"
