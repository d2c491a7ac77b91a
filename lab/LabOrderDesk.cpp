/*
 * Keeps the laboratory test order of one registration. Tests are picked into the workstation's
 * scratch table TempLabAcc, keyed by computer name. saveTests then turns them into patient-account
 * rows, LabTest result rows, TestAlert rows and one ledger entry under the registration's Lab
 * invoice. ClearAll starts a fresh order and empties the scratch tables. LoadRecord loads a
 * registration and LoadAccount copies its saved lines into scratch, remembering their keys in
 * m_loadedTests so saveTests can remove saved lines no longer listed. Every change goes through
 * changeRefusal first, and print counters are raised through countPrints.
 */
#include "LabOrderDesk.h"

#include "AccountSessions.h"
#include "Clock.h"
#include "Database.h"
#include "Format.h"
#include "LabOrderRows.h"
#include "LabPrint.h"
#include "Ledger.h"
#include "Money.h"
#include "Routines.h"
#include "Session.h"
#include "TestCatalogue.h"

#include <QSqlQuery>

namespace wdx {

using namespace orderrows;

LabOrderDesk::LabOrderDesk(Database& db, Session& session)
    : m_db(db), m_session(session), m_reg(db, session)
{}

// Reads the laboratory counter's active session and caches it, both here and in the shared
// session's per-counter array at index Counter::Laboratory - 1. The id is returned so that callers
// such as addTest can stamp lines with the session open at that moment.
int LabOrderDesk::readSession()
{
    m_sessionId = AccountSessions(m_db, m_session).ActiveSessionId(Counter::Laboratory);
    m_session.ActiveSessionId[Counter::Laboratory - 1] = m_sessionId;
    return m_sessionId;
}

QString LabOrderDesk::accountHeadText() const
{
    // Empty when no account head is set, as ClearAll leaves it when the catalogue returns no
    // heads.
    return m_accountHead > 0 ? ListEntryText(m_accountHead, m_accountTitle, 5) : QString();
}

QString LabOrderDesk::cashText(const QString& name) const
{
    // For example, title "CBC" on PR number "123" gives "Cash Debit to CBC for (PRNo: 123)".
    // saveTests uses this as both texts of each ledger pair.
    return QStringLiteral("Cash Debit to ") + name + QStringLiteral(" for (PRNo: ") + m_prNo +
           QLatin1Char(')');
}

void LabOrderDesk::ClearAll()
{
    m_reg.ClearAll();
    m_loaded = false;
    m_prNo = m_reg.prNo();
    m_serial = 0;
    m_eid = 0;
    // Only a proposed number; takeInvoice tries it first and the Lab row is created only at save
    // time.
    m_invoice = NextNumber(m_db, QStringLiteral("Lab"), QStringLiteral("InvNo"));
    m_invoiceKey =
        NewRandomKey(m_db, 20, QStringLiteral("AccTransactions"), QStringLiteral("PAccount"));
    // The extra-charges key is redrawn until it differs from the invoice key, so the two locations
    // never share a transaction key.
    do {
        m_specialKey =
            NewRandomKey(m_db, 20, QStringLiteral("AccTransactions"), QStringLiteral("PAccount"));
    } while (m_specialKey == m_invoiceKey);
    m_loadedTests.clear();
    m_loadedProcesses.clear();
    const QString ws = m_session.ComputerName;
    {
        // The three scratch tables of this workstation are emptied in one transaction, so they are
        // emptied together or not at all.
        Transaction tx(m_db);
        m_db.exec(QStringLiteral("delete from TempAcc where CompN = ?"), {ws});
        m_db.exec(QStringLiteral("delete from TempLabAcc where CompN = ?"), {ws});
        m_db.exec(QStringLiteral("delete from TempExtraLabAcc where CompN = ?"), {ws});
        tx.commit();
    }
    readSession();
    // The first account head of the catalogue becomes the default; with none the head stays 0,
    // which addTest refuses.
    const QList<AccountHead> heads = TestCatalogue(m_db, m_session).accountHeads();
    m_accountHead = heads.isEmpty() ? 0 : heads.first().AccTID;
    m_accountTitle = heads.isEmpty() ? QString() : heads.first().title;
}

bool LabOrderDesk::LoadRecord(qint64 sno, RegistrationFields& fields)
{
    // On failure nothing here is changed, so the previous state stays as it was.
    if (!m_reg.LoadRecord(sno, fields))
        return false;
    m_loaded = true;
    m_serial = sno;
    m_prNo = fields.PRNO;
    m_eid = fields.eid;
    // Reuses the invoice already saved for this PR number; otherwise another number is proposed.
    const QVariant inv = LookupValue(m_db, QStringLiteral("Lab"), QStringLiteral("InvNo"),
                                     QStringLiteral("PRNO = ?"), {m_prNo});
    m_invoice = inv.isValid() ? inv.toLongLong()
                              : NextNumber(m_db, QStringLiteral("Lab"), QStringLiteral("InvNo"));
    readSession();
    // Mode 2 fills the scratch tables with the saved lines, so the screen shows what is already
    // booked.
    LoadAccount(2);
    return true;
}

void LabOrderDesk::LoadAccount(int mode)
{
    const QString ws = m_session.ComputerName;
    m_loadedTests.clear();
    m_loadedProcesses.clear();
    // With mode 0 or no loaded registration, only the registration desk is reset and the loaded
    // key sets stay empty.
    if (mode == 0 || !m_loaded) {
        m_reg.LoadAccount(0);
        return;
    }
    m_reg.LoadAccount(2); // the reception lines; the laboratory's scratch rows emptied
    // Returns the key of the earliest transaction (lowest TrID) of this PR number at one location,
    // or an empty string when none is saved.
    auto keyOf = [&](int loc) {
        const QVariant k = m_db.scalar(QStringLiteral("select RNDT from AccTransactions where "
                                                      "PRNo = ? and LOC = ? order by TrID LIMIT 1"),
                                       {m_prNo, loc});
        return k.isValid() ? k.toString() : QString();
    };
    // Saved keys replace the drawn ones, so later saves book under the registration's existing
    // transaction keys.
    QString key = keyOf(Loc::LabTests);
    if (!key.isEmpty())
        m_invoiceKey = key;
    key = keyOf(Loc::LabExtraCharges);
    if (!key.isEmpty() && key != m_invoiceKey)
        m_specialKey = key;
    // Covers a missing extra-charges key, or one that collided with the invoice key.
    while (m_specialKey.isEmpty() || m_specialKey == m_invoiceKey)
        m_specialKey =
            NewRandomKey(m_db, 20, QStringLiteral("AccTransactions"), QStringLiteral("PAccount"));
    // The key sets are assigned only after commit. If any step throws, they stay empty as cleared
    // above.
    Transaction tx(m_db);
    m_db.exec(kLoadTests, {ws, m_prNo});
    m_db.exec(kLoadProcesses, {ws, m_prNo});
    const QSet<QString> tests = keysOf(m_db, QStringLiteral("TempLabAcc"), ws);
    const QSet<QString> processes = keysOf(m_db, QStringLiteral("TempExtraLabAcc"), ws);
    tx.commit();
    m_loadedTests = tests;
    m_loadedProcesses = processes;
}

QList<TestChoice> LabOrderDesk::findTests(const QString& text) const
{
    QList<TestChoice> list;
    const QString t = text.trimmed();
    // Blank text returns an empty list without querying.
    if (t.isEmpty())
        return list;
    // Matches the exact code or any name starting with the text; "Hb" finds code "Hb" and names
    // such as "Hb electrophoresis". A null price becomes 0.
    QSqlQuery q = m_db.exec(QStringLiteral("select SNO, Code, Name, Price from TMain where "
                                           "Code = ? or Name like ? order by Name"),
                            {t, t + QLatin1Char('%')});
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).isNull() ? 0.0 : q.value(3).toDouble()});
    return list;
}

