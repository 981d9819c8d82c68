#pragma once

#include <QString>

// The --help text: usage, what it does, options, examples, exit status.
QString LtasHelpText();
// The --version text: the name and the version, one line.
QString LtasVersionText();
