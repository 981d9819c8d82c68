#pragma once

#include "testsupport/testsupport.h"

#include <QString>

// The latency case of measure_program: fresh servers and program per run;
// prints each run's median and the spread of all the delays together.
// False when a server or the program failed, or no burst was shown.
bool MeasureLatency(TestSoundServer::Kind server, const QString& programPath, int seconds, int runs);
