/*
 * Keeps the state of one lab invoice for result entry and writes results, remarks and the entered
 * flag back through Database. open reads the largest invoice number as the upper limit and loads
 * that invoice. load fills the header, the test names and the report lines, then makes the first
 * line current. previous and next step by one invoice between 1 and that limit. Each line is held
 * in memory and read again when it becomes current, and the saving methods update the database
 * before the cached lines. Free functions serve the search frame and the count of tests still
 * waiting for results.
 */
#include "ResultBench.h"

#include "Database.h"
#include "Session.h"
#include "TestCatalogue.h"

#include <QSqlQuery>
#include <QVariant>

namespace wdx {

namespace {

// One column list for both reads of QLabTestWOR, so lineOf's positions 0 to 11 hold for readLines
// and setCurrent alike; reordering it means reordering lineOf.
const char* kLineColumns = "InvNo, NSNO, Code, TName, HSNO, Heading, DSNO, Des, Unit, Result,"
                           " HeadName, Remarks";

// Maps a row by position. NSNO, at index 1, is stored as the line's TSNO, the key that setCurrent,
// saveResult and saveRemarks later use.
ResultLine lineOf(const QSqlQuery& q)
{
    ResultLine l;
    l.LabNo = q.value(0).toLongLong();
    l.TSNO = q.value(1).toInt();
    l.Code = q.value(2).toString();
    l.TName = q.value(3).toString();
    l.HSNO = q.value(4).toInt();
    l.Heading = q.value(5).toString();
    l.DSNO = q.value(6).toInt();
    l.Des = q.value(7).toString();
    l.Unit = q.value(8).toString();
    l.Result = q.value(9).toString();
    l.HeadName = q.value(10).toString();
    l.Remarks = q.value(11).toString();
    return l;
}

} // namespace

bool ResultBench::canEnter() const
{
    return m_session.Rights.has(LabRights, Flag::RG);
}

bool ResultBench::canReport() const
{
    return m_session.Rights.has(LabRights, Flag::RH);
}

qint64 ResultBench::open()
{
    // COALESCE gives 0 on an empty Lab table, so load(0) then finds no header and no lines. The
    // value stays the limit of next until open is called again, so invoices added later cannot be
    // reached with next.
    m_upper = m_db.scalar(QStringLiteral("select COALESCE(max(InvNo), 0) from Lab")).toLongLong();
    load(m_upper);
    return m_upper;
}

void ResultBench::load(qint64 invoice)
{
    m_invoice = invoice;
    // Cleared first so an invoice with no QLabMain row shows blank fields rather than the previous
    // invoice's.
    m_header = {};
    QSqlQuery h = m_db.exec(QStringLiteral("select PRNO, PName, Specimen, EmpName, RDate, DelDat"
                                           " from QLabMain where InvNo = ?"),
                            {invoice});
    if (h.next()) {
        m_header.PRNO = h.value(0).toString();
        m_header.PName = h.value(1).toString();
        m_header.Specimen = h.value(2).toString();
        m_header.EmpName = h.value(3).toString();
        m_header.RDate = h.value(4).toDate();
        m_header.DelDat = h.value(5).toDate();
    }
    QStringList names;
    QSqlQuery t = m_db.exec(
        QStringLiteral("select Name from QTestInvGroup where InvNo = ? order by SNO"), {invoice});
    while (t.next())
        names << t.value(0).toString();
    // Example: the names CBC and ESR give "CBC,   ESR"; no names give an empty string.
    m_header.testsRequired = names.join(QStringLiteral(",   "));
    readLines();
    // Reset before setCurrent so an invoice without lines leaves no line current, and the current
    // getters then return empty text.
    m_current = -1;
    if (!m_lines.isEmpty())
        setCurrent(0);
}

void ResultBench::readLines()
{
    m_lines.clear();
    // Sorted partly by columns that are not read into the line, so the list follows the view's
    // grouping while ResultLine holds only the fields shown.
    QSqlQuery q = m_db.exec(QStringLiteral("select %1 from QLabTestWOR where InvNo = ?"
                                           " order by NSNO, HID, TName, HPNO, HSNO, DPNO, DSNO")
                                .arg(QLatin1String(kLineColumns)),
                            {m_invoice});
    while (q.next())
        m_lines.append(lineOf(q));
}

void ResultBench::setCurrent(int row)
{
    // An out-of-range row, such as 0 on an empty list, leaves the current line unchanged.
    if (row < 0 || row >= m_lines.size())
        return;
    m_current = row;
    ResultLine& l = m_lines[row];
    // Another workstation may have written the line since the list was read.
    QSqlQuery q = m_db.exec(QStringLiteral("select %1 from QLabTestWOR where InvNo = ? and NSNO = ?"
                                           " and HSNO = ? and DSNO = ?")
                                .arg(QLatin1String(kLineColumns)),
                            {m_invoice, l.TSNO, l.HSNO, l.DSNO});
    // When the line is no longer found, the cached copy stays as it was.
    if (q.next())
        l = lineOf(q);
}

QString ResultBench::currentResult() const
{
    // -1 means no current line; both getters then give an empty string.
    return m_current >= 0 ? m_lines.at(m_current).Result : QString();
}

QString ResultBench::currentRemarks() const
{
    return m_current >= 0 ? m_lines.at(m_current).Remarks : QString();
}

std::optional<Problem> ResultBench::saveResult(const QString& typed)
{
    // The rights check comes before the no-line check, so a user without rights gets the problem
    // even on an empty invoice.
    if (!canEnter())
        return Problem::permissionDenied();
    if (m_current < 0)
        return std::nullopt;
    // Copied, not referenced, because the loop below rewrites results in m_lines.
    const ResultLine line = m_lines.at(m_current);
    const QString result = typed.trimmed();
    {
        // The update and the alert deletion sit in one Transaction that is committed only after
        // both statements have run.
        Transaction tx(m_db);
        // A test ordered twice on one invoice shares its results.
        m_db.exec(QStringLiteral("update LabTest set Result = ? where InvNo = ? and Code = ?"
                                 " and HSNO = ? and DSNO = ?"),
                  {result, m_invoice, line.Code, line.HSNO, line.DSNO});
        // The alert is keyed by the test's line number, so only the alert of this line's own test
        // is removed, even when the same code is ordered twice.
        m_db.exec(QStringLiteral("delete from TestAlert where InvNo = ? and SNO = ?"),
                  {m_invoice, line.TSNO});
        tx.commit();
    }
    for (ResultLine& l : m_lines) {
        if (l.Code == line.Code && l.HSNO == line.HSNO && l.DSNO == line.DSNO)
            l.Result = result;
    }
    // On the last line the position stays where it is and the line is not read again.
    if (m_current + 1 < m_lines.size())
        setCurrent(m_current + 1);
    return std::nullopt;
}

std::optional<Problem> ResultBench::saveRemarks(const QString& typed)
{
    if (!canEnter())
        return Problem::permissionDenied();
    if (m_current < 0)
        return std::nullopt;
    // Only a truly empty text becomes "..."; text of only spaces is stored as typed.
    const QString remark = typed.isEmpty() ? QStringLiteral("...") : typed;
    // Keyed by SNO, so the remark lands on every row of that test, which is why all lines are read
    // again below.
    m_db.exec(QStringLiteral("update LabTest set Remarks = ? where InvNo = ? and SNO = ?"),
              {remark, m_invoice, m_lines.at(m_current).TSNO});
    const int keep = m_current;
    readLines();
    // Keeps the same position after the reread, clamped to the last row if the list shrank.
    // Example: keep 5 with 4 lines makes row 3 current.
    setCurrent(qMin(keep, int(m_lines.size()) - 1));
    return std::nullopt;
}

std::optional<Problem> ResultBench::markEntered()
{
    if (!canEnter())
        return Problem::permissionDenied();
    // Only sets the flag; the results are already stored line by line.
    m_db.exec(QStringLiteral("update Lab set EDT = 1 where InvNo = ?"), {m_invoice});
    return std::nullopt;
}

std::optional<Problem> ResultBench::previous()
{
    if (!canEnter())
        return Problem::permissionDenied();
    // Invoice 1 is the lowest reachable. Numbers step by one, so a missing number loads as an
    // empty invoice.
    if (m_invoice > 1)
        load(m_invoice - 1);
    return std::nullopt;
}

std::optional<Problem> ResultBench::next()
{
    if (!canEnter())
        return Problem::permissionDenied();
    // m_upper comes from open, so next stops at the largest invoice seen at that time.
    if (m_invoice < m_upper)
        load(m_invoice + 1);
    return std::nullopt;
}

int ResultBench::alertCount()
{
    // Counts saved alerts of all invoices, not only the one loaded.
    return m_db.scalar(QStringLiteral("select count(*) from TestAlert where Sav = 1")).toInt();
}

QList<TestAlertRow> ResultBench::alerts()
{
    QList<TestAlertRow> rows;
    QSqlQuery q = m_db.exec(QStringLiteral(
        "select InvNo, PRNO, Code, TestName from TestAlert where Sav = 1 order by InvNo, SNO"));
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString()});
    return rows;
}

