#pragma once

#include "Problem.h"
#include "ReceptionPrint.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// A test of an invoice that has results (a QLabtestDone row).
struct DoneTest {
    int SNO = 0; // line number in the invoice
    qint64 LabNo = 0;
    QString Code;
    QString Name;
    QString RTYpe;
    int HID = 0;
    QString HeadName;
    QString POP;
    int OrdSNO = 0;
    int PRNTS = 0;
};

// What one report prints: the layout with its labels set, its rows, and the tests it raised.
struct TestReportPrintout {
    ReceptionPrintout printout;
    QString kind;            // A, B, C or D
    QList<int> printedLines; // line numbers whose counters were raised
};

// The printing desk of lab reports: the tests of an invoice with results, which of them were
// printed, and the four report kinds (A one test a page, B several tests, C short and D long
// one-line results grouped by laboratory section).
class TestReportDesk {
public:
    TestReportDesk(Database& db, Session& session) : m_db(db), m_session(session) {}

    // The largest invoice (0 when none) is loaded and becomes the limit of "next".
    qint64 open();
    // The limit of "next" follows new invoices while the screen is open.
    qint64 refreshUpperBound();
    void LoadData233(qint64 invoice);
    // Loads the invoice of a PR number; false when it has none.
    bool loadByPrNo(const QString& prNo);
    void setNewOnly(bool newOnly);
    bool newOnly() const { return m_newOnly; }

    std::optional<Problem> previous();
    std::optional<Problem> next();
    // Swaps the print order of the listed test with the one above (-1) or below (+1).
    std::optional<Problem> moveTest(int row, int step);

    // Builds the report of the listed test's kind and raises the counters of the tests it
    // prints. None (with no problem) when the invoice is unknown.
    std::optional<Problem> report(int row, std::optional<TestReportPrintout>& out);

    // The rows a report of this kind prints: (sql, params). Each row is one line under its
    // groups; a line without a result is never among them.
    static std::pair<QString, QVariantList> reportRows(const QString& kind, qint64 invoice,
                                                       const QString& code, int line);

    bool canReport() const;  // RH
    bool canReorder() const; // RC

    qint64 invoice() const { return m_invoice; }
    qint64 upperBound() const { return m_upper; }
    const QList<DoneTest>& tests() const { return m_tests; }
    qint64 PID() const { return m_pid; }
    const QString& PRNO() const { return m_prNo; }
    const QString& PName() const { return m_pName; }
    const QString& EmpName() const { return m_empName; }
    const QString& Specimen() const { return m_specimen; }
    QDate reportDate() const { return m_dat; }
    QDate deliveryDate() const { return m_delDat; }
    const QString& reportsText() const { return m_reports; }
    const QString& testsRequired() const { return m_required; }

private:
    Database& m_db;
    Session& m_session;
    bool m_newOnly = false;
    qint64 m_invoice = 0;
    qint64 m_upper = 0;
    QList<DoneTest> m_tests;
    qint64 m_pid = 0;
    QString m_prNo, m_pName, m_empName, m_specimen, m_reports, m_required;
    QDate m_dat, m_delDat;
};

} // namespace wdx
