#pragma once

#include <QCommandLineParser>
#include <QStringList>
#include <optional>

namespace wdx {

// The command-line conventions every Wardex program keeps: --help and --version answered on
// standard output with status 0, a bad argument answered with one line on standard error and
// status 2. Works before the application object exists, so `wardex --version` needs no display.
class CommandLine {
public:
    CommandLine(const QString& program, const QString& description);

    QCommandLineParser& parser() { return m_parser; }

    // Parses argv. Gives the status to exit with when the program should stop here (help,
    // version, a bad argument), nothing when it should go on. `positional` bounds how many
    // positional arguments are accepted.
    std::optional<int> parse(int argc, char** argv, int minPositional = 0, int maxPositional = 0);

    // One line on standard error, "<program>: <text>", and the status for a bad argument.
    int fail(const QString& text) const;

    static QString version();

private:
    QString m_program;
    QCommandLineParser m_parser;
};

} // namespace wdx
