#pragma once

#include "Problem.h"
#include "RegistrationDesk.h"
#include "Rights.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// One test line of the order being edited on this workstation (a TempLabAcc row). SNO is the
// line's number in the invoice and TmpRNDT its key, both kept for the line's life.
struct TestLine {
    int SNO = 0;
    QString PRNO;
    int ActNO = 0;
    QString AccTitle; // the test name
    QString Code;
    double Price = 0.0;
    double Disc = 0.0;
    double Net = 0.0;
    int TSNo = 0;
    int SnId = 0;
    int Prints = 0;
    QString TmpRNDT;
};

// One special-process line (a TempExtraLabAcc row); SvSNO is the PAccount row it was loaded
// from, -1 for a new line.
struct ProcessLine {
    int SNO = 0;
    qint64 SvSNO = -1;
    QString PRNO;
    int ID = 0; // SubAccounts.SNO
    QString TmpRNDT;
    int ACTNo = 0;
    QString AccTitle;
    QString Details;
    double Price = 0.0;
    double Disc = 0.0;
    double Net = 0.0;
    int SnID = 0;
    int Prints = 0;
};

// A test of the catalogue found from "Code:".
struct TestChoice {
    int SNO = 0;
    QString Code;
    QString Name;
    double Price = 0.0;
};

// A special process: a sub account of an account of section 7.
struct SpecialProcess {
    int AccTID = 0;
    QString title;
    int ID = 0;
    QString name;
    double amount = 0.0;
};

// The laboratory's till for one registration: its test lines and special processes, kept in
// the workstation's scratch rows until "Save" turns them, in one transaction, into patient
// account rows, the invoice with its result rows and alerts, and ledger pairs of the laboratory
// session. The "Lab Test Form" is a thin view of this object; tests drive it directly.
class LabOrderDesk {
public:
    LabOrderDesk(Database& db, Session& session);

    // Starts a new order: no registration, proposals, the workstation's lines emptied.
    void ClearAll();
    // Shows the registration with this serial and its saved lines; false when there is none.
    bool LoadRecord(qint64 sno, RegistrationFields& fields);
    // 0: the reception's default fee lines only; otherwise the registration's saved lines.
    void LoadAccount(int mode);

    // "Code:": the tests whose code is the text or whose name starts with it.
    QList<TestChoice> findTests(const QString& text) const;
    // The price a line of this test takes: the catalogue's price when above 0, else the typed
    // one, as a whole number.
    static double linePrice(double cataloguePrice, double typedPrice);
    // True when adding this code must first ask "This test is already entered. Do you want to
    // add another test?".
    bool hasTest(const QString& code) const;
    // The add command (the caller asked the duplicate question). An empty code does nothing.
    std::optional<Problem> addTest(const QString& code, double typedPrice, double discount);
    std::optional<Problem> setTestDiscount(int index, double discount);
    // Problem of deleting the line at index; none when the question may be asked.
    std::optional<Problem> testDeleteRefusal(int index) const;
    std::optional<Problem> deleteTestLine(int index);
    // "Save" on "Lab Test": one transaction.
    std::optional<Problem> saveTests();

    QList<SpecialProcess> specialProcesses(const QString& search) const;
    // True when adding the process must first ask the duplicate question (duplicateQuestion()).
    bool hasProcess(const SpecialProcess& process) const;
    QString duplicateProcessQuestion() const;
    std::optional<Problem> addProcess(const std::optional<SpecialProcess>& process);
    std::optional<Problem> setProcessDiscount(int index, double discount);
    std::optional<Problem> processDeleteRefusal(int index) const;
    std::optional<Problem> deleteProcessLine(int index);
    // "Save" on "&Special Diagnosting": one transaction; "Saved successfully" on success.
    std::optional<Problem> saveProcesses();

    // Print counters of the lines printed: the tests with these line numbers (all when empty),
    // and the special processes with these keys (all when empty).
    void countTestPrints(const QList<int>& lineNumbers);
    void countProcessPrints(const QStringList& keys);

    QList<TestLine> testLines() const;
    QList<ProcessLine> processLines() const;
    double testTotal() const;
    // Reception (LOC 4) lines of the registration, shown on " Patient Accounts".
    QList<FeeLine> feeLines() const;

    // Commands as the rights and the registration allow them.
    bool canSave() const;
    bool canDelete() const;
    bool canPrint() const;
    bool canDiscount() const;

    bool isLoaded() const { return m_loaded; }
    bool isOld() const { return m_reg.isOld(); }
    QString prNo() const { return m_prNo; }
    qint64 invoice() const { return m_invoice; }
    QString invoiceKey() const { return m_invoiceKey; }
    QString specialKey() const { return m_specialKey; }
    int labSession() const { return m_sessionId; }
    int consultant() const { return m_eid; }
    QString bedText() const { return m_reg.bedText(); }
    QString accountHeadText() const;
    int accountHead() const { return m_accountHead; }

private:
    int readSession();
    std::optional<Problem> changeRefusal(Flag right) const;
    int nextTestNumber() const;
    qint64 takeInvoice();
    void removeTestLine(const QString& key, qint64 invoice, class Ledger& ledger);
    QString cashText(const QString& name) const;

    Database& m_db;
    Session& m_session;
    RegistrationDesk m_reg;
    bool m_loaded = false;
    QString m_prNo;
    qint64 m_serial = 0;
    int m_eid = 0;
    qint64 m_invoice = 0;
    QString m_invoiceKey;
    QString m_specialKey;
    int m_sessionId = 0;
    int m_accountHead = 0;
    QString m_accountTitle;
    // Keys of the saved lines this workstation loaded: a save removes only those of them that
    // are no longer among its lines, never a line another workstation saved meanwhile.
    QSet<QString> m_loadedTests;
    QSet<QString> m_loadedProcesses;
};

} // namespace wdx
