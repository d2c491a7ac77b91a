/*
 * Reads and writes the lab test catalogue: tests in TMain, their headings in THeading and lines in
 * TDes, keyed by test code, plus report headings in TestRepHeading. Save, edit and delete calls
 * check the session's lab rights first and return refusals and missing input as a Problem instead
 * of writing. Writes that touch several rows run in one Transaction. Single-page tests (kinds A
 * and B) grow headings and lines through saveHeading and saveLine. One-line tests (C and D) keep
 * exactly one heading and one line, maintained by saveOneLine. Print order lives in SNO for tests
 * and in HPNO and DPNO for headings and lines, and the move methods swap these values between
 * neighbours.
 */
#include "TestCatalogue.h"

#include "Database.h"
#include "Format.h"
#include "Money.h"
#include "NumberedInsert.h"
#include "Routines.h"
#include "Session.h"

#include <QSqlQuery>

namespace wdx {

namespace {

QString textOf(const QSqlQuery& q, int column)
{
    const QVariant v = q.value(column);
    // Unlike the label helper's version, the value is not trimmed. NULL still reads as empty.
    return v.isNull() ? QString() : v.toString();
}

// The column order here is the order readList reads by index: SNO, Code, Name, POP, Price.
const QString kListColumns = QStringLiteral("select SNO, Code, Name, POP, Price from TMain");

// Swaps column `position` of two rows of `table`, both written in one transaction.
void swapPositions(Database& db, const QString& table, const QString& position,
                   const QString& keyCondition, const QVariantList& first,
                   const QVariantList& second, int firstPos, int secondPos)
{
    Transaction tx(db);
    const QString sql = QStringLiteral("update ") + table + QStringLiteral(" set ") + position +
                        QStringLiteral(" = ? where ") + keyCondition;
    // Each row receives the other's position. The row identified by `first` gets secondPos, and
    // the row identified by `second` gets firstPos.
    db.exec(sql, QVariantList{secondPos} + first);
    db.exec(sql, QVariantList{firstPos} + second);
    tx.commit();
}

} // namespace

TestCatalogue::TestCatalogue(Database& db, Session& session) : m_db(db), m_session(session) {}

QString TestCatalogue::kindText(const QString& pop)
{
    // Matching is case- and space-insensitive, so " b" shows as kind B. Any value outside A to D
    // gives an empty string.
    const QString p = pop.trimmed().toUpper();
    if (p == QLatin1String("A"))
        return QStringLiteral("A     One Test on one page");
    if (p == QLatin1String("B"))
        return QStringLiteral("B     Multi Tests on one page");
    if (p == QLatin1String("C"))
        return QStringLiteral("C     Mixed Short Reults");
    if (p == QLatin1String("D"))
        return QStringLiteral("D     Mixed Long Results");
    return {};
}

QStringList TestCatalogue::singlePageKinds()
{
    return {kindText(QStringLiteral("A")), kindText(QStringLiteral("B"))};
}

QStringList TestCatalogue::oneLineKinds()
{
    return {kindText(QStringLiteral("C")), kindText(QStringLiteral("D"))};
}

bool TestCatalogue::isOneLine(const QString& pop)
{
    const QString p = pop.trimmed().toUpper();
    return p == QLatin1String("C") || p == QLatin1String("D");
}

bool TestCatalogue::canSave() const
{
    return m_session.Rights.has(LabRights, Flag::RB);
}

bool TestCatalogue::canEdit() const
{
    return m_session.Rights.has(LabRights, Flag::RC);
}

bool TestCatalogue::canDelete() const
{
    return m_session.Rights.has(LabRights, Flag::RD);
}

int TestCatalogue::nextSno() const
{
    return int(NextNumber(m_db, QStringLiteral("TMain"), QStringLiteral("SNO")));
}

QList<AccountHead> TestCatalogue::accountHeads() const
{
    QList<AccountHead> list;
    // The rows are ordered by AccTID, so the list comes out in the same order every time.
    QSqlQuery q = m_db.exec(QStringLiteral(
        "select AccTID, Account_Title from QAcc_Sections where SecID = 2 order by AccTID"));
    while (q.next())
        list.append({q.value(0).toInt(), textOf(q, 1)});
    return list;
}

QList<ReportHeadingRow> TestCatalogue::reportHeadings() const
{
    QList<ReportHeadingRow> list;
    QSqlQuery q =
        m_db.exec(QStringLiteral("select HID, HeadName from TestRepHeading order by HID"));
    while (q.next())
        list.append({q.value(0).toInt(), textOf(q, 1)});
    return list;
}

std::optional<TestRecord> TestCatalogue::load(const QString& code) const
{
    // A test without a report heading is still a test: the heading is joined, not required.
    QSqlQuery q = m_db.exec(
        QStringLiteral("select SNO, Code, Name, Price, POP, HID, AccTID from TMain where Code = ?"),
        {code.trimmed()});
    if (!q.next())
        return std::nullopt;
    TestRecord t;
    t.SNO = q.value(0).toInt();
    t.Code = textOf(q, 1);
    t.Name = textOf(q, 2);
    // A NULL price loads as 0. A NULL HID or AccTID loads as 0 through toInt, and 0 is what
    // checkCommon and saveOneLine treat as unset.
    t.Price = q.value(3).isNull() ? 0.0 : q.value(3).toDouble();
    t.POP = textOf(q, 4).trimmed().toUpper();
    t.HID = q.value(5).toInt();
    t.AccTID = q.value(6).toInt();
    // Only one-line tests carry unit, result and range on the record. They come from the test's
    // first TDes row by heading and then line serial.
    if (isOneLine(t.POP)) {
        QSqlQuery d =
            m_db.exec(QStringLiteral("select UNIT, Result, Range from TDes where Code = ? "
                                     "order by HSNO, DSNO LIMIT 1"),
                      {t.Code});
        if (d.next()) {
            t.Unit = textOf(d, 0);
            t.Result = textOf(d, 1);
            t.Range = textOf(d, 2);
        }
    }
    return t;
}

QList<HeadingRow> TestCatalogue::headings(const QString& code) const
{
    QList<HeadingRow> rows;
    QSqlQuery q = m_db.exec(QStringLiteral("select Code, HSNO, Heading, HPNO from THeading "
                                           "where Code = ? order by HPNO, HSNO"),
                            {code.trimmed()});
    while (q.next())
        rows.append({textOf(q, 0), q.value(1).toInt(), textOf(q, 2), q.value(3).toInt()});
    return rows;
}

QList<LineRow> TestCatalogue::lines(const QString& code, int hsno) const
{
    QList<LineRow> rows;
    QSqlQuery q = m_db.exec(QStringLiteral("select Code, HSNO, DSNO, Des, UNIT, Result, Range, "
                                           "DPNO from TDes where Code = ? and HSNO = ? "
                                           "order by DPNO, DSNO"),
                            {code.trimmed(), hsno});
    while (q.next())
        rows.append({textOf(q, 0), q.value(1).toInt(), q.value(2).toInt(), textOf(q, 3),
                     textOf(q, 4), textOf(q, 5), textOf(q, 6), q.value(7).toInt()});
    return rows;
}

bool TestCatalogue::singlePageNeedsConfirmation(const QString& code) const
{
    // True whenever the code already exists in TMain. saveHeading also relies on this as its check
    // that the test exists.
    return RecordExists(m_db, QStringLiteral("TMain"), QStringLiteral("Code"),
                        QStringLiteral("Code = ?"), {code.trimmed()});
}

bool TestCatalogue::oneLineNeedsConfirmation(const QString& code) const
{
    const auto t = load(code);
    // True only when the code exists as a test of another kind. Saving it as one-line would then
    // turn an existing single-page test into one.
    return t && !isOneLine(t->POP);
}

std::optional<Problem> TestCatalogue::checkCommon(const TestRecord& t) const
{
    // The checks run in this order and only the first failure is returned: rights, account head,
    // code, then name.
    if (!canSave())
        return Problem::permissionDenied();
    if (t.AccTID <= 0)
        return Problem::critical(QStringLiteral("Manage an Account head please."),
                                 QStringLiteral("Account"), QStringLiteral("accountHead"));
    if (t.Code.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Test Code please."), QStringLiteral("Code"),
                                 QStringLiteral("code"));
    if (t.Name.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Test Name please."), QStringLiteral("Name"),
                                 QStringLiteral("name"));
    return std::nullopt;
}

// Adds the test under the next print position, or updates it when the code exists (also when
// another workstation added it a moment ago).
void TestCatalogue::writeTest(const TestRecord& t, int& sno)
{
    // The values are shared by the insert and the update, in the column order of both statements.
    // An HID of 0 or less is stored as NULL.
    const QVariantList values{t.Name.trimmed(), t.HID > 0 ? QVariant(t.HID) : QVariant(), t.POP,
                              Money::fromDouble(t.Price).toDb(), t.AccTID};
    const QString code = t.Code.trimmed();
    const QVariant existing = LookupValue(m_db, QStringLiteral("TMain"), QStringLiteral("SNO"),
                                          QStringLiteral("Code = ?"), {code});
    // The SNO is only taken for a new code. An existing test keeps its print position.
    if (!existing.isValid()) {
        try {
            Transaction sp(m_db);
            sno = nextSno();
            m_db.exec(QStringLiteral("insert into TMain (Code, SNO, Name, HID, POP, Price, AccTID) "
                                     "values (?, ?, ?, ?, ?, ?, ?)"),
                      QVariantList{code, sno} + values);
            sp.commit();
            return;
        } catch (const DbError& e) {
            // A unique violation means the code appeared between the lookup and the insert, so
            // control falls through to the update. Any other database error propagates.
            if (!e.isUniqueViolation())
                throw;
        }
    }
    m_db.exec(QStringLiteral("update TMain set Name = ?, HID = ?, POP = ?, Price = ?, AccTID = ? "
                             "where Code = ?"),
              values + QVariantList{code});
    // `sno` is read back so the caller's record shows the stored position in either case.
    sno = LookupValue(m_db, QStringLiteral("TMain"), QStringLiteral("SNO"),
                      QStringLiteral("Code = ?"), {code})
              .toInt();
}

std::optional<Problem> TestCatalogue::saveSinglePage(TestRecord& t)
{
    if (auto p = checkCommon(t))
        return p;
    // Only the first letter counts, in upper case, and anything but B becomes A. For example "b"
    // gives B, while "" or "D" gives A.
    t.POP = t.POP.trimmed().left(1).toUpper();
    if (t.POP != QLatin1String("B"))
        t.POP = QStringLiteral("A");
    Transaction tx(m_db);
    writeTest(t, t.SNO);
    tx.commit();
    return std::nullopt;
}

std::optional<Problem> TestCatalogue::saveOneLine(TestRecord& t)
{
    if (auto p = checkCommon(t))
        return p;
    if (t.HID <= 0)
        return Problem::critical(QStringLiteral("Enter Test heading please."),
                                 QStringLiteral("Head Name"), QStringLiteral("heading"));
    t.POP = t.POP.trimmed().left(1).toUpper();
    // Anything but D becomes C. An empty range is stored as ".".
    if (t.POP != QLatin1String("D"))
        t.POP = QStringLiteral("C");
    if (t.Range.trimmed().isEmpty())
        t.Range = QStringLiteral(".");
    const QString code = t.Code.trimmed();
    const QString name = t.Name.trimmed();
    Transaction tx(m_db);
    writeTest(t, t.SNO);
    // A one-line test has exactly one heading and one line. The heading and line it already
    // has keep their serials (result rows refer to them); any others go.
    const QVariant h = m_db.scalar(
        QStringLiteral("select HSNO from THeading where Code = ? order by HSNO LIMIT 1"), {code});
    // A test with no heading yet starts at HSNO 1.
    const int hsno = h.isValid() ? h.toInt() : 1;
    m_db.exec(QStringLiteral("delete from THeading where Code = ? and HSNO <> ?"), {code, hsno});
    m_db.exec(QStringLiteral("delete from TDes where Code = ? and HSNO <> ?"), {code, hsno});
    // Only one heading is left for the code after the delete above, so this update touches just
    // that row. Its text follows the test name.
    if (h.isValid())
        m_db.exec(QStringLiteral("update THeading set Heading = ? where Code = ?"), {name, code});
    else
        m_db.exec(QStringLiteral("insert into THeading (Code, HSNO, Heading, HPNO) values "
                                 "(?, ?, ?, 1)"),
                  {code, hsno, name});
    const QVariant d = m_db.scalar(
        QStringLiteral("select DSNO from TDes where Code = ? order by DSNO LIMIT 1"), {code});
    const QVariantList texts{name, t.Unit.trimmed(), t.Result.trimmed(), t.Range};
    if (d.isValid()) {
        // Lines other than the first are removed, and the remaining one takes the name, unit,
        // result and range.
        m_db.exec(QStringLiteral("delete from TDes where Code = ? and DSNO <> ?"), {code, d});
        m_db.exec(QStringLiteral("update TDes set Des = ?, UNIT = ?, Result = ?, Range = ? "
                                 "where Code = ?"),
                  texts + QVariantList{code});
    } else {
        // A new line starts at DSNO 1 and position 1 under the kept heading.
        m_db.exec(QStringLiteral("insert into TDes (Code, HSNO, DSNO, Des, UNIT, Result, Range, "
                                 "DPNO) values (?, ?, 1, ?, ?, ?, ?, 1)"),
                  QVariantList{code, hsno} + texts);
    }
    tx.commit();
    return std::nullopt;
}

std::optional<Problem> TestCatalogue::saveHeading(HeadingRow& row)
{
    // Editing headings needs both the save and the edit right.
    if (!canSave() || !canEdit())
        return Problem::permissionDenied();
    const QString code = row.Code.trimmed();
    if (code.isEmpty() || !singlePageNeedsConfirmation(code))
        return Problem::critical(QStringLiteral("Enter Test Code please."), QStringLiteral("Code"),
                                 QStringLiteral("code"));
    Transaction tx(m_db);
    // An HSNO of 0 or less marks a new heading. insertWithNextNumber runs the insert with the
    // number it picks, scoped to this code's rows, and that number is written back to the row.
    if (row.HSNO <= 0) {
        row.HSNO = int(insertWithNextNumber(
            m_db, QStringLiteral("THeading"), QStringLiteral("HSNO"),
            [&](qint64 n) {
                m_db.exec(QStringLiteral("insert into THeading (Code, HSNO, Heading, HPNO) values "
                                         "(?, ?, ?, 0)"),
                          {code, n, row.Heading});
            },
            QStringLiteral("Code = ?"), {code}));
    } else {
        m_db.exec(QStringLiteral("update THeading set Heading = ? where Code = ? and HSNO = ?"),
                  {row.Heading, code, row.HSNO});
    }
    // An unset position takes the code's heading count, which already includes a row just
    // inserted. With two existing headings, a new one gets HPNO 3 and so lands last.
    if (row.HPNO <= 0)
        row.HPNO =
            int(CountRecords(m_db, QStringLiteral("THeading"), QStringLiteral("Code = ?"), {code}));
    m_db.exec(QStringLiteral("update THeading set HPNO = ? where Code = ? and HSNO = ?"),
              {row.HPNO, code, row.HSNO});
    tx.commit();
    row.Code = code;
    return std::nullopt;
}

std::optional<Problem> TestCatalogue::saveLine(LineRow& row)
{
    if (!canSave() || !canEdit())
        return Problem::permissionDenied();
    const QString code = row.Code.trimmed();
    // The line must belong to an existing heading of this code, so a line is never written without
    // its heading.
    if (row.HSNO <= 0 || !RecordExists(m_db, QStringLiteral("THeading"), QStringLiteral("HSNO"),
                                       QStringLiteral("Code = ? and HSNO = ?"), {code, row.HSNO}))
        return Problem::critical(QStringLiteral("Enter Test heading please."),
                                 QStringLiteral("Head Name"), QStringLiteral("headings"));
    const QVariantList texts{row.DES, row.UNIT, row.RESULT, row.Range};
    Transaction tx(m_db);
    // As with headings, a DSNO of 0 or less marks a new line, and its number is chosen within the
    // code and heading.
    if (row.DSNO <= 0) {
        row.DSNO = int(insertWithNextNumber(
            m_db, QStringLiteral("TDes"), QStringLiteral("DSNO"),
            [&](qint64 n) {
                m_db.exec(QStringLiteral("insert into TDes (Code, HSNO, DSNO, Des, UNIT, Result, "
                                         "Range, DPNO) values (?, ?, ?, ?, ?, ?, ?, 0)"),
                          QVariantList{code, row.HSNO, n} + texts);
            },
            QStringLiteral("Code = ? and HSNO = ?"), {code, row.HSNO}));
    } else {
        m_db.exec(QStringLiteral("update TDes set Des = ?, UNIT = ?, Result = ?, Range = ? "
                                 "where Code = ? and HSNO = ? and DSNO = ?"),
                  texts + QVariantList{code, row.HSNO, row.DSNO});
    }
    // An unset position takes the count of lines under the heading, which puts a new line last.
    if (row.DPNO <= 0)
        row.DPNO = int(CountRecords(m_db, QStringLiteral("TDes"),
                                    QStringLiteral("Code = ? and HSNO = ?"), {code, row.HSNO}));
    m_db.exec(QStringLiteral("update TDes set DPNO = ? where Code = ? and HSNO = ? and DSNO = ?"),
              {row.DPNO, code, row.HSNO, row.DSNO});
    tx.commit();
    row.Code = code;
    return std::nullopt;
}

bool TestCatalogue::moveHeading(const QString& code, int hsno, int direction)
{
    if (!canEdit())
        return false;
    const QList<HeadingRow> rows = headings(code);
    int i = 0;
    // When the HSNO is not found, i ends at rows.size() and the move is refused below. A move past
    // either end is refused too.
    while (i < rows.size() && rows[i].HSNO != hsno)
        ++i;
    const int j = i + direction;
    if (i >= rows.size() || j < 0 || j >= rows.size())
        return false;
    // Equal positions (rows never numbered) would swap to the same order: number by place.
    const int pi = rows[i].HPNO == rows[j].HPNO ? i + 1 : rows[i].HPNO;
    const int pj = rows[i].HPNO == rows[j].HPNO ? j + 1 : rows[j].HPNO;
    swapPositions(m_db, QStringLiteral("THeading"), QStringLiteral("HPNO"),
                  QStringLiteral("Code = ? and HSNO = ?"), {code, rows[i].HSNO},
                  {code, rows[j].HSNO}, pi, pj);
    return true;
}

bool TestCatalogue::moveLine(const QString& code, int hsno, int dsno, int direction)
{
    if (!canEdit())
        return false;
    const QList<LineRow> rows = lines(code, hsno);
    int i = 0;
    while (i < rows.size() && rows[i].DSNO != dsno)
        ++i;
    const int j = i + direction;
    if (i >= rows.size() || j < 0 || j >= rows.size())
        return false;
    // The same rule as for headings: equal DPNO values are replaced by list places, and then the
    // two rows swap.
    const int pi = rows[i].DPNO == rows[j].DPNO ? i + 1 : rows[i].DPNO;
    const int pj = rows[i].DPNO == rows[j].DPNO ? j + 1 : rows[j].DPNO;
    swapPositions(m_db, QStringLiteral("TDes"), QStringLiteral("DPNO"),
                  QStringLiteral("Code = ? and HSNO = ? and DSNO = ?"), {code, hsno, rows[i].DSNO},
                  {code, hsno, rows[j].DSNO}, pi, pj);
    return true;
}

QList<TestListRow> TestCatalogue::readList(const QString& sql, const QVariantList& params) const
{
    QList<TestListRow> rows;
    QSqlQuery q = m_db.exec(sql, params);
    while (q.next())
        rows.append(
            {q.value(0).toInt(), textOf(q, 1), textOf(q, 2), textOf(q, 3), q.value(4).toDouble()});
    return rows;
}

QList<TestListRow> TestCatalogue::testList(bool byCode, const QString& text,
                                           const QString& kind) const
{
    QString sql = kListColumns + (byCode ? QStringLiteral(" where Code like ?")
                                         : QStringLiteral(" where Name like ?"));
    // The text is wrapped in % on both sides, so an empty search matches every row whose searched
    // column is not NULL.
    QVariantList params{QLatin1Char('%') + text.trimmed() + QLatin1Char('%')};
    // The kind filter is added only when a kind is given. It compares POP exactly, after trimming
    // the argument.
    if (!kind.trimmed().isEmpty()) {
        sql += QStringLiteral(" and POP = ?");
        params.append(kind.trimmed());
    }
    return readList(sql + QStringLiteral(" order by Name"), params);
}

QList<TestListRow> TestCatalogue::printOrder(const QString& nameText) const
{
    // Sorted by print position, with the name breaking ties. moveTest walks this order with an
    // empty search.
    return readList(kListColumns + QStringLiteral(" where Name like ? order by SNO, Name"),
                    {QLatin1Char('%') + nameText.trimmed() + QLatin1Char('%')});
}

std::optional<Problem> TestCatalogue::moveTest(const QString& code, int direction, bool& moved)
{
    moved = false;
    if (!canEdit())
        return Problem::permissionDenied();
    const QList<TestListRow> rows = printOrder(QString());
    int i = 0;
    // The code is matched case-insensitively. When it is not found, or the move would pass either
    // end, the method returns no Problem and `moved` stays false.
    while (i < rows.size() && rows[i].Code.compare(code.trimmed(), Qt::CaseInsensitive) != 0)
        ++i;
    const int j = i + direction;
    if (i >= rows.size() || j < 0 || j >= rows.size())
        return std::nullopt;
    // For equal SNO values the two rows are split by one. For example, both at 5 moving down: pi =
    // 5 and pj = 6, so the moved row gets 6 and its neighbour 5. Moving up reverses this.
    const int pi = rows[i].SNO == rows[j].SNO ? rows[i].SNO + (direction > 0 ? 0 : 1) : rows[i].SNO;
    const int pj = rows[i].SNO == rows[j].SNO ? rows[i].SNO + (direction > 0 ? 1 : 0) : rows[j].SNO;
    swapPositions(m_db, QStringLiteral("TMain"), QStringLiteral("SNO"), QStringLiteral("Code = ?"),
                  {rows[i].Code}, {rows[j].Code}, pi, pj);
    moved = true;
    return std::nullopt;
}

std::optional<Problem> TestCatalogue::deleteRefusal(const QString& code) const
{
    if (!canDelete())
        return Problem::permissionDenied();
    // A test is in use when any invoice has its result rows or any patient was charged for it,
    // whichever account the charge was booked to.
    if (QueryHasRows(m_db,
                     QStringLiteral("select 1 from LabTest where Code = ? union all "
                                    "select 1 from PAccount where LOC = 3 and Code = ?"),
                     {code.trimmed(), code.trimmed()}))
        return Problem::critical(
            QStringLiteral("Some records are attached to this test code. Cannot delete it."),
            QStringLiteral("Delete"));
    return std::nullopt;
}

std::optional<Problem> TestCatalogue::deleteTest(const QString& code)
{
    if (auto p = deleteRefusal(code))
        return p;
    // Headings and lines go with the test: a code used again later starts empty.
    Transaction tx(m_db);
    // Lines go first, then headings, then the test, all in one transaction, so a failure part way
    // leaves all three tables as they were.
    m_db.exec(QStringLiteral("delete from TDes where Code = ?"), {code.trimmed()});
    m_db.exec(QStringLiteral("delete from THeading where Code = ?"), {code.trimmed()});
    m_db.exec(QStringLiteral("delete from TMain where Code = ?"), {code.trimmed()});
    tx.commit();
    return std::nullopt;
}

int TestCatalogue::newHeadingId() const
{
    QSqlQuery q = m_db.exec(
        QStringLiteral("select HID from TestRepHeading where HID between 1 and 100 order by HID"));
    int expected = 1;
    while (q.next()) {
        // This finds the lowest unused ID from 1. For example, existing HIDs 1, 2 and 4 give 3,
        // and a full 1 to 100 gives 0.
        if (q.value(0).toInt() != expected)
            break;
        ++expected;
    }
    return expected <= 100 ? expected : 0;
}

std::optional<Problem> TestCatalogue::saveReportHeading(int hid, const QString& name)
{
    if (!canSave())
        return Problem::permissionDenied();
    if (name.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Test Head name please."),
                                 QStringLiteral("Head Name"), QStringLiteral("headName"));
    // Only IDs 1 to 100 are accepted, the same range newHeadingId hands out. An ID of 0 from a
    // full range is refused here.
    if (hid < 1 || hid > 100)
        return Problem::critical(QStringLiteral("Enter Test Head name please."),
                                 QStringLiteral("Head Name"), QStringLiteral("headId"));
    Transaction tx(m_db);
    // An existing HID is renamed, and a new one is inserted with the given ID.
    if (RecordExists(m_db, QStringLiteral("TestRepHeading"), QStringLiteral("HID"),
                     QStringLiteral("HID = ?"), {hid}))
        m_db.exec(QStringLiteral("update TestRepHeading set HeadName = ? where HID = ?"),
                  {name.trimmed(), hid});
    else
        m_db.exec(QStringLiteral("insert into TestRepHeading (HID, HeadName) values (?, ?)"),
                  {hid, name.trimmed()});
    tx.commit();
    return std::nullopt;
}

std::optional<Problem> TestCatalogue::deleteHeadingRefusal(int hid) const
{
    if (!canDelete())
        return Problem::permissionDenied();
    // A non-positive ID means no heading was picked, which is reported as information rather than
    // an error.
    if (hid <= 0)
        return Problem::information(QStringLiteral("Double click a heading to delete."),
                                    QStringLiteral("Delete"));
    // A heading still assigned to any test cannot be deleted.
    if (RecordExists(m_db, QStringLiteral("TMain"), QStringLiteral("Code"),
                     QStringLiteral("HID = ?"), {hid}))
        return Problem::critical(QStringLiteral("The heading is in use. cannot delete it."),
                                 QStringLiteral("Delete"));
    return std::nullopt;
}

std::optional<Problem> TestCatalogue::deleteReportHeading(int hid)
{
    if (auto p = deleteHeadingRefusal(hid))
        return p;
    m_db.exec(QStringLiteral("delete from TestRepHeading where HID = ?"), {hid});
    return std::nullopt;
}

QList<TestListRow> TestCatalogue::testsOfHeading(int hid, const QString& nameText) const
{
    return readList(kListColumns + QStringLiteral(" where HID = ? and Name like ? order by Name"),
                    {hid, QLatin1Char('%') + nameText.trimmed() + QLatin1Char('%')});
}

QList<TestListRow> TestCatalogue::testsOfOtherHeadings(int hid, const QString& nameText) const
{
    // The "HID is null" clause is needed because "HID <> ?" is never true for a NULL HID. Without
    // it, tests with no heading would be left out.
    return readList(kListColumns + QStringLiteral(" where (HID is null or HID <> ?) and Name like "
                                                  "? order by Name"),
                    {hid, QLatin1Char('%') + nameText.trimmed() + QLatin1Char('%')});
}

std::optional<Problem> TestCatalogue::moveTestToHeading(const QString& code, int hid)
{
    if (!canSave())
        return Problem::permissionDenied();
    // The test's HID is changed whether or not the code or heading exists. An unknown code simply
    // updates no row.
    if (hid <= 0)
        return Problem::critical(QStringLiteral("Enter Test heading please."),
                                 QStringLiteral("Head Name"), QStringLiteral("testHeading"));
    m_db.exec(QStringLiteral("update TMain set HID = ? where Code = ?"), {hid, code.trimmed()});
    return std::nullopt;
}

} // namespace wdx
