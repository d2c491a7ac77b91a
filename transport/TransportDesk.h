#pragma once

#include "Problem.h"
#include "ReportPages.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// The hospital's vehicles: types, vehicles and their drivers, the routes run each day and the
// emergencies handled on them. New rows take their number inside the save (the number shown,
// or the next free one when another workstation took it); only a row loaded for editing is
// updated. Every value is bound.
class TransportDesk {
public:
    explicit TransportDesk(Database& db) : m_db(db) {}

    struct Vehicle {
        qint64 id = 0;
        qint64 type = 0;
        QString regNo, name;
        qint64 driver = 0;
    };
    struct Route {
        qint64 id = 0;
        QDate date;
        qint64 vehicle = 0;
        QString name;
    };
    struct Emergency {
        qint64 id = 0;
        QDate date;
        qint64 vehicle = 0;
        qint64 route = 0;
        QString name, details;
    };

    qint64 proposed(const QString& table, const QString& field);

    // The driver category: the stored staff type, or the first staff type when the stored one
    // names none (a new database's '0', a deleted type).
    qint64 driverCategory();
    // Stored as the whole text of the chosen list entry.
    void setDriverCategory(const QString& entryText);
    // Employees of the driver category: EID, EmpName.
    QList<QPair<qint64, QString>> drivers();

    std::optional<Problem> saveType(qint64& id, const QString& name, bool loaded);
    std::optional<Problem> deleteType(qint64 id);
    std::optional<Problem> saveVehicle(Vehicle& v, bool loaded);
    // Refused while routes or emergencies name it.
    std::optional<Problem> canDeleteVehicle(qint64 id);
    void deleteVehicle(qint64 id);
    std::optional<Problem> saveRoute(Route& r, bool loaded);
    std::optional<Problem> canDeleteRoute(qint64 id);
    void deleteRoute(qint64 id);
    std::optional<Problem> saveEmergency(Emergency& e, bool loaded);
    void deleteEmergency(qint64 id);

    // The routes of a day, for "Rout :".
    QList<QPair<qint64, QString>> routesOf(const QDate& day);

    ReportPages vehiclesReport(const Session& session);
    ReportPages routesReport(const Session& session, const QDate& day);
    ReportPages emergenciesReport(const Session& session, const QDate& day);

private:
    // Inserts under the number shown (or the next free one) when new, else updates; one
    // transaction.
    template <typename Insert, typename Update>
    qint64 store(const QString& table, const QString& field, qint64 id, bool loaded,
                 Insert&& insert, Update&& update);
    Database& m_db;
};

} // namespace wdx
