#pragma once

#include <QtGlobal>
#include <functional>

namespace wdx {

class Database;

// Fills an empty database (schema already created) with a hospital's worth of reception data:
// departments, consultants, the reception fee list, `patients` patients and 1.5 times as many
// registrations over the last three years, each with three fee lines in PAccount and their
// ledger pairs. Set-based inserts in one transaction, so a million patients take minutes.
struct DataGenerator {
    qint64 patients = 10000;
    std::function<void(const char*)> progress;
    void run(Database& db) const;
};

} // namespace wdx
