/*
 * Checks and runs the export-fhir command. checkArguments rejects bad arguments without touching
 * the database. exportCommand then builds a Selection (one PR number's patient, or a registration
 * date range), asks the Exporter to check it against the database, and only after that creates the
 * output folder. It runs the export into a FileSink, which takes one file or one bundle per
 * patient in a folder, and prints a count for each resource type in a fixed order and the number
 * of files written. Every refusal prints one line starting with "wardex-admin:" on standard error
 * and returns 2.
 */
#include "FhirCommand.h"

#include "FhirExport.h"
#include "FhirFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace wdx::fhir {

namespace {

// The shape check comes before parsing, so only YYYY-MM-DD in digits is taken: "2016-3-5" fails
// the pattern and gives an invalid QDate, while "2016-02-30" passes the pattern but is not a valid
// date for fromString.
QDate isoDate(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return shape.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate();
}

// A folder target (one bundle per patient): an existing folder, or a path ending in '/'.
bool perPatient(const QString& out)
{
    // A trailing '/' chooses a folder even when it does not exist yet; an existing directory is a
    // folder either way.
    return out.endsWith(QLatin1Char('/')) || QFileInfo(out).isDir();
}

} // namespace

QString checkArguments(const CommandInput& in)
{
    const bool byPatient = !in.patient.isEmpty();
    const bool byRange = !in.from.isEmpty() || !in.to.isEmpty();
    // Exactly one way of selecting must be given; both ways, or neither, is refused.
    if (byPatient == byRange)
        return QStringLiteral("give either --patient PRNO or --from and --to (see --help)");
    if (byRange) {
        if (in.from.isEmpty() || in.to.isEmpty())
            return QStringLiteral("a range needs both --from and --to");
        const QDate from = isoDate(in.from);
        const QDate to = isoDate(in.to);
        if (!from.isValid())
            return QStringLiteral("--from is not a date (YYYY-MM-DD): %1").arg(in.from);
        if (!to.isValid())
            return QStringLiteral("--to is not a date (YYYY-MM-DD): %1").arg(in.to);
        if (from > to)
            return QStringLiteral("--from %1 is after --to %2").arg(in.from, in.to);
    }
    if (in.out.isEmpty())
        return QStringLiteral("--out FILE or DIR is required");
    // A folder that does not exist yet is acceptable when its parent is a writable directory:
    // cleanPath drops the trailing '/', so "out/bundles/" checks "out".
    const bool folder = perPatient(in.out);
    if (folder && !QFileInfo(in.out).exists()) {
        // A new folder is made once the selection is known to be good.
        const QFileInfo parent(QFileInfo(QDir::cleanPath(in.out)).absolutePath());
        return parent.isDir() && parent.isWritable()
                   ? QString()
                   : QStringLiteral("%1 cannot be written").arg(in.out);
    }
    // Existing targets and file targets are judged by FileSink::unwritable, whose empty text means
    // the target is fine.
    return FileSink::unwritable(in.out, folder);
}

int exportCommand(Database& db, const CommandInput& in)
{
    // The checks are run again here, so a caller that skipped checkArguments still gets status 2
    // before any database work.
    if (const QString bad = checkArguments(in); !bad.isEmpty()) {
        std::fprintf(stderr, "wardex-admin: %s\n", qPrintable(bad));
        return 2;
    }
    // Dates reaching this point have already passed isoDate's checks; the PR number is trimmed
    // before it is looked up.
    const Selection selection = in.patient.isEmpty()
                                    ? Selection::range(isoDate(in.from), isoDate(in.to))
                                    : Selection::visit(in.patient.trimmed());
    Exporter exporter(db);
    try {
        // An unknown PR number is caught here, before any folder or file is created.
        exporter.check(selection);
    } catch (const SelectionError& e) {
        std::fprintf(stderr, "wardex-admin: %s\n", e.what());
        return 2;
    }
    const bool folder = perPatient(in.out);
    // mkpath also succeeds for a folder that already exists, so only a folder that cannot be
    // created stops the run.
    if (folder && !QDir().mkpath(in.out)) {
        std::fprintf(stderr, "wardex-admin: %s cannot be written\n", qPrintable(in.out));
        return 2;
    }
    FileSink sink(in.out, folder);
    exporter.run(selection, sink, folder);
    // The types are printed in this fixed order; a type with no entries prints 0, the default
    // value of the count lookup.
    static const char* const order[] = {"Organization", "Patient",     "Practitioner",
                                        "Location",     "Encounter",   "Observation",
                                        "DiagnosticReport", "MedicationDispense"};
    for (const char* type : order)
        std::printf("%-18s %lld\n", type,
                    exporter.counts().value(QLatin1String(type)));
    std::printf("Written: %s (%d file(s))\n", qPrintable(in.out), sink.files());
    return 0;
}

} // namespace wdx::fhir