double LabOrderDesk::linePrice(double cataloguePrice, double typedPrice)
{
    // A positive catalogue price wins over the typed one, which is used only for tests priced 0.
    // For example, catalogue 0 and typed 250 give 250, and the result is passed through Money's
    // whole().
    return Money::fromDouble(cataloguePrice > 0 ? cataloguePrice : typedPrice).whole().toDb();
}

bool LabOrderDesk::hasTest(const QString& code) const
{
    // Looks only at this workstation's scratch lines of the current PR number, with the code
    // trimmed.
    return QueryHasRows(m_db,
                        QStringLiteral("select 1 from TempLabAcc where CompN = ? and PRNO = ? "
                                       "and Code = ?"),
                        {m_session.ComputerName, m_prNo, code.trimmed()});
}

std::optional<Problem> LabOrderDesk::changeRefusal(Flag right) const
{
    // Checks run in order (registration loaded, right held, old record not admitted), and the
    // first failure is returned. canSave, canDelete and canDiscount rely on this.
    if (!m_loaded)
        return noRegistration();
    if (!m_session.Rights.has(LabRights, right))
        return Problem::permissionDenied();
    if (m_reg.isOld() && m_reg.admitted() == 0)
        return oldRecord();
    return std::nullopt;
}

int LabOrderDesk::nextTestNumber() const
{
    // One above the highest of the saved line numbers, this workstation's scratch numbers and the
    // invoice's LabTest numbers. For example, 3, 5 and 4 give 6. The number is only for display,
    // because saveTests renumbers new lines.
    return m_db.scalar(QStringLiteral(
                           "select max(n) from (select COALESCE(max(RefNo), 0) as n from PAccount "
                           "where PRNO = ? and LOC = 3 union all select COALESCE(max(SNO), 0) "
                           "from TempLabAcc where CompN = ? union all select COALESCE(max(SNO), "
                           "0) from LabTest where InvNo = ?) x"),
                       {m_prNo, m_session.ComputerName, m_invoice})
               .toInt() +
           1;
}

