#pragma once

#include <QStringList>

// The vorlena-ltas command: parses `arguments` (without the program name),
// averages the files, writes the CSV and the PNG, and returns the exit code.
// Reports go to standard error as lines starting "vorlena-ltas: ", the CSV
// to standard output when asked. Needs a QApplication (window thread) for
// the picture.
int RunLtas(const QStringList& arguments);
