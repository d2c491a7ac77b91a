/*
 * Starts the program: the command line is read before any window exists, an optional --database
 * choice becomes the way every login opens its database, and the composed frame is shown filling
 * the screen with the login screen over it. The event loop then runs until the program ends.
 */
#include "CommandLine.h"
#include "ConnectionChoice.h"
#include "Database.h"
#include "MainWindow.h"
#include "Program.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <cstdio>
#include <optional>

int main(int argc, char** argv)
{
    // Answered before the window system is touched: `wardex --version` works without a display.
    wdx::CommandLine cli(QStringLiteral("wardex"),
                         QStringLiteral("Wardex hospital management. Without options it opens the "
                                        "database named on the login screen."));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("Open this database for this run only, instead of the one the login "
                       "screen names: a SQLite file, or a postgresql://user@host/database URI."),
        QStringLiteral("file|uri"));
    cli.parser().addOption(databaseOption);
    // A status from parse means the run ends here with that exit code, before any QApplication is
    // created.
    if (const auto status = cli.parse(argc, argv))
        return *status;
    std::optional<wdx::ConnectionSpec> chosenDatabase;
    if (cli.parser().isSet(databaseOption)) {
        try {
            // A text that connectionFromText rejects ends the run through cli.fail with the
            // exception's message, still before the window system starts.
            chosenDatabase = wdx::connectionFromText(cli.parser().value(databaseOption));
        } catch (const std::exception& e) {
            return cli.fail(QString::fromLocal8Bit(e.what()));
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wardex"));
    QApplication::setApplicationVersion(wdx::CommandLine::version());
    QIcon icon(QStringLiteral(":/icons/wardex-256.png"));
    icon.addFile(QStringLiteral(":/icons/wardex-48.png"));
    QApplication::setWindowIcon(icon);

    wdx::ProgramOptions options;
    if (chosenDatabase) {
        // A training database beside the real one: this run only, the settings keep their server.
        options.open = [spec = *chosenDatabase](const QString&, bool) {
            return wdx::Database::open(spec);
        };
        options.databaseInUse = wdx::connectionText(*chosenDatabase);
        std::fprintf(stderr, "wardex: database %s\n", qPrintable(chosenDatabase->describe()));
    }
    // Declared after app, the program is destroyed before the QApplication it was built under.
    const auto program = wdx::composeProgram(options);
    wdx::MainWindow& frame = program->frame();
    // Without a window manager (a bare X server) maximising does nothing: fill the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        frame.resize(screen->availableGeometry().size());
    frame.showMaximized();
    // The login screen comes up over the maximised frame; app.exec then runs until the last window
    // closes.
    frame.showLogin();
    return app.exec();
}
