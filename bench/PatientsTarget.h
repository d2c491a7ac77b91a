#pragma once

#include "BenchSupport.h"
#include "DataGenerator.h"
#include "Schema.h"

#include <cstdio>

namespace wdx {

// The database of a size a patient bench measures: brought up to date when reused, else
// created and filled with `patients` generated patients. Says which, and how long it took.
inline void preparePatients(Target& t, qint64 patients)
{
    if (reuse()) {
        const double ms = timed([&] { schema::ensureCurrent(*t.db); });
        std::printf("%s: brought the database up to date in %.1f s\n", qPrintable(t.label),
                    ms / 1000);
    } else {
        schema::create(*t.db);
        DataGenerator gen;
        gen.patients = patients;
        const double ms = timed([&] { gen.run(*t.db); });
        std::printf("%s: generated %lld patients in %.1f s\n", qPrintable(t.label), patients,
                    ms / 1000);
    }
    std::fflush(stdout);
}

} // namespace wdx
