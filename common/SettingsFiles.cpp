/*
 * Works out the per-user settings folder, the installation's defaults folder and the machine name,
 * and reads and writes small line-per-value text files under one root folder. Reads strip line
 * ends and give an empty result when a file is missing or unreadable. Writes go through QSaveFile,
 * so a write that fails part-way leaves the old file as it was. createDefaults builds the
 * first-start layout through ensure, which writes only missing files, so values already saved are
 * kept.
 */
#include "SettingsFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace wdx {

QString SettingsFiles::defaultSettingsPath()
{
    // GenericConfigLocation can be empty on a platform without one, so ~/.config stands in; the
    // result always ends with '/', which path() relies on when it appends a relative name.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/wardex/");
}

QString SettingsFiles::defaultsFolder()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    // Tried in this order: beside the program, an installed share tree next to the binary's
    // folder, then the folder compiled in as WARDEX_SOURCE_DEFAULTS; the first existing one wins.
    const QStringList candidates = {appDir + QStringLiteral("/defaults"),
                                    appDir + QStringLiteral("/../share/wardex/defaults"),
                                    QStringLiteral(WARDEX_SOURCE_DEFAULTS)};
    for (const QString& c : candidates)
        if (QFileInfo(c).isDir())
            return QDir(c).absolutePath() + QLatin1Char('/');
    return {};
}

QString SettingsFiles::computerName()
{
    QString name = QHostInfo::localHostName();
    // When the platform reports no host name, the HOSTNAME variable is used; the result can still
    // be empty, and it is cut to 256 characters.
    if (name.isEmpty())
        name = QString::fromLocal8Bit(qgetenv("HOSTNAME"));
    return name.left(256);
}

bool SettingsFiles::exists(const QString& relative) const
{
    return QFileInfo::exists(path(relative));
}

QStringList SettingsFiles::readLines(const QString& relative) const
{
    QFile f(path(relative));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    QTextStream in(&f);
    while (!in.atEnd()) {
        QString line = in.readLine();
        // A trailing '\r' is dropped, so a line read as "Server\r" still compares equal to
        // "Server" in isServerRole.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        lines.append(line);
    }
    return lines;
}

QString SettingsFiles::readLine(const QString& relative, int index) const
{
    const QStringList lines = readLines(relative);
    // An index at or past the line count yields an empty string, and so does every index when the
    // file is missing.
    return index < lines.size() ? lines.at(index) : QString();
}

bool SettingsFiles::writeLines(const QString& relative, const QStringList& lines) const
{
    const QString full = path(relative);
    // The parent folder must exist before QSaveFile can open its temporary file; commit() replaces
    // the target only if every write succeeded.
    if (!QDir().mkpath(QFileInfo(full).absolutePath()))
        return false;
    QSaveFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&f);
    for (const QString& line : lines)
        out << line << '\n';
    // Flushed before commit so the stream's buffered text reaches the save file and is not lost.
    out.flush();
    return f.commit();
}

bool SettingsFiles::ensure(const QString& relative, const QStringList& defaults) const
{
    // Short-circuits: an existing file is never rewritten, even when it is empty.
    return exists(relative) || writeLines(relative, defaults);
}

bool SettingsFiles::ensureFromDefaults(const QString& relative) const
{
    if (exists(relative))
        return true;
    const QString folder = defaultsFolder();
    if (folder.isEmpty())
        return false;
    const QString source = folder + relative;
    if (!QFileInfo::exists(source))
        return false;
    // QFile::copy will not overwrite an existing target; the exists check above has already ruled
    // that case out.
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    if (!QFile::copy(source, path(relative)))
        return false;
    // The copy may hold a password: readable by this user only.
    QFile::setPermissions(path(relative), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

void SettingsFiles::createDefaults(const QString& computerName) const
{
    QDir().mkpath(path(QStringLiteral("WDX")));
    ensure(SettingsFile::Workstation, {computerName});
    QDir().mkpath(path(QStringLiteral("WDXMono")));
    ensure(SettingsFile::Role, {QStringLiteral("Server")});
    ensure(SettingsFile::HospitalLines, {QStringLiteral("WARDEX"), QStringLiteral("(..)")});
    ensure(SettingsFile::ServerName, {computerName});
    ensure(SettingsFile::LastUser, {QStringLiteral("0"), QStringLiteral("admin")});
    // The client login comes only from the defaults folder; when that folder or the file is
    // missing, no file is created and the failure is not reported.
    ensureFromDefaults(SettingsFile::ClientLogin);
}

bool SettingsFiles::isServerRole() const
{
    const QString role = readLine(SettingsFile::Role);
    // A missing or empty role file reads as Server. For example, "Client" gives false, while
    // "Server" or "" gives true.
    return role != QLatin1String("PP") && role != QLatin1String("Client");
}

void SettingsFiles::writeRole(bool server) const
{
    // The result of the write is not checked, so a write that fails leaves the old role in place
    // without any error.
    writeLines(SettingsFile::Role, {server ? QStringLiteral("Server") : QStringLiteral("Client")});
}

} // namespace wdx
