#pragma once

#include <QString>
#include <QStringList>

namespace wdx {

// The small per-workstation text files under the settings folder: one value a line.
// Relative names use '/' ("WDX/DBServr.sys").
namespace SettingsFile {
inline const QString ServerName = QStringLiteral("WDX/DBServr.sys");
inline const QString LastUser = QStringLiteral("WDX/PSBUser.SYS");
inline const QString Workstation = QStringLiteral("WDX/Pnt.sys");
inline const QString Role = QStringLiteral("WDXMono/PPKR.txt");
inline const QString HospitalLines = QStringLiteral("WDXMono/HSPNameB.txt");
inline const QString Logo = QStringLiteral("Mono/WDXMonoB.jpg");
// Database login of Client workstations: line 1 user, line 2 password. Its defaults come from
// the installation's defaults folder, never from the program text.
inline const QString ClientLogin = QStringLiteral("WDX/DBLogin.sys");
} // namespace SettingsFile

class SettingsFiles {
public:
    explicit SettingsFiles(QString settingsPath) : m_root(std::move(settingsPath)) {}

    // The platform's per-user settings folder (XDG config home on Linux) + "wardex/".
    static QString defaultSettingsPath();
    // Folder with the installation's default files (next to the program or in share/wardex).
    static QString defaultsFolder();
    // The workstation's computer name as the platform reports it.
    static QString computerName();

    QString path(const QString& relative) const { return m_root + relative; }
    bool exists(const QString& relative) const;
    // Lines of the file, without line ends; empty when missing or unreadable.
    QStringList readLines(const QString& relative) const;
    QString readLine(const QString& relative, int index = 0) const;
    // Replaces the file's content (creating the folder); false when it could not be written.
    bool writeLines(const QString& relative, const QStringList& lines) const;
    // Creates the file with these lines when it is missing.
    bool ensure(const QString& relative, const QStringList& defaults) const;
    // Creates the file from the installation's defaults folder when it is missing.
    bool ensureFromDefaults(const QString& relative) const;

    // Creates every missing folder and file of a first start with its defaults.
    void createDefaults(const QString& computerName) const;

    // Role file: "PP" or "Client" on line 1 make a Client; anything else, a Server.
    bool isServerRole() const;
    void writeRole(bool server) const;

private:
    QString m_root;
};

} // namespace wdx
