/*
 * Sets five plain fields of a chart; the look shows only at the chart's next Redraw.
 */
#include "Wykres/SpectrumChartLook.h"

#include "Wykres/Wykres.h"
#include "canvas/Colors.h"

void StyleSpectrumChart(TWykres& chart, double hertzPerPoint)
{
    chart.AxeYVisible = false;
    chart.Wykr1Color = NamedColor::Yellow;
    chart.Wykr2Color = NamedColor::Silver;
    chart.StepX = hertzPerPoint;
    chart.UnitX = QStringLiteral("[Hz]");
}
