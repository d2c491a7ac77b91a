#pragma once

#include "ReportPages.h"

#include <QList>
#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// The barcode of a collected sample: "S" and its LabSample ID.
QString sampleBarcode(qint64 sampleId);

// Sample labels (rptLabLabel, 50 x 25 mm), one label a sample in the order given: PR number,
// name, age/sex, the sample with the registration's ordered tests (cut to two lines), when it
// was collected and the sample's barcode. Throws ReportError and DbError.
ReportPages sampleLabels(Database& db, const QList<qint64>& sampleIds);

// This workstation's label settings, kept in its own settings file: the label printer (empty:
// labels go to the preview) and whether a label prints when a sample is saved.
struct LabelSettings {
    QString printer;
    bool printOnSave = false;

    static LabelSettings read(const Session& session);
    bool write(const Session& session) const;
};

// What a scan or a typed number at the lab names: a registration, and the sample when the text
// was "S" + a sample's ID. None when neither exists.
struct LabScanTarget {
    QString prNo;
    qint64 sampleId = 0;
};
std::optional<LabScanTarget> findLabScan(Database& db, const QString& text);

// The lab invoice of the registration a PR number or "S" + sample ID names; none when there is
// no such registration or it has no lab invoice.
std::optional<qint64> findLabInvoice(Database& db, const QString& text);

// "No registration or sample <x>." (title "Barcode").
QString unknownLabScanText(const QString& text);

} // namespace wdx
