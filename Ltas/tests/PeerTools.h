#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Other tools the tests hold the command against: a program run to its end,
// and Praat running a script of the test's.

// Runs `program` and says whether it finished with exit 0 within a minute.
bool Run(const QString& program, const QStringList& arguments);

// espeak-ng's speech of `voice` (its arguments) in `path`, at its 22050 Hz.
bool Speak(const QString& path, const QStringList& voice);
// The same through a telephone's 300 .. 3400 Hz band at 8000 Hz (sox), by
// way of the file `wide`.
bool SpeakOnTheTelephone(const QString& path, const QStringList& voice, const QString& wide);

// Runs the Praat script `text` (its form takes the sound's path, the output
// path and `arguments`) on `sound` in `dir`, Praat's preferences kept there
// rather than in the user's home, and returns the fields of each line it
// writes; none when Praat fails.
QList<QList<QByteArray>> RunPraat(const char* text, const QString& sound, const QTemporaryDir& dir,
                                  const QStringList& arguments = {});
