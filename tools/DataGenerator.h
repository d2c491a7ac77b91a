#pragma once

#include <QtGlobal>
#include <functional>

namespace wdx {

class Database;

// Fills an empty database (schema already created) with a hospital's worth of reception data:
// departments, consultants and other staff with their categories, types and designations,
// the reception fee list, `patients` patients and 1.5 times as many registrations over the
// last three years, each with three fee lines in PAccount and their ledger pairs; a catalogue
// of 150 tests, lab invoices (Lab, LabTest, PAccount LOC 3) for 40% of the registrations with
// one to four tests each, and an X-ray or special diagnostic (PAccount LOC 7) for 5%, each
// account row with the ledger pair its counter posts; the per-month account totals made from
// the rows. Set-based inserts in one transaction, so a million
// patients take minutes.
struct DataGenerator {
    qint64 patients = 10000;
    std::function<void(const char*)> progress;
    void run(Database& db) const;
};

} // namespace wdx
