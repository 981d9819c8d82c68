#pragma once

#include <QString>

// What the program's own options ask for, read before the application
// object exists, so that they need no display: --help and --version are
// answered on standard output; every other argument is Qt's (-platform,
// -display, -style ...) and is left to it.
enum class TCommandLineRequest { Run, Help, Version };

// The first of --help and --version among the arguments, else Run.
TCommandLineRequest ReadCommandLine(int argc, char** argv);

// The manual page's synopsis and options, for --help.
QString HelpText();
// "vorlena <version>", for --version.
QString VersionText();
