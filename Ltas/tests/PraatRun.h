#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs `program` with `arguments` and waits up to a minute; true when it
// ends normally with status 0.
bool Run(const QString& program, const QStringList& arguments);

// Runs the Praat script `text` (a form taking the sound's path and the
// output's) on `sound` in `dir` and returns the fields of each line it
// writes; none when Praat fails. Praat's preferences go to `dir` too.
QList<QList<QByteArray>> RunPraat(const char* text, const QString& sound, const QTemporaryDir& dir);
