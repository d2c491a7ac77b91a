/*
 * Wraps QCommandLineParser so a program can answer --help, --version and bad arguments before any
 * application object exists. The constructor registers help and version. parse builds the argument
 * list from argv, prints help or the version with status 0, and reports errors through fail with
 * status 2. When the program should go on, parse returns nothing, and the caller then reads its
 * options from parser().
 */
#include "CommandLine.h"

#include <cstdio>

namespace wdx {

CommandLine::CommandLine(const QString& program, const QString& description) : m_program(program)
{
    m_parser.setApplicationDescription(description);
    // With this mode "-help" is read like "--help", and a single-dash word is treated as one long
    // option rather than a cluster of letters.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addHelpOption();
    m_parser.addVersionOption();
}

QString CommandLine::version()
{
    // The version is "major.minor" from the two WARDEX_VERSION macros given at build time.
    return QStringLiteral("%1.%2").arg(WARDEX_VERSION_MAJOR).arg(WARDEX_VERSION_MINOR);
}

std::optional<int> CommandLine::parse(int argc, char** argv, int minPositional, int maxPositional)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The parser treats the first entry as the program name, so an empty argv gets one added;
    // otherwise the first real argument would be lost.
    if (args.isEmpty())
        args << m_program;
    if (!m_parser.parse(args))
        return fail(m_parser.errorText());
    if (m_parser.isSet(QStringLiteral("help"))) {
        QString text = m_parser.helpText();
        // Before the application object exists the parser cannot know the program's name.
        text.replace(QStringLiteral("<executable_name>"), m_program);
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    if (m_parser.isSet(QStringLiteral("version"))) {
        std::printf("%s %s\n", qPrintable(m_program), qPrintable(version()));
        return 0;
    }
    const int n = int(m_parser.positionalArguments().size());
    // The first argument past the limit is the one named: with maxPositional 1 and arguments "a
    // b", the message names "b".
    if (n > maxPositional)
        return fail(QStringLiteral("unexpected argument \"%1\" (see --help)")
                        .arg(m_parser.positionalArguments().at(maxPositional)));
    if (n < minPositional)
        return fail(QStringLiteral("missing arguments (see --help)"));
    return std::nullopt;
}

int CommandLine::fail(const QString& text) const
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(m_program), qPrintable(text));
    return 2;
}

} // namespace wdx