std::optional<Problem> LabOrderDesk::addTest(const QString& code, double typedPrice,
                                             double discount)
{
    // A blank code after the rights check adds nothing and reports no problem.
    if (auto p = changeRefusal(Flag::RSav))
        return p;
    const QString c = code.trimmed();
    if (c.isEmpty())
        return std::nullopt;
    QSqlQuery q =
        m_db.exec(QStringLiteral("select SNO, Code, Name, Price from TMain where Code = ?"), {c});
    // An unknown code is a critical problem that names the code field.
    if (!q.next())
        return Problem::critical(QStringLiteral("The Test with Code : ") + c +
                                     QStringLiteral("' does not exit. Please enter correct code."),
                                 QStringLiteral("Invalid test"), QStringLiteral("code"));
    // A line cannot be booked without an account head to debit.
    if (m_accountHead <= 0)
        return Problem::critical(QStringLiteral("Manage an Account head please."),
                                 QStringLiteral("Account"), QStringLiteral("accountHead"));
    const QVariant testSno = q.value(0);
    const QString testCode = q.value(1).toString();
    const QString testName = q.value(2).toString();
    const double price = linePrice(q.value(3).toDouble(), typedPrice);
    // An open read would keep this connection on an older snapshot of the database, which
    // SQLite refuses to write from once another workstation has written.
    q.finish();
    // The discount is checked against the computed price. A price of 500 allows discounts from 0
    // to 500, and 600 is refused.
    if (discount < 0 || discount > price)
        return Problem::critical(QStringLiteral("Discount should not be greater that total price."),
                                 QStringLiteral("Discount??"), QStringLiteral("disc"));
    const double disc = Money::fromDouble(discount).toDb();
    // A discount is given only with the discount right, on every path that sets one.
    if (disc != 0 && !m_session.Rights.has(LabRights, Flag::RA))
        return Problem::permissionDenied();
    // A proposed invoice number is kept so that nextTestNumber can look up the invoice's LabTest
    // rows.
    if (m_invoice <= 0)
        m_invoice = NextNumber(m_db, QStringLiteral("Lab"), QStringLiteral("InvNo"));
    // The scratch key (15 characters) becomes the line's TmpRNDT, by which later discounts,
    // deletes and saves find the line.
    const QString key =
        NewTempKey(m_db, 15, QStringLiteral("AccTransactions"), QStringLiteral("PAccount"));
    // SecID is fixed at 2 and Prints starts at 0. The session id bound here is what
    // setTestDiscount later compares against.
    m_db.exec(QStringLiteral("insert into TempLabAcc (SNO, PRNO, ActNO, AccTitle, Code, SecID, "
                             "Price, Disc, Net, CompN, TSNo, SnId, Prints, TmpRNDT) values (?, ?, "
                             "?, ?, ?, 2, ?, ?, ?, ?, ?, ?, 0, ?)"),
              {nextTestNumber(), m_prNo, m_accountHead, testName, testCode, price, disc,
               price - disc, m_session.ComputerName, testSno, readSession(), key});
    return std::nullopt;
}

