/*
 * Runs database work one job at a time on a low-priority QThread that opens its own connection and
 * records success, message and elapsed time. The thread's finished signal is queued back to
 * threadDone() on the owner's thread, which reaps the thread and emits finished(). wait() and the
 * destructor block on the same thread.
 */
#include "OffThreadRun.h"

#include <QElapsedTimer>
#include <QThread>

namespace wdx {

OffThreadRun::OffThreadRun(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

OffThreadRun::~OffThreadRun()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool OffThreadRun::start(const ConnectionSpec& spec, Work work)
{
    if (m_thread)
        return false;
    // The result fields are reset before the thread exists, so the worker is their only writer
    // during the run.
    m_ok = false;
    m_error.clear();
    m_elapsedMs = 0;
    // A Qt SQL connection belongs to the thread that opened it: this one is opened, used and
    // closed on the worker.
    m_thread = QThread::create([this, spec, work = std::move(work)] {
        QElapsedTimer clock;
        clock.start();
        try {
            const std::unique_ptr<Database> db = Database::open(spec);
            work(*db);
            m_ok = true;
        } catch (const DbError& e) {
            m_error = e.text();
        } catch (const std::exception& e) {
            m_error = QString::fromLocal8Bit(e.what());
        }
        m_elapsedMs = clock.elapsed();
    });
    m_thread->setObjectName(m_name);
    connect(m_thread, &QThread::finished, this, &OffThreadRun::threadDone, Qt::QueuedConnection);
    m_thread->start(QThread::LowPriority);
    Q_EMIT started();
    return true;
}

void OffThreadRun::wait()
{
    if (m_thread) {
        m_thread->wait();
        threadDone();
    }
}

void OffThreadRun::threadDone()
{
    // When wait() has already reported the run, the queued finished signal arrives later and finds
    // no thread, so the run is not reported twice.
    if (!m_thread)
        return;
    m_thread->wait();
    m_thread->deleteLater();
    m_thread = nullptr;
    Q_EMIT finished(m_ok, m_error, m_elapsedMs);
}

} // namespace wdx
