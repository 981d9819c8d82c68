#pragma once

#include "canvas/Colors.h"

#include <QColor>
#include <QString>

// The chart's settings that its owner writes directly, as plain fields of
// the chart. Every field changes the picture, so the redraw compares the
// whole aggregate: a new setting is one field here and its use, and no
// redraw can keep a picture drawn with its old value.
struct TChartSettings
{
    bool FixedY = false;
    double FixedMinY = 0, FixedMaxY = 0;
    QColor Wykr1Color = NamedColor::Yellow;
    QColor Wykr2Color = NamedColor::Lime;
    int DivisionsX = 10;
    int DivisionsY = 4;
    bool AxeXVisible = true;
    bool AxeYVisible = true;
    bool CommonScale = false;
    double StepX = 1.0;       // X units per point
    double RangeMargin = 0.0; // fraction of the range
    QString UnitX;
    QString UnitY;
    int SelFrom = 0, SelTo = 0;
    bool SelectionMode = false;
    bool operator==(const TChartSettings&) const = default;
};

// The chart's settings behind its property setters (NumPoints, Wykr1Visible
// ...): the chart keeps them private as FNumPoints and so on, and its redraw
// compares them whole beside TChartSettings.
struct TChartProperties
{
    int FNumPoints = 0;
    bool FWykr1Visible = true;
    bool FWykr2Visible = true;
    bool FIntegerX = false;
    bool FSymetrycznyX = false;
    bool FSymetrycznyY = false;
    bool operator==(const TChartProperties&) const = default;
};
