// wardex-admin: set-up and recovery of a Wardex database for whoever runs it.
//
//   wardex-admin init --database <SQLite file | postgresql://...>
//   wardex-admin reset-admin-password --database <...>
//   wardex-admin reset-user-password --database <...> UID
//
// Passwords are read from standard input: asked twice with echo off on a terminal, one line
// when piped. Nothing secret is printed.

#include "ConnectionChoice.h"
#include "Database.h"
#include "FirstRun.h"
#include "Schema.h"
#include "UserService.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

using namespace wdx;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: wardex-admin init --database <SQLite file | postgresql://...>\n"
                         "       wardex-admin reset-admin-password --database <...>\n"
                         "       wardex-admin reset-user-password --database <...> UID\n");
    return 2;
}

std::string readLine(bool echoOff)
{
    termios saved{};
    const bool tty = echoOff && isatty(STDIN_FILENO);
    if (tty) {
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The new password: twice on a terminal, once from a pipe.
bool readPassword(QString& password)
{
    if (isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "New password: ");
        password = QString::fromStdString(readLine(true));
        std::fprintf(stderr, "Repeat the password: ");
        const QString again = QString::fromStdString(readLine(true));
        if (const auto p = FirstRun::checkNewPassword(password, again)) {
            std::fprintf(stderr, "%s\n", qPrintable(p->text));
            return false;
        }
        return true;
    }
    password = QString::fromStdString(readLine(false));
    if (const auto p = FirstRun::checkNewPassword(password, password)) {
        std::fprintf(stderr, "%s\n", qPrintable(p->text));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    QString databaseText;
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--database") && i + 1 < args.size())
            databaseText = args[++i];
        else if (args[i].startsWith(QLatin1String("--database=")))
            databaseText = args[i].mid(11);
        else
            rest.append(args[i]);
    }
    if (databaseText.isEmpty())
        return usage();

    try {
        const ConnectionSpec spec = connectionFromText(databaseText);
        auto db = Database::open(spec);
        if (command == QLatin1String("init")) {
            if (!rest.isEmpty())
                return usage();
            if (schema::version(*db) > 0 && !FirstRun::needed(*db)) {
                std::fprintf(stderr,
                             "%s already has an administrator password; use "
                             "reset-admin-password to change it.\n",
                             qPrintable(spec.describe()));
                return 1;
            }
            QString password;
            if (!readPassword(password))
                return 1;
            schema::ensureCurrent(*db);
            FirstRun::setAdministratorPasswords(*db, password);
            std::printf("Database ready: %s. Log in as user 0 \"admin\" with the password "
                        "just set.\n",
                        qPrintable(spec.describe()));
            return 0;
        }
        if (command == QLatin1String("reset-admin-password")) {
            if (!rest.isEmpty())
                return usage();
            if (schema::version(*db) == 0) {
                std::fprintf(stderr, "%s holds no Wardex database; run init first.\n",
                             qPrintable(spec.describe()));
                return 1;
            }
            QString password;
            if (!readPassword(password))
                return 1;
            AdminPassword::set(*db, password);
            std::printf("The administrator password was changed.\n");
            return 0;
        }
        if (command == QLatin1String("reset-user-password")) {
            bool ok = false;
            const int uid = rest.size() == 1 ? rest.first().toInt(&ok) : 0;
            if (!ok)
                return usage();
            if (schema::version(*db) == 0 ||
                !db->scalar(QStringLiteral("select UID from Users where UID = ?"), {uid})
                     .isValid()) {
                std::fprintf(stderr, "There is no user number %d.\n", uid);
                return 1;
            }
            QString password;
            if (!readPassword(password))
                return 1;
            UserService::setUserPassword(*db, uid, password);
            std::printf("The password of user %d was changed.\n", uid);
            return 0;
        }
        return usage();
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
