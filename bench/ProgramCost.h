#pragma once

#include "testsupport/testsupport.h"

#include <QString>

// The cost cases of measure_program (live, vibrato, spoken, silent and
// empty): one case with fresh servers per run; prints every run and the
// lowest. A case whose signal can't be made here is skipped with a line
// saying why; false when a server or the program failed.
bool MeasureCase(const QString& name, TestSoundServer::Kind server, const QString& programPath, int seconds, int runs);