QList<TestLine> LabOrderDesk::testLines() const
{
    QList<TestLine> list;
    // The column order of kTestColumns must match the indexes read below, 0 to 11.
    QSqlQuery q = m_db.exec(kTestColumns + QStringLiteral(" where PRNO = ? and CompN = ? "
                                                          "order by SNO"),
                            {m_prNo, m_session.ComputerName});
    while (q.next()) {
        TestLine l;
        l.SNO = q.value(0).toInt();
        l.PRNO = q.value(1).toString();
        l.ActNO = q.value(2).toInt();
        l.AccTitle = q.value(3).toString();
        l.Code = q.value(4).toString();
        l.Price = q.value(5).toDouble();
        l.Disc = q.value(6).toDouble();
        l.Net = q.value(7).toDouble();
        l.TSNo = q.value(8).toInt();
        l.SnId = q.value(9).toInt();
        l.Prints = q.value(10).toInt();
        l.TmpRNDT = q.value(11).toString();
        list.append(l);
    }
    return list;
}

QList<ProcessLine> LabOrderDesk::processLines() const
{
    QList<ProcessLine> list;
    // Unlike testLines, this filters by workstation only, not by PR number.
    QSqlQuery q = m_db.exec(kProcessColumns + QStringLiteral(" where CompN = ? order by SNO"),
                            {m_session.ComputerName});
    while (q.next()) {
        ProcessLine l;
        l.SNO = q.value(0).toInt();
        l.SvSNO = q.value(1).toLongLong();
        l.PRNO = q.value(2).toString();
        l.ID = q.value(3).toInt();
        l.TmpRNDT = q.value(4).toString();
        l.ACTNo = q.value(5).toInt();
        l.AccTitle = q.value(6).toString();
        l.Details = q.value(7).toString();
        l.Price = q.value(8).toDouble();
        l.Disc = q.value(9).toDouble();
        l.Net = q.value(10).toDouble();
        l.SnID = q.value(11).toInt();
        l.Prints = q.value(12).toInt();
        list.append(l);
    }
    return list;
}

double LabOrderDesk::testTotal() const
{
    double total = 0;
    // A plain double sum of the lines' Net values.
    for (const TestLine& l : testLines())
        total += l.Net;
    return total;
}

QList<FeeLine> LabOrderDesk::feeLines() const
{
    return m_reg.feeLines();
}

