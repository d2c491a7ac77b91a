#pragma once

#include "Problem.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace wdx {

class Database;
struct Session;

// Where the workstation's printers come from and how its default printer is set; the tests
// replace it.
class PrinterPlatform {
public:
    virtual ~PrinterPlatform() = default;
    virtual QStringList installedPrinters() const = 0;
    // Makes the printer the workstation's default; an error text on failure.
    virtual std::optional<QString> setSystemDefault(const QString& name) = 0;
    // Qt's printers, with CUPS lpoptions for the system default.
    static PrinterPlatform& system();
};

struct QueuedPrinter {
    int SNO = 0;
    QString PrinterName;
    bool Def = false;
};

// A user's "Printer in Queue" list (DefaultPrinter) and the default printer every report goes to.
class Printers {
public:
    Printers(Database& db, Session& session, PrinterPlatform& platform = PrinterPlatform::system())
        : m_db(db), m_session(session), m_platform(platform)
    {
    }

    QList<QueuedPrinter> queue();
    std::optional<Problem> add(const QString& printerName);
    void remove(int sno);
    // Makes the listed printer the default of the user and of the workstation.
    std::optional<Problem> setDefault(int sno);
    // F6: the next printer of the list becomes the default, wrapping to the first.
    std::optional<Problem> nextDefault();
    // Rows of the "Printer in Queue" list report (one '?': the user).
    static QString queueReportSql();
    // Reads the user's default into DefaultPrinterSlot and DefaultPrinterName.
    void loadDefault();

private:
    void renumber();

    Database& m_db;
    Session& m_session;
    PrinterPlatform& m_platform;
};

} // namespace wdx
