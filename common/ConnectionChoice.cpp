#include "ConnectionChoice.h"

#include "SettingsFiles.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace wdx {

bool isEmbeddedServerName(const QString& serverName, const QString& computerName)
{
    // Example: " (LOCAL) " or the computer name in other letter case both count as embedded.
    const QString s = serverName.trimmed();
    return s.isEmpty() || s == QLatin1String(".") ||
           s.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0 ||
           s.compare(computerName.trimmed(), Qt::CaseInsensitive) == 0;
}

QString embeddedDatabaseFile()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Falls back to the home folder when Qt reports no data location; mkpath creates the folder on
    // every call so the file can be opened at once.
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share");
    dir += QStringLiteral("/wardex");
    QDir().mkpath(dir);
    return dir + QStringLiteral("/Wardbase.db");
}

static void applyHostPort(ConnectionSpec& spec, const QString& text)
{
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    // Example: "db1:5433" gives host db1 and port 5433, while "db1:abc" or ":5433" becomes the
    // whole host text and keeps the default port.
    const int port = colon > 0 ? text.mid(colon + 1).toInt(&ok) : 0;
    if (ok && port > 0) {
        spec.host = text.left(colon);
        spec.port = port;
    } else {
        spec.host = text;
    }
}

static ConnectionSpec fromUri(const QString& text)
{
    const QUrl url(text);
    if (!url.isValid())
        throw DbError(QStringLiteral("Not a valid database address: %1").arg(url.toDisplayString(QUrl::RemovePassword)));
    ConnectionSpec spec;
    spec.engine = Engine::PostgreSQL;
    spec.host = url.host();
    // Without a port in the URI, 5432 is kept; the leading '/' of the path is dropped, and an
    // empty path keeps the default database.
    spec.port = url.port(5432);
    spec.user = url.userName();
    spec.password = url.password();
    const QString db = url.path().mid(1);
    if (!db.isEmpty())
        spec.database = db;
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("host"))) // socket folder
        spec.host = query.queryItemValue(QStringLiteral("host"));
    if (query.hasQueryItem(QStringLiteral("schema")))
        spec.schema = query.queryItemValue(QStringLiteral("schema"));
    return spec;
}

ConnectionSpec connectionFor(const QString& serverName, const QString& computerName, bool isServer,
                             const SettingsFiles& files)
{
    ConnectionSpec spec;
    if (isEmbeddedServerName(serverName, computerName)) {
        spec.engine = Engine::SQLite;
        spec.sqliteFile = embeddedDatabaseFile();
        return spec;
    }
    const QString text = serverName.trimmed();
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://")))
        spec = fromUri(text);
    else {
        spec.engine = Engine::PostgreSQL;
        applyHostPort(spec, text);
    }
    // A user named in the URI keeps its own password and no file is read. Otherwise the client's
    // file gives the user on its first line (trimmed) and the password on its second (untrimmed).
    // A missing line gives an empty string.
    if (spec.user.isEmpty()) {
        if (isServer) {
            spec.user = QString::fromLocal8Bit(qgetenv("USER"));
        } else {
            files.ensureFromDefaults(SettingsFile::ClientLogin);
            const QStringList login = files.readLines(SettingsFile::ClientLogin);
            spec.user = login.value(0).trimmed();
            spec.password = login.value(1);
        }
    }
    return spec;
}

ConnectionSpec connectionFromText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("postgresql://")) || t.startsWith(QLatin1String("postgres://")))
        return fromUri(t);
    if (t.isEmpty())
        throw DbError(QStringLiteral("No database was given."));
    ConnectionSpec spec;
    spec.engine = Engine::SQLite;
    spec.sqliteFile = t;
    return spec;
}

std::unique_ptr<Database> OpenDatabase(const QString& serverName, const QString& computerName,
                                       bool isServer, const SettingsFiles& files)
{
    return Database::open(connectionFor(serverName, computerName, isServer, files));
}

QString connectionText(const ConnectionSpec& spec)
{
    if (spec.engine == Engine::SQLite)
        return spec.sqliteFile;
    QString text = QStringLiteral("postgresql://");
    if (!spec.user.isEmpty())
        text += spec.user + QLatin1Char('@');
    text += spec.host;
    if (spec.port != 5432)
        text += QLatin1Char(':') + QString::number(spec.port);
    text += QLatin1Char('/') + spec.database;
    if (!spec.schema.isEmpty())
        text += QStringLiteral("?schema=") + spec.schema;
    return text;
}

} // namespace wdx