std::optional<Problem> LabOrderDesk::setTestDiscount(int index, double discount)
{
    if (auto p = changeRefusal(Flag::RA))
        return p;
    const QList<TestLine> lines = testLines();
    // An out-of-range index does nothing and reports no problem.
    if (index < 0 || index >= lines.size())
        return std::nullopt;
    const TestLine& l = lines[index];
    // Only lines stamped with the currently open session may be re-discounted.
    if (l.SnId != readSession())
        return closedSession();
    // The limit is the line's own price, so price 300 allows discounts from 0 to 300.
    if (discount < 0 || discount > l.Price)
        return Problem::critical(QStringLiteral("Extra Large Discount."),
                                 QStringLiteral("Extra L Disc"));
    const double disc = Money::fromDouble(discount).toDb();
    // The line is matched by its TmpRNDT, and Net is recomputed in SQL as Price minus the new
    // discount.
    m_db.exec(QStringLiteral("update TempLabAcc set Disc = ?, Net = Price - ? where CompN = ? and "
                             "TmpRNDT = ?"),
              {disc, disc, m_session.ComputerName, l.TmpRNDT});
    return std::nullopt;
}

std::optional<Problem> LabOrderDesk::testDeleteRefusal(int index) const
{
    if (auto p = changeRefusal(Flag::Rdlt))
        return p;
    const QList<TestLine> lines = testLines();
    if (index < 0 || index >= lines.size())
        return Problem::information(QStringLiteral("Select a test entry please."),
                                    QStringLiteral("Delete"));
    const TestLine& l = lines[index];
    // The open session is read directly from AccSessions (Act = 1) for the laboratory counter, not
    // from the cached id.
    if (l.SnId != m_db.scalar(QStringLiteral("select SNID from AccSessions where SecID = ? and "
                                             "Act = 1"),
                              {Counter::Laboratory})
                      .toInt())
        return Problem::critical(QStringLiteral("Cannot delete record of previous session."),
                                 QStringLiteral("Delete"));
    // Any tracked result for the line, meaning a TrackR sum above 0, blocks deletion.
    if (SumValue(m_db,
                 QStringLiteral("select sum(TrackR) from QTrackTestResult where PRNO = ? and "
                                "TmpRNDT = ?"),
                 {m_prNo, l.TmpRNDT}) > 0)
        return Problem::critical(
            QStringLiteral("The test result is already entered. Cannot be deleted."),
            QStringLiteral("Delete"));
    return std::nullopt;
}

std::optional<Problem> LabOrderDesk::deleteTestLine(int index)
{
    if (auto p = testDeleteRefusal(index))
        return p;
    // The saved rows of the line go at the next "Save".
    m_db.exec(QStringLiteral("delete from TempLabAcc where CompN = ? and TmpRNDT = ?"),
              {m_session.ComputerName, testLines()[index].TmpRNDT});
    return std::nullopt;
}

// A new invoice for the registration, under the proposed number when it is still free. The
// unique key on the PR number makes a second workstation saving the same registration's first
// order use the invoice the first one made.
qint64 LabOrderDesk::takeInvoice()
{
    // Each attempt first checks whether another workstation has created the registration's Lab row
    // meanwhile, and returns that invoice if so.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QVariant existing = LookupValue(m_db, QStringLiteral("Lab"), QStringLiteral("InvNo"),
                                              QStringLiteral("PRNO = ?"), {m_prNo});
        if (existing.isValid())
            return existing.toLongLong();
        // Only the first attempt uses the proposed number; each retry draws a fresh one.
        const qint64 number =
            attempt == 0 && m_invoice > 0
                ? m_invoice
                : NextNumber(m_db, QStringLiteral("Lab"), QStringLiteral("InvNo"));
        // A unique violation, on the number or on the PR number, sends the loop round again. Any
        // other database error is rethrown.
        try {
            Transaction sp(m_db);
            m_db.exec(QStringLiteral("insert into Lab (InvNo, PRNO, Specimen, Dat, DelDat, EID, "
                                     "CompN, UID, EDT) values (?, ?, '..', ?, ?, ?, ?, ?, 0)"),
                      {number, m_prNo, Clock::today(), Clock::today(), m_eid,
                       m_session.ComputerName, m_session.CurrentUserId});
            sp.commit();
            return number;
        } catch (const DbError& e) {
            if (!e.isUniqueViolation())
                throw;
        }
    }
    // After 50 collisions the save fails with an error.
    throw DbError(QStringLiteral("No free invoice number could be found."));
}

