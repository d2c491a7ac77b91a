/*
 * Keeps each user's printer list in the DefaultPrinter table, with rows keyed by UID and a
 * position SNO, and mirrors the default into the Session's DefaultPrinterSlot and
 * DefaultPrinterName. Adds and removes run in a transaction and end with renumber, which closes
 * gaps so the positions read 1, 2, 3 and so on. nextDefault depends on that to step from slot to
 * slot. Setting a default first asks the PrinterPlatform to make it the workstation default. Only
 * if that succeeds does it mark the row in the table and update the session.
 */
#include "Printers.h"

#include "Database.h"
#include "Routines.h"
#include "Session.h"

#include <QPrinterInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>

namespace wdx {

namespace {

// The real platform: printer names come from Qt's QPrinterInfo, and the default is set through the
// lpoptions command when it can be found on the PATH.
class SystemPrinters final : public PrinterPlatform {
public:
    QStringList installedPrinters() const override { return QPrinterInfo::availablePrinterNames(); }

    std::optional<QString> setSystemDefault(const QString& name) override
    {
        // CUPS keeps a per-user default; where there is no lpoptions the program's own default
        // (the DefaultPrinter row) is what reports use.
        const QString lpoptions = QStandardPaths::findExecutable(QStringLiteral("lpoptions"));
        if (lpoptions.isEmpty())
            return std::nullopt;
        QProcess p;
        p.start(lpoptions, {QStringLiteral("-d"), name});
        // It waits up to 10 seconds. A timeout or a crash reports QProcess's error code, and a
        // normal exit with a non-zero status reports that status.
        if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit)
            return QStringLiteral("SetPrinter Failed. Error code: ") + QString::number(int(p.error()));
        if (p.exitCode() != 0)
            return QStringLiteral("SetPrinter Failed. Error code: ") + QString::number(p.exitCode());
        return std::nullopt;
    }
};

} // namespace

PrinterPlatform& PrinterPlatform::system()
{
    // A function-local static: one instance, created on the first call and shared by every caller
    // that uses the default argument.
    static SystemPrinters printers;
    return printers;
}

QList<QueuedPrinter> Printers::queue()
{
    QList<QueuedPrinter> list;
    QSqlQuery q = m_db.exec(QStringLiteral("select SNO, PrinterName, Def from DefaultPrinter "
                                           "where UID = ? order by SNO"),
                            {m_session.CurrentUserId});
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt() != 0});
    return list;
}

void Printers::renumber()
{
    QSqlQuery q = m_db.exec(QStringLiteral("select SNO from DefaultPrinter where UID = ? order by SNO"),
                            {m_session.CurrentUserId});
    // Example: SNOs 1, 3, 4 become 1, 2, 3. Row 3 moves to 2, then row 4 moves to 3, and row 1 is
    // left alone.
    QList<int> snos;
    while (q.next())
        snos.append(q.value(0).toInt());
    // Ascending, so a number is always free before it is taken.
    for (int i = 0; i < snos.size(); ++i)
        if (snos[i] != i + 1)
            m_db.exec(QStringLiteral("update DefaultPrinter set SNO = ? where UID = ? and SNO = ?"),
                      {i + 1, m_session.CurrentUserId, snos[i]});
}

std::optional<Problem> Printers::add(const QString& printerName)
{
    // A blank or whitespace-only name is ignored without a problem.
    if (printerName.trimmed().isEmpty())
        return std::nullopt;
    Transaction tx(m_db);
    // A printer name may appear only once in a user's list, matched exactly.
    if (RecordExists(m_db, QStringLiteral("DefaultPrinter"), QStringLiteral("SNO"),
                     QStringLiteral("PrinterName = ? and UID = ?"),
                     {printerName, m_session.CurrentUserId}))
        return Problem::critical(QStringLiteral("Selected printer already exist. Cannot add again"),
                                 QStringLiteral("Printer exist"));
    // The new row takes the number NextNumberWhere gives among this user's rows and starts as not
    // default. renumber then closes any gap before it.
    const qint64 sno = NextNumberWhere(m_db, QStringLiteral("DefaultPrinter"), QStringLiteral("SNO"),
                                       QStringLiteral("UID = ?"), {m_session.CurrentUserId});
    m_db.exec(QStringLiteral("insert into DefaultPrinter (SNO, PrinterName, Def, UID) values (?, ?, 0, ?)"),
              {sno, printerName, m_session.CurrentUserId});
    renumber();
    tx.commit();
    return std::nullopt;
}

