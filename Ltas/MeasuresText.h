#pragma once

#include "VoiceAnalysis/VoiceMeasures.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The CSV: "measure,<file>[,<template>,difference]", then one row per measure.
QByteArray MeasuresCsv(const QStringList& names, const std::vector<TVoiceMeasures>& measures);
// The file's value of measure `index` minus the template's, as written;
// empty where either has none or the measure is not a number.
QString MeasureDifference(const TVoiceMeasures& file, const TVoiceMeasures& templ, int index);
// The same as a short table for people to read, a line per measure.
QString MeasuresTable(const QStringList& names, const std::vector<TVoiceMeasures>& measures);