QList<SpecimenRow> ResultBench::specimens()
{
    QList<SpecimenRow> rows;
    // Without a PR number there is nothing to match, so no query runs.
    if (m_header.PRNO.isEmpty())
        return rows;
    // Samples are matched by the patient's PR number, so samples from other invoices of that
    // registration are listed too.
    QSqlQuery q = m_db.exec(QStringLiteral("select ID, SDate, STime, Sample, Remarks from LabSample"
                                           " where PRNO = ? order by ID"),
                            {m_header.PRNO});
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toDate(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString()});
    return rows;
}

QList<BenchSearchRow> searchLabRegistrations(Database& db, const QString& nameStart)
{
    QList<BenchSearchRow> rows;
    // The typed text is compared, not matched as a pattern: % and _ are plain characters.
    QString filter;
    QVariantList params;
    // Whitespace-only text counts as no filter and lists all recent registrations.
    if (!nameStart.trimmed().isEmpty()) {
        // Compares the first N characters of the name without regard to case. Example: typed "Ali"
        // gives SUBSTR(PName, 1, 3), so "ALIYA" matches and "MALI" does not.
        filter = QStringLiteral(" and LOWER(SUBSTR(r.PName, 1, CAST(? AS INTEGER)))"
                                " = LOWER(CAST(? AS VARCHAR(200)))");
        params = {int(nameStart.size()), nameStart};
    }
    // SNO + 200 > max(SNO) keeps the latest 200 numbers: with a maximum of 1000 that is SNO 801 to
    // 1000. The join keeps only registrations with a Lab invoice, and one with several invoices
    // gives one row for each.
    QSqlQuery q = db.exec(
        QStringLiteral("select r.SNO, r.PRNo, r.PID, r.PName, r.Gender, r.Address, r.PContactNo,"
                       " l.InvNo from QPatientRecord r join Lab l on l.PRNO = r.PRNo"
                       " where r.SNO + 200 > (select max(SNO) from QPatientRecord)%1"
                       " order by r.SNO desc")
            .arg(filter),
        params);
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong(),
                     q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                     q.value(6).toString(), q.value(7).toLongLong()});
    return rows;
}

AwaitingResults awaitingResults(Database& db, const QDate& from, const QDate& to)
{
    // The inner DISTINCT counts each test of an invoice once, however many of its lines lack a
    // result; example, CBC with three empty lines counts 1. A NULL result or one of only spaces
    // counts as empty, and BETWEEN includes both dates.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT COUNT(*), MIN(w.Dat) FROM (SELECT DISTINCT t.InvNo,"
                               " t.Code, l.Dat FROM Lab l JOIN LabTest t"
                               " ON t.InvNo = l.InvNo WHERE l.Dat BETWEEN ? AND ?"
                               " AND TRIM(COALESCE(t.Result, '')) = '') w"),
                {from, to});
    AwaitingResults r;
    // COUNT over no rows gives 0 and MIN gives NULL, so oldest becomes a null QDate.
    if (q.next()) {
        r.tests = q.value(0).toLongLong();
        r.oldest = q.value(1).toDate();
    }
    return r;
}

} // namespace wdx