void LabOrderDesk::removeTestLine(const QString& key, qint64 invoice, Ledger& ledger)
{
    const QVariant number =
        m_db.scalar(QStringLiteral("select RefNo from PAccount where PRNO = ? and LOC = 3 and "
                                   "TmpRNDT = ?"),
                    {m_prNo, key});
    // A missing row makes the whole removal a no-op.
    if (!number.isValid())
        return; // another workstation removed it already
    m_db.exec(QStringLiteral("delete from PAccount where PRNO = ? and LOC = 3 and TmpRNDT = ?"),
              {m_prNo, key});
    // The line's ledger rows are neutralised with kRemovedText and kept, not deleted.
    ledger.neutralise(kRemovedText, QStringLiteral("TmpRNDT = ? and LOC = 3 and PRNo = ?"),
                      {key, m_prNo});
    // Without an invoice there are no result or alert rows to delete.
    if (invoice > 0) {
        m_db.exec(QStringLiteral("delete from LabTest where InvNo = ? and SNO = ?"),
                  {invoice, number});
        m_db.exec(QStringLiteral("delete from TestAlert where InvNo = ? and SNO = ?"),
                  {invoice, number});
    }
}

std::optional<Problem> LabOrderDesk::saveTests()
{
    if (auto p = changeRefusal(Flag::RSav))
        return p;
    const QString ws = m_session.ComputerName;
    const QList<TestLine> lines = testLines();
    QSet<QString> current;
    for (const TestLine& l : lines)
        current.insert(l.TmpRNDT);
    // The discount of all lines is checked before anything is written.
    if (auto p = discountRefusal(m_db, m_session, m_prNo, Loc::LabTests, linesDisc(lines)))
        return p;
    const QDate today = Clock::today();
    Ledger ledger(m_db, m_session);
    Transaction tx(m_db);
    const int openSession = readSession();
    // The invoice row is written first: on a saved invoice this waits for any other
    // workstation saving the same registration, so line numbers are taken one save at a time.
    qint64 invoice = LookupValue(m_db, QStringLiteral("Lab"), QStringLiteral("InvNo"),
                                 QStringLiteral("PRNO = ?"), {m_prNo})
                         .toLongLong();
    // An invoice is created only when there are lines to save. With none, removals still run with
    // invoice 0, which skips the result rows.
    if (invoice <= 0 && !lines.isEmpty())
        invoice = takeInvoice();
    if (invoice > 0)
        m_db.exec(QStringLiteral("update Lab set CompN = ?, UID = ? where InvNo = ?"),
                  {ws, m_session.CurrentUserId, invoice});
    const QVariant savedKey = m_db.scalar(QStringLiteral("select RNDT from AccTransactions where "
                                                         "PRNo = ? and LOC = 3 order by TrID "
                                                         "LIMIT 1"),
                                          {m_prNo});
    // The earliest saved transaction key of the tests wins, so every save of a registration books
    // under one RNDT.
    const QString invoiceKey = savedKey.isValid() ? savedKey.toString() : m_invoiceKey;

    // Keys loaded earlier but no longer in the scratch lines belong to lines deleted since
    // loading.
    for (const QString& key : m_loadedTests)
        if (!current.contains(key))
            removeTestLine(key, invoice, ledger);

    LedgerEntry fresh;
    fresh.RNDT = invoiceKey;
    fresh.LOC = Loc::LabTests;
    fresh.PRNo = m_prNo;
    const qint64 party = RegistrationDesk::partyNumber(m_prNo);
    QStringList freshKeys;
    for (const TestLine& l : lines) {
        // For example, price 500 and discount 50 give net 450. The discount is not whole-rounded,
        // only converted through Money.
        const Money priceAmount = Money::fromDouble(l.Price).whole();
        const Money discAmount = Money::fromDouble(l.Disc);
        const double price = priceAmount.toDb();
        const double disc = discAmount.toDb();
        const double net = (priceAmount - discAmount).toDb();
        QSqlQuery saved = m_db.exec(QStringLiteral("select RefNo, Amount, Disc, SnId from PAccount "
                                                   "where PRNO = ? and LOC = 3 and TmpRNDT = ?"),
                                    {m_prNo, l.TmpRNDT});
        if (saved.next()) {
            // A saved line keeps its number, result rows and ledger rows; a new discount of the
            // open session is booked by replacing the line's pair.
            const int number = saved.value(0).toInt();
            // When repriceSavedLine returns false, the line gets no new ledger pair.
            if (!repriceSavedLine(m_db, ledger, m_prNo, Loc::LabTests, l.TmpRNDT, price, disc,
                                  m_session.CurrentUserId, openSession, saved))
                continue;
            fresh.addPair(Account::Cash, l.ActNO, net, cashText(l.AccTitle), cashText(l.AccTitle),
                          party, number, l.TmpRNDT);
            freshKeys.append(l.TmpRNDT);
            continue;
        }
        // A new line takes the next free number of the invoice, whatever it was shown with.
        const int number =
            m_db.scalar(QStringLiteral("select max(n) from (select COALESCE(max(RefNo), 0) as n "
                                       "from PAccount where PRNO = ? and LOC = 3 union all select "
                                       "COALESCE(max(SNO), 0) from LabTest where InvNo = ?) x"),
                        {m_prNo, invoice})
                .toInt() +
            1;
        // AmountIn and AmtRec both take the net amount. SnId starts at 0 and is set after the
        // ledger posts.
        m_db.exec(QStringLiteral("insert into PAccount (LOC, RefNo, PRNO, Dat, ACTNo, Details, "
                                 "Code, EID, Amount, Disc, AmountIn, AmtRec, CompN, UID, SnId, "
                                 "RNDT, TmpRNDT, Prints) values (3, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, 0, ?, ?, 0)"),
                  {number, m_prNo, today, l.ActNO, l.AccTitle, l.Code, m_eid, price, disc, net, net,
                   ws, m_session.CurrentUserId, invoiceKey, l.TmpRNDT});
        // One LabTest row is made per TDes row of the test's code; a test with no TDes rows gets
        // no result rows.
        m_db.exec(QStringLiteral("insert into LabTest (SNO, InvNo, TSNO, Code, HSNO, DSNO, "
                                 "Result, Remarks, Prints) select ?, ?, m.SNO, m.Code, d.HSNO, "
                                 "d.DSNO, d.Result, '...', 0 from TMain m join TDes d on d.Code = "
                                 "m.Code where m.Code = ?"),
                  {number, invoice, l.Code});
        m_db.exec(QStringLiteral("insert into TestAlert (InvNo, PRNO, Code, SNO, TestName, Sav) "
                                 "values (?, ?, ?, ?, ?, 1)"),
                  {invoice, m_prNo, l.Code, number, l.AccTitle});
        fresh.addPair(Account::Cash, l.ActNO, net, cashText(l.AccTitle), cashText(l.AccTitle),
                      party, number, l.TmpRNDT);
        freshKeys.append(l.TmpRNDT);
    }
    // All new pairs post as one entry. The session it was posted under is then written to the SnId
    // of exactly those lines.
    if (!fresh.lines.isEmpty()) {
        const int session = postedSession(m_db, ledger.post(fresh));
        for (const QString& key : freshKeys)
            m_db.exec(QStringLiteral("update PAccount set SnId = ? where PRNO = ? and LOC = 3 "
                                     "and TmpRNDT = ?"),
                      {session, m_prNo, key});
    }
    // The invoice totals are recomputed from every saved test row of the registration, not just
    // this save's lines.
    if (invoice > 0)
        m_db.exec(
            QStringLiteral(
                "update Lab set Specimen = '..', Dat = ?, DelDat = ?, EID = ?, BillT = (select "
                "COALESCE(sum(Amount), 0) from PAccount where PRNO = ? and LOC = 3), Disc = "
                "(select COALESCE(sum(Disc), 0) from PAccount where PRNO = ? and LOC = 3), Rec = "
                "(select COALESCE(sum(AmountIn), 0) from PAccount where PRNO = ? and LOC = 3), "
                "Bal = 0, CompN = ?, UID = ?, EDT = 0 where InvNo = ?"),
            {today, today, m_eid, m_prNo, m_prNo, m_prNo, ws, m_session.CurrentUserId, invoice});
    // The workstation now shows what is saved, other workstations' lines included.
    m_db.exec(QStringLiteral("delete from TempLabAcc where CompN = ?"), {ws});
    // Reloading refreshes the loaded keys, so a later save compares against what is saved now.
    m_db.exec(kLoadTests, {ws, m_prNo});
    const QSet<QString> loaded = keysOf(m_db, QStringLiteral("TempLabAcc"), ws);
    tx.commit();
    // Members change only after a successful commit.
    m_loadedTests = loaded;
    m_invoiceKey = invoiceKey;
    if (invoice > 0)
        m_invoice = invoice;
    return std::nullopt;
}

