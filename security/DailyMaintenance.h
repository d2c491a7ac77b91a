#pragma once

#include "Database.h"
#include "OffThreadRun.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>

namespace wdx {

// The date of the last daily maintenance is kept in Info row 5 in this form; it ends in the
// four-digit year and reads the same on every workstation whatever its locale.
inline const QString MaintenanceDateFormat = QStringLiteral("dd-MM-yyyy");

// The Server machine's maintenance of the day, started by the login. It runs on a connection of
// its own on a worker thread, so the login and the window never wait for it; the date in Info
// row 5 is written only once the run has succeeded, so a failed run is tried again at the next
// login.
class DailyMaintenance : public QObject {
    Q_OBJECT
public:
    // The work of one run (default: the engine's own daily maintenance).
    using Work = std::function<void(Database&)>;

    explicit DailyMaintenance(QObject* parent = nullptr);

    // The run of the day is still to do: the Server machine, and Info row 5 is not today.
    static bool due(Database& db, bool isServer, const QDate& today);
    // One run on the given connection: the work, then today's date in Info row 5. A failure
    // throws and leaves the date as it was.
    static void run(Database& db, const QDate& today, const Work& work = {});

    // Starts a run on its own connection to the database `spec` names; false (and nothing
    // started) while the previous run is still going.
    bool start(const ConnectionSpec& spec, const QDate& today);
    bool isRunning() const { return m_run.isRunning(); }
    // Replaces the engine's maintenance (tests and benchmarks).
    void setWork(Work work) { m_work = std::move(work); }

Q_SIGNALS:
    void started();
    // ok false: error holds the database's message; the date was not recorded.
    void finished(bool ok, const QString& error, qint64 elapsedMs);

private:
    Work m_work;
    // Waits, when destroyed, for a run still going.
    OffThreadRun m_run;
};

} // namespace wdx
