#pragma once

#include "FhirExport.h"

#include <QFile>
#include <QString>
#include <memory>

namespace wdx::fhir {

// Writes bundles to files as their entries arrive: the whole selection into one file, or one
// file per patient (`<patient id>.json`) in a folder. Each file is written under a temporary
// name beside it, readable by its owner only (patient records), and given its name once
// complete: a failed or interrupted export never leaves a partial file under the real name.
class FileSink : public Sink {
public:
    FileSink(const QString& target, bool perPatient);
    ~FileSink() override;

    void beginBundle(const QString& bundleId, const QString& patientId) override;
    void entry(const QString& fullUrl, const QJsonObject& resource) override;
    void endBundle() override;

    // Files completed so far.
    int files() const { return m_files; }

    // Why the target cannot take the export (missing folder, no write permission), or empty.
    static QString unwritable(const QString& target, bool perPatient);

private:
    void write(const QByteArray& bytes);

    QString m_target;
    bool m_perPatient;
    std::unique_ptr<QFile> m_file;
    QString m_final;
    bool m_firstEntry = true;
    int m_files = 0;
};

} // namespace wdx::fhir
