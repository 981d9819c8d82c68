/*
 * Scans the raw arguments for the program's own two options and builds the texts that answer them,
 * using no application object.
 */
#include "app/CommandLine.h"

#include <cstring>

TCommandLineRequest ReadCommandLine(int argc, char** argv)
{
    // Index 0 is the program's name. The first match returns at once, so "--version --help" asks
    // for the version.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            return TCommandLineRequest::Help;
        if (std::strcmp(argv[i], "--version") == 0)
            return TCommandLineRequest::Version;
    }
    return TCommandLineRequest::Run;
}

QString HelpText()
{
    return QStringLiteral(
        "Usage: vorlena [--help | --version] [Qt options]\n"
        "Shows the frequency spectrum of your voice live, recorded from the default sound input.\n"
        "\n"
        "  --help     show this help and exit\n"
        "  --version  show the version and exit\n"
        "\n"
        "Qt's own options, such as -platform NAME, -display NAME or -style NAME, are passed on to Qt.\n"
        "The manual page vorlena(1) says how to use the window.\n");
}

QString VersionText()
{
    // Adjacent literals are joined at compile time, so VORLENA_VERSION must be a quoted string
    // macro.
    return QStringLiteral("vorlena " VORLENA_VERSION "\n");
}
