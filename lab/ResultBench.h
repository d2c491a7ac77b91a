#pragma once

#include "Problem.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// The invoice shown on the bench.
struct BenchHeader {
    QString PRNO;
    QString PName;
    QString Specimen;
    QString EmpName;
    QDate RDate;
    QDate DelDat;
    QString testsRequired; // the invoice's test names joined by ",   "
};

// One report line of the invoice with its result.
struct ResultLine {
    qint64 LabNo = 0;
    int TSNO = 0; // the test's line number in the invoice
    QString Code;
    QString TName;
    int HSNO = 0;
    QString Heading;
    int DSNO = 0;
    QString Des;
    QString Unit;
    QString Result;
    QString HeadName;
    QString Remarks;
};

// A row of the "Search" frame: a recent registration with a lab invoice.
struct BenchSearchRow {
    qint64 SNO = 0;
    QString PRNo;
    qint64 PID = 0;
    QString PName;
    QString Gender;
    QString Address;
    QString PContactNo;
    qint64 InvNo = 0;
};

struct TestAlertRow {
    qint64 InvNo = 0;
    QString PRNO;
    QString Code;
    QString TestName;
};

struct SpecimenRow {
    qint64 ID = 0;
    QDate SDate;
    QString STime;
    QString Sample;
    QString Remarks;
};

// Tests of the invoices dated from `from` to `to` with a report line still without a result,
// and the date of the oldest such invoice (null when none).
struct AwaitingResults {
    qint64 tests = 0;
    QDate oldest;
};
AwaitingResults awaitingResults(Database& db, const QDate& from, const QDate& to);

// The "Search" frame of the lab screens: registrations among the latest 200 that have a lab
// invoice, newest first, whose patient name starts with the typed text (any case).
QList<BenchSearchRow> searchLabRegistrations(Database& db, const QString& nameStart);

// Result entry on one lab invoice: the lines of its tests, their results and remarks, the
// new-test alerts. No widgets; the "Result Entry" screen shows what this holds.
class ResultBench {
public:
    ResultBench(Database& db, Session& session) : m_db(db), m_session(session) {}

    // The largest invoice (0 when there is none) becomes both the invoice shown and the limit
    // of "next" for as long as the bench stays open.
    qint64 open();
    // Loads an invoice (an unknown number shows empty lists) and makes its first line current.
    void load(qint64 invoice);
    std::optional<Problem> previous();
    std::optional<Problem> next();

    qint64 invoice() const { return m_invoice; }
    qint64 upperBound() const { return m_upper; }
    const BenchHeader& header() const { return m_header; }
    const QList<ResultLine>& lines() const { return m_lines; }
    int current() const { return m_current; }
    // Makes a line current, reading it again from the database; returns its result and remarks.
    void setCurrent(int row);
    QString currentResult() const;
    QString currentRemarks() const;

    // Stores the trimmed result on every line of that code, heading and line number in the
    // invoice and drops the alert of the test, then moves on unless the line is the last.
    std::optional<Problem> saveResult(const QString& typed);
    // An empty remark is stored as "..."; the remark belongs to every line of the test.
    std::optional<Problem> saveRemarks(const QString& typed);
    // "Save": the invoice's results are entered.
    std::optional<Problem> markEntered();

    bool canEnter() const;  // RG
    bool canReport() const; // RH

    int alertCount();
    QList<TestAlertRow> alerts();
    QList<SpecimenRow> specimens();

private:
    void readLines();

    Database& m_db;
    Session& m_session;
    qint64 m_invoice = 0;
    qint64 m_upper = 0;
    BenchHeader m_header;
    QList<ResultLine> m_lines;
    int m_current = -1;
};

} // namespace wdx