void Printers::remove(int sno)
{
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("delete from DefaultPrinter where UID = ? and SNO = ?"),
              {m_session.CurrentUserId, sno});
    // The user's own list decides: another user's default is not this user's default.
    if (!RecordExists(m_db, QStringLiteral("DefaultPrinter"), QStringLiteral("SNO"),
                      QStringLiteral("UID = ? and Def = 1"), {m_session.CurrentUserId})) {
        // This runs only when no row of the user is marked default, for example after deleting the
        // default. The lowest remaining SNO then becomes the default. min is null on an empty
        // list, so nothing is marked.
        const QVariant first = m_db.scalar(
            QStringLiteral("select min(SNO) from DefaultPrinter where UID = ?"), {m_session.CurrentUserId});
        if (!first.isNull())
            m_db.exec(QStringLiteral("update DefaultPrinter set Def = 1 where UID = ? and SNO = ?"),
                      {m_session.CurrentUserId, first});
    }
    renumber();
    tx.commit();
    // Reread after commit so the session follows whatever default the steps above left.
    loadDefault();
}

std::optional<Problem> Printers::setDefault(int sno)
{
    const QVariant name = LookupValue(m_db, QStringLiteral("DefaultPrinter"), QStringLiteral("PrinterName"),
                                      QStringLiteral("UID = ? and SNO = ?"), {m_session.CurrentUserId, sno});
    // An SNO with no row for this user is ignored without a problem.
    if (!name.isValid())
        return std::nullopt;
    // The workstation default is set first. If the platform fails, the table and the session are
    // left as they were.
    if (auto error = m_platform.setSystemDefault(name.toString()))
        return Problem::critical(*error, QStringLiteral("Printer"));
    Transaction tx(m_db);
    // Clearing every row of the user before marking one leaves exactly one default.
    m_db.exec(QStringLiteral("update DefaultPrinter set Def = 0 where UID = ?"), {m_session.CurrentUserId});
    m_db.exec(QStringLiteral("update DefaultPrinter set Def = 1 where UID = ? and SNO = ?"),
              {m_session.CurrentUserId, sno});
    tx.commit();
    m_session.DefaultPrinterSlot = sno;
    m_session.DefaultPrinterName = name.toString();
    return std::nullopt;
}

std::optional<Problem> Printers::nextDefault()
{
    // Example with rows 1 to 3: slot 2 moves to 3, and slot 3 looks for 4, finds none and wraps to
    // 1. A slot of 0 from loadDefault moves to 1.
    int slot = m_session.DefaultPrinterSlot + 1;
    if (CountRecords(m_db, QStringLiteral("DefaultPrinter"), QStringLiteral("UID = ? and SNO = ?"),
                     {m_session.CurrentUserId, slot}) != 1)
        slot = 1;
    // Still no row at slot 1 means the list is empty.
    if (CountRecords(m_db, QStringLiteral("DefaultPrinter"), QStringLiteral("UID = ? and SNO = ?"),
                     {m_session.CurrentUserId, slot}) == 0) {
        // An empty list: no printer to name.
        m_session.DefaultPrinterSlot = 1;
        m_session.DefaultPrinterName.clear();
        return std::nullopt;
    }
    return setDefault(slot);
}

QString Printers::queueReportSql()
{
    // The CASE turns Def into the text Default or an empty string for the report.
    return QStringLiteral("select SNO, PrinterName, CASE WHEN Def = 1 THEN 'Default' ELSE '' END "
                          "as Def from DefaultPrinter where UID = ? order by SNO");
}

void Printers::loadDefault()
{
    // Takes the lowest-numbered row marked Def = 1. With none, the slot becomes 0 and the name
    // empty.
    QSqlQuery q = m_db.exec(QStringLiteral("select SNO, PrinterName from DefaultPrinter where "
                                           "UID = ? and Def = 1 order by SNO LIMIT 1"),
                            {m_session.CurrentUserId});
    if (q.next()) {
        m_session.DefaultPrinterSlot = q.value(0).toInt();
        m_session.DefaultPrinterName = q.value(1).toString();
    } else {
        m_session.DefaultPrinterSlot = 0;
        m_session.DefaultPrinterName.clear();
    }
}

} // namespace wdx