namespace {

// Raises the print counters of the printed lines of one kind: their patient-account rows and
// the workstation's scratch lines.
void countPrints(Database& db, const QString& ws, const QString& prNo, int loc,
                 const QString& scratch, const QString& savedColumn, const QString& scratchColumn,
                 const QVariantList& values)
{
    // Both counter updates commit together.
    Transaction tx(db);
    QVariantList p{prNo, loc};
    // The chosenLines clause is appended after the fixed conditions, so the bind list starts with
    // their two values.
    const QString saved = chosenLines(savedColumn, values, p);
    db.exec(QStringLiteral("update PAccount set Prints = Prints + 1 where PRNO = ? and LOC = ?") +
                saved,
            p);
    QVariantList q{ws, prNo};
    const QString lines = chosenLines(scratchColumn, values, q);
    db.exec(QStringLiteral("update ") + scratch +
                QStringLiteral(" set Prints = Prints + 1 where CompN = ? and PRNO = ?") + lines,
            q);
    tx.commit();
}

} // namespace

void LabOrderDesk::countTestPrints(const QList<int>& lineNumbers)
{
    // The same line numbers select the saved rows by RefNo and the scratch rows by SNO.
    QVariantList values;
    for (int n : lineNumbers)
        values.append(n);
    countPrints(m_db, m_session.ComputerName, m_prNo, Loc::LabTests, QStringLiteral("TempLabAcc"),
                QStringLiteral("RefNo"), QStringLiteral("SNO"), values);
}

void LabOrderDesk::countProcessPrints(const QStringList& keys)
{
    QVariantList values;
    for (const QString& k : keys)
        values.append(k);
    // Extra-charge lines are matched by TmpRNDT in both tables.
    countPrints(m_db, m_session.ComputerName, m_prNo, Loc::LabExtraCharges,
                QStringLiteral("TempExtraLabAcc"), QStringLiteral("TmpRNDT"),
                QStringLiteral("TmpRNDT"), values);
}

bool LabOrderDesk::canSave() const
{
    return !changeRefusal(Flag::RSav);
}

bool LabOrderDesk::canDelete() const
{
    return !changeRefusal(Flag::Rdlt);
}

bool LabOrderDesk::canPrint() const
{
    // Uses the print right rather than changeRefusal, but applies the same rule for old,
    // not-admitted records.
    return m_loaded && m_session.Rights.has(LabRights, Flag::RRPt) &&
           !(m_reg.isOld() && m_reg.admitted() == 0);
}

bool LabOrderDesk::canDiscount() const
{
    return !changeRefusal(Flag::RA);
}

} // namespace wdx
