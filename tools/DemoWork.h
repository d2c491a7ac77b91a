#pragma once

#include "DemoHospital.h"
#include "Problem.h"
#include "Session.h"
#include "StaffService.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QStringList>
#include <optional>

namespace wdx {

// The demonstration hospital being written: its masters once, then each day's work, stage by
// stage, with the service clock moved on a few minutes before every document.
class DemoWork {
public:
    DemoWork(Database& db, const DemoHospital& options);
    DemoHospital::Timings run();

private:
    struct Registration {
        qint64 sno = 0;
        QString prNo;
        qint64 pid = 0;
    };
    struct Item {
        QString code;
        double tp = 0;
        double retail = 0;
        bool lab = false; // also kept at the laboratory for its own use
    };

    // Runs one stage's work and adds its time to the stage.
    template <typename Work>
    void stage(const QString& name, Work&& work);
    // A refusal stops the demonstration with the stage and the service's message.
    void must(const std::optional<Problem>& p, const QString& what) const;
    // The clock at the day's opening, and a few minutes later for each further document.
    void open(const QDate& day);
    void tick(int minutes = 4);
    int pick(int n) { return int(m_random.bounded(n)); }
    QString pickOf(const char* const* list, int n) { return QString::fromLatin1(list[pick(n)]); }

    // Masters (DemoHospital.cpp).
    void hospital();
    void wards();
    void staff();
    void charges();
    // Masters of the wider hospital (DemoMasters.cpp).
    void labCatalogue();
    void pharmacyCatalogue();
    void officeMasters();

    // A day's work (DemoDays.cpp).
    void reception(const QDate& day);
    void admission(const QDate& day);
    void laboratory(const QDate& day, int dayIndex);
    void pharmacy(const QDate& day, int dayIndex);
    void attendance(const QDate& day, int dayIndex);
    void payroll();
    void accounts(const QDate& day, int dayIndex);
    void equipment(const QDate& day, int dayIndex);
    void transport(const QDate& day, int dayIndex);
    void closeSessions();
    void posting();

    // A test sheet drawn by the program: a PNG.
    QByteArray picture(int kind) const;

    Database& m_db;
    const DemoHospital& m_options;
    Session m_s;
    QRandomGenerator m_random;
    QString m_stage;
    QStringList m_order;
    QMap<QString, double> m_seconds;
    QDate m_day;
    int m_minute = 0;

    QHash<QString, qint64> m_departments;
    QList<QPair<qint64, Consultant>> m_doctors; // department, consultant
    QList<qint64> m_employees;
    QList<Registration> m_today;
    QList<qint64> m_admitted; // registration serials, oldest first
    QList<QPair<qint64, QDate>> m_admittedOn;
    QList<int> m_admissionCharges;
    QList<QString> m_tests;
    QList<Item> m_items;
    QList<int> m_suppliers;
    QList<qint64> m_sales;
    QList<qint64> m_expenseHeads;
    QList<qint64> m_banks;
    QList<qint64> m_sections;
    QList<qint64> m_equipment;
    QList<qint64> m_vehicles;
    qint64 m_staffTypeDrivers = 0;
    qint64 m_supportCategory = 0;
    qint64 m_medicalCategory = 0;
};

} // namespace wdx
