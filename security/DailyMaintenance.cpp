#include "DailyMaintenance.h"

#include "Config.h"
#include "Dialect.h"

#include <QElapsedTimer>
#include <QThread>

namespace wdx {

DailyMaintenance::DailyMaintenance(QObject* parent) : QObject(parent) {}

DailyMaintenance::~DailyMaintenance()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool DailyMaintenance::due(Database& db, bool isServer, const QDate& today)
{
    // Only the machine that does the maintenance looks at its date, so a Client logging in
    // first in the morning does not cancel the Server's run of the day.
    if (!isServer)
        return false;
    const QString stored =
        Config::info(db, Config::InfoRow::Maintenance, Config::InfoColumn::Valu).toString();
    return stored.trimmed() != today.toString(MaintenanceDateFormat);
}

void DailyMaintenance::run(Database& db, const QDate& today, const Work& work)
{
    if (work)
        work(db);
    else
        db.dialect().dailyMaintenance(db);
    Config::setInfo(db, Config::InfoRow::Maintenance, Config::InfoColumn::Valu,
                    today.toString(MaintenanceDateFormat));
}

bool DailyMaintenance::start(const ConnectionSpec& spec, const QDate& today)
{
    if (m_thread)
        return false;
    m_ok = false;
    m_error.clear();
    m_elapsedMs = 0;
    const Work work = m_work;
    // A Qt SQL connection belongs to the thread that opened it: this one is opened, used and
    // closed on the worker.
    m_thread = QThread::create([this, spec, today, work] {
        QElapsedTimer clock;
        clock.start();
        try {
            const std::unique_ptr<Database> db = Database::open(spec);
            run(*db, today, work);
            m_ok = true;
        } catch (const DbError& e) {
            m_error = e.text();
        } catch (const std::exception& e) {
            m_error = QString::fromLocal8Bit(e.what());
        }
        m_elapsedMs = clock.elapsed();
    });
    m_thread->setObjectName(QStringLiteral("daily maintenance"));
    connect(m_thread, &QThread::finished, this, &DailyMaintenance::threadDone,
            Qt::QueuedConnection);
    m_thread->start(QThread::LowPriority);
    Q_EMIT started();
    return true;
}

void DailyMaintenance::threadDone()
{
    if (!m_thread)
        return;
    m_thread->wait();
    m_thread->deleteLater();
    m_thread = nullptr;
    Q_EMIT finished(m_ok, m_error, m_elapsedMs);
}

} // namespace wdx
