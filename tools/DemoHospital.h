#pragma once

#include "Clock.h"

#include <QDate>
#include <QString>
#include <functional>

namespace wdx {

class Database;

// A small hospital a newcomer can click through: the hospital's name, departments, consultants
// and other staff, wards with rooms and beds, general charges and sub accounts, and a few days
// of reception with fees, each day's reception session closed with its cash handed over.
// Written through the same services the screens use, so every row is one the program itself
// could have written. The schema must exist and be empty of hospital data.
struct DemoHospital {
    QDate today = Clock::today();
    int days = 5; // days of reception, ending today
    int registrationsADay = 8;
    std::function<void(const QString&)> progress;

    void run(Database& db) const;
};

} // namespace wdx
