#pragma once

#include "Problem.h"

#include <QList>
#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// Laboratory rights (section 5 of the rights table).
inline constexpr int LabRights = 5;

// A test of the catalogue as the two test tabs show it. Unit, Result and Range are the one
// line of a one-line test (kinds C and D).
struct TestRecord {
    int SNO = 0;
    QString Code;
    QString Name;
    double Price = 0.0;
    QString POP = QStringLiteral("A");
    int HID = 0;
    int AccTID = 0;
    QString Unit;
    QString Result;
    QString Range;
};

// A sub-heading of a test's report (THeading).
struct HeadingRow {
    QString Code;
    int HSNO = 0; // 0: a new heading
    QString Heading;
    int HPNO = 0; // 0: after the test's other headings
};

// A report line under a heading (TDes).
struct LineRow {
    QString Code;
    int HSNO = 0;
    int DSNO = 0; // 0: a new line
    QString DES;
    QString UNIT;
    QString RESULT;
    QString Range;
    int DPNO = 0; // 0: after the heading's other lines
};

struct TestListRow {
    int SNO = 0;
    QString Code;
    QString Name;
    QString POP;
    double Price = 0.0;
};

struct ReportHeadingRow {
    int HID = 0;
    QString HeadName;
};

struct AccountHead {
    int AccTID = 0;
    QString title;
};

// The laboratory's test catalogue: tests, their report headings and lines, the report
// headings (sections) and the print order. The test entry screen is a thin view of this; tests
// drive it directly. Every change that touches more than one row is one transaction.
class TestCatalogue {
public:
    TestCatalogue(Database& db, Session& session);

    // "A     One Test on one page" and the other kinds' list texts.
    static QString kindText(const QString& pop);
    static QStringList singlePageKinds();
    static QStringList oneLineKinds();

    int nextSno() const;
    // Accounts of section 2; the first is the default "Account Head:".
    QList<AccountHead> accountHeads() const;
    QList<ReportHeadingRow> reportHeadings() const;

    // The test with this code, with its one line for kinds C and D; none when there is none.
    std::optional<TestRecord> load(const QString& code) const;
    static bool isOneLine(const QString& pop);
    QList<HeadingRow> headings(const QString& code) const;
    QList<LineRow> lines(const QString& code, int hsno) const;

    // True when saving on the " Single Page Test" tab must first ask "A test with this code is
    // already exist. Do you want to change?".
    bool singlePageNeedsConfirmation(const QString& code) const;
    // The same question on the one-line tab: only a code of a kind A or B test asks, since its
    // headings and lines are about to be reduced to one.
    bool oneLineNeedsConfirmation(const QString& code) const;

    // The checks and the save of each test tab (the caller asked the question above). The
    // record gets its SNO.
    std::optional<Problem> saveSinglePage(TestRecord& test);
    std::optional<Problem> saveOneLine(TestRecord& test);

    // Enter on a heading or line row: numbers filled in and the row written.
    std::optional<Problem> saveHeading(HeadingRow& row);
    std::optional<Problem> saveLine(LineRow& row);
    // The arrows: swap print positions with the neighbour (direction -1 up, +1 down). False when
    // there is no neighbour.
    bool moveHeading(const QString& code, int hsno, int direction);
    bool moveLine(const QString& code, int hsno, int dsno, int direction);

    // "Test List": by code or by name, optionally of one kind, in order of name.
    QList<TestListRow> testList(bool byCode, const QString& text, const QString& kind) const;
    // " Test Print Order": by print position.
    QList<TestListRow> printOrder(const QString& nameText) const;
    // "Test Up" / "Test Down": swap print positions with the neighbour of the list.
    std::optional<Problem> moveTest(const QString& code, int direction, bool& moved);

    std::optional<Problem> deleteRefusal(const QString& code) const;
    // The test with its headings and lines (see deleteRefusal; the caller asked the question).
    std::optional<Problem> deleteTest(const QString& code);

    // Smallest free report heading id from 1 to 100, 0 when all are used.
    int newHeadingId() const;
    std::optional<Problem> saveReportHeading(int hid, const QString& name);
    std::optional<Problem> deleteHeadingRefusal(int hid) const;
    std::optional<Problem> deleteReportHeading(int hid);
    // Tests of one heading, and of every other heading, with a name filter.
    QList<TestListRow> testsOfHeading(int hid, const QString& nameText) const;
    QList<TestListRow> testsOfOtherHeadings(int hid, const QString& nameText) const;
    std::optional<Problem> moveTestToHeading(const QString& code, int hid);

    bool canSave() const;
    bool canEdit() const;
    bool canDelete() const;

private:
    std::optional<Problem> checkCommon(const TestRecord& t) const;
    void writeTest(const TestRecord& t, int& sno);
    QList<TestListRow> readList(const QString& sql, const QVariantList& params) const;

    Database& m_db;
    Session& m_session;
};

} // namespace wdx
