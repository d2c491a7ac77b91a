#include "DailyMaintenance.h"

#include "Config.h"
#include "Dialect.h"

namespace wdx {

DailyMaintenance::DailyMaintenance(QObject* parent)
    : QObject(parent), m_run(QStringLiteral("daily maintenance"))
{
    connect(&m_run, &OffThreadRun::started, this, &DailyMaintenance::started);
    connect(&m_run, &OffThreadRun::finished, this, &DailyMaintenance::finished);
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
    const Work work = m_work;
    return m_run.start(spec, [today, work](Database& db) { run(db, today, work); });
}

} // namespace wdx
