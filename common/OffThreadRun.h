#pragma once

#include "Database.h"

#include <QObject>
#include <QString>
#include <functional>

class QThread;

namespace wdx {

// Work that must not hold up the window: it runs on a worker thread over a connection of its
// own, opened for the run and closed before the thread ends, so nothing stays connected between
// runs. One run at a time; the result comes back on the owner's thread.
class OffThreadRun : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(Database&)>;

    explicit OffThreadRun(const QString& name, QObject* parent = nullptr);
    // Waits for a run still going: its connection must close on its own thread.
    ~OffThreadRun() override;

    // Starts `work` on its own connection to the database `spec` names; false (and nothing
    // started) while the previous run is still going.
    bool start(const ConnectionSpec& spec, Work work);
    bool isRunning() const { return m_thread != nullptr; }
    // Blocks until the run in flight, if any, has ended, and reports it.
    void wait();

Q_SIGNALS:
    void started();
    // ok false: error holds the database's message.
    void finished(bool ok, const QString& error, qint64 elapsedMs);

private:
    void threadDone();

    QString m_name;
    QThread* m_thread = nullptr;
    // Written by the worker before its thread ends, read after QThread::finished.
    bool m_ok = false;
    QString m_error;
    qint64 m_elapsedMs = 0;
};

} // namespace wdx
