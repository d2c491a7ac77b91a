/*
 * Streams each bundle into a hidden, owner-only file beside its destination and renames that file
 * into place when the bundle ends. beginBundle picks the final name (the target itself, or
 * `<patientId>.json` inside the target folder for per-patient output), opens the partial file and
 * writes the bundle header. entry appends one compact JSON line per resource, and endBundle closes
 * the array, flushes and renames. The open QFile is the only state carried between these calls, so
 * they must come in that order, and the destructor deletes any partial file still open. unwritable
 * lets a caller test the target before any of this.
 */
#include "FhirFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <cstdio>
#include <stdexcept>

namespace wdx::fhir {

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Keeps the partial file in the final file's folder, dot-prefixed and tagged with the process id:
// "/out/bundle.json" becomes "/out/.bundle.json.partial-<pid>", so the rename stays within one
// folder and two exporting processes never share a partial file.
QString partialName(const QString& finalName)
{
    const QFileInfo info(finalName);
    return info.dir().filePath(QStringLiteral(".%1.partial-%2")
                                   .arg(info.fileName())
                                   .arg(QCoreApplication::applicationPid()));
}

} // namespace

FileSink::FileSink(const QString& target, bool perPatient)
    : m_target(target), m_perPatient(perPatient)
{
}

FileSink::~FileSink()
{
    // A bundle left open means the export failed: its partial file goes.
    if (m_file) {
        m_file->close();
        m_file->remove();
    }
}

QString FileSink::unwritable(const QString& target, bool perPatient)
{
    const QFileInfo info(target);
    // Per-patient output needs the target itself to be the folder; single-file output needs the
    // folder that will hold the file.
    const QString folder = perPatient ? info.absoluteFilePath() : info.absolutePath();
    const QFileInfo dir(folder);
    if (!dir.isDir())
        return QStringLiteral("%1 is not a folder").arg(folder);
    if (!dir.isWritable())
        return QStringLiteral("%1 cannot be written").arg(folder);
    // An existing single-file target is replaced, so it must be a writable file and not a folder.
    if (!perPatient && info.exists() && (info.isDir() || !info.isWritable()))
        return QStringLiteral("%1 cannot be written").arg(target);
    return {};
}

void FileSink::beginBundle(const QString& bundleId, const QString& patientId)
{
    m_final = m_perPatient ? QDir(m_target).filePath(patientId + QStringLiteral(".json"))
                           : m_target;
    m_file = std::make_unique<QFile>(partialName(m_final));
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate, OwnerOnly))
        throw std::runtime_error(QStringLiteral("cannot write %1: %2")
                                     .arg(m_file->fileName(), m_file->errorString())
                                     .toStdString());
    // The moment of the export, with the workstation's offset (FHIR's instant).
    const QDateTime now = QDateTime::currentDateTime();
    const QString timestamp = dateTime(now.date(), now.time().toString(QStringLiteral("HH:mm:ss")));
    write(QStringLiteral("{\"resourceType\":\"Bundle\",\"id\":\"%1\",\"type\":\"collection\","
                         "\"timestamp\":\"%2\",\"entry\":[")
              .arg(bundleId, timestamp)
              .toUtf8());
    m_firstEntry = true;
}

void FileSink::entry(const QString& fullUrl, const QJsonObject& resource)
{
    // The first entry follows the opening bracket directly and each later one is preceded by a
    // comma, which keeps the array valid without knowing the entry count in advance.
    QByteArray line = m_firstEntry ? QByteArray("\n") : QByteArray(",\n");
    m_firstEntry = false;
    line += QJsonDocument(QJsonObject{{QStringLiteral("fullUrl"), fullUrl},
                                      {QStringLiteral("resource"), resource}})
                .toJson(QJsonDocument::Compact);
    write(line);
}

void FileSink::endBundle()
{
    write(QByteArrayLiteral("\n]}\n"));
    if (!m_file->flush())
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(m_final, m_file->errorString()).toStdString());
    m_file->close();
    // rename(2) replaces an older export of the same name in one step.
    if (std::rename(QFile::encodeName(m_file->fileName()).constData(),
                    QFile::encodeName(m_final).constData()) != 0) {
        // The partial file is removed and the pointer reset, so the destructor does not try to
        // remove it again.
        m_file->remove();
        m_file.reset();
        throw std::runtime_error(QStringLiteral("cannot write %1").arg(m_final).toStdString());
    }
    m_file.reset();
    ++m_files;
}

void FileSink::write(const QByteArray& bytes)
{
    if (m_file->write(bytes) != bytes.size())
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(m_final, m_file->errorString()).toStdString());
}

} // namespace wdx::fhir
