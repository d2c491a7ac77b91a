#pragma once

#include "Clock.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <stdexcept>

namespace wdx {

class Database;

// A service refused a document of the demonstration: the data is wrong, never the user. Says
// which stage was writing and what the service answered.
class DemoRefusal : public std::runtime_error {
public:
    DemoRefusal(const QString& stage, const QString& what, const QString& message);
    QString stage;
    QString message;
};

// A small hospital a newcomer can click through: the hospital's name, departments, consultants
// and other staff, wards with rooms and beds, general charges and sub accounts, then two weeks
// of its days ending `until`: reception and admissions, the laboratory's orders, results,
// special diagnostics and samples, the pharmacy's purchases, issues, sales, returns and
// consumption, attendance, two salary months, vouchers, supplier and bank payments, expenses,
// equipment and transport; each day every counter's session is closed with its cash counted.
// Written through the same services the screens use, with the service clock set to each
// moment, so every row is one the program itself could have written on that day. The schema
// must exist and be empty of hospital data. The same seed and date give the same rows.
struct DemoHospital {
    QDate until = Clock::today();
    quint64 seed = 20261213;
    int days = 14; // days of work, ending `until`
    int registrationsADay = 8;
    // False: the hospital and its reception only (the stress harness adds its own stock).
    bool wholeHospital = true;
    // Told the name of each stage as it starts for the first time.
    std::function<void(const QString&)> progress;
    // Test hook: runs before each stage starts its work of a day, with the stage's name.
    std::function<void(const QString&, Database&)> beforeStage;

    // The stages in order, with the seconds each took in all (summed over the days).
    using Timings = QList<QPair<QString, double>>;
    Timings run(Database& db) const;
};

} // namespace wdx
