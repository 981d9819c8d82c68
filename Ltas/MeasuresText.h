#pragma once

#include "VoiceAnalysis/VoiceMeasures.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The CSV: "measure,<file>[,<template>,difference]", then one row per measure.
QByteArray MeasuresCsv(const QStringList& names, const std::vector<TVoiceMeasures>& measures);
// The same as a short table for people to read, a line per measure.
QString MeasuresTable(const QStringList& names, const std::vector<TVoiceMeasures>& measures);
